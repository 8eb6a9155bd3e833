#pragma once

#include "core/StringList.h"
#include "db/RowCells.h"
#include "db/Types.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class TQuery;

// A named parameter of a query. A name that occurs several times in the SQL is
// one parameter: its value serves every occurrence. When the query runs, the
// value is converted to the data type (texts read with the module's decimal
// separator and short date format); a value that does not convert raises
// EDatabaseError naming the parameter.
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

    double AsFloat() const;   // 0 for NULL; EDatabaseError when not a number
    QString AsString() const; // as TField::AsString; empty for NULL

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
    // Numbers: 0 for NULL, texts read with the module's decimal separator,
    // EDatabaseError when the value is not a number. AsInteger rounds.
    double AsFloat() const;
    qint64 AsInteger() const;
    // A null QDateTime for NULL; texts read in the short date format;
    // EDatabaseError for a value that is not a date.
    QDateTime AsDateTime() const;
    QVariant
    AsVariant() const; // null QVariant for NULL; qlonglong, double, QDateTime, QString, QByteArray
    QByteArray AsBytes() const;

    // For number fields a FormatFloat pattern such as "0.000", for date
    // fields a FormatDateTime pattern; used by DisplayText. Reset by each Open
    // (set it in AfterOpen).
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& format) { displayFormat_ = format; }
    // What a grid or report shows: AsString, or the value in DisplayFormat.
    QString DisplayText() const;

private:
    friend class TQuery;
    TField(TQuery* query, const detail::CurrentRow* row, int index, QString name, FieldType type);

    // The start of this field's cell in the current row. The usual case (the
    // query knows where the row's cells are) is a few loads; finding them,
    // and refusing a closed query, is out of line.
    const char* cell() const {
        if (const char* start = row_->start) [[likely]]
            return start + row_->offsets[index_];
        return locate();
    }
    const char* locate() const;
    // The other kinds of cell, converted the long way.
    QString stringOf(const char* cell) const;
    QString newText(const char* data, qsizetype size, bool ascii) const;
    double floatOf(const char* cell) const;
    qint64 integerOf(const char* cell) const;
    QDateTime dateTimeOf(const char* cell) const;
    QDateTime newDateTime(qint64 seconds) const;

    // What the getters read for every row comes first, in the field's first
    // cache line; the rest after it.
    const detail::CurrentRow* row_; // the query's
    int index_;
    FieldType type_;
    // The last text AsString gave and the bytes it came from: the same text
    // again (a product, a company, row after row) is handed out again, and a
    // new one reuses the buffer when the caller has let go of it (implicit
    // sharing keeps a kept copy intact).
    mutable std::int8_t textSize_ = -1; // -1: no text to compare with
    static constexpr int kKeptTextBytes = 30;
    mutable char textBytes_[kKeptTextBytes];
    // The last date-time AsDateTime gave, in wall-clock seconds: dates repeat
    // row after row, and a new one is set on it rather than built anew.
    mutable qint64 dateTimeSeconds_ = 0; // what dateTime_ starts as
    mutable QDateTime dateTime_;
    mutable QString text_;
    TQuery* query_;
    QString name_;
    QString displayFormat_;
};

// The getters of the usual kinds of cell, inline: a walk over a big result
// calls them for every field of every row.

inline bool TField::IsNull() const {
    return detail::CellFormat::TagOf(cell()) == detail::CellFormat::TagNull;
}

inline QString TField::AsString() const {
    using detail::CellFormat;
    const char* at = cell();
    const std::uint8_t tag = CellFormat::TagOf(at);
    if (CellFormat::IsText(tag)) [[likely]] {
        qsizetype size = 0;
        const char* data = CellFormat::BytesOf(at, size);
        if (size == textSize_ && detail::SameShortBytes(data, textBytes_, size))
            return text_;
        return newText(data, size, tag == CellFormat::TagAscii);
    }
    return stringOf(at);
}

inline double TField::AsFloat() const {
    using detail::CellFormat;
    const char* at = cell();
    const std::uint8_t tag = CellFormat::TagOf(at);
    if (tag == CellFormat::TagFloat) [[likely]]
        return CellFormat::FloatOf(at);
    if (CellFormat::IsWhole(tag))
        return static_cast<double>(CellFormat::WholeOf(at));
    return floatOf(at);
}

inline qint64 TField::AsInteger() const {
    using detail::CellFormat;
    const char* at = cell();
    if (CellFormat::IsWhole(CellFormat::TagOf(at))) [[likely]]
        return CellFormat::WholeOf(at);
    return integerOf(at);
}

