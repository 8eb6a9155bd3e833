// Opening a big result through a query and walking it to the end, against a
// bare sqlite3_step loop over the same statement on the same file. Both read
// every column of every row into the values Qt code works with: the loop
// through sqlite3_column_value and sqlite3_value_* (a text made a QString
// with QString::fromUtf8, a date a UTC QDateTime, as a hand-written reader
// that knows its columns would), the query through its fields' typed getters
// (AsInteger, AsFloat, AsDateTime, AsString). The loop that reads SQLite's
// bytes and makes no Qt value at all is timed too, and shown for reference.
//
// Two results: a flat table of a million rows on the SQLITE driver, and the
// analytic shipping report over every box of the 100,000-box sample through
// the ORACLE driver (the stand-in), against the same translated statement
// stepped with bare SQLite on a connection with the stand-in's functions.
// Before the timing, each side's values are read in full (texts as QString,
// dates as seconds) and compared cell by cell.
#include "BenchSupport.h"
#include "FieldWalk.h"
#include "ShippingQueries.h"
#include "ShippingSample.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "oracle/server/ServerRoutines.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <numeric>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Walks of each side, alternating; the best of each is kept.
constexpr int kRuns = 9;

// BENCH_ROWS=n makes the flat table smaller (a look under a profiler).
const int kRows =
    qEnvironmentVariableIsSet("BENCH_ROWS") ? qEnvironmentVariableIntValue("BENCH_ROWS") : 1000000;
const char* const kSelect =
    "SELECT ID, CODIGO, QTDE, LOTE, PESO, PRECO, TARA, DATA, NOME, OBS FROM ITEM";

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void createData(const QString& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          db, "create");
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                       "CREATE TABLE ITEM (ID INTEGER, CODIGO INTEGER, QTDE INTEGER, LOTE INTEGER,"
                       " PESO NUMBER, PRECO NUMBER, TARA NUMBER, DATA DATE, NOME VARCHAR2(40),"
                       " OBS VARCHAR2(40)); BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "schema");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO ITEM VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr),
          db, "prepare");
    char name[64];
    for (int i = 0; i < kRows; ++i) {
        sqlite3_bind_int64(st, 1, i + 1);
        sqlite3_bind_int64(st, 2, i % 5000);
        sqlite3_bind_int64(st, 3, i % 50);
        sqlite3_bind_int64(st, 4, 100000 + i % 997);
        sqlite3_bind_double(st, 5, i * 0.37 + 0.001);
        sqlite3_bind_double(st, 6, (i % 1000) * 1.25 + 0.01);
        sqlite3_bind_double(st, 7, 0.5 + (i % 7) * 0.1);
        sqlite3_bind_int64(st, 8, 1700000000LL + i * 60LL);
        const int n = std::snprintf(name, sizeof name, "PRODUTO %d", i % 5000);
        sqlite3_bind_text(st, 9, name, n, SQLITE_TRANSIENT);
        if (i % 10 == 0)
            sqlite3_bind_null(st, 10);
        else
            sqlite3_bind_text(st, 10, "CAIXA 18 KG", -1, SQLITE_STATIC);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// What a walk read, added up column by column: each column's values in the
// order of the rows, the same additions on both sides, so the sums agree to
// the bit. (One running sum over every cell would be a chain of dependent
// additions that, once reading a field takes a few nanoseconds, times itself
// rather than the reading.)
struct Walk {
    qint64 rows = 0;
    std::vector<double> sums;     // per column
    std::vector<double> rawBytes; // per column: 8 per number or date, the bytes of a text
    void Start(int columns) {
        sums.assign(static_cast<std::size_t>(columns), 0.0);
        rawBytes.assign(static_cast<std::size_t>(columns), 0.0);
    }
    double Checksum() const { return std::accumulate(sums.begin(), sums.end(), 0.0); }
    double RawBytes() const { return std::accumulate(rawBytes.begin(), rawBytes.end(), 0.0); }
};

// What a hand-written reader knows of each column: which ones hold dates.
enum class Kind : std::uint8_t { Value, Date };

// Seconds as the UTC date-time a reader makes of them, and back.
double viaDateTime(qint64 seconds) {
    return static_cast<double>(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toSecsSinceEpoch());
}

// One row of the bare side, one call per cell as the driver reads too: each
// value made the Qt value the application works with (a text a QString, a
// date a QDateTime), added up as the query side adds up its fields. Without
// `QtValues`, the cheapest reading SQLite offers (texts by their bytes, dates
// as their seconds): the reference loop, which does less than either side.
template <bool QtValues>
void readRow(sqlite3_stmt* st, const std::vector<Kind>& kinds, Walk& w) {
    double* sums = w.sums.data();
    double* raw = w.rawBytes.data();
    const int columns = static_cast<int>(kinds.size());
    for (int c = 0; c < columns; ++c) {
        sqlite3_value* v = sqlite3_column_value(st, c);
        const bool date = QtValues && kinds[c] == Kind::Date;
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_value_int64(v);
            sums[c] += date ? viaDateTime(value) : static_cast<double>(value);
            raw[c] += 8;
            break;
        }
        case SQLITE_FLOAT: {
            const double value = sqlite3_value_double(v);
            sums[c] += date ? viaDateTime(std::llround(value)) : value;
            raw[c] += 8;
            break;
        }
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int bytes = sqlite3_value_bytes(v);
            if constexpr (QtValues) {
                const QString value = QString::fromUtf8(text, bytes);
                sums[c] += value.isEmpty() ? 0 : value.size() + value[0].unicode();
            } else {
                sums[c] += bytes + static_cast<unsigned char>(text[0]);
            }
            raw[c] += bytes;
            break;
        }
        case SQLITE_BLOB:
            sums[c] += sqlite3_value_bytes(v);
            raw[c] += sqlite3_value_bytes(v);
            break;
        default:
            break;
        }
    }
    ++w.rows;
}

