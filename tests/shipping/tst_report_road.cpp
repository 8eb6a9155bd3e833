// The road of one report that the window's print handler and the command line
// share: the name labels of the code fields, the checks after the print-type
// choice, the outcome and the datasets it leaves open.
#include "ShippingReportRoad.h"
#include "ShippingStandIn.h"
#include "db/Query.h"

#include <gtest/gtest.h>

using namespace shipping_test;

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

struct Datasets {
    Datasets() {
        main.SetDatabaseName(q("Data_Base"));
        summary.SetDatabaseName(q("Data_Base"));
    }
    db::TQuery main;
    db::TQuery summary;
};

} // namespace

// Each field's lookup: the name for a known code, empty for an unknown one,
// the field's own text for 0.
TEST(ShippingNames, EachCodeFieldShowsItsName) {
    using F = ShippingCodeField;
    struct Case {
        F field;
        int company; // gives the mode
        double value;
        const char* name;
    };
    const Case cases[] = {
        {F::Romaneio, 1, 500, "KRV1A23 - 08/03/2024"},
        {F::Romaneio, 1, 0, ""},
        {F::Romaneio, 1, 987654, ""},
        {F::Pedido, 1, 123, "Sul"},
        {F::Pedido, 1, 0, ""},
        {F::Produto, 1, 1011, "Traseiro Bovino Serrote"},
        {F::Produto, 1, 5, ""},
        {F::Regiao, 1, 4, "Nordeste"},
        {F::Regiao, 1, 0, "<Todas>"},
        {F::Regiao, 1, 987654, ""},
        {F::OrdemProducao, 1, 0, " "},
        {F::OrdemProducao, 1, 987654, ""},
    };
    Session s;
    for (const Case& c : cases) {
        const ShippingPanelState panel = s.Panel(c.company);
        EXPECT_EQ(q(c.name), NomeDoCodigo(c.field, panel, c.value))
            << int(c.field) << " " << c.value;
    }
}

// Version 2 names a packing list only when it belongs to the region or team
// code given beside it; version 1 ignores that code.
TEST(ShippingNames, VersionTwoNamesAPackingListOfTheGivenRegionOnly) {
    Session s;
    for (const Version version : {Version::V1, Version::V2}) {
        ShippingPanelState panel = s.Panel(1, version);
        const QString alone = NomeDoCodigo(ShippingCodeField::Romaneio, panel, 500);
        EXPECT_FALSE(alone.isEmpty());
        panel.regiao = {true, 1}; // packing list 500's region
        EXPECT_EQ(alone, NomeDoCodigo(ShippingCodeField::Romaneio, panel, 500));
        panel.regiao = {true, 4};
        EXPECT_EQ(version == Version::V1 ? alone : QString(),
                  NomeDoCodigo(ShippingCodeField::Romaneio, panel, 500));
    }
}

// The filter summary reads the labels: the command line fills them all.
TEST(ShippingNames, PanelNamesAreFilledFromTheCodes) {
    Session s;
    ShippingPanelState panel = s.Panel(1);
    panel.romaneio = {true, 500};
    panel.pedido = {true, 123};
    PreencheNomes(panel);
    EXPECT_EQ(q("<Todas>"), panel.nomes.regiao);
    EXPECT_EQ(q("Sul"), panel.nomes.pedido);
    EXPECT_FALSE(panel.nomes.romaneio.isEmpty());
    EXPECT_EQ(QString(), panel.nomes.cliente);
    EXPECT_EQ(q(" "), panel.nomes.ordemProducao);
}

// Refusals come back as values, after the print-type choice: a box number
// does not count as a filter of the synthetic report, which drops it.
TEST(ShippingReportRoad, RefusalsComeBackWithMessageFocusAndIcon) {
    struct Case {
        const char* what;
        std::function<void(ShippingPanelState&)> panel;
        const char* message;
        const char* focus;
        bool error;
    };
    const Case cases[] = {
        {"nothing ticked", [](ShippingPanelState&) {}, "É Necessário escolher uma das opções!!!",
         "cbRomaneio", false},
        {"box alone, synthetic",
         [](ShippingPanelState& p) {
             p.caixa = {true, q("24030500000001001")};
             p.printType = PrintType::Sintetico;
         },
         "É Necessário escolher uma das opções!!!", "cbRomaneio", false},
        {"packing list without shipped boxes",
         [](ShippingPanelState& p) {
             p.romaneio = {true, 987654};
         },
         "Atenção! O Romaneio ou Pedido não possui itens expedidos. Por favor, verifique!", "",
         true},
    };
    Session s;
    for (const Case& c : cases) {
        ShippingPanelState panel = s.Panel(1);
        c.panel(panel);
        Datasets d;
        const ShippingReportRoad::Result r = ShippingReportRoad::Run(panel, d.main, d.summary);
        ASSERT_EQ(ShippingReportRoad::Outcome::Refused, r.outcome) << c.what;
        ASSERT_TRUE(r.refusal) << c.what;
        EXPECT_EQ(q(c.message), r.refusal->message) << c.what;
        EXPECT_EQ(q(c.focus), r.refusal->focus) << c.what;
        EXPECT_EQ(c.error, r.refusal->error) << c.what;
        EXPECT_FALSE(d.main.Active()) << c.what;
    }
}

