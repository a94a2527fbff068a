// The update window on a real database, in this process: the release is
// fetched, unpacked into a private folder and checked by a worker thread, and
// the replacement script written and handed to the platform to start (which
// the tests only record).
#include "ChaveTeste.h"
#include "ComumAtualizacao.h"
#include "comum/AmbienteJanela.h"
#include "comum/PastaScriptsTeste.h"
#include "platform/ScriptPrivado.h"
#include "display/ufrmAtualizaModulo.h"
#include "display/untAtualizacao.h"
#include "update/untAssinatura.h"
#include "platform/Vcl.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace ComumAtualizacao;

namespace {

// The running executable: a file in the program's folder.
void PreparaPrograma(TSistemaTeste& p_Sistema, const QString& p_Pasta, const QString& p_Nome)
{
    const QString executavel = QDir(p_Pasta).filePath(p_Nome);
    GravaArquivo(executavel, "o programa em execução");
    QFile::setPermissions(executavel, QFileDevice::Permissions(0x7750));
    p_Sistema.Executavel = executavel;
}

// A control of the update window, found by its object name.
template <class T>
T* Controle(const TFrmAtualizaModulo& p_Janela, const char* p_Nome)
{
    T* controle = p_Janela.findChild<T*>(p_Nome);
    EXPECT_NE(controle, nullptr) << p_Nome;
    return controle;
}

mode_t Modo(const QString& p_Caminho)
{
    struct stat info{};
    ::lstat(QFile::encodeName(p_Caminho).constData(), &info);
    return info.st_mode & 07777;
}

// The files under p_Pasta but for the TEMP folder, where a refusal leaves
// its mark.
QStringList ForaDeTemp(const QString& p_Pasta)
{
    QStringList conteudo = Conteudo(p_Pasta);
    conteudo.removeIf([](const QString& p_Linha) { return p_Linha.startsWith("TEMP"); });
    return conteudo;
}

} // namespace

class JanelaAtualizacao : public AmbienteDados
{
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        Conecta();
        ASSERT_TRUE(Conectado);
        PreparaPrograma(**Sistema, Pasta.path(), "tavor_monitor_senha");
        NovoPrograma = ProgramaComVersao("1.0.0.2");
    }

    // The new version, signed with the key built into this test program.
    QByteArray Assinado(const QString& p_Nome = "TAVOR_MONITOR_SENHA") const
    {
        return Pacote(ProgramaAssinado(p_Nome, NovoPrograma, ParChavesTeste().Secreta));
    }

    // Runs the window for 1.0.0.1 -> 1.0.0.2 until it closes by itself (or,
    // after 30 s, by force).
    std::unique_ptr<TFrmAtualizaModulo> Executa(const QByteArray& p_Chave = ParChavesTeste().Publica,
                                                int p_Intervalo = 20,
                                                const std::function<void(TFrmAtualizaModulo&)>& p_AoMostrar = {})
    {
        auto janela = std::make_unique<TFrmAtualizaModulo>();
        janela->ChavePublica = p_Chave;
        Controle<QTimer>(*janela, "TimerAtualiza")->setInterval(p_Intervalo);
        janela->MostraVersoes("tavor_monitor_senha", "1.0.0.1", "1.0.0.2");
        TFrmAtualizaModulo* j = janela.get();
        if (p_AoMostrar)
            QTimer::singleShot(50, j, [j, p_AoMostrar] { p_AoMostrar(*j); });
        QTimer::singleShot(30000, j, [j] {
            ADD_FAILURE() << "the update window did not close by itself";
            j->reject();
        });
        janela->exec();
        return janela;
    }

    QString Script() const
    {
        const QStringList scripts = Scripts.Scripts();
        return scripts.size() == 1 ? Scripts.Pasta.path() + "/tavor/" + scripts.front() : QString();
    }

    // The release's private folder in TEMP.
    QString PastaLiberacao() const
    {
        const QStringList pastas = QDir(Pasta.filePath("TEMP")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return pastas.size() == 1 ? Pasta.filePath("TEMP/" + pastas.front()) : QString();
    }

    TPastaScripts Scripts;
    QByteArray NovoPrograma;
};

