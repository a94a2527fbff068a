// The report a user sends to support from the message window: the facts it
// quotes, its body lines, and the files made for one send.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Everything the body quotes; filled in one place (DadosMensagemSuporte).
struct TDadosMensagemSuporte
{
    int NumeroMensagem = 0;
    QString TextoMensagem; // lines separated by LF or CR LF
    QString UsuarioLogado;
    QString Computador;
    QString NomeEmpresa;
    QString CNPJ;
    QString Cidade;
    QString UF;
    QString Sistema;
    QString Modulo;
    QString Comentario;
};

// The facts of this workstation and office for a message and a comment.
TDadosMensagemSuporte DadosMensagemSuporte(int p_NumeroMensagem, const QString& p_TextoMensagem,
                                           const QString& p_Comentario);

// Where the workstation's and the office's facts come from (computer, office
// name, tax number, city, state, system, module): the connection settings
// and the company record belong to layers above the message window, so the
// program installs the source. Without one those facts stay empty.
using TFonteDadosSuporte = std::function<void(TDadosMensagemSuporte&)>;
void DefineFonteDadosSuporte(TFonteDadosSuporte p_Fonte);

// The body lines, in order.
QStringList LinhasMensagemSuporte(const TDadosMensagemSuporte& p_Dados);

// The screenshot and its archive in a fresh folder of this user's alone (see
// CriaPastaTemporariaPrivada) inside the private folder, named after the
// moment (yymmddhhmmss). Both, and the folder, are deleted when this ends,
// whatever happened in between.
class TArquivosSuporte
{
public:
    explicit TArquivosSuporte(const QDateTime& p_Momento);
    ~TArquivosSuporte();
    TArquivosSuporte(const TArquivosSuporte&) = delete;
    TArquivosSuporte& operator=(const TArquivosSuporte&) = delete;

    // Captures the whole screen as JPEG and packs it into the archive.
    void Prepara();
    // The archive when it exists, else the screenshot when it exists, else none.
    QString Anexo() const;

    QString Pasta() const { return FPasta; }
    QString Imagem() const { return FPasta + FImagem; }
    QString Arquivo() const { return FPasta + FArquivo; }

private:
    QString FPasta;
    QString FImagem;
    QString FArquivo;
};
