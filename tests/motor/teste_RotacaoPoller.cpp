// The poller's rotation and its wake-up, step by step: rows from a provider
// of the test's own and a clock that moves only when the test moves it, so
// that every wait is seen and ended by the test, without a database or a
// real pause.
#include "data/untClientDataSet.h"
#include "motor/ThChamaSenha.h"
#include "platform/Sistema.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Time stands still until Avanca; each wait is recorded while it lasts.
class TRelogioManual : public TSistema
{
public:
    qint64 Monotonico() override
    {
        std::lock_guard trava(FTrava);
        return FAgoraMs;
    }
    bool EsperaSinal(std::condition_variable& p_Sinal, std::unique_lock<std::mutex>& p_Trava, int p_Milissegundos,
                     const std::function<bool()>& p_Pronto) override
    {
        qint64 fim;
        {
            std::lock_guard trava(FTrava);
            fim = FAgoraMs + p_Milissegundos;
            FEspera = p_Milissegundos;
            ++FNumero;
        }
        for (;;) {
            if (p_Pronto()) {
                Termina();
                return true;
            }
            {
                std::lock_guard trava(FTrava);
                if (FAgoraMs >= fim) {
                    FEspera.reset();
                    return false;
                }
            }
            // Only to look at the manual clock again: the time that counts is FAgoraMs.
            p_Sinal.wait_for(p_Trava, std::chrono::milliseconds(1));
        }
    }

    void Avanca(int p_Ms)
    {
        std::lock_guard trava(FTrava);
        FAgoraMs += p_Ms;
    }
    // Waits (for real, bounded) until the poller begins a wait of p_Ms after
    // the one seen last.
    bool AguardaEspera(int p_Ms)
    {
        const QDeadlineTimer limite(5000);
        while (!limite.hasExpired()) {
            {
                std::lock_guard trava(FTrava);
                if (FEspera == p_Ms && FNumero > FVista) {
                    FVista = FNumero;
                    return true;
                }
            }
            QThread::msleep(1);
        }
        return false;
    }

private:
    void Termina()
    {
        std::lock_guard trava(FTrava);
        FEspera.reset();
    }
    std::mutex FTrava;
    qint64 FAgoraMs = 0;
    std::optional<int> FEspera; // the wait under way
    int FNumero = 0;            // waits begun
    int FVista = 0;             // the last one AguardaEspera saw
};

// The called tickets the test sets, as the query's rows.
class TProvedorFalso : public TProvedorDados
{
public:
    TResultado ExecutaProvedor(const QString&, const QString&, bool) override
    {
        std::lock_guard trava(FTrava);
        ++Consultas;
        TResultado resultado;
        resultado.Campos = {"SIGLA_SENHA", "NUMERO_SENHA", "PREFERENCIAL", "NUMERO_MESA", "LOCAL_ATEND"};
        for (const auto& [sigla, numero] : FChamadas)
            resultado.Linhas.push_back({sigla, QVariant::fromValue(qint64(numero)), QVariant::fromValue(qint64(1)),
                                        QString("01"), QString("Mesa")});
        return resultado;
    }
    void Define(std::vector<std::pair<QString, int>> p_Chamadas)
    {
        std::lock_guard trava(FTrava);
        FChamadas = std::move(p_Chamadas);
    }
    int Consultas = 0;

private:
    std::mutex FTrava;
    std::vector<std::pair<QString, int>> FChamadas;
};

constexpr int Pausa = 3000;

