#include "oracle/Translator_p.h"

namespace ora::translation {

namespace {

bool containsPrior(const Expr* e) {
    if (!e)
        return false;
    if (e->kind == EK::Prior)
        return true;
    for (const Expr* a : e->args)
        if (containsPrior(a))
            return true;
    return containsPrior(e->caseOperand) || containsPrior(e->elseExpr);
}

bool isWord(const Name& n, const char* word) {
    return n.parts.size() == 1 && !n.quoted[0] && n.parts[0] == QLatin1String(word);
}

// The nodes of an expression the walk computes (CONNECT_BY_ROOT,
// SYS_CONNECT_BY_PATH, CONNECT_BY_ISLEAF), in the order met; a subquery reads
// its own block's walk.
void walkValues(Expr* e, std::vector<Expr*>& out) {
    if (!e)
        return;
    if (e->kind == EK::ConnectByRoot ||
        (e->kind == EK::Call && isWord(e->name, "SYS_CONNECT_BY_PATH")) ||
        (e->kind == EK::Name && isWord(e->name, "CONNECT_BY_ISLEAF"))) {
        out.push_back(e);
        return;
    }
    for (Expr* a : e->args)
        walkValues(a, out);
    walkValues(e->caseOperand, out);
    walkValues(e->elseExpr, out);
    if (e->over) {
        for (Expr* p : e->over->partitionBy)
            walkValues(p, out);
        for (const OrderItem& o : e->over->orderBy)
            walkValues(o.expr, out);
    }
    for (const OrderItem& o : e->withinGroup)
        walkValues(o.expr, out);
}

} // namespace

// A hierarchical query's one source, as the rows of its hierarchy: a
// recursive common table expression over the source's rows, numbered once
// (materialized) so that each row has an identity for the loop check.
//
//   WITH RECURSIVE S AS MATERIALIZED (SELECT cols, row_number() OVER () ROW# FROM source),
//   H AS (SELECT cols, ROW#, 1 LEVEL#, ',ROW#,' PATH# FROM S WHERE start
//         UNION ALL
//         SELECT cols, ROW#, H.LEVEL# + 1, H.PATH# || ROW# || ',' FROM H JOIN S ON connect
//         ORDER BY 3 DESC)
//   SELECT cols, LEVEL# FROM H
//
// Taking the deepest row first makes the walk depth first: each row comes
// right after its parent, as Oracle returns a hierarchy. In the CONNECT BY
// condition PRIOR reads the parent (H), the other columns the child (S); a
// condition with PRIOR that leads back to a row already on the path raises
// ORA-01436 as Oracle does (without PRIOR, as in CONNECT BY LEVEL <= n, Oracle
// checks nothing and neither does this). The block's LEVEL reads LEVEL#.
//
// What the block reads of the walk is carried down it as columns of H (V#n):
// CONNECT_BY_ROOT's value is the root row's, SYS_CONNECT_BY_PATH adds the
// row's value to its parent's path, CONNECT_BY_ISLEAF asks whether any row
// meets the CONNECT BY condition under it. ORDER SIBLINGS BY orders the queue
// after the depth (keys in further V#n): all rows of one depth waiting in it
// are siblings, as a row's children go in only once every deeper row has left
// it.
Source Translator::hierarchy(QueryBlock* b, Source src, Scope& scope) {
    if (b->from.size() != 1)
        unimplemented(b->pos, QStringLiteral("CONNECT BY over a join"));
    const QString rows = uniqueAlias(QStringLiteral("S#"));
    const QString walk = uniqueAlias(QStringLiteral("H#"));
    const QString child = uniqueAlias(src.emitAlias);

    // The conditions, over the source's rows as `child` (and its parent as `walk`).
    Scope childScope;
    childScope.parent = scope.parent;
    Source childSource = src;
    childSource.emitAlias = child;
    childScope.sources.push_back(childSource);
    Scope parentScope;
    parentScope.parent = scope.parent;
    Source parentSource = src;
    parentSource.emitAlias = walk;
    parentScope.sources.push_back(parentSource);

    const QString savedLevel = levelSql_;
    Scope* const savedPrior = priorScope_;
    QString start;
    if (b->startWith) {
        levelSql_ = QStringLiteral("1");
        ExprContext c;
        c.scope = &childScope;
        start = condition(b->startWith, c).sql;
    }
    levelSql_ = QStringLiteral("(%1.\"LEVEL#\" + 1)").arg(quote(walk));
    priorScope_ = &parentScope;
    QString connect;
    {
        ExprContext c;
        c.scope = &childScope;
        connect = condition(b->connectBy, c).sql;
    }
    const QString childLevel = levelSql_;

    // What the block reads of the walk, each as the anchor's and the
    // recursive step's SQL and what the block reads.
    std::vector<Expr*> nodes;
    for (const SelectItem& item : b->items)
        walkValues(item.expr, nodes);
    walkValues(b->where, nodes);
    walkValues(b->having, nodes);
    if (blockOrderBy_)
        for (const OrderItem& o : *blockOrderBy_)
            walkValues(o.expr, nodes);
    priorScope_ = nullptr;
    auto value = [&](Expr* e, bool anchor) {
        levelSql_ = anchor ? QStringLiteral("1") : childLevel;
        ExprContext c;
        c.scope = &childScope;
        return expr(e, c);
    };
    QStringList anchorExtra, stepExtra, outExtra;
    QString leaf;
    for (Expr* node : nodes) {
        const QString column = QStringLiteral("V#%1").arg(anchorExtra.size() + 1);
        TranslatedExpr read;
        if (node->kind == EK::Name) {
            if (leaf.isEmpty()) {
                // The CONNECT BY condition once more, over another child.
                Scope leafScope = childScope;
                const QString other = uniqueAlias(src.emitAlias);
                leafScope.sources[0].emitAlias = other;
                priorScope_ = &parentScope;
                levelSql_ = childLevel;
                ExprContext c;
                c.scope = &leafScope;
                const QString cond = condition(b->connectBy, c).sql;
                priorScope_ = nullptr;
                leaf = QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM %1 AS %2 WHERE %3) THEN 0 "
                                      "ELSE 1 END AS \"LEAF#\"")
                           .arg(quote(rows), quote(other), cond);
            }
            read.type = OraType::Number;
            read.intDigits = 1;
            read.scale = 0;
            read.narrow = true;
            read.sql = quote(src.emitAlias) + QStringLiteral(".\"LEAF#\"");
            hierarchyValues_.insert(node, read);
            continue;
        }
        if (node->kind == EK::ConnectByRoot) {
            read = value(node->args[0], true);
            anchorExtra << read.sql;
            stepExtra << quote(walk) + QLatin1Char('.') + quote(column);
            read.literal = read.null = false;
            read.numText.clear();
        } else {
            if (node->args.size() != 2)
                fail(node->pos, 909, "invalid number of arguments");
            const QString anchorValue = asText(value(node->args[0], true)).sql;
            const QString anchorSeparator = asText(value(node->args[1], true)).sql;
            const QString stepValue = asText(value(node->args[0], false)).sql;
            const QString stepSeparator = asText(value(node->args[1], false)).sql;
            anchorExtra << QStringLiteral("ora_connect_path(NULL, %1, %2)")
                               .arg(anchorSeparator, anchorValue);
            stepExtra << QStringLiteral("ora_connect_path(%1.%2, %3, %4)")
                             .arg(quote(walk), quote(column), stepSeparator, stepValue);
            read = ofType(OraType::Text);
        }
        outExtra << QStringLiteral("%1.%2 AS %2").arg(quote(walk), quote(column));
        read.sql = quote(src.emitAlias) + QLatin1Char('.') + quote(column);
        hierarchyValues_.insert(node, read);
    }
    // ORDER SIBLINGS BY: keys over the row's own columns (and LEVEL).
    QStringList queueOrder{QStringLiteral("%1 DESC").arg(src.cols.size() + 2)};
    for (const OrderItem& o : b->siblingsOrder) {
        if (o.expr->kind == EK::Number)
            unimplemented(o.expr->pos, QStringLiteral("ORDER SIBLINGS BY a position"));
        const qsizetype position = src.cols.size() + 4 + anchorExtra.size();
        TranslatedExpr anchorKey = value(o.expr, true), stepKey = value(o.expr, false);
        if (anchorKey.type == OraType::Blob)
            inconsistent(OraType::Number, OraType::Blob);
        const bool native = ordersNatively(anchorKey) && ordersNatively(stepKey);
        auto key = [&](const TranslatedExpr& k) {
            return native ? k.sql : QStringLiteral("ora_num_key(%1)").arg(k.sql);
        };
        anchorExtra << key(anchorKey);
        stepExtra << key(stepKey);
        queueOrder << QString::number(position) + orderSuffix(o);
    }
    levelSql_ = savedLevel;
    priorScope_ = savedPrior;
    const bool prior = containsPrior(b->connectBy);
    auto extras = [](const QStringList& list, bool named) {
        QString out;
        for (qsizetype i = 0; i < list.size(); ++i)
            out += QStringLiteral(", ") + list[i] +
                   (named ? QStringLiteral(" AS \"V#%1\"").arg(i + 1) : QString());
        return out;
    };

    QStringList inner, fromChild, fromWalk;
    for (const Column& col : src.cols) {
        inner << QStringLiteral("%1.%2 AS %2").arg(quote(src.emitAlias), quote(col.sqlName));
        fromChild << quote(child) + QLatin1Char('.') + quote(col.sqlName);
        fromWalk << quote(walk) + QLatin1Char('.') + quote(col.sqlName);
    }
    const QString rowId = quote(child) + QStringLiteral(".\"ROW#\"");
    const QString loopCheck =
        prior ? QStringLiteral(
                    " || ora_connect_check(instr(%1.\"PATH#\", ',' || %2 || ','), %1.\"LEVEL#\")")
                    .arg(quote(walk), rowId)
              : QStringLiteral(" || ora_connect_check(0, %1.\"LEVEL#\")").arg(quote(walk));
    QString sql =
        QStringLiteral("(WITH RECURSIVE %1 AS MATERIALIZED (SELECT %2, row_number() OVER () AS "
                       "\"ROW#\" FROM %3 AS %4), ")
            .arg(quote(rows), inner.join(QStringLiteral(", ")), src.fromSql, quote(src.emitAlias));
    sql += QStringLiteral("%1 AS (SELECT %2, %3, 1 AS \"LEVEL#\", ',' || %3 || ',' AS \"PATH#\"%7 "
                          "FROM %4 AS %5%6")
               .arg(quote(walk), fromChild.join(QStringLiteral(", ")), rowId, quote(rows),
                    quote(child), start.isEmpty() ? QString() : QStringLiteral(" WHERE ") + start,
                    extras(anchorExtra, true));
    sql +=
        QStringLiteral(" UNION ALL SELECT %1, %2, %3.\"LEVEL#\" + 1, %3.\"PATH#\" || %2 || ','%4%9 "
                       "FROM %3 JOIN %5 AS %6 ON %7 ORDER BY %8) ")
            .arg(fromChild.join(QStringLiteral(", ")), rowId, quote(walk), loopCheck, quote(rows),
                 quote(child), connect, queueOrder.join(QStringLiteral(", ")),
                 extras(stepExtra, false));
    sql += QStringLiteral("SELECT %1, %2.\"LEVEL#\" AS \"LEVEL#\"%3%4 FROM %2)")
               .arg(fromWalk.join(QStringLiteral(", ")), quote(walk), extras(outExtra, false),
                    leaf.isEmpty() ? QString() : QStringLiteral(", ") + leaf);
    src.fromSql = sql;
    src.catalog = nullptr; // no longer a table of its own (no keys to join through)
    src.plain.reset();
    return src;
}

} // namespace ora::translation
