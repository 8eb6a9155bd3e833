#include "ShippingStatements.h"
#include "TimeZones.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

namespace {

using Version = ShippingPanelState::Version;
using PrintType = ShippingPanelState::PrintType;
using db::FieldType;

// What the assembly adds to a stored statement, read here from the same file
// the code reads; the stored statements themselves are checked against texts
// written down apart in tst_statement_text.cpp.
QStringList holder(Version v, const char* name) {
    return ShippingHolderLines(v, QString::fromUtf8(name));
}

// Compares line by line so a failure names the first differing line.
void expectLines(const QStringList& actual, const QStringList& expected) {
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        ASSERT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "line " << i;
    ASSERT_EQ(actual.size(), expected.size());
}

void expectParam(const AssembledStatement& s, const char* name, FieldType type,
                 const QVariant& value) {
    const ShippingParam* p = s.Find(QString::fromUtf8(name));
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->type, type) << name;
    EXPECT_EQ(p->value, value) << name;
}

QStringList detailTailV1(bool trace = false) {
    QStringList t{")"
                  " T",
                  "GROUP BY",
                  "T.\"NUMERO_PEDIDO\"",
                  ",T.\"NUMERO_ROMANEIO\"",
                  ",T.\"DATA_PEDIDO\"",
                  ",T.\"DATA_FATURAMENTO\"",
                  ",T.\"RAZAO_CLIENTE\"",
                  ",T.\"CAIXA\"",
                  ",T.\"PRODUCAO\"",
                  ",T.\"HORA_PRODUCAO\"",
                  ",T.\"COD_PRODUTO\"",
                  ",T.\"DESC_PRODUTO\"",
                  ",T.\"QTDE_LOTE\"",
                  ",T.\"CODIGO_LINHA\"",
                  ",T.\"DESCRICAO_LINHA\"",
                  ",T.\"Descrição_Agente\"",
                  ",T.Observacao",
                  ",T.prateleira",
                  ",T.RASTREABILIDADE",
                  ",T.TIPO_CLASSIFICACAO",
                  ",T.CODIGO_CLIENTE",
                  ",T.CODIGO_MOTORISTA",
                  ",T.MOTORISTA",
                  ",T.PLACA",
                  ",T.NUMERO_CONTAINER",
                  ",T.CODIGO_AGENTE",
                  ",T.QUANTIDADE",
                  ",T.ID_TABELA_PCP",
                  ",T.\"VALIDADE\"",
                  ",T.NOTA_SAIDA",
                  "ORDER BY T.\"NUMERO_PEDIDO\"",
                  ", lpad(T.\"CODIGO_LINHA\",20,0)",
                  ", TO_CHAR(T.\"COD_PRODUTO\" ,'999999')",
                  ", T.\"PRODUCAO\"",
                  ", T.\"HORA_PRODUCAO\""};
    if (trace)
        t << ", T.RASTREABILIDADE";
    return t;
}

QStringList detailTailV2(bool production, bool trace = false) {
    QStringList t{") T"};
    if (production)
        t << "WHERE T.\"PRODUCAO_ORIGEM\" between :DT_PROD_INI and :DT_PROD_FIM";
    QStringList v1 = detailTailV1();
    v1 = v1.mid(1, v1.indexOf("ORDER BY T.\"NUMERO_PEDIDO\"") - 1);
    v1.replace(v1.indexOf(",T.\"HORA_PRODUCAO\""), ",T.\"PRODUCAO_ORIGEM\"");
    t << v1;
    t << "ORDER BY T.\"NUMERO_PEDIDO\""
      << ", lpad(T.\"CODIGO_LINHA\",20,0)"
      << ", to_date(T.\"PRODUCAO_ORIGEM\")"
      << ", TO_CHAR(T.\"COD_PRODUTO\" ,'999999')";
    if (trace)
        t << ", T.RASTREABILIDADE";
    return t;
}

