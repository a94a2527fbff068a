// The settings dialog driven as an operator drives it: real widgets
// (offscreen), keys and clicks, a real database for the ticket types and the
// real ROZERERO.ini in the program's folder.
#include "comum/AmbienteDados.h"
#include "comum/Teclado.h"
#include "controls/untVX_CheckBox.h"
#include "controls/untVX_ComboSelecao.h"
#include "controls/untVX_HoraEdit.h"
#include "controls/untVX_TextEdit.h"
#include "display/ALScrollingText.h"
#include "display/ConfigMonitor.h"
#include "fala/untConfigFala.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QByteArray Sucesso = "Configurações gravadas com sucesso.\r\nReinicie o sistema.";

class DialogoConfiguracao : public AmbienteConectado
{
protected:
    void SetUp() override
    {
        AmbienteConectado::SetUp();
        Conexao->Executa(QStringList{
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, SENHA_INTERNA) VALUES (12, 'ESCRITURAS', 'E', 'N')",
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, SENHA_INTERNA) VALUES (1, 'ATENDIMENTO GERAL', 'A', "
            "'N')",
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, SENHA_INTERNA) VALUES (2, 'Certidões', 'C', 'N')",
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, SENHA_INTERNA) VALUES (3, 'INTERNA', 'I', 'S')",
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, SENHA_INTERNA) VALUES (7, 'FIRMAS', 'F', 'N')",
        });
        Dialogo = std::make_unique<TFrmConfigMonitor>(DMClient.get());
        Dialogo->DefineTratadorExcecoes([this](const std::exception& p_E) { Excecoes << QString(p_E.what()); });
        Gravadas = std::make_unique<QSignalSpy>(Dialogo.get(), &TFrmConfigMonitor::ConfiguracoesGravadas);
    }

    void TearDown() override
    {
        Gravadas.reset();
        Dialogo.reset();
        AmbienteConectado::TearDown();
    }

    QString Arquivo() const { return Pasta.filePath("ROZERERO.ini"); }
    void EscreveIni(const QByteArray& p_Conteudo) const
    {
        QFile arquivo(Arquivo());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(p_Conteudo);
    }
    // The section MONITOR with these lines, CR LF.
    void EscreveMonitor(const QByteArray& p_Linhas) const
    {
        QByteArray conteudo = "[MONITOR]\r\n" + p_Linhas;
        conteudo.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
        EscreveIni(conteudo);
    }
    QByteArray LeIni() const
    {
        QFile arquivo(Arquivo());
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<sem arquivo>");
    }

    // Shows the dialog (its FormShow runs) and waits until it has the keyboard.
    void Abre()
    {
        Relator->Limpa();
        Dialogo->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogo->isActiveWindow(); }, 5000));
        // The ticket types come from a thread of their own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogo->CarregandoTipos(); }, 10000));
    }
    void Fecha()
    {
        Dialogo->hide();
        QCoreApplication::processEvents();
    }

    template <typename T = QWidget>
    T* Controle(const char* p_Nome) const
    {
        T* controle = Dialogo->findChild<T*>(p_Nome);
        EXPECT_NE(controle, nullptr) << p_Nome;
        return controle;
    }
    TVX_CheckBox* Caixa(const char* p_Nome) const { return Controle<TVX_CheckBox>(p_Nome); }
    TVX_ComboSelecao* Combo(const char* p_Nome) const { return Controle<TVX_ComboSelecao>(p_Nome); }
    TVX_HoraEdit* Hora() const { return Controle<TVX_HoraEdit>("VX_HoraEdit_HoraEncerraDesliga"); }
    TVX_TextEdit* Rodape() const { return Controle<TVX_TextEdit>("VX_TextEditMsgRodape"); }
    QListWidget* Lista() const { return Controle<QListWidget>("ChkLstBxTipoAtendimento"); }
    TALScrollingText* Previa() const { return Controle<TALScrollingText>("ALScrollingText1"); }

    QStringList Itens() const
    {
        QStringList itens;
        for (int i = 0; i < Lista()->count(); ++i)
            itens << Lista()->item(i)->text();
        return itens;
    }
    QString Marcados() const
    {
        QString siglas;
        for (int i = 0; i < Lista()->count(); ++i)
            if (Lista()->item(i)->checkState() == Qt::Checked)
                siglas += Lista()->item(i)->text().mid(4, 1);
        return siglas;
    }
    // Ticks or unticks a row with the keyboard, as an operator would.
    void AlternaLinha(int p_Linha)
    {
        Lista()->setFocus(Qt::TabFocusReason);
        Lista()->setCurrentRow(p_Linha, QItemSelectionModel::NoUpdate);
        QTest::keyClick(Lista(), Qt::Key_Space);
    }

    static void Clica(QWidget* p_Controle) { QTest::mouseClick(p_Controle, Qt::LeftButton, {}, p_Controle->rect().center()); }
    static void Digita(QWidget* p_Controle, const QString& p_Texto) { Teclado::Digita(p_Controle, p_Texto); }
    // Ticks the shutdown box with the mouse and types a time over what it put there.
    void DigitaHorario(const QString& p_Teclas)
    {
        if (!Caixa("VX_CheckBox_EncerraDesliga")->isChecked())
            Clica(Caixa("VX_CheckBox_EncerraDesliga"));
        ASSERT_TRUE(Hora()->isEnabled());
        Hora()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Hora(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Hora(), Qt::Key_Backspace);
        Hora()->setCursorPosition(0);
        Digita(Hora(), p_Teclas);
    }

    QStringList Textos() const
    {
        QStringList textos;
        for (const TMensagem& mensagem : Relator->Mensagens())
            textos << mensagem.Texto;
        return textos;
    }

    std::unique_ptr<TFrmConfigMonitor> Dialogo;
    std::unique_ptr<QSignalSpy> Gravadas;
    QStringList Excecoes;
};

