// Real displays, each in a folder of its own on an embedded database and
// built with a test key, update themselves from a release published with
// tavor_publicar: the new version takes over (also when it restarts itself at
// once, and twice in a row), a refused release leaves the running one as it
// was, and a release that crashes is replaced by the old one again.
#include "ComumAtualizacao.h"
#include "comum/BancoTeste.h"
#include "update/untAssinatura.h"
#include "update/untVersao.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/file.h>
#include <memory>

using namespace ComumAtualizacao;

namespace {

const QString Programas = TAVOR_PROGRAMAS_TESTE;
const QString ProgramaComChave = Programas + "/tavor_monitor_senha";
const QString ChaveTeste = Programas + "/chave_teste";

constexpr int EsperaMaximaMs = 90000;

// Processes whose command line holds p_Texto (the scripts of one display).
QList<qint64> ProcessosComArgumento(const QString& p_Texto)
{
    QList<qint64> ids;
    for (const QString& nome : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const qint64 id = nome.toLongLong(&numero);
        QFile linha("/proc/" + nome + "/cmdline");
        if (numero && id != QCoreApplication::applicationPid() && linha.open(QIODevice::ReadOnly)
            && QString::fromUtf8(linha.readAll()).contains(p_Texto))
            ids << id;
    }
    return ids;
}

bool Espera(const std::function<bool()>& p_Condicao, int p_Ms = EsperaMaximaMs)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!p_Condicao()) {
        if (relogio.elapsed() > p_Ms)
            return false;
        QTest::qWait(100);
    }
    return true;
}

