#pragma once

#include "db/Export.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <exception>
#include <functional>

namespace db {

class TQuery;

// Binds a query to views: a Qt item model over its fields and rows, fetching
// rows as the view asks for them (canFetchMore/fetchMore, a batch at a time),
// so a grid shows the first rows of a big result at once. Follows the query's
// open and close (a model reset), and rows the query fetches for any reason
// appear as inserted rows. The view's current row and the query's current row
// can be kept in step with SetCurrentRow / CurrentRow / CurrentRowChanged.
//
// Roles: DisplayRole the field's DisplayText (its DisplayFormat applied),
// EditRole the value (TField::AsVariant), TextAlignmentRole right for numbers.
// Horizontal headers are the field names.
class EXPEDICAO_DB_EXPORT TDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    TQuery* DataSet() const;
    void SetDataSet(TQuery* query);

    // Rows fetched per fetchMore.
    static constexpr int FetchBatch = 256;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Moves the query to this 0-based row (fetching up to it).
    void SetCurrentRow(int row);
    // The query's current row, 0-based; -1 when closed or empty.
    int CurrentRow() const;

    // A failure while fetching rows for a view (the server failing in the
    // middle of a result) cannot travel back through the view: it is handed
    // here (the application's exception handling, typically). Unset, it is
    // written to the Qt log. The rows fetched until then stay.
    std::function<void(std::exception_ptr)> OnError;

signals:
    void CurrentRowChanged(int row);

private:
    void reset();
    void rowsArrived();
    void fail(std::exception_ptr error) const;

    QPointer<TQuery> query_;
    QList<QMetaObject::Connection> connections_;
    int rows_ = 0;
    int columns_ = 0;
    bool notifying_ = false; // inside a reset or an insertion
};

} // namespace db
