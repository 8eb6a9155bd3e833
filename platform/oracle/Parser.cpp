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
const QSet<QString>& reservedWords() {
    static const QSet<QString> words = {
        QStringLiteral("FROM"),      QStringLiteral("WHERE"),    QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),    QStringLiteral("ORDER"),    QStringLiteral("UNION"),
        QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),    QStringLiteral("CONNECT"),
        QStringLiteral("START"),     QStringLiteral("AND"),      QStringLiteral("OR"),
        QStringLiteral("ON"),        QStringLiteral("JOIN"),     QStringLiteral("INNER"),
        QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),    QStringLiteral("FULL"),
        QStringLiteral("CROSS"),     QStringLiteral("NATURAL"),  QStringLiteral("INTO"),
        QStringLiteral("VALUES"),    QStringLiteral("SET"),      QStringLiteral("THEN"),
        QStringLiteral("ELSE"),      QStringLiteral("END"),      QStringLiteral("WHEN"),
        QStringLiteral("FOR"),       QStringLiteral("AS"),       QStringLiteral("USING"),
        QStringLiteral("SELECT"),    QStringLiteral("NOT"),      QStringLiteral("IS"),
        QStringLiteral("IN"),        QStringLiteral("LIKE"),     QStringLiteral("BETWEEN"),
        QStringLiteral("DISTINCT"),  QStringLiteral("NULL"),     QStringLiteral("WITH"),
        QStringLiteral("BY"),        QStringLiteral("ESCAPE"),   QStringLiteral("EXISTS"),
        QStringLiteral("PRIOR"),     QStringLiteral("ALL"),      QStringLiteral("ANY"),
        QStringLiteral("SOME"),      QStringLiteral("CASE"),     QStringLiteral("OUTER"),
        QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),   QStringLiteral("INSERT"),
        QStringLiteral("MODEL"),     QStringLiteral("PIVOT"),    QStringLiteral("UNPIVOT"),
        QStringLiteral("OFFSET"),    QStringLiteral("FETCH"),    QStringLiteral("SAMPLE"),
        QStringLiteral("PARTITION"), QStringLiteral("WINDOW"),   QStringLiteral("LIMIT"),
    };
    return words;
}

