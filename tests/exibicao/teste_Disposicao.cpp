// The real main window, with an office's long names, laid out for the screens
// offices buy: every text inside its control and clear of the others, no
// capital below the readable floor, the history's rows of one height with
// their texts on one baseline.
#include "comum/AmbienteJanela.h"

#include <QFontMetricsF>

namespace {

const QString NomeLongo = "Cartório do 2º Tabelionato de Notas e Protesto de São Paulo"; // 60
const QString LocalLongo = "Sala de Atendimento Preferencial, Térreo";                     // 40
const QString Escrituras = "Guichê de Escrituras";
const QChar Reticencias(0x2026);

// Capitals of 2.5 % of the screen's height read from the back of a waiting
// room; a portrait screen reads as a landscape one as wide.
double MaiusculaMinima(QSize p_Tela)
{
    return 0.025 * std::min(double(p_Tela.height()), p_Tela.width() * 9.0 / 16.0);
}

// One line of text where the window draws it.
struct TTextoNaTela
{
    const TControleTexto* Controle;
    QString Texto;
    QRectF Caixa; // ink and advance, in the window
    double Maiuscula;
    double Base; // the baseline, in the window
};

std::string Nome(const TTextoNaTela& p_Texto)
{
    const QRectF& c = p_Texto.Caixa;
    return QString("%1 \"%2\" (%3,%4 %5x%6)")
        .arg(p_Texto.Controle->objectName(), p_Texto.Texto)
        .arg(c.x(), 0, 'f', 1)
        .arg(c.y(), 0, 'f', 1)
        .arg(c.width(), 0, 'f', 1)
        .arg(c.height(), 0, 'f', 1)
        .toStdString();
}

} // namespace

class Disposicao : public AmbienteJanela
{
protected:
    void SetUp() override
    {
        AmbienteJanela::SetUp();
        Conexao->Executa({"UPDATE ROZERERO SET NOME = '" + NomeLongo + "'",
                          "UPDATE ATEND_TERMINAL SET LOCAL_ATEND = '" + LocalLongo
                              + "', NUMERO_MESA = '12' WHERE CODATEND_TERM = 1",
                          "UPDATE ATEND_TERMINAL SET LOCAL_ATEND = '" + Escrituras
                              + "', NUMERO_MESA = '07' WHERE CODATEND_TERM = 2",
                          "UPDATE ATEND_TERMINAL SET LOCAL_ATEND = 'Caixa', NUMERO_MESA = '3' WHERE CODATEND_TERM = 3"});
        EscreveConfiguracao("MENSAGEM_RODAPE", QString("Senhas preferenciais: gestantes, idosos e pessoas com "
                                                       "deficiência. Tenha em mãos seus documentos originais. ")
                                                   .repeated(2)
                                                   .left(200));
        // Preferential and common tickets over long and short locations.
        Chama(1, "F", 4, 0, 1);
        Chama(2, "A", 12, 1, 2);
        Chama(3, "P", 123, 0, 3);
        Chama(4, "B", 7, 1, 1);
        AbreJanela();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Texto("LblUltMesa3").isEmpty(); }, 20000));
        Janela->ParaExibicao(); // the texts stand still
        // The clock, whatever second the test starts at; its next seconds are as tall.
        Controle<TPanel>("PnlHorario")->SetCaption("10:04:30");
    }

    void Redimensiona(QSize p_Tela)
    {
        Janela->resize(p_Tela);
        QCoreApplication::processEvents();
        ASSERT_EQ(Janela->size(), p_Tela);
    }

    // Every line of text the window shows.
    QList<TTextoNaTela> Textos() const
    {
        QList<TTextoNaTela> textos;
        for (const TControleTexto* controle : Janela->findChildren<TControleTexto*>()) {
            if (!controle->isVisibleTo(Janela.get()))
                continue;
            for (const TLinhaDesenhada& linha : controle->LinhasDesenhadas()) {
                const QFontMetricsF medidas(linha.Fonte);
                const QPointF origem = controle->mapTo(Janela.get(), linha.Origem.toPoint())
                                       + (linha.Origem - linha.Origem.toPoint());
                textos.append({controle, linha.Texto, CaixaTexto(medidas, linha.Texto).translated(origem),
                               medidas.capHeight(), origem.y()});
            }
        }
        return textos;
    }

    // The part of the window where p_Controle and every panel around it show.
    QRectF Visivel(const QWidget* p_Controle) const
    {
        QRectF area = QRectF(p_Controle->rect()).translated(p_Controle->mapTo(Janela.get(), QPoint()));
        for (const QWidget* pai = p_Controle->parentWidget(); pai; pai = pai->parentWidget())
            area &= QRectF(pai->rect()).translated(pai->mapTo(Janela.get(), QPoint()));
        return area;
    }

    void DefineLocalAtual(const QString& p_Local)
    {
        Controle<TLabel>("LblLocal")->SetCaption(" " + p_Local);
        QCoreApplication::processEvents();
    }
};

