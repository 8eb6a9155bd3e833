// `expedicao report --pdf` and `--text` run as the program they are: the same
// report the window prints for the same panel, its totals those of the rows
// `--rows` gives, and no file at all when there is nothing to print or the
// file cannot be written.
#include "HostProgram.h"
#include "ShippingLayouts.h"
#include "ShippingQueries.h"
#include "ShippingReportRoad.h"
#include "ShippingStandIn.h"
#include "StandInDatabase.h"
#include "core/FileNames.h"
#include "core/FormatSettings.h"
#include "db/Query.h"
#include "report/Devices.h"
#include "report/Report.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace shipping_test;

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

// The program on the shared sample, with Brazilian number separators (the
// separators come from the user's locale, as the tests pin them in process).
ProgramOutcome runReport(const QStringList& args, const QString& locale = q("pt_BR.UTF-8")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(q("EXPEDICAO_PASSWORD"), standin::UserPassword());
    env.insert(q("LANG"), locale);
    env.insert(q("LC_ALL"), locale);
    return RunProgram(
        QStringLiteral(EXPEDICAO_HOST_BINARY),
        QStringList{q("report"), q("--db"), SharedSample(), q("--user"), q("DEMO")} + args, env);
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The footer's print time differs between runs.
QString withoutPrintTime(QString text) {
    static const QRegularExpression when(
        q("\\t\\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d(:\\d\\d)?)?\\t"));
    return text.replace(when, q("\t<data e hora>\t"));
}

QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The file holds the report the window prints for the same panel: the same
// layout, filter summary with the looked-up names, user and totals. The PDF
// has the same pages, in fonts with Arial's metrics.
TEST(ReportOutput, TheCommandWritesTheWindowsReport) {
    struct Case {
        QStringList args;
        Version version;
        std::function<void(ShippingPanelState&)> fill;
    };
    const Case cases[] = {
        {{"--packing-list", "500", "--traceability", "--notes"},
         Version::V1,
         [](ShippingPanelState& p) {
             p.romaneio = {true, 500};
             p.codRastreabilidade = true;
             p.imprimirObservacao = true;
         }},
        {{"--v2", "--synthetic", "--order", "123", "--notes"},
         Version::V2,
         [](ShippingPanelState& p) {
             p.printType = PrintType::Sintetico;
             p.pedido = {true, 123};
             p.imprimirObservacao = true;
         }},
    };
    QTemporaryDir dir;
    Session s;
    for (const Case& c : cases) {
        const QString text = dir.filePath(q("r.txt"));
        const QString pdf = dir.filePath(q("r.pdf"));
        const ProgramOutcome t = runReport(c.args + QStringList{q("--text"), text});
        ASSERT_EQ(0, t.exitCode) << t.err.toStdString();
        EXPECT_TRUE(t.out.isEmpty());
        const ProgramOutcome p = runReport(c.args + QStringList{q("--pdf"), pdf});
        ASSERT_EQ(0, p.exitCode) << p.err.toStdString();

        // The window's road and layouts, in this process.
        ShippingPanelState panel = s.Panel(1, c.version);
        c.fill(panel);
        panel.empresa = RazaoSocialNaLista(c.version, 1);
        panel.nomeRelatorio = panel.Sintetico() ? q("Conferência de Expedição - Sintético")
                                                : q("Conferência de Expedição - Analítico");
        PreencheNomes(panel);
        db::TQuery main, summary;
        main.SetDatabaseName(q("Data_Base"));
        summary.SetDatabaseName(q("Data_Base"));
        ShippingLayouts layouts(c.version, main, summary);
        const ShippingReportRoad::Result r = ShippingReportRoad::Run(panel, main, summary);
        ASSERT_EQ(ShippingReportRoad::Outcome::Ready, r.outcome);
        layouts.AplicaChaves(panel);
        report::TextDevice window;
        layouts.Report(r.choice.layout).PrintToDevice(window);

        const QString written = readText(text);
        EXPECT_EQ(withoutPrintTime(window.Text()).toStdString(),
                  withoutPrintTime(written).toStdString());

        const QStringList pdfPages = tool(q("pdftotext"), {q("-layout"), pdf, q("-")})
                                         .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        const int pages = static_cast<int>(window.Pages().size());
        ASSERT_EQ(pages, pdfPages.size() - (pdfPages.last().trimmed().isEmpty() ? 1 : 0));
        for (int i = 0; i < pages; ++i) {
            EXPECT_TRUE(
                pdfPages[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(pages)));
            EXPECT_TRUE(pdfPages[i].contains(q("Usuário: DEMO")));
        }
        EXPECT_TRUE(pdfPages.join(' ').contains(window.Pages().front().section('\n', 0, 0)));
        const QString fonts = tool(q("pdffonts"), {pdf});
        EXPECT_TRUE(fonts.contains(q("LiberationSans"))) << fonts.toStdString();
    }
}

// The report's total is the sum of the rows that --rows prints for the same
// options.
TEST(ReportOutput, TotalsAreThoseOfTheRowsCommand) {
    QTemporaryDir dir;
    const QStringList options[] = {
        {"--packing-list", "500"},
        {"--packing-list", "500", "--synthetic", "--traceability", "--break-by-order"},
        {"--v2", "--packing-list", "500", "--movement", "01/03/2024 00:00:00..31/03/2024 23:59:59"},
    };
    const FormatSettings brazil = FormatSettings::BrazilianPortuguese();
    for (const QStringList& args : options) {
        const ProgramOutcome rows = runReport(args + QStringList{q("--rows")});
        ASSERT_EQ(0, rows.exitCode) << rows.err.toStdString();
        const QStringList lines = rows.out.split(QLatin1Char('\n'));
        const QStringList header = lines.front().split(QLatin1Char('\t'));
        double total[4] = {};
        const char* fields[] = {"PESO", "PESO_BRUTO", "QTDE_LOTE", "QUANTIDADE"};
        for (int i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
            const QStringList cells = lines[i].split(QLatin1Char('\t'));
            for (int f = 0; f < 4; ++f)
                total[f] += cells.value(header.indexOf(q(fields[f]))).toDouble();
        }
        const QString path = dir.filePath(q("t.txt"));
        const ProgramOutcome printed = runReport(args + QStringList{q("--text"), path});
        ASSERT_EQ(0, printed.exitCode) << printed.err.toStdString();
        const QString grand = args.contains(q("--v2")) ? q("TOTAL\t") : q("Total Geral:\t");
        const QString text = readText(path);
        const qsizetype at = text.indexOf(grand);
        ASSERT_GE(at, 0) << args.join(' ').toStdString();
        const QString line = text.mid(at, text.indexOf(QLatin1Char('\n'), at) - at);
        const QString weight = q("#,0.000;-#,0.000");
        EXPECT_EQ(QStringList({grand.chopped(1), FormatFloat(weight, total[0], brazil),
                               FormatFloat(weight, total[1], brazil), FloatToStr(total[2], brazil),
                               FloatToStr(total[3], brazil)}),
                  line.split(QLatin1Char('\t')))
            << args.join(' ').toStdString();
    }
}

// Under each locale the command reads the same options (dates day first), the
// printed report writes that locale's separators, and the spreadsheets are the
// same files: the CSV with its decimal comma, the XLSX with numbers and dates
// as such.
TEST(ReportOutput, EveryLocaleReadsTheSameOptionsAndPrintsItsSeparators) {
    QTemporaryDir dir;
    const QStringList panel{q("--packing-list"), q("500"), q("--movement"),
                            q("01/03/2024 06:00..31/03/2024")};
    const ProgramOutcome rows = runReport(panel + QStringList{q("--rows")});
    ASSERT_EQ(0, rows.exitCode) << rows.err.toStdString();
    const QStringList lines = rows.out.split(QLatin1Char('\n'));
    const qsizetype peso = lines.front().split(QLatin1Char('\t')).indexOf(q("PESO"));
    ASSERT_GE(peso, 0);
    double weight = 0;
    for (int i = 1; i < lines.size() && !lines[i].isEmpty(); ++i)
        weight += lines[i].split(QLatin1Char('\t')).value(peso).toDouble();
    ASSERT_GT(weight, 0);

    QString firstCsv, firstSheet;
    for (const char* locale : {"pt_BR.UTF-8", "es_ES.UTF-8", "en_US.UTF-8", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const QString name = q(locale);
        const QString text = dir.filePath(q("t.txt"));
        const ProgramOutcome printed = runReport(panel + QStringList{q("--text"), text}, name);
        ASSERT_EQ(0, printed.exitCode) << printed.err.toStdString();
        const FormatSettings fs = FormatSettings::FromLocale(QLocale(name.section('.', 0, 0)));
        const QString report = readText(text);
        EXPECT_TRUE(
            report.contains(q("Total Geral:\t") + FormatFloat(q("#,0.000;-#,0.000"), weight, fs)))
            << report.toStdString();
        EXPECT_TRUE(report.contains(q("01/03/2024 06:00:00 a 31/03/2024 23:59:59")))
            << report.toStdString();

        const QString csv = dir.filePath(q("r.csv"));
        const QString xlsx = dir.filePath(q("r.xlsx"));
        ASSERT_EQ(0, runReport(panel + QStringList{q("--csv"), csv}, name).exitCode);
        ASSERT_EQ(0, runReport(panel + QStringList{q("--xlsx"), xlsx}, name).exitCode);
        const QString csvText = readText(csv);
        const QString sheet = tool(q("unzip"), {q("-p"), xlsx, q("xl/worksheets/sheet1.xml")});
        ASSERT_FALSE(sheet.isEmpty());
        if (firstCsv.isNull()) {
            firstCsv = csvText;
            firstSheet = sheet;
            EXPECT_TRUE(csvText.contains(QRegularExpression(q(";\\d+,\\d{3}(;|\r?\n)"))))
                << "weights with a decimal comma";
        } else {
            EXPECT_EQ(csvText, firstCsv);
            EXPECT_EQ(sheet, firstSheet);
        }
        QFile::remove(text);
        QFile::remove(csv);
        QFile::remove(xlsx);
    }
}

// Nothing to print, a file that cannot be written, bad usage: a message, an
// exit status, and no file, not even a partial or temporary one.
TEST(ReportOutput, NoFileWithoutAReport) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(q("r.pdf"));
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"--company", "3", "--packing-list", "530", "--pdf", pdf},
         1,
         "Não há nada para Imprimir ou Usuário sem permissões!\nPor favor verifique"},
        {{"--v2", "--company", "3", "--packing-list", "530", "--pdf", pdf},
         1,
         "Não há nada para Imprimir!!!"},
        {{"--v2", "--packing-list", "987654", "--text", pdf}, 1, "Não há nada para Imprimir!!!"},
        {{"--packing-list", "500", "--pdf", dir.filePath(q("no/such/folder/r.pdf"))},
         1,
         "no/such/folder/r.pdf"},
        {{"--packing-list", "500", "--pdf", dir.path()}, 1, "Não foi possível gravar o arquivo"},
        {{"--packing-list", "500", "--pdf", pdf, "--rows"}, 2, "give one of"},
        {{"--packing-list", "500", "--pdf"}, 2, "--pdf"},
    };
    for (const Case& c : cases) {
        const ProgramOutcome r = runReport(c.args);
        EXPECT_EQ(c.exitCode, r.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(q(c.message))) << c.args.join(' ').toStdString() << "\n"
                                                  << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            << c.args.join(' ').toStdString();
    }
}

