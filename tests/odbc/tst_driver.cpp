// The ODBC driver through a real driver manager and a real ODBC driver
// (unixODBC and the SQLite ODBC driver), statements passed through as they
// are written: connecting, binding, every field type, a million rows with
// flat memory, errors with their codes, a database that disappears or is
// locked while rows are being fetched.
#include "DbFixture.h"
#include "OdbcDataSources.h"
#include "TimeZones.h"
#include "db/OdbcDriver.h"
#include "db/Query.h"

#include <QFile>
#include <QRandomGenerator>
#include <clocale>
#include <fstream>
#include <locale.h>
#include <sqlite3.h>
#include <string>

using namespace dbtest;
using db::FieldType;

namespace {

StringList logon(const QString& server, const QString& password = QString()) {
    StringList params{QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=tester")};
    if (!password.isNull())
        params.Add(QStringLiteral("PASSWORD=") + password);
    return params;
}

std::unique_ptr<db::Connection> connect(const QString& server,
                                        const QString& password = QString()) {
    return db::FindDriver(QStringLiteral("ODBC"))->Connect(logon(server, password));
}

// "Odbc_Base" through the ODBC driver on a file, self-opening.
std::unique_ptr<db::TDatabase> odbcDatabase(const QString& file, int timeoutMs = 2000) {
    auto database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Odbc_Base"));
    database->SetDriverName(QStringLiteral("ODBC"));
    database->Params().Assign(logon(odbc_test::ConnectionString(file, false, timeoutMs)));
    return database;
}

std::unique_ptr<db::TQuery> query(const QString& sql) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName(QStringLiteral("Odbc_Base"));
    q->SQL().Add(sql);
    return q;
}

// Counts rows and keeps nothing of them.
class RowCounter : public db::RowSink {
public:
    qint64 cells = 0;
    qint64 checksum = 0;
    void AddNull() override { ++cells; }
    void AddInteger(qint64 v) override {
        ++cells;
        checksum += v;
    }
    void AddFloat(double) override { ++cells; }
    void AddText(const char*, qsizetype bytes) override {
        ++cells;
        checksum += bytes;
    }
    void AddDateTime(qint64) override { ++cells; }
    void AddBlob(const void*, qsizetype) override { ++cells; }
};

// Keeps the cells of the rows it is given.
class CellValues : public db::RowSink {
public:
    QVariantList values;
    void AddNull() override { values << QVariant(); }
    void AddInteger(qint64 v) override { values << QVariant(v); }
    void AddFloat(double v) override { values << v; }
    void AddText(const char* utf8, qsizetype bytes) override {
        values << QString::fromUtf8(utf8, bytes);
    }
    void AddDateTime(qint64 seconds) override { values << db::WallClockFromSeconds(seconds); }
    void AddBlob(const void* data, qsizetype bytes) override {
        values << QByteArray(static_cast<const char*>(data), bytes);
    }
};

double statusMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0;
}

// Fills a table of `rows` rows through SQLite directly: ID, a number, a text
// of about 40 bytes and a timestamp.
void fillRows(const TempDatabase& file, int rows) {
    file.Exec(
        QStringLiteral(
            "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
            "CREATE TABLE ITEM (ID INTEGER, PESO DOUBLE, NOME VARCHAR(60), DATA TIMESTAMP);"
            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1)"
            " INSERT INTO ITEM SELECT I, I * 0.25, printf('PRODUTO %08d CAIXA 18 KG LOTE %06d', "
            "I, I % 997), '2024-03-01 10:00:00' FROM N;")
            .arg(rows));
}

} // namespace

