#include "CommandLine.h"

#include "Command.h"
#include "ConsoleSupport.h"
#include "SuiteConnection.h"
#include "core/FileNames.h"
#include "oracle/server/SampleData.h"
#include "reports/expedicao/ShippingCommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int kHelpColumn = 28; // where an option's help starts
const int kWidth = 96;      // help lines are wrapped before this column

// The name an argument gives, without its dashes and any "=value"; empty for
// an argument that is not an option.
QString optionName(const QString& argument) {
    if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-')) ||
        argument == QLatin1String("--"))
        return QString();
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    return equals < 0 ? name : name.left(equals);
}

bool isPasswordOption(const QString& name) {
    return name.startsWith(QLatin1String("password"), Qt::CaseInsensitive) ||
           name == QLatin1String("p");
}

bool isHelp(const QString& name) {
    return name == QLatin1String("help") || name == QLatin1String("h");
}

bool isVersion(const QString& name) {
    return name == QLatin1String("version");
}

// Where --help writes while the program writes its manual page or completion.
CommandLine::HelpFormat helpFormat = CommandLine::HelpFormat::Text;
QString* helpSink = nullptr;

// The sample's demo user who sees everything.
const char* const kSampleUser = "DEMO";

// Words wrapped into lines that start at `indent` (the first line continues
// whatever stands before it) and end before kWidth.
QString wrap(const QString& text, int indent) {
    QString out;
    int column = indent;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (column > indent && column + 1 + word.size() > kWidth) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (column > indent) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += int(word.size());
    }
    return out;
}

QString paragraphs(const QString& text) {
    QStringList out;
    for (const QString& paragraph : text.split(QStringLiteral("\n\n")))
        out << wrap(paragraph.simplified(), 0);
    return out.join(QStringLiteral("\n\n"));
}

} // namespace

void Print(FILE* out, const QString& text) {
    const QByteArray bytes = EncodeFileName(text);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
}

QString VersionLine() {
    return QStringLiteral("expedicao " EXPEDICAO_VERSION);
}

QString SampleDatabasePath() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/expedicao/amostra.db");
}

QString SampleDatabaseInHelp() {
    return helpSink ? QStringLiteral("$XDG_DATA_HOME/expedicao/amostra.db (by default "
                                     "~/.local/share/expedicao/amostra.db)")
                    : SampleDatabasePath();
}

QString RoffText(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    out.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // A line starting with a dot or an apostrophe would be read as a request.
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(QLatin1Char('\n'));
}

void CommandLine::CollectHelp(HelpFormat format, QString* into) {
    helpFormat = into ? format : HelpFormat::Text;
    helpSink = into;
}

CommandLine::CommandLine(const char* command, const char* synopsis, const char* description)
    : command_(QString::fromLatin1(command)), synopsis_(QString::fromUtf8(synopsis)),
      description_(QString::fromUtf8(description)),
      parser_(std::make_unique<QCommandLineParser>()) {}

CommandLine::~CommandLine() = default;

void CommandLine::Add(const char* name, const char* valueName, const char* help) {
    options_.push_back({QString::fromLatin1(name),
                        valueName ? QString::fromLatin1(valueName) : QString(),
                        QString::fromUtf8(help), heading_});
}

void CommandLine::Heading(const char* title) {
    heading_ = QString::fromUtf8(title);
}

void CommandLine::AddDatabaseOptions() {
    Add("db", "FILE", "a database file of the embedded server");
    Add("odbc", "TEXT",
        "an ODBC data source instead: a DSN (\"DSN=PRODUCAO;\") or a connection string, "
        "without a password");
    Add("user", "NAME", "the database user; default EXPEDICAO_USER, else asked for");
}

void CommandLine::SetPositional(const char* syntax, const char* help, int maxCount) {
    positionalSyntax_ = QString::fromLatin1(syntax);
    positionalHelp_ = QString::fromUtf8(help);
    maxPositional_ = maxCount;
}

void CommandLine::SetEpilogue(const QString& text) {
    epilogue_ = text;
}

