// The stand-in reached through ODBC: the SQLite ODBC driver on a sample
// database with the stand-in's extension loaded, the connection set to
// translate. The logon, the server contract, values and errors are those of
// the embedded connection.
#include "DbFixture.h"
#include "OdbcDataSources.h"
#include "StandInDatabase.h"
#include "db/Driver.h"
#include "db/Query.h"
#include "oracle/server/ServerRoutines.h"

#include <sqlite3.h>

using namespace dbtest;
using db::FieldType;

namespace {

const QString kAlias = QStringLiteral("Data_Base");

StringList standInLogon(const QString& file, const QString& user, const QString& password,
                        bool extension = true, int timeoutMs = 2000) {
    return {QStringLiteral("SERVER NAME=") +
                odbc_test::ConnectionString(file, extension, timeoutMs),
            QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + password};
}

// "Data_Base" through ODBC on the file, logged on.
std::unique_ptr<db::TDatabase>
overOdbc(const QString& file, const QString& user = QStringLiteral("DEMO"), int timeoutMs = 2000) {
    oracle::server::InstallStandIn();
    auto database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(kAlias);
    database->SetDriverName(QStringLiteral("ODBC"));
    database->Params().Assign(standInLogon(file, user, standin::UserPassword(), true, timeoutMs));
    database->Open();
    return database;
}

std::unique_ptr<db::TQuery> query(const QString& sql) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName(kAlias);
    q->SQL().Add(sql);
    return q;
}

QVariant scalar(const QString& sql) {
    auto q = query(sql);
    q->Open();
    return q->Fields(0).AsVariant();
}

void exec(const QString& sql) {
    query(sql)->ExecSQL();
}

// A statement's result: column names and types, then the rows.
struct Result {
    QStringList names;
    QList<FieldType> types;
    std::vector<QVariantList> rows;
};

Result resultOf(db::TQuery& q) {
    q.Open();
    Result r;
    for (int i = 0; i < q.FieldCount(); ++i) {
        r.names << q.Fields(i).FieldName();
        r.types << q.Fields(i).DataType();
    }
    for (; !q.Eof(); q.Next()) {
        QVariantList row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields(i).AsVariant();
        r.rows.push_back(row);
    }
    return r;
}

} // namespace

TEST(OdbcStandIn, LogsOnThroughTheStandInsOwnCheck) {
    const QString file = standin::CopyOfSample();
    {
        auto database = overOdbc(file);
        EXPECT_EQ(QVariant(QStringLiteral("DEMO")),
                  scalar(QStringLiteral("select user from dual")));
        EXPECT_EQ(QStringLiteral("DEMO"), database->EnsureConnection().UserName());
    }
    oracle::server::InstallStandIn();
    auto connectAs = [&](const QString& user, const QString& password, bool extension = true,
                         const QString& dialect = QString()) {
        StringList params = standInLogon(file, user, password, extension);
        if (!dialect.isEmpty())
            params.Add(QStringLiteral("SQL DIALECT=") + dialect);
        db::FindDriver(QStringLiteral("ODBC"))->Connect(params);
    };
    struct Case {
        const char* name;
        std::function<void()> logon;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"wrong password", [&] { connectAs(QStringLiteral("DEMO"), QStringLiteral("errada-123")); },
         1017, "ORA-01017: invalid username/password; logon denied"},
        {"locked account", [&] { connectAs(QStringLiteral("BLOQUEADO"), standin::UserPassword()); },
         28000, "ORA-28000"},
        {"no extension loaded",
         [&] { connectAs(QStringLiteral("DEMO"), standin::UserPassword(), false); }, 0,
         "not the stand-in server"},
        {"asked for, without the extension",
         [&] {
             connectAs(QStringLiteral("DEMO"), standin::UserPassword(), false,
                       QStringLiteral("STAND-IN"));
         },
         0, "not the stand-in server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.logon();
            ADD_FAILURE() << "logged on";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(c.code, e.ErrorCode()) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.text)))
                << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("errada")));
        }
    }

    // The Oracle dialect sends the statements as written, for a real Oracle
    // server: SQLite does not know DUAL.
    StringList plain = standInLogon(file, QStringLiteral("DEMO"), standin::UserPassword());
    plain.Add(QStringLiteral("SQL DIALECT=ORACLE"));
    auto c = db::FindDriver(QStringLiteral("ODBC"))->Connect(plain);
    EXPECT_TRUE(
        DatabaseErrorOf([&] {
            c->Prepare(QStringLiteral("select user from dual"))->Execute({}, db::ExecuteFor::Rows);
        }).contains(QStringLiteral("no such table: dual")));
}

