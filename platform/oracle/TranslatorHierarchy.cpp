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
    levelSql_ = savedLevel;
    priorScope_ = savedPrior;
    const bool prior = containsPrior(b->connectBy);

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
    sql += QStringLiteral("%1 AS (SELECT %2, %3, 1 AS \"LEVEL#\", ',' || %3 || ',' AS \"PATH#\" "
                          "FROM %4 AS %5%6")
               .arg(quote(walk), fromChild.join(QStringLiteral(", ")), rowId, quote(rows),
                    quote(child), start.isEmpty() ? QString() : QStringLiteral(" WHERE ") + start);
    sql +=
        QStringLiteral(" UNION ALL SELECT %1, %2, %3.\"LEVEL#\" + 1, %3.\"PATH#\" || %2 || ','%4 "
                       "FROM %3 JOIN %5 AS %6 ON %7 ORDER BY %8 DESC) ")
            .arg(fromChild.join(QStringLiteral(", ")), rowId, quote(walk), loopCheck, quote(rows),
                 quote(child), connect)
            .arg(src.cols.size() + 2);
    sql += QStringLiteral("SELECT %1, %2.\"LEVEL#\" AS \"LEVEL#\" FROM %2)")
               .arg(fromWalk.join(QStringLiteral(", ")), quote(walk));
    src.fromSql = sql;
    src.catalog = nullptr; // no longer a table of its own (no keys to join through)
    src.plain.reset();
    return src;
}

} // namespace ora::translation
