#include "ui/SpeedButton.h"

#include "ui/Dispatch.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace ui {

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QAbstractButton::clicked, this,
            [this] { Dispatch(this, [this] { Fire(OnClick, this); }); });
}

void TSpeedButton::Click() {
    Fire(OnClick, this);
}

} // namespace ui

namespace ui {

void TSpeedButton::paintEvent(QPaintEvent* event) {
    if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    const QIcon glyph = option.icon;
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option); // the flat panel only

    const bool down = isDown() || isChecked();
    const QPoint shift = down ? QPoint(1, 1) : QPoint();
    const QSize glyphSize = iconSize();
    const int captionHeight = fontMetrics().height();
    const int top = std::max(0, (height() - glyphSize.height() - captionHeight) / 2);
    const QRect glyphRect(QPoint((width() - glyphSize.width()) / 2, top) + shift, glyphSize);
    glyph.paint(&painter, glyphRect, Qt::AlignCenter,
                isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect captionRect(QPoint(0, glyphRect.bottom() + 1) + shift,
                            QSize(width(), captionHeight));
    style()->drawItemText(&painter, captionRect,
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, palette(),
                          isEnabled(), caption, QPalette::ButtonText);
}

} // namespace ui
