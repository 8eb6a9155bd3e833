#include "ui/DateEdit.h"

#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "db/Types.h"
#include "ui/Dispatch.h"
#include "ui/Keys.h"
#include "ui/Localizer.h"
#include "ui/Modal.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString kMaskMeta = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");

// The input mask of a pattern that writes every number with a fixed count of
// digits ("dd/mm/yyyy hh:nn:ss" gives "99/99/9999 99:99:99"), or none when
// its texts vary in length.
QString maskOf(const QString& pattern) {
    const QString a = FormatDateTime(pattern, QDateTime(QDate(2000, 1, 2), QTime(3, 4, 5)));
    const QString b = FormatDateTime(pattern, QDateTime(QDate(2011, 11, 22), QTime(13, 44, 55)));
    if (a.size() != b.size())
        return QString();
    QString mask;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const bool digit = a[i].isDigit();
        if (digit != b[i].isDigit() || (!digit && a[i] != b[i]))
            return QString();
        if (digit) {
            mask += QLatin1Char('9');
        } else {
            if (kMaskMeta.contains(a[i]))
                mask += QLatin1Char('\\');
            mask += a[i];
        }
    }
    return mask + QStringLiteral(";_");
}

bool hasDigits(const QString& text) {
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent) {
    QAction* drop =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("DropDown"));
    connect(drop, &QAction::triggered, this, [this] { Dispatch(this, [this] { DropDown(); }); });
    SetShowTime(false);
}

TDateEdit::~TDateEdit() = default;

QString TDateEdit::pattern() const {
    const FormatSettings& fs = GlobalFormatSettings();
    return showTime_ ? fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat
                     : fs.ShortDateFormat;
}

void TDateEdit::SetShowTime(bool showTime) {
    showTime_ = showTime;
    setInputMask(maskOf(pattern()));
    if (!showTime_ && value_.isValid())
        value_.setTime(QTime(0, 0));
    showValue();
}

void TDateEdit::SetDate(const QDate& date) {
    SetDateTime(db::WallClock(date));
}

void TDateEdit::SetDateTime(const QDateTime& value) {
    // Held as a wall-clock time: a local midnight that daylight saving skips
    // is still that day, and nothing here is ever shifted by the zone.
    QDateTime v = db::WallClock(value);
    if (v.isValid() && !showTime_)
        v.setTime(QTime(0, 0));
    const bool changed = v != value_;
    value_ = v;
    showValue();
    if (changed)
        Fire(OnChange, this);
}

void TDateEdit::choose(const QDateTime& value) {
    if (value == value_) {
        showValue();
        return;
    }
    value_ = value;
    showValue();
    Dispatch(this, [this] { Fire(OnChange, this); });
}

void TDateEdit::showValue() {
    setText(value_.isValid() ? FormatDateTime(pattern(), value_) : QString());
}

bool TDateEdit::takeText(bool giveValueBack) {
    const QString typed = text();
    if (!hasDigits(typed)) {
        choose(QDateTime());
        return true;
    }
    QDateTime value;
    bool ok = inputMask().isEmpty() || hasAcceptableInput(); // no part left blank
    if (ok) {
        try {
            value = showTime_ ? StrToDateTime(typed) : db::WallClock(StrToDate(typed));
        } catch (const EConvertError&) {
            ok = false;
        }
    }
    if (!ok) {
        if (giveValueBack)
            showValue();
        return false;
    }
    choose(value);
    return true;
}

void TDateEdit::focusInEvent(QFocusEvent* event) {
    entered_ = true;
    QLineEdit::focusInEvent(event);
}

void TDateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only an editor that was entered is left: a focus that moved on to it
    // and was taken back at once (by an editor before it that refused to be
    // left) never entered it.
    if (!IsControlFocusChange(event->reason()) || !entered_)
        return;
    entered_ = false;
    Dispatch(this, [this] {
        if (takeText(/*giveValueBack=*/false)) {
            Fire(OnExit, this);
            return;
        }
        // A text that is not a date is not left behind: the user corrects it
        // where it was typed, and whatever took the focus away (a print
        // button) finds it back here and stops.
        const auto keepFocus = qScopeGuard([this] {
            if (isVisible() && isEnabled()) {
                setFocus(Qt::OtherFocusReason);
                selectAll();
            }
        });
        MessageDlg(ControlText(ControlTextId::DateEditInvalidDate), MsgIcon::Error, mbOK);
    });
}

void TDateEdit::keyPressEvent(QKeyEvent* event) {
    const bool opens = event->key() == Qt::Key_F4 ||
                       (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (opens && !isReadOnly()) {
        event->accept();
        Dispatch(this, [this] { DropDown(); });
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDateEdit::buildPopup() {
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("DateEditPopup"));
    popup_->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setGridVisible(true);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar_);
    auto* buttons = new QHBoxLayout();
    today_ = new QPushButton(popup_);
    today_->setObjectName(QStringLiteral("Today"));
    clear_ = new QPushButton(popup_);
    clear_->setObjectName(QStringLiteral("Clear"));
    buttons->addStretch(1);
    buttons->addWidget(today_);
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto pick = [this](const QDateTime& value) {
        popup_->hide();
        choose(value);
    };
    auto pickDate = [this, pick](const QDate& date) {
        Dispatch(this, [&] {
            pick(db::WallClock(date, showTime_ && value_.isValid() ? value_.time() : QTime(0, 0)));
        });
    };
    connect(calendar_, &QCalendarWidget::clicked, this, pickDate);
    connect(calendar_, &QCalendarWidget::activated, this, pickDate);
    connect(today_, &QPushButton::clicked, this,
            [this, pick] { Dispatch(this, [&] { pick(db::WallClock(QDate::currentDate())); }); });
    connect(clear_, &QPushButton::clicked, this,
            [this, pick] { Dispatch(this, [&] { pick(QDateTime()); }); });
}

void TDateEdit::DropDown() {
    // A text being typed counts before the calendar shows its date.
    if (!takeText(/*giveValueBack=*/true))
        MessageDlg(ControlText(ControlTextId::DateEditInvalidDate), MsgIcon::Error, mbOK);
    if (!popup_)
        buildPopup();
    today_->setText(ControlText(ControlTextId::DateEditToday));
    clear_->setText(ControlText(ControlTextId::DateEditClear));
    calendar_->setSelectedDate(value_.isValid() ? value_.date() : QDate::currentDate());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

} // namespace ui
