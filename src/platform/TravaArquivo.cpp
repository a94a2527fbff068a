#include "TravaArquivo.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TTravaArquivo::TTravaArquivo(const QString& p_Caminho)
{
    // Not inherited by what the holder starts (a restart script must not keep
    // the lock of the copy it waits for).
    FDescritor = ::open(QFile::encodeName(p_Caminho).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FDescritor < 0) {
        FErro = p_Caminho + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    FObtida = ::flock(FDescritor, LOCK_EX | LOCK_NB) == 0;
    if (!FObtida) {
        if (errno != EWOULDBLOCK)
            FErro = p_Caminho + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const QByteArray id = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(FDescritor, 0) != 0 || ::pwrite(FDescritor, id.constData(), size_t(id.size()), 0) != id.size())
        FErro = p_Caminho + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

TTravaArquivo::~TTravaArquivo()
{
    // The file stays: removing it would let a newcomer lock a new file while
    // a waiting one locks the old.
    if (FDescritor >= 0)
        ::close(FDescritor);
}

void TTravaArquivo::MarcaVida()
{
    if (FObtida)
        ::futimens(FDescritor, nullptr);
}
