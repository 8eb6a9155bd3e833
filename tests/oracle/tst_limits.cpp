// Oracle's limits on what one statement may hold or make: chains of queries
// that would otherwise overflow the stack or spin for a minute stop at a
// budget with Oracle's error; texts stop at 4,000 bytes (ORA-01489), dates at
// Oracle's calendar (ORA-01841).
#include "OracleFixture.h"

using namespace oracle_test;

namespace {

QString repeated(const QString& head, const QString& part, int n, const QString& tail = {}) {
    QString sql = head;
    sql.reserve(head.size() + part.size() * n + tail.size());
    for (int i = 0; i < n; ++i)
        sql += part;
    return sql + tail;
}

const QString kUnion = QStringLiteral(" UNION ALL SELECT 1 FROM dual");

TEST_F(SuiteTest, LongCompoundQueriesStopAtTheBudget) {
    // The longest compound query SQLite takes runs, with every row.
    EXPECT_EQ(Text(repeated(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 a FROM dual"), kUnion,
                            499, QStringLiteral(")"))),
              "500");
    const QString tooLong = QStringLiteral("ORA-03001: unimplemented feature: a compound query of "
                                           "more than 500 queries");
    const QString tooMany =
        QStringLiteral("ORA-03001: unimplemented feature: a statement of more than");
    struct Case {
        const char* shape;
        QString sql;
        QString error;
    };
    const Case cases[] = {
        {"one past SQLite's compound limit",
         repeated(QStringLiteral("SELECT 1 a FROM dual"), kUnion, 500), tooLong},
        // 8,000 operands overflowed the stack; 5,000 spun for a minute.
        {"8,000 operands", repeated(QStringLiteral("SELECT 1 a FROM dual"), kUnion, 8000), tooLong},
        {"inside MINUS",
         QStringLiteral("SELECT 1 a FROM dual MINUS (") +
             repeated(QStringLiteral("SELECT 1 a FROM dual"), kUnion, 8000, QStringLiteral(")")),
         tooLong},
        {"inside a subquery",
         QStringLiteral("SELECT COUNT(*) FROM dual WHERE 1 IN (") +
             repeated(QStringLiteral("SELECT 1 FROM dual"), kUnion, 8000, QStringLiteral(")")),
         tooLong},
        {"inside an inline view",
         QStringLiteral("SELECT COUNT(*) FROM (") +
             repeated(QStringLiteral("SELECT 1 a FROM dual"), kUnion, 7000, QStringLiteral(")")),
         tooLong},
        // Many chains, each within the compound limit, add up.
        {"many chains in one statement",
         repeated(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 a FROM dual"), kUnion, 450,
                  QStringLiteral(")")) +
             repeated(QString(),
                      QStringLiteral(" UNION ALL SELECT COUNT(*) FROM (SELECT 1 a FROM dual") +
                          repeated(QString(), kUnion, 450, QStringLiteral(")")),
                      5),
         tooMany},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ErrorOf(c.sql).startsWith(c.error))
            << c.shape << ": " << ErrorOf(c.sql).left(200).toStdString();
}

TEST_F(SuiteTest, WideAndManyJoinedQueriesGetTheLimitsError) {
    QStringList columns, tables;
    for (int i = 0; i < 40000; ++i)
        columns << QStringLiteral("1 c%1").arg(i);
    for (int i = 0; i < 200; ++i)
        tables << QStringLiteral("korvu_ven.pedido p%1").arg(i);
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT %1 FROM dual").arg(columns.mid(0, 1000).join(u',')))
                    .isEmpty());
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT %1 FROM dual").arg(columns.mid(0, 1001).join(u',')))
                    .startsWith(QStringLiteral(
                        "ORA-01792: maximum number of columns in a table or view is 1000")));
    // 40,000 columns are more words than a statement may hold.
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT %1 FROM dual").arg(columns.join(u',')))
                    .startsWith(QStringLiteral("ORA-03001: unimplemented feature: a statement of "
                                               "more than 100000 words")));
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tables.join(u',')))
                    .startsWith(QStringLiteral(
                        "ORA-03001: unimplemented feature: a join of more than 64 tables")));
}

TEST_F(SuiteTest, AStatementOfMillionsOfWordsIsRefusedAtOnce) {
    // 1 + 1 + ... of 6 MB took 2 GB and 18 s before.
    EXPECT_TRUE(ErrorOf(repeated(QStringLiteral("SELECT 1"), QStringLiteral("+1"), 1500000,
                                 QStringLiteral(" FROM dual")))
                    .startsWith(QStringLiteral("ORA-03001: unimplemented feature: a statement of "
                                               "more than 100000 words")));
    EXPECT_EQ(Text(repeated(QStringLiteral("SELECT 1"), QStringLiteral("+1"), 20000,
                            QStringLiteral(" FROM dual"))),
              "20001");
}

