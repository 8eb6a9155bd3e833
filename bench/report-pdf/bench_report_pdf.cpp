// A 100,000-row report grouped on four levels, with totals, to PDF: the engine
// against a floor program that writes the same texts and lines with QPainter
// and nothing else, in the same run. Then the same report held by the viewer,
// for memory. BENCH_ROWS=n runs a smaller report for a quick look.
#include "AnalyticReport.h"
#include "BenchSupport.h"
#include "core/FormatSettings.h"
#include "report/Devices.h"
#include "report/Report.h"
#include "report/Viewer.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <string>

using namespace report;
using namespace analytic;

namespace {

const int kRows =
    qEnvironmentVariableIsSet("BENCH_ROWS") ? qEnvironmentVariableIntValue("BENCH_ROWS") : 100000;

// ------------------------------------------------------------------ floor

int dots(double inches) {
    return static_cast<int>(inches * 1200 + 0.5);
}

// The same report written straight to the PDF: fixed band heights, the same
// break rules, the same texts at the same places. Pages are counted first with
// arithmetic only, for "Página n de m".
class Floor {
public:
    Floor(const MemoryPipeline& data, const QImage& logo, QDateTime when)
        : data_(data), logo_(logo), when_(std::move(when)) {}

    int Run(const QString& file) {
        drawing_ = false;
        total_ = walk();
        QPdfWriter writer(file);
        writer.setResolution(1200);
        QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        layout.setMode(QPageLayout::FullPageMode);
        writer.setPageLayout(layout);
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        painter_ = &painter;
        writer_ = &writer;
        drawing_ = true;
        const int pages = walk();
        painter.end();
        return pages;
    }

private:
    struct FontSlot {
        QFont font;
        double ascent;
        QFontMetricsF metrics;
    };

    const FontSlot& font(double size, int style) {
        for (auto& [key, slot] : fonts_)
            if (key.first == size && key.second == style)
                return slot;
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(size);
        f.setBold(style & Font::Bold);
        f.setItalic(style & Font::Italic);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        QFontMetricsF fm(f, writer_);
        fonts_.push_back({{size, style}, FontSlot{f, fm.ascent(), fm}});
        return fonts_.back().second;
    }

    void text(const QString& s, double left, double top, double width, double size, int style,
              Alignment align = Alignment::Left) {
        if (!drawing_ || s.isEmpty())
            return;
        const FontSlot& slot = font(size, style);
        if (&slot != current_) {
            painter_->setFont(slot.font);
            current_ = &slot;
        }
        double x = x0_ + dots(left);
        if (align == Alignment::Right)
            x = x0_ + dots(left) + dots(width) - slot.metrics.horizontalAdvance(s);
        painter_->drawText(QPointF(x, y_ + dots(top) + slot.ascent), s);
    }

    void rule(double left, double top, double width) {
        if (!drawing_)
            return;
        const int weight = dots(0.75 / 72);
        QPen pen(Qt::black, weight);
        pen.setCapStyle(Qt::FlatCap);
        painter_->setPen(pen);
        painter_->drawLine(QPointF(x0_ + dots(left), y_ + dots(top) + weight / 2),
                           QPointF(x0_ + dots(left) + dots(width), y_ + dots(top) + weight / 2));
        painter_->setPen(Qt::black);
    }

    void band(double height) {
        if (y_ + dots(height) > bodyBottom_ && y_ > bodyTop_)
            newPage();
    }

    void startPage() {
        ++page_;
        y_ = margin_;
        if (drawing_) {
            if (page_ > 1)
                writer_->newPage();
            painter_->drawImage(QRectF(x0_, y_, dots(1.437), dots(0.52)), logo_);
        }
        text(QStringLiteral("Conferência de Expedição - Analítico"), 3.0, 0, 4.7, 14, Font::Bold,
             Alignment::Right);
        rule(0, 0.56, 7.7);
        for (int i = 0; i < kFilterCaptions.size(); ++i) {
            text(kFilterCaptions[i], 0, 0.6 + i * 0.1, 0.8, 7, Font::Italic, Alignment::Right);
            text(kFilterValues[i], 0.85, 0.6 + i * 0.1, 3, 7, Font::Italic);
        }
        y_ += dots(kHeader);
        bodyTop_ = y_;
    }

