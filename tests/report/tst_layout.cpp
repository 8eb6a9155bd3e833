// Layout through the text device and the captured display lists: groups,
// totals, stretching bands, page breaks, sub-reports, events.
#include "ReportFixtures.h"

#include <QBuffer>
#include <QFontInfo>
#include <QRegularExpression>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace report;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

const QString kWeight = QStringLiteral("#,0.000;-#,0.000");

RunningSum* AddSum(Band& band, const QString& name, Group* reset, double left = 3) {
    auto* sum = band.Add<RunningSum>(name);
    sum->SetDataField("PESO");
    sum->SetResetGroup(reset);
    sum->SetDisplayFormat(kWeight);
    sum->SetBounds(left, 0, 1, 0.17);
    return sum;
}

// Order and product-line groups over the shipments, a total in each footer
// and in the summary.
struct GroupedReport {
    MemoryPipeline data = Shipments();
    Report rep;
    Group* order;
    Group* line;
    GroupedReport() {
        rep.SetDataPipeline(&data);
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
        AddField(rep.Detail(), "txtPeso", "PESO", 3, 0)->SetDisplayFormat(kWeight);
        line->Footer().SetHeight(0.2);
        AddLabel(line->Footer(), "lblTotLinha", "Total da Linha:", 0.2, 0);
        // Footers print while the last row of their group is current.
        AddField(line->Footer(), "txtLinhaRodape", "LINHA", 1.8, 0);
        AddSum(line->Footer(), "sumLinha", line);
        order->Footer().SetHeight(0.2);
        AddLabel(order->Footer(), "lblTotPedido", "Total do Pedido:", 0, 0);
        AddSum(order->Footer(), "sumPedido", order);
        rep.Summary().SetHeight(0.2);
        AddLabel(rep.Summary(), "lblTotGeral", "Total Geral:", 0, 0);
        AddSum(rep.Summary(), "sumGeral", nullptr);
    }
};

TEST(Groups, HeadersAndFootersPrintAtEveryBreakWithTheirTotals) {
    GroupedReport g;
    // Order 20 starts on the line order 10 ended with: the line group breaks
    // with its outer group all the same.
    EXPECT_THAT(AllLines(g.rep), ElementsAre("Pedido:\t10",                        //
                                             "Linha:\tBovinos",                    //
                                             "Alcatra\t1,500",                     //
                                             "Picanha\t2,000",                     //
                                             "Total da Linha:\tBovinos\t3,500",    //
                                             "Linha:\tSuínos",                     //
                                             "Lombo\t0,250",                       //
                                             "Total da Linha:\tSuínos\t0,250",     //
                                             "Total do Pedido:\t3,750",            //
                                             "Pedido:\t20",                        //
                                             "Linha:\tSuínos",                     //
                                             "Pernil\t1.000,000",                  //
                                             "Total da Linha:\tSuínos\t1.000,000", //
                                             "Total do Pedido:\t1.000,000",        //
                                             "Pedido:\t30",                        //
                                             "Linha:\tAves",                       //
                                             "Peito\t3,000",                       //
                                             "Coxa\t4,000",                        //
                                             "Total da Linha:\tAves\t7,000",       //
                                             "Total do Pedido:\t7,000",            //
                                             "Total Geral:\t1.010,750"));
}

TEST(Groups, SumsRunOverTheRowsPrintedSoFar) {
    GroupedReport g;
    // A sum in the detail band shows the running value, reset with the order;
    // one in the line footer that resets with the order keeps adding lines.
    auto* running = AddSum(g.rep.Detail(), "sumCorrente", g.order, 5);
    (void)running;
    AddSum(g.line->Footer(), "sumPedidoAteAqui", g.order, 5);
    const QStringList lines = AllLines(g.rep);
    EXPECT_TRUE(lines.contains("Alcatra\t1,500\t1,500"));
    EXPECT_TRUE(lines.contains("Picanha\t2,000\t3,500"));
    EXPECT_TRUE(lines.contains("Lombo\t0,250\t3,750"));
    EXPECT_TRUE(lines.contains("Pernil\t1.000,000\t1.000,000")) << "reset by the order break";
    EXPECT_TRUE(lines.contains("Total da Linha:\tSuínos\t0,250\t3,750"));
}

