// The report road over ODBC: the shipping report's statements, assembled from
// panel states as the window assembles them, run through ODBC against the
// stand-in, give the rows of the embedded connection; and the host's commands
// reach the stand-in through a DSN as they reach a database file.
#include "HostProgram.h"
#include "OdbcDataSources.h"
#include "ShippingQueries.h"
#include "ShippingStatements.h"
#include "StandInDatabase.h"
#include "SuiteConnection.h"
#include "db/Database.h"
#include "db/Query.h"
#include "oracle/server/ServerRoutines.h"

#include <QFile>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Version = ShippingPanelState::Version;
using PrintType = ShippingPanelState::PrintType;

struct Result {
    QStringList names;
    QList<db::FieldType> types;
    std::vector<QVariantList> rows;
};

Result read(db::TQuery& q) {
    Result r;
    for (int i = 0; i < q.FieldCount(); ++i) {
        r.names << q.Fields(i).FieldName();
        r.types << q.Fields(i).DataType();
    }
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields(i).AsVariant();
        r.rows.push_back(row);
    }
    return r;
}

// A panel as the window sets it up for a company, then changed by `tick`.
struct Panel {
    const char* name;
    int company;
    std::function<void(ShippingPanelState&)> tick;
};

// The report's rows and its slaughter-lot summary for each panel, on the
// "Data_Base" open at the time.
std::vector<Result> reportRows(const std::vector<Panel>& panels) {
    std::vector<Result> results;
    for (const Panel& p : panels) {
        ShippingPanelState state;
        state.pickerCompany = state.listCompany = p.company;
        state.filtroDigitacaoPedido = CarregaFiltroDigitacaoPedido(p.company);
        state.romaneio.ticked = false;
        p.tick(state);
        db::TQuery report;
        report.SetDatabaseName(QStringLiteral("Data_Base"));
        ApplyStatement(AssembleShippingStatement(state), report);
        report.Open();
        results.push_back(read(report));
        db::TQuery summary;
        summary.SetDatabaseName(QStringLiteral("Data_Base"));
        CarregaResumoAbate(summary, state);
        results.push_back(read(summary));
    }
    return results;
}

// Equal cells; numbers to the 15 significant digits the SQLite ODBC driver
// carries them in.
bool sameCell(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
    }
    return a == b;
}

void print(const QVariantList& row, std::ostream* os) {
    for (const QVariant& v : row)
        *os << v.toString().toStdString() << '\t';
}

} // namespace

TEST(OdbcReportRoad, ShippingStatementsGiveTheEmbeddedRows) {
    const std::vector<Panel> panels = {
        {"v1 analytic, packing list 500", 1,
         [](ShippingPanelState& s) {
             s.romaneio = {true, 500};
         }},
        {"v2 synthetic with traceability", 1,
         [](ShippingPanelState& s) {
             s.version = Version::V2;
             s.printType = PrintType::Sintetico;
             s.codRastreabilidade = true;
             s.romaneio = {true, 500};
         }},
        {"team mode, packing list 510", 2,
         [](ShippingPanelState& s) {
             s.romaneio = {true, 510};
         }},
        {"v2 analytic, production dates and product lines", 1,
         [](ShippingPanelState& s) {
             s.version = Version::V2;
             s.producao = {true, QDate(2024, 3, 1), QDate(2024, 3, 31)};
             s.linhas = {true, QStringLiteral("10,20")};
         }},
        {"v1 synthetic by order, movement times, notes", 1,
         [](ShippingPanelState& s) {
             s.printType = PrintType::Sintetico;
             s.quebra = 1;
             s.imprimirObservacao = true;
             s.movimento = {true, QDateTime(QDate(2024, 3, 8), QTime(0, 0)),
                            QDateTime(QDate(2024, 3, 8), QTime(23, 59, 59))};
         }},
    };
    const QString file = standin::CopyOfSample();
    std::vector<Result> embedded, odbc;
    {
        auto database = standin::OpenDataBase(file);
        embedded = reportRows(panels);
    }
    {
        oracle::server::InstallStandIn();
        db::TDatabase database;
        database.SetDatabaseName(QStringLiteral("Data_Base"));
        database.SetDriverName(QStringLiteral("ODBC"));
        database.Params().Assign(
            {QStringLiteral("SERVER NAME=") + odbc_test::ConnectionString(file, true),
             QStringLiteral("USER NAME=DEMO"),
             QStringLiteral("PASSWORD=") + standin::UserPassword()});
        database.Open();
        odbc = reportRows(panels);
    }

    ASSERT_EQ(embedded.size(), odbc.size());
    for (std::size_t i = 0; i < embedded.size(); ++i) {
        SCOPED_TRACE(std::string(panels[i / 2].name) + (i % 2 ? ", summary" : ", report"));
        const Result& e = embedded[i];
        const Result& o = odbc[i];
        EXPECT_FALSE(e.rows.empty());
        EXPECT_EQ(e.names, o.names);
        EXPECT_EQ(e.types, o.types);
        ASSERT_EQ(e.rows.size(), o.rows.size());
        for (std::size_t r = 0; r < e.rows.size(); ++r)
            for (qsizetype c = 0; c < e.rows[r].size(); ++c)
                if (!sameCell(e.rows[r][c], o.rows[r].value(c))) {
                    ADD_FAILURE() << "row " << r << ", " << e.names.value(c).toStdString() << ": "
                                  << e.rows[r][c].toString().toStdString() << " vs "
                                  << o.rows[r].value(c).toString().toStdString();
                    print(o.rows[r], &std::cerr);
                }
    }
}

