// The SQLite driver core as a dialect builds on it: logon check, translation
// and its cache, parameter feeding, column overrides, native steps, blocks of
// several steps, error mapping. And the pass-through driver's own parameters.
#include "DbFixture.h"
#include "db/Query.h"
#include "db/SqliteDriver.h"

#include <QRegularExpression>
#include <sqlite3.h>

using namespace dbtest;
using db::FieldType;

namespace {

// A small dialect in the manner of a server stand-in.
struct DialectStats {
    // Counts calls of Translate, so a statement served from the cache leaves it unchanged. It
    // belongs to the driver, and the dialects the driver creates add to the same number.
    int translations = 0;
};

// What one logon remembers between statements. Each TestDialect holds its own, and both the native
// steps and the SQL function session_role() work on that same object.
struct SessionState {
    QString role;
    double company = 0;
};

// Reads the role at the moment the SQL runs: the user data is the address of the dialect's state,
// not a copy, so a role set by an earlier step is visible at once.
void sessionRole(sqlite3_context* context, int, sqlite3_value**) {
    auto* state = static_cast<SessionState*>(sqlite3_user_data(context));
    const QByteArray role = state->role.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before this call returns. The byte array is
    // local, so a pointer kept past the return would dangle.
    sqlite3_result_text(context, role.constData(), static_cast<int>(role.size()), SQLITE_TRANSIENT);
}

class TestDialect : public db::SqliteDialect {
public:
    // Registers session_role() on this one connection and hands SQLite the address of state_. The
    // dialect must therefore stay at the same address while the function can be called; it is
    // created on the heap and only its owning pointer moves.
    TestDialect(sqlite3* db, QString user, DialectStats* stats)
        : user_(std::move(user)), stats_(stats) {
        sqlite3_create_function(db, "session_role", 0, SQLITE_UTF8, &state_, sessionRole, nullptr,
                                nullptr);
    }

    // Turns one statement into steps in one of three ways: SET ROLE gives one native step, a BEGIN
    // block gives one step per call, and anything else gives one SQL step rewritten by the markers
    // found in its comments. Nothing is executed here; errors meant for run time are thrown from
    // inside the steps.
    db::SqliteTranslation Translate(const QString& sql,
                                    const std::vector<db::SqliteParam>& params) override {
        // Counted before any branch, so a translation of whatever shape adds exactly one.
        ++stats_->translations;
        db::SqliteTranslation tr;
        // The marker lets a test ask for a fresh translation at each opening, whatever the
        // parameter types are.
        tr.cacheable = !sql.contains(QStringLiteral("/*NOCACHE*/"));
        const QString text = sql.trimmed();
        if (text.startsWith(QStringLiteral("SET ROLE "))) {
            tr.steps.push_back(setRole(text));
            return tr;
        }
        // The body starts after the six characters of "BEGIN " and ends before the last "END;".
        // For "BEGIN FAIL; END;" the end mark is at 12, so six characters are taken: "FAIL; ".
        if (text.startsWith(QStringLiteral("BEGIN "))) {
            const QString body = text.mid(6, text.lastIndexOf(QStringLiteral("END;")) - 6);
            // The split is made at each semicolon without looking at quotes, so a call inside a
            // block must not contain one in its text.
            for (const QString& part : body.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString call = part.trimmed();
                // SkipEmptyParts drops pieces of length zero but not blanks. "FAIL; " gives "FAIL"
                // and " ", and the second becomes empty only after trimming.
                if (call.isEmpty())
                    continue;
                db::SqliteStep step;
                if (call == QLatin1String("FAIL"))
                    step.native = [](db::SqliteStepContext&) {
                        // Thrown when the step runs, not while translating, so the steps before it
                        // have already changed the table and the driver has something to roll
                        // back.
                        throw EDatabaseError(QStringLiteral("ORA-20001: forced"), 20001);
                    };
                else if (call.startsWith(QStringLiteral("SET_EMPRESA")))
                    step.native = [this](db::SqliteStepContext& c) {
                        // The value goes from the named parameter straight into the session state
                        // and no SQL is run. The call is recognised by its beginning alone; what
                        // stands between its brackets is not parsed, the parameter name is fixed
                        // here.
                        state_.company = c.Find(QStringLiteral("empresa"))->value.toDouble();
                    };
                else
                    step.sql = call;
                tr.steps.push_back(step);
            }
            return tr;
        }
        db::SqliteStep step;
        step.sql = text;
        // SQLite has no DUAL table, so the clause is cut out in any letter case along with the
        // white space before it: "select 1 as P from dual" becomes "select 1 as P".
        step.sql.remove(QRegularExpression(QStringLiteral("\\s+FROM DUAL"),
                                           QRegularExpression::CaseInsensitiveOption));
        // Tests that the driver feeds by the step's own list and not by the order in the query's
        // text. "select :A as A, :B as B" becomes "select ?2 as A, ?1 as B", and the list B, A
        // then says which value goes to ?1 and which to ?2.
        if (text.contains(QStringLiteral("/*SWAP*/"))) {
            // SQLite parameter 1 is fed by B, 2 by A.
            step.sql.replace(QStringLiteral(":A"), QStringLiteral("?2"))
                .replace(QStringLiteral(":B"), QStringLiteral("?1"));
            step.parameters = {QStringLiteral("B"), QStringLiteral("A")};
        }
        if (text.contains(QStringLiteral("/*TYPED*/"))) {
            // Both lists are shorter than the three columns of the test's query on purpose: a
            // column past the end of a list must keep its own type or name.
            step.columnTypes = {FieldType::Float, FieldType::DateTime};
            step.columnNames = {QStringLiteral("X_UP")};
        }
        // The translation may depend on the parameters' types.
        if (!params.empty() && params.front().type == FieldType::Date)
            step.sql.replace(QStringLiteral("/*KIND*/"), QStringLiteral("'date' AS KIND,"));
        else
            step.sql.replace(QStringLiteral("/*KIND*/"), QStringLiteral("'other' AS KIND,"));
        tr.steps.push_back(step);
        return tr;
    }

