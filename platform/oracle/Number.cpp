#include "oracle/Number.h"

#include "oracle/Routines.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gmp.h>
#include <locale.h>
#include <utility>

namespace ora {

namespace {

// strtod in the C locale: numbers here are written with a dot whatever the
// process's locale (a host running under pt_BR.UTF-8 has plain strtod stop at
// the dot and read "-1.5" as -1).
double cStrtod(const std::string& s) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(s.c_str(), nullptr, c);
}

using u128 = detail::U128;

// 10^0 .. 10^38, all below 2^128.
struct Powers {
    u128 v[39];
    Powers() {
        v[0] = 1;
        for (int i = 1; i < 39; ++i)
            v[i] = v[i - 1] * 10;
    }
};

const u128* pow10() {
    static const Powers p;
    return p.v;
}

const double kPow10d[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int digitsOf(u128 c) {
    if (c == 0)
        return 0;
    const u128* p = pow10();
    int n = 1;
    while (n < 39 && c >= p[n])
        ++n;
    return n;
}

std::string coefText(u128 c) {
    if (c == 0)
        return "0";
    const u128 e19 = pow10()[19];
    const auto hi = static_cast<std::uint64_t>(c / e19);
    const auto lo = static_cast<std::uint64_t>(c % e19);
    char buf[48];
    if (hi)
        std::snprintf(buf, sizeof buf, "%llu%019llu", static_cast<unsigned long long>(hi),
                      static_cast<unsigned long long>(lo));
    else
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(lo));
    return buf;
}

[[noreturn]] void overflow() {
    RaiseOracleError(1426, QStringLiteral("numeric overflow"));
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Big-integer scratch values, one set per thread (no allocation once warm).
struct Mpz {
    mpz_t v;
    Mpz() { mpz_init2(v, 512); }
    ~Mpz() { mpz_clear(v); }
    Mpz(const Mpz&) = delete;
    Mpz& operator=(const Mpz&) = delete;
};

void setU128(mpz_t z, u128 x) {
    mpz_set_ui(z, static_cast<unsigned long>(x >> 64));
    mpz_mul_2exp(z, z, 64);
    mpz_add_ui(z, z, static_cast<unsigned long>(static_cast<std::uint64_t>(x)));
}

u128 getU128(const mpz_t z) {
    const u128 lo = mpz_size(z) > 0 ? mpz_getlimbn(z, 0) : 0;
    const u128 hi = mpz_size(z) > 1 ? mpz_getlimbn(z, 1) : 0;
    return (hi << 64) | lo;
}

} // namespace

// The paths that need more than 128 bits.
struct NumberWide {
    // |z| rounded to 38 significant digits, times 10^exp.
    static Number fromMpz(bool neg, mpz_t z, int exp) {
        if (mpz_sgn(z) == 0)
            return Number();
        thread_local Mpz p, q, r;
        size_t n = mpz_sizeinbase(z, 10); // n or n + 1
        mpz_ui_pow_ui(p.v, 10, static_cast<unsigned long>(n - 1));
        if (mpz_cmpabs(z, p.v) < 0)
            --n;
        if (n <= 38)
            return Number::make(neg, getU128(z), exp);
        const auto drop = static_cast<unsigned long>(n - 38);
        mpz_ui_pow_ui(p.v, 10, drop);
        mpz_tdiv_qr(q.v, r.v, z, p.v);
        mpz_abs(q.v, q.v);
        mpz_abs(r.v, r.v);
        mpz_mul_2exp(r.v, r.v, 1);
        if (mpz_cmp(r.v, p.v) >= 0)
            mpz_add_ui(q.v, q.v, 1);
        return Number::make(neg, getU128(q.v), exp + static_cast<int>(drop));
    }

    // x has the larger exponent; d = the difference.
    static Number add(const Number& x, const Number& y, int d) {
        thread_local Mpz a, b, p;
        setU128(a.v, x.coef_);
        mpz_ui_pow_ui(p.v, 10, static_cast<unsigned long>(d));
        mpz_mul(a.v, a.v, p.v);
        if (x.neg_)
            mpz_neg(a.v, a.v);
        setU128(b.v, y.coef_);
        if (y.neg_)
            mpz_neg(b.v, b.v);
        mpz_add(a.v, a.v, b.v);
        return fromMpz(mpz_sgn(a.v) < 0, a.v, y.exp_);
    }

    static Number mul(const Number& x, const Number& y) {
        thread_local Mpz a, b;
        setU128(a.v, x.coef_);
        setU128(b.v, y.coef_);
        mpz_mul(a.v, a.v, b.v);
        return fromMpz(x.neg_ != y.neg_, a.v, x.exp_ + y.exp_);
    }

