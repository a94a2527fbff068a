// Run-time basics the rest of the program shares: the exception hierarchy,
// date-times as days since 30/12/1899, and the process-wide format settings.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <stdexcept>

// Root of the program's own errors. Errors outside this hierarchy (plain
// std::exception) are not caught by the routines that report "their" errors.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString& p_Mensagem);
    QString Message() const { return FMensagem; }

private:
    QString FMensagem;
};

// The common reasons a database refuses or drops the display, which the
// waiting room reads in Portuguese; Outro: any other (or none known).
enum class TMotivoFalhaBanco {
    Outro,
    SenhaRecusada,
    BancoNaoEncontrado,
    ServidorInacessivel,
    ConexaoPerdida,
    BancoDesligado,
    ConflitoDeBloqueio,
};

// A failed database operation. Codigo is Firebird's first error code (0 when
// the error did not come from the engine); ConexaoPerdida says that the
// attachment is gone and Motivo what the code means (the gateway that raises
// the error knows the codes).
class EDatabaseError : public Exception
{
public:
    EDatabaseError(const QString& p_Mensagem, long p_Codigo = 0, bool p_ConexaoPerdida = false,
                   TMotivoFalhaBanco p_Motivo = TMotivoFalhaBanco::Outro);
    long Codigo() const { return FCodigo; }
    bool ConexaoPerdida() const { return FConexaoPerdida; }
    TMotivoFalhaBanco Motivo() const { return FMotivo; }

private:
    long FCodigo;
    bool FConexaoPerdida;
    TMotivoFalhaBanco FMotivo;
};

// A silent end of an operation: reported already, or nothing to report.
class EAbort : public Exception
{
public:
    EAbort() : Exception("Operation aborted") {}
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Days since 30/12/1899; the fraction is the time of day.
using TDateTime = double;

TDateTime DataParaTDateTime(const QDate& p_Data);
TDateTime DataHoraParaTDateTime(const QDateTime& p_DataHora);
TDateTime HoraParaTDateTime(const QTime& p_Hora);
QDate TDateTimeParaData(TDateTime p_Valor);
QTime TDateTimeParaHora(TDateTime p_Valor);
QDateTime TDateTimeParaDataHora(TDateTime p_Valor);

struct TFormatSettings
{
    QString ShortDateFormat = "dd/MM/yyyy";
    QString LongTimeFormat = "hh:mm:ss";
    QChar DecimalSeparator = ',';
    QChar ThousandSeparator = '.';
};

// The process-wide formats; the client data module sets them at its creation.
TFormatSettings& FormatSettings();

QString DateToStr(TDateTime p_Data);
QString TimeToStr(TDateTime p_Hora);
// A date in the short date format; nothing for anything else.
std::optional<QDate> LeData(const QString& p_Texto);
// A time of day "h:m" or "h:m:s" (the long time format's separator); nothing
// for anything else, hours above 23 included.
std::optional<QTime> LeHora(const QString& p_Texto);
// The same as days since 30/12/1899; false for anything else.
bool TryStrToDate(const QString& p_Texto, TDateTime& p_Data);
bool TryStrToTime(const QString& p_Texto, TDateTime& p_Hora);
bool TryStrToInt(const QString& p_Texto, int& p_Valor);

// SQL string literal: wrapped in apostrophes, inner apostrophes doubled.
QString QuotedStr(const QString& p_Texto);