constexpr int kMaxDepth = 100;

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
    bool word(const char* w) const { return cur().IsWord(w); }
    bool op(const char* o) const { return cur().IsOp(o); }
    bool acceptWord(const char* w) {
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

    [[noreturn]] void fail(int code, const char* text) const { failAt(cur().pos, code, QString::fromUtf8(text)); }
    [[noreturn]] void failAt(int pos, int code, const QString& text) const {
        RaiseOracleError(code, QStringLiteral("%1 (%2)").arg(text, Where(p_.sql, pos)));
    }
    [[noreturn]] void unimplemented(const QString& what) const {
        failAt(cur().pos, 3001, QStringLiteral("unimplemented feature: %1").arg(what));
    }

    void expectWord(const char* w, int code = 905, const char* text = "missing keyword") {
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
        if (word("SELECT") || word("WITH") || op("(")) {
            s->kind = SK::Select;
            s->select = selectStatement();
            return s;
        }
        if (word("INSERT"))
            return insert(s);
        if (word("UPDATE"))
            return update(s);
        if (word("DELETE"))
            return deleteStatement(s);
        if (top && word("BEGIN"))
            return block(s);
        if (top && word("DECLARE"))
            unimplemented("DECLARE section in an anonymous block");
        if (top && word("SET") && peek().IsWord("ROLE"))
            return setRole(s);
        if (word("COMMIT") || word("ROLLBACK")) {
            s->kind = word("COMMIT") ? SK::Commit : SK::Rollback;
            advance();
            acceptWord("WORK");
            if (word("TO"))
                unimplemented("ROLLBACK TO SAVEPOINT");
            return s;
        }
        if (top && word("ALTER") && peek().IsWord("SESSION"))
            return alterSession(s);
        if (top && word("CREATE"))
            return createView(s);
        if (!top && word("NULL")) {
            advance();
            s->kind = SK::Null;
            return s;
        }
        if (!top && (cur().kind == Tok::Ident || cur().kind == Tok::QuotedIdent))
            return procedureCall(s);
        fail(900, "invalid SQL statement");
    }

    Statement* block(Statement* s) {
        s->kind = SK::Block;
        expectWord("BEGIN");
        while (!word("END")) {
            if (cur().kind == Tok::End)
                fail(6550, "PLS-00103: Encountered the symbol \"end-of-file\" when expecting END");
            if (word("BEGIN"))
                unimplemented("nested block");
            if (word("DECLARE") || word("IF") || word("LOOP") || word("FOR") || word("WHILE") ||
                word("EXCEPTION") || word("RAISE") || word("RETURN"))
                unimplemented(QStringLiteral("%1 in an anonymous block").arg(cur().text));
            Statement* inner = statement(false);
            if (!acceptOp(";"))
                fail(6550, "PLS-00103: Encountered a symbol when expecting ;");
            s->body.push_back(inner);
        }
        advance(); // END
        if (cur().kind == Tok::Ident && !word("END"))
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
        if (acceptWord("IDENTIFIED")) {
            expectWord("BY", 922, "missing or invalid option");
            if (cur().kind != Tok::Ident && cur().kind != Tok::QuotedIdent && cur().kind != Tok::Number)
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
        expectWord("SET", 922, "missing or invalid option");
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
        if (acceptWord("OR")) {
            expectWord("REPLACE");
            s->orReplace = true;
        }
        if (acceptWord("FORCE") || acceptWord("NOFORCE")) {
        }
        if (!acceptWord("VIEW"))
            unimplemented("CREATE other than CREATE VIEW");
        s->kind = SK::CreateView;
        s->table = name();
        if (op("("))
            unimplemented("column list in CREATE VIEW");
        expectWord("AS");
        s->select = selectStatement();
        if (word("WITH"))
            unimplemented("WITH option of CREATE VIEW");
        return s;
    }

    Statement* insert(Statement* s) {
        s->kind = SK::Insert;
        advance();
        expectWord("INTO", 925, "missing INTO keyword");
        s->table = name();
        if (cur().kind == Tok::Ident && !reservedWords().contains(cur().text)) {
            s->alias = cur().text;
            advance();
        }
        if (op("(") && !(peek().IsWord("SELECT") || peek().IsWord("WITH"))) {
            advance();
            do {
                s->columns.push_back(name());
            } while (acceptOp(","));
            expectOp(")");
        }
        if (acceptWord("VALUES")) {
            expectOp("(");
            std::vector<Expr*> row;
            do {
                row.push_back(expr());
            } while (acceptOp(","));
            expectOp(")");
            s->values.push_back(std::move(row));
        } else if (word("SELECT") || word("WITH") || op("(")) {
            s->select = selectStatement();
        } else {
            fail(926, "missing VALUES keyword");
        }
        if (word("RETURNING") || word("RETURN"))
            unimplemented("RETURNING clause");
        return s;
    }

    Statement* update(Statement* s) {
        s->kind = SK::Update;
        advance();
        s->table = name();
        if (cur().kind == Tok::Ident && !word("SET")) {
            s->alias = cur().text;
            advance();
        } else if (cur().kind == Tok::QuotedIdent) {
            s->alias = cur().text;
            advance();
        }
        expectWord("SET", 971, "missing SET keyword");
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
        if (acceptWord("WHERE"))
            s->where = expr();
        if (word("RETURNING") || word("RETURN"))
            unimplemented("RETURNING clause");
        return s;
    }

    Statement* deleteStatement(Statement* s) {
        s->kind = SK::Delete;
        advance();
        acceptWord("FROM");
        s->table = name();
        if ((cur().kind == Tok::Ident && !word("WHERE") && !reservedWords().contains(cur().text)) ||
            cur().kind == Tok::QuotedIdent) {
            s->alias = cur().text;
            advance();
        }
        if (acceptWord("WHERE"))
            s->where = expr();
        if (word("RETURNING") || word("RETURN"))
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
        if (word("WITH"))
            unimplemented("WITH clause");
        Select* s = queryExpression();
        if (word("ORDER")) {
            if (!s->orderBy.empty())
                unimplemented("ORDER BY of an ordered subquery");
            advance();
            expectWord("BY");
            s->orderBy = orderItems();
        }
        if (word("FOR") && peek().IsWord("UPDATE"))
            unimplemented("FOR UPDATE");
        if (word("OFFSET") || word("FETCH"))
            unimplemented("row limiting clause");
        return s;
    }

    Select* queryExpression() {
        Select* left = queryTerm();
        for (;;) {
            SetOp op = SetOp::None;
            if (word("UNION")) {
                advance();
                op = acceptWord("ALL") ? SetOp::UnionAll : SetOp::Union;
            } else if (word("INTERSECT")) {
                advance();
                op = SetOp::Intersect;
            } else if (word("MINUS")) {
                advance();
                op = SetOp::Minus;
            } else {
                break;
            }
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
        Select* s = make<Select>();
        s->pos = cur().pos;
        s->block = queryBlock();
        return s;
    }

    QueryBlock* queryBlock() {
        QueryBlock* b = make<QueryBlock>();
        b->pos = cur().pos;
        if (!acceptWord("SELECT"))
            fail(928, "missing SELECT keyword");
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
            b->distinct = true;
        else
            acceptWord("ALL");
        do {
            b->items.push_back(selectItem());
        } while (acceptOp(","));
        if (word("INTO"))
            unimplemented("SELECT INTO");
        if (!acceptWord("FROM"))
            fail(923, "FROM keyword not found where expected");
        fromList(b);
        if (acceptWord("WHERE"))
            b->where = expr();
        if (word("CONNECT") || word("START"))
            unimplemented("hierarchical query (CONNECT BY)");
        if (word("GROUP")) {
            advance();
            expectWord("BY");
            if (word("ROLLUP") || word("CUBE") || word("GROUPING"))
                unimplemented(QStringLiteral("GROUP BY %1").arg(cur().text));
            do {
                b->groupBy.push_back(expr());
            } while (acceptOp(","));
        }
        if (acceptWord("HAVING"))
            b->having = expr();
        if (word("GROUP"))
            unimplemented("GROUP BY after HAVING");
        if (word("MODEL") || word("PIVOT") || word("UNPIVOT"))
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
            while ((t_[k].kind == Tok::Ident || t_[k].kind == Tok::QuotedIdent) && t_[k + 1].IsOp(".")) {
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
        if (acceptWord("AS")) {
            if (cur().kind != Tok::Ident && cur().kind != Tok::QuotedIdent)
                fail(923, "FROM keyword not found where expected");
            item.alias = cur().text;
            item.hasAlias = true;
            advance();
        } else if (cur().kind == Tok::QuotedIdent ||
                   (cur().kind == Tok::Ident && !reservedWords().contains(cur().text))) {
            item.alias = cur().text;
            item.hasAlias = true;
            advance();
        }
        return item;
    }

    void fromList(QueryBlock* b) {
        b->from.push_back(fromItem(JoinKind::Comma));
        for (;;) {
            if (acceptOp(",")) {
                b->from.push_back(fromItem(JoinKind::Comma));
                continue;
            }
            JoinKind kind;
            if (word("JOIN") || word("INNER")) {
                acceptWord("INNER");
                kind = JoinKind::Inner;
            } else if (word("LEFT") || word("RIGHT") || word("FULL")) {
                kind = word("LEFT") ? JoinKind::Left : word("RIGHT") ? JoinKind::Right : JoinKind::Full;
                advance();
                acceptWord("OUTER");
            } else if (word("CROSS")) {
                advance();
                kind = JoinKind::Cross;
            } else if (word("NATURAL")) {
                unimplemented("NATURAL JOIN");
            } else {
                break;
            }
            expectWord("JOIN");
            FromItem* f = fromItem(kind);
            if (kind != JoinKind::Cross) {
                if (word("USING"))
                    unimplemented("JOIN ... USING");
                expectWord("ON");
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
            if (!(word("SELECT") || word("WITH") || op("(")))
                unimplemented("parenthesized join");
            f->sub = selectStatement();
            expectOp(")");
        } else if (word("TABLE") && peek().IsOp("(")) {
            unimplemented("TABLE() collection expression");
        } else {
            f->table = name();
            if (word("PARTITION") || word("SAMPLE"))
                unimplemented(cur().text);
        }
        if (word("AS"))
            fail(933, "SQL command not properly ended");
        if (cur().kind == Tok::QuotedIdent) {
            f->alias = cur().text;
            f->aliasQuoted = true;
            advance();
        } else if (cur().kind == Tok::Ident && !reservedWords().contains(cur().text)) {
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
            if (acceptWord("DESC"))
                o.desc = true;
            else
                acceptWord("ASC");
            if (acceptWord("NULLS")) {
                if (acceptWord("FIRST"))
                    o.nulls = 1;
                else if (acceptWord("LAST"))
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
        if (!word("OR"))
            return left;
        Expr* e = node(EK::Or, left->pos);
        e->args.push_back(left);
        while (acceptWord("OR"))
            e->args.push_back(andExpr());
        e->tokBegin = static_cast<int>(begin);
        e->tokEnd = static_cast<int>(i_);
        return e;
    }

    Expr* andExpr() {
        const size_t begin = i_;
        Expr* left = notExpr();
        if (!word("AND"))
            return left;
        Expr* e = node(EK::And, left->pos);
        e->args.push_back(left);
        while (acceptWord("AND"))
            e->args.push_back(notExpr());
        e->tokBegin = static_cast<int>(begin);
        e->tokEnd = static_cast<int>(i_);
        return e;
    }

    Expr* notExpr() {
        if (word("NOT")) {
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
        if (word("EXISTS")) {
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
                if (o == QLatin1String("!=") || o == QLatin1String("^=") || o == QLatin1String("~="))
                    o = QStringLiteral("<>");
                e->text = o;
                advance();
                if (word("ANY") || word("SOME") || word("ALL"))
                    unimplemented(QStringLiteral("comparison with %1").arg(cur().text));
                e->args = {left, additive()};
                break;
            }
        }
        if (!e) {
            const bool negated = word("NOT") && (peek().IsWord("BETWEEN") || peek().IsWord("IN") ||
                                                 peek().IsWord("LIKE"));
            if (negated)
                advance();
            if (word("BETWEEN")) {
                e = node(EK::Between, cur().pos);
                advance();
                Expr* low = additive();
                expectWord("AND");
                Expr* high = additive();
                e->args = {left, low, high};
            } else if (word("IN")) {
                const int pos = cur().pos;
                advance();
                expectOp("(");
                if (word("SELECT") || word("WITH")) {
                    e = node(EK::InQuery, pos);
                    e->sub = selectStatement();
                    e->args = {left};
                } else {
                    e = node(EK::InList, pos);
                    e->args.push_back(left);
                    do {
                        e->args.push_back(additive());
                    } while (acceptOp(","));
                }
                expectOp(")");
            } else if (word("LIKE") || word("LIKEC") || word("LIKE2") || word("LIKE4")) {
                e = node(EK::Like, cur().pos);
                advance();
                e->args = {left, additive()};
                if (acceptWord("ESCAPE"))
                    e->args.push_back(additive());
            } else if (negated) {
                fail(905, "missing keyword");
            } else if (word("IS")) {
                e = node(EK::IsNull, cur().pos);
                advance();
                e->negated = acceptWord("NOT");
                if (!acceptWord("NULL")) {
                    if (word("NAN") || word("INFINITE") || word("EMPTY") || word("A") || word("OF"))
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

    // + - || share one level, left to right, as in Oracle.
    Expr* additive() {
        const size_t begin = i_;
        Expr* left = multiplicative();
        for (;;) {
            if (op("+") || op("-")) {
                Expr* e = node(EK::Arith, cur().pos);
                e->text = cur().text;
                advance();
                e->args = {left, multiplicative()};
                e->tokBegin = static_cast<int>(begin);
                e->tokEnd = static_cast<int>(i_);
                chained(e);
                left = e;
            } else if (op("||")) {
                Expr* e;
                if (left->kind == EK::Concat && !left->parenthesized) {
                    e = left;
                } else {
                    e = node(EK::Concat, cur().pos);
                    e->args.push_back(left);
                }
                advance();
                e->args.push_back(multiplicative());
                e->tokBegin = static_cast<int>(begin);
                e->tokEnd = static_cast<int>(i_);
                left = e;
            } else {
                return left;
            }
        }
    }

    Expr* multiplicative() {
        const size_t begin = i_;
        Expr* left = unary();
        while (op("*") || op("/")) {
            Expr* e = node(EK::Arith, cur().pos);
            e->text = cur().text;
            advance();
            e->args = {left, unary()};
            e->tokBegin = static_cast<int>(begin);
            e->tokEnd = static_cast<int>(i_);
            chained(e);
            left = e;
        }
        return left;
    }

    // Chains like a + b + c grow a tree without nesting the parser's calls.
    void chained(Expr* e) {
        e->depth = 1 + std::max(e->args[0]->depth, e->args[1]->depth);
        if (e->depth + depth_ > kMaxDepth)
            failAt(e->pos, 3001, QStringLiteral("unimplemented feature: expressions nested more than 100 levels deep"));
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
        if (word("PRIOR"))
            unimplemented("PRIOR");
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
                if (word("SELECT") || word("WITH")) {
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
            if (reservedWords().contains(t.text) && t.text != QLatin1String("ALL"))
                fail(936, "missing expression");
        }
        Name n = name();
        if (op("(")) {
            Expr* e = node(EK::Call, pos);
            e->name = n;
            advance();
            if (!op(")")) {
                if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
                    e->distinct = true;
                else
                    acceptWord("ALL");
                do {
                    if (cur().kind == Tok::Ident && peek().IsOp("=>"))
                        unimplemented("named arguments");
                    e->args.push_back(expr());
                } while (acceptOp(","));
            }
            expectOp(")");
            if (word("KEEP"))
                unimplemented("KEEP (DENSE_RANK ...)");
            if (word("WITHIN"))
                unimplemented("WITHIN GROUP");
            if (acceptWord("OVER"))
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
        if (acceptWord("PARTITION")) {
            expectWord("BY");
            do {
                o->partitionBy.push_back(expr());
            } while (acceptOp(","));
        }
        if (word("ORDER")) {
            advance();
            expectWord("BY");
            o->orderBy = orderItems();
        }
        if (word("ROWS") || word("RANGE")) {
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
        if (!word("WHEN"))
            e->caseOperand = expr();
        if (!word("WHEN"))
            fail(905, "missing keyword");
        while (acceptWord("WHEN")) {
            e->args.push_back(expr());
            expectWord("THEN");
            e->args.push_back(expr());
        }
        if (acceptWord("ELSE"))
            e->elseExpr = expr();
        expectWord("END");
        return e;
    }

    Expr* castExpr() {
        Expr* e = node(EK::Cast, cur().pos);
        advance();
        expectOp("(");
        e->args.push_back(expr());
        expectWord("AS");
        if (cur().kind != Tok::Ident)
            fail(902, "invalid datatype");
        e->text = cur().text;
        advance();
        if (e->text == QLatin1String("DOUBLE") && word("PRECISION"))
            advance();
        if (acceptOp("(")) {
            do {
                if (cur().kind != Tok::Number)
                    fail(902, "invalid datatype");
                e->castParams.push_back(cur().text.toInt());
                advance();
                acceptWord("BYTE") || acceptWord("CHAR");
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
        expectWord("FROM");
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
        if (word("LEADING") || word("TRAILING") || word("BOTH")) {
            e->text = cur().text;
            advance();
            spec = true;
        }
        if (spec && acceptWord("FROM")) {
            e->args.push_back(expr());
        } else {
            Expr* first = expr();
            if (acceptWord("FROM")) {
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
