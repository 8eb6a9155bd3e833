#include "oracle/OraValue.h"

#include "oracle/Routines.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace ora {

// ---------------------------------------------------------------------------
// Calendar

qint64 DaysFromCivil(int y, int m, int d) {
    // Proleptic Gregorian day number relative to 1970-01-01.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

void CivilFromDays(qint64 z, int& year, int& month, int& day) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

qint64 CheckDateRange(qint64 seconds) {
    static const qint64 first = DaysFromCivil(-4712, 1, 1) * kSecondsPerDay;
    static const qint64 last = DaysFromCivil(9999, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;
    if (seconds < first || seconds > last)
        RaiseOracleError(
            1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    return seconds;
}

qint64 CivilToSeconds(const Civil& c) {
    return DaysFromCivil(c.year, c.month, c.day) * kSecondsPerDay + c.hour * 3600 + c.minute * 60 +
           c.second;
}

Civil SecondsToCivil(qint64 s) {
    qint64 days = s / kSecondsPerDay;
    qint64 rest = s % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    Civil c;
    CivilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[(month - 1) % 12];
}

qint64 DateTimeToSeconds(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    return CivilToSeconds({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
}

QDateTime SecondsToDateTime(qint64 seconds) {
    const Civil c = SecondsToCivil(seconds);
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second), Qt::UTC);
}

// ---------------------------------------------------------------------------
// Decimal form of numbers

namespace {

// strtod in the C locale: numbers here are written with a dot whatever the
// process's locale (a host running under pt_BR.UTF-8 has plain strtod stop at
// the dot and read "-1.5" as -1).
double cStrtod(const std::string& s) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(s.c_str(), nullptr, c);
}

// value = (neg ? -1 : 1) * 0.d1d2d3... * 10^exp; digits has no trailing zeros;
// zero has no digits.
struct Decimal {
    bool neg = false;
    std::string digits;
    int exp = 0;
};

Decimal ToDecimal(double v) {
    Decimal d;
    if (v == 0 || !std::isfinite(v))
        return d;
    d.neg = v < 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // "d.dddddddddddddde+XX"
    const char* e = std::strchr(buf, 'e');
    d.digits.push_back(buf[0]);
    for (const char* p = buf + 2; p < e; ++p)
        d.digits.push_back(*p);
    d.exp = std::atoi(e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `places` digits after the point; up = round half away from zero.
void RoundTo(Decimal& d, int places, bool up) {
    const int keep = d.exp + places;
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool carry = up && d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (carry) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0)
            ++d.digits[i];
        else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

double FromDecimal(const Decimal& d) {
    if (d.digits.empty())
        return 0;
    std::string s = d.neg ? "-0." : "0.";
    s += d.digits;
    s += 'e';
    s += std::to_string(d.exp);
    return cStrtod(s);
}

// Integer and fraction digit strings of a decimal (integer without leading
// zeros, fraction without trailing zeros).
void Split(const Decimal& d, std::string& ip, std::string& fp) {
    ip.clear();
    fp.clear();
    const int n = static_cast<int>(d.digits.size());
    if (n == 0)
        return;
    if (d.exp <= 0) {
        fp.assign(-d.exp, '0');
        fp += d.digits;
    } else if (d.exp >= n) {
        ip = d.digits;
        ip.append(d.exp - n, '0');
    } else {
        ip = d.digits.substr(0, d.exp);
        fp = d.digits.substr(d.exp);
    }
}

} // namespace

QString NumberToText(double value) {
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-~") : QStringLiteral("~");
    const Decimal d = ToDecimal(value);
    if (d.digits.empty())
        return QStringLiteral("0");
    std::string ip, fp;
    Split(d, ip, fp);
    std::string s;
    if (d.neg)
        s += '-';
    s += ip;
    if (!fp.empty()) {
        s += '.';
        s += fp;
    }
    if (s.size() > 40) {
        // Scientific form: d.ddddE+XX
        s.clear();
        if (d.neg)
            s += '-';
        s += d.digits[0];
        s += '.';
        s += d.digits.size() > 1 ? d.digits.substr(1) : std::string("0");
        const int e = d.exp - 1;
        s += e < 0 ? "E-" : "E+";
        const int ae = std::abs(e);
        if (ae < 10)
            s += '0';
        s += std::to_string(ae);
    }
    return QString::fromLatin1(s.c_str());
}

bool TextToNumber(QStringView text, double& value) {
    qsizetype i = 0, n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    while (n > i && text[n - 1].isSpace())
        --n;
    if (i >= n)
        return false;
    std::string s;
    s.reserve(n - i);
    if (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))
        s += static_cast<char>(text[i++].unicode());
    int digits = 0;
    bool point = false;
    while (i < n) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        s += static_cast<char>(c.unicode());
        ++i;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        s += 'e';
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            s += static_cast<char>(text[i++].unicode());
        int ed = 0;
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
            s += static_cast<char>(text[i++].unicode());
            ++ed;
        }
        if (ed == 0)
            return false;
    }
    if (i != n)
        return false;
    value = cStrtod(s);
    return std::isfinite(value);
}

QString VariantToText(const QVariant& value, const QString& dateFormat) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberToText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::QDateTime:
        return DateFormat::Compile(dateFormat)
            ->Format(DateTimeToSeconds(value.toDateTime()), QStringLiteral("AMERICAN"));
    case QMetaType::QDate:
        return DateFormat::Compile(dateFormat)
            ->Format(DateTimeToSeconds(value.toDate().startOfDay()), QStringLiteral("AMERICAN"));
    default:
        return value.toString();
    }
}

