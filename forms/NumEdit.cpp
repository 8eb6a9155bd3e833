#include "forms/NumEdit.h"

#include "core/FormatSettings.h"
#include "ui/Beep.h"
#include "ui/Dispatch.h"
#include "ui/Keys.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>
#include <functional>

namespace {

// Fixed notation reaches its limit at 18 decimals; more are accepted as a
// setting but not shown.
constexpr int kMaxShownDecimals = 18;
// Qt's line edit keeps this much room between its contents and its text; the
// value shown without the focus sits where the edit puts its text, so the text
// does not move when the field takes or loses the focus.
constexpr int kHorizontalMargin = 2;

QChar decimalSeparator() {
    return GlobalFormatSettings().DecimalSeparator;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

Qt::Alignment qtAlignment(TAlignment alignment) {
    switch (alignment) {
    case TAlignment::taLeftJustify:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TAlignment::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignment::taRightJustify:
        break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

// Holds a field to the shape of its number, whatever way a text comes in.
class ShapeValidator : public QValidator {
public:
    ShapeValidator(QObject* parent, std::function<bool(const QString&)> keeps)
        : QValidator(parent), keeps_(std::move(keeps)) {}
    State validate(QString& input, int&) const override {
        return keeps_(input) ? Acceptable : Invalid;
    }

private:
    std::function<bool(const QString&)> keeps_;
};

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(qtAlignment(alignment_));
    SetValue(0);
    connect(this, &QLineEdit::textChanged, this,
            [this] { ui::Dispatch(this, [this] { ui::Fire(OnChange, this); }); });
}

TNumEdit::~TNumEdit() = default;

void TNumEdit::SetAlignment(TAlignment alignment) {
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    QLineEdit::setAlignment(qtAlignment(alignment));
    selectAllIfFocused();
}

void TNumEdit::SetDecimals(int decimals) {
    decimals_ = std::clamp(decimals, 0, 255);
    SetValue(Value());
}

void TNumEdit::SetMaxDigits(int digits) {
    maxDigits_ = std::max(0, digits);
    applyShape();
}

void TNumEdit::SetSigned(bool allowed) {
    signed_ = allowed;
    applyShape();
}

void TNumEdit::applyShape() {
    if (!restricted()) {
        setValidator(nullptr);
        return;
    }
    if (!validator())
        setValidator(
            new ShapeValidator(this, [this](const QString& text) { return keepsShape(text); }));
}

bool TNumEdit::keepsShape(const QString& text) const {
    const QChar separator = decimalSeparator();
    int whole = 0;
    int decimals = 0;
    bool separatorSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            (separatorSeen ? decimals : whole) += 1;
        } else if (c == QLatin1Char('-') && i == 0 && signed_) {
            continue;
        } else if (c == separator && !separatorSeen && decimals_ > 0) {
            separatorSeen = true;
        } else {
            return false;
        }
    }
    return (maxDigits_ == 0 || whole <= maxDigits_) && decimals <= decimals_;
}

void TNumEdit::SetShowSeparator(bool show) {
    if (show == showSeparator_)
        return;
    showSeparator_ = show;
    update();
}

double TNumEdit::ParseNumber(const QString& text) {
    const QChar separator = decimalSeparator();
    QString digits = QStringLiteral("0");
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            digits += c;
        } else if (c == separator && !separatorSeen) {
            digits += c;
            separatorSeen = true;
        }
    }
    double value = 0;
    if (!TryStrToFloat(digits, value))
        return 0;
    if (digits != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value;
}

double TNumEdit::Value() const {
    // A fresh edit's text is its name; that is no number.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return ParseNumber(text());
}

void TNumEdit::SetValue(double value) {
    setText(FormatFixed(value, std::min(decimals_, kMaxShownDecimals), false));
    selectAllIfFocused();
    update();
}

QString TNumEdit::DisplayText() const {
    return FormatFixed(Value(), std::min(decimals_, kMaxShownDecimals), showSeparator_);
}

void TNumEdit::rewriteText() {
    const QString fixed = FormatFixed(Value(), std::min(decimals_, kMaxShownDecimals), false);
    if (fixed != text())
        setText(fixed);
}

bool TNumEdit::allSelected() const {
    // An empty text counts as all selected: what is typed replaces it.
    return selectedText().size() == text().size();
}

