// What the stand-in server keeps of Oracle's guarantees on the sample
// database, through the database layer's ORACLE connections and through the
// console `expedicao sql`: rights (who may read and change what), transactions
// (rollback, commit, savepoints, another session's view, a session closed
// without commit), exact numbers, Oracle's limits and the compound NULL.
#include "HostProgram.h"
#include "SampleFixture.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "db/Driver.h"
#include "oracle/server/ServerRoutines.h"

#include <QFile>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using fixture::kAdminPassword;
using fixture::kRolePassword;
using fixture::kUserPassword;

// A copy of the sample of its own for a test that changes data.
QString freshCopy() {
    static int counter = 0;
    const QString path =
        fixture::Scratch().filePath(QStringLiteral("guarantees-%1.db").arg(++counter));
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(fixture::SampleFile(), path));
    return path;
}

const char* passwordOf(const QString& user) {
    return user == QLatin1String("SYS") ? kAdminPassword : kUserPassword;
}

std::unique_ptr<db::Connection> logon(const QString& file, const QString& user) {
    oracle::server::InstallStandIn();
    return db::FindDriver(QStringLiteral("ORACLE"))
        ->Connect(StringList{QStringLiteral("SERVER NAME=") + file,
                             QStringLiteral("USER NAME=") + user,
                             QStringLiteral("PASSWORD=") + QString::fromLatin1(passwordOf(user))});
}

// Cells as text, for one-value queries.
class FirstCell : public db::RowSink {
public:
    void AddNull() override { set(QString()); }
    void AddInteger(qint64 v) override { set(QString::number(v)); }
    void AddFloat(double v) override { set(QString::number(v, 'g', 17)); }
    void AddText(const char* utf8, qsizetype bytes) override {
        set(QString::fromUtf8(utf8, bytes));
    }
    void AddDateTime(qint64 v) override { set(QString::number(v)); }
    void AddBlob(const void*, qsizetype) override { set(QStringLiteral("<blob>")); }
    QString value;

private:
    void set(const QString& v) {
        if (!seen_)
            value = v;
        seen_ = true;
    }
    bool seen_ = false;
};

