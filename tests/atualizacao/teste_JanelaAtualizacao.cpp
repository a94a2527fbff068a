// The update window on a real database, in this process: the release is
// fetched, checked and unpacked, and the replacement script written and
// handed to the platform to start (which the tests only record).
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
#include <QTimer>

#include <sys/stat.h>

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
        NovoPrograma = LeArquivo("/bin/true");
    }

    // Runs the window until it closes by itself (or, after 30 s, by force).
    std::unique_ptr<TFrmAtualizaModulo> Executa(const QByteArray& p_Chave = {}, int p_Intervalo = 20,
                                                const std::function<void(TFrmAtualizaModulo&)>& p_AoMostrar = {})
    {
        auto janela = std::make_unique<TFrmAtualizaModulo>();
        janela->ChavePublica = p_Chave;
        Controle<QTimer>(*janela, "TimerAtualiza")->setInterval(p_Intervalo);
        Controle<TPanel>(*janela, "PnlNovaVersao")->SetCaption("1.0.0.2");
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

    TPastaScripts Scripts;
    QByteArray NovoPrograma;
};

TEST_F(JanelaAtualizacao, ComecaSozinhaTrocaOProgramaEPedeOScript)
{
    GravaArquivo(Pasta.filePath("TAVOR_MONITOR_SENHA.OLD"), "de uma atualização anterior");
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Pacote({Programa("TAVOR_MONITOR_SENHA", NovoPrograma)}));
    const auto janela = Executa();

    EXPECT_TRUE(janela->SubstituicaoIniciada());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->ArquivoAtualizar(), "TAVOR_MONITOR_SENHA");
    EXPECT_EQ(janela->ArquivoZip(), "tavor_monitor_senha.ZIP");
    EXPECT_EQ(janela->PastaTemp(), Pasta.path() + "/TEMP/");
    // The release waits in TEMP; the archive and the leftover .OLD are gone.
    EXPECT_EQ(QDir(Pasta.filePath("TEMP")).entryList(QDir::Files), QStringList{"TAVOR_MONITOR_SENHA"});
    EXPECT_EQ(LeArquivo(Pasta.filePath("TEMP/TAVOR_MONITOR_SENHA")), NovoPrograma);
    EXPECT_FALSE(QFile::exists(Pasta.filePath("TAVOR_MONITOR_SENHA.OLD")));

    const QString script = Script();
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ((*Sistema)->Iniciados, QStringList{"/bin/sh " + script});
    struct stat info{};
    ::stat(QFile::encodeName(script).constData(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    const QString texto = QString::fromUtf8(LeArquivo(script));
    EXPECT_TRUE(texto.contains(LinhaEsperaFimProcesso((*Sistema)->IdFalso)));
    EXPECT_TRUE(texto.contains("mv -f 'tavor_monitor_senha' 'TAVOR_MONITOR_SENHA.OLD'")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("mv -f 'TEMP/TAVOR_MONITOR_SENHA' 'tavor_monitor_senha' && chmod 750 'tavor_monitor_senha'"));
    EXPECT_TRUE(texto.contains("rm -f " + AspasShell(script)));

    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Texto, "Transferência completa. O sistema será reinicializado.");
    EXPECT_EQ(mensagens[0].Tipo, TIconeMensagem::Informacao | TBotoesMensagem::Ok);
    EXPECT_EQ(mensagens[0].TempoEspera, 3000);
    EXPECT_TRUE(mensagens[0].ManterSeta);
    EXPECT_TRUE(Log().contains("Atualização: a versão 1.0.0.2 não foi verificada")) << Log().toStdString();
}

TEST_F(JanelaAtualizacao, BotaoComecaAntesDoTempo)
{
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Pacote({Programa("TAVOR_MONITOR_SENHA", NovoPrograma)}));
    bool ativoAntes = false;
    const auto janela = Executa({}, 60000, [&](TFrmAtualizaModulo& j) {
        ativoAntes = Controle<QTimer>(j, "TimerAtualiza")->isActive();
        QTest::mouseClick(Controle<QPushButton>(j, "BtBtnIniciarAtualizacao"), Qt::LeftButton);
    });
    EXPECT_TRUE(ativoAntes) << "armed at the first show";
    EXPECT_TRUE(janela->SubstituicaoIniciada());
    EXPECT_FALSE(Controle<QTimer>(*janela, "TimerAtualiza")->isActive());
    EXPECT_FALSE(Controle<QPushButton>(*janela, "BtBtnIniciarAtualizacao")->isEnabled());
    EXPECT_EQ((*Sistema)->Iniciados.size(), 1);
}

