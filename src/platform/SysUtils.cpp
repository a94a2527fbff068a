/*
 * Converts Qt dates and times to and from TDateTime, a double counting days from 30/12/1899 with
 * the time of day as its fraction, then formats and parses text with the formats of the
 * process-wide FormatSettings(). The Try* parsers and LeData/LeHora yield false or nothing on bad
 * text and leave their output untouched then.
 */
#include "SysUtils.h"

#include <QStringList>

#include <cmath>

namespace {
const QDate DataBase(1899, 12, 30);
constexpr double MsPorDia = 86400000.0;
}

Exception::Exception(const QString& p_Mensagem)
    : std::runtime_error(p_Mensagem.toStdString()), FMensagem(p_Mensagem)
{
}

EDatabaseError::EDatabaseError(const QString& p_Mensagem, long p_Codigo, bool p_ConexaoPerdida,
                               TMotivoFalhaBanco p_Motivo)
    : Exception(p_Mensagem), FCodigo(p_Codigo), FConexaoPerdida(p_ConexaoPerdida), FMotivo(p_Motivo)
{
}

TDateTime DataParaTDateTime(const QDate& p_Data)
{
    // An invalid date gives 0.0, the same value as the base day itself; 01/01/1900 is 2 days on,
    // so 2.0.
    return p_Data.isValid() ? double(DataBase.daysTo(p_Data)) : 0.0;
}

TDateTime HoraParaTDateTime(const QTime& p_Hora)
{
    // Noon is 43,200,000 ms of 86,400,000, so 0.5.
    return p_Hora.isValid() ? p_Hora.msecsSinceStartOfDay() / MsPorDia : 0.0;
}

TDateTime DataHoraParaTDateTime(const QDateTime& p_DataHora)
{
    return DataParaTDateTime(p_DataHora.date()) + HoraParaTDateTime(p_DataHora.time());
}

QDate TDateTimeParaData(TDateTime p_Valor)
{
    // floor keeps values before the base on the day below: -0.25 gives day -1, 29/12/1899.
    return DataBase.addDays(qint64(std::floor(p_Valor)));
}

QTime TDateTimeParaHora(TDateTime p_Valor)
{
    // Always in [0, 1), negatives included: -0.25 gives 0.75, 18:00:00.
    const double fracao = p_Valor - std::floor(p_Valor);
    // Rounding can reach a whole day (86,400,000 ms); the modulo turns it into 0, midnight.
    const int ms = int(std::llround(fracao * MsPorDia)) % int(MsPorDia);
    return QTime::fromMSecsSinceStartOfDay(ms);
}

QDateTime TDateTimeParaDataHora(TDateTime p_Valor)
{
    return QDateTime(TDateTimeParaData(p_Valor), TDateTimeParaHora(p_Valor));
}

TFormatSettings& FormatSettings()
{
    // Built on the first call with the struct's defaults; a change made through it is seen by
    // every later call.
    static TFormatSettings formatos;
    return formatos;
}

QString DateToStr(TDateTime p_Data)
{
    return TDateTimeParaData(p_Data).toString(FormatSettings().ShortDateFormat);
}

QString TimeToStr(TDateTime p_Hora)
{
    return TDateTimeParaHora(p_Hora).toString(FormatSettings().LongTimeFormat);
}

std::optional<QDate> LeData(const QString& p_Texto)
{
    const QDate data = QDate::fromString(p_Texto.trimmed(), FormatSettings().ShortDateFormat);
    if (!data.isValid())
        return std::nullopt;
    return data;
}

std::optional<QTime> LeHora(const QString& p_Texto)
{
    const QStringList partes = p_Texto.trimmed().split(':');
    if (partes.size() < 2 || partes.size() > 3)
        return std::nullopt;
    int valores[3] = {0, 0, 0};
    for (int i = 0; i < partes.size(); ++i) {
        const QString& parte = partes[i];
        if (parte.isEmpty() || parte.size() > 2)
            return std::nullopt;
        for (QChar c : parte)
            if (!c.isDigit() || c.unicode() > '9')
                return std::nullopt;
        valores[i] = parte.toInt();
    }
    if (valores[0] > 23 || valores[1] > 59 || valores[2] > 59)
        return std::nullopt;
    // With two parts the seconds stay 0: "7:5" gives 07:05:00.
    return QTime(valores[0], valores[1], valores[2]);
}

bool TryStrToDate(const QString& p_Texto, TDateTime& p_Data)
{
    const std::optional<QDate> data = LeData(p_Texto);
    if (data)
        p_Data = DataParaTDateTime(*data);
    return data.has_value();
}

bool TryStrToTime(const QString& p_Texto, TDateTime& p_Hora)
{
    const std::optional<QTime> hora = LeHora(p_Texto);
    if (hora)
        p_Hora = HoraParaTDateTime(*hora);
    return hora.has_value();
}

bool TryStrToInt(const QString& p_Texto, int& p_Valor)
{
    bool ok = false;
    const int valor = p_Texto.trimmed().toInt(&ok);
    if (ok)
        p_Valor = valor;
    return ok;
}

QString QuotedStr(const QString& p_Texto)
{
    QString texto = p_Texto;
    // "O'Neil" becomes 'O''Neil'.
    texto.replace('\'', "''");
    return '\'' + texto + '\'';
}
