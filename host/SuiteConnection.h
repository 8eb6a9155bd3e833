#pragma once

#include "core/StringList.h"
#include "db/Database.h"

#include <QStringList>

// Where the suite logs on: a database file of the embedded server (--db FILE)
// or an ODBC data source (--odbc "DSN=...;" or a connection string): an Oracle
// server through its vendor's ODBC driver, or the stand-in through the SQLite
// ODBC driver (oracle/OdbcStandIn.h). The one place the commands decide
// between the two.
struct SuiteDatabase {
    QString file;
    QString odbc;

    bool IsGiven() const { return !file.isEmpty() || !odbc.isEmpty(); }
    bool IsOdbc() const { return !odbc.isEmpty(); }
    // What is wrong with the options, or an empty text: both given, or a
    // password written into the connection string (where other users of the
    // machine could read it).
    QString Problem() const;
    // The database layer's driver: "ORACLE" (the embedded server) or "ODBC".
    QString DriverName() const;
    // The driver's logon parameters for the user.
    StringList Logon(const QString& user, const QString& password) const;
    // The options that name it, for a command that runs another.
    QStringList Arguments() const;
};

// The suite's own connection, as the business suite holds it before it loads
// the module: an open handle of the session "Default" (logged on with the
// given parameters), and a database of the suite ("Suite_Base") adopting it
// for the suite's own statements.
class SuiteConnection {
public:
    explicit SuiteConnection(const StringList& logon,
                             const QString& driverName = QStringLiteral("ORACLE"));
    ~SuiteConnection();
    SuiteConnection(const SuiteConnection&) = delete;
    SuiteConnection& operator=(const SuiteConnection&) = delete;

    db::DbHandle Handle() const { return handle_; }

    // The session rows the module reads at DBSync: "*BDE*" and the parameter's
    // name, its value, its position. On an ODBC connection the session table
    // is a server's table: the PASSWORD line is not written there.
    void WriteSessionRows(const StringList& params);

    // Makes the company the session's current one, as the suite does when its
    // user picks a company.
    void SelectCompany(double company);

private:
    db::DbHandle handle_ = nullptr;
    db::TDatabase database_;
};
