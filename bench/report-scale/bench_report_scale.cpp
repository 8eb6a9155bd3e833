// What a report costs as the database grows: the analytic and synthetic
// reports of the busiest packing list and its slaughter-lot summary, panel to
// rows (assembled, translated, run through the ORACLE driver, every field of
// every row read), on samples of 100,000 and 1,000,000 boxes. The busiest
// packing list holds about 300 boxes at every size, so a report that costs
// what it prints takes the same time on both.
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

Figures measure(const QString& path) {
    Figures f;
    f.packingList = bench::BusiestPackingList(path, f.boxes);
    const QString alias = QStringLiteral("Scale");
    db::TDatabase database;
    database.SetDatabaseName(alias);
    database.SetDriverName(QStringLiteral("ORACLE"));
    database.SetLoginPrompt(false);
    database.Params().SetValue(QStringLiteral("SERVER NAME"), path);
    database.Params().SetValue(QStringLiteral("USER NAME"), QStringLiteral("DEMO"));
    database.Params().SetValue(QStringLiteral("PASSWORD"), kPassword);
    database.Open();
    {
        db::TQuery company;
        company.SetDatabaseName(alias);
        company.SQL().Add(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(1); END;"));
        company.ExecSQL();
    }
    for (int i = 0; i < 3; ++i) {
        const AssembledStatement statement =
            i == 2 ? AssembleSlaughterSummary(panelFor(f.packingList, false))
                   : AssembleShippingStatement(panelFor(f.packingList, i == 1));
        db::TQuery query;
        query.SetDatabaseName(alias);
        double best = 1e300;
        for (int run = 0; run < 7; ++run) {
            const double start = bench::CpuSeconds();
            ApplyStatement(statement, query);
            query.Open();
            f.rows[i] = readAll(query);
            query.Close();
            best = std::min(best, bench::CpuSeconds() - start);
        }
        f.seconds[i] = best;
    }
    database.Close();
    return f;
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
        Figures figures[2];
        QString paths[2];
        for (int s = 0; s < 2; ++s) {
            paths[s] = bench::SamplePath(sizes[s]);
            figures[s] = measure(paths[s]);
            std::printf("%d boxes: packing list %lld (%lld boxes)\n", sizes[s],
                        static_cast<long long>(figures[s].packingList),
                        static_cast<long long>(figures[s].boxes));
            for (int i = 0; i < 3; ++i)
                std::printf("  %-22s %5lld rows  %8.2f ms processor time, best of 7\n", kNames[i],
                            static_cast<long long>(figures[s].rows[i]),
                            figures[s].seconds[i] * 1e3);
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
