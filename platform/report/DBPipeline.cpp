#include "db/Query.h"
#include "report/Report.h"

namespace report {

DBPipeline::DBPipeline(db::TQuery* query, const QString& userName) : query_(query) {
    SetUserName(userName);
}

namespace {

db::TQuery& need(db::TQuery* query, const QString& name) {
    if (!query)
        throw EReportError(
            QStringLiteral("O pipeline \"%1\" não está ligado a uma consulta.").arg(name));
    return *query;
}

} // namespace

void DBPipeline::Open() {
    db::TQuery& q = need(query_, UserName());
    if (!q.Active())
        q.Open();
}

int DBPipeline::FieldIndex(const QString& name) const {
    db::TField* field = need(query_, UserName()).FindField(name);
    return field ? field->Index() : -1;
}

bool DBPipeline::HasRow(int row) {
    db::TQuery& q = need(query_, UserName());
    if (row < 0 || !q.Active())
        return false;
    if (row >= q.FetchedCount() && !q.FetchedAll())
        q.FetchUpTo(row + 1);
    return row < q.FetchedCount();
}

QVariant DBPipeline::Value(int row, int field) const {
    return need(query_, UserName()).CellValue(row, field);
}

QString DBPipeline::DisplayText(int row, int field) const {
    db::TQuery& q = need(query_, UserName());
    if (q.RecNo() != row + 1)
        q.SetRecNo(row + 1);
    return q.Fields(field).DisplayText();
}

void DBPipeline::SetCurrentRow(int row) {
    db::TQuery& q = need(query_, UserName());
    if (q.RecNo() != row + 1)
        q.SetRecNo(row + 1);
}

} // namespace report
