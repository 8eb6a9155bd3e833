// The suite's schema and the slaughter-lot view, on the sample database.
#include "SampleFixture.h"
#include "oracle/server/Schema.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using fixture::Db;

namespace {

// Gives UTC seconds since 1970, the form in which the view's dates are compared below. secs(2024,
// 3, 5) is 1709596800. Building the time in local time instead would shift it by the machine's
// zone offset and break the equality checks.
qint64 secs(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

// Collects the column names of a table or a view, as table_info answers for both. The name is
// quoted because it contains a dot: unquoted, SQLite would read KORVU_FIS.EMPRESA as a table in an
// attached database. An unknown name yields no rows, so an empty set means the table is missing.
QSet<QString> columnsOf(const Db& db, const QString& table) {
    QSet<QString> out;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    // Column 1 of table_info is the column's name. SQLite's text pointer is valid until the next
    // step, so the text is copied into a QString first.
    while (sqlite3_step(st) == SQLITE_ROW)
        out.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    sqlite3_finalize(st);
    return out;
}

// One column of one table. The type keeps any length it was declared with, so the caller has to
// cut that off before comparing.
struct TableColumn {
    QString table;
    QString column;
    QString type; // declared type
};

// Lists the columns of the real tables by joining sqlite_master with the table-valued form of
// table_info, which runs once per table name. Views are left out because they store nothing, and
// the NOT LIKE filter drops SQLite's own tables, whose types are not Oracle's.
std::vector<TableColumn> allColumns(const Db& db) {
    std::vector<TableColumn> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p"
        " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%'",
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back(
            {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))});
    sqlite3_finalize(st);
    return out;
}

} // namespace

