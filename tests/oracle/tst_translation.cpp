// Names, types and the basic value rules of Oracle SQL on the stand-in.
#include "OracleFixture.h"

using namespace oracle_test;
using ora::OraType;

namespace {

using Translation = SuiteTest;

TEST_F(Translation, OutputNamesAreUpperCaseUnlessQuoted) {
    auto r = Run(QStringLiteral(R"(
        SELECT T.Observacao, T."Descrição_Agente", nvl(t.a, 0), 1+2 "Soma", sysdate, T.a qtd, t."A"
          FROM (SELECT PED.observacao Observacao, 'x' "Descrição_Agente", 5 a
                  FROM korvu_ven.pedido ped WHERE ped.sequencial_pedido = 10) T)"));
    std::vector<QString> names;
    for (const auto& c : r.columns)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<QString>{"OBSERVACAO", QStringLiteral("Descrição_Agente"),
                                           "NVL(T.A,0)", "Soma", "SYSDATE", "QTD", "A"}));
}

TEST_F(Translation, QuotedNamesAreExactAndUnquotedOnesFold) {
    EXPECT_EQ(Text(QStringLiteral(R"(SELECT t."Abc" FROM (SELECT 1 "Abc" FROM dual) t)")), "1");
    // "Abc" is not ABC.
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT t.abc FROM (SELECT 1 \"Abc\" FROM dual) t")),
              "ORA-00904: \"T\".\"ABC\": invalid identifier");
    // Letters with accents fold too.
    EXPECT_EQ(Text(QStringLiteral(R"(SELECT t."DESCRIÇÃO" FROM (SELECT 1 descrição FROM dual) t)")),
              "1");
}

TEST_F(Translation, ResultColumnsCarryOracleTypes) {
    auto r = Run(QStringLiteral(R"(
        SELECT l.data_validade, MAX(T.MOVIMENTACAO) ULTIMA, TRUNC(SYSDATE) HOJE,
               TO_DATE('05/03/2024', 'DD/MM/YYYY') D, NVL(l.data_abate, l.data_validade) N,
               l.data_validade + 1 AMANHA, SUM(T.PESO) PESO, MAX(T.CAIXA) CAIXA, COUNT(*) QTD
          FROM (SELECT IPL.DATA_MOVIMENTACAO MOVIMENTACAO, IPL.PESO, IPL.NUMERO_CAIXA CAIXA, IPL.ID_ITEM_PEDIDO_LOTE ID
                  FROM KORVU_VEN.ITEM_PEDIDO_LOTE IPL) T, korvu_pcp.lote_entrada l
         WHERE l.id_item_pedido_lote = t.id AND l.id_lote_entrada = 1001
         GROUP BY l.data_validade, l.data_abate)"));
    const std::vector<OraType> expected{OraType::Date,   OraType::Date, OraType::Date,
                                        OraType::Date,   OraType::Date, OraType::Date,
                                        OraType::Number, OraType::Text, OraType::Number};
    ASSERT_EQ(r.columns.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.columns[i].type, expected[i]) << r.columns[i].name.toStdString();
    ASSERT_EQ(r.rows.size(), 1u);
    const QVariantList& row = r.rows[0];
    EXPECT_EQ(row[1].toDateTime(),
              Wall(2024, 3, 31, 23, 59, 59)); // the aggregate of a derived column
    EXPECT_EQ(row[2].toDateTime(), Wall(2024, 3, 5));
    EXPECT_EQ(row[3].toDateTime(), Wall(2024, 3, 5));
    EXPECT_EQ(row[4].toDateTime(), Wall(2024, 3, 5));
    EXPECT_EQ(row[5].toDateTime(), Wall(2024, 7, 1));
    EXPECT_EQ(row[6].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(row[6].toDouble(), 20.25);
    EXPECT_EQ(row[7].toString(), "000012345");
}

TEST_F(Translation, EmptyTextIsNull) {
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM dual WHERE '' IS NULL")), "1");
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM dual WHERE '' = ''")), "0");
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido WHERE observacao <> ''")),
              "0");
    EXPECT_EQ(Text(QStringLiteral("SELECT NVL('', 'vazio') FROM dual")), "vazio");
    EXPECT_EQ(Text(QStringLiteral("SELECT LENGTH('') FROM dual")), "<null>");
    // Function results and bound texts too.
    EXPECT_EQ(Text(QStringLiteral("SELECT NVL(SUBSTR('abc', 5), 'nada') FROM dual")), "nada");
    EXPECT_EQ(Text(QStringLiteral("SELECT NVL(TRIM('   '), 'nada') FROM dual")), "nada");
    EXPECT_EQ(Text(QStringLiteral("SELECT NVL(REPLACE('aa', 'a'), 'nada') FROM dual")), "nada");
    EXPECT_EQ(
        Text(QStringLiteral("SELECT COUNT(*) FROM dual WHERE :T IS NULL"), {{"T", QString("")}}),
        "1");
    EXPECT_EQ(Text(QStringLiteral("SELECT NVL(:T, 'nada') FROM dual"), {{"T", QString("")}}),
              "nada");
}

TEST_F(Translation, LiteralsMayHoldAnyCharacter) {
    const QString sql =
        QStringLiteral("SELECT REPLACE('a") + QChar(0) + QStringLiteral("''b', CHR(0), '-') FROM dual");
    EXPECT_EQ(Text(sql), "a-'b");
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT 1 \"a") + QChar(0) + QStringLiteral("\" FROM dual"))
                    .startsWith("ORA-00911: invalid character"));
}