    // At least 39 significant digits of the quotient, then rounded.
    static Number div(const Number& x, const Number& y) {
        thread_local Mpz a, b, p;
        const int dx = digitsOf(x.coef_), dy = digitsOf(y.coef_);
        const int k = std::max(0, 39 + dy - dx);
        setU128(a.v, x.coef_);
        mpz_ui_pow_ui(p.v, 10, static_cast<unsigned long>(k));
        mpz_mul(a.v, a.v, p.v);
        setU128(b.v, y.coef_);
        mpz_tdiv_q(a.v, a.v, b.v);
        return fromMpz(x.neg_ != y.neg_, a.v, x.exp_ - y.exp_ - k);
    }
};

Number Number::make(bool neg, u128 coef, int exp) {
    if (coef == 0)
        return Number();
    if (coef >= pow10()[38]) {
        const int last = static_cast<int>(coef % 10);
        coef /= 10;
        ++exp;
        if (last >= 5 && ++coef == pow10()[38]) {
            coef /= 10;
            ++exp;
        }
    }
    if ((coef >> 64) == 0) {
        auto c = static_cast<std::uint64_t>(coef);
        while (c % 10 == 0) {
            c /= 10;
            ++exp;
        }
        coef = c;
    } else {
        while (coef % 10 == 0) {
            coef /= 10;
            ++exp;
        }
    }
    const int adjusted = exp + digitsOf(coef) - 1;
    if (adjusted >= 126)
        overflow();
    if (adjusted < -130)
        return Number();
    return Number(neg, coef, exp);
}

Number Number::FromInt(qint64 value) {
    if (value >= 0)
        return make(false, static_cast<u128>(value), 0);
    return make(true, static_cast<u128>(-(value + 1)) + 1, 0);
}

Number Number::FromDouble(double value) {
    if (!std::isfinite(value))
        overflow();
    if (value == 0)
        return Number();
    if (std::floor(value) == value && std::fabs(value) < 9.2e18)
        return FromInt(static_cast<qint64>(value));
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude >= 1e-7) {
        // The shortest scale at which the digits give back this very double.
        for (int k = 1; k <= 22; ++k) {
            const double r = std::nearbyint(magnitude * kPow10d[k]);
            if (r >= 1e15)
                break;
            if (r / kPow10d[k] == magnitude)
                return make(value < 0, static_cast<u128>(static_cast<std::uint64_t>(r)), -k);
        }
    }
    // Any other double: its first 15 significant digits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", magnitude); // d.dddddddddddddde+XX
    const char* e = std::strchr(buf, 'e');
    u128 coef = static_cast<unsigned char>(buf[0]) - '0';
    for (const char* p = buf + 2; p < e; ++p)
        coef = coef * 10 + (static_cast<unsigned char>(*p) - '0');
    return make(value < 0, coef, std::atoi(e + 1) - 14);
}

bool Number::Parse(const char* text, qsizetype length, Number& out, char decimal) {
    qsizetype i = 0, n = length;
    while (i < n && isBlank(text[i]))
        ++i;
    while (n > i && isBlank(text[n - 1]))
        --n;
    if (i >= n)
        return false;
    bool neg = false;
    if (text[i] == '+' || text[i] == '-')
        neg = text[i++] == '-';
    u128 coef = 0;
    int kept = 0;     // significant digits in coef (at most 38)
    int dropped = -1; // the first digit past them, which decides the rounding
    int exp = 0;      // adjustment of the exponent for the digits kept
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (kept == 0 && c == '0') {
                if (point)
                    --exp;
                continue;
            }
            if (kept < kPrecision) {
                coef = coef * 10 + static_cast<unsigned>(c - '0');
                ++kept;
                if (point)
                    --exp;
            } else {
                if (dropped < 0)
                    dropped = c - '0';
                if (!point)
                    ++exp; // digits past the 38th only move the point
            }
        } else if (c == decimal && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            eneg = text[i++] == '-';
        long long e = 0;
        bool any = false;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            any = true;
            if (e < 100000)
                e = e * 10 + (text[i] - '0');
        }
        if (!any)
            return false;
        exp += static_cast<int>(eneg ? -e : e);
    }
    if (i != n)
        return false;
    if (coef == 0) {
        out = Number();
        return true;
    }
    if (dropped >= 5)
        ++coef; // half away from zero; 10^38 is taken care of by make
    out = make(neg, coef, exp);
    return true;
}

