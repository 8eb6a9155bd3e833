// The shipping report's real statements, assembled from panel states and run on
// the stand-in's sample database: the rows each print type and version gives
// for the sample's edge cases (packing lists 500 to 503 of company 1, region
// mode; 510 of company 2, team mode; 571 of company 5, team mode).
#include "ShippingStandIn.h"
#include "core/Exception.h"

#include <QDateTime>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace shipping_test;

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

QStringList list(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

QStringList sorted(QStringList texts) {
    texts.sort();
    return texts;
}

ShippingPanelState packingList(const Session& s, int company, int number, Version v = Version::V1,
                               PrintType t = PrintType::Analitico, bool trace = false) {
    ShippingPanelState panel = s.Panel(company, v, t, trace);
    panel.romaneio = {true, double(number)};
    return panel;
}

const char* name(Version v) {
    return v == Version::V1 ? "v1" : "v2";
}
const char* name(PrintType t) {
    return t == PrintType::Analitico ? "analytic" : "synthetic";
}

// Boxes of packing list 500 as stored (order 123 unless said).
const char* const kHind17 = "24030500000001001";       // hindquarter, 17 characters
const char* const kShippedOther = "24030500000003001"; // ordered 1002, shipped 6001
const char* const kNoLot = "24030500000004001";        // no lot record
const char* const kOriginE = "24030500000005001";      // lot of origin E
const char* const kCarcassTraced = "24030500000006001";
const char* const kCarcassUntraced = "24030500000007001";

} // namespace

// The product shown is the shipped one when the company's parameter is 1, the
// ordered one for 0 or null, in every statement of both versions.
TEST(ShippingRows, ProductShownFollowsTheCompanysParameter) {
    struct Case {
        int company, list;
        const char* product; // every row shows it
    };
    const Case cases[] = {
        {4, 520, "1007"}, // parameter null: ordered 1007, shipped 1008
        {6, 560, "1009"}, // parameter 0: ordered 1009, shipped 1010
        {5, 570, "7002"}, // parameter 1, team mode: ordered 7001, shipped 7002
    };
    Session s;
    for (const Case& c : cases)
        for (Version v : {Version::V1, Version::V2})
            for (PrintType t : {PrintType::Analitico, PrintType::Sintetico}) {
                const Rows rows = s.Report(packingList(s, c.company, c.list, v, t));
                EXPECT_EQ(QStringList{q(c.product)}, Distinct(rows, "COD_PRODUTO"))
                    << "company " << c.company << " " << name(v) << " " << name(t);
            }

    // Company 1 shows the shipped product with its own description, kind and
    // line; the product filter compares the product shown.
    const Rows rows = s.Report(packingList(s, 1, 500));
    const Rows box = Where(rows, "CAIXA", q(kShippedOther));
    ASSERT_EQ(1u, box.size());
    EXPECT_EQ(q("6001"), Text(box[0], "COD_PRODUTO"));
    EXPECT_EQ(q("Bife de Contrafilé Porcionado"), Text(box[0], "DESC_PRODUTO"));
    EXPECT_EQ(q("IND"), Text(box[0], "TIPO_CLASSIFICACAO"));
    EXPECT_EQ(q("60"), Text(box[0], "CODIGO_LINHA"));
    EXPECT_EQ(q("Porcionados"), Text(box[0], "DESCRICAO_LINHA"));
    for (const auto& [product, boxes] :
         {std::pair{1002.0, list({kNoLot})}, std::pair{6001.0, list({kShippedOther})}}) {
        ShippingPanelState panel = packingList(s, 1, 500);
        panel.produto = {true, product};
        EXPECT_EQ(boxes, Column(s.Report(panel), "CAIXA")) << product;
    }
}

