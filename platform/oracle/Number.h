#pragma once

// Oracle's NUMBER: an exact decimal of up to 38 significant digits, in the
// range Oracle has (magnitudes from 1E-130 to below 1E+126; a result beyond it
// is ORA-01426, one below it is zero). Results are rounded to 38 significant
// digits half away from zero, as Oracle rounds.
//
// How a NUMBER lives in SQLite (the stand-in's storage and every expression):
//   INTEGER  a whole number that fits in 64 bits;
//   REAL     any other value of at most 15 significant digits: the double
//            nearest to it, which gives back exactly those digits;
//   BLOB     anything else (more digits): Encode()'s bytes.
// Each value has exactly one of these forms (the canonical one), so equal
// numbers are equal values for SQLite too; ordering between a BLOB and the
// other forms is not SQLite's to judge (the dialect compares such values
// itself).

#include "oracle/Export.h"

#include <QString>
#include <QStringView>
#include <string>

namespace ora {

namespace detail {
// 128-bit coefficients (a GCC/Clang extension; 10^38 < 2^127).
__extension__ typedef unsigned __int128 U128;
} // namespace detail

class EXPEDICAO_ORACLE_EXPORT Number {
public:
    static constexpr int kPrecision = 38;

    Number() = default; // zero

    static Number FromInt(qint64 value);
    // The decimal a double stands for: whole numbers exactly, others by their
    // first 15 significant digits (what the double can hold for sure).
    static Number FromDouble(double value);
    // Oracle's TO_NUMBER without a format: blanks, a sign, digits with at most
    // one decimal character (the session's: '.' unless NLS_NUMERIC_CHARACTERS
    // names another, and then '.' is no longer one), an exponent. False when
    // the text is not a number; ORA-01426 when it is beyond the range.
    static bool Parse(QStringView text, Number& out, char decimal = '.');
    static bool Parse(const char* text, qsizetype length, Number& out, char decimal = '.');
    // The value of Encode()'s bytes; false for other bytes.
    static bool Decode(const void* bytes, qsizetype length, Number& out);
    static bool IsEncoded(const void* bytes, qsizetype length);

    bool IsZero() const { return coef_ == 0; }
    bool IsNegative() const { return neg_; }
    bool IsInteger() const { return exp_ >= 0; }
    // Significant digits (0 for zero).
    int Digits() const;
    // The whole number, when the value is one and fits in 64 bits.
    bool ToInt64(qint64& out) const;
    // The nearest double.
    double ToDouble() const;
    // True when the value is held as SQLite's INTEGER or REAL (see above).
    bool FitsNative() const;

    // Oracle's own text of the number (TO_CHAR without a format): no leading
    // zero before the point (".5", "-.5"), scientific form only beyond 40
    // characters.
    // `decimal` is the session's decimal character.
    std::string ToAscii(char decimal = '.') const;
    QString ToText(char decimal = '.') const;
    // value = (negative ? -1 : 1) * 0.DIGITS * 10^pointExp; DIGITS without
    // trailing zeros, empty for zero. For number format models.
    void Decompose(std::string& digits, int& pointExp) const;

    Number operator-() const;
    friend EXPEDICAO_ORACLE_EXPORT Number operator+(const Number& a, const Number& b);
    friend EXPEDICAO_ORACLE_EXPORT Number operator-(const Number& a, const Number& b);
    friend EXPEDICAO_ORACLE_EXPORT Number operator*(const Number& a, const Number& b);
    // ORA-01476 for a zero divisor.
    friend EXPEDICAO_ORACLE_EXPORT Number operator/(const Number& a, const Number& b);
    int Compare(const Number& other) const;
    bool operator==(const Number& o) const {
        return neg_ == o.neg_ && coef_ == o.coef_ && exp_ == o.exp_;
    }

    // ROUND(n, places): half away from zero; TRUNC(n, places): towards zero.
    // Negative places round to tens, hundreds ...
    Number Round(int places) const;
    Number Trunc(int places) const;
    Number Floor() const;
    Number Ceil() const;
    Number Abs() const;
    // Oracle's MOD: m - n * TRUNC(m / n); m when n is zero.
    Number Mod(const Number& n) const;

    // The bytes of the BLOB form: a marker and the digits as text.
    std::string Encode() const;
    // Bytes whose order (memcmp, shorter first on a common prefix) is the
    // order of the numbers: a sort key for any number.
    std::string SortKey() const;

private:
    using u128 = detail::U128;
    Number(bool neg, u128 coef, int exp) : neg_(neg), coef_(coef), exp_(exp) {}
    // Rounds a coefficient of up to 39 digits to 38, strips trailing zeros and
    // checks the range.
    static Number make(bool neg, u128 coef, int exp);
    static Number roundToPlaces(const Number& n, int places, bool nearest);

    friend struct NumberWide;
    bool neg_ = false;
    u128 coef_ = 0; // below 10^38, no trailing zeros (0 for zero)
    int exp_ = 0;
};

} // namespace ora