TEST(OdbcDriver, ConnectsByDsnOrConnectionStringWithTheLogonsUserAndPassword) {
    odbc_test::Folder();
    // The DSN's file, with a table only it has.
    QFile::remove(odbc_test::PlainDsnFile());
    {
        auto c = connect(QString::fromLatin1(odbc_test::kPlainDsn));
        auto create = c->Prepare(QStringLiteral("CREATE TABLE ONLY_HERE (X INTEGER)"));
        create->Execute({}, db::ExecuteFor::Command);
    }
    const TempDatabase other;
    for (const QString& server :
         {QString::fromLatin1(odbc_test::kPlainDsn),
          QStringLiteral("DSN=%1;").arg(QLatin1String(odbc_test::kPlainDsn)),
          QStringLiteral("DSN=%1;UID=someone;PWD=written-here")
              .arg(QLatin1String(odbc_test::kPlainDsn)),
          odbc_test::ConnectionString(odbc_test::PlainDsnFile())}) {
        SCOPED_TRACE(server.toStdString());
        auto c = connect(server, QStringLiteral("senha"));
        auto read = c->Prepare(QStringLiteral("SELECT COUNT(*) FROM ONLY_HERE"));
        EXPECT_NO_THROW(read->Execute({}, db::ExecuteFor::Rows));
        EXPECT_EQ(QStringLiteral("tester"), c->UserName());
    }

    // A password that would end its attribute and name another file: kept
    // apart from the data source's attributes, or refused.
    const QString injected = QStringLiteral("x;Database=%1;").arg(other.Path());
    for (const QString& dsn :
         {QString::fromLatin1(odbc_test::kPlainDsn),
          QStringLiteral("DSN=%1;").arg(QLatin1String(odbc_test::kPlainDsn))}) {
        auto c = connect(dsn, injected);
        EXPECT_NO_THROW(c->Prepare(QStringLiteral("SELECT COUNT(*) FROM ONLY_HERE"))
                            ->Execute({}, db::ExecuteFor::Rows));
    }
    const QString refused = DatabaseErrorOf(
        [&] { connect(odbc_test::ConnectionString(odbc_test::PlainDsnFile()), injected); });
    EXPECT_TRUE(refused.contains(QStringLiteral("DSN alone"))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(other.Path())) << refused.toStdString();

    // A data source that does not exist: the driver manager's words and
    // SQLSTATE, never the password.
    const QString message = DatabaseErrorOf(
        [] { connect(QStringLiteral("no_such_dsn"), QStringLiteral("segredo-123")); });
    EXPECT_TRUE(message.contains(QStringLiteral("Data source name not found")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("IM002"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("segredo"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("[unixODBC]"))) << message.toStdString();
    EXPECT_TRUE(
        DatabaseErrorOf([] { connect(QString()); }).contains(QStringLiteral("SERVER NAME")));
    EXPECT_TRUE(DatabaseErrorOf([&] {
                    StringList params = logon(odbc_test::ConnectionString(other.Path()));
                    params.Add(QStringLiteral("SQL DIALECT=DB2"));
                    db::FindDriver(QStringLiteral("ODBC"))->Connect(params);
                }).contains(QStringLiteral("Unknown SQL DIALECT 'DB2'")));
}

// A name written several times is bound at each place it is written, with the
// same value; parameters of every data type, NULL among them, go in and come
// back as they were.
TEST(OdbcDriver, BindsEveryOccurrenceOfANameAndEveryDataType) {
    const TempDatabase file;
    file.Exec(QStringLiteral("CREATE TABLE P (K INTEGER, S VARCHAR(20), I INTEGER, F DOUBLE, "
                             "D DATE, TS TIMESTAMP, T TEXT, BL BLOB)"));
    auto database = odbcDatabase(file.Path());

    auto repeated = query(QStringLiteral("SELECT :A AS X, :A || '-' || :B || '-' || :A AS Y"));
    repeated->ParamByName(QStringLiteral("a")).SetAsString(QStringLiteral("um"));
    repeated->ParamByName(QStringLiteral("B")).SetAsString(QStringLiteral("dois"));
    ASSERT_EQ(2, repeated->ParamCount());
    repeated->Open();
    EXPECT_EQ(QStringLiteral("um"), repeated->FieldByName(QStringLiteral("X")).AsString());
    EXPECT_EQ(QStringLiteral("um-dois-um"), repeated->FieldByName(QStringLiteral("Y")).AsString());

    // Long texts cross the 4000-character line for parameters and the 32 KiB
    // chunks of fetching; characters outside the BMP straddle a chunk's end.
    QString longText;
    for (int i = 0; i < 12000; ++i)
        longText += QString::fromUtf8(i % 3 ? "𝄞" : "ç");
    QByteArray bytes(100000, '\0');
    for (char& b : bytes)
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    const QDateTime at = db::WallClock(QDate(2024, 3, 31), QTime(23, 59, 59));

    auto insert = query(QStringLiteral(
        "INSERT INTO P (K, S, I, F, D, TS, T, BL) VALUES (:K, :S, :I, :F, :D, :TS, :T, :BL)"));
    insert->ParamByName(QStringLiteral("K")).SetAsInteger(1);
    insert->ParamByName(QStringLiteral("S")).SetAsString(QString::fromUtf8("ação 𝄞"));
    insert->ParamByName(QStringLiteral("I")).SetAsInteger(-9007199254740993LL);
    insert->ParamByName(QStringLiteral("F")).SetAsFloat(1234.5678);
    insert->ParamByName(QStringLiteral("D")).SetAsDate(QDate(2024, 2, 29));
    insert->ParamByName(QStringLiteral("TS")).SetAsDateTime(at);
    insert->ParamByName(QStringLiteral("T")).SetAsString(longText);
    insert->ParamByName(QStringLiteral("BL")).SetValue(bytes);
    insert->ExecSQL();
    EXPECT_EQ(1, insert->RowsAffected());
    // The same statement with every value NULL.
    insert->ParamByName(QStringLiteral("K")).SetAsInteger(2);
    for (const char* name : {"S", "I", "F", "D", "TS", "T", "BL"})
        insert->ParamByName(QString::fromLatin1(name)).Clear();
    insert->ExecSQL();

    auto read = query(QStringLiteral("SELECT S, I, F, D, TS, T, BL FROM P ORDER BY K"));
    read->Open();
    const QVariantList expected{QString::fromUtf8("ação 𝄞"),
                                QVariant(qlonglong(-9007199254740993LL)),
                                1234.5678,
                                db::WallClock(QDate(2024, 2, 29)),
                                at,
                                longText,
                                bytes};
    for (int i = 0; i < read->FieldCount(); ++i) {
        SCOPED_TRACE(read->Fields(i).FieldName().toStdString());
        EXPECT_EQ(expected[i], read->Fields(i).AsVariant());
    }
    read->Next();
    for (int i = 0; i < read->FieldCount(); ++i)
        EXPECT_TRUE(read->Fields(i).IsNull()) << read->Fields(i).FieldName().toStdString();

    // Found again by the values bound in a condition.
    auto find = query(QStringLiteral("SELECT K FROM P WHERE TS = :TS AND D = :D AND S = :S"));
    find->ParamByName(QStringLiteral("TS")).SetAsDateTime(at);
    find->ParamByName(QStringLiteral("D")).SetAsDate(QDate(2024, 2, 29));
    find->ParamByName(QStringLiteral("S")).SetAsString(QString::fromUtf8("ação 𝄞"));
    find->Open();
    EXPECT_EQ(1, find->RecordCount());
}

// Dates cross the driver as their wall clock in every zone of the machine:
// local times that the zone skipped (America/Sao_Paulo, 2018-11-04 00:00) or
// had twice (2019-02-16 23:30) are stored, read and found again as such.
TEST(OdbcDriver, DatesKeepTheirWallClockInEveryZone) {
    const TempDatabase file;
    file.Exec(QStringLiteral("CREATE TABLE P (K INTEGER, TS TIMESTAMP)"));
    auto database = odbcDatabase(file.Path());
    const struct {
        QDate date;
        QTime time;
    } cases[] = {{{2018, 11, 4}, {0, 0}}, {{2019, 2, 16}, {23, 30}}, {{2024, 3, 31}, {23, 59, 59}}};
    int k = 0;
    for (const char* zone : kTestTimeZones) {
        ScopedTimeZone tz(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << zone << ": " << c.date.toString(Qt::ISODate).toStdString() << " "
                         << c.time.toString().toStdString());
            ++k;
            auto insert = query(QStringLiteral("INSERT INTO P (K, TS) VALUES (:K, :TS)"));
            insert->ParamByName(QStringLiteral("K")).SetAsInteger(k);
            insert->ParamByName(QStringLiteral("TS")).SetAsDateTime(QDateTime(c.date, c.time));
            insert->ExecSQL();

            auto read = query(QStringLiteral("SELECT TS FROM P WHERE K = :K"));
            read->ParamByName(QStringLiteral("K")).SetAsInteger(k);
            read->Open();
            const QDateTime back = read->Fields(0).AsDateTime();
            EXPECT_TRUE(back.isValid());
            EXPECT_EQ(back.date(), c.date);
            EXPECT_EQ(back.time(), c.time);

            auto find = query(QStringLiteral("SELECT K FROM P WHERE TS = :TS AND K = :K"));
            find->ParamByName(QStringLiteral("TS")).SetAsDateTime(QDateTime(c.date, c.time));
            find->ParamByName(QStringLiteral("K")).SetAsInteger(k);
            find->Open();
            EXPECT_EQ(1, find->RecordCount());
        }
    }
}

// Columns are typed by their declared SQL type, and each type's values, NULL
// included, come back as they are stored.
TEST(OdbcDriver, ReadsEveryFieldType) {
    const TempDatabase file;
    file.Exec(QStringLiteral(
        "CREATE TABLE T (I INTEGER, B BIGINT, S SMALLINT, D DOUBLE, R REAL, N NUMERIC(12,2),"
        " V VARCHAR(10), C CHAR(3), X TEXT, DT DATE, TS TIMESTAMP, BL BLOB);"
        "INSERT INTO T VALUES (42, 9007199254740993, -7, 0.1, 2.5, 1234.56, 'São Paulo', 'ABC',"
        " 'longo ' || hex(zeroblob(3000)), '2024-02-29', '2024-03-31 23:59:59', x'00ff10');"
        "INSERT INTO T VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
        " NULL);"));
    auto database = odbcDatabase(file.Path());
    auto read = query(QStringLiteral("SELECT * FROM T"));
    read->Open();
    struct Column {
        const char* name;
        FieldType type;
        QVariant value;
    };
    const Column columns[] = {
        {"I", FieldType::Integer, qlonglong(42)},
        {"B", FieldType::Integer, qlonglong(9007199254740993LL)},
        {"S", FieldType::Integer, qlonglong(-7)},
        {"D", FieldType::Float, 0.1},
        {"R", FieldType::Float, 2.5},
        {"N", FieldType::Float, 1234.56},
        {"V", FieldType::String, QString::fromUtf8("São Paulo")},
        {"C", FieldType::String, QStringLiteral("ABC")},
        {"X", FieldType::String, QStringLiteral("longo ") + QString(6000, QLatin1Char('0'))},
        {"DT", FieldType::Date, db::WallClock(QDate(2024, 2, 29))},
        {"TS", FieldType::DateTime, db::WallClock(QDate(2024, 3, 31), QTime(23, 59, 59))},
        {"BL", FieldType::Blob, QByteArray("\x00\xff\x10", 3)},
    };
    ASSERT_EQ(int(std::size(columns)), read->FieldCount());
    for (const Column& c : columns) {
        SCOPED_TRACE(c.name);
        const db::TField& f = read->FieldByName(QString::fromLatin1(c.name));
        EXPECT_EQ(c.type, f.DataType()) << db::FieldTypeName(f.DataType()).toStdString();
        EXPECT_EQ(c.value, f.AsVariant());
    }
    read->Next();
    for (const Column& c : columns)
        EXPECT_TRUE(read->FieldByName(QString::fromLatin1(c.name)).IsNull()) << c.name;

    // The types an Oracle server's driver declares, which SQLite's does not.
    struct Declared {
        int sqlType;
        qint64 size;
        int digits;
        FieldType type;
    };
    const Declared declared[] = {
        {3 /*SQL_DECIMAL*/, 10, 0, FieldType::Integer}, // NUMBER(10)
        {2 /*SQL_NUMERIC*/, 18, 0, FieldType::Integer},
        {2 /*SQL_NUMERIC*/, 19, 0, FieldType::Float},            // beyond 64 bits
        {3 /*SQL_DECIMAL*/, 12, 3, FieldType::Float},            // NUMBER(12,3)
        {3 /*SQL_DECIMAL*/, 0, 0, FieldType::Float},             // NUMBER without precision
        {8 /*SQL_DOUBLE*/, 15, 0, FieldType::Float},             // BINARY_DOUBLE
        {93 /*SQL_TYPE_TIMESTAMP*/, 19, 0, FieldType::DateTime}, // DATE
        {91 /*SQL_TYPE_DATE*/, 10, 0, FieldType::Date},
        {-9 /*SQL_WVARCHAR*/, 100, 0, FieldType::String},
        {-10 /*SQL_WLONGVARCHAR*/, 0, 0, FieldType::String}, // CLOB
        {-4 /*SQL_LONGVARBINARY*/, 0, 0, FieldType::Blob},   // BLOB
    };
    for (const Declared& d : declared)
        EXPECT_EQ(d.type, db::OdbcFieldType(d.sqlType, d.size, d.digits)) << d.sqlType;
}

// A million rows walked through the driver: the driver's fetch buffers stay
// the same size from the first row to the last, and the process does not grow
// with the result.
TEST(OdbcDriver, StreamsAMillionRowsWithFlatMemory) {
    constexpr int kRows = 1000000;
    const TempDatabase file;
    fillRows(file, kRows);
    auto c = connect(odbc_test::ConnectionString(file.Path()));
    auto statement = c->Prepare(QStringLiteral("SELECT ID, PESO, NOME, DATA FROM ITEM"));

    const double before = statusMiB("VmRSS");
    // Linux: writing 5 to clear_refs starts a new peak (VmHWM).
    const bool peakReset = [] {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.close();
        return !clear.fail();
    }();

    statement->Execute({}, db::ExecuteFor::Rows);
    RowCounter counter;
    int rows = 0;
    qint64 firstBuffers = 0;
    qint64 mostBuffers = 0;
    while (statement->Fetch(counter)) {
        ++rows;
        const qint64 buffers = db::OdbcFetchBufferBytes(*statement);
        if (rows == 1)
            firstBuffers = buffers;
        mostBuffers = std::max(mostBuffers, buffers);
    }
    const double grown = statusMiB("VmHWM") - before;

    ASSERT_EQ(kRows, rows);
    EXPECT_EQ(qint64(kRows) * 4, counter.cells);
    EXPECT_EQ(qint64(kRows) * (kRows + 1) / 2 + qint64(kRows) * 40, counter.checksum);
    EXPECT_GT(firstBuffers, 0);
    EXPECT_EQ(firstBuffers, mostBuffers);
    EXPECT_LT(mostBuffers, 1024 * 1024);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine keeps freed memory: growth says nothing here.
    (void)grown;
    (void)peakReset;
#else
    // The rows themselves are some 55 MiB; a result held whole would be more.
    if (peakReset) {
        EXPECT_LT(grown, 24.0) << "peak resident memory grew by " << grown << " MiB";
    }
#endif
}

// Failures come with the server's own message and number; the driver's own
// refusals say what is wrong.
TEST(OdbcDriver, ErrorsCarryTheServersTextAndCode) {
    const TempDatabase file;
    file.Exec(QStringLiteral("CREATE TABLE U (K INTEGER PRIMARY KEY, V VARCHAR(5));"
                             "INSERT INTO U VALUES (1, 'abcdefghijklmnop')"));
    auto c = connect(odbc_test::ConnectionString(file.Path()));
    struct Case {
        const char* sql;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"SELEC 1", 1, "near \"SELEC\": syntax error"},
        {"SELECT * FROM NOPE", 1, "no such table: NOPE"},
        {"INSERT INTO U VALUES (1, 'x')", 19, "UNIQUE constraint failed: U.K"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        try {
            c->Prepare(QString::fromLatin1(k.sql))->Execute({}, db::ExecuteFor::Any);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(k.code, e.ErrorCode());
            EXPECT_TRUE(e.Message().startsWith(QString::fromLatin1(k.text)))
                << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(DatabaseErrorOf([&] {
                    c->Prepare(QStringLiteral("SELECT K FROM U WHERE K = :K"))
                        ->Execute({}, db::ExecuteFor::Rows);
                }).contains(QStringLiteral("Parameter 'K' not found")));
    EXPECT_TRUE(DatabaseErrorOf([&] {
                    c->Prepare(QStringLiteral("DELETE FROM U"))->Execute({}, db::ExecuteFor::Rows);
                }).contains(QStringLiteral("returns no rows")));
    EXPECT_EQ(QStringLiteral("1"), file.Scalar(QStringLiteral("SELECT COUNT(*) FROM U")));

    // SQLite keeps sixteen characters in a column declared for five: the value is
    // refused, never cut short.
    const QString message = DatabaseErrorOf([&] {
        auto s = c->Prepare(QStringLiteral("SELECT V FROM U"));
        s->Execute({}, db::ExecuteFor::Rows);
        RowCounter counter;
        s->Fetch(counter);
    });
    EXPECT_TRUE(message.contains(QStringLiteral("Column V"))) << message.toStdString();
}

// The database file is cut away under a result being walked: the walk fails
// with the server's error, what was fetched stays, and the connection goes
// away cleanly.
TEST(OdbcDriver, ADatabaseThatDisappearsMidFetchFailsTheFetch) {
    const TempDatabase file;
    fillRows(file, 300000); // far beyond SQLite's page cache
    auto database = odbcDatabase(file.Path());
    auto walk = query(QStringLiteral("SELECT ID, NOME FROM ITEM"));
    walk->Open();
    walk->FetchUpTo(1000);
    ASSERT_TRUE(QFile::resize(file.Path(), 0));
    try {
        walk->Last();
        ADD_FAILURE() << "the walk went on over a vanished file";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(0, e.ErrorCode()) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_TRUE(walk->Active());
    EXPECT_TRUE(walk->FetchedAll());
    EXPECT_GE(walk->RecordCount(), 1000);
    EXPECT_EQ(1, walk->Fields(0).AsInteger() > 0 ? 1 : 0);
    walk->Close();
    database->Close();
}

// Another connection holds the database's lock: a statement that needs it
// fails with the lock's code once the data source's timeout has passed, also
// while a result of the same connection is being walked, which goes on.
TEST(OdbcDriver, ALockedDatabaseFailsWithTheLockCode) {
    const TempDatabase file;
    fillRows(file, 5000);
    auto c = connect(odbc_test::ConnectionString(file.Path(), false, 200));
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file.Path().toUtf8().constData(), &other));

    // Locked before the statement runs.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    try {
        // A walk meets the lock at its first row at the latest.
        auto count = c->Prepare(QStringLiteral("SELECT COUNT(*) FROM ITEM"));
        count->Execute({}, db::ExecuteFor::Rows);
        RowCounter first;
        count->Fetch(first);
        ADD_FAILURE() << "read a locked database";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(SQLITE_BUSY, e.ErrorCode());
        EXPECT_TRUE(e.Message().contains(QStringLiteral("database is locked")))
            << e.Message().toStdString();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);

    // Locked while a walk is under way.
    auto walk = c->Prepare(QStringLiteral("SELECT ID FROM ITEM"));
    walk->Execute({}, db::ExecuteFor::Rows);
    RowCounter counter;
    int rows = 0;
    for (; rows < 100; ++rows)
        ASSERT_TRUE(walk->Fetch(counter));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM ITEM WHERE ID = 1",
                                      nullptr, nullptr, nullptr));
    try {
        c->Prepare(QStringLiteral("DELETE FROM ITEM WHERE ID = 2"))
            ->Execute({}, db::ExecuteFor::Command);
        ADD_FAILURE() << "wrote to a locked database";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(SQLITE_BUSY, e.ErrorCode()) << e.Message().toStdString();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    while (walk->Fetch(counter))
        ++rows;
    EXPECT_EQ(5000, rows);
    sqlite3_close(other);
}