// Every table, column and view column that the report's statements, pick lists
// and helpers name must be there, or a report fails with ORA-00904/ORA-00942.
TEST(Schema, HoldsEveryColumnTheStatementsRead) {
    const Db db(fixture::SampleFile());
    // Table names mapped to the columns the reports read. The lookup is case-sensitive, so entries
    // must be spelled as in the schema, in upper case. A statement that starts to use a new column
    // needs it added here.
    const std::pair<const char*, QStringList> needed[] = {
        {"KORVU_FIS.EMPRESA",
         {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "CIDADE", "UF", "SIF", "LOGOTIPO"}},
        {"KORVU_VEN.PEDIDO",
         {"SEQUENCIAL_PEDIDO", "SEQUENCIAL_ROMANEIO", "CODIGO_CLIENTE", "CODIGO_REPRESENTANTE",
          "CODIGO_EMPRESA", "SEQUENCIAL_REGIAO_VENDA", "ID_EQUIPE_VENDA", "DATA_EMISSAO",
          "DATA_FATURAMENTO", "OBSERVACAO"}},
        {"KORVU_VEN.ITEM_PEDIDO",
         {"SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_PRODUTO"}},
        {"KORVU_VEN.ITEM_PEDIDO_LOTE",
         {"ID_ITEM_PEDIDO_LOTE", "SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PRODUTO", "NUMERO_CAIXA",
          "PESO", "QUANTIDADE", "DATA_PRODUCAO", "DATA_MOVIMENTACAO", "ID_ITEM_PRATELEIRA"}},
        {"KORVU_FIN.CLIENTE", {"CODIGO_CLIENTE", "RAZAO_SOCIAL"}},
        {"KORVU_FIN.REPRESENTANTE", {"CODIGO_REPRESENTANTE", "RAZAO_SOCIAL"}},
        {"KORVU_VEN.ROMANEIO",
         {"SEQUENCIAL_ROMANEIO", "DATA", "PLACA_VEICULO", "NUMERO_LACRE", "NUMERO_CONTAINER",
          "CODIGO_MOTORISTA", "CODIGO_EMPRESA", "SEQUENCIAL_REGIAO_VENDA"}},
        {"KORVU_RH.FUNCIONARIO", {"CODIGO_FUNCIONARIO", "NOME", "USERNAME", "VISUALIZAR_REGIOES"}},
        {"KORVU_PCP.LOTE_ENTRADA",
         {"ID_LOTE_ENTRADA", "ID_ITEM_PEDIDO_LOTE", "ID_ITEM_TABELA_PCP", "SEQUENCIAL_PRODUTO",
          "DATA_IMPRESSA", "DATA_ETIQUETA", "DATA_PRODUCAO", "DATA_VALIDADE", "DATA_ABATE",
          "CODIGO_SIF", "TARA_TOTAL", "PESO_PADRAO_REAL", "PESO", "QUANTIDADE", "ORIGEM",
          "NUMERO_LOTE"}},
        {"KORVU_PCP.ITEM_TABELA_PCP", {"ID_ITEM_TABELA_PCP", "ID_TABELA_PCP", "RASTREABILIDADE"}},
        {"KORVU_PCP.TABELA_PCP", {"ID_TABELA_PCP", "DESCRICAO", "CODIGO_EMPRESA"}},
        {"KORVU_PCP.PRATELEIRA", {"ID_PRATELEIRA", "CORREDOR", "NUMERO_PRATELEIRA"}},
        {"KORVU_PCP.ITEM_PRATELEIRA", {"ID_ITEM_PRATELEIRA", "ID_PRATELEIRA", "NIVEL", "POSICAO"}},
        {"KORVU_VEN.PRODUTO",
         {"SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO", "TIPO_CLASSIFICACAO", "TIPO_PECA",
          "SEQUENCIAL_LINHA"}},
        {"KORVU_VEN.LINHA", {"SEQUENCIAL_LINHA", "CODIGO_LINHA", "DESCRICAO", "SIGLA"}},
        {"KORVU_VEN.PARAMETROS",
         {"CODIGO_EMPRESA", "EXIBE_PROD_EXPEDICAO", "FILTRO_DIGITACAO_PEDIDO"}},
        {"KORVU_MAT.NOTA_SAIDA", {"NOTA_SAIDA", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_ROMANEIO"}},
        {"KORVU_PCP.QUARTEIO", {"ID_REGISTRO_ABATE", "ID_LOTE_ENTRADA", "SEQUENCIAL_PRODUTO"}},
        {"KORVU_PEC.REGISTRO_ABATE", {"ID_REGISTRO_ABATE", "ID_LOTE_ABATE", "DATA_ABATE"}},
        {"KORVU_PEC.LOTE_ABATE", {"ID_LOTE_ABATE", "RASTREADO"}},
        {"KORVU_VEN.EQUIPE_VENDA", {"ID_EQUIPE_VENDA", "DESCRICAO"}},
        {"KORVU_VEN.EQUIPE_VENDA_USUARIO", {"ID_EQUIPE_VENDA", "USERNAME"}},
        {"KORVU_FIN.REGIAO_VENDA", {"SEQUENCIAL_REGIAO_VENDA", "NOME"}},
        {"KORVU_FIN.REGIAO_USUARIO", {"SEQUENCIAL_REGIAO_VENDA", "USUARIO"}},
        {"KORVU_VEN.V_LOTE_ABATE_ROMANEIO",
         {"DATA_IMPRESSA", "DATA_ABATE_LOTE_ENTRADA", "NUMERO_LOTE", "ORIGEM", "DATA_VALIDADE",
          "SEQUENCIAL_REGIAO_VENDA", "ID_EQUIPE_VENDA", "SEQUENCIAL_ROMANEIO", "SEQUENCIAL_PEDIDO",
          "CODIGO_REPRESENTANTE", "CODIGO_CLIENTE", "CODIGO_PRODUTO", "CODIGO_LINHA",
          "NUMERO_CAIXA", "DATA_PRODUCAO", "DATA_ETIQUETA", "DATA_MOVIMENTACAO", "DATA_FATURAMENTO",
          "ID_TABELA_PCP"}},
    };
    for (const auto& [table, columns] : needed) {
        const QSet<QString> have = columnsOf(db, QString::fromLatin1(table));
        // A missing table ends the test at once, since its columns would all fail too. Missing
        // columns are reported one by one without stopping.
        ASSERT_FALSE(have.isEmpty()) << table << " is missing";
        for (const QString& c : columns)
            EXPECT_TRUE(have.contains(c)) << table << "." << c.toStdString() << " is missing";
    }
}

// DATE is stored as integer seconds, every column carries an Oracle type, and
// no empty text is ever stored (Oracle's '' is NULL).
TEST(Schema, SampleRowsFollowTheStorageConventions) {
    const Db db(fixture::SampleFile());
    static const QStringList oracleTypes = {QStringLiteral("NUMBER"), QStringLiteral("VARCHAR2"),
                                            QStringLiteral("CHAR"), QStringLiteral("DATE"),
                                            QStringLiteral("BLOB")};
    // Counts the DATE columns met, so that the loop cannot pass by finding nothing to check.
    int dates = 0;
    for (const TableColumn& c : allColumns(db)) {
        // Cuts the declared length: VARCHAR2(60) becomes VARCHAR2, while DATE has no parenthesis
        // and stays whole.
        const QString base = c.type.section(QLatin1Char('('), 0, 0);
        EXPECT_TRUE(oracleTypes.contains(base))
            << c.table.toStdString() << "." << c.column.toStdString() << " declared "
            << c.type.toStdString();
        // SQLite types values, not columns, and a column declared DATE still accepts text it
        // cannot turn into a number. The stored values are therefore checked row by row; a
        // fractional or text date makes the count non-zero.
        if (base == QLatin1String("DATE")) {
            ++dates;
            EXPECT_EQ(0,
                      db.Int(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE typeof(%2) NOT IN "
                                            "('integer', 'null')")
                                 .arg(c.table, c.column)))
                << c.table.toStdString() << "." << c.column.toStdString();
        }
        // SQLite keeps '' and NULL apart, so a stored '' would fail an IS NULL test that holds for
        // the same row in Oracle.
        if (base == QLatin1String("VARCHAR2") || base == QLatin1String("CHAR")) {
            EXPECT_EQ(0, db.Int(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2 = ''")
                                    .arg(c.table, c.column)))
                << c.table.toStdString() << "." << c.column.toStdString();
        }
    }
    EXPECT_GE(dates, 15);
}

// The view: one row per shipped box with a lot record, its dates typed DATE, the
// product and line as the reports choose them.
TEST(SlaughterLotView, OneRowPerBoxWithItsLotAndSlaughterData) {
    const Db db(fixture::SampleFile());
    // The double quotes are part of the string, so it can be put into a statement as one
    // identifier despite its dot.
    const QString view = QStringLiteral("\"KORVU_VEN.V_LOTE_ABATE_ROMANEIO\"");
    // Equal counts show that the view's joins neither lose lot records nor add rows. The next
    // check rules out that a duplicate of one box hides the loss of another; as count(DISTINCT)
    // skips nulls, it also fails on a row without a box id.
    EXPECT_EQ(db.Int(QStringLiteral("SELECT count(*) FROM \"KORVU_PCP.LOTE_ENTRADA\"")),
              db.Int(QStringLiteral("SELECT count(*) FROM %1").arg(view)));
    EXPECT_EQ(
        db.Int(QStringLiteral("SELECT count(DISTINCT ID_ITEM_PEDIDO_LOTE) FROM %1").arg(view)),
        db.Int(QStringLiteral("SELECT count(*) FROM %1").arg(view)));

    // Reads one view column of the box with this number, as text. Expected values below are
    // therefore strings, with dates as the digits of their seconds.
    const auto box = [&](const char* number, const char* column) {
        return db.Text(QStringLiteral("SELECT %1 FROM %2 WHERE NUMERO_CAIXA = '%3'")
                           .arg(QLatin1String(column), view, QLatin1String(number)));
    };
    // A box without lot record has no lot to summarise.
    EXPECT_EQ(0, db.Int(QStringLiteral("SELECT count(*) FROM %1 WHERE NUMERO_CAIXA = "
                                       "'24030500000004001'")
                            .arg(view)));
    // Midnight UTC on 5 March 2024, as "1709596800". Comparing for equality also requires that the
    // dates carry no time of day.
    const QString mar05 = QString::number(secs(2024, 3, 5));
    // Own slaughter date, and the carcass's for quartered-carcass lots (traced or not).
    EXPECT_EQ(mar05, box("240305000002001", "DATA_ABATE_LOTE_ENTRADA"));
    EXPECT_EQ(mar05, box("24030500000006001", "DATA_ABATE_LOTE_ENTRADA"));
    EXPECT_EQ(mar05, box("24030500000007001", "DATA_ABATE_LOTE_ENTRADA"));
    EXPECT_EQ(mar05, box("24030500000006001", "DATA_PRODUCAO"));
    // This box was produced on 7 March from an animal slaughtered on 5 March, so a view that
    // swapped the two dates would fail here. The box checked just before has the same day for both
    // and could not show it.
    EXPECT_EQ(QString::number(secs(2024, 3, 7)), box("240305000002001", "DATA_PRODUCAO"));
    // Company 1 shows the shipped product; the line is the ordered product's.
    EXPECT_EQ(QStringLiteral("6001"), box("24030500000003001", "CODIGO_PRODUTO"));
    EXPECT_EQ(QStringLiteral("10"), box("24030500000003001", "CODIGO_LINHA"));
    EXPECT_EQ(QStringLiteral("700"), box("24030500000001001", "ID_TABELA_PCP"));
    EXPECT_EQ(QStringLiteral("E"), box("24030500000005001", "ORIGEM"));
    // Company 4 (EXIBE_PROD_EXPEDICAO null) shows the ordered product.
    EXPECT_EQ(QStringLiteral("1007"),
              db.Text(QStringLiteral(
                          "SELECT DISTINCT CODIGO_PRODUTO FROM %1 WHERE SEQUENCIAL_PEDIDO = 140")
                          .arg(view)));

    sqlite3_stmt* st = nullptr;
    // The statement is prepared but never stepped, as declared types are known after preparing.
    // The assertion must come first, because a failed prepare leaves no statement to inspect.
    ASSERT_EQ(SQLITE_OK,
              sqlite3_prepare_v2(db,
                                 "SELECT DATA_IMPRESSA, DATA_ABATE_LOTE_ENTRADA, DATA_PRODUCAO,"
                                 " DATA_VALIDADE, DATA_ETIQUETA, DATA_MOVIMENTACAO,"
                                 " DATA_FATURAMENTO FROM \"KORVU_VEN.V_LOTE_ABATE_ROMANEIO\"",
                                 -1, &st, nullptr));
    // SQLite reports a declared type when a result column leads back to a table column, and null
    // for a computed one such as a sum. Null fails the comparison, so a view change that wraps a
    // date in an expression is caught here.
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        EXPECT_STREQ("DATE", sqlite3_column_decltype(st, i)) << sqlite3_column_name(st, i);
    sqlite3_finalize(st);
}

namespace {

// Returns SQLite's plan for a statement, one step per line. On a prepare error it records a
// failure and returns an empty string, which the caller must check because ADD_FAILURE does not
// stop the test.
QString planOf(const Db& db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        return {};
    }
    // Parameters are numbered from 1. The value is arbitrary, since EXPLAIN QUERY PLAN describes
    // the query without running it.
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
        sqlite3_bind_int(st, i, 1);
    QString plan;
    // Column 3 holds the readable step. The line break after each one, the last included, lets the
    // caller match a table name at the end of a line.
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) +
                QLatin1Char('\n');
    sqlite3_finalize(st);
    return plan;
}

} // namespace