    void endPage() {
        y_ = bodyBottom_;
        rule(0, 0.01, 7.7);
        text(QStringLiteral("QUENFORT - Software"), 0, 0.05, 2, 8, 0);
        text(QStringLiteral("Usuário: EXPEDICAO"), 2.8, 0.05, 2, 8, 0);
        if (drawing_) {
            text(FormatDateTime(QStringLiteral("DD/MM/YYYY HH:NN"), when_), 5.0, 0.05, 1.3, 8, 0);
            text(QStringLiteral("Página %1 de %2").arg(page_).arg(total_), 6.3, 0.05, 1.4, 8, 0,
                 Alignment::Right);
        }
    }

    void newPage() {
        endPage();
        startPage();
    }

    void sums(const double (&values)[4], int style) {
        for (int i = 0; i < 4; ++i)
            text(FormatFloat(kTotals[i].format, values[i]), kTotals[i].left, 0.04, kTotals[i].width,
                 7, style, Alignment::Right);
    }

    void footer(const char* caption, double height, bool withRule, double (&values)[4]) {
        band(height);
        if (withRule)
            rule(3.8, 0.01, 2.4);
        text(QString::fromUtf8(caption), 1.5, 0.04, 2.2, 7, Font::Bold, Alignment::Right);
        sums(values, 0);
        y_ += dots(height);
        for (double& v : values)
            v = 0;
    }

    int walk() {
        page_ = 0;
        current_ = nullptr;
        margin_ = static_cast<int>(6.35 / 25.4 * 1200 + 0.5);
        x0_ = margin_;
        bodyBottom_ = static_cast<int>(297 / 25.4 * 1200 + 0.5) - margin_ - dots(kFooter);
        startPage();
        double dateSum[4] = {}, lineSum[4] = {}, orderSum[4] = {}, all[4] = {};
        const int rows = data_.RowCount();
        const int breakFields[] = {PEDIDO, LINHA, COD, PRODUCAO};
        int level = 0;
        for (int row = 0; row < rows; ++row) {
            if (level <= 0) {
                band(kOrderHead);
                rule(0, 0.02, 7.7);
                text(QStringLiteral("Pedido:"), 0, 0.06, 0.6, 9, Font::Bold);
                if (drawing_)
                    text(data_.DisplayText(row, PEDIDO), 0.65, 0.06, 0.8, 9, Font::Bold);
                text(QStringLiteral("Cliente:"), 0, 0.22, 0.6, 9, Font::Bold);
                if (drawing_)
                    text(data_.DisplayText(row, CLIENTE), 0.65, 0.22, 4, 9, Font::Bold);
                y_ += dots(kOrderHead);
            }
            if (level <= 1) {
                band(kLineHead);
                text(QStringLiteral("Linha:"), 0, 0.04, 0.5, 9, Font::Italic);
                if (drawing_)
                    text(data_.DisplayText(row, LINHA), 0.55, 0.04, 3, 9,
                         Font::Bold | Font::Italic);
                rule(0, 0.22, 7.7);
                rule(0, 0.41, 7.7);
                for (const Column& col : kColumns)
                    text(QString::fromUtf8(col.heading), col.left, 0.25, col.width, 7, 0,
                         col.align);
                y_ += dots(kLineHead);
            }
            for (int i = 0; i < 4; ++i) {
                const double v = data_.Value(row, kTotals[i].field).toDouble();
                dateSum[i] += v;
                lineSum[i] += v;
                orderSum[i] += v;
                all[i] += v;
            }
            band(kDetail);
            if (drawing_)
                for (const Column& col : kColumns)
                    text(col.format.isEmpty()
                             ? data_.DisplayText(row, col.field)
                             : FormatFloat(col.format, data_.Value(row, col.field).toDouble()),
                         col.left, 0, col.width, 7, 0, col.align);
            y_ += dots(kDetail);
            int next = 4;
            if (row + 1 >= rows) {
                next = 0;
            } else {
                for (int g = 0; g < 4; ++g)
                    if (data_.Value(row, breakFields[g]) != data_.Value(row + 1, breakFields[g])) {
                        next = g;
                        break;
                    }
            }
            if (next <= 3)
                footer("Total da Data Produção", kDateFoot, true, dateSum);
            if (next <= 1)
                footer("Total da Linha:", kLineFoot, true, lineSum);
            if (next <= 0)
                footer("Total do Pedido:", kOrderFoot, false, orderSum);
            level = next;
        }
        band(kSummary);
        rule(0, 0.02, 7.7);
        text(QStringLiteral("Total Geral:"), 1.5, 0.08, 2.2, 7, Font::Bold, Alignment::Right);
        for (int i = 0; i < 4; ++i)
            text(FormatFloat(kTotals[i].format, all[i]), kTotals[i].left, 0.04, kTotals[i].width, 7,
                 Font::Bold, Alignment::Right);
        y_ += dots(kSummary);
        endPage();
        return page_;
    }

