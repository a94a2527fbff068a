/*
 * Exercises the checks from untValidaDocumentos: CNPJ and CPF check digits, the serventia code,
 * state IBGE prefixes and city IBGE codes. Tables pair an input with its expected verdict. A
 * TRelatorTeste created per case collects the messages each call reports, so each test checks both
 * the verdict and which message, if any, was shown. Extra CNPJ and CPF cases are generated by
 * computing check digits locally with Digito and then changing one digit.
 */
#include "ImprimeTexto.h"
#include "comum/RelatorTeste.h"

#include "mapping/untValidaDocumentos.h"

#include <gtest/gtest.h>

namespace {

// The check digit the usual way round: weights 2, 3, ... from the rightmost
// digit (starting over after p_PesoMaximo), and (sum × 10) mod 11 mod 10.
int Digito(const QString& p_Digitos, int p_PesoMaximo)
{
    // For CPF base 111444777 the digits from the right, times weights 2 to 10, sum to 162. 1620
    // mod 11 is 3, giving the first digit 3. Repeating over 1114447773 with weights 2 to 11 gives
    // 2040 mod 11 = 5, hence 111.444.777-35.
    int soma = 0;
    int peso = 2;
    for (int i = int(p_Digitos.size()) - 1; i >= 0; --i) {
        soma += p_Digitos[i].digitValue() * peso;
        // CNPJ weights run 2 to 9 and restart at 2. For the 10-digit CPF input the weights reach
        // 11 exactly once, so they never restart.
        peso = peso == p_PesoMaximo ? 2 : peso + 1;
    }
    // A remainder of 10 becomes digit 0 through the final mod 10.
    return soma * 10 % 11 % 10;
}

QString ComDigitos(QString p_Base, int p_PesoMaximo)
{
    // The second digit is computed over the base with the first digit appended, so it depends on
    // both.
    p_Base += QString::number(Digito(p_Base, p_PesoMaximo));
    return p_Base + QString::number(Digito(p_Base, p_PesoMaximo));
}

QString Cnpj(const QString& p_Base) { return ComDigitos(p_Base, 9); }
QString Cpf(const QString& p_Base) { return ComDigitos(p_Base, 11); }

// The same number with its last digit changed.
QString OutroUltimoDigito(const QString& p_Numero)
{
    const int ultimo = p_Numero.back().digitValue();
    // Adding 1 mod 10 always changes the digit (9 wraps to 0). The second check digit no longer
    // matches, so the result is always invalid.
    return p_Numero.left(p_Numero.size() - 1) + QString::number((ultimo + 1) % 10);
}

// The same number with its first check digit changed.
QString OutroPrimeiroDigito(const QString& p_Numero)
{
    const qsizetype posicao = p_Numero.size() - 2;
    const int digito = p_Numero[posicao].digitValue();
    QString outro = p_Numero;
    // Adding 5 mod 10 always gives a different digit. Placing it back as a character keeps the
    // text all digits while the first check fails.
    outro[posicao] = QChar('0' + (digito + 5) % 10);
    return outro;
}

struct TCaso
{
    QString Texto;
    bool Valido;
};

std::vector<TCaso> CasosCnpj()
{
    // Besides check digits, the table pins down form. The usual mask marks, or spaces between and
    // around the groups, are accepted. A mark out of place, a wrong length, a letter, empty text
    // or fourteen equal digits are refused.
    std::vector<TCaso> casos{
        // Published examples.
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"11444777000161", true},
        {" 11 222 333 0001 81 ", true},
        {"11.222.333/0001-82", false},
        // A punctuated text with one mark out of place.
        {"11.222.333-0001/81", false},
        {"11222.333/0001-81", false},
        {"1122233300018", false},
        {"112223330001811", false},
        {"1122233300018A", false},
        {"", false},
        {"00000000000000", false},
        {"99999999999999", false},
    };
    // Each base yields one valid number and two invalid ones, one per changed check digit.
    for (const char* base : {"123456780001", "450060000001", "987654320001", "000000010001", "190000000001"}) {
        const QString numero = Cnpj(base);
        casos.push_back({numero, true});
        casos.push_back({OutroUltimoDigito(numero), false});
        casos.push_back({OutroPrimeiroDigito(numero), false});
    }
    return casos;
}

