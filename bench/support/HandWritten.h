#pragma once

// What the benchmarks that run hand-written SQLite statements share: the
// server's traceability mask routine as a plain SQLite function, and the check
// of a plan for the tables that grow with the boxes.

#include "oracle/server/ServerRoutines.h"

#include <QString>
#include <sqlite3.h>

namespace bench {

// The server's traceability mask routine, as a plain SQLite function.
inline void ApplyMask(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto text = [](sqlite3_value* v) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    };
    const QByteArray out =
        oracle::server::ApplyTraceabilityMask(text(argv[0]), text(argv[1])).toUtf8();
    sqlite3_result_text(context, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

inline int RegisterApplyMask(sqlite3* db) {
    return sqlite3_create_function(db, "apply_mask", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   ApplyMask, nullptr, nullptr);
}

// False for a line of EXPLAIN QUERY PLAN that builds a derived table from end
// to end or scans a table that grows with the boxes (orders, their items and
// boxes, entry lots, quarters, slaughter records and lots, invoices,
// customers). The small tables of the suite (parameters, the user's row) may
// be scanned.
inline bool PlanLineIsIndexed(const QString& detail) {
    if (detail.startsWith(QStringLiteral("MATERIALIZE")))
        return false;
    static const char* const big[] = {"PED", "ITP", "IPL", "LE", "Q", "R", "N", "LA", "CLI"};
    for (const char* b : big) {
        const QString scan = QStringLiteral("SCAN ") + QLatin1String(b);
        if (detail == scan || detail.startsWith(scan + QLatin1Char(' ')))
            return false;
    }
    return true;
}

} // namespace bench
