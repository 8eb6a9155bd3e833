// Writing the sample database: `expedicao sample-db --boxes 100000` as one call,
// password hashing included. Then the plan and time of the report's detail
// statement (hand-written for SQLite, bench/sample-db/analytic_sqlite.sql) on
// the biggest packing list, to show that it runs on indexed joins.
#include "BenchSupport.h"
#include "SampleSupport.h"
#include "oracle/server/SampleData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace {

void printPlanAndTime(const QString& path) {
    qint64 boxes = 0;
    const qint64 packingList = bench::BusiestPackingList(path, boxes);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;

    QFile file(QStringLiteral(ANALYTIC_SQL));
    file.open(QIODevice::ReadOnly);
    const QByteArray sql = file.readAll();
    const auto bind = [&](sqlite3_stmt* s) {
        sqlite3_bind_int(s, sqlite3_bind_parameter_index(s, ":EMPRESA"), 1);
        sqlite3_bind_text(s, sqlite3_bind_parameter_index(s, ":USUARIO"), "DEMO", -1,
                          SQLITE_STATIC);
        sqlite3_bind_int64(s, sqlite3_bind_parameter_index(s, ":SEQ_ROM"), packingList);
    };
    sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).constData(), -1, &st, nullptr);
    bind(st);
    std::printf("EXPLAIN QUERY PLAN of the detail statement, packing list %lld (%lld boxes):\n",
                static_cast<long long>(packingList), static_cast<long long>(boxes));
    while (sqlite3_step(st) == SQLITE_ROW)
        std::printf("  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);

    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    int rows = 0;
    const double seconds = bench::BestSeconds(5, [&] {
        sqlite3_reset(st);
        bind(st);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
    });
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::printf("detail statement: %d rows in %.2f ms\n", rows, seconds * 1000);
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.db"));
    oracle::server::SampleOptions options;
    options.path = path;
    options.boxes = 100000;
    options.seed = 1;
    options.userPassword = QStringLiteral("expedicao");
    options.rolePassword = QStringLiteral("KORVUDEMO");
    options.overwrite = true;
    qint64 boxes = 0;
    const double seconds = bench::BestSeconds(
        3, [&] { boxes = oracle::server::GenerateSampleDatabase(options).boxes; });
    const double rate = double(boxes) / seconds;
    std::printf("sample-db --boxes %lld: %.2f s (best of 3), %.1f MiB file, peak memory %.0f MiB\n",
                static_cast<long long>(boxes), seconds, double(QFile(path).size()) / 1048576.0,
                bench::PeakResidentMiB());
    printPlanAndTime(path);
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.0f boxes/s", rate);
    bench::Verdict("sample-db", figure, "≥ 50000");
    return rate >= 50000 ? 0 : 1;
}
