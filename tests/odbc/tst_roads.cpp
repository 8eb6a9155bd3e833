// The stand-in's guarantees on both of its roads: the console `expedicao sql`
// on the database file (the embedded server) and through ODBC (the SQLite
// ODBC driver with the stand-in's extension). Each hostile statement fails
// with Oracle's error and leaves the file as it was; a change is a
// transaction that ROLLBACK undoes and the end of the input commits.
#include "HostProgram.h"
#include "OdbcDataSources.h"
#include "StandInDatabase.h"
#include "db/Query.h"
#include "oracle/server/ServerRoutines.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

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

// A command of the host program on the file by the road, the user's
// password in its environment.
ProgramOutcome onRoad(Road road, const QString& file, const QString& command,
                      const QStringList& arguments, const QByteArray& input = {}) {
    QProcessEnvironment env = odbc_test::Environment();
    env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), standin::UserPassword());
    const QStringList where =
        road == Road::Embedded
            ? QStringList{QStringLiteral("--db"), file}
            : QStringList{QStringLiteral("--odbc"), odbc_test::ConnectionString(file, true)};
    return RunProgram(QStringLiteral(EXPEDICAO_HOST_BINARY),
                      QStringList{command} + where + arguments, env, input);
}

ProgramOutcome console(Road road, const QString& file, const QString& user,
                       const QByteArray& input) {
    return onRoad(road, file, QStringLiteral("sql"), {QStringLiteral("--user"), user}, input);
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

// --- readers and writers ---------------------------------------------------

// Another program's connection on the file, without a busy handler: any lock
// in its way fails its statement at once instead of waiting.
class OtherProgram {
public:
    explicit OtherProgram(const QString& file) {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
    }
    ~OtherProgram() { sqlite3_close(db_); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // SQLite's result code; a failure also fails the test.
    int Exec(const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << sqlite3_errmsg(db_);
        return rc;
    }

    // A write transaction as far along as a big change left uncommitted:
    // the weight of every box changed, and more pages written than the
    // connection's cache holds, so that they have reached the file's journal.
    void HoldABigChange() {
        Exec("PRAGMA cache_size = 10");
        Exec("BEGIN IMMEDIATE");
        Exec("UPDATE \"KORVU_VEN.ITEM_PEDIDO_LOTE\" SET PESO = PESO + 1000");
        Exec("CREATE TABLE \"SYS.ENCHIMENTO\" AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
             "SELECT i + 1 FROM n WHERE i < 2000) SELECT randomblob(1000) B FROM n");
    }

private:
    sqlite3* db_ = nullptr;
};

// The report's rows of packing list 500, by the report command on the road.
ProgramOutcome reportRows(Road road, const QString& file) {
    return onRoad(road, file, QStringLiteral("report"),
                  {QStringLiteral("--user"), QStringLiteral("DEMO"),
                   QStringLiteral("--packing-list"), QStringLiteral("500"),
                   QStringLiteral("--rows")});
}

// "Data_Base" on the file by the road, logged on as DEMO, in this process.
std::unique_ptr<db::TDatabase> openDataBase(Road road, const QString& file) {
    if (road == Road::Embedded)
        return standin::OpenDataBase(file);
    oracle::server::InstallStandIn();
    auto database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetDriverName(QStringLiteral("ODBC"));
    database->SetLoginPrompt(false);
    database->Params().SetValue(QStringLiteral("SERVER NAME"),
                                odbc_test::ConnectionString(file, true));
    database->Params().SetValue(QStringLiteral("USER NAME"), QStringLiteral("DEMO"));
    database->Params().SetValue(QStringLiteral("PASSWORD"), standin::UserPassword());
    database->Open();
    return database;
}

std::unique_ptr<db::TQuery> openQuery(const QString& sql) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(sql);
    q->Open();
    return q;
}

// The journal a database file keeps for every connection, as its header says
// (the versions at offsets 18 and 19: 2 for the write-ahead log, 1 for the
// rollback journal).
QByteArray journalOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "unreadable";
    const QByteArray header = f.read(20);
    if (header.size() == 20 && header[18] == 2 && header[19] == 2)
        return "wal";
    if (header.size() == 20 && header[18] == 1 && header[19] == 1)
        return "delete";
    return "unknown";
}

