#pragma once

#include <QTableView>

namespace ui {

// The data grid: a table view over a data source (db::TDataSource or any item
// model), with a selected column that keeps its meaning while the grid has no
// rows.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    QAbstractItemModel* DataSource() const { return model(); }
    void SetDataSource(QAbstractItemModel* source) { setModel(source); }

    // The grid's columns: the model's columns that are not hidden, in the order
    // they are shown (logical column numbers).
    QList<int> Columns() const;
    // Position in Columns() of the selected column; -1 when there are no columns.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);

protected:
    void updateGeometries() override;
    void verticalScrollbarValueChanged(int value) override;

private:
    // Asks the data source for more rows while the last one it has is in
    // view. Qt's own check looks at the first column only and never fetches
    // when that column is hidden.
    void fetchForView();

    int selectedColumn_ = 0;
};

} // namespace ui