const CommandLine::Option* CommandLine::find(const QString& name) const {
    for (const Option& o : options_)
        if (o.name == name)
            return &o;
    return nullptr;
}

bool CommandLine::isKnownOption(const QString& argument) const {
    const QString name = optionName(argument);
    return !name.isEmpty() &&
           (find(name) || isHelp(name) || isVersion(name) || isPasswordOption(name));
}

std::optional<int> CommandLine::Parse(const QStringList& args) {
    // Arguments after "--" are never options.
    const qsizetype dashes = args.indexOf(QStringLiteral("--"));
    const qsizetype last = dashes < 0 ? args.size() : dashes;
    // A password is refused first, and never repeated; then the help,
    // wherever it is asked for.
    for (qsizetype i = 0; i < last; ++i)
        if (isPasswordOption(optionName(args[i])))
            return UsageError(QStringLiteral("a password is never given on the command line; "
                                             "set EXPEDICAO_PASSWORD or type it when asked"));
    for (qsizetype i = 0; i < last; ++i)
        if (isHelp(optionName(args[i]))) {
            if (!helpSink)
                Print(stdout, Help());
            else
                *helpSink += helpFormat == HelpFormat::Manual ? Manual() : Completion();
            return 0;
        }
    for (qsizetype i = 0; i < last; ++i)
        if (isVersion(optionName(args[i]))) {
            Print(stdout, VersionLine() + QLatin1Char('\n'));
            return 0;
        }
    // Every option known, with its value when it takes one and without one
    // when it does not. A value that is itself an option is a missing one:
    // "--db --user DEMO" does not open a database called "--user".
    for (qsizetype i = 0; i < last; ++i) {
        const QString name = optionName(args[i]);
        if (name.isEmpty())
            continue;
        const Option* option = find(name);
        const qsizetype equals = args[i].indexOf(QLatin1Char('='));
        const bool inlineValue = equals >= 0;
        if (!option) // shown as given, without a value
            return UsageError(QStringLiteral("%1: unknown option").arg(args[i].left(equals)));
        if (option->valueName.isEmpty()) {
            if (inlineValue)
                return UsageError(QStringLiteral("--%1: takes no value").arg(name));
        } else if (!inlineValue) {
            if (i + 1 >= last || isKnownOption(args[i + 1]))
                return UsageError(
                    QStringLiteral("--%1: missing value (%2)").arg(name, option->valueName));
            ++i;
        }
    }

    parser_->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option& o : options_)
        parser_->addOption(o.valueName.isEmpty() ? QCommandLineOption(o.name, o.help)
                                                 : QCommandLineOption(o.name, o.help, o.valueName));
    if (!parser_->parse(QStringList{QStringLiteral("expedicao")} + args))
        return UsageError(parser_->errorText());
    const QStringList positional = parser_->positionalArguments();
    if (positional.size() > maxPositional_)
        return UsageError(maxPositional_ == 0
                              ? QStringLiteral("'%1': unexpected argument").arg(positional.front())
                              : QStringLiteral("'%1': unexpected argument (%2 takes %3 at most)")
                                    .arg(positional.value(maxPositional_), positionalSyntax_)
                                    .arg(maxPositional_));
    return std::nullopt;
}

bool CommandLine::IsSet(const QString& name) const {
    return parser_->isSet(name);
}

QString CommandLine::Value(const QString& name) const {
    return parser_->value(name);
}

QStringList CommandLine::Positional() const {
    return parser_->positionalArguments();
}

std::optional<qint64> CommandLine::WholeNumber(const QString& name, qint64 min, qint64 max,
                                               int& status) const {
    const std::optional<qint64> value = ReadWholeNumber(Value(name), min, max);
    if (!value)
        status = UsageError(WholeNumberRefusal(name, Value(name), min, max));
    return value;
}

