// The move to a program file renamed over the running one: the decision on a
// clock of the test's own, then the watch on real files in a folder.
#include "ComumAtualizacao.h"
#include "comum/Aguarda.h"
#include "comum/BancoTeste.h"
#include "comum/SistemaTeste.h"
#include "comum/TrocaArquivo.h"
#include "update/untExecutavel.h"
#include "update/untVigiaPrograma.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>


using namespace ComumAtualizacao;
using TPasso = TDecisaoTroca::TPasso;

namespace {

// Builds the identity of a present file, with a fixed device and a modification time derived from
// the size, so a new size also means a new time: Arquivo(2, 500) gets 3500 ns and Arquivo(2, 1000)
// gets 7000 ns, two different states of the same inode.
TIdentidadeArquivo Arquivo(quint64 p_Inode, qint64 p_Tamanho = 1000, bool p_Programa = true)
{
    TIdentidadeArquivo a;
    a.Existe = true;
    a.Dispositivo = 8;
    a.Inode = p_Inode;
    a.Tamanho = p_Tamanho;
    a.ModificadoNs = p_Tamanho * 7;
    a.Programa = p_Programa;
    return a;
}

// The identity of the file that is running, on inode 1; each decision below is built with it, and
// seeing it again is never a replacement.
const TIdentidadeArquivo EmExecucao = Arquivo(1);

class DecisaoTroca : public ::testing::Test
{
protected:
    // Starts every test's clock at the same value, so that only the Avanca calls move time and the
    // stability and retry waits can be hit to the millisecond.
    void SetUp() override { Sistema->DefineMonotonico(100000); }
    void Avanca(qint64 p_Ms) { Sistema->AvancaMonotonico(p_Ms); }
    // The file renamed over, stable, checked and found good.
    void NovoVerificado(TDecisaoTroca& p_Decisao, const TIdentidadeArquivo& p_Novo)
    {
        // An ASSERT inside this void helper leaves only the helper on failure, not the test that
        // called it.
        p_Decisao.Observa(p_Novo);
        Avanca(TDecisaoTroca::EstabilidadeMs);
        ASSERT_EQ(p_Decisao.Proximo(false), TPasso::Verifica);
        p_Decisao.Verificado(p_Novo, true);
    }

    // Pasta is declared before Sistema so it exists when Sistema is built from its path; swapping
    // the two members would hand Sistema the path of a folder not yet made.
    QTemporaryDir Pasta;
    TSistemaInstalado Sistema{Pasta.path()};
};

} // namespace

TEST_F(DecisaoTroca, ArquivoNovoEstavelEVerificadoReiniciaUmaVez)
{
    // The running file seen for a full minute is never a replacement; another inode becomes one to
    // check only after EstabilidadeMs unchanged, a pending check blocks a second one, and a good
    // answer gives a single Reinicia.
    TDecisaoTroca decisao(EmExecucao);
    decisao.Observa(EmExecucao);
    Avanca(60000);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada) << "the file that runs";

    const TIdentidadeArquivo novo = Arquivo(2);
    decisao.Observa(novo);
    Avanca(TDecisaoTroca::EstabilidadeMs - 1);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada) << "not stable yet";
    Avanca(1);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Verifica);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada) << "one check at a time";
    decisao.Verificado(novo, true);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Reinicia);
    // Each later file is observed, stable and found good, and still no second Reinicia comes: the
    // decision restarts once.
    for (int i = 0; i < 3; ++i) {
        Avanca(30000);
        decisao.Observa(Arquivo(10 + i));
        Avanca(TDecisaoTroca::EstabilidadeMs);
        decisao.Verificado(Arquivo(10 + i), true);
        EXPECT_EQ(decisao.Proximo(false), TPasso::Nada) << "a later replacement: no second restart";
    }
}

