#pragma once

// Oracle SQL to SQLite: resolves names against the catalog, types every
// expression (NUMBER, VARCHAR2, DATE, BLOB), rewrites what SQLite does
// differently (outer joins with (+), '' as NULL, NULL ordering, DECODE,
// implicit conversions, date arithmetic, Oracle's built-ins) and plans what is
// not one SQLite statement (anonymous blocks, SET ROLE, COMMIT ...).
//
// A statement that cannot be translated raises EDatabaseError in Oracle's form,
// naming the construct and its place when Oracle would not name it.

#include "oracle/Catalog.h"
#include "oracle/Export.h"
#include "oracle/Routines.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace ora {

struct OutputColumn {
    QString name; // Oracle's output name: upper case unless quoted
    OraType type = OraType::Unknown;
};

struct Translation {
    enum class Kind {
        Query,
        Dml,
        Block,
        SetRole,
        Commit,
        Rollback,  // name: the savepoint of ROLLBACK TO, empty for the whole transaction
        Savepoint, // name: the savepoint
        AlterSession,
        CreateView
    };
    Kind kind = Kind::Query;
    // Query, Dml, CreateView: the SQLite statement. Parameters are written
    // :NAME, upper case; a name that occurs several times is one parameter.
    QString sql;
    std::vector<OutputColumn> columns; // Query: the result columns
    std::vector<QString> params;       // names of the parameters sql uses

    // Block: what runs, in order.
    struct Step {
        enum class Kind { Sql, Call, Commit, Rollback, Savepoint };
        Kind kind = Kind::Sql;
        QString sql; // Sql: the statement; Call: a SELECT of the arguments, empty without any
        std::vector<QString> params;
        std::vector<OraType> argTypes; // Call: declared types of the arguments given
        QString routine; // Call: the procedure's name; Rollback (TO), Savepoint: the savepoint
    };
    std::vector<Step> steps;

    // SetRole: role and password. AlterSession: parameter and value.
    // CreateView: view name (and sql creates it).
    QString name, value;
    // Function routines that sql (or a step) calls; the dialect registers them
    // with SQLite under RoutineSqlName(name) before running.
    std::vector<QString> routines;
    // True when the text must not be kept (it holds a password).
    bool secret = false;
    // The tables and views the statement reads or changes, each once.
    std::vector<ObjectAccess> access;
    // The tables and views it names, each with the number of times (a
    // view's are recorded so that what reads the view can be measured).
    std::vector<std::pair<QString, qint64>> reads;
    // True when it changes the database's own tables (not only the session's
    // temporary ones): the statement then joins, or opens, the transaction.
    bool writes = false;
    // The dialect's note that this session may run it: the rights' epoch in
    // which the access above was last allowed (a translation serves one
    // connection).
    mutable quint64 allowedEpoch = 0;
};

// The SQLite function name a routine is registered under.
EXPEDICAO_ORACLE_EXPORT QString RoutineSqlName(const QString& routine);

// Parameter types by upper-case name; a missing name is of unknown type.
using ParamTypes = QHash<QString, OraType>;

EXPEDICAO_ORACLE_EXPORT std::shared_ptr<Translation> Translate(const QString& sql, Catalog& catalog,
                                                               const RoutineRegistry& routines,
                                                               const ParamTypes& params);

} // namespace ora
