/*
 * Tests TIniFile against real files in temporary folders, writing raw bytes with Escreve and
 * reading them back with Le so that every expectation checks exact bytes, CRLF line endings
 * included. Reading matches sections and keys without regard to case, trims values and drops their
 * quotes, and falls back to the caller's default when the file, section or key is missing or an
 * integer does not parse. Writing creates the file when needed, updates keys in place, appends new
 * ones at their section's end and keeps comments and other sections. Refused writes throw
 * Exception and leave both the file and the folder as they were.
 */
#include "platform/IniFile.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Opening WriteOnly replaces whatever teste.ini held, so one temporary folder can serve several
// cases in turn; the path is returned for TIniFile.
QString Escreve(const QTemporaryDir& p_Pasta, const QByteArray& p_Conteudo)
{
    const QString caminho = p_Pasta.filePath("teste.ini");
    QFile arquivo(caminho);
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write(p_Conteudo);
    return caminho;
}

// Returns raw bytes, not text, so comparisons see every CR and LF the writer produced.
QByteArray Le(const QString& p_Caminho)
{
    QFile arquivo(p_Caminho);
    arquivo.open(QIODevice::ReadOnly);
    return arquivo.readAll();
}

} // namespace

TEST(IniFile, LeSemDiferencaDeCaixaComValoresAparados)
{
    QTemporaryDir pasta;
    // Mixed case, spaces around key and value, a quoted value and a leading comment line: the
    // expectations show case-free lookup, trimmed values and quotes removed, for example "S" from
    // REPETIR_SOM.
    const TIniFile ini(Escreve(pasta, "; comentario\r\n[Monitor]\r\n  tipo_senha =  A,B  \r\nREPETIR_SOM=\"S\"\r\n"
                                      "[OUTRA]\r\nTIPO_SENHA=Z\r\n"));
    EXPECT_EQ(ini.ReadString("MONITOR", "TIPO_SENHA", "x"), "A,B");
    EXPECT_EQ(ini.ReadString("monitor", "Repetir_Som", "x"), "S");
    EXPECT_EQ(ini.ReadString("MONITOR", "NAO_EXISTE", "padrao"), "padrao");
    EXPECT_EQ(ini.ReadString("SEM_SECAO", "TIPO_SENHA", "padrao"), "padrao");
    EXPECT_TRUE(ini.SectionExists("outra"));
}

TEST(IniFile, ArquivoAusenteDaOPadrao)
{
    const TIniFile ini("/nao/existe/arquivo.ini");
    EXPECT_EQ(ini.ReadString("A", "B", "padrao"), "padrao");
    EXPECT_EQ(ini.ReadInteger("A", "B", 30), 30);
}

TEST(IniFile, InteiroComTextoInvalidoDaOPadrao)
{
    QTemporaryDir pasta;
    // Traced: "abc" gives the default 30, " 15 " is trimmed to 15, 99999999999 (above 2^31-1)
    // gives 30, -5 is kept, and an empty value gives 30.
    const TIniFile ini(Escreve(pasta, "[M]\nA=abc\nB= 15 \nC=99999999999\nD=-5\nE=\n"));
    EXPECT_EQ(ini.ReadInteger("M", "A", 30), 30);
    EXPECT_EQ(ini.ReadInteger("M", "B", 30), 15);
    EXPECT_EQ(ini.ReadInteger("M", "C", 30), 30);
    EXPECT_EQ(ini.ReadInteger("M", "D", 30), -5);
    EXPECT_EQ(ini.ReadInteger("M", "E", 30), 30);
}

TEST(IniFile, TextoWindows1252EUtf8)
{
    QTemporaryDir pasta;
    // The same word written once as UTF-8 and once in single-byte Windows-1252 must read back as
    // the same string.
    EXPECT_EQ(TIniFile(Escreve(pasta, "[M]\nMSG=Atenção\n")).ReadString("M", "MSG", ""), "Atenção");
    EXPECT_EQ(TIniFile(Escreve(pasta, "[M]\nMSG=Aten\xE7\xE3o\n")).ReadString("M", "MSG", ""), "Atenção");
}

