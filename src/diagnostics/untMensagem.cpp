/*
 * Routes every message and text question through one reporter held in an atomic pointer, so any
 * thread can show a message while another installs a reporter. When none is installed, the
 * built-in reporter writes the text and its details to standard error and answers through
 * RespostaSemInterface, as if nobody were at the screen.
 */
#include "untMensagem.h"

#include <QTextStream>

#include <atomic>
#include <cstdio>

namespace {

class TRelatorPadrao : public TRelatorMensagens
{
public:
    TRespostaMensagem Exibe(const TMensagem& p_Mensagem) override
    {
        QString texto = p_Mensagem.TextoComDetalhes();
        // Terminal output uses plain newlines, so the CR LF line breaks of the text are converted.
        texto.replace("\r\n", "\n");
        QTextStream(stderr) << texto << "\n";
        return RespostaSemInterface(p_Mensagem.Tipo.Botoes);
    }
};

TRelatorPadrao RelatorPadrao;
std::atomic<TRelatorMensagens*> Relator{nullptr};

} // namespace

TRelatorMensagens::~TRelatorMensagens() = default;

std::optional<QString> TRelatorMensagens::PerguntaTexto(const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

TTipoMensagem TTipoMensagem::DeValor(int p_Valor)
{
    // The icon is chosen by range and the rest is the button part. For example, 20 gives Erro and
    // 20 − 16 = 4, which is SimNao; 52 gives Aviso and 4.
    const auto icone = p_Valor < 32   ? TIconeMensagem::Erro
                       : p_Valor < 48 ? TIconeMensagem::Pergunta
                       : p_Valor < 64 ? TIconeMensagem::Aviso
                                      : TIconeMensagem::Informacao;
    // Below 16 the whole value is the button part, with the error icon; for example, 5 becomes
    // Erro with RepetirCancelar.
    const int botoes = p_Valor < 16 ? p_Valor : p_Valor - int(icone);
    return {icone, TBotoesMensagem(botoes)};
}

TRespostaMensagem RespostaSemInterface(TBotoesMensagem p_Botoes)
{
    // Every set with Cancel answers Cancelar and Yes/No answers Nao. Ok, Nenhum and unlisted parts
    // answer Ok.
    switch (p_Botoes) {
    case TBotoesMensagem::OkCancelar:
    case TBotoesMensagem::SimNaoCancelar:
    case TBotoesMensagem::RepetirCancelar:
        return TRespostaMensagem::Cancelar;
    case TBotoesMensagem::SimNao:
        return TRespostaMensagem::Nao;
    default:
        return TRespostaMensagem::Ok;
    }
}

TRelatorMensagens* DefineRelatorMensagens(TRelatorMensagens* p_Relator)
{
    // Returns the previous reporter so the caller can reinstall it later.
    return Relator.exchange(p_Relator);
}

TRespostaMensagem ExibeMensagem(const TMensagem& p_Mensagem)
{
    TRelatorMensagens* relator = Relator.load();
    // A null pointer means the built-in reporter.
    return (relator ? relator : &RelatorPadrao)->Exibe(p_Mensagem);
}

std::optional<QString> PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo, const QString& p_Padrao)
{
    TRelatorMensagens* relator = Relator.load();
    return (relator ? relator : &RelatorPadrao)->PerguntaTexto(p_Titulo, p_Rotulo, p_Padrao);
}

TRespostaMensagem ExibeMensagem(int p_Numero, const QString& p_Mensagem, TTipoMensagem p_Tipo,
                                const QString& p_Confirmacao, const QString& p_Arquivo, int p_TempoEspera,
                                const QStringList& p_Legendas, TBotaoPadrao p_BotaoPadrao, bool p_ManterSeta,
                                const QString& p_SQL, const QString& p_Detalhes)
{
    return ExibeMensagem(TMensagem{p_Numero, p_Mensagem, p_Tipo, p_Confirmacao, p_Arquivo, p_TempoEspera,
                                   p_Legendas, p_BotaoPadrao, p_ManterSeta, p_SQL, p_Detalhes});
}

QString TMensagem::TextoComDetalhes() const
{
    return Detalhes.isEmpty() ? Texto : Texto + "\r\n\r\n" + Detalhes;
}
