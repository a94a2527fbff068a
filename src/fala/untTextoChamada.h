// The words a called ticket is announced with, written so that the pt-br
// voice reads them as a person calling the ticket would.
#pragma once

#include <QChar>
#include <QString>

// What an announcement needs of a called row; the values as read, untrimmed.
struct TChamadaFalada
{
    QString Sigla;  // SIGLA_SENHA
    QString Numero; // NUMERO_SENHA
    QString Local;  // LOCAL_ATEND, empty when the row has no terminal
    QString Mesa;   // NUMERO_MESA, empty when the row has no terminal
};

// "Senha F 32, Guichê 7": the ticket spelled, then the location as written and
// the desk spelled; an empty location or desk is left out. Empty when the row
// has no ticket at all.
QString TextoAnuncio(const TChamadaFalada& p_Chamada);

// A code as it is read aloud: each letter a word of its own that the voice
// says by name, each run of digits one number without leading zeros; anything
// else only separates. "F-032" gives "F 32", "A3" gives "á 3".
QString CodigoFalado(const QString& p_Codigo);

// The word the voice says a letter's name from: the upper-case letter itself,
// except for the vowels that would otherwise be read as the words "a", "e", "o".
QString NomeLetra(QChar p_Letra);