// Each case puts a shown ticket at some moment between the replacement and the look, then checks
// whether a verified file may restart now or must wait.
TEST_F(DecisaoTroca, MomentoDeSossego)
{
    struct TCaso
    {
        const char* Nome;
        int DesdeSubstituicaoMs; // from the replacement to the look
        int DesdeChamadaMs;      // from the last ticket shown to the look; -1: none
        bool Nova;               // that ticket was a new call
        int SomMs;               // its chime
        bool Ocupado;
        bool Reinicia;
    };
    // The cases expect a new call to hold off the restart for 5000 ms or for its chime, whichever
    // is longer (7000 ms of chime: Nada at 6000, Reinicia at 7000), a rotated ticket only for its
    // chime, any busy state always to hold it, and after 41000 ms only the chime still to hold it.
    const TCaso casos[] = {
        {"sem chamada", 3000, -1, false, 0, false, true},
        {"chamada nova há pouco", 6000, 4999, true, 1500, false, false},
        {"chamada nova há 5 s", 6000, 5000, true, 1500, false, true},
        {"campainha mais longa que o sossego", 10000, 6000, true, 7000, false, false},
        {"campainha longa terminada", 10000, 7000, true, 7000, false, true},
        {"rodízio com a campainha tocando", 3000, 1000, false, 1500, false, false},
        {"rodízio com a campainha terminada", 3000, 1500, false, 1500, false, true},
        {"voz ou outro reinício", 3000, -1, false, 0, true, false},
        {"esperou demais: basta a campainha acabar", 41000, 2000, true, 1500, false, true},
        {"esperou demais, mas a campainha toca", 41000, 1000, true, 1500, false, false},
        {"esperou demais, mas ocupado", 41000, -1, false, 0, true, false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TDecisaoTroca decisao(EmExecucao);
        const TIdentidadeArquivo novo = Arquivo(2);
        decisao.Observa(novo);
        // The call falls at this offset from the replacement; for "chamada nova há pouco" 6000 -
        // 4999 = 1001 ms, then 4999 ms pass before the look. With no call the whole span passes in
        // the second step.
        const int ateChamada = c.DesdeChamadaMs < 0 ? 0 : c.DesdeSubstituicaoMs - c.DesdeChamadaMs;
        Avanca(ateChamada);
        if (c.DesdeChamadaMs >= 0)
            decisao.ChamadaExibida(c.Nova, c.SomMs);
        Avanca(c.DesdeSubstituicaoMs - ateChamada);
        // A failed ASSERT here ends the whole test, not just this case.
        ASSERT_EQ(decisao.Proximo(false), TPasso::Verifica);
        decisao.Verificado(novo, true);
        EXPECT_EQ(decisao.Proximo(c.Ocupado), c.Reinicia ? TPasso::Reinicia : TPasso::Nada);
    }
}

TEST_F(DecisaoTroca, ArquivoMeioEscritoNaoServe)
{
    // A file not yet a program counts as a replacement but is never sent to a check; a program
    // refused as not answering is not checked again until its size or time changes, and the change
    // first needs its own stability wait.
    TDecisaoTroca decisao(EmExecucao);
    // Not a program yet (the header missing): never checked.
    decisao.Observa(Arquivo(2, 10, false));
    Avanca(120000);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada);
    EXPECT_TRUE(decisao.Substituido());
    // A program's header, the rest missing: it does not answer, and is left alone.
    const TIdentidadeArquivo truncado = Arquivo(2, 500);
    decisao.Observa(truncado);
    Avanca(TDecisaoTroca::EstabilidadeMs);
    ASSERT_EQ(decisao.Proximo(false), TPasso::Verifica);
    decisao.Verificado(truncado, false);
    EXPECT_TRUE(decisao.Recusado());
    Avanca(120000);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada);
    // Written to the end meanwhile: a new check, and the move.
    const TIdentidadeArquivo inteiro = Arquivo(2, 1000);
    decisao.Observa(inteiro);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada) << "just changed";
    Avanca(TDecisaoTroca::EstabilidadeMs);
    ASSERT_EQ(decisao.Proximo(false), TPasso::Verifica);
    decisao.Verificado(inteiro, true);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Reinicia);
}

TEST_F(DecisaoTroca, RespostaDeUmArquivoQueJaSaiuNaoConta)
{
    // The second file is observed while the first is being checked; the good answer for the first
    // then leads to no restart, and the second needs a check of its own before Reinicia.
    TDecisaoTroca decisao(EmExecucao);
    const TIdentidadeArquivo primeiro = Arquivo(2);
    decisao.Observa(primeiro);
    Avanca(TDecisaoTroca::EstabilidadeMs);
    ASSERT_EQ(decisao.Proximo(false), TPasso::Verifica);
    const TIdentidadeArquivo segundo = Arquivo(3);
    decisao.Observa(segundo); // renamed over while the first was checked
    decisao.Verificado(primeiro, true);
    Avanca(TDecisaoTroca::EstabilidadeMs);
    ASSERT_EQ(decisao.Proximo(false), TPasso::Verifica) << "the second is checked too";
    decisao.Verificado(segundo, true);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Reinicia);
}

TEST_F(DecisaoTroca, CaminhoVazioOuDeVoltaNaoEhNovaVersao)
{
    // A missing path (default identity) and a path that goes back to the running file both leave
    // the decision with no replacement at all.
    TDecisaoTroca decisao(EmExecucao);
    decisao.Observa(TIdentidadeArquivo()); // unlinked, not yet renamed
    Avanca(60000);
    EXPECT_FALSE(decisao.Substituido());
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada);
    decisao.Observa(Arquivo(2));
    decisao.Observa(EmExecucao); // the running file put back
    Avanca(60000);
    EXPECT_FALSE(decisao.Substituido());
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada);
}

TEST_F(DecisaoTroca, ReinicioQueFalhouVoltaAposUmMinuto)
{
    // After ReinicioFalhou, Reinicia comes back exactly NovaTentativaMs later, and once.
    TDecisaoTroca decisao(EmExecucao);
    NovoVerificado(decisao, Arquivo(2));
    ASSERT_EQ(decisao.Proximo(false), TPasso::Reinicia);
    decisao.ReinicioFalhou();
    Avanca(TDecisaoTroca::NovaTentativaMs - 1);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada);
    Avanca(1);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Reinicia);
    EXPECT_EQ(decisao.Proximo(false), TPasso::Nada);
}