TEST(Groups, WithoutRowsOnlyPageBandsAndSummaryPrint) {
    GroupedReport g;
    g.data.Clear();
    g.rep.PageHeader().SetHeight(0.2);
    AddLabel(g.rep.PageHeader(), "lblTitulo", "Título", 0, 0);
    EXPECT_THAT(AllLines(g.rep), ElementsAre("Título", "Total Geral:\t0,000"));
}

TEST(Groups, WithoutPipelineTheDetailPrintsOnce) {
    Report rep;
    rep.Detail().SetHeight(0.2);
    AddLabel(rep.Detail(), "lbl", "Só uma vez", 0, 0);
    EXPECT_THAT(AllLines(rep), ElementsAre("Só uma vez"));
}

TEST(Groups, BreakOnNullValuesTreatsNullsAsOneValue) {
    MemoryPipeline data({"G", "V"});
    data.AddRow({QVariant(), "a"});
    data.AddRow({QVariant(), "b"});
    data.AddRow({"x", "c"});
    Report rep;
    rep.SetDataPipeline(&data);
    Group& g = rep.AddGroup("g", "G");
    g.Header().SetHeight(0.2);
    AddLabel(g.Header(), "h", "Grupo", 0, 0);
    rep.Detail().SetHeight(0.2);
    AddField(rep.Detail(), "v", "V", 0, 0);
    EXPECT_THAT(AllLines(rep), ElementsAre("Grupo", "a", "b", "Grupo", "c"));
}

// ------------------------------------------------------------------ pages

// 25 rows of 0.2 in on pages with 2 in of body, a 0.3 in header and a
// 0.2 in footer: 7 rows per page.
struct PagedReport {
    MemoryPipeline data{{"N"}};
    Report rep;
    explicit PagedReport(int rows = 25) {
        for (int i = 1; i <= rows; ++i)
            data.AddRow({i});
        rep.SetDataPipeline(&data);
        SetBodyHeight(rep, 2.0);
        rep.PageHeader().SetHeight(0.3);
        AddLabel(rep.PageHeader(), "lblCabecalho", "Cabeçalho", 0, 0);
        rep.PageFooter().SetHeight(0.2);
        auto* page = rep.PageFooter().Add<SystemVariable>("varPagina");
        page->SetBounds(5, 0, 2, 0.17);
        rep.Detail().SetHeight(0.2);
        AddField(rep.Detail(), "txtN", "N", 0, 0);
    }
};

TEST(Pages, HeaderFooterAndPageNOfMOnEveryPage) {
    PagedReport p;
    const QStringList pages = TextPages(p.rep);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(p.rep.PageCount(), 4);
    for (int i = 0; i < pages.size(); ++i) {
        const QStringList lines = pages[i].split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.first(), "Cabeçalho") << "page " << i + 1;
        EXPECT_EQ(lines.last(), QString("Página %1 de 4").arg(i + 1));
    }
    EXPECT_TRUE(pages[0].contains("\n7\n") && !pages[0].contains("\n8\n"));
    EXPECT_TRUE(pages[1].startsWith("Cabeçalho\n8\n"));
    EXPECT_TRUE(pages[3].contains("\n25\n"));
}

TEST(Pages, SystemVariablesWordThePage) {
    struct Case {
        SystemVariable::VarType type;
        const char* onPageTwo;
    } cases[] = {
        {SystemVariable::VarType::PageNo, "2"},
        {SystemVariable::VarType::PageNoDesc, "Página 2"},
        {SystemVariable::VarType::PageCount, "4"},
        {SystemVariable::VarType::PageSetDesc, "Página 2 de 4"},
    };
    for (const Case& c : cases) {
        PagedReport p;
        p.rep.ComponentByName<SystemVariable>("varPagina").SetVarType(c.type);
        const QStringList pages = TextPages(p.rep);
        ASSERT_EQ(pages.size(), 4);
        EXPECT_TRUE(pages[1].endsWith(QString(c.onPageTwo) + "\n")) << pages[1].toStdString();
    }
}

TEST(Pages, PrintDateTimeIsTheRunsStartInItsFormat) {
    PagedReport p(3);
    auto* when = p.rep.PageHeader().Add<SystemVariable>("varData");
    when->SetVarType(SystemVariable::VarType::PrintDateTime);
    when->SetDisplayFormat("DD/MM/YYYY HH:NN");
    when->SetBounds(5, 0, 2, 0.17);
    const QString first = TextPages(p.rep).first();
    EXPECT_TRUE(first.contains(p.rep.PrintDateTime().toString("dd/MM/yyyy HH:mm")))
        << first.toStdString();
}

