#include "DesenhoWayland.h"

#include "InterfaceGrafica.h"
#include "PintaFaixa.h"

#include "viewporter-client-protocol.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

// A picture copied into memory the compositor maps too.
struct TDesenhoWayland::TMemoria
{
    void* Dados = MAP_FAILED;
    std::size_t Bytes = 0;
    ~TMemoria()
    {
        if (Dados != MAP_FAILED)
            munmap(Dados, Bytes);
    }
};

namespace {

// Every renderer takes a buffer this wide: some GPUs' textures stop at 2048.
constexpr int LarguraPedaco = 2048;
// Frames painted here: two are enough when the compositor gives the last one
// back at the next attach; a third covers one that copies late.
constexpr std::size_t MaximoQuadros = 3;

QPlatformNativeInterface* Nativo()
{
    return qGuiApp ? qGuiApp->platformNativeInterface() : nullptr;
}

wl_display* DisplayDoQt()
{
    if (!qGuiApp || !NoWayland())
        return nullptr;
    QPlatformNativeInterface* nativo = Nativo();
    return nativo ? static_cast<wl_display*>(nativo->nativeResourceForIntegration("wl_display")) : nullptr;
}

template <typename T>
T* Liga(wl_registry* p_Registro, uint32_t p_Nome, const wl_interface* p_Interface, uint32_t p_Versao)
{
    return static_cast<T*>(wl_registry_bind(p_Registro, p_Nome, p_Interface, p_Versao));
}

using TGlobais = TDesenhoWayland::TGlobais;

// For the tests: drawing as under a compositor without viewports.
bool SemViewport()
{
    return qEnvironmentVariableIsSet("TAVOR_WAYLAND_SEM_VIEWPORT");
}

void Anunciado(void* p_Dados, wl_registry* p_Registro, uint32_t p_Nome, const char* p_Interface, uint32_t)
{
    auto* globais = static_cast<TGlobais*>(p_Dados);
    const auto e = [&](const wl_interface& p_Tipo) { return std::strcmp(p_Interface, p_Tipo.name) == 0; };
    if (e(wl_shm_interface) && !globais->Shm)
        globais->Shm = Liga<wl_shm>(p_Registro, p_Nome, &wl_shm_interface, 1);
    else if (e(wl_compositor_interface) && !globais->Compositor)
        globais->Compositor = Liga<wl_compositor>(p_Registro, p_Nome, &wl_compositor_interface, 1);
    else if (e(wl_subcompositor_interface) && !globais->Subcompositor)
        globais->Subcompositor = Liga<wl_subcompositor>(p_Registro, p_Nome, &wl_subcompositor_interface, 1);
    else if (e(wp_viewporter_interface) && !globais->Viewporter && !SemViewport())
        globais->Viewporter = Liga<wp_viewporter>(p_Registro, p_Nome, &wp_viewporter_interface, 1);
}

void Retirado(void*, wl_registry*, uint32_t) {}

const wl_registry_listener OuvinteRegistro = {Anunciado, Retirado};

void Solta(TGlobais& p_Globais)
{
    if (p_Globais.Viewporter)
        wp_viewporter_destroy(p_Globais.Viewporter);
    if (p_Globais.Subcompositor)
        wl_subcompositor_destroy(p_Globais.Subcompositor);
    if (p_Globais.Compositor)
        wl_compositor_destroy(p_Globais.Compositor);
    if (p_Globais.Shm)
        wl_shm_destroy(p_Globais.Shm);
    p_Globais = {};
}

// The compositor's interfaces, bound on p_Fila: the events of what is made
// of them then wait there for this class, whoever reads the connection.
TGlobais LigaGlobais(wl_display* p_Display, wl_event_queue* p_Fila)
{
    auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(p_Display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), p_Fila);
    wl_registry* registro = wl_display_get_registry(display);
    wl_proxy_wrapper_destroy(display);
    TGlobais globais;
    wl_registry_add_listener(registro, &OuvinteRegistro, &globais);
    const bool respondeu = wl_display_roundtrip_queue(p_Display, p_Fila) >= 0;
    wl_registry_destroy(registro);
    if (!respondeu || !globais.Shm)
        Solta(globais);
    return globais;
}

