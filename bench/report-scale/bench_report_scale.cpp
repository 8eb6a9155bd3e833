// What a report costs as the database grows: the analytic and synthetic
// reports of the busiest packing list and its slaughter-lot summary, panel to
// rows (assembled, translated, run through the ORACLE driver, every field of
// every row read), on samples of 100,000 and 1,000,000 boxes, measured in
// turn. The busiest packing list holds about 300 boxes at every size, so a
// report that costs what it prints takes the same time on both.
//
// The samples are written once under samples/ beside the binaries and kept
// (sample-<boxes>-seed1.db); BENCH_BOXES=a,b measures other sizes, BENCH_SQL=1
// prints the translated statement too.
//
// Also prints the query plan of the translated analytic statement on the
// bigger sample, and fails when it materialises a derived table or scans a
// table whose size follows the database.
//
// Last line: "report-scale: <worst 1M/100k ratio>x (goal <= 1.2x)".
#include "BenchSupport.h"
#include "HandWritten.h"
#include "SampleSupport.h"
#include "ShippingQueries.h"
#include "ShippingSample.h"
#include "core/Exception.h"
#include "db/Database.h"
#include "db/Query.h"
#include "oracle/Dialect.h"
#include "oracle/OracleDriver.h"
#include "oracle/server/SampleData.h"
#include "oracle/server/ServerRoutines.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

const QString& kPassword = bench::kSamplePassword;

struct Figures {
    qint64 packingList = 0, boxes = 0;
    double seconds[3] = {};
    qsizetype rows[3] = {};
};

const char* const kNames[3] = {"analytic report", "synthetic report", "slaughter-lot summary"};

qsizetype readAll(db::TQuery& query) {
    qsizetype rows = 0, sink = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        for (int i = 0; i < query.FieldCount(); ++i)
            sink += query.Fields(i).AsString().size();
        ++rows;
    }
    return sink >= 0 ? rows : -1;
}

ShippingPanelState panelFor(qint64 packingList, bool synthetic) {
    ShippingPanelState panel;
    panel.pickerCompany = panel.listCompany = 1;
    panel.romaneio = {true, double(packingList)};
    if (synthetic)
        panel.printType = ShippingPanelState::PrintType::Sintetico;
    return panel;
}

// One sample, open through the ORACLE driver as the demo user with company 1
// selected, and the three statements of its busiest packing list.
struct Sample {
    explicit Sample(const QString& path, const QString& alias) : alias(alias) {
        figures.packingList = bench::BusiestPackingList(path, figures.boxes);
        bench::OpenSample(database, alias, path);
        for (int i = 0; i < 3; ++i) {
            statements[i] = i == 2
                                ? AssembleSlaughterSummary(panelFor(figures.packingList, false))
                                : AssembleShippingStatement(panelFor(figures.packingList, i == 1));
            figures.seconds[i] = 1e300;
        }
    }
    // Runs statement i once, panel to rows, and keeps its best time.
    void run(int i) {
        db::TQuery query;
        query.SetDatabaseName(alias);
        const double start = bench::CpuSeconds();
        ApplyStatement(statements[i], query);
        query.Open();
        figures.rows[i] = readAll(query);
        query.Close();
        figures.seconds[i] = std::min(figures.seconds[i], bench::CpuSeconds() - start);
    }

    QString alias;
    db::TDatabase database;
    AssembledStatement statements[3];
    Figures figures;
};

// Both samples measured in turn, run after run: on a shared machine whose
// speed drifts, the two sizes then see the same machine.
constexpr int kRuns = 9;

void measure(Sample& small, Sample& big) {
    for (int run = 0; run < kRuns; ++run)
        for (int i = 0; i < 3; ++i) {
            small.run(i);
            big.run(i);
        }
}

// The plan SQLite chose for the translated analytic statement; false when it
// materialises a derived table or scans a big table from end to end.
bool planIsIndexed(const QString& path, qint64 packingList) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    bool good = true;
    {
        ora::Dialect dialect(db);
        dialect.Logon(QStringLiteral("DEMO"), kPassword);
        const AssembledStatement statement =
            AssembleShippingStatement(panelFor(packingList, false));
        ora::ParamTypes types;
        for (const ShippingParam& p : statement.params)
            types.insert(p.name.toUpper(), ora::OraTypeOf(p.type));
        const auto t = dialect.Translate(statement.lines.join(QLatin1Char('\n')), types);
        if (qEnvironmentVariableIsSet("BENCH_SQL"))
            std::printf("%s\n", qPrintable(t->sql));
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = (QStringLiteral("EXPLAIN QUERY PLAN ") + t->sql).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            std::printf("plan: %s\n", sqlite3_errmsg(db));
            good = false;
        }
        std::printf("query plan of the translated analytic statement:\n");
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const QString detail =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            std::printf("  %s\n", qPrintable(detail));
            if (!bench::PlanLineIsIndexed(detail))
                good = false;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return good;
}

} // namespace

int main() {
    try {
        oracle::server::InstallStandIn();
        qputenv("EXPEDICAO_PASSWORD", kPassword.toUtf8());
        std::vector<int> sizes = {100000, 1000000};
        if (qEnvironmentVariableIsSet("BENCH_BOXES")) {
            sizes.clear();
            for (const QString& s :
                 QString::fromLocal8Bit(qgetenv("BENCH_BOXES")).split(QLatin1Char(',')))
                sizes.push_back(s.toInt());
        }
        if (sizes.size() != 2 || sizes[0] <= 0 || sizes[1] <= sizes[0]) {
            std::fprintf(stderr, "report-scale: BENCH_BOXES takes two sizes, smaller first\n");
            return 1;
        }
        QString paths[2];
        for (int s = 0; s < 2; ++s)
            paths[s] = bench::SamplePath(sizes[s]);
        Sample small(paths[0], QStringLiteral("Small"));
        Sample big(paths[1], QStringLiteral("Big"));
        measure(small, big);
        const Figures figures[2] = {small.figures, big.figures};
        for (int s = 0; s < 2; ++s) {
            std::printf("%d boxes: packing list %lld (%lld boxes)\n", sizes[s],
                        static_cast<long long>(figures[s].packingList),
                        static_cast<long long>(figures[s].boxes));
            for (int i = 0; i < 3; ++i)
                std::printf("  %-22s %5lld rows  %8.2f ms processor time, best of %d\n", kNames[i],
                            static_cast<long long>(figures[s].rows[i]), figures[s].seconds[i] * 1e3,
                            kRuns);
            std::fflush(stdout);
        }
        const bool planOk = planIsIndexed(paths[1], figures[1].packingList);
        double worst = 0;
        bool rowsOk = true;
        for (int i = 0; i < 3; ++i) {
            const double ratio = figures[1].seconds[i] / figures[0].seconds[i];
            worst = std::max(worst, ratio);
            rowsOk = rowsOk && figures[0].rows[i] > 0 && figures[1].rows[i] > 0;
            std::printf("%-22s %d / %d boxes: %.2fx\n", kNames[i], sizes[1], sizes[0], ratio);
        }
        if (!rowsOk)
            std::printf("a report gave no rows\n");
        if (!planOk)
            std::printf("the plan materialises a derived table or scans a growing table\n");
        char figure[64];
        std::snprintf(figure, sizeof figure, "%.2fx%s", worst, planOk ? "" : " (plan scans)");
        bench::Verdict("report-scale", figure, "<= 1.2x");
        return worst <= 1.2 && rowsOk && planOk ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "report-scale: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
