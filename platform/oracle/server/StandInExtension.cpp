// The stand-in's server as an SQLite loadable extension: loaded into a
// connection that another program opened on a database file of the stand-in
// (the SQLite ODBC driver, through its DSN option LoadExt=), it makes that
// connection an Oracle session of the stand-in, as the driver "ORACLE" makes
// its own connections: Oracle's built-ins and the server's routines, the
// logon and role checks, the session's state. The client side is
// oracle/OdbcStandIn.h, which also describes the calls below.
//
// Each connection gets its own session, created when the extension loads and
// gone when the connection closes. Nothing runs before STANDIN$LOGON has
// checked the user and the password.

#include "ServerRoutines.h"
#include "oracle/Catalog.h"
#include "oracle/Dialect.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <sqlite3.h>

namespace {

using oracle::server::RegisterServerRoutines;

// The server's routines, registered once for every connection of the
// process. Never destroyed, as the sessions below: a connection may close
// while the process ends.
const ora::RoutineRegistry& routines() {
    static auto* registry = [] {
        auto* r = new ora::RoutineRegistry;
        RegisterServerRoutines(*r);
        return r;
    }();
    return *registry;
}

struct ServerSession {
    explicit ServerSession(sqlite3* db) : dialect(db, routines()) {}
    ora::Dialect dialect;
    bool loggedOn = false;
};

// Sessions by connection. The calls find theirs through the connection they
// run on, so a call that comes after its session has gone finds none.
std::mutex sessionsMutex;
QHash<sqlite3*, ServerSession*>& sessions() {
    static auto* map = new QHash<sqlite3*, ServerSession*>;
    return *map;
}

ServerSession* sessionOf(sqlite3_context* context) {
    std::lock_guard lock(sessionsMutex);
    return sessions().value(sqlite3_context_db_handle(context), nullptr);
}

void fail(sqlite3_context* context, const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(context, utf8.constData(), static_cast<int>(utf8.size()));
}

QString textOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

// "EMPRESA=NUMBER;DATA=DATE;" -> the parameters' Oracle types.
ora::ParamTypes typesOf(const QString& text) {
    ora::ParamTypes types;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals > 0)
            types.insert(entry.left(equals).toUpper(), ora::TypeOfDeclared(entry.mid(equals + 1)));
    }
    return types;
}

// A bound value as the dialect takes it: dates (wall-clock seconds on the
// way) as QDateTime.
QVariant bindOf(sqlite3_value* value, ora::OraType type) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        if (type == ora::OraType::Date)
            return QDateTime::fromSecsSinceEpoch(
                static_cast<qint64>(std::llround(sqlite3_value_double(value))), Qt::UTC);
        if (sqlite3_value_type(value) == SQLITE_INTEGER)
            return QVariant(static_cast<qint64>(sqlite3_value_int64(value)));
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        return textOf(value);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                          sqlite3_value_bytes(value));
    default:
        return QVariant();
    }
}

// Runs body with the caller's session, logged on unless the call is the
// logon; failures become the statement's error.
template <class Body>
void withSession(sqlite3_context* context, bool logon, Body body) {
    ServerSession* session = sessionOf(context);
    try {
        if (!session)
            ora::RaiseOracleError(3113, QStringLiteral("end-of-file on communication channel"));
        if (logon && session->loggedOn)
            ora::RaiseOracleError(24309, QStringLiteral("already connected to a server"));
        if (!logon && !session->loggedOn)
            ora::RaiseOracleError(1012, QStringLiteral("not logged on"));
        body(*session);
    } catch (const Exception& e) {
        fail(context, e.Message());
    } catch (const std::exception& e) {
        fail(context, QString::fromUtf8(e.what()));
    } catch (...) {
        // Nothing may unwind through SQLite's C frames.
        fail(context, QStringLiteral("ORA-00600: internal error code, arguments: [standin]"));
    }
}

void logon(sqlite3_context* context, int, sqlite3_value** argv) {
    withSession(context, true, [&](ServerSession& s) {
        s.dialect.Logon(textOf(argv[0]), textOf(argv[1]));
        s.loggedOn = true;
        const QByteArray user = s.dialect.Session().user.toUtf8();
        sqlite3_result_text(context, user.constData(), static_cast<int>(user.size()),
                            SQLITE_TRANSIENT);
    });
}

