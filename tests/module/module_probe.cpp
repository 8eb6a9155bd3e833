// A host without a Qt application of its own: loads libexpedicao.so, hands it a
// connection, opens the report window modelessly, releases the module with the
// window still open and unloads it, twice. Run under LeakSanitizer or
// valgrind, it shows that nothing of the module outlives its unloading.
//
//     module_probe PATH/libexpedicao.so
//
// Prints "ok" and exits with 0 when every step did what it should; otherwise
// says which step failed and exits with 1.
#include "SessionFixture.h"
#include "core/Exception.h"
#include "library/expedicao.h"

#include <QCoreApplication>
#include <cstdio>
#include <dlfcn.h>

namespace {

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: module_probe PATH/libexpedicao.so\n");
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
    for (int i = 0; i < 2; ++i)
        if (const int status = round(argv[1]))
            return status;
    std::puts("ok");
    return 0;
}
