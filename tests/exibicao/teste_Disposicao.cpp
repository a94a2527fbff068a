// The real main window, with an office's long names, laid out for the screens
// offices buy (small, wide, ultrawide, 4K, portrait): every text inside its
// control and clear of the others, no capital below the readable floor, the
// longest location whole on two lines, air around date, clock and headers,
// the ticket the largest text and apart from the desk number, an outlined
// banner, the history's rows of one height and of sizes that do not change
// with the calls, and the pointer at rest over nothing with a hint.
#include "comum/AmbienteJanela.h"

#include <QFontMetricsF>
#include <QImage>
#include <QSet>

#include <cmath>
#include <map>
#include <optional>

namespace {

const QString NomeLongo = "Cartório do 2º Tabelionato de Notas e Protesto de São Paulo"; // 60
const QString LocalLongo = "Sala de Atendimento Preferencial, Térreo";                     // 40
const QString LocalMaximo = "Sala de Atendimento Preferencial e de Escrituras, Térreo, B2"; // 60, the schema's most
const QString Escrituras = "Guichê de Escrituras";
const QChar Reticencias(0x2026);

// The screens offices hang: small, wide, ultrawide, 4K and portrait.
const QSize Telas[] = {{1024, 768}, {1280, 720}, {1366, 768}, {1920, 1080}, {2560, 1080},
                       {3840, 2160}, {1080, 1920}, {768, 1366}};

bool Retrato(QSize p_Tela)
{
    return p_Tela.height() > p_Tela.width();
}

std::string NomeTela(QSize p_Tela)
{
    return QString("%1x%2").arg(p_Tela.width()).arg(p_Tela.height()).toStdString();
}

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
                          "UPDATE ATEND_TERMINAL SET LOCAL_ATEND = 'Caixa', NUMERO_MESA = '3' WHERE CODATEND_TERM = 3",
                          // The longest location the schema holds, on a terminal the calls here do not use.
                          "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
                          "VALUES (4, 'MESA04', 'PN', '05', '"
                              + LocalMaximo + "')"});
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
    for (const QString& local : {QString("Mesa"), Escrituras, LocalLongo, LocalMaximo}) {
        for (const QSize tela : Telas) {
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
    for (const QSize tela : {QSize(1024, 768), QSize(1920, 1080), QSize(1080, 1920), QSize(768, 1366)}) {
        SCOPED_TRACE(NomeTela(tela));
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
        // Side by side, or in portrait the desk under the ticket (see SenhaEMesaSeparadas).
        if (retrato)
            EXPECT_GE(mesa.top() - senha.bottom(), 0.03 * tela.height()) << "ticket and desk number too close";
        else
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

namespace {

// WCAG 2 relative luminance and contrast ratio.
double Luminancia(const QColor& p_Cor)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(p_Cor.redF()) + 0.7152 * linear(p_Cor.greenF()) + 0.0722 * linear(p_Cor.blueF());
}

double Contraste(const QColor& p_A, const QColor& p_B)
{
    const double a = Luminancia(p_A), b = Luminancia(p_B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Air a text keeps: 10 % of its height, no less than 4 px.
double Folga(const QRectF& p_Caixa)
{
    return std::max(4.0, 0.1 * p_Caixa.height());
}

} // namespace

// The longest location the schema holds shows whole over the desk number on
// every screen: on two lines, or on one where a wide screen holds it so.
TEST_F(Disposicao, LocalMaisLongoInteiroEmDuasLinhas)
{
    int emDuas = 0;
    for (const QSize tela : Telas) {
        SCOPED_TRACE(NomeTela(tela));
        Redimensiona(tela);
        DefineLocalAtual(LocalMaximo);
        const QList<TLinhaDesenhada> linhas = Controle<TLabel>("LblLocal")->LinhasDesenhadas();
        ASSERT_GE(linhas.size(), 1);
        ASSERT_LE(linhas.size(), 2);
        QStringList partes;
        for (const TLinhaDesenhada& linha : linhas)
            partes << linha.Texto.trimmed();
        EXPECT_EQ(partes.join(' '), LocalMaximo);
        emDuas += linhas.size() == 2 ? 1 : 0;
        if (!Retrato(tela))
            EXPECT_EQ(linhas.size(), 2) << "beside the ticket it takes two lines";
    }
    EXPECT_GE(emDuas, 6);
}

// Date, clock and headers keep air around them: from their panels' edges
// and from one another.
TEST_F(Disposicao, FolgaEmVoltaDeDataRelogioECabecalhos)
{
    const QStringList nomes = {"PnlNomeRozerero", "Label1", "LblLocal", "Label3", "PnlData", "PnlHorario"};
    for (const QSize tela : Telas) {
        for (const QString& local : {Escrituras, LocalMaximo}) {
            SCOPED_TRACE(NomeTela(tela) + " " + local.toStdString());
            Redimensiona(tela);
            DefineLocalAtual(local);
            std::map<QString, QRectF> caixas;
            for (const TTextoNaTela& texto : Textos())
                if (nomes.contains(texto.Controle->objectName()))
                    caixas[texto.Controle->objectName()] |= texto.Caixa;
            ASSERT_EQ(caixas.size(), size_t(nomes.size()));
            for (const auto& [nome, caixa] : caixas) {
                const double folga = Folga(caixa);
                const QRectF comFolga = caixa.adjusted(-folga, -folga, folga, folga);
                const QRectF visivel = Visivel(Controle(qPrintable(nome)));
                EXPECT_TRUE(visivel.adjusted(-0.01, -0.01, 0.01, 0.01).contains(comFolga))
                    << nome.toStdString() << " too near its panel's edge";
                for (const auto& [outro, caixaOutra] : caixas)
                    if (outro != nome)
                        EXPECT_FALSE(comFolga.intersects(caixaOutra))
                            << nome.toStdString() << " too near " << outro.toStdString();
            }
        }
    }
}

// The ticket is the largest text on every screen; in portrait the desk
// number stands apart from it by more than the ticket's capitals are tall.
TEST_F(Disposicao, SenhaEMesaSeparadasESenhaMaior)
{
    for (const QSize tela : Telas) {
        for (const QString& senha : {QString("F-5"), QString("F-1234")}) {
            SCOPED_TRACE(NomeTela(tela) + " " + senha.toStdString());
            Redimensiona(tela);
            DefineLocalAtual(LocalMaximo);
            Painel("PnlPreferencial")->SetCaption("PREFERENCIAL");
            Painel("PnlNumeroMesa")->SetCaption("07");
            Painel("PnlNumeroSenha")->SetCaption(senha);
            QCoreApplication::processEvents();
            const QList<TTextoNaTela> textos = Textos();
            std::optional<TTextoNaTela> numeroSenha, numeroMesa;
            for (const TTextoNaTela& texto : textos) {
                if (texto.Controle->objectName() == "PnlNumeroSenha")
                    numeroSenha = texto;
                if (texto.Controle->objectName() == "PnlNumeroMesa")
                    numeroMesa = texto;
            }
            ASSERT_TRUE(numeroSenha && numeroMesa);
            EXPECT_EQ(numeroSenha->Texto, senha);
            for (const TTextoNaTela& texto : textos)
                EXPECT_LE(texto.Maiuscula, numeroSenha->Maiuscula + 0.01) << Nome(texto) << " larger than the ticket";
            if (Retrato(tela))
                EXPECT_GE(numeroMesa->Caixa.top() - numeroSenha->Caixa.bottom(), numeroSenha->Maiuscula)
                    << Nome(*numeroSenha) << " and " << Nome(*numeroMesa);
        }
    }
}

// The banner keeps its colours and its blink; its letters' outline stands
// at 3:1 or more against the band, in the colours and in the pixels drawn.
// The history's mark needs none: white on its row already does.
TEST_F(Disposicao, FaixaPreferencialLegivel)
{
    auto* faixa = Painel("PnlPreferencial");
    for (const QSize tela : {QSize(1024, 768), QSize(1920, 1080), QSize(768, 1366)}) {
        SCOPED_TRACE(NomeTela(tela));
        Redimensiona(tela);
        faixa->SetCaption("PREFERENCIAL");
        QSet<QRgb> cores;
        for (int fase = 0; fase < 2; ++fase) {
            Janela->Timer1Timer();
            QCoreApplication::processEvents();
            const QColor fundo = faixa->palette().color(QPalette::Window);
            const QColor letra = faixa->CorFonte();
            cores.insert(letra.rgb());
            EXPECT_LT(Contraste(letra, fundo), 3.0) << "the design's colours, which need the outline";
            EXPECT_GE(Contraste(faixa->CorContorno, fundo), 3.0);
            // Every edge of a letter in the picture: within two pixels of the
            // band, a pixel at 3:1 or more.
            const QImage imagem = faixa->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb banda = fundo.rgb();
            int bordas = 0;
            for (int y = 1; y + 1 < imagem.height(); ++y)
                for (int x = 1; x + 1 < imagem.width(); ++x) {
                    if (imagem.pixel(x, y) != banda)
                        continue;
                    const bool borda = imagem.pixel(x + 1, y) != banda || imagem.pixel(x - 1, y) != banda
                                       || imagem.pixel(x, y + 1) != banda || imagem.pixel(x, y - 1) != banda;
                    if (!borda)
                        continue;
                    ++bordas;
                    double maior = 0;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            if (imagem.valid(x + dx, y + dy))
                                maior = std::max(maior, Contraste(QColor(imagem.pixel(x + dx, y + dy)), fundo));
                    ASSERT_GE(maior, 3.0) << "edge at " << x << "," << y << " (phase " << fase << ")";
                }
            EXPECT_GT(bordas, 100);
        }
        EXPECT_EQ(cores, (QSet<QRgb>{QColor(255, 255, 0).rgb(), QColor(245, 86, 46).rgb()})) << "the blink";
    }
    for (const char* linha : {"Panel5", "Panel6", "Panel4"})
        EXPECT_GE(Contraste(Controle<TLabel>("lblpPreferencial1")->palette().color(QPalette::WindowText),
                            Painel(linha)->palette().color(QPalette::Window)),
                  3.0)
            << linha;
}

// The history as the poller fills it, over calls of long and short
// locations, preferential and not, with a four-digit ticket.
class HistoricoEstavel : public AmbienteJanela
{
protected:
    void SetUp() override
    {
        AmbienteJanela::SetUp();
        Conexao->Executa({"UPDATE ATEND_TERMINAL SET LOCAL_ATEND = '" + Escrituras
                              + "', NUMERO_MESA = '07' WHERE CODATEND_TERM = 2",
                          "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
                          "VALUES (4, 'MESA04', 'PN', '05', '"
                              + LocalMaximo + "')"});
        Chama(1, "F", 1234, 0, 4);
        Chama(2, "A", 12, 1, 2);
        Chama(3, "P", 3, 0, 1);
        Chama(4, "B", 7, 1, 2);
        Chama(5, "C", 9, 1, 1);
        AbreJanela();
    }

    // Where each of the history's texts is drawn and at what size.
    struct TFoto
    {
        QStringList Textos;
        std::map<QString, QRect> Caixas;  // every label's box
        std::map<QString, int> Pixels;    // the size of each text shown
        std::map<QString, double> Inicio; // where each text's box starts
        std::map<QString, double> Base;   // its baseline
    };

    TFoto Fotografa() const
    {
        TFoto foto;
        for (const char* prefixo : {"LblUltSenha", "lblpPreferencial", "LblUltMesa"})
            for (const char* linha : {"1", "2", "3"}) {
                const QString nome = QString(prefixo) + linha;
                const auto* rotulo = Controle<TLabel>(qPrintable(nome));
                foto.Textos << rotulo->Caption();
                foto.Caixas[nome] = rotulo->geometry();
                for (const TLinhaDesenhada& desenhada : rotulo->LinhasDesenhadas()) {
                    foto.Pixels[nome] = desenhada.Fonte.pixelSize();
                    foto.Inicio[nome] = rotulo->x() + desenhada.Origem.x()
                                        + CaixaTexto(QFontMetricsF(desenhada.Fonte), desenhada.Texto).left();
                    foto.Base[nome] = rotulo->y() + desenhada.Origem.y();
                }
            }
        return foto;
    }
};

// The rows keep their columns and sizes whatever calls they show.
TEST_F(HistoricoEstavel, TamanhosNaoMudamComAsChamadas)
{
    for (const QSize tela : {QSize(1920, 1080), QSize(768, 1366)}) {
        SCOPED_TRACE(NomeTela(tela));
        Janela->resize(tela);
        QCoreApplication::processEvents();
        std::vector<TFoto> fotos;
        QSet<QString> conjuntos;
        bool viuMaisLongo = false;
        const auto ligacao = QObject::connect(Janela.get(), &TFrmPrincipal::TelaAtualizada, [&] {
            fotos.push_back(Fotografa());
            conjuntos.insert(fotos.back().Textos.join('|'));
            viuMaisLongo = viuMaisLongo || fotos.back().Textos.join('|').contains("Escrituras, Térreo");
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return conjuntos.size() >= 3 && viuMaisLongo; }, 30000));
        QObject::disconnect(ligacao);
        ASSERT_GE(fotos.size(), size_t(2));
        const TFoto& primeira = fotos.front();
        for (const TFoto& foto : fotos) {
            EXPECT_EQ(foto.Caixas, primeira.Caixas) << foto.Textos.join('|').toStdString();
            // One size and one start per column, one baseline per row, in every picture.
            for (const auto& [nome, pixels] : foto.Pixels) {
                const QString coluna = nome.left(nome.size() - 1), linha = nome.right(1);
                for (const TFoto& outra : fotos)
                    for (const auto& [outroNome, outrosPixels] : outra.Pixels) {
                        if (outroNome.left(outroNome.size() - 1) == coluna) {
                            EXPECT_EQ(outrosPixels, pixels) << nome.toStdString() << " / " << outroNome.toStdString();
                            EXPECT_NEAR(outra.Inicio.at(outroNome), foto.Inicio.at(nome), 0.5)
                                << nome.toStdString() << " / " << outroNome.toStdString();
                        }
                        if (outroNome.right(1) == linha)
                            EXPECT_NEAR(outra.Base.at(outroNome), foto.Base.at(nome), 0.5)
                                << nome.toStdString() << " / " << outroNome.toStdString();
                    }
            }
        }
    }
}

// The pointer rests over nothing that shows a hint, on every screen; the
// menu still opens with the right button.
TEST_F(HistoricoEstavel, PonteiroRepousaForaDasDicas)
{
    QWidget outra;
    for (const QSize tela : Telas) {
        SCOPED_TRACE(NomeTela(tela));
        Janela->resize(tela);
        QCoreApplication::processEvents();
        // Each activation parks it.
        const qsizetype antes = (*Sistema)->Cursores.size();
        outra.show();
        outra.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return outra.isActiveWindow(); }, 5000));
        Janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Janela->isActiveWindow(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return (*Sistema)->Cursores.size() > antes; }, 5000));
        const QPoint ponto = Janela->mapFromGlobal((*Sistema)->Cursores.back());
        EXPECT_TRUE(Janela->rect().contains(ponto)) << ponto.x() << "," << ponto.y();
        int comDica = 0;
        for (const QWidget* controle : Janela->findChildren<QWidget*>()) {
            if (controle->toolTip().isEmpty() || !controle->isVisibleTo(Janela.get()))
                continue;
            ++comDica;
            EXPECT_FALSE(QRect(controle->mapTo(Janela.get(), QPoint()), controle->size()).contains(ponto))
                << controle->objectName().toStdString() << " shows its hint";
        }
        EXPECT_GE(comDica, 1);
    }
    auto* icone = Controle("ImgMenuCadastro");
    auto* menu = Controle<QMenu>("PopupMenuConfig");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Janela.get()));
    QTest::mouseClick(Janela->windowHandle(), Qt::RightButton, {}, icone->mapTo(Janela.get(), icone->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    menu->hide();
}
