#pragma once

#include <Qt>

namespace ui {

// The hourglass for the whole application while a guard lives; restored when
// the guard goes, also when the work fails.
class ScreenCursor {
public:
    explicit ScreenCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~ScreenCursor();
    ScreenCursor(const ScreenCursor&) = delete;
    ScreenCursor& operator=(const ScreenCursor&) = delete;

private:
    bool active_ = false;
};

} // namespace ui
