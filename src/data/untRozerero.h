// The office parameters, loaded once at start from SP_PARAMETROROZERERO.
#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariantMap>

class TDMClient;

class TRozerero
{
public:
    static TRozerero& GetInstance();

    // Reads the office's row for this workstation and the entries that go
    // with it. A statement that cannot be opened ends the application (the
    // gateway says so) and the loading stops there. p_DataAtual: the server
    // date, for the holiday flag.
    void GetParametrosRozerero(TDMClient& p_DMClient, const QString& p_NomeEstacao, const QDate& p_DataAtual);
    // Whether any holiday on or after the date is registered; false when the
    // look-up cannot be opened.
    bool FeriadoCadastrado(TDMClient& p_DMClient, const QDate& p_DataBase);

    // How long each called ticket stays on screen, in milliseconds.
    int O_TEMPOSENHA = 0;
    int O_ALERTASENHA_ATENDENDO = 0; // milliseconds
    int O_ALERTASENHA_OCIOSO = 0;    // milliseconds
    int O_FOLHASCOMPARECE = 0;
    int O_FOLHASNASCIMENTO = 0;
    int O_FOLHASOBITO = 0;
    int O_NUM_TERMOCOMP_FOLHA = 0;
    double O_ISS = 0;
    double O_MARGSUPLIVROPROT = 1.78;
    double O_MARGESQLIVROPROT = 1.85;
    int O_INTIMACAO_PROTESTO = 0;
    int O_DESLOCA_PROTESTO = 0;
    int O_JUROS_PROTESTO = 0;
    bool O_TIPO_SENHA = false;
    bool O_POSSUICAIXA = false;
    int O_CODNACAO = 0;
    int O_CODATEND_TERM = 0;
    QString O_TIPO_ATEND_TERMINAL;
    QString O_BUSCAFONETICA;
    QString O_PREENCHE_NOME, O_PREENCHE_ENDERECO, O_PREENCHE_DOCPROF, O_COD_EMBRATEL;
    // The "S"/"N" columns, true for "S", by column name.
    QMap<QString, bool> Sinalizadores;
    // The row as read, by column name; empty when the office has no row.
    QVariantMap Parametros;
    // "V", or "D" when the configuration says so.
    QString ModoImpressaoTermo = "V";
    bool Feriado = false;
    bool PastasSeparadas = false;

    // The statement for a workstation name and user id.
    static QString SQLParametros(const QString& p_NomeEstacao, int p_CodUsuario);
};
