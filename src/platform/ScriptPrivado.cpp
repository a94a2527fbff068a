/*
 * Finds a private folder named tavor under XDG_RUNTIME_DIR, or under ~/.cache when that does not
 * qualify, and checks its owner and permissions before use. Scripts are written into it through a
 * descriptor opened on the checked folder. The helpers at the end build shell text: single-quote
 * escaping, a loop that waits for a process to end, and a function that waits for a lock file to
 * name a process. Failures throw Exception with the system's error text.
 */
#include "ScriptPrivado.h"

#include "Sistema.h"
#include "SysUtils.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const NomePasta = "tavor";

// Closes a descriptor when it goes out of scope.
struct TDescritor
{
    // Owns the descriptor; setting fd to -1 before scope ends hands it over, as AbrePastaPrivada
    // does.
    int fd = -1;
    ~TDescritor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString Erro(const QString& p_Texto)
{
    return p_Texto + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

// A folder that may hold ours: a real folder of this user (or, for the
// cache's parent chain, root) that nobody else can write into.
bool BaseSegura(const QString& p_Caminho, bool p_SoDoUsuario)
{
    struct stat info{};
    // lstat does not follow a final link, so a link pointing to a folder is refused.
    if (p_Caminho.isEmpty() || ::lstat(QFile::encodeName(p_Caminho).constData(), &info) != 0
        || !S_ISDIR(info.st_mode))
        return false;
    if (p_SoDoUsuario)
        return info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    const bool dono = info.st_uid == ::geteuid() || info.st_uid == 0;
    // The cache folder may also be root's. It may be writable by others only when the sticky bit
    // is set, as with 1777, which stops them from removing entries they do not own.
    return dono && ((info.st_mode & 022) == 0 || (info.st_mode & S_ISVTX));
}

QString Base()
{
    const QString execucao = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (BaseSegura(execucao, true))
        return execucao;
    const QString cache = QDir::homePath() + "/.cache";
    ::mkdir(QFile::encodeName(cache).constData(), 0700);
    if (BaseSegura(cache, false))
        return cache;
    throw Exception("Nenhuma pasta particular para scripts: XDG_RUNTIME_DIR não serve e " + cache
                    + " não é uma pasta só deste usuário");
}

// Opens the private folder after checking what it is; the descriptor keeps
// pointing at the checked folder whatever happens to its name afterwards.
int AbrePastaPrivada(const QString& p_Pasta)
{
    const QByteArray caminho = QFile::encodeName(p_Pasta);
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(Erro("Não foi possível criar a pasta " + p_Pasta));
    // O_NOFOLLOW and O_DIRECTORY make the open fail on a link or a non-folder. The checks below
    // then use fstat on this descriptor, not the name.
    TDescritor pasta{::open(caminho.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (pasta.fd < 0)
        throw Exception(Erro("A pasta " + p_Pasta + " não pode ser aberta como pasta"));
    struct stat info{};
    if (::fstat(pasta.fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw Exception("A pasta " + p_Pasta + " não pertence a este usuário");
    // Any mode other than exactly 0700, including setgid or sticky bits, is reset to 0700.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(pasta.fd, 0700) != 0)
        throw Exception(Erro("Não foi possível fechar a pasta " + p_Pasta + " aos outros usuários"));
    const int fd = pasta.fd;
    pasta.fd = -1;
    return fd;
}

} // namespace

QString PastaPrivada()
{
    const QString pasta = Base() + '/' + NomePasta;
    // Opened only for the checks; the descriptor is closed on return and callers get just the
    // path.
    TDescritor aberta{AbrePastaPrivada(pasta)};
    return pasta;
}

QString CriaPastaTemporariaPrivada(const QString& p_Base)
{
    QString base = p_Base;
    // Trailing slashes are dropped so that lstat looks at the name itself, not at what a link
    // would resolve to; a lone "/" is kept.
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    const QByteArray caminho = QFile::encodeName(base);
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(Erro("A pasta " + base + " não pôde ser criada"));
    struct stat info{};
    if (::lstat(caminho.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw Exception("A pasta " + base + " não é uma pasta (um link ou um arquivo tomou o seu lugar)");
    if (info.st_uid != ::geteuid())
        throw Exception("A pasta " + base + " não pertence a este usuário");
    if (info.st_mode & 022)
        throw Exception("A pasta " + base + " pode ser alterada por outros usuários");
    // mkdtemp replaces the six X with random characters and creates the folder with mode 0700.
    QByteArray modelo = caminho + "/XXXXXX";
    if (!::mkdtemp(modelo.data()))
        throw Exception(Erro("Não foi possível criar uma pasta particular em " + base));
    return QFile::decodeName(modelo);
}

QString GravaScriptPrivado(const std::function<QStringList(const QString& p_Caminho)>& p_Linhas)
{
    const QString pasta = Base() + '/' + NomePasta;
    TDescritor dir{AbrePastaPrivada(pasta)};
    TDescritor arquivo;
    QString nome;
    const int inicio = int(QRandomGenerator::global()->bounded(0x10000));
    // Tries all 65536 four-digit hex names from a random start, so a start of 0xFFFE tries
    // FFFE.sh, FFFF.sh and then 0000.sh. O_EXCL refuses existing names, and only EEXIST moves on
    // to the next one.
    for (int i = 0; i < 0x10000 && arquivo.fd < 0; ++i) {
        nome = QString("%1").arg((inicio + i) % 0x10000, 4, 16, QChar('0')).toUpper() + ".sh";
        arquivo.fd = ::openat(dir.fd, QFile::encodeName(nome).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
        if (arquivo.fd < 0 && errno != EEXIST)
            break;
    }
    if (arquivo.fd < 0)
        throw Exception(Erro("Não foi possível criar um script em " + pasta));
    const QString caminho = pasta + '/' + nome;
    // The umask may have taken bits away: the owner needs all three.
    bool gravado = ::fchmod(arquivo.fd, 0700) == 0;
    // p_Linhas is called once, after the name is fixed, with the script's final path.
    const QByteArray conteudo = (p_Linhas(caminho).join('\n') + '\n').toUtf8();
    // Continues after partial writes and retries a write interrupted by a signal; any other result
    // of zero or less ends the loop as a failure.
    for (qsizetype feito = 0; gravado && feito < conteudo.size();) {
        const ssize_t n = ::write(arquivo.fd, conteudo.constData() + feito, size_t(conteudo.size() - feito));
        if (n < 0 && errno == EINTR)
            continue;
        gravado = n > 0;
        feito += n > 0 ? n : 0;
    }
    if (!gravado) {
        // Built before unlinkat, which could overwrite errno.
        const QString erro = Erro("Não foi possível gravar o script " + caminho);
        ::unlinkat(dir.fd, QFile::encodeName(nome).constData(), 0);
        throw Exception(erro);
    }
    return caminho;
}

bool IniciaScriptPrivado(const QString& p_Caminho, const QString& p_Pasta)
{
    // A script that could not be started is deleted so it does not linger in the private folder.
    if (TSistema::Instancia().IniciaDestacado("/bin/sh", {p_Caminho}, p_Pasta))
        return true;
    QFile::remove(p_Caminho);
    return false;
}

QString AspasShell(const QString& p_Texto)
{
    QString texto = p_Texto;
    // Each quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    texto.replace('\'', "'\\''");
    return '\'' + texto + '\'';
}

QString LinhaEsperaFimProcesso(qint64 p_Id)
{
    const QString id = QString::number(p_Id);
    // Polls every 0.2 s while the process exists and is not a zombie. kill -0 only tests that the
    // process exists, and still succeeds for a zombie, whose /proc status shows State: Z.
    return "while kill -0 " + id + " 2>/dev/null && ! grep -qs '^State:[[:space:]]*Z' /proc/" + id
           + "/status; do sleep 0.2; done";
}

QString LinhaFuncaoEsperaTrava(const QString& p_Trava, int p_Segundos)
{
    // Without a lock file the function does nothing and returns at once.
    if (p_Trava.isEmpty())
        return "espera_trava() { :; }";
    // espera_trava PID polls every 0.05 s until the lock file's first line equals PID, or that
    // process is gone or a zombie, or p_Segundos have passed. With p_Segundos 10 it gives up ten
    // seconds after the call.
    return "espera_trava() { limite_trava=$(( $(date +%s) + " + QString::number(p_Segundos)
           + " )); while [ \"$(head -n 1 " + AspasShell(p_Trava)
           + " 2>/dev/null)\" != \"$1\" ] && kill -0 \"$1\" 2>/dev/null"
             " && ! grep -qs '^State:[[:space:]]*Z' \"/proc/$1/status\""
             " && [ \"$(date +%s)\" -lt \"$limite_trava\" ]; do sleep 0.05; done; }";
}
