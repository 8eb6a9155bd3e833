#include "oracle/Number.h"
#include "oracle/OraValue.h"
#include "oracle/Parser.h"
#include "oracle/Translator_p.h"

#include <QRegularExpression>
#include <algorithm>

namespace ora::translation {

// The FROM clause's sources into scope, and per source its join text: the
// comma or ANSI join before it, its table or inline view, its ON condition.
QStringList Translator::joinSources(QueryBlock* b, Scope& scope, bool& ansi) {
    QStringList joinSql;
    for (FromItem* f : b->from) {
        Source src = source(f);
        if (b->connectBy)
            src = hierarchy(b, std::move(src), scope);
        if (f->join != JoinKind::Comma)
            ansi = true;
        scope.sources.push_back(src);
        QString j;
        switch (f->join) {
        case JoinKind::Comma:
            j = QStringLiteral(", ");
            break;
        case JoinKind::Inner:
            j = QStringLiteral(" JOIN ");
            break;
        case JoinKind::Left:
            j = QStringLiteral(" LEFT JOIN ");
            break;
        case JoinKind::Right:
            j = QStringLiteral(" RIGHT JOIN ");
            break;
        case JoinKind::Full:
            j = QStringLiteral(" FULL JOIN ");
            break;
        case JoinKind::Cross:
            j = QStringLiteral(" CROSS JOIN ");
            break;
        }
        j += src.fromSql + QStringLiteral(" AS ") + quote(src.emitAlias);
        if (f->on) {
            ExprContext c;
            c.scope = &scope;
            j += QStringLiteral(" ON ") + condition(f->on, c).sql;
        }
        joinSql << j;
    }
    return joinSql;
}

// A WHERE conjunct e (translated: t) that marks columns with (+): it joins
// the one source it marks, as part of that source's LEFT JOIN ... ON, whose
// drivers are the other sources it refers to.
void Translator::outerJoinConjunct(Expr* e, const TranslatedExpr& t, const Conjunct& info,
                                   Scope& scope, bool ansi) {
    if (ansi)
        fail(info.markPos, 25156, "old style outer join (+) cannot be used with ANSI joins");
    if (info.marked.size() > 1)
        fail(info.markPos, 1468, "a predicate may reference only one outer-joined table");
    const int target = *info.marked.begin();
    Source& src = scope.sources[target];
    if (!src.outer)
        src.onPos = e->pos;
    src.outer = true;
    src.on << t.sql;
    src.onConds.push_back(e);
    for (int r : info.refs)
        if (r != target)
            src.drivers.insert(r);
}

// Outer joins that the WHERE clause undoes, as Oracle's optimiser finds them:
// a table outer-joined with (+) whose NULL row a plain condition rejects keeps
// no row an inner join would not, so it is joined as an inner table, its join
// conditions filtering like any other condition, and the plan may start from
// its indexes (a day's labels found through the label dates' index rather
// than every box of the company). Those conditions may in turn reject the
// NULL row of a table it was outer-joined to.
void Translator::innerJoinWhereNullRejected(Scope& scope, std::vector<Expr*> conds,
                                            QStringList& where) {
    for (bool changed = true; changed;) {
        changed = false;
        for (Source& s : scope.sources) {
            if (!s.outer)
                continue;
            const QString prefix = quote(s.emitAlias) + QLatin1Char('.');
            if (std::none_of(conds.begin(), conds.end(),
                             [&](const Expr* e) { return rejectsNullRow(e, prefix); }))
                continue;
            s.outer = false;
            where << s.on;
            s.on.clear();
            s.drivers.clear();
            conds.insert(conds.end(), s.onConds.begin(), s.onConds.end());
            changed = true;
        }
    }
}

// Whether an expression is NULL whenever every column of one table is: the
// columns of that table (their translated text begins with `prefix`, the
// table's quoted alias and a dot), and what Oracle computes from them with
// arithmetic, concatenation of nothing else, or a built-in that gives NULL
// for a NULL first argument.
bool nullWithTable(const Expr* e, const QString& prefix) {
    if (!e)
        return false;
    switch (e->kind) {
    case EK::Name:
        return e->isColumn && e->sql.startsWith(prefix);
    case EK::Neg:
    case EK::Pos:
    case EK::Cast:
    case EK::Extract:
    case EK::Trim:
        return !e->args.empty() && nullWithTable(e->args[0], prefix);
    case EK::Arith:
        for (const Expr* a : e->args)
            if (nullWithTable(a, prefix))
                return true;
        return false;
    case EK::Concat:
        // Oracle reads a NULL operand of || as empty text.
        for (const Expr* a : e->args)
            if (!nullWithTable(a, prefix))
                return false;
        return !e->args.empty();
    case EK::Call: {
        if (e->over || e->args.empty() || e->name.parts.size() != 1 || e->name.quoted[0])
            return false;
        static const QSet<QString> strict = {
            QStringLiteral("ABS"),       QStringLiteral("ADD_MONTHS"), QStringLiteral("CEIL"),
            QStringLiteral("FLOOR"),     QStringLiteral("INSTR"),      QStringLiteral("LAST_DAY"),
            QStringLiteral("LENGTH"),    QStringLiteral("LOWER"),      QStringLiteral("LPAD"),
            QStringLiteral("LTRIM"),     QStringLiteral("MOD"),        QStringLiteral("ROUND"),
            QStringLiteral("RPAD"),      QStringLiteral("RTRIM"),      QStringLiteral("SIGN"),
            QStringLiteral("SUBSTR"),    QStringLiteral("TO_CHAR"),    QStringLiteral("TO_DATE"),
            QStringLiteral("TO_NUMBER"), QStringLiteral("TRUNC"),      QStringLiteral("UPPER")};
        return strict.contains(e->name.parts[0]) && nullWithTable(e->args[0], prefix);
    }
    default:
        return false;
    }
}

// Whether a condition can never be true on the row an outer join adds for a
// table without a match (every column of that table NULL): then the outer
// join keeps no more rows than an inner join would, which is how Oracle's
// optimiser turns it into one.
bool rejectsNullRow(const Expr* e, const QString& prefix) {
    if (!e)
        return false;
    switch (e->kind) {
    case EK::And:
        for (const Expr* a : e->args)
            if (rejectsNullRow(a, prefix))
                return true;
        return false;
    case EK::Or:
        for (const Expr* a : e->args)
            if (!rejectsNullRow(a, prefix))
                return false;
        return !e->args.empty();
    case EK::Compare:
        return nullWithTable(e->args[0], prefix) || nullWithTable(e->args[1], prefix);
    case EK::Between:
        // x NOT BETWEEN a AND b is x < a OR x > b: a NULL bound leaves the other.
        if (e->negated)
            return nullWithTable(e->args[0], prefix);
        for (const Expr* a : e->args)
            if (nullWithTable(a, prefix))
                return true;
        return false;
    case EK::Like:
        return nullWithTable(e->args[0], prefix) || nullWithTable(e->args[1], prefix);
    case EK::InList:
        return nullWithTable(e->args[0], prefix);
    case EK::InQuery:
        // NULL NOT IN (an empty subquery) is true.
        return !e->negated && nullWithTable(e->args[0], prefix);
    case EK::IsNull:
        return e->negated && nullWithTable(e->args[0], prefix);
    default:
        return false;
    }
}

Source Translator::source(FromItem* f) {
    Source src;
    src.item = f;
    if (f->sub) {
        wantPlain_ = f->sub->block && f->sub->orderBy.empty();
        SelectOut so = select(f->sub, nullptr, false);
        wantPlain_ = false;
        src.plain = so.plain;
        src.alias = f->alias;
        src.hasAlias = !f->alias.isEmpty();
        src.emitAlias = uniqueAlias(f->alias.isEmpty() ? QStringLiteral("V") : f->alias);
        src.fromSql = QLatin1Char('(') + so.sql + QLatin1Char(')');
        src.cols = so.cols;
        return src;
    }
    if (f->table.parts.size() == 1)
        for (size_t i = with_.size(); i-- > 0;)
            if (with_[i]->name == f->table.parts[0])
                return withSource(f, i);
    bool dual = false;
    const CatalogTable* t = table(f->table, f->pos, Privilege::Select, &dual);
    src.table = f->table.parts.back();
    if (f->table.parts.size() > 1)
        src.schema = f->table.parts[f->table.parts.size() - 2];
    src.alias = f->alias.isEmpty() ? src.table : f->alias;
    src.hasAlias = !f->alias.isEmpty();
    src.emitAlias = uniqueAlias(src.alias);
    if (dual) {
        // The LIMIT keeps SQLite from pushing the WHERE's terms down into
        // it one by one (a chain as deep as the terms are many).
        src.fromSql = QStringLiteral("(SELECT 'X' AS \"DUMMY\" LIMIT 1)");
        src.cols.push_back(
            {QStringLiteral("DUMMY"), QStringLiteral("DUMMY"), OraType::Text, nullptr});
        return src;
    }
    src.catalog = t;
    src.fromSql = quote(t->stored);
    for (const CatalogColumn& c : t->columns)
        src.cols.push_back(tableColumn(c));
    return src;
}

// A name of a WITH clause: its query as an inline view, translated where it
// is read (so one name read twice is two views, as Oracle may run it). The
// query sees the names written before its own only.
Source Translator::withSource(FromItem* f, size_t index) {
    const WithQuery& w = *with_[index];
    std::vector<const WithQuery*> visible(with_.begin(), with_.begin() + index);
    visible.swap(with_);
    wantPlain_ = w.query->block && w.query->orderBy.empty();
    SelectOut so = select(w.query, nullptr, false);
    wantPlain_ = false;
    visible.swap(with_);
    if (!w.columns.empty()) {
        if (w.columns.size() != so.cols.size())
            failAt(w.pos, 32038,
                   QStringLiteral("number of WITH clause column names does not match number of "
                                  "elements in select list"));
        for (size_t i = 0; i < so.cols.size(); ++i)
            so.cols[i].name = w.columns[i];
    }
    Source src;
    src.item = f;
    src.plain = so.plain;
    src.table = w.name;
    src.alias = f->alias.isEmpty() ? w.name : f->alias;
    src.hasAlias = !f->alias.isEmpty();
    src.emitAlias = uniqueAlias(src.alias);
    src.fromSql = QLatin1Char('(') + so.sql + QLatin1Char(')');
    src.cols = so.cols;
    return src;
}

// An outer join to a plain inline view, written as outer joins to its
// tables, so that SQLite looks its rows up through the join instead of
// building the whole view first (what Oracle does when it merges the
// view). Sound only when the view gives each row of its first table at
// most one row: every further table is reached through one of its
// unique keys from the tables before it. Then
//   LEFT JOIN (SELECT e FROM T1, T2 ... WHERE c) V ON j(V)
// gives the same rows as
//   LEFT JOIN T1 ON j AND EXISTS (SELECT 1 FROM T2' ... WHERE c)
//   LEFT JOIN T2 ON <T1 found> AND <T2's key = ...> ...
// with V's columns read as CASE WHEN <T1 not found> THEN NULL ELSE e END:
// the EXISTS keeps exactly the T1 rows the view has, and the keys find,
// for each, the one row of each further table the EXISTS found. j may
// use only columns computed from T1. Returns the joins, or nothing when
// the view is not of that kind (it is then joined as it is).
QString Translator::joinedTableByTable(Scope& scope, const Source& s) {
    const PlainBody& body = *s.plain;
    const int n = static_cast<int>(body.tables.size());
    if (n < 2 || body.items.size() != static_cast<qsizetype>(s.cols.size()))
        return {};
    const PlainBody::Table& first = body.tables[0];
    // T1's row is there when a column it never leaves empty is not NULL.
    QString present;
    for (const CatalogColumn& c : first.table->columns)
        if (c.notNull) {
            present = quote(first.emitAlias) + QLatin1Char('.') + quote(c.stored);
            break;
        }
    if (present.isEmpty())
        return {};
    QSet<QString> later;
    for (int i = 1; i < n; ++i)
        later.insert(body.tables[i].emitAlias);

    // The join condition, on T1 alone.
    QHash<QString, QString> direct, guarded;
    for (size_t k = 0; k < s.cols.size(); ++k) {
        const QString& e = body.items[static_cast<qsizetype>(k)];
        direct.insert(s.cols[k].sqlName, QLatin1Char('(') + e + QLatin1Char(')'));
        guarded.insert(
            s.cols[k].sqlName,
            QStringLiteral("(CASE WHEN %1 IS NULL THEN NULL ELSE %2 END)").arg(present, e));
    }
    QStringList on;
    for (const QString& c : s.on) {
        bool onFirst = true;
        const QString t = visitReferences(c, [&](const QString& q, const QString& col) {
            if (q != s.emitAlias)
                return QString();
            const QString e = direct.value(col);
            onFirst = onFirst && !e.isNull() && !qualifiersOf(e).intersects(later);
            return e;
        });
        if (!onFirst)
            return {};
        on << t;
    }

    // Each further table through a unique key, from the tables placed before it.
    static const QRegularExpression equality(QStringLiteral(
        R"re(^\("((?:[^"]|"")+)"\."((?:[^"]|"")+)" = "((?:[^"]|"")+)"\."((?:[^"]|"")+)"\)$)re"));
    struct Edge {
        QString alias, column, from; // alias.column = from.(something)
        QString sql;
    };
    std::vector<Edge> edges;
    for (const QString& c : body.conds) {
        const QRegularExpressionMatch m = equality.match(c);
        if (!m.hasMatch())
            continue;
        auto unq = [](QString x) {
            return x.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        };
        edges.push_back({unq(m.captured(1)), unq(m.captured(2)), unq(m.captured(3)), c});
        edges.push_back({unq(m.captured(3)), unq(m.captured(4)), unq(m.captured(1)), c});
    }
    QSet<QString> placed{first.emitAlias};
    std::vector<int> order;
    std::vector<QStringList> keyConds(n);
    std::vector<bool> done(n, false);
    done[0] = true;
    for (int round = 1; round < n; ++round) {
        int next = -1;
        for (int i = 1; i < n && next < 0; ++i) {
            if (done[i])
                continue;
            const PlainBody::Table& t = body.tables[i];
            for (const std::vector<QString>& key : t.table->uniqueKeys) {
                QStringList conds;
                for (const QString& k : key)
                    for (const Edge& e : edges)
                        if (e.alias == t.emitAlias && e.column == k && placed.contains(e.from)) {
                            conds << e.sql;
                            break;
                        }
                if (conds.size() == static_cast<qsizetype>(key.size())) {
                    next = i;
                    keyConds[i] = conds;
                    break;
                }
            }
        }
        if (next < 0)
            return {};
        done[next] = true;
        placed.insert(body.tables[next].emitAlias);
        order.push_back(next);
    }

    // The EXISTS reads the further tables under aliases of its own.
    QHash<QString, QString> renamed;
    QStringList from;
    for (int i = 1; i < n; ++i) {
        const QString a = uniqueAlias(body.tables[i].emitAlias);
        renamed.insert(body.tables[i].emitAlias, a);
        from << body.tables[i].fromSql + QStringLiteral(" AS ") + quote(a);
    }
    QString exists = QStringLiteral("EXISTS (SELECT 1 FROM ") + from.join(QStringLiteral(", "));
    if (!body.conds.isEmpty()) {
        const QString conds = visitReferences(balanced(body.conds, QStringLiteral(" AND ")),
                                              [&](const QString& q, const QString& col) {
                                                  const auto it = renamed.constFind(q);
                                                  if (it == renamed.constEnd())
                                                      return QString();
                                                  return quote(*it) + QLatin1Char('.') + quote(col);
                                              });
        exists += QStringLiteral(" WHERE ") + conds;
    }
    exists += QLatin1Char(')');
    on << exists;

    QString joins = QStringLiteral(" LEFT JOIN ") + first.fromSql + QStringLiteral(" AS ") +
                    quote(first.emitAlias) + QStringLiteral(" ON ") +
                    on.join(QStringLiteral(" AND "));
    for (int i : order) {
        const PlainBody::Table& t = body.tables[i];
        joins += QStringLiteral(" LEFT JOIN ") + t.fromSql + QStringLiteral(" AS ") +
                 quote(t.emitAlias) + QStringLiteral(" ON ") + present +
                 QStringLiteral(" IS NOT NULL AND ") + keyConds[i].join(QStringLiteral(" AND "));
    }
    scope.replaced.insert(s.emitAlias, guarded);
    return joins;
}

namespace {

// The tables of a block that are only looked up: a stored table joined by
// column equalities between exactly the columns of one of its unique keys
// and columns of other inner tables, and named by no other condition of the
// WHERE clause than equalities of its other columns to the whole key of a
// further lookup (a product's line). Each gives at most one row per row of
// the tables it is read from and filters nothing of its own, so no good plan
// starts from it; yet SQLite's planner, which keeps only the few cheapest
// partial join orders at each step, takes a small one (the product lines,
// the company's parameters) for a cheap start, and a chain of such tables
// crowds out of its choices the table whose index finds the few rows asked
// for (a day's labels). Joined after the tables they are read from (as a
// CROSS JOIN, which SQLite does not reorder), they leave the planner to
// choose among the others. Returned in that order, each after the lookups
// it is read from; lookups read from each other stay where they were.
std::vector<int> lookupTables(const Scope& scope, const QStringList& where) {
    const int n = static_cast<int>(scope.sources.size());
    QHash<QString, int> byAlias;
    for (int i = 0; i < n; ++i)
        byAlias.insert(scope.sources[i].emitAlias, i);
    static const QRegularExpression equality(QStringLiteral(
        R"re(^\("((?:[^"]|"")+)"\."((?:[^"]|"")+)" = "((?:[^"]|"")+)"\."((?:[^"]|"")+)"\)$)re"));
    const auto unquote = [](QString x) {
        return x.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    };
    struct Equality {
        int table;
        QString column;
        int other;
        QString otherColumn;
    };
    std::vector<Equality> equalities; // both ways
    std::vector<bool> candidate(n, false);
    for (int i = 0; i < n; ++i) {
        const Source& s = scope.sources[i];
        candidate[i] = !s.outer && s.catalog && !s.catalog->view &&
                       s.fromSql == quote(s.catalog->stored) && !s.catalog->uniqueKeys.empty();
    }
    for (const QString& c : where) {
        const QRegularExpressionMatch m = equality.match(c);
        if (m.hasMatch()) {
            const int a = byAlias.value(unquote(m.captured(1)), -1);
            const int b = byAlias.value(unquote(m.captured(3)), -1);
            if (a >= 0 && b >= 0 && a != b && !scope.sources[a].outer && !scope.sources[b].outer) {
                equalities.push_back({a, unquote(m.captured(2)), b, unquote(m.captured(4))});
                equalities.push_back({b, unquote(m.captured(4)), a, unquote(m.captured(2))});
                continue;
            }
        }
        for (const QString& q : qualifiersOf(c))
            if (const int i = byAlias.value(q, -1); i >= 0)
                candidate[i] = false;
    }
    const auto isKey = [&](int table, const QSet<QString>& columns) {
        const CatalogTable* t = scope.sources[table].catalog;
        return t && std::any_of(t->uniqueKeys.begin(), t->uniqueKeys.end(),
                                [&](const std::vector<QString>& key) {
                                    return QSet<QString>(key.begin(), key.end()) == columns;
                                });
    };
    const auto inAKey = [&](int table, const QString& column) {
        const CatalogTable* t = scope.sources[table].catalog;
        return t && std::any_of(t->uniqueKeys.begin(), t->uniqueKeys.end(),
                                [&](const std::vector<QString>& key) {
                                    return std::find(key.begin(), key.end(), column) != key.end();
                                });
    };

    // Lookups found so far make more tables lookups: the line of a product
    // that is a lookup.
    std::vector<bool> lookup(n, false);
    std::vector<std::set<int>> from(n);
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < n; ++i) {
            if (lookup[i] || !candidate[i])
                continue;
            QSet<QString> columns;
            std::set<int> sources;
            for (const Equality& e : equalities) {
                if (e.table != i)
                    continue;
                const bool reference = lookup[e.other] && !inAKey(i, e.column) &&
                                       isKey(e.other, QSet<QString>{e.otherColumn});
                if (reference)
                    continue;
                columns.insert(e.column);
                sources.insert(e.other);
            }
            if (!columns.isEmpty() && isKey(i, columns)) {
                lookup[i] = true;
                from[i] = std::move(sources);
                changed = true;
            }
        }
    }
    // A lookup is placed once the tables it is read from are: a lookup read
    // from another that is read from it stays where it was written.
    std::vector<int> order;
    std::vector<bool> placed(n, false);
    for (int i = 0; i < n; ++i)
        placed[i] = !lookup[i];
    for (bool progress = true; progress;) {
        progress = false;
        for (int i = 0; i < n; ++i) {
            if (placed[i])
                continue;
            if (std::all_of(from[i].begin(), from[i].end(), [&](int d) { return placed[d]; })) {
                placed[i] = true;
                order.push_back(i);
                progress = true;
            }
        }
    }
    return order;
}

} // namespace

