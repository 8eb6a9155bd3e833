#pragma once

// Parser of Oracle SQL: one statement (a query, DML, an anonymous block, SET
// ROLE, COMMIT/ROLLBACK, ALTER SESSION SET, CREATE VIEW) into the nodes of
// Ast.h. Syntax errors are EDatabaseError in Oracle's form with the place in
// the text appended: "ORA-00936: missing expression (line 2, column 7)".

#include "oracle/Ast.h"
#include "oracle/Export.h"
#include "oracle/Lexer.h"

#include <QString>
#include <memory>
#include <vector>

namespace ora {

struct ParsedStatement {
    QString sql;
    std::vector<Token> tokens;
    ast::Arena arena;
    ast::Statement* statement = nullptr;
};

EXPEDICAO_ORACLE_EXPORT std::unique_ptr<ParsedStatement> Parse(const QString& sql);

// Oracle's text of a token range, as it names an unaliased select item:
// unquoted words upper case, no blanks ("NVL(A,0)").
EXPEDICAO_ORACLE_EXPORT QString ExpressionName(const ParsedStatement& p, int tokBegin, int tokEnd);

} // namespace ora
