// The model base's class-level save and look-up operations. They forward to
// the factory, which itself works on the model's rows: kept apart from the
// row access (untModel.cpp) so that the model's unit and the factory's do not
// include each other.
#include "untFactorySQL.h"
#include "untModel.h"

void TModel::InicializaScript()
{
    TFactorySQL::InicializaScript();
}

bool TModel::Inserir(TModel& p_Objeto, bool p_UsaJSON)
{
    // PodeGravar runs first because it may trim values and refill the null and missing-required
    // lists; only then does the factory's required-field check run.
    if (!p_Objeto.PodeGravar(TOperacaoGravacao::Inserir) || !TFactorySQL::ValidaCamposObrigatorios(p_Objeto))
        return false;
    // With p_UsaJSON the call stops after validation. There is no security check, no key and
    // nothing appended.
    if (p_UsaJSON)
        return true;
    if (!p_Objeto.ValidaRegrasNivelSeguranca(TOperacaoGravacao::Inserir))
        return false;
    // The key is assigned only after every check has passed, right before the INSERT is generated.
    p_Objeto.DefineGeneratorFinal();
    return TFactorySQL::GeraScriptInsert(p_Objeto);
}

bool TModel::Atualizar(TModel& p_Objeto, const TModel* p_ObjetoCopia, bool p_UsaJSON)
{
    if (!p_Objeto.PodeGravar(TOperacaoGravacao::Atualizar) || !TFactorySQL::ValidaCamposObrigatorios(p_Objeto))
        return false;
    // With p_UsaJSON the UPDATE is still generated; only the security check is skipped.
    if (!p_UsaJSON && !p_Objeto.ValidaRegrasNivelSeguranca(TOperacaoGravacao::Atualizar))
        return false;
    return TFactorySQL::GeraScriptAtualizar(p_Objeto, nullptr, p_ObjetoCopia);
}

bool TModel::Excluir(TModel& p_Objeto, bool p_UsaJSON, const QString& p_FiltroDelete)
{
    // A delete checks only PodeGravar, with no required-field or security check.
    if (!p_Objeto.PodeGravar(TOperacaoGravacao::Excluir))
        return false;
    // With p_UsaJSON this returns true without appending anything.
    return p_UsaJSON || TFactorySQL::GeraScriptExcluir(p_Objeto, nullptr, p_FiltroDelete);
}

void TModel::AdicionaScript(const QString& p_Script)
{
    TFactorySQL::AdicionaScript(p_Script);
}

bool TModel::GravaScriptNoBanco()
{
    return TFactorySQL::GravaScriptNoBanco();
}

bool TModel::GravaScriptNoBanco(const QList<TSQLDataSet*>& p_ObjListSQLDataSet)
{
    return TFactorySQL::GravaScriptNoBanco(p_ObjListSQLDataSet);
}

QString TModel::RetornaScript()
{
    return TFactorySQL::RetornaScript();
}

bool TModel::InsertDireto(TModel& p_Objeto, bool p_InicializaScript, bool p_Grava)
{
    if (p_InicializaScript)
        InicializaScript();
    const bool inseriu = Inserir(p_Objeto, false);
    // The script is saved only when the INSERT was appended. With p_Grava false the statement
    // stays pending for a later GravaScriptNoBanco.
    return inseriu && p_Grava ? GravaScriptNoBanco() : inseriu;
}

bool TModel::UpdateDireto(TModel& p_Objeto, bool p_InicializaScript, bool p_Grava, const TModel* p_ObjetoCopia)
{
    if (p_InicializaScript)
        InicializaScript();
    const bool atualizou = Atualizar(p_Objeto, p_ObjetoCopia, false);
    // This is the same pattern as InsertDireto, and a failed validation never reaches
    // GravaScriptNoBanco.
    return atualizou && p_Grava ? GravaScriptNoBanco() : atualizou;
}

TModel* TModel::Consultar(TModel& pObjeto, const QString& p_CodigoChave, const QString& p_Status,
                          const QString& p_ListaDeCampos, const QString& p_CondicaoWhere, const QString& p_Juncao)
{
    if (TModel* objeto =
            TFactorySQL::ConsultarObjeto(pObjeto, p_CodigoChave, p_Status, p_ListaDeCampos, p_CondicaoWhere, p_Juncao))
        return objeto;
    // The second attempt uses the same arguments, and its result is returned whether it is null or
    // not.
    return TFactorySQL::ConsultarObjeto(pObjeto, p_CodigoChave, p_Status, p_ListaDeCampos, p_CondicaoWhere, p_Juncao);
}

QString TModel::RetornaNome(const QString& pTabela, const QString& pCampoCodigo, const QString& pCodigo,
                            const QString& pCampoRetorno)
{
    return TFactorySQL::RetornaNome(pTabela, pCampoCodigo, pCodigo, pCampoRetorno);
}

QString TModel::RetornaNomeTabelaObjeto(const TModel& p_Objeto)
{
    return TFactorySQL::RetornaNomeTabelaObjeto(p_Objeto);
}

QString TModel::RetornaChaveTabelaObjeto(const TModel& p_Objeto)
{
    return TFactorySQL::RetornaChaveTabelaObjeto(p_Objeto);
}

bool TModel::EhCampoNumerico(const TModel& p_Objeto, const QString& p_NomeCampo)
{
    return TFactorySQL::EhCampoTipoNumerico(p_Objeto, p_NomeCampo);
}

bool TModel::EhCampoData(const TModel& p_Objeto, const QString& p_NomeCampo)
{
    return TFactorySQL::EhCampoTipoData(p_Objeto, p_NomeCampo);
}

bool TModel::EhCampoFonetico(const TModel& p_Objeto, const QString& p_NomeCampo)
{
    return TFactorySQL::TemCampoFoneticoAssociado(p_Objeto, p_NomeCampo);
}

bool TModel::PreencheuTodoCampo(const TModel& p_Objeto, const QString& p_NomeCampo, const QString& p_Conteudo)
{
    return TFactorySQL::PreencheuCampoCompleto(p_Objeto, p_NomeCampo, p_Conteudo);
}
