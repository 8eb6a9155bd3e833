// The shipping report's own queries on the shared connection: the company's
// order-entry mode, the packing list's order notes, the shipped-items check,
// the company list and the all-regions flag.
#include "ScriptedModal.h"
#include "ShippingQueries.h"
#include "ShippingStandIn.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

using namespace shipping_test;

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

Rows holderRows(const Session& s, const char* holder) {
    AssembledStatement statement;
    statement.lines = ShippingHolderLines(Version::V1, q(holder));
    return s.Run(statement);
}

} // namespace

// "R" (region mode) from the parameter row, or when the company has none.
TEST(ShippingQueries, OrderEntryModeOfTheCompany) {
    struct Case {
        double company;
        const char* mode;
    };
    const Case cases[] = {{1, "R"}, {2, "E"}, {3, "R"}, {5, "E"}, {99, "R"}};
    Session s;
    for (const Case& c : cases)
        EXPECT_EQ(q(c.mode), CarregaFiltroDigitacaoPedido(c.company)) << c.company;
}

// Every order of the packing list, whatever its company, notes trimmed and
// empty when there are none.
TEST(ShippingQueries, PackingListNotesListEveryOrder) {
    struct Case {
        double list;
        const char* notes;
    };
    const Case cases[] = {
        {500, "(Pedido: 123) Entregar pela manhã. Conferir lacre e temperatura na chegada.\r\n"
              "(Pedido: 124) \r\n"},
        {510, "(Pedido: 130) Entrega no centro de distribuição.\r\n(Pedido: 131) \r\n"},
        {999, ""},
    };
    Session s; // company 1's session: packing list 510 belongs to company 2
    for (const Case& c : cases)
        EXPECT_EQ(q(c.notes), ObservacoesPedidosRomaneio(c.list)) << c.list;
}

// Shipped boxes of the packing list and order (0: any), reached through the
// order's packing list or through its invoice's. Without any, the message
// (error icon, OK) and the silent abort.
TEST(ShippingQueries, ShippedItemsCheck) {
    // Order 125 has a box but no packing list; this invoice puts it on 502.
    const QString path = SampleWith(
        QStringLiteral("INSERT INTO \"KORVU_MAT.NOTA_SAIDA\" VALUES (9999, 1, 9125, '1', 125, 502, "
                       "%1, 100.0);")
            .arg(StoredDate(2024, 3, 13)));
    struct Case {
        double list, order;
        bool shipped;
    };
    const Case cases[] = {
        {500, 0, true},
        {0, 123, true},
        {500, 124, true},
        {502, 125, true}, // through the
                          // invoice
        {0, 125, true},
        {501, 125, false},
        {999, 0, false},
        {501, 123, false},
        {0, 999, false},
    };
    Session s(QStringLiteral("DEMO"), path);
    for (const Case& c : cases) {
        ScriptedModal modal;
        EXPECT_EQ(c.shipped, ExistemItensExpedidos(c.list, c.order)) << c.list << "/" << c.order;
        if (c.shipped) {
            EXPECT_NO_THROW(VerificaItensExpedidos(c.list, c.order)) << c.list << "/" << c.order;
            EXPECT_TRUE(modal.messages.empty());
            continue;
        }
        modal.ExpectMessage(
            q("Atenção! O Romaneio ou Pedido não possui itens expedidos. Por favor, verifique!"));
        EXPECT_THROW(VerificaItensExpedidos(c.list, c.order), EAbort) << c.list << "/" << c.order;
        ASSERT_EQ(1u, modal.messages.size());
        EXPECT_EQ(q("Atenção! O Romaneio ou Pedido não possui itens expedidos. Por favor, "
                    "verifique!"),
                  modal.messages[0].text);
        EXPECT_EQ(ui::MsgIcon::Error, modal.messages[0].icon);
        EXPECT_EQ(int(ui::mbOK), modal.messages[0].buttons);
    }
}

// The company list holds the companies the user is granted, ordered by the
// built name; the all-regions flag is the user's employee row's.
TEST(ShippingQueries, CompanyListAndRegionsFlagFollowTheUser) {
    struct Case {
        const char* user;
        QStringList companies;
        const char* allRegions; // "" without an employee row
    };
    const Case cases[] = {{"DEMO", {"1", "2", "3", "4", "5", "6"}, "1"},
                          {"REGIONAL", {"1", "3", "4", "6"}, "0"},
                          {"VENDEDOR", {"2", "5"}, "0"},
                          {"RESTRITO", {"1", "2"}, "2"},
                          {"SEMCADASTRO", {"1", "2"}, ""}};
    for (const Case& c : cases) {
        Session s(q(c.user));
        EXPECT_EQ(c.companies, Column(holderRows(s, "Q_Empresa"), "CODIGO_EMPRESA")) << c.user;
        const Rows flag = holderRows(s, "Q_Permissao");
        EXPECT_EQ(q(c.allRegions), flag.empty() ? QString() : Text(flag[0], "VISUALIZAR_REGIOES"))
            << c.user;
    }
    Session s;
    const Row first = holderRows(s, "Q_Empresa").front();
    EXPECT_EQ(q("( 01) Frigorífico Korvu Ltda"), Text(first, "RAZAO_SOCIAL"));
    EXPECT_EQ(q("Campo Grande - MS"), Text(first, "CIDADE"));
    EXPECT_EQ(q("Frigorífico Korvu Ltda"), Text(first, "NOME_EMPRESA"));
}
