// The report command's panel options read into a panel state, and the values
// they refuse. (The command line itself, with its exit statuses, is tested
// through the program in tests/host.)
#include "ShippingCommandLine.h"
#include "ShippingStatements.h"
#include "TimeZones.h"
#include "core/Exception.h"

#include <QHash>
#include <gtest/gtest.h>
#include <string>

namespace {

using Given = QHash<QString, QString>;

ShippingCommandLine read(const Given& given) {
    return ReadShippingPanel([&](const QString& name) -> std::optional<QString> {
        if (!given.contains(name))
            return std::nullopt;
        return given.value(name);
    });
}

// A movement bound as the wall clock it stands for; "(not valid)" for a value
// that is no point in time where it runs.
std::string wallClock(const QDateTime& t) {
    if (!t.isValid())
        return "(not valid)";
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// The message of the refusal, or "(accepted)".
QString refusalOf(const Given& given) {
    try {
        read(given);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(accepted)");
}

TEST(ShippingCommandLine, EachFilterOptionTicksItsFilter) {
    const ShippingCommandLine cl = read({{"v2", ""},
                                         {"company", "12"},
                                         {"region", "4"},
                                         {"packing-list", "500"},
                                         {"order", "123"},
                                         {"agent", "9"},
                                         {"customer", "77"},
                                         {"product", "1001"},
                                         {"lines", "10,20"},
                                         {"box", "ABC123"},
                                         {"production", "01/03/2024..31/03/2024"},
                                         {"label", "1/3/2024..2/3/2024"},
                                         {"movement", "01/03/2024 06:00:00..31/03/2024 18:30:00"},
                                         {"invoicing", "02/03/2024..30/03/2024"},
                                         {"plant", "ABC"},
                                         {"traceability", ""},
                                         {"notes", ""},
                                         {"title", "Minha"}});
    const ShippingPanelState& s = cl.state;
    EXPECT_EQ(s.version, ShippingPanelState::Version::V2);
    EXPECT_TRUE(cl.companyGiven);
    EXPECT_EQ(s.pickerCompany, 12);
    EXPECT_EQ(s.listCompany, 12);
    EXPECT_TRUE(s.regiao.ticked && s.regiao.value == 4);
    EXPECT_TRUE(s.romaneio.ticked && s.romaneio.value == 500);
    EXPECT_TRUE(s.pedido.ticked && s.pedido.value == 123);
    EXPECT_TRUE(s.agente.ticked && s.agente.value == 9);
    EXPECT_TRUE(s.cliente.ticked && s.cliente.value == 77);
    EXPECT_TRUE(s.produto.ticked && s.produto.value == 1001);
    EXPECT_TRUE(s.linhas.ticked && s.linhas.text == "10,20");
    EXPECT_TRUE(s.caixa.ticked && s.caixa.text == "ABC123");
    EXPECT_TRUE(s.unidadeFabril.ticked && s.unidadeFabril.text == "ABC");
    EXPECT_EQ(s.producao.start, QDate(2024, 3, 1));
    EXPECT_EQ(s.producao.end, QDate(2024, 3, 31));
    EXPECT_EQ(s.embalagem.end, QDate(2024, 3, 2));
    EXPECT_EQ(wallClock(s.movimento.start), "2024-03-01 06:00:00");
    EXPECT_EQ(wallClock(s.movimento.end), "2024-03-31 18:30:00");
    EXPECT_TRUE(s.faturamento.ticked && s.faturamento.start == QDate(2024, 3, 2));
    EXPECT_TRUE(s.codRastreabilidade && s.imprimirObservacao);
    EXPECT_EQ(s.nomeRelatorio, "Minha");
    EXPECT_FALSE(s.ordemProducao.ticked);
}

TEST(ShippingCommandLine, DefaultsAndCoupledChoices) {
    ShippingCommandLine cl = read({{"order", "5"}, {"synthetic", ""}});
    EXPECT_FALSE(cl.companyGiven);
    EXPECT_FALSE(cl.state.romaneio.ticked) << "only the options given tick filters";
    EXPECT_EQ(cl.state.version, ShippingPanelState::Version::V1);
    EXPECT_TRUE(cl.state.Sintetico());
    EXPECT_EQ(cl.state.nomeRelatorio, "Conferência de Expedição - Sintético");

    cl = read({{"synthetic", ""}, {"production-order", "00"}});
    EXPECT_FALSE(cl.state.Sintetico()) << "a production order forces the analytic report";
    EXPECT_EQ(cl.state.ordemProducao.text, "00") << "the text as typed takes part in the condition";
    EXPECT_EQ(cl.state.ordemProducao.value, 0);
    EXPECT_EQ(cl.state.nomeRelatorio, "Conferência de Expedição - Analítico");
}

// Ranges as the help writes them, and with a dash, which cannot be mistaken
// since dates are written with slashes; a movement end without a time takes
// in its whole day.
TEST(ShippingCommandLine, RangesAndTheWholeDayOfAMovementEnd) {
    const struct {
        const char* text;
        QDate start, end;
    } dates[] = {
        {"01/03/2024..31/03/2024", {2024, 3, 1}, {2024, 3, 31}},
        {"01/03/2024-31/03/2024", {2024, 3, 1}, {2024, 3, 31}},
        {"01/03/2024 .. 31/03/2024", {2024, 3, 1}, {2024, 3, 31}},
        {"5/3/2024..5/3/2024", {2024, 3, 5}, {2024, 3, 5}},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(c.text);
        const ShippingPanelState s = read({{"production", c.text}}).state;
        EXPECT_TRUE(s.producao.ticked);
        EXPECT_EQ(s.producao.start, c.start);
        EXPECT_EQ(s.producao.end, c.end);
    }
    // The same wall-clock bounds in every zone: on 2018-11-04 America/Sao_Paulo
    // skipped midnight (the day began at 01:00), on 2019-02-16 it had 23:00 to
    // 23:59 twice.
    const struct {
        const char* text;
        const char* start;
        const char* end;
    } movements[] = {
        {"01/03/2024..31/03/2024", "2024-03-01 00:00:00", "2024-03-31 23:59:59"},
        {"01/03/2024-31/03/2024", "2024-03-01 00:00:00", "2024-03-31 23:59:59"},
        {"01/03/2024 06:00..31/03/2024", "2024-03-01 06:00:00", "2024-03-31 23:59:59"},
        {"01/03/2024..31/03/2024 00:00:00", "2024-03-01 00:00:00", "2024-03-31 00:00:00"},
        {"01/03/2024 06:00:00-01/03/2024 18:00:00", "2024-03-01 06:00:00", "2024-03-01 18:00:00"},
        {"04/11/2018..04/11/2018", "2018-11-04 00:00:00", "2018-11-04 23:59:59"},
        {"04/11/2018 00:30..16/02/2019 23:30", "2018-11-04 00:30:00", "2019-02-16 23:30:00"},
    };
    for (const char* zone : kTestTimeZones) {
        ScopedTimeZone tz(zone);
        for (const auto& c : movements) {
            SCOPED_TRACE(testing::Message() << zone << ": " << c.text);
            const ShippingPanelState s = read({{"movement", c.text}}).state;
            EXPECT_TRUE(s.movimento.ticked);
            EXPECT_EQ(wallClock(s.movimento.start), c.start);
            EXPECT_EQ(wallClock(s.movimento.end), c.end);
        }
    }
}

// Values the window's fields would not take: a code field takes digits only
// and its number must fit the code; a date field a date.
TEST(ShippingCommandLine, RefusesValuesTheWindowWouldNotTake) {
    const QString fourHundredDigits(400, QLatin1Char('7'));
    const struct {
        const char* option;
        QString value;
        QString message;
    } cases[] = {
        {"production-order", "abc",
         "--production-order: 'abc' is not a whole number from 0 to "
         "9999999999"},
        {"production-order", "700abc", "--production-order: '700abc' is not a whole number"},
        {"production-order", "1' OR '1'='1", "--production-order: '1' OR '1'='1' is not a whole"},
        {"production-order", fourHundredDigits,
         "--production-order: '" + fourHundredDigits.left(37) + "...' is not a whole number"},
        {"production-order", " 700", "--production-order: ' 700' is not a whole number"},
        {"production-order", "-5", "--production-order: '-5' is not a whole number"},
        {"production-order", "7.5", "--production-order: '7.5' is not a whole number"},
        {"production-order", "", "--production-order: '' is not a whole number"},
        {"production-order", "10000000000", "--production-order: '10000000000' is not a whole"},
        {"order", "abc", "--order: 'abc' is not a whole number from 0 to 9999999999"},
        {"packing-list", "1e3", "--packing-list: '1e3' is not a whole number"},
        {"customer", "+5", "--customer: '+5' is not a whole number"},
        {"company", "0", "--company: '0' is not a whole number from 1 to 9999"},
        {"company", "10000", "--company: '10000' is not a whole number from 1 to 9999"},
        {"production", "31/02/2024..01/03/2024",
         "--production: '31/02/2024' is not a date (dd/mm/yyyy)"},
        {"production", "01/03/2024", "--production: '01/03/2024' is not a range D1..D2"},
        {"production", "01/03/2024..", "--production: '' is not a date (dd/mm/yyyy)"},
        {"label", "2024-03-01..2024-03-31", "--label: '2024-03-01' is not a date"},
        {"invoicing", "01/03/2024..31/03/2024..02/04/2024",
         "--invoicing: '01/03/2024..31/03/2024..02/04/2024' is not a range D1..D2"},
        {"movement", "01/03/2024 25:00..02/03/2024",
         "--movement: '01/03/2024 25:00' is not a date and time (dd/mm/yyyy hh:nn:ss)"},
        {"movement", "ontem..hoje", "--movement: 'ontem' is not a date (dd/mm/yyyy)"},
        // The lines field takes any text and refuses it only when the report
        // runs; the command line refuses a list that is not one at once.
        {"lines", "10,x",
         "--lines: '10,x' is not a list of whole numbers from 0 to 9999999999 separated by "
         "commas"},
        {"lines", "10,,20", "--lines: '10,,20' is not a list of whole numbers"},
        {"lines", "10,", "--lines: '10,' is not a list of whole numbers"},
        {"lines", "", "--lines: '' is not a list of whole numbers"},
        {"lines", "-10", "--lines: '-10' is not a list of whole numbers"},
        {"lines", "10;20", "--lines: '10;20' is not a list of whole numbers"},
        {"lines", "10,10000000000", "--lines: '10,10000000000' is not a list of whole numbers"},
    };
    for (const auto& c : cases) {
        const QString message = refusalOf({{QString::fromLatin1(c.option), c.value}});
        EXPECT_TRUE(message.startsWith(c.message))
            << c.option << " " << c.value.toStdString() << ": " << message.toStdString();
    }
    // The bounds themselves are taken.
    EXPECT_EQ(read({{"production-order", "9999999999"}}).state.ordemProducao.value, 9999999999.0);
    EXPECT_EQ(read({{"company", "9999"}}).state.listCompany, 9999);
    EXPECT_EQ(read({{"order", "0"}}).state.pedido.value, 0);
    // Blanks around a line's code, as the window's field takes them.
    EXPECT_EQ(read({{"lines", "10, 20"}}).state.linhas.text, QStringLiteral("10, 20"));
}

// The refusal "choose one of the options" names the options that count: each
// of them alone satisfies the panel's check, and the region does not.
TEST(ShippingCommandLine, TheNoFilterRefusalNamesTheOptionsThatCount) {
    const Given values = {{"packing-list", "500"},
                          {"order", "123"},
                          {"agent", "9"},
                          {"customer", "77"},
                          {"product", "1001"},
                          {"lines", "10"},
                          {"box", "ABC123"},
                          {"production-order", "700"},
                          {"production", "01/03/2024..31/03/2024"},
                          {"label", "01/03/2024..31/03/2024"},
                          {"movement", "01/03/2024..31/03/2024"},
                          {"invoicing", "01/03/2024..31/03/2024"},
                          {"plant", "ABC"}};
    for (const bool synthetic : {false, true}) {
        SCOPED_TRACE(synthetic ? "synthetic" : "analytic");
        Given regionOnly{{"region", "4"}};
        if (synthetic)
            regionOnly.insert(QStringLiteral("synthetic"), QString());
        const ShippingCommandLine none = read(regionOnly);
        const std::optional<PanelRefusal> refusal = VerificaPainel(none.state);
        ASSERT_TRUE(refusal.has_value());
        const QString hint = ShippingPanelRefusalHint(*refusal, none.state);
        ASSERT_TRUE(hint.startsWith(QStringLiteral("give at least one filter")))
            << hint.toStdString();
        const QStringList named = hint.section(QStringLiteral(": "), 1).split(QStringLiteral(", "));
        for (auto it = values.begin(); it != values.end(); ++it) {
            Given given = regionOnly;
            given.insert(it.key(), it.value());
            ShippingPanelState state = read(given).state;
            EscolheTipoImpressao(state); // the synthetic report has no box filter
            const std::optional<PanelRefusal> r = VerificaPainel(state);
            const bool counts = !r || r->focus != refusal->focus;
            EXPECT_EQ(counts, named.contains(QStringLiteral("--") + it.key()))
                << it.key().toStdString() << " in: " << hint.toStdString();
        }
        EXPECT_FALSE(named.contains(QStringLiteral("--region")));
    }
    // The production order 0 alone: what else it needs.
    const ShippingCommandLine zero = read({{"production-order", "0"}});
    const std::optional<PanelRefusal> refusal = VerificaPainel(zero.state);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(ShippingPanelRefusalHint(*refusal, zero.state)
                    .contains(QStringLiteral("--production-order 0")));
    // The other refusals name their field in the window's own words.
    const ShippingCommandLine backwards = read({{"production", "31/03/2024..01/03/2024"}});
    EXPECT_EQ(ShippingPanelRefusalHint(*VerificaPainel(backwards.state), backwards.state),
              QString());
}

TEST(ShippingCommandLine, WholeNumbersAreDigitsWithinTheirBounds) {
    const struct {
        const char* text;
        qint64 min, max;
        std::optional<qint64> value;
    } cases[] = {
        {"0", 0, 9, 0},
        {"9", 0, 9, 9},
        {"10", 0, 9, std::nullopt},
        {"007", 0, 9, 7},
        {"3", 1, 3, 3},
        {"4", 1, 3, std::nullopt},
        {"0", 1, 3, std::nullopt},
        {"9223372036854775807", 0, std::numeric_limits<qint64>::max(),
         std::numeric_limits<qint64>::max()},
        {"9223372036854775808", 0, std::numeric_limits<qint64>::max(), std::nullopt},
        {"99999999999999999999999", 0, std::numeric_limits<qint64>::max(), std::nullopt},
        {"", 0, 9, std::nullopt},
        {"٣", 0, 9, std::nullopt}, // a digit of another script
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadWholeNumber(QString::fromUtf8(c.text), c.min, c.max), c.value) << c.text;
}

} // namespace
