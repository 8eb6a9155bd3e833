#include "oracle/Number.h"
#include "oracle/OraValue.h"
#include "oracle/Parser.h"
#include "oracle/Translator_p.h"

#include <algorithm>

namespace ora::translation {

TranslatedExpr Translator::condition(Expr* e, ExprContext& c) {
    ExprContext inner = c;
    inner.wantCondition = true;
    return expr(e, inner);
}

// Oracle keeps conditions and values apart: no comparison where a value
// goes, no value where a condition goes.
TranslatedExpr Translator::expr(Expr* e, ExprContext& c) {
    const bool isCond = isCondition(e->kind);
    if (c.wantCondition && !isCond)
        fail(e->pos, 920, "invalid relational operator");
    if (!c.wantCondition && isCond)
        fail(e->pos, 907, "missing right parenthesis");
    ExprContext inner = c;
    inner.wantCondition = e->kind == EK::And || e->kind == EK::Or || e->kind == EK::Not;
    TranslatedExpr t = exprImpl(e, inner);
    e->sql = t.sql;
    return t;
}

TranslatedExpr Translator::exprImpl(Expr* e, ExprContext& c) {
    if (!hierarchyValues_.isEmpty()) {
        const auto it = hierarchyValues_.constFind(e);
        if (it != hierarchyValues_.constEnd()) {
            e->ref = 1; // a value of the row, as a column is
            return *it;
        }
    }
    switch (e->kind) {
    case EK::Null:
        return nullLiteral();
    case EK::Number:
        return numberLiteral(e);
    case EK::String:
        return textLiteral(e);
    case EK::Date:
        return dateLiteral(e);
    case EK::Bind:
        return bind(e);
    case EK::Name:
        return name(e, c);
    case EK::Star:
        fail(e->pos, 936, "missing expression");
    case EK::Neg:
    case EK::Pos:
        return signedNumber(e, c);
    case EK::Arith:
        return arith(e, c);
    case EK::Concat:
        return concatenation(e, c);
    case EK::Compare:
        return comparison(e, c);
    case EK::And:
    case EK::Or:
        return logical(e, c);
    case EK::Not:
        return notCondition(e, c);
    case EK::IsNull:
        return isNull(e, c);
    case EK::Between:
        return between(e, c);
    case EK::InList:
        return inList(e, c);
    case EK::InQuery:
        return inQuery(e, c);
    case EK::Like:
        return like(e, c);
    case EK::Exists:
        return exists(e, c);
    case EK::Case:
        return caseExpr(e, c);
    case EK::Call:
        return call(e, c);
    case EK::Subquery:
        return scalarSubquery(e, c);
    case EK::Tuple:
        fail(e->pos, 920, "invalid relational operator");
    case EK::Cast:
        return cast(e, c);
    case EK::Extract:
        return extract(e, c);
    case EK::Trim:
        return trim(e, c);
    case EK::Prior:
        return prior(e, c);
    case EK::ConnectByRoot:
        // Not one the walk computes (hierarchyValues_): in START WITH or
        // CONNECT BY, or outside a hierarchical query.
        if (!levelSql_.isEmpty())
            fail(e->pos, 30007,
                 "CONNECT BY ROOT operator is not supported in the START WITH or in the "
                 "CONNECT BY condition");
        fail(e->pos, 976, "Specified pseudocolumn or operator not allowed here.");
    }
    fail(e->pos, 936, "missing expression");
}

TranslatedExpr Translator::nullLiteral() {
    TranslatedExpr t;
    t.sql = QStringLiteral("NULL");
    t.null = true;
    t.literal = true;
    return t;
}

TranslatedExpr Translator::textLiteral(Expr* e) {
    TranslatedExpr t;
    t.sql = literal(e->text);
    t.type = OraType::Text;
    t.literal = true;
    t.nonEmpty = true;
    t.blankPadded = true;
    return t;
}

TranslatedExpr Translator::signedNumber(Expr* e, ExprContext& c) {
    TranslatedExpr a = asNumber(expr(e->args[0], c));
    if (e->kind == EK::Pos)
        return a;
    TranslatedExpr t = a;
    t.type = OraType::Number;
    t.literal = false;
    t.numText.clear();
    t.sql = ordersNatively(a) ? QStringLiteral("(- %1)").arg(a.sql)
                              : QStringLiteral("ora_neg(%1)").arg(a.sql);
    return t;
}

TranslatedExpr Translator::concatenation(Expr* e, ExprContext& c) {
    std::vector<TranslatedExpr> parts;
    for (Expr* a : e->args)
        parts.push_back(expr(a, c));
    return concat(parts);
}

TranslatedExpr Translator::extract(Expr* e, ExprContext& c) {
    TranslatedExpr d = expr(e->args[0], c);
    static const QSet<QString> fields = {QStringLiteral("YEAR"),   QStringLiteral("MONTH"),
                                         QStringLiteral("DAY"),    QStringLiteral("HOUR"),
                                         QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
    if (!fields.contains(e->text))
        fail(e->pos, 907, "missing right parenthesis");
    if (d.type != OraType::Date && d.type != OraType::Unknown)
        coerce(d, OraType::Date);
    TranslatedExpr t;
    t.type = OraType::Number;
    t.sql = QStringLiteral("ora_extract('%1', %2)").arg(e->text, coerce(d, OraType::Date).sql);
    return t;
}

TranslatedExpr Translator::trim(Expr* e, ExprContext& c) {
    TranslatedExpr s = asText(expr(e->args[0], c));
    QString fn = e->text == QLatin1String("LEADING")    ? QStringLiteral("ltrim")
                 : e->text == QLatin1String("TRAILING") ? QStringLiteral("rtrim")
                                                        : QStringLiteral("trim");
    TranslatedExpr t;
    t.type = OraType::Text;
    if (e->args.size() > 1) {
        TranslatedExpr ch = asText(expr(e->args[1], c));
        if (ch.literal && !ch.null && e->args[1]->kind == EK::String &&
            e->args[1]->text.size() != 1)
            failPlain(30001, QStringLiteral("trim set should have only one character"));
        if (ch.null) {
            t.sql = QStringLiteral("NULL");
            t.null = true;
            return t;
        }
        t.sql = QStringLiteral("NULLIF(%1(%2, %3), '')").arg(fn, s.sql, ch.sql);
    } else {
        t.sql = QStringLiteral("NULLIF(%1(%2), '')").arg(fn, s.sql);
    }
    return t;
}

TranslatedExpr Translator::bind(Expr* e) {
    const QString& n = e->text;
    for (QChar ch : n)
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('_')) || ch.unicode() > 127)
            unimplemented(e->pos, QStringLiteral("bind variable name %1").arg(n));
    addParam(n);
    TranslatedExpr t;
    t.type = paramTypes_.value(n, OraType::Unknown);
    t.sql = QLatin1Char(':') + n;
    t.narrow = true; // numbers are bound in their one form (see Number.h)
    if (t.type == OraType::Text)
        t.sql = QStringLiteral("NULLIF(%1, '')").arg(t.sql); // Oracle has no empty text
    return t;
}

