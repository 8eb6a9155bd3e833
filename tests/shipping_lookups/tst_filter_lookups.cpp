// The pick lists of the shipping report's code fields: their statements run on
// the stand-in database as the search dialog runs them, for users with and
// without access, in both filter modes and both window versions; and the
// lists opened in the shared search dialog, offscreen.
#include "ScriptedModal.h"
#include "ShippingPickLists.h"
#include "ShippingStandIn.h"
#include "StandInDatabase.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/U_Erro.h"
#include "oracle/server/SampleData.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/Dispatch.h"
#include "ui/SpeedButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace shipping_test;
namespace sample = oracle::server::sample;
using Field = ShippingCodeField;

namespace {

constexpr int kRegionCompany = sample::kCompanyRegion; // company 1, region mode
constexpr int kTeamCompany = sample::kCompanyTeam;     // company 2, team mode

// A pick list and the rows it shows, with the grid's titles.
struct Picked {
    ShippingPickList list;
    QStringList titles;
    Rows rows;
};

// The user's VISUALIZAR_REGIOES as the window reads it (Q_Permissao): null when
// the user has no employee row.
QVariant permissao(Version version) {
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetLines(ShippingHolderLines(version, QStringLiteral("Q_Permissao")));
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).AsVariant();
}

// The list of the field on the panel, built as the button builds it and run
// as the dialog runs it (the caller's SELECT wrapped as a subquery).
Picked pick(Field field, const ShippingPanelState& panel) {
    Picked p;
    p.list = MontaPesquisa(field, panel, permissao(panel.version));
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetLines({QStringLiteral("SELECT * FROM ("), p.list.sql, QStringLiteral(")")});
    for (const TPesquisaParam& param : p.list.params)
        q.ParamByName(param.Name).SetValue(param.Value);
    q.Open();
    for (int i = 0; i < q.FieldCount(); ++i)
        p.titles << q.Fields(i).FieldName();
    for (q.First(); !q.Eof(); q.Next()) {
        Row row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row.insert(q.Fields(i).FieldName(), q.Fields(i).AsVariant());
        p.rows.push_back(row);
    }
    return p;
}

QStringList texts(const Picked& p, const char* column) {
    return Column(p.rows, column);
}

bool contains(const Picked& p, const char* column, int code) {
    return texts(p, column).contains(QString::number(code));
}

// Whether the column's numbers never grow from one row to the next.
bool newestFirst(const Picked& p, const char* column) {
    for (std::size_t i = 1; i < p.rows.size(); ++i)
        if (Number(p.rows[i], column) > Number(p.rows[i - 1], column))
            return false;
    return true;
}

QStringList regionNames(std::initializer_list<int> codes) {
    static const char* names[] = {"",          "Sul",   "Sudeste",     "Centro-Oeste",
                                  "Nordeste",  "Norte", "Interior SP", "Grande São Paulo",
                                  "Exportação"};
    QStringList out;
    for (int code : codes)
        out << QString::fromUtf8(names[code]);
    return out;
}

const Version kVersions[] = {Version::V1, Version::V2};

class FilterLookups : public ::testing::Test {};

