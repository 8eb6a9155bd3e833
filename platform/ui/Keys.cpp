#include "ui/Keys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace ui {

QChar KeyChar(const QKeyEvent& event) {
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(kEnter);
    case Qt::Key_Escape:
        return QChar(kEscape);
    case Qt::Key_Tab:
        return QChar(kTab);
    case Qt::Key_Backspace:
        return (mods & Qt::ControlModifier) ? QChar(char16_t(127)) : QChar(kBackspace);
    default:
        break;
    }
    if (event.matches(QKeySequence::Copy))
        return QChar(kCtrlC);
    if (event.matches(QKeySequence::Paste))
        return QChar(kCtrlV);
    if (event.matches(QKeySequence::Cut))
        return QChar(kCtrlX);
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
        key <= Qt::Key_Z)
        return QChar(char16_t(key - Qt::Key_A + 1));
    const QString text = event.text();
    if (text.isEmpty())
        return {};
    const QChar c = text.at(0);
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return {};
    return c;
}

bool IsControlFocusChange(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
    case Qt::NoFocusReason:
        return false;
    default:
        return true;
    }
}

} // namespace ui
