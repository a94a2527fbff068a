/*
 * Tests the day-file log written by GravaLog and a handful of small helpers declared with it. The
 * fixture makes a temporary folder and installs TSistemaInstalado over it, and DefineAgora fixes
 * the clock so the time stamps and LOG/Log_ddMMyyyy.txt names are known. The failure tests capture
 * this process's standard error with TSaidaDeErro and check LinhasLogPerdidas, the count of lines
 * that could not be written. The next successful write reports that count in the file and resets
 * it to zero. Later tests cover the log switch's date window, text and date helpers, image headers
 * and FinalizaProcesso against fake process lists.
 */
#include "comum/SistemaTeste.h"
#include "data/untInfoConexao.h"
#include "diagnostics/untLog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The open result is not checked, so a file that cannot be opened reads as empty bytes and fails
// the comparison that uses it.
QByteArray Le(const QString& p_Caminho)
{
    QFile arquivo(p_Caminho);
    arquivo.open(QIODevice::ReadOnly);
    return arquivo.readAll();
}

// Standard error of this process, caught in a file while the object lives.
class TSaidaDeErro
{
public:
    TSaidaDeErro()
    {
        // Flushing before the swap keeps earlier buffered output out of the captured file.
        std::fflush(stderr);
        // Keeps a copy of the original descriptor 2 so the destructor can put it back.
        FAnterior = ::dup(2);
        // The temporary file must be open before handle() gives a descriptor that can be
        // redirected onto.
        FArquivo.open();
        ::dup2(FArquivo.handle(), 2);
    }
    ~TSaidaDeErro()
    {
        std::fflush(stderr);
        ::dup2(FAnterior, 2);
        ::close(FAnterior);
    }
    QString Texto()
    {
        // stderr may be buffered, so flushing makes everything written so far visible to the read.
        std::fflush(stderr);
        return QString::fromUtf8(Le(FArquivo.fileName()));
    }
    // The words the system gives for a write to a full disk.
    QByteArray ErroDoDispositivoCheio() const { return QByteArray(std::strerror(ENOSPC)); }

private:
    int FAnterior = -1;
    QTemporaryFile FArquivo;
};

} // namespace

class Log : public ::testing::Test
{
protected:
    QTemporaryDir Pasta;
    // Pasta is declared first, so the folder exists before Sistema is built over its path.
    TSistemaInstalado Sistema{Pasta.path()};
    // For example, "07032026" gives LOG/Log_07032026.txt inside the temporary folder.
    QString Arquivo(const char* p_Dia) const { return Pasta.filePath(QString("LOG/Log_") + p_Dia + ".txt"); }
};

TEST_F(Log, LinhaComHoraDoisBrancosECRLF)
{
    Sistema->DefineAgora(QDateTime(QDate(2026, 3, 7), QTime(14, 3, 27)));
    GravaLog("primeira", "S");
    GravaLog("Conexão Não Remota", "S");
    GravaLog("Aviso: SISTEMA FINALIZADO", "S");
    // Each line is "HH:mm:ss", two spaces, the text and CRLF, with each accented letter stored as
    // a single byte. The line with "SISTEMA FINALIZADO" is followed by an extra line of three
    // spaces.
    EXPECT_EQ(Le(Arquivo("07032026")),
              "14:03:27  primeira\r\n14:03:27  Conex\xE3o N\xE3o Remota\r\n14:03:27  Aviso: SISTEMA FINALIZADO\r\n   \r\n");
    // A new day starts a new file.
    Sistema->DefineAgora(QDateTime(QDate(2026, 3, 8), QTime(0, 0, 1)));
    GravaLog("outro dia", "S");
    EXPECT_EQ(Le(Arquivo("08032026")), "00:00:01  outro dia\r\n");
}

TEST_F(Log, ChaveDesligadaNaoTocaODisco)
{
    // Only exactly "S" writes; lowercase, empty and other words all leave the log off.
    for (const char* chave : {"N", "s", "", "SIM"})
        GravaLog("nada", chave);
    // The LOG folder is created only by the first real write, so an off switch leaves nothing on
    // disk.
    EXPECT_FALSE(QDir(Pasta.filePath("LOG")).exists());
    GravaLog("algo", "S");
    EXPECT_TRUE(QDir(Pasta.filePath("LOG")).exists());
}

