#include "untLiberacao.h"

#include "untAssinatura.h"
#include "untExecutavel.h"

#include <QDir>
#include <QFile>

namespace {

QString Procura(const QStringList& p_Arquivos, const QString& p_Nome)
{
    for (const QString& arquivo : p_Arquivos)
        if (arquivo.compare(p_Nome, Qt::CaseInsensitive) == 0)
            return arquivo;
    return {};
}

} // namespace

TLiberacao VerificaLiberacao(const QString& p_Pasta, const QStringList& p_Arquivos, const QString& p_NomePrograma,
                             const QByteArray& p_ChavePublica)
{
    TLiberacao liberacao;
    liberacao.Executavel = Procura(p_Arquivos, p_NomePrograma);
    if (liberacao.Executavel.isEmpty()) {
        liberacao.Erro = "o pacote não contém o programa " + p_NomePrograma;
        return liberacao;
    }
    QFile executavel(QDir(p_Pasta).filePath(liberacao.Executavel));
    if (!executavel.open(QIODevice::ReadOnly)) {
        liberacao.Erro = "não foi possível ler " + executavel.fileName() + ": " + executavel.errorString();
        return liberacao;
    }
    const QByteArray dados = executavel.readAll();
    if (QString motivo; !ExecutavelDestaMaquina(dados.left(64), motivo)) {
        liberacao.Erro = liberacao.Executavel + " " + motivo;
        return liberacao;
    }
    liberacao.Assinatura = Procura(p_Arquivos, liberacao.Executavel + ".sig");
    if (p_ChavePublica.isEmpty())
        return liberacao;
    if (liberacao.Assinatura.isEmpty()) {
        liberacao.Erro = "o pacote não contém a assinatura " + liberacao.Executavel + ".sig";
        return liberacao;
    }
    QFile assinatura(QDir(p_Pasta).filePath(liberacao.Assinatura));
    if (!assinatura.open(QIODevice::ReadOnly)
        || !AssinaturaConfere(dados, assinatura.read(TamanhoAssinatura + 1), p_ChavePublica)) {
        liberacao.Erro = "a assinatura de " + liberacao.Executavel + " não confere com a chave deste programa";
        return liberacao;
    }
    liberacao.Verificada = true;
    return liberacao;
}
