// expedicao report (--db FILE | --odbc TEXT) --user NAME [--v2] [panel options]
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
// and exits 1.
//
// The password comes from EXPEDICAO_PASSWORD, else from a prompt on the
// terminal without echo; never from the command line.
#include "Command.h"
#include "ConsoleSupport.h"
#include "SuiteConnection.h"
#include "core/Exception.h"
#include "data/QueryHelpers.h"
#include "data/U_Datamodule_Library.h"
#include "db/Query.h"
#include "oracle/server/ServerRoutines.h"
#include "report/Devices.h"
#include "report/Report.h"
#include "reports/expedicao/ShippingCommandLine.h"
#include "reports/expedicao/ShippingLayouts.h"
#include "reports/expedicao/ShippingQueries.h"
#include "reports/expedicao/ShippingReportRoad.h"

#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {

void print(FILE* out, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
}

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
        print(stdout, line + QLatin1Char('\n'));
    print(stdout, QStringLiteral("\n"));
    for (const ShippingParam& p : statement.params)
        print(stdout, QStringLiteral(":%1 = %2 (%3)\n")
                          .arg(p.name, paramValue(p), db::FieldTypeName(p.type)));
}

void printRows(db::TQuery& query) {
    QStringList cells;
    for (int i = 0; i < query.FieldCount(); ++i)
        cells << query.Fields(i).FieldName();
    print(stdout, cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (query.First(); !query.Eof(); query.Next()) {
        cells.clear();
        for (int i = 0; i < query.FieldCount(); ++i)
            cells << ConsoleValue(query.Fields(i).AsVariant());
        print(stdout, cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
}

// A refusal of the panel or an empty report: the message (a carriage return
// in it starts a new line on the terminal), exit status 1.
int refused(const QString& message) {
    QString text = message;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    print(stderr, QStringLiteral("expedicao report: %1\n").arg(text));
    return 1;
}

int runReport(const QStringList& args) {
    for (const QString& a : args) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            print(stdout, ShippingCommandLineHelp());
            return 0;
        }
        if (IsPasswordOption(a)) {
            std::fprintf(stderr, "expedicao report: a password is never given on the command "
                                 "line; set EXPEDICAO_PASSWORD or type it when asked\n");
            return 2;
        }
    }
    QString error;
    std::optional<ShippingCommandLine> parsed = ParseShippingCommandLine(args, error);
    if (!parsed) {
        print(stderr, QStringLiteral("expedicao report: %1\n\n").arg(error));
        print(stderr, ShippingCommandLineHelp());
        return 2;
    }
    ShippingCommandLine& cl = *parsed;
    // Fonts and PDF files need Qt's GUI side, never a display.
    std::unique_ptr<QGuiApplication> app;
    if (!cl.pdf.isEmpty() || !cl.text.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "expedicao";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const SuiteDatabase database{cl.database, cl.odbc};
    if (!database.Problem().isEmpty()) {
        print(stderr, QStringLiteral("expedicao report: %1\n").arg(database.Problem()));
        return 2;
    }
    QString password;
    if (!ReadPassword(cl.user, password)) {
        std::fprintf(stderr, "expedicao report: no password: set EXPEDICAO_PASSWORD (there is "
                             "no terminal to ask on)\n");
        return 1;
    }

    try {
        oracle::server::InstallStandIn();
        // Logged on as the suite does, the connection handed to the module's
        // data module as DBSync hands it: the report runs on the session the
        // window would run on.
        const StringList logon = database.Logon(cl.user, password);
        password.fill(QLatin1Char(' '));
        SuiteConnection suite(logon, database.DriverName());
        StringList rows{QStringLiteral("LANGUAGE=1")};
        for (const QString& line : logon.Lines())
            rows.Add(line);
        suite.WriteSessionRows(rows);
        suite.SelectCompany(cl.companyGiven ? cl.state.pickerCompany : 1);
        TDataModule_Library dataModule;
        dataModule.AdotaConexao(suite.Handle());

        ShippingPanelState& state = cl.state;
        state.pickerCompany = state.listCompany = GetEmpresaAtual().toDouble();
        state.filtroDigitacaoPedido = CarregaFiltroDigitacaoPedido(state.pickerCompany);
        state.empresa = RazaoSocialNaLista(state.version, state.listCompany);
        if (state.empresa.isEmpty()) {
            print(stderr, QStringLiteral("expedicao report: company %1 is not among the companies "
                                         "user %2 may see\n")
                              .arg(ConsoleNumber(state.listCompany), cl.user));
            return 1;
        }
        PreencheNomes(state);

        if (cl.sql) {
            if (const std::optional<PanelRefusal> refusal = ShippingReportRoad::Verifica(state))
                return refused(refusal->message);
            printStatement(AssembleShippingStatement(state));
            // The summary follows under a comment line naming it, so the
            // first block stays the statement exactly as sent.
            const AssembledStatement summary = AssembleSlaughterSummary(state);
            print(stdout, QStringLiteral("\n-- %1\n").arg(summary.holder));
            printStatement(summary);
            return 0;
        }
        db::TQuery report;
        report.SetDatabaseName(QStringLiteral("Data_Base"));
        db::TQuery summary;
        summary.SetDatabaseName(QStringLiteral("Data_Base"));
        const bool printed = !cl.pdf.isEmpty() || !cl.text.isEmpty();
        // A file is written in one walk over the rows: those behind are let go.
        report.SetUniDirectional(printed);
        std::unique_ptr<ShippingLayouts> layouts;
        if (printed)
            layouts = std::make_unique<ShippingLayouts>(state.version, report, summary);
        const ShippingReportRoad::Result run = ShippingReportRoad::Run(state, report, summary);
        switch (run.outcome) {
        case ShippingReportRoad::Outcome::Refused:
            return refused(run.refusal->message);
        case ShippingReportRoad::Outcome::Empty:
            return refused(MensagemRelatorioVazio(state.version));
        case ShippingReportRoad::Outcome::Ready:
            break;
        }
        if (printed) {
            report::Report& layout = layouts->Prepara(state, run.choice.layout);
            if (!cl.pdf.isEmpty()) {
                report::PdfDevice device(cl.pdf);
                layout.PrintToDevice(device);
            } else {
                report::TextDevice device(cl.text);
                layout.PrintToDevice(device);
            }
            return 0;
        }
        printRows(report);
        print(stdout, QStringLiteral("\n"));
        printRows(summary);
        std::fflush(stdout);
        return 0;
    } catch (const Exception& e) {
        std::fflush(stdout);
        print(stderr, QStringLiteral("expedicao report: %1\n").arg(e.Message()));
        return 1;
    }
}

HostCommand command{"report", "print the shipping report's statements or rows", &runReport};

} // namespace