// The version-1 summary tail: grouping, the traceability and order-detail
// columns when they apply, then the ordering.
QStringList summaryTailV1(bool trace, bool orderDetail) {
    QStringList t{"GROUP BY DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.CODIGO_PRODUTO, "
                  "PRD_PED.CODIGO_PRODUTO)",
                  ", DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.DESCRICAO, PRD_PED.DESCRICAO)",
                  ", CASE WHEN NVL(PRM.EXIBE_PROD_EXPEDICAO,0) = 1 THEN LIN_EXP.CODIGO_LINHA ELSE "
                  "LIN.CODIGO_LINHA END",
                  ", CASE WHEN NVL(PRM.EXIBE_PROD_EXPEDICAO,0) = 1 THEN LIN_EXP.DESCRICAO ELSE "
                  "LIN.DESCRICAO END",
                  ", LIN.CODIGO_LINHA",
                  ", LIN.DESCRICAO",
                  ", ROM.SEQUENCIAL_ROMANEIO",
                  ", PED.SEQUENCIAL_PEDIDO",
                  ", NVL(LE.DATA_IMPRESSA,IPL.DATA_PRODUCAO)",
                  ", SUBSTR(LTRIM(PED.OBSERVACAO),1,100)",
                  ", LE.DATA_VALIDADE",
                  ", NOTA_SAIDA"};
    if (trace)
        t << ", ITPCP.RASTREABILIDADE"
          << ", CCO.RASTREABILIDADE"
          << ", LE.DATA_ABATE";
    if (orderDetail)
        t << ", CLI.CODIGO_CLIENTE"
          << ", CLI.RAZAO_SOCIAL"
          << ", FUN.CODIGO_FUNCIONARIO"
          << ", FUN.NOME"
          << ", REP.CODIGO_REPRESENTANTE"
          << ", REP.RAZAO_SOCIAL"
          << ", ROM.PLACA_VEICULO"
          << ", NVL(ROM.NUMERO_CONTAINER,'-')";
    t << "ORDER BY  QUEBRA_REL"
      << ", TO_CHAR(DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.CODIGO_PRODUTO, "
         "PRD_PED.CODIGO_PRODUTO),'999999')"
      << ", NVL(LE.DATA_IMPRESSA,IPL.DATA_PRODUCAO)";
    if (trace)
        t << ", ITPCP.RASTREABILIDADE"
          << ", CCO.RASTREABILIDADE";
    return t;
}

ShippingPanelState base(Version v = Version::V1) {
    ShippingPanelState s;
    s.version = v;
    s.pickerCompany = 1;
    s.listCompany = 1;
    return s;
}

TEST(ShippingAssembly, OnlyPackingListInVersionOneRegionDetail) {
    ShippingPanelState s = base();
    s.romaneio = {true, 500};
    const AssembledStatement a = AssembleShippingStatement(s);
    EXPECT_EQ(a.holder, "Q_ExpedicaoAnalitico");
    EXPECT_EQ(a.layout, ShippingLayout::Analitico);
    QStringList expected = holder(Version::V1, "Q_ExpedicaoAnalitico");
    expected << "AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM" << detailTailV1();
    expectLines(a.lines, expected);
    ASSERT_EQ(a.params.size(), 2u);
    expectParam(a, "SEQ_ROM", FieldType::Float, 500.0);
    expectParam(a, "EMPRESA", FieldType::Float, 1.0);
    EXPECT_EQ(a.Find("QUEBRA"), nullptr) << "the break belongs to the synthetic statements";
}

