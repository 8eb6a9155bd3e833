#include "CommandLine.h"

#include "ConsoleSupport.h"
#include "SuiteConnection.h"
#include "core/FileNames.h"
#include "reports/expedicao/ShippingCommandLine.h"

#include <QCommandLineParser>
#include <cstdio>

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
    return !name.isEmpty() && (find(name) || isHelp(name) || isPasswordOption(name));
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
            Print(stdout, Help());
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

std::optional<int> CommandLine::ReadCredentials(QString& user, QString& password) const {
    user = Value(QStringLiteral("user"));
    if (user.isEmpty())
        user = qEnvironmentVariable("EXPEDICAO_USER");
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
    if (!epilogue_.isEmpty())
        help += QLatin1Char('\n') + paragraphs(epilogue_) + QLatin1Char('\n');
    return help;
}
