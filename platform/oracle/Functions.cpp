#include "oracle/Functions.h"

#include "oracle/Number.h"
#include "oracle/OraValue.h"
#include "oracle/Translator.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <type_traits>

namespace ora {

namespace {

SessionState* sessionOf(sqlite3_context* ctx) {
    return static_cast<SessionState*>(sqlite3_user_data(ctx));
}

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s) {
    if (s.isEmpty()) {
        sqlite3_result_null(ctx); // Oracle has no empty text
        return;
    }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void resultUtf8(sqlite3_context* ctx, const std::string& s) {
    if (s.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// A buffer per thread for the per-row text functions.
std::string& scratch() {
    static thread_local std::string buffer;
    buffer.clear();
    return buffer;
}

[[noreturn]] void invalidNumber() {
    RaiseOracleError(1722, QStringLiteral("invalid number"));
}

[[noreturn]] void notANumber(const char* got) {
    RaiseOracleError(
        932,
        QStringLiteral("inconsistent datatypes: expected NUMBER got %1").arg(QLatin1String(got)));
}

// A NUMBER argument exactly: numbers in any of their forms, texts converted as
// Oracle does (with `decimal` as the decimal character).
Number decimalOf(sqlite3_value* v, char decimal = '.') {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Number::FromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return Number::FromDouble(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        Number n;
        if (!Number::Parse(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                           sqlite3_value_bytes(v), n, decimal))
            invalidNumber();
        return n;
    }
    case SQLITE_BLOB: {
        Number n;
        if (!Number::Decode(sqlite3_value_blob(v), sqlite3_value_bytes(v), n))
            notANumber("BLOB");
        return n;
    }
    default:
        invalidNumber();
    }
}

// A NUMBER result in its one SQLite form (see Number.h).
void resultDecimal(sqlite3_context* ctx, const Number& n) {
    qint64 whole = 0;
    if (n.ToInt64(whole)) {
        sqlite3_result_int64(ctx, whole);
    } else if (n.Digits() <= 15) {
        sqlite3_result_double(ctx, n.ToDouble());
    } else {
        const std::string bytes = n.Encode();
        sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
}

void resultNumber(sqlite3_context* ctx, double d) {
    resultDecimal(ctx, Number::FromDouble(d));
}

// A NUMBER argument as a double (positions, lengths, counts).
double numberOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        return decimalOf(v).ToDouble();
    }
}

qint64 dateOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_FLOAT:
        return std::llround(sqlite3_value_double(v));
    default:
        RaiseOracleError(932, QStringLiteral("inconsistent datatypes: expected DATE got CHAR"));
    }
}

qint64 now(SessionState* s) {
    return DateTimeToSeconds(s->Now());
}

// Runs a function body; an Oracle error becomes the statement's error.
template <class F>
void guarded(sqlite3_context* ctx, F&& body) {
    try {
        body();
    } catch (const Exception& e) {
        const QByteArray m = e.Message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Arguments 0..n-1 all non-null, else the result is null (Oracle's rule for
// nearly every built-in).
bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

// --- conversions -----------------------------------------------------------

// The NLS characters of a conversion: the session's, then those its
// 'nlsparam' argument (argv[index], when given) names.
NlsParams nlsOf(sqlite3_context* ctx, int argc, sqlite3_value** argv, int index, bool date) {
    NlsParams nls;
    SessionState* s = sessionOf(ctx);
    nls.decimal = QLatin1Char(s->nlsDecimal);
    nls.group = QLatin1Char(s->nlsGroup);
    nls.dateLanguage = s->nlsDateLanguage;
    if (argc > index)
        ReadNlsParams(textOf(argv[index]), date, nls);
    return nls;
}

void toNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        if (argc == 1) {
            if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
                sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
                return;
            }
            resultDecimal(ctx, decimalOf(argv[0], sessionOf(ctx)->nlsDecimal));
            return;
        }
        const NlsParams nls = nlsOf(ctx, argc, argv, 2, false);
        resultDecimal(
            ctx,
            NumberFormat::Compile(textOf(argv[1]), nls.decimal, nls.group)->Parse(textOf(argv[0])));
    });
}

// A number's text as TO_CHAR without a format writes it in the session.
QString numberText(sqlite3_context* ctx, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    const char decimal = sessionOf(ctx)->nlsDecimal;
    return decimalOf(v, decimal).ToText(decimal);
}

void numText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            break;
        case SQLITE_TEXT:
            sqlite3_result_value(ctx, argv[0]);
            break;
        case SQLITE_INTEGER: {
            char buf[24];
            const int n = std::snprintf(buf, sizeof buf, "%lld",
                                        static_cast<long long>(sqlite3_value_int64(argv[0])));
            sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
            break;
        }
        default:
            resultText(ctx, numberText(ctx, argv[0]));
            break;
        }
    });
}

QString dateText(SessionState* s, qint64 seconds, const QString* format = nullptr) {
    return DateFormat::Compile(format ? *format : s->nlsDateFormat)
        ->Format(seconds, s->nlsDateLanguage);
}

void dateTextFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            sqlite3_result_null(ctx);
        else if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
            sqlite3_result_value(ctx, argv[0]);
        else
            resultText(ctx, dateText(sessionOf(ctx), dateOf(argv[0])));
    });
}

// Implicit conversion to text of a value whose type the translation could not
// know: numbers as numbers.
void anyText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            resultText(ctx, numberText(ctx, argv[0]));
            break;
        case SQLITE_BLOB:
            if (Number::IsEncoded(sqlite3_value_blob(argv[0]), sqlite3_value_bytes(argv[0]))) {
                resultText(ctx, numberText(ctx, argv[0]));
                break;
            }
            [[fallthrough]];
        default:
            resultText(ctx, textOf(argv[0]));
            break;
        }
    });
}

void numToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        // The compiled format is kept by SQLite while the format argument
        // stays the same (and an 'nlsparam' argument with it).
        auto* f = static_cast<std::shared_ptr<const NumberFormat>*>(sqlite3_get_auxdata(ctx, 1));
        if (argc > 2 && !sqlite3_get_auxdata(ctx, 2))
            f = nullptr;
        std::shared_ptr<const NumberFormat> compiled;
        if (!f) {
            const NlsParams nls = nlsOf(ctx, argc, argv, 2, false);
            compiled = NumberFormat::Compile(textOf(argv[1]), nls.decimal, nls.group);
            if (argc > 2)
                sqlite3_set_auxdata(ctx, 2, ctx, nullptr);
            sqlite3_set_auxdata(
                ctx, 1, new std::shared_ptr<const NumberFormat>(compiled),
                [](void* p) { delete static_cast<std::shared_ptr<const NumberFormat>*>(p); });
        }
        const NumberFormat& format = f ? **f : *compiled;
        std::string& out = scratch();
        format.FormatAscii(decimalOf(argv[0]), out);
        resultUtf8(ctx, out);
    });
}

void dateToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        SessionState* s = sessionOf(ctx);
        if (argc == 1) {
            resultText(ctx, dateText(s, dateOf(argv[0])));
            return;
        }
        const QString language =
            argc > 2 ? nlsOf(ctx, argc, argv, 2, true).dateLanguage : s->nlsDateLanguage;
        // The compiled format is kept by SQLite while the format argument stays the same.
        auto* f = static_cast<std::shared_ptr<const DateFormat>*>(sqlite3_get_auxdata(ctx, 1));
        std::shared_ptr<const DateFormat> compiled;
        if (!f) {
            compiled = DateFormat::Compile(textOf(argv[1]));
            sqlite3_set_auxdata(
                ctx, 1, new std::shared_ptr<const DateFormat>(compiled),
                [](void* p) { delete static_cast<std::shared_ptr<const DateFormat>*>(p); });
        }
        const DateFormat& format = f ? **f : *compiled;
        std::string& out = scratch();
        format.FormatUtf8(dateOf(argv[0]), language, out);
        resultUtf8(ctx, out);
    });
}

void toChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (argc == 1) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
    }
    if (argc == 1) {
        anyText(ctx, argc, argv);
        return;
    }
    numToChar(ctx, argc, argv);
}

void toDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        SessionState* s = sessionOf(ctx);
        const QString text =
            sqlite3_value_type(argv[0]) == SQLITE_TEXT ? textOf(argv[0]) : numberText(ctx, argv[0]);
        const QString format = argc > 1 ? textOf(argv[1]) : s->nlsDateFormat;
        const QString language =
            argc > 2 ? nlsOf(ctx, argc, argv, 2, true).dateLanguage : s->nlsDateLanguage;
        sqlite3_result_int64(ctx, DateFormat::Compile(format)->Parse(text, language, now(s)));
    });
}

// --- text ------------------------------------------------------------------

void substrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = textOf(argv[0]);
        const qint64 len = s.size();
        qint64 start = static_cast<qint64>(std::trunc(numberOf(argv[1])));
        if (start == 0)
            start = 1;
        if (start < 0)
            start = len + start + 1;
        if (start < 1 || start > len) {
            sqlite3_result_null(ctx);
            return;
        }
        qint64 count = len - start + 1;
        if (argc > 2) {
            const double l = std::trunc(numberOf(argv[2]));
            if (l < 1) {
                sqlite3_result_null(ctx);
                return;
            }
            count = std::min<qint64>(count, static_cast<qint64>(std::min(l, 1e15)));
        }
        resultText(ctx, s.mid(start - 1, count));
    });
}

void instrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = textOf(argv[0]);
        const QString sub = textOf(argv[1]);
        const qint64 pos = argc > 2 ? static_cast<qint64>(std::trunc(numberOf(argv[2]))) : 1;
        const qint64 occurrence = argc > 3 ? static_cast<qint64>(std::trunc(numberOf(argv[3]))) : 1;
        if (pos == 0) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        if (occurrence <= 0)
            RaiseOracleError(1428, QStringLiteral("argument '%1' is out of range").arg(occurrence));
        qint64 found = 0, at = 0;
        if (pos > 0) {
            qsizetype from = pos - 1;
            while (from <= s.size()) {
                const qsizetype k = s.indexOf(sub, from);
                if (k < 0)
                    break;
                if (++found == occurrence) {
                    at = k + 1;
                    break;
                }
                from = k + 1;
            }
        } else {
            qsizetype from = s.size() + pos;
            while (from >= 0) {
                const qsizetype k = s.lastIndexOf(sub, from);
                if (k < 0)
                    break;
                if (++found == occurrence) {
                    at = k + 1;
                    break;
                }
                from = k - 1;
            }
        }
        sqlite3_result_int64(ctx, at);
    });
}

// Oracle's longest text in SQL, in bytes.
constexpr int kMaxTextBytes = 4000;

[[noreturn]] void textTooLong() {
    RaiseOracleError(1489, QStringLiteral("result of string concatenation is too long"));
}

// A concatenation's result: itself, or ORA-01489 beyond Oracle's longest text.
void textLimitFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT &&
            sqlite3_value_bytes(argv[0]) > kMaxTextBytes)
            textTooLong();
        sqlite3_result_value(ctx, argv[0]);
    });
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const double nd = std::trunc(numberOf(argv[1]));
        if (nd < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        // The result is cut at Oracle's longest text, as Oracle cuts it.
        const qsizetype n = static_cast<qsizetype>(std::min(nd, double(kMaxTextBytes)));
        {
            // ASCII text and fill (codes, numbers): bytes are characters.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            const int textBytes = sqlite3_value_bytes(argv[0]);
            const char* fillText =
                argc > 2 ? reinterpret_cast<const char*>(sqlite3_value_text(argv[2])) : " ";
            const int fillBytes = argc > 2 ? sqlite3_value_bytes(argv[2]) : 1;
            auto ascii = [](const char* p, int len) {
                for (int i = 0; i < len; ++i)
                    if (static_cast<unsigned char>(p[i]) >= 0x80)
                        return false;
                return true;
            };
            if (text && fillText && fillBytes > 0 && ascii(text, textBytes) &&
                ascii(fillText, fillBytes)) {
                std::string& out = scratch();
                if (textBytes >= n) {
                    out.assign(text, static_cast<size_t>(n));
                } else {
                    std::string padding;
                    while (static_cast<qsizetype>(padding.size()) < n - textBytes)
                        padding.append(fillText, static_cast<size_t>(fillBytes));
                    padding.resize(static_cast<size_t>(n - textBytes));
                    out = left ? padding + std::string(text, static_cast<size_t>(textBytes))
                               : std::string(text, static_cast<size_t>(textBytes)) + padding;
                }
                resultUtf8(ctx, out);
                return;
            }
        }
        const QString s = textOf(argv[0]);
        const QString fill = argc > 2 ? textOf(argv[2]) : QStringLiteral(" ");
        if (s.size() >= n) {
            resultText(ctx, s.left(n));
            return;
        }
        QString padding;
        while (padding.size() < n - s.size())
            padding += fill;
        padding.truncate(n - s.size());
        QString out = left ? padding + s : s + padding;
        while (out.size() > 0 && out.toUtf8().size() > kMaxTextBytes)
            out.chop(out.size() > 1 && out.at(out.size() - 1).isLowSurrogate() ? 2 : 1);
        resultText(ctx, out);
    });
}

void replaceFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        QString s = textOf(argv[0]);
        if (isNull(argv[1])) {
            resultText(ctx, s);
            return;
        }
        const QString to = argc > 2 && !isNull(argv[2]) ? textOf(argv[2]) : QString();
        const QString from = textOf(argv[1]);
        // Measured before it is built: a result beyond Oracle's longest text
        // is refused without being made.
        if (!from.isEmpty() && to.toUtf8().size() > from.toUtf8().size()) {
            const qint64 grows =
                qint64(s.count(from)) * (qint64(to.toUtf8().size()) - qint64(from.toUtf8().size()));
            if (qint64(sqlite3_value_bytes(argv[0])) + grows > kMaxTextBytes)
                textTooLong();
        }
        s.replace(from, to);
        resultText(ctx, s);
    });
}

void translateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = textOf(argv[0]), from = textOf(argv[1]), to = textOf(argv[2]);
        QString out;
        out.reserve(s.size());
        for (QChar c : s) {
            const qsizetype k = from.indexOf(c);
            if (k < 0)
                out += c;
            else if (k < to.size())
                out += to[k];
        }
        resultText(ctx, out);
    });
}

void upperFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, textOf(argv[0]).toUpper());
}

void lowerFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, textOf(argv[0]).toLower());
}

void initcapFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = textOf(argv[0]).toLower();
    bool start = true;
    for (QChar& c : s) {
        if (c.isLetterOrNumber()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(ctx, s);
}

// --- numbers ---------------------------------------------------------------

int placesOf(int argc, sqlite3_value** argv) {
    // Beyond a few hundred places every NUMBER rounds the same way.
    return argc > 1 ? static_cast<int>(std::clamp(std::trunc(numberOf(argv[1])), -1000.0, 1000.0))
                    : 0;
}

void roundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && placesOf(argc, argv) >= 0) {
            sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
            return;
        }
        resultDecimal(ctx, decimalOf(argv[0]).Round(placesOf(argc, argv)));
    });
}

void truncFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && placesOf(argc, argv) >= 0) {
            sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
            return;
        }
        resultDecimal(ctx, decimalOf(argv[0]).Trunc(placesOf(argc, argv)));
    });
}

// --- exact arithmetic -------------------------------------------------------

// Both operands whole numbers whose result cannot leave 64 bits: the common
// case of codes and counts, without the decimal type.
bool smallIntegers(sqlite3_value* a, sqlite3_value* b, qint64& x, qint64& y) {
    if (sqlite3_value_type(a) != SQLITE_INTEGER || sqlite3_value_type(b) != SQLITE_INTEGER)
        return false;
    x = sqlite3_value_int64(a);
    y = sqlite3_value_int64(b);
    constexpr qint64 limit = qint64(1) << 31;
    return x > -limit && x < limit && y > -limit && y < limit;
}

template <char Op>
void binaryFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        qint64 x = 0, y = 0;
        if (Op != '/' && smallIntegers(argv[0], argv[1], x, y)) {
            sqlite3_result_int64(ctx, Op == '+' ? x + y : Op == '-' ? x - y : x * y);
            return;
        }
        const Number a = decimalOf(argv[0]), b = decimalOf(argv[1]);
        resultDecimal(ctx, Op == '+' ? a + b : Op == '-' ? a - b : Op == '*' ? a * b : a / b);
    });
}

// ora_arith(ops, x1, x2, ...): x1 ops[1] x2 ops[2] x3 ..., left to right as
// Oracle evaluates; ops[0] is the sign of x1 ('+' or '-'). One call for a long
// chain keeps SQLite's expression tree shallow.
void arithFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const auto* ops = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int count = sqlite3_value_bytes(argv[0]);
        if (count != argc - 1)
            RaiseOracleError(600, QStringLiteral("internal error code, arguments: [ora_arith]"));
        Number acc = decimalOf(argv[1]);
        if (ops[0] == '-')
            acc = -acc;
        for (int i = 1; i < count; ++i) {
            const Number x = decimalOf(argv[i + 1]);
            switch (ops[i]) {
            case '+':
                acc = acc + x;
                break;
            case '-':
                acc = acc - x;
                break;
            case '*':
                acc = acc * x;
                break;
            default:
                acc = acc / x;
                break;
            }
        }
        resultDecimal(ctx, acc);
    });
}

// -1, 0 or 1: the order of two numbers in any of their forms.
void cmpFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_int(ctx, decimalOf(argv[0]).Compare(decimalOf(argv[1])));
    });
}

// A NUMBER on its way out of a query: the nearest double for the database
// layer's floating-point fields, or, when the session asks for exact numbers
// (the console), the exact text of a value a double cannot hold.
void numOutFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        sqlite3_value* v = argv[0];
        const int type = sqlite3_value_type(v);
        const bool exact = sessionOf(ctx)->exactNumbers;
        if (type == SQLITE_BLOB) {
            const Number n = decimalOf(v);
            if (!exact) {
                sqlite3_result_double(ctx, n.ToDouble());
                return;
            }
            // Written as the console writes its numbers: with a leading zero.
            std::string text = n.ToAscii();
            if (text[0] == '.')
                text.insert(0, 1, '0');
            else if (text.compare(0, 2, "-.") == 0)
                text.insert(1, 1, '0');
            resultUtf8(ctx, text);
            return;
        }
        if (exact && type == SQLITE_INTEGER) {
            const sqlite3_int64 i = sqlite3_value_int64(v);
            if (i > 999999999999999LL || i < -999999999999999LL) {
                resultUtf8(ctx, std::to_string(i));
                return;
            }
        }
        sqlite3_result_value(ctx, v);
    });
}

// A sort key that orders numbers of every form (ORDER BY of values SQLite
// cannot order itself).
void numKeyFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const std::string key = decimalOf(argv[0]).SortKey();
        sqlite3_result_blob(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    });
}

// The state of an aggregate, in the memory SQLite keeps for it. SQLite zeroes
// that memory and aligns it to 8 bytes only, while the states hold 128-bit
// numbers: the state goes at the first suitably aligned address of a block one
// alignment longer (the same address at every call, as the block stays put).
// A zeroed state is a valid one (zero, nothing seen).
template <class T>
T* aggregateState(sqlite3_context* ctx, bool create) {
    static_assert(std::is_trivially_copyable_v<T>);
    void* raw = sqlite3_aggregate_context(ctx, create ? int(sizeof(T) + alignof(T)) : 0);
    if (!raw)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t mask = alignof(T) - 1;
    return reinterpret_cast<T*>((address + mask) & ~mask);
}

