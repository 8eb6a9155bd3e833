#include "db/DataSource.h"
#include "db/Query.h"
#include "report/Report.h"

namespace report {

DBPipeline::DBPipeline(db::TQuery* query, const QString& userName) : query_(query) {
    SetUserName(userName);
}

DBPipeline::DBPipeline(db::TDataSource* source, const QString& userName) : source_(source) {
    SetUserName(userName);
}

db::TQuery* DBPipeline::DataSet() const {
    return source_ ? source_->DataSet() : query_;
}

void DBPipeline::SetDataSet(db::TQuery* query) {
    query_ = query;
    source_ = nullptr;
}

void DBPipeline::SetDataSource(db::TDataSource* source) {
    source_ = source;
    query_ = nullptr;
}

db::TQuery& DBPipeline::query() const {
    db::TQuery* q = DataSet();
    if (!q)
        throw EReportError(
            QStringLiteral("O pipeline \"%1\" não está ligado a uma consulta.").arg(UserName()));
    return *q;
}

void DBPipeline::Open() {
    db::TQuery& q = query();
    if (!q.Active())
        q.Open();
}

int DBPipeline::FieldIndex(const QString& name) const {
    db::TField* field = query().FindField(name);
    return field ? field->Index() : -1;
}

bool DBPipeline::HasRow(int row) {
    db::TQuery& q = query();
    if (row < 0 || !q.Active())
        return false;
    if (row >= q.FetchedCount() && !q.FetchedAll())
        q.FetchUpTo(row + 1);
    return row < q.FetchedCount();
}

QVariant DBPipeline::Value(int row, int field) const {
    return query().CellValue(row, field);
}

QString DBPipeline::DisplayText(int row, int field) const {
    db::TQuery& q = query();
    if (q.RecNo() != row + 1)
        q.SetRecNo(row + 1);
    return q.Fields(field).DisplayText();
}

void DBPipeline::SetCurrentRow(int row) {
    db::TQuery& q = query();
    if (q.RecNo() != row + 1)
        q.SetRecNo(row + 1);
}

} // namespace report
