// expedicao report [--db FILE | --odbc TEXT] [--user NAME] [--v2] [panel options]
//                  (--sql | --rows | --pdf FILE | --text FILE)
//
// The shipping report without the window: the options stand for the filter
// panel; the command logs on as the suite does, hands the connection to the
// module's data module, selects the company (1 unless given), looks up the
// names the panel's labels would show, and runs the report's road (the same
// as the window's print handler: print-type choice, checks, version 1's
// shipped-items check, assembly, open, slaughter-lot summary). It prints
// either the assembled statements with their parameters (--sql) or the rows
// (--rows): the report's rows, an empty line, the slaughter-lot summary. With
// --pdf it writes the report the window would preview for the same panel (the
// same layouts, switches, filter summary, user and logo) to a PDF file, with
// --text the same report's printed texts; the file appears only when complete.
// A refusal or an empty report prints the window's message, writes nothing
// and exits 1; a panel option the window's field would not take (a code that
// is not a whole number, a text that is not a date) is a refused command line,
// exit status 2.
//
// Without --db or --odbc it runs on the sample database, as `run` does. The
// user comes from --user or EXPEDICAO_USER, the password from
// EXPEDICAO_PASSWORD, else either from a prompt on the terminal; never from
// the command line.
#include "Command.h"
#include "CommandLine.h"
#include "ConsoleSupport.h"
#include "SuiteConnection.h"
#include "core/Exception.h"
#include "core/OutputFile.h"
#include "data/QueryHelpers.h"
#include "data/U_Datamodule_Library.h"
#include "db/Query.h"
#include "oracle/server/ServerRoutines.h"
#include "report/Devices.h"
#include "report/Report.h"
#include "reports/expedicao/ShippingCommandLine.h"
#include "reports/expedicao/ShippingExport.h"
#include "reports/expedicao/ShippingLayouts.h"
#include "reports/expedicao/ShippingQueries.h"
#include "reports/expedicao/ShippingReportRoad.h"

#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

QString paramValue(const ShippingParam& p) {
    if (p.value.isNull())
        return QStringLiteral("NULL");
    switch (p.type) {
    case db::FieldType::Float:
        return ConsoleNumber(p.value.toDouble());
    case db::FieldType::Date:
        return p.value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::DateTime:
        return p.value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return QLatin1Char('\'') + p.value.toString() + QLatin1Char('\'');
    }
}

// The statement's lines exactly as they are sent, an empty line, then one line
// per bound parameter.
void printStatement(const AssembledStatement& statement) {
    for (const QString& line : statement.lines)
        Print(stdout, line + QLatin1Char('\n'));
    Print(stdout, QStringLiteral("\n"));
    for (const ShippingParam& p : statement.params)
        Print(stdout, QStringLiteral(":%1 = %2 (%3)\n")
                          .arg(p.name, paramValue(p), db::FieldTypeName(p.type)));
}

// A value on one line in its column: a backslash, a line break or a tab in it
// written as \\, \n, \r or \t.
QString rowCell(QString text) {
    if (text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\t'))) {
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    }
    return text;
}