TEST(Pages, BandThatDoesNotFitMovesWholeToTheNextPage) {
    PagedReport p(7); // fills page 1 exactly
    p.rep.Summary().SetHeight(0.4);
    AddLabel(p.rep.Summary(), "lblResumo1", "Resumo linha 1", 0, 0);
    AddLabel(p.rep.Summary(), "lblResumo2", "Resumo linha 2", 0, 0.2);
    CaptureDevice device;
    p.rep.PrintToDevice(device);
    ASSERT_EQ(device.pages.size(), 2u);
    EXPECT_LT(device.TopOf(0, "Resumo linha 1"), 0) << "not on page 1";
    const double top = device.TopOf(1, "Resumo linha 1");
    EXPECT_NEAR(top, device.TopOf(1, "Cabeçalho") + 0.3, 0.001) << "at the top of page 2's body";
    EXPECT_NEAR(device.TopOf(1, "Resumo linha 2"), top + 0.2, 0.001);
}

TEST(Pages, BandTallerThanAPageIsSplitNeverLost) {
    PagedReport p(1);
    Band& summary = p.rep.Summary();
    summary.SetHeight(0.2);
    summary.SetStretch(true);
    auto* memo = summary.Add<Memo>("memLongo");
    memo->SetBounds(0, 0, 6, 0.2);
    QStringList paragraphs;
    for (int i = 1; i <= 60; ++i)
        paragraphs << QString("linha %1 do memorando").arg(i);
    memo->SetText(paragraphs.join("\r\n"));
    auto* after = AddLabel(summary, "lblDepois", "depois do memorando", 0, 0.25);
    after->SetShiftRelativeTo(memo);
    CaptureDevice device;
    p.rep.PrintToDevice(device);
    QStringList printed;
    const double bodyBottom = (297.0 - (297.0 - 2.0 * 25.4) / 2) / 25.4 - 0.2;
    for (std::size_t i = 0; i < device.pages.size(); ++i) {
        for (const QString& line : device.Lines(int(i)))
            if (line.startsWith("linha "))
                printed << line;
        for (const Item& item : device.pages[i].items)
            EXPECT_LE((item.y + item.h) / 1200.0, bodyBottom + 0.2 + 1e-3)
                << "page " << i + 1 << " draws into the margin";
    }
    EXPECT_EQ(printed, paragraphs);
    EXPECT_GE(device.pages.size(), 4u);
    EXPECT_GT(device.TopOf(int(device.pages.size()) - 1, "depois do memorando"), 0);
}

TEST(Pages, FixedBandTallerThanAPageEnds) {
    PagedReport p(2);
    p.rep.Detail().SetHeight(5); // far taller than the 1.5 in of body
    auto* box = p.rep.Detail().Add<Shape>("shpCaixa");
    box->SetBounds(0, 0.3, 2, 4.5);
    const QStringList pages = TextPages(p.rep);
    EXPECT_GE(pages.size(), 2);
    EXPECT_LE(pages.size(), 10);
    EXPECT_TRUE(pages.join("").contains("\n2\n"));
}

TEST(Pages, HeaderAndFooterLeavingNoRoomIsAnError) {
    PagedReport p;
    p.rep.PageHeader().SetHeight(1.9);
    p.rep.PageFooter().SetHeight(0.2);
    EXPECT_THROW(TextPages(p.rep), EReportError);
}

// ------------------------------------------------------------------ stretching

// A group header with a caption, a memo of notes and a caption kept below
// the memo; the next band shows where the header ended.
struct MemoReport {
    MemoryPipeline data{{"PEDIDO", "OBS"}};
    Report rep;
    Memo* memo;
    Label* below;
    explicit MemoReport(const QString& notes) {
        data.AddRow({1, notes});
        rep.SetDataPipeline(&data);
        Band& header = rep.Title();
        header.SetHeight(0.6);
        header.SetStretch(true);
        AddLabel(header, "lblObs", "Observação:", 0, 0, 1);
        memo = header.Add<Memo>("memObs");
        memo->SetBounds(1.1, 0, 2.0, 0.17);
        memo->SetFont(Font(8));
        memo->SetText(notes);
        below = AddLabel(header, "lblAbaixo", "abaixo", 0, 0.27, 1);
        below->SetShiftRelativeTo(memo);
        rep.Detail().SetHeight(0.2);
        AddLabel(rep.Detail(), "lblDetalhe", "detalhe", 0, 0);
    }
};

