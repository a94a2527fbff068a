// The program's data folder named by its installation, and its Firebird root.
#include "platform/PastaDados.h"
#include "platform/RaizFirebird.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed open ends only this helper, not the calling test; Truncate drops any earlier content.
void Escreve(const QString& p_Arquivo, const QByteArray& p_Texto)
{
    QFile arquivo(p_Arquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(p_Texto);
}

QByteArray Le(const QString& p_Arquivo)
{
    QFile arquivo(p_Arquivo);
    arquivo.open(QIODevice::ReadOnly);
    return arquivo.readAll();
}

// Restores the current folder a test changes.
struct TPastaAtualGuardada
{
    // Captured when the guard is built and restored by its destructor, so the process's current
    // folder comes back even when an assertion ends the test early.
    QString Anterior = QDir::currentPath();
    ~TPastaAtualGuardada() { QDir::setCurrent(Anterior); }
};

} // namespace

TEST(PastaDados, NomeadaAoLadoDoExecutavel)
{
    QTemporaryDir pasta;
    const QString programa = pasta.filePath("programa");
    QDir().mkpath(programa);
    // No TAVOR_INSTALACAO.INI beside the program yet, so no data folder is named.
    EXPECT_EQ(PastaDadosInstalada(programa), "");

    // Traced: a trailing slash is added once, surrounding spaces are trimmed, "../dados" is
    // resolved from the program folder to the temporary folder's "dados", and an empty value names
    // nothing.
    const struct
    {
        QByteArray Valor;
        QString Esperado;
    } casos[] = {
        {"/var/lib/tavor", "/var/lib/tavor/"},
        {"/var/lib/tavor/", "/var/lib/tavor/"},
        {"  /srv/dados  ", "/srv/dados/"},
        {"../dados", pasta.filePath("dados") + "/"},
        {"", ""},
    };
    for (const auto& c : casos) {
        // Each case rewrites the installation file before the same call is checked again.
        Escreve(programa + "/TAVOR_INSTALACAO.INI", "[INSTALACAO]\r\nPASTA_DADOS=" + c.Valor + "\r\n");
        EXPECT_EQ(PastaDadosInstalada(programa), c.Esperado) << c.Valor.constData();
    }
}

TEST(PastaDados, PreparadaComOSomETornadaAtual)
{
    TPastaAtualGuardada atual;
    QTemporaryDir pasta;
    const QString programa = pasta.filePath("programa");
    const QString dados = pasta.filePath("var/lib/tavor");
    QDir().mkpath(programa);
    // The chime installed beside the program, which the data folder must receive.
    Escreve(programa + "/senha.wav", "RIFF instalado");

    // No data folder named: nothing happens.
    EXPECT_EQ(PreparaPastaDados(programa), "");
    EXPECT_EQ(QDir::currentPath(), atual.Anterior);

    Escreve(programa + "/TAVOR_INSTALACAO.INI", "[INSTALACAO]\r\nPASTA_DADOS=" + dados.toUtf8() + "\r\n");
    // An empty result means success: the nested folder is made, the chime copied and the folder
    // made current.
    EXPECT_EQ(PreparaPastaDados(programa), "");
    EXPECT_EQ(QDir::currentPath(), dados);
    EXPECT_EQ(Le(dados + "/senha.wav"), "RIFF instalado");

    // An office's own chime stays.
    Escreve(dados + "/senha.wav", "RIFF do cartorio");
    // A chime already in the data folder is not replaced by the installed one.
    EXPECT_EQ(PreparaPastaDados(programa), "");
    EXPECT_EQ(Le(dados + "/senha.wav"), "RIFF do cartorio");

    // A data folder that cannot be made is reported.
    Escreve(pasta.filePath("arquivo"), "x");
    // The folder would sit under a regular file, so it cannot be made; the returned text must name
    // that path.
    Escreve(programa + "/TAVOR_INSTALACAO.INI", "[INSTALACAO]\r\nPASTA_DADOS=" + pasta.filePath("arquivo/dados").toUtf8());
    EXPECT_TRUE(PreparaPastaDados(programa).contains(pasta.filePath("arquivo/dados"))) << PreparaPastaDados(programa).toStdString();
}

TEST(RaizFirebird, AusenteEDita)
{
    // Saved so the variable can be put back at the end.
    const QByteArray anterior = qgetenv("FIREBIRD");
    qunsetenv("FIREBIRD");
    QTemporaryDir pasta;
    // With no "firebird" beside the program, a warning naming the expected path is returned and
    // FIREBIRD stays unset.
    const QString aviso = PreparaRaizFirebird(pasta.path());
    EXPECT_TRUE(aviso.contains(pasta.filePath("firebird"))) << aviso.toStdString();
    EXPECT_FALSE(qEnvironmentVariableIsSet("FIREBIRD"));

    // Found beside the program, by its real path.
    QDir().mkpath(pasta.filePath("raiz"));
    Escreve(pasta.filePath("raiz/firebird.conf"), "ServerMode = SuperClassic\n");
    // "firebird" is a link to "raiz"; FIREBIRD must get the link's target, not the link's own
    // path.
    QFile::link(pasta.filePath("raiz"), pasta.filePath("firebird"));
    EXPECT_EQ(PreparaRaizFirebird(pasta.path()), "");
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD"), pasta.filePath("raiz"));

    // The user's choice wins.
    qputenv("FIREBIRD", "/escolhida");
    // A value already set is kept even though the given folder holds no Firebird root.
    EXPECT_EQ(PreparaRaizFirebird(QDir::tempPath()), "");
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD"), "/escolhida");
    qputenv("FIREBIRD", anterior);
}