std::vector<TCaso> CasosCpf()
{
    std::vector<TCaso> casos{
        {"529.982.247-25", true},
        {"52998224725", true},
        {"111.444.777-35", true},
        {"111 444 777 35", true},
        {"529.982.247-26", false},
        {"529.982-247.25", false},
        {"5299822472", false},
        {"529982247255", false},
        {"5299822472X", false},
        {"", false},
        // Eleven equal digits satisfy the check-digit rule but are no CPF.
        {"11111111111", false},
        {"000.000.000-00", false},
    };
    for (const char* base : {"123456789", "987654321", "000000001", "390533447", "700000000"}) {
        const QString numero = Cpf(base);
        casos.push_back({numero, true});
        casos.push_back({OutroUltimoDigito(numero), false});
        casos.push_back({OutroPrimeiroDigito(numero), false});
    }
    return casos;
}

} // namespace

TEST(Validacoes, TabelaDeCnpj)
{
    for (const TCaso& caso : CasosCnpj()) {
        // Each case gets its own relator, so its message list holds only this case's calls.
        TRelatorTeste relator;
        // With the second argument true, an invalid number reports message 100 as a warning with
        // an OK button and ManterSeta set. With false, the same verdict comes back without any
        // message.
        EXPECT_EQ(ValidaCNPJ(caso.Texto, true), caso.Valido) << caso.Texto.toStdString();
        const auto mensagens = relator.Mensagens();
        ASSERT_EQ(mensagens.size(), caso.Valido ? 0u : 1u) << caso.Texto.toStdString();
        if (!caso.Valido) {
            EXPECT_EQ(mensagens[0].Numero, 100);
            EXPECT_EQ(mensagens[0].Texto, QString("Nº de CNPJ incorreto."));
            EXPECT_EQ(mensagens[0].Tipo, TIconeMensagem::Aviso | TBotoesMensagem::Ok);
            EXPECT_TRUE(mensagens[0].ManterSeta);
        }
        relator.Limpa();
        EXPECT_EQ(ValidaCNPJ(caso.Texto, false), caso.Valido);
        EXPECT_TRUE(relator.Mensagens().empty());
    }
}

TEST(Validacoes, TabelaDeCpf)
{
    for (const TCaso& caso : CasosCpf()) {
        TRelatorTeste relator;
        EXPECT_EQ(ValidaCPF(caso.Texto, true), caso.Valido) << caso.Texto.toStdString();
        const auto mensagens = relator.Mensagens();
        ASSERT_EQ(mensagens.size(), caso.Valido ? 0u : 1u) << caso.Texto.toStdString();
        if (!caso.Valido) {
            // The CPF check reports number 101 where the CNPJ check reports 100.
            EXPECT_EQ(mensagens[0].Numero, 101);
        }
        relator.Limpa();
        EXPECT_EQ(ValidaCPF(caso.Texto, false), caso.Valido);
        EXPECT_TRUE(relator.Mensagens().empty());
    }
}

TEST(Validacoes, MensagemDoCpfMostraONumeroLimpo)
{
    TRelatorTeste relator;
    // The message shows the number with spaces and punctuation removed. For empty input the line
    // after the break is empty.
    ValidaCPF(" 529.982.247-26 ", true);
    ValidaCPF("", true);
    const auto mensagens = relator.Mensagens();
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[0].Texto, QString("Nº de CPF incorreto.\r\n52998224726"));
    EXPECT_EQ(mensagens[1].Texto, QString("Nº de CPF incorreto.\r\n"));
}

TEST(Validacoes, CodigoDaServentia)
{
    const struct
    {
        QString Codigo;
        bool Valido;
        QString Depois;
    } casos[] = {
        {"  12 34 56  ", true, "123456"},
        {"123456", true, "123456"},
        {"", true, ""},
        {"   ", true, ""},
        {"12345", false, "12345"},
        {"1234567", false, "1234567"},
    };
    for (const auto& caso : casos) {
        TRelatorTeste relator;
        QString codigo = caso.Codigo;
        // The code is passed by reference and its spaces are removed in place. Empty or blank text
        // counts as valid. Five or seven digits are refused with message 108 and left as they are
        // after stripping.
        EXPECT_EQ(ValidaCodigoServentia(codigo, true), caso.Valido) << caso.Codigo.toStdString();
        EXPECT_EQ(codigo, caso.Depois);
        const auto mensagens = relator.Mensagens();
        ASSERT_EQ(mensagens.size(), caso.Valido ? 0u : 1u);
        if (!caso.Valido) {
            EXPECT_EQ(mensagens[0].Numero, 108);
            EXPECT_EQ(mensagens[0].Texto, QString("Código Nacional da Serventia incompleto."));
        }
    }
}