TEST_F(DialogoConfiguracao, ControlesNasCaixasDoDesenho)
{
    EXPECT_EQ(Dialogo->windowTitle(), "Configuração - Monitor de Senhas");
    EXPECT_EQ(Dialogo->size(), QSize(964, 427));
    EXPECT_EQ(Dialogo->minimumSize(), Dialogo->maximumSize()); // it keeps its design size
    struct TCaixa
    {
        const char* Nome;
        QRect Caixa;
        QRect Label; // empty: no caption label beside it
    };
    const TCaixa caixas[] = {
        {"VX_CheckBox_Som", {18, 16, 334, 22}, {}},
        {"VX_CheckBox_EncerraDesliga", {386, 16, 334, 22}, {}},
        {"VX_HoraEdit_HoraEncerraDesliga", {908, 16, 48, 22}, {760, 16, 150, 22}},
        {"GroupBox1", {16, 50, 501, 246}, {}},
        {"GroupBox2", {544, 50, 413, 244}, {}},
        {"VX_ComboSelecao_Velocidade", {96, 32, 65, 22}, {18, 32, 80, 22}},
        {"VX_ComboSelecao_IncVelocidade", {96, 72, 65, 22}, {18, 72, 80, 22}},
        {"VX_TextEditMsgRodape", {129, 304, 828, 22}, {10, 304, 121, 22}},
        {"ALScrollingText1", {129, 332, 827, 18}, {}},
        {"VX_CheckBox_FalarChamada", {18, 360, 334, 22}, {}},
        {"VX_ComboSelecao_VolumeFala", {514, 360, 65, 22}, {386, 360, 130, 22}},
        {"Panel1", {0, 386, 964, 41}, {}},
        {"BtBtnCancelar", {356, 6, 75, 25}, {}},
        {"BtBtnGravar", {533, 6, 75, 25}, {}},
    };
    for (const TCaixa& caixa : caixas) {
        QWidget* controle = Controle(caixa.Nome);
        ASSERT_TRUE(controle);
        EXPECT_EQ(controle->geometry(), caixa.Caixa) << caixa.Nome;
        const QLabel* label = controle->findChild<QLabel*>("SubLabel", Qt::FindDirectChildrenOnly);
        if (!label) // a labelled control's label is its sibling
            for (QLabel* irmao : controle->parentWidget()->findChildren<QLabel*>("SubLabel", Qt::FindDirectChildrenOnly))
                if (irmao->buddy() == controle)
                    label = irmao;
        if (!caixa.Label.isEmpty()) {
            ASSERT_TRUE(label) << caixa.Nome;
            EXPECT_EQ(label->geometry(), caixa.Label) << caixa.Nome;
        }
    }
    EXPECT_EQ(Caixa("VX_CheckBox_Som")->text(), "Executar SOM em todas as chamadas de senhas");
    EXPECT_EQ(Caixa("VX_CheckBox_EncerraDesliga")->text(), "Encerrar este programa e desligar o computador");
    EXPECT_EQ(Hora()->VX_Label()->text(), " Horário encerrar/desligar");
    EXPECT_EQ(Controle<QGroupBox>("GroupBox1")->title(), "Tipos de Senhas chamadas neste terminal");
    EXPECT_TRUE(Controle<QGroupBox>("GroupBox1")->font().bold());
    EXPECT_EQ(Controle<QGroupBox>("GroupBox2")->title(), "Mensagem Rodapé");
    EXPECT_EQ(Combo("VX_ComboSelecao_Velocidade")->VX_Label()->text(), " Velocidade");
    EXPECT_FALSE(Combo("VX_ComboSelecao_Velocidade")->VX_Label()->font().bold());
    EXPECT_EQ(Combo("VX_ComboSelecao_Velocidade")->Values(),
              QStringList({"5 | 5", "10 | 10", "15 | 15", "20 | 20", "25 | 25", "30 | 30", "35 | 35", "40 | 40",
                           "45 | 45", "50 | 50"}));
    EXPECT_EQ(Combo("VX_ComboSelecao_IncVelocidade")->Values(),
              QStringList({"1 | 1", "2 | 2", "3 | 3", "4 | 4", "5 | 5"}));
    EXPECT_EQ(Combo("VX_ComboSelecao_IncVelocidade")->VX_Label()->text(), " Incremento");
    EXPECT_EQ(Rodape()->VX_Label()->text(), " Mensagem Rodapé");
    EXPECT_FALSE(Hora()->isEnabled());
    EXPECT_EQ(Previa()->TextDirection(), TTextDirection::tdRightToLeft);
    EXPECT_EQ(Controle<QPushButton>("BtBtnCancelar")->text(), "Cancelar");
    EXPECT_EQ(Controle<QPushButton>("BtBtnGravar")->text(), "Gravar");
    EXPECT_FALSE(Controle<QPushButton>("BtBtnGravar")->icon().isNull());
    EXPECT_FALSE(Controle<QPushButton>("BtBtnCancelar")->icon().isNull());
    EXPECT_TRUE(Controle<QPushButton>("BtBtnGravar")->isDefault());
    // The list fills its group box below the caption.
    const QRect lista = Lista()->geometry();
    EXPECT_LE(lista.right(), 501 - 1);
    EXPECT_GE(lista.width(), 501 - 8);
    EXPECT_GE(lista.height(), 246 - 30);
}

