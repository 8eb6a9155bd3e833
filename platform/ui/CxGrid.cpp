/*
 * Paints the table as usual, then draws a localized text at the top of the viewport when there is
 * no model or no rows.
 */
#include "ui/CxGrid.h"

#include "ui/Localizer.h"

#include <QPainter>

namespace ui {

TcxGrid::TcxGrid(QWidget* parent) : QTableView(parent) {
    // The text is looked up at each paint, so a repaint is enough to show a change.
    connect(&ControlLocalizer(), &TcxLocalizer::Changed, viewport(), qOverload<>(&QWidget::update));
}

void TcxGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(4, 4, -4, -4);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     ControlText(ControlTextId::GridNoData));
}

} // namespace ui
