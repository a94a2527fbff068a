/*
 * Reads the installation INI only for the data folder's name, then resolves it against the
 * executable's folder. An absolute name is used as given, and a relative one such as "../dados"
 * becomes a folder beside the executable's.
 */
#include "PastaDados.h"

#include "IniFile.h"

#include <QDir>
#include <QFile>

QString PastaDadosInstalada(const QString& p_PastaExecutavel)
{
    const QDir executavel(p_PastaExecutavel);
    const QString nome = TIniFile(executavel.filePath("TAVOR_INSTALACAO.INI"))
                             .ReadString("INSTALACAO", "PASTA_DADOS", QString());
    if (nome.isEmpty())
        return {};
    const QString pasta = QDir::cleanPath(executavel.absoluteFilePath(nome));
    // cleanPath strips a trailing slash from everything except the root, so one is added back for
    // callers that append file names directly.
    return pasta.endsWith('/') ? pasta : pasta + '/';
}

QString PreparaPastaDados(const QString& p_PastaExecutavel)
{
    const QString pasta = PastaDadosInstalada(p_PastaExecutavel);
    if (pasta.isEmpty())
        return {};
    // mkpath also succeeds when the folder already exists. Failing to create it or enter it is
    // reported as text, not thrown.
    if (!QDir().mkpath(pasta) || !QDir::setCurrent(pasta))
        return "A pasta de dados " + pasta + " não pôde ser criada ou aberta: os arquivos do programa "
               "(configurações, log) não serão gravados.";
    // The chime comes with the program; an office may replace its copy here.
    const QString som = pasta + "senha.wav";
    const QString somInstalado = QDir(p_PastaExecutavel).filePath("senha.wav");
    // An existing copy is never overwritten, so a replacement put there stays. A missing installed
    // file is not an error.
    if (!QFile::exists(som) && QFile::exists(somInstalado) && !QFile::copy(somInstalado, som))
        return "O som de chamada não pôde ser copiado para " + som + ".";
    return {};
}
