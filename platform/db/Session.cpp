#include "db/Session.h"

#include "Registry_p.h"
#include "core/Exception.h"
#include "db/OdbcDriver.h"
#include "db/SqliteDriver.h"

#include <algorithm>

namespace db {

namespace detail {

Registry& registry() {
    static Registry* instance = [] {
        auto* r = new Registry;
        r->drivers[QStringLiteral("SQLITE")] = std::make_shared<SqliteDriver>();
        r->drivers[QStringLiteral("ODBC")] = std::make_shared<OdbcDriver>();
        return r;
    }();
    return *instance;
}

} // namespace detail

namespace {

bool creatingDefault = false;

TSession* findSession(const QString& name) {
    for (TSession* s : detail::registry().sessions)
        if (s->SessionName().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

} // namespace

TSession::TSession(const QString& name) : name_(name) {
    if (name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A session needs a name"));
    // "Default" exists before any other session, so no other can take its name.
    if (!creatingDefault)
        Default();
    if (findSession(name))
        throw EDatabaseError(QStringLiteral("Session '%1' already exists").arg(name));
    detail::registry().sessions.push_back(this);
}

TSession::~TSession() {
    detail::Registry& r = detail::registry();
    // The session's databases close (their queries with them); handles opened
    // apart from any database close too.
    const std::vector<TDatabase*> databases = r.databases;
    for (TDatabase* db : databases)
        if (db->SessionName().compare(name_, Qt::CaseInsensitive) == 0) {
            try {
                db->Close();
            } catch (...) {
                // A query's AfterClose failing cannot keep the session alive.
            }
        }
    std::vector<detail::HandleRecord*> own;
    for (const auto& h : r.handles)
        if (h->session == this)
            own.push_back(h.get());
    for (detail::HandleRecord* h : own)
        detail::closeHandle(h);
    std::erase(r.sessions, this);
}

TSession& TSession::Default() {
    // Never destroyed, like the registry: static databases may use it while
    // the program ends.
    static TSession* instance = [] {
        creatingDefault = true;
        auto* s = new TSession(QStringLiteral("Default"));
        creatingDefault = false;
        return s;
    }();
    return *instance;
}

TSession* TSession::Find(const QString& name) {
    Default();
    return findSession(name);
}

} // namespace db
