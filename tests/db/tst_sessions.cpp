// Sessions, connection handles and the database component: adoption and
// release of a host's handle, self-opening, closing.
#include "DbFixture.h"
#include "db/Driver.h"
#include "db/Query.h"
#include "db/Session.h"

#include <QFile>

using namespace dbtest;
using db::TDatabase;
using State = db::TDatabase::State;

namespace {

// Runs one statement through a database, for checks.
QString scalar(const QString& alias, const QString& sql,
               const QString& session = QStringLiteral("Default")) {
    // The query is closed when it goes out of scope. Opening it also connects the alias's database
    // if it is not connected yet, so a call can change that database's state. The value comes back
    // as text, which is why counts are compared with strings.
    db::TQuery q;
    q.SetSessionName(session);
    q.SetDatabaseName(alias);
    q.SQL().Add(sql);
    q.Open();
    return q.Fields(0).AsString();
}

// A handle of the Default session is open while a database can adopt it.
bool handleIsOpen(db::DbHandle handle) {
    // The probe releases the handle again when it is destroyed, which does not close the
    // connection, so asking changes nothing for the handle's user. It has no alias and cannot
    // clash with another database.
    TDatabase probe;
    try {
        probe.SetHandle(handle);
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

void exec(const QString& alias, const QString& sql) {
    db::TQuery q;
    q.SetDatabaseName(alias);
    q.SQL().Add(sql);
    q.ExecSQL();
}

TEST(Sessions, DefaultAlwaysExistsAndNamesAreUnique) {
    // The lookup ignores case and returns the session object itself, not a copy, so addresses can
    // be compared.
    EXPECT_EQ(db::TSession::Find(QStringLiteral("default")), &db::TSession::Default());
    EXPECT_EQ(db::TSession::Default().SessionName(), QStringLiteral("Default"));
    {
        // The inner block ends the session's life. Its name is taken out of the register with it,
        // which the last check relies on.
        db::TSession other(QStringLiteral("Other"));
        EXPECT_EQ(db::TSession::Find(QStringLiteral("OTHER")), &other);
        EXPECT_EQ(DatabaseErrorOf([] { db::TSession again(QStringLiteral("other")); }),
                  QStringLiteral("Session 'other' already exists"));
        EXPECT_EQ(DatabaseErrorOf([] { db::TSession again(QStringLiteral("DEFAULT")); }),
                  QStringLiteral("Session 'DEFAULT' already exists"));
    }
    EXPECT_EQ(db::TSession::Find(QStringLiteral("Other")), nullptr);
}

// The tests use two parties: hostHandle is a connection opened outside any database component, as
// a host would hold it, and database1 is the component that borrows it.
class Handoff : public ::testing::Test {
protected:
    void SetUp() override {
        file.Exec(
            QStringLiteral("create table korvu_session (name TEXT, c_value TEXT, n_value INTEGER);"
                           "create table t (x INTEGER); insert into t values (1), (2);"));
        // The handle is opened in the Default session, where database1 lives too. A handle of
        // another session would be refused.
        hostHandle =
            db::OpenHandle(QStringLiteral("Default"), QStringLiteral("SQLITE"), file.Params());
        database1 = MakeDatabase(file);
        // This replaces the parameters that name the file, so database1 can only work through an
        // adopted handle. Tests that want it to open its own connection assign file.Params()
        // first.
        database1->Params().SetText(QStringLiteral("DEFAULT COMPANY=1\r\n"));
        database1->AfterConnect = [this](TDatabase&) { ++afterConnectRuns; };
    }
    void TearDown() override {
        // The adopter goes first, then the connection it borrowed. One test closes the handle
        // itself, and closing it twice throws, so its state is asked before it is closed here.
        database1.reset();
        if (handleIsOpen(hostHandle))
            db::CloseHandle(hostHandle);
    }
    TempDatabase file;
    db::DbHandle hostHandle = nullptr;
    std::unique_ptr<TDatabase> database1;
    int afterConnectRuns = 0;
};

TEST_F(Handoff, AdoptReleaseReplaceParamsAdoptKeepsTheHostsConnection) {
    // The host marks its connection: a TEMP table is seen by that connection only.
    TDatabase host;
    host.SetDatabaseName(QStringLiteral("HostDb"));
    // A handle can be adopted by more than one database: host keeps it while database1 takes and
    // releases it below.
    host.SetHandle(hostHandle);
    // The table stays empty. At the end a count of 0 proves that it is visible; on any other
    // connection the same select would fail for want of the table.
    exec(QStringLiteral("HostDb"), QStringLiteral("create temp table host_mark (v TEXT)"));
    // The n_value column gives the order of the rows read back: SERVER NAME has 1 and LANGUAGE has
    // 2, so they come out in the reverse of the order inserted.
    exec(QStringLiteral("HostDb"),
         QStringLiteral("insert into korvu_session values ('*BDE*LANGUAGE', '3', 2), "
                        "('*BDE*SERVER NAME', 'x', 1)"));

    database1->CloseDataSets();
    database1->Close();
    database1->SetHandle(hostHandle);
    EXPECT_EQ(database1->ConnectionState(), State::Adopted);

    QString text;
    {
        // The block ends the query before the handle is released and the parameters are replaced.
        db::TQuery q;
        q.SetDatabaseName(QStringLiteral("data_base"));
        q.SQL().Add(QStringLiteral("select name, c_value from korvu_session order by n_value"));
        q.Open();
        // Each row becomes one line of a parameter list: the name without its *BDE* mark, an
        // equals sign and the value. The two rows give "SERVER NAME=x" and then "LANGUAGE=3", each
        // with a CR LF.
        for (; !q.Eof(); q.Next())
            text += q.Fields(0).AsString().remove(QStringLiteral("*BDE*")) + QLatin1Char('=') +
                    q.Fields(1).AsString() + QStringLiteral("\r\n");
        // Clearing the text closes the select, so the same query can go on to run the delete.
        q.SQL().Clear();
        q.SQL().Add(QStringLiteral("delete from korvu_session where name like '*BDE*%'"));
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 2);
    }

    // The parameters are locked while a handle is attached, so the order has to be release,
    // replace, adopt again. Releasing leaves the connection open, and the second SetHandle depends
    // on that.
    database1->SetHandle(nullptr);
    EXPECT_EQ(database1->ConnectionState(), State::Detached);
    EXPECT_EQ(database1->Handle(), nullptr);
    database1->Params().SetText(text);
    database1->SetHandle(hostHandle);

    EXPECT_EQ(database1->ConnectionState(), State::Adopted);
    EXPECT_EQ(database1->Handle(), hostHandle);
    // Parameter names are matched without case: the list holds LANGUAGE.
    EXPECT_EQ(database1->Params().Value(QStringLiteral("language")), QStringLiteral("3"));
    EXPECT_EQ(database1->Params().Count(), 2);
    EXPECT_EQ(afterConnectRuns, 0) << "adopting never runs AfterConnect";
    // Still the host's own, open connection.
    EXPECT_EQ(
        scalar(QStringLiteral("Data_Base"), QStringLiteral("select count(*) from temp.host_mark")),
        QStringLiteral("0"));
    // The release by database1 did not disturb the other adopter of the same handle.
    EXPECT_EQ(host.ConnectionState(), State::Adopted);
    EXPECT_EQ(
        scalar(QStringLiteral("HostDb"), QStringLiteral("select count(*) from korvu_session")),
        QStringLiteral("0"));
}

TEST_F(Handoff, AHandleOfAnotherSessionIsRefusedAndLeavesTheDatabaseDetached) {
    db::TSession other(QStringLiteral("Host session"));
    // The handle belongs to no database component, so the test closes it itself at the end, while
    // its session still exists.
    const db::DbHandle foreign =
        db::OpenHandle(QStringLiteral("Host session"), QStringLiteral("SQLITE"), file.Params());

    EXPECT_EQ(DatabaseErrorOf([&] { database1->SetHandle(foreign); }),
              QStringLiteral("Database handle owned by a different session"));
    EXPECT_EQ(database1->ConnectionState(), State::Detached);
    EXPECT_EQ(database1->Handle(), nullptr);

    // Also when it held a handle before.
    database1->SetHandle(hostHandle);
    // The old handle is let go before the new one is checked, so a refusal leaves the database
    // detached and not back on hostHandle.
    EXPECT_THROW(database1->SetHandle(foreign), EDatabaseError);
    EXPECT_EQ(database1->ConnectionState(), State::Detached);
    EXPECT_TRUE(handleIsOpen(hostHandle)) << "releasing never closes the host's connection";
    EXPECT_EQ(afterConnectRuns, 0);
    db::CloseHandle(foreign);
}

TEST_F(Handoff, AnUnknownHandleIsRefusedWithoutBeingTouched) {
    // A pointer that no driver gave out. It has to be recognised by looking it up among the known
    // handles, because what it points to is just an int.
    int notAHandle = 0;
    EXPECT_EQ(DatabaseErrorOf([&] { database1->SetHandle(&notAHandle); }),
              QStringLiteral("Invalid database handle"));
    EXPECT_EQ(database1->ConnectionState(), State::Detached);

    const db::DbHandle stale =
        db::OpenHandle(QStringLiteral("Default"), QStringLiteral("SQLITE"), file.Params());
    // After this the value still looks like a handle but is no longer known. Both adopting it and
    // closing it again give the same error as a pointer that never was one.
    db::CloseHandle(stale);
    EXPECT_EQ(DatabaseErrorOf([&] { database1->SetHandle(stale); }),
              QStringLiteral("Invalid database handle"));
    EXPECT_EQ(DatabaseErrorOf([&] { db::CloseHandle(stale); }),
              QStringLiteral("Invalid database handle"));
}

TEST_F(Handoff, ParamsCanOnlyBeReplacedWhileNoHandleIsAttached) {
    const QString before = database1->Params().Text();
    database1->SetHandle(hostHandle);
    // Replacing the whole list and adding one line are both refused. The same lock holds for a
    // connection the database opened itself, as the Clear below shows.
    EXPECT_THROW(database1->Params().SetText(QStringLiteral("LANGUAGE=2")), EDatabaseError);
    EXPECT_THROW(database1->Params().Add(QStringLiteral("X=1")), EDatabaseError);
    EXPECT_EQ(database1->Params().Text(), before) << "a refused change leaves the list as it was";

    database1->SetHandle(nullptr);
    // The list set up by the fixture names no file, so Open would fail without this.
    database1->Params().Assign(file.Params());
    database1->Open();
    EXPECT_EQ(database1->ConnectionState(), State::SelfOpened);
    EXPECT_THROW(database1->Params().Clear(), EDatabaseError);

    database1->Close();
    database1->Params().SetText(QStringLiteral("LANGUAGE=2"));
    // The list gives its text back with a CR LF after each line, even where the text set had none.
    EXPECT_EQ(database1->Params().Text(), QStringLiteral("LANGUAGE=2\r\n"));
}

TEST_F(Handoff, TheHostClosingItsHandleDetachesTheAdopter) {
    // This has to come before SetHandle, which locks the list. The parameters are needed later,
    // when the database opens a connection of its own.
    database1->Params().Assign(file.Params());
    database1->SetHandle(hostHandle);
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("select x from t"));
    q.Open();
    // Closing the handle reaches through the adopter to its open query, which is closed too. The
    // variable keeps the old value, so TearDown finds the handle closed and leaves it alone.
    db::CloseHandle(hostHandle);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(database1->ConnectionState(), State::Detached);
    EXPECT_EQ(database1->Handle(), nullptr);
    // The next query opens a connection of the database's own.
    q.Open();
    EXPECT_EQ(database1->ConnectionState(), State::SelfOpened);
    // The count is 1 from the database's own logon alone; the adoption before it added nothing.
    EXPECT_EQ(afterConnectRuns, 1);
}

TEST_F(Handoff, AnOwnConnectionCanBeBorrowedButOnlyItsOwnerClosesIt) {
    database1->Params().Assign(file.Params());
    database1->Open();
    TDatabase borrower;
    borrower.SetDatabaseName(QStringLiteral("Borrower"));
    borrower.SetHandle(database1->Handle());
    EXPECT_EQ(scalar(QStringLiteral("Borrower"), QStringLiteral("select count(*) from t")),
              QStringLiteral("2"));
    // A handle that a database opened for itself cannot be closed from outside. The error names
    // the owner, and the connection stays usable.
    EXPECT_EQ(DatabaseErrorOf([&] { db::CloseHandle(database1->Handle()); }),
              QStringLiteral(
                  "Database handle belongs to database 'Data_Base': close that database instead"));
    // Closing by the owner ends the connection for the borrower as well, which drops to Detached
    // instead of keeping a dead handle.
    database1->Close();
    EXPECT_EQ(borrower.ConnectionState(), State::Detached);
}

class SelfOpen : public ::testing::Test {
protected:
    void SetUp() override {
        file.Exec(QStringLiteral("create table t (x INTEGER); insert into t values (1), (2);"));
        database1 = MakeDatabase(file);
    }
    // Each query is allocated on its own, so a returned reference stays valid when the vector
    // grows. The alias is written in capitals to exercise the lookup without case in each test
    // that uses this.
    db::TQuery& query(const QString& sql) {
        auto q = std::make_unique<db::TQuery>();
        q->SetDatabaseName(QStringLiteral("DATA_BASE"));
        q->SQL().Add(sql);
        queries.push_back(std::move(q));
        return *queries.back();
    }
    TempDatabase file;
    std::unique_ptr<TDatabase> database1;
    // Declared last and so destroyed first: the queries go before the database and the file they
    // use.
    std::vector<std::unique_ptr<db::TQuery>> queries;
};

TEST_F(SelfOpen, AQueryOpensTheDatabaseAndAfterConnectRunsOnce) {
    int runs = 0;
    // The handler runs inside the Open of the first query. The statements it executes go through
    // the same alias, so they have to find the new connection as already open; otherwise they
    // would start another logon and run the handler again.
    database1->AfterConnect = [&](TDatabase& sender) {
        ++runs;
        EXPECT_EQ(&sender, database1.get());
        // Work done here runs on the new connection: TEMP tables are per connection.
        exec(QStringLiteral("Data_Base"), QStringLiteral("create temp table role (name TEXT)"));
        exec(QStringLiteral("Data_Base"), QStringLiteral("insert into role values ('KORVU_USER')"));
    };
    // The select can only succeed if the handler has finished before the statement is prepared,
    // because the handler creates the table.
    db::TQuery& a = query(QStringLiteral("select name from temp.role"));
    a.Open();
    EXPECT_EQ(a.Fields(0).AsString(), QStringLiteral("KORVU_USER"));
    EXPECT_EQ(database1->ConnectionState(), State::SelfOpened);
    // Neither a second query nor an explicit Open logs on again while the connection is up, so the
    // count stays at 1.
    query(QStringLiteral("select count(*) from t")).Open();
    database1->Open();
    EXPECT_EQ(runs, 1);

    // The temporary table disappears with the connection. The second run of the handler creates it
    // anew, and without that run the reopened query would not find it.
    database1->Close();
    EXPECT_FALSE(a.Active());
    a.Open();
    EXPECT_EQ(runs, 2) << "a new logon, a new AfterConnect";
}

TEST_F(SelfOpen, AFailureInAfterConnectClosesTheConnectionAndReachesTheQuery) {
    bool refuse = true;
    database1->AfterConnect = [&](TDatabase&) {
        if (refuse)
            throw EDatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role"));
    };
    db::TQuery& q = query(QStringLiteral("select x from t"));
    // The error passes from the handler through the opening of the database to the caller of the
    // query. The connection is dropped on the way, so no later query can use one whose handler did
    // not finish.
    EXPECT_EQ(DatabaseErrorOf([&] { q.Open(); }),
              QStringLiteral("ORA-01979: missing or invalid password for role"));
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(database1->ConnectionState(), State::Detached);
    EXPECT_EQ(database1->Handle(), nullptr);

    // The same query and database are tried again, which shows that the failure left both ready
    // for a full new logon.
    refuse = false;
    q.Open();
    EXPECT_TRUE(q.Active());
}

struct OpenFailure {
    const char* name;
    // Applied to a newly made database before it is opened, while its parameters can still be
    // changed.
    std::function<void(TDatabase&, const TempDatabase&)> set;
    const char* message; // %1 stands for the folder of the test file
};

TEST_F(SelfOpen, AFailedOpenIsADatabaseErrorWithTheDriversMessage) {
    // The file exists, so it passes the check for a missing file and fails only when SQLite reads
    // its first bytes, which are not a database header.
    QFile notADatabase(file.Folder() + QStringLiteral("/garbage.db"));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write(QByteArray(4096, 'x'));
    notADatabase.close();

    const OpenFailure cases[] = {
        {"unknown driver",
         [](TDatabase& d, const TempDatabase&) { d.SetDriverName(QStringLiteral("NOPE")); },
         "Unknown database driver 'NOPE'"},
        {"no driver", [](TDatabase& d, const TempDatabase&) { d.SetDriverName(QString()); },
         "Database 'Data_Base' names no driver"},
        {"no file named",
         [](TDatabase& d, const TempDatabase&) {
             // SetText replaces the whole list, so the SERVER NAME that MakeDatabase set is gone.
             d.Params().SetText(QStringLiteral("USER NAME=KORVU\r\nPASSWORD=secret99"));
         },
         "No database file given: set the SERVER NAME parameter"},
        {"missing file",
         [](TDatabase& d, const TempDatabase& f) {
             // By default SQLite creates a file that does not exist, so a mistyped path would give
             // an empty database. The driver has to refuse it first, and the last check of the
             // test confirms that no file appeared.
             d.Params().SetText(
                 QStringLiteral("SERVER NAME=%1/none.db\r\nPASSWORD=secret99").arg(f.Folder()));
         },
         "Cannot open database '%1/none.db': the file does not exist"},
        {"not a database",
         [](TDatabase& d, const TempDatabase& f) {
             d.Params().SetText(QStringLiteral("SERVER NAME=%1/garbage.db").arg(f.Folder()));
         },
         "Cannot open database '%1/garbage.db': file is not a database"},
        {"bad open mode",
         [](TDatabase& d, const TempDatabase&) {
             // Add keeps the valid SERVER NAME, so the mode is the only thing wrong. The message
             // shows the value in capitals, not as it was written.
             d.Params().Add(QStringLiteral("OPEN MODE=sometimes"));
         },
         "Unknown OPEN MODE 'SOMETIMES': use READ/WRITE or READ ONLY"},
    };
    for (const OpenFailure& c : cases) {
        // The old database has to release its alias first. Assigning directly would build the new
        // one while the old one still holds the name, and that is refused as a duplicate.
        database1.reset();
        database1 = MakeDatabase(file);
        int runs = 0;
        database1->AfterConnect = [&](TDatabase&) { ++runs; };
        c.set(*database1, file);
        db::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("select 1"));
        EXPECT_EQ(DatabaseErrorOf([&] { q.Open(); }),
                  QString::fromUtf8(c.message).replace(QStringLiteral("%1"), file.Folder()))
            << c.name;
        EXPECT_EQ(database1->ConnectionState(), State::Detached) << c.name;
        // A logon that failed must not run the handler, which would have no connection to work on.
        EXPECT_EQ(runs, 0) << c.name;
        EXPECT_FALSE(q.Active()) << c.name;
    }
    EXPECT_FALSE(QFile::exists(file.Folder() + QStringLiteral("/none.db"))) << "never created";
}