TEST(IniFile, GravacaoCriaEMantemORestante)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("novo.ini");
    // The file does not exist yet; the first WriteString creates it.
    TIniFile ini(caminho);
    ini.WriteString("MONITOR", "TIPO_SENHA", "A,B");
    ini.WriteString("MONITOR", "REPETIR_SOM", "N");
    ini.WriteString("OUTRA", "X", "1");
    // Rewriting in lower case updates TIPO_SENHA where it stands, keeping the first spelling of
    // section and key; the expected bytes also show a blank line between sections.
    ini.WriteString("monitor", "tipo_senha", "C");
    EXPECT_EQ(Le(caminho), "[MONITOR]\r\nTIPO_SENHA=C\r\nREPETIR_SOM=N\r\n\r\n[OUTRA]\r\nX=1\r\n");

    const QString existente = Escreve(pasta, "[A]\r\n; nota\r\nK=1\r\n\r\n[B]\r\nK=2\r\n");
    // NOVA goes after A's last key and before the blank line that leads to [B], and the "; nota"
    // line is kept.
    TIniFile(existente).WriteString("A", "NOVA", "v");
    EXPECT_EQ(Le(existente), "[A]\r\n; nota\r\nK=1\r\nNOVA=v\r\n\r\n[B]\r\nK=2\r\n");
}

TEST(IniFile, VariasChavesNumaSoGravacao)
{
    QTemporaryDir pasta;
    const QString caminho = Escreve(pasta, "; nota\r\n[M]\r\nB=velho\r\n\r\n[OUTRA]\r\nX=1\r\n");
    // Section "m" matches [M]: B is replaced in place, A and C are appended in the order given,
    // and the comment above the section stays.
    TIniFile(caminho).WriteStrings("m", {{"A", "1"}, {"B", "2"}, {"C", "3"}});
    EXPECT_EQ(Le(caminho), "; nota\r\n[M]\r\nB=2\r\nA=1\r\nC=3\r\n\r\n[OUTRA]\r\nX=1\r\n");
}

// A line break in a value would end the key there and could start a section.
TEST(IniFile, ValorComQuebraDeLinhaFicaNumaLinha)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("quebra.ini");
    TIniFile ini(caminho);
    ini.WriteString("M", "MSG", "um\r\n[OUTRA]\nX=2\rtres");
    // CRLF, LF and CR each become a single space, so "[OUTRA]" stays inside the value and no
    // section is created.
    EXPECT_EQ(Le(caminho), "[M]\r\nMSG=um [OUTRA] X=2 tres\r\n");
    EXPECT_FALSE(ini.SectionExists("OUTRA"));
}

// Refused writes leave the file as it was, and no temporary file behind.
TEST(IniFile, SomenteLeituraOuPastaNaoSaoGravados)
{
    QTemporaryDir pasta;
    const QByteArray original = "[M]\r\nA=1\r\n";
    const QString somenteLeitura = Escreve(pasta, original);
    QFile::setPermissions(somenteLeitura, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // Both keys go in one call, and the file must still hold its original bytes after the throw.
    EXPECT_THROW(TIniFile(somenteLeitura).WriteStrings("M", {{"A", "2"}, {"B", "3"}}), Exception);
    EXPECT_EQ(Le(somenteLeitura), original);

    const QString umaPasta = pasta.filePath("pasta.ini");
    ASSERT_TRUE(QDir().mkdir(umaPasta));
    // A folder at the file's path: the write throws, the folder stays a folder and a read gives
    // the default.
    EXPECT_THROW(TIniFile(umaPasta).WriteString("M", "A", "2"), Exception);
    EXPECT_TRUE(QFileInfo(umaPasta).isDir());
    EXPECT_EQ(TIniFile(umaPasta).ReadString("M", "A", "padrao"), "padrao");
    // Only these two entries remain, so neither refused write left a temporary file in the folder.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"pasta.ini", "teste.ini"}));
}
