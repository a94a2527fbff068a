// The one routine for every message of the program.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Answers: 1 Ok, 2 Cancel, 4 Retry, 6 Yes, 7 No, 10 confirmed.
// p_Tipo: icon (16 error, 32 question, 48 warning, 64 information) plus
// buttons (0 Ok, 1 Ok/Cancel, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel).
// A wait time above 0 closes the window by itself with the answer Ok.
// Callable from any thread: the window always opens in the window thread.
int ExibeMensagem(int p_Numero, const QString& p_Mensagem, int p_Tipo, const QString& p_Confirmacao = QString(),
                  const QString& p_Arquivo = QString(), int p_TempoEspera = 0,
                  const QStringList& p_Legendas = QStringList(), int p_BotaoPadrao = 0,
                  bool p_ManterSeta = false, const QString& p_SQL = QString());

// What a message asked; given to the interceptor that tests install.
struct TMensagemExibida
{
    int Numero = 0;
    QString Mensagem;
    int Tipo = 0;
    int TempoEspera = 0;
};

// While set, messages are handed to the function, which answers in place of
// a person; nothing is shown. Pass an empty function to show them again.
void DefineInterceptadorMensagem(std::function<int(const TMensagemExibida&)> p_Interceptador);
