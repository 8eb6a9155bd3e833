#pragma once

// The shipping report's statements run on the stand-in database, as the
// window runs them: a "Data_Base" logged on as a user, a panel state filled
// as the window fills it, and the rows read back by column name.

#include "ShippingStatements.h"
#include "db/Database.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <ostream>
#include <vector>

// Texts in test messages as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace shipping_test {

using Version = ShippingPanelState::Version;
using PrintType = ShippingPanelState::PrintType;
using Row = QVariantMap; // column name as the query names it (upper case unless quoted)
using Rows = std::vector<Row>;

// A copy of the sample database that no test changes.
const QString& SharedSample();
// A copy of the sample with the fixture SQL (SQLite's own, on the stand-in's
// storage: "SCHEMA.TABLE" names, DATE as seconds) applied.
QString SampleWith(const QString& fixtureSql);
// Seconds since 1970 of a wall-clock date and time, as the stand-in stores DATE.
qint64 StoredDate(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0);

// "Data_Base" on a sample file, logged on as the user, for the object's lifetime.
class Session {
public:
    explicit Session(const QString& user = QStringLiteral("DEMO"),
                     const QString& path = SharedSample());
    ~Session();

    // The panel of a company as the window sets it up: the company picked in
    // the list, its order-entry mode read from its parameters, no filter ticked.
    ShippingPanelState Panel(int company, Version version = Version::V1,
                             PrintType printType = PrintType::Analitico,
                             bool traceability = false) const;

    // The main statement of the panel, assembled, applied and opened.
    Rows Report(const ShippingPanelState& panel) const;
    // The slaughter-lot summary of the panel.
    Rows SlaughterSummary(const ShippingPanelState& panel) const;
    // Any statement, its parameters bound as the report binds them.
    Rows Run(const AssembledStatement& statement) const;

private:
    std::unique_ptr<db::TDatabase> database_;
};

QString Text(const Row& row, const char* column);
double Number(const Row& row, const char* column);
// Rows whose column reads as the text.
Rows Where(const Rows& rows, const char* column, const QString& text);
// The column's texts in row order.
QStringList Column(const Rows& rows, const char* column);
// The column's distinct texts, sorted.
QStringList Distinct(const Rows& rows, const char* column);
double Sum(const Rows& rows, const char* column);

} // namespace shipping_test
