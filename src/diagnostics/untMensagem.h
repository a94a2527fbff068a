// The one road every message of the program takes: failures, warnings and
// questions are handed to the installed reporter. The display installs its
// message window; command-line tools install one that writes standard error.
// Nothing here needs a window, so the data and platform code can report.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The picture of a message; the values are the icon part of the kind integer.
enum class TIconeMensagem { Erro = 16, Pergunta = 32, Aviso = 48, Informacao = 64 };

// The button set; the values are the button part of the kind integer. Parts
// outside this list (6 to 15) may come from a stored integer and are kept.
enum class TBotoesMensagem { Ok = 0, OkCancelar = 1, Nenhum = 2, SimNaoCancelar = 3, SimNao = 4, RepetirCancelar = 5 };

// The answer; the values are the ones callers have always compared with.
enum class TRespostaMensagem { Ok = 1, Cancelar = 2, Repetir = 4, Sim = 6, Nao = 7, Confirmado = 10 };

// Which button starts focused (the values are the stored flag values).
enum class TBotaoPadrao { Primeiro = 0, Segundo = 256, Terceiro = 512 };

// A message kind: icon plus button set.
struct TTipoMensagem
{
    TIconeMensagem Icone = TIconeMensagem::Erro;
    TBotoesMensagem Botoes = TBotoesMensagem::Ok;

    // The kind integer (16 + 4 is an error with Yes/No).
    int Valor() const { return int(Icone) + int(Botoes); }
    // A kind integer as stored: below 32 is an error picture, and so on.
    static TTipoMensagem DeValor(int p_Valor);
    bool operator==(const TTipoMensagem&) const = default;
};

constexpr TTipoMensagem operator|(TIconeMensagem p_Icone, TBotoesMensagem p_Botoes)
{
    return {p_Icone, p_Botoes};
}

// How long a failure on a path nobody may be watching stays before it closes
// by itself (the display runs unattended all day).
inline constexpr int EsperaMensagemMs = 8000;

// Everything a message asks for.
struct TMensagem
{
    int Numero = 0;
    QString Texto; // lines separated by CR LF
    TTipoMensagem Tipo;
    QString Confirmacao;  // caption of the "do not ask again" box, when not empty
    QString Arquivo;      // a file the message offers to open, when not empty
    int TempoEspera = 0;  // milliseconds; above 0 the window answers by itself after it
                          // (Ok; Cancel or No on a question: nobody was there)
    QStringList Legendas; // replacement captions of the two-button sets
    TBotaoPadrao BotaoPadrao = TBotaoPadrao::Primeiro;
    bool ManterSeta = false;
    QString SQL; // a statement the message offers to copy, when not empty
    // For support, not for the screen: the server's own words and error code
    // behind a Portuguese text. They go with the copied text and the support
    // e-mail.
    QString Detalhes;

    // The text followed, after a blank line, by the details when there are any.
    QString TextoComDetalhes() const;
};

class TRelatorMensagens
{
public:
    virtual ~TRelatorMensagens();
    // Shows or records the message and gives the answer. Called from any
    // thread; an implementation that needs the window thread goes there.
    virtual TRespostaMensagem Exibe(const TMensagem& p_Mensagem) = 0;
    // Asks for a text; nothing when the question was cancelled or nobody can
    // answer it (the default).
    virtual std::optional<QString> PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo,
                                                 const QString& p_Padrao);
};

// Installs the reporter (not owned) and gives back the one it replaces.
// nullptr restores the default, which writes the text on standard error and
// answers as an unanswered window would (Ok, or Cancel/No where offered).
TRelatorMensagens* DefineRelatorMensagens(TRelatorMensagens* p_Relator);

// Hands the message to the installed reporter.
TRespostaMensagem ExibeMensagem(const TMensagem& p_Mensagem);
TRespostaMensagem ExibeMensagem(int p_Numero, const QString& p_Mensagem, TTipoMensagem p_Tipo,
                                const QString& p_Confirmacao = QString(), const QString& p_Arquivo = QString(),
                                int p_TempoEspera = 0, const QStringList& p_Legendas = QStringList(),
                                TBotaoPadrao p_BotaoPadrao = TBotaoPadrao::Primeiro, bool p_ManterSeta = false,
                                const QString& p_SQL = QString(), const QString& p_Detalhes = QString());

// Hands the question to the installed reporter.
std::optional<QString> PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo, const QString& p_Padrao);

// The answer a message gets when nobody can answer it.
TRespostaMensagem RespostaSemInterface(TBotoesMensagem p_Botoes);
