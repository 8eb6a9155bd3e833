// Oracle's (+) outer joins: which rows are kept, and what Oracle refuses.
#include "OracleFixture.h"

#include <QRegularExpression>

using namespace oracle_test;

namespace {

using OuterJoins = SuiteTest;

// Rows as "a|b|c" lines, nulls as "-".
QStringList Lines(const ora::Dialect::Result& r) {
    QStringList out;
    for (const auto& row : r.rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

TEST_F(OuterJoins, ChainKeepsRowsWithoutMatches) {
    // Order -> packing list (+) -> driver (+): the order without a packing list
    // and the packing list without a driver stay.
    const QString chain = QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO, ROM.PLACA_VEICULO, FUN.NOME
          FROM KORVU_RH.FUNCIONARIO FUN, KORVU_VEN.ROMANEIO ROM, KORVU_VEN.PEDIDO PED
         WHERE PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+)
           AND ROM.CODIGO_MOTORISTA = FUN.CODIGO_FUNCIONARIO(+)
         ORDER BY 1)");
    EXPECT_EQ(Lines(Run(chain)),
              (QStringList{QStringLiteral("10|ABC1234|João Motorista"), "11|XYZ9876|-", "12|-|-"}));
}

TEST_F(OuterJoins, PlainConditionOnOuterJoinedTableFilters) {
    const QString base = QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO, ROM.PLACA_VEICULO
          FROM KORVU_VEN.PEDIDO PED, KORVU_VEN.ROMANEIO ROM
         WHERE PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+)
           AND %1
         ORDER BY 1)");
    // Without (+) the condition applies after the join: rows without a match go.
    EXPECT_EQ(Lines(Run(base.arg(QStringLiteral("ROM.PLACA_VEICULO = 'ABC1234'")))),
              QStringList{"10|ABC1234"});
    EXPECT_EQ(Lines(Run(base.arg(QStringLiteral("ROM.PLACA_VEICULO IS NULL")))),
              QStringList{"12|-"});
    // With (+) the constant joins: every order stays.
    EXPECT_EQ(Lines(Run(base.arg(QStringLiteral("ROM.PLACA_VEICULO(+) = 'ABC1234'")))),
              (QStringList{"10|ABC1234", "11|-", "12|-"}));
}

TEST_F(OuterJoins, SeveralConditionsForOneTable) {
    auto r = Run(QStringLiteral(R"(
        SELECT IPL.ID_ITEM_PEDIDO_LOTE, LE.ID_LOTE_ENTRADA
          FROM KORVU_VEN.ITEM_PEDIDO_LOTE IPL, KORVU_PCP.LOTE_ENTRADA LE
         WHERE IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE (+)
           AND LE.CODIGO_SIF (+) = 45
           AND LE.DATA_VALIDADE (+) > IPL.DATA_MOVIMENTACAO
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{"100|-", "101|1001", "102|-", "103|-"}));
}

TEST_F(OuterJoins, OuterJoinedInlineView) {
    auto r = Run(QStringLiteral(R"(
        SELECT LE.ID_LOTE_ENTRADA, ITPCP.RASTREABILIDADE
          FROM KORVU_PCP.LOTE_ENTRADA LE,
               (SELECT ID_ITEM_TABELA_PCP, decode(RASTREABILIDADE, '', '-', RASTREABILIDADE)RASTREABILIDADE
                  FROM KORVU_PCP.ITEM_TABELA_PCP)ITPCP
         WHERE LE.ID_ITEM_TABELA_PCP = ITPCP.ID_ITEM_TABELA_PCP(+)
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{"1000|ABC", "1001|-", "1003|-"}));
}

TEST_F(OuterJoins, TableOuterJoinedToTwoTables) {
    // The lot joins to the box and to the order's packing list date at once.
    auto r = Run(QStringLiteral(R"(
        SELECT IPL.ID_ITEM_PEDIDO_LOTE, LE.ID_LOTE_ENTRADA
          FROM KORVU_PCP.LOTE_ENTRADA LE, KORVU_VEN.ITEM_PEDIDO_LOTE IPL, KORVU_VEN.PEDIDO PED
         WHERE IPL.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO
           AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE(+)
           AND PED.DATA_EMISSAO < LE.DATA_VALIDADE(+)
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{"100|1000", "101|1001", "102|-", "103|-"}));
}

