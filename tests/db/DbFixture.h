#pragma once

// A database file in a temporary folder, filled through SQLite directly, and
// helpers to point the layer's databases at it.

#include "core/Exception.h"
#include "core/StringList.h"
#include "db/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace dbtest {

class TempDatabase {
public:
    TempDatabase();
    const QString& Path() const { return path_; }
    QString Folder() const { return dir_.path(); }
    // Runs SQL on a connection of its own (not the layer's).
    void Exec(const QString& sql) const;
    // One value of a one-row query, as text ("NULL" for NULL), read directly.
    QString Scalar(const QString& sql) const;
    // NAME=VALUE lines for the SQLITE driver.
    StringList Params() const;

private:
    QTemporaryDir dir_;
    QString path_;
};

// A database "Data_Base" of the Default session, driver SQLITE, self-opening
// on the file.
std::unique_ptr<db::TDatabase> MakeDatabase(const TempDatabase& file,
                                            const QString& alias = QStringLiteral("Data_Base"));

// The message of the EDatabaseError that f throws; fails the test otherwise.
template <class F>
QString DatabaseErrorOf(F&& f) {
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another exception: " << e.what();
        return QString();
    }
    ADD_FAILURE() << "no EDatabaseError";
    return QString();
}

} // namespace dbtest

// Lets gtest print QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
