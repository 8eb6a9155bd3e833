// The spreadsheet export: the XLSX read back from its sheet XML, the CSV
// against the rows of the report's dataset (those `report --rows` prints).
#include "ShippingExport.h"
#include "ShippingLayouts.h"
#include "ShippingReportRoad.h"
#include "ShippingStandIn.h"
#include "core/Exception.h"
#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shipping_test;

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

// One file of an XLSX package, through unzip.
QString Unzipped(const QString& xlsx, const QString& member) {
    QProcess unzip;
    unzip.start(q("unzip"), {q("-p"), xlsx, member});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The cells of a sheet by reference ("B7"): numbers as their text, shared
// strings resolved.
std::map<QString, QString> Cells(const QString& xlsx, int sheet) {
    QStringList shared;
    const QString strings = Unzipped(xlsx, q("xl/sharedStrings.xml"));
    static const QRegularExpression si(q("<si><t[^>]*>(.*?)</t></si>"));
    for (auto it = si.globalMatch(strings); it.hasNext();)
        shared << it.next()
                      .captured(1)
                      .replace(q("&amp;"), q("&"))
                      .replace(q("&lt;"), q("<"))
                      .replace(q("&gt;"), q(">"));
    std::map<QString, QString> cells;
    const QString xml = Unzipped(xlsx, q("xl/worksheets/sheet%1.xml").arg(sheet));
    static const QRegularExpression c(
        q("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(?:<f>[^<]*</f>)?<v>([^<]*)</v></c>"));
    for (auto it = c.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const bool isShared = m.captured(2).contains(q("t=\"s\""));
        cells[m.captured(1)] = isShared ? shared.value(m.captured(3).toInt()) : m.captured(3);
    }
    return cells;
}

struct ExportRun {
    explicit ExportRun(ShippingPanelState panel) : state(std::move(panel)) {
        main.SetDatabaseName(q("Data_Base"));
        summary.SetDatabaseName(q("Data_Base"));
        layouts = std::make_unique<ShippingLayouts>(state.version, main, summary);
        result = ShippingReportRoad::Run(state, main, summary);
        if (result.outcome == ShippingReportRoad::Outcome::Ready)
            layouts->Prepara(state, result.choice.layout);
    }
    ShippingPanelState state;
    db::TQuery main;
    db::TQuery summary;
    std::unique_ptr<ShippingLayouts> layouts;
    ShippingReportRoad::Result result;
};

} // namespace

