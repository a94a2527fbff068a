// The desk tool's "paineis" command: the office's screens as their heartbeat
// rows tell (ATEND_PAINEL), and forgetting a screen that was taken away.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class TSQLConnection;

// How long ago, in words: "40 s", "12 min", "3 h", "2 d".
QString TextoIdade(qint64 p_Segundos);

class TPaineis
{
public:
    static constexpr const char* Comando = "paineis";
    // A screen without a beat for longer than this is silent.
    static constexpr int SemSinalPadraoSegundos = 180;

    TPaineis(TSQLConnection& p_Conexao, QTextStream& p_Saida, QTextStream& p_Erros);

    // The arguments after the command. Exit code: 0 every screen beats,
    // 3 some screen is silent, 1 failed (no table, unknown name), 2 wrong usage.
    int Executa(const QStringList& p_Argumentos);

    static QString Ajuda();
    // Answers "paineis --help" without a database; true when it did.
    static bool TrataAjuda(const QStringList& p_Argumentos, QTextStream& p_Saida, int& p_Codigo);

private:
    int Lista(int p_SemSinalSegundos);
    int Esquece(const QString& p_Nome);
    // False (after saying how to add it) when the database lacks the table.
    bool TemTabela();
    int Falha(const QString& p_Mensagem);

    TSQLConnection& FConexao;
    QTextStream& FSaida;
    QTextStream& FErros;
};
