#include "oracle/OracleDriver.h"

#include "core/Progress.h"
#include "db/SqlParams.h"
#include "oracle/Functions.h"
#include "oracle/Number.h"

#include <QHash>
#include <cmath>
#include <mutex>
#include <sqlite3.h>

namespace ora {

db::FieldType FieldTypeOf(OraType type) {
    switch (type) {
    case OraType::Number:
        return db::FieldType::Float;
    case OraType::Text:
        return db::FieldType::String;
    case OraType::Date:
        return db::FieldType::DateTime;
    case OraType::Blob:
        return db::FieldType::Blob;
    case OraType::Unknown:
        break;
    }
    return db::FieldType::Unknown;
}

OraType OraTypeOf(db::FieldType type) {
    switch (type) {
    case db::FieldType::String:
        return OraType::Text;
    case db::FieldType::Integer:
    case db::FieldType::Float:
        return OraType::Number;
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return OraType::Date;
    case db::FieldType::Blob:
        return OraType::Blob;
    case db::FieldType::Unknown:
        break;
    }
    return OraType::Unknown;
}

namespace {

// Dialects by connection handle, for OracleDialectOf.
std::mutex registryMutex;
QHash<sqlite3*, Dialect*>& dialects() {
    static QHash<sqlite3*, Dialect*> map;
    return map;
}

// SQLite looks named parameters up in a list, once per occurrence while it
// prepares a statement: a statement with thousands of them (a long IN list)
// would cost the square of their number. Anonymous "?" slots cost nothing to
// look up; the step names the parameter of each slot instead.
void anonymiseParameters(const QString& sql, db::SqliteStep& step) {
    const std::vector<db::SqlParamRef> refs = db::FindSqlParams(sql);
    if (refs.empty()) {
        step.sql = sql;
        return;
    }
    step.sql.reserve(sql.size());
    qsizetype from = 0;
    for (const db::SqlParamRef& ref : refs) {
        step.sql += QStringView(sql).mid(from, ref.position - from);
        step.sql += QLatin1Char('?');
        step.parameters.push_back(ref.name);
        from = ref.position + ref.length;
    }
    step.sql += QStringView(sql).mid(from);
}

// A long statement (a sort or a scan before its first row) still lets the
// thread's progress scope update, and stops when the scope is cancelled: the
// engine calls this every so many instructions, and a non-zero answer
// interrupts the statement.
constexpr int kInstructionsPerPoll = 10000;

int pollProgress(void*) {
    return core::Progress::Poll() ? 1 : 0;
}

// The statement failed because the progress scope was cancelled: the work
// stops silently instead of with the server's "cancelled" message.
void abortWhenCancelled(int extendedCode, const QString& message) {
    const core::Progress* progress = core::Progress::Current();
    if (progress && progress->Cancelled() &&
        ((extendedCode & 0xff) == SQLITE_INTERRUPT || message.contains(QLatin1String("ORA-01013"))))
        throw EAbort();
}

class OracleSqliteDialect : public db::SqliteDialect {
public:
    OracleSqliteDialect(sqlite3* db, const StringList& params, const RoutineRegistry& routines)
        : db_(db), dialect_(std::make_unique<Dialect>(db, routines)) {
        // Oracle names users without regard to letter case; the password is
        // handed to the server's check and not kept.
        dialect_->Logon(params.Value(QStringLiteral("USER NAME")),
                        params.Value(QStringLiteral("PASSWORD")));
        std::lock_guard lock(registryMutex);
        dialects().insert(db_, dialect_.get());
        sqlite3_progress_handler(db_, kInstructionsPerPoll, &pollProgress, nullptr);
    }

    ~OracleSqliteDialect() override {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        std::lock_guard lock(registryMutex);
        dialects().remove(db_);
    }