double RoundDecimal(double value, int places) {
    if (!std::isfinite(value))
        return value;
    Decimal d = ToDecimal(value);
    RoundTo(d, places, true);
    return FromDecimal(d);
}

double TruncDecimal(double value, int places) {
    if (!std::isfinite(value))
        return value;
    Decimal d = ToDecimal(value);
    RoundTo(d, places, false);
    return FromDecimal(d);
}

// ---------------------------------------------------------------------------
// Date format models

namespace {

enum class Code {
    Literal, // punctuation or quoted text
    FM,
    FX,
    SYYYY,
    YYYY,
    YYY,
    YY,
    Y,
    RRRR,
    RR,
    IYYY,
    MM,
    MON,
    MONTH,
    RM,
    DD,
    DDD,
    D,
    DY,
    DAY,
    HH,
    HH24,
    MI,
    SS,
    SSSSS,
    AM,    // AM or PM
    AMDOT, // A.M. or P.M.
    Q,
    WW,
    IW,
    W,
    J,
    CC,
};

enum class Case { Upper, Lower, Initcap };

struct Names {
    const char* months[12];
    const char* monthsShort[12];
    const char* days[7]; // Sunday first
    const char* daysShort[7];
};

const Names kAmerican = {
    {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER",
     "OCTOBER", "NOVEMBER", "DECEMBER"},
    {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"},
    {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"},
    {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
};

const Names kPortuguese = {
    {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO", "SETEMBRO",
     "OUTUBRO", "NOVEMBRO", "DEZEMBRO"},
    {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"},
    {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA",
     "SÁBADO"},
    {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"},
};

const Names& NamesFor(const QString& language) {
    if (language.contains(QLatin1String("PORTUGUESE"), Qt::CaseInsensitive))
        return kPortuguese;
    return kAmerican;
}

int MaxLength(const char* const* names, int count) {
    int m = 0;
    for (int i = 0; i < count; ++i)
        m = std::max(m, static_cast<int>(QString::fromUtf8(names[i]).size()));
    return m;
}

QString Cased(const char* name, Case c) {
    QString s = QString::fromUtf8(name);
    switch (c) {
    case Case::Upper:
        return s;
    case Case::Lower:
        return s.toLower();
    case Case::Initcap: {
        QString r = s.toLower();
        bool start = true;
        for (QChar& ch : r) {
            if (start && ch.isLetter())
                ch = ch.toUpper();
            start = !ch.isLetter();
        }
        return r;
    }
    }
    return s;
}

[[noreturn]] void Fail(int code, const char* text) {
    RaiseOracleError(code, QString::fromUtf8(text));
}

QString Digits(qint64 v, int width, bool fill) {
    QString s = QString::number(v < 0 ? -v : v);
    if (!fill && s.size() < width)
        s = QString(width - s.size(), QLatin1Char('0')) + s;
    if (v < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

const char* kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

int IsoWeek(int y, int m, int d, int* isoYear) {
    const qint64 days = DaysFromCivil(y, m, d);
    const int wd = static_cast<int>(((days + 3) % 7 + 7) % 7); // Monday = 0
    const qint64 thursday = days - wd + 3;
    int ty, tm, td;
    CivilFromDays(thursday, ty, tm, td);
    if (isoYear)
        *isoYear = ty;
    return static_cast<int>((thursday - DaysFromCivil(ty, 1, 1)) / 7 + 1);
}

} // namespace

struct DateFormat::Element {
    Code code;
    Case letterCase = Case::Upper;
    bool fill = false; // FM active
    QString text;      // for literals
    QByteArray utf8;   // the literal as UTF-8
};

DateFormat::DateFormat() = default;
DateFormat::~DateFormat() = default;

std::shared_ptr<const DateFormat> DateFormat::Compile(const QString& model) {
    // Formats repeat a lot (one per column of a statement); keep the compiled ones.
    static thread_local QHash<QString, std::shared_ptr<const DateFormat>> cache;
    if (auto it = cache.constFind(model); it != cache.constEnd())
        return *it;

    struct Spec {
        const char* name;
        Code code;
    };
    // Longest first where one name begins another.
    static const Spec specs[] = {
        {"SYYYY", Code::SYYYY}, {"YYYY", Code::YYYY},   {"YYY", Code::YYY},   {"YY", Code::YY},
        {"Y", Code::Y},         {"RRRR", Code::RRRR},   {"RR", Code::RR},     {"IYYY", Code::IYYY},
        {"MONTH", Code::MONTH}, {"MON", Code::MON},     {"MM", Code::MM},     {"MI", Code::MI},
        {"RM", Code::RM},       {"DDD", Code::DDD},     {"DD", Code::DD},     {"DAY", Code::DAY},
        {"DY", Code::DY},       {"D", Code::D},         {"HH24", Code::HH24}, {"HH12", Code::HH},
        {"HH", Code::HH},       {"SSSSS", Code::SSSSS}, {"SS", Code::SS},     {"A.M.", Code::AMDOT},
        {"P.M.", Code::AMDOT},  {"AM", Code::AM},       {"PM", Code::AM},     {"Q", Code::Q},
        {"WW", Code::WW},       {"IW", Code::IW},       {"W", Code::W},       {"J", Code::J},
        {"CC", Code::CC},       {"FM", Code::FM},       {"FX", Code::FX},
    };

    std::shared_ptr<DateFormat> f(new DateFormat);
    bool fill = false;
    const int n = static_cast<int>(model.size());
    for (int i = 0; i < n;) {
        const QChar c = model[i];
        if (c == QLatin1Char('"')) {
            const int end = model.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                Fail(1821, "date format not recognized");
            f->elements_.push_back(
                {Code::Literal, Case::Upper, fill, model.mid(i + 1, end - i - 1), {}});
            i = end + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            f->elements_.push_back({Code::Literal, Case::Upper, fill, QString(c), {}});
            ++i;
            continue;
        }
        bool matched = false;
        for (const Spec& s : specs) {
            const int len = static_cast<int>(std::strlen(s.name));
            if (i + len > n)
                continue;
            if (QStringView(model).mid(i, len).compare(QLatin1String(s.name),
                                                       Qt::CaseInsensitive) != 0)
                continue;
            Case lc = Case::Upper;
            if (c.isLower())
                lc = Case::Lower;
            else if (len > 1 && model[i + 1].isLower())
                lc = Case::Initcap;
            if (s.code == Code::FM)
                fill = !fill;
            else if (s.code == Code::FX)
                f->exact_ = !f->exact_;
            else
                f->elements_.push_back({s.code, lc, fill, {}, {}});
            i += len;
            matched = true;
            break;
        }
        if (!matched)
            Fail(1821, "date format not recognized");
    }
    for (Element& e : f->elements_)
        e.utf8 = e.text.toUtf8();
    if (cache.size() > 256)
        cache.clear();
    cache.insert(model, f);
    return f;
}

namespace {

// Appends a number: zero-padded to `width` unless `fill`.
void appendDigits(std::string& out, qint64 v, int width, bool fill) {
    char buf[24];
    const bool neg = v < 0;
    quint64 u = neg ? static_cast<quint64>(-v) : static_cast<quint64>(v);
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (neg)
        out += '-';
    if (!fill)
        for (int i = n; i < width; ++i)
            out += '0';
    while (n)
        out += buf[--n];
}

} // namespace

void DateFormat::FormatUtf8(qint64 seconds, const QString& language, std::string& out) const {
    // Elements without names or odd widths are written here; the rest go
    // through the text formatter.
    const Civil c = SecondsToCivil(seconds);
    for (const Element& e : elements_) {
        switch (e.code) {
        case Code::Literal:
            out.append(e.utf8.constData(), static_cast<size_t>(e.utf8.size()));
            break;
        case Code::YYYY:
        case Code::RRRR:
            appendDigits(out, c.year, 4, e.fill);
            break;
        case Code::YY:
        case Code::RR:
            appendDigits(out, c.year % 100, 2, e.fill);
            break;
        case Code::MM:
            appendDigits(out, c.month, 2, e.fill);
            break;
        case Code::DD:
            appendDigits(out, c.day, 2, e.fill);
            break;
        case Code::HH24:
            appendDigits(out, c.hour, 2, e.fill);
            break;
        case Code::MI:
            appendDigits(out, c.minute, 2, e.fill);
            break;
        case Code::SS:
            appendDigits(out, c.second, 2, e.fill);
            break;
        case Code::FM:
        case Code::FX:
            break;
        default: {
            // One element through the general formatter.
            DateFormat single;
            single.elements_.push_back(e);
            out += single.Format(seconds, language).toStdString();
            break;
        }
        }
    }
}

QString DateFormat::Format(qint64 seconds, const QString& language) const {
    const Civil c = SecondsToCivil(seconds);
    const Names& names = NamesFor(language);
    const qint64 dayNumber = DaysFromCivil(c.year, c.month, c.day);
    const int weekday = static_cast<int>(((dayNumber + 4) % 7 + 7) % 7); // Sunday = 0
    const int dayOfYear = static_cast<int>(dayNumber - DaysFromCivil(c.year, 1, 1) + 1);
    QString out;
    out.reserve(static_cast<qsizetype>(elements_.size()) * 3);
    for (const Element& e : elements_) {
        switch (e.code) {
        case Code::Literal:
            out += e.text;
            break;
        case Code::SYYYY:
            out += (c.year < 0 ? QStringLiteral("-") : QStringLiteral(" ")) +
                   Digits(std::abs(c.year), 4, e.fill);
            break;
        case Code::YYYY:
        case Code::RRRR:
            out += Digits(c.year, 4, e.fill);
            break;
        case Code::IYYY: {
            int iy = 0;
            IsoWeek(c.year, c.month, c.day, &iy);
            out += Digits(iy, 4, e.fill);
            break;
        }
        case Code::YYY:
            out += Digits(c.year % 1000, 3, e.fill);
            break;
        case Code::YY:
        case Code::RR:
            out += Digits(c.year % 100, 2, e.fill);
            break;
        case Code::Y:
            out += Digits(c.year % 10, 1, e.fill);
            break;
        case Code::CC:
            out += Digits((c.year + 99) / 100, 2, e.fill);
            break;
        case Code::MM:
            out += Digits(c.month, 2, e.fill);
            break;
        case Code::MON:
            out += Cased(names.monthsShort[c.month - 1], e.letterCase);
            break;
        case Code::MONTH: {
            QString s = Cased(names.months[c.month - 1], e.letterCase);
            if (!e.fill)
                s = s.leftJustified(MaxLength(names.months, 12));
            out += s;
            break;
        }
        case Code::RM: {
            QString s = QString::fromLatin1(kRoman[c.month - 1]);
            if (e.letterCase == Case::Lower)
                s = s.toLower();
            out += e.fill ? s : s.leftJustified(4);
            break;
        }
        case Code::DD:
            out += Digits(c.day, 2, e.fill);
            break;
        case Code::DDD:
            out += Digits(dayOfYear, 3, e.fill);
            break;
        case Code::D:
            out += QString::number(weekday + 1);
            break;
        case Code::DY:
            out += Cased(names.daysShort[weekday], e.letterCase);
            break;
        case Code::DAY: {
            QString s = Cased(names.days[weekday], e.letterCase);
            if (!e.fill)
                s = s.leftJustified(MaxLength(names.days, 7));
            out += s;
            break;
        }
        case Code::HH: {
            const int h = c.hour % 12 == 0 ? 12 : c.hour % 12;
            out += Digits(h, 2, e.fill);
            break;
        }
        case Code::HH24:
            out += Digits(c.hour, 2, e.fill);
            break;
        case Code::MI:
            out += Digits(c.minute, 2, e.fill);
            break;
        case Code::SS:
            out += Digits(c.second, 2, e.fill);
            break;
        case Code::SSSSS:
            out += Digits(c.hour * 3600 + c.minute * 60 + c.second, 5, e.fill);
            break;
        case Code::AM: {
            QString s = c.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            out += e.letterCase == Case::Upper ? s : s.toLower();
            break;
        }
        case Code::AMDOT: {
            QString s = c.hour < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M.");
            out += e.letterCase == Case::Upper ? s : s.toLower();
            break;
        }
        case Code::Q:
            out += QString::number((c.month - 1) / 3 + 1);
            break;
        case Code::WW:
            out += Digits((dayOfYear - 1) / 7 + 1, 2, e.fill);
            break;
        case Code::IW:
            out += Digits(IsoWeek(c.year, c.month, c.day, nullptr), 2, e.fill);
            break;
        case Code::W:
            out += QString::number((c.day - 1) / 7 + 1);
            break;
        case Code::J:
            out += Digits(dayNumber + 2440588, 7, e.fill);
            break;
        case Code::FM:
        case Code::FX:
            break;
        }
    }
    return out;
}

namespace {

bool IsTimeCode(Code c) {
    switch (c) {
    case Code::HH:
    case Code::HH24:
    case Code::MI:
    case Code::SS:
    case Code::SSSSS:
    case Code::AM:
    case Code::AMDOT:
    case Code::Literal:
        return true;
    default:
        return false;
    }
}

// Reads a month or day name (full or abbreviated) at text[i]; returns its index
// or -1.
int MatchName(QStringView text, qsizetype& i, const char* const* full, const char* const* abbrev,
              int count) {
    int best = -1;
    qsizetype bestLen = 0;
    for (int k = 0; k < count; ++k) {
        for (const char* name : {full[k], abbrev[k]}) {
            const QString s = QString::fromUtf8(name);
            if (s.size() > bestLen && text.mid(i).startsWith(s, Qt::CaseInsensitive)) {
                best = k;
                bestLen = s.size();
            }
        }
    }
    if (best >= 0)
        i += bestLen;
    return best;
}

} // namespace

qint64 DateFormat::Parse(QStringView text, const QString& language, qint64 now) const {
    const Civil today = SecondsToCivil(now);
    int year = today.year, month = today.month, day = 1, hour = 0, minute = 0, second = 0;
    int dayOfYear = -1, secondsOfDay = -1;
    qint64 julian = -1;
    bool pm = false, haveMeridian = false, twelveHour = false;
    const Names& names = NamesFor(language);
    unsigned seen = 0;
    auto once = [&](unsigned bit) {
        if (seen & bit)
            Fail(1810, "format code appears twice");
        seen |= bit;
    };

    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        if (!exact_)
            while (i < n && text[i].isSpace())
                ++i;
    };
    for (size_t k = 0; k < elements_.size(); ++k) {
        const Element& e = elements_[k];
        if (e.code == Code::Literal) {
            if (i >= n)
                continue;
            if (e.text.size() == 1 && !e.text[0].isLetterOrNumber()) {
                if (e.text[0].isSpace()) {
                    skipBlanks();
                    if (exact_ && i < n && text[i] == e.text[0])
                        ++i;
                    continue;
                }
                skipBlanks();
                if (exact_) {
                    if (i >= n || text[i] != e.text[0])
                        Fail(1861, "literal does not match format string");
                    ++i;
                } else if (i < n && !text[i].isLetterOrNumber() && !text[i].isSpace()) {
                    ++i;
                }
                continue;
            }
            skipBlanks();
            if (!text.mid(i).startsWith(e.text, Qt::CaseInsensitive))
                Fail(1861, "literal does not match format string");
            i += e.text.size();
            continue;
        }
        skipBlanks();
        if (i >= n) {
            // Time fields at the end of the model may be left out.
            for (size_t r = k; r < elements_.size(); ++r)
                if (!IsTimeCode(elements_[r].code))
                    Fail(1840, "input value not long enough for date format");
            break;
        }
        auto readNumber = [&](int maxDigits, bool allowSign = false) -> qint64 {
            bool neg = false;
            if (allowSign && i < n &&
                (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
                neg = text[i] == QLatin1Char('-');
                ++i;
            }
            qint64 v = 0;
            int d = 0;
            while (i < n && d < maxDigits && text[i].isDigit() && text[i].unicode() < 128) {
                v = v * 10 + (text[i].unicode() - '0');
                ++i;
                ++d;
            }
            if (d == 0)
                Fail(1858, "a non-numeric character was found where a numeric was expected");
            if (exact_ && !e.fill && d < maxDigits)
                Fail(1862, "the numeric value does not match the length of the format item");
            return neg ? -v : v;
        };
        switch (e.code) {
        case Code::SYYYY:
        case Code::YYYY:
        case Code::RRRR:
        case Code::IYYY: {
            once(1u << 0);
            const qsizetype start = i;
            const qint64 v = readNumber(4, e.code == Code::SYYYY);
            if (e.code == Code::RRRR && i - start <= 2)
                year = static_cast<int>(v); // fixed below as RR
            else
                year = static_cast<int>(v);
            if (e.code == Code::RRRR && i - start <= 2) {
                const int cur = today.year % 100, century = today.year - cur;
                int y = century + static_cast<int>(v);
                if (v < 50 && cur >= 50)
                    y += 100;
                else if (v >= 50 && cur < 50)
                    y -= 100;
                year = y;
            }
            break;
        }
        case Code::YYY:
            once(1u << 0);
            year = today.year - today.year % 1000 + static_cast<int>(readNumber(3));
            break;
        case Code::YY:
            once(1u << 0);
            year = today.year - today.year % 100 + static_cast<int>(readNumber(2));
            break;
        case Code::Y:
            once(1u << 0);
            year = today.year - today.year % 10 + static_cast<int>(readNumber(1));
            break;
        case Code::RR: {
            once(1u << 0);
            const qsizetype start = i;
            const qint64 v = readNumber(4);
            if (i - start > 2) {
                year = static_cast<int>(v);
            } else {
                const int cur = today.year % 100, century = today.year - cur;
                int y = century + static_cast<int>(v);
                if (v < 50 && cur >= 50)
                    y += 100;
                else if (v >= 50 && cur < 50)
                    y -= 100;
                year = y;
            }
            break;
        }
        case Code::MM:
        case Code::MON:
        case Code::MONTH:
        case Code::RM: {
            once(1u << 1);
            if (i < n && text[i].isDigit()) {
                month = static_cast<int>(readNumber(2));
            } else if (e.code == Code::RM) {
                int best = -1;
                qsizetype bestLen = 0;
                for (int m = 0; m < 12; ++m) {
                    const QLatin1String r(kRoman[m]);
                    if (r.size() > bestLen && text.mid(i).startsWith(r, Qt::CaseInsensitive)) {
                        best = m;
                        bestLen = r.size();
                    }
                }
                if (best < 0)
                    Fail(1843, "not a valid month");
                i += bestLen;
                month = best + 1;
            } else {
                const int m = MatchName(text, i, names.months, names.monthsShort, 12);
                if (m < 0)
                    Fail(1843, "not a valid month");
                month = m + 1;
            }
            if (month < 1 || month > 12)
                Fail(1843, "not a valid month");
            break;
        }
        case Code::DD:
            once(1u << 2);
            day = static_cast<int>(readNumber(2));
            if (day < 1 || day > 31)
                Fail(1847, "day of month must be between 1 and last day of month");
            break;
        case Code::DDD:
            once(1u << 3);
            dayOfYear = static_cast<int>(readNumber(3));
            break;
        case Code::D:
            readNumber(1);
            break;
        case Code::DY:
        case Code::DAY:
            if (MatchName(text, i, names.days, names.daysShort, 7) < 0)
                Fail(1846, "not a valid day of the week");
            break;
        case Code::HH:
            once(1u << 4);
            twelveHour = true;
            hour = static_cast<int>(readNumber(2));
            if (hour < 1 || hour > 12)
                Fail(1849, "hour must be between 1 and 12");
            break;
        case Code::HH24:
            once(1u << 4);
            hour = static_cast<int>(readNumber(2));
            if (hour > 23)
                Fail(1850, "hour must be between 0 and 23");
            break;
        case Code::MI:
            once(1u << 5);
            minute = static_cast<int>(readNumber(2));
            if (minute > 59)
                Fail(1851, "minutes must be between 0 and 59");
            break;
        case Code::SS:
            once(1u << 6);
            second = static_cast<int>(readNumber(2));
            if (second > 59)
                Fail(1852, "seconds must be between 0 and 59");
            break;
        case Code::SSSSS:
            once(1u << 7);
            secondsOfDay = static_cast<int>(readNumber(5));
            if (secondsOfDay > 86399)
                Fail(1853, "seconds in day must be between 0 and 86399");
            break;
        case Code::AM:
        case Code::AMDOT: {
            haveMeridian = true;
            const QStringView rest = text.mid(i);
            if (rest.startsWith(QLatin1String("A.M."), Qt::CaseInsensitive)) {
                i += 4;
            } else if (rest.startsWith(QLatin1String("P.M."), Qt::CaseInsensitive)) {
                pm = true;
                i += 4;
            } else if (rest.startsWith(QLatin1String("AM"), Qt::CaseInsensitive)) {
                i += 2;
            } else if (rest.startsWith(QLatin1String("PM"), Qt::CaseInsensitive)) {
                pm = true;
                i += 2;
            } else {
                Fail(1855, "AM/A.M. or PM/P.M. required");
            }
            break;
        }
        case Code::J:
            once(1u << 8);
            julian = readNumber(7);
            break;
        case Code::Q:
        case Code::WW:
        case Code::IW:
        case Code::W:
        case Code::CC:
            Fail(1820, "format code cannot appear in date input format");
        case Code::Literal:
        case Code::FM:
        case Code::FX:
            break;
        }
    }
    while (i < n && text[i].isSpace())
        ++i;
    if (i < n)
        Fail(1830, "date format picture ends before converting entire input string");

    if (year == 0 || year < -4712 || year > 9999)
        Fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
    if (haveMeridian || twelveHour) {
        if (pm && hour < 12)
            hour += 12;
        else if (!pm && hour == 12)
            hour = 0;
    }
    if (secondsOfDay >= 0) {
        hour = secondsOfDay / 3600;
        minute = secondsOfDay / 60 % 60;
        second = secondsOfDay % 60;
    }
    qint64 days;
    if (julian >= 0) {
        days = julian - 2440588;
    } else if (dayOfYear >= 0) {
        const int len = DaysInMonth(year, 2) == 29 ? 366 : 365;
        if (dayOfYear < 1 || dayOfYear > len)
            Fail(1848, "day of year must be between 1 and 365 (366 for leap year)");
        days = DaysFromCivil(year, 1, 1) + dayOfYear - 1;
    } else {
        if (day > DaysInMonth(year, month))
            Fail(1839, "date not valid for month specified");
        days = DaysFromCivil(year, month, day);
    }
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

// ---------------------------------------------------------------------------
// Number format models

std::shared_ptr<const NumberFormat> NumberFormat::Compile(const QString& model, QChar decimal,
                                                          QChar group) {
    static thread_local QHash<QString, std::shared_ptr<const NumberFormat>> cache;
    const QString key = QString(decimal) + group + model;
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    std::shared_ptr<NumberFormat> f(new NumberFormat);
    bool grouped = false;
    const QString m = model.toUpper();
    const int n = static_cast<int>(m.size());
    auto bad = [] { Fail(1481, "invalid number format model"); };
    if (n == 0)
        bad();
    int i = 0;
    bool any = false;
    while (i < n) {
        const QChar c = m[i];
        const QStringView rest = QStringView(m).mid(i);
        if (rest.startsWith(QLatin1String("FM"))) {
            f->fillMode_ = true;
            i += 2;
        } else if (rest.startsWith(QLatin1String("TM"))) {
            if (any)
                bad();
            f->textMinimum_ = true;
            i += 2;
            if (i < n && (m[i] == QLatin1Char('9') || m[i] == QLatin1Char('E')))
                ++i;
            if (i != n)
                bad();
        } else if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            any = true;
            if (f->hasPoint_) {
                if (c == QLatin1Char('0'))
                    f->lastFracZero_ = f->fracDigits_;
                ++f->fracDigits_;
            } else {
                if (c == QLatin1Char('0') && f->firstZero_ < 0)
                    f->firstZero_ = f->intDigits_;
                ++f->intDigits_;
            }
            ++i;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (f->hasPoint_)
                bad();
            f->hasPoint_ = true;
            f->point_ = c == QLatin1Char('D') ? decimal : c;
            ++i;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            if (f->hasPoint_ || f->intDigits_ == 0)
                bad();
            const QChar g = c == QLatin1Char('G') ? group : c;
            // One separator character per model: G and ',' standing for
            // different ones is not a model this implementation reads.
            if (grouped && f->groupChar_ != QString(g))
                RaiseOracleError(3001, QStringLiteral("unimplemented feature: number format "
                                                      "model with two group separators"));
            grouped = true;
            f->groupChar_ = QString(g);
            f->groupsAfter_.push_back(f->intDigits_);
            ++i;
        } else if (c == QLatin1Char('$')) {
            f->dollar_ = true;
            ++i;
        } else if (c == QLatin1Char('B')) {
            f->blankZero_ = true;
            ++i;
        } else if (c == QLatin1Char('S')) {
            if (i == 0 || (i == 2 && f->fillMode_ && !any))
                f->sign_ = Sign::LeadingS;
            else if (i == n - 1)
                f->sign_ = Sign::TrailingS;
            else
                bad();
            ++i;
        } else if (rest == QLatin1String("MI")) {
            f->sign_ = Sign::TrailingMI;
            i += 2;
        } else if (rest == QLatin1String("PR")) {
            f->sign_ = Sign::Brackets;
            i += 2;
        } else if (c == QLatin1Char('L') || c == QLatin1Char('C') || c == QLatin1Char('U') ||
                   c == QLatin1Char('V') || c == QLatin1Char('X') ||
                   rest.startsWith(QLatin1String("EEEE")) || rest.startsWith(QLatin1String("RN"))) {
            // Oracle's, but not read here: refused rather than misread.
            RaiseOracleError(
                3001, QStringLiteral("unimplemented feature: number format element %1")
                          .arg(rest.startsWith(QLatin1String("EEEE")) ? QStringLiteral("EEEE")
                               : rest.startsWith(QLatin1String("RN")) ? QStringLiteral("RN")
                                                                      : QString(c)));
        } else {
            bad();
        }
    }
    if (!f->textMinimum_ && f->intDigits_ + f->fracDigits_ == 0)
        bad();
    if (f->hasPoint_ && grouped && f->point_ == f->groupChar_[0])
        bad();
    if (cache.size() > 256)
        cache.clear();
    cache.insert(key, f);
    return f;
}

void ReadNlsParams(const QString& text, bool date, NlsParams& into) {
    auto bad = [] {
        RaiseOracleError(12702,
                         QStringLiteral("invalid NLS parameter string used in SQL function"));
    };
    const QString t = text;
    qsizetype i = 0;
    auto blanks = [&] {
        while (i < t.size() && t[i].isSpace())
            ++i;
    };
    blanks();
    if (i == t.size())
        bad();
    while (i < t.size()) {
        const qsizetype start = i;
        while (i < t.size() && (t[i].isLetterOrNumber() || t[i] == QLatin1Char('_')))
            ++i;
        const QString name = t.mid(start, i - start).toUpper();
        blanks();
        if (i >= t.size() || t[i] != QLatin1Char('='))
            bad();
        ++i;
        blanks();
        QString value;
        if (i < t.size() && t[i] == QLatin1Char('\'')) {
            const qsizetype close = t.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                bad();
            value = t.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            // Unquoted: a word, or for a date language the rest of the text
            // (BRAZILIAN PORTUGUESE).
            const qsizetype vs = i;
            while (i < t.size() && (date || !t[i].isSpace()))
                ++i;
            value = t.mid(vs, i - vs);
        }
        blanks();
        if (!date && name == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
            auto usable = [](QChar ch) {
                return ch.unicode() >= 0x20 && ch.unicode() < 0x7f && !ch.isDigit() &&
                       ch != QLatin1Char('+') && ch != QLatin1Char('-') && ch != QLatin1Char('<') &&
                       ch != QLatin1Char('>');
            };
            if (value.size() != 2 || value[0] == value[1] || !usable(value[0]) || !usable(value[1]))
                bad();
            into.decimal = value[0];
            into.group = value[1];
        } else if (!date && (name == QLatin1String("NLS_CURRENCY") ||
                             name == QLatin1String("NLS_ISO_CURRENCY"))) {
            // Only the currency elements show them, and no model accepts those.
        } else if (date && name == QLatin1String("NLS_DATE_LANGUAGE")) {
            const QString language = value.trimmed().toUpper();
            if (language == QLatin1String("AMERICAN") || language == QLatin1String("ENGLISH") ||
                language == QLatin1String("BRAZILIAN PORTUGUESE") ||
                language == QLatin1String("PORTUGUESE"))
                into.dateLanguage = language;
            else
                RaiseOracleError(
                    3001,
                    QStringLiteral("unimplemented feature: NLS_DATE_LANGUAGE %1").arg(language));
        } else {
            bad();
        }
    }
}

QString NumberFormat::Format(double value) const {
    return Format(Number::FromDouble(value));
}

QString NumberFormat::Format(const Number& value) const {
    std::string out;
    FormatAscii(value, out);
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

void NumberFormat::FormatAscii(const Number& value, std::string& out) const {
    if (textMinimum_) {
        out += value.ToAscii();
        return;
    }
    std::string ip, fp;
    bool neg = false, zero = false;
    qint64 whole = 0;
    if (value.ToInt64(whole) && whole > -1000000000000000LL && whole < 1000000000000000LL) {
        // Whole numbers (codes, counts): no decimal digits to round.
        neg = whole < 0;
        zero = whole == 0;
        if (!zero)
            ip = std::to_string(neg ? -whole : whole);
    } else {
        Decimal d;
        value.Decompose(d.digits, d.exp);
        d.neg = value.IsNegative();
        RoundTo(d, fracDigits_, true);
        Split(d, ip, fp);
        neg = d.neg && !d.digits.empty();
        zero = d.digits.empty();
    }
    const int groups = static_cast<int>(groupsAfter_.size());
    const int signWidth = sign_ == Sign::Brackets ? 2 : 1;
    const int width =
        intDigits_ + groups + (hasPoint_ ? 1 : 0) + fracDigits_ + signWidth + (dollar_ ? 1 : 0);
    if (static_cast<int>(ip.size()) > intDigits_) {
        out.append(static_cast<size_t>(width), '#');
        return;
    }
    if (blankZero_ && zero) {
        if (!fillMode_)
            out.append(static_cast<size_t>(width), ' ');
        return;
    }
    std::string body;
    body.reserve(static_cast<size_t>(width));
    const int ipn = static_cast<int>(ip.size());
    const bool showLoneZero = ipn == 0 && (!hasPoint_ || fracDigits_ == 0);
    const char group = groupChar_.isEmpty() ? ',' : static_cast<char>(groupChar_[0].unicode());
    size_t g = 0;
    bool started = false;
    for (int pos = 0; pos < intDigits_; ++pos) {
        while (g < groupsAfter_.size() && groupsAfter_[g] == pos) {
            body += started ? group : ' ';
            ++g;
        }
        const int fromRight = intDigits_ - 1 - pos;
        char ch = ' ';
        if (fromRight < ipn)
            ch = ip[static_cast<size_t>(ipn - 1 - fromRight)];
        else if ((firstZero_ >= 0 && pos >= firstZero_) || (showLoneZero && fromRight == 0))
            ch = '0';
        if (ch != ' ')
            started = true;
        body += ch;
    }
    while (g < groupsAfter_.size()) {
        body += started ? group : ' ';
        ++g;
    }
    if (hasPoint_) {
        body += static_cast<char>(point_.unicode());
        std::string frac = fp;
        frac.resize(static_cast<size_t>(fracDigits_), '0');
        if (fillMode_) {
            // Trailing zeros in 9 positions are dropped.
            int keep = fracDigits_;
            while (keep > lastFracZero_ + 1 && keep > 0 &&
                   frac[static_cast<size_t>(keep - 1)] == '0')
                --keep;
            frac.resize(static_cast<size_t>(keep));
        }
        body += frac;
    }
    // Leading blanks, then the sign and currency right before the first character.
    size_t lead = 0;
    while (lead < body.size() && body[lead] == ' ')
        ++lead;
    std::string core = dollar_ ? "$" : "";
    core.append(body, lead, std::string::npos);
    std::string result(lead, ' ');
    switch (sign_) {
    case Sign::Default:
        result += neg ? '-' : ' ';
        result += core;
        break;
    case Sign::LeadingS:
        result += neg ? '-' : '+';
        result += core;
        break;
    case Sign::TrailingS:
        result += core;
        result += neg ? '-' : '+';
        break;
    case Sign::TrailingMI:
        result += core;
        result += neg ? '-' : ' ';
        break;
    case Sign::Brackets:
        result += neg ? '<' : ' ';
        result += core;
        result += neg ? '>' : ' ';
        break;
    }
    if (fillMode_) {
        size_t b = result.find_first_not_of(' ');
        size_t e = result.find_last_not_of(' ');
        result = b == std::string::npos ? std::string() : result.substr(b, e - b + 1);
    }
    out += result;
}

Number NumberFormat::Parse(QStringView text) const {
    QString s = text.toString().trimmed();
    bool neg = false;
    if (sign_ == Sign::Brackets && s.startsWith(QLatin1Char('<')) && s.endsWith(QLatin1Char('>'))) {
        neg = true;
        s = s.mid(1, s.size() - 2);
    } else if ((sign_ == Sign::TrailingS || sign_ == Sign::TrailingMI) &&
               (s.endsWith(QLatin1Char('-')) || s.endsWith(QLatin1Char('+')))) {
        neg = s.endsWith(QLatin1Char('-'));
        s.chop(1);
    }
    if (dollar_) {
        const int k = s.indexOf(QLatin1Char('$'));
        if (k >= 0)
            s.remove(k, 1);
    }
    if (!textMinimum_) {
        // Oracle reads the text through the model: digits, the group
        // separator before the decimal character, the decimal character once.
        // Anything else (a '.' where the model's decimal character is ',',
        // an exponent) is not a number of this model.
        QString plain;
        plain.reserve(s.size());
        bool point = false;
        int fraction = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar ch = s[i];
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
                plain += ch;
                fraction += point ? 1 : 0;
            } else if (i == 0 && (ch == QLatin1Char('-') || ch == QLatin1Char('+')) &&
                       (sign_ == Sign::Default || sign_ == Sign::LeadingS)) {
                plain += ch;
            } else if (hasPoint_ && !point && ch == point_) {
                point = true;
                plain += QLatin1Char('.');
            } else if (!point && !groupsAfter_.empty() && ch == groupChar_[0]) {
                continue;
            } else {
                Fail(1722, "invalid number");
            }
        }
        if (fraction > fracDigits_)
            Fail(1722, "invalid number");
        s = plain;
    }
    Number v;
    if (!Number::Parse(s, v))
        Fail(1722, "invalid number");
    if (!textMinimum_) {
        std::string digits;
        int pointExp = 0;
        v.Decompose(digits, pointExp);
        if (!digits.empty() && pointExp > intDigits_)
            Fail(1722, "invalid number");
    }
    return neg ? -v : v;
}

} // namespace ora
