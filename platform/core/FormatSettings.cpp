#include "core/FormatSettings.h"

#include "core/Exception.h"

#include <QStringList>
#include <cmath>
#include <limits>

FormatSettings FormatSettings::FromLocale(const QLocale& locale) {
    FormatSettings fs;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (decimal.size() == 1)
        fs.DecimalSeparator = decimal.front();
    if (group.size() == 1)
        fs.ThousandSeparator = group.front();
    if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator = fs.DecimalSeparator == QLatin1Char(',') ? QLatin1Char('.')
                                                                       : QLatin1Char(',');
    return fs;
}

FormatSettings FormatSettings::BrazilianPortuguese() {
    FormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    return fs;
}

FormatSettings& GlobalFormatSettings() {
    static FormatSettings settings = FormatSettings::FromLocale(QLocale::system());
    return settings;
}

// ---------------------------------------------------------------------------
// Dates

namespace {

QString pad(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

int runLength(const QString& s, int i, QChar c) {
    int n = 0;
    while (i + n < s.size() && s[i + n].toLower() == c)
        ++n;
    return n;
}

bool startsWithCI(const QString& s, int i, QLatin1StringView word) {
    return s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

void formatDateTimeInto(QString& out, const QString& pattern, const QDateTime& value,
                        const FormatSettings& fs, int depth) {
    const QDate date = value.date();
    const QTime time = value.time();
    const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    bool afterHour = false;
    const QLocale locale = QLocale::system();
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = pattern.indexOf(c, i + 1);
            const int stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (startsWithCI(pattern, i, QLatin1StringView("am/pm"))) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (startsWithCI(pattern, i, QLatin1StringView("a/p"))) {
            out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        const int n = runLength(pattern, i, lc);
        if (lc == QLatin1Char('d')) {
            if (n == 1 || n == 2)
                out += n == 1 ? QString::number(date.day()) : pad(date.day(), 2);
            else if (n == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (depth == 0)
                formatDateTimeInto(out, fs.ShortDateFormat, value, fs, depth + 1);
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            } else if (n == 1 || n == 2) {
                out += n == 1 ? QString::number(date.month()) : pad(date.month(), 2);
            } else {
                out += locale.monthName(date.month(),
                                        n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            }
            afterHour = false;
        } else if (lc == QLatin1Char('y')) {
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            int hour = time.hour();
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : pad(hour, 2);
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            afterHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += n == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            afterHour = false;
        } else if (lc == QLatin1Char('z')) {
            out += n >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
            afterHour = false;
        } else if (lc == QLatin1Char('c') && depth == 0) {
            formatDateTimeInto(out, fs.ShortDateFormat, value, fs, depth + 1);
            if (time != QTime(0, 0)) {
                out += QLatin1Char(' ');
                formatDateTimeInto(out, fs.LongTimeFormat, value, fs, depth + 1);
            }
        } else if (c == QLatin1Char('/')) {
            out += fs.DateSeparator;
        } else if (c == QLatin1Char(':')) {
            out += fs.TimeSeparator;
        } else {
            out += QString(n, c);
        }
        i += n;
    }
}

[[noreturn]] void invalidDate(const QString& text) {
    throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(text));
}

// Positions of day, month and year in the short date pattern.
void dateOrder(const QString& pattern, int& day, int& month, int& year) {
    const QString lower = pattern.toLower();
    const int d = lower.indexOf(QLatin1Char('d'));
    const int m = lower.indexOf(QLatin1Char('m'));
    const int y = lower.indexOf(QLatin1Char('y'));
    auto rank = [&](int p) { return int(p > d && d >= 0) + int(p > m && m >= 0) + int(p > y && y >= 0); };
    day = d < 0 ? 0 : rank(d);
    month = m < 0 ? 1 : rank(m);
    year = y < 0 ? 2 : rank(y);
}

bool readNumber(QStringView s, int& value) {
    if (s.isEmpty() || s.size() > 9)
        return false;
    value = 0;
    for (QChar c : s) {
        if (!c.isDigit() || c.unicode() > '9')
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return true;
}

QDate parseDate(const QString& original, QStringView text, const FormatSettings& fs) {
    const QList<QStringView> parts = text.split(fs.DateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        invalidDate(original);
    int dayPos, monthPos, yearPos;
    dateOrder(fs.ShortDateFormat, dayPos, monthPos, yearPos);
    int values[3] = {0, 0, 0};
    bool yearGiven = parts.size() == 3;
    if (!yearGiven) {
        // Day and month keep their relative order; the year is this year.
        int k = 0;
        for (int pos = 0; pos < 3; ++pos) {
            if (pos == yearPos)
                continue;
            if (!readNumber(parts[k].trimmed(), values[pos]))
                invalidDate(original);
            ++k;
        }
        values[yearPos] = QDate::currentDate().year();
    } else {
        for (int k = 0; k < 3; ++k)
            if (!readNumber(parts[k].trimmed(), values[k]))
                invalidDate(original);
    }
    int year = values[yearPos];
    if (yearGiven && parts[yearPos].trimmed().size() <= 2) {
        const int current = QDate::currentDate().year();
        year += (current / 100) * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < current - fs.TwoDigitYearCenturyWindow)
            year += 100;
        else if (year > current + (100 - fs.TwoDigitYearCenturyWindow))
            year -= 100;
    }
    const QDate date(year, values[monthPos], values[dayPos]);
    if (!date.isValid())
        invalidDate(original);
    return date;
}

} // namespace

QString FormatDateTime(const QString& pattern, const QDateTime& value, const FormatSettings& fs) {
    QString out;
    out.reserve(pattern.size() + 8);
    formatDateTimeInto(out, pattern, value, fs, 0);
    return out;
}

QString DateToStr(const QDate& date, const FormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, QDateTime(date, QTime(0, 0)), fs);
}

QString TimeToStr(const QTime& time, const FormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, QDateTime(QDate(1899, 12, 30), time), fs);
}

QString DateTimeToStr(const QDateTime& value, const FormatSettings& fs) {
    return FormatDateTime(QStringLiteral("c"), value, fs);
}

QDate StrToDate(const QString& text, const FormatSettings& fs) {
    return parseDate(text, QStringView(text).trimmed(), fs);
}

QDateTime StrToDateTime(const QString& text, const FormatSettings& fs) {
    const QStringView trimmed = QStringView(text).trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    const QDate date = parseDate(text, space < 0 ? trimmed : trimmed.left(space), fs);
    if (space < 0)
        return QDateTime(date, QTime(0, 0));
    const QList<QStringView> parts = trimmed.mid(space + 1).trimmed().split(fs.TimeSeparator);
    int h = 0, m = 0, s = 0;
    if (parts.size() < 2 || parts.size() > 3 || !readNumber(parts[0], h) ||
        !readNumber(parts[1], m) || (parts.size() == 3 && !readNumber(parts[2], s)))
        invalidDate(text);
    const QTime time(h, m, s);
    if (!time.isValid())
        invalidDate(text);
    return QDateTime(date, time);
}

// ---------------------------------------------------------------------------
// Numbers

namespace {

// The decimal digits of |value| rounded half away from zero to `decimals`
// places, after first taking the value to 15 significant digits, so that 2.675
// (stored as 2.67499...) rounds as people expect. Returns the integer digits and
// the fraction digits separately; the integer part is "0" for values below one.
struct Digits {
    QString integer;
    QString fraction;
    bool isZero() const {
        for (QChar c : integer)
            if (c != QLatin1Char('0'))
                return false;
        for (QChar c : fraction)
            if (c != QLatin1Char('0'))
                return false;
        return true;
    }
};

Digits roundedDigits(double value, int decimals) {
    value = std::fabs(value);
    Digits d;
    if (!std::isfinite(value)) {
        d.integer = QStringLiteral("0");
        d.fraction = QString(decimals, QLatin1Char('0'));
        return d;
    }
    // mantissa digits "d.dddddddddddddde±x"
    const QString e = QString::number(value, 'e', 14);
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(ePos);
    mantissa.remove(QLatin1Char('.'));
    int exponent = e.mid(ePos + 1).toInt();
    // digits[i] has weight 10^(exponent - i)
    QString digits = mantissa;
    // Place the decimal point: integer digits are those with weight >= 0.
    int intCount = exponent + 1;
    if (intCount <= 0) {
        digits = QString(-intCount, QLatin1Char('0')) + digits;
        intCount = 0;
    } else if (intCount > digits.size()) {
        digits += QString(intCount - digits.size(), QLatin1Char('0'));
    }
    // Round at intCount + decimals.
    const int keep = intCount + decimals;
    if (keep < digits.size()) {
        const bool up = keep >= 0 && digits[keep] >= QLatin1Char('5');
        digits.truncate(std::max(keep, 0));
        if (up) {
            int i = digits.size() - 1;
            while (i >= 0) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                    --i;
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++intCount;
            }
        }
    } else {
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    }
    d.integer = intCount > 0 ? digits.left(intCount) : QStringLiteral("0");
    d.fraction = digits.mid(intCount, decimals);
    // strip leading zeros of the integer part, keep one
    int lead = 0;
    while (lead < d.integer.size() - 1 && d.integer[lead] == QLatin1Char('0'))
        ++lead;
    d.integer.remove(0, lead);
    return d;
}

QString grouped(const QString& integer, QChar separator) {
    QString out;
    out.reserve(integer.size() + integer.size() / 3);
    const int n = integer.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += integer[i];
    }
    return out;
}