    db::SqliteTranslation Translate(const QString& sql,
                                    const std::vector<db::SqliteParam>& params) override {
        ParamTypes types;
        for (const db::SqliteParam& p : params)
            types.insert(p.name.toUpper(), OraTypeOf(p.type));
        std::shared_ptr<const Translation> t = dialect_->Translate(sql, types);
        db::SqliteTranslation out;
        db::SqliteStep step;
        switch (t->kind) {
        case Translation::Kind::Query:
        case Translation::Kind::Dml:
            anonymiseParameters(t->sql, step);
            for (const OutputColumn& c : t->columns) {
                step.columnTypes.push_back(FieldTypeOf(c.type));
                step.columnNames.push_back(c.name);
            }
            break;
        default: {
            Dialect* dialect = dialect_.get();
            step.native = [dialect, t](db::SqliteStepContext& context) {
                Binds binds;
                for (const db::BoundValue& v : context.Params())
                    binds.push_back({v.name, v.value});
                const qint64 before = sqlite3_total_changes(dialect->Db());
                try {
                    dialect->RunNative(*t, binds);
                } catch (const EDatabaseError& e) {
                    abortWhenCancelled(0, e.Message());
                    throw;
                }
                context.AddRowsAffected(sqlite3_total_changes(dialect->Db()) - before);
            };
            break;
        }
        }
        const bool native = static_cast<bool>(step.native);
        out.steps.push_back(std::move(step));
        // A statement that holds a password is not kept.
        out.cacheable = !t->secret;
        // Rights and the transaction are the session's business, at each run;
        // native steps keep their own atomicity (a block's savepoint) and may
        // end the transaction, which the core's savepoint would not survive.
        Dialect* dialect = dialect_.get();
        out.beforeSteps = [dialect, t] { dialect->BeforeRun(*t); };
        out.grouped = !native;
        return out;
    }

    void AdjustValue(db::BoundValue& value) override {
        // Oracle has no empty text.
        if (value.value.typeId() == QMetaType::QString && value.value.toString().isEmpty())
            value.value = QVariant();
        // A double stands for the decimal of its 15 significant digits: bound
        // in that number's one form (see Number.h), so it equals the same
        // number written in SQL.
        if (value.type == db::FieldType::Float && !value.value.isNull()) {
            const double d = value.value.toDouble();
            if (std::isfinite(d) && std::floor(d) != d)
                value.value = Number::FromDouble(d).ToDouble();
        }
    }

    EDatabaseError MapError(int extendedCode, const QString& message) override {
        abortWhenCancelled(extendedCode, message);
        return OracleErrorFromSqlite(extendedCode, message);
    }

    QString UserName() const override { return dialect_->Session().user; }

    Dialect* dialect() const { return dialect_.get(); }

private:
    sqlite3* db_;
    std::unique_ptr<Dialect> dialect_;
};

} // namespace

OracleDriver::OracleDriver(const RoutineRegistry& routines) : routines_(routines) {}

std::unique_ptr<db::SqliteDialect> OracleDriver::CreateDialect(sqlite3* db,
                                                               const StringList& params) {
    return std::make_unique<OracleSqliteDialect>(db, params, routines_);
}

EDatabaseError OracleDriver::OpenError(const QString& message) const {
    // The file is the server Oracle would be: a missing one is a server that
    // cannot be found, an unreadable one a server that is not available.
    if (message.contains(QLatin1String("does not exist")) ||
        message.contains(QLatin1String("No database file")) ||
        message.contains(QLatin1String("is a folder")) ||
        message.contains(QLatin1String("OPEN MODE")))
        return OracleError(
            12154, QStringLiteral("TNS:could not resolve the connect identifier specified (%1)")
                       .arg(message));
    return OracleError(1034, QStringLiteral("ORACLE not available (%1)").arg(message));
}

void RegisterOracleDriver(const RoutineRegistry& routines) {
    db::RegisterDriver(QStringLiteral("ORACLE"), std::make_shared<OracleDriver>(routines));
}

Dialect* OracleDialectOf(db::Connection& connection) {
    sqlite3* db = db::SqliteHandle(connection);
    if (!db)
        return nullptr;
    std::lock_guard lock(registryMutex);
    return dialects().value(db, nullptr);
}

} // namespace ora