TEST(Validacoes, EstadosECodigosIBGE)
{
    // Upper-case abbreviations map to their two-digit prefix, and "**" has its own code 98. Lower
    // case, unknown or empty text gives an empty string. UFConfereCodigoIBGE matches an empty
    // state only with "00".
    EXPECT_EQ(CodigoIBGEdaUF("RS"), "43");
    EXPECT_EQ(CodigoIBGEdaUF("MS"), "50");
    EXPECT_EQ(CodigoIBGEdaUF("SP"), "35");
    EXPECT_EQ(CodigoIBGEdaUF("**"), "98");
    EXPECT_EQ(CodigoIBGEdaUF("ms"), ""); // letter case counts
    EXPECT_EQ(CodigoIBGEdaUF("XX"), "");
    EXPECT_EQ(CodigoIBGEdaUF(""), "");
    EXPECT_TRUE(UFConfereCodigoIBGE("MS", "50"));
    EXPECT_FALSE(UFConfereCodigoIBGE("MS", "51"));
    EXPECT_TRUE(UFConfereCodigoIBGE("", "00"));
    EXPECT_FALSE(UFConfereCodigoIBGE("", "50"));
    EXPECT_FALSE(UFConfereCodigoIBGE("MS", " "));
}

TEST(Validacoes, CodigoIBGEContraOEstado)
{
    // Published city codes: São Paulo 3550308, Campo Grande 5002704, Porto Alegre 4314902.
    const struct
    {
        QString Codigo, Pais, UF;
        bool Valido;
        QString Depois;
        int Mensagem; // 0: none
    } casos[] = {
        {"3550308", "BRASIL", "SP", true, "3550308", 0},
        {" 50 027 04 ", "BRASIL", "MS", true, "5002704", 0},
        {"4314902", "brasil", "RS", true, "4314902", 0}, // the country is compared in capitals
        {"3550308", "BRASIL", "MS", false, "", 111},
        {"4314902", "BRASIL", "SC", false, "", 111},
        {"999999999", "BRASIL", "PR", true, "999999999", 0},
        {"", "BRASIL", "MS", true, "", 0},
        {"500270", "BRASIL", "MS", false, "", 110},
        {"5", "BRASIL", "MS", false, "", 110},
        {"5002704", "", "MS", false, "5002704", 112},
        {"5002704", "BRASIL", "**", false, "5002704", 113},
        {"5002704", "BRASIL", "", false, "5002704", 113},
        {"1234", "ARGENTINA", "", true, "989999999", 0},
    };
    // The code is normalised in place. A foreign country replaces any code with 989999999. When
    // the state prefix does not match (111) or the code is too short (110), the code is cleared. A
    // missing country (112) or a missing or "**" state (113) leaves it as it was. 999999999 is
    // accepted for PR.
    for (const auto& caso : casos) {
        TRelatorTeste relator;
        QString codigo = caso.Codigo;
        EXPECT_EQ(ValidaCodigoIBGE(codigo, caso.Pais, caso.UF), caso.Valido) << caso.Codigo.toStdString();
        EXPECT_EQ(codigo, caso.Depois) << caso.Codigo.toStdString();
        const auto mensagens = relator.Mensagens();
        ASSERT_EQ(mensagens.size(), caso.Mensagem ? 1u : 0u) << caso.Codigo.toStdString();
        if (caso.Mensagem) {
            EXPECT_EQ(mensagens[0].Numero, caso.Mensagem);
        }
    }
}

TEST(Validacoes, TextosDasMensagensDoIBGE)
{
    TRelatorTeste relator;
    QString codigo = "3550308";
    // Each failing call adds one message in call order, so the four texts follow the four causes:
    // no country, state "**", a five-digit code, and a prefix that is not RJ's.
    ValidaCodigoIBGE(codigo, "", "SP");
    ValidaCodigoIBGE(codigo, "BRASIL", "**");
    codigo = "35503";
    ValidaCodigoIBGE(codigo, "BRASIL", "SP");
    codigo = "3550308";
    ValidaCodigoIBGE(codigo, "BRASIL", "RJ");
    const auto mensagens = relator.Mensagens();
    ASSERT_EQ(mensagens.size(), 4u);
    EXPECT_EQ(mensagens[0].Texto, QString("Informe o País."));
    EXPECT_EQ(mensagens[1].Texto, "Informe o Estado.");
    EXPECT_EQ(mensagens[2].Texto, QString("Código do IBGE incompleto."));
    EXPECT_EQ(mensagens[3].Texto, QString("Os 2 primeiros dígitos do Código do IBGE não pertencem ao Estado informado."));
    for (const TMensagem& mensagem : mensagens)
        EXPECT_EQ(mensagem.Tipo, TIconeMensagem::Aviso | TBotoesMensagem::Ok);
}