// A column, a pseudo-column or a routine without arguments.
TranslatedExpr Translator::name(Expr* e, ExprContext& c) {
    const Name& n = e->name;
    const int parts = static_cast<int>(n.parts.size());
    int depth = 0;
    for (Scope* s = c.scope; s; s = s->parent, ++depth) {
        const Source* found = nullptr;
        int foundIndex = -1;
        const Column* col = nullptr;
        for (size_t i = 0; i < s->sources.size(); ++i) {
            const Source& src = s->sources[i];
            bool qualifies = false;
            if (parts == 1)
                qualifies = true;
            else if (parts == 2)
                qualifies = n.parts[0] == src.alias;
            else if (parts == 3)
                qualifies = !src.hasAlias && n.parts[0] == src.schema && n.parts[1] == src.table;
            if (!qualifies)
                continue;
            const Column* match = nullptr;
            for (const Column& cc : src.cols)
                if (cc.name == n.parts.back()) {
                    match = &cc;
                    break;
                }
            if (!match) {
                if (parts >= 2)
                    invalidIdentifier(n); // the table is there, its column is not
                continue;
            }
            if (found) {
                if (parts == 1)
                    failPlain(918, QStringLiteral("column ambiguously defined"));
                continue;
            }
            found = &src;
            foundIndex = static_cast<int>(i);
            col = match;
        }
        if (!found)
            continue;
        TranslatedExpr t =
            columnValue(*col, quote(found->emitAlias) + QLatin1Char('.') + quote(col->sqlName));
        t.blankPadded = col->catalog && col->catalog->fixedChar;
        e->isColumn = true;
        if (depth == 0)
            e->ref = 1;
        if (e->outerJoin) {
            if (!c.conj || depth != 0)
                fail(e->pos, depth != 0 ? 1705 : 30563,
                     depth != 0 ? "an outer join cannot be specified on a correlation column"
                                : "outer join operator (+) is not allowed here");
            if (c.inOrIn)
                fail(e->pos, 1719, "outer join operator (+) not allowed in operand of OR or IN");
            if (c.conj->marked.empty())
                c.conj->markPos = e->pos;
            c.conj->marked.insert(foundIndex);
        } else if (c.conj && depth == 0) {
            c.conj->refs.insert(foundIndex);
        }
        return t;
    }
    if (e->outerJoin)
        invalidIdentifier(n);
    // Pseudo-columns.
    if (parts == 1 && !n.quoted[0]) {
        const QString& w = n.parts[0];
        TranslatedExpr t;
        if (w == QLatin1String("SYSDATE") || w == QLatin1String("SYSTIMESTAMP") ||
            w == QLatin1String("CURRENT_DATE") || w == QLatin1String("CURRENT_TIMESTAMP") ||
            w == QLatin1String("LOCALTIMESTAMP")) {
            t.sql = QStringLiteral("ora_sysdate()");
            t.type = OraType::Date;
            return t;
        }
        if (w == QLatin1String("USER")) {
            t.sql = QStringLiteral("ora_user()");
            t.type = OraType::Text;
            t.blankPadded = true;
            return t;
        }
        if (w == QLatin1String("CONNECT_BY_ISLEAF") || w == QLatin1String("CONNECT_BY_ISCYCLE")) {
            if (levelSql_.isEmpty())
                fail(e->pos, 1788, "CONNECT BY clause required in this query block");
            // Cycles are never walked (NOCYCLE is not taken).
            if (w == QLatin1String("CONNECT_BY_ISCYCLE"))
                fail(e->pos, 30930,
                     "NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn");
            fail(e->pos, 976, "Specified pseudocolumn or operator not allowed here.");
        }
        if (w == QLatin1String("LEVEL")) {
            if (levelSql_.isEmpty())
                fail(e->pos, 1788, "CONNECT BY clause required in this query block");
            t.sql = levelSql_;
            e->ref = 1; // a value of the row, as a column is
            t.type = OraType::Number;
            t.intDigits = 10;
            t.scale = 0;
            t.narrow = true;
            return t;
        }
        // ROWNUM as a value where analytic functions may go (the select list,
        // ORDER BY): the rows numbered as the WHERE lets them through, before
        // they are sorted, as Oracle numbers them. In a WHERE only its row
        // limits are read (rownumLimit).
        if (w == QLatin1String("ROWNUM") && c.windows && !c.inAggregate) {
            t.sql = QStringLiteral("row_number() OVER ()");
            t.type = OraType::Number;
            t.intDigits = 19;
            t.scale = 0;
            t.narrow = true;
            return t;
        }
        if (w == QLatin1String("UID")) {
            t.sql = QStringLiteral("0");
            t.type = OraType::Number;
            return t;
        }
        if (w == QLatin1String("ROWNUM") || w == QLatin1String("ROWID") ||
            w == QLatin1String("NEXTVAL") || w == QLatin1String("CURRVAL"))
            unimplemented(e->pos, w);
    }
    if (parts >= 2 && !n.quoted.back() &&
        (n.parts.back() == QLatin1String("NEXTVAL") || n.parts.back() == QLatin1String("CURRVAL")))
        unimplemented(e->pos, QStringLiteral("sequences"));
    if (const FunctionRoutine* r = routines_.FindFunction(n.Joined())) {
        checkArity(r, 0, e->pos);
        TranslatedExpr t;
        t.sql = routineCall(r) + QStringLiteral("()");
        t.type = r->result;
        return t;
    }
    invalidIdentifier(n);
}

