#include "ui/RadioGroup.h"

#include "ui/Dispatch.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace ui {

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
    layout_->setContentsMargins(8, 0, 8, 2);
    layout_->setHorizontalSpacing(12);
    layout_->setVerticalSpacing(0);
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !setting_)
            chosen(id);
    });
    connect(group_, &QButtonGroup::idClicked, this,
            [this] { Dispatch(this, [this] { Fire(OnClick, this); }); });
}

void TRadioGroup::SetItems(const QStringList& items) {
    items_ = items;
    rebuild();
}

void TRadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    arrange();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index < -1)
        index = -1;
    if (index == index_)
        return;
    {
        QScopedValueRollback<bool> quiet(setting_, true);
        if (index >= int(buttons_.size())) {
            // Chosen before the items are given (a form definition may set the
            // properties in any order): the item is checked when it exists.
        } else if (index >= 0) {
            buttons_[size_t(index)]->setChecked(true);
        } else if (QAbstractButton* checked = group_->checkedButton()) {
            group_->setExclusive(false);
            checked->setChecked(false);
            group_->setExclusive(true);
        }
    }
    index_ = index;
    Fire(Properties.OnChange, this);
}

void TRadioGroup::SetBorderless(bool borderless) {
    borderless_ = borderless;
    setFlat(borderless);
    update();
    layout_->setContentsMargins(borderless ? 0 : 8, 0, borderless ? 0 : 8, borderless ? 0 : 2);
}

void TRadioGroup::paintEvent(QPaintEvent* event) {
    if (borderless_)
        return; // the items alone, without frame or caption
    QGroupBox::paintEvent(event);
}

QRadioButton* TRadioGroup::Button(int index) const {
    return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

void TRadioGroup::chosen(int index) {
    if (index == index_)
        return;
    index_ = index;
    Dispatch(this, [this] { Fire(Properties.OnChange, this); });
}

void TRadioGroup::rebuild() {
    for (QRadioButton* button : buttons_)
        delete button;
    buttons_.clear();
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        button->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
        button->setMinimumWidth(button->sizeHint().width()); // never cut an item's text
        group_->addButton(button, i);
        buttons_.push_back(button);
    }
    const int keep = index_;
    index_ = -1;
    if (keep >= 0 && keep < int(buttons_.size())) {
        QScopedValueRollback<bool> quiet(setting_, true);
        buttons_[size_t(keep)]->setChecked(true);
        index_ = keep;
    }
    arrange();
}

void TRadioGroup::arrange() {
    for (QRadioButton* button : buttons_)
        layout_->removeWidget(button);
    const int count = int(buttons_.size());
    const int rows = count == 0 ? 0 : (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i)
        layout_->addWidget(buttons_[size_t(i)], i % rows, i / rows);
    for (int c = 0; c < columns_; ++c)
        layout_->setColumnStretch(c, 1);
}

} // namespace ui
