#include "untTransacoesBancoDados.h"

#include "diagnostics/untLog.h"
#include "platform/SysUtils.h"

QString TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(const QString& AScript, TSQLConnection& p_SQLConnnection,
                                                        bool p_TimmerThread, QString* p_Status)
{
    return TDB_ExecutaScriptNoBanco(AScript, p_SQLConnnection, {}, p_TimmerThread, p_Status);
}

QString TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(const QString& AScript, TSQLConnection& p_SQLConnnection,
                                                        const QList<TSQLDataSet*>& p_ObjListSQLDataSet, bool,
                                                        QString* p_Status)
{
    QString status = "Erro ao executar Script no banco de dados.";
    QString ultimoErro;
    auto termina = [&](TTransacaoEscrita* p_Transacao) {
        if (status == "OK") {
            if (p_Transacao)
                p_Transacao->Confirma();
        } else {
            status += "\r\n" + ultimoErro;
            if (p_Transacao && p_Transacao->Ativa())
                p_Transacao->Desfaz();
        }
        if (p_Status)
            *p_Status = status;
    };
    std::unique_ptr<TTransacaoEscrita> transacao;
    try {
        transacao = std::make_unique<TTransacaoEscrita>(p_SQLConnnection);
        for (const QString& comando : SeparaTexto(AScript)) {
            if (comando.trimmed().isEmpty())
                continue; // an empty script runs nothing
            status = "Erro ao executar Script" + comando;
            ultimoErro.clear();
            transacao->Executa(comando);
            status = "OK";
        }
        if (status == "OK")
            for (TSQLDataSet* dataSet : p_ObjListSQLDataSet) {
                status = "Erro ao processar SQLDataSet: " + dataSet->CommandText;
                try {
                    transacao->Executa(dataSet->CommandText);
                    status = "OK";
                } catch (const Exception&) {
                    status = "Erro ao processar SQLDataSet: " + dataSet->CommandText;
                }
            }
    } catch (const Exception& e) {
        ultimoErro = e.Message();
        termina(transacao.get());
        throw;
    }
    termina(transacao.get());
    return status;
}
