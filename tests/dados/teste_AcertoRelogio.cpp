// Setting the workstation's clock from the server's: the decision, what
// reaches the clock seam, and the log line of every start.
#include "comum/AmbienteDados.h"
#include "data/untAcertoRelogio.h"

#include <QDir>

// The tolerance is 2000 ms either way, inclusive: ±2000 is kept and ±2001 is corrected. Sync by
// the network wins at any difference, from 0 up to a whole day.
TEST(DecisaoRelogio, PelaDiferencaEPelaRede)
{
    const struct
    {
        qint64 DiferencaMs;
        bool PelaRede;
        TAcertoRelogio Esperado;
    } casos[] = {
        {0, false, TAcertoRelogio::DentroDaTolerancia},
        {2000, false, TAcertoRelogio::DentroDaTolerancia},
        {-2000, false, TAcertoRelogio::DentroDaTolerancia},
        {2001, false, TAcertoRelogio::Acertar},
        {-2001, false, TAcertoRelogio::Acertar},
        {86400000, false, TAcertoRelogio::Acertar},
        {86400000, true, TAcertoRelogio::SincronizadoPelaRede},
        {0, true, TAcertoRelogio::SincronizadoPelaRede},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DecideAcertoRelogio(c.DiferencaMs, c.PelaRede), c.Esperado)
            << c.DiferencaMs << " ms, pela rede " << c.PelaRede;
}

class AcertoRelogio : public AmbienteDados
{
protected:
    // The log of the fixed day the clock seam shows.
    QString LogDoDia() const
    {
        QFile arquivo(QDir(Pasta.path()).filePath("LOG/Log_" + Estacao.date().toString("ddMMyyyy") + ".txt"));
        arquivo.open(QIODevice::ReadOnly);
        return QString::fromLatin1(arquivo.readAll());
    }

    // A fixed moment with 123 ms, so both the log line and the value sent to the clock can be
    // checked to the millisecond.
    const QDateTime Estacao{QDate(2026, 3, 9), QTime(14, 3, 27, 123)};
};

TEST_F(AcertoRelogio, SoAcertaForaDaToleranciaSemRedeComAFracao)
{
    const struct
    {
        qint64 DiferencaMs;
        bool PelaRede;
        bool Aceito;
        bool Acerta;
        const char* Linha;
    } casos[] = {
        {2500, false, true, true, "diferença +2,500 s: acertado pelo servidor"},
        {-2001, false, true, true, "diferença -2,001 s: acertado pelo servidor"},
        {2000, false, true, false, "diferença +2,000 s: mantido: diferença de até 2 s"},
        {-700, false, true, false, "diferença -0,700 s: mantido: diferença de até 2 s"},
        {3600000, true, true, false, "diferença +3600,000 s: mantido: sincronizado pela rede (NTP)"},
        {5000, false, false, true, "diferença +5,000 s: não acertado: o sistema não permitiu mudar o relógio"},
    };
    (*Sistema)->DefineAgora(Estacao);
    // The seam keeps its state between rows, so the recorded clocks and both flags are reset for
    // each row. The log only grows, so each line is looked for with contains.
    for (const auto& c : casos) {
        (*Sistema)->Relogios.clear();
        (*Sistema)->RelogioPelaRede = c.PelaRede;
        (*Sistema)->AceitaRelogio = c.Aceito;
        // The server is ahead by exactly the row's difference: 2500 ms is logged as "+2,500 s".
        const QDateTime servidor = Estacao.addMSecs(c.DiferencaMs);
        AcertaRelogioPeloServidor(servidor);
        // In the refused row the set is still tried and recorded once, while the log says it was
        // not done.
        if (c.Acerta) {
            ASSERT_EQ((*Sistema)->Relogios.size(), 1) << c.Linha;
            // To the millisecond, not the whole second.
            EXPECT_EQ((*Sistema)->Relogios.front(), servidor) << c.Linha;
        } else {
            EXPECT_TRUE((*Sistema)->Relogios.isEmpty()) << c.Linha;
        }
        // Station time, then server time, each with a comma before the milliseconds, then the
        // outcome of the row.
        const QString linha = "Relógio da estação 09/03/2026 14:03:27,123, do servidor "
                              + servidor.toString("dd/MM/yyyy hh:mm:ss,zzz") + ", " + c.Linha;
        EXPECT_TRUE(LogDoDia().contains(linha)) << linha.toStdString() << "\n" << LogDoDia().toStdString();
    }
}

// A plain file named LOG stands where the log folder must be created, so the log write fails.
TEST_F(AcertoRelogio, LogQueNaoSeGravaNaoImpedeOAcerto)
{
    (*Sistema)->DefineAgora(Estacao);
    // A file where the log folder should be: the log cannot be written.
    QFile bloqueio(QDir(Pasta.path()).filePath("LOG"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    EXPECT_NO_THROW(AcertaRelogioPeloServidor(Estacao.addSecs(10)));
    // The clock is still set once, even though the log was not written.
    EXPECT_EQ((*Sistema)->Relogios.size(), 1);
}