// The traceability code: the production-order item's code, else the SIF and
// slaughter date of the lot (version 2 prefers the lot's own SIF), else the
// quartered carcass's code; formatted by the server with the company's mask.
// Hindquarter boxes print their first 15 characters and the digit 1.
TEST(ShippingRows, DetailTraceabilityAndBoxNumbers) {
    struct Box {
        const char* caixa; // as printed
        const char* v1;    // traceability, "" for none
        const char* v2;    // nullptr: the box is not in the version-2 statement
    };
    struct Case {
        int company, list;
        std::vector<Box> boxes;
    };
    const Case cases[] = {
        {1,
         500,
         {
             {"2403050000000101", "ABC", "ABC"},
             {"2403050000020011", "0123.050324.ØØØØ", "0123.050324.ØØØØ"},
             // an item without a code falls through to the slaughter date
             {kShippedOther, "0123.050324.ØØØØ", "0123.050324.ØØØØ"},
             {kNoLot, "", nullptr},
             {kOriginE, "", ""},
             {kCarcassTraced, "1230.50324Ø.ØØØ", "1230.50324Ø.ØØØ"},
             {kCarcassUntraced, "-", "-"},
         }},
        {2,
         510,
         {
             {"24030600000040002", "", ""},
             {"24030600000041002", "4567060324X001", "4567060324X001"},
             // the lot has SIF 4021 of its own; the company's is 4567
             {"24030700000043002", "4567060324ØØØØ", "4021060324ØØØØ"},
         }},
    };
    Session s;
    for (const Case& c : cases)
        for (Version v : {Version::V1, Version::V2}) {
            const Rows rows = s.Report(packingList(s, c.company, c.list, v));
            for (const Box& b : c.boxes) {
                const char* expected = v == Version::V1 ? b.v1 : b.v2;
                const Rows found = Where(rows, "CAIXA", q(b.caixa));
                if (!expected) {
                    EXPECT_TRUE(found.empty()) << b.caixa << " " << name(v);
                    continue;
                }
                ASSERT_FALSE(found.empty()) << b.caixa << " " << name(v);
                for (const Row& r : found)
                    EXPECT_EQ(q(expected), Text(r, "RASTREABILIDADE")) << b.caixa << " " << name(v);
            }
        }
}

// The summary statements with traceability read the production-order item's
// empty code as "-" instead of falling through to the slaughter date.
TEST(ShippingRows, SummaryTraceabilityPerProduct) {
    struct Case {
        int company, list;
        Version version;
        std::vector<std::pair<const char*, QStringList>> products; // product -> codes
    };
    const Case cases[] = {
        {1,
         500,
         Version::V1,
         {{"1011", list({"0123.050324.ØØØØ", "ABC"})},
          {"6001", list({"-"})},
          {"2001", list({""})},
          {"4001", list({"-", "1230.50324Ø.ØØØ"})},
          {"1001", list({"0123.060324.ØØØØ"})}}},
        {2,
         510,
         Version::V1,
         {{"1003", list({"", "4567060324X001", "4567060324ØØØØ"})}, {"2004", list({""})}}},
        {2,
         510,
         Version::V2,
         {{"1003", list({"", "4021060324ØØØØ", "4567060324X001"})}, {"2004", list({""})}}},
    };
    Session s;
    for (const Case& c : cases) {
        const Rows rows =
            s.Report(packingList(s, c.company, c.list, c.version, PrintType::Sintetico, true));
        QStringList products;
        for (const auto& [product, codes] : c.products) {
            products << q(product);
            EXPECT_EQ(sorted(codes),
                      Distinct(Where(rows, "COD_PRODUTO", q(product)), "RASTREABILIDADE"))
                << "company " << c.company << " " << name(c.version) << " product " << product;
        }
        // The box without a lot record (product 1002) is not among them.
        EXPECT_EQ(sorted(products), Distinct(rows, "COD_PRODUTO")) << "company " << c.company;
    }
}

