#include "comum/AmbienteJanela.h"

namespace {

// What the window shows after one display update.
struct TQuadro
{
    QString Senha, Mesa, Banner, Local;
    QString Ult[3], UltMesa[3], UltPref[3];
};

TQuadro Fotografa(const TFrmPrincipal& j)
{
    return {j.PnlNumeroSenha->Caption(), j.PnlNumeroMesa->Caption(), j.PnlPreferencial->Caption(),
            j.LblLocal->Caption(),
            {j.LblUltSenha1->Caption(), j.LblUltSenha2->Caption(), j.LblUltSenha3->Caption()},
            {j.LblUltMesa1->Caption(), j.LblUltMesa2->Caption(), j.LblUltMesa3->Caption()},
            {j.lblpPreferencial1->Caption(), j.lblpPreferencial2->Caption(), j.lblpPreferencial3->Caption()}};
}

} // namespace

class Poller : public AmbienteJanela
{
protected:
    // Records every update that shows a ticket, until p_Quantos were seen.
    std::vector<TQuadro> Grava(int p_Quantos)
    {
        std::vector<TQuadro> quadros;
        auto conexao = QObject::connect(Janela.get(), &TFrmPrincipal::TelaAtualizada, Janela.get(), [&] {
            if (!Janela->PnlNumeroSenha->Caption().isEmpty())
                quadros.push_back(Fotografa(*Janela));
        });
        QElapsedTimer relogio;
        relogio.start();
        while (int(quadros.size()) < p_Quantos && relogio.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(conexao);
        EXPECT_GE(int(quadros.size()), p_Quantos) << "the display stopped updating";
        while (int(quadros.size()) < p_Quantos)
            quadros.push_back({});
        return quadros;
    }
};

TEST_F(Poller, DuasSenhasAlternamComSomEHistorico)
{
    Chama(1, "A", 7, 0, 1); // preferential, first in each cycle
    Chama(2, "B", 12, 1, 2);
    AbreJanela();
    const auto quadros = Grava(6);
    // Skip to the first A so that the pattern is A, B, A, B...
    size_t inicio = 0;
    while (quadros[inicio].Senha != "A-7")
        ++inicio;
    ASSERT_LE(inicio + 4, quadros.size());
    const TQuadro& a = quadros[inicio + 2];
    const TQuadro& b = quadros[inicio + 3];
    EXPECT_EQ(a.Senha, "A-7");
    EXPECT_EQ(a.Mesa, "01");
    EXPECT_EQ(a.Banner, "PREFERENCIAL");
    EXPECT_EQ(a.Local, " Mesa");
    // Row 1: the call shown before; row 2: the one before it; row 3 equals row 1: empty.
    EXPECT_EQ(a.Ult[0], "B-12");
    EXPECT_EQ(a.UltMesa[0], "Guichê 123");
    EXPECT_EQ(a.UltPref[0], "");
    EXPECT_EQ(a.Ult[1], "A-7");
    EXPECT_EQ(a.UltMesa[1], "Mesa 01");
    EXPECT_EQ(a.UltPref[1], "Preferencial");
    EXPECT_EQ(a.Ult[2], "");
    EXPECT_EQ(a.UltMesa[2], "");
    EXPECT_EQ(b.Senha, "B-12");
    EXPECT_EQ(b.Mesa, "12"); // at most two characters of the desk number
    EXPECT_EQ(b.Banner, "");
    EXPECT_EQ(b.Local, " Guichê");
    EXPECT_EQ(b.Ult[0], "A-7");
    EXPECT_EQ(b.UltPref[0], "Preferencial");
    // Every change of ticket played the chime from the program's folder.
    EXPECT_GE((*Sistema)->QuantidadeSons(), 6);
    EXPECT_EQ((*Sistema)->Sons.front(), Pasta.filePath("senha.wav"));
}

TEST_F(Poller, UmaSenhaTocaUmaVezSemRepetir)
{
    Chama(1, "C", 3, 1, 1);
    AbreJanela();
    const auto quadros = Grava(4);
    EXPECT_EQ((*Sistema)->QuantidadeSons(), 1);
    const TQuadro& ultimo = quadros.back();
    EXPECT_EQ(ultimo.Senha, "C-3");
    EXPECT_EQ(ultimo.Ult[0], "C-3");
    EXPECT_EQ(ultimo.Ult[1], "");
    EXPECT_EQ(ultimo.Ult[2], "");
}

TEST_F(Poller, RepetirSomTocaEmCadaChamada)
{
    EscreveConfiguracao("REPETIR_SOM", "S");
    Chama(1, "C", 3, 1, 1);
    AbreJanela();
    const auto quadros = Grava(4);
    EXPECT_GE((*Sistema)->QuantidadeSons(), int(quadros.size()));
}

TEST_F(Poller, MudancasNoBancoAparecemNoProximoCiclo)
{
    Chama(1, "A", 1, 1, 1);
    AbreJanela();
    ASSERT_TRUE(EsperaSenha("A-1"));
    // A second desk calls; the first ticket goes back to the queue.
    Chama(2, "B", 2, 1, 2);
    Conexao->Executa("UPDATE ATEND_SENHA SET CODATEND_TERM = NULL, STATUS = 'A' WHERE CODATEND_SENHA = 1");
    ASSERT_TRUE(EsperaSenha("B-2"));
    const auto quadros = Grava(3);
    for (const TQuadro& q : quadros)
        EXPECT_EQ(q.Senha, "B-2");
    // Finished: nothing is called, the panels empty, the history stays.
    Conexao->Executa("UPDATE ATEND_SENHA SET STATUS = 'F' WHERE CODATEND_SENHA = 2");
    QTRY_COMPARE_WITH_TIMEOUT(Janela->PnlNumeroSenha->Caption(), QString(), 5000);
    QTest::qWait(300);
    EXPECT_EQ(Janela->PnlNumeroSenha->Caption(), "");
    EXPECT_EQ(Janela->PnlNumeroMesa->Caption(), "");
    EXPECT_EQ(Janela->PnlPreferencial->Caption(), "");
    EXPECT_EQ(Janela->LblUltSenha1->Caption(), "B-2");
    EXPECT_EQ(Janela->LblLocal->Caption(), " Guichê");
}

TEST_F(Poller, TerminalSemLocalNemMesa)
{
    Chama(1, "D", 4, 1, 3); // terminal row with NULL location and desk
    Chama(2, "E", 5, 1, 99); // terminal that does not exist
    AbreJanela();
    const auto quadros = Grava(4);
    for (const TQuadro& q : quadros) {
        EXPECT_EQ(q.Local, " ");
        EXPECT_EQ(q.Mesa, "");
        if (q.Ult[0] == "D-4" || q.Ult[0] == "E-5") {
            EXPECT_EQ(q.UltMesa[0], " ");
        }
    }
}

TEST_F(Poller, FiltroDeSiglasDaEstacao)
{
    EscreveConfiguracao("TIPO_SENHA", "B");
    Chama(1, "A", 1, 0, 1);
    Chama(2, "B", 2, 1, 2);
    AbreJanela();
    for (const TQuadro& q : Grava(3))
        EXPECT_EQ(q.Senha, "B-2");
}

TEST_F(Poller, SenhasDeOutroDiaNaoAparecem)
{
    Conexao->Executa(BancoTeste::InsereSenha(1, "Z", 9, 1, "A", "1", "2020-01-01"));
    Chama(2, "A", 1, 1, 1);
    AbreJanela();
    for (const TQuadro& q : Grava(3))
        EXPECT_EQ(q.Senha, "A-1");
}

TEST_F(Poller, ParadaDuranteAPausaNaoMostraOutraSenha)
{
    (*Sistema)->DivisorEspera = 4; // a pause of 250 ms per ticket
    Chama(1, "A", 1, 1, 1);
    Chama(2, "B", 2, 1, 2);
    AbreJanela();
    ASSERT_TRUE(EsperaSenha("A-1"));
    Janela->gv_PararThread = true;
    QTRY_COMPARE_WITH_TIMEOUT(ThChamaSenha::Ativos(), 0, 5000);
    EXPECT_EQ(Janela->PnlNumeroSenha->Caption(), "A-1");
}

TEST_F(Poller, ConsultaQueFalhaEhTentadaDeNovo)
{
    // The first query fails (no table yet); once it exists, polling finds the call.
    Conexao->Executa(QStringList{"DROP TRIGGER TRG_ATEND_SENHA_CHAMADA", "DROP INDEX IX_ATEND_SENHA_DATA_STATUS",
                                 "DROP INDEX UQ_ATEND_SENHA_NUMERO"});
    Conexao->Executa("ALTER TABLE ATEND_SENHA ALTER COLUMN STATUS TO STATUS_ANTIGO");
    AbreJanela();
    ASSERT_FALSE(MensagensRecebidas().empty());
    EXPECT_TRUE(MensagensRecebidas().front().Texto.startsWith("Erro ao abrir consulta:"));
    Conexao->Executa("ALTER TABLE ATEND_SENHA ALTER COLUMN STATUS_ANTIGO TO STATUS");
    Chama(1, "A", 1, 1, 1);
    EXPECT_TRUE(EsperaSenha("A-1"));
}
