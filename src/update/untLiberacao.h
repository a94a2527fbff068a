// A release: unpacked into a private folder of its own, checked there (which
// file is the new executable, whether it can run here, its signature, the
// version it carries), and made ready for the replacement script.
#pragma once

#include "untSubstituicao.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a release must be to be installed.
struct TCriteriosLiberacao
{
    QString NomePrograma;      // the executable's name, found without regard to letter case
    QByteArray ChavePublica;   // the key its signature must verify with; never empty in a build
    QString VersaoRegistrada;  // UC_VERSAO.VERSAO: the version the program itself must carry...
    QString VersaoAtual;       // ...which must be newer than the running one
};

struct TLiberacao
{
    QString Erro;          // why the release cannot be used; empty when it can
    QString Executavel;    // the new executable's name in the folder
    QString Assinatura;    // its signature file's name
    bool Ok() const { return Erro.isEmpty(); }
};

// p_Arquivos: the files unpacked into p_Pasta. The new executable must be an
// ELF executable for this machine, "<its name>.sig" (any case) must hold its
// signature by the public key (no key: refused), and the version marked in
// the signed bytes must equal VersaoRegistrada and be newer than VersaoAtual.
TLiberacao VerificaLiberacao(const QString& p_Pasta, const QStringList& p_Arquivos,
                             const TCriteriosLiberacao& p_Criterios);

struct TPreparacao
{
    QString Erro;             // why the update cannot happen now; empty when it can
    bool ReleaseRecusada = false; // the release itself is at fault: not worth fetching again
    TSubstituicao Substituicao;   // Nomes, PastaLiberacao, Novo and VersaoNova filled
    bool Ok() const { return Erro.isEmpty(); }
};

// Unpacks the archive p_Pacote into a fresh private folder inside
// p_Nomes.PastaTemp (see CriaPastaTemporariaPrivada: a TEMP that others may
// change is refused) and checks the release there, where the replacement
// script finds it. On a failure nothing it made is left, but for the refusal
// mark when the release itself is at fault. Disk work: not for the window
// thread.
TPreparacao PreparaLiberacao(const QByteArray& p_Pacote, const TNomesAtualizacao& p_Nomes,
                             const TCriteriosLiberacao& p_Criterios);

// The release marked refused in TEMP (by a refusal or a rollback), or empty:
// it is not fetched again until another one is registered.
QString VersaoRecusada(const TNomesAtualizacao& p_Nomes);
void MarcaVersaoRecusada(const TNomesAtualizacao& p_Nomes, const QString& p_Versao);
