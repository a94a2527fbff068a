#include "untLog.h"

#include "platform/IniFile.h"
#include "platform/Sistema.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <mutex>

namespace {
// The window thread and the poller both write; one line at a time.
std::mutex TravaLog;
}

void GravaLog(const QString& p_Mensagem, const QString& p_Habilitado, bool p_LogServidor)
{
    if (p_Habilitado != "S")
        return;
    std::lock_guard trava(TravaLog);
    const QString pasta = PastaDoExecutavel() + "LOG";
    if (!QDir().mkpath(pasta))
        throw Exception("Não foi possível criar a pasta de log " + pasta);
    const QDateTime agora = TSistema::Instancia().Agora();
    const QString dia = agora.date().toString(FormatSettings().ShortDateFormat).remove('/');
    const QString arquivo = pasta + (p_LogServidor ? "/Log_Srv" : "/Log_") + dia + ".txt";
    QString linha = agora.time().toString(FormatSettings().LongTimeFormat) + "  " + p_Mensagem + "\r\n";
    if (linha.contains("SISTEMA FINALIZADO"))
        linha += "   \r\n";
    QFile log(arquivo);
    if (!log.open(QIODevice::Append))
        throw Exception("Não foi possível abrir o log " + arquivo + ": " + log.errorString());
    QStringEncoder ansi("windows-1252");
    const QByteArray bytes = ansi.isValid() ? QByteArray(ansi.encode(linha)) : linha.toLatin1();
    if (log.write(bytes) != bytes.size())
        throw Exception("Não foi possível gravar o log " + arquivo + ": " + log.errorString());
}

QString PastaDoExecutavel()
{
    return TSistema::Instancia().PastaExecutavel();
}

QString LeIni(const QString& p_Arquivo, const QString& p_Secao, const QString& p_Chave, const QString& p_Padrao)
{
    return TIniFile(p_Arquivo).ReadString(p_Secao, p_Chave, p_Padrao);
}

QString DataAnoMesDia(const QString& p_Separador, TDateTime p_Data)
{
    if (p_Data <= 0)
        return {};
    const QString texto = TDateTimeParaData(p_Data).toString("dd/MM/yyyy");
    return texto.mid(6, 4) + p_Separador + texto.mid(3, 2) + p_Separador + texto.mid(0, 2);
}

QString RetornaSeparador()
{
    return " |#|@|*|";
}

QStringList SeparaTexto(const QString& p_Texto)
{
    const QString separador = RetornaSeparador();
    QStringList itens;
    if (!p_Texto.contains(separador)) {
        itens << p_Texto;
        return itens;
    }
    QString resto = p_Texto;
    while (!resto.trimmed().isEmpty()) {
        QString item;
        const int posicao = resto.indexOf(separador);
        if (posicao >= 0) {
            item = resto.left(posicao);
            resto = resto.mid(posicao + separador.size());
        } else {
            item = resto;
            resto.clear();
        }
        if (!item.trimmed().isEmpty())
            itens << item;
    }
    return itens;
}
