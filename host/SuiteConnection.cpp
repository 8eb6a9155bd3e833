#include "SuiteConnection.h"

#include "core/Exception.h"
#include "db/Query.h"

namespace {
const QString kAlias = QStringLiteral("Suite_Base");
}

SuiteConnection::SuiteConnection(const StringList& logon) {
    handle_ = db::OpenHandle(QStringLiteral("Default"), QStringLiteral("ORACLE"), logon);
    database_.SetDatabaseName(kAlias);
    database_.SetDriverName(QStringLiteral("ORACLE"));
    database_.SetHandle(handle_);
    // The suite's session speaks Brazilian Portuguese: dates as dd/mm/yyyy,
    // as the module's own connections set them.
    db::TQuery nls;
    nls.SetDatabaseName(kAlias);
    nls.SQL().Add(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;"));
    nls.ExecSQL();
}

SuiteConnection::~SuiteConnection() {
    database_.SetHandle(nullptr);
    try {
        db::CloseHandle(handle_);
    } catch (const Exception&) {
        // The process is leaving the database; nothing is left to tell.
    }
}

void SuiteConnection::WriteSessionRows(const StringList& params) {
    db::TQuery insert;
    insert.SetDatabaseName(kAlias);
    insert.SQL().Add(QStringLiteral("insert into korvu.korvu_session (name, c_value, n_value) "
                                    "values (:name, :c_value, :n_value)"));
    for (int i = 0; i < params.Count(); ++i) {
        insert.ParamByName(QStringLiteral("name"))
            .SetAsString(QStringLiteral("*BDE*") + StringList::NameOf(params[i]));
        insert.ParamByName(QStringLiteral("c_value")).SetAsString(StringList::ValueOf(params[i]));
        insert.ParamByName(QStringLiteral("n_value")).SetAsFloat(i + 1);
        insert.ExecSQL();
    }
}

void SuiteConnection::SelectCompany(double company) {
    db::TQuery block;
    block.SetDatabaseName(kAlias);
    block.SQL().Add(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:EMPRESA); END;"));
    block.ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(company);
    block.ExecSQL();
}
