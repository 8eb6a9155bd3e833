#pragma once

// Statements of a script as Oracle's own console reads them: a statement ends
// with a semicolon at the end of a line (the semicolon is not part of it); an
// anonymous block (BEGIN or DECLARE first) ends with a line holding only "/",
// and keeps its own "END;". A line holding only "/" also ends any other
// statement. Blank lines and comment lines between statements are skipped.

#include "oracle/Export.h"

#include <QString>
#include <QStringList>

namespace ora {

class EXPEDICAO_ORACLE_EXPORT ScriptReader {
public:
    // Feeds one line (without its line break). Returns true when a statement is
    // complete; take it with Take().
    bool AddLine(const QString& line);
    QString Take();
    // Text of a statement not yet ended (at the end of the input: run it too).
    QString Pending() const;

private:
    QStringList lines_;
    QString ready_;
    bool block_ = false;
};

// Every statement of a whole script (a statement left without its end counts).
EXPEDICAO_ORACLE_EXPORT QStringList SplitScript(const QString& script);

// A single statement as given whole (a command-line argument): a trailing
// semicolon ends it, except for an anonymous block, whose END; stays.
EXPEDICAO_ORACLE_EXPORT QString StatementText(const QString& text);

} // namespace ora
