// The in-memory result set: a SQL text run through a provider of the server
// module, all rows fetched at once, re-run on every Open.
#pragma once

#include "untSQLConnection.h"
#include "platform/SysUtils.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Runs statements through the named providers of a module (the server module).
class TProvedorDados
{
public:
    virtual ~TProvedorDados();
    // The rows of p_SQL run through the named provider; throws EDatabaseError
    // for an unknown provider or a failing query.
    virtual TResultado ExecutaProvedor(const QString& p_Provedor, const QString& p_SQL, bool p_Escrita = false) = 0;
};

// In-process access to the providers of one server module.
class TLocalConnection
{
public:
    explicit TLocalConnection(TProvedorDados* p_Servidor) : FServidor(p_Servidor) {}
    QString Name() const { return "LocalConnectionCS"; }
    bool Connected = false;
    TProvedorDados* Servidor() const { return FServidor; }

private:
    TProvedorDados* FServidor;
};

// One value of the current row.
class TField
{
public:
    TField(const QString& p_Nome, const QVariant& p_Valor) : FieldName(p_Nome), Value(p_Valor) {}
    QString FieldName;
    QVariant Value;

    bool IsNull() const { return !Value.isValid(); }
    // NULL reads as empty text, 0, or no date.
    QString AsString() const;
    int AsInteger() const; // throws EConvertError for text that is not an integer
    double AsFloat() const;
    // A time alone lies on 30/12/1899; throws EConvertError for text that is not a date.
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
};

class TClientDataSet
{
public:
    QString CommandText;
    QString ProviderName;
    TLocalConnection* RemoteServer = nullptr;

    // Runs CommandText through the provider; throws EDatabaseError.
    void Open();
    void Close();
    bool Active() const { return FAtivo; }
    bool Eof() const { return !FAtivo || FLinha >= int(FResultado.Linhas.size()); }
    void First() { FLinha = 0; }
    void Next();
    int RecordCount() const { return FAtivo ? int(FResultado.Linhas.size()) : 0; }
    const QStringList& Campos() const { return FResultado.Campos; }
    // A field of the current row; throws EDatabaseError for an unknown name.
    TField FieldByName(const QString& p_Nome) const;

private:
    TResultado FResultado;
    bool FAtivo = false;
    int FLinha = 0;
};
