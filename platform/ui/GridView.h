#pragma once

#include <QTableView>

namespace ui {

// The grid view of the suite's look: a table view that shows the built-in
// "no data" text of the controls' localizer while it has no rows. Its cell area
// keeps the Enter key for itself in windows that move to the next field on
// Enter.
class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
