// Writing the sample database: `expedicao sample-db --boxes 100000` as one call,
// password hashing included. Then the plan and time of the report's detail
// statement (hand-written for SQLite, bench/sample-db/analytic_sqlite.sql) on
// the biggest packing list: it must run on indexed joins and give rows.
#include "BenchSupport.h"
#include "HandWritten.h"
#include "SampleSupport.h"
#include "oracle/server/SampleData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace {

// Prints the plan and time of the detail statement; false when it cannot run,
// gives no rows or its plan scans a table that grows with the boxes.
bool printPlanAndTime(const QString& path) {
    qint64 boxes = 0;
    const qint64 packingList = bench::BusiestPackingList(path, boxes);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        bench::RegisterApplyMask(db) != SQLITE_OK) {
        std::printf("detail statement: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    QFile file(QStringLiteral(ANALYTIC_SQL));
    file.open(QIODevice::ReadOnly);
    const QByteArray sql = file.readAll();
    const auto prepare = [&](const QByteArray& text) -> sqlite3_stmt* {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), -1, &s, nullptr) != SQLITE_OK) {
            std::printf("detail statement: %s\n", sqlite3_errmsg(db));
            return nullptr;
        }
        sqlite3_bind_int(s, sqlite3_bind_parameter_index(s, ":EMPRESA"), 1);
        sqlite3_bind_text(s, sqlite3_bind_parameter_index(s, ":USUARIO"), "DEMO", -1,
                          SQLITE_STATIC);
        sqlite3_bind_int64(s, sqlite3_bind_parameter_index(s, ":SEQ_ROM"), packingList);
        return s;
    };

    bool indexed = true;
    sqlite3_stmt* st = prepare("EXPLAIN QUERY PLAN " + sql);
    std::printf("EXPLAIN QUERY PLAN of the detail statement, packing list %lld (%lld boxes):\n",
                static_cast<long long>(packingList), static_cast<long long>(boxes));
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const QString detail =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        std::printf("  %s\n", qPrintable(detail));
        indexed = indexed && bench::PlanLineIsIndexed(detail);
    }
    const bool planned = st != nullptr;
    sqlite3_finalize(st);

    st = prepare(sql);
    int rows = 0;
    int rc = SQLITE_DONE;
    const double seconds = bench::BestSeconds(5, [&] {
        if (!st)
            return;
        sqlite3_reset(st);
        rows = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            ++rows;
    });
    if (st && rc != SQLITE_DONE)
        std::printf("detail statement: %s\n", sqlite3_errmsg(db));
    const bool ran = st && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::printf("detail statement: %d rows in %.2f ms\n", rows, seconds * 1000);
    if (!indexed)
        std::printf("the plan scans a table that grows with the boxes\n");
    return planned && ran && rows > 0 && indexed;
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
    const bool statementOk = printPlanAndTime(path);
    char figure[96];
    std::snprintf(figure, sizeof figure, "%.0f boxes/s%s", rate,
                  statementOk ? "" : " (detail statement failed, gave no rows or scans)");
    bench::Verdict("sample-db", figure, "≥ 50000, detail statement on indexes");
    return rate >= 50000 && statementOk ? 0 : 1;
}
