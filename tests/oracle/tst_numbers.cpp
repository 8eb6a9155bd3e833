// NUMBER as Oracle has it: exact decimals of 38 significant digits, on their
// own and through the dialect's SQL (arithmetic, comparison, SUM/AVG,
// ROUND/TRUNC, TO_CHAR, columns and binds); Oracle's limits on lists,
// identifiers and literals; long flat chains; the bare NULL of a compound
// query.
#include "OracleFixture.h"
#include "oracle/Number.h"

#include <limits>

namespace {

using namespace oracle_test;
using ora::Number;

Number num(const char* text) {
    Number n;
    EXPECT_TRUE(Number::Parse(QString::fromLatin1(text), n)) << text;
    return n;
}

QString text(const Number& n) {
    return n.ToText();
}

TEST(Number, ArithmeticIsExactWhereBinaryFloatingPointIsNot) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* expected;
    };
    const Case cases[] = {
        {"0.1", '+', "0.2", ".3"},
        {"12345678901234567", '+', "1", "12345678901234568"},
        {"99999999999999999999999999999999999999", '+', "1",
         "100000000000000000000000000000000000000"},
        {"1.1", '*', "1.1", "1.21"},
        {"0.3", '-', "0.1", ".2"},
        {"1", '/', "3", ".3333333333333333333333333333333333333333"},
        {"2", '/', "3", ".6666666666666666666666666666666666666667"},
        {"10", '/', "4", "2.5"},
        {"-7.5", '/', "2.5", "-3"},
        {"123456789012345678901234567890", '*', "1000000000",
         "123456789012345678901234567890000000000"},
        {"1E-130", '*', "0.1", "0"},
        {"1", '+', "1E-50", "1"},
        {"1E+50", '-', "1", "1E+50"}, // 50 nines round to 38 digits
        {"1E+37", '-', "1", "9999999999999999999999999999999999999"},
    };
    for (const Case& c : cases) {
        const Number a = num(c.a), b = num(c.b);
        const Number r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
        // Oracle's text keeps 38 significant digits; the quotients above are
        // written with 40 to show the rounding of the last one.
        const Number expected = num(c.expected);
        EXPECT_TRUE(r == expected)
            << c.a << ' ' << c.op << ' ' << c.b << " gave " << text(r).toStdString() << " not "
            << text(expected).toStdString();
    }
}

