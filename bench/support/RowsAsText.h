#pragma once
// The rows of a statement as text, read the same way on both sides of a
// comparison, so the two sides' results can be compared value for value: NULL
// as "N", numbers as doubles to 12 significant digits, dates as seconds of the
// wall clock, texts as they are; cells joined by '|', the rows sorted (rows the
// ORDER BY leaves tied may come in either order).
#include "db/Query.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace bench {

inline QString NumberText(double v) {
    return QString::number(v, 'g', 12);
}

// Every field of every row, as a window's layout reads them.
inline QStringList RowsAsText(db::TQuery& query) {
    QStringList rows;
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList row;
        for (int i = 0; i < query.FieldCount(); ++i) {
            const db::TField& f = query.Fields(i);
            if (f.IsNull()) {
                row << QStringLiteral("N");
                continue;
            }
            switch (f.DataType()) {
            case db::FieldType::Integer:
            case db::FieldType::Float:
                row << NumberText(f.AsFloat());
                break;
            case db::FieldType::Date:
            case db::FieldType::DateTime:
                row << QString::number(f.AsDateTime().toSecsSinceEpoch());
                break;
            default:
                row << f.AsString();
                break;
            }
        }
        rows << row.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// Steps `st` to its end.
inline QStringList RowsAsText(sqlite3_stmt* st) {
    QStringList rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                row << QStringLiteral("N");
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                row << NumberText(sqlite3_column_double(st, i));
                break;
            default:
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                         sqlite3_column_bytes(st, i));
                break;
            }
        }
        rows << row.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

} // namespace bench
