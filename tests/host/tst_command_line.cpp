// Every command's command line, run as a user runs the program: what each
// refuses and how, in tables of cases that give the exit status and the first
// line of the message; the help; EXPEDICAO_USER; the report options the
// window's fields would refuse, and the report's own refusals.
#include "HostProgram.h"
#include "SessionFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

struct Outcome {
    int exitCode;
    QString out, firstLine; // the first line of standard error
    QString err;
};

// The program without a terminal (a prompt could not be answered) and
// without a display; the password of the sample's demo users in the
// environment, no user unless given.
// The user's data folder of every run unless a test gives its own.
QString sharedDataHome() {
    static const QTemporaryDir dataHome;
    return dataHome.path();
}

Outcome host(const QStringList& args, const QString& user = QString(),
             const QString& dataHome = sharedDataHome()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), q(session::kUserPassword));
    // As under cron or in a service: no runtime folder, which Qt's GUI side
    // would warn about.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // The sample a command falls back on, never the user's own.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    if (user.isEmpty())
        env.remove(QStringLiteral("EXPEDICAO_USER"));
    else
        env.insert(QStringLiteral("EXPEDICAO_USER"), user);
    const ProgramOutcome r = RunProgram(
        QStringLiteral("setsid"), QStringList{QStringLiteral(EXPEDICAO_HOST_BINARY)} + args, env);
    return {r.exitCode, r.out, r.err.section(QLatin1Char('\n'), 0, 0), r.err};
}

struct Case {
    QStringList args;
    int exitCode;
    const char* firstLine;
};

