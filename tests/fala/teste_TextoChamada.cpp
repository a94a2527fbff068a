#include "comum/SistemaTeste.h"
#include "fala/untConfigFala.h"
#include "fala/untSintetizadorFala.h"
#include "fala/untTextoChamada.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TextoChamada, TabelaDeLinhas)
{
    struct TCaso
    {
        TChamadaFalada Linha;
        QString Texto;
    };
    const TCaso casos[] = {
        {{"F", "32", "Guichê", "7"}, "Senha F 32, Guichê 7"},
        // Vowels that alone would be read as words.
        {{"A", "1", "Mesa", "02"}, "Senha á 1, Mesa 2"},
        {{"E", "5", "Mesa", "1"}, "Senha éh 5, Mesa 1"},
        {{"O", "10", "Mesa", "1"}, "Senha ó 10, Mesa 1"},
        // Blanks around and inside, leading zeros, lower case.
        {{" f ", "007", "  Sala  de   Atendimento ", " 12 "}, "Senha F 7, Sala de Atendimento 12"},
        {{"F", "0", "Guichê", "00"}, "Senha F 0, Guichê 0"},
        // Each letter its own word; accents kept; letters in a desk spelled.
        {{"AB", "123", "Recepção", ""}, "Senha á B 123, Recepção"},
        {{"ç", "4", "Balcão", "A3"}, "Senha Ç 4, Balcão á 3"},
        {{"P2", "15", "Caixa", "3"}, "Senha P 2 15, Caixa 3"},
        {{"F-", "32", "Guichê", "7"}, "Senha F 32, Guichê 7"},
        // An empty location or desk leaves its part out.
        {{"F", "32", "", "7"}, "Senha F 32, 7"},
        {{"F", "32", "Guichê", ""}, "Senha F 32, Guichê"},
        {{"F", "32", "  ", " "}, "Senha F 32"},
        {{"", "32", "Guichê", "7"}, "Senha 32, Guichê 7"},
        // No ticket: nothing to say.
        {{"", "", "Guichê", "7"}, ""},
        {{" - ", " ", "Guichê", "7"}, ""},
    };
    for (const TCaso& caso : casos)
        EXPECT_EQ(TextoAnuncio(caso.Linha), caso.Texto)
            << caso.Linha.Sigla.toStdString() << "|" << caso.Linha.Numero.toStdString() << "|"
            << caso.Linha.Local.toStdString() << "|" << caso.Linha.Mesa.toStdString();
}

// Read by the real voice: every letter of a ticket is a stressed word of its
// own (its name), never an unstressed article or conjunction.
TEST(TextoChamada, CadaLetraDitaPeloNome)
{
    TSintetizadorEspeak voz;
    for (char letra = 'A'; letra <= 'Z'; ++letra) {
        const QString fonemas = voz.Fonemas(TextoAnuncio({QString(QChar(letra)), "5", "", ""}));
        const QStringList palavras = fonemas.split(u' ', Qt::SkipEmptyParts);
        ASSERT_EQ(palavras.size(), 3) << letra << ": " << fonemas.toStdString();
        EXPECT_TRUE(palavras[1].contains(u'\'')) << letra << ": " << fonemas.toStdString();
    }
    // Numbers are read as numbers: 32 is "trinta e dois", not "três dois".
    EXPECT_TRUE(voz.Fonemas(TextoAnuncio({"F", "032", "Guichê", "07"})).contains("tR'iNt&id'oIs"));
    EXPECT_FALSE(voz.Fonemas(TextoAnuncio({"F", "032", "Guichê", "07"})).contains("z'E"));
}

namespace {

QString EscreveIni(const QTemporaryDir& p_Pasta, const QByteArray& p_Conteudo)
{
    const QString caminho = p_Pasta.filePath("ROZERERO.ini");
    QFile arquivo(caminho);
    arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate);
    arquivo.write(p_Conteudo);
    return caminho;
}

} // namespace

TEST(ConfigFala, TabelaDeValores)
{
    struct TCaso
    {
        QByteArray Conteudo;
        bool Falar;
        int Volume;
    };
    const TCaso casos[] = {
        {"", false, 100},
        {"[MONITOR]\r\nTIPO_SENHA=A,B\r\n", false, 100},
        {"[MONITOR]\r\nFALAR_CHAMADA=S\r\nVOLUME_FALA=40\r\n", true, 40},
        {"[monitor]\r\nfalar_chamada = S \r\nvolume_fala= 0\r\n", true, 0},
        {"[MONITOR]\r\nFALAR_CHAMADA=s\r\nVOLUME_FALA=150\r\n", false, 100},
        {"[MONITOR]\r\nFALAR_CHAMADA=SIM\r\nVOLUME_FALA=-5\r\n", false, 0},
        {"[MONITOR]\r\nFALAR_CHAMADA=N\r\nVOLUME_FALA=abc\r\n", false, 100},
        {"[MONITOR]\r\nVOLUME_FALA=99999999999\r\n", false, 100},
        {"[OUTRA]\r\nFALAR_CHAMADA=S\r\nVOLUME_FALA=10\r\n", false, 100},
    };
    QTemporaryDir pasta;
    for (const TCaso& caso : casos) {
        const TConfigFala config = LeConfigFala(EscreveIni(pasta, caso.Conteudo));
        EXPECT_EQ(config.FalarChamada, caso.Falar) << caso.Conteudo.toStdString();
        EXPECT_EQ(config.VolumeFala, caso.Volume) << caso.Conteudo.toStdString();
    }
}

TEST(ConfigFala, LidaAoLadoDoPrograma)
{
    QTemporaryDir pasta;
    TSistemaInstalado sistema(pasta.path());
    EXPECT_FALSE(LeConfigFala().FalarChamada); // no file at all
    EXPECT_EQ(LeConfigFala().VolumeFala, 100);
    EscreveIni(pasta, "[MONITOR]\nFALAR_CHAMADA=S\nVOLUME_FALA=70\n");
    EXPECT_TRUE(LeConfigFala().FalarChamada);
    EXPECT_EQ(LeConfigFala().VolumeFala, 70);
}
