#include "oracle/Parser.h"

#include "oracle/Routines.h"

#include <QSet>

namespace ora {

using namespace ast;

QString Name::Joined() const {
    QString s;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            s += QLatin1Char('.');
        s += parts[i];
    }
    return s;
}

namespace {

// Words that end a select item or a table reference instead of naming its alias.
bool reserved(const Token& t) {
    static const std::vector<int> ids = [] {
        std::vector<int> v;
        for (const char* w :
             {"FROM",    "WHERE",     "GROUP",  "HAVING", "ORDER",   "UNION",   "INTERSECT",
              "MINUS",   "CONNECT",   "START",  "AND",    "OR",      "ON",      "JOIN",
              "INNER",   "LEFT",      "RIGHT",  "FULL",   "CROSS",   "NATURAL", "INTO",
              "VALUES",  "SET",       "THEN",   "ELSE",   "END",     "WHEN",    "FOR",
              "AS",      "USING",     "SELECT", "NOT",    "IS",      "IN",      "LIKE",
              "BETWEEN", "DISTINCT",  "NULL",   "WITH",   "BY",      "ESCAPE",  "EXISTS",
              "PRIOR",   "ALL",       "ANY",    "SOME",   "CASE",    "OUTER",   "UPDATE",
              "DELETE",  "INSERT",    "MODEL",  "PIVOT",  "UNPIVOT", "OFFSET",  "FETCH",
              "SAMPLE",  "PARTITION", "WINDOW", "LIMIT"})
            v.push_back(KeywordId(QLatin1String(w)));
        std::sort(v.begin(), v.end());
        return v;
    }();
    return t.kind == Tok::Ident && t.kw > 0 && std::binary_search(ids.begin(), ids.end(), t.kw);
}

constexpr int kMaxDepth = 100;
// The queries of one statement, counted over every compound, subquery and
// inline view in it. SQLite takes at most 500 in one compound query; the
// translation of each costs work and stack of its own: a budget keeps a
// statement of thousands of them from spinning or overflowing the stack.
constexpr int kMaxCompoundTerms = 500;
constexpr int kMaxQueryBlocks = 2000;
// Oracle's limit on the columns of a table, a view or a query.
constexpr size_t kMaxColumns = 1000;
// SQLite joins at most 64 tables in one query block.
constexpr size_t kMaxJoinedTables = 64;
// Oracle's limit on the expressions of an IN list.
constexpr size_t kMaxListExpressions = 1000;

class Parser {
public:
    explicit Parser(ParsedStatement& p) : p_(p), t_(p.tokens) {}