// p_Imagem's bytes in memory shared with the compositor, p_Folga bytes more
// after them; the pool buffers are made from, null when memory is short.
wl_shm_pool* Compartilha(wl_shm* p_Shm, const QImage& p_Imagem, std::size_t p_Folga,
                         std::shared_ptr<TDesenhoWayland::TMemoria>& p_Memoria)
{
    const std::size_t bytes = std::size_t(p_Imagem.sizeInBytes()) + p_Folga;
    const int arquivo = memfd_create("tavor-desenho", MFD_CLOEXEC);
    if (arquivo < 0)
        return nullptr;
    auto memoria = std::make_shared<TDesenhoWayland::TMemoria>();
    if (ftruncate(arquivo, off_t(bytes)) == 0)
        memoria->Dados = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, arquivo, 0);
    if (memoria->Dados == MAP_FAILED) {
        close(arquivo);
        return nullptr;
    }
    memoria->Bytes = bytes;
    std::memcpy(memoria->Dados, p_Imagem.constBits(), std::size_t(p_Imagem.sizeInBytes()));
    // The compositor maps the memory when the pool is made.
    wl_shm_pool* reserva = wl_shm_create_pool(p_Shm, arquivo, int32_t(bytes));
    close(arquivo);
    p_Memoria = std::move(memoria);
    return reserva;
}

uint32_t FormatoShm(const QImage& p_Imagem)
{
    return p_Imagem.format() == QImage::Format_RGB32 ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888;
}

// A buffer of the whole of p_Imagem (RGB32 or ARGB32 premultiplied: the
// shared-memory formats in this machine's byte order).
wl_buffer* BufferDe(wl_shm* p_Shm, const QImage& p_Imagem, std::shared_ptr<TDesenhoWayland::TMemoria>& p_Memoria)
{
    wl_shm_pool* reserva = Compartilha(p_Shm, p_Imagem, 0, p_Memoria);
    if (!reserva)
        return nullptr;
    wl_buffer* buffer = wl_shm_pool_create_buffer(reserva, 0, p_Imagem.width(), p_Imagem.height(),
                                                  int32_t(p_Imagem.bytesPerLine()), FormatoShm(p_Imagem));
    wl_shm_pool_destroy(reserva);
    return buffer;
}

QImage Pixel(const QColor& p_Cor)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(p_Cor);
    return pixel;
}

} // namespace

std::unique_ptr<TDesenhoWayland> TDesenhoWayland::Para(QWidget& p_Controle)
{
    wl_display* display = DisplayDoQt();
    QWindow* janela = p_Controle.windowHandle();
    if (!display || !janela || janela->devicePixelRatio() != 1.0)
        return nullptr;
    wl_event_queue* fila = wl_display_create_queue(display);
    if (!fila)
        return nullptr;
    const TGlobais globais = LigaGlobais(display, fila);
    if (!globais.Shm) {
        wl_event_queue_destroy(fila);
        return nullptr;
    }
    return std::unique_ptr<TDesenhoWayland>(new TDesenhoWayland(p_Controle, display, fila, globais));
}

TDesenhoWayland::TDesenhoWayland(QWidget& p_Controle, wl_display* p_Display, wl_event_queue* p_Fila,
                                 const TGlobais& p_Globais)
    : FControle(&p_Controle), FDisplay(p_Display), FFila(p_Fila), FGlobais(p_Globais)
{
}

TDesenhoWayland::~TDesenhoWayland()
{
    Desmonta();
    LiberaQuadros();
    Solta(FGlobais);
    wl_display_flush(FDisplay);
    wl_event_queue_destroy(FFila);
}

