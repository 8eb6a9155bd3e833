#pragma once

#include "ui/Events.h"

#include <QLineEdit>

namespace ui {

// The single-line text field, with its events as properties like the other
// controls. OnKeyDown sees a key before the field does (Key = 0 swallows it);
// OnExit runs when the focus moves on to another control (not when the window
// loses the activation); OnChange whenever the text changes, by the user or
// by code.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }

    TNotifyEvent OnChange;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace ui
