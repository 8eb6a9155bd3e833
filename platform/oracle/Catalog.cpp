#include "oracle/Catalog.h"

#include "oracle/Dialect.h"

#include <algorithm>
#include <sqlite3.h>

namespace ora {

namespace {

QString columnText(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, i)) : QString();
}

// The schema could not be read: a lock held by another connection, a damaged
// file. Said as such, never as an empty catalog, where every table would be
// one that "does not exist".
[[noreturn]] void schemaUnreadable(sqlite3* db, sqlite3_stmt* toReset = nullptr) {
    const EDatabaseError error =
        OracleErrorFromSqlite(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    if (toReset)
        sqlite3_reset(toReset);
    throw error;
}

QString quoted(const QString& name) {
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

const CatalogColumn* CatalogTable::Find(const QString& column) const {
    for (const CatalogColumn& c : columns)
        if (c.name == column)
            return &c;
    return nullptr;
}

OraType TypeOfDeclared(const QString& declared) {
    const QString t = declared.trimmed().toUpper();
    auto starts = [&](const char* w) { return t.startsWith(QLatin1String(w)); };
    if (t.isEmpty())
        return OraType::Unknown;
    if (starts("DATE") || starts("TIMESTAMP"))
        return OraType::Date;
    if (starts("VARCHAR") || starts("NVARCHAR") || starts("CHAR") || starts("NCHAR") ||
        starts("CLOB") || starts("NCLOB") || starts("TEXT") || starts("LONG") ||
        starts("CHARACTER"))
        return OraType::Text;
    if (starts("NUMBER") || starts("INT") || starts("INTEGER") || starts("SMALLINT") ||
        starts("NUMERIC") || starts("DECIMAL") || starts("FLOAT") || starts("REAL") ||
        starts("DOUBLE") || starts("BINARY_") || starts("BIGINT") || starts("NUM"))
        return OraType::Number;
    if (starts("BLOB") || starts("RAW") || starts("LONG RAW"))
        return OraType::Blob;
    return OraType::Unknown;
}

QString TypeName(OraType type) {
    switch (type) {
    case OraType::Number:
        return QStringLiteral("NUMBER");
    case OraType::Text:
        return QStringLiteral("VARCHAR2");
    case OraType::Date:
        return QStringLiteral("DATE");
    case OraType::Blob:
        return QStringLiteral("BLOB");
    case OraType::Unknown:
        break;
    }
    return QString();
}

Catalog::Catalog(sqlite3* db) : db_(db) {}

Catalog::~Catalog() {
    sqlite3_finalize(mainVersion_);
    sqlite3_finalize(tempVersion_);
}

int Catalog::schemaVersion(sqlite3_stmt* stmt) {
    if (sqlite3_step(stmt) != SQLITE_ROW)
        schemaUnreadable(db_, stmt);
    const int v = sqlite3_column_int(stmt, 0);
    sqlite3_reset(stmt);
    return v;
}

void Catalog::Refresh() {
    if (!mainVersion_ && sqlite3_prepare_v2(db_, "PRAGMA main.schema_version", -1, &mainVersion_,
                                            nullptr) != SQLITE_OK)
        schemaUnreadable(db_);
    if (!tempVersion_ && sqlite3_prepare_v2(db_, "PRAGMA temp.schema_version", -1, &tempVersion_,
                                            nullptr) != SQLITE_OK)
        schemaUnreadable(db_);
    const int m = schemaVersion(mainVersion_);
    const int t = schemaVersion(tempVersion_);
    if (loaded_ && m == main_ && t == temp_)
        return;
    main_ = m;
    temp_ = t;
    ++version_;
    load();
}

void Catalog::load() {
    tables_.clear();
    columnsLoaded_.clear();
    loaded_ = false;
    // Temporary objects first: SQLite looks there first too.
    static const char* const sql =
        "SELECT name, type, 1 FROM temp.sqlite_master WHERE type IN ('table','view') "
        "UNION ALL SELECT name, type, 0 FROM main.sqlite_master WHERE type IN ('table','view')";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        schemaUnreadable(db_);
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto table = std::make_shared<CatalogTable>();
        table->stored = columnText(s, 0);
        table->name = table->stored.toUpper();
        table->view = columnText(s, 1) == QLatin1String("view");
        table->temporary = sqlite3_column_int(s, 2) != 0;
        if (table->stored.startsWith(QLatin1String("sqlite_")))
            continue;
        if (!tables_.contains(table->name))
            tables_.insert(table->name, table);
    }
    if (rc != SQLITE_DONE) {
        tables_.clear();
        const EDatabaseError error = OracleErrorFromSqlite(sqlite3_extended_errcode(db_),
                                                           QString::fromUtf8(sqlite3_errmsg(db_)));
        sqlite3_finalize(s);
        throw error;
    }
    sqlite3_finalize(s);
    loadViewReads();
    loaded_ = true;
}

void Catalog::loadViewReads() {
    viewReads_.clear();
    tablesRead_.clear();
    if (!tables_.contains(QString::fromLatin1(kViewReadsTable)))
        return;
    const QByteArray q =
        QByteArray("SELECT VIEW_NAME, OBJECT_NAME, TIMES FROM \"") + kViewReadsTable + "\"";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, q.constData(), -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            viewReads_[columnText(s, 0)].emplace_back(columnText(s, 1), sqlite3_column_int64(s, 2));
    sqlite3_finalize(s);
}

qint64 Catalog::TablesRead(const QString& name) {
    if (!loaded_)
        Refresh();
    const auto table = tables_.constFind(name);
    if (table == tables_.constEnd())
        return 0;
    const auto reads = viewReads_.constFind(name);
    if (!(*table)->view || reads == viewReads_.constEnd())
        return 1;
    if (const auto known = tablesRead_.constFind(name); known != tablesRead_.constEnd())
        return *known < 0 ? kManyTables : *known; // a cycle: SQLite refuses such a view anyway
    tablesRead_.insert(name, -1);
    qint64 sum = 0;
    for (const auto& [object, times] : *reads) {
        const qint64 each = std::max<qint64>(TablesRead(object), 1);
        sum = each > kManyTables / std::max<qint64>(times, 1)
                  ? kManyTables
                  : std::min(kManyTables, sum + each * times);
    }
    tablesRead_.insert(name, sum);
    return sum;
}

void Catalog::loadColumns(CatalogTable& table) {
    table.columns.clear();
    table.uniqueKeys.clear();
    QString integerKey;
    int keyColumns = 0;
    const QString sql = QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table.stored));
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &s, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            CatalogColumn c;
            c.stored = columnText(s, 1);
            c.name = c.stored.toUpper();
            const QString declared = columnText(s, 2).toUpper();
            c.type = TypeOfDeclared(declared);
            c.notNull = sqlite3_column_int(s, 3) != 0;
            // An INTEGER PRIMARY KEY is the rowid itself, which no index lists.
            if (sqlite3_column_int(s, 5) > 0 && declared == QLatin1String("INTEGER"))
                integerKey = c.stored;
            if (sqlite3_column_int(s, 5) > 0)
                ++keyColumns;
            const int open = declared.indexOf(QLatin1Char('('));
            const int close = declared.indexOf(QLatin1Char(')'), open + 1);
            if (open > 0 && close > open) {
                const QStringList args =
                    declared.mid(open + 1, close - open - 1).split(QLatin1Char(','));
                const int first = args.value(0).trimmed().section(QLatin1Char(' '), 0, 0).toInt();
                if (c.type == OraType::Number && declared.startsWith(QLatin1String("NUMBER"))) {
                    c.precision = first;
                    c.scale = args.size() > 1 ? args[1].trimmed().toInt() : 0;
                } else if (c.type == OraType::Text) {
                    c.length = first;
                }
            }
            {
                const QString upper = declared.trimmed().toUpper();
                c.fixedChar = (upper.startsWith(QLatin1String("CHAR")) ||
                               upper.startsWith(QLatin1String("NCHAR"))) &&
                              !upper.contains(QLatin1String("VARYING"));
            }
            table.columns.push_back(c);
        }
    }
    sqlite3_finalize(s);
    if (!table.view) {
        if (!integerKey.isEmpty() && keyColumns == 1)
            table.uniqueKeys.push_back({integerKey});
        loadUniqueKeys(table);
        return;
    }
    // Types recorded when the view was created through the dialect.
    const CatalogTable* meta = nullptr;
    if (auto it = tables_.constFind(QString::fromLatin1(kViewColumnsTable));
        it != tables_.constEnd())
        meta = it->get();
    if (!meta)
        return;
    const QByteArray q = QByteArray("SELECT COLUMN_NAME, DATA_TYPE FROM \"") + kViewColumnsTable +
                         "\" WHERE VIEW_NAME = ?";
    if (sqlite3_prepare_v2(db_, q.constData(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return;
    }
    const QByteArray name = table.name.toUtf8();
    sqlite3_bind_text(s, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString column = columnText(s, 0);
        const OraType type = TypeOfDeclared(columnText(s, 1));
        for (CatalogColumn& c : table.columns)
            if (c.stored == column || c.name == column)
                c.type = type;
    }
    sqlite3_finalize(s);
}

void Catalog::loadUniqueKeys(CatalogTable& table) {
    auto prepare = [&](const QString& sql) {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &st,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return static_cast<sqlite3_stmt*>(nullptr);
        }
        return st;
    };
    // seq, name, unique, origin, partial
    sqlite3_stmt* list = prepare(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table.stored)));
    if (!list)
        return;
    QStringList indexes;
    while (sqlite3_step(list) == SQLITE_ROW)
        if (sqlite3_column_int(list, 2) != 0 && sqlite3_column_int(list, 4) == 0)
            indexes << columnText(list, 1);
    sqlite3_finalize(list);
    for (const QString& index : indexes) {
        // seqno, cid, name, desc, coll, key
        sqlite3_stmt* info = prepare(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(index)));
        if (!info)
            continue;
        std::vector<QString> key;
        bool usable = true;
        while (sqlite3_step(info) == SQLITE_ROW) {
            if (sqlite3_column_int(info, 5) == 0)
                continue; // the rowid the index entries carry
            if (sqlite3_column_int(info, 1) < 0 ||
                columnText(info, 4).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                usable = false; // an expression, or a collation = does not use
            key.push_back(columnText(info, 2));
        }
        sqlite3_finalize(info);
        if (usable && !key.empty())
            table.uniqueKeys.push_back(key);
    }
}

const CatalogTable* Catalog::Named(const QString& name) {
    if (!loaded_)
        Refresh();
    const auto it = tables_.constFind(name);
    return it == tables_.constEnd() ? nullptr : it->get();
}

const CatalogTable* Catalog::Find(const QString& name) {
    if (!loaded_)
        Refresh();
    auto it = tables_.find(name);
    if (it == tables_.end())
        return nullptr;
    if (!columnsLoaded_.value(name)) {
        loadColumns(**it);
        columnsLoaded_.insert(name, true);
    }
    return it->get();
}

} // namespace ora
