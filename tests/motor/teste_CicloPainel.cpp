// The display's life cycle without a window: each case drives it through its
// events on the test's clocks and looks at the states it went through, what
// it did outside itself, what the screen's line and heartbeat say, the log
// and the messages.
#include "comum/AmbienteDados.h"
#include "motor/untCicloPainel.h"
#include "motor/untExibicaoSenhas.h"

#include <QDir>

#include <functional>
#include <memory>

namespace {

// The day every case runs on. Day's-end cases cross midnight, so the log of the next day is read
// too.
const QDate Dia(2026, 12, 12);
// The path IniciaReinicio returns, so the expected Finaliza actions can name it.
const QString Programa = "/opt/tavor/tavor_monitor_senha";

// A cycle on a real, idle engine, with actions that only record.
struct TBancada
{
    TSistemaTeste& Sistema;
    TExibicaoSenhas Exibicao;
    std::unique_ptr<TCicloPainel> Ciclo;
    // Each action the cycle triggers appends its name here in call order, and the list is compared
    // with TCaso::Acoes.
    QStringList Acoes;
    // States of the current copy, compared with TCaso::Estados.
    QList<TEstadoCiclo> Estados;
    int PrimeirasExibicoes = 0;
    // What the restart script and the shutdown command do when asked.
    bool ReinicioFalha = false;
    bool DesligamentoFalha = false;

    // The first cycle is built at once, so a case can use Ciclo right away.
    explicit TBancada(TSistemaTeste& p_Sistema) : Sistema(p_Sistema) { Novo(); }

