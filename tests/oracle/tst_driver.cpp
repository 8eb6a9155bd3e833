// The ORACLE driver on the database layer: logon, Oracle SQL through
// connections and queries, typed fields, blocks and roles as native steps,
// errors in Oracle's form; and the console `expedicao sql`.
#include "HostProgram.h"
#include "core/Exception.h"
#include "core/Progress.h"
#include "core/StringList.h"
#include "db/Database.h"
#include "db/Driver.h"
#include "db/Query.h"
#include "db/Types.h"
#include "oracle/OraValue.h"
#include "oracle/OracleDriver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QDateTime Wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The routines and logon check of these tests: user DEMO with password
// "segredo" (a test value, not a deployment one).
ora::RoutineRegistry& TestRoutines() {
    static ora::RoutineRegistry registry;
    static bool ready = false;
    if (!ready) {
        ready = true;
        registry.SetLogonHandler([](ora::SessionState& s, const QString& password) {
            if (s.user != QLatin1String("DEMO") || password != QLatin1String("segredo"))
                ora::RaiseOracleError(1017,
                                      QStringLiteral("invalid username/password; logon denied"));
            sqlite3_exec(
                s.db,
                "CREATE TEMP TABLE IF NOT EXISTS \"KORVU.KORVU_SESSION\"(NAME VARCHAR2(100), "
                "C_VALUE VARCHAR2(4000), N_VALUE NUMBER)",
                nullptr, nullptr, nullptr);
        });
        registry.AddProcedure({QStringLiteral("KORVU.PKG_KORVU.SET_EMPRESA"),
                               {ora::OraType::Number},
                               [](ora::RoutineCall& c) { c.session.company = c.Number(0); }});
        registry.AddFunction({QStringLiteral("KORVU.PKG_KORVU.GET_EMPRESA"),
                              ora::OraType::Number,
                              {},
                              [](ora::RoutineCall& c) { return c.session.company; }});
    }
    return registry;
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("stand-in.db"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        const QString schema =
            QStringLiteral(
                "CREATE TABLE \"KORVU_VEN.ROMANEIO\"(SEQUENCIAL_ROMANEIO NUMBER(10) PRIMARY KEY, "
                "PLACA_VEICULO VARCHAR2(8), DATA DATE, PESO NUMBER(12,3));"
                "INSERT INTO \"KORVU_VEN.ROMANEIO\" VALUES (500, 'ABC1234', %1, 10.5), (501, NULL, "
                "%2, 3);")
                .arg(ora::CivilToSeconds({2024, 3, 4, 14, 7, 9}))
                .arg(ora::CivilToSeconds({2024, 3, 5}));
        ASSERT_EQ(sqlite3_exec(db, schema.toUtf8().constData(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        db::RegisterDriver(QStringLiteral("ORACLE"),
                           std::make_shared<ora::OracleDriver>(TestRoutines()));
    }

    StringList Params(const QString& password = QStringLiteral("segredo")) const {
        return StringList{QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=demo"),
                          QStringLiteral("PASSWORD=") + password};
    }

    std::unique_ptr<db::Connection> Connect() {
        return db::FindDriver(QStringLiteral("ORACLE"))->Connect(Params());
    }

    static QString ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    }

    QTemporaryDir dir;
    QString file;
};

struct Cells : db::RowSink {
    QVariantList row;
    void AddNull() override { row << QVariant(); }
    void AddInteger(qint64 v) override { row << v; }
    void AddFloat(double v) override { row << v; }
    void AddText(const char* utf8, qsizetype bytes) override {
        row << QString::fromUtf8(utf8, bytes);
    }
    void AddDateTime(qint64 s) override { row << db::WallClockFromSeconds(s); }
    void AddBlob(const void* data, qsizetype bytes) override {
        row << QByteArray(static_cast<const char*>(data), bytes);
    }
};

TEST_F(Driver, LogonAndRefusals) {
    auto connection = Connect();
    EXPECT_EQ(connection->UserName(), "DEMO");
    EXPECT_EQ(
        ErrorOf([&] {
            db::FindDriver(QStringLiteral("ORACLE"))->Connect(Params(QStringLiteral("errada")));
        }),
        "ORA-01017: invalid username/password; logon denied");
    const QString missing = dir.filePath(QStringLiteral("nada.db"));
    const QString error = ErrorOf([&] {
        db::FindDriver(QStringLiteral("ORACLE"))
            ->Connect(StringList{QStringLiteral("SERVER NAME=") + missing,
                                 QStringLiteral("USER NAME=DEMO"),
                                 QStringLiteral("PASSWORD=segredo")});
    });
    EXPECT_TRUE(
        error.startsWith("ORA-12154: TNS:could not resolve the connect identifier specified"))
        << qPrintable(error);
    EXPECT_FALSE(QFile::exists(missing));
    QFile junk(dir.filePath(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const QString notDb = ErrorOf([&] {
        db::FindDriver(QStringLiteral("ORACLE"))
            ->Connect(StringList{QStringLiteral("SERVER NAME=") + junk.fileName(),
                                 QStringLiteral("USER NAME=DEMO"),
                                 QStringLiteral("PASSWORD=segredo")});
    });
    EXPECT_TRUE(notDb.startsWith("ORA-01034: ORACLE not available")) << qPrintable(notDb);
    // The password is never part of a message.
    EXPECT_FALSE(error.contains(QLatin1String("segredo")));
}

TEST_F(Driver, ResultColumnsCarryOracleTypesAndNames) {
    auto connection = Connect();
    auto statement = connection->Prepare(
        QStringLiteral("SELECT r.sequencial_romaneio, r.data, TRUNC(r.data) + 1 amanha, r.peso * 2 "
                       "\"Dobro\", NVL(r.placa_veiculo, '') p "
                       "FROM korvu_ven.romaneio r WHERE r.sequencial_romaneio = :ROM"));
    statement->Execute({{QStringLiteral("ROM"), db::FieldType::Float, 500.0}},
                       db::ExecuteFor::Rows);
    const auto& columns = statement->Columns();
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].name, "SEQUENCIAL_ROMANEIO");
    EXPECT_EQ(columns[0].type, db::FieldType::Float);
    EXPECT_EQ(columns[1].type, db::FieldType::DateTime);
    EXPECT_EQ(columns[2].type, db::FieldType::DateTime);
    EXPECT_EQ(columns[3].name, "Dobro");
    EXPECT_EQ(columns[4].type, db::FieldType::String);
    Cells cells;
    ASSERT_TRUE(statement->Fetch(cells));
    EXPECT_DOUBLE_EQ(cells.row[0].toDouble(), 500);
    EXPECT_EQ(cells.row[1].toDateTime(), Wall(2024, 3, 4, 14, 7, 9));
    EXPECT_EQ(cells.row[2].toDateTime(), Wall(2024, 3, 5));
    EXPECT_DOUBLE_EQ(cells.row[3].toDouble(), 21);
    EXPECT_EQ(cells.row[4].toString(), "ABC1234");
    Cells none;
    EXPECT_FALSE(statement->Fetch(none));
}

TEST_F(Driver, QueriesOfTheModuleRunOracleSql) {
    db::TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.SetDriverName(QStringLiteral("ORACLE"));
    database.Params() = Params();
    database.Open();
    db::TQuery nls;
    nls.SetDatabaseName(QStringLiteral("Data_Base"));
    nls.SQL().Add(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
    nls.ExecSQL();
    // The name lookup of a packing list, its key bound as text.
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("data_base"));
    q.SQL().Add(
        QStringLiteral("SELECT PLACA_VEICULO ||' - ' || TO_DATE(DATA, 'DD/MM/YYYY') NOME, DATA"));
    q.SQL().Add(QStringLiteral("  FROM KORVU_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :1"));
    q.ParamByName(QStringLiteral("1")).SetAsString(QStringLiteral("500"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOME")).AsString(), "ABC1234 - 04/03/2024");
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA")).DataType(), db::FieldType::DateTime);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA")).AsDateTime(), Wall(2024, 3, 4, 14, 7, 9));
    q.Close();
    // Blocks with bound parameters, then a routine without parentheses.
    db::TQuery block;
    block.SetDatabaseName(QStringLiteral("Data_Base"));
    block.SQL().Add(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"));
    block.ParamByName(QStringLiteral("empresa")).SetAsFloat(12);
    block.ExecSQL();
    db::TQuery current;
    current.SetDatabaseName(QStringLiteral("Data_Base"));
    current.SQL().Add(QStringLiteral("select KORVU.PKG_KORVU.Get_Empresa EMPRESA from dual"));
    current.Open();
    EXPECT_EQ(current.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 12);
    // DELETE without FROM on the session table; empty texts bound as NULL.
    db::TQuery session;
    session.SetDatabaseName(QStringLiteral("Data_Base"));
    session.SQL().Add(
        QStringLiteral("INSERT INTO korvu.korvu_session VALUES ('*BDE*LANGUAGE', :V, 1)"));
    session.ParamByName(QStringLiteral("V")).SetAsString(QString());
    session.ExecSQL();
    session.SQL().Clear();
    session.SQL().Add(
        QStringLiteral("delete korvu.korvu_session where name like '*BDE*%' and c_value is null"));
    session.ExecSQL();
    EXPECT_EQ(session.RowsAffected(), 1);
}

// Parameters by name however often and wherever they stand: repeated,
// beside colons inside literals and comments, and by the thousand (an IN list
// of product lines).
TEST_F(Driver, ParametersAreBoundByNameInEveryPosition) {
    db::TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.SetDriverName(QStringLiteral("ORACLE"));
    database.Params() = Params();
    database.Open();
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT :A X, ':A' Y, /* :B */ :a + :B Z, DECODE(:b, 2, 'dois') W"));
    q.SQL().Add(QStringLiteral("  FROM DUAL -- :C"));
    q.ParamByName(QStringLiteral("A")).SetAsFloat(1);
    q.ParamByName(QStringLiteral("B")).SetAsFloat(2);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("X")).AsFloat(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Y")).AsString(), ":A");
    EXPECT_EQ(q.FieldByName(QStringLiteral("Z")).AsFloat(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("W")).AsString(), "dois");
    q.Close();

    QStringList names;
    for (int i = 1; i <= 900; ++i)
        names << QStringLiteral(":P%1").arg(i);
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT SEQUENCIAL_ROMANEIO FROM KORVU_VEN.ROMANEIO"));
    q.SQL().Add(QStringLiteral(" WHERE SEQUENCIAL_ROMANEIO IN (%1)").arg(names.join(", ")));
    for (int i = 1; i <= 900; ++i)
        q.ParamByName(QStringLiteral("p%1").arg(i)).SetAsFloat(i == 900 ? 501 : 10000 + i);
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.Fields(0).AsInteger(), 501);
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// A statement that works long before its first row (a join of a thousand
// rows with itself thrice, counted) still lets the thread's progress scope
// update, and a cancel there stops it silently; the connection goes on.
TEST_F(Driver, ACancelInsideALongStatementIsTheSilentAbort) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE \"KORVU_VEN.NUMEROS\"(N NUMBER);"
                               "WITH RECURSIVE S(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM S "
                               "WHERE N < 1000) INSERT INTO \"KORVU_VEN.NUMEROS\" SELECT N FROM S",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    class CancelOnUpdate : public core::Progress {
    public:
        int updates = 0;

    protected:
        void Update() override {
            ++updates;
            Cancel();
        }
    };

    db::TDatabase database;
    database.SetDatabaseName(QStringLiteral("Data_Base"));
    database.SetDriverName(QStringLiteral("ORACLE"));
    database.Params() = Params();
    database.Open();
    db::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) N FROM KORVU_VEN.NUMEROS A, KORVU_VEN.NUMEROS B, "
                               "KORVU_VEN.NUMEROS C"));
    {
        CancelOnUpdate progress;
        EXPECT_THROW(q.Open(), EAbort);
        EXPECT_EQ(progress.updates, 1) << "polled during the statement, stopped at the cancel";
        EXPECT_EQ(progress.Count(core::ProgressStage::Query), 0) << "no row came";
    }
    EXPECT_FALSE(q.Active());

    // Without a cancel the same connection answers, and its rows are counted.
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT N FROM KORVU_VEN.NUMEROS WHERE N <= 3"));
    core::Progress counting;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(counting.Count(core::ProgressStage::Query), 3);
}