TEST(Number, OverflowIsOra01426AndADivisionByZeroOra01476) {
    const auto error = [](auto&& f) -> QString {
        try {
            f();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(error([] { return num("1E125") * num("100"); }), "ORA-01426: numeric overflow");
    EXPECT_EQ(error([] {
                  Number n;
                  return Number::Parse(QStringLiteral("1e126"), n);
              }),
              "ORA-01426: numeric overflow");
    EXPECT_EQ(error([] { return num("1") / Number(); }), "ORA-01476: divisor is equal to zero");
    EXPECT_EQ(error([] { return Number::FromDouble(std::numeric_limits<double>::infinity()); }),
              "ORA-01426: numeric overflow");
}

TEST(Number, RoundingIsHalfAwayFromZeroOnTheDecimalDigits) {
    struct Case {
        const char* value;
        int places;
        const char* round;
        const char* trunc;
    };
    const Case cases[] = {
        {"2.675", 2, "2.68", "2.67"}, // 2.675 is below 2.675 as a double
        {"-2.675", 2, "-2.68", "-2.67"}, {"1.005", 2, "1.01", "1"},    {"0.5", 0, "1", "0"},
        {"-0.5", 0, "-1", "0"},          {"1250", -2, "1300", "1200"}, {"49", -2, "0", "0"},
        {"9.99", 1, "10", "9.9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(num(c.value).Round(c.places)), text(num(c.round))) << c.value;
        EXPECT_EQ(text(num(c.value).Trunc(c.places)), text(num(c.trunc))) << c.value;
    }
    EXPECT_EQ(text(num("-2.5").Floor()), "-3");
    EXPECT_EQ(text(num("-2.5").Ceil()), "-2");
    EXPECT_EQ(text(num("-7").Mod(num("3"))), "-1");
}

TEST(Number, OrderAndItsSortKeyAgree) {
    const char* const ordered[] = {"-1E+100",
                                   "-12345678901234567890.5",
                                   "-1",
                                   "-0.5",
                                   "-0.05",
                                   "0",
                                   "1E-100",
                                   "0.05",
                                   "0.5",
                                   "1",
                                   "1.5",
                                   "12345678901234567890.5",
                                   "12345678901234567891",
                                   "1E+100"};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const Number a = num(ordered[i]), b = num(ordered[i + 1]);
        EXPECT_LT(a.Compare(b), 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(b.Compare(a), 0);
        EXPECT_LT(a.SortKey(), b.SortKey()) << ordered[i] << " < " << ordered[i + 1];
    }
    EXPECT_EQ(num("1.50").Compare(num("1.5")), 0);
}

TEST(Number, DoublesStandForTheirFifteenDigitsAndComeBackExactly) {
    EXPECT_EQ(text(Number::FromDouble(0.1 + 0.2)), ".3");
    EXPECT_EQ(text(Number::FromDouble(9007199254740993.0)), "9007199254740992");
    EXPECT_EQ(text(Number::FromDouble(-1.5e-30)), "-.0000000000000000000000000000015");
    for (const double d : {0.3, 123.456, 1e20, 1.5e-30, 25.375, -0.001}) {
        const Number n = Number::FromDouble(d);
        EXPECT_EQ(n.ToDouble(), d) << d;
        EXPECT_TRUE(n.FitsNative()) << d;
        Number back;
        const std::string bytes = n.Encode();
        ASSERT_TRUE(Number::Decode(bytes.data(), static_cast<qsizetype>(bytes.size()), back));
        EXPECT_TRUE(back == n);
    }
    EXPECT_FALSE(num("0.12345678901234567").FitsNative());
}

class Numbers : public SuiteTest {};

TEST_F(Numbers, SqlArithmeticAndComparisonAreDecimal) {
    struct Case {
        const char* sql;
        const char* expected;
    };
    // TO_CHAR shows the exact value; the double a query hands out could not.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM dual WHERE 0.1 + 0.2 = 0.3", "1"},
        {"SELECT TO_CHAR(12345678901234567 + 1) FROM dual", "12345678901234568"},
        {"SELECT TO_CHAR(1/3) FROM dual", ".33333333333333333333333333333333333333"},
        {"SELECT TO_CHAR(0.1 * 3 - 0.3) FROM dual", "0"},
        {"SELECT COUNT(*) FROM dual WHERE 1/3 * 3 = 1", "0"}, // as in Oracle: 38 digits
        {"SELECT COUNT(*) FROM dual WHERE 12345678901234567891 > 12345678901234567890", "1"},
        {"SELECT COUNT(*) FROM dual WHERE 0.12345678901234567 BETWEEN 0.12345678901234566 AND "
         "0.12345678901234568",
         "1"},
        {"SELECT TO_CHAR(ROUND(2.675, 2)) || ' ' || TO_CHAR(TRUNC(-2.675, 2)) FROM dual",
         "2.68 -2.67"},
        {"SELECT TO_CHAR(1/3, 'FM0.000000') FROM dual", "0.333333"},
        {"SELECT TO_CHAR(123456789012345678901234567.5, 'FM999999999999999999999999999.9') FROM "
         "dual",
         "123456789012345678901234567.5"},
        {"SELECT TO_CHAR(POWER(2, 100)) FROM dual", "1267650600228229401496703205376"},
        {"SELECT TO_CHAR(MOD(12345678901234567891, 10)) FROM dual", "1"},
        {"SELECT TO_CHAR(GREATEST(0.12345678901234567, 0.12345678901234568)) FROM dual",
         ".12345678901234568"},
        {"SELECT TO_CHAR(TO_NUMBER('12345678901234567890.25') * 4) FROM dual",
         "49382715604938271561"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(QString::fromLatin1(c.sql)), QString::fromLatin1(c.expected)) << c.sql;
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT 1e125 * 100 FROM dual")),
              "ORA-01426: numeric overflow");
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT 1e126 FROM dual")), "ORA-01426: numeric overflow");
}

TEST_F(Numbers, SumAndAverageAreExact) {
    Raw(QStringLiteral(
        "CREATE TABLE \"KORVU.MEDIDA\"(ID NUMBER(4), V NUMBER);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)"
        " INSERT INTO \"KORVU.MEDIDA\" SELECT i, 0.1 FROM n;"));
    EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(SUM(v)) FROM korvu.medida")), "1");
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM korvu.medida HAVING SUM(v) = 1")), "10");
    EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(AVG(id)) FROM korvu.medida WHERE id <= 3")), "2");
    EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(AVG(id)) FROM korvu.medida WHERE id IN (1, 2)")),
              "1.5");
    EXPECT_EQ(
        Text(QStringLiteral(
            "SELECT TO_CHAR(MAX(s)) FROM (SELECT SUM(v) OVER (ORDER BY id) s FROM korvu.medida)")),
        "1");
    // Reports still get doubles: the nearest one to the exact result.
    const auto r = Run(QStringLiteral("SELECT SUM(v) s, AVG(v) a FROM korvu.medida"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toDouble(), 1.0);
    EXPECT_EQ(r.rows[0][1].toDouble(), 0.1);
}

TEST_F(Numbers, ColumnsKeepEveryDigitAndOrderExactly) {
    Raw(QStringLiteral("CREATE TABLE \"KORVU.MEDIDA\"(ID NUMBER(4), V NUMBER, C NUMBER(6,2))"));
    const char* const values[] = {"12345678901234567890.123", "-0.000000000000000001", "0.1",
                                  "12345678901234567890.122",
                                  "99999999999999999999999999999999999999"};
    for (int i = 0; i < 5; ++i)
        Run(QStringLiteral("INSERT INTO korvu.medida (id, v) VALUES (%1, %2)")
                .arg(i)
                .arg(QString::fromLatin1(values[i])));
    auto r = Run(QStringLiteral("SELECT TO_CHAR(v) FROM korvu.medida ORDER BY v"));
    QStringList order;
    for (const QVariantList& row : r.rows)
        order << row[0].toString();
    EXPECT_EQ(order,
              (QStringList{"-.000000000000000001", ".1", "12345678901234567890.122",
                           "12345678901234567890.123", "99999999999999999999999999999999999999"}));
    EXPECT_EQ(
        Text(QStringLiteral("SELECT id FROM korvu.medida WHERE v = 12345678901234567890.123")),
        "0");
    EXPECT_EQ(Text(QStringLiteral("SELECT id FROM korvu.medida WHERE v > 12345678901234567890.122 "
                                  "AND v < 1E+30")),
              "0");
    EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(MIN(v)) FROM korvu.medida")),
              "-.000000000000000001");
    // A NUMBER(6,2) column rounds to its scale and refuses what does not fit.
    Run(QStringLiteral("UPDATE korvu.medida SET c = 1234.565 WHERE id = 0"));
    EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(c) FROM korvu.medida WHERE id = 0")), "1234.57");
    EXPECT_EQ(ErrorOf(QStringLiteral("UPDATE korvu.medida SET c = 10000 WHERE id = 0")),
              "ORA-01438: value larger than specified precision allowed for this column");
}

TEST_F(Numbers, BoundDoublesAreTheDecimalsTheyStandFor) {
    const ora::Binds binds = {
        {QStringLiteral("A"), 0.1}, {QStringLiteral("B"), 0.2}, {QStringLiteral("C"), 0.1 + 0.2}};
    EXPECT_EQ(
        Text(QStringLiteral("SELECT COUNT(*) FROM dual WHERE :a + :b = 0.3 AND :c = 0.3"), binds),
        "1");
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM dual WHERE :a + :b = :c"), binds), "1");
    EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(:t * 2) FROM dual"),
                   {{QStringLiteral("T"), QStringLiteral("12345678901234567890.5")}}),
              "24691357802469135781");
}