    // A new copy of the program: a new cycle on the same clocks.
    void Novo()
    {
        // Novo replaces Ciclo but keeps Acoes and PrimeirasExibicoes. A case that wants only the
        // new copy's actions clears Acoes itself, as the waiting case does.
        TCicloPainel::TAcoes acoes;
        acoes.LePartida = [this] { Acoes << "LePartida"; };
        acoes.ComecaExibicao = [this] { Acoes << "ComecaExibicao"; };
        acoes.ParaRelogio = [this] { Acoes << "ParaRelogio"; };
        acoes.RetomaRelogio = [this] { Acoes << "RetomaRelogio"; };
        // When ReinicioFalha is set this throws, which the cycle reports as a failed restart.
        // Otherwise it returns Programa, which the cycle then passes to Finaliza.
        acoes.IniciaReinicio = [this] {
            Acoes << "IniciaReinicio";
            if (ReinicioFalha)
                throw Exception("script de reinício não gravado");
            return Programa;
        };
        acoes.Finaliza = [this](const QString& p_Programa) { Acoes << "Finaliza " + p_Programa; };
        // Returns false when DesligamentoFalha is set, which the cycle treats as a shutdown
        // command that did not start.
        acoes.IniciaDesligamento = [this] {
            Acoes << "IniciaDesligamento";
            return !DesligamentoFalha;
        };
        acoes.Sai = [this] { Acoes << "Sai"; };
        Ciclo = std::make_unique<TCicloPainel>(Exibicao, std::move(acoes));
        // Estados restarts from the new cycle's state, so after Novo it describes only the latest
        // copy. The cases show a new cycle begins in Iniciando.
        Estados = {Ciclo->Estado()};
        // A state is added only when it differs from the last one, so a repeated signal of the
        // same state counts once.
        QObject::connect(Ciclo.get(), &TCicloPainel::EstadoMudou, [this](TEstadoCiclo p_Estado) {
            if (Estados.isEmpty() || Estados.back() != p_Estado)
                Estados << p_Estado;
        });
        QObject::connect(Ciclo.get(), &TCicloPainel::PrimeiraExibicao, [this] { ++PrimeirasExibicoes; });
    }
    // Sets the time that the cycle and Tique read. The date defaults to Dia, and cases past
    // midnight pass Dia.addDays(1).
    void Em(QTime p_Hora, QDate p_Dia = Dia) { Sistema.DefineAgora(QDateTime(p_Dia, p_Hora)); }
    // A start that reads everything.
    void PartidaBoa()
    {
        Ciclo->Inicia();
        Ciclo->PartidaConcluida();
    }
    // The clock's tick at the time set, as the window hands it in.
    void Tique()
    {
        // FimDoDiaDevido gives a day's end only when one is due and none is under way or waiting
        // to retry, so repeated ticks add nothing.
        if (const auto fim = Ciclo->FimDoDiaDevido(Sistema.Agora()))
            Ciclo->EncerraODia(*fim);
    }
};

struct TCaso
{
    const char* Nome;
    std::function<void(TBancada&)> Executa;
    QList<TEstadoCiclo> Estados; // from the cycle's creation on, each change once
    QStringList Acoes;
    QString Linha;            // the screen's line at the end
    TEstadoPainel Sinal;      // the heartbeat's state at the end
    TEstadoPainel NoReinicio; // what the row says while a restart has the program away
    int PrimeirasExibicoes;
    QStringList NoLog;        // lines the log holds
    QStringList Mensagens;    // the start of each message told
};

using E = TEstadoCiclo;
using S = TEstadoPainel;

// In all but one case NoReinicio is Reconectando. The exception is a replaced program file whose
// restart started, where it is Atualizando.
const TCaso Casos[] = {
    {"a good start", [](TBancada& b) { b.PartidaBoa(); }, {E::Iniciando, E::Exibindo},
     {"LePartida", "ComecaExibicao"}, "", S::Exibindo, S::Reconectando, 1, {}, {}},

    {"a start that fails: told, logged and restarted",
     [](TBancada& b) {
         b.Ciclo->Inicia();
         b.Ciclo->FalhaNaPartida(std::make_exception_ptr(Exception("A data do servidor não foi obtida.")));
     },
     {E::Iniciando, E::SemConexao}, {"LePartida", "IniciaReinicio", "Finaliza " + Programa},
     "Sem conexão com o servidor. Reconectando…", S::Reconectando, S::Reconectando, 0,
     {"Falha ao iniciar a exibição das senhas: A data do servidor não foi obtida."},
     {"Não foi possível iniciar a exibição das senhas:\r\nA data do servidor não foi obtida."}},

    {"a start whose connection already told its failure",
     [](TBancada& b) {
         b.Ciclo->Inicia();
         // EPartidaJaAvisada is logged but brings no message, unlike the plain Exception in the
         // case before.
         b.Ciclo->FalhaNaPartida(std::make_exception_ptr(EPartidaJaAvisada("sem conexão com o banco de dados X")));
     },
     {E::Iniciando, E::SemConexao}, {"LePartida", "IniciaReinicio", "Finaliza " + Programa},
     "Sem conexão com o servidor. Reconectando…", S::Reconectando, S::Reconectando, 0,
     {"Falha ao iniciar a exibição das senhas: sem conexão com o banco de dados X"}, {}},

    {"the next copy waits, shows when it tries again, then starts",
     [](TBancada& b) {
         b.Ciclo->Inicia();
         b.Ciclo->FalhaNaPartida(std::make_exception_ptr(Exception("recusado")));
         b.Novo();
         b.Acoes.clear();
         // The second copy waits 4 s before its first attempt. From 07:02:11 the line promises
         // 07:02:15. At 3999 ms of monotonic time nothing happens, and at 4000 ms Verifica starts
         // it, calling LePartida again.
         b.Ciclo->DefineEsperaInicial(std::chrono::seconds(4));
         b.Ciclo->Inicia();
         EXPECT_EQ(b.Ciclo->LinhaDeEstado(), "Sem conexão com o servidor. Nova tentativa às 07:02:15.");
         b.Sistema.AvancaMonotonico(3999);
         b.Ciclo->Verifica();
         EXPECT_TRUE(b.Acoes.isEmpty()) << "not before its time";
         b.Sistema.AvancaMonotonico(1);
         b.Ciclo->Verifica();
         EXPECT_EQ(b.Ciclo->LinhaDeEstado(), "Sem conexão com o servidor. Tentando conectar…");
         b.Ciclo->PartidaConcluida();
     },
     {E::Iniciando, E::SemConexao, E::Iniciando, E::Exibindo}, {"LePartida", "ComecaExibicao"}, "", S::Exibindo,
     S::Reconectando, 1, {"Falha ao iniciar a exibição das senhas: recusado"},
     {"Não foi possível iniciar a exibição das senhas:\r\nrecusado"}},

    {"a connection lost while showing",
     [](TBancada& b) {
         b.PartidaBoa();
         b.Ciclo->ConexaoPerdida();
         b.Ciclo->PassoExibido(); // a step still on its way changes nothing
     },
     {E::Iniciando, E::Exibindo, E::SemConexao}, {"LePartida", "ComecaExibicao"},
     "Sem conexão com o servidor. Reconectando…", S::Reconectando, S::Reconectando, 1, {}, {}},

    {"a call read after a lost connection whose restart did not come",
     [](TBancada& b) {
         b.PartidaBoa();
         b.Ciclo->ConexaoPerdida();
         // PassoExibido(true) stands for a call read after the loss, which brings the cycle back
         // to Exibindo without any restart.
         b.Ciclo->PassoExibido(true);
     },
     {E::Iniciando, E::Exibindo, E::SemConexao, E::Exibindo}, {"LePartida", "ComecaExibicao"}, "", S::Exibindo,
     S::Reconectando, 1, {}, {}},

    {"a failed poller: the row says so until the next step",
     [](TBancada& b) {
         b.PartidaBoa();
         // PollerFalhou changes only the heartbeat. The cycle's state stays Exibindo, and the next
         // step restores the heartbeat.
         b.Ciclo->PollerFalhou();
         EXPECT_EQ(b.Ciclo->EstadoSinal(), S::Reconectando);
         b.Ciclo->PassoExibido();
     },
     {E::Iniciando, E::Exibindo}, {"LePartida", "ComecaExibicao"}, "", S::Exibindo, S::Reconectando, 1, {}, {}},

    {"the day's end before midnight",
     [](TBancada& b) {
         b.PartidaBoa();
         // By the tick at 23:59:56 the day's end has begun. The clock and display are stopped and
         // the program restarts through IniciaReinicio and Finaliza.
         b.Em(QTime(23, 59, 55));
         b.Tique();
         b.Em(QTime(23, 59, 56));
         b.Tique();
         EXPECT_EQ(b.Exibicao.Estado(), TEstadoExibicao::Parada);
         b.Tique(); // under way: nothing more
     },
     {E::Iniciando, E::Exibindo, E::EncerrandoDia},
     {"LePartida", "ComecaExibicao", "ParaRelogio", "IniciaReinicio", "Finaliza " + Programa}, "", S::Encerrando,
     S::Reconectando, 1, {}, {}},

    {"a day's end that fails is told and tried again a minute later",
     [](TBancada& b) {
         b.PartidaBoa();
         b.ReinicioFalha = true;
         b.Em(QTime(23, 59, 57));
         b.Tique();
         EXPECT_FALSE(b.Ciclo->FimDoDiaDevido(b.Sistema.Agora())) << "its own retry handles it";
         EXPECT_TRUE(b.Ciclo->Ocupado());
         // 00:00:56 is one second short of a minute after the failure at 23:59:57, so Verifica
         // does nothing. At 00:00:57 the retry runs with the script working and the program
         // restarts.
         b.Em(QTime(0, 0, 56), Dia.addDays(1));
         b.Ciclo->Verifica();
         b.ReinicioFalha = false;
         b.Em(QTime(0, 0, 57), Dia.addDays(1));
         b.Ciclo->Verifica();
     },
     {E::Iniciando, E::Exibindo, E::EncerrandoDia, E::Exibindo, E::EncerrandoDia},
     {"LePartida", "ComecaExibicao", "ParaRelogio", "IniciaReinicio", "RetomaRelogio", "ParaRelogio",
      "IniciaReinicio", "Finaliza " + Programa},
     "", S::Encerrando, S::Reconectando, 1,
     {"Falha no reinício do fim do dia: script de reinício não gravado"},
     {"Falha no reinício do fim do dia: script de reinício não gravado"}},

    {"the shutdown at the set hour; a machine still up 30 s later counts as a failure",
     [](TBancada& b) {
         // With a shutdown hour, the day's end calls IniciaDesligamento instead of restarting. At
         // 19:00:30 Verifica finds the program still running, so it logs and tells the failure,
         // resumes the clock and returns to Exibindo.
         b.Ciclo->DefineHorarioDesligar(QTime(18, 30));
         b.PartidaBoa();
         b.Em(QTime(18, 29, 59));
         b.Tique();
         b.Em(QTime(19, 0));
         b.Tique();
         b.Em(QTime(19, 0, 30));
         b.Ciclo->Verifica();
     },
     {E::Iniciando, E::Exibindo, E::EncerrandoDia, E::Exibindo},
     {"LePartida", "ComecaExibicao", "ParaRelogio", "IniciaDesligamento", "RetomaRelogio"}, "", S::Exibindo, S::Reconectando, 1,
     {"Falha no desligamento do fim do dia: o programa continuou em execução"},
     {"Falha no desligamento do fim do dia: o programa continuou em execução"}},

    {"a shutdown command that does not start",
     [](TBancada& b) {
         b.Ciclo->DefineHorarioDesligar(QTime(18, 30));
         // A command that does not start is handled at once with no waiting. The log gives the
         // command line, and the message gives the reason.
         b.DesligamentoFalha = true;
         b.PartidaBoa();
         b.Em(QTime(18, 30));
         b.Tique();
     },
     {E::Iniciando, E::Exibindo, E::EncerrandoDia, E::Exibindo},
     {"LePartida", "ComecaExibicao", "ParaRelogio", "IniciaDesligamento", "RetomaRelogio"}, "", S::Exibindo, S::Reconectando, 1,
     {"O comando de desligamento não foi iniciado: sleep 10; systemctl poweroff"},
     {"Falha no desligamento do fim do dia: O comando de desligamento não foi iniciado"}},

    {"an update found at start",
     [](TBancada& b) {
         b.Ciclo->Inicia();
         // A version found while starting moves the cycle to Atualizando. A finished update ends
         // it through Sai with no display. The next case shows that a failed update returns to
         // Iniciando so the start completes.
         b.Ciclo->NovaVersao("1.0.0.2");
         EXPECT_EQ(b.Ciclo->LinhaDeEstado(), "Atualizando para a versão 1.0.0.2…");
         b.Ciclo->AtualizacaoTerminada(true);
     },
     {E::Iniciando, E::Atualizando, E::Parando}, {"LePartida", "Sai"}, "", S::Atualizando, S::Reconectando, 0, {},
     {}},

    {"an update that could not be made: the start goes on",
     [](TBancada& b) {
         b.Ciclo->Inicia();
         b.Ciclo->NovaVersao("1.0.0.2");
         b.Ciclo->AtualizacaoTerminada(false);
         b.Ciclo->PartidaConcluida();
     },
     {E::Iniciando, E::Atualizando, E::Iniciando, E::Exibindo}, {"LePartida", "ComecaExibicao"}, "", S::Exibindo,
     S::Reconectando, 1, {}, {}},

    {"a program file replaced",
     [](TBancada& b) {
         b.PartidaBoa();
         EXPECT_FALSE(b.Ciclo->Ocupado());
         // True means the restart began. The line and both heartbeat states show Atualizando, with
         // the version taken from the text given.
         EXPECT_TRUE(b.Ciclo->ProgramaSubstituido("tavor_monitor_senha 1.0.0.3"));
     },
     {E::Iniciando, E::Exibindo, E::Atualizando},
     {"LePartida", "ComecaExibicao", "IniciaReinicio", "Finaliza " + Programa},
     "Atualizando para a versão 1.0.0.3…", S::Atualizando, S::Atualizando, 1,
     {"Programa substituído por nova versão: reiniciando (tavor_monitor_senha 1.0.0.3)"}, {}},

    {"a program file replaced whose restart cannot start",
     [](TBancada& b) {
         b.PartidaBoa();
         b.ReinicioFalha = true;
         // When the restart cannot begin it returns false, logs a retry in 1 minute and returns to
         // Exibindo without telling the user.
         EXPECT_FALSE(b.Ciclo->ProgramaSubstituido("tavor_monitor_senha 1.0.0.3"));
     },
     {E::Iniciando, E::Exibindo, E::Atualizando, E::Exibindo}, {"LePartida", "ComecaExibicao", "IniciaReinicio"},
     "", S::Exibindo, S::Reconectando, 1,
     {"Reinício para a nova versão não iniciado: script de reinício não gravado; nova tentativa em 1 minuto"}, {}},

    {"a stop asked",
     [](TBancada& b) {
         b.PartidaBoa();
         // After Para the display is stopped. Neither the day's end nor a lost connection moves
         // the state from Parando.
         b.Ciclo->Para();
         EXPECT_EQ(b.Exibicao.Estado(), TEstadoExibicao::Parada);
         b.Em(QTime(23, 59, 57));
         b.Tique(); // no day's end for a program that ends
         b.Ciclo->ConexaoPerdida();
     },
     {E::Iniciando, E::Exibindo, E::Parando}, {"LePartida", "ComecaExibicao"}, "", S::Encerrando, S::Reconectando,
     1, {}, {}},

    {"a stop asked during the wait before the first attempt",
     [](TBancada& b) {
         // Para during the 2 s initial wait cancels the attempt, so Verifica 5 s later runs no
         // action.
         b.Ciclo->DefineEsperaInicial(std::chrono::seconds(2));
         b.Ciclo->Inicia();
         b.Ciclo->Para();
         b.Sistema.AvancaMonotonico(5000);
         b.Ciclo->Verifica();
     },
     {E::Iniciando, E::SemConexao, E::Parando}, {}, "", S::Encerrando, S::Reconectando, 0, {}, {}},
};

} // namespace

