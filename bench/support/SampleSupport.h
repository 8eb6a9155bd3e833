#pragma once

// What the benchmarks that read a sample database share (they link SQLite).

#include <QString>
#include <sqlite3.h>

namespace bench {

// The packing list of company 1 with the most shipped boxes in the sample
// database at path, and that number of boxes.
inline qint64 BusiestPackingList(const QString& path, qint64& boxes) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT P.SEQUENCIAL_ROMANEIO, count(*) FROM \"KORVU_VEN.PEDIDO\" P"
        " JOIN \"KORVU_VEN.ITEM_PEDIDO\" I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
        " JOIN \"KORVU_VEN.ITEM_PEDIDO_LOTE\" B ON B.SEQUENCIAL_ITEM_PEDIDO = "
        "I.SEQUENCIAL_ITEM_PEDIDO"
        " WHERE P.CODIGO_EMPRESA = 1 AND P.SEQUENCIAL_ROMANEIO IS NOT NULL"
        " GROUP BY 1 ORDER BY 2 DESC LIMIT 1",
        -1, &st, nullptr);
    sqlite3_step(st);
    const qint64 packingList = sqlite3_column_int64(st, 0);
    boxes = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return packingList;
}

} // namespace bench
