#pragma once

#include <QString>
#include <QVariant>

// What the command-line tools share: reading the password and writing values
// the way the console prints them.

// The password: from EXPEDICAO_PASSWORD, else typed on the terminal without
// echo. False when neither is available.
bool ReadPassword(const QString& user, QString& password);

// A line typed on the terminal after the prompt, with echo. False without a
// terminal.
bool ReadLine(const QString& prompt, QString& line);

// Numbers in their shortest decimal form, with a dot and a leading zero.
QString ConsoleNumber(double value);
// Dates as dd/mm/yyyy hh:nn:ss.
QString ConsoleDateTime(qint64 wallClockSeconds);
// Any field value: numbers and dates as above, NULL as an empty text, bytes as
// "(BLOB, n bytes)", text as it is.
QString ConsoleValue(const QVariant& value);
