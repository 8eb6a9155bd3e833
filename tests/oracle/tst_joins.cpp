// Oracle's (+) outer joins: which rows are kept, and what Oracle refuses.
#include "OracleFixture.h"

using namespace oracle_test;

namespace {

using OuterJoins = SuiteTest;

// Rows as "a|b|c" lines, nulls as "-".
QStringList Lines(const ora::Dialect::Result& r) {
    QStringList out;
    for (const auto& row : r.rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

TEST_F(OuterJoins, ChainKeepsRowsWithoutMatches) {
    // Order -> packing list (+) -> driver (+): the order without a packing list
    // and the packing list without a driver stay.
    const QString chain = QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO, ROM.PLACA_VEICULO, FUN.NOME
          FROM KORVU_RH.FUNCIONARIO FUN, KORVU_VEN.ROMANEIO ROM, KORVU_VEN.PEDIDO PED
         WHERE PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+)
           AND ROM.CODIGO_MOTORISTA = FUN.CODIGO_FUNCIONARIO(+)
         ORDER BY 1)");
    EXPECT_EQ(Lines(Run(chain)),
              (QStringList{QStringLiteral("10|ABC1234|João Motorista"), "11|XYZ9876|-", "12|-|-"}));
}

TEST_F(OuterJoins, PlainConditionOnOuterJoinedTableFilters) {
    const QString base = QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO, ROM.PLACA_VEICULO
          FROM KORVU_VEN.PEDIDO PED, KORVU_VEN.ROMANEIO ROM
         WHERE PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+)
           AND %1
         ORDER BY 1)");
    // Without (+) the condition applies after the join: rows without a match go.
    EXPECT_EQ(Lines(Run(base.arg(QStringLiteral("ROM.PLACA_VEICULO = 'ABC1234'")))),
              QStringList{"10|ABC1234"});
    EXPECT_EQ(Lines(Run(base.arg(QStringLiteral("ROM.PLACA_VEICULO IS NULL")))),
              QStringList{"12|-"});
    // With (+) the constant joins: every order stays.
    EXPECT_EQ(Lines(Run(base.arg(QStringLiteral("ROM.PLACA_VEICULO(+) = 'ABC1234'")))),
              (QStringList{"10|ABC1234", "11|-", "12|-"}));
}

TEST_F(OuterJoins, SeveralConditionsForOneTable) {
    auto r = Run(QStringLiteral(R"(
        SELECT IPL.ID_ITEM_PEDIDO_LOTE, LE.ID_LOTE_ENTRADA
          FROM KORVU_VEN.ITEM_PEDIDO_LOTE IPL, KORVU_PCP.LOTE_ENTRADA LE
         WHERE IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE (+)
           AND LE.CODIGO_SIF (+) = 45
           AND LE.DATA_VALIDADE (+) > IPL.DATA_MOVIMENTACAO
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{"100|-", "101|1001", "102|-", "103|-"}));
}

TEST_F(OuterJoins, OuterJoinedInlineView) {
    auto r = Run(QStringLiteral(R"(
        SELECT LE.ID_LOTE_ENTRADA, ITPCP.RASTREABILIDADE
          FROM KORVU_PCP.LOTE_ENTRADA LE,
               (SELECT ID_ITEM_TABELA_PCP, decode(RASTREABILIDADE, '', '-', RASTREABILIDADE)RASTREABILIDADE
                  FROM KORVU_PCP.ITEM_TABELA_PCP)ITPCP
         WHERE LE.ID_ITEM_TABELA_PCP = ITPCP.ID_ITEM_TABELA_PCP(+)
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{"1000|ABC", "1001|-", "1003|-"}));
}

TEST_F(OuterJoins, TableOuterJoinedToTwoTables) {
    // The lot joins to the box and to the order's packing list date at once.
    auto r = Run(QStringLiteral(R"(
        SELECT IPL.ID_ITEM_PEDIDO_LOTE, LE.ID_LOTE_ENTRADA
          FROM KORVU_PCP.LOTE_ENTRADA LE, KORVU_VEN.ITEM_PEDIDO_LOTE IPL, KORVU_VEN.PEDIDO PED
         WHERE IPL.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO
           AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE(+)
           AND PED.DATA_EMISSAO < LE.DATA_VALIDADE(+)
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{"100|1000", "101|1001", "102|-", "103|-"}));
}