int TNumEdit::caretPosition() const {
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TNumEdit::selectAllIfFocused() {
    if (hasFocus())
        selectAll();
}

// Steps 1 and 2 of a typed character: mapping and refusals. Returns the
// character to go on with, or a null QChar when it is refused (with a beep).
QChar TNumEdit::filterKey(QChar key) {
    const QChar separator = decimalSeparator();
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = separator;
    const char16_t k = key.unicode();
    bool refuse = !(k == ui::kCtrlC || k == ui::kBackspace || k == ui::kCtrlV || k == ui::kCtrlX ||
                    key == QLatin1Char(',') || key == QLatin1Char('-') || key == QLatin1Char('.') ||
                    key == separator || isDigit(key));
    // Nothing may be typed in front of the minus sign.
    if (!refuse && key != QLatin1Char('-') && Value() < 0 && cursorPosition() == 0 &&
        !hasSelectedText())
        refuse = true;
    if (!refuse && key == separator && decimals_ == 0)
        refuse = true;
    // A code field takes no sign and no digit beyond what its code holds.
    if (!refuse && restricted()) {
        if (key == QLatin1Char('-')) {
            refuse = !signed_;
        } else if (isDigit(key)) {
            QString result = text();
            result.replace(caretPosition(), selectedText().size(), key);
            refuse = !keepsShape(result);
        }
    }
    if (refuse) {
        ui::Beep();
        return {};
    }
    return key;
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    focusedByMouse_ = false;
    ui::Dispatch(this, [&] {
        int key = event->key();
        ui::Fire(OnKeyDown, this, key, event->modifiers());
        if (key == 0)
            return;
        const QChar typed = ui::KeyChar(*event);
        if (typed.isNull()) {
            // Keys that type nothing (arrows, Home, Delete…) are the edit's own,
            // and so is passing on those it does not use; a paste among them
            // (Shift+Insert) must fit like any other.
            if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
                event->accept();
                pasteFitting();
                return;
            }
            QLineEdit::keyPressEvent(event);
            return;
        }
        event->accept();
        QChar k = typed;
        ui::Fire(OnKeyPress, this, k);
        if (k.isNull())
            return;
        k = filterKey(k);
        if (!k.isNull())
            typeKey(k, typed, event);
    });
}

// Steps 3 to 6: sign change, separator, decimals, then the edit types what is
// left of the character.
void TNumEdit::typeKey(QChar k, QChar typed, QKeyEvent* event) {
    if (isReadOnly()) {
        // Nothing changes a read-only field; copying still works.
        if (k == typed)
            QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar separator = decimalSeparator();
    const QString original = text();

    if (k == QLatin1Char('-') && !allSelected()) {
        // Change of sign, the caret staying on the same digit. With the whole
        // text selected the minus sign replaces it instead.
        const double value = Value();
        if (value == 0)
            return;
        const int position = caretPosition();
        QString changed = original;
        if (value > 0)
            changed.prepend(QLatin1Char('-'));
        else
            changed.remove(0, 1);
        setText(changed);
        setCursorPosition(
            std::clamp(position + int(changed.size() - original.size()), 0, int(changed.size())));
        return;
    }

    if (k == separator && !allSelected()) {
        const qsizetype at = original.indexOf(separator);
        if (at >= 0) {
            // One separator only: the key jumps behind the existing one.
            setCursorPosition(int(at) + 1);
            return;
        }
        // The separator typed here leaves at most Decimals digits behind it.
        const int position = caretPosition();
        if (position + decimals_ < original.size()) {
            setText(original.left(position + decimals_));
            setCursorPosition(position);
        }
    }

    // The decimals are full: a character typed among them pushes the last one
    // out, one typed at the end is refused. Backspace always passes, and so do
    // copy and cut, which type nothing (letting them push a digit out would
    // lose it).
    if (k != ui::kBackspace && k != ui::kCtrlC && k != ui::kCtrlX && !hasSelectedText()) {
        const QString current = text();
        const qsizetype at = current.indexOf(separator);
        const int position = cursorPosition();
        if (at >= 0 && position > at && current.size() - at - 1 >= decimals_) {
            if (position < current.size()) {
                setText(current.left(current.size() - 1));
                setCursorPosition(position);
            } else {
                ui::Beep();
                return;
            }
        }
    }

    const QString before = text();
    const int beforeStart = caretPosition();
    const int beforeLength = int(selectedText().size());
    const int beforeCursor = cursorPosition();
    if (k == ui::kCtrlV)
        pasteFitting();
    else if (k == typed)
        QLineEdit::keyPressEvent(event);
    else if (k == ui::kBackspace)
        backspace();
    else if (k == ui::kCtrlC)
        copy();
    else if (k == ui::kCtrlX)
        cut();
    else if (k.unicode() >= 0x20)
        insert(QString(k));

    // A typed character that no longer fits in the visible width is refused:
    // the field never scrolls its text.
    if (k.unicode() >= 0x20 && text() != before && !textFits()) {
        setText(before);
        if (beforeLength > 0)
            setSelection(beforeStart, beforeLength);
        else
            setCursorPosition(beforeCursor);
    }
}

// A paste is refused whole when its result does not fit the visible width,
// as typing is.
void TNumEdit::pasteFitting() {
    const EditState before = editState();
    paste();
    keepFitting(before);
}

TNumEdit::EditState TNumEdit::editState() const {
    return {text(), caretPosition(), int(selectedText().size()), cursorPosition()};
}

void TNumEdit::keepFitting(const EditState& before) {
    if (text() == before.text || textFits())
        return;
    setText(before.text);
    if (before.selectionLength > 0)
        setSelection(before.selectionStart, before.selectionLength);
    else
        setCursorPosition(before.cursor);
    ui::Beep();
}

void TNumEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // What the menu does to the text (its paste above all) is held to the
    // visible width like typing.
    // Connected after the menu's own handlers, so the check runs after them.
    const EditState before = editState();
    for (QAction* action : menu->actions())
        connect(action, &QAction::triggered, this, [this, before] { keepFitting(before); });
    menu->popup(event->globalPos());
}

