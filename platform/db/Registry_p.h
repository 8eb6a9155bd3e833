#pragma once

// Internal: the process-wide registries of sessions, databases, connection
// handles and drivers. Everything here runs on one thread (the user interface
// thread); there is no locking.

#include "core/Exception.h"
#include "db/Database.h"
#include "db/Driver.h"
#include "db/Session.h"

#include <map>
#include <memory>
#include <vector>

namespace db::detail {

// An open connection and who holds it. Its address is the DbHandle.
struct HandleRecord {
    TSession* session = nullptr;
    std::unique_ptr<Connection> connection;
    TDatabase* owner = nullptr;       // the database that opened it, or none (OpenHandle)
    std::vector<TDatabase*> adopters; // databases that borrow it
};

struct Registry {
    std::vector<TSession*> sessions;
    std::vector<TDatabase*> databases;
    std::vector<std::unique_ptr<HandleRecord>> handles;
    std::map<QString, std::shared_ptr<Driver>> drivers; // by upper-case name
};

// Never destroyed: databases and queries with static storage may still reach
// it while the program ends.
Registry& registry();

// The record of a handle, found by comparing addresses only: an unknown value
// is never dereferenced. nullptr when unknown.
HandleRecord* findHandle(DbHandle handle);
HandleRecord* addHandle(TSession* session, std::unique_ptr<Connection> connection,
                        TDatabase* owner);
// Releases every database that borrows it, then closes the connection.
void closeHandle(HandleRecord* record);
// (handleLost, declared in db/Database.h, is what a borrowing database goes
// through then: its queries close and it is detached.)

} // namespace db::detail
