// The server data module: one Firebird connection, the named query data sets
// with their providers, and the in-process access point the result sets of
// the whole program are bound to.
#pragma once

#include "untClientDataSet.h"
#include "untSQLConnection.h"
#include "untTransacoesBancoDados.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QList>
#include <QString>
#include <QTime>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

enum class TProviderServer { ps_DSP1, ps_DSP2, ps_DSP3, ps_DSP4, ps_DSP5 };

// A ticket as the desks and the display name it (F-12), preferential or not.
struct TSenha
{
    QString Sigla;
    int Numero = 0;
    bool Preferencial = false;
    QString Texto() const { return Sigla + "-" + QString::number(Numero); }
};

// A ticket waiting for a desk.
struct TSenhaAguardando : TSenha
{
    int Chave = 0;
    QTime TempoAguardando; // how long it has waited, when asked for
};

class TDMServer : public QObject, public TProvedorDados
{
    Q_OBJECT
public:
    // Connects at once when the database location is already known.
    explicit TDMServer(QObject* p_Dono = nullptr);
    ~TDMServer() override;

    TSQLConnection SQLConnectionServer;
    TLocalConnection LocalConnectionCS{this};

    TSQLDataSet& DataSet(const QString& p_Nome);
    // The rows of p_SQL run through the named provider's data set; throws
    // EDatabaseError for an unknown provider or a failing query.
    TResultado ExecutaProvedor(const QString& p_Provedor, const QString& p_SQL, bool p_Escrita = false) override;

    bool Open_Dataset(TClientDataSet& p_CDS);

    // The server's current date and time; errors travel to the caller.
    QDateTime RetornaData_HoraServidor();
    // VERSAO registered for a module (by upper-case executable name), or empty.
    QString RetornaUltimaVersaoModulo(const QString& p_NomeExecutavel);
    // CONTEUDO of the first configuration entry matching the given parts.
    QString RetornaConteudoConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                        const QString& p_Parametro);
    bool GravaConfiguracao(const QString& p_Maquina, const QString& p_Identificador, const QString& p_Parametro,
                           const QString& p_Conteudo);
    // The generator's value after adding p_Incremento (0 reads it); 0 and a
    // message when no such generator exists.
    qint64 RetornaValorGenerator(const QString& p_NomeGenerator, int p_Incremento);
    // RETORNO of the semaphore procedure.
    QString SinalizaSemaforo(const QString& p_Operacao, const QString& p_Computador, const QString& p_Tipo);
    // Runs a script in one transaction: success, or the error after a
    // rollback (shown as message 0; a database error then travels on).
    TResultadoScript DMS_ExecutaScriptNoBanco(const QString& p_AScript, bool p_TimmerThread);
    // The same with prepared data sets run after the script; shows nothing.
    TResultadoScript DMS_ExecutaScriptNoBanco(const QString& p_AScript,
                                              const QList<TSQLDataSet*>& p_ObjListSQLDataSet, bool p_TimmerThread);
    QString EchoString(const QString& Value);

    // The ticket operations of the service desks.
    // Waiting tickets of the day the terminal may call, in its calling order.
    QList<TSenhaAguardando> RetornaSenhasParaAtendimento_Rozerero(const QString& p_NomeTerminal, const QDate& p_Data,
                                                                  bool p_RetornaTempoAguardando);
    // The last ticket of the day called there, if any.
    std::optional<TSenha> UltimaSenhaChamadaNesteTerminal(int p_CodTerminal, const QDate& p_Data);
    bool AtualizaStatusSenha(int p_CodSenha, const QString& p_NovoStatus, int p_CodAtendTerm);
    bool LiberaSenhaParaNovoAtendimento(int p_CodSenha);
    bool MarcarSenhaComoNaoCompareceu(int p_CodSenha, int p_CodTerminal);
    bool ExcluirSenha(int p_CodSenha);
    QString RetornaStatusSenha(int p_CodSenha);
    int RetornaContadorAtendimento_Rozerero(int p_IDTerminal, const QString& p_SiglaSenha);
    // The two writes desks race each other for. Losing the race is no error
    // and shows no message: the desk tries again.
    // Claims a waiting ticket (status A, no terminal) for the terminal: true
    // when the terminal holds it afterwards, false when another desk took or
    // changed it first.
    bool ChamaSenhaNoTerminal(int p_CodSenha, int p_CodTerminal);
    // Stores a waiting ticket of the day under key p_Chave with the type's
    // next number of that day; the number, or none when another desk stored
    // the same number at the same moment.
    std::optional<int> EmiteSenha(int p_Chave, const QString& p_Sigla, bool p_Preferencial, const QDate& p_Data);

private:
    void DSServerModuleCreate();

    std::map<QString, std::unique_ptr<TSQLDataSet>> FDataSets;
    std::map<QString, QString> FProvedores; // provider name -> data set name
};

// The shared server module's access point; every result set is bound to it.
// Set on the window thread; modules made on other threads look at it when
// they end (only the one it names clears it).
extern std::atomic<TLocalConnection*> gv_LocalConnection;

QString NomeProvedor(TProviderServer p_Provider);

// A query that failed, with its statement, in the log (always written): the
// messages on screen carry only the database's words.
void RegistraConsultaFalha(const QString& p_Erro, const QString& p_SQL);
