#pragma once

#include "ui/Events.h"

#include <QToolButton>

namespace ui {

// A flat toolbar button that never takes the focus, so clicking it leaves the
// focus in the field being edited. Its click handler is an event property.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    TNotifyEvent OnClick;

    // Runs the click handler with this button as Sender, as a click by the user
    // does, also while the button is disabled or hidden. Unlike a user's click,
    // what the handler throws goes on to the caller.
    void Click();

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }

protected:
    // Picture and caption packed tight, so both fit a low toolbar button.
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
