#include "comum/AmbienteJanela.h"

#include "display/ConfigMonitor.h"
#include "display/TAplicacao.h"
#include "diagnostics/ufrmMensagem.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include <functional>

TEST(SQLSenhasChamadas, FiltroDeSiglas)
{
    const QDate dia(2022, 1, 18);
    const QString base = "SELECT A.SIGLA_SENHA, A.NUMERO_SENHA, A.PREFERENCIAL, T.NUMERO_MESA, T.LOCAL_ATEND FROM "
                         "ATEND_SENHA A LEFT JOIN ATEND_TERMINAL T ON (A.CODATEND_TERM = T.CODATEND_TERM) WHERE "
                         "(A.DATA_SENHA = '2022/01/18') AND (A.STATUS = 'A') AND (A.CODATEND_TERM IS NOT NULL) ";
    EXPECT_EQ(TFrmPrincipal::SQLSenhasChamadas(dia, ""), base + "ORDER BY A.PREFERENCIAL");
    struct Caso { const char* tipo; const char* letras; };
    const Caso casos[] = {{"A,B", "'A','B'"}, {"AB", "'A','B'"}, {"A, B", "'A',' ','B'"}, {"A'", "'A',''''"}};
    for (const Caso& c : casos) {
        EXPECT_EQ(TFrmPrincipal::MontaLetras(c.tipo), c.letras) << c.tipo;
        EXPECT_EQ(TFrmPrincipal::SQLSenhasChamadas(dia, c.letras),
                  base + "AND (SIGLA_SENHA IN (" + c.letras + ")) ORDER BY A.PREFERENCIAL");
    }
    // No server date: the date text is empty and the query cannot run.
    EXPECT_TRUE(TFrmPrincipal::SQLSenhasChamadas(QDate(), "").contains("(A.DATA_SENHA = '')"));
}

class JanelaPrincipal : public AmbienteJanela {};

TEST_F(JanelaPrincipal, CriacaoMontaOLayoutComoDesenhado)
{
    Janela = std::make_unique<TFrmPrincipal>();
    TFrmPrincipal& j = *Janela;
    EXPECT_EQ(j.size(), QSize(800, 600));
    EXPECT_EQ(j.windowTitle(), QString("TAVOR CARTÓRIO MONITOR DE SENHAS - Versão:   ") + TAVOR_VERSAO);
    EXPECT_EQ(Painel("PnlSenha")->palette().color(QPalette::Window), QColor("#3E3EFF"));
    EXPECT_EQ(Painel("PnlNumeroSenha")->palette().color(QPalette::Window), QColor("#195AB4"));
    EXPECT_EQ(Painel("PnlMesa")->palette().color(QPalette::Window), QColor("#DBFFB7"));
    EXPECT_EQ(Painel("PnlData")->CorFonte(), QColor("#144890"));
    EXPECT_EQ(FontePontos(Painel("PnlNumeroSenha")), 150);
    EXPECT_EQ(Texto("Label1"), "   Senha");
    EXPECT_EQ(Texto("Label3"), "  Últimas chamadas");
    // Nothing made up is on screen before the data comes: no ticket, desk,
    // banner, office name, date or time of the design.
    for (const char* nome : {"PnlNumeroSenha", "PnlNumeroMesa", "LblUltSenha1", "LblUltMesa1", "PnlPreferencial",
                             "PnlNomeRozerero", "PnlData", "PnlHorario"})
        EXPECT_EQ(Texto(nome), "") << nome;
    // Aligned as designed, inside the 800 × 600 window.
    EXPECT_EQ(Controle("PnlNomeRozerero")->geometry(), QRect(0, 0, 800, 39));
    EXPECT_EQ(Controle("PnlSenhaChamadas")->geometry(), QRect(0, 366, 800, 234));
    EXPECT_EQ(Controle("ImgMenuCadastro")->geometry(), QRect(767, 1, 32, 37));
    EXPECT_EQ(Controle("PnlHorario")->geometry().bottom() + 1, Controle("PnlMesa")->height() - 1);
    EXPECT_LT(Controle("PnlData")->y(), Controle("PnlHorario")->y());
    EXPECT_EQ(Controle("ALScrollingText1")->geometry(), QRect(1, 214, 798, 19));
    EXPECT_EQ(Controle<QMenu>("PopupMenuConfig")->actions().front()->text(), "Configurações");
    EXPECT_EQ(Controle<QAction>("ipodeSenhasChamadas1"), Controle<QMenu>("PopupMenuConfig")->actions().front());
}

