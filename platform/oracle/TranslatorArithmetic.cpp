#include "oracle/Number.h"
#include "oracle/OraValue.h"
#include "oracle/Parser.h"
#include "oracle/Translator_p.h"

#include <algorithm>

namespace ora::translation {

// How SQLite gets a number's one form (see Number.h) from statement text.
QString Translator::sqlNumber(const Number& n) {
    qint64 whole = 0;
    if (n.ToInt64(whole))
        return whole < 0 ? QStringLiteral("(%1)").arg(whole) : QString::number(whole);
    if (n.Digits() <= 15) {
        std::string digits;
        int pointExp = 0;
        n.Decompose(digits, pointExp);
        const int e = pointExp - static_cast<int>(digits.size());
        const QString c = (n.IsNegative() ? QStringLiteral("-") : QString()) +
                          QString::fromLatin1(digits.c_str());
        // An integer coefficient and an exact power of ten: SQLite's one
        // division (or product) rounds to the same double as Number's.
        if (e < 0 && e >= -22)
            return QStringLiteral("(%1 / 1e%2)").arg(c).arg(-e);
        if (e > 0 && e <= 22)
            return QStringLiteral("(%1 * 1e%2)").arg(c).arg(e);
        return QStringLiteral("ora_num('%1')").arg(n.ToText());
    }
    const std::string bytes = n.Encode();
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex()));
}

void Translator::setBounds(TranslatedExpr& t, const Number& n) {
    std::string digits;
    int pointExp = 0;
    n.Decompose(digits, pointExp);
    t.intDigits = std::max(0, pointExp);
    t.scale = std::max(0, static_cast<int>(digits.size()) - pointExp);
    t.narrow = n.FitsNative();
}

TranslatedExpr Translator::numberLiteral(Expr* e) {
    Number n;
    if (!Number::Parse(e->text, n))
        fail(e->pos, 1722, "invalid number");
    TranslatedExpr t;
    t.type = OraType::Number;
    t.literal = true;
    t.nonEmpty = true;
    t.numText = n.ToText();
    t.sql = sqlNumber(n);
    setBounds(t, n);
    return t;
}

TranslatedExpr Translator::dateLiteral(Expr* e) {
    const bool timestamp = !e->name.parts.empty() && e->name.parts[0] == QLatin1String("TIMESTAMP");
    QString text = e->text.trimmed();
    if (timestamp) {
        const int dot = text.indexOf(QLatin1Char('.'));
        if (dot > 0)
            text = text.left(dot);
    }
    qint64 seconds = 0;
    try {
        auto f = DateFormat::Compile(timestamp ? QStringLiteral("FXYYYY-MM-DD HH24:MI:SS")
                                               : QStringLiteral("FXYYYY-MM-DD"));
        seconds = f->Parse(text, QStringLiteral("AMERICAN"), 0);
    } catch (const EDatabaseError&) {
        fail(e->pos, 1861, "literal does not match format string");
    }
    TranslatedExpr t;
    t.sql = QString::number(seconds);
    t.type = OraType::Date;
    t.literal = true;
    return t;
}

TranslatedExpr Translator::arith(Expr* e, ExprContext& c) {
    std::vector<TranslatedExpr> terms;
    terms.reserve(e->args.size());
    for (Expr* a : e->args)
        terms.push_back(expr(a, c));
    const QString& ops = e->text;
    bool dates = false;
    for (const TranslatedExpr& t : terms) {
        if (t.type == OraType::Blob)
            inconsistent(OraType::Number, OraType::Blob);
        dates = dates || t.type == OraType::Date;
    }
    if (!dates)
        return numericChain(terms, ops);
    // Date arithmetic goes step by step, each step with its own type.
    TranslatedExpr acc = terms[0];
    for (size_t i = 1; i < terms.size(); ++i)
        acc = arithPair(acc, ops[static_cast<qsizetype>(i)], terms[i]);
    return acc;
}

// a op b where a or b may be a date.
TranslatedExpr Translator::arithPair(const TranslatedExpr& a, QChar op, const TranslatedExpr& b) {
    TranslatedExpr t;
    t.type = OraType::Number;
    const bool da = a.type == OraType::Date, db = b.type == OraType::Date;
    if (!da && !db)
        return numericChain({a, b}, QString(op == QLatin1Char('+') || op == QLatin1Char('-')
                                                ? QLatin1Char('+')
                                                : QLatin1Char('*')) +
                                        op);
    if (op != QLatin1Char('+') && op != QLatin1Char('-'))
        inconsistent(OraType::Number, OraType::Date);
    if (da && db) {
        if (op == QLatin1Char('+'))
            failPlain(975, QStringLiteral("cannot add two date values"));
        t.sql = QStringLiteral("ora_div(%1 - %2, 86400)").arg(a.sql, b.sql);
        return t;
    }
    if (db && op == QLatin1Char('-'))
        inconsistent(OraType::Number, OraType::Date);
    const TranslatedExpr& d = da ? a : b;
    TranslatedExpr n = asNumber(da ? b : a);
    t.type = OraType::Date;
    if (n.null) {
        t.sql = QStringLiteral("NULL");
        return t;
    }
    // Oracle keeps DATE to the second: the day fraction rounds to it.
    Number value;
    if (n.literal && Number::Parse(n.numText, value)) {
        qint64 seconds = 0;
        if (!(value * Number::FromInt(kSecondsPerDay)).Round(0).ToInt64(seconds))
            failPlain(1841, QStringLiteral("(full) year must be between -4713 and +9999, "
                                           "and not be 0"));
        t.sql = QStringLiteral("ora_date_range(%1 %2 %3)").arg(d.sql, op).arg(seconds);
    } else {
        t.sql = QStringLiteral(
                    "ora_date_range(%1 %2 CAST(ora_round(ora_mul(%3, 86400), 0) AS INTEGER))")
                    .arg(d.sql, op, n.sql);
    }
    return t;
}

