// The desk tool's commands over the ticket operations of the server module.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

class TDMClient;
class TDMServer;
struct TSenha;

class TMesa
{
public:
    TMesa(TDMServer& p_Servidor, TDMClient& p_Cliente, QTextStream& p_Saida, QTextStream& p_Erros);

    // Runs one command line (without the program name); returns the exit
    // code: 0 done, 1 refused or failed, 2 wrong usage.
    int Executa(const QStringList& p_Argumentos);

    static QString Ajuda();
    // Answers help requests and unknown commands without a database; true
    // when it did (p_Codigo holds the exit code).
    static bool TrataAjuda(const QStringList& p_Argumentos, QTextStream& p_Saida, QTextStream& p_Erros, int& p_Codigo);

private:
    int Emitir(const QStringList& p_Args);
    int Listar(const QStringList& p_Args);
    int Chamar(const QStringList& p_Args);
    int Atender(const QStringList& p_Args);
    int Finalizar(const QStringList& p_Args);
    int Ausente(const QStringList& p_Args);
    int Liberar(const QStringList& p_Args);
    int Excluir(const QStringList& p_Args);
    int Status(const QStringList& p_Args);
    int Ultima(const QStringList& p_Args);

    int Terminal(const QString& p_Nome);          // 0 when unknown (reported)
    bool Chave(const QString& p_Texto, int& p_Chave); // false when not a number or no such ticket (reported)
    QString Senha(int p_Chave);                   // "F-33", "F-34 Preferencial"
    static QString TextoSenha(const TSenha& p_Senha);
    std::optional<QDate> Hoje();                  // the server's date (a failure is reported)
    int Falha(const QString& p_Mensagem);

    TDMServer& FServidor;
    TDMClient& FCliente;
    QTextStream& FSaida;
    QTextStream& FErros;
};