// Steps a prepared statement to its end, reading every row.
Walk bareWalk(sqlite3_stmt* st, sqlite3* db, const std::vector<Kind>& kinds, bool qtValues) {
    Walk w;
    w.Start(static_cast<int>(kinds.size()));
    int rc;
    if (qtValues) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            readRow<true>(st, kinds, w);
    } else {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            readRow<false>(st, kinds, w);
    }
    check(rc, db, "step");
    return w;
}

// The flat table's columns as its reader knows them: DATA holds dates.
const std::vector<Kind> kFlatKinds = {Kind::Value, Kind::Value, Kind::Value, Kind::Value,
                                      Kind::Value, Kind::Value, Kind::Value, Kind::Date,
                                      Kind::Value, Kind::Value};

// The bare loop, on a connection opened as the driver opens its own; with
// `qtValues` false, the reference loop that makes no Qt value.
Walk bareLoop(const QString& path, bool qtValues = true) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
          db, "open");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr), db, "prepare");
    Walk w = bareWalk(st, db, kFlatKinds, qtValues);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return w;
}

Walk queryWalk(const QString& path, bool readFields = true) {
    db::TDatabase database;
    database.SetDatabaseName(QStringLiteral("Bench"));
    database.SetDriverName(QStringLiteral("SQLITE"));
    database.Params().Add(QStringLiteral("SERVER NAME=") + path);
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Bench"));
    q.SQL().Add(QString::fromLatin1(kSelect));
    q.Open();
    std::vector<db::TField*> fields;
    for (int i = 0; i < q.FieldCount(); ++i)
        fields.push_back(&q.Fields(i));
    Walk w;
    w.Start(q.FieldCount());
    for (; !q.Eof(); q.Next()) {
        if (!readFields)
            continue;
        // Each field read once with the getter of its type (NULL reads as 0 or
        // empty), as report code reads them.
        bench::AddFields(fields, w.sums.data());
    }
    if (q.RecordCount() != kRows) {
        std::fprintf(stderr, "walked %d rows, expected %d\n", q.RecordCount(), kRows);
        std::exit(1);
    }
    return w;
}

struct Times {
    double cpu = 1e300;
    double wall = 1e300;
    void Keep(const Times& t) {
        cpu = std::min(cpu, t.cpu);
        wall = std::min(wall, t.wall);
    }
};

template <class F>
Times measure(F&& f) {
    const double cpu = bench::CpuSeconds();
    Times t;
    t.wall = bench::BestSeconds(1, f);
    t.cpu = bench::CpuSeconds() - cpu;
    return t;
}

double residentMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0;
}