// The spreadsheet outputs hold the rows `--rows` gives for the same panel:
// one CSV line per row (box numbers and weights as the rows have them, with a
// decimal comma), and an XLSX whose first sheet has as many rows below its
// headings; an empty report writes neither.
TEST(ReportOutput, SpreadsheetsHoldTheRowsOfTheRowsCommand) {
    QTemporaryDir dir;
    const QStringList panel{q("--packing-list"), q("500")};
    const ProgramOutcome rows = runReport(panel + QStringList{q("--rows")});
    ASSERT_EQ(0, rows.exitCode) << rows.err.toStdString();
    const QStringList lines = rows.out.split(QLatin1Char('\n'));
    const QStringList header = lines.front().split(QLatin1Char('\t'));
    QStringList expected; // box number;weight, as the CSV writes them
    for (int i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        expected << cells.value(header.indexOf(q("CAIXA"))) + q(";") +
                        QString::number(cells.value(header.indexOf(q("PESO"))).toDouble(), 'f', 3)
                            .replace(QLatin1Char('.'), QLatin1Char(','));
    }
    ASSERT_FALSE(expected.isEmpty());

    const QString csv = dir.filePath(q("r.csv"));
    const ProgramOutcome written = runReport(panel + QStringList{q("--csv"), csv});
    ASSERT_EQ(0, written.exitCode) << written.err.toStdString();
    QStringList csvLines = readText(csv).split(q("\r\n"), Qt::SkipEmptyParts);
    if (csvLines.size() == 1)
        csvLines = readText(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(csvLines.isEmpty());
    const QStringList headings = csvLines.takeFirst().remove(QChar(0xFEFF)).split(q(";"));
    const qsizetype box = headings.indexOf(q("No. Etiqueta"));
    const qsizetype weight = headings.indexOf(q("Peso"));
    ASSERT_GE(box, 0) << headings.join(' ').toStdString();
    ASSERT_GE(weight, 0);
    QStringList got;
    for (const QString& line : csvLines) {
        const QStringList cells = line.split(q(";"));
        got << cells.value(box) + q(";") + cells.value(weight);
    }
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected);

    const QString xlsx = dir.filePath(q("r.xlsx"));
    const ProgramOutcome book = runReport(panel + QStringList{q("--xlsx"), xlsx});
    ASSERT_EQ(0, book.exitCode) << book.err.toStdString();
    const QString sheet = tool(q("unzip"), {q("-p"), xlsx, q("xl/worksheets/sheet1.xml")});
    for (const QString& line : expected)
        EXPECT_TRUE(sheet.contains(line.section(QLatin1Char(';'), 0, 0)) ||
                    tool(q("unzip"), {q("-p"), xlsx, q("xl/sharedStrings.xml")})
                        .contains(line.section(QLatin1Char(';'), 0, 0)))
            << line.toStdString();

    const QString none = dir.filePath(q("none.csv"));
    const ProgramOutcome empty =
        runReport({q("--v2"), q("--packing-list"), q("987654"), q("--csv"), none});
    EXPECT_EQ(1, empty.exitCode);
    EXPECT_FALSE(QFile::exists(none));
}