TEST_F(DialogoConfiguracao, TiposDeSenhaDoBancoEmOrdemDeCodigo)
{
    EscreveMonitor("TIPO_SENHA=E,C\n");
    Abre();
    EXPECT_EQ(Itens(), QStringList({"01: A - ATENDIMENTO GERAL", "02: C - Certidões", "07: F - FIRMAS",
                                    "12: E - ESCRITURAS"}));
    EXPECT_EQ(Marcados(), "CE");
    EXPECT_TRUE(Relator->Mensagens().empty());
}

// A sigla of two characters is saved by its first one, and found by it when
// the dialog opens again: ticked, saved, still ticked.
TEST_F(DialogoConfiguracao, SiglaDeDoisCaracteres)
{
    Conexao->Executa("ALTER TABLE ATEND_TIPO ALTER SIGLA TYPE VARCHAR(2)");
    Conexao->Executa("INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, SENHA_INTERNA) VALUES (20, 'PROTESTO', "
                     "'PX', 'N')");
    EscreveMonitor("TIPO_SENHA=E\n");
    Abre();
    ASSERT_EQ(Itens().last(), "20: PX - PROTESTO");
    AlternaLinha(3); // E off
    AlternaLinha(4); // PX on
    Clica(Controle("BtBtnGravar"));
    EXPECT_EQ(Textos(), QStringList({Sucesso}));
    EXPECT_TRUE(LeIni().contains("\r\nTIPO_SENHA=P\r\n")) << LeIni().toStdString();
    Abre();
    EXPECT_EQ(Lista()->item(4)->checkState(), Qt::Checked);
    EXPECT_EQ(Marcados(), "P");
}

