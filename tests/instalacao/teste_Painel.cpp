// The kiosk session's start script around a stand-in display: started again
// after a failure, never doubled and never started while one of the
// display's restarts is under way (whoever started the copy that restarts),
// the reason written before a hung display is ended, done when the X display
// goes away, and done with one line when the program file is gone.
#include "Instalado.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Instalado;

namespace {

void Escreve(const QString& p_Arquivo, const QString& p_Texto, bool p_Executavel = false)
{
    QFile arquivo(p_Arquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(p_Texto.toUtf8());
    arquivo.close();
    if (p_Executavel)
        arquivo.setPermissions(QFileDevice::Permissions(0x7755));
}

QString Le(const QString& p_Arquivo)
{
    QFile arquivo(p_Arquivo);
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

// The script and the stand-in in a folder of their own, with stand-in X tools
// that record what they were asked, and a private folder of their own.
class Painel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(TAVOR_PROGRAMA_FALSO, Programa()));
        QFile::setPermissions(Programa(), QFileDevice::Permissions(0x7755));
        ASSERT_TRUE(QFile::copy(QString(TAVOR_DIR_FONTE) + "/instalacao/painel/tavor_painel",
                                FPasta.filePath("tavor_painel")));
        const QString ferramentas = FPasta.filePath("ferramentas");
        QDir().mkpath(ferramentas);
        Escreve(ferramentas + "/xset",
                "#!/bin/sh\n[ \"$1\" = q ] || echo \"xset $*\" >> '" + Diario() + "'\n[ \"$1\" = q ] && [ -e '"
                    + FPasta.filePath("fim") + "' ] && exit 1\nexit 0\n",
                true);
        Escreve(ferramentas + "/unclutter", "#!/bin/sh\necho \"unclutter $*\" >> '" + Diario() + "'\n", true);
        Ambiente = AmbienteLimpo();
        Ambiente.insert("PATH", ferramentas + ":" + Ambiente.value("PATH"));
        Ambiente.insert("XDG_RUNTIME_DIR", FPrivada.path());
        Ambiente.insert("TAVOR_PAINEL_PAUSA", "1");
        Ambiente.insert("TAVOR_PAINEL_CARENCIA", "10");
    }

    QString Programa() const { return FPasta.filePath("tavor_monitor_senha"); }
    QString Diario() const { return FPasta.filePath("diario"); }
    QString Privada() const { return FPrivada.path() + "/tavor"; }

    TSaidaProcesso Executa(const QString& p_Plano)
    {
        Escreve(FPasta.filePath("plano"), p_Plano);
        return Instalado::Executa(FPasta.filePath("tavor_painel"), {}, Ambiente, 120000);
    }

    // What the stand-ins did, without the X tools' lines.
    QStringList Feito() const
    {
        QStringList linhas = Le(Diario()).split('\n', Qt::SkipEmptyParts);
        linhas.removeIf([](const QString& l) { return l.startsWith("xset ") || l.startsWith("unclutter "); });
        return linhas;
    }

    // Every line the session wrote is its own, dated, and in Portuguese.
    static void ConfereLinhas(const QString& p_Erros)
    {
        for (const QString& linha : p_Erros.split('\n', Qt::SkipEmptyParts)) {
            EXPECT_TRUE(QRegularExpression("^tavor_painel: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d ").match(linha).hasMatch())
                << linha.toStdString();
            EXPECT_FALSE(QRegularExpression("\\b(the|display|starting|ended|status)\\b").match(linha).hasMatch())
                << linha.toStdString();
        }
    }

    QProcessEnvironment Ambiente;

private:
    QTemporaryDir FPasta;
    QTemporaryDir FPrivada;
};

} // namespace