// Runs one statement: the first cell of a query, "" for a command, or the
// server's message when it fails.
QString run(db::Connection& c, const QString& sql) {
    try {
        auto st = c.Prepare(sql);
        st->Execute({}, db::ExecuteFor::Any);
        if (st->Columns().empty())
            return QString();
        FirstCell cell;
        st->Fetch(cell);
        return cell.value;
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
}

// --- rights ------------------------------------------------------------------

TEST(Rights, EachRefusalAndGrantAsOracleWordsIt) {
    const QString file = freshCopy();
    const QString ok; // the statement runs (a command, or a query's first cell below)
    const QString notThere = QStringLiteral("ORA-00942: table or view does not exist");
    const QString refused = QStringLiteral("ORA-01031: insufficient privileges");
    struct Case {
        const char* user;
        QStringList statements; // the last one's outcome counts
        QString expected;
    };
    const Case cases[] = {
        // The suite's users read the suite's tables through KORVU_USER ...
        {"RESTRITO", {QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio WHERE 1 = 0")}, "0"},
        {"RESTRITO",
         {QStringLiteral("SELECT COUNT(*) FROM korvu_ven.v_lote_abate_romaneio WHERE 1 = 0")},
         "0"},
        // ... and change none of them.
        {"RESTRITO", {QStringLiteral("DELETE FROM korvu_ven.romaneio")}, refused},
        {"DEMO",
         {QStringLiteral("UPDATE korvu_fis.empresa SET razao_social = 'X' WHERE 1 = 0")},
         refused},
        {"DEMO", {QStringLiteral("INSERT INTO korvu_fin.regiao_venda VALUES (99, 'X')")}, refused},
        // The dictionary: everyone reads it, only the administrator changes it.
        {"RESTRITO",
         {QStringLiteral("SELECT account_status FROM sys.dba_users WHERE username = 'BLOQUEADO'")},
         "LOCKED"},
        {"RESTRITO",
         {QStringLiteral(
             "UPDATE sys.dba_users SET account_status = 'OPEN' WHERE username = 'BLOQUEADO'")},
         refused},
        {"DEMO",
         {QStringLiteral("INSERT INTO sys.dba_users VALUES ('INTRUSO', 'OPEN', SYSDATE)")},
         refused},
        {"DEMO", {QStringLiteral("DELETE FROM sys.dba_role_privs")}, refused},
        {"DEMO",
         {QStringLiteral("INSERT INTO sys.dba_tab_privs VALUES ('DEMO', 'KORVU_VEN', "
                         "'ROMANEIO', 'DELETE')")},
         refused},
        {"SYS",
         {QStringLiteral(
             "UPDATE sys.dba_users SET account_status = 'OPEN' WHERE username = 'BLOQUEADO'")},
         ok},
        {"SYS", {QStringLiteral("DELETE FROM korvu_ven.romaneio WHERE 1 = 0")}, ok},
        // No user reads the password hashes, not even the administrator.
        {"DEMO", {QStringLiteral("SELECT * FROM sys.user$")}, notThere},
        {"SYS", {QStringLiteral("SELECT COUNT(*) FROM sys.user$")}, notThere},
        {"DEMO",
         {QStringLiteral("SELECT password_hash FROM sys.dba_users")},
         QStringLiteral("ORA-00904: \"PASSWORD_HASH\": invalid identifier")},
        // Without the role the suite's tables do not exist for the user.
        {"DEMO",
         {QStringLiteral("SET ROLE NONE"), QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido")},
         notThere},
        {"DEMO",
         {QStringLiteral("SET ROLE NONE"), QStringLiteral("DELETE FROM korvu_ven.pedido")},
         notThere},
        {"DEMO",
         {QStringLiteral("SET ROLE NONE"),
          QStringLiteral("SELECT COUNT(*) FROM sys.dba_roles WHERE role = 'KORVU_USER'")},
         "1"},
        {"DEMO",
         {QStringLiteral("SET ROLE NONE"),
          QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY %1").arg(QLatin1String(kRolePassword)),
          QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido WHERE 1 = 0")},
         "0"},
        // The session's own tables and the contract's routines, as the module uses them.
        {"VENDEDOR",
         {QStringLiteral("INSERT INTO korvu.korvu_session (name, c_value, n_value) "
                         "VALUES ('*BDE*LANGUAGE', '2', 1)"),
          QStringLiteral("DELETE korvu.korvu_session WHERE name LIKE '*BDE*%'")},
         ok},
        {"VENDEDOR",
         {QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(5); END;"),
          QStringLiteral("SELECT KORVU.PKG_KORVU.GET_EMPRESA + korvu.permissao_empresa(5) "
                         "FROM dual")},
         "6"},
        {"DEMO",
         {QStringLiteral("CREATE VIEW korvu_ven.v_minha AS SELECT 1 x FROM dual")},
         refused},
        // A view in one's own schema reads other schemas with the owner's own
        // rights, never a role's: a role may be switched off, the view stays.
        {"DEMO",
         {QStringLiteral("CREATE VIEW demo.v_pedidos AS SELECT sequencial_pedido FROM "
                         "korvu_ven.pedido")},
         refused},
        {"DEMO", {QStringLiteral("CREATE VIEW demo.v_um AS SELECT 1 x FROM dual")}, ok},
        // A view is compiled for every session; a routine is installed in one.
        {"SYS",
         {QStringLiteral("CREATE VIEW sys.v_empresa AS SELECT korvu.pkg_korvu.get_empresa e "
                         "FROM dual")},
         QStringLiteral("ORA-03001: unimplemented feature: a view that calls the server's "
                        "routine KORVU.PKG_KORVU.GET_EMPRESA")},
    };
    for (const Case& c : cases) {
        auto connection = logon(file, QString::fromLatin1(c.user));
        QString outcome;
        for (const QString& sql : c.statements)
            outcome = run(*connection, sql);
        EXPECT_EQ(outcome, c.expected) << c.user << ": " << c.statements.last().toStdString();
    }
}

// Oracle's default profile: ten wrong passwords in a row lock the account,
// a right one in between starts the count again, the administrator unlocks.
// A logon's refusal on the file, empty when it succeeds.
QString logonMessage(const QString& file, const QString& user, const QString& password) {
    try {
        db::FindDriver(QStringLiteral("ORACLE"))
            ->Connect(StringList{QStringLiteral("SERVER NAME=") + file,
                                 QStringLiteral("USER NAME=") + user,
                                 QStringLiteral("PASSWORD=") + password});
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QString();
}

TEST(Rights, TenWrongPasswordsInARowLockTheAccount) {
    const QString file = freshCopy();
    oracle::server::InstallStandIn();
    const auto attempt = [&](const QString& user, const QString& password) {
        return logonMessage(file, user, password);
    };
    const QString wrong = QStringLiteral("errada");
    const QString right = QString::fromLatin1(kUserPassword);
    const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(attempt(QStringLiteral("REGIONAL"), wrong), denied);
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), right), QString()) << "nine do not lock";
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(attempt(QStringLiteral("REGIONAL"), wrong), denied);
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), right), QString())
        << "the right password started the count again";
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(attempt(QStringLiteral("REGIONAL"), wrong), denied);
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), right),
              QStringLiteral("ORA-28000: The account is locked."));
    // Unknown users leave no trace; other accounts are untouched.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(attempt(QStringLiteral("NINGUEM"), wrong), denied);
    EXPECT_EQ(attempt(QStringLiteral("DEMO"), right), QString());

    auto admin = logon(file, QStringLiteral("SYS"));
    EXPECT_EQ(run(*admin, QStringLiteral("SELECT COUNT(*) FROM sys.dba_users WHERE "
                                         "account_status <> 'OPEN' AND username = 'REGIONAL'")),
              "1");
    EXPECT_EQ(run(*admin, QStringLiteral("UPDATE sys.dba_users SET account_status = 'OPEN' WHERE "
                                         "username = 'REGIONAL'")),
              "");
    EXPECT_EQ(run(*admin, QStringLiteral("COMMIT")), "");
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), right), QString());
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), wrong), denied) << "counted again from naught";
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), right), QString());
}

