#include "oracle/Script.h"

#include "core/Exception.h"
#include "oracle/Lexer.h"

namespace ora {

namespace {

// The first word of a statement, ignoring comments and blanks.
QString firstWord(const QString& text) {
    int i = 0;
    const int n = static_cast<int>(text.size());
    for (;;) {
        while (i < n && text[i].isSpace())
            ++i;
        if (text.mid(i, 2) == QLatin1String("--")) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (text.mid(i, 2) == QLatin1String("/*")) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        break;
    }
    int j = i;
    while (j < n && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('_')))
        ++j;
    return text.mid(i, j - i).toUpper();
}

bool isBlockStart(const QString& text) {
    const QString w = firstWord(text);
    return w == QLatin1String("BEGIN") || w == QLatin1String("DECLARE");
}

// Only blanks and comments.
bool isEmptyText(const QString& text) {
    try {
        return Tokenize(text).size() <= 1;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

bool ScriptReader::AddLine(const QString& line) {
    const QString trimmed = line.trimmed();
    if (lines_.isEmpty() && isEmptyText(line))
        return false; // between statements
    if (trimmed == QLatin1String("/")) {
        ready_ = lines_.join(QLatin1Char('\n'));
        lines_.clear();
        block_ = false;
        return !isEmptyText(ready_);
    }
    if (lines_.isEmpty())
        block_ = isBlockStart(line);
    if (!block_ && trimmed.endsWith(QLatin1Char(';'))) {
        QString last = line;
        last.truncate(last.lastIndexOf(QLatin1Char(';')));
        lines_ << last;
        ready_ = lines_.join(QLatin1Char('\n'));
        lines_.clear();
        return true;
    }
    lines_ << line;
    return false;
}

QString ScriptReader::Take() {
    QString s = ready_;
    ready_.clear();
    return s;
}

QString ScriptReader::Pending() const {
    const QString text = lines_.join(QLatin1Char('\n'));
    return isEmptyText(text) ? QString() : text;
}

QStringList SplitScript(const QString& script) {
    ScriptReader reader;
    QStringList out;
    QString text = script;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (reader.AddLine(line))
            out << reader.Take();
    const QString rest = reader.Pending();
    if (!rest.isEmpty())
        out << rest;
    return out;
}

QString StatementText(const QString& text) {
    QString s = text.trimmed();
    if (!isBlockStart(s) && s.endsWith(QLatin1Char(';')))
        s.chop(1);
    return s;
}

} // namespace ora
