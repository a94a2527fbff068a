// The office parameters, loaded once at start from SP_PARAMETROROZERERO.
#pragma once

#include <QString>
#include <QVariantMap>

class TDMClient;

class TRozerero
{
public:
    static TRozerero& GetInstance();

    // Reads the office's row for this workstation. A statement that cannot be
    // opened ends the application (the gateway says so).
    void GetParametrosRozerero(TDMClient& p_DMClient, const QString& p_NomeEstacao);

    // How long each called ticket stays on screen, in milliseconds.
    int O_TEMPOSENHA = 0;
    // The row as read, by column name; empty when the office has no row.
    QVariantMap Parametros;

    // The statement for a workstation name and user id.
    static QString SQLParametros(const QString& p_NomeEstacao, int p_CodUsuario);
};
