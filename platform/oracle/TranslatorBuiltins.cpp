#include "oracle/Number.h"
#include "oracle/OraValue.h"
#include "oracle/Parser.h"
#include "oracle/Translator_p.h"

#include <algorithm>

namespace ora::translation {

namespace {

QString callOf(const QString& name, const QStringList& list) {
    return name + QLatin1Char('(') + list.join(QStringLiteral(", ")) + QLatin1Char(')');
}

TranslatedExpr result(const QString& sql, OraType type) {
    TranslatedExpr t;
    t.sql = sql;
    t.type = type;
    return t;
}

// A whole number of at most 10 digits (lengths, positions, codes).
TranslatedExpr whole(TranslatedExpr t) {
    t.intDigits = 10;
    t.scale = 0;
    t.narrow = true;
    return t;
}

// A literal whole number, in v.
bool intLiteral(const TranslatedExpr& t, qint64& v) {
    Number d;
    return t.literal && !t.null && Number::Parse(t.numText, d) && d.ToInt64(v);
}

} // namespace

TranslatedExpr Translator::call(Expr* e, ExprContext& c) {
    const Name& n = e->name;
    if (n.parts.size() == 1 && !n.quoted[0]) {
        const QString& fn = n.parts[0];
        static const QSet<QString> aggregates = {QStringLiteral("COUNT"), QStringLiteral("SUM"),
                                                 QStringLiteral("AVG"), QStringLiteral("MIN"),
                                                 QStringLiteral("MAX")};
        static const QSet<QString> analytics = {
            QStringLiteral("ROW_NUMBER"),   QStringLiteral("RANK"),
            QStringLiteral("DENSE_RANK"),   QStringLiteral("NTILE"),
            QStringLiteral("LAG"),          QStringLiteral("LEAD"),
            QStringLiteral("FIRST_VALUE"),  QStringLiteral("LAST_VALUE"),
            QStringLiteral("PERCENT_RANK"), QStringLiteral("CUME_DIST")};
        if (aggregates.contains(fn) || analytics.contains(fn))
            return aggregate(e, c, fn);
        if (fn == QLatin1String("LISTAGG"))
            return listagg(e, c);
        if (e->over)
            fail(e->over->pos, 30484, "OVER clause is not allowed for this function");
        if (e->distinct)
            fail(e->pos, 30482, "DISTINCT option not allowed for this function");
        if (fn == QLatin1String("DECODE"))
            return decode(e, c);
        // Read from the walk of a hierarchical query (hierarchy()), which
        // takes every one it can: any other is out of place.
        if (fn == QLatin1String("SYS_CONNECT_BY_PATH"))
            fail(e->pos, 30002, "SYS_CONNECT_BY_PATH function is not allowed here");

        bool handled = false;
        TranslatedExpr t = builtin(e, c, fn, handled);
        if (handled)
            return t;
    }
    if (const FunctionRoutine* r = routines_.FindFunction(n.Joined())) {
        if (e->over || e->distinct)
            fail(e->pos, 30484, "OVER clause is not allowed for this function");
        checkArity(r, static_cast<int>(e->args.size()), e->pos);
        QStringList args;
        for (size_t i = 0; i < e->args.size(); ++i)
            args << coerce(expr(e->args[i], c), r->params[i]).sql;
        TranslatedExpr t;
        t.sql =
            routineCall(r) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
        t.type = r->result;
        return t;
    }
    if (n.parts.size() == 1 && !n.quoted[0]) {
        static const QSet<QString> known = {QStringLiteral("REGEXP_LIKE"),
                                            QStringLiteral("REGEXP_SUBSTR"),
                                            QStringLiteral("REGEXP_REPLACE"),
                                            QStringLiteral("REGEXP_INSTR"),
                                            QStringLiteral("REGEXP_COUNT"),
                                            QStringLiteral("SYS_CONTEXT"),
                                            QStringLiteral("USERENV"),
                                            QStringLiteral("DUMP"),
                                            QStringLiteral("VSIZE"),
                                            QStringLiteral("SOUNDEX"),
                                            QStringLiteral("RAWTOHEX"),
                                            QStringLiteral("HEXTORAW"),
                                            QStringLiteral("TO_TIMESTAMP"),
                                            QStringLiteral("NUMTODSINTERVAL"),
                                            QStringLiteral("NUMTOYMINTERVAL"),
                                            QStringLiteral("XMLAGG"),
                                            QStringLiteral("STDDEV"),
                                            QStringLiteral("VARIANCE"),
                                            QStringLiteral("MEDIAN"),
                                            QStringLiteral("SYS_GUID"),
                                            QStringLiteral("ORA_HASH"),
                                            QStringLiteral("REMAINDER"),
                                            QStringLiteral("NANVL"),
                                            QStringLiteral("WIDTH_BUCKET"),
                                            QStringLiteral("TO_CLOB"),
                                            QStringLiteral("EMPTY_BLOB"),
                                            QStringLiteral("EMPTY_CLOB"),
                                            QStringLiteral("COLLECT"),
                                            QStringLiteral("CORR"),
                                            QStringLiteral("COVAR_POP"),
                                            QStringLiteral("PERCENTILE_CONT"),
                                            QStringLiteral("GROUPING"),
                                            QStringLiteral("RATIO_TO_REPORT"),
                                            QStringLiteral("TZ_OFFSET"),
                                            QStringLiteral("FROM_TZ"),
                                            QStringLiteral("NEW_TIME"),
                                            QStringLiteral("SESSIONTIMEZONE"),
                                            QStringLiteral("NLS_UPPER"),
                                            QStringLiteral("NLS_LOWER"),
                                            QStringLiteral("NLSSORT"),
                                            QStringLiteral("UNISTR"),
                                            QStringLiteral("ASCIISTR"),
                                            QStringLiteral("CONVERT"),
                                            QStringLiteral("TREAT"),
                                            QStringLiteral("XMLELEMENT"),
                                            QStringLiteral("JSON_VALUE"),
                                            QStringLiteral("LNNVL")};
        if (known.contains(n.parts[0]))
            unimplemented(e->pos, QStringLiteral("function %1").arg(n.parts[0]));
    }
    invalidIdentifier(n);
}

void Translator::checkArity(const FunctionRoutine* r, int given, int pos) {
    const int max = static_cast<int>(r->params.size());
    if (given > max || given < max - r->optionalParams)
        failAt(pos, 6553,
               QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'")
                   .arg(r->name.section(QLatin1Char('.'), -1)));
}

// The built-in functions the translator lowers itself, one row per name: its
// arity (Oracle's own, checked before the arguments are translated: ORA-00938
// and ORA-00939) and its lowering, which gets the arguments translated in
// order. Group and analytic functions, DECODE and the functions the stand-in
// does not translate are handled in call().
const Translator::Builtin* Translator::findBuiltin(const QString& fn) {
    static constexpr Builtin builtins[] = {
        {"NVL", 2, 2, &Translator::lowerNvl},
        {"NVL2", 3, 3, &Translator::lowerNvl2},
        {"COALESCE", 2, 1000, &Translator::lowerCoalesce},
        {"NULLIF", 2, 2, &Translator::lowerNullif},
        {"GREATEST", 1, 1000, &Translator::lowerGreatestLeast},
        {"LEAST", 1, 1000, &Translator::lowerGreatestLeast},
        {"UPPER", 1, 1, &Translator::lowerCaseMapping},
        {"LOWER", 1, 1, &Translator::lowerCaseMapping},
        {"INITCAP", 1, 1, &Translator::lowerCaseMapping},
        {"LENGTH", 1, 1, &Translator::lowerLength},
        {"LENGTHC", 1, 1, &Translator::lowerLength},
        {"LENGTHB", 1, 1, &Translator::lowerLengthB},
        {"SUBSTR", 2, 3, &Translator::lowerSubstr},
        {"SUBSTRC", 2, 3, &Translator::lowerSubstr},
        {"INSTR", 2, 4, &Translator::lowerInstr},
        {"LTRIM", 1, 2, &Translator::lowerTrimSide},
        {"RTRIM", 1, 2, &Translator::lowerTrimSide},
        {"LPAD", 2, 3, &Translator::lowerPad},
        {"RPAD", 2, 3, &Translator::lowerPad},
        {"REPLACE", 2, 3, &Translator::lowerReplace},
        {"TRANSLATE", 3, 3, &Translator::lowerTranslate},
        {"CONCAT", 2, 2, &Translator::lowerConcat},
        {"CHR", 1, 1, &Translator::lowerChr},
        {"ASCII", 1, 1, &Translator::lowerAscii},
        {"ABS", 1, 1, &Translator::lowerAbs},
        {"SIGN", 1, 1, &Translator::lowerMathOne},
        {"CEIL", 1, 1, &Translator::lowerMathOne},
        {"FLOOR", 1, 1, &Translator::lowerMathOne},
        {"SQRT", 1, 1, &Translator::lowerMathOne},
        {"EXP", 1, 1, &Translator::lowerMathOne},
        {"LN", 1, 1, &Translator::lowerMathOne},
        {"MOD", 2, 2, &Translator::lowerMathTwo},
        {"POWER", 2, 2, &Translator::lowerMathTwo},
        {"LOG", 2, 2, &Translator::lowerMathTwo},
        {"BITAND", 2, 2, &Translator::lowerBitand},
        {"ROUND", 1, 2, &Translator::lowerRoundTrunc},
        {"TRUNC", 1, 2, &Translator::lowerRoundTrunc},
        {"TO_NUMBER", 1, 3, &Translator::lowerToNumber},
        {"TO_CHAR", 1, 3, &Translator::lowerToChar},
        {"TO_DATE", 1, 3, &Translator::lowerToDate},
        {"ADD_MONTHS", 2, 2, &Translator::lowerAddMonths},
        {"LAST_DAY", 1, 1, &Translator::lowerLastDay},
        {"NEXT_DAY", 2, 2, &Translator::lowerNextDay},
        {"MONTHS_BETWEEN", 2, 2, &Translator::lowerMonthsBetween},
    };
    static const QHash<QString, const Builtin*> byName = [] {
        QHash<QString, const Builtin*> h;
        for (const Builtin& b : builtins)
            h.insert(QLatin1String(b.name), &b);
        return h;
    }();
    return byName.value(fn);
}

TranslatedExpr Translator::builtin(Expr* e, ExprContext& c, const QString& fn, bool& handled) {
    const Builtin* b = findBuiltin(fn);
    handled = b != nullptr;
    if (!b)
        return TranslatedExpr{};
    const size_t n = e->args.size();
    if (n < b->minArgs)
        fail(e->pos, 938, "not enough arguments for function");
    if (n > b->maxArgs)
        fail(e->pos, 939, "too many arguments for function");
    BuiltinCall call{e, fn, {}};
    for (Expr* x : e->args) {
        if (x->kind == EK::Star)
            fail(x->pos, 936, "missing expression");
        call.args.push_back(expr(x, c));
    }
    return (this->*b->lower)(call);
}

TranslatedExpr Translator::lowerNvl(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    if (a[0].null)
        return a[1];
    const OraType t = a[0].type != OraType::Unknown ? a[0].type : a[1].type;
    const TranslatedExpr x = coerce(a[0], t), y = coerce(a[1], t);
    TranslatedExpr r = result(QStringLiteral("COALESCE(%1, %2)").arg(x.sql, y.sql), t);
    r.nonEmpty = a[1].nonEmpty && a[0].type == a[1].type;
    mergeBounds(r, {&x, &y});
    return r;
}

TranslatedExpr Translator::lowerNvl2(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const OraType t = !a[1].null ? a[1].type : a[2].type;
    const TranslatedExpr x = coerce(a[1], t), y = coerce(a[2], t);
    TranslatedExpr r = result(QStringLiteral("(CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END)")
                                  .arg(a[0].sql, x.sql, y.sql),
                              t);
    mergeBounds(r, {&x, &y});
    return r;
}

TranslatedExpr Translator::lowerCoalesce(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    OraType t = OraType::Unknown;
    for (const TranslatedExpr& x : a)
        if (!x.null && x.type != OraType::Unknown) {
            t = x.type;
            break;
        }
    QStringList list;
    std::vector<const TranslatedExpr*> parts;
    for (const TranslatedExpr& x : a) {
        if (!x.null && x.type != OraType::Unknown && t != OraType::Unknown && x.type != t)
            inconsistent(t, x.type);
        list << x.sql;
        parts.push_back(&x);
    }
    TranslatedExpr r = result(callOf(QStringLiteral("COALESCE"), list), t);
    mergeBounds(r, parts);
    return r;
}

TranslatedExpr Translator::lowerNullif(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    if (a[0].null)
        fail(call.e->pos, 932, "inconsistent datatypes");
    const OraType t = comparisonType(a[0], a[1]);
    if (a[0].type != OraType::Unknown && a[1].type != OraType::Unknown && a[0].type != a[1].type)
        inconsistent(a[0].type, a[1].type);
    return result(QStringLiteral("NULLIF(%1, %2)").arg(a[0].sql, coerce(a[1], t).sql), a[0].type);
}

TranslatedExpr Translator::lowerGreatestLeast(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const size_t n = call.args.size();
    if (n == 1)
        return a[0];
    const OraType t = a[0].type;
    QStringList list;
    std::vector<TranslatedExpr> coerced;
    std::vector<const TranslatedExpr*> parts;
    bool exact = false;
    for (const TranslatedExpr& x : a) {
        coerced.push_back(coerce(x, t));
        list << coerced.back().sql;
        exact = exact || (t == OraType::Number && !ordersNatively(coerced.back()));
    }
    for (const TranslatedExpr& x : coerced)
        parts.push_back(&x);
    const bool greatest = call.fn == QLatin1String("GREATEST");
    TranslatedExpr r = result(
        callOf(exact ? (greatest ? QStringLiteral("ora_greatest") : QStringLiteral("ora_least"))
                     : (greatest ? QStringLiteral("max") : QStringLiteral("min")),
               list),
        t);
    mergeBounds(r, parts);
    return r;
}

TranslatedExpr Translator::lowerCaseMapping(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return result(QStringLiteral("ora_%1(%2)").arg(call.fn.toLower(), asText(a[0]).sql),
                  OraType::Text);
}

TranslatedExpr Translator::lowerLength(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return whole(result(QStringLiteral("length(%1)").arg(asText(a[0]).sql), OraType::Number));
}

TranslatedExpr Translator::lowerLengthB(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return whole(
        result(QStringLiteral("length(CAST(%1 AS BLOB))").arg(asText(a[0]).sql), OraType::Number));
}

TranslatedExpr Translator::lowerSubstr(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const size_t n = call.args.size();
    const TranslatedExpr s = asText(a[0]);
    const TranslatedExpr p = asNumber(a[1]);
    qint64 pv = 0, lv = 0;
    const bool simple =
        intLiteral(p, pv) && pv >= 1 && (n == 2 || (intLiteral(asNumber(a[2]), lv) && lv >= 1));
    if (simple)
        return result(
            n == 2 ? QStringLiteral("NULLIF(substr(%1, %2), '')").arg(s.sql).arg(pv)
                   : QStringLiteral("NULLIF(substr(%1, %2, %3), '')").arg(s.sql).arg(pv).arg(lv),
            OraType::Text);
    QStringList list{s.sql, p.sql};
    if (n == 3)
        list << asNumber(a[2]).sql;
    return result(callOf(QStringLiteral("ora_substr"), list), OraType::Text);
}

TranslatedExpr Translator::lowerInstr(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const size_t n = call.args.size();
    if (n == 2)
        return whole(result(QStringLiteral("instr(%1, %2)").arg(asText(a[0]).sql, asText(a[1]).sql),
                            OraType::Number));
    QStringList list{asText(a[0]).sql, asText(a[1]).sql};
    for (size_t i = 2; i < n; ++i)
        list << asNumber(a[i]).sql;
    return whole(result(callOf(QStringLiteral("ora_instr"), list), OraType::Number));
}

TranslatedExpr Translator::lowerTrimSide(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const size_t n = call.args.size();
    QStringList list{asText(a[0]).sql};
    if (n == 2)
        list << asText(a[1]).sql;
    return result(QStringLiteral("NULLIF(%1, '')").arg(callOf(call.fn.toLower(), list)),
                  OraType::Text);
}

TranslatedExpr Translator::lowerPad(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const size_t n = call.args.size();
    QStringList list{asText(a[0]).sql, asNumber(a[1]).sql};
    if (n == 3)
        list << asText(a[2]).sql;
    return result(callOf(QStringLiteral("ora_") + call.fn.toLower(), list), OraType::Text);
}

TranslatedExpr Translator::lowerReplace(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    QStringList list;
    for (const TranslatedExpr& x : a)
        list << asText(x).sql;
    return result(callOf(QStringLiteral("ora_replace"), list), OraType::Text);
}

TranslatedExpr Translator::lowerTranslate(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    QStringList list;
    for (const TranslatedExpr& x : a)
        list << asText(x).sql;
    return result(callOf(QStringLiteral("ora_translate"), list), OraType::Text);
}

TranslatedExpr Translator::lowerConcat(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return concat(a);
}

TranslatedExpr Translator::lowerChr(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return result(QStringLiteral("NULLIF(char(%1), '')").arg(asNumber(a[0]).sql), OraType::Text);
}

TranslatedExpr Translator::lowerAscii(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return whole(result(QStringLiteral("unicode(%1)").arg(asText(a[0]).sql), OraType::Number));
}

TranslatedExpr Translator::lowerAbs(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const TranslatedExpr x = asNumber(a[0]);
    TranslatedExpr r = result(ordersNatively(x) ? QStringLiteral("abs(%1)").arg(x.sql)
                                                : QStringLiteral("ora_abs(%1)").arg(x.sql),
                              OraType::Number);
    mergeBounds(r, {&x});
    return r;
}

TranslatedExpr Translator::lowerMathOne(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return result(QStringLiteral("ora_%1(%2)").arg(call.fn.toLower(), asNumber(a[0]).sql),
                  OraType::Number);
}

TranslatedExpr Translator::lowerMathTwo(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return result(QStringLiteral("ora_%1(%2, %3)")
                      .arg(call.fn.toLower(), asNumber(a[0]).sql, asNumber(a[1]).sql),
                  OraType::Number);
}

TranslatedExpr Translator::lowerBitand(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return result(QStringLiteral("(CAST(%1 AS INTEGER) & CAST(%2 AS INTEGER))")
                      .arg(asNumber(a[0]).sql, asNumber(a[1]).sql),
                  OraType::Number);
}

TranslatedExpr Translator::lowerRoundTrunc(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const size_t n = call.args.size();
    const QString lower = call.fn.toLower();
    if (a[0].type == OraType::Date) {
        if (n == 1 && call.fn == QLatin1String("TRUNC"))
            return result(QStringLiteral("(%1 - ((%1 % 86400) + 86400) % 86400)").arg(a[0].sql),
                          OraType::Date);
        QStringList list{a[0].sql};
        if (n == 2)
            list << asText(a[1]).sql;
        return result(callOf(QStringLiteral("ora_%1_date").arg(lower), list), OraType::Date);
    }
    const TranslatedExpr x = asNumber(a[0]);
    QStringList list{x.sql};
    qint64 places = 0;
    const bool literalPlaces = n == 1 || intLiteral(asNumber(a[1]), places);
    if (n == 2)
        list << asNumber(a[1]).sql;
    TranslatedExpr r = result(callOf(QStringLiteral("ora_") + lower, list), OraType::Number);
    if (literalPlaces && x.type == OraType::Number && x.intDigits >= 0 && x.scale >= 0) {
        // ROUND may carry into one more digit (9.99 -> 10).
        r.intDigits = x.intDigits + (call.fn == QLatin1String("ROUND") ? 1 : 0);
        r.scale = static_cast<int>(std::clamp<qint64>(places, 0, x.scale));
    }
    return r;
}

TranslatedExpr Translator::lowerToNumber(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const size_t n = call.args.size();
    if (a[0].type == OraType::Number && n == 1)
        return a[0];
    QStringList list{asText(a[0]).sql};
    if (n >= 2)
        list << asText(a[1]).sql;
    if (n >= 3)
        list << asText(a[2]).sql;
    return result(callOf(QStringLiteral("ora_to_number"), list), OraType::Number);
}

TranslatedExpr Translator::lowerToChar(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const size_t n = call.args.size();
    const TranslatedExpr& x = a[0];
    if (x.null)
        return result(QStringLiteral("NULL"), OraType::Text);
    QStringList list{x.sql};
    if (n >= 2)
        list << asText(a[1]).sql;
    if (n >= 3)
        list << asText(a[2]).sql;
    switch (x.type) {
    case OraType::Date:
        return result(callOf(QStringLiteral("ora_date_to_char"), list), OraType::Text);
    case OraType::Number:
        if (n == 1)
            return coerce(x, OraType::Text);
        return result(callOf(QStringLiteral("ora_num_to_char"), list), OraType::Text);
    case OraType::Text:
        if (n == 1)
            return x;
        list[0] = coerce(x, OraType::Number).sql;
        return result(callOf(QStringLiteral("ora_num_to_char"), list), OraType::Text);
    case OraType::Blob:
        inconsistent(OraType::Text, OraType::Blob);
    case OraType::Unknown:
        break;
    }
    return result(callOf(QStringLiteral("ora_to_char"), list), OraType::Text);
}

TranslatedExpr Translator::lowerToDate(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    const size_t n = call.args.size();
    QString x;
    switch (a[0].type) {
    case OraType::Date:
        x = QStringLiteral("ora_date_text(%1)").arg(a[0].sql); // as Oracle: DATE to text first
        break;
    case OraType::Number:
        x = QStringLiteral("ora_num_text(%1)").arg(a[0].sql);
        break;
    case OraType::Blob:
        inconsistent(OraType::Date, OraType::Blob);
    default:
        x = a[0].sql;
        break;
    }
    QStringList list{x};
    if (n >= 2)
        list << asText(a[1]).sql;
    if (n >= 3)
        list << asText(a[2]).sql;
    return result(callOf(QStringLiteral("ora_to_date"), list), OraType::Date);
}

TranslatedExpr Translator::lowerAddMonths(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return result(QStringLiteral("ora_add_months(%1, %2)")
                      .arg(coerce(a[0], OraType::Date).sql, asNumber(a[1]).sql),
                  OraType::Date);
}

TranslatedExpr Translator::lowerLastDay(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return result(QStringLiteral("ora_last_day(%1)").arg(coerce(a[0], OraType::Date).sql),
                  OraType::Date);
}

TranslatedExpr Translator::lowerNextDay(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return result(QStringLiteral("ora_next_day(%1, %2)")
                      .arg(coerce(a[0], OraType::Date).sql, asText(a[1]).sql),
                  OraType::Date);
}

TranslatedExpr Translator::lowerMonthsBetween(const BuiltinCall& call) {
    const std::vector<TranslatedExpr>& a = call.args;
    return result(QStringLiteral("ora_months_between(%1, %2)")
                      .arg(coerce(a[0], OraType::Date).sql, coerce(a[1], OraType::Date).sql),
                  OraType::Number);
}

TranslatedExpr Translator::aggregate(Expr* e, ExprContext& c, const QString& fn) {
    const bool window = e->over != nullptr;
    static const QSet<QString> analyticOnly = {
        QStringLiteral("ROW_NUMBER"),  QStringLiteral("RANK"),       QStringLiteral("DENSE_RANK"),
        QStringLiteral("NTILE"),       QStringLiteral("LAG"),        QStringLiteral("LEAD"),
        QStringLiteral("FIRST_VALUE"), QStringLiteral("LAST_VALUE"), QStringLiteral("PERCENT_RANK"),
        QStringLiteral("CUME_DIST")};
    if (!window && analyticOnly.contains(fn))
        fail(e->pos, 30484, "missing OVER clause for this function");
    if (window && !c.windows)
        fail(e->pos, 30483, "window functions are not allowed here");
    if (!window) {
        if (!c.aggregates)
            fail(e->pos, 934, "group function is not allowed here");
        if (c.inAggregate)
            fail(e->pos, 935, "group function is nested too deeply");
        c.scope->aggregate = true;
        e->ref = 2;
    }
    ExprContext inner = c;
    inner.inAggregate = !window;
    inner.windows = false;
    inner.conj = nullptr;
    if (window)
        inner.aggregates = c.aggregates;
    TranslatedExpr t;
    t.type = OraType::Number;
    const QString distinct = e->distinct ? QStringLiteral("DISTINCT ") : QString();
    auto argCount = [&](size_t lo, size_t hi) {
        if (e->args.size() < lo)
            fail(e->pos, 938, "not enough arguments for function");
        if (e->args.size() > hi)
            fail(e->pos, 939, "too many arguments for function");
    };
    QString call;
    if (fn == QLatin1String("COUNT")) {
        argCount(1, 1);
        t.intDigits = 19;
        t.scale = 0;
        t.narrow = true;
        if (e->args[0]->kind == EK::Star) {
            if (e->distinct)
                fail(e->args[0]->pos, 936, "missing expression");
            call = QStringLiteral("count(*)");
        } else {
            call = QStringLiteral("count(%1%2)").arg(distinct, expr(e->args[0], inner).sql);
        }
    } else if (fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) {
        // Exact sums of NUMBER (SQLite's sum() is binary floating point).
        argCount(1, 1);
        call = QStringLiteral("ora_%1(%2%3)")
                   .arg(fn.toLower(), distinct, asNumber(expr(e->args[0], inner)).sql);
    } else if (fn == QLatin1String("MIN") || fn == QLatin1String("MAX")) {
        argCount(1, 1);
        TranslatedExpr x = expr(e->args[0], inner);
        t = x;
        t.literal = false;
        t.null = false;
        t.numText.clear();
        const bool exact = !window && !ordersNatively(x);
        call = QStringLiteral("%1%2(%3%4)")
                   .arg(exact ? QStringLiteral("ora_") : QString(), fn.toLower(), distinct, x.sql);
    } else if (fn == QLatin1String("ROW_NUMBER") || fn == QLatin1String("RANK") ||
               fn == QLatin1String("DENSE_RANK") || fn == QLatin1String("PERCENT_RANK") ||
               fn == QLatin1String("CUME_DIST")) {
        argCount(0, 0);
        call = fn.toLower() + QStringLiteral("()");
        if (fn != QLatin1String("PERCENT_RANK") && fn != QLatin1String("CUME_DIST")) {
            t.intDigits = 19;
            t.scale = 0;
            t.narrow = true;
        }
    } else if (fn == QLatin1String("NTILE")) {
        argCount(1, 1);
        call = QStringLiteral("ntile(%1)").arg(asNumber(expr(e->args[0], inner)).sql);
    } else if (fn == QLatin1String("LAG") || fn == QLatin1String("LEAD")) {
        argCount(1, 3);
        TranslatedExpr x = expr(e->args[0], inner);
        t.type = x.type;
        QStringList a{x.sql};
        if (e->args.size() > 1)
            a << asNumber(expr(e->args[1], inner)).sql;
        if (e->args.size() > 2)
            a << coerce(expr(e->args[2], inner), x.type).sql;
        call = fn.toLower() + QLatin1Char('(') + a.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else {
        argCount(1, 1);
        TranslatedExpr x = expr(e->args[0], inner);
        t.type = x.type;
        call = fn.toLower() + QLatin1Char('(') + x.sql + QLatin1Char(')');
    }
    t.sql = window ? call + overClause(e->over, c) : call;
    return t;
}

// LISTAGG(value [, delimiter]) WITHIN GROUP (ORDER BY ...): the group's
// values as text in the order asked for (see ora_listagg).
TranslatedExpr Translator::listagg(Expr* e, ExprContext& c) {
    if (e->distinct)
        unimplemented(e->pos, QStringLiteral("LISTAGG (DISTINCT ...)"));
    if (e->over)
        unimplemented(e->over->pos, QStringLiteral("LISTAGG as an analytic function"));
    if (!e->hasWithinGroup)
        fail(e->pos, 2000, "missing WITHIN keyword");
    if (!c.aggregates)
        fail(e->pos, 934, "group function is not allowed here");
    if (c.inAggregate)
        fail(e->pos, 935, "group function is nested too deeply");
    if (e->args.empty())
        fail(e->pos, 938, "not enough arguments for function");
    if (e->args.size() > 2)
        fail(e->pos, 939, "too many arguments for function");
    c.scope->aggregate = true;
    e->ref = 2;
    ExprContext inner = c;
    inner.inAggregate = true;
    inner.windows = false;
    inner.conj = nullptr;
    QStringList args{asText(expr(e->args[0], inner)).sql, e->args.size() > 1
                                                              ? asText(expr(e->args[1], inner)).sql
                                                              : QStringLiteral("NULL")};
    QString order;
    QStringList keys;
    for (const OrderItem& o : e->withinGroup) {
        const TranslatedExpr k = expr(o.expr, inner);
        keys << (ordersNatively(k) ? k.sql : QStringLiteral("ora_num_key(%1)").arg(k.sql));
        order += QLatin1Char(o.desc ? 'D' : 'A');
        order += QLatin1Char(o.nulls == 1 || (o.nulls == 0 && o.desc) ? 'F' : 'L');
    }
    args << literal(order) << keys;
    return result(callOf(QStringLiteral("ora_listagg"), args), OraType::Text);
}

TranslatedExpr Translator::decode(Expr* e, ExprContext& c) {
    if (e->args.size() < 3)
        fail(e->pos, 938, "not enough arguments for function");
    if (e->args.size() > 255)
        fail(e->pos, 939, "too many arguments for function");
    TranslatedExpr x = expr(e->args[0], c);
    std::vector<TranslatedExpr> searches, results;
    TranslatedExpr def;
    bool hasDefault = false;
    size_t i = 1;
    for (; i + 1 < e->args.size(); i += 2) {
        searches.push_back(expr(e->args[i], c));
        results.push_back(expr(e->args[i + 1], c));
    }
    if (i < e->args.size()) {
        def = expr(e->args[i], c);
        hasDefault = true;
    }
    // Compared as the first search value's type; the result has the first
    // result's type, text when that one is null.
    OraType ct =
        searches[0].null || searches[0].type == OraType::Unknown ? x.type : searches[0].type;
    comparisonType(x, ofType(ct));
    OraType rt = results[0].null ? OraType::Text : results[0].type;
    bool literalSearches = true;
    for (const TranslatedExpr& s : searches)
        literalSearches = literalSearches && s.literal && !s.null;
    QString sql = QStringLiteral("(CASE");
    const TranslatedExpr xc = coerce(x, ct);
    if (literalSearches)
        sql += QLatin1Char(' ') + xc.sql;
    for (size_t k = 0; k < searches.size(); ++k) {
        comparisonType(x, searches[k]);
        const TranslatedExpr s = coerce(searches[k], ct);
        QString cond;
        if (literalSearches)
            cond = s.sql;
        else if (s.null)
            cond = QStringLiteral("%1 IS NULL").arg(xc.sql);
        else
            cond = QStringLiteral("%1 IS %2").arg(xc.sql, s.sql);
        sql +=
            QStringLiteral(" WHEN ") + cond + QStringLiteral(" THEN ") + coerce(results[k], rt).sql;
    }
    if (hasDefault)
        sql += QStringLiteral(" ELSE ") + coerce(def, rt).sql;
    sql += QStringLiteral(" END)");
    TranslatedExpr t;
    t.sql = sql;
    t.type = rt;
    std::vector<TranslatedExpr> values;
    for (const TranslatedExpr& r : results)
        values.push_back(coerce(r, rt));
    if (hasDefault)
        values.push_back(coerce(def, rt));
    std::vector<const TranslatedExpr*> parts;
    for (const TranslatedExpr& v : values)
        parts.push_back(&v);
    mergeBounds(t, parts);
    return t;
}

QString Translator::overClause(Over* o, ExprContext& c) {
    ExprContext inner = c;
    inner.windows = false;
    inner.conj = nullptr;
    QStringList parts;
    if (!o->partitionBy.empty()) {
        QStringList p;
        for (Expr* x : o->partitionBy)
            p << expr(x, inner).sql;
        parts << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
    }
    if (!o->orderBy.empty()) {
        QStringList p;
        for (const OrderItem& item : o->orderBy)
            p << expr(item.expr, inner).sql + orderSuffix(item);
        parts << QStringLiteral("ORDER BY ") + p.join(QStringLiteral(", "));
    }
    if (!o->frame.isEmpty())
        parts << o->frame;
    return QStringLiteral(" OVER (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace ora::translation
