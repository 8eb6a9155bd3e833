/*
 * Keeps a list of lines and notifies around each edit. Assign and SetText both end in SetLines,
 * and SetValue ends in Add or Put, so each of those calls fires the two callbacks once, however
 * many lines it replaces. The constructors fill the list without notifying.
 */
#include "core/StringList.h"

StringList::StringList(std::initializer_list<QString> lines) : lines_(lines) {}
StringList::StringList(QStringList lines) : lines_(std::move(lines)) {}

void StringList::changing() {
    if (OnChanging)
        OnChanging();
}

void StringList::changed() {
    if (OnChange)
        OnChange();
}

void StringList::Add(const QString& line) {
    changing();
    lines_.append(line);
    changed();
}

void StringList::Insert(int index, const QString& line) {
    changing();
    lines_.insert(index, line);
    changed();
}

void StringList::Delete(int index) {
    changing();
    lines_.removeAt(index);
    changed();
}

void StringList::Put(int index, const QString& line) {
    changing();
    lines_[index] = line;
    changed();
}

void StringList::Clear() {
    changing();
    lines_.clear();
    changed();
}

void StringList::Assign(const StringList& other) {
    SetLines(other.lines_);
}

void StringList::SetLines(QStringList lines) {
    changing();
    lines_ = std::move(lines);
    changed();
}

QString StringList::Text() const {
    QString text;
    for (const QString& line : lines_) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

void StringList::SetText(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // CR LF counts as one break. In "a\r\nb" the CR at 1 ends "a", the LF is skipped and
            // the next line starts at 3; without the skip the LF would add an empty line.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // Text that ends in a break leaves start equal to n, so "a\r\n" gives one line, not two, and
    // the output of Text reads back unchanged.
    if (start < n)
        lines.append(text.mid(start));
    SetLines(std::move(lines));
}

QString StringList::NameOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString StringList::ValueOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The first '=' splits the line: "A=B=C" has the value "B=C".
    return eq < 0 ? QString() : line.mid(eq + 1);
}

int StringList::IndexOfName(const QString& name) const {
    for (int i = 0; i < lines_.size(); ++i) {
        const qsizetype eq = lines_[i].indexOf(QLatin1Char('='));
        // A line without '=' is passed over here, although NameOf returns such a line whole.
        if (eq >= 0 && QStringView(lines_[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString StringList::Value(const QString& name) const {
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueOf(lines_[i]);
}

void StringList::SetValue(const QString& name, const QString& value) {
    const int i = IndexOfName(name);
    // An empty value keeps the line as "NAME="; a replaced line takes the caller's spelling of the
    // name.
    if (i < 0)
        Add(name + QLatin1Char('=') + value);
    else
        Put(i, name + QLatin1Char('=') + value);
}
