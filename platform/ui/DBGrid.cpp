/*
 * Translates between positions among the visible columns and the model's logical column numbers,
 * and asks the model for more rows as layout or scrolling brings the last loaded one into view.
 */
#include "ui/DBGrid.h"

#include <QHeaderView>

namespace ui {

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {}

QList<int> TDBGrid::Columns() const {
    QList<int> columns;
    if (!model())
        return columns;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

int TDBGrid::SelectedIndex() const {
    const QList<int> columns = Columns();
    if (columns.isEmpty())
        return -1;
    const QModelIndex current = currentIndex();
    const int logical = current.isValid() ? current.column() : selectedColumn_;
    // A hidden column gives -1, raised to 0: with columns 2 and 0 shown, logical 0 is position 1
    // and hidden 1 becomes position 0.
    return std::max<int>(columns.indexOf(logical), 0);
}

void TDBGrid::SetSelectedIndex(int index) {
    const QList<int> columns = Columns();
    if (index < 0 || index >= columns.size())
        return;
    selectedColumn_ = columns.at(index);
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    // Without rows no index can be made current, so selectedColumn_ alone holds the choice.
    if (row < model()->rowCount())
        setCurrentIndex(model()->index(row, selectedColumn_));
}

void TDBGrid::updateGeometries() {
    QTableView::updateGeometries();
    fetchForView();
}

void TDBGrid::verticalScrollbarValueChanged(int value) {
    QTableView::verticalScrollbarValueChanged(value);
    fetchForView();
}

void TDBGrid::fetchForView() {
    QAbstractItemModel* source = model();
    if (!source || !source->canFetchMore(rootIndex()))
        return;
    const int last = source->rowCount(rootIndex()) - 1;
    // Compares the row's top edge: in a viewport 400 high, 399 fetches and 400 does not. An empty
    // model fetches too.
    if (last < 0 || rowViewportPosition(last) < viewport()->height())
        source->fetchMore(rootIndex());
}

} // namespace ui
