#pragma once

#include "core/StringList.h"
#include "db/Types.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class TQuery;

// A named parameter of a query. A name that occurs several times in the SQL is
// one parameter: its value serves every occurrence.
class EXPEDICAO_DB_EXPORT TParam {
public:
    explicit TParam(QString name) : name_(std::move(name)) {}

    const QString& Name() const { return name_; }
    FieldType DataType() const { return type_; }
    void SetDataType(FieldType type);

    bool IsNull() const { return value_.isNull(); }
    void Clear() { value_ = QVariant(); }
    const QVariant& Value() const { return value_; }
    // Sets the value; the data type follows the variant's type when unknown.
    void SetValue(const QVariant& value);

    void SetAsFloat(double value);
    void SetAsInteger(qint64 value);
    void SetAsString(const QString& value);
    void SetAsDate(const QDate& value);
    void SetAsDateTime(const QDateTime& value);

    double AsFloat() const;
    QString AsString() const;

private:
    QString name_;
    FieldType type_ = FieldType::Unknown;
    QVariant value_;
};

// A field of an open query: a column of the current row.
class EXPEDICAO_DB_EXPORT TField {
public:
    const QString& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    int Index() const { return index_; }

    bool IsNull() const;
    // Text of the value: numbers in their shortest form with the module's
    // decimal separator, dates in its short date format (date-times with the
    // time when it is not midnight), NULL as an empty text.
    QString AsString() const;
    double AsFloat() const;     // EDatabaseError when the value is not a number
    qint64 AsInteger() const;
    QDateTime AsDateTime() const;
    QVariant AsVariant() const; // null QVariant for NULL
    QByteArray AsBytes() const;

    // For float fields: a number pattern such as "0.000" used by DisplayText.
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& format) { displayFormat_ = format; }
    // What a grid or report shows: AsString, or the value in DisplayFormat.
    QString DisplayText() const;

private:
    friend class TQuery;
    TField(TQuery* query, int index, QString name, FieldType type);
    TQuery* query_;
    int index_;
    QString name_;
    FieldType type_;
    QString displayFormat_;
};

// A query on a database named by alias. SQL is a list of lines; changing it
// closes the query and re-reads the parameters from the text (values of
// parameters that keep their name are kept). Parameters are written :NAME (or
// :1) outside string literals, quoted identifiers and comments, and bound by
// name, letter case ignored.
//
// Rows are fetched as they are needed and kept in a compact store, so moving
// back and to any row works; RecordCount fetches all rows.
class EXPEDICAO_DB_EXPORT TQuery : public QObject {
    Q_OBJECT
public:
    explicit TQuery(QObject* parent = nullptr);
    ~TQuery() override;

    const QString& DatabaseName() const;
    void SetDatabaseName(const QString& name);
    const QString& SessionName() const;
    void SetSessionName(const QString& name);

    StringList& SQL();
    const StringList& SQL() const;

    int ParamCount() const;
    TParam& Params(int index);
    // EDatabaseError "Parameter 'X' not found" for an unknown name.
    TParam& ParamByName(const QString& name);
    TParam* FindParam(const QString& name);

    // Opens a statement that returns rows. On failure the query stays closed.
    void Open();
    // Runs a statement that returns no rows (DML, a block, SET ROLE ...).
    void ExecSQL();
    void Close();
    bool Active() const;
    qint64 RowsAffected() const;

    // Navigation over the result.
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount();            // fetches every row
    int RecNo() const;            // 1-based current row, 0 when empty
    void SetRecNo(int recNo);     // moves to that row (fetching up to it)
    // Rows fetched so far, and fetching more without moving.
    int FetchedCount() const;
    bool FetchedAll() const;
    void FetchUpTo(int count);

    int FieldCount() const;
    TField& Fields(int index);
    // Letter case ignored, accented letters too. EDatabaseError "Field 'X' not found".
    TField& FieldByName(const QString& name);
    TField* FindField(const QString& name);
    // The value of a cell of any fetched row, without moving (for grids).
    QVariant CellValue(int row, int column) const;

    std::function<void(TQuery&)> AfterOpen;
    std::function<void(TQuery&)> AfterClose;

    struct Private;
    const Private& Impl() const { return *d; }

signals:
    void Opened();
    void Closed();
    void Scrolled();       // the current row changed
    void RowsFetched();    // more rows arrived in the store

private:
    friend class TField;
    std::unique_ptr<Private> d;
};

} // namespace db
