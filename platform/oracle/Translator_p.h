#pragma once

// The translator's own parts: one Translator per statement, built over the
// parsed statement and filled into a Translation (Translator.h).
//
//   auto parsed = Parse(sql);
//   Translation out;
//   translation::Translator(*parsed, catalog, routines, params, out).Run();
//
// Its bodies are split by concern, one file each (the class below lists its
// members by file):
//   Translator.cpp             the entry, the shared helpers, implicit conversions
//   TranslatorDml.cpp          INSERT, UPDATE, DELETE, anonymous blocks
//   TranslatorSelect.cpp       queries and query blocks
//   TranslatorJoins.cpp        the FROM clause and every join rewriting
//   TranslatorHierarchy.cpp    CONNECT BY
//   TranslatorExpressions.cpp  the expression dispatch, names, CASE, CAST
//   TranslatorConditions.cpp   comparisons and the other conditions
//   TranslatorArithmetic.cpp   literals, arithmetic, concatenation
//   TranslatorBuiltins.cpp     calls: group and analytic functions and the
//                              table of built-in functions
//
// Rules the parts share:
// - Every expression is translated into a TranslatedExpr: its SQLite text and
//   Oracle type, with what the callers need to know of its value (NULL
//   literal, never empty, a NUMBER's digit bounds, see Number.h). The text is
//   always complete SQL for SQLite; conversions go through coerce(), asText()
//   and asNumber(), which raise ORA-00932 where Oracle would.
// - Every column is written qualified, "ALIAS"."column", and every source gets
//   an alias of its own (uniqueAlias), so that a finished block's text can be
//   rewritten by qualifier (visitReferences) without a parser.
// - Where a name or construct is allowed is carried down in an ExprContext
//   (group functions, analytic functions, (+) in a WHERE conjunct, a condition
//   or a value expected).
// - The translator never runs SQL: it reads the catalog and the routine
//   registry only, and notes in the Translation what the statement reads,
//   writes and calls.
//
// Failures: EDatabaseError in Oracle's form (RaiseOracleError): fail/failAt
// with the place in the statement appended, failPlain where Oracle itself
// names no place, ORA-03001 (unimplemented) for an Oracle construct the
// stand-in does not translate, rather than a result Oracle would not give.

