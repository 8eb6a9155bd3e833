#include "oracle/Dialect.h"

#include "oracle/Functions.h"
#include "oracle/OraValue.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace ora {

OraType TypeOfValue(const QVariant& v) {
    if (v.isNull())
        return OraType::Unknown;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return OraType::Text;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return OraType::Date;
    case QMetaType::QByteArray:
        return OraType::Blob;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return OraType::Number;
    default:
        return OraType::Unknown;
    }
}

ParamTypes TypesOf(const Binds& binds) {
    ParamTypes types;
    for (const auto& [name, value] : binds)
        types.insert(name.toUpper(), TypeOfValue(value));
    return types;
}

EDatabaseError OracleErrorFromSqlite(int rc, const QString& message) {
    if (const int code = OracleCodeOf(message))
        return EDatabaseError(message, code);
    auto after = [&](const char* prefix) {
        const int k = message.indexOf(QLatin1String(prefix));
        return k < 0 ? QString() : message.mid(k + static_cast<int>(strlen(prefix))).trimmed();
    };
    const int primary = rc & 0xff;
    if (message.contains(QLatin1String("parser stack overflow")) ||
        message.contains(QLatin1String("Expression tree is too large")))
        return OracleError(3001,
                           QStringLiteral("unimplemented feature: statement nested too deeply"));
    if (message.contains(QLatin1String("too many columns")))
        return OracleError(1792,
                           QStringLiteral("maximum number of columns in a table or view is 1000"));
    if (message.contains(QLatin1String("tables in a join")))
        return OracleError(3001, QStringLiteral("unimplemented feature: a join of more than 64 "
                                                "tables"));
    // Views read inside views are merged into one query, which SQLite caps.
    if (message.contains(QLatin1String("too many FROM clause terms")))
        return OracleError(3001, QStringLiteral("unimplemented feature: a query reading more than "
                                                "200 tables through its views"));
    if (message.contains(QLatin1String("too many terms in compound SELECT")))
        return OracleError(3001, QStringLiteral("unimplemented feature: a compound query of more "
                                                "than 500 queries"));
    if (message.contains(QLatin1String("no such table")) ||
        message.contains(QLatin1String("no such view")))
        return OracleError(942, QStringLiteral("table or view does not exist"));
    if (message.contains(QLatin1String("no such column")))
        return OracleError(
            904,
            QStringLiteral("\"%1\": invalid identifier").arg(after("no such column:").toUpper()));
    if (message.contains(QLatin1String("UNIQUE constraint failed")) ||
        rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return OracleError(1,
                           QStringLiteral("unique constraint (%1) violated").arg(after("failed:")));
    if (message.contains(QLatin1String("NOT NULL constraint failed"))) {
        QStringList parts = after("failed:").split(QLatin1Char('.'));
        for (QString& p : parts)
            p = QLatin1Char('"') + p + QLatin1Char('"');
        return OracleError(
            1400, QStringLiteral("cannot insert NULL into (%1)").arg(parts.join(QLatin1Char('.'))));
    }
    if (message.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return OracleError(2291,
                           QStringLiteral("integrity constraint violated - parent key not found"));
    if (message.contains(QLatin1String("CHECK constraint failed")))
        return OracleError(2290,
                           QStringLiteral("check constraint (%1) violated").arg(after("failed:")));
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OracleError(
            54,
            QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    case SQLITE_READONLY:
        return OracleError(16000, QStringLiteral("database open for read-only access"));
    case SQLITE_NOTADB:
        return OracleError(
            1157, QStringLiteral("cannot identify/lock data file - the file is not a database"));
    case SQLITE_CORRUPT:
        return OracleError(1578, QStringLiteral("ORACLE data block corrupted"));
    case SQLITE_INTERRUPT:
        return OracleError(1013, QStringLiteral("user requested cancel of current operation"));
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return OracleError(1114, QStringLiteral("IO error writing block to file"));
    case SQLITE_CANTOPEN:
        return OracleError(
            12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    case SQLITE_TOOBIG:
        return OracleError(1489, QStringLiteral("result of string concatenation is too long"));
    default:
        break;
    }
    return OracleError(600, QStringLiteral("internal error code, arguments: [sqlite], [%1], [%2]")
                                .arg(rc)
                                .arg(message));
}

Dialect::Dialect(sqlite3* db, const RoutineRegistry& routines)
    : db_(db), routines_(routines), session_(std::make_unique<SessionState>()),
      catalog_(std::make_unique<Catalog>(db)) {
    session_->db = db;
    InstallFunctions(db, session_.get());
}

Dialect::~Dialect() {
    sqlite3_finalize(dataVersion_);
    // The functions keep a pointer to the session: take them off the connection.
    for (auto it = installedRoutines_.constBegin(); it != installedRoutines_.constEnd(); ++it) {
        const QByteArray name = RoutineSqlName(it.key()).toUtf8();
        sqlite3_create_function_v2(db_, name.constData(), -1, SQLITE_UTF8, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    }
}

void Dialect::Logon(const QString& user, const QString& password) {
    session_->user = user.trimmed().toUpper();
    if (routines_.Logon())
        routines_.Logon()(*session_, password);
    ++rolesChanged_;
}

bool Dialect::InTransaction() const {
    return !sqlite3_get_autocommit(db_);
}

quint64 Dialect::rightsEpoch() {
    int dataVersion = -1;
    if (!dataVersion_)
        sqlite3_prepare_v2(db_, "PRAGMA main.data_version", -1, &dataVersion_, nullptr);
    if (dataVersion_) {
        if (sqlite3_step(dataVersion_) == SQLITE_ROW)
            dataVersion = sqlite3_column_int(dataVersion_, 0);
        sqlite3_reset(dataVersion_);
    }
    const qint64 changes = sqlite3_total_changes64(db_);
    if (dataVersion != dataVersionSeen_ || changes != changesSeen_ || rolesChanged_ != rolesSeen_ ||
        routines_.Generation() != generationSeen_) {
        dataVersionSeen_ = dataVersion;
        changesSeen_ = changes;
        rolesSeen_ = rolesChanged_;
        generationSeen_ = routines_.Generation();
        ++epoch_;
    }
    return epoch_;
}

void Dialect::BeforeRun(const Translation& t) {
    const RoutineRegistry::AccessHandler& access = routines_.Access();
    if (access && !t.access.empty()) {
        const quint64 epoch = rightsEpoch();
        session_->rightsEpoch = epoch;
        if (t.allowedEpoch != epoch) {
            for (const ObjectAccess& a : t.access)
                access(*session_, a.object, a.privilege);
            t.allowedEpoch = epoch;
        }
    }
    if (t.writes)
        beginWrite();
}

std::shared_ptr<const Translation> Dialect::Admit(const QString& sql, const ParamTypes& params) {
    std::shared_ptr<const Translation> t = Translate(sql, params);
    BeforeRun(*t);
    return t;
}

void Dialect::beginWrite() {
    if (sqlite3_get_autocommit(db_))
        exec("BEGIN IMMEDIATE");
}

void Dialect::commit() {
    if (!sqlite3_get_autocommit(db_))
        exec("COMMIT");
    savepoints_.clear();
}

void Dialect::rollback() {
    if (!sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
    savepoints_.clear();
}

void Dialect::setSavepoint(const QString& name) {
    beginWrite();
    const QString own = QStringLiteral("ora_savepoint_%1").arg(++savepointCounter_);
    exec(QStringLiteral("SAVEPOINT ") + own);
    for (auto it = savepoints_.begin(); it != savepoints_.end(); ++it)
        if (it->first == name) {
            savepoints_.erase(it);
            break;
        }
    savepoints_.emplace_back(name, own);
}

size_t Dialect::rollbackTo(const QString& name) {
    for (size_t i = savepoints_.size(); i-- > 0;) {
        if (savepoints_[i].first != name)
            continue;
        exec(QStringLiteral("ROLLBACK TO ") + savepoints_[i].second);
        savepoints_.resize(i + 1);
        return i;
    }
    RaiseOracleError(
        1086,
        QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(name));
}

namespace {

// The parameter types as text, in name order.
QString typesKey(const ParamTypes& params) {
    if (params.isEmpty())
        return {};
    std::vector<std::pair<QString, int>> list;
    list.reserve(static_cast<size_t>(params.size()));
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        list.emplace_back(it.key(), static_cast<int>(it.value()));
    std::sort(list.begin(), list.end());
    QString key;
    for (const auto& [name, type] : list)
        key += name + QLatin1Char('=') + QString::number(type) + QLatin1Char(';');
    return key;
}

bool sameText(const QString& a, const QString& b) {
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(),
                        static_cast<size_t>(a.size()) * sizeof(QChar)) == 0);
}

} // namespace

namespace {

// Where EXPLAIN PLAN leaves its lines for DBMS_XPLAN.DISPLAY: a table of the
// session's own, as Oracle's PLAN_TABLE is the session's business.
constexpr const char* kPlanOutputTable = "ORA$PLAN_OUTPUT";

// EXPLAIN PLAN [SET STATEMENT_ID = '...'] [INTO table] FOR statement: the
// statement's offset, or -1 for any other text.
qsizetype explainedStatement(const QString& sql) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*EXPLAIN\s+PLAN\s+(?:SET\s+STATEMENT_ID\s*=\s*'[^']*'\s*)?)"
                       R"((?:INTO\s+[\w$#."]+\s+)?FOR\s+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.capturedEnd() : -1;
}

// SELECT * FROM TABLE(DBMS_XPLAN.DISPLAY), with or without the call's
// parentheses and the schema.
bool isPlanDisplay(const QString& sql) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+TABLE\s*\(\s*(?:SYS\s*\.\s*)?DBMS_XPLAN\s*\.)"
                       R"(\s*DISPLAY\s*(?:\(\s*\))?\s*\)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

QString sqlText(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

void Dialect::ensurePlanTable() {
    exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS \"%1\" (LINE NUMBER(9), "
                        "PLAN_TABLE_OUTPUT VARCHAR2(4000))")
             .arg(QLatin1String(kPlanOutputTable)));
}

