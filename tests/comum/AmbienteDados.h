// A program folder of its own with a real database, the two data modules
// wired as at start-up, and every message and log line caught.
#pragma once

#include "BancoTeste.h"
#include "SistemaTeste.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untFirebird.h"
#include "data/untInfoConexao.h"
#include "RelatorTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

class AmbienteDados : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pasta.isValid());
        Sistema = std::make_unique<TSistemaInstalado>(Pasta.path());
        TInfoConexao::Reinicia(); // its first use reads this test's folder
        Relator = std::make_unique<TRelatorTeste>();
    }

    void TearDown() override
    {
        DMClient.reset();
        DMServer.reset();
        Relator.reset();
        gv_BancoDados.clear();
        Sistema.reset();
    }

    // Creates the database, the connection file and the modules, and connects.
    void Conecta(const QString& p_Servidor = QString(), const QString& p_Banco = QString(),
                 const QString& p_Senha = QString())
    {
        Banco = p_Banco.isEmpty() ? BancoTeste::CriaBanco(Pasta.path()) : p_Banco;
        BancoTeste::EscreveConexao(Pasta.path(), p_Servidor, Banco, p_Senha);
        gv_BancoDados.clear();
        DMServer = std::make_unique<TDMServer>();
        DMClient = std::make_unique<TDMClient>();
        gv_LocalConnection = &DMServer->LocalConnectionCS;
        gv_SQLConnection = &DMClient->DTSNPConexao;
        gv_BancoDados = "CARREGAR";
        Conectado = TFirebird::CriaConexao(DMServer->SQLConnectionServer, "ISO8859_1", false, QString(), true);
    }

    QString Log() const
    {
        QFile arquivo(Pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
        arquivo.open(QIODevice::ReadOnly);
        return QString::fromLatin1(arquivo.readAll());
    }

    std::vector<TMensagem> MensagensRecebidas() { return Relator->Mensagens(); }

    QTemporaryDir Pasta;
    std::unique_ptr<TSistemaInstalado> Sistema;
    std::unique_ptr<TDMServer> DMServer;
    std::unique_ptr<TDMClient> DMClient;
    QString Banco;
    bool Conectado = false;
    std::unique_ptr<TRelatorTeste> Relator;
};

// Connected modules, and a connection of the test's own to the same database.
class AmbienteConectado : public AmbienteDados
{
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        Conecta();
        ASSERT_TRUE(Conectado);
        Conexao = std::make_unique<BancoTeste::TConexao>(Banco);
    }
    void TearDown() override
    {
        Conexao.reset();
        AmbienteDados::TearDown();
    }
    std::unique_ptr<BancoTeste::TConexao> Conexao;
};
