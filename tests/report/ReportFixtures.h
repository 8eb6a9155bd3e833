#pragma once

#include "report/Devices.h"
#include "report/Page_p.h"
#include "report/Report.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace fixtures {

// Keeps every page of a run, for checks on where things print.
class CaptureDevice : public report::Device {
public:
    void StartJob(const QPageLayout&) override { pages.clear(); }
    void ReceivePage(const report::Page& page) override { pages.push_back(page); }
    void EndJob() override { ended = true; }
    void CancelJob() override { cancelled = true; }

    // Top of the first text equal to `text` on the page, in inches; -1 if absent.
    double TopOf(int page, const QString& text) const;
    double LeftOf(int page, const QString& text) const;
    // Texts of a page in reading order, one string per line, items joined by a tab.
    QStringList Lines(int page) const;

    std::vector<report::Page> pages;
    bool ended = false;
    bool cancelled = false;
};

// Runs the report on a text device and returns its pages.
QStringList TextPages(report::Report& report);
// All lines of all pages.
QStringList AllLines(report::Report& report);

report::Label* AddLabel(report::Container& band, const QString& name, const QString& caption,
                        double left, double top, double width = 1.5, double height = 0.17);
report::DBText* AddField(report::Container& band, const QString& name, const QString& field,
                         double left, double top, double width = 1.0, double height = 0.17);

// Orders, product lines and weights: order 10 with two lines, order 20 on the
// same line as the last line of order 10, order 30 on a third.
//   10 Bovinos Alcatra 1.5 | 10 Bovinos Picanha 2.0 | 10 Suínos Lombo 0.25
//   20 Suínos Pernil 1000  | 30 Aves Peito 3.0       | 30 Aves Coxa 4.0
report::MemoryPipeline Shipments();

// Margins that leave `body` inches between the top and bottom margins of an A4
// page, so tests can count rows per page.
void SetBodyHeight(report::Report& report, double body);

} // namespace fixtures

namespace fixtures {

// A shipping-like layout: logo, right-aligned title, filter lines, order and
// product-line groups with totals, detail columns, a slaughter-lot sub-report in
// the summary, and a footer with print time and "page n of m".
struct ShippingReport {
    explicit ShippingReport(int orders = 3, int linesPerOrder = 2, int boxesPerLine = 3,
                            int lots = 4);
    report::MemoryPipeline boxes;
    report::MemoryPipeline lots;
    report::Report report;
    double totalWeight = 0;
};

// Where a test's pictures go: the folder EXPEDICAO_SCREENSHOT_DIR names, for a
// person to look at, else a temporary folder that goes with the test.
class ScreenshotFolder {
public:
    ScreenshotFolder();
    QString FilePath(const QString& name) const;

private:
    QTemporaryDir temporary_;
    QString folder_;
};

} // namespace fixtures
