// The host's default command without a display: it logs on, hands the
// connection to the real module and prints the showcase packing list; and its
// refusals, which must never echo a password.
#include "HostProgram.h"
#include "SessionFixture.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The host run without a display, with the given password in the environment
// (none when null).
ProgramOutcome host(const QStringList& args, const char* password = session::kUserPassword,
                    const QString& dataHome = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!dataHome.isEmpty())
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("EXPEDICAO_USER"));
    if (password)
        env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), QString::fromUtf8(password));
    else
        env.remove(QStringLiteral("EXPEDICAO_PASSWORD"));
    // Without a terminal to ask on, the host must refuse instead of waiting.
    return RunProgram(QStringLiteral("setsid"),
                      QStringList{QStringLiteral(EXPEDICAO_HOST_BINARY)} + args, env);
}

QStringList onSample(const QString& user = QStringLiteral("DEMO")) {
    return {QStringLiteral("--db"), session::SampleDatabase(), QStringLiteral("--user"), user};
}

} // namespace

TEST(HostRun, WithoutADisplayHandsTheConnectionToTheModuleAndPrintsThePackingList) {
    for (const bool v2 : {false, true}) {
        QStringList args = onSample();
        if (v2)
            args << QStringLiteral("--v2");
        const ProgramOutcome r = host(args);
        SCOPED_TRACE(v2 ? "version 2" : "version 1");
        ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("no display"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("DBSync handed it the connection of DEMO")))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("LibExit done")));
        // The analytic rows of packing list 500, then the slaughter-lot summary.
        const qsizetype header = r.out.indexOf(QStringLiteral("NUMERO_PEDIDO\tNUMERO_ROMANEIO"));
        ASSERT_GE(header, 0) << r.out.toStdString();
        EXPECT_TRUE(r.out.indexOf(QStringLiteral("\n123\t500\t"), header) > header);
        EXPECT_TRUE(r.out.indexOf(QStringLiteral("DATA_PRODUCAO\tDATA_ABATE"), header) > header);
    }
}

TEST(HostRun, RefusalsSayWhyAndNeverShowThePassword) {
    const QTemporaryDir missing;
    struct Case {
        const char* name;
        QStringList args;
        const char* password;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"password option", onSample() << QStringLiteral("--password=segredo-na-linha"),
         session::kUserPassword, 2, "never given on the command line"},
        {"wrong password", onSample(), "segredo-errado", 1, "ORA-01017"},
        {"locked account", onSample(QStringLiteral("BLOQUEADO")), session::kUserPassword, 1,
         "ORA-28000"},
        {"no database file",
         {QStringLiteral("--db"), missing.filePath(QStringLiteral("nada.db")),
          QStringLiteral("--user"), QStringLiteral("DEMO")},
         session::kUserPassword,
         1,
         "no database file"},
        {"no password and no terminal", onSample(), nullptr, 1, "EXPEDICAO_PASSWORD"},
        {"language out of range", onSample() << QStringLiteral("--language") << QStringLiteral("4"),
         session::kUserPassword, 2, "--language"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramOutcome r = host(c.args, c.password);
        EXPECT_EQ(c.exitCode, r.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        for (const char* secret : {"segredo-na-linha", "segredo-errado", session::kUserPassword})
            EXPECT_FALSE(r.out.contains(QString::fromUtf8(secret)) ||
                         r.err.contains(QString::fromUtf8(secret)));
        EXPECT_FALSE(r.out.contains(QStringLiteral("LibExit done")));
    }
}

// The sample in the user's data folder is the host's own file: missing, it is
// written; written by an older version (or not a sample at all), it is written
// again instead of failing the start; current, it is used as it is.
TEST(HostRun, KeepsItsOwnSampleDatabaseCurrent) {
    const QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("expedicao"))));
    const QString sample = home.filePath(QStringLiteral("expedicao/amostra.db"));
    {
        QFile old(sample);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a sample of an older version");
    }
    const QStringList args{QStringLiteral("--user"), QStringLiteral("DEMO")};
    const struct {
        const char* name;
        const char* says;
    } runs[] = {{"outdated", "from an older version"}, {"current", nullptr}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const ProgramOutcome r = host(args, session::kUserPassword, home.path());
        ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("\n123\t500\t"))) << r.out.toStdString();
        if (run.says)
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(run.says))) << r.err.toStdString();
        else
            EXPECT_FALSE(r.err.contains(QStringLiteral("writing it again"))) << r.err.toStdString();
    }
}
