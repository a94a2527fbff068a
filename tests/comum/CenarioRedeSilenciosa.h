// The real main window, in this process, on the private server through a
// relay that silences the connections open at one moment (new ones get
// through), and a pulse on the window thread that measures its longest gap
// while the fault goes on. The test and bench_janela_rede run the same faults.
#pragma once

#include "BancoTeste.h"
#include "PastaScriptsTeste.h"
#include "RelatorTeste.h"
#include "RelayTcp.h"
#include "SistemaTeste.h"
#include "data/untFirebird.h"
#include "data/untInfoConexao.h"
#include "display/ConfigMonitor.h"
#include "display/ufrmPrincipal.h"
#include "motor/ThChamaSenha.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

// Every 20 ms on the window thread: the longest time between two beats (or
// since the last one) is how long that thread did not answer. Counted while
// the program runs: once it ended (a restart ends the process, which here
// throws) the rest is the process's end, not a stall;
// the restart's last heartbeat, waited for at most 1 s, belongs to it. The
// time from the last beat to the end is kept apart: a start that hangs and
// then gives up ends without another beat.
class TPulsoJanela
{
public:
    TPulsoJanela()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (Encerrado())
                return;
            FMaior = std::max(FMaior, FRelogio.restart());
            FUltimoNs = std::chrono::steady_clock::now().time_since_epoch().count();
        });
        FTimer.start();
        Reinicia();
    }
    void Reinicia()
    {
        FMaior = 0;
        FEncerramentos = EncerramentosPedidos;
        FRelogio.start();
        FUltimoNs = std::chrono::steady_clock::now().time_since_epoch().count();
    }
    // From the last beat to the end the program asked for (-1: none asked).
    qint64 LacunaAteOFimMs() const { return Encerrado() ? (UltimoEncerramentoNs - FUltimoNs) / 1000000 : -1; }
    qint64 MaiorLacunaMs() const { return Encerrado() ? FMaior : std::max(FMaior, FRelogio.elapsed()); }

private:
    bool Encerrado() const { return EncerramentosPedidos != FEncerramentos; }

    int FEncerramentos = 0;
    qint64 FUltimoNs = 0;
    QTimer FTimer;
    QElapsedTimer FRelogio;
    qint64 FMaior = 0;
};

// The moments at which the network goes silent. Partida: before a new copy
// starts, so that its first connection and reads meet the silence.
enum class TMomentoSilencio { Ocioso, Consulta, FimDoDia, Configuracoes, Fechamento, Partida };

inline const char* NomeMomento(TMomentoSilencio p_Momento)
{
    switch (p_Momento) {
    case TMomentoSilencio::Ocioso: return "ocioso";
    case TMomentoSilencio::Consulta: return "durante uma consulta";
    case TMomentoSilencio::FimDoDia: return "no fim do dia";
    case TMomentoSilencio::Configuracoes: return "ao abrir as configurações";
    case TMomentoSilencio::Fechamento: return "ao fechar";
    case TMomentoSilencio::Partida: return "na partida";
    }
    return "?";
}

struct TResultadoSilencio
{
    qint64 MaiorLacunaMs = -1;     // the window thread's longest gap from the silence on
    qint64 LacunaAteOFimMs = -1;   // from its last beat to the program's end (-1: it did not end)
    qint64 ChamadaMs = -1;         // from the silence to the next call on screen (-1: never)
    bool DialogoCarregando = false; // the dialog opened with its types still coming
    bool DialogoCarregou = false;   // and they came, through a new connection
    bool ProgramaEncerrado = false; // the day end, the close or the failed start ended the program
    qint64 FimMs = -1;              // then, the window's destruction after its event loop
};

class TCenarioRedeSilenciosa
{
public:
    // A deadline of 3 s on every database call: silence is a lost server after it.
    static constexpr int PrazoS = 3;
    static constexpr int LimiteChamadaMs = 60000;