TEST_F(Translation, ConcatenationTreatsNullAsEmptyAndConvertsNumbersAndDates) {
    EXPECT_EQ(Text(QStringLiteral("SELECT 'a' || NULL || 5 || 0.5 || -1.25 FROM dual")),
              "a5.5-1.25");
    EXPECT_EQ(Text(QStringLiteral("SELECT NULL || '' FROM dual")), "<null>");
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT observacao || NULL FROM korvu_ven.pedido WHERE sequencial_pedido = 11")),
              "<null>");
    EXPECT_EQ(
        Text(QStringLiteral(
            "SELECT PESO || 'kg' FROM korvu_ven.item_pedido_lote WHERE id_item_pedido_lote = 101")),
        "20.25kg");
    EXPECT_EQ(Text(QStringLiteral("SELECT 10 / 4 || '' FROM dual")), "2.5");
    // Dates in the session's date format.
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT 'em ' || data FROM korvu_ven.romaneio WHERE sequencial_romaneio = 500")),
              "em 04-MAR-24");
    dialect->Session().nlsDateFormat = QStringLiteral("DD/MM/YYYY");
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT 'em ' || data FROM korvu_ven.romaneio WHERE sequencial_romaneio = 500")),
              "em 04/03/2024");
}

TEST_F(Translation, DecodeMatchesNullWithNull) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM dual", "nulo"},
        {"SELECT DECODE(observacao, '', 'vazio', observacao) FROM korvu_ven.pedido WHERE "
         "sequencial_pedido = 11",
         "vazio"},
        {"SELECT DECODE(codigo_motorista, NULL, '-', 7, 'sete', 'outro') FROM korvu_ven.romaneio "
         "WHERE sequencial_romaneio = 501",
         "-"},
        {"SELECT DECODE(codigo_motorista, NULL, '-', 7, 'sete', 'outro') FROM korvu_ven.romaneio "
         "WHERE sequencial_romaneio = 500",
         "sete"},
        {"SELECT DECODE(3, 1, 'um', 2, 'dois') FROM dual", "<null>"},
        {"SELECT DECODE(3, 1, 'um', 2, 'dois', 'muitos') FROM dual", "muitos"},
        // The first result's type: numbers after a text result are text.
        {"SELECT DECODE(2, 1, 'um', 2, 2.50) FROM dual", "2.5"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(Text(QString::fromUtf8(sql)), QString::fromUtf8(expected)) << sql;
    // A null search value of a non-literal kind (a bind) matches null too.
    EXPECT_EQ(Text(QStringLiteral("SELECT DECODE(NULL, :X, 'sim', 'não') FROM dual"),
                   {{"X", QVariant()}}),
              "sim");
    EXPECT_EQ(
        Value(QStringLiteral("SELECT DECODE(:Q, 0, 10, 20) FROM dual"), {{"Q", 0.0}}).toDouble(),
        10);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT DECODE(:Q, 0, 10, 20) FROM dual"), {{"Q", 1.0}}).toDouble(),
        20);
}

