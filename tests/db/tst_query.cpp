// Queries: opening, lazy fetching, navigation, closing, and what bad input does.
#include "DbFixture.h"
#include "db/Query.h"
#include "db/SqliteDriver.h"

#include <QSignalSpy>
#include <sqlite3.h>

using namespace dbtest;

namespace {

// The members are destroyed in reverse order: the query first, then the database it is registered
// with, then the file under both. Keep that order when adding members.
class Queries : public ::testing::Test {
protected:
    void SetUp() override {
        file.Exec(QStringLiteral(
            "create table t (n INTEGER, s TEXT);"
            "insert into t values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e');"));
        database = MakeDatabase(file);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
    }
    // Add appends a line, so without Clear the new text would join the old one. A change of the
    // text also closes an open query.
    void setSql(const QString& sql) {
        q.SQL().Clear();
        q.SQL().Add(sql);
    }
    // The column holds the row's own number, so in an ascending result this checks the position
    // against the data, independently of RecNo. The lookup ignores case: the column is declared as
    // n.
    int n() { return static_cast<int>(q.FieldByName(QStringLiteral("N")).AsInteger()); }

    TempDatabase file;
    std::unique_ptr<db::TDatabase> database;
    db::TQuery q;
};

TEST_F(Queries, RowsAreFetchedAsNavigationNeedsThem) {
    setSql(QStringLiteral("select n, s from t order by n"));
    q.Open();
    // Open fetches the first row and stops there. The two Next calls below bring the count to 3,
    // one row each.
    EXPECT_EQ(q.FetchedCount(), 1);
    EXPECT_FALSE(q.FetchedAll());
    q.Next();
    q.Next();
    EXPECT_EQ(q.FetchedCount(), 3);
    EXPECT_EQ(n(), 3);
    q.Prior();
    EXPECT_EQ(n(), 2);
    EXPECT_EQ(q.FetchedCount(), 3) << "going back fetches nothing";
    // The total is known only once the result has been run to its end, so this call fetches rows 4
    // and 5 and sets FetchedAll.
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_TRUE(q.FetchedAll());
    EXPECT_EQ(n(), 2) << "counting does not move";
    // CellValue counts rows and columns from zero: (4, 1) is column s of the fifth row. Row 5 is
    // past the end and gives an invalid QVariant, not an error.
    EXPECT_EQ(q.CellValue(4, 1), QVariant(QStringLiteral("e")));
    EXPECT_FALSE(q.CellValue(5, 0).isValid());
}

// A script of moves over the five rows and where each one leaves the query.
struct Move {
    const char* what;
    std::function<void(db::TQuery&)> act;
    // Counted from 1. It is compared with column n as well, which works because the rows are
    // sorted by n and hold 1 to 5.
    int recNo;
    // True after Open, First, or a backward move that finds no row before it. Merely arriving at
    // row 1 is not enough: "prior" from row 2 leaves it false, and only the next "prior" sets it.
    bool bof;
    // The mirror of bof: set by Last or by a forward move that runs out of rows. SetRecNo(99)
    // stops at row 5 but leaves it false.
    bool eof;
};

TEST_F(Queries, NavigationFollowsTheDatasetRules) {
    setSql(QStringLiteral("select n from t order by n"));
    q.Open();
    // The moves run in order on one query, so each starts where the one before ended, and an
    // inserted entry shifts all that follow. MoveBy returns the rows really moved: from row 4 a
    // move by 5 gets 1 row further, to row 5.
    const Move script[] = {
        {"open", [](db::TQuery&) {}, 1, true, false},
        {"next", [](db::TQuery& x) { x.Next(); }, 2, false, false},
        {"prior", [](db::TQuery& x) { x.Prior(); }, 1, false, false},
        {"prior at first", [](db::TQuery& x) { x.Prior(); }, 1, true, false},
        {"move by 3", [](db::TQuery& x) { EXPECT_EQ(x.MoveBy(3), 3); }, 4, false, false},
        {"move by 5 hits the end", [](db::TQuery& x) { EXPECT_EQ(x.MoveBy(5), 1); }, 5, false,
         true},
        {"next at the end", [](db::TQuery& x) { x.Next(); }, 5, false, true},
        {"move by -2", [](db::TQuery& x) { EXPECT_EQ(x.MoveBy(-2), -2); }, 3, false, false},
        {"first", [](db::TQuery& x) { x.First(); }, 1, true, false},
        {"last", [](db::TQuery& x) { x.Last(); }, 5, false, true},
        {"rec no 2", [](db::TQuery& x) { x.SetRecNo(2); }, 2, false, false},
        {"rec no 99", [](db::TQuery& x) { x.SetRecNo(99); }, 5, false, false},
        {"rec no 0", [](db::TQuery& x) { x.SetRecNo(0); }, 1, false, false},
    };
    for (const Move& m : script) {
        m.act(q);
        EXPECT_EQ(q.RecNo(), m.recNo) << m.what;
        EXPECT_EQ(n(), m.recNo) << m.what;
        EXPECT_EQ(q.Bof(), m.bof) << m.what;
        EXPECT_EQ(q.Eof(), m.eof) << m.what;
    }
}

TEST_F(Queries, WalkingToTheEndVisitsEveryRowOnce) {
    setSql(QStringLiteral("select n from t order by n desc"));
    q.Open();
    QList<int> seen;
    // Eof turns true only when Next fails to leave the last row, so that row is still read: after
    // the 1 is stored, Next stays put, sets Eof and ends the loop.
    for (; !q.Eof(); q.Next())
        seen << n();
    EXPECT_EQ(seen, (QList<int>{5, 4, 3, 2, 1}));
}

TEST_F(Queries, AnEmptyResultHasNoRowAndNullFields) {
    setSql(QStringLiteral("select n, s from t where n > 99"));
    q.Open();
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.IsEmpty());
    // Bof and Eof are both true at once, so a loop that tests Eof first never enters its body.
    EXPECT_TRUE(q.Bof());
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_EQ(q.FieldCount(), 2) << "the columns are known without rows";
    EXPECT_TRUE(q.Fields(0).IsNull());
    EXPECT_EQ(q.Fields(1).AsString(), QString());
    // Moves in an open but empty result do nothing and raise nothing, unlike the same moves on a
    // closed query. RecNo stays 0 because there is no row 1 to stop at.
    q.Next();
    q.Last();
    q.SetRecNo(3);
    EXPECT_EQ(q.RecNo(), 0);
}

