// A release unpacked into a folder: which file is the new executable, whether
// it can run here and whether it carries a valid signature.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TLiberacao
{
    QString Erro;          // why the release cannot be used; empty when it can
    QString Executavel;    // the new executable's name in the folder
    QString Assinatura;    // its signature file's name, when there is one
    bool Verificada = false; // its signature was checked with a public key
    bool Ok() const { return Erro.isEmpty(); }
};

// p_Arquivos: the files unpacked into p_Pasta. The new executable is the one
// named p_NomePrograma without regard to letter case; it must be an ELF
// executable for this machine. With a public key, "<its name>.sig" (any
// case) must hold its signature by that key; without one, nothing is
// verified and Verificada stays false.
TLiberacao VerificaLiberacao(const QString& p_Pasta, const QStringList& p_Arquivos, const QString& p_NomePrograma,
                             const QByteArray& p_ChavePublica);