std::shared_ptr<const Translation> Dialect::explainPlan(const QString& statement) {
    std::shared_ptr<const Translation> inner = Translate(statement);
    if (inner->kind != Translation::Kind::Query && inner->kind != Translation::Kind::Dml)
        RaiseOracleError(900, QStringLiteral("invalid SQL statement"));
    ensureRoutines(*inner);
    QStringList lines{QStringLiteral("Statement as SQLite runs it:")};
    for (const QString& l : inner->sql.split(QLatin1Char('\n')))
        lines << QStringLiteral("  ") + l;
    lines << QString() << QStringLiteral("Plan:");
    // SQLite's plan as its own console draws it: each step under its parent.
    sqlite3_stmt* st = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + inner->sql).toUtf8();
    const int rc =
        sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        throw LastError(rc);
    }
    QHash<int, int> depth;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int id = sqlite3_column_int(st, 0);
        const int parent = sqlite3_column_int(st, 1);
        const int d = depth.value(parent, 0) + 1;
        depth.insert(id, d);
        lines << QString(2 * d, QLatin1Char(' ')) +
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    }
    sqlite3_finalize(st);

    ensurePlanTable();
    auto t = std::make_shared<Translation>();
    t->kind = Translation::Kind::Block;
    // Explaining needs the rights that running needs.
    t->access = inner->access;
    const QString table = QStringLiteral("temp.\"%1\"").arg(QLatin1String(kPlanOutputTable));
    Translation::Step clear;
    clear.sql = QStringLiteral("DELETE FROM ") + table;
    t->steps.push_back(clear);
    QStringList rows;
    for (int i = 0; i < lines.size(); ++i)
        rows << QStringLiteral("(%1, %2)").arg(i + 1).arg(sqlText(lines[i]));
    Translation::Step fill;
    fill.sql =
        QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, rows.join(QStringLiteral(", ")));
    t->steps.push_back(fill);
    return t;
}

