// Detached Ed25519 signatures of released executables, and the files that
// hold the keys (one line of hexadecimal each).
#pragma once

#include <QByteArray>
#include <QString>

inline constexpr int TamanhoChavePublica = 32;
inline constexpr int TamanhoChaveSecreta = 64;
inline constexpr int TamanhoAssinatura = 64;

struct TParChaves
{
    QByteArray Publica;
    QByteArray Secreta;
};

TParChaves GeraParChaves();
// The signature of p_Dados; empty when the key is not a secret key.
QByteArray Assina(const QByteArray& p_Dados, const QByteArray& p_ChaveSecreta);
bool AssinaturaConfere(const QByteArray& p_Dados, const QByteArray& p_Assinatura, const QByteArray& p_ChavePublica);

// Writes the secret key to p_Arquivo (a new file, readable by its owner only)
// and the public key to p_Arquivo + ".pub". False with p_Erro when it cannot;
// an existing file is never overwritten.
bool GravaParChaves(const QString& p_Arquivo, const TParChaves& p_Par, QString& p_Erro);
// The key of p_Tamanho bytes in a key file; empty with p_Erro otherwise.
QByteArray LeChave(const QString& p_Arquivo, int p_Tamanho, QString& p_Erro);

// The public key releases must be signed with, built into the program: the
// TAVOR_CHAVE_ATUALIZACAO build option, or the build machine's own key.
QByteArray ChavePublicaAtualizacao();
