/*
 * Instancia returns the installed replacement, or else a default object whose virtual methods call
 * Qt directly. The free functions CapturaTela and CapturaTelaJPEG go through Instancia, so a
 * replacement controls them too. The pointer is atomic, so a reader sees either the old value or
 * the new one.
 */
#include "InterfaceGrafica.h"

#include <QApplication>
#include <QAudioDevice>
#include <QBuffer>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMediaDevices>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QScreen>
#include <QSoundEffect>

#include <atomic>

namespace {

// The default services, used whenever Atual is null.
TInterfaceGrafica Real;
std::atomic<TInterfaceGrafica*> Atual{nullptr};

} // namespace

TInterfaceGrafica::~TInterfaceGrafica() = default;

TInterfaceGrafica& TInterfaceGrafica::Instancia()
{
    TInterfaceGrafica* atual = Atual.load();
    return atual ? *atual : Real;
}

void TInterfaceGrafica::Substitui(TInterfaceGrafica* p_Interface)
{
    Atual = p_Interface;
}

void TInterfaceGrafica::TocaSom(const QString& p_Arquivo)
{
    if (!QFileInfo::exists(p_Arquivo)) {
        QApplication::beep();
        return;
    }
    // One effect for the life of the program, owned by the window thread.
    static QSoundEffect* efeito = nullptr;
    // Created on first use with qApp as parent, so it needs a running application and is destroyed
    // with it.
    if (!efeito)
        efeito = new QSoundEffect(qApp);
    const QUrl fonte = QUrl::fromLocalFile(p_Arquivo);
    // The source is set again only when the file changes, so repeated chimes from one file do not
    // reload it.
    if (efeito->source() != fonte)
        efeito->setSource(fonte);
    efeito->play();
}

bool TInterfaceGrafica::HaSaidaDeSom()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void TInterfaceGrafica::MoveCursor(const QPoint& p_Ponto)
{
    // A Wayland client cannot move the pointer; the display hides it there.
    if (!CursorMovel())
        return;
    QCursor::setPos(p_Ponto);
}

bool NoWayland()
{
    // Also matches variants such as "wayland-egl".
    return QGuiApplication::platformName().startsWith("wayland");
}

bool CursorMovel()
{
    return !NoWayland();
}

void TInterfaceGrafica::AvisoInformacao(const QString& p_Texto, const QString& p_Titulo)
{
    QMessageBox::information(nullptr, p_Titulo, p_Texto);
}

std::optional<QString> TInterfaceGrafica::PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo,
                                                        const QString& p_Padrao)
{
    bool ok = false;
    const QString texto = QInputDialog::getText(nullptr, p_Titulo, p_Rotulo, QLineEdit::Normal, p_Padrao, &ok);
    if (!ok)
        return std::nullopt;
    return texto;
}

void TInterfaceGrafica::AbreEndereco(const QUrl& p_Endereco)
{
    QDesktopServices::openUrl(p_Endereco);
}

QPixmap TInterfaceGrafica::CapturaTela()
{
    QScreen* tela = QGuiApplication::primaryScreen();
    // Window id 0 grabs the whole primary screen; with no screen the result is a null pixmap.
    return tela ? tela->grabWindow(0) : QPixmap();
}

QPixmap CapturaTela()
{
    return TInterfaceGrafica::Instancia().CapturaTela();
}

QByteArray CapturaTelaJPEG()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 75 on Qt's 0 to 100 scale.
    CapturaTela().save(&buffer, "JPEG", 75);
    return bytes;
}

QString NomeImpressoraPadrao()
{
    return QPrinterInfo::defaultPrinterName();
}
