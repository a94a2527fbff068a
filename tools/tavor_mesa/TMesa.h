// The desk tool's commands over the ticket operations of the server module.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

class TDMServer;
struct TSenha;

class TMesa
{
public:
    TMesa(TDMServer& p_Servidor, QTextStream& p_Saida, QTextStream& p_Erros);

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

    // A ticket key given to chamar: exit code of the refusal (also when no
    // such ticket exists), or none when the terminal may call it.
    std::optional<int> RecusaChamada(const QString& p_NomeTerminal, int p_Terminal, int p_Chave, const QDate& p_Hoje);
    int Terminal(const QString& p_Nome);          // 0 when unknown (reported)
    // False when not a number or (p_ConfereSenha) no such ticket; reported.
    bool Chave(const QString& p_Texto, int& p_Chave, bool p_ConfereSenha = true);
    QString Senha(int p_Chave);                   // "F-33", "F-34 Preferencial"
    static QString TextoSenha(const TSenha& p_Senha);
    QDate Hoje();                                 // the server's date
    int Falha(const QString& p_Mensagem);
    // A write lost to another desk is tried again: a diagnostic log line.
    static void RegistraNovaTentativa(const QString& p_Texto);

    TDMServer& FServidor;
    QTextStream& FSaida;
    QTextStream& FErros;
};