#include "oracle/Number.h"
#include "oracle/Parser.h"
#include "oracle/Translator.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>
namespace ora::translation {

using namespace ast;

// A translated expression.
struct TranslatedExpr {
    QString sql;
    OraType type = OraType::Unknown;
    bool null = false;     // the NULL literal (or '')
    bool literal = false;  // a literal value
    bool nonEmpty = false; // a text that can never be empty or null
    // NUMBER only: digits before and after the point the value can have (-1:
    // not known), and whether it is always an INTEGER or REAL for SQLite
    // (whose own comparisons then order it right; see Number.h).
    int intDigits = -1, scale = -1;
    bool narrow = false;
    QString numText; // a numeric literal: Oracle's text of its value
    // A text literal, a CHAR column or USER: two of them compare with
    // blank-padded semantics ('a ' = 'a'), anything else without.
    bool blankPadded = false;
};

// SQLite orders the value itself (comparisons, ORDER BY, MIN/MAX).
bool ordersNatively(const TranslatedExpr& e);

// A double holds every value exactly (15 significant digits at most).
bool fitsDouble(const TranslatedExpr& e);

// The bounds of a value that is one of several (NVL, CASE, DECODE ...).
void mergeBounds(TranslatedExpr& into, const std::vector<const TranslatedExpr*>& parts);

TranslatedExpr ofType(OraType t);

struct Column {
    QString name;    // Oracle name
    QString sqlName; // name in the emitted SQL
    OraType type = OraType::Unknown;
    const CatalogColumn* catalog = nullptr; // a table's column
    int intDigits = -1, scale = -1;         // as TranslatedExpr
    bool narrow = false;
    bool nullLiteral = false; // a bare NULL: its type comes from the other branches
};

// A table's column, with the bounds of its NUMBER(p,s).
Column tableColumn(const CatalogColumn& c);

TranslatedExpr columnValue(const Column& c, QString sql);

// The translated body of an inline view that is a plain join of tables
// (SELECT ... FROM tables WHERE conditions, nothing grouped, numbered, ordered
// or windowed): what an outer join to it needs to join its tables one by one.
struct PlainBody {
    struct Table {
        QString emitAlias;
        QString fromSql;
        const CatalogTable* table = nullptr;
    };
    std::vector<Table> tables; // in written order
    QStringList conds;         // the WHERE conjuncts
    QStringList items;         // the select list's expressions, in output order
};

struct Source {
    FromItem* item = nullptr;
    const CatalogTable* catalog = nullptr;  // a table or view of the catalog
    std::shared_ptr<const PlainBody> plain; // an inline view's body, when plain
    QString alias;                          // Oracle alias (alias, else the table's own name)
    QString schema;                         // schema part of the table name when written
    QString table;                          // table part
    bool hasAlias = false;
    QString emitAlias;
    QString fromSql; // "\"KORVU_VEN.PEDIDO\"" or "(SELECT ...)"
    std::vector<Column> cols;
    bool outer = false;
    QStringList on;
    std::vector<Expr*> onConds; // the WHERE conjuncts that outer-join it with (+)
    std::set<int> drivers;
    int onPos = 0;
};

struct Scope {
    Scope* parent = nullptr;
    std::vector<Source> sources;
    bool aggregate = false;
    // Column references to replace once the block's text is complete: by
    // emitted alias, then column name, the text that stands for the column.
    QHash<QString, QHash<QString, QString>> replaced;
};

struct Conjunct {
    std::set<int> marked;
    std::set<int> refs;
    int markPos = 0;
};

// Where an expression stands, for what is allowed there.
struct ExprContext {
    Scope* scope = nullptr;
    Conjunct* conj = nullptr; // a WHERE conjunct of scope, where (+) may appear
    bool inOrIn = false;
    bool aggregates = false; // group functions allowed
    bool windows = false;    // analytic functions allowed
    bool inAggregate = false;
    bool wantCondition =
        false; // a condition (WHERE, HAVING, ON, AND/OR/NOT, CASE WHEN) is expected here
};

bool isCondition(EK k);

// Whether an expression is NULL whenever every column of one table is (its
// columns' translated text begins with prefix: the table's quoted alias and a
// dot), and whether a condition is then never true: see TranslatorJoins.cpp.
bool nullWithTable(const Expr* e, const QString& prefix);
bool rejectsNullRow(const Expr* e, const QString& prefix);

QString quote(const QString& name);

// Reads the quoted name starting at sql[i] ('"'); moves i past it.
QString readQuoted(const QString& sql, qsizetype& i);

// Walks the text of a translated statement: for every qualified reference
// "A"."c" (outside string literals) calls visit(A, c) and puts in its place
// what visit returns, or leaves it when that is null. The translation writes
// every column it qualifies this way and gives every alias its own name, so
// a qualifier names one table of the statement.
QString visitReferences(const QString& sql,
                        const std::function<QString(const QString&, const QString&)>& visit);

// The qualifiers the column references of a translated text use.
QSet<QString> qualifiersOf(const QString& sql);

QString literal(const QString& text);

QString foldAscii(const QString& s);

const char* typeWord(OraType t);

class Translator {
public:
    Translator(ParsedStatement& p, Catalog& catalog, const RoutineRegistry& routines,
               const ParamTypes& params, Translation& out)
        : p_(p), catalog_(catalog), routines_(routines), paramTypes_(params), out_(out) {}

    // Translates the statement into the Translation given to the constructor.
    void Run();

private:
private:
    struct SelectOut {
        QString sql;
        std::vector<Column> cols;
        bool limited = false;                   // ends with LIMIT
        std::shared_ptr<const PlainBody> plain; // when asked for and the block is plain
    };
    // An item of a block's select list (a * gives one per column).
    struct BlockItem {
        TranslatedExpr value;
        Expr* expr = nullptr; // null for a column of a *
        QString name;
        bool aliased = false; // named by an alias, which ORDER BY may use
    };

