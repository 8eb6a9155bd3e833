#pragma once

struct sqlite3;

namespace bench {

// Fills an empty database with the tables of synthetic_schema.sql and `boxes`
// shipped boxes (with their orders, packing lists, lots, invoices, shelves and
// slaughter records), the same for the same seed. Company 1 holds nine orders in
// ten; packing list 1 holds orders of company 1. User DEMO sees every region.
void BuildSyntheticDatabase(sqlite3* db, const char* schemaSql, int boxes, unsigned seed);

} // namespace bench
