#include "ui/GridView.h"

#include "ui/Localizer.h"

#include <QPainter>

namespace ui {

TGridView::TGridView(QWidget* parent) : QTableView(parent) {
    connect(&ControlLocalizer(), &TControlLocalizer::Changed, viewport(),
            qOverload<>(&QWidget::update));
}

void TGridView::paintEvent(QPaintEvent* event) {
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