TEST_F(JanelaPrincipal, PrimeiraExibicaoLeConfiguracoesEDadosDoCartorio)
{
    EscreveConfiguracao("TIPO_SENHA", "A,B");
    EscreveConfiguracao("REPETIR_SOM", "s");
    EscreveConfiguracao("ENCERRAR_DESLIGAR", "S");
    EscreveConfiguracao("HORA_ENCERRA", "18:30");
    EscreveConfiguracao("MENSAGEM_RODAPE", "Bem-vindo ao cartório");
    EscreveConfiguracao("VELOCIDADE_MSG_RODAPE", "abc");
    EscreveConfiguracao("INC_VELOCIDADE_MSG_RODAPE", "3");
    AbreJanela();
    const TConfiguracaoExibicao& c = Janela->Configuracao();
    const auto* rodape = Controle<TALScrollingText>("ALScrollingText1");
    EXPECT_EQ(Texto("PnlNomeRozerero"), "2º Tabelionato de Notas");
    EXPECT_EQ(c.TipoSenha, "A,B");
    EXPECT_EQ(c.Letras, "'A','B'");
    EXPECT_FALSE(c.RepetirSom);
    EXPECT_TRUE(c.Desligar);
    EXPECT_EQ(c.HorarioDesligar, QTime(18, 30));
    EXPECT_EQ(rodape->Text(), "Bem-vindo ao cartório");
    EXPECT_EQ(rodape->Speed(), 30);
    EXPECT_EQ(rodape->PixelJump(), 3);
    EXPECT_TRUE(rodape->Enabled());
    EXPECT_EQ(Janela->PausaPorSenha(), 1000);
    EXPECT_EQ(Texto("PnlData"), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(Janela->SQLConsulta().contains("AND (SIGLA_SENHA IN ('A','B'))"));
    // The server's time was compared with the workstation's (the same clock
    // here, so it was left alone) and the difference logged.
    EXPECT_TRUE((*Sistema)->Relogios.isEmpty());
    EXPECT_TRUE(Log().contains("mantido: diferença de até 2 s")) << Log().toStdString();
}

TEST_F(JanelaPrincipal, HoraDeDesligarInvalidaOuZeroNaoDesliga)
{
    for (const char* hora : {"00:00", "24:00", "texto"}) {
        EscreveConfiguracao("ENCERRAR_DESLIGAR", "S");
        EscreveConfiguracao("HORA_ENCERRA", hora);
        AbreJanela();
        EXPECT_TRUE(Janela->Configuracao().Desligar) << hora;
        EXPECT_FALSE(Janela->Configuracao().HorarioDesligar.has_value()) << hora;
        Janela.reset();
    }
}

TEST_F(JanelaPrincipal, SemSaidaDeSomDizUmaVezEExibeAsChamadas)
{
    const QString aviso = "Nenhum dispositivo de saída de som: as chamadas serão exibidas sem o aviso sonoro.";
    Chama(1, "F", 1, 0, 1);
    Chama(2, "G", 2, 0, 2);
    for (const bool saida : {false, true}) {
        SCOPED_TRACE(saida ? "with a device" : "without a device");
        (*Sistema)->SaidaDeSom = saida;
        const qsizetype antes = Log().count(aviso);
        const int sons = (*Sistema)->QuantidadeSons();
        AbreJanela();
        // Both calls go by, each with its chime asked for, and the window stays.
        ASSERT_TRUE(EsperaSenha("F-1"));
        ASSERT_TRUE(EsperaSenha("G-2"));
        ASSERT_TRUE(EsperaSenha("F-1"));
        EXPECT_GE((*Sistema)->QuantidadeSons(), sons + 3);
        EXPECT_TRUE(Janela->isVisible());
        EXPECT_EQ(Log().count(aviso), antes + (saida ? 0 : 1)) << Log().toStdString();
        Janela.reset();
    }
}

TEST_F(JanelaPrincipal, SemConfiguracaoUsaOsPadroes)
{
    AbreJanela();
    EXPECT_EQ(Janela->Configuracao().Letras, "");
    EXPECT_FALSE(Janela->Configuracao().Desligar);
    EXPECT_FALSE(Controle<TALScrollingText>("ALScrollingText1")->Enabled());
    EXPECT_FALSE(Janela->SQLConsulta().isEmpty());
    EXPECT_FALSE(Janela->SQLConsulta().contains("SIGLA_SENHA IN"));
}

TEST_F(JanelaPrincipal, SemArquivoDeConexaoAvisaEEncerra)
{
    QFile::remove(Pasta.filePath("TAVOR_CLIENTE.INI"));
    try {
        TFrmPrincipal janela;
        ADD_FAILURE() << "the window must end the program";
    } catch (const TEncerramentoTeste& e) {
        EXPECT_EQ(e.Codigo, SaidaFalhaPartida); // a failure, for the session to start it again
    }
    ASSERT_EQ(MensagensRecebidas().size(), 1u);
    EXPECT_EQ(MensagensRecebidas()[0].Texto, "Arquivo de conexão não localizado.");
    EXPECT_EQ(MensagensRecebidas()[0].Tipo, TIconeMensagem::Erro | TBotoesMensagem::Ok);
}

TEST_F(JanelaPrincipal, BancoQueNaoAbreNaPartidaDaUmaMensagemEUmReinicio)
{
    // The database file is gone: one message, nothing else looked up, no SQL
    // on the screen (the log keeps what failed), and the restart.
    QFile::remove(Banco);
    (*Sistema)->ProcessosFalsos = {{(*Sistema)->IdFalso, (*Sistema)->CaminhoExecutavel()}};
    // Read apart at the first show, then handled on the window thread.
    const int encerramentos = EncerramentosNoLaco;
    Janela = std::make_unique<TFrmPrincipal>();
    Janela->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return EncerramentosNoLaco > encerramentos; }, 20000))
        << "the window must end for its new copy";
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u) << mensagens.back().Texto.toStdString();
    EXPECT_TRUE(mensagens[0].Texto.startsWith("Não foi possível criar uma conexão com o Firebird"))
        << mensagens[0].Texto.toStdString();
    EXPECT_GT(mensagens[0].TempoEspera, 0);
    EXPECT_EQ((*Sistema)->Iniciados.size(), 1) << (*Sistema)->Iniciados.join('\n').toStdString(); // the restart script
    EXPECT_TRUE(Log().contains("Falha ao iniciar a exibição das senhas: ")) << Log().toStdString();
    EXPECT_FALSE(Log().contains("FROM CIDADE")) << "the company record was looked up";
}