    ParsedStatement& p_;
    Catalog& catalog_;
    const RoutineRegistry& routines_;
    const ParamTypes& paramTypes_;
    Translation& out_;
    std::vector<QString> params_;
    QSet<QString> paramSet_;
    bool queryOutput_ = false; // the statement is a query: its numbers go out to the caller
    QSet<QString> usedAliases_;
    QSet<QString> routineSet_;
    bool wantPlain_ = false; // the next block is an inline view's body: say whether it is plain
    // The queries of the WITH clauses around the current select, innermost
    // last.
    std::vector<const WithQuery*> with_;
    // A hierarchical block's LEVEL, and the parent row PRIOR reads, while
    // they may be used (empty, null: not allowed here).
    QString levelSql_;
    Scope* priorScope_ = nullptr;
    // The tables the statement reads, views counted with what they read
    // (Catalog::TablesRead): SQLite expands every view where it is named, so
    // views over views can make a short statement as costly as millions of
    // table reads.
    qint64 tablesRead_ = 0;
    // The ORDER BY of the block being translated (hierarchy() looks for what
    // its walk must compute there too).
    const std::vector<OrderItem>* blockOrderBy_ = nullptr;
    // What the walk of a hierarchical query computes for the block reading it
    // (CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH, CONNECT_BY_ISLEAF), by node.
    QHash<const Expr*, TranslatedExpr> hierarchyValues_;

    // Errors in Oracle's form (see Routines.h).
    [[noreturn]] void fail(int pos, int code, const char* text) const {
        failAt(pos, code, QString::fromUtf8(text));
    }
    [[noreturn]] void failAt(int pos, int code, const QString& text) const {
        RaiseOracleError(code, QStringLiteral("%1 (%2)").arg(text, Where(p_.sql, pos)));
    }
    // Oracle's own message, without a place: what Oracle itself says.
    [[noreturn]] void failPlain(int code, const QString& text) const {
        RaiseOracleError(code, text);
    }
    [[noreturn]] void unimplemented(int pos, const QString& what) const {
        failAt(pos, 3001, QStringLiteral("unimplemented feature: %1").arg(what));
    }
    [[noreturn]] void invalidIdentifier(const Name& n) const {
        QStringList parts;
        for (const QString& part : n.parts)
            parts << QLatin1Char('"') + part + QLatin1Char('"');
        failPlain(904, parts.join(QLatin1Char('.')) + QStringLiteral(": invalid identifier"));
    }
    [[noreturn]] void inconsistent(OraType expected, OraType got) const {
        failPlain(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                           .arg(QLatin1String(typeWord(expected)), QLatin1String(typeWord(got))));
    }

    // Translator.cpp: names, parameters, routines and the implicit conversions.
    QString uniqueAlias(const QString& wanted);
    void addAccess(const QString& object, Privilege privilege);
    void addParam(const QString& name);
    QString routineCall(const FunctionRoutine* r);
    TranslatedExpr coerce(const TranslatedExpr& e, OraType target);
    OraType comparisonType(const TranslatedExpr& a, const TranslatedExpr& b);
    TranslatedExpr asText(const TranslatedExpr& e);
    TranslatedExpr asNumber(const TranslatedExpr& e);

    // TranslatorDml.cpp: INSERT, UPDATE, DELETE and the steps of an anonymous block.
    const CatalogTable* table(const Name& n, int pos, Privilege privilege, bool* dual = nullptr);
    QString dml(Statement* s);
    void blockStep(Statement* s);

