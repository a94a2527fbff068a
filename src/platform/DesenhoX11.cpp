/*
 * Draws into one native X11 window over the XCB connection Qt already holds. Para accepts a window
 * only if it has depth 24, an 8-bit-per-channel RGB true-colour visual, and 32-bit pixels in this
 * machine's byte order, so QImage RGB32 rows can be sent without conversion. GuardaImagem uploads
 * a picture once into a pixmap on the server, and CopiaDaImagem then copies parts of it to the
 * window with no pixel traffic. Envia sends pixels straight to the window; both uploads go through
 * PoeImagem, which splits them by the server's request limit. Requests stay buffered until
 * Descarrega.
 */
#include "DesenhoX11.h"

#include <QGuiApplication>
#include <QSysInfo>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t* ConexaoX()
{
    // Null when the application does not run on the X11 platform, which is what Disponivel
    // reports.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The visual's colours are 8 bits each, red above green above blue.
bool VisualRgb24(const xcb_setup_t* p_Setup, xcb_visualid_t p_Visual)
{
    // Walks every screen, depth and visual until the id turns up; an id found nowhere gives false.
    for (auto tela = xcb_setup_roots_iterator(p_Setup); tela.rem; xcb_screen_next(&tela))
        for (auto prof = xcb_screen_allowed_depths_iterator(tela.data); prof.rem; xcb_depth_next(&prof))
            for (auto vis = xcb_depth_visuals_iterator(prof.data); vis.rem; xcb_visualtype_next(&vis))
                if (vis.data->visual_id == p_Visual)
                    return vis.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && vis.data->red_mask == 0xFF0000
                           && vis.data->green_mask == 0x00FF00 && vis.data->blue_mask == 0x0000FF;
    return false;
}

// Depth 24 images travel as 32 bits a pixel, in the byte order QImage keeps
// them in memory here.
bool Pixels32(const xcb_setup_t* p_Setup)
{
    const uint8_t ordem = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                         : XCB_IMAGE_ORDER_MSB_FIRST;
    // Pixels are sent as QImage holds them, so a server expecting the other byte order would swap
    // the channels.
    if (p_Setup->image_byte_order != ordem)
        return false;
    // Only the first depth-24 format is judged; a pad of 32 with 4-byte pixels means rows need no
    // padding bytes.
    for (auto formato = xcb_setup_pixmap_formats_iterator(p_Setup); formato.rem; xcb_format_next(&formato))
        if (formato.data->depth == 24)
            return formato.data->bits_per_pixel == 32 && formato.data->scanline_pad == 32;
    return false;
}

bool JanelaRgb24(xcb_connection_t* p_Conexao, xcb_window_t p_Janela)
{
    xcb_get_geometry_reply_t* geometria =
        xcb_get_geometry_reply(p_Conexao, xcb_get_geometry(p_Conexao, p_Janela), nullptr);
    xcb_get_window_attributes_reply_t* atributos =
        xcb_get_window_attributes_reply(p_Conexao, xcb_get_window_attributes(p_Conexao, p_Janela), nullptr);
    const xcb_setup_t* setup = xcb_get_setup(p_Conexao);
    const bool serve = geometria && atributos && geometria->depth == 24 && Pixels32(setup)
                       && VisualRgb24(setup, atributos->visual);
    // Either reply is null when its request failed, and freeing null does nothing, so both are
    // freed unconditionally.
    std::free(geometria);
    std::free(atributos);
    return serve;
}

} // namespace

bool TDesenhoX11::Disponivel()
{
    return ConexaoX() != nullptr;
}

std::unique_ptr<TDesenhoX11> TDesenhoX11::Para(QWidget& p_Janela)
{
    xcb_connection_t* conexao = ConexaoX();
    if (!conexao || xcb_connection_has_error(conexao))
        return nullptr;
    // Zero means no native window could be had, and nothing is drawn.
    const auto janela = xcb_window_t(p_Janela.winId());
    if (janela == 0 || !JanelaRgb24(conexao, janela))
        return nullptr;
    return std::unique_ptr<TDesenhoX11>(new TDesenhoX11(conexao, janela));
}

TDesenhoX11::TDesenhoX11(xcb_connection_t* p_Conexao, uint32_t p_Janela) : FConexao(p_Conexao), FJanela(p_Janela)
{
    FContexto = xcb_generate_id(FConexao);
    const uint32_t semEventos = 0; // copies raise no GraphicsExpose/NoExpose events
    xcb_create_gc(FConexao, FContexto, FJanela, XCB_GC_GRAPHICS_EXPOSURES, &semEventos);
    // The request length counts 4-byte units; a PutImage header takes 24 bytes.
    FBytesPorPedido = std::size_t(xcb_get_maximum_request_length(FConexao)) * 4 - 24;
}

