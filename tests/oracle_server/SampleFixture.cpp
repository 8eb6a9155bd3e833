#include "SampleFixture.h"

#include <gtest/gtest.h>

namespace fixture {

QTemporaryDir& Scratch() {
    static QTemporaryDir dir;
    return dir;
}

oracle::server::SampleOptions SmallOptions(const QString& path, qint64 boxes, quint64 seed) {
    oracle::server::SampleOptions o;
    o.path = path;
    o.boxes = boxes;
    o.seed = seed;
    o.userPassword = QString::fromLatin1(kUserPassword);
    o.rolePassword = QString::fromLatin1(kRolePassword);
    o.adminPassword = QString::fromLatin1(kAdminPassword);
    o.hashIterations = 1000;
    return o;
}

QString SampleFile() {
    static const QString path = [] {
        const QString file = Scratch().filePath(QStringLiteral("sample.db"));
        oracle::server::GenerateSampleDatabase(SmallOptions(file, 400, 7));
        return file;
    }();
    return path;
}

Db::Db(const QString& path, int flags) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(db_);
}

Db::~Db() {
    sqlite3_close(db_);
}

QString Db::Text(const QString& sql) const {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql.toStdString();
        return {};
    }
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

qint64 Db::Int(const QString& sql) const {
    return Text(sql).toLongLong();
}

} // namespace fixture
