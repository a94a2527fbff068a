/*
 * Turns a downloaded archive into a release ready for replacement. PreparaLiberacao writes the
 * archive into a new private folder inside TEMP, unpacks it there, deletes the archive and hands
 * the files to VerificaLiberacao. Those checks run in a fixed order and end with the version
 * marker inside the signed bytes, so nothing is relied on before the signature holds. On success
 * the folder and names go into the TSubstituicao. On failure the folder is removed and, when the
 * release itself was bad, its version goes into the refusal mark that VersaoRecusada reads.
 */
#include "untLiberacao.h"

#include "untAssinatura.h"
#include "untExecutavel.h"
#include "untPacoteAtualizacao.h"
#include "untVersao.h"
#include "platform/ScriptPrivado.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Upper bound on the bytes read from the refusal mark.
constexpr int TamanhoMaximoMarca = 100;

QString Procura(const QStringList& p_Arquivos, const QString& p_Nome)
{
    // Returns the name as stored in the list, keeping its own letter case; when several match, the
    // first one wins.
    for (const QString& arquivo : p_Arquivos)
        if (arquivo.compare(p_Nome, Qt::CaseInsensitive) == 0)
            return arquivo;
    return {};
}

// Why the signed program's own version does not fit, or empty.
QString VersaoRecusadaPor(const QByteArray& p_Programa, const TCriteriosLiberacao& p_Criterios)
{
    const QString marcada = VersaoNoConteudo(p_Programa);
    // An exact text match: the marker and the registered version must be spelled the same, not
    // merely be equal as versions.
    if (marcada != p_Criterios.VersaoRegistrada)
        return "o programa do pacote é a versão " + marcada + ", não a versão registrada "
               + p_Criterios.VersaoRegistrada;
    try {
        if (!ExisteNovaVersao(p_Criterios.VersaoAtual, marcada))
            return "o programa do pacote (versão " + marcada + ") não é mais novo do que a versão em execução "
                   + p_Criterios.VersaoAtual;
    } catch (const EConvertError& e) {
        return "a versão " + marcada + " não pode ser comparada com " + p_Criterios.VersaoAtual + ": " + e.Message();
    }
    return {};
}

void GravaPacoteNovo(const QString& p_Arquivo, const QByteArray& p_Pacote)
{
    QFile arquivo(p_Arquivo);
    // NewOnly with owner-only permissions: the archive is never written through a name already
    // present in the fresh folder.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || arquivo.write(p_Pacote) != p_Pacote.size() || !arquivo.flush())
        throw Exception("não foi possível gravar " + p_Arquivo + ": " + arquivo.errorString());
}

} // namespace

TLiberacao VerificaLiberacao(const QString& p_Pasta, const QStringList& p_Arquivos,
                             const TCriteriosLiberacao& p_Criterios)
{
    TLiberacao liberacao;
    liberacao.Executavel = Procura(p_Arquivos, p_Criterios.NomePrograma);
    if (liberacao.Executavel.isEmpty()) {
        liberacao.Erro = "o pacote não contém o programa " + p_Criterios.NomePrograma;
        return liberacao;
    }
    QFile executavel(QDir(p_Pasta).filePath(liberacao.Executavel));
    if (!executavel.open(QIODevice::ReadOnly)) {
        liberacao.Erro = "não foi possível ler " + executavel.fileName() + ": " + executavel.errorString();
        return liberacao;
    }
    const QByteArray dados = executavel.readAll();
    // 64 bytes cover the larger ELF header; a shorter program reaches ExecutavelDestaMaquina with
    // fewer bytes and is refused there.
    if (QString motivo; !ExecutavelDestaMaquina(dados.left(64), motivo)) {
        liberacao.Erro = liberacao.Executavel + " " + motivo;
        return liberacao;
    }
    // Checked before the signature file is looked for, so a build without a key refuses every
    // release for this reason.
    if (p_Criterios.ChavePublica.size() != TamanhoChavePublica) {
        liberacao.Erro = "este programa não tem a chave pública que confere as versões novas";
        return liberacao;
    }
    liberacao.Assinatura = Procura(p_Arquivos, liberacao.Executavel + ".sig");
    if (liberacao.Assinatura.isEmpty()) {
        liberacao.Erro = "o pacote não contém a assinatura " + liberacao.Executavel + ".sig";
        return liberacao;
    }
    QFile assinatura(QDir(p_Pasta).filePath(liberacao.Assinatura));
    if (!assinatura.open(QIODevice::ReadOnly)
        || !AssinaturaConfere(dados, assinatura.read(TamanhoAssinatura + 1), p_Criterios.ChavePublica)) {
        liberacao.Erro = "a assinatura de " + liberacao.Executavel + " não confere com a chave deste programa";
        return liberacao;
    }
    // Only now are the bytes known to be the publisher's: their marker is
    // the version, whatever the row says.
    liberacao.Erro = VersaoRecusadaPor(dados, p_Criterios);
    return liberacao;
}

