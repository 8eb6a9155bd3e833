#pragma once

// Oracle's built-ins as SQLite functions (ora_*), server routines as SQLite
// functions, and the conversions of values between SQLite and Qt on the
// storage conventions of the stand-in (DATE as wall-clock seconds, no empty
// texts).

#include "oracle/Export.h"
#include "oracle/Routines.h"

#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;

namespace ora {

// Registers every ora_* function and sets what the connection needs to behave
// as Oracle does (case-sensitive LIKE, no double-quoted strings). `session`
// must outlive the connection's use of the functions.
EXPEDICAO_ORACLE_EXPORT void InstallFunctions(sqlite3* db, SessionState* session);

// Registers (or replaces) one routine under RoutineSqlName(routine.name).
EXPEDICAO_ORACLE_EXPORT void InstallRoutine(sqlite3* db, SessionState* session,
                                            const FunctionRoutine& routine);

// A SQLite value as a routine receives it (see Routines.h), converted to the
// declared type; throws ORA-06502 when it cannot be.
EXPEDICAO_ORACLE_EXPORT QVariant ValueToVariant(sqlite3_value* value, OraType declared);
// Binds a value: null and "" as NULL, QDateTime/QDate as wall-clock seconds,
// whole doubles as integers.
EXPEDICAO_ORACLE_EXPORT void BindVariant(sqlite3_stmt* stmt, int index, const QVariant& value);
// A result cell as the column's Oracle type: DATE as QDateTime (wall clock),
// NUMBER as double, text as QString, bytes as QByteArray; null as QVariant().
EXPEDICAO_ORACLE_EXPORT QVariant ColumnToVariant(sqlite3_stmt* stmt, int column, OraType type);

// "ORA-nnnnn: text" → nnnnn, else 0.
EXPEDICAO_ORACLE_EXPORT int OracleCodeOf(const QString& message);

} // namespace ora