// A run of + and - (or of * and /) over numbers: exact, left to right.
TranslatedExpr Translator::numericChain(std::vector<TranslatedExpr> terms, const QString& ops) {
    TranslatedExpr t;
    t.type = OraType::Number;
    bool unknown = false;
    for (TranslatedExpr& x : terms) {
        x = asNumber(x);
        if (x.null) {
            t.sql = QStringLiteral("NULL");
            t.null = true;
            return t;
        }
        // A value of unknown type (a parameter bound without one) may be
        // a date: the result's type is unknown too.
        unknown = unknown || x.type == OraType::Unknown;
    }
    if (unknown)
        t.type = OraType::Unknown;
    const size_t n = terms.size();
    const bool additive = ops[0] == QLatin1Char('+');
    const bool divides = ops.contains(QLatin1Char('/'));
    bool known = true, whole = true;
    int digits = 0, scale = 0;
    for (const TranslatedExpr& x : terms) {
        if (x.type != OraType::Number || x.intDigits < 0 || x.scale < 0) {
            known = false;
            break;
        }
        whole = whole && x.scale == 0;
        if (additive) {
            digits = std::max(digits, x.intDigits);
            scale = std::max(scale, x.scale);
        } else {
            digits += x.intDigits;
            scale += x.scale;
        }
    }
    if (additive)
        digits += static_cast<int>(QString::number(n).size());
    if (known && !divides && !unknown) {
        t.intDigits = digits;
        t.scale = scale;
    }
    // Whole numbers that stay within 64 bits: SQLite's own arithmetic is exact.
    if (known && whole && !divides && !unknown && digits <= 18 && n <= 64) {
        QString sql = terms[0].sql;
        for (size_t i = 1; i < n; ++i)
            sql +=
                QLatin1Char(' ') + ops[static_cast<qsizetype>(i)] + QLatin1Char(' ') + terms[i].sql;
        t.sql = QLatin1Char('(') + sql + QLatin1Char(')');
        t.narrow = true;
        return t;
    }
    if (n == 2) {
        const QChar op = ops[1];
        const char* fn = op == QLatin1Char('+')   ? "ora_add"
                         : op == QLatin1Char('-') ? "ora_sub"
                         : op == QLatin1Char('*') ? "ora_mul"
                                                  : "ora_div";
        t.sql = QStringLiteral("%1(%2, %3)").arg(QLatin1String(fn), terms[0].sql, terms[1].sql);
        return t;
    }
    QStringList sqls;
    for (const TranslatedExpr& x : terms)
        sqls << x.sql;
    t.sql = chainSql(sqls, ops);
    return t;
}

// ora_arith calls for a chain: sums and products regroup freely (chunks,
// then the chunks' results, as a tree); a chain with quotients carries on
// in order, a call per 98 terms, so SQLite takes some thousands of them.
QString Translator::chainSql(const QStringList& terms, const QString& ops) {
    constexpr qsizetype kArgs = 99; // below SQLite's limit on a function's arguments
    auto call = [](const QString& o, const QStringList& args) {
        return QStringLiteral("ora_arith('%1', %2)").arg(o, args.join(QStringLiteral(", ")));
    };
    const qsizetype n = terms.size();
    if (n <= kArgs)
        return call(ops, terms);
    if (ops[0] == QLatin1Char('+') || !ops.contains(QLatin1Char('/'))) {
        const QChar join = ops[0];
        QStringList level;
        for (qsizetype i = 0; i < n; i += kArgs)
            level << call(ops.mid(i, kArgs), terms.mid(i, kArgs));
        while (level.size() > 1) {
            QStringList next;
            for (qsizetype i = 0; i < level.size(); i += kArgs) {
                const QStringList group = level.mid(i, kArgs);
                next << (group.size() == 1 ? group[0] : call(QString(group.size(), join), group));
            }
            level = next;
        }
        return level[0];
    }
    QString acc = call(ops.left(kArgs), terms.mid(0, kArgs));
    for (qsizetype i = kArgs; i < n; i += kArgs - 1)
        acc = call(QLatin1Char('*') + ops.mid(i, kArgs - 1),
                   QStringList{acc} + terms.mid(i, kArgs - 1));
    return acc;
}

// a || b || ...: NULL is empty, numbers and dates as text; an empty result is NULL.
TranslatedExpr Translator::concat(const std::vector<TranslatedExpr>& parts) {
    TranslatedExpr t;
    t.type = OraType::Text;
    QStringList pieces;
    bool nonEmpty = false;
    for (const TranslatedExpr& p : parts) {
        if (p.null)
            continue;
        TranslatedExpr s = asText(p);
        if (s.nonEmpty) {
            nonEmpty = true;
            pieces << s.sql;
        } else {
            pieces << QStringLiteral("COALESCE(%1, '')").arg(s.sql);
        }
    }
    if (pieces.isEmpty()) {
        t.sql = QStringLiteral("NULL");
        t.null = true;
        return t;
    }
    // Oracle's texts hold at most 4,000 bytes (ORA-01489 beyond).
    const QString joined =
        QStringLiteral("ora_text_limit(%1)").arg(balanced(pieces, QStringLiteral(" || ")));
    t.sql = nonEmpty ? joined : QStringLiteral("NULLIF(%1, '')").arg(joined);
    t.nonEmpty = nonEmpty;
    return t;
}

} // namespace ora::translation
