// The server's routines, logons and roles, called through the dialect's routine
// registry the way the dialect calls them, each session on its own connection.
#include "RoutineFixture.h"
#include "SampleFixture.h"
#include "core/Exception.h"
#include "oracle/server/SampleData.h"
#include "oracle/server/Schema.h"
#include "oracle/server/ServerRoutines.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using fixture::Db;

namespace {

ora::RoutineRegistry& registry() {
    return fixture::Registry();
}

// One logged-on session: a connection of its own and the dialect's state.
struct Session {
    explicit Session(const QString& user,
                     const QString& password = QString::fromLatin1(fixture::kUserPassword),
                     const QString& path = fixture::SampleFile())
        : db(path) {
        state.db = db.get();
        state.user = user.toUpper();
        registry().Logon()(state, password);
    }

    QVariant Call(const char* name, QVariantList args = {}) {
        const ora::FunctionRoutine* f = registry().FindFunction(QString::fromLatin1(name));
        if (!f)
            throw Exception(QStringLiteral("no function ") + QLatin1String(name));
        ora::RoutineCall call{state, args, f->name};
        return f->body(call);
    }
    void Exec(const char* name, QVariantList args = {}) {
        const ora::ProcedureRoutine* p = registry().FindProcedure(QString::fromLatin1(name));
        if (!p)
            throw Exception(QStringLiteral("no procedure ") + QLatin1String(name));
        ora::RoutineCall call{state, args, p->name};
        p->body(call);
    }
    void SetRole(const QString& role, const QString& password) {
        registry().Role()(state, role, password);
    }

    Db db;
    ora::SessionState state;
};

// The ORA code a call fails with, or 0.
template <class F>
int oraCode(F&& f, QString* message = nullptr) {
    try {
        f();
    } catch (const EDatabaseError& e) {
        if (message)
            *message = e.Message();
        return e.ErrorCode();
    }
    return 0;
}

QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

} // namespace

TEST(Logon, ChecksUserAndPasswordWithOraclesErrors) {
    struct Case {
        const char* user;
        const char* password;
        int code;
    };
    const Case cases[] = {
        {"DEMO", fixture::kUserPassword, 0},
        {"demo", fixture::kUserPassword, 0}, // user names are identifiers
        {"DEMO", "SENHA-DE-TESTE", 1017},    // passwords are not
        {"DEMO", "", 1017},
        {"NINGUEM", fixture::kUserPassword, 1017}, // unknown user: the same error
        {"BLOQUEADO", "errada", 1017},             // a wrong password says nothing of the lock
        {"BLOQUEADO", fixture::kUserPassword, 28000},
    };
    for (const Case& c : cases) {
        QString message;
        const int code = oraCode(
            [&] { Session s(QString::fromLatin1(c.user), QString::fromLatin1(c.password)); },
            &message);
        EXPECT_EQ(c.code, code) << c.user << " / " << c.password << ": " << message.toStdString();
        if (c.code == 1017) {
            EXPECT_EQ(QStringLiteral("ORA-01017: invalid username/password; logon denied"),
                      message);
        }
    }
}

TEST(Logon, RefusesFilesThatHoldNoDatabaseOfThisServer) {
    const QString text = fixture::Scratch().filePath(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString empty = fixture::Scratch().filePath(QStringLiteral("empty.sqlite"));
    {
        Db create(empty, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_exec(create, "CREATE TABLE T(X)", nullptr, nullptr, nullptr);
    }
    for (const QString& path : {text, empty}) {
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QString message;
        EXPECT_EQ(1034,
                  oraCode([&] { Session s(QStringLiteral("DEMO"), QStringLiteral("x"), path); },
                          &message))
            << path.toStdString();
        EXPECT_TRUE(message.startsWith(QStringLiteral("ORA-01034: "))) << message.toStdString();
        QFile after(path);
        after.open(QIODevice::ReadOnly);
        EXPECT_EQ(before, after.readAll()) << "nothing is written to " << path.toStdString();
    }
}

TEST(Logon, ReadOnlyFileStillServesReadsAndStaysUntouched) {
    const QString path = fixture::Scratch().filePath(QStringLiteral("readonly.db"));
    oracle::server::GenerateSampleDatabase(fixture::SmallOptions(path, 0, 5));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        Session s(QStringLiteral("DEMO"), QString::fromLatin1(fixture::kUserPassword), path);
        // Opened read-only as the file is: reports read; the session's own
        // tables live in the connection, not in the file.
        sqlite3_close(s.db.get());
        sqlite3* ro = nullptr;
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_open_v2(path.toUtf8().constData(), &ro, SQLITE_OPEN_READONLY, nullptr));
        s.state.db = ro;
        registry().Logon()(s.state, QString::fromLatin1(fixture::kUserPassword));
        EXPECT_EQ(QVariant(qint64(1)), s.Call("KORVU.PERMISSAO_EMPRESA", {1}));
        EXPECT_EQ(
            SQLITE_OK,
            sqlite3_exec(ro, "INSERT INTO \"KORVU.KORVU_SESSION\" VALUES ('*BDE*LANGUAGE', '1', 1)",
                         nullptr, nullptr, nullptr));
        EXPECT_NE(SQLITE_OK,
                  sqlite3_exec(ro, "DELETE FROM \"KORVU_VEN.PEDIDO\"", nullptr, nullptr, nullptr));
        sqlite3_close(ro);
        s.state.db = nullptr;
    }
    QFile after(path);
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(before, after.readAll());
}

