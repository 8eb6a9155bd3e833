#pragma once

// What the dialect knows of the database's tables and views: their Oracle
// names and the declared types of their columns, read from SQLite's schema and
// refreshed when the schema changes.

#include "oracle/Export.h"
#include "oracle/Routines.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ora {

struct CatalogColumn {
    QString name;   // Oracle name: upper case
    QString stored; // as SQLite has it
    OraType type = OraType::Unknown;
    // From the declared type: NUMBER(precision, scale) (0 and -1 when not
    // given), VARCHAR2(length) / CHAR(length) in bytes, Oracle's default (0
    // when not given).
    int precision = 0;
    int scale = -1;
    int length = 0;
    bool notNull = false;   // declared NOT NULL (SQLite enforces it)
    bool fixedChar = false; // CHAR / NCHAR: compared with blank-padded semantics
};

struct CatalogTable {
    QString name;   // Oracle name ("KORVU_VEN.PEDIDO")
    QString stored; // as SQLite has it
    bool view = false;
    bool temporary = false; // a table of the session's own (TEMP)
    std::vector<CatalogColumn> columns;
    // Column sets no two rows share, each as the stored column names: the
    // primary key and every complete unique index that compares its columns
    // binary (NULLs aside, which no equality matches).
    std::vector<std::vector<QString>> uniqueKeys;
    const CatalogColumn* Find(const QString& column) const;
};

// Oracle type of a declared column type: NUMBER(p,s), INTEGER, FLOAT ... are
// numbers; VARCHAR2(n), CHAR(n), CLOB ... text; DATE, TIMESTAMP dates; BLOB, RAW
// bytes.
EXPEDICAO_ORACLE_EXPORT OraType TypeOfDeclared(const QString& declared);
EXPEDICAO_ORACLE_EXPORT QString TypeName(OraType type);

// Column types of views created through the dialect (SQLite keeps no type for
// a view column computed by an expression) live in this table.
inline constexpr const char* kViewColumnsTable = "ORA$VIEW_COLUMNS";
// What each view created through the dialect reads directly: the tables and
// views of its definition, each with the number of times it is named.
inline constexpr const char* kViewReadsTable = "ORA$VIEW_READS";

class EXPEDICAO_ORACLE_EXPORT Catalog {
public:
    // What TablesRead answers for a count too large to matter.
    static constexpr qint64 kManyTables = qint64(1) << 40;

    explicit Catalog(sqlite3* db);
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // Re-reads the list of tables when the schema changed since the last call.
    void Refresh();
    // Grows each time the schema is found changed.
    quint64 Version() const { return version_; }

    // A table or view by its Oracle name (exact), or nullptr.
    const CatalogTable* Find(const QString& name);
    // The same without loading its columns (they are empty unless Find
    // loaded them before).
    const CatalogTable* Named(const QString& name);

    // The tables a statement reads when it names this object once: 1 for a
    // table (or a view whose definition was not recorded), for a view the sum
    // over what its definition names, views counted the same way, so a chain
    // of views that each name the one below twice doubles at every step. 0
    // when there is no such object. Never loads columns: reading a view's
    // columns makes SQLite expand it, the very cost this measures.
    qint64 TablesRead(const QString& name);

private:
    int schemaVersion(sqlite3_stmt* stmt);
    void load();
    void loadColumns(CatalogTable& table);
    void loadUniqueKeys(CatalogTable& table);
    void loadViewReads();

    sqlite3* db_;
    sqlite3_stmt* mainVersion_ = nullptr;
    sqlite3_stmt* tempVersion_ = nullptr;
    int main_ = -1, temp_ = -1;
    quint64 version_ = 0;
    bool loaded_ = false;
    QHash<QString, std::shared_ptr<CatalogTable>> tables_;
    QHash<QString, bool> columnsLoaded_;
    QHash<QString, std::vector<std::pair<QString, qint64>>> viewReads_;
    QHash<QString, qint64> tablesRead_; // TablesRead's answers; -1 while being worked out
};

} // namespace ora