// Weights: region mode takes the box's weight, team mode the lot's for a lot
// of origin "E" (and its weight as gross weight when it has no standard
// weight). The team summaries with traceability sum the boxes' weights.
TEST(ShippingRows, WeightsFollowTheModeAndTheLotsOrigin) {
    struct Box {
        const char* caixa;
        double peso, bruto;
    };
    Session s;
    // Region mode, version 1: the origin-E lot's weight is not used.
    const Rows region = s.Report(packingList(s, 1, 500));
    const Rows originE = Where(region, "CAIXA", q(kOriginE));
    ASSERT_EQ(1u, originE.size());
    EXPECT_DOUBLE_EQ(24.9, Number(originE[0], "PESO"));
    EXPECT_DOUBLE_EQ(24.9 + 0.75, Number(originE[0], "PESO_BRUTO"));

    const Box team[] = {
        {"24030600000040002", 26.25, 0.8 + 26.25}, // origin E, lot weight 26.25, box 25.0
        {"24030600000041002", 24.88, 0.7 + 25.1},  // standard weight 25.1
        {"24030700000043002", 24.12, 0.6 + 24.12}, {"24030700000044002", 15.4, 0.6 + 15.4},
        {"24030700000045002", 16.4, 0.6 + 16.4},
    };
    for (Version v : {Version::V1, Version::V2}) {
        const Rows rows = s.Report(packingList(s, 2, 510, v));
        ASSERT_EQ(std::size(team), rows.size()) << name(v);
        for (const Box& b : team) {
            const Rows found = Where(rows, "CAIXA", q(b.caixa));
            ASSERT_EQ(1u, found.size()) << b.caixa << " " << name(v);
            EXPECT_NEAR(b.peso, Number(found[0], "PESO"), 1e-9) << b.caixa << " " << name(v);
            EXPECT_NEAR(b.bruto, Number(found[0], "PESO_BRUTO"), 1e-9) << b.caixa << " " << name(v);
        }
    }

    struct Summary {
        Version version;
        bool trace;
        double peso, bruto;
    };
    const double lotWeights = 26.25 + 24.88 + 24.12 + 15.4 + 16.4;
    const double boxWeights = 25.0 + 24.88 + 24.12 + 15.4 + 16.4;
    const double teamGross = 27.05 + 25.8 + 24.72 + 16.0 + 17.0;
    const double plainGross = (0.8 + 25.0) + 25.8 + 24.72 + 16.0 + 17.0;
    const Summary summaries[] = {
        {Version::V1, false, lotWeights, teamGross},
        {Version::V1, true, boxWeights, plainGross},
        {Version::V2, false, lotWeights, teamGross},
        {Version::V2, true, boxWeights, plainGross},
    };
    for (const Summary& c : summaries) {
        const Rows rows =
            s.Report(packingList(s, 2, 510, c.version, PrintType::Sintetico, c.trace));
        EXPECT_NEAR(c.peso, Sum(rows, "PESO"), 1e-9) << name(c.version) << " trace " << c.trace;
        EXPECT_NEAR(c.bruto, Sum(rows, "PESO_BRUTO"), 1e-9)
            << name(c.version) << " trace " << c.trace;
    }
}

// Order 124 has two invoices: its boxes are listed once per invoice, and the
// summaries give one group per invoice.
TEST(ShippingRows, AnOrderWithTwoInvoicesIsListedPerInvoice) {
    Session s;
    for (Version v : {Version::V1, Version::V2}) {
        const Rows detail = Where(s.Report(packingList(s, 1, 500, v)), "NUMERO_PEDIDO", q("124"));
        EXPECT_EQ(list({"9002", "9002", "9003", "9003"}), sorted(Column(detail, "NOTA_SAIDA")))
            << name(v);
        EXPECT_EQ(list({"24030500000008001", "24030500000008001", "24030500000009001",
                        "24030500000009001"}),
                  sorted(Column(detail, "CAIXA")))
            << name(v);

        const Rows summary = Where(s.Report(packingList(s, 1, 500, v, PrintType::Sintetico)),
                                   "NUMERO_PEDIDO", q("124"));
        ASSERT_EQ(2u, summary.size()) << name(v);
        EXPECT_EQ(list({"9002", "9003"}), sorted(Column(summary, "NOTA_SAIDA"))) << name(v);
        for (const Row& r : summary)
            EXPECT_NEAR(17.5 + 18.5, Number(r, "PESO"), 1e-9) << name(v);
    }
}

