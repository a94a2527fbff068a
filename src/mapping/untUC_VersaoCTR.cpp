/*
 * Maps table UC_VERSAO. The descriptor names the table, its key, its generator and its columns.
 * PodeGravar prepares a row before it is written, and the list query reads every column except the
 * ZIP archive.
 */
#include "untUC_VersaoCTR.h"

namespace {

using enum TFieldType;

constexpr TCampo Colunas[] = {
    Coluna("ID_VERSAO", "ID_VERSAO", true, 0, false, true, true, "", false, 0, ftInteger),
    Coluna("UC_IDMODULO", "UC_IDMODULO", false, 0, false, true, true, "", false, 0, ftInteger),
    Coluna("VERSAO", "VERSAO", true, 20, false, true, true, "", false, 20, ftString),
    Coluna("ARQUIVO", "ARQUIVO", false, 0, false, true, true, "", false, 0, ftTypedBinary),
};

} // namespace

const TDescricaoEntidade TUC_VersaoCTR::Descritor{
    "UC_VERSAO", "ID_VERSAO", "GEN_UC_VERSAO", Colunas, "LISTA_NULOS", "LISTA_NAO_NULOS", nullptr};

bool TUC_VersaoCTR::PodeGravar(TOperacaoGravacao p_Operacao)
{
    // A deletion skips both the trimming and the lists.
    if (p_Operacao == TOperacaoGravacao::Excluir)
        return true;
    VERSAO = VERSAO.trimmed();
    // The lists are cleared on each call, so names from an earlier attempt never pile up. Each
    // zero or empty field is then named in LISTA_NAO_NULOS, and the result is always true.
    LISTA_NULOS.clear();
    LISTA_NAO_NULOS.clear();
    if (ID_VERSAO == 0)
        LISTA_NAO_NULOS << "ID_VERSAO";
    if (UC_IDMODULO == 0)
        LISTA_NAO_NULOS << "UC_IDMODULO";
    if (VERSAO.isEmpty())
        LISTA_NAO_NULOS << "VERSAO";
    if (ARQUIVO.isEmpty())
        LISTA_NAO_NULOS << "ARQUIVO";
    return true;
}

TSelectConsulta TUC_VersaoCTR::CarregaSelectConsulta() const
{
    TSelectConsulta consulta;
    consulta.Select = "SELECT ID_VERSAO, UC_IDMODULO, VERSAO";
    consulta.From = "FROM UC_VERSAO";
    consulta.WhereFiltro = "WHERE ID_VERSAO IS NULL";
    consulta.Order = "ORDER BY ID_VERSAO";
    return consulta;
}
