#pragma once

// The stand-in reached through ODBC: the SQLite ODBC driver on a database file
// of the stand-in, with the stand-in's server loaded into that driver's
// connection as an SQLite extension (oracle/server/StandInExtension.cpp, a DSN
// option: LoadExt=.../libexpedicao_standin.so). Statements are then the same
// Oracle SQL the module sends to a real Oracle server, translated by this
// layer's dialect before they go over ODBC.
//
// The driver registered here under "ODBC" is db::OdbcDriver with one more
// value of its SQL DIALECT parameter:
//   ORACLE    statements as written (a real Oracle server);
//   STAND-IN  statements translated by the stand-in, which also checks the
//             logon (USER NAME and PASSWORD) and keeps the Oracle session;
//   (none)    STAND-IN when the driver reports the server as SQLite, else
//             ORACLE.
//
// How the two sides talk (all through ODBC, as bound parameters, on the
// connection itself):
//   SELECT "STANDIN$LOGON"(:USER, :PASSWORD)      the logon; gives the user
//   SELECT "STANDIN$TRANSLATE"(:SQL, :TYPES)      a statement's SQLite text,
//                                                 its columns' Oracle names and
//                                                 types (JSON); or that it is
//                                                 an action of the server
//   SELECT "STANDIN$EXECUTE"(:SQL, :TYPES, name, value, ...)
//                                                 runs such an action (blocks,
//                                                 SET ROLE, ALTER SESSION ...);
//                                                 gives the rows it changed
// TYPES lists the parameters' Oracle types: "EMPRESA=NUMBER;DATA=DATE;".
// Queries and DML then run as SQLite text over ODBC; dates travel as
// wall-clock seconds, the stand-in's storage of DATE. Failures are the
// stand-in's ORA-nnnnn errors with their numbers.

#include "db/OdbcDriver.h"
#include "oracle/Export.h"

namespace ora {

class EXPEDICAO_ORACLE_EXPORT OdbcDriver : public db::OdbcDriver {
protected:
    std::unique_ptr<db::OdbcDialect> CreateDialect(const QString& name, db::OdbcSession& session,
                                                   const StringList& params) override;
};

// Registers the driver under the name "ODBC" (again: replaces it).
EXPEDICAO_ORACLE_EXPORT void RegisterOdbcDriver();

} // namespace ora
