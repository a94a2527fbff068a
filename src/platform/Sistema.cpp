#include "Sistema.h"

#include "PastaDados.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <sys/timex.h>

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
    static const QString pasta = [] {
        const QString executavel = QCoreApplication::applicationDirPath() + '/';
        const QString dados = PastaDadosInstalada(executavel);
        return dados.isEmpty() ? executavel : dados;
    }();
    return pasta;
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

void TSistema::TocaSom(const QString& p_Arquivo)
{
    if (!QFileInfo::exists(p_Arquivo)) {
        QApplication::beep();
        return;
    }
    // One effect for the life of the program, owned by the window thread.
    static QSoundEffect* efeito = nullptr;
    if (!efeito)
        efeito = new QSoundEffect(qApp);
    const QUrl fonte = QUrl::fromLocalFile(p_Arquivo);
    if (efeito->source() != fonte)
        efeito->setSource(fonte);
    efeito->play();
}

void TSistema::MoveCursor(const QPoint& p_Ponto)
{
    QCursor::setPos(p_Ponto);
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
    const qint64 ms = p_Momento.toMSecsSinceEpoch();
    timespec momento{};
    momento.tv_sec = time_t(ms / 1000);
    momento.tv_nsec = long(ms % 1000) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &momento) == 0;
}

bool TSistema::RelogioSincronizadoPelaRede()
{
    // The kernel's own flag, which every network-time daemon keeps; reading it
    // (no mode bits set) needs no privilege.
    timex estado{};
    const int situacao = adjtimex(&estado);
    return situacao != -1 && situacao != TIME_ERROR && !(estado.status & STA_UNSYNC);
}

void TSistema::AvisoErro(const QString& p_Texto, const QString& p_Titulo)
{
    QMessageBox::critical(nullptr, p_Titulo, p_Texto);
}

void TSistema::AvisoInformacao(const QString& p_Texto, const QString& p_Titulo)
{
    QMessageBox::information(nullptr, p_Titulo, p_Texto);
}

QString TSistema::PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo, const QString& p_Padrao,
                                bool& p_Ok)
{
    return QInputDialog::getText(nullptr, p_Titulo, p_Rotulo, QLineEdit::Normal, p_Padrao, &p_Ok);
}

void TSistema::AbreEndereco(const QUrl& p_Endereco)
{
    QDesktopServices::openUrl(p_Endereco);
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
