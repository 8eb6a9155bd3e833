// A million rows walked through the ODBC driver (unixODBC and the SQLite ODBC
// driver, statements passed through) against the same rows through the
// embedded SQLite driver, in one run. Both walks open the result through a
// query and read every field with the getter of its type, as report code
// reads them; the fetch loop alone (rows handed to a sink that keeps nothing)
// is shown too. Dates are kept as each side keeps them: wall-clock seconds for
// the embedded driver, SQL timestamps for ODBC; both read the same values.
//
// The goal: our ODBC walk at most 1.25x a bare ODBC loop over the same driver
// and rows in the same run, written against the ODBC API alone as a careful
// engineer would (columns bound with SQLBindCol, a block of rows per SQLFetch,
// texts as UTF-16), reading every value the way the walk's checksum reads it;
// both give the same sums, column by column. The SQLite ODBC driver itself is
// most of the cost on both sides: the ratio catches what our driver adds.
//
// Last line: "odbc-fetch: <ODBC walk / bare ODBC loop>x (goal <= 1.25x)".
#include "BenchSupport.h"
#include "FieldWalk.h"
#include "OdbcDataSources.h"
#include "db/Database.h"
#include "db/Driver.h"
#include "db/Query.h"

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 1000000;

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// ITEM with DATA as wall-clock seconds (the embedded driver's DATE), and the
// same rows in ITEM_ODBC with DATA as a timestamp text (ODBC's).
void createData(const QString& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          db, "create");
    check(sqlite3_exec(
              db,
              "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
              "CREATE TABLE ITEM (ID INTEGER, CODIGO INTEGER, QTDE INTEGER, LOTE INTEGER,"
              " PESO DOUBLE, PRECO DOUBLE, TARA DOUBLE, DATA DATE, NOME VARCHAR(40),"
              " OBS VARCHAR(40));"
              "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 999999)"
              " INSERT INTO ITEM SELECT I + 1, I % 5000, I % 50, 100000 + I % 997,"
              " I * 0.37 + 0.001, (I % 1000) * 1.25 + 0.01, 0.5 + (I % 7) * 0.1,"
              " 1700000000 + I * 60, 'PRODUTO ' || (I % 5000),"
              " CASE WHEN I % 10 = 0 THEN NULL ELSE 'CAIXA 18 KG' END FROM N;"
              "CREATE TABLE ITEM_ODBC (ID INTEGER, CODIGO INTEGER, QTDE INTEGER, LOTE INTEGER,"
              " PESO DOUBLE, PRECO DOUBLE, TARA DOUBLE, DATA TIMESTAMP, NOME VARCHAR(40),"
              " OBS VARCHAR(40));"
              "INSERT INTO ITEM_ODBC SELECT ID, CODIGO, QTDE, LOTE, PESO, PRECO, TARA,"
              " datetime(DATA, 'unixepoch'), NOME, OBS FROM ITEM;",
              nullptr, nullptr, nullptr),
          db, "fill");
    sqlite3_close(db);
}

const char* const kColumns = "ID, CODIGO, QTDE, LOTE, PESO, PRECO, TARA, DATA, NOME, OBS";

struct Side {
    const char* driver;
    QString server;
    const char* table;
};

constexpr int kColumnCount = 10;

struct Walk {
    double checksum = 0;
    int rows = 0;
    std::array<double, kColumnCount> sums{}; // per column, as FieldChecksum reads them
};

Walk queryWalk(const Side& side) {
    db::TDatabase database;
    database.SetDatabaseName(QStringLiteral("Bench"));
    database.SetDriverName(QString::fromLatin1(side.driver));
    database.Params().Add(QStringLiteral("SERVER NAME=") + side.server);
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Bench"));
    q.SQL().Add(QStringLiteral("SELECT %1 FROM %2")
                    .arg(QLatin1String(kColumns), QLatin1String(side.table)));
    q.Open();
    std::vector<db::TField*> fields;
    for (int i = 0; i < q.FieldCount(); ++i)
        fields.push_back(&q.Fields(i));
    Walk w;
    for (; !q.Eof(); q.Next()) {
        ++w.rows;
        bench::AddFields(fields, w.sums.data());
    }
    for (double sum : w.sums)
        w.checksum += sum;
    return w;
}

// ------------------------------------------------------------------ bare ODBC