class CicloPainel : public AmbienteDados
{
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        (*Sistema)->DefineMonotonico(0);
    }
    QString LogDe(const QDate& p_Dia) const
    {
        // Log files are named by day as ddMMyyyy. A missing file gives empty text.
        QFile arquivo(Pasta.filePath("LOG/Log_" + p_Dia.toString("ddMMyyyy") + ".txt"));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(arquivo.readAll()) : QString();
    }
};

TEST_F(CicloPainel, Transicoes)
{
    for (const TCaso& caso : Casos) {
        SCOPED_TRACE(caso.Nome);
        // Removing the log folder makes each case's NoLog lines come only from that case.
        QDir(Pasta.filePath("LOG")).removeRecursively();
        Relator->Limpa();
        (*Sistema)->DefineAgora(QDateTime(Dia, QTime(7, 2, 11)));
        // A new TBancada builds a new cycle each case, while the system and its clocks are the
        // fixture's and carry over.
        TBancada bancada(**Sistema);
        caso.Executa(bancada);
        QStringList estados, esperados;
        for (TEstadoCiclo e : bancada.Estados)
            estados << NomeEstadoCiclo(e);
        for (TEstadoCiclo e : caso.Estados)
            esperados << NomeEstadoCiclo(e);
        EXPECT_EQ(estados, esperados);
        EXPECT_EQ(bancada.Ciclo->Estado(), caso.Estados.back());
        EXPECT_EQ(bancada.Acoes, caso.Acoes);
        EXPECT_EQ(bancada.Ciclo->LinhaDeEstado(), caso.Linha);
        EXPECT_EQ(bancada.Ciclo->EstadoSinal(), caso.Sinal);
        EXPECT_EQ(bancada.Ciclo->EstadoNoReinicio(), caso.NoReinicio);
        EXPECT_EQ(bancada.PrimeirasExibicoes, caso.PrimeirasExibicoes);
        // Both days are read because the day's-end retry writes after midnight.
        const QString log = LogDe(Dia) + LogDe(Dia.addDays(1));
        for (const QString& linha : caso.NoLog)
            EXPECT_TRUE(log.contains(linha)) << linha.toStdString() << "\n" << log.toStdString();
        const auto mensagens = MensagensRecebidas();
        ASSERT_EQ(mensagens.size(), size_t(caso.Mensagens.size()));
        for (size_t i = 0; i < mensagens.size(); ++i) {
            // Only the start of each text is compared, so detail after the expected prefix may
            // vary.
            EXPECT_TRUE(mensagens[i].Texto.startsWith(caso.Mensagens[qsizetype(i)])) << mensagens[i].Texto.toStdString();
            EXPECT_GT(mensagens[i].TempoEspera, 0) << "it closes by itself";
        }
    }
}
