// The `expedicao sample-db` command: its options, its passwords from the
// environment, and its refusals.
#include "HostProgram.h"
#include "SampleFixture.h"
#include "oracle/server/Password.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
         "--colour: unknown option"},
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

namespace {

// The names in a folder, as the system holds them.
QList<QByteArray> namesIn(const QString& folder) {
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct RawOutcome {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out, err;
};

// A shell line run with the host as $0 and the given arguments as $1...: the
// way to hand the program bytes that are no text (QProcess encodes its
// arguments).
RawOutcome shell(const QString& script, const QStringList& args = {}) {
    QProcess p;
    p.start(QStringLiteral("sh"),
            QStringList{QStringLiteral("-c"), script, QStringLiteral(EXPEDICAO_HOST_BINARY)} +
                args);
    EXPECT_TRUE(p.waitForFinished(300000)) << script.toStdString();
    return {p.exitStatus(), p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

// An interrupt while a big sample is being written: the temporary file goes,
// a file that was there stays as it was, and the signal ends the program.
TEST(SampleDbCommand, AnInterruptLeavesNothingBehind) {
    const struct {
        const char* what;
        int signal;
        bool existing; // --force over a file that is there
    } cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGINT (Ctrl-C)", SIGINT, false},
        {"SIGTERM while replacing a file", SIGTERM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("grande.db"));
        if (c.existing) {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        QProcess p;
        p.start(QStringLiteral(EXPEDICAO_HOST_BINARY),
                {QStringLiteral("sample-db"), QStringLiteral("--out"), out,
                 QStringLiteral("--boxes"), QStringLiteral("50000000"), QStringLiteral("--force")});
        ASSERT_TRUE(p.waitForStarted());
        // Until the temporary file is there and being written.
        QElapsedTimer waited;
        waited.start();
        while (namesIn(folder.path()).size() < (c.existing ? 2 : 1) && waited.elapsed() < 60000)
            QThread::msleep(20);
        ASSERT_EQ(namesIn(folder.path()).size(), c.existing ? 2 : 1) << "no temporary file";
        QThread::msleep(500);
        ASSERT_EQ(p.state(), QProcess::Running) << "the sample was written before the signal";
        ::kill(pid_t(p.processId()), c.signal);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "the signal ends the program";
        EXPECT_EQ(namesIn(folder.path()),
                  c.existing ? QList<QByteArray>{"grande.db"} : QList<QByteArray>{});
        if (c.existing) {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("keep me"));
        }
    }
}

// A failure while writing (here the file-size limit, as a full disk would
// do): a message, exit status 1, no temporary file.
TEST(SampleDbCommand, AFailureWhileWritingLeavesNothingBehind) {
    // The size limit's signal ignored by the caller, or left to end the
    // process: either way the write fails and nothing is left.
    for (const char* signal : {"trap '' XFSZ; ", ""}) {
        SCOPED_TRACE(signal);
        const QTemporaryDir folder;
        // dash counts the limit in blocks of 512 bytes: 1 MB, far below the sample.
        const RawOutcome r = shell(QString::fromLatin1(signal) +
                                       QStringLiteral("ulimit -f 2048; exec \"$0\" sample-db "
                                                      "--out \"$1\" --boxes 50000"),
                                   {folder.filePath(QStringLiteral("cheio.db"))});
        EXPECT_EQ(r.status, QProcess::NormalExit);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("expedicao sample-db: ")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(namesIn(folder.path()), QList<QByteArray>{});
    }
}

// A name that is not UTF-8 is written under that name, found again by the
// commands that read it, and shown with its own bytes.
TEST(SampleDbCommand, FileNamesKeepTheirBytes) {
    const QTemporaryDir folder;
    const QByteArray name = "amostra-\xe7\xe3o-\xff.db"; // Latin-1 "ção", then a byte no text has
    const QString dir = folder.path();
    const QString path = QStringLiteral("$(printf '%s/amostra-\\347\\343o-\\377.db' \"$1\")");
    const RawOutcome written =
        shell(QStringLiteral("exec \"$0\" sample-db --out \"%1\" --boxes 0").arg(path), {dir});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_EQ(namesIn(dir), QList<QByteArray>{name});
    EXPECT_TRUE(written.out.startsWith(QFile::encodeName(dir) + "/" + name + ": "))
        << written.out.toStdString();
    // The owner's alone: it holds the suite's rows and the password hashes.
    struct stat info {};
    ASSERT_EQ(::stat((QFile::encodeName(dir) + "/" + name).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const RawOutcome again =
        shell(QStringLiteral("exec \"$0\" sample-db --out \"%1\" --boxes 0").arg(path), {dir});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "expedicao sample-db: " + QFile::encodeName(dir) + "/" + name +
                             " already exists; it is left as it is.\n");

    const RawOutcome read = shell(
        QStringLiteral("EXPEDICAO_PASSWORD=expedicao exec \"$0\" sql --db \"%1\" --user DEMO "
                       "\"select count(*) n from korvu_ven.romaneio where sequencial_romaneio = "
                       "500\"")
            .arg(path),
        {dir});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, QByteArray("N\n1\n"));
    EXPECT_EQ(namesIn(dir), QList<QByteArray>{name});
    // QTemporaryDir removes with Qt's names, which miss this one.
    ::unlink((QFile::encodeName(dir) + "/" + name).constData());
}