TEST_F(Numbers, ExactOutputIsTheSessionsChoice) {
    const QString sql = QStringLiteral("SELECT 1/3 q, 12345678901234567 + 1 n, 0.5 h FROM dual");
    auto doubles = Run(sql);
    EXPECT_EQ(doubles.rows[0][0].toDouble(), 1.0 / 3);
    EXPECT_EQ(doubles.rows[0][2].toDouble(), 0.5);
    dialect->Session().exactNumbers = true;
    auto exact = Run(sql);
    EXPECT_EQ(exact.rows[0][0].toString(), "0.33333333333333333333333333333333333333");
    EXPECT_EQ(exact.rows[0][1].toString(), "12345678901234568");
    EXPECT_EQ(exact.rows[0][2].toDouble(), 0.5);
}

// After NLS_NUMERIC_CHARACTERS = ',.' every conversion between NUMBER and
// text without a format writes and reads ',' as the decimal character, and
// '.' is no longer one; a statement run before the change is not kept with
// the old character.
TEST_F(Numbers, ConversionsFollowTheSessionsDecimalCharacter) {
    const QString toChar = QStringLiteral("SELECT TO_CHAR(1.5) FROM dual");
    EXPECT_EQ(Text(toChar), "1.5");
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT TO_NUMBER('1,5') FROM dual")),
              "ORA-01722: invalid number");
    Run(QStringLiteral("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'"));
    struct Case {
        const char* sql;
        const char* expected; // a result, or the error
    };
    const Case cases[] = {
        {"SELECT TO_CHAR(1.5) FROM dual", "1,5"},
        {"SELECT 1.5 || '' FROM dual", "1,5"},
        {"SELECT TO_CHAR(-1/4) FROM dual", "-,25"},
        {"SELECT p || 'kg' FROM (SELECT 10.5 p FROM dual)", "10,5kg"},
        {"SELECT peso || '' FROM korvu_ven.item_pedido_lote WHERE id_item_pedido_lote = 101",
         "20,25"},
        {"SELECT TO_CHAR(12) || 7 FROM dual", "127"},
        {"SELECT TO_CHAR(TO_NUMBER('1,5') * 2) FROM dual", "3"},
        {"SELECT TO_CHAR('2,5' + 1) FROM dual", "3,5"},
        {"SELECT TO_CHAR(LENGTH(0.25)) FROM dual", "3"},
        {"SELECT COUNT(*) FROM dual WHERE '1,50' = 1.5", "1"},
        {"SELECT TO_CHAR(1234.5, '9G999D9') FROM dual", " 1.234,5"},
        {"SELECT TO_CHAR(1234.5, 'FM9,999.9') FROM dual", "1,234.5"},
        {"SELECT TO_NUMBER('1.5') FROM dual", "ORA-01722: invalid number"},
        {"SELECT '1.234' + 0 FROM dual", "ORA-01722: invalid number"},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        const QString error = ErrorOf(sql);
        EXPECT_EQ(error.isEmpty() ? Text(sql) : error, QString::fromUtf8(c.expected)) << c.sql;
    }
    EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(:n * 2) FROM dual"),
                   {{QStringLiteral("N"), QStringLiteral("0,75")}}),
              "1,5");
    // Numbers leave the query as numbers, whatever the session writes.
    EXPECT_EQ(Value(QStringLiteral("SELECT TO_NUMBER('1,5') FROM dual")).toDouble(), 1.5);

    Run(QStringLiteral("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'"));
    EXPECT_EQ(Text(toChar), "1.5");
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT TO_NUMBER('1,5') FROM dual")),
              "ORA-01722: invalid number");
    for (const char* bad : {"'..'", "'1,'", "','"})
        EXPECT_EQ(ErrorOf(QStringLiteral("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = %1")
                              .arg(QLatin1String(bad))),
                  "ORA-12705: Cannot access NLS data files or invalid environment specified")
            << bad;
}

