#pragma once

#include "core/Exception.h"
#include "core/StringList.h"
#include "db/Driver.h"
#include "db/Export.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

// The SQLite driver core: opens a database file, runs statements, types
// result columns and fetches rows for the layer's queries. A dialect turns the
// layer's SQL texts into SQLite statements; the core ships the pass-through
// dialect (driver "SQLITE"), and other drivers reuse the core with a dialect of
// their own by deriving from SqliteDriver.
//
// Connection parameters (NAME=VALUE, names in any letter case):
//   SERVER NAME    the database file (DATABASE NAME is read when it is empty).
//                  A missing file is an error: opening never creates one. A
//                  file that is not an SQLite database is an error at once.
//   OPEN MODE      READ/WRITE (default) or READ ONLY.
//   USER NAME      what Connection::UserName gives unless the dialect says
//                  otherwise. PASSWORD is never read by the core.
// Other parameters are left to the dialect.
//
// The path is taken as it is (no URI forms). Double-quoted identifiers that
// match no column are errors, not string literals. Busy timeout: 5 s.
//
// How one statement runs (Statement::Execute):
//   1. The dialect's Translate gets the text and the parameters' names and
//      data types, and returns steps. Translations are cached per connection
//      by text and types unless marked otherwise.
//   2. Every value passes through the dialect's AdjustValue, then is bound:
//      Float as REAL, Integer as INTEGER, String as TEXT, Date and DateTime as
//      INTEGER wall-clock seconds (db::WallClockSeconds), Blob as BLOB, a null
//      value as NULL.
//   3. The translation's beforeSteps runs, if any. Then the steps run in
//      order. With more than one step (or a native one) they run inside a
//      savepoint, unless the translation is not grouped: a failure in any step
//      rolls back what the earlier ones did, and the failure propagates
//      unchanged. For a query (Open), the last step must be SQL that returns
//      columns; it is not part of the savepoint.
//   4. SQLite's failures go through the dialect's MapError.
//
// Result columns: a name and a type per column. The type is the step's
// override when it gives one, else the declared type of the column
// (SqliteDeclaredType), else the storage class of the first row's value
// (String when there is no row or the value is NULL). Each cell keeps the
// storage class of its own value, except that whole numbers in Float columns
// become floats, and numbers in Date and DateTime columns become wall-clock
// seconds (rounded to the second).

namespace db {

// A parameter of the statement being translated: its name as the query holds
// it (upper-cased) and its data type.
struct SqliteParam {
    QString name;
    FieldType type = FieldType::Unknown;
};

class SqliteStepContext;

// One step of a translated statement: either one SQLite statement (sql) or an
// action done in C++ (native).
struct SqliteStep {
    // Exactly one SQLite statement; text after it other than blanks and
    // comments is an error.
    QString sql;

    // Which of the query's parameters (upper-case name) feeds SQLite parameter
    // i + 1. Left empty, each SQLite parameter written :NAME, @NAME or $NAME is
    // fed by the query's parameter of that name, letter case ignored (so the
    // query's text can be passed as it is). A SQLite parameter that nothing
    // feeds is an error.
    std::vector<QString> parameters;

    // Per result column, an override of the column's type (Unknown: none) and
    // of its name (empty: none). Shorter than the column list is fine.
    std::vector<FieldType> columnTypes;
    std::vector<QString> columnNames;

