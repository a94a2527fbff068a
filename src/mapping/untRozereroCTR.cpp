/*
 * Maps the office's own row in ROZERERO. Before a write it trims and checks values, then sorts
 * empty columns into the null and missing-required lists. It also pins the key to 1, lists rows
 * joined to their city, starts a new record with preset flags and tells whether a row already
 * exists. The column table feeds Descritor, which the model base reads for property names and
 * field types.
 */
#include "untRozereroCTR.h"

#include "untMensagensMapeamento.h"
#include "untValidaDocumentos.h"
#include "data/untClientDataSet.h"

namespace {

using enum TFieldType;

constexpr const char* Telefone = "99999\\-9999;0; ";

// LOGOTIPO and LOGOREL are typed binary, which CopyObject leaves out. CIDADE and ESTADO are the
// columns the list query takes from the joined CIDADE table.
constexpr TCampo Colunas[] = {
    Coluna("CODROZERERO", "Cógido", true, 0, false, true, false, "", false, 0, ftInteger),
    Coluna("CODIGO", "CODIGO", false, 9, true, false, false, "", false, 9, ftString),
    Coluna("NOME", "Nome Cartório", false, 60, false, true, true, "", false, 60, ftString),
    Coluna("CNPJ", "CNPJ", false, 14, false, true, true, "", false, 14, ftString),
    Coluna("GERENCIAEXECUTIVA", "Gerência INSS", false, 5, true, true, true, "", false, 5, ftString),
    Coluna("ENDERECO", "Endereço", false, 40, false, true, true, "", false, 40, ftString),
    Coluna("NUMEROPREDIO", "Número", false, 6, false, true, true, "", false, 6, ftString),
    Coluna("BAIRRO", "Bairro", false, 30, false, true, true, "", false, 30, ftString),
    Coluna("CEP", "CEP", false, 8, false, true, true, "", false, 8, ftString),
    Coluna("DDD", "DDD", false, 3, true, true, false, "", false, 3, ftString),
    Coluna("TELEFONE", "Telefone", false, 9, true, true, false, Telefone, false, 9, ftString),
    Coluna("FAX", "FAX", false, 9, true, true, false, Telefone, false, 9, ftString),
    Coluna("EMAIL", "Email", false, 50, true, true, false, "", false, 50, ftString),
    Coluna("CPFTITULAR", "CPF Titular", false, 11, true, true, true, "", false, 11, ftString),
    Coluna("TITULAR", "Nome Titular", false, 60, false, true, true, "", false, 60, ftString),
    Coluna("CARGOTITULAR", "Cargo Titular", false, 60, false, true, true, "", false, 60, ftString),
    Coluna("SUBSTITUTO", "Nome Substituto", false, 60, true, true, true, "", false, 60, ftString),
    Coluna("CARGOSUBSTITUTO", "Cargo Substituto", false, 60, true, true, true, "", false, 60, ftString),
    Coluna("OFICIALEMEXERCICIO", "OFICIALEMEXERCICIO", false, 1, false, false, false, "", false, 1, ftString),
    Coluna("BANCO", "Banco", false, 30, true, true, false, "", false, 30, ftString),
    Coluna("AGENCIA", "Agência", false, 6, true, true, false, "", false, 6, ftString),
    Coluna("CONTACORRENTE", "Conta Corrente", false, 10, true, true, false, "", false, 10, ftString),
    Coluna("OFICIONOTAS", "Notas", false, 1, false, true, true, "", false, 1, ftString),
    Coluna("REGISTROIMOVEIS", "Reg. Imóveis", false, 1, false, true, true, "", false, 1, ftString),
    Coluna("REGISTROTITULOS", "Reg. Títulos", false, 1, false, true, true, "", false, 1, ftString),
    Coluna("REGISTROCIVIL", "Reg. Civil", false, 1, false, true, true, "", false, 1, ftString),
    Coluna("PROTESTO", "Protesto", false, 1, false, true, true, "", false, 1, ftString),
    Coluna("CODCIDADE", "CODCIDADE", false, 0, true, false, false, "", false, 0, ftInteger),
    Coluna("CODSERVENTIA", "Código Serventia - CNJ", false, 6, false, true, true, "", false, 30, ftString),
    Coluna("LOGOTIPO", "LOGOTIPO", false, 0, true, false, false, "", false, 0, ftTypedBinary),
    Coluna("LOGOREL", "LOGOREL", false, 0, true, false, false, "", false, 0, ftTypedBinary),
    Coluna("SALDO_LIVRO_DIARIO", "SALDO_LIVRO_DIARIO", false, 0, true, false, false, "", false, 0, ftCurrency),
    Coluna("SALDO_DEP_PREVIO", "SALDO_DEP_PREVIO", false, 0, true, false, false, "", false, 0, ftCurrency),
    Coluna("CIDADE", "Cidade", false, 40, false, true, false, "", true, 40, ftString),
    Coluna("ESTADO", "Estado", false, 2, false, true, false, "", true, 10, ftString),
};

} // namespace

