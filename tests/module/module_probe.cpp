// A host without a Qt application of its own: loads libexpedicao.so, hands it a
// connection, opens the report window modelessly, releases the module with the
// window still open and unloads it, again and again. Run under LeakSanitizer
// or valgrind, it shows that nothing of the module outlives its unloading; its
// resident memory, read from /proc/self/status, shows that the cycles do not
// pile anything up either.
//
//     module_probe PATH/libexpedicao.so [CYCLES [MAX_GROWTH_MB]]
//
// CYCLES defaults to 2. With MAX_GROWTH_MB the resident memory after the last
// cycle may exceed that after the warm-up cycles (the first few, which fill
// the caches of fontconfig, Qt and the allocator) by that much at most.
// Prints the figures and "ok" and exits with 0 when every step did what it
// should; otherwise says which step failed and exits with 1.
#include "SessionFixture.h"
#include "core/Exception.h"
#include "library/expedicao.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

const int kWarmUpCycles = 5;

// Resident memory of this process in kB (VmRSS), 0 when unknown.
long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

int fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "module_probe: %s%s%s\n", what, detail.isEmpty() ? "" : ": ",
                 detail.toUtf8().constData());
    return 1;
}

template <class Proc>
Proc resolve(void* library, const char* name) {
    return reinterpret_cast<Proc>(dlsym(library, name));
}

int round(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return fail("dlopen failed", QString::fromLocal8Bit(dlerror()));
    const auto dbSync = resolve<ExpedicaoDBSyncProc>(library, "DBSync");
    const auto window = resolve<ExpedicaoWindowProc>(library, "Ex_F_RExpedicao");
    const auto libExit = resolve<ExpedicaoLibExitProc>(library, "LibExit");
    if (!dbSync || !window || !libExit)
        return fail("an export is missing");
    if (QCoreApplication::instance())
        return fail("loading started a Qt application");
    {
        session::HostConnection host;
        host.WriteSessionRows(QStringLiteral("3"), QStringLiteral("2"));
        try {
            dbSync(nullptr, host.Handle(), nullptr);
        } catch (const Exception& e) {
            return fail("DBSync failed", e.Message());
        }
        if (!QCoreApplication::instance())
            return fail("DBSync left the module without a Qt application");
        if (!host.SessionRows().isEmpty())
            return fail("DBSync left session rows behind");
        // A modeless window is still open when LibExit comes: LibExit frees it.
        try {
            window(nullptr, 0);
        } catch (const Exception& e) {
            return fail("the modeless window did not open", e.Message());
        }
        libExit();
        if (QCoreApplication::instance())
            return fail("LibExit left the module's Qt application behind");
    }
    dlclose(library);
    if (void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        return fail("the library stayed loaded after dlclose");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: module_probe PATH/libexpedicao.so [CYCLES [MAX_GROWTH_MB]]\n");
        return 2;
    }
    const int cycles = argc > 2 ? std::atoi(argv[2]) : 2;
    const long maxGrowthKb = argc > 3 ? std::atol(argv[3]) * 1024 : -1;
    if (cycles < 1 || (argc > 3 && maxGrowthKb < 0)) {
        std::fprintf(stderr, "module_probe: CYCLES is at least 1, MAX_GROWTH_MB at least 0\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        session::InstallServer();
        session::SampleDatabase();
    } catch (const Exception& e) {
        return fail("no sample database", e.Message());
    }
    long warm = 0;
    for (int i = 0; i < cycles; ++i) {
        if (const int status = round(argv[1]))
            return status;
        if (i + 1 == std::min(kWarmUpCycles, cycles))
            warm = residentKb();
    }
    const long last = residentKb();
    std::printf("cycles: %d; resident after %d: %ld kB, after %d: %ld kB (%+ld kB, %+.1f kB a "
                "cycle)\n",
                cycles, std::min(kWarmUpCycles, cycles), warm, cycles, last, last - warm,
                cycles > kWarmUpCycles ? double(last - warm) / (cycles - kWarmUpCycles) : 0.0);
    if (maxGrowthKb >= 0 && warm > 0 && last - warm > maxGrowthKb)
        return fail("resident memory grew across the cycles",
                    QStringLiteral("%1 kB, more than %2 kB").arg(last - warm).arg(maxGrowthKb));
    std::puts("ok");
    return 0;
}