TEST_F(JanelaAtualizacao, ComecaSozinhaConfereEDeixaAVersaoNumaPastaParticular)
{
    GravaArquivo(Pasta.filePath("TAVOR_MONITOR_SENHA.OLD"), "de uma atualização anterior");
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Assinado());
    const auto janela = Executa();

    EXPECT_TRUE(janela->SubstituicaoIniciada());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->ArquivoAtualizar(), "TAVOR_MONITOR_SENHA");
    EXPECT_EQ(janela->ArquivoZip(), "tavor_monitor_senha.ZIP");
    EXPECT_EQ(janela->PastaTemp(), Pasta.path() + "/TEMP/");
    // TEMP and the release's folder are this user's alone; the release
    // (the archive gone) waits there. The .OLD is the script's to replace.
    EXPECT_EQ(Modo(Pasta.filePath("TEMP")), 0700u);
    const QString liberacao = PastaLiberacao();
    ASSERT_FALSE(liberacao.isEmpty());
    EXPECT_EQ(Modo(liberacao), 0700u);
    EXPECT_EQ(QDir(liberacao).entryList(QDir::Files),
              (QStringList{"TAVOR_MONITOR_SENHA", "TAVOR_MONITOR_SENHA.sig"}));
    EXPECT_EQ(LeArquivo(liberacao + "/TAVOR_MONITOR_SENHA"), NovoPrograma);
    EXPECT_EQ(LeArquivo(Pasta.filePath("TAVOR_MONITOR_SENHA.OLD")), "de uma atualização anterior");

    const QString script = Script();
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ((*Sistema)->Iniciados, QStringList{"/bin/sh " + script});
    EXPECT_EQ(Modo(script), 0700u);
    const QString texto = QString::fromUtf8(LeArquivo(script));
    EXPECT_TRUE(texto.contains(LinhaEsperaFimProcesso((*Sistema)->IdFalso)));
    EXPECT_TRUE(texto.contains("flock 9")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("mv -f 'tavor_monitor_senha' 'TAVOR_MONITOR_SENHA.OLD'")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("mv -f " + AspasShell(liberacao + "/TAVOR_MONITOR_SENHA")
                               + " 'tavor_monitor_senha' && chmod 750 'tavor_monitor_senha'"));
    EXPECT_TRUE(texto.contains("rm -f " + AspasShell(script)));

    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Texto, "Transferência completa. O sistema será reinicializado.");
    EXPECT_EQ(mensagens[0].Tipo, TIconeMensagem::Informacao | TBotoesMensagem::Ok);
    EXPECT_EQ(mensagens[0].TempoEspera, 3000);
    EXPECT_TRUE(mensagens[0].ManterSeta);
    EXPECT_TRUE(Log().contains("Atualização: assinatura da versão 1.0.0.2 conferida")) << Log().toStdString();
}