    // False when the relay or the window could not be set up (Erro says why).
    bool Prepara()
    {
        Anterior = QDir::currentPath();
        QDir::setCurrent(Pasta.path());
        Sistema = std::make_unique<TSistemaInstalado>(Pasta.path());
        Relator = std::make_unique<TRelatorTeste>();
        // A database of each scenario's own: the server may still hold an
        // earlier one's silenced attachments.
        static int cenarios = 0;
        Banco = BancoTeste::CriaBancoServidor("silencio" + QString::number(++cenarios) + ".fdb");
        const QString dados = BancoTeste::DadosEscritorio().join(";\n")
                              + ";\nUPDATE OR INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, SENHA_INTERNA) "
                                "VALUES (1, 'ATENDIMENTO GERAL', 'A', 'N') MATCHING (CODATEND_TIPO);\nCOMMIT;\n";
        const QString saida = BancoTeste::Isql(BancoTeste::Servidor() + ":" + Banco, dados, BancoTeste::SenhaServidor());
        if (saida.contains("failed"))
            return Falha("dados: " + saida);
        if (!Relay.Inicia())
            return Falha("o relay não iniciou");
        BancoTeste::EscreveConexao(Pasta.path(), Relay.Servidor(), Banco, BancoTeste::SenhaServidor());
        TIniFile ajustes(Pasta.filePath("ROZERERO.ini"));
        ajustes.WriteString("MONITOR", "PRAZO_COMANDOS", QString::number(PrazoS));
        ajustes.WriteString("MONITOR", "TIPO_SENHA", "A");
        return AbreJanela();
    }

    ~TCenarioRedeSilenciosa()
    {
        Janela.reset();
        Relay.Para();
        Relator.reset();
        gv_BancoDados.clear();
        Sistema.reset();
        if (!Anterior.isEmpty())
            QDir::setCurrent(Anterior);
    }

    // The window as a new copy of the program starts it: up and polling, and
    // holding every connection it means to hold.
    bool AbreJanela()
    {
        NovaJanela();
        Janela->show();
        if (!QTest::qWaitFor([&] { return Janela->PollerAtivo(); }, 20000))
            return Falha("o poller não iniciou");
        if (!Relay.EsperaSossego(2000, 30000))
            return Falha("o programa não sossegou");
        return true;
    }

    // A new copy's window, not shown yet.
    void NovaJanela()
    {
        TInfoConexao::Reinicia();
        gv_BancoDados.clear();
        Janela = std::make_unique<TFrmPrincipal>();
    }

    TResultadoSilencio Executa(TMomentoSilencio p_Momento)
    {
        TResultadoSilencio resultado;
        const int numero = ++FChamadas;
        if (!Relay.EsperaSossego(1000, 30000)) {
            Falha("o programa não sossegou");
            return resultado;
        }
        if (p_Momento == TMomentoSilencio::Partida) {
            // The running copy gives way to a new one, made before the
            // silence: only its start (the first show on) meets it.
            Janela.reset();
            NovaJanela();
        }
        if (!(p_Momento == TMomentoSilencio::Partida ? Relay.SilenciaTudo() : Relay.Silencia())) {
            Falha("o relay não silenciou");
            return resultado;
        }
        std::future<void> chamada;
        QElapsedTimer desdeOSilencio;
        desdeOSilencio.start();
        Pulso.Reinicia();
        switch (p_Momento) {
        case TMomentoSilencio::Ocioso:
            break;
        case TMomentoSilencio::Consulta:
            // Waiting as the network goes silent: the poller's next query,
            // which would find it, hangs on the silence. Written from a
            // thread of the test's own, so as not to stall the window thread.
            chamada = std::async(std::launch::async, [this, numero] { Chama(numero); });
            break;
        case TMomentoSilencio::FimDoDia: {
            const int encerramentos = EncerramentosNoLaco;
            (*Sistema)->DefineAgora(QDateTime(QDate::currentDate(), QTime(23, 59, 57)));
            resultado.ProgramaEncerrado =
                QTest::qWaitFor([&] { return EncerramentosNoLaco > encerramentos; }, 5000);
            break;
        }
        case TMomentoSilencio::Configuracoes:
            AbreConfiguracoes(resultado);
            break;
        case TMomentoSilencio::Fechamento:
            Janela->close();
            resultado.ProgramaEncerrado = !Janela->isVisible() && Janela->ExibicaoParada();
            break;
        case TMomentoSilencio::Partida: {
            // Its start fails on the deadline, says so and restarts.
            const int encerramentos = EncerramentosNoLaco;
            Janela->show();
            resultado.ProgramaEncerrado =
                QTest::qWaitFor([&] { return EncerramentosNoLaco > encerramentos; }, PrazoS * 1000 + 20000);
            break;
        }
        }
        // Past the deadline: what waited on the silence has failed by now.
        QTest::qWait(PrazoS * 1000 + 2000);
        resultado.MaiorLacunaMs = Pulso.MaiorLacunaMs();
        resultado.LacunaAteOFimMs = Pulso.LacunaAteOFimMs();
        if (p_Momento == TMomentoSilencio::Partida)
            Relay.LiberaSilenciadas(); // the next copy's connections pass again
        if (p_Momento == TMomentoSilencio::FimDoDia || p_Momento == TMomentoSilencio::Fechamento
            || p_Momento == TMomentoSilencio::Partida) {
            // The process ends here, its event loop over: the window goes.
            QElapsedTimer fim;
            fim.start();
            Janela.reset();
            resultado.FimMs = fim.elapsed();
            (*Sistema)->DefineAgora(QDateTime());
            // The new copy, which the restart script (or the kiosk session) starts.
            if (!AbreJanela())
                return resultado;
        }
        if (p_Momento != TMomentoSilencio::Consulta)
            Chama(numero);
        const QString senha = "A-" + QString::number(numero);
        if (QTest::qWaitFor([&] { return Janela->findChild<QLabel*>("PnlNumeroSenha")->text() == senha; },
                            int(std::max<qint64>(0, LimiteChamadaMs - desdeOSilencio.elapsed()))))
            resultado.ChamadaMs = desdeOSilencio.elapsed();
        Relay.LiberaSilenciadas();
        return resultado;
    }

