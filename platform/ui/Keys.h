#pragma once

#include <QChar>
#include <Qt>

class QKeyEvent;

namespace ui {

// Characters of the classic key-press event that have no glyph.
inline constexpr char16_t kCtrlC = 3;
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kTab = 9;
inline constexpr char16_t kEnter = 13;
inline constexpr char16_t kCtrlV = 22;
inline constexpr char16_t kCtrlX = 24;
inline constexpr char16_t kEscape = 27;

// The character a key press types, as key-press handlers of the suite see it:
// the typed text for printable keys; 13 for Enter, 8 for Backspace, 27 for Esc,
// 9 for Tab; 3, 22 and 24 for copy, paste and cut; Ctrl plus a letter gives its
// control character (Ctrl+A is 1). Keys that type nothing (arrows, Delete,
// function keys, modifiers alone) give a null QChar.
QChar KeyChar(const QKeyEvent& event);

// Whether a focus change moves the focus between the controls of a window (Tab,
// a click, code) as opposed to the window itself losing or regaining the
// activation, or a popup opening. Only the former runs a control's enter and
// exit handling: a message box shown over the window leaves its active control
// where it was.
bool IsControlFocusChange(Qt::FocusReason reason);

} // namespace ui
