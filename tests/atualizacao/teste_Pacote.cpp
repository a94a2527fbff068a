// Release archives are untrusted input: entries by bare name only, no paths
// out of the folder, no links or special files, bounded sizes.
#include "ComumAtualizacao.h"
#include "update/untPacoteAtualizacao.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ComumAtualizacao;

namespace {

// Fills a buffer of the given size with bytes from a generator seeded with 42, so every call and
// every run gives the same content. Such bytes barely compress, which lets a test reach the size
// limit without also tripping the compression-ratio check.
QByteArray Aleatorio(int p_Tamanho)
{
    QByteArray bytes(p_Tamanho, '\0');
    QRandomGenerator gerador(42);
    for (char& c : bytes)
        c = char(gerador.bounded(256));
    return bytes;
}

QStringList Arquivos(const QString& p_Pasta)
{
    // Lists every entry, including hidden, system and dangling-link entries, sorted by name. A
    // leftover dotfile or a planted link therefore still shows up in the comparisons.
    return QDir(p_Pasta).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(PacoteAtualizacao, ExtraiPeloNomeSimplesSoParaArquivosNovos)
{
    QTemporaryDir pasta;
    const QString destino = pasta.filePath("TEMP");
    QDir().mkpath(destino);
    const QString arquivo = pasta.filePath("p.zip");
    // The folder entry "bin/" must yield no file. The names with "/" and with "\\" must both be
    // cut down to their last component.
    GravaArquivo(arquivo, Pacote({{"bin/", {}, ModoPasta | 0755},
                                  Programa("bin/TAVOR_MONITOR_SENHA", "programa"),
                                  {"docs\\leia.txt", "novo"},
                                  {"vazio", {}}}));
    const TExtracao extracao = ExtraiPacote(arquivo, destino);
    ASSERT_TRUE(extracao.Ok()) << extracao.Erro.toStdString();
    // The reported names follow the archive's order and drop every folder part.
    EXPECT_EQ(extracao.Arquivos, (QStringList{"TAVOR_MONITOR_SENHA", "leia.txt", "vazio"}));
    EXPECT_EQ(Arquivos(destino), (QStringList{"TAVOR_MONITOR_SENHA", "leia.txt", "vazio"}));
    EXPECT_EQ(LeArquivo(destino + "/TAVOR_MONITOR_SENHA"), "programa");
    EXPECT_EQ(LeArquivo(destino + "/leia.txt"), "novo");
    EXPECT_EQ(LeArquivo(destino + "/vazio"), "");
    // Masking with 0x0FFF keeps Qt's user, group and other bits and drops the owner bits.
    // Extracted files end up with only user read and write, whatever mode the entry carried.
    EXPECT_EQ(QFileInfo(destino + "/TAVOR_MONITOR_SENHA").permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);

    // A name already taken, by a file or by a link planted there, is refused:
    // the link's target is never written, and nothing is left behind.
    const QString alvo = pasta.filePath("alvo");
    GravaArquivo(alvo, "de outro");
    // The same archive is tried against two clashes: a plain file already named leia.txt, and a
    // symbolic link named leia.txt that points at alvo.
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link" : "arquivo");
        QTemporaryDir outra;
        if (link)
            ASSERT_TRUE(QFile::link(alvo, outra.filePath("leia.txt")));
        else
            GravaArquivo(outra.filePath("leia.txt"), "de outro");
        const TExtracao recusada = ExtraiPacote(arquivo, outra.path());
        EXPECT_FALSE(recusada.Ok());
        EXPECT_TRUE(recusada.Erro.contains("não foi possível criar")) << recusada.Erro.toStdString();
        // Only the planted leia.txt remains. TAVOR_MONITOR_SENHA, which comes before it in the
        // archive, must not survive the refusal.
        EXPECT_EQ(Arquivos(outra.path()), QStringList{"leia.txt"});
        EXPECT_EQ(LeArquivo(alvo), "de outro");
    }
}

TEST(PacoteAtualizacao, Recusas)
{
    TLimitesPacote limites;
    // With 3 MiB total, "grande demais" (2 + 2 MiB of incompressible data) fails on size. "bomba"
    // (2 MiB of zeros plus 8 bytes) stays under that size and is caught by its compression ratio
    // instead.
    limites.TamanhoTotal = 3 * 1024 * 1024;
    struct Caso
    {
        const char* nome;
        QList<TEntradaPacote> entradas;
        const char* motivo;
    };
    const QByteArray programa = "programa";
    // Several cases put a valid "p" first, so a later bad entry must also leave that earlier file
    // unwritten.
    const QList<Caso> casos = {
        {"pasta acima", {Programa("p", programa), {"../x", "fora"}}, "\"..\""},
        {"pasta acima no meio", {{"a/../../x", "fora"}}, "\"..\""},
        {"pasta acima com barra invertida", {{"a\\..\\x", "fora"}}, "\"..\""},
        {"caminho absoluto", {{"/tmp/tavor_x", "fora"}}, "caminho absoluto"},
        {"unidade do Windows", {{"C:\\x", "fora"}}, "caminho absoluto"},
        {"link simbólico", {Programa("p", programa), {"p2", "/etc/passwd", ModoLink | 0777}}, "link simbólico"},
        {"dispositivo", {{"tty", {}, ModoDispositivo | 0666}}, "arquivo especial"},
        {"fila", {{"fila", {}, 0010000 | 0666}}, "arquivo especial"},
        {"mesmo nome em pastas", {{"a/p", "1"}, {"b/p", "2"}}, "dois arquivos chamados p"},
        {"mesmo nome em outra caixa", {{"Prog", "1"}, {"PROG", "2"}}, "dois arquivos chamados PROG"},
        {"bomba", {Programa("p", programa), {"zeros", QByteArray(2 * 1024 * 1024, '\0')}}, "taxa de compressão"},
        {"grande demais", {{"a", Aleatorio(2 * 1024 * 1024)}, {"b", Aleatorio(2 * 1024 * 1024)}}, "passa de"},
        {"entrada sem nome de arquivo", {{"a/.", "x"}}, "sem nome de arquivo"},
    };
    for (const Caso& c : casos) {
        QTemporaryDir pasta;
        const QString destino = pasta.filePath("TEMP");
        QDir().mkpath(destino);
        const QString arquivo = pasta.filePath("p.zip");
        GravaArquivo(arquivo, Pacote(c.entradas));
        const TExtracao extracao = ExtraiPacote(arquivo, destino, limites);
        EXPECT_FALSE(extracao.Ok()) << c.nome;
        EXPECT_TRUE(extracao.Erro.contains(c.motivo)) << c.nome << ": " << extracao.Erro.toStdString();
        EXPECT_TRUE(extracao.Arquivos.isEmpty()) << c.nome;
        EXPECT_EQ(Arquivos(destino), QStringList()) << c.nome;
        // Nothing may appear beside TEMP either, which catches entries that escaped the
        // destination folder.
        EXPECT_EQ(Arquivos(pasta.path()), (QStringList{"TEMP", "p.zip"})) << c.nome;
    }
    EXPECT_FALSE(QFile::exists("/tmp/tavor_x"));
}

TEST(PacoteAtualizacao, ArquivoQueNaoEZip)
{
    QTemporaryDir pasta;
    // Covers an empty file, plain text and 5000 random bytes, and then a path that does not exist.
    for (const QByteArray& conteudo : {QByteArray(), QByteArray("nada de zip"), Aleatorio(5000)}) {
        GravaArquivo(pasta.filePath("p.zip"), conteudo);
        const TExtracao extracao = ExtraiPacote(pasta.filePath("p.zip"), pasta.path());
        EXPECT_FALSE(extracao.Ok());
        EXPECT_TRUE(extracao.Erro.contains("não é um pacote ZIP válido")) << extracao.Erro.toStdString();
    }
    EXPECT_FALSE(ExtraiPacote(pasta.filePath("nao_existe.zip"), pasta.path()).Ok());
}

TEST(PacoteAtualizacao, EntradaCorrompidaNaoDeixaNadaParaTras)
{
    QTemporaryDir pasta;
    // Random bytes do not compress: they are stored as they are, so one of
    // them can be changed in the archive.
    const QByteArray segundo = Aleatorio(4000);
    QByteArray pacote = Pacote({{"primeiro", "intacto"}, {"segundo", segundo}});
    // The archive stores "segundo" unchanged, so 32 bytes from its middle can be found verbatim
    // inside the archive.
    const qsizetype posicao = pacote.indexOf(segundo.mid(2000, 32));
    ASSERT_GT(posicao, 0);
    // Inverting every bit guarantees the byte differs from the original.
    pacote[posicao] = char(~pacote[posicao]);
    GravaArquivo(pasta.filePath("p.zip"), pacote);
    QDir().mkpath(pasta.filePath("TEMP"));
    const TExtracao extracao = ExtraiPacote(pasta.filePath("p.zip"), pasta.filePath("TEMP"));
    EXPECT_FALSE(extracao.Ok());
    EXPECT_TRUE(extracao.Erro.contains("segundo")) << extracao.Erro.toStdString();
    // "primeiro" was intact, yet it is gone too: one corrupt entry discards the whole extraction.
    EXPECT_EQ(Arquivos(pasta.filePath("TEMP")), QStringList());
}
