/*
 * Turns parameter values (QVariant) and fetched cells (Cell) into numbers, dates, text and bytes.
 * Both families first look at the kind of value they hold, then convert it directly or parse its
 * text, and raise EDatabaseError naming the parameter or field when that fails. Null gives zero,
 * an invalid date or empty text instead of an error. The integer rules differ: a parameter must be
 * whole, while a cell is rounded.
 */
#include "Convert_p.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"

#include <cmath>

namespace db::detail {

namespace {

// Being noreturn lets callers go on after the check as if the value had passed, with no return of
// their own.
[[noreturn]] void notA(const QString& what, const QString& kind, const QString& text) {
    throw EDatabaseError(QStringLiteral("%1: '%2' is not a valid %3").arg(what, text, kind));
}

// The limits are -2^63 and 2^63. The lower one is allowed because it fits a qint64; the upper one
// is excluded because it is one past the largest. NaN and infinities fail too. Callers must test
// this before converting, since casting an out-of-range double is undefined.
bool fitsInteger(double v) {
    return std::isfinite(v) && v >= -9.2233720368547758e18 && v < 9.2233720368547758e18;
}

// Cells flagged ascii take the Latin-1 route, one byte per character, which needs no multi-byte
// decoding. The size is passed along, so the text need not end in a zero byte.
QString textOf(const Cell& cell) {
    return cell.ascii ? QString::fromLatin1(cell.data, cell.size)
                      : QString::fromUtf8(cell.data, cell.size);
}

QString fieldWhat(const QString& field) {
    return QStringLiteral("Field '%1'").arg(field);
}

} // namespace

FieldType typeOfVariant(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    // A bool counts as a whole number, so true converts to 1.
    case QMetaType::Bool:
        return FieldType::Integer;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::UnknownType:
        return FieldType::Unknown;
    // Types not listed above count as text, so the numeric conversions try to parse what toString
    // gives for them.
    default:
        return FieldType::String;
    }
}

double variantToFloat(const QVariant& value, const QString& what) {
    if (value.isNull())
        return 0;
    switch (typeOfVariant(value)) {
    case FieldType::Float:
    case FieldType::Integer:
        return value.toDouble();
    case FieldType::String: {
        double v = 0;
        const QString text = value.toString();
        if (!TryStrToFloat(text, v))
            notA(what, QStringLiteral("number"), text);
        return v;
    }
    default:
        throw EDatabaseError(QStringLiteral("%1: the value is not a number").arg(what));
    }
}

// Refuses to lose a fraction, unlike cellToInteger, which rounds.
qint64 variantToInteger(const QVariant& value, const QString& what) {
    if (value.isNull())
        return 0;
    switch (typeOfVariant(value)) {
    case FieldType::Integer:
        return value.toLongLong();
    case FieldType::Float: {
        const double v = value.toDouble();
        // 2.0 equals its truncated value and passes; 2.5 truncates to 2 and raises. The range test
        // comes first because the cast below needs it.
        if (!fitsInteger(v) || v != std::trunc(v))
            notA(what, QStringLiteral("whole number"), FloatToStr(v));
        return static_cast<qint64>(v);
    }
    case FieldType::String: {
        // Outer spaces are dropped, so " 42 " reads as 42, but "42.0" is refused because
        // toLongLong takes no decimal part. The message quotes the text untrimmed.
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (!ok)
            notA(what, QStringLiteral("whole number"), value.toString());
        return v;
    }
    default:
        throw EDatabaseError(QStringLiteral("%1: the value is not a number").arg(what));
    }
}

// Accepts a date, a date with time, or text. Null returns an invalid QDateTime, so callers must be
// ready for one.
QDateTime variantToDateTime(const QVariant& value, const QString& what, bool dateOnly) {
    if (value.isNull())
        return QDateTime();
    QDateTime dt;
    switch (value.typeId()) {
    case QMetaType::QDate:
        dt = WallClock(value.toDate());
        break;
    case QMetaType::QDateTime:
        dt = WallClock(value.toDateTime());
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        // The conversion error is replaced by an EDatabaseError that also tells which parameter or
        // field held the text.
        try {
            dt = WallClock(StrToDateTime(text));
        } catch (const EConvertError&) {
            notA(what, QStringLiteral("date"), text);
        }
        break;
    }
    default:
        throw EDatabaseError(QStringLiteral("%1: the value is not a date").arg(what));
    }
    // Checked after the switch so that it covers all three sources: a value that was given but
    // comes out invalid raises, and is not mistaken for null.
    if (!dt.isValid())
        throw EDatabaseError(QStringLiteral("%1: the date is not valid").arg(what));
    // With dateOnly the result is rebuilt from its date part, which drops the time of day.
    return dateOnly ? WallClock(dt.date()) : dt;
}

