#include "comum/AmbienteJanela.h"
#include "comum/ArquivoWav.h"
#include "display/ConfigMonitor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QPushButton>

#include <mutex>

namespace {

// A sink that notes when each announcement began, on the wall clock, and
// ends it a moment later.
struct TAnuncioOuvido
{
    QString Texto;
    qint64 InicioMs = 0;
    int Volume = 0;
};

struct TOuvidos
{
    std::mutex Trava;
    std::vector<TAnuncioOuvido> Anuncios;
    std::vector<TAnuncioOuvido> Copia()
    {
        std::lock_guard trava(Trava);
        return Anuncios;
    }
};

class TSaidaOuvinte : public TSaidaFala
{
public:
    explicit TSaidaOuvinte(std::shared_ptr<TOuvidos> p_Ouvidos) : FOuvidos(std::move(p_Ouvidos)) {}
    bool Toca(const TAudioFala& p_Audio, int p_Volume) override
    {
        {
            std::lock_guard trava(FOuvidos->Trava);
            FOuvidos->Anuncios.push_back({p_Audio.Texto, QDateTime::currentMSecsSinceEpoch(), p_Volume});
        }
        QTimer::singleShot(50, this, [this] { emit Terminou(); });
        return true;
    }
    QString Erro() const override { return {}; }

private:
    std::shared_ptr<TOuvidos> FOuvidos;
};

constexpr int DuracaoCampainhaMs = 700;

} // namespace

class FalaNaJanela : public AmbienteJanela
{
protected:
    // Opens the window with speech on, heard by Ouvidos.
    void AbreJanelaFalando()
    {
        ASSERT_NO_FATAL_FAILURE(ArquivoWav::Escreve(Pasta.filePath("senha.wav"), DuracaoCampainhaMs));
        EscreveConfiguracao("FALAR_CHAMADA", "S");
        Janela = std::make_unique<TFrmPrincipal>();
        Janela->DefineSaidaFala([ouvidos = Ouvidos] { return std::make_unique<TSaidaOuvinte>(ouvidos); });
        Janela->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Janela->PollerAtivo(); }, 10000));
    }
    // The wall-clock moment the ticket panel first shows p_Senha.
    qint64 MomentoEmQueAparece(const QString& p_Senha)
    {
        qint64 momento = 0;
        auto conexao = QObject::connect(Janela.get(), &TFrmPrincipal::TelaAtualizada, Janela.get(), [&] {
            if (momento == 0 && Texto("PnlNumeroSenha") == p_Senha)
                momento = QDateTime::currentMSecsSinceEpoch();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return momento != 0; }, 10000)) << p_Senha.toStdString();
        QObject::disconnect(conexao);
        return momento;
    }

    std::shared_ptr<TOuvidos> Ouvidos = std::make_shared<TOuvidos>();
};

// A call made while the display runs is announced once, after its chime; the
// calls already on the board when it started are not announced, and the
// chime repeated at every show (REPETIR_SOM) does not repeat the words.
TEST_F(FalaNaJanela, ChamadaNovaAnunciadaUmaVezDepoisDaCampainha)
{
    EscreveConfiguracao("REPETIR_SOM", "S");
    Chama(1, "A", 1, 1, 1);
    ASSERT_NO_FATAL_FAILURE(AbreJanelaFalando());
    ASSERT_TRUE(EsperaSenha("A-1"));
    Chama(2, "C", 5, 1, 2);
    const qint64 mostrada = MomentoEmQueAparece("C-5");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Ouvidos->Copia().empty(); }, 15000)) << "not announced";
    const int sons = (*Sistema)->QuantidadeSons();
    // A, C, A, C...: at least three more chimes, each after a show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (*Sistema)->QuantidadeSons() >= sons + 3; }, 15000));
    const auto anuncios = Ouvidos->Copia();
    ASSERT_EQ(anuncios.size(), 1u);
    EXPECT_EQ(anuncios[0].Texto, "Senha C 5, Guichê 123");
    EXPECT_GE(anuncios[0].InicioMs - mostrada, DuracaoCampainhaMs) << "spoken over the chime";
}

// Speech switched on by the settings dialog applies from the next call on;
// switched off, nothing more is said.
TEST_F(FalaNaJanela, ConfiguracaoAplicadaNaJanela)
{
    ASSERT_NO_FATAL_FAILURE(AbreJanelaFalando());
    Janela->AplicaConfigFala(TConfigFala{false, 100});
    EXPECT_FALSE(Janela->ConfigFala().FalarChamada);
    Chama(1, "B", 2, 1, 1);
    MomentoEmQueAparece("B-2");
    Janela->AplicaConfigFala(TConfigFala{true, 40});
    Chama(2, "C", 5, 1, 2);
    MomentoEmQueAparece("C-5");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Ouvidos->Copia().empty(); }, 15000)) << "not announced";
    QTest::qWait(500);
    const auto anuncios = Ouvidos->Copia();
    ASSERT_EQ(anuncios.size(), 1u);
    EXPECT_EQ(anuncios[0].Texto, "Senha C 5, Guichê 123");
    EXPECT_EQ(anuncios[0].Volume, 40);
}

// "Gravar" in the settings dialog applies the speech keys to the running
// display at once: switched off there, the next call is not announced.
TEST_F(FalaNaJanela, GravarNoDialogoAplicaAFalaJa)
{
    Conexao->Executa("INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, SENHA_INTERNA) VALUES (1, 'GERAL', 'A', 'N')");
    EscreveConfiguracao("TIPO_SENHA", "A");
    ASSERT_NO_FATAL_FAILURE(AbreJanelaFalando());
    ASSERT_TRUE(Janela->ConfigFala().FalarChamada);

    bool gravou = false;
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        // Saved once its ticket types have come (from a thread of their own).
        auto* dialogo = qobject_cast<TFrmConfigMonitor*>(DialogoConfiguracaoAberto());
        if (!dialogo || dialogo->CarregandoTipos())
            return;
        vigia.stop();
        auto* falar = dialogo->findChild<QCheckBox*>("VX_CheckBox_FalarChamada");
        EXPECT_TRUE(falar && falar->isChecked());
        if (falar)
            falar->click();
        dialogo->findChild<QPushButton*>("BtBtnGravar")->click();
        gravou = true;
    });
    vigia.start();
    QTimer::singleShot(10000, &vigia, [] { // never hang on a dialog left open
        if (QDialog* dialogo = DialogoConfiguracaoAberto())
            dialogo->reject();
    });
    Janela->findChild<QAction*>("ipodeSenhasChamadas1")->trigger();
    ASSERT_TRUE(gravou);
    EXPECT_FALSE(Janela->ConfigFala().FalarChamada);

    Chama(1, "A", 9, 1, 1);
    MomentoEmQueAparece("A-9");
    QTest::qWait(2500); // chime and more
    EXPECT_TRUE(Ouvidos->Copia().empty()) << Ouvidos->Copia().front().Texto.toStdString();
}