TEST(ExecutavelCompleto, SoOArquivoEscritoAteOFim)
{
    // The test's own executable, through the Linux /proc link; the size check keeps the half and
    // header-only cases smaller than the whole.
    const QByteArray inteiro = LeArquivo("/proc/self/exe");
    ASSERT_GT(inteiro.size(), 4096);
    struct TCaso
    {
        const char* Nome;
        QByteArray Inicio;
        qint64 Tamanho;
        bool Completo;
    };
    // Only the whole size with a 64-byte start is complete; a smaller size, a shorter start, or a
    // start that is not ELF all fail.
    const TCaso casos[] = {
        {"inteiro", inteiro.left(64), inteiro.size(), true},
        {"sem o último byte", inteiro.left(64), inteiro.size() - 1, false},
        {"metade", inteiro.left(64), inteiro.size() / 2, false},
        {"só o cabeçalho", inteiro.left(64), 64, false},
        {"cabeçalho cortado", inteiro.left(40), inteiro.size(), false},
        {"não é ELF", QByteArray(64, 'x'), inteiro.size(), false},
    };
    for (const TCaso& c : casos)
        EXPECT_EQ(ExecutavelCompleto(c.Inicio, c.Tamanho), c.Completo) << c.Nome;
}

namespace {

// The display installed in a folder, and files renamed over it.
class VigiaPrograma : public ::testing::Test
{
protected:
    // Copies the built display program next to the test binary into this test's own folder.
    void SetUp() override { Programa = BancoTeste::InstalaPrograma(Pasta.path(), "tavor_monitor_senha"); }

    // The ASSERT leaves only this helper on failure; the caller goes on.
    void Substitui(const QByteArray& p_Conteudo) { ASSERT_TRUE(RenomeiaPorCima(Programa, p_Conteudo)); }

    QTemporaryDir Pasta;
    QString Programa;
};

} // namespace

TEST_F(VigiaPrograma, SoOProgramaInteiroQueRespondeLevaAoReinicio)
{
    TVigiaPrograma vigia(Programa, Programa);
    // Read through the lambda on each decision, so setting it later in the test takes effect
    // without telling the watcher.
    bool ocupado = false;
    vigia.DefineOcupado([&] { return ocupado; });
    QSignalSpy prontas(&vigia, &TVigiaPrograma::NovaVersaoPronta);
    QSignalSpy recusas(&vigia, &TVigiaPrograma::ArquivoRecusado);
    vigia.Inicia();
    const QByteArray inteiro = LeArquivo(Programa);
    ASSERT_GT(inteiro.size(), 100000);

    struct TSubstituto
    {
        const char* Nome;
        QByteArray Conteudo;
    };
    const TSubstituto ruins[] = {
        {"meio escrito", inteiro.left(inteiro.size() / 3)},
        {"script que responde como o programa", "#!/bin/sh\necho tavor_monitor_senha 9.9.9\n"},
        {"programa que cai", ProgramaComVersao("9.9.9.9")},
    };
    // Each bad file must bring its own new refusal, counted from the size before it, and no ready
    // signal may follow in the 1500 ms after.
    for (const TSubstituto& s : ruins) {
        SCOPED_TRACE(s.Nome);
        const qsizetype antes = recusas.size();
        Substitui(s.Conteudo);
        EXPECT_TRUE(Aguarda([&] { return recusas.size() > antes; }, 15000));
        QTest::qWait(1500);
        EXPECT_TRUE(prontas.isEmpty());
    }

    // The whole program, while something holds the display: not yet.
    ocupado = true;
    Substitui(inteiro);
    // Longer than the stability wait plus three search intervals, so the whole program has had
    // time to be found and checked while busy.
    QTest::qWait(TDecisaoTroca::EstabilidadeMs + 3 * TVigiaPrograma::ProcuraMs);
    EXPECT_TRUE(prontas.isEmpty());
    ocupado = false;
    // Once not busy, exactly one ready signal is expected; its first argument begins with the
    // program's name, as the program answers, and two more intervals bring no second one.
    ASSERT_TRUE(Aguarda([&] { return !prontas.isEmpty(); }, 15000));
    EXPECT_EQ(prontas.front().front().toString().section(' ', 0, 0), "tavor_monitor_senha");
    QTest::qWait(2 * TVigiaPrograma::ProcuraMs);
    EXPECT_EQ(prontas.size(), 1);
}

TEST_F(VigiaPrograma, ArquivoQueRodaNaoLevaAoReinicio)
{
    TVigiaPrograma vigia(Programa, Programa);
    QSignalSpy prontas(&vigia, &TVigiaPrograma::NovaVersaoPronta);
    QSignalSpy recusas(&vigia, &TVigiaPrograma::ArquivoRecusado);
    vigia.Inicia();
    // Its folder changes (a log, a temporary file) and the file is touched
    // by nobody: nothing to do.
    GravaArquivo(Pasta.filePath("outro.txt"), "x");
    QTest::qWait(TDecisaoTroca::EstabilidadeMs + 2 * TVigiaPrograma::ProcuraMs);
    EXPECT_TRUE(prontas.isEmpty());
    EXPECT_TRUE(recusas.isEmpty());
}
