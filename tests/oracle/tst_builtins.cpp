// Oracle's built-in functions, window functions beside GROUP BY, and server
// routines called from SQL.
#include "OracleFixture.h"
#include "TimeZones.h"

using namespace oracle_test;

namespace {

using Builtins = SuiteTest;

struct Case {
    const char* expression;
    const char* expected; // "<null>" for NULL
};

class Scalar : public OracleTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Scalar, GivesOraclesResult) {
    const QString sql =
        QStringLiteral("SELECT %1 FROM dual").arg(QString::fromUtf8(GetParam().expression));
    EXPECT_EQ(Text(sql), QString::fromUtf8(GetParam().expected)) << GetParam().expression;
}

INSTANTIATE_TEST_SUITE_P(
    Text, Scalar,
    ::testing::Values(
        // SUBSTR: 0 counts as 1, negative starts count from the end, beyond the
        // text is null, never an empty text.
        Case{"SUBSTR('ABCDEFG', 3, 2)", "CD"}, Case{"SUBSTR('ABCDEFG', 0, 2)", "AB"},
        Case{"SUBSTR('ABCDEFG', -3, 2)", "EF"}, Case{"SUBSTR('ABCDEFG', -3)", "EFG"},
        Case{"SUBSTR('AB', -3, 2)", "<null>"}, Case{"SUBSTR('AB', -2, 5)", "AB"},
        Case{"SUBSTR('AB', 3)", "<null>"}, Case{"SUBSTR('AB', 1, 0)", "<null>"},
        Case{"SUBSTR('AB', 1, -1)", "<null>"}, Case{"SUBSTR('ABC', 1.9, 1.9)", "A"},
        Case{"SUBSTR(12345, 2, 3)", "234"},
        Case{"SUBSTR('ABCDEFG', LENGTH('ABCDEFG') - 2, 3)", "EFG"},
        // The plant filter's last three characters of a short box number.
        Case{"SUBSTR('AB', (LENGTH('AB') - 2), 3)", "AB"}, Case{"SUBSTR('ÇÃO', 2)", "ÃO"},
        Case{"LPAD(7, 20, 0)", "00000000000000000007"}, Case{"LPAD('abc', 2)", "ab"},
        Case{"LPAD('x', 4, 'ab')", "abax"}, Case{"RPAD('x', 3, '-')", "x--"},
        Case{"LPAD('x', 0)", "<null>"}, Case{"LPAD('', 3, '0')", "<null>"},
        Case{"LTRIM('  a b ')", "a b "}, Case{"RTRIM('xxaxx', 'x')", "xxa"},
        Case{"TRIM('  a  ')", "a"}, Case{"TRIM(LEADING '0' FROM '00120')", "120"},
        Case{"TRIM(TRAILING '0' FROM '00120')", "0012"}, Case{"TRIM(BOTH 'x' FROM 'xax')", "a"},
        Case{"TRIM('x' FROM 'xax')", "a"}, Case{"LTRIM('   ')", "<null>"},
        Case{"LENGTH('ação')", "4"}, Case{"LENGTH(NULL)", "<null>"}, Case{"LENGTH(12.5)", "4"},
        Case{"UPPER('ação')", "AÇÃO"}, Case{"LOWER('ÇÃO')", "ção"},
        Case{"INITCAP('jOÃO da silva')", "João Da Silva"}, Case{"INSTR('banana', 'an')", "2"},
        Case{"INSTR('banana', 'an', 1, 2)", "4"}, Case{"INSTR('banana', 'an', -1)", "4"},
        Case{"INSTR('banana', 'x')", "0"}, Case{"REPLACE('banana', 'an', 'AN')", "bANANa"},
        Case{"REPLACE('banana', 'a')", "bnn"}, Case{"REPLACE('banana', NULL, 'x')", "banana"},
        Case{"TRANSLATE('12-34', '-1', '/')", "2/34"}, Case{"CONCAT('a', NULL)", "a"},
        Case{"CHR(65) || ASCII('A')", "A65"},
        Case{"NVL2(NULL, 'a', 'b') || NVL2(1, 'a', 'b')", "ba"},
        Case{"COALESCE(NULL, '', 'c')", "c"}, Case{"NULLIF('a', 'a')", "<null>"},
        Case{"GREATEST('b', 'abc', 'a')", "b"}, Case{"LEAST(3, 1, NULL)", "<null>"}));

