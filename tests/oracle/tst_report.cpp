// Statements of the report's shape: pick lists wrapped by the search dialog,
// the conditions the filter panel appends, region visibility, the version-2
// production date compared as text in the session's date format.
#include "OracleFixture.h"

using namespace oracle_test;

namespace {

class ReportShapes : public OracleTest {
protected:
    void SetUp() override {
        OracleTest::SetUp();
        dialect->Session().nlsDateFormat = QStringLiteral("DD/MM/YYYY");
        Raw(QStringLiteral(R"(
CREATE TABLE "KORVU_FIN.REGIAO_VENDA"(SEQUENCIAL_REGIAO_VENDA NUMBER(6) PRIMARY KEY, NOME VARCHAR2(40));
CREATE TABLE "KORVU_FIN.REGIAO_USUARIO"(SEQUENCIAL_REGIAO_VENDA NUMBER(6), USUARIO VARCHAR2(30));
CREATE TABLE "KORVU_RH.FUNCIONARIO"(CODIGO_FUNCIONARIO NUMBER(6) PRIMARY KEY, NOME VARCHAR2(60), USERNAME VARCHAR2(30),
    VISUALIZAR_REGIOES NUMBER(1));
CREATE TABLE "KORVU_FIN.CLIENTE"(CODIGO_CLIENTE NUMBER(8) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(60));
CREATE TABLE "KORVU_VEN.ROMANEIO"(SEQUENCIAL_ROMANEIO NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(4), DATA DATE,
    SEQUENCIAL_REGIAO_VENDA NUMBER(6));
CREATE TABLE "KORVU_VEN.PEDIDO"(SEQUENCIAL_PEDIDO NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(4),
    CODIGO_CLIENTE NUMBER(8), SEQUENCIAL_REGIAO_VENDA NUMBER(6), SEQUENCIAL_ROMANEIO NUMBER(10));
CREATE TABLE "KORVU_VEN.LINHA"(SEQUENCIAL_LINHA NUMBER(6) PRIMARY KEY, CODIGO_LINHA NUMBER(6));
CREATE TABLE "KORVU_VEN.PRODUTO"(SEQUENCIAL_PRODUTO NUMBER(8) PRIMARY KEY, CODIGO_PRODUTO NUMBER(6),
    SEQUENCIAL_LINHA NUMBER(6));
CREATE TABLE "KORVU_VEN.ITEM_PEDIDO_LOTE"(ID_ITEM_PEDIDO_LOTE NUMBER(12) PRIMARY KEY, SEQUENCIAL_PEDIDO NUMBER(10),
    SEQUENCIAL_PRODUTO NUMBER(8), NUMERO_CAIXA VARCHAR2(20), ID_TABELA_PCP NUMBER(10));
CREATE TABLE "KORVU_PCP.LOTE_ENTRADA"(ID_LOTE_ENTRADA NUMBER(12) PRIMARY KEY, ID_ITEM_PEDIDO_LOTE NUMBER(12),
    DATA_IMPRESSA DATE, DATA_ETIQUETA DATE, DATA_ABATE DATE);
INSERT INTO "KORVU_FIN.REGIAO_VENDA" VALUES (1, 'Norte'), (2, 'Sul'), (3, 'Leste');
INSERT INTO "KORVU_FIN.REGIAO_USUARIO" VALUES (2, 'ANA');
INSERT INTO "KORVU_RH.FUNCIONARIO" VALUES (1, 'Demo', 'DEMO', 1), (2, 'Ana', 'ANA', 0), (3, 'Rui', 'RUI', 2);
INSERT INTO "KORVU_FIN.CLIENTE" VALUES (1, 'Açougue D''Ávila'), (2, 'Mercado Sul'), (3, 'Casa de Carnes');
INSERT INTO "KORVU_VEN.ROMANEIO" VALUES (500, 1, 0, 1), (501, 1, 0, 2);
INSERT INTO "KORVU_VEN.PEDIDO" VALUES (10, 1, 1, 1, 500), (11, 1, 2, 2, 501), (12, 1, 3, 2, NULL), (13, 2, 2, 2, 501);
INSERT INTO "KORVU_VEN.LINHA" VALUES (1, 10), (2, 20), (3, 30);
INSERT INTO "KORVU_VEN.PRODUTO" VALUES (1, 1001, 1), (2, 1002, 2), (3, 1003, 3);
INSERT INTO "KORVU_VEN.ITEM_PEDIDO_LOTE" VALUES (100, 10, 1, '0000123456789012345', 7), (101, 10, 2, '12', 0),
    (102, 11, 3, '999000202', NULL), (103, 12, 1, '555000101', 8);
)"));
        Raw(QStringLiteral("INSERT INTO \"KORVU_PCP.LOTE_ENTRADA\" VALUES (1, 100, %1, %2, %3), "
                           "(2, 101, %4, %5, NULL), "
                           "(3, 102, %6, %6, %7)")
                .arg(Secs(2024, 3, 31))
                .arg(Secs(2024, 3, 31, 23, 59, 59))
                .arg(Secs(2024, 2, 20))
                .arg(Secs(2024, 3, 31, 10, 0))
                .arg(Secs(2024, 4, 1))
                .arg(Secs(2024, 3, 10))
                .arg(Secs(2024, 3, 2)));
    }

    QList<int> Ints(const QString& sql, const ora::Binds& binds = {}) {
        QList<int> out;
        for (const auto& row : Run(sql, binds).rows)
            out << row[0].toInt();
        return out;
    }
};

// The search dialog wraps the caller's pick list and appends its own lines.
TEST_F(ReportShapes, PickListInsideTheSearchDialog) {
    const QString pickList = QStringLiteral(
        "SELECT /*PRG# 344*/ DISTINCT CLI.CODIGO_CLIENTE \"Código\", CLI.RAZAO_SOCIAL \"Cliente\", "
        "PED.SEQUENCIAL_ROMANEIO \"Romaneio\", PED.SEQUENCIAL_PEDIDO \"Pedido\" "
        "FROM KORVU_VEN.PEDIDO PED, KORVU_FIN.CLIENTE CLI, "
        "(SELECT VISUALIZAR_REGIOES FROM KORVU_RH.FUNCIONARIO WHERE USERNAME = USER) FU "
        "WHERE PED.CODIGO_CLIENTE = CLI.CODIGO_CLIENTE "
        "AND PED.SEQUENCIAL_ROMANEIO = DECODE(0, 0, PED.SEQUENCIAL_ROMANEIO, 0) "
        "AND PED.CODIGO_EMPRESA = 1 "
        "AND (((FU.VISUALIZAR_REGIOES = 0) AND EXISTS (SELECT 1 FROM KORVU_FIN.REGIAO_USUARIO RU "
        "WHERE "
        "RU.SEQUENCIAL_REGIAO_VENDA = PED.SEQUENCIAL_REGIAO_VENDA AND RU.USUARIO = USER)) OR "
        "(FU.VISUALIZAR_REGIOES = 1)) "
        "ORDER BY PED.SEQUENCIAL_PEDIDO DESC");
    const QString list = QStringList{QStringLiteral("SELECT * FROM ("), pickList,
                                     QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */"),
                                     QStringLiteral("/* Clausula ORDER BY */")}
                             .join(QStringLiteral("\r\n"));
    auto all = Run(list);
    ASSERT_EQ(all.columns.size(), 4u);
    EXPECT_EQ(all.columns[0].name, QStringLiteral("Código"));
    // The order without a packing list fails the optional condition even with 0.
    EXPECT_EQ(Ints(list), (QList<int>{2, 1}));
    // A word search on the caller's column title, the value bound.
    const QString search = QStringList{QStringLiteral("SELECT * FROM ("),
                                       pickList,
                                       QStringLiteral(")"),
                                       QStringLiteral("/* Clausula WHERE */"),
                                       QStringLiteral("WHERE Upper(\"Cliente\") LIKE :PESQUISA"),
                                       QStringLiteral("/* Clausula ORDER BY */"),
                                       QStringLiteral("ORDER BY \"Código\"")}
                               .join(QStringLiteral("\r\n"));
    EXPECT_EQ(Ints(search, {{"PESQUISA", QStringLiteral("%D'ÁV%")}}), QList<int>{1});
    EXPECT_EQ(Ints(search, {{"PESQUISA", QStringLiteral("%A%")}}), (QList<int>{1, 2}));
    EXPECT_EQ(Ints(search, {{"PESQUISA", QStringLiteral("%a%")}}), QList<int>{});
    // Another user: flagged 0 with region 2 linked; flagged 2; no employee row.
    const std::pair<const char*, QList<int>> users[] = {{"ANA", {2}}, {"RUI", {}}, {"NINGUEM", {}}};
    for (const auto& [user, codes] : users) {
        dialect->Session().user = QString::fromLatin1(user);
        EXPECT_EQ(Ints(list), codes) << user;
    }
}

TEST_F(ReportShapes, ConditionsThePanelAppends) {
    const QString base =
        QStringLiteral("SELECT IPL.ID_ITEM_PEDIDO_LOTE FROM KORVU_VEN.ITEM_PEDIDO_LOTE IPL, "
                       "KORVU_VEN.PRODUTO PRD, KORVU_VEN.LINHA LIN, "
                       "KORVU_PCP.LOTE_ENTRADA LE, KORVU_VEN.PEDIDO PED WHERE "
                       "IPL.SEQUENCIAL_PRODUTO = PRD.SEQUENCIAL_PRODUTO "
                       "AND PRD.SEQUENCIAL_LINHA = LIN.SEQUENCIAL_LINHA AND IPL.SEQUENCIAL_PEDIDO "
                       "= PED.SEQUENCIAL_PEDIDO "
                       "AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE (+)\n%1\nORDER BY 1");
    auto boxes = [&](const char* line, const ora::Binds& binds = {}) {
        return Ints(base.arg(QString::fromUtf8(line)), binds);
    };
    // Product lines, one numeric parameter per code.
    EXPECT_EQ(
        boxes("AND LIN.CODIGO_LINHA IN (:LINHA1, :LINHA2)", {{"LINHA1", 10.0}, {"LINHA2", 30.0}}),
        (QList<int>{100, 102, 103}));
    // The plant: the last three characters of the box number, also of a short one.
    EXPECT_EQ(boxes("AND SUBSTR(IPL.NUMERO_CAIXA,(LENGTH(IPL.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL",
                    {{"UNID_FABRIL", QStringLiteral("202")}}),
              QList<int>{102});
    EXPECT_EQ(boxes("AND SUBSTR(IPL.NUMERO_CAIXA,(LENGTH(IPL.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL",
                    {{"UNID_FABRIL", QStringLiteral("12")}}),
              QList<int>{101});
    // Production order: 0 keeps every box that has one.
    const char* op =
        "AND IPL.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, IPL.ID_TABELA_PCP,:ID_TABELA_PCP)";
    EXPECT_EQ(boxes(op, {{"ID_TABELA_PCP", 0.0}}), (QList<int>{100, 101, 103}));
    EXPECT_EQ(boxes(op, {{"ID_TABELA_PCP", 8.0}}), QList<int>{103});
    // Label dates: the end day up to 23:59:59.
    EXPECT_EQ(boxes("AND LE.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999",
                    {{"DT_ETQ_INI", Wall(2024, 3, 1)}, {"DT_ETQ_FIM", Wall(2024, 3, 31)}}),
              (QList<int>{100, 102}));
    // Version-1 production dates written into the line: a print later on the
    // end day falls outside, and boxes without a lot record go.
    EXPECT_EQ(boxes("AND LE.DATA_IMPRESSA between TO_DATE('01/03/2024', 'DD/MM/YYYY') AND "
                    "TO_DATE('31/03/2024', 'DD/MM/YYYY')"),
              (QList<int>{100, 102}));
}

TEST_F(ReportShapes, Version2ProductionDateAsTextOnTheOuterQuery) {
    const QString sql = QStringLiteral(R"(
        SELECT T."CAIXA", T."PRODUCAO_ORIGEM"
          FROM (SELECT IPL.ID_ITEM_PEDIDO_LOTE CAIXA,
                       CASE WHEN (LE.DATA_ABATE) IS NOT NULL THEN TO_CHAR(LE.DATA_ABATE,'DD/MM/YYYY')
                            ELSE TO_CHAR(LE.DATA_IMPRESSA,'DD/MM/YYYY') END PRODUCAO_ORIGEM
                  FROM KORVU_VEN.ITEM_PEDIDO_LOTE IPL, KORVU_PCP.LOTE_ENTRADA LE
                 WHERE IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE
          ) T
        WHERE T."PRODUCAO_ORIGEM" between :DT_PROD_INI and :DT_PROD_FIM
        GROUP BY T."CAIXA", T."PRODUCAO_ORIGEM"
        ORDER BY to_date(T."PRODUCAO_ORIGEM"), T."CAIXA")");
    auto r = Run(sql, {{"DT_PROD_INI", Wall(2024, 2, 1)}, {"DT_PROD_FIM", Wall(2024, 3, 31)}});
    QStringList got;
    for (const auto& row : r.rows)
        got << row[0].toString() + QLatin1Char('@') + row[1].toString();
    // By the date: as text, "02/03/2024" would come before "20/02/2024".
    EXPECT_EQ(got, (QStringList{"100@20/02/2024", "102@02/03/2024", "101@31/03/2024"}));
}

} // namespace
