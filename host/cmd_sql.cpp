// expedicao sql [--db FILE | --odbc "DSN=...;"] [--user NAME] [STATEMENT]
//
// A console for the embedded Oracle stand-in, or for an Oracle server reached
// through ODBC (the sample database when neither is given): runs Oracle SQL as
// the module's own connection would, and prints each result
// on standard output as tab-separated lines under a header line of output
// names: dates as dd/mm/yyyy hh:nn:ss, numbers exactly in their shortest
// decimal form with a dot, NULL as an empty field, text as stored. Without
// STATEMENT it reads statements from standard input, each ended by a semicolon
// at the end of a line or, for an anonymous block, by a line holding only "/".
// A failing statement prints the server's message on standard error; the exit
// status is then 1. Changes stay in the session's transaction until COMMIT;
// as Oracle's own console does, the console commits when its input ends
// normally (an interrupted console commits nothing). The password comes from
// EXPEDICAO_PASSWORD, else from a prompt on the terminal without echo; never
// from the command line.
#include "Command.h"
#include "CommandLine.h"
#include "ConsoleSupport.h"
#include "SuiteConnection.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "db/Driver.h"
#include "oracle/OraValue.h"
#include "oracle/OracleDriver.h"
#include "oracle/Script.h"
#include "oracle/server/ServerRoutines.h"

#include <QString>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

class Printer : public db::RowSink {
public:
    void AddNull() override { cells_ << QString(); }
    void AddInteger(qint64 value) override { cells_ << QString::number(value); }
    void AddFloat(double value) override { cells_ << ConsoleNumber(value); }
    void AddText(const char* utf8, qsizetype bytes) override {
        cells_ << QString::fromUtf8(utf8, bytes);
    }
    void AddDateTime(qint64 seconds) override { cells_ << ConsoleDateTime(seconds); }
    void AddBlob(const void*, qsizetype bytes) override {
        cells_ << QStringLiteral("(BLOB, %1 bytes)").arg(bytes);
    }
    void Line() {
        const QByteArray out = cells_.join(QLatin1Char('\t')).toUtf8() + '\n';
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        cells_.clear();
    }
    void Header(const std::vector<db::ColumnInfo>& columns) {
        for (const db::ColumnInfo& c : columns)
            cells_ << c.name;
        Line();
    }

private:
    QStringList cells_;
};

class Console {
public:
    Console(db::Connection& connection, const CommandLine& cl) : connection_(connection), cl_(cl) {}

    // Runs one statement; false when it failed (the message is on stderr).
    bool Run(const QString& sql) {
        try {
            std::unique_ptr<db::Statement> statement = connection_.Prepare(sql);
            statement->Execute(std::vector<db::BoundValue>(), db::ExecuteFor::Any);
            const auto& columns = statement->Columns();
            if (columns.empty())
                return true;
            if (results_++ > 0)
                std::fputs("\n", stdout);
            Printer printer;
            printer.Header(columns);
            while (statement->Fetch(printer))
                printer.Line();
            std::fflush(stdout);
            return true;
        } catch (const Exception& e) {
            std::fflush(stdout);
            cl_.Say(e.Message());
            return false;
        }
    }

private:
    db::Connection& connection_;
    const CommandLine& cl_;
    int results_ = 0;
};

int runSql(const QStringList& args) {
    CommandLine cl(
        "sql", "[--db FILE | --odbc TEXT] [--user NAME] [STATEMENT]",
        "Runs Oracle SQL on a database file of the embedded server, or on an ODBC data "
        "source, as the module's own connection would, and prints each result as "
        "tab-separated lines under a header of column names: dates as dd/mm/yyyy hh:nn:ss, "
        "numbers exactly in their shortest decimal form with a dot, NULL as an empty field.");
    cl.AddDatabaseOptions();
    cl.SetPositional("STATEMENT",
                     "one statement; without it, statements are read from standard "
                     "input, each ended by a semicolon at the end of a line or, for "
                     "a BEGIN ... END; block, by a line holding only \"/\"",
                     1);
    cl.SetEpilogue(
        QStringLiteral(
            "Changes are a transaction, as on the server: COMMIT and ROLLBACK end it, SAVEPOINT "
            "and ROLLBACK TO mark and undo within it. When the input ends normally (after "
            "STATEMENT, or at the end of standard input) the console commits, even after a failed "
            "statement; a console that is interrupted commits nothing. A failed statement's "
            "message goes to standard error and the exit status is then 1.\n\n"
            "Without --db or --odbc it runs on the sample database %1, created when missing, as "
            "its demo user DEMO unless --user or EXPEDICAO_USER names another.\n\n"
            "The password comes from EXPEDICAO_PASSWORD, else it is asked for on the terminal; "
            "never from the command line.")
            .arg(SampleDatabaseInHelp()));
    if (const std::optional<int> status = cl.Parse(args))
        return *status;
    SuiteDatabase database;
    if (const std::optional<int> status = cl.ReadDatabaseOrSample(database))
        return *status;
    QString user, password;
    if (const std::optional<int> status = cl.ReadCredentials(user, password))
        return *status;
    const bool haveStatement = !cl.Positional().isEmpty();
    const QString statement = cl.Positional().value(0);

    oracle::server::InstallStandIn();
    std::unique_ptr<db::Connection> connection;
    try {
        const StringList params = database.Logon(user, password);
        password.fill(QLatin1Char(' '));
        connection = db::FindDriver(database.DriverName())->Connect(params);
    } catch (const Exception& e) {
        return cl.Fail(e.Message());
    }

    // Numbers a double cannot hold are printed exactly.
    if (ora::Dialect* dialect = ora::OracleDialectOf(*connection))
        dialect->Session().exactNumbers = true;
    Console console(*connection, cl);
    // The normal end of the input commits, as Oracle's console does on exit.
    const auto finish = [&](bool ok) {
        return console.Run(QStringLiteral("COMMIT")) && ok ? 0 : 1;
    };
    if (haveStatement)
        return finish(console.Run(ora::StatementText(statement)));

    bool ok = true;
    ora::ScriptReader reader;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (reader.AddLine(QString::fromUtf8(line.c_str())))
            ok = console.Run(reader.Take()) && ok;
    }
    const QString rest = reader.Pending();
    if (!rest.isEmpty())
        ok = console.Run(ora::StatementText(rest)) && ok;
    return finish(ok);
}

HostCommand command{"sql", "run Oracle SQL on the embedded database or through ODBC", &runSql};

} // namespace
