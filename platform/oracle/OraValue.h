#pragma once

// Oracle's values on SQLite storage: DATE as wall-clock seconds, NUMBER as
// double or integer, and the conversions between them and text that Oracle
// makes (TO_CHAR / TO_NUMBER / TO_DATE, with and without a format model).
//
// Why DATE is an INTEGER count of seconds since 1970-01-01 00:00:00 (wall
// clock, no time zone): Oracle's DATE has second precision and no zone, so an
// integer holds it exactly. Comparisons and BETWEEN are integer comparisons
// (exact, and an index on the column serves them); date ± days is integer
// addition of days * 86400 with the day fraction rounded to the second as
// Oracle does (end day + 0.99999 is 23:59:59, never the next midnight); date -
// date is an exact count of seconds divided by 86400. A REAL Julian day would
// drift by fractions of a second, and ISO text would compare right but make
// every arithmetic step a parse and a format.

#include "oracle/Export.h"
#include "oracle/Number.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

namespace ora {

constexpr qint64 kSecondsPerDay = 86400;

// Calendar fields of a DATE.
struct Civil {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

EXPEDICAO_ORACLE_EXPORT qint64 DaysFromCivil(int year, int month, int day);
EXPEDICAO_ORACLE_EXPORT void CivilFromDays(qint64 days, int& year, int& month, int& day);
EXPEDICAO_ORACLE_EXPORT qint64 CivilToSeconds(const Civil& c);
EXPEDICAO_ORACLE_EXPORT Civil SecondsToCivil(qint64 seconds);
EXPEDICAO_ORACLE_EXPORT int DaysInMonth(int year, int month);
EXPEDICAO_ORACLE_EXPORT qint64 DateTimeToSeconds(const QDateTime& value);
EXPEDICAO_ORACLE_EXPORT QDateTime SecondsToDateTime(qint64 seconds);
// A DATE outside Oracle's range (01/01/4712 BC to 31/12/9999 23:59:59) is
// ORA-01841; returns the seconds when inside.
EXPEDICAO_ORACLE_EXPORT qint64 CheckDateRange(qint64 seconds);

// TO_CHAR(n) without a format: the shortest decimal text (15 significant
// digits), no leading zero before the point (".5", "-.5"), no exponent unless it
// needs more than 40 characters.
EXPEDICAO_ORACLE_EXPORT QString NumberToText(double value);
// TO_NUMBER(s) without a format: optional blanks, sign, digits with one point,
// optional exponent. False when the text is not a number.
EXPEDICAO_ORACLE_EXPORT bool TextToNumber(QStringView text, double& value);
// The value's text as Oracle converts it implicitly (numbers as above, texts as
// they are, dates in dateFormat); empty for null.
EXPEDICAO_ORACLE_EXPORT QString
VariantToText(const QVariant& value, const QString& dateFormat = QStringLiteral("DD-MON-RR"));

// Rounding of Oracle's decimal NUMBER, on the value's 15-digit decimal form, so
// ROUND(1.005, 2) is 1.01 as in Oracle: half away from zero; TRUNC towards zero.
EXPEDICAO_ORACLE_EXPORT double RoundDecimal(double value, int places);
EXPEDICAO_ORACLE_EXPORT double TruncDecimal(double value, int places);

// A compiled date format model (TO_CHAR(date, fmt), TO_DATE(text, fmt)).
// Compile throws ORA-01821 for an element it does not know.
class EXPEDICAO_ORACLE_EXPORT DateFormat {
public:
    struct Element;
    static std::shared_ptr<const DateFormat> Compile(const QString& model);
    ~DateFormat();

    QString Format(qint64 seconds, const QString& language) const;
    // The same as UTF-8, appended to `out` (no QString on the way: per-row use).
    void FormatUtf8(qint64 seconds, const QString& language, std::string& out) const;
    // Reads text; fields the model lacks default to the current year and month
    // (from `now`), day 1, midnight. Throws ORA-01861, ORA-01840, ORA-01843,
    // ORA-01847, ORA-01850, ORA-01851, ORA-01852, ORA-01858, ORA-01830 ...
    qint64 Parse(QStringView text, const QString& language, qint64 now) const;

private:
    DateFormat();
    std::vector<Element> elements_;
    bool exact_ = false;
};

// The characters a session or an 'nlsparam' argument gives to the D and G
// elements of a number format model, and the language of date names.
struct NlsParams {
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    QString dateLanguage; // empty: the session's
};

// Reads the 'nlsparam' argument of TO_CHAR, TO_NUMBER and TO_DATE over
// `into`: NLS_NUMERIC_CHARACTERS = ''dg'' (two different single-byte
// characters, neither a digit nor + - < >), NLS_CURRENCY and
// NLS_ISO_CURRENCY (accepted: they matter only to the L, C and U elements,
// which no model here accepts), NLS_DATE_LANGUAGE = name. `date` tells which
// function reads it: a number parameter given to a date function, or the
// reverse, is ORA-12702, and so is anything else it does not know.
EXPEDICAO_ORACLE_EXPORT void ReadNlsParams(const QString& text, bool date, NlsParams& into);

// A compiled number format model (TO_CHAR(n, fmt), TO_NUMBER(s, fmt)).
// Compile throws ORA-01481 for a model it does not know. D and G stand for
// `decimal` and `group` (the NLS numeric characters), '.' and ',' for
// themselves.
class EXPEDICAO_ORACLE_EXPORT NumberFormat {
public:
    static std::shared_ptr<const NumberFormat>
    Compile(const QString& model, QChar decimal = QLatin1Char('.'), QChar group = QLatin1Char(','));

    // Right-aligned in the model's width, a leading blank for the sign of
    // positive numbers; "#" over the whole width when the number does not fit.
    QString Format(double value) const;
    QString Format(const Number& value) const;
    // The same, appended to `out` (the result is ASCII).
    void FormatAscii(const Number& value, std::string& out) const;
    // TO_NUMBER(text, fmt); throws ORA-01722 when the text does not match:
    // only digits, the model's group separator before its decimal character,
    // that character once, and no more digits than the model has places for.
    Number Parse(QStringView text) const;

private:
    NumberFormat() = default;
    int intDigits_ = 0;     // digit positions before the point
    int fracDigits_ = 0;    // digit positions after it
    int firstZero_ = -1;    // index (in intDigits_) of the first 0 before the point, -1 none
    int lastFracZero_ = -1; // last 0 after the point, -1 none
    bool hasPoint_ = false;
    bool fillMode_ = false;    // FM
    bool blankZero_ = false;   // B
    bool dollar_ = false;      // $
    bool textMinimum_ = false; // TM
    enum class Sign { Default, LeadingS, TrailingS, TrailingMI, Brackets } sign_ = Sign::Default;
    std::vector<int> groupsAfter_; // positions (count of int digits before) of group separators
    QChar point_ = QLatin1Char('.');
    QString groupChar_ = QStringLiteral(",");
};

} // namespace ora
