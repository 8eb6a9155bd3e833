#include "ui/Edit.h"

#include "ui/Dispatch.h"
#include "ui/Keys.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace ui {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this,
            [this] { Dispatch(this, [this] { Fire(OnChange, this); }); });
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    bool swallowed = true; // a handler that fails ends the key there
    Dispatch(this, [&] {
        int key = event->key();
        Fire(OnKeyDown, this, key, event->modifiers());
        swallowed = key == 0;
    });
    if (swallowed) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (IsControlFocusChange(event->reason()))
        Dispatch(this, [this] { Fire(OnExit, this); });
}

} // namespace ui