// The host's commands with --odbc instead of --db: the same report rows, the
// console, the module handed an ODBC connection; and a password is never
// taken from the command line.
TEST(OdbcReportRoad, TheHostsCommandsTakeOdbc) {
    const QString file = standin::CopyOfSample();
    QFile::remove(odbc_test::StandInDsnFile());
    ASSERT_TRUE(QFile::copy(file, odbc_test::StandInDsnFile()));
    QProcessEnvironment env = odbc_test::Environment();
    env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), standin::UserPassword());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString dsn = QStringLiteral("DSN=%1;").arg(QLatin1String(odbc_test::kStandInDsn));
    auto host = [&](const QStringList& args) {
        return RunProgram(QStringLiteral("setsid"),
                          QStringList{QStringLiteral(EXPEDICAO_HOST_BINARY)} + args, env);
    };
    const QStringList user{QStringLiteral("--user"), QStringLiteral("DEMO")};

    for (const QStringList& panel :
         {QStringList{QStringLiteral("--packing-list"), QStringLiteral("500")},
          QStringList{QStringLiteral("--packing-list"), QStringLiteral("500"),
                      QStringLiteral("--synthetic"), QStringLiteral("--traceability"),
                      QStringLiteral("--v2")}}) {
        SCOPED_TRACE(panel.join(QLatin1Char(' ')).toStdString());
        const QStringList rest = user + panel + QStringList{QStringLiteral("--rows")};
        const ProgramOutcome onFile =
            host(QStringList{QStringLiteral("report"), QStringLiteral("--db"), file} + rest);
        const ProgramOutcome overOdbc =
            host(QStringList{QStringLiteral("report"), QStringLiteral("--odbc"), dsn} + rest);
        ASSERT_EQ(0, onFile.exitCode) << onFile.err.toStdString();
        ASSERT_EQ(0, overOdbc.exitCode) << overOdbc.err.toStdString();
        EXPECT_TRUE(onFile.out.contains(QStringLiteral("\t500\t"))) << onFile.out.toStdString();
        EXPECT_EQ(onFile.out, overOdbc.out);
    }

    const ProgramOutcome console =
        host(QStringList{QStringLiteral("sql"), QStringLiteral("--odbc"), dsn} + user +
             QStringList{QStringLiteral("select user, to_char(to_date('2024-02-29', "
                                        "'YYYY-MM-DD'), 'DD/MM/YYYY') d from dual")});
    EXPECT_EQ(0, console.exitCode) << console.err.toStdString();
    EXPECT_EQ(QStringLiteral("USER\tD\nDEMO\t29/02/2024\n"), console.out);
    const ProgramOutcome failing =
        host(QStringList{QStringLiteral("sql"), QStringLiteral("--odbc"), dsn} + user +
             QStringList{QStringLiteral("select * from korvu.nao_existe")});
    EXPECT_EQ(1, failing.exitCode);
    EXPECT_TRUE(failing.err.contains(QStringLiteral("ORA-00942"))) << failing.err.toStdString();

    // The default command without a display: the module adopts the ODBC
    // connection at DBSync and the showcase packing list is printed through
    // it.
    const ProgramOutcome run = host(QStringList{QStringLiteral("--odbc"), dsn} + user);
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("DBSync handed it the connection of DEMO")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n123\t500\t"))) << run.out.toStdString();

    struct Refusal {
        QStringList args;
        const char* message;
    };
    const Refusal refusals[] = {
        {QStringList{QStringLiteral("sql"), QStringLiteral("--odbc"),
                     dsn + QStringLiteral("PWD=segredo-na-linha;")} +
             user + QStringList{QStringLiteral("select 1 from dual")},
         "never given on the command line"},
        {QStringList{QStringLiteral("report"), QStringLiteral("--odbc"),
                     dsn + QStringLiteral("pwd =segredo-na-linha")} +
             user + QStringList{QStringLiteral("--rows")},
         "never given on the command line"},
        {QStringList{QStringLiteral("--db"), file, QStringLiteral("--odbc"), dsn} + user,
         "either --db or --odbc"},
        {QStringList{QStringLiteral("sql"), QStringLiteral("--odbc"),
                     dsn + QStringLiteral("TraceFile=/tmp/segredo-no-rastro.log;")} +
             user + QStringList{QStringLiteral("select 1 from dual")},
         "leave Trace and TraceFile out"},
        {QStringList{QStringLiteral("report"), QStringLiteral("--odbc"),
                     dsn + QStringLiteral(" trace = yes;")} +
             user + QStringList{QStringLiteral("--rows")},
         "leave Trace and TraceFile out"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.args.join(QLatin1Char(' ')).toStdString());
        const ProgramOutcome refused = host(r.args);
        EXPECT_EQ(2, refused.exitCode);
        EXPECT_TRUE(refused.err.contains(QString::fromLatin1(r.message)))
            << refused.err.toStdString();
        EXPECT_FALSE((refused.out + refused.err).contains(QStringLiteral("segredo")));
    }
}

