#include "ui/ScreenCursor.h"

#include <QApplication>
#include <QCursor>

namespace ui {

ScreenCursor::ScreenCursor(Qt::CursorShape shape) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(QCursor(shape));
        active_ = true;
    }
}

ScreenCursor::~ScreenCursor() {
    if (active_)
        QApplication::restoreOverrideCursor();
}

} // namespace ui
