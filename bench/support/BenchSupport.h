#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace bench {

// Seconds taken by f(), best of `runs` runs.
template <class F>
double BestSeconds(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        if (d.count() < best)
            best = d.count();
    }
    return best;
}

// CPU time of this process so far, in seconds: on a shared machine the wall
// clock mostly measures the other processes.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Peak resident memory of this process so far, in MiB (VmHWM).
inline double PeakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The last line every benchmark prints.
inline void Verdict(const char* name, const std::string& figure, const char* goal) {
    std::printf("%s: %s (goal %s)\n", name, figure.c_str(), goal);
    std::fflush(stdout);
}

} // namespace bench
