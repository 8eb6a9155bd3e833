#pragma once

#include "db/Types.h"

#include <QString>
#include <memory>

namespace db {

class Connection;
class TDatabase;

// A database session: the scope in which connection handles live. There is one
// process-wide registry; the session named "Default" always exists. Every open
// connection handle belongs to exactly one session, and a connection can only
// adopt a handle of its own session.
class EXPEDICAO_DB_EXPORT TSession {
public:
    // Creates and registers a session; the name must be new.
    explicit TSession(const QString& name);
    // Closes the session's databases and the handles opened in it, and
    // unregisters it.
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    const QString& SessionName() const { return name_; }

    static TSession& Default();
    // The session with this name (letter case ignored), or nullptr.
    static TSession* Find(const QString& name);

private:
    QString name_;
};

} // namespace db
