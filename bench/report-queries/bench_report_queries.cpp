// The shipping report's statements as the window runs them, on a sample
// database of 100,000 boxes:
//
// 1. Assembly: turning a panel state into the statement and its parameters
//    (every filter ticked), microseconds per statement.
// 2. The version-1 analytic statement of the biggest packing list, assembled,
//    translated and run through the database layer with every field of every
//    row read, against the same query written by hand for SQLite
//    (bench/sample-db/analytic_sqlite.sql: the same grouping, sums, order and
//    traceability mask) prepared and run directly on SQLite: best of 5 each,
//    each run preparing, stepping and reading every value; both must give the
//    same rows, value for value.
// 3. For reference: the synthetic statement and the slaughter-lot summary.
//
// Last line: "report-queries: <ratio>x (goal <= 2x)".
#include "BenchSupport.h"
#include "HandWritten.h"
#include "RowsAsText.h"
#include "SampleSupport.h"
#include "ShippingQueries.h"
#include "core/Exception.h"
#include "db/Database.h"
#include "db/Query.h"
#include "oracle/server/SampleData.h"
#include "oracle/server/ServerRoutines.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

const QString kAlias = QStringLiteral("Data_Base");

QStringList runStatement(const AssembledStatement& statement, double& seconds, int runs = 5) {
    db::TQuery query;
    query.SetDatabaseName(kAlias);
    QStringList rows;
    seconds = bench::BestSeconds(runs, [&] {
        ApplyStatement(statement, query);
        query.Open();
        rows = bench::RowsAsText(query);
        query.Close();
    });
    return rows;
}

// The hand-written statement, prepared, bound, stepped and its rows read as
// the other side's are, every run.
QStringList runHandWritten(const QString& path, qint64 packingList, double& seconds, int runs) {
    QFile file(QStringLiteral(ANALYTIC_SQL));
    file.open(QIODevice::ReadOnly);
    const QByteArray sql = file.readAll();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bench::RegisterApplyMask(db);
    QStringList rows;
    bool failed = false;
    seconds = bench::BestSeconds(runs, [&] {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "hand-written statement: %s\n", sqlite3_errmsg(db));
            failed = true;
            return;
        }
        sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, ":EMPRESA"), 1);
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":USUARIO"), "DEMO", -1,
                          SQLITE_STATIC);
        sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":SEQ_ROM"), packingList);
        rows = bench::RowsAsText(st);
        sqlite3_finalize(st);
    });
    sqlite3_close(db);
    if (failed)
        rows = {QStringLiteral("(failed)")};
    return rows;
}

ShippingPanelState everyFilter() {
    ShippingPanelState s;
    s.pickerCompany = s.listCompany = 1;
    s.regiao = {true, 3};
    s.romaneio = {true, 500};
    s.pedido = {true, 123};
    s.agente = {true, 7};
    s.cliente = {true, 11};
    s.produto = {true, 1001};
    s.linhas = {true, QStringLiteral("10,20")};
    s.caixa = {true, QStringLiteral("2403050000000101")};
    s.producao = {true, QDate(2024, 3, 1), QDate(2024, 3, 31)};
    s.embalagem = {true, QDate(2024, 3, 1), QDate(2024, 3, 31)};
    s.movimento = {true, QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                   QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))};
    s.faturamento = {true, QDate(2024, 3, 1), QDate(2024, 3, 31)};
    s.unidadeFabril = {true, QStringLiteral("1")};
    return s;
}

} // namespace

int main() {
    try {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sample.db"));
        oracle::server::SampleOptions options;
        options.path = path;
        options.boxes = 100000;
        options.seed = 1;
        options.userPassword = QStringLiteral("expedicao");
        options.rolePassword = QStringLiteral("KORVUDEMO");
        options.overwrite = true;
        oracle::server::GenerateSampleDatabase(options);
        qint64 boxes = 0;
        const qint64 packingList = bench::BusiestPackingList(path, boxes);

        const ShippingPanelState full = everyFilter();
        const int assemblies = 2000;
        const double assembly = bench::BestSeconds(3, [&] {
            for (int i = 0; i < assemblies; ++i)
                AssembleShippingStatement(full);
        });
        std::printf("assembly with every filter ticked: %.1f µs per statement\n",
                    assembly / assemblies * 1e6);

        oracle::server::InstallStandIn();
        db::TDatabase database;
        database.SetDatabaseName(kAlias);
        database.SetDriverName(QStringLiteral("ORACLE"));
        database.SetLoginPrompt(false);
        database.Params().SetValue(QStringLiteral("SERVER NAME"), path);
        database.Params().SetValue(QStringLiteral("USER NAME"), QStringLiteral("DEMO"));
        database.Params().SetValue(QStringLiteral("PASSWORD"), options.userPassword);
        database.Open();
        {
            db::TQuery company;
            company.SetDatabaseName(kAlias);
            company.SQL().Add(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(1); END;"));
            company.ExecSQL();
        }

        ShippingPanelState panel;
        panel.pickerCompany = panel.listCompany = 1;
        panel.romaneio = {true, double(packingList)};
        // The two sides in turn, best of five each.
        double oracleSeconds = 1e300, sqliteSeconds = 1e300, seconds = 0;
        QStringList rows, handRows;
        const AssembledStatement analytic = AssembleShippingStatement(panel);
        for (int run = 0; run < 5; ++run) {
            rows = runStatement(analytic, seconds, 1);
            oracleSeconds = std::min(oracleSeconds, seconds);
            handRows = runHandWritten(path, packingList, seconds, 1);
            sqliteSeconds = std::min(sqliteSeconds, seconds);
        }
        std::printf("analytic statement, packing list %lld (%lld boxes): %lld rows in %.2f ms; "
                    "hand-written SQLite: %lld rows in %.2f ms\n",
                    static_cast<long long>(packingList), static_cast<long long>(boxes),
                    static_cast<long long>(rows.size()), oracleSeconds * 1000,
                    static_cast<long long>(handRows.size()), sqliteSeconds * 1000);
        if (rows.isEmpty() || rows != handRows) {
            std::fprintf(stderr, "the two statements disagree on the rows\n");
            for (qsizetype i = 0; i < std::min(rows.size(), handRows.size()); ++i)
                if (rows[i] != handRows[i]) {
                    std::fprintf(stderr, "  statement:    %s\n  hand-written: %s\n",
                                 qPrintable(rows[i]), qPrintable(handRows[i]));
                    break;
                }
            bench::Verdict("report-queries", "results differ", "<= 2x");
            return 1;
        }

        ShippingPanelState synthetic = panel;
        synthetic.printType = ShippingPanelState::PrintType::Sintetico;
        const auto syntheticRows =
            runStatement(AssembleShippingStatement(synthetic), seconds).size();
        std::printf("synthetic statement: %lld rows in %.2f ms\n",
                    static_cast<long long>(syntheticRows), seconds * 1000);
        const auto summaryRows = runStatement(AssembleSlaughterSummary(panel), seconds).size();
        std::printf("slaughter-lot summary: %lld rows in %.2f ms\n",
                    static_cast<long long>(summaryRows), seconds * 1000);
        std::printf("peak memory %.0f MiB\n", bench::PeakResidentMiB());

        const double ratio = oracleSeconds / sqliteSeconds;
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.2fx", ratio);
        bench::Verdict("report-queries", figure, "<= 2x");
        return ratio <= 2 ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "report-queries: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
