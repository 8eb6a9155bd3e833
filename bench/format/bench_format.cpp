// Number and date formatting as the reports use it: one call per printed weight
// and date, hundreds of thousands per big report.
#include "BenchSupport.h"
#include "core/FormatSettings.h"

#include <cstdio>
#include <string>
#include <vector>

int main() {
    const FormatSettings fs = FormatSettings::BrazilianPortuguese();
    const QString pattern = QStringLiteral("#,0.000;-#,0.000");
    constexpr int n = 200000;
    qsizetype sink = 0;
    const double floatSeconds = bench::BestSeconds(3, [&] {
        for (int i = 0; i < n; ++i)
            sink += FormatFloat(pattern, i * 1.037 - 5000.0, fs).size();
    });
    // The values as a report gets them from its query, built beforehand: what
    // is measured is the formatting, not date arithmetic in the local time zone.
    std::vector<QDateTime> values;
    values.reserve(4096);
    for (int i = 0; i < 4096; ++i)
        values.emplace_back(QDate(2024, 1, 1).addDays(i % 366),
                            QTime(0, 0).addSecs(i * 97 % 86400));
    const double dateSeconds = bench::BestSeconds(3, [&] {
        for (int i = 0; i < n; ++i)
            sink += FormatDateTime(QStringLiteral("DD/MM/YYYY HH:NN"), values[i & 4095], fs).size();
    });
    const double floatNs = floatSeconds / n * 1e9;
    const double dateNs = dateSeconds / n * 1e9;
    std::printf("FormatFloat(\"#,0.000;-#,0.000\"): %.0f ns per value\n", floatNs);
    std::printf("FormatDateTime(\"DD/MM/YYYY HH:NN\"): %.0f ns per value\n", dateNs);
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    char figure[64];
    const double worst = std::max(floatNs, dateNs);
    std::snprintf(figure, sizeof figure, "%.0f ns", worst);
    bench::Verdict("format", figure, "<= 2000 ns per value");
    return worst <= 2000 ? 0 : 1;
}