// Every list, both modes, both versions: the statement's marker, its titles
// (the grid's), the arguments the dialog gets and the field the pick goes to.
TEST_F(FilterLookups, EveryListOpensWithItsTitlesMarkerAndDialogChoices) {
    const struct {
        Field field;
        const char* target;
        int defaultOperator, defaultField;
        bool focusTarget;
        const char* marker;
        QStringList team, region;
    } cases[] = {
        {Field::Romaneio,
         "nEdit1",
         1,
         3,
         false,
         "/*PRG# 344*/",
         {"Romaneio", "Data", "Equipe Venda"},
         {"Romaneio", "Data", "Região Venda"}},
        {Field::Pedido,
         "nEdit2",
         1,
         3,
         false,
         "/*PRG# 344*/",
         {"Pedido", "Romaneio", "Equipe Venda"},
         {"Pedido", "Romaneio", "Região Venda"}},
        {Field::Produto,
         "nEdit3",
         1,
         2,
         false,
         "/*PRG# 344*/",
         {"Produto", "Descrição", "Pedido"},
         {"Produto", "Descrição", "Pedido"}},
        {Field::Cliente,
         "nEdit4",
         3,
         2,
         false,
         "/*PRG# 344*/",
         {"Código", "Cliente", "Romaneio", "Pedido", "Agente"},
         {"Código", "Cliente", "Romaneio", "Pedido", "Agente"}},
        {Field::Agente,
         "nEdit5",
         3,
         2,
         false,
         "/*PRG# 344*/",
         {"Agente", "Descrição", "Romaneio", "Pedido"},
         {"Agente", "Descrição", "Romaneio", "Pedido"}},
        // DEMO may see every region: the full list.
        {Field::Regiao,
         "nEdit6",
         2,
         2,
         true,
         "/*PRG #6134*/",
         {"Código", "Descricao"},
         {"Código", "Nome"}},
        {Field::OrdemProducao,
         "nEdit7",
         3,
         2,
         true,
         "/*PRG #7852*/",
         {"Número", "Descrição"},
         {"Número", "Descrição"}},
    };
    Session session;
    for (const auto& c : cases) {
        for (Version version : kVersions) {
            for (int company : {kTeamCompany, kRegionCompany}) {
                const ShippingPanelState panel = session.Panel(company, version);
                SCOPED_TRACE(testing::Message() << c.target << " version " << int(version)
                                                << (panel.TeamMode() ? " team" : " region"));
                const Picked p = pick(c.field, panel);
                EXPECT_EQ(p.list.target, c.target);
                EXPECT_EQ(p.list.focusTarget, c.focusTarget);
                EXPECT_EQ(p.list.resultField, 1);
                EXPECT_EQ(p.list.defaultField, c.defaultField);
                EXPECT_EQ(p.list.defaultOperator, c.defaultOperator);
                EXPECT_EQ(p.list.style, pgWordSearch);
                EXPECT_TRUE(p.list.orderField.isEmpty());
                EXPECT_TRUE(
                    p.list.sql.startsWith(QStringLiteral("SELECT ") + QString::fromUtf8(c.marker)))
                    << p.list.sql.left(40).toStdString();
                EXPECT_FALSE(p.list.sql.contains(QStringLiteral("/*V")))
                    << "the version tags never reach the server";
                EXPECT_EQ(p.titles, panel.TeamMode() ? c.team : c.region);
                EXPECT_FALSE(p.rows.empty()) << "DEMO sees rows in every list";
            }
        }
    }
}

// The codes reach the statement as bound numbers, each once, never as text.
TEST_F(FilterLookups, CodesAreBoundParametersNotStatementText) {
    ShippingPanelState panel;
    panel.listCompany = 61;
    panel.pickerCompany = 99; // the picker's key is not the list's current row
    panel.regiao.value = 62;
    panel.romaneio.value = 98765;
    panel.pedido.value = 87654;
    panel.agente.value = 76543;
    for (const char* mode : {"R", "E"}) {
        panel.filtroDigitacaoPedido = QString::fromLatin1(mode);
        const ShippingPickList list = MontaPesquisa(Field::Cliente, panel, 1);
        QVariantMap bound;
        for (const TPesquisaParam& p : list.params) {
            EXPECT_FALSE(bound.contains(p.Name)) << "bound once: " << p.Name.toStdString();
            bound.insert(p.Name, p.Value);
        }
        const QString regionOrTeam = panel.TeamMode() ? "EQUIPE" : "REGIAO";
        EXPECT_EQ(bound, QVariantMap({{"EMPRESA", 61.0},
                                      {regionOrTeam, 62.0},
                                      {"ROMANEIO", 98765.0},
                                      {"PEDIDO", 87654.0},
                                      {"AGENTE", 76543.0}}));
        for (const char* code : {"61", "62", "98765", "87654", "76543", "99"})
            EXPECT_FALSE(list.sql.contains(QString::fromLatin1(code))) << code;
    }
    // The list without codes has only the company.
    panel.filtroDigitacaoPedido = QStringLiteral("R");
    const ShippingPickList regions = MontaPesquisa(Field::Regiao, panel, 1);
    EXPECT_TRUE(regions.params.isEmpty());
    const ShippingPickList orders = MontaPesquisa(Field::OrdemProducao, panel, 1);
    ASSERT_EQ(orders.params.size(), 1);
    EXPECT_EQ(orders.params[0].Name, "EMPRESA");
}