QString Translator::fromClause(Scope& scope, const QStringList& joinSql, bool ansi,
                               QStringList& where) {
    if (ansi) {
        QString s = joinSql.join(QString());
        return s.mid(2); // the first item's ", "
    }
    const int n = static_cast<int>(scope.sources.size());
    std::vector<bool> placed(n, false);
    QStringList parts;
    bool anyInner = false;
    for (int i = 0; i < n; ++i)
        anyInner = anyInner || !scope.sources[i].outer;
    if (!anyInner) {
        if (n == 1) {
            // Nothing to be outer to: the conditions simply filter.
            where << scope.sources[0].on;
            scope.sources[0].outer = false;
        } else {
            for (int i = 0; i < n; ++i)
                if (scope.sources[i].drivers.empty())
                    unimplemented(scope.sources[i].onPos,
                                  QStringLiteral("(+) on every table of a query"));
            fail(scope.sources[0].onPos, 1416, "two tables cannot be outer-joined to each other");
        }
    }
    const std::vector<int> lookups = lookupTables(scope, where);
    for (int i = 0; i < n; ++i) {
        const Source& s = scope.sources[i];
        if (s.outer || std::find(lookups.begin(), lookups.end(), i) != lookups.end())
            continue;
        placed[i] = true;
        parts << s.fromSql + QStringLiteral(" AS ") + quote(s.emitAlias);
    }
    for (int i : lookups) {
        const Source& s = scope.sources[i];
        placed[i] = true;
        parts << QStringLiteral(" CROSS JOIN ") + s.fromSql + QStringLiteral(" AS ") +
                     quote(s.emitAlias);
    }
    // Outer-joined tables after the tables they join to, in written order
    // where the dependencies allow.
    for (;;) {
        bool progress = false, remaining = false;
        for (int i = 0; i < n; ++i) {
            if (placed[i])
                continue;
            remaining = true;
            const Source& s = scope.sources[i];
            bool ready = true;
            for (int d : s.drivers)
                ready = ready && placed[d];
            if (!ready)
                continue;
            placed[i] = true;
            progress = true;
            const QString tables = s.plain ? joinedTableByTable(scope, s) : QString();
            parts << (!tables.isEmpty()
                          ? tables
                          : QStringLiteral(" LEFT JOIN ") + s.fromSql + QStringLiteral(" AS ") +
                                quote(s.emitAlias) + QStringLiteral(" ON ") +
                                s.on.join(QStringLiteral(" AND ")));
            break;
        }
        if (!remaining)
            break;
        if (!progress) {
            int pos = 0;
            for (int i = 0; i < n; ++i)
                if (!placed[i]) {
                    pos = scope.sources[i].onPos;
                    break;
                }
            fail(pos, 1416, "two tables cannot be outer-joined to each other");
        }
    }
    QString s;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0 && !parts[i].startsWith(QLatin1Char(' ')))
            s += QStringLiteral(", ");
        s += parts[i];
    }
    return s;
}

} // namespace ora::translation
