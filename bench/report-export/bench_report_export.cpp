// The spreadsheet exports of one report: the analytic report (version 1) of
// every box of company 1 in a 300,000-box sample, written as XLSX and as CSV
// from the same rows, each side in a child process of its own (alternating,
// best of two), timed on the processor time of the export itself (the report's
// road before it is the same on both sides and not counted). Both sides must
// write the same number of rows.
//
// Goals: XLSX / CSV <= 1.3x; the XLSX side's peak resident memory <= 100 MB.
// BENCH_BOXES=n runs a sample of n boxes for a quick look.
#include "BenchSupport.h"
#include "ShippingExport.h"
#include "ShippingLayouts.h"
#include "ShippingQueries.h"
#include "ShippingReportRoad.h"
#include "ShippingSample.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "oracle/server/ServerRoutines.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Outcome {
    qint64 rows = 0;
    double cpu = 0;
    double peak = 0;
    qint64 bytes = 0;
    bool ok = false;
};

// One side: the road to an open report, then its rows to `out`.
int runChild(const QString& side, const QString& path, const QString& out) {
    oracle::server::InstallStandIn();
    db::TDatabase database;
    bench::OpenSample(database, QStringLiteral("Data_Base"), path);
    ShippingPanelState state = bench::WholeSamplePanel();
    state.filtroDigitacaoPedido = CarregaFiltroDigitacaoPedido(1);
    state.empresa = RazaoSocialNaLista(state.version, 1);
    PreencheNomes(state);

    db::TQuery main;
    db::TQuery summary;
    main.SetDatabaseName(QStringLiteral("Data_Base"));
    summary.SetDatabaseName(QStringLiteral("Data_Base"));
    main.SetUniDirectional(true); // one walk, as the command line writes a file
    ShippingLayouts layouts(state.version, main, summary);
    const ShippingReportRoad::Result r = ShippingReportRoad::Run(state, main, summary);
    if (r.outcome != ShippingReportRoad::Outcome::Ready) {
        std::fprintf(stderr, "report-export: the report is empty or refused\n");
        return 1;
    }
    layouts.AplicaChaves(state);
    const double start = bench::CpuSeconds();
    const qint64 rows = side == QLatin1String("xlsx")
                            ? ExportaXlsx(layouts, r.choice.layout, main, summary, out)
                            : ExportaCsv(layouts, r.choice.layout, main, out);
    const double cpu = bench::CpuSeconds() - start;
    std::printf("RESULT\t%lld\t%.3f\t%.1f\t%lld\n", static_cast<long long>(rows), cpu,
                bench::PeakResidentMiB(), static_cast<long long>(QFileInfo(out).size()));
    std::fflush(stdout);
    return 0;
}

Outcome runSide(const QString& side, const QString& db, const QString& out) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
            {QStringLiteral("--child"), side, db, out});
    Outcome o;
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "report-export: the %s side failed\n", side.toUtf8().constData());
        return o;
    }
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const QStringList f = line.split('\t');
        if (f.size() == 5 && f[0] == QLatin1String("RESULT")) {
            o.rows = f[1].toLongLong();
            o.cpu = f[2].toDouble();
            o.peak = f[3].toDouble();
            o.bytes = f[4].toLongLong();
            o.ok = true;
        }
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    GlobalFormatSettings() = FormatSettings::BrazilianPortuguese();
    try {
        if (argc == 5 && QLatin1String(argv[1]) == QLatin1String("--child"))
            return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]));

        const qint64 boxes = qEnvironmentVariableIsSet("BENCH_BOXES")
                                 ? qEnvironmentVariableIntValue("BENCH_BOXES")
                                 : 300000;
        const QString sample = bench::SamplePath(boxes);
        QTemporaryDir dir;
        const QString xlsxFile = dir.filePath(QStringLiteral("out.xlsx"));
        const QString csvFile = dir.filePath(QStringLiteral("out.csv"));

        Outcome xlsx, csv;
        xlsx.cpu = csv.cpu = 1e300;
        bool same = true;
        for (int round = 0; round < 2; ++round) {
            const Outcome x = runSide(QStringLiteral("xlsx"), sample, xlsxFile);
            const Outcome c = runSide(QStringLiteral("csv"), sample, csvFile);
            if (!x.ok || !c.ok)
                return 1;
            std::printf("round %d: xlsx %.2f s (%lld rows, %.0f MB peak, %.1f MB file), "
                        "csv %.2f s (%lld rows, %.0f MB peak, %.1f MB file)\n",
                        round + 1, x.cpu, static_cast<long long>(x.rows), x.peak,
                        x.bytes / 1048576.0, c.cpu, static_cast<long long>(c.rows), c.peak,
                        c.bytes / 1048576.0);
            std::fflush(stdout);
            same = same && x.rows == c.rows && x.rows > 0;
            if (x.cpu < xlsx.cpu)
                xlsx = x;
            if (c.cpu < csv.cpu)
                csv = c;
            // The peak is the worst seen, not the best.
            xlsx.peak = std::max(xlsx.peak, x.peak);
        }
        std::printf("boxes: %lld; rows %lld\n", static_cast<long long>(boxes),
                    static_cast<long long>(xlsx.rows));
        std::printf("same rows on both sides: %s\n", same ? "yes" : "NO");

        const double ratio = xlsx.cpu / csv.cpu;
        char figure[96];
        std::snprintf(figure, sizeof figure, "%.0f MB at %lld rows", xlsx.peak,
                      static_cast<long long>(xlsx.rows));
        bench::Verdict("report-export-memory", figure, "≤ 100 MB");
        std::snprintf(figure, sizeof figure, "%.2fx", ratio);
        bench::Verdict("report-export", figure, "≤ 1.3x");
        return same && xlsx.peak <= 100 && ratio <= 1.3 ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "report-export: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