// What the dialog shows for what is stored (every show reads the file again).
TEST_F(DialogoConfiguracao, MostraOQueEstaGravado)
{
    struct TCaso
    {
        QByteArray Ini; // lines of section MONITOR; empty: no file
        QString Marcados;
        bool Som;
        bool Desliga;
        QString Hora; // as displayed
        QString Mensagem;
        QString Velocidade;
        QString Incremento;
        bool Falar;
        QString Volume;
    };
    const TCaso casos[] = {
        {"", "", false, false, "  :  ", "", "30", "1", false, "100"},
        {"TIPO_SENHA=A,F\nREPETIR_SOM=S\nENCERRAR_DESLIGAR=S\nHORA_ENCERRA=18:30\nMENSAGEM_RODAPE=Atenção\n"
         "VELOCIDADE_MSG_RODAPE=33\nINC_VELOCIDADE_MSG_RODAPE=0\n",
         "AF", true, true, "18:30", "Atenção", "35", "1", false, "100"},
        {"TIPO_SENHA=AF\nREPETIR_SOM=s\nVELOCIDADE_MSG_RODAPE=999\nINC_VELOCIDADE_MSG_RODAPE=-3\nFALAR_CHAMADA=S\n"
         "VOLUME_FALA=75\n",
         "AF", false, false, "  :  ", "", "35", "1", true, "75"},
        {"ENCERRAR_DESLIGAR=S\nHORA_ENCERRA=24:10\nVELOCIDADE_MSG_RODAPE=abc\nINC_VELOCIDADE_MSG_RODAPE=abc\n"
         "FALAR_CHAMADA=s\nVOLUME_FALA=150\n",
         "", false, false, "  :  ", "", "30", "1", false, "100"},
        {"ENCERRAR_DESLIGAR=S\nHORA_ENCERRA=7:5\nVELOCIDADE_MSG_RODAPE=0\nINC_VELOCIDADE_MSG_RODAPE=5\nVOLUME_FALA=abc\n",
         "", false, true, "07:05", "", "35", "5", false, "100"},
        {"ENCERRAR_DESLIGAR=s\nHORA_ENCERRA=18:30\nTIPO_SENHA=E\nVELOCIDADE_MSG_RODAPE= 15 \nVOLUME_FALA=-5\n",
         "E", false, false, "  :  ", "", "15", "1", false, "0"},
        // An empty stored time passes the check: the box stays ticked, waiting for one.
        {"TIPO_SENHA=\nENCERRAR_DESLIGAR=S\nHORA_ENCERRA=\nVELOCIDADE_MSG_RODAPE=50\n", "", false, true, "  :  ", "",
         "50", "1", false, "100"},
    };
    for (const TCaso& caso : casos) {
        const std::string nome = caso.Ini.toStdString();
        if (caso.Ini.isEmpty())
            QFile::remove(Arquivo());
        else
            EscreveMonitor(caso.Ini);
        Abre();
        EXPECT_EQ(Marcados(), caso.Marcados) << nome;
        EXPECT_EQ(Caixa("VX_CheckBox_Som")->isChecked(), caso.Som) << nome;
        EXPECT_EQ(Caixa("VX_CheckBox_EncerraDesliga")->isChecked(), caso.Desliga) << nome;
        EXPECT_EQ(Hora()->isEnabled(), caso.Desliga) << nome;
        EXPECT_EQ(Hora()->displayText(), caso.Hora) << nome;
        EXPECT_EQ(Rodape()->text(), caso.Mensagem) << nome;
        EXPECT_EQ(Previa()->Text(), caso.Mensagem) << nome;
        EXPECT_EQ(Combo("VX_ComboSelecao_Velocidade")->GetSigla(), caso.Velocidade) << nome;
        EXPECT_EQ(Previa()->Speed(), caso.Velocidade.toInt()) << nome;
        EXPECT_EQ(Combo("VX_ComboSelecao_IncVelocidade")->GetSigla(), caso.Incremento) << nome;
        EXPECT_EQ(Previa()->PixelJump(), caso.Incremento.toInt()) << nome;
        EXPECT_EQ(Caixa("VX_CheckBox_FalarChamada")->isChecked(), caso.Falar) << nome;
        EXPECT_EQ(Combo("VX_ComboSelecao_VolumeFala")->GetSigla(), caso.Volume) << nome;
        EXPECT_EQ(Combo("VX_ComboSelecao_VolumeFala")->isEnabled(), caso.Falar) << nome;
        EXPECT_TRUE(Relator->Mensagens().empty()) << nome;
        Fecha();
    }
}

// Stored values that would make the footer stand still or race: the dialog
// shows its fallback items and saves valid codes.
TEST_F(DialogoConfiguracao, ValoresForaDaListaSaoGravadosValidos)
{
    struct TCaso
    {
        const char* Velocidade;
        const char* Incremento;
        const char* VelocidadeGravada;
        const char* IncrementoGravado;
    };
    const TCaso casos[] = {{"0", "0", "35", "1"}, {"33", "-3", "35", "1"}, {"999", "abc", "35", "1"},
                           {"abc", "6", "30", "1"}, {"-5", "2", "35", "2"}};
    for (const TCaso& caso : casos) {
        EscreveMonitor(QByteArray("TIPO_SENHA=A\nVELOCIDADE_MSG_RODAPE=") + caso.Velocidade
                       + "\nINC_VELOCIDADE_MSG_RODAPE=" + caso.Incremento + "\n");
        Abre();
        Clica(Controle("BtBtnGravar"));
        EXPECT_EQ(Textos(), QStringList({Sucesso})) << caso.Velocidade;
        const QByteArray gravado = LeIni();
        EXPECT_TRUE(gravado.contains(QByteArray("\r\nVELOCIDADE_MSG_RODAPE=") + caso.VelocidadeGravada + "\r\n"))
            << gravado.toStdString();
        EXPECT_TRUE(gravado.contains(QByteArray("\r\nINC_VELOCIDADE_MSG_RODAPE=") + caso.IncrementoGravado + "\r\n"))
            << gravado.toStdString();
        EXPECT_FALSE(Dialogo->isVisible());
    }
}