bool Number::Parse(QStringView text, Number& out, char decimal) {
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() < 128)
            ascii += static_cast<char>(c.unicode());
        else if (c.isSpace())
            ascii += ' ';
        else
            return false;
    }
    return Parse(ascii.data(), static_cast<qsizetype>(ascii.size()), out, decimal);
}

bool Number::IsEncoded(const void* bytes, qsizetype length) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    return length >= 3 && b[0] == 0 && b[1] == 'N';
}

bool Number::Decode(const void* bytes, qsizetype length, Number& out) {
    if (!IsEncoded(bytes, length))
        return false;
    return Parse(static_cast<const char*>(bytes) + 2, length - 2, out);
}

std::string Number::Encode() const {
    std::string s("\0N", 2);
    if (neg_)
        s += '-';
    s += coefText(coef_);
    s += 'e';
    s += std::to_string(exp_);
    return s;
}

int Number::Digits() const {
    return digitsOf(coef_);
}

bool Number::ToInt64(qint64& out) const {
    if (coef_ == 0) {
        out = 0;
        return true;
    }
    if (exp_ < 0 || digitsOf(coef_) + exp_ > 19)
        return false;
    const u128 v = coef_ * pow10()[exp_];
    const u128 limit = static_cast<u128>(INT64_MAX);
    if (!neg_) {
        if (v > limit)
            return false;
        out = static_cast<qint64>(v);
        return true;
    }
    if (v > limit + 1)
        return false;
    out = v == limit + 1 ? INT64_MIN : -static_cast<qint64>(v);
    return true;
}

bool Number::FitsNative() const {
    qint64 whole = 0;
    return Digits() <= 15 || ToInt64(whole);
}

double Number::ToDouble() const {
    if (coef_ == 0)
        return 0;
    if (digitsOf(coef_) <= 15) {
        const auto c = static_cast<double>(static_cast<std::uint64_t>(coef_));
        double d = 0;
        if (exp_ == 0)
            d = c;
        else if (exp_ < 0 && exp_ >= -22)
            d = c / kPow10d[-exp_];
        else if (exp_ > 0 && exp_ <= 22)
            d = c * kPow10d[exp_];
        else
            d = cStrtod(coefText(coef_) + 'e' + std::to_string(exp_));
        return neg_ ? -d : d;
    }
    const double d = cStrtod(coefText(coef_) + 'e' + std::to_string(exp_));
    return neg_ ? -d : d;
}

void Number::Decompose(std::string& digits, int& pointExp) const {
    if (coef_ == 0) {
        digits.clear();
        pointExp = 0;
        return;
    }
    digits = coefText(coef_);
    pointExp = exp_ + static_cast<int>(digits.size());
}

std::string Number::ToAscii(char decimal) const {
    std::string d;
    int pointExp = 0;
    Decompose(d, pointExp);
    if (d.empty())
        return "0";
    const int len = static_cast<int>(d.size());
    std::string s = neg_ ? "-" : "";
    if (pointExp <= 0) {
        s += decimal;
        s.append(static_cast<size_t>(-pointExp), '0');
        s += d;
    } else if (pointExp >= len) {
        s += d;
        s.append(static_cast<size_t>(pointExp - len), '0');
    } else {
        s.append(d, 0, static_cast<size_t>(pointExp));
        s += decimal;
        s.append(d, static_cast<size_t>(pointExp), std::string::npos);
    }
    if (s.size() > 40) {
        s = neg_ ? "-" : "";
        s += d[0];
        s += decimal;
        s += len > 1 ? d.substr(1) : std::string("0");
        const int e = pointExp - 1;
        s += e < 0 ? "E-" : "E+";
        if (std::abs(e) < 10)
            s += '0';
        s += std::to_string(std::abs(e));
    }
    return s;
}

QString Number::ToText(char decimal) const {
    return QString::fromLatin1(ToAscii(decimal));
}

Number Number::operator-() const {
    Number n = *this;
    if (n.coef_ != 0)
        n.neg_ = !n.neg_;
    return n;
}

Number operator+(const Number& a, const Number& b) {
    if (a.coef_ == 0)
        return b;
    if (b.coef_ == 0)
        return a;
    const Number* x = &a;
    const Number* y = &b;
    if (x->exp_ < y->exp_)
        std::swap(x, y);
    const int d = x->exp_ - y->exp_;
    const int dx = digitsOf(x->coef_);
    if (dx + d <= 38) {
        const Number::u128 xc = x->coef_ * pow10()[d];
        const Number::u128 yc = y->coef_;
        if (x->neg_ == y->neg_)
            return Number::make(x->neg_, xc + yc, y->exp_);
        if (xc >= yc)
            return Number::make(x->neg_, xc - yc, y->exp_);
        return Number::make(y->neg_, yc - xc, y->exp_);
    }
    // y is too small to reach x's 38th digit.
    if ((x->exp_ + dx - 1) - (y->exp_ + digitsOf(y->coef_) - 1) > 40)
        return *x;
    return NumberWide::add(*x, *y, d);
}

