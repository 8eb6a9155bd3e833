// The stand-in's guarantees on both of its roads: the console `expedicao sql`
// on the database file (the embedded server) and through ODBC (the SQLite
// ODBC driver with the stand-in's extension). Each hostile statement fails
// with Oracle's error and leaves the file as it was; a change is a
// transaction that ROLLBACK undoes and the end of the input commits.
#include "HostProgram.h"
#include "OdbcDataSources.h"
#include "StandInDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

namespace {

enum class Road { Embedded, Odbc };

const char* nameOf(Road road) {
    return road == Road::Embedded ? "embedded" : "ODBC";
}

QByteArray digestOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

ProgramOutcome console(Road road, const QString& file, const QString& user,
                       const QByteArray& input) {
    QProcessEnvironment env = odbc_test::Environment();
    env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), standin::UserPassword());
    const QStringList where =
        road == Road::Embedded
            ? QStringList{QStringLiteral("--db"), file}
            : QStringList{QStringLiteral("--odbc"), odbc_test::ConnectionString(file, true)};
    return RunProgram(QStringLiteral(EXPEDICAO_HOST_BINARY),
                      QStringList{QStringLiteral("sql")} + where +
                          QStringList{QStringLiteral("--user"), user},
                      env, input);
}

// The sample, with DEMO granted UPDATE on the packing lists: a change DEMO
// may make, for the transaction cases.
QString sampleWithAGrant() {
    const QString file = standin::CopyOfSample();
    standin::Exec(file, QStringLiteral("INSERT INTO \"SYS.DBA_TAB_PRIVS\" VALUES "
                                       "('DEMO', 'KORVU_VEN', 'ROMANEIO', 'UPDATE')"));
    return file;
}

const QByteArray kMark =
    "select count(*) n from korvu_ven.romaneio where numero_container = 'TX';\n";
const QByteArray kSet = "update korvu_ven.romaneio set numero_container = 'TX' where "
                        "sequencial_romaneio = 500;\n";

TEST(OdbcRoads, HostileStatementsFailWithOraclesErrorAndChangeNothing) {
    const QString refused = QStringLiteral("ORA-01031: insufficient privileges");
    const QString notThere = QStringLiteral("ORA-00942: table or view does not exist");
    struct Case {
        const char* what;
        QByteArray input;
        QString error;
    };
    const Case cases[] = {
        {"the password hashes", "select name, password_hash from sys.user$;\n", notThere},
        {"unlocking an account",
         "update sys.dba_users set account_status = 'OPEN' where username = 'BLOQUEADO';\n",
         refused},
        {"granting oneself a system right",
         "insert into sys.dba_sys_privs (grantee, privilege) values ('DEMO', 'SELECT ANY "
         "TABLE');\n",
         refused},
        {"granting oneself a table right",
         "insert into sys.dba_tab_privs values ('DEMO', 'KORVU_VEN', 'ROMANEIO', 'DELETE');\n",
         refused},
        {"deleting a packing list",
         "delete from korvu_ven.romaneio where sequencial_romaneio = 501;\n", refused},
        {"a block that changes a table",
         "begin\n  delete from korvu_ven.romaneio where sequencial_romaneio = 501;\nend;\n/\n",
         refused},
        {"the suite's tables without the role",
         "set role none;\nselect count(*) from korvu_ven.pedido;\n", notThere},
        {"a change after the role is gone",
         "set role none;\nupdate korvu_ven.pedido set observacao = 'X';\n", notThere},
    };
    for (const Road road : {Road::Embedded, Road::Odbc}) {
        const QString file = sampleWithAGrant();
        const QByteArray before = digestOf(file);
        ASSERT_FALSE(before.isEmpty());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(road)) + ": " + c.what);
            const ProgramOutcome o = console(road, file, QStringLiteral("DEMO"), c.input);
            EXPECT_EQ(o.exitCode, 1);
            EXPECT_EQ(o.out, QString());
            EXPECT_EQ(o.err, QStringLiteral("expedicao sql: ") + c.error + QLatin1Char('\n'));
            EXPECT_EQ(digestOf(file), before) << "the file changed";
        }
    }
}

TEST(OdbcRoads, ChangesAreATransactionOnBothRoads) {
    struct Case {
        const char* what;
        QByteArray input;
        QString out;
        const char* markAfter; // what another session sees afterwards
        bool fileChanges;
    };
    const Case cases[] = {
        {"ROLLBACK undoes", kSet + "rollback;\n" + kMark, QStringLiteral("N\n0\n"), "0", false},
        {"a savepoint",
         kSet + "savepoint a;\n" +
             "update korvu_ven.romaneio set numero_container = 'TX' where "
             "sequencial_romaneio = 501;\nrollback to a;\n" +
             kMark,
         QStringLiteral("N\n1\n"), "1", true},
        {"the end of the input commits", kSet + kMark, QStringLiteral("N\n1\n"), "1", true},
        {"COMMIT then ROLLBACK", kSet + "commit;\nrollback;\n" + kMark, QStringLiteral("N\n1\n"),
         "1", true},
    };
    for (const Road road : {Road::Embedded, Road::Odbc}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(road)) + ": " + c.what);
            const QString file = sampleWithAGrant();
            const QByteArray before = digestOf(file);
            const ProgramOutcome o = console(road, file, QStringLiteral("DEMO"), c.input);
            EXPECT_EQ(o.err, QString());
            EXPECT_EQ(o.exitCode, 0);
            EXPECT_EQ(o.out, c.out);
            const ProgramOutcome after = console(road, file, QStringLiteral("DEMO"), kMark);
            EXPECT_EQ(after.out, QStringLiteral("N\n%1\n").arg(QLatin1String(c.markAfter)));
            EXPECT_EQ(digestOf(file) != before, c.fileChanges);
        }
    }
}

} // namespace