    // Follows the Oracle rule that an empty string is NULL. The type stays String and just the
    // value is replaced; null and zero-length strings both count as empty.
    void AdjustValue(db::BoundValue& value) override {
        if (value.type == FieldType::String && value.value.toString().isEmpty())
            value.value = QVariant();
    }

    // Chooses by the start of the message: a missing table gets the server's wording and number, a
    // text already in the server's form keeps its wording, and the rest goes to the base class.
    EDatabaseError MapError(int extendedCode, const QString& message) override {
        if (message.startsWith(QStringLiteral("no such table")))
            return EDatabaseError(QStringLiteral("ORA-00942: table or view does not exist"), 942);
        // The five digits after "ORA-" become the error code, so "ORA-20001: forced" gives 20001
        // and "ORA-00942" gives 942, the leading zeros being lost in the conversion.
        if (message.startsWith(QStringLiteral("ORA-")))
            return EDatabaseError(message, message.mid(4, 5).toInt());
        return db::SqliteDialect::MapError(extendedCode, message);
    }

    QString UserName() const override { return user_.toUpper(); }

    SessionState& State() { return state_; }

private:
    // The text is parsed now but judged later. The step carries the role name and the verdict, so
    // a refusal appears as an error of running the statement, not of translating it.
    db::SqliteStep setRole(const QString& text) {
        static const QRegularExpression pattern(
            QStringLiteral("^SET ROLE (\\w+) IDENTIFIED BY (\\w+)$"));
        const QRegularExpressionMatch m = pattern.match(text);
        db::SqliteStep step;
        const QString role = m.captured(1);
        // A text that does not fit the pattern has empty captures and is refused by the same path
        // as a wrong password.
        const bool accepted = m.hasMatch() && m.captured(2) == QLatin1String("ROLEPW");
        // Role and verdict are captured by value because the step runs after this method has
        // returned. The dialect is captured by pointer, since the role must land in this
        // connection's state.
        step.native = [this, role, accepted](db::SqliteStepContext&) {
            if (!accepted)
                throw EDatabaseError(
                    QStringLiteral("ORA-01979: missing or invalid password for role"), 1979);
            state_.role = role;
        };
        return step;
    }

