// A million rows walked through the ODBC driver (unixODBC and the SQLite ODBC
// driver, statements passed through) against the same rows through the
// embedded SQLite driver, in one run. Both walks open the result through a
// query and read every field with the getter of its type, as report code
// reads them; the fetch loop alone (rows handed to a sink that keeps nothing)
// is shown too. Dates are kept as each side keeps them: wall-clock seconds for
// the embedded driver, SQL timestamps for ODBC; both read the same values.
// There is no goal yet: this sets the baseline.
#include "BenchSupport.h"
#include "FieldWalk.h"
#include "OdbcDataSources.h"
#include "db/Database.h"
#include "db/Driver.h"
#include "db/Query.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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

struct Walk {
    double checksum = 0;
    int rows = 0;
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
        for (const db::TField* f : fields)
            w.checksum += bench::FieldChecksum(*f);
    }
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

    Walk embeddedWalk, odbcWalk;
    double embeddedQuery = 1e300, odbcQuery = 1e300, embeddedFetch = 1e300, odbcFetch = 1e300;
    qint64 embeddedCells = 0, odbcCells = 0;
    for (int run = 0; run < 3; ++run) {
        cpuBest(embeddedQuery, [&] { embeddedWalk = queryWalk(embedded); });
        cpuBest(odbcQuery, [&] { odbcWalk = queryWalk(odbc); });
        cpuBest(embeddedFetch, [&] { embeddedCells = fetchLoop(embedded); });
        cpuBest(odbcFetch, [&] { odbcCells = fetchLoop(odbc); });
    }
    if (embeddedWalk.rows != kRows || odbcWalk.rows != kRows ||
        embeddedWalk.checksum != odbcWalk.checksum || embeddedCells != odbcCells) {
        std::printf("the walks differ: %d / %d rows, checksums %.0f / %.0f, cells %lld / %lld\n",
                    embeddedWalk.rows, odbcWalk.rows, embeddedWalk.checksum, odbcWalk.checksum,
                    static_cast<long long>(embeddedCells), static_cast<long long>(odbcCells));
        return 1;
    }
    const double ratio = odbcQuery / embeddedQuery;
    std::printf("result: %d rows x 10 columns (4 integer, 3 float, 1 date, 2 text)\n", kRows);
    std::printf("CPU time, best of three:\n");
    std::printf("  query walk, every field read   embedded %.3f s   ODBC %.3f s   = %.2fx\n",
                embeddedQuery, odbcQuery, ratio);
    std::printf("  driver fetch loop alone        embedded %.3f s   ODBC %.3f s   = %.2fx\n",
                embeddedFetch, odbcFetch, odbcFetch / embeddedFetch);
    std::printf("(ODBC: unixODBC and the SQLite ODBC driver in this process, rows stepped as "
                "fetched, texts as UTF-16, blocks of rows per fetch call)\n");
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.2fx", ratio);
    bench::Verdict("odbc-fetch", figure, "none yet");
    return 0;
}