TEST_F(JanelaPrincipal, UmSoPollerAposAtivacoesEConfiguracoes)
{
    AbreJanela();
    for (int i = 0; i < 5; ++i) {
        QEvent ativacao(QEvent::ActivationChange);
        Janela->activateWindow();
        QCoreApplication::sendEvent(Janela.get(), &ativacao);
        QCoreApplication::processEvents();
    }
    QTest::qWait(200);
    EXPECT_EQ(ThChamaSenha::Ativos(), 1);

    // The settings dialog stops the poller while it is open; Escape (cancel)
    // starts polling again with one poller.
    bool paradoDuranteDialogo = false;
    int pollersDuranteDialogo = -1;
    QTimer::singleShot(300, [&] {
        paradoDuranteDialogo = Janela->ExibicaoParada();
        pollersDuranteDialogo = ThChamaSenha::Ativos();
        if (QDialog* dialogo = DialogoConfiguracaoAberto())
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialogo, Qt::Key_Escape);
    });
    QObject vigia; // the guard ends with this test
    QTimer::singleShot(3000, &vigia, [] { // Escape did not close it: fail, without hanging
        if (QDialog* dialogo = DialogoConfiguracaoAberto()) {
            ADD_FAILURE() << "Escape did not close the settings dialog";
            dialogo->reject();
        }
    });
    Controle<QAction>("ipodeSenhasChamadas1")->trigger();
    EXPECT_TRUE(paradoDuranteDialogo);
    EXPECT_EQ(pollersDuranteDialogo, 0);
    EXPECT_FALSE(Janela->ExibicaoParada());
    ASSERT_TRUE(QTest::qWaitFor([] { return ThChamaSenha::Ativos() == 1; }, 5000)) << ThChamaSenha::Ativos();
    QTest::qWait(300);
    EXPECT_EQ(ThChamaSenha::Ativos(), 1);
}

