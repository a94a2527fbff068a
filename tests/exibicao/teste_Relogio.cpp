#include "comum/AmbienteJanela.h"

#include <QDir>

class Relogio : public AmbienteJanela
{
protected:
    void SetUp() override
    {
        AmbienteJanela::SetUp();
        Anterior = QDir::currentPath();
        QDir::setCurrent(Pasta.path()); // the restart script is written here
        AbreJanela();
    }
    void TearDown() override
    {
        QDir::setCurrent(Anterior);
        AmbienteJanela::TearDown();
    }
    void Em(QTime p_Hora) { (*Sistema)->AgoraFixo = QDateTime(QDate(2026, 12, 12), p_Hora); }
    int Reinicios() const
    {
        int n = 0;
        for (const QString& s : (*Sistema)->Iniciados)
            n += s.endsWith(".sh");
        return n;
    }
    QString Anterior;
};

TEST_F(Relogio, MostraAHoraEPiscaOBanner)
{
    Em(QTime(10, 4, 30));
    Janela->PnlPreferencial->SetCaption("PREFERENCIAL");
    Janela->PnlPreferencial->Tag = 0;
    Janela->Timer1Timer();
    EXPECT_EQ(Janela->PnlHorario->Caption(), "10:04:30");
    EXPECT_EQ(Janela->PnlPreferencial->CorFonte(), QColor("#FFFF00"));
    EXPECT_EQ(Janela->PnlPreferencial->Tag, 1);
    Janela->Timer1Timer();
    EXPECT_EQ(Janela->PnlPreferencial->CorFonte(), QColor("#F5562E"));
    EXPECT_EQ(Janela->PnlPreferencial->Tag, 0);
    // An empty banner and an unknown phase change nothing.
    Janela->PnlPreferencial->SetCaption("");
    Janela->Timer1Timer();
    EXPECT_EQ(Janela->PnlPreferencial->Tag, 0);
    Janela->PnlPreferencial->SetCaption("PREFERENCIAL");
    Janela->PnlPreferencial->Tag = 5;
    Janela->Timer1Timer();
    EXPECT_EQ(Janela->PnlPreferencial->Tag, 5);
    EXPECT_EQ(Janela->PnlPreferencial->CorFonte(), QColor("#F5562E"));
}

TEST_F(Relogio, JanelaDeReinicioAntesDaMeiaNoite)
{
    struct Caso { QTime hora; bool reinicia; };
    const Caso casos[] = {{QTime(23, 59, 55), false}, {QTime(23, 59, 59), false}, {QTime(0, 0, 0), false},
                          {QTime(23, 59, 56), true}};
    for (const Caso& c : casos) {
        Em(c.hora);
        Janela->Timer1Timer();
        EXPECT_EQ(Reinicios(), c.reinicia ? 1 : 0) << c.hora.toString().toStdString();
        EXPECT_EQ(Janela->Timer1->isActive(), !c.reinicia);
        EXPECT_EQ(Janela->gv_PararThread.load(), c.reinicia);
    }
}

TEST_F(Relogio, UmSoReinicioComOTimerDeVerdade)
{
    Em(QTime(23, 59, 57));
    QTest::qWait(2500);
    EXPECT_EQ(Reinicios(), 1);
    EXPECT_FALSE(Janela->Timer1->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(ThChamaSenha::Ativos(), 0, 5000);
    EXPECT_FALSE(Janela->gv_ConsultaSenhas->Active());
}

TEST_F(Relogio, DesligaNaHoraConfigurada)
{
    Janela->gv_Desligar = true;
    Janela->gv_HorarioDesligar = 18.5 / 24;
    Em(QTime(18, 29, 59));
    Janela->Timer1Timer();
    EXPECT_TRUE(Janela->Timer1->isActive());
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());
    Em(QTime(19, 0, 0));
    Janela->Timer1Timer();
    EXPECT_FALSE(Janela->Timer1->isActive());
    EXPECT_EQ((*Sistema)->Iniciados, QStringList{"/bin/sh -c sleep 10; systemctl poweroff"});
    EXPECT_TRUE(Janela->gv_PararThread);
    EXPECT_EQ(Reinicios(), 0);
}

TEST_F(Relogio, SemHoraDeDesligarAindaReinicia)
{
    Janela->gv_Desligar = true;
    Janela->gv_HorarioDesligar = 0;
    Em(QTime(12, 0));
    Janela->Timer1Timer();
    EXPECT_TRUE(Janela->Timer1->isActive());
    Em(QTime(23, 59, 58));
    Janela->Timer1Timer();
    EXPECT_EQ(Reinicios(), 1);
    EXPECT_FALSE(Janela->Timer1->isActive());
}