TEST(SessionTable, EachConnectionSeesOnlyItsOwnRows) {
    Session host(QStringLiteral("DEMO"));
    Session other(QStringLiteral("REGIONAL"));
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(host.db,
                           "INSERT INTO \"KORVU.KORVU_SESSION\" (NAME, C_VALUE, N_VALUE)"
                           " VALUES ('*BDE*LANGUAGE', '3', 2), ('*BDE*USER NAME', 'DEMO', 1)",
                           nullptr, nullptr, nullptr));
    EXPECT_EQ(2, host.db.Int(QStringLiteral("SELECT count(*) FROM \"KORVU.KORVU_SESSION\"")));
    EXPECT_EQ(0, other.db.Int(QStringLiteral("SELECT count(*) FROM \"KORVU.KORVU_SESSION\"")));
    // Nothing of a session reaches the file.
    EXPECT_EQ(0, other.db.Int(QStringLiteral(
                     "SELECT count(*) FROM main.sqlite_master WHERE name LIKE '%SESSION%'")));
    Session later(QStringLiteral("DEMO"));
    EXPECT_EQ(0, later.db.Int(QStringLiteral("SELECT count(*) FROM \"KORVU.KORVU_SESSION\"")));
}

TEST(CurrentCompany, IsKeptPerSession) {
    Session a(QStringLiteral("DEMO"));
    Session b(QStringLiteral("DEMO"));
    EXPECT_TRUE(a.Call("KORVU.PKG_KORVU.GET_EMPRESA").isNull()); // until set
    a.Exec("KORVU.PKG_KORVU.SET_EMPRESA", {12.0});
    b.Exec("KORVU.PKG_KORVU.SET_EMPRESA", {2.0});
    EXPECT_EQ(QVariant(qint64(12)), a.Call("KORVU.PKG_KORVU.GET_EMPRESA"));
    EXPECT_EQ(QVariant(qint64(2)), b.Call("korvu.pkg_korvu.get_empresa"));
    a.Exec("KORVU.PKG_KORVU.SET_EMPRESA", {QVariant()});
    EXPECT_TRUE(a.Call("KORVU.PKG_KORVU.GET_EMPRESA").isNull());
}

TEST(CompanyPermission, FollowsTheGrantsOfTheConnectedUser) {
    struct Case {
        const char* user;
        QVariant company;
        qint64 expected;
    };
    const Case cases[] = {
        {"DEMO", 1, 1},     {"DEMO", 6, 1},          {"DEMO", 99, 0}, // no such company
        {"REGIONAL", 1, 1}, {"REGIONAL", 2, 0},      {"VENDEDOR", 5, 1},
        {"VENDEDOR", 1, 0}, {"DEMO", QVariant(), 0},
    };
    for (const Case& c : cases) {
        Session s(QString::fromLatin1(c.user));
        EXPECT_EQ(QVariant(c.expected), s.Call("KORVU.PERMISSAO_EMPRESA", {c.company}))
            << c.user << " " << c.company.toString().toStdString();
    }
}