// The report statements filter shipped boxes by packing list, order or date: the
// box, order, item and lot tables must be reached through indexes, never
// scanned.
TEST(Schema, ReportJoinsRunOnIndexes) {
    const Db db(fixture::SampleFile());
    // The environment variable overrides the source directory compiled in as default, so the test
    // can run against a source tree elsewhere.
    QFile file(
        qEnvironmentVariable("EXPEDICAO_SOURCE_DIR", QStringLiteral(EXPEDICAO_SOURCE_DIR_DEFAULT)) +
        QStringLiteral("/bench/sample-db/analytic_sqlite.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString analytic = QString::fromUtf8(file.readAll());
    // The hand-written statement prints the traceability code through the
    // server's mask routine, which the benchmark registers; for the plan any
    // function of that name will do.
    sqlite3_create_function(
        db, "apply_mask", 2, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_value(c, v[1]); }, nullptr,
        nullptr);
    // The slaughter summary, filtered by packing list through the view. It shows whether the
    // filter is pushed down into the view's tables instead of the whole view being built first.
    const QString summary =
        QStringLiteral("SELECT v.DATA_IMPRESSA, v.DATA_ABATE_LOTE_ENTRADA, v.NUMERO_LOTE, v.ORIGEM,"
                       " MIN(v.DATA_VALIDADE) OVER (), MAX(v.DATA_VALIDADE) OVER ()"
                       " FROM \"KORVU_VEN.V_LOTE_ABATE_ROMANEIO\" v WHERE 1 = 1 AND "
                       "v.SEQUENCIAL_ROMANEIO = :SEQ_ROM"
                       " GROUP BY v.DATA_IMPRESSA, v.DATA_ABATE_LOTE_ENTRADA, v.NUMERO_LOTE, "
                       "v.ORIGEM, v.DATA_VALIDADE"
                       " ORDER BY v.NUMERO_LOTE");
    for (const QString& sql : {analytic, summary}) {
        const QString plan = planOf(db, sql);
        ASSERT_FALSE(plan.isEmpty());
        // The plan names tables by their alias, so these must match the aliases used in the SQL.
        for (const char* alias : {"PED", "ITP", "IPL", "LE", "N", "ROM"}) {
            // The alias must be followed by a line break or a blank, so that N does not match a
            // longer name starting with N. A full walk through an index, shown as "SCAN N USING
            // INDEX", counts as a scan too.
            EXPECT_FALSE(plan.contains(QStringLiteral("SCAN %1\n").arg(QLatin1String(alias))) ||
                         plan.contains(QStringLiteral("SCAN %1 ").arg(QLatin1String(alias))))
                << alias << " scanned:\n"
                << plan.toStdString();
        }
        // Checks the index use directly: the absence of scans alone would also hold for a plan
        // that does not mention the table.
        EXPECT_TRUE(plan.contains(QStringLiteral("KORVU_VEN.PEDIDO_IX1"))) << plan.toStdString();
    }
}