TEST_F(Disposicao, CadaTextoDentroDoSeuControleLegivelESemSobreposicao)
{
    const QSize telas[] = {{1024, 768}, {1280, 720}, {1366, 768}, {1920, 1080}, {3840, 2160}, {1080, 1920}};
    for (const QString& local : {QString("Mesa"), Escrituras, LocalLongo}) {
        for (const QSize tela : telas) {
            SCOPED_TRACE(QString("%1x%2, \"%3\"").arg(tela.width()).arg(tela.height()).arg(local).toStdString());
            Redimensiona(tela);
            DefineLocalAtual(local);
            const QList<TTextoNaTela> textos = Textos();
            ASSERT_GE(textos.size(), 15);
            for (const TTextoNaTela& texto : textos) {
                const QRectF visivel = Visivel(texto.Controle);
                EXPECT_TRUE(visivel.contains(texto.Caixa)) << Nome(texto) << " leaves its control";
                EXPECT_GE(texto.Maiuscula, MaiusculaMinima(tela) - 0.01) << Nome(texto) << " below the floor";
            }
            for (qsizetype i = 0; i < textos.size(); ++i)
                for (qsizetype j = i + 1; j < textos.size(); ++j)
                    EXPECT_FALSE(textos[i].Caixa.intersects(textos[j].Caixa))
                        << Nome(textos[i]) << " overlaps " << Nome(textos[j]);
            // The footer's capitals too.
            const auto* rodape = Controle<TALScrollingText>("ALScrollingText1");
            EXPECT_GE(QFontMetricsF(rodape->font()).capHeight(), MaiusculaMinima(tela) - 0.01) << "footer";
        }
    }
}

TEST_F(Disposicao, LinhasDoHistoricoDeUmaAlturaNumaLinhaDeBase)
{
    for (const QSize tela : {QSize(1024, 768), QSize(1920, 1080), QSize(1080, 1920)}) {
        SCOPED_TRACE(QString("%1x%2").arg(tela.width()).arg(tela.height()).toStdString());
        Redimensiona(tela);
        // Rows of one height; the first holds the history's title above its row.
        const int titulo = Controle("Label3")->geometry().bottom() + 1;
        const int primeira = Painel("Panel5")->height() - titulo;
        EXPECT_EQ(Painel("Panel6")->height(), Painel("Panel4")->height());
        EXPECT_NEAR(primeira, Painel("Panel6")->height(), 2);
        // Clear of the footer.
        const QWidget* rodape = Controle("ALScrollingText1");
        EXPECT_LE(Painel("Panel4")->geometry().bottom(), rodape->geometry().top() - 1);
        const QList<TTextoNaTela> textos = Textos();
        for (const char* linha : {"1", "2", "3"}) {
            std::optional<double> base;
            int partes = 0;
            for (const TTextoNaTela& texto : textos) {
                const QString nome = texto.Controle->objectName();
                if (!nome.endsWith(linha) || !(nome.startsWith("LblUlt") || nome.startsWith("lblpPreferencial")))
                    continue;
                ++partes;
                if (!base)
                    base = texto.Base;
                EXPECT_NEAR(texto.Base, *base, 0.5) << Nome(texto) << " off the row's baseline";
            }
            EXPECT_GE(partes, 2) << "row " << linha;
        }
    }
}

// Where there is room, names are whole; the ticket and the desk number never
// read as one number.
TEST_F(Disposicao, NomesInteirosEVaoEntreSenhaEMesa)
{
    for (const QSize tela : {QSize(1366, 768), QSize(1920, 1080), QSize(3840, 2160), QSize(1080, 1920)}) {
        SCOPED_TRACE(QString("%1x%2").arg(tela.width()).arg(tela.height()).toStdString());
        Redimensiona(tela);
        DefineLocalAtual(LocalLongo);
        Controle<TPanel>("PnlPreferencial")->SetCaption("PREFERENCIAL");
        QCoreApplication::processEvents();
        const bool retrato = tela.height() > tela.width();
        for (const TTextoNaTela& texto : Textos()) {
            // On a portrait screen a row with the preferential mark leaves the
            // 40-character location too little room even at the floor.
            const QString nome = texto.Controle->objectName();
            const bool linhaComMarca = nome.startsWith("LblUltMesa")
                                       && !Texto(qPrintable("lblpPreferencial" + nome.right(1))).isEmpty();
            if (!(retrato && linhaComMarca))
                EXPECT_FALSE(texto.Texto.contains(Reticencias)) << Nome(texto) << " cut";
        }
        EXPECT_EQ(Controle<TPanel>("PnlPreferencial")->TextoExibido().Texto, "PREFERENCIAL");
        QRectF senha, mesa;
        for (const TTextoNaTela& texto : Textos()) {
            if (texto.Controle->objectName() == "PnlNumeroSenha")
                senha = texto.Caixa;
            if (texto.Controle->objectName() == "PnlNumeroMesa")
                mesa = texto.Caixa;
        }
        ASSERT_FALSE(senha.isEmpty() || mesa.isEmpty());
        EXPECT_GE(mesa.left() - senha.right(), 0.03 * tela.width()) << "ticket and desk number too close";
    }
}

// The texts of fixed size read on a 4K screen as on a 1080-line one: the same
// part of the screen's height.
TEST_F(Disposicao, TextosFixosCrescemComATela)
{
    std::map<QString, double> em1080;
    Redimensiona({1920, 1080});
    for (const TTextoNaTela& texto : Textos())
        em1080[texto.Controle->objectName()] = texto.Maiuscula / 1080;
    Redimensiona({3840, 2160});
    int comparados = 0;
    for (const TTextoNaTela& texto : Textos()) {
        const QString nome = texto.Controle->objectName();
        if (em1080.count(nome)
            && (nome == "PnlNomeRozerero" || nome == "Label1" || nome == "Label3" || nome == "PnlData"
                || nome == "PnlHorario")) {
            EXPECT_NEAR(texto.Maiuscula / 2160, em1080[nome], 0.002) << nome.toStdString();
            ++comparados;
        }
    }
    EXPECT_EQ(comparados, 5);
}