TEST_F(Driver, FailuresInOraclesForm) {
    auto connection = Connect();
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT * FROM korvu_ven.nada", "ORA-00942: table or view does not exist"},
        {"SELECT nada FROM korvu_ven.romaneio", "ORA-00904: \"NADA\": invalid identifier"},
        {"SELECT TO_NUMBER(placa_veiculo) FROM korvu_ven.romaneio", "ORA-01722: invalid number"},
    };
    for (const auto& [sql, message] : cases) {
        const QString error = ErrorOf([&] {
            auto s = connection->Prepare(QString::fromUtf8(sql));
            s->Execute(std::vector<db::BoundValue>(), db::ExecuteFor::Any);
            Cells cells;
            while (s->Fetch(cells))
                cells.row.clear();
        });
        EXPECT_EQ(error, QString::fromUtf8(message)) << sql;
    }
    try {
        connection->Prepare(QStringLiteral("SELECT * FROM korvu_ven.nada"))
            ->Execute(std::vector<db::BoundValue>(), db::ExecuteFor::Any);
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.ErrorCode(), 942);
    }
    // SET ROLE runs as a native step on the connection's session.
    connection->Prepare(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY x"))
        ->Execute(std::vector<db::BoundValue>(), db::ExecuteFor::Any);
    EXPECT_EQ(ora::OracleDialectOf(*connection)->Session().roles, QStringList{"KORVU_USER"});
}

