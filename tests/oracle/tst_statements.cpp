// Statements other than queries: DML in Oracle's forms, anonymous blocks,
// SET ROLE, ALTER SESSION, COMMIT/ROLLBACK, CREATE VIEW.
#include "OracleFixture.h"
#include "oracle/Script.h"

using namespace oracle_test;

namespace {

class Statements : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        Raw(QStringLiteral(R"(
CREATE TEMP TABLE "KORVU.KORVU_SESSION"(NAME VARCHAR2(100), C_VALUE VARCHAR2(4000), N_VALUE NUMBER);
CREATE TABLE "KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO"(CODIGO_EMPRESA NUMBER(4), DATA DATE, DESCRICAO_ERRO VARCHAR2(4000));
INSERT INTO "KORVU.KORVU_SESSION" VALUES ('*BDE*LANGUAGE', '3', 2), ('*BDE*DEFAULT COMPANY', '12', 1), ('OUTRA', 'x', 3);
)"));
        registry.AddProcedure({QStringLiteral("KORVU.PKG_KORVU.SET_EMPRESA"),
                               {ora::OraType::Number},
                               [](ora::RoutineCall& c) { c.session.company = c.Number(0); }});
        registry.AddProcedure(
            {QStringLiteral("KORVU.SET_NLS_PARAMETERS"), {}, [](ora::RoutineCall& c) {
                 c.session.nlsDateFormat = QStringLiteral("DD/MM/YYYY");
             }});
        registry.AddProcedure(
            {QStringLiteral("KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"),
             {},
             [this](ora::RoutineCall&) {
                 Raw(QStringLiteral("INSERT INTO \"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\" "
                                    "VALUES (1, 0, 'falta conta')"));
             }});
        registry.AddProcedure({QStringLiteral("KORVU.REGISTRA"),
                               {ora::OraType::Text, ora::OraType::Date, ora::OraType::Number},
                               [this](ora::RoutineCall& c) { calls << c.args; },
                               1});
        registry.AddProcedure({QStringLiteral("KORVU.FALHA"), {}, [](ora::RoutineCall&) {
                                   ora::RaiseOracleError(20002, QStringLiteral("falhou"));
                               }});
    }
    int Count(const char* table) {
        return Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    QList<QVariantList> calls;
};

TEST_F(Statements, DeleteWithoutFrom) {
    // The session-table hand-off: '*' is an ordinary character, '%' the wildcard.
    auto r = Run(QStringLiteral(
        "select * from korvu.korvu_session where name like '*BDE*%' order by n_value"));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].toString(), "*BDE*DEFAULT COMPANY");
    EXPECT_EQ(
        Run(QStringLiteral("delete korvu.korvu_session where name like '*BDE*%'")).rowsAffected, 2);
    EXPECT_EQ(Count("korvu.korvu_session"), 1);
    EXPECT_EQ(Run(QStringLiteral("DELETE FROM KORVU.KORVU_SESSION S WHERE S.NAME = 'OUTRA'"))
                  .rowsAffected,
              1);
}

TEST_F(Statements, InsertAndUpdateConvertToTheColumnTypes) {
    dialect->Session().nlsDateFormat = QStringLiteral("DD/MM/YYYY");
    Run(QStringLiteral(
        "INSERT INTO korvu.korvu_session (name, c_value, n_value) VALUES ('A', 5, '7')"));
    Run(QStringLiteral("INSERT INTO korvu.korvu_session VALUES (:N, '', :V)"),
        {{"N", QStringLiteral("B")}, {"V", 8.0}});
    Run(QStringLiteral("INSERT INTO korvu_fis.inconsistencia_contabilizacao (codigo_empresa, data) "
                       "VALUES (1, '05/03/2024')"));
    EXPECT_EQ(Value(QStringLiteral("SELECT data FROM korvu_fis.inconsistencia_contabilizacao"))
                  .toDateTime(),
              Wall(2024, 3, 5));
    auto r = Run(QStringLiteral(
        "SELECT c_value, n_value + 1 FROM korvu.korvu_session WHERE name IN ('A', 'B') "
        "ORDER BY name"));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].toString(), "5");
    EXPECT_DOUBLE_EQ(r.rows[0][1].toDouble(), 8);
    EXPECT_TRUE(r.rows[1][0].isNull()); // '' stored as NULL
    EXPECT_EQ(Run(QStringLiteral(
                      "UPDATE korvu.korvu_session s SET s.c_value = s.n_value * 2, n_value = '1' "
                      "WHERE s.name = 'B'"))
                  .rowsAffected,
              1);
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT c_value || '/' || n_value FROM korvu.korvu_session WHERE name = 'B'")),
              "16/1");
    Run(QStringLiteral(
        "INSERT INTO korvu.korvu_session (name, n_value) SELECT 'C' || sequencial_pedido, "
        "sequencial_pedido FROM korvu_ven.pedido"));
    EXPECT_EQ(Count("korvu.korvu_session WHERE name LIKE 'C%'"), 3);
    EXPECT_EQ(ErrorOf(QStringLiteral(
                  "INSERT INTO korvu.korvu_session (name, n_value) VALUES ('x', 'abc')")),
              "ORA-01722: invalid number");
    EXPECT_EQ(
        ErrorOf(QStringLiteral("INSERT INTO korvu.korvu_session (name, n_value) VALUES ('x')")),
        "ORA-00947: not enough values");
    EXPECT_EQ(ErrorOf(QStringLiteral("UPDATE korvu.korvu_session SET nada = 1")),
              "ORA-00904: \"NADA\": invalid identifier");
}

