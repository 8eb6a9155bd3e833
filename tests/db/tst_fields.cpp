// Fields: order, names, types from declared column types, conversions, and
// values of every size surviving the row store.
#include "DbFixture.h"
#include "db/Query.h"

#include <cmath>
#include <limits>

using namespace dbtest;
using db::FieldType;

namespace {

class Fields : public ::testing::Test {
protected:
    void SetUp() override { database = MakeDatabase(file); }
    db::TQuery& open(const QString& sql) {
        q.Close();
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(sql);
        q.Open();
        return q;
    }
    TempDatabase file;
    std::unique_ptr<db::TDatabase> database;
    db::TQuery q;
};

TEST_F(Fields, ComeInSelectListOrderWithTheServersNames) {
    file.Exec(QStringLiteral("create table agente (codigo INTEGER, nome TEXT)"));
    open(QStringLiteral("select nome as Observacao, codigo, 1 as \"Descrição_Agente\", "
                        "2 as \"DESCRIÇÃO_AGENTE\" from agente"));
    ASSERT_EQ(q.FieldCount(), 4);
    const QStringList expected{QStringLiteral("Observacao"), QStringLiteral("codigo"),
                               QStringLiteral("Descrição_Agente"),
                               QStringLiteral("DESCRIÇÃO_AGENTE")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.Fields(i).FieldName(), expected[i]);
        EXPECT_EQ(q.Fields(i).Index(), i);
    }
    EXPECT_THROW(q.Fields(4), EDatabaseError);
}

TEST_F(Fields, ByNameIgnoresLetterCaseAccentedLettersToo) {
    open(QStringLiteral("select 'x' as \"DESCRIÇÃO_AGENTE\", 'y' as \"Órgão\", 'z' as PESO"));
    struct Lookup {
        const char* name;
        int index; // -1: not found
    };
    const Lookup lookups[] = {
        {"Descrição_Agente", 0},
        {"descrição_agente", 0},
        {"DESCRIÇÃO_AGENTE", 0},
        {"DESCRICAO_AGENTE", -1},
        {"órgão", 1},
        {"ÓRGÃO", 1},
        {"peso", 2},
        {"PES", -1},
    };
    for (const Lookup& l : lookups) {
        db::TField* f = q.FindField(QString::fromUtf8(l.name));
        if (l.index < 0) {
            EXPECT_EQ(f, nullptr) << l.name;
            EXPECT_EQ(DatabaseErrorOf([&] { q.FieldByName(QString::fromUtf8(l.name)); }),
                      QStringLiteral("Field '%1' not found").arg(QString::fromUtf8(l.name)));
        } else {
            ASSERT_NE(f, nullptr) << l.name;
            EXPECT_EQ(f->Index(), l.index) << l.name;
        }
    }
}

TEST_F(Fields, TypesComeFromDeclaredTypesElseFromTheValue) {
    file.Exec(QStringLiteral(
        "create table typed (i INTEGER, r REAL, f FLOAT, dbl DOUBLE, num NUMBER(10,2), nm NUMERIC, "
        "dec DECIMAL(5), t TEXT, c CHAR(3), v VARCHAR(9), v2 VARCHAR2(40), cl CLOB, d DATE, "
        "dt DATETIME, ts TIMESTAMP, b BLOB, odd WHATEVER);"
        "insert into typed values (1, 1, 1, 1, 1, 1, 1, 't', 'c', 'v', 'v2', 'cl', 0, 0, 0, x'00', "
        "'o');"
        "create view typed_view as select * from typed;"));
    const FieldType declared[] = {
        FieldType::Integer,  FieldType::Float,    FieldType::Float,    FieldType::Float,
        FieldType::Float,    FieldType::Float,    FieldType::Float,    FieldType::String,
        FieldType::String,   FieldType::String,   FieldType::String,   FieldType::String,
        FieldType::DateTime, FieldType::DateTime, FieldType::DateTime, FieldType::Blob,
        FieldType::String, // undeclared kind: the value's storage class
    };
    for (const char* source : {"typed", "typed_view"}) {
        open(QStringLiteral("select * from %1").arg(QLatin1String(source)));
        ASSERT_EQ(q.FieldCount(), 17);
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(q.Fields(i).DataType(), declared[i])
                << source << " " << q.Fields(i).FieldName().toStdString();
    }

    open(QStringLiteral("select count(*), 1.5, 'x', x'01', null, max(d) from typed"));
    const FieldType byValue[] = {FieldType::Integer, FieldType::Float,  FieldType::String,
                                 FieldType::Blob,    FieldType::String, FieldType::Integer};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(q.Fields(i).DataType(), byValue[i]) << i;
}

