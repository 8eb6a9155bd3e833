#pragma once

// The structure of an Oracle statement as the parser sees it. Nodes live in the
// statement's arena and point at each other with plain pointers.

#include "oracle/Routines.h"

#include <QString>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

namespace ora::ast {

struct Select;
struct QueryBlock;

// A name as written: unquoted parts upper-cased, quoted parts exact.
struct Name {
    std::vector<QString> parts;
    std::vector<bool> quoted;
    QString Joined() const; // parts joined with '.'
};

enum class EK {
    Null,          // NULL, and '' which Oracle reads as NULL
    Number,        // text = literal
    String,        // text = contents
    Date,          // DATE 'YYYY-MM-DD' literal; text = contents
    Bind,          // text = name
    Name,          // column, pseudo-column or routine without parentheses
    Star,          // * in COUNT(*)
    Neg,           // unary minus: args[0]
    Pos,           // unary plus
    Arith,         // a chain args[0] op1 args[1] op2 ...: text = the operators, "+" or "*" first
                   // ("+-+": a - b + c; "*/": a / b); one chain holds only + - or only * /
    Concat,        // ||: args (flattened)
    Compare,       // text = "=", "<>", "<", ">", "<=", ">=": args[0], args[1]
    And,           // args
    Or,            // args
    Not,           // args[0]
    IsNull,        // args[0]; negated
    Between,       // args[0] BETWEEN args[1] AND args[2]; negated
    InList,        // args[0] IN (args[1..]); negated
    InQuery,       // args[0] IN (sub); negated; args may hold a tuple in args[0] (Tuple)
    Like,          // args[0] LIKE args[1] [ESCAPE args[2]]; negated
    Exists,        // sub
    Case,          // simple when caseOperand; args = when, then, when, then..., elseExpr
    Call,          // name(args); distinct; star; over
    Subquery,      // scalar subquery: sub
    Tuple,         // (a, b) for IN
    Cast,          // args[0], text = target type name (upper), castParams
    Extract,       // text = field, args[0]
    Trim,          // text = LEADING/TRAILING/BOTH, args[0] = source, args[1] = character (optional)
    Prior,         // PRIOR args[0], in a CONNECT BY condition
    ConnectByRoot, // CONNECT_BY_ROOT args[0]: its value in the row's root
};

struct Over;
struct OrderItem;

struct Expr {
    EK kind = EK::Null;
    int pos = 0;                  // offset in the statement
    int tokBegin = 0, tokEnd = 0; // token range [begin, end) for output names
    QString text;
    Name name;
    std::vector<Expr*> args;
    Expr* caseOperand = nullptr;
    Expr* elseExpr = nullptr;
    Select* sub = nullptr;
    Over* over = nullptr;
    bool outerJoin = false; // Name followed by (+)
    bool negated = false;
    bool distinct = false;
    bool parenthesized = false;
    int depth = 1; // height of the chains below (+ - * / ||), to bound their nesting
    std::vector<int> castParams;
    // Call: WITHIN GROUP (ORDER BY withinGroup) of LISTAGG; hasWithinGroup
    // when written.
    std::vector<OrderItem> withinGroup;
    bool hasWithinGroup = false;