TEST_F(JanelaAtualizacao, BotaoComecaAntesDoTempoEAJanelaSegueViva)
{
    // A release large enough to take a while to fetch, unpack and check.
    QByteArray dados(8 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(dados.data()), dados.size() / 4);
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2",
                      Pacote(ProgramaAssinado("TAVOR_MONITOR_SENHA", NovoPrograma, ParChavesTeste().Secreta)
                             << TEntradaPacote{"dados", dados}));
    bool ativoAntes = false;
    int voltasDuranteATransferencia = 0;
    QTimer voltas;
    voltas.setInterval(0);
    const auto janela = Executa(ParChavesTeste().Publica, 60000, [&](TFrmAtualizaModulo& j) {
        ativoAntes = Controle<QTimer>(j, "TimerAtualiza")->isActive();
        QObject::connect(&voltas, &QTimer::timeout, &j, [&] {
            if (j.Transferindo())
                ++voltasDuranteATransferencia;
        });
        voltas.start();
        QTest::mouseClick(Controle<QPushButton>(j, "BtBtnIniciarAtualizacao"), Qt::LeftButton);
        EXPECT_TRUE(j.Transferindo()) << "the click returns while the worker runs";
        EXPECT_TRUE(j.ProgressoContinuo());
    });
    voltas.stop();
    EXPECT_TRUE(ativoAntes) << "armed at the first show";
    EXPECT_GT(voltasDuranteATransferencia, 0) << "the window thread went on while the release was checked";
    EXPECT_TRUE(janela->SubstituicaoIniciada());
    EXPECT_FALSE(Controle<QTimer>(*janela, "TimerAtualiza")->isActive());
    EXPECT_FALSE(Controle<QPushButton>(*janela, "BtBtnIniciarAtualizacao")->isEnabled());
    EXPECT_EQ((*Sistema)->Iniciados.size(), 1);
}

TEST_F(JanelaAtualizacao, NomeEmDiscoEmOutraCaixaEProgramaDentroDeUmaPasta)
{
    QFile::remove(Pasta.filePath("tavor_monitor_senha"));
    PreparaPrograma(**Sistema, Pasta.path(), "Tavor_Monitor_Senha");
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2",
                      Pacote(ProgramaAssinado("versao/tavor_monitor_senha", NovoPrograma, ParChavesTeste().Secreta)
                             << TEntradaPacote{"versao/LEIA.TXT", "notas"}));
    const auto janela = Executa();
    ASSERT_TRUE(janela->SubstituicaoIniciada());
    EXPECT_EQ(janela->ArquivoZip(), "Tavor_Monitor_Senha.ZIP");
    EXPECT_EQ(QDir(PastaLiberacao()).entryList(QDir::Files),
              (QStringList{"LEIA.TXT", "tavor_monitor_senha", "tavor_monitor_senha.sig"}));
    const QString texto = QString::fromUtf8(LeArquivo(Script()));
    EXPECT_TRUE(texto.contains("mv -f 'Tavor_Monitor_Senha' 'TAVOR_MONITOR_SENHA.OLD'"));
    EXPECT_TRUE(texto.contains("mv -f " + AspasShell(PastaLiberacao() + "/tavor_monitor_senha") + " 'Tavor_Monitor_Senha'"));
    EXPECT_TRUE(texto.contains("'./Tavor_Monitor_Senha' 9>&- </dev/null"));
}

