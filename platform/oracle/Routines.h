#pragma once

// Server routines of the Oracle stand-in: how C++ code becomes the packages,
// functions and procedures that Oracle SQL calls, and what every routine gets to
// work with (the connection's session state).
//
// Functions are callable in SQL with or without parentheses:
//
//     SELECT KORVU.PKG_KORVU.GET_EMPRESA FROM DUAL
//     ... WHERE korvu.permissao_empresa(e.codigo_empresa) = 1
//     ... KORVU_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(:EMPRESA, T.CODIGO)
//
// Procedures are callable in anonymous blocks, with literals, expressions or
// bound parameters as arguments:
//
//     BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;
//     BEGIN KORVU.SET_NLS_PARAMETERS; END;
//
// Registering (once, before connections translate statements that call them):
//
//     auto& r = ora::RoutineRegistry::Global();
//     r.AddFunction({"KORVU.PKG_KORVU.GET_EMPRESA", ora::OraType::Number, {},
//                    [](ora::RoutineCall& c) { return c.session.company; }});
//     r.AddProcedure({"KORVU.PKG_KORVU.SET_EMPRESA", {ora::OraType::Number},
//                     [](ora::RoutineCall& c) { c.session.company = c.Number(0); }});
//
// Names are matched without regard to letter case (stored upper case); a dotted
// name is schema.function or schema.package.function. Registering a name again
// replaces the routine.
//
// Values cross between SQL and routines as QVariant:
//     null QVariant   NULL (Oracle has no empty text: '' arrives as null, and a
//                     routine's empty QString result is stored as null)
//     double, qint64  NUMBER
//     QString         VARCHAR2 / CHAR
//     QDateTime       DATE, a wall-clock time (see db::WallClock); results may
//                     carry any time spec, only date() and time() are read
//     QByteArray      BLOB
// Arguments are converted to the declared parameter types before the call
// (OraType::Unknown passes the value as SQL has it: numbers as double or qint64,
// texts as QString, dates declared DATE only).
//
// Failing: throw OracleError(code, text) (or call RaiseOracleError). The
// statement that called the routine fails with EDatabaseError carrying
// "ORA-<code, five digits>: <text>" and ErrorCode() == code; a block is rolled
// back as a whole. Application errors use the codes 20000 to 20999, as Oracle's
// RAISE_APPLICATION_ERROR does. Any other exception thrown by a routine is
// reported as "ORA-06512: <routine name>: <its message>".
//
// Routines run on the thread that runs the statement, inside SQLite: a function
// may read the database through session.db (plain SQLite SQL on the storage
// conventions of the stand-in) but must not change the schema or close the
// connection. Procedures run between statements and may also write.

#include "core/Exception.h"
#include "oracle/Export.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace ora {

// Oracle data types as the dialect knows them.
enum class OraType { Unknown, Number, Text, Date, Blob };

// What a statement does to a table or view, for the check of the session's
// rights before it runs.
enum class Privilege { Select, Insert, Update, Delete, CreateView };

struct ObjectAccess {
    QString object; // Oracle name: "KORVU_VEN.ROMANEIO"
    Privilege privilege = Privilege::Select;
    bool operator==(const ObjectAccess& o) const {
        return object == o.object && privilege == o.privilege;
    }
};

// What Oracle keeps per database session. One per connection; it lives as long
// as the connection and is never shared between connections.
struct EXPEDICAO_ORACLE_EXPORT SessionState {
    // The logged-on user, upper case: what USER returns.
    QString user;
    // The roles in force, upper case: the user's default roles from the
    // logon, then those SET ROLE names (none after SET ROLE NONE).
    QStringList roles;
    // The session's default date format: TO_CHAR/TO_DATE without a format and
    // every implicit conversion between DATE and text use it. Oracle's default
    // until the server sets it (KORVU.SET_NLS_PARAMETERS).
    QString nlsDateFormat = QStringLiteral("DD-MON-RR");
    // Language of month and day names in date formats: "AMERICAN" (default) or
    // "BRAZILIAN PORTUGUESE".
    QString nlsDateLanguage = QStringLiteral("AMERICAN");
    // NLS_NUMERIC_CHARACTERS: the decimal character and the group separator.
    // The D and G elements of number formats, and every conversion between
    // NUMBER and text without a format (implicit ones, TO_CHAR(n),
    // TO_NUMBER(s)), use the decimal character; '.' is then no decimal point.
    char nlsDecimal = '.';
    char nlsGroup = ',';
    // The current company (KORVU.PKG_KORVU.SET_EMPRESA / GET_EMPRESA); null
    // until set.
    QVariant company;
    // Moves on whenever the session's rights may have changed (its roles, the
    // database): the dialect sets it before asking the access handler, which
    // may keep what it read for as long as it stays the same.
    quint64 rightsEpoch = 0;
    // Package state of the server part (package variables and the like), under
    // keys of its own choosing, for the life of the session.
    QVariantMap serverState;
    // The connection the session runs on.
    sqlite3* db = nullptr;
    // Numbers that a double cannot hold leave queries as their exact text
    // instead of the nearest double (the console sets it; the database
    // layer's floating-point fields want doubles).
    bool exactNumbers = false;
    // The server's clock for SYSDATE, as a wall-clock time; empty means the
    // machine's local time, moved by EXPEDICAO_STANDIN_CLOCK_SKEW seconds
    // (a whole number, negative for behind) when that is set: a server whose
    // clock has drifted, for trying the workstation's clock check by hand on
    // the real program. Tests set the clock itself.
    std::function<QDateTime()> clock;