// --- the console -------------------------------------------------------------

class Console : public Driver {
protected:
    ProgramOutcome Sql(const QStringList& args, const QByteArray& input = QByteArray()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), QStringLiteral("segredo"));
        return RunProgram(QStringLiteral(EXPEDICAO_BINARY),
                          QStringList{QStringLiteral("sql"), QStringLiteral("--db"), database,
                                      QStringLiteral("--user"), QStringLiteral("DEMO")} +
                              args,
                          env, input);
    }

    void SetUp() override {
        Driver::SetUp();
        // The server's own database when the host has it (its logon check reads
        // its users), else the plain file of this fixture.
        QProcess help;
        help.start(QStringLiteral(EXPEDICAO_BINARY), {QStringLiteral("--help")});
        help.waitForFinished(30000);
        if (QString::fromUtf8(help.readAllStandardOutput()).contains(QLatin1String("sample-db"))) {
            database = dir.filePath(QStringLiteral("sample.db"));
            QProcess gen;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), QStringLiteral("segredo"));
            gen.setProcessEnvironment(env);
            gen.start(QStringLiteral(EXPEDICAO_BINARY),
                      {QStringLiteral("sample-db"), QStringLiteral("--out"), database,
                       QStringLiteral("--boxes"), QStringLiteral("100")});
            ASSERT_TRUE(gen.waitForFinished(120000));
            ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
        } else {
            database = file;
        }
    }

    QString database;
};