void odbcCheck(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return;
    SQLCHAR state[6] = {}, message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
    std::fprintf(stderr, "%s: %s %s\n", what, state, message);
    std::exit(1);
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

// The same rows through the ODBC API alone: the columns bound to arrays of a
// block of rows, one SQLFetch per block, every value read as the walk's
// checksum reads it (a NULL as 0, a date as seconds, a text by its length in
// UTF-16 units and its first unit).
Walk bareOdbcLoop(const Side& side) {
    constexpr SQLULEN kBlock = 256;
    constexpr SQLLEN kTextUnits = 41; // VARCHAR(40) and its terminator
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const std::u16string connection = side.server.toStdU16String();
    odbcCheck(
        SQLDriverConnectW(dbc, nullptr,
                          reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(connection.c_str())),
                          SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, dbc, "connect");
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);

    std::array<std::vector<SQLBIGINT>, 4> integers;
    std::array<std::vector<double>, 3> floats;
    std::vector<SQL_TIMESTAMP_STRUCT> dates(kBlock);
    std::array<std::vector<SQLWCHAR>, 2> texts;
    std::array<std::vector<SQLLEN>, kColumnCount> indicators;
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN),
                   0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlock), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLUSMALLINT column = 1;
    for (auto& v : integers) {
        v.resize(kBlock);
        indicators[column - 1].resize(kBlock);
        SQLBindCol(stmt, column, SQL_C_SBIGINT, v.data(), sizeof(SQLBIGINT),
                   indicators[column - 1].data());
        ++column;
    }
    for (auto& v : floats) {
        v.resize(kBlock);
        indicators[column - 1].resize(kBlock);
        SQLBindCol(stmt, column, SQL_C_DOUBLE, v.data(), sizeof(double),
                   indicators[column - 1].data());
        ++column;
    }
    indicators[column - 1].resize(kBlock);
    SQLBindCol(stmt, column, SQL_C_TYPE_TIMESTAMP, dates.data(), sizeof(SQL_TIMESTAMP_STRUCT),
               indicators[column - 1].data());
    ++column;
    for (auto& v : texts) {
        v.resize(kBlock * kTextUnits);
        indicators[column - 1].resize(kBlock);
        SQLBindCol(stmt, column, SQL_C_WCHAR, v.data(), kTextUnits * sizeof(SQLWCHAR),
                   indicators[column - 1].data());
        ++column;
    }
    const std::u16string sql = QStringLiteral("SELECT %1 FROM %2")
                                   .arg(QLatin1String(kColumns), QLatin1String(side.table))
                                   .toStdU16String();
    odbcCheck(SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(sql.c_str())),
                             SQL_NTS),
              SQL_HANDLE_STMT, stmt, "execute");
    Walk w;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        odbcCheck(rc, SQL_HANDLE_STMT, stmt, "fetch");
        for (SQLULEN r = 0; r < fetched; ++r) {
            ++w.rows;
            int c = 0;
            for (const auto& v : integers) {
                if (indicators[c][r] != SQL_NULL_DATA)
                    w.sums[c] += static_cast<double>(v[r]);
                ++c;
            }
            for (const auto& v : floats) {
                if (indicators[c][r] != SQL_NULL_DATA)
                    w.sums[c] += v[r];
                ++c;
            }
            if (indicators[c][r] != SQL_NULL_DATA) {
                const SQL_TIMESTAMP_STRUCT& t = dates[r];
                w.sums[c] += static_cast<double>(daysFromCivil(t.year, t.month, t.day) * 86400 +
                                                 t.hour * 3600 + t.minute * 60 + t.second);
            }
            ++c;
            for (const auto& v : texts) {
                const SQLLEN bytes = indicators[c][r];
                if (bytes != SQL_NULL_DATA && bytes > 0)
                    w.sums[c] +=
                        static_cast<double>(bytes / SQLLEN(sizeof(SQLWCHAR))) + v[r * kTextUnits];
                ++c;
            }
        }
    }
    for (double sum : w.sums)
        w.checksum += sum;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return w;
}

// The driver's fetch loop alone.
class Discard : public db::RowSink {
public:
    qint64 cells = 0;
    void AddNull() override { ++cells; }
    void AddInteger(qint64) override { ++cells; }
    void AddFloat(double) override { ++cells; }
    void AddText(const char*, qsizetype) override { ++cells; }
    void AddDateTime(qint64) override { ++cells; }
    void AddBlob(const void*, qsizetype) override { ++cells; }
};