TEST(ShippingAssembly, SyntheticWithOrderGainsTheOrderDetailColumnsAndGrouping) {
    ShippingPanelState s = base();
    s.romaneio.ticked = false;
    s.pedido = {true, 123};
    s.printType = PrintType::Sintetico;
    s.quebra = 1;
    const AssembledStatement a = AssembleShippingStatement(s);
    EXPECT_EQ(a.holder, "Q_ExpedicaoSintetico");
    EXPECT_EQ(a.layout, ShippingLayout::Sintetico);
    QStringList expected = holder(Version::V1, "Q_ExpedicaoSintetico");
    const int marker = expected.indexOf("/*DETALHES*/");
    ASSERT_GE(marker, 0);
    expected[marker] = ", CLI.CODIGO_CLIENTE , CLI.RAZAO_SOCIAL RAZAO_CLIENTE , "
                       "FUN.CODIGO_FUNCIONARIO CODIGO_MOTORISTA , "
                       "FUN.NOME MOTORISTA , REP.CODIGO_REPRESENTANTE CODIGO_AGENTE , "
                       "REP.RAZAO_SOCIAL \"DESCRIÇÃO_AGENTE\" , "
                       "ROM.PLACA_VEICULO PLACA , NVL(ROM.NUMERO_CONTAINER,'-') NUMERO_CONTAINER";
    expected << "AND PED.SEQUENCIAL_PEDIDO = :SEQ_PED" << summaryTailV1(false, true);
    expectLines(a.lines, expected);
    expectParam(a, "SEQ_PED", FieldType::Float, 123.0);
    expectParam(a, "QUEBRA", FieldType::Float, 1.0);
}

TEST(ShippingAssembly, SyntheticWithTraceabilityInTeamMode) {
    ShippingPanelState s = base();
    s.filtroDigitacaoPedido = "E";
    s.romaneio = {true, 7};
    s.regiao = {true, 3};
    s.printType = PrintType::Sintetico;
    s.codRastreabilidade = true;
    const AssembledStatement a = AssembleShippingStatement(s);
    EXPECT_EQ(a.holder, "Q_ExpedicaoSinteticoEquipeRast");
    QStringList expected = holder(Version::V1, "Q_ExpedicaoSinteticoEquipeRast");
    EXPECT_TRUE(expected.contains("/*DETALHES*/"))
        << "without an order the marker stays as a comment";
    expected << "AND PED.ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA"
             << "AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM";
    expected << summaryTailV1(true, false);
    expectLines(a.lines, expected);
    expectParam(a, "ID_EQUIPE_VENDA", FieldType::Float, 3.0);
    expectParam(a, "QUEBRA", FieldType::Float, 0.0);
}

TEST(ShippingAssembly, VersionTwoProductionFiltersTheOuterQueryInBothPrintTypes) {
    ShippingPanelState s = base(Version::V2);
    s.producao = {true, QDate(2024, 3, 1), QDate(2024, 3, 31)};
    const AssembledStatement detail = AssembleShippingStatement(s);
    QStringList expected = holder(Version::V2, "Q_ExpedicaoAnalitico");
    expected << detailTailV2(true);
    expectLines(detail.lines, expected);
    expectParam(detail, "DT_PROD_INI", FieldType::Date, QDate(2024, 3, 1));
    expectParam(detail, "DT_PROD_FIM", FieldType::Date, QDate(2024, 3, 31));

    s.printType = PrintType::Sintetico;
    s.codRastreabilidade = true;
    const AssembledStatement summary = AssembleShippingStatement(s);
    expected = holder(Version::V2, "Q_ExpedicaoSinteticoRast");
    expected << ") T"
             << "WHERE T.\"PRODUCAO_ORIGEM\" between :DT_PROD_INI and :DT_PROD_FIM"
             << "GROUP BY T.\"COD_PRODUTO\""
             << ",T.\"DESC_PRODUTO\""
             << ",T.\"CODIGO_LINHA\""
             << ",T.\"DESCRICAO_LINHA\""
             << ",T.\"PRODUCAO_ORIGEM\""
             << ",T.\"PRODUCAO\""
             << ",T.\"RASTREABILIDADE\""
             << ",T.NUMERO_ROMANEIO"
             << ",T.NUMERO_PEDIDO"
             << ",T.OBSERVACAO"
             << ",T.\"VALIDADE\""
             << ",T.QUEBRA_REL"
             << ",T.NOTA_SAIDA"
             << "ORDER BY  T.QUEBRA_REL"
             << ", TO_CHAR(T.\"COD_PRODUTO\" ,'999999')"
             << ", to_date(T.\"PRODUCAO_ORIGEM\")"
             << ", T.RASTREABILIDADE";
    expectLines(summary.lines, expected);
    expectParam(summary, "DT_PROD_FIM", FieldType::Date, QDate(2024, 3, 31));
}

