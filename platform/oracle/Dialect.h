#pragma once

// The Oracle dialect on one SQLite connection: Oracle's built-ins and the
// server's routines installed on it, the session state, translation of Oracle
// SQL (cached per statement text and parameter types), and the statements that
// are not a single SQLite statement (anonymous blocks, SET ROLE, ALTER SESSION,
// COMMIT/ROLLBACK, CREATE VIEW with its column types, EXPLAIN PLAN FOR and
// SELECT * FROM TABLE(DBMS_XPLAN.DISPLAY), which shows the statement as SQLite
// runs it and SQLite's plan for it).
//
//     sqlite3* db = ...;                       // opened by the caller
//     ora::Dialect dialect(db);
//     dialect.Logon("DEMO", password);         // the server part's logon check
//     auto t = dialect.Translate("SELECT SYSDATE FROM DUAL");
//     // t->sql is SQLite text; t->columns the Oracle names and types
//     auto r = dialect.Execute("SELECT ... WHERE X = :X", {{"X", 5}});
//
// Errors are EDatabaseError with Oracle's message ("ORA-00942: table or view
// does not exist") and its number as ErrorCode().
//
// Transactions are Oracle's: the first statement that changes the database's
// tables opens one (BEGIN IMMEDIATE: one writing transaction at a time in the
// database; another waits up to the busy timeout, then ORA-00054), COMMIT and
// ROLLBACK end it, SAVEPOINT and ROLLBACK TO mark and undo within it, and
// closing the connection without COMMIT rolls it back. Until it commits, other
// connections see none of it. Changes to the session's own temporary tables
// (the session table ...) that come before any such statement take effect at
// once, as they open no transaction: a transaction would hold the database's
// snapshot and let the session miss what others commit meanwhile.

#include "oracle/Catalog.h"
#include "oracle/Export.h"
#include "oracle/Routines.h"
#include "oracle/Translator.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ora {

// Parameter values by name (any letter case, without the colon).
using Binds = std::vector<std::pair<QString, QVariant>>;

// The Oracle type a bound value has.
EXPEDICAO_ORACLE_EXPORT OraType TypeOfValue(const QVariant& value);
EXPEDICAO_ORACLE_EXPORT ParamTypes TypesOf(const Binds& binds);

class EXPEDICAO_ORACLE_EXPORT Dialect {
public:
    // Installs the dialect on an open connection (which the caller keeps
    // owning and closes after the dialect is gone).
    explicit Dialect(sqlite3* db, const RoutineRegistry& routines = RoutineRegistry::Global());
    ~Dialect();
    Dialect(const Dialect&) = delete;
    Dialect& operator=(const Dialect&) = delete;

    sqlite3* Db() const { return db_; }
    SessionState& Session() { return *session_; }
    const RoutineRegistry& Routines() const { return routines_; }

    // Sets the session's user (upper case) and runs the registry's logon check.
    void Logon(const QString& user, const QString& password);

    // The translation of a statement for these parameter types. Statements
    // holding a password (SET ROLE) are not kept.
    std::shared_ptr<const Translation> Translate(const QString& sql, const ParamTypes& params = {});

    // What must hold before any translation runs: the session's rights on the
    // objects it names (the registry's access handler), and the transaction a
    // writing statement joins, opened here when there is none.
    void BeforeRun(const Translation& t);

    // Translate and BeforeRun in one: for a road that translates a statement
    // right before each run of it (the stand-in's ODBC extension), so that no
    // statement reaches the database without its rights checked and its
    // transaction open.
    std::shared_ptr<const Translation> Admit(const QString& sql, const ParamTypes& params = {});

    // Runs what a translation of kind Block, SetRole, AlterSession, Commit,
    // Rollback, Savepoint or CreateView stands for. Query and Dml run as SQLite
    // statements of their own (see Execute). BeforeRun comes first.
    void RunNative(const Translation& t, const Binds& binds);