TEST_F(Translation, NullsSortLastAscendingAndFirstDescending) {
    auto column = [&](const QString& sql) {
        QStringList out;
        for (const auto& row : Run(sql).rows)
            out << (row[0].isNull() ? QStringLiteral("null") : row[0].toString());
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(column(QStringLiteral("SELECT sequencial_romaneio FROM korvu_ven.pedido ORDER BY 1")),
              "500,501,null");
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT sequencial_romaneio r FROM korvu_ven.pedido ORDER BY r DESC")),
              "null,501,500");
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT sequencial_romaneio FROM korvu_ven.pedido ORDER BY sequencial_romaneio "
                  "NULLS FIRST")),
              "null,500,501");
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT codigo_motorista FROM korvu_ven.romaneio UNION ALL SELECT 1 FROM dual "
                  "ORDER BY 1")),
              "1,7,null");
}

TEST_F(Translation, GroupByANumberIsAConstantNotAPosition) {
    // SQLite would read GROUP BY 1 as the first column.
    EXPECT_EQ(Run(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido GROUP BY 1")).rows.size(),
              1u);
    EXPECT_EQ(Run(QStringLiteral("SELECT sequencial_pedido, COUNT(*) FROM korvu_ven.pedido GROUP "
                                 "BY sequencial_pedido, 1"))
                  .rows.size(),
              3u);
}

TEST_F(Translation, LikeTellsCapitalsFromSmallLetters) {
    EXPECT_EQ(
        Text(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido WHERE observacao LIKE 'sem%'")),
        "0");
    EXPECT_EQ(
        Text(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido WHERE observacao LIKE 'Sem%'")),
        "1");
    EXPECT_EQ(Text(QStringLiteral(
                       "SELECT COUNT(*) FROM korvu_ven.pedido WHERE UPPER(observacao) LIKE :P"),
                   {{"P", QStringLiteral("%ROMANEIO%")}}),
              "1");
    // Upper case of accented letters, which SQLite's own upper leaves alone.
    EXPECT_EQ(Text(QStringLiteral("SELECT UPPER(nome) FROM korvu_rh.funcionario")),
              QStringLiteral("JOÃO MOTORISTA"));
}

TEST_F(Translation, ArithmeticIsDecimal) {
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT 5/2 FROM dual")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT COUNT(*)/2 FROM korvu_ven.pedido")).toDouble(),
                     1.5);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT MOD(-7, 3) FROM dual")).toDouble(), -1);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT MOD(7, 0) FROM dual")).toDouble(), 7);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT ROUND(1.005, 2) FROM dual")).toDouble(), 1.01);
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT ROUND(SUM(peso), 3) FROM korvu_ven.item_pedido_lote"))
            .toDouble(),
        42.875);
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT 1/0 FROM dual")),
              "ORA-01476: divisor is equal to zero");
}

TEST_F(Translation, ImplicitConversionsFollowOracle) {
    // Text compared with a number becomes a number, or ORA-01722.
    EXPECT_EQ(
        Text(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido WHERE sequencial_pedido = :1"),
             {{"1", QStringLiteral("10")}}),
        "1");
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT COUNT(*) FROM korvu_ven.pedido WHERE sequencial_pedido = ' 10 '")),
              "1");
    EXPECT_EQ(ErrorOf(QStringLiteral(
                          "SELECT COUNT(*) FROM korvu_ven.pedido WHERE sequencial_pedido = :1"),
                      {{"1", QStringLiteral("dez")}}),
              "ORA-01722: invalid number");
    EXPECT_EQ(Text(QStringLiteral("SELECT '5' + 1 FROM dual")), "6");
    // Text compared with a date is read in the session's date format.
    EXPECT_EQ(
        Text(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio WHERE data = '04-MAR-2024'")),
        "2");
    dialect->Session().nlsDateFormat = QStringLiteral("DD/MM/YYYY");
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT COUNT(*) FROM korvu_ven.romaneio WHERE data BETWEEN '01/03/2024' AND "
                  "'04/03/2024'")),
              "2");
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio WHERE data = 5")),
              "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
}

