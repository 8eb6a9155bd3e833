#pragma once

#include "db/Export.h"

#include <QString>
#include <vector>

namespace db {

// One occurrence of a named parameter in an SQL text.
struct SqlParamRef {
    QString name;       // as written, without the colon
    qsizetype position; // of the colon
    qsizetype length;   // colon and name
};

// The named parameters of an SQL text, in order of occurrence: a colon followed
// by a name of letters (any script), digits, '_', '$' or '#' (":EMPRESA",
// ":1", ":Descrição"). Not parameters: anything inside '...' literals (a
// doubled '' stays inside), "..." quoted identifiers, -- line comments and
// /* */ comments; ":=" (assignment); a colon doubled ("::").
EXPEDICAO_DB_EXPORT std::vector<SqlParamRef> FindSqlParams(const QString& sql);

} // namespace db
