/*
 * Sets FIREBIRD for this process only when it is not already set, and only to a folder that holds
 * firebird.conf. Otherwise the environment is left alone and the warning text is returned.
 */
#include "RaizFirebird.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

QString PreparaRaizFirebird(const QString& p_PastaExecutavel)
{
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return {};
    const QString caminho = QDir(p_PastaExecutavel).filePath("firebird");
    // The real path: the character-set module is not found through a link.
    const QString raiz = QFileInfo(caminho).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, which is treated like a missing
    // configuration.
    if (!raiz.isEmpty() && QFileInfo::exists(raiz + "/firebird.conf")) {
        qputenv("FIREBIRD", QFile::encodeName(raiz));
        return {};
    }
    return "Configuração do Firebird não encontrada em " + caminho
           + ": um banco local será aberto só por este programa, e os outros (mesas, isql-fb) não poderão usá-lo"
             " ao mesmo tempo. Reinstale o programa com a pasta firebird ao lado dele, ou indique-a em FIREBIRD.";
}
