/*
 * Presents a query's fetched rows as a Qt table model. The model keeps its own row and column
 * counts, which change only between the begin and end calls that announce them, so views never see
 * a count they were not told about. Signals of the query lead to reset or rowsArrived, and
 * notifying_ keeps one announcement from starting inside another. fetchMore only asks the query
 * for rows; they enter the model through rowsArrived.
 */
#include "db/DataSource.h"

#include "core/Exception.h"
#include "db/Query.h"

#include <QtDebug>

namespace db {

TDataSource::TDataSource(QObject* parent) : QAbstractTableModel(parent) {}

TDataSource::~TDataSource() {
    // Disconnected while the members still exist; QObject would drop the connections only in its
    // own destructor, after they are gone.
    for (const auto& c : connections_)
        disconnect(c);
}

TQuery* TDataSource::DataSet() const {
    return query_;
}

void TDataSource::SetDataSet(TQuery* query) {
    if (query == query_)
        return;
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    query_ = query;
    if (query) {
        // On destroyed, QPointer has already been cleared, so reset finds no query and empties the
        // model.
        connections_ << connect(query, &TQuery::Opened, this, &TDataSource::reset)
                     << connect(query, &TQuery::Closed, this, &TDataSource::reset)
                     << connect(query, &TQuery::RowsFetched, this, &TDataSource::rowsArrived)
                     << connect(query, &TQuery::Scrolled, this,
                                [this] { emit CurrentRowChanged(CurrentRow()); })
                     << connect(query, &QObject::destroyed, this, &TDataSource::reset);
    }
    reset();
}

void TDataSource::reset() {
    // Whoever listens to the reset may ask for more rows at once; rows may
    // only be inserted once the reset is over.
    notifying_ = true;
    beginResetModel();
    // The counts are taken between begin and end, as Qt requires. A closed or missing query gives
    // an empty table.
    const bool open = query_ && query_->Active();
    rows_ = open ? query_->FetchedCount() : 0;
    columns_ = open ? query_->FieldCount() : 0;
    endResetModel();
    notifying_ = false;
    // Picks up rows fetched while listeners handled the reset, whose signals were ignored because
    // notifying_ was set.
    rowsArrived();
}

void TDataSource::rowsArrived() {
    if (!query_ || notifying_)
        return;
    // Rows fetched while listeners ran are announced in a later round.
    while (query_ && query_->Active() && query_->FetchedCount() > rows_) {
        // The count is held in a local because listeners may fetch more during the insertion. With
        // 256 rows known and 512 fetched, rows 256 to 511 are announced; the loop then looks
        // again.
        const int fetched = query_->FetchedCount();
        notifying_ = true;
        beginInsertRows(QModelIndex(), rows_, fetched - 1);
        rows_ = fetched;
        endInsertRows();
        notifying_ = false;
    }
}

// Without a handler, the exception is rethrown here just to find its type and log the message.
void TDataSource::fail(std::exception_ptr error) const {
    if (OnError) {
        OnError(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        qWarning().noquote() << "TDataSource:" << e.Message();
    } catch (const std::exception& e) {
        qWarning() << "TDataSource:" << e.what();
    } catch (...) {
        qWarning() << "TDataSource: unknown failure";
    }
}

int TDataSource::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TDataSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TDataSource::data(const QModelIndex& index, int role) const {
    // Tested against the announced counts, not the query's, which may already be ahead of them.
    if (!query_ || !index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return QVariant();
    try {
        switch (role) {
        case Qt::DisplayRole:
            return query_->CellText(index.row(), index.column());
        case Qt::EditRole:
            return query_->CellValue(index.row(), index.column());
        case Qt::TextAlignmentRole: {
            if (index.column() >= query_->FieldCount())
                return QVariant();
            const FieldType type = query_->Fields(index.column()).DataType();
            if (type == FieldType::Float || type == FieldType::Integer)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
        default:
            return QVariant();
        }
    } catch (...) {
        // The failure goes to the handler and the cell shows as empty.
        fail(std::current_exception());
        return QVariant();
    }
}

QVariant TDataSource::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (!query_ || section >= columns_ || section >= query_->FieldCount())
            return QVariant();
        return query_->Fields(section).FieldName();
    }
    // Vertical headers number the rows from 1.
    return section < rows_ ? QVariant(section + 1) : QVariant();
}

bool TDataSource::canFetchMore(const QModelIndex& parent) const {
    // Refusing while notifying_ is set stops a view from fetching in the middle of a reset or
    // insertion.
    return !parent.isValid() && !notifying_ && query_ && query_->Active() && !query_->FetchedAll();
}

void TDataSource::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    try {
        // The target is a total, not an increment: with 256 rows shown it asks for rows up to 512.
        query_->FetchUpTo(rows_ + FetchBatch);
    } catch (...) {
        fail(std::current_exception());
    }
    // Rows the query fetched (also before a failure) arrive through RowsFetched.
}

void TDataSource::SetCurrentRow(int row) {
    if (!query_)
        throw EDatabaseError(QStringLiteral("The data source has no dataset"));
    // RecNo counts from 1 and model rows from 0; CurrentRow takes the 1 off again, so a RecNo of 0
    // becomes -1.
    query_->SetRecNo(row + 1);
}

int TDataSource::CurrentRow() const {
    return query_ && query_->Active() ? query_->RecNo() - 1 : -1;
}

} // namespace db