struct Section {
    QString prefix;
    QString suffix;
    int minInt = 0;     // '0's before the decimal point
    int maxDec = 0;     // placeholders after it
    int minDec = 0;     // up to the last '0' after it
    bool thousands = false;
    bool hasPlaceholder = false;
    bool pointSeen = false;
};

QStringList splitSections(const QString& pattern) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

Section parseSection(const QString& text) {
    Section s;
    bool seenDigitAfterPoint = false;
    (void)seenDigitAfterPoint;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = text.indexOf(c, i + 1);
            const int stop = end < 0 ? text.size() : end;
            (s.hasPlaceholder ? s.suffix : s.prefix) += text.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            s.hasPlaceholder = true;
            if (!s.suffix.isEmpty()) {
                // Literal text between placeholders is kept after the number.
            }
            if (s.pointSeen) {
                ++s.maxDec;
                if (c == QLatin1Char('0'))
                    s.minDec = s.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++s.minInt;
            }
        } else if (c == QLatin1Char('.')) {
            if (!s.pointSeen) {
                s.pointSeen = true;
                s.hasPlaceholder = true;
            }
        } else if (c == QLatin1Char(',')) {
            s.thousands = true;
        } else {
            (s.hasPlaceholder ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}

QString formatWith(const Section& s, double value, bool minus, const FormatSettings& fs) {
    Digits d = roundedDigits(value, s.maxDec);
    // trim optional decimals
    while (d.fraction.size() > s.minDec && d.fraction.endsWith(QLatin1Char('0')))
        d.fraction.chop(1);
    QString integer = d.integer;
    if (integer == QLatin1String("0") && s.minInt == 0)
        integer.clear();
    while (integer.size() < s.minInt)
        integer.prepend(QLatin1Char('0'));
    QString out = s.prefix;
    if (minus)
        out += QLatin1Char('-');
    out += s.thousands ? grouped(integer, fs.ThousandSeparator) : integer;
    if (!d.fraction.isEmpty()) {
        out += fs.DecimalSeparator;
        out += d.fraction;
    }
    out += s.suffix;
    return out;
}

} // namespace