// The type matters only for a QDateTime value: in a Date parameter it is written without its time.
// Other values follow their own type.
QString variantToString(const QVariant& value, FieldType type) {
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    case QMetaType::QDate:
        return DateToStr(value.toDate());
    case QMetaType::QDateTime:
        return type == FieldType::Date ? DateToStr(value.toDateTime().date())
                                       : DateTimeToStr(value.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// The result holds its own copy of text and bytes, so it does not depend on the buffer the cell
// points to.
QVariant cellToVariant(const Cell& cell) {
    switch (cell.kind) {
    case Cell::Null:
        return QVariant();
    case Cell::Integer:
        return QVariant(static_cast<qlonglong>(cell.integer));
    case Cell::Float:
        return QVariant(cell.real);
    case Cell::DateTime:
        // A DateTime cell carries its seconds in the integer member, the same one that holds whole
        // numbers.
        return QVariant(WallClockFromSeconds(cell.integer));
    case Cell::Text:
        return QVariant(textOf(cell));
    case Cell::Blob:
        return QVariant(QByteArray(cell.data, cell.size));
    }
    return QVariant();
}

QString cellToString(const Cell& cell, FieldType type) {
    switch (cell.kind) {
    case Cell::Null:
        return QString();
    case Cell::Integer:
        return QString::number(cell.integer);
    case Cell::Float:
        return FloatToStr(cell.real);
    case Cell::DateTime: {
        const QDateTime dt = WallClockFromSeconds(cell.integer);
        return type == FieldType::Date ? DateToStr(dt.date()) : DateTimeToStr(dt);
    }
    case Cell::Text:
    case Cell::Blob:
        return textOf(cell);
    }
    return QString();
}

// Null reads as 0. DateTime and Blob cells raise, even though a DateTime cell also has a number
// inside.
double cellToFloat(const Cell& cell, const QString& field) {
    switch (cell.kind) {
    case Cell::Null:
        return 0;
    case Cell::Integer:
        return static_cast<double>(cell.integer);
    case Cell::Float:
        return cell.real;
    case Cell::Text: {
        const QString text = textOf(cell);
        double v = 0;
        if (!TryStrToFloat(text, v))
            notA(fieldWhat(field), QStringLiteral("number"), text);
        return v;
    }
    default:
        throw EDatabaseError(QStringLiteral("%1: the value is not a number").arg(fieldWhat(field)));
    }
}

qint64 cellToInteger(const Cell& cell, const QString& field) {
    switch (cell.kind) {
    case Cell::Null:
        return 0;
    case Cell::Integer:
        return cell.integer;
    case Cell::Float:
        if (!fitsInteger(cell.real))
            notA(fieldWhat(field), QStringLiteral("whole number"), FloatToStr(cell.real));
        // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. Its result is
        // unspecified when out of range, hence the test before it.
        return std::llround(cell.real);
    case Cell::Text: {
        const QString text = textOf(cell);
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        // Whole-number text is tried first because it keeps all its digits: 9007199254740993 does
        // not fit a double exactly. Only text that fails here, such as one with a fraction, is
        // parsed as a float and rounded.
        if (ok)
            return v;
        double f = 0;
        if (!TryStrToFloat(text, f) || !fitsInteger(f))
            notA(fieldWhat(field), QStringLiteral("whole number"), text);
        return std::llround(f);
    }
    default:
        throw EDatabaseError(QStringLiteral("%1: the value is not a number").arg(fieldWhat(field)));
    }
}

QDateTime cellToDateTime(const Cell& cell, const QString& field) {
    switch (cell.kind) {
    case Cell::Null:
        return QDateTime();
    case Cell::DateTime:
        return WallClockFromSeconds(cell.integer);
    case Cell::Text:
        // Text shares the parameter parser and its error messages; passing false keeps the time of
        // day.
        return variantToDateTime(QVariant(textOf(cell)), fieldWhat(field), false);
    default:
        throw EDatabaseError(QStringLiteral("%1: the value is not a date").arg(fieldWhat(field)));
    }
}

// Text and Blob cells give their bytes as fetched, without decoding. Numbers and dates are first
// written as text, then encoded as UTF-8.
QByteArray cellToBytes(const Cell& cell, FieldType type) {
    switch (cell.kind) {
    case Cell::Null:
        return QByteArray();
    case Cell::Text:
    case Cell::Blob:
        return QByteArray(cell.data, cell.size);
    default:
        return cellToString(cell, type).toUtf8();
    }
}

QString cellDisplayText(const Cell& cell, FieldType type, const QString& displayFormat) {
    // The format applies to numbers and dates. Null, text and blob cells fall through to the plain
    // text, so a null shows as empty and not as a formatted zero.
    if (!displayFormat.isEmpty()) {
        if (cell.kind == Cell::Float)
            return FormatFloat(displayFormat, cell.real);
        if (cell.kind == Cell::Integer)
            return FormatFloat(displayFormat, static_cast<double>(cell.integer));
        if (cell.kind == Cell::DateTime)
            return FormatDateTime(displayFormat, WallClockFromSeconds(cell.integer));
    }
    return cellToString(cell, type);
}

} // namespace db::detail