// The three refusals (and 00:00, which the display reads as "no shutdown"):
// a message, nothing written, the dialog still open.
TEST_F(DialogoConfiguracao, RecusasNaoGravamNada)
{
    const QString informe = "Informe um horário válido.";
    struct TCaso
    {
        const char* Nome;
        bool Tipo;          // type A ticked
        const char* Teclas; // typed into the shutdown time; nullptr: box left unticked
        bool Enter;         // Enter in the time field; otherwise a click on "Gravar"
        QString Mensagem;
        TIconeMensagem Icone;
    };
    const TCaso casos[] = {
        {"nenhum tipo", false, nullptr, false, "Selecione pelo menos uma opção.", TIconeMensagem::Informacao},
        {"hora em branco", true, "", true, informe, TIconeMensagem::Informacao},
        {"so dois pontos", true, ":", true, informe, TIconeMensagem::Informacao},
        {"letras", true, "ab:cd", true, informe, TIconeMensagem::Informacao},
        {"24:10 com Enter", true, "24:10", true, "Hora inválida.", TIconeMensagem::Erro},
        {"2500 com Enter", true, "2500", true, "Hora inválida.", TIconeMensagem::Erro},
        // Leaving the field for the button clears an invalid time first.
        {"24:10 com clique", true, "24:10", false, informe, TIconeMensagem::Informacao},
        {"meia-noite", true, "0000", true, informe, TIconeMensagem::Informacao},
    };
    for (const TCaso& caso : casos) {
        const QByteArray original = QByteArray("[MONITOR]\r\nTIPO_SENHA=") + (caso.Tipo ? "A" : "") + "\r\n";
        EscreveIni(original);
        Abre();
        if (caso.Teclas)
            DigitaHorario(caso.Teclas);
        if (caso.Enter)
            QTest::keyClick(Hora(), Qt::Key_Return);
        else
            Clica(Controle("BtBtnGravar"));
        ASSERT_EQ(Relator->Mensagens().size(), 1u) << caso.Nome << ": " << Textos().join(" | ").toStdString();
        const TMensagem mensagem = Relator->Mensagens().front();
        EXPECT_EQ(mensagem.Texto, caso.Mensagem) << caso.Nome;
        EXPECT_EQ(mensagem.Tipo, caso.Icone | TBotoesMensagem::Ok) << caso.Nome;
        EXPECT_EQ(LeIni(), original) << caso.Nome;
        EXPECT_TRUE(Dialogo->isVisible()) << caso.Nome;
        if (caso.Teclas) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return Hora()->hasFocus(); }, 2000)) << caso.Nome;
            if (caso.Icone == TIconeMensagem::Erro)
                EXPECT_TRUE(Hora()->Vazia()) << caso.Nome;
        }
        Fecha();
    }
    EXPECT_EQ(Gravadas->count(), 0);
    EXPECT_TRUE(Excecoes.isEmpty());
}

