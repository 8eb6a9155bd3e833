// The page viewer: rendering into it, navigation, zoom, scroll box, printing.
#include "ReportFixtures.h"
#include "ScriptedModal.h"
#include "report/Viewer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace report;

namespace {

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(900, 700);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        viewer = new Viewer(&window);
        layout->addWidget(viewer);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        viewer->SetReport(&s.report);
        s.report.SetDeviceType("Screen");
    }
    void render() {
        s.report.PrintToDevices();
        ASSERT_GE(viewer->PageCount(), 4);
    }

    ShippingReport s{6, 3, 8, 30};
    QWidget window;
    Viewer* viewer = nullptr;
};

TEST_F(ViewerTest, RenderingFillsTheViewerAndShowsTheFirstPage) {
    QSignalSpy pageChanges(viewer, &Viewer::PageChange);
    QSignalSpy statusChanges(viewer, &Viewer::StatusChange);
    EXPECT_EQ(s.report.AttachedViewer(), viewer);
    render();
    EXPECT_EQ(viewer->PageCount(), s.report.PageCount());
    EXPECT_EQ(viewer->AbsolutePageNo(), 1);
    EXPECT_EQ(viewer->Status(), QString("Página 1 de %1").arg(viewer->PageCount()));
    EXPECT_GE(pageChanges.count(), 1);
    EXPECT_GE(statusChanges.count(), 2) << "progress, then the page";
}

TEST_F(ViewerTest, NavigationStaysWithinThePages) {
    render();
    const int last = viewer->PageCount();
    struct Step {
        const char* what;
        std::function<void()> go;
        int page;
    } steps[] = {
        {"next", [&] { viewer->NextPage(); }, 2},
        {"next", [&] { viewer->NextPage(); }, 3},
        {"last", [&] { viewer->LastPage(); }, last},
        {"next at the end", [&] { viewer->NextPage(); }, last},
        {"prior", [&] { viewer->PriorPage(); }, last - 1},
        {"first", [&] { viewer->FirstPage(); }, 1},
        {"prior at the start", [&] { viewer->PriorPage(); }, 1},
        {"go to 3", [&] { viewer->GotoPage(3); }, 3},
        {"go beyond the end", [&] { viewer->GotoPage(99); }, last},
        {"go to 0", [&] { viewer->GotoPage(0); }, 1},
        {"go to -5", [&] { viewer->GotoPage(-5); }, 1},
    };
    for (const Step& step : steps) {
        QSignalSpy changes(viewer, &Viewer::PageChange);
        step.go();
        EXPECT_EQ(viewer->AbsolutePageNo(), step.page) << step.what;
        EXPECT_EQ(changes.count(), 1) << step.what << ": the page field must follow";
        EXPECT_EQ(viewer->Status(), QString("Página %1 de %2").arg(step.page).arg(last))
            << step.what;
    }
}

TEST_F(ViewerTest, ZoomSettingsAndPercentages) {
    render();
    ScrollBox& box = viewer->GetScrollBox();
    EXPECT_EQ(viewer->GetZoomSetting(), zsPageWidth);
    EXPECT_EQ(viewer->ZoomPercentage(), 100);
    EXPECT_NEAR(viewer->PageSizePixels().width(), box.ClientWidth() - 60, 1);
    EXPECT_GT(box.VertScrollBar().Range(), box.ClientHeight()) << "a page is taller than wide";

    viewer->SetZoomSetting(zsWholePage);
    const QSize whole = viewer->PageSizePixels();
    EXPECT_LE(whole.width(), box.ClientWidth() - 60 + 1);
    EXPECT_NEAR(whole.height(), box.ClientHeight() - 60, 1);
    EXPECT_EQ(box.VertScrollBar().Range(), box.ClientHeight()) << "nothing to scroll";

    viewer->SetZoomPercentage(100);
    EXPECT_EQ(viewer->GetZoomSetting(), zsPercentage);
    const int dpi = viewer->viewport()->logicalDpiX();
    const QSize full = viewer->PageSizePixels();
    EXPECT_NEAR(full.width(), 210 / 25.4 * dpi, 1);
    viewer->SetZoomPercentage(50);
    EXPECT_NEAR(viewer->PageSizePixels().width(), full.width() / 2.0, 1);
    EXPECT_EQ(viewer->ZoomPercentage(), 50);
}