// A box without a lot record is kept by the version-1 region statements
// without traceability, and left out by the others (team mode, traceability
// summaries, version 2). The pieces of all rows tell: packing list 500 holds
// 55 pieces with it (order 124's twelve counted per invoice), 51 without;
// packing list 510 28 and 23.
TEST(ShippingRows, BoxesWithoutALotRecordKeptOrLeftOut) {
    struct Case {
        int company, list;
        Version version;
        PrintType type;
        bool trace;
        double pieces;
    };
    const Case cases[] = {
        {1, 500, Version::V1, PrintType::Analitico, false, 55},
        {1, 500, Version::V1, PrintType::Analitico, true, 55}, // same statement, another order
        {1, 500, Version::V1, PrintType::Sintetico, false, 55},
        {1, 500, Version::V1, PrintType::Sintetico, true, 51},
        {1, 500, Version::V2, PrintType::Analitico, false, 51},
        {1, 500, Version::V2, PrintType::Sintetico, false, 51},
        {1, 500, Version::V2, PrintType::Sintetico, true, 51},
        {2, 510, Version::V1, PrintType::Analitico, false, 23},
        {2, 510, Version::V1, PrintType::Sintetico, false, 23},
        {2, 510, Version::V1, PrintType::Sintetico, true, 23},
        {2, 510, Version::V2, PrintType::Analitico, false, 23},
        {2, 510, Version::V2, PrintType::Sintetico, true, 23},
    };
    Session s;
    for (const Case& c : cases) {
        const Rows rows = s.Report(packingList(s, c.company, c.list, c.version, c.type, c.trace));
        EXPECT_DOUBLE_EQ(c.pieces, Sum(rows, "QTDE_LOTE"))
            << c.list << " " << name(c.version) << " " << name(c.type) << " trace " << c.trace;
    }

    // What the version-1 detail shows for it: its own production date and
    // weight, no label time, no validity.
    const Rows box = Where(s.Report(packingList(s, 1, 500)), "CAIXA", q(kNoLot));
    ASSERT_EQ(1u, box.size());
    EXPECT_EQ(q("06/03/2024"), Text(box[0], "PRODUCAO"));
    EXPECT_DOUBLE_EQ(23.87, Number(box[0], "PESO_BRUTO"));
    EXPECT_TRUE(box[0].value(q("HORA_PRODUCAO")).isNull());
    EXPECT_TRUE(box[0].value(q("VALIDADE")).isNull());
}

// The detail of version 1 orders by the production date as day-first text,
// version 2 by the date: a lot printed on 1 April comes before one printed
// on 31 March in version 1 only.
TEST(ShippingRows, DetailOrderByProductionDateTextOrDate) {
    const QString path = SampleWith(
        QStringLiteral("UPDATE \"KORVU_PCP.LOTE_ENTRADA\" SET DATA_IMPRESSA = %1"
                       " WHERE ID_ITEM_PEDIDO_LOTE = (SELECT ID_ITEM_PEDIDO_LOTE FROM"
                       " \"KORVU_VEN.ITEM_PEDIDO_LOTE\" WHERE NUMERO_CAIXA = '24033100000011001');")
            .arg(StoredDate(2024, 4, 1, 14)));
    Session s(QStringLiteral("DEMO"), path);
    const QStringList v1 = list({"24033100000011001", "24033100000012001", "24033100000013001"});
    const QStringList v2 = list({"24033100000012001", "24033100000011001", "24033100000013001"});
    EXPECT_EQ(v1, Column(s.Report(packingList(s, 1, 503, Version::V1)), "CAIXA"));
    EXPECT_EQ(v2, Column(s.Report(packingList(s, 1, 503, Version::V2)), "CAIXA"));
}