// A lock by wrong passwords lasts a day, as Oracle's default profile has it,
// so that nobody can lock another user out for good by guessing; a lock the
// administrator set stays.
TEST(Rights, AnAccountLockedByWrongPasswordsOpensAfterADay) {
    const QString file = freshCopy();
    oracle::server::InstallStandIn();
    const auto attempt = [&](const QString& user, const QString& password) {
        return logonMessage(file, user, password);
    };
    // Moves the lock's time back, as if that many hours had passed.
    const auto hoursPass = [&](double hours) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        const QByteArray sql = QStringLiteral("UPDATE \"SYS.LOGON_LOCKS\" SET LOCKED_AT = "
                                              "LOCKED_AT - %1 / 24.0")
                                   .arg(hours)
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    };
    const QString wrong = QStringLiteral("errada");
    const QString right = QString::fromLatin1(kUserPassword);
    const QString locked = QStringLiteral("ORA-28000: The account is locked.");
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(attempt(QStringLiteral("REGIONAL"), wrong),
                  QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), right), locked);
    auto admin = logon(file, QStringLiteral("SYS"));
    EXPECT_EQ(run(*admin, QStringLiteral("SELECT account_status FROM sys.dba_users WHERE "
                                         "username = 'REGIONAL'")),
              "LOCKED(TIMED)");
    hoursPass(23);
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), right), locked) << "within the day";
    hoursPass(1.5);
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), right), QString()) << "after the day";
    EXPECT_EQ(run(*admin, QStringLiteral("SELECT account_status FROM sys.dba_users WHERE "
                                         "username = 'REGIONAL'")),
              "OPEN");
    // Counted from naught again: nine wrong ones do not lock it.
    for (int i = 0; i < 9; ++i)
        attempt(QStringLiteral("REGIONAL"), wrong);
    EXPECT_EQ(attempt(QStringLiteral("REGIONAL"), right), QString());

    // The administrator's lock knows no time.
    hoursPass(24 * 400);
    EXPECT_EQ(attempt(QStringLiteral("BLOQUEADO"), right), locked);
}

