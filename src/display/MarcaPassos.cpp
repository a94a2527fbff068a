#include "MarcaPassos.h"

#include <QFile>

#include <chrono>

void MarcaPasso(const QString& p_Senha)
{
    // Read once: the variable belongs to the run, not to a moment of it.
    static const QString caminho = qEnvironmentVariable("TAVOR_MARCA_PASSOS");
    if (caminho.isEmpty() || p_Senha.isEmpty())
        return;
    const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    static QFile arquivo(caminho);
    if (!arquivo.isOpen() && !arquivo.open(QIODevice::Append | QIODevice::Text))
        return;
    arquivo.write(QString("%1 %2\n").arg(agora.count()).arg(p_Senha).toUtf8());
    arquivo.flush();
}