// The last three names are the list properties read by name by ListaNulos, ListaNaoNulos and
// ListaNaoAtualizar. PodeGravar and DefineCamposNaoAtualizarUpdate fill those same members.
const TDescricaoEntidade TRozereroCTR::Descritor{"ROZERERO",    "CODROZERERO",     "CODROZERERO_GEN",    Colunas,
                                                 "LISTA_NULOS", "LISTA_NAO_NULOS", "LISTA_NAO_ATUALIZAR"};

bool TRozereroCTR::PodeGravar(TOperacaoGravacao p_Operacao)
{
    // A delete goes ahead with no checks and leaves the lists as they are.
    if (p_Operacao == TOperacaoGravacao::Excluir)
        return true;
    // Values are trimmed in place before the checks, so a value of only spaces counts as empty
    // below and the trimmed text is what gets written.
    for (QString* texto : {&CODIGO, &NOME, &CNPJ, &GERENCIAEXECUTIVA, &ENDERECO, &NUMEROPREDIO, &BAIRRO, &CEP, &DDD,
                           &EMAIL, &CPFTITULAR, &TITULAR, &CARGOTITULAR, &SUBSTITUTO, &CARGOSUBSTITUTO, &BANCO,
                           &AGENCIA, &CONTACORRENTE, &CODSERVENTIA})
        *texto = texto->trimmed();
    TELEFONE = AlinhaDireita(TELEFONE, 9);
    FAX = AlinhaDireita(FAX, 9);
    // A failed check stops the write before the lists are cleared, so they keep their earlier
    // contents.
    if (!ValidaCNPJ(CNPJ, true) || !ValidaCPF(CPFTITULAR, true) || !ValidaCodigoServentia(CODSERVENTIA, true))
        return false;
    // Stored as checked: the written form would be cut to the column's size.
    CNPJ = NumeroCNPJ(CNPJ);
    CPFTITULAR = NumeroCPF(CPFTITULAR);

    // Both lists are rebuilt from scratch on each call, so a column filled since the last call is
    // no longer listed.
    LISTA_NULOS.clear();
    LISTA_NAO_NULOS.clear();
    const std::pair<const char*, const QString*> opcionais[] = {
        {"CODIGO", &CODIGO}, {"GERENCIAEXECUTIVA", &GERENCIAEXECUTIVA}, {"DDD", &DDD}, {"TELEFONE", &TELEFONE},
        {"FAX", &FAX}, {"EMAIL", &EMAIL}, {"CPFTITULAR", &CPFTITULAR}, {"SUBSTITUTO", &SUBSTITUTO},
        {"CARGOSUBSTITUTO", &CARGOSUBSTITUTO}, {"BANCO", &BANCO}, {"AGENCIA", &AGENCIA},
        {"CONTACORRENTE", &CONTACORRENTE}};
    // Each empty optional text column is listed as null.
    for (const auto& [nome, valor] : opcionais)
        if (valor->isEmpty())
            LISTA_NULOS << nome;
    // For numeric columns zero counts as empty.
    if (CODCIDADE == 0)
        LISTA_NULOS << "CODCIDADE";
    if (SALDO_LIVRO_DIARIO == 0)
        LISTA_NULOS << "SALDO_LIVRO_DIARIO";
    if (SALDO_DEP_PREVIO == 0)
        LISTA_NULOS << "SALDO_DEP_PREVIO";

    // CODSERVENTIA and a zero key go to the missing-required list rather than the null one.
    if (CODSERVENTIA.isEmpty())
        LISTA_NAO_NULOS << "CODSERVENTIA";
    if (CODROZERERO == 0)
        LISTA_NAO_NULOS << "CODROZERERO";
    const std::pair<const char*, const QString*> obrigatorios[] = {
        {"NOME", &NOME}, {"CNPJ", &CNPJ}, {"ENDERECO", &ENDERECO}, {"NUMEROPREDIO", &NUMEROPREDIO},
        {"BAIRRO", &BAIRRO}, {"CEP", &CEP}, {"TITULAR", &TITULAR}, {"CARGOTITULAR", &CARGOTITULAR},
        {"OFICIALEMEXERCICIO", &OFICIALEMEXERCICIO}, {"OFICIONOTAS", &OFICIONOTAS},
        {"REGISTROIMOVEIS", &REGISTROIMOVEIS}, {"REGISTROTITULOS", &REGISTROTITULOS},
        {"REGISTROCIVIL", &REGISTROCIVIL}, {"PROTESTO", &PROTESTO}};
    for (const auto& [nome, valor] : obrigatorios)
        if (valor->isEmpty())
            LISTA_NAO_NULOS << nome;
    // This returns true even when required columns are missing. The lists just built are what is
    // passed on to the checks that follow.
    return true;
}