// Lists that are long but flat are taken whole; nesting stays bounded.
TEST_F(Numbers, LongFlatChainsAreTakenWhole) {
    const auto chain = [](const QString& first, const QString& op, const QString& term, int n) {
        QString s = first;
        for (int i = 0; i < n; ++i)
            s += op + term;
        return s;
    };
    struct Case {
        QString sql;
        const char* expected;
    };
    const Case cases[] = {
        {QStringLiteral("SELECT TO_CHAR(%1) FROM dual")
             .arg(chain(QStringLiteral("1"), QStringLiteral(" + "), QStringLiteral("1"), 5000)),
         "5001"},
        {QStringLiteral("SELECT TO_CHAR(%1) FROM dual")
             .arg(chain(QStringLiteral("0"), QStringLiteral(" - "), QStringLiteral("0.1"), 3000)),
         "-300"},
        {QStringLiteral("SELECT TO_CHAR(%1) FROM dual")
             .arg(chain(QStringLiteral("1"), QStringLiteral(" * "), QStringLiteral("1.001"), 2000)),
         nullptr},
        {QStringLiteral("SELECT COUNT(*) FROM dual WHERE %1")
             .arg(chain(QStringLiteral("1 = 0"), QStringLiteral(" OR "), QStringLiteral("1 = 0"),
                        3000) +
                  QStringLiteral(" OR 1 = 1")),
         "1"},
        {QStringLiteral("SELECT COUNT(*) FROM dual WHERE %1")
             .arg(chain(QStringLiteral("1 = 1"), QStringLiteral(" AND "), QStringLiteral("2 = 2"),
                        3000)),
         "1"},
        {QStringLiteral("SELECT LENGTH(%1) FROM dual")
             .arg(
                 chain(QStringLiteral("'a'"), QStringLiteral(" || "), QStringLiteral("'b'"), 3000)),
         "3001"},
    };
    for (const Case& c : cases) {
        const QString got = Text(c.sql);
        if (c.expected)
            EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.sql.left(80).toStdString();
        else
            EXPECT_FALSE(got.startsWith(QLatin1String("<"))) << got.toStdString();
    }
    QString nested = QStringLiteral("SELECT ");
    for (int i = 0; i < 200; ++i)
        nested += QStringLiteral("1 + (");
    nested += QLatin1Char('1') + QString(200, QLatin1Char(')')) + QStringLiteral(" FROM dual");
    EXPECT_TRUE(ErrorOf(nested).startsWith(QLatin1String("ORA-03001: unimplemented feature")))
        << ErrorOf(nested).toStdString();
}

