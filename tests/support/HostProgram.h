#pragma once

// Running the host program `expedicao` as a user runs it, for tests of its
// commands.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramOutcome {
    int exitCode = -1; // -1 when the program crashed or did not finish
    QString out, err;
};

// Runs program with args in env, feeding it input on standard input (then
// closing it). Fails the current test when the program does not finish within
// two minutes.
ProgramOutcome RunProgram(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                          const QByteArray& input = QByteArray());
