#include "ShippingStandIn.h"

#include "ShippingQueries.h"
#include "StandInDatabase.h"
#include "db/Query.h"

#include <QDateTime>
#include <algorithm>

namespace shipping_test {

const QString& SharedSample() {
    static const QString path = standin::CopyOfSample();
    return path;
}

QString SampleWith(const QString& fixtureSql) {
    const QString path = standin::CopyOfSample();
    standin::Exec(path, fixtureSql);
    return path;
}

qint64 StoredDate(int y, int m, int d, int hh, int mi, int ss) {
    return QDateTime(QDate(y, m, d), QTime(hh, mi, ss), Qt::UTC).toSecsSinceEpoch();
}

Session::Session(const QString& user, const QString& path)
    : database_(standin::OpenDataBase(path, user)) {
    // The suite's connection carries its national settings (dates as
    // dd/mm/yyyy) when the module gets it.
    db::TQuery nls;
    nls.SetDatabaseName(QStringLiteral("Data_Base"));
    nls.SQL().Add(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;"));
    nls.ExecSQL();
}

Session::~Session() = default;

ShippingPanelState Session::Panel(int company, Version version, PrintType printType,
                                  bool traceability) const {
    ShippingPanelState panel;
    panel.version = version;
    panel.printType = printType;
    panel.codRastreabilidade = traceability;
    panel.pickerCompany = panel.listCompany = company;
    panel.filtroDigitacaoPedido = CarregaFiltroDigitacaoPedido(company);
    panel.romaneio.ticked = false;
    return panel;
}

Rows Session::Run(const AssembledStatement& statement) const {
    db::TQuery query;
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    ApplyStatement(statement, query);
    query.Open();
    Rows rows;
    for (query.First(); !query.Eof(); query.Next()) {
        Row row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row.insert(query.Fields(i).FieldName(), query.Fields(i).AsVariant());
        rows.push_back(row);
    }
    return rows;
}

Rows Session::Report(const ShippingPanelState& panel) const {
    return Run(AssembleShippingStatement(panel));
}

Rows Session::SlaughterSummary(const ShippingPanelState& panel) const {
    db::TQuery summary;
    summary.SetDatabaseName(QStringLiteral("Data_Base"));
    CarregaResumoAbate(summary, panel);
    Rows rows;
    for (summary.First(); !summary.Eof(); summary.Next()) {
        Row row;
        for (int i = 0; i < summary.FieldCount(); ++i)
            row.insert(summary.Fields(i).FieldName().toUpper(), summary.Fields(i).AsVariant());
        rows.push_back(row);
    }
    return rows;
}

QString Text(const Row& row, const char* column) {
    const QString name = QString::fromUtf8(column);
    if (!row.contains(name))
        return QStringLiteral("<no column %1>").arg(name);
    return row.value(name).toString();
}

double Number(const Row& row, const char* column) {
    return row.value(QString::fromUtf8(column)).toDouble();
}

Rows Where(const Rows& rows, const char* column, const QString& text) {
    Rows out;
    for (const Row& r : rows)
        if (Text(r, column) == text)
            out.push_back(r);
    return out;
}

QStringList Column(const Rows& rows, const char* column) {
    QStringList out;
    for (const Row& r : rows)
        out << Text(r, column);
    return out;
}

QStringList Distinct(const Rows& rows, const char* column) {
    QStringList out = Column(rows, column);
    out.sort();
    out.removeDuplicates();
    return out;
}

double Sum(const Rows& rows, const char* column) {
    double total = 0;
    for (const Row& r : rows)
        total += Number(r, column);
    return total;
}

} // namespace shipping_test