    Statement* ParseTop() {
        if (cur().kind == Tok::End)
            fail(900, "invalid SQL statement");
        Statement* s = statement(true);
        if (cur().IsOp(";"))
            advance();
        if (cur().kind != Tok::End) {
            if (s->kind == SK::Block)
                fail(6550, "PLS-00103: Encountered a symbol after the end of the block");
            fail(933, "SQL command not properly ended");
        }
        return s;
    }

private:
    ParsedStatement& p_;
    const std::vector<Token>& t_;
    size_t i_ = 0;
    int depth_ = 0;
    int queryBlocks_ = 0;

    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth)
                p.unimplemented("expressions nested more than 100 levels deep");
        }
        ~Depth() { --p.depth_; }
    };

    const Token& cur() const { return t_[i_]; }
    const Token& peek(size_t k = 1) const { return t_[std::min(i_ + k, t_.size() - 1)]; }
    void advance() {
        if (i_ + 1 < t_.size())
            ++i_;
    }
    bool word(int w) const { return cur().IsWord(w); }
    bool op(const char* o) const { return cur().IsOp(o); }
    bool acceptWord(int w) {
        if (word(w)) {
            advance();
            return true;
        }
        return false;
    }
    bool acceptOp(const char* o) {
        if (op(o)) {
            advance();
            return true;
        }
        return false;
    }

    [[noreturn]] void fail(int code, const char* text) const {
        failAt(cur().pos, code, QString::fromUtf8(text));
    }
    [[noreturn]] void failAt(int pos, int code, const QString& text) const {
        RaiseOracleError(code, QStringLiteral("%1 (%2)").arg(text, Where(p_.sql, pos)));
    }
    [[noreturn]] void unimplemented(const QString& what) const {
        failAt(cur().pos, 3001, QStringLiteral("unimplemented feature: %1").arg(what));
    }

    void expectWord(int w, int code = 905, const char* text = "missing keyword") {
        if (!acceptWord(w))
            fail(code, text);
    }
    void expectOp(const char* o) {
        if (acceptOp(o))
            return;
        if (QLatin1String(o) == QLatin1String(")"))
            fail(907, "missing right parenthesis");
        if (QLatin1String(o) == QLatin1String("("))
            fail(906, "missing left parenthesis");
        if (QLatin1String(o) == QLatin1String(","))
            fail(917, "missing comma");
        if (QLatin1String(o) == QLatin1String("="))
            fail(927, "missing equal sign");
        fail(933, "SQL command not properly ended");
    }

    template <class T>
    T* make() {
        return p_.arena.Make<T>();
    }

    // --- statements ------------------------------------------------------

    Statement* statement(bool top) {
        Statement* s = make<Statement>();
        s->pos = cur().pos;
        if (word(ORA_KW("SELECT")) || word(ORA_KW("WITH")) || op("(")) {
            s->kind = SK::Select;
            s->select = selectStatement();
            return s;
        }
        if (word(ORA_KW("INSERT")))
            return insert(s);
        if (word(ORA_KW("UPDATE")))
            return update(s);
        if (word(ORA_KW("DELETE")))
            return deleteStatement(s);
        if (top && word(ORA_KW("BEGIN")))
            return block(s);
        if (top && word(ORA_KW("DECLARE")))
            unimplemented("DECLARE section in an anonymous block");
        if (top && word(ORA_KW("SET")) && peek().IsWord(ORA_KW("ROLE")))
            return setRole(s);
        if (word(ORA_KW("COMMIT")) || word(ORA_KW("ROLLBACK"))) {
            s->kind = word(ORA_KW("COMMIT")) ? SK::Commit : SK::Rollback;
            advance();
            acceptWord(ORA_KW("WORK"));
            if (s->kind == SK::Rollback && acceptWord(ORA_KW("TO"))) {
                acceptWord(ORA_KW("SAVEPOINT"));
                s->role = savepointName();
            }
            return s;
        }
        if (word(ORA_KW("SAVEPOINT"))) {
            advance();
            s->kind = SK::Savepoint;
            s->role = savepointName();
            return s;
        }
        if (top && word(ORA_KW("ALTER")) && peek().IsWord(ORA_KW("SESSION")))
            return alterSession(s);
        if (top && word(ORA_KW("CREATE")))
            return createView(s);
        if (!top && word(ORA_KW("NULL"))) {
            advance();
            s->kind = SK::Null;
            return s;
        }
        if (!top && (cur().kind == Tok::Ident || cur().kind == Tok::QuotedIdent))
            return procedureCall(s);
        fail(900, "invalid SQL statement");
    }

    // A savepoint is named by an identifier, upper case unless quoted.
    QString savepointName() {
        if (cur().kind != Tok::Ident && cur().kind != Tok::QuotedIdent)
            fail(2181, "invalid option to ROLLBACK WORK");
        QString name = cur().text;
        advance();
        return name;
    }

    Statement* block(Statement* s) {
        s->kind = SK::Block;
        expectWord(ORA_KW("BEGIN"));
        while (!word(ORA_KW("END"))) {
            if (cur().kind == Tok::End)
                fail(6550, "PLS-00103: Encountered the symbol \"end-of-file\" when expecting END");
            if (word(ORA_KW("BEGIN")))
                unimplemented("nested block");
            if (word(ORA_KW("DECLARE")) || word(ORA_KW("IF")) || word(ORA_KW("LOOP")) ||
                word(ORA_KW("FOR")) || word(ORA_KW("WHILE")) || word(ORA_KW("EXCEPTION")) ||
                word(ORA_KW("RAISE")) || word(ORA_KW("RETURN")))
                unimplemented(QStringLiteral("%1 in an anonymous block").arg(cur().text));
            Statement* inner = statement(false);
            if (!acceptOp(";"))
                fail(6550, "PLS-00103: Encountered a symbol when expecting ;");
            s->body.push_back(inner);
        }
        advance(); // END
        if (cur().kind == Tok::Ident && !word(ORA_KW("END")))
            advance(); // optional label after END
        return s;
    }

    Statement* procedureCall(Statement* s) {
        s->kind = SK::ProcedureCall;
        s->table = name();
        if (cur().kind == Tok::Op && cur().text == QLatin1String(":="))
            unimplemented("assignment in an anonymous block");
        if (acceptOp("(")) {
            if (!op(")")) {
                do {
                    if (cur().kind == Tok::Ident && peek().IsOp("=>"))
                        unimplemented("named arguments");
                    s->args.push_back(expr());
                } while (acceptOp(","));
            }
            expectOp(")");
        }
        return s;
    }

    Statement* setRole(Statement* s) {
        s->kind = SK::SetRole;
        advance(); // SET
        advance(); // ROLE
        if (cur().kind != Tok::Ident && cur().kind != Tok::QuotedIdent)
            fail(1919, "role does not exist");
        s->role = cur().text;
        advance();
        if (acceptWord(ORA_KW("IDENTIFIED"))) {
            expectWord(ORA_KW("BY"), 922, "missing or invalid option");
            if (cur().kind != Tok::Ident && cur().kind != Tok::QuotedIdent &&
                cur().kind != Tok::Number)
                fail(988, "missing or invalid password(s)");
            // The password keeps its letters as written when quoted; unquoted
            // passwords are read in upper case, as Oracle reads identifiers.
            s->password = cur().text;
            advance();
        }
        if (op(","))
            unimplemented("more than one role in SET ROLE");
        return s;
    }

    Statement* alterSession(Statement* s) {
        s->kind = SK::AlterSession;
        advance();
        advance();
        expectWord(ORA_KW("SET"), 922, "missing or invalid option");
        if (cur().kind != Tok::Ident)
            fail(922, "missing or invalid option");
        s->role = cur().text;
        advance();
        expectOp("=");
        if (cur().kind != Tok::String && cur().kind != Tok::Ident && cur().kind != Tok::Number)
            fail(922, "missing or invalid option");
        s->password = cur().text;
        advance();
        if (cur().kind == Tok::Ident)
            unimplemented("more than one parameter in ALTER SESSION SET");
        return s;
    }

    Statement* createView(Statement* s) {
        advance(); // CREATE
        if (acceptWord(ORA_KW("OR"))) {
            expectWord(ORA_KW("REPLACE"));
            s->orReplace = true;
        }
        if (acceptWord(ORA_KW("FORCE")) || acceptWord(ORA_KW("NOFORCE"))) {
        }
        if (!acceptWord(ORA_KW("VIEW")))
            unimplemented("CREATE other than CREATE VIEW");
        s->kind = SK::CreateView;
        s->table = name();
        if (op("("))
            unimplemented("column list in CREATE VIEW");
        expectWord(ORA_KW("AS"));
        s->select = selectStatement();
        if (word(ORA_KW("WITH")))
            unimplemented("WITH option of CREATE VIEW");
        return s;
    }

    Statement* insert(Statement* s) {
        s->kind = SK::Insert;
        advance();
        expectWord(ORA_KW("INTO"), 925, "missing INTO keyword");
        s->table = name();
        if (cur().kind == Tok::Ident && !reserved(cur())) {
            s->alias = cur().text;
            advance();
        }
        if (op("(") && !(peek().IsWord(ORA_KW("SELECT")) || peek().IsWord(ORA_KW("WITH")))) {
            advance();
            do {
                s->columns.push_back(name());
            } while (acceptOp(","));
            expectOp(")");
        }
        if (acceptWord(ORA_KW("VALUES"))) {
            expectOp("(");
            std::vector<Expr*> row;
            do {
                row.push_back(expr());
            } while (acceptOp(","));
            expectOp(")");
            s->values.push_back(std::move(row));
        } else if (word(ORA_KW("SELECT")) || word(ORA_KW("WITH")) || op("(")) {
            s->select = selectStatement();
        } else {
            fail(926, "missing VALUES keyword");
        }
        if (word(ORA_KW("RETURNING")) || word(ORA_KW("RETURN")))
            unimplemented("RETURNING clause");
        return s;
    }

    Statement* update(Statement* s) {
        s->kind = SK::Update;
        advance();
        s->table = name();
        if (cur().kind == Tok::Ident && !word(ORA_KW("SET"))) {
            s->alias = cur().text;
            advance();
        } else if (cur().kind == Tok::QuotedIdent) {
            s->alias = cur().text;
            advance();
        }
        expectWord(ORA_KW("SET"), 971, "missing SET keyword");
        do {
            if (op("("))
                unimplemented("column list assignment in UPDATE");
            Assignment a;
            a.pos = cur().pos;
            a.column = name();
            expectOp("=");
            a.value = expr();
            s->sets.push_back(a);
        } while (acceptOp(","));
        if (acceptWord(ORA_KW("WHERE")))
            s->where = expr();
        if (word(ORA_KW("RETURNING")) || word(ORA_KW("RETURN")))
            unimplemented("RETURNING clause");
        return s;
    }

    Statement* deleteStatement(Statement* s) {
        s->kind = SK::Delete;
        advance();
        acceptWord(ORA_KW("FROM"));
        s->table = name();
        if ((cur().kind == Tok::Ident && !word(ORA_KW("WHERE")) && !reserved(cur())) ||
            cur().kind == Tok::QuotedIdent) {
            s->alias = cur().text;
            advance();
        }
        if (acceptWord(ORA_KW("WHERE")))
            s->where = expr();
        if (word(ORA_KW("RETURNING")) || word(ORA_KW("RETURN")))
            unimplemented("RETURNING clause");
        return s;
    }

    // --- queries ----------------------------------------------------------

    Name name() {
        Name n;
        for (;;) {
            if (cur().kind == Tok::Ident) {
                n.parts.push_back(cur().text);
                n.quoted.push_back(false);
            } else if (cur().kind == Tok::QuotedIdent) {
                n.parts.push_back(cur().text);
                n.quoted.push_back(true);
            } else {
                if (n.parts.empty())
                    fail(903, "invalid table name");
                fail(904, "invalid identifier");
            }
            advance();
            if (op(".") && (peek().kind == Tok::Ident || peek().kind == Tok::QuotedIdent))
                advance();
            else
                break;
        }
        if (op("@"))
            unimplemented("database links");
        return n;
    }

    Select* selectStatement() {
        Depth d(*this);
        std::vector<WithQuery> with;
        if (acceptWord(ORA_KW("WITH"))) {
            if (cur().kind == Tok::Ident && (cur().text == QLatin1String("FUNCTION") ||
                                             cur().text == QLatin1String("PROCEDURE")))
                unimplemented("PL/SQL in a WITH clause");
            do {
                WithQuery w;
                w.pos = cur().pos;
                if (cur().kind != Tok::Ident && cur().kind != Tok::QuotedIdent)
                    fail(32034, "unsupported use of WITH clause");
                if (cur().kind == Tok::Ident && reserved(cur()))
                    fail(904, "invalid identifier");
                w.name = cur().text;
                advance();
                if (acceptOp("(")) {
                    do {
                        if (cur().kind != Tok::Ident && cur().kind != Tok::QuotedIdent)
                            fail(904, "invalid identifier");
                        w.columns.push_back(cur().text);
                        advance();
                    } while (acceptOp(","));
                    expectOp(")");
                }
                expectWord(ORA_KW("AS"));
                expectOp("(");
                w.query = selectStatement();
                expectOp(")");
                if (word(ORA_KW("SEARCH")) || word(ORA_KW("CYCLE")))
                    unimplemented("recursive WITH clause");
                with.push_back(w);
            } while (acceptOp(","));
        }
        Select* s = queryExpression();
        if (!with.empty()) {
            if (s->with.empty()) {
                s->with = std::move(with);
            } else {
                // A parenthesized query with its own WITH: ours come first.
                with.insert(with.end(), s->with.begin(), s->with.end());
                s->with = std::move(with);
            }
        }
        if (word(ORA_KW("ORDER"))) {
            if (!s->orderBy.empty())
                unimplemented("ORDER BY of an ordered subquery");
            advance();
            if (cur().kind == Tok::Ident && cur().text == QLatin1String("SIBLINGS")) {
                if (!s->block || s->block->orderSiblings)
                    fail(30929, "ORDER SIBLINGS BY clause not allowed here");
                advance();
                expectWord(ORA_KW("BY"));
                s->block->siblingsOrder = orderItems();
                s->block->orderSiblings = true;
            } else {
                expectWord(ORA_KW("BY"));
                s->orderBy = orderItems();
            }
        }
        if (word(ORA_KW("FOR")) && peek().IsWord(ORA_KW("UPDATE")))
            unimplemented("FOR UPDATE");
        if (word(ORA_KW("OFFSET")) || word(ORA_KW("FETCH")))
            unimplemented("row limiting clause");
        return s;
    }

    Select* queryExpression() {
        Select* left = queryTerm();
        for (int terms = 1;; ++terms) {
            SetOp op = SetOp::None;
            if (word(ORA_KW("UNION"))) {
                advance();
                op = acceptWord(ORA_KW("ALL")) ? SetOp::UnionAll : SetOp::Union;
            } else if (word(ORA_KW("INTERSECT"))) {
                advance();
                op = SetOp::Intersect;
            } else if (word(ORA_KW("MINUS"))) {
                advance();
                op = SetOp::Minus;
            } else {
                break;
            }
            if (terms >= kMaxCompoundTerms)
                unimplemented(QStringLiteral("a compound query of more than %1 queries")
                                  .arg(kMaxCompoundTerms));
            Select* right = queryTerm();
            Select* c = make<Select>();
            c->pos = left->pos;
            c->op = op;
            c->left = left;
            c->right = right;
            left = c;
        }
        return left;
    }

    Select* queryTerm() {
        if (op("(")) {
            const int pos = cur().pos;
            advance();
            Select* s = selectStatement();
            expectOp(")");
            s->parenthesized = true;
            if (s->pos == 0)
                s->pos = pos;
            return s;
        }
        if (++queryBlocks_ > kMaxQueryBlocks)
            unimplemented(
                QStringLiteral("a statement of more than %1 queries").arg(kMaxQueryBlocks));
        Select* s = make<Select>();
        s->pos = cur().pos;
        s->block = queryBlock();
        return s;
    }

    QueryBlock* queryBlock() {
        QueryBlock* b = make<QueryBlock>();
        b->pos = cur().pos;
        if (!acceptWord(ORA_KW("SELECT")))
            fail(928, "missing SELECT keyword");
        if (acceptWord(ORA_KW("DISTINCT")) || acceptWord(ORA_KW("UNIQUE")))
            b->distinct = true;
        else
            acceptWord(ORA_KW("ALL"));
        do {
            b->items.push_back(selectItem());
            // A bare * stands alone in Oracle's select list.
            if (b->items.back().star && b->items.back().starQualifier.parts.empty() &&
                (b->items.size() > 1 || op(",")))
                fail(923, "FROM keyword not found where expected");
            if (b->items.size() > kMaxColumns)
                fail(1792, "maximum number of columns in a table or view is 1000");
        } while (acceptOp(","));
        if (word(ORA_KW("INTO")))
            unimplemented("SELECT INTO");
        if (!acceptWord(ORA_KW("FROM")))
            fail(923, "FROM keyword not found where expected");
        fromList(b);
        if (acceptWord(ORA_KW("WHERE")))
            b->where = expr();
        // START WITH and CONNECT BY, in either order.
        for (int k = 0; k < 2; ++k) {
            if (!b->startWith && word(ORA_KW("START"))) {
                advance();
                expectWord(ORA_KW("WITH"));
                b->startWith = expr();
            } else if (!b->connectBy && word(ORA_KW("CONNECT"))) {
                advance();
                expectWord(ORA_KW("BY"));
                if (cur().kind == Tok::Ident && cur().text == QLatin1String("NOCYCLE"))
                    unimplemented("CONNECT BY NOCYCLE");
                b->connectBy = expr();
            }
        }
        if (b->startWith && !b->connectBy)
            fail(1788, "CONNECT BY clause required in this query block");
        if (word(ORA_KW("GROUP"))) {
            advance();
            expectWord(ORA_KW("BY"));
            if (word(ORA_KW("ROLLUP")) || word(ORA_KW("CUBE")) || word(ORA_KW("GROUPING")))
                unimplemented(QStringLiteral("GROUP BY %1").arg(cur().text));
            do {
                b->groupBy.push_back(expr());
            } while (acceptOp(","));
        }
        if (acceptWord(ORA_KW("HAVING")))
            b->having = expr();
        if (word(ORA_KW("GROUP")))
            unimplemented("GROUP BY after HAVING");
        if (word(ORA_KW("MODEL")) || word(ORA_KW("PIVOT")) || word(ORA_KW("UNPIVOT")))
            unimplemented(cur().text);
        return b;
    }

    SelectItem selectItem() {
        SelectItem item;
        item.pos = cur().pos;
        item.tokBegin = static_cast<int>(i_);
        if (op("*")) {
            advance();
            item.star = true;
            item.tokEnd = static_cast<int>(i_);
            return item;
        }
        // T.* or SCHEMA.T.*
        {
            size_t k = i_;
            Name q;
            while ((t_[k].kind == Tok::Ident || t_[k].kind == Tok::QuotedIdent) &&
                   t_[k + 1].IsOp(".")) {
                q.parts.push_back(t_[k].text);
                q.quoted.push_back(t_[k].kind == Tok::QuotedIdent);
                k += 2;
                if (t_[k].IsOp("*")) {
                    i_ = k + 1;
                    item.star = true;
                    item.starQualifier = q;
                    item.tokEnd = static_cast<int>(i_);
                    return item;
                }
            }
        }
        item.expr = expr();
        item.tokEnd = static_cast<int>(i_);
        if (acceptWord(ORA_KW("AS"))) {
            if (cur().kind != Tok::Ident && cur().kind != Tok::QuotedIdent)
                fail(923, "FROM keyword not found where expected");
            item.alias = cur().text;
            item.hasAlias = true;
            advance();
        } else if (cur().kind == Tok::QuotedIdent ||
                   (cur().kind == Tok::Ident && !reserved(cur()))) {
            item.alias = cur().text;
            item.hasAlias = true;
            advance();
        }
        return item;
    }

    void fromList(QueryBlock* b) {
        b->from.push_back(fromItem(JoinKind::Comma));
        for (;;) {
            if (b->from.size() > kMaxJoinedTables)
                unimplemented(
                    QStringLiteral("a join of more than %1 tables").arg(kMaxJoinedTables));
            if (acceptOp(",")) {
                b->from.push_back(fromItem(JoinKind::Comma));
                continue;
            }
            JoinKind kind;
            if (word(ORA_KW("JOIN")) || word(ORA_KW("INNER"))) {
                acceptWord(ORA_KW("INNER"));
                kind = JoinKind::Inner;
            } else if (word(ORA_KW("LEFT")) || word(ORA_KW("RIGHT")) || word(ORA_KW("FULL"))) {
                kind = word(ORA_KW("LEFT"))    ? JoinKind::Left
                       : word(ORA_KW("RIGHT")) ? JoinKind::Right
                                               : JoinKind::Full;
                advance();
                acceptWord(ORA_KW("OUTER"));
            } else if (word(ORA_KW("CROSS"))) {
                advance();
                kind = JoinKind::Cross;
            } else if (word(ORA_KW("NATURAL"))) {
                unimplemented("NATURAL JOIN");
            } else {
                break;
            }
            expectWord(ORA_KW("JOIN"));
            FromItem* f = fromItem(kind);
            if (kind != JoinKind::Cross) {
                if (word(ORA_KW("USING")))
                    unimplemented("JOIN ... USING");
                expectWord(ORA_KW("ON"));
                f->on = expr();
            }
            b->from.push_back(f);
        }
    }

    FromItem* fromItem(JoinKind kind) {
        FromItem* f = make<FromItem>();
        f->pos = cur().pos;
        f->join = kind;
        if (op("(")) {
            advance();
            if (!(word(ORA_KW("SELECT")) || word(ORA_KW("WITH")) || op("(")))
                unimplemented("parenthesized join");
            f->sub = selectStatement();
            expectOp(")");
        } else if (word(ORA_KW("TABLE")) && peek().IsOp("(")) {
            unimplemented("TABLE() collection expression");
        } else {
            f->table = name();
            if (word(ORA_KW("PARTITION")) || word(ORA_KW("SAMPLE")))
                unimplemented(cur().text);
        }
        if (word(ORA_KW("AS")))
            fail(933, "SQL command not properly ended");
        if (cur().kind == Tok::QuotedIdent) {
            f->alias = cur().text;
            f->aliasQuoted = true;
            advance();
        } else if (cur().kind == Tok::Ident && !reserved(cur())) {
            f->alias = cur().text;
            advance();
        }
        return f;
    }

    std::vector<OrderItem> orderItems() {
        std::vector<OrderItem> items;
        do {
            OrderItem o;
            o.expr = expr();
            if (acceptWord(ORA_KW("DESC")))
                o.desc = true;
            else
                acceptWord(ORA_KW("ASC"));
            if (acceptWord(ORA_KW("NULLS"))) {
                if (acceptWord(ORA_KW("FIRST")))
                    o.nulls = 1;
                else if (acceptWord(ORA_KW("LAST")))
                    o.nulls = 2;
                else
                    fail(905, "missing keyword");
            }
            items.push_back(o);
        } while (acceptOp(","));
        return items;
    }

    // --- expressions --------------------------------------------------------

    Expr* node(EK kind, int pos) {
        Expr* e = make<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }

    Expr* expr() {
        Depth d(*this);
        return orExpr();
    }

    Expr* orExpr() {
        const size_t begin = i_;
        Expr* left = andExpr();
        if (!word(ORA_KW("OR")))
            return left;
        Expr* e = node(EK::Or, left->pos);
        e->args.push_back(left);
        while (acceptWord(ORA_KW("OR")))
            e->args.push_back(andExpr());
        e->tokBegin = static_cast<int>(begin);
        e->tokEnd = static_cast<int>(i_);
        return e;
    }

    Expr* andExpr() {
        const size_t begin = i_;
        Expr* left = notExpr();
        if (!word(ORA_KW("AND")))
            return left;
        Expr* e = node(EK::And, left->pos);
        e->args.push_back(left);
        while (acceptWord(ORA_KW("AND")))
            e->args.push_back(notExpr());
        e->tokBegin = static_cast<int>(begin);
        e->tokEnd = static_cast<int>(i_);
        return e;
    }

    Expr* notExpr() {
        if (word(ORA_KW("NOT"))) {
            Depth d(*this);
            const int pos = cur().pos;
            const size_t begin = i_;
            advance();
            Expr* e = node(EK::Not, pos);
            e->args.push_back(notExpr());
            e->tokBegin = static_cast<int>(begin);
            e->tokEnd = static_cast<int>(i_);
            return e;
        }
        return predicate();
    }

    Expr* predicate() {
        const size_t begin = i_;
        if (word(ORA_KW("EXISTS"))) {
            Expr* e = node(EK::Exists, cur().pos);
            advance();
            expectOp("(");
            e->sub = selectStatement();
            expectOp(")");
            e->tokBegin = static_cast<int>(begin);
            e->tokEnd = static_cast<int>(i_);
            return e;
        }
        Expr* left = additive();
        Expr* e = nullptr;
        static const char* const cmp[] = {"=", "<>", "!=", "^=", "~=", "<", ">", "<=", ">="};
        for (const char* c : cmp) {
            if (op(c)) {
                e = node(EK::Compare, cur().pos);
                QString o = cur().text;
                if (o == QLatin1String("!=") || o == QLatin1String("^=") ||
                    o == QLatin1String("~="))
                    o = QStringLiteral("<>");
                e->text = o;
                advance();
                if (word(ORA_KW("ANY")) || word(ORA_KW("SOME")) || word(ORA_KW("ALL")))
                    unimplemented(QStringLiteral("comparison with %1").arg(cur().text));
                e->args = {left, additive()};
                break;
            }
        }
        if (!e) {
            const bool negated = word(ORA_KW("NOT")) &&
                                 (peek().IsWord(ORA_KW("BETWEEN")) || peek().IsWord(ORA_KW("IN")) ||
                                  peek().IsWord(ORA_KW("LIKE")));
            if (negated)
                advance();
            if (word(ORA_KW("BETWEEN"))) {
                e = node(EK::Between, cur().pos);
                advance();
                Expr* low = additive();
                expectWord(ORA_KW("AND"));
                Expr* high = additive();
                e->args = {left, low, high};
            } else if (word(ORA_KW("IN"))) {
                const int pos = cur().pos;
                advance();
                expectOp("(");
                if (word(ORA_KW("SELECT")) || word(ORA_KW("WITH"))) {
                    e = node(EK::InQuery, pos);
                    e->sub = selectStatement();
                    e->args = {left};
                } else {
                    e = node(EK::InList, pos);
                    e->args.push_back(left);
                    do {
                        if (e->args.size() > kMaxListExpressions)
                            fail(1795, "maximum number of expressions in a list is 1000");
                        e->args.push_back(additive());
                    } while (acceptOp(","));
                }
                expectOp(")");
            } else if (word(ORA_KW("LIKE")) || word(ORA_KW("LIKEC")) || word(ORA_KW("LIKE2")) ||
                       word(ORA_KW("LIKE4"))) {
                e = node(EK::Like, cur().pos);
                advance();
                e->args = {left, additive()};
                if (acceptWord(ORA_KW("ESCAPE")))
                    e->args.push_back(additive());
            } else if (negated) {
                fail(905, "missing keyword");
            } else if (word(ORA_KW("IS"))) {
                e = node(EK::IsNull, cur().pos);
                advance();
                e->negated = acceptWord(ORA_KW("NOT"));
                if (!acceptWord(ORA_KW("NULL"))) {
                    if (word(ORA_KW("NAN")) || word(ORA_KW("INFINITE")) || word(ORA_KW("EMPTY")) ||
                        word(ORA_KW("A")) || word(ORA_KW("OF")))
                        unimplemented(QStringLiteral("IS %1").arg(cur().text));
                    fail(908, "missing NULL keyword");
                }
                e->args = {left};
                e->tokBegin = static_cast<int>(begin);
                e->tokEnd = static_cast<int>(i_);
                return e;
            } else {
                return left;
            }
            e->negated = negated;
        }
        e->tokBegin = static_cast<int>(begin);
        e->tokEnd = static_cast<int>(i_);
        return e;
    }

    // + - || share one level, left to right, as in Oracle. A run of + and -
    // (or of ||) is one flat node, however long: only a change between the two
    // nests, and that nesting is bounded like any other.
    Expr* additive() {
        const size_t begin = i_;
        Expr* left = multiplicative();
        Expr* open = nullptr; // the chain this loop is growing
        for (;;) {
            const bool arith = op("+") || op("-");
            if (!arith && !op("||"))
                return left;
            const EK kind = arith ? EK::Arith : EK::Concat;
            if (left != open || open->kind != kind) {
                Expr* e = node(kind, cur().pos);
                e->args.push_back(left);
                if (arith)
                    e->text = QStringLiteral("+");
                e->depth = left->depth + 1;
                open = left = e;
                guardDepth(e);
            }
            if (arith)
                open->text += cur().text;
            advance();
            Expr* term = multiplicative();
            open->args.push_back(term);
            open->depth = std::max(open->depth, term->depth + 1);
            open->tokBegin = static_cast<int>(begin);
            open->tokEnd = static_cast<int>(i_);
        }
    }

    // A run of * and / is one flat node too.
    Expr* multiplicative() {
        const size_t begin = i_;
        Expr* left = unary();
        if (!op("*") && !op("/"))
            return left;
        Expr* e = node(EK::Arith, cur().pos);
        e->args.push_back(left);
        e->text = QStringLiteral("*");
        e->depth = left->depth + 1;
        while (op("*") || op("/")) {
            e->text += cur().text;
            advance();
            Expr* term = unary();
            e->args.push_back(term);
            e->depth = std::max(e->depth, term->depth + 1);
        }
        e->tokBegin = static_cast<int>(begin);
        e->tokEnd = static_cast<int>(i_);
        guardDepth(e);
        return e;
    }

    void guardDepth(Expr* e) {
        if (e->depth + depth_ > kMaxDepth)
            failAt(e->pos, 3001,
                   QStringLiteral(
                       "unimplemented feature: expressions nested more than 100 levels deep"));
    }

    Expr* unary() {
        if (op("-") || op("+")) {
            Depth d(*this);
            const size_t begin = i_;
            Expr* e = node(op("-") ? EK::Neg : EK::Pos, cur().pos);
            advance();
            e->args = {unary()};
            e->tokBegin = static_cast<int>(begin);
            e->tokEnd = static_cast<int>(i_);
            return e;
        }
        const bool root =
            cur().kind == Tok::Ident && cur().text == QLatin1String("CONNECT_BY_ROOT");
        if (word(ORA_KW("PRIOR")) || root) {
            Depth d(*this);
            const size_t begin = i_;
            Expr* e = node(root ? EK::ConnectByRoot : EK::Prior, cur().pos);
            advance();
            e->args = {unary()};
            e->tokBegin = static_cast<int>(begin);
            e->tokEnd = static_cast<int>(i_);
            return e;
        }
        const size_t begin = i_;
        Expr* e = primary();
        e->tokBegin = static_cast<int>(begin);
        e->tokEnd = static_cast<int>(i_);
        if (cur().kind == Tok::OuterJoin)
            fail(936, "missing expression");
        return e;
    }

    Expr* primary() {
        const Token& t = cur();
        switch (t.kind) {
        case Tok::Number: {
            Expr* e = node(EK::Number, t.pos);
            e->text = t.text;
            advance();
            return e;
        }
        case Tok::String: {
            Expr* e = node(t.text.isEmpty() ? EK::Null : EK::String, t.pos);
            e->text = t.text;
            advance();
            return e;
        }
        case Tok::Bind: {
            Expr* e = node(EK::Bind, t.pos);
            e->text = t.text;
            advance();
            return e;
        }
        case Tok::Op:
            if (t.text == QLatin1String("(")) {
                const int pos = t.pos;
                advance();
                if (word(ORA_KW("SELECT")) || word(ORA_KW("WITH"))) {
                    Expr* e = node(EK::Subquery, pos);
                    e->sub = selectStatement();
                    expectOp(")");
                    return e;
                }
                Expr* first = expr();
                if (op(",")) {
                    Expr* tuple = node(EK::Tuple, pos);
                    tuple->args.push_back(first);
                    while (acceptOp(","))
                        tuple->args.push_back(expr());
                    expectOp(")");
                    return tuple;
                }
                expectOp(")");
                first->parenthesized = true;
                return first;
            }
            if (t.text == QLatin1String("*")) {
                Expr* e = node(EK::Star, t.pos);
                advance();
                return e;
            }
            fail(936, "missing expression");
        case Tok::Ident:
        case Tok::QuotedIdent:
            return namedPrimary();
        case Tok::OuterJoin:
        case Tok::End:
            fail(936, "missing expression");
        }
        fail(936, "missing expression");
    }

    Expr* namedPrimary() {
        const Token& t = cur();
        const int pos = t.pos;
        if (t.kind == Tok::Ident) {
            if (t.text == QLatin1String("NULL")) {
                advance();
                return node(EK::Null, pos);
            }
            if (t.text == QLatin1String("CASE"))
                return caseExpr();
            if ((t.text == QLatin1String("DATE") || t.text == QLatin1String("TIMESTAMP")) &&
                peek().kind == Tok::String) {
                advance();
                Expr* e = node(EK::Date, pos);
                e->text = cur().text;
                e->name.parts = {t.text};
                advance();
                return e;
            }
            if (t.text == QLatin1String("INTERVAL") && peek().kind == Tok::String)
                unimplemented("INTERVAL literals");
            if (peek().IsOp("(")) {
                if (t.text == QLatin1String("CAST"))
                    return castExpr();
                if (t.text == QLatin1String("EXTRACT"))
                    return extractExpr();
                if (t.text == QLatin1String("TRIM"))
                    return trimExpr();
            }
            if (reserved(t) && t.text != QLatin1String("ALL"))
                fail(936, "missing expression");
        }
        Name n = name();
        if (op("(")) {
            Expr* e = node(EK::Call, pos);
            e->name = n;
            advance();
            if (!op(")")) {
                if (acceptWord(ORA_KW("DISTINCT")) || acceptWord(ORA_KW("UNIQUE")))
                    e->distinct = true;
                else
                    acceptWord(ORA_KW("ALL"));
                do {
                    if (cur().kind == Tok::Ident && peek().IsOp("=>"))
                        unimplemented("named arguments");
                    e->args.push_back(expr());
                } while (acceptOp(","));
            }
            expectOp(")");
            if (word(ORA_KW("KEEP")))
                unimplemented("KEEP (DENSE_RANK ...)");
            if (acceptWord(ORA_KW("WITHIN"))) {
                expectWord(ORA_KW("GROUP"));
                expectOp("(");
                expectWord(ORA_KW("ORDER"));
                expectWord(ORA_KW("BY"));
                e->withinGroup = orderItems();
                e->hasWithinGroup = true;
                expectOp(")");
            }
            if (acceptWord(ORA_KW("OVER")))
                e->over = overClause();
            return e;
        }
        Expr* e = node(EK::Name, pos);
        e->name = n;
        if (cur().kind == Tok::OuterJoin) {
            e->outerJoin = true;
            advance();
        }
        return e;
    }

    Over* overClause() {
        Over* o = make<Over>();
        o->pos = cur().pos;
        expectOp("(");
        if (acceptWord(ORA_KW("PARTITION"))) {
            expectWord(ORA_KW("BY"));
            do {
                o->partitionBy.push_back(expr());
            } while (acceptOp(","));
        }
        if (word(ORA_KW("ORDER"))) {
            advance();
            expectWord(ORA_KW("BY"));
            o->orderBy = orderItems();
        }
        if (word(ORA_KW("ROWS")) || word(ORA_KW("RANGE"))) {
            // The frame is written the same way in SQLite; keep its words.
            int level = 0;
            QStringList words;
            while (!(level == 0 && op(")"))) {
                if (cur().kind == Tok::End)
                    fail(907, "missing right parenthesis");
                if (op("("))
                    ++level;
                if (op(")"))
                    --level;
                if (cur().kind == Tok::Ident || cur().kind == Tok::Number)
                    words << cur().text;
                else
                    fail(905, "missing keyword");
                advance();
            }
            o->frame = words.join(QLatin1Char(' '));
        }
        expectOp(")");
        return o;
    }

    Expr* caseExpr() {
        Expr* e = node(EK::Case, cur().pos);
        advance();
        if (!word(ORA_KW("WHEN")))
            e->caseOperand = expr();
        if (!word(ORA_KW("WHEN")))
            fail(905, "missing keyword");
        while (acceptWord(ORA_KW("WHEN"))) {
            e->args.push_back(expr());
            expectWord(ORA_KW("THEN"));
            e->args.push_back(expr());
        }
        if (acceptWord(ORA_KW("ELSE")))
            e->elseExpr = expr();
        expectWord(ORA_KW("END"));
        return e;
    }

    Expr* castExpr() {
        Expr* e = node(EK::Cast, cur().pos);
        advance();
        expectOp("(");
        e->args.push_back(expr());
        expectWord(ORA_KW("AS"));
        if (cur().kind != Tok::Ident)
            fail(902, "invalid datatype");
        e->text = cur().text;
        advance();
        if (e->text == QLatin1String("DOUBLE") && word(ORA_KW("PRECISION")))
            advance();
        if (acceptOp("(")) {
            do {
                if (cur().kind != Tok::Number)
                    fail(902, "invalid datatype");
                e->castParams.push_back(cur().text.toInt());
                advance();
                acceptWord(ORA_KW("BYTE")) || acceptWord(ORA_KW("CHAR"));
            } while (acceptOp(","));
            expectOp(")");
        }
        expectOp(")");
        return e;
    }

    Expr* extractExpr() {
        Expr* e = node(EK::Extract, cur().pos);
        advance();
        expectOp("(");
        if (cur().kind != Tok::Ident)
            fail(907, "missing right parenthesis");
        e->text = cur().text;
        advance();
        expectWord(ORA_KW("FROM"));
        e->args.push_back(expr());
        expectOp(")");
        return e;
    }

    Expr* trimExpr() {
        Expr* e = node(EK::Trim, cur().pos);
        advance();
        expectOp("(");
        e->text = QStringLiteral("BOTH");
        bool spec = false;
        if (word(ORA_KW("LEADING")) || word(ORA_KW("TRAILING")) || word(ORA_KW("BOTH"))) {
            e->text = cur().text;
            advance();
            spec = true;
        }
        if (spec && acceptWord(ORA_KW("FROM"))) {
            e->args.push_back(expr());
        } else {
            Expr* first = expr();
            if (acceptWord(ORA_KW("FROM"))) {
                e->args.push_back(expr());
                e->args.push_back(first);
            } else {
                if (spec)
                    fail(907, "missing right parenthesis");
                e->args.push_back(first);
            }
        }
        expectOp(")");
        return e;
    }
};

} // namespace

std::unique_ptr<ParsedStatement> Parse(const QString& sql) {
    auto p = std::make_unique<ParsedStatement>();
    p->sql = sql;
    p->tokens = Tokenize(sql);
    Parser parser(*p);
    p->statement = parser.ParseTop();
    return p;
}

QString ExpressionName(const ParsedStatement& p, int tokBegin, int tokEnd) {
    QString s;
    for (int i = tokBegin; i < tokEnd && i < static_cast<int>(p.tokens.size()); ++i) {
        const Token& t = p.tokens[i];
        switch (t.kind) {
        case Tok::Ident:
            s += t.text;
            break;
        case Tok::QuotedIdent:
            s += t.text;
            break;
        case Tok::String:
            s += p.sql.mid(t.pos, t.len);
            break;
        case Tok::Bind:
            s += QLatin1Char(':') + t.text;
            break;
        default:
            s += t.text;
            break;
        }
    }
    return s;
}

} // namespace ora
