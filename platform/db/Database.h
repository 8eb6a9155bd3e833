#pragma once

#include "core/StringList.h"
#include "db/Types.h"

#include <QString>
#include <functional>
#include <memory>

namespace db {

class Connection;
class TDatabase;
class TQuery;

namespace detail {
void handleLost(TDatabase* database);
}

// A database connection component. It either opens a connection of its own from
// its parameter list, or adopts an open connection handle of its session (the
// host's), which it then only borrows: releasing an adopted handle never closes
// it. Queries reach it through its alias, DatabaseName, in any letter case.
//
// States: Detached (no handle); Adopted (SetHandle with a handle of the same
// session; AfterConnect does not run); SelfOpened (Open, or a query that needs
// the connection while detached; AfterConnect runs after the logon).
//
// Everything in this layer runs on one thread (the user interface's).
// Failures are EDatabaseError.
class EXPEDICAO_DB_EXPORT TDatabase {
public:
    enum class State { Detached, Adopted, SelfOpened };

    TDatabase();
    // Closes its datasets and a connection of its own; releases an adopted one.
    // Databases that borrow its own connection are released too.
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // The alias queries name. Two live databases of one session may not share
    // it. Name, driver and session cannot change while a handle is attached.
    const QString& DatabaseName() const;
    void SetDatabaseName(const QString& name);

    const QString& DriverName() const;
    void SetDriverName(const QString& name);

    // NAME=VALUE lines read by the driver when this database opens by itself
    // (SERVER NAME, USER NAME, PASSWORD, ...). Changing them while a handle is
    // attached (adopted or own) raises EDatabaseError.
    StringList& Params();
    const StringList& Params() const;

    bool LoginPrompt() const;
    // Only false: there is no login dialog, so true raises EDatabaseError.
    void SetLoginPrompt(bool prompt);

    const QString& SessionName() const;
    void SetSessionName(const QString& name);

    // The attached connection's handle, or nullptr when detached.
    DbHandle Handle() const;
    // Adopts a handle (releasing any attached one first) or, with nullptr,
    // releases the attached one. Adopting checks that the handle belongs to this
    // database's session: "Database handle owned by a different session"
    // otherwise, and the database stays detached. A value that is no open
    // handle ("Invalid database handle") is only compared, never followed.
    // When the owner of an adopted handle closes it, this database's queries
    // close and it is detached.
    void SetHandle(DbHandle handle);

    State ConnectionState() const;
    bool Connected() const;

    // Opens a connection of its own with Params (then runs AfterConnect); does
    // nothing when already connected. An unknown driver or a failed logon
    // raises EDatabaseError with the driver's message (never the password).
    void Open();
    // Closes its datasets, then closes an own connection or releases an adopted
    // handle.
    void Close();
    // Closes every open query on this database.
    void CloseDataSets();

    // Runs after this database has opened a connection by itself. A failure here
    // closes the connection again and propagates to whoever caused the open.
    std::function<void(TDatabase& sender)> AfterConnect;

    // The connection, opening one of its own when detached. For queries.
    Connection& EnsureConnection();

    // The database of the session with this alias (letter case ignored), or
    // nullptr.
    static TDatabase* FindDatabase(const QString& sessionName, const QString& databaseName);

    // For the queries: registration so CloseDataSets can reach them.
    void AttachQuery(TQuery* query);
    void DetachQuery(TQuery* query);

    struct Private;

private:
    friend void detail::handleLost(TDatabase* database);
    std::unique_ptr<Private> d;
};

// Opens a connection that is not tied to a component: what a host does to get a
// handle to hand over. The handle belongs to the named session until
// CloseHandle, which releases the databases that adopted it. CloseHandle
// refuses a handle that a database opened for itself (close that database).
// Ending the session closes its handles too.
EXPEDICAO_DB_EXPORT DbHandle OpenHandle(const QString& sessionName, const QString& driverName,
                                        const StringList& params);
EXPEDICAO_DB_EXPORT void CloseHandle(DbHandle handle);

} // namespace db
