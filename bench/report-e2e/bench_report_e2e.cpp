// The whole road of a shipping report, from a filled panel to a finished PDF:
// the analytic report (version 1) of every box of company 1 in a
// 100,000-box sample (a movement range spanning the whole sample), run as the
// command line and the window run it (the road, the layouts and their
// switches, the PDF device), against a floor in the same run: the same
// translated statements stepped with bare SQLite, their rows kept in plain
// structs, and the same texts, lines and logo at the same places drawn with
// plain QPdfWriter calls. Both sides must print the same number of pages and
// the same totals.
//
// Each side runs in a child process of its own, alternating, best of two,
// timed on the processor time of its work (a shared machine does not inflate
// it). The road's peak resident memory is read at 100,000 and at 300,000
// boxes.
//
// Goals: road / floor <= 1.3x; the road's peak <= 150 MB at 100,000 boxes,
// and at 300,000 boxes no more than 15% above that. BENCH_BOXES=n runs
// samples of n and 3n boxes for a quick look.
#include "RoadAndFloor.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

using bench::Outcome;

QString sample(const QString& folder, qint64 boxes) {
    const QString path = QStringLiteral("%1/sample-%2.db").arg(folder).arg(boxes);
    oracle::server::SampleOptions options;
    options.path = path;
    options.boxes = boxes;
    options.seed = 1;
    options.userPassword = bench::kSamplePassword;
    options.rolePassword = QStringLiteral("KORVUDEMO");
    options.overwrite = true;
    oracle::server::GenerateSampleDatabase(options);
    return path;
}

} // namespace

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
                                 : 100000;
        QTemporaryDir dir;
        const QString small = sample(dir.path(), boxes);
        const QString big = sample(dir.path(), 3 * boxes);
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));

        Outcome road, floor;
        road.cpu = floor.cpu = 1e300;
        bool same = true;
        for (int round = 0; round < 2; ++round) {
            const Outcome r = bench::RunSide(QStringLiteral("road"), small, pdf);
            const Outcome f = bench::RunSide(QStringLiteral("floor"), small, pdf);
            if (!r.ok || !f.ok)
                return 1;
            std::printf("round %d: road %.2f s (%d pages, %.0f MB), floor %.2f s (%d pages)\n",
                        round + 1, r.cpu, r.pages, r.peak, f.cpu, f.pages);
            std::fflush(stdout);
            same = same && r.pages == f.pages && r.totals == f.totals;
            if (r.pages != f.pages || r.totals != f.totals)
                std::printf("the two sides differ: road %d pages, totals %s; floor %d pages, "
                            "totals %s\n",
                            r.pages, r.totals.toUtf8().constData(), f.pages,
                            f.totals.toUtf8().constData());
            if (r.cpu < road.cpu)
                road = r;
            if (f.cpu < floor.cpu)
                floor = f;
        }
        const Outcome large = bench::RunSide(QStringLiteral("road"), big, pdf);
        if (!large.ok)
            return 1;
        const double growth = (large.peak / road.peak - 1) * 100;
        std::printf("boxes: %lld; pages %d; totals %s\n", static_cast<long long>(boxes), road.pages,
                    road.totals.toUtf8().constData());
        std::printf("road:  %.2f s processor, %.0f pages/s, peak %.0f MB\n", road.cpu,
                    road.pages / road.cpu, road.peak);
        std::printf("floor: %.2f s processor, %.0f pages/s\n", floor.cpu, floor.pages / floor.cpu);
        std::printf("road at %lld boxes: %d pages, peak %.0f MB (%+.1f%%)\n",
                    static_cast<long long>(3 * boxes), large.pages, large.peak, growth);
        std::printf("same pages and totals on both sides: %s\n", same ? "yes" : "NO");

        const double ratio = road.cpu / floor.cpu;
        const bool memoryOk = road.peak <= 150 && growth <= 15;
        char figure[96];
        std::snprintf(figure, sizeof figure, "%.0f MB, %+.1f%% at %lld boxes", road.peak, growth,
                      static_cast<long long>(3 * boxes));
        bench::Verdict("report-e2e-memory", figure, "≤ 150 MB, ≤ +15%");
        std::snprintf(figure, sizeof figure, "%.2fx", ratio);
        bench::Verdict("report-e2e", figure, "≤ 1.3x");
        return same && memoryOk && ratio <= 1.3 ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "report-e2e: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