TEST_F(Log, PastaQueNaoPodeSerCriadaNaoParaOProgramaEDizOnde)
{
    // A plain file named LOG makes creating the folder fail.
    QFile bloqueio(Pasta.filePath("LOG"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly)); // a file where the folder should be
    bloqueio.close();
    TSaidaDeErro saida;
    // A failed write does not throw; the line is only counted as lost.
    EXPECT_NO_THROW(GravaLog("linha 1", "S"));
    EXPECT_NO_THROW(GravaLog("linha 2", "S"));
    EXPECT_EQ(LinhasLogPerdidas(), 2);
    const QString texto = saida.Texto();
    EXPECT_TRUE(texto.contains(Pasta.filePath("LOG"))) << texto.toStdString();
    EXPECT_EQ(texto.count("não foi possível gravar o log"), 1) << "told once, not per line";

    // The folder can be made again: the count comes first, then the line.
    ASSERT_TRUE(QFile::remove(Pasta.filePath("LOG")));
    Sistema->DefineAgora(QDateTime(QDate(2026, 3, 7), QTime(9, 0, 0)));
    // On recovery the file first gets a line with the lost count and the time since then, then the
    // requested line. The counter returns to zero and stderr gets a note naming the file and the
    // count.
    GravaLog("linha 3", "S");
    EXPECT_EQ(LinhasLogPerdidas(), 0);
    const QByteArray log = Le(Arquivo("07032026"));
    EXPECT_TRUE(log.startsWith("09:00:00  2 linha(s) do log n\xE3o gravada(s) desde ")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("\r\n09:00:00  linha 3\r\n")) << log.toStdString();
    EXPECT_TRUE(saida.Texto().contains("o log voltou a ser gravado em " + Arquivo("07032026") + "; 2 linha(s)"));
}

TEST_F(Log, DiscoCheioEDetectadoContadoEInformadoQuandoHaEspaco)
{
    // The kernel's always-full device stands for a disk without room: the
    // write is taken into the buffer and fails when it is written out.
    Sistema->DefineAgora(QDateTime(QDate(2026, 3, 7), QTime(10, 0, 0)));
    ASSERT_TRUE(QDir().mkpath(Pasta.filePath("LOG")));
    // A link to /dev/full lets the open succeed, but every write-out fails with ENOSPC, as on a
    // full disk.
    ASSERT_TRUE(QFile::link("/dev/full", Arquivo("07032026")));
    TSaidaDeErro saida;
    for (int i = 0; i < 3; ++i)
        GravaLog("sem espaço", "S");
    EXPECT_EQ(LinhasLogPerdidas(), 3);
    EXPECT_TRUE(saida.Texto().contains(Arquivo("07032026"))) << saida.Texto().toStdString();

    ASSERT_TRUE(QFile::remove(Arquivo("07032026")));
    Sistema->DefineAgora(QDateTime(QDate(2026, 3, 7), QTime(10, 5, 0)));
    // With the link gone the file is made anew. The recovery line gives the count 3, the time of
    // the first loss (10:00:00) and the system's text for ENOSPC.
    GravaLog("com espaço", "S");
    EXPECT_EQ(Le(Arquivo("07032026")),
              QByteArray("10:05:00  3 linha(s) do log n\xE3o gravada(s) desde 10:00:00: ")
                  + saida.ErroDoDispositivoCheio() + "\r\n10:05:00  com espa\xE7o\r\n");
    EXPECT_EQ(LinhasLogPerdidas(), 0);
}

