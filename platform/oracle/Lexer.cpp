#include "oracle/Lexer.h"

#include "oracle/Routines.h"

#include <QHash>
#include <algorithm>
#include <iterator>

namespace ora {

namespace {

bool identStart(QChar c) {
    return c.isLetter();
}
bool identPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}
bool digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

[[noreturn]] void fail(const QString& sql, int pos, int code, const QString& text) {
    RaiseOracleError(code, QStringLiteral("%1 (%2)").arg(text, Where(sql, pos)));
}

QChar closingOf(QChar open) {
    switch (open.unicode()) {
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    case '<':
        return QLatin1Char('>');
    case '(':
        return QLatin1Char(')');
    default:
        return open;
    }
}

// Every keyword the parser asks for.
const char* const kKeywords[] = {
    "A",         "ALL",       "ALTER",     "AND",      "ANY",      "AS",        "ASC",
    "BEGIN",     "BETWEEN",   "BOTH",      "BY",       "BYTE",     "CASE",      "CAST",
    "CHAR",      "COMMIT",    "CONNECT",   "CREATE",   "CROSS",    "CUBE",      "DATE",
    "DECLARE",   "DELETE",    "DESC",      "DISTINCT", "ELSE",     "EMPTY",     "END",
    "ESCAPE",    "EXCEPTION", "EXISTS",    "EXTRACT",  "FETCH",    "FIRST",     "FOR",
    "FORCE",     "FROM",      "FULL",      "GROUP",    "GROUPING", "HAVING",    "IDENTIFIED",
    "IF",        "IN",        "INFINITE",  "INNER",    "INSERT",   "INTERSECT", "INTERVAL",
    "INTO",      "IS",        "JOIN",      "KEEP",     "LAST",     "LEADING",   "LEFT",
    "LIKE",      "LIKE2",     "LIKE4",     "LIKEC",    "LIMIT",    "LOOP",      "MINUS",
    "MODEL",     "NAN",       "NATURAL",   "NOFORCE",  "NOT",      "NULL",      "NULLS",
    "OF",        "OFFSET",    "ON",        "OR",       "ORDER",    "OUTER",     "OVER",
    "PARTITION", "PIVOT",     "PRECISION", "PRIOR",    "RAISE",    "RANGE",     "REPLACE",
    "RETURN",    "RETURNING", "RIGHT",     "ROLE",     "ROLLBACK", "ROLLUP",    "ROWS",
    "SAMPLE",    "SAVEPOINT", "SELECT",    "SESSION",  "SET",      "SOME",      "START",
    "TABLE",     "THEN",      "TIMESTAMP", "TO",       "TRAILING", "TRIM",      "UNION",
    "UNIQUE",    "UNPIVOT",   "UPDATE",    "USING",    "VALUES",   "VIEW",      "WHEN",
    "WHERE",     "WHILE",     "WINDOW",    "WITH",     "WITHIN",   "WORK"};

struct KeywordTable {
    QHash<QStringView, int> ids;
    std::vector<QString> storage;
    int longest = 0;
    KeywordTable() {
        storage.reserve(std::size(kKeywords));
        for (const char* w : kKeywords)
            storage.push_back(QString::fromLatin1(w));
        for (size_t i = 0; i < storage.size(); ++i) {
            ids.insert(QStringView(storage[i]), static_cast<int>(i) + 1);
            longest = std::max(longest, static_cast<int>(storage[i].size()));
        }
    }
};

const KeywordTable& keywords() {
    static const KeywordTable table;
    return table;
}

int keywordOf(const QString& upper) {
    const KeywordTable& t = keywords();
    if (upper.size() > t.longest)
        return 0;
    return t.ids.value(QStringView(upper), 0);
}

} // namespace

int KeywordId(QLatin1String word) {
    const int id = keywordOf(QString(word));
    return id == 0 ? -1 : id;
}