QString FormatFloat(const QString& pattern, double value, const FormatSettings& fs) {
    const QStringList sections = splitSections(pattern);
    const Section positive = parseSection(sections[0]);
    if (!positive.hasPlaceholder && sections.size() == 1 && pattern.isEmpty())
        return FloatToStr(value, fs);

    // A value that rounds to zero prints as zero, without a minus sign.
    const bool roundsToZero = roundedDigits(value, positive.maxDec).isZero();
    if (value == 0 || roundsToZero) {
        if (sections.size() >= 3 && !sections[2].isEmpty())
            return formatWith(parseSection(sections[2]), 0, false, fs);
        return formatWith(positive, 0, false, fs);
    }
    if (value < 0) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return formatWith(parseSection(sections[1]), value, false, fs);
        return formatWith(positive, value, true, fs);
    }
    return formatWith(positive, value, false, fs);
}

QString FormatFixed(double value, int decimals, bool thousands, const FormatSettings& fs) {
    Section s;
    s.minInt = 1;
    s.maxDec = s.minDec = std::max(decimals, 0);
    s.thousands = thousands;
    s.hasPlaceholder = true;
    const Digits d = roundedDigits(value, s.maxDec);
    return formatWith(s, value, value < 0 && !d.isZero(), fs);
}

QString FloatToStr(double value, const FormatSettings& fs) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(ePos);
    mantissa.remove(QLatin1Char('.'));
    const int exponent = e.mid(ePos + 1).toInt();
    while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    if (exponent < -5 || exponent >= 15) {
        out += mantissa.left(1);
        if (mantissa.size() > 1)
            out += fs.DecimalSeparator + mantissa.mid(1);
        out += QStringLiteral("E%1%2").arg(exponent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                   .arg(std::abs(exponent));
        return out;
    }
    if (exponent < 0) {
        out += QLatin1Char('0');
        out += fs.DecimalSeparator;
        out += QString(-exponent - 1, QLatin1Char('0'));
        out += mantissa;
        return out;
    }
    if (mantissa.size() <= exponent + 1) {
        out += mantissa + QString(exponent + 1 - mantissa.size(), QLatin1Char('0'));
        return out;
    }
    out += mantissa.left(exponent + 1) + fs.DecimalSeparator + mantissa.mid(exponent + 1);
    return out;
}