TEST_F(Log, DuasThreadsNaoPerdemNemMisturamLinhas)
{
    Sistema->DefineAgora(QDateTime(QDate(2026, 3, 7), QTime(10, 0)));
    auto escreve = [](QChar p_Letra) {
        for (int i = 0; i < 1000; ++i)
            GravaLog(QString(40, p_Letra) + QString::number(i), "S");
    };
    // A second thread writes 'B' lines while this one writes 'A' lines. wait() must come before
    // delete and before the file is read.
    QThread* outra = QThread::create(escreve, QChar('B'));
    outra->start();
    escreve('A');
    outra->wait();
    delete outra;
    const QList<QByteArray> linhas = Le(Arquivo("07032026")).split('\n');
    int a = 0, b = 0;
    for (const QByteArray& linha : linhas) {
        if (linha.isEmpty())
            continue;
        ASSERT_TRUE(linha.endsWith('\r')) << linha.toStdString();
        ASSERT_TRUE(linha.startsWith("10:00:00  ")) << linha.toStdString();
        // Skips the 10-character "10:00:00  " prefix and takes the 40 letters. A line mixing A and
        // B matches neither count.
        const QByteArray texto = linha.mid(10, 40);
        if (texto == QByteArray(40, 'A'))
            ++a;
        else if (texto == QByteArray(40, 'B'))
            ++b;
        else
            ADD_FAILURE() << "mixed line: " << linha.toStdString();
    }
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 1000);
}