    // When set, this step is this action instead of SQL. It may run SQL on the
    // connection itself (SqliteStepContext::Db) and fails by throwing (an
    // EDatabaseError with the server's message).
    std::function<void(SqliteStepContext&)> native;
};

struct SqliteTranslation {
    std::vector<SqliteStep> steps;
    // False when the translation depends on more than the text and the types
    // (for example on the connection's current state): then it is not cached.
    bool cacheable = true;
    // Runs before each execution, ahead of the steps and of the savepoint that
    // groups them; throws to refuse the statement. The place for what depends
    // on the moment: the session's rights, the transaction a change joins.
    std::function<void()> beforeSteps;
    // False when the steps do without that savepoint: they end or mark
    // transactions themselves (COMMIT, ROLLBACK, SAVEPOINT, a block holding
    // them) and see to their own atomicity.
    bool grouped = true;
};

// What a native step sees.
class EXPEDICAO_DB_EXPORT SqliteStepContext {
public:
    SqliteStepContext(sqlite3* db, const std::vector<BoundValue>& params)
        : db_(db), params_(params) {}

    sqlite3* Db() const { return db_; }
    const std::vector<BoundValue>& Params() const { return params_; }
    // The parameter of that name (letter case ignored), or nullptr.
    const BoundValue* Find(const QString& name) const;
    // Rows the step changed, added to the statement's RowsAffected.
    void AddRowsAffected(qint64 rows) { rowsAffected_ += rows; }
    qint64 RowsAffected() const { return rowsAffected_; }

private:
    sqlite3* db_;
    const std::vector<BoundValue>& params_;
    qint64 rowsAffected_ = 0;
};

// The per-connection part of a dialect: created when a connection opens,
// destroyed when it closes (after every statement is finalised and before the
// database is closed), so it is the place for per-connection state. The base
// class is the pass-through dialect.
class EXPEDICAO_DB_EXPORT SqliteDialect {
public:
    virtual ~SqliteDialect();

    // The steps for one statement text, given the query's parameters (in the
    // order of their first occurrence). Pass-through: one step, the text as it
    // is, parameters bound by name, no overrides. May throw EDatabaseError for
    // a text it rejects.
    virtual SqliteTranslation Translate(const QString& sql, const std::vector<SqliteParam>& params);

    // A last look at each value before it is bound (for example turning an
    // empty text into NULL). Pass-through: nothing.
    virtual void AdjustValue(BoundValue& value);

    // The error to raise for a failure SQLite reported: its extended result
    // code and message. Pass-through: the message as it is, with the primary
    // result code as ErrorCode.
    virtual EDatabaseError MapError(int extendedCode, const QString& message);

    // The connected user's name; a null QString means the USER NAME parameter.
    virtual QString UserName() const;
};

// The driver "SQLITE" as it is, and the base of drivers built on the core.
class EXPEDICAO_DB_EXPORT SqliteDriver : public Driver {
public:
    std::unique_ptr<Connection> Connect(const StringList& params) override;

protected:
    // Runs once per connection, right after the file has opened. The place to
    // check the logon (throw to refuse it: the file is closed again), register
    // SQL functions, create TEMP tables and set up per-connection state.
    // Pass-through: a plain SqliteDialect.
    virtual std::unique_ptr<SqliteDialect> CreateDialect(sqlite3* db, const StringList& params);

    // The error to raise when the database cannot be opened at all (no file
    // named, a missing file, not a database, bad OPEN MODE). The message names
    // the file and the reason, never the password.
    virtual EDatabaseError OpenError(const QString& message) const;
};

// The SQLite database of a connection made by SqliteDriver (or a driver derived
// from it), or nullptr for any other connection.
EXPEDICAO_DB_EXPORT sqlite3* SqliteHandle(Connection& connection);

// The data type for a declared column type (sqlite3_column_decltype): INTEGER
// (also INT) Integer; REAL, FLOAT, DOUBLE, NUMBER, NUMERIC, DECIMAL Float;
// TEXT, CHAR, VARCHAR, VARCHAR2, CLOB (and NCHAR, NVARCHAR2, NCLOB) String;
// DATE, DATETIME, TIMESTAMP DateTime; BLOB Blob; anything else or none Unknown.
// A size or precision in parentheses is ignored; letter case too.
EXPEDICAO_DB_EXPORT FieldType SqliteDeclaredType(const char* declaredType);

} // namespace db
