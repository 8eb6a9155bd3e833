#include "oracle/Number.h"
#include "oracle/OraValue.h"
#include "oracle/Parser.h"
#include "oracle/Translator_p.h"

#include <algorithm>

namespace ora::translation {

namespace {

// The tables one statement may read, views counted with what they read: far
// above what a report joins (about twenty), far below what makes SQLite spend
// seconds preparing it.
constexpr qint64 kMaxTablesRead = 1000;

} // namespace

const CatalogTable* Translator::table(const Name& n, int pos, Privilege privilege, bool* dual) {
    if (dual)
        *dual = false;
    const QString key = n.Joined();
    // Counted before the columns are looked up: looking up a view's columns
    // already makes SQLite expand it.
    tablesRead_ += catalog_.TablesRead(key);
    if (tablesRead_ > kMaxTablesRead)
        unimplemented(pos, QStringLiteral("a statement reading more than %1 tables, views "
                                          "counted with the tables they read")
                               .arg(kMaxTablesRead));
    if (const CatalogTable* t = catalog_.Find(key)) {
        addAccess(t->name, privilege);
        auto named = std::find_if(out_.reads.begin(), out_.reads.end(),
                                  [&](const auto& r) { return r.first == t->name; });
        if (named == out_.reads.end())
            out_.reads.emplace_back(t->name, 1);
        else
            ++named->second;
        return t;
    }
    const bool isDual = (n.parts.size() == 1 && key == QLatin1String("DUAL")) ||
                        key == QLatin1String("SYS.DUAL") || key == QLatin1String("PUBLIC.DUAL");
    if (isDual && dual) {
        *dual = true;
        return nullptr;
    }
    Q_UNUSED(pos);
    failPlain(942, QStringLiteral("table or view does not exist"));
}

QString Translator::dml(Statement* s) {
    const Privilege privilege = s->kind == SK::Insert   ? Privilege::Insert
                                : s->kind == SK::Update ? Privilege::Update
                                                        : Privilege::Delete;
    const CatalogTable* t = table(s->table, s->pos, privilege);
    if (!t->temporary)
        out_.writes = true;
    Scope scope;
    Source src;
    src.alias = s->alias.isEmpty() ? s->table.parts.back() : s->alias;
    src.hasAlias = !s->alias.isEmpty();
    if (s->table.parts.size() > 1)
        src.schema = s->table.parts[s->table.parts.size() - 2];
    src.table = s->table.parts.back();
    src.emitAlias = uniqueAlias(src.alias);
    for (const CatalogColumn& c : t->columns)
        src.cols.push_back(tableColumn(c));
    scope.sources.push_back(src);

    // A value as the column keeps it: NUMBER(p,s) rounds to its scale and
    // refuses more digits than its precision, VARCHAR2(n) refuses longer
    // texts, as Oracle does when it stores them.
    auto stored = [&](const TranslatedExpr& value, const Column& col) {
        TranslatedExpr c = coerce(value, col.type);
        if (c.null || !col.catalog)
            return c;
        const CatalogColumn& cc = *col.catalog;
        QStringList parts = t->name.split(QLatin1Char('.'));
        parts << cc.name;
        for (QString& part : parts)
            part = QLatin1Char('"') + part + QLatin1Char('"');
        const QString qualified = literal(parts.join(QLatin1Char('.')));
        if (cc.type == OraType::Number && (cc.precision > 0 || cc.scale >= 0))
            c.sql = QStringLiteral("ora_store_number(%1, %2, %3, %4)")
                        .arg(c.sql)
                        .arg(cc.precision)
                        .arg(cc.scale)
                        .arg(qualified);
        else if (cc.type == OraType::Text && cc.length > 0)
            c.sql = QStringLiteral("ora_store_text(%1, %2, %3)")
                        .arg(c.sql)
                        .arg(cc.length)
                        .arg(qualified);
        return c;
    };

    auto columnOf = [&](const Name& n) -> const Column& {
        // A column of the target, optionally qualified by its alias or name.
        const QString col = n.parts.back();
        bool qualifierOk = n.parts.size() == 1 ||
                           (n.parts.size() == 2 && n.parts[0] == src.alias) ||
                           (n.parts.size() == 3 && !src.hasAlias && n.parts[0] == src.schema &&
                            n.parts[1] == src.table);
        if (qualifierOk)
            for (const Column& c : scope.sources[0].cols)
                if (c.name == col)
                    return c;
        invalidIdentifier(n);
    };

    switch (s->kind) {
    case SK::Insert: {
        std::vector<const Column*> targets;
        if (s->columns.empty()) {
            for (const Column& c : scope.sources[0].cols)
                targets.push_back(&c);
        } else {
            for (const Name& n : s->columns)
                targets.push_back(&columnOf(n));
        }
        QStringList names;
        for (const Column* c : targets)
            names << quote(c->sqlName);
        QString head = QStringLiteral("INSERT INTO %1 (%2) ")
                           .arg(quote(t->stored), names.join(QStringLiteral(", ")));
        if (!s->values.empty()) {
            QStringList rows;
            for (const auto& row : s->values) {
                if (row.size() < targets.size())
                    failPlain(947, QStringLiteral("not enough values"));
                if (row.size() > targets.size())
                    failPlain(913, QStringLiteral("too many values"));
                QStringList vals;
                Scope empty;
                for (size_t i = 0; i < row.size(); ++i) {
                    ExprContext c;
                    c.scope = &empty;
                    vals << stored(expr(row[i], c), *targets[i]).sql;
                }
                rows << QLatin1Char('(') + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            return head + QStringLiteral("VALUES ") + rows.join(QStringLiteral(", "));
        }
        SelectOut so = select(s->select, nullptr, false);
        if (so.cols.size() < targets.size())
            failPlain(947, QStringLiteral("not enough values"));
        if (so.cols.size() > targets.size())
            failPlain(913, QStringLiteral("too many values"));
        bool convert = false;
        QStringList vals;
        const QString sub = uniqueAlias(QStringLiteral("V"));
        for (size_t i = 0; i < so.cols.size(); ++i) {
            TranslatedExpr e =
                columnValue(so.cols[i], quote(sub) + QLatin1Char('.') + quote(so.cols[i].sqlName));
            TranslatedExpr c = stored(e, *targets[i]);
            convert = convert || c.sql != e.sql;
            vals << c.sql;
        }
        if (!convert)
            return head + so.sql;
        return head + QStringLiteral("SELECT %1 FROM (%2) AS %3")
                          .arg(vals.join(QStringLiteral(", ")), so.sql, quote(sub));
    }
    case SK::Update: {
        QStringList sets;
        for (const Assignment& a : s->sets) {
            const Column& target = columnOf(a.column);
            ExprContext c;
            c.scope = &scope;
            sets << quote(target.sqlName) + QStringLiteral(" = ") +
                        stored(expr(a.value, c), target).sql;
        }
        QString sql =
            QStringLiteral("UPDATE %1 AS %2 SET %3")
                .arg(quote(t->stored), quote(src.emitAlias), sets.join(QStringLiteral(", ")));
        if (s->where) {
            ExprContext c;
            c.scope = &scope;
            sql += QStringLiteral(" WHERE ") + condition(s->where, c).sql;
        }
        return sql;
    }
    case SK::Delete: {
        QString sql =
            QStringLiteral("DELETE FROM %1 AS %2").arg(quote(t->stored), quote(src.emitAlias));
        if (s->where) {
            ExprContext c;
            c.scope = &scope;
            sql += QStringLiteral(" WHERE ") + condition(s->where, c).sql;
        }
        return sql;
    }
    default:
        break;
    }
    fail(s->pos, 900, "invalid SQL statement");
}

void Translator::blockStep(Statement* s) {
    Translation::Step step;
    switch (s->kind) {
    case SK::Null:
        return;
    case SK::Commit:
        step.kind = Translation::Step::Kind::Commit;
        break;
    case SK::Rollback:
        step.kind = Translation::Step::Kind::Rollback;
        step.routine = s->role;
        break;
    case SK::Savepoint:
        step.kind = Translation::Step::Kind::Savepoint;
        step.routine = s->role;
        break;
    case SK::Insert:
    case SK::Update:
    case SK::Delete:
        params_.clear();
        paramSet_.clear();
        step.kind = Translation::Step::Kind::Sql;
        step.sql = dml(s);
        step.params = params_;
        break;
    case SK::Select:
        unimplemented(s->pos, QStringLiteral("SELECT in an anonymous block"));
    case SK::ProcedureCall: {
        const QString name = s->table.Joined();
        const ProcedureRoutine* r = routines_.FindProcedure(name);
        if (!r) {
            if (routines_.FindFunction(name))
                failAt(
                    s->pos, 6550,
                    QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(name));
            failAt(s->pos, 6550,
                   QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
        }
        const int given = static_cast<int>(s->args.size());
        const int max = static_cast<int>(r->params.size());
        if (given > max || given < max - r->optionalParams)
            failAt(s->pos, 6550,
                   QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'")
                       .arg(name));
        params_.clear();
        paramSet_.clear();
        step.kind = Translation::Step::Kind::Call;
        step.routine = r->name;
        QStringList args;
        Scope empty;
        for (int i = 0; i < given; ++i) {
            ExprContext c;
            c.scope = &empty;
            args << coerce(expr(s->args[i], c), r->params[i]).sql;
            step.argTypes.push_back(r->params[i]);
        }
        if (!args.isEmpty())
            step.sql = QStringLiteral("SELECT ") + args.join(QStringLiteral(", "));
        step.params = params_;
        break;
    }
    default:
        fail(s->pos, 900, "invalid SQL statement");
    }
    out_.steps.push_back(step);
}

} // namespace ora::translation