TranslatedExpr Translator::caseExpr(Expr* e, ExprContext& c) {
    TranslatedExpr operand;
    const bool simple = e->caseOperand != nullptr;
    if (simple)
        operand = expr(e->caseOperand, c);
    std::vector<TranslatedExpr> whens, thens;
    for (size_t i = 0; i + 1 < e->args.size(); i += 2) {
        whens.push_back(simple ? expr(e->args[i], c) : condition(e->args[i], c));
        thens.push_back(expr(e->args[i + 1], c));
    }
    TranslatedExpr elseTe;
    if (e->elseExpr)
        elseTe = expr(e->elseExpr, c);
    OraType rt = OraType::Unknown;
    for (const TranslatedExpr& t : thens)
        if (!t.null && t.type != OraType::Unknown) {
            rt = t.type;
            break;
        }
    if (rt == OraType::Unknown && e->elseExpr && !elseTe.null)
        rt = elseTe.type;
    auto same = [&](const TranslatedExpr& t) {
        if (!t.null && t.type != OraType::Unknown && rt != OraType::Unknown && t.type != rt)
            inconsistent(rt, t.type);
        return t.sql;
    };
    OraType ct = operand.type;
    if (simple)
        for (const TranslatedExpr& w : whens)
            ct = comparisonType(ofType(ct), w);
    // A simple CASE compares as = does: blank-padded where the operand and a
    // WHEN value both are; it then becomes a searched one (the operand is a
    // literal, a CHAR column or USER: reading it again costs nothing).
    bool padded = false;
    if (simple && ct == OraType::Text && operand.blankPadded)
        for (const TranslatedExpr& w : whens)
            padded = padded || w.blankPadded;
    QString sql = QStringLiteral("(CASE");
    if (simple && !padded)
        sql += QLatin1Char(' ') + coerce(operand, ct).sql;
    for (size_t i = 0; i < whens.size(); ++i) {
        QString when = simple ? coerce(whens[i], ct).sql : whens[i].sql;
        if (padded)
            when = whens[i].blankPadded
                       ? QStringLiteral("ora_padcmp(%1, %2) = 0").arg(operand.sql, whens[i].sql)
                       : QStringLiteral("%1 = %2").arg(coerce(operand, ct).sql, when);
        sql += QStringLiteral(" WHEN ") + when + QStringLiteral(" THEN ") + same(thens[i]);
    }
    if (e->elseExpr)
        sql += QStringLiteral(" ELSE ") + same(elseTe);
    sql += QStringLiteral(" END)");
    TranslatedExpr t;
    t.sql = sql;
    t.type = rt;
    std::vector<const TranslatedExpr*> parts;
    for (const TranslatedExpr& x : thens)
        parts.push_back(&x);
    if (e->elseExpr)
        parts.push_back(&elseTe);
    mergeBounds(t, parts);
    return t;
}

