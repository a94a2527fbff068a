// A fresh 0700 folder of the test's own as XDG_RUNTIME_DIR, where the
// program keeps its scripts, for the lifetime of the object.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TPastaScripts
{
public:
    TPastaScripts() : FAnterior(qgetenv("XDG_RUNTIME_DIR"))
    {
        QFile::setPermissions(Pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Pasta.path()));
    }
    ~TPastaScripts()
    {
        if (FAnterior.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", FAnterior);
    }
    TPastaScripts(const TPastaScripts&) = delete;
    TPastaScripts& operator=(const TPastaScripts&) = delete;

    // The scripts written so far.
    QStringList Scripts() const { return QDir(Pasta.path() + "/tavor").entryList({"*.sh"}, QDir::Files); }

    QTemporaryDir Pasta;

private:
    QByteArray FAnterior;
};