TEST(Stretch, MemoGrowsAndPushesWhatIsBelow) {
    const double line = Measure::Instance().LineSpacing(Font(8)) / 1200.0;
    const QString longText = "Entregar pela manhã na doca dois, conferir lacres e temperatura "
                             "antes de descarregar; o motorista aguarda a assinatura do canhoto.";
    struct Case {
        const char* what;
        QString notes;
        bool hidden;
    } cases[] = {{"one line", "curta", false},
                 {"several lines", longText, false},
                 {"hidden", longText, true}};
    for (const Case& c : cases) {
        MemoReport m(c.notes);
        m.memo->SetVisible(!c.hidden);
        CaptureDevice device;
        m.rep.PrintToDevice(device);
        const int lines =
            c.hidden ? 0 : int(Measure::Instance().Wrap(Font(8), c.notes, 2.0 * 1200).size());
        const double memoHeight = c.hidden ? 0 : std::max(0.17, lines * line);
        const double top = device.TopOf(0, "Observação:");
        EXPECT_NEAR(device.TopOf(0, "abaixo") - top, memoHeight + 0.1, 0.002) << c.what;
        // The band keeps its 0.16 in of room below its last component.
        EXPECT_NEAR(device.TopOf(0, "detalhe") - top, memoHeight + 0.1 + 0.17 + 0.16, 0.002)
            << c.what;
        EXPECT_EQ(device.Lines(0).filter("conferir").size(),
                  !c.hidden && c.notes.contains("conferir") ? 1 : 0)
            << c.what << device.Lines(0).join("|").toStdString();
    }
    EXPECT_GT(Measure::Instance().Wrap(Font(8), longText, 2.0 * 1200).size(), 1);
}

TEST(Stretch, HiddenLowestComponentShrinksTheBand) {
    MemoReport m("x");
    m.below->SetVisible(false);
    m.memo->SetVisible(false);
    CaptureDevice device;
    m.rep.PrintToDevice(device);
    const double top = device.TopOf(0, "Observação:");
    // Only the caption (0.17 in) is left, plus the room below the lowest component.
    EXPECT_NEAR(device.TopOf(0, "detalhe") - top, 0.17 + 0.16, 0.002);
}

TEST(Stretch, FixedBandKeepsItsHeightAndCutsTheMemo) {
    MemoReport m("um\ndois\ntrês\nquatro");
    m.rep.Title().SetStretch(false);
    m.memo->SetHeight(0.3);
    CaptureDevice device;
    m.rep.PrintToDevice(device);
    const QStringList lines = device.Lines(0);
    EXPECT_TRUE(lines.join("|").contains("um")) << lines.join("|").toStdString();
    EXPECT_FALSE(lines.join("|").contains("quatro"));
    EXPECT_NEAR(device.TopOf(0, "detalhe") - device.TopOf(0, "Observação:"), 0.6, 0.002);
}

TEST(Stretch, RegionMovesAndHidesItsChildren) {
    Report rep;
    Band& band = rep.Title();
    band.SetHeight(1.0);
    band.SetStretch(true);
    auto* region = band.Add<Region>("rgnPedido");
    region->SetBounds(0, 0.2, 7, 0.4);
    AddLabel(*region, "lblCliente", "Cliente:", 0, 0, 1);
    AddLabel(*region, "lblPlaca", "Placa:", 0, 0.2, 1);
    auto* after = AddLabel(band, "lblDepois", "depois", 0, 0.7, 1);
    after->SetShiftRelativeTo(region);
    AddLabel(band, "lblFixo", "fixo", 3, 0, 1);

    CaptureDevice shown;
    rep.PrintToDevice(shown);
    EXPECT_NEAR(shown.TopOf(0, "Placa:") - shown.TopOf(0, "fixo"), 0.4, 0.002);
    EXPECT_NEAR(shown.TopOf(0, "depois") - shown.TopOf(0, "fixo"), 0.7, 0.002);

    region->SetTop(0.3); // the children move with it
    CaptureDevice moved;
    rep.PrintToDevice(moved);
    EXPECT_NEAR(moved.TopOf(0, "Cliente:") - moved.TopOf(0, "fixo"), 0.3, 0.002);

    region->SetVisible(false);
    CaptureDevice hidden;
    rep.PrintToDevice(hidden);
    EXPECT_LT(hidden.TopOf(0, "Cliente:"), 0);
    EXPECT_LT(hidden.TopOf(0, "Placa:"), 0);
    // The label kept below the region moves up by the region's height.
    EXPECT_NEAR(hidden.TopOf(0, "depois") - hidden.TopOf(0, "fixo"), 0.7 - 0.4, 0.002);
}