TEST_F(Queries, AClosedQueryRefusesWorkThatNeedsRows) {
    setSql(QStringLiteral("select n from t"));
    // Questions about state answer on a closed query as they would for an empty result. Moves,
    // counts and field lookups throw instead.
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Bof());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_EQ(q.FieldCount(), 0);
    // The object name becomes the prefix of the error text. Without one the prefix is the word
    // Query, as the messages in the bad input test show.
    q.setObjectName(QStringLiteral("Q_Expedicao"));
    EXPECT_EQ(DatabaseErrorOf([&] { q.Next(); }),
              QStringLiteral("Q_Expedicao: Cannot perform this operation on a closed dataset"));
    EXPECT_THROW(q.RecordCount(), EDatabaseError);
    EXPECT_THROW(q.FieldByName(QStringLiteral("N")), EDatabaseError);

    q.Open();
    // The reference is kept across Close and the next Open on purpose: the field object has to
    // outlive the result it reads from, and report the closed state itself.
    db::TField& field = q.Fields(0);
    q.Close();
    EXPECT_THROW(field.AsInteger(), EDatabaseError) << "a kept field reference fails cleanly";
    q.Open();
    EXPECT_EQ(&q.Fields(0), &field) << "same columns, same field object";
    EXPECT_EQ(field.AsInteger(), 1);
}