TEST_F(Numbers, OraclesLimitsOnListsIdentifiersAndLiterals) {
    const auto inList = [](int n) {
        QStringList items;
        for (int i = 0; i < n; ++i)
            items << QString::number(i);
        return QStringLiteral("SELECT COUNT(*) FROM dual WHERE 5 IN (%1)")
            .arg(items.join(QLatin1Char(',')));
    };
    struct Case {
        QString sql;
        const char* error; // nullptr: runs
    };
    const Case cases[] = {
        {inList(1000), nullptr},
        {inList(1001), "ORA-01795: maximum number of expressions in a list is 1000"},
        {QStringLiteral("SELECT 1 %1 FROM dual").arg(QString(128, QLatin1Char('A'))), nullptr},
        {QStringLiteral("SELECT 1 %1 FROM dual").arg(QString(129, QLatin1Char('A'))),
         "ORA-00972: identifier is too long"},
        // Bytes count: 65 two-byte letters are 130 bytes.
        {QStringLiteral("SELECT 1 \"%1\" FROM dual").arg(QString(65, QChar(0xE7))),
         "ORA-00972: identifier is too long"},
        {QStringLiteral("SELECT LENGTH('%1') FROM dual").arg(QString(4000, QLatin1Char('x'))),
         nullptr},
        {QStringLiteral("SELECT LENGTH('%1') FROM dual").arg(QString(4001, QLatin1Char('x'))),
         "ORA-01704: string literal too long"},
        {QStringLiteral("SELECT LENGTH('%1') FROM dual").arg(QString(2001, QChar(0xE7))),
         "ORA-01704: string literal too long"},
    };
    for (const Case& c : cases) {
        const QString error = ErrorOf(c.sql);
        if (!c.error)
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else
            EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
    }
}

TEST_F(Numbers, ABareNullTakesItsTypeFromTheOtherBranches) {
    struct Case {
        const char* sql;
        ora::OraType type;
    };
    const Case cases[] = {
        {"SELECT data FROM korvu_ven.romaneio UNION ALL SELECT NULL FROM dual", ora::OraType::Date},
        {"SELECT NULL FROM dual UNION ALL SELECT data FROM korvu_ven.romaneio", ora::OraType::Date},
        {"SELECT NULL x FROM dual UNION SELECT NULL FROM dual UNION SELECT 5 FROM dual",
         ora::OraType::Number},
        {"SELECT NULL FROM dual UNION ALL SELECT NULL FROM dual", ora::OraType::Text},
        {"SELECT 'a' FROM dual MINUS SELECT NULL FROM dual", ora::OraType::Text},
    };
    for (const Case& c : cases) {
        const auto r = Run(QString::fromLatin1(c.sql));
        ASSERT_EQ(r.columns.size(), 1u) << c.sql;
        EXPECT_EQ(r.columns[0].type, c.type) << c.sql;
    }
    auto dates = Run(QStringLiteral("SELECT NULL d FROM dual UNION ALL SELECT data FROM "
                                    "korvu_ven.romaneio WHERE sequencial_romaneio = 500"));
    ASSERT_EQ(dates.rows.size(), 2u);
    EXPECT_TRUE(dates.rows[0][0].isNull());
    EXPECT_EQ(dates.rows[1][0].toDateTime(), Wall(2024, 3, 4));
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT 1 FROM dual UNION SELECT 'a' FROM dual")),
              "ORA-01790: expression must have same datatype as corresponding expression");
}

} // namespace
