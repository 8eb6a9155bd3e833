#pragma once

// Pieces the base windows share: the toolbar strip, the suite's font and
// toolbar buttons, and the Enter key convention.

#include <QChar>
#include <QString>

class QFrame;
class QIcon;
class QWidget;

namespace ui {
class Form;
class TSpeedButton;
class TToolBar;
} // namespace ui

namespace formparts {

struct ToolBarStrip {
    QWidget* panel;    // Panel_ToolBar: white, 37 px, across the top
    QWidget* top;      // Panel_TopToolBar: white spacer, 5 px
    ui::TToolBar* bar; // ToolBar1: white row of buttons
    QFrame* bevel;     // Bevel_Panel: line along the strip's lower edge
    QWidget* client;   // the window body below the strip
};
// Builds the strip and the body below it as the window's whole content.
ToolBarStrip BuildToolBarStrip(QWidget* window);

// "MS Sans Serif" of 11 pixels, or the nearest sans serif the system has.
void ApplySuiteFont(QWidget* widget);

// A flat toolbar button of 65 × 26 with bold navy text under its picture.
ui::TSpeedButton* MakeToolButton(QWidget* parent, const char* name, const QString& caption,
                                 const QString& hint, const QIcon& glyph);

// The Enter key in windows whose fields move on with Enter: in a data grid it
// selects the next column (the first after the last) and reaches the grid as
// well; in a multi-line text, and in a grid view's cells where gridViewKeepsEnter,
// it only reaches the control; anywhere else it is swallowed and the focus
// moves to the next control in tab order. Other keys pass unchanged.
void HandleEnterKey(ui::Form& window, QChar& key, bool gridViewKeepsEnter);

} // namespace formparts
