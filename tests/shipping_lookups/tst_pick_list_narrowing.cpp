// How the codes of the panel and the chosen company narrow the pick lists,
// every list against every code, in both filter modes and in both versions
// where their statements differ. The expected rows are not written out: they
// are the list without the code, kept to the rows whose order (or packing
// list) has the code in the tables. So a condition missing, on the wrong
// column or added where it does not belong shows as rows too many, too few or
// out of place.
#include "ShippingPickLists.h"
#include "ShippingStandIn.h"
#include "db/Query.h"
#include "oracle/server/SampleData.h"

#include <gtest/gtest.h>
#include <map>

using namespace shipping_test;
namespace sample = oracle::server::sample;
using Field = ShippingCodeField;

namespace {

constexpr int kRegionCompany = sample::kCompanyRegion; // company 1, region mode
constexpr int kTeamCompany = sample::kCompanyTeam;     // company 2, team mode

// The codes of the panel that a pick list may be narrowed by.
enum class Code { RegionOrTeam, PackingList, Order, Agent };

const char* NameOf(Code code) {
    switch (code) {
    case Code::RegionOrTeam:
        return "region/team";
    case Code::PackingList:
        return "packing list";
    case Code::Order:
        return "order";
    case Code::Agent:
        return "agent";
    }
    return "?";
}

const char* NameOf(Field field) {
    switch (field) {
    case Field::Romaneio:
        return "packing lists";
    case Field::Pedido:
        return "orders";
    case Field::Produto:
        return "products";
    case Field::Cliente:
        return "customers";
    case Field::Agente:
        return "agents";
    default:
        return "?";
    }
}

// What the tables say about the orders and packing lists that the lists show.
class Facts {
public:
    struct Order {
        QVariant packingList, region, team, agent, company;
    };
    struct PackingList {
        QVariant region, company;
    };

    Facts() {
        for (const Row& r : rows("SELECT SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, "
                                 "SEQUENCIAL_REGIAO_VENDA, ID_EQUIPE_VENDA, "
                                 "CODIGO_REPRESENTANTE, CODIGO_EMPRESA FROM KORVU_VEN.PEDIDO"))
            orders[Number(r, "SEQUENCIAL_PEDIDO")] = {
                r["SEQUENCIAL_ROMANEIO"], r["SEQUENCIAL_REGIAO_VENDA"], r["ID_EQUIPE_VENDA"],
                r["CODIGO_REPRESENTANTE"], r["CODIGO_EMPRESA"]};
        for (const Row& r : rows("SELECT SEQUENCIAL_ROMANEIO, SEQUENCIAL_REGIAO_VENDA, "
                                 "CODIGO_EMPRESA FROM KORVU_VEN.ROMANEIO"))
            packingLists[Number(r, "SEQUENCIAL_ROMANEIO")] = {r["SEQUENCIAL_REGIAO_VENDA"],
                                                              r["CODIGO_EMPRESA"]};
        for (const Row& r : rows("SELECT ID_EQUIPE_VENDA, DESCRICAO FROM KORVU_VEN.EQUIPE_VENDA"))
            teams[Text(r, "DESCRICAO")] = r["ID_EQUIPE_VENDA"];
    }

    // The value of the code for a row of the list, as the tables hold it
    // (null where the row has none).
    QVariant CodeOf(Field list, bool teamMode, Code code, const Row& row) const {
        if (list == Field::Romaneio) {
            // One row per packing list (region mode) or per packing list and
            // team of its orders (team mode, the team's name in the row).
            if (code != Code::RegionOrTeam)
                return {};
            if (teamMode)
                return teams.at(Text(row, "Equipe Venda"));
            return packingLists.at(Number(row, "Romaneio")).region;
        }
        const Order& order = orders.at(Number(row, "Pedido"));
        switch (code) {
        case Code::RegionOrTeam:
            return teamMode ? order.team : order.region;
        case Code::PackingList:
            return order.packingList;
        case Code::Order:
            return row["Pedido"];
        case Code::Agent:
            return order.agent;
        }
        return {};
    }