qint64 fetchLoop(const Side& side) {
    std::unique_ptr<db::Connection> c =
        db::FindDriver(QString::fromLatin1(side.driver))
            ->Connect({QStringLiteral("SERVER NAME=") + side.server});
    std::unique_ptr<db::Statement> s =
        c->Prepare(QStringLiteral("SELECT %1 FROM %2")
                       .arg(QLatin1String(kColumns), QLatin1String(side.table)));
    s->Execute({}, db::ExecuteFor::Rows);
    Discard sink;
    while (s->Fetch(sink)) {
    }
    return sink.cells;
}

// CPU time of this process (the ODBC driver runs inside it), best of the runs.
template <class F>
double cpuBest(double& best, F&& f) {
    const double start = bench::CpuSeconds();
    f();
    const double spent = bench::CpuSeconds() - start;
    best = std::min(best, spent);
    return spent;
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fetch.db"));
    std::printf("creating %d rows x 10 columns...\n", kRows);
    std::fflush(stdout);
    createData(path);
    const Side embedded{"SQLITE", path, "ITEM"};
    const Side odbc{"ODBC", odbc_test::ConnectionString(path), "ITEM_ODBC"};

    Walk embeddedWalk, odbcWalk, bareWalk;
    double embeddedQuery = 1e300, odbcQuery = 1e300, embeddedFetch = 1e300, odbcFetch = 1e300,
           bareOdbc = 1e300;
    qint64 embeddedCells = 0, odbcCells = 0;
    for (int run = 0; run < 3; ++run) {
        cpuBest(embeddedQuery, [&] { embeddedWalk = queryWalk(embedded); });
        cpuBest(odbcQuery, [&] { odbcWalk = queryWalk(odbc); });
        cpuBest(bareOdbc, [&] { bareWalk = bareOdbcLoop(odbc); });
        cpuBest(embeddedFetch, [&] { embeddedCells = fetchLoop(embedded); });
        cpuBest(odbcFetch, [&] { odbcCells = fetchLoop(odbc); });
    }
    if (embeddedWalk.rows != kRows || odbcWalk.rows != kRows || bareWalk.rows != kRows ||
        embeddedWalk.sums != odbcWalk.sums || bareWalk.sums != odbcWalk.sums ||
        embeddedCells != odbcCells) {
        std::printf("the walks differ: %d / %d / %d rows, checksums %.0f / %.0f / %.0f, cells "
                    "%lld / %lld\n",
                    embeddedWalk.rows, odbcWalk.rows, bareWalk.rows, embeddedWalk.checksum,
                    odbcWalk.checksum, bareWalk.checksum, static_cast<long long>(embeddedCells),
                    static_cast<long long>(odbcCells));
        for (int c = 0; c < kColumnCount; ++c)
            if (bareWalk.sums[size_t(c)] != odbcWalk.sums[size_t(c)] ||
                embeddedWalk.sums[size_t(c)] != odbcWalk.sums[size_t(c)])
                std::printf("  column %d: embedded %.17g, ODBC %.17g, bare ODBC %.17g\n", c + 1,
                            embeddedWalk.sums[size_t(c)], odbcWalk.sums[size_t(c)],
                            bareWalk.sums[size_t(c)]);
        bench::Verdict("odbc-fetch", "results differ", "<= 1.25x");
        return 1;
    }
    const double ratio = odbcQuery / bareOdbc;
    std::printf("result: %d rows x 10 columns (4 integer, 3 float, 1 date, 2 text)\n", kRows);
    std::printf("CPU time, best of three:\n");
    std::printf("  query walk, every field read   ODBC %.3f s   bare ODBC loop %.3f s   = %.2fx\n",
                odbcQuery, bareOdbc, ratio);
    std::printf("  query walk, every field read   embedded %.3f s   ODBC %.3f s   = %.2fx\n",
                embeddedQuery, odbcQuery, odbcQuery / embeddedQuery);
    std::printf("  driver fetch loop alone        embedded %.3f s   ODBC %.3f s   = %.2fx\n",
                embeddedFetch, odbcFetch, odbcFetch / embeddedFetch);
    std::printf("(ODBC: unixODBC and the SQLite ODBC driver in this process, rows stepped as "
                "fetched, texts as UTF-16, blocks of rows per fetch call)\n");
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.2fx", ratio);
    bench::Verdict("odbc-fetch", figure, "<= 1.25x");
    return ratio <= 1.25 ? 0 : 1;
}
