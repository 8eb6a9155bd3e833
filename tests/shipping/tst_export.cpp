// The spreadsheet export: the XLSX read back from its sheet XML, the CSV
// against the rows of the report's dataset (those `report --rows` prints).
#include "ShippingExport.h"
#include "ShippingLayouts.h"
#include "ShippingReportRoad.h"
#include "ShippingStandIn.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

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

QString unescaped(QString text) {
    return text.replace(q("&lt;"), q("<"))
        .replace(q("&gt;"), q(">"))
        .replace(q("&quot;"), q("\""))
        .replace(q("&amp;"), q("&"));
}

// A cell as the sheet holds it: a text (shared or inline), or a number with
// the number format of its style ("" for General).
struct XCell {
    bool text = false;
    QString value;
    QString format;
};

// The cells of a sheet by reference ("B7").
std::map<QString, XCell> Cells(const QString& xlsx, int sheet) {
    QStringList shared;
    static const QRegularExpression si(q("<si><t[^>]*>(.*?)</t></si>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    for (auto it = si.globalMatch(Unzipped(xlsx, q("xl/sharedStrings.xml"))); it.hasNext();)
        shared << unescaped(it.next().captured(1));
    // Number formats by style index: the built-in General, or the code.
    const QString styles = Unzipped(xlsx, q("xl/styles.xml"));
    std::map<int, QString> codes;
    static const QRegularExpression numFmt(
        q("<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\""));
    for (auto it = numFmt.globalMatch(styles); it.hasNext();) {
        const auto m = it.next();
        codes[m.captured(1).toInt()] = unescaped(m.captured(2));
    }
    QStringList formats;
    const QString xfs = styles.section(q("<cellXfs"), 1).section(q("</cellXfs>"), 0, 0);
    static const QRegularExpression xf(q("<xf numFmtId=\"(\\d+)\""));
    for (auto it = xf.globalMatch(xfs); it.hasNext();)
        formats << codes[it.next().captured(1).toInt()];

    std::map<QString, XCell> cells;
    const QString xml = Unzipped(xlsx, q("xl/worksheets/sheet%1.xml").arg(sheet));
    static const QRegularExpression c(q("<c "
                                        "r=\"([A-Z]+[0-9]+)\"([^>]*)>(?:<f>[^<]*</"
                                        "f>)?(?:<v>([^<]*)</v>|<is><t[^>]*>(.*?)</t></is>)</c>"),
                                      QRegularExpression::DotMatchesEverythingOption);
    for (auto it = c.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QString attributes = m.captured(2);
        XCell cell;
        if (attributes.contains(q("t=\"inlineStr\""))) {
            cell.text = true;
            cell.value = unescaped(m.captured(4));
        } else if (attributes.contains(q("t=\"s\""))) {
            cell.text = true;
            cell.value = shared.value(m.captured(3).toInt());
        } else {
            cell.value = m.captured(3);
            static const QRegularExpression style(q("s=\"(\\d+)\""));
            const auto sm = style.match(attributes);
            if (sm.hasMatch())
                cell.format = formats.value(sm.captured(1).toInt());
        }
        cells[m.captured(1)] = cell;
    }
    return cells;
}

QString ref(int col, int row) {
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// Every column of the first sheet is wider than its longest text and whole
// number (codes, order numbers, counts) print; gives how many cells it saw.
int ExpectWidthsFit(const QString& file, const std::map<QString, XCell>& cells) {
    const QString sheet = Unzipped(file, q("xl/worksheets/sheet1.xml"));
    std::map<int, double> widths; // column -> width
    static const QRegularExpression colWidth(
        q("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
    for (const QRegularExpressionMatch& m : colWidth.globalMatch(sheet))
        for (int c = m.captured(1).toInt(); c <= m.captured(2).toInt(); ++c)
            widths[c - 1] = m.captured(3).toDouble();
    int measured = 0;
    for (const auto& [at, cell] : cells) {
        if (!cell.text && cell.format != q("0"))
            continue;
        int c = 0;
        for (const QChar ch : at) {
            if (!ch.isLetter())
                break;
            c = c * 26 + (ch.unicode() - 'A' + 1);
        }
        EXPECT_GE(widths[c - 1], double(cell.value.size())) << at.toStdString();
        ++measured;
    }
    return measured;
}

// A CSV file read back by Python's csv module (";" between cells), rows of
// cells.
std::vector<QStringList> ReadCsv(const QString& file) {
    QProcess python;
    python.start(q("python3"), {q("-c"),
                                q("import csv, json, sys\n"
                                  "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                  "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                                file});
    python.waitForFinished(60000);
    std::vector<QStringList> rows;
    const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue& row : array) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows.push_back(cells);
    }
    return rows;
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

namespace {

// The group columns a detail row carries, by heading, and the field each
// reads (the analytic statement's names).
const std::pair<const char*, const char*> kGroupColumns[] = {
    {"Romaneio", "NUMERO_ROMANEIO"},
    {"Pedido", "NUMERO_PEDIDO"},
    {"Data do Pedido", "DATA_PEDIDO"},
    {"Nota Fiscal", "NOTA_SAIDA"},
    {"Data Faturamento", "DATA_FATURAMENTO"},
    {"Código Cliente", "CODIGO_CLIENTE"},
    {"Cliente", "RAZAO_CLIENTE"},
    {"Código Agente", "CODIGO_AGENTE"},
    {"Agente", "Descrição_Agente"},
    {"Código Motorista", "CODIGO_MOTORISTA"},
    {"Motorista", "MOTORISTA"},
    {"Placa", "PLACA"},
    {"Código Linha", "CODIGO_LINHA"},
    {"Linha", "DESCRICAO_LINHA"},
};

struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

} // namespace

// Packing list 500 holds orders 123 and 124: each row says which, with its
// customer, line and dates as dates; the summary, the frozen and filtered
// heading row, the widths and the document's properties are there, and the
// file has the usual mode.
TEST(ShippingExport, XlsxRowsCarryTheirGroupsTypedUnderFrozenFilteredHeadings) {
    Umask mask(022);
    Session s;
    ShippingPanelState panel = s.Panel(1);
    panel.romaneio = {true, 500};
    panel.nomeRelatorio = q("Conferência do Romaneio 500");
    PreencheNomes(panel);
    ExportRun run(panel);
    ASSERT_EQ(ShippingReportRoad::Outcome::Ready, run.result.outcome);
    QTemporaryDir dir;
    const QString file = dir.filePath(q("romaneio.xlsx"));
    ExportaPlanilha(*run.layouts, run.result.choice.layout, run.main, run.summary, file);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{q("romaneio.xlsx")});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(int(st.st_mode & 0777), 0644);

    const auto cells = Cells(file, 1);
    EXPECT_EQ(q("Empresa:"), cells.at(q("A1")).value);
    EXPECT_TRUE(cells.at(q("B3")).value.startsWith(q("500 - ")))
        << cells.at(q("B3")).value.toStdString();
    const int headingRow = int(run.layouts->ResumoDoFiltro(run.result.choice.layout).size()) + 2;
    std::map<QString, int> col; // heading -> column
    for (int i = 0;; ++i) {
        const auto it = cells.find(ref(i, headingRow));
        if (it == cells.end())
            break;
        EXPECT_TRUE(it->second.text);
        col[it->second.value] = i;
    }
    for (const auto& [heading, field] : kGroupColumns)
        EXPECT_TRUE(col.count(q(heading))) << heading;
    EXPECT_FALSE(col.count(q("Observação do Pedido"))) << "notes only with the notes option";
    for (const ShippingColumn& c : run.layouts->Colunas(run.result.choice.layout))
        EXPECT_TRUE(col.count(c.heading)) << c.heading.toStdString();
    ASSERT_TRUE(col.count(q("Validade")) && col.count(q("Peso")) && col.count(q("Data do Pedido")));

    // Row by row, against the dataset.
    std::set<QString> orders;
    int row = headingRow + 1;
    for (run.main.First(); !run.main.Eof(); run.main.Next(), ++row) {
        auto at = [&](const char* heading) {
            const auto it = cells.find(ref(col.at(q(heading)), row));
            return it == cells.end() ? XCell{} : it->second;
        };
        const XCell order = at("Pedido");
        EXPECT_FALSE(order.text) << row;
        EXPECT_EQ(run.main.FieldByName(q("NUMERO_PEDIDO")).AsFloat(), order.value.toDouble());
        orders.insert(order.value);
        EXPECT_EQ(at("Romaneio").value, q("500"));
        EXPECT_EQ(at("Cliente").value, run.main.FieldByName(q("RAZAO_CLIENTE")).AsString());
        const XCell weight = at("Peso");
        EXPECT_FALSE(weight.text);
        EXPECT_EQ(weight.format, q("#,##0.000"));
        EXPECT_NEAR(run.main.FieldByName(q("PESO")).AsFloat(), weight.value.toDouble(), 1e-9);
        // Dates as serial days in a date format: the order's date and the
        // validity the statement writes as text.
        const XCell ordered = at("Data do Pedido");
        EXPECT_EQ(ordered.format, q("dd/mm/yyyy")) << row;
        EXPECT_EQ(
            QDate(1899, 12, 30).daysTo(run.main.FieldByName(q("DATA_PEDIDO")).AsDateTime().date()),
            qint64(ordered.value.toDouble()));
        const QString validity = run.main.FieldByName(q("VALIDADE")).AsString();
        if (!validity.isEmpty()) {
            const XCell v = at("Validade");
            EXPECT_FALSE(v.text) << validity.toStdString();
            EXPECT_EQ(v.format, q("dd/mm/yyyy"));
            EXPECT_EQ(QDate(1899, 12, 30).daysTo(QDate::fromString(validity, q("dd/MM/yyyy"))),
                      qint64(v.value.toDouble()));
        }
    }
    EXPECT_EQ(orders, (std::set<QString>{q("123"), q("124")}));

    const QString sheet = Unzipped(file, q("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QString(q("ySplit=\"%1\"")).arg(headingRow)))
        << "heading row frozen";
    EXPECT_TRUE(sheet.contains(QString(q("<autoFilter ref=\"A%1:")).arg(headingRow)));
    EXPECT_TRUE(sheet.contains(q("<cols>"))) << "widths set";
    EXPECT_GT(ExpectWidthsFit(file, cells), 100);
    const QString core = Unzipped(file, q("docProps/core.xml"));
    EXPECT_TRUE(core.contains(q("<dc:title>Conferência do Romaneio 500</dc:title>")))
        << core.toStdString();
    EXPECT_TRUE(core.contains(q("<dc:creator>DEMO</dc:creator>"))) << core.toStdString();
    EXPECT_TRUE(core.contains(QString(q("<dcterms:created xsi:type=\"dcterms:W3CDTF\">%1"))
                                  .arg(QDate::currentDate().year())));

    // The slaughter-lot summary under its printed headings.
    const auto lots = Cells(file, 2);
    EXPECT_EQ(q("Fecha Prod."), lots.at(q("A1")).value);
    EXPECT_EQ(q("Lote"), lots.at(q("B1")).value);
    EXPECT_EQ(q("Fecha Faena"), lots.at(q("C1")).value);
    EXPECT_EQ(q("Origem"), lots.at(q("D1")).value);
    int lotRows = 0;
    for (run.summary.First(); !run.summary.Eof(); run.summary.Next())
        ++lotRows;
    ASSERT_GT(lotRows, 0);
    EXPECT_EQ(lots.at(q("A2")).format, q("dd/mm/yyyy"));
    EXPECT_EQ(lots.at(ref(0, lotRows + 3)).value, q("Fecha vencimiento desde:."));
}

// The CSV as a CSV reader sees it: one heading row, the group columns, one
// row per dataset row, texts that hold ";", quotes and line breaks whole, and
// the order notes only with the notes option.
TEST(ShippingExport, CsvReadsBackAsATableWithTheGroupsOfEachRow) {
    const QString notes = q("Entregar \"antes\"; portão 2\nConferir lacre");
    const QString path = SampleWith(
        q("UPDATE \"KORVU_VEN.PEDIDO\" SET OBSERVACAO = '%1' WHERE SEQUENCIAL_PEDIDO = 124;")
            .arg(QString(notes).replace(q("'"), q("''"))));
    Session s(q("DEMO"), path);
    for (const bool withNotes : {false, true}) {
        ShippingPanelState panel = s.Panel(1);
        panel.romaneio = {true, 500};
        panel.imprimirObservacao = withNotes;
        PreencheNomes(panel);
        ExportRun run(panel);
        ASSERT_EQ(ShippingReportRoad::Outcome::Ready, run.result.outcome);
        QTemporaryDir dir;
        const QString file = dir.filePath(q("romaneio.csv"));
        ExportaPlanilha(*run.layouts, run.result.choice.layout, run.main, run.summary, file);
        const std::vector<QStringList> rows = ReadCsv(file);
        ASSERT_FALSE(rows.empty()) << "python3's csv module read nothing";
        const QStringList& headings = rows[0];
        for (const auto& [heading, field] : kGroupColumns)
            EXPECT_TRUE(headings.contains(q(heading))) << heading;
        EXPECT_EQ(headings.contains(q("Observação do Pedido")), withNotes);
        const int order = int(headings.indexOf(q("Pedido")));
        const int weight = int(headings.indexOf(q("Peso")));
        const int date = int(headings.indexOf(q("Data do Pedido")));
        const int note = int(headings.indexOf(q("Observação do Pedido")));
        std::size_t r = 1;
        for (run.main.First(); !run.main.Eof(); run.main.Next(), ++r) {
            ASSERT_LT(r, rows.size());
            ASSERT_EQ(rows[r].size(), headings.size()) << r;
            EXPECT_EQ(rows[r][order],
                      FloatToStr(run.main.FieldByName(q("NUMERO_PEDIDO")).AsFloat()));
            EXPECT_EQ(rows[r][weight],
                      QString::number(run.main.FieldByName(q("PESO")).AsFloat(), 'f', 3)
                          .replace('.', ','));
            EXPECT_EQ(rows[r][date], run.main.FieldByName(q("DATA_PEDIDO"))
                                         .AsDateTime()
                                         .date()
                                         .toString(q("dd/MM/yyyy")));
            if (withNotes && rows[r][order] == q("124")) {
                EXPECT_EQ(rows[r][note], notes);
            }
        }
        EXPECT_EQ(r, rows.size());
    }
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

// Counts far longer than their heading: the column takes their width.
TEST(ShippingExport, ColumnsAreAsWideAsTheirLongestValues) {
    const QString path =
        SampleWith(q("UPDATE \"KORVU_VEN.ITEM_PEDIDO_LOTE\" SET QUANTIDADE = 1234567890123;"));
    Session s(q("DEMO"), path);
    ShippingPanelState panel = s.Panel(1);
    panel.romaneio = {true, 500};
    PreencheNomes(panel);
    ExportRun run(panel);
    ASSERT_EQ(ShippingReportRoad::Outcome::Ready, run.result.outcome);
    QTemporaryDir dir;
    const QString file = dir.filePath(q("romaneio.xlsx"));
    ExportaPlanilha(*run.layouts, run.result.choice.layout, run.main, run.summary, file);
    const auto cells = Cells(file, 1);
    int counts = 0;
    for (const auto& [at, cell] : cells)
        counts += cell.value == q("1234567890123") ? 1 : 0;
    EXPECT_GT(counts, 0) << "the counts are in the file";
    EXPECT_GT(ExpectWidthsFit(file, cells), 100);
}
