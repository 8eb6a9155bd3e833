#pragma once

// A sample database shared by the tests of this folder: the showcase rows plus
// a little random data, written once per test run with cheap password hashes.

#include "oracle/server/SampleData.h"

#include <QString>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace fixture {

inline const char* const kUserPassword = "senha-de-teste";
inline const char* const kRolePassword = "PAPEL2024";
inline const char* const kAdminPassword = "administra";

// Path of the shared sample file (generated on first use).
QString SampleFile();

// A fresh temporary folder for tests that write files of their own.
QTemporaryDir& Scratch();

// Options for a small, fast generation into `path`.
oracle::server::SampleOptions SmallOptions(const QString& path, qint64 boxes = 300,
                                           quint64 seed = 7);

// An open read-write connection; closed by the destructor.
class Db {
public:
    explicit Db(const QString& path, int flags = SQLITE_OPEN_READWRITE);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    sqlite3* get() const { return db_; }
    operator sqlite3*() const { return db_; }

    // The first column of the first row as text ("" for NULL or no row).
    QString Text(const QString& sql) const;
    qint64 Int(const QString& sql) const;

private:
    sqlite3* db_ = nullptr;
};

} // namespace fixture
