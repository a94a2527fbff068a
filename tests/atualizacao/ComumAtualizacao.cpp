/*
 * Helpers shared by the update tests. File reading and writing report failures through gtest.
 * Other helpers copy a program with its version slot rewritten, build signed archive entries and
 * whole archives in temporary folders, register a release in a database and take a sorted snapshot
 * of a folder tree. Temporary folders vanish when each helper returns, so helpers hand back bytes
 * rather than paths.
 */
#include "ComumAtualizacao.h"

#include "comum/BancoTeste.h"
#include "update/untAssinatura.h"
#include "update/untVersao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ComumAtualizacao {

// A file that can't be opened is recorded as a failure and yields empty bytes; the test goes on.
QByteArray LeArquivo(const QString& p_Arquivo)
{
    QFile arquivo(p_Arquivo);
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << p_Arquivo.toStdString();
    return arquivo.readAll();
}

void GravaArquivo(const QString& p_Arquivo, const QByteArray& p_Dados)
{
    QFile arquivo(p_Arquivo);
    // An ASSERT here only leaves this helper, so the caller keeps running after a failed open.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) << p_Arquivo.toStdString();
    arquivo.write(p_Dados);
}

void CopiaComVersao(const QString& p_Origem, const QString& p_Destino, const QString& p_Versao)
{
    QByteArray bytes = LeArquivo(p_Origem);
    QByteArray marcador = QByteArray(PrefixoMarcadorVersao) + p_Versao.toLatin1() + "@@";
    ASSERT_LE(marcador.size(), TamanhoMarcadorVersao - 1);
    marcador.append(QByteArray(TamanhoMarcadorVersao - marcador.size(), '\0'));
    // The program's slot, and its copy in the debugging information when the
    // build keeps one.
    static const QRegularExpression versao("^\\d+\\.\\d+\\.\\d+\\.\\d+@@");
    int achados = 0;
    // Every occurrence of the prefix is examined. Only those followed by four dotted numbers and
    // "@@", with the whole slot inside the file, are replaced; other copies of the prefix text
    // stay intact.
    for (qsizetype i = bytes.indexOf(PrefixoMarcadorVersao); i >= 0; i = bytes.indexOf(PrefixoMarcadorVersao, i + 1)) {
        const QString resto = QString::fromLatin1(bytes.mid(i + qsizetype(sizeof PrefixoMarcadorVersao) - 1, 40));
        if (versao.match(resto).hasMatch() && i + TamanhoMarcadorVersao <= bytes.size()) {
            bytes.replace(i, TamanhoMarcadorVersao, marcador);
            ++achados;
        }
    }
    ASSERT_GE(achados, 1) << p_Origem.toStdString() << " carries no version marker";
    QFile::remove(p_Destino);
    GravaArquivo(p_Destino, bytes);
    // These are the owner and user read, write and execute bits: the 0700 mode the header names.
    QFile::setPermissions(p_Destino, QFileDevice::Permissions(0x7700));
}

QByteArray ProgramaComVersao(const QString& p_Versao)
{
    // The copy is read back before the temporary folder is deleted on return.
    QTemporaryDir pasta;
    CopiaComVersao(QString(TAVOR_PROGRAMAS_TESTE) + "/tavor_sai_logo", pasta.filePath("programa"), p_Versao);
    return LeArquivo(pasta.filePath("programa"));
}

QList<TEntradaPacote> ProgramaAssinado(const QString& p_Nome, const QByteArray& p_Dados,
                                       const QByteArray& p_ChaveSecreta)
{
    return {Programa(p_Nome, p_Dados), {p_Nome + ".sig", Assina(p_Dados, p_ChaveSecreta)}};
}

QByteArray Pacote(const QList<TEntradaPacote>& p_Entradas)
{
    QTemporaryDir pasta;
    QString erro;
    const QString arquivo = pasta.filePath("pacote.zip");
    // A failed CriaPacote is recorded with its message, and reading the missing file then yields
    // empty bytes.
    EXPECT_TRUE(CriaPacote(arquivo, p_Entradas, erro)) << erro.toStdString();
    return LeArquivo(arquivo);
}

TEntradaPacote Programa(const QString& p_Nome, const QByteArray& p_Dados)
{
    return {p_Nome, p_Dados, ModoArquivo | 0755};
}

void RegistraLiberacao(const QString& p_Banco, const QString& p_Modulo, const QString& p_Versao,
                       const QVariant& p_Arquivo)
{
    BancoTeste::TConexao conexao(p_Banco);
    // Both tables are emptied, so the module with id 7 and the release with id 3 are the only
    // rows. Version rows, which carry the module's id, are deleted before module rows.
    conexao.Executa("DELETE FROM UC_VERSAO");
    conexao.Executa("DELETE FROM UC_MODULOS");
    conexao.Executa("INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEEXECUTAVEL) VALUES (7, ?)", {p_Modulo});
    conexao.Executa("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO, ARQUIVO) VALUES (3, 7, ?, ?)",
                    {p_Versao, p_Arquivo});
}

QStringList Conteudo(const QString& p_Pasta)
{
    QStringList conteudo;
    const QDir raiz(p_Pasta);
    QDirIterator arquivos(p_Pasta, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        const QString caminho = arquivos.next();
        const QString relativo = raiz.relativeFilePath(caminho);
        if (relativo == "LOG" || relativo.startsWith("LOG/") || relativo.startsWith("firebird/")
            || relativo.endsWith(".FDB"))
            continue;
        const QFileInfo info = arquivos.fileInfo();
        QString linha = relativo;
        // Regular files get their size and the first 16 hex digits of their SHA-256. Folders and
        // symbolic links are listed by path only.
        if (info.isFile() && !info.isSymLink()) {
            QFile arquivo(caminho);
            arquivo.open(QIODevice::ReadOnly);
            linha += QString(" %1 %2").arg(info.size()).arg(QString::fromLatin1(
                QCryptographicHash::hash(arquivo.readAll(), QCryptographicHash::Sha256).toHex().left(16)));
        }
        conteudo << linha;
    }
    // Sorting removes any dependence on iteration order, so two snapshots compare with one
    // EXPECT_EQ.
    conteudo.sort();
    return conteudo;
}

} // namespace ComumAtualizacao
