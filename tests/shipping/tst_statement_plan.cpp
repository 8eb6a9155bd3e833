// The detail statements as the stand-in's dialect translates them reach items,
// boxes, lots and invoices through indexes: with one packing list the box
// table is never scanned, neither whole nor per order.
#include "ShippingStandIn.h"
#include "StandInDatabase.h"
#include "oracle/Dialect.h"
#include "oracle/server/SampleData.h"
#include "oracle/server/ServerRoutines.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace shipping_test;

namespace {

QString plan(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        return {};
    }
    QString out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) +
               QLatin1Char('\n');
    sqlite3_finalize(st);
    return out;
}

ora::Binds binds(const AssembledStatement& statement) {
    ora::Binds out;
    for (const ShippingParam& p : statement.params)
        out.push_back({p.name, p.value});
    return out;
}

// The first table of a plan and how it is read.
QString leadingLoop(const QString& plan) {
    for (const QString& line : plan.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("SEARCH ")) || line.startsWith(QLatin1String("SCAN ")))
            return line;
    return {};
}

} // namespace

// One day of a date filter, or one production order, on a sample large
// enough for its statistics to matter: the plan starts from that filter's
// index, never from every box of the company (reached through its small
// tables: its parameters, the products).
TEST(ShippingStatementPlan, NarrowFiltersStartFromTheirIndex) {
    static ora::RoutineRegistry registry;
    static const bool registered = (oracle::server::RegisterServerRoutines(registry), true);
    ASSERT_TRUE(registered);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    oracle::server::SampleOptions options;
    options.path = dir.filePath(QStringLiteral("sample.db"));
    options.boxes = 20000;
    options.userPassword = standin::UserPassword();
    options.rolePassword = QStringLiteral("PAPEL2024");
    options.hashIterations = 1000;
    oracle::server::GenerateSampleDatabase(options);

    const QDate day(2024, 3, 20);
    struct Case {
        const char* filter;
        Version version;
        const char* index;
    };
    const Case cases[] = {
        {"production", Version::V1, "USING INDEX KORVU_PCP.LOTE_ENTRADA_IX3 (DATA_IMPRESSA>?"},
        {"label", Version::V1, "USING INDEX KORVU_PCP.LOTE_ENTRADA_IX4 (DATA_ETIQUETA>?"},
        {"label", Version::V2, "USING INDEX KORVU_PCP.LOTE_ENTRADA_IX4 (DATA_ETIQUETA>?"},
        {"movement", Version::V1,
         "USING INDEX KORVU_VEN.ITEM_PEDIDO_LOTE_IX4 (DATA_MOVIMENTACAO>?"},
        {"movement", Version::V2,
         "USING INDEX KORVU_VEN.ITEM_PEDIDO_LOTE_IX4 (DATA_MOVIMENTACAO>?"},
        {"invoicing", Version::V1, "(CODIGO_EMPRESA=? AND DATA_FATURAMENTO>?"},
        {"production order", Version::V1,
         "USING INDEX KORVU_PCP.ITEM_TABELA_PCP_IX1 (ID_TABELA_PCP>? AND ID_TABELA_PCP<?)"},
        {"production order", Version::V2,
         "USING INDEX KORVU_PCP.ITEM_TABELA_PCP_IX1 (ID_TABELA_PCP>? AND ID_TABELA_PCP<?)"},
    };
    // The production order with the most lots.
    double order = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(options.path.toUtf8().constData(), &db,
                                             SQLITE_OPEN_READONLY, nullptr));
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_prepare_v2(db,
                                     "SELECT ITP.ID_TABELA_PCP FROM \"KORVU_PCP.LOTE_ENTRADA\" LE "
                                     "JOIN \"KORVU_PCP.ITEM_TABELA_PCP\" ITP ON "
                                     "ITP.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP "
                                     "GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1",
                                     -1, &st, nullptr));
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(st));
        order = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + (c.version == Version::V1 ? " v1" : " v2"));
        AssembledStatement statement;
        {
            Session s;
            ShippingPanelState panel = s.Panel(1, c.version);
            panel.romaneio.ticked = false;
            const QString filter = QString::fromUtf8(c.filter);
            if (filter == QLatin1String("production"))
                panel.producao = {true, day, day};
            else if (filter == QLatin1String("label"))
                panel.embalagem = {true, day, day};
            else if (filter == QLatin1String("production order"))
                panel.ordemProducao = {true, order, QString::number(order)};
            else if (filter == QLatin1String("movement"))
                panel.movimento = {true, QDateTime(day, QTime(0, 0)),
                                   QDateTime(day, QTime(23, 59, 59))};
            else
                panel.faturamento = {true, day, day};
            statement = AssembleShippingStatement(panel);
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(options.path.toUtf8().constData(), &db,
                                             SQLITE_OPEN_READWRITE, nullptr));
        {
            ora::Dialect dialect(db, registry);
            dialect.Logon(QStringLiteral("DEMO"), standin::UserPassword());
            const QString sql = statement.lines.join(QLatin1Char('\n'));
            EXPECT_FALSE(dialect.Execute(sql, binds(statement)).rows.empty());
            const auto translation = dialect.Translate(sql, ora::TypesOf(binds(statement)));
            const QString p = plan(db, translation->sql);
            EXPECT_TRUE(leadingLoop(p).contains(QLatin1String(c.index))) << p.toStdString();
        }
        sqlite3_close(db);
    }
}

TEST(ShippingStatementPlan, DetailStatementsReachBoxesThroughIndexes) {
    static ora::RoutineRegistry registry;
    static const bool registered = (oracle::server::RegisterServerRoutines(registry), true);
    ASSERT_TRUE(registered);

    struct Case {
        int company, list;
        Version version;
    };
    const Case cases[] = {
        {1, 500, Version::V1}, {1, 500, Version::V2}, {2, 510, Version::V1}, {2, 510, Version::V2}};
    for (const Case& c : cases) {
        AssembledStatement statement;
        {
            Session s;
            ShippingPanelState panel = s.Panel(c.company, c.version);
            panel.romaneio = {true, double(c.list)};
            statement = AssembleShippingStatement(panel);
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(SharedSample().toUtf8().constData(), &db,
                                             SQLITE_OPEN_READWRITE, nullptr));
        {
            ora::Dialect dialect(db, registry);
            dialect.Logon(QStringLiteral("DEMO"), standin::UserPassword());
            const QString sql = statement.lines.join(QLatin1Char('\n'));
            // Running it once registers the routines it calls, which EXPLAIN needs.
            EXPECT_FALSE(dialect.Execute(sql, binds(statement)).rows.empty())
                << statement.holder.toStdString();
            const auto translation = dialect.Translate(sql, ora::TypesOf(binds(statement)));
            const QString p = plan(db, translation->sql);
            const std::string what = statement.holder.toStdString() +
                                     (c.version == Version::V1 ? " v1\n" : " v2\n") +
                                     p.toStdString();
            EXPECT_TRUE(
                p.contains(QStringLiteral("SEARCH IPL USING INDEX KORVU_VEN.ITEM_PEDIDO_LOTE_IX1")))
                << what;
            for (const QString& line : p.split(QLatin1Char('\n')))
                for (const char* table : {"ITP", "IPL", "LE", "LEE", "N"}) {
                    const QString scan = QStringLiteral("SCAN %1").arg(QLatin1String(table));
                    EXPECT_FALSE(line.trimmed() == scan ||
                                 line.trimmed().startsWith(scan + QLatin1Char(' ')))
                        << line.toStdString() << "\n"
                        << what;
                }
        }
        sqlite3_close(db);
    }
}
