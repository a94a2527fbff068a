/*
 * Tests for the selection combo box, each on a fresh control in the fixture's window. Its coded
 * values ("code | text") become display items, and SetTexto selects by code with a fallback index.
 * Rebuilding keeps the chosen code, the keyboard and read-only mode govern changes, and a click
 * under the help cursor opens a help page instead of the list.
 */
#include "AmbienteControles.h"
#include "controls/untVX_ComboSelecao.h"

#include <QAbstractItemView>
#include <QSignalSpy>

namespace {

// Ten values from 5 to 50 in steps of 5, code and text alike, so an item and its code read the
// same; index 6 holds 35.
QStringList Velocidades()
{
    QStringList valores;
    for (int v = 5; v <= 50; v += 5)
        valores << QString("%1 | %1").arg(v);
    return valores;
}

QStringList Itens(const QComboBox* p_Combo)
{
    QStringList itens;
    for (int i = 0; i < p_Combo->count(); ++i)
        itens << p_Combo->itemText(i);
    return itens;
}

// Each test gets a combo placed in the fixture's window, which owns and deletes it.
class ComboSelecao : public AmbienteControles
{
protected:
    void SetUp() override
    {
        AmbienteControles::SetUp();
        Combo = new TVX_ComboSelecao(Janela.get());
        Combo->setObjectName("VX_ComboSelecao_Teste");
        Combo->setGeometry(96, 32, 65, 22);
    }

    TVX_ComboSelecao* Combo = nullptr;
};

TEST_F(ComboSelecao, ComoNasce)
{
    EXPECT_EQ(Combo->count(), 0);
    EXPECT_FALSE(Combo->isEditable());
    EXPECT_EQ(Combo->maxVisibleItems(), 12);
    EXPECT_EQ(Combo->GetSigla(), "");
    EXPECT_EQ(Combo->VX_Label()->text(), "Label");
    TVX_ComboSelecao solto;
    EXPECT_EQ(solto.size(), QSize(162, 22));
}

TEST_F(ComboSelecao, ValoresViramItensComCodigo)
{
    Combo->SetValues(Velocidades());
    EXPECT_EQ(Itens(Combo), (QStringList{"5", "10", "15", "20", "25", "30", "35", "40", "45", "50"}));
    EXPECT_EQ(Combo->currentIndex(), -1);
    EXPECT_EQ(Combo->GetSigla(), ""); // nothing selected

    // Sigla → selected text and code (default index 6).
    struct TCaso
    {
        QString Sigla;
        int Padrao;
        QString Texto;
        QString Codigo;
    };
    // An unknown code falls back to the default index: '31' and '33' land on index 6, which is 35,
    // and 'abc' with 0 lands on 5. An index outside 0–9 (−1, 10) leaves nothing selected and the
    // code empty.
    const TCaso casos[] = {
        {"30", 6, "30", "30"}, {"31", 6, "35", "35"}, {"33", 6, "35", "35"}, {"abc", 0, "5", "5"},
        {"", 6, "35", "35"},   {"5", 6, "5", "5"},    {"999", -1, "", ""},   {"0", 10, "", ""},
    };
    for (const TCaso& caso : casos) {
        Combo->SetTexto(caso.Sigla, caso.Padrao);
        EXPECT_EQ(Combo->currentText(), caso.Texto) << caso.Sigla.toStdString();
        EXPECT_EQ(Combo->GetSigla(), caso.Codigo) << caso.Sigla.toStdString();
    }
}

TEST_F(ComboSelecao, LinhasSemBarraNaoDesalinhamOsCodigos)
{
    const QString longo(250, 'x');
    // A line without a bar gives no item yet stays in Values (six entries, five items). Text after
    // the first bar is kept whole and trimmed, and a 250-character text shows cut to 200.
    Combo->SetValues({"A | Alfa", "linha solta", "b|  Beta  ", "c | um | dois", " | Sem código", "d | " + longo});
    EXPECT_EQ(Itens(Combo), (QStringList{"Alfa", "Beta", "um | dois", "Sem código", QString(200, 'x')}));
    // Codes match regardless of case, and the empty code is matched like any other.
    const QPair<QString, QString> casos[] = {{"a", "Alfa"}, {"B", "Beta"}, {"C", "um | dois"}, {"", "Sem código"}};
    for (const auto& [sigla, texto] : casos) {
        Combo->SetTexto(sigla, -1);
        EXPECT_EQ(Combo->currentText(), texto) << sigla.toStdString();
    }
    Combo->SetTexto("b", -1);
    EXPECT_EQ(Combo->GetSigla(), "b");
    EXPECT_EQ(Combo->Values().size(), 6);
}

TEST_F(ComboSelecao, ReconstruirMantemOCodigoEscolhido)
{
    Combo->SetValues(Velocidades());
    Combo->SetTexto("30", 0);
    QSignalSpy mudancas(Combo, &QComboBox::currentIndexChanged);
    // Rebuilding the items from the same values keeps the index, so no change signal fires.
    Combo->SetValuesCombo();
    EXPECT_EQ(Combo->GetSigla(), "30");
    EXPECT_EQ(mudancas.count(), 0);

    // The code 30 now sits at index 1: the selection follows the code, and the signal reports the
    // new index.
    Combo->SetValues({"1 | 1", "30 | trinta"});
    EXPECT_EQ(Combo->currentText(), "trinta");
    ASSERT_EQ(mudancas.count(), 1);
    EXPECT_EQ(mudancas.at(0).at(0).toInt(), 1);

    // With the code gone nothing stays selected, and that counts as a change too.
    Combo->SetValues({"1 | 1"});
    EXPECT_EQ(Combo->GetSigla(), "");
    EXPECT_EQ(mudancas.count(), 2);
}

TEST_F(ComboSelecao, TecladoEscolheEAvisa)
{
    Combo->SetValues(Velocidades());
    Combo->SetTexto("30", 0);
    MostraJanela();
    Combo->setFocus();
    QSignalSpy mudancas(Combo, &QComboBox::currentIndexChanged);
    QTest::keyClick(Combo, Qt::Key_Down);
    EXPECT_EQ(Combo->GetSigla(), "35");
    EXPECT_EQ(mudancas.count(), 1);

    // Read-only blocks both the arrow key and the click, and the click opens no list.
    Combo->SetSomenteLeitura(true);
    QTest::keyClick(Combo, Qt::Key_Down);
    QTest::mouseClick(Combo, Qt::LeftButton);
    EXPECT_EQ(Combo->GetSigla(), "35");
    EXPECT_EQ(mudancas.count(), 1);
    EXPECT_FALSE(Combo->view()->isVisible());
}

TEST_F(ComboSelecao, CliqueComCursorDeAjudaAbreAPagina)
{
    MostraJanela();
    Combo->SetContextoAjuda(7);
    // The override cursor stands for help mode; the click clears it, opens the page for context 7
    // and leaves the list closed.
    QGuiApplication::setOverrideCursor(Qt::WhatsThisCursor);
    QTest::mouseClick(Combo, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Enderecos(), QList<QUrl>{QUrl("https://ajuda.tavor.local/variaveis/variavelc_7.htm")});
    EXPECT_FALSE(Combo->view()->isVisible());
}

} // namespace
