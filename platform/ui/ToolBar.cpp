#include "ui/ToolBar.h"

#include <QHBoxLayout>
#include <algorithm>

namespace ui {

TToolBar::TToolBar(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addStretch(1);
}

void TToolBar::Add(QWidget* control) {
    Insert(layout_->count() - 1, control);
}

void TToolBar::Insert(int index, QWidget* control) {
    const int last = layout_->count() - 1; // the stretch stays at the end
    layout_->insertWidget(std::clamp(index, 0, last), control, 0, Qt::AlignVCenter);
}

QList<QWidget*> TToolBar::Controls() const {
    QList<QWidget*> controls;
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* w = layout_->itemAt(i)->widget())
            controls << w;
    return controls;
}

} // namespace ui