TEST(Stretch, ShiftCycleIsAnErrorNotAHang) {
    Report rep;
    rep.Title().SetHeight(0.5);
    rep.Title().SetStretch(true);
    auto* a = AddLabel(rep.Title(), "a", "a", 0, 0);
    auto* b = AddLabel(rep.Title(), "b", "b", 0, 0.2);
    a->SetShiftRelativeTo(b);
    b->SetShiftRelativeTo(a);
    try {
        TextPages(rep);
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Message().contains("\"a\"") || e.Message().contains("\"b\""));
    }
}

// ------------------------------------------------------------------ sub-reports

TEST(SubReports, ChildPrintsAllItsRowsInTheSummaryAcrossPages) {
    PagedReport p(3);
    MemoryPipeline lots({"LOTE"});
    for (int i = 1; i <= 20; ++i)
        lots.AddRow({QString("lote-%1").arg(i)});
    Band& summary = p.rep.Summary();
    summary.SetHeight(0.6);
    summary.SetStretch(true);
    AddLabel(summary, "lblTotal", "Total Geral:", 0, 0);
    auto* sub = summary.Add<SubReport>("subLotes");
    sub->SetBounds(0.5, 0.2, 5, 0.2);
    ChildReport& child = sub->Report();
    child.SetDataPipeline(&lots);
    child.Title().SetHeight(0.2);
    AddLabel(child.Title(), "lblLote", "Lote", 0, 0);
    child.Detail().SetHeight(0.2);
    AddField(child.Detail(), "txtLote", "LOTE", 0, 0);
    child.Summary().SetHeight(0.2);
    AddLabel(child.Summary(), "lblFimLotes", "fim dos lotes", 0, 0);
    auto* after = AddLabel(summary, "lblObs", "depois do sub-relatório", 0, 0.45);
    after->SetShiftRelativeTo(sub);

    CaptureDevice device;
    p.rep.PrintToDevice(device);
    QStringList body;
    for (std::size_t i = 0; i < device.pages.size(); ++i) {
        QStringList lines = device.Lines(int(i));
        EXPECT_EQ(lines.first(), "Cabeçalho") << "page " << i + 1;
        EXPECT_EQ(lines.last(), QString("Página %1 de %2").arg(i + 1).arg(device.pages.size()));
        body << lines.mid(1, lines.size() - 2);
    }
    QStringList expected = {"1", "2", "3", "Total Geral:", "Lote"};
    for (int i = 1; i <= 20; ++i)
        expected << QString("lote-%1").arg(i);
    expected << "fim dos lotes"
             << "depois do sub-relatório";
    EXPECT_EQ(body, expected);
    EXPECT_EQ(device.pages.size(), 4u); // 4 + 20 + 2 bands of 0.2 in, 7 per page
    EXPECT_NEAR(device.LeftOf(1, "lote-5") - device.LeftOf(0, "1"), 0.5, 0.002)
        << "child at the sub-report's left";
}

TEST(SubReports, ChildOverTheParentsPipelineGivesTheRowBack) {
    MemoryPipeline data({"N"});
    for (int i = 1; i <= 3; ++i)
        data.AddRow({i});
    Report rep;
    rep.SetDataPipeline(&data);
    rep.Detail().SetHeight(0.4);
    AddField(rep.Detail(), "txtN", "N", 0, 0);
    auto* sub = rep.Detail().Add<SubReport>("subTodos");
    sub->SetBounds(1, 0.2, 3, 0.2);
    sub->Report().SetDataPipeline(&data);
    sub->Report().Detail().SetHeight(0.2);
    AddField(sub->Report().Detail(), "txtFilho", "N", 0, 0)->SetDisplayFormat("'filho '0");
    rep.Summary().SetHeight(0.2);
    AddField(rep.Summary(), "txtUltimo", "N", 0, 0)->SetDisplayFormat("'último '0");
    const QStringList lines = AllLines(rep);
    EXPECT_EQ(lines.filter("filho").size(), 9);
    EXPECT_EQ(lines.mid(0, 5), QStringList({"1", "filho 1", "filho 2", "filho 3", "2"}));
    EXPECT_EQ(lines.last(), "último 3");
}

