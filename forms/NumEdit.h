#pragma once

#include "ui/Events.h"

#include <QLineEdit>

class QKeyEvent;

// Horizontal alignment of a control's text.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// The single-line edit in which the suite takes numbers (codes, quantities, a
// page number). It lets only a well-formed number be typed, keeps a fixed
// number of decimals, can check a range when the user leaves it, and while it
// does not have the focus it shows its value formatted: aligned, with the
// decimals, and with thousands separators if wanted. Separators are those of
// GlobalFormatSettings(); a comma or a dot typed is the decimal separator.
//
// Refused keys sound ui::Beep(). Its events are properties like a window's
// handlers; OnEnter and OnExit run only when the focus moves between controls
// (not when the window loses or regains the activation), and OnExit does not
// run when the range check keeps the focus in the field.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    // Number of decimals shown and accepted, 0 to 255.
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);
    // Thousands separators in the value shown while the field has no focus.
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool show);
    // Range tested on leaving the field; no test while both are 0. With only
    // one set, the other (0) still counts.
    double MinValue() const { return minValue_; }
    void SetMinValue(double value) { minValue_ = value; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value) { maxValue_ = value; }

    // What a code can hold: at most MaxDigits digits before the decimal
    // separator (0: no limit) and, unless Signed, no minus sign. A field so
    // restricted refuses any text that breaks it, however it comes in (typed,
    // pasted with the keys or the context menu, dropped).
    int MaxDigits() const { return maxDigits_; }
    void SetMaxDigits(int digits);
    bool Signed() const { return signed_; }
    void SetSigned(bool allowed);

    // The number the text holds (see ParseNumber); 0 while the text is the
    // control's object name.
    double Value() const;
    // Writes the value as text with Decimals decimals, no thousands separators.
    void SetValue(double value);

    // How the field reads its text: the digits and the first decimal separator
    // count, everything else (later separators, thousands separators, blanks,
    // letters) is dropped; an empty text is 0, ",5" is 0.5; a minus sign counts
    // only as the first character. "1.234,56" is 1234.56, "1,2,3" is 1.23.
    static double ParseNumber(const QString& text);
    // The text shown while the field has no focus.
    QString DisplayText() const;

    ui::TNotifyEvent OnChange;
    ui::TNotifyEvent OnEnter;
    ui::TNotifyEvent OnExit;
    ui::TKeyEvent OnKeyDown;
    ui::TKeyEvent OnKeyUp;
    ui::TKeyPressEvent OnKeyPress;
    // Called instead of the beep when the range check fails.
    ui::TNotifyEvent OnOutOfRange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QChar filterKey(QChar key);
    void typeKey(QChar key, QChar original, QKeyEvent* event);
    void rewriteText();
    bool allSelected() const;
    int caretPosition() const;
    bool textFits() const;
    struct EditState {
        QString text;
        int selectionStart;
        int selectionLength;
        int cursor;
    };
    EditState editState() const;
    // Puts the text back as it was when it no longer fits.
    void keepFitting(const EditState& before);
    void pasteFitting();
    void selectAllIfFocused();
    bool restricted() const { return maxDigits_ > 0 || !signed_; }
    // Whether a text keeps to MaxDigits, Signed and Decimals.
    bool keepsShape(const QString& text) const;
    void applyShape();

    TAlignment alignment_ = TAlignment::taRightJustify;
    int decimals_ = 2;
    bool showSeparator_ = true;
    double minValue_ = 0;
    double maxValue_ = 0;
    int maxDigits_ = 0;
    bool signed_ = true;
    bool entered_ = false;
    bool focusedByMouse_ = false;
};