TEST_F(Console, PrintsResultsAsTabSeparatedLines) {
    const ProgramOutcome o = Sql({QStringLiteral(
        "SELECT 1 n, 0.5 \"Meio\", 'Ação' t, NULL e, "
        "TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS') d, -1/4 q FROM DUAL;")});
    EXPECT_EQ(o.exitCode, 0) << qPrintable(o.err);
    EXPECT_EQ(o.out,
              QStringLiteral("N\tMeio\tT\tE\tD\tQ\n1\t0.5\tAção\t\t05/03/2024 14:07:09\t-0.25\n"));
}

TEST_F(Console, FailingStatementGoesToStandardError) {
    const ProgramOutcome o = Sql({QStringLiteral("SELECT nada FROM dual")});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.out.isEmpty());
    EXPECT_EQ(o.err, "expedicao sql: ORA-00904: \"NADA\": invalid identifier\n");
}

TEST_F(Console, ReadsStatementsFromStandardInput) {
    const ProgramOutcome o = Sql({}, QByteArray("SELECT 1 a FROM dual;\n"
                                                "BEGIN\n"
                                                "  NULL;\n"
                                                "END;\n"
                                                "/\n"
                                                "SELECT x FROM dual;\n"
                                                "select 'dois' b\n"
                                                "  from dual;\n"));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "A\n1\n\nB\ndois\n");
    EXPECT_EQ(o.err, "expedicao sql: ORA-00904: \"X\": invalid identifier\n");
}

TEST_F(Console, RefusesAPasswordOnTheCommandLine) {
    const ProgramOutcome o = Sql({QStringLiteral("--password"), QStringLiteral("segredo"),
                                  QStringLiteral("SELECT 1 FROM dual")});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_FALSE(o.err.contains(QLatin1String("segredo")));
}

