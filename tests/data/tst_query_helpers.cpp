/*
 * Runs the query helpers against a shared connection and checks their results and their failures.
 * The helpers are given no connection: they find the database by its name, so the fixture
 * registers one as "Data_Base" on the host's handle, and some tests remove it to see what happens
 * without it. The current company belongs to the database session, so what SetCompany sets through
 * the host is what the helpers read. Failures are not treated alike: the logo helper turns them
 * into a null image, while GetValorCampo lets EDatabaseError through.
 */
#include "SessionFixture.h"
#include "core/Exception.h"
#include "data/QueryHelpers.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// The shared connection as the module has it after a handoff: "Data_Base"
// adopting the host's open connection.
class QueryHelpers : public ::testing::Test {
protected:
    // The name must match the one the helpers look up. The handle is only borrowed from host_,
    // which opened the connection.
    void SetUp() override {
        database_ = std::make_unique<db::TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Data_Base"));
        database_->SetDriverName(QStringLiteral("ORACLE"));
        database_->SetHandle(host_.Handle());
    }

    // Runs on the host's connection, whose session the helpers share through the adopted handle,
    // so the change is visible to them at once.
    void SetCompany(int code) {
        host_.Exec(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(%1); END;").arg(code));
    }

    // The helpers find no "Data_Base" at all: any query they ran would fail.
    void DropSharedConnection() { database_.reset(); }

    // Declared before database_, so the database using this handle is destroyed first.
    session::HostConnection host_;
    std::unique_ptr<db::TDatabase> database_;
};

// Only a to z change: "são joão" becomes "SãO JOãO", with the accented letters left as stored. A
// code without a row, 9999, gives an empty text and no error.
TEST_F(QueryHelpers, CompanyNameUpperCasesOnlyThePlainLetters) {
    // The suite's users only read the companies: the row comes in as the
    // database's own data.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(session::SampleDatabase().toUtf8().constData(), &raw), SQLITE_OK);
    // OR IGNORE lets the test run again on a sample database that already holds company 90.
    // Outside a transaction SQLite commits the insert at once, so the helper's connection can see
    // it.
    ASSERT_EQ(sqlite3_exec(raw,
                           "INSERT OR IGNORE INTO \"KORVU_FIS.EMPRESA\" (CODIGO_EMPRESA, "
                           "RAZAO_SOCIAL) VALUES (90, 'Açougue são joão ñ-ü 7 ltda')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    struct Case {
        double code;
        const char* expected;
    };
    for (const Case& c : {Case{1, "FRIGORíFICO KORVU LTDA"},
                          Case{90, "AçOUGUE SãO JOãO ñ-ü 7 LTDA"}, Case{9999, ""}}) {
        EXPECT_EQ(GetNomeEmpresa(c.code), QString::fromUtf8(c.expected)) << c.code;
    }
}

TEST_F(QueryHelpers, CompanyNameOfNoCompanyIsAllWithoutAskingTheDatabase) {
    DropSharedConnection();
    // Zero, a negative whole number and a negative fraction all count as no company.
    for (double code : {0.0, -3.0, -0.5})
        EXPECT_EQ(GetNomeEmpresa(code), QStringLiteral("<Todas>")) << code;
    EXPECT_THROW(GetNomeEmpresa(1), EDatabaseError) << "a real code needs the database";
}

TEST_F(QueryHelpers, LogoIsTheCurrentCompanysBitmap) {
    SetCompany(1);
    // The helper takes no company code; it follows the one selected in the session.
    const QImage logo = GetLogoEmpresa();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(160, 64));
}

// A null column, undecodable bytes, a missing row and a missing connection all end in a null
// image, so one isNull() check covers them for the caller.
TEST_F(QueryHelpers, LogoFailuresGiveNoBitmapAndRaiseNothing) {
    struct Case {
        int company;
        const char* what;
    };
    for (const Case& c : {Case{3, "null logo"}, Case{6, "bytes that are not a bitmap"},
                          Case{777, "no row for the current company"}}) {
        SetCompany(c.company);
        QImage logo;
        EXPECT_NO_THROW(logo = GetLogoEmpresa()) << c.what;
        EXPECT_TRUE(logo.isNull()) << c.what;
    }
    // Comes last because no helper can reach the database after it.
    DropSharedConnection();
    EXPECT_NO_THROW(EXPECT_TRUE(GetLogoEmpresa().isNull())) << "no connection";
}

TEST_F(QueryHelpers, UserAndCurrentCompany) {
    EXPECT_EQ(GetUsuario(), QStringLiteral("DEMO"));
    SetCompany(2);
    const QVariant company = GetEmpresaAtual();
    // The type is checked apart from the value, since toInt() would also accept the text "2".
    EXPECT_EQ(company.typeId(), QMetaType::Int);
    EXPECT_EQ(company.toInt(), 2);
}

TEST_F(QueryHelpers, ServerClockIsTheServersDateAndTime) {
    const QDateTime server = GetDataHoraServidor();
    ASSERT_TRUE(server.isValid());
    // The stand-in's clock is this machine's local wall clock, to the second.
    const QDateTime local = QDateTime::currentDateTime();
    // Relabels the local clock reading as UTC without converting it, to match the server's value,
    // so that secsTo compares the readings themselves. At three hours behind UTC, 14:00 stays
    // 14:00 here instead of counting as 17:00.
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    // Leaves room for the time that passes between the two clock readings.
    EXPECT_LE(std::abs(server.secsTo(wall)), 5);
    EXPECT_EQ(server.time().msec(), 0);
}

TEST_F(QueryHelpers, FieldValueLooksUpTheCalls) {
    // Table and column go into the SQL as text, so a case may name two tables joined by the extra
    // condition, or an expression such as SIF + 1. The key may be a whole number or a double: 1011
    // and 1011.0 find the same product.
    struct Case {
        const char* table;
        const char* column;
        const char* keyColumn;
        const char* extra;
        QVariant key;
        QVariant expected;
    };
    // Serves both as a key that matches nothing and as the expected result for a missing row or a
    // null column.
    const QVariant null;
    const Case cases[] = {
        {"KORVU_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", 1011.0,
         QStringLiteral("Traseiro Bovino Serrote")},
        {"KORVU_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", 1011,
         QStringLiteral("Traseiro Bovino Serrote")},
        {"KORVU_VEN.PEDIDO PED, KORVU_FIN.REGIAO_VENDA REG", "REG.NOME", "SEQUENCIAL_PEDIDO",
         "PED.SEQUENCIAL_REGIAO_VENDA = REG.SEQUENCIAL_REGIAO_VENDA", 123.0, QStringLiteral("Sul")},
        {"KORVU_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA", "", 4.0,
         QStringLiteral("Nordeste")},
        {"KORVU_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA", "", 987654.0, null},
        // The extra condition is one term: its OR never widens the key's match.
        {"KORVU_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA",
         "NOME = 'Sul' OR NOME = 'Nordeste'", 987654.0, null},
        {"KORVU_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA",
         "NOME = 'Sul' OR NOME = 'Nordeste'", 4.0, QStringLiteral("Nordeste")},
        {"KORVU_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA", "", null, null},
        {"KORVU_FIS.EMPRESA", "LOGOTIPO", "CODIGO_EMPRESA", "", 3.0, null},
        {"KORVU_FIS.EMPRESA", "SIF + 1", "CODIGO_EMPRESA", "", 1.0, 124.0},
    };
    for (const Case& c : cases) {
        const QVariant value =
            GetValorCampo(QString::fromLatin1(c.table), QString::fromLatin1(c.column),
                          QString::fromLatin1(c.keyColumn), QString::fromLatin1(c.extra), c.key);
        // Checked separately because a null variant also turns into an empty text, which the
        // comparison below could not tell from a real empty value.
        EXPECT_EQ(value.isNull(), c.expected.isNull()) << c.table << " " << c.column;
        if (!c.expected.isNull()) {
            // Compared as text so that the numeric type does not matter: 124.0 and 124 both read
            // "124".
            EXPECT_EQ(value.toString(), c.expected.toString()) << c.table << " " << c.column;
        }
    }
}

TEST_F(QueryHelpers, FieldValueOfSeveralRowsIsTheFirstTheServerDelivers) {
    // Without an ORDER BY the server decides which row comes first, so the expected value is taken
    // from the same search on the host's connection. '1' is the shortest text of the key 1.0.
    const QString first = host_
                              .Scalar(QStringLiteral("SELECT DESCRICAO FROM KORVU_VEN.PRODUTO "
                                                     "WHERE SEQUENCIAL_LINHA = '1'"))
                              .toString();
    // With no rows both sides would be empty and the comparison would prove nothing.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(GetValorCampo(QStringLiteral("KORVU_VEN.PRODUTO"), QStringLiteral("DESCRICAO"),
                            QStringLiteral("SEQUENCIAL_LINHA"), QString(), 1.0)
                  .toString(),
              first);
}

