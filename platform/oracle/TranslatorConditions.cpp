#include "oracle/Translator_p.h"

namespace ora::translation {

namespace {

bool sameBind(const Expr* a, const Expr* b) {
    return a->kind == EK::Bind && b->kind == EK::Bind &&
           a->text.compare(b->text, Qt::CaseInsensitive) == 0;
}

bool sameColumn(const Expr* a, const Expr* b) {
    return a->kind == EK::Name && b->kind == EK::Name && !a->outerJoin && !b->outerJoin &&
           a->name.parts == b->name.parts;
}

} // namespace

// X = DECODE(:b, k, X, :b), the usual way to write "X is :b, or any X when
// :b is k": true for every X but NULL when :b is k, else X = :b, and never
// when :b is NULL. SQLite cannot search an index for it, so a whole table is
// read whatever :b holds. The same truth as a range whose bounds read no
// column (each of them NULL when :b is), which an index on X serves:
// X BETWEEN (k: -infinity, else :b) AND (k: +infinity, else :b). Only for a
// number column SQLite orders natively, against a number parameter.
std::optional<TranslatedExpr> Translator::optionalFilter(Expr* x, Expr* decode, ExprContext& c) {
    if (decode->kind != EK::Call || decode->args.size() != 4 || decode->over || decode->distinct ||
        decode->name.parts.size() != 1 || decode->name.quoted[0] ||
        decode->name.parts[0] != QLatin1String("DECODE") ||
        !sameBind(decode->args[0], decode->args[3]) || decode->args[1]->kind != EK::Number ||
        !sameColumn(x, decode->args[2]))
        return std::nullopt;
    const TranslatedExpr column = expr(x, c);
    const TranslatedExpr bind = expr(decode->args[0], c);
    const TranslatedExpr k = expr(decode->args[1], c);
    if (column.type != OraType::Number || column.null || !ordersNatively(column) ||
        bind.type != OraType::Number)
        return std::nullopt;
    TranslatedExpr t;
    t.type = OraType::Number;
    t.sql = QStringLiteral("((%1 >= CASE WHEN %2 = %3 THEN -9e999 ELSE %2 END) AND "
                           "(%1 <= CASE WHEN %2 = %3 THEN 9e999 ELSE %2 END))")
                .arg(column.sql, bind.sql, k.sql);
    return t;
}

TranslatedExpr Translator::comparison(Expr* e, ExprContext& c) {
    if (e->text == QLatin1String("=")) {
        if (auto range = optionalFilter(e->args[0], e->args[1], c))
            return *range;
        if (auto range = optionalFilter(e->args[1], e->args[0], c))
            return *range;
    }
    TranslatedExpr a = expr(e->args[0], c);
    TranslatedExpr b = expr(e->args[1], c);
    const OraType ct = comparisonType(a, b);
    TranslatedExpr t;
    t.type = OraType::Number;
    t.sql = compare(coerce(a, ct), e->text, coerce(b, ct));
    if (ct == OraType::Text && a.blankPadded && b.blankPadded)
        t.sql = QStringLiteral("(ora_padcmp(%1, %2) %3 0)").arg(a.sql, b.sql, e->text);
    return t;
}

TranslatedExpr Translator::logical(Expr* e, ExprContext& c) {
    ExprContext inner = c;
    if (e->kind == EK::Or)
        inner.inOrIn = true;
    QStringList parts;
    for (Expr* a : e->args)
        parts << expr(a, inner).sql;
    TranslatedExpr t;
    t.type = OraType::Number;
    t.sql = balanced(parts, e->kind == EK::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    return t;
}

TranslatedExpr Translator::notCondition(Expr* e, ExprContext& c) {
    TranslatedExpr t;
    t.type = OraType::Number;
    t.sql = QStringLiteral("(NOT %1)").arg(expr(e->args[0], c).sql);
    return t;
}

TranslatedExpr Translator::isNull(Expr* e, ExprContext& c) {
    TranslatedExpr t;
    t.type = OraType::Number;
    t.sql = QStringLiteral("(%1 IS %2NULL)")
                .arg(expr(e->args[0], c).sql, e->negated ? QStringLiteral("NOT ") : QString());
    return t;
}

TranslatedExpr Translator::between(Expr* e, ExprContext& c) {
    TranslatedExpr x = expr(e->args[0], c);
    TranslatedExpr lo = expr(e->args[1], c);
    TranslatedExpr hi = expr(e->args[2], c);
    const OraType t1 = comparisonType(x, lo);
    const OraType t2 = comparisonType(x, hi);
    TranslatedExpr t;
    t.type = OraType::Number;
    const bool exactOrder = t1 == OraType::Number && t2 == OraType::Number &&
                            (!ordersNatively(coerce(x, t1)) || !ordersNatively(coerce(lo, t1)) ||
                             !ordersNatively(coerce(hi, t2)));
    // x BETWEEN lo AND hi is lo <= x AND x <= hi: each pair blank-padded
    // where both of its sides are.
    const bool padLo = t1 == OraType::Text && x.blankPadded && lo.blankPadded;
    const bool padHi = t2 == OraType::Text && x.blankPadded && hi.blankPadded;
    if (padLo || padHi) {
        const QString low = padLo ? QStringLiteral("(ora_padcmp(%1, %2) >= 0)").arg(x.sql, lo.sql)
                                  : compare(coerce(x, t1), QStringLiteral(">="), coerce(lo, t1));
        const QString high = padHi ? QStringLiteral("(ora_padcmp(%1, %2) <= 0)").arg(x.sql, hi.sql)
                                   : compare(coerce(x, t2), QStringLiteral("<="), coerce(hi, t2));
        t.sql = QStringLiteral("(%1(%2 AND %3))")
                    .arg(e->negated ? QStringLiteral("NOT ") : QString(), low, high);
    } else if (exactOrder) {
        t.sql = QStringLiteral("(%1(%2 AND %3))")
                    .arg(e->negated ? QStringLiteral("NOT ") : QString(),
                         compare(coerce(x, t1), QStringLiteral(">="), coerce(lo, t1)),
                         compare(coerce(x, t2), QStringLiteral("<="), coerce(hi, t2)));
    } else if (t1 == t2) {
        t.sql = QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                    .arg(coerce(x, t1).sql, e->negated ? QStringLiteral("NOT ") : QString(),
                         coerce(lo, t1).sql, coerce(hi, t1).sql);
    } else {
        t.sql = QStringLiteral("(%1(%2 >= %3 AND %4 <= %5))")
                    .arg(e->negated ? QStringLiteral("NOT ") : QString(), coerce(x, t1).sql,
                         coerce(lo, t1).sql, coerce(x, t2).sql, coerce(hi, t2).sql);
    }
    return t;
}

TranslatedExpr Translator::inList(Expr* e, ExprContext& c) {
    ExprContext inner = c;
    inner.inOrIn = true;
    if (e->args[0]->kind == EK::Tuple)
        unimplemented(e->pos, QStringLiteral("IN with a list of tuples"));
    TranslatedExpr x = expr(e->args[0], inner);
    std::vector<TranslatedExpr> values;
    OraType ct = x.type;
    for (size_t i = 1; i < e->args.size(); ++i) {
        values.push_back(expr(e->args[i], inner));
        ct = comparisonType(ofType(ct), values.back());
    }
    QStringList list;
    bool padded = false;
    for (const TranslatedExpr& v : values) {
        list << coerce(v, ct).sql;
        padded = padded || (ct == OraType::Text && x.blankPadded && v.blankPadded);
    }
    TranslatedExpr t;
    t.type = OraType::Number;
    if (padded) {
        // Each value compared as = compares it: blank-padded where both are.
        QStringList tests;
        for (size_t i = 0; i < values.size(); ++i)
            tests << (values[i].blankPadded
                          ? QStringLiteral("ora_padcmp(%1, %2) = 0").arg(x.sql, list[int(i)])
                          : QStringLiteral("%1 = %2").arg(x.sql, list[int(i)]));
        t.sql = QStringLiteral("(%1(%2))")
                    .arg(e->negated ? QStringLiteral("NOT ") : QString(),
                         tests.join(QStringLiteral(" OR ")));
        return t;
    }
    t.sql = QStringLiteral("(%1 %2IN (%3))")
                .arg(coerce(x, ct).sql, e->negated ? QStringLiteral("NOT ") : QString(),
                     list.join(QStringLiteral(", ")));
    return t;
}

TranslatedExpr Translator::inQuery(Expr* e, ExprContext& c) {
    ExprContext inner = c;
    inner.inOrIn = true;
    QString left;
    size_t width = 1;
    if (e->args[0]->kind == EK::Tuple) {
        QStringList parts;
        for (Expr* a : e->args[0]->args)
            parts << expr(a, inner).sql;
        width = e->args[0]->args.size();
        left = QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else {
        left = expr(e->args[0], inner).sql;
    }
    SelectOut so = select(e->sub, c.scope, false);
    if (so.cols.size() != width)
        fail(e->pos, so.cols.size() > width ? 913 : 947,
             so.cols.size() > width ? "too many values" : "not enough values");
    TranslatedExpr t;
    t.type = OraType::Number;
    t.sql = QStringLiteral("(%1 %2IN (%3))")
                .arg(left, e->negated ? QStringLiteral("NOT ") : QString(), so.sql);
    return t;
}

TranslatedExpr Translator::like(Expr* e, ExprContext& c) {
    TranslatedExpr x = asText(expr(e->args[0], c));
    TranslatedExpr pattern = asText(expr(e->args[1], c));
    TranslatedExpr t;
    t.type = OraType::Number;
    t.sql = QStringLiteral("(%1 %2LIKE %3")
                .arg(x.sql, e->negated ? QStringLiteral("NOT ") : QString(), pattern.sql);
    if (e->args.size() > 2) {
        TranslatedExpr esc = asText(expr(e->args[2], c));
        t.sql += QStringLiteral(" ESCAPE ") + esc.sql;
    }
    t.sql += QLatin1Char(')');
    return t;
}

TranslatedExpr Translator::exists(Expr* e, ExprContext& c) {
    SelectOut so = select(e->sub, c.scope, false);
    TranslatedExpr t;
    t.type = OraType::Number;
    t.sql = QStringLiteral("(EXISTS (%1))").arg(so.sql);
    return t;
}

// a op b, both of one type; numbers SQLite cannot order are compared
// exactly (equality needs no help: each number has one form).
QString Translator::compare(const TranslatedExpr& a, const QString& op, const TranslatedExpr& b) {
    const bool ordering = op != QLatin1String("=") && op != QLatin1String("<>");
    if (ordering && a.type == OraType::Number && b.type == OraType::Number &&
        (!ordersNatively(a) || !ordersNatively(b)))
        return QStringLiteral("(ora_cmp(%1, %2) %3 0)").arg(a.sql, b.sql, op);
    return QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql);
}

// parts joined by sep as a balanced tree of parentheses: SQLite's
// expression tree stays shallow for thousands of terms.
QString Translator::balanced(const QStringList& parts, const QString& sep) {
    if (parts.size() <= 16)
        return QLatin1Char('(') + parts.join(sep) + QLatin1Char(')');
    const qsizetype half = parts.size() / 2;
    return QLatin1Char('(') + balanced(parts.mid(0, half), sep) + sep +
           balanced(parts.mid(half), sep) + QLatin1Char(')');
}

} // namespace ora::translation
