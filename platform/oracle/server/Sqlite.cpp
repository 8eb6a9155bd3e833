#include "Sqlite.h"

namespace oracle::server::sql {

void Fail(sqlite3* db, const QString& what) {
    throw EDatabaseError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw EDatabaseError(message);
    }
}

Stmt::Stmt(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
        Fail(db, QStringLiteral("cannot prepare"));
}

Stmt::~Stmt() {
    sqlite3_finalize(st_);
}

Stmt& Stmt::Text(std::string_view v) {
    if (v.empty())
        return Null();
    check(sqlite3_bind_text(st_, ++col_, v.data(), int(v.size()), SQLITE_TRANSIENT));
    return *this;
}

Stmt& Stmt::Text(const QString& v) {
    if (v.isEmpty())
        return Null();
    const QByteArray utf8 = v.toUtf8();
    check(sqlite3_bind_text(st_, ++col_, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Stmt& Stmt::Blob(const QByteArray& v) {
    if (v.isNull())
        return Null();
    check(sqlite3_bind_blob(st_, ++col_, v.constData(), int(v.size()), SQLITE_TRANSIENT));
    return *this;
}

bool Stmt::Step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(db_, QString::fromUtf8(sqlite3_sql(st_)).left(60));
}

void Stmt::Run() {
    while (Step()) {
    }
    Reset();
    ++runs_;
}

void Stmt::Reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    col_ = 0;
}

QString Stmt::ColumnText(int i) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st_, i)) : QString();
}

void Stmt::check(int rc) {
    if (rc != SQLITE_OK)
        Fail(db_, QStringLiteral("cannot bind"));
}

} // namespace oracle::server::sql
