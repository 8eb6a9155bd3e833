#pragma once

// Small RAII helpers over the sqlite3 API for the server side (schema, sample
// data, routines). Failures become EDatabaseError with SQLite's message.

#include "core/Exception.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sqlite3.h>
#include <string_view>

namespace oracle::server::sql {

[[noreturn]] void Fail(sqlite3* db, const QString& what);

// Runs one or more statements without results.
void Exec(sqlite3* db, const char* sql);

// A prepared statement. Bind indexes are 1-based, as SQLite's; Next() binds the
// next column in order, for inserts.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Int(qint64 v) {
        check(sqlite3_bind_int64(st_, ++col_, v));
        return *this;
    }
    Stmt& Real(double v) {
        check(sqlite3_bind_double(st_, ++col_, v));
        return *this;
    }
    Stmt& Null() {
        check(sqlite3_bind_null(st_, ++col_));
        return *this;
    }
    // UTF-8 text; an empty text is stored as NULL, as Oracle does.
    Stmt& Text(std::string_view v);
    Stmt& Text(const char* v) { return Text(std::string_view(v ? v : "")); }
    Stmt& Text(const std::string& v) { return Text(std::string_view(v)); }
    Stmt& Text(const QString& v);
    Stmt& Blob(const QByteArray& v);
    template <class T>
    Stmt& Opt(const std::optional<T>& v);

    // Steps once: true when a row is available.
    bool Step();
    // Steps to the end (DML) and resets for the next row.
    void Run();
    void Reset();

    qint64 ColumnInt(int i) const { return sqlite3_column_int64(st_, i); }
    double ColumnReal(int i) const { return sqlite3_column_double(st_, i); }
    bool ColumnIsNull(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
    QString ColumnText(int i) const;
    sqlite3_stmt* Handle() const { return st_; }
    // Rows written by Run so far.
    qint64 RowsRun() const { return runs_; }

private:
    void check(int rc);
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int col_ = 0;
    qint64 runs_ = 0;
};

template <class T>
Stmt& Stmt::Opt(const std::optional<T>& v) {
    if (!v)
        return Null();
    if constexpr (std::is_floating_point_v<T>)
        return Real(*v);
    else
        return Int(static_cast<qint64>(*v));
}

} // namespace oracle::server::sql