std::shared_ptr<const Translation> Dialect::planDisplay() {
    ensurePlanTable();
    auto t = std::make_shared<Translation>();
    t->kind = Translation::Kind::Query;
    t->sql = QStringLiteral(
                 "SELECT PLAN_TABLE_OUTPUT FROM (SELECT LINE, PLAN_TABLE_OUTPUT FROM temp.\"%1\" "
                 "UNION ALL SELECT 0, 'Error: cannot fetch last explain plan from PLAN_TABLE' "
                 "WHERE NOT EXISTS (SELECT 1 FROM temp.\"%1\")) ORDER BY LINE")
                 .arg(QLatin1String(kPlanOutputTable));
    t->columns.push_back({QStringLiteral("PLAN_TABLE_OUTPUT"), OraType::Text});
    return t;
}

std::shared_ptr<const Translation> Dialect::Translate(const QString& sql,
                                                      const ParamTypes& params) {
    // The plan of a statement and its display are the session's, made anew
    // each time (never kept with the translations).
    if (const qsizetype at = explainedStatement(sql); at >= 0)
        return explainPlan(sql.mid(at));
    if (isPlanDisplay(sql))
        return planDisplay();
    // Reading the schema version locks the file for a moment: a statement
    // translated before is reused without looking for a second; anything new
    // looks first.
    auto checkSchema = [&] {
        catalog_->Refresh();
        lastSchemaCheck_ = QDateTime::currentMSecsSinceEpoch();
        if (catalog_->Version() != cacheCatalogVersion_ ||
            routines_.Generation() != cacheRoutineGeneration_) {
            cache_.clear();
            cacheSize_ = 0;
            cacheCatalogVersion_ = catalog_->Version();
            cacheRoutineGeneration_ = routines_.Generation();
        }
    };
    if (QDateTime::currentMSecsSinceEpoch() - lastSchemaCheck_ > 1000 ||
        routines_.Generation() != cacheRoutineGeneration_)
        checkSchema();
    const QString types = typesKey(params);
    const size_t hash = qHash(sql) ^ (qHash(types) * 31);
    auto lookup = [&]() -> std::shared_ptr<const Translation> {
        auto bucket = cache_.find(hash);
        if (bucket != cache_.end())
            for (const CacheEntry& e : *bucket)
                if (sameText(e.sql, sql) && e.types == types)
                    return e.translation;
        return nullptr;
    };
    if (auto hit = lookup())
        return hit;
    checkSchema();
    if (auto hit = lookup())
        return hit;
    std::shared_ptr<const Translation> t = ora::Translate(sql, *catalog_, routines_, params);
    ensureRoutines(*t);
    if (!t->secret) {
        if (cacheSize_ >= 512) {
            cache_.clear();
            cacheSize_ = 0;
        }
        cache_[hash].push_back({sql, types, t});
        ++cacheSize_;
    }
    return t;
}