TEST(Rights, AGrantTakesEffectForSessionsAlreadyOpen) {
    const QString file = freshCopy();
    auto admin = logon(file, QStringLiteral("SYS"));
    auto user = logon(file, QStringLiteral("RESTRITO"));
    const QString update =
        QStringLiteral("UPDATE korvu_ven.romaneio SET numero_lacre = 'L-1' WHERE "
                       "sequencial_romaneio = 500");
    EXPECT_EQ(run(*user, update), "ORA-01031: insufficient privileges");
    EXPECT_EQ(run(*admin, QStringLiteral("INSERT INTO sys.dba_tab_privs VALUES ('RESTRITO', "
                                         "'KORVU_VEN', 'ROMANEIO', 'UPDATE')")),
              "");
    EXPECT_EQ(run(*admin, QStringLiteral("COMMIT")), "");
    EXPECT_EQ(run(*user, update), "");
    // One writing transaction at a time: the administrator's next change
    // waits for this one to end.
    EXPECT_EQ(run(*user, QStringLiteral("COMMIT")), "");
    EXPECT_EQ(run(*admin, QStringLiteral("DELETE FROM sys.dba_role_privs WHERE grantee = "
                                         "'RESTRITO'")),
              "");
    EXPECT_EQ(run(*admin, QStringLiteral("COMMIT")), "");
    // The role stays in force for the session that holds it, as in Oracle;
    // the next logon has it no more.
    EXPECT_EQ(run(*user, QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido WHERE 1 = 0")), "0");
    auto later = logon(file, QStringLiteral("RESTRITO"));
    EXPECT_EQ(run(*later, QStringLiteral("SELECT COUNT(*) FROM korvu_ven.pedido")),
              "ORA-00942: table or view does not exist");
}

// --- transactions --------------------------------------------------------------

TEST(Transactions, EachPathEndsAsInOracle) {
    const QString mark = QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio WHERE "
                                        "numero_container = 'TX'");
    const auto set = [](int packingList) {
        return QStringLiteral("UPDATE korvu_ven.romaneio SET numero_container = 'TX' WHERE "
                              "sequencial_romaneio = %1")
            .arg(packingList);
    };
    struct Case {
        const char* what;
        QStringList statements; // on session A
        bool closeWithoutCommit;
        const char* seenByA; // nullptr: A is closed
        const char* seenByOthers;
    };
    const Case cases[] = {
        {"an uncommitted change is the session's own", {set(500)}, false, "1", "0"},
        {"ROLLBACK reverts", {set(500), QStringLiteral("ROLLBACK")}, false, "0", "0"},
        {"COMMIT keeps", {set(500), QStringLiteral("COMMIT")}, false, "1", "1"},
        {"ROLLBACK after COMMIT keeps what was committed",
         {set(500), QStringLiteral("COMMIT WORK"), set(501), QStringLiteral("ROLLBACK")},
         false,
         "1",
         "1"},
        {"ROLLBACK TO a savepoint undoes what came after it",
         {set(500), QStringLiteral("SAVEPOINT a"), set(501), QStringLiteral("SAVEPOINT b"),
          set(502), QStringLiteral("ROLLBACK TO SAVEPOINT a"), QStringLiteral("COMMIT")},
         false,
         "1",
         "1"},
        {"a savepoint set again moves",
         {QStringLiteral("SAVEPOINT a"), set(500), QStringLiteral("SAVEPOINT a"), set(501),
          QStringLiteral("ROLLBACK TO a"), QStringLiteral("COMMIT")},
         false,
         "1",
         "1"},
        {"a failed statement leaves the transaction as it was",
         {set(500),
          QStringLiteral("UPDATE korvu_ven.romaneio SET codigo_empresa = NULL WHERE "
                         "sequencial_romaneio = 501"),
          QStringLiteral("COMMIT")},
         false,
         "1",
         "1"},
        {"a block commits and goes on in a new transaction",
         {QStringLiteral("BEGIN %1; COMMIT; %2; END;").arg(set(500), set(501))},
         false,
         "2",
         "1"},
        {"a failed block leaves nothing of its own",
         {set(500), QStringLiteral("BEGIN %1; UPDATE korvu_ven.romaneio SET data = NULL; END;")
                        .arg(set(501))},
         false,
         "1",
         "0"},
        {"a session closed without COMMIT is rolled back",
         {set(500), set(501)},
         true,
         nullptr,
         "0"},
        {"a lone COMMIT or ROLLBACK is no error",
         {QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK")},
         false,
         "0",
         "0"},
    };
    for (const Case& c : cases) {
        const QString file = freshCopy();
        auto a = logon(file, QStringLiteral("SYS"));
        auto b = logon(file, QStringLiteral("DEMO"));
        for (const QString& sql : c.statements) {
            const QString outcome = run(*a, sql);
            if (!outcome.isEmpty() && sql.contains(QLatin1String("NULL")))
                continue; // the failing statement of its case
            EXPECT_EQ(outcome, "") << c.what << ": " << sql.toStdString();
        }
        if (c.closeWithoutCommit)
            a.reset();
        else
            EXPECT_EQ(run(*a, mark), QString::fromLatin1(c.seenByA)) << c.what;
        // Another session, open all along, and one that logs on afterwards.
        EXPECT_EQ(run(*b, mark), QString::fromLatin1(c.seenByOthers)) << c.what;
        a.reset();
        auto later = logon(file, QStringLiteral("DEMO"));
        const char* lasting = c.closeWithoutCommit ? "0" : nullptr;
        if (!lasting)
            lasting = c.seenByOthers;
        EXPECT_EQ(run(*later, mark), QString::fromLatin1(lasting)) << c.what;
    }
}

TEST(Transactions, AnUnknownSavepointIsOra01086) {
    auto a = logon(freshCopy(), QStringLiteral("SYS"));
    EXPECT_EQ(run(*a, QStringLiteral("ROLLBACK TO nenhum")),
              "ORA-01086: savepoint 'NENHUM' never established in this session or is invalid");
    EXPECT_EQ(run(*a, QStringLiteral("SAVEPOINT a")), "");
    EXPECT_EQ(run(*a, QStringLiteral("COMMIT")), "");
    EXPECT_EQ(run(*a, QStringLiteral("ROLLBACK TO a")),
              "ORA-01086: savepoint 'A' never established in this session or is invalid");
}

// The host writes the session rows and the module reads and consumes them on
// the same connection, also inside a transaction the session has open.
TEST(Transactions, TheSessionTableHandoffWorksInsideOneTransaction) {
    const QString file = freshCopy();
    auto session = logon(file, QStringLiteral("SYS"));
    EXPECT_EQ(run(*session, QStringLiteral("UPDATE korvu_ven.romaneio SET numero_container = 'TX' "
                                           "WHERE sequencial_romaneio = 500")),
              "");
    EXPECT_EQ(run(*session, QStringLiteral("INSERT INTO korvu.korvu_session (name, c_value, "
                                           "n_value) VALUES ('*BDE*LANGUAGE', '3', 1)")),
              "");
    EXPECT_EQ(run(*session, QStringLiteral("SELECT c_value FROM korvu.korvu_session WHERE name "
                                           "LIKE '*BDE*%' ORDER BY n_value")),
              "3");
    EXPECT_EQ(run(*session, QStringLiteral("DELETE korvu.korvu_session WHERE name LIKE '*BDE*%'")),
              "");
    EXPECT_EQ(run(*session, QStringLiteral("SELECT COUNT(*) FROM korvu.korvu_session")), "0");
    auto other = logon(file, QStringLiteral("DEMO"));
    EXPECT_EQ(run(*other, QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio WHERE "
                                         "numero_container = 'TX'")),
              "0");
}

// --- storage faults ----------------------------------------------------------------

// A file damaged under an open session: a statement and a server routine both
// fail with Oracle's words for it (ORA-01578), never as a table that "does not
// exist" or an internal error.
TEST(StorageFaults, ADamagedFileIsSaidInOraclesWords) {
    const QString damaged = QStringLiteral("ORA-01578: ORACLE data block corrupted");
    const QString routine = QStringLiteral("SELECT korvu.pkg_erro.mensagem_erro('ORA-00942') m "
                                           "FROM dual");
    const QString file = freshCopy();
    auto session = logon(file, QStringLiteral("DEMO"));
    ASSERT_FALSE(run(*session, routine).startsWith(QLatin1String("ORA-")));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        for (qsizetype i = 8192; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + 13);
        f.seek(0);
        f.write(bytes);
    }
    // Another connection's commit (of the first page alone, which is whole):
    // the session's cached pages are stale and read again.
    {
        const fixture::Db other(file);
        ASSERT_EQ(sqlite3_exec(other, "PRAGMA application_id = 7", nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(other);
    }
    // The routine's statement was translated a moment ago: the routine's own
    // reading meets the fault; a new statement meets it reading the schema.
    EXPECT_EQ(run(*session, routine), damaged);
    EXPECT_EQ(run(*session, QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio")), damaged);
}

// Another connection's open write transaction is no fault for a reader: the
// session's routine and statements read the committed rows. A change of the
// session's own waits for it and then fails in Oracle's words (ORA-00054);
// once the other transaction ends, the same change goes through.
TEST(StorageFaults, AChangeMeetingAnotherWritersTransactionIsOra00054) {
    const QString file = freshCopy();
    auto session = logon(file, QStringLiteral("SYS"));
    const QString routine = QStringLiteral("SELECT korvu.pkg_erro.mensagem_erro('ORA-00942') m "
                                           "FROM dual");
    const QString translated = run(*session, routine);
    ASSERT_FALSE(translated.startsWith(QLatin1String("ORA-")));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio WHERE "
                                         "sequencial_romaneio = 500");
    const QString change = QStringLiteral("UPDATE korvu_ven.romaneio SET numero_container = 'TX' "
                                          "WHERE sequencial_romaneio = 501");

    const fixture::Db other(file);
    ASSERT_EQ(sqlite3_exec(other,
                           "BEGIN IMMEDIATE; DELETE FROM \"KORVU_VEN.ROMANEIO\" WHERE "
                           "SEQUENCIAL_ROMANEIO = 500",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    EXPECT_EQ(run(*session, routine), translated);
    EXPECT_EQ(run(*session, count), "1") << "the committed row, not the other's deletion";
    EXPECT_EQ(run(*session, change),
              "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(run(*session, change), "") << "the lock gone, the session goes on";
    EXPECT_EQ(run(*session, QStringLiteral("COMMIT")), "");
    EXPECT_EQ(run(*session, count), "1");
}

// --- readers and writers -------------------------------------------------------

// The journal a database file keeps for every connection, as its header says
// (the versions at offsets 18 and 19: 2 for the write-ahead log).
std::string journalOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "unreadable";
    const QByteArray header = f.read(20);
    if (header.size() < 20)
        return "short";
    if (header[18] == 2 && header[19] == 2)
        return "wal";
    if (header[18] == 1 && header[19] == 1)
        return "delete";
    return "unknown";
}

// The database files of the server are written in the write-ahead log's mode,
// whose files beside the database are the owner's alone as the database is.
TEST(ReadersAndWriters, TheSampleIsWrittenInTheWriteAheadLog) {
    const QString file = freshCopy();
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    auto session = logon(file, QStringLiteral("DEMO"));
    EXPECT_EQ(run(*session, QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio WHERE "
                                           "sequencial_romaneio = 500")),
              "1");
    EXPECT_EQ(journalOf(fixture::SampleFile()), "wal");
    for (const char* beside : {"-wal", "-shm"}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file + QLatin1String(beside)).constData(), &info), 0)
            << beside;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << beside;
    }
}

// A file still in the rollback journal's mode (written by an earlier version)
// moves to the write-ahead log on a logon that finds it alone, and stays as it
// is when another connection is reading it then, or when the session may
// only read.
TEST(ReadersAndWriters, AnOlderFileMovesToTheWriteAheadLogOnALogonThatFindsItAlone) {
    const auto olderFile = [&] {
        const QString file = freshCopy();
        const fixture::Db db(file);
        EXPECT_EQ(db.Text(QStringLiteral("PRAGMA journal_mode = DELETE")), "delete");
        return file;
    };
    struct Case {
        const char* what;
        bool readerOpen;
        bool readOnly;
        const char* mode;
    };
    const Case cases[] = {
        {"alone", false, false, "wal"},
        {"another connection reading", true, false, "delete"},
        {"a read-only session", false, true, "delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = olderFile();
        ASSERT_EQ(journalOf(file), "delete");
        const fixture::Db reader(file);
        sqlite3_stmt* reading = nullptr;
        if (c.readerOpen) {
            ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT * FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\"", -1,
                                         &reading, nullptr),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
        }
        StringList params{QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=DEMO"),
                          QStringLiteral("PASSWORD=") + QString::fromLatin1(kUserPassword)};
        if (c.readOnly)
            params.Add(QStringLiteral("OPEN MODE=READ ONLY"));
        oracle::server::InstallStandIn();
        std::unique_ptr<db::Connection> session;
        ASSERT_NO_THROW(session = db::FindDriver(QStringLiteral("ORACLE"))->Connect(params));
        EXPECT_EQ(run(*session, QStringLiteral("SELECT COUNT(*) FROM korvu_ven.romaneio WHERE "
                                               "sequencial_romaneio = 500")),
                  "1");
        sqlite3_finalize(reading);
        EXPECT_EQ(journalOf(file), c.mode);
    }
}

// --- numbers through the database layer ---------------------------------------

TEST(ExactNumbers, FloatFieldsGetTheNearestDoubleOfTheExactResult) {
    auto c = logon(fixture::SampleFile(), QStringLiteral("DEMO"));
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT COUNT(*) FROM dual WHERE 0.1 + 0.2 = 0.3", "1"},
        {"SELECT 0.1 + 0.2 FROM dual", "0.29999999999999999"}, // the double nearest 0.3
        {"SELECT TO_CHAR(12345678901234567 + 1) FROM dual", "12345678901234568"},
        {"SELECT 1e125 * 100 FROM dual", "ORA-01426: numeric overflow"},
        {"SELECT SUM(peso) - SUM(peso) FROM korvu_ven.item_pedido_lote", "0"},
        {"SELECT TO_CHAR(ROUND(2.675, 2)) FROM dual", "2.68"},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(run(*c, QString::fromLatin1(cs.sql)), QString::fromLatin1(cs.expected)) << cs.sql;
    // Doubles bound from the layer stand for their decimals.
    auto st = c->Prepare(QStringLiteral("SELECT COUNT(*) FROM dual WHERE :a + :b = 0.3"));
    st->Execute({{QStringLiteral("A"), db::FieldType::Float, 0.1},
                 {QStringLiteral("B"), db::FieldType::Float, 0.2}},
                db::ExecuteFor::Rows);
    ASSERT_EQ(st->Columns().size(), 1u);
    FirstCell cell;
    ASSERT_TRUE(st->Fetch(cell));
    EXPECT_EQ(cell.value, "1");
    auto sum = c->Prepare(QStringLiteral("SELECT SUM(peso) FROM korvu_ven.item_pedido_lote"));
    sum->Execute({}, db::ExecuteFor::Rows);
    EXPECT_EQ(sum->Columns()[0].type, db::FieldType::Float);
}

// --- the console ----------------------------------------------------------------

ProgramOutcome console(const QString& file, const QString& user, const QByteArray& input,
                       const QStringList& args = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), QString::fromLatin1(passwordOf(user)));
    return RunProgram(QStringLiteral(EXPEDICAO_HOST_BINARY),
                      QStringList{QStringLiteral("sql"), QStringLiteral("--db"), file,
                                  QStringLiteral("--user"), user} +
                          args,
                      env, input);
}

