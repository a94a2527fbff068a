#include "SaidaGravadora.h"
#include "comum/Aguarda.h"
#include "comum/SistemaTeste.h"
#include "fala/untFilaFala.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <future>

namespace {

TConfigFala Ligada(int p_Volume = 100)
{
    return TConfigFala{true, p_Volume};
}

// Lines of every log file written in the test's folder that contain p_Trecho.
QStringList LinhasLog(const QString& p_Pasta, const QString& p_Trecho)
{
    QStringList linhas;
    const QDir pasta(p_Pasta + "/LOG");
    for (const QString& nome : pasta.entryList(QDir::Files)) {
        QFile arquivo(pasta.filePath(nome));
        arquivo.open(QIODevice::ReadOnly);
        for (const QString& linha : QString::fromLatin1(arquivo.readAll()).split("\r\n"))
            if (linha.contains(p_Trecho))
                linhas << linha;
    }
    return linhas;
}

QStringList Textos(const std::vector<TFalaGravada>& p_Falas)
{
    QStringList textos;
    for (const TFalaGravada& fala : p_Falas)
        textos << fala.Texto;
    return textos;
}

// The pt-br voice, held at a gate before each synthesis until the test opens it.
class TVozComPortao : public TSintetizadorFala
{
public:
    // p_Chegada is released each time a text reaches the gate.
    TVozComPortao(std::shared_ptr<QSemaphore> p_Portao, std::shared_ptr<QSemaphore> p_Chegada)
        : FPortao(std::move(p_Portao)), FChegada(std::move(p_Chegada))
    {
    }
    bool Sintetiza(const QString& p_Texto, TAudioFala& p_Audio) override
    {
        FChegada->release();
        FPortao->acquire();
        return FVoz.Sintetiza(p_Texto, p_Audio);
    }
    QString Erro() const override { return FVoz.Erro(); }

private:
    std::shared_ptr<QSemaphore> FPortao;
    std::shared_ptr<QSemaphore> FChegada;
    TSintetizadorEspeak FVoz;
};

} // namespace

class FilaFala : public ::testing::Test
{
protected:
    QTemporaryDir Pasta;
    TSistemaInstalado Sistema{Pasta.path()};

    static TFilaFala::TFabricaSaida Gravadora(const std::shared_ptr<TRegistroSaida>& p_Registro)
    {
        return [p_Registro] { return std::make_unique<TSaidaGravadora>(p_Registro); };
    }
    QStringList Log(const QString& p_Trecho) const { return LinhasLog(Pasta.path(), p_Trecho); }
};

TEST_F(FilaFala, ChamadasSeguidasFaladasEmOrdemSemSobreposicao)
{
    auto registro = std::make_shared<TRegistroSaida>();
    TFilaFala fila(Ligada(80), 0, {}, Gravadora(registro));
    fila.Anuncia({"F", "32", "Guichê", "7"});
    QThread::msleep(5);
    fila.Anuncia({"A", "1", "Mesa", "2"});
    // A third call while the first is being heard.
    ASSERT_TRUE(Aguarda([&] { return registro->Tocando(); }));
    fila.Anuncia({"P", "100", "", ""});
    ASSERT_TRUE(Aguarda([&] { return !fila.Ocupada(); }));

    const auto falas = registro->Falas();
    EXPECT_EQ(Textos(falas), QStringList({"Senha F 32, Guichê 7", "Senha á 1, Mesa 2", "Senha P 100"}));
    EXPECT_EQ(registro->Sobreposicoes(), 0);
    for (std::size_t i = 0; i < falas.size(); ++i) {
        EXPECT_GE(falas[i].DuracaoMs, 500) << i;
        EXPECT_GT(falas[i].Energia, 500.0) << i;
        EXPECT_EQ(falas[i].Volume, 80) << i;
        EXPECT_EQ(falas[i].FimMs, falas[i].InicioMs + falas[i].DuracaoMs) << i;
        if (i > 0) {
            EXPECT_GE(falas[i].InicioMs, falas[i - 1].FimMs) << i;
        }
    }
}

