#pragma once

// Internal: conversions of parameter values and fetched cells, shared by
// parameters, fields and the data source.

#include "RowStore_p.h"
#include "db/Types.h"

#include <QString>
#include <QVariant>

namespace db::detail {

// Parameters. `what` names the value in messages ("Parameter 'EMPRESA'").
FieldType typeOfVariant(const QVariant& value);
double variantToFloat(const QVariant& value, const QString& what);
qint64 variantToInteger(const QVariant& value, const QString& what);
QDateTime variantToDateTime(const QVariant& value, const QString& what, bool dateOnly);
QString variantToString(const QVariant& value, FieldType type);

// Cells of a field of type `type`; `field` is the field's name for messages
// (built only when there is one to give: these run for every cell read).
QVariant cellToVariant(const Cell& cell);
QString cellToString(const Cell& cell, FieldType type);
double cellToFloat(const Cell& cell, const QString& field);
qint64 cellToInteger(const Cell& cell, const QString& field);
QDateTime cellToDateTime(const Cell& cell, const QString& field);
QByteArray cellToBytes(const Cell& cell, FieldType type);
QString cellDisplayText(const Cell& cell, FieldType type, const QString& displayFormat);

} // namespace db::detail
