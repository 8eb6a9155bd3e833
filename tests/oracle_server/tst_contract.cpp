// The server contract as the module reaches it through the dialect: session
// rows, current company, NLS, role, error translation, traceability format and
// the accounting blocks, on the sample database.
#include "RoutineFixture.h"
#include "SampleFixture.h"
#include "core/Exception.h"
#include "oracle/Dialect.h"
#include "oracle/server/Schema.h"

#include <gtest/gtest.h>

using fixture::Db;

namespace {

// A session on its own connection, logged on as the user, as the module's is.
class Oracle {
public:
    explicit Oracle(const char* user, const QString& path = fixture::SampleFile())
        : db_(path), dialect_(db_, fixture::Registry()) {
        dialect_.Logon(QString::fromLatin1(user), QString::fromLatin1(fixture::kUserPassword));
    }

    // Rows as column name -> value.
    std::vector<QVariantMap> Rows(const QString& sql, const ora::Binds& binds = {}) {
        const ora::Dialect::Result r = dialect_.Execute(sql, binds);
        std::vector<QVariantMap> out;
        for (const QVariantList& row : r.rows) {
            QVariantMap m;
            for (size_t i = 0; i < r.columns.size(); ++i)
                m[r.columns[i].name] = row[int(i)];
            out.push_back(m);
        }
        return out;
    }
    QVariant Value(const QString& sql, const ora::Binds& binds = {}) {
        const auto rows = Rows(sql, binds);
        return rows.empty() ? QVariant() : rows.front().first();
    }
    void Run(const QString& sql, const ora::Binds& binds = {}) { dialect_.Execute(sql, binds); }
    ora::Dialect& dialect() { return dialect_; }

private:
    Db db_;
    ora::Dialect dialect_;
};

} // namespace

// The server contract as the module calls it: session rows, current company,
// NLS, role, error translation and the accounting blocks.
TEST(ServerContract, CallsOfTheModuleRunThroughTheDialect) {
    Oracle host("DEMO");
    host.Run(QStringLiteral("INSERT INTO korvu.korvu_session (name, c_value, n_value) VALUES "
                            "('*BDE*LANGUAGE', '3', 2)"));
    host.Run(QStringLiteral("INSERT INTO korvu.korvu_session (name, c_value, n_value) VALUES "
                            "('*BDE*USER NAME', 'DEMO', 1)"));
    Oracle other("DEMO");
    EXPECT_TRUE(
        other
            .Rows(QStringLiteral(
                "select * from korvu.korvu_session where name like '*BDE*%' order by n_value"))
            .empty());
    const auto rows = host.Rows(QStringLiteral(
        "select * from korvu.korvu_session where name like '*BDE*%' order by n_value"));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(QStringLiteral("*BDE*USER NAME"),
              rows.front().value(QStringLiteral("NAME")).toString());
    host.Run(QStringLiteral("delete korvu.korvu_session where name like '*BDE*%'"));
    EXPECT_TRUE(host.Rows(QStringLiteral("select * from korvu.korvu_session")).empty());

    host.Run(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY PAPEL2024"));
    try {
        host.Run(QStringLiteral("SET ROLE KORVU_USER IDENTIFIED BY OUTRA"));
        ADD_FAILURE() << "a wrong role password was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(1979, e.ErrorCode());
    }
    host.Run(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(QStringLiteral("DD/MM/YYYY"), host.dialect().Session().nlsDateFormat);
    host.Run(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"),
             {{QStringLiteral("empresa"), 12.0}});
    other.Run(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"),
              {{QStringLiteral("empresa"), 2.0}});
    EXPECT_EQ(
        12,
        host.Value(QStringLiteral("select KORVU.PKG_KORVU.Get_Empresa EMPRESA from dual")).toInt());
    EXPECT_EQ(2, other.Value(QStringLiteral("select KORVU.PKG_KORVU.Get_Empresa EMPRESA from dual"))
                     .toInt());
    EXPECT_EQ(QStringLiteral("DEMO"),
              host.Value(QStringLiteral("select user \"USER\" from dual")).toString());

    EXPECT_EQ(
        QStringLiteral("Usuário ou senha inválidos."),
        host.Value(QStringLiteral("select korvu.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                   {{QStringLiteral("1"),
                     QStringLiteral("ORA-01017: invalid username/password; logon denied")}})
            .toString());
    EXPECT_EQ(
        QStringLiteral("0123.050324.ØØØØ"),
        host.Value(QStringLiteral(
                       "SELECT KORVU_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(:EMPRESA, "
                       "'0123050324ØØØØ') X FROM DUAL"),
                   {{QStringLiteral("EMPRESA"), 1.0}})
            .toString());

    // The accounting path of the error presenter.
    QString message;
    try {
        host.Run(QStringLiteral("BEGIN KORVU_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE(1, "
                                "TO_DATE('08/03/2024', 'DD/MM/YYYY')); END;"));
    } catch (const EDatabaseError& e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("CTB_ONLINE"))) << message.toStdString();
    host.Run(QStringLiteral("BEGIN") +
             QStringLiteral("  KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
             QStringLiteral("END;"));
    const auto listed = host.Rows(
        QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao from "
                       "korvu_fis.inconsistencia_contabilizacao i order by i.data, i.especie"));
    EXPECT_EQ(2u, listed.size());
    if (!listed.empty()) {
        EXPECT_EQ(QMetaType::QDateTime, listed.front().value(QStringLiteral("DATA")).typeId());
    }
    EXPECT_TRUE(other.Rows(QStringLiteral("select * from korvu_fis.inconsistencia_contabilizacao"))
                    .empty());
    host.Run(QStringLiteral("BEGIN") +
             QStringLiteral("  KORVU_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
             QStringLiteral("  DELETE KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
             QStringLiteral("END;"));
    EXPECT_TRUE(
        host.Rows(QStringLiteral("select * from korvu_fis.inconsistencia_contabilizacao")).empty());
}