ShippingPanelState everyFilter(Version v) {
    ShippingPanelState s = base(v);
    s.regiao = {true, 4};
    s.romaneio = {true, 500};
    s.pedido = {true, 123};
    s.agente = {true, 9};
    s.cliente = {true, 77};
    s.produto = {true, 1001};
    s.linhas = {true, "10, 20"};
    s.caixa = {true, "01230503240001ABC"};
    s.ordemProducao = {true, 42, "42"};
    s.producao = {true, QDate(2024, 3, 1), QDate(2024, 3, 31)};
    s.embalagem = {true, QDate(2024, 3, 1), QDate(2024, 3, 31)};
    s.movimento = {true, QDateTime(QDate(2024, 3, 1), QTime(6, 0)),
                   QDateTime(QDate(2024, 3, 31), QTime(18, 30))};
    s.faturamento = {true, QDate(2024, 3, 2), QDate(2024, 3, 30)};
    s.unidadeFabril = {true, "ABC"};
    s.pickerCompany = 7;
    s.listCompany = 3;
    return s;
}

TEST(ShippingAssembly, EveryFilterTickedAppendsOneLinePerFilterInOrder) {
    for (Version v : {Version::V1, Version::V2}) {
        SCOPED_TRACE(v == Version::V1 ? "version 1" : "version 2");
        const AssembledStatement a = AssembleShippingStatement(everyFilter(v));
        QStringList expected = holder(v, "Q_ExpedicaoAnalitico");
        expected << "AND PED.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA"
                 << "AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM"
                 << "AND PED.SEQUENCIAL_PEDIDO = :SEQ_PED"
                 << "AND rep.codigo_representante = :cod_rep"
                 << "AND CLI.CODIGO_CLIENTE = :COD_CLI"
                 << "AND DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.CODIGO_PRODUTO, "
                    "PRD_PED.CODIGO_PRODUTO) = :COD_PROD"
                 << "AND LIN.CODIGO_LINHA IN (:LINHA1, :LINHA2)"
                 << "AND IPL.NUMERO_CAIXA = :CAIXA";
        if (v == Version::V1)
            expected << "AND LE.DATA_IMPRESSA between TO_DATE('01/03/2024', 'DD/MM/YYYY') AND "
                        "TO_DATE('31/03/2024', 'DD/MM/YYYY')";
        expected << "AND LE.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999"
                 << "AND IPL.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM"
                 << "AND PED.DATA_FATURAMENTO between :DT_FATURA_INI and :DT_FATURA_FIM"
                 << "AND SUBSTR(IPL.NUMERO_CAIXA,(LENGTH(IPL.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL"
                 << "AND ITPCP.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, "
                    "ITPCP.ID_TABELA_PCP,:ID_TABELA_PCP)";
        expected << (v == Version::V1 ? detailTailV1() : detailTailV2(true));
        expectLines(a.lines, expected);

        expectParam(a, "SEQUENCIAL_REGIAO_VENDA", FieldType::Float, 4.0);
        expectParam(a, "LINHA1", FieldType::Float, 10.0);
        expectParam(a, "LINHA2", FieldType::Float, 20.0);
        expectParam(a, "CAIXA", FieldType::String, QString("01230503240001ABC"));
        expectParam(a, "DT_ETQ_INI", FieldType::Date, QDate(2024, 3, 1));
        expectParam(a, "DT_MOVIM_FIM", FieldType::DateTime,
                    QDateTime(QDate(2024, 3, 31), QTime(18, 30)));
        expectParam(a, "DT_FATURA_INI", FieldType::DateTime,
                    QDateTime(QDate(2024, 3, 2), QTime(0, 0), Qt::UTC));
        expectParam(a, "UNID_FABRIL", FieldType::String, QString("ABC"));
        expectParam(a, "ID_TABELA_PCP", FieldType::Float, 42.0);
        // the list's current row wins over the picker's key
        expectParam(a, "EMPRESA", FieldType::Float, 3.0);
        EXPECT_EQ(a.Find("DT_PROD_INI") != nullptr, v == Version::V2);
    }
}

