// Group headers kept with what follows them, headers printed again on the
// pages that continue their group, bookmarks from group headers, and the text
// device keeping empty values in their columns.
#include "ReportFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace report;
using ::testing::ElementsAre;

namespace {

// Order and product-line headers, detail, line and order footers, every band
// 0.2 in; no page header, a 0.2 in footer with "Página n de m". The bands of
// the shipments, in order:
//   1 Pedido 10, 2 Linha Bovinos, 3 Alcatra, 4 Picanha, 5 Total Bovinos,
//   6 Linha Suínos, 7 Lombo, 8 Total Suínos, 9 Total 10, 10 Pedido 20,
//   11 Linha Suínos, 12 Pernil, 13 Total Suínos, 14 Total 20, 15 Pedido 30,
//   16 Linha Aves, 17 Peito, 18 Coxa, 19 Total Aves, 20 Total 30.
struct Grouped {
    MemoryPipeline data = Shipments();
    Report rep;
    Group* order;
    Group* line;
    explicit Grouped(int bandsPerPage) {
        rep.SetDataPipeline(&data);
        SetBodyHeight(rep, 0.2 * bandsPerPage + 0.2 + 0.001); // a dot to spare for rounding
        rep.PageFooter().SetHeight(0.2);
        auto* page = rep.PageFooter().Add<SystemVariable>("varPagina");
        page->SetVarType(SystemVariable::VarType::PageSetDesc);
        page->SetBounds(5, 0, 2, 0.17);
        order = &rep.AddGroup("grpPedido", "NUMERO_PEDIDO");
        line = &rep.AddGroup("grpLinha", "LINHA");
        order->Header().SetHeight(0.2);
        AddLabel(order->Header(), "lblPedido", "Pedido:", 0, 0, 0.6);
        AddField(order->Header(), "txtPedido", "NUMERO_PEDIDO", 0.7, 0);
        line->Header().SetHeight(0.2);
        AddLabel(line->Header(), "lblLinha", "Linha:", 0.2, 0, 0.6);
        AddField(line->Header(), "txtLinha", "LINHA", 0.9, 0);
        rep.Detail().SetHeight(0.2);
        AddField(rep.Detail(), "txtProduto", "PRODUTO", 0.4, 0);
        line->Footer().SetHeight(0.2);
        AddLabel(line->Footer(), "lblTotLinha", "Total da Linha", 0.2, 0);
        AddField(line->Footer(), "txtLinhaRodape", "LINHA", 1.8, 0);
        order->Footer().SetHeight(0.2);
        AddLabel(order->Footer(), "lblTotPedido", "Total do Pedido", 0, 0);
        AddField(order->Footer(), "txtPedidoRodape", "NUMERO_PEDIDO", 1.8, 0);
    }
    // The printed lines of each page, the footer left out; checks that the
    // page count printed (counted in a run of its own) is the pages printed.
    std::vector<QStringList> Pages() {
        CaptureDevice device;
        rep.PrintToDevice(device);
        std::vector<QStringList> pages;
        const int count = static_cast<int>(device.pages.size());
        for (int i = 0; i < count; ++i) {
            QStringList lines = device.Lines(i);
            EXPECT_EQ(lines.takeLast(), QStringLiteral("Página %1 de %2").arg(i + 1).arg(count));
            pages.push_back(lines);
        }
        return pages;
    }
};

// Records the bookmarks a run gives.
class OutlineDevice : public CaptureDevice {
public:
    void AddOutline(const OutlineEntry& entry) override { entries.push_back(entry); }
    std::vector<OutlineEntry> entries;
};

} // namespace

TEST(KeepWithNext, AGroupHeaderNeverEndsAPage) {
    struct Case {
        int bandsPerPage;
        const char* lastOfPage1; // with the headers kept
        const char* firstOfPage2;
    };
    // 10 bands: "Pedido 20" would end page 1; 11: "Pedido 20" and "Linha
    // Suínos" would. 16: "Pedido 30" and "Linha Aves" would end it after a
    // footer.
    const Case cases[] = {
        {10, "Total do Pedido\t10", "Pedido:\t20"},
        {11, "Total do Pedido\t10", "Pedido:\t20"},
        {16, "Total do Pedido\t20", "Pedido:\t30"},
    };
    for (const Case& c : cases) {
        Grouped without(c.bandsPerPage);
        const QString header = QString::fromUtf8(c.firstOfPage2);
        EXPECT_EQ(without.Pages()[0].filter(header).size(), 1)
            << c.bandsPerPage << ": the fixture ends page 1 with the header";
        Grouped kept(c.bandsPerPage);
        kept.order->SetKeepHeaderWithNext(true);
        kept.line->SetKeepHeaderWithNext(true);
        const auto pages = kept.Pages();
        ASSERT_GE(pages.size(), 2u) << c.bandsPerPage;
        EXPECT_EQ(pages[0].last(), QString::fromUtf8(c.lastOfPage1)) << c.bandsPerPage;
        EXPECT_EQ(pages[1].value(0), header) << c.bandsPerPage;
        EXPECT_TRUE(pages[1].value(1).startsWith(QStringLiteral("Linha:"))) << c.bandsPerPage;
    }
}