// ------------------------------------------------------------------ events

TEST(Events, HandlersSeeTheRowAndChangeWhatPrints) {
    GroupedReport g;
    // The order header shows a note only for orders that have one, as a
    // handler decides from the current row.
    auto* note = AddLabel(g.order->Header(), "lblNota", "", 2, 0);
    int reportStarts = 0;
    g.rep.BeforePrint = [&] { ++reportStarts; };
    g.order->Header().BeforePrint = [&] {
        const QVariant order = g.data.Value(g.data.CurrentRow(), 0);
        note->SetVisible(order.toInt() == 20);
        note->SetCaption(QString("nota do pedido %1").arg(order.toInt()));
    };
    const QStringList lines = AllLines(g.rep);
    EXPECT_EQ(reportStarts, 1);
    EXPECT_TRUE(lines.contains("Pedido:\t20\tnota do pedido 20"));
    EXPECT_TRUE(lines.contains("Pedido:\t10"));
    EXPECT_TRUE(lines.contains("Pedido:\t30"));
}

TEST(Events, ChangesBetweenRunsTakeEffect) {
    GroupedReport g;
    auto& product = g.rep.ComponentByName<DBText>("txtProduto");
    auto& title = *AddLabel(g.rep.Title(), "lblTitulo", "Analítico", 0, 0);
    g.rep.Title().SetHeight(0.2);
    CaptureDevice first;
    g.rep.PrintToDevice(first);
    EXPECT_GT(first.TopOf(0, "Alcatra"), 0);

    product.SetDataField("LINHA");
    title.SetCaption("Sintético");
    title.SetFont(Font(14, Font::Bold));
    g.order->Header().SetVisible(false);
    CaptureDevice second;
    g.rep.PrintToDevice(second);
    const QStringList lines = second.Lines(0);
    EXPECT_EQ(lines.first(), "Sintético");
    EXPECT_TRUE(lines.contains("Bovinos\t1,500"));
    EXPECT_EQ(lines.filter(QRegularExpression("^Pedido:")).size(), 0);
    const Page& page = second.pages[0];
    for (const Item& item : page.items)
        if (page.TextOf(item) == QLatin1String("Sintético")) {
            EXPECT_EQ(page.styles->FontAt(item.style).size, 14);
        }
}

// ------------------------------------------------------------------ values

TEST(Values, DisplayFormatsApplyToTheirKindOfValue) {
    struct Case {
        QVariant value;
        const char* format;
        const char* expected;
    } cases[] = {
        {1234.5, "#,0.000;-#,0.000", "1.234,500"},
        {-0.5, "#,0.000;-#,0.000", "-0,500"},
        {7, "#,0", "7"},
        {QString("12.5"), "0.00", "12,50"},
        {QString("12,5"), "0.00", "12,50"},
        {QDate(2024, 3, 5), "dd/mm/yyyy", "05/03/2024"},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7)), "DD/MM/YYYY HH:NN", "05/03/2024 14:07"},
        {QString("05/03/2024"), "yyyy", "2024"},
        {QVariant(), "#,0.000", ""},
        {QString(), "#,0.000", ""},
        {1234.5, "", "1234,5"},
        {QDate(2024, 3, 5), "", "05/03/2024"},
        {QString("texto"), "", "texto"},
    };
    for (const Case& c : cases) {
        MemoryPipeline data({"V"});
        data.AddRow({c.value});
        Report rep;
        rep.SetDataPipeline(&data);
        rep.Detail().SetHeight(0.2);
        AddLabel(rep.Detail(), "lbl", "valor", 0, 0, 0.5);
        AddField(rep.Detail(), "txt", "V", 1, 0)->SetDisplayFormat(c.format);
        // An empty value keeps its cell.
        const QString expected = QString("valor\t") + c.expected;
        EXPECT_THAT(AllLines(rep), ElementsAre(expected)) << c.format;
    }
}

