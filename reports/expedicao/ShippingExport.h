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
// XLSX: the first sheet holds the filter summary of the page header (caption,
// value), an empty row, then the detail rows under the printed headings of
// the layout's columns: weights as numbers in the weight format, dates as
// dates, other numbers as numbers, text as text. The second sheet holds the
// slaughter-lot summary, one row per row of Q_ResumoAbate under its column
// names. CSV: the detail rows under their headings only (UTF-8 with a byte
// order mark, ";" between cells, decimal comma, dates as dd/mm/yyyy), the
// form Brazilian spreadsheets open as they are.
//
// Both walk Q_Expedicao from its first row once. The file is written to a
// temporary file beside it and takes its name only when complete: a failure
// leaves no file and an existing one as it was. Failures are Exception.

// XLSX, or CSV when the name ends in ".csv".
void ExportaPlanilha(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                     db::TQuery& Q_ResumoAbate, const QString& fileName);
void ExportaXlsx(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                 db::TQuery& Q_ResumoAbate, const QString& fileName);
void ExportaCsv(ShippingLayouts& layouts, ShippingLayout layout, db::TQuery& Q_Expedicao,
                const QString& fileName);