    // Runs any statement (BeforeRun included): tools and tests. Rows of a query
    // are converted to the columns' Oracle types (dates as wall-clock
    // QDateTime, numbers as double, or as exact text where the session asks for
    // exact numbers).
    struct Result {
        std::vector<OutputColumn> columns;
        std::vector<QVariantList> rows;
        qint64 rowsAffected = 0;
    };
    Result Execute(const QString& sql, const Binds& binds = {});
    // The same, handing the rows over one by one (false from `row` stops).
    void Execute(const QString& sql, const Binds& binds,
                 const std::function<void(const std::vector<OutputColumn>&)>& header,
                 const std::function<bool(const QVariantList&)>& row,
                 qint64* rowsAffected = nullptr);

    // Prepares translated SQLite text and binds the parameters it names;
    // the caller finalizes the statement.
    sqlite3_stmt* PrepareBound(const QString& sqliteSql, const std::vector<QString>& params,
                               const Binds& binds);

    // The last SQLite failure on this connection in Oracle's form.
    EDatabaseError LastError(int rc) const;

    // Translations kept (for tests and benchmarks).
    int CachedTranslations() const { return cacheSize_; }

    // True while a transaction is open.
    bool InTransaction() const;

private:
    void ensureRoutines(const Translation& t);
    // EXPLAIN PLAN FOR and SELECT * FROM TABLE(DBMS_XPLAN.DISPLAY): the
    // translated statement and SQLite's plan for it, as lines of a table of
    // the session's own.
    std::shared_ptr<const Translation> explainPlan(const QString& statement);
    std::shared_ptr<const Translation> planDisplay();
    void ensurePlanTable();
    void runSteps(const Translation& t, const Binds& binds);
    // A view's definition: what every session that reads the view can run.
    void checkViewDefinition(const Translation& t);
    void recordViewReads(const Translation& t);
    void exec(const char* sql);
    void exec(const QString& sql);
    void execBound(const QString& sql, const Binds& binds);
    quint64 rightsEpoch();
    void beginWrite();
    void commit();
    void rollback();
    void setSavepoint(const QString& name);
    // Undoes the work done since the savepoint, which stays; those set after
    // it go. Returns its place among the savepoints; ORA-01086 when the
    // session has none of that name.
    size_t rollbackTo(const QString& name);

    sqlite3* db_;
    const RoutineRegistry& routines_;
    std::unique_ptr<SessionState> session_;
    std::unique_ptr<Catalog> catalog_;
    // Translations by a hash of text and types; the entries keep the text to
    // tell apart texts of the same hash.
    struct CacheEntry {
        QString sql;
        QString types;
        std::shared_ptr<const Translation> translation;
    };
    QHash<size_t, std::vector<CacheEntry>> cache_;
    int cacheSize_ = 0;
    quint64 cacheCatalogVersion_ = 0;
    qint64 lastSchemaCheck_ = 0; // steady clock, ms
    quint64 cacheRoutineGeneration_ = 0;
    QHash<QString, quint64> installedRoutines_;
    // The rights' epoch: it moves on when the session's roles, the registry,
    // the connection's own changes or another connection's commits may have
    // changed what the session may do.
    quint64 epoch_ = 1;
    quint64 rolesSeen_ = 0, generationSeen_ = 0;
    qint64 changesSeen_ = -1;
    int dataVersionSeen_ = -1;
    quint64 rolesChanged_ = 1;
    sqlite3_stmt* dataVersion_ = nullptr;
    // The user's savepoints, oldest first: Oracle's name and SQLite's own for
    // it (a name set again moves, as in Oracle).
    std::vector<std::pair<QString, QString>> savepoints_;
    quint64 savepointCounter_ = 0;
};

// An SQLite failure message in Oracle's form (messages already in that form
// pass unchanged).
EXPEDICAO_ORACLE_EXPORT EDatabaseError OracleErrorFromSqlite(int rc, const QString& message);

} // namespace ora
