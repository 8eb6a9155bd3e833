// The library's main unit: the four exports and the load and unload hooks.
// Everything else of the module is hidden (expedicao.map).
#include "library/expedicao.h"

#include "library/ModuleLifecycle.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>

#define EXPEDICAO_EXPORT __attribute__((visibility("default")))

// Exceptions leave the exports on purpose: the host catches them (see
// expedicao.h).

extern "C" EXPEDICAO_EXPORT void DBSync(void* reserved1, void* database, void* reserved2) {
    (void)reserved1;
    (void)reserved2;
    library::DBSync(database);
}

extern "C" EXPEDICAO_EXPORT void Ex_F_RExpedicao(void* reserved, uintptr_t mode) {
    (void)reserved;
    library::Ex_F_RExpedicao(mode);
}

extern "C" EXPEDICAO_EXPORT void Ex_F_RExpedicaoV2(void* reserved, uintptr_t mode) {
    (void)reserved;
    library::Ex_F_RExpedicaoV2(mode);
}

extern "C" EXPEDICAO_EXPORT void LibExit(void) {
    library::LibExit();
}

namespace {

// Qt Gui and Qt Widgets register their types in Qt Core's registry, and Qt Core
// never leaves a process once loaded (its unique symbols pin it). Were they
// unloaded with this library while the host does not use Qt itself, a second
// load would find that registry pointing into their old images. So once here,
// they stay, like Qt Core.
void keepQtLoaded() {
    for (const void* symbol : {static_cast<const void*>(&QGuiApplication::staticMetaObject),
                               static_cast<const void*>(&QWidget::staticMetaObject)}) {
        Dl_info info{};
        if (dladdr(symbol, &info) && info.dli_fname)
            dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// Start-up runs while the host's dlopen is loading the library. What it
// reaches of the other units is built on first use (function-local statics),
// so it does not depend on the order in which the linker placed the units'
// initialisers. A failure cannot be reported to anyone here, and the library
// must not be left half-started: it is written on standard error and the
// process ends.
__attribute__((constructor)) void libraryLoaded() {
    keepQtLoaded();
    try {
        library::StartUp();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "libexpedicao: start-up failed: %s\n", e.what());
        std::abort();
    }
}

__attribute__((destructor)) void libraryUnloaded() {
    try {
        library::Unload();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "libexpedicao: release at unload failed: %s\n", e.what());
    }
}

} // namespace