TEST(Role, NeedsTheGrantAndTheRolePassword) {
    Session demo(QStringLiteral("DEMO"));
    EXPECT_EQ(0, oraCode([&] {
                  demo.SetRole(QStringLiteral("KORVU_USER"),
                               QString::fromLatin1(fixture::kRolePassword));
              }));
    // Written without quotes the password is an identifier: letter case folds.
    EXPECT_EQ(0, oraCode([&] {
                  demo.SetRole(QStringLiteral("korvu_user"), QStringLiteral("papel2024"));
              }));
    QString message;
    EXPECT_EQ(1979,
              oraCode([&] { demo.SetRole(QStringLiteral("KORVU_USER"), QStringLiteral("ERRADA")); },
                      &message));
    EXPECT_EQ(QStringLiteral("ORA-01979: missing or invalid password for role 'KORVU_USER'"),
              message);
    EXPECT_EQ(1924, oraCode([&] {
                  demo.SetRole(QStringLiteral("DBA"), QString::fromLatin1(fixture::kRolePassword));
              }));

    Db db(fixture::SampleFile());
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "DELETE FROM \"SYS.DBA_ROLE_PRIVS\" WHERE GRANTEE = 'RESTRITO'", nullptr,
                 nullptr, nullptr);
    ora::SessionState restricted;
    restricted.db = db;
    restricted.user = QStringLiteral("RESTRITO");
    registry().Logon()(restricted, QString::fromLatin1(fixture::kUserPassword));
    EXPECT_EQ(1924, oraCode([&] {
                  registry().Role()(restricted, QStringLiteral("KORVU_USER"),
                                    QString::fromLatin1(fixture::kRolePassword));
              }));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

TEST(NlsParameters, SetTheSessionsDateFormat) {
    Session s(QStringLiteral("DEMO"));
    Session other(QStringLiteral("DEMO"));
    s.Exec("KORVU.SET_NLS_PARAMETERS");
    EXPECT_EQ(QStringLiteral("DD/MM/YYYY"), s.state.nlsDateFormat);
    EXPECT_EQ(QStringLiteral("DD-MON-RR"), other.state.nlsDateFormat);
    EXPECT_EQ(',', s.state.nlsDecimal);
    EXPECT_EQ('.', s.state.nlsGroup);
    EXPECT_EQ('.', other.state.nlsDecimal);
}

// DBMS_SESSION.SET_NLS takes the value as ALTER SESSION has it written.
TEST(NlsParameters, DbmsSessionSetsTheSessionsOwn) {
    Session s(QStringLiteral("DEMO"));
    s.Exec("DBMS_SESSION.SET_NLS",
           {QStringLiteral("nls_numeric_characters"), QStringLiteral("',.'")});
    EXPECT_EQ(',', s.state.nlsDecimal);
    EXPECT_EQ('.', s.state.nlsGroup);
    s.Exec("DBMS_SESSION.SET_NLS",
           {QStringLiteral("NLS_DATE_FORMAT"), QStringLiteral("'DD.MM.YYYY'")});
    EXPECT_EQ(QStringLiteral("DD.MM.YYYY"), s.state.nlsDateFormat);
    const auto set = [&](const char* name, const char* value) {
        return oraCode([&] {
            s.Exec("DBMS_SESSION.SET_NLS", {QString::fromLatin1(name), QString::fromLatin1(value)});
        });
    };
    EXPECT_EQ(12705, set("NLS_NUMERIC_CHARACTERS", "'.'"));
    EXPECT_EQ(12705, set("NLS_NUMERIC_CHARACTERS", "'1.'"));
    EXPECT_EQ(2248, set("NLS_SORT", "'BINARY'"));
    EXPECT_EQ(',', s.state.nlsDecimal); // a refused value changes nothing
}

TEST(ErrorMessages, TechnicalTextBecomesTheUsersText) {
    Session s(QStringLiteral("DEMO"));
    const QString fallback = oracle::server::DefaultErrorMessage();
    struct Case {
        QString technical;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("ORA-01017: invalid username/password; logon denied"),
         QStringLiteral("Usuário ou senha inválidos.")},
        {QStringLiteral("General SQL error.\r\nORA-00942: table or view does not exist"),
         QStringLiteral("Uma tabela necessária não existe ou o usuário não tem acesso a ela. "
                        "Contate o suporte.")},
        {QStringLiteral("ORA-01722: invalid number"),
         QStringLiteral("Um valor informado não é um número válido.")},
        {QStringLiteral("ORA-20001: Pedido 123 já faturado.\nORA-06512: at line 1"),
         QStringLiteral("Pedido 123 já faturado.")},
        {QStringLiteral("ORA-20100: CTB_ONLINE: falhou"), QStringLiteral("CTB_ONLINE: falhou")},
        {QStringLiteral("ORA-20002:"), fallback},
        {QStringLiteral("ORA-12345: something rare"), fallback},
        {QStringLiteral("unable to open database file /home/korvu/dados/expedicao.db"), fallback},
        {QString(), fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, s.Call("KORVU.PKG_ERRO.MENSAGEM_ERRO", {c.technical}).toString())
            << c.technical.toStdString();
    EXPECT_FALSE(fallback.contains(QLatin1Char('/')));
    // A file of another kind, without the message table, still gets the default.
    EXPECT_EQ(fallback,
              oracle::server::TranslateErrorMessage(nullptr, QStringLiteral("ORA-01017: x")));
}

