/*
 * Watches the program's path and decides when a running display should restart into a replaced
 * file. TIdentidadeArquivo::De snapshots a path with stat plus a runnability check. TVigiaPrograma
 * takes a snapshot on watcher events or timer ticks and feeds it into TDecisaoTroca, which answers
 * Nada, Verifica or Reinicia. Verifica runs the new file with --version under a deadline;
 * FimVerificacao reports the answer to the decision and queues another look. Reinicia stops the
 * timer and emits NovaVersaoPronta, and ReinicioFalhou re-arms the decision after a delay.
 */
#include "untVigiaPrograma.h"

#include "untExecutavel.h"
#include "platform/Sistema.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough of the start of a file to tell a program of this machine.
constexpr int InicioPrograma = 64;

// Runnable by this user, a program of this machine, and written to its end.
bool ProgramaInteiroDestaMaquina(const QString& p_Caminho)
{
    QFile arquivo(p_Caminho);
    // Execute permission for this user is checked first; a file that cannot then be opened also
    // counts as not a program.
    if (::access(QFile::encodeName(p_Caminho).constData(), X_OK) != 0 || !arquivo.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 bytes are read; ExecutavelCompleto gets them together with the file's full
    // size.
    const QByteArray inicio = arquivo.read(InicioPrograma);
    QString motivo;
    return ExecutavelDestaMaquina(inicio, motivo) && ExecutavelCompleto(inicio, arquivo.size());
}

// The running file, or what its path holds now when that cannot be read: a
// display never takes its own file for a new one.
TIdentidadeArquivo IdentidadeEmExecucao(const QString& p_Caminho, const QString& p_EmExecucao)
{
    // The running file's own identity is preferred, so the display never mistakes its own file for
    // a replacement; the path is read only when p_EmExecucao gives nothing.
    const TIdentidadeArquivo emExecucao = TIdentidadeArquivo::De(p_EmExecucao);
    return emExecucao.Existe ? emExecucao : TIdentidadeArquivo::De(p_Caminho);
}

} // namespace

TIdentidadeArquivo TIdentidadeArquivo::De(const QString& p_Caminho)
{
    struct stat estado{};
    TIdentidadeArquivo identidade;
    // A missing path or anything but a regular file yields Existe false with every other field
    // zero.
    if (::stat(QFile::encodeName(p_Caminho).constData(), &estado) != 0 || !S_ISREG(estado.st_mode))
        return identidade;
    identidade.Existe = true;
    identidade.Dispositivo = estado.st_dev;
    identidade.Inode = estado.st_ino;
    identidade.Tamanho = estado.st_size;
    // Nanoseconds since the epoch: with seconds near 1.7e9 the product stays far below qint64's
    // limit.
    identidade.ModificadoNs = qint64(estado.st_mtim.tv_sec) * 1000000000 + estado.st_mtim.tv_nsec;
    // Runs only for regular files that stat could read.
    identidade.Programa = ProgramaInteiroDestaMaquina(p_Caminho);
    return identidade;
}

// The running file is also the first current state, so Substituido stays false until Observa sees
// something else.
TDecisaoTroca::TDecisaoTroca(const TIdentidadeArquivo& p_EmExecucao)
    : FEmExecucao(p_EmExecucao), FAtual(p_EmExecucao), FMudouEm(TSistema::Instancia().Monotonico())
{
}

void TDecisaoTroca::Observa(const TIdentidadeArquivo& p_Atual)
{
    // Equal snapshots leave FMudouEm alone, so stability is measured from the last real change.
    if (p_Atual == FAtual)
        return;
    const qint64 agora = TSistema::Instancia().Monotonico();
    FAtual = p_Atual;
    FMudouEm = agora;
    // FSubstituidoEm records when the path first held another file; a path that goes back or
    // disappears clears it, while changes among new files keep the first time.
    if (!Substituido())
        FSubstituidoEm.reset();
    else if (!FSubstituidoEm)
        FSubstituidoEm = agora;
}

void TDecisaoTroca::ChamadaExibida(bool p_Nova, int p_SomMs)
{
    const qint64 agora = TSistema::Instancia().Monotonico();
    if (p_Nova)
        FUltimaNova = agora;
    // Keeps the latest end among overlapping chimes, and a negative duration counts as zero.
    FFimSom = std::max(FFimSom, agora + std::max(0, p_SomMs));
}

