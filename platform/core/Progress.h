#pragma once

#include "core/Export.h"

#include <QElapsedTimer>
#include <QtGlobal>
#include <array>
#include <atomic>

namespace core {

// What long work is doing: reading rows, laying pages out, writing them.
enum class ProgressStage : int { Query = 0, Layout = 1, Writing = 2 };
inline constexpr int kProgressStages = 3;

// A cancellable stretch of long work on one thread. The object installs itself
// as the thread's innermost scope for its lifetime; scopes nest, and only the
// innermost one receives what the work reports. The work reports at its safe
// points through the static calls, which cost one thread-local check when no
// scope is installed:
//
//   core::Progress::Tick(core::ProgressStage::Query);  // one more row read
//
// A scope that has been cancelled makes the next Tick throw the silent abort
// (EAbort), so the work stops where its state is sound and unwinds as from any
// failure. Code that must not throw (a database engine's progress callback)
// asks Poll instead and stops by its own means.
//
// Update, overridden by a scope that shows something (a progress window),
// runs from the ticks and polls at most every kUpdateInterval ms, and at once
// at a count asked for with UpdateAt.
class EXPEDICAO_CORE_EXPORT Progress {
public:
    static constexpr qint64 kUpdateInterval = 50; // ms

    Progress();
    virtual ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `count` more of the stage done, reported to the innermost scope; throws
    // EAbort when that scope is cancelled. Nothing without a scope.
    static void Tick(ProgressStage stage, qint64 count = 1) {
        // Rows are ticked by the million, mostly with no scope anywhere.
        if (s_scopes.load(std::memory_order_relaxed) > 0)
            tickInScope(stage, count);
    }
    // Never throws: lets the innermost scope update and tells whether it is
    // cancelled (false without a scope).
    static bool Poll() noexcept;
    // The innermost scope of this thread, or nullptr.
    static Progress* Current() noexcept;

    // Any thread may cancel; the work stops at its next safe point.
    void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

    qint64 Count(ProgressStage stage) const { return counts_[index(stage)]; }
    // The stage of the last tick.
    ProgressStage Stage() const { return stage_; }
    // Milliseconds since the scope began (or was restarted).
    qint64 Elapsed() const { return clock_.elapsed(); }
    // The work starts now: the time spent waiting for the user (a dialog
    // asked in the middle of the scope) does not count.
    void Restart() {
        clock_.restart();
        lastUpdate_ = 0;
    }

    // The tick that brings the stage's count to `count` (or past it) runs
    // Update at once, whatever the clock says.
    void UpdateAt(ProgressStage stage, qint64 count) { wake_[index(stage)] = count; }

protected:
    // Shows where the work is and takes a cancel request (Cancel). Must not
    // throw. Ticks that the update itself causes (an event it lets run) are
    // counted but neither update nor throw.
    virtual void Update() {}

private:
    static void tickInScope(ProgressStage stage, qint64 count);
    // Scopes alive in any thread.
    static std::atomic<int> s_scopes;
    static int index(ProgressStage stage) { return static_cast<int>(stage); }
    void advance(ProgressStage stage, qint64 count);
    bool due(bool cheap) noexcept;
    void update() noexcept;

    Progress* outer_;
    std::array<qint64, kProgressStages> counts_{};
    std::array<qint64, kProgressStages> wake_;
    ProgressStage stage_ = ProgressStage::Query;
    std::atomic<bool> cancelled_{false};
    QElapsedTimer clock_;
    qint64 lastUpdate_ = 0;
    int sinceClock_ = 0;
    bool updating_ = false;
};

} // namespace core