TEST_F(DialogoConfiguracao, GravaEReleOArquivo)
{
    // Another section, a comment (in Windows-1252), keys in their own spelling.
    EscreveIni("; configura\xE7\xE3o do painel\r\n[OUTRA]\r\nX=1\r\n\r\n[monitor]\r\ntipo_senha=E\r\n"
               "MENSAGEM_RODAPE=velha\r\n");
    Abre();
    EXPECT_EQ(Marcados(), "E");
    AlternaLinha(3); // E off
    AlternaLinha(0); // A on
    AlternaLinha(2); // F on
    Clica(Caixa("VX_CheckBox_Som"));
    DigitaHorario("7:5");
    Rodape()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Rodape(), Qt::Key_A, Qt::ControlModifier);
    // Free text: kept as typed, digits and signs too, no capitals added.
    Digita(Rodape(), "bem-vindo ao cartório * guichê 3!");
    EXPECT_EQ(Previa()->Text(), "bem-vindo ao cartório * guichê 3!");
    QTest::keyClick(Combo("VX_ComboSelecao_Velocidade"), Qt::Key_Down); // 30 → 35
    EXPECT_EQ(Previa()->Speed(), 35);
    QTest::keyClick(Combo("VX_ComboSelecao_IncVelocidade"), Qt::Key_Down);
    QTest::keyClick(Combo("VX_ComboSelecao_IncVelocidade"), Qt::Key_Down); // 1 → 3
    EXPECT_EQ(Previa()->PixelJump(), 3);
    Clica(Caixa("VX_CheckBox_FalarChamada"));
    ASSERT_TRUE(Combo("VX_ComboSelecao_VolumeFala")->isEnabled());
    QTest::keyClick(Combo("VX_ComboSelecao_VolumeFala"), Qt::Key_Up); // 100 → 90
    Clica(Controle("BtBtnGravar"));

    ASSERT_EQ(Textos(), QStringList({Sucesso}));
    const TMensagem mensagem = Relator->Mensagens().front();
    EXPECT_EQ(mensagem.Tipo, TIconeMensagem::Informacao | TBotoesMensagem::Ok);
    EXPECT_TRUE(mensagem.ManterSeta);
    EXPECT_EQ(mensagem.TempoEspera, 0);
    EXPECT_EQ(LeIni(), QString("; configuração do painel\r\n[OUTRA]\r\nX=1\r\n\r\n[monitor]\r\ntipo_senha=A,F\r\n"
                               "MENSAGEM_RODAPE=bem-vindo ao cartório * guichê 3!\r\nREPETIR_SOM=S\r\nENCERRAR_DESLIGAR=S\r\n"
                               "HORA_ENCERRA=07:05\r\nVELOCIDADE_MSG_RODAPE=35\r\nINC_VELOCIDADE_MSG_RODAPE=3\r\n"
                               "FALAR_CHAMADA=S\r\nVOLUME_FALA=90\r\n")
                           .toUtf8());
    EXPECT_FALSE(Dialogo->isVisible());
    EXPECT_EQ(Dialogo->result(), QDialog::Rejected);
    EXPECT_EQ(Gravadas->count(), 1);
    // The store reads back what was saved.
    EXPECT_EQ(Dialogo->TipoSenhaMonitor(), "A,F");
    EXPECT_EQ(Dialogo->StatusSom(), "S");
    EXPECT_EQ(Dialogo->StatusDesligar(), "S");
    EXPECT_EQ(Dialogo->HoraEncerraDesliga(), "07:05");
    EXPECT_EQ(Dialogo->MensagemRodape(), "bem-vindo ao cartório * guichê 3!");
    EXPECT_EQ(Dialogo->VelocidadeMSGRodape(), 35);
    EXPECT_EQ(Dialogo->IncVelocidadeMSGRodape(), 3);
    const TConfigFala fala = LeConfigFala();
    EXPECT_TRUE(fala.FalarChamada);
    EXPECT_EQ(fala.VolumeFala, 90);

    // Opened again, unticking the shutdown box writes N and an empty hour.
    Abre();
    EXPECT_EQ(Marcados(), "AF");
    EXPECT_EQ(Hora()->text(), "07:05");
    Clica(Caixa("VX_CheckBox_EncerraDesliga"));
    EXPECT_FALSE(Hora()->isEnabled());
    EXPECT_TRUE(Hora()->Vazia());
    Clica(Controle("BtBtnGravar"));
    EXPECT_EQ(Textos(), QStringList({Sucesso}));
    EXPECT_TRUE(LeIni().contains("\r\nENCERRAR_DESLIGAR=N\r\nHORA_ENCERRA=\r\n"));
    EXPECT_EQ(Dialogo->HoraEncerraDesliga(), "");
}

// A footer of 10,000 characters with accents and characters Windows-1252 does
// not have: the file (UTF-8) keeps every one.
TEST_F(DialogoConfiguracao, RodapeLongoComCaracteresForaDoWindows1252)
{
    const QString trecho = QString::fromUtf8("Atenção: senha é chamada → guichê № 3 € Ωmega ő 😀 ");
    QString texto;
    while (texto.size() + trecho.size() <= 10000)
        texto += trecho;
    texto += QString(10000 - texto.size(), QChar('x'));
    ASSERT_EQ(texto.size(), 10000);
    EscreveMonitor("TIPO_SENHA=A\n");
    Abre();
    Rodape()->setText(texto);
    EXPECT_EQ(Previa()->Text(), texto);
    QTest::keyClick(Rodape(), Qt::Key_Return); // Enter saves
    EXPECT_EQ(Textos(), QStringList({Sucesso}));
    EXPECT_TRUE(LeIni().contains("\r\nMENSAGEM_RODAPE=" + texto.toUtf8() + "\r\n"));
    EXPECT_EQ(Dialogo->MensagemRodape(), texto);
    Abre();
    EXPECT_EQ(Rodape()->text(), texto);
}