// Links planted where a release used to be unpacked (TEMP/<program>,
// TEMP/<archive>) are neither followed nor used.
TEST_F(JanelaAtualizacao, LinksPlantadosEmTempNaoSaoSeguidos)
{
    QTemporaryDir fora;
    GravaArquivo(fora.filePath("alvo"), "de outro");
    ASSERT_TRUE(QDir().mkdir(Pasta.filePath("TEMP"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const char* nome : {"TEMP/TAVOR_MONITOR_SENHA", "TEMP/tavor_monitor_senha.ZIP", "TEMP/TAVOR_MONITOR_SENHA.sig"})
        ASSERT_TRUE(QFile::link(fora.filePath("alvo"), Pasta.filePath(nome)));
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Assinado());
    const auto janela = Executa();
    EXPECT_TRUE(janela->SubstituicaoIniciada());
    EXPECT_EQ(LeArquivo(fora.filePath("alvo")), "de outro");
    EXPECT_FALSE(QFileInfo(PastaLiberacao() + "/TAVOR_MONITOR_SENHA").isSymLink());
    EXPECT_FALSE(QString::fromUtf8(LeArquivo(Script())).contains("'TEMP/TAVOR_MONITOR_SENHA'"));
}

TEST_F(JanelaAtualizacao, RecusasDeixamOProgramaComoEstava)
{
    const TParChaves& par = ParChavesTeste();
    const TParChaves outro = GeraParChaves();
    QByteArray alterado = NovoPrograma;
    alterado[300] = char(alterado[300] ^ 1);
    const TEntradaPacote programa = Programa("TAVOR_MONITOR_SENHA", NovoPrograma);
    const TEntradaPacote assinatura{"TAVOR_MONITOR_SENHA.sig", Assina(NovoPrograma, par.Secreta)};
    const auto assinado = [&](const QByteArray& p_Dados) {
        return Pacote(ProgramaAssinado("TAVOR_MONITOR_SENHA", p_Dados, par.Secreta));
    };
    struct Caso
    {
        const char* nome;
        QVariant arquivo; // invalid: NULL; a bool: no release row at all
        QByteArray chave;
        const char* motivo;
        bool marcada; // the release itself is at fault: not fetched again
    };
    const QList<Caso> casos = {
        {"sem release", QVariant(false), par.Publica, "não tem o pacote da nova versão", false},
        {"arquivo nulo", QVariant(), par.Publica, "não tem o pacote da nova versão", false},
        {"não é zip", QByteArray("PK? não"), par.Publica, "Falha na descompactação do arquivo", true},
        {"entrada ../x", Pacote({programa, assinatura, {"../x", "fora"}}), par.Publica, "\"..\"", true},
        {"caminho absoluto", Pacote({programa, assinatura, {"/tmp/tavor_fora", "fora"}}), par.Publica,
         "caminho absoluto", true},
        {"link simbólico", Pacote({{"TAVOR_MONITOR_SENHA", "/bin/sh", ModoLink | 0777}}), par.Publica,
         "link simbólico", true},
        {"dispositivo", Pacote({programa, {"sda", {}, ModoDispositivo | 0660}}), par.Publica, "arquivo especial", true},
        {"bomba", Pacote({programa, {"zeros", QByteArray(8 << 20, '\0')}}), par.Publica, "taxa de compressão", true},
        {"sem o programa", Pacote({Programa("outro_programa", NovoPrograma)}), par.Publica, "não contém o programa", true},
        {"não é ELF", assinado("#!/bin/sh\nrm -rf /\n"), par.Publica, "não é um programa", true},
        {"sem assinatura", Pacote({programa}), par.Publica, "não contém a assinatura", true},
        {"programa alterado", Pacote({Programa("TAVOR_MONITOR_SENHA", alterado), assinatura}), par.Publica,
         "não confere", true},
        {"assinada por outra chave", Pacote(ProgramaAssinado("TAVOR_MONITOR_SENHA", NovoPrograma, outro.Secreta)),
         par.Publica, "não confere", true},
        {"programa sem chave", Assinado(), {}, "não tem a chave pública", true},
        {"marcador diferente de VERSAO", assinado(ProgramaComVersao("1.0.0.7")), par.Publica,
         "é a versão 1.0.0.7, não a versão registrada 1.0.0.2", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(Pasta.filePath("TEMP")).removeRecursively();
        if (c.arquivo.typeId() == QMetaType::Bool)
            BancoTeste::TConexao(Banco).Executa("DELETE FROM UC_VERSAO");
        else
            RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", c.arquivo);
        Relator->Limpa();
        const QStringList antes = Conteudo(Pasta.path());
        const auto janela = Executa(c.chave);

        EXPECT_FALSE(janela->SubstituicaoIniciada());
        EXPECT_FALSE(janela->isVisible());
        EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());
        EXPECT_TRUE(Scripts.Scripts().isEmpty());
        EXPECT_EQ(ForaDeTemp(Pasta.path()), antes);
        // Only the refusal mark may stay in TEMP.
        if (c.marcada) {
            EXPECT_EQ(QDir(Pasta.filePath("TEMP")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                      QStringList{"TAVOR_MONITOR_SENHA.RECUSADA"});
            EXPECT_EQ(LeArquivo(Pasta.filePath("TEMP/TAVOR_MONITOR_SENHA.RECUSADA")), "1.0.0.2\n");
        } else {
            EXPECT_FALSE(QFileInfo::exists(Pasta.filePath("TEMP")));
        }
        const auto mensagens = MensagensRecebidas();
        ASSERT_FALSE(mensagens.empty());
        const TMensagem& aviso = mensagens.back();
        EXPECT_EQ(aviso.Tipo, TIconeMensagem::Erro | TBotoesMensagem::Ok);
        EXPECT_EQ(aviso.TempoEspera, 8000);
        EXPECT_TRUE(aviso.Texto.contains(c.motivo)) << aviso.Texto.toStdString();
        EXPECT_TRUE(aviso.Texto.contains("continua na versão atual"));
        EXPECT_TRUE(Log().contains("Atualização não realizada: ")) << Log().toStdString();
        EXPECT_TRUE(Log().contains(c.motivo));
    }
    EXPECT_FALSE(QFile::exists("/tmp/tavor_fora"));
}

// A TEMP that someone else could change between the check and the move is
// refused before anything is written into it.
TEST_F(JanelaAtualizacao, PastaTempQueOutrosPodemAlterar)
{
    QTemporaryDir fora;
    const auto pasta = [](const QString& p_Caminho, mode_t p_Modo) {
        QDir().mkdir(p_Caminho);
        return ::chmod(QFile::encodeName(p_Caminho).constData(), p_Modo) == 0;
    };
    struct Caso
    {
        const char* nome;
        std::function<bool(const QString&)> prepara; // false: cannot be made here
        const char* motivo;
    };
    const QList<Caso> casos = {
        {"gravável por todos", [&](const QString& t) { return pasta(t, 0777); }, "pode ser alterada por outros usuários"},
        {"gravável pelo grupo", [&](const QString& t) { return pasta(t, 0770); }, "pode ser alterada por outros usuários"},
        {"um link para outra pasta", [&](const QString& t) { return QFile::link(fora.path(), t); }, "não é uma pasta"},
        {"de outro usuário (só como root)",
         [&](const QString& t) { return pasta(t, 0700) && ::chown(QFile::encodeName(t).constData(), 65534, 65534) == 0; },
         "não pertence a este usuário"},
    };
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Assinado());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString temp = Pasta.filePath("TEMP");
        QFile::remove(temp);
        QDir(temp).removeRecursively();
        if (!c.prepara(temp))
            continue;
        Relator->Limpa();
        const QStringList antes = Conteudo(Pasta.path());
        const auto janela = Executa();
        EXPECT_FALSE(janela->SubstituicaoIniciada());
        EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());
        EXPECT_EQ(Conteudo(Pasta.path()), antes);
        EXPECT_TRUE(QDir(fora.path()).isEmpty());
        ASSERT_FALSE(MensagensRecebidas().empty());
        EXPECT_TRUE(MensagensRecebidas().back().Texto.contains(c.motivo)) << MensagensRecebidas().back().Texto.toStdString();
        EXPECT_EQ(MensagensRecebidas().back().TempoEspera, 8000);
    }
}