TEST_F(Translation, DateArithmeticAndRanges) {
    EXPECT_EQ(
        Value(QStringLiteral("SELECT TO_DATE('31/03/2024', 'DD/MM/YYYY') + 0.99999 FROM dual"))
            .toDateTime(),
        Wall(2024, 3, 31, 23, 59, 59));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT :D - 1 FROM dual"), {{"D", Wall(2024, 3, 1)}}).toDateTime(),
        Wall(2024, 2, 29));
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("SELECT data_validade - data_abate FROM korvu_pcp.lote_entrada "
                             "WHERE id_lote_entrada = 1001"))
            .toDouble(),
        117);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("SELECT SYSDATE - TRUNC(SYSDATE) FROM dual")).toDouble(),
                     (14 * 3600 + 30 * 60 + 15) / 86400.0);
    // The label-date range: the end day up to 23:59:59 counts, the next midnight does not.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM korvu_ven.item_pedido_lote "
                                       "WHERE data_movimentacao BETWEEN :INI AND :FIM + 0.99999");
    EXPECT_EQ(Text(sql, {{"INI", Wall(2024, 3, 1)}, {"FIM", Wall(2024, 3, 31)}}), "4");
    EXPECT_EQ(Text(sql, {{"INI", Wall(2024, 3, 6)}, {"FIM", Wall(2024, 3, 30)}}), "0");
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.item_pedido_lote "
                                  "WHERE data_movimentacao BETWEEN :INI AND :FIM"),
                   {{"INI", Wall(2024, 3, 1)}, {"FIM", Wall(2024, 3, 31)}}),
              "3");
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT SYSDATE + SYSDATE FROM dual")),
              "ORA-00975: cannot add two date values");
}

TEST_F(Translation, SchemaQualifiedTablesInAnyLetterCase) {
    for (const char* sql :
         {"SELECT COUNT(*) FROM KORVU_VEN.PEDIDO", "select count(*) from korvu_ven.pedido",
          "SELECT COUNT(*) FROM Korvu_Ven.Pedido p",
          "SELECT COUNT(korvu_ven.pedido.observacao) + 1 "
          "FROM korvu_ven.pedido"})
        EXPECT_EQ(Text(QString::fromLatin1(sql)), "3") << sql;
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT COUNT(*) FROM \"korvu_ven\".\"pedido\"")),
              "ORA-00942: table or view does not exist");
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT COUNT(*) FROM pedido")),
              "ORA-00942: table or view does not exist");
}

