#pragma once

// Tokens of Oracle SQL. Comments (/* */ and --) and optimizer hints are
// skipped; every token keeps its place in the text for error messages.

#include "oracle/Export.h"

#include <QString>
#include <vector>

namespace ora {

enum class Tok {
    End,
    Ident,       // unquoted identifier or keyword; text upper-cased
    QuotedIdent, // "..." identifier; text exact, quotes removed
    Number,      // numeric literal as written
    String,      // '...' literal; text unescaped
    Bind,        // :NAME or :1; text is the name upper-cased, without the colon
    Op,        // punctuation and operators: ( ) , . + - * / || = <> != ^= ~= < > <= >= ; := => @ %
    OuterJoin, // (+)
};

// The id of a keyword the parser looks for (unquoted, upper case), or 0.
// KeywordId of a word that is not in the lexer's list is -1, which no token has.
EXPEDICAO_ORACLE_EXPORT int KeywordId(QLatin1String word);
// A keyword's id, looked up once per place in the code.
#define ORA_KW(w)                                                                                  \
    ([] {                                                                                          \
        static const int id = ::ora::KeywordId(QLatin1String(w));                                  \
        return id;                                                                                 \
    }())

struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0; // offset of the first character in the statement
    int len = 0; // length in the statement
    int kw = 0;  // keyword id of an unquoted identifier (KeywordId), 0 for other words

    bool Is(Tok k, const char* t) const {
        // Length first: most comparisons are with another keyword.
        const QLatin1String w(t);
        return kind == k && text.size() == w.size() && text == w;
    }
    bool IsOp(const char* t) const { return Is(Tok::Op, t); }
    bool IsWord(int keyword) const { return kind == Tok::Ident && kw == keyword; }
};

// Splits a statement. Throws EDatabaseError in Oracle's form for what cannot be
// a token: ORA-01756 (unterminated string), ORA-01740 (missing double quote),
// ORA-01741 (empty identifier), ORA-00911 (invalid character).
EXPEDICAO_ORACLE_EXPORT std::vector<Token> Tokenize(const QString& sql);

// "line L, column C" of an offset, for messages.
EXPEDICAO_ORACLE_EXPORT QString Where(const QString& sql, int pos);

} // namespace ora
