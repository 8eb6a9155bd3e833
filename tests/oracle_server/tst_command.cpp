// The `expedicao sample-db` command: its options, its passwords from the
// environment, and its refusals.
#include "HostProgram.h"
#include "SampleFixture.h"
#include "oracle/server/Password.h"

#include <QFile>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using fixture::Db;

namespace {

ProgramOutcome sampleDb(const QStringList& args,
                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return RunProgram(QStringLiteral(EXPEDICAO_HOST_BINARY),
                      QStringList{QStringLiteral("sample-db")} + args, env);
}

QString hashOf(const QString& path, const char* sql) {
    const Db db(path);
    return db.Text(QString::fromLatin1(sql));
}

} // namespace

TEST(SampleDbCommand, TakesThePasswordsFromTheEnvironmentOrTheDemoDefaults) {
    using oracle::server::VerifyPassword;
    const char* const user =
        "SELECT PASSWORD_HASH FROM \"SYS.USER$\" WHERE NAME = 'DEMO' AND TYPE = 'USER'";
    const char* const role =
        "SELECT PASSWORD_HASH FROM \"SYS.USER$\" WHERE NAME = 'KORVU_USER' AND TYPE = 'ROLE'";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), QStringLiteral("s3nh@ forte"));
    env.insert(QStringLiteral("EXPEDICAO_ROLE_PASSWORD"), QStringLiteral("Papel7"));
    const QString chosen = fixture::Scratch().filePath(QStringLiteral("cmd-env.db"));
    const ProgramOutcome r = sampleDb(
        {QStringLiteral("--out"), chosen, QStringLiteral("--boxes"), QStringLiteral("0")}, env);
    ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("boxes"))) << r.out.toStdString();
    EXPECT_TRUE(VerifyPassword(QStringLiteral("s3nh@ forte"), hashOf(chosen, user)));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("PAPEL7"), hashOf(chosen, role)));

    env.remove(QStringLiteral("EXPEDICAO_PASSWORD"));
    env.remove(QStringLiteral("EXPEDICAO_ROLE_PASSWORD"));
    const QString demo = fixture::Scratch().filePath(QStringLiteral("cmd-demo.db"));
    ASSERT_EQ(
        0, sampleDb({QStringLiteral("--out"), demo, QStringLiteral("--boxes"), QStringLiteral("0")},
                    env)
               .exitCode);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("expedicao"), hashOf(demo, user)));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("KORVUDEMO"), hashOf(demo, role)));
}

TEST(SampleDbCommand, RefusesBadOptionsAndExistingFiles) {
    const QString existing = fixture::Scratch().filePath(QStringLiteral("cmd-existing.db"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{}, 2, "--out FILE is required"},
        {{QStringLiteral("--out"), existing}, 1, "already exists"},
        {{QStringLiteral("--out"), fixture::Scratch().filePath(QStringLiteral("x.db")),
          QStringLiteral("--boxes"), QStringLiteral("-5")},
         2,
         "--boxes"},
        {{QStringLiteral("--out"), fixture::Scratch().filePath(QStringLiteral("x.db")),
          QStringLiteral("--seed")},
         2,
         "--seed"},
        {{QStringLiteral("--out"), fixture::Scratch().filePath(QStringLiteral("x.db")),
          QStringLiteral("--colour")},
         2,
         "unexpected argument"},
    };
    for (const Case& c : cases) {
        const ProgramOutcome r = sampleDb(c.args);
        EXPECT_EQ(c.exitCode, r.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("keep me"), f.readAll());
    EXPECT_FALSE(QFile::exists(fixture::Scratch().filePath(QStringLiteral("x.db"))));
}