bool TDecisaoTroca::Estavel() const
{
    // For example, a change at 10000 ms makes the file stable from 12000 ms.
    return TSistema::Instancia().Monotonico() - FMudouEm >= EstabilidadeMs;
}

bool TDecisaoTroca::Substituido() const
{
    // A path that is gone for a moment (between an unlink and a rename) is
    // not a new version yet.
    return FAtual.Existe && FAtual != FEmExecucao;
}

TDecisaoTroca::TPasso TDecisaoTroca::Proximo(bool p_Ocupado)
{
    const qint64 agora = TSistema::Instancia().Monotonico();
    // FDisparado makes Reinicia come once until ReinicioFalhou; unstable, unrunnable or refused
    // files never reach the check.
    if (FDisparado || !Substituido() || !Estavel() || !FAtual.Programa || Recusado())
        return TPasso::Nada;
    // An unset FVerificado differs from any file, so each distinct file is checked once, and while
    // a check runs further calls wait.
    if (FVerificado != FAtual) {
        if (FVerificando)
            return TPasso::Nada;
        FVerificando = true;
        return TPasso::Verifica;
    }
    // Once verified, the restart also waits for nothing to be busy, any retry delay to pass, and
    // the chime to end.
    if (p_Ocupado || agora < FProximaTentativa || agora < FFimSom)
        return TPasso::Nada;
    // FSubstituidoEm is set whenever Substituido holds, since only Observa changes FAtual and it
    // sets the time then.
    const bool esperouDemais = agora - *FSubstituidoEm >= LimiteSossegoMs;
    // For example, with a new call 2 s ago and a file replaced 40 s ago, the 5 s quiet is no
    // longer demanded, only the chime's end.
    if (FUltimaNova && !esperouDemais && agora - *FUltimaNova < SossegoMs)
        return TPasso::Nada;
    FDisparado = true;
    return TPasso::Reinicia;
}

void TDecisaoTroca::Verificado(const TIdentidadeArquivo& p_Arquivo, bool p_Bom)
{
    // The in-progress flag is cleared even for a stale answer, so a changed file can be checked
    // next.
    FVerificando = false;
    // An answer about a file the path no longer holds says nothing.
    if (p_Arquivo != FAtual)
        return;
    // A refusal marks only this file; a later, different file is checked afresh.
    if (p_Bom)
        FVerificado = p_Arquivo;
    else
        FRecusado = p_Arquivo;
}

void TDecisaoTroca::ReinicioFalhou()
{
    FDisparado = false;
    // No retry before 60 s from now; Proximo answers Nada until then.
    FProximaTentativa = TSistema::Instancia().Monotonico() + NovaTentativaMs;
}

TVigiaPrograma::TVigiaPrograma(const QString& p_Caminho, const QString& p_EmExecucao, QObject* p_Dono)
    : QObject(p_Dono), FCaminho(p_Caminho), FDecisao(IdentidadeEmExecucao(p_Caminho, p_EmExecucao)),
      FObservador(new QFileSystemWatcher(this)), FProcura(new QTimer(this)), FPrazo(new QTimer(this))
{
    // Watcher events and the timer all lead to Olha, which reads the path afresh each time.
    connect(FObservador, &QFileSystemWatcher::fileChanged, this, &TVigiaPrograma::Olha);
    connect(FObservador, &QFileSystemWatcher::directoryChanged, this, &TVigiaPrograma::Olha);
    connect(FProcura, &QTimer::timeout, this, &TVigiaPrograma::Olha);
    FPrazo->setSingleShot(true);
    // On the deadline the check is killed, and its finished signal then runs FimVerificacao.
    connect(FPrazo, &QTimer::timeout, this, [this] {
        if (FVerificacao)
            FVerificacao->kill(); // finished follows
    });
}

TVigiaPrograma::~TVigiaPrograma()
{
    if (FVerificacao) {
        // Disconnected first, so killing the check during destruction does not call back into this
        // object.
        FVerificacao->disconnect(this);
        FVerificacao->kill();
        FVerificacao->waitForFinished(1000);
    }
}

void TVigiaPrograma::Inicia()
{
    // The folder is watched because renaming a file over the path ends the watch on the file
    // itself.
    FObservador->addPath(QFileInfo(FCaminho).absolutePath());
    Olha();
}