// Right-click on the menu icon, "Configurações": the display stops while the
// dialog is open (no poller, no step shown, no chime for a new call); after
// "Gravar" one poller runs again and the call shows.
TEST_F(JanelaPrincipal, MenuConfiguracoesParaAExibicaoEGravarRetoma)
{
    Conexao->Executa("INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, SENHA_INTERNA) VALUES (1, 'GERAL', 'A', 'N')");
    EscreveConfiguracao("TIPO_SENHA", "A");
    AbreJanela();
    QSignalSpy gravadas(Janela.get(), &TFrmPrincipal::ConfiguracoesGravadas);
    QSignalSpy passos(Janela.get(), &TFrmPrincipal::TelaAtualizada);

    struct
    {
        bool Aberto = false;
        bool Parado = false;
        int Pollers = -1;
        bool Ativo = false;
        QString Foco;
        QPoint Posicao;
        QPoint Esperada;
        int Passos = -1;
        int Sons = -1;
    } durante;
    const int sonsAntes = (*Sistema)->QuantidadeSons();
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QDialog* dialogo = DialogoConfiguracaoAberto();
        if (!dialogo || !dialogo->isActiveWindow())
            return;
        vigia.stop();
        durante.Aberto = true;
        durante.Parado = Janela->ExibicaoParada();
        durante.Pollers = ThChamaSenha::Ativos();
        durante.Ativo = dialogo->isActiveWindow();
        durante.Foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        durante.Posicao = dialogo->pos();
        durante.Esperada = TFrmConfigMonitor::PosicaoSobre(Janela->geometry(), Janela->screen()->availableGeometry(),
                                                           dialogo->size());
        passos.clear();
        Chama(1, "A", 7, 1, 1);
        QTest::qWait(2500); // two poll cycles and more
        durante.Passos = int(passos.count());
        durante.Sons = (*Sistema)->QuantidadeSons();
        auto* gravar = dialogo->findChild<QPushButton*>("BtBtnGravar");
        QTest::mouseClick(gravar, Qt::LeftButton, {}, gravar->rect().center());
    });
    vigia.start();

    auto* icone = Controle("ImgMenuCadastro");
    auto* menu = Controle<QMenu>("PopupMenuConfig");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Janela.get()));
    // Through the window, as the platform delivers it: only then does a
    // right click become a context-menu request.
    QTest::mouseClick(Janela->windowHandle(), Qt::RightButton, {}, icone->mapTo(Janela.get(), icone->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    QAction* configuracoes = Controle<QAction>("ipodeSenhasChamadas1");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(configuracoes).center());
    // The dialog was modal: the click returns once it has closed.
    vigia.stop();

    ASSERT_TRUE(durante.Aberto);
    EXPECT_TRUE(durante.Parado);
    EXPECT_EQ(durante.Pollers, 0);
    EXPECT_TRUE(durante.Ativo);
    EXPECT_EQ(durante.Foco, "VX_CheckBox_Som");
    EXPECT_EQ(durante.Posicao, durante.Esperada);
    EXPECT_EQ(durante.Passos, 0);
    EXPECT_EQ(durante.Sons, sonsAntes);
    EXPECT_EQ(gravadas.count(), 1);
    ASSERT_EQ(MensagensRecebidas().size(), 1u);
    EXPECT_EQ(MensagensRecebidas()[0].Texto, "Configurações gravadas com sucesso.\r\nReinicie o sistema.");

    EXPECT_FALSE(Janela->ExibicaoParada());
    ASSERT_TRUE(QTest::qWaitFor([] { return ThChamaSenha::Ativos() == 1; }, 5000)) << ThChamaSenha::Ativos();
    EXPECT_TRUE(EsperaSenha("A-7"));
    EXPECT_GT((*Sistema)->QuantidadeSons(), sonsAntes);
    QTest::qWait(300);
    EXPECT_EQ(ThChamaSenha::Ativos(), 1);
}