TEST_F(SuiteTest, CreateViewOverALongCompoundStopsAtTheBudget) {
    const QString error = ErrorOf(QStringLiteral("CREATE VIEW korvu_ven.v_longa AS ") +
                                  repeated(QStringLiteral("SELECT 1 a FROM dual"), kUnion, 8000));
    EXPECT_TRUE(error.startsWith(QStringLiteral("ORA-03001"))) << error.toStdString();
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT * FROM korvu_ven.v_longa"))
                    .startsWith(QStringLiteral("ORA-00942")));
}

// SQLite expands a view wherever it is named, so views that each name the
// one below twice double at every step: the twentieth is a million tables.
TEST_F(SuiteTest, ViewsOverViewsStopAtTheBudget) {
    auto create = [&](const QString& sql) { return ErrorOf(sql); };
    const QString budget = QStringLiteral(
        "ORA-03001: unimplemented feature: a statement reading more than 1000 tables");
    ASSERT_EQ(create(QStringLiteral("CREATE VIEW d0 AS SELECT 1 a FROM dual")), QString());
    for (int i = 1; i <= 9; ++i)
        ASSERT_EQ(create(QStringLiteral("CREATE VIEW d%1 AS SELECT x.a FROM d%2 x, d%2 y "
                                        "WHERE x.a = y.a")
                             .arg(i)
                             .arg(i - 1)),
                  QString())
            << i;
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM d5")), "1"); // 32 tables
    EXPECT_TRUE(
        create(QStringLiteral("CREATE VIEW d10 AS SELECT x.a FROM d9 x, d9 y")).startsWith(budget));
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT COUNT(*) FROM d9 x, d9 y")).startsWith(budget));
    // Past what SQLite merges into one query, and within the budget.
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT COUNT(*) FROM d9"))
                    .startsWith(QStringLiteral("ORA-03001: unimplemented feature: a query reading "
                                               "more than 200 tables through its views")));

    // A chain that names one view each, replaced from the top down so that
    // every definition looks small when it is written: what reads the top
    // is measured through today's definitions below it.
    ASSERT_EQ(create(QStringLiteral("CREATE VIEW c0 AS SELECT 1 a FROM dual")), QString());
    for (int i = 1; i <= 30; ++i)
        ASSERT_EQ(create(QStringLiteral("CREATE VIEW c%1 AS SELECT a FROM c%2").arg(i).arg(i - 1)),
                  QString());
    for (int i = 30; i >= 1; --i)
        ASSERT_EQ(create(QStringLiteral("CREATE OR REPLACE VIEW c%1 AS SELECT x.a FROM c%2 x, "
                                        "c%2 y WHERE x.a = y.a")
                             .arg(i)
                             .arg(i - 1)),
                  QString())
            << i;
    EXPECT_TRUE(ErrorOf(QStringLiteral("SELECT COUNT(*) FROM c30")).startsWith(budget));
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM c3")), "1");
}

TEST_F(SuiteTest, CreateViewTakesNoNameInUse) {
    const QString inUse = QStringLiteral("ORA-00955: name is already used by an existing object");
    ASSERT_EQ(ErrorOf(QStringLiteral("CREATE VIEW korvu_ven.v_dup AS SELECT 1 a FROM dual")),
              QString());
    EXPECT_EQ(ErrorOf(QStringLiteral("CREATE VIEW korvu_ven.v_dup AS SELECT 2 a FROM dual")),
              inUse);
    EXPECT_EQ(ErrorOf(QStringLiteral("CREATE VIEW korvu_ven.pedido AS SELECT 2 a FROM dual")),
              inUse);
    EXPECT_EQ(
        ErrorOf(QStringLiteral("CREATE OR REPLACE VIEW korvu_ven.pedido AS SELECT 2 a FROM dual")),
        inUse);
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido")), "3");
    EXPECT_EQ(
        ErrorOf(QStringLiteral("CREATE OR REPLACE VIEW korvu_ven.v_dup AS SELECT 2 a FROM dual")),
        QString());
    EXPECT_EQ(Text(QStringLiteral("SELECT a FROM korvu_ven.v_dup")), "2");
}