TEST(ChaveDoLog, TrintaDiasDeUmLadoOuDoOutro)
{
    // The switch stays on only within 30 days of today, either way. 12/11/2026 and 11/01/2027 are
    // 30 days from 12/12/2026 and keep "S"; 11/11/2026 and 12/01/2027 are 31 days away and give
    // "N". Empty, "0" and 31/02/2026 give "N", and "s" is returned as given.
    const QDate hoje(2026, 12, 12);
    struct Caso { const char* ativo; QString data; const char* esperado; };
    const Caso casos[] = {
        {"S", "12/12/2026", "S"}, {"S", "12/11/2026", "S"}, {"S", "11/11/2026", "N"},
        {"S", "11/01/2027", "S"}, {"S", "12/01/2027", "N"}, {"S", "", "N"},
        {"S", "0", "N"},          {"S", "31/02/2026", "N"}, {"s", "12/12/2026", "s"},
        {"", "12/12/2026", "N"},  {"N", "12/12/2026", "N"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TInfoConexao::CalculaLogAtivo(c.ativo, c.data, hoje), c.esperado) << c.ativo << " " << c.data.toStdString();
}

TEST(RotinasPequenas, TextoENumeros)
{
    // Needs at least one ASCII digit 0-9 and nothing else.
    EXPECT_TRUE(SomenteNumeros("0123"));
    EXPECT_FALSE(SomenteNumeros(""));
    EXPECT_FALSE(SomenteNumeros("12a"));
    EXPECT_FALSE(SomenteNumeros(" 12"));
    EXPECT_FALSE(SomenteNumeros("١٢")); // other scripts' digits are not 0-9
    // The width counts the decimal comma: 3.5 with two decimals in width 6 gives "003,50". A
    // number wider than the width is kept whole.
    EXPECT_EQ(CompletaZeros(5, 0, 42), "00042");
    EXPECT_EQ(CompletaZeros(6, 2, 3.5), "003,50");
    EXPECT_EQ(CompletaZeros(2, 0, 12345), "12345");
    // The text is trimmed and padded on the left to the width; longer text is returned unchanged.
    EXPECT_EQ(AlinhaDireita(" ab ", 4), "  ab");
    EXPECT_EQ(AlinhaDireita("abcdef", 4), "abcdef");
}

TEST(RotinasPequenas, Datas)
{
    // With false the calendar's last day is returned, here 29 in the leap year 2024. With true, a
    // weekend last day moves back to the Friday before.
    EXPECT_EQ(UltimoDiaMes(false, QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(UltimoDiaMes(true, QDate(2026, 5, 3)), QDate(2026, 5, 29));  // 31/05 is a Sunday
    EXPECT_EQ(UltimoDiaMes(true, QDate(2026, 1, 3)), QDate(2026, 1, 30));  // 31/01 is a Saturday
    EXPECT_EQ(UltimoDiaMes(true, QDate(2026, 3, 3)), QDate(2026, 3, 31));  // a Tuesday stays
}

TEST(RotinasPequenas, CabecalhosDeImagem)
{
    QByteArray jpeg("\xFF\xD8\xFF\xE0rest-of-it", 14);
    QBuffer fluxo(&jpeg);
    fluxo.open(QIODevice::ReadOnly);
    // The stream is left at position 5, yet the check reads the header from the start and leaves
    // the position at 0.
    fluxo.seek(5);
    EXPECT_TRUE(StreamEhJPEG(fluxo));
    EXPECT_EQ(fluxo.pos(), 0);
    EXPECT_FALSE(StreamEhBitmap(fluxo));
    QByteArray bmp("BM and more bytes");
    QBuffer outro(&bmp);
    outro.open(QIODevice::ReadOnly);
    EXPECT_TRUE(StreamEhBitmap(outro));
    EXPECT_FALSE(StreamEhJPEG(outro));
    QByteArray vazio;
    QBuffer nada(&vazio);
    nada.open(QIODevice::ReadOnly);
    EXPECT_FALSE(StreamEhJPEG(nada));
}

TEST(FinalizaProcesso, NomeOuCaminhoSemDiferencaDeCaixaEsteUltimo)
{
    QTemporaryDir pasta;
    TSistemaInstalado sistema(pasta.path());
    sistema->IdFalso = 99;
    // Each pair is a process id and its executable path; IdFalso is the id this process pretends
    // to have.
    sistema->ProcessosFalsos = {{10, "/opt/tavor/tavor_monitor_senha"}, {11, "/opt/tavor/TAVOR_MONITOR_SENHA"},
                                {12, "/outra/tavor_monitor_senha"}, {13, "/usr/bin/bash"}};
    // A full path must match whole, ignoring case, so 10 and 11 end but 12, in another folder,
    // does not.
    FinalizaProcesso("/opt/tavor/tavor_monitor_senha");
    EXPECT_EQ(sistema->Terminados, (QList<qint64>{10, 11})); // the other folder does not match
    sistema->Terminados.clear();
    sistema->IdFalso = 10;
    // A bare name matches the file name in any folder, ignoring case. This process, id 10, is
    // ended last, after 11 and 12, and its ending surfaces as TEncerramentoTeste.
    EXPECT_THROW(FinalizaProcesso("TAVOR_monitor_senha"), TEncerramentoTeste); // this process ends last
    EXPECT_EQ(sistema->Terminados, (QList<qint64>{11, 12}));
    sistema->Terminados.clear();
    // A blank name, or one that only begins like a running program's name, ends nothing.
    FinalizaProcesso("  ");
    FinalizaProcesso("bash-nao");
    EXPECT_TRUE(sistema->Terminados.isEmpty());
}

TEST(FinalizaProcesso, ArquivoSubstituidoSobOProgramaEmExecucao)
{
    // A package upgrade renamed a new file over the running programs: the
    // kernel now shows their paths with its mark.
    QTemporaryDir pasta;
    TSistemaInstalado sistema(pasta.path());
    sistema->Executavel = "/opt/tavor/tavor_monitor_senha";
    sistema->IdFalso = 20;
    // The " (deleted)" suffix is ignored when matching, so 20 and 21 match but 22 does not.
    // Process 20 is this one, ending by the throw, which leaves only 21 in Terminados.
    sistema->ProcessosFalsos = {{20, "/opt/tavor/tavor_monitor_senha (deleted)"},
                                {21, "/opt/tavor/tavor_monitor_senha (deleted)"}, {22, "/opt/tavor/tavor_monitor"}};
    EXPECT_THROW(FinalizaProcesso("/opt/tavor/tavor_monitor_senha"), TEncerramentoTeste);
    EXPECT_EQ(sistema->Terminados, QList<qint64>{21});
    // This process by its own id even where the list cannot say it.
    sistema->Terminados.clear();
    sistema->ProcessosFalsos.clear();
    EXPECT_THROW(FinalizaProcesso("tavor_monitor_senha"), TEncerramentoTeste);
    EXPECT_TRUE(sistema->Terminados.isEmpty());
}