// SUM and AVG, exact; usable as window functions too.
struct SumState {
    Number total;
    qint64 count;
};

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return;
        auto* s = aggregateState<SumState>(ctx, true);
        if (!s)
            return;
        s->total = s->total + decimalOf(argv[0]);
        ++s->count;
    });
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return;
        auto* s = aggregateState<SumState>(ctx, true);
        if (!s)
            return;
        s->total = s->total - decimalOf(argv[0]);
        --s->count;
    });
}

void sumValue(sqlite3_context* ctx) {
    guarded(ctx, [&] {
        auto* s = aggregateState<SumState>(ctx, false);
        if (!s || s->count == 0)
            sqlite3_result_null(ctx);
        else
            resultDecimal(ctx, s->total);
    });
}

void avgValue(sqlite3_context* ctx) {
    guarded(ctx, [&] {
        auto* s = aggregateState<SumState>(ctx, false);
        if (!s || s->count == 0)
            sqlite3_result_null(ctx);
        else
            resultDecimal(ctx, s->total / Number::FromInt(s->count));
    });
}

// MIN and MAX of numbers SQLite cannot order itself.
struct ExtremeState {
    Number value;
    bool any;
};

template <int Sign>
void extremeStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return;
        auto* s = aggregateState<ExtremeState>(ctx, true);
        if (!s)
            return;
        const Number x = decimalOf(argv[0]);
        if (!s->any || x.Compare(s->value) * Sign > 0) {
            s->value = x;
            s->any = true;
        }
    });
}

void extremeFinal(sqlite3_context* ctx) {
    guarded(ctx, [&] {
        auto* s = aggregateState<ExtremeState>(ctx, false);
        if (!s || !s->any)
            sqlite3_result_null(ctx);
        else
            resultDecimal(ctx, s->value);
    });
}

// GREATEST / LEAST over numbers of every form.
template <int Sign>
void extremeOfFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        Number best = decimalOf(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const Number x = decimalOf(argv[i]);
            if (x.Compare(best) * Sign > 0)
                best = x;
        }
        resultDecimal(ctx, best);
    });
}

void modFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
            sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
            sqlite3_result_int64(ctx, b == 0 ? a : (b == -1 ? 0 : a % b));
            return;
        }
        resultDecimal(ctx, decimalOf(argv[0]).Mod(decimalOf(argv[1])));
    });
}

// One NUMBER in, one out; NULL gives NULL.
template <Number (*F)(const Number&)>
void exactFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        resultDecimal(ctx, F(decimalOf(argv[0])));
    });
}

Number negated(const Number& n) {
    return -n;
}
// A numeric literal that SQLite's own text would not give exactly.
Number itself(const Number& n) {
    return n;
}
Number absolute(const Number& n) {
    return n.Abs();
}
Number ceiling(const Number& n) {
    return n.Ceil();
}
Number floorOf(const Number& n) {
    return n.Floor();
}

void signFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const Number n = decimalOf(argv[0]);
        sqlite3_result_int(ctx, n.IsZero() ? 0 : (n.IsNegative() ? -1 : 1));
    });
}

void outOfRange(double v) {
    RaiseOracleError(1428, QStringLiteral("argument '%1' is out of range").arg(NumberToText(v)));
}

template <double (*F)(double)>
void math1(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        resultNumber(ctx, F(numberOf(argv[0])));
    });
}

double expOf(double v) {
    return std::exp(v);
}
double sqrtOf(double v) {
    if (v < 0)
        outOfRange(v);
    return std::sqrt(v);
}
double lnOf(double v) {
    if (v <= 0)
        outOfRange(v);
    return std::log(v);
}

void powerFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const double a = numberOf(argv[0]), b = numberOf(argv[1]);
        if (a < 0 && std::floor(b) != b)
            outOfRange(a);
        if (std::floor(b) == b && std::fabs(b) <= 1000) {
            // A whole exponent: exact, by squaring.
            Number base = decimalOf(argv[0]), result = Number::FromInt(1);
            auto e = static_cast<long long>(std::fabs(b));
            while (e > 0) {
                if (e & 1)
                    result = result * base;
                e >>= 1;
                if (e > 0)
                    base = base * base;
            }
            resultDecimal(ctx, b < 0 ? Number::FromInt(1) / result : result);
            return;
        }
        resultNumber(ctx, std::pow(a, b));
    });
}

void logFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const double b = numberOf(argv[0]), x = numberOf(argv[1]);
        if (b <= 0 || b == 1)
            outOfRange(b);
        if (x <= 0)
            outOfRange(x);
        resultNumber(ctx, std::log(x) / std::log(b));
    });
}

// --- dates -----------------------------------------------------------------

enum class Unit { Year, Quarter, Month, Week, IsoWeek, Day, Hour, Minute };

Unit unitOf(const QString& fmt) {
    const QString f = fmt.trimmed().toUpper();
    static const QHash<QString, Unit> units = {
        {QStringLiteral("SYYYY"), Unit::Year},  {QStringLiteral("YYYY"), Unit::Year},
        {QStringLiteral("YEAR"), Unit::Year},   {QStringLiteral("SYEAR"), Unit::Year},
        {QStringLiteral("YYY"), Unit::Year},    {QStringLiteral("YY"), Unit::Year},
        {QStringLiteral("Y"), Unit::Year},      {QStringLiteral("RRRR"), Unit::Year},
        {QStringLiteral("RR"), Unit::Year},     {QStringLiteral("Q"), Unit::Quarter},
        {QStringLiteral("MONTH"), Unit::Month}, {QStringLiteral("MON"), Unit::Month},
        {QStringLiteral("MM"), Unit::Month},    {QStringLiteral("RM"), Unit::Month},
        {QStringLiteral("WW"), Unit::Week},     {QStringLiteral("DAY"), Unit::Week},
        {QStringLiteral("DY"), Unit::Week},     {QStringLiteral("D"), Unit::Week},
        {QStringLiteral("IW"), Unit::IsoWeek},  {QStringLiteral("DDD"), Unit::Day},
        {QStringLiteral("DD"), Unit::Day},      {QStringLiteral("J"), Unit::Day},
        {QStringLiteral("HH"), Unit::Hour},     {QStringLiteral("HH12"), Unit::Hour},
        {QStringLiteral("HH24"), Unit::Hour},   {QStringLiteral("MI"), Unit::Minute},
    };
    auto it = units.constFind(f);
    if (it == units.constEnd())
        RaiseOracleError(1898, QStringLiteral("too many precision specifiers"));
    return *it;
}