TEST(ShippingExport, XlsxHoldsSummaryHeadingsTypedRowsAndTheLotSheet) {
    Session s;
    ShippingPanelState panel = s.Panel(1);
    panel.romaneio = {true, 500};
    PreencheNomes(panel);
    ExportRun run(panel);
    ASSERT_EQ(ShippingReportRoad::Outcome::Ready, run.result.outcome);
    QTemporaryDir dir;
    const QString file = dir.filePath(q("romaneio.xlsx"));
    ExportaPlanilha(*run.layouts, run.result.choice.layout, run.main, run.summary, file);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{q("romaneio.xlsx")});

    const auto cells = Cells(file, 1);
    EXPECT_EQ(q("Empresa:"), cells.at(q("A1")));
    EXPECT_EQ(q("Romaneio:"), cells.at(q("A3")));
    EXPECT_TRUE(cells.at(q("B3")).startsWith(q("500 - "))) << cells.at(q("B3")).toStdString();
    // Headings after the summary and an empty row.
    const std::vector<ShippingColumn> columns = run.layouts->Colunas(run.result.choice.layout);
    const int headingRow = int(run.layouts->ResumoDoFiltro(run.result.choice.layout).size()) + 2;
    EXPECT_EQ(q("Unid. Fabril:"), cells.at(QString(q("A%1")).arg(headingRow - 2)));
    ASSERT_GE(columns.size(), 6u);
    int peso = -1, caixa = -1, data = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString ref = QString(QChar('A' + int(i))) + QString::number(headingRow);
        EXPECT_EQ(columns[i].heading, cells.at(ref));
        if (columns[i].field == q("PESO"))
            peso = int(i);
        if (columns[i].field == q("CAIXA"))
            caixa = int(i);
        if (columns[i].kind == ShippingColumn::Kind::Date)
            data = int(i);
    }
    ASSERT_GE(peso, 0);
    ASSERT_GE(caixa, 0);
    ASSERT_GE(data, 0);
    // Row by row: weights as numbers, box numbers as text, dates as serial days.
    int row = headingRow + 1;
    for (run.main.First(); !run.main.Eof(); run.main.Next(), ++row) {
        auto at = [&](int col) {
            const auto it = cells.find(QString(QChar('A' + col)) + QString::number(row));
            return it == cells.end() ? QString() : it->second;
        };
        EXPECT_NEAR(run.main.FieldByName(q("PESO")).AsFloat(), at(peso).toDouble(), 1e-9) << row;
        EXPECT_EQ(run.main.FieldByName(q("CAIXA")).AsString(), at(caixa)) << row;
        const QDate day = run.main.FieldByName(columns[data].field).AsDateTime().date();
        EXPECT_EQ(QDate(1899, 12, 30).daysTo(day), int(at(data).toDouble())) << row;
    }
    // The slaughter-lot summary on the second sheet, one row per row.
    const auto lots = Cells(file, 2);
    EXPECT_EQ(run.summary.Fields(0).FieldName(), lots.at(q("A1")));
    int lotRows = 0;
    for (run.summary.First(); !run.summary.Eof(); run.summary.Next())
        ++lotRows;
    EXPECT_TRUE(lots.count(QString(q("A%1")).arg(lotRows + 1)));
    EXPECT_FALSE(lots.count(QString(q("A%1")).arg(lotRows + 2)));
}

TEST(ShippingExport, CsvIsTheDatasetsRowsWithCommaDecimals) {
    Session s;
    ShippingPanelState panel = s.Panel(1, Version::V1, PrintType::Sintetico);
    panel.romaneio = {true, 500};
    PreencheNomes(panel);
    ExportRun run(panel);
    ASSERT_EQ(ShippingReportRoad::Outcome::Ready, run.result.outcome);
    QTemporaryDir dir;
    const QString file = dir.filePath(q("romaneio.csv"));
    ExportaPlanilha(*run.layouts, run.result.choice.layout, run.main, run.summary, file);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(q("\r\n"), Qt::SkipEmptyParts);
    const std::vector<ShippingColumn> columns = run.layouts->Colunas(run.result.choice.layout);
    QStringList headings;
    for (const ShippingColumn& c : columns)
        headings << c.heading;
    EXPECT_EQ(headings.join(';'), lines.at(0));
    int line = 1;
    for (run.main.First(); !run.main.Eof(); run.main.Next(), ++line) {
        ASSERT_LT(line, lines.size());
        const QStringList cells = lines[line].split(';');
        ASSERT_EQ(int(columns.size()), cells.size()) << lines[line].toStdString();
        for (size_t i = 0; i < columns.size(); ++i) {
            const db::TField& f = run.main.FieldByName(columns[i].field);
            if (columns[i].kind == ShippingColumn::Kind::Weight) {
                EXPECT_EQ(QString::number(f.AsFloat(), 'f', 3).replace('.', ','), cells[i]);
            } else if (f.DataType() == db::FieldType::String) {
                EXPECT_EQ(f.AsString(), cells[i]);
            }
        }
    }
    EXPECT_EQ(line, lines.size());
}

TEST(ShippingExport, AFailedExportLeavesNoFile) {
    Session s;
    ShippingPanelState panel = s.Panel(1);
    panel.romaneio = {true, 500};
    ExportRun run(panel);
    ASSERT_EQ(ShippingReportRoad::Outcome::Ready, run.result.outcome);
    QTemporaryDir dir;
    for (const char* name : {"x.xlsx", "x.csv"}) {
        const QString file = dir.filePath(q("nao-existe/") + q(name));
        EXPECT_THROW(
            ExportaPlanilha(*run.layouts, run.result.choice.layout, run.main, run.summary, file),
            Exception);
        EXPECT_FALSE(QFile::exists(file));
    }
}