// The suite's logon lines go into the session table for the module; on a
// server's table (an ODBC connection) without the password, on the embedded
// server's own temporary table all of them.
TEST(OdbcReportRoad, TheSuiteKeepsThePasswordOutOfAServersSessionTable) {
    const QString file = standin::CopyOfSample();
    oracle::server::InstallStandIn();
    for (const bool odbc : {false, true}) {
        SCOPED_TRACE(odbc ? "ODBC" : "embedded");
        SuiteDatabase target;
        (odbc ? target.odbc : target.file) = odbc ? odbc_test::ConnectionString(file, true) : file;
        const StringList logon = target.Logon(QStringLiteral("DEMO"), standin::UserPassword());
        SuiteConnection suite(logon, target.DriverName());
        suite.WriteSessionRows(logon);

        db::TDatabase check;
        check.SetDatabaseName(QStringLiteral("Check_Base"));
        check.SetDriverName(target.DriverName());
        check.SetHandle(suite.Handle());
        db::TQuery rows;
        rows.SetDatabaseName(QStringLiteral("Check_Base"));
        rows.SQL().Add(
            QStringLiteral("select name, c_value from korvu.korvu_session order by n_value"));
        rows.Open();
        QStringList names;
        bool passwordSeen = false;
        for (; !rows.Eof(); rows.Next()) {
            names << rows.Fields(0).AsString();
            passwordSeen = passwordSeen || rows.Fields(1).AsString() == standin::UserPassword();
        }
        rows.Close();
        check.SetHandle(nullptr);
        EXPECT_TRUE(names.contains(QStringLiteral("*BDE*USER NAME")))
            << names.join(',').toStdString();
        EXPECT_EQ(!odbc, names.contains(QStringLiteral("*BDE*PASSWORD")));
        EXPECT_EQ(!odbc, passwordSeen);
    }
}