// The session's decimal character, set once, holds for the statements after
// it: Oracle's own texts of numbers use it, texts are read with it (the
// console itself prints numbers with a dot).
TEST_F(Console, SessionsDecimalCharacterHoldsForLaterStatements) {
    const ProgramOutcome o =
        Sql({}, QByteArray("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.';\n"
                           "SELECT TO_CHAR(1.5) t, 1.5 || '' c, TO_NUMBER('1,5') n, "
                           "'2,5' + 1 s FROM dual;\n"
                           "SELECT TO_NUMBER('1.5') n FROM dual;\n"));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "T\tC\tN\tS\n1,5\t1,5\t1.5\t3.5\n");
    EXPECT_EQ(o.err, "expedicao sql: ORA-01722: invalid number\n");

    // Oracle's package sets it too.
    const ProgramOutcome viaPackage =
        Sql({}, QByteArray("BEGIN DBMS_SESSION.SET_NLS('NLS_NUMERIC_CHARACTERS', ''',.'''); END;\n"
                           "/\n"
                           "SELECT TO_CHAR(2.5) t FROM dual;\n"));
    EXPECT_EQ(viaPackage.exitCode, 0) << qPrintable(viaPackage.err);
    EXPECT_EQ(viaPackage.out, "T\n2,5\n");
}