// The chime is not cut: an announcement starts after its call's chime (here
// far longer than the test) only once the chime reports its end, also when
// the call came while another announcement was being heard.
TEST_F(FilaFala, AnuncioEsperaACampainha)
{
    auto registro = std::make_shared<TRegistroSaida>(true);
    TFilaFala fila(Ligada(), 600000, {}, Gravadora(registro));
    fila.Anuncia({"F", "32", "Guichê", "7"});
    QTest::qWait(500);
    EXPECT_TRUE(registro->Falas().empty());
    fila.CampainhaTerminou();
    ASSERT_TRUE(Aguarda([&] { return registro->Falas().size() == std::size_t(1); }));

    fila.Anuncia({"G", "8", "Guichê", "2"}); // its chime starts during the first announcement
    registro->TerminaAtual();
    QTest::qWait(500);
    EXPECT_EQ(registro->Falas().size(), std::size_t(1));
    EXPECT_FALSE(registro->Tocando());
    EXPECT_TRUE(fila.Ocupada());
    fila.CampainhaTerminou();
    ASSERT_TRUE(Aguarda([&] { return registro->Falas().size() == std::size_t(2); }));

    // A chime of its own (a call shown again, not announced) holds the next one too.
    registro->TerminaAtual();
    fila.CampainhaIniciada();
    fila.Anuncia({"H", "9", "", ""});
    fila.CampainhaIniciada();
    QTest::qWait(300);
    EXPECT_EQ(registro->Falas().size(), std::size_t(2));
    fila.CampainhaTerminou();
    ASSERT_TRUE(Aguarda([&] { return registro->Falas().size() == std::size_t(3); }));
    registro->TerminaAtual();
    ASSERT_TRUE(Aguarda([&] { return !fila.Ocupada(); }));
    EXPECT_EQ(Textos(registro->Falas()), QStringList({"Senha F 32, Guichê 7", "Senha G 8, Guichê 2", "Senha H 9"}));
    EXPECT_EQ(registro->Sobreposicoes(), 0);
}

TEST_F(FilaFala, ChamadaDeMaisDeUmMinutoDescartadaComLinhaNoLog)
{
    const QDateTime inicio(QDate(2026, 3, 7), QTime(10, 0, 0));
    Sistema->DefineAgora(inicio);
    auto registro = std::make_shared<TRegistroSaida>(true);
    {
        TFilaFala fila(Ligada(), 0, {}, Gravadora(registro));
        fila.Anuncia({"A", "1", "Mesa", "1"}); // heard until the test ends it
        ASSERT_TRUE(Aguarda([&] { return registro->Falas().size() == std::size_t(1); }));
        fila.Anuncia({"B", "2", "Mesa", "1"});
        Sistema->DefineAgora(inicio.addSecs(30));
        fila.Anuncia({"C", "3", "Mesa", "1"});
        Sistema->DefineAgora(inicio.addSecs(61));
        fila.Anuncia({"D", "4", "Mesa", "1"});
        ASSERT_TRUE(Aguarda([&] { return Log("mais de um minuto").size() == 1; }));
        EXPECT_TRUE(Log("mais de um minuto")[0].endsWith("Senha B 2, Mesa 1")) << Log("mais").join('\n').toStdString();

        registro->TerminaAtual();
        ASSERT_TRUE(Aguarda([&] { return registro->Falas().size() == std::size_t(2); }));
        registro->TerminaAtual();
        ASSERT_TRUE(Aguarda([&] { return registro->Falas().size() == std::size_t(3); }));
        EXPECT_EQ(Textos(registro->Falas()),
                  QStringList({"Senha á 1, Mesa 1", "Senha C 3, Mesa 1", "Senha D 4, Mesa 1"}));

        // Left playing with one more pending: the queue still ends at once.
        fila.Anuncia({"E", "5", "Mesa", "1"});
    }
    EXPECT_EQ(Log("mais de um minuto").size(), 1);
    EXPECT_EQ(registro->Sobreposicoes(), 0);
}

TEST_F(FilaFala, VozAusenteRegistradaUmaVezESegueEmSilencio)
{
    auto registro = std::make_shared<TRegistroSaida>();
    TFilaFala fila(Ligada(), 0, [] { return std::make_unique<TSintetizadorEspeak>("xx-voz-inexistente"); },
                   Gravadora(registro));
    EXPECT_NO_THROW({
        fila.Anuncia({"F", "32", "Guichê", "7"});
        fila.Anuncia({"G", "33", "Guichê", "7"});
        fila.Anuncia({"H", "34", "Guichê", "7"});
    });
    ASSERT_TRUE(Aguarda([&] { return !fila.Ocupada(); }));
    EXPECT_TRUE(registro->Falas().empty());
    const QStringList linhas = Log("não serão faladas");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].contains("xx-voz-inexistente")) << linhas[0].toStdString();
}

TEST_F(FilaFala, DispositivoAusenteRegistradoUmaVezESegueEmSilencio)
{
    auto tentativas = std::make_shared<std::atomic<int>>(0);
    TFilaFala fila(Ligada(), 0, {}, [tentativas] { return std::make_unique<TSaidaSemDispositivo>(tentativas); });
    EXPECT_NO_THROW({
        fila.Anuncia({"F", "32", "Guichê", "7"});
        fila.Anuncia({"G", "33", "Guichê", "7"});
    });
    ASSERT_TRUE(Aguarda([&] { return !fila.Ocupada(); }));
    EXPECT_EQ(tentativas->load(), 2); // each call tries: a device may have come back
    const QStringList linhas = Log("não serão faladas");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].contains("nenhum dispositivo de som")) << linhas[0].toStdString();
}

