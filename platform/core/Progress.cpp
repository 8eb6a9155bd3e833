#include "core/Progress.h"

#include "core/Exception.h"

#include <limits>

namespace core {

namespace {

thread_local Progress* t_current = nullptr;

// Rows and engine polls come by the million: the clock is read once every so
// many of them. Pages are slow enough to read it each time.
constexpr int kCheapStride = 64;

} // namespace

std::atomic<int> Progress::s_scopes{0};

Progress::Progress() : outer_(t_current) {
    s_scopes.fetch_add(1, std::memory_order_relaxed);
    wake_.fill(std::numeric_limits<qint64>::max());
    clock_.start();
    t_current = this;
}

Progress::~Progress() {
    s_scopes.fetch_sub(1, std::memory_order_relaxed);
    // Scopes live on the stack: the innermost goes first.
    if (t_current == this)
        t_current = outer_;
}

Progress* Progress::Current() noexcept {
    return t_current;
}

void Progress::tickInScope(ProgressStage stage, qint64 count) {
    if (Progress* p = t_current)
        p->advance(stage, count);
}

bool Progress::Poll() noexcept {
    Progress* p = t_current;
    if (!p)
        return false;
    if (!p->updating_ && p->due(true))
        p->update();
    return p->Cancelled();
}

void Progress::advance(ProgressStage stage, qint64 count) {
    const int i = index(stage);
    counts_[i] += count;
    stage_ = stage;
    if (updating_)
        return;
    if (counts_[i] >= wake_[i]) {
        wake_[i] = std::numeric_limits<qint64>::max();
        update();
    } else if (due(stage == ProgressStage::Query)) {
        update();
    }
    if (Cancelled())
        throw EAbort();
}

bool Progress::due(bool cheap) noexcept {
    if (cheap && ++sinceClock_ < kCheapStride)
        return false;
    sinceClock_ = 0;
    return clock_.elapsed() - lastUpdate_ >= kUpdateInterval;
}

void Progress::update() noexcept {
    updating_ = true;
    try {
        Update();
    } catch (...) {
        // An update that fails cannot show the work any more: stop it.
        Cancel();
    }
    updating_ = false;
    lastUpdate_ = clock_.elapsed();
}

} // namespace core
