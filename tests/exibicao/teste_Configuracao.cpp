/*
 * Tests how TFrmConfigMonitor reads the MONITOR section of ROZERERO.ini in the installed folder
 * and how GravaConfiguracoes writes it. Pasta, Sistema and Dialogo are built in declaration order,
 * so the folder exists and the system points at it before the dialog is made. Every getter reads
 * the file anew, so rewriting it with Escreve changes the next result without rebuilding the
 * dialog.
 */
#include "comum/SistemaTeste.h"
#include "display/ConfigMonitor.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class Configuracao : public ::testing::Test
{
protected:
    void Escreve(const QByteArray& p_Conteudo)
    {
        QFile arquivo(Pasta.filePath("ROZERERO.ini"));
        arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate);
        arquivo.write(p_Conteudo);
    }
    QTemporaryDir Pasta;
    TSistemaInstalado Sistema{Pasta.path()};
    TFrmConfigMonitor Dialogo;
};

TEST_F(Configuracao, SemArquivoTudoPadrao)
{
    EXPECT_EQ(Dialogo.TipoSenhaMonitor(), "");
    EXPECT_EQ(Dialogo.StatusSom(), "N");
    EXPECT_EQ(Dialogo.StatusDesligar(), "N");
    EXPECT_EQ(Dialogo.HoraEncerraDesliga(), "00:00");
    EXPECT_EQ(Dialogo.MensagemRodape(), "");
    EXPECT_EQ(Dialogo.VelocidadeMSGRodape(), 30);
    EXPECT_EQ(Dialogo.IncVelocidadeMSGRodape(), 1);
}

TEST_F(Configuracao, NumerosComTextoRuimVoltamAoPadrao)
{
    struct Caso { const char* valor; int velocidade; int passo; };
    // Text that is not a number, spaces only, or a value too large for int gives the defaults 30
    // and 1. Negative numbers and zero are kept, and spaces around a number are ignored.
    const Caso casos[] = {{"abc", 30, 1}, {"-5", -5, -5}, {"0", 0, 0}, {"99999999999", 30, 1}, {" ", 30, 1},
                          {" 15 ", 15, 15}};
    for (const Caso& c : casos) {
        Escreve(QByteArray("[MONITOR]\r\nVELOCIDADE_MSG_RODAPE=") + c.valor + "\r\nINC_VELOCIDADE_MSG_RODAPE=" + c.valor
                + "\r\n");
        EXPECT_EQ(Dialogo.VelocidadeMSGRodape(), c.velocidade) << c.valor;
        EXPECT_EQ(Dialogo.IncVelocidadeMSGRodape(), c.passo) << c.valor;
    }
}

TEST_F(Configuracao, TextosComoEstaoNoArquivoLidosACadaChamada)
{
    // Section and key names match regardless of case, and values come back as written, so
    // lowercase "s" stays. Unknown keys are ignored, and each accented byte is read as one
    // character.
    Escreve("[monitor]\r\ntipo_senha=AB\r\nREPETIR_SOM=s\r\nCHAVE_DESCONHECIDA=1\r\nMENSAGEM_RODAPE=Aten\xE7\xE3o: "
            "hor\xE1rio especial\r\n");
    EXPECT_EQ(Dialogo.TipoSenhaMonitor(), "AB");
    EXPECT_EQ(Dialogo.StatusSom(), "s");
    EXPECT_EQ(Dialogo.MensagemRodape(), "Atenção: horário especial");
    const QByteArray longa(5000, 'x');
    // A 5000-character value comes back whole.
    Escreve("[MONITOR]\r\nMENSAGEM_RODAPE=" + longa + "\r\n");
    EXPECT_EQ(Dialogo.MensagemRodape(), QString(longa));
}

TEST_F(Configuracao, GravaAsSeteChavesNaOrdemEMantemORestante)
{
    // Other sections are kept as they were. MONITOR is appended after a blank line, its keys in a
    // fixed order, with booleans written as S or N.
    Escreve("[OUTRA]\r\nX=1\r\n");
    TConfiguracoesMonitor configuracoes{.TipoSenha = "A,B",
                                        .RepetirSom = true,
                                        .EncerrarDesligar = true,
                                        .HoraEncerra = "18:30",
                                        .MensagemRodape = "Bom dia",
                                        .Velocidade = 35,
                                        .IncVelocidade = 2,
                                        .FalarChamada = true,
                                        .VolumeFala = 70};
    TFrmConfigMonitor::GravaConfiguracoes(configuracoes);
    QFile arquivo(Pasta.filePath("ROZERERO.ini"));
    arquivo.open(QIODevice::ReadOnly);
    EXPECT_EQ(arquivo.readAll(), "[OUTRA]\r\nX=1\r\n\r\n[MONITOR]\r\nTIPO_SENHA=A,B\r\nREPETIR_SOM=S\r\n"
                                 "ENCERRAR_DESLIGAR=S\r\nHORA_ENCERRA=18:30\r\nMENSAGEM_RODAPE=Bom dia\r\n"
                                 "VELOCIDADE_MSG_RODAPE=35\r\nINC_VELOCIDADE_MSG_RODAPE=2\r\nFALAR_CHAMADA=S\r\n"
                                 "VOLUME_FALA=70\r\n");
    // The dialog sees the new value at once, with no reload step.
    EXPECT_EQ(Dialogo.VelocidadeMSGRodape(), 35);

    // Without shutdown the hour is written empty, whatever the field held.
    configuracoes.EncerrarDesligar = false;
    configuracoes.FalarChamada = false;
    TFrmConfigMonitor::GravaConfiguracoes(configuracoes);
    arquivo.close(); // the file was replaced, not rewritten in place
    arquivo.open(QIODevice::ReadOnly);
    const QByteArray gravado = arquivo.readAll();
    EXPECT_TRUE(gravado.contains("\r\nENCERRAR_DESLIGAR=N\r\nHORA_ENCERRA=\r\n")) << gravado.toStdString();
    EXPECT_TRUE(gravado.contains("\r\nFALAR_CHAMADA=N\r\n")) << gravado.toStdString();
}
