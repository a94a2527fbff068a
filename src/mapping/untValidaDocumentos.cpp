/*
 * Checks identification numbers. CNPJ and CPF lose their blanks and written marks, must be all
 * digits with at least two different ones, and must have both check digits match a modulus 11
 * recomputation. The registry-office code is checked by its length. The IBGE code is checked by
 * country, then state, then its two-digit state prefix. Failures raise numbered warnings through
 * AvisaMapeamento.
 */
#include "untValidaDocumentos.h"

#include "untMensagensMapeamento.h"

#include <array>

namespace {

// Each state abbreviation, ".", its two-digit code; "_" between entries.
const QString TabelaUF = "**.98_AC.12_AL.27_AM.13_AP.16_BA.29_CE.23_DF.53_ES.32_GO.52_MA.21_MG.31_MS.50_MT.51_PA.15_"
                         "PB.25_PE.26_PI.22_PR.41_RJ.33_RN.24_RO.11_RR.14_RS.43_SC.42_SE.28_SP.35_TO.17";

void Aviso(int p_Numero, const QString& p_Texto)
{
    AvisaMapeamento(p_Numero, p_Texto, TIconeMensagem::Aviso);
}

// Trims the ends, then removes every inner space character; inner tabs stay.
QString SemBrancos(const QString& p_Texto)
{
    QString texto = p_Texto.trimmed();
    texto.remove(' ');
    return texto;
}

// The marked form (a mark at each given 0-based position) without its marks.
QString SemMarcas(const QString& p_Texto, int p_Tamanho, std::initializer_list<std::pair<int, QChar>> p_Marcas)
{
    // Marks are stripped only when the length is exact and every mark is in place; anything else
    // comes back unchanged. A bare 14-digit CNPJ passes through, and a half-marked one later fails
    // the digits-only test. Example: "12.345.678/0001-95" is 18 long with marks at 2, 6, 10 and
    // 15, giving "12345678000195".
    if (p_Texto.size() != p_Tamanho)
        return p_Texto;
    for (const auto& [posicao, marca] : p_Marcas)
        if (p_Texto[posicao] != marca)
            return p_Texto;
    QString limpo;
    for (int i = 0; i < p_Texto.size(); ++i) {
        bool ehMarca = false;
        for (const auto& marca : p_Marcas)
            ehMarca = ehMarca || marca.first == i;
        if (!ehMarca)
            limpo += p_Texto[i];
    }
    return limpo;
}

bool SoDigitos(const QString& p_Texto)
{
    for (QChar c : p_Texto)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool UmSoDigitoRepetido(const QString& p_Texto)
{
    // Rejects numbers such as "11111111111", whose CPF check digits would otherwise both come out
    // as 1.
    return !p_Texto.isEmpty() && p_Texto.count(p_Texto[0]) == p_Texto.size();
}

// Modulus 11 over the first weights.size() digits; a remainder below 2 gives 0.
template <size_t N>
int DigitoModulo11(const QString& p_Numero, const std::array<int, N>& p_Pesos)
{
    int soma = 0;
    for (size_t i = 0; i < N; ++i)
        soma += p_Numero[int(i)].digitValue() * p_Pesos[i];
    // Example: a sum of 102 leaves 3 and gives 8; a sum of 110 or 100 leaves 0 or 1 and gives 0.
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool NumeroConfere(const QString& p_Numero, int p_Tamanho)
{
    // This runs before DigitoModulo11, which reads positions without testing the length.
    return p_Numero.size() == p_Tamanho && SoDigitos(p_Numero) && !UmSoDigitoRepetido(p_Numero);
}

} // namespace

QString CodigoIBGEdaUF(const QString& p_UF)
{
    if (p_UF.isEmpty())
        return {};
    // The state's code starts three characters after the match, past the two letters and the dot.
    const int posicao = TabelaUF.indexOf(p_UF);
    return posicao < 0 ? QString() : TabelaUF.mid(posicao + 3, 2);
}

bool UFConfereCodigoIBGE(const QString& p_UF, const QString& p_Codigo)
{
    // "00" is tested first, so it passes even when the state is empty.
    if (p_Codigo == "00")
        return true;
    if (p_UF.trimmed().isEmpty() || p_Codigo.trimmed().isEmpty())
        return false;
    return p_Codigo == CodigoIBGEdaUF(p_UF);
}

QString NumeroCNPJ(const QString& p_CNPJ)
{
    return SemMarcas(SemBrancos(p_CNPJ), 18, {{2, '.'}, {6, '.'}, {10, '/'}, {15, '-'}});
}

QString NumeroCPF(const QString& p_CPF)
{
    return SemMarcas(SemBrancos(p_CPF), 14, {{3, '.'}, {7, '.'}, {11, '-'}});
}

bool ValidaCNPJ(const QString& p_CNPJ, bool p_MostraMensagem)
{
    const QString numero = NumeroCNPJ(p_CNPJ);
    bool valido = NumeroConfere(numero, 14);
    if (valido) {
        // The first weights cover the 12 base digits; the second set also covers the first check
        // digit at index 12.
        const int primeiro = DigitoModulo11(numero, std::array{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
        const int segundo = DigitoModulo11(numero, std::array{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
        valido = numero[12].digitValue() == primeiro && numero[13].digitValue() == segundo;
    }
    if (!valido && p_MostraMensagem)
        Aviso(100, "Nº de CNPJ incorreto.");
    return valido;
}

bool ValidaCPF(const QString& p_CPF, bool p_MostraMensagem)
{
    const QString numero = NumeroCPF(p_CPF);
    bool valido = NumeroConfere(numero, 11);
    if (valido) {
        // The same scheme runs over 9 base digits. The warning below shows the stripped number.
        const int primeiro = DigitoModulo11(numero, std::array{10, 9, 8, 7, 6, 5, 4, 3, 2});
        const int segundo = DigitoModulo11(numero, std::array{11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
        valido = numero[9].digitValue() == primeiro && numero[10].digitValue() == segundo;
    }
    if (!valido && p_MostraMensagem)
        Aviso(101, "Nº de CPF incorreto.\r\n" + numero);
    return valido;
}

bool ValidaCodigoServentia(QString& p_Codigo, bool p_MostraMensagem)
{
    p_Codigo = SemBrancos(p_Codigo);
    const bool valido = p_Codigo.isEmpty() || p_Codigo.size() == 6;
    if (!valido && p_MostraMensagem)
        Aviso(108, "Código Nacional da Serventia incompleto.");
    return valido;
}

bool ValidaCodigoIBGE(QString& p_Codigo, const QString& p_Pais, const QString& p_UF)
{
    p_Codigo = SemBrancos(p_Codigo);
    if (p_Pais.trimmed().isEmpty()) {
        Aviso(112, "Informe o País.");
        return false;
    }
    // The country is compared upper-cased. Any other country replaces the code and passes without
    // a state.
    if (p_Pais.toUpper() != "BRASIL") {
        p_Codigo = "989999999";
        return true;
    }
    if (p_UF == "**" || p_UF.isEmpty()) {
        Aviso(113, "Informe o Estado.");
        return false;
    }
    // One to six characters is too short. Longer codes go to the prefix test, and an empty code
    // passes there because its prefix is empty.
    if (p_Codigo.size() >= 1 && p_Codigo.size() <= 6) {
        Aviso(110, "Código do IBGE incompleto.");
        p_Codigo.clear();
        return false;
    }
    if (p_Codigo == "999999999")
        return true;
    // Only the first two characters are compared with the state's code; a mismatch clears the code
    // before the warning.
    const QString estado = p_Codigo.left(2).trimmed();
    if (estado.isEmpty() || UFConfereCodigoIBGE(p_UF, estado))
        return true;
    p_Codigo.clear();
    Aviso(111, "Os 2 primeiros dígitos do Código do IBGE não pertencem ao Estado informado.");
    return false;
}