void TVigiaPrograma::Olha()
{
    // The watch on the file ends with it; the new file is watched again.
    if (!FObservador->files().contains(FCaminho) && QFileInfo::exists(FCaminho))
        FObservador->addPath(FCaminho);
    const TIdentidadeArquivo atual = TIdentidadeArquivo::De(FCaminho);
    FDecisao.Observa(atual);
    // An unset FOcupado counts as not busy.
    switch (FDecisao.Proximo(FOcupado && FOcupado())) {
    case TDecisaoTroca::TPasso::Verifica:
        Verifica(atual);
        break;
    case TDecisaoTroca::TPasso::Reinicia:
        // The timer stops for good once the restart is signalled; nothing more is looked at unless
        // the receiver calls ReinicioFalhou and events arrive.
        FProcura->stop();
        emit NovaVersaoPronta(FVersaoNova);
        return;
    case TDecisaoTroca::TPasso::Nada:
        break;
    }
    // Reached on every look except the restart; FAvisado keeps each refusal to one report per
    // file.
    AvisaRecusa(atual);
    // Every second while a replacement is pending and every ten otherwise; the timer is restarted
    // only when it is idle or its interval must change.
    const int intervalo = FDecisao.Substituido() ? ProcuraMs : ProcuraOciosaMs;
    if (!FProcura->isActive() || FProcura->interval() != intervalo)
        FProcura->start(intervalo);
}

void TVigiaPrograma::AvisaRecusa(const TIdentidadeArquivo& p_Atual)
{
    if (!FDecisao.Substituido() || FAvisado == p_Atual)
        return;
    // Stable, yet not a program that can run, or it did not answer.
    const bool naoPrograma = !p_Atual.Programa && FDecisao.Estavel();
    // Only a stable non-program or a file whose check failed is reported; a file still changing is
    // not reported yet.
    if (!naoPrograma && !FDecisao.Recusado())
        return;
    FAvisado = p_Atual;
    emit ArquivoRecusado(naoPrograma ? "o arquivo novo não é um programa inteiro desta máquina"
                                     : "o arquivo novo não respondeu a --version");
}

void TVigiaPrograma::Verifica(const TIdentidadeArquivo& p_Arquivo)
{
    // The identity is kept so the answer is matched to the file that was checked, even if the path
    // changes meanwhile.
    FEmVerificacao = p_Arquivo;
    FVerificacao = new QProcess(this);
    FVerificacao->setProgram(FCaminho);
    FVerificacao->setArguments({"--version"});
    FVerificacao->setWorkingDirectory(QFileInfo(FCaminho).absolutePath());
    FVerificacao->setStandardInputFile(QProcess::nullDevice());
    FVerificacao->setProcessChannelMode(QProcess::SeparateChannels);
    connect(FVerificacao, &QProcess::finished, this, &TVigiaPrograma::FimVerificacao);
    // Only FailedToStart is handled here, because Qt emits no finished signal for a process that
    // never started; other errors end in finished.
    connect(FVerificacao, &QProcess::errorOccurred, this, [this](QProcess::ProcessError p_Erro) {
        if (p_Erro == QProcess::FailedToStart)
            FimVerificacao();
    });
    // The check gets ten seconds before the deadline kills it.
    FPrazo->start(PrazoVerificacaoMs);
    FVerificacao->start();
}

void TVigiaPrograma::FimVerificacao()
{
    // A second call, such as an error after finished, finds FVerificacao null and does nothing.
    if (!FVerificacao)
        return;
    FPrazo->stop();
    // Cleared before anything else so re-entry is ignored; deleteLater keeps the object valid for
    // the reads below.
    QProcess* verificacao = std::exchange(FVerificacao, nullptr);
    verificacao->deleteLater();
    const QString resposta = QString::fromLocal8Bit(verificacao->readAllStandardOutput()).trimmed();
    const bool bom = verificacao->exitStatus() == QProcess::NormalExit && verificacao->exitCode() == 0
                     && verificacao->error() != QProcess::FailedToStart
                     && resposta.startsWith(QFileInfo(FCaminho).fileName() + ' ');
    if (bom)
        FVersaoNova = resposta.section('\n', 0, 0);
    FDecisao.Verificado(FEmVerificacao, bom);
    // Not from inside the check's own signal: what follows may end the process.
    QMetaObject::invokeMethod(this, &TVigiaPrograma::Olha, Qt::QueuedConnection);
}
