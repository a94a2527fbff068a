#include "RaizFirebird.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

void PreparaRaizFirebird(const QString& p_PastaExecutavel)
{
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return;
    // The real path: the character-set module is not found through a link.
    const QString raiz = QFileInfo(QDir(p_PastaExecutavel).filePath("firebird")).canonicalFilePath();
    if (!raiz.isEmpty() && QFileInfo::exists(raiz + "/firebird.conf"))
        qputenv("FIREBIRD", QFile::encodeName(raiz));
}