TEST_F(JanelaAtualizacao, PastaTempQueNaoPodeSerCriada)
{
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Assinado());
    GravaArquivo(Pasta.filePath("TEMP"), "um arquivo no lugar da pasta");
    const QStringList antes = Conteudo(Pasta.path());
    const auto janela = Executa();
    EXPECT_FALSE(janela->SubstituicaoIniciada());
    EXPECT_EQ(Conteudo(Pasta.path()), antes);
    ASSERT_EQ(MensagensRecebidas().size(), 1u);
    EXPECT_TRUE(MensagensRecebidas()[0].Texto.contains("TEMP/ não pôde ser criada"));
    EXPECT_EQ(MensagensRecebidas()[0].TempoEspera, 8000);
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());
}

TEST_F(JanelaAtualizacao, FechadaAntesDaTransferenciaNaoMudaNada)
{
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Assinado());
    const QStringList antes = Conteudo(Pasta.path());
    const auto janela = Executa(ParChavesTeste().Publica, 60000, [](TFrmAtualizaModulo& j) { j.reject(); });
    EXPECT_FALSE(janela->SubstituicaoIniciada());
    EXPECT_FALSE(Controle<QTimer>(*janela, "TimerAtualiza")->isActive());
    EXPECT_EQ(Conteudo(Pasta.path()), antes) << "the TEMP folder made at the first show is gone";
    EXPECT_TRUE(Log().contains("a janela de atualização foi fechada antes da transferência"));
}

