#pragma once

// The database layer's driver "ORACLE": the SQLite driver core with the Oracle
// dialect. Connection parameters are the core's (SERVER NAME: the database
// file, which must exist; OPEN MODE) plus USER NAME and PASSWORD, checked by
// the server's logon handler (RoutineRegistry::SetLogonHandler).
//
// Each connection gets its own session (user, role, NLS date format, current
// company); statements are Oracle SQL, translated when prepared; anonymous
// blocks, SET ROLE, ALTER SESSION, COMMIT and ROLLBACK run as native steps;
// failures are EDatabaseError in Oracle's form ("ORA-00942: ...") with the
// Oracle number as ErrorCode(). Result columns carry Oracle's types: DATE as
// DateTime, NUMBER as Float, text as String, BLOB as Blob.

#include "db/SqliteDriver.h"
#include "oracle/Dialect.h"
#include "oracle/Export.h"
#include "oracle/Routines.h"

namespace ora {

class EXPEDICAO_ORACLE_EXPORT OracleDriver : public db::SqliteDriver {
public:
    explicit OracleDriver(const RoutineRegistry& routines = RoutineRegistry::Global());

protected:
    std::unique_ptr<db::SqliteDialect> CreateDialect(sqlite3* db,
                                                     const StringList& params) override;
    EDatabaseError OpenError(const QString& message) const override;

private:
    const RoutineRegistry& routines_;
};

// Registers the driver under the name "ORACLE" (again: replaces it).
EXPEDICAO_ORACLE_EXPORT void
RegisterOracleDriver(const RoutineRegistry& routines = RoutineRegistry::Global());

// The Oracle session of a connection made by the ORACLE driver, or nullptr.
EXPEDICAO_ORACLE_EXPORT Dialect* OracleDialectOf(db::Connection& connection);

// Oracle's data type as the database layer's field type, and back.
EXPEDICAO_ORACLE_EXPORT db::FieldType FieldTypeOf(OraType type);
EXPEDICAO_ORACLE_EXPORT OraType OraTypeOf(db::FieldType type);

} // namespace ora