TranslatedExpr Translator::scalarSubquery(Expr* e, ExprContext& c) {
    SelectOut so = select(e->sub, c.scope, false);
    if (so.cols.size() != 1)
        fail(e->pos, 913, "too many values");
    TranslatedExpr t = columnValue(so.cols[0], QString());
    // Exactly one row or none: more than one is ORA-01427, as in Oracle.
    const bool single =
        e->sub->block && e->sub->block->groupBy.empty() && e->sub->block->aggregateOnly;
    if (single) {
        t.sql = QLatin1Char('(') + so.sql + QLatin1Char(')');
        return t;
    }
    const QString a = uniqueAlias(QStringLiteral("S"));
    const QString col = quote(a) + QLatin1Char('.') + quote(so.cols[0].sqlName);
    if (so.limited)
        so.sql = QStringLiteral("SELECT * FROM (%1)").arg(so.sql);
    t.sql = QStringLiteral("(SELECT CASE WHEN count(*) > 1 THEN ora_raise(1427, "
                           "'single-row subquery returns more than one row') ELSE max(%1) END "
                           "FROM (%2 LIMIT 2) AS %3)")
                .arg(col, so.sql, quote(a));
    return t;
}

TranslatedExpr Translator::cast(Expr* e, ExprContext& c) {
    TranslatedExpr x = expr(e->args[0], c);
    const QString& type = e->text;
    const OraType target = TypeOfDeclared(type);
    if (target == OraType::Unknown || target == OraType::Blob)
        unimplemented(e->pos, QStringLiteral("CAST to %1").arg(type));
    TranslatedExpr t = x.null ? x : coerce(x, target);
    t.type = target;
    if (target == OraType::Number && e->castParams.size() == 2)
        t.sql = QStringLiteral("ora_round(%1, %2)").arg(t.sql).arg(e->castParams[1]);
    else if (target == OraType::Number &&
             (type == QLatin1String("INTEGER") || type == QLatin1String("INT") ||
              type == QLatin1String("SMALLINT")))
        t.sql = QStringLiteral("ora_round(%1, 0)").arg(t.sql);
    return t;
}

// PRIOR x in a CONNECT BY condition: x of the parent row.
TranslatedExpr Translator::prior(Expr* e, ExprContext& c) {
    if (!priorScope_)
        fail(e->pos, 976, "Specified pseudocolumn or operator not allowed here.");
    ExprContext inner = c;
    inner.scope = priorScope_;
    inner.wantCondition = false;
    return expr(e->args[0], inner);
}

} // namespace ora::translation