void TDesenhoWayland::GuardaImagem(const QImage& p_Imagem)
{
    FImagem = p_Imagem.convertToFormat(QImage::Format_RGB32);
    Desmonta();
}

void TDesenhoWayland::GuardaFundo(const QColor& p_Cor)
{
    FFundo = p_Cor;
    Desmonta();
}

void TDesenhoWayland::GuardaSobreposicoes(const QList<std::pair<QPoint, QImage>>& p_Imagens)
{
    FSobreposicoes.clear();
    for (const auto& [ponto, imagem] : p_Imagens)
        FSobreposicoes.append({ponto, imagem.convertToFormat(QImage::Format_ARGB32_Premultiplied)});
    Desmonta();
}

void TDesenhoWayland::Esquece()
{
    Desmonta();
}

wl_surface* TDesenhoWayland::SuperficieDoControle() const
{
    QWindow* janela = FControle ? FControle->windowHandle() : nullptr;
    QPlatformNativeInterface* nativo = Nativo();
    if (!janela || !janela->handle() || !nativo)
        return nullptr;
    // Asked for at every frame: Qt may make the surface again.
    return static_cast<wl_surface*>(nativo->nativeResourceForWindow("surface", janela));
}

void TDesenhoWayland::NovaCamada(wl_surface* p_Pai, TCamada& p_Camada, bool p_Opaca)
{
    p_Camada.Superficie = wl_compositor_create_surface(FGlobais.Compositor);
    // Taking no input, it leaves the pointer and touches to the window's
    // own surfaces, the only ones Qt knows.
    wl_region* nada = wl_compositor_create_region(FGlobais.Compositor);
    wl_surface_set_input_region(p_Camada.Superficie, nada);
    wl_region_destroy(nada);
    // An opaque layer spares the compositor what lies under it.
    if (p_Opaca) {
        wl_region* tudo = wl_compositor_create_region(FGlobais.Compositor);
        wl_region_add(tudo, 0, 0, 65535, 65535); // cut to the surface by the compositor
        wl_surface_set_opaque_region(p_Camada.Superficie, tudo);
        wl_region_destroy(tudo);
    }
    // Synchronised with the control's surface (the default): a frame's
    // crops and places all show at its commit.
    p_Camada.Sub = wl_subcompositor_get_subsurface(FGlobais.Subcompositor, p_Camada.Superficie, p_Pai);
    p_Camada.Viewport = wp_viewporter_get_viewport(FGlobais.Viewporter, p_Camada.Superficie);
}

