// A file installed as a package manager installs it: written beside its
// path, then renamed over it, so that a program running from the old file
// goes on running it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

// True when the new file (mode 0755) took the path's place.
inline bool RenomeiaPorCima(const QString& p_Caminho, const QByteArray& p_Conteudo)
{
    const QString novo = p_Caminho + ".dpkg-new";
    QFile arquivo(novo);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(p_Conteudo) != p_Conteudo.size())
        return false;
    arquivo.close();
    arquivo.setPermissions(QFileDevice::Permissions(0x7755));
    return std::rename(QFile::encodeName(novo).constData(), QFile::encodeName(p_Caminho).constData()) == 0;
}

inline QByteArray ConteudoDe(const QString& p_Caminho)
{
    QFile arquivo(p_Caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}