TEST_F(FilterLookups, OnlyTheFlagOneShowsEveryRegion) {
    const std::pair<QVariant, bool> flags[] = {{1, true},
                                               {1.0, true},
                                               {QStringLiteral("1"), true},
                                               {0, false},
                                               {2, false},
                                               {QVariant(), false},
                                               {QVariant(QMetaType(QMetaType::Double)), false},
                                               {QStringLiteral("x"), false}};
    for (const auto& [flag, all] : flags)
        EXPECT_EQ(VisualizaTodasRegioes(flag), all) << flag.toString().toStdString();
}

// With packing list 0 the orders of the company that belong to some packing
// list, newest first; an order without one (125) never shows, in the order,
// customer, agent or product list; a packing-list code keeps only its orders.
TEST_F(FilterLookups, AnOrderWithoutPackingListIsNeverListed) {
    Session session;
    for (Version version : kVersions) {
        SCOPED_TRACE(int(version));
        const ShippingPanelState panel = session.Panel(kRegionCompany, version);
        const Picked orders = pick(Field::Pedido, panel);
        EXPECT_TRUE(contains(orders, "Pedido", sample::kOrderShowcase));
        EXPECT_TRUE(contains(orders, "Pedido", sample::kOrderTwoInvoices));
        EXPECT_TRUE(newestFirst(orders, "Pedido"));
        EXPECT_FALSE(texts(orders, "Romaneio").contains(QString())) << "every order is loaded";
        for (Field field : {Field::Pedido, Field::Cliente, Field::Agente, Field::Produto}) {
            const Picked p = pick(field, panel);
            EXPECT_FALSE(contains(p, "Pedido", sample::kOrderWithoutPackingList))
                << p.list.statement.toStdString();
        }

        ShippingPanelState onePackingList = panel;
        onePackingList.romaneio.value = sample::kPackingListShowcase;
        EXPECT_EQ(texts(pick(Field::Pedido, onePackingList), "Pedido"),
                  QStringList({"124", "123"}));
    }
}

// Version 2 keeps only packing lists with plate and seal in region mode;
// version 1 lists only orders with shipped boxes, in both modes.
TEST_F(FilterLookups, VersionsDifferInPlateSealAndShippedBoxes) {
    Session session;
    const ShippingPanelState v1 = session.Panel(kRegionCompany, Version::V1);
    const ShippingPanelState v2 = session.Panel(kRegionCompany, Version::V2);
    const Picked lists1 = pick(Field::Romaneio, v1);
    const Picked lists2 = pick(Field::Romaneio, v2);
    for (int code : {sample::kPackingListShowcase, sample::kPackingListNotShipped}) {
        EXPECT_TRUE(contains(lists1, "Romaneio", code)) << code;
        EXPECT_TRUE(contains(lists2, "Romaneio", code)) << code;
    }
    for (int code : {sample::kPackingListNoSeal, sample::kPackingListNoPlate}) {
        EXPECT_TRUE(contains(lists1, "Romaneio", code)) << code;
        EXPECT_FALSE(contains(lists2, "Romaneio", code)) << code;
    }
    EXPECT_TRUE(newestFirst(lists1, "Romaneio"));
    EXPECT_TRUE(newestFirst(lists2, "Romaneio"));

    const struct {
        int company;
        int order; // on a packing list, no box shipped
        int shipped;
    } orders[] = {{kRegionCompany, sample::kOrderNotShipped, sample::kOrderShowcase},
                  {kTeamCompany, sample::kOrderTeamNoSeal, sample::kOrderTeam}};
    for (const auto& o : orders) {
        SCOPED_TRACE(o.company);
        const Picked list1 = pick(Field::Pedido, session.Panel(o.company, Version::V1));
        const Picked list2 = pick(Field::Pedido, session.Panel(o.company, Version::V2));
        EXPECT_FALSE(contains(list1, "Pedido", o.order));
        EXPECT_TRUE(contains(list2, "Pedido", o.order));
        EXPECT_TRUE(contains(list1, "Pedido", o.shipped));
        EXPECT_TRUE(contains(list2, "Pedido", o.shipped));
        // The customer and agent lists do not look at boxes in either version.
        for (Field field : {Field::Cliente, Field::Agente})
            EXPECT_TRUE(
                contains(pick(field, session.Panel(o.company, Version::V1)), "Pedido", o.order));
    }
}