// The date filters on packing list 503, whose boxes sit on the boundaries
// (box 11: printed 31/03 14:00, label 31/03 23:30, moved 31/03 00:00; box 12:
// printed 31/03 00:00, label 01/04 00:00:30, moved 31/03 10:00; box 13: all on
// 01/03 00:00; the order invoiced 31/03). The slaughter summary applies the
// same filters: here one lot group per box.
TEST(ShippingRows, DateFiltersKeepTheirBoundaries) {
    const auto d = [](int day, int month) { return QDate(2024, month, day); };
    const auto dt = [](int day, int month, int h = 0, int mi = 0, int sec = 0) {
        return QDateTime(QDate(2024, month, day), QTime(h, mi, sec));
    };
    using Set = std::function<void(ShippingPanelState&)>;
    struct Case {
        const char* what;
        Version version;
        Set set;
        std::vector<int> boxes;
    };
    const Case cases[] = {
        {"label to 31/03",
         Version::V1,
         [&](ShippingPanelState& p) {
             p.embalagem = {true, d(1, 3), d(31, 3)};
         },
         {11, 13}},
        {"label 02/03 to 31/03",
         Version::V2,
         [&](ShippingPanelState& p) {
             p.embalagem = {true, d(2, 3), d(31, 3)};
         },
         {11}},
        {"movement to 31/03 00:00",
         Version::V1,
         [&](ShippingPanelState& p) {
             p.movimento = {true, dt(1, 3), dt(31, 3)};
         },
         {11, 13}},
        {"movement to 31/03 09:59:59",
         Version::V1,
         [&](ShippingPanelState& p) {
             p.movimento = {true, dt(1, 3), dt(31, 3, 9, 59, 59)};
         },
         {11, 13}},
        {"movement to 31/03 10:00",
         Version::V2,
         [&](ShippingPanelState& p) {
             p.movimento = {true, dt(1, 3), dt(31, 3, 10)};
         },
         {11, 12, 13}},
        {"movement from 01/03 00:00:01",
         Version::V1,
         [&](ShippingPanelState& p) {
             p.movimento = {true, dt(1, 3, 0, 0, 1), dt(31, 3, 10)};
         },
         {11, 12}},
        // Version 1 compares the print date with both days at midnight.
        {"production v1 to 31/03",
         Version::V1,
         [&](ShippingPanelState& p) {
             p.producao = {true, d(1, 3), d(31, 3)};
         },
         {12, 13}},
        {"production v1 31/03",
         Version::V1,
         [&](ShippingPanelState& p) {
             p.producao = {true, d(31, 3), d(31, 3)};
         },
         {12}},
        // Version 2 compares the production date without its time.
        {"production v2 to 31/03",
         Version::V2,
         [&](ShippingPanelState& p) {
             p.producao = {true, d(1, 3), d(31, 3)};
         },
         {11, 12, 13}},
        {"production v2 31/03",
         Version::V2,
         [&](ShippingPanelState& p) {
             p.producao = {true, d(31, 3), d(31, 3)};
         },
         {11, 12}},
        {"invoicing 31/03",
         Version::V1,
         [&](ShippingPanelState& p) {
             p.faturamento = {true, d(31, 3), d(31, 3)};
         },
         {11, 12, 13}},
        {"invoicing to 30/03",
         Version::V2,
         [&](ShippingPanelState& p) {
             p.faturamento = {true, d(1, 3), d(30, 3)};
         },
         {}},
    };
    Session s;
    for (const Case& c : cases) {
        ShippingPanelState panel = packingList(s, 1, 503, c.version);
        c.set(panel);
        QStringList expected;
        for (int box : c.boxes)
            expected << QStringLiteral("240331%1").arg(box * 1000 + 1, 11, 10, QLatin1Char('0'));
        EXPECT_EQ(expected, sorted(Column(s.Report(panel), "CAIXA"))) << c.what;
        EXPECT_EQ(c.boxes.size(), s.SlaughterSummary(panel).size()) << c.what;
    }
}