INSTANTIATE_TEST_SUITE_P(
    Numbers, Scalar,
    ::testing::Values(
        Case{"TO_CHAR(5, '0000')", " 0005"}, Case{"TO_CHAR(123, '999999')", "    123"},
        Case{"TO_CHAR(7, '09')", " 07"}, Case{"TO_CHAR(1234567, '999999')", "#######"},
        Case{"TRIM(TO_CHAR(123, '0000'))", "0123"}, Case{"TO_CHAR(0.5)", ".5"},
        Case{"TO_CHAR(-1/4)", "-.25"}, Case{"TO_CHAR('12', '000')", " 012"},
        Case{"TO_NUMBER(' 12.50 ')", "12.5"}, Case{"TO_NUMBER('1,234.5', '9G999D9')", "1234.5"},
        Case{"ROUND(2.5)", "3"}, Case{"ROUND(-2.5)", "-3"}, Case{"ROUND(1234.567, -2)", "1200"},
        Case{"ROUND(1.005, 2)", "1.01"}, Case{"TRUNC(-1.99)", "-1"},
        Case{"TRUNC(15.79, 1)", "15.7"}, Case{"CEIL(1.1) || FLOOR(-1.1)", "2-2"},
        Case{"ABS(-3) + SIGN(-5)", "2"}, Case{"MOD(10, 4) || MOD(-10, 4) || MOD(10, 0)", "2-210"},
        Case{"POWER(2, 10)", "1024"}, Case{"SQRT(16)", "4"}, Case{"BITAND(6, 3)", "2"},
        Case{"CAST('12.345' AS NUMBER(5,2))", "12.35"},
        Case{"CAST(12 AS VARCHAR2(10)) || 'x'", "12x"}));

INSTANTIATE_TEST_SUITE_P(
    Dates, Scalar,
    ::testing::Values(
        Case{
            "TO_CHAR(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'DDMMYY HH24:MI:SS')",
            "050324 14:07:09"},
        Case{"TO_CHAR(TRUNC(TO_DATE('05/03/2024 14:07', 'DD/MM/YYYY HH24:MI')), 'HH24:MI')",
             "00:00"},
        Case{"TO_CHAR(TRUNC(TO_DATE('15/05/2024', 'DD/MM/YYYY'), 'MM'), 'DD/MM/YYYY')",
             "01/05/2024"},
        Case{"TO_CHAR(TRUNC(TO_DATE('15/05/2024', 'DD/MM/YYYY'), 'YYYY'), 'DD/MM/YYYY')",
             "01/01/2024"},
        Case{"TO_CHAR(ROUND(TO_DATE('05/03/2024 12:00', 'DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY')",
             "06/03/2024"},
        Case{"TO_CHAR(ROUND(TO_DATE('16/03/2024', 'DD/MM/YYYY'), 'MM'), 'DD/MM/YYYY')",
             "01/04/2024"},
        Case{"TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY')",
             "29/02/2024"},
        Case{"TO_CHAR(ADD_MONTHS(TO_DATE('29/02/2024', 'DD/MM/YYYY'), 12), 'DD/MM/YYYY')",
             "28/02/2025"},
        Case{"TO_CHAR(LAST_DAY(TO_DATE('10/02/2023', 'DD/MM/YYYY')), 'DD/MM/YYYY')", "28/02/2023"},
        Case{"TO_CHAR(NEXT_DAY(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'FRIDAY'), 'DD/MM/YYYY')",
             "08/03/2024"},
        Case{"MONTHS_BETWEEN(TO_DATE('31/03/2024', 'DD/MM/YYYY'), TO_DATE('29/02/2024', "
             "'DD/MM/YYYY'))",
             "1"},
        Case{"EXTRACT(YEAR FROM TO_DATE('05/03/2024', 'DD/MM/YYYY'))", "2024"},
        Case{"TO_CHAR(DATE '2024-03-05' + 1, 'DD/MM/YYYY')", "06/03/2024"},
        Case{"TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS')", "05/03/2024 14:30:15"},
        Case{"TO_CHAR(TO_DATE(20240305, 'YYYYMMDD'), 'DD/MM/YYYY')", "05/03/2024"}));

