#pragma once

#include "ui/Form.h"

class QFrame;

namespace ui {
class TToolBar;
}

// The look of the suite's non-report windows: a white toolbar strip across
// the top. No behaviour of its own.
class TF_Global_Form5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

    QWidget* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    QWidget* Panel_Separator_1;
    QFrame* Bevel_Panel;

    // The window body below the toolbar strip, where a window puts its controls.
    QWidget* ClientArea() const { return clientArea_; }

private:
    QWidget* clientArea_;
};