TEST_F(JanelaAtualizacao, Aparencia)
{
    qunsetenv("TAVOR_ESPERA_ATUALIZACAO_MS");
    TFrmAtualizaModulo janela;
    EXPECT_EQ(janela.windowTitle(), "TAVOR Update");
    EXPECT_EQ(janela.size(), QSize(473, 218));
    EXPECT_EQ(janela.minimumSize(), janela.maximumSize());
    EXPECT_EQ(janela.palette().color(QPalette::Window), QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(Controle<QWidget>(janela, "JvGHPnlTitulo")->height(), 34);
    EXPECT_EQ(Controle<QWidget>(janela, "JvGHPnlTitulo")->palette().color(QPalette::Window), QColor(0x00, 0x4B, 0x8B));
    // Built as a QString: Qt 6.4 compares some UTF-8 texts with "ÇÃ" wrongly.
    EXPECT_EQ(Controle<QLabel>(janela, "LblTitulo")->text(), QString("ATUALIZAÇÃO DE SISTEMAS - TAVOR"));
    EXPECT_EQ(Controle<QLabel>(janela, "Label1")->text(), "Existe uma atualização disponível para este módulo.\nClique no botão ");
    EXPECT_EQ(Controle<QLabel>(janela, "Label3")->text().trimmed(), "\"Atualizar\"");
    EXPECT_TRUE(Controle<QLabel>(janela, "Label3")->font().bold());
    EXPECT_EQ(Controle<QLabel>(janela, "Label4")->text(), "para iniciar a atualização.");
    EXPECT_EQ(Controle<QPushButton>(janela, "BtBtnIniciarAtualizacao")->text(), "Atualizar");
    EXPECT_EQ(Controle<QPushButton>(janela, "BtBtnIniciarAtualizacao")->toolTip(), "Clique aqui para iniciar a atualização do sistema");
    EXPECT_TRUE(Controle<QWidget>(janela, "PnlAguarde")->isHidden());
    EXPECT_EQ(Controle<QLabel>(janela, "LblAguarde")->text(), "Aguarde...");
    EXPECT_EQ(Controle<TPanel>(janela, "PnlStatus")->Caption(), "");
    EXPECT_EQ(Controle<TPanel>(janela, "PnlNomeServidorAtualizacao")->Caption(), "");
    EXPECT_EQ(Controle<TPanel>(janela, "PnlPortaSocket")->Caption(), "");
    for (const char* legenda : {"LblModulo", "LblVersaoAtual", "LblNovaVersao", "LblNomeServidorAtualizacao",
                                "LblPortaSocket", "LblStatus"})
        EXPECT_NE(janela.findChild<QLabel*>(legenda), nullptr) << legenda;
    EXPECT_EQ(janela.findChild<QLabel*>("LblStatus")->text(), " Status");
    EXPECT_EQ(Controle<QTimer>(janela, "TimerAtualiza")->interval(), 15000);
    EXPECT_FALSE(Controle<QTimer>(janela, "TimerAtualiza")->isActive());
    EXPECT_FALSE(janela.ProgressoContinuo());
    // Every control inside the window.
    for (QWidget* controle : janela.findChildren<QWidget*>())
        EXPECT_TRUE(janela.rect().contains(controle->mapTo(&janela, controle->rect().bottomRight())))
            << controle->objectName().toStdString();
}

TEST_F(JanelaAtualizacao, PainelDeEspera)
{
    for (const char* sistema : {"DEBIAN 12", "WINDOWS 10"}) {
        TInfoConexao::GetInstance().VersaoWindows = sistema;
        TFrmAtualizaModulo janela;
        janela.MostraEspera(true);
        EXPECT_FALSE(Controle<QWidget>(janela, "PnlAguarde")->isHidden()) << sistema;
        EXPECT_EQ(Controle<TAnimacaoProcessando>(janela, "GifProcessando")->Ativa(), QString(sistema) != "WINDOWS 10") << sistema;
        EXPECT_TRUE(janela.ProgressoContinuo()) << sistema;
        EXPECT_TRUE(Controle<QPushButton>(janela, "BtBtnIniciarAtualizacao")->isHidden()) << sistema;
        EXPECT_FALSE(Controle<QPushButton>(janela, "BtBtnIniciarAtualizacao")->isEnabled()) << sistema;
        janela.MostraEspera(false);
        EXPECT_TRUE(Controle<QWidget>(janela, "PnlAguarde")->isHidden()) << sistema;
        EXPECT_FALSE(Controle<TAnimacaoProcessando>(janela, "GifProcessando")->Ativa()) << sistema;
        EXPECT_FALSE(janela.ProgressoContinuo()) << sistema;
        EXPECT_TRUE(Controle<QPushButton>(janela, "BtBtnIniciarAtualizacao")->isHidden()) << sistema;
    }
}

// The check at the first show, on its own.
class VerificacaoAtualizacao : public JanelaAtualizacao
{
protected:
    void SetUp() override
    {
        JanelaAtualizacao::SetUp();
        qputenv("TAVOR_ESPERA_ATUALIZACAO_MS", "20");
        TInfoConexao& info = TInfoConexao::GetInstance();
        info.NomeExecutavel = "tavor_monitor_senha";
        info.VersaoSistema = "1.0.0.1";
    }
    void TearDown() override
    {
        qunsetenv("TAVOR_ESPERA_ATUALIZACAO_MS");
        JanelaAtualizacao::TearDown();
    }
};

TEST_F(VerificacaoAtualizacao, SoAtualizaParaUmaVersaoMaisNova)
{
    EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient)) << "nothing registered";
    for (const char* versao : {"1.0.0.1", "1.0.0.0", "0.9.9.9"}) {
        RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", versao, Assinado());
        EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient)) << versao;
    }
    EXPECT_TRUE(MensagensRecebidas().empty());
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());

    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Assinado());
    EXPECT_TRUE(AtualizaSeHouverNovaVersao(*DMClient));
    EXPECT_EQ((*Sistema)->Iniciados.size(), 1);
}

