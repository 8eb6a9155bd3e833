#pragma once

#include "core/Exception.h"
#include "core/StringList.h"
#include "db/Driver.h"
#include "db/Export.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The ODBC driver "ODBC": reaches a database server through the unixODBC
// driver manager and the ODBC driver of the server's vendor, as the customer
// configured them in odbcinst.ini and odbc.ini. This is how the module reaches
// a real Oracle server.
//
// Connection parameters (NAME=VALUE, names in any letter case):
//   SERVER NAME  the data source: a DSN ("PRODUCAO") or a connection string
//                ("DSN=PRODUCAO;", "DRIVER={...};DBQ=host:1521/SERVICO;"). UID
//                and PWD written in it are dropped: the logon is always
//   USER NAME    (UID) and
//   PASSWORD     (PWD), which never appears in a message. A DSN alone gets
//                them as arguments of their own (SQLConnect); a connection
//                string carries them, and refuses a user or password holding
//                ';', '{' or '}' (drivers split connection strings at every
//                ';', so such a value could name further attributes).
//   SQL DIALECT  how statement texts reach the server. ORACLE (also when not
//                given): as they are written, for an Oracle server. Drivers
//                derived from this one know others (oracle/OdbcStandIn.h:
//                STAND-IN, the embedded stand-in reached through ODBC).
//
// Statements: a parameter written :NAME becomes one ODBC parameter marker per
// occurrence, each bound with that parameter's value, so a name written three
// times is bound three times. Values go as SQL_DOUBLE (Float), SQL_BIGINT
// (Integer), UTF-16 text (String), SQL_TYPE_TIMESTAMP (Date, DateTime), bytes
// (Blob) or NULL. A statement is prepared once and run any number of times.
// Connections run in autocommit mode, as the module's connection does.
//
// Result columns are typed by their SQL type (OdbcFieldType); texts arrive in
// UTF-8 whatever the server's character set. Rows are fetched in blocks into
// buffers of a fixed size, so walking a result of any length holds the same
// memory. A column without a bound (long texts and images, texts declared
// longer than 4000 characters) is read value by value after its row arrives;
// a result with such a column is fetched one row per call. A value longer
// than its column's declared size (a driver that declares less than it
// delivers) fails the fetch: it is never cut short.
//
// Failures are EDatabaseError with the server's own message, the driver
// manager's and driver's "[vendor][component]" tags removed, and the native
// error code: "ORA-00942: table or view does not exist" with 942. Messages
// without a native code end with their SQLSTATE. A connection lost while rows
// are being fetched fails that fetch, and every later call, with the server's
// error.

namespace db {

// A diagnostic record of a failed ODBC call.
struct OdbcDiagnostic {
    QString state;      // SQLSTATE, five characters
    int nativeCode = 0; // the server's error number, 0 when none
    QString message;    // without the leading "[...]" tags
};

// What a dialect may do on its connection.
class EXPEDICAO_DB_EXPORT OdbcSession {
public:
    virtual ~OdbcSession();
    // A statement whose text goes to the server as written (parameters
    // :NAME), past the dialect's translation and value adjustment. Its
    // failures still go through the dialect's MapError.
    virtual std::unique_ptr<Statement> PrepareDirect(const QString& sql) = 0;
    // The server's product name as the driver reports it ("Oracle", "SQLite").
    virtual QString DbmsName() const = 0;
};

// What a statement text becomes.
struct OdbcTranslation {
    // The text the server runs; parameters written :NAME, bound by name
    // (letter case ignored).
    QString sql;
    // Per result column, an override of its type (Unknown: none) and of its
    // name (empty: none). Shorter than the column list is fine.
    std::vector<FieldType> columnTypes;
    std::vector<QString> columnNames;
    // When set, the statement is this action instead of a text for the
    // server: it gets the adjusted values and returns the rows it changed.
    // Such a statement returns no rows.
    std::function<qint64(OdbcSession&, const std::vector<BoundValue>&)> native;
};

// How statement texts reach the server, per connection. The base class is the
// pass-through dialect ("ORACLE").
class EXPEDICAO_DB_EXPORT OdbcDialect {
public:
    virtual ~OdbcDialect();

    // Runs once, right after the driver manager connected (throw to refuse
    // the logon: the connection closes again). Pass-through: nothing, the
    // server checked UID and PWD itself.
    virtual void Logon(OdbcSession& session, const StringList& params);

    // What one statement text becomes for these parameters (names upper-case,
    // data types set). Pass-through: the text as it is.
    virtual OdbcTranslation Translate(OdbcSession& session, const QString& sql,
                                      const std::vector<BoundValue>& params);

    // A last look at each value before it is bound. Pass-through: nothing.
    virtual void AdjustValue(BoundValue& value);

    // True when the server keeps dates as whole wall-clock seconds
    // (db::WallClockSeconds) rather than as SQL timestamps: Date and DateTime
    // values are then bound as SQL_BIGINT, and Date and DateTime columns read
    // from numbers. Pass-through: false.
    virtual bool DatesAsSeconds() const;

    // True when the sizes the server declares for text columns hold their
    // values, so texts are fetched in blocks of rows into buffers of that
    // size. False for servers whose declared sizes bound nothing (SQLite's):
    // texts are then read value by value, a row per fetch. Pass-through: true.
    virtual bool DeclaredTextSizesHold() const;

    // The error to raise for a failed call's diagnostic records (at least
    // one). Pass-through: the first record's message (others on lines of
    // their own), with its SQLSTATE when it has no native code.
    virtual EDatabaseError MapError(const std::vector<OdbcDiagnostic>& diagnostics);

    // The connected user's name; a null QString leaves it to the connection
    // (the driver's SQL_USER_NAME, else the USER NAME parameter).
    virtual QString UserName() const;
};

// The driver "ODBC" as it is, and the base of drivers with further dialects.
class EXPEDICAO_DB_EXPORT OdbcDriver : public Driver {
public:
    std::unique_ptr<Connection> Connect(const StringList& params) override;

protected:
    // The dialect for the SQL DIALECT parameter (`name`: trimmed, upper case,
    // empty when not given). Base: the pass-through dialect for "" and
    // "ORACLE", EDatabaseError for any other name.
    virtual std::unique_ptr<OdbcDialect> CreateDialect(const QString& name, OdbcSession& session,
                                                       const StringList& params);
};

// The field type this driver gives a column of an ODBC SQL type (SQL_INTEGER,
// SQL_DECIMAL ...), its column size and decimal digits: whole-number types
// Integer; DECIMAL and NUMERIC Integer when they declare no decimals and at
// most 18 digits, else Float, as REAL, FLOAT and DOUBLE; DATE Date; TIMESTAMP
// DateTime; binary types Blob; everything else (texts, times, intervals ...)
// String.
EXPEDICAO_DB_EXPORT FieldType OdbcFieldType(int sqlType, qint64 columnSize, int decimalDigits);

// The bytes a statement of this driver holds to fetch rows (its block of
// rows, the buffers of long values and texts), for measurements; 0 for a
// statement of another driver. Flat in the length of a result.
EXPEDICAO_DB_EXPORT qint64 OdbcFetchBufferBytes(const Statement& statement);

} // namespace db