QString Where(const QString& sql, int pos) {
    int line = 1, col = 1;
    for (int i = 0; i < pos && i < sql.size(); ++i) {
        if (sql[i] == QLatin1Char('\n')) {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(col);
}

// Bytes of the text in the database character set (UTF-8).
qsizetype utf8Bytes(const QString& text) {
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : (c.isSurrogate() ? 2 : 3);
    }
    return bytes;
}

// Oracle's limits on what one token may hold.
constexpr qsizetype kMaxIdentifierBytes = 128;
constexpr qsizetype kMaxLiteralBytes = 4000;
// The words of one statement: each costs work and memory in the translation
// and in SQLite, and a statement of millions of them would take a minute and
// gigabytes before an answer.
constexpr size_t kMaxTokens = 100000;

std::vector<Token> Tokenize(const QString& sql) {
    std::vector<Token> out;
    out.reserve(std::min(static_cast<size_t>(sql.size() / 4 + 8), kMaxTokens + 1));
    const int n = static_cast<int>(sql.size());
    int i = 0;
    auto push = [&](Tok kind, QString text, int pos, int len) {
        if ((kind == Tok::Ident || kind == Tok::QuotedIdent) &&
            text.size() > kMaxIdentifierBytes / 3 && utf8Bytes(text) > kMaxIdentifierBytes)
            fail(sql, pos, 972, QStringLiteral("identifier is too long"));
        if (kind == Tok::String && text.size() > kMaxLiteralBytes / 3 &&
            utf8Bytes(text) > kMaxLiteralBytes)
            fail(sql, pos, 1704, QStringLiteral("string literal too long"));
        if (out.size() >= kMaxTokens)
            fail(sql, pos, 3001,
                 QStringLiteral("unimplemented feature: a statement of more than %1 words")
                     .arg(kMaxTokens));
        out.push_back(Token{kind, std::move(text), pos, len});
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Comments and hints.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                fail(sql, i, 1742, QStringLiteral("comment not terminated properly"));
            i = end + 2;
            continue;
        }
        const int start = i;
        // Strings: '...', N'...', q'[...]', nq'[...]'.
        {
            int j = i;
            if ((sql[j] == QLatin1Char('n') || sql[j] == QLatin1Char('N')) && j + 1 < n &&
                (sql[j + 1] == QLatin1Char('\'') || sql[j + 1] == QLatin1Char('q') ||
                 sql[j + 1] == QLatin1Char('Q')))
                ++j;
            if ((sql[j] == QLatin1Char('q') || sql[j] == QLatin1Char('Q')) && j + 2 < n &&
                sql[j + 1] == QLatin1Char('\'')) {
                const QChar open = sql[j + 2];
                if (open.isSpace())
                    fail(sql, start, 1756, QStringLiteral("quoted string not properly terminated"));
                const QChar close = closingOf(open);
                int k = j + 3;
                while (k + 1 < n && !(sql[k] == close && sql[k + 1] == QLatin1Char('\'')))
                    ++k;
                if (k + 1 >= n)
                    fail(sql, start, 1756, QStringLiteral("quoted string not properly terminated"));
                push(Tok::String, sql.mid(j + 3, k - (j + 3)), start, k + 2 - start);
                i = k + 2;
                continue;
            }
            if (sql[j] == QLatin1Char('\'')) {
                QString text;
                int k = j + 1;
                for (;;) {
                    if (k >= n)
                        fail(sql, start, 1756,
                             QStringLiteral("quoted string not properly terminated"));
                    if (sql[k] == QLatin1Char('\'')) {
                        if (k + 1 < n && sql[k + 1] == QLatin1Char('\'')) {
                            text += QLatin1Char('\'');
                            k += 2;
                            continue;
                        }
                        break;
                    }
                    text += sql[k++];
                }
                push(Tok::String, text, start, k + 1 - start);
                i = k + 1;
                continue;
            }
        }
        if (identStart(c)) {
            while (i < n && identPart(sql[i]))
                ++i;
            push(Tok::Ident, sql.mid(start, i - start).toUpper(), start, i - start);
            out.back().kw = keywordOf(out.back().text);
            continue;
        }
        if (c == QLatin1Char('"')) {
            const int end = sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                fail(sql, start, 1740, QStringLiteral("missing double quote in identifier"));
            if (end == i + 1)
                fail(sql, start, 1741, QStringLiteral("illegal zero-length identifier"));
            if (sql.mid(i + 1, end - i - 1).contains(QChar(0)))
                fail(sql, start, 911, QStringLiteral("invalid character"));
            push(Tok::QuotedIdent, sql.mid(i + 1, end - i - 1), start, end + 1 - start);
            i = end + 1;
            continue;
        }
        if (digit(c) || (c == QLatin1Char('.') && i + 1 < n && digit(sql[i + 1]))) {
            while (i < n && digit(sql[i]))
                ++i;
            // A point followed by a second point is the range operator, not a fraction.
            if (i < n && sql[i] == QLatin1Char('.') &&
                !(i + 1 < n && sql[i + 1] == QLatin1Char('.'))) {
                ++i;
                while (i < n && digit(sql[i]))
                    ++i;
            }
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                int k = i + 1;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && digit(sql[k])) {
                    while (k < n && digit(sql[k]))
                        ++k;
                    i = k;
                }
            }
            // Binary float/double suffixes.
            if (i < n &&
                (sql[i] == QLatin1Char('f') || sql[i] == QLatin1Char('F') ||
                 sql[i] == QLatin1Char('d') || sql[i] == QLatin1Char('D')) &&
                !(i + 1 < n && identPart(sql[i + 1]))) {
                push(Tok::Number, sql.mid(start, i - start), start, i + 1 - start);
                ++i;
                continue;
            }
            push(Tok::Number, sql.mid(start, i - start), start, i - start);
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n &&
            (identPart(sql[i + 1]) || sql[i + 1] == QLatin1Char('"'))) {
            int k = i + 1;
            QString name;
            if (sql[k] == QLatin1Char('"')) {
                const int end = sql.indexOf(QLatin1Char('"'), k + 1);
                if (end < 0 || end == k + 1)
                    fail(sql, start, 1740, QStringLiteral("missing double quote in identifier"));
                name = sql.mid(k + 1, end - k - 1);
                k = end + 1;
            } else {
                while (k < n && identPart(sql[k]))
                    ++k;
                name = sql.mid(i + 1, k - i - 1).toUpper();
            }
            push(Tok::Bind, name, start, k - start);
            i = k;
            continue;
        }
        // (+), allowing blanks inside.
        if (c == QLatin1Char('(')) {
            int k = i + 1;
            while (k < n && sql[k].isSpace())
                ++k;
            if (k < n && sql[k] == QLatin1Char('+')) {
                int m = k + 1;
                while (m < n && sql[m].isSpace())
                    ++m;
                if (m < n && sql[m] == QLatin1Char(')')) {
                    push(Tok::OuterJoin, QStringLiteral("(+)"), start, m + 1 - start);
                    i = m + 1;
                    continue;
                }
            }
        }
        static const char* const twoChar[] = {
            "||", "<=", ">=", "<>", "!=", "^=", "~=", ":=", "=>", ".."};
        bool matched = false;
        if (i + 1 < n) {
            for (const char* op : twoChar) {
                if (sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1])) {
                    push(Tok::Op, QString::fromLatin1(op), start, 2);
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("(),.+-*/=<>;@%").contains(c)) {
            push(Tok::Op, QString(c), start, 1);
            ++i;
            continue;
        }
        fail(sql, start, 911, QStringLiteral("invalid character"));
    }
    out.push_back(Token{Tok::End, QString(), n, 0});
    return out;
}

} // namespace ora