bool TDesenhoWayland::Monta(wl_surface* p_Pai)
{
    const QSize tamanho = FControle->size();
    FPai = p_Pai;
    FTamanhoMontado = tamanho;
    // The control's surface holds one pixel: a surface shows the surfaces
    // inside it only while it shows something itself.
    FBufferPai = BufferDe(FGlobais.Shm, Pixel(FFundo), FPixelPai);
    FCamadaFundo.Buffer = BufferDe(FGlobais.Shm, Pixel(FFundo), FCamadaFundo.Memoria);
    if (!FBufferPai || !FCamadaFundo.Buffer)
        return false;
    NovaCamada(FPai, FCamadaFundo, true);
    wp_viewport_set_destination(FCamadaFundo.Viewport, tamanho.width(), tamanho.height());
    wl_surface_attach(FCamadaFundo.Superficie, FCamadaFundo.Buffer, 0, 0);
    wl_surface_damage(FCamadaFundo.Superficie, 0, 0, tamanho.width(), tamanho.height());
    wl_surface_commit(FCamadaFundo.Superficie);

    // The picture's rows once, each piece a buffer over its columns (the
    // rows' stride is the whole picture's; a row more of room keeps the last
    // piece's last row inside the memory as the compositor counts it).
    std::shared_ptr<TMemoria> memoria;
    if (!FImagem.isNull()) {
        wl_shm_pool* reserva = Compartilha(FGlobais.Shm, FImagem, std::size_t(FImagem.bytesPerLine()), memoria);
        if (!reserva)
            return false;
        for (int de = 0; de < FImagem.width(); de += LarguraPedaco) {
            TCamada pedaco;
            pedaco.De = de;
            pedaco.Largura = std::min(LarguraPedaco, FImagem.width() - de);
            pedaco.Memoria = memoria;
            pedaco.Buffer = wl_shm_pool_create_buffer(reserva, de * 4, pedaco.Largura, FImagem.height(),
                                                      int32_t(FImagem.bytesPerLine()), WL_SHM_FORMAT_XRGB8888);
            NovaCamada(FPai, pedaco, true);
            FPedacos.push_back(std::move(pedaco));
        }
        wl_shm_pool_destroy(reserva);
    }
    // Made last, the images over the picture stay on top of it.
    for (const auto& [ponto, imagem] : FSobreposicoes) {
        TCamada camada;
        camada.Buffer = BufferDe(FGlobais.Shm, imagem, camada.Memoria);
        if (!camada.Buffer)
            return false;
        NovaCamada(FPai, camada, false);
        wl_subsurface_set_position(camada.Sub, ponto.x(), ponto.y());
        wl_surface_attach(camada.Superficie, camada.Buffer, 0, 0);
        wl_surface_damage(camada.Superficie, 0, 0, imagem.width(), imagem.height());
        wl_surface_commit(camada.Superficie);
        FCamadasSobre.push_back(std::move(camada));
    }
    wl_surface_attach(FPai, FBufferPai, 0, 0);
    wl_surface_damage(FPai, 0, 0, 1, 1);
    return true;
}

void TDesenhoWayland::Desmonta()
{
    const auto solta = [](TCamada& p_Camada) {
        if (p_Camada.Viewport)
            wp_viewport_destroy(p_Camada.Viewport);
        if (p_Camada.Sub)
            wl_subsurface_destroy(p_Camada.Sub);
        if (p_Camada.Superficie)
            wl_surface_destroy(p_Camada.Superficie);
        if (p_Camada.Buffer)
            wl_buffer_destroy(p_Camada.Buffer);
        p_Camada = {};
    };
    for (TCamada& camada : FCamadasSobre)
        solta(camada);
    for (TCamada& pedaco : FPedacos)
        solta(pedaco);
    solta(FCamadaFundo);
    FCamadasSobre.clear();
    FPedacos.clear();
    if (FBufferPai)
        wl_buffer_destroy(FBufferPai);
    FBufferPai = nullptr;
    FPixelPai.reset();
    FPai = nullptr;
}

void TDesenhoWayland::PosicionaPedaco(TCamada& p_Pedaco, int p_X)
{
    const QRect controle(QPoint(0, 0), FTamanhoMontado);
    const QRect visivel = controle & QRect(p_X + p_Pedaco.De, 0, p_Pedaco.Largura, FImagem.height());
    if (visivel.isEmpty()) {
        if (p_Pedaco.Anexado) {
            wl_surface_attach(p_Pedaco.Superficie, nullptr, 0, 0);
            wl_surface_commit(p_Pedaco.Superficie);
            p_Pedaco.Anexado = false;
        }
        p_Pedaco.Mostrado = {};
        return;
    }
    const int fonte = visivel.x() - p_X - p_Pedaco.De;
    if (p_Pedaco.Anexado && visivel == p_Pedaco.Mostrado && fonte == p_Pedaco.Fonte)
        return;
    if (!p_Pedaco.Anexado)
        wl_surface_attach(p_Pedaco.Superficie, p_Pedaco.Buffer, 0, 0);
    p_Pedaco.Anexado = true;
    p_Pedaco.Mostrado = visivel;
    p_Pedaco.Fonte = fonte;
    wl_subsurface_set_position(p_Pedaco.Sub, visivel.x(), 0);
    wp_viewport_set_source(p_Pedaco.Viewport, wl_fixed_from_int(fonte), 0,
                           wl_fixed_from_int(visivel.width()), wl_fixed_from_int(visivel.height()));
    wp_viewport_set_destination(p_Pedaco.Viewport, visivel.width(), visivel.height());
    wl_surface_damage(p_Pedaco.Superficie, 0, 0, visivel.width(), visivel.height());
    wl_surface_commit(p_Pedaco.Superficie);
}

