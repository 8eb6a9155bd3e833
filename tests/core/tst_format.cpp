#include "TimeZones.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace {

const FormatSettings br = FormatSettings::BrazilianPortuguese();

struct FloatCase {
    const char* pattern;
    double value;
    const char* expected;
};

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, FormatsLikeTheReports) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value, br), QString::fromUtf8(c.expected))
        << c.pattern << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(
        FloatCase{"#,0.000;-#,0.000", 1234.5, "1.234,500"},
        FloatCase{"#,0.000;-#,0.000", -1234.5, "-1.234,500"},
        FloatCase{"#,0.000;-#,0.000", 0, "0,000"}, FloatCase{"#,0.000;-#,0.000", -0.0001, "0,000"},
        FloatCase{"#,0.000;-#,0.000", 1234567.0005, "1.234.567,001"},
        FloatCase{"0.000", 2.675, "2,675"}, FloatCase{"0.00", 2.675, "2,68"},
        FloatCase{"0.00", 1.005, "1,01"}, FloatCase{"0", 0.5, "1"}, FloatCase{"0", -0.5, "-1"},
        FloatCase{"0000", 5, "0005"}, FloatCase{"#", 0, ""}, FloatCase{"#.##", 0.5, ",5"},
        FloatCase{"0.##", 1.5, "1,5"}, FloatCase{"0.##", 2, "2"},
        FloatCase{"Total:,0", 1234, "Total:1.234"}, FloatCase{"#,0 'kg'", 999.6, "1.000 kg"},
        FloatCase{"0.0;(0.0);zero", -3.25, "(3,3)"}, FloatCase{"0.0;(0.0);zero", 0, "zero"},
        FloatCase{"#,0", 999999999, "999.999.999"},
        // A carry through every digit; values too small for any
        // digit; beyond 15 significant digits; not finite.
        FloatCase{"#,0.000", 999999.9995, "1.000.000,000"}, FloatCase{"0.00", 0.005, "0,01"},
        FloatCase{"0.00", 0.00499, "0,00"}, FloatCase{"0.00", 1e-300, "0,00"},
        FloatCase{"0.0", -0.04, "0,0"}, FloatCase{"0.0;-0.0;'nada'", -0.04, "nada"},
        FloatCase{"#,0", 1e20, "100.000.000.000.000.000.000"},
        FloatCase{"0", 1234567890123456789.0, "1234567890123460000"},
        FloatCase{"0.000", 1e150 / 1e150, "1,000"},
        FloatCase{"#,0.00", std::numeric_limits<double>::infinity(), "0,00"},
        FloatCase{"#,0.00", std::numeric_limits<double>::quiet_NaN(), "0,00"}));

TEST(FormatFloat, GivesEachPatternItsOwnResultWhenManyAreInUse) {
    // More patterns than are kept taken apart, in turn, backwards and again,
    // each with both kinds of separators.
    const FormatSettings dots; // decimal point, thousands comma
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 20; ++i) {
            const int d = pass == 1 ? 19 - i : i;
            const QString pattern =
                QStringLiteral("#,0") + (d ? QStringLiteral(".") + QString(d, u'0') : QString());
            const QString fraction = d == 0   ? QString()
                                     : d == 1 ? QStringLiteral("3")
                                              : QStringLiteral("25") + QString(d - 2, u'0');
            const QString sep = d ? QStringLiteral("|") : QString();
            const QString expected = QStringLiteral("1~234") + sep + fraction;
            EXPECT_EQ(FormatFloat(pattern, 1234.25, br),
                      QString(expected).replace(u'~', u'.').replace(u'|', u','))
                << qPrintable(pattern);
            EXPECT_EQ(FormatFloat(pattern, 1234.25, dots),
                      QString(expected).replace(u'~', u',').replace(u'|', u'.'))
                << qPrintable(pattern);
            // A pattern as long, with optional decimals.
            const QString optional = QString(pattern).replace(u'0', u'#').replace(0, 3, "#,0");
            EXPECT_EQ(FormatFloat(optional, 1234.25, br), d == 0   ? QStringLiteral("1.234")
                                                          : d == 1 ? QStringLiteral("1.234,3")
                                                                   : QStringLiteral("1.234,25"))
                << qPrintable(optional);
        }
}

TEST(FormatFixed, KeepsTheDecimalsAndGroupsOnRequest) {
    EXPECT_EQ(FormatFixed(12.5, 2, false, br), "12,50");
    EXPECT_EQ(FormatFixed(-1234.567, 2, true, br), "-1.234,57");
    EXPECT_EQ(FormatFixed(-0.001, 2, false, br), "0,00");
    EXPECT_EQ(FormatFixed(42, 0, true, br), "42");
}

TEST(FloatToStr, GivesTheShortestText) {
    EXPECT_EQ(FloatToStr(12, br), "12");
    EXPECT_EQ(FloatToStr(0.5, br), "0,5");
    EXPECT_EQ(FloatToStr(-1234.25, br), "-1234,25");
    EXPECT_EQ(FloatToStr(0.1 + 0.2, br), "0,3");
    EXPECT_EQ(FloatToStr(1e20, br), "1E+20");
    EXPECT_EQ(FloatToStr(1.5e-7, br), "1,5E-7");
    EXPECT_EQ(FloatToStr(123456789012345.0, br), "123456789012345");
}

