// Named parameters: where they are found in a text, how a query holds them
// across SQL changes, and how their values reach the engine.
#include "DbFixture.h"
#include "TimeZones.h"
#include "db/Query.h"
#include "db/SqlParams.h"

#include <QStringList>

using namespace dbtest;
using db::TParam;

namespace {

struct ScanCase {
    const char* label;
    const char* sql;
    const char* expected; // names found, comma-separated
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.label;
}

class FindSqlParamsTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FindSqlParamsTest, FindsParametersOnlyInPlainText) {
    const ScanCase& c = GetParam();
    QStringList names;
    for (const db::SqlParamRef& ref : db::FindSqlParams(QString::fromUtf8(c.sql)))
        names << ref.name;
    EXPECT_EQ(names.join(','), QString::fromUtf8(c.expected)) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FindSqlParamsTest,
    ::testing::Values(
        ScanCase{"repeated_names", "select * from t where a = :EMPRESA and b = :empresa",
                 "EMPRESA,empresa"},
        ScanCase{"numbered", "select * from t where a=:1", "1"},
        ScanCase{"accented", "where x = :Descrição_Agente)", "Descrição_Agente"},
        ScanCase{"dollar_and_hash", "where a = :A$1#b + 1", "A$1#b"},
        ScanCase{"string_literals", "select ':NOT_ME', 'it''s :NOR_ME' from t where a = :YES",
                 "YES"},
        ScanCase{"quoted_identifier", "select \"col:x\" from t where a = :YES", "YES"},
        ScanCase{"line_comment", "select 1 -- :COMMENTED\r\n from t where a = :AFTER", "AFTER"},
        ScanCase{"block_comment", "select 1 /* :COMMENTED\n :TOO */ from t where a = :AFTER",
                 "AFTER"},
        ScanCase{"assignment", "begin x := :VALUE; end;", "VALUE"},
        ScanCase{"double_colon_and_lone_colon", "select a::int, b : c from t", ""},
        ScanCase{"time_in_literal", "select '12:30' from dual", ""},
        ScanCase{"unterminated_literal", "select 'unterminated :NOT_ME", ""},
        ScanCase{"unterminated_comment", "select 1 /* unterminated :NOT_ME", ""},
        ScanCase{"adjacent", "select :A||:B from dual", "A,B"}));

TEST(FindSqlParams, GivesPositionsOfTheColonAndName) {
    const QString sql = QStringLiteral("a = :P1 or b = :P1");
    const auto refs = db::FindSqlParams(sql);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(sql.mid(refs[0].position, refs[0].length), QStringLiteral(":P1"));
    EXPECT_EQ(refs[1].position, 15);
}

TEST(QueryParams, ARepeatedNameIsOneParameterWhateverItsCase) {
    db::TQuery q;
    q.SQL().Add(QStringLiteral("select :Empresa, :B from t"));
    q.SQL().Add(QStringLiteral("where a = :EMPRESA or c = :empresa"));
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.Params(0).Name(), QStringLiteral("Empresa")) << "first spelling is kept";
    EXPECT_EQ(&q.ParamByName(QStringLiteral("EMPRESA")), &q.Params(0));
    EXPECT_EQ(q.FindParam(QStringLiteral("nothing")), nullptr);
}

TEST(QueryParams, ChangingTheSqlKeepsValuesOfParametersThatKeepTheirName) {
    db::TQuery q;
    q.SQL().Add(QStringLiteral("select * from t where a = :KEEP and b = :GONE"));
    TParam& keep = q.ParamByName(QStringLiteral("KEEP"));
    keep.SetAsFloat(12.5);
    q.ParamByName(QStringLiteral("GONE")).SetAsString(QStringLiteral("x"));

    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("select * from t where b = :NEW and a = :keep"));
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.Params(0).Name(), QStringLiteral("NEW"));
    EXPECT_TRUE(q.Params(0).IsNull());
    EXPECT_EQ(q.Params(0).DataType(), db::FieldType::Unknown);
    EXPECT_EQ(&q.ParamByName(QStringLiteral("KEEP")), &keep) << "same object, references stay good";
    EXPECT_EQ(keep.DataType(), db::FieldType::Float);
    EXPECT_DOUBLE_EQ(keep.AsFloat(), 12.5);
    EXPECT_EQ(q.FindParam(QStringLiteral("GONE")), nullptr);
}

