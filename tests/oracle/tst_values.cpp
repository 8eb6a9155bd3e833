// Oracle's conversions between numbers, dates and text, compared with what
// Oracle documents for its format models and conversion rules.
#include "OracleFixture.h"
#include "oracle/OraValue.h"

using namespace oracle_test;

namespace {

struct NumberCase {
    double value;
    const char* format;
    const char* expected;
};

class NumberFormats : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormats, FormatAsOracleDocuments) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ora::NumberFormat::Compile(QString::fromLatin1(c.format))->Format(c.value),
              QString::fromLatin1(c.expected))
        << c.value << " with " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    ToChar, NumberFormats,
    ::testing::Values(
        // The report's own masks: a leading blank for the sign of positives.
        NumberCase{5, "0000", " 0005"}, NumberCase{123, "999999", "    123"},
        NumberCase{7, "09", " 07"}, NumberCase{123, "0000", " 0123"},
        NumberCase{-5, "0000", "-0005"},
        // Too many digits for the mask: '#' over the whole width.
        NumberCase{12345, "0000", "#####"}, NumberCase{1234567, "999999", "#######"},
        NumberCase{100, "09", "###"},
        // Zero and fractions.
        NumberCase{0, "99.99", "   .00"}, NumberCase{0.1, "99.99", "   .10"},
        NumberCase{-0.2, "99.99", "  -.20"}, NumberCase{0, "90.99", "  0.00"},
        NumberCase{0.1, "90.99", "  0.10"}, NumberCase{-0.2, "90.99", " -0.20"},
        NumberCase{0, "9999", "    0"}, NumberCase{1, "9999", "    1"},
        NumberCase{0, "B9999", "     "}, NumberCase{0, "B90.99", "      "},
        NumberCase{123.456, "999.999", " 123.456"}, NumberCase{-123.456, "999.999", "-123.456"},
        // Rounding is decimal, half away from zero.
        NumberCase{2.675, "9.99", " 2.68"}, NumberCase{-2.5, "9", "-3"},
        NumberCase{1234.567, "9,999.99", " 1,234.57"},
        // Group separators only between digits.
        NumberCase{12, "9,999", "    12"}, NumberCase{-1234.5, "9G999D99", "-1,234.50"},
        // Fill mode, signs, currency.
        NumberCase{123.456, "FM999.009", "123.456"}, NumberCase{123.45, "FM999.009", "123.45"},
        NumberCase{123.0, "FM999.009", "123.00"}, NumberCase{1.5, "FM9.99", "1.5"},
        NumberCase{123, "FM999999", "123"}, NumberCase{1234567890, "9999999999S", "1234567890+"},
        NumberCase{12, "S999", " +12"}, NumberCase{-12, "99MI", "12-"},
        NumberCase{12, "99MI", "12 "}, NumberCase{-12, "99PR", "<12>"},
        NumberCase{1234, "$9,999", " $1,234"}));

TEST(NumberFormats, UnknownModelIsOra01481) {
    for (const char* model : {"9.9.9", "", "ABC"}) {
        try {
            ora::NumberFormat::Compile(QString::fromLatin1(model));
            ADD_FAILURE() << model;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.ErrorCode(), 1481) << model;
        }
    }
}