// "Linhas" keeps the ordered product's lines, in the main statement (box 3,
// shown as line 60, was ordered as line 10) and in the slaughter summary.
TEST(ShippingRows, ProductLineFilter) {
    struct Case {
        const char* lines;
        QStringList products; // shown in the synthetic report
        size_t lotGroups;
    };
    const Case cases[] = {
        {"", list({"1001", "1002", "1011", "2001", "4001", "6001"}), 6},
        {"10,20", list({"1001", "1002", "1011", "2001", "6001"}), 5},
        {" 40 ", list({"4001"}), 1},
    };
    Session s;
    for (const Case& c : cases)
        for (Version v : {Version::V1, Version::V2}) {
            ShippingPanelState panel = packingList(s, 1, 500, v, PrintType::Sintetico);
            panel.linhas = {*c.lines != 0, q(c.lines)};
            QStringList products = c.products;
            if (v == Version::V2)
                products.removeAll(q("1002")); // the box without a lot record
            EXPECT_EQ(products, Distinct(s.Report(panel), "COD_PRODUTO"))
                << c.lines << " " << name(v);
            EXPECT_EQ(c.lotGroups, s.SlaughterSummary(panel).size()) << c.lines << " " << name(v);
        }
}

// Region mode: a user flagged 1 sees every order, one flagged 0 the orders of
// the regions linked to the user, another flag or no employee row nothing.
// Team mode: the orders of the user's teams.
TEST(ShippingRows, VisibilityFollowsTheUser) {
    struct Case {
        const char* user;
        int company, list;
        size_t rows; // version-1 detail
    };
    const Case cases[] = {
        {"DEMO", 1, 500, 11},    {"DEMO", 1, 501, 2},        {"REGIONAL", 1, 500, 11},
        {"REGIONAL", 1, 501, 0}, {"REGIONAL", 1, 502, 1},    {"RESTRITO", 1, 500, 0},
        {"VENDEDOR", 1, 500, 0}, {"SEMCADASTRO", 1, 500, 0}, {"DEMO", 2, 510, 5},
        {"VENDEDOR", 2, 510, 3}, {"SEMCADASTRO", 2, 510, 3}, {"REGIONAL", 2, 510, 0},
    };
    for (const Case& c : cases) {
        Session s(q(c.user));
        EXPECT_EQ(c.rows, s.Report(packingList(s, c.company, c.list)).size())
            << c.user << " " << c.list;
        EXPECT_EQ(
            c.rows > 0,
            !s.Report(packingList(s, c.company, c.list, Version::V2, PrintType::Sintetico)).empty())
            << c.user << " " << c.list;
    }
}

