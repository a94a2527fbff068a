/*
 * Builds the report a user sends to support and the files attached to it. An installable source
 * fills the workstation and office facts, DadosMensagemSuporte then sets the message fields over
 * them, and LinhasMensagemSuporte lays out the body from the result. TArquivosSuporte owns one
 * private temporary folder for one send: it is constructed, Prepara writes the screenshot and its
 * archive, Anexo picks what exists, and the destructor removes both files and the folder.
 */
#include "untMensagemSuporte.h"

#include "untEnviaEmail.h"
#include "untLog.h"
#include "platform/InterfaceGrafica.h"
#include "platform/ScriptPrivado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

TFonteDadosSuporte& FonteDados()
{
    // A function-local static exists from its first use, so a source installed from any other
    // file's start-up code is never lost to initialisation order.
    static TFonteDadosSuporte fonte;
    return fonte;
}

} // namespace

void DefineFonteDadosSuporte(TFonteDadosSuporte p_Fonte)
{
    FonteDados() = std::move(p_Fonte);
}

TDadosMensagemSuporte DadosMensagemSuporte(int p_NumeroMensagem, const QString& p_TextoMensagem,
                                           const QString& p_Comentario)
{
    TDadosMensagemSuporte dados;
    // The source runs first so the fields set below always replace whatever it wrote to them; an
    // empty std::function is skipped and those facts keep their defaults.
    if (FonteDados())
        FonteDados()(dados);
    dados.NumeroMensagem = p_NumeroMensagem;
    dados.TextoMensagem = p_TextoMensagem;
    // This program has no logged user: the line goes out with an empty name.
    dados.UsuarioLogado = QString();
    dados.Comentario = p_Comentario;
    return dados;
}

QStringList LinhasMensagemSuporte(const TDadosMensagemSuporte& p_Dados)
{
    QStringList linhas = {"Mensagem TAVOR Nº " + QString::number(p_Dados.NumeroMensagem), QString()};
    // CR LF is tried before a lone CR or LF, so "a\r\nb" gives two lines and not three with an
    // empty one between.
    linhas += p_Dados.TextoMensagem.split(QRegularExpression("\r\n|\r|\n"));
    linhas << QString() << QString() << "Mensagem enviada por: " + p_Dados.UsuarioLogado
           << "Computador: " + p_Dados.Computador
           << "Empresa: " + p_Dados.NomeEmpresa + " (" + p_Dados.NomeEmpresa + ")" << "CNPJ: " + p_Dados.CNPJ
           << "Cidade/UF: " + p_Dados.Cidade.trimmed() + "/" + p_Dados.UF.trimmed()
           << "Sistema: " + p_Dados.Sistema << "Modulo: " + p_Dados.Modulo
           << "Mensagem digitada pelo usuário: " + p_Dados.Comentario;
    return linhas;
}

TArquivosSuporte::TArquivosSuporte(const QDateTime& p_Momento)
    : FImagem(p_Momento.toString("yyMMddhhmmss") + ".jpg"), FArquivo(p_Momento.toString("yyMMddhhmmss") + ".ZIP")
{
    // The screen may show what only this user should see: a fresh folder of
    // its own, nothing anyone could have planted in it.
    try {
        // On failure FPasta stays empty, and Prepara, Anexo and the destructor then do nothing.
        FPasta = CriaPastaTemporariaPrivada(PastaPrivada()) + '/';
    } catch (const Exception& e) {
        GravaLog("Captura da tela para o suporte não realizada: " + e.Message(), "S");
    }
}

TArquivosSuporte::~TArquivosSuporte()
{
    if (FPasta.isEmpty())
        return;
    QFile::remove(Imagem());
    QFile::remove(Arquivo());
    // QDir::rmdir removes only an empty folder, hence the two files go first.
    QDir().rmdir(FPasta);
}

void TArquivosSuporte::Prepara()
{
    if (FPasta.isEmpty())
        return;
    const QByteArray jpeg = CapturaTelaJPEG();
    QFile imagem(Imagem());
    // Any failure here (empty capture, open refused, short write) removes the image and skips the
    // archive, so Anexo finds nothing.
    if (jpeg.isEmpty() || !imagem.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || imagem.write(jpeg) != jpeg.size()) {
        imagem.close();
        QFile::remove(Imagem());
        return;
    }
    imagem.close();
    CompactaArquivo(FPasta, FImagem, FArquivo);
}

QString TArquivosSuporte::Anexo() const
{
    if (FPasta.isEmpty())
        return QString();
    // The archive is preferred; the bare image is the fallback when packing left no archive on
    // disk.
    if (QFileInfo(Arquivo()).isFile())
        return Arquivo();
    if (QFileInfo(Imagem()).isFile())
        return Imagem();
    return QString();
}
