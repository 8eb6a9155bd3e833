#include "Command.h"

#include <QString>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::vector<const HostCommand*>& registry() {
    static std::vector<const HostCommand*> commands;
    return commands;
}

int usage(FILE* out) {
    std::fprintf(out, "usage: expedicao [COMMAND] [OPTIONS]\n\ncommands:\n");
    for (const HostCommand* c : registry())
        std::fprintf(out, "  %-12s %s\n", c->name, c->summary);
    std::fprintf(
        out,
        "\nWithout a command, 'run' is assumed. 'expedicao COMMAND --help' for its options.\n");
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
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!args.isEmpty() &&
        (args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")))
        return usage(stdout);
    QString name = QStringLiteral("run");
    if (!args.isEmpty() && !args.front().startsWith(QLatin1Char('-')))
        name = args.takeFirst();
    const HostCommand* command = FindHostCommand(name);
    if (!command) {
        std::fprintf(stderr, "expedicao: unknown command '%s'\n", qPrintable(name));
        return usage(stderr);
    }
    return command->run(args);
}
