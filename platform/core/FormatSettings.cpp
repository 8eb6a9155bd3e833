#include "core/FormatSettings.h"

#include "core/Exception.h"

#include <QStringList>
#include <QVarLengthArray>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

FormatSettings FormatSettings::FromLocale(const QLocale& locale) {
    FormatSettings fs;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (decimal.size() == 1)
        fs.DecimalSeparator = decimal.front();
    if (group.size() == 1)
        fs.ThousandSeparator = group.front();
    if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator =
            fs.DecimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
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

// Appends value in decimal with at least `width` digits.
void appendNumber(QString& out, int value, int width = 1) {
    if (value < 0) { // an invalid time's -1, a year before Christ: rare
        out += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
        return;
    }
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

// Patterns are ASCII but for quoted text: no Unicode case table for them.
QChar lower(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return QChar(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    return c.toLower();
}

int runLength(const QString& s, int i, QChar c) {
    int n = 0;
    while (i + n < s.size() && lower(s[i + n]) == c)
        ++n;
    return n;
}

bool startsWithCI(const QString& s, int i, QLatin1StringView word) {
    return s.size() - i >= word.size() &&
           QStringView(s).sliced(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

bool isTwelveHour(const QString& pattern) {
    for (int i = 0; i < pattern.size(); ++i)
        if (lower(pattern[i]) == QLatin1Char('a') &&
            (startsWithCI(pattern, i, QLatin1StringView("am/pm")) ||
             startsWithCI(pattern, i, QLatin1StringView("a/p"))))
            return true;
    return false;
}

// Day and month names come from the system's locale, looked up only for
// patterns that show one: most show numbers only, row after row.
const QLocale& systemLocale(std::optional<QLocale>& locale) {
    if (!locale)
        locale.emplace(QLocale::system());
    return *locale;
}

void formatDateTimeInto(QString& out, const QString& pattern, const QDateTime& value,
                        const FormatSettings& fs, int depth) {
    const QDate date = value.date();
    const QTime time = value.time();
    int year = 0, month = 0, day = 0; // as a date that is not valid shows them
    if (date.isValid())
        date.getDate(&year, &month, &day);
    const int hour24 = time.hour(), minute = time.minute(), second = time.second();
    const bool twelveHour = isTwelveHour(pattern);
    bool afterHour = false;
    std::optional<QLocale> locale;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lc = lower(c);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = pattern.indexOf(c, i + 1);
            const int stop = end < 0 ? pattern.size() : end;
            out += QStringView(pattern).sliced(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            if (startsWithCI(pattern, i, QLatin1StringView("am/pm"))) {
                out += hour24 < 12 ? QLatin1StringView("am") : QLatin1StringView("pm");
                i += 5;
                continue;
            }
            if (startsWithCI(pattern, i, QLatin1StringView("a/p"))) {
                out += hour24 < 12 ? QLatin1Char('a') : QLatin1Char('p');
                i += 3;
                continue;
            }
        }
        const int n = runLength(pattern, i, lc);
        if (lc == QLatin1Char('d')) {
            if (n == 1 || n == 2)
                appendNumber(out, day, n);
            else if (n == 3)
                out += systemLocale(locale).dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += systemLocale(locale).dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (depth == 0)
                formatDateTimeInto(out, fs.ShortDateFormat, value, fs, depth + 1);
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (afterHour && n <= 2) {
                appendNumber(out, minute, n);
            } else if (n == 1 || n == 2) {
                appendNumber(out, month, n);
            } else {
                out += systemLocale(locale).monthName(month, n == 3 ? QLocale::ShortFormat
                                                                    : QLocale::LongFormat);
            }
            afterHour = false;
        } else if (lc == QLatin1Char('y')) {
            if (n <= 2)
                appendNumber(out, year % 100, 2);
            else
                appendNumber(out, year, 4);
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            int hour = hour24;
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            appendNumber(out, hour, n == 1 ? 1 : 2);
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            appendNumber(out, minute, n == 1 ? 1 : 2);
            afterHour = false;
        } else if (lc == QLatin1Char('s')) {
            appendNumber(out, second, n == 1 ? 1 : 2);
            afterHour = false;
        } else if (lc == QLatin1Char('z')) {
            appendNumber(out, time.msec(), n >= 3 ? 3 : 1);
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
            for (int k = 0; k < n; ++k)
                out += c;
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
    auto rank = [&](int p) {
        return int(p > d && d >= 0) + int(p > m && m >= 0) + int(p > y && y >= 0);
    };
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

// The formatter reads only the date and the time of the value: in UTC they
// are what was given, with no time-zone rules to look up.
QString DateToStr(const QDate& date, const FormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, QDateTime(date, QTime(0, 0), Qt::UTC), fs);
}

QString TimeToStr(const QTime& time, const FormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, QDateTime(QDate(1899, 12, 30), time, Qt::UTC), fs);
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
    // Wall-clock times, which no time zone shifts or skips (see DateToStr).
    if (space < 0)
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    const QList<QStringView> parts = trimmed.mid(space + 1).trimmed().split(fs.TimeSeparator);
    int h = 0, m = 0, s = 0;
    if (parts.size() < 2 || parts.size() > 3 || !readNumber(parts[0], h) ||
        !readNumber(parts[1], m) || (parts.size() == 3 && !readNumber(parts[2], s)))
        invalidDate(text);
    const QTime time(h, m, s);
    if (!time.isValid())
        invalidDate(text);
    return QDateTime(date, time, Qt::UTC);
}

// ---------------------------------------------------------------------------
// Numbers

namespace {

// The 15 significant digits of |value| and the power of ten of the first:
// taking a value to 15 digits first makes 2.675 (stored as 2.67499...) round
// as people expect. Zero and values that are not finite are zeros.
struct Mantissa {
    char digits[15];
    int exponent = 0;
};

Mantissa mantissaOf(double value) {
    Mantissa m;
    value = std::fabs(value);
    if (!std::isfinite(value) || value == 0) {
        std::memset(m.digits, '0', sizeof m.digits);
        return m;
    }
    // "d.dddddddddddddde±x", rounded half up at the 15th digit.
    const QString e = QString::number(value, 'e', 14);
    const QChar* p = e.constData();
    m.digits[0] = static_cast<char>(p[0].unicode());
    for (int i = 1; i < 15; ++i)
        m.digits[i] = static_cast<char>(p[i + 1].unicode());
    qsizetype k = 17; // past "e"
    const bool negative = p[k] == QLatin1Char('-');
    int exponent = 0;
    for (++k; k < e.size(); ++k)
        exponent = exponent * 10 + (p[k].unicode() - '0');
    m.exponent = negative ? -exponent : exponent;
    return m;
}

// A value rounded half away from zero to a number of decimals: its integer
// digits (none below one) followed by the decimals.
struct Rounded {
    QVarLengthArray<char, 64> digits;
    int intCount = 0;
    bool isZero() const {
        for (char c : digits)
            if (c != '0')
                return false;
        return true;
    }
};

Rounded roundTo(const Mantissa& m, int decimals) {
    Rounded r;
    auto& d = r.digits;
    int intCount = m.exponent + 1; // digits[i] weighs 10^(exponent - i)
    if (intCount <= 0) {
        if (-intCount > decimals) { // too small to show any digit
            d.resize(decimals);
            std::memset(d.data(), '0', static_cast<std::size_t>(decimals));
            return r;
        }
        d.resize(-intCount);
        std::memset(d.data(), '0', static_cast<std::size_t>(-intCount));
        d.append(m.digits, 15);
        intCount = 0;
    } else {
        d.append(m.digits, 15);
        while (d.size() < intCount)
            d.append('0');
    }
    const int keep = intCount + decimals;
    if (keep < d.size()) {
        const bool up = d[keep] >= '5';
        d.resize(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && d[i] == '9'; --i)
                d[i] = '0';
            if (i >= 0) {
                ++d[i];
            } else {
                d.insert(d.begin(), '1');
                ++intCount;
            }
        }
    } else {
        while (d.size() < keep)
            d.append('0');
    }
    r.intCount = intCount;
    return r;
}

struct Section {
    QString prefix;
    QString suffix;
    int minInt = 0; // '0's before the decimal point
    int maxDec = 0; // placeholders after it
    int minDec = 0; // up to the last '0' after it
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

// A section written out with the digits of a rounded value.
QString formatWith(const Section& s, const Rounded& r, bool minus, const FormatSettings& fs) {
    // The integer digits, "0" below one (none when no '0' asks for it), then
    // zeros up to the minimum; the decimals down to the last '0' asked for.
    const char* integer = r.intCount > 0 ? r.digits.data() : "0";
    int intCount = r.intCount > 0 ? r.intCount : 1;
    if (intCount == 1 && integer[0] == '0' && s.minInt == 0)
        intCount = 0;
    const int zeros = std::max(s.minInt - intCount, 0);
    const char* fraction = r.digits.data() + r.intCount;
    int decimals = static_cast<int>(r.digits.size()) - r.intCount;
    while (decimals > s.minDec && fraction[decimals - 1] == '0')
        --decimals;

    QVarLengthArray<QChar, 64> out;
    out.append(s.prefix.constData(), s.prefix.size());
    if (minus)
        out.append(QLatin1Char('-'));
    const int width = zeros + intCount;
    for (int i = 0; i < width; ++i) {
        if (s.thousands && i > 0 && (width - i) % 3 == 0)
            out.append(fs.ThousandSeparator);
        out.append(QLatin1Char(i < zeros ? '0' : integer[i - zeros]));
    }
    if (decimals > 0) {
        out.append(fs.DecimalSeparator);
        for (int i = 0; i < decimals; ++i)
            out.append(QLatin1Char(fraction[i]));
    }
    out.append(s.suffix.constData(), s.suffix.size());
    return QString(out.constData(), out.size());
}

// A number pattern taken apart once: reports format every value of a column
// with the same pattern, row after row.
struct NumberPattern {
    QString text;        // never empty: an empty pattern is not one
    int count = 0;       // sections written
    Section sections[3]; // positive; negative; zero
    bool given[3] = {};  // the section's text is not empty
};

const NumberPattern& numberPattern(const QString& text) {
    constexpr int kKept = 8;
    thread_local NumberPattern kept[kKept];
    thread_local int last = 0, next = 0;
    if (kept[last].text == text)
        return kept[last];
    for (int i = 0; i < kKept; ++i)
        if (kept[i].text == text)
            return kept[last = i];
    NumberPattern& p = kept[last = next];
    next = (next + 1) % kKept;
    const QStringList sections = splitSections(text);
    p.text = text;
    p.count = static_cast<int>(sections.size());
    for (int i = 0; i < 3; ++i) {
        p.sections[i] = i < p.count ? parseSection(sections[i]) : Section();
        p.given[i] = i < p.count && !sections[i].isEmpty();
    }
    return p;
}

} // namespace

QString FormatFloat(const QString& pattern, double value, const FormatSettings& fs) {
    if (pattern.isEmpty())
        return FloatToStr(value, fs);
    const NumberPattern& p = numberPattern(pattern);
    const Section& positive = p.sections[0];
    const Mantissa m = mantissaOf(value);
    const Rounded digits = roundTo(m, positive.maxDec);

    // A value that rounds to zero prints as zero, without a minus sign.
    if (value == 0 || digits.isZero()) {
        const Section& zero = p.count >= 3 && p.given[2] ? p.sections[2] : positive;
        return formatWith(zero, roundTo(mantissaOf(0), zero.maxDec), false, fs);
    }
    if (value < 0) {
        if (p.count >= 2 && p.given[1])
            return formatWith(p.sections[1], roundTo(m, p.sections[1].maxDec), false, fs);
        return formatWith(positive, digits, true, fs);
    }
    return formatWith(positive, digits, false, fs);
}

QString FormatFixed(double value, int decimals, bool thousands, const FormatSettings& fs) {
    Section s;
    s.minInt = 1;
    s.maxDec = s.minDec = std::max(decimals, 0);
    s.thousands = thousands;
    s.hasPlaceholder = true;
    const Rounded r = roundTo(mantissaOf(value), s.maxDec);
    return formatWith(s, r, value < 0 && !r.isZero(), fs);
}

QString FloatToStr(double value, const FormatSettings& fs) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    const Mantissa m = mantissaOf(value);
    int digits = 15; // without the trailing zeros
    while (digits > 1 && m.digits[digits - 1] == '0')
        --digits;
    const int exponent = m.exponent;
    QVarLengthArray<QChar, 32> out;
    auto put = [&](const char* from, int count) {
        for (int i = 0; i < count; ++i)
            out.append(QLatin1Char(from[i]));
    };
    auto zeros = [&](int count) {
        for (int i = 0; i < count; ++i)
            out.append(QLatin1Char('0'));
    };
    if (value < 0)
        out.append(QLatin1Char('-'));
    if (exponent < -5 || exponent >= 15) {
        put(m.digits, 1);
        if (digits > 1) {
            out.append(fs.DecimalSeparator);
            put(m.digits + 1, digits - 1);
        }
        out.append(QLatin1Char('E'));
        out.append(QLatin1Char(exponent < 0 ? '-' : '+'));
        char power[8];
        const int n = std::snprintf(power, sizeof power, "%d", std::abs(exponent));
        put(power, n);
    } else if (exponent < 0) {
        out.append(QLatin1Char('0'));
        out.append(fs.DecimalSeparator);
        zeros(-exponent - 1);
        put(m.digits, digits);
    } else if (digits <= exponent + 1) {
        put(m.digits, digits);
        zeros(exponent + 1 - digits);
    } else {
        put(m.digits, exponent + 1);
        out.append(fs.DecimalSeparator);
        put(m.digits + exponent + 1, digits - exponent - 1);
    }
    return QString(out.constData(), out.size());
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
