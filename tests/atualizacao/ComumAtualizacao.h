// What the update tests share: copies of a program carrying another version,
// release archives, and releases registered in a database.
#pragma once

#include "update/untPacoteAtualizacao.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace ComumAtualizacao {

// Copies p_Origem to p_Destino (mode 0700) with the version marker's slot
// rewritten to say p_Versao (written as given, so malformed texts can be
// tried). Fails the test when the file has no single marker.
void CopiaComVersao(const QString& p_Origem, const QString& p_Destino, const QString& p_Versao);
QByteArray LeArquivo(const QString& p_Arquivo);
void GravaArquivo(const QString& p_Arquivo, const QByteArray& p_Dados);

// The small test program (it carries a version marker and crashes at once)
// with its marker saying p_Versao.
QByteArray ProgramaComVersao(const QString& p_Versao);

// The bytes of a new archive holding these entries.
QByteArray Pacote(const QList<TEntradaPacote>& p_Entradas);
// An entry of a runnable file.
TEntradaPacote Programa(const QString& p_Nome, const QByteArray& p_Dados);
// The program and its signature "<p_Nome>.sig" by p_ChaveSecreta.
QList<TEntradaPacote> ProgramaAssinado(const QString& p_Nome, const QByteArray& p_Dados,
                                       const QByteArray& p_ChaveSecreta);

// Registers p_Arquivo (a QByteArray, or an invalid QVariant for NULL) as the
// release p_Versao of the module p_Modulo.
void RegistraLiberacao(const QString& p_Banco, const QString& p_Modulo, const QString& p_Versao,
                       const QVariant& p_Arquivo);

// The files under p_Pasta (relative path, size and content digest), except
// the log folder, the Firebird root and database files: what a refused update
// must leave as it was.
QStringList Conteudo(const QString& p_Pasta);

} // namespace ComumAtualizacao