TEST_F(Painel, ReiniciosDoProprioPainelNuncaDuplicamNemComecamComScriptPendente)
{
    // Restarts in a row from copies the session did not start, one of them by
    // a script that deletes itself before its copy holds the lock.
    const TSaidaProcesso r = Executa("falha\nreinicia\nreinicia\nreinicia-lento\nreinicia\nencerra\nfim\n");
    EXPECT_EQ(r.Codigo, 0) << r.Erros.toStdString();

    const QStringList diario = Le(Diario()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(diario.mid(0, 3), (QStringList{"xset s off", "xset s noblank", "xset -dpms"}));
    EXPECT_EQ(diario.count("unclutter -idle 3"), 1);
    // No "pendente", no "dupla": the stand-ins, in the order of the plan.
    EXPECT_EQ(Feito(), (QStringList{"inicio falha", "inicio reinicia", "copia reinicia", "copia reinicia-lento",
                                    "copia reinicia", "copia encerra", "inicio fim"}));
    EXPECT_EQ(QDir(Privada()).entryList({"*.sh"}, QDir::Files), QStringList());
    EXPECT_TRUE(QRegularExpression("o painel \\(processo \\d+\\) terminou com o código 3: a sessão o inicia de novo em 1 s")
                    .match(r.Erros)
                    .hasMatch())
        << r.Erros.toStdString();
    // Only the copy that left no restart behind is told as ended.
    EXPECT_EQ(r.Erros.count("terminou sem deixar uma nova cópia: a sessão o inicia de novo"), 1) << r.Erros.toStdString();
    EXPECT_FALSE(r.Erros.contains("não pôs uma nova cópia no ar")) << r.Erros.toStdString();
    EXPECT_TRUE(r.Erros.contains("a tela X não responde mais: a sessão termina")) << r.Erros.toStdString();
    ConfereLinhas(r.Erros);
}

TEST_F(Painel, ScriptQueNuncaIniciaACopiaEsperaAteOPrazo)
{
    // A script left behind that never starts anything: the session waits for
    // it as long as its deadline lets it, then starts the display itself.
    Ambiente.insert("TAVOR_PAINEL_CARENCIA", "2");
    QDir().mkpath(Privada());
    Escreve(Privada() + "/abcd.sh", "#!/bin/sh\n");
    const TSaidaProcesso r = Executa("fim\n");
    EXPECT_EQ(r.Codigo, 0) << r.Erros.toStdString();
    EXPECT_EQ(Feito(), (QStringList{"pendente", "inicio fim"}));
    EXPECT_TRUE(r.Erros.contains("o reinício do painel não pôs uma nova cópia no ar em 2 s: a sessão o inicia de novo"))
        << r.Erros.toStdString();
    ConfereLinhas(r.Erros);
}

TEST_F(Painel, ProgramaRemovidoUmaLinhaETermina)
{
    // The package removed under a display that a restart had started.
    const TSaidaProcesso r = Executa("reinicia\nremove\n");
    EXPECT_EQ(r.Codigo, 1) << r.Erros.toStdString();
    EXPECT_EQ(Feito(), (QStringList{"inicio reinicia", "copia remove"}));
    const QStringList linhas = r.Erros.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1) << r.Erros.toStdString();
    EXPECT_TRUE(linhas.front().endsWith("o programa " + Programa() + " não existe mais (pacote removido?): a sessão termina"))
        << r.Erros.toStdString();
    ConfereLinhas(r.Erros);
}

TEST_F(Painel, ExibicaoParadaTemOMotivoEscritoAntesDoKill)
{
    Ambiente.insert("TAVOR_PAINEL_SILENCIO", "2");
    const TSaidaProcesso r = Executa("trava\nfim\n");
    EXPECT_EQ(r.Codigo, 0) << r.Erros.toStdString();
    EXPECT_EQ(Feito(), (QStringList{"inicio trava", "inicio fim"}));
    QFile arquivo(Privada() + "/tavor_monitor_senha.motivo");
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray motivo = arquivo.readAll();
    // One line of UTF-8 text.
    EXPECT_EQ(QString::fromUtf8(motivo).toUtf8(), motivo);
    const QRegularExpressionMatch linha =
        QRegularExpression("^processo (\\d+) sem sinal de vida há (\\d+) s, encerrado com kill -9 em "
                           "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\n$")
            .match(QString::fromUtf8(motivo));
    ASSERT_TRUE(linha.hasMatch()) << motivo.toStdString();
    EXPECT_GE(linha.captured(2).toInt(), 2);
    EXPECT_TRUE(r.Erros.contains("o painel (processo " + linha.captured(1) + ") está sem sinal de vida há"))
        << r.Erros.toStdString();
    EXPECT_TRUE(r.Erros.contains("o painel (processo " + linha.captured(1) + ") terminou com o código 137"))
        << r.Erros.toStdString();
    ConfereLinhas(r.Erros);
}