TEST_F(JanelaAtualizacao, ReleaseAssinadaComAChaveDoPrograma)
{
    const TParChaves par = GeraParChaves();
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2",
                      Pacote({Programa("TAVOR_MONITOR_SENHA", NovoPrograma),
                              {"TAVOR_MONITOR_SENHA.sig", Assina(NovoPrograma, par.Secreta)}}));
    const auto janela = Executa(par.Publica);
    EXPECT_TRUE(janela->SubstituicaoIniciada());
    EXPECT_TRUE(Log().contains("Atualização: assinatura da versão 1.0.0.2 conferida"));
    EXPECT_EQ(QDir(Pasta.filePath("TEMP")).entryList(QDir::Files), QStringList{"TAVOR_MONITOR_SENHA"});
}

TEST_F(JanelaAtualizacao, NomeEmDiscoEmOutraCaixaEProgramaDentroDeUmaPasta)
{
    QFile::remove(Pasta.filePath("tavor_monitor_senha"));
    PreparaPrograma(**Sistema, Pasta.path(), "Tavor_Monitor_Senha");
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2",
                      Pacote({Programa("versao/tavor_monitor_senha", NovoPrograma), {"versao/LEIA.TXT", "notas"}}));
    const auto janela = Executa();
    ASSERT_TRUE(janela->SubstituicaoIniciada());
    EXPECT_EQ(janela->ArquivoZip(), "Tavor_Monitor_Senha.ZIP");
    EXPECT_EQ(QDir(Pasta.filePath("TEMP")).entryList(QDir::Files), (QStringList{"LEIA.TXT", "tavor_monitor_senha"}));
    const QString texto = QString::fromUtf8(LeArquivo(Script()));
    EXPECT_TRUE(texto.contains("mv -f 'Tavor_Monitor_Senha' 'TAVOR_MONITOR_SENHA.OLD'"));
    EXPECT_TRUE(texto.contains("mv -f 'TEMP/tavor_monitor_senha' 'Tavor_Monitor_Senha'"));
    EXPECT_TRUE(texto.contains("'./Tavor_Monitor_Senha' </dev/null"));
}