    // TranslatorSelect.cpp: queries, compound queries and query blocks (select list, WHERE, GROUP
    // BY, ORDER BY, ROWNUM limits).
    SelectOut select(Select* s, Scope* outer, bool top);
    SelectOut compoundOperand(Select* s, Scope* outer);
    QString compoundOutput(const SelectOut& so);
    static QString orderSuffix(const OrderItem& o);
    static void flattenAnd(Expr* e, std::vector<Expr*>& out);
    bool rownumLimit(Expr* e, Scope& scope, QString& limit);
    SelectOut block(QueryBlock* b, Scope* outer, bool top, const std::vector<OrderItem>& orderBy);
    void whereClause(QueryBlock* b, Scope& scope, bool ansi, QStringList& where, QString& limit);
    std::vector<BlockItem> selectList(QueryBlock* b, Scope& scope);
    QStringList groupByClause(QueryBlock* b, Scope& scope, QSet<QString>& groupSet);
    QStringList orderByClause(QueryBlock* b, const std::vector<OrderItem>& orderBy,
                              const std::vector<BlockItem>& items, Scope& scope, bool grouped,
                              const QSet<QString>& groupSet);
    void checkGrouping(QueryBlock* b, const std::vector<BlockItem>& items,
                       const QSet<QString>& groupSet);
    QStringList outputColumns(const std::vector<BlockItem>& items, bool top, SelectOut& out);
    std::shared_ptr<const PlainBody> plainBody(QueryBlock* b, const Scope& scope,
                                               const std::vector<BlockItem>& items,
                                               const QStringList& where);
    static bool rowIndependent(const Expr* e);
    void groupCheck(Expr* e, const QSet<QString>& groups, bool noGroupBy);

    // TranslatorJoins.cpp: the FROM clause: sources, ANSI joins, (+) outer joins and outer joins to
    // plain inline views.
    QStringList joinSources(QueryBlock* b, Scope& scope, bool& ansi);
    void outerJoinConjunct(Expr* e, const TranslatedExpr& t, const Conjunct& info, Scope& scope,
                           bool ansi);
    Source source(FromItem* f);
    Source withSource(FromItem* f, size_t index);
    Source hierarchy(QueryBlock* b, Source src, Scope& scope);
    QString joinedTableByTable(Scope& scope, const Source& s);
    QString fromClause(Scope& scope, const QStringList& joinSql, bool ansi, QStringList& where);
    static void innerJoinWhereNullRejected(Scope& scope, std::vector<Expr*> conds,
                                           QStringList& where);

    // TranslatorExpressions.cpp: the expression dispatch, conditions, names, CASE, CAST and scalar
    // subqueries.
    TranslatedExpr condition(Expr* e, ExprContext& c);
    TranslatedExpr expr(Expr* e, ExprContext& c);
    TranslatedExpr exprImpl(Expr* e, ExprContext& c);
    TranslatedExpr nullLiteral();
    TranslatedExpr textLiteral(Expr* e);
    TranslatedExpr signedNumber(Expr* e, ExprContext& c);
    TranslatedExpr concatenation(Expr* e, ExprContext& c);
    TranslatedExpr extract(Expr* e, ExprContext& c);
    TranslatedExpr trim(Expr* e, ExprContext& c);
    TranslatedExpr prior(Expr* e, ExprContext& c);
    TranslatedExpr bind(Expr* e);
    TranslatedExpr name(Expr* e, ExprContext& c);
    TranslatedExpr caseExpr(Expr* e, ExprContext& c);
    TranslatedExpr scalarSubquery(Expr* e, ExprContext& c);
    TranslatedExpr cast(Expr* e, ExprContext& c);

    // TranslatorConditions.cpp: comparisons, AND/OR/NOT, IS NULL, BETWEEN, IN, LIKE, EXISTS.
    TranslatedExpr comparison(Expr* e, ExprContext& c);
    std::optional<TranslatedExpr> optionalFilter(Expr* x, Expr* decode, ExprContext& c);
    TranslatedExpr logical(Expr* e, ExprContext& c);
    TranslatedExpr notCondition(Expr* e, ExprContext& c);
    TranslatedExpr isNull(Expr* e, ExprContext& c);
    TranslatedExpr between(Expr* e, ExprContext& c);
    TranslatedExpr inList(Expr* e, ExprContext& c);
    TranslatedExpr inQuery(Expr* e, ExprContext& c);
    TranslatedExpr like(Expr* e, ExprContext& c);
    TranslatedExpr exists(Expr* e, ExprContext& c);
    static QString compare(const TranslatedExpr& a, const QString& op, const TranslatedExpr& b);
    static QString balanced(const QStringList& parts, const QString& sep);

