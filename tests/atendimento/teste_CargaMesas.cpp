// Desks at work on one queue at the same moment, each command a real
// tavor_mesa process on one embedded database: a few seconds of the load the
// benchmark keeps up for longer.
#include "TCargaMesas.h"
#include "comum/BancoTeste.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CargaMesas, SeisMesasNumaFilaSoSemFalhasNemSenhaRepetida)
{
    QTemporaryDir pasta;
    TConfiguracaoCarga configuracao;
    configuracao.Programa = BancoTeste::InstalaPrograma(pasta.path(), "tavor_mesa");
    configuracao.Ambiente = BancoTeste::AmbientePrograma();
    // A name with a quote, as desks may be named: the set-up stores it as it is.
    configuracao.Terminais = {"MESA01", "MESA02", "MESA03", "MESA04", "MESA05", "MESA D'AGUA"};
    configuracao.Duracao = std::chrono::seconds(10);
    const QString banco = BancoTeste::CriaBanco(pasta.path());
    ASSERT_TRUE(TCargaMesas::EscreveConexao(pasta.path(), banco));
    BancoTeste::TConexao(banco).Executa(TCargaMesas::Preparacao(configuracao));

    const TResultadoCarga resultado = TCargaMesas::Executa(configuracao, banco, QString());
    EXPECT_EQ(resultado.Falhas, 0) << resultado.Relatorio().toStdString();
    EXPECT_TRUE(resultado.NumerosRepetidos.isEmpty()) << resultado.Relatorio().toStdString();
    EXPECT_TRUE(resultado.SenhasEmDuasMesas.isEmpty()) << resultado.Relatorio().toStdString();
    // The desks did work the queue.
    EXPECT_GE(resultado.Emissoes, 6) << resultado.Relatorio().toStdString();
    EXPECT_GT(resultado.Chamadas, 0) << resultado.Relatorio().toStdString();
    EXPECT_GT(resultado.Finalizadas + resultado.Liberadas + resultado.Ausentes, 0);
}