// In team mode a packing list needs plate and seal in both versions, and only
// teams of the user count.
TEST_F(FilterLookups, TeamModeListsNeedThePlateSealAndTheUsersTeams) {
    for (Version version : kVersions) {
        SCOPED_TRACE(int(version));
        Session session(QStringLiteral("VENDEDOR")); // teams 1 and 2
        const ShippingPanelState panel = session.Panel(kTeamCompany, version);
        const Picked lists = pick(Field::Romaneio, panel);
        EXPECT_TRUE(contains(lists, "Romaneio", sample::kPackingListTeam));
        EXPECT_FALSE(contains(lists, "Romaneio", sample::kPackingListTeamNoSeal));
        for (const QString& team : Distinct(lists.rows, "Equipe Venda"))
            EXPECT_TRUE(team == "Varejo Capital" || team == "Atacado") << team.toStdString();
        const Picked orders = pick(Field::Pedido, panel);
        EXPECT_TRUE(contains(orders, "Pedido", sample::kOrderTeam));
        EXPECT_FALSE(contains(orders, "Pedido", sample::kOrderOtherTeam)) << "team 3";
        for (Field field : {Field::Cliente, Field::Agente, Field::Produto}) {
            const Picked p = pick(field, panel);
            EXPECT_TRUE(contains(p, "Pedido", sample::kOrderTeam))
                << p.list.statement.toStdString();
            EXPECT_FALSE(contains(p, "Pedido", sample::kOrderOtherTeam))
                << p.list.statement.toStdString();
        }
    }

    // A packing list shows once per team of its orders, however many orders
    // of the team it carries.
    Session demo;
    const Picked all = pick(Field::Romaneio, demo.Panel(kTeamCompany));
    const Rows twoOrders =
        Where(all.rows, "Romaneio", QString::number(sample::kPackingListOneTeamTwoOrders));
    ASSERT_EQ(twoOrders.size(), 1u);
    EXPECT_EQ(Text(twoOrders[0], "Equipe Venda"), "Atacado");
    EXPECT_EQ(Where(all.rows, "Romaneio", QString::number(sample::kPackingListTeam)).size(), 2u)
        << "one row for each of its two teams";
}