void Dialect::ensureRoutines(const Translation& t) {
    for (const QString& name : t.routines) {
        if (installedRoutines_.value(name, ~quint64(0)) == routines_.Generation())
            continue;
        if (const FunctionRoutine* r = routines_.FindFunction(name)) {
            InstallRoutine(db_, session_.get(), *r);
            installedRoutines_.insert(name, routines_.Generation());
        }
    }
}

EDatabaseError Dialect::LastError(int rc) const {
    return OracleErrorFromSqlite(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc,
                                 QString::fromUtf8(sqlite3_errmsg(db_)));
}

void Dialect::exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw LastError(rc);
}

void Dialect::exec(const QString& sql) {
    exec(sql.toUtf8().constData());
}

sqlite3_stmt* Dialect::PrepareBound(const QString& sqliteSql, const std::vector<QString>& params,
                                    const Binds& binds) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sqliteSql.toUtf8();
    const int rc =
        sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw LastError(rc);
    }
    for (const QString& p : params) {
        const QByteArray name = (QLatin1Char(':') + p).toUtf8();
        const int index = sqlite3_bind_parameter_index(stmt, name.constData());
        if (index <= 0)
            continue;
        const QVariant* value = nullptr;
        for (const auto& [n, v] : binds)
            if (n.compare(p, Qt::CaseInsensitive) == 0 ||
                (n.startsWith(QLatin1Char(':')) && n.mid(1).compare(p, Qt::CaseInsensitive) == 0)) {
                value = &v;
                break;
            }
        if (!value) {
            sqlite3_finalize(stmt);
            RaiseOracleError(1008, QStringLiteral("not all variables bound"));
        }
        BindVariant(stmt, index, *value);
    }
    return stmt;
}