// The online accounting step fails with a CTB_ONLINE error and leaves its
// inconsistencies to record; recording lists them once, in this session only;
// resetting forgets them.
TEST(AccountingInconsistencies, RecordAndResetCycle) {
    Session s(QStringLiteral("DEMO"));
    Session other(QStringLiteral("DEMO"));
    const char* table = "SELECT count(*) FROM \"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\"";

    QString message;
    const int code = oraCode(
        [&] {
            s.Exec("KORVU_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE", {1, day(2024, 3, 8)});
        },
        &message);
    EXPECT_EQ(20100, code);
    EXPECT_TRUE(message.contains(QStringLiteral("CTB_ONLINE"))) << message.toStdString();
    EXPECT_EQ(0, s.db.Int(QString::fromLatin1(table))); // nothing until recorded

    s.Exec("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    EXPECT_EQ(2, s.db.Int(QString::fromLatin1(table)));
    EXPECT_EQ(QStringLiteral("1|NF 9002 série 1|Nota Fiscal de Saída"),
              s.db.Text(QStringLiteral(
                  "SELECT CODIGO_EMPRESA || '|' || DOCUMENTO || '|' || ESPECIE FROM "
                  "\"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\" ORDER BY DOCUMENTO")));
    EXPECT_TRUE(
        s.db.Text(QStringLiteral(
                      "SELECT DESCRICAO_ERRO FROM \"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\""))
            .contains(QStringLiteral("sem conta contábil")));
    EXPECT_EQ(0, other.db.Int(QString::fromLatin1(table)));

    // Recording again lists nothing twice; the reset block empties the table.
    s.Exec("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    EXPECT_EQ(2, s.db.Int(QString::fromLatin1(table)));
    s.Exec("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(s.db, "DELETE FROM \"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\"", nullptr,
                           nullptr, nullptr));
    s.Exec("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    EXPECT_EQ(0, s.db.Int(QString::fromLatin1(table)));

    // A failure after a reset records only its own rows.
    EXPECT_EQ(20100, oraCode([&] {
                  s.Exec("KORVU_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE", {1, day(2024, 3, 8)});
              }));
    s.Exec("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");
    s.Exec("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    EXPECT_EQ(0, s.db.Int(QString::fromLatin1(table)));

    // Days whose invoices are all in order account without error.
    EXPECT_EQ(0, oraCode([&] {
                  s.Exec("KORVU_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE", {2, day(2024, 3, 8)});
              }));
    EXPECT_EQ(0, oraCode([&] {
                  s.Exec("KORVU_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE", {1, day(2024, 3, 31)});
              }));
}

TEST(Traceability, IsReformattedWithTheCompanysMask) {
    Session s(QStringLiteral("DEMO"));
    struct Case {
        QVariant company;
        QVariant code;
        QVariant expected;
    };
    const QString sifCode = QStringLiteral("0123050324ØØØØ");
    const Case cases[] = {
        {1, sifCode, QStringLiteral("0123.050324.ØØØØ")},
        {5, sifCode, QStringLiteral("SIF 0123-050324-ØØØØ")},
        {2, sifCode, sifCode},                             // no mask: as stored
        {99, sifCode, sifCode},                            // unknown company: as stored
        {1, QStringLiteral("ABC"), QStringLiteral("ABC")}, // shorter than the mask
        {1, QStringLiteral("-"), QStringLiteral("-")},
        {1, QStringLiteral("0123050324ØØØØXY"), QStringLiteral("0123.050324.ØØØØXY")},
        {1, QVariant(), QVariant()},
        {QVariant(), QStringLiteral("ABC"), QStringLiteral("ABC")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, s.Call("KORVU_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE",
                                     {c.company, c.code}))
            << c.company.toString().toStdString() << " " << c.code.toString().toStdString();
}