TEST_F(Statements, StoredValuesFollowTheColumnDeclarations) {
    Raw(QStringLiteral(
        "CREATE TABLE \"KORVU.MEDIDA\"(PESO NUMBER(6,3), QTDE NUMBER(3), NOME VARCHAR2(5))"));
    Run(QStringLiteral("INSERT INTO korvu.medida VALUES (12.34567, 12.5, 'açao')"));
    auto r = Run(QStringLiteral("SELECT peso, qtde, nome FROM korvu.medida"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(r.rows[0][0].toDouble(), 12.346); // rounded to the scale
    EXPECT_DOUBLE_EQ(r.rows[0][1].toDouble(), 13);
    EXPECT_EQ(ErrorOf(QStringLiteral("UPDATE korvu.medida SET peso = 1234.5")),
              "ORA-01438: value larger than specified precision allowed for this column");
    // "açao" is five bytes and fits VARCHAR2(5); "ações" takes seven.
    EXPECT_EQ(ErrorOf(QStringLiteral("UPDATE korvu.medida SET nome = 'ações'")),
              "ORA-12899: value too large for column \"KORVU\".\"MEDIDA\".\"NOME\" (actual: 7, "
              "maximum: 5)");
    EXPECT_EQ(Text(QStringLiteral("SELECT nome FROM korvu.medida")), QStringLiteral("açao"));
}

TEST_F(Statements, BlocksOfRoutineCallsAndDml) {
    Run(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(dialect->Session().nlsDateFormat, "DD/MM/YYYY");
    Run(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"), {{"empresa", 12.0}});
    EXPECT_EQ(dialect->Session().company.toDouble(), 12);
    // Joined on one line, as the error presenter writes them.
    Run(QStringLiteral("BEGIN  KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(Count("KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO"), 1);
    Run(QStringLiteral(
        "BEGIN  KORVU.SET_NLS_PARAMETERS;  DELETE KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(Count("KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
    // Over several lines, with literals, expressions, binds and a left-out argument.
    Run(QStringLiteral("begin\n  korvu.registra('a' || :x, sysdate + 1, 2 * 3);\n  null;\n  "
                       "korvu.registra(:x, "
                       "TO_DATE('01/02/2024'));\nend;"),
        {{"x", QStringLiteral("b")}});
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], (QVariantList{QStringLiteral("ab"), Wall(2024, 3, 6, 14, 30, 15),
                                      QVariant::fromValue<qint64>(6)}));
    EXPECT_EQ(calls[1], (QVariantList{QStringLiteral("b"), Wall(2024, 2, 1), QVariant()}));
}

TEST_F(Statements, FailingBlockLeavesNothingBehind) {
    const QString block = QStringLiteral("BEGIN DELETE korvu_ven.pedido; KORVU.FALHA; END;");
    EXPECT_EQ(ErrorOf(block), "ORA-20002: falhou");
    EXPECT_EQ(Count("korvu_ven.pedido"), 3);
    EXPECT_TRUE(
        ErrorOf(QStringLiteral("BEGIN KORVU.NAO_EXISTE; END;"))
            .startsWith("ORA-06550: PLS-00201: identifier 'KORVU.NAO_EXISTE' must be declared"));
    EXPECT_TRUE(
        ErrorOf(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(1, 2); END;"))
            .startsWith("ORA-06550: PLS-00306: wrong number or types of arguments in call to"));
    EXPECT_EQ(ErrorOf(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:e); END;")),
              "ORA-01008: not all variables bound");
}

TEST_F(Statements, SetRoleGoesThroughTheServerCheck) {
    QString seenRole, seenPassword;
    registry.SetRoleHandler([&](ora::SessionState&, const QString& role, const QString& password) {
        seenRole = role;
        seenPassword = password;
        if (password != QLatin1String("SEGREDO"))
            ora::RaiseOracleError(
                1979, QStringLiteral("missing or invalid password for role '%1'").arg(role));
    });
    Run(QStringLiteral("SET ROLE korvu_user IDENTIFIED BY segredo"));
    EXPECT_EQ(seenRole, "KORVU_USER");
    EXPECT_EQ(seenPassword, "SEGREDO");
    EXPECT_EQ(dialect->Session().roles, QStringList{"KORVU_USER"});
    const QString error = ErrorOf(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY \"Errada\""));
    EXPECT_EQ(error, "ORA-01979: missing or invalid password for role 'KORVU_USER'");
    EXPECT_EQ(seenPassword, "Errada");
    // The statement holding the password is never kept.
    EXPECT_EQ(dialect->CachedTranslations(), 0);
}

TEST_F(Statements, AlterSessionAndTransactions) {
    Run(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY HH24:MI'"));
    EXPECT_EQ(Text(QStringLiteral(
                  "SELECT '' || data FROM korvu_ven.romaneio WHERE sequencial_romaneio = 500")),
              "04/03/2024 00:00");
    EXPECT_EQ(ErrorOf(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'XX'")),
              "ORA-01821: date format not recognized");
    EXPECT_EQ(ErrorOf(QStringLiteral("ALTER SESSION SET CURSOR_SHARING = 'EXACT'")),
              "ORA-02248: invalid option for ALTER SESSION");
    Run(QStringLiteral("DELETE korvu_ven.pedido WHERE sequencial_pedido = 12"));
    Run(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(Count("korvu_ven.pedido"), 3);
    Run(QStringLiteral("DELETE korvu_ven.pedido WHERE sequencial_pedido = 12"));
    Run(QStringLiteral("COMMIT WORK"));
    Run(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(Count("korvu_ven.pedido"), 2);
}

TEST_F(Statements, ViewsCreatedThroughTheDialectKeepTheirColumnTypes) {
    Run(QStringLiteral(R"(
        CREATE OR REPLACE VIEW korvu_ven.v_caixa AS
        SELECT ipl.numero_caixa, NVL(le.data_abate, ipl.data_movimentacao) data_producao,
               MIN(le.data_validade) OVER () menor_validade, ipl.peso * 2 dobro
          FROM korvu_ven.item_pedido_lote ipl, korvu_pcp.lote_entrada le
         WHERE ipl.id_item_pedido_lote = le.id_item_pedido_lote (+))"));
    auto r =
        Run(QStringLiteral("SELECT v.data_producao, v.menor_validade, v.dobro, v.numero_caixa FROM "
                           "korvu_ven.v_caixa v WHERE v.numero_caixa = '000012345'"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.columns[0].type, ora::OraType::Date);
    EXPECT_EQ(r.columns[1].type, ora::OraType::Date);
    EXPECT_EQ(r.columns[2].type, ora::OraType::Number);
    EXPECT_EQ(r.rows[0][0].toDateTime(), Wall(2024, 3, 5));
    EXPECT_EQ(r.rows[0][1].toDateTime(), Wall(2024, 6, 30));
    // Replacing it works; without OR REPLACE it is an error.
    Run(QStringLiteral("CREATE OR REPLACE VIEW korvu_ven.v_caixa AS SELECT 1 x FROM dual"));
    EXPECT_EQ(Text(QStringLiteral("SELECT x FROM korvu_ven.v_caixa")), "1");
    EXPECT_FALSE(
        ErrorOf(QStringLiteral("CREATE VIEW korvu_ven.v_caixa AS SELECT 1 x FROM dual")).isEmpty());
}

} // namespace

namespace {

TEST(Script, StatementsEndAsInOraclesConsole) {
    const QString script = QStringLiteral("-- a comment between statements\n"
                                          "SELECT 1 FROM dual;\n"
                                          "\n"
                                          "select *\n"
                                          "  from korvu_ven.pedido\n"
                                          " where observacao = 'a;b';\n"
                                          "BEGIN\n"
                                          "  KORVU.PKG_KORVU.SET_EMPRESA(1);\n"
                                          "  DELETE x;\n"
                                          "END;\n"
                                          "/\n"
                                          "begin korvu.set_nls_parameters; end;\n"
                                          "/\n"
                                          "SELECT 2 FROM dual\n"
                                          "/\n"
                                          "SELECT 3 FROM dual");
    EXPECT_EQ(ora::SplitScript(script),
              (QStringList{"SELECT 1 FROM dual",
                           "select *\n  from korvu_ven.pedido\n where observacao = 'a;b'",
                           "BEGIN\n  KORVU.PKG_KORVU.SET_EMPRESA(1);\n  DELETE x;\nEND;",
                           "begin korvu.set_nls_parameters; end;", "SELECT 2 FROM dual",
                           "SELECT 3 FROM dual"}));
    EXPECT_EQ(ora::SplitScript(QStringLiteral("\n  \n/* nothing */\n")), QStringList{});
}

TEST(Script, ASingleStatementLosesItsSemicolonButABlockKeepsItsEnd) {
    EXPECT_EQ(ora::StatementText(QStringLiteral(" SELECT 1 FROM dual; ")), "SELECT 1 FROM dual");
    EXPECT_EQ(ora::StatementText(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;")),
              "BEGIN KORVU.SET_NLS_PARAMETERS; END;");
}

// EXPLAIN PLAN FOR keeps the statement as SQLite runs it and SQLite's plan
// for the session; DBMS_XPLAN.DISPLAY lists them.
class ExplainPlan : public SuiteTest {
protected:
    QStringList Display(const char* call = "SELECT * FROM TABLE(DBMS_XPLAN.DISPLAY)") {
        const auto r = Run(QLatin1String(call));
        EXPECT_EQ(r.columns.size(), 1u);
        EXPECT_EQ(r.columns.at(0).name, "PLAN_TABLE_OUTPUT");
        QStringList lines;
        for (const auto& row : r.rows)
            lines << row.at(0).toString();
        return lines;
    }
};

TEST_F(ExplainPlan, ShowsTheTranslatedStatementAndItsPlan) {
    Raw(QStringLiteral("CREATE INDEX PED_ROM ON \"KORVU_VEN.PEDIDO\"(SEQUENCIAL_ROMANEIO)"));
    Run(QStringLiteral("explain plan set statement_id = 'x' for\n"
                       "SELECT PED.SEQUENCIAL_PEDIDO, ROM.PLACA_VEICULO\n"
                       "  FROM KORVU_VEN.PEDIDO PED, KORVU_VEN.ROMANEIO ROM\n"
                       " WHERE PED.SEQUENCIAL_ROMANEIO = ROM.SEQUENCIAL_ROMANEIO(+)\n"
                       "   AND PED.SEQUENCIAL_ROMANEIO = :ROM"));
    const QStringList lines = Display();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.first(), "Statement as SQLite runs it:");
    // The (+) became SQLite's LEFT JOIN, and the plan finds the orders by the index.
    EXPECT_TRUE(lines.filter(QStringLiteral("LEFT JOIN \"KORVU_VEN.ROMANEIO\"")).size() == 1)
        << lines.join(QLatin1Char('\n')).toStdString();
    const qsizetype plan = lines.indexOf(QStringLiteral("Plan:"));
    ASSERT_GT(plan, 0);
    EXPECT_TRUE(lines.mid(plan).filter(QStringLiteral("USING INDEX PED_ROM")).size() == 1)
        << lines.join(QLatin1Char('\n')).toStdString();
    // Every spelling of the display reads the same lines.
    EXPECT_EQ(Display("select * from table( sys.dbms_xplan.display() );"), lines);
}

TEST_F(ExplainPlan, ExplainingRunsNothingAndTheLastPlanReplacesTheOne) {
    EXPECT_EQ(Display(), QStringList{"Error: cannot fetch last explain plan from PLAN_TABLE"});
    Run(QStringLiteral("EXPLAIN PLAN FOR DELETE FROM KORVU_VEN.PEDIDO"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM KORVU_VEN.PEDIDO")).toInt(), 3);
    const QStringList deleting = Display();
    EXPECT_TRUE(deleting.filter(QStringLiteral("DELETE FROM")).size() == 1);
    Run(QStringLiteral("EXPLAIN PLAN FOR SELECT NOME FROM KORVU_RH.FUNCIONARIO"));
    const QStringList selecting = Display();
    EXPECT_TRUE(selecting.filter(QStringLiteral("DELETE FROM")).isEmpty());
    EXPECT_TRUE(selecting.filter(QStringLiteral("SCAN")).size() == 1);
}

TEST_F(ExplainPlan, StatementsOracleWouldRefuseFailAsThey) {
    const struct {
        const char* sql;
        int code;
    } cases[] = {
        {"EXPLAIN PLAN FOR SELECT * FROM KORVU_VEN.NAO_EXISTE", 942},
        {"EXPLAIN PLAN FOR SELECT NAO_EXISTE FROM KORVU_VEN.PEDIDO", 904},
        {"EXPLAIN PLAN FOR COMMIT", 900},
    };
    for (const auto& c : cases) {
        try {
            Run(QLatin1String(c.sql));
            ADD_FAILURE() << c.sql << ": no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.sql << ": " << e.Message().toStdString();
        }
    }
}

} // namespace
