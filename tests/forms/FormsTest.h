#pragma once

#include "ScriptedModal.h"
#include "ui/Application.h"
#include "ui/Beep.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Counts beeps instead of sounding them, for its lifetime.
class BeepCounter {
public:
    BeepCounter() {
        previous_ = ui::SetBeepHandler([this] { ++count_; });
    }
    ~BeepCounter() { ui::SetBeepHandler(std::move(previous_)); }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;

    int Count() const { return count_; }

private:
    int count_ = 0;
    ui::BeepHandler previous_;
};

// Shows a window and makes it the active one, as a user's window is: focus
// changes and shortcuts only happen in the active window.
inline void ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The offscreen platform does not report a window shown again as activated
    // when it was the last active one; say so in its place.
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    ASSERT_EQ(QApplication::activeWindow(), window);
}

// Every widget test gets the module's application object (which owns the
// windows it creates and frees them at the end), a scripted responder for
// message boxes and a beep counter.
class WidgetTest : public ::testing::Test {
protected:
    ui::Application app;
    ScriptedModal modal;
    BeepCounter beeps;
};