TEST_F(Builtins, ToDateUsesTheSessionFormatAlsoWhenGivenADate) {
    // Oracle's default format first: a DATE given to TO_DATE is written with it
    // and read back, so it loses its time of day.
    EXPECT_EQ(Value(QStringLiteral("SELECT TO_DATE(SYSDATE) FROM dual")).toDateTime(),
              Wall(2024, 3, 5));
    EXPECT_EQ(Value(QStringLiteral("SELECT TO_DATE('05-MAR-24') FROM dual")).toDateTime(),
              Wall(2024, 3, 5));
    dialect->Session().nlsDateFormat = QStringLiteral("DD/MM/YYYY");
    EXPECT_EQ(Value(QStringLiteral("SELECT TO_DATE('05/03/2024') FROM dual")).toDateTime(),
              Wall(2024, 3, 5));
    // The packing-list name expression: TO_DATE of a DATE column with a format.
    EXPECT_EQ(
        Text(QStringLiteral("SELECT PLACA_VEICULO ||' - ' || TO_DATE(DATA, 'DD/MM/YYYY') FROM "
                            "KORVU_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :1"),
             {{"1", QStringLiteral("500")}}),
        "ABC1234 - 04/03/2024");
    // Ordering by the converted text of the version-2 production date.
    auto r = Run(QStringLiteral(
        "SELECT T.D FROM (SELECT '10/02/2024' D FROM dual UNION ALL SELECT '05/03/2023' "
        "FROM dual UNION ALL SELECT '01/03/2024' FROM dual) T ORDER BY to_date(T.D)"));
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0][0].toString(), "05/03/2023");
    EXPECT_EQ(r.rows[2][0].toString(), "01/03/2024");
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT TO_DATE('05/03') FROM dual")),
              "ORA-01840: input value not long enough for date format");
}

// DATE has no time zone: SYSDATE is the machine's wall clock, TO_DATE and
// TO_CHAR read and write the digits given, and a bound date is its wall clock,
// in every zone of the machine; a midnight the zone skipped included.
TEST_F(Builtins, DatesAreWallClockTimesInEveryZone) {
    dialect->Session().clock = nullptr; // the machine's own clock
    for (const char* zone : kTestTimeZones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime sysdate = Value(QStringLiteral("SELECT SYSDATE FROM dual")).toDateTime();
        const QDateTime after = QDateTime::currentDateTime();
        const auto wall = [](const QDateTime& t) {
            return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()),
                             Qt::UTC);
        };
        EXPECT_LE(wall(before), sysdate);
        EXPECT_GE(wall(after), sysdate);

        EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(TO_DATE('04/11/2018 00:30', 'DD/MM/YYYY "
                                      "HH24:MI'), 'DD/MM/YYYY HH24:MI:SS') FROM dual")),
                  "04/11/2018 00:30:00");
        EXPECT_EQ(Value(QStringLiteral("SELECT TO_DATE('04/11/2018', 'DD/MM/YYYY') FROM dual"))
                      .toDateTime(),
                  Wall(2018, 11, 4));
        EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(:D, 'DD/MM/YYYY HH24:MI:SS') FROM dual"),
                       {{"D", QDateTime(QDate(2018, 11, 4), QTime(0, 0))}}),
                  "04/11/2018 00:00:00");
        EXPECT_EQ(Text(QStringLiteral("SELECT TO_CHAR(:D + 1, 'DD/MM/YYYY HH24:MI:SS') FROM dual"),
                       {{"D", QDateTime(QDate(2019, 2, 16), QTime(23, 30))}}),
                  "17/02/2019 23:30:00")
            << "a day is 24 hours of the wall clock, also on a 25-hour day";
    }
}

TEST_F(Builtins, WindowFunctionsBesideGroupBy) {
    // Every group carries the minimum and maximum over all groups.
    auto r = Run(QStringLiteral(R"(
        SELECT v.sequencial_pedido, COUNT(*) caixas,
               MIN(v.data_movimentacao) OVER() menor, MAX(v.data_movimentacao) OVER() maior,
               ROW_NUMBER() OVER (ORDER BY v.sequencial_pedido DESC) n
          FROM korvu_ven.item_pedido_lote v
         WHERE 1 = 1
         GROUP BY v.sequencial_pedido, v.data_movimentacao
         ORDER BY v.sequencial_pedido)"));
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.columns[2].type, ora::OraType::Date);
    for (const auto& row : r.rows) {
        EXPECT_EQ(row[2].toDateTime(), Wall(2024, 3, 5, 8, 0));
        EXPECT_EQ(row[3].toDateTime(), Wall(2024, 3, 31, 23, 59, 59));
    }
    EXPECT_EQ(r.rows[0][4].toInt(), 3);
    EXPECT_EQ(r.rows[3][4].toInt(), 1);
}