TEST_F(OuterJoins, CorrelatedSubqueryOverOuterJoinedTable) {
    auto r = Run(QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO,
               (SELECT COUNT(*) FROM KORVU_RH.FUNCIONARIO F WHERE F.CODIGO_FUNCIONARIO = ROM.CODIGO_MOTORISTA) N
          FROM KORVU_VEN.PEDIDO PED, KORVU_VEN.ROMANEIO ROM
         WHERE PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+)
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{"10|1", "11|0", "12|0"}));
}

struct RefusedCase {
    const char* where;
    const char* error;
};

class OuterJoinErrors : public SuiteTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(OuterJoinErrors, OracleRefuses) {
    const QString sql = QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO FROM KORVU_VEN.PEDIDO PED, KORVU_VEN.ROMANEIO ROM, KORVU_RH.FUNCIONARIO FUN
         WHERE %1)")
                            .arg(QString::fromUtf8(GetParam().where));
    const QString error = ErrorOf(sql);
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(GetParam().error))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, OuterJoinErrors,
    ::testing::Values(
        RefusedCase{
            "PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+) OR ROM.PLACA_VEICULO IS NULL",
            "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
        RefusedCase{"ROM.SEQUENCIAL_ROMANEIO(+) IN (500, 501)", "ORA-01719"},
        RefusedCase{
            "PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+) AND ROM.CODIGO_MOTORISTA = "
            "FUN.CODIGO_FUNCIONARIO(+) AND FUN.CODIGO_FUNCIONARIO = PED.SEQUENCIAL_PEDIDO(+)",
            "ORA-01416: two tables cannot be outer-joined to each other"},
        RefusedCase{
            "PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+) AND ROM.SEQUENCIAL_ROMANEIO = "
            "PED.SEQUENCIAL_ROMANEIO(+)",
            "ORA-01416"},
        RefusedCase{"PED.SEQUENCIAL_ROMANEIO(+) = ROM.SEQUENCIAL_ROMANEIO(+)",
                    "ORA-01468: a predicate may reference only one outer-joined table"},
        RefusedCase{"EXISTS (SELECT 1 FROM KORVU_RH.FUNCIONARIO F WHERE F.CODIGO_FUNCIONARIO = "
                    "ROM.CODIGO_MOTORISTA(+))",
                    "ORA-01705: an outer join cannot be specified on a correlation column"}));

TEST_F(OuterJoins, MarkerOutsideWhereOrWithAnsiJoins) {
    EXPECT_TRUE(
        ErrorOf(QStringLiteral("SELECT ROM.PLACA_VEICULO(+) FROM KORVU_VEN.ROMANEIO ROM"))
            .startsWith(QStringLiteral("ORA-30563: outer join operator (+) is not allowed here")));
    EXPECT_TRUE(ErrorOf(QStringLiteral(R"(
        SELECT 1 FROM KORVU_VEN.PEDIDO PED JOIN KORVU_VEN.ROMANEIO ROM ON ROM.SEQUENCIAL_ROMANEIO = PED.SEQUENCIAL_ROMANEIO,
               KORVU_RH.FUNCIONARIO FUN
         WHERE ROM.CODIGO_MOTORISTA = FUN.CODIGO_FUNCIONARIO(+))"))
                    .startsWith(QStringLiteral(
                        "ORA-25156: old style outer join (+) cannot be used with ANSI joins")));
}

TEST_F(OuterJoins, AnsiJoinsPassThrough) {
    auto r = Run(QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO, FUN.NOME
          FROM KORVU_VEN.PEDIDO PED
          LEFT OUTER JOIN KORVU_VEN.ROMANEIO ROM ON ROM.SEQUENCIAL_ROMANEIO = PED.SEQUENCIAL_ROMANEIO
          LEFT JOIN KORVU_RH.FUNCIONARIO FUN ON FUN.CODIGO_FUNCIONARIO = ROM.CODIGO_MOTORISTA
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{QStringLiteral("10|João Motorista"), "11|-", "12|-"}));
}

