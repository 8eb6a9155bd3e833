// What the dialect refuses: Oracle's own errors where Oracle gives one, and a
// named construct with its place where the dialect cannot translate.
#include "OracleFixture.h"

using namespace oracle_test;

namespace {

struct ErrorCase {
    const char* sql;
    const char* error; // the message, or its beginning
};

class Refused : public SuiteTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Refused, WithOraclesError) {
    const QString error = ErrorOf(QString::fromUtf8(GetParam().sql));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(GetParam().error)))
        << GetParam().sql << "\n  gave: " << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, Refused,
    ::testing::Values(
        ErrorCase{"SELECT * FROM korvu_ven.nada", "ORA-00942: table or view does not exist"},
        ErrorCase{"SELECT x FROM korvu_ven.pedido", "ORA-00904: \"X\": invalid identifier"},
        ErrorCase{"SELECT p.nada FROM korvu_ven.pedido p",
                  "ORA-00904: \"P\".\"NADA\": invalid identifier"},
        ErrorCase{"SELECT q.observacao FROM korvu_ven.pedido p",
                  "ORA-00904: \"Q\".\"OBSERVACAO\": invalid identifier"},
        ErrorCase{"SELECT sequencial_romaneio FROM korvu_ven.pedido, korvu_ven.romaneio",
                  "ORA-00918: column ambiguously defined"},
        ErrorCase{"SELECT nada(1) FROM dual", "ORA-00904: \"NADA\": invalid identifier"},
        // A select item's alias is no name in WHERE or GROUP BY.
        ErrorCase{"SELECT observacao obs FROM korvu_ven.pedido WHERE obs IS NULL",
                  "ORA-00904: \"OBS\": invalid identifier"},
        ErrorCase{"SELECT codigo_empresa c, COUNT(*) FROM korvu_ven.pedido GROUP BY c",
                  "ORA-00904: \"C\": invalid identifier"}));

// Conditions and values do not mix in Oracle SQL.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Refused,
    ::testing::Values(
        ErrorCase{"SELECT 1 = 1 FROM dual", "ORA-00923: FROM keyword not found where expected"},
        ErrorCase{"SELECT NVL(1 = 1, 0) FROM dual", "ORA-00907: missing right parenthesis"},
        ErrorCase{"SELECT 1 FROM dual WHERE 1", "ORA-00920: invalid relational operator"},
        ErrorCase{"SELECT 1 FROM dual WHERE 1 = 1 AND 2", "ORA-00920: invalid relational operator"},
        ErrorCase{"SELECT CASE WHEN 1 THEN 2 END FROM dual",
                  "ORA-00920: invalid relational operator"}));

INSTANTIATE_TEST_SUITE_P(
    Grouping, Refused,
    ::testing::Values(
        ErrorCase{"SELECT observacao, COUNT(*) FROM korvu_ven.pedido GROUP BY codigo_empresa",
                  "ORA-00979: not a GROUP BY expression"},
        ErrorCase{"SELECT observacao, COUNT(*) FROM korvu_ven.pedido",
                  "ORA-00937: not a single-group group function"},
        ErrorCase{"SELECT COUNT(*) FROM korvu_ven.pedido WHERE COUNT(*) > 1",
                  "ORA-00934: group function is not allowed here"},
        ErrorCase{"SELECT MAX(COUNT(*)) FROM korvu_ven.pedido",
                  "ORA-00935: group function is nested too deeply"},
        ErrorCase{"SELECT codigo_empresa FROM korvu_ven.pedido GROUP BY codigo_empresa ORDER BY "
                  "observacao",
                  "ORA-00979: not a GROUP BY expression"},
        ErrorCase{"SELECT DISTINCT codigo_empresa FROM korvu_ven.pedido ORDER BY observacao",
                  "ORA-01791: not a SELECTed expression"},
        ErrorCase{"SELECT ROW_NUMBER() FROM korvu_ven.pedido", "ORA-30484: missing OVER clause"},
        ErrorCase{"SELECT 1 FROM korvu_ven.pedido WHERE ROW_NUMBER() OVER (ORDER BY 1) = 1",
                  "ORA-30483: window functions are not allowed here"}));