class RotacaoPoller : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Relogio = new TRelogioManual;
        TSistema::Substitui(Relogio);
        auto consulta = std::make_unique<TClientDataSet>();
        consulta->RemoteServer = &Local;
        consulta->CommandText = "called tickets";
        Poller = std::make_unique<ThChamaSenha>(std::move(consulta), TConfiguracaoPoller{Pausa, false, {}});
        QObject::connect(Poller.get(), &ThChamaSenha::Passo, Poller.get(),
                         [this](const TPassoExibicao& p_Passo) {
                             std::lock_guard trava(FTrava);
                             FPassos.push_back(p_Passo);
                         },
                         Qt::DirectConnection);
    }
    void TearDown() override
    {
        Poller->Para();
        Poller->wait();
        Poller.reset();
        TSistema::Substitui(nullptr);
    }
    // The tickets shown so far, blanks left out; "*" marks a new call.
    std::vector<QString> Mostradas()
    {
        std::lock_guard trava(FTrava);
        std::vector<QString> senhas;
        for (const TPassoExibicao& passo : FPassos)
            if (!passo.Senha.isEmpty())
                senhas.push_back(passo.Senha + (passo.NovaChamada ? "*" : ""));
        return senhas;
    }
    // Ends the next wait of p_Ms, once the poller is in it.
    void Passa(int p_Ms)
    {
        ASSERT_TRUE(Relogio->AguardaEspera(p_Ms)) << "no wait of " << p_Ms << " ms";
        Relogio->Avanca(p_Ms);
    }
    // Starts the poller and lets its first cycle show the first ticket.
    void IniciaAtePrimeira()
    {
        Poller->start();
        Passa(ThChamaSenha::EsperaCicloMs);
        ASSERT_TRUE(Relogio->AguardaEspera(Pausa));
    }

    TRelogioManual* Relogio = nullptr;
    TProvedorFalso Provedor;
    TLocalConnection Local{&Provedor};
    std::unique_ptr<ThChamaSenha> Poller;
    std::mutex FTrava;
    std::vector<TPassoExibicao> FPassos;
};

} // namespace

TEST_F(RotacaoPoller, CadaSenhaFicaAPausaEmSuaVez)
{
    Provedor.Define({{"A", 1}, {"B", 2}});
    IniciaAtePrimeira();
    EXPECT_EQ(Mostradas(), (std::vector<QString>{"A-1"}));
    Relogio->Avanca(Pausa);
    ASSERT_TRUE(Relogio->AguardaEspera(Pausa));
    EXPECT_EQ(Mostradas(), (std::vector<QString>{"A-1", "B-2"}));
    // The cycle ends: a blank step, the cycle's wait, the query again.
    Relogio->Avanca(Pausa);
    Passa(ThChamaSenha::EsperaCicloMs);
    ASSERT_TRUE(Relogio->AguardaEspera(Pausa));
    EXPECT_EQ(Mostradas(), (std::vector<QString>{"A-1", "B-2", "A-1"}));
    EXPECT_EQ(Provedor.Consultas, 2);
}

TEST_F(RotacaoPoller, DespertadoMostraANovaChamadaAntesDoRestoDaVolta)
{
    Provedor.Define({{"A", 1}, {"B", 2}});
    IniciaAtePrimeira();
    // A desk calls C while A is on screen; the call's event wakes the poller.
    Provedor.Define({{"A", 1}, {"B", 2}, {"C", 3}});
    Poller->Desperta();
    ASSERT_TRUE(Relogio->AguardaEspera(Pausa));
    EXPECT_EQ(Mostradas(), (std::vector<QString>{"A-1", "C-3*"}));
    Relogio->Avanca(Pausa);
    ASSERT_TRUE(Relogio->AguardaEspera(Pausa));
    EXPECT_EQ(Mostradas(), (std::vector<QString>{"A-1", "C-3*", "B-2"}));
}

TEST_F(RotacaoPoller, DespertadoSemNovidadeGuardaORestoDaPausa)
{
    Provedor.Define({{"A", 1}, {"B", 2}});
    IniciaAtePrimeira();
    Relogio->Avanca(1000);
    Poller->Desperta();
    // Looked (one more query), found nothing new: A keeps its last 2 s.
    ASSERT_TRUE(Relogio->AguardaEspera(Pausa - 1000));
    EXPECT_EQ(Provedor.Consultas, 2);
    EXPECT_EQ(Mostradas(), (std::vector<QString>{"A-1"}));
    Relogio->Avanca(Pausa - 1000);
    ASSERT_TRUE(Relogio->AguardaEspera(Pausa));
    EXPECT_EQ(Mostradas(), (std::vector<QString>{"A-1", "B-2"}));
}
