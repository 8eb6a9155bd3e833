#include "report/Pipeline.h"

#include "core/FormatSettings.h"

namespace report {

MemoryPipeline::MemoryPipeline(QStringList fieldNames) {
    SetFieldNames(std::move(fieldNames));
}

void MemoryPipeline::SetFieldNames(QStringList names) {
    fields_ = std::move(names);
    formats_.assign(fields_.size(), QString());
    rows_.clear();
}

void MemoryPipeline::AddRow(QVariantList values) {
    while (values.size() < fields_.size())
        values.append(QVariant());
    rows_.push_back(std::move(values));
}

void MemoryPipeline::SetDisplayFormat(const QString& field, const QString& format) {
    const int index = FieldIndex(field);
    if (index >= 0)
        formats_[index] = format;
}

int MemoryPipeline::FieldIndex(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant MemoryPipeline::Value(int row, int field) const {
    if (row < 0 || row >= RowCount() || field < 0 || field >= fields_.size())
        return {};
    return rows_[row].at(field);
}

QString MemoryPipeline::DisplayText(int row, int field) const {
    const QVariant v = Value(row, field);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formats_[field].isEmpty() ? FloatToStr(v.toDouble())
                                         : FormatFloat(formats_[field], v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return formats_[field].isEmpty() ? v.toString()
                                         : FormatFloat(formats_[field], v.toDouble());
    case QMetaType::QDate:
        return DateToStr(v.toDate());
    case QMetaType::QDateTime:
        return DateTimeToStr(v.toDateTime());
    default:
        return v.toString();
    }
}

} // namespace report