    // SYSDATE: the clock above, to the second.
    QDateTime Now() const;

    // ALTER SESSION SET name = value, and DBMS_SESSION.SET_NLS: the date
    // format (ORA-01821 for a bad one), the date language, the numeric
    // characters (ORA-12705 unless two different characters, neither a digit
    // nor + - < >); ORA-02248 for any other name.
    void SetNlsParameter(const QString& name, const QString& value);
};

// One call of a routine: its arguments and the caller's session.
struct EXPEDICAO_ORACLE_EXPORT RoutineCall {
    SessionState& session;
    const QVariantList& args;
    const QString& name;

    bool IsNull(int i) const;
    // The argument as a number; ORA-06502 when it is not one. Null gives 0 only
    // through NumberOr.
    double Number(int i) const;
    double NumberOr(int i, double fallback) const;
    // The argument as text (numbers in Oracle's default form); null gives "".
    QString Text(int i) const;
    // The argument as a wall-clock date; ORA-06502 when it is not a date.
    QDateTime Date(int i) const;
};

using FunctionBody = std::function<QVariant(RoutineCall&)>;
using ProcedureBody = std::function<void(RoutineCall&)>;

struct FunctionRoutine {
    QString name; // "KORVU.PKG_KORVU.GET_EMPRESA", any letter case
    OraType result = OraType::Unknown;
    std::vector<OraType> params; // one per parameter
    FunctionBody body;
    // Trailing parameters that may be left out (they arrive as null).
    int optionalParams = 0;
    // True when the result depends only on the arguments and the session within
    // one statement, so SQLite may compute it once for constant arguments.
    bool deterministic = true;
};

struct ProcedureRoutine {
    QString name; // "KORVU.PKG_KORVU.SET_EMPRESA", any letter case
    std::vector<OraType> params;
    ProcedureBody body;
    int optionalParams = 0;
};

// The routines and server hooks known to the dialect. Global() is the one the
// ORACLE driver uses; tests may build their own and hand it to a dialect.
// Registration is not thread-safe: register at start-up.
class EXPEDICAO_ORACLE_EXPORT RoutineRegistry {
public:
    // Checks a logon and prepares the new session (session tables and the like):
    // runs once per connection, after the dialect is installed on it and before
    // any statement. state.user holds the upper-cased user name. Throws
    // OracleError(1017, "invalid username/password; logon denied") to refuse.
    // Without a handler every logon is accepted.
    using LogonHandler = std::function<void(SessionState& state, const QString& password)>;
    // Checks SET ROLE <role> IDENTIFIED BY <password> (role upper-cased; the
    // password as written, quotes removed). On success the dialect sets
    // state.roles to that role alone. Throws OracleError(1979, "missing or invalid password for
    // role 'X'") or OracleError(1924, "role 'X' not granted or does not exist") to refuse. Without
    // a handler every role is accepted.
    using RoleHandler =
        std::function<void(SessionState& state, const QString& role, const QString& password)>;
    // Checks that the session may do `privilege` on `object` (a table or view
    // by its Oracle name, as the catalog has it). Throws OracleError(942,
    // "table or view does not exist") or OracleError(1031, "insufficient
    // privileges") to refuse. Asked before a statement runs, for each object it
    // names, unless the session was allowed the same statement since its roles
    // or the database last changed. Without a handler every access is allowed.
    using AccessHandler =
        std::function<void(SessionState& state, const QString& object, Privilege privilege)>;

    RoutineRegistry();
    ~RoutineRegistry();
    RoutineRegistry(const RoutineRegistry&) = delete;
    RoutineRegistry& operator=(const RoutineRegistry&) = delete;

    static RoutineRegistry& Global();

    void AddFunction(FunctionRoutine routine);
    void AddProcedure(ProcedureRoutine routine);
    void SetLogonHandler(LogonHandler handler);
    void SetRoleHandler(RoleHandler handler);
    void SetAccessHandler(AccessHandler handler);

    // Lookups by name, any letter case; nullptr when unknown.
    const FunctionRoutine* FindFunction(const QString& name) const;
    const ProcedureRoutine* FindProcedure(const QString& name) const;
    const LogonHandler& Logon() const;
    const RoleHandler& Role() const;
    const AccessHandler& Access() const;

    // Grows with every registration, so translations cached against an older
    // set of routines are not reused.
    quint64 Generation() const;

private:
    std::map<QString, std::shared_ptr<FunctionRoutine>> functions_;
    std::map<QString, std::shared_ptr<ProcedureRoutine>> procedures_;
    LogonHandler logon_;
    RoleHandler role_;
    AccessHandler access_;
    quint64 generation_ = 0;
};

// An error in Oracle's form: message "ORA-01017: invalid username/password;
// logon denied", ErrorCode() 1017.
EXPEDICAO_ORACLE_EXPORT EDatabaseError OracleError(int code, const QString& text);
[[noreturn]] EXPEDICAO_ORACLE_EXPORT void RaiseOracleError(int code, const QString& text);

} // namespace ora
