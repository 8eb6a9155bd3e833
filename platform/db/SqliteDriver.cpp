#include "db/SqliteDriver.h"

#include "RowStore_p.h"
#include "core/FileNames.h"

#include <QHash>
#include <cmath>
#include <cstring>
#include <sqlite3.h>
#include <typeinfo>
#include <unordered_set>

namespace db {

namespace {

class SqliteConnection;

EDatabaseError usageError(const QString& message) {
    return EDatabaseError(message);
}

// Skips blanks, ';' and comments; true when nothing else is left.
bool onlyBlanksAndComments(const char* p) {
    while (*p) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';' || *p == '\f' ||
            *p == '\v') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            if (!end)
                return true;
            p = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

// How the cells of a column are handed to the row sink.
enum class CellRule : std::uint8_t {
    AsStored,       // the storage class of each value
    NumbersAsFloat, // Float columns: whole numbers become floats
    NumbersAsDate,  // Date and DateTime columns: numbers are wall-clock seconds
};

CellRule ruleFor(FieldType type) {
    switch (type) {
    case FieldType::Float:
        return CellRule::NumbersAsFloat;
    case FieldType::Date:
    case FieldType::DateTime:
        return CellRule::NumbersAsDate;
    default:
        return CellRule::AsStored;
    }
}

FieldType storageType(int storage) {
    switch (storage) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Float;
    case SQLITE_BLOB:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

class SqliteStatement;

class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, QString userName) : db_(db), userName_(std::move(userName)) {}
    ~SqliteConnection() override;

    void SetDialect(std::unique_ptr<SqliteDialect> dialect) { dialect_ = std::move(dialect); }

    std::unique_ptr<Statement> Prepare(const QString& sql) override;
    QString UserName() const override {
        const QString fromDialect = dialect_->UserName();
        return fromDialect.isNull() ? userName_ : fromDialect;
    }

    sqlite3* Db() const { return db_; }
    SqliteDialect& Dialect() { return *dialect_; }

    [[noreturn]] void Fail(int code) { throw dialect_->MapError(code, lastMessage()); }
    QString lastMessage() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

    std::shared_ptr<const SqliteTranslation> Translate(const QString& sql,
                                                       const std::vector<SqliteParam>& params);

    void Attach(SqliteStatement* s) { statements_.insert(s); }
    void Detach(SqliteStatement* s) { statements_.erase(s); }

private:
    sqlite3* db_;
    QString userName_;
    std::unique_ptr<SqliteDialect> dialect_;
    QHash<QString, std::shared_ptr<const SqliteTranslation>> cache_;
    std::unordered_set<SqliteStatement*> statements_;
};

class SqliteStatement final : public Statement {
public:
    SqliteStatement(SqliteConnection* connection, QString sql)
        : connection_(connection), sql_(std::move(sql)) {
        connection_->Attach(this);
    }
    ~SqliteStatement() override {
        Reset();
        if (connection_)
            connection_->Detach(this);
    }

    void Execute(const std::vector<BoundValue>& params, ExecuteFor purpose) override;
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch(RowSink& sink) override;
    qint64 RowsAffected() const override { return rowsAffected_; }
    void Reset() override {
        if (cursor_) {
            sqlite3_finalize(cursor_);
            cursor_ = nullptr;
        }
        pendingRow_ = false;
    }

    // The connection is closing.
    void Orphan() {
        Reset();
        connection_ = nullptr;
    }

private:
    SqliteConnection& connection() {
        if (!connection_)
            throw usageError(QStringLiteral("The connection of this statement is closed"));
        return *connection_;
    }
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* st, const SqliteStep& step, const std::vector<BoundValue>& values);
    void runToEnd(sqlite3_stmt* st);
    void runSteps(const SqliteTranslation& tr, std::size_t count,
                  const std::vector<BoundValue>& values);
    void exec(const char* sql);
    void describeColumns(const SqliteStep& step);
    template <class Sink>
    void deliver(Sink& sink);

    SqliteConnection* connection_;
    QString sql_;
    std::vector<ColumnInfo> columns_;
    std::vector<CellRule> rules_;
    sqlite3_stmt* cursor_ = nullptr;
    bool pendingRow_ = false;
    qint64 rowsAffected_ = 0;
};