// One workstation: a program folder with the display, its own database, and
// a private folder for its scripts and its single-instance socket.
class TEstacao
{
public:
    explicit TEstacao(const QString& p_Fonte = ProgramaComChave)
    {
        Pasta = Raiz.filePath("programa");
        Execucao = Raiz.filePath("execucao");
        QDir().mkpath(Pasta);
        QDir().mkpath(Raiz.filePath("banco"));
        QDir().mkpath(Execucao);
        QFile::setPermissions(Execucao, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Banco = BancoTeste::CriaBanco(Raiz.filePath("banco"));
        BancoTeste::TConexao(Banco).Executa(BancoTeste::DadosEscritorio());
        EscreveConexao(Pasta);
        Executavel = Pasta + "/tavor_monitor_senha";
        CopiaComVersao(p_Fonte, Executavel, "1.0.0.1");
        QFile::link(QCoreApplication::applicationDirPath() + "/firebird", Pasta + "/firebird");
    }

    ~TEstacao()
    {
        for (qint64 id : BancoTeste::ProcessosDe(Executavel) + ProcessosComArgumento(Execucao))
            ::kill(pid_t(id), SIGKILL);
        if (Display)
            Display->waitForFinished(3000);
    }

    // TAVOR_CLIENTE.INI for this database, with the diagnostic log on.
    void EscreveConexao(const QString& p_Pasta) const
    {
        BancoTeste::EscreveConexao(p_Pasta, "", Banco);
        QFile arquivo(p_Pasta + "/TAVOR_CLIENTE.INI");
        arquivo.open(QIODevice::Append);
        arquivo.write(("[GERAL]\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO=" + QDate::currentDate().toString("dd/MM/yyyy")
                       + "\r\n")
                          .toUtf8());
    }

    // Publishes p_Programa as release p_Versao with the tool, from a folder of
    // its own; returns the tool's exit code.
    int Publica(const QString& p_Programa, const QString& p_Versao, const QString& p_Chave = ChaveTeste)
    {
        const QString pasta = Raiz.filePath("publicacao");
        QDir().mkpath(pasta + "/novo");
        QFile::copy(QCoreApplication::applicationDirPath() + "/tavor_publicar", pasta + "/tavor_publicar");
        QFile::setPermissions(pasta + "/tavor_publicar", QFileDevice::Permissions(0x7700));
        QFile::link(QCoreApplication::applicationDirPath() + "/firebird", pasta + "/firebird");
        EscreveConexao(pasta);
        CopiaComVersao(p_Programa, pasta + "/novo/tavor_monitor_senha", p_Versao);
        const QStringList argumentos{pasta + "/novo/tavor_monitor_senha", "--versao", p_Versao, "--chave", p_Chave};
        QProcess ferramenta;
        ferramenta.setProcessEnvironment(BancoTeste::AmbientePrograma());
        ferramenta.start(pasta + "/tavor_publicar", argumentos);
        ferramenta.waitForFinished(60000);
        EXPECT_EQ(ferramenta.exitCode(), 0) << ferramenta.readAllStandardError().toStdString();
        return ferramenta.exitCode();
    }

    void Inicia()
    {
        QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
        ambiente.insert("XDG_RUNTIME_DIR", Execucao);
        ambiente.insert("TMPDIR", Execucao);
        ambiente.insert("TAVOR_ESPERA_ATUALIZACAO_MS", "200");
        ambiente.insert("TAVOR_VIGIA_ATUALIZACAO_S", "30");
        ambiente.insert("TAVOR_ESPERA_REINICIO_MS", "500");
        ambiente.insert("TAVOR_ESPERA_MENSAGEM_MS", "500");
        Display = std::make_unique<QProcess>();
        Display->setProcessEnvironment(ambiente);
        Display->setWorkingDirectory(Pasta);
        Display->start(Executavel, {});
        ASSERT_TRUE(Display->waitForStarted());
        Primeiro = Display->processId();
    }

    QString Log() const
    {
        QFile arquivo(Pasta + "/LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt");
        arquivo.open(QIODevice::ReadOnly);
        return QString::fromLatin1(arquivo.readAll());
    }

    // The version of the copy that runs now, other than the first one; empty
    // while there is none.
    QString VersaoDaNovaCopia() const
    {
        for (qint64 id : BancoTeste::ProcessosDe(Executavel))
            if (id != Primeiro)
                return VersaoExecutavel("/proc/" + QString::number(id) + "/exe", "BUILD");
        return {};
    }

    // Starts the display while holding the update scripts' lock, as a script
    // still at work would, until the display has ended for its update: its
    // script then waits, before anything moves, for LiberaAtualizacoes.
    void IniciaComAtualizacaoRetida()
    {
        QDir().mkpath(Execucao + "/tavor");
        QFile::setPermissions(Execucao + "/tavor", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Trava.setFileName(Execucao + "/tavor/atualizacao.trava");
        ASSERT_TRUE(Trava.open(QIODevice::Append));
        ASSERT_EQ(::flock(Trava.handle(), LOCK_EX), 0);
        Inicia();
        ASSERT_TRUE(Espera([&] { return Display->state() == QProcess::NotRunning; })) << Log().toStdString();
    }
    void LiberaAtualizacoes() { Trava.close(); }

    bool ScriptsTerminados() const
    {
        return QDir(Execucao + "/tavor").entryList({"*.sh"}, QDir::Files).isEmpty()
               && ProcessosComArgumento(Execucao + "/tavor").isEmpty();
    }

    QTemporaryDir Raiz;
    QString Pasta;
    QString Execucao;
    QString Banco;
    QString Executavel;
    std::unique_ptr<QProcess> Display;
    qint64 Primeiro = 0;
    QFile Trava;
};

} // namespace

TEST(AtualizacaoPontaAPonta, AVersaoAssinadaAssumeOLugar)
{
    TEstacao estacao;
    ASSERT_EQ(estacao.Publica(ProgramaComChave, "1.0.0.2"), 0);
    estacao.Inicia();

    EXPECT_TRUE(Espera([&] { return estacao.VersaoDaNovaCopia() == "1.0.0.2"; })) << estacao.Log().toStdString();
    EXPECT_TRUE(Espera([&] { return estacao.Display->state() == QProcess::NotRunning; })) << "the old copy ended";
    EXPECT_EQ(estacao.Display->exitCode(), 0);
    EXPECT_TRUE(Espera([&] { return estacao.ScriptsTerminados(); }));
    EXPECT_EQ(estacao.VersaoDaNovaCopia(), "1.0.0.2") << "still running after the watch";

    const QString log = estacao.Log();
    EXPECT_TRUE(log.contains("Acesso ao sistema: FrmPrincipal.FormShow (Existe atualização de versão)"));
    EXPECT_TRUE(log.contains("Atualização: assinatura da versão 1.0.0.2 conferida"));
    EXPECT_TRUE(log.contains("Atualização confirmada: a versão 1.0.0.2 mostrou a sua primeira tela")) << log.toStdString();
    EXPECT_EQ(VersaoExecutavel(estacao.Executavel, "BUILD"), "1.0.0.2");
    EXPECT_EQ(VersaoExecutavel(estacao.Pasta + "/TAVOR_MONITOR_SENHA.OLD", "BUILD"), "1.0.0.1");
    EXPECT_FALSE(QFileInfo::exists(estacao.Pasta + "/TEMP"));
    EXPECT_TRUE(QDir(estacao.Pasta).entryList({"*.sh", "*.ZIP"}, QDir::Files).isEmpty());
}

TEST(AtualizacaoPontaAPonta, ReleaseRecusadaDeixaAVersaoAtualRodando)
{
    QString erro;
    const QByteArray secreta = LeChave(ChaveTeste, TamanhoChaveSecreta, erro);
    ASSERT_FALSE(secreta.isEmpty()) << erro.toStdString();
    const TParChaves outra = GeraParChaves();
    const QByteArray programa = ProgramaComVersao("1.0.0.2");
    const auto assinado = [&](const QByteArray& p_Programa, const QByteArray& p_Secreta) {
        return Pacote(ProgramaAssinado("TAVOR_MONITOR_SENHA", p_Programa, p_Secreta));
    };
    QByteArray alterado = programa;
    alterado[500] = char(alterado[500] ^ 1);
    const TEntradaPacote assinatura{"TAVOR_MONITOR_SENHA.sig", Assina(programa, secreta)};
    struct Caso
    {
        const char* nome;
        QByteArray pacote;
        const char* motivo;
        mode_t temp = 0; // a TEMP folder there before, with this mode
    };
    const QList<Caso> casos = {
        {"sem assinatura", Pacote({Programa("TAVOR_MONITOR_SENHA", programa)}), "não contém a assinatura"},
        {"assinada por outra chave", assinado(programa, outra.Secreta), "não confere"},
        {"programa alterado", Pacote({Programa("TAVOR_MONITOR_SENHA", alterado), assinatura}), "não confere"},
        {"marcador diferente de VERSAO", assinado(ProgramaComVersao("1.0.0.3"), secreta),
         "é a versão 1.0.0.3, não a versão registrada 1.0.0.2"},
        {"versão antiga sob um número maior", assinado(ProgramaComVersao("1.0.0.0"), secreta),
         "é a versão 1.0.0.0, não a versão registrada 1.0.0.2"},
        {"TEMP gravável por outros", assinado(programa, secreta), "pode ser alterada por outros usuários", 0777},
        {"entrada ../x", Pacote({Programa("TAVOR_MONITOR_SENHA", programa), assinatura, {"../x", "fora"}}), "\"..\""},
        {"link simbólico", Pacote({{"TAVOR_MONITOR_SENHA", "/bin/sh", ModoLink | 0777}, assinatura}),
         "link simbólico"},
        {"bomba", Pacote({Programa("TAVOR_MONITOR_SENHA", programa), assinatura, {"zeros", QByteArray(32 << 20, '\0')}}),
         "taxa de compressão"},
    };
    // All the workstations at once: each waits for its message to close.
    std::vector<std::unique_ptr<TEstacao>> estacoes;
    std::vector<QStringList> antes;
    for (const Caso& c : casos) {
        estacoes.push_back(std::make_unique<TEstacao>());
        TEstacao& estacao = *estacoes.back();
        RegistraLiberacao(estacao.Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", c.pacote);
        GravaArquivo(estacao.Pasta + "/TAVOR_MONITOR_SENHA.OLD", "o programa anterior");
        if (c.temp) {
            QDir().mkdir(estacao.Pasta + "/TEMP");
            ::chmod(QFile::encodeName(estacao.Pasta + "/TEMP").constData(), c.temp);
        }
        antes.push_back(Conteudo(estacao.Pasta));
    }
    for (auto& estacao : estacoes)
        estacao->Inicia();
    for (qsizetype i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        TEstacao& estacao = *estacoes[size_t(i)];
        SCOPED_TRACE(c.nome);
        // Refused, shown, logged, and then the display carries on starting.
        EXPECT_TRUE(Espera([&] {
            const QString log = estacao.Log();
            const qsizetype recusa = log.indexOf("Atualização não realizada: ");
            return recusa >= 0 && log.indexOf("Parâmetros do Cartório Carregados", recusa) > recusa;
        })) << estacao.Log().toStdString();
        EXPECT_TRUE(estacao.Log().contains(c.motivo)) << estacao.Log().toStdString();
        EXPECT_EQ(estacao.Display->state(), QProcess::Running);
        EXPECT_EQ(BancoTeste::ProcessosDe(estacao.Executavel), QList<qint64>{estacao.Primeiro});
        EXPECT_EQ(VersaoExecutavel("/proc/" + QString::number(estacao.Primeiro) + "/exe", "BUILD"), "1.0.0.1");
        // The program and its .OLD as they were; in TEMP at most the mark
        // that keeps this release from being fetched again.
        QStringList depois = Conteudo(estacao.Pasta);
        depois.removeAll("TEMP/TAVOR_MONITOR_SENHA.RECUSADA 8 " + QString::fromLatin1(QCryptographicHash::hash("1.0.0.2\n", QCryptographicHash::Sha256).toHex().left(16)));
        if (!antes[size_t(i)].contains("TEMP"))
            depois.removeAll("TEMP");
        EXPECT_EQ(depois, antes[size_t(i)]);
        EXPECT_EQ(BancoTeste::TConexao(estacao.Banco).Consulta("SELECT VERSAO FROM UC_VERSAO").Linhas.size(), 1u);
        EXPECT_TRUE(estacao.ScriptsTerminados());
    }
    EXPECT_FALSE(QFile::exists("/tmp/tavor_ponta_fora"));
}

TEST(AtualizacaoPontaAPonta, ReleaseQueCaiDevolveAVersaoAnterior)
{
    TEstacao estacao;
    const QByteArray original = LeArquivo(estacao.Executavel);
    ASSERT_EQ(estacao.Publica(Programas + "/tavor_sai_logo", "1.0.0.2"), 0);
    estacao.Inicia();

    EXPECT_TRUE(Espera([&] { return estacao.Log().contains("Atualização revertida: a versão 1.0.0.2"); }))
        << estacao.Log().toStdString();
    EXPECT_TRUE(Espera([&] { return estacao.VersaoDaNovaCopia() == "1.0.0.1"; }));
    EXPECT_TRUE(Espera([&] { return estacao.ScriptsTerminados(); }));
    EXPECT_TRUE(Espera([&] {
        const QString log = estacao.Log();
        return log.indexOf("Parâmetros do Cartório Carregados", log.indexOf("Atualização revertida")) > 0;
    })) << "the old version runs again and leaves the release alone";
    EXPECT_TRUE(estacao.Log().contains("Atualização não realizada: a versão 1.0.0.2 já foi recusada"));
    EXPECT_EQ(estacao.VersaoDaNovaCopia(), "1.0.0.1");
    EXPECT_EQ(LeArquivo(estacao.Executavel), original);
    EXPECT_FALSE(QFile::exists(estacao.Pasta + "/TAVOR_MONITOR_SENHA.OLD"));
    EXPECT_EQ(QDir(estacao.Pasta + "/TEMP").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"TAVOR_MONITOR_SENHA.RECUSADA"});
}

// The new version meets a database shut down at its first start and
// restarts itself before its first screen: that is no failure, and it stays.
TEST(AtualizacaoPontaAPonta, NovaVersaoQueSeReiniciaLogoFicaNoLugar)
{
    TEstacao estacao;
    ASSERT_EQ(estacao.Publica(ProgramaComChave, "1.0.0.2"), 0);
    estacao.IniciaComAtualizacaoRetida();
    const QString desligado = BancoTeste::Gfix({"-shut", "full", "-force", "0", "-user", "SYSDBA", estacao.Banco});
    EXPECT_FALSE(desligado.contains("failed")) << desligado.toStdString();
    estacao.LiberaAtualizacoes();

    // The new version fails to start, and restarts itself.
    EXPECT_TRUE(Espera(
        [&] {
            const QString log = estacao.Log();
            return log.contains("Falha ao iniciar a exibição das senhas: ") || log.contains("Connection refused: ");
        },
        30000))
        << estacao.Log().toStdString();
    QTest::qWait(1000);
    const QString religado = BancoTeste::Gfix({"-online", "-user", "SYSDBA", estacao.Banco});
    EXPECT_FALSE(religado.contains("failed")) << religado.toStdString();

    // Its restarted copy starts up for good.
    EXPECT_TRUE(Espera([&] {
        const QString log = estacao.Log();
        return log.indexOf("Parâmetros do Cartório Carregados", log.indexOf("Versão em execução: 1.0.0.2")) > 0;
    })) << estacao.Log().toStdString();
    EXPECT_TRUE(Espera([&] { return estacao.ScriptsTerminados(); }));
    EXPECT_EQ(estacao.VersaoDaNovaCopia(), "1.0.0.2");
    EXPECT_EQ(BancoTeste::ProcessosDe(estacao.Executavel).size(), 1);
    EXPECT_FALSE(estacao.Log().contains("Atualização revertida"));
    EXPECT_EQ(VersaoExecutavel(estacao.Executavel, "BUILD"), "1.0.0.2");
    EXPECT_EQ(VersaoExecutavel(estacao.Pasta + "/TAVOR_MONITOR_SENHA.OLD", "BUILD"), "1.0.0.1");
}

// A newer release registered while the first update is still at work: the
// new version updates itself again at its start, the second script waiting
// for the first one.
TEST(AtualizacaoPontaAPonta, DuasAtualizacoesSeguidas)
{
    TEstacao estacao;
    ASSERT_EQ(estacao.Publica(ProgramaComChave, "1.0.0.2"), 0);
    estacao.IniciaComAtualizacaoRetida();
    ASSERT_EQ(estacao.Publica(ProgramaComChave, "1.0.0.3"), 0);
    estacao.LiberaAtualizacoes();

    EXPECT_TRUE(Espera([&] { return estacao.Log().contains("Atualização confirmada: a versão 1.0.0.3"); }))
        << estacao.Log().toStdString();
    EXPECT_TRUE(Espera([&] { return estacao.ScriptsTerminados(); }));
    EXPECT_TRUE(estacao.Log().contains("Atualização: assinatura da versão 1.0.0.3 conferida"));
    EXPECT_EQ(estacao.VersaoDaNovaCopia(), "1.0.0.3");
    EXPECT_EQ(BancoTeste::ProcessosDe(estacao.Executavel).size(), 1);
    EXPECT_EQ(VersaoExecutavel(estacao.Pasta + "/TAVOR_MONITOR_SENHA.OLD", "BUILD"), "1.0.0.2");
    EXPECT_FALSE(estacao.Log().contains("Atualização revertida"));
}