// Starts a new peak (Linux: writing 5 to clear_refs resets VmHWM).
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return !clear.fail();
}

// ------------------------------------------------------------------ analytic

// The bare side: the translated statement prepared, stepped and every column
// read as the flat loop reads it (with `qtValues` false, as its reference
// loop does).
Walk bareAnalytic(bench::BareSample& bare, const AssembledStatement& statement,
                  const std::vector<Kind>& kinds, bool qtValues = true) {
    sqlite3_stmt* st = bare.Prepare(statement, nullptr);
    Walk w = bareWalk(st, bare.Db(), kinds, qtValues);
    sqlite3_finalize(st);
    return w;
}

// The query side: the statement opened through the ORACLE driver, every field
// of every row read with the getter of its type.
Walk queryAnalytic(const AssembledStatement& statement) {
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Sample"));
    ApplyStatement(statement, q);
    q.Open();
    std::vector<db::TField*> fields;
    for (int i = 0; i < q.FieldCount(); ++i)
        fields.push_back(&q.Fields(i));
    Walk w;
    w.Start(q.FieldCount());
    for (; !q.Eof(); q.Next()) {
        bench::AddFields(fields, w.sums.data());
        ++w.rows;
    }
    return w;
}

// Every value of the result, as each side reads it in full: numbers as
// doubles, dates as seconds, texts as QString, NULL as a null QVariant.
std::vector<QVariant> bareValues(bench::BareSample& bare, const AssembledStatement& statement,
                                 int& columns) {
    ora::Binds binds;
    const auto t = bench::TranslateStatement(bare.Dialect(), statement, &binds);
    sqlite3_stmt* st = bare.Dialect().PrepareBound(t->sql, t->params, binds);
    columns = sqlite3_column_count(st);
    std::vector<QVariant> values;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                values.emplace_back(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                      sqlite3_column_bytes(st, c)));
                break;
            case SQLITE_BLOB: // a number of more digits than a double holds
                values.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                               sqlite3_column_bytes(st, c)));
                break;
            default:
                values.emplace_back();
            }
        }
    sqlite3_finalize(st);
    return values;
}

// Also the kind of each column, for the bare side's reader.
std::vector<QVariant> queryValues(const AssembledStatement& statement, int& columns,
                                  std::vector<Kind>& kinds) {
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Sample"));
    ApplyStatement(statement, q);
    q.Open();
    columns = q.FieldCount();
    kinds.clear();
    for (int c = 0; c < columns; ++c) {
        const db::FieldType type = q.Fields(c).DataType();
        kinds.push_back(type == db::FieldType::Date || type == db::FieldType::DateTime
                            ? Kind::Date
                            : Kind::Value);
    }
    std::vector<QVariant> values;
    for (; !q.Eof(); q.Next())
        for (int c = 0; c < columns; ++c) {
            const db::TField& f = q.Fields(c);
            if (f.IsNull()) {
                values.emplace_back();
                continue;
            }
            switch (f.DataType()) {
            case db::FieldType::Integer:
            case db::FieldType::Float:
                if (f.AsVariant().typeId() == QMetaType::QByteArray)
                    values.emplace_back(f.AsBytes());
                else
                    values.emplace_back(f.AsFloat());
                break;
            case db::FieldType::Date:
            case db::FieldType::DateTime:
                values.emplace_back(static_cast<double>(db::WallClockSeconds(f.AsDateTime())));
                break;
            case db::FieldType::Blob:
                values.emplace_back(f.AsBytes());
                break;
            default:
                values.emplace_back(f.AsString());
            }
        }
    return values;
}

struct Side {
    double bare = 0, query = 0, bareWall = 0, queryWall = 0, bytesOnly = 0;
    qint64 rows = 0;
    int columns = 0;
    bool same = false;
};