// A driver's failure reaches the caller as the driver wrote it: nothing in it
// is masked afterwards, so a password that happens to equal a piece of the
// message (here a piece of the path) neither garbles it nor shows where it
// stood.
TEST_F(SelfOpen, AFailureKeepsTheDriversWordsWhateverThePassword) {
    database1->Params().SetText(
        QStringLiteral("SERVER NAME=%1/none.db\r\nPASSWORD=none").arg(file.Folder()));
    const QString expected =
        QStringLiteral("Cannot open database '%1/none.db': the file does not exist")
            .arg(file.Folder());
    EXPECT_EQ(DatabaseErrorOf([&] { database1->Open(); }), expected);
    // Opening a bare handle gives the same message as opening through the component, with nothing
    // added by either path.
    EXPECT_EQ(DatabaseErrorOf([&] {
                  db::OpenHandle(QStringLiteral("Default"), database1->DriverName(),
                                 database1->Params());
              }),
              expected);
}

TEST_F(SelfOpen, CloseDataSetsClosesEveryOpenQueryAndKeepsTheConnection) {
    db::TQuery& a = query(QStringLiteral("select x from t"));
    db::TQuery& b = query(QStringLiteral("select x from t where x > 1"));
    // Never opened: closing the data sets has to pass over it without an error.
    db::TQuery& idle = query(QStringLiteral("select 1"));
    int closedSignals = 0;
    QObject::connect(&a, &db::TQuery::Closed, [&] { ++closedSignals; });
    a.Open();
    b.Open();
    database1->CloseDataSets();
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    EXPECT_FALSE(idle.Active());
    EXPECT_EQ(closedSignals, 1);
    EXPECT_EQ(database1->ConnectionState(), State::SelfOpened);
    // The query was closed but not detached from its alias, so it opens again on the connection
    // that was kept. Only the value 2 is above 1, hence one row.
    b.Open();
    EXPECT_EQ(b.RecordCount(), 1);
}

