/*
 * Writes timing marks to files named by environment variables, and does nothing when they are
 * unset. MarcaPasso appends one line per call to a single file. MarcaQuadros installs an
 * application-wide filter that records paint times of one window in two files per process. The
 * last-paint file is overwritten on each paint, while the first-paint file is written once.
 */
#include "MarcaPassos.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <chrono>

void MarcaPasso(const QString& p_Senha)
{
    // Read once: the variable belongs to the run, not to a moment of it.
    static const QString caminho = qEnvironmentVariable("TAVOR_MARCA_PASSOS");
    if (caminho.isEmpty() || p_Senha.isEmpty())
        return;
    const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // Static, so it is opened once and kept open; a failed open is retried on the next call.
    static QFile arquivo(caminho);
    if (!arquivo.isOpen() && !arquivo.open(QIODevice::Append | QIODevice::Text))
        return;
    // Each line is the microsecond count, a space, then p_Senha.
    arquivo.write(QString("%1 %2\n").arg(agora.count()).arg(p_Senha).toUtf8());
    arquivo.flush();
}

namespace {

qint64 AgoraUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Sees every paint of the window's widgets (an application filter: the
// widgets paint one by one into the window's frame).
class TMarcaQuadros : public QObject
{
public:
    TMarcaQuadros(QWidget& p_Janela, const QString& p_Pasta)
        : QObject(&p_Janela), FJanela(&p_Janela),
          FPrimeiro(p_Pasta + QString("/%1.primeiro").arg(QCoreApplication::applicationPid())),
          FUltimo(p_Pasta + QString("/%1.ultimo").arg(QCoreApplication::applicationPid()))
    {
        // Kept open for the run and rewritten from offset 0, so the file holds only the latest
        // mark.
        FUltimo.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

protected:
    bool eventFilter(QObject* p_Objeto, QEvent* p_Evento) override
    {
        // Always returns false, so paints are only observed, never swallowed.
        if (p_Evento->type() != QEvent::Paint || !p_Objeto->isWidgetType() || !FJanela
            || static_cast<QWidget*>(p_Objeto)->window() != FJanela)
            return false;
        // Padded to 20 digits so every overwrite has the same length and no tail of an older mark
        // remains.
        const QByteArray momento = QByteArray::number(AgoraUs()).rightJustified(20, '0');
        if (FUltimo.isOpen() && FUltimo.seek(0)) {
            FUltimo.write(momento);
            FUltimo.flush();
        }
        const QScreen* tela = FJanela->screen();
        // The first mark waits until the window is visible and exactly covers its screen.
        if (!FPrimeiroMarcado && tela && FJanela->isVisible() && FJanela->geometry() == tela->geometry()) {
            FPrimeiroMarcado = true;
            if (FPrimeiro.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                FPrimeiro.write(momento);
                FPrimeiro.close();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> FJanela;
    QFile FPrimeiro;
    QFile FUltimo;
    bool FPrimeiroMarcado = false;
};

} // namespace

void MarcaQuadros(QWidget& p_Janela)
{
    const QString pasta = qEnvironmentVariable("TAVOR_MARCA_QUADROS");
    if (pasta.isEmpty())
        return;
    // The filter's parent is the window, so it goes away with it.
    QCoreApplication::instance()->installEventFilter(new TMarcaQuadros(p_Janela, pasta));
}
