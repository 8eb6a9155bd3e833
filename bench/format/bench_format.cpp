// Number and date formatting as the reports use it: one call per printed weight
// and date, hundreds of thousands per big report.
#include "BenchSupport.h"
#include "core/FormatSettings.h"

#include <cstdio>
#include <string>

int main() {
    const FormatSettings fs = FormatSettings::BrazilianPortuguese();
    const QString pattern = QStringLiteral("#,0.000;-#,0.000");
    constexpr int n = 200000;
    qsizetype sink = 0;
    const double floatSeconds = bench::BestSeconds(3, [&] {
        for (int i = 0; i < n; ++i)
            sink += FormatFloat(pattern, i * 1.037 - 5000.0, fs).size();
    });
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    const double dateSeconds = bench::BestSeconds(3, [&] {
        for (int i = 0; i < n; ++i)
            sink += FormatDateTime(QStringLiteral("DD/MM/YYYY HH:NN"), t.addSecs(i), fs).size();
    });
    const double floatNs = floatSeconds / n * 1e9;
    const double dateNs = dateSeconds / n * 1e9;
    std::printf("FormatFloat(\"#,0.000;-#,0.000\"): %.0f ns per value\n", floatNs);
    std::printf("FormatDateTime(\"DD/MM/YYYY HH:NN\"): %.0f ns per value\n", dateNs);
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.0f ns", std::max(floatNs, dateNs));
    bench::Verdict("format", figure, "<= 2000 ns per value");
    return 0;
}
