// Programs run from an installed tree as a workstation runs them: separate
// processes, offscreen, on a demo database made with the tree's own scripts
// and Firebird root.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace Instalado {

struct TSaidaProcesso
{
    int Codigo = -1;
    QString Saida;
    QString Erros;
};

// Runs a program to its end (at most p_EsperaMs); p_Ambiente empty: ours.
TSaidaProcesso Executa(const QString& p_Programa, const QStringList& p_Argumentos,
                   const QProcessEnvironment& p_Ambiente = QProcessEnvironment(), int p_EsperaMs = 120000);

// Runs a program to its end (at most a minute) with p_Entrada on its standard
// input; its standard output and error both in Saida.
TSaidaProcesso ExecutaComEntrada(const QString& p_Programa, const QStringList& p_Argumentos, const QByteArray& p_Entrada,
                                 const QProcessEnvironment& p_Ambiente);

// Our environment without FIREBIRD and TAVOR_PASTA_DADOS, offscreen, with no
// sound output device.
QProcessEnvironment AmbienteLimpo();

// Creates p_Arquivo with the scripts in p_PastaScripts (schema.sql, demo.sql),
// through the Firebird root p_Raiz; false with a test failure when it did not.
bool CriaBancoDemo(const QString& p_Arquivo, const QString& p_PastaScripts, const QString& p_Raiz);

// TAVOR_CLIENTE.INI in p_Pasta for a local database file, log switched on.
void EscreveConexao(const QString& p_Pasta, const QString& p_Banco);

// Today's log of a program's data folder.
QString Log(const QString& p_PastaDados);

// The display started from its installed path, ended by its process id.
class TExibicao
{
public:
    explicit TExibicao(const QString& p_Programa);
    ~TExibicao();
    bool Iniciada() const { return FProcesso.state() == QProcess::Running; }
    QProcess& Processo() { return FProcesso; }
    // Ends it (terminate, then kill) and returns what it wrote on standard error.
    QString Encerra();

private:
    // Its own temporary folder: there its single-instance socket cannot meet
    // a display of another test running at the same time.
    QTemporaryDir FTemporaria;
    QProcess FProcesso;
    QString FErros;
};

// Starts the display, waits until its called-ticket query is open (the log
// lines), calls a ticket with the desk tool while it runs, and checks that
// the call was made and that the display is still up. p_Mesa: the desk tool
// as installed (a link in bin/ will do).
void ChamaComAExibicaoNoAr(const QString& p_Exibicao, const QString& p_Mesa, const QString& p_PastaDados,
                           const QString& p_Banco);

} // namespace Instalado