TDesenhoX11::~TDesenhoX11()
{
    // After the application, the connection is gone and the server has
    // freed all it held for it.
    if (ConexaoX() != FConexao)
        return;
    // The pixmap is freed before the context; the flush sends both frees even if nothing else
    // flushes again.
    LiberaImagem();
    xcb_free_gc(FConexao, FContexto);
    xcb_flush(FConexao);
}

void TDesenhoX11::LiberaImagem()
{
    if (FPixmap != 0)
        xcb_free_pixmap(FConexao, FPixmap);
    FPixmap = 0;
    FTamanhoPixmap = QSize();
}

void TDesenhoX11::GuardaImagem(const QImage& p_Imagem)
{
    LiberaImagem();
    if (p_Imagem.isNull())
        return;
    FPixmap = xcb_generate_id(FConexao);
    FTamanhoPixmap = p_Imagem.size();
    // The pixmap is made against the window, so it lands on the window's screen at the depth
    // JanelaRgb24 checked.
    xcb_create_pixmap(FConexao, 24, FPixmap, FJanela, uint16_t(p_Imagem.width()), uint16_t(p_Imagem.height()));
    PoeImagem(FPixmap, p_Imagem, p_Imagem.rect(), QPoint(0, 0));
}

void TDesenhoX11::CopiaDaImagem(const QRect& p_Parte, const QPoint& p_Destino)
{
    const QRect parte = p_Parte & QRect(QPoint(0, 0), FTamanhoPixmap);
    if (FPixmap == 0 || parte.isEmpty())
        return;
    // The destination moves by whatever clipping cut off the top left: a part (-10,0,100,50)
    // becomes (0,0,90,50) and lands 10 pixels further right.
    const QPoint destino = p_Destino + (parte.topLeft() - p_Parte.topLeft());
    xcb_copy_area(FConexao, FPixmap, FJanela, FContexto, int16_t(parte.x()), int16_t(parte.y()),
                  int16_t(destino.x()), int16_t(destino.y()), uint16_t(parte.width()), uint16_t(parte.height()));
}

void TDesenhoX11::Envia(const QImage& p_Imagem, const QRect& p_Parte, const QPoint& p_Destino)
{
    PoeImagem(FJanela, p_Imagem, p_Parte, p_Destino);
}

void TDesenhoX11::PoeImagem(uint32_t p_Alvo, const QImage& p_Imagem, const QRect& p_Parte, const QPoint& p_Destino)
{
    const QRect parte = p_Parte & p_Imagem.rect();
    if (parte.isEmpty())
        return;
    const QImage imagem =
        p_Imagem.format() == QImage::Format_RGB32 ? p_Imagem : p_Imagem.convertToFormat(QImage::Format_RGB32);
    const std::size_t bytesLinha = std::size_t(parte.width()) * 4;
    // Whole rows lie one after the other in the image and go as they are.
    const bool linhasSeguidas = std::size_t(imagem.bytesPerLine()) == bytesLinha;
    // Rows go in as many requests as the server's limit on a request asks.
    const int linhasPorPedido = int(std::max<std::size_t>(1, FBytesPorPedido / bytesLinha));
    // With 1,048,548 bytes a request and a part 1920 wide (7680 bytes a row), 136 rows go per
    // request; the floor of 1 keeps a row wider than the limit from stalling the loop.
    for (int y = parte.top(); y <= parte.bottom(); y += linhasPorPedido) {
        // The last request takes only the rows left.
        const int quantas = std::min(linhasPorPedido, parte.bottom() + 1 - y);
        const std::size_t tamanho = bytesLinha * std::size_t(quantas);
        // Contiguous rows mean the part is as wide as the image, so its x is 0 and row y already
        // starts at its first column.
        const uchar* pixels = imagem.constScanLine(y);
        if (!linhasSeguidas) {
            // The buffer is kept between calls, so it is reallocated only when a request needs
            // more room.
            FLinhas.resize(qsizetype(tamanho));
            for (int i = 0; i < quantas; ++i)
                std::memcpy(FLinhas.data() + qsizetype(bytesLinha) * i, imagem.constScanLine(y + i) + parte.x() * 4,
                            bytesLinha);
            pixels = reinterpret_cast<const uchar*>(FLinhas.constData());
        }
        xcb_put_image(FConexao, XCB_IMAGE_FORMAT_Z_PIXMAP, p_Alvo, FContexto, uint16_t(parte.width()),
                      uint16_t(quantas), int16_t(p_Destino.x()), int16_t(p_Destino.y() + (y - parte.top())), 0, 24,
                      uint32_t(tamanho), pixels);
    }
}

void TDesenhoX11::Descarrega()
{
    // Everything put or copied since the last flush is sent to the server here.
    xcb_flush(FConexao);
}
