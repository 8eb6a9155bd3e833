#include "oracle/Translator.h"

#include "oracle/Number.h"
#include "oracle/OraValue.h"
#include "oracle/Parser.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <set>

namespace ora {

using namespace ast;

QString RoutineSqlName(const QString& routine) {
    return QStringLiteral("R$") + routine.toUpper();
}

namespace {

// A translated expression.
struct TE {
    QString sql;
    OraType type = OraType::Unknown;
    bool null = false;     // the NULL literal (or '')
    bool literal = false;  // a literal value
    bool nonEmpty = false; // a text that can never be empty or null
    // NUMBER only: digits before and after the point the value can have (-1:
    // not known), and whether it is always an INTEGER or REAL for SQLite
    // (whose own comparisons then order it right; see Number.h).
    int intDigits = -1, scale = -1;
    bool narrow = false;
    QString numText; // a numeric literal: Oracle's text of its value
};

// SQLite orders the value itself (comparisons, ORDER BY, MIN/MAX).
bool ordersNatively(const TE& e) {
    if (e.type != OraType::Number || e.null || e.narrow)
        return true;
    return e.intDigits >= 0 && e.scale >= 0 &&
           ((e.scale == 0 && e.intDigits <= 18) || e.intDigits + e.scale <= 15);
}

// A double holds every value exactly (15 significant digits at most).
bool fitsDouble(const TE& e) {
    if (e.type != OraType::Number || e.null)
        return true;
    return e.intDigits >= 0 && e.scale >= 0 && e.intDigits + e.scale <= 15;
}

// The bounds of a value that is one of several (NVL, CASE, DECODE ...).
void mergeBounds(TE& into, const std::vector<const TE*>& parts) {
    if (into.type != OraType::Number)
        return;
    int digits = 0, scale = 0;
    bool known = true, narrow = true;
    for (const TE* p : parts) {
        if (p->null)
            continue;
        if (p->type != OraType::Number || p->intDigits < 0 || p->scale < 0)
            known = false;
        else {
            digits = std::max(digits, p->intDigits);
            scale = std::max(scale, p->scale);
        }
        narrow = narrow && (p->type == OraType::Number && ordersNatively(*p));
    }
    into.intDigits = known ? digits : -1;
    into.scale = known ? scale : -1;
    into.narrow = narrow;
}

TE ofType(OraType t) {
    TE e;
    e.type = t;
    return e;
}

struct Col {
    QString name;    // Oracle name
    QString sqlName; // name in the emitted SQL
    OraType type = OraType::Unknown;
    const CatalogColumn* catalog = nullptr; // a table's column
    int intDigits = -1, scale = -1;         // as TE
    bool narrow = false;
    bool nullLiteral = false; // a bare NULL: its type comes from the other branches
};

// A table's column, with the bounds of its NUMBER(p,s).
Col tableColumn(const CatalogColumn& c) {
    Col col{c.name, c.stored, c.type, &c};
    if (c.type == OraType::Number && c.precision > 0) {
        const int scale = std::max(c.scale, 0);
        col.intDigits = std::max(c.precision - c.scale, 0);
        col.scale = scale;
    }
    return col;
}

TE columnValue(const Col& c, QString sql) {
    TE t;
    t.sql = std::move(sql);
    t.type = c.type;
    t.intDigits = c.intDigits;
    t.scale = c.scale;
    t.narrow = c.narrow;
    return t;
}

// The translated body of an inline view that is a plain join of tables
// (SELECT ... FROM tables WHERE conditions, nothing grouped, numbered, ordered
// or windowed): what an outer join to it needs to join its tables one by one.
struct PlainBody {
    struct Table {
        QString emitAlias;
        QString fromSql;
        const CatalogTable* table = nullptr;
    };
    std::vector<Table> tables; // in written order
    QStringList conds;         // the WHERE conjuncts
    QStringList items;         // the select list's expressions, in output order
};

struct Source {
    FromItem* item = nullptr;
    const CatalogTable* catalog = nullptr;  // a table or view of the catalog
    std::shared_ptr<const PlainBody> plain; // an inline view's body, when plain
    QString alias;                          // Oracle alias (alias, else the table's own name)
    QString schema;                         // schema part of the table name when written
    QString table;                          // table part
    bool hasAlias = false;
    QString emitAlias;
    QString fromSql; // "\"KORVU_VEN.PEDIDO\"" or "(SELECT ...)"
    std::vector<Col> cols;
    bool outer = false;
    QStringList on;
    std::set<int> drivers;
    int onPos = 0;
};

struct Scope {
    Scope* parent = nullptr;
    std::vector<Source> sources;
    bool aggregate = false;
    // Column references to replace once the block's text is complete: by
    // emitted alias, then column name, the text that stands for the column.
    QHash<QString, QHash<QString, QString>> replaced;
};

struct Conjunct {
    std::set<int> marked;
    std::set<int> refs;
    int markPos = 0;
};

// Where an expression stands, for what is allowed there.
struct Ctx {
    Scope* scope = nullptr;
    Conjunct* conj = nullptr; // a WHERE conjunct of scope, where (+) may appear
    bool inOrIn = false;
    bool aggregates = false; // group functions allowed
    bool windows = false;    // analytic functions allowed
    bool inAggregate = false;
    bool wantCondition =
        false; // a condition (WHERE, HAVING, ON, AND/OR/NOT, CASE WHEN) is expected here
};

bool isCondition(EK k) {
    switch (k) {
    case EK::Compare:
    case EK::And:
    case EK::Or:
    case EK::Not:
    case EK::IsNull:
    case EK::Between:
    case EK::InList:
    case EK::InQuery:
    case EK::Like:
    case EK::Exists:
        return true;
    default:
        return false;
    }
}

// What the group-by check needs to know of a translated node.
enum class Ref { None, LocalColumn, Aggregate };

struct Node {
    QString sql;
    Ref ref = Ref::None;
};

QString quote(const QString& name) {
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Reads the quoted name starting at sql[i] ('"'); moves i past it.
QString readQuoted(const QString& sql, qsizetype& i) {
    QString name;
    for (++i; i < sql.size(); ++i) {
        if (sql[i] == QLatin1Char('"')) {
            if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('"')) {
                name += QLatin1Char('"');
                ++i;
                continue;
            }
            ++i;
            break;
        }
        name += sql[i];
    }
    return name;
}

// Walks the text of a translated statement: for every qualified reference
// "A"."c" (outside string literals) calls visit(A, c) and puts in its place
// what visit returns, or leaves it when that is null. The translation writes
// every column it qualifies this way and gives every alias its own name, so
// a qualifier names one table of the statement.
QString visitReferences(const QString& sql,
                        const std::function<QString(const QString&, const QString&)>& visit) {
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype start = i;
            for (++i; i < sql.size(); ++i)
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('\'')) {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            out += QStringView(sql).mid(start, i - start);
            continue;
        }
        if (c != QLatin1Char('"')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype start = i;
        const QString qualifier = readQuoted(sql, i);
        if (i + 1 < sql.size() && sql[i] == QLatin1Char('.') && sql[i + 1] == QLatin1Char('"')) {
            qsizetype j = i + 1;
            const QString column = readQuoted(sql, j);
            const QString replacement = visit(qualifier, column);
            if (!replacement.isNull()) {
                out += replacement;
                i = j;
                continue;
            }
        }
        out += QStringView(sql).mid(start, i - start);
    }
    return out;
}

// The qualifiers the column references of a translated text use.
QSet<QString> qualifiersOf(const QString& sql) {
    QSet<QString> used;
    visitReferences(sql, [&](const QString& q, const QString&) {
        used.insert(q);
        return QString();
    });
    return used;
}

QString literal(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    // SQLite reads statement text up to a NUL: a NUL inside a literal is
    // spelled as char(0).
    if (s.contains(QChar(0)))
        return QStringLiteral("('") + s.replace(QChar(0), QStringLiteral("' || char(0) || '")) +
               QStringLiteral("')");
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString foldAscii(const QString& s) {
    return s.toLower();
}

const char* typeWord(OraType t) {
    switch (t) {
    case OraType::Number:
        return "NUMBER";
    case OraType::Text:
        return "CHAR";
    case OraType::Date:
        return "DATE";
    case OraType::Blob:
        return "BLOB";
    case OraType::Unknown:
        break;
    }
    return "NULL";
}

class Translator {
public:
    Translator(ParsedStatement& p, Catalog& catalog, const RoutineRegistry& routines,
               const ParamTypes& params, Translation& out)
        : p_(p), catalog_(catalog), routines_(routines), paramTypes_(params), out_(out) {}

    void Run() {
        Statement* s = p_.statement;
        switch (s->kind) {
        case SK::Select: {
            out_.kind = Translation::Kind::Query;
            queryOutput_ = true;
            SelectOut so = select(s->select, nullptr, true);
            out_.sql = so.sql;
            if (!s->select->block)
                out_.sql = compoundOutput(so);
            for (const Col& c : so.cols)
                out_.columns.push_back({c.name, c.type});
            out_.params = params_;
            break;
        }
        case SK::Insert:
        case SK::Update:
        case SK::Delete:
            out_.kind = Translation::Kind::Dml;
            out_.sql = dml(s);
            out_.params = params_;
            break;
        case SK::Block:
            out_.kind = Translation::Kind::Block;
            for (Statement* inner : s->body)
                blockStep(inner);
            break;
        case SK::SetRole:
            out_.kind = Translation::Kind::SetRole;
            out_.name = s->role;
            out_.value = s->password;
            out_.secret = true;
            break;
        case SK::Commit:
            out_.kind = Translation::Kind::Commit;
            break;
        case SK::Rollback:
            out_.kind = Translation::Kind::Rollback;
            out_.name = s->role;
            break;
        case SK::Savepoint:
            out_.kind = Translation::Kind::Savepoint;
            out_.name = s->role;
            break;
        case SK::AlterSession:
            out_.kind = Translation::Kind::AlterSession;
            out_.name = s->role;
            out_.value = s->password;
            break;
        case SK::CreateView: {
            out_.kind = Translation::Kind::CreateView;
            SelectOut so = select(s->select, nullptr, true);
            const QString name = s->table.Joined();
            out_.name = name;
            addAccess(name, Privilege::CreateView);
            for (const Col& c : so.cols)
                out_.columns.push_back({c.name, c.type});
            if (!params_.empty())
                failAt(s->pos, 1027,
                       QStringLiteral("bind variables not allowed for data definition operations"));
            out_.sql = QStringLiteral("CREATE VIEW %1 AS %2").arg(quote(name), so.sql);
            if (s->orReplace)
                out_.value = QStringLiteral("OR REPLACE");
            break;
        }
        case SK::ProcedureCall:
        case SK::Null:
            fail(s->pos, 900, "invalid SQL statement");
        }
    }

private:
    struct SelectOut {
        QString sql;
        std::vector<Col> cols;
        bool limited = false;                   // ends with LIMIT
        std::shared_ptr<const PlainBody> plain; // when asked for and the block is plain
    };

    ParsedStatement& p_;
    Catalog& catalog_;
    const RoutineRegistry& routines_;
    const ParamTypes& paramTypes_;
    Translation& out_;
    std::vector<QString> params_;
    QSet<QString> paramSet_;
    bool queryOutput_ = false; // the statement is a query: its numbers go out to the caller
    QSet<QString> usedAliases_;
    QSet<QString> routineSet_;
    bool wantPlain_ = false; // the next block is an inline view's body: say whether it is plain

    // --- errors -------------------------------------------------------------

    [[noreturn]] void fail(int pos, int code, const char* text) const {
        failAt(pos, code, QString::fromUtf8(text));
    }
    [[noreturn]] void failAt(int pos, int code, const QString& text) const {
        RaiseOracleError(code, QStringLiteral("%1 (%2)").arg(text, Where(p_.sql, pos)));
    }
    // Oracle's own message, without a place: what Oracle itself says.
    [[noreturn]] void failPlain(int code, const QString& text) const {
        RaiseOracleError(code, text);
    }
    [[noreturn]] void unimplemented(int pos, const QString& what) const {
        failAt(pos, 3001, QStringLiteral("unimplemented feature: %1").arg(what));
    }
    [[noreturn]] void invalidIdentifier(const Name& n) const {
        QStringList parts;
        for (const QString& part : n.parts)
            parts << QLatin1Char('"') + part + QLatin1Char('"');
        failPlain(904, parts.join(QLatin1Char('.')) + QStringLiteral(": invalid identifier"));
    }
    [[noreturn]] void inconsistent(OraType expected, OraType got) const {
        failPlain(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                           .arg(QLatin1String(typeWord(expected)), QLatin1String(typeWord(got))));
    }

    // --- helpers --------------------------------------------------------------

    QString uniqueAlias(const QString& wanted) {
        QString base = wanted.isEmpty() ? QStringLiteral("T") : wanted;
        QString a = base;
        int n = 1;
        while (usedAliases_.contains(foldAscii(a)))
            a = QStringLiteral("%1#%2").arg(base).arg(++n);
        usedAliases_.insert(foldAscii(a));
        return a;
    }

    void addAccess(const QString& object, Privilege privilege) {
        const ObjectAccess a{object, privilege};
        if (std::find(out_.access.begin(), out_.access.end(), a) == out_.access.end())
            out_.access.push_back(a);
    }

    // A compound query's output: NUMBER columns that a double cannot hold
    // leave through ora_num_out, as a block's own do.
    QString compoundOutput(const SelectOut& so) {
        bool wrap = false;
        for (const Col& c : so.cols)
            wrap = wrap || (c.type == OraType::Number && !fitsDouble(columnValue(c, QString())));
        if (!wrap)
            return so.sql;
        const QString a = uniqueAlias(QStringLiteral("O"));
        QStringList cols;
        for (const Col& c : so.cols) {
            const QString ref = quote(a) + QLatin1Char('.') + quote(c.sqlName);
            cols << (c.type == OraType::Number && !fitsDouble(columnValue(c, QString()))
                         ? QStringLiteral("ora_num_out(%1)").arg(ref)
                         : ref) +
                        QStringLiteral(" AS ") + quote(c.sqlName);
        }
        return QStringLiteral("SELECT %1 FROM (%2) AS %3")
            .arg(cols.join(QStringLiteral(", ")), so.sql, quote(a));
    }

    void addParam(const QString& name) {
        if (!paramSet_.contains(name)) {
            paramSet_.insert(name);
            params_.push_back(name);
        }
    }

    QString routineCall(const FunctionRoutine* r) {
        if (!routineSet_.contains(r->name)) {
            routineSet_.insert(r->name);
            out_.routines.push_back(r->name);
        }
        return quote(RoutineSqlName(r->name));
    }

    // Converts to `target` as Oracle converts implicitly.
    TE coerce(const TE& e, OraType target) {
        if (target == OraType::Unknown || e.type == target)
            return e;
        if (e.null) {
            TE n = e;
            n.type = target;
            return n;
        }
        if (e.type == OraType::Unknown)
            return e;
        TE r;
        r.type = target;
        switch (target) {
        case OraType::Number:
            if (e.type == OraType::Text) {
                r.sql = QStringLiteral("ora_to_number(%1)").arg(e.sql);
                return r;
            }
            break;
        case OraType::Text:
            if (e.type == OraType::Number) {
                if (e.literal && !e.numText.isEmpty()) {
                    r.sql = literal(e.numText);
                    r.literal = r.nonEmpty = true;
                    return r;
                }
                r.sql = QStringLiteral("ora_num_text(%1)").arg(e.sql);
                r.nonEmpty = e.literal;
                return r;
            }
            if (e.type == OraType::Date) {
                r.sql = QStringLiteral("ora_date_text(%1)").arg(e.sql);
                return r;
            }
            break;
        case OraType::Date:
            if (e.type == OraType::Text) {
                r.sql = QStringLiteral("ora_to_date(%1)").arg(e.sql);
                return r;
            }
            break;
        case OraType::Blob:
        case OraType::Unknown:
            break;
        }
        inconsistent(target, e.type);
    }

    // The type both sides of a comparison are brought to.
    OraType comparisonType(const TE& a, const TE& b) {
        const OraType x = a.type, y = b.type;
        if (x == OraType::Unknown || y == OraType::Unknown || x == y)
            return x == OraType::Unknown ? y : x;
        auto pair = [&](OraType p, OraType q) { return (x == p && y == q) || (x == q && y == p); };
        if (pair(OraType::Number, OraType::Text))
            return OraType::Number;
        if (pair(OraType::Date, OraType::Text))
            return OraType::Date;
        inconsistent(x, y);
    }

    // Text of a value for concatenation and text functions.
    TE asText(const TE& e) {
        if (e.null || e.type == OraType::Text)
            return e;
        if (e.type == OraType::Unknown) {
            TE r;
            r.type = OraType::Text;
            r.sql = QStringLiteral("ora_text(%1)").arg(e.sql);
            return r;
        }
        if (e.type == OraType::Blob)
            inconsistent(OraType::Text, OraType::Blob);
        return coerce(e, OraType::Text);
    }

    TE asNumber(const TE& e) {
        if (e.null || e.type == OraType::Number || e.type == OraType::Unknown)
            return e;
        if (e.type == OraType::Text)
            return coerce(e, OraType::Number);
        inconsistent(OraType::Number, e.type);
    }

    // --- statements -----------------------------------------------------------

    const CatalogTable* table(const Name& n, int pos, Privilege privilege, bool* dual = nullptr) {
        if (dual)
            *dual = false;
        const QString key = n.Joined();
        if (const CatalogTable* t = catalog_.Find(key)) {
            addAccess(t->name, privilege);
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

    QString dml(Statement* s) {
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
        auto stored = [&](const TE& value, const Col& col) {
            TE c = coerce(value, col.type);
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

        auto columnOf = [&](const Name& n) -> const Col& {
            // A column of the target, optionally qualified by its alias or name.
            const QString col = n.parts.back();
            bool qualifierOk = n.parts.size() == 1 ||
                               (n.parts.size() == 2 && n.parts[0] == src.alias) ||
                               (n.parts.size() == 3 && !src.hasAlias && n.parts[0] == src.schema &&
                                n.parts[1] == src.table);
            if (qualifierOk)
                for (const Col& c : scope.sources[0].cols)
                    if (c.name == col)
                        return c;
            invalidIdentifier(n);
        };

        switch (s->kind) {
        case SK::Insert: {
            std::vector<const Col*> targets;
            if (s->columns.empty()) {
                for (const Col& c : scope.sources[0].cols)
                    targets.push_back(&c);
            } else {
                for (const Name& n : s->columns)
                    targets.push_back(&columnOf(n));
            }
            QStringList names;
            for (const Col* c : targets)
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
                        Ctx c;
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
                TE e = columnValue(so.cols[i],
                                   quote(sub) + QLatin1Char('.') + quote(so.cols[i].sqlName));
                TE c = stored(e, *targets[i]);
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
                const Col& target = columnOf(a.column);
                Ctx c;
                c.scope = &scope;
                sets << quote(target.sqlName) + QStringLiteral(" = ") +
                            stored(expr(a.value, c), target).sql;
            }
            QString sql =
                QStringLiteral("UPDATE %1 AS %2 SET %3")
                    .arg(quote(t->stored), quote(src.emitAlias), sets.join(QStringLiteral(", ")));
            if (s->where) {
                Ctx c;
                c.scope = &scope;
                sql += QStringLiteral(" WHERE ") + condition(s->where, c).sql;
            }
            return sql;
        }
        case SK::Delete: {
            QString sql =
                QStringLiteral("DELETE FROM %1 AS %2").arg(quote(t->stored), quote(src.emitAlias));
            if (s->where) {
                Ctx c;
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

    void blockStep(Statement* s) {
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
                    failAt(s->pos, 6550,
                           QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined")
                               .arg(name));
                failAt(s->pos, 6550,
                       QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
            }
            const int given = static_cast<int>(s->args.size());
            const int max = static_cast<int>(r->params.size());
            if (given > max || given < max - r->optionalParams)
                failAt(
                    s->pos, 6550,
                    QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'")
                        .arg(name));
            params_.clear();
            paramSet_.clear();
            step.kind = Translation::Step::Kind::Call;
            step.routine = r->name;
            QStringList args;
            Scope empty;
            for (int i = 0; i < given; ++i) {
                Ctx c;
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

    // --- queries --------------------------------------------------------------

    SelectOut select(Select* s, Scope* outer, bool top) {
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
            Col& l = left.cols[i];
            const Col& r = right.cols[i];
            const OraType a = l.nullLiteral ? OraType::Unknown : l.type;
            const OraType b = r.nullLiteral ? OraType::Unknown : r.type;
            if (a != OraType::Unknown && b != OraType::Unknown && a != b)
                failPlain(1790,
                          QStringLiteral(
                              "expression must have same datatype as corresponding expression"));
            if (l.nullLiteral) {
                l.type = r.type;
                l.intDigits = r.intDigits;
                l.scale = r.scale;
                l.narrow = r.narrow;
            } else if (a == OraType::Unknown) {
                l.type = b;
            } else if (!r.nullLiteral) {
                TE x = columnValue(l, QString()), y = columnValue(r, QString());
                TE merged = x;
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

    SelectOut compoundOperand(Select* s, Scope* outer) {
        SelectOut o = select(s, outer, false);
        const bool simple = s->block && s->orderBy.empty();
        if (simple)
            return o;
        // SQLite's compound members are plain SELECTs: wrap anything else.
        const QString a = uniqueAlias(QStringLiteral("U"));
        QStringList cols;
        for (const Col& c : o.cols)
            cols << quote(a) + QLatin1Char('.') + quote(c.sqlName) + QStringLiteral(" AS ") +
                        quote(c.sqlName);
        o.sql = QStringLiteral("SELECT %1 FROM (%2) AS %3")
                    .arg(cols.join(QStringLiteral(", ")), o.sql, quote(a));
        return o;
    }

    static QString orderSuffix(const OrderItem& o) {
        QString s = o.desc ? QStringLiteral(" DESC") : QString();
        const bool nullsFirst = o.nulls == 1 || (o.nulls == 0 && o.desc);
        s += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        return s;
    }

    Source source(FromItem* f) {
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

    static void flattenAnd(Expr* e, std::vector<Expr*>& out) {
        if (e->kind == EK::And) {
            for (Expr* a : e->args)
                flattenAnd(a, out);
        } else {
            out.push_back(e);
        }
    }

    // ROWNUM <= n, ROWNUM < n, ROWNUM = 1 (and mirrored): a row limit.
    bool rownumLimit(Expr* e, Scope& scope, QString& limit) {
        if (e->kind != EK::Compare)
            return false;
        auto isRownum = [&](Expr* x) {
            if (x->kind != EK::Name || x->name.parts.size() != 1 || x->name.quoted[0] ||
                x->name.parts[0] != QLatin1String("ROWNUM"))
                return false;
            for (Scope* s = &scope; s; s = s->parent)
                for (const Source& src : s->sources)
                    for (const Col& c : src.cols)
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
        Ctx c;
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

    SelectOut block(QueryBlock* b, Scope* outer, bool top, const std::vector<OrderItem>& orderBy) {
        const bool wantPlain = wantPlain_;
        wantPlain_ = false; // not for the blocks inside this one
        Scope scope;
        scope.parent = outer;
        bool ansi = false;
        QStringList joinSql; // per source, the ANSI join text
        for (FromItem* f : b->from) {
            Source src = source(f);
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
                Ctx c;
                c.scope = &scope;
                j += QStringLiteral(" ON ") + condition(f->on, c).sql;
            }
            joinSql << j;
        }

        // WHERE: conjuncts, with (+) turning into LEFT JOIN ... ON.
        QStringList where;
        QString limit;
        if (b->where) {
            std::vector<Expr*> conjuncts;
            flattenAnd(b->where, conjuncts);
            for (Expr* e : conjuncts) {
                if (rownumLimit(e, scope, limit))
                    continue;
                Conjunct info;
                Ctx c;
                c.scope = &scope;
                c.conj = &info;
                const TE t = condition(e, c);
                if (info.marked.empty()) {
                    where << t.sql;
                    continue;
                }
                if (ansi)
                    fail(info.markPos, 25156,
                         "old style outer join (+) cannot be used with ANSI joins");
                if (info.marked.size() > 1)
                    fail(info.markPos, 1468,
                         "a predicate may reference only one outer-joined table");
                const int target = *info.marked.begin();
                Source& src = scope.sources[target];
                if (!src.outer)
                    src.onPos = e->pos;
                src.outer = true;
                src.on << t.sql;
                for (int r : info.refs)
                    if (r != target)
                        src.drivers.insert(r);
            }
        }
        if (!limit.isEmpty() && !orderBy.empty())
            unimplemented(b->pos, QStringLiteral("ROWNUM with ORDER BY in the same query block"));

        // Select list.
        struct Item {
            TE te;
            Expr* expr = nullptr;
            QString name;
            bool aliased = false; // named by an alias, which ORDER BY may use
        };
        std::vector<Item> items;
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
                    for (const Col& col : src.cols) {
                        Item it;
                        it.te = columnValue(col, quote(src.emitAlias) + QLatin1Char('.') +
                                                     quote(col.sqlName));
                        it.name = col.name;
                        items.push_back(it);
                    }
                }
                if (!found)
                    invalidIdentifier(si.starQualifier);
                continue;
            }
            Item it;
            Ctx c;
            c.scope = &scope;
            c.aggregates = true;
            c.windows = true;
            if (isCondition(si.expr->kind))
                fail(si.expr->pos, 923, "FROM keyword not found where expected");
            it.te = expr(si.expr, c);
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

        // GROUP BY and HAVING.
        QStringList groups;
        QSet<QString> groupSet;
        for (Expr* g : b->groupBy) {
            Ctx c;
            c.scope = &scope;
            const TE t = expr(g, c);
            // SQLite reads a whole number there as a column position; Oracle
            // groups by the constant. Any other key goes under a unary plus:
            // the same value and collation, but SQLite no longer walks an
            // index of the column in key order to group (a scan of the whole
            // table where the WHERE has a far narrower index to use), and
            // sorts the few rows it finds instead, as Oracle's hash grouping
            // would.
            groups << (t.literal && t.type == OraType::Number
                           ? QStringLiteral("(%1 + 0)").arg(t.sql)
                           : QStringLiteral("+(%1)").arg(t.sql));
            groupSet.insert(t.sql);
        }
        QString having;
        if (b->having) {
            Ctx c;
            c.scope = &scope;
            c.aggregates = true;
            having = condition(b->having, c).sql;
        }
        const bool grouped = !b->groupBy.empty() || scope.aggregate;
        b->aggregateOnly = scope.aggregate && b->groupBy.empty();

        // ORDER BY.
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
                const TE& item = items[static_cast<size_t>(position - 1)].te;
                order << (ordersNatively(item) ? QString::number(position)
                                               : QStringLiteral("ora_num_key(%1)").arg(item.sql)) +
                             orderSuffix(o);
                continue;
            }
            Ctx c;
            c.scope = &scope;
            c.aggregates = grouped;
            c.windows = true;
            const TE t = expr(o.expr, c);
            if (b->distinct) {
                bool selected = false;
                for (const Item& it : items)
                    selected = selected || it.te.sql == t.sql;
                if (!selected)
                    fail(o.expr->pos, 1791, "not a SELECTed expression");
            }
            if (grouped)
                groupCheck(o.expr, groupSet, b->groupBy.empty());
            order << (ordersNatively(t) ? t.sql : QStringLiteral("ora_num_key(%1)").arg(t.sql)) +
                         orderSuffix(o);
        }

        if (grouped) {
            for (const Item& it : items)
                if (it.expr)
                    groupCheck(it.expr, groupSet, b->groupBy.empty());
                else if (!groupSet.contains(it.te.sql))
                    failPlain(b->groupBy.empty() ? 937 : 979,
                              b->groupBy.empty()
                                  ? QStringLiteral("not a single-group group function")
                                  : QStringLiteral("not a GROUP BY expression"));
            if (b->having)
                groupCheck(b->having, groupSet, b->groupBy.empty());
        }

        // Output columns: Oracle names; emitted names unique inside a table expression.
        SelectOut out;
        QSet<QString> emitted;
        QStringList list;
        for (const Item& it : items) {
            Col col;
            col.name = it.name;
            col.nullLiteral = it.te.null && it.te.type == OraType::Unknown;
            col.type = col.nullLiteral ? OraType::Text : it.te.type;
            col.intDigits = it.te.intDigits;
            col.scale = it.te.scale;
            col.narrow = it.te.narrow;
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
            const bool wrap = top && queryOutput_ && !fitsDouble(it.te);
            list << (wrap ? QStringLiteral("ora_num_out(%1)").arg(it.te.sql) : it.te.sql) +
                        QStringLiteral(" AS ") + quote(sqlName);
        }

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
            !scope.aggregate && limit.isEmpty() && orderBy.empty() && scope.replaced.isEmpty()) {
            auto plain = std::make_shared<PlainBody>();
            bool ok = true;
            for (const Source& src : scope.sources) {
                ok = ok && src.catalog && !src.catalog->view && !src.outer;
                if (ok)
                    plain->tables.push_back({src.emitAlias, src.fromSql, src.catalog});
            }
            for (const Item& it : items) {
                ok = ok && rowIndependent(it.expr);
                plain->items << it.te.sql;
            }
            ok = ok && (!b->where || rowIndependent(b->where));
            plain->conds = where;
            if (ok)
                out.plain = plain;
        }
        return out;
    }

    // True when the expression's value for a row depends on that row alone:
    // no analytic function and no ROWNUM (subqueries are their own queries).
    static bool rowIndependent(const Expr* e) {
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
    QString joinedTableByTable(Scope& scope, const Source& s) {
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
                            if (e.alias == t.emitAlias && e.column == k &&
                                placed.contains(e.from)) {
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
            const QString conds =
                visitReferences(balanced(body.conds, QStringLiteral(" AND ")),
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
                     QStringLiteral(" IS NOT NULL AND ") +
                     keyConds[i].join(QStringLiteral(" AND "));
        }
        scope.replaced.insert(s.emitAlias, guarded);
        return joins;
    }

    QString fromClause(Scope& scope, const QStringList& joinSql, bool ansi, QStringList& where) {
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
                fail(scope.sources[0].onPos, 1416,
                     "two tables cannot be outer-joined to each other");
            }
        }
        for (int i = 0; i < n; ++i) {
            const Source& s = scope.sources[i];
            if (s.outer)
                continue;
            placed[i] = true;
            parts << s.fromSql + QStringLiteral(" AS ") + quote(s.emitAlias);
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

    // ORA-00979 / ORA-00937: every column of the query's own tables outside a
    // group function must be part of a GROUP BY expression.
    void groupCheck(Expr* e, const QSet<QString>& groups, bool noGroupBy) {
        if (!e)
            return;
        if (groups.contains(e->sql))
            return;
        if (e->ref == 2)
            return; // group function
        if (e->ref == 1)
            failPlain(noGroupBy ? 937 : 979,
                      noGroupBy ? QStringLiteral("not a single-group group function")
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

    // --- expressions ------------------------------------------------------------

    TE condition(Expr* e, Ctx& c) {
        Ctx inner = c;
        inner.wantCondition = true;
        return expr(e, inner);
    }

    // Oracle keeps conditions and values apart: no comparison where a value
    // goes, no value where a condition goes.
    TE expr(Expr* e, Ctx& c) {
        const bool isCond = isCondition(e->kind);
        if (c.wantCondition && !isCond)
            fail(e->pos, 920, "invalid relational operator");
        if (!c.wantCondition && isCond)
            fail(e->pos, 907, "missing right parenthesis");
        Ctx inner = c;
        inner.wantCondition = e->kind == EK::And || e->kind == EK::Or || e->kind == EK::Not;
        TE t = exprImpl(e, inner);
        e->sql = t.sql;
        return t;
    }

    TE exprImpl(Expr* e, Ctx& c) {
        switch (e->kind) {
        case EK::Null: {
            TE t;
            t.sql = QStringLiteral("NULL");
            t.null = true;
            t.literal = true;
            return t;
        }
        case EK::Number:
            return numberLiteral(e);
        case EK::String: {
            TE t;
            t.sql = literal(e->text);
            t.type = OraType::Text;
            t.literal = true;
            t.nonEmpty = true;
            return t;
        }
        case EK::Date:
            return dateLiteral(e);
        case EK::Bind:
            return bind(e);
        case EK::Name:
            return name(e, c);
        case EK::Star:
            fail(e->pos, 936, "missing expression");
        case EK::Neg:
        case EK::Pos: {
            TE a = asNumber(expr(e->args[0], c));
            if (e->kind == EK::Pos)
                return a;
            TE t = a;
            t.type = OraType::Number;
            t.literal = false;
            t.numText.clear();
            t.sql = ordersNatively(a) ? QStringLiteral("(- %1)").arg(a.sql)
                                      : QStringLiteral("ora_neg(%1)").arg(a.sql);
            return t;
        }
        case EK::Arith:
            return arith(e, c);
        case EK::Concat: {
            std::vector<TE> parts;
            for (Expr* a : e->args)
                parts.push_back(expr(a, c));
            return concat(parts);
        }
        case EK::Compare: {
            TE a = expr(e->args[0], c);
            TE b = expr(e->args[1], c);
            const OraType ct = comparisonType(a, b);
            TE t;
            t.type = OraType::Number;
            t.sql = compare(coerce(a, ct), e->text, coerce(b, ct));
            return t;
        }
        case EK::And:
        case EK::Or: {
            Ctx inner = c;
            if (e->kind == EK::Or)
                inner.inOrIn = true;
            QStringList parts;
            for (Expr* a : e->args)
                parts << expr(a, inner).sql;
            TE t;
            t.type = OraType::Number;
            t.sql = balanced(parts,
                             e->kind == EK::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
            return t;
        }
        case EK::Not: {
            TE t;
            t.type = OraType::Number;
            t.sql = QStringLiteral("(NOT %1)").arg(expr(e->args[0], c).sql);
            return t;
        }
        case EK::IsNull: {
            TE t;
            t.type = OraType::Number;
            t.sql =
                QStringLiteral("(%1 IS %2NULL)")
                    .arg(expr(e->args[0], c).sql, e->negated ? QStringLiteral("NOT ") : QString());
            return t;
        }
        case EK::Between: {
            TE x = expr(e->args[0], c);
            TE lo = expr(e->args[1], c);
            TE hi = expr(e->args[2], c);
            const OraType t1 = comparisonType(x, lo);
            const OraType t2 = comparisonType(x, hi);
            TE t;
            t.type = OraType::Number;
            const bool exactOrder =
                t1 == OraType::Number && t2 == OraType::Number &&
                (!ordersNatively(coerce(x, t1)) || !ordersNatively(coerce(lo, t1)) ||
                 !ordersNatively(coerce(hi, t2)));
            if (exactOrder) {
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
        case EK::InList: {
            Ctx inner = c;
            inner.inOrIn = true;
            if (e->args[0]->kind == EK::Tuple)
                unimplemented(e->pos, QStringLiteral("IN with a list of tuples"));
            TE x = expr(e->args[0], inner);
            std::vector<TE> values;
            OraType ct = x.type;
            for (size_t i = 1; i < e->args.size(); ++i) {
                values.push_back(expr(e->args[i], inner));
                ct = comparisonType(ofType(ct), values.back());
            }
            QStringList list;
            for (const TE& v : values)
                list << coerce(v, ct).sql;
            TE t;
            t.type = OraType::Number;
            t.sql = QStringLiteral("(%1 %2IN (%3))")
                        .arg(coerce(x, ct).sql, e->negated ? QStringLiteral("NOT ") : QString(),
                             list.join(QStringLiteral(", ")));
            return t;
        }
        case EK::InQuery: {
            Ctx inner = c;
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
            TE t;
            t.type = OraType::Number;
            t.sql = QStringLiteral("(%1 %2IN (%3))")
                        .arg(left, e->negated ? QStringLiteral("NOT ") : QString(), so.sql);
            return t;
        }
        case EK::Like: {
            TE x = asText(expr(e->args[0], c));
            TE pattern = asText(expr(e->args[1], c));
            TE t;
            t.type = OraType::Number;
            t.sql = QStringLiteral("(%1 %2LIKE %3")
                        .arg(x.sql, e->negated ? QStringLiteral("NOT ") : QString(), pattern.sql);
            if (e->args.size() > 2) {
                TE esc = asText(expr(e->args[2], c));
                t.sql += QStringLiteral(" ESCAPE ") + esc.sql;
            }
            t.sql += QLatin1Char(')');
            return t;
        }
        case EK::Exists: {
            SelectOut so = select(e->sub, c.scope, false);
            TE t;
            t.type = OraType::Number;
            t.sql = QStringLiteral("(EXISTS (%1))").arg(so.sql);
            return t;
        }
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
        case EK::Extract: {
            TE d = expr(e->args[0], c);
            static const QSet<QString> fields = {
                QStringLiteral("YEAR"), QStringLiteral("MONTH"),  QStringLiteral("DAY"),
                QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
            if (!fields.contains(e->text))
                fail(e->pos, 907, "missing right parenthesis");
            if (d.type != OraType::Date && d.type != OraType::Unknown)
                coerce(d, OraType::Date);
            TE t;
            t.type = OraType::Number;
            t.sql =
                QStringLiteral("ora_extract('%1', %2)").arg(e->text, coerce(d, OraType::Date).sql);
            return t;
        }
        case EK::Trim: {
            TE s = asText(expr(e->args[0], c));
            QString fn = e->text == QLatin1String("LEADING")    ? QStringLiteral("ltrim")
                         : e->text == QLatin1String("TRAILING") ? QStringLiteral("rtrim")
                                                                : QStringLiteral("trim");
            TE t;
            t.type = OraType::Text;
            if (e->args.size() > 1) {
                TE ch = asText(expr(e->args[1], c));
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
        }
        fail(e->pos, 936, "missing expression");
    }

    // a op b, both of one type; numbers SQLite cannot order are compared
    // exactly (equality needs no help: each number has one form).
    static QString compare(const TE& a, const QString& op, const TE& b) {
        const bool ordering = op != QLatin1String("=") && op != QLatin1String("<>");
        if (ordering && a.type == OraType::Number && b.type == OraType::Number &&
            (!ordersNatively(a) || !ordersNatively(b)))
            return QStringLiteral("(ora_cmp(%1, %2) %3 0)").arg(a.sql, b.sql, op);
        return QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql);
    }

    // parts joined by sep as a balanced tree of parentheses: SQLite's
    // expression tree stays shallow for thousands of terms.
    static QString balanced(const QStringList& parts, const QString& sep) {
        if (parts.size() <= 16)
            return QLatin1Char('(') + parts.join(sep) + QLatin1Char(')');
        const qsizetype half = parts.size() / 2;
        return QLatin1Char('(') + balanced(parts.mid(0, half), sep) + sep +
               balanced(parts.mid(half), sep) + QLatin1Char(')');
    }

    // How SQLite gets a number's one form (see Number.h) from statement text.
    static QString sqlNumber(const Number& n) {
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

    static void setBounds(TE& t, const Number& n) {
        std::string digits;
        int pointExp = 0;
        n.Decompose(digits, pointExp);
        t.intDigits = std::max(0, pointExp);
        t.scale = std::max(0, static_cast<int>(digits.size()) - pointExp);
        t.narrow = n.FitsNative();
    }

    TE numberLiteral(Expr* e) {
        Number n;
        if (!Number::Parse(e->text, n))
            fail(e->pos, 1722, "invalid number");
        TE t;
        t.type = OraType::Number;
        t.literal = true;
        t.nonEmpty = true;
        t.numText = n.ToText();
        t.sql = sqlNumber(n);
        setBounds(t, n);
        return t;
    }

    TE dateLiteral(Expr* e) {
        const bool timestamp =
            !e->name.parts.empty() && e->name.parts[0] == QLatin1String("TIMESTAMP");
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
        TE t;
        t.sql = QString::number(seconds);
        t.type = OraType::Date;
        t.literal = true;
        return t;
    }

    TE bind(Expr* e) {
        const QString& n = e->text;
        for (QChar ch : n)
            if (!(ch.isLetterOrNumber() || ch == QLatin1Char('_')) || ch.unicode() > 127)
                unimplemented(e->pos, QStringLiteral("bind variable name %1").arg(n));
        addParam(n);
        TE t;
        t.type = paramTypes_.value(n, OraType::Unknown);
        t.sql = QLatin1Char(':') + n;
        t.narrow = true; // numbers are bound in their one form (see Number.h)
        if (t.type == OraType::Text)
            t.sql = QStringLiteral("NULLIF(%1, '')").arg(t.sql); // Oracle has no empty text
        return t;
    }

    // A column, a pseudo-column or a routine without arguments.
    TE name(Expr* e, Ctx& c) {
        const Name& n = e->name;
        const int parts = static_cast<int>(n.parts.size());
        int depth = 0;
        for (Scope* s = c.scope; s; s = s->parent, ++depth) {
            const Source* found = nullptr;
            int foundIndex = -1;
            const Col* col = nullptr;
            for (size_t i = 0; i < s->sources.size(); ++i) {
                const Source& src = s->sources[i];
                bool qualifies = false;
                if (parts == 1)
                    qualifies = true;
                else if (parts == 2)
                    qualifies = n.parts[0] == src.alias;
                else if (parts == 3)
                    qualifies =
                        !src.hasAlias && n.parts[0] == src.schema && n.parts[1] == src.table;
                if (!qualifies)
                    continue;
                const Col* match = nullptr;
                for (const Col& cc : src.cols)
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
            TE t =
                columnValue(*col, quote(found->emitAlias) + QLatin1Char('.') + quote(col->sqlName));
            e->isColumn = true;
            if (depth == 0)
                e->ref = 1;
            if (e->outerJoin) {
                if (!c.conj || depth != 0)
                    fail(e->pos, depth != 0 ? 1705 : 30563,
                         depth != 0 ? "an outer join cannot be specified on a correlation column"
                                    : "outer join operator (+) is not allowed here");
                if (c.inOrIn)
                    fail(e->pos, 1719,
                         "outer join operator (+) not allowed in operand of OR or IN");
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
            TE t;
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
                return t;
            }
            if (w == QLatin1String("UID")) {
                t.sql = QStringLiteral("0");
                t.type = OraType::Number;
                return t;
            }
            if (w == QLatin1String("ROWNUM") || w == QLatin1String("ROWID") ||
                w == QLatin1String("LEVEL") || w == QLatin1String("NEXTVAL") ||
                w == QLatin1String("CURRVAL"))
                unimplemented(e->pos, w);
        }
        if (parts >= 2 && !n.quoted.back() &&
            (n.parts.back() == QLatin1String("NEXTVAL") ||
             n.parts.back() == QLatin1String("CURRVAL")))
            unimplemented(e->pos, QStringLiteral("sequences"));
        if (const FunctionRoutine* r = routines_.FindFunction(n.Joined())) {
            checkArity(r, 0, e->pos);
            TE t;
            t.sql = routineCall(r) + QStringLiteral("()");
            t.type = r->result;
            return t;
        }
        invalidIdentifier(n);
    }

    void checkArity(const FunctionRoutine* r, int given, int pos) {
        const int max = static_cast<int>(r->params.size());
        if (given > max || given < max - r->optionalParams)
            failAt(pos, 6553,
                   QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'")
                       .arg(r->name.section(QLatin1Char('.'), -1)));
    }

    TE arith(Expr* e, Ctx& c) {
        std::vector<TE> terms;
        terms.reserve(e->args.size());
        for (Expr* a : e->args)
            terms.push_back(expr(a, c));
        const QString& ops = e->text;
        bool dates = false;
        for (const TE& t : terms) {
            if (t.type == OraType::Blob)
                inconsistent(OraType::Number, OraType::Blob);
            dates = dates || t.type == OraType::Date;
        }
        if (!dates)
            return numericChain(terms, ops);
        // Date arithmetic goes step by step, each step with its own type.
        TE acc = terms[0];
        for (size_t i = 1; i < terms.size(); ++i)
            acc = arithPair(acc, ops[static_cast<qsizetype>(i)], terms[i]);
        return acc;
    }

    // a op b where a or b may be a date.
    TE arithPair(const TE& a, QChar op, const TE& b) {
        TE t;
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
        const TE& d = da ? a : b;
        TE n = asNumber(da ? b : a);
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
    TE numericChain(std::vector<TE> terms, const QString& ops) {
        TE t;
        t.type = OraType::Number;
        bool unknown = false;
        for (TE& x : terms) {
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
        for (const TE& x : terms) {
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
                sql += QLatin1Char(' ') + ops[static_cast<qsizetype>(i)] + QLatin1Char(' ') +
                       terms[i].sql;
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
        for (const TE& x : terms)
            sqls << x.sql;
        t.sql = chainSql(sqls, ops);
        return t;
    }

    // ora_arith calls for a chain: sums and products regroup freely (chunks,
    // then the chunks' results, as a tree); a chain with quotients carries on
    // in order, a call per 98 terms, so SQLite takes some thousands of them.
    static QString chainSql(const QStringList& terms, const QString& ops) {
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
                    next << (group.size() == 1 ? group[0]
                                               : call(QString(group.size(), join), group));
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
    TE concat(const std::vector<TE>& parts) {
        TE t;
        t.type = OraType::Text;
        QStringList pieces;
        bool nonEmpty = false;
        for (const TE& p : parts) {
            if (p.null)
                continue;
            TE s = asText(p);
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

    TE caseExpr(Expr* e, Ctx& c) {
        TE operand;
        const bool simple = e->caseOperand != nullptr;
        if (simple)
            operand = expr(e->caseOperand, c);
        std::vector<TE> whens, thens;
        for (size_t i = 0; i + 1 < e->args.size(); i += 2) {
            whens.push_back(simple ? expr(e->args[i], c) : condition(e->args[i], c));
            thens.push_back(expr(e->args[i + 1], c));
        }
        TE elseTe;
        if (e->elseExpr)
            elseTe = expr(e->elseExpr, c);
        OraType rt = OraType::Unknown;
        for (const TE& t : thens)
            if (!t.null && t.type != OraType::Unknown) {
                rt = t.type;
                break;
            }
        if (rt == OraType::Unknown && e->elseExpr && !elseTe.null)
            rt = elseTe.type;
        auto same = [&](const TE& t) {
            if (!t.null && t.type != OraType::Unknown && rt != OraType::Unknown && t.type != rt)
                inconsistent(rt, t.type);
            return t.sql;
        };
        OraType ct = operand.type;
        if (simple)
            for (const TE& w : whens)
                ct = comparisonType(ofType(ct), w);
        QString sql = QStringLiteral("(CASE");
        if (simple)
            sql += QLatin1Char(' ') + coerce(operand, ct).sql;
        for (size_t i = 0; i < whens.size(); ++i)
            sql += QStringLiteral(" WHEN ") + (simple ? coerce(whens[i], ct).sql : whens[i].sql) +
                   QStringLiteral(" THEN ") + same(thens[i]);
        if (e->elseExpr)
            sql += QStringLiteral(" ELSE ") + same(elseTe);
        sql += QStringLiteral(" END)");
        TE t;
        t.sql = sql;
        t.type = rt;
        std::vector<const TE*> parts;
        for (const TE& x : thens)
            parts.push_back(&x);
        if (e->elseExpr)
            parts.push_back(&elseTe);
        mergeBounds(t, parts);
        return t;
    }

    TE scalarSubquery(Expr* e, Ctx& c) {
        SelectOut so = select(e->sub, c.scope, false);
        if (so.cols.size() != 1)
            fail(e->pos, 913, "too many values");
        TE t = columnValue(so.cols[0], QString());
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

    TE cast(Expr* e, Ctx& c) {
        TE x = expr(e->args[0], c);
        const QString& type = e->text;
        const OraType target = TypeOfDeclared(type);
        if (target == OraType::Unknown || target == OraType::Blob)
            unimplemented(e->pos, QStringLiteral("CAST to %1").arg(type));
        TE t = x.null ? x : coerce(x, target);
        t.type = target;
        if (target == OraType::Number && e->castParams.size() == 2)
            t.sql = QStringLiteral("ora_round(%1, %2)").arg(t.sql).arg(e->castParams[1]);
        else if (target == OraType::Number &&
                 (type == QLatin1String("INTEGER") || type == QLatin1String("INT") ||
                  type == QLatin1String("SMALLINT")))
            t.sql = QStringLiteral("ora_round(%1, 0)").arg(t.sql);
        return t;
    }

    TE call(Expr* e, Ctx& c);
    TE builtin(Expr* e, Ctx& c, const QString& fn, bool& handled);
    TE aggregate(Expr* e, Ctx& c, const QString& fn);
    TE decode(Expr* e, Ctx& c);
    QString overClause(Over* o, Ctx& c);
};

TE Translator::call(Expr* e, Ctx& c) {
    const Name& n = e->name;
    if (n.parts.size() == 1 && !n.quoted[0]) {
        const QString& fn = n.parts[0];
        static const QSet<QString> aggregates = {QStringLiteral("COUNT"), QStringLiteral("SUM"),
                                                 QStringLiteral("AVG"), QStringLiteral("MIN"),
                                                 QStringLiteral("MAX")};
        static const QSet<QString> analytics = {
            QStringLiteral("ROW_NUMBER"),   QStringLiteral("RANK"),
            QStringLiteral("DENSE_RANK"),   QStringLiteral("NTILE"),
            QStringLiteral("LAG"),          QStringLiteral("LEAD"),
            QStringLiteral("FIRST_VALUE"),  QStringLiteral("LAST_VALUE"),
            QStringLiteral("PERCENT_RANK"), QStringLiteral("CUME_DIST")};
        if (aggregates.contains(fn) || analytics.contains(fn))
            return aggregate(e, c, fn);
        if (e->over)
            fail(e->over->pos, 30484, "OVER clause is not allowed for this function");
        if (e->distinct)
            fail(e->pos, 30482, "DISTINCT option not allowed for this function");
        if (fn == QLatin1String("DECODE"))
            return decode(e, c);
        bool handled = false;
        TE t = builtin(e, c, fn, handled);
        if (handled)
            return t;
    }
    if (const FunctionRoutine* r = routines_.FindFunction(n.Joined())) {
        if (e->over || e->distinct)
            fail(e->pos, 30484, "OVER clause is not allowed for this function");
        checkArity(r, static_cast<int>(e->args.size()), e->pos);
        QStringList args;
        for (size_t i = 0; i < e->args.size(); ++i)
            args << coerce(expr(e->args[i], c), r->params[i]).sql;
        TE t;
        t.sql =
            routineCall(r) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
        t.type = r->result;
        return t;
    }
    if (n.parts.size() == 1 && !n.quoted[0]) {
        static const QSet<QString> known = {QStringLiteral("LISTAGG"),
                                            QStringLiteral("REGEXP_LIKE"),
                                            QStringLiteral("REGEXP_SUBSTR"),
                                            QStringLiteral("REGEXP_REPLACE"),
                                            QStringLiteral("REGEXP_INSTR"),
                                            QStringLiteral("REGEXP_COUNT"),
                                            QStringLiteral("SYS_CONTEXT"),
                                            QStringLiteral("USERENV"),
                                            QStringLiteral("DUMP"),
                                            QStringLiteral("VSIZE"),
                                            QStringLiteral("SOUNDEX"),
                                            QStringLiteral("RAWTOHEX"),
                                            QStringLiteral("HEXTORAW"),
                                            QStringLiteral("TO_TIMESTAMP"),
                                            QStringLiteral("NUMTODSINTERVAL"),
                                            QStringLiteral("NUMTOYMINTERVAL"),
                                            QStringLiteral("XMLAGG"),
                                            QStringLiteral("STDDEV"),
                                            QStringLiteral("VARIANCE"),
                                            QStringLiteral("MEDIAN"),
                                            QStringLiteral("SYS_GUID"),
                                            QStringLiteral("ORA_HASH"),
                                            QStringLiteral("REMAINDER"),
                                            QStringLiteral("NANVL"),
                                            QStringLiteral("WIDTH_BUCKET"),
                                            QStringLiteral("TO_CLOB"),
                                            QStringLiteral("EMPTY_BLOB"),
                                            QStringLiteral("EMPTY_CLOB"),
                                            QStringLiteral("COLLECT"),
                                            QStringLiteral("CORR"),
                                            QStringLiteral("COVAR_POP"),
                                            QStringLiteral("PERCENTILE_CONT"),
                                            QStringLiteral("GROUPING"),
                                            QStringLiteral("RATIO_TO_REPORT"),
                                            QStringLiteral("TZ_OFFSET"),
                                            QStringLiteral("FROM_TZ"),
                                            QStringLiteral("NEW_TIME"),
                                            QStringLiteral("SESSIONTIMEZONE"),
                                            QStringLiteral("NLS_UPPER"),
                                            QStringLiteral("NLS_LOWER"),
                                            QStringLiteral("NLSSORT"),
                                            QStringLiteral("UNISTR"),
                                            QStringLiteral("ASCIISTR"),
                                            QStringLiteral("CONVERT"),
                                            QStringLiteral("TREAT"),
                                            QStringLiteral("XMLELEMENT"),
                                            QStringLiteral("JSON_VALUE"),
                                            QStringLiteral("LNNVL")};
        if (known.contains(n.parts[0]))
            unimplemented(e->pos, QStringLiteral("function %1").arg(n.parts[0]));
    }
    invalidIdentifier(n);
}

QString Translator::overClause(Over* o, Ctx& c) {
    Ctx inner = c;
    inner.windows = false;
    inner.conj = nullptr;
    QStringList parts;
    if (!o->partitionBy.empty()) {
        QStringList p;
        for (Expr* x : o->partitionBy)
            p << expr(x, inner).sql;
        parts << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
    }
    if (!o->orderBy.empty()) {
        QStringList p;
        for (const OrderItem& item : o->orderBy)
            p << expr(item.expr, inner).sql + orderSuffix(item);
        parts << QStringLiteral("ORDER BY ") + p.join(QStringLiteral(", "));
    }
    if (!o->frame.isEmpty())
        parts << o->frame;
    return QStringLiteral(" OVER (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

TE Translator::aggregate(Expr* e, Ctx& c, const QString& fn) {
    const bool window = e->over != nullptr;
    static const QSet<QString> analyticOnly = {
        QStringLiteral("ROW_NUMBER"),  QStringLiteral("RANK"),       QStringLiteral("DENSE_RANK"),
        QStringLiteral("NTILE"),       QStringLiteral("LAG"),        QStringLiteral("LEAD"),
        QStringLiteral("FIRST_VALUE"), QStringLiteral("LAST_VALUE"), QStringLiteral("PERCENT_RANK"),
        QStringLiteral("CUME_DIST")};
    if (!window && analyticOnly.contains(fn))
        fail(e->pos, 30484, "missing OVER clause for this function");
    if (window && !c.windows)
        fail(e->pos, 30483, "window functions are not allowed here");
    if (!window) {
        if (!c.aggregates)
            fail(e->pos, 934, "group function is not allowed here");
        if (c.inAggregate)
            fail(e->pos, 935, "group function is nested too deeply");
        c.scope->aggregate = true;
        e->ref = 2;
    }
    Ctx inner = c;
    inner.inAggregate = !window;
    inner.windows = false;
    inner.conj = nullptr;
    if (window)
        inner.aggregates = c.aggregates;
    TE t;
    t.type = OraType::Number;
    const QString distinct = e->distinct ? QStringLiteral("DISTINCT ") : QString();
    auto argCount = [&](size_t lo, size_t hi) {
        if (e->args.size() < lo)
            fail(e->pos, 938, "not enough arguments for function");
        if (e->args.size() > hi)
            fail(e->pos, 939, "too many arguments for function");
    };
    QString call;
    if (fn == QLatin1String("COUNT")) {
        argCount(1, 1);
        t.intDigits = 19;
        t.scale = 0;
        t.narrow = true;
        if (e->args[0]->kind == EK::Star) {
            if (e->distinct)
                fail(e->args[0]->pos, 936, "missing expression");
            call = QStringLiteral("count(*)");
        } else {
            call = QStringLiteral("count(%1%2)").arg(distinct, expr(e->args[0], inner).sql);
        }
    } else if (fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) {
        // Exact sums of NUMBER (SQLite's sum() is binary floating point).
        argCount(1, 1);
        call = QStringLiteral("ora_%1(%2%3)")
                   .arg(fn.toLower(), distinct, asNumber(expr(e->args[0], inner)).sql);
    } else if (fn == QLatin1String("MIN") || fn == QLatin1String("MAX")) {
        argCount(1, 1);
        TE x = expr(e->args[0], inner);
        t = x;
        t.literal = false;
        t.null = false;
        t.numText.clear();
        const bool exact = !window && !ordersNatively(x);
        call = QStringLiteral("%1%2(%3%4)")
                   .arg(exact ? QStringLiteral("ora_") : QString(), fn.toLower(), distinct, x.sql);
    } else if (fn == QLatin1String("ROW_NUMBER") || fn == QLatin1String("RANK") ||
               fn == QLatin1String("DENSE_RANK") || fn == QLatin1String("PERCENT_RANK") ||
               fn == QLatin1String("CUME_DIST")) {
        argCount(0, 0);
        call = fn.toLower() + QStringLiteral("()");
        if (fn != QLatin1String("PERCENT_RANK") && fn != QLatin1String("CUME_DIST")) {
            t.intDigits = 19;
            t.scale = 0;
            t.narrow = true;
        }
    } else if (fn == QLatin1String("NTILE")) {
        argCount(1, 1);
        call = QStringLiteral("ntile(%1)").arg(asNumber(expr(e->args[0], inner)).sql);
    } else if (fn == QLatin1String("LAG") || fn == QLatin1String("LEAD")) {
        argCount(1, 3);
        TE x = expr(e->args[0], inner);
        t.type = x.type;
        QStringList a{x.sql};
        if (e->args.size() > 1)
            a << asNumber(expr(e->args[1], inner)).sql;
        if (e->args.size() > 2)
            a << coerce(expr(e->args[2], inner), x.type).sql;
        call = fn.toLower() + QLatin1Char('(') + a.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else {
        argCount(1, 1);
        TE x = expr(e->args[0], inner);
        t.type = x.type;
        call = fn.toLower() + QLatin1Char('(') + x.sql + QLatin1Char(')');
    }
    t.sql = window ? call + overClause(e->over, c) : call;
    return t;
}

TE Translator::decode(Expr* e, Ctx& c) {
    if (e->args.size() < 3)
        fail(e->pos, 938, "not enough arguments for function");
    if (e->args.size() > 255)
        fail(e->pos, 939, "too many arguments for function");
    TE x = expr(e->args[0], c);
    std::vector<TE> searches, results;
    TE def;
    bool hasDefault = false;
    size_t i = 1;
    for (; i + 1 < e->args.size(); i += 2) {
        searches.push_back(expr(e->args[i], c));
        results.push_back(expr(e->args[i + 1], c));
    }
    if (i < e->args.size()) {
        def = expr(e->args[i], c);
        hasDefault = true;
    }
    // Compared as the first search value's type; the result has the first
    // result's type, text when that one is null.
    OraType ct =
        searches[0].null || searches[0].type == OraType::Unknown ? x.type : searches[0].type;
    comparisonType(x, ofType(ct));
    OraType rt = results[0].null ? OraType::Text : results[0].type;
    bool literalSearches = true;
    for (const TE& s : searches)
        literalSearches = literalSearches && s.literal && !s.null;
    QString sql = QStringLiteral("(CASE");
    const TE xc = coerce(x, ct);
    if (literalSearches)
        sql += QLatin1Char(' ') + xc.sql;
    for (size_t k = 0; k < searches.size(); ++k) {
        comparisonType(x, searches[k]);
        const TE s = coerce(searches[k], ct);
        QString cond;
        if (literalSearches)
            cond = s.sql;
        else if (s.null)
            cond = QStringLiteral("%1 IS NULL").arg(xc.sql);
        else
            cond = QStringLiteral("%1 IS %2").arg(xc.sql, s.sql);
        sql +=
            QStringLiteral(" WHEN ") + cond + QStringLiteral(" THEN ") + coerce(results[k], rt).sql;
    }
    if (hasDefault)
        sql += QStringLiteral(" ELSE ") + coerce(def, rt).sql;
    sql += QStringLiteral(" END)");
    TE t;
    t.sql = sql;
    t.type = rt;
    std::vector<TE> values;
    for (const TE& r : results)
        values.push_back(coerce(r, rt));
    if (hasDefault)
        values.push_back(coerce(def, rt));
    std::vector<const TE*> parts;
    for (const TE& v : values)
        parts.push_back(&v);
    mergeBounds(t, parts);
    return t;
}

TE Translator::builtin(Expr* e, Ctx& c, const QString& fn, bool& handled) {
    handled = true;
    const size_t n = e->args.size();
    auto count = [&](size_t lo, size_t hi) {
        if (n < lo)
            fail(e->pos, 938, "not enough arguments for function");
        if (n > hi)
            fail(e->pos, 939, "too many arguments for function");
    };
    std::vector<TE> a;
    auto args = [&](size_t lo, size_t hi) {
        count(lo, hi);
        for (Expr* x : e->args) {
            if (x->kind == EK::Star)
                fail(x->pos, 936, "missing expression");
            a.push_back(expr(x, c));
        }
    };
    auto callOf = [](const QString& name, const QStringList& list) {
        return name + QLatin1Char('(') + list.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    auto result = [](const QString& sql, OraType type) {
        TE t;
        t.sql = sql;
        t.type = type;
        return t;
    };
    // A whole number of at most 10 digits (lengths, positions, codes).
    auto whole = [](TE t) {
        t.intDigits = 10;
        t.scale = 0;
        t.narrow = true;
        return t;
    };
    auto intLiteral = [](const TE& t, qint64& v) {
        Number d;
        return t.literal && !t.null && Number::Parse(t.numText, d) && d.ToInt64(v);
    };

    if (fn == QLatin1String("NVL")) {
        args(2, 2);
        if (a[0].null)
            return a[1];
        const OraType t = a[0].type != OraType::Unknown ? a[0].type : a[1].type;
        const TE x = coerce(a[0], t), y = coerce(a[1], t);
        TE r = result(QStringLiteral("COALESCE(%1, %2)").arg(x.sql, y.sql), t);
        r.nonEmpty = a[1].nonEmpty && a[0].type == a[1].type;
        mergeBounds(r, {&x, &y});
        return r;
    }
    if (fn == QLatin1String("NVL2")) {
        args(3, 3);
        const OraType t = !a[1].null ? a[1].type : a[2].type;
        const TE x = coerce(a[1], t), y = coerce(a[2], t);
        TE r = result(QStringLiteral("(CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END)")
                          .arg(a[0].sql, x.sql, y.sql),
                      t);
        mergeBounds(r, {&x, &y});
        return r;
    }
    if (fn == QLatin1String("COALESCE")) {
        args(2, 1000);
        OraType t = OraType::Unknown;
        for (const TE& x : a)
            if (!x.null && x.type != OraType::Unknown) {
                t = x.type;
                break;
            }
        QStringList list;
        std::vector<const TE*> parts;
        for (const TE& x : a) {
            if (!x.null && x.type != OraType::Unknown && t != OraType::Unknown && x.type != t)
                inconsistent(t, x.type);
            list << x.sql;
            parts.push_back(&x);
        }
        TE r = result(callOf(QStringLiteral("COALESCE"), list), t);
        mergeBounds(r, parts);
        return r;
    }
    if (fn == QLatin1String("NULLIF")) {
        args(2, 2);
        if (a[0].null)
            fail(e->pos, 932, "inconsistent datatypes");
        const OraType t = comparisonType(a[0], a[1]);
        if (a[0].type != OraType::Unknown && a[1].type != OraType::Unknown &&
            a[0].type != a[1].type)
            inconsistent(a[0].type, a[1].type);
        return result(QStringLiteral("NULLIF(%1, %2)").arg(a[0].sql, coerce(a[1], t).sql),
                      a[0].type);
    }
    if (fn == QLatin1String("GREATEST") || fn == QLatin1String("LEAST")) {
        args(1, 1000);
        if (n == 1)
            return a[0];
        const OraType t = a[0].type;
        QStringList list;
        std::vector<TE> coerced;
        std::vector<const TE*> parts;
        bool exact = false;
        for (const TE& x : a) {
            coerced.push_back(coerce(x, t));
            list << coerced.back().sql;
            exact = exact || (t == OraType::Number && !ordersNatively(coerced.back()));
        }
        for (const TE& x : coerced)
            parts.push_back(&x);
        const bool greatest = fn == QLatin1String("GREATEST");
        TE r = result(
            callOf(exact ? (greatest ? QStringLiteral("ora_greatest") : QStringLiteral("ora_least"))
                         : (greatest ? QStringLiteral("max") : QStringLiteral("min")),
                   list),
            t);
        mergeBounds(r, parts);
        return r;
    }
    if (fn == QLatin1String("UPPER") || fn == QLatin1String("LOWER") ||
        fn == QLatin1String("INITCAP")) {
        args(1, 1);
        return result(QStringLiteral("ora_%1(%2)").arg(fn.toLower(), asText(a[0]).sql),
                      OraType::Text);
    }
    if (fn == QLatin1String("LENGTH") || fn == QLatin1String("LENGTHC")) {
        args(1, 1);
        return whole(result(QStringLiteral("length(%1)").arg(asText(a[0]).sql), OraType::Number));
    }
    if (fn == QLatin1String("LENGTHB")) {
        args(1, 1);
        return whole(result(QStringLiteral("length(CAST(%1 AS BLOB))").arg(asText(a[0]).sql),
                            OraType::Number));
    }
    if (fn == QLatin1String("SUBSTR") || fn == QLatin1String("SUBSTRC")) {
        args(2, 3);
        const TE s = asText(a[0]);
        const TE p = asNumber(a[1]);
        qint64 pv = 0, lv = 0;
        const bool simple =
            intLiteral(p, pv) && pv >= 1 && (n == 2 || (intLiteral(asNumber(a[2]), lv) && lv >= 1));
        if (simple)
            return result(
                n == 2
                    ? QStringLiteral("NULLIF(substr(%1, %2), '')").arg(s.sql).arg(pv)
                    : QStringLiteral("NULLIF(substr(%1, %2, %3), '')").arg(s.sql).arg(pv).arg(lv),
                OraType::Text);
        QStringList list{s.sql, p.sql};
        if (n == 3)
            list << asNumber(a[2]).sql;
        return result(callOf(QStringLiteral("ora_substr"), list), OraType::Text);
    }
    if (fn == QLatin1String("INSTR")) {
        args(2, 4);
        if (n == 2)
            return whole(
                result(QStringLiteral("instr(%1, %2)").arg(asText(a[0]).sql, asText(a[1]).sql),
                       OraType::Number));
        QStringList list{asText(a[0]).sql, asText(a[1]).sql};
        for (size_t i = 2; i < n; ++i)
            list << asNumber(a[i]).sql;
        return whole(result(callOf(QStringLiteral("ora_instr"), list), OraType::Number));
    }
    if (fn == QLatin1String("LTRIM") || fn == QLatin1String("RTRIM")) {
        args(1, 2);
        QStringList list{asText(a[0]).sql};
        if (n == 2)
            list << asText(a[1]).sql;
        return result(QStringLiteral("NULLIF(%1, '')").arg(callOf(fn.toLower(), list)),
                      OraType::Text);
    }
    if (fn == QLatin1String("LPAD") || fn == QLatin1String("RPAD")) {
        args(2, 3);
        QStringList list{asText(a[0]).sql, asNumber(a[1]).sql};
        if (n == 3)
            list << asText(a[2]).sql;
        return result(callOf(QStringLiteral("ora_") + fn.toLower(), list), OraType::Text);
    }
    if (fn == QLatin1String("REPLACE")) {
        args(2, 3);
        QStringList list;
        for (const TE& x : a)
            list << asText(x).sql;
        return result(callOf(QStringLiteral("ora_replace"), list), OraType::Text);
    }
    if (fn == QLatin1String("TRANSLATE")) {
        args(3, 3);
        QStringList list;
        for (const TE& x : a)
            list << asText(x).sql;
        return result(callOf(QStringLiteral("ora_translate"), list), OraType::Text);
    }
    if (fn == QLatin1String("CONCAT")) {
        args(2, 2);
        return concat(a);
    }
    if (fn == QLatin1String("CHR")) {
        args(1, 1);
        return result(QStringLiteral("NULLIF(char(%1), '')").arg(asNumber(a[0]).sql),
                      OraType::Text);
    }
    if (fn == QLatin1String("ASCII")) {
        args(1, 1);
        return whole(result(QStringLiteral("unicode(%1)").arg(asText(a[0]).sql), OraType::Number));
    }
    if (fn == QLatin1String("ABS")) {
        args(1, 1);
        const TE x = asNumber(a[0]);
        TE r = result(ordersNatively(x) ? QStringLiteral("abs(%1)").arg(x.sql)
                                        : QStringLiteral("ora_abs(%1)").arg(x.sql),
                      OraType::Number);
        mergeBounds(r, {&x});
        return r;
    }
    static const QSet<QString> math1 = {QStringLiteral("SIGN"),  QStringLiteral("CEIL"),
                                        QStringLiteral("FLOOR"), QStringLiteral("SQRT"),
                                        QStringLiteral("EXP"),   QStringLiteral("LN")};
    if (math1.contains(fn)) {
        args(1, 1);
        return result(QStringLiteral("ora_%1(%2)").arg(fn.toLower(), asNumber(a[0]).sql),
                      OraType::Number);
    }
    if (fn == QLatin1String("MOD") || fn == QLatin1String("POWER") || fn == QLatin1String("LOG")) {
        args(2, 2);
        return result(QStringLiteral("ora_%1(%2, %3)")
                          .arg(fn.toLower(), asNumber(a[0]).sql, asNumber(a[1]).sql),
                      OraType::Number);
    }
    if (fn == QLatin1String("BITAND")) {
        args(2, 2);
        return result(QStringLiteral("(CAST(%1 AS INTEGER) & CAST(%2 AS INTEGER))")
                          .arg(asNumber(a[0]).sql, asNumber(a[1]).sql),
                      OraType::Number);
    }
    if (fn == QLatin1String("ROUND") || fn == QLatin1String("TRUNC")) {
        args(1, 2);
        const QString lower = fn.toLower();
        if (a[0].type == OraType::Date) {
            if (n == 1 && fn == QLatin1String("TRUNC"))
                return result(QStringLiteral("(%1 - ((%1 % 86400) + 86400) % 86400)").arg(a[0].sql),
                              OraType::Date);
            QStringList list{a[0].sql};
            if (n == 2)
                list << asText(a[1]).sql;
            return result(callOf(QStringLiteral("ora_%1_date").arg(lower), list), OraType::Date);
        }
        const TE x = asNumber(a[0]);
        QStringList list{x.sql};
        qint64 places = 0;
        const bool literalPlaces = n == 1 || intLiteral(asNumber(a[1]), places);
        if (n == 2)
            list << asNumber(a[1]).sql;
        TE r = result(callOf(QStringLiteral("ora_") + lower, list), OraType::Number);
        if (literalPlaces && x.type == OraType::Number && x.intDigits >= 0 && x.scale >= 0) {
            // ROUND may carry into one more digit (9.99 -> 10).
            r.intDigits = x.intDigits + (fn == QLatin1String("ROUND") ? 1 : 0);
            r.scale = static_cast<int>(std::clamp<qint64>(places, 0, x.scale));
        }
        return r;
    }
    if (fn == QLatin1String("TO_NUMBER")) {
        args(1, 3);
        if (a[0].type == OraType::Number && n == 1)
            return a[0];
        QStringList list{asText(a[0]).sql};
        if (n >= 2)
            list << asText(a[1]).sql;
        return result(callOf(QStringLiteral("ora_to_number"), list), OraType::Number);
    }
    if (fn == QLatin1String("TO_CHAR")) {
        args(1, 3);
        const TE& x = a[0];
        if (x.null)
            return result(QStringLiteral("NULL"), OraType::Text);
        QStringList list{x.sql};
        if (n >= 2)
            list << asText(a[1]).sql;
        switch (x.type) {
        case OraType::Date:
            return result(callOf(QStringLiteral("ora_date_to_char"), list), OraType::Text);
        case OraType::Number:
            if (n == 1)
                return coerce(x, OraType::Text);
            return result(callOf(QStringLiteral("ora_num_to_char"), list), OraType::Text);
        case OraType::Text:
            if (n == 1)
                return x;
            list[0] = coerce(x, OraType::Number).sql;
            return result(callOf(QStringLiteral("ora_num_to_char"), list), OraType::Text);
        case OraType::Blob:
            inconsistent(OraType::Text, OraType::Blob);
        case OraType::Unknown:
            break;
        }
        return result(callOf(QStringLiteral("ora_to_char"), list), OraType::Text);
    }
    if (fn == QLatin1String("TO_DATE")) {
        args(1, 3);
        QString x;
        switch (a[0].type) {
        case OraType::Date:
            x = QStringLiteral("ora_date_text(%1)").arg(a[0].sql); // as Oracle: DATE to text first
            break;
        case OraType::Number:
            x = QStringLiteral("ora_num_text(%1)").arg(a[0].sql);
            break;
        case OraType::Blob:
            inconsistent(OraType::Date, OraType::Blob);
        default:
            x = a[0].sql;
            break;
        }
        QStringList list{x};
        if (n >= 2)
            list << asText(a[1]).sql;
        return result(callOf(QStringLiteral("ora_to_date"), list), OraType::Date);
    }
    if (fn == QLatin1String("ADD_MONTHS")) {
        args(2, 2);
        return result(QStringLiteral("ora_add_months(%1, %2)")
                          .arg(coerce(a[0], OraType::Date).sql, asNumber(a[1]).sql),
                      OraType::Date);
    }
    if (fn == QLatin1String("LAST_DAY")) {
        args(1, 1);
        return result(QStringLiteral("ora_last_day(%1)").arg(coerce(a[0], OraType::Date).sql),
                      OraType::Date);
    }
    if (fn == QLatin1String("NEXT_DAY")) {
        args(2, 2);
        return result(QStringLiteral("ora_next_day(%1, %2)")
                          .arg(coerce(a[0], OraType::Date).sql, asText(a[1]).sql),
                      OraType::Date);
    }
    if (fn == QLatin1String("MONTHS_BETWEEN")) {
        args(2, 2);
        return result(QStringLiteral("ora_months_between(%1, %2)")
                          .arg(coerce(a[0], OraType::Date).sql, coerce(a[1], OraType::Date).sql),
                      OraType::Number);
    }
    handled = false;
    return TE{};
}

} // namespace

std::shared_ptr<Translation> Translate(const QString& sql, Catalog& catalog,
                                       const RoutineRegistry& routines, const ParamTypes& params) {
    auto parsed = Parse(sql);
    auto out = std::make_shared<Translation>();
    Translator t(*parsed, catalog, routines, params, *out);
    t.Run();
    return out;
}

} // namespace ora
