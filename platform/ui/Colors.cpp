/*
 * Reads and writes colours through Qt palettes; SetControlColor and ControlColor share the Base
 * role, so one reads back what the other stored.
 */
#include "ui/Colors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace ui {

QColor clWindow() {
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor clMenu() {
    return QApplication::palette().color(QPalette::Active, QPalette::Window);
}

void SetControlColor(QWidget* control, const QColor& color) {
    // Changes a copy, so the palette's other roles keep their colours.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, color); // all colour groups, disabled included
    control->setPalette(palette);
}

QColor ControlColor(const QWidget* control) {
    return control->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace ui