// Every row of the slaughter-lot summary carries the earliest and the latest
// validity of all its rows, and the rows come by lot number.
TEST(ShippingRows, SlaughterSummaryCarriesTheValidityRangeOnEveryRow) {
    struct Case {
        const char* lines;
        size_t rows;
        QDate lowest, highest;
    };
    const Case cases[] = {
        // quarters (15 days from 06/03) to the portioned steak (120 days from 07/03)
        {"", 6, QDate(2024, 3, 21), QDate(2024, 7, 5)},
        {"10,20", 5, QDate(2024, 3, 27), QDate(2024, 7, 5)},
        {"40", 1, QDate(2024, 3, 21), QDate(2024, 3, 21)},
    };
    Session s;
    for (const Case& c : cases) {
        ShippingPanelState panel = packingList(s, 1, 500);
        panel.linhas = {*c.lines != 0, q(c.lines)};
        const Rows rows = s.SlaughterSummary(panel);
        ASSERT_EQ(c.rows, rows.size()) << c.lines;
        for (const Row& r : rows) {
            EXPECT_EQ(c.lowest, r.value(q("MENOR_DATA_VALIDADE")).toDateTime().date()) << c.lines;
            EXPECT_EQ(c.highest, r.value(q("MAIOR_DATA_VALIDADE")).toDateTime().date()) << c.lines;
        }
        QStringList lots = Column(rows, "NUMERO_LOTE");
        EXPECT_EQ(sorted(lots), lots) << c.lines;
    }
    // The quartered carcasses' lots carry their carcass's slaughter date.
    const Rows rows = s.SlaughterSummary(packingList(s, 1, 500));
    bool carcass = false;
    for (const Row& r : rows)
        carcass |= Text(r, "ORIGEM") == q("P") && Text(r, "NUMERO_LOTE") == q("2403061") &&
                   r.value(q("DATA_ABATE")).toDateTime().date() == QDate(2024, 3, 5);
    EXPECT_TRUE(carcass);
}

// Every holder of both versions, in both print types, runs on the stand-in
// for a few panels and finds their rows; so does the slaughter summary.
TEST(ShippingRows, EveryStatementRunsForTypicalPanels) {
    using Set = std::function<void(ShippingPanelState&)>;
    struct Panel {
        const char* what;
        int company;
        Set set;
        size_t analyticRows; // version 1; 0: not checked
    };
    const Panel panels[] = {
        {"packing list", 1,
         [](ShippingPanelState& p) {
             p.romaneio = {true, 500};
         },
         11},
        {"order, break by order", 1,
         [](ShippingPanelState& p) {
             p.pedido = {true, 123};
             p.quebra = 1;
         },
         7},
        {"team, region/team and agent", 2,
         [](ShippingPanelState& p) {
             p.regiao = {true, 1};
             p.agente = {true, 5};
         },
         3},
        // Every filter on box 1 of order 123.
        {"every filter", 1,
         [](ShippingPanelState& p) {
             const QDate mar07(2024, 3, 7), mar08(2024, 3, 8);
             p.regiao = {true, 1};
             p.romaneio = {true, 500};
             p.pedido = {true, 123};
             p.agente = {true, 1};
             p.cliente = {true, 1};
             p.produto = {true, 1011};
             p.linhas = {true, QStringLiteral("10")};
             p.caixa = {true, QString::fromLatin1(kHind17)};
             p.ordemProducao = {true, 700, QStringLiteral("700")};
             p.producao = {true, mar07, mar07};
             p.embalagem = {true, mar07, mar07};
             p.movimento = {true, QDateTime(mar08, QTime(0, 0)), QDateTime(mar08, QTime(23, 59))};
             p.faturamento = {true, mar08, mar08};
             p.unidadeFabril = {true, QStringLiteral("001")};
         },
         1},
    };
    Session s;
    for (const Panel& panel : panels)
        for (Version v : {Version::V1, Version::V2})
            for (PrintType t : {PrintType::Analitico, PrintType::Sintetico})
                for (bool trace : {false, true}) {
                    ShippingPanelState state = s.Panel(panel.company, v, t, trace);
                    panel.set(state);
                    // The window sets the analytic type when a production order is ticked.
                    if (t == PrintType::Sintetico)
                        state.ordemProducao.ticked = false;
                    const std::string what = std::string(panel.what) + " " + name(v) + " " +
                                             name(t) + (trace ? " traceability" : "");
                    try {
                        const Rows rows = s.Report(state);
                        EXPECT_FALSE(rows.empty()) << what;
                        if (v == Version::V1 && t == PrintType::Analitico && panel.analyticRows) {
                            EXPECT_EQ(panel.analyticRows, rows.size()) << what;
                        }
                        EXPECT_FALSE(s.SlaughterSummary(state).empty()) << what;
                    } catch (const Exception& e) {
                        ADD_FAILURE() << what << ": " << e.Message().toStdString();
                    }
                }
}