void check(const Case& c, const QString& user = QString()) {
    const Outcome r = host(c.args, user);
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_EQ(r.firstLine, q(c.firstLine)) << r.err.toStdString();
    if (c.exitCode == 2) {
        EXPECT_TRUE(r.err.contains(q("--help"))) << "a refused line points to the help";
    }
    if (c.exitCode != 0) {
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

QStringList onSample(const QStringList& args) {
    return QStringList{QStringLiteral("--db"), session::SampleDatabase(), QStringLiteral("--user"),
                       QStringLiteral("DEMO")} +
           args;
}

QStringList report(const QStringList& args) {
    return QStringList{QStringLiteral("report")} + onSample(args);
}

// ---------------------------------------------------------------------------
// The same mistakes read the same in every command.

TEST(CommandLine, MissingValuesUnknownOptionsAndStrayArguments) {
    const QString db = session::SampleDatabase();
    const Case cases[] = {
        // A value missing at the end, or an option where the value should be.
        {{"run", "--db"}, 2, "expedicao run: --db: missing value (FILE)"},
        {{"--db", "--user", "DEMO"}, 2, "expedicao run: --db: missing value (FILE)"},
        {{"report", "--db", db, "--user", "DEMO", "--rows", "--order"},
         2,
         "expedicao report: --order: missing value (N)"},
        {{"report", "--db", db, "--pdf", "--user", "DEMO"},
         2,
         "expedicao report: --pdf: missing value (FILE)"},
        {{"sql", "--db", db, "--user"}, 2, "expedicao sql: --user: missing value (NAME)"},
        {{"sql", "--odbc", "--db", db}, 2, "expedicao sql: --odbc: missing value (TEXT)"},
        {{"sample-db", "--out"}, 2, "expedicao sample-db: --out: missing value (FILE)"},
        {{"sample-db", "--out", "x.db", "--boxes"},
         2,
         "expedicao sample-db: --boxes: missing value (N)"},
        // Options nobody knows, with one dash or two, with a value or not.
        {{"run", "--bogus"}, 2, "expedicao run: --bogus: unknown option"},
        {{"report", "--bogus=1"}, 2, "expedicao report: --bogus: unknown option"},
        {{"sql", "-x"}, 2, "expedicao sql: -x: unknown option"},
        {{"sample-db", "--colour"}, 2, "expedicao sample-db: --colour: unknown option"},
        // A switch given a value, arguments nobody takes.
        {{"run", "--v2=yes"}, 2, "expedicao run: --v2: takes no value"},
        {{"sample-db", "--force=1"}, 2, "expedicao sample-db: --force: takes no value"},
        {{"run", "stray"}, 2, "expedicao run: 'stray': unexpected argument"},
        {{"report", "--db", db, "--rows", "stray"},
         2,
         "expedicao report: 'stray': unexpected argument"},
        {{"sql", "--db", db, "select 1 from dual", "select 2 from dual"},
         2,
         "expedicao sql: 'select 2 from dual': unexpected argument (STATEMENT takes 1 at most)"},
        {{"bogus"}, 2, "expedicao: 'bogus': unknown command"},
        // Required options.
        {{"sample-db"}, 2, "expedicao sample-db: --out FILE is required"},
        {{"report", "--db", db, "--odbc", "DSN=X;", "--rows"},
         2,
         "expedicao report: give either --db or --odbc, not both"},
        {{"report", "--db", db, "--rows", "--sql"},
         2,
         "expedicao report: give one of --sql, --rows, --pdf FILE, --text FILE, --xlsx FILE and "
         "--csv FILE"},
        // A password on the command line, wherever it is, is refused first
        // and never repeated.
        {{"sql", "--db", db, "--password=segredo-na-linha", "--bogus"},
         2,
         "expedicao sql: a password is never given on the command line; set EXPEDICAO_PASSWORD "
         "or type it when asked"},
        {{"sample-db", "-p", "segredo-na-linha"},
         2,
         "expedicao sample-db: a password is never given on the command line; set "
         "EXPEDICAO_PASSWORD or type it when asked"},
    };
    for (const Case& c : cases) {
        check(c);
        const Outcome r = host(c.args);
        EXPECT_FALSE(r.err.contains(q("segredo"))) << r.err.toStdString();
    }
}

TEST(CommandLine, BadNumbersAndDates) {
    const QString db = session::SampleDatabase();
    const Case cases[] = {
        {{"run", "--language", "4"},
         2,
         "expedicao run: --language: '4' is not a whole number from 1 to 3"},
        {{"run", "--company", "abc"},
         2,
         "expedicao run: --company: 'abc' is not a whole number from 1 to 9999"},
        {{"sample-db", "--out", "x.db", "--boxes", "-5"},
         2,
         "expedicao sample-db: --boxes: '-5' is not a whole number from 0 to 50000000"},
        {{"sample-db", "--out", "x.db", "--boxes", "1e3"},
         2,
         "expedicao sample-db: --boxes: '1e3' is not a whole number from 0 to 50000000"},
        {{"sample-db", "--out", "x.db", "--seed", "abc"},
         2,
         "expedicao sample-db: --seed: 'abc' is not a whole number from 0 to "
         "9223372036854775807"},
        {report({"--order", "12.5", "--rows"}), 2,
         "expedicao report: --order: '12.5' is not a whole number from 0 to 9999999999"},
        {report({"--company", "0", "--order", "123", "--rows"}), 2,
         "expedicao report: --company: '0' is not a whole number from 1 to 9999"},
        {report({"--production", "31/02/2024..01/03/2024", "--rows"}), 2,
         "expedicao report: --production: '31/02/2024' is not a date (dd/mm/yyyy)"},
        {report({"--label", "01/03/2024", "--rows"}), 2,
         "expedicao report: --label: '01/03/2024' is not a range D1..D2"},
        {report({"--movement", "01/03/2024 24:30..02/03/2024", "--rows"}), 2,
         "expedicao report: --movement: '01/03/2024 24:30' is not a date and time (dd/mm/yyyy "
         "hh:nn:ss)"},
        {report({"--lines", "10,x", "--rows"}), 2,
         "expedicao report: --lines: '10,x' is not a list of whole numbers from 0 to 9999999999 "
         "separated by commas"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(CommandLine, EveryCommandHasTheSameHelp) {
    for (const char* command : {"run", "report", "sql", "sample-db"}) {
        for (const char* help : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(command) + " " + help);
            // Asked for anywhere, even after a mistake.
            const Outcome r = host({q(command), q("--bogus"), q(help)});
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: expedicao %1 ").arg(q(command))))
                << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(q("  -h, --help ")));
        }
    }
    const Outcome all = host({q("--help")});
    EXPECT_EQ(all.exitCode, 0);
    for (const char* command : {"run", "report", "sql", "sample-db"})
        EXPECT_TRUE(all.out.contains(QStringLiteral("  %1 ").arg(q(command))));
    // Every output of the report, in the summary of the commands.
    const QString reportLine = all.out.section(q("  report "), 1).section(QLatin1Char('\n'), 0, 0);
    for (const char* output : {"statements", "rows", "PDF", "text", "xlsx", "csv"})
        EXPECT_TRUE(reportLine.contains(q(output))) << output << ": " << reportLine.toStdString();
    EXPECT_TRUE(all.out.contains(q("--version")));
    // One line, the same for every command, wherever it is asked for; and in
    // every help.
    const Outcome version = host({q("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(
        QRegularExpression(q("^expedicao \\d+\\.\\d+\\.\\d+\n$")).match(version.out).hasMatch())
        << version.out.toStdString();
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
    for (const char* command : {"run", "report", "sql", "sample-db"}) {
        SCOPED_TRACE(command);
        const Outcome r = host({q(command), q("--rows"), q("--version")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, version.out);
        EXPECT_TRUE(host({q(command), q("--help")}).out.contains(q("  --version ")));
    }
    // What the help of the report says of ranges is what the report takes.
    const Outcome help = host({q("report"), q("--help")});
    EXPECT_TRUE(help.out.contains(q("--production D1..D2"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(q("whole day (to 23:59:59)")));
}

// ---------------------------------------------------------------------------
// The user comes from --user or EXPEDICAO_USER in every command that logs on.

TEST(CommandLine, EveryCommandThatLogsOnTakesTheUserFromTheEnvironment) {
    const QString db = session::SampleDatabase();
    const Outcome sql = host({q("sql"), q("--db"), db, q("select user from dual")}, q("DEMO"));
    EXPECT_EQ(sql.exitCode, 0) << sql.err.toStdString();
    EXPECT_EQ(sql.out, q("USER\nDEMO\n"));
    const Outcome rows =
        host({q("report"), q("--db"), db, q("--packing-list"), q("500"), q("--rows")}, q("DEMO"));
    EXPECT_EQ(rows.exitCode, 0) << rows.err.toStdString();
    EXPECT_TRUE(rows.out.contains(q("\n123\t500\t"))) << rows.out.toStdString();
    const Outcome run = host({q("--db"), db}, q("REGIONAL"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(q("DBSync handed it the connection of REGIONAL")));
    // --user wins over the environment.
    const Outcome both =
        host({q("sql"), q("--db"), db, q("--user"), q("VENDEDOR"), q("select user from dual")},
             q("DEMO"));
    EXPECT_EQ(both.out, q("USER\nVENDEDOR\n"));

    // Without either, and no terminal to ask on.
    const Case cases[] = {
        {{"run", "--db", db}, 1, "expedicao run: no user: give --user or set EXPEDICAO_USER"},
        {{"report", "--db", db, "--packing-list", "500", "--rows"},
         1,
         "expedicao report: no user: give --user or set EXPEDICAO_USER"},
        {{"sql", "--db", db, "select 1 from dual"},
         1,
         "expedicao sql: no user: give --user or set EXPEDICAO_USER"},
    };
    for (const Case& c : cases)
        check(c);
}

// Without --db or --odbc, report and sql work on the sample database as run
// does: written on the first start, named on standard error, the demo user
// DEMO unless another is named; its writing says nothing on standard output.
TEST(CommandLine, WithoutADatabaseEveryCommandUsesTheSampleAndSaysSo) {
    const QTemporaryDir dataHome;
    const QString sample = dataHome.filePath(q("expedicao/amostra.db"));
    const QString using_ = q("using the sample database ") + sample;

    const Outcome first =
        host({q("report"), q("--packing-list"), q("500"), q("--rows")}, QString(), dataHome.path());
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.firstLine, q("expedicao report: no --db or --odbc: ") + using_);
    EXPECT_TRUE(first.err.contains(q("expedicao report: first start: creating the sample")))
        << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(q("NUMERO_PEDIDO\t"))) << first.out.left(200).toStdString();
    EXPECT_TRUE(first.out.contains(q("\n123\t500\t")));
    EXPECT_TRUE(QFile::exists(sample));

    const struct {
        QStringList args;
        const char* user;
        const char* out;
    } cases[] = {
        {{"sql", "select user from dual"}, "", "USER\nDEMO\n"},
        {{"sql", "select user from dual"}, "REGIONAL", "USER\nREGIONAL\n"},
        {{"sql", "--user", "VENDEDOR", "select user from dual"}, "REGIONAL", "USER\nVENDEDOR\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString() + " as " + c.user);
        const Outcome r = host(c.args, q(c.user), dataHome.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, q(c.out));
        // The sample is there now: one line, naming it.
        EXPECT_EQ(r.err, q("expedicao sql: no --db or --odbc: ") + using_ + QLatin1Char('\n'));
    }
    // A database given is used silently.
    const Outcome given =
        host({q("sql"), q("--db"), sample, q("select user from dual")}, q("DEMO"), dataHome.path());
    EXPECT_EQ(given.exitCode, 0);
    EXPECT_TRUE(given.err.isEmpty()) << given.err.toStdString();
}

// The printed outputs need Qt's GUI side, which warns of a missing runtime
// folder unless told otherwise: nothing reaches standard error.
TEST(CommandLine, PrintedReportsWriteNothingOnStandardErrorWithoutARuntimeFolder) {
    const QTemporaryDir folder;
    for (const char* output : {"pdf", "text", "xlsx", "csv"}) {
        SCOPED_TRACE(output);
        const QString file = folder.filePath(q("500.") + q(output));
        const Outcome r = host(report({q("--packing-list"), q("500"), q("--") + q(output), file}));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_GT(QFileInfo(file).size(), 0);
    }
}

// --boxes counts the showcase's boxes too: any number up to theirs writes the
// showcase alone, as the help says.
TEST(CommandLine, SampleDbWithFewBoxesWritesTheShowcaseOnly) {
    const QTemporaryDir folder;
    const auto boxesWritten = [&](const char* boxes) {
        const QString file = folder.filePath(q("amostra-") + q(boxes) + q(".db"));
        const Outcome r = host({q("sample-db"), q("--out"), file, q("--boxes"), q(boxes)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.section(q(": "), 1).section(QLatin1Char(' '), 0, 0).toLongLong();
    };
    const qint64 showcase = boxesWritten("0");
    EXPECT_GT(showcase, 0);
    EXPECT_EQ(boxesWritten("1"), showcase);
    EXPECT_EQ(boxesWritten(QByteArray::number(showcase).constData()), showcase);
    EXPECT_EQ(boxesWritten(QByteArray::number(showcase + 5).constData()), showcase + 5);
    EXPECT_TRUE(host({q("sample-db"), q("--help")}).out.contains(q("the showcase's boxes only")));
}

TEST(CommandLine, ServerErrorsCarryTheCommandsName) {
    const QString db = session::SampleDatabase();
    const Case cases[] = {
        {{"sql", "--db", db, "--user", "DEMO", "select * from korvu.nao_existe"},
         1,
         "expedicao sql: ORA-00942: table or view does not exist"},
        {{"sql", "--db", db, "--user", "BLOQUEADO", "select 1 from dual"},
         1,
         "expedicao sql: ORA-28000: The account is locked."},
        {{"report", "--db", db, "--user", "BLOQUEADO", "--packing-list", "500", "--rows"},
         1,
         "expedicao report: ORA-28000: The account is locked."},
    };
    for (const Case& c : cases)
        check(c);
}

// ---------------------------------------------------------------------------
// The report's options, checked as the window's fields check them, and the
// report's own refusals.

TEST(ReportOptions, AProductionOrderIsAWholeNumberOrRefused) {
    const QString fourHundredDigits(400, QLatin1Char('9'));
    const struct {
        QString value;
        const char* shown;
    } refused[] = {
        {q("abc"), "abc"},
        {q("700abc"), "700abc"},
        {q("1' OR '1'='1"), "1' OR '1'='1"},
        {fourHundredDigits, "9999999999999999999999999999999999999..."},
        {q(" 700"), " 700"},
        {q("-5"), "-5"},
        {q("10000000000"), "10000000000"},
    };
    for (const auto& c : refused) {
        const QString first =
            QStringLiteral("expedicao report: --production-order: '%1' is not a whole number "
                           "from 0 to 9999999999")
                .arg(q(c.shown));
        check(
            {report({q("--packing-list"), q("500"), q("--production-order"), c.value, q("--rows")}),
             2, first.toUtf8().constData()});
    }
    // A number is bound as it is: the report covers that production order only.
    const Outcome none = host(
        report({q("--packing-list"), q("500"), q("--production-order"), q("123456"), q("--rows")}));
    EXPECT_EQ(none.exitCode, 1) << none.err.toStdString();
    EXPECT_EQ(none.firstLine, q("expedicao report: Não há nada para Imprimir ou Usuário sem "
                                "permissões!"));
    const Outcome sql = host(report(
        {q("--packing-list"), q("500"), q("--production-order"), q("9999999999"), q("--sql")}));
    EXPECT_EQ(sql.exitCode, 0) << sql.err.toStdString();
    EXPECT_TRUE(sql.out.contains(q(":ID_TABELA_PCP = 9999999999 (Float)")))
        << sql.out.toStdString();
}

TEST(ReportOptions, RangesWithDotsOrADashAndTheWholeDayOfAMovementEnd) {
    const struct {
        QStringList args;
        QStringList params; // lines the --sql output must hold
    } cases[] = {
        // The README's examples, both ways of writing a range.
        {{"--production", "01/03/2024..31/03/2024"}, {":DT_PROD_INI", ":DT_PROD_FIM"}},
        {{"--label", "01/03/2024-31/03/2024"},
         {":DT_ETQ_INI = 01/03/2024 (Date)", ":DT_ETQ_FIM = 31/03/2024 (Date)"}},
        {{"--movement", "01/03/2024..31/03/2024"},
         {":DT_MOVIM_INI = 01/03/2024 00:00:00 (DateTime)",
          ":DT_MOVIM_FIM = 31/03/2024 23:59:59 (DateTime)"}},
        {{"--movement", "01/03/2024 06:00..31/03/2024 18:30:00"},
         {":DT_MOVIM_INI = 01/03/2024 06:00:00 (DateTime)",
          ":DT_MOVIM_FIM = 31/03/2024 18:30:00 (DateTime)"}},
    };
    for (const auto& c : cases) {
        const Outcome r = host(report(QStringList{q("--packing-list"), q("500"), q("--v2")} +
                                      c.args + QStringList{q("--sql")}));
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const QString& param : c.params)
            EXPECT_TRUE(r.out.contains(param)) << param.toStdString() << "\n"
                                               << r.out.toStdString();
    }
}

TEST(ReportOptions, TheReportsOwnRefusalsAndEmptyResults) {
    const Case cases[] = {
        // The synthetic report has no box filter: the check sees the panel
        // after the print-type choice, as the window's does.
        {report({"--box", "24030500000001001", "--synthetic", "--rows"}), 1,
         "expedicao report: É Necessário escolher uma das opções!!!"},
        {report({"--box", "24030500000001001", "--synthetic", "--sql"}), 1,
         "expedicao report: É Necessário escolher uma das opções!!!"},
        {report({"--production-order", "0", "--rows"}), 1,
         "expedicao report: É Necessário escolher mais uma das opções ou informar um número de "
         "Ordem de Produção!!!"},
        {report({"--production", "31/03/2024..01/03/2024", "--rows"}), 1,
         "expedicao report: Data de Produção Inválida!!!"},
        {report({"--packing-list", "999", "--rows"}), 1,
         "expedicao report: Atenção! O Romaneio ou Pedido não possui itens expedidos. Por favor, "
         "verifique!"},
        // An empty result: the version's message, whatever the output.
        {report({"--company", "3", "--packing-list", "530", "--rows"}), 1,
         "expedicao report: Não há nada para Imprimir ou Usuário sem permissões!"},
        {report({"--v2", "--packing-list", "987654", "--rows"}), 1,
         "expedicao report: Não há nada para Imprimir!!!"},
        {report({"--v2", "--packing-list", "987654", "--text", "/nonexistent/never.txt"}), 1,
         "expedicao report: Não há nada para Imprimir!!!"},
    };
    for (const Case& c : cases)
        check(c);
    // What the window's words mean on the command line, on the next line.
    const struct {
        QStringList args;
        const char* hint;
    } hints[] = {
        {report({"--region", "1", "--rows"}),
         "expedicao report: give at least one filter: --packing-list, --order, --agent, "
         "--customer, --product, --lines, --box, --production-order, --production, --label, "
         "--movement, --invoicing, --plant"},
        {report({"--box", "24030500000001001", "--synthetic", "--sql"}),
         "expedicao report: give at least one filter of the synthetic report: --packing-list, "
         "--order, --agent, --customer, --product, --lines, --production-order, --production, "
         "--label, --movement, --invoicing, --plant"},
        {report({"--production-order", "0", "--rows"}),
         "expedicao report: --production-order 0 takes in every production order: give a "
         "production order, or another filter with it"},
    };
    for (const auto& h : hints) {
        const Outcome r = host(h.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.section(QLatin1Char('\n'), 1, 1), q(h.hint)) << r.err.toStdString();
    }
}

} // namespace