TEST(KeepWithNext, HeadersThatFitStayAndNothingIsLost) {
    Grouped plain(30);
    Grouped kept(30);
    kept.order->SetKeepHeaderWithNext(true);
    kept.line->SetKeepHeaderWithNext(true);
    EXPECT_EQ(kept.Pages(), plain.Pages());
    // A header as the report's last band (nothing follows) still prints.
    Grouped empty(30);
    empty.rep.Detail().SetVisible(false);
    empty.line->Footer().SetVisible(false);
    empty.order->Footer().SetVisible(false);
    empty.line->SetKeepHeaderWithNext(true);
    const auto pages = empty.Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].last(), QStringLiteral("Linha:\tAves"));
}

TEST(Reprint, AContinuationPageStartsWithTheHeaderOfTheGroupItContinues) {
    struct Case {
        int bandsPerPage;
        QStringList page2;
    };
    // 17 bands: "Coxa" continues line Aves on page 2; 18: only its footer
    // does; 14: page 2 starts with a new order, no line to continue.
    const Case cases[] = {
        {17, {"Linha:\tAves", "Coxa", "Total da Linha\tAves", "Total do Pedido\t30"}},
        {18, {"Linha:\tAves", "Total da Linha\tAves", "Total do Pedido\t30"}},
        {14,
         {"Pedido:\t30", "Linha:\tAves", "Peito", "Coxa", "Total da Linha\tAves",
          "Total do Pedido\t30"}},
    };
    for (const Case& c : cases) {
        Grouped g(c.bandsPerPage);
        g.line->SetReprintOnSubsequentPage(true);
        const auto pages = g.Pages();
        ASSERT_EQ(pages.size(), 2u) << c.bandsPerPage;
        EXPECT_EQ(pages[1], c.page2) << c.bandsPerPage;
    }
}

TEST(Reprint, PagesOfOneLongGroupEachStartWithItsHeader) {
    MemoryPipeline data({"LINHA", "PRODUTO"});
    for (int i = 1; i <= 20; ++i)
        data.AddRow({"Bovinos", QStringLiteral("Caixa %1").arg(i)});
    Report rep;
    rep.SetDataPipeline(&data);
    SetBodyHeight(rep, 1.001); // 5 bands of 0.2 in
    Group& line = rep.AddGroup("grpLinha", "LINHA");
    line.SetReprintOnSubsequentPage(true);
    line.SetKeepHeaderWithNext(true);
    line.Header().SetHeight(0.2);
    AddField(line.Header(), "txtLinha", "LINHA", 0, 0);
    rep.Detail().SetHeight(0.2);
    AddField(rep.Detail(), "txtProduto", "PRODUTO", 0.4, 0);
    const QStringList pages = TextPages(rep);
    ASSERT_EQ(pages.size(), 5); // a header and four boxes per page
    int boxes = 0;
    for (const QString& page : pages) {
        const QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.value(0), QStringLiteral("Bovinos"));
        boxes += lines.size() - 1;
    }
    EXPECT_EQ(boxes, 20);
}

