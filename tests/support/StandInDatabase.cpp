#include "StandInDatabase.h"

#include "core/Exception.h"
#include "oracle/server/SampleData.h"
#include "oracle/server/ServerRoutines.h"

#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace standin {

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

const QString& sampleFile() {
    static const QString path = [] {
        oracle::server::SampleOptions options;
        options.path = folder().filePath(QStringLiteral("sample.db"));
        options.boxes = 300;
        options.seed = 7;
        options.userPassword = UserPassword();
        options.rolePassword = QStringLiteral("PAPEL2024");
        options.hashIterations = 1000; // fast logons; the tests are not about hashing
        oracle::server::GenerateSampleDatabase(options);
        return options.path;
    }();
    return path;
}

} // namespace

QString UserPassword() {
    return QStringLiteral("senha-de-teste");
}

QString CopyOfSample() {
    static int copies = 0;
    const QString path = folder().filePath(QStringLiteral("copy%1.db").arg(++copies));
    if (!QFile::copy(sampleFile(), path))
        throw Exception(QStringLiteral("cannot copy the sample database to ") + path);
    return path;
}

void Exec(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw Exception(QStringLiteral("cannot open %1: %2").arg(path, message));
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw Exception(QStringLiteral("fixture SQL failed: %1\n%2").arg(message, sql));
}

std::unique_ptr<db::TDatabase> OpenDataBase(const QString& path, const QString& user) {
    oracle::server::InstallStandIn();
    auto database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetDriverName(QStringLiteral("ORACLE"));
    database->SetLoginPrompt(false);
    database->Params().SetValue(QStringLiteral("SERVER NAME"), path);
    database->Params().SetValue(QStringLiteral("USER NAME"), user);
    database->Params().SetValue(QStringLiteral("PASSWORD"), UserPassword());
    database->Open();
    return database;
}

} // namespace standin