// Covers an unknown table and an unknown column in the extra condition. Product 1011 exists, so in
// the second call only that condition can be the cause.
TEST_F(QueryHelpers, FieldValueFailuresPropagate) {
    EXPECT_THROW(GetValorCampo(QStringLiteral("KORVU_VEN.NAO_EXISTE"), QStringLiteral("X"),
                               QStringLiteral("Y"), QString(), 1.0),
                 EDatabaseError);
    EXPECT_THROW(GetValorCampo(QStringLiteral("KORVU_VEN.PRODUTO"), QStringLiteral("DESCRICAO"),
                               QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("NAO_EXISTE = 1"),
                               1011.0),
                 EDatabaseError);
}

// A whole double loses its fraction, 123.0 giving "123", and 12.5 takes a decimal comma.
// 2400000000 is beyond the 32-bit range and must keep all its digits. A null gives an empty text.
TEST(VarToStr, KeysBecomeTheirShortestText) {
    struct Case {
        QVariant value;
        const char* expected;
    };
    // Separators pinned to the Brazilian ones by the test main.
    for (const Case& c :
         {Case{QVariant(), ""}, Case{123.0, "123"}, Case{12.5, "12,5"}, Case{-0.25, "-0,25"},
          Case{qint64(2400000000LL), "2400000000"}, Case{7, "7"},
          Case{QStringLiteral("ABC"), "ABC"}, Case{QDate(2024, 3, 5), "05/03/2024"}}) {
        EXPECT_EQ(VarToStr(c.value), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST_F(QueryHelpers, MarkerReplacementOnAQueryClosesItAndRereadsItsParameters) {
    db::TQuery query;
    query.SetDatabaseName(QStringLiteral("data_base"));
    query.SQL().SetLines({QStringLiteral("SELECT CODIGO_PRODUTO /*X*/"),
                          QStringLiteral("FROM KORVU_VEN.PRODUTO WHERE CODIGO_PRODUTO = 1011"),
                          QStringLiteral("/*X*/ /*X*/")});
    query.Open();
    // The replacement contains the marker itself, so inserted text must not be searched again or
    // the work would never end. Both markers on the third line are replaced, once each, and the
    // markers left behind allow a later insertion.
    SubstituiTextoSQL(query, QStringLiteral("/*X*/"), QStringLiteral(", :P /*X*/"));
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.SQL().Lines(),
              (QStringList{QStringLiteral("SELECT CODIGO_PRODUTO , :P /*X*/"),
                           QStringLiteral("FROM KORVU_VEN.PRODUTO WHERE CODIGO_PRODUTO = 1011"),
                           QStringLiteral(", :P /*X*/ , :P /*X*/")}));
    // The parameter exists only in the inserted text, so finding it shows that the changed SQL was
    // parsed again.
    EXPECT_NE(query.FindParam(QStringLiteral("P")), nullptr);

    const QStringList before = query.SQL().Lines();
    // A marker that does not occur leaves the lines as they were.
    SubstituiTextoSQL(query, QStringLiteral("/*NADA*/"), QStringLiteral("x"));
    EXPECT_EQ(query.SQL().Lines(), before);
}

} // namespace