SqliteConnection::~SqliteConnection() {
    // Statements that outlive their connection become unusable, not dangling.
    for (SqliteStatement* s : statements_)
        s->Orphan();
    statements_.clear();
    // The dialect goes while the database is still open: its state may refer
    // to the database, and functions it registered are never called again.
    dialect_.reset();
    sqlite3_close_v2(db_);
}

std::unique_ptr<Statement> SqliteConnection::Prepare(const QString& sql) {
    return std::make_unique<SqliteStatement>(this, sql);
}

std::shared_ptr<const SqliteTranslation>
SqliteConnection::Translate(const QString& sql, const std::vector<SqliteParam>& params) {
    QString key = sql;
    key += QChar(0x1f);
    for (const SqliteParam& p : params) {
        key += p.name;
        key += QChar(0x1e);
        key += QChar(u'0' + static_cast<int>(p.type));
    }
    if (const auto it = cache_.constFind(key); it != cache_.constEnd())
        return *it;
    auto translation = std::make_shared<const SqliteTranslation>(dialect_->Translate(sql, params));
    if (translation->cacheable) {
        // A bounded cache: a program runs a limited set of statement texts, so
        // starting over when it fills up costs little.
        if (cache_.size() >= 512)
            cache_.clear();
        cache_.insert(key, translation);
    }
    return translation;
}

sqlite3_stmt* SqliteStatement::prepare(const QString& sql) {
    SqliteConnection& c = connection();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(c.Db(), utf8.constData(), static_cast<int>(utf8.size()) + 1, &st, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        c.Fail(rc);
    }
    if (!st)
        throw usageError(QStringLiteral("The SQL text holds no statement"));
    if (tail && !onlyBlanksAndComments(tail)) {
        sqlite3_finalize(st);
        throw usageError(QStringLiteral("The SQL text holds more than one statement"));
    }
    return st;
}

