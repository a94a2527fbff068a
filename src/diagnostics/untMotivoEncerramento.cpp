#include "untMotivoEncerramento.h"

#include "untLog.h"
#include "platform/ScriptPrivado.h"

#include <QFile>

namespace {

// One line is all the session writes; more is not read.
constexpr qint64 TamanhoMaximo = 1024;

// The first line, without control characters (a stray byte must not break
// the log's line layout).
QString PrimeiraLinha(const QByteArray& p_Conteudo)
{
    const qsizetype fim = p_Conteudo.indexOf('\n');
    QString linha = QString::fromUtf8(fim < 0 ? p_Conteudo : p_Conteudo.left(fim));
    linha.removeIf([](QChar p_Caractere) { return p_Caractere.category() == QChar::Other_Control; });
    return linha.trimmed();
}

} // namespace

std::optional<QString> RegistraMotivoEncerramentoAnterior(const QString& p_PastaPrivada)
{
    if (p_PastaPrivada.isEmpty())
        return std::nullopt;
    QFile arquivo(p_PastaPrivada + '/' + NomeMotivoEncerramento);
    if (!arquivo.exists())
        return std::nullopt;
    // Read once and removed, whatever it holds: the next start must not tell it again.
    const QByteArray conteudo = arquivo.open(QIODevice::ReadOnly) ? arquivo.read(TamanhoMaximo) : QByteArray();
    arquivo.close();
    arquivo.remove();
    const QString motivo = PrimeiraLinha(conteudo);
    GravaLog("Cópia anterior encerrada pela sessão: " + motivo, "S");
    return motivo;
}
