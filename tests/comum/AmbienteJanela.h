// The real main window, offscreen, on a database of its own with three
// desks and the office's pause per ticket.
#pragma once

#include "AmbienteDados.h"
#include "display/ALScrollingText.h"
#include "motor/ThChamaSenha.h"
#include "display/ufrmPrincipal.h"
#include "platform/IniFile.h"
#include "platform/Vcl.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <QSignalSpy>
#include <QTest>

class AmbienteJanela : public AmbienteDados
{
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        Banco = BancoTeste::CriaBanco(Pasta.path());
        BancoTeste::EscreveConexao(Pasta.path(), "", Banco);
        Conexao = std::make_unique<BancoTeste::TConexao>(Banco);
        Conexao->Executa(BancoTeste::DadosEscritorio());
    }

    void TearDown() override
    {
        Janela.reset();
        Conexao.reset();
        AmbienteDados::TearDown();
    }

    void EscreveConfiguracao(const QString& p_Chave, const QString& p_Valor)
    {
        TIniFile(Pasta.filePath("ROZERERO.ini")).WriteString("MONITOR", p_Chave, p_Valor);
    }

    // Creates and shows the window; returns once the poller runs.
    void AbreJanela()
    {
        Janela = std::make_unique<TFrmPrincipal>();
        Janela->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Janela->PollerAtivo(); }, 10000)) << "the poller did not start";
    }

    // Chama: a called ticket (status A with a terminal).
    void Chama(int p_Codigo, const QString& p_Sigla, int p_Numero, int p_Preferencial, int p_Terminal)
    {
        Conexao->Executa(BancoTeste::InsereSenha(p_Codigo, p_Sigla, p_Numero, p_Preferencial, "A",
                                                 QString::number(p_Terminal)));
    }

    // A control of the window, found by its name.
    template <typename T = QWidget>
    T* Controle(const char* p_Nome) const
    {
        T* controle = Janela->findChild<T*>(p_Nome);
        EXPECT_NE(controle, nullptr) << p_Nome;
        return controle;
    }
    TPanel* Painel(const char* p_Nome) const { return Controle<TPanel>(p_Nome); }
    // The text a panel or label of the window shows.
    QString Texto(const char* p_Nome) const
    {
        const QLabel* rotulo = Controle<QLabel>(p_Nome);
        return rotulo ? rotulo->text() : QString("<" + QString(p_Nome) + " missing>");
    }

    // Waits until the ticket panel shows p_Senha.
    bool EsperaSenha(const QString& p_Senha, int p_Timeout = 10000)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < p_Timeout) {
            if (Texto("PnlNumeroSenha") == p_Senha)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return false;
    }

    // The settings dialog while it is on screen, or nullptr.
    static QDialog* DialogoConfiguracaoAberto()
    {
        for (QWidget* janela : QApplication::topLevelWidgets())
            if (janela->objectName() == "FrmConfigMonitor" && janela->isVisible())
                return qobject_cast<QDialog*>(janela);
        return nullptr;
    }

    std::unique_ptr<BancoTeste::TConexao> Conexao;
    std::unique_ptr<TFrmPrincipal> Janela;
};
