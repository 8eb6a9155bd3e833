// The sample database generator, the documented showcase codes, password hashes
// and logos.
#include "SampleFixture.h"
#include "core/Exception.h"
#include "oracle/server/LogoBitmap.h"
#include "oracle/server/Password.h"
#include "oracle/server/SampleData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using fixture::Db;
using oracle::server::GenerateSampleDatabase;

namespace {

// A digest of every row of every table, leaving out the password hashes (their
// salts are random by design).
QByteArray contentDigest(const QString& path) {
    const Db db(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"
        " AND name <> 'SYS.USER$' ORDER BY name",
        -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        hash.addData(name);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"" + name + "\" ORDER BY rowid", -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                hash.addData(QByteArray::number(sqlite3_column_type(rows, i)));
                hash.addData(QByteArray(static_cast<const char*>(sqlite3_column_blob(rows, i)),
                                        sqlite3_column_bytes(rows, i)));
            }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    return hash.result();
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SampleGenerator, SameSeedSameDataOtherSeedOtherData) {
    const QString a = fixture::Scratch().filePath(QStringLiteral("seed-a.db"));
    const QString b = fixture::Scratch().filePath(QStringLiteral("seed-b.db"));
    const QString c = fixture::Scratch().filePath(QStringLiteral("seed-c.db"));
    GenerateSampleDatabase(fixture::SmallOptions(a, 500, 42));
    GenerateSampleDatabase(fixture::SmallOptions(b, 500, 42));
    GenerateSampleDatabase(fixture::SmallOptions(c, 500, 43));
    EXPECT_EQ(contentDigest(a), contentDigest(b));
    EXPECT_NE(contentDigest(a), contentDigest(c));
}

TEST(SampleGenerator, WritesExactlyTheBoxesAskedForButNeverLessThanTheShowcase) {
    const QString path = fixture::Scratch().filePath(QStringLiteral("count.db"));
    const auto stats = GenerateSampleDatabase(fixture::SmallOptions(path, 777, 3));
    const Db db(path);
    EXPECT_EQ(777, db.Int(QStringLiteral("SELECT count(*) FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\"")));
    EXPECT_EQ(777, stats.boxes);
    // Random orders, packing lists and invoices come after the showcase codes.
    EXPECT_GE(db.Int(QStringLiteral("SELECT min(SEQUENCIAL_PEDIDO) FROM \"KORVU_VEN.PEDIDO\""
                                    " WHERE SEQUENCIAL_PEDIDO > 999")),
              oracle::server::sample::kFirstBulkOrder);

    const QString tiny = fixture::Scratch().filePath(QStringLiteral("tiny.db"));
    const auto small = GenerateSampleDatabase(fixture::SmallOptions(tiny, 0, 3));
    EXPECT_GE(small.boxes, 30);
    const Db t(tiny);
    EXPECT_EQ(0, t.Int(QStringLiteral("SELECT count(*) FROM \"KORVU_VEN.PEDIDO\" WHERE "
                                      "SEQUENCIAL_PEDIDO >= 10001")));
}

// The planner's statistics count every row: estimates from a part of an index
// mislead it on big samples (rows per product, per client, per order date).
TEST(SampleGenerator, PlannerStatisticsCountEveryRow) {
    const QString path = fixture::Scratch().filePath(QStringLiteral("stats.db"));
    GenerateSampleDatabase(fixture::SmallOptions(path, 6000, 5));
    const Db db(path);
    const int boxes = db.Int(QStringLiteral("SELECT count(*) FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\""));
    const int products = db.Int(QStringLiteral(
        "SELECT count(DISTINCT SEQUENCIAL_PRODUTO) FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\""));
    ASSERT_EQ(boxes, 6000);
    // "rows, rows per product" of the index on the boxes' product.
    const QString stat = db.Text(QStringLiteral(
        "SELECT stat FROM sqlite_stat1 WHERE idx = 'KORVU_VEN.ITEM_PEDIDO_LOTE_IX3'"));
    const QStringList numbers = stat.split(QLatin1Char(' '));
    ASSERT_GE(numbers.size(), 2) << stat.toStdString();
    EXPECT_EQ(numbers[0].toInt(), boxes);
    EXPECT_NEAR(numbers[1].toInt(), double(boxes) / products, 2) << stat.toStdString();
}

TEST(SampleGenerator, NeverOverwritesOrLeavesHalfAFile) {
    const QString path = fixture::Scratch().filePath(QStringLiteral("existing.db"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious data");
    }
    EXPECT_THROW(GenerateSampleDatabase(fixture::SmallOptions(path)), Exception);
    EXPECT_EQ(QByteArray("precious data"), fileBytes(path));

    auto options = fixture::SmallOptions(path);
    options.overwrite = true;
    GenerateSampleDatabase(options);
    EXPECT_TRUE(fileBytes(path).startsWith("SQLite format 3"));

    struct Bad {
        const char* what;
        QString path;
        QString rolePassword;
        QString userPassword;
    };
    const QString notAFolder = path + QStringLiteral("/inside.db");
    const Bad cases[] = {
        {"folder missing", fixture::Scratch().filePath(QStringLiteral("nowhere/x.db")),
         QString::fromLatin1(fixture::kRolePassword), QString::fromLatin1(fixture::kUserPassword)},
        {"parent is a file", notAFolder, QString::fromLatin1(fixture::kRolePassword),
         QString::fromLatin1(fixture::kUserPassword)},
        {"role password not a word", fixture::Scratch().filePath(QStringLiteral("role.db")),
         QStringLiteral("two words"), QString::fromLatin1(fixture::kUserPassword)},
        {"empty user password", fixture::Scratch().filePath(QStringLiteral("empty.db")),
         QString::fromLatin1(fixture::kRolePassword), QString()},
    };
    for (const Bad& bad : cases) {
        auto o = fixture::SmallOptions(bad.path);
        o.rolePassword = bad.rolePassword;
        o.userPassword = bad.userPassword;
        try {
            GenerateSampleDatabase(o);
            ADD_FAILURE() << bad.what << ": no error";
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().isEmpty()) << bad.what;
        }
        EXPECT_FALSE(QFile::exists(bad.path)) << bad.what;
    }
    // No temporary file is left behind in the folder.
    const QStringList leftovers =
        QDir(fixture::Scratch().path())
            .entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
}

// The file is written in the write-ahead log's mode, whose log lies beside it
// under its name while a program has it open: a file in use is never
// replaced (the new file would take over the old one's log), and a log that
// no program holds any longer goes before the new file takes the name.
TEST(SampleGenerator, NeverReplacesAFileAnotherProgramHasOpen) {
    const QString path = fixture::Scratch().filePath(QStringLiteral("in-use.db"));
    const QString log = path + QStringLiteral("-wal");
    GenerateSampleDatabase(fixture::SmallOptions(path, 0, 3));
    auto options = fixture::SmallOptions(path, 0, 4);
    options.overwrite = true;
    const QString seal = QStringLiteral("SELECT NUMERO_LACRE FROM \"KORVU_VEN.ROMANEIO\" WHERE "
                                        "SEQUENCIAL_ROMANEIO = 500");
    {
        const Db other(path);
        ASSERT_EQ(sqlite3_exec(other,
                               "UPDATE \"KORVU_VEN.ROMANEIO\" SET NUMERO_LACRE = 'EM-USO' "
                               "WHERE SEQUENCIAL_ROMANEIO = 500",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(QFile::exists(log));
        try {
            GenerateSampleDatabase(options);
            ADD_FAILURE() << "replaced a file in use";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("is in use by another program")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(other.Text(seal), "EM-USO");
    }
    EXPECT_FALSE(QFile::exists(log)) << "the last connection folds the log back";
    {
        const Db closed(path);
        EXPECT_EQ(closed.Text(seal), "EM-USO");
    }
    // A read-only session leaves its (empty) log behind: nobody holds it.
    {
        const Db reader(path, SQLITE_OPEN_READONLY);
        EXPECT_EQ(reader.Text(seal), "EM-USO");
    }
    ASSERT_TRUE(QFile::exists(log));
    GenerateSampleDatabase(options);
    EXPECT_FALSE(QFile::exists(log));
    const Db replaced(path);
    EXPECT_NE(replaced.Text(seal), "EM-USO");
    EXPECT_EQ(replaced.Text(QStringLiteral("PRAGMA journal_mode")), "wal");

    const QStringList leftovers =
        QDir(fixture::Scratch().path())
            .entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
}

// Only salted hashes are stored: neither password appears in the file, and the
// hashes check the passwords chosen at generation.
TEST(SampleGenerator, StoresPasswordsOnlyAsSaltedHashes) {
    const QByteArray bytes = fileBytes(fixture::SampleFile());
    EXPECT_FALSE(bytes.contains(fixture::kUserPassword));
    EXPECT_FALSE(bytes.contains(fixture::kRolePassword));
    const Db db(fixture::SampleFile());
    const QString demo = db.Text(QStringLiteral(
        "SELECT PASSWORD_HASH FROM \"SYS.USER$\" WHERE NAME = 'DEMO' AND TYPE = 'USER'"));
    const QString regional = db.Text(QStringLiteral(
        "SELECT PASSWORD_HASH FROM \"SYS.USER$\" WHERE NAME = 'REGIONAL' AND TYPE = 'USER'"));
    const QString role = db.Text(QStringLiteral(
        "SELECT PASSWORD_HASH FROM \"SYS.USER$\" WHERE NAME = 'KORVU_USER' AND TYPE = 'ROLE'"));
    EXPECT_TRUE(oracle::server::VerifyPassword(QString::fromLatin1(fixture::kUserPassword), demo));
    EXPECT_FALSE(oracle::server::VerifyPassword(QStringLiteral("Senha-de-teste"), demo));
    EXPECT_NE(demo, regional); // each user has a salt of its own
    EXPECT_TRUE(oracle::server::VerifyPassword(QString::fromLatin1(fixture::kRolePassword), role));
    EXPECT_EQ(
        6, db.Int(QStringLiteral(
               "SELECT count(*) FROM \"SYS.DBA_ROLE_PRIVS\" WHERE GRANTED_ROLE = 'KORVU_USER'")));
}

// Every case the report's edge-case lists name is reachable by its documented
// code, whatever the seed.
TEST(SampleGenerator, ShowcaseCodesHoldTheirCases) {
    const Db db(fixture::SampleFile());
    struct Case {
        const char* what;
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"company 1 region mode, shows shipped product",
         "SELECT FILTRO_DIGITACAO_PEDIDO || EXIBE_PROD_EXPEDICAO FROM \"KORVU_VEN.PARAMETROS\" "
         "WHERE CODIGO_EMPRESA = 1",
         "R1"},
        {"company 2 team mode, shows ordered product",
         "SELECT FILTRO_DIGITACAO_PEDIDO || EXIBE_PROD_EXPEDICAO FROM \"KORVU_VEN.PARAMETROS\" "
         "WHERE CODIGO_EMPRESA = 2",
         "E0"},
        {"company 3 without parameter row",
         "SELECT count(*) FROM \"KORVU_VEN.PARAMETROS\" WHERE CODIGO_EMPRESA = 3", "0"},
        {"company 4 EXIBE null",
         "SELECT count(*) FROM \"KORVU_VEN.PARAMETROS\" WHERE CODIGO_EMPRESA = 4 AND "
         "EXIBE_PROD_EXPEDICAO IS NULL",
         "1"},
        {"company 1 SIF", "SELECT SIF FROM \"KORVU_FIS.EMPRESA\" WHERE CODIGO_EMPRESA = 1", "123"},
        {"logos: bitmap, none, not a bitmap",
         "SELECT group_concat(CODIGO_EMPRESA || ':' || COALESCE(substr(LOGOTIPO, 1, 2), '-'), ' ') "
         "FROM "
         "(SELECT * FROM \"KORVU_FIS.EMPRESA\" WHERE CODIGO_EMPRESA IN (1, 3, 6) ORDER BY 1)",
         "1:BM 3:- 6:GI"},
        {"users' region flags",
         "SELECT group_concat(USERNAME || '=' || COALESCE(VISUALIZAR_REGIOES, 'null'), ' ') FROM "
         "(SELECT * FROM \"KORVU_RH.FUNCIONARIO\" WHERE USERNAME IN "
         "('DEMO','REGIONAL','RESTRITO','VENDEDOR') ORDER BY USERNAME)",
         "DEMO=1 REGIONAL=0 RESTRITO=2 VENDEDOR=0"},
        {"REGIONAL's regions",
         "SELECT group_concat(SEQUENCIAL_REGIAO_VENDA) FROM \"KORVU_FIN.REGIAO_USUARIO\" WHERE "
         "USUARIO = 'REGIONAL'",
         "1,2"},
        {"SEMCADASTRO has no employee row but a team",
         "SELECT (SELECT count(*) FROM \"KORVU_RH.FUNCIONARIO\" WHERE USERNAME = 'SEMCADASTRO') || "
         "'/' ||"
         " (SELECT count(*) FROM \"KORVU_VEN.EQUIPE_VENDA_USUARIO\" WHERE USERNAME = "
         "'SEMCADASTRO')",
         "0/1"},
        {"order 123 on packing list 500 with notes",
         "SELECT SEQUENCIAL_ROMANEIO || '|' || OBSERVACAO FROM \"KORVU_VEN.PEDIDO\" WHERE "
         "SEQUENCIAL_PEDIDO = 123",
         "500|  Entregar pela manhã. Conferir lacre e temperatura na chegada."},
        {"order 124 has two invoices",
         "SELECT count(*) FROM \"KORVU_MAT.NOTA_SAIDA\" WHERE SEQUENCIAL_PEDIDO = 124", "2"},
        {"order 125 has no packing list",
         "SELECT COALESCE(SEQUENCIAL_ROMANEIO, 'null') FROM \"KORVU_VEN.PEDIDO\" WHERE "
         "SEQUENCIAL_PEDIDO = 125",
         "null"},
        {"order 127 notes over 100 characters",
         "SELECT length(OBSERVACAO) > 100 FROM \"KORVU_VEN.PEDIDO\" WHERE SEQUENCIAL_PEDIDO = 127",
         "1"},
        {"packing lists 500/501/502: plate and seal, plate only, neither",
         "SELECT group_concat((PLACA_VEICULO IS NOT NULL) || (NUMERO_LACRE IS NOT NULL), ' ') FROM "
         "(SELECT * FROM \"KORVU_VEN.ROMANEIO\" WHERE SEQUENCIAL_ROMANEIO IN (500, 501, 502) ORDER "
         "BY 1)",
         "11 10 00"},
        {"hindquarter boxes of 17 and 15 characters",
         "SELECT group_concat(length(IPL.NUMERO_CAIXA) || ':' || P.TIPO_PECA, ' ') FROM "
         "\"KORVU_VEN.ITEM_PEDIDO_LOTE\" IPL"
         " JOIN \"KORVU_VEN.PRODUTO\" P ON P.SEQUENCIAL_PRODUTO = IPL.SEQUENCIAL_PRODUTO"
         " WHERE IPL.NUMERO_CAIXA IN ('24030500000001001', '240305000002001')",
         "17:4 15:4"},
        {"production-order item code ABC on box 1",
         "SELECT I.RASTREABILIDADE || '/' || I.ID_TABELA_PCP FROM \"KORVU_PCP.LOTE_ENTRADA\" LE"
         " JOIN \"KORVU_VEN.ITEM_PEDIDO_LOTE\" IPL ON IPL.ID_ITEM_PEDIDO_LOTE = "
         "LE.ID_ITEM_PEDIDO_LOTE"
         " JOIN \"KORVU_PCP.ITEM_TABELA_PCP\" I ON I.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP"
         " WHERE IPL.NUMERO_CAIXA = '24030500000001001'",
         "ABC/700"},
        {"production-order item without code on box 3",
         "SELECT COALESCE(I.RASTREABILIDADE, 'null') FROM \"KORVU_PCP.LOTE_ENTRADA\" LE"
         " JOIN \"KORVU_VEN.ITEM_PEDIDO_LOTE\" IPL ON IPL.ID_ITEM_PEDIDO_LOTE = "
         "LE.ID_ITEM_PEDIDO_LOTE"
         " JOIN \"KORVU_PCP.ITEM_TABELA_PCP\" I ON I.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP"
         " WHERE IPL.NUMERO_CAIXA = '24030500000003001'",
         "null"},
        {"box 4 has no lot record",
         "SELECT count(*) FROM \"KORVU_PCP.LOTE_ENTRADA\" LE JOIN \"KORVU_VEN.ITEM_PEDIDO_LOTE\" "
         "IPL"
         " ON IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE WHERE IPL.NUMERO_CAIXA = "
         "'24030500000004001'",
         "0"},
        {"slaughter date 05/03/2024 without production order on the 15-character box",
         "SELECT strftime('%d/%m/%Y', LE.DATA_ABATE, 'unixepoch') || '/' || "
         "COALESCE(LE.ID_ITEM_TABELA_PCP, 'none')"
         " FROM \"KORVU_PCP.LOTE_ENTRADA\" LE JOIN \"KORVU_VEN.ITEM_PEDIDO_LOTE\" IPL"
         " ON IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE WHERE IPL.NUMERO_CAIXA = "
         "'240305000002001'",
         "05/03/2024/none"},
        {"traced and untraced quartered-carcass lots",
         "SELECT group_concat(LA.RASTREADO || P.TIPO_CLASSIFICACAO, ' ') FROM "
         "\"KORVU_VEN.ITEM_PEDIDO_LOTE\" IPL"
         " JOIN \"KORVU_PCP.LOTE_ENTRADA\" LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE"
         " JOIN \"KORVU_PCP.QUARTEIO\" Q ON Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA"
         " JOIN \"KORVU_VEN.PRODUTO\" P ON P.SEQUENCIAL_PRODUTO = Q.SEQUENCIAL_PRODUTO"
         " JOIN \"KORVU_PEC.REGISTRO_ABATE\" R ON R.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE"
         " JOIN \"KORVU_PEC.LOTE_ABATE\" LA ON LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
         " WHERE IPL.NUMERO_CAIXA IN ('24030500000006001', '24030500000007001') ORDER BY "
         "IPL.NUMERO_CAIXA",
         "1CCO 0CCO"},
        {"origin E lot in team mode: lot weight differs from the box",
         "SELECT LE.ORIGEM || ' ' || LE.PESO || ' ' || IPL.PESO FROM \"KORVU_PCP.LOTE_ENTRADA\" LE"
         " JOIN \"KORVU_VEN.ITEM_PEDIDO_LOTE\" IPL ON IPL.ID_ITEM_PEDIDO_LOTE = "
         "LE.ID_ITEM_PEDIDO_LOTE"
         " WHERE IPL.NUMERO_CAIXA = '24030600000040002'",
         "E 26.25 25"},
        {"ordered and shipped products differ on box 3",
         "SELECT PO.CODIGO_PRODUTO || '>' || PS.CODIGO_PRODUTO FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\" "
         "IPL"
         " JOIN \"KORVU_VEN.ITEM_PEDIDO\" ITP ON ITP.SEQUENCIAL_ITEM_PEDIDO = "
         "IPL.SEQUENCIAL_ITEM_PEDIDO"
         " JOIN \"KORVU_VEN.PRODUTO\" PO ON PO.SEQUENCIAL_PRODUTO = ITP.SEQUENCIAL_PRODUTO"
         " JOIN \"KORVU_VEN.PRODUTO\" PS ON PS.SEQUENCIAL_PRODUTO = IPL.SEQUENCIAL_PRODUTO"
         " WHERE IPL.NUMERO_CAIXA = '24030500000003001'",
         "1002>6001"},
        {"label and movement boundaries of packing list 503",
         "SELECT group_concat(strftime('%d/%m %H:%M:%S', LE.DATA_ETIQUETA, 'unixepoch') || ' ' ||"
         " strftime('%d/%m %H:%M:%S', IPL.DATA_MOVIMENTACAO, 'unixepoch'), ', ') FROM"
         " (SELECT * FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\" ORDER BY NUMERO_CAIXA) IPL"
         " JOIN \"KORVU_PCP.LOTE_ENTRADA\" LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE"
         " WHERE IPL.NUMERO_CAIXA LIKE '240331%'",
         "31/03 23:30:00 31/03 00:00:00, 01/04 00:00:30 31/03 10:00:00, 01/03 00:00:00 01/03 "
         "00:00:00"},
        {"shelf position of a box",
         "SELECT PRA.CORREDOR || '/' || PRA.NUMERO_PRATELEIRA || '/' || IPR.NIVEL || '/' || "
         "IPR.POSICAO"
         " FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\" IPL"
         " JOIN \"KORVU_PCP.ITEM_PRATELEIRA\" IPR ON IPR.ID_ITEM_PRATELEIRA = "
         "IPL.ID_ITEM_PRATELEIRA"
         " JOIN \"KORVU_PCP.PRATELEIRA\" PRA ON PRA.ID_PRATELEIRA = IPR.ID_PRATELEIRA"
         " WHERE IPL.NUMERO_CAIXA = '24033100000011001'",
         "A/1/2/3"},
        {"lines 10 and 20",
         "SELECT group_concat(DESCRICAO, '|') FROM \"KORVU_VEN.LINHA\" WHERE CODIGO_LINHA IN (10, "
         "20)",
         "Cortes Traseiros|Cortes Dianteiros"},
        {"order 131 is of a team VENDEDOR is not in",
         "SELECT count(*) FROM \"KORVU_VEN.PEDIDO\" P JOIN \"KORVU_VEN.EQUIPE_VENDA_USUARIO\" EU"
         " ON EU.ID_EQUIPE_VENDA = P.ID_EQUIPE_VENDA AND EU.USERNAME = 'VENDEDOR' WHERE "
         "P.SEQUENCIAL_PEDIDO = 131",
         "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.expected), db.Text(QString::fromUtf8(c.sql))) << c.what;
}

// The random part covers the same kinds of rows at scale.
TEST(SampleGenerator, RandomDataMixesEveryKindOfRow) {
    const Db db(fixture::SampleFile());
    const char* const nonEmpty[] = {
        "SELECT count(*) FROM \"KORVU_VEN.PEDIDO\" WHERE SEQUENCIAL_PEDIDO >= 10001 AND OBSERVACAO "
        "IS NOT NULL",
        "SELECT count(*) FROM \"KORVU_VEN.PEDIDO\" WHERE SEQUENCIAL_PEDIDO >= 10001 AND OBSERVACAO "
        "IS NULL",
        "SELECT count(*) FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\" IPL WHERE ID_ITEM_PEDIDO_LOTE > 60 "
        "AND NOT EXISTS"
        " (SELECT 1 FROM \"KORVU_PCP.LOTE_ENTRADA\" LE WHERE LE.ID_ITEM_PEDIDO_LOTE = "
        "IPL.ID_ITEM_PEDIDO_LOTE)",
        "SELECT count(*) FROM \"KORVU_PCP.LOTE_ENTRADA\" WHERE ID_ITEM_TABELA_PCP IS NOT NULL AND "
        "ID_LOTE_ENTRADA > 60",
        "SELECT count(*) FROM \"KORVU_PCP.LOTE_ENTRADA\" WHERE DATA_ABATE IS NOT NULL AND "
        "ID_LOTE_ENTRADA > 60",
        "SELECT count(*) FROM \"KORVU_PCP.QUARTEIO\" WHERE ID_QUARTEIO > 2",
    };
    for (const char* sql : nonEmpty)
        EXPECT_GT(db.Int(QString::fromLatin1(sql)), 0) << sql;
}

TEST(Passwords, HashesAreSaltedSlowAndStandard) {
    using oracle::server::HashPassword;
    using oracle::server::VerifyPassword;
    const QString a = HashPassword(QStringLiteral("segredo"), 1000);
    const QString b = HashPassword(QStringLiteral("segredo"), 1000);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("segredo"), a));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("segredo"), b));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("Segredo"), a));
    EXPECT_FALSE(VerifyPassword(QString(), a));
    EXPECT_TRUE(
        HashPassword(QStringLiteral("x"))
            .contains(QStringLiteral("$%1$").arg(oracle::server::kDefaultPasswordIterations)));

    // PBKDF2-HMAC-SHA256("passwd", "salt", 1 iteration): the published test vector.
    const QString vector =
        QStringLiteral("pbkdf2-sha256$1$%1$%2")
            .arg(QLatin1String(QByteArray("salt").toBase64()),
                 QLatin1String(QByteArray::fromHex("55ac046e56e3089fec1691c22544b605"
                                                   "f94185216dde0465e68b9d57c20dacbc")
                                   .toBase64()));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("passwd"), vector));

    for (const char* malformed :
         {"", "plain", "pbkdf2-sha256$x$c2FsdA==$AAAA", "md5$1$c2FsdA==$AAAA",
          "pbkdf2-sha256$0$c2FsdA==$AAAA", "pbkdf2-sha256$1$$AAAA"})
        EXPECT_FALSE(VerifyPassword(QStringLiteral("passwd"), QString::fromLatin1(malformed)))
            << malformed;
}

TEST(Logos, AreWindowsBitmapsInTheCompanyColour) {
    const QByteArray bmp = oracle::server::MakeLogoBitmap(0x8b1a1a, 3);
    ASSERT_TRUE(bmp.startsWith("BM"));
    const QImage image = QImage::fromData(bmp, "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QSize(160, 64), image.size());
    EXPECT_EQ(qRgb(0x8b, 0x1a, 0x1a), image.pixel(6, 6));    // the square
    EXPECT_EQ(qRgb(0xff, 0xff, 0xff), image.pixel(159, 63)); // the margin
    // Odd widths need padded rows.
    EXPECT_EQ(QSize(61, 30),
              QImage::fromData(oracle::server::MakeLogoBitmap(0x123456, 1, 61, 30)).size());
}
