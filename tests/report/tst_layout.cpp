#include "ReportFixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;
using report::Report;

namespace {

TEST(Smoke, Prints) {
    auto data = Shipments();
    Report rep;
    rep.SetDataPipeline(&data);
    rep.PageHeader().SetHeight(0.3);
    AddLabel(rep.PageHeader(), "title", "Conferência de Expedição", 0, 0, 3);
    auto& order = rep.AddGroup("order", "NUMERO_PEDIDO");
    order.Header().SetHeight(0.2);
    AddLabel(order.Header(), "lp", "Pedido:", 0, 0, 0.6);
    AddField(order.Header(), "tp", "NUMERO_PEDIDO", 0.6, 0);
    rep.Detail().SetHeight(0.17);
    AddField(rep.Detail(), "prod", "PRODUTO", 0.2, 0);
    auto* peso = AddField(rep.Detail(), "peso", "PESO", 2, 0);
    peso->SetDisplayFormat("#,0.000;-#,0.000");
    peso->SetAlignment(report::Alignment::Right);
    order.Footer().SetHeight(0.2);
    AddLabel(order.Footer(), "lt", "Total do Pedido:", 0, 0);
    auto* sum = order.Footer().Add<report::RunningSum>("sum");
    sum->SetDataField("PESO");
    sum->SetResetGroup(&order);
    sum->SetDisplayFormat("#,0.000;-#,0.000");
    sum->SetBounds(2, 0, 1, 0.17);
    rep.PageFooter().SetHeight(0.2);
    auto* page = rep.PageFooter().Add<report::SystemVariable>("page");
    page->SetBounds(5, 0, 2, 0.17);
    for (const QString& l : AllLines(rep))
        printf("%s\n", qPrintable(l));
}

} // namespace
