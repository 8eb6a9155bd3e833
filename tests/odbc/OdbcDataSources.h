#pragma once

// The ODBC configuration of the tests (and of the odbc-fetch benchmark): an
// odbcinst.ini naming the SQLite ODBC driver and an odbc.ini with two data
// sources, in a folder of their own that ODBCSYSINI and ODBCINI point the
// driver manager to, in this process and in the programs it starts. Nothing of
// the machine's own ODBC configuration is read or changed.
//
// Needs EXPEDICAO_SQLITE_ODBC_DRIVER (the driver's library) and
// EXPEDICAO_STANDIN_EXTENSION (the stand-in's SQLite extension) defined.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

namespace odbc_test {

// The SQLite ODBC driver's name in odbcinst.ini.
inline constexpr const char* kDriver = "SQLite3 (tests)";
// Data sources of odbc.ini: a database file of its own (created by the driver
// when missing), and the stand-in on a file the tests put there.
inline constexpr const char* kPlainDsn = "expedicao_sqlite";
inline constexpr const char* kStandInDsn = "expedicao_standin";

// The folder, written and pointed to on first use.
inline const QString& Folder() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString folder = dir.path();
        auto write = [](const QString& file, const QString& text) {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                std::abort();
            f.write(text.toUtf8());
        };
        write(folder + QStringLiteral("/odbcinst.ini"),
              QStringLiteral("[%1]\nDescription=SQLite ODBC driver\nDriver=%2\n")
                  .arg(QLatin1String(kDriver), QStringLiteral(EXPEDICAO_SQLITE_ODBC_DRIVER)));
        // StepAPI: rows are stepped as they are fetched, not read whole at once.
        write(folder + QStringLiteral("/odbc.ini"),
              QStringLiteral("[%1]\nDriver=%2\nDatabase=%3/plain.db\nStepAPI=1\nTimeout=2000\n\n"
                             "[%4]\nDriver=%2\nDatabase=%3/standin.db\nStepAPI=1\nTimeout=2000\n"
                             "LoadExt=%5\n")
                  .arg(QLatin1String(kPlainDsn), QLatin1String(kDriver), folder,
                       QLatin1String(kStandInDsn), QStringLiteral(EXPEDICAO_STANDIN_EXTENSION)));
        qputenv("ODBCSYSINI", QFile::encodeName(folder));
        qputenv("ODBCINI", QFile::encodeName(folder + QStringLiteral("/odbc.ini")));
        return folder;
    }();
    return path;
}

// The database files of the two data sources.
inline QString PlainDsnFile() {
    return Folder() + QStringLiteral("/plain.db");
}
inline QString StandInDsnFile() {
    return Folder() + QStringLiteral("/standin.db");
}

// A connection string for the SQLite ODBC driver on a database file, without
// a DSN; with the stand-in's extension loaded when asked; the lock timeout in
// milliseconds.
inline QString ConnectionString(const QString& file, bool standIn = false, int timeoutMs = 2000) {
    Folder();
    QString text = QStringLiteral("DRIVER={%1};Database=%2;StepAPI=1;Timeout=%3;")
                       .arg(QLatin1String(kDriver), file)
                       .arg(timeoutMs);
    if (standIn)
        text += QStringLiteral("LoadExt=%1;").arg(QStringLiteral(EXPEDICAO_STANDIN_EXTENSION));
    return text;
}

// The environment of a program that is to find the same data sources.
inline QProcessEnvironment Environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ODBCSYSINI"), Folder());
    env.insert(QStringLiteral("ODBCINI"), Folder() + QStringLiteral("/odbc.ini"));
    return env;
}

} // namespace odbc_test