void translate(sqlite3_context* context, int, sqlite3_value** argv) {
    withSession(context, false, [&](ServerSession& s) {
        // The client runs a query or a change as the SQLite text given here,
        // right after this call and without another: the statement meets the
        // session's rights and joins (or opens) the transaction now, as on the
        // embedded road before each run. Everything else comes back through
        // STANDIN$EXECUTE, which admits it there.
        const QString sql = textOf(argv[0]);
        const ora::ParamTypes types = typesOf(textOf(argv[1]));
        std::shared_ptr<const ora::Translation> t = s.dialect.Translate(sql, types);
        const bool direct =
            t->kind == ora::Translation::Kind::Query || t->kind == ora::Translation::Kind::Dml;
        if (direct)
            s.dialect.BeforeRun(*t);
        QJsonObject answer;
        if (direct) {
            answer[QLatin1String("kind")] = t->kind == ora::Translation::Kind::Query
                                                ? QLatin1String("query")
                                                : QLatin1String("dml");
            answer[QLatin1String("sql")] = t->sql;
            QJsonArray columns;
            for (const ora::OutputColumn& c : t->columns)
                columns.append(QJsonObject{{QLatin1String("name"), c.name},
                                           {QLatin1String("type"), ora::TypeName(c.type)}});
            answer[QLatin1String("columns")] = columns;
        } else {
            // What the action holds (a role's password) stays here.
            answer[QLatin1String("kind")] = QLatin1String("native");
        }
        const QByteArray json = QJsonDocument(answer).toJson(QJsonDocument::Compact);
        sqlite3_result_text(context, json.constData(), static_cast<int>(json.size()),
                            SQLITE_TRANSIENT);
    });
}

void execute(sqlite3_context* context, int argc, sqlite3_value** argv) {
    withSession(context, false, [&](ServerSession& s) {
        if (argc < 2 || argc % 2 != 0)
            ora::RaiseOracleError(909, QStringLiteral("invalid number of arguments"));
        const QString sql = textOf(argv[0]);
        const ora::ParamTypes types = typesOf(textOf(argv[1]));
        ora::Binds binds;
        for (int i = 2; i + 1 < argc; i += 2) {
            const QString name = textOf(argv[i]).toUpper();
            binds.push_back({name, bindOf(argv[i + 1], types.value(name))});
        }
        sqlite3* db = s.dialect.Db();
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        // Execute admits the statement (rights, transaction) before it runs it.
        s.dialect.Execute(sql, binds, nullptr, nullptr);
        sqlite3_result_int64(context, sqlite3_total_changes64(db) - before);
    });
}

// The session goes as its connection closes, while the connection can still
// take back the functions the session installed. (This takes the
// connection's trace callback: the SQLite ODBC driver's TraceFile then no
// longer records statements.)
int closing(unsigned type, void*, void* connection, void*) {
    if (type != SQLITE_TRACE_CLOSE)
        return 0;
    ServerSession* session = nullptr;
    {
        std::lock_guard lock(sessionsMutex);
        session = sessions().take(static_cast<sqlite3*>(connection));
    }
    delete session;
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
sqlite3_extension_init(sqlite3* db, char** error, const struct sqlite3_api_routines*) {
    // SQLite unloads an extension with the last connection that loaded it;
    // this one stays: its routines and sessions live as long as the process.
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&sqlite3_extension_init), &self) && self.dli_fname)
        dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    try {
        auto session = std::make_unique<ServerSession>(db);
        const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
        if (sqlite3_create_function_v2(db, "STANDIN$LOGON", 2, flags, nullptr, logon, nullptr,
                                       nullptr, nullptr) != SQLITE_OK ||
            sqlite3_create_function_v2(db, "STANDIN$TRANSLATE", 2, flags, nullptr, translate,
                                       nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_create_function_v2(db, "STANDIN$EXECUTE", -1, flags, nullptr, execute, nullptr,
                                       nullptr, nullptr) != SQLITE_OK ||
            sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, closing, nullptr) != SQLITE_OK) {
            *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
            return SQLITE_ERROR;
        }
        std::lock_guard lock(sessionsMutex);
        delete sessions().value(db, nullptr);
        sessions().insert(db, session.release());
        return SQLITE_OK;
    } catch (const std::exception& e) {
        *error = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}