std::optional<int> CommandLine::ReadDatabase(SuiteDatabase& database, bool required) const {
    database.file = Value(QStringLiteral("db"));
    database.odbc = Value(QStringLiteral("odbc"));
    if (IsSet(QStringLiteral("db")) && database.file.isEmpty())
        return UsageError(QStringLiteral("--db: missing value (FILE)"));
    if (IsSet(QStringLiteral("odbc")) && database.odbc.isEmpty())
        return UsageError(QStringLiteral("--odbc: missing value (TEXT)"));
    if (const QString problem = database.Problem(); !problem.isEmpty())
        return UsageError(problem);
    if (required && !database.IsGiven())
        return UsageError(QStringLiteral("--db FILE or --odbc TEXT is required"));
    return std::nullopt;
}

std::optional<int> CommandLine::ReadDatabaseOrSample(SuiteDatabase& database) {
    if (const std::optional<int> status = ReadDatabase(database, false))
        return status;
    if (database.IsGiven())
        return std::nullopt;
    database.file = SampleDatabasePath();
    onSample_ = true;
    Say(QStringLiteral("no --db or --odbc: using the sample database %1").arg(database.file));
    // The sample is this program's own file: one written by an older version
    // (another schema, other rows) is written again rather than refused.
    const bool exists = FileStatus(database.file) != FileKind::Missing;
    const bool outdated = exists && oracle::server::SampleGenerationOf(database.file) !=
                                        oracle::server::kSampleGeneration;
    if (exists && !outdated)
        return std::nullopt;
    const HostCommand* sampleDb = FindHostCommand(QStringLiteral("sample-db"));
    // The folder of the sample is its owner's alone, as the file is (its
    // journal comes and goes there).
    const QString folder = QFileInfo(database.file).absolutePath();
    const bool folderReady =
        QFileInfo(folder).isDir() ||
        (QDir().mkpath(QFileInfo(folder).absolutePath()) &&
         QDir().mkdir(folder,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    if (!sampleDb || !folderReady)
        return Fail(QStringLiteral("cannot create the sample database at %1").arg(database.file));
    QStringList args{QStringLiteral("--out"), database.file};
    if (outdated) {
        Say(QStringLiteral("the sample database is from an older version; writing it again ..."));
        args << QStringLiteral("--force");
    } else {
        Say(QStringLiteral("first start: creating the sample database ..."));
    }
    // Its report of what it wrote is no part of this command's output.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        dup2(null, STDOUT_FILENO);
    const int status = sampleDb->run(args);
    std::fflush(stdout);
    if (saved >= 0 && null >= 0)
        dup2(saved, STDOUT_FILENO);
    if (null >= 0)
        close(null);
    if (saved >= 0)
        close(saved);
    return status == 0 ? std::nullopt : std::optional<int>(1);
}

std::optional<int> CommandLine::ReadCredentials(QString& user, QString& password) const {
    user = Value(QStringLiteral("user"));
    if (user.isEmpty())
        user = qEnvironmentVariable("EXPEDICAO_USER");
    if (user.isEmpty() && onSample_)
        user = QString::fromLatin1(kSampleUser);
    if (user.isEmpty() && (!ReadLine(QStringLiteral("User: "), user) || user.isEmpty()))
        return Fail(QStringLiteral("no user: give --user or set EXPEDICAO_USER"));
    if (!ReadPassword(user, password))
        return Fail(
            QStringLiteral("no password: set EXPEDICAO_PASSWORD (there is no terminal to ask on)"));
    return std::nullopt;
}

void CommandLine::Say(const QString& message) const {
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    Print(stderr, QStringLiteral("expedicao %1: %2").arg(command_, text));
}

int CommandLine::Fail(const QString& message, int status) const {
    Say(message);
    return status;
}

int CommandLine::UsageError(const QString& message) const {
    Say(message);
    Print(stderr, QStringLiteral("Try 'expedicao %1 --help'.\n").arg(command_));
    return 2;
}

QString CommandLine::Help() const {
    const QString usage = QStringLiteral("usage: expedicao %1 ").arg(command_);
    QString help = usage + wrap(synopsis_, int(usage.size())) + QLatin1Char('\n');
    if (!description_.isEmpty())
        help += QLatin1Char('\n') + paragraphs(description_) + QLatin1Char('\n');
    QString heading = QStringLiteral("\u0001"); // none yet
    const auto entry = [&](const QString& left, const QString& text) {
        QString line = QStringLiteral("  ") + left;
        if (line.size() + 2 > kHelpColumn)
            line += QLatin1Char('\n') + QString(kHelpColumn, QLatin1Char(' '));
        else
            line = line.leftJustified(kHelpColumn);
        help += line + wrap(text, kHelpColumn) + QLatin1Char('\n');
    };
    if (!positionalSyntax_.isEmpty()) {
        help += QStringLiteral("\nArguments:\n");
        entry(positionalSyntax_, positionalHelp_);
    }
    for (const Option& o : options_) {
        if (o.heading != heading) {
            heading = o.heading;
            help += QLatin1Char('\n') + (heading.isEmpty() ? QStringLiteral("Options") : heading) +
                    QStringLiteral(":\n");
        }
        entry(QStringLiteral("--") + o.name +
                  (o.valueName.isEmpty() ? QString() : QLatin1Char(' ') + o.valueName),
              o.help);
    }
    entry(QStringLiteral("-h, --help"), QStringLiteral("show this help"));
    entry(QStringLiteral("--version"), QStringLiteral("show the program's version"));
    if (!epilogue_.isEmpty())
        help += QLatin1Char('\n') + paragraphs(epilogue_) + QLatin1Char('\n');
    return help;
}

QString CommandLine::Manual() const {
    // The same texts as Help(), in the order it shows them.
    QString page =
        QStringLiteral(".SS \"%1\"\n.B expedicao %1\n%2\n").arg(command_, RoffText(synopsis_));
    const auto paragraph = [&](const QString& text) {
        for (const QString& p : text.split(QStringLiteral("\n\n")))
            page += QStringLiteral(".PP\n") + RoffText(p.simplified()) + QLatin1Char('\n');
    };
    const auto entry = [&](const QString& left, const QString& right, const QString& text) {
        page += QStringLiteral(".TP\n\\fB%1\\fR").arg(RoffText(left));
        if (!right.isEmpty())
            page += QStringLiteral(" \\fI%1\\fR").arg(RoffText(right));
        page += QLatin1Char('\n') + RoffText(text) + QLatin1Char('\n');
    };
    if (!description_.isEmpty())
        paragraph(description_);
    if (!positionalSyntax_.isEmpty())
        entry(positionalSyntax_, QString(), positionalHelp_);
    QString heading = QStringLiteral("\u0001");
    for (const Option& o : options_) {
        if (o.heading != heading) {
            heading = o.heading;
            page += QStringLiteral(".PP\n\\fB%1:\\fR\n")
                        .arg(RoffText(heading.isEmpty() ? QStringLiteral("Options") : heading));
        }
        entry(QStringLiteral("--") + o.name, o.valueName, o.help);
    }
    entry(QStringLiteral("-h, --help"), QString(), QStringLiteral("show this help"));
    entry(QStringLiteral("--version"), QString(), QStringLiteral("show the program's version"));
    if (!epilogue_.isEmpty())
        paragraph(epilogue_);
    return page;
}

QString CommandLine::Completion() const {
    // The options, and among those that take a value the ones that take a
    // file name, which bash then completes.
    QStringList all{QStringLiteral("--help"), QStringLiteral("--version")};
    QStringList valued, files;
    for (const Option& o : options_) {
        const QString option = QStringLiteral("--") + o.name;
        all << option;
        if (o.valueName.isEmpty())
            continue;
        valued << option;
        if (o.valueName == QLatin1String("FILE"))
            files << option;
    }
    return QStringLiteral("    %1)\n        options='%2'\n        valued='%3'\n        files='%4'\n"
                          "        ;;\n")
        .arg(command_, all.join(QLatin1Char(' ')), valued.join(QLatin1Char(' ')),
             files.join(QLatin1Char(' ')));
}
