// A running display whose program file was replaced (a package upgrade
// renames a new file over it) moves to the new version by itself: the file's
// path is watched, the new file must be stable and answer before it is used,
// and the move waits for a quiet moment, away from any call being made.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QFileSystemWatcher;
class QProcess;
class QTimer;

// What tells one file from another at a path: device, inode, size and
// modification time; and whether it can be run (executable by this user, a
// program of this machine, written to its end).
struct TIdentidadeArquivo
{
    bool Existe = false;
    quint64 Dispositivo = 0;
    quint64 Inode = 0;
    qint64 Tamanho = 0;
    qint64 ModificadoNs = 0;
    bool Programa = false;

    bool operator==(const TIdentidadeArquivo&) const = default;
    // Read now (a link is followed; /proc/self/exe gives the running file).
    static TIdentidadeArquivo De(const QString& p_Caminho);
};

// When to move to the replaced file, on TSistema::Monotonico: the path must
// hold another file than the one running, unchanged for EstabilidadeMs, able
// to run and answering the check (Verifica, asked once per file); then no new
// call may have been shown for SossegoMs, no chime may be playing (a new
// call's or the rotation's) and nothing may be busy (a voice heard or
// pending, the display stopped, another restart under way). Once the file
// waited LimiteSossegoMs, the end of the chime is quiet enough. Reinicia
// comes once.
class TDecisaoTroca
{
public:
    static constexpr int EstabilidadeMs = 2000;
    static constexpr int SossegoMs = 5000;
    static constexpr int LimiteSossegoMs = 40000;
    // A restart that could not be started is tried again after this.
    static constexpr int NovaTentativaMs = 60000;

    enum class TPasso { Nada, Verifica, Reinicia };

    explicit TDecisaoTroca(const TIdentidadeArquivo& p_EmExecucao);

    // What the path holds now.
    void Observa(const TIdentidadeArquivo& p_Atual);
    // A ticket shown now: a new call (p_Nova) or one of the rotation, with a
    // chime that plays for p_SomMs (0: none).
    void ChamadaExibida(bool p_Nova, int p_SomMs);
    TPasso Proximo(bool p_Ocupado);
    // The check of p_Arquivo answered (p_Bom) or not.
    void Verificado(const TIdentidadeArquivo& p_Arquivo, bool p_Bom);
    void ReinicioFalhou();

    // The path holds another file than the one running.
    bool Substituido() const;
    // The path's file has not changed for EstabilidadeMs.
    bool Estavel() const;
    // The current file was checked and did not answer.
    bool Recusado() const { return FRecusado == FAtual; }

private:
    TIdentidadeArquivo FEmExecucao;
    TIdentidadeArquivo FAtual;
    qint64 FMudouEm = 0;
    std::optional<qint64> FSubstituidoEm;
    std::optional<qint64> FUltimaNova;
    qint64 FFimSom = 0;
    std::optional<TIdentidadeArquivo> FVerificado;
    std::optional<TIdentidadeArquivo> FRecusado;
    bool FVerificando = false;
    bool FDisparado = false;
    qint64 FProximaTentativa = 0;
};

// The watch itself: the file and its folder (a rename over the file ends a
// watch on the file), a look every second while a replacement is pending and
// every ten otherwise, and the check of a new file: "<file> --version", which
// must end well within 10 s and name the program.
class TVigiaPrograma : public QObject
{
    Q_OBJECT

public:
    static constexpr int ProcuraMs = 1000;
    static constexpr int ProcuraOciosaMs = 10000;
    static constexpr int PrazoVerificacaoMs = 10000;

    // p_Caminho: the program's path; p_EmExecucao: a path to the file that
    // runs (TSistema::ArquivoEmExecucao), read now.
    TVigiaPrograma(const QString& p_Caminho, const QString& p_EmExecucao, QObject* p_Dono = nullptr);
    ~TVigiaPrograma() override;

    // Whether a quiet moment is out of the question now.
    void DefineOcupado(std::function<bool()> p_Ocupado) { FOcupado = std::move(p_Ocupado); }
    void Inicia();
    void ChamadaExibida(bool p_Nova, int p_SomMs) { FDecisao.ChamadaExibida(p_Nova, p_SomMs); }
    // The restart after NovaVersaoPronta did not start: tried again later.
    void ReinicioFalhou() { FDecisao.ReinicioFalhou(); }

signals:
    // Time to restart into the new file; p_Versao: what it answered.
    void NovaVersaoPronta(const QString& p_Versao);
    // A new file that cannot be used (yet), once per file.
    void ArquivoRecusado(const QString& p_Motivo);

private:
    void Olha();
    void Verifica(const TIdentidadeArquivo& p_Arquivo);
    void FimVerificacao();
    void AvisaRecusa(const TIdentidadeArquivo& p_Atual);

    QString FCaminho;
    TDecisaoTroca FDecisao;
    std::function<bool()> FOcupado;
    QFileSystemWatcher* FObservador;
    QTimer* FProcura;
    QProcess* FVerificacao = nullptr;
    TIdentidadeArquivo FEmVerificacao;
    QTimer* FPrazo;
    QString FVersaoNova;
    std::optional<TIdentidadeArquivo> FAvisado;
};
