#pragma once

#include "ui/Events.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;
class QFrame;
class QPushButton;

namespace ui {

// The masked date editor: a date (or, with ShowTime, a date and a time) typed
// into a mask in the module's format settings (ShortDateFormat, then
// LongTimeFormat), or picked from a drop-down calendar with the buttons "Today"
// and "Clear". The texts of those buttons and the message for a text that is
// not a date come from the controls' localizer (ui::ControlText), read each
// time they are shown.
//
// The value is taken from the text when the focus leaves the editor: a text
// without digits empties it; a text that is not a date shows the invalid-date
// message, keeps the value and takes the focus back, the text left as typed
// for the user to correct (OnExit does not run). Opening the calendar on such
// a text shows the message and gives the text of the value back. An empty
// editor holds a null date.
//
// OnChange runs whenever the value changes, by the user or by code; OnExit
// when the focus moves on to another control. The editor's colour (the
// "style colour") is its palette's Base role (ui::SetControlColor).
class TDateEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool ShowTime READ ShowTime WRITE SetShowTime)
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    ~TDateEdit() override;

    bool ShowTime() const { return showTime_; }
    void SetShowTime(bool showTime);

    // The date (null when empty), and the date with its time (midnight when the
    // editor shows no time).
    QDate Date() const { return value_.date(); }
    void SetDate(const QDate& date);
    QDateTime DateTime() const { return value_; }
    void SetDateTime(const QDateTime& value);
    bool IsEmpty() const { return value_.isNull(); }

    // Opens the drop-down calendar (as the button in the editor, F4 or
    // Alt+Down do) and the popup while it is open.
    void DropDown();
    QFrame* Popup() const { return popup_; }
    QCalendarWidget* Calendar() const { return calendar_; }
    QPushButton* TodayButton() const { return today_; }
    QPushButton* ClearButton() const { return clear_; }

    TNotifyEvent OnChange;
    TNotifyEvent OnExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString pattern() const;
    void showValue();
    // Takes the value from the text; false when the text is not a date, the
    // text then given back or left as typed.
    bool takeText(bool giveValueBack);
    // A change by the user: the value, then OnChange through the dispatch.
    void choose(const QDateTime& value);
    void buildPopup();

    bool showTime_ = false;
    bool entered_ = false;
    QDateTime value_;
    QPointer<QFrame> popup_;
    QCalendarWidget* calendar_ = nullptr;
    QPushButton* today_ = nullptr;
    QPushButton* clear_ = nullptr;
};

} // namespace ui