TEST_F(JanelaAtualizacao, RecusasDeixamOProgramaComoEstava)
{
    const TParChaves par = GeraParChaves();
    const TParChaves outro = GeraParChaves();
    QByteArray alterado = NovoPrograma;
    alterado[300] = char(alterado[300] ^ 1);
    const TEntradaPacote programa = Programa("TAVOR_MONITOR_SENHA", NovoPrograma);
    const TEntradaPacote assinatura{"TAVOR_MONITOR_SENHA.sig", Assina(NovoPrograma, par.Secreta)};
    struct Caso
    {
        const char* nome;
        QVariant arquivo; // invalid: NULL; a bool: no release row at all
        QByteArray chave;
        const char* motivo;
    };
    const QList<Caso> casos = {
        {"sem release", QVariant(false), {}, "não tem o pacote da nova versão"},
        {"arquivo nulo", QVariant(), {}, "não tem o pacote da nova versão"},
        {"não é zip", QByteArray("PK? não"), {}, "Falha na descompactação do arquivo"},
        {"entrada ../x", Pacote({programa, {"../x", "fora"}}), {}, "\"..\""},
        {"caminho absoluto", Pacote({programa, {"/tmp/tavor_fora", "fora"}}), {}, "caminho absoluto"},
        {"link simbólico", Pacote({{"TAVOR_MONITOR_SENHA", "/bin/sh", ModoLink | 0777}}), {}, "link simbólico"},
        {"dispositivo", Pacote({programa, {"sda", {}, ModoDispositivo | 0660}}), {}, "arquivo especial"},
        {"bomba", Pacote({programa, {"zeros", QByteArray(8 << 20, '\0')}}), {}, "taxa de compressão"},
        {"sem o programa", Pacote({Programa("outro_programa", NovoPrograma)}), {}, "não contém o programa"},
        {"não é ELF", Pacote({Programa("TAVOR_MONITOR_SENHA", "#!/bin/sh\nrm -rf /\n")}), {}, "não é um programa"},
        {"programa alterado", Pacote({Programa("TAVOR_MONITOR_SENHA", alterado), assinatura}), par.Publica,
         "não confere"},
        {"outra chave", Pacote({programa, assinatura}), outro.Publica, "não confere"},
        {"sem assinatura", Pacote({programa}), par.Publica, "não contém a assinatura"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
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
        EXPECT_EQ(Conteudo(Pasta.path()), antes);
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

TEST_F(JanelaAtualizacao, PastaTempQueNaoPodeSerCriada)
{
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Pacote({Programa("TAVOR_MONITOR_SENHA", NovoPrograma)}));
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
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Pacote({Programa("TAVOR_MONITOR_SENHA", NovoPrograma)}));
    const QStringList antes = Conteudo(Pasta.path());
    const auto janela = Executa({}, 60000, [](TFrmAtualizaModulo& j) { j.reject(); });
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
    const QVariant pacote = Pacote({Programa("TAVOR_MONITOR_SENHA", NovoPrograma)});
    EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient)) << "nothing registered";
    for (const char* versao : {"1.0.0.1", "1.0.0.0", "0.9.9.9"}) {
        RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", versao, pacote);
        EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient)) << versao;
    }
    EXPECT_TRUE(MensagensRecebidas().empty());
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());

    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", pacote);
    EXPECT_TRUE(AtualizaSeHouverNovaVersao(*DMClient));
    EXPECT_EQ((*Sistema)->Iniciados.size(), 1);
}

TEST_F(VerificacaoAtualizacao, VersaoQueNaoSeComparaAvisaESegue)
{
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.x", Pacote({Programa("TAVOR_MONITOR_SENHA", NovoPrograma)}));
    EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient));
    ASSERT_EQ(MensagensRecebidas().size(), 1u);
    EXPECT_TRUE(MensagensRecebidas()[0].Texto.contains("1.0.0.x não pode ser comparada"));
    EXPECT_EQ(MensagensRecebidas()[0].TempoEspera, 8000);
    EXPECT_TRUE(Log().contains("Atualização não realizada: a versão registrada 1.0.0.x"));
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());
}

TEST_F(VerificacaoAtualizacao, DepoisDeUmaReversaoEsperaOProximoInicio)
{
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Pacote({Programa("TAVOR_MONITOR_SENHA", NovoPrograma)}));
    QDir().mkpath(Pasta.filePath("TEMP"));
    GravaArquivo(Pasta.filePath("TEMP/TAVOR_MONITOR_SENHA.REVERTIDA"), "1.0.0.2\n");
    EXPECT_FALSE(AtualizaSeHouverNovaVersao(*DMClient));
    EXPECT_TRUE(Log().contains("Atualização revertida: a versão 1.0.0.2 terminou logo depois de iniciada"));
    EXPECT_FALSE(QFileInfo::exists(Pasta.filePath("TEMP")));
    EXPECT_TRUE(MensagensRecebidas().empty());
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());
    // The start after that tries again.
    EXPECT_TRUE(AtualizaSeHouverNovaVersao(*DMClient));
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
    RegistraLiberacao(Banco, "TAVOR_MONITOR_SENHA", "1.0.0.2", Pacote({Programa("TAVOR_MONITOR_SENHA", LeArquivo("/bin/true"))}));
    Janela = std::make_unique<TFrmPrincipal>();
    Janela->show();
    qunsetenv("TAVOR_ESPERA_ATUALIZACAO_MS");
    QTest::qWait(300);
    EXPECT_TRUE(Janela->Finalizando());
    EXPECT_FALSE(Janela->AtivacaoPendente());
    EXPECT_FALSE(Janela->PollerAtivo());
    EXPECT_EQ((*Sistema)->Iniciados.size(), 1);
    EXPECT_EQ(scripts.Scripts().size(), 1);
}
