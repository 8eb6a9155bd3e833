#include "SuiteConnection.h"

#include "core/Exception.h"
#include "db/Query.h"

#include <QRegularExpression>

namespace {
const QString kAlias = QStringLiteral("Suite_Base");
const QString kOdbc = QStringLiteral("ODBC");
} // namespace

QString SuiteDatabase::Problem() const {
    if (!file.isEmpty() && !odbc.isEmpty())
        return QStringLiteral("give either --db or --odbc, not both");
    static const QRegularExpression password(QStringLiteral("(^|;)\\s*PWD\\s*="),
                                             QRegularExpression::CaseInsensitiveOption);
    if (odbc.contains(password))
        return QStringLiteral("a password is never given on the command line: leave PWD out of "
                              "--odbc and set EXPEDICAO_PASSWORD or type it when asked");
    // A trace records every statement with the values bound to it, the
    // logon's password among them, in a file other users may read.
    static const QRegularExpression trace(QStringLiteral("(^|;)\\s*(TRACE|TRACEFILE)\\s*="),
                                          QRegularExpression::CaseInsensitiveOption);
    if (odbc.contains(trace))
        return QStringLiteral("a trace records the statements and the values bound to them, the "
                              "password among them: leave Trace and TraceFile out of --odbc");
    return QString();
}

QString SuiteDatabase::DriverName() const {
    return IsOdbc() ? kOdbc : QStringLiteral("ORACLE");
}

StringList SuiteDatabase::Logon(const QString& user, const QString& password) const {
    return StringList{QStringLiteral("SERVER NAME=") + (IsOdbc() ? odbc : file),
                      QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + password};
}

QStringList SuiteDatabase::Arguments() const {
    return IsOdbc() ? QStringList{QStringLiteral("--odbc"), odbc}
                    : QStringList{QStringLiteral("--db"), file};
}

SuiteConnection::SuiteConnection(const StringList& logon, const QString& driverName) {
    handle_ = db::OpenHandle(QStringLiteral("Default"), driverName, logon);
    database_.SetDatabaseName(kAlias);
    database_.SetDriverName(driverName);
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
    const bool serverTable = database_.DriverName().compare(kOdbc, Qt::CaseInsensitive) == 0;
    for (int i = 0; i < params.Count(); ++i) {
        if (serverTable && StringList::NameOf(params[i]).compare(QLatin1String("PASSWORD"),
                                                                 Qt::CaseInsensitive) == 0)
            continue;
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