void TRozereroCTR::DefineGeneratorFinal()
{
    // Only when the generator's current value is 0 is it advanced and taken as the key. Example:
    // current 0 with next 1 gives key 1. A key of 8 from NovoRegistro with the generator at 7 is
    // not replaced here, but the clamp below makes it 1.
    if (RetornaGenerator(*this, 0) == 0)
        CODROZERERO = int(RetornaGenerator(*this, 1));
    if (CODROZERERO > 1)
        CODROZERERO = 1;
}

TSelectConsulta TRozereroCTR::CarregaSelectConsulta() const
{
    TSelectConsulta consulta;
    consulta.Select = "SELECT NOME, CNPJ, GERENCIAEXECUTIVA, ENDERECO, NUMEROPREDIO, BAIRRO, CEP, DDD, TELEFONE, FAX, "
                      "EMAIL, CPFTITULAR, TITULAR, CARGOTITULAR, SUBSTITUTO, CARGOSUBSTITUTO, OFICIALEMEXERCICIO, "
                      "BANCO, AGENCIA, CONTACORRENTE, OFICIONOTAS, REGISTROIMOVEIS, REGISTROTITULOS, REGISTROCIVIL, "
                      "PROTESTO, CODSERVENTIA, CODROZERERO, CIDADE, ESTADO";
    // This is an inner join, so a row whose CODCIDADE finds no city is not listed.
    consulta.From = "FROM ROZERERO C JOIN CIDADE CID ON (C.CODCIDADE = CID.CODCIDADE)";
    consulta.WhereFiltro = "WHERE CODROZERERO IS NULL";
    consulta.Order = "ORDER BY NOME";
    return consulta;
}

std::unique_ptr<TRozereroCTR> TRozereroCTR::NovoRegistro()
{
    auto rozerero = std::make_unique<TRozereroCTR>();
    // The key is the generator's current value plus one, and the generator is not advanced.
    // DefineGeneratorFinal settles the stored key later.
    rozerero->CODROZERERO = int(RetornaGenerator(*rozerero, 0) + 1);
    // These preset flags fill required columns, so a new record passes PodeGravar's required list
    // for them.
    rozerero->OFICIALEMEXERCICIO = "T";
    rozerero->OFICIONOTAS = "S";
    rozerero->REGISTROCIVIL = "S";
    rozerero->REGISTROIMOVEIS = "N";
    rozerero->REGISTROTITULOS = "N";
    rozerero->PROTESTO = "N";
    return rozerero;
}

bool TRozereroCTR::RozereroJaCadastrado()
{
    const auto dados = AbreConsulta("SELECT FIRST 1 CODROZERERO FROM ROZERERO");
    // FIRST 1 reads at most one row. A failed query (nullptr) counts as no row and adds no message
    // here.
    const bool existe = dados && !dados->Eof();
    if (existe)
        AvisaMapeamento(97, "Já existe um cartório cadastrado.", TIconeMensagem::Informacao);
    return existe;
}

void TRozereroCTR::DefineCamposNaoAtualizarUpdate(TRozereroCTR& p_Objeto, const QStringList& p_ListaDeCampos)
{
    // This replaces the whole list. PodeGravar never touches LISTA_NAO_ATUALIZAR, so the list
    // survives validation.
    p_Objeto.LISTA_NAO_ATUALIZAR = p_ListaDeCampos;
}
