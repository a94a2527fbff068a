/*
 * Tests the main window's clock tick against a test clock set through the fake system: the time
 * display and banner blink, the restart just before midnight, shutdown at a configured hour, a
 * failed restart tried again a minute later, and a restart after the program file is replaced.
 * SetUp moves the working directory into the fixture's folder before the window opens, and
 * TearDown moves it back, so the window's LOG folder lands in the test folder. Restarts are
 * counted from the ".sh" commands the fake system records. A process end shows either as a thrown
 * TEncerramentoTeste or as a rise in EncerramentosNoLaco.
 */
#include "comum/AmbienteJanela.h"
#include "comum/PastaScriptsTeste.h"
#include "comum/TrocaArquivo.h"
#include "update/untVigiaPrograma.h"

#include <QDir>

class Relogio : public AmbienteJanela
{
protected:
    void SetUp() override
    {
        AmbienteJanela::SetUp();
        Anterior = QDir::currentPath();
        // The folder changes before AbreJanela so that the window's LOG folder is created under
        // Pasta, where LogDoDia reads it.
        QDir::setCurrent(Pasta.path());
        AbreJanela();
    }
    void TearDown() override
    {
        QDir::setCurrent(Anterior);
        AmbienteJanela::TearDown();
    }
    // The default day is 12/12/2026, whose log file the failed-restart test opens by its name.
    void Em(QTime p_Hora, QDate p_Dia = QDate(2026, 12, 12)) { (*Sistema)->DefineAgora(QDateTime(p_Dia, p_Hora)); }
    QTimer* Relogio1() const { return Controle<QTimer>("Timer1"); }
    // The window again, set up to shut the computer down at p_Hora.
    void ReabreDesligando(const QString& p_Hora)
    {
        // The old window is destroyed before the settings are rewritten, so the new window reads
        // them when it is built.
        Janela.reset();
        EscreveConfiguracao("ENCERRAR_DESLIGAR", "S");
        EscreveConfiguracao("HORA_ENCERRA", p_Hora);
        AbreJanela();
        ASSERT_TRUE(Janela->Configuracao().Desligar);
    }
    // The window again, running (for the program) a copy of the display in
    // the test's folder, whose file the test replaces.
    QString ReabreComPrograma()
    {
        Janela.reset();
        const QString programa = BancoTeste::InstalaPrograma(Pasta.path(), "tavor_monitor_senha");
        (*Sistema)->Executavel = programa;
        AbreJanela();
        return programa;
    }
    QString LogDoDia(const QDate& p_Dia) const
    {
        QFile log(Pasta.filePath("LOG/Log_" + p_Dia.toString("ddMMyyyy") + ".txt"));
        return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
    }
    int Reinicios() const
    {
        int n = 0;
        // Each started command ending in ".sh" counts as one restart; the shutdown command does
        // not end that way.
        for (const QString& s : (*Sistema)->Iniciados)
            n += s.endsWith(".sh");
        return n;
    }
    QString Anterior;
    TPastaScripts Privada; // where the restart script is written
};

TEST_F(Relogio, MostraAHoraEPiscaOBanner)
{
    TPanel* banner = Painel("PnlPreferencial");
    Em(QTime(10, 4, 30));
    banner->SetCaption("PREFERENCIAL");
    // Tag holds the blink phase: with 0 the tick turns the font yellow and sets 1, and with 1 it
    // turns the font orange and sets 0.
    banner->Tag = 0;
    Janela->Timer1Timer();
    EXPECT_EQ(Texto("PnlHorario"), "10:04:30");
    EXPECT_EQ(banner->CorFonte(), QColor("#FFFF00"));
    EXPECT_EQ(banner->Tag, 1);
    Janela->Timer1Timer();
    EXPECT_EQ(banner->CorFonte(), QColor("#F5562E"));
    EXPECT_EQ(banner->Tag, 0);
    // An empty banner and an unknown phase change nothing.
    banner->SetCaption("");
    Janela->Timer1Timer();
    EXPECT_EQ(banner->Tag, 0);
    banner->SetCaption("PREFERENCIAL");
    // Tag 5 is no phase, so the tick leaves both the tag and the color as they were.
    banner->Tag = 5;
    Janela->Timer1Timer();
    EXPECT_EQ(banner->Tag, 5);
    EXPECT_EQ(banner->CorFonte(), QColor("#F5562E"));
}

