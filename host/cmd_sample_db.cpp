// expedicao sample-db --out FILE [--boxes N] [--seed S] [--force]
//
// Writes the sample database of the embedded Oracle stand-in. The demo users'
// password comes from EXPEDICAO_PASSWORD and the role KORVU_USER's from
// EXPEDICAO_ROLE_PASSWORD when they are set, else from the documented demo
// defaults; the administrator SYS's from EXPEDICAO_ADMIN_PASSWORD, without
// which its account stays locked. Only salted hashes of them are stored.
//
// The file is written under a hidden temporary name beside it and renamed
// into place when complete; a failure or an interrupt (Ctrl-C, SIGTERM)
// removes the temporary file and leaves FILE as it was.
#include "Command.h"
#include "CommandLine.h"
#include "InterruptCleanup.h"
#include "core/Exception.h"
#include "oracle/server/SampleData.h"

#include <csignal>
#include <cstdio>
#include <limits>

namespace {

const char* const kDemoUserPassword = "expedicao";
const char* const kDemoRolePassword = "KORVUDEMO";
const qint64 kMaxBoxes = 50'000'000;

QString envOr(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : QString::fromLocal8Bit(value);
}

int run(const QStringList& args) {
    CommandLine cl("sample-db", "--out FILE [--boxes N] [--seed S] [--force]",
                   "Writes the sample database of the embedded server: the suite's schema, "
                   "showcase rows for every report case and random bulk data, the same for the "
                   "same seed. FILE is written under a hidden temporary name beside it and "
                   "takes its name only when complete; a failure or an interrupt leaves "
                   "nothing behind.");
    cl.Add("out", "FILE", "the database file to write");
    cl.Add("boxes", "N",
           "shipped boxes in all, from 0 to 50000000, the showcase's included: random bulk "
           "boxes are added up to N, so 0 (or any N up to the showcase's count) writes the "
           "showcase's boxes only (default 100000)");
    cl.Add("seed", "S", "seed of the random data, a whole number (default 1)");
    cl.Add("force", nullptr, "replace FILE when it exists");
    cl.SetEpilogue(
        QStringLiteral("Passwords: EXPEDICAO_PASSWORD for the demo users (default \"%1\"), "
                       "EXPEDICAO_ROLE_PASSWORD for the role KORVU_USER (default \"%2\"), "
                       "EXPEDICAO_ADMIN_PASSWORD for the administrator SYS (no default: without "
                       "it the account is locked).\n\nDemo users: %3.")
            .arg(QLatin1String(kDemoUserPassword), QLatin1String(kDemoRolePassword),
                 oracle::server::SampleUserNames().join(QLatin1String(", "))));
    if (const std::optional<int> status = cl.Parse(args))
        return *status;

    oracle::server::SampleOptions options;
    options.path = cl.Value(QStringLiteral("out"));
    if (options.path.isEmpty())
        return cl.UsageError(QStringLiteral("--out FILE is required"));
    int status = 0;
    if (cl.IsSet(QStringLiteral("boxes"))) {
        const std::optional<qint64> boxes =
            cl.WholeNumber(QStringLiteral("boxes"), 0, kMaxBoxes, status);
        if (!boxes)
            return status;
        options.boxes = *boxes;
    }
    if (cl.IsSet(QStringLiteral("seed"))) {
        const std::optional<qint64> seed =
            cl.WholeNumber(QStringLiteral("seed"), 0, std::numeric_limits<qint64>::max(), status);
        if (!seed)
            return status;
        options.seed = quint64(*seed);
    }
    options.overwrite = cl.IsSet(QStringLiteral("force"));
    options.userPassword = envOr("EXPEDICAO_PASSWORD", kDemoUserPassword);
    options.rolePassword = envOr("EXPEDICAO_ROLE_PASSWORD", kDemoRolePassword);
    options.adminPassword = qEnvironmentVariable("EXPEDICAO_ADMIN_PASSWORD");
    // A file-size limit (ulimit -f) reached would end the process with
    // SIGXFSZ before the temporary file could go: ignored, the write fails
    // instead (EFBIG) and the failure removes the file.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const QString temporary = oracle::server::SampleTemporaryPath(options.path);
        const RemoveOnInterrupt guard({temporary, temporary + QStringLiteral("-journal"),
                                       temporary + QStringLiteral("-wal"),
                                       temporary + QStringLiteral("-shm")});
        const auto stats = oracle::server::GenerateSampleDatabase(options);
        Print(stdout,
              QStringLiteral("%1: %2 boxes in %3 s (%4 boxes/s)\n")
                  .arg(options.path)
                  .arg(stats.boxes)
                  .arg(stats.seconds, 0, 'f', 2)
                  .arg(stats.seconds > 0 ? double(stats.boxes) / stats.seconds : 0.0, 0, 'f', 0));
        return 0;
    } catch (const Exception& e) {
        return cl.Fail(e.Message());
    }
}

HostCommand command{"sample-db", "write the sample database of the embedded server", &run};

} // namespace