TEST_F(Translation, DualSysdateAndUser) {
    EXPECT_EQ(Value(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")).toDateTime(),
              Wall(2024, 3, 5, 14, 30, 15));
    EXPECT_EQ(Text(QStringLiteral("select user \"USER\" from dual")), "DEMO");
    EXPECT_EQ(Text(QStringLiteral("SELECT dummy FROM sys.dual")), "X");
    EXPECT_EQ(
        Text(QStringLiteral("SELECT COUNT(*) FROM korvu_rh.funcionario WHERE username = USER")),
        "1");
}

TEST_F(Translation, TraceabilityCodeOfTheReport) {
    // The lot-traceability expression of the report: the production-order code,
    // else the company's SIF as four digits, the slaughter date and ØØØØ.
    auto r = Run(QStringLiteral(R"(
        SELECT IPL.ID_ITEM_PEDIDO_LOTE,
               CASE WHEN (ITPCP.RASTREABILIDADE) IS NOT NULL THEN ITPCP.RASTREABILIDADE
                    WHEN (LE.DATA_ABATE) IS NOT NULL THEN
                         trim(to_char((SELECT E.SIF FROM korvu_fis.empresa e WHERE E.CODIGO_EMPRESA = :EMPRESA),'0000')
                              ||TO_CHAR(LE.data_abate,'DDMMYY')||'ØØØØ')
                    ELSE NULL END RASTREABILIDADE
          FROM KORVU_VEN.ITEM_PEDIDO_LOTE IPL, KORVU_PCP.LOTE_ENTRADA LE, KORVU_PCP.ITEM_TABELA_PCP ITPCP
         WHERE IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE (+)
           AND LE.ID_ITEM_TABELA_PCP = ITPCP.ID_ITEM_TABELA_PCP (+)
         ORDER BY 1)"),
                 {{"EMPRESA", 1.0}});
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.rows[0][1].toString(), "ABC");
    EXPECT_EQ(r.rows[1][1].toString(), QStringLiteral("0123050324ØØØØ"));
    EXPECT_TRUE(r.rows[2][1].isNull());
    EXPECT_TRUE(r.rows[3][1].isNull());
}

TEST_F(Translation, TranslationIsCachedPerTextAndParameterTypes) {
    const QString sql = QStringLiteral("SELECT :X FROM dual");
    auto a = dialect->Translate(sql, {{"X", OraType::Number}});
    auto b = dialect->Translate(sql, {{"X", OraType::Number}});
    auto c = dialect->Translate(sql, {{"X", OraType::Text}});
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(a->columns[0].type, OraType::Number);
    EXPECT_EQ(c->columns[0].type, OraType::Text);
    // A schema change makes it translate again (the table exists now).
    EXPECT_EQ(ErrorOf(QStringLiteral("SELECT COUNT(*) FROM korvu.nova")),
              "ORA-00942: table or view does not exist");
    Raw(QStringLiteral("CREATE TABLE \"KORVU.NOVA\"(X NUMBER)"));
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM korvu.nova")), "0");
}

} // namespace

namespace {

using Compound = SuiteTest;

TEST_F(Compound, SetOperatorsAndTheirOrdering) {
    auto column = [&](const QString& sql) {
        QStringList out;
        for (const auto& row : Run(sql).rows)
            out << (row[0].isNull() ? QStringLiteral("null") : row[0].toString());
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(column(QStringLiteral("SELECT sequencial_romaneio r FROM korvu_ven.pedido UNION SELECT 500 FROM dual "
                                    "ORDER BY r DESC")),
              "null,501,500");
    EXPECT_EQ(column(QStringLiteral("SELECT sequencial_romaneio FROM korvu_ven.pedido MINUS SELECT 500 FROM dual "
                                    "ORDER BY 1")),
              "501,null");
    EXPECT_EQ(column(QStringLiteral("SELECT sequencial_romaneio FROM korvu_ven.pedido INTERSECT "
                                    "SELECT sequencial_romaneio FROM korvu_ven.romaneio")),
              "500,501");
    // Set operators of one precedence, left to right; parentheses group.
    EXPECT_EQ(column(QStringLiteral("SELECT 1 FROM dual UNION ALL SELECT 1 FROM dual MINUS SELECT 2 FROM dual")), "1");
    EXPECT_EQ(column(QStringLiteral("SELECT 1 FROM dual UNION ALL (SELECT 1 FROM dual MINUS SELECT 2 FROM dual)")),
              "1,1");
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT 1 a FROM dual UNION SELECT 2 FROM dual ORDER BY b"))
                    .startsWith("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"));
}

TEST_F(Compound, OrderByAnAliasAfterAStar) {
    auto r = Run(QStringLiteral("SELECT p.*, 100 - p.sequencial_pedido ordem FROM korvu_ven.pedido p ORDER BY ordem"));
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0][0].toInt(), 12);
    EXPECT_EQ(r.rows[2][0].toInt(), 10);
}

TEST_F(Compound, OuterMarkerOnTheOnlyTableFilters) {
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido p WHERE p.sequencial_romaneio(+) = 500")), "1");
}

} // namespace