TEST(QueryParams, AnUnknownNameIsAClearError) {
    db::TQuery q;
    q.SQL().Add(QStringLiteral("select * from t where a = :A"));
    const QString message = DatabaseErrorOf([&] { q.ParamByName(QStringLiteral("EMPRSA")); });
    EXPECT_EQ(message, QStringLiteral("Parameter 'EMPRSA' not found"));
}

TEST(QueryParams, ValueConversionsWithTheModuleSeparators) {
    TParam p(QStringLiteral("P"));
    p.SetAsFloat(1234.5);
    EXPECT_EQ(p.AsString(), QStringLiteral("1234,5"));
    p.SetAsDate(QDate(2024, 3, 5));
    EXPECT_EQ(p.AsString(), QStringLiteral("05/03/2024"));
    p.SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(p.AsString(), QStringLiteral("05/03/2024 14:07:09"));
    p.SetAsString(QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(p.AsFloat(), 12.5);
    p.SetAsString(QStringLiteral("abc"));
    EXPECT_EQ(DatabaseErrorOf([&] { p.AsFloat(); }),
              QStringLiteral("Parameter 'P': 'abc' is not a valid number"));
    p.Clear();
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(p.AsString(), QString());
    EXPECT_EQ(p.DataType(), db::FieldType::String) << "clearing keeps the type";

    TParam untyped(QStringLiteral("U"));
    untyped.SetValue(QVariant(7));
    EXPECT_EQ(untyped.DataType(), db::FieldType::Integer);
    untyped.SetValue(QVariant(QStringLiteral("8")));
    EXPECT_EQ(untyped.DataType(), db::FieldType::Integer) << "a known type stays";
}

class BoundValues : public ::testing::Test {
protected:
    void SetUp() override {
        file.Exec(QStringLiteral("create table t (n NUMBER, d DATE, s VARCHAR2(20))"));
        database = MakeDatabase(file);
    }
    // The value the engine got for :P, read back with typeof.
    QString bound(const std::function<void(TParam&)>& set,
                  const char* expr = "typeof(:P) || ':' || :P") {
        db::TQuery q;
        q.SetDatabaseName(QStringLiteral("data_base"));
        q.SQL().Add(QStringLiteral("select %1 as R").arg(QLatin1String(expr)));
        set(q.ParamByName(QStringLiteral("P")));
        q.Open();
        return q.Fields(0).IsNull() ? QStringLiteral("NULL") : q.Fields(0).AsString();
    }
    TempDatabase file;
    std::unique_ptr<db::TDatabase> database;
};

TEST_F(BoundValues, EachTypeReachesTheEngineAsItsStorageClass) {
    EXPECT_EQ(bound([](TParam& p) { p.SetAsFloat(2.5); }), QStringLiteral("real:2.5"));
    EXPECT_EQ(bound([](TParam& p) { p.SetAsInteger(-7); }), QStringLiteral("integer:-7"));
    EXPECT_EQ(bound([](TParam& p) { p.SetAsString(QStringLiteral("ação")); }),
              QStringLiteral("text:ação"));
    // Dates travel as wall-clock seconds: 2024-03-05 00:00:00 and 14:07:09.
    EXPECT_EQ(bound([](TParam& p) { p.SetAsDate(QDate(2024, 3, 5)); }),
              QStringLiteral("integer:1709596800"));
    EXPECT_EQ(bound([](TParam& p) {
                  p.SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime));
              }),
              QStringLiteral("integer:1709647629"));
    EXPECT_EQ(bound([](TParam& p) { p.SetValue(QByteArray("\x01\x00", 2)); }, "typeof(:P)"),
              QStringLiteral("blob"));
}

