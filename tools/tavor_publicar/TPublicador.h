// The release tool's commands: pack an executable and its signature into a
// release archive and register it for the displays to fetch, or make a pair
// of signing keys.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

class TPublicador
{
public:
    TPublicador(QTextStream& p_Saida, QTextStream& p_Erros);

    // Runs one command line (without the program name); returns the exit
    // code: 0 done, 1 refused or failed, 2 wrong usage.
    int Executa(const QStringList& p_Argumentos);

    static QString Ajuda();
    // This machine's own secret key file, the one its builds take the public
    // half of: $XDG_CONFIG_HOME/tavor/chave-atualizacao (~/.config/tavor/...).
    static QString ChavePadrao();

private:
    int GeraChave(const QString& p_Arquivo);
    int Publica(const QString& p_Executavel, const QString& p_Versao, const QString& p_Chave);
    // The archive of the executable and, with a key, its signature; empty
    // after reporting the failure.
    QByteArray Empacota(const QString& p_Nome, const QByteArray& p_Dados, const QByteArray& p_ChaveSecreta);
    // Registers the release; throws Exception. p_Anterior: the version that was registered.
    void Registra(const QString& p_Modulo, const QString& p_Versao, const QByteArray& p_Pacote, QString& p_Anterior);
    int Falha(const QString& p_Mensagem);
    int Uso(const QString& p_Mensagem);

    QTextStream& FSaida;
    QTextStream& FErros;
};
