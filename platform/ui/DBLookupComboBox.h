#pragma once

#include "ui/Events.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace db {
class TDataSource;
}

namespace ui {

// The data-aware lookup combo box: lists the rows of a data source's dataset
// (ListSource), shows the ListField of the chosen row and holds the KeyField
// of that row as its KeyValue. A lookup list is short: it holds all the rows
// of its dataset from the moment the dataset opens.
//
// Setting KeyValue, by code or by the user choosing a row, positions the
// dataset on the row with that key; a key that no row has leaves the dataset
// where it was and shows nothing. A dataset that is reopened keeps the key
// (and shows its row again) without being moved. OnCloseUp runs when the
// drop-down list has closed, after the row picked in it has been chosen (also
// when it closes without a pick); it is queued behind the close, so it runs
// once the events of the close are handled.
//
// KeyField and ListField are also Qt properties, for form definitions (.ui).
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ListField READ ListField WRITE SetListField)
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    db::TDataSource* ListSource() const;
    void SetListSource(db::TDataSource* source);
    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString& field);
    QString ListField() const { return listField_; }
    void SetListField(const QString& field);

    QVariant KeyValue() const { return keyValue_; }
    void SetKeyValue(const QVariant& value);
    // The shown text of the chosen row; empty when the key has no row.
    QString Text() const { return currentText(); }

    TNotifyEvent OnCloseUp;

    void hidePopup() override;

private:
    void fetchAll();
    int fieldIndex(const QString& name) const;
    // The row (0-based) whose key is `value`, fetching rows as needed; -1 when
    // none has it.
    int rowOf(const QVariant& value) const;
    QVariant keyOf(int row) const;
    // Shows the row of the key, without moving the dataset.
    void showKey();
    // The user chose a row: its key, and the dataset on it.
    void choose(int row);

    QPointer<db::TDataSource> source_;
    QString keyField_;
    QString listField_;
    QVariant keyValue_;
    bool showing_ = false;
    QList<QMetaObject::Connection> links_;
};

} // namespace ui