void Dialect::Execute(const QString& sql, const Binds& binds,
                      const std::function<void(const std::vector<OutputColumn>&)>& header,
                      const std::function<bool(const QVariantList&)>& row, qint64* rowsAffected) {
    auto t = Admit(sql, TypesOf(binds));
    if (rowsAffected)
        *rowsAffected = 0;
    if (t->kind != Translation::Kind::Query && t->kind != Translation::Kind::Dml) {
        RunNative(*t, binds);
        return;
    }
    sqlite3_stmt* stmt = PrepareBound(t->sql, t->params, binds);
    if (t->kind == Translation::Kind::Query && header)
        header(t->columns);
    const int n = static_cast<int>(t->columns.size());
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!row)
            continue;
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values << ColumnToVariant(stmt, i, t->columns[i].type);
        if (!row(values)) {
            rc = SQLITE_DONE;
            break;
        }
    }
    if (rc != SQLITE_DONE) {
        EDatabaseError e = LastError(rc);
        sqlite3_finalize(stmt);
        throw e;
    }
    if (rowsAffected && t->kind == Translation::Kind::Dml)
        *rowsAffected = sqlite3_changes(db_);
    sqlite3_finalize(stmt);
}

Dialect::Result Dialect::Execute(const QString& sql, const Binds& binds) {
    Result r;
    Execute(
        sql, binds, [&](const std::vector<OutputColumn>& cols) { r.columns = cols; },
        [&](const QVariantList& values) {
            r.rows.push_back(values);
            return true;
        },
        &r.rowsAffected);
    return r;
}

