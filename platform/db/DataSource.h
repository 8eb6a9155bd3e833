#pragma once

#include "db/Export.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace db {

class TQuery;

// Binds a query to views: a Qt item model over its fields and rows, fetching
// rows as the view asks for them (canFetchMore/fetchMore), so a grid shows the
// first rows of a big result at once. Follows the query's open and close; the
// view's current row and the query's current row can be kept in step with
// SetCurrentRow / CurrentRow.
class EXPEDICAO_DB_EXPORT TDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    TQuery* DataSet() const;
    void SetDataSet(TQuery* query);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Moves the query to this 0-based row.
    void SetCurrentRow(int row);
    int CurrentRow() const;

private:
    void reset();
    QPointer<TQuery> query_;
    int rows_ = 0;
};

} // namespace db