    // Filled in by the translation.
    QString sql;           // the SQLite text of this node
    bool isColumn = false; // a column reference
    int ref = 0;           // 1: a column of the query's own tables; 2: a group function
};

struct OrderItem {
    Expr* expr = nullptr;
    bool desc = false;
    int nulls = 0; // 0 default, 1 NULLS FIRST, 2 NULLS LAST
};

struct Over {
    std::vector<Expr*> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frame; // the window frame as written (ROWS/RANGE ...), passed through
    int pos = 0;
};

enum class JoinKind { Comma, Inner, Left, Right, Full, Cross };

struct FromItem {
    int pos = 0;
    Name table;            // for a table or view
    Select* sub = nullptr; // for an inline view
    QString alias;         // canonical, empty when none
    bool aliasQuoted = false;
    JoinKind join = JoinKind::Comma; // how it joins the items before it
    Expr* on = nullptr;
};

struct SelectItem {
    Expr* expr = nullptr; // null for * / T.*
    bool star = false;
    Name starQualifier; // T in T.*, empty for *
    QString alias;      // canonical
    bool hasAlias = false;
    int pos = 0;
    int tokBegin = 0, tokEnd = 0;
};

struct QueryBlock {
    int pos = 0;
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem*> from;
    Expr* where = nullptr;
    std::vector<Expr*> groupBy;
    Expr* having = nullptr;
    // A hierarchical query: START WITH startWith (may be null) CONNECT BY connectBy.
    Expr* startWith = nullptr;
    Expr* connectBy = nullptr;
    // ORDER SIBLINGS BY: the order of the rows under one parent (and of the
    // roots), the walk staying depth first.
    std::vector<OrderItem> siblingsOrder;
    bool orderSiblings = false;
    bool aggregateOnly = false; // set by the translation: group functions without GROUP BY
};

enum class SetOp { None, Union, UnionAll, Intersect, Minus };

// A query named by a WITH clause: name [(columns)] AS (query).
struct WithQuery {
    QString name;
    std::vector<QString> columns;
    Select* query = nullptr;
    int pos = 0;
};

struct Select {
    int pos = 0;
    // WITH: the named queries this select and everything inside it may read,
    // in written order (each sees the ones before it).
    std::vector<WithQuery> with;
    // Either a block, or a compound of two selects.
    QueryBlock* block = nullptr;
    SetOp op = SetOp::None;
    Select* left = nullptr;
    Select* right = nullptr;
    std::vector<OrderItem> orderBy;
    bool parenthesized = false;
};

struct Assignment {
    Name column;
    Expr* value = nullptr;
    int pos = 0;
};

struct Statement;

enum class SK {
    Select,
    Insert,
    Update,
    Delete,
    Block,
    SetRole,
    Commit,
    Rollback,  // role: the savepoint of ROLLBACK TO, empty for a whole rollback
    Savepoint, // role: its name
    AlterSession,
    ProcedureCall, // a statement inside a block
    Null,          // NULL; inside a block
    CreateView,
};

struct Statement {
    SK kind = SK::Select;
    int pos = 0;
    Select* select = nullptr; // Select, Insert ... SELECT, CreateView
    Name table;    // Insert/Update/Delete, CreateView (view name), ProcedureCall (routine)
    QString alias; // Update/Delete
    std::vector<Name> columns;              // Insert column list
    std::vector<std::vector<Expr*>> values; // Insert VALUES rows
    std::vector<Assignment> sets;           // Update
    Expr* where = nullptr;                  // Update/Delete
    std::vector<Expr*> args;                // ProcedureCall
    std::vector<Statement*> body;           // Block
    QString role, password;                 // SetRole; AlterSession: parameter and value
    bool orReplace = false;                 // CreateView
};

// Owns every node of one parsed statement.
class Arena {
public:
    template <class T>
    T* Make() {
        return &store<T>().emplace_back();
    }

private:
    template <class T>
    std::deque<T>& store() {
        if constexpr (std::is_same_v<T, Expr>)
            return exprs_;
        else if constexpr (std::is_same_v<T, Select>)
            return selects_;
        else if constexpr (std::is_same_v<T, QueryBlock>)
            return blocks_;
        else if constexpr (std::is_same_v<T, FromItem>)
            return froms_;
        else if constexpr (std::is_same_v<T, Over>)
            return overs_;
        else
            return statements_;
    }
    std::deque<Expr> exprs_;
    std::deque<Select> selects_;
    std::deque<QueryBlock> blocks_;
    std::deque<FromItem> froms_;
    std::deque<Over> overs_;
    std::deque<Statement> statements_;
};

} // namespace ora::ast
