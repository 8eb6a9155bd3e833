#pragma once

// A small database of the suite's shape on an in-memory SQLite connection with
// the Oracle dialect installed. Tables are created with SQLite's own SQL on the
// storage conventions of the stand-in ("SCHEMA.TABLE" names, declared Oracle
// types, DATE as wall-clock seconds); statements under test are Oracle SQL.

#include "core/Exception.h"
#include "oracle/Dialect.h"
#include "oracle/OraValue.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sqlite3.h>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace oracle_test {

inline qint64 Secs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return ora::CivilToSeconds({y, mo, d, h, mi, s});
}

inline QDateTime Wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

class OracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        dialect = std::make_unique<ora::Dialect>(db, registry);
        dialect->Session().user = QStringLiteral("DEMO");
        dialect->Session().clock = [] { return Wall(2024, 3, 5, 14, 30, 15); };
    }
    void TearDown() override {
        dialect.reset();
        sqlite3_close(db);
    }

    // Fixture SQL in SQLite's own dialect.
    void Raw(const QString& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.toStdString();
        sqlite3_free(err);
    }

    ora::Dialect::Result Run(const QString& sql, const ora::Binds& binds = {}) { return dialect->Execute(sql, binds); }

    // The single value of a one-row, one-column query.
    QVariant Value(const QString& sql, const ora::Binds& binds = {}) {
        auto r = Run(sql, binds);
        EXPECT_EQ(r.rows.size(), 1u) << sql.toStdString();
        EXPECT_EQ(r.columns.size(), 1u) << sql.toStdString();
        if (r.rows.size() != 1 || r.rows[0].isEmpty())
            return QVariant(QStringLiteral("<no row>"));
        return r.rows[0][0];
    }

    QString Text(const QString& sql, const ora::Binds& binds = {}) {
        const QVariant v = Value(sql, binds);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // The Oracle error a statement fails with ("" when it does not fail).
    QString ErrorOf(const QString& sql, const ora::Binds& binds = {}) {
        try {
            Run(sql, binds);
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    }

    QString Translated(const QString& sql, const ora::ParamTypes& types = {}) {
        return dialect->Translate(sql, types)->sql;
    }

    sqlite3* db = nullptr;
    ora::RoutineRegistry registry;
    std::unique_ptr<ora::Dialect> dialect;
};

} // namespace oracle_test