qint64 truncDate(qint64 s, Unit u) {
    Civil c = SecondsToCivil(s);
    const qint64 day = DaysFromCivil(c.year, c.month, c.day);
    switch (u) {
    case Unit::Year:
        return DaysFromCivil(c.year, 1, 1) * kSecondsPerDay;
    case Unit::Quarter:
        return DaysFromCivil(c.year, (c.month - 1) / 3 * 3 + 1, 1) * kSecondsPerDay;
    case Unit::Month:
        return DaysFromCivil(c.year, c.month, 1) * kSecondsPerDay;
    case Unit::Week: {
        const int weekday = static_cast<int>(((day + 4) % 7 + 7) % 7); // Sunday = 0
        return (day - weekday) * kSecondsPerDay;
    }
    case Unit::IsoWeek: {
        const int weekday = static_cast<int>(((day + 3) % 7 + 7) % 7); // Monday = 0
        return (day - weekday) * kSecondsPerDay;
    }
    case Unit::Day:
        return day * kSecondsPerDay;
    case Unit::Hour:
        return day * kSecondsPerDay + c.hour * 3600;
    case Unit::Minute:
        return day * kSecondsPerDay + c.hour * 3600 + c.minute * 60;
    }
    return s;
}

qint64 addMonths(qint64 s, qint64 months) {
    Civil c = SecondsToCivil(s);
    const bool lastDay = c.day == DaysInMonth(c.year, c.month);
    qint64 m = c.year * 12LL + (c.month - 1) + months;
    int year = static_cast<int>(std::floor(m / 12.0));
    int month = static_cast<int>(m - year * 12LL) + 1;
    int day = lastDay ? DaysInMonth(year, month) : std::min(c.day, DaysInMonth(year, month));
    return CivilToSeconds({year, month, day, c.hour, c.minute, c.second});
}

qint64 roundDate(qint64 s, Unit u) {
    const Civil c = SecondsToCivil(s);
    const qint64 start = truncDate(s, u);
    switch (u) {
    case Unit::Year:
        return c.month >= 7 ? addMonths(start, 12) : start;
    case Unit::Quarter: {
        const qint64 mid = addMonths(start, 1) + 15 * kSecondsPerDay;
        return s >= mid ? addMonths(start, 3) : start;
    }
    case Unit::Month:
        return c.day >= 16 ? addMonths(start, 1) : start;
    case Unit::Week:
    case Unit::IsoWeek:
        return s - start >= qint64(3.5 * kSecondsPerDay) ? start + 7 * kSecondsPerDay : start;
    case Unit::Day:
        return s - start >= kSecondsPerDay / 2 ? start + kSecondsPerDay : start;
    case Unit::Hour:
        return s - start >= 1800 ? start + 3600 : start;
    case Unit::Minute:
        return s - start >= 30 ? start + 60 : start;
    }
    return s;
}

void truncDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_int64(
            ctx, truncDate(dateOf(argv[0]), argc > 1 ? unitOf(textOf(argv[1])) : Unit::Day));
    });
}

void roundDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_int64(
            ctx, roundDate(dateOf(argv[0]), argc > 1 ? unitOf(textOf(argv[1])) : Unit::Day));
    });
}

void addMonthsFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const double months = std::trunc(numberOf(argv[1]));
        // Beyond the range of DATE whatever the date: refused before any sum.
        if (std::fabs(months) > 12.0 * 20000)
            CheckDateRange(std::numeric_limits<qint64>::max());
        sqlite3_result_int64(
            ctx, CheckDateRange(addMonths(dateOf(argv[0]), static_cast<qint64>(months))));
    });
}

// Date arithmetic's result, inside DATE's range or ORA-01841.
void dateRangeFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER)
            CheckDateRange(std::numeric_limits<qint64>::max());
        sqlite3_result_int64(ctx, CheckDateRange(sqlite3_value_int64(argv[0])));
    });
}

void lastDayFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        Civil c = SecondsToCivil(dateOf(argv[0]));
        c.day = DaysInMonth(c.year, c.month);
        sqlite3_result_int64(ctx, CivilToSeconds(c));
    });
}

void nextDayFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        SessionState* s = sessionOf(ctx);
        const qint64 d = dateOf(argv[0]);
        const QString name = textOf(argv[1]).trimmed();
        // The weekday named, through the date format's own names.
        int target = -1;
        for (int k = 0; k < 7 && target < 0; ++k) {
            const qint64 probe = (3 + k) * kSecondsPerDay; // 1970-01-04 was a Sunday
            for (const char* f : {"DAY", "DY"}) {
                const QString n = DateFormat::Compile(QStringLiteral("FM") + QLatin1String(f))
                                      ->Format(probe, s->nlsDateLanguage);
                if (n.compare(name, Qt::CaseInsensitive) == 0)
                    target = k;
            }
        }
        if (target < 0)
            RaiseOracleError(1846, QStringLiteral("not a valid day of the week"));
        const qint64 day = d / kSecondsPerDay - (d % kSecondsPerDay < 0 ? 1 : 0);
        const int weekday = static_cast<int>(((day + 4) % 7 + 7) % 7);
        int delta = (target - weekday + 7) % 7;
        if (delta == 0)
            delta = 7;
        sqlite3_result_int64(ctx, d + delta * kSecondsPerDay);
    });
}

void monthsBetweenFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const Civil a = SecondsToCivil(dateOf(argv[0])), b = SecondsToCivil(dateOf(argv[1]));
        const double months = (a.year - b.year) * 12.0 + (a.month - b.month);
        const bool lastA = a.day == DaysInMonth(a.year, a.month),
                   lastB = b.day == DaysInMonth(b.year, b.month);
        if (a.day == b.day || (lastA && lastB)) {
            resultNumber(ctx, months);
            return;
        }
        const double secondsA = a.day * 86400.0 + a.hour * 3600 + a.minute * 60 + a.second;
        const double secondsB = b.day * 86400.0 + b.hour * 3600 + b.minute * 60 + b.second;
        sqlite3_result_double(ctx, months + (secondsA - secondsB) / (31 * 86400.0));
    });
}

void extractFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (anyNull(argc, argv)) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString field = textOf(argv[0]);
        const Civil c = SecondsToCivil(dateOf(argv[1]));
        int v = 0;
        if (field == QLatin1String("YEAR"))
            v = c.year;
        else if (field == QLatin1String("MONTH"))
            v = c.month;
        else if (field == QLatin1String("DAY"))
            v = c.day;
        else if (field == QLatin1String("HOUR"))
            v = c.hour;
        else if (field == QLatin1String("MINUTE"))
            v = c.minute;
        else
            v = c.second;
        sqlite3_result_int(ctx, v);
    });
}