// Of several rows of the module, the one registered last is read, for the
// version and for the archive alike.
TEST_F(VerificacaoAtualizacao, LeOUltimoRegistroDoModulo)
{
    BancoTeste::TConexao conexao(Banco);
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.9", Pacote({Programa("TAVOR_MONITOR_SENHA", "velho")}));
    conexao.Executa("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO, ARQUIVO) VALUES (9, 7, '1.0.0.2', ?)",
                    {Assinado()});
    conexao.Executa("INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO, ARQUIVO) VALUES (1, 7, '1.0.0.8', NULL)");
    EXPECT_EQ(DMClient->RetornaUltimaVersaoModulo("tavor_monitor_senha"), "1.0.0.2");
    EXPECT_TRUE(AtualizaSeHouverNovaVersao(*DMClient)) << Log().toStdString();
}

TEST_F(VerificacaoAtualizacao, VersaoQueNaoSeComparaAvisaESegue)
{
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.x", Assinado());
    EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient));
    ASSERT_EQ(MensagensRecebidas().size(), 1u);
    EXPECT_TRUE(MensagensRecebidas()[0].Texto.contains("1.0.0.x não pode ser comparada"));
    EXPECT_EQ(MensagensRecebidas()[0].TempoEspera, 8000);
    EXPECT_TRUE(Log().contains("Atualização não realizada: a versão registrada 1.0.0.x"));
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());
}

