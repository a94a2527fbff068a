#include "Sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

std::unique_ptr<TSistema>& Atual()
{
    static std::unique_ptr<TSistema> sistema = std::make_unique<TSistema>();
    return sistema;
}

} // namespace

TSistema::~TSistema() = default;

TSistema& TSistema::Instancia()
{
    return *Atual();
}

void TSistema::Substitui(TSistema* p_Sistema)
{
    Atual().reset(p_Sistema ? p_Sistema : new TSistema);
}

QString TSistema::PastaExecutavel()
{
    return QCoreApplication::applicationDirPath() + '/';
}

QString TSistema::CaminhoExecutavel()
{
    return QCoreApplication::applicationFilePath();
}

QDateTime TSistema::Agora()
{
    return QDateTime::currentDateTime();
}

void TSistema::Dorme(int p_Milissegundos)
{
    if (p_Milissegundos > 0)
        QThread::msleep(static_cast<unsigned long>(p_Milissegundos));
}

bool TSistema::EsperaSinal(std::condition_variable& p_Sinal, std::unique_lock<std::mutex>& p_Trava,
                           int p_Milissegundos, const std::function<bool()>& p_Pronto)
{
    return p_Sinal.wait_for(p_Trava, std::chrono::milliseconds(std::max(0, p_Milissegundos)), p_Pronto);
}

bool TSistema::IniciaDestacado(const QString& p_Programa, const QStringList& p_Argumentos,
                               const QString& p_Pasta)
{
    // setsid gives the program its own session, so that it outlives us.
    QProcess processo;
    processo.setProgram("setsid");
    processo.setArguments(QStringList{p_Programa} + p_Argumentos);
    processo.setWorkingDirectory(p_Pasta);
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(QProcess::nullDevice());
    return processo.startDetached();
}

bool TSistema::AjustaRelogio(const QDateTime& p_Momento)
{
    timespec momento{};
    momento.tv_sec = time_t(p_Momento.toSecsSinceEpoch());
    return clock_settime(CLOCK_REALTIME, &momento) == 0;
}

QList<QPair<qint64, QString>> TSistema::Processos()
{
    QList<QPair<qint64, QString>> processos;
    const QDir proc("/proc");
    for (const QString& nome : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const qint64 id = nome.toLongLong(&numero);
        if (!numero)
            continue;
        // Processes of other users cannot be read: they are skipped.
        const QString executavel = QFileInfo(proc.filePath(nome + "/exe")).symLinkTarget();
        if (!executavel.isEmpty())
            processos.append({id, executavel});
    }
    return processos;
}

qint64 TSistema::IdProcesso()
{
    return QCoreApplication::applicationPid();
}

void TSistema::TerminaProcesso(qint64 p_Id)
{
    ::kill(pid_t(p_Id), SIGKILL);
}

void TSistema::EncerraProcesso(int p_Codigo)
{
    std::_Exit(p_Codigo);
}