// A user flagged 1 sees every region, titled "Código" / "Nome"; anyone else
// only the regions linked to them, titled "Código" / "Descricao". In team
// mode the list is the user's teams.
TEST_F(FilterLookups, RegionListFollowsTheUsersFlagOrTeams) {
    const struct {
        const char* user;
        int company;
        QStringList titles;
        QStringList names;
    } cases[] = {
        {"DEMO", kRegionCompany, {"Código", "Nome"}, regionNames({1, 2, 3, 4, 5, 6, 7, 8})},
        {"REGIONAL", kRegionCompany, {"Código", "Descricao"}, regionNames({1, 2})},
        {"RESTRITO", kRegionCompany, {"Código", "Descricao"}, {}},    // flag 2, no links
        {"SEMCADASTRO", kRegionCompany, {"Código", "Descricao"}, {}}, // no employee row
        {"VENDEDOR", kTeamCompany, {"Código", "Descricao"}, {"Varejo Capital", "Atacado"}},
        {"RESTRITO", kTeamCompany, {"Código", "Descricao"}, {}}, // in no team
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        Session session(QString::fromLatin1(c.user));
        const Picked p = pick(Field::Regiao, session.Panel(c.company));
        EXPECT_EQ(p.titles, c.titles);
        QStringList names = Column(p.rows, p.titles.value(1).toUtf8().constData());
        names.sort();
        QStringList expected = c.names;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

// Without an employee row (region mode) or a team (team mode) every list of
// orders is empty; the production orders are not restricted by user.
TEST_F(FilterLookups, UsersWithoutAccessGetEmptyLists) {
    const std::pair<const char*, int> users[] = {
        {"SEMCADASTRO", kRegionCompany}, {"RESTRITO", kRegionCompany}, {"RESTRITO", kTeamCompany}};
    for (const auto& [user, company] : users) {
        for (Version version : kVersions) {
            SCOPED_TRACE(testing::Message()
                         << user << " company " << company << " version " << int(version));
            Session session(QString::fromLatin1(user));
            const ShippingPanelState panel = session.Panel(company, version);
            for (Field field :
                 {Field::Romaneio, Field::Pedido, Field::Produto, Field::Cliente, Field::Agente})
                EXPECT_TRUE(pick(field, panel).rows.empty()) << int(field);
            EXPECT_FALSE(pick(Field::OrdemProducao, panel).rows.empty());
        }
    }
}

// A regional user sees only the rows of their regions.
TEST_F(FilterLookups, RegionalUserSeesOnlyTheirRegions) {
    Session session(QStringLiteral("REGIONAL")); // regions 1 and 2
    const ShippingPanelState panel = session.Panel(kRegionCompany);
    const Picked lists = pick(Field::Romaneio, panel);
    EXPECT_TRUE(contains(lists, "Romaneio", sample::kPackingListShowcase));
    EXPECT_FALSE(contains(lists, "Romaneio", sample::kPackingListNoSeal)) << "region 4";
    EXPECT_EQ(Distinct(lists.rows, "Região Venda"), regionNames({2, 1}));
    const Picked orders = pick(Field::Pedido, panel);
    EXPECT_TRUE(contains(orders, "Pedido", sample::kOrderShowcase));
    EXPECT_FALSE(contains(orders, "Pedido", sample::kOrderOtherRegion)) << "region 4";
    for (Field field : {Field::Cliente, Field::Agente, Field::Produto})
        EXPECT_FALSE(contains(pick(field, panel), "Pedido", sample::kOrderOtherRegion));
}

// Each code of the panel narrows the lists that name it; the region/team code
// does not narrow the products.
TEST_F(FilterLookups, EachCodeNarrowsItsLists) {
    using Set = std::function<void(ShippingPanelState&)>;
    const struct {
        const char* what;
        int company;
        Field field;
        Set set;
        const char* column;
        QStringList expected; // the column's texts, in the list's order
    } cases[] = {
        {"packing list 500's orders",
         kRegionCompany,
         Field::Pedido,
         [](ShippingPanelState& p) { p.romaneio.value = 500; },
         "Pedido",
         {"124", "123"}},
        {"packing list 500's orders of region 4",
         kRegionCompany,
         Field::Pedido,
         [](ShippingPanelState& p) {
             p.romaneio.value = 500;
             p.regiao.value = 4;
         },
         "Pedido",
         {}},
        {"packing list 501's orders of region 4",
         kRegionCompany,
         Field::Pedido,
         [](ShippingPanelState& p) {
             p.romaneio.value = 501;
             p.regiao.value = 4;
         },
         "Pedido",
         {"126"}},
        {"packing list 510's orders",
         kTeamCompany,
         Field::Pedido,
         [](ShippingPanelState& p) { p.romaneio.value = 510; },
         "Pedido",
         {"131", "130"}},
        {"packing list 510's orders of team 3",
         kTeamCompany,
         Field::Pedido,
         [](ShippingPanelState& p) {
             p.romaneio.value = 510;
             p.regiao.value = 3;
         },
         "Pedido",
         {"131"}},
        {"order 123's products",
         kRegionCompany,
         Field::Produto,
         [](ShippingPanelState& p) { p.pedido.value = 123; },
         "Produto",
         {"1002", "1011", "2001", "4001", "6001"}},
        {"packing list 500's products",
         kRegionCompany,
         Field::Produto,
         [](ShippingPanelState& p) { p.romaneio.value = 500; },
         "Pedido",
         {"123", "123", "123", "123", "123", "124"}},
        {"order 123's products, region 4 ignored",
         kRegionCompany,
         Field::Produto,
         [](ShippingPanelState& p) {
             p.pedido.value = 123;
             p.regiao.value = 4;
         },
         "Produto",
         {"1002", "1011", "2001", "4001", "6001"}},
        {"packing list 500's customers of agent 2",
         kRegionCompany,
         Field::Cliente,
         [](ShippingPanelState& p) {
             p.romaneio.value = 500;
             p.agente.value = 2;
         },
         "Código",
         {"2"}},
        {"order 123's customer",
         kRegionCompany,
         Field::Cliente,
         [](ShippingPanelState& p) { p.pedido.value = 123; },
         "Código",
         {"1"}},
        {"packing list 500's agents",
         kRegionCompany,
         Field::Agente,
         [](ShippingPanelState& p) { p.romaneio.value = 500; },
         "Agente",
         {"2", "1"}},
        {"order 124's agent",
         kRegionCompany,
         Field::Agente,
         [](ShippingPanelState& p) { p.pedido.value = 124; },
         "Agente",
         {"2"}},
        {"packing list 510's agents of team 1",
         kTeamCompany,
         Field::Agente,
         [](ShippingPanelState& p) {
             p.romaneio.value = 510;
             p.regiao.value = 1;
         },
         "Pedido",
         {"130"}},
    };
    Session session;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShippingPanelState panel = session.Panel(c.company);
        c.set(panel);
        EXPECT_EQ(texts(pick(c.field, panel), c.column), c.expected);
    }

    // The bulk data has packing lists of every region: region 4 keeps its own.
    ShippingPanelState region4 = session.Panel(kRegionCompany);
    region4.regiao.value = 4;
    const Picked lists = pick(Field::Romaneio, region4);
    EXPECT_TRUE(contains(lists, "Romaneio", sample::kPackingListNoSeal));
    EXPECT_EQ(Distinct(lists.rows, "Região Venda"), regionNames({4}));

    // The company is the list's current row: company 1's lists never show
    // company 2's packing list or production order.
    const ShippingPanelState one = session.Panel(kRegionCompany);
    EXPECT_FALSE(contains(pick(Field::Romaneio, one), "Romaneio", sample::kPackingListTeam));
    const Picked ops1 = pick(Field::OrdemProducao, one);
    EXPECT_TRUE(contains(ops1, "Número", sample::kProductionOrder));
    EXPECT_FALSE(contains(ops1, "Número", 701));
    const Picked ops2 = pick(Field::OrdemProducao, session.Panel(kTeamCompany));
    EXPECT_TRUE(contains(ops2, "Número", 701));
    EXPECT_FALSE(contains(ops2, "Número", sample::kProductionOrder));
}

// ---------------------------------------------------------------- the dialog

// The shared search dialog on the stand-in, as the window borrows it.
struct DialogStage {
    ui::Application app;
    ScriptedModal modal;
    std::unique_ptr<Session> session;
    TF_PesquisaGlobal5* dialog = nullptr;

    explicit DialogStage(const QString& user = QStringLiteral("DEMO"),
                         const QString& path = SharedSample())
        : session(std::make_unique<Session>(user, path)) {
        dialog = app.CreateForm<TF_PesquisaGlobal5>();
    }
    ~DialogStage() { delete dialog; }

    // Opens the list; the script plays the user.
    std::optional<double> Open(const ShippingPickList& list,
                               std::function<void(TF_PesquisaGlobal5&)> script) {
        modal.OnNextModal([script](ui::Form& form) {
            QApplication::setActiveWindow(&form);
            QCoreApplication::processEvents();
            script(static_cast<TF_PesquisaGlobal5&>(form));
        });
        return AbrePesquisa(list, dialog);
    }

    static QStringList Titles(TF_PesquisaGlobal5& d) {
        QStringList titles;
        for (int column : d.DBGrid1->Columns())
            titles << d.DataSource1->headerData(column, Qt::Horizontal).toString();
        return titles;
    }
    static QStringList FirstColumn(TF_PesquisaGlobal5& d) {
        while (d.DataSource1->canFetchMore({}))
            d.DataSource1->fetchMore({});
        QStringList codes;
        for (int row = 0; row < d.DataSource1->rowCount(); ++row)
            codes << d.DataSource1->index(row, 0).data().toString();
        return codes;
    }
};

// The customer list of packing list 500 in the dialog: searching a name keeps
// the bound codes, one match closes the dialog with its code; cancelling
// gives nothing.
TEST_F(FilterLookups, PickingInTheDialogGivesTheCodeAndCancelGivesNothing) {
    DialogStage stage;
    ShippingPanelState panel = stage.session->Panel(kRegionCompany);
    panel.romaneio.value = sample::kPackingListShowcase;
    const ShippingPickList list = MontaPesquisa(Field::Cliente, panel, permissao(panel.version));

    QStringList titles, codes;
    const std::optional<double> picked = stage.Open(list, [&](TF_PesquisaGlobal5& d) {
        titles = DialogStage::Titles(d);
        codes = DialogStage::FirstColumn(d);
        EXPECT_EQ(d.ComboBox1->currentText(), "Cliente");
        EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
        d.RadioMaiuscula->setChecked(true);
        d.Word_Search->setText(QStringLiteral("mercearia"));
        d.Word_Search->setFocus();
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(titles, QStringList({"Código", "Cliente", "Romaneio", "Pedido", "Agente"}));
    EXPECT_EQ(codes, QStringList({"2", "1"})) << "orders 124 and 123, newest first";
    ASSERT_TRUE(picked.has_value()) << "one match closes the dialog with it";
    EXPECT_EQ(*picked, 2.0);

    const std::optional<double> cancelled =
        stage.Open(list, [](TF_PesquisaGlobal5& d) { d.B_Cancela->click(); });
    EXPECT_FALSE(cancelled.has_value());

    // A list of another mode right after: nothing of the earlier call's codes
    // is left bound.
    const ShippingPanelState team = stage.session->Panel(kTeamCompany);
    QStringList teamOrders;
    stage.Open(MontaPesquisa(Field::Pedido, team, 1), [&](TF_PesquisaGlobal5& d) {
        teamOrders = DialogStage::FirstColumn(d);
        d.B_Cancela->click();
    });
    EXPECT_TRUE(teamOrders.contains(QString::number(sample::kOrderTeam)));
}

// A list whose statement fails never shows the dialog: the failure reaches
// the error presenter and the field keeps its value.
TEST_F(FilterLookups, AFailingListReachesTheErrorPresenterAndLeavesTheFieldAlone) {
    const QString broken = SampleWith(QStringLiteral("DROP TABLE \"KORVU_FIN.REPRESENTANTE\";"));
    DialogStage stage(QStringLiteral("DEMO"), broken);
    F_Erro = stage.app.CreateForm<TF_Erro>();
    stage.app.SetOnException(
        [](QObject* sender, const Exception& e) { F_Erro->Translate(sender, e); });
    QLineEdit field;
    field.setText(QStringLiteral("17"));
    const ShippingPanelState panel = stage.session->Panel(kRegionCompany);

    stage.modal.OnNextModal(); // the error presenter
    // The handler as the window will write it, run through the dispatch as
    // every handler is.
    ui::Dispatch(&field, [&] {
        const ShippingPickList list = MontaPesquisa(Field::Agente, panel, 1);
        if (const std::optional<double> code = AbrePesquisa(list, stage.dialog))
            field.setText(QString::number(*code));
    });
    EXPECT_EQ(stage.modal.modalWindows, std::vector<QString>({QStringLiteral("F_Erro")}));
    EXPECT_TRUE(F_Erro->sMensagemTecnica.startsWith(QStringLiteral("ORA-00942")))
        << F_Erro->sMensagemTecnica.toStdString();
    EXPECT_EQ(field.text(), "17");
    EXPECT_FALSE(stage.dialog->Query->Active());
    delete std::exchange(F_Erro, nullptr);
}

// Pictures of a pick list in each mode, for a person to look at; written only
// when EXPEDICAO_SCREENSHOT_DIR names a folder.
TEST_F(FilterLookups, Screenshot) {
    const QString folder = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set EXPEDICAO_SCREENSHOT_DIR to write screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    DialogStage stage;
    const std::pair<int, const char*> shots[] = {{kRegionCompany, "pick_list_region.png"},
                                                 {kTeamCompany, "pick_list_team.png"}};
    for (const auto& [company, file] : shots) {
        const ShippingPanelState panel = stage.session->Panel(company, Version::V2);
        stage.Open(MontaPesquisa(Field::Romaneio, panel, 1), [&](TF_PesquisaGlobal5& d) {
            d.DBGrid1->setCurrentIndex(d.DataSource1->index(2, 0));
            QCoreApplication::processEvents();
            EXPECT_TRUE(d.grab().save(QDir(folder).filePath(QString::fromLatin1(file))));
            d.B_Cancela->click();
        });
    }
}

} // namespace