TEST_F(OuterJoins, CorrelatedSubqueryOverOuterJoinedTable) {
    auto r = Run(QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO,
               (SELECT COUNT(*) FROM KORVU_RH.FUNCIONARIO F WHERE F.CODIGO_FUNCIONARIO = ROM.CODIGO_MOTORISTA) N
          FROM KORVU_VEN.PEDIDO PED, KORVU_VEN.ROMANEIO ROM
         WHERE PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+)
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{"10|1", "11|0", "12|0"}));
}

struct RefusedCase {
    const char* where;
    const char* error;
};

class OuterJoinErrors : public SuiteTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(OuterJoinErrors, OracleRefuses) {
    const QString sql = QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO FROM KORVU_VEN.PEDIDO PED, KORVU_VEN.ROMANEIO ROM, KORVU_RH.FUNCIONARIO FUN
         WHERE %1)")
                            .arg(QString::fromUtf8(GetParam().where));
    const QString error = ErrorOf(sql);
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(GetParam().error))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, OuterJoinErrors,
    ::testing::Values(
        RefusedCase{
            "PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+) OR ROM.PLACA_VEICULO IS NULL",
            "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
        RefusedCase{"ROM.SEQUENCIAL_ROMANEIO(+) IN (500, 501)", "ORA-01719"},
        RefusedCase{
            "PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+) AND ROM.CODIGO_MOTORISTA = "
            "FUN.CODIGO_FUNCIONARIO(+) AND FUN.CODIGO_FUNCIONARIO = PED.SEQUENCIAL_PEDIDO(+)",
            "ORA-01416: two tables cannot be outer-joined to each other"},
        RefusedCase{
            "PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+) AND ROM.SEQUENCIAL_ROMANEIO = "
            "PED.SEQUENCIAL_ROMANEIO(+)",
            "ORA-01416"},
        RefusedCase{"PED.SEQUENCIAL_ROMANEIO(+) = ROM.SEQUENCIAL_ROMANEIO(+)",
                    "ORA-01468: a predicate may reference only one outer-joined table"},
        RefusedCase{"EXISTS (SELECT 1 FROM KORVU_RH.FUNCIONARIO F WHERE F.CODIGO_FUNCIONARIO = "
                    "ROM.CODIGO_MOTORISTA(+))",
                    "ORA-01705: an outer join cannot be specified on a correlation column"}));

TEST_F(OuterJoins, MarkerOutsideWhereOrWithAnsiJoins) {
    EXPECT_TRUE(
        ErrorOf(QStringLiteral("SELECT ROM.PLACA_VEICULO(+) FROM KORVU_VEN.ROMANEIO ROM"))
            .startsWith(QStringLiteral("ORA-30563: outer join operator (+) is not allowed here")));
    EXPECT_TRUE(ErrorOf(QStringLiteral(R"(
        SELECT 1 FROM KORVU_VEN.PEDIDO PED JOIN KORVU_VEN.ROMANEIO ROM ON ROM.SEQUENCIAL_ROMANEIO = PED.SEQUENCIAL_ROMANEIO,
               KORVU_RH.FUNCIONARIO FUN
         WHERE ROM.CODIGO_MOTORISTA = FUN.CODIGO_FUNCIONARIO(+))"))
                    .startsWith(QStringLiteral(
                        "ORA-25156: old style outer join (+) cannot be used with ANSI joins")));
}

TEST_F(OuterJoins, AnsiJoinsPassThrough) {
    auto r = Run(QStringLiteral(R"(
        SELECT PED.SEQUENCIAL_PEDIDO, FUN.NOME
          FROM KORVU_VEN.PEDIDO PED
          LEFT OUTER JOIN KORVU_VEN.ROMANEIO ROM ON ROM.SEQUENCIAL_ROMANEIO = PED.SEQUENCIAL_ROMANEIO
          LEFT JOIN KORVU_RH.FUNCIONARIO FUN ON FUN.CODIGO_FUNCIONARIO = ROM.CODIGO_MOTORISTA
         ORDER BY 1)"));
    EXPECT_EQ(Lines(r), (QStringList{QStringLiteral("10|João Motorista"), "11|-", "12|-"}));
}

} // namespace
