// expedicao sample-db --out FILE [--boxes N] [--seed S] [--force]
//
// Writes the sample database of the embedded Oracle stand-in. The demo users'
// password comes from EXPEDICAO_PASSWORD and the role KORVU_USER's from
// EXPEDICAO_ROLE_PASSWORD when they are set, else from the documented demo
// defaults; the administrator SYS's from EXPEDICAO_ADMIN_PASSWORD, without
// which its account stays locked. Only salted hashes of them are stored.
#include "Command.h"
#include "core/Exception.h"
#include "oracle/server/SampleData.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const char* const kDemoUserPassword = "expedicao";
const char* const kDemoRolePassword = "KORVUDEMO";

int usage(FILE* out) {
    std::fprintf(out,
                 "usage: expedicao sample-db --out FILE [--boxes N] [--seed S] [--force]\n"
                 "\n"
                 "Writes the sample database (default 100000 shipped boxes, seed 1).\n"
                 "  --force   replace FILE when it exists\n"
                 "Passwords: EXPEDICAO_PASSWORD for the demo users (default \"%s\"),\n"
                 "EXPEDICAO_ROLE_PASSWORD for the role KORVU_USER (default \"%s\"),\n"
                 "EXPEDICAO_ADMIN_PASSWORD for the administrator SYS (no default: without it\n"
                 "the account is locked).\n"
                 "Demo users: %s\n",
                 kDemoUserPassword, kDemoRolePassword,
                 qPrintable(oracle::server::SampleUserNames().join(QLatin1String(", "))));
    return out == stdout ? 0 : 2;
}

bool takeNumber(const QStringList& args, int& i, qint64& value) {
    if (i + 1 >= args.size())
        return false;
    bool ok = false;
    value = args[++i].toLongLong(&ok);
    return ok;
}

QString envOr(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(value);
}

int run(const QStringList& args) {
    oracle::server::SampleOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        qint64 number = 0;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            return usage(stdout);
        } else if (a == QLatin1String("--out") && i + 1 < args.size()) {
            options.path = args[++i];
        } else if (a == QLatin1String("--boxes")) {
            if (!takeNumber(args, i, number) || number < 0) {
                std::fprintf(stderr, "expedicao sample-db: --boxes needs a whole number >= 0\n");
                return 2;
            }
            options.boxes = number;
        } else if (a == QLatin1String("--seed")) {
            if (!takeNumber(args, i, number)) {
                std::fprintf(stderr, "expedicao sample-db: --seed needs a whole number\n");
                return 2;
            }
            options.seed = quint64(number);
        } else if (a == QLatin1String("--force")) {
            options.overwrite = true;
        } else {
            std::fprintf(stderr, "expedicao sample-db: unexpected argument '%s'\n", qPrintable(a));
            return usage(stderr);
        }
    }
    if (options.path.isEmpty()) {
        std::fprintf(stderr, "expedicao sample-db: --out FILE is required\n");
        return usage(stderr);
    }
    options.userPassword = envOr("EXPEDICAO_PASSWORD", kDemoUserPassword);
    options.rolePassword = envOr("EXPEDICAO_ROLE_PASSWORD", kDemoRolePassword);
    options.adminPassword = qEnvironmentVariable("EXPEDICAO_ADMIN_PASSWORD");
    try {
        const auto stats = oracle::server::GenerateSampleDatabase(options);
        std::printf("%s: %lld boxes in %.2f s (%.0f boxes/s)\n", qPrintable(options.path),
                    static_cast<long long>(stats.boxes), stats.seconds,
                    stats.seconds > 0 ? double(stats.boxes) / stats.seconds : 0.0);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "expedicao sample-db: %s\n", qPrintable(e.Message()));
        return 1;
    }
}

HostCommand command{"sample-db", "write the sample database of the embedded server", &run};

} // namespace