TEST_F(SelfOpen, DestroyingTheDatabaseClosesItsQueries) {
    db::TQuery& q = query(QStringLiteral("select x from t"));
    q.Open();
    // The query outlives its database here. It is closed by the destruction, and its next Open
    // looks the alias up afresh and reports it in the query's own spelling.
    database1.reset();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(DatabaseErrorOf([&] { q.Open(); }), QStringLiteral("Database 'DATA_BASE' not found"));
}

TEST_F(SelfOpen, DestroyingAnOpenQueryUnregistersIt) {
    {
        db::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("select x from t"));
        q.Open();
    }
    database1->CloseDataSets(); // would reach the freed query otherwise
    database1->Close();
    EXPECT_EQ(database1->ConnectionState(), State::Detached);
}

TEST(Databases, AliasesAreMatchedWithoutCaseWithinTheirSession) {
    TempDatabase file;
    file.Exec(QStringLiteral("create table t (x INTEGER); insert into t values (7);"));
    auto first = MakeDatabase(file);
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("DEFAULT"), QStringLiteral("data_BASE")),
              first.get());
    EXPECT_EQ(DatabaseErrorOf([&] { MakeDatabase(file, QStringLiteral("DATA_BASE")); }),
              QStringLiteral("Duplicate database name 'DATA_BASE' in session 'Default'"));

    db::TSession other(QStringLiteral("Other"));
    TDatabase second;
    // The session is set before the name. In the other order the name would be claimed in the
    // Default session, where it is already taken by first.
    second.SetSessionName(QStringLiteral("Other"));
    second.SetDatabaseName(QStringLiteral("Data_Base"));
    second.SetDriverName(QStringLiteral("SQLITE"));
    second.Params().Assign(file.Params());
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("other"), QStringLiteral("data_base")),
              &second);
    EXPECT_EQ(scalar(QStringLiteral("data_base"), QStringLiteral("select x from t"),
                     QStringLiteral("Other")),
              QStringLiteral("7"));
    EXPECT_EQ(second.ConnectionState(), State::SelfOpened);
    // Both databases carry the same alias, so a lookup that ignored the session could have
    // connected this one instead.
    EXPECT_EQ(first->ConnectionState(), State::Detached);

    EXPECT_THROW(second.SetDatabaseName(QStringLiteral("Renamed")), EDatabaseError)
        << "not while connected";
    // The refused setting leaves the old value in place, as the next check shows.
    EXPECT_THROW(second.SetLoginPrompt(true), EDatabaseError);
    EXPECT_FALSE(second.LoginPrompt());
}

