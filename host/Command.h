#pragma once

#include <QStringList>

// A subcommand of the `expedicao` program. Each lives in its own cmd_*.cpp and
// registers itself with a static HostCommand object:
//
//   static HostCommand sql{"sql", "run Oracle SQL on a database", &runSql};
//
// main() dispatches on the first argument; without one (or when it starts with
// "-") the default command "run" opens the shipping report.
struct HostCommand {
    using Run = int (*)(const QStringList& args); // args after the command name
    HostCommand(const char* name, const char* summary, Run run);
    const char* name;
    const char* summary;
    Run run;
};

// The registered command of that name, or nullptr (a command may run another).
const HostCommand* FindHostCommand(const QString& name);