TEST_F(Queries, EventsFollowOpenScrollAndClose) {
    setSql(QStringLiteral("select n from t order by n"));
    QSignalSpy opened(&q, &db::TQuery::Opened);
    QSignalSpy closed(&q, &db::TQuery::Closed);
    QSignalSpy scrolled(&q, &db::TQuery::Scrolled);
    int afterOpen = 0;
    int afterClose = 0;
    q.AfterOpen = [&](db::TQuery& sender) {
        ++afterOpen;
        EXPECT_EQ(sender.RecNo(), 1) << "the first row is there when AfterOpen runs";
        // A format set here must already apply to the first row shown. The comma in the expected
        // 1,000 is the decimal separator: the value is one with three decimals.
        sender.Fields(0).SetDisplayFormat(QStringLiteral("0.000"));
    };
    q.AfterClose = [&](db::TQuery&) { ++afterClose; };
    q.Open();
    q.Open(); // already open: nothing
    EXPECT_EQ(afterOpen, 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(q.Fields(0).DisplayText(), QStringLiteral("1,000"));
    q.Next();
    q.Prior();
    q.Prior(); // no move
    // Next to row 2 and Prior back to row 1 count. The second Prior finds no earlier row and Open
    // does not count as a scroll, so the total is 2.
    EXPECT_EQ(scrolled.count(), 2);

    q.SQL().Add(QStringLiteral("limit 2")); // changing the text closes
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(afterClose, 1);
    // The added line continues the statement, which now ends in "order by n limit 2", hence two
    // rows.
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(afterOpen, 2);
}

TEST_F(Queries, BadInputIsAClearErrorAndLeavesTheQueryUsable) {
    struct Bad {
        const char* what;
        const char* sql;
        const char* alias;
        const char* message;
    };
    // One query object goes through all the cases, so each also shows that the failure before it
    // left nothing behind. The missing column case needs double-quoted names to be strict: SQLite
    // can otherwise read an unknown "nope" as a string and return it for each row.
    const Bad cases[] = {
        {"syntax", "selec n from t", "Data_Base", "near \"selec\": syntax error"},
        {"missing table", "select n from nowhere", "Data_Base", "no such table: nowhere"},
        {"missing column", "select \"nope\" from t", "Data_Base", "no such column: nope"},
        {"unknown alias", "select n from t", "Base_Data", "Database 'Base_Data' not found"},
        {"no alias", "select n from t", "", "Query: no database name given"},
        {"no text", "  ", "Data_Base", "Query: no SQL statement"},
        {"two statements", "select 1; select 2", "Data_Base",
         "The SQL text holds more than one statement"},
        {"not a query", "delete from t", "Data_Base",
         "The statement returns no rows: run it with ExecSQL"},
        {"anonymous parameter", "select n from t where n = ?", "Data_Base",
         "The statement has a parameter without a name: write parameters as :NAME"},
    };
    for (const Bad& c : cases) {
        q.SetDatabaseName(QString::fromUtf8(c.alias));
        setSql(QString::fromUtf8(c.sql));
        EXPECT_EQ(DatabaseErrorOf([&] { q.Open(); }), QString::fromUtf8(c.message)) << c.what;
        EXPECT_FALSE(q.Active()) << c.what;
    }
    // Five rows left means the delete was refused before it was run, not after.
    EXPECT_EQ(file.Scalar(QStringLiteral("select count(*) from t")), QStringLiteral("5"))
        << "a DML text given to Open does not run";

    q.SetDatabaseName(QStringLiteral("Data_Base"));
    setSql(QStringLiteral("select n from t"));
    q.Open();
    EXPECT_EQ(DatabaseErrorOf([&] { q.FieldByName(QStringLiteral("NAME")); }),
              QStringLiteral("Field 'NAME' not found"));
    EXPECT_TRUE(q.Active()) << "a wrong field name does not close the query";
    // Unlike a change of the SQL text, which closes the query, a change of the alias is refused
    // while it is open.
    EXPECT_EQ(DatabaseErrorOf([&] { q.SetDatabaseName(QStringLiteral("Other")); }),
              QStringLiteral("Query: Cannot change the database name of an open dataset"));
}

TEST_F(Queries, ExecSqlRunsCommandsAndCountsTheirRows) {
    setSql(QStringLiteral("update t set s = upper(s) where n <= :LIMIT"));
    // The parameter comes from :LIMIT in the text, so the text has to be set first.
    q.ParamByName(QStringLiteral("LIMIT")).SetAsInteger(3);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 3);
    // Rows 1 to 3 are changed to A, B and C, while d and e stay as they were.
    EXPECT_EQ(file.Scalar(QStringLiteral("select group_concat(s, '') from t")),
              QStringLiteral("ABCde"));

    setSql(QStringLiteral("create table u (x INTEGER)"));
    q.ExecSQL();
    // SQLite's own change counter is not reset by DDL, so passing it on here would repeat the 3 of
    // the update above.
    EXPECT_EQ(q.RowsAffected(), 0) << "DDL changes no rows";

    setSql(QStringLiteral("insert into u values (1); insert into u values (2)"));
    EXPECT_EQ(DatabaseErrorOf([&] { q.ExecSQL(); }),
              QStringLiteral("The SQL text holds more than one statement"));
    // Zero rows show that the text is checked as a whole before its first statement runs.
    EXPECT_EQ(file.Scalar(QStringLiteral("select count(*) from u")), QStringLiteral("0"));

    setSql(QStringLiteral("insert into u values ('x', 'y')"));
    EXPECT_EQ(DatabaseErrorOf([&] { q.ExecSQL(); }),
              QStringLiteral("table u has 1 columns but 2 values were supplied"));
}

// Fails on the third row it sees, like a server that gives up halfway.
void failOnThird(sqlite3_context* context, int, sqlite3_value** args) {
    // A value other than 3 passes through unchanged, so the rows before the failure can be checked
    // by number. The length -1 tells SQLite that the message ends at its null character.
    if (sqlite3_value_int(args[0]) == 3)
        sqlite3_result_error(context, "ORA-01722: invalid number", -1);
    else
        sqlite3_result_int(context, sqlite3_value_int(args[0]));
}