    // The company of a row of the list: its packing list's (the packing-list
    // list) or its order's.
    double CompanyOf(Field list, const Row& row) const {
        if (list == Field::Romaneio)
            return packingLists.at(Number(row, "Romaneio")).company.toDouble();
        return orders.at(Number(row, "Pedido")).company.toDouble();
    }

    std::map<double, Order> orders;
    std::map<double, PackingList> packingLists;
    std::map<QString, QVariant> teams;

private:
    static Rows rows(const char* sql) {
        db::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QString::fromLatin1(sql));
        q.Open();
        Rows out;
        for (q.First(); !q.Eof(); q.Next()) {
            Row row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row.insert(q.Fields(i).FieldName(), q.Fields(i).AsVariant());
            out.push_back(row);
        }
        return out;
    }
};

QVariant Permissao(Version version) {
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetLines(ShippingHolderLines(version, QStringLiteral("Q_Permissao")));
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).AsVariant();
}

// The rows of the list on the panel, as the dialog runs it.
Rows Pick(Field field, const ShippingPanelState& panel) {
    const ShippingPickList list = MontaPesquisa(field, panel, Permissao(panel.version));
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetLines({QStringLiteral("SELECT * FROM ("), list.sql, QStringLiteral(")")});
    for (const TPesquisaParam& param : list.params)
        q.ParamByName(param.Name).SetValue(param.Value);
    q.Open();
    Rows rows;
    for (q.First(); !q.Eof(); q.Next()) {
        Row row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row.insert(q.Fields(i).FieldName(), q.Fields(i).AsVariant());
        rows.push_back(row);
    }
    return rows;
}

void SetCode(ShippingPanelState& panel, Code code, double value) {
    switch (code) {
    case Code::RegionOrTeam:
        panel.regiao.value = value;
        break;
    case Code::PackingList:
        panel.romaneio.value = value;
        break;
    case Code::Order:
        panel.pedido.value = value;
        break;
    case Code::Agent:
        panel.agente.value = value;
        break;
    }
}

const Code kCodes[] = {Code::RegionOrTeam, Code::PackingList, Code::Order, Code::Agent};

// Which codes narrow which list; the others must leave it as it is.
const struct {
    Field list;
    std::vector<Code> narrowedBy;
} kLists[] = {
    {Field::Romaneio, {Code::RegionOrTeam}},
    {Field::Pedido, {Code::PackingList, Code::RegionOrTeam}},
    {Field::Produto, {Code::PackingList, Code::Order}},
    {Field::Cliente, {Code::RegionOrTeam, Code::PackingList, Code::Order, Code::Agent}},
    {Field::Agente, {Code::RegionOrTeam, Code::PackingList, Code::Order}},
};

// The code a test narrows by: one that some but not all rows of the list
// without codes have. The list of orders holds every kind of code; a code that
// does not narrow the list is taken from there as well.
struct Codes {
    // Region (region mode) or team (team mode) 4 / 3, the showcase packing
    // list and order of the mode, an agent of the company's orders.
    double regionOrTeam, packingList, order, agent;
    double Of(Code code) const {
        switch (code) {
        case Code::RegionOrTeam:
            return regionOrTeam;
        case Code::PackingList:
            return packingList;
        case Code::Order:
            return order;
        case Code::Agent:
            return agent;
        }
        return 0;
    }
};