TEST(ShippingAssembly, TeamModeFiltersTheOrdersTeam) {
    ShippingPanelState s = everyFilter(Version::V1);
    s.filtroDigitacaoPedido = "E";
    const AssembledStatement a = AssembleShippingStatement(s);
    EXPECT_EQ(a.holder, "Q_ExpedicaoAnaliticoEquipe");
    EXPECT_TRUE(a.lines.contains("AND PED.ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA"));
    EXPECT_FALSE(a.lines.contains("AND PED.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA"));
    const AssembledStatement summary = AssembleSlaughterSummary(s);
    EXPECT_TRUE(summary.lines.contains("AND V.ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA"));
}

TEST(ShippingAssembly, SyntheticDropsTheBoxFilter) {
    ShippingPanelState s = base();
    s.caixa = {true, "123"};
    s.printType = PrintType::Sintetico;
    const AssembledStatement a = AssembleShippingStatement(s);
    EXPECT_FALSE(a.lines.join('\n').contains(":CAIXA"));
    EXPECT_EQ(a.Find("CAIXA"), nullptr);
    EXPECT_FALSE(AssembleSlaughterSummary(s).lines.join('\n').contains(":CAIXA"));
}

TEST(ShippingAssembly, ProductionOrderConditionFollowsTheFieldsText) {
    struct Case {
        const char* text;
        bool condition;
    };
    for (const Case& c : {Case{"0", false}, Case{"00", true}, Case{"5", true}, Case{"", false},
                          Case{"-1", false}, Case{"12", true}}) {
        ShippingPanelState s = base();
        s.romaneio = {true, 1};
        s.ordemProducao = {true, QString(c.text).toDouble(), c.text};
        const bool inMain =
            AssembleShippingStatement(s).lines.join('\n').contains(":ID_TABELA_PCP");
        const bool inSummary = AssembleSlaughterSummary(s).lines.join('\n').contains(
            "AND V.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, V.ID_TABELA_PCP,:ID_TABELA_PCP)");
        EXPECT_EQ(inMain, c.condition) << '"' << c.text << '"';
        EXPECT_EQ(inSummary, c.condition) << '"' << c.text << '"';
    }
}

TEST(SlaughterSummary, AppendsTheViewConditionsThenTheGrouping) {
    for (Version v : {Version::V1, Version::V2}) {
        const AssembledStatement a = AssembleSlaughterSummary(everyFilter(v));
        QStringList expected = holder(v, "Q_ResumoAbateBase");
        EXPECT_EQ(expected.last().trimmed(), "WHERE 1 = 1");
        expected << "AND V.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA"
                 << "AND V.SEQUENCIAL_ROMANEIO = :SEQ_ROM"
                 << "AND V.SEQUENCIAL_PEDIDO = :SEQ_PED"
                 << "AND V.codigo_representante = :cod_rep"
                 << "AND V.CODIGO_CLIENTE = :COD_CLI"
                 << "AND V.CODIGO_PRODUTO = :COD_PROD"
                 << "AND V.CODIGO_LINHA IN (:LINHA1, :LINHA2)"
                 << "AND V.NUMERO_CAIXA = :CAIXA";
        if (v == Version::V1)
            expected << "AND V.DATA_IMPRESSA between TO_DATE('01/03/2024', 'DD/MM/YYYY') AND "
                        "TO_DATE('31/03/2024', 'DD/MM/YYYY')";
        else
            expected << "AND V.DATA_PRODUCAO between :DT_PROD_INI and :DT_PROD_FIM";
        expected << "AND V.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999"
                 << "AND V.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM"
                 << "AND V.DATA_FATURAMENTO between :DT_FATURA_INI and :DT_FATURA_FIM"
                 << "AND SUBSTR(V.NUMERO_CAIXA,(LENGTH(V.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL"
                 << "AND V.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, V.ID_TABELA_PCP,:ID_TABELA_PCP)"
                 << "GROUP BY v.data_impressa,"
                 << "v.data_abate_lote_entrada,"
                 << "v.numero_lote,"
                 << "v.origem,"
                 << "v.data_validade"
                 << "ORDER BY v.numero_lote";
        expectLines(a.lines, expected);
        EXPECT_EQ(a.Find("EMPRESA"), nullptr) << "the summary has no company condition";
    }
}