bool TNumEdit::textFits() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    const int room = contents.width() - 2 * kHorizontalMargin;
    return fontMetrics().horizontalAdvance(text()) + 1 <= room;
}

void TNumEdit::keyReleaseEvent(QKeyEvent* event) {
    ui::Dispatch(this, [&] {
        int key = event->key();
        ui::Fire(OnKeyUp, this, key, event->modifiers());
        if (key != 0)
            QLineEdit::keyReleaseEvent(event);
    });
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    // The window regaining the activation gives the focus back to the field it
    // had, which is no entry; but the first focus of a window being shown is.
    const bool entry = ui::IsControlFocusChange(event->reason()) ||
                       (event->reason() == Qt::ActiveWindowFocusReason && !entered_);
    if (!entry) {
        QLineEdit::focusInEvent(event);
        return;
    }
    // 12,5 becomes 12,50 while it is edited.
    rewriteText();
    QLineEdit::focusInEvent(event);
    entered_ = true;
    focusedByMouse_ = event->reason() == Qt::MouseFocusReason;
    ui::Dispatch(this, [this] {
        ui::Fire(OnEnter, this);
        selectAll();
    });
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    focusedByMouse_ = false;
    // Only a field that was entered is left: a window losing the activation
    // keeps its field, and a focus that moved on and was taken back at once
    // never entered the control it passed.
    if (!ui::IsControlFocusChange(event->reason()) || !entered_)
        return;
    entered_ = false;
    update();
    ui::Dispatch(this, [this] {
        const double value = Value();
        const bool checked = minValue_ != 0 || maxValue_ != 0;
        if (!checked || (minValue_ <= value && value <= maxValue_)) {
            ui::Fire(OnExit, this);
            return;
        }
        // Out of range: the focus stays, also when the handler fails.
        auto keepFocus = qScopeGuard([this] {
            selectAll();
            if (isVisible() && isEnabled())
                setFocus(Qt::OtherFocusReason);
        });
        if (OnOutOfRange)
            ui::Fire(OnOutOfRange, this);
        else
            ui::Beep();
    });
}

void TNumEdit::hideEvent(QHideEvent* event) {
    // A window that is closed and shown again enters its first field anew.
    if (!event->spontaneous())
        entered_ = false;
    QLineEdit::hideEvent(event);
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    // A click that gives the field the focus selects all of it; a click in a
    // field that has it places the caret.
    const bool selectAfter = event->button() == Qt::LeftButton && focusedByMouse_;
    focusedByMouse_ = false;
    QLineEdit::mousePressEvent(event);
    if (selectAfter)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    painter.setClipRect(contents);

    const QString shown = DisplayText();
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(metrics.boundingRect(shown).height(), metrics.height());
    const QRect line(contents.x() + kHorizontalMargin,
                     contents.y() + (contents.height() - height + 1) / 2,
                     contents.width() - 2 * kHorizontalMargin, height);
    // The width the edit reserves for a text: its advance, a pixel and the caret.
    const int used = metrics.horizontalAdvance(shown) + 2;
    int x = line.x();
    switch (alignment_) {
    case TAlignment::taRightJustify:
        x = line.x() + line.width() - used;
        break;
    case TAlignment::taCenter:
        x = line.x() - (used - line.width()) / 2;
        break;
    case TAlignment::taLeftJustify:
        break;
    }
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
    painter.drawText(QPoint(x, line.y() + metrics.ascent()), shown);
}