TEST_F(ViewerTest, ScrollBoxPositionRunsFromTopToRangeMinusClient) {
    render();
    ScrollBar& v = viewer->GetScrollBox().VertScrollBar();
    const int bottom = v.Range() - viewer->GetScrollBox().ClientHeight();
    ASSERT_GT(bottom, 0);
    EXPECT_GT(v.Increment(), 0);
    v.SetPosition(bottom + 500);
    EXPECT_EQ(v.Position(), bottom);
    v.SetPosition(-3);
    EXPECT_EQ(v.Position(), 0);
    v.SetPosition(bottom);
    viewer->NextPage();
    EXPECT_EQ(v.Position(), 0) << "a new page shows from its top";
    ScrollBar& h = viewer->GetScrollBox().HorzScrollBar();
    EXPECT_EQ(h.Range(), viewer->GetScrollBox().ClientWidth()) << "page width: nothing to scroll";
    viewer->SetZoomPercentage(150);
    EXPECT_GT(h.Range(), viewer->GetScrollBox().ClientWidth());
}

TEST_F(ViewerTest, PaintsThePageOnItsBackground) {
    render();
    viewer->SetZoomSetting(zsWholePage);
    const QImage shot = viewer->viewport()->grab().toImage();
    const fixtures::ScreenshotFolder shots;
    EXPECT_TRUE(shot.save(shots.FilePath("report-viewer.png")));
    const QSize page = viewer->PageSizePixels();
    const int left = (shot.width() - page.width()) / 2;
    EXPECT_EQ(shot.pixel(5, 5), viewer->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(shot.pixel(left + page.width() - 3, 30 + page.height() / 2),
              viewer->palette().color(QPalette::Base).rgb());
    int ink = 0;
    for (int y = 30; y < 30 + page.height(); ++y)
        for (int x = left; x < left + page.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                ++ink;
    EXPECT_GT(ink, 500) << "texts and lines are drawn";
}

TEST_F(ViewerTest, FailedRenderingLeavesNoPagesAndSaysSo) {
    s.report.Summary().BeforePrint = [] { throw EReportError("sem dados"); };
    EXPECT_THROW(s.report.PrintToDevices(), EReportError);
    EXPECT_EQ(viewer->PageCount(), 0);
    EXPECT_EQ(viewer->AbsolutePageNo(), 0);
    EXPECT_EQ(viewer->Status(), "O relatório não pôde ser gerado.");
    viewer->NextPage(); // nothing to show, nothing breaks
    EXPECT_EQ(viewer->AbsolutePageNo(), 0);
}

TEST_F(ViewerTest, PrintsTheCurrentPageToAFile) {
    render();
    viewer->GotoPage(2);
    QTemporaryDir dir;
    const QString out = dir.filePath("pagina.pdf");
    ScriptedModal modal;
    modal.OnNextModal([&](ui::Form& f) {
        f.findChild<QCheckBox*>("cbArquivo")->setChecked(true);
        f.findChild<QLineEdit*>("edtArquivo")->setText(out);
        f.findChild<QRadioButton*>("rbAtual")->setChecked(true);
        f.findChild<QPushButton*>("btnOK")->click();
    });
    EXPECT_TRUE(viewer->Print());
    QProcess p;
    p.start("pdftotext", {out, "-"});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(text.count('\f'), 1);
    EXPECT_TRUE(text.contains(QString("Página 2 de %1").arg(viewer->PageCount())));

    modal.OnNextModal([](ui::Form& f) { f.findChild<QPushButton*>("btnCancelar")->click(); });
    EXPECT_FALSE(viewer->Print());
}

TEST(ViewerLifetime, ReportAndViewerMayGoInEitherOrder) {
    ShippingReport s(1, 1, 1);
    {
        Viewer viewer;
        viewer.SetReport(&s.report);
    }
    EXPECT_EQ(s.report.AttachedViewer(), nullptr);
    s.report.SetDeviceType("Screen");
    EXPECT_THROW(s.report.PrintToDevices(), EReportError);

    Viewer viewer;
    {
        Report rep;
        viewer.SetReport(&rep);
        rep.SetDeviceType("Screen");
        rep.PrintToDevices();
        EXPECT_EQ(viewer.PageCount(), 1);
    }
    EXPECT_EQ(viewer.GetReport(), nullptr);
    EXPECT_EQ(viewer.PageCount(), 1) << "the pages stay to be looked at";

    // A second viewer takes the report over.
    Viewer other;
    viewer.SetReport(&s.report);
    other.SetReport(&s.report);
    EXPECT_EQ(s.report.AttachedViewer(), &other);
    EXPECT_EQ(viewer.GetReport(), nullptr);

    // A viewer that goes away while its pages arrive stops the run.
    ShippingReport big(6, 3, 8, 30);
    auto* gone = new Viewer;
    gone->SetReport(&big.report);
    big.report.SetDeviceType("Screen");
    int details = 0;
    big.report.Detail().BeforePrint = [&] {
        if (++details == 40)
            delete gone;
    };
    EXPECT_THROW(big.report.PrintToDevices(), EAbort);
    EXPECT_LT(details, 6 * 3 * 8);
    EXPECT_EQ(big.report.AttachedViewer(), nullptr);
}

} // namespace
