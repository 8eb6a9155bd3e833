#include "oracle/Number.h"
#include "oracle/OraValue.h"
#include "oracle/Parser.h"
#include "oracle/Translator_p.h"

#include <algorithm>

namespace ora {

QString RoutineSqlName(const QString& routine) {
    return QStringLiteral("R$") + routine.toUpper();
}

std::shared_ptr<Translation> Translate(const QString& sql, Catalog& catalog,
                                       const RoutineRegistry& routines, const ParamTypes& params) {
    auto parsed = Parse(sql);
    auto out = std::make_shared<Translation>();
    translation::Translator t(*parsed, catalog, routines, params, *out);
    t.Run();
    return out;
}

namespace translation {

bool ordersNatively(const TranslatedExpr& e) {
    if (e.type != OraType::Number || e.null || e.narrow)
        return true;
    return e.intDigits >= 0 && e.scale >= 0 &&
           ((e.scale == 0 && e.intDigits <= 18) || e.intDigits + e.scale <= 15);
}

bool fitsDouble(const TranslatedExpr& e) {
    if (e.type != OraType::Number || e.null)
        return true;
    return e.intDigits >= 0 && e.scale >= 0 && e.intDigits + e.scale <= 15;
}

void mergeBounds(TranslatedExpr& into, const std::vector<const TranslatedExpr*>& parts) {
    if (into.type != OraType::Number)
        return;
    int digits = 0, scale = 0;
    bool known = true, narrow = true;
    for (const TranslatedExpr* p : parts) {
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

TranslatedExpr ofType(OraType t) {
    TranslatedExpr e;
    e.type = t;
    return e;
}

Column tableColumn(const CatalogColumn& c) {
    Column col{c.name, c.stored, c.type, &c};
    if (c.type == OraType::Number && c.precision > 0) {
        const int scale = std::max(c.scale, 0);
        col.intDigits = std::max(c.precision - c.scale, 0);
        col.scale = scale;
    }
    return col;
}

TranslatedExpr columnValue(const Column& c, QString sql) {
    TranslatedExpr t;
    t.sql = std::move(sql);
    t.type = c.type;
    t.intDigits = c.intDigits;
    t.scale = c.scale;
    t.narrow = c.narrow;
    return t;
}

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

QString quote(const QString& name) {
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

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

void Translator::Run() {
    Statement* s = p_.statement;
    switch (s->kind) {
    case SK::Select: {
        out_.kind = Translation::Kind::Query;
        queryOutput_ = true;
        SelectOut so = select(s->select, nullptr, true);
        out_.sql = so.sql;
        if (!s->select->block)
            out_.sql = compoundOutput(so);
        for (const Column& c : so.cols)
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
        for (const Column& c : so.cols)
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

QString Translator::uniqueAlias(const QString& wanted) {
    QString base = wanted.isEmpty() ? QStringLiteral("T") : wanted;
    QString a = base;
    int n = 1;
    while (usedAliases_.contains(foldAscii(a)))
        a = QStringLiteral("%1#%2").arg(base).arg(++n);
    usedAliases_.insert(foldAscii(a));
    return a;
}

void Translator::addAccess(const QString& object, Privilege privilege) {
    const ObjectAccess a{object, privilege};
    if (std::find(out_.access.begin(), out_.access.end(), a) == out_.access.end())
        out_.access.push_back(a);
}

void Translator::addParam(const QString& name) {
    if (!paramSet_.contains(name)) {
        paramSet_.insert(name);
        params_.push_back(name);
    }
}

QString Translator::routineCall(const FunctionRoutine* r) {
    if (!routineSet_.contains(r->name)) {
        routineSet_.insert(r->name);
        out_.routines.push_back(r->name);
    }
    return quote(RoutineSqlName(r->name));
}

// Converts to `target` as Oracle converts implicitly.
TranslatedExpr Translator::coerce(const TranslatedExpr& e, OraType target) {
    if (target == OraType::Unknown || e.type == target)
        return e;
    if (e.null) {
        TranslatedExpr n = e;
        n.type = target;
        return n;
    }
    if (e.type == OraType::Unknown)
        return e;
    TranslatedExpr r;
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
            // A whole number's text is the same in every session; a decimal
            // character is the session's when the statement runs.
            if (e.literal && !e.numText.isEmpty() && !e.numText.contains(QLatin1Char('.'))) {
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
OraType Translator::comparisonType(const TranslatedExpr& a, const TranslatedExpr& b) {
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
TranslatedExpr Translator::asText(const TranslatedExpr& e) {
    if (e.null || e.type == OraType::Text)
        return e;
    if (e.type == OraType::Unknown) {
        TranslatedExpr r;
        r.type = OraType::Text;
        r.sql = QStringLiteral("ora_text(%1)").arg(e.sql);
        return r;
    }
    if (e.type == OraType::Blob)
        inconsistent(OraType::Text, OraType::Blob);
    return coerce(e, OraType::Text);
}

TranslatedExpr Translator::asNumber(const TranslatedExpr& e) {
    if (e.null || e.type == OraType::Number || e.type == OraType::Unknown)
        return e;
    if (e.type == OraType::Text)
        return coerce(e, OraType::Number);
    inconsistent(OraType::Number, e.type);
}

} // namespace translation

} // namespace ora
