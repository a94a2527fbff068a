/*
 * Builds a frameless, always-on-top status window that a send drives through its
 * TExibicaoStatusEnvio calls. Mostra fills the recipient and subject labels, clears the status and
 * centres the window. Status and Erro replace the status text, and Fecha closes the window. Every
 * label is parented to the window or its panel, so Qt deletes them together with it.
 */
#include "ufrmStatusEnvioEmail.h"

#include "platform/InterfaceGrafica.h"
#include "platform/Vcl.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QColor CorBorda(0x13, 0x73, 0xA9);

} // namespace

TFrmStatusEnvioEmail::TFrmStatusEnvioEmail()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("FrmStatusEnvioEmail");
    setWindowTitle("TAVOR");
    setFixedSize(420, 130);
    DefineCores(this, CorBorda, Qt::white);

    auto* moldura = new QVBoxLayout(this);
    // The 5-pixel margins leave a strip of the window's own background visible around the white
    // panel.
    moldura->setContentsMargins(5, 5, 5, 5);
    moldura->setSpacing(0);
    auto* titulo = new QLabel("TAVOR - Enviando e-mail para o suporte", this);
    titulo->setObjectName("LblTitulo");
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    titulo->setFixedHeight(26);
    titulo->setContentsMargins(5, 0, 5, 0);
    moldura->addWidget(titulo);

    auto* painel = new QFrame(this);
    painel->setObjectName("PnlStatus");
    DefineCores(painel, Qt::white, Qt::black);
    moldura->addWidget(painel);
    auto* grade = new QGridLayout(painel);
    grade->setContentsMargins(10, 8, 10, 8);
    grade->addWidget(new QLabel("Para:", painel), 0, 0);
    grade->addWidget(new QLabel("Assunto:", painel), 1, 0);
    StcTxtDestinatario = new QLabel(painel);
    StcTxtDestinatario->setObjectName("StcTxtDestinatario");
    StcTxtAssunto = new QLabel(painel);
    StcTxtAssunto->setObjectName("StcTxtAssunto");
    LblStatus = new QLabel(painel);
    LblStatus->setObjectName("LblStatus");
    LblStatus->setFont(negrito);
    LblStatus->setWordWrap(true);
    grade->addWidget(StcTxtDestinatario, 0, 1);
    grade->addWidget(StcTxtAssunto, 1, 1);
    // The status spans both columns of row 2; with column 1 and row 2 stretched, a long wrapped
    // message takes the remaining width and height.
    grade->addWidget(LblStatus, 2, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
}

void TFrmStatusEnvioEmail::Mostra(const QString& p_Destinatarios, const QString& p_Assunto)
{
    LblStatus->clear();
    StcTxtDestinatario->setText(p_Destinatarios);
    StcTxtAssunto->setText(p_Assunto);
    // The window's top-left corner is the available area's centre minus the window's own
    // half-size; with no primary screen, the window keeps its last position.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    show();
    // Also lifts a window that is already shown above the others.
    raise();
}

void TFrmStatusEnvioEmail::Status(const QString& p_Texto)
{
    LblStatus->setText(p_Texto);
    // repaint() paints at once instead of on the next event-loop pass, so the text appears even
    // while a synchronous send holds this thread.
    LblStatus->repaint();
}

void TFrmStatusEnvioEmail::Erro(const QString& p_Texto)
{
    Status(p_Texto);
    // An empty sound file name sounds the system beep.
    TInterfaceGrafica::Instancia().TocaSom(QString());
}

void TFrmStatusEnvioEmail::Fecha()
{
    close();
}