TEST(StatementHolders, KeepTheShapeTheAssemblyReliesOn) {
    const char* details[] = {"Q_ExpedicaoAnalitico", "Q_ExpedicaoAnaliticoEquipe"};
    const char* summaries[] = {"Q_ExpedicaoSintetico", "Q_ExpedicaoSinteticoRast",
                               "Q_ExpedicaoSinteticoEquipe", "Q_ExpedicaoSinteticoEquipeRast"};
    for (Version v : {Version::V1, Version::V2}) {
        for (const char* name : details) {
            SCOPED_TRACE(name);
            const QStringList lines = holder(v, name);
            const QString text = lines.join('\n');
            EXPECT_TRUE(lines.last().trimmed().startsWith("AND ")) << "ends inside the inner WHERE";
            EXPECT_TRUE(text.contains("FROM(\nSELECT /*PRG# 344*/")) << "derived table left open";
            EXPECT_FALSE(text.contains("/*DETALHES*/"));
            const bool team = QString(name).endsWith("Equipe");
            EXPECT_EQ(text.contains("--atribui como traseiro"), !team);
            EXPECT_EQ(text.contains("EQUIPE_VENDA_USUARIO"), team);
            EXPECT_EQ(text.contains(") FU"), !team);
        }
        for (const char* name : summaries) {
            SCOPED_TRACE(name);
            const QStringList lines = holder(v, name);
            const QString text = lines.join('\n');
            EXPECT_EQ(lines.count("/*DETALHES*/"), 1);
            EXPECT_TRUE(lines.last().trimmed().startsWith("AND "));
            EXPECT_FALSE(text.contains("GROUP BY", Qt::CaseInsensitive));
            EXPECT_FALSE(text.contains("PRG#")) << "summary statements carry no program marker";
            EXPECT_EQ(text.contains("FROM (\nSELECT"), v == Version::V2);
            EXPECT_EQ(text.contains("decode(RASTREABILIDADE, '', '-', RASTREABILIDADE)"),
                      QString(name).endsWith("Rast"));
        }
    }
    EXPECT_THROW(ShippingHolderLines(Version::V1, "Q_Nenhuma"), Exception);
}