TEST_F(JanelaPrincipal, FecharParaOPoller)
{
    AbreJanela();
    Janela->close();
    EXPECT_TRUE(Janela->ExibicaoParada());
    // The close asks the poller to stop and waits for nothing: it ends by itself.
    EXPECT_TRUE(QTest::qWaitFor([] { return ThChamaSenha::Ativos() == 0; }, 3000));
}

TEST_F(JanelaPrincipal, MaximizarReescalaProporcionalmente)
{
    Janela = std::make_unique<TFrmPrincipal>();
    // A hidden window gets its resize events at show: deliver them now. The
    // first one only takes the size as the base of the next rescale.
    QResizeEvent inicial(QSize(800, 600), QSize(800, 600));
    QCoreApplication::sendEvent(Janela.get(), &inicial);
    EXPECT_EQ(FontePontos(Painel("PnlNumeroSenha")), 150);
    Janela->resize(1280, 1024);
    QResizeEvent redimensionamento(QSize(1280, 1024), QSize(800, 600));
    QCoreApplication::sendEvent(Janela.get(), &redimensionamento);
    // 150 pt × 1024/600 × 0.85 = 217.6: 218 pt; the clock keeps its design size.
    EXPECT_EQ(FontePontos(Painel("PnlNumeroSenha")), 218);
    EXPECT_EQ(FontePontos(Controle("LblUltSenha1")), 61); // 42 × 1.7067 × 0.85 = 60.9
    EXPECT_EQ(FontePontos(Painel("PnlHorario")), 40);
    EXPECT_EQ(FontePontos(Controle("ALScrollingText1")), 24); // 14 × 1.7067 = 23.9
    EXPECT_EQ(Controle("PnlSenhaChamadas")->height(), 399);   // 234 × 1.7067 = 399.4
    EXPECT_EQ(Controle("PnlSenha")->width(), 826);            // 516 × 1.6 = 825.6
    // Resized again and again (dragged under a window manager), it ends as if
    // resized once: the factor 0.85 is never applied twice.
    for (const QSize tamanho : {QSize(1280, 1024), QSize(1000, 700), QSize(1280, 1024)}) {
        Janela->resize(tamanho);
        QResizeEvent outra(tamanho, Janela->size());
        QCoreApplication::sendEvent(Janela.get(), &outra);
    }
    EXPECT_EQ(Controle("PnlSenha")->width(), 826);
    EXPECT_EQ(Controle("PnlSenhaChamadas")->height(), 399);
    EXPECT_EQ(FontePontos(Painel("PnlNumeroSenha")), 218);
    EXPECT_EQ(FontePontos(Controle("LblUltSenha1")), 61);
    EXPECT_EQ(FontePontos(Painel("PnlHorario")), 40);
}