TEST_F(FilaFala, DesligadaNaoFalaELigadaUsaOVolume)
{
    auto registro = std::make_shared<TRegistroSaida>();
    TFilaFala fila(TConfigFala{}, 0, {}, Gravadora(registro));
    fila.Anuncia({"F", "32", "Guichê", "7"});
    EXPECT_FALSE(fila.Ocupada());
    fila.Anuncia({"", "", "Guichê", "7"}); // no ticket
    fila.DefineConfiguracao(Ligada(35));
    fila.Anuncia({"", "", "Guichê", "7"});
    EXPECT_FALSE(fila.Ocupada());
    fila.Anuncia({"G", "33", "Guichê", "7"});
    ASSERT_TRUE(Aguarda([&] { return !fila.Ocupada(); }));
    const auto falas = registro->Falas();
    ASSERT_EQ(falas.size(), std::size_t(1));
    EXPECT_EQ(falas[0].Texto, "Senha G 33, Guichê 7");
    EXPECT_EQ(falas[0].Volume, 35);
}

// Switched off while one is heard and others wait: the one heard ends
// normally, the others are dropped.
TEST_F(FilaFala, DesligadaDuranteAFalaDescartaAsPendentes)
{
    auto registro = std::make_shared<TRegistroSaida>(true);
    TFilaFala fila(Ligada(), 0, {}, Gravadora(registro));
    fila.Anuncia({"F", "32", "Guichê", "7"});
    ASSERT_TRUE(Aguarda([&] { return registro->Tocando(); }));
    fila.Anuncia({"G", "33", "Guichê", "7"});
    fila.Anuncia({"H", "34", "Guichê", "7"});
    fila.DefineConfiguracao(TConfigFala{});
    QTest::qWait(200);
    EXPECT_TRUE(registro->Tocando());
    registro->TerminaAtual();
    ASSERT_TRUE(Aguarda([&] { return !fila.Ocupada(); }));
    EXPECT_EQ(Textos(registro->Falas()), QStringList({"Senha F 32, Guichê 7"}));
    EXPECT_EQ(registro->Falas()[0].FimMs, registro->Falas()[0].DuracaoMs);
}

// While the voice is busy (held here at a gate), every call into the queue
// returns: the callers' threads never wait for audio work.
TEST_F(FilaFala, ChamadorNuncaEsperaPeloAudio)
{
    auto portao = std::make_shared<QSemaphore>(0);
    auto chegada = std::make_shared<QSemaphore>(0);
    auto registro = std::make_shared<TRegistroSaida>();
    TFilaFala fila(Ligada(), 0, [portao, chegada] { return std::make_unique<TVozComPortao>(portao, chegada); },
                   Gravadora(registro));
    fila.Anuncia({"F", "32", "Guichê", "7"});
    // The queue's thread has taken it and waits at the gate.
    ASSERT_TRUE(chegada->tryAcquire(1, 20000));

    auto chamadas = std::async(std::launch::async, [&fila] {
        fila.Anuncia({"G", "33", "Guichê", "7"});
        fila.CampainhaIniciada();
        fila.CampainhaTerminou();
        fila.DefineConfiguracao(Ligada(90));
        return fila.Ocupada();
    });
    const bool respondeu = chamadas.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    portao->release(2);
    ASSERT_TRUE(respondeu);
    EXPECT_TRUE(chamadas.get());
    ASSERT_TRUE(Aguarda([&] { return !fila.Ocupada(); }));
    EXPECT_EQ(Textos(registro->Falas()), QStringList({"Senha F 32, Guichê 7", "Senha G 33, Guichê 7"}));
}

// The queue as the display builds it: the pt-br voice and the machine's
// default sound device, from the queue's own thread. Without a device the
// calls go by in silence after one log line.
TEST_F(FilaFala, VozEDispositivoReais)
{
    TFilaFala fila(Ligada(10), 0);
    fila.Anuncia({"F", "32", "Guichê", "7"});
    fila.Anuncia({"G", "33", "Guichê", "8"});
    ASSERT_TRUE(Aguarda([&] { return !fila.Ocupada(); }));
    if (QMediaDevices::defaultAudioOutput().isNull())
        EXPECT_EQ(Log("Chamadas não serão faladas: nenhum dispositivo de som").size(), 1);
    else
        EXPECT_TRUE(Log("não serão faladas").isEmpty()) << Log("").join('\n').toStdString();
}