TEST(PanelChecks, RefuseInTheirOrder) {
    struct Case {
        const char* what;
        std::function<void(ShippingPanelState&)> change;
        const char* message; // nullptr: passes
        const char* focus;
    };
    const QDate d1(2024, 3, 1), d2(2024, 3, 31);
    const std::vector<Case> cases = {
        {"nothing ticked", [](ShippingPanelState& s) { s.romaneio.ticked = false; },
         "É Necessário escolher uma das opções!!!", "cbRomaneio"},
        {"only region",
         [](ShippingPanelState& s) {
             s.romaneio.ticked = false;
             s.regiao.ticked = true;
         },
         "É Necessário escolher uma das opções!!!", "cbRomaneio"},
        {"packing list with code 0", [](ShippingPanelState&) {}, nullptr, nullptr},
        {"production reversed",
         [&](ShippingPanelState& s) {
             s.producao = {true, d2, d1};
         },
         "Data de Produção Inválida!!!", "AdrockDateTimeEdit1"},
        {"equal dates pass",
         [&](ShippingPanelState& s) {
             s.producao = {true, d1, d1};
         },
         nullptr, nullptr},
        {"packaging reversed",
         [&](ShippingPanelState& s) {
             s.embalagem = {true, d2, d1};
         },
         "Data de Produção Inválida!!!", "cxDateEtiquetaInicial"},
        {"unticked reversed range is ignored",
         [&](ShippingPanelState& s) {
             s.embalagem = {false, d2, d1};
         },
         nullptr, nullptr},
        {"movement reversed",
         [&](ShippingPanelState& s) {
             s.movimento = {true, QDateTime(d1, QTime(10, 0)), QDateTime(d1, QTime(9, 0))};
         },
         "Data de Movimentação Inválida!!!", "AdrockDateTimeEdit3"},
        {"invoicing reversed",
         [&](ShippingPanelState& s) {
             s.faturamento = {true, d2, d1};
         },
         "Data de Faturamento Inválida!!!", "AdrockDateTimeEdit5"},
        {"production order alone with 0",
         [](ShippingPanelState& s) {
             s.romaneio.ticked = false;
             s.ordemProducao = {true, 0, "0"};
         },
         "É Necessário escolher mais uma das opções ou informar um número de Ordem de Produção!!!",
         "cbOp"},
        {"production order alone with a number",
         [](ShippingPanelState& s) {
             s.romaneio.ticked = false;
             s.ordemProducao = {true, 5, "5"};
         },
         nullptr, nullptr},
        {"production order 0 with another filter",
         [](ShippingPanelState& s) {
             s.ordemProducao = {true, 0, "0"};
         },
         nullptr, nullptr},
        {"line list with a letter",
         [](ShippingPanelState& s) {
             s.linhas = {true, "10,x1"};
         },
         "O código de linha \"x1\" não é um número inteiro. Informe os códigos das linhas "
         "separados por vírgula.",
         "sEdit1"},
        {"empty line list",
         [](ShippingPanelState& s) {
             s.linhas = {true, " "};
         },
         "Informe ao menos um código de linha no filtro \"Linhas\".", "sEdit1"},
    };
    for (const Case& c : cases) {
        ShippingPanelState s = base();
        s.romaneio = {true, 0};
        c.change(s);
        const std::optional<PanelRefusal> r = VerificaPainel(s);
        if (!c.message) {
            EXPECT_FALSE(r.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(r->message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r->focus, QString::fromUtf8(c.focus)) << c.what;
    }
}

// The thirteen filters that count for the first check, each ticked with a
// value its own checks accept (a code filter with code 0 passes), and the
// region/team filter, which does not count. Each alone, then each beside the
// production order with "0": the first check lets every counting filter
// through and refuses the region alone; the sixth refuses only when the
// production order is the one counting filter ticked.
TEST(PanelChecks, EachCountingFilterAloneOrBesideProductionOrderZero) {
    const char* const kNone = "É Necessário escolher uma das opções!!!";
    const char* const kProductionOrder =
        "É Necessário escolher mais uma das opções ou informar um número de Ordem de Produção!!!";
    const QDate d1(2024, 3, 1), d2(2024, 3, 31);
    struct Case {
        const char* filter;
        std::function<void(ShippingPanelState&)> tick;
        const char* alone;         // refusal, nullptr: passes
        const char* withOrderZero; // likewise, with production order "0" ticked too
    };
    const std::vector<Case> cases = {
        {"Romaneio",
         [](ShippingPanelState& s) {
             s.romaneio = {true, 0};
         },
         nullptr, nullptr},
        {"Pedido",
         [](ShippingPanelState& s) {
             s.pedido = {true, 0};
         },
         nullptr, nullptr},
        {"Cliente",
         [](ShippingPanelState& s) {
             s.cliente = {true, 0};
         },
         nullptr, nullptr},
        {"Produto",
         [](ShippingPanelState& s) {
             s.produto = {true, 0};
         },
         nullptr, nullptr},
        {"No. Caixa",
         [](ShippingPanelState& s) {
             s.caixa = {true, ""};
         },
         nullptr, nullptr},
        {"Ordem de Produção",
         [](ShippingPanelState& s) {
             s.ordemProducao = {true, 5, "5"};
         },
         nullptr, kProductionOrder},
        {"Produção",
         [&](ShippingPanelState& s) {
             s.producao = {true, d1, d2};
         },
         nullptr, nullptr},
        {"Movimento",
         [&](ShippingPanelState& s) {
             s.movimento = {true, QDateTime(d1, QTime(0, 0)), QDateTime(d2, QTime(0, 0))};
         },
         nullptr, nullptr},
        {"Linhas",
         [](ShippingPanelState& s) {
             s.linhas = {true, "10"};
         },
         nullptr, nullptr},
        {"Faturamento",
         [&](ShippingPanelState& s) {
             s.faturamento = {true, d1, d2};
         },
         nullptr, nullptr},
        {"Embalagem",
         [&](ShippingPanelState& s) {
             s.embalagem = {true, d1, d2};
         },
         nullptr, nullptr},
        {"Agente",
         [](ShippingPanelState& s) {
             s.agente = {true, 0};
         },
         nullptr, nullptr},
        {"Unid. Fabril",
         [](ShippingPanelState& s) {
             s.unidadeFabril = {true, "001"};
         },
         nullptr, nullptr},
        {"Região",
         [](ShippingPanelState& s) {
             s.regiao = {true, 1};
         },
         kNone, kProductionOrder},
    };
    for (const Case& c : cases)
        for (bool orderZero : {false, true}) {
            ShippingPanelState s = base();
            c.tick(s);
            if (orderZero)
                s.ordemProducao = {true, 0, "0"};
            const char* expected = orderZero ? c.withOrderZero : c.alone;
            const std::optional<PanelRefusal> r = VerificaPainel(s);
            const std::string what =
                std::string(c.filter) + (orderZero ? " with production order 0" : " alone");
            if (!expected) {
                EXPECT_FALSE(r.has_value()) << what << ": " << r->message.toStdString();
                continue;
            }
            ASSERT_TRUE(r.has_value()) << what;
            EXPECT_EQ(r->message, QString::fromUtf8(expected)) << what;
        }
}

TEST(LineCodes, AreWholeNumbersSeparatedByCommas) {
    EXPECT_EQ(LeCodigosLinhas("10,20").codes, (std::vector<qint64>{10, 20}));
    EXPECT_EQ(LeCodigosLinhas(" 10 , 20 ").codes, (std::vector<qint64>{10, 20}));
    EXPECT_EQ(LeCodigosLinhas("7").codes, (std::vector<qint64>{7}));
    for (const char* bad : {"", "10,,20", "10,", "1.5", "1,5a", "-", "10;20"}) {
        const LineCodes parsed = LeCodigosLinhas(bad);
        EXPECT_TRUE(parsed.refusal.has_value()) << bad;
        EXPECT_TRUE(parsed.codes.empty()) << bad;
    }
    ShippingPanelState s = base();
    s.linhas = {true, "10,abc"};
    EXPECT_THROW(AssembleShippingStatement(s), Exception)
        << "never a statement with an unreadable list";
}

// The invoicing range starts at the wall-clock midnight of its first day and
// the production dates are written as typed, in every zone; also on a day
// whose local midnight never happened (America/Sao_Paulo, 2018-11-04).
TEST(ShippingAssembly, DateFiltersKeepTheirDaysInEveryZone) {
    for (const char* zone : kTestTimeZones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);
        ShippingPanelState s = base();
        s.faturamento = {true, QDate(2018, 11, 4), QDate(2018, 11, 4)};
        s.producao = {true, QDate(2018, 11, 4), QDate(2018, 11, 4)};
        const AssembledStatement a = AssembleShippingStatement(s);
        for (const char* name : {"DT_FATURA_INI", "DT_FATURA_FIM"}) {
            const ShippingParam* p = a.Find(QString::fromUtf8(name));
            ASSERT_NE(p, nullptr) << name;
            const QDateTime bound = p->value.toDateTime();
            EXPECT_TRUE(bound.isValid()) << name;
            EXPECT_EQ(bound.date(), QDate(2018, 11, 4)) << name;
            EXPECT_EQ(bound.time(), QTime(0, 0)) << name;
        }
        EXPECT_TRUE(a.lines.join('\n').contains(
            "between TO_DATE('04/11/2018', 'DD/MM/YYYY') AND TO_DATE('04/11/2018', 'DD/MM/YYYY')"));
    }
}

TEST(ProductionDates, AreWrittenDayFirst) {
    EXPECT_EQ(ProductionDateLiteral(QDate(2024, 3, 1)), "01/03/2024");
}

} // namespace
