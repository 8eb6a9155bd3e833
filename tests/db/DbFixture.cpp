#include "DbFixture.h"

#include <sqlite3.h>

namespace dbtest {

namespace {

struct Handle {
    explicit Handle(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot create the test database");
        sqlite3_busy_timeout(db, 5000);
    }
    ~Handle() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

} // namespace

TempDatabase::TempDatabase() {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath(QStringLiteral("test.db"));
    Handle h(path_);
}

void TempDatabase::Exec(const QString& sql) const {
    Handle h(path_);
    char* error = nullptr;
    if (sqlite3_exec(h.db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("fixture SQL failed: " + message);
    }
}

QString TempDatabase::Scalar(const QString& sql) const {
    Handle h(path_);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("fixture SQL failed: ") + sqlite3_errmsg(h.db));
    QString result = QStringLiteral("no row");
    if (sqlite3_step(st) == SQLITE_ROW)
        result = sqlite3_column_type(st, 0) == SQLITE_NULL
                     ? QStringLiteral("NULL")
                     : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return result;
}

StringList TempDatabase::Params() const {
    return StringList{QStringLiteral("SERVER NAME=") + path_, QStringLiteral("USER NAME=tester")};
}

std::unique_ptr<db::TDatabase> MakeDatabase(const TempDatabase& file, const QString& alias) {
    auto database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(alias);
    database->SetDriverName(QStringLiteral("SQLITE"));
    database->Params().Assign(file.Params());
    return database;
}

} // namespace dbtest