    QString user_;
    // Owned by the driver, which must outlive its dialects.
    DialectStats* stats_;
    SessionState state_;
};

class TestDriver : public db::SqliteDriver {
public:
    DialectStats stats;
    // The dialect of the newest connection, not owned. Each new connection overwrites it, so a
    // test that needs an earlier dialect has to save the pointer first, and it is valid only while
    // that connection lives.
    TestDialect* last = nullptr;

protected:
    // The logon check happens here: an exception refuses the connection. The user name is compared
    // without regard to case, the password exactly. Ownership of the dialect passes to the caller
    // and last keeps a plain pointer.
    std::unique_ptr<db::SqliteDialect> CreateDialect(sqlite3* db,
                                                     const StringList& params) override {
        if (params.Value(QStringLiteral("USER NAME"))
                    .compare(QLatin1String("korvu"), Qt::CaseInsensitive) != 0 ||
            params.Value(QStringLiteral("PASSWORD")) != QLatin1String("pw"))
            throw EDatabaseError(
                QStringLiteral("ORA-01017: invalid username/password; logon denied"), 1017);
        sqlite3_exec(db, "create temp table session_rows (name TEXT)", nullptr, nullptr, nullptr);
        auto dialect =
            std::make_unique<TestDialect>(db, params.Value(QStringLiteral("USER NAME")), &stats);
        last = dialect.get();
        return dialect;
    }
    // Gives a failure to open the file the server's number and prefix and keeps the core's own
    // text behind it.
    EDatabaseError OpenError(const QString& message) const override {
        return EDatabaseError(QStringLiteral("ORA-12154: ") + message, 12154);
    }
};

class Dialect : public ::testing::Test {
protected:
    // The driver is registered before the database is given its name. It is registered in capitals
    // and asked for in small letters, so each test here also relies on driver names ignoring case.
    void SetUp() override {
        file.Exec(QStringLiteral("create table t (n INTEGER, s TEXT)"));
        driver = std::make_shared<TestDriver>();
        db::RegisterDriver(QStringLiteral("TESTORA"), driver);
        database = MakeDatabase(file);
        database->SetDriverName(QStringLiteral("testora"));
        database->Params().SetValue(QStringLiteral("USER NAME"), QStringLiteral("korvu"));
        database->Params().SetValue(QStringLiteral("PASSWORD"), QStringLiteral("pw"));
    }
    void TearDown() override {
        // The database goes first, so that its connection is closed before the driver is taken off
        // the register with a null pointer.
        database.reset();
        db::RegisterDriver(QStringLiteral("TESTORA"), nullptr);
    }
    // Reuses the fixture's single query object. The references a test gets from two calls are the
    // same object, and the second call closes the first result and replaces its text.
    db::TQuery& query(const QString& sql) {
        q.Close();
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(sql);
        return q;
    }
    // Declared first and so destroyed last, after the members that may still have the file in use.
    TempDatabase file;
    std::shared_ptr<TestDriver> driver;
    std::unique_ptr<db::TDatabase> database;
    db::TQuery q;
};

TEST_F(Dialect, ChecksTheLogonAndReportsOpenErrorsInItsOwnWords) {
    database->Close();
    database->Params().SetValue(QStringLiteral("PASSWORD"), QStringLiteral("wrong"));
    const QString refused = DatabaseErrorOf([&] { database->Open(); });
    EXPECT_EQ(refused, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    // A refused logon must leave no half-open connection behind.
    EXPECT_EQ(database->ConnectionState(), db::TDatabase::State::Detached);

    // The right password is put back so that the next failure can come only from the file. It also
    // shows that a missing file is an error and is not created silently.
    database->Params().SetValue(QStringLiteral("PASSWORD"), QStringLiteral("pw"));
    database->Params().SetValue(QStringLiteral("SERVER NAME"),
                                file.Folder() + QStringLiteral("/gone.db"));
    EXPECT_TRUE(DatabaseErrorOf([&] {
                    database->Open();
                }).startsWith(QStringLiteral("ORA-12154: Cannot open database")));

    // With the path restored the same database object connects, so two failed attempts have not
    // spoiled it. The name comes back in capitals although it was given in small letters.
    database->Params().SetValue(QStringLiteral("SERVER NAME"), file.Path());
    EXPECT_EQ(database->EnsureConnection().UserName(), QStringLiteral("KORVU"));
}

TEST_F(Dialect, TranslationsAreCachedByTextAndParameterTypes) {
    db::TQuery& x = query(QStringLiteral("select /*KIND*/ :P as P from dual"));
    x.ParamByName(QStringLiteral("P")).SetAsDate(QDate(2024, 1, 2));
    x.Open();
    EXPECT_EQ(x.FieldByName(QStringLiteral("KIND")).AsString(), QStringLiteral("date"));
    // Same text and same parameter type, so reopening must find the first translation and leave
    // the counter at 1.
    x.Close();
    x.Open();
    EXPECT_EQ(driver->stats.translations, 1);

    x.Close();
    // Going from Date to Float changes the SQL this dialect produces. If the cache looked at the
    // text alone, KIND would still say "date".
    x.ParamByName(QStringLiteral("P")).SetAsFloat(2);
    x.Open();
    EXPECT_EQ(x.FieldByName(QStringLiteral("KIND")).AsString(), QStringLiteral("other"));
    EXPECT_EQ(driver->stats.translations, 2);

    db::TQuery other; // another query with the same text and types shares the translation
    other.SetDatabaseName(QStringLiteral("Data_Base"));
    other.SQL().SetText(x.SQL().Text());
    // The value differs from the first query's (3 against 2) while the type is equal: values are
    // no part of what the cache compares.
    other.ParamByName(QStringLiteral("P")).SetAsFloat(3);
    other.Open();
    EXPECT_EQ(driver->stats.translations, 2);

    // Two openings of a statement that may not be cached add two to the count, from 2 to 4.
    db::TQuery& fresh = query(QStringLiteral("select 1 as X /*NOCACHE*/"));
    fresh.Open();
    fresh.Close();
    fresh.Open();
    EXPECT_EQ(driver->stats.translations, 4);
}

TEST_F(Dialect, FeedsParametersByPositionAndOverridesColumns) {
    db::TQuery& x = query(QStringLiteral("select :A as A, :B as B /*SWAP*/"));
    // The names are given in small letters while the text has :A and :B, so the lookup must ignore
    // case. Feeding in text order would put "second" in column A.
    x.ParamByName(QStringLiteral("a")).SetAsString(QStringLiteral("first"));
    x.ParamByName(QStringLiteral("b")).SetAsString(QStringLiteral("second"));
    x.Open();
    EXPECT_EQ(x.FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("first"));
    EXPECT_EQ(x.FieldByName(QStringLiteral("B")).AsString(), QStringLiteral("second"));

    // Column 0 gets a new name and becomes 7.0, column 1 has a type but no new name, and column 2
    // has neither. 86400 is the number of seconds in a day, so the second column reads as 2
    // January 1970.
    db::TQuery& y = query(QStringLiteral("select 7 as x, 86400 as d, 'z' as z /*TYPED*/"));
    y.Open();
    EXPECT_EQ(y.Fields(0).FieldName(), QStringLiteral("X_UP"));
    EXPECT_EQ(y.Fields(0).DataType(), FieldType::Float);
    EXPECT_EQ(y.Fields(0).AsVariant(), QVariant(7.0));
    EXPECT_EQ(y.Fields(1).FieldName(), QStringLiteral("d"));
    EXPECT_EQ(y.Fields(1).AsDateTime(), db::WallClock(QDate(1970, 1, 2)));
    EXPECT_EQ(y.Fields(2).DataType(), FieldType::String) << "no override: the usual rules";
}

TEST_F(Dialect, NativeStepsKeepPerConnectionState) {
    // No SQL text is sent for this statement; its effect can be seen only through session_role()
    // on the same connection.
    query(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY ROLEPW")).ExecSQL();
    db::TQuery& x = query(QStringLiteral("select session_role() as R from dual"));
    x.Open();
    EXPECT_EQ(x.Fields(0).AsString(), QStringLiteral("KORVU_USER"));

    const QString refused = DatabaseErrorOf(
        [&] { query(QStringLiteral("SET ROLE KORVU_ADMIN IDENTIFIED BY X")).ExecSQL(); });
    EXPECT_EQ(refused, QStringLiteral("ORA-01979: missing or invalid password for role"));
    EXPECT_FALSE(refused.contains(QStringLiteral(" X"))) << "the statement text is not echoed";

    // Another connection has its own state.
    TestDialect* first = driver->last;
    // Opening the second connection makes driver->last point to its dialect, which is why the
    // first one is saved before this call.
    const db::DbHandle second =
        db::OpenHandle(QStringLiteral("Default"), QStringLiteral("TESTORA"), database->Params());
    db::TDatabase other;
    other.SetDatabaseName(QStringLiteral("Other"));
    other.SetHandle(second);
    db::TQuery y;
    y.SetDatabaseName(QStringLiteral("Other"));
    y.SQL().Add(QStringLiteral("select session_role() as R"));
    y.Open();
    EXPECT_EQ(y.Fields(0).AsString(), QString());
    y.Close();
    // The handle was opened by the test, so the test detaches it from the database object and then
    // closes it, in that order.
    other.SetHandle(nullptr);
    db::CloseHandle(second);

    // The password is right here, so running the step would set the role to OTHER. The old role in
    // the next check proves that Open refuses a statement without rows before its native step
    // starts.
    EXPECT_EQ(DatabaseErrorOf(
                  [&] { query(QStringLiteral("SET ROLE OTHER IDENTIFIED BY ROLEPW")).Open(); }),
              QStringLiteral("The statement returns no rows: run it with ExecSQL"));
    EXPECT_EQ(first->State().role, QStringLiteral("KORVU_USER")) << "refused before anything ran";
}

TEST_F(Dialect, ABlockOfStepsRunsAsOneAndFailsAsOne) {
    db::TQuery& block =
        query(QStringLiteral("BEGIN insert into t values (1, 'a'); SET_EMPRESA(:empresa); insert "
                             "into t values (:N, :S); END;"));
    // The three values belong to the block as a whole; each step takes those it names. EMPRESA is
    // used by the native step, N and S by the last insert.
    block.ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(12);
    block.ParamByName(QStringLiteral("N")).SetAsInteger(2);
    block.ParamByName(QStringLiteral("S")).SetAsString(QString());
    block.ExecSQL();
    // The sum over the steps: one row from each insert and nothing from the native step between
    // them.
    EXPECT_EQ(block.RowsAffected(), 2);
    EXPECT_EQ(driver->last->State().company, 12);
    // count(*) sees both rows, while count(s) passes over NULL, hence 2/1. An empty string stored
    // as it is would give 2/2.
    EXPECT_EQ(file.Scalar(QStringLiteral("select count(*) || '/' || count(s) from t")),
              QStringLiteral("2/1"))
        << "the empty text became NULL";

    // One row is added and one deleted before the failure, so both kinds of change have to be
    // undone: 3 must be gone and 1 must be back.
    db::TQuery& failing = query(QStringLiteral(
        "BEGIN insert into t values (3, 'c'); delete from t where n = 1; FAIL; END;"));
    const QString message = DatabaseErrorOf([&] { failing.ExecSQL(); });
    EXPECT_EQ(message, QStringLiteral("ORA-20001: forced"));
    EXPECT_EQ(
        file.Scalar(QStringLiteral("select group_concat(n) from (select n from t order by n)")),
        QStringLiteral("1,2"))
        << "the block's earlier steps were rolled back";

    // A failing SQL step inside a block rolls back too, with the mapped message.
    db::TQuery& missing = query(QStringLiteral(
        "BEGIN insert into t values (4, 'd'); insert into nowhere values (1); END;"));
    // Caught by hand because the error code is checked along with the message.
    try {
        missing.ExecSQL();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ORA-00942: table or view does not exist"));
        EXPECT_EQ(e.ErrorCode(), 942);
    }
    EXPECT_EQ(file.Scalar(QStringLiteral("select count(*) from t")), QStringLiteral("2"));
}

TEST_F(Dialect, BlocksLeaveOtherOpenQueriesReadingOn) {
    // Enough rows that the reader cannot have fetched everything after moving ten rows on.
    file.Exec(QStringLiteral(
        "with recursive c(i) as (select 1 union all select i + 1 from c where i < 500)"
        " insert into t select i, 'x' from c;"));
    db::TQuery reader;
    reader.SetDatabaseName(QStringLiteral("Data_Base"));
    reader.SQL().Add(QStringLiteral("select n from t"));
    reader.Open();
    reader.MoveBy(10);
    // If the reader had already fetched everything, the blocks below could not disturb it and the
    // test would prove nothing.
    ASSERT_FALSE(reader.FetchedAll());

    query(QStringLiteral("BEGIN insert into t values (1000, 'y'); SET_EMPRESA(:empresa); END;"))
        .ParamByName(QStringLiteral("EMPRESA"))
        .SetAsFloat(3);
    q.ExecSQL();
    // The rollback is the harder case: it has to undo this block's insert while another statement
    // on the same connection is half read.
    EXPECT_THROW(
        query(QStringLiteral("BEGIN insert into t values (2000, 'z'); FAIL; END;")).ExecSQL(),
        EDatabaseError);

    // Starts from the rows already passed and counts the rest. The lower bound of 500 leaves open
    // whether the reader also meets row 1000, which was inserted while it was reading.
    int rows = reader.RecNo();
    for (reader.Next(); !reader.Eof(); reader.Next())
        ++rows;
    EXPECT_GE(rows, 500) << "the reader was not cut short";
    EXPECT_EQ(file.Scalar(QStringLiteral("select count(*) from t where n >= 1000")),
              QStringLiteral("1"));
}

TEST_F(Dialect, MapsErrorsAndAdjustsValues) {
    db::TQuery& x = query(QStringLiteral("select * from korvu_ven.pedido"));
    try {
        x.Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ORA-00942: table or view does not exist"));
        EXPECT_EQ(e.ErrorCode(), 942);
    }
    // The value is adjusted for a plain select as well as for the inserts of a block: "is null"
    // gives 1 only if the empty text was bound as NULL.
    db::TQuery& y = query(QStringLiteral("select :S is null as EMPTY_IS_NULL"));
    y.ParamByName(QStringLiteral("S")).SetAsString(QString());
    y.Open();
    EXPECT_EQ(y.Fields(0).AsInteger(), 1);
}

TEST(PassThroughDriver, OpenModesAndFileParameters) {
    TempDatabase file;
    file.Exec(QStringLiteral("create table t (n INTEGER); insert into t values (1);"));
    db::TDatabase database;
    database.SetDatabaseName(QStringLiteral("ro"));
    database.SetDriverName(QStringLiteral("sqlite"));
    // The key is in small letters and the value has uneven spaces, and the mode must still be
    // recognised. The refused insert below shows that it was.
    database.Params().SetText(
        QStringLiteral("DATABASE NAME=%1\r\nopen mode= read  only ").arg(file.Path()));
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("RO"));
    q.SQL().Add(QStringLiteral("select count(*) from t"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    q.SQL().SetText(QStringLiteral("insert into t values (2)"));
    // This is SQLite's own wording: the pass-through driver has no dialect to rewrite it.
    EXPECT_EQ(DatabaseErrorOf([&] { q.ExecSQL(); }),
              QStringLiteral("attempt to write a readonly database"));
    EXPECT_EQ(database.EnsureConnection().UserName(), QString());
}

TEST(PassThroughDriver, AStatementOutlivingItsConnectionFailsCleanly) {
    TempDatabase file;
    const auto driver = db::FindDriver(QStringLiteral("SQLITE"));
    ASSERT_NE(driver, nullptr);
    auto connection = driver->Connect(file.Params());
    EXPECT_EQ(connection->UserName(), QStringLiteral("tester"));
    auto statement = connection->Prepare(QStringLiteral("select 1"));
    // Run once while the connection is alive, so the later failure is due to the lost connection
    // and not to a bad statement.
    statement->Execute({}, db::ExecuteFor::Rows);
    connection.reset();
    EXPECT_EQ(DatabaseErrorOf([&] { statement->Execute({}, db::ExecuteFor::Rows); }),
              QStringLiteral("The connection of this statement is closed"));
}

// Counts the rows a statement delivers.
class CountingSink : public db::RowSink {
public:
    // Each value delivered adds one, NULLs included, so a row of two columns adds two.
    int cells = 0;
    void AddNull() override { ++cells; }
    void AddInteger(qint64) override { ++cells; }
    void AddFloat(double) override { ++cells; }
    void AddText(const char*, qsizetype) override { ++cells; }
    void AddDateTime(qint64) override { ++cells; }
    void AddBlob(const void*, qsizetype) override { ++cells; }
};

TEST(PassThroughDriver, AStatementOfUnknownKindIsOpenedOrRunAsWhatItIs) {
    TempDatabase file;
    file.Exec(QStringLiteral("create table t (n INTEGER); insert into t values (1), (2), (3);"));
    auto connection = db::FindDriver(QStringLiteral("SQLITE"))->Connect(file.Params());

    auto select = connection->Prepare(QStringLiteral("select n, n * 2 from t where n > :M"));
    // No purpose is passed to Execute, so the driver must find out for itself that this statement
    // has rows. With M = 1 the rows 2 and 3 remain, and two columns each make four cells.
    select->Execute({{QStringLiteral("M"), FieldType::Integer, QVariant(1LL)}});
    ASSERT_EQ(select->Columns().size(), 2u);
    CountingSink sink;
    while (select->Fetch(sink)) {
    }
    EXPECT_EQ(sink.cells, 4);

    // Rows 1 and 2 become 11 and 12 and 3 stays, which gives the sum 26. The statement has no
    // columns, so it is run to its end by Execute.
    auto update = connection->Prepare(QStringLiteral("update t set n = n + 10 where n < 3"));
    update->Execute({});
    EXPECT_TRUE(update->Columns().empty());
    EXPECT_EQ(update->RowsAffected(), 2);
    EXPECT_EQ(file.Scalar(QStringLiteral("select sum(n) from t")), QStringLiteral("26"));
}

TEST(PassThroughDriver, DeclaredTypes) {
    struct Case {
        const char* declared;
        FieldType type;
    };
    // The pairs vary case, inner spaces and size to show that these do not matter. Date and
    // timestamp both give DateTime, and an unlisted, empty or null declaration gives Unknown
    // rather than an error.
    const Case cases[] = {
        {"INTEGER", FieldType::Integer},
        {"bigint", FieldType::Integer},
        {"NUMBER(10,2)", FieldType::Float},
        {" number ( 10 , 2 ) ", FieldType::Float},
        {"varchar2(40)", FieldType::String},
        {"CHAR(1)", FieldType::String},
        {"Date", FieldType::DateTime},
        {"TIMESTAMP", FieldType::DateTime},
        {"blob", FieldType::Blob},
        {"BOOLEAN", FieldType::Unknown},
        {"", FieldType::Unknown},
        {nullptr, FieldType::Unknown},
    };
    // The null case needs its own label, because a null char pointer must not be written to a
    // stream.
    for (const Case& c : cases)
        EXPECT_EQ(db::SqliteDeclaredType(c.declared), c.type) << (c.declared ? c.declared : "null");
}

} // namespace