// A value as a NUMBER(p,s) column keeps it.
void storeNumberFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const int precision = sqlite3_value_int(argv[1]);
        const int scale = sqlite3_value_int(argv[2]);
        Number v = decimalOf(argv[0]);
        if (scale >= 0 || precision > 0)
            v = v.Round(scale >= 0 ? scale : 0);
        if (precision > 0 && !v.IsZero()) {
            std::string digits;
            int pointExp = 0;
            v.Decompose(digits, pointExp);
            if (pointExp > precision - std::max(scale, 0))
                RaiseOracleError(
                    1438, QStringLiteral(
                              "value larger than specified precision allowed for this column"));
        }
        resultDecimal(ctx, v);
    });
}

// A text as a VARCHAR2(n) column keeps it: longer is refused.
void storeTextFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const int maximum = sqlite3_value_int(argv[1]);
        const QString text = textOf(argv[0]);
        const qsizetype actual =
            sqlite3_value_bytes(argv[0]); // bytes, Oracle's default length semantics
        if (actual > maximum)
            RaiseOracleError(
                12899, QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)")
                           .arg(textOf(argv[2]))
                           .arg(actual)
                           .arg(maximum));
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
            sqlite3_result_value(ctx, argv[0]);
        else
            resultText(ctx, text);
    });
}

void sysdateFn(sqlite3_context* ctx, int, sqlite3_value**) {
    guarded(ctx, [&] { sqlite3_result_int64(ctx, now(sessionOf(ctx))); });
}

void userFn(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, sessionOf(ctx)->user);
}

void raiseFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int code = sqlite3_value_int(argv[0]);
    const QString text = textOf(argv[1]);
    const QByteArray m =
        QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text).toUtf8();
    sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
}

struct Def {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

void lpadFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, true);
}
void rpadFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, false);
}

// LISTAGG(value, delimiter) WITHIN GROUP (ORDER BY keys): called as
// ora_listagg(value, delimiter, order, key1, key2 ...), where order holds a
// letter pair per key: A or D, then F (NULLs first) or L (NULLs last). NULL
// values are left out; no value at all gives NULL, and a result longer than
// a VARCHAR2 (4000 bytes) is ORA-01489, as in Oracle.
struct ListaggKey {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    std::string bytes;
};

struct ListaggRow {
    std::string value;
    std::vector<ListaggKey> keys;
};

struct ListaggState {
    std::vector<ListaggRow> rows;
    std::string delimiter;
    std::string order;
};

// SQLite's own order of values: NULL, numbers, texts, blobs.
int compareKeys(const ListaggKey& a, const ListaggKey& b) {
    auto rank = [](int type) {
        switch (type) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return 1;
        case SQLITE_TEXT:
            return 2;
        default:
            return 3;
        }
    };
    if (rank(a.type) != rank(b.type))
        return rank(a.type) < rank(b.type) ? -1 : 1;
    switch (rank(a.type)) {
    case 0:
        return 0;
    case 1: {
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        const double x = a.type == SQLITE_INTEGER ? double(a.integer) : a.real;
        const double y = b.type == SQLITE_INTEGER ? double(b.integer) : b.real;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default:
        return a.bytes.compare(b.bytes) < 0 ? -1 : a.bytes.compare(b.bytes) > 0 ? 1 : 0;
    }
}

ListaggState* listaggState(sqlite3_context* ctx, bool create) {
    auto** slot = static_cast<ListaggState**>(
        sqlite3_aggregate_context(ctx, create ? int(sizeof(ListaggState*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new ListaggState;
    return *slot;
}

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        ListaggState* s = listaggState(ctx, true);
        if (!s)
            return;
        if (s->rows.empty()) {
            if (!isNull(argv[1]))
                s->delimiter = textOf(argv[1]).toStdString();
            s->order = textOf(argv[2]).toStdString();
        }
        if (isNull(argv[0]))
            return;
        ListaggRow row;
        row.value = textOf(argv[0]).toStdString();
        for (int i = 3; i < argc; ++i) {
            ListaggKey k;
            k.type = sqlite3_value_type(argv[i]);
            if (k.type == SQLITE_INTEGER)
                k.integer = sqlite3_value_int64(argv[i]);
            else if (k.type == SQLITE_FLOAT)
                k.real = sqlite3_value_double(argv[i]);
            else if (k.type == SQLITE_TEXT || k.type == SQLITE_BLOB) {
                const void* p = k.type == SQLITE_TEXT
                                    ? static_cast<const void*>(sqlite3_value_text(argv[i]))
                                    : sqlite3_value_blob(argv[i]);
                k.bytes.assign(static_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_value_bytes(argv[i])));
            }
            row.keys.push_back(std::move(k));
        }
        s->rows.push_back(std::move(row));
    });
}

void listaggFinal(sqlite3_context* ctx) {
    ListaggState* s = listaggState(ctx, false);
    std::unique_ptr<ListaggState> owned(s);
    guarded(ctx, [&] {
        if (!s || s->rows.empty()) {
            sqlite3_result_null(ctx);
            return;
        }
        std::stable_sort(
            s->rows.begin(), s->rows.end(), [&](const ListaggRow& a, const ListaggRow& b) {
                for (std::size_t i = 0; i < a.keys.size(); ++i) {
                    const bool desc = s->order.size() > 2 * i && s->order[2 * i] == 'D';
                    const bool nullsFirst =
                        s->order.size() > 2 * i + 1 && s->order[2 * i + 1] == 'F';
                    const bool an = a.keys[i].type == SQLITE_NULL;
                    const bool bn = b.keys[i].type == SQLITE_NULL;
                    if (an || bn) {
                        if (an == bn)
                            continue;
                        return an == nullsFirst;
                    }
                    const int c = compareKeys(a.keys[i], b.keys[i]);
                    if (c != 0)
                        return desc ? c > 0 : c < 0;
                }
                return false;
            });
        std::string out;
        for (std::size_t i = 0; i < s->rows.size(); ++i) {
            if (i > 0)
                out += s->delimiter;
            out += s->rows[i].value;
        }
        if (out.size() > 4000)
            RaiseOracleError(1489, QStringLiteral("result of string concatenation is too long"));
        resultUtf8(ctx, out);
    });
}