TEST_F(Queries, AFailureHalfwayKeepsTheRowsSoFarAndEndsTheResult) {
    // SQL functions are registered per connection, so the connection is opened first and the
    // function added to the one the query will use.
    sqlite3* handle = db::SqliteHandle(database->EnsureConnection());
    ASSERT_NE(handle, nullptr);
    sqlite3_create_function(handle, "check_row", 1, SQLITE_UTF8, nullptr, failOnThird, nullptr,
                            nullptr);
    // No ORDER BY: a sort would compute every row before the first arrives.
    setSql(QStringLiteral("select check_row(n) as N from t"));
    q.Open();
    q.Next();
    // Open fetched row 1 and the first Next row 2. This call steps to the third row, where
    // check_row raises its error.
    EXPECT_EQ(DatabaseErrorOf([&] { q.Next(); }), QStringLiteral("ORA-01722: invalid number"));
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.FetchedAll());
    // The result counts as fully fetched after the error, so counting does not step the failed
    // statement again and returns the 2 rows kept.
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(n(), 2);
    // The error is reported once. A further Next finds no row after 2 and simply sets Eof.
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// A unidirectional query walks a big result (many chunks of the store) with
// every row and the one ahead intact while the rows behind are let go of;
// going back is a clear error that leaves the query where it was.
TEST_F(Queries, AUniDirectionalQueryWalksForwardAndRefusesToGoBack) {
    const int rows = 60000;
    // The numbers are generated without a table. Column s is n padded with zeros to 200 digits, so
    // the content of each cell can be predicted and a row mixed up with another would show.
    setSql(QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r "
                          "where n < ") +
           QString::number(rows) + QStringLiteral(") select n, printf('%0200d', n) as s from r"));
    q.SetUniDirectional(true);
    q.Open();
    int expected = 1;
    for (; !q.Eof(); q.Next(), ++expected) {
        ASSERT_EQ(n(), expected);
        ASSERT_EQ(q.FieldByName(QStringLiteral("S")).AsString(),
                  QStringLiteral("%1").arg(expected, 200, 10, QLatin1Char('0')));
        if (expected < rows) {
            // One row is fetched ahead without moving. Its zero-based index equals the current
            // one-based number: at row 1, CellValue(1, 0) is row 2 and holds 2. The last row has
            // none ahead and is skipped.
            q.FetchUpTo(expected + 1);
            ASSERT_EQ(q.CellValue(expected, 0).toInt(), expected + 1) << "the row ahead";
        }
    }
    // The counter is raised once more after the last row, so 60000 rows leave it at 60001.
    EXPECT_EQ(expected, rows + 1);

    const struct {
        const char* what;
        std::function<void()> act;
    } back[] = {
        {"first", [&] { q.First(); }},
        {"prior", [&] { q.Prior(); }},
        {"move by -1", [&] { q.MoveBy(-1); }},
        {"rec no 1", [&] { q.SetRecNo(1); }},
        {"cell of row 0", [&] { q.CellValue(0, 0); }},
        {"text of row 10", [&] { q.CellText(10, 1); }},
    };
    // Reading a cell of an earlier row is refused just like a move, because those rows are no
    // longer held. Each refusal has to leave the query on its last row, where the next attempt
    // starts.
    for (const auto& b : back) {
        EXPECT_TRUE(DatabaseErrorOf(b.act).contains(QStringLiteral("unidirectional"))) << b.what;
        EXPECT_EQ(q.RecNo(), rows) << b.what;
        EXPECT_EQ(n(), rows) << b.what;
    }

    // Opened again, the result starts at its first row; switched off, the
    // query goes back as any other.
    q.Close();
    q.Open();
    EXPECT_EQ(n(), 1);
    q.Close();
    q.SetUniDirectional(false);
    q.Open();
    q.Last();
    q.First();
    EXPECT_EQ(n(), 1);
}

TEST_F(Queries, ShortLivedQueriesCleanUpOnEveryPath) {
    // The query is local, so it is destroyed while still open, both on return and while the
    // exception for a missing row unwinds.
    auto lookup = [](int key) {
        db::TQuery local;
        local.SetDatabaseName(QStringLiteral("data_base"));
        local.SQL().Add(QStringLiteral("select s from t where n = :K"));
        local.ParamByName(QStringLiteral("K")).SetAsInteger(key);
        local.Open();
        if (local.IsEmpty())
            throw EDatabaseError(QStringLiteral("no row"));
        return local.Fields(0).AsString();
    };
    EXPECT_EQ(lookup(2), QStringLiteral("b"));
    EXPECT_THROW(lookup(9), EDatabaseError);
    // Both queries are gone and unregistered: closing the datasets reaches none.
    database->CloseDataSets();
    database->Close();
    // The connection was closed just above, so this lookup also shows that a new query opens it
    // again by itself.
    EXPECT_EQ(lookup(3), QStringLiteral("c"));
}

} // namespace