void printRows(db::TQuery& query) {
    QStringList cells;
    for (int i = 0; i < query.FieldCount(); ++i)
        cells << query.Fields(i).FieldName();
    Print(stdout, cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (query.First(); !query.Eof(); query.Next()) {
        cells.clear();
        for (int i = 0; i < query.FieldCount(); ++i)
            cells << rowCell(ConsoleValue(query.Fields(i).AsVariant()));
        Print(stdout, cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
}

// The options of the command that are not the panel's: where to log on and
// what to print.
struct Output {
    bool sql = false;
    bool rows = false;
    QString pdf, text, xlsx, csv;
    // Outputs that lay the report out (fonts, pages) and so need Qt's GUI side.
    bool printed() const { return !pdf.isEmpty() || !text.isEmpty() || spreadsheet(); }
    bool spreadsheet() const { return !xlsx.isEmpty() || !csv.isEmpty(); }
};

void describe(CommandLine& cl) {
    cl.Heading("Connection");
    cl.AddDatabaseOptions();
    cl.Heading("Output (one of them)");
    cl.Add("sql", nullptr, "print the assembled statements' lines and parameters");
    cl.Add("rows", nullptr, "run the report and print its rows and the slaughter-lot summary");
    cl.Add("pdf", "FILE", "write the report, as the window previews it, to a PDF file");
    cl.Add("text", "FILE",
           "write the report's printed texts to a text file (one line per printed line, the "
           "values of a line separated by a tab, pages separated by a form feed; '-' for "
           "standard output)");
    cl.Add("xlsx", "FILE",
           "write the report's rows to a spreadsheet: the filter summary, each row with the "
           "fields of its groups and its printed columns, the slaughter-lot summary on a "
           "second sheet");
    cl.Add("csv", "FILE",
           "write the report's rows, each with the fields of its groups, under their headings "
           "to a CSV file (UTF-8, ';' between cells, decimal comma; '-' for standard output)");
    cl.Heading("Panel");
    for (const ShippingOption& o : ShippingPanelOptions())
        cl.Add(o.name, o.valueName, o.help);
    cl.SetEpilogue(
        ShippingPanelOptionsNote() +
        QStringLiteral("\n\nA refusal of the panel (its message as the window shows it), the "
                       "shipped-items check and an empty report end with exit status 1 and "
                       "write nothing; a file appears only when complete. A refused command "
                       "line ends with exit status 2.\n\nWithout --db or --odbc it runs on "
                       "the sample database %1, created when missing, as its demo user DEMO "
                       "unless --user or EXPEDICAO_USER names another.\n\nThe password "
                       "comes from EXPEDICAO_PASSWORD, else it is asked for on the terminal; "
                       "never from the command line.")
            .arg(SampleDatabaseInHelp()));
}

int runReport(const QStringList& args) {
    CommandLine cl("report",
                   "[--db FILE | --odbc TEXT] [--user NAME] [panel options] "
                   "(--sql | --rows | --pdf FILE | --text FILE | --xlsx FILE | --csv FILE)",
                   "The shipping report without the window: the panel options stand for the "
                   "window's filter panel, and the report runs the road of the window's print "
                   "button on the same session.");
    describe(cl);
    if (const std::optional<int> status = cl.Parse(args))
        return *status;
    Output output;
    output.sql = cl.IsSet(QStringLiteral("sql"));
    output.rows = cl.IsSet(QStringLiteral("rows"));
    output.pdf = cl.Value(QStringLiteral("pdf"));
    output.text = cl.Value(QStringLiteral("text"));
    output.xlsx = cl.Value(QStringLiteral("xlsx"));
    output.csv = cl.Value(QStringLiteral("csv"));
    int outputs = int(output.sql) + int(output.rows);
    for (const char* file : {"pdf", "text", "xlsx", "csv"}) {
        const QString name = QString::fromLatin1(file);
        if (!cl.IsSet(name))
            continue;
        ++outputs;
        if (cl.Value(name).isEmpty())
            return cl.UsageError(QStringLiteral("--%1: missing value (FILE)").arg(name));
    }
    if (outputs != 1)
        return cl.UsageError(QStringLiteral(
            "give one of --sql, --rows, --pdf FILE, --text FILE, --xlsx FILE and --csv FILE"));
    for (const char* file : {"pdf", "xlsx"}) {
        const QString name = QString::fromLatin1(file);
        if (core::OutputFile::IsStandardOutput(cl.Value(name)))
            return cl.UsageError(
                QStringLiteral("--%1: '-' (standard output) is taken by --csv and --text only")
                    .arg(name));
    }
    ShippingCommandLine panel;
    try {
        panel = ReadShippingPanel([&](const QString& name) -> std::optional<QString> {
            if (!cl.IsSet(name))
                return std::nullopt;
            return cl.Value(name);
        });
    } catch (const Exception& e) {
        return cl.UsageError(e.Message());
    }
    SuiteDatabase database;
    if (const std::optional<int> status = cl.ReadDatabaseOrSample(database))
        return *status;
    QString user, password;
    if (const std::optional<int> status = cl.ReadCredentials(user, password))
        return *status;

    // Fonts and PDF files need Qt's GUI side, never a display.
    std::unique_ptr<QGuiApplication> app;
    if (output.printed()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "expedicao";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }

    try {
        oracle::server::InstallStandIn();
        // Logged on as the suite does, the connection handed to the module's
        // data module as DBSync hands it: the report runs on the session the
        // window would run on.
        const StringList logon = database.Logon(user, password);
        password.fill(QLatin1Char(' '));
        SuiteConnection suite(logon, database.DriverName());
        StringList rows{QStringLiteral("LANGUAGE=1")};
        for (const QString& line : logon.Lines())
            rows.Add(line);
        suite.WriteSessionRows(rows);
        suite.SelectCompany(panel.companyGiven ? panel.state.pickerCompany : 1);
        TDataModule_Library dataModule;
        dataModule.AdotaConexao(suite.Handle());

        ShippingPanelState& state = panel.state;
        state.pickerCompany = state.listCompany = GetEmpresaAtual().toDouble();
        state.filtroDigitacaoPedido = CarregaFiltroDigitacaoPedido(state.pickerCompany);
        state.empresa = RazaoSocialNaLista(state.version, state.listCompany);
        if (state.empresa.isEmpty()) {
            return cl.Fail(QStringLiteral("company %1 is not among the companies user %2 may see")
                               .arg(ConsoleNumber(state.listCompany), user));
        }
        PreencheNomes(state);
        // The window's words, then what they mean on the command line.
        const auto refuse = [&](const PanelRefusal& refusal) {
            cl.Say(refusal.message);
            if (const QString hint = ShippingPanelRefusalHint(refusal, state); !hint.isEmpty())
                cl.Say(hint);
            return 1;
        };

        if (output.sql) {
            if (const std::optional<PanelRefusal> refusal = ShippingReportRoad::Verifica(state))
                return refuse(*refusal);
            printStatement(AssembleShippingStatement(state));
            // The summary follows under a comment line naming it, so the
            // first block stays the statement exactly as sent.
            const AssembledStatement summary = AssembleSlaughterSummary(state);
            Print(stdout, QStringLiteral("\n-- %1\n").arg(summary.holder));
            printStatement(summary);
            return 0;
        }
        // How far the report is, on a terminal; not while rows go to the same one.
        const bool printed = output.printed();
        const bool toStdout = core::OutputFile::IsStandardOutput(output.text) ||
                              core::OutputFile::IsStandardOutput(output.csv);
        std::optional<TerminalProgress> progress;
        if ((printed && !toStdout) || !isatty(STDOUT_FILENO))
            progress.emplace(QStringLiteral("expedicao report"));
        auto fail = [&](const QString& message) {
            progress.reset();
            return cl.Fail(message);
        };
        db::TQuery report;
        report.SetDatabaseName(QStringLiteral("Data_Base"));
        db::TQuery summary;
        summary.SetDatabaseName(QStringLiteral("Data_Base"));
        // A printed file or a spreadsheet is written in one walk over the rows:
        // those behind are let go.
        report.SetUniDirectional(printed);
        std::unique_ptr<ShippingLayouts> layouts;
        if (printed)
            layouts = std::make_unique<ShippingLayouts>(state.version, report, summary);
        const ShippingReportRoad::Result run = ShippingReportRoad::Run(state, report, summary);
        switch (run.outcome) {
        case ShippingReportRoad::Outcome::Refused:
            progress.reset();
            return refuse(*run.refusal);
        case ShippingReportRoad::Outcome::Empty:
            return fail(MensagemRelatorioVazio(state.version));
        case ShippingReportRoad::Outcome::Ready:
            break;
        }
        if (printed) {
            report::Report& layout = layouts->Prepara(state, run.choice.layout);
            if (output.spreadsheet()) {
                if (!output.xlsx.isEmpty())
                    ExportaXlsx(*layouts, run.choice.layout, report, summary, output.xlsx);
                else
                    ExportaCsv(*layouts, run.choice.layout, report, output.csv);
            } else if (!output.pdf.isEmpty()) {
                report::PdfDevice device(output.pdf);
                layout.PrintToDevice(device);
            } else {
                report::TextDevice device(output.text);
                layout.PrintToDevice(device);
            }
            return 0;
        }
        printRows(report);
        Print(stdout, QStringLiteral("\n"));
        printRows(summary);
        std::fflush(stdout);
        progress.reset();
        return 0;
    } catch (const Exception& e) {
        std::fflush(stdout);
        return cl.Fail(e.Message());
    }
}

HostCommand command{"report",
                    "the shipping report without the window: statements, rows, PDF, text, xlsx "
                    "or csv",
                    &runReport};

} // namespace
