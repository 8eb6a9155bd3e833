#pragma once

#include "ShippingStatements.h"

#include <QString>

namespace db {
class TQuery;
}
class ShippingLayouts;

// The rows of a shipping report for a spreadsheet, as the window's preview
// and the command line write them:
//
//   layouts.AplicaChaves(state);            // the panel of the run (Prepara does it)
//   ExportaPlanilha(layouts, r.choice.layout, Q_Expedicao, Q_ResumoAbate, "/tmp/r.xlsx");
//
// Each detail row carries the fields of the groups it prints under (packing
// list, order, order date, invoice and its date, customer, agent, driver,
// plate, container, product line, and the order notes when the panel prints
// them) before the layout's columns under their printed headings, so the file
// works as a table.
//
// XLSX: the first sheet holds the filter summary of the page header (caption,
// value), an empty row, then the heading row (frozen, with an autofilter) and
// the rows: weights as numbers in the weight format, dates as dates (also
// those the statement writes as text), other numbers as numbers, text as
// text; column widths fit their texts. The document's title is the report's
// title, its author the database user. The second sheet holds the
// slaughter-lot summary under its printed headings and the validity range.
// The workbook is written in constant memory: one row at a time. CSV: the
// heading row and the rows (UTF-8 with a byte order mark, ";" between cells,
// decimal comma, dates as dd/mm/yyyy), the form Brazilian spreadsheets open
// as they are.
//
// Both walk Q_Expedicao from its first row once (a unidirectional query
// standing on its first row will do), return the number of rows written, and write through
// core::OutputFile: the file appears only when complete, a failure leaves an
// existing one as it was, "-" is standard output. Failures are Exception.

// XLSX, or CSV when the name ends in ".csv".
void ExportaPlanilha(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                     db::TQuery& Q_ResumoAbate, const QString& fileName);
qint64 ExportaXlsx(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                   db::TQuery& Q_ResumoAbate, const QString& fileName);
qint64 ExportaCsv(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                  const QString& fileName);
