#pragma once

// What tests of the module need of a host: the embedded server in the process,
// a small sample database, and an open connection of the host's own on which
// it writes the session rows before DBSync.

#include "core/StringList.h"
#include "db/Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {
class TDatabase;
}

namespace session {

// Passwords of the sample database's demo users and of the role KORVU_USER.
inline constexpr const char* kUserPassword = "senha-de-teste";
inline constexpr const char* kRolePassword = "PAPEL2024";

// The stand-in server (its routines and the driver "ORACLE") in this process.
void InstallServer();

// A sample database with the showcase rows only, written once per process into
// a temporary folder (cheap password hashes).
QString SampleDatabase();

// The parameters a host logs on with.
StringList LogonParams(const QString& user = QStringLiteral("DEMO"),
                       const QString& file = SampleDatabase());

// A host's open connection: a handle of the given session, and a database of
// the host's own (its alias is Alias()) adopting it to run the host's
// statements on that same connection.
class HostConnection {
public:
    explicit HostConnection(const QString& sessionName = QStringLiteral("Default"),
                            const QString& user = QStringLiteral("DEMO"));
    ~HostConnection();
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    db::DbHandle Handle() const { return handle_; }
    const QString& Alias() const { return alias_; }

    // Inserts a row into the session table (a null value gives a NULL c_value).
    void AddSessionRow(const QString& name, const QVariant& value, double position);
    // The rows a host writes before DBSync: LANGUAGE, DEFAULT COMPANY, then its
    // logon parameters, in ascending positions.
    void WriteSessionRows(const QString& language, const QString& company);
    // The session table's rows as "name=c_value", by position.
    QStringList SessionRows();

    // Runs a statement on this connection; the first column of the first row
    // (null without rows).
    QVariant Scalar(const QString& sql);
    void Exec(const QString& sql);

    // The host closes its connection (databases that adopted it are released).
    void Close();

private:
    db::DbHandle handle_ = nullptr;
    QString alias_;
    QString user_;
    std::unique_ptr<db::TDatabase> database_;
};

} // namespace session
