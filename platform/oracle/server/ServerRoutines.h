#pragma once

#include "oracle/Routines.h"

#include <QString>

struct sqlite3;

namespace oracle::server {

// Registers the server side of the stand-in with the dialect: the logon check
// (salted slow hashes in SYS.DBA_USERS; ORA-01017 for an unknown user or a
// wrong password, ORA-28000 for a locked account), the SET ROLE check (ORA-01924
// for a role not granted, ORA-01979 for a wrong role password), and the
// routines the suite's SQL calls:
//
//   KORVU.PKG_KORVU.SET_EMPRESA(n) / GET_EMPRESA   the session's current company
//   KORVU.PERMISSAO_EMPRESA(n)        1 when KORVU.EMPRESA_USUARIO lets the user
//                                     work with company n, else 0
//   KORVU.SET_NLS_PARAMETERS          date format DD/MM/YYYY, Portuguese names,
//                                     ',' as the decimal character, '.' to group
//   DBMS_SESSION.SET_NLS(name, value) Oracle's: as ALTER SESSION SET name = value
//   KORVU.PKG_ERRO.MENSAGEM_ERRO(t)   technical message -> the user's text
//   KORVU_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE(empresa, data)
//                                     online accounting of a day's invoices;
//                                     fails with ORA-20100 "CTB_ONLINE: ..."
//                                     and keeps the inconsistencies found
//   KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA / ZERA_INCONSISTENCIA
//                                     record them in the session's
//                                     KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO /
//                                     forget them
//   KORVU_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(empresa, codigo)
//                                     the code as the company prints it
//
// Idempotent: registering again replaces the same routines.
void RegisterServerRoutines(ora::RoutineRegistry& registry = ora::RoutineRegistry::Global());

// Makes the stand-in server available in this process: its routines and logon
// check in the global routine registry, the database layer's driver "ORACLE"
// over them, and the driver "ODBC" that also knows the stand-in on the other
// side of ODBC (oracle/OdbcStandIn.h). Every program that opens an ORACLE
// connection calls this first (host and module alike); calls after the first
// do nothing.
void InstallStandIn();

// The user's text for a technical error message: an application error
// (ORA-20000 to ORA-20999) gives its own text; a known ORA code the text of
// KORVU.ERRO_MENSAGEM; anything else DefaultErrorMessage().
QString TranslateErrorMessage(sqlite3* db, const QString& technical);

// A traceability code printed through a mask: each '#' takes the next character
// of the code, other mask characters are written as they stand while code
// characters remain; characters beyond the mask are appended. An empty mask
// gives the code unchanged; a null code stays null.
QString ApplyTraceabilityMask(const QString& mask, const QString& code);

} // namespace oracle::server