// A FILE that is not a regular file is never replaced by one: a device or a
// FIFO is written into as it is (a write that fails there fails the
// command), a folder is refused.
TEST(ReportOutput, SpecialFilesAreWrittenIntoOrRefusedNeverReplaced) {
    QTemporaryDir dir;
    const QStringList panel{q("--packing-list"), q("500")};
    struct Output {
        const char* option;
        QByteArray starts; // what the written bytes begin with
    };
    const Output outputs[] = {
        {"--csv", "\xEF\xBB\xBF"}, {"--xlsx", "PK"}, {"--pdf", "%PDF"}, {"--text", ""}};
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.option);
        const QStringList with = panel + QStringList{q(o.option)};

        const ProgramOutcome full = runReport(with + QStringList{q("/dev/full")});
        EXPECT_EQ(1, full.exitCode);
        EXPECT_TRUE(full.err.contains(q("Não foi possível gravar o arquivo \"/dev/full\"")))
            << full.err.toStdString();
        EXPECT_EQ(FileStatus(q("/dev/full")), FileKind::Other) << "the device is still there";

        EXPECT_EQ(0, runReport(with + QStringList{q("/dev/null")}).exitCode);
        EXPECT_EQ(FileStatus(q("/dev/null")), FileKind::Other);

        const ProgramOutcome folder = runReport(with + QStringList{dir.path()});
        EXPECT_EQ(1, folder.exitCode);
        EXPECT_TRUE(folder.err.contains(q("é uma pasta"))) << folder.err.toStdString();
        EXPECT_EQ(FileStatus(dir.path()), FileKind::Folder);

        // A FIFO: the reader at its other end gets the whole output.
        const QString fifo = dir.filePath(q("fila"));
        QFile::remove(fifo);
        ASSERT_EQ(::mkfifo(EncodeFileName(fifo).constData(), 0600), 0);
        QByteArray received;
        std::thread reader([&] {
            QFile end(fifo);
            if (end.open(QIODevice::ReadOnly))
                received = end.readAll();
        });
        const ProgramOutcome piped = runReport(with + QStringList{fifo});
        // A command that never opened the FIFO leaves the reader waiting:
        // an opening from here lets it go (with nothing read).
        const int release = ::open(EncodeFileName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (release >= 0)
            ::close(release);
        reader.join();
        EXPECT_EQ(0, piped.exitCode) << piped.err.toStdString();
        EXPECT_TRUE(received.startsWith(o.starts)) << received.left(16).toStdString();
        EXPECT_GT(received.size(), 100);
        EXPECT_EQ(FileStatus(fifo), FileKind::Other) << "the FIFO is still a FIFO";
        QFile::remove(fifo);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            << "no temporary file left beside it";
    }
}

