#pragma once

#include "forms/C_Global_Form5.h"

class QAction;
class QMenu;

namespace ui {
class TSpeedButton;
}

// The suite's plain window: the close button "&Sair", Esc to close (through
// that button, so whatever a window binds to it also runs for Esc), and Enter
// to move to the next field. It carries no language component: its texts stay
// in Portuguese whatever the language.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    ui::TSpeedButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    // Handlers bound by the window's definition; a derived window overrides
    // them (calling these first where it adds to them).
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

protected:
    void FormCreate() override;
    void FormKeyPress(QChar& key) override;
};