// Oracle's documented behaviour, statement by statement through the console:
// the examples of its SQL reference (format models with their 'nlsparam',
// blank-padded comparison, ROWNUM, WITH, CONNECT BY, LISTAGG) with the
// results it documents, and the ORA-03001 refusal where this implementation
// does not give Oracle's result. Data the examples need comes from DUAL, so
// that each statement holds its own fixture.
TEST_F(Console, OracleDocumentedCasesGiveOraclesResults) {
    const QString rows3 =
        QStringLiteral("(SELECT 3 n, 'c' s FROM dual UNION ALL SELECT 1, 'a' FROM dual UNION ALL "
                       "SELECT 2, 'b' FROM dual)");
    // A chain of managers, King at the top (ids of Oracle's HR sample).
    const QString chain = QStringLiteral(
        "WITH emp AS (SELECT 100 id, NULL mgr, 'King' name FROM dual UNION ALL "
        "SELECT 101, 100, 'Kochhar' FROM dual UNION ALL SELECT 108, 101, 'Greenberg' FROM dual "
        "UNION ALL SELECT 109, 108, 'Faviet' FROM dual) ");
    struct Case {
        const char* what;
        QString sql;
        QString out;             // standard output, header line included; empty: a failure
        QString err = QString(); // standard error for a failure
    };
    const std::vector<Case> cases = {
        {"TO_NUMBER reads G and D as the nlsparam names them",
         "SELECT TO_NUMBER('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS='',.''') n FROM dual",
         "N\n1234.5\n"},
        {"TO_NUMBER with the session's characters (documented: 100)",
         "SELECT TO_NUMBER('100.00', '9G999D99') n FROM dual", "N\n100\n"},
        {"TO_NUMBER of a text that does not match the model",
         "SELECT TO_NUMBER('1.234,5', '9G999D9') n FROM dual", "",
         "expedicao sql: ORA-01722: invalid number\n"},
        {"TO_NUMBER with more decimals than the model has",
         "SELECT TO_NUMBER('1.25', '9D9') n FROM dual", "",
         "expedicao sql: ORA-01722: invalid number\n"},
        {"TO_CHAR writes G and D as the nlsparam names them",
         "SELECT TO_CHAR(1234567.891, 'FM9G999G999D999', "
         "'NLS_NUMERIC_CHARACTERS = '',.''') t FROM dual",
         "T\n1.234.567,891\n"},
        {"TO_CHAR: '.' and ',' stay themselves whatever the nlsparam",
         "SELECT TO_CHAR(1234.5, 'FM9,999.90', 'NLS_NUMERIC_CHARACTERS = '',.''') t FROM dual",
         "T\n1,234.50\n"},
        {"implicit conversion before TO_CHAR (documented: 1111)",
         "SELECT TO_CHAR('01110' + 1) t FROM dual", "T\n1111\n"},
        {"a currency element this implementation does not write",
         "SELECT TO_CHAR(-10000, 'L99G999D99MI') t FROM dual", "",
         "expedicao sql: ORA-03001: unimplemented feature: number format element L\n"},
        {"an unknown NLS parameter", "SELECT TO_CHAR(1, '9', 'NLS_SORT = BINARY') t FROM dual", "",
         "expedicao sql: ORA-12702: invalid NLS parameter string used in SQL function\n"},
        {"TO_DATE with NLS_DATE_LANGUAGE",
         "SELECT TO_CHAR(TO_DATE('15-JAN-1989', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE = American'), "
         "'YYYY-MM-DD') d FROM dual",
         "D\n1989-01-15\n"},
        {"a date language this implementation has no names for",
         "SELECT TO_CHAR(SYSDATE, 'Month', 'NLS_DATE_LANGUAGE = French') d FROM dual", "",
         "expedicao sql: ORA-03001: unimplemented feature: NLS_DATE_LANGUAGE FRENCH\n"},
        {"text literals compare blank-padded",
         "SELECT CASE WHEN 'a ' = 'a' THEN 'eq' ELSE 'ne' END x FROM dual", "X\neq\n"},
        {"blank-padded order: 'a ' is not above 'a'",
         "SELECT CASE WHEN 'a ' > 'a' THEN 'gt' ELSE 'le' END x FROM dual", "X\nle\n"},
        {"a literal in an IN list of literals",
         "SELECT CASE WHEN 'a' IN ('a  ', 'b') THEN 'in' ELSE 'out' END x FROM dual", "X\nin\n"},
        {"BETWEEN of text literals compares each bound blank-padded",
         "SELECT CASE WHEN 'b ' BETWEEN 'a' AND 'b' THEN 'in' ELSE 'out' END x FROM dual",
         "X\nin\n"},
        {"NOT BETWEEN of text literals, blank-padded",
         "SELECT CASE WHEN 'a' NOT BETWEEN 'a  ' AND 'b' THEN 'out' ELSE 'in' END x FROM dual",
         "X\nin\n"},
        {"BETWEEN with a VARCHAR2 bound compares that bound without padding",
         "SELECT CASE WHEN 'b ' BETWEEN 'a' AND RTRIM('b') THEN 'in' ELSE 'out' END x FROM dual",
         "X\nout\n"},
        {"a simple CASE compares as = does: blank-padded for two literals",
         "SELECT CASE 'a ' WHEN 'b' THEN 'b' WHEN 'a' THEN 'a' ELSE 'none' END x FROM dual",
         "X\na\n"},
        {"a simple CASE over a VARCHAR2 value, without padding",
         "SELECT CASE RTRIM('a ') || ' ' WHEN 'a' THEN 'eq' ELSE 'ne' END x FROM dual", "X\nne\n"},
        {"DECODE compares text without padding (documented: nonpadded semantics)",
         "SELECT DECODE('a ', 'a', 'eq', 'ne') x FROM dual", "X\nne\n"},
        {"VARCHAR2 values compare without padding",
         "SELECT CASE WHEN RTRIM('a ') || ' ' = 'a' THEN 'eq' ELSE 'ne' END x FROM dual",
         "X\nne\n"},
        {"ROWNUM in the select list over an ordered inline view",
         "SELECT ROWNUM r, n FROM (SELECT n FROM " + rows3 + " ORDER BY n DESC)",
         "R\tN\n1\t3\n2\t2\n3\t1\n"},
        {"top-N: ROWNUM in WHERE over an ordered inline view",
         "SELECT n FROM (SELECT n FROM " + rows3 + " ORDER BY n) WHERE ROWNUM <= 2", "N\n1\n2\n"},
        {"WITH: several names, a later one reading an earlier one",
         "WITH a AS (SELECT 1 n FROM dual), b AS (SELECT n + 1 m FROM a) "
         "SELECT a.n, b.m FROM a, b",
         "N\tM\n1\t2\n"},
        {"WITH: one name read twice",
         "WITH t AS (SELECT n FROM " + rows3 + ") SELECT COUNT(*) c FROM t x, t y", "C\n9\n"},
        {"WITH: column names", "WITH t (k) AS (SELECT 7 FROM dual) SELECT k FROM t", "K\n7\n"},
        {"CONNECT BY LEVEL makes rows", "SELECT LEVEL l FROM dual CONNECT BY LEVEL <= 3",
         "L\n1\n2\n3\n"},
        {"a hierarchy from its root, depth first",
         chain + "SELECT LPAD('.', 2 * (LEVEL - 1), '.') || name n, LEVEL l FROM emp "
                 "START WITH mgr IS NULL CONNECT BY PRIOR id = mgr",
         "N\tL\nKing\t1\n..Kochhar\t2\n....Greenberg\t3\n......Faviet\t4\n"},
        {"a hierarchy from a middle row, the WHERE applied after the walk",
         chain + "SELECT name FROM emp WHERE id <> 109 START WITH id = 101 "
                 "CONNECT BY PRIOR id = mgr",
         "NAME\nKochhar\nGreenberg\n"},
        {"walking up: PRIOR on the other side",
         chain + "SELECT name FROM emp START WITH id = 109 CONNECT BY id = PRIOR mgr",
         "NAME\nFaviet\nGreenberg\nKochhar\nKing\n"},
        {"a loop in the data",
         chain + "SELECT name FROM emp START WITH id = 100 CONNECT BY PRIOR id = id", "",
         "expedicao sql: ORA-01436: CONNECT BY loop in user data\n"},
        {"PRIOR outside CONNECT BY", "SELECT PRIOR dummy FROM dual", "",
         "expedicao sql: ORA-00976: Specified pseudocolumn or operator not allowed here. "
         "(line 1, column 8)\n"},
        {"SYS_CONNECT_BY_PATH: each row's path from its root",
         chain + "SELECT SYS_CONNECT_BY_PATH(name, '/') p FROM emp START WITH mgr IS NULL "
                 "CONNECT BY PRIOR id = mgr",
         "P\n/King\n/King/Kochhar\n/King/Kochhar/Greenberg\n/King/Kochhar/Greenberg/Faviet\n"},
        {"CONNECT_BY_ROOT and CONNECT_BY_ISLEAF",
         chain + "SELECT name, CONNECT_BY_ROOT name r, CONNECT_BY_ISLEAF l FROM emp "
                 "START WITH id = 108 CONNECT BY PRIOR id = mgr",
         "NAME\tR\tL\nGreenberg\tGreenberg\t0\nFaviet\tGreenberg\t1\n"},
        {"ORDER SIBLINGS BY keeps the hierarchy and orders each row's children",
         "WITH emp AS (SELECT 100 id, NULL mgr, 'King' name FROM dual UNION ALL "
         "SELECT 101, 100, 'Kochhar' FROM dual UNION ALL SELECT 108, 101, 'Greenberg' FROM dual "
         "UNION ALL SELECT 102, 100, 'De Haan' FROM dual) "
         "SELECT name, LEVEL l FROM emp START WITH mgr IS NULL CONNECT BY PRIOR id = mgr "
         "ORDER SIBLINGS BY name",
         "NAME\tL\nKing\t1\nDe Haan\t2\nKochhar\t2\nGreenberg\t3\n"},
        {"CONNECT_BY_ISCYCLE needs NOCYCLE, which this implementation does not take",
         "SELECT CONNECT_BY_ISCYCLE c FROM dual CONNECT BY LEVEL < 3", "",
         "expedicao sql: ORA-30930: NOCYCLE keyword is required with CONNECT_BY_ISCYCLE "
         "pseudocolumn (line 1, column 8)\n"},
        {"LISTAGG in the order asked for",
         "SELECT LISTAGG(s, '; ') WITHIN GROUP (ORDER BY n DESC) l FROM " + rows3, "L\nc; b; a\n"},
        {"LISTAGG per group, NULLs left out",
         "SELECT MOD(n, 2) g, LISTAGG(CASE WHEN n <> 2 THEN s END, ',') WITHIN GROUP "
         "(ORDER BY s) l FROM " +
             rows3 + " GROUP BY MOD(n, 2) ORDER BY g",
         "G\tL\n0\t\n1\ta,c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramOutcome o = Sql({c.sql});
        if (c.out.isEmpty()) {
            EXPECT_EQ(o.exitCode, 1);
            EXPECT_EQ(o.err, c.err);
        } else {
            EXPECT_EQ(o.exitCode, 0) << qPrintable(o.err);
            EXPECT_EQ(o.out, c.out);
        }
    }
}

} // namespace
