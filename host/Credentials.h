#pragma once

#include <QString>

// How the host's commands get a user's credentials: from the environment
// (EXPEDICAO_USER, EXPEDICAO_PASSWORD), else typed on the terminal; never from
// the command line, where other users of the machine could read them.

// The password: EXPEDICAO_PASSWORD when it is set, else typed on the terminal
// without echo. False when neither is possible (no terminal).
bool ReadPassword(const QString& user, QString& password);

// A line typed on the terminal after the prompt, with echo. False without a
// terminal.
bool ReadLine(const QString& prompt, QString& line);

// True for options that try to give a password on the command line.
bool IsPasswordOption(const QString& argument);