TEST_F(Relogio, JanelaDeReinicioAntesDaMeiaNoite)
{
    struct Caso { QTime hora; bool reinicia; };
    // Only 23:59:56 restarts here: 23:59:55 comes before the window, 23:59:59 and midnight after
    // it. Other tests restart at 23:59:57 and 23:59:58.
    const Caso casos[] = {{QTime(23, 59, 55), false}, {QTime(23, 59, 59), false}, {QTime(0, 0, 0), false},
                          {QTime(23, 59, 56), true}};
    for (const Caso& c : casos) {
        Em(c.hora);
        if (c.reinicia)
            EXPECT_THROW(Janela->Timer1Timer(), TEncerramentoTeste) << "the process ends for its new copy";
        else
            Janela->Timer1Timer();
        EXPECT_EQ(Reinicios(), c.reinicia ? 1 : 0) << c.hora.toString().toStdString();
        // The timer stops only when the tick restarts.
        EXPECT_EQ(Relogio1()->isActive(), !c.reinicia);
        EXPECT_EQ(Janela->ExibicaoParada(), c.reinicia);
    }
}

TEST_F(Relogio, UmSoReinicioComOTimerDeVerdade)
{
    const int encerramentos = EncerramentosNoLaco;
    Em(QTime(23, 59, 57));
    // For 2.5 s of real time the timer ticks inside the window several times, yet only one restart
    // and one process end may follow.
    QTest::qWait(2500);
    EXPECT_EQ(Reinicios(), 1);
    EXPECT_EQ(EncerramentosNoLaco - encerramentos, 1) << "the process ends once";
    EXPECT_FALSE(Relogio1()->isActive());
    EXPECT_EQ(ThChamaSenha::Ativos(), 0);
    EXPECT_FALSE(Janela->ConsultaAberta());
}

TEST_F(Relogio, DesligaNaHoraConfigurada)
{
    ReabreDesligando("18:30");
    Em(QTime(18, 29, 59));
    Janela->Timer1Timer();
    EXPECT_TRUE(Relogio1()->isActive());
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());
    // 19:00 is past 18:30, so this tick shuts down.
    Em(QTime(19, 0, 0));
    Janela->Timer1Timer();
    EXPECT_FALSE(Relogio1()->isActive());
    EXPECT_EQ((*Sistema)->Iniciados, QStringList{"/bin/sh -c sleep 10; systemctl poweroff"});
    EXPECT_TRUE(Janela->ExibicaoParada());
    // The stop is asked, not waited for: the poller ends by itself.
    EXPECT_TRUE(QTest::qWaitFor([] { return ThChamaSenha::Ativos() == 0; }, 3000));
    EXPECT_EQ(Reinicios(), 0);
}

TEST_F(Relogio, SemHoraDeDesligarAindaReinicia)
{
    // With "00:00" as the hour, noon shuts nothing down, and the restart still runs at 23:59:58.
    ReabreDesligando("00:00");
    Em(QTime(12, 0));
    Janela->Timer1Timer();
    EXPECT_TRUE(Relogio1()->isActive());
    Em(QTime(23, 59, 58));
    EXPECT_THROW(Janela->Timer1Timer(), TEncerramentoTeste);
    EXPECT_EQ(Reinicios(), 1);
    EXPECT_FALSE(Relogio1()->isActive());
}