TEST_F(JanelaPrincipal, SegundaCopiaRestauraAJanelaMinimizada)
{
    AbreJanela();
    Janela->showMinimized();
    QCoreApplication::processEvents();
    Janela->RestauraJanela();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Janela->isMinimized(); }, 5000));
    EXPECT_TRUE(Janela->isVisible());
    // The poller thread may still be entering its body when the window is restored.
    EXPECT_TRUE(QTest::qWaitFor([] { return ThChamaSenha::Ativos() == 1; }, 5000)) << ThChamaSenha::Ativos();
    EXPECT_FALSE(Janela->Finalizando()); // restoring is not a second show
}

TEST_F(JanelaPrincipal, FalhaDoPollerAvisaComEsperaEAExibicaoContinua)
{
    // A row the poller cannot read: the preferential mark is not a number.
    Conexao->Executa(QStringList{"ALTER TABLE ATEND_SENHA DROP CONSTRAINT CK_ATEND_SENHA_PREFERENCIAL",
                                 "ALTER TABLE ATEND_SENHA ALTER COLUMN PREFERENCIAL TYPE VARCHAR(10)"});
    Conexao->Executa("INSERT INTO ATEND_SENHA (CODATEND_SENHA, DATA_SENHA, HORA_SENHA, SIGLA_SENHA, NUMERO_SENHA, "
                     "PREFERENCIAL, STATUS, CODATEND_TERM) VALUES (1, CURRENT_DATE, CURRENT_TIME, 'A', 1, 'x', 'A', 1)");
    AbreJanela();
    auto avisos = [&] {
        std::vector<TMensagem> avisos;
        for (const TMensagem& m : MensagensRecebidas())
            if (m.Tipo == (TIconeMensagem::Aviso | TBotoesMensagem::Ok))
                avisos.push_back(m);
        return avisos;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return avisos().size() >= 2; }, 15000)) << "the poller failed and came back";
    EXPECT_EQ(avisos()[0].TempoEspera, 8000);
    EXPECT_TRUE(Log().contains("  Exibição das senhas interrompida: ")) << Log().toStdString();

    // The row is mended: it reaches the screen with nobody touching anything.
    Conexao->Executa("UPDATE ATEND_SENHA SET PREFERENCIAL = '1'");
    ASSERT_TRUE(EsperaSenha("A-1"));
    EXPECT_EQ(ThChamaSenha::Ativos(), 1);
}

TEST(MensagensDaExibicao, TodaMensagemFechaSozinha)
{
    QTemporaryDir pasta;
    TSistemaInstalado sistema(pasta.path());
    TRelatorMensagens* anterior = DefineRelatorMensagens(nullptr);
    InstalaMensagensDaExibicao();
    struct Caso { TTipoMensagem tipo; int espera; int esperada; };
    const Caso casos[] = {
        {TIconeMensagem::Erro | TBotoesMensagem::Ok, 0, 8000},          // a failure that asked for no wait
        {TIconeMensagem::Informacao | TBotoesMensagem::Ok, 3000, 3000}, // its own wait is kept
        {TIconeMensagem::Pergunta | TBotoesMensagem::SimNao, 0, 8000},  // a question closes too
    };
    for (const Caso& c : casos) {
        int intervalo = -1;
        bool ativo = false;
        DefineObservadorJanelaMensagem([&](TFrmMensagem& j) {
            intervalo = j.TmrTempoEspera->interval();
            ativo = j.TmrTempoEspera->isActive();
            j.BtnOpcao3->click();
        });
        ExibeMensagem(0, "Texto", c.tipo, QString(), QString(), c.espera);
        EXPECT_EQ(intervalo, c.esperada) << c.tipo.Valor();
        EXPECT_TRUE(ativo) << c.tipo.Valor();
    }
    DefineObservadorJanelaMensagem({});
    DefineRelatorMensagens(anterior);
}