// A list printed by a sub-report in the summary, its headings in the header of
// a group that never breaks: each page the list runs onto starts with them, at
// the sub-report's place and not at the parent's, and they never end a page.
TEST(Reprint, ASubReportsListRepeatsItsHeadingsOnEveryPageItRunsOnto) {
    MemoryPipeline parentData({"PEDIDO"});
    parentData.AddRow({"10"});
    MemoryPipeline lotsData({"LOTE"});
    for (int i = 1; i <= 12; ++i)
        lotsData.AddRow({QStringLiteral("Lote %1").arg(i)});
    Report rep;
    rep.SetDataPipeline(&parentData);
    SetBodyHeight(rep, 1.001); // 5 bands of 0.2 in
    Group& order = rep.AddGroup("grpPedido", "PEDIDO");
    order.SetReprintOnSubsequentPage(true); // closed before the summary: never printed again
    order.Header().SetHeight(0.2);
    AddField(order.Header(), "txtPedido", "PEDIDO", 0, 0);
    rep.Detail().SetHeight(0);
    rep.Summary().SetHeight(0.6);
    AddLabel(rep.Summary(), "lblTotal", "Total", 0, 0);
    auto* sub = rep.Summary().Add<SubReport>("subLotes");
    sub->SetBounds(1.0, 0.2, 3.0, 0.4);
    ChildReport& child = sub->Report();
    child.SetDataPipeline(&lotsData);
    Group& all = child.AddGroup("grpLotes", QString());
    all.SetKeepHeaderWithNext(true);
    all.SetReprintOnSubsequentPage(true);
    all.Header().SetHeight(0.2);
    AddLabel(all.Header(), "lblLote", "Lote", 0.5, 0);
    child.Detail().SetHeight(0.2);
    AddField(child.Detail(), "txtLote", "LOTE", 0.5, 0);

    CaptureDevice device;
    rep.PrintToDevice(device);
    ASSERT_EQ(device.pages.size(), 4u); // 10, Total, headings, 2 lots; then 4 + 4 + 2
    int lots = 0;
    for (int i = 0; i < 4; ++i) {
        const QStringList lines = device.Lines(i);
        const QStringList body = i == 0 ? lines.mid(2) : lines;
        ASSERT_FALSE(body.isEmpty()) << "page " << i + 1;
        EXPECT_EQ(body.first(), QStringLiteral("Lote")) << "page " << i + 1;
        EXPECT_NE(body.last(), QStringLiteral("Lote")) << "page " << i + 1;
        EXPECT_NEAR(device.LeftOf(i, QStringLiteral("Lote")) -
                        device.LeftOf(0, QStringLiteral("Total")),
                    1.5, 0.01)
            << "page " << i + 1;
        lots += int(body.size()) - 1;
    }
    EXPECT_EQ(lots, 12);
    EXPECT_EQ(device.Lines(0).mid(0, 2), (QStringList{"10", "Total"}));
}

TEST(Outline, EachGroupHeaderIsABookmarkWhereItPrints) {
    Grouped g(10); // "Pedido 20" moves to page 2 with its first lines
    g.order->SetKeepHeaderWithNext(true);
    g.line->SetKeepHeaderWithNext(true);
    g.line->SetReprintOnSubsequentPage(true);
    g.order->Outline = [&] {
        return QStringList{
            QStringLiteral("Pedido %1").arg(g.data.Value(g.data.CurrentRow(), 0).toInt())};
    };
    OutlineDevice device;
    g.rep.PrintToDevice(device);
    ASSERT_EQ(device.entries.size(), 3u) << "one per order; reprinted headers add none";
    const char* titles[] = {"Pedido 10", "Pedido 20", "Pedido 30"};
    for (int i = 0; i < 3; ++i) {
        const OutlineEntry& e = device.entries[i];
        EXPECT_EQ(e.path, QStringList{QString::fromUtf8(titles[i])});
        const double top = device.TopOf(e.page - 1, QStringLiteral("Pedido:"));
        ASSERT_GE(top, 0) << titles[i] << " is on the page its bookmark names";
        EXPECT_EQ(device.pages[e.page - 1].number, e.page);
    }
    EXPECT_EQ(device.entries[0].page, 1);
    EXPECT_EQ(device.entries[1].page, 2);
    EXPECT_NEAR(device.entries[1].y / 1200.0, device.TopOf(1, QStringLiteral("Pedido:")), 0.001);
}

TEST(TextDevice, AnEmptyValueKeepsItsColumn) {
    MemoryPipeline data({"A", "B", "C"});
    data.AddRow({"a1", "", "c1"});
    data.AddRow({"", "b2", ""});
    data.AddRow({"", "", ""});
    data.AddRow({"a4", QVariant(), "c4"});
    Report rep;
    rep.SetDataPipeline(&data);
    rep.Detail().SetHeight(0.2);
    AddField(rep.Detail(), "txtA", "A", 0, 0);
    AddField(rep.Detail(), "txtB", "B", 1.2, 0);
    auto* memo = rep.Detail().Add<DBMemo>("memoC");
    memo->SetDataField("C");
    memo->SetBounds(2.4, 0, 1.0, 0.17);
    // A line that prints nothing at all is no line.
    EXPECT_THAT(AllLines(rep), ElementsAre("a1\t\tc1", "\tb2\t", "a4\t\tc4"));
}
