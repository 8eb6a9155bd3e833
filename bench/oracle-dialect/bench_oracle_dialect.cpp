// The Oracle dialect against hand-written SQLite.
//
// 1. Translation: the largest statement, parsed and translated from scratch
//    (what the first run of a report costs), and the cached lookup (every later
//    run).
// 2. Each statement pair of the statements folder (NAME.ora.sql, the Oracle
//    text as the module sends it; NAME.sqlite.sql, the same query written by
//    hand for SQLite with ANSI joins and SQLite's own functions; NAME.params,
//    its parameters) runs side by side on one connection, best of several runs
//    each; both results are checked to be the same rows in the same order.
//
// bench_oracle_dialect [--db FILE] [--statements DIR] [--boxes N] [--runs N]
//   --db FILE        an existing stand-in database (the sample database); the
//                    statements must fit its schema. Without it a synthetic
//                    database of N boxes (default 100000) is built in memory.
//   --statements DIR pairs to run (default: the ones beside this file).
//
// Last line: "oracle-dialect: <worst ratio>x (goal <= 1.15x)".
#include "BenchSupport.h"
#include "SyntheticDb.h"
#include "core/Exception.h"
#include "oracle/Catalog.h"
#include "oracle/Dialect.h"
#include "oracle/Functions.h"
#include "oracle/OraValue.h"
#include "oracle/Translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace {

QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The first value of a SQLite query on the database (for parameters that
// depend on the data, such as a packing list that exists).
QVariant firstValue(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    QVariant v;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        v = ora::ColumnToVariant(stmt, 0, ora::OraType::Unknown);
    sqlite3_finalize(stmt);
    return v;
}

// NAME TYPE VALUE lines: number 1 | text abc | date 2024-03-01 [hh:mm:ss] |
// null | query <SQLite SELECT whose first value is taken>
ora::Binds readParams(const QString& path, sqlite3* db) {
    ora::Binds binds;
    for (const QString& raw : readFile(path).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        const QString value = parts.mid(2).join(QLatin1Char(' '));
        if (parts[1] == QLatin1String("number"))
            binds.push_back({parts[0], value.toDouble()});
        else if (parts[1] == QLatin1String("date"))
            binds.push_back(
                {parts[0], QDateTime::fromString(value.size() > 10 ? value : value + " 00:00:00",
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        else if (parts[1] == QLatin1String("null"))
            binds.push_back({parts[0], QVariant()});
        else if (parts[1] == QLatin1String("query"))
            binds.push_back({parts[0], firstValue(db, value)});
        else
            binds.push_back({parts[0], value});
    }
    return binds;
}

// Runs prepared SQL to the end, reading every cell; returns rows and a checksum
// of the values in order.
struct Outcome {
    qint64 rows = 0;
    quint64 checksum = 1469598103934665603ULL;
};

void mix(Outcome& o, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        o.checksum ^= p[i];
        o.checksum *= 1099511628211ULL;
    }
}

Outcome runStatement(sqlite3* db, const QString& sql, const ora::Binds& binds) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db));
    for (const auto& [name, value] : binds) {
        const int index =
            sqlite3_bind_parameter_index(stmt, (":" + name.toUpper()).toUtf8().constData());
        if (index > 0)
            ora::BindVariant(stmt, index, value);
    }
    Outcome o;
    const int columns = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++o.rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                mix(o, "N", 1);
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: {
                char buf[40];
                const int n =
                    std::snprintf(buf, sizeof buf, "%.9g", sqlite3_column_double(stmt, c));
                mix(o, buf, static_cast<size_t>(n));
                break;
            }
            default:
                mix(o, sqlite3_column_text(stmt, c),
                    static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
                break;
            }
            mix(o, "|", 1);
        }
    }
    const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (!error.empty())
        throw std::runtime_error("step: " + error);
    return o;
}

} // namespace

