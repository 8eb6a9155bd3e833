/*
 * Fills a SQLite database with repeatable sales, stock and slaughter rows through prepared
 * inserts. The caller's schema runs first, because an Inserter can only be prepared against tables
 * that exist. Small lookup tables are filled from plain counters, and the later orders, items,
 * boxes and lots draw their ids from those same ranges. One random generator feeds all the draws,
 * so adding, removing or reordering a draw changes the values after it. An SQLite error in exec,
 * in a prepare or in Row ends the build as a std::runtime_error.
 */
#include "SyntheticDb.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

// Runs one or several statements separated by semicolons, which lets a whole schema go through in
// one call.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases it, since the exception outlives
        // SQLite's buffer.
        std::string message = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(message);
    }
}

// One prepared INSERT; values bound left to right, then Row().
class Inserter {
public:
    Inserter(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Inserter() { sqlite3_finalize(stmt_); }
    Inserter& I(std::int64_t v) {
        // SQLite numbers parameters from 1, so the counter is raised before the bind.
        sqlite3_bind_int64(stmt_, ++col_, v);
        return *this;
    }
    Inserter& D(double v) {
        sqlite3_bind_double(stmt_, ++col_, v);
        return *this;
    }
    Inserter& T(const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass temporaries that can be gone
        // by the time Row() runs, as with the product name, whose row is finished statements
        // later.
        sqlite3_bind_text(stmt_, ++col_, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Skips a column as NULL. The call is needed even though unbound parameters are NULL anyway,
    // because it moves the position on for the values that follow.
    Inserter& N() {
        sqlite3_bind_null(stmt_, ++col_);
        return *this;
    }
    void Row() {
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        // A stepped statement must be reset before it accepts new bindings; col_ then restarts so
        // the next value lands in the first column.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        col_ = 0;
    }

private:
    // Not owned; kept to fetch the error text when a step fails.
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int col_ = 0;
};

constexpr std::int64_t kDay = 86400;
// 2024-01-01 00:00:00 as wall-clock seconds.
constexpr std::int64_t kJan2024 = 1704067200;

} // namespace

void BuildSyntheticDatabase(sqlite3* db, const char* schemaSql, int boxes, unsigned seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n-1, and n must be above zero. Plain modulo keeps the values the same across
    // standard libraries, which std::uniform_int_distribution does not promise.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto chance = [&](int percent) { return pick(100) < percent; };
    exec(db, schemaSql);
    // One transaction around all the inserts spares SQLite a commit for each row.
    exec(db, "BEGIN");

    // The quoted name is a single identifier containing a dot, not a table inside an attached
    // database.
    Inserter empresa(db, "INSERT INTO \"KORVU_FIS.EMPRESA\" VALUES (?,?,?)");
    empresa.I(1).T("Frigorífico Exemplo Ltda").I(123).Row();
    empresa.I(2).T("Distribuidora Modelo S.A.").I(45).Row();
    Inserter prm(db, "INSERT INTO \"KORVU_VEN.PARAMETROS\" VALUES (?,?,?)");
    prm.I(1).T("R").I(0).Row();
    prm.I(2).T("E").I(1).Row();

    const int lines = 20, products = 300, customers = 800, agents = 50, drivers = 100;
    Inserter linha(db, "INSERT INTO \"KORVU_VEN.LINHA\" VALUES (?,?,?)");
    for (int i = 1; i <= lines; ++i)
        linha.I(i).I(i * 10).T("Linha " + std::to_string(i * 10)).Row();
    Inserter produto(db, "INSERT INTO \"KORVU_VEN.PRODUTO\" VALUES (?,?,?,?,?,?)");
    for (int i = 1; i <= products; ++i) {
        produto.I(i).I(1000 + i).T("Produto " + std::to_string(1000 + i));
        if (i % 20 == 0)
            produto.T("CCO");
        else
            produto.T("PRD");
        // Products 3, 13, 23 and so on get 4 here. The modulo keeps the line id within 1 to 20.
        produto.I(i % 10 == 3 ? 4 : 1).I(1 + i % lines).Row();
    }
    Inserter cliente(db, "INSERT INTO \"KORVU_FIN.CLIENTE\" VALUES (?,?)");
    for (int i = 1; i <= customers; ++i)
        cliente.I(i).T("Cliente " + std::to_string(i) + " Comércio de Carnes").Row();
    Inserter rep(db, "INSERT INTO \"KORVU_FIN.REPRESENTANTE\" VALUES (?,?)");
    for (int i = 1; i <= agents; ++i)
        rep.I(i).T("Representante " + std::to_string(i)).Row();
    Inserter fun(db, "INSERT INTO \"KORVU_RH.FUNCIONARIO\" VALUES (?,?,?,?)");
    for (int i = 1; i <= drivers; ++i)
        fun.I(i).T("Motorista " + std::to_string(i)).N().N().Row();
    // Takes id 101, just past the drivers, so the driver draw of 1 to 100 for packing lists cannot
    // pick this user.
    fun.I(drivers + 1).T("Usuário Demonstração").T("DEMO").I(1).Row();
    exec(db, "INSERT INTO \"KORVU_FIN.REGIAO_USUARIO\" VALUES (1, 'DEMO'), (2, 'DEMO')");

    Inserter prateleira(db, "INSERT INTO \"KORVU_PCP.PRATELEIRA\" VALUES (?,?,?)");
    for (int i = 1; i <= 100; ++i)
        prateleira.I(i).T(std::string(1, static_cast<char>('A' + i % 8))).I(i).Row();
    Inserter itemPrat(db, "INSERT INTO \"KORVU_PCP.ITEM_PRATELEIRA\" VALUES (?,?,?,?)");
    for (int i = 1; i <= 2000; ++i)
        itemPrat.I(i).I(1 + i % 100).I(1 + i % 5).I(1 + i % 40).Row();
    Inserter itpcp(db, "INSERT INTO \"KORVU_PCP.ITEM_TABELA_PCP\" VALUES (?,?,?)");
    for (int i = 1; i <= 1000; ++i) {
        itpcp.I(i).I(1 + i / 10);
        if (i % 5 == 0)
            itpcp.N();
        else
            itpcp.T("OP" + std::to_string(100000 + i));
        itpcp.Row();
    }
    Inserter loteAbate(db, "INSERT INTO \"KORVU_PEC.LOTE_ABATE\" VALUES (?,?,?,?)");
    Inserter registro(db, "INSERT INTO \"KORVU_PEC.REGISTRO_ABATE\" VALUES (?,?,?)");
    for (int i = 1; i <= 200; ++i) {
        const std::int64_t abate = kJan2024 + (i % 90) * kDay;
        loteAbate.I(i).I(5000 + i).I(abate).I(i % 2).Row();
        // Ids run without overlap from 10 (lot 1, r 0) to 2009 (lot 200, r 9), the range the
        // QUARTEIO rows draw from.
        for (int r = 0; r < 10; ++r)
            registro.I(i * 10 + r).I(i).I(abate).Row();
    }

    // An order carries up to 4 x 5 = 20 boxes, so 100000 boxes give 5000 orders and 500 packing
    // lists. The floor of 1 keeps tiny sizes from producing no orders.
    const int orders = std::max(1, boxes / 20);
    const int packingLists = std::max(1, orders / 10);
    Inserter romaneio(db, "INSERT INTO \"KORVU_VEN.ROMANEIO\" VALUES (?,?,?,?,?,?)");
    for (int i = 1; i <= packingLists; ++i) {
        romaneio.I(i).I(1).I(kJan2024 + (i % 120) * kDay);
        if (chance(90))
            romaneio.I(1 + pick(drivers));
        else
            romaneio.N();
        romaneio.T("ABC" + std::to_string(1000 + i % 9000));
        if (chance(30))
            romaneio.T("CONT" + std::to_string(i));
        else
            romaneio.N();
        romaneio.Row();
    }
    Inserter pedido(db, "INSERT INTO \"KORVU_VEN.PEDIDO\" VALUES (?,?,?,?,?,?,?,?,?)");
    Inserter item(db, "INSERT INTO \"KORVU_VEN.ITEM_PEDIDO\" VALUES (?,?,?)");
    Inserter caixa(db, "INSERT INTO \"KORVU_VEN.ITEM_PEDIDO_LOTE\" VALUES (?,?,?,?,?,?,?,?,?)");
    Inserter lote(
        db, "INSERT INTO \"KORVU_PCP.LOTE_ENTRADA\" VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Inserter quarteio(db, "INSERT INTO \"KORVU_PCP.QUARTEIO\" VALUES (?,?,?,?)");
    Inserter nota(db, "INSERT INTO \"KORVU_MAT.NOTA_SAIDA\" VALUES (?,?,?)");
    std::int64_t itemId = 0, boxId = 0, notaId = 0, quarteioId = 0;
    for (int o = 1; o <= orders; ++o) {
        const std::int64_t emissao = kJan2024 + (o % 150) * kDay + pick(36000);
        const int company = o % 10 == 0 ? 2 : 1;
        pedido.I(o).I(company).I(1 + pick(customers)).I(1 + pick(agents)).I(1 + pick(3));
        // Orders 1 to 10 go to list 1, 11 to 20 to list 2. With 25 orders there are 2 lists, so
        // the bound keeps orders 21 to 25 from naming a third one.
        if (o <= packingLists * 10 && chance(96))
            pedido.I(1 + (o - 1) / 10);
        else
            pedido.N();
        pedido.I(emissao).I(emissao + 2 * kDay);
        // The day in the note is 1 + o % 28, so it stays within 1 to 28.
        if (chance(40))
            pedido.T("  Entregar até " + std::to_string(1 + o % 28) + "/03, portaria " +
                     std::to_string(o % 7));
        else
            pedido.N();
        pedido.Row();
        if (chance(90)) {
            ++notaId;
            nota.I(notaId).I(200000 + notaId).I(o).Row();
            // Drawn only for orders already invoiced, so about 4.5% of orders end up with two
            // invoices.
            if (chance(5)) {
                ++notaId;
                nota.I(notaId).I(200000 + notaId).I(o).Row();
            }
        }
        for (int it = 0; it < 4; ++it) {
            const int product = 1 + pick(products);
            item.I(++itemId).I(o).I(product).Row();
            // The boxId bound matters below 20 boxes: with 7, the items get 5, 2, 0 and 0 boxes,
            // yet all four item rows are written.
            for (int b = 0; b < 5 && boxId < boxes; ++b) {
                ++boxId;
                // About one box in five draws its product afresh, so it can differ from the one on
                // the order item.
                const int shipped = chance(80) ? product : 1 + pick(products);
                const std::int64_t producao = emissao - (1 + pick(10)) * kDay;
                const double peso = 5 + pick(30000) / 1000.0;
                // Fifteen digits unique to the box plus a suffix of 100 to 102: box 1 may become
                // "100000000000007101".
                std::string numero =
                    std::to_string(100000000000000LL + boxId * 7) + std::to_string(100 + pick(3));
                caixa.I(boxId)
                    .I(itemId)
                    .I(shipped)
                    .T(numero)
                    .D(peso)
                    .I(1 + pick(12))
                    .I(producao)
                    .I(emissao + pick(86400 * 3));
                if (chance(50))
                    caixa.I(1 + pick(2000));
                else
                    caixa.N();
                caixa.Row();
                // About one box in ten gets no lot, and therefore no QUARTEIO row. The box row is
                // already complete here.
                if (!chance(90))
                    continue;
                // Lots reuse the box id, so their ids have gaps where a box was skipped.
                const std::int64_t loteId = boxId;
                lote.I(loteId).I(boxId);
                if (chance(30))
                    lote.I(1 + pick(1000));
                else
                    lote.N();
                lote.I(shipped)
                    .I(7000 + loteId / 50)
                    .T(chance(10) ? "E" : "P")
                    .I(producao)
                    .I(producao + pick(3600))
                    .I(producao + pick(86400))
                    .I(producao + 90 * kDay);
                if (chance(60))
                    lote.I(producao - 2 * kDay);
                else
                    lote.N();
                if (chance(20))
                    lote.I(300 + pick(50));
                else
                    lote.N();
                // The first weight exceeds the second, which adds at most 0.499 to peso.
                lote.D(peso + 0.5)
                    .D(peso + pick(500) / 1000.0)
                    .D(0.25 + pick(100) / 1000.0)
                    .I(1 + pick(12))
                    .Row();
                if (chance(10))
                    quarteio.I(++quarteioId)
                        .I(10 + pick(2000))
                        .I(loteId)
                        .I(20 * (1 + pick(15)))
                        .Row();
            }
        }
    }
    exec(db, "COMMIT");
    // Runs once the data is in place, so that the query planner has statistics that reflect the
    // filled tables.
    exec(db, "ANALYZE");
}

} // namespace bench