TEST(Console, KeepsRightsTransactionsAndNumbers) {
    const QByteArray mark =
        "select count(*) n from korvu_ven.romaneio where numero_container = 'TX';\n";
    const QByteArray set = "update korvu_ven.romaneio set numero_container = 'TX' where "
                           "sequencial_romaneio = 500;\n";
    struct Case {
        const char* what;
        const char* user;
        QByteArray input;
        QString out;
        QString err;
        // Then, in a console of its own, what DEMO sees of the mark.
        const char* markAfter;
    };
    const Case cases[] = {
        {"the dictionary is read-only", "RESTRITO",
         "update sys.dba_users set account_status = 'OPEN' where username = 'BLOQUEADO';\n", "",
         "ORA-01031: insufficient privileges\n", "0"},
        {"the hashes are out of reach", "DEMO", "select * from sys.user$;\n", "",
         "ORA-00942: table or view does not exist\n", "0"},
        {"the suite's tables are read-only to its users", "RESTRITO",
         "delete from korvu_ven.romaneio;\n", "", "ORA-01031: insufficient privileges\n", "0"},
        {"without the role there are no suite tables", "DEMO",
         "set role none;\nselect count(*) from korvu_ven.romaneio;\n", "",
         "ORA-00942: table or view does not exist\n", "0"},
        {"ROLLBACK reverts", "SYS", set + "rollback;\n" + mark, "N\n0\n", "", "0"},
        {"the end of the input commits", "SYS", set + mark, "N\n1\n", "", "1"},
        {"a savepoint", "SYS",
         set + "savepoint a;\n" +
             "update korvu_ven.romaneio set numero_container = 'TX' where sequencial_romaneio = "
             "501;\nrollback to a;\n" +
             mark,
         "N\n1\n", "", "1"},
        {"a failed statement does not stop the commit", "SYS", set + "select nada from dual;\n", "",
         "ORA-00904: \"NADA\": invalid identifier\n", "1"},
        {"DDL commits what came before it", "SYS",
         set + "create view sys.v_marca as select 1 x from dual;\nrollback;\n" + mark, "N\n1\n", "",
         "1"},
        {"decimals", "DEMO",
         "select 'eq' x from dual where 0.1 + 0.2 = 0.3;\n"
         "select 12345678901234567 + 1 n, 1/3 t, 0.1 + 0.2 d from dual;\n"
         "select sum(x) s from (select 0.1 x from dual union all select 0.2 from dual);\n",
         "X\neq\n\nN\tT\tD\n12345678901234568\t0.33333333333333333333333333333333333333\t0.3\n\n"
         "S\n0.3\n",
         "", "0"},
        {"overflow", "DEMO", "select 1e125 * 100 n from dual;\n", "",
         "ORA-01426: numeric overflow\n", "0"},
        {"a bare NULL in a compound query", "DEMO",
         "select date '2024-03-05' d from dual union all select null from dual;\n"
         "select null n from dual union all select 5 from dual;\n",
         "D\n05/03/2024 00:00:00\n\n\nN\n\n5\n", "", "0"},
    };
    for (const Case& c : cases) {
        const QString file = freshCopy();
        const ProgramOutcome o = console(file, QString::fromLatin1(c.user), c.input);
        EXPECT_EQ(o.out, c.out) << c.what;
        // A failed statement's message, after the command's name.
        EXPECT_EQ(o.err, c.err.isEmpty() ? c.err : QStringLiteral("expedicao sql: ") + c.err)
            << c.what;
        EXPECT_EQ(o.exitCode, c.err.isEmpty() ? 0 : 1) << c.what;
        const ProgramOutcome after = console(file, QStringLiteral("DEMO"), mark);
        EXPECT_EQ(after.out, QStringLiteral("N\n%1\n").arg(QLatin1String(c.markAfter))) << c.what;
    }
}

