// The shipping report's statements as the window runs them, on a sample
// database of 100,000 boxes:
//
// 1. Assembly: turning a panel state into the statement and its parameters
//    (every filter ticked), microseconds per statement.
// 2. The version-1 analytic statement of the biggest packing list, assembled,
//    translated and run through the database layer with every field of every
//    row read, against the same query written by hand for SQLite
//    (bench/sample-db/analytic_sqlite.sql) run directly on SQLite: best of 5
//    each; both must give the same number of rows.
// 3. For reference: the synthetic statement and the slaughter-lot summary.
//
// Last line: "report-queries: <ratio>x (goal <= 2x)".
#include "BenchSupport.h"
#include "SampleSupport.h"
#include "ShippingQueries.h"
#include "core/Exception.h"
#include "db/Database.h"
#include "db/Query.h"
#include "oracle/server/SampleData.h"
#include "oracle/server/ServerRoutines.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

const QString kAlias = QStringLiteral("Data_Base");

// Every field of every row, as a window's layout reads them.
int readAll(db::TQuery& query) {
    int rows = 0;
    qsizetype sink = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        for (int i = 0; i < query.FieldCount(); ++i)
            sink += query.Fields(i).AsString().size();
        ++rows;
    }
    return sink >= 0 ? rows : -1;
}

int runStatement(const AssembledStatement& statement, double& seconds) {
    db::TQuery query;
    query.SetDatabaseName(kAlias);
    int rows = 0;
    seconds = bench::BestSeconds(5, [&] {
        ApplyStatement(statement, query);
        query.Open();
        rows = readAll(query);
        query.Close();
    });
    return rows;
}

int runHandWritten(const QString& path, qint64 packingList, double& seconds) {
    QFile file(QStringLiteral(ANALYTIC_SQL));
    file.open(QIODevice::ReadOnly);
    const QByteArray sql = file.readAll();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "hand-written statement: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return -1;
    }
    int rows = 0;
    seconds = bench::BestSeconds(5, [&] {
        sqlite3_reset(st);
        sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, ":EMPRESA"), 1);
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":USUARIO"), "DEMO", -1,
                          SQLITE_STATIC);
        sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":SEQ_ROM"), packingList);
        rows = 0;
        qsizetype sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                sink += sqlite3_column_bytes(st, i);
            ++rows;
        }
        if (sink < 0)
            rows = -1;
    });
    sqlite3_finalize(st);
    sqlite3_close(db);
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
        double oracleSeconds = 0, sqliteSeconds = 0, seconds = 0;
        const int rows = runStatement(AssembleShippingStatement(panel), oracleSeconds);
        const int handRows = runHandWritten(path, packingList, sqliteSeconds);
        std::printf("analytic statement, packing list %lld (%lld boxes): %d rows in %.2f ms; "
                    "hand-written SQLite: %d rows in %.2f ms\n",
                    static_cast<long long>(packingList), static_cast<long long>(boxes), rows,
                    oracleSeconds * 1000, handRows, sqliteSeconds * 1000);
        if (rows != handRows) {
            std::fprintf(stderr, "the two statements disagree on the rows\n");
            return 1;
        }

        ShippingPanelState synthetic = panel;
        synthetic.printType = ShippingPanelState::PrintType::Sintetico;
        const int syntheticRows = runStatement(AssembleShippingStatement(synthetic), seconds);
        std::printf("synthetic statement: %d rows in %.2f ms\n", syntheticRows, seconds * 1000);
        const int summaryRows = runStatement(AssembleSlaughterSummary(panel), seconds);
        std::printf("slaughter-lot summary: %d rows in %.2f ms\n", summaryRows, seconds * 1000);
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
