#include "oracle/Number.h"
#include "oracle/OraValue.h"
#include "oracle/Parser.h"
#include "oracle/Translator_p.h"

#include <algorithm>

namespace ora::translation {

Translator::SelectOut Translator::select(Select* s, Scope* outer, bool top) {
    if (!s->with.empty()) {
        // The names go out of sight again after this select; a failure ends
        // the whole translation, so nothing is left to undo then.
        const size_t before = with_.size();
        for (const WithQuery& w : s->with)
            with_.push_back(&w);
        std::vector<WithQuery> own;
        own.swap(s->with);
        SelectOut out = select(s, outer, top);
        s->with.swap(own);
        with_.resize(before);
        return out;
    }
    if (s->block)
        return block(s->block, outer, top, s->orderBy);
    // Compound. A chain of set operators runs left to right in both
    // dialects: its left part stays flat, not nested once per operator.
    const bool chain = !s->left->block && !s->left->parenthesized && s->left->orderBy.empty();
    SelectOut left = chain ? select(s->left, outer, false) : compoundOperand(s->left, outer);
    SelectOut right = compoundOperand(s->right, outer);
    if (left.cols.size() != right.cols.size())
        fail(s->right->pos, 1789, "query block has incorrect number of result columns");
    for (size_t i = 0; i < left.cols.size(); ++i) {
        // A bare NULL takes the type of the other branch's column.
        Column& l = left.cols[i];
        const Column& r = right.cols[i];
        const OraType a = l.nullLiteral ? OraType::Unknown : l.type;
        const OraType b = r.nullLiteral ? OraType::Unknown : r.type;
        if (a != OraType::Unknown && b != OraType::Unknown && a != b)
            failPlain(1790, QStringLiteral(
                                "expression must have same datatype as corresponding expression"));
        if (l.nullLiteral) {
            l.type = r.type;
            l.intDigits = r.intDigits;
            l.scale = r.scale;
            l.narrow = r.narrow;
        } else if (a == OraType::Unknown) {
            l.type = b;
        } else if (!r.nullLiteral) {
            TranslatedExpr x = columnValue(l, QString()), y = columnValue(r, QString());
            TranslatedExpr merged = x;
            mergeBounds(merged, {&x, &y});
            l.intDigits = merged.intDigits;
            l.scale = merged.scale;
            l.narrow = merged.narrow;
        }
        l.nullLiteral = l.nullLiteral && r.nullLiteral;
    }
    const char* op = "UNION";
    switch (s->op) {
    case SetOp::UnionAll:
        op = "UNION ALL";
        break;
    case SetOp::Intersect:
        op = "INTERSECT";
        break;
    case SetOp::Minus:
        op = "EXCEPT";
        break;
    default:
        break;
    }
    SelectOut out;
    out.cols = left.cols;
    // Output names: the first branch's.
    out.sql = left.sql + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') + right.sql;
    if (!s->orderBy.empty()) {
        QStringList items;
        for (const OrderItem& o : s->orderBy) {
            int position = -1;
            if (o.expr->kind == EK::Number) {
                bool ok = false;
                position = o.expr->text.toInt(&ok);
                if (!ok || position < 1 || position > static_cast<int>(out.cols.size()))
                    fail(o.expr->pos, 1785,
                         "ORDER BY item must be the number of a SELECT-list expression");
            } else if (o.expr->kind == EK::Name && o.expr->name.parts.size() == 1) {
                for (size_t i = 0; i < out.cols.size(); ++i)
                    if (out.cols[i].name == o.expr->name.parts[0]) {
                        position = static_cast<int>(i) + 1;
                        break;
                    }
            }
            if (position < 0)
                fail(o.expr->pos, 1785,
                     "ORDER BY item must be the number of a SELECT-list expression");
            items << QString::number(position) + orderSuffix(o);
        }
        out.sql += QStringLiteral(" ORDER BY ") + items.join(QStringLiteral(", "));
    }
    return out;
}

Translator::SelectOut Translator::compoundOperand(Select* s, Scope* outer) {
    SelectOut o = select(s, outer, false);
    const bool simple = s->block && s->orderBy.empty();
    if (simple)
        return o;
    // SQLite's compound members are plain SELECTs: wrap anything else.
    const QString a = uniqueAlias(QStringLiteral("U"));
    QStringList cols;
    for (const Column& c : o.cols)
        cols << quote(a) + QLatin1Char('.') + quote(c.sqlName) + QStringLiteral(" AS ") +
                    quote(c.sqlName);
    o.sql = QStringLiteral("SELECT %1 FROM (%2) AS %3")
                .arg(cols.join(QStringLiteral(", ")), o.sql, quote(a));
    return o;
}

// A compound query's output: NUMBER columns that a double cannot hold
// leave through ora_num_out, as a block's own do.
QString Translator::compoundOutput(const SelectOut& so) {
    bool wrap = false;
    for (const Column& c : so.cols)
        wrap = wrap || (c.type == OraType::Number && !fitsDouble(columnValue(c, QString())));
    if (!wrap)
        return so.sql;
    const QString a = uniqueAlias(QStringLiteral("O"));
    QStringList cols;
    for (const Column& c : so.cols) {
        const QString ref = quote(a) + QLatin1Char('.') + quote(c.sqlName);
        cols << (c.type == OraType::Number && !fitsDouble(columnValue(c, QString()))
                     ? QStringLiteral("ora_num_out(%1)").arg(ref)
                     : ref) +
                    QStringLiteral(" AS ") + quote(c.sqlName);
    }
    return QStringLiteral("SELECT %1 FROM (%2) AS %3")
        .arg(cols.join(QStringLiteral(", ")), so.sql, quote(a));
}

QString Translator::orderSuffix(const OrderItem& o) {
    QString s = o.desc ? QStringLiteral(" DESC") : QString();
    const bool nullsFirst = o.nulls == 1 || (o.nulls == 0 && o.desc);
    s += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    return s;
}

void Translator::flattenAnd(Expr* e, std::vector<Expr*>& out) {
    if (e->kind == EK::And) {
        for (Expr* a : e->args)
            flattenAnd(a, out);
    } else {
        out.push_back(e);
    }
}

// ROWNUM <= n, ROWNUM < n, ROWNUM = 1 (and mirrored): a row limit.
bool Translator::rownumLimit(Expr* e, Scope& scope, QString& limit) {
    if (e->kind != EK::Compare)
        return false;
    auto isRownum = [&](Expr* x) {
        if (x->kind != EK::Name || x->name.parts.size() != 1 || x->name.quoted[0] ||
            x->name.parts[0] != QLatin1String("ROWNUM"))
            return false;
        for (Scope* s = &scope; s; s = s->parent)
            for (const Source& src : s->sources)
                for (const Column& c : src.cols)
                    if (c.name == QLatin1String("ROWNUM"))
                        return false;
        return true;
    };
    Expr* a = e->args[0];
    Expr* b = e->args[1];
    QString op = e->text;
    if (!isRownum(a)) {
        if (!isRownum(b))
            return false;
        std::swap(a, b);
        if (op == QLatin1String("<"))
            op = QStringLiteral(">");
        else if (op == QLatin1String(">"))
            op = QStringLiteral("<");
        else if (op == QLatin1String("<="))
            op = QStringLiteral(">=");
        else if (op == QLatin1String(">="))
            op = QStringLiteral("<=");
    }
    if (b->kind != EK::Number && b->kind != EK::Bind)
        unimplemented(e->pos, QStringLiteral("ROWNUM compared with an expression"));
    ExprContext c;
    Scope empty;
    c.scope = &empty;
    const QString n = asNumber(expr(b, c)).sql;
    if (op == QLatin1String("<="))
        limit = QStringLiteral("CAST(ora_floor(%1) AS INTEGER)").arg(n);
    else if (op == QLatin1String("<"))
        limit = QStringLiteral("CAST(ora_ceil(%1) AS INTEGER) - 1").arg(n);
    else if (op == QLatin1String("="))
        limit = QStringLiteral("CASE WHEN %1 = 1 THEN 1 ELSE 0 END").arg(n);
    else
        unimplemented(e->pos, QStringLiteral("ROWNUM %1 ...").arg(op));
    return true;
}

// A query block, clause by clause in the order Oracle resolves them (the
// order matters beyond errors: aliases and parameters are numbered as they
// are met).
Translator::SelectOut Translator::block(QueryBlock* b, Scope* outer, bool top,
                                        const std::vector<OrderItem>& orderBy) {
    const bool wantPlain = wantPlain_;
    wantPlain_ = false; // not for the blocks inside this one
    Scope scope;
    scope.parent = outer;
    const QString outerLevel = levelSql_;
    Scope* const outerPrior = priorScope_;
    levelSql_.clear();
    priorScope_ = nullptr;
    bool ansi = false;
    if (b->orderSiblings && !b->connectBy)
        fail(b->pos, 30929, "ORDER SIBLINGS BY clause not allowed here");
    const std::vector<OrderItem>* const outerOrderBy = blockOrderBy_;
    blockOrderBy_ = &orderBy;
    const QStringList joinSql = joinSources(b, scope, ansi);
    blockOrderBy_ = outerOrderBy;
    if (b->connectBy)
        levelSql_ = quote(scope.sources.front().emitAlias) + QStringLiteral(".\"LEVEL#\"");

    QStringList where;
    QString limit;
    whereClause(b, scope, ansi, where, limit);
    if (!limit.isEmpty() && !orderBy.empty())
        unimplemented(b->pos, QStringLiteral("ROWNUM with ORDER BY in the same query block"));

    const std::vector<BlockItem> items = selectList(b, scope);

    // GROUP BY and HAVING.
    QSet<QString> groupSet;
    const QStringList groups = groupByClause(b, scope, groupSet);
    QString having;
    if (b->having) {
        ExprContext c;
        c.scope = &scope;
        c.aggregates = true;
        having = condition(b->having, c).sql;
    }
    const bool grouped = !b->groupBy.empty() || scope.aggregate;
    b->aggregateOnly = scope.aggregate && b->groupBy.empty();

    const QStringList order = orderByClause(b, orderBy, items, scope, grouped, groupSet);
    if (grouped)
        checkGrouping(b, items, groupSet);

    SelectOut out;
    const QStringList list = outputColumns(items, top, out);

    QString sql = QStringLiteral("SELECT ");
    if (b->distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += list.join(QStringLiteral(", "));
    sql += QStringLiteral(" FROM ") + fromClause(scope, joinSql, ansi, where);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + balanced(where, QStringLiteral(" AND "));
    if (!groups.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    if (!having.isEmpty())
        sql += QStringLiteral(" HAVING ") + having;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (!limit.isEmpty())
        sql += QStringLiteral(" LIMIT ") + limit;
    if (!scope.replaced.isEmpty())
        sql = visitReferences(sql, [&](const QString& q, const QString& c) {
            const auto it = scope.replaced.constFind(q);
            return it == scope.replaced.constEnd() ? QString() : it->value(c);
        });
    out.sql = sql;
    out.limited = !limit.isEmpty();
    if (wantPlain && !ansi && !b->distinct && b->groupBy.empty() && !b->having &&
        !scope.aggregate && limit.isEmpty() && orderBy.empty() && scope.replaced.isEmpty() &&
        !b->connectBy)
        out.plain = plainBody(b, scope, items, where);
    levelSql_ = outerLevel;
    priorScope_ = outerPrior;
    return out;
}

// WHERE: its conjuncts; a ROWNUM bound becomes the block's LIMIT, a conjunct
// with (+) the ON condition of its outer join, unless the other conjuncts
// undo that outer join.
void Translator::whereClause(QueryBlock* b, Scope& scope, bool ansi, QStringList& where,
                             QString& limit) {
    if (!b->where)
        return;
    std::vector<Expr*> conjuncts, plain;
    flattenAnd(b->where, conjuncts);
    for (Expr* e : conjuncts) {
        if (rownumLimit(e, scope, limit))
            continue;
        Conjunct info;
        ExprContext c;
        c.scope = &scope;
        c.conj = &info;
        const TranslatedExpr t = condition(e, c);
        if (info.marked.empty()) {
            where << t.sql;
            plain.push_back(e);
        } else {
            outerJoinConjunct(e, t, info, scope, ansi);
        }
    }
    if (!ansi)
        innerJoinWhereNullRejected(scope, std::move(plain), where);
}

std::vector<Translator::BlockItem> Translator::selectList(QueryBlock* b, Scope& scope) {
    std::vector<BlockItem> items;
    for (const SelectItem& si : b->items) {
        if (si.star) {
            bool found = false;
            for (const Source& src : scope.sources) {
                if (!si.starQualifier.parts.empty()) {
                    const Name& q = si.starQualifier;
                    const bool match = (q.parts.size() == 1 && q.parts[0] == src.alias) ||
                                       (q.parts.size() == 2 && !src.hasAlias &&
                                        q.parts[0] == src.schema && q.parts[1] == src.table);
                    if (!match)
                        continue;
                }
                found = true;
                for (const Column& col : src.cols) {
                    BlockItem it;
                    it.value = columnValue(col, quote(src.emitAlias) + QLatin1Char('.') +
                                                    quote(col.sqlName));
                    it.name = col.name;
                    items.push_back(it);
                }
            }
            if (!found)
                invalidIdentifier(si.starQualifier);
            continue;
        }
        BlockItem it;
        ExprContext c;
        c.scope = &scope;
        c.aggregates = true;
        c.windows = true;
        if (isCondition(si.expr->kind))
            fail(si.expr->pos, 923, "FROM keyword not found where expected");
        it.value = expr(si.expr, c);
        it.expr = si.expr;
        if (si.hasAlias) {
            it.name = si.alias;
            it.aliased = true;
        } else if (si.expr->kind == EK::Name && si.expr->isColumn) {
            it.name = si.expr->name.parts.back();
        } else {
            it.name = ExpressionName(p_, si.tokBegin, si.tokEnd);
        }
        items.push_back(it);
    }
    return items;
}

QStringList Translator::groupByClause(QueryBlock* b, Scope& scope, QSet<QString>& groupSet) {
    QStringList groups;
    for (Expr* g : b->groupBy) {
        ExprContext c;
        c.scope = &scope;
        const TranslatedExpr t = expr(g, c);
        // SQLite reads a whole number there as a column position; Oracle
        // groups by the constant. Any other key goes under a unary plus:
        // the same value and collation, but SQLite no longer walks an
        // index of the column in key order to group (a scan of the whole
        // table where the WHERE has a far narrower index to use), and
        // sorts the few rows it finds instead, as Oracle's hash grouping
        // would.
        groups << (t.literal && t.type == OraType::Number ? QStringLiteral("(%1 + 0)").arg(t.sql)
                                                          : QStringLiteral("+(%1)").arg(t.sql));
        groupSet.insert(t.sql);
    }
    return groups;
}

QStringList Translator::orderByClause(QueryBlock* b, const std::vector<OrderItem>& orderBy,
                                      const std::vector<BlockItem>& items, Scope& scope,
                                      bool grouped, const QSet<QString>& groupSet) {
    QStringList order;
    for (const OrderItem& o : orderBy) {
        int position = -1;
        if (o.expr->kind == EK::Number) {
            bool ok = false;
            position = o.expr->text.toInt(&ok);
            if (!ok || position < 1 || position > static_cast<int>(items.size()))
                fail(o.expr->pos, 1785,
                     "ORDER BY item must be the number of a SELECT-list expression");
        } else if (o.expr->kind == EK::Name && o.expr->name.parts.size() == 1) {
            int matches = 0;
            // A select item's alias first, then a column of the tables.
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].aliased && items[i].name == o.expr->name.parts[0]) {
                    if (matches == 0)
                        position = static_cast<int>(i) + 1;
                    ++matches;
                }
            if (matches > 1)
                fail(o.expr->pos, 960, "ambiguous column naming in select list");
        }
        if (position > 0) {
            const TranslatedExpr& item = items[static_cast<size_t>(position - 1)].value;
            order << (ordersNatively(item) ? QString::number(position)
                                           : QStringLiteral("ora_num_key(%1)").arg(item.sql)) +
                         orderSuffix(o);
            continue;
        }
        ExprContext c;
        c.scope = &scope;
        c.aggregates = grouped;
        c.windows = true;
        const TranslatedExpr t = expr(o.expr, c);
        if (b->distinct) {
            bool selected = false;
            for (const BlockItem& it : items)
                selected = selected || it.value.sql == t.sql;
            if (!selected)
                fail(o.expr->pos, 1791, "not a SELECTed expression");
        }
        if (grouped)
            groupCheck(o.expr, groupSet, b->groupBy.empty());
        order << (ordersNatively(t) ? t.sql : QStringLiteral("ora_num_key(%1)").arg(t.sql)) +
                     orderSuffix(o);
    }
    return order;
}

// The select list and HAVING of a grouped block use grouped columns only.
void Translator::checkGrouping(QueryBlock* b, const std::vector<BlockItem>& items,
                               const QSet<QString>& groupSet) {
    for (const BlockItem& it : items)
        if (it.expr)
            groupCheck(it.expr, groupSet, b->groupBy.empty());
        else if (!groupSet.contains(it.value.sql))
            failPlain(b->groupBy.empty() ? 937 : 979,
                      b->groupBy.empty() ? QStringLiteral("not a single-group group function")
                                         : QStringLiteral("not a GROUP BY expression"));
    if (b->having)
        groupCheck(b->having, groupSet, b->groupBy.empty());
}

// Output columns: Oracle names; emitted names unique inside a table
// expression. Returns the select list's text.
QStringList Translator::outputColumns(const std::vector<BlockItem>& items, bool top,
                                      SelectOut& out) {
    QSet<QString> emitted;
    QStringList list;
    for (const BlockItem& it : items) {
        Column col;
        col.name = it.name;
        col.nullLiteral = it.value.null && it.value.type == OraType::Unknown;
        col.type = col.nullLiteral ? OraType::Text : it.value.type;
        col.intDigits = it.value.intDigits;
        col.scale = it.value.scale;
        col.narrow = it.value.narrow;
        QString sqlName = it.name;
        if (sqlName.contains(QChar(0))) // SQLite would cut the name there
            sqlName = QStringLiteral("COLUMN#%1").arg(out.cols.size() + 1);
        if (!top) {
            int n = 1;
            while (emitted.contains(foldAscii(sqlName)))
                sqlName = QStringLiteral("%1#%2").arg(it.name).arg(++n);
            emitted.insert(foldAscii(sqlName));
        }
        col.sqlName = sqlName;
        out.cols.push_back(col);
        // A number a double cannot hold leaves the query through
        // ora_num_out (the nearest double, or its exact text).
        const bool wrap = top && queryOutput_ && !fitsDouble(it.value);
        list << (wrap ? QStringLiteral("ora_num_out(%1)").arg(it.value.sql) : it.value.sql) +
                    QStringLiteral(" AS ") + quote(sqlName);
    }
    return list;
}

// The body of an inline view for joinedTableByTable, when it is a plain join
// of tables whose items and conditions depend on their row alone; else null.
std::shared_ptr<const PlainBody> Translator::plainBody(QueryBlock* b, const Scope& scope,
                                                       const std::vector<BlockItem>& items,
                                                       const QStringList& where) {
    auto plain = std::make_shared<PlainBody>();
    bool ok = true;
    for (const Source& src : scope.sources) {
        ok = ok && src.catalog && !src.catalog->view && !src.outer;
        if (ok)
            plain->tables.push_back({src.emitAlias, src.fromSql, src.catalog});
    }
    for (const BlockItem& it : items) {
        ok = ok && rowIndependent(it.expr);
        plain->items << it.value.sql;
    }
    ok = ok && (!b->where || rowIndependent(b->where));
    plain->conds = where;
    if (!ok)
        return nullptr;
    return plain;
}

// True when the expression's value for a row depends on that row alone:
// no analytic function and no ROWNUM (subqueries are their own queries).
bool Translator::rowIndependent(const Expr* e) {
    if (!e)
        return true;
    if (e->kind == EK::Call && e->over)
        return false;
    if (e->kind == EK::Name && e->name.parts.size() == 1 && !e->name.quoted[0] &&
        e->name.parts[0] == QLatin1String("ROWNUM"))
        return false;
    for (const Expr* a : e->args)
        if (!rowIndependent(a))
            return false;
    return rowIndependent(e->caseOperand) && rowIndependent(e->elseExpr);
}

// ORA-00979 / ORA-00937: every column of the query's own tables outside a
// group function must be part of a GROUP BY expression.
void Translator::groupCheck(Expr* e, const QSet<QString>& groups, bool noGroupBy) {
    if (!e)
        return;
    if (groups.contains(e->sql))
        return;
    if (e->ref == 2)
        return; // group function
    if (e->ref == 1)
        failPlain(noGroupBy ? 937 : 979, noGroupBy
                                             ? QStringLiteral("not a single-group group function")
                                             : QStringLiteral("not a GROUP BY expression"));
    if (e->sub)
        return; // subqueries are checked on their own
    for (Expr* a : e->args)
        groupCheck(a, groups, noGroupBy);
    groupCheck(e->caseOperand, groups, noGroupBy);
    groupCheck(e->elseExpr, groups, noGroupBy);
    if (e->over) {
        for (Expr* a : e->over->partitionBy)
            groupCheck(a, groups, noGroupBy);
        for (const OrderItem& o : e->over->orderBy)
            groupCheck(o.expr, groups, noGroupBy);
    }
}

} // namespace ora::translation