void Dialect::RunNative(const Translation& t, const Binds& binds) {
    switch (t.kind) {
    case Translation::Kind::Query:
    case Translation::Kind::Dml:
        Execute(t.sql, binds);
        return;
    case Translation::Kind::Block:
        runSteps(t, binds);
        return;
    case Translation::Kind::SetRole: {
        const QString role = t.name.toUpper();
        ++rolesChanged_;
        if (role == QLatin1String("NONE")) {
            session_->roles.clear();
            return;
        }
        if (routines_.Role())
            routines_.Role()(*session_, role, t.value);
        session_->roles = QStringList{role};
        return;
    }
    case Translation::Kind::AlterSession: {
        session_->SetNlsParameter(t.name, t.value);
        return;
    }
    case Translation::Kind::Commit:
        commit();
        return;
    case Translation::Kind::Rollback:
        if (t.name.isEmpty())
            rollback();
        else
            rollbackTo(t.name);
        return;
    case Translation::Kind::Savepoint:
        setSavepoint(t.name);
        return;
    case Translation::Kind::CreateView: {
        checkViewDefinition(t);
        // DDL commits the transaction before it runs (and is its own after).
        commit();
        exec("SAVEPOINT ora_view");
        try {
            const QByteArray name = QStringLiteral("\"%1\"").arg(t.name).toUtf8();
            if (!t.value.isEmpty())
                exec(("DROP VIEW IF EXISTS " + name).constData());
            exec(t.sql.toUtf8().constData());
            exec((QByteArray("CREATE TABLE IF NOT EXISTS \"") + kViewColumnsTable +
                  "\" (VIEW_NAME VARCHAR2(261), COLUMN_NAME VARCHAR2(128), DATA_TYPE VARCHAR2(30))")
                     .constData());
            execBound(QStringLiteral("DELETE FROM \"%1\" WHERE VIEW_NAME = :V")
                          .arg(QLatin1String(kViewColumnsTable)),
                      {{QStringLiteral("V"), t.name}});
            for (const OutputColumn& c : t.columns)
                execBound(QStringLiteral("INSERT INTO \"%1\" VALUES (:V, :C, :T)")
                              .arg(QLatin1String(kViewColumnsTable)),
                          {{QStringLiteral("V"), t.name},
                           {QStringLiteral("C"), c.name},
                           {QStringLiteral("T"), TypeName(c.type)}});
            recordViewReads(t);
            exec("RELEASE ora_view");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK TO ora_view; RELEASE ora_view", nullptr, nullptr, nullptr);
            throw;
        }
        return;
    }
    }
}

// One statement of the dialect's own bookkeeping, each bind named once.
void Dialect::execBound(const QString& sql, const Binds& binds) {
    std::vector<QString> names;
    for (const auto& [name, value] : binds)
        names.push_back(name);
    sqlite3_stmt* s = PrepareBound(sql, names, binds);
    const int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        throw LastError(rc);
}

void Dialect::recordViewReads(const Translation& t) {
    exec((QByteArray("CREATE TABLE IF NOT EXISTS \"") + kViewReadsTable +
          "\" (VIEW_NAME VARCHAR2(261), OBJECT_NAME VARCHAR2(261), TIMES NUMBER)")
             .constData());
    execBound(QStringLiteral("DELETE FROM \"%1\" WHERE VIEW_NAME = :V")
                  .arg(QLatin1String(kViewReadsTable)),
              {{QStringLiteral("V"), t.name}});
    for (const auto& [object, times] : t.reads)
        execBound(QStringLiteral("INSERT INTO \"%1\" VALUES (:V, :O, :T)")
                      .arg(QLatin1String(kViewReadsTable)),
                  {{QStringLiteral("V"), t.name},
                   {QStringLiteral("O"), object},
                   {QStringLiteral("T"), times}});
}

void Dialect::checkViewDefinition(const Translation& t) {
    // A name is one object's: CREATE VIEW does not take an existing name,
    // and OR REPLACE replaces only a view.
    if (const CatalogTable* existing = catalog_->Named(t.name);
        existing && (t.value.isEmpty() || !existing->view))
        RaiseOracleError(955, QStringLiteral("name is already used by an existing object"));
    // The view is compiled for every session that reads it; a server routine
    // lives in the session that installed it, so a view calling one would
    // fail for everyone else.
    if (!t.routines.empty())
        RaiseOracleError(
            3001, QStringLiteral("unimplemented feature: a view that calls the server's routine %1")
                      .arg(t.routines.front()));
    // The view's owner reads through it with rights of its own, never those
    // of a role: a role may be switched off, the view stays (ORA-01031).
    const RoutineRegistry::AccessHandler& access = routines_.Access();
    if (!access)
        return;
    const qsizetype dot = t.name.lastIndexOf(QLatin1Char('.'));
    SessionState owner;
    owner.db = db_;
    owner.user = dot < 0 ? session_->user : t.name.left(dot);
    owner.rightsEpoch = ++epoch_;
    for (const ObjectAccess& a : t.access) {
        if (a.privilege == Privilege::CreateView)
            continue;
        try {
            access(owner, a.object, a.privilege);
        } catch (const EDatabaseError&) {
            RaiseOracleError(1031, QStringLiteral("insufficient privileges"));
        }
    }
}

