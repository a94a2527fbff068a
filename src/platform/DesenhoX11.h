// Drawing straight onto one window of an X display, for a widget that
// repaints many times a second: a picture kept on the X server is copied
// into the window at an offset, and small images are sent as they are. A
// frame costs a few requests and no round trip, where Qt's own path paints
// into its buffer, sends it and waits for the server to be done with it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

class TDesenhoX11
{
public:
    // Whether the application runs on an X display: a widget that wants to
    // draw this way must then be native and paint on screen before it is
    // shown.
    static bool Disponivel();
    // The drawing for p_Janela's native window; empty when the application
    // does not run on X or the window's pixels are not 24-bit colour held in
    // 32 bits in this machine's byte order (the layout of QImage::Format_RGB32).
    static std::unique_ptr<TDesenhoX11> Para(QWidget& p_Janela);
    ~TDesenhoX11();
    TDesenhoX11(const TDesenhoX11&) = delete;
    TDesenhoX11& operator=(const TDesenhoX11&) = delete;

    // Keeps p_Imagem (RGB32) on the server, in place of the one kept before;
    // a null image only lets the old one go.
    void GuardaImagem(const QImage& p_Imagem);
    bool TemImagem() const { return FPixmap != 0; }
    // The window drawn on (a native window made again has another).
    WId Janela() const { return WId(FJanela); }
    // The part p_Parte of the kept picture, to p_Destino in the window.
    void CopiaDaImagem(const QRect& p_Parte, const QPoint& p_Destino);
    // The part p_Parte of p_Imagem (RGB32), to p_Destino in the window.
    void Envia(const QImage& p_Imagem, const QRect& p_Parte, const QPoint& p_Destino);
    // What was asked goes to the server now.
    void Descarrega();

private:
    TDesenhoX11(xcb_connection_t* p_Conexao, uint32_t p_Janela);
    void LiberaImagem();
    void PoeImagem(uint32_t p_Alvo, const QImage& p_Imagem, const QRect& p_Parte, const QPoint& p_Destino);

    xcb_connection_t* FConexao;
    uint32_t FJanela;
    uint32_t FContexto = 0; // the graphics context, for the window and the pixmap alike
    uint32_t FPixmap = 0;
    QSize FTamanhoPixmap;
    // The most bytes of pixels one request may carry.
    std::size_t FBytesPorPedido = 0;
    QByteArray FLinhas; // rows of a part narrower than its image, gathered to send
};
