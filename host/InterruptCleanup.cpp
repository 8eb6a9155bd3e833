#include "InterruptCleanup.h"

#include "core/FileNames.h"

#include <array>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = int(std::size(kSignals));
constexpr int kMaxPaths = 4;

// Filled before the handlers are installed and only read by them: what a
// signal handler may touch.
std::array<std::array<char, 4096>, kMaxPaths> g_paths{};
volatile sig_atomic_t g_pathCount = 0;
struct sigaction g_previous[kSignalCount];
bool g_installed[kSignalCount] = {};

extern "C" void removeAndResignal(int signal) {
    for (int i = 0; i < g_pathCount; ++i)
        ::unlink(g_paths[size_t(i)].data());
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal)
            ::sigaction(signal, &g_previous[i], nullptr);
    // Pending until the handler returns, then handled as it was before.
    ::raise(signal);
}

} // namespace

RemoveOnInterrupt::RemoveOnInterrupt(const QStringList& paths) {
    g_pathCount = 0;
    for (const QString& path : paths) {
        const QByteArray bytes = EncodeFileName(path);
        if (g_pathCount == kMaxPaths || size_t(bytes.size()) >= g_paths[0].size())
            continue;
        std::memcpy(g_paths[size_t(g_pathCount)].data(), bytes.constData(),
                    size_t(bytes.size()) + 1);
        g_pathCount = g_pathCount + 1;
    }
    struct sigaction action {};
    action.sa_handler = removeAndResignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        g_installed[i] = current.sa_handler != SIG_IGN;
        if (g_installed[i])
            ::sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

RemoveOnInterrupt::~RemoveOnInterrupt() {
    for (int i = 0; i < kSignalCount; ++i)
        if (g_installed[i])
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_pathCount = 0;
}