const QByteArray kWeights = "select sum(peso) s from korvu_ven.item_pedido_lote;\n";

// A writer's open transaction, however big, keeps nobody from logging on or
// reading: a console logs on and reads the committed rows, the report command
// prints the rows it printed before; once the writer commits, both see the
// change.
TEST(OdbcRoads, AWritersOpenTransactionStopsNoLogonAndNoReader) {
    for (const Road road : {Road::Embedded, Road::Odbc}) {
        SCOPED_TRACE(nameOf(road));
        const QString file = standin::CopyOfSample();
        const ProgramOutcome report = reportRows(road, file);
        ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
        ASSERT_FALSE(report.out.isEmpty());
        const ProgramOutcome weights = console(road, file, QStringLiteral("DEMO"), kWeights);
        ASSERT_EQ(weights.exitCode, 0) << weights.err.toStdString();

        OtherProgram writer(file);
        writer.HoldABigChange();
        const ProgramOutcome during = console(road, file, QStringLiteral("DEMO"), kWeights);
        EXPECT_EQ(during.err, QString());
        EXPECT_EQ(during.out, weights.out);
        const ProgramOutcome reportDuring = reportRows(road, file);
        EXPECT_EQ(reportDuring.err, QString());
        EXPECT_EQ(reportDuring.exitCode, 0);
        EXPECT_EQ(reportDuring.out, report.out);

        writer.Exec("COMMIT");
        EXPECT_NE(console(road, file, QStringLiteral("DEMO"), kWeights).out, weights.out);
        EXPECT_NE(reportRows(road, file).out, report.out) << "a change the report shows";
    }
}

// A query whose rows are not all read, as a pick list keeps its query while
// the user scrolls, keeps no writer waiting: another connection changes and
// commits at once; the open query goes on with the rows as they were when it
// started, and the next query sees the change.
TEST(OdbcRoads, AnOpenQueryStopsNoWriter) {
    for (const Road road : {Road::Embedded, Road::Odbc}) {
        SCOPED_TRACE(nameOf(road));
        const QString file = standin::CopyOfSample();
        const auto database = openDataBase(road, file);
        const QString count = QStringLiteral("select count(*) from korvu_ven.item_pedido_lote");
        const int boxes = openQuery(count)->Fields(0).AsInteger();
        ASSERT_GT(boxes, 100);
        const auto list = openQuery(
            QStringLiteral("select sequencial_produto, peso from korvu_ven.item_pedido_lote"));
        ASSERT_FALSE(list->FetchedAll());

        OtherProgram writer(file);
        writer.Exec("BEGIN IMMEDIATE");
        writer.Exec("DELETE FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\" WHERE ROWID IN (SELECT ROWID "
                    "FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\" LIMIT 50)");
        writer.Exec("COMMIT");

        EXPECT_EQ(list->RecordCount(), boxes);
        EXPECT_EQ(openQuery(count)->Fields(0).AsInteger(), boxes - 50);
    }
}

// A file still in the rollback journal's mode (written by an earlier version)
// moves to the write-ahead log on the first logon that finds it alone, on
// either road.
TEST(OdbcRoads, AnOlderFileMovesToTheWriteAheadLogOnALogon) {
    for (const Road road : {Road::Embedded, Road::Odbc}) {
        SCOPED_TRACE(nameOf(road));
        const QString file = standin::CopyOfSample();
        standin::Exec(file, QStringLiteral("PRAGMA journal_mode = DELETE"));
        ASSERT_EQ(journalOf(file), "delete");
        const ProgramOutcome o = console(road, file, QStringLiteral("DEMO"), kWeights);
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        EXPECT_EQ(journalOf(file), "wal");
    }
}

} // namespace
