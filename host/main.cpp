#include "Command.h"
#include "CommandLine.h"
#include "core/FileNames.h"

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
        "\nWithout a command, 'run' is assumed. 'expedicao COMMAND --help' for its options.\n");
    Print(out, text);
    return out == stdout ? 0 : 2;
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
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << DecodeFileName(QByteArray(argv[i]));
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