INSTANTIATE_TEST_SUITE_P(
    Values, Refused,
    ::testing::Values(
        ErrorCase{"SELECT (SELECT sequencial_pedido FROM korvu_ven.pedido) FROM dual",
                  "ORA-01427: single-row subquery returns more than one row"},
        ErrorCase{"SELECT (SELECT 1, 2 FROM dual) FROM dual", "ORA-00913: too many values"},
        ErrorCase{"SELECT 1 FROM dual UNION SELECT 1, 2 FROM dual",
                  "ORA-01789: query block has incorrect number of result columns"},
        ErrorCase{"SELECT 1 FROM dual UNION SELECT 'a' FROM dual",
                  "ORA-01790: expression must have same datatype as corresponding expression"},
        ErrorCase{"SELECT CASE WHEN 1 = 1 THEN 'a' ELSE 2 END FROM dual",
                  "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
        ErrorCase{"SELECT TO_NUMBER('12a') FROM dual", "ORA-01722: invalid number"},
        ErrorCase{"SELECT TO_CHAR(5, '9Q9') FROM dual", "ORA-01481: invalid number format model"},
        ErrorCase{"SELECT TO_CHAR(5, '9X9') FROM dual",
                  "ORA-03001: unimplemented feature: number format element X"},
        ErrorCase{"SELECT TO_CHAR(SYSDATE, 'DD/XX') FROM dual",
                  "ORA-01821: date format not recognized"},
        ErrorCase{"SELECT TO_DATE('31/04/2024', 'DD/MM/YYYY') FROM dual",
                  "ORA-01839: date not valid for month specified"},
        ErrorCase{"SELECT TRIM('ab' FROM 'abc') FROM dual",
                  "ORA-30001: trim set should have only one character"},
        ErrorCase{"SELECT SQRT(-1) FROM dual", "ORA-01428: argument '-1' is out of range"},
        ErrorCase{"SELECT SUBSTR('a') FROM dual", "ORA-00938: not enough arguments for function"},
        ErrorCase{"SELECT NVL(1, 2, 3) FROM dual", "ORA-00939: too many arguments for function"},
        ErrorCase{"SELECT :A FROM dual", "ORA-01008: not all variables bound"}));

// Syntax errors name their place.
INSTANTIATE_TEST_SUITE_P(
    Syntax, Refused,
    ::testing::Values(
        ErrorCase{"SELEC 1 FROM dual", "ORA-00900: invalid SQL statement (line 1, column 1)"},
        ErrorCase{"SELECT 1 dual",
                  "ORA-00923: FROM keyword not found where expected (line 1, column 14)"},
        ErrorCase{"SELECT 1 +\n FROM dual", "ORA-00936: missing expression (line 2, column 2)"},
        ErrorCase{"SELECT (1 + 2 FROM dual",
                  "ORA-00907: missing right parenthesis (line 1, column 15)"},
        ErrorCase{"SELECT 1 FROM dual WHERE 1 = 1 2",
                  "ORA-00933: SQL command not properly ended (line 1, column 32)"},
        ErrorCase{"SELECT 'abc FROM dual",
                  "ORA-01756: quoted string not properly terminated (line 1, column 8)"},
        ErrorCase{"SELECT \"abc FROM dual", "ORA-01740: missing double quote in identifier"},
        ErrorCase{"SELECT \"\" FROM dual", "ORA-01741: illegal zero-length identifier"},
        ErrorCase{"SELECT 1 FROM dual WHERE a ? b",
                  "ORA-00911: invalid character (line 1, column 28)"},
        ErrorCase{"SELECT 1 FROM korvu_ven.pedido AS p",
                  "ORA-00933: SQL command not properly ended"},
        ErrorCase{"SELECT *, 1 FROM dual", "ORA-00923: FROM keyword not found where expected"},
        ErrorCase{"SELECT 1, * FROM dual", "ORA-00923: FROM keyword not found where expected"},
        ErrorCase{"", "ORA-00900: invalid SQL statement"},
        ErrorCase{"/* only a comment */", "ORA-00900: invalid SQL statement"},
        ErrorCase{"BEGIN KORVU.X; ", "ORA-06550: PLS-00103"}));

// What Oracle accepts but the dialect does not translate: the construct and its place.
INSTANTIATE_TEST_SUITE_P(
    Unimplemented, Refused,
    ::testing::Values(
        ErrorCase{"SELECT 1 FROM korvu_ven.pedido p, korvu_ven.pedido q CONNECT BY PRIOR 1 = 1",
                  "ORA-03001: unimplemented feature: CONNECT BY over a join"},
        ErrorCase{"WITH FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END; SELECT f FROM dual",
                  "ORA-03001: unimplemented feature: PL/SQL in a WITH clause"},
        ErrorCase{"SELECT LISTAGG(observacao, ',') WITHIN GROUP (ORDER BY 1) OVER () FROM "
                  "korvu_ven.pedido",
                  "ORA-03001: unimplemented feature: LISTAGG as an analytic function"},
        ErrorCase{"SELECT rowid FROM korvu_ven.pedido", "ORA-03001: unimplemented feature: ROWID"},
        ErrorCase{"SELECT seq.nextval FROM dual", "ORA-03001: unimplemented feature: sequences"},
        ErrorCase{"SELECT 1 FROM korvu_ven.pedido FOR UPDATE",
                  "ORA-03001: unimplemented feature: FOR UPDATE"},
        ErrorCase{"SELECT 1 FROM korvu_ven.pedido WHERE ROWNUM <= 2 ORDER BY 1",
                  "ORA-03001: unimplemented feature: ROWNUM with ORDER BY"},
        ErrorCase{"DECLARE x NUMBER; BEGIN NULL; END;",
                  "ORA-03001: unimplemented feature: DECLARE section"},
        ErrorCase{"SELECT 1 FROM dual WHERE 1 = ANY (SELECT 1 FROM dual)",
                  "ORA-03001: unimplemented feature: comparison with ANY"}));

// Hierarchical queries the way Oracle reads them; a small tree whose rows come
// in an order that is neither the siblings' nor their reverse.
TEST_F(SuiteTest, HierarchicalWalkValuesAndSiblingOrder) {
    const QString tree =
        QStringLiteral("WITH t AS (SELECT 1 id, NULL mgr, 'root' name FROM dual UNION ALL "
                       "SELECT 2, 1, 'b' FROM dual UNION ALL SELECT 3, 1, 'a' FROM dual UNION ALL "
                       "SELECT 4, 2, 'd' FROM dual UNION ALL SELECT 5, 2, 'c' FROM dual UNION ALL "
                       "SELECT 6, 3, 'e' FROM dual UNION ALL SELECT 7, 2, NULL FROM dual) ");
    struct Case {
        const char* what;
        QString sql;
        QStringList rows; // each row's values joined by '|'
    };
    const std::vector<Case> cases = {
        {"siblings by name, depth first, NULLs last",
         "SELECT name, LEVEL FROM t START WITH mgr IS NULL CONNECT BY PRIOR id = mgr "
         "ORDER SIBLINGS BY name",
         {"root|1", "a|2", "e|3", "b|2", "c|3", "d|3", "|3"}},
        {"siblings by a number, descending",
         "SELECT id FROM t START WITH mgr IS NULL CONNECT BY PRIOR id = mgr "
         "ORDER SIBLINGS BY id DESC",
         {"1", "3", "6", "2", "7", "5", "4"}},
        {"several roots ordered as siblings, the WHERE after the walk",
         "SELECT name FROM t WHERE name <> 'e' START WITH mgr = 1 CONNECT BY PRIOR id = mgr "
         "ORDER SIBLINGS BY name DESC NULLS LAST",
         {"b", "d", "c", "a"}},
        {"paths, roots and leaves",
         "SELECT SYS_CONNECT_BY_PATH(name, '/'), CONNECT_BY_ROOT name, CONNECT_BY_ISLEAF "
         "FROM t START WITH id IN (2, 3) CONNECT BY PRIOR id = mgr ORDER SIBLINGS BY id",
         {"/b|b|0", "/b/d|b|1", "/b/c|b|1", "/b/|b|1", "/a|a|0", "/a/e|a|1"}},
        {"a path of numbers and of LEVEL; the root's number",
         "SELECT SYS_CONNECT_BY_PATH(id, '>') || ':' || SYS_CONNECT_BY_PATH(LEVEL, '.'), "
         "CONNECT_BY_ROOT id * 10 FROM t START WITH id = 2 CONNECT BY PRIOR id = mgr "
         "ORDER SIBLINGS BY id",
         {">2:.1|20", ">2>4:.1.2|20", ">2>5:.1.2|20", ">2>7:.1.2|20"}},
        {"LEVEL grouped",
         "SELECT LEVEL, COUNT(*) FROM dual CONNECT BY LEVEL < 3 GROUP BY LEVEL ORDER BY 1",
         {"1|1", "2|1"}},
        {"leaves of a row generator",
         "SELECT LEVEL, CONNECT_BY_ISLEAF FROM dual CONNECT BY LEVEL <= 3",
         {"1|0", "2|0", "3|1"}},
        {"the walk's values in WHERE and ORDER BY",
         "SELECT name FROM t WHERE CONNECT_BY_ISLEAF = 1 AND CONNECT_BY_ROOT id = 1 "
         "START WITH mgr IS NULL CONNECT BY PRIOR id = mgr ORDER BY name DESC",
         {"", "e", "d", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList got;
        for (const QVariantList& row : Run(tree + c.sql).rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            got << cells.join(QLatin1Char('|'));
        }
        EXPECT_EQ(got, c.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hierarchical, Refused,
    ::testing::Values(
        ErrorCase{"SELECT 1 FROM dual ORDER SIBLINGS BY 1",
                  "ORA-30929: ORDER SIBLINGS BY clause not allowed here"},
        ErrorCase{"SELECT LEVEL FROM dual CONNECT BY LEVEL < 3 ORDER SIBLINGS BY 1",
                  "ORA-03001: unimplemented feature: ORDER SIBLINGS BY a position"},
        ErrorCase{"SELECT SYS_CONNECT_BY_PATH(dummy, '/') FROM dual",
                  "ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here"},
        ErrorCase{"SELECT LEVEL FROM dual WHERE SYS_CONNECT_BY_PATH(dummy, '/') IS NULL "
                  "CONNECT BY LEVEL < 3 AND SYS_CONNECT_BY_PATH(dummy, '/') IS NULL",
                  "ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here"},
        ErrorCase{"SELECT CONNECT_BY_ROOT dummy FROM dual",
                  "ORA-00976: Specified pseudocolumn or operator not allowed here."},
        ErrorCase{"SELECT LEVEL FROM dual CONNECT BY CONNECT_BY_ROOT dummy = 'X' AND LEVEL < 3",
                  "ORA-30007: CONNECT BY ROOT operator is not supported"},
        ErrorCase{"SELECT LEVEL, COUNT(*) FROM dual CONNECT BY LEVEL < 3",
                  "ORA-00937: not a single-group group function"},
        ErrorCase{"SELECT CONNECT_BY_ISLEAF, COUNT(*) FROM dual CONNECT BY LEVEL < 3",
                  "ORA-00937: not a single-group group function"},
        ErrorCase{"SELECT CONNECT_BY_ROOT dummy, COUNT(*) FROM dual CONNECT BY LEVEL < 3",
                  "ORA-00937: not a single-group group function"},
        ErrorCase{"SELECT CONNECT_BY_ISLEAF FROM dual",
                  "ORA-01788: CONNECT BY clause required in this query block"},
        ErrorCase{"SELECT CONNECT_BY_ISCYCLE FROM dual CONNECT BY LEVEL < 3",
                  "ORA-30930: NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn"},
        ErrorCase{"SELECT LEVEL FROM dual CONNECT BY NOCYCLE LEVEL < 3",
                  "ORA-03001: unimplemented feature: CONNECT BY NOCYCLE"},
        ErrorCase{"SELECT SYS_CONNECT_BY_PATH(observacao, ' ') FROM korvu_ven.pedido "
                  "START WITH sequencial_pedido = 10 CONNECT BY PRIOR sequencial_pedido = 0",
                  "ORA-30004: when using SYS_CONNECT_BY_PATH function, cannot have seperator as "
                  "part of column value"}));

TEST_F(SuiteTest, RownumLimitsRows) {
    EXPECT_EQ(Run(QStringLiteral("SELECT * FROM korvu_ven.pedido WHERE ROWNUM <= 2")).rows.size(),
              2u);
    EXPECT_EQ(Run(QStringLiteral("SELECT * FROM korvu_ven.pedido WHERE ROWNUM < 2")).rows.size(),
              1u);
    EXPECT_EQ(Run(QStringLiteral("SELECT * FROM korvu_ven.pedido WHERE ROWNUM = 1")).rows.size(),
              1u);
    // ROWNUM = 2 never holds: the first row would have to be skipped.
    EXPECT_EQ(Run(QStringLiteral("SELECT * FROM korvu_ven.pedido WHERE ROWNUM = 2")).rows.size(),
              0u);
    // Over an ordered inline view: the first rows of that order.
    auto r = Run(QStringLiteral(
        "SELECT * FROM (SELECT sequencial_pedido FROM korvu_ven.pedido ORDER BY 1 DESC) "
        "WHERE ROWNUM <= 1"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toInt(), 12);
}

TEST_F(SuiteTest, DeepNestingIsRefusedNotACrash) {
    QString deep = QStringLiteral("SELECT ");
    for (int i = 0; i < 5000; ++i)
        deep += QLatin1Char('(');
    deep += QLatin1Char('1');
    for (int i = 0; i < 5000; ++i)
        deep += QLatin1Char(')');
    deep += QStringLiteral(" FROM dual");
    EXPECT_TRUE(ErrorOf(deep).startsWith(
        "ORA-03001: unimplemented feature: expressions nested more than 100 levels"));
    auto chain = [](int n) {
        QString sql = QStringLiteral("SELECT 1");
        for (int i = 0; i < n; ++i)
            sql += QStringLiteral(" + 1");
        return sql + QStringLiteral(" FROM dual");
    };
    EXPECT_EQ(Text(chain(90)), "91");
    EXPECT_EQ(Text(chain(3000)), "3001") << "a long flat chain is no nesting";
}

TEST_F(SuiteTest, ErrorsCarryTheOracleNumber) {
    try {
        Run(QStringLiteral("SELECT * FROM korvu_ven.nada"));
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.ErrorCode(), 942);
    }
}

} // namespace
