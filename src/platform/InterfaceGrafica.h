// The desktop's services: the chime, the mouse pointer, plain message and
// input boxes, opening addresses, the screen picture and the default printer.
// Only window code reaches them, on the window thread; tests replace them.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <optional>

class TInterfaceGrafica
{
public:
    virtual ~TInterfaceGrafica();

    // The services in force.
    static TInterfaceGrafica& Instancia();
    // Not owned: the caller keeps it alive while installed; nullptr restores
    // the real services.
    static void Substitui(TInterfaceGrafica* p_Interface);

    // Starts the file playing and returns at once; a missing file beeps.
    virtual void TocaSom(const QString& p_Arquivo);
    // Whether there is an output device the sound would be heard on.
    virtual bool HaSaidaDeSom();
    virtual void MoveCursor(const QPoint& p_Ponto);
    // A plain system message box with the information icon.
    virtual void AvisoInformacao(const QString& p_Texto, const QString& p_Titulo);
    // An input box; nothing when cancelled.
    virtual std::optional<QString> PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo,
                                                 const QString& p_Padrao);
    // Opens a web address or a file with the desktop's default program.
    virtual void AbreEndereco(const QUrl& p_Endereco);
    // The whole screen.
    virtual QPixmap CapturaTela();
};

// Whether the application runs on a Wayland compositor.
bool NoWayland();
// Whether the window system lets a program move the pointer (not on Wayland).
bool CursorMovel();

// The whole screen, and the same as compressed JPEG bytes.
QPixmap CapturaTela();
QByteArray CapturaTelaJPEG();

// The default printer's name, empty when there is none.
QString NomeImpressoraPadrao();
