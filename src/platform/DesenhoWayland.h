// Drawing straight onto one widget's own Wayland surface, for a widget that
// shows a moving part of one long picture many times a second. The picture
// is sent to the compositor once, in pieces no wider than any renderer takes,
// each on a surface of its own inside the widget's; a frame only tells the
// compositor which part of each piece to show where (a crop, through the
// compositor's viewport interface), so the compositor has nothing to give
// back. Painting and attaching a new buffer at each frame made it answer
// every frame with a release, which woke the program's three threads that
// listen to the compositor, at several times the cost of the frame.
// Over the picture, fixed images (with transparency) stay in place, and under
// it a colour fills the widget.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;
struct wp_viewport;
struct wp_viewporter;

class TDesenhoWayland
{
public:
    // The drawing for p_Controle's own surface; empty when the application
    // does not run on Wayland, the compositor lacks shared memory, or the
    // control's screen scales its pixels (Qt's own buffer handles the scale).
    // The control must be native.
    static std::unique_ptr<TDesenhoWayland> Para(QWidget& p_Controle);
    ~TDesenhoWayland();
    TDesenhoWayland(const TDesenhoWayland&) = delete;
    TDesenhoWayland& operator=(const TDesenhoWayland&) = delete;

    // The picture shown (RGB32), in place of the one kept before.
    void GuardaImagem(const QImage& p_Imagem);
    // What fills the control where the picture does not reach.
    void GuardaFundo(const QColor& p_Cor);
    // Images (ARGB32 premultiplied) over the picture, at their points in the
    // control.
    void GuardaSobreposicoes(const QList<std::pair<QPoint, QImage>>& p_Imagens);
    // The picture with its left edge at p_X in the control (negative: its
    // first columns are left of it); false when the control has no surface
    // now (it is hidden) or the compositor's memory could not be had.
    bool Mostra(int p_X);
    // Lets everything sent go (the control was hidden: Qt makes its surface
    // again when it is shown); the next frame sends it again.
    void Esquece();
    struct TMemoria; // a picture in memory shared with the compositor
    // The compositor's interfaces this class uses; all but Shm may be missing.
    struct TGlobais
    {
        wl_shm* Shm = nullptr;
        wl_compositor* Compositor = nullptr;
        wl_subcompositor* Subcompositor = nullptr;
        wp_viewporter* Viewporter = nullptr;
    };

private:
    struct TCamada
    {
        wl_surface* Superficie = nullptr;
        wl_subsurface* Sub = nullptr;
        wp_viewport* Viewport = nullptr;
        wl_buffer* Buffer = nullptr;
        std::shared_ptr<TMemoria> Memoria;
        int De = 0; // the piece's first column in the picture
        int Largura = 0;
        bool Anexado = false; // its buffer is on its surface
        QRect Mostrado; // the part shown last, in the control
        int Fonte = 0; // and the piece's column shown at its left
    };
    // Where the compositor has no viewports (cage 0.1), a frame is painted
    // from the picture into one of a few buffers of the control's size and
    // attached to the control's surface; the compositor gives each back.
    struct TQuadro
    {
        wl_buffer* Buffer = nullptr;
        std::shared_ptr<TMemoria> Memoria;
        QImage Imagem; // over Memoria
        bool Lido = false; // attached, not yet given back
    };

    TDesenhoWayland(QWidget& p_Controle, wl_display* p_Display, wl_event_queue* p_Fila, const TGlobais& p_Globais);
    bool Recorta() const;
    bool MostraQuadro(wl_surface* p_Superficie, int p_X);
    TQuadro* QuadroLivre(QSize p_Tamanho);
    void LiberaQuadros();
    static void Liberado(void* p_Quadro, wl_buffer* p_Buffer);
    wl_surface* SuperficieDoControle() const;
    bool Monta(wl_surface* p_Pai);
    void NovaCamada(wl_surface* p_Pai, TCamada& p_Camada, bool p_Opaca);
    void Desmonta();
    void PosicionaPedaco(TCamada& p_Pedaco, int p_X);

    QPointer<QWidget> FControle;
    wl_display* FDisplay;
    wl_event_queue* FFila; // the events of what this class makes, apart from Qt's
    TGlobais FGlobais;
    QImage FImagem;
    QColor FFundo = Qt::black;
    QList<std::pair<QPoint, QImage>> FSobreposicoes;

    // What is on the compositor, for the control's surface FPai.
    wl_surface* FPai = nullptr;
    std::shared_ptr<TMemoria> FPixelPai; // one pixel of the fill: the surface must show something to show its own
    wl_buffer* FBufferPai = nullptr;
    TCamada FCamadaFundo;
    std::vector<TCamada> FPedacos;
    std::vector<TCamada> FCamadasSobre;
    QSize FTamanhoMontado;
    std::vector<std::unique_ptr<TQuadro>> FQuadros;
};
