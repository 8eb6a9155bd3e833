// The report's Oracle statements, run through the dialect on the sample
// database: each documented case gives the rows the reports rely on.
#include "RoutineFixture.h"
#include "SampleFixture.h"
#include "core/Exception.h"
#include "oracle/Dialect.h"
#include "oracle/server/Schema.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using fixture::Db;

namespace {

// Reads a statement from the test's SQL directory, as UTF-8 because the statements use accented
// names. It throws when the file cannot be opened, since a gtest assertion cannot leave a function
// that returns a value; the exception fails the calling test.
QString statement(const char* name) {
    QFile f(
        qEnvironmentVariable("EXPEDICAO_SOURCE_DIR", QStringLiteral(EXPEDICAO_SOURCE_DIR_DEFAULT)) +
        QStringLiteral("/tests/oracle_server/sql/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("missing ") + f.fileName());
    return QString::fromUtf8(f.readAll());
}

// A session on its own connection, logged on as the user, as the module's is.
class Oracle {
public:
    // Opens a connection of its own and logs on before any statement can run. The user stays the
    // same for the object's life, so tests that compare users build one object per user, and two
    // objects for one user are two separate sessions.
    explicit Oracle(const char* user, const QString& path = fixture::SampleFile())
        : db_(path), dialect_(db_, fixture::Registry()) {
        dialect_.Logon(QString::fromLatin1(user), QString::fromLatin1(fixture::kUserPassword));
    }

    // Rows as column name -> value.
    std::vector<QVariantMap> Rows(const QString& sql, const ora::Binds& binds = {}) {
        const ora::Dialect::Result r = dialect_.Execute(sql, binds);
        std::vector<QVariantMap> out;
        for (const QVariantList& row : r.rows) {
            QVariantMap m;
            // Pairs names and values by position. Names are case-sensitive keys, and of two
            // columns with the same name the later one would replace the earlier, so statements
            // need distinct column names.
            for (size_t i = 0; i < r.columns.size(); ++i)
                m[r.columns[i].name] = row[int(i)];
            out.push_back(m);
        }
        return out;
    }
    // Meant for statements with one column: the map is sorted by name, so first() gives the
    // alphabetically first column, not the first selected. No row gives a null variant, which
    // looks the same as a NULL value.
    QVariant Value(const QString& sql, const ora::Binds& binds = {}) {
        const auto rows = Rows(sql, binds);
        return rows.empty() ? QVariant() : rows.front().first();
    }
    void Run(const QString& sql, const ora::Binds& binds = {}) { dialect_.Execute(sql, binds); }
    // Gives tests access to the session settings, the translation and the SQLite handle beneath.
    ora::Dialect& dialect() { return dialect_; }

private:
    // Must stay declared before dialect_, which is built from it. Members are created in this
    // order and destroyed in reverse, so the connection outlives the dialect that uses it.
    Db db_;
    ora::Dialect dialect_;
};

// Rows whose column equals the value.
std::vector<QVariantMap> where(const std::vector<QVariantMap>& rows, const QString& column,
                               const QVariant& value) {
    // Both sides are compared as text, so the integer 124 matches a NUMBER returned as the double
    // 124.0 and also a code stored as "124". A null or absent column compares like an empty
    // string.
    std::vector<QVariantMap> out;
    for (const QVariantMap& r : rows)
        if (r.value(column).toString() == value.toString())
            out.push_back(r);
    return out;
}

// The two binds the detail statements share. The numbers are passed as double.
ora::Binds packingList(int company, int list) {
    return {{QStringLiteral("EMPRESA"), double(company)},
            {QStringLiteral("SEQ_ROM"), double(list)}};
}

} // namespace

// Region mode, version 1: the detail of packing list 500 as user DEMO.
TEST(ReportStatements, RegionDetailShowsEveryBoxWithItsTraceability) {
    Oracle oracle("DEMO");
    // The statement gives one row per box and invoice, so an order's boxes repeat for each of its
    // invoices: 7 x 1 for order 123 plus 2 x 2 for order 124 makes 11.
    const auto rows = oracle.Rows(statement("detail_region_v1.sql"), packingList(1, 500));
    // Order 123: seven boxes, one invoice; order 124: two boxes, two invoices.
    ASSERT_EQ(11u, rows.size());
    EXPECT_EQ(4u, where(rows, QStringLiteral("NUMERO_PEDIDO"), 124).size());
    // Both boxes of order 124 must appear under invoice 9003, which leaves the other two of its
    // four rows for the second invoice.
    EXPECT_EQ(2u, where(where(rows, QStringLiteral("NUMERO_PEDIDO"), 124),
                        QStringLiteral("NOTA_SAIDA"), 9003)
                      .size());

    // What one box must show. A null traceability means the column must be NULL, not just empty.
    struct Box {
        const char* caixa; // as printed
        QVariant traceability;
        double grossWeight;
        const char* product;
    };
    // Gross weights are written as net weight plus tare, so the first box expects 78.42 + 0.6 =
    // 79.02. The box without a lot record has no tare to add.
    const Box boxes[] = {
        // hindquarter: the first 15 characters and the digit 1
        {"2403050000000101", QStringLiteral("ABC"), 78.42 + 0.6, "1011"},
        {"2403050000020011", QStringLiteral("0123.050324.ØØØØ"), 80.0 + 0.6, "1011"},
        // company 1 shows the shipped product; the item without code falls through
        {"24030500000003001", QStringLiteral("0123.050324.ØØØØ"), 10.25 + 0.6, "6001"},
        // no lot record: kept, gross weight = box weight
        {"24030500000004001", QVariant(), 23.87, "1002"},
        {"24030500000005001", QVariant(), 24.9 + 0.75, "2001"},
        // quartered carcass: traced and untraced slaughter lots
        {"24030500000006001", QStringLiteral("1230.50324Ø.ØØØ"), 92.3 + 0.6, "4001"},
        {"24030500000007001", QStringLiteral("-"), 88.75 + 0.6, "4001"},
    };
    for (const Box& b : boxes) {
        const auto found = where(rows, QStringLiteral("CAIXA"), QString::fromLatin1(b.caixa));
        // All these boxes belong to the order with one invoice, so each gives exactly one row. The
        // assertion also protects front() from an empty result.
        ASSERT_EQ(1u, found.size()) << b.caixa;
        const QVariantMap& r = found.front();
        EXPECT_EQ(b.traceability.toString(), r.value(QStringLiteral("RASTREABILIDADE")).toString())
            << b.caixa;
        // A null variant turns into an empty string, so the text comparison alone would accept ''
        // where NULL is expected. This second check tells them apart.
        EXPECT_EQ(b.traceability.isNull(), r.value(QStringLiteral("RASTREABILIDADE")).isNull())
            << b.caixa;
        // The weight is a sum of binary fractions, so it is compared with a tiny tolerance instead
        // of for equality.
        EXPECT_NEAR(b.grossWeight, r.value(QStringLiteral("PESO_BRUTO")).toDouble(), 1e-9)
            << b.caixa;
        EXPECT_EQ(QString::fromLatin1(b.product), r.value(QStringLiteral("COD_PRODUTO")).toString())
            << b.caixa;
    }
    // The loop above has already asserted that this box is found, so front() has a row to return.
    const QVariantMap noLot =
        where(rows, QStringLiteral("CAIXA"), QStringLiteral("24030500000004001")).front();
    // The production date is printed although there is no lot record to take it from, while the
    // production time and the validity stay NULL.
    EXPECT_EQ(QStringLiteral("06/03/2024"), noLot.value(QStringLiteral("PRODUCAO")).toString());
    EXPECT_TRUE(noLot.value(QStringLiteral("HORA_PRODUCAO")).isNull());
    EXPECT_TRUE(noLot.value(QStringLiteral("VALIDADE")).isNull());
    const QVariantMap first =
        where(rows, QStringLiteral("CAIXA"), QStringLiteral("2403050000000101")).front();
    EXPECT_EQ(QStringLiteral("C/2/1/4"), first.value(QStringLiteral("PRATELEIRA")).toString());
    EXPECT_EQ(QStringLiteral("Entregar pela manhã. Conferir lacre e temperatura na chegada."),
              first.value(QStringLiteral("OBSERVACAO")).toString());
    EXPECT_EQ(QStringLiteral("08:15:30"), first.value(QStringLiteral("HORA_PRODUCAO")).toString());
    // The id comes back as a number; both sides become "700" as text.
    EXPECT_EQ(QVariant(700.0).toString(), first.value(QStringLiteral("ID_TABELA_PCP")).toString());
    EXPECT_EQ(QStringLiteral("-"), first.value(QStringLiteral("NUMERO_CONTAINER")).toString());
    // An alias in mixed case with accents must reach the caller unchanged, as the lookup is
    // case-sensitive.
    EXPECT_TRUE(rows.front().contains(QStringLiteral("Descrição_Agente")));
}

// Region visibility: all regions for a user flagged 1, the linked regions for
// 0, nothing for another flag or without an employee row.
TEST(ReportStatements, RegionVisibilityFollowsTheUser) {
    struct Case {
        const char* user;
        int list;
        size_t rows;
    };
    // List 501 separates the first two users: DEMO sees its 2 rows, REGIONAL none, though both see
    // the 11 rows of list 500. The last two users get nothing even from list 500.
    const Case cases[] = {
        {"DEMO", 500, 11},    {"DEMO", 501, 2},     {"REGIONAL", 500, 11},
        {"REGIONAL", 501, 0}, {"RESTRITO", 500, 0}, {"SEMCADASTRO", 500, 0},
    };
    for (const Case& c : cases) {
        // The filter depends on who is logged on, so each case needs a new session.
        Oracle oracle(c.user);
        EXPECT_EQ(c.rows,
                  oracle.Rows(statement("detail_region_v1.sql"), packingList(1, c.list)).size())
            << c.user << " " << c.list;
    }
}

// Team mode: only lots on record, the lot's weight for origin "E", and the
// orders of the user's teams.
TEST(ReportStatements, TeamDetailWeighsOriginELotsAndFollowsTeams) {
    Oracle demo("DEMO");
    const auto rows = demo.Rows(statement("detail_team_v1.sql"), packingList(2, 510));
    EXPECT_EQ(5u, rows.size()); // the box without lot record is left out
    EXPECT_TRUE(where(rows, QStringLiteral("CAIXA"), QStringLiteral("24030600000042002")).empty());
    // This box has origin "E". Its net weight must be the lot's 26.25, and the gross weight builds
    // on that same figure: 0.8 + 26.25 = 27.05.
    const auto originE = where(rows, QStringLiteral("CAIXA"), QStringLiteral("24030600000040002"));
    ASSERT_EQ(1u, originE.size());
    EXPECT_NEAR(26.25, originE.front().value(QStringLiteral("PESO")).toDouble(), 1e-9);
    EXPECT_NEAR(0.8 + 26.25, originE.front().value(QStringLiteral("PESO_BRUTO")).toDouble(), 1e-9);
    // Company 2 shows the ordered product.
    EXPECT_EQ(QStringLiteral("1003"),
              originE.front().value(QStringLiteral("COD_PRODUTO")).toString());

    struct Case {
        const char* user;
        size_t rows;
    };
    // DEMO got 5 rows for this list above. SEMCADASTRO has no employee row and sees nothing in
    // region mode, yet gets 3 rows here, so team mode must not come to depend on that row.
    // REGIONAL is the reverse: 11 rows of list 500 by region, none here.
    for (const Case& c : {Case{"VENDEDOR", 3}, Case{"SEMCADASTRO", 3}, Case{"REGIONAL", 0}}) {
        Oracle oracle(c.user);
        EXPECT_EQ(c.rows, oracle.Rows(statement("detail_team_v1.sql"), packingList(2, 510)).size())
            << c.user;
    }
}

// With traceability, a production-order item without code prints "-".
TEST(ReportStatements, TraceabilitySummaryShowsADashForAnEmptyItemCode) {
    Oracle oracle("DEMO");
    ora::Binds binds = packingList(1, 500);
    // The summary takes one bind more than the detail statements, so it is added to the shared
    // pair.
    binds.push_back({QStringLiteral("QUEBRA"), 0.0});
    const auto rows = oracle.Rows(statement("summary_rast_region_v1.sql"), binds);
    // Product 6001 is the shipped product of a box whose item has no code of its own. The detail
    // prints a code for that box all the same, whereas the summary must print the dash. Product
    // 1002, checked last, belongs to the box without a lot record.
    const auto item = where(rows, QStringLiteral("COD_PRODUTO"), 6001);
    ASSERT_EQ(1u, item.size());
    EXPECT_EQ(QStringLiteral("-"),
              item.front().value(QStringLiteral("RASTREABILIDADE")).toString());
    // Boxes without a lot record are not in a traceability summary.
    EXPECT_TRUE(where(rows, QStringLiteral("COD_PRODUTO"), 1002).empty());
}

// The lowest and highest validity are computed over the whole result and repeated on its rows, so
// a reader can take them from whichever row comes first. Comparing all rows with the first one
// proves this.
TEST(ReportStatements, SlaughterSummaryCarriesTheValidityRangeOnEveryRow) {
    Oracle oracle("DEMO");
    const auto rows =
        oracle.Rows(statement("slaughter_summary.sql"), {{QStringLiteral("SEQ_ROM"), 500.0}});
    // Comparing rows with the first one says little about a single row, so at least three are
    // required.
    ASSERT_GE(rows.size(), 3u);
    QDateTime lowest, highest;
    for (const QVariantMap& r : rows) {
        EXPECT_EQ(rows.front().value(QStringLiteral("MENOR_DATA_VALIDADE")),
                  r.value(QStringLiteral("MENOR_DATA_VALIDADE")));
        EXPECT_EQ(rows.front().value(QStringLiteral("MAIOR_DATA_VALIDADE")),
                  r.value(QStringLiteral("MAIOR_DATA_VALIDADE")));
        // A NULL slaughter date is let through by comparing the constant with itself. Any other
        // value must arrive as a date and time, not as the integer seconds in which SQLite stores
        // it.
        EXPECT_EQ(QMetaType::QDateTime, r.value(QStringLiteral("DATA_ABATE")).isNull()
                                            ? QMetaType::QDateTime
                                            : r.value(QStringLiteral("DATA_ABATE")).typeId());
    }
    // The quartered-carcass lots carry their carcass's slaughter date.
    bool carcass = false;
    // One matching row is enough, wherever it stands. A NULL date converts to an invalid one,
    // which never equals 5 March.
    for (const QVariantMap& r : rows)
        carcass |= r.value(QStringLiteral("ORIGEM")).toString() == QLatin1String("P") &&
                   r.value(QStringLiteral("DATA_ABATE")).toDateTime().date() == QDate(2024, 3, 5);
    EXPECT_TRUE(carcass);
}

// The list is filtered by a function that receives just the company code, so the answer has to
// depend on the session's user. ORDER BY 2 sorts by the composed text; the code is padded to two
// digits there, which keeps text order and number order the same for these companies.
TEST(ReportStatements, CompanyListFollowsThePermissions) {
    const QString sql = QStringLiteral(
        "SELECT /*PRG# 344*/ e.codigo_empresa, '(' || to_char(e.codigo_empresa, '09') || ') ' || "
        "e.razao_social razao_social,"
        " e.uf, e.cidade || ' - ' || e.uf cidade, e.razao_social nome_empresa"
        " FROM korvu_fis.empresa e WHERE korvu.permissao_empresa(e.codigo_empresa) = 1 ORDER BY 2");
    struct Case {
        const char* user;
        QStringList companies;
    };
    // The order within each list counts too, as the whole lists are compared.
    const Case cases[] = {{"DEMO", {"1", "2", "3", "4", "5", "6"}},
                          {"REGIONAL", {"1", "3", "4", "6"}},
                          {"VENDEDOR", {"2", "5"}}};
    for (const Case& c : cases) {
        Oracle oracle(c.user);
        QStringList got;
        for (const QVariantMap& r : oracle.Rows(sql))
            got << r.value(QStringLiteral("CODIGO_EMPRESA")).toString();
        EXPECT_EQ(c.companies, got) << c.user;
    }
    Oracle demo("DEMO");
    // The blank after the parenthesis is right: Oracle's to_char keeps a place for the sign, so
    // to_char(1, '09') gives " 01". The alias razao_social names this composed text, and the plain
    // name is returned as nome_empresa.
    EXPECT_EQ(QStringLiteral("( 01) Frigorífico Korvu Ltda"),
              demo.Rows(sql).front().value(QStringLiteral("RAZAO_SOCIAL")).toString());
    // USER must resolve to the logged-on user. The flag of 1 found here is what lets DEMO see all
    // regions in the visibility test.
    EXPECT_EQ(
        QVariant(1.0).toString(),
        demo.Value(QStringLiteral(
                       "SELECT VISUALIZAR_REGIOES FROM KORVU_RH.FUNCIONARIO WHERE USERNAME = USER"))
            .toString());
}

// The shipped-items check of version 1: an order or packing list with shipped
// boxes, directly or through its invoice.
TEST(ReportStatements, ShippedItemsCheck) {
    // Zero switches a filter off: DECODE then returns the column itself, which equals itself. Any
    // other number is compared as given. The first half reaches the packing list through the
    // invoice, the second through the order. UNION ALL may return a box twice, which does no harm
    // because only the presence of rows matters.
    const QString sql = QStringLiteral(
        "select 1 from korvu_ven.item_pedido_lote ipl, korvu_ven.item_pedido ip, korvu_ven.pedido "
        "p, korvu_ven.romaneio r,"
        " korvu_mat.nota_saida n where ipl.sequencial_item_pedido = ip.sequencial_item_pedido"
        " and ip.sequencial_pedido = p.sequencial_pedido and p.sequencial_pedido = "
        "n.sequencial_pedido"
        " and n.sequencial_romaneio = r.sequencial_romaneio"
        " and p.sequencial_pedido = DECODE(:sequencial_pedido, 0, p.sequencial_pedido, "
        ":sequencial_pedido)"
        " and r.sequencial_romaneio = DECODE(:sequencial_romaneio, 0, r.sequencial_romaneio, "
        ":sequencial_romaneio)"
        " union all "
        "select 1 from korvu_ven.item_pedido_lote ipl, korvu_ven.item_pedido ip, korvu_ven.pedido "
        "p, korvu_ven.romaneio r"
        " where ipl.sequencial_item_pedido = ip.sequencial_item_pedido and ip.sequencial_pedido = "
        "p.sequencial_pedido"
        " and p.sequencial_romaneio = r.sequencial_romaneio"
        " and p.sequencial_pedido = DECODE(:sequencial_pedido, 0, p.sequencial_pedido, "
        ":sequencial_pedido)"
        " and r.sequencial_romaneio = DECODE(:sequencial_romaneio, 0, r.sequencial_romaneio, "
        ":sequencial_romaneio)");
    struct Case {
        double list, order;
        bool shipped;
    };
    Oracle oracle("DEMO");
    // The values are list, then order. In the last case the list and the order both hold boxes,
    // but the order is not on that list, so the two filters must apply together.
    for (const Case& c : {Case{500, 0, true}, Case{0, 123, true}, Case{500, 124, true},
                          Case{0, 125, false}, Case{999, 0, false}, Case{501, 123, false}}) {
        // Each name stands four times in the statement but is bound once, so the dialect has to
        // give one value to all its places.
        const auto rows = oracle.Rows(sql, {{QStringLiteral("sequencial_pedido"), c.order},
                                            {QStringLiteral("sequencial_romaneio"), c.list}});
        EXPECT_EQ(c.shipped, !rows.empty()) << c.list << "/" << c.order;
    }
}

// The server contract as the module calls it: session rows, current company,
// NLS, role, error translation and the accounting blocks.
TEST(ServerContract, CallsOfTheModuleRunThroughTheDialect) {
    Oracle host("DEMO");
    // The rows go in with n_value 2 first and 1 second, so finding the user name in front later
    // proves that ORDER BY was applied.
    host.Run(QStringLiteral("INSERT INTO korvu.korvu_session (name, c_value, n_value) VALUES "
                            "('*BDE*LANGUAGE', '3', 2)"));
    host.Run(QStringLiteral("INSERT INTO korvu.korvu_session (name, c_value, n_value) VALUES "
                            "('*BDE*USER NAME', 'DEMO', 1)"));
    // Logged on as the same user but on another connection: the session rows must be private to
    // the session, not to the user.
    Oracle other("DEMO");
    EXPECT_TRUE(
        other
            .Rows(QStringLiteral(
                "select * from korvu.korvu_session where name like '*BDE*%' order by n_value"))
            .empty());
    const auto rows = host.Rows(QStringLiteral(
        "select * from korvu.korvu_session where name like '*BDE*%' order by n_value"));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(QStringLiteral("*BDE*USER NAME"),
              rows.front().value(QStringLiteral("NAME")).toString());
    // Oracle allows DELETE without FROM, which SQLite rejects, so the statement works only if the
    // dialect rewrites it.
    host.Run(QStringLiteral("delete korvu.korvu_session where name like '*BDE*%'"));
    EXPECT_TRUE(host.Rows(QStringLiteral("select * from korvu.korvu_session")).empty());

    // The correct password is tried first. That shows the role itself is known, so the error in
    // the next step can be put down to the password.
    host.Run(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY PAPEL2024"));
    try {
        host.Run(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY OUTRA"));
        ADD_FAILURE() << "a wrong role password was accepted";
    } catch (const EDatabaseError& e) {
        // Callers branch on the Oracle number, here ORA-01979 for a wrong role password, so the
        // code matters and not just that something was thrown.
        EXPECT_EQ(1979, e.ErrorCode());
    }
    host.Run(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(QStringLiteral("DD/MM/YYYY"), host.dialect().Session().nlsDateFormat);
    // Both sessions set their company before either reads it back. If the value were shared, the
    // host would read 2 instead of 12.
    host.Run(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"),
             {{QStringLiteral("empresa"), 12.0}});
    other.Run(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"),
              {{QStringLiteral("empresa"), 2.0}});
    EXPECT_EQ(
        12,
        host.Value(QStringLiteral("select KORVU.PKG_KORVU.Get_Empresa EMPRESA from dual")).toInt());
    EXPECT_EQ(2, other.Value(QStringLiteral("select KORVU.PKG_KORVU.Get_Empresa EMPRESA from dual"))
                     .toInt());
    EXPECT_EQ(QStringLiteral("DEMO"),
              host.Value(QStringLiteral("select user \"USER\" from dual")).toString());

    // The raw Oracle text goes in and the message for the user comes out. The placeholder :1 is
    // bound under the name "1".
    EXPECT_EQ(
        QStringLiteral("Usuário ou senha inválidos."),
        host.Value(QStringLiteral("select korvu.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                   {{QStringLiteral("1"),
                     QStringLiteral("ORA-01017: invalid username/password; logon denied")}})
            .toString());
    // The 14 characters are split 4, 6 and 4 with dots between. Ø takes two bytes in UTF-8, so the
    // mask must count characters, not bytes.
    EXPECT_EQ(
        QStringLiteral("0123.050324.ØØØØ"),
        host.Value(QStringLiteral(
                       "SELECT KORVU_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(:EMPRESA, "
                       "'0123050324ØØØØ') X FROM DUAL"),
                   {{QStringLiteral("EMPRESA"), 1.0}})
            .toString());

    // The accounting path of the error presenter.
    QString message;
    // No failure is recorded if nothing is thrown: the message then stays empty and the check
    // after the block fails.
    try {
        host.Run(QStringLiteral("BEGIN KORVU_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE(1, "
                                "TO_DATE('08/03/2024', 'DD/MM/YYYY')); END;"));
    } catch (const EDatabaseError& e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("CTB_ONLINE"))) << message.toStdString();
    // Depends on the failed call just before, whose inconsistencies it makes available. The two
    // rows listed next come from this session.
    host.Run(QStringLiteral("BEGIN") +
             QStringLiteral("  KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
             QStringLiteral("END;"));
    const auto listed = host.Rows(
        QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao from "
                       "korvu_fis.inconsistencia_contabilizacao i order by i.data, i.especie"));
    EXPECT_EQ(2u, listed.size());
    // The size check above does not stop the test, so front() needs this guard. The column arrives
    // through i.* and must still be recognised as a date.
    if (!listed.empty()) {
        EXPECT_EQ(QMetaType::QDateTime, listed.front().value(QStringLiteral("DATA")).typeId());
    }
    EXPECT_TRUE(other.Rows(QStringLiteral("select * from korvu_fis.inconsistencia_contabilizacao"))
                    .empty());
    // Two statements in one block, a procedure call and a DELETE without FROM; both have to be
    // carried out for the table to be empty afterwards.
    host.Run(QStringLiteral("BEGIN") +
             QStringLiteral("  KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
             QStringLiteral("  DELETE KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
             QStringLiteral("END;"));
    EXPECT_TRUE(
        host.Rows(QStringLiteral("select * from korvu_fis.inconsistencia_contabilizacao")).empty());
}

namespace {

// Returns the plan of SQL that is already in SQLite's form, one step per line, or an empty string
// with a recorded failure. Parameters stay unbound, as the query is not run.
QString sqlitePlan(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        return {};
    }
    QString plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) +
                QLatin1Char('\n');
    sqlite3_finalize(st);
    return plan;
}

} // namespace

// The detail statements as the dialect translates them reach items, boxes, lots
// and invoices through indexes: the box table is never scanned, neither whole
// nor per order.
TEST(ReportStatements, DetailStatementsReachBoxesThroughIndexes) {
    for (const char* file : {"detail_region_v1.sql", "detail_team_v1.sql"}) {
        Oracle oracle("DEMO");
        // Translation takes the types of the binds, not their values. The result is the SQLite
        // text that gets explained below.
        const auto t = oracle.dialect().Translate(
            statement(file), {{QStringLiteral("EMPRESA"), ora::OraType::Number},
                              {QStringLiteral("SEQ_ROM"), ora::OraType::Number}});
        // Running it once registers the routines it calls, which EXPLAIN needs.
        oracle.Rows(statement(file), packingList(1, 500));
        // The plan has to come from this session's own connection, because SQLite registers
        // functions per connection and would reject the statement on another.
        const QString plan = sqlitePlan(oracle.dialect().Db(), t->sql);
        // The exact wording demands this named index. A temporary index that SQLite builds for one
        // query is described differently and would not match.
        EXPECT_TRUE(
            plan.contains(QStringLiteral("SEARCH IPL USING INDEX KORVU_VEN.ITEM_PEDIDO_LOTE_IX1")))
            << file << "\n"
            << plan.toStdString();
        // Each step is tested from the start of its line, with the alias ending the line or
        // followed by a blank. "SCAN N" therefore does not match a longer name, and a step that
        // merely mentions the alias later on is ignored.
        for (const QString& line : plan.split(QLatin1Char('\n'))) {
            for (const char* table : {"ITP", "IPL", "LE", "LEE", "N"}) {
                EXPECT_FALSE(line.trimmed() ==
                                 QStringLiteral("SCAN %1").arg(QLatin1String(table)) ||
                             line.startsWith(QStringLiteral("SCAN %1 ").arg(QLatin1String(table))))
                    << file << ": " << line.toStdString() << "\n"
                    << plan.toStdString();
            }
        }
    }
}

// The date filters of the report on packing list 503, whose boxes sit on the
// boundaries: the label range includes its whole end day, the movement range
// ends at midnight, the version-1 production range compares print times.
TEST(ReportStatements, DateFiltersKeepTheirBoundaries) {
    const QString base = statement("detail_region_v1.sql");
    // The place in the statement where the extra filter goes. The SQL file must contain this text
    // exactly; without the assertion below, replace() would change nothing and the cases would run
    // unfiltered.
    const QString last = QStringLiteral("AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM");
    ASSERT_TRUE(base.contains(last));
    // Takes the day before the month, so at(31, 3) is midnight UTC on 31 March 2024.
    const auto at = [](int d, int m, int h = 0, int mi = 0) {
        return QDateTime(QDate(2024, m, d), QTime(h, mi), Qt::UTC);
    };
    struct Case {
        const char* what;
        QString condition;
        ora::Binds binds;
        QStringList boxes;
    };
    // Adding 0.99999 of a day is 86399 seconds and a fraction, so the label range runs to 23:59:59
    // on 31 March. The other two end at midnight as that day begins, and anything later on the
    // 31st falls outside. Box 24033100000013001 passes all three ranges, while each of the other
    // two fails at least one.
    const Case cases[] = {
        {"label",
         QStringLiteral("AND LE.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999"),
         {{QStringLiteral("DT_ETQ_INI"), at(1, 3)}, {QStringLiteral("DT_ETQ_FIM"), at(31, 3)}},
         {QStringLiteral("24033100000011001"), QStringLiteral("24033100000013001")}},
        {"movement",
         QStringLiteral("AND IPL.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM"),
         {{QStringLiteral("DT_MOVIM_INI"), at(1, 3)}, {QStringLiteral("DT_MOVIM_FIM"), at(31, 3)}},
         {QStringLiteral("24033100000011001"), QStringLiteral("24033100000013001")}},
        {"production, version 1",
         QStringLiteral("AND LE.DATA_IMPRESSA between TO_DATE('01/03/2024', 'DD/MM/YYYY') AND "
                        "TO_DATE('31/03/2024', 'DD/MM/YYYY')"),
         {},
         {QStringLiteral("24033100000012001"), QStringLiteral("24033100000013001")}},
    };
    Oracle oracle("DEMO");
    for (const Case& c : cases) {
        ora::Binds binds = packingList(1, 503);
        // The case's own binds follow the shared pair; the production case writes its dates into
        // the SQL and adds none.
        binds.insert(binds.end(), c.binds.begin(), c.binds.end());
        QString sql = base;
        // The list filter is kept and the new condition goes on the line below it, so both apply.
        sql.replace(last, last + QLatin1Char('\n') + c.condition);
        QStringList got;
        for (const QVariantMap& r : oracle.Rows(sql, binds))
            got << r.value(QStringLiteral("CAIXA")).toString();
        // Only which boxes remain is tested, not their order, so the result is sorted to match the
        // expected lists.
        got.sort();
        EXPECT_EQ(c.boxes, got) << c.what;
    }
}

// Packing list 500 has two orders, sorted by number. An order without a note must still give a
// row, with NULL rather than an empty string, as Oracle's TRIM returns NULL when nothing is left.
TEST(ReportStatements, PackingListNotesListEveryOrder) {
    Oracle oracle("DEMO");
    const auto rows = oracle.Rows(
        QStringLiteral(
            "SELECT SEQUENCIAL_PEDIDO, TRIM(OBSERVACAO) OBSERVACAO FROM KORVU_VEN.PEDIDO"
            " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO ORDER BY SEQUENCIAL_PEDIDO"),
        {{QStringLiteral("SEQUENCIAL_ROMANEIO"), 500.0}});
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(QStringLiteral("Entregar pela manhã. Conferir lacre e temperatura na chegada."),
              rows[0].value(QStringLiteral("OBSERVACAO")).toString());
    EXPECT_TRUE(rows[1].value(QStringLiteral("OBSERVACAO")).isNull());
}