TEST_F(DialogoConfiguracao, CancelarNaoGravaNada)
{
    struct TCaso
    {
        const char* Nome;
        bool ArquivoExiste;
        std::function<void()> Sai;
    };
    const TCaso casos[] = {
        {"Cancelar", true, [this] { Clica(Controle("BtBtnCancelar")); }},
        {"Escape", true, [this] { QTest::keyClick(Rodape(), Qt::Key_Escape); }},
        {"fechar a janela", false, [this] { Dialogo->close(); }},
    };
    for (const TCaso& caso : casos) {
        QFile::remove(Arquivo());
        if (caso.ArquivoExiste)
            EscreveMonitor("TIPO_SENHA=A\nMENSAGEM_RODAPE=Original\n");
        const QByteArray antes = LeIni();
        Abre();
        AlternaLinha(1);
        Clica(Caixa("VX_CheckBox_Som"));
        Rodape()->setFocus(Qt::TabFocusReason);
        Digita(Rodape(), " mudado");
        caso.Sai();
        EXPECT_FALSE(Dialogo->isVisible()) << caso.Nome;
        EXPECT_EQ(Dialogo->result(), QDialog::Rejected) << caso.Nome;
        EXPECT_EQ(LeIni(), antes) << caso.Nome;
        EXPECT_TRUE(Relator->Mensagens().empty()) << caso.Nome;
    }
    EXPECT_EQ(Gravadas->count(), 0);
    EXPECT_FALSE(QFile::exists(Arquivo()));
}

TEST_F(DialogoConfiguracao, SemTiposOuConsultaFalhandoORestoSePreenche)
{
    EscreveMonitor("TIPO_SENHA=A\nREPETIR_SOM=S\nMENSAGEM_RODAPE=Bom dia\nVELOCIDADE_MSG_RODAPE=20\n");
    Conexao->Executa("DELETE FROM ATEND_TIPO");
    Abre();
    EXPECT_EQ(Lista()->count(), 0);
    EXPECT_TRUE(Relator->Mensagens().empty());
    EXPECT_TRUE(Caixa("VX_CheckBox_Som")->isChecked());
    EXPECT_EQ(Rodape()->text(), "Bom dia");
    EXPECT_EQ(Combo("VX_ComboSelecao_Velocidade")->GetSigla(), "20");
    Clica(Controle("BtBtnGravar"));
    EXPECT_EQ(Textos(), QStringList({"Selecione pelo menos uma opção."}));
    Fecha();

    Conexao->Executa("ALTER TABLE ATEND_TIPO DROP SENHA_INTERNA");
    Abre();
    EXPECT_EQ(Lista()->count(), 0);
    ASSERT_EQ(Relator->Mensagens().size(), 1u);
    EXPECT_TRUE(Textos().front().startsWith("Erro ao abrir consulta:")) << Textos().front().toStdString();
    EXPECT_TRUE(Caixa("VX_CheckBox_Som")->isChecked());
    EXPECT_EQ(Rodape()->text(), "Bom dia");
    EXPECT_EQ(Combo("VX_ComboSelecao_Velocidade")->GetSigla(), "20");
    EXPECT_TRUE(Dialogo->isVisible());
}

