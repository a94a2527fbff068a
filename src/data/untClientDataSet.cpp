/*
 * Reads values from a result set fetched whole through a TProvedorDados reached via
 * TLocalConnection. Open runs CommandText through ProviderName, stores every row and puts the
 * cursor on row 0. Next moves the cursor up to Eof. FieldByName wraps the current row's QVariant
 * in a TField, whose As methods convert it with FormatSettings. Close drops the rows.
 */
#include "untClientDataSet.h"

#include <cmath>

TProvedorDados::~TProvedorDados() = default;

QString TField::AsString() const
{
    switch (Value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QDate:
        return Value.toDate().toString(FormatSettings().ShortDateFormat);
    case QMetaType::QTime:
        return Value.toTime().toString(FormatSettings().LongTimeFormat);
    case QMetaType::QDateTime:
        return Value.toDateTime().toString(FormatSettings().ShortDateFormat + ' '
                                           + FormatSettings().LongTimeFormat);
    case QMetaType::Double: {
        // Uses up to 15 significant digits, then swaps '.' for the local separator: 2.5 becomes
        // "2,5" when that separator is a comma.
        QString texto = QString::number(Value.toDouble(), 'g', 15);
        texto.replace('.', FormatSettings().DecimalSeparator);
        return texto;
    }
    case QMetaType::QByteArray:
        // Each byte becomes one character, which AsBytes turns back with toLatin1.
        return QString::fromLatin1(Value.toByteArray());
    default:
        return Value.toString();
    }
}

int TField::AsInteger() const
{
    switch (Value.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        // A true Bool gives 1; LongLong values are narrowed to int.
        return int(Value.toLongLong());
    case QMetaType::Double:
        // Rounds to nearest; under the default rounding mode ties go to even, so 2.5 gives 2 and
        // 3.5 gives 4.
        return int(std::lrint(Value.toDouble()));
    default: {
        int valor = 0;
        // Text and any other type go through their text form, so a date here throws.
        if (!TryStrToInt(AsString(), valor))
            throw EConvertError("'" + AsString() + "' is not a valid integer value");
        return valor;
    }
    }
}

double TField::AsFloat() const
{
    switch (Value.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::QString: {
        QString texto = Value.toString().trimmed();
        texto.replace(FormatSettings().DecimalSeparator, '.');
        bool ok = false;
        const double valor = texto.toDouble(&ok);
        if (!ok)
            throw EConvertError("'" + Value.toString() + "' is not a valid floating point value");
        return valor;
    }
    default:
        // Other types use QVariant's own conversion and do not throw.
        return Value.toDouble();
    }
}

QDateTime TField::AsDateTime() const
{
    switch (Value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QDate:
        return Value.toDate().startOfDay();
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), Value.toTime());
    case QMetaType::QDateTime:
        return Value.toDateTime();
    default: {
        // Any other value is read as text; only a date is kept, at the start of that day.
        const std::optional<QDate> data = LeData(AsString());
        if (!data)
            throw EConvertError("'" + AsString() + "' is not a valid date");
        return data->startOfDay();
    }
    }
}

QByteArray TField::AsBytes() const
{
    if (Value.typeId() == QMetaType::QByteArray)
        return Value.toByteArray();
    return AsString().toLatin1();
}

void TClientDataSet::Open()
{
    if (!RemoteServer || !RemoteServer->Servidor())
        throw EDatabaseError("Missing data provider or data packet");
    // Every Open re-runs the statement and replaces the previous rows.
    FResultado = RemoteServer->Servidor()->ExecutaProvedor(ProviderName, CommandText);
    FAtivo = true;
    FLinha = 0;
}

void TClientDataSet::Close()
{
    FAtivo = false;
    FResultado = TResultado();
    FLinha = 0;
}

void TClientDataSet::Next()
{
    // At Eof the cursor stays put; calling Next there is harmless.
    if (!Eof())
        ++FLinha;
}

TField TClientDataSet::FieldByName(const QString& p_Nome) const
{
    int achado = -1;
    // The loop stops at the first case-insensitive match, so with duplicate names the leftmost
    // column wins.
    for (int i = 0; i < FResultado.Campos.size() && achado < 0; ++i)
        if (FResultado.Campos[i].compare(p_Nome, Qt::CaseInsensitive) == 0)
            achado = i;
    if (achado < 0)
        throw EDatabaseError("Field '" + p_Nome + "' not found");
    // On a closed dataset Campos is empty, so the lookup above throws first. Past the last row, a
    // known name gives a NULL field.
    if (Eof())
        return TField(FResultado.Campos[achado], QVariant());
    return TField(FResultado.Campos[achado], FResultado.Linhas[size_t(FLinha)][size_t(achado)]);
}
