#pragma once

// A small database of the suite's shape on an in-memory SQLite connection with
// the Oracle dialect installed. Tables are created with SQLite's own SQL on the
// storage conventions of the stand-in ("SCHEMA.TABLE" names, declared Oracle
// types, DATE as wall-clock seconds); statements under test are Oracle SQL.

#include "core/Exception.h"
#include "oracle/Dialect.h"
#include "oracle/OraValue.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sqlite3.h>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace oracle_test {

inline qint64 Secs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return ora::CivilToSeconds({y, mo, d, h, mi, s});
}

inline QDateTime Wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

class OracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        dialect = std::make_unique<ora::Dialect>(db, registry);
        dialect->Session().user = QStringLiteral("DEMO");
        dialect->Session().clock = [] { return Wall(2024, 3, 5, 14, 30, 15); };
    }
    void TearDown() override {
        dialect.reset();
        sqlite3_close(db);
    }

    // Fixture SQL in SQLite's own dialect.
    void Raw(const QString& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.toStdString();
        sqlite3_free(err);
    }

    ora::Dialect::Result Run(const QString& sql, const ora::Binds& binds = {}) {
        return dialect->Execute(sql, binds);
    }

    // The single value of a one-row, one-column query.
    QVariant Value(const QString& sql, const ora::Binds& binds = {}) {
        auto r = Run(sql, binds);
        EXPECT_EQ(r.rows.size(), 1u) << sql.toStdString();
        EXPECT_EQ(r.columns.size(), 1u) << sql.toStdString();
        if (r.rows.size() != 1 || r.rows[0].isEmpty())
            return QVariant(QStringLiteral("<no row>"));
        return r.rows[0][0];
    }

    QString Text(const QString& sql, const ora::Binds& binds = {}) {
        const QVariant v = Value(sql, binds);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // The Oracle error a statement fails with ("" when it does not fail).
    QString ErrorOf(const QString& sql, const ora::Binds& binds = {}) {
        try {
            Run(sql, binds);
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return QString();
    }

    QString Translated(const QString& sql, const ora::ParamTypes& types = {}) {
        return dialect->Translate(sql, types)->sql;
    }

    sqlite3* db = nullptr;
    ora::RoutineRegistry registry;
    std::unique_ptr<ora::Dialect> dialect;
};

// A few tables of the suite, with rows for the cases the tests look at:
// packing list 500 has a driver, 501 has none; order 12 has no packing list;
// box 100's lot has a production-order code, box 101's lot only a slaughter
// date, box 102 has no lot, box 103's lot has neither.
class SuiteTest : public OracleTest {
protected:
    void SetUp() override {
        OracleTest::SetUp();
        Raw(QStringLiteral(R"(
CREATE TABLE "KORVU_FIS.EMPRESA"(CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(60), SIF NUMBER(6));
CREATE TABLE "KORVU_VEN.ROMANEIO"(SEQUENCIAL_ROMANEIO NUMBER(10) PRIMARY KEY, CODIGO_MOTORISTA NUMBER(10),
    PLACA_VEICULO VARCHAR2(8), NUMERO_CONTAINER VARCHAR2(20), DATA DATE);
CREATE TABLE "KORVU_RH.FUNCIONARIO"(CODIGO_FUNCIONARIO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60),
    USERNAME VARCHAR2(30), VISUALIZAR_REGIOES NUMBER(1));
CREATE TABLE "KORVU_VEN.PEDIDO"(SEQUENCIAL_PEDIDO NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(4),
    SEQUENCIAL_ROMANEIO NUMBER(10), OBSERVACAO VARCHAR2(400), DATA_EMISSAO DATE);
CREATE TABLE "KORVU_VEN.ITEM_PEDIDO_LOTE"(ID_ITEM_PEDIDO_LOTE NUMBER(10) PRIMARY KEY, SEQUENCIAL_PEDIDO NUMBER(10),
    NUMERO_CAIXA VARCHAR2(20), PESO NUMBER(10,3), DATA_MOVIMENTACAO DATE);
CREATE TABLE "KORVU_PCP.LOTE_ENTRADA"(ID_LOTE_ENTRADA NUMBER(10) PRIMARY KEY, ID_ITEM_PEDIDO_LOTE NUMBER(10),
    DATA_ABATE DATE, DATA_VALIDADE DATE, ID_ITEM_TABELA_PCP NUMBER(10), CODIGO_SIF NUMBER(6));
CREATE TABLE "KORVU_PCP.ITEM_TABELA_PCP"(ID_ITEM_TABELA_PCP NUMBER(10) PRIMARY KEY, RASTREABILIDADE VARCHAR2(30));
INSERT INTO "KORVU_FIS.EMPRESA" VALUES (1, 'Frigorífico Exemplo', 123), (2, 'Outra', NULL);
INSERT INTO "KORVU_VEN.ROMANEIO" VALUES (500, 7, 'ABC1234', NULL, %1), (501, NULL, 'XYZ9876', 'C-1', %1);
INSERT INTO "KORVU_RH.FUNCIONARIO" VALUES (7, 'João Motorista', 'DEMO', 1);
INSERT INTO "KORVU_VEN.PEDIDO" VALUES (10, 1, 500, '  Entregar cedo', %2), (11, 1, 501, NULL, %2),
    (12, 1, NULL, 'Sem romaneio', %2);
INSERT INTO "KORVU_VEN.ITEM_PEDIDO_LOTE" VALUES (100, 10, '00001234567890123', 10.5, %3),
    (101, 10, '000012345', 20.25, %4), (102, 11, '777', 5, %3), (103, 12, '888', 7.125, %3);
INSERT INTO "KORVU_PCP.LOTE_ENTRADA" VALUES (1000, 100, NULL, %5, 9000, NULL), (1001, 101, %6, %5, NULL, 45),
    (1003, 103, NULL, NULL, NULL, NULL);
INSERT INTO "KORVU_PCP.ITEM_TABELA_PCP" VALUES (9000, 'ABC');
)")
                .arg(Secs(2024, 3, 4))
                .arg(Secs(2024, 3, 1, 9, 30))
                .arg(Secs(2024, 3, 5, 8, 0))
                .arg(Secs(2024, 3, 31, 23, 59, 59))
                .arg(Secs(2024, 6, 30))
                .arg(Secs(2024, 3, 5)));
    }
};

} // namespace oracle_test
