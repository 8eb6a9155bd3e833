// expedicao report (--db FILE | --odbc TEXT) --user NAME [--v2] [panel options]
//                  (--sql | --rows)
//
// The shipping report's statements without the window: the options stand for
// the filter panel, the command logs on as the suite does and hands the
// connection to the module's data module, selects the company (1 unless
// given), runs the panel checks and, for version 1, the
// shipped-items check, then prints either the assembled statements with their parameters (--sql) or
// their rows
// (--rows): the report's rows, an empty line, the slaughter-lot summary.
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
#include "reports/expedicao/ShippingCommandLine.h"
#include "reports/expedicao/ShippingQueries.h"

#include <cstdio>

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

        if (const std::optional<PanelRefusal> refusal = VerificaPainel(state)) {
            print(stderr, QStringLiteral("expedicao report: %1\n").arg(refusal->message));
            return 1;
        }
        if (state.version == ShippingPanelState::Version::V1 &&
            (state.romaneio.value != 0 || state.pedido.value != 0) &&
            !ExistemItensExpedidos(state.romaneio.value, state.pedido.value)) {
            print(stderr,
                  QStringLiteral("expedicao report: %1\n").arg(MensagemSemItensExpedidos()));
            return 1;
        }

        const AssembledStatement main = AssembleShippingStatement(state);
        if (cl.sql) {
            printStatement(main);
            // The summary follows under a comment line naming it, so the
            // first block stays the statement exactly as sent.
            const AssembledStatement summary = AssembleSlaughterSummary(state);
            print(stdout, QStringLiteral("\n-- %1\n").arg(summary.holder));
            printStatement(summary);
            return 0;
        }
        db::TQuery report;
        report.SetDatabaseName(QStringLiteral("Data_Base"));
        ApplyStatement(main, report);
        report.Open();
        printRows(report);
        print(stdout, QStringLiteral("\n"));
        db::TQuery summary;
        summary.SetDatabaseName(QStringLiteral("Data_Base"));
        CarregaResumoAbate(summary, state);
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