TEST_F(Relogio, ReinicioQueFalhaETentadoDeNovoUmMinutoDepois)
{
    // A file where the private scripts folder belongs: no restart script.
    const QString pastaScripts = Privada.Pasta.filePath("tavor");
    // A plain file under the folder's name keeps the restart script from being written.
    QDir(pastaScripts).removeRecursively();
    QFile bloqueio(pastaScripts);
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    Em(QTime(23, 59, 57));
    Janela->Timer1Timer();
    EXPECT_EQ(Reinicios(), 0);
    EXPECT_TRUE(Relogio1()->isActive()) << "the clock runs on";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Janela->PollerAtivo() && !Janela->ExibicaoParada(); }, 5000))
        << "the display runs on";
    // The log of the test clock's day.
    QFile log(Pasta.filePath("LOG/Log_12122026.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(log.readAll()).contains("Falha no reinício do fim do dia"));
    const auto mensagens = MensagensRecebidas();
    ASSERT_FALSE(mensagens.empty());
    EXPECT_TRUE(mensagens.back().Texto.contains("Nova tentativa em 1 minuto"));
    EXPECT_GT(mensagens.back().TempoEspera, 0) << "the message closes by itself";

    // Past midnight the clock still shows the time, and nothing is tried yet.
    const QDate amanha(2026, 12, 13);
    Em(QTime(0, 0, 30), amanha);
    Janela->Timer1Timer();
    EXPECT_EQ(Texto("PnlHorario"), "00:00:30");
    QFile::remove(pastaScripts);
    Em(QTime(0, 0, 55), amanha);
    // At 00:00:55, less than a minute has passed since the failure at 23:59:57, so 1.5 s of ticks
    // start nothing.
    QTest::qWait(1500);
    EXPECT_EQ(Reinicios(), 0);
    // A minute after the failure, the restart is tried again and works.
    const int encerramentos = EncerramentosNoLaco;
    // 00:00:58 is one minute after 23:59:57, and the blocking file is gone, so this try writes its
    // script.
    Em(QTime(0, 0, 58), amanha);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Reinicios() == 1; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return EncerramentosNoLaco > encerramentos; }, 3000))
        << "and the process ends for its new copy";
    EXPECT_FALSE(Relogio1()->isActive());
}

TEST_F(Relogio, ProgramaSubstituidoReiniciaNumMomentoDeSossego)
{
    const QString programa = ReabreComPrograma();
    const QDate dia(2026, 12, 12);
    Em(QTime(10, 0), dia);
    const int encerramentos = EncerramentosNoLaco;
    // The same content is renamed over the program; the file is still replaced by a new one.
    ASSERT_TRUE(RenomeiaPorCima(programa, ConteudoDe(programa)));
    // A call shown now makes the restart wait for a quiet moment after it.
    Chama(1, "A", 1, 0, 1);
    ASSERT_TRUE(EsperaSenha("A-1"));
    QElapsedTimer desdeAChamada;
    desdeAChamada.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Reinicios() == 1; }, 20000)) << LogDoDia(dia).toStdString();
    EXPECT_GE(desdeAChamada.elapsed(), TDecisaoTroca::SossegoMs) << "not while the call is being made";
    EXPECT_TRUE(QTest::qWaitFor([&] { return EncerramentosNoLaco > encerramentos; }, 3000))
        << "the process ends for its new copy";
    EXPECT_TRUE(LogDoDia(dia).contains("Programa substituído por nova versão: reiniciando (tavor_monitor_senha "));
    // Three search periods of the watcher pass, and no second restart may come from the same
    // replacement.
    QTest::qWait(TVigiaPrograma::ProcuraMs * 3);
    EXPECT_EQ(Reinicios(), 1) << "once";
}

TEST_F(Relogio, ProgramaSubstituidoNoFimDoDiaNaoReiniciaDeNovo)
{
    const QString programa = ReabreComPrograma();
    const QDate dia(2026, 12, 12);
    Em(QTime(23, 59, 57), dia);
    // The day-end restart has started; its process end is the one TEncerramentoTeste would report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Reinicios() == 1; }, 3000));
    // The process is left running by the test: the day's end stays under way.
    ASSERT_TRUE(RenomeiaPorCima(programa, ConteudoDe(programa)));
    // The wait covers stability, quiet and two watcher searches, by which time a replacement
    // restart would already have been started.
    QTest::qWait(TDecisaoTroca::EstabilidadeMs + TDecisaoTroca::SossegoMs + 2 * TVigiaPrograma::ProcuraMs);
    EXPECT_EQ(Reinicios(), 1) << "the day end's restart starts the new file itself";
    EXPECT_FALSE(LogDoDia(dia).contains("Programa substituído por nova versão"));
}
