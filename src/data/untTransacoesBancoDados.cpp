#include "untTransacoesBancoDados.h"

#include "diagnostics/untLog.h"
#include "platform/SysUtils.h"

#include <memory>

TResultadoScript TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(const QString& AScript,
                                                                 TSQLConnection& p_SQLConnnection, bool p_TimmerThread,
                                                                 TResultadoScript* p_Resultado)
{
    return TDB_ExecutaScriptNoBanco(AScript, p_SQLConnnection, {}, p_TimmerThread, p_Resultado);
}

TResultadoScript TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(const QString& AScript,
                                                                 TSQLConnection& p_SQLConnnection,
                                                                 const QList<TSQLDataSet*>& p_ObjListSQLDataSet, bool,
                                                                 TResultadoScript* p_Resultado)
{
    // The step that is running, in the words of the failure it would be.
    TResultadoScript resultado{false, "Erro ao executar Script no banco de dados."};
    QString ultimoErro;
    auto termina = [&](TTransacaoEscrita* p_Transacao) {
        if (resultado.Sucesso) {
            if (p_Transacao)
                p_Transacao->Confirma();
        } else {
            resultado.Erro += "\r\n" + ultimoErro;
            if (p_Transacao && p_Transacao->Ativa())
                p_Transacao->Desfaz();
        }
        if (p_Resultado)
            *p_Resultado = resultado;
    };
    std::unique_ptr<TTransacaoEscrita> transacao;
    try {
        transacao = std::make_unique<TTransacaoEscrita>(p_SQLConnnection);
        for (const QString& comando : SeparaTexto(AScript)) {
            if (comando.trimmed().isEmpty())
                continue; // an empty script runs nothing
            resultado = {false, "Erro ao executar Script" + comando};
            ultimoErro.clear();
            transacao->Executa(comando);
            resultado = {true, QString()};
        }
        if (resultado.Sucesso)
            for (TSQLDataSet* dataSet : p_ObjListSQLDataSet) {
                resultado = {false, "Erro ao processar SQLDataSet: " + dataSet->CommandText};
                try {
                    transacao->Executa(dataSet->CommandText);
                    resultado = {true, QString()};
                } catch (const Exception&) {
                    resultado = {false, "Erro ao processar SQLDataSet: " + dataSet->CommandText};
                }
            }
    } catch (const Exception& e) {
        ultimoErro = e.Message();
        termina(transacao.get());
        throw;
    }
    termina(transacao.get());
    return resultado;
}