bool TDesenhoWayland::Recorta() const
{
    return FGlobais.Compositor && FGlobais.Subcompositor && FGlobais.Viewporter;
}

bool TDesenhoWayland::Mostra(int p_X)
{
    // Whatever came for what this class made.
    wl_display_dispatch_queue_pending(FDisplay, FFila);
    wl_surface* pai = SuperficieDoControle();
    if (!pai || !FControle || FControle->size().isEmpty())
        return false; // a viewport takes no empty size
    if (!Recorta())
        return MostraQuadro(pai, p_X);
    if (pai != FPai || FControle->size() != FTamanhoMontado || FCamadaFundo.Superficie == nullptr) {
        Desmonta();
        if (!Monta(pai)) {
            Desmonta();
            return false;
        }
    }
    for (TCamada& pedaco : FPedacos)
        PosicionaPedaco(pedaco, p_X);
    wl_surface_commit(FPai);
    wl_display_flush(FDisplay);
    return true;
}

void TDesenhoWayland::Liberado(void* p_Quadro, wl_buffer*)
{
    static_cast<TQuadro*>(p_Quadro)->Lido = false;
}

TDesenhoWayland::TQuadro* TDesenhoWayland::QuadroLivre(QSize p_Tamanho)
{
    // The next attach replaces whatever the compositor still reads.
    if (!FQuadros.empty() && FQuadros.front()->Imagem.size() != p_Tamanho)
        LiberaQuadros();
    for (auto& quadro : FQuadros)
        if (!quadro->Lido)
            return quadro.get();
    if (FQuadros.size() >= MaximoQuadros)
        return nullptr;
    auto quadro = std::make_unique<TQuadro>();
    QImage vazio(p_Tamanho, QImage::Format_RGB32);
    quadro->Buffer = BufferDe(FGlobais.Shm, vazio, quadro->Memoria);
    if (!quadro->Buffer)
        return nullptr;
    quadro->Imagem = QImage(static_cast<uchar*>(quadro->Memoria->Dados), p_Tamanho.width(), p_Tamanho.height(),
                            vazio.bytesPerLine(), QImage::Format_RGB32);
    static const wl_buffer_listener ouvinte = {&TDesenhoWayland::Liberado};
    wl_buffer_add_listener(quadro->Buffer, &ouvinte, quadro.get());
    FQuadros.push_back(std::move(quadro));
    return FQuadros.back().get();
}

void TDesenhoWayland::LiberaQuadros()
{
    for (auto& quadro : FQuadros)
        wl_buffer_destroy(quadro->Buffer);
    FQuadros.clear();
}

bool TDesenhoWayland::MostraQuadro(wl_surface* p_Superficie, int p_X)
{
    const QSize tamanho = FControle->size();
    TQuadro* quadro = QuadroLivre(tamanho);
    if (!quadro)
        return true; // the compositor still reads them all: this frame is skipped
    {
        QPainter pintor(&quadro->Imagem);
        PintaFaixa(pintor, QRect(QPoint(0, 0), tamanho), FImagem, p_X, FFundo);
        for (const auto& [ponto, imagem] : FSobreposicoes)
            pintor.drawImage(ponto, imagem);
    }
    wl_surface_attach(p_Superficie, quadro->Buffer, 0, 0);
    wl_surface_damage(p_Superficie, 0, 0, tamanho.width(), tamanho.height());
    wl_surface_commit(p_Superficie);
    quadro->Lido = true;
    wl_display_flush(FDisplay);
    return true;
}
