#include "comum/AmbienteJanela.h"

#include "display/ConfigMonitor.h"

#include <QAction>
#include <QDialog>
#include <QResizeEvent>

TEST(SQLSenhasChamadas, FiltroDeSiglas)
{
    const TDateTime dia = DataParaTDateTime(QDate(2022, 1, 18));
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
    EXPECT_TRUE(TFrmPrincipal::SQLSenhasChamadas(0, "").contains("(A.DATA_SENHA = '')"));
}

class JanelaPrincipal : public AmbienteJanela {};

TEST_F(JanelaPrincipal, CriacaoMontaOLayoutComoDesenhado)
{
    Janela = std::make_unique<TFrmPrincipal>();
    TFrmPrincipal& j = *Janela;
    EXPECT_EQ(j.size(), QSize(800, 600));
    EXPECT_EQ(j.windowTitle(), QString("TAVOR CARTÓRIO MONITOR DE SENHAS - Versão:   ") + TAVOR_VERSAO);
    EXPECT_EQ(j.PnlSenha->palette().color(QPalette::Window), QColor("#3E3EFF"));
    EXPECT_EQ(j.PnlNumeroSenha->palette().color(QPalette::Window), QColor("#195AB4"));
    EXPECT_EQ(j.PnlMesa->palette().color(QPalette::Window), QColor("#DBFFB7"));
    EXPECT_EQ(j.PnlData->CorFonte(), QColor("#144890"));
    EXPECT_EQ(FontePontos(j.PnlNumeroSenha), 150);
    EXPECT_EQ(j.Label1->Caption(), "   Senha");
    EXPECT_EQ(j.Label3->Caption(), "  Últimas chamadas");
    // The ticket labels start empty; the banner keeps its design text.
    EXPECT_EQ(j.PnlNumeroSenha->Caption(), "");
    EXPECT_EQ(j.LblUltSenha1->Caption(), "");
    EXPECT_EQ(j.PnlPreferencial->Caption(), "PREFERENCIAL");
    // Aligned as designed, inside the 800 × 600 window.
    EXPECT_EQ(j.PnlNomeRozerero->geometry(), QRect(0, 0, 800, 39));
    EXPECT_EQ(j.PnlSenhaChamadas->geometry(), QRect(0, 366, 800, 234));
    EXPECT_EQ(j.ImgMenuCadastro->geometry(), QRect(767, 1, 32, 37));
    EXPECT_EQ(j.PnlHorario->geometry().bottom() + 1, j.PnlMesa->height() - 1);
    EXPECT_LT(j.PnlData->y(), j.PnlHorario->y());
    EXPECT_EQ(j.ALScrollingText1->geometry(), QRect(1, 214, 798, 19));
    EXPECT_EQ(j.PopupMenuConfig->actions().front()->text(), "Configurações");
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
    TFrmPrincipal& j = *Janela;
    EXPECT_EQ(j.PnlNomeRozerero->Caption(), "2º Tabelionato de Notas");
    EXPECT_EQ(j.gv_Letras, "'A','B'");
    EXPECT_FALSE(j.gv_RepetirSOM);
    EXPECT_TRUE(j.gv_Desligar);
    EXPECT_DOUBLE_EQ(j.gv_HorarioDesligar, 18.5 / 24);
    EXPECT_EQ(j.ALScrollingText1->Text(), "Bem-vindo ao cartório");
    EXPECT_EQ(j.ALScrollingText1->Speed(), 30);
    EXPECT_EQ(j.ALScrollingText1->PixelJump(), 3);
    EXPECT_TRUE(j.ALScrollingText1->Enabled());
    EXPECT_EQ(j.PausaPorSenha(), 1000);
    EXPECT_EQ(j.PnlData->Caption(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(j.gv_ConsultaSenhas->CommandText.contains("AND (SIGLA_SENHA IN ('A','B'))"));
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
        EXPECT_EQ(Janela->gv_HorarioDesligar, 0) << hora;
        Janela.reset();
    }
}

TEST_F(JanelaPrincipal, SemConfiguracaoUsaOsPadroes)
{
    AbreJanela();
    EXPECT_EQ(Janela->gv_Letras, "");
    EXPECT_FALSE(Janela->gv_Desligar);
    EXPECT_FALSE(Janela->ALScrollingText1->Enabled());
    EXPECT_FALSE(Janela->gv_ConsultaSenhas->CommandText.contains("SIGLA_SENHA IN"));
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

    // The settings dialog stops the poller while it is open; cancelling starts
    // polling again with one poller.
    bool paradoDuranteDialogo = false;
    QTimer::singleShot(300, [&] {
        paradoDuranteDialogo = Janela->gv_PararThread;
        Janela->FrmConfigMonitor->reject();
    });
    Janela->ipodeSenhasChamadas1Click();
    EXPECT_TRUE(paradoDuranteDialogo);
    EXPECT_FALSE(Janela->gv_PararThread);
    QTRY_COMPARE(ThChamaSenha::Ativos(), 1);
    QTest::qWait(300);
    EXPECT_EQ(ThChamaSenha::Ativos(), 1);
}

TEST_F(JanelaPrincipal, FecharParaOPoller)
{
    AbreJanela();
    Janela->close();
    EXPECT_TRUE(Janela->gv_PararThread);
    QTRY_COMPARE_WITH_TIMEOUT(ThChamaSenha::Ativos(), 0, 10000);
}

TEST_F(JanelaPrincipal, MaximizarReescalaProporcionalmente)
{
    Janela = std::make_unique<TFrmPrincipal>();
    Janela->gv_Redimensionar = true;
    // A hidden window gets its resize event at show: deliver it now.
    Janela->resize(1280, 1024);
    QResizeEvent redimensionamento(QSize(1280, 1024), QSize(800, 600));
    QCoreApplication::sendEvent(Janela.get(), &redimensionamento);
    // 150 pt × 1024/600 × 0.85 = 217.6: 218 pt; the clock keeps its design size.
    EXPECT_EQ(FontePontos(Janela->PnlNumeroSenha), 218);
    EXPECT_EQ(FontePontos(Janela->LblUltSenha1), 61); // 42 × 1.7067 × 0.85 = 60.9
    EXPECT_EQ(FontePontos(Janela->PnlHorario), 40);
    EXPECT_EQ(FontePontos(Janela->ALScrollingText1), 24); // 14 × 1.7067 = 23.9
    EXPECT_EQ(Janela->PnlSenhaChamadas->height(), 399);   // 234 × 1.7067 = 399.4
    EXPECT_EQ(Janela->PnlSenha->width(), 826);            // 516 × 1.6 = 825.6
    EXPECT_EQ(Janela->gv_Width, 1280);
    EXPECT_EQ(Janela->gv_Height, 1024);
}

TEST_F(JanelaPrincipal, SegundaCopiaRestauraAJanelaMinimizada)
{
    AbreJanela();
    Janela->showMinimized();
    QCoreApplication::processEvents();
    Janela->RestauraJanela();
    QTRY_VERIFY(!Janela->isMinimized());
    EXPECT_TRUE(Janela->isVisible());
    // The poller thread may still be entering its body when the window is restored.
    QTRY_COMPARE(ThChamaSenha::Ativos(), 1);
    EXPECT_FALSE(Janela->gv_FinalizarSistema); // restoring is not a second show
}
