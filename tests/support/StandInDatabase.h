#pragma once

// The stand-in database for tests of windows that query "Data_Base": a small
// sample database of the suite, generated once per test run in a temporary
// folder, reached through the driver "ORACLE" with the server's routines
// registered, as the module reaches the host's database.

#include "db/Database.h"

#include <QString>
#include <memory>

namespace standin {

// The demo users' password in the sample files of the tests.
QString UserPassword();

// A fresh copy of the sample database (generated on first use), that the
// caller may change. Fixture SQL is SQLite's own, on the stand-in's storage
// conventions ("SCHEMA.TABLE" names, Oracle types, DATE as seconds).
QString CopyOfSample();
void Exec(const QString& path, const QString& sql);

// A database "Data_Base" of the default session, logged on to the file as the
// user. The driver and the server routines are registered on first use.
std::unique_ptr<db::TDatabase> OpenDataBase(const QString& path,
                                            const QString& user = QStringLiteral("DEMO"));

} // namespace standin