TEST(Console, TakesLongListsAndKeepsOraclesLimits) {
    const auto repeat = [](const QString& head, const QString& part, int n, const QString& tail) {
        QString s = head;
        for (int i = 0; i < n; ++i)
            s += part;
        return (s + tail).toUtf8();
    };
    QStringList items;
    for (int i = 0; i < 1001; ++i)
        items << QString::number(i);
    struct Case {
        QByteArray input;
        QString out;
        QString err;
    };
    const Case cases[] = {
        {repeat(QStringLiteral("select 1"), QStringLiteral(" + 1"), 98,
                QStringLiteral(" s from dual;\n")),
         QStringLiteral("S\n99\n"), QString()},
        {repeat(QStringLiteral("select count(*) n from dual where 1 = 0"),
                QStringLiteral(" or 1 = 0"), 999, QStringLiteral(" or 1 = 1;\n")),
         QStringLiteral("N\n1\n"), QString()},
        {repeat(QStringLiteral("select length('a'"), QStringLiteral(" || 'b'"), 999,
                QStringLiteral(") l from dual;\n")),
         QStringLiteral("L\n1000\n"), QString()},
        {QStringLiteral("select 1 x from dual where 1 in (%1);\n")
             .arg(items.join(QLatin1Char(',')))
             .toUtf8(),
         QString(), QStringLiteral("ORA-01795: maximum number of expressions in a list is 1000")},
        {QStringLiteral("select 1 %1 from dual;\n").arg(QString(129, QLatin1Char('a'))).toUtf8(),
         QString(), QStringLiteral("ORA-00972: identifier is too long")},
        {QStringLiteral("select '%1' x from dual;\n").arg(QString(4001, QLatin1Char('x'))).toUtf8(),
         QString(), QStringLiteral("ORA-01704: string literal too long")},
    };
    for (const Case& c : cases) {
        const ProgramOutcome o = console(fixture::SampleFile(), QStringLiteral("DEMO"), c.input);
        EXPECT_EQ(o.out, c.out) << c.input.left(60).toStdString();
        EXPECT_TRUE(c.err.isEmpty() ? o.err.isEmpty()
                                    : o.err.startsWith(QStringLiteral("expedicao sql: ") + c.err))
            << o.err.toStdString();
    }
}

TEST(Console, HelpSaysTheEndOfTheInputCommits) {
    const ProgramOutcome o = console(fixture::SampleFile(), QStringLiteral("DEMO"), QByteArray(),
                                     {QStringLiteral("--help")});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_TRUE(o.out.contains(QLatin1String("commits"))) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QLatin1String("ROLLBACK"))) << o.out.toStdString();
}

} // namespace