// An outer join to an inline view over several tables: joined table by table
// when each further table of the view is reached through a unique key (SQLite
// would otherwise build the whole view for every run), as it is otherwise; the
// same rows either way. Lots 1-7 of a slaughter chain: lot 1 has a traced
// quarter, 2 an untraced one, 3 none, 4 one of another product, 5 two, 6 one
// whose slaughter record is missing, 7 one of each product.
class OuterJoinedViews : public OracleTest {
protected:
    void SetUp() override {
        OracleTest::SetUp();
        Raw(QStringLiteral(R"(
CREATE TABLE "KORVU_PCP.LOTE_ENTRADA"(ID_LOTE_ENTRADA NUMBER(10) NOT NULL PRIMARY KEY);
CREATE TABLE "KORVU_PCP.QUARTEIO"(ID_QUARTEIO NUMBER(12) NOT NULL PRIMARY KEY,
    ID_REGISTRO_ABATE NUMBER(12) NOT NULL, ID_LOTE_ENTRADA NUMBER(12), SEQUENCIAL_PRODUTO NUMBER(8) NOT NULL);
CREATE INDEX "KORVU_PCP.QUARTEIO_IX1" ON "KORVU_PCP.QUARTEIO"(ID_LOTE_ENTRADA);
CREATE TABLE "KORVU_PEC.REGISTRO_ABATE"(ID_REGISTRO_ABATE NUMBER(12) NOT NULL PRIMARY KEY,
    ID_LOTE_ABATE NUMBER(10) NOT NULL, DATA_ABATE DATE NOT NULL);
CREATE TABLE "KORVU_PEC.LOTE_ABATE"(ID_LOTE_ABATE NUMBER(10) NOT NULL PRIMARY KEY, RASTREADO NUMBER(1));
CREATE TABLE "KORVU_VEN.PRODUTO"(SEQUENCIAL_PRODUTO NUMBER(8) NOT NULL PRIMARY KEY, TIPO_CLASSIFICACAO VARCHAR2(5));
CREATE TABLE "KORVU_PCP.QUARTEIO_NOTA"(ID_NOTA NUMBER(10) NOT NULL PRIMARY KEY, ID_QUARTEIO NUMBER(12),
    TIPO VARCHAR2(1), TEXTO VARCHAR2(20));
CREATE TABLE "KORVU_VEN.PRECO"(SEQUENCIAL_PRODUTO NUMBER(8) NOT NULL, TABELA NUMBER(4) NOT NULL,
    PRECO NUMBER(10,2), PRIMARY KEY (SEQUENCIAL_PRODUTO, TABELA));
INSERT INTO "KORVU_PCP.LOTE_ENTRADA" VALUES (1), (2), (3), (4), (5), (6), (7);
INSERT INTO "KORVU_VEN.PRODUTO" VALUES (1, 'CCO'), (2, 'DES');
INSERT INTO "KORVU_PEC.LOTE_ABATE" VALUES (10, 1), (11, 0);
INSERT INTO "KORVU_PEC.REGISTRO_ABATE" VALUES (100, 10, %1), (101, 11, %2);
INSERT INTO "KORVU_PCP.QUARTEIO" VALUES (1000, 100, 1, 1), (1001, 101, 2, 1), (1003, 100, 4, 2),
    (1004, 100, 5, 1), (1005, 101, 5, 1), (1006, 999, 6, 1), (1007, 100, 7, 2), (1008, 101, 7, 1);
INSERT INTO "KORVU_PCP.QUARTEIO_NOTA" VALUES (1, 1000, 'A', 'a1'), (2, 1000, 'B', 'b1'), (3, 1001, 'B', 'b2'),
    (4, 1004, 'A', 'a5'), (5, 1004, 'A', 'a5bis');
INSERT INTO "KORVU_VEN.PRECO" VALUES (1, 1, 9.5), (1, 2, 8.75);
)")
                .arg(Secs(2024, 3, 5))
                .arg(Secs(2024, 3, 6)));
    }
};

struct ViewCase {
    const char* name;
    const char* view;  // the inline view CCO
    const char* where; // after LE.ID_LOTE_ENTRADA = CCO.ID_LOTE_ENTRADA(+)
    bool tableByTable; // joined table by table rather than built whole
    std::vector<const char*> rows;
};