TEST(PickListNarrowing, EachCodeNarrowsExactlyTheListsThatNameIt) {
    Session session;
    const Facts facts;
    const struct {
        int company;
        Codes codes;
    } companies[] = {
        {kRegionCompany, {1, sample::kPackingListShowcase, sample::kOrderShowcase, 2}},
        {kTeamCompany, {3, sample::kPackingListTeam, sample::kOrderTeam, 0}},
    };
    for (const auto& c : companies) {
        for (const auto& l : kLists) {
            const bool differ =
                ShippingPickListLines(l.list, c.company == kTeamCompany, true, Version::V1) !=
                ShippingPickListLines(l.list, c.company == kTeamCompany, true, Version::V2);
            // Each narrowing code keeps some but not all rows, in one version
            // at least (the sample's few packing lists with plate and seal
            // are all of one region).
            std::map<Code, bool> narrowedSomewhere;
            for (const Version version : {Version::V1, Version::V2}) {
                if (version == Version::V2 && !differ)
                    continue;
                const ShippingPanelState panel = session.Panel(c.company, version);
                SCOPED_TRACE(testing::Message()
                             << NameOf(l.list)
                             << (panel.TeamMode() ? ", team mode" : ", region mode") << ", version "
                             << int(version));
                const Rows all = Pick(l.list, panel);
                ASSERT_FALSE(all.empty());
                for (const Row& row : all)
                    ASSERT_EQ(facts.CompanyOf(l.list, row), c.company)
                        << "a row of another company";

                Codes codes = c.codes;
                if (codes.agent == 0) // the agent of the showcase order
                    codes.agent = facts.orders.at(codes.order).agent.toDouble();
                for (const Code code : kCodes) {
                    SCOPED_TRACE(testing::Message() << NameOf(code) << " " << codes.Of(code));
                    ShippingPanelState narrowed = panel;
                    SetCode(narrowed, code, codes.Of(code));
                    const Rows rows = Pick(l.list, narrowed);
                    const bool narrows = std::find(l.narrowedBy.begin(), l.narrowedBy.end(),
                                                   code) != l.narrowedBy.end();
                    if (!narrows) {
                        EXPECT_TRUE(rows == all)
                            << "the code does not narrow this list: " << rows.size() << " rows of "
                            << all.size();
                        continue;
                    }
                    Rows expected;
                    for (const Row& row : all) {
                        const QVariant value = facts.CodeOf(l.list, panel.TeamMode(), code, row);
                        if (!value.isNull() && value.toDouble() == codes.Of(code))
                            expected.push_back(row);
                    }
                    ASSERT_FALSE(expected.empty()) << "a code the list has";
                    narrowedSomewhere[code] |= expected.size() < all.size();
                    EXPECT_EQ(rows.size(), expected.size());
                    EXPECT_TRUE(rows == expected)
                        << "the rows of the list with that code, in its order";
                }
            }
            for (const Code code : l.narrowedBy)
                EXPECT_TRUE(narrowedSomewhere[code])
                    << NameOf(l.list) << " by " << NameOf(code) << ": a code that narrows the list";
        }
    }
}

// Orders moved to another company leave the lists of their old company and
// show in those of the new one, whatever else they share with the old (their
// packing list, region, team, customer and agent).
TEST(PickListNarrowing, OnlyTheChosenCompanysOrdersAreListed) {
    // Order 124 (packing list 500, region mode) to company 3, which has no
    // parameter row (region mode); order 131 (packing list 510, team 3) to
    // company 5, in team mode.
    Session session(QStringLiteral("DEMO"),
                    SampleWith(QStringLiteral("UPDATE \"KORVU_VEN.PEDIDO\" SET CODIGO_EMPRESA = 3 "
                                              "WHERE SEQUENCIAL_PEDIDO = 124;"
                                              "UPDATE \"KORVU_VEN.PEDIDO\" SET CODIGO_EMPRESA = 5 "
                                              "WHERE SEQUENCIAL_PEDIDO = 131;")));
    const struct {
        int order, from, to;
    } moves[] = {{sample::kOrderTwoInvoices, kRegionCompany, sample::kCompanyWithoutParameters},
                 {sample::kOrderOtherTeam, kTeamCompany, sample::kCompanyTeamExibe}};
    for (const auto& m : moves) {
        for (const Version version : {Version::V1, Version::V2}) {
            for (const Field list :
                 {Field::Pedido, Field::Produto, Field::Cliente, Field::Agente}) {
                SCOPED_TRACE(testing::Message() << NameOf(list) << ", order " << m.order
                                                << ", version " << int(version));
                const ShippingPanelState from = session.Panel(m.from, version);
                const ShippingPanelState to = session.Panel(m.to, version);
                ASSERT_EQ(from.TeamMode(), to.TeamMode()) << "the same statement for both";
                const QStringList fromOrders = Column(Pick(list, from), "Pedido");
                const QStringList toOrders = Column(Pick(list, to), "Pedido");
                EXPECT_FALSE(fromOrders.isEmpty());
                EXPECT_FALSE(fromOrders.contains(QString::number(m.order)));
                EXPECT_TRUE(toOrders.contains(QString::number(m.order)));
            }
        }
    }
}

} // namespace
