// Desks at work on one queue at the same moment, each command a real
// tavor_mesa process on one embedded database: a few seconds of the load the
// benchmark keeps up for longer.
#include "TCargaMesas.h"
#include "comum/BancoTeste.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CargaMesas, SeisMesasNumaFilaSoSemFalhasNemSenhaRepetida)
{
    QTemporaryDir pasta;
    TConfiguracaoCarga configuracao;
    configuracao.Programa = BancoTeste::InstalaPrograma(pasta.path(), "tavor_mesa");
    configuracao.Ambiente = BancoTeste::AmbientePrograma();
    configuracao.Terminais = {"MESA01", "MESA02", "MESA03", "MESA04", "MESA05", "MESA06"};
    configuracao.Duracao = std::chrono::seconds(10);
    const QString banco = BancoTeste::CriaBanco(pasta.path());
    // The log on, for the count of tries again.
    QFile ini(QDir(pasta.path()).filePath("TAVOR_CLIENTE.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[CLIENTE]\r\nSERVIDOR=\r\nBANCO=%1\r\n[GERAL]\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO=%2\r\n")
                  .arg(banco, QDate::currentDate().toString("dd/MM/yyyy"))
                  .toUtf8());
    ini.close();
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