Side analytic() {
    oracle::server::InstallStandIn();
    GlobalFormatSettings() = FormatSettings::BrazilianPortuguese();
    const QString path = bench::SamplePath(100000);
    db::TDatabase database;
    bench::OpenSample(database, QStringLiteral("Sample"), path);
    bench::BareSample bare(path);

    ShippingPanelState panel = bench::WholeSamplePanel();
    EscolheTipoImpressao(panel);
    const AssembledStatement statement = AssembleShippingStatement(panel);

    Side side;
    int bareColumns = 0;
    const std::vector<QVariant> expected = bareValues(bare, statement, bareColumns);
    std::vector<Kind> kinds;
    const std::vector<QVariant> got = queryValues(statement, side.columns, kinds);
    side.same = bareColumns == side.columns && expected == got && !expected.empty();
    if (!side.same) {
        std::printf("analytic: the two sides read different values (%zu and %zu cells)\n",
                    expected.size(), got.size());
        for (std::size_t i = 0; i < std::min(expected.size(), got.size()); ++i)
            if (expected[i] != got[i]) {
                std::printf("  first difference at row %zu, column %zu: %s / %s\n",
                            i / std::max(1, bareColumns), i % std::max(1, bareColumns),
                            qPrintable(expected[i].toString()), qPrintable(got[i].toString()));
                break;
            }
    }

    Walk b, q;
    Times bareTime, queryTime, bytesTime;
    for (int run = 0; run < kRuns; ++run) {
        bareTime.Keep(measure([&] { b = bareAnalytic(bare, statement, kinds); }));
        queryTime.Keep(measure([&] { q = queryAnalytic(statement); }));
        bytesTime.Keep(measure([&] { bareAnalytic(bare, statement, kinds, false); }));
    }
    if (b.rows != q.rows || b.rows * side.columns != static_cast<qint64>(expected.size())) {
        std::printf("analytic: row counts differ: bare %lld, query %lld\n",
                    static_cast<long long>(b.rows), static_cast<long long>(q.rows));
        side.same = false;
    }
    if (b.sums != q.sums) {
        std::printf("analytic: the walks' sums differ: bare %.0f, query %.0f\n", b.Checksum(),
                    q.Checksum());
        side.same = false;
    }
    side.bytesOnly = bytesTime.cpu;
    side.rows = b.rows;
    side.bare = bareTime.cpu;
    side.query = queryTime.cpu;
    side.bareWall = bareTime.wall;
    side.queryWall = queryTime.wall;
    return side;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // "--walk SIDE [N]": N walks (default 1) of one side only, for a profiler
    // (flat-bare, flat-query, analytic-bare, analytic-query); more walks make
    // the set-up a smaller part of the profile.
    if ((argc == 3 || argc == 4) && QLatin1String(argv[1]) == QLatin1String("--walk")) {
        const QLatin1String side(argv[2]);
        const int walks = argc == 4 ? std::max(1, std::atoi(argv[3])) : 1;
        if (side.startsWith(QLatin1String("flat"))) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("fetch.db"));
            createData(path);
            Walk w;
            for (int i = 0; i < walks; ++i)
                w = side == QLatin1String("flat-bare") ? bareLoop(path) : queryWalk(path);
            std::printf("%.0f\n", w.Checksum());
            return 0;
        }
        oracle::server::InstallStandIn();
        GlobalFormatSettings() = FormatSettings::BrazilianPortuguese();
        const QString path = bench::SamplePath(100000);
        db::TDatabase database;
        bench::OpenSample(database, QStringLiteral("Sample"), path);
        bench::BareSample bare(path);
        ShippingPanelState panel = bench::WholeSamplePanel();
        EscolheTipoImpressao(panel);
        const AssembledStatement statement = AssembleShippingStatement(panel);
        int columns = 0;
        std::vector<Kind> kinds;
        queryValues(statement, columns, kinds);
        Walk w;
        for (int i = 0; i < walks; ++i)
            w = side == QLatin1String("analytic-bare") ? bareAnalytic(bare, statement, kinds)
                                                       : queryAnalytic(statement);
        std::printf("%.0f\n", w.Checksum());
        return 0;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fetch.db"));
    std::printf("creating %d rows x 10 columns...\n", kRows);
    std::fflush(stdout);
    createData(path);

    // Memory: one walk on its own, the peak measured from just before it.
    bareLoop(path); // warms the file cache for both
    const double before = residentMiB("VmRSS");
    const bool peakReset = resetPeak();
    Walk first = queryWalk(path);
    const double peak = residentMiB("VmHWM");

    // Time: the two side by side, alternating, best of kRuns each. Measured in
    // CPU time of this (single-threaded) process: on a shared machine the wall
    // clock mostly measures the other processes. Wall time is shown too.
    Walk bare;
    Walk ours;
    Times bareTime, queryTime, moveTime, bytesTime;
    for (int run = 0; run < kRuns; ++run) {
        bareTime.Keep(measure([&] { bare = bareLoop(path); }));
        queryTime.Keep(measure([&] { ours = queryWalk(path); }));
        moveTime.Keep(measure([&] { queryWalk(path, false); }));
        bytesTime.Keep(measure([&] { bareLoop(path, false); }));
    }
    const double bareSeconds = bareTime.cpu;
    const double querySeconds = queryTime.cpu;
    const double moveSeconds = moveTime.cpu;
    // Both walks add up every value they read (texts by length and first
    // character, dates as seconds), column by column: the sums must agree.
    if (bare.sums != first.sums || bare.sums != ours.sums) {
        std::printf("checksums differ: bare loop %.0f, query %.0f / %.0f\n", bare.Checksum(),
                    first.Checksum(), ours.Checksum());
        return 1;
    }

    const double rawMiB = bare.RawBytes() / (1024.0 * 1024.0);
    const double ratio = querySeconds / bareSeconds;
    const double memory = peak - before;
    std::printf(
        "result: %d rows x 10 columns (4 integer, 3 float, 1 date, 2 text), raw size %.1f MiB\n",
        kRows, rawMiB);
    std::printf("CPU time, best of %d (wall time, best of %d):\n", kRuns, kRuns);
    std::printf("bare sqlite3_step loop, every column read as a Qt value: %.3f s (%.3f s)\n",
                bareSeconds, bareTime.wall);
    std::printf("TQuery Open + walk to the end, every field read: %.3f s (%.3f s)\n", querySeconds,
                queryTime.wall);
    std::printf("  of which Open + Next to the end (fetching every column): %.3f s = %.2fx the "
                "bare loop\n  making no Qt value (below)\n",
                moveSeconds, moveSeconds / bytesTime.cpu);
    std::printf("  and reading the 10 fields of every row: %.3f s\n", querySeconds - moveSeconds);
    std::printf("ratio, every field read: %.2fx\n", ratio);
    std::printf("for reference, the bare loop making no Qt value (texts as bytes, dates as "
                "seconds):\n  %.3f s; the query walk is %.2fx that\n",
                bytesTime.cpu, querySeconds / bytesTime.cpu);
    std::printf(
        "rows held: all rows, cached in the query's compact store as they are fetched (a "
        "tag byte\n"
        "  per cell, whole numbers and dates in 1/2/4/8 bytes, floats in 8, texts as a length "
        "and\n"
        "  UTF-8; chunks growing to 8 MiB, huge-page backed from 2 MiB; one pointer per "
        "row)\n");
    std::printf(
        "peak memory of the walk: %.1f MiB over %.1f MiB before = %.2fx raw size (goal <= 2x)%s\n",
        memory, before, memory / rawMiB, peakReset ? "" : " [peak could not be reset]");
    std::fflush(stdout);

    Side a;
    try {
        a = analytic();
    } catch (const Exception& e) {
        std::fprintf(stderr, "db-fetch: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    const double analyticRatio = a.query / a.bare;
    std::printf("\nanalytic shipping report, every box of the 100,000-box sample, through the "
                "ORACLE driver:\n  %lld rows x %d columns; values of both sides the same: %s\n",
                static_cast<long long>(a.rows), a.columns, a.same ? "yes" : "NO");
    std::printf("bare sqlite3_step loop on the translated statement, Qt values: %.3f s (%.3f s)\n",
                a.bare, a.bareWall);
    std::printf("TQuery Open + walk to the end, every field read:    %.3f s (%.3f s)\n", a.query,
                a.queryWall);
    std::printf("ratio, analytic statement: %.2fx\n", analyticRatio);
    std::printf("for reference, the bare loop making no Qt value: %.3f s; the query walk is "
                "%.2fx that\n",
                a.bytesOnly, a.query / a.bytesOnly);

    const double worst = std::max(ratio, analyticRatio);
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2fx (flat %.2fx, analytic %.2fx)", worst, ratio,
                  analyticRatio);
    bench::Verdict("db-fetch", figure, "≤ 1.25x");
    return worst <= 1.25 && memory <= 2 * rawMiB && a.same ? 0 : 1;
}