TEST_F(OuterJoinedViews, SameRowsAsTheViewBuiltWhole) {
    const char* const slaughter = R"(
        SELECT Q.ID_LOTE_ENTRADA, LA.RASTREADO,
               decode(LA.RASTREADO, 1, 'T' || TO_CHAR(R.DATA_ABATE, 'DDMMYY'), 'N') RASTREABILIDADE
          FROM KORVU_PCP.QUARTEIO Q, KORVU_PEC.REGISTRO_ABATE R, KORVU_PEC.LOTE_ABATE LA, KORVU_VEN.PRODUTO P
         WHERE R.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE
           AND LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE
           AND Q.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
           AND P.TIPO_CLASSIFICACAO = 'CCO')";
    const ViewCase cases[] = {
        // A missing match reads NULL, not the view's 'N': lot 3 has no quarter,
        // lot 4's is of another product, lot 6's has no slaughter record.
        {"keyed chain",
         slaughter,
         "",
         true,
         {"1|T050324", "2|N", "3|-", "4|-", "5|N", "5|T050324", "6|-", "7|N"}},
        {"view column tested in the WHERE",
         slaughter,
         "AND CCO.RASTREABILIDADE IS NULL",
         true,
         {"3|-", "4|-", "6|-"}},
        // The join condition reads a column of a further table of the view.
        {"join on a further table's column",
         slaughter,
         "AND CCO.RASTREADO(+) = 1",
         false,
         {"1|T050324", "2|-", "3|-", "4|-", "5|T050324", "6|-", "7|-"}},
        // Several notes per quarter, only the 'A' ones in the view.
        {"further table without a unique key",
         R"(
            SELECT Q.ID_LOTE_ENTRADA, N.TEXTO RASTREABILIDADE
              FROM KORVU_PCP.QUARTEIO Q, KORVU_PCP.QUARTEIO_NOTA N
             WHERE N.ID_QUARTEIO = Q.ID_QUARTEIO AND N.TIPO = 'A')",
         "",
         false,
         {"1|a1", "2|-", "3|-", "4|-", "5|a5", "5|a5bis", "6|-", "7|-"}},
        // Only half of the price table's key is joined: two prices per product.
        {"part of a composite key",
         R"(
            SELECT Q.ID_LOTE_ENTRADA, PR.PRECO RASTREABILIDADE
              FROM KORVU_PCP.QUARTEIO Q, KORVU_VEN.PRECO PR
             WHERE PR.SEQUENCIAL_PRODUTO = Q.SEQUENCIAL_PRODUTO)",
         "AND LE.ID_LOTE_ENTRADA IN (1, 3)",
         false,
         {"1|8.75", "1|9.5", "3|-"}},
        {"grouped view",
         R"(
            SELECT Q.ID_LOTE_ENTRADA, COUNT(*) RASTREABILIDADE
              FROM KORVU_PCP.QUARTEIO Q, KORVU_VEN.PRODUTO P
             WHERE Q.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
             GROUP BY Q.ID_LOTE_ENTRADA)",
         "AND LE.ID_LOTE_ENTRADA IN (3, 5)",
         false,
         {"3|-", "5|2"}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sql = QStringLiteral(R"(
            SELECT LE.ID_LOTE_ENTRADA, CCO.RASTREABILIDADE
              FROM KORVU_PCP.LOTE_ENTRADA LE, (%1) CCO
             WHERE LE.ID_LOTE_ENTRADA = CCO.ID_LOTE_ENTRADA(+) %2
             ORDER BY 1, 2)")
                                .arg(QString::fromUtf8(c.view), QString::fromUtf8(c.where));
        QStringList expected;
        for (const char* row : c.rows)
            expected << QString::fromUtf8(row);
        EXPECT_EQ(Lines(Run(sql)), expected);
        EXPECT_EQ(!Translated(sql).contains(QStringLiteral("LEFT JOIN (SELECT")), c.tableByTable)
            << Translated(sql).toStdString();
    }
}

// A WHERE condition that no row of NULLs passes undoes the outer join, as
// Oracle's optimiser finds: the table is joined as an inner one (so the plan
// may start from its indexes) and the rows stay those of the outer join.
struct NullRowCase {
    const char* where;
    bool inner; // the condition rejects the lot's NULL row
    std::vector<const char*> rows;
};