bool TryStrToFloat(const QString& text, double& value, const FormatSettings& fs) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QByteArray ascii;
    ascii.reserve(t.size());
    int i = 0;
    auto peek = [&](int k) { return k < t.size() ? t[k] : QChar(); };
    if (peek(i) == QLatin1Char('+') || peek(i) == QLatin1Char('-'))
        ascii += char(t[i++].unicode());
    int digits = 0;
    while (peek(i).isDigit() && peek(i).unicode() <= '9') {
        ascii += char(t[i++].unicode());
        ++digits;
    }
    if (peek(i) == fs.DecimalSeparator) {
        ascii += '.';
        ++i;
        while (peek(i).isDigit() && peek(i).unicode() <= '9') {
            ascii += char(t[i++].unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (peek(i) == QLatin1Char('e') || peek(i) == QLatin1Char('E')) {
        ascii += 'e';
        ++i;
        if (peek(i) == QLatin1Char('+') || peek(i) == QLatin1Char('-'))
            ascii += char(t[i++].unicode());
        int expDigits = 0;
        while (peek(i).isDigit() && peek(i).unicode() <= '9') {
            ascii += char(t[i++].unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != t.size())
        return false;
    bool ok = false;
    const double v = ascii.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString& text, const FormatSettings& fs) {
    double v = 0;
    if (!TryStrToFloat(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
    return v;
}

int StrToIntDef(const QString& text, int fallback) {
    QStringView t(text);
    while (!t.isEmpty() && t.front().isSpace())
        t = t.mid(1);
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return fallback;
    for (QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+')))
            return fallback;
    return v;
}
