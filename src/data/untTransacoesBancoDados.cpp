#include "untTransacoesBancoDados.h"

#include "diagnostics/untLog.h"
#include "platform/SysUtils.h"

#include <exception>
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
    // Commits only a whole success. A commit that fails is a failure with
    // the server's words, rolled back and thrown on like a failed statement.
    std::exception_ptr falhaConfirmacao;
    auto termina = [&](TTransacaoEscrita* p_Transacao) {
        if (resultado.Sucesso && p_Transacao)
            try {
                p_Transacao->Confirma();
            } catch (const Exception& e) {
                resultado = {false, "Erro ao confirmar Script no banco de dados."};
                ultimoErro = e.Message();
                falhaConfirmacao = std::current_exception();
            }
        if (!resultado.Sucesso) {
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
        // The data sets run while everything before them ran: the first that
        // fails decides, and the whole is undone.
        for (TSQLDataSet* dataSet : p_ObjListSQLDataSet) {
            if (!resultado.Sucesso)
                break;
            try {
                transacao->Executa(dataSet->CommandText);
            } catch (const Exception& e) {
                resultado = {false, "Erro ao processar SQLDataSet: " + dataSet->CommandText};
                ultimoErro = e.Message();
            }
        }
    } catch (const Exception& e) {
        ultimoErro = e.Message();
        termina(transacao.get());
        throw;
    }
    termina(transacao.get());
    if (falhaConfirmacao)
        std::rethrow_exception(falhaConfirmacao);
    return resultado;
}