TEST_F(SuiteTest, TextsStopAtOraclesLongestText) {
    const QString full = QStringLiteral("RPAD('x', 4000, 'x')");
    struct Case {
        QString sql;
        QString value; // or the error
    };
    const Case cases[] = {
        // Padding is cut at 4,000 bytes, as Oracle cuts it; multi-byte
        // characters are not split.
        {QStringLiteral("SELECT LENGTH(RPAD('x', 5000, 'x')) FROM dual"), QStringLiteral("4000")},
        {QStringLiteral("SELECT LENGTHB(LPAD('x', 99999999, 'é')) || '/' || "
                        "LENGTH(LPAD('x', 99999999, 'é')) FROM dual"),
         QStringLiteral("4000/2000")},
        {QStringLiteral("SELECT LENGTH(%1 || NULL) FROM dual").arg(full), QStringLiteral("4000")},
        {QStringLiteral("SELECT %1 || 'y' FROM dual").arg(full),
         QStringLiteral("ORA-01489: result of string concatenation is too long")},
        {QStringLiteral("SELECT CONCAT(%1, %1) FROM dual").arg(full),
         QStringLiteral("ORA-01489: result of string concatenation is too long")},
        // Nested replacements grew past 6 GB before they failed.
        {QStringLiteral("SELECT REPLACE(REPLACE(RPAD('x', 4000, 'x'), 'x', RPAD('y', 4000, 'y')),"
                        " 'y', RPAD('z', 4000, 'z')) FROM dual"),
         QStringLiteral("ORA-01489: result of string concatenation is too long")},
        {QStringLiteral("SELECT LENGTH(REPLACE(RPAD('x', 2000, 'x'), 'x', 'yy')) FROM dual"),
         QStringLiteral("4000")},
        // Through a chain of inline views the doubling stops at the first
        // step past the limit.
        {QStringLiteral("SELECT LENGTH(t || t) FROM (SELECT t || t t FROM (SELECT t || t t FROM "
                        "(SELECT RPAD('x', 1500, 'x') t FROM dual)))"),
         QStringLiteral("ORA-01489: result of string concatenation is too long")},
    };
    for (const Case& c : cases) {
        const QString error = ErrorOf(c.sql);
        const QString got = error.isEmpty() ? Text(c.sql) : error;
        EXPECT_EQ(got, c.value) << c.sql.left(120).toStdString();
    }
}

TEST_F(SuiteTest, DatesStayInOraclesCalendar) {
    const QString outside =
        QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    const QString last = QStringLiteral("TO_DATE('31/12/9999 23:59:59', 'DD/MM/YYYY HH24:MI:SS')");
    const QString first = QStringLiteral("TO_DATE('-4712-01-01', 'SYYYY-MM-DD')");
    struct Case {
        QString sql;
        QString value; // or the error
    };
    const Case cases[] = {
        {QStringLiteral("SELECT TO_CHAR(%1, 'DD/MM/YYYY HH24:MI:SS') FROM dual").arg(last),
         QStringLiteral("31/12/9999 23:59:59")},
        {QStringLiteral("SELECT %1 + 1 FROM dual").arg(last), outside},
        {QStringLiteral("SELECT %1 + 1/86400 FROM dual").arg(last), outside},
        {QStringLiteral("SELECT %1 - 1 FROM dual").arg(first), outside},
        {QStringLiteral("SELECT TO_CHAR(%1 - 1, 'YYYY') FROM dual").arg(last),
         QStringLiteral("9999")},
        {QStringLiteral("SELECT SYSDATE + 99999999 FROM dual"), outside},
        {QStringLiteral("SELECT SYSDATE - 1e30 FROM dual"), outside},
        {QStringLiteral("SELECT SYSDATE + :N FROM dual"), outside},
        {QStringLiteral("SELECT ADD_MONTHS(%1, 1) FROM dual").arg(last), outside},
        {QStringLiteral("SELECT ADD_MONTHS(SYSDATE, 1e15) FROM dual"), outside},
    };
    for (const Case& c : cases) {
        const ora::Binds binds{{QStringLiteral("N"), 3e9}};
        const QString error = ErrorOf(c.sql, binds);
        const QString got = error.isEmpty() ? Text(c.sql, binds) : error;
        EXPECT_EQ(got, c.value) << c.sql.toStdString();
    }
    // Nothing out of range reaches a table.
    EXPECT_EQ(ErrorOf(QStringLiteral("UPDATE korvu_ven.romaneio SET data = SYSDATE + 99999999")),
              outside);
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio WHERE data > "
                                  "TO_DATE('01/01/2100', 'DD/MM/YYYY')")),
              "0");
}

} // namespace