TEST(Databases, EndingASessionClosesItsDatabasesAndHandles) {
    TempDatabase file;
    // Created on the heap so that it can be ended while the database that belongs to it still
    // exists.
    auto* session = new db::TSession(QStringLiteral("Short"));
    TDatabase database;
    database.SetSessionName(QStringLiteral("Short"));
    database.SetDriverName(QStringLiteral("SQLITE"));
    database.Params().Assign(file.Params());
    database.Open();
    // This handle belongs to the session alone. No database would close it, so the session has to
    // do so when it ends.
    const db::DbHandle loose =
        db::OpenHandle(QStringLiteral("short"), QStringLiteral("SQLITE"), file.Params());
    delete session;
    EXPECT_EQ(database.ConnectionState(), State::Detached);
    // The handle was closed together with its session, so closing it again is refused as for any
    // handle no longer known.
    EXPECT_THROW(db::CloseHandle(loose), EDatabaseError);
    // The database keeps only its session's name in use and looks it up at each Open, so it fails
    // with an error instead of reaching the deleted session.
    EXPECT_EQ(DatabaseErrorOf([&] { database.Open(); }),
              QStringLiteral("Session 'Short' not found"));
    EXPECT_EQ(DatabaseErrorOf([&] {
                  db::OpenHandle(QStringLiteral("Short"), QStringLiteral("SQLITE"), file.Params());
              }),
              QStringLiteral("Session 'Short' not found"));
}

} // namespace
