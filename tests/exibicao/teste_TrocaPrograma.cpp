// A package upgrade under the running display, in the kiosk session: a new
// file renamed over the program (as dpkg does) runs within a minute, one copy
// at a time, and the calls made around the replacement are shown.
#include "comum/BancoTeste.h"
#include "comum/PainelTeste.h"
#include "comum/PastaScriptsTeste.h"
#include "comum/TrocaArquivo.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr int LimiteTrocaMs = 60000;

qint64 Pai(qint64 p_Id)
{
    QFile estado("/proc/" + QString::number(p_Id) + "/stat");
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold blanks, not a ')' at its end.
    const QByteArray texto = estado.readAll();
    return texto.mid(texto.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// The copies of the display among the processes running p_Executavel: not a
// copy a display forked on its way to starting another program (its restart
// script, its check of a new file with "--version").
QList<qint64> Copias(const QString& p_Executavel, const QString& p_Programa)
{
    const QList<qint64> todos =
        BancoTeste::ProcessosDe(p_Programa) + BancoTeste::ProcessosDe(p_Programa + " (deleted)");
    QList<qint64> copias;
    for (qint64 id : BancoTeste::ProcessosDe(p_Executavel)) {
        QFile linha("/proc/" + QString::number(id) + "/cmdline");
        if (linha.open(QIODevice::ReadOnly) && !linha.readAll().contains("--version") && !todos.contains(Pai(id)))
            copias << id;
    }
    return copias;
}

class TEstacao
{
public:
    TEstacao()
    {
        Programa = BancoTeste::InstalaPrograma(Pasta.path(), "tavor_monitor_senha");
        Banco = BancoTeste::CriaBanco(Pasta.path());
        BancoTeste::Isql(Banco, BancoTeste::DadosEscritorio().join(";\n") + ";\nCOMMIT;\n");
        BancoTeste::EscreveConexao(Pasta.path(), "", Banco);
        QFile ini(Pasta.filePath("TAVOR_CLIENTE.INI"));
        ini.open(QIODevice::Append);
        ini.write(("[GERAL]\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO=" + QDate::currentDate().toString("dd/MM/yyyy") + "\r\n")
                      .toUtf8());
    }
    QString Log() const
    {
        QFile arquivo(Pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(arquivo.readAll()) : QString();
    }
    bool Espera(const QString& p_Texto, int p_Ms) const
    {
        return QTest::qWaitFor([&] { return Log().contains(p_Texto); }, p_Ms);
    }
    void Chama(int p_Numero) const
    {
        const QString saida = BancoTeste::Isql(
            Banco, BancoTeste::InsereSenha(p_Numero, "A", p_Numero, 0, "A", "1") + ";\nCOMMIT;\n");
        EXPECT_FALSE(saida.contains("failed")) << saida.toStdString();
    }
    // Copies of the display running the file at the path now, and those
    // running a file renamed over since (the display's own check of a new
    // file, "--version", is no copy).
    QList<qint64> Novas() const { return Copias(Programa, Programa); }
    QList<qint64> Antigas() const { return Copias(Programa + " (deleted)", Programa); }

    QTemporaryDir Pasta;
    QString Programa;
    QString Banco;
};

ino_t Inode(const QString& p_Caminho)
{
    struct stat estado{};
    return ::stat(QFile::encodeName(p_Caminho).constData(), &estado) == 0 ? estado.st_ino : 0;
}

// The time of day of the first log line holding p_Texto, in seconds.
int Segundo(const QString& p_Log, const QString& p_Texto)
{
    const qsizetype posicao = p_Log.indexOf(p_Texto);
    if (posicao < 0)
        return -1;
    const qsizetype inicio = p_Log.lastIndexOf('\n', posicao) + 1;
    return QTime::fromString(p_Log.mid(inicio, 8), "HH:mm:ss").msecsSinceStartOfDay() / 1000;
}

} // namespace

TEST(TrocaDoPrograma, ArquivoNovoRodaSozinhoSemPerderChamada)
{
    TPastaScripts privada;
    TEstacao estacao;
    QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
    ambiente.insert("TAVOR_ESPERA_REINICIO_MS", "300");
    ambiente.insert("TAVOR_ESPERA_MENSAGEM_MS", "300");
    TPainelTeste painel(estacao.Pasta.path(), ambiente);
    ASSERT_TRUE(estacao.Espera("ATEND_SENHA A LEFT JOIN", 30000)) << estacao.Log().toStdString();
    const QList<qint64> primeiras = estacao.Novas();
    ASSERT_EQ(primeiras.size(), 1);
    const qint64 antiga = primeiras.front();
    estacao.Chama(1);
    ASSERT_TRUE(estacao.Espera("Chamada exibida: A-1 ", 20000)) << estacao.Log().toStdString();
    const QByteArray inteiro = ConteudoDe(estacao.Programa);

    // Half written: seen, and left alone.
    ASSERT_TRUE(RenomeiaPorCima(estacao.Programa, inteiro.left(inteiro.size() / 3)));
    EXPECT_TRUE(estacao.Espera("Programa substituído, ainda sem reinício", 20000)) << estacao.Log().toStdString();
    EXPECT_EQ(estacao.Antigas(), QList<qint64>{antiga}) << "still the first copy";
    EXPECT_TRUE(estacao.Novas().isEmpty());

    // The whole new file, and a call right after it.
    ASSERT_TRUE(RenomeiaPorCima(estacao.Programa, inteiro));
    QElapsedTimer relogio;
    relogio.start();
    estacao.Chama(2);
    const ino_t inode = Inode(estacao.Programa);
    int maisDeUma = 0;
    QList<qint64> novas;
    while (relogio.elapsed() < LimiteTrocaMs + 10000) {
        novas = estacao.Novas();
        if (novas.size() + estacao.Antigas().size() > 1)
            ++maisDeUma;
        if (novas.size() == 1 && estacao.Antigas().isEmpty())
            break;
        QTest::qWait(50);
    }
    const qint64 levou = relogio.elapsed();
    ASSERT_EQ(novas.size(), 1) << estacao.Log().toStdString();
    EXPECT_LT(levou, LimiteTrocaMs) << "the new file runs within a minute\n" << estacao.Log().toStdString();
    EXPECT_NE(novas.front(), antiga);
    EXPECT_EQ(Inode("/proc/" + QString::number(novas.front()) + "/exe"), inode);
    // The new copy shows calls; the old one showed the call made after the
    // replacement before it gave way, and then waited for quiet.
    estacao.Chama(3);
    EXPECT_TRUE(estacao.Espera("Chamada exibida: A-3 ", 30000)) << estacao.Log().toStdString();
    QTest::qWait(3000);
    const QString log = estacao.Log();
    const QString troca = "Programa substituído por nova versão: reiniciando (tavor_monitor_senha ";
    EXPECT_EQ(log.count(troca), 1) << log.toStdString();
    EXPECT_GE(Segundo(log, troca) - Segundo(log, "Chamada exibida: A-2 "), 4) << log.toStdString();
    EXPECT_EQ(estacao.Novas(), novas) << "one copy runs after";
    EXPECT_TRUE(estacao.Antigas().isEmpty());
    EXPECT_EQ(maisDeUma, 0) << "never two copies at once";
    const QString erros = painel.Encerra();
    EXPECT_FALSE(erros.contains("a sessão o inicia de novo")) << erros.toStdString();
    std::printf("new file running %lld ms after the replacement\n", static_cast<long long>(levou));
}