inline QDateTime TField::AsDateTime() const {
    using detail::CellFormat;
    const char* at = cell();
    if (CellFormat::IsDateTime(CellFormat::TagOf(at))) [[likely]] {
        const qint64 seconds = CellFormat::WholeOf(at);
        if (seconds == dateTimeSeconds_)
            return dateTime_;
        return newDateTime(seconds);
    }
    return dateTimeOf(at);
}

// A query on a database named by alias. SQL is a list of lines; changing it
// closes the query and re-reads the parameters from the text (values of
// parameters that keep their name are kept). Parameters are written :NAME (or
// :1) outside string literals, quoted identifiers and comments, and bound by
// name, letter case ignored (see db/SqlParams.h). A parameter needs a value or
// a data type before the query runs; one with a type and no value is NULL.
//
// Rows are fetched as they are needed and kept in a compact store, so moving
// back and to any row works; RecordCount and Last fetch all rows. The server's
// cursor is let go as soon as the last row has arrived. Each row fetched is
// reported to the thread's progress scope (core/Progress.h); a cancelled scope
// stops the fetch there with EAbort, the rows so far kept.
//
// Failures (EDatabaseError, naming the parameter, the field or giving the
// server's message) leave a query that failed to open closed and ready to be
// used again. Fields exist while the query is open; a TField reference stays
// valid across Close and a re-open with the same columns, and raises an error
// when read while the query is closed.
//
// Short-lived queries are plain objects without a parent, freed on every path
// (failures included) by leaving the scope; destroying an open query closes it:
//
//     QString userName() {
//         db::TQuery q;
//         q.SetDatabaseName(QStringLiteral("Data_Base"));
//         q.SQL().Add(QStringLiteral("select user \"USER\" from dual"));
//         q.Open();
//         return q.FieldByName(QStringLiteral("USER")).AsString();
//     }
//
// (std::make_unique<db::TQuery>() where the query must outlive a block.)
class EXPEDICAO_DB_EXPORT TQuery : public QObject {
    Q_OBJECT
public:
    explicit TQuery(QObject* parent = nullptr);
    ~TQuery() override;

    // The database alias (letter case ignored) and session; not changeable
    // while open.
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

    // Opens a statement that returns rows (nothing when already open): the
    // database self-opens when detached, the first row is fetched, then
    // AfterOpen runs. On failure the query stays closed.
    void Open();
    // Runs a statement that returns no rows (DML, a block, SET ROLE ...),
    // closing the query first.
    void ExecSQL();
    void Close();
    bool Active() const;
    qint64 RowsAffected() const;

    // Navigation over the result (EDatabaseError when closed). Open and First
    // set Bof; Next past the last row sets Eof and stays on the last row;
    // Prior before the first sets Bof; Last sets Eof. A closed query is Bof,
    // Eof and empty.
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance); // the number of rows actually moved
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount();        // fetches every row
    int RecNo() const;        // 1-based current row, 0 when empty
    void SetRecNo(int recNo); // moves to that row (fetching up to it; clamped)
    // Rows fetched so far, and fetching more without moving.
    int FetchedCount() const;
    bool FetchedAll() const;
    void FetchUpTo(int count);

    // A unidirectional query holds only the rows from the current one on:
    // moving forward lets go of the rows behind, so one walk over a big result
    // (a report written to a file) keeps little in memory. Going back to a row
    // behind the current one, or reading it, raises EDatabaseError, also after
    // switching it off, until the query is opened again. Off by default.
    bool UniDirectional() const;
    void SetUniDirectional(bool uniDirectional);

    int FieldCount() const;
    TField& Fields(int index);
    // Letter case ignored, accented letters too. EDatabaseError "Field 'X' not found".
    TField& FieldByName(const QString& name);
    TField* FindField(const QString& name);
    // A cell of any fetched row (0-based), without moving (for grids): its
    // value, and its text as DisplayText gives it. Null / empty outside the
    // fetched rows.
    QVariant CellValue(int row, int column) const;
    QString CellText(int row, int column) const;

    // Run after every successful Open, and after Close of an open query (not
    // when the query is destroyed). A failure in AfterOpen propagates and
    // leaves the query open.
    std::function<void(TQuery&)> AfterOpen;
    std::function<void(TQuery&)> AfterClose;

    struct Private;
    const Private& Impl() const { return *d; }

signals:
    void Opened();
    void Closed();
    void Scrolled();    // the current row changed
    void RowsFetched(); // more rows arrived in the store

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    friend class TField;
    std::unique_ptr<Private> d;
};

} // namespace db