    const MemoryPipeline& data_;
    QImage logo_;
    QDateTime when_;
    QPainter* painter_ = nullptr;
    QPdfWriter* writer_ = nullptr;
    std::vector<std::pair<std::pair<double, int>, FontSlot>> fonts_;
    const FontSlot* current_ = nullptr;
    bool drawing_ = false;
    int total_ = 0, page_ = 0, y_ = 0, x0_ = 0, margin_ = 0, bodyTop_ = 0, bodyBottom_ = 0;
};

struct Times {
    double cpu = 1e300, wall = 1e300;
    void Keep(const Times& t) {
        cpu = std::min(cpu, t.cpu);
        wall = std::min(wall, t.wall);
    }
};

double processorSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

template <class F>
Times measure(F&& f) {
    const double cpu = processorSeconds();
    Times t;
    t.wall = bench::BestSeconds(1, f);
    t.cpu = processorSeconds() - cpu;
    return t;
}

QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")});
    if (!p.waitForFinished(300000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GlobalFormatSettings() = FormatSettings::BrazilianPortuguese();
    QTemporaryDir dir;
    const QString engineFile = dir.filePath("engine.pdf");
    const QString floorFile = dir.filePath("floor.pdf");

    MemoryPipeline data = makeData(kRows);
    const QImage logo = makeLogo();
    Report rep;
    buildReport(rep, data, logo);

    int enginePages = 0, floorPages = 0;
    Times engine, floor;
    // Side by side, alternating, best of two each. The ratio is taken on the
    // processor time of this process, which other work on a shared machine
    // does not inflate; wall-clock figures are printed beside it.
    for (int round = 0; round < 2; ++round) {
        engine.Keep(measure([&] {
            PdfDevice device(engineFile);
            rep.PrintToDevice(device);
            enginePages = rep.PageCount();
        }));
        floor.Keep(measure([&] {
            Floor f(data, logo, rep.PrintDateTime());
            floorPages = f.Run(floorFile);
        }));
    }
    const double pdfPeak = bench::PeakResidentMiB();
    std::printf("rows: %d, pages: engine %d, floor %d\n", kRows, enginePages, floorPages);
    std::printf("engine: %.2f s processor, %.2f s wall, %.0f pages/s\n", engine.cpu, engine.wall,
                enginePages / engine.cpu);
    std::printf("floor:  %.2f s processor, %.2f s wall, %.0f pages/s\n", floor.cpu, floor.wall,
                floorPages / floor.cpu);
    std::printf("peak memory after the PDF runs: %.0f MB\n", pdfPeak);
    std::fflush(stdout);

    // The two PDFs carry the same texts (the print time is the same minute).
    const QString engineText = pdfText(engineFile);
    const QString floorText = pdfText(floorFile);
    const bool sameTexts = !engineText.isEmpty() && engineText == floorText;
    std::printf("same texts in both PDFs: %s (%lld characters)\n", sameTexts ? "yes" : "NO",
                static_cast<long long>(engineText.size()));

    // The same report held page by page in the viewer.
    {
        Viewer viewer;
        viewer.resize(1000, 800);
        viewer.SetReport(&rep);
        rep.SetDeviceType(QString::fromLatin1(dtScreen));
        const double seconds = bench::BestSeconds(1, [&] { rep.PrintToDevices(); });
        std::printf("viewer: %d pages held in %.2f s\n", viewer.PageCount(), seconds);
    }
    const double peak = bench::PeakResidentMiB();
    std::printf("peak memory with the viewer holding every page: %.0f MB\n", peak);

    char figure[64];
    std::snprintf(figure, sizeof figure, "%.0f MB", peak);
    bench::Verdict("report-pdf-memory", figure, "≤ 300 MB");
    std::snprintf(figure, sizeof figure, "%.2fx", engine.cpu / floor.cpu);
    bench::Verdict("report-pdf", figure, "≤ 1.3x");
    return sameTexts && enginePages == floorPages && peak <= 300 && engine.cpu <= 1.3 * floor.cpu
               ? 0
               : 1;
}
