#pragma once

#include <QColor>

class QWidget;

namespace ui {

// The system colours the suite's windows paint their controls with: the
// background of a control the user can type in (clWindow) and the greyer one of
// a control that is switched off (clMenu, the face of menus and dialogs).
QColor clWindow();
QColor clMenu();

// A control's own colour: the background of its text area (the palette's
// Base role), in every state, enabled or not.
void SetControlColor(QWidget* control, const QColor& color);
QColor ControlColor(const QWidget* control);

} // namespace ui
