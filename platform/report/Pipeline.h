#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {
class TDataSource;
class TQuery;
} // namespace db

namespace report {

// Where a report reads its rows. The engine walks rows by index (0, 1, ...) and
// looks one row ahead to find group breaks, so a pipeline offers random access
// to the rows it has, fetching on demand. Before a band prints, the engine makes
// the row it prints current, so event handlers that read the underlying dataset
// see that row.
class Pipeline {
public:
    virtual ~Pipeline();

    // The name reports and error messages use ("BDEPipeline1").
    const QString& UserName() const { return userName_; }
    void SetUserName(const QString& name) { userName_ = name; }

    // Makes the rows available (opens a closed query). Called at every run.
    virtual void Open() {}
    // Index of the field with that name, -1 when the pipeline has none.
    virtual int FieldIndex(const QString& name) const = 0;
    // Whether row `row` exists, fetching up to it if needed.
    virtual bool HasRow(int row) = 0;
    virtual QVariant Value(int row, int field) const = 0;
    // The field's own display text for the row (its display format applied).
    virtual QString DisplayText(int row, int field) const = 0;
    virtual void SetCurrentRow(int row) { (void)row; }

private:
    QString userName_;
};

// Rows kept in memory: small fixed data sets, computed lists, tests.
class MemoryPipeline : public Pipeline {
public:
    explicit MemoryPipeline(QStringList fieldNames = {});

    void SetFieldNames(QStringList names);
    const QStringList& FieldNames() const { return fields_; }
    // One value per field, in the order of the field names.
    void AddRow(QVariantList values);
    void Clear() { rows_.clear(); }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Number pattern for a numeric field, as a dataset field's display format.
    void SetDisplayFormat(const QString& field, const QString& format);

    int FieldIndex(const QString& name) const override;
    bool HasRow(int row) override { return row >= 0 && row < RowCount(); }
    QVariant Value(int row, int field) const override;
    QString DisplayText(int row, int field) const override;
    void SetCurrentRow(int row) override { current_ = row; }
    int CurrentRow() const { return current_; }

private:
    QStringList fields_;
    std::vector<QString> formats_;
    std::vector<QVariantList> rows_;
    int current_ = -1;
};

// The rows of a database query, named directly or through the data source
// that shows it. A closed query is opened at the start of a run; the query's
// current row follows the row being printed.
class DBPipeline : public Pipeline {
public:
    explicit DBPipeline(db::TQuery* query = nullptr, const QString& userName = {});
    explicit DBPipeline(db::TDataSource* source, const QString& userName = {});

    // The query read: the data source's data set when there is a data source.
    db::TQuery* DataSet() const;
    void SetDataSet(db::TQuery* query);
    db::TDataSource* DataSource() const { return source_; }
    void SetDataSource(db::TDataSource* source);

    void Open() override;
    int FieldIndex(const QString& name) const override;
    bool HasRow(int row) override;
    QVariant Value(int row, int field) const override;
    QString DisplayText(int row, int field) const override;
    void SetCurrentRow(int row) override;

private:
    db::TQuery& query() const;
    db::TQuery* query_ = nullptr;
    db::TDataSource* source_ = nullptr;
};

} // namespace report