// "-" is standard output for the CSV and the text; the PDF and the
// spreadsheet, which a terminal cannot show, refuse it as a command line.
TEST(ReportOutput, DashWritesTheCsvAndTheTextToStandardOutput) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(q("r.csv"));
    ASSERT_EQ(0, runReport({q("--packing-list"), q("500"), q("--csv"), csv}).exitCode);
    const ProgramOutcome piped = runReport({q("--packing-list"), q("500"), q("--csv"), q("-")});
    ASSERT_EQ(0, piped.exitCode) << piped.err.toStdString();
    EXPECT_EQ(piped.out, readText(csv));

    const ProgramOutcome text = runReport({q("--packing-list"), q("500"), q("--text"), q("-")});
    ASSERT_EQ(0, text.exitCode) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(q("Conferência de Expedição - Analítico")));
    EXPECT_TRUE(text.out.contains(q("Total Geral:")));

    for (const char* option : {"--pdf", "--xlsx"}) {
        const ProgramOutcome refused =
            runReport({q("--packing-list"), q("500"), q(option), q("-")});
        EXPECT_EQ(2, refused.exitCode) << option;
        EXPECT_TRUE(refused.err.contains(q("standard output"))) << refused.err.toStdString();
    }
}

// A value that holds a line break or a tab stays on its row, in its column.
TEST(ReportOutput, RowsKeepAValueWithLineBreaksOnItsLine) {
    const QString path = SampleWith(q("UPDATE \"KORVU_VEN.PEDIDO\" SET OBSERVACAO = "
                                      "'linha 1' || char(10) || 'linha\t2 \\ fim' "
                                      "WHERE SEQUENCIAL_PEDIDO = 124;"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(q("EXPEDICAO_PASSWORD"), standin::UserPassword());
    const ProgramOutcome rows = RunProgram(
        QStringLiteral(EXPEDICAO_HOST_BINARY),
        {q("report"), q("--db"), path, q("--user"), q("DEMO"), q("--order"), q("124"), q("--rows")},
        env);
    ASSERT_EQ(0, rows.exitCode) << rows.err.toStdString();
    const QStringList lines = rows.out.split(QLatin1Char('\n'));
    const QStringList header = lines.front().split(QLatin1Char('\t'));
    const qsizetype notes = header.indexOf(q("OBSERVACAO"));
    ASSERT_GE(notes, 0) << lines.front().toStdString();
    int seen = 0;
    for (int i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), header.size()) << lines[i].toStdString();
        EXPECT_EQ(cells[notes], q("linha 1\\nlinha\\t2 \\\\ fim"));
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

// However long the name the user gives the report, it prints beside the logo
// and on the page: cut to its place, ending in "…".
TEST(ReportOutput, ALongReportNameIsCutToItsPlaceOnThePage) {
    const QString name = QString(q("Conferência diária das cargas ")).repeated(17).left(500);
    for (const bool synthetic : {false, true}) {
        SCOPED_TRACE(synthetic ? "synthetic" : "analytic");
        QStringList args{q("--packing-list"), q("500"), q("--title"), name, q("--text"), q("-")};
        if (synthetic)
            args << q("--synthetic");
        const ProgramOutcome out = runReport(args);
        ASSERT_EQ(0, out.exitCode) << out.err.toStdString();
        const QStringList lines = out.out.split(QLatin1Char('\n'));
        const auto title = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
            return line.startsWith(q("Conferência diária das cargas"));
        });
        ASSERT_NE(title, lines.end());
        const QString printed = title->section(QLatin1Char('\t'), 0, 0);
        EXPECT_TRUE(printed.endsWith(QChar(0x2026))) << printed.toStdString();
        EXPECT_LT(printed.size(), 120) << "what a 14-point bold line beside the logo holds";
        EXPECT_TRUE(name.startsWith(printed.chopped(1)));
    }
}
