#pragma once

#include <QString>
#include <QStringList>
#include <map>

namespace oracle::server {

// The sample database: the suite's schema filled with realistic shipping data,
// the same for the same seed. A fixed set of showcase rows, with the codes
// below, comes first whatever the seed and size, so every report case can be
// reached by a known code; random bulk data (orders from 10001, packing lists
// from 1001) follows up to the requested number of boxes.
//
// Companies (KORVU_FIS.EMPRESA):
//   1  region mode ("R"), EXIBE_PROD_EXPEDICAO 1, SIF 123, bitmap logo,
//      traceability printed with the mask "####.######.####"
//   2  team mode ("E"), EXIBE_PROD_EXPEDICAO 0, SIF 4567, bitmap logo
//   3  no KORVU_VEN.PARAMETROS row (region mode by default; the report
//      statements join the parameters, so they return no rows), no logo
//   4  region mode, EXIBE_PROD_EXPEDICAO NULL, SIF 2345, bitmap logo
//   5  team mode, EXIBE_PROD_EXPEDICAO 1, SIF 77, bitmap logo, mask "SIF ####-######-####"
//   6  region mode, EXIBE_PROD_EXPEDICAO 0, SIF 3456, logo bytes that are not a bitmap
//
// Demo users (all with the role KORVU_USER, password chosen at generation):
//   DEMO         VISUALIZAR_REGIOES 1, member of every team, every company
//   REGIONAL     VISUALIZAR_REGIOES 0 with regions 1 and 2; companies 1, 3, 4, 6
//   RESTRITO     VISUALIZAR_REGIOES 2 (sees nothing in region mode); companies 1, 2
//   SEMCADASTRO  no KORVU_RH.FUNCIONARIO row; team 1; companies 1, 2
//   VENDEDOR     VISUALIZAR_REGIOES 0 without regions; teams 1 and 2; companies 2, 5
//   BLOQUEADO    account locked (ORA-28000)
// and the administrator SYS, who owns the dictionary (SYS.DBA_USERS,
// SYS.DBA_ROLES, SYS.DBA_ROLE_PRIVS, SYS.DBA_TAB_PRIVS, SYS.DBA_SYS_PRIVS), may
// change it and may read and change every table of the suite; its account is
// locked unless the options give it a password.
//
// Rights: the demo users hold KORVU_USER as a default role, which may read
// every table and view of the suite and use the session's own tables; they
// cannot change the suite's tables or the dictionary (ORA-01031), and without
// the role (SET ROLE NONE) the suite's tables do not exist for them
// (ORA-00942). Everyone may read the dictionary; nobody reads the password
// hashes.
//
// Showcase rows (company 1 unless said otherwise; dates in 2024):
//   packing list 500 (08/03, plate and seal, region 1 "Sul"):
//     order 123: notes with leading blanks, one invoice (9001), four items:
//       box 24030500000001001 (17 chars, product 1011 piece type 4): lot with
//         production-order item code "ABC" (production order 700)
//       box 240305000002001 (15 chars, product 1011): lot slaughtered 05/03,
//         no production order -> "0123050324ØØØØ" before formatting
//       box 24030500000003001: ordered product 1002 (line 10), shipped product
//         6001 (line 60); lot with a production-order item without code, slaughtered 05/03
//       box 24030500000004001: product 1002, no lot record
//       box 24030500000005001: product 2001 (line 20), lot of origin "E"
//       box 24030500000006001: product 4001 ('CCO'), lot of a traced slaughter
//         lot (slaughtered 05/03) -> "123050324ØØØØ"
//       box 24030500000007001: product 4001 ('CCO'), untraced slaughter lot -> "-"
//     order 124: no notes, two invoices (9002, 9003) to a customer without an
//       accounting account (see the accounting routine, 08/03/2024)
//   order 125: no packing list
//   packing list 501 (plate, no seal, region 4 "Nordeste"): order 126
//   packing list 502 (neither plate nor seal, region 2): order 127, notes longer
//     than 100 characters
//   packing list 503 (31/03, region 1): order 128, the date boundaries:
//     box 24033100000011001: label 31/03 23:30:00, printed 31/03 14:00:00,
//       moved 31/03 00:00:00, shelf A/1/2/3
//     box 24033100000012001: label 01/04 00:00:30, printed 31/03 00:00:00,
//       moved 31/03 10:00:00, shelf B/4/1/7
//     box 24033100000013001 (product 3001, line 30): label, print and
//       movement 01/03 00:00:00
//   packing list 510, company 2 (team mode): order 130 (team 1) with a lot of
//     origin "E" (box weight 25.000, lot weight 26.250), a box without lot
//     record, a lot with its own SIF 4021 slaughtered 06/03; order 131 (team 3,
//     not VENDEDOR's)
//   packing list 520, company 4: order 140, ordered 1007, shipped 1008
//   packing list 530, company 3: order 150
//   packing list 560, company 6: order 160, ordered 1009, shipped 1010
//   packing list 570, company 5: order 170 (team 5), container, ordered 7001,
//     shipped 7002
//   packing list 571, company 5: order 171 (team 5), ordered 7003 (line 70),
//     shipped 6002 (line 60)
//   packing list 590 (plate and seal, region 1): order 190 (team 1), no box
//     shipped yet
//   packing list 591, company 2 (team mode, plate without seal, region 2):
//     order 191 (team 1), no box shipped yet
//   packing list 592, company 2 (plate and seal, region 2): orders 192 and 193,
//     both of team 2, no box shipped yet
//
// Product lines have codes 10, 20, ... 80; line 10 "Cortes Traseiros", line 20
// "Cortes Dianteiros".
namespace sample {
inline constexpr int kCompanyRegion = 1;
inline constexpr int kCompanyTeam = 2;
inline constexpr int kCompanyWithoutParameters = 3;
inline constexpr int kCompanyExibeNull = 4;
inline constexpr int kCompanyTeamExibe = 5;
inline constexpr int kCompanyBadLogo = 6;
inline constexpr int kPackingListShowcase = 500;
inline constexpr int kPackingListNoSeal = 501;
inline constexpr int kPackingListNoPlate = 502;
inline constexpr int kPackingListDates = 503;
inline constexpr int kPackingListTeam = 510;
inline constexpr int kPackingListTeamOtherLine = 571;
inline constexpr int kOrderShowcase = 123;
inline constexpr int kOrderTwoInvoices = 124;
inline constexpr int kOrderWithoutPackingList = 125;
inline constexpr int kOrderOtherRegion = 126;
inline constexpr int kOrderLongNotes = 127;
inline constexpr int kOrderDates = 128;
inline constexpr int kOrderTeam = 130;
inline constexpr int kOrderOtherTeam = 131;
inline constexpr int kProductionOrder = 700;
inline constexpr int kPackingListNotShipped = 590;
inline constexpr int kOrderNotShipped = 190;
inline constexpr int kPackingListTeamNoSeal = 591;
inline constexpr int kOrderTeamNoSeal = 191;
inline constexpr int kPackingListOneTeamTwoOrders = 592;
inline constexpr int kOrderOneTeamFirst = 192;
inline constexpr int kOrderOneTeamSecond = 193;
inline constexpr int kFirstBulkOrder = 10001;
inline constexpr int kFirstBulkPackingList = 1001;
} // namespace sample

struct SampleOptions {
    QString path;          // the database file to write
    qint64 boxes = 100000; // shipped boxes in all (at least the showcase's)
    quint64 seed = 1;
    QString userPassword;   // every demo user's
    QString rolePassword;   // the role KORVU_USER's (letters and digits)
    QString adminPassword;  // SYS's; empty: the account stays locked
    bool overwrite = false; // replace an existing file
    int hashIterations = 0; // 0: the default of HashPassword
};

struct SampleStats {
    std::map<QString, qint64> rows; // table -> rows written
    qint64 boxes = 0;
    double seconds = 0;
};

// Writes the sample database to options.path through a temporary file in the
// same folder, renamed into place when complete: an existing file is never
// left half-written. Refuses an existing file unless overwrite is set. Throws
// Exception with a clear message (bad options, folder not writable, ...).
SampleStats GenerateSampleDatabase(const SampleOptions& options);

// The hidden temporary file GenerateSampleDatabase writes for path in this
// process (".NAME.PID.tmp" beside it), for a caller that removes it when the
// process is interrupted.
QString SampleTemporaryPath(const QString& path);

// The generation of the sample's schema and rows, stamped into every sample
// file; raised whenever either changes, so that a program keeping a sample of
// its own can tell an outdated one and write it again.
inline constexpr int kSampleGeneration = 2;

// The generation stamped into a sample file; -1 when it cannot be read.
int SampleGenerationOf(const QString& path);

// The demo users' names, for help texts.
QStringList SampleUserNames();

} // namespace oracle::server
