#include "untVersao.h"

#include <QFile>
#include <QRegularExpression>

#ifndef TAVOR_VERSAO
#define TAVOR_VERSAO "0.0.0.0"
#endif

namespace {
// Searched for in the executable's bytes.
const char* const Marcador = "@@TAVOR-VERSAO@@" TAVOR_VERSAO "@@";
}

const char* MarcadorVersao()
{
    return Marcador;
}

QString VersaoExecutavel(const QString& p_Caminho, const QString& p_Modo)
{
    const bool comBuild = p_Modo.compare("BUILD", Qt::CaseInsensitive) == 0;
    QString versao = "0.0.0.0";
    QFile arquivo(p_Caminho);
    if (arquivo.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = arquivo.readAll();
        static const QRegularExpression padrao("@@TAVOR-VERSAO@@(\\d+\\.\\d+\\.\\d+\\.\\d+)@@");
        const auto achado = padrao.match(QString::fromLatin1(bytes));
        if (achado.hasMatch())
            versao = achado.captured(1);
    }
    return comBuild ? versao : versao.section('.', 0, 2);
}