TPreparacao PreparaLiberacao(const QByteArray& p_Pacote, const TNomesAtualizacao& p_Nomes,
                             const TCriteriosLiberacao& p_Criterios)
{
    TPreparacao preparacao;
    // Recorded before the private folder is made, so a failure removes TEMP only when this call
    // created it.
    const bool tempExistia = QFileInfo::exists(p_Nomes.PastaTemp);
    QString pasta;
    try {
        pasta = CriaPastaTemporariaPrivada(p_Nomes.PastaTemp);
        const QString pacote = pasta + '/' + p_Nomes.ArquivoZip;
        GravaPacoteNovo(pacote, p_Pacote);
        const TExtracao extracao = ExtraiPacote(pacote, pasta);
        // The archive is deleted whether extraction worked or not; only the unpacked files remain.
        QFile::remove(pacote);
        if (!extracao.Ok()) {
            // Set before throwing so the handler below marks this version refused; disk failures
            // leave it false, and the release is fetched again later.
            preparacao.ReleaseRecusada = true;
            throw Exception("Falha na descompactação do arquivo: " + extracao.Erro);
        }
        const TLiberacao liberacao = VerificaLiberacao(pasta, extracao.Arquivos, p_Criterios);
        if (!liberacao.Ok()) {
            preparacao.ReleaseRecusada = true;
            throw Exception(liberacao.Erro);
        }
        preparacao.Substituicao.Nomes = p_Nomes;
        preparacao.Substituicao.PastaLiberacao = pasta;
        preparacao.Substituicao.Novo = liberacao.Executavel;
        // The registered version, which VerificaLiberacao has just found equal to the marker in
        // the signed program.
        preparacao.Substituicao.VersaoNova = p_Criterios.VersaoRegistrada;
    } catch (const Exception& e) {
        preparacao.Erro = e.Message();
        if (!pasta.isEmpty())
            QDir(pasta).removeRecursively();
        if (preparacao.ReleaseRecusada)
            MarcaVersaoRecusada(p_Nomes, p_Criterios.VersaoRegistrada);
        else if (!tempExistia)
            QDir().rmdir(p_Nomes.PastaTemp);
    }
    return preparacao;
}

QString VersaoRecusada(const TNomesAtualizacao& p_Nomes)
{
    QFile marca(p_Nomes.PastaTemp + p_Nomes.MarcaRecusa);
    // Empty when there is no mark, and then no version counts as refused.
    return marca.open(QIODevice::ReadOnly) ? QString::fromUtf8(marca.read(TamanhoMaximoMarca)).trimmed() : QString();
}

void MarcaVersaoRecusada(const TNomesAtualizacao& p_Nomes, const QString& p_Versao)
{
    // TEMP was checked (ours, closed to others) when the release was unpacked.
    QSaveFile marca(p_Nomes.PastaTemp + p_Nomes.MarcaRecusa);
    if (marca.open(QIODevice::WriteOnly))
        marca.write(p_Versao.toUtf8() + '\n');
    marca.commit();
}
