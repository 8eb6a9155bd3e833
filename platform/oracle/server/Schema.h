#pragma once

#include <QString>
#include <sqlite3.h>

namespace oracle::server {

// The DDL of the suite's database (Schema.sql): tables, keys, indexes and the
// view KORVU_VEN.V_LOTE_ABATE_ROMANEIO, in the stand-in's storage conventions.
const char* SchemaSql();

enum class Indexes { WithTables, Deferred };

// Creates every object of Schema.sql in `db` and fills the server's own
// reference rows: the administrator SYS (locked, without password), the role
// KORVU_USER (without password), the rights of GrantSuiteRights, SYS's system
// privileges, the known error messages. With Indexes::Deferred the secondary indexes are left out;
// a bulk loader creates them with CreateIndexes once its rows are in.
void CreateSchema(sqlite3* db, Indexes indexes = Indexes::WithTables);
void CreateIndexes(sqlite3* db);

// The rights the suite runs with: SELECT on every table and view of the
// suite's schemas to the role KORVU_USER, and SELECT, INSERT, UPDATE, DELETE
// on the session's own tables; SELECT on the dictionary's views (not on the
// password hashes) to PUBLIC. Nothing else: the suite's module only reads.
void GrantSuiteRights(sqlite3* db);

// Per-session objects, created by every connection at logon as TEMP tables so
// that each session sees only its own rows: the session table
// korvu.korvu_session (NAME, C_VALUE, N_VALUE) and the accounting
// inconsistencies korvu_fis.inconsistencia_contabilizacao.
void CreateSessionObjects(sqlite3* db);

// The message a user sees for a technical error with no entry in
// KORVU.ERRO_MENSAGEM: general, and naming nothing of the server's inside.
QString DefaultErrorMessage();

} // namespace oracle::server