Number operator-(const Number& a, const Number& b) {
    return a + (-b);
}

Number operator*(const Number& a, const Number& b) {
    if (a.coef_ == 0 || b.coef_ == 0)
        return Number();
    if (digitsOf(a.coef_) + digitsOf(b.coef_) <= 38)
        return Number::make(a.neg_ != b.neg_, a.coef_ * b.coef_, a.exp_ + b.exp_);
    return NumberWide::mul(a, b);
}

Number operator/(const Number& a, const Number& b) {
    if (b.coef_ == 0)
        RaiseOracleError(1476, QStringLiteral("divisor is equal to zero"));
    if (a.coef_ == 0)
        return Number();
    // An exact quotient within 128 bits (10 / 4, 7.5 / 2.5 ...).
    const int k = 38 - digitsOf(a.coef_);
    const Number::u128 n = a.coef_ * pow10()[k];
    if (n % b.coef_ == 0)
        return Number::make(a.neg_ != b.neg_, n / b.coef_, a.exp_ - b.exp_ - k);
    return NumberWide::div(a, b);
}

int Number::Compare(const Number& o) const {
    const int sa = coef_ == 0 ? 0 : (neg_ ? -1 : 1);
    const int sb = o.coef_ == 0 ? 0 : (o.neg_ ? -1 : 1);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    if (sa == 0)
        return 0;
    const int da = digitsOf(coef_), db = digitsOf(o.coef_);
    const int adjA = exp_ + da - 1, adjB = o.exp_ + db - 1;
    int magnitude = 0;
    if (adjA != adjB) {
        magnitude = adjA < adjB ? -1 : 1;
    } else {
        // Same leading position: the one with the larger exponent has fewer digits.
        u128 x = coef_, y = o.coef_;
        if (exp_ > o.exp_)
            x *= pow10()[exp_ - o.exp_];
        else if (o.exp_ > exp_)
            y *= pow10()[o.exp_ - exp_];
        magnitude = x < y ? -1 : (x > y ? 1 : 0);
    }
    return sa * magnitude;
}

Number Number::roundToPlaces(const Number& n, int places, bool nearest) {
    if (n.coef_ == 0 || n.exp_ >= -places)
        return n;
    const long long drop = -static_cast<long long>(places) - n.exp_;
    const int digits = digitsOf(n.coef_);
    if (drop > digits)
        return Number();
    const u128 p = pow10()[drop];
    u128 q = n.coef_ / p;
    if (nearest && n.coef_ % p >= 5 * pow10()[drop - 1])
        ++q;
    return make(n.neg_, q, n.exp_ + static_cast<int>(drop));
}

Number Number::Round(int places) const {
    return roundToPlaces(*this, places, true);
}

Number Number::Trunc(int places) const {
    return roundToPlaces(*this, places, false);
}

Number Number::Floor() const {
    const Number t = Trunc(0);
    return neg_ && !(t == *this) ? t - FromInt(1) : t;
}

Number Number::Ceil() const {
    const Number t = Trunc(0);
    return !neg_ && coef_ != 0 && !(t == *this) ? t + FromInt(1) : t;
}

Number Number::Abs() const {
    Number n = *this;
    n.neg_ = false;
    return n;
}

Number Number::Mod(const Number& n) const {
    if (n.coef_ == 0)
        return *this;
    qint64 a = 0, b = 0;
    if (ToInt64(a) && n.ToInt64(b))
        return FromInt(b == -1 ? 0 : a % b);
    const Number q = (*this / n).Trunc(0);
    return *this - n * q;
}

std::string Number::SortKey() const {
    std::string key;
    if (coef_ == 0) {
        key += '\x02';
        return key;
    }
    const std::string d = coefText(coef_);
    const int adjusted = exp_ + static_cast<int>(d.size()) - 1 + 1000;
    unsigned char e0 = static_cast<unsigned char>(adjusted >> 8);
    unsigned char e1 = static_cast<unsigned char>(adjusted & 0xff);
    if (!neg_) {
        key += '\x03';
        key += static_cast<char>(e0);
        key += static_cast<char>(e1);
        key += d;
        return key;
    }
    key += '\x01';
    key += static_cast<char>(~e0);
    key += static_cast<char>(~e1);
    for (const char c : d)
        key += static_cast<char>(~static_cast<unsigned char>(c));
    key += '\xff';
    return key;
}

} // namespace ora
