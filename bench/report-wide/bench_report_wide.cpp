// A report as wide as the database: the analytic report (version 1) of every
// box of company 1 in the 1,000,000-box sample, from the panel to a finished
// PDF on the road the window and the command line use (ShippingReportRoad::Run,
// then the layouts and the PDF device), against a floor in the same run: the
// same translated statements stepped with bare SQLite and their texts written
// with plain QPdfWriter calls (see RoadAndFloor.h). Both sides must print the
// same pages and totals.
//
// Each side runs once in a child process of its own, timed on the processor
// time of its work. The road's peak resident memory is read at 1,000,000 boxes
// and, on the same whole-sample report, at 100,000 boxes.
//
// Goals: road / floor <= 1.3x; the road's peak <= 200 MB at 1,000,000 boxes
// and no more than twice its peak at 100,000. The samples are kept under
// samples/ beside the binaries; BENCH_BOXES=n measures n and n/10 boxes.
#include "RoadAndFloor.h"

#include <QGuiApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    GlobalFormatSettings() = FormatSettings::BrazilianPortuguese();
    try {
        if (const int child = bench::RunChild(argc, argv); child >= 0)
            return child;

        const qint64 boxes = qEnvironmentVariableIsSet("BENCH_BOXES")
                                 ? qEnvironmentVariableIntValue("BENCH_BOXES")
                                 : 1000000;
        oracle::server::InstallStandIn();
        const QString big = bench::SamplePath(boxes);
        const QString small = bench::SamplePath(boxes / 10);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));

        const bench::Outcome road = bench::RunSide(QStringLiteral("road"), big, pdf);
        const bench::Outcome floor = bench::RunSide(QStringLiteral("floor"), big, pdf);
        const bench::Outcome smaller = bench::RunSide(QStringLiteral("road"), small, pdf);
        if (!road.ok || !floor.ok || !smaller.ok)
            return 1;
        const bool same = road.pages == floor.pages && road.totals == floor.totals;
        std::printf("boxes: %lld; pages %d; totals %s\n", static_cast<long long>(boxes), road.pages,
                    road.totals.toUtf8().constData());
        std::printf("road:  %.2f s processor, %.0f pages/s, peak %.0f MB\n", road.cpu,
                    road.pages / road.cpu, road.peak);
        std::printf("floor: %.2f s processor, %.0f pages/s, peak %.0f MB\n", floor.cpu,
                    floor.pages / floor.cpu, floor.peak);
        std::printf("road at %lld boxes: %d pages, %.2f s, peak %.0f MB\n",
                    static_cast<long long>(boxes / 10), smaller.pages, smaller.cpu, smaller.peak);
        if (!same)
            std::printf(
                "the two sides differ: road %d pages, totals %s; floor %d pages, totals %s\n",
                road.pages, road.totals.toUtf8().constData(), floor.pages,
                floor.totals.toUtf8().constData());
        std::printf("same pages and totals on both sides: %s\n", same ? "yes" : "NO");

        const double ratio = road.cpu / floor.cpu;
        const double growth = road.peak / smaller.peak;
        const bool memoryOk = road.peak <= 200 && growth <= 2;
        char figure[128];
        std::snprintf(figure, sizeof figure, "%.2fx, peak %.0f MB = %.2fx the %lld-box peak", ratio,
                      road.peak, growth, static_cast<long long>(boxes / 10));
        bench::Verdict("report-wide", figure, "≤ 1.3x, ≤ 200 MB, ≤ 2x");
        return same && memoryOk && ratio <= 1.3 ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "report-wide: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