TEST(NumberText, ShortestDecimalWithoutLeadingZero) {
    const std::pair<double, const char*> cases[] = {{0, "0"},
                                                    {0.5, ".5"},
                                                    {-0.5, "-.5"},
                                                    {123, "123"},
                                                    {1.1, "1.1"},
                                                    {0.1 + 0.2, ".3"},
                                                    {1e20, "100000000000000000000"},
                                                    {1.25e-7, ".000000125"},
                                                    {-42.75, "-42.75"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ora::NumberToText(value), QString::fromLatin1(text)) << value;
}

TEST(NumberText, ReadsWhatToNumberAccepts) {
    const std::pair<const char*, double> good[] = {{"12", 12},   {" 12 ", 12},  {"-1.5", -1.5},
                                                   {"+.5", 0.5}, {"1e3", 1000}, {"1.", 1},
                                                   {"007", 7}};
    for (const auto& [text, value] : good) {
        double v = 0;
        EXPECT_TRUE(ora::TextToNumber(QString::fromLatin1(text), v)) << text;
        EXPECT_DOUBLE_EQ(v, value) << text;
    }
    for (const char* bad : {"", " ", "1,5", "abc", "1e", "--1", "1 2", "."}) {
        double v = 0;
        EXPECT_FALSE(ora::TextToNumber(QString::fromLatin1(bad), v)) << bad;
    }
}

TEST(DecimalRounding, RoundsTheDecimalValueNotItsBinaryApproximation) {
    EXPECT_DOUBLE_EQ(ora::RoundDecimal(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(ora::RoundDecimal(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(ora::RoundDecimal(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(ora::RoundDecimal(1234.5678, -2), 1200);
    EXPECT_DOUBLE_EQ(ora::RoundDecimal(0.1 + 0.2, 3), 0.3);
    EXPECT_DOUBLE_EQ(ora::TruncDecimal(-1.99, 0), -1);
    EXPECT_DOUBLE_EQ(ora::TruncDecimal(15.79, 1), 15.7);
}

struct DateCase {
    const char* format;
    const char* expected;
};

class DateFormats : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFormats, Formats2024March5) {
    const qint64 t = Secs(2024, 3, 5, 14, 7, 9); // a Tuesday
    const DateCase& c = GetParam();
    EXPECT_EQ(ora::DateFormat::Compile(QString::fromLatin1(c.format))
                  ->Format(t, QStringLiteral("AMERICAN")),
              QString::fromUtf8(c.expected))
        << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    ToChar, DateFormats,
    ::testing::Values(DateCase{"DD/MM/YYYY", "05/03/2024"}, DateCase{"HH24:MI:SS", "14:07:09"},
                      DateCase{"DDMMYY", "050324"}, DateCase{"DD-MON-RR", "05-MAR-24"},
                      DateCase{"Month", "March    "}, DateCase{"FMMonth DD, YYYY", "March 5, 2024"},
                      DateCase{"Dy DY dy", "Tue TUE tue"}, DateCase{"HH:MI AM", "02:07 PM"},
                      DateCase{"DDD D Q WW", "065 3 1 10"},
                      DateCase{"YYYY-MM-DD\"T\"HH24", "2024-03-05T14"}, DateCase{"J", "2460375"},
                      DateCase{"SSSSS", "50829"}));

TEST(DateFormats, PortugueseNames) {
    const qint64 t = Secs(2024, 3, 5);
    // FM toggles: the day is not padded, the month name is.
    EXPECT_EQ(ora::DateFormat::Compile(QStringLiteral("FMDay, DD \"de\" Month\"|\"FMMonth\"|\""))
                  ->Format(t, QStringLiteral("BRAZILIAN PORTUGUESE")),
              QStringLiteral("Terça-Feira, 5 de Março|Março    |"));
}

struct ParseCase {
    const char* text;
    const char* format;
    qint64 expected; // -1: error
    int error;
};

class DateParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateParsing, FollowsOraclesConversionRules) {
    const ParseCase& c = GetParam();
    const qint64 now = Secs(2024, 3, 5, 14, 30);
    auto f = ora::DateFormat::Compile(QString::fromLatin1(c.format));
    if (c.error == 0) {
        EXPECT_EQ(f->Parse(QString::fromLatin1(c.text), QStringLiteral("AMERICAN"), now),
                  c.expected)
            << c.text << " / " << c.format;
        return;
    }
    try {
        f->Parse(QString::fromLatin1(c.text), QStringLiteral("AMERICAN"), now);
        ADD_FAILURE() << c.text << " / " << c.format << " parsed";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.ErrorCode(), c.error)
            << c.text << " / " << c.format << ": " << e.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ToDate, DateParsing,
    ::testing::Values(
        ParseCase{"05/03/2024", "DD/MM/YYYY", Secs(2024, 3, 5), 0},
        // Any punctuation stands for any punctuation; blanks around are skipped.
        ParseCase{"5-3-2024", "DD/MM/YYYY", Secs(2024, 3, 5), 0},
        ParseCase{"15/ JAN /1998", "DD-MON-YYYY", Secs(1998, 1, 15), 0},
        ParseCase{"05032024", "DDMMYYYY", Secs(2024, 3, 5), 0},
        // Time fields at the end of the model may be left out.
        ParseCase{"05/03/2024", "DD/MM/YYYY HH24:MI:SS", Secs(2024, 3, 5), 0},
        ParseCase{"05/03/2024 23:59:59", "DD/MM/YYYY HH24:MI:SS", Secs(2024, 3, 5, 23, 59, 59), 0},
        ParseCase{"05/03/2024 11:15 PM", "DD/MM/YYYY HH:MI AM", Secs(2024, 3, 5, 23, 15), 0},
        // Missing fields: current year and month, first day.
        ParseCase{"2023", "YYYY", Secs(2023, 3, 1), 0},
        ParseCase{"10:20", "HH24:MI", Secs(2024, 3, 1, 10, 20), 0},
        // RR picks the century near the current year; YY keeps the current one.
        ParseCase{"15-JAN-98", "DD-MON-RR", Secs(1998, 1, 15), 0},
        ParseCase{"15-JAN-24", "DD-MON-RR", Secs(2024, 1, 15), 0},
        ParseCase{"15-JAN-98", "DD-MON-YY", Secs(2098, 1, 15), 0},
        ParseCase{"15-january-2024", "DD-MON-YYYY", Secs(2024, 1, 15), 0},
        ParseCase{"15-03-2024", "DD-MON-YYYY", Secs(2024, 3, 15), 0},
        // Errors.
        ParseCase{"31/02/2024", "DD/MM/YYYY", -1, 1839},
        ParseCase{"32/01/2024", "DD/MM/YYYY", -1, 1847},
        ParseCase{"01/13/2024", "DD/MM/YYYY", -1, 1843}, ParseCase{"01/03", "DD/MM/YYYY", -1, 1840},
        ParseCase{"01/03/2024 10:00", "DD/MM/YYYY", -1, 1830},
        ParseCase{"ab/03/2024", "DD/MM/YYYY", -1, 1858},
        ParseCase{"05/03/2024 24:00", "DD/MM/YYYY HH24:MI", -1, 1850},
        ParseCase{"05/03/2024 10:60", "DD/MM/YYYY HH24:MI", -1, 1851},
        ParseCase{"01-XYZ-2024", "DD-MON-YYYY", -1, 1843}, ParseCase{"0", "YYYY", -1, 1841},
        ParseCase{"05/03/2024", "FXDD-MM-YYYY", -1, 1861},
        ParseCase{"5/3/2024", "FXDD/MM/YYYY", -1, 1862},
        ParseCase{"01/01/2024", "DD/DD/YYYY", -1, 1810}));

TEST(DateFormats, UnknownElementIsOra01821) {
    try {
        ora::DateFormat::Compile(QStringLiteral("DD/XX/YYYY"));
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.ErrorCode(), 1821);
    }
}

TEST(Calendar, RoundTripsAcrossCenturiesAndLeapDays) {
    for (const auto& [y, m, d] : {std::tuple{1970, 1, 1},
                                  {1900, 2, 28},
                                  {2000, 2, 29},
                                  {2024, 2, 29},
                                  {1969, 12, 31},
                                  {9999, 12, 31},
                                  {1, 1, 1}}) {
        const qint64 s = Secs(y, m, d, 23, 59, 59);
        const ora::Civil c = ora::SecondsToCivil(s);
        EXPECT_EQ(std::tie(c.year, c.month, c.day, c.hour, c.minute, c.second),
                  std::make_tuple(y, m, d, 23, 59, 59));
        EXPECT_EQ(ora::DateTimeToSeconds(ora::SecondsToDateTime(s)), s);
    }
}

} // namespace