    QString Erro;
    TPastaScripts Privada; // the restart scripts
    QTemporaryDir Pasta;
    std::unique_ptr<TSistemaInstalado> Sistema;
    std::unique_ptr<TRelatorTeste> Relator;
    TRelay Relay;
    QString Banco;
    std::unique_ptr<TFrmPrincipal> Janela;
    TPulsoJanela Pulso;

private:
    bool Falha(const QString& p_Erro)
    {
        Erro = p_Erro;
        return false;
    }

    // A call written straight to the server, not through the relay.
    void Chama(int p_Numero)
    {
        BancoTeste::TConexao(BancoTeste::Servidor() + ":" + Banco, BancoTeste::SenhaServidor())
            .Executa(BancoTeste::InsereSenha(1000 + p_Numero, "A", p_Numero, 0, "A", "1"));
    }

    // The menu's "Configurações" as an operator opens it (a right click on the
    // icon); the dialog is modal, so what happens while it is open is watched
    // from a timer: its types coming, then "Cancelar".
    void AbreConfiguracoes(TResultadoSilencio& p_Resultado)
    {
        bool visto = false;
        QTimer vigia;
        vigia.setInterval(10);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            TFrmConfigMonitor* dialogo = nullptr;
            for (QWidget* janela : QApplication::topLevelWidgets())
                if (janela->objectName() == "FrmConfigMonitor" && janela->isVisible())
                    dialogo = qobject_cast<TFrmConfigMonitor*>(janela);
            if (!dialogo)
                return;
            if (!visto) {
                visto = true;
                p_Resultado.DialogoCarregando = dialogo->CarregandoTipos();
            }
            if (dialogo->CarregandoTipos())
                return;
            vigia.stop();
            const auto* lista = dialogo->findChild<QWidget*>("ChkLstBxTipoAtendimento");
            p_Resultado.DialogoCarregou = lista && lista->isEnabled();
            dialogo->findChild<QPushButton*>("BtBtnCancelar")->click();
        });
        vigia.start();
        // Cancelled from inside if the types never came.
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, [] {
            for (QWidget* janela : QApplication::topLevelWidgets())
                if (janela->objectName() == "FrmConfigMonitor" && janela->isVisible())
                    janela->findChild<QPushButton*>("BtBtnCancelar")->click();
        });
        limite.start(LimiteChamadaMs / 2);
        auto* icone = Janela->findChild<QLabel*>("ImgMenuCadastro");
        auto* menu = Janela->findChild<QMenu*>("PopupMenuConfig");
        QTest::mouseClick(Janela->windowHandle(), Qt::RightButton, {},
                          icone->mapTo(Janela.get(), icone->rect().center()));
        if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 5000))
            return;
        QAction* configuracoes = Janela->findChild<QAction*>("ipodeSenhasChamadas1");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(configuracoes).center());
        vigia.stop();
    }

    QString Anterior;
    int FChamadas = 0;
};
