/*
 * Checks the date, time, quoting and text-splitting helpers: dates are counted as days from 30
 * December 1899, with the time of day as the fraction, and each test pins inputs at the edges of
 * what is accepted.
 */
#include "diagnostics/untLog.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

TEST(SysUtils, DataComoDiasDesde1899)
{
    EXPECT_EQ(DataParaTDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(DataParaTDateTime(QDate(2022, 1, 18)), 44579.0);
    EXPECT_EQ(TDateTimeParaData(44579.75), QDate(2022, 1, 18));
    // The fraction .75 of a day is 18 hours, so 44579.75 is 18 January 2022 at 18:00.
    EXPECT_EQ(TDateTimeParaHora(44579.75), QTime(18, 0));
    EXPECT_EQ(DateToStr(44579), "18/01/2022");
}

TEST(SysUtils, HorasDoDia)
{
    struct Caso { const char* texto; bool valido; QTime hora; };
    const Caso casos[] = {
        {"18:30", true, QTime(18, 30)}, {"00:00", true, QTime(0, 0)}, {"7:5", true, QTime(7, 5)},
        {"23:59:59", true, QTime(23, 59, 59)}, {"24:00", false, {}}, {"12:60", false, {}},
        {"abc", false, {}}, {"", false, {}}, {"18", false, {}}, {"1:2:3:4", false, {}}, {"-1:00", false, {}},
    };
    for (const Caso& c : casos) {
        // The value is only read back when the text parses, so the starting -1 is never compared.
        TDateTime hora = -1;
        EXPECT_EQ(TryStrToTime(c.texto, hora), c.valido) << c.texto;
        if (c.valido) {
            EXPECT_EQ(TDateTimeParaHora(hora), c.hora) << c.texto;
        }
    }
}

TEST(SysUtils, QuotedStrDobraApostrofos)
{
    EXPECT_EQ(QuotedStr("A"), "'A'");
    EXPECT_EQ(QuotedStr("D'Ávila"), "'D''Ávila'");
    EXPECT_EQ(QuotedStr(""), "''");
}

TEST(SysUtils, DataAnoMesDia)
{
    EXPECT_EQ(DataAnoMesDia("/", DataParaTDateTime(QDate(2022, 1, 18))), "2022/01/18");
    EXPECT_EQ(DataAnoMesDia("-", DataParaTDateTime(QDate(2026, 12, 5))), "2026-12-05");
    // Day 0 is 30 December 1899, yet it and negative values give an empty text rather than a date.
    EXPECT_EQ(DataAnoMesDia("/", 0), "");
    EXPECT_EQ(DataAnoMesDia("/", -3), "");
}

TEST(SysUtils, SeparaTexto)
{
    const QString s = RetornaSeparador();
    EXPECT_EQ(s, " |#|@|*|");
    EXPECT_EQ(SeparaTexto("A" + s + "B"), (QStringList{"A", "B"}));
    // Pieces left empty between two separators, or after the last one, are dropped.
    EXPECT_EQ(SeparaTexto("A" + s + s + "B" + s), (QStringList{"A", "B"}));
    EXPECT_EQ(SeparaTexto("A" + s + "BCDEFGHIJ"), (QStringList{"A", "BCDEFGHIJ"}));
    EXPECT_EQ(SeparaTexto("sem separador"), (QStringList{"sem separador"}));
    // Text without the separator comes back as one piece, even when it is only blanks.
    EXPECT_EQ(SeparaTexto("  "), (QStringList{"  "}));
}
