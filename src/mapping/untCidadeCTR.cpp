/*
 * Maps the CIDADE table, keyed by CODCIDADE and numbered by CODCIDADE_GEN, with six columns.
 * Before a save, PodeGravar trims the texts, forces placeholders for cities outside BRASIL, checks
 * the IBGE code and looks for duplicates, then rebuilds the null and missing-required lists.
 * NovoRegistro previews the next key without reserving it; DefineGeneratorFinal later takes or
 * advances the generator so that keys are not reused.
 */
#include "untCidadeCTR.h"

#include "untMensagensMapeamento.h"
#include "untValidaDocumentos.h"
#include "data/untClientDataSet.h"

namespace {

using enum TFieldType;

constexpr TCampo Colunas[] = {
    Coluna("CODCIDADE", "Código", true, 0, false, true, true, "", false, 0, ftInteger),
    Coluna("CIDADE", "Cidade", false, 40, false, true, true, "", false, 40, ftString),
    Coluna("ESTADO", "Estado", false, 2, false, true, true, "", false, 8, ftString),
    Coluna("CODIBGE", "Código IBGE", false, 9, false, true, true, "99\\-99999\\-99;0; ", false, 12, ftString),
    Coluna("PAIS", "País", false, 50, false, true, true, "", false, 50, ftString),
    Coluna("CODIGOSIAFI", "Cód. SIAFI", false, 4, false, true, true, "", false, 10, ftString),
};

} // namespace

// The descriptor names no do-not-update list property.
const TDescricaoEntidade TCidadeCTR::Descritor{
    "CIDADE", "CODCIDADE", "CODCIDADE_GEN", Colunas, "LISTA_NULOS", "LISTA_NAO_NULOS", nullptr};

bool TCidadeCTR::PodeGravar(TOperacaoGravacao p_Operacao)
{
    // Deleting skips every check.
    if (p_Operacao == TOperacaoGravacao::Excluir)
        return true;
    for (QString* texto : {&CIDADE, &ESTADO, &CODIBGE, &PAIS, &CODIGOSIAFI})
        *texto = texto->trimmed();
    // PAIS is compared exactly after trimming, so any other value, even "Brasil", gets the
    // placeholders.
    if (PAIS != "BRASIL") {
        ESTADO = "**";
        CODIBGE = "989999999";
    } else {
        QString codigo = CODIBGE;
        if (!ValidaCodigoIBGE(codigo, PAIS, ESTADO) || !ConfereCodigoGravado())
            return false;
    }
    // This runs after the placeholders are set, so foreign cities are matched under state "**".
    if (CidadeJaCadastrada())
        return false;
    // Both lists are rebuilt on each save, and a zero key counts as missing.
    LISTA_NULOS.clear();
    LISTA_NAO_NULOS.clear();
    if (CODCIDADE == 0)
        LISTA_NAO_NULOS << "CODCIDADE";
    for (const auto& [nome, valor] : {std::pair{"CIDADE", CIDADE}, {"ESTADO", ESTADO}, {"CODIBGE", CODIBGE}, {"PAIS", PAIS}})
        if (valor.isEmpty())
            LISTA_NAO_NULOS << nome;
    if (CODIGOSIAFI.isEmpty())
        LISTA_NULOS << "CODIGOSIAFI";
    return true;
}

// The stored values themselves (the check above works on a cleaned copy).
bool TCidadeCTR::ConfereCodigoGravado() const
{
    if (ESTADO == "**") {
        AvisaMapeamento(94, "Informe o Estado.", TIconeMensagem::Erro);
        return false;
    }
    bool confere = true;
    // For example, the "50" that NovoRegistro puts in, left unchanged, is reported as incomplete;
    // this message and the prefix message can both show in one call.
    if (CODIBGE.size() >= 1 && CODIBGE.size() <= 6) {
        AvisaMapeamento(95, "Código do IBGE incompleto.", TIconeMensagem::Erro);
        confere = false;
    }
    // "999999999" and an empty code skip the prefix check against the state.
    if (CODIBGE != "999999999" && !CODIBGE.isEmpty() && !UFConfereCodigoIBGE(ESTADO, CODIBGE.left(2))) {
        AvisaMapeamento(96, "O 2 primeiros dígitos do Código do IBGE não pertencem ao Estado informado.",
                        TIconeMensagem::Erro);
        confere = false;
    }
    return confere;
}

bool TCidadeCTR::CidadeJaCadastrada() const
{
    const auto dados = AbreConsulta("SELECT CODCIDADE, CIDADE, ESTADO FROM CIDADE WHERE CIDADE = " + QuotedStr(CIDADE)
                                    + " AND ESTADO = " + QuotedStr(ESTADO));
    if (!dados)
        return false; // the gateway has shown why; the save itself will tell
    for (; !dados->Eof(); dados->Next())
        if (dados->FieldByName("CODCIDADE").AsInteger() != CODCIDADE) {
            AvisaMapeamento(98, "Esta cidade já está cadastrada!", TIconeMensagem::Informacao);
            return true;
        }
    return false;
}

// A new city's key is the generator's value + 1, which nothing reserves: the
// generator is moved up to a key above it, so that the next new city does
// not get the same key.
void TCidadeCTR::DefineGeneratorFinal()
{
    if (CODCIDADE <= 0) {
        CODCIDADE = int(RetornaGenerator(*this, 1));
        return;
    }
    // For example, with the generator at 40 and a key of 45, the generator is advanced by 5, so
    // the next new city starts above 45.
    const qint64 atual = RetornaGenerator(*this, 0);
    if (CODCIDADE > atual)
        RetornaGenerator(*this, int(CODCIDADE - atual));
}

TSelectConsulta TCidadeCTR::CarregaSelectConsulta() const
{
    TSelectConsulta consulta;
    consulta.Select = "SELECT CIDADE, CODCIDADE, ESTADO, CODIBGE, PAIS, CODIGOSIAFI";
    consulta.From = "FROM CIDADE";
    consulta.WhereFiltro = "WHERE CODCIDADE IS NULL";
    consulta.Order = "ORDER BY CIDADE";
    return consulta;
}

std::unique_ptr<TCidadeCTR> TCidadeCTR::NovoRegistro()
{
    auto cidade = std::make_unique<TCidadeCTR>();
    // The key is the generator's value plus one, only read: nothing is reserved until
    // DefineGeneratorFinal.
    cidade->CODCIDADE = int(RetornaGenerator(*cidade, 0) + 1);
    cidade->ESTADO = "MS";
    cidade->CODIBGE = "50";
    cidade->PAIS = "BRASIL";
    cidade->CODIGOSIAFI.clear();
    return cidade;
}