// Version 2 runs no shipped-items check: an unknown packing list is an empty
// report there, with version 2's message.
TEST(ShippingReportRoad, EmptyReportsAndTheirMessages) {
    Session s;
    for (const Version version : {Version::V1, Version::V2}) {
        ShippingPanelState panel = s.Panel(3, version); // no parameter row: no rows
        panel.romaneio = {true, 530};
        Datasets d;
        const ShippingReportRoad::Result r = ShippingReportRoad::Run(panel, d.main, d.summary);
        EXPECT_EQ(ShippingReportRoad::Outcome::Empty, r.outcome);
        EXPECT_FALSE(d.summary.Active()) << "no summary for an empty report";
    }
    EXPECT_EQ(q("Não há nada para Imprimir!!!"), MensagemRelatorioVazio(Version::V2));
    EXPECT_TRUE(MensagemRelatorioVazio(Version::V1)
                    .startsWith(q("Não há nada para Imprimir ou Usuário sem permissões!\rPor")));

    ShippingPanelState panel = s.Panel(1, Version::V2);
    panel.romaneio = {true, 987654};
    Datasets d;
    EXPECT_EQ(ShippingReportRoad::Outcome::Empty,
              ShippingReportRoad::Run(panel, d.main, d.summary).outcome);
}

// With rows: both datasets open, the weight shown with three decimals, the
// layout of the print type chosen and the box filter gone from the panel of a
// synthetic report.
TEST(ShippingReportRoad, ReadyLeavesBothDatasetsOpen) {
    Session s;
    ShippingPanelState panel = s.Panel(1, Version::V1, PrintType::Sintetico);
    panel.romaneio = {true, 500};
    panel.caixa = {true, q("24030500000001001")};
    Datasets d;
    const ShippingReportRoad::Result r = ShippingReportRoad::Run(panel, d.main, d.summary);
    ASSERT_EQ(ShippingReportRoad::Outcome::Ready, r.outcome);
    EXPECT_EQ(ShippingLayout::Sintetico, r.choice.layout);
    EXPECT_EQ(q("Q_ExpedicaoSintetico"), r.choice.holder);
    EXPECT_FALSE(panel.caixa.ticked);
    EXPECT_TRUE(panel.caixa.text.isEmpty());
    EXPECT_TRUE(d.main.Active());
    EXPECT_FALSE(d.main.IsEmpty());
    EXPECT_EQ(q("0.000"), d.main.FieldByName(q("PESO")).DisplayFormat());
    EXPECT_TRUE(d.summary.Active());
    EXPECT_FALSE(d.summary.IsEmpty());
}

// A product-line list longer than a server's IN list (1,000 expressions) is
// split into lists joined by OR, one bound parameter per code, and keeps the
// same rows in the report and in the slaughter-lot summary.
TEST(ShippingReportRoad, LongProductLineListsGiveTheSameRows) {
    QStringList codes{q("10"), q("20")};
    for (int code = 100000; codes.size() < 2500; ++code)
        codes << QString::number(code);

    Session s;
    ShippingPanelState panel = s.Panel(1);
    panel.romaneio = {true, 500};
    panel.linhas = {true, q("10,20")};
    const Rows shortMain = s.Report(panel);
    const Rows shortSummary = s.SlaughterSummary(panel);
    ASSERT_FALSE(shortMain.empty());

    panel.linhas.text = codes.join(QLatin1Char(','));
    const AssembledStatement statement = AssembleShippingStatement(panel);
    const QString condition = statement.lines.filter(q("LIN.CODIGO_LINHA IN")).value(0);
    EXPECT_TRUE(condition.startsWith(q("AND (LIN.CODIGO_LINHA IN (:LINHA1, :LINHA2, ")));
    EXPECT_EQ(3, condition.count(q(" IN (")));
    EXPECT_TRUE(condition.contains(q(":LINHA1000) OR LIN.CODIGO_LINHA IN (:LINHA1001, ")));
    EXPECT_TRUE(condition.endsWith(q(":LINHA2500))")));
    ASSERT_NE(nullptr, statement.Find(q("linha2500")));
    EXPECT_EQ(statement.Find(q("LINHA2500"))->value.toDouble(), 100000 + 2497);

    EXPECT_EQ(shortMain, s.Report(panel));
    EXPECT_EQ(shortSummary, s.SlaughterSummary(panel));
}