TEST_F(OuterJoins, WhereConditionRejectingTheNullRowMakesAnInnerJoin) {
    // Box 102 has no lot; lot 1000 (box 100) has no SIF, 1001 (box 101) SIF 45,
    // 1003 (box 103) neither dates nor codes.
    const NullRowCase cases[] = {
        {"LE.CODIGO_SIF = 45", true, {"101|1001"}},
        {"LE.DATA_ABATE BETWEEN DATE '2024-03-01' AND DATE '2024-03-31'", true, {"101|1001"}},
        {"LE.CODIGO_SIF NOT BETWEEN 1 AND 10", true, {"101|1001"}},
        {"LE.CODIGO_SIF + 1 > 0", true, {"101|1001"}},
        {"TO_CHAR(LE.DATA_VALIDADE, 'YYYY') = '2024'", true, {"100|1000", "101|1001"}},
        {"LE.ID_LOTE_ENTRADA IN (1000, 1003)", true, {"100|1000", "103|1003"}},
        {"LE.ID_LOTE_ENTRADA IS NOT NULL", true, {"100|1000", "101|1001", "103|1003"}},
        {"(LE.CODIGO_SIF = 45 OR LE.ID_ITEM_TABELA_PCP = 9000)", true, {"100|1000", "101|1001"}},
        {"LE.ID_LOTE_ENTRADA LIKE '100%'", true, {"100|1000", "101|1001", "103|1003"}},
        // Conditions that the NULL row passes keep the outer join.
        {"LE.ID_LOTE_ENTRADA IS NULL", false, {"102|-"}},
        {"NVL(LE.CODIGO_SIF, 0) = 0", false, {"100|1000", "102|-", "103|1003"}},
        {"DECODE(LE.ID_LOTE_ENTRADA, NULL, 1, 0) = 1", false, {"102|-"}},
        {"'x' || LE.ID_LOTE_ENTRADA = 'x'", false, {"102|-"}},
        {"(LE.CODIGO_SIF = 45 OR IPL.ID_ITEM_PEDIDO_LOTE = 102)", false, {"101|1001", "102|-"}},
        {"LE.ID_LOTE_ENTRADA NOT IN (SELECT ID_LOTE_ENTRADA FROM KORVU_PCP.LOTE_ENTRADA "
         "WHERE CODIGO_SIF = 0)",
         false,
         {"100|1000", "101|1001", "102|-", "103|1003"}},
        {"EXISTS (SELECT 1 FROM DUAL WHERE LE.CODIGO_SIF = 45)", false, {"101|1001"}},
    };
    Raw(QStringLiteral("CREATE INDEX LE_SIF ON \"KORVU_PCP.LOTE_ENTRADA\"(CODIGO_SIF)"));
    for (const NullRowCase& c : cases) {
        SCOPED_TRACE(c.where);
        const QString sql = QStringLiteral(R"(
            SELECT IPL.ID_ITEM_PEDIDO_LOTE, LE.ID_LOTE_ENTRADA
              FROM KORVU_VEN.ITEM_PEDIDO_LOTE IPL, KORVU_PCP.LOTE_ENTRADA LE
             WHERE IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE(+)
               AND %1
             ORDER BY 1)")
                                .arg(QString::fromUtf8(c.where));
        QStringList expected;
        for (const char* row : c.rows)
            expected << QString::fromUtf8(row);
        EXPECT_EQ(Lines(Run(sql)), expected);
        EXPECT_EQ(!Translated(sql).contains(QStringLiteral("LEFT JOIN")), c.inner)
            << Translated(sql).toStdString();
    }
    // Inner, the lot table can lead: its index finds the one lot.
    Run(QStringLiteral(
        "EXPLAIN PLAN FOR SELECT IPL.ID_ITEM_PEDIDO_LOTE FROM "
        "KORVU_VEN.ITEM_PEDIDO_LOTE IPL, KORVU_PCP.LOTE_ENTRADA LE WHERE "
        "IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE(+) AND LE.CODIGO_SIF = 45"));
    QStringList plan;
    for (const auto& row : Run(QStringLiteral("SELECT * FROM TABLE(DBMS_XPLAN.DISPLAY)")).rows)
        plan << row.at(0).toString().trimmed();
    const qsizetype start = plan.indexOf(QStringLiteral("Plan:"));
    ASSERT_GE(start, 0);
    EXPECT_TRUE(plan.value(start + 1).contains(QStringLiteral("USING INDEX LE_SIF")))
        << plan.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OuterJoins, UndoneOuterJoinUndoesTheOneItHangsOn) {
    // The driver's name rejects a missing driver, whose join to the packing
    // list then rejects a missing packing list: both joins become inner.
    const QString sql = QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO, ROM.PLACA_VEICULO, FUN.NOME
          FROM KORVU_RH.FUNCIONARIO FUN, KORVU_VEN.ROMANEIO ROM, KORVU_VEN.PEDIDO PED
         WHERE PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+)
           AND ROM.CODIGO_MOTORISTA = FUN.CODIGO_FUNCIONARIO(+)
           AND FUN.NOME LIKE 'João%'
         ORDER BY 1)");
    EXPECT_EQ(Lines(Run(sql)), QStringList{QStringLiteral("10|ABC1234|João Motorista")});
    EXPECT_FALSE(Translated(sql).contains(QStringLiteral("LEFT JOIN")))
        << Translated(sql).toStdString();
    // A condition on the packing list alone leaves the driver outer-joined.
    const QString plate = QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO, ROM.PLACA_VEICULO, FUN.NOME
          FROM KORVU_RH.FUNCIONARIO FUN, KORVU_VEN.ROMANEIO ROM, KORVU_VEN.PEDIDO PED
         WHERE PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+)
           AND ROM.CODIGO_MOTORISTA = FUN.CODIGO_FUNCIONARIO(+)
           AND ROM.PLACA_VEICULO = 'XYZ9876'
         ORDER BY 1)");
    EXPECT_EQ(Lines(Run(plate)), QStringList{QStringLiteral("11|XYZ9876|-")});
    EXPECT_EQ(Translated(plate).count(QStringLiteral("LEFT JOIN")), 1)
        << Translated(plate).toStdString();
}