// The file cannot be replaced: the failure reaches the exception handler and
// the operator hears of it; the file is as it was, the dialog still usable.
TEST_F(DialogoConfiguracao, ArquivoSomenteLeituraOuPasta)
{
    struct TCaso
    {
        const char* Nome;
        std::function<void(const QString&)> Estraga;
        std::function<void(const QString&)> Conserta;
        const char* Motivo;
    };
    const QByteArray original = "[MONITOR]\r\nTIPO_SENHA=A\r\n";
    const TCaso casos[] = {
        {"somente leitura",
         [&](const QString& p_Arquivo) {
             EscreveIni(original);
             QFile::setPermissions(p_Arquivo, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         },
         [](const QString& p_Arquivo) {
             QFile::setPermissions(p_Arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
         },
         "somente leitura"},
        {"pasta", [](const QString& p_Arquivo) { QDir().mkdir(p_Arquivo); },
         [](const QString& p_Arquivo) { QDir().rmdir(p_Arquivo); }, "é uma pasta"},
    };
    for (const TCaso& caso : casos) {
        QFile::remove(Arquivo());
        caso.Estraga(Arquivo());
        const QByteArray antes = LeIni();
        Excecoes.clear();
        Abre();
        if (Lista()->item(0)->checkState() != Qt::Checked)
            AlternaLinha(0);
        Clica(Controle("BtBtnGravar"));
        ASSERT_EQ(Excecoes.size(), 1) << caso.Nome;
        EXPECT_TRUE(QString(Excecoes.front()).contains(caso.Motivo)) << Excecoes.front().toStdString();
        ASSERT_EQ(Relator->Mensagens().size(), 1u) << caso.Nome;
        EXPECT_TRUE(Textos().front().startsWith("Não foi possível gravar as configurações.\r\n"))
            << Textos().front().toStdString();
        EXPECT_EQ(Relator->Mensagens().front().Tipo, TIconeMensagem::Erro | TBotoesMensagem::Ok);
        EXPECT_TRUE(Log().contains("Configurações não gravadas")) << caso.Nome;
        EXPECT_EQ(LeIni(), antes) << caso.Nome;
        // No temporary file left beside it.
        EXPECT_EQ(QDir(Pasta.path()).entryList({"ROZERERO.ini*"}, QDir::Files | QDir::Dirs | QDir::Hidden),
                  QStringList({"ROZERERO.ini"}))
            << caso.Nome;
        EXPECT_TRUE(Dialogo->isVisible()) << caso.Nome;
        EXPECT_EQ(Gravadas->count(), 0) << caso.Nome;

        // Mended, the same dialog saves.
        caso.Conserta(Arquivo());
        Relator->Limpa();
        Clica(Controle("BtBtnGravar"));
        EXPECT_EQ(Textos(), QStringList({Sucesso})) << caso.Nome;
        EXPECT_TRUE(LeIni().contains("TIPO_SENHA=A\r\n")) << caso.Nome;
        EXPECT_FALSE(Dialogo->isVisible()) << caso.Nome;
        Gravadas->clear();
    }
}

// The keyboard alone: the focus starts on the first control, Tab walks the
// controls in order, Space ticks, Enter saves.
TEST_F(DialogoConfiguracao, SoComOTeclado)
{
    EscreveMonitor("ENCERRAR_DESLIGAR=S\nHORA_ENCERRA=18:30\n");
    Abre();
    EXPECT_TRUE(Dialogo->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), Caixa("VX_CheckBox_Som"));
    const QStringList esperada = {"VX_CheckBox_EncerraDesliga", "VX_HoraEdit_HoraEncerraDesliga",
                                  "ChkLstBxTipoAtendimento", "VX_ComboSelecao_Velocidade",
                                  "VX_ComboSelecao_IncVelocidade", "VX_TextEditMsgRodape",
                                  "VX_CheckBox_FalarChamada", // the volume is off while speech is
                                  "BtBtnCancelar", "BtBtnGravar", "VX_CheckBox_Som"};
    QStringList percorrida;
    for (int i = 0; i < esperada.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        percorrida << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(percorrida, esperada);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // the chime on every call
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Lista());
    QTest::keyClick(Lista(), Qt::Key_Space); // the first type
    QTest::keyClick(Lista(), Qt::Key_Down);
    QTest::keyClick(Lista(), Qt::Key_Down);
    QTest::keyClick(Lista(), Qt::Key_Space); // the third
    QTest::keyClick(Lista(), Qt::Key_Return);
    EXPECT_EQ(Textos(), QStringList({Sucesso}));
    const QByteArray gravado = LeIni();
    for (const char* linha : {"\r\nTIPO_SENHA=A,F\r\n", "\r\nREPETIR_SOM=S\r\n", "\r\nENCERRAR_DESLIGAR=S\r\n",
                              "\r\nHORA_ENCERRA=18:30\r\n"})
        EXPECT_TRUE(gravado.contains(linha)) << linha << gravado.toStdString();
    EXPECT_FALSE(Dialogo->isVisible());
}

TEST(PosicaoDialogoConfiguracao, CentradoSobreATela)
{
    const QSize dialogo(964, 427);
    struct TCaso
    {
        QRect Janela;
        QRect Tela;
        QPoint Esperada;
    };
    const TCaso casos[] = {
        {{0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {158, 298}},
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {478, 326}},
        {{1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {2398, 326}}, // a second screen
        {{0, 0, 800, 600}, {0, 0, 800, 600}, {0, 86}},               // too narrow: from the left edge
        {{100, 50, 1280, 1024}, {0, 0, 1280, 1024}, {208, 323}},     // the part on the screen
    };
    for (const TCaso& caso : casos)
        EXPECT_EQ(TFrmConfigMonitor::PosicaoSobre(caso.Janela, caso.Tela, dialogo), caso.Esperada)
            << caso.Janela.width() << "x" << caso.Janela.height();
}

} // namespace