// A release refused once (here: an older program registered under a higher
// number), or rolled back by the script, is not fetched again until another
// one is registered.
TEST_F(VerificacaoAtualizacao, VersaoRecusadaEsperaUmaMaisNova)
{
    NovoPrograma = ProgramaComVersao("1.0.0.0");
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Assinado());
    EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient));
    ASSERT_EQ(MensagensRecebidas().size(), 1u);
    EXPECT_TRUE(MensagensRecebidas()[0].Texto.contains("é a versão 1.0.0.0, não a versão registrada 1.0.0.2"));
    Relator->Limpa();
    EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient));
    EXPECT_TRUE(MensagensRecebidas().empty()) << "not fetched, nor told, again";
    EXPECT_TRUE(Log().contains("Atualização não realizada: a versão 1.0.0.2 já foi recusada"));

    // Rolled back by the script: told once in the log, then left alone too.
    NovoPrograma = ProgramaComVersao("1.0.0.3");
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.3", Assinado());
    GravaArquivo(Pasta.filePath("TEMP/TAVOR_MONITOR_SENHA.REVERTIDA"), "1.0.0.3\n");
    GravaArquivo(Pasta.filePath("TEMP/TAVOR_MONITOR_SENHA.RECUSADA"), "1.0.0.3\n");
    EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient));
    EXPECT_TRUE(Log().contains("Atualização revertida: a versão 1.0.0.3 falhou antes de mostrar a primeira tela"));
    EXPECT_FALSE(QFile::exists(Pasta.filePath("TEMP/TAVOR_MONITOR_SENHA.REVERTIDA")));
    EXPECT_TRUE(MensagensRecebidas().empty());
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());

    NovoPrograma = ProgramaComVersao("1.0.0.4");
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.4", Assinado());
    EXPECT_TRUE(AtualizaSeHouverNovaVersao(*DMClient));
    EXPECT_EQ((*Sistema)->Iniciados.size(), 1);
}

// The main window's first show ends the program for an update.
class PrimeiraExibicao : public AmbienteJanela
{
};

TEST_F(PrimeiraExibicao, NovaVersaoEncerraOProgramaSemPoller)
{
    TPastaScripts scripts;
    qputenv("TAVOR_ESPERA_ATUALIZACAO_MS", "20");
    PreparaPrograma(**Sistema, Pasta.path(), "tavor_monitor_senha");
    TInfoConexao::GetInstance().VersaoSistema = "1.0.0.1";
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2",
                      Pacote(ProgramaAssinado("TAVOR_MONITOR_SENHA", ProgramaComVersao("1.0.0.2"),
                                              ParChavesTeste().Secreta)));
    Janela = std::make_unique<TFrmPrincipal>();
    Janela->show();
    qunsetenv("TAVOR_ESPERA_ATUALIZACAO_MS");
    EXPECT_TRUE(QTest::qWaitFor([&] { return (*Sistema)->Iniciados.size() == 1; }, 10000));
    EXPECT_TRUE(Janela->Finalizando());
    EXPECT_FALSE(Janela->AtivacaoPendente());
    EXPECT_FALSE(Janela->PollerAtivo());
    EXPECT_EQ(scripts.Scripts().size(), 1);
}

// A new version on trial tells the replacement script, once, that it has
// shown its first screen.
TEST_F(PrimeiraExibicao, PrimeiroPassoConfirmaANovaVersao)
{
    QTemporaryDir pasta;
    const QString confirmacao = pasta.filePath("CONFIRMADA");
    qputenv(VariavelConfirmacao, QFile::encodeName(confirmacao));
    Janela = std::make_unique<TFrmPrincipal>();
    Janela->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(confirmacao); }, 10000));
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(VariavelConfirmacao)) << "copies it starts are not on trial";
    EXPECT_TRUE(Log().contains("Atualização confirmada: a versão ")) << Log().toStdString();
}