TEST_F(Fields, ConvertWithTheModuleFormats) {
    file.Exec(
        QStringLiteral("create table v (w NUMBER, q INTEGER, d DATE, s VARCHAR2(20), n NUMBER);"
                       // 2024-03-05 14:07:09 and 2024-03-05 00:00:00 as wall-clock seconds
                       "insert into v values (1234.5, 42, 1709647629, '12,5', null);"
                       "insert into v values (3, -7, 1709596800, 'abc', null);"));
    open(QStringLiteral("select w, q, d, s, n from v"));
    db::TField& w = q.FieldByName(QStringLiteral("W"));
    db::TField& i = q.FieldByName(QStringLiteral("Q"));
    db::TField& d = q.FieldByName(QStringLiteral("D"));
    db::TField& s = q.FieldByName(QStringLiteral("S"));
    db::TField& n = q.FieldByName(QStringLiteral("N"));

    EXPECT_EQ(w.AsString(), QStringLiteral("1234,5"));
    EXPECT_EQ(w.AsInteger(), 1235) << "rounds";
    EXPECT_EQ(w.AsVariant().typeId(), QMetaType::Double);
    EXPECT_EQ(i.AsString(), QStringLiteral("42"));
    EXPECT_DOUBLE_EQ(i.AsFloat(), 42);
    EXPECT_EQ(d.AsString(), QStringLiteral("05/03/2024 14:07:09"));
    EXPECT_EQ(d.AsDateTime(), db::WallClock(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(d.AsVariant().toDateTime(), d.AsDateTime());
    EXPECT_DOUBLE_EQ(s.AsFloat(), 12.5);
    EXPECT_TRUE(n.IsNull());
    EXPECT_EQ(n.AsString(), QString());
    EXPECT_EQ(n.AsFloat(), 0);
    EXPECT_FALSE(n.AsVariant().isValid());
    EXPECT_FALSE(n.AsDateTime().isValid());

    q.FetchUpTo(2);
    w.SetDisplayFormat(QStringLiteral("0.000"));
    EXPECT_EQ(w.DisplayText(), QStringLiteral("1234,500"));
    EXPECT_EQ(q.CellText(1, 0), QStringLiteral("3,000"));
    d.SetDisplayFormat(QStringLiteral("dd/mm/yy"));
    EXPECT_EQ(q.CellText(1, 2), QStringLiteral("05/03/24"));
    EXPECT_EQ(i.DisplayText(), QStringLiteral("42"));

    q.Next();
    EXPECT_EQ(d.AsString(), QStringLiteral("05/03/2024")) << "midnight shows the date only";
    EXPECT_EQ(w.AsVariant(), QVariant(3.0)) << "whole numbers of a NUMBER column are floats";
    EXPECT_EQ(DatabaseErrorOf([&] { s.AsFloat(); }),
              QStringLiteral("Field 's': 'abc' is not a valid number"));
    EXPECT_EQ(DatabaseErrorOf([&] { s.AsInteger(); }),
              QStringLiteral("Field 's': 'abc' is not a valid whole number"));
    EXPECT_EQ(DatabaseErrorOf([&] { s.AsDateTime(); }),
              QStringLiteral("Field 's': 'abc' is not a valid date"));
    EXPECT_EQ(DatabaseErrorOf([&] { i.AsDateTime(); }),
              QStringLiteral("Field 'q': the value is not a date"));
    EXPECT_EQ(DatabaseErrorOf([&] { d.AsFloat(); }),
              QStringLiteral("Field 'd': the value is not a number"));
}

TEST_F(Fields, TextsKeptByTheCallerStayIntactWhileTheWalkGoesOn) {
    // Repeated texts, texts that only share a start, UTF-8 beside its ASCII
    // look-alike, empty ones: each row reads as its own.
    const QStringList texts{QStringLiteral("abc"),
                            QStringLiteral("abc"),
                            QStringLiteral("ab"),
                            QStringLiteral("abcd"),
                            QStringLiteral("abc"),
                            QStringLiteral("ação"),
                            QStringLiteral("ação"),
                            QStringLiteral("acao"),
                            QString(),
                            QString(),
                            QStringLiteral("k"),
                            QStringLiteral("k")};
    QString inserts = QStringLiteral("create table names (s TEXT);");
    for (const QString& t : texts)
        inserts += QStringLiteral("insert into names values ('%1');").arg(t);
    file.Exec(inserts);
    open(QStringLiteral("select s from names order by rowid"));
    QStringList kept;
    QString held;
    for (; !q.Eof(); q.Next()) {
        kept << q.Fields(0).AsString();
        if (q.RecNo() == 1)
            held = q.Fields(0).AsString();
        const QString again = q.Fields(0).AsString();
        EXPECT_EQ(again, kept.last());
        // A caller that changes its copy changes nothing the next read gives.
        QString changed = q.Fields(0).AsString();
        changed.append(QLatin1Char('!'));
    }
    EXPECT_EQ(kept, texts);
    EXPECT_EQ(held, QStringLiteral("abc"));
}

TEST_F(Fields, TextsThatDifferInOneByteReadAsTheirOwn) {
    // For every length up to past the longest text a field compares with the
    // one before, rows that differ from their neighbours in one byte, at
    // each position in turn.
    file.Exec(QStringLiteral("create table names (s TEXT)"));
    QStringList texts;
    for (int n = 1; n <= 33; ++n) {
        const QString same(n, QLatin1Char('a'));
        for (int at = 0; at < n; ++at) {
            QString other = same;
            other[at] = QLatin1Char('b');
            texts << same << other;
        }
    }
    QString inserts = QStringLiteral("begin;");
    for (const QString& t : texts)
        inserts += QStringLiteral("insert into names values ('%1');").arg(t);
    inserts += QStringLiteral("commit;");
    file.Exec(inserts);
    open(QStringLiteral("select s from names order by rowid"));
    QStringList read;
    for (; !q.Eof(); q.Next())
        read << q.Fields(0).AsString();
    EXPECT_EQ(read, texts);
}

TEST_F(Fields, DateTimesReadRowAfterRowAreTheirOwn) {
    // Repeated and changing values, the epoch first (where a field starts),
    // before 1970, and beyond any calendar; copies kept by the caller.
    const qint64 seconds[] = {0,          0,         60,           -1, -1, 1711929599,
                              1711929599, 0,         -62135596800, // 01/01/0001
                              1LL << 41,  1LL << 41, 253402300799, 0};
    file.Exec(QStringLiteral("create table d (d DATE)"));
    QString inserts;
    for (const qint64 s : seconds)
        inserts += QStringLiteral("insert into d values (%1);").arg(s);
    file.Exec(inserts);
    open(QStringLiteral("select d from d order by rowid"));
    QList<QDateTime> kept;
    for (; !q.Eof(); q.Next()) {
        const QDateTime value = q.Fields(0).AsDateTime();
        const qint64 expected = seconds[kept.size()];
        EXPECT_EQ(value, db::WallClockFromSeconds(expected)) << expected;
        EXPECT_EQ(value.timeSpec(), Qt::UTC) << expected;
        EXPECT_EQ(db::WallClockSeconds(value), expected);
        kept << value;
    }
    ASSERT_EQ(kept.size(), static_cast<qsizetype>(std::size(seconds)));
    for (qsizetype i = 0; i < kept.size(); ++i)
        EXPECT_EQ(db::WallClockSeconds(kept[i]), seconds[i]) << i;
}

TEST_F(Fields, DateColumnsTakeNumbersAsSecondsAndTextsInTheShortDateFormat) {
    file.Exec(
        QStringLiteral("create table d (d DATE);"
                       "insert into d values (-86400.4), (253402300799), ('05/03/2024 10:30');"));
    open(QStringLiteral("select d from d"));
    EXPECT_EQ(q.Fields(0).AsDateTime(), db::WallClock(QDate(1969, 12, 31)))
        << "rounded to the second";
    q.Next();
    EXPECT_EQ(q.Fields(0).AsDateTime(), db::WallClock(QDate(9999, 12, 31), QTime(23, 59, 59)));
    q.Next();
    EXPECT_EQ(q.Fields(0).AsDateTime(), db::WallClock(QDate(2024, 3, 5), QTime(10, 30)));
}

TEST_F(Fields, ValuesOfEverySizeSurviveTheRowStore) {
    const qint64 wholes[] = {0,
                             -1,
                             127,
                             -128,
                             128,
                             -129,
                             32767,
                             -32768,
                             32768,
                             2147483647,
                             -2147483648LL,
                             2147483648LL,
                             std::numeric_limits<qint64>::max(),
                             std::numeric_limits<qint64>::min()};
    const QString texts[] = {QString(), QStringLiteral("ação – ü 中文 😀"),
                             QString(127, QLatin1Char('x')), QString(128, QLatin1Char('y')),
                             QString(70000, QLatin1Char('z'))};
    file.Exec(QStringLiteral("create table cells (w INTEGER, f REAL, t TEXT, b BLOB)"));
    QString inserts;
    int rows = 0;
    for (const qint64 w : wholes) {
        const QString text = texts[rows % 5];
        inserts +=
            QStringLiteral("insert into cells values (%1, %2, %3, %4);")
                .arg(w)
                .arg(rows % 3 == 0 ? QStringLiteral("null") : QString::number(w * 0.5, 'g', 17))
                .arg(text.isNull() ? QStringLiteral("''")
                                   : QLatin1Char('\'') + text + QLatin1Char('\''))
                .arg(rows % 2 ? QStringLiteral("x'00ff0001'") : QStringLiteral("null"));
        ++rows;
    }
    file.Exec(inserts);
    open(QStringLiteral("select w, f, t, b from cells order by rowid"));
    auto check = [&](int r) {
        const qint64 w = wholes[r];
        EXPECT_EQ(q.Fields(0).AsInteger(), w) << r;
        EXPECT_EQ(q.CellValue(r, 0), QVariant(static_cast<qlonglong>(w))) << r;
        if (r % 3 == 0)
            EXPECT_TRUE(q.Fields(1).IsNull()) << r;
        else
            EXPECT_DOUBLE_EQ(q.Fields(1).AsFloat(), w * 0.5) << r;
        EXPECT_EQ(q.Fields(2).AsString(), texts[r % 5].isNull() ? QString() : texts[r % 5]) << r;
        EXPECT_FALSE(q.Fields(2).IsNull()) << "an empty text is not NULL here";
        if (r % 2)
            EXPECT_EQ(q.Fields(3).AsBytes(), QByteArray("\x00\xff\x00\x01", 4)) << r;
        else
            EXPECT_TRUE(q.Fields(3).IsNull()) << r;
    };
    // Forward, each row read as it arrives; once again after the rows after
    // it were fetched ahead.
    for (int r = 0; r < rows; ++r, q.Next()) {
        check(r);
        if (r == 5) {
            q.FetchUpTo(rows);
            check(r);
        }
    }
    EXPECT_EQ(q.RecordCount(), rows);
    // Backwards, so every row is read from the store, not as it arrives.
    q.Last();
    for (int r = rows - 1; r >= 0; --r, q.Prior())
        check(r);
}

} // namespace

namespace {

TEST(WallClock, IgnoresTheTimeSpecAndRoundTrips) {
    struct Case {
        QDate date;
        QTime time;
        qint64 seconds;
    };
    const Case cases[] = {
        {QDate(1970, 1, 1), QTime(0, 0), 0},
        {QDate(2024, 3, 31), QTime(23, 59, 59), 1711929599},
        {QDate(1969, 12, 31), QTime(23, 59, 59), -1},
        {QDate(1900, 1, 1), QTime(12, 0), -2208945600},
    };
    for (const Case& c : cases) {
        for (const QDateTime& in :
             {QDateTime(c.date, c.time, Qt::UTC), QDateTime(c.date, c.time, Qt::LocalTime),
              QDateTime(c.date, c.time, Qt::OffsetFromUTC, -3 * 3600)}) {
            EXPECT_EQ(db::WallClockSeconds(in), c.seconds)
                << c.date.toString(Qt::ISODate).toStdString();
        }
        const QDateTime back = db::WallClockFromSeconds(c.seconds);
        EXPECT_EQ(back.date(), c.date);
        EXPECT_EQ(back.time(), c.time);
    }
    EXPECT_EQ(db::WallClockSeconds(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 999))), 1704067200)
        << "milliseconds are dropped";
    EXPECT_EQ(db::WallClockSeconds(QDateTime()), 0);
}

} // namespace
