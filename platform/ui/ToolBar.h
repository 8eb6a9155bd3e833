#pragma once

#include <QWidget>

class QHBoxLayout;

namespace ui {

// A row of toolbar controls from left to right that never wraps; hidden
// controls take no room.
class TToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TToolBar(QWidget* parent = nullptr);

    void Add(QWidget* control);
    void Insert(int index, QWidget* control);
    // The controls in their order from left to right, hidden ones included.
    QList<QWidget*> Controls() const;

private:
    QHBoxLayout* layout_;
};

} // namespace ui