void Dialect::runSteps(const Translation& t, const Binds& binds) {
    // A block succeeds or fails as a whole, as an Oracle statement does
    // (within the transaction BeforeRun opened when it writes).
    const size_t base = savepoints_.size();
    exec("SAVEPOINT ora_block");
    bool open = true;
    const auto reopen = [&] {
        if (t.writes)
            beginWrite();
        exec("SAVEPOINT ora_block");
        open = true;
    };
    try {
        for (const Translation::Step& step : t.steps) {
            switch (step.kind) {
            case Translation::Step::Kind::Sql: {
                sqlite3_stmt* stmt = PrepareBound(step.sql, step.params, binds);
                const int rc = sqlite3_step(stmt);
                if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                    EDatabaseError e = LastError(rc);
                    sqlite3_finalize(stmt);
                    throw e;
                }
                sqlite3_finalize(stmt);
                break;
            }
            case Translation::Step::Kind::Call: {
                const ProcedureRoutine* r = routines_.FindProcedure(step.routine);
                if (!r)
                    RaiseOracleError(6550,
                                     QStringLiteral("PLS-00201: identifier '%1' must be declared")
                                         .arg(step.routine));
                QVariantList args;
                if (!step.sql.isEmpty()) {
                    sqlite3_stmt* stmt = PrepareBound(step.sql, step.params, binds);
                    const int rc = sqlite3_step(stmt);
                    if (rc != SQLITE_ROW) {
                        EDatabaseError e = LastError(rc);
                        sqlite3_finalize(stmt);
                        throw e;
                    }
                    try {
                        for (int i = 0; i < static_cast<int>(step.argTypes.size()); ++i)
                            args << ValueToVariant(sqlite3_column_value(stmt, i), step.argTypes[i]);
                    } catch (...) {
                        sqlite3_finalize(stmt);
                        throw;
                    }
                    sqlite3_finalize(stmt);
                }
                while (args.size() < static_cast<qsizetype>(r->params.size()))
                    args << QVariant();
                RoutineCall call{*session_, args, r->name};
                try {
                    r->body(call);
                } catch (const EDatabaseError&) {
                    throw;
                } catch (const Exception& e) {
                    throw OracleError(6512, QStringLiteral("%1: %2").arg(r->name, e.Message()));
                } catch (const std::exception& e) {
                    throw OracleError(
                        6512, QStringLiteral("%1: %2").arg(r->name, QString::fromUtf8(e.what())));
                }
                break;
            }
            case Translation::Step::Kind::Commit:
                exec("RELEASE ora_block");
                open = false;
                commit();
                reopen();
                break;
            case Translation::Step::Kind::Rollback:
                if (step.routine.isEmpty()) {
                    // The whole transaction, as ROLLBACK does anywhere.
                    open = false;
                    if (!sqlite3_get_autocommit(db_))
                        exec("ROLLBACK");
                    savepoints_.clear();
                    reopen();
                } else if (rollbackTo(step.routine) < base) {
                    // Back past the block's start: its own mark went too.
                    exec("SAVEPOINT ora_block");
                }
                break;
            case Translation::Step::Kind::Savepoint:
                setSavepoint(step.routine);
                break;
            }
        }
        exec("RELEASE ora_block");
        // Savepoints set inside the block end with it.
        if (savepoints_.size() > base)
            savepoints_.resize(base);
    } catch (...) {
        if (open)
            sqlite3_exec(db_, "ROLLBACK TO ora_block; RELEASE ora_block", nullptr, nullptr,
                         nullptr);
        if (savepoints_.size() > base)
            savepoints_.resize(base);
        throw;
    }
}

} // namespace ora
