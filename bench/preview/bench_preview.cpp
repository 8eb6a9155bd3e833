// The preview of a report of about 5,000 pages: how soon its first page is on
// the screen beside how long the whole report takes, how little the viewer
// holds for the pages that are not shown, and how many thumbnails are drawn
// when the pane scrolls. BENCH_ROWS=n runs a smaller report for a quick look.
#include "AnalyticReport.h"
#include "BenchSupport.h"
#include "core/FormatSettings.h"
#include "report/Thumbnails.h"
#include "report/Viewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <malloc.h>

using namespace report;
using namespace analytic;

namespace {

// About 5,000 pages of the synthetic analytic report.
const int kRows =
    qEnvironmentVariableIsSet("BENCH_ROWS") ? qEnvironmentVariableIntValue("BENCH_ROWS") : 240000;

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Heap in use by this process, in bytes.
double heapInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}

// Notes when the page on the screen was first painted.
class TimedViewer : public Viewer {
public:
    Clock::time_point start;
    double firstPaint = -1;

protected:
    void paintEvent(QPaintEvent* event) override {
        Viewer::paintEvent(event);
        if (firstPaint < 0 && PageCount() > 0)
            firstPaint = since(start);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GlobalFormatSettings() = FormatSettings::BrazilianPortuguese();

    MemoryPipeline data = makeData(kRows);
    const QImage logo = makeLogo();
    Report rep;
    buildReport(rep, data, logo);

    QWidget window;
    auto* viewer = new TimedViewer;
    auto* pane = new ThumbnailPane(viewer);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(pane);
    layout->addWidget(viewer, 1);
    window.resize(1200, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    viewer->SetReport(&rep);
    rep.SetDeviceType(QString::fromLatin1(dtScreen));

    // A first run warms fonts and caches; the second is measured.
    rep.PrintToDevices();
    viewer->Clear();
    malloc_trim(0);
    QCoreApplication::processEvents();
    const double heapBefore = heapInUse();
    viewer->firstPaint = -1;
    viewer->start = Clock::now();
    rep.PrintToDevices();
    const double whole = since(viewer->start);
    QCoreApplication::processEvents();
    const int pages = viewer->PageCount();
    const double heapAfter = heapInUse();
    const double perPage = (heapAfter - heapBefore) / std::max(1, pages);

    // Through the report as a reader does: the last page, then back to the
    // middle; the thumbnails scrolled there.
    auto start = Clock::now();
    viewer->LastPage();
    QCoreApplication::processEvents();
    const double toLast = since(start);
    const int drawnBefore = pane->DrawnCount();
    QScrollBar* bar = pane->verticalScrollBar();
    for (int step = 0; step < 20; ++step) {
        bar->setValue(bar->maximum() / 2 + step * bar->pageStep() / 4);
        QCoreApplication::processEvents();
    }
    const int drawn = pane->DrawnCount() - drawnBefore;
    const bool thumbnailsInView = drawn <= 40;

    std::printf("rows: %d, pages: %d\n", kRows, pages);
    std::printf("first page on the screen: %.3f s; whole report: %.2f s (%.1f%%)\n",
                viewer->firstPaint, whole, 100 * viewer->firstPaint / whole);
    std::printf("heap held by the viewer: %.0f KiB for %d pages, %.2f KiB per page\n",
                (heapAfter - heapBefore) / 1024, pages, perPage / 1024);
    std::printf("to the last page: %.3f s\n", toLast);
    std::printf("thumbnails drawn while scrolling the pane through 20 positions: %d\n", drawn);

    char figure[96];
    std::snprintf(figure, sizeof figure, "%.2f KiB per page held", perPage / 1024);
    const bool memoryOk = perPage <= 4 * 1024;
    bench::Verdict("preview-memory", figure, "≤ 4 KiB per page not on screen");
    std::snprintf(figure, sizeof figure, "first page %.3f s of %.2f s", viewer->firstPaint, whole);
    const bool firstOk =
        viewer->firstPaint >= 0 && viewer->firstPaint <= 0.5 && viewer->firstPaint <= whole / 20;
    bench::Verdict("preview", figure, "first page ≤ 0.5 s and ≤ 5% of the whole report");
    return pages > 0 && memoryOk && firstOk && thumbnailsInView ? 0 : 1;
}
