#include "ui/DBLookupComboBox.h"

#include "db/DataSource.h"
#include "db/Query.h"
#include "ui/Dispatch.h"

#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <limits>

namespace ui {

namespace {

// Keys compare as numbers when both read as numbers (a company code may come
// as a whole number or as a float), else as text.
bool sameKey(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return false;
    bool numberA = false;
    bool numberB = false;
    const double x = a.toDouble(&numberA);
    const double y = b.toDouble(&numberB);
    if (numberA && numberB)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this,
            [this](int row) { Dispatch(this, [&] { choose(row); }); });
}

db::TDataSource* TDBLookupComboBox::ListSource() const {
    return source_;
}

void TDBLookupComboBox::SetListSource(db::TDataSource* source) {
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    source_ = source;
    if (!source) {
        setModel(new QStandardItemModel(this));
        return;
    }
    setModel(source);
    fetchAll();
    links_ << connect(source, &QAbstractItemModel::modelReset, this,
                      [this] {
                          Dispatch(this, [this] {
                              fetchAll();
                              showKey();
                          });
                      })
           // The combo box makes the first row current when rows arrive in an
           // empty list: show the key's row instead.
           << connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
                  if (!showing_ && (currentIndex() >= 0 || !keyValue_.isNull()) &&
                      !sameKey(keyOf(currentIndex()), keyValue_))
                      showKey();
              });
    showKey();
}

void TDBLookupComboBox::SetKeyField(const QString& field) {
    keyField_ = field;
    showKey();
}

void TDBLookupComboBox::SetListField(const QString& field) {
    listField_ = field;
    showKey();
}

int TDBLookupComboBox::fieldIndex(const QString& name) const {
    db::TQuery* query = source_ ? source_->DataSet() : nullptr;
    if (!query || !query->Active() || name.isEmpty())
        return -1;
    const db::TField* field = query->FindField(name);
    return field ? field->Index() : -1;
}

QVariant TDBLookupComboBox::keyOf(int row) const {
    const int key = fieldIndex(keyField_);
    if (key < 0 || row < 0)
        return QVariant();
    return source_->DataSet()->CellValue(row, key);
}

int TDBLookupComboBox::rowOf(const QVariant& value) const {
    const int key = fieldIndex(keyField_);
    if (key < 0 || value.isNull())
        return -1;
    db::TQuery* query = source_->DataSet();
    for (int row = 0;; ++row) {
        if (row >= query->FetchedCount()) {
            if (query->FetchedAll())
                return -1;
            query->FetchUpTo(row + db::TDataSource::FetchBatch);
            if (row >= query->FetchedCount())
                return -1;
        }
        if (sameKey(query->CellValue(row, key), value))
            return row;
    }
}

void TDBLookupComboBox::fetchAll() {
    db::TQuery* query = source_ ? source_->DataSet() : nullptr;
    if (query && query->Active())
        query->FetchUpTo(std::numeric_limits<int>::max());
}

void TDBLookupComboBox::showKey() {
    QScopedValueRollback<bool> guard(showing_, true);
    const int list = fieldIndex(listField_);
    if (list >= 0 && list != modelColumn())
        setModelColumn(list);
    setCurrentIndex(rowOf(keyValue_));
}

void TDBLookupComboBox::SetKeyValue(const QVariant& value) {
    keyValue_ = value;
    const int row = rowOf(value);
    if (row >= 0)
        source_->SetCurrentRow(row);
    QScopedValueRollback<bool> guard(showing_, true);
    setCurrentIndex(row);
}

void TDBLookupComboBox::choose(int row) {
    const QVariant key = keyOf(row);
    if (key.isNull())
        return;
    keyValue_ = key;
    source_->SetCurrentRow(row);
}

void TDBLookupComboBox::hidePopup() {
    QComboBox::hidePopup();
    // The list closes before the row picked in it is announced (activated);
    // the close-up runs once that is done.
    QMetaObject::invokeMethod(
        this, [this] { Dispatch(this, [this] { Fire(OnCloseUp, this); }); }, Qt::QueuedConnection);
}

} // namespace ui
