#pragma once

#include "core/Progress.h"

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

// Long work's progress for a person at the terminal: once the work has taken
// longer than half a second, one line on standard error ("expedicao report:
// 12345 rows read, 40 pages laid out"), rewritten in place and cleared when
// the scope ends. Nothing at all when standard error is not a terminal:
// scripts and tests read it.
class TerminalProgress : public core::Progress {
public:
    explicit TerminalProgress(QString prefix);
    ~TerminalProgress() override;
    // Takes the line away (before a message is printed).
    void Clear();

protected:
    void Update() override;

private:
    QString prefix_;
    QString line_; // the one shown
    bool terminal_;
    bool shown_ = false;
};
