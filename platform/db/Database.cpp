/*
 * Manages connections through a shared registry that owns the handle records and lists the live
 * databases. A database holds a plain pointer to a record: as its owner after Open, or as one of
 * the record's adopters after SetHandle. Closing a record first detaches its adopters, then
 * destroys the connection, so no adopter keeps a pointer to it. Datasets are closed before the
 * handle is let go, both in Close and when a borrowed handle is lost.
 */
#include "db/Database.h"

#include "Registry_p.h"
#include "core/Exception.h"
#include "db/Query.h"
#include "db/Session.h"

#include <algorithm>

namespace db {

// Between calls, handle is null exactly when state is Detached, so a change to one must go with a
// change to the other.
struct TDatabase::Private {
    TDatabase* q = nullptr;
    QString databaseName;
    QString driverName;
    QString sessionName = QStringLiteral("Default");
    StringList params;
    bool loginPrompt = false;
    detail::HandleRecord* handle = nullptr;
    State state = State::Detached;
    std::vector<TQuery*> queries;

    QString displayName() const {
        return databaseName.isEmpty() ? QStringLiteral("(unnamed)") : databaseName;
    }
    // Guards the settings that a connection was made from. The word in what goes into the message
    // as Latin-1 text.
    void requireDetached(const char* what) const {
        if (state != State::Detached)
            throw EDatabaseError(QStringLiteral("Cannot change the %1 of database '%2' while a "
                                                "connection is attached")
                                     .arg(QLatin1String(what), displayName()));
    }
    // Lets go of the attached connection: closes an own one, stops borrowing
    // an adopted one. Queries must be closed already.
    void detach();
};

namespace detail {

// Returns the registry's own pointer when the address matches, so a stale value is simply not
// found.
HandleRecord* findHandle(DbHandle handle) {
    if (!handle)
        return nullptr;
    for (const auto& h : registry().handles)
        if (static_cast<const void*>(h.get()) == handle)
            return h.get();
    return nullptr;
}

// Takes over the connection and registers it. The owner is the database that opened it, or null
// for a handle made by OpenHandle.
HandleRecord* addHandle(TSession* session, std::unique_ptr<Connection> connection,
                        TDatabase* owner) {
    auto record = std::make_unique<HandleRecord>();
    record->session = session;
    record->connection = std::move(connection);
    record->owner = owner;
    // The record lives on the heap, so this pointer stays valid when the vector of handles grows.
    HandleRecord* raw = record.get();
    registry().handles.push_back(std::move(record));
    return raw;
}

void closeHandle(HandleRecord* record) {
    // Copied because handleLost removes each database from record->adopters during the loop.
    const std::vector<TDatabase*> adopters = record->adopters;
    for (TDatabase* db : adopters)
        handleLost(db);
    auto& handles = registry().handles;
    // Looked up only after the adopters are released, since closing their queries runs other code
    // that may change the vector and invalidate an iterator.
    const auto it = std::find_if(handles.begin(), handles.end(),
                                 [record](const auto& h) { return h.get() == record; });
    if (it == handles.end())
        return;
    // Unregistered before the connection closes, so nothing can find it while
    // it goes.
    std::unique_ptr<HandleRecord> owned = std::move(*it);
    // Erases the emptied slot; the connection itself goes when owned leaves scope at the end of
    // the function.
    handles.erase(it);
}

// Detaches an adopter whose handle is being closed. Its queries close first, while the handle is
// still attached, and only then are the pointer and state cleared. The handle must not be null
// here.
void handleLost(TDatabase* database) {
    database->CloseDataSets();
    TDatabase::Private& d = *database->d;
    std::erase(d.handle->adopters, database);
    d.handle = nullptr;
    d.state = TDatabase::State::Detached;
}

} // namespace detail

void TDatabase::Private::detach() {
    detail::HandleRecord* h = handle;
    if (!h)
        return;
    // Cleared before anything is released, so a nested call finds no handle and returns. The
    // earlier state is kept in was, as it decides what follows.
    handle = nullptr;
    const State was = state;
    state = State::Detached;
    // A borrower just leaves the adopters list and the connection stays open; an owner closes the
    // record, which also detaches those who borrowed it.
    if (was == State::Adopted)
        std::erase(h->adopters, q);
    else
        detail::closeHandle(h);
}

TDatabase::TDatabase() : d(std::make_unique<Private>()) {
    d->q = this;
    // StringList calls this before it edits, so the exception leaves the parameters as they were.
    d->params.OnChanging = [this] { d->requireDetached("parameters"); };
    detail::registry().databases.push_back(this);
}

TDatabase::~TDatabase() {
    // An exception leaving a destructor would end the program, so it is caught here.
    try {
        Close();
    } catch (...) {
        // A query's AfterClose failing cannot stop the database from going.
    }
    // Unregistered after closing, so FindDatabase can still find this database while its queries
    // close.
    std::erase(detail::registry().databases, this);
}

const QString& TDatabase::DatabaseName() const {
    return d->databaseName;
}

void TDatabase::SetDatabaseName(const QString& name) {
    if (name == d->databaseName)
        return;
    d->requireDetached("name");
    if (!name.isEmpty()) {
        TDatabase* other = FindDatabase(d->sessionName, name);
        // The search ignores letter case and may find this very database, as when "erp" is renamed
        // to "ERP"; that is allowed. Empty names skip the check, so several databases may be
        // unnamed.
        if (other && other != this)
            throw EDatabaseError(QStringLiteral("Duplicate database name '%1' in session '%2'")
                                     .arg(name, d->sessionName));
    }
    d->databaseName = name;
}

const QString& TDatabase::DriverName() const {
    return d->driverName;
}

void TDatabase::SetDriverName(const QString& name) {
    if (name == d->driverName)
        return;
    d->requireDetached("driver");
    d->driverName = name;
}

StringList& TDatabase::Params() {
    return d->params;
}
const StringList& TDatabase::Params() const {
    return d->params;
}

bool TDatabase::LoginPrompt() const {
    return d->loginPrompt;
}

// False is accepted so that code setting the property explicitly keeps working.
void TDatabase::SetLoginPrompt(bool prompt) {
    if (prompt)
        throw EDatabaseError(QStringLiteral(
            "There is no login dialog: give USER NAME and PASSWORD in the parameters"));
    d->loginPrompt = false;
}

const QString& TDatabase::SessionName() const {
    return d->sessionName;
}

void TDatabase::SetSessionName(const QString& name) {
    if (name == d->sessionName)
        return;
    d->requireDetached("session");
    if (!d->databaseName.isEmpty()) {
        TDatabase* other = FindDatabase(name, d->databaseName);
        // The alias must also be free in the session being moved to, so the search uses the new
        // session name with the current alias.
        if (other && other != this)
            throw EDatabaseError(QStringLiteral("Duplicate database name '%1' in session '%2'")
                                     .arg(d->databaseName, name));
    }
    d->sessionName = name;
}

DbHandle TDatabase::Handle() const {
    return d->handle;
}

void TDatabase::SetHandle(DbHandle handle) {
    // Setting the handle already attached changes nothing and keeps the queries open; so does null
    // when detached.
    if (handle == static_cast<DbHandle>(d->handle))
        return;
    // Releasing comes before the checks, so a refused handle leaves the database detached, not on
    // its former connection. The lookup follows because closing can remove records.
    Close();
    if (!handle)
        return;
    detail::HandleRecord* record = detail::findHandle(handle);
    if (!record)
        throw EDatabaseError(QStringLiteral("Invalid database handle"));
    TSession* session = TSession::Find(d->sessionName);
    if (record->session != session)
        throw EDatabaseError(QStringLiteral("Database handle owned by a different session"));
    // Being listed here is what lets closeHandle reach this database when the owner closes the
    // connection.
    record->adopters.push_back(this);
    d->handle = record;
    d->state = State::Adopted;
}

TDatabase::State TDatabase::ConnectionState() const {
    return d->state;
}

bool TDatabase::Connected() const {
    return d->state != State::Detached;
}

// Session, driver name and driver are checked before connecting, and nothing is registered until
// Connect returns, so a failure up to there leaves the database detached.
void TDatabase::Open() {
    if (d->state != State::Detached)
        return;
    TSession* session = TSession::Find(d->sessionName);
    if (!session)
        throw EDatabaseError(QStringLiteral("Session '%1' not found").arg(d->sessionName));
    if (d->driverName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Database '%1' names no driver").arg(d->displayName()));
    const std::shared_ptr<Driver> driver = FindDriver(d->driverName);
    if (!driver)
        throw EDatabaseError(QStringLiteral("Unknown database driver '%1'").arg(d->driverName));

    // Drivers never build a message from the password, so their failures
    // pass as they are.
    std::unique_ptr<Connection> connection = driver->Connect(d->params);
    d->handle = detail::addHandle(session, std::move(connection), this);
    // Set before AfterConnect runs, so a query used inside the callback finds the connection open
    // and does not cause a second Open.
    d->state = State::SelfOpened;
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            // Undoes the open, including queries the callback opened, before the error goes on to
            // the caller.
            Close();
            throw;
        }
    }
}

