#include "ShippingCommandLine.h"

#include <gtest/gtest.h>

namespace {

std::optional<ShippingCommandLine> parse(const QStringList& args, QString* error = nullptr) {
    QString e;
    auto result = ParseShippingCommandLine(args, e);
    if (error)
        *error = e;
    return result;
}

TEST(ShippingCommandLine, EachFilterOptionTicksItsFilter) {
    const auto cl = parse({"--db",           "x.db",
                           "--user",         "DEMO",
                           "--v2",           "--sql",
                           "--company",      "12",
                           "--region",       "4",
                           "--packing-list", "500",
                           "--order",        "123",
                           "--agent",        "9",
                           "--customer",     "77",
                           "--product",      "1001",
                           "--lines",        "10,20",
                           "--box",          "ABC123",
                           "--production",   "01/03/2024..31/03/2024",
                           "--label",        "1/3/2024..2/3/2024",
                           "--movement",     "01/03/2024 06:00:00..31/03/2024 18:30:00",
                           "--invoicing",    "02/03/2024..30/03/2024",
                           "--plant",        "ABC",
                           "--traceability", "--notes",
                           "--title",        "Minha"});
    ASSERT_TRUE(cl.has_value());
    const ShippingPanelState& s = cl->state;
    EXPECT_EQ(cl->database, "x.db");
    EXPECT_TRUE(cl->sql);
    EXPECT_FALSE(cl->rows);
    EXPECT_EQ(s.version, ShippingPanelState::Version::V2);
    EXPECT_TRUE(cl->companyGiven);
    EXPECT_EQ(s.pickerCompany, 12);
    EXPECT_EQ(s.listCompany, 12);
    EXPECT_TRUE(s.regiao.ticked && s.regiao.value == 4);
    EXPECT_TRUE(s.romaneio.ticked && s.romaneio.value == 500);
    EXPECT_TRUE(s.linhas.ticked && s.linhas.text == "10,20");
    EXPECT_EQ(s.producao.start, QDate(2024, 3, 1));
    EXPECT_EQ(s.embalagem.end, QDate(2024, 3, 2));
    EXPECT_EQ(s.movimento.end, QDateTime(QDate(2024, 3, 31), QTime(18, 30)));
    EXPECT_TRUE(s.codRastreabilidade && s.imprimirObservacao);
    EXPECT_EQ(s.nomeRelatorio, "Minha");
    EXPECT_FALSE(s.ordemProducao.ticked);
}

TEST(ShippingCommandLine, DefaultsAndCoupledChoices) {
    auto cl = parse({"--db", "x.db", "--user", "DEMO", "--rows", "--order", "5", "--synthetic"});
    ASSERT_TRUE(cl.has_value());
    EXPECT_FALSE(cl->companyGiven);
    EXPECT_FALSE(cl->state.romaneio.ticked) << "only the options given tick filters";
    EXPECT_TRUE(cl->state.Sintetico());
    EXPECT_EQ(cl->state.nomeRelatorio, "Conferência de Expedição - Sintético");

    cl = parse(
        {"--db", "x.db", "--user", "DEMO", "--rows", "--synthetic", "--production-order", "00"});
    ASSERT_TRUE(cl.has_value());
    EXPECT_FALSE(cl->state.Sintetico()) << "a production order forces the analytic report";
    EXPECT_EQ(cl->state.ordemProducao.text, "00");
}

TEST(ShippingCommandLine, RefusesBadUsageWithAMessage) {
    const QStringList good{"--db", "x.db", "--user", "DEMO"};
    struct Case {
        QStringList args;
        const char* contains;
    };
    const std::vector<Case> cases = {
        {{"--user", "DEMO", "--sql"}, "--db"},
        {good, "--sql"},
        {good + QStringList{"--sql", "--rows"}, "--sql"},
        {good + QStringList{"--sql", "--order", "abc"}, "abc"},
        {good + QStringList{"--sql", "--production", "01/03/2024"}, "START..END"},
        {good + QStringList{"--sql", "--label", "31/02/2024..01/03/2024"}, "31/02/2024"},
        {good + QStringList{"--sql", "--bogus"}, "bogus"},
        {good + QStringList{"--sql", "stray"}, "stray"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(parse(c.args, &error).has_value()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(c.contains)) << error.toStdString();
    }
}

} // namespace
