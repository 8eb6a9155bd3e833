#include "SessionFixture.h"

#include "db/Database.h"
#include "db/Query.h"
#include "oracle/server/SampleData.h"
#include "oracle/server/ServerRoutines.h"

#include <QTemporaryDir>
#include <utility>

namespace session {

void InstallServer() {
    oracle::server::InstallStandIn();
}

QString SampleDatabase() {
    static QTemporaryDir dir;
    static const QString path = [] {
        oracle::server::SampleOptions options;
        options.path = dir.filePath(QStringLiteral("amostra.db"));
        options.boxes = 0;
        options.userPassword = QString::fromLatin1(kUserPassword);
        options.rolePassword = QString::fromLatin1(kRolePassword);
        options.hashIterations = 1000;
        oracle::server::GenerateSampleDatabase(options);
        return options.path;
    }();
    return path;
}

StringList LogonParams(const QString& user, const QString& file) {
    return StringList{QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=") + user,
                      QStringLiteral("PASSWORD=") + QString::fromLatin1(kUserPassword)};
}

HostConnection::HostConnection(const QString& sessionName, const QString& user) : user_(user) {
    static int counter = 0;
    InstallServer();
    handle_ = db::OpenHandle(sessionName, QStringLiteral("ORACLE"), LogonParams(user));
    alias_ = QStringLiteral("Host_Base_%1").arg(++counter);
    database_ = std::make_unique<db::TDatabase>();
    database_->SetSessionName(sessionName);
    database_->SetDatabaseName(alias_);
    database_->SetDriverName(QStringLiteral("ORACLE"));
    database_->SetHandle(handle_);
}

HostConnection::~HostConnection() {
    Close();
}

void HostConnection::Close() {
    if (!handle_)
        return;
    database_.reset();
    db::CloseHandle(std::exchange(handle_, nullptr));
}

void HostConnection::AddSessionRow(const QString& name, const QVariant& value, double position) {
    db::TQuery query;
    query.SetSessionName(database_->SessionName());
    query.SetDatabaseName(alias_);
    query.SQL().Add(QStringLiteral("insert into korvu.korvu_session (name, c_value, n_value) "
                                   "values (:name, :c_value, :n_value)"));
    query.ParamByName(QStringLiteral("name")).SetAsString(name);
    query.ParamByName(QStringLiteral("c_value")).SetDataType(db::FieldType::String);
    if (!value.isNull())
        query.ParamByName(QStringLiteral("c_value")).SetAsString(value.toString());
    query.ParamByName(QStringLiteral("n_value")).SetAsFloat(position);
    query.ExecSQL();
}

void HostConnection::WriteSessionRows(const QString& language, const QString& company) {
    AddSessionRow(QStringLiteral("*BDE*LANGUAGE"), language, 1);
    AddSessionRow(QStringLiteral("*BDE*DEFAULT COMPANY"), company, 2);
    const StringList logon = LogonParams(user_);
    for (int i = 0; i < logon.Count(); ++i)
        AddSessionRow(QStringLiteral("*BDE*") + StringList::NameOf(logon[i]),
                      StringList::ValueOf(logon[i]), 3 + i);
}

QStringList HostConnection::SessionRows() {
    db::TQuery query;
    query.SetSessionName(database_->SessionName());
    query.SetDatabaseName(alias_);
    query.SQL().Add(
        QStringLiteral("select name, c_value from korvu.korvu_session order by n_value"));
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next())
        rows << query.Fields(0).AsString() + QLatin1Char('=') + query.Fields(1).AsString();
    return rows;
}

QVariant HostConnection::Scalar(const QString& sql) {
    db::TQuery query;
    query.SetSessionName(database_->SessionName());
    query.SetDatabaseName(alias_);
    query.SQL().Add(sql);
    query.Open();
    return query.IsEmpty() ? QVariant() : query.Fields(0).AsVariant();
}

void HostConnection::Exec(const QString& sql) {
    db::TQuery query;
    query.SetSessionName(database_->SessionName());
    query.SetDatabaseName(alias_);
    query.SQL().Add(sql);
    query.ExecSQL();
}

} // namespace session