// Blank-padded comparison of two texts: the shorter one is read as if
// padded with blanks to the other's length. -1, 0 or 1; NULL with a NULL.
void padCompareFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* a = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[0]));
    const int na = sqlite3_value_bytes(argv[0]);
    const auto* b = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[1]));
    const int nb = sqlite3_value_bytes(argv[1]);
    const int n = std::max(na, nb);
    for (int i = 0; i < n; ++i) {
        const unsigned x = i < na ? a[i] : ' ';
        const unsigned y = i < nb ? b[i] : ' ';
        if (x != y) {
            sqlite3_result_int(ctx, x < y ? -1 : 1);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

// The loop and depth checks of a hierarchical query's walk (see the
// translator's CONNECT BY): ORA-01436 when a row comes back as a descendant
// of itself, ORA-30009 when a walk without an end grows past any real one.
// Gives the empty text (the check is part of the path text).
void connectCheckFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (sqlite3_value_int64(argv[0]) > 0)
            RaiseOracleError(1436, QStringLiteral("CONNECT BY loop in user data"));
        if (sqlite3_value_int64(argv[1]) >= 1000000)
            RaiseOracleError(30009, QStringLiteral("Not enough memory for CONNECT BY operation"));
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    });
}

// SYS_CONNECT_BY_PATH one step down: the parent's path, the separator and
// the row's value (a null value adds the separator alone).
void connectPathFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        const auto text = [&](int i) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
            return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(argv[i])))
                     : std::string_view();
        };
        const std::string_view path = text(0), separator = text(1), value = text(2);
        if (!separator.empty() && value.find(separator) != std::string_view::npos)
            RaiseOracleError(30004,
                             QStringLiteral("when using SYS_CONNECT_BY_PATH function, "
                                            "cannot have seperator as part of column value"));
        std::string& out = scratch();
        out.append(path).append(separator).append(value);
        if (out.size() > size_t(kMaxTextBytes))
            textTooLong();
        resultUtf8(ctx, out);
    });
}

const Def kFunctions[] = {
    {"ora_connect_path", 3, connectPathFn},
    {"ora_to_number", 1, toNumber},
    {"ora_to_number", 2, toNumber},
    {"ora_to_number", 3, toNumber},
    {"ora_num_text", 1, numText},
    {"ora_date_text", 1, dateTextFn},
    {"ora_text", 1, anyText},
    {"ora_num_to_char", 2, numToChar},
    {"ora_num_to_char", 3, numToChar},
    {"ora_date_to_char", 1, dateToChar},
    {"ora_date_to_char", 2, dateToChar},
    {"ora_date_to_char", 3, dateToChar},
    {"ora_to_char", 1, toChar},
    {"ora_to_char", 2, toChar},
    {"ora_to_char", 3, toChar},
    {"ora_to_date", 1, toDate},
    {"ora_to_date", 2, toDate},
    {"ora_to_date", 3, toDate},
    {"ora_substr", 2, substrFn},
    {"ora_substr", 3, substrFn},
    {"ora_instr", 3, instrFn},
    {"ora_instr", 4, instrFn},
    {"ora_lpad", 2, lpadFn},
    {"ora_lpad", 3, lpadFn},
    {"ora_rpad", 2, rpadFn},
    {"ora_rpad", 3, rpadFn},
    {"ora_replace", 2, replaceFn},
    {"ora_replace", 3, replaceFn},
    {"ora_translate", 3, translateFn},
    {"ora_upper", 1, upperFn},
    {"ora_lower", 1, lowerFn},
    {"ora_initcap", 1, initcapFn},
    {"ora_round", 1, roundFn},
    {"ora_round", 2, roundFn},
    {"ora_trunc", 1, truncFn},
    {"ora_trunc", 2, truncFn},
    {"ora_add", 2, binaryFn<'+'>},
    {"ora_sub", 2, binaryFn<'-'>},
    {"ora_mul", 2, binaryFn<'*'>},
    {"ora_div", 2, binaryFn<'/'>},
    {"ora_neg", 1, exactFn<negated>},
    {"ora_abs", 1, exactFn<absolute>},
    {"ora_arith", -1, arithFn},
    {"ora_cmp", 2, cmpFn},
    {"ora_num", 1, exactFn<itself>},
    {"ora_num_out", 1, numOutFn},
    {"ora_num_key", 1, numKeyFn},
    {"ora_padcmp", 2, padCompareFn},
    {"ora_connect_check", 2, connectCheckFn},
    {"ora_greatest", -1, extremeOfFn<1>},
    {"ora_least", -1, extremeOfFn<-1>},
    {"ora_mod", 2, modFn},
    {"ora_sign", 1, signFn},
    {"ora_ceil", 1, exactFn<ceiling>},
    {"ora_floor", 1, exactFn<floorOf>},
    {"ora_sqrt", 1, math1<sqrtOf>},
    {"ora_exp", 1, math1<expOf>},
    {"ora_ln", 1, math1<lnOf>},
    {"ora_power", 2, powerFn},
    {"ora_log", 2, logFn},
    {"ora_trunc_date", 1, truncDateFn},
    {"ora_trunc_date", 2, truncDateFn},
    {"ora_round_date", 1, roundDateFn},
    {"ora_round_date", 2, roundDateFn},
    {"ora_add_months", 2, addMonthsFn},
    {"ora_date_range", 1, dateRangeFn},
    {"ora_text_limit", 1, textLimitFn},
    {"ora_last_day", 1, lastDayFn},
    {"ora_next_day", 2, nextDayFn},
    {"ora_months_between", 2, monthsBetweenFn},
    {"ora_extract", 2, extractFn},
    {"ora_sysdate", 0, sysdateFn},
    {"ora_user", 0, userFn},
    {"ora_raise", 2, raiseFn},
    {"ora_store_number", 4, storeNumberFn},
    {"ora_store_text", 3, storeTextFn},
};

// --- routines ------------------------------------------------------------------

struct RoutineData {
    SessionState* session;
    FunctionRoutine routine;
};

void callRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* data = static_cast<RoutineData*>(sqlite3_user_data(ctx));
    const FunctionRoutine& r = data->routine;
    QString message;
    try {
        QVariantList args;
        args.reserve(argc);
        for (int i = 0; i < argc; ++i)
            args << ValueToVariant(
                argv[i], i < static_cast<int>(r.params.size()) ? r.params[i] : OraType::Unknown);
        while (args.size() < static_cast<qsizetype>(r.params.size()))
            args << QVariant();
        RoutineCall call{*data->session, args, r.name};
        const QVariant v = r.body(call);
        if (v.isNull()) {
            sqlite3_result_null(ctx);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::QDateTime:
            sqlite3_result_int64(ctx, DateTimeToSeconds(v.toDateTime()));
            return;
        case QMetaType::QDate:
            sqlite3_result_int64(
                ctx, DaysFromCivil(v.toDate().year(), v.toDate().month(), v.toDate().day()) *
                         kSecondsPerDay);
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            sqlite3_result_int64(ctx, v.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            resultNumber(ctx, v.toDouble());
            return;
        case QMetaType::Bool:
            sqlite3_result_int(ctx, v.toBool() ? 1 : 0);
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default:
            resultText(ctx, v.toString());
            return;
        }
    } catch (const EDatabaseError& e) {
        message = e.Message();
    } catch (const Exception& e) {
        message = QStringLiteral("ORA-06512: %1: %2").arg(r.name, e.Message());
    } catch (const std::exception& e) {
        message = QStringLiteral("ORA-06512: %1: %2").arg(r.name, QString::fromUtf8(e.what()));
    } catch (...) {
        message = QStringLiteral("ORA-06512: %1: unexpected failure").arg(r.name);
    }
    const QByteArray m = message.toUtf8();
    sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
}

} // namespace

