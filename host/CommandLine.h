#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QCommandLineParser;
struct SuiteDatabase;

// The command line of one host command, read the same way for every command
// on QCommandLineParser: long options with one or two dashes, their value as
// the next argument or after "=", "--help" (or "-h") anywhere, "--" before
// arguments that start with a dash, "--version" anywhere. Every message the
// command writes goes
// through it, so each starts with "expedicao COMMAND:" and a refused command
// line reads alike everywhere:
//
//   expedicao sql: --db: missing value (FILE)
//   expedicao sql: --bogus: unknown option
//   expedicao report: --order: 'abc' is not a whole number from 0 to 9999999999
//
// each followed by "Try 'expedicao COMMAND --help'." and exit status 2. A
// password option is refused before anything else is read, without repeating
// its value.
//
//   CommandLine cl("sample-db", "--out FILE [--boxes N]", "Writes the sample database.");
//   cl.Add("out", "FILE", "the file to write");
//   cl.Add("force", nullptr, "replace FILE when it exists");
//   if (const std::optional<int> status = cl.Parse(args))
//       return *status;                       // the help was shown, or the line refused
//   ... cl.Value("out") ...
//   return cl.Fail(QStringLiteral("cannot write it"));   // exit status 1
class CommandLine {
public:
    CommandLine(const char* command, const char* synopsis, const char* description);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // An option; valueName null for a switch. In the help in the order added,
    // under the last heading given.
    void Add(const char* name, const char* valueName, const char* help);
    void Heading(const char* title);
    // --db FILE, --odbc TEXT and --user NAME, read by ReadDatabase and
    // ReadCredentials.
    void AddDatabaseOptions();
    // Arguments that are not options: their syntax and help, and how many
    // are taken (none unless set).
    void SetPositional(const char* syntax, const char* help, int maxCount);
    // Paragraphs after the options in the help.
    void SetEpilogue(const QString& text);

    // Reads args (those after the command name). Nothing when the command
    // goes on; otherwise the exit status it ends with: 0 after the help, 2
    // after a refused command line (the message is written).
    std::optional<int> Parse(const QStringList& args);

    bool IsSet(const QString& name) const;
    QString Value(const QString& name) const; // the last one given
    QStringList Positional() const;

    // The option's value as a whole number from min to max (decimal digits
    // only); nothing after a refusal, whose exit status is in `status`.
    std::optional<qint64> WholeNumber(const QString& name, qint64 min, qint64 max,
                                      int& status) const;

    // The database of --db or --odbc (neither when `required` is false: the
    // caller has its default). Nothing when the command goes on; else the exit
    // status after the message (2: both given, none, a password in --odbc).
    std::optional<int> ReadDatabase(SuiteDatabase& database, bool required) const;
    // The database of --db or --odbc, else the sample database in the user's
    // data folder, written when it is missing or outdated and named on
    // standard error; its demo user DEMO is then the default user. Nothing
    // when the command goes on, else its exit status after the message.
    std::optional<int> ReadDatabaseOrSample(SuiteDatabase& database);
    // The user from --user, else EXPEDICAO_USER, else (on the sample) DEMO,
    // else asked for on the terminal; the password from EXPEDICAO_PASSWORD,
    // else asked for without echo. Nothing when both are known; else exit
    // status 1 after the message.
    std::optional<int> ReadCredentials(QString& user, QString& password) const;

    // "expedicao COMMAND: message" on standard error (a carriage return in the
    // message starts a new line). Fail returns the exit status given.
    void Say(const QString& message) const;
    int Fail(const QString& message, int status = 1) const;
    // A refused command line: the message, the hint to --help, status 2.
    int UsageError(const QString& message) const;

    QString Help() const;
    const QString& Command() const { return command_; }

    // What "--help" gives: the help on standard output, or, while the program
    // writes its manual page or its bash completion, this command's part of
    // it appended to `into` (null: back to the help).
    enum class HelpFormat { Text, Manual, Completion };
    static void CollectHelp(HelpFormat format, QString* into);
    // The command's section of the manual page (roff), and its case of the
    // bash completion function.
    QString Manual() const;
    QString Completion() const;

private:
    struct Option {
        QString name, valueName, help, heading;
    };
    const Option* find(const QString& name) const;
    bool isKnownOption(const QString& argument) const;

    QString command_, synopsis_, description_, positionalSyntax_, positionalHelp_, epilogue_;
    QString heading_;
    int maxPositional_ = 0;
    bool onSample_ = false;
    std::vector<Option> options_;
    std::unique_ptr<QCommandLineParser> parser_;
};

// Text on standard output or standard error as the system takes it: file
// names come out with the bytes they were given with.
void Print(FILE* out, const QString& text);

// "expedicao VERSION", the line --version prints.
QString VersionLine();
// The sample database in the user's data folder:
// $XDG_DATA_HOME/expedicao/amostra.db, by default
// ~/.local/share/expedicao/amostra.db.
QString SampleDatabasePath();
// The same as the help names it: the path itself, or in the manual page the
// rule that gives it.
QString SampleDatabaseInHelp();
// Text for roff: backslashes and dashes escaped, no line taken for a request.
QString RoffText(const QString& text);