// Statement texts with characters beyond ASCII reach a driver without wide
// functions (SQLite's) in UTF-8, whatever the program's locale: a literal
// compared with a stored text finds it.
TEST(OdbcDriver, TextsAreUtf8WhateverTheProgramsLocale) {
    const TempDatabase file;
    file.Exec(
        QString::fromUtf8("CREATE TABLE C (NOME VARCHAR(20)); INSERT INTO C VALUES ('Ø ação');"));
    locale_t plain = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_TRUE(plain);
    const locale_t previous = uselocale(plain);
    std::unique_ptr<db::Connection> c;
    try {
        c = connect(odbc_test::ConnectionString(file.Path()));
    } catch (...) {
        uselocale(previous);
        freelocale(plain);
        throw;
    }
    uselocale(previous);
    freelocale(plain);
    auto s = c->Prepare(
        QString::fromUtf8("SELECT COUNT(*), length('Ø ação') FROM C WHERE NOME = 'Ø ação'"));
    s->Execute({}, db::ExecuteFor::Rows);
    CellValues cells;
    ASSERT_TRUE(s->Fetch(cells));
    ASSERT_EQ(2u, cells.values.size());
    EXPECT_EQ(1, cells.values[0].toLongLong());
    EXPECT_EQ(6, cells.values[1].toLongLong());
}

// A connection that closes first leaves its statements unusable, not dangling.
TEST(OdbcDriver, StatementsOfAClosedConnectionFailCleanly) {
    const TempDatabase file;
    fillRows(file, 10);
    auto c = connect(odbc_test::ConnectionString(file.Path()));
    auto open = c->Prepare(QStringLiteral("SELECT ID FROM ITEM"));
    open->Execute({}, db::ExecuteFor::Rows);
    c.reset();
    RowCounter counter;
    EXPECT_FALSE(open->Fetch(counter));
    EXPECT_TRUE(DatabaseErrorOf([&] {
                    open->Execute({}, db::ExecuteFor::Rows);
                }).contains(QStringLiteral("closed")));
}