TEST_F(BoundValues, ValuesAreConvertedToTheParameterType) {
    EXPECT_EQ(bound([](TParam& p) {
                  p.SetDataType(db::FieldType::Float);
                  p.SetValue(QStringLiteral("12,5"));
              }),
              QStringLiteral("real:12.5"));
    EXPECT_EQ(bound([](TParam& p) {
                  p.SetDataType(db::FieldType::String);
                  p.SetValue(2.5);
              }),
              QStringLiteral("text:2,5"));
    EXPECT_EQ(bound([](TParam& p) {
                  p.SetDataType(db::FieldType::Date);
                  p.SetValue(QStringLiteral("05/03/2024"));
              }),
              QStringLiteral("integer:1709596800"));
    EXPECT_EQ(bound([](TParam& p) {
                  p.SetDataType(db::FieldType::Date);
                  p.SetValue(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
              }),
              QStringLiteral("integer:1709596800"))
        << "a Date parameter drops the time of day";
    EXPECT_EQ(bound([](TParam& p) {
                  p.SetAsFloat(1);
                  p.Clear();
              }),
              QStringLiteral("NULL"));
}

// A date reaches the engine as the wall clock it shows, whatever the machine's
// zone: also a local midnight the zone skipped (America/Sao_Paulo, 2018-11-04
// 00:00, which Qt holds as not valid) and an hour it had twice.
TEST_F(BoundValues, DatesBindAsTheirWallClockInEveryZone) {
    const struct {
        const char* label;
        std::function<void(TParam&)> set;
        const char* expected;
    } cases[] = {
        {"local midnight",
         [](TParam& p) { p.SetAsDateTime(QDateTime(QDate(2018, 11, 4), QTime(0, 0))); },
         "integer:1541289600"},
        {"local half past midnight",
         [](TParam& p) { p.SetAsDateTime(QDateTime(QDate(2018, 11, 4), QTime(0, 30))); },
         "integer:1541291400"},
        {"date", [](TParam& p) { p.SetAsDate(QDate(2018, 11, 4)); }, "integer:1541289600"},
        {"local time as a Date parameter",
         [](TParam& p) {
             p.SetDataType(db::FieldType::Date);
             p.SetValue(QDateTime(QDate(2018, 11, 4), QTime(0, 30)));
         },
         "integer:1541289600"},
        {"text as a DateTime parameter",
         [](TParam& p) {
             p.SetDataType(db::FieldType::DateTime);
             p.SetValue(QStringLiteral("04/11/2018 00:30"));
         },
         "integer:1541291400"},
        {"the hour that came twice",
         [](TParam& p) { p.SetAsDateTime(QDateTime(QDate(2019, 2, 16), QTime(23, 30))); },
         "integer:1550359800"},
    };
    for (const char* zone : kTestTimeZones) {
        ScopedTimeZone tz(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << zone << ": " << c.label);
            EXPECT_EQ(bound(c.set), QString::fromUtf8(c.expected));
        }
    }
}

TEST_F(BoundValues, BadValuesNameTheParameterAndLeaveTheQueryUsable) {
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("select :P + 1 as R"));
    struct Bad {
        std::function<void(TParam&)> set;
        const char* message;
    };
    const Bad cases[] = {
        {[](TParam&) {}, "No value for parameter 'P'"},
        {[](TParam& p) {
             p.SetDataType(db::FieldType::Float);
             p.SetValue(QStringLiteral("1.5"));
         },
         "Parameter 'P': '1.5' is not a valid number"},
        {[](TParam& p) {
             p.SetDataType(db::FieldType::Integer);
             p.SetValue(2.5);
         },
         "Parameter 'P': '2,5' is not a valid whole number"},
        {[](TParam& p) {
             p.SetDataType(db::FieldType::DateTime);
             p.SetValue(QStringLiteral("31/02/2024"));
         },
         "Parameter 'P': '31/02/2024' is not a valid date"},
        {[](TParam& p) {
             p.SetDataType(db::FieldType::Float);
             p.SetValue(QDate(2024, 1, 1));
         },
         "Parameter 'P': the value is not a number"},
    };
    for (const Bad& c : cases) {
        TParam& p = q.ParamByName(QStringLiteral("P"));
        p = TParam(QStringLiteral("P"));
        c.set(p);
        EXPECT_EQ(DatabaseErrorOf([&] { q.Open(); }), QString::fromUtf8(c.message));
        EXPECT_FALSE(q.Active());
    }
    q.ParamByName(QStringLiteral("P")).SetAsInteger(41);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 42);
}

TEST_F(BoundValues, OneValueServesEveryOccurrence) {
    file.Exec(QStringLiteral("insert into t (n, s) values (1, 'a'), (2, 'b'), (3, 'c')"));
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("select count(*) as C, :n * 10 as TEN from t"));
    q.SQL().Add(QStringLiteral("where n >= :N and n <= :n + 1 and ':N' <> s"));
    q.ParamByName(QStringLiteral("n")).SetAsInteger(2);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("C")).AsInteger(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TEN")).AsInteger(), 20);
}

} // namespace