TEST(Values, RightAlignedAndAutoSizedTextsKeepTheirEdge) {
    Report rep;
    rep.Title().SetHeight(0.5);
    auto* right = AddLabel(rep.Title(), "lblDireita", "1.234,500", 2, 0, 1);
    right->SetAlignment(Alignment::Right);
    auto* autoRight = AddLabel(rep.Title(), "lblAuto", "curto", 2, 0.2, 1);
    autoRight->SetAlignment(Alignment::Right);
    autoRight->SetAutoSize(true);
    CaptureDevice device;
    rep.PrintToDevice(device);
    const Page& page = device.pages[0];
    for (const Item& item : page.items) {
        if (page.TextOf(item) == QLatin1String("curto")) {
            const double width = Measure::Instance().Width(Font(8), u"curto");
            EXPECT_NEAR(item.w, width, 1.0);
            EXPECT_NEAR(item.x + item.w, (2 + 1 + 0.25) * 1200, 1.0) << "right edge kept";
        }
        if (page.TextOf(item) == QLatin1String("1.234,500")) {
            EXPECT_EQ(item.align, int(Alignment::Right));
        }
    }
}

// A label cut to its box: a text that fits prints whole, a longer one ends in
// "…" inside the box whatever its alignment or auto-sizing; one not cut keeps
// running past its edge.
TEST(Values, ALabelCutToItsBoxNeverRunsPastIt) {
    const QString longText = QString(QStringLiteral("Relatório de Expedição ")).repeated(20);
    const struct {
        const char* name;
        QString caption;
        Alignment align;
        bool autoSize;
        bool cut;
        bool whole; // printed as it is
    } cases[] = {
        {"curto", QStringLiteral("Curto"), Alignment::Right, false, true, true},
        {"direita", longText, Alignment::Right, false, true, false},
        {"esquerda", longText, Alignment::Left, false, true, false},
        {"auto", longText, Alignment::Right, true, true, false},
        {"semCorte", longText, Alignment::Right, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report rep;
        rep.Title().SetHeight(0.5);
        auto* label = AddLabel(rep.Title(), c.name, c.caption, 2, 0, 3);
        label->SetAlignment(c.align);
        label->SetAutoSize(c.autoSize);
        label->SetCutToBox(c.cut);
        CaptureDevice device;
        rep.PrintToDevice(device);
        const Page& page = device.pages[0];
        ASSERT_EQ(page.items.size(), 1u);
        const Item& item = page.items[0];
        const QString printed = page.TextOf(item).toString();
        if (c.whole) {
            EXPECT_EQ(printed, c.caption);
            continue;
        }
        EXPECT_TRUE(printed.endsWith(QChar(0x2026))) << printed.toStdString();
        EXPECT_TRUE(c.caption.startsWith(printed.chopped(1)));
        const double width = Measure::Instance().Width(Font(8), printed);
        EXPECT_LE(width, 3 * 1200.0) << "inside its box";
        EXPECT_GT(width, 3 * 1200.0 - Measure::Instance().Width(Font(8), u"WW…"))
            << "as much of the text as the box holds";
        EXPECT_GE(item.x, (2 + 0.25) * 1200 - 1.0) << "not left of its box";
    }
}

TEST(Values, MemoTextWrapsBetweenWordsAndCutsWordsTooLongForALine) {
    const Font font(8);
    const double word = Measure::Instance().Width(font, u"palavra");
    struct Case {
        const char* what;
        QString text;
        double width;
        QStringList lines;
    } cases[] = {
        {"fits", "uma linha", 10 * word, {"uma linha"}},
        {"line breaks kept", "um\r\ndois\rtrês", 10 * word, {"um", "dois", "três"}},
        {"between words", "palavra palavra palavra", 2.5 * word, {"palavra palavra", "palavra"}},
        {"empty paragraph", "a\n\nb", 10 * word, {"a", "", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Measure::Instance().Wrap(font, c.text, c.width), c.lines) << c.what;

    // A word wider than the line is cut between characters; nothing is lost
    // and no line is empty, leading blanks or not.
    for (const QString& text :
         {QString("palavrapalavrapalavra fim"), QString("   palavrapalavrapalavra fim")}) {
        const QStringList lines = Measure::Instance().Wrap(font, text, 1.2 * word);
        EXPECT_GE(lines.size(), 3);
        for (const QString& line : lines) {
            EXPECT_FALSE(line.trimmed().isEmpty()) << text.toStdString();
            EXPECT_LE(Measure::Instance().Width(font, line.trimmed()), 1.2 * word + 0.01);
        }
        EXPECT_EQ(lines.join("").remove(' '), QString(text).remove(' '));
    }
}

TEST(Values, ArialIsLiberationSansWithTheSameMetrics) {
    const QFontInfo info(ToQFont(Font(10)));
    EXPECT_EQ(info.family(), "Liberation Sans");
    // Arial's advance of "0" is 0.556 em.
    EXPECT_NEAR(Measure::Instance().Width(Font(10), u"0"), 0.556 * 10 / 72 * 1200, 0.5);
}

// ------------------------------------------------------------------ bad input

TEST(BadInput, ClearErrorsNameTheComponentAndField) {
    struct Case {
        const char* what;
        std::function<void(Report&)> spoil;
        QStringList mentions;
    } cases[] = {
        {"data text on a missing field",
         [](Report& r) { r.ComponentByName<DBText>("txtPeso").SetDataField("PESO_LIQUIDO"); },
         {"txtPeso", "PESO_LIQUIDO", "Expedicao"}},
        {"group on a missing field",
         [](Report& r) { r.FindGroup("grpLinha")->SetBreakField("LINHA_X"); },
         {"grpLinha", "LINHA_X"}},
        {"sum of a missing field",
         [](Report& r) { r.ComponentByName<RunningSum>("sumGeral").SetDataField("TARA"); },
         {"sumGeral", "TARA"}},
        {"sum of a text",
         [](Report& r) { r.ComponentByName<RunningSum>("sumGeral").SetDataField("PRODUTO"); },
         {"sumGeral", "PRODUTO", "Alcatra"}},
        {"number format on a text",
         [](Report& r) { r.ComponentByName<DBText>("txtProduto").SetDisplayFormat("#,0.000"); },
         {"txtProduto", "PRODUTO", "#,0.000"}},
        {"date format on a number",
         [](Report& r) { r.ComponentByName<DBText>("txtPeso").SetDisplayFormat("dd/mm/yyyy"); },
         {"txtPeso", "PESO", "dd/mm/yyyy"}},
        {"memo on a missing field",
         [](Report& r) {
             r.Title().SetStretch(true);
             r.Title().Add<DBMemo>("memNota")->SetDataField("NOTA");
         },
         {"memNota", "NOTA"}},
    };
    for (const Case& c : cases) {
        GroupedReport g;
        c.spoil(g.rep);
        CaptureDevice device;
        try {
            g.rep.PrintToDevice(device);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EReportError& e) {
            for (const QString& m : c.mentions)
                EXPECT_TRUE(e.Message().contains(m))
                    << c.what << ": " << e.Message().toStdString() << " lacks " << m.toStdString();
        }
        EXPECT_TRUE(device.cancelled) << c.what;
        EXPECT_FALSE(device.ended) << c.what;
    }
}

TEST(BadInput, ImageThatIsNotABitmapPrintsAsAnEmptyPicture) {
    Report rep;
    rep.Title().SetHeight(0.6);
    auto* logo = rep.Title().Add<Image>("ppImage1");
    logo->SetBounds(0, 0, 1.4, 0.5);
    AddLabel(rep.Title(), "lbl", "Título", 2, 0);
    EXPECT_FALSE(logo->LoadFromData("GIF89a? não é imagem"));
    EXPECT_TRUE(logo->Picture().isNull());
    EXPECT_FALSE(logo->LoadFromData(QByteArray()));
    CaptureDevice device;
    rep.PrintToDevice(device);
    EXPECT_EQ(device.Lines(0), QStringList{"Título"});
    for (const Item& item : device.pages[0].items)
        EXPECT_NE(item.kind, Item::Picture);

    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    ASSERT_TRUE(logo->LoadFromData(png));
    CaptureDevice withLogo;
    rep.PrintToDevice(withLogo);
    int pictures = 0;
    for (const Item& item : withLogo.pages[0].items)
        if (item.kind == Item::Picture) {
            ++pictures;
            EXPECT_EQ(item.w, int(1.4 * 1200)) << "stretched into its box";
        }
    EXPECT_EQ(pictures, 1);
}

TEST(BadInput, UnknownDeviceAndScreenWithoutViewerAreErrors) {
    Report rep;
    rep.SetDeviceType("Fax");
    EXPECT_THROW(rep.PrintToDevices(), EReportError);
    rep.SetDeviceType("Screen");
    EXPECT_THROW(rep.PrintToDevices(), EReportError);
    rep.SetDeviceType("Text");
    EXPECT_THROW(rep.PrintToDevices(), EReportError) << "no file name";
}

} // namespace
