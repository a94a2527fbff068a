/*
 * Table-driven gtest suites check the text helpers by comparing their results with expected
 * strings: name capitalisation, removal of characters that are not letters, the fill shortcut and
 * reading a typed time. Each row holds UTF-8 C strings that become QString through fromUtf8, so
 * accented letters compare as the same characters on both sides. The operator<< overloads let a
 * failing parameter print as its quoted input. The time rows encode the expectation in one string:
 * empty means a blank field, "x" means not valid, and anything else is the text FormataHora must
 * give back.
 */
#include "controls/untLib_VX_TratamentoTexto.h"

#include <gtest/gtest.h>

namespace {

// One table row: raw input and the exact text the helper must return, both UTF-8.
struct TCasoTexto
{
    const char* Entrada;
    const char* Esperado;
};

// gtest prints a failing parameter with this, so the report shows the input instead of the
// struct's bytes.
std::ostream& operator<<(std::ostream& p_Saida, const TCasoTexto& p_Caso)
{
    return p_Saida << '"' << p_Caso.Entrada << '"';
}

class Capitulacao : public ::testing::TestWithParam<TCasoTexto> {};

TEST_P(Capitulacao, EscreveNomesComoSeLeem)
{
    EXPECT_EQ(CapitulaNome(QString::fromUtf8(GetParam().Entrada)), QString::fromUtf8(GetParam().Esperado));
}

// The rows fix the rules: the state code is upper-cased only right after "-" or "/" and at the end
// of the word ("josé-pedro" stays "José-pedro"); particles such as "da", "dos" and "e" go
// lower-case; "BR" and Roman numerals go upper-case; runs of blanks collapse to one, but a leading
// blank is kept (" rua" gives " Rua"); after "d'" a plain letter is raised ("D'Oliveira") but an
// accented one is not ("D'ávila").
INSTANTIATE_TEST_SUITE_P(
    Tabela, Capitulacao,
    ::testing::Values(TCasoTexto{"rua xv de novembro", "Rua XV de Novembro"},
                      TCasoTexto{"campo grande/ms", "Campo Grande/MS"},
                      // the state code needs "-" or "/" right before it
                      TCasoTexto{"campo grande - ms", "Campo Grande - Ms"},
                      TCasoTexto{"são paulo-sp", "São Paulo-SP"},
                      // ... and must end the word
                      TCasoTexto{"josé-pedro", "José-pedro"},
                      TCasoTexto{"rua a/base aérea", "Rua A/base Aérea"},
                      TCasoTexto{"JOSÉ DA SILVA E SOUZA", "José da Silva e Souza"},
                      TCasoTexto{"pedro dos santos das neves do rio", "Pedro dos Santos das Neves do Rio"},
                      TCasoTexto{"maria d'oliveira d'avila", "Maria D'Oliveira D'Avila"},
                      TCasoTexto{"joão d'ávila", "João D'ávila"},
                      TCasoTexto{"rodovia br 101", "Rodovia BR 101"},
                      TCasoTexto{"br 116 km 20", "BR 116 Km 20"},
                      TCasoTexto{"dom pedro ii", "Dom Pedro II"},
                      TCasoTexto{"papa pio xii", "Papa Pio XII"},
                      TCasoTexto{"luís xiv rei", "Luís XIV Rei"},
                      TCasoTexto{"henrique viii e joão vi", "Henrique VIII e João VI"},
                      TCasoTexto{"rua   três    brancos", "Rua Três Brancos"},
                      // typed so far: the "e" is lower-cased once a word follows it
                      TCasoTexto{"ana e", "Ana E"},
                      TCasoTexto{" rua", " Rua"},
                      TCasoTexto{"a", "A"},
                      TCasoTexto{"", ""}));

class Letras : public ::testing::TestWithParam<TCasoTexto> {};

TEST_P(Letras, RemoveOQueNaoEhLetra)
{
    const QString entrada = QString::fromUtf8(GetParam().Entrada);
    const QString esperado = QString::fromUtf8(GetParam().Esperado);
    EXPECT_EQ(RemoveCaracteresNaoPermitidos(entrada), esperado);
    // The check must agree with the removal: it is true exactly when removing changes the text,
    // e.g. "Rua 1" becomes "Rua ", so the check is true.
    EXPECT_EQ(ContemCaracteresNaoPermitidos(entrada), entrada != esperado);
}

// Apostrophe, hyphen, blanks and accented letters such as "ç" and "ë" stay; digits, punctuation,
// the tab and "ÿ" are dropped.
INSTANTIATE_TEST_SUITE_P(Tabela, Letras,
                         ::testing::Values(TCasoTexto{"José D'Ávila-Souza", "José D'Ávila-Souza"},
                                           TCasoTexto{"ÑANDU ção zoë", "ÑANDU ção zoë"},
                                           TCasoTexto{"Rua 1", "Rua "},
                                           TCasoTexto{"ação!", "ação"},
                                           TCasoTexto{"a_b.c,d", "abcd"},
                                           TCasoTexto{"André\tX", "AndréX"},
                                           TCasoTexto{"ÿ", ""},
                                           TCasoTexto{"", ""}));

TEST(Letras, MensagemTrazOTrechoRecusado)
{
    // The message is a fixed sentence, then CRLF, then the refused text itself.
    EXPECT_EQ(MensagemCaracteresNaoPermitidos("1"), QString::fromUtf8("O texto contém caracteres não permitidos:\r\n1"));
}

TEST(AtalhoPreenchimento, AsteriscoEPontoPreenchemOTamanho)
{
    struct TCaso
    {
        QString Texto;
        int Tamanho;
        std::optional<QString> Esperado;
    };
    // "*" repeats up to the size; "." alternates with "-" and is cut at the size, so 5 gives
    // ".-.-." and 4 gives ".-.-". Size 0, a longer text, any other text or an empty text gives no
    // value.
    const TCaso casos[] = {
        {"*", 5, "*****"}, {".", 5, ".-.-."}, {".", 4, ".-.-"}, {".", 1, "."},   {"*", 1, "*"},
        {"*", 0, {}},      {".", 0, {}},      {"**", 5, {}},    {"a", 5, {}},    {"", 5, {}},
    };
    // A plain loop, not a parameterised suite, so the text and size are streamed to tell which row
    // failed.
    for (const TCaso& caso : casos)
        EXPECT_EQ(TextoAtalhoPreenchimento(caso.Texto, caso.Tamanho), caso.Esperado)
            << caso.Texto.toStdString() << " " << caso.Tamanho;
}

struct TCasoHora
{
    const char* Texto;
    TFormatoHora Formato;
    const char* Esperado; // "" empty, "x" not valid, else the time written in full
};

std::ostream& operator<<(std::ostream& p_Saida, const TCasoHora& p_Caso)
{
    return p_Saida << '"' << p_Caso.Texto << '"';
}

class Hora : public ::testing::TestWithParam<TCasoHora> {};

TEST_P(Hora, LeAsPosicoesFixas)
{
    const TCasoHora caso = GetParam();
    const THoraDigitada lida = LeHora(caso.Texto, caso.Formato);
    const QString esperado = caso.Esperado;
    // A blank field is valid and empty, and carries no time.
    if (esperado.isEmpty()) {
        EXPECT_TRUE(lida.Vazia);
        EXPECT_TRUE(lida.Valida());
        EXPECT_FALSE(lida.Hora);
    } else if (esperado == "x") {
        EXPECT_FALSE(lida.Valida());
        EXPECT_FALSE(lida.Vazia);
    } else {
        ASSERT_TRUE(lida.Hora);
        // The time read is checked by formatting it back: "7 :3 " must give "07:03".
        EXPECT_EQ(FormataHora(*lida.Hora, caso.Formato), esperado);
    }
}

constexpr auto HM = TFormatoHora::fhHoraMin;
constexpr auto HMS = TFormatoHora::fhHrMinSeg;

// With fixed positions "7:5" is not a time, while " 7: 5" is; with hours, minutes and seconds,
// "07:03" with no seconds reads as 07:03:00, and with hours and minutes only, the seconds of
// "07:03:59" are dropped.
INSTANTIATE_TEST_SUITE_P(
    Tabela, Hora,
    ::testing::Values(TCasoHora{"  :  ", HM, ""}, TCasoHora{"", HM, ""}, TCasoHora{":", HM, ""},
                      TCasoHora{"  :  :  ", HMS, ""}, TCasoHora{"07:03", HM, "07:03"}, TCasoHora{"7 :3 ", HM, "07:03"},
                      TCasoHora{"9 :5 ", HM, "09:05"},
                      // the positions hold even with a blank in front
                      TCasoHora{" 7:35", HM, "07:35"}, TCasoHora{" 7: 5", HM, "07:05"},
                      TCasoHora{"00:00", HM, "00:00"}, TCasoHora{"23:59", HM, "23:59"}, TCasoHora{"24:10", HM, "x"},
                      TCasoHora{"25:00", HM, "x"}, TCasoHora{"12:60", HM, "x"}, TCasoHora{"12:  ", HM, "x"},
                      TCasoHora{"  :30", HM, "x"}, TCasoHora{"7:5", HM, "x"},
                      // not digits: not a time (never midnight)
                      TCasoHora{"ab:cd", HM, "x"}, TCasoHora{"1a:30", HM, "x"}, TCasoHora{"-1:30", HM, "x"},
                      TCasoHora{"+7:30", HM, "x"}, TCasoHora{"07:03:  ", HMS, "07:03:00"},
                      TCasoHora{"07:03", HMS, "07:03:00"}, TCasoHora{"07:03:59", HMS, "07:03:59"},
                      TCasoHora{"7 :3 :9 ", HMS, "07:03:09"}, TCasoHora{"07:03:60", HMS, "x"},
                      TCasoHora{"07:03:x ", HMS, "x"}, TCasoHora{"07:03:59", HM, "07:03"}));

} // namespace