int main(int argc, char** argv) {
    QString dbPath, statementsDir = QStringLiteral(ORACLE_BENCH_DIR "/statements");
    int boxes = 100000, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--db")
            dbPath = QString::fromLocal8Bit(argv[i + 1]);
        else if (a == "--statements")
            statementsDir = QString::fromLocal8Bit(argv[i + 1]);
        else if (a == "--boxes")
            boxes = std::atoi(argv[i + 1]);
        else if (a == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    }

    sqlite3* db = nullptr;
    if (!dbPath.isEmpty()) {
        if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(dbPath));
            return 1;
        }
        std::printf("database: %s\n", qPrintable(dbPath));
    } else {
        sqlite3_open(":memory:", &db);
        const QByteArray schema =
            readFile(QStringLiteral(ORACLE_BENCH_DIR "/synthetic_schema.sql")).toUtf8();
        const double seconds = bench::BestSeconds(
            1, [&] { bench::BuildSyntheticDatabase(db, schema.constData(), boxes, 42); });
        std::printf("database: synthetic, %d boxes (built in %.2f s)\n", boxes, seconds);
    }

    // The server's routines the statements call, as the sample database's
    // server would have them (formatting the traceability code is an identity here).
    ora::RoutineRegistry routines;
    routines.AddFunction({QStringLiteral("KORVU_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE"),
                          ora::OraType::Text,
                          {ora::OraType::Number, ora::OraType::Text},
                          [](ora::RoutineCall& c) { return c.args[1]; }});
    ora::Dialect dialect(db, routines);
    dialect.Session().user = QStringLiteral("DEMO");
    dialect.Session().nlsDateFormat = QStringLiteral("DD/MM/YYYY");

    QDir dir(statementsDir);
    const QStringList oracleFiles =
        dir.entryList({QStringLiteral("*.ora.sql")}, QDir::Files, QDir::Name);
    if (oracleFiles.isEmpty()) {
        std::fprintf(stderr, "no statements in %s\n", qPrintable(statementsDir));
        return 1;
    }

    // 1. Translation of the largest statement.
    QString largest;
    for (const QString& f : oracleFiles) {
        const QString text = readFile(dir.filePath(f));
        if (text.size() > largest.size())
            largest = text;
    }
    const ora::ParamTypes types = {{QStringLiteral("EMPRESA"), ora::OraType::Number},
                                   {QStringLiteral("SEQ_ROM"), ora::OraType::Number},
                                   {QStringLiteral("QUEBRA"), ora::OraType::Number}};
    ora::Catalog catalog(db);
    catalog.Refresh();
    try {
        ora::Translate(largest, catalog, routines, types); // loads the catalog's tables
    } catch (const Exception& e) {
        std::fprintf(stderr, "the largest statement does not translate: %s\n",
                     qPrintable(e.Message()));
        return 1;
    }
    const int translations = 2000;
    const double translateSeconds = bench::BestSeconds(3, [&] {
        for (int i = 0; i < translations; ++i)
            ora::Translate(largest, catalog, routines, types);
    });
    dialect.Translate(largest, types);
    const int lookups = 200000;
    const double cachedSeconds = bench::BestSeconds(3, [&] {
        for (int i = 0; i < lookups; ++i)
            dialect.Translate(largest, types);
    });
    std::printf(
        "translation of the largest statement (%lld characters): %.1f us; cached: %.2f us\n",
        static_cast<long long>(largest.size()), translateSeconds / translations * 1e6,
        cachedSeconds / lookups * 1e6);

    // 2. Statement against hand-written SQLite.
    double worst = 0;
    bool allMatch = true;
    int compared = 0;
    for (const QString& f : oracleFiles) {
        const QString name = f.left(f.size() - 8);
        const QString handPath = dir.filePath(name + QStringLiteral(".sqlite.sql"));
        if (!QFileInfo::exists(handPath)) {
            std::printf("%-28s no hand-written SQLite to compare with\n", qPrintable(name));
            continue;
        }
        const QString oracleSql = readFile(dir.filePath(f));
        const QString handSql = readFile(handPath);
        const ora::Binds binds = readParams(dir.filePath(name + QStringLiteral(".params")), db);
        try {
            auto t = dialect.Translate(oracleSql, ora::TypesOf(binds));
            Outcome a, b;
            double ta = 1e300, tb = 1e300;
            for (int r = 0; r < runs; ++r) {
                ta = std::min(ta, bench::BestSeconds(1, [&] {
                                  a = runStatement(
                                      db, dialect.Translate(oracleSql, ora::TypesOf(binds))->sql,
                                      binds);
                              }));
                tb = std::min(tb,
                              bench::BestSeconds(1, [&] { b = runStatement(db, handSql, binds); }));
            }
            const bool match = a.rows == b.rows && a.checksum == b.checksum;
            allMatch = allMatch && match;
            const double ratio = ta / tb;
            worst = std::max(worst, ratio);
            ++compared;
            std::printf("%-28s %7lld rows  dialect %9.2f ms  hand-written %9.2f ms  %.2fx  %s\n",
                        qPrintable(name), static_cast<long long>(a.rows), ta * 1e3, tb * 1e3, ratio,
                        match ? "same rows" : "ROWS DIFFER");
            if (!match)
                std::printf("%-28s hand-written gave %lld rows\n", "",
                            static_cast<long long>(b.rows));
        } catch (const std::exception& e) {
            std::printf("%-28s failed: %s\n", qPrintable(name), e.what());
            allMatch = false;
        }
    }
    sqlite3_close(db);
    if (compared == 0) {
        bench::Verdict("oracle-dialect", "no comparison", "<= 1.15x");
        return 1;
    }
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2fx%s", worst, allMatch ? "" : " (results differ)");
    bench::Verdict("oracle-dialect", figure, "<= 1.15x");
    return allMatch && worst <= 1.15 ? 0 : 1;
}
