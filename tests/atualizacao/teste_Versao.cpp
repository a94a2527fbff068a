// The version marker read back from executables, and the comparison of a
// running version with a registered one.
#include "ComumAtualizacao.h"
#include "platform/SysUtils.h"
#include "update/untVersao.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace ComumAtualizacao;

TEST(ExisteNovaVersao, Comparacoes)
{
    struct Caso { const char* atual; const char* registrada; bool nova; };
    const Caso casos[] = {
        {"1.4.12.7", "1.4.12.10", true},  // equal keys, build 10 > 7
        {"1.4.12.7", "1.4.12.7", false},
        {"1.4.9.0", "1.4.10.0", true},    // keys 10409 and 10410
        {"1.10.0.0", "1.9.0.0", false},   // keys 11000 and 10900
        {"1.4.12.7", "", false},          // key 0000: nothing registered
        {"1.0.0.1", "1.0.0.2", true},
        {"1.0.0.2", "1.0.0.1", false},
        {"0.0.0.0", "1.0.0.0", true},     // no marker: every release is newer
        {"1.4.12.7", "2.0.0.0", true},
        {"1.4.5.7", "1.4.05.7", false},   // "5" and "05" make the same key
        {"1.4.123.0", "1.4.12.9", true},  // longer parts are cut to two characters
        {"9.0.0.0", "10.0.0.0", false},   // keys compared as texts: "100000" < "90000"
        {"1.4.12.7", "1.4.12.07", false}, // builds compared as numbers
        {"1.4.12.7", "1.4.12. 8", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ExisteNovaVersao(c.atual, c.registrada), c.nova) << c.atual << " -> " << c.registrada;
}

TEST(ExisteNovaVersao, BuildQueNaoENumeroComChavesIguais)
{
    struct Caso { const char* atual; const char* registrada; };
    const Caso casos[] = {
        {"1.4.12.7", "1.4.12.x"}, {"1.4.12.7", "1.4.12"}, {"1.4.12", "1.4.12.3"}, {"1.4.12.7", "1.4.12.99999999999"},
    };
    for (const Caso& c : casos)
        EXPECT_THROW(ExisteNovaVersao(c.atual, c.registrada), EConvertError) << c.atual << " -> " << c.registrada;
    // Different keys never look at the builds.
    EXPECT_TRUE(ExisteNovaVersao("1.4.12.x", "1.4.13.y"));
}

TEST(ExisteNovaVersao, FechaEApagaAJanelaDadaQuandoHaNovaVersao)
{
    QPointer<QWidget> janela = new QWidget;
    janela->show();
    QObject* referencia = janela.data();
    EXPECT_FALSE(ExisteNovaVersao("1.0.0.2", "1.0.0.1", referencia));
    EXPECT_EQ(referencia, janela.data());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(ExisteNovaVersao("1.0.0.1", "1.0.0.2", referencia));
    EXPECT_EQ(referencia, nullptr);
    EXPECT_TRUE(janela.isNull());
    QObject* nenhuma = nullptr;
    EXPECT_TRUE(ExisteNovaVersao("1.0.0.1", "1.0.0.2", nenhuma));
}

TEST(VersaoExecutavel, CopiasDoProgramaComOutrosMarcadores)
{
    const QString programa = QCoreApplication::applicationDirPath() + "/tavor_monitor_senha";
    QTemporaryDir pasta;
    struct Caso { const char* marcador; const char* comBuild; const char* semBuild; };
    const Caso casos[] = {
        {"2.0.0.0", "2.0.0.0", "2.0.0"},
        {"1.4.12.10", "1.4.12.10", "1.4.12"},
        {"65535.65535.65535.65535", "65535.65535.65535.65535", "65535.65535.65535"},
        {"01.02.003.0004", "1.2.3.4", "1.2.3"}, // plain decimal, as the version record gives it
        {"1.65536.0.0", "0.0.0.0", "0.0.0"},     // not a 16-bit part: no version
        {"1.2.3", "0.0.0.0", "0.0.0"},
        {"1.2.3.x", "0.0.0.0", "0.0.0"},
    };
    for (const Caso& c : casos) {
        const QString copia = pasta.filePath(QString("programa_%1").arg(c.marcador));
        CopiaComVersao(programa, copia, c.marcador);
        EXPECT_EQ(VersaoExecutavel(copia, "BUILD"), c.comBuild) << c.marcador;
        EXPECT_EQ(VersaoExecutavel(copia, "build"), c.comBuild) << c.marcador;
        EXPECT_EQ(VersaoExecutavel(copia, ""), c.semBuild) << c.marcador;
        EXPECT_EQ(VersaoExecutavel(copia, "BUILDS"), c.semBuild) << c.marcador;
    }
    EXPECT_EQ(VersaoExecutavel(programa, "BUILD"), TAVOR_VERSAO);
}

TEST(VersaoExecutavel, SemMarcadorEMarcadorEntreDoisBlocosDeLeitura)
{
    QTemporaryDir pasta;
    EXPECT_EQ(VersaoExecutavel("/bin/true", "BUILD"), "0.0.0.0");
    EXPECT_EQ(VersaoExecutavel("/bin/true", ""), "0.0.0");
    EXPECT_EQ(VersaoExecutavel(pasta.filePath("nao_existe"), "BUILD"), "0.0.0.0");
    EXPECT_EQ(VersaoExecutavel(pasta.path(), "BUILD"), "0.0.0.0");
    // The file is read a megabyte at a time: a marker across two blocks.
    for (int antes : {1, 10, 40}) {
        QByteArray bytes((1 << 20) - antes, 'x');
        bytes += QByteArray(PrefixoMarcadorVersao) + "3.2.1.0@@";
        bytes += QByteArray(100, '\0');
        GravaArquivo(pasta.filePath("dividido"), bytes);
        EXPECT_EQ(VersaoExecutavel(pasta.filePath("dividido"), "BUILD"), "3.2.1.0") << antes;
    }
}
