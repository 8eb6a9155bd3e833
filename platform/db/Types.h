#pragma once

#include "db/Export.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// Data types of parameters and fields.
enum class FieldType {
    Unknown,
    String,   // text
    Integer,  // whole number (32/64-bit)
    Float,    // floating-point number
    Date,     // date without time of day
    DateTime, // date and time of day, to the second
    Blob,     // bytes
};

EXPEDICAO_DB_EXPORT QString FieldTypeName(FieldType type);

// An opaque, pointer-sized connection handle: what a host passes to the module
// so that the module's connection can adopt the host's open connection.
using DbHandle = void*;

// Date-times in this layer are wall-clock times without a time zone: only the
// date() and time() of a QDateTime are read, whatever its time spec, and values
// coming back carry Qt::UTC as a neutral spec. So 2024-03-31 23:59:59 is that,
// on any machine, in any zone, on a daylight-saving change day too (a local
// time that the zone skips, 2018-11-04 00:00 in America/Sao_Paulo, which Qt
// holds as not valid, is kept as its date and time).
EXPEDICAO_DB_EXPORT QDateTime WallClock(const QDate& date, const QTime& time = QTime(0, 0));
EXPEDICAO_DB_EXPORT QDateTime WallClock(const QDateTime& value);
// Seconds since 1970-01-01 00:00:00 of the wall-clock time (milliseconds
// dropped; 0 for an invalid value), and back.
EXPEDICAO_DB_EXPORT qint64 WallClockSeconds(const QDateTime& value);
EXPEDICAO_DB_EXPORT QDateTime WallClockFromSeconds(qint64 seconds);

} // namespace db