// A table joined through its whole unique key and filtered by nothing else is
// only looked up: it joins after the tables it is read from, so that SQLite's
// planner chooses the leading table among the others. A lookup whose key is
// read from another lookup follows it; a condition of its own makes a table
// a candidate to lead again, and the tables it makes reachable with it.
TEST_F(OuterJoins, LookupTablesJoinAfterTheTablesTheyAreReadFrom) {
    struct Case {
        const char* condition;
        std::vector<const char*> lookups; // in the order they are joined
    };
    const Case cases[] = {
        {"1 = 1", {"PED", "E", "ROM", "FUN"}},
        // The company's own condition: it may lead, and the orders are
        // reached from it; the packing list and its driver stay lookups.
        {"E.SIF = 123", {"ROM", "FUN"}},
        {"EXISTS (SELECT 1 FROM DUAL WHERE E.SIF IS NOT NULL)", {"ROM", "FUN"}},
        // The driver's: the packing list and the order are reached from it.
        {"FUN.NOME LIKE 'João%'", {"E"}},
        // A box's own condition changes nothing.
        {"IPL.PESO > 10", {"PED", "E", "ROM", "FUN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        const QString sql = QStringLiteral(R"(
            SELECT IPL.ID_ITEM_PEDIDO_LOTE, FUN.NOME, E.RAZAO_SOCIAL
              FROM KORVU_FIS.EMPRESA E, KORVU_RH.FUNCIONARIO FUN, KORVU_VEN.ROMANEIO ROM,
                   KORVU_VEN.PEDIDO PED, KORVU_VEN.ITEM_PEDIDO_LOTE IPL
             WHERE IPL.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO
               AND PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO
               AND ROM.CODIGO_MOTORISTA = FUN.CODIGO_FUNCIONARIO
               AND PED.CODIGO_EMPRESA = E.CODIGO_EMPRESA
               AND %1
             ORDER BY 1)")
                                .arg(QString::fromUtf8(c.condition));
        // Box 102's packing list has no driver, box 103's order no packing list.
        EXPECT_EQ(Lines(Run(sql)), (QStringList{"100|João Motorista|Frigorífico Exemplo",
                                                "101|João Motorista|Frigorífico Exemplo"}));
        const QString text = Translated(sql);
        QStringList lookups;
        static const QRegularExpression cross(
            QStringLiteral(R"re( CROSS JOIN "[^"]+" AS "(\w+)")re"));
        for (auto it = cross.globalMatch(text); it.hasNext();)
            lookups << it.next().captured(1);
        QStringList want;
        for (const char* alias : c.lookups)
            want << QString::fromUtf8(alias);
        EXPECT_EQ(lookups, want) << text.toStdString();
    }
    // Tables read from each other through their keys: neither is a lookup.
    const QString pair =
        QStringLiteral("SELECT A.SEQUENCIAL_PEDIDO FROM KORVU_VEN.PEDIDO A, KORVU_VEN.PEDIDO B "
                       "WHERE A.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO ORDER BY 1");
    EXPECT_EQ(Lines(Run(pair)), (QStringList{"10", "11", "12"}));
    EXPECT_FALSE(Translated(pair).contains(QStringLiteral("CROSS JOIN")))
        << Translated(pair).toStdString();
    // Outer-joined tables come after the lookups, which they may read.
    const QString outer = QStringLiteral(R"(
        SELECT IPL.ID_ITEM_PEDIDO_LOTE, FUN.NOME
          FROM KORVU_VEN.ITEM_PEDIDO_LOTE IPL, KORVU_VEN.PEDIDO PED, KORVU_VEN.ROMANEIO ROM,
               KORVU_RH.FUNCIONARIO FUN
         WHERE IPL.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO
           AND PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO
           AND ROM.CODIGO_MOTORISTA = FUN.CODIGO_FUNCIONARIO(+)
         ORDER BY 1)");
    EXPECT_EQ(Lines(Run(outer)),
              (QStringList{"100|João Motorista", "101|João Motorista", "102|-"}));
    EXPECT_TRUE(Translated(outer).contains(
        QStringLiteral(R"(CROSS JOIN "KORVU_VEN.ROMANEIO" AS "ROM" LEFT JOIN)")))
        << Translated(outer).toStdString();
}

} // namespace

// X = DECODE(:b, 0, X, :b), "X is :b, or any X when :b is 0", is written as a
// range whose bounds read no column, so an index on X serves it; the rows
// stay Oracle's: every X but NULL for 0, none for NULL.
TEST_F(SuiteTest, AnOptionalFilterKeepsItsRowsAndBecomesARange) {
    struct Case {
        QVariant value;
        QStringList rows;
    };
    const Case cases[] = {
        {0, {"1000"}},      {0.0, {"1000"}}, {9000, {"1000"}},
        {9000.0, {"1000"}}, {42, {}},        {QVariant(), {}},
    };
    const char* forms[] = {
        "LE.ID_ITEM_TABELA_PCP = DECODE(:B, 0, LE.ID_ITEM_TABELA_PCP, :B)",
        "DECODE(:b, 0, le.id_item_tabela_pcp, :b) = le.id_item_tabela_pcp",
    };
    for (const char* form : forms) {
        const QString sql = QStringLiteral("SELECT ID_LOTE_ENTRADA FROM KORVU_PCP.LOTE_ENTRADA LE "
                                           "WHERE %1 ORDER BY 1")
                                .arg(QString::fromUtf8(form));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form) + " with " + c.value.toString().toStdString());
            EXPECT_EQ(Lines(Run(sql, {{QStringLiteral("B"), c.value}})), c.rows);
        }
        const QString text = Translated(sql, {{QStringLiteral("B"), ora::OraType::Number}});
        EXPECT_TRUE(text.contains(QStringLiteral(">= CASE")) &&
                    text.contains(QStringLiteral("<= CASE")))
            << text.toStdString();
    }
    // Not the same column on both sides, or two parameters: as written.
    for (const char* other : {"LE.ID_ITEM_TABELA_PCP = DECODE(:B, 0, LE.ID_ITEM_PEDIDO_LOTE, :B)",
                              "LE.ID_ITEM_TABELA_PCP = DECODE(:B, 0, LE.ID_ITEM_TABELA_PCP, :C)"}) {
        const QString sql =
            QStringLiteral("SELECT ID_LOTE_ENTRADA FROM KORVU_PCP.LOTE_ENTRADA LE WHERE %1")
                .arg(QString::fromUtf8(other));
        EXPECT_FALSE(Translated(sql, {{QStringLiteral("B"), ora::OraType::Number},
                                      {QStringLiteral("C"), ora::OraType::Number}})
                         .contains(QStringLiteral(">= CASE")))
            << other;
    }
}