TEST_F(JanelaPrincipal, PartidaQueFalhaMostraALinhaDeEstadoSemTextoDeDesenho)
{
    // The office's footer message is never read: the footer stays empty.
    EscreveConfiguracao("MENSAGEM_RODAPE", "Bem-vindo ao cartório");
    QFile::remove(Banco);
    (*Sistema)->ProcessosFalsos = {{(*Sistema)->IdFalso, (*Sistema)->CaminhoExecutavel()}};
    const int encerramentos = EncerramentosNoLaco;
    Janela = std::make_unique<TFrmPrincipal>();
    const auto* rodape = Controle<TALScrollingText>("ALScrollingText1");
    EXPECT_EQ(rodape->Text(), "");
    Janela->show();
    // Full screen from the show on, before anything was read, with the clock,
    // the workstation's date and the line in the ticket's place.
    EXPECT_TRUE(Janela->isFullScreen());
    EXPECT_EQ(Janela->Ciclo().Estado(), TEstadoCiclo::Iniciando);
    const QLabel* linha = Controle<QLabel>("LblEstado");
    ASSERT_NE(linha, nullptr);
    EXPECT_TRUE(linha->isVisible());
    EXPECT_EQ(linha->text(), "Iniciando…");
    EXPECT_EQ(Texto("PnlHorario"), (*Sistema)->Agora().time().toString("HH:mm:ss"));
    EXPECT_EQ(Texto("PnlData"), (*Sistema)->Agora().date().toString("dd/MM/yyyy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return EncerramentosNoLaco > encerramentos; }, 20000));
    EXPECT_EQ(Janela->Ciclo().Estado(), TEstadoCiclo::SemConexao);
    EXPECT_EQ(linha->text(), "Sem conexão com o servidor. Reconectando…");
    EXPECT_TRUE(linha->isVisible());
    EXPECT_TRUE(Controle("PnlSenha")->rect().contains(linha->geometry()));
    EXPECT_EQ(rodape->Text(), "");
    EXPECT_FALSE(rodape->Enabled());
    EXPECT_EQ(Texto("PnlNomeRozerero"), "") << "the office's name was never read";
}

TEST_F(JanelaPrincipal, CadaEstadoTemSuaTela)
{
    // Driven through the cycle's own events, after a good start.
    struct Caso
    {
        const char* Nome;
        std::function<void(TCicloPainel&)> Evento;
        QString Linha; // empty: the board, without a line
    };
    const Caso casos[] = {
        {"showing calls", [](TCicloPainel&) {}, ""},
        {"updating", [](TCicloPainel& c) { c.NovaVersao("1.0.0.2"); }, "Atualizando para a versão 1.0.0.2…"},
        {"connection lost", [](TCicloPainel& c) { c.ConexaoPerdida(); }, "Sem conexão com o servidor. Reconectando…"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Chama(1, "A", 1, 0, 1);
        AbreJanela();
        ASSERT_TRUE(EsperaSenha("A-1"));
        EXPECT_EQ(Texto("PnlNomeRozerero"), "2º Tabelionato de Notas");
        caso.Evento(Janela->Ciclo());
        const QLabel* linha = Controle<QLabel>("LblEstado");
        ASSERT_NE(linha, nullptr);
        EXPECT_EQ(linha->isVisible(), !caso.Linha.isEmpty());
        if (!caso.Linha.isEmpty()) {
            EXPECT_EQ(linha->text(), caso.Linha);
            EXPECT_EQ(Texto("PnlNumeroSenha"), "") << "no ticket beside the line";
            EXPECT_EQ(Texto("PnlNumeroMesa"), "");
            // The whole line is drawn inside its place.
            const QRect ocupa = QFontMetrics(linha->font()).boundingRect(
                QRect(QPoint(), linha->size()), Qt::AlignCenter | Qt::TextWordWrap, linha->text());
            EXPECT_LE(ocupa.height(), linha->height());
            EXPECT_LE(ocupa.width(), linha->width());
        }
        Janela.reset();
        Conexao->Executa("DELETE FROM ATEND_SENHA");
    }
}
