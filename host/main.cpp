#include "Command.h"
#include "CommandLine.h"
#include "core/FileNames.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <vector>

namespace {

std::vector<const HostCommand*>& registry() {
    static std::vector<const HostCommand*> commands;
    return commands;
}

int usage(FILE* out) {
    QString text = QStringLiteral("usage: expedicao [COMMAND] [OPTIONS]\n\nCommands:\n");
    for (const HostCommand* c : registry())
        text += QStringLiteral("  %1 %2\n")
                    .arg(QString::fromLatin1(c->name), -12)
                    .arg(QString::fromUtf8(c->summary));
    text += QStringLiteral(
        "\nWithout a command, 'run' is assumed. 'expedicao COMMAND --help' for its options, "
        "'expedicao --version' for the version.\n");
    Print(out, text);
    return out == stdout ? 0 : 2;
}

// The manual page: the commands' sections are what their --help shows, from
// the same option tables.
QString manual() {
    QString page =
        QStringLiteral(
            ".TH EXPEDICAO 1 \"\" \"%1\" \"User Commands\"\n"
            ".SH NAME\nexpedicao \\- the shipping report and its command-line tools\n"
            ".SH SYNOPSIS\n.B expedicao\n[\\fICOMMAND\\fR] [\\fIOPTIONS\\fR]\n"
            ".SH DESCRIPTION\n"
            "Stands for the business suite that loads the shipping-report module "
            "(libexpedicao.so), and carries its tools. Without a command, \\fBrun\\fR is "
            "assumed.\n")
            .arg(RoffText(VersionLine()));
    for (const HostCommand* c : registry())
        page += QStringLiteral(".TP\n.B %1\n%2\n")
                    .arg(RoffText(QString::fromLatin1(c->name)),
                         RoffText(QString::fromUtf8(c->summary)));
    page += QStringLiteral(
        ".PP\nEvery command reads its command line the same way: \\fB\\-\\-name\\fR "
        "\\fIVALUE\\fR or \\fB\\-\\-name=\\fR\\fIVALUE\\fR, \\fB\\-\\-help\\fR anywhere, "
        "\\fB\\-\\-\\fR before arguments that start with a dash.\n"
        ".SH COMMANDS\n");
    QString sections;
    CommandLine::CollectHelp(CommandLine::HelpFormat::Manual, &sections);
    for (const HostCommand* c : registry())
        c->run({QStringLiteral("--help")});
    CommandLine::CollectHelp(CommandLine::HelpFormat::Text, nullptr);
    page += sections;
    page += QStringLiteral(
        ".SH ENVIRONMENT\n"
        ".TP\n.B EXPEDICAO_USER\nthe database user when \\fB\\-\\-user\\fR is not given\n"
        ".TP\n.B EXPEDICAO_PASSWORD\nthe user's password (else it is asked for on the "
        "terminal); at \\fBsample\\-db\\fR, the demo users' password\n"
        ".TP\n.B EXPEDICAO_ROLE_PASSWORD\nthe password of the role KORVU_USER\n"
        ".TP\n.B EXPEDICAO_ADMIN_PASSWORD\nat \\fBsample\\-db\\fR, the administrator SYS's "
        "password (without it the account is locked)\n"
        ".TP\n.B XDG_DATA_HOME\nthe folder of the sample database\n"
        ".SH FILES\n"
        ".TP\n.I ~/.local/share/expedicao/amostra.db\nthe sample database, written on the "
        "first start\n"
        ".TP\n.I /usr/lib/expedicao/libexpedicao_standin.so\nthe stand-in's server as an SQLite "
        "extension, for an ODBC data source on a sample database (LoadExt=)\n"
        ".SH EXIT STATUS\n0 success, 1 a refusal or a failure, 2 a command line that is "
        "refused.\n");
    return page;
}

// The bash completion: commands first, then each command's options, and file
// names after an option whose value is a file.
QString bashCompletion() {
    QStringList names;
    for (const HostCommand* c : registry())
        names << QString::fromLatin1(c->name);
    QString cases;
    CommandLine::CollectHelp(CommandLine::HelpFormat::Completion, &cases);
    for (const HostCommand* c : registry())
        c->run({QStringLiteral("--help")});
    CommandLine::CollectHelp(CommandLine::HelpFormat::Text, nullptr);
    return QStringLiteral(
               "# bash completion for expedicao, written by expedicao itself -*- shell-script -*-\n"
               "_expedicao() {\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
               "    local commands='%1' command=run options valued files\n"
               "    if [[ $COMP_CWORD -eq 1 && $cur != -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
               "        return\n"
               "    fi\n"
               "    [[ \" $commands \" == *\" ${COMP_WORDS[1]} \"* ]] && command=${COMP_WORDS[1]}\n"
               "    case $command in\n"
               "%2"
               "    esac\n"
               "    if [[ \" $files \" == *\" $prev \"* ]]; then\n"
               "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
               "    elif [[ \" $valued \" == *\" $prev \"* ]]; then\n"
               "        COMPREPLY=()\n"
               "    else\n"
               "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
               "    fi\n"
               "} &&\n"
               "    complete -o filenames -F _expedicao expedicao\n")
        .arg(names.join(QLatin1Char(' ')), cases);
}

// Writes what the build installs beside the program.
int writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 ||
        !file.flush()) {
        Print(stderr, QStringLiteral("expedicao: cannot write %1\n").arg(path));
        return 1;
    }
    return 0;
}

// Qt says on standard error that XDG_RUNTIME_DIR is not set wherever it is
// not (cron, services, containers) as soon as a GUI-side class asks for the
// runtime folder, and then uses a folder of its own; nothing of ours lives
// there, so the notice only muddles the command's own messages.
QtMessageHandler qtHandler = nullptr;
void filterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtHandler)
        qtHandler(type, context, message);
    else
        Print(stderr, qFormatLogMessage(type, context, message) + QLatin1Char('\n'));
}

} // namespace

HostCommand::HostCommand(const char* n, const char* s, Run r) : name(n), summary(s), run(r) {
    registry().push_back(this);
}

const HostCommand* FindHostCommand(const QString& name) {
    for (const HostCommand* c : registry())
        if (name == QLatin1String(c->name))
            return c;
    return nullptr;
}

int main(int argc, char** argv) {
    // Arguments as the system gives them: a file name that is not UTF-8 keeps
    // its bytes.
    qtHandler = qInstallMessageHandler(filterQtMessages);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << DecodeFileName(QByteArray(argv[i]));
    // The build writes the manual page and the completion with the program.
    if (args.size() == 2 && args.front() == QLatin1String("--write-manual"))
        return writeFile(args[1], manual());
    if (args.size() == 2 && args.front() == QLatin1String("--write-bash-completion"))
        return writeFile(args[1], bashCompletion());
    if (!args.isEmpty() &&
        (args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")))
        return usage(stdout);
    QString name = QStringLiteral("run");
    if (!args.isEmpty() && !args.front().startsWith(QLatin1Char('-')))
        name = args.takeFirst();
    const HostCommand* command = FindHostCommand(name);
    if (!command) {
        Print(stderr, QStringLiteral("expedicao: '%1': unknown command\n").arg(name));
        return usage(stderr);
    }
    return command->run(args);
}