// Every statement keeps to the chosen company: a packing list of another
// company of the same mode (so the same statements, the same visibility)
// gives nothing, while its own company lists it.
TEST(ShippingRows, EveryStatementKeepsToTheChosenCompany) {
    struct Case {
        int list, owner, other;
    };
    const Case cases[] = {
        {500, 1, 4}, // region mode
        {510, 2, 5}, // team mode
        {571, 5, 2},
    };
    Session s;
    for (const Case& c : cases)
        for (Version v : {Version::V1, Version::V2})
            for (PrintType t : {PrintType::Analitico, PrintType::Sintetico})
                for (bool trace : {false, true}) {
                    const std::string what = std::to_string(c.list) + " " + name(v) + " " +
                                             name(t) + (trace ? " traceability" : "");
                    const Rows own = s.Report(packingList(s, c.owner, c.list, v, t, trace));
                    EXPECT_FALSE(own.empty()) << "company " << c.owner << ", " << what;
                    EXPECT_EQ(QStringList{QString::number(c.list)},
                              Distinct(own, "NUMERO_ROMANEIO"))
                        << what;
                    EXPECT_EQ(0u, s.Report(packingList(s, c.other, c.list, v, t, trace)).size())
                        << "company " << c.other << " lists company " << c.owner
                        << "'s packing list " << what;
                }
}

// The synthetic report breaks by the ordered product's line (0) or by the
// order (1), whatever product it shows: on packing list 500 the box shipped as
// 6001 (line 60) was ordered as 1002 (line 10); on 571 the one shipped as 6002
// (line 60) as 7003 (line 70). The rows come in break order.
TEST(ShippingRows, BreakKeyIsTheOrderedLineOrTheOrder) {
    struct Case {
        int company, list;
        std::map<QString, QString> lineOfProduct; // product shown -> ordered line
        QStringList orders;
    };
    const Case cases[] = {
        {1,
         500,
         {{"1001", "10"},
          {"1002", "10"},
          {"1011", "10"},
          {"6001", "10"},
          {"2001", "20"},
          {"4001", "40"}},
         list({"123", "124"})},
        {2, 510, {{"1003", "10"}, {"2004", "20"}}, list({"130", "131"})},
        {5, 571, {{"6002", "70"}}, list({"171"})},
    };
    Session s;
    for (const Case& c : cases)
        for (Version v : {Version::V1, Version::V2})
            for (bool trace : {false, true})
                for (int quebra : {0, 1}) {
                    const std::string what = std::to_string(c.list) + " " + name(v) +
                                             (trace ? " traceability" : "") + " break " +
                                             std::to_string(quebra);
                    ShippingPanelState panel =
                        packingList(s, c.company, c.list, v, PrintType::Sintetico, trace);
                    panel.quebra = quebra;
                    const Rows rows = s.Report(panel);
                    ASSERT_FALSE(rows.empty()) << what;
                    for (const Row& r : rows) {
                        const QString product = Text(r, "COD_PRODUTO");
                        ASSERT_TRUE(c.lineOfProduct.count(product))
                            << product.toStdString() << " " << what;
                        const QString expected =
                            quebra == 0 ? c.lineOfProduct.at(product) : Text(r, "NUMERO_PEDIDO");
                        EXPECT_EQ(expected, Text(r, "QUEBRA_REL"))
                            << product.toStdString() << " " << what;
                    }
                    if (quebra == 1) {
                        EXPECT_EQ(c.orders, Distinct(rows, "QUEBRA_REL")) << what;
                    }
                    std::vector<double> keys;
                    for (const Row& r : rows)
                        keys.push_back(Number(r, "QUEBRA_REL"));
                    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << what;
                }
}
