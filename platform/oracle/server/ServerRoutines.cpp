#include "ServerRoutines.h"

#include "Password.h"
#include "Schema.h"
#include "Sqlite.h"
#include "oracle/Dialect.h"
#include "oracle/OdbcStandIn.h"
#include "oracle/OracleDriver.h"

#include <QRegularExpression>
#include <mutex>

namespace oracle::server {

namespace {

using ora::OraType;
using ora::RoutineCall;

const QString kPending = QStringLiteral("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.PENDENTES");

// Wall-clock seconds of a DATE value and back (the storage of DATE).
qint64 toSeconds(const QDateTime& value) {
    return QDateTime(value.date(), value.time(), Qt::UTC).toSecsSinceEpoch();
}

// A whole number as qint64, others as double: what NUMBER columns hold.
QVariant number(double value) {
    if (value == double(qint64(value)))
        return QVariant(qint64(value));
    return QVariant(value);
}

// SQLite failures inside a routine, in Oracle's words.
[[noreturn]] void storageError(sqlite3* db, const char* what) {
    const int code = sqlite3_errcode(db);
    if (code == SQLITE_NOTADB)
        ora::RaiseOracleError(1034, QStringLiteral("ORACLE not available: the database file is not "
                                                   "a database"));
    if (code == SQLITE_READONLY)
        ora::RaiseOracleError(16000, QStringLiteral("database open for read-only access"));
    // A lock held by another connection, a damaged file, a full disk: in the
    // words a statement failing on them has (ORA-00054, ORA-01578, ...).
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_CORRUPT ||
        primary == SQLITE_FULL || primary == SQLITE_IOERR)
        throw ora::OracleErrorFromSqlite(sqlite3_extended_errcode(db),
                                         QString::fromUtf8(sqlite3_errmsg(db)));
    ora::RaiseOracleError(600,
                          QStringLiteral("internal error code, arguments: [%1], [%2]")
                              .arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// One prepared statement for the length of a routine call.
class Query {
public:
    Query(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            storageError(db, "prepare");
    }
    ~Query() { sqlite3_finalize(st_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(const QString& v) {
        const QByteArray utf8 = v.toUtf8();
        if (v.isEmpty())
            sqlite3_bind_null(st_, ++col_);
        else
            sqlite3_bind_text(st_, ++col_, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& Bind(double v) {
        sqlite3_bind_double(st_, ++col_, v);
        return *this;
    }
    Query& Bind(qint64 v) {
        sqlite3_bind_int64(st_, ++col_, v);
        return *this;
    }
    Query& BindNull() {
        sqlite3_bind_null(st_, ++col_);
        return *this;
    }
    bool Next() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            storageError(db_, "step");
        return false;
    }
    // Done with the rows: the statement lets go of the file.
    void Reset() { sqlite3_reset(st_); }
    bool IsNull(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
    qint64 Int(int i) const { return sqlite3_column_int64(st_, i); }
    double Real(int i) const { return sqlite3_column_double(st_, i); }
    QString Text(int i) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(st_, i)) : QString();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int col_ = 0;
};

bool tableExists(sqlite3* db, const char* name) {
    Query q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.Bind(QString::fromLatin1(name));
    return q.Next();
}

// ------------------------------------------------------------------ logon
// A hash nobody's password matches, checked for unknown users too so that a
// wrong user name costs as long as a wrong password.
const QString& decoyHash() {
    static const QString hash = HashPassword(QStringLiteral("no such user"));
    return hash;
}

// Oracle's default profile locks an account after 10 wrong passwords in a
// row (FAILED_LOGIN_ATTEMPTS) for a day (PASSWORD_LOCK_TIME), or until the
// administrator unlocks it: otherwise anyone who knows a user's name could
// lock that user out for good. The count and the time of the lock live in
// tables of the dictionary that no user's statement reaches; an account the
// administrator locked ('LOCKED') stays locked.
constexpr int kFailedLogonAttempts = 10;
constexpr double kLockDays = 1.0;
const char* const kLogonFailures = "SYS.LOGON_FAILURES";
const char* const kLogonLocks = "SYS.LOGON_LOCKS";
const char* const kTimedLock = "LOCKED(TIMED)";

// Runs one statement with an optional text bound as ?1; false on failure.
bool runBound(sqlite3* db, const char* sql, const QString& bound = QString()) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    const QByteArray utf8 = bound.toUtf8();
    if (!bound.isEmpty())
        sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

bool runBound(sqlite3* db, const QString& sql, const QString& bound = QString()) {
    return runBound(db, sql.toUtf8().constData(), bound);
}

// Counts a wrong password for a known user, locking the account at the
// limit. Best effort: when the file cannot be written now (another session's
// transaction) the logon is refused all the same.
void countFailedLogon(sqlite3* db, const QString& user) {
    if (!sqlite3_get_autocommit(db))
        return;
    if (!runBound(db, "BEGIN IMMEDIATE"))
        return;
    const bool done =
        runBound(
            db,
            "CREATE TABLE IF NOT EXISTS \"SYS.LOGON_FAILURES\" (USERNAME VARCHAR2(128) NOT NULL "
            "PRIMARY KEY, FAILURES NUMBER(4) NOT NULL)") &&
        runBound(db,
                 "INSERT INTO \"SYS.LOGON_FAILURES\" VALUES (?1, 1) ON CONFLICT (USERNAME) DO "
                 "UPDATE SET FAILURES = FAILURES + 1",
                 user) &&
        runBound(db,
                 "CREATE TABLE IF NOT EXISTS \"SYS.LOGON_LOCKS\" (USERNAME VARCHAR2(128) NOT NULL "
                 "PRIMARY KEY, LOCKED_AT NUMBER NOT NULL)") &&
        runBound(
            db,
            QStringLiteral("INSERT OR REPLACE INTO \"SYS.LOGON_LOCKS\" SELECT USERNAME, "
                           "julianday('now') FROM \"SYS.LOGON_FAILURES\" WHERE USERNAME = ?1 AND "
                           "FAILURES >= %1")
                .arg(kFailedLogonAttempts),
            user) &&
        runBound(
            db,
            QStringLiteral("UPDATE \"SYS.DBA_USERS\" SET ACCOUNT_STATUS = '%1' WHERE USERNAME "
                           "= ?1 AND (SELECT FAILURES FROM \"SYS.LOGON_FAILURES\" WHERE USERNAME "
                           "= ?1) >= %2")
                .arg(QLatin1String(kTimedLock))
                .arg(kFailedLogonAttempts),
            user) &&
        // Counted again from naught once the account opens again.
        runBound(
            db,
            QStringLiteral("DELETE FROM \"SYS.LOGON_FAILURES\" WHERE USERNAME = ?1 AND FAILURES "
                           ">= %1")
                .arg(kFailedLogonAttempts),
            user);
    runBound(db, done ? "COMMIT" : "ROLLBACK");
}

// Whether an account locked by wrong passwords has served its time; it is
// then opened (best effort: when the file cannot be written now, the logon
// still goes on as open and the next one writes it).
bool timedLockOver(sqlite3* db, const QString& user) {
    if (!tableExists(db, kLogonLocks))
        return false;
    Query lock(db,
               "SELECT julianday('now') - LOCKED_AT FROM \"SYS.LOGON_LOCKS\" WHERE USERNAME = ?");
    lock.Bind(user);
    if (!lock.Next() || lock.IsNull(0) || lock.Real(0) < kLockDays)
        return false;
    lock.Reset();
    if (sqlite3_get_autocommit(db) && runBound(db, "BEGIN IMMEDIATE")) {
        const bool done =
            runBound(db,
                     QStringLiteral("UPDATE \"SYS.DBA_USERS\" SET ACCOUNT_STATUS = 'OPEN' WHERE "
                                    "USERNAME = ?1 AND ACCOUNT_STATUS = '%1'")
                         .arg(QLatin1String(kTimedLock)),
                     user) &&
            runBound(db, "DELETE FROM \"SYS.LOGON_LOCKS\" WHERE USERNAME = ?1", user);
        runBound(db, done ? "COMMIT" : "ROLLBACK");
    }
    return true;
}

// A good password ends the run of wrong ones.
void clearFailedLogons(sqlite3* db, const QString& user) {
    if (!tableExists(db, kLogonFailures) || !sqlite3_get_autocommit(db))
        return;
    Query failures(db, "SELECT 1 FROM \"SYS.LOGON_FAILURES\" WHERE USERNAME = ?");
    failures.Bind(user);
    if (!failures.Next())
        return;
    runBound(db, "DELETE FROM \"SYS.LOGON_FAILURES\" WHERE USERNAME = ?1", user);
}

// Readers never wait for a writer, nor a writer for readers: the write-ahead
// log, the mode every database file of the server is written in. A file still
// in the rollback journal's mode (written by an earlier version) is moved to
// it by a logon that finds the file to itself. The move needs the file alone
// for a moment, so it is tried once and without waiting, from a connection of
// its own (the session's connection and the busy handler its client chose
// stay as they are); when anyone else is reading or writing, the file is left
// as it is for a later logon. Read-only connections and files that are not on
// disk are left alone.
void preferWriteAheadLog(sqlite3* db) {
    if (sqlite3_db_readonly(db, "main") != 0)
        return;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return;
    bool rollbackJournal = false;
    sqlite3_stmt* mode = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        const QByteArray name = text ? QByteArray(text) : QByteArray();
        rollbackJournal = name == "delete" || name == "truncate" || name == "persist";
    }
    sqlite3_finalize(mode);
    if (!rollbackJournal)
        return;
    sqlite3* own = nullptr;
    // No busy handler: a lock anyone holds ends the attempt at once.
    if (sqlite3_open_v2(file, &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK)
        sqlite3_exec(own, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_close(own);
}

void logon(ora::SessionState& state, const QString& password) {
    sqlite3* db = state.db;
    // The first read of the file is where SQLite finds out that it is not a
    // database at all.
    sqlite3_stmt* probe = nullptr;
    const int rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK)
        storageError(db, "open");
    if (!tableExists(db, "SYS.DBA_USERS"))
        ora::RaiseOracleError(1034,
                              QStringLiteral("ORACLE not available: the file holds no database "
                                             "of this server"));
    if (!tableExists(db, "SYS.USER$"))
        ora::RaiseOracleError(
            1034, QStringLiteral("ORACLE not available: the database was "
                                 "written by an older version of the server; "
                                 "write it again (expedicao sample-db --out FILE --force)"));

    Query q(db, "SELECT H.PASSWORD_HASH, U.ACCOUNT_STATUS FROM \"SYS.DBA_USERS\" U"
                " JOIN \"SYS.USER$\" H ON H.NAME = U.USERNAME AND H.TYPE = 'USER'"
                " WHERE U.USERNAME = ?");
    q.Bind(state.user.toUpper());
    const bool known = q.Next() && !q.IsNull(0);
    const QString hash = known ? q.Text(0) : decoyHash();
    const bool matches = VerifyPassword(password, hash);
    const QString status = known ? q.Text(1) : QString();
    q.Reset();
    const bool open =
        known && (status == QLatin1String("OPEN") ||
                  (status == QLatin1String(kTimedLock) && timedLockOver(db, state.user.toUpper())));
    if (!known || !matches) {
        if (open)
            countFailedLogon(db, state.user.toUpper());
        ora::RaiseOracleError(1017, QStringLiteral("invalid username/password; logon denied"));
    }
    if (!open)
        ora::RaiseOracleError(28000, QStringLiteral("The account is locked."));
    clearFailedLogons(db, state.user.toUpper());

    CreateSessionObjects(db);
    state.user = state.user.toUpper();
    // The user's default roles are in force from the start.
    state.roles.clear();
    Query roles(db, "SELECT GRANTED_ROLE FROM \"SYS.DBA_ROLE_PRIVS\""
                    " WHERE GRANTEE = ? AND DEFAULT_ROLE = 'YES' ORDER BY GRANTED_ROLE");
    roles.Bind(state.user);
    while (roles.Next())
        state.roles << roles.Text(0);
    preferWriteAheadLog(db);
}

void setRole(ora::SessionState& state, const QString& role, const QString& password) {
    const QString name = role.toUpper();
    const auto refuse = [&] {
        ora::RaiseOracleError(1924,
                              QStringLiteral("role '%1' not granted or does not exist").arg(name));
    };
    Query granted(state.db, "SELECT H.PASSWORD_HASH FROM \"SYS.DBA_ROLES\" R"
                            " JOIN \"SYS.DBA_ROLE_PRIVS\" P ON P.GRANTED_ROLE = R.ROLE"
                            " LEFT JOIN \"SYS.USER$\" H ON H.NAME = R.ROLE AND H.TYPE = 'ROLE'"
                            " WHERE R.ROLE = ? AND P.GRANTEE = ?");
    granted.Bind(name).Bind(state.user);
    if (!granted.Next())
        refuse();
    // A role password is an identifier: written without quotes it folds to
    // upper case, and it is stored that way.
    if (!granted.IsNull(0) && !VerifyPassword(password.toUpper(), granted.Text(0)))
        ora::RaiseOracleError(
            1979, QStringLiteral("missing or invalid password for role '%1'").arg(name));
}

// ------------------------------------------------------------------ rights
const QString kRightsEpoch = QStringLiteral("SYS.RIGHTS_EPOCH");
const QString kRights = QStringLiteral("SYS.RIGHTS");
const QString kSystemRights = QStringLiteral("SYS.SYSTEM_RIGHTS");

QString privilegeName(ora::Privilege p) {
    switch (p) {
    case ora::Privilege::Select:
        return QStringLiteral("SELECT");
    case ora::Privilege::Insert:
        return QStringLiteral("INSERT");
    case ora::Privilege::Update:
        return QStringLiteral("UPDATE");
    case ora::Privilege::Delete:
        return QStringLiteral("DELETE");
    case ora::Privilege::CreateView:
        break;
    }
    return QStringLiteral("CREATE");
}

// Who the session acts as: the user, PUBLIC and the roles in force.
QStringList grantees(const ora::SessionState& state) {
    return QStringList{state.user, QStringLiteral("PUBLIC")} + state.roles;
}

// The rights read for this epoch of the session (the dialect moves the epoch
// on whenever they may have changed): per object the privileges held on it,
// and the system privileges.
QVariantHash& rightsCache(ora::SessionState& state) {
    if (state.serverState.value(kRightsEpoch).toULongLong() != state.rightsEpoch) {
        state.serverState[kRightsEpoch] = state.rightsEpoch;
        state.serverState[kRights] = QVariantHash();
        state.serverState.remove(kSystemRights);
    }
    return *static_cast<QVariantHash*>(state.serverState[kRights].data());
}

QStringList systemRights(ora::SessionState& state) {
    rightsCache(state);
    const auto it = state.serverState.constFind(kSystemRights);
    if (it != state.serverState.constEnd())
        return it->toStringList();
    QStringList rights;
    if (tableExists(state.db, "SYS.DBA_SYS_PRIVS")) {
        for (const QString& grantee : grantees(state)) {
            Query q(state.db, "SELECT PRIVILEGE FROM \"SYS.DBA_SYS_PRIVS\" WHERE GRANTEE = ?");
            q.Bind(grantee);
            while (q.Next())
                rights << q.Text(0);
        }
    }
    state.serverState[kSystemRights] = rights;
    return rights;
}

QStringList objectRights(ora::SessionState& state, const QString& owner, const QString& name) {
    QVariantHash& cache = rightsCache(state);
    const QString key = owner + QLatin1Char('.') + name;
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return it->toStringList();
    QStringList rights;
    for (const QString& grantee : grantees(state)) {
        Query q(state.db, "SELECT PRIVILEGE FROM \"SYS.DBA_TAB_PRIVS\""
                          " WHERE OWNER = ? AND TABLE_NAME = ? AND GRANTEE = ?");
        q.Bind(owner).Bind(name).Bind(grantee);
        while (q.Next())
            rights << q.Text(0);
    }
    cache.insert(key, rights);
    return rights;
}

void checkAccess(ora::SessionState& state, const QString& object, ora::Privilege privilege) {
    const auto notThere = [] {
        ora::RaiseOracleError(942, QStringLiteral("table or view does not exist"));
    };
    // The password hashes are out of every statement's reach.
    if (object == QLatin1String("SYS.USER$"))
        notThere();
    // A database without a dictionary of rights (not one of this server's)
    // has nothing to refuse.
    if (!tableExists(state.db, "SYS.DBA_TAB_PRIVS"))
        return;
    const qsizetype dot = object.lastIndexOf(QLatin1Char('.'));
    const QString owner = dot < 0 ? QString() : object.left(dot);
    const QString name = object.mid(dot + 1);
    if (owner == state.user)
        return; // a schema's owner does anything with its own objects
    const QStringList system = systemRights(state);
    const bool dictionary = owner == QLatin1String("SYS");
    if (privilege == ora::Privilege::CreateView) {
        if (!system.contains(QStringLiteral("CREATE ANY VIEW")))
            ora::RaiseOracleError(1031, QStringLiteral("insufficient privileges"));
        return;
    }
    const QString wanted = privilegeName(privilege);
    const QStringList rights = objectRights(state, owner, name);
    if (rights.contains(wanted) ||
        (!dictionary && system.contains(wanted + QStringLiteral(" ANY TABLE"))))
        return;
    bool any = !rights.isEmpty();
    for (const char* p : {"SELECT", "INSERT", "UPDATE", "DELETE"})
        any = any ||
              (!dictionary && system.contains(QLatin1String(p) + QStringLiteral(" ANY TABLE")));
    if (any)
        ora::RaiseOracleError(1031, QStringLiteral("insufficient privileges"));
    notThere();
}

// ------------------------------------------------------------------ accounting
QVariantList pending(ora::SessionState& state) {
    return state.serverState.value(kPending).toList();
}

void accountOnline(RoutineCall& c) {
    const double company = c.Number(0);
    const QDateTime day(c.Date(1).date(), QTime(0, 0), Qt::UTC);
    Query invoices(c.session.db,
                   "SELECT N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, N.SERIE, N.VALOR_TOTAL,"
                   "       C.CODIGO_CLIENTE, C.RAZAO_SOCIAL, C.CONTA_CONTABIL"
                   "  FROM \"KORVU_MAT.NOTA_SAIDA\" N"
                   "  JOIN \"KORVU_VEN.PEDIDO\" P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO"
                   "  JOIN \"KORVU_FIN.CLIENTE\" C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
                   " WHERE N.CODIGO_EMPRESA = ? AND N.DATA_EMISSAO BETWEEN ? AND ?"
                   " ORDER BY N.NOTA_SAIDA");
    invoices.Bind(company).Bind(toSeconds(day)).Bind(toSeconds(day) + 86399);
    QVariantList found;
    while (invoices.Next()) {
        const QString document =
            QStringLiteral("NF %1 série %2").arg(invoices.Int(1)).arg(invoices.Text(2));
        const auto add = [&](const QString& description) {
            QVariantMap row;
            row[QStringLiteral("CODIGO_EMPRESA")] = number(company);
            row[QStringLiteral("DATA")] = day;
            row[QStringLiteral("CHAVE")] = invoices.Int(0);
            row[QStringLiteral("ESPECIE")] = QStringLiteral("Nota Fiscal de Saída");
            row[QStringLiteral("DOCUMENTO")] = document;
            row[QStringLiteral("DESCRICAO_ERRO")] = description;
            found << row;
        };
        if (invoices.IsNull(6))
            add(QStringLiteral("Cliente %1 - %2 sem conta contábil cadastrada. Cadastre a conta "
                               "contábil do cliente e contabilize a nota novamente.")
                    .arg(invoices.Int(4))
                    .arg(invoices.Text(5)));
        if (invoices.IsNull(3) || invoices.Real(3) <= 0)
            add(QStringLiteral("Valor total da nota não informado."));
    }
    if (found.isEmpty())
        return;
    QVariantList all = pending(c.session);
    all += found;
    c.session.serverState[kPending] = all;
    ora::RaiseOracleError(20100,
                          QStringLiteral("CTB_ONLINE: a contabilização on-line da empresa %1 em %2 "
                                         "encontrou %3 inconsistência(s).")
                              .arg(qint64(company))
                              .arg(day.date().toString(QStringLiteral("dd/MM/yyyy")))
                              .arg(found.size()));
}

void recordInconsistencies(RoutineCall& c) {
    sqlite3* db = c.session.db;
    CreateSessionObjects(db);
    Query next(db, "SELECT COALESCE(MAX(ID_INCONSISTENCIA), 0) FROM "
                   "temp.\"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\"");
    next.Next();
    qint64 id = next.Int(0);
    for (const QVariant& v : pending(c.session)) {
        const QVariantMap row = v.toMap();
        Query insert(db, "INSERT INTO temp.\"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\""
                         " (ID_INCONSISTENCIA, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO,"
                         "  DESCRICAO_ERRO, USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(++id)
            .Bind(row.value(QStringLiteral("CODIGO_EMPRESA")).toDouble())
            .Bind(toSeconds(row.value(QStringLiteral("DATA")).toDateTime()))
            .Bind(row.value(QStringLiteral("CHAVE")).toLongLong())
            .Bind(row.value(QStringLiteral("ESPECIE")).toString())
            .Bind(row.value(QStringLiteral("DOCUMENTO")).toString())
            .Bind(row.value(QStringLiteral("DESCRICAO_ERRO")).toString())
            .Bind(c.session.user);
        insert.Next();
    }
    // Recorded once: a second call does not list them again.
    c.session.serverState.remove(kPending);
}

// ------------------------------------------------------------------ traceability
QVariant reformatTraceability(RoutineCall& c) {
    if (c.IsNull(1))
        return {};
    const QString code = c.Text(1);
    QString mask;
    if (!c.IsNull(0)) {
        Query q(c.session.db, "SELECT MASCARA_RASTREABILIDADE FROM \"KORVU_PCP.PARAMETROS\""
                              " WHERE CODIGO_EMPRESA = ?");
        q.Bind(c.Number(0));
        if (q.Next())
            mask = q.Text(0);
    }
    return ApplyTraceabilityMask(mask, code);
}

} // namespace

QString ApplyTraceabilityMask(const QString& mask, const QString& code) {
    if (code.isNull() || mask.isEmpty())
        return code;
    QString out;
    qsizetype next = 0;
    for (const QChar m : mask) {
        if (next >= code.size())
            break;
        if (m == QLatin1Char('#'))
            out += code[next++];
        else
            out += m;
    }
    out += code.mid(next);
    return out;
}

QString TranslateErrorMessage(sqlite3* db, const QString& technical) {
    static const QRegularExpression oraCode(QStringLiteral("ORA-(\\d{5})"));
    const QRegularExpressionMatch match = oraCode.match(technical);
    if (!match.hasMatch())
        return DefaultErrorMessage();
    const int code = match.captured(1).toInt();
    if (code >= 20000 && code <= 20999) {
        // The suite's own errors speak to the user already: their text up to the
        // end of the line or the next error of the stack.
        QString text = technical.mid(match.capturedEnd());
        if (text.startsWith(QLatin1Char(':')))
            text = text.mid(1);
        const qsizetype end =
            text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]|ORA-\\d{5}")));
        text = text.left(end < 0 ? text.size() : end).trimmed();
        return text.isEmpty() ? DefaultErrorMessage() : text;
    }
    if (db && tableExists(db, "KORVU.ERRO_MENSAGEM")) {
        Query q(db, "SELECT MENSAGEM FROM \"KORVU.ERRO_MENSAGEM\" WHERE CODIGO_ERRO = ?");
        q.Bind(match.captured(0));
        if (q.Next())
            return q.Text(0);
    }
    return DefaultErrorMessage();
}

void RegisterServerRoutines(ora::RoutineRegistry& r) {
    r.SetLogonHandler(logon);
    r.SetRoleHandler(setRole);
    r.SetAccessHandler(checkAccess);

    r.AddProcedure(
        {QStringLiteral("KORVU.PKG_KORVU.SET_EMPRESA"), {OraType::Number}, [](RoutineCall& c) {
             c.session.company = c.IsNull(0) ? QVariant() : number(c.Number(0));
         }});
    r.AddFunction(
        {QStringLiteral("KORVU.PKG_KORVU.GET_EMPRESA"), OraType::Number, {}, [](RoutineCall& c) {
             return c.session.company;
         }});

    r.AddFunction({QStringLiteral("KORVU.PERMISSAO_EMPRESA"),
                   OraType::Number,
                   {OraType::Number},
                   [](RoutineCall& c) -> QVariant {
                       if (c.IsNull(0))
                           return qint64(0);
                       Query q(
                           c.session.db,
                           "SELECT 1 FROM \"KORVU.EMPRESA_USUARIO\" U"
                           "  JOIN \"KORVU_FIS.EMPRESA\" E ON E.CODIGO_EMPRESA = U.CODIGO_EMPRESA"
                           " WHERE U.USERNAME = ? AND U.CODIGO_EMPRESA = ?");
                       q.Bind(c.session.user).Bind(c.Number(0));
                       return qint64(q.Next() ? 1 : 0);
                   }});

    r.AddProcedure({QStringLiteral("KORVU.SET_NLS_PARAMETERS"), {}, [](RoutineCall& c) {
                        c.session.nlsDateFormat = QStringLiteral("DD/MM/YYYY");
                        c.session.nlsDateLanguage = QStringLiteral("BRAZILIAN PORTUGUESE");
                        c.session.nlsDecimal = ',';
                        c.session.nlsGroup = '.';
                    }});

    // Oracle's own: the value as ALTER SESSION would have it written, a text
    // in quotes (''',.''').
    r.AddProcedure({QStringLiteral("DBMS_SESSION.SET_NLS"),
                    {OraType::Text, OraType::Text},
                    [](RoutineCall& c) {
                        QString value = c.Text(1);
                        if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) &&
                            value.endsWith(QLatin1Char('\'')))
                            value = value.mid(1, value.size() - 2)
                                        .replace(QLatin1String("''"), QLatin1String("'"));
                        c.session.SetNlsParameter(c.Text(0), value);
                    }});

    r.AddFunction({QStringLiteral("KORVU.PKG_ERRO.MENSAGEM_ERRO"),
                   OraType::Text,
                   {OraType::Text},
                   [](RoutineCall& c) -> QVariant {
                       return TranslateErrorMessage(c.session.db, c.Text(0));
                   }});

    r.AddProcedure({QStringLiteral("KORVU_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE"),
                    {OraType::Number, OraType::Date},
                    accountOnline});
    r.AddProcedure({QStringLiteral("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"),
                    {},
                    recordInconsistencies});
    r.AddProcedure({QStringLiteral("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"),
                    {},
                    [](RoutineCall& c) { c.session.serverState.remove(kPending); }});

    r.AddFunction({QStringLiteral("KORVU_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE"),
                   OraType::Text,
                   {OraType::Number, OraType::Text},
                   reformatTraceability});
}

} // namespace oracle::server

namespace oracle::server {

void InstallStandIn() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterServerRoutines(ora::RoutineRegistry::Global());
        ora::RegisterOracleDriver(ora::RoutineRegistry::Global());
        ora::RegisterOdbcDriver();
    });
}

} // namespace oracle::server