// What the module relies on of the server (the session table, the role,
// NLS, the current company, the company permission), as the module runs it,
// through ODBC.
TEST(OdbcStandIn, RunsTheServerContractThroughOdbc) {
    auto database = overOdbc(standin::CopyOfSample());

    auto insert = query(QStringLiteral("insert into korvu.korvu_session (name, c_value, n_value) "
                                       "values (:name, :c_value, :n_value)"));
    const std::pair<const char*, const char*> rows[] = {{"*BDE*LANGUAGE", "2"},
                                                        {"*BDE*DEFAULT COMPANY", "3"}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        insert->ParamByName(QStringLiteral("name")).SetAsString(QString::fromLatin1(rows[i].first));
        insert->ParamByName(QStringLiteral("c_value"))
            .SetAsString(QString::fromLatin1(rows[i].second));
        insert->ParamByName(QStringLiteral("n_value")).SetAsFloat(double(2 - i));
        insert->ExecSQL();
    }
    auto session = query(QStringLiteral(
        "select * from korvu.korvu_session where name like '*BDE*%' order by n_value"));
    const Result read = resultOf(*session);
    ASSERT_EQ(2u, read.rows.size());
    EXPECT_EQ(QVariant(QStringLiteral("*BDE*DEFAULT COMPANY")), read.rows[0][0]);
    EXPECT_EQ(FieldType::Float, read.types[2]);
    auto remove = query(QStringLiteral("delete korvu.korvu_session where name like '*BDE*%'"));
    remove->ExecSQL();
    EXPECT_EQ(2, remove->RowsAffected());

    exec(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY PAPEL2024"));
    const QString wrongRole =
        DatabaseErrorOf([] { exec(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY OUTRA")); });
    EXPECT_TRUE(wrongRole.startsWith(QStringLiteral("ORA-01979"))) << wrongRole.toStdString();

    exec(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(QVariant(QStringLiteral("05/03/2024")),
              scalar(QStringLiteral("select to_char(to_date('2024-03-05', 'YYYY-MM-DD')) d "
                                    "from dual")));

    auto company = query(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"));
    company->ParamByName(QStringLiteral("empresa")).SetAsFloat(2);
    company->ExecSQL();
    EXPECT_EQ(2.0,
              scalar(QStringLiteral("select korvu.pkg_korvu.get_empresa from dual")).toDouble());
    EXPECT_EQ(1.0,
              scalar(QStringLiteral("select korvu.permissao_empresa(2) from dual")).toDouble());
}

// Statements with parameters of every type give the same columns, types and
// values through ODBC as on the embedded connection: dates travel as the
// stand-in keeps them, an empty text is NULL as in Oracle.
TEST(OdbcStandIn, GivesTheEmbeddedConnectionsValuesAndTypes) {
    const QString file = standin::CopyOfSample();
    const QString sql = QStringLiteral(
        "select :D + 1 proximo, to_char(:D, 'DD/MM/YYYY HH24:MI:SS') texto, :N * 2 dobro,"
        " nvl(:VAZIO, 'nulo') vazio, :T || ' çÃØ' t, trunc(:D) dia from dual");
    const QString table = QStringLiteral(
        "select n.nota_saida, n.serie, n.data_emissao, n.valor_total from korvu_mat.nota_saida n"
        " where n.nota_saida >= :DESDE order by n.nota_saida");
    auto run = [&] {
        std::vector<Result> results;
        auto q = query(sql);
        q->ParamByName(QStringLiteral("D"))
            .SetAsDateTime(db::WallClock(QDate(2024, 2, 29), QTime(23, 30, 5)));
        q->ParamByName(QStringLiteral("N")).SetAsFloat(21.25);
        q->ParamByName(QStringLiteral("VAZIO")).SetAsString(QString());
        q->ParamByName(QStringLiteral("T")).SetAsString(QString::fromUtf8("Conceição"));
        results.push_back(resultOf(*q));
        auto t = query(table);
        t->ParamByName(QStringLiteral("DESDE")).SetAsFloat(9001);
        results.push_back(resultOf(*t));
        return results;
    };
    std::vector<Result> embedded, odbc;
    {
        auto database = standin::OpenDataBase(file);
        embedded = run();
    }
    {
        auto database = overOdbc(file);
        odbc = run();
    }
    ASSERT_EQ(embedded.size(), odbc.size());
    for (std::size_t i = 0; i < embedded.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(embedded[i].names, odbc[i].names);
        EXPECT_EQ(embedded[i].types, odbc[i].types);
        ASSERT_FALSE(embedded[i].rows.empty());
        EXPECT_EQ(embedded[i].rows, odbc[i].rows);
    }
    EXPECT_EQ(QVariant(QStringLiteral("nulo")), odbc[0].rows[0][3]);
    EXPECT_EQ(QVariant(db::WallClock(QDate(2024, 3, 1), QTime(23, 30, 5))), odbc[0].rows[0][0]);
}

TEST(OdbcStandIn, ErrorsAreOraclesWithTheirNumbers) {
    const QString file = standin::CopyOfSample();
    // A change DEMO may make, for the lock below.
    standin::Exec(file, QStringLiteral("INSERT INTO \"SYS.DBA_TAB_PRIVS\" VALUES "
                                       "('DEMO', 'KORVU_VEN', 'ROMANEIO', 'UPDATE')"));
    auto database = overOdbc(file, QStringLiteral("DEMO"), 200);
    struct Case {
        const char* sql;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"select * from korvu.nao_existe", 942, "ORA-00942: table or view does not exist"},
        {"select nao_existe from dual", 904, "ORA-00904"},
        {"BEGIN KORVU.NAO_EXISTE; END;", 6550, "PLS-00201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            exec(QString::fromLatin1(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(c.code, e.ErrorCode()) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(QString::fromLatin1(c.text)) ||
                        e.Message().contains(QString::fromLatin1(c.text)))
                << e.Message().toStdString();
        }
    }

    // Another connection holds a write transaction: a read goes on with the
    // committed rows, a change waits for the data source's timeout and fails
    // with the lock's Oracle error.
    const QString count = QStringLiteral("select count(*) from korvu_ven.romaneio where "
                                         "sequencial_romaneio = 500");
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file.toUtf8().constData(), &other));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other,
                                      "BEGIN IMMEDIATE; DELETE FROM \"KORVU_VEN.ROMANEIO\" "
                                      "WHERE SEQUENCIAL_ROMANEIO = 500",
                                      nullptr, nullptr, nullptr))
        << sqlite3_errmsg(other);
    EXPECT_EQ(1, scalar(count).toInt()) << "the committed row, not the other's deletion";
    try {
        exec(QStringLiteral("update korvu_ven.romaneio set numero_container = 'TX' where "
                            "sequencial_romaneio = 501"));
        ADD_FAILURE() << "changed a table another transaction holds";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(54, e.ErrorCode()) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("ORA-00054")))
            << e.Message().toStdString();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}