void TDatabase::Close() {
    CloseDataSets();
    d->detach();
}

void TDatabase::CloseDataSets() {
    // A query closing unregisters itself; work on a copy.
    const std::vector<TQuery*> queries = d->queries;
    for (TQuery* query : queries)
        query->Close();
}

// The reference points into the attached handle's record, so it must not be kept past a Close or a
// change of handle.
Connection& TDatabase::EnsureConnection() {
    if (d->state == State::Detached)
        Open();
    return *d->handle->connection;
}

TDatabase* TDatabase::FindDatabase(const QString& sessionName, const QString& databaseName) {
    // An empty alias matches nothing, which keeps unnamed databases from being taken for one
    // another.
    if (databaseName.isEmpty())
        return nullptr;
    for (TDatabase* db : detail::registry().databases)
        if (db->d->databaseName.compare(databaseName, Qt::CaseInsensitive) == 0 &&
            db->d->sessionName.compare(sessionName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void TDatabase::AttachQuery(TQuery* query) {
    // Attaching the same query again is harmless: it stays listed once, so one DetachQuery removes
    // it.
    if (std::find(d->queries.begin(), d->queries.end(), query) == d->queries.end())
        d->queries.push_back(query);
}

void TDatabase::DetachQuery(TQuery* query) {
    std::erase(d->queries, query);
}

DbHandle OpenHandle(const QString& sessionName, const QString& driverName,
                    const StringList& params) {
    TSession* session = TSession::Find(sessionName);
    if (!session)
        throw EDatabaseError(QStringLiteral("Session '%1' not found").arg(sessionName));
    const std::shared_ptr<Driver> driver = FindDriver(driverName);
    if (!driver)
        throw EDatabaseError(QStringLiteral("Unknown database driver '%1'").arg(driverName));
    std::unique_ptr<Connection> connection = driver->Connect(params);
    // The null owner marks the handle as free-standing, which is what CloseHandle tests for. If
    // Connect throws, no record has been made.
    return detail::addHandle(session, std::move(connection), nullptr);
}

void CloseHandle(DbHandle handle) {
    detail::HandleRecord* record = detail::findHandle(handle);
    if (!record)
        throw EDatabaseError(QStringLiteral("Invalid database handle"));
    // An owned record is still pointed to by its database, which would be left with a dangling
    // handle if it were closed from here.
    if (record->owner)
        throw EDatabaseError(
            QStringLiteral("Database handle belongs to database '%1': close that database instead")
                .arg(record->owner->DatabaseName()));
    detail::closeHandle(record);
}

} // namespace db