TEST(StrToFloat, ReadsTheDecimalSeparatorOnly) {
    EXPECT_DOUBLE_EQ(StrToFloat(" 12,5 ", br), 12.5);
    EXPECT_DOUBLE_EQ(StrToFloat("-3", br), -3);
    EXPECT_DOUBLE_EQ(StrToFloat("1,5E3", br), 1500);
    for (const char* bad : {"", "abc", "1.234,5", "1,2,3", ",", "--1", "1e", "1 2"}) {
        double v = 0;
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(bad), v, br)) << bad;
    }
    EXPECT_THROW(StrToFloat("x", br), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloat("12,", br), 12) << "a trailing separator is accepted";
}

TEST(StrToIntDef, FallsBackOnAnythingButAWholeNumber) {
    EXPECT_EQ(StrToIntDef("3", 1), 3);
    EXPECT_EQ(StrToIntDef("x", 1), 1);
    EXPECT_EQ(StrToIntDef("", 1), 1);
    EXPECT_EQ(StrToIntDef("2.0", 1), 1);
    EXPECT_EQ(StrToIntDef(" 7", 1), 7);
    EXPECT_EQ(StrToIntDef("99999999999", 1), 1);
    EXPECT_EQ(StrToIntDef("-2", 1), -2);
}

TEST(Dates, FormatWithTheShortDatePatternAndSeparators) {
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(DateToStr(t.date(), br), "05/03/2024");
    EXPECT_EQ(FormatDateTime("DD/MM/YYYY HH:NN", t, br), "05/03/2024 14:07");
    EXPECT_EQ(FormatDateTime("hh:mm", t, br), "14:07") << "m right after an hour is minutes";
    EXPECT_EQ(FormatDateTime("d/m/yy", t, br), "5/3/24");
    EXPECT_EQ(FormatDateTime("'Emissão:' dd", t, br), "Emissão: 05");
    EXPECT_EQ(DateTimeToStr(t, br), "05/03/2024 14:07:09");
    EXPECT_EQ(DateTimeToStr(QDateTime(t.date(), QTime(0, 0)), br), "05/03/2024");
    FormatSettings dots = br;
    dots.DateSeparator = QLatin1Char('.');
    EXPECT_EQ(DateToStr(t.date(), dots), "05.03.2024");
    // The twelve-hour clock, and a year before Christ.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", t, br), "2:07 pm");
    EXPECT_EQ(FormatDateTime("hh A/P", QDateTime(t.date(), QTime(0, 5)), br), "12 a");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", QDateTime(QDate(-44, 3, 15), QTime(12, 0), Qt::UTC), br),
              "15/03/-044");
}

TEST(Dates, ParseInTheOrderOfThePattern) {
    EXPECT_EQ(StrToDate("05/03/2024", br), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDate("5/3/2024", br), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDate("5/3/24", br), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDate("5/3", br), QDate(QDate::currentDate().year(), 3, 5));
    FormatSettings us = br;
    us.ShortDateFormat = "mm/dd/yyyy";
    EXPECT_EQ(StrToDate("03/05/2024", us), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDateTime("31/03/2024 23:59:59", br),
              QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59), Qt::UTC));
    for (const char* bad :
         {"31/02/2024", "", "1/2/3/4", "aa/03/2024", "01/03/2024 25:00", "1-3-2024"})
        EXPECT_THROW(StrToDateTime(QString::fromUtf8(bad), br), EConvertError) << bad;
}

// Dates read and written are wall-clock times: the machine's zone neither moves
// nor refuses one, also where it skipped the hour (America/Sao_Paulo jumped
// from 2018-11-03 23:59:59 to 2018-11-04 01:00) or had it twice (2019-02-16
// 23:00 to 23:59).
TEST(Dates, ReadAndWrittenTheSameInEveryZone) {
    const struct {
        const char* text;
        QDate date;
        QTime time;
    } cases[] = {{"04/11/2018", {2018, 11, 4}, {0, 0}},
                 {"04/11/2018 00:30", {2018, 11, 4}, {0, 30}},
                 {"16/02/2019 23:30:00", {2019, 2, 16}, {23, 30}},
                 {"31/03/2024 23:59:59", {2024, 3, 31}, {23, 59, 59}}};
    for (const char* zone : kTestTimeZones) {
        ScopedTimeZone tz(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << zone << ": " << c.text);
            const QDateTime read = StrToDateTime(QString::fromUtf8(c.text), br);
            EXPECT_TRUE(read.isValid());
            EXPECT_EQ(read.date(), c.date);
            EXPECT_EQ(read.time(), c.time);
            EXPECT_EQ(
                FormatDateTime("dd/mm/yyyy hh:nn:ss", read, br),
                FormatDateTime("dd/mm/yyyy hh:nn:ss", QDateTime(c.date, c.time, Qt::UTC), br));
        }
        EXPECT_EQ(DateToStr(QDate(2018, 11, 4), br), "04/11/2018");
        EXPECT_EQ(DateTimeToStr(StrToDateTime("04/11/2018", br), br), "04/11/2018");
    }
}

TEST(Exceptions, CarryTheirMessageAndKind) {
    try {
        throw EDatabaseError("ORA-00942: table or view does not exist", 942);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "ORA-00942: table or view does not exist");
        EXPECT_STREQ(e.what(), "ORA-00942: table or view does not exist");
        ASSERT_NE(dynamic_cast<const EDatabaseError*>(&e), nullptr);
        EXPECT_EQ(dynamic_cast<const EDatabaseError&>(e).ErrorCode(), 942);
    }
    EXPECT_THROW(Abort(), EAbort);
    Exception e("é");
    e.SetMessage("ação");
    EXPECT_EQ(QString::fromUtf8(e.what()), "ação");
}

} // namespace
