/*
 * Calls the handler kept in one function-local static, or Qt's beep when it is empty; without an
 * application that fallback stays silent.
 */
#include "ui/Beep.h"

#include <QApplication>
#include <utility>

namespace ui {

namespace {
BeepHandler& handler() {
    static BeepHandler h;
    return h;
}
} // namespace

void Beep() {
    if (const BeepHandler& h = handler())
        h();
    else if (qApp)
        QApplication::beep();
}

BeepHandler SetBeepHandler(BeepHandler h) {
    return std::exchange(handler(), std::move(h));
}

} // namespace ui