void InstallFunctions(sqlite3* db, SessionState* session) {
    for (const Def& d : kFunctions) {
        int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        sqlite3_create_function_v2(db, d.name, d.args, flags, session, d.fn, nullptr, nullptr,
                                   nullptr);
    }
    const int aggregate = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_window_function(db, "ora_sum", 1, aggregate, session, sumStep, sumValue,
                                   sumValue, sumInverse, nullptr);
    sqlite3_create_window_function(db, "ora_avg", 1, aggregate, session, sumStep, avgValue,
                                   avgValue, sumInverse, nullptr);
    sqlite3_create_function_v2(db, "ora_min", 1, aggregate, session, nullptr, extremeStep<-1>,
                               extremeFinal, nullptr);
    sqlite3_create_function_v2(db, "ora_max", 1, aggregate, session, nullptr, extremeStep<1>,
                               extremeFinal, nullptr);
    sqlite3_create_function_v2(db, "ora_listagg", -1, aggregate, session, nullptr, listaggStep,
                               listaggFinal, nullptr);
    // Oracle's LIKE tells capitals from small letters; SQLite's does not by default.
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    // A double-quoted name is always a name, never a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

void InstallRoutine(sqlite3* db, SessionState* session, const FunctionRoutine& routine) {
    auto* data = new RoutineData{session, routine};
    const QByteArray name = RoutineSqlName(routine.name).toUtf8();
    int flags = SQLITE_UTF8;
    if (routine.deterministic)
        flags |= SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, name.constData(), -1, flags, data, callRoutine, nullptr, nullptr,
                               [](void* p) { delete static_cast<RoutineData*>(p); });
}

QVariant ValueToVariant(sqlite3_value* v, OraType declared) {
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL)
        return QVariant();
    switch (declared) {
    case OraType::Number:
        if (t == SQLITE_INTEGER)
            return QVariant::fromValue<qint64>(sqlite3_value_int64(v));
        if (t == SQLITE_FLOAT)
            return sqlite3_value_double(v);
        {
            Number n;
            if (t == SQLITE_TEXT && Number::Parse(textOf(v), n))
                return n.ToDouble();
            if (t == SQLITE_BLOB &&
                Number::Decode(sqlite3_value_blob(v), sqlite3_value_bytes(v), n))
                return n.ToDouble();
        }
        RaiseOracleError(
            6502,
            QStringLiteral("PL/SQL: numeric or value error: character to number conversion error"));
    case OraType::Date:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
            return SecondsToDateTime(t == SQLITE_INTEGER ? sqlite3_value_int64(v)
                                                         : std::llround(sqlite3_value_double(v)));
        RaiseOracleError(6502, QStringLiteral("PL/SQL: numeric or value error"));
    case OraType::Text:
        if (t == SQLITE_INTEGER)
            return QString::number(sqlite3_value_int64(v));
        if (t == SQLITE_FLOAT ||
            (t == SQLITE_BLOB && Number::IsEncoded(sqlite3_value_blob(v), sqlite3_value_bytes(v))))
            return decimalOf(v).ToText();
        return textOf(v);
    case OraType::Blob:
    case OraType::Unknown:
        break;
    }
    switch (t) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_BLOB:
        if (Number::IsEncoded(sqlite3_value_blob(v), sqlite3_value_bytes(v)))
            return decimalOf(v).ToDouble();
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return textOf(v);
    }
}

void BindVariant(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        sqlite3_bind_int64(stmt, index, DateTimeToSeconds(value.toDateTime()));
        return;
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        sqlite3_bind_int64(stmt, index,
                           DaysFromCivil(d.year(), d.month(), d.day()) * kSecondsPerDay);
        return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        // The decimal the double stands for, in its one SQLite form.
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            sqlite3_bind_double(stmt, index, d);
            return;
        }
        const Number n = Number::FromDouble(d);
        qint64 whole = 0;
        if (n.ToInt64(whole))
            sqlite3_bind_int64(stmt, index, whole);
        else
            sqlite3_bind_double(stmt, index, n.ToDouble());
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString s = value.toString();
        if (s.isEmpty()) {
            sqlite3_bind_null(stmt, index); // Oracle has no empty text
            return;
        }
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(stmt, index, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

QVariant ColumnToVariant(sqlite3_stmt* stmt, int column, OraType type) {
    const int t = sqlite3_column_type(stmt, column);
    if (t == SQLITE_NULL)
        return QVariant();
    auto text = [&] {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(stmt, column));
    };
    switch (type) {
    case OraType::Date:
        if (t == SQLITE_INTEGER)
            return SecondsToDateTime(sqlite3_column_int64(stmt, column));
        if (t == SQLITE_FLOAT)
            return SecondsToDateTime(std::llround(sqlite3_column_double(stmt, column)));
        break;
    case OraType::Number:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
            return sqlite3_column_double(stmt, column);
        break;
    case OraType::Text:
        if (t == SQLITE_INTEGER)
            return QString::number(sqlite3_column_int64(stmt, column));
        if (t == SQLITE_FLOAT)
            return decimalOf(sqlite3_column_value(stmt, column)).ToText();
        break;
    default:
        break;
    }
    switch (t) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB:
        if (Number::IsEncoded(sqlite3_column_blob(stmt, column),
                              sqlite3_column_bytes(stmt, column)))
            return decimalOf(sqlite3_column_value(stmt, column)).ToDouble();
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return text();
    }
}

int OracleCodeOf(const QString& message) {
    if (message.size() >= 10 && message.startsWith(QLatin1String("ORA-")) &&
        message[9] == QLatin1Char(':')) {
        bool ok = false;
        const int code = message.mid(4, 5).toInt(&ok);
        if (ok)
            return code;
    }
    return 0;
}

} // namespace ora