TEST_F(Builtins, RoutinesWithAndWithoutParentheses) {
    registry.AddFunction({QStringLiteral("korvu.pkg_korvu.get_empresa"),
                          ora::OraType::Number,
                          {},
                          [](ora::RoutineCall& c) { return c.session.company; }});
    registry.AddFunction({QStringLiteral("KORVU.PERMISSAO_EMPRESA"),
                          ora::OraType::Number,
                          {ora::OraType::Number},
                          [](ora::RoutineCall& c) { return QVariant(c.Number(0) == 1 ? 1 : 0); }});
    registry.AddFunction({QStringLiteral("KORVU_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE"),
                          ora::OraType::Text,
                          {ora::OraType::Number, ora::OraType::Text},
                          [](ora::RoutineCall& c) {
                              return QVariant(c.IsNull(1) ? QString()
                                                          : QStringLiteral("[%1]").arg(c.Text(1)));
                          }});
    registry.AddFunction(
        {QStringLiteral("KORVU.ULTIMA_DATA"), ora::OraType::Date, {}, [](ora::RoutineCall&) {
             return QVariant(Wall(2024, 1, 2, 3, 4, 5));
         }});
    dialect->Session().company = 1;
    EXPECT_EQ(Text(QStringLiteral("SELECT KORVU.PKG_KORVU.GET_EMPRESA EMPRESA FROM DUAL")), "1");
    EXPECT_EQ(Text(QStringLiteral("select korvu.pkg_korvu.Get_Empresa() from dual")), "1");
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM KORVU_FIS.EMPRESA E WHERE "
                                  "korvu.permissao_empresa(E.codigo_empresa) "
                                  "= 1 AND CODIGO_EMPRESA = KORVU.PKG_KORVU.GET_EMPRESA")),
              "1");
    EXPECT_EQ(
        Text(QStringLiteral(
                 "SELECT KORVU_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(:EMPRESA, 'ABC') "
                 "FROM dual"),
             {{"EMPRESA", 1.0}}),
        "[ABC]");
    EXPECT_EQ(Value(QStringLiteral("SELECT korvu.ultima_data + 1 FROM dual")).toDateTime(),
              Wall(2024, 1, 3, 3, 4, 5));
    // Wrong argument count and unknown routines.
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT korvu.permissao_empresa FROM dual"))
                    .startsWith("ORA-06553: PLS-306: wrong number or types of arguments in call to "
                                "'PERMISSAO_EMPRESA'"));
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT korvu.nao_existe(1) FROM dual")),
              "ORA-00904: \"KORVU\".\"NAO_EXISTE\": invalid identifier");
}

TEST_F(Builtins, RoutineFailuresReachTheStatement) {
    registry.AddFunction({QStringLiteral("KORVU.FALHA"),
                          ora::OraType::Number,
                          {},
                          [](ora::RoutineCall&) -> QVariant {
                              ora::RaiseOracleError(20001, "CTB_ONLINE: falhou");
                          }});
    registry.AddFunction({QStringLiteral("KORVU.QUEBRA"),
                          ora::OraType::Number,
                          {},
                          [](ora::RoutineCall&) -> QVariant { throw std::runtime_error("boom"); }});
    try {
        Run(QStringLiteral("SELECT korvu.falha FROM dual"));
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-20001: CTB_ONLINE: falhou");
        EXPECT_EQ(e.ErrorCode(), 20001);
    }
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT korvu.quebra FROM dual")),
              "ORA-06512: KORVU.QUEBRA: boom");
}

TEST_F(Builtins, GroupFunctions) {
    auto r = Run(QStringLiteral(R"(
        SELECT COUNT(*), COUNT(le.data_abate), COUNT(DISTINCT ipl.sequencial_pedido), SUM(ipl.peso), AVG(ipl.peso),
               MIN(ipl.numero_caixa), MAX(le.data_validade)
          FROM korvu_ven.item_pedido_lote ipl, korvu_pcp.lote_entrada le
         WHERE ipl.id_item_pedido_lote = le.id_item_pedido_lote(+))"));
    ASSERT_EQ(r.rows.size(), 1u);
    const QVariantList& row = r.rows[0];
    EXPECT_EQ(row[0].toInt(), 4);
    EXPECT_EQ(row[1].toInt(), 1);
    EXPECT_EQ(row[2].toInt(), 3);
    EXPECT_DOUBLE_EQ(row[3].toDouble(), 42.875);
    EXPECT_DOUBLE_EQ(row[4].toDouble(), 42.875 / 4);
    EXPECT_EQ(row[5].toString(), "000012345");
    EXPECT_EQ(row[6].toDateTime(), Wall(2024, 6, 30));
    // Over no rows: COUNT is 0, the others null.
    auto empty = Run(QStringLiteral(
        "SELECT COUNT(*), SUM(peso), MAX(numero_caixa) FROM korvu_ven.item_pedido_lote "
        "WHERE 1 = 0"));
    ASSERT_EQ(empty.rows.size(), 1u);
    EXPECT_EQ(empty.rows[0][0].toInt(), 0);
    EXPECT_TRUE(empty.rows[0][1].isNull());
    EXPECT_TRUE(empty.rows[0][2].isNull());
}

} // namespace