    // TranslatorArithmetic.cpp: number and date literals, arithmetic and concatenation.
    static QString sqlNumber(const Number& n);
    static void setBounds(TranslatedExpr& t, const Number& n);
    TranslatedExpr numberLiteral(Expr* e);
    TranslatedExpr dateLiteral(Expr* e);
    TranslatedExpr arith(Expr* e, ExprContext& c);
    TranslatedExpr arithPair(const TranslatedExpr& a, QChar op, const TranslatedExpr& b);
    TranslatedExpr numericChain(std::vector<TranslatedExpr> terms, const QString& ops);
    static QString chainSql(const QStringList& terms, const QString& ops);
    TranslatedExpr concat(const std::vector<TranslatedExpr>& parts);

    // TranslatorBuiltins.cpp: calls: group and analytic functions, DECODE, the built-in table,
    // routines.
    TranslatedExpr call(Expr* e, ExprContext& c);
    void checkArity(const FunctionRoutine* r, int given, int pos);
    TranslatedExpr builtin(Expr* e, ExprContext& c, const QString& fn, bool& handled);
    // A call of a built-in function, its arguments translated.
    struct BuiltinCall {
        Expr* e = nullptr;
        const QString& fn; // upper case
        std::vector<TranslatedExpr> args;
    };
    struct Builtin {
        const char* name;
        size_t minArgs, maxArgs;
        TranslatedExpr (Translator::*lower)(const BuiltinCall& call);
    };
    static const Builtin* findBuiltin(const QString& fn);
    TranslatedExpr lowerNvl(const BuiltinCall& call);
    TranslatedExpr lowerNvl2(const BuiltinCall& call);
    TranslatedExpr lowerCoalesce(const BuiltinCall& call);
    TranslatedExpr lowerNullif(const BuiltinCall& call);
    TranslatedExpr lowerGreatestLeast(const BuiltinCall& call);
    TranslatedExpr lowerCaseMapping(const BuiltinCall& call);
    TranslatedExpr lowerLength(const BuiltinCall& call);
    TranslatedExpr lowerLengthB(const BuiltinCall& call);
    TranslatedExpr lowerSubstr(const BuiltinCall& call);
    TranslatedExpr lowerInstr(const BuiltinCall& call);
    TranslatedExpr lowerTrimSide(const BuiltinCall& call);
    TranslatedExpr lowerPad(const BuiltinCall& call);
    TranslatedExpr lowerReplace(const BuiltinCall& call);
    TranslatedExpr lowerTranslate(const BuiltinCall& call);
    TranslatedExpr lowerConcat(const BuiltinCall& call);
    TranslatedExpr lowerChr(const BuiltinCall& call);
    TranslatedExpr lowerAscii(const BuiltinCall& call);
    TranslatedExpr lowerAbs(const BuiltinCall& call);
    TranslatedExpr lowerMathOne(const BuiltinCall& call);
    TranslatedExpr lowerMathTwo(const BuiltinCall& call);
    TranslatedExpr lowerBitand(const BuiltinCall& call);
    TranslatedExpr lowerRoundTrunc(const BuiltinCall& call);
    TranslatedExpr lowerToNumber(const BuiltinCall& call);
    TranslatedExpr lowerToChar(const BuiltinCall& call);
    TranslatedExpr lowerToDate(const BuiltinCall& call);
    TranslatedExpr lowerAddMonths(const BuiltinCall& call);
    TranslatedExpr lowerLastDay(const BuiltinCall& call);
    TranslatedExpr lowerNextDay(const BuiltinCall& call);
    TranslatedExpr lowerMonthsBetween(const BuiltinCall& call);
    TranslatedExpr aggregate(Expr* e, ExprContext& c, const QString& fn);
    TranslatedExpr decode(Expr* e, ExprContext& c);
    TranslatedExpr listagg(Expr* e, ExprContext& c);
    QString overClause(Over* o, ExprContext& c);
};

} // namespace ora::translation
