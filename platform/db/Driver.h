#pragma once

#include "core/StringList.h"
#include "db/Types.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// The interface database drivers implement. Queries and connections of this
// layer talk to the server only through these classes; a driver registers a
// factory under its name ("SQLITE", "ORACLE", matched without regard to case).

namespace db {

struct ColumnInfo {
    QString name; // as the server gives it
    FieldType type = FieldType::Unknown;
};

// A parameter value as the query hands it to a driver. The query normalises
// the variant to its data type: Float double, Integer qlonglong, String
// QString, Date and DateTime QDateTime (wall clock; a Date at midnight), Blob
// QByteArray; a null QVariant is NULL.
struct BoundValue {
    QString name; // the parameter's name as written in the SQL, upper-cased
    FieldType type = FieldType::Unknown;
    QVariant value;
};

// What an execution is for: a result set to fetch (Open), a command
// (ExecSQL), or whatever the statement is (a console): a statement that
// returns columns is then opened for Fetch, anything else runs to its end.
enum class ExecuteFor { Rows, Command, Any };

// Receives the cells of one fetched row, left to right, one call per column.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void AddNull() = 0;
    virtual void AddInteger(qint64 value) = 0;
    virtual void AddFloat(double value) = 0;
    virtual void AddText(const char* utf8, qsizetype bytes) = 0;
    virtual void AddDateTime(qint64 wallClockSeconds) = 0;
    virtual void AddBlob(const void* data, qsizetype bytes) = 0;
};

// One statement text, prepared once, run any number of times.
class Statement {
public:
    virtual ~Statement() = default;
    // Runs the statement with these parameter values. For Rows, a statement
    // that returns no result set raises EDatabaseError before anything runs
    // where the driver can tell; the result columns are known afterwards and
    // rows come from Fetch. For Command, the statement runs to its end. For
    // Any, Columns() tells afterwards which of the two it was (empty: a
    // command).
    virtual void Execute(const std::vector<BoundValue>& params,
                         ExecuteFor purpose = ExecuteFor::Any) = 0;
    virtual const std::vector<ColumnInfo>& Columns() const = 0;
    // Delivers the next row to the sink; false when there is none. A failure
    // may come after some cells of the row went to the sink: the caller drops
    // that row.
    virtual bool Fetch(RowSink& sink) = 0;
    // Rows changed by the last DML statement.
    virtual qint64 RowsAffected() const = 0;
    // Ends the current execution (releases its cursor); Execute may run again.
    virtual void Reset() = 0;
};

// One open connection to the server. Statements still alive when it closes
// become unusable (EDatabaseError), never dangling.
class Connection {
public:
    virtual ~Connection() = default;
    // Throws EDatabaseError with the server's message for a statement it
    // rejects, here or at the first Execute.
    virtual std::unique_ptr<Statement> Prepare(const QString& sql) = 0;
    virtual QString UserName() const = 0;
};

class Driver {
public:
    virtual ~Driver() = default;
    // Opens a connection from a NAME=VALUE parameter list. Throws EDatabaseError
    // with the driver's message on failure; never mentions the password.
    virtual std::unique_ptr<Connection> Connect(const StringList& params) = 0;
};

// The registry of drivers, one per process. "SQLITE" (db/SqliteDriver.h) and
// "ODBC" (db/OdbcDriver.h) are always there. Registering a name again
// replaces the driver; a null driver removes the name. Connections already
// open keep the driver they came from.
EXPEDICAO_DB_EXPORT void RegisterDriver(const QString& name, std::shared_ptr<Driver> driver);
EXPEDICAO_DB_EXPORT std::shared_ptr<Driver> FindDriver(const QString& name);

} // namespace db
