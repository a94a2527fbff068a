// Several desks working one queue at the same moment, each one a real
// tavor_mesa process started again and again: issue a ticket, call the next
// one, then attend and finish it, release it or mark it absent. The run's
// figures, and what it shows about the queue: no command failed, no number
// was issued twice, no ticket was held by two desks at once.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

struct TConfiguracaoCarga
{
    // tavor_mesa in a folder of its own, with its TAVOR_CLIENTE.INI (and the
    // log switch on, for the count of tries again).
    QString Programa;
    QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
    QStringList Terminais;   // one desk each
    QString Sigla = "F";     // the one type every desk issues and calls
    std::chrono::seconds Duracao{30};
};

struct TResultadoCarga
{
    int Comandos = 0;
    int Emissoes = 0;
    int Chamadas = 0;
    int FilaVazia = 0;       // chamar found no ticket waiting (a refusal, not a failure)
    int Finalizadas = 0;
    int Liberadas = 0;
    int Ausentes = 0;
    int NovasTentativasEmissao = 0;
    int NovasTentativasChamada = 0;
    int Falhas = 0;          // a command that failed, or wrote on standard error while succeeding
    double Segundos = 0;
    double DuracaoMedia = 0;   // of one command, in seconds
    double DuracaoMaxima = 0;
    QStringList ExemplosFalhas;        // the first few, as "desk: command: exit code: error text"
    QStringList NumerosRepetidos;      // a number issued to two desks, or stored twice
    QStringList SenhasEmDuasMesas;     // a key two desks held at the same time

    bool Aprovado() const { return Falhas == 0 && NumerosRepetidos.isEmpty() && SenhasEmDuasMesas.isEmpty(); }
    QString Relatorio() const;
};

class TCargaMesas
{
public:
    // The statements that give a database with the schema the run's ticket
    // type and one terminal per desk serving it.
    static QStringList Preparacao(const TConfiguracaoCarga& p_Configuracao);
    // Writes the desks' TAVOR_CLIENTE.INI in p_Pasta: the embedded database
    // p_Banco, and the log switch on (the count of tries again reads the log).
    static bool EscreveConexao(const QString& p_Pasta, const QString& p_Banco);
    // Runs the desks for the duration, then reads the database p_Banco
    // (a location and SYSDBA's password, as TAVOR_CLIENTE.INI names them) for
    // the stored numbers.
    static TResultadoCarga Executa(const TConfiguracaoCarga& p_Configuracao, const QString& p_Banco,
                                   const QString& p_Senha);
};
