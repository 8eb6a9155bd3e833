#include "db/Types.h"

namespace db {

namespace {
// Julian day of 1970-01-01.
constexpr qint64 kEpochJulianDay = 2440588;
constexpr qint64 kSecondsPerDay = 86400;

bool hasWallClock(const QDateTime& value) {
    return value.date().isValid() && value.time().isValid();
}
} // namespace

QString FieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Unknown:
        return QStringLiteral("Unknown");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    }
    return QStringLiteral("Unknown");
}

QDateTime WallClock(const QDate& date, const QTime& time) {
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QDateTime WallClock(const QDateTime& value) {
    // A local time that the zone skips (a midnight that daylight saving jumps
    // over) is not valid as an instant, yet its date and time are the wall
    // clock it was made of: that is what is kept.
    if (!hasWallClock(value))
        return QDateTime();
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

qint64 WallClockSeconds(const QDateTime& value) {
    if (!hasWallClock(value))
        return 0;
    // Julian days keep this free of any time zone or daylight-saving rule.
    const qint64 days = value.date().toJulianDay() - kEpochJulianDay;
    return days * kSecondsPerDay + value.time().msecsSinceStartOfDay() / 1000;
}

QDateTime WallClockFromSeconds(qint64 seconds) {
    // UTC has no daylight-saving rules, so its seconds since the epoch are the
    // wall clock's.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace db