void SqliteStatement::bind(sqlite3_stmt* st, const SqliteStep& step,
                           const std::vector<BoundValue>& values) {
    const int count = sqlite3_bind_parameter_count(st);
    // Values by name, so a statement with thousands of parameters binds in
    // linear time.
    QHash<QString, const BoundValue*> byName;
    byName.reserve(static_cast<qsizetype>(values.size()));
    for (const BoundValue& v : values) {
        const QString key = v.name.toCaseFolded();
        if (!byName.contains(key)) // the first of a name wins
            byName.insert(key, &v);
    }
    for (int i = 1; i <= count; ++i) {
        QString name;
        if (!step.parameters.empty()) {
            if (static_cast<std::size_t>(i) > step.parameters.size())
                throw usageError(
                    QStringLiteral("SQL parameter %1 of the translated statement is not fed")
                        .arg(i));
            name = step.parameters[static_cast<std::size_t>(i - 1)];
        } else {
            const char* raw = sqlite3_bind_parameter_name(st, i);
            if (!raw || !raw[0] || raw[0] == '?')
                throw usageError(QStringLiteral(
                    "The statement has a parameter without a name: write parameters as :NAME"));
            name = QString::fromUtf8(raw + 1);
        }
        const BoundValue* value = byName.value(name.toCaseFolded());
        if (!value)
            throw usageError(QStringLiteral("Parameter '%1' not found").arg(name));

        int rc = SQLITE_OK;
        const QVariant& v = value->value;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, i);
        } else {
            FieldType type = value->type;
            if (type == FieldType::Unknown) {
                switch (v.typeId()) {
                case QMetaType::Double:
                case QMetaType::Float:
                    type = FieldType::Float;
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                case QMetaType::Bool:
                    type = FieldType::Integer;
                    break;
                case QMetaType::QDate:
                case QMetaType::QDateTime:
                    type = FieldType::DateTime;
                    break;
                case QMetaType::QByteArray:
                    type = FieldType::Blob;
                    break;
                default:
                    type = FieldType::String;
                }
            }
            switch (type) {
            case FieldType::Float:
                rc = sqlite3_bind_double(st, i, v.toDouble());
                break;
            case FieldType::Integer:
                rc = sqlite3_bind_int64(st, i, v.toLongLong());
                break;
            case FieldType::Date:
            case FieldType::DateTime: {
                const QDateTime dt = v.typeId() == QMetaType::QDate ? WallClock(v.toDate())
                                                                    : WallClock(v.toDateTime());
                rc = sqlite3_bind_int64(st, i, WallClockSeconds(dt));
                break;
            }
            case FieldType::Blob: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(st, i, bytes.constData(),
                                         static_cast<sqlite3_uint64>(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(st, i, text.constData(),
                                         static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK)
            connection().Fail(rc);
    }
}

void SqliteStatement::runToEnd(sqlite3_stmt* st) {
    SqliteConnection& c = connection();
    const sqlite3_int64 before = sqlite3_total_changes64(c.Db());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        c.Fail(rc);
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE;
    // only trust it when this statement changed something.
    if (sqlite3_total_changes64(c.Db()) != before)
        rowsAffected_ += sqlite3_changes64(c.Db());
}

void SqliteStatement::exec(const char* sql) {
    SqliteConnection& c = connection();
    const int rc = sqlite3_exec(c.Db(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        c.Fail(rc);
}

void SqliteStatement::runSteps(const SqliteTranslation& tr, std::size_t count,
                               const std::vector<BoundValue>& values) {
    for (std::size_t i = 0; i < count; ++i) {
        const SqliteStep& step = tr.steps[i];
        if (step.native) {
            SqliteStepContext context(connection().Db(), values);
            step.native(context);
            rowsAffected_ += context.RowsAffected();
            continue;
        }
        sqlite3_stmt* st = prepare(step.sql);
        try {
            bind(st, step, values);
            runToEnd(st);
        } catch (...) {
            sqlite3_finalize(st);
            throw;
        }
        sqlite3_finalize(st);
    }
}

void SqliteStatement::Execute(const std::vector<BoundValue>& params, ExecuteFor purpose) {
    Reset();
    columns_.clear();
    rules_.clear();
    rowsAffected_ = 0;
    SqliteConnection& c = connection();

    std::vector<SqliteParam> types;
    types.reserve(params.size());
    for (const BoundValue& p : params)
        types.push_back({p.name.toUpper(), p.type});
    const std::shared_ptr<const SqliteTranslation> tr = c.Translate(sql_, types);
    if (tr->steps.empty())
        throw usageError(QStringLiteral("The SQL text holds no statement"));

    std::vector<BoundValue> values = params;
    for (BoundValue& v : values)
        c.Dialect().AdjustValue(v);

    const SqliteStep& last = tr->steps.back();
    if (purpose == ExecuteFor::Rows && last.native)
        throw usageError(QStringLiteral("The statement returns no rows: run it with ExecSQL"));
    // Any: one SQL statement may turn out to be a query; several steps or a
    // native action are a command.
    const bool forRows = purpose == ExecuteFor::Rows ||
                         (purpose == ExecuteFor::Any && tr->steps.size() == 1 && !last.native);

    if (tr->beforeSteps)
        tr->beforeSteps();
    // The steps before a query, or all the steps of a command, run as one:
    // inside a savepoint when there are several of them or a native action
    // (which may run several statements of its own).
    const std::size_t commandSteps = forRows ? tr->steps.size() - 1 : tr->steps.size();
    const bool atomic =
        tr->grouped && (commandSteps > 1 || (commandSteps == 1 && tr->steps.front().native));
    if (atomic) {
        exec("SAVEPOINT expedicao_statement");
        try {
            runSteps(*tr, commandSteps, values);
        } catch (...) {
            sqlite3_exec(c.Db(), "ROLLBACK TO expedicao_statement; RELEASE expedicao_statement",
                         nullptr, nullptr, nullptr);
            throw;
        }
        exec("RELEASE expedicao_statement");
    } else if (commandSteps == 1) {
        runSteps(*tr, 1, values);
    }
    if (!forRows)
        return;

    sqlite3_stmt* st = prepare(last.sql);
    cursor_ = st;
    try {
        if (sqlite3_column_count(st) == 0) {
            if (purpose == ExecuteFor::Rows)
                throw usageError(
                    QStringLiteral("The statement returns no rows: run it with ExecSQL"));
            bind(st, last, values);
            runToEnd(st);
            Reset();
            return;
        }
        bind(st, last, values);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            pendingRow_ = true;
        else if (rc != SQLITE_DONE)
            c.Fail(rc);
        describeColumns(last);
    } catch (...) {
        Reset();
        columns_.clear();
        rules_.clear();
        throw;
    }
}

void SqliteStatement::describeColumns(const SqliteStep& step) {
    const int count = sqlite3_column_count(cursor_);
    columns_.resize(static_cast<std::size_t>(count));
    rules_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        ColumnInfo& col = columns_[at];
        col.name = at < step.columnNames.size() && !step.columnNames[at].isEmpty()
                       ? step.columnNames[at]
                       : QString::fromUtf8(sqlite3_column_name(cursor_, i));
        FieldType type = at < step.columnTypes.size() ? step.columnTypes[at] : FieldType::Unknown;
        if (type == FieldType::Unknown)
            type = SqliteDeclaredType(sqlite3_column_decltype(cursor_, i));
        if (type == FieldType::Unknown)
            type = pendingRow_ ? storageType(sqlite3_column_type(cursor_, i)) : FieldType::String;
        col.type = type;
        rules_[at] = ruleFor(type);
    }
}

template <class Sink>
void SqliteStatement::deliver(Sink& sink) {
    sqlite3_stmt* st = cursor_;
    const int count = static_cast<int>(rules_.size());
    for (int i = 0; i < count; ++i) {
        const CellRule rule = rules_[static_cast<std::size_t>(i)];
        // One call per cell: reading through the value skips the per-call
        // bookkeeping of sqlite3_column_*. The connection is used by one
        // thread only, which is all an unprotected value asks for.
        sqlite3_value* value = sqlite3_column_value(st, i);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_value_int64(value);
            if (rule == CellRule::AsStored)
                sink.AddInteger(v);
            else if (rule == CellRule::NumbersAsFloat)
                sink.AddFloat(static_cast<double>(v));
            else
                sink.AddDateTime(v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(value);
            if (rule == CellRule::NumbersAsDate && std::isfinite(v) && std::fabs(v) < 9.2e18)
                sink.AddDateTime(std::llround(v));
            else
                sink.AddFloat(v);
            break;
        }
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            sink.AddText(text, sqlite3_value_bytes(value));
            break;
        }
        case SQLITE_BLOB: {
            const void* data = sqlite3_value_blob(value);
            sink.AddBlob(data, sqlite3_value_bytes(value));
            break;
        }
        default:
            sink.AddNull();
        }
    }
}

bool SqliteStatement::Fetch(RowSink& sink) {
    if (!cursor_)
        return false;
    if (!pendingRow_) {
        const int rc = sqlite3_step(cursor_);
        if (rc == SQLITE_DONE) {
            Reset();
            return false;
        }
        if (rc != SQLITE_ROW) {
            // Read the message before the cursor goes.
            const QString message = connection().lastMessage();
            Reset();
            throw connection().Dialect().MapError(rc, message);
        }
    }
    pendingRow_ = false;
    // The query's own store takes the cells without a virtual call each.
    if (typeid(sink) == typeid(detail::RowStore)) {
        detail::RowStore::Writer writer(static_cast<detail::RowStore&>(sink), rules_.size());
        deliver(writer);
    } else {
        deliver(sink);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

const BoundValue* SqliteStepContext::Find(const QString& name) const {
    for (const BoundValue& v : params_)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

SqliteDialect::~SqliteDialect() = default;

SqliteTranslation SqliteDialect::Translate(const QString& sql, const std::vector<SqliteParam>&) {
    SqliteTranslation tr;
    SqliteStep step;
    step.sql = sql;
    tr.steps.push_back(std::move(step));
    return tr;
}

void SqliteDialect::AdjustValue(BoundValue&) {}

EDatabaseError SqliteDialect::MapError(int extendedCode, const QString& message) {
    return EDatabaseError(message, extendedCode & 0xff);
}

QString SqliteDialect::UserName() const {
    return QString();
}

std::unique_ptr<SqliteDialect> SqliteDriver::CreateDialect(sqlite3*, const StringList&) {
    return std::make_unique<SqliteDialect>();
}

EDatabaseError SqliteDriver::OpenError(const QString& message) const {
    return EDatabaseError(message);
}

std::unique_ptr<Connection> SqliteDriver::Connect(const StringList& params) {
    QString path = params.Value(QStringLiteral("SERVER NAME")).trimmed();
    if (path.isEmpty())
        path = params.Value(QStringLiteral("DATABASE NAME")).trimmed();
    if (path.isEmpty())
        throw OpenError(QStringLiteral("No database file given: set the SERVER NAME parameter"));

    const QString mode = params.Value(QStringLiteral("OPEN MODE")).simplified().toUpper();
    int flags = SQLITE_OPEN_NOMUTEX;
    if (mode.isEmpty() || mode == QLatin1String("READ/WRITE"))
        flags |= SQLITE_OPEN_READWRITE;
    else if (mode == QLatin1String("READ ONLY"))
        flags |= SQLITE_OPEN_READONLY;
    else
        throw OpenError(
            QStringLiteral("Unknown OPEN MODE '%1': use READ/WRITE or READ ONLY").arg(mode));

    // Without SQLITE_OPEN_CREATE SQLite refuses a missing file as well; looking
    // first gives the clearer message.
    // The name's exact bytes: a file whose name is not UTF-8 is found too.
    const FileKind kind = FileStatus(path);
    if (kind == FileKind::Missing)
        throw OpenError(
            QStringLiteral("Cannot open database '%1': the file does not exist").arg(path));
    if (kind == FileKind::Folder)
        throw OpenError(QStringLiteral("Cannot open database '%1': it is a folder").arg(path));

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(EncodeFileName(path).constData(), &db, flags, nullptr);
    auto fail = [&](const QString& reason) {
        const QString text = QStringLiteral("Cannot open database '%1': %2").arg(path, reason);
        sqlite3_close_v2(db);
        return OpenError(text);
    };
    if (rc != SQLITE_OK)
        throw fail(db ? QString::fromUtf8(sqlite3_errmsg(db))
                      : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, 5000);
    // SQLite reads the file lazily; reading the schema now turns "not a
    // database" into an error of the open, not of the first query.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw fail(QString::fromUtf8(sqlite3_errmsg(db)));

    auto connection =
        std::make_unique<SqliteConnection>(db, params.Value(QStringLiteral("USER NAME")));
    // From here the connection owns the file: a refused logon closes it.
    std::unique_ptr<SqliteDialect> dialect = CreateDialect(db, params);
    if (!dialect)
        dialect = std::make_unique<SqliteDialect>();
    connection->SetDialect(std::move(dialect));
    return connection;
}

sqlite3* SqliteHandle(Connection& connection) {
    auto* c = dynamic_cast<SqliteConnection*>(&connection);
    return c ? c->Db() : nullptr;
}

FieldType SqliteDeclaredType(const char* declaredType) {
    if (!declaredType)
        return FieldType::Unknown;
    QByteArray t = QByteArray(declaredType).trimmed().toUpper();
    const qsizetype paren = t.indexOf('(');
    if (paren >= 0)
        t = t.left(paren).trimmed();
    if (t == "INTEGER" || t == "INT" || t == "BIGINT" || t == "SMALLINT")
        return FieldType::Integer;
    if (t == "REAL" || t == "FLOAT" || t == "DOUBLE" || t == "DOUBLE PRECISION" || t == "NUMBER" ||
        t == "NUMERIC" || t == "DECIMAL")
        return FieldType::Float;
    if (t == "TEXT" || t == "CHAR" || t == "VARCHAR" || t == "VARCHAR2" || t == "CLOB" ||
        t == "NCHAR" || t == "NVARCHAR2" || t == "NCLOB")
        return FieldType::String;
    if (t == "DATE" || t == "DATETIME" || t == "TIMESTAMP")
        return FieldType::DateTime;
    if (t == "BLOB")
        return FieldType::Blob;
    return FieldType::Unknown;
}

} // namespace db
