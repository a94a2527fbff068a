// Turns entity instances into SQL and back: INSERT, UPDATE and DELETE into
// one pending script (statements ended by the script separator) that runs in
// one transaction on the shared server module, and the single-row look-up.
// Column and table names come only from the entities' descriptions; every
// value becomes a quoted literal that cannot end early or split the script.
#pragma once

#include "platform/SysUtils.h"

#include <QList>
#include <QString>

class TModel;
class TSQLDataSet;

class TFactorySQL
{
public:
    static void InicializaScript();
    // Appends a ready statement and the separator (nothing else).
    static void AdicionaScript(const QString& p_Script);
    static QString RetornaScript();

    // Each appends its statement; the out text receives the whole pending
    // script. False (nothing appended) when a required column is empty.
    static bool GeraScriptInsert(TModel& pObjeto, QString* p_ScriptInsert = nullptr);
    // With a copy, only the columns whose value differs from it are written.
    static bool GeraScriptAtualizar(TModel& pObjeto, QString* p_ScriptUpdate = nullptr,
                                    const TModel* pObjetoCopia = nullptr);
    // p_FiltroDelete: a condition the program writes, or empty for the key.
    // Both refuse (told, false, nothing appended) an entity without a key
    // and without such a condition: the statement would touch every row.
    static bool GeraScriptExcluir(TModel& pObjeto, QString* p_ScriptDelete = nullptr,
                                  const QString& p_FiltroDelete = QString());

    // Runs the pending script in one transaction and empties it; true when
    // every statement ran. A failure is shown, classified, and undone whole.
    static bool GravaScriptNoBanco();
    static bool GravaScriptNoBanco(const QList<TSQLDataSet*>& p_ObjListSQLDataSet);

    static bool ValidaCamposObrigatorios(const TModel& p_Objeto);

    // Loads one row into p_Objeto; p_Objeto, or nullptr when an error came
    // before the query could be opened. p_CondicaoWhere and p_Juncao are SQL
    // the program writes (never data).
    static TModel* ConsultarObjeto(TModel& p_Objeto, const QString& p_CodigoChave, const QString& p_Status,
                                   const QString& p_ListaDeCampos, const QString& p_CondicaoWhere,
                                   const QString& p_Juncao);
    // The look-up's query text.
    static QString MontaSelectConsulta(const TModel& p_Objeto, const QString& p_CodigoChave, const QString& p_Status,
                                       const QString& p_ListaDeCampos, const QString& p_CondicaoWhere,
                                       const QString& p_Juncao);

    // One column of the row whose code column equals pCodigo. Table and
    // column names must be plain identifiers: anything else raises
    // EDatabaseError without a query.
    static QString RetornaNome(const QString& pTabela, const QString& pCampoCodigo, const QString& pCodigo,
                               const QString& pCampoRetorno);

    static QString RetornaNomeTabelaObjeto(const TModel& pObjeto);
    static QString RetornaChaveTabelaObjeto(const TModel& pObjeto);
    static bool EhCampoTipoNumerico(const TModel& pObjeto, const QString& p_NomeCampo);
    // An alias prefix ("C.") is ignored.
    static bool EhCampoTipoData(const TModel& pObjeto, const QString& p_NomeCampo);
    static bool TemCampoFoneticoAssociado(const TModel& pObjeto, const QString& p_NomeCampo);
    static bool PreencheuCampoCompleto(const TModel& pObjeto, const QString& p_NomeCampo, const QString& p_Conteudo);

    // A date-time as the statements write it: month/day/year, with the time
    // unless it is midnight; a zero date gives the time alone.
    static QString TextoDataHora(TDateTime p_DataHora);
};
