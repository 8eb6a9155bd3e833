#pragma once

#include "report/Devices.h"
#include "report/Page_p.h"
#include "report/Report.h"

#include <QString>
#include <QStringList>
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

// Orders, product lines and weights: 3 orders (10, 20, 30), order 10 with two
// lines, weights chosen so that totals are easy to read.
report::MemoryPipeline Shipments();

} // namespace fixtures
