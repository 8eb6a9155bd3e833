// File names as the system gives them: every byte string comes back from
// DecodeFileName and EncodeFileName as it went in.
#include "core/FileNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(FileNames, EveryByteStringRoundTrips) {
    const struct {
        const char* what;
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"ASCII", "/tmp/amostra.db", true},
        {"accents", "/tmp/relat\xc3\xb3rio-a\xc3\xa7\xc3\xa3o.pdf", true},
        {"four-byte character", "caixa-\xf0\x9f\x93\xa6.db", true},
        {"Latin-1 byte", "/tmp/relat\xf3rio.db", false},
        {"0xFF and 0xFE", "\xff\xfe", false},
        {"sequence cut short at the end", "nome\xc3", false},
        {"lone continuation byte", "a\x80z", false},
        {"overlong slash",
         "a\xc0\xaf"
         "b",
         false},
        {"encoded surrogate", "x\xed\xa0\x80y", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"valid after invalid", "\xe9t\xc3\xa9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = DecodeFileName(c.bytes);
        EXPECT_EQ(EncodeFileName(name), c.bytes);
        if (c.utf8)
            EXPECT_EQ(name, QFile::decodeName(c.bytes)) << "UTF-8 decodes as Qt decodes it";
        else
            EXPECT_FALSE(name.contains(QChar(0xFFFD))) << "no byte is replaced";
    }
    EXPECT_EQ(DecodeFileName("relat\xf3rio"),
              QStringLiteral("relat") + QChar(0xDCF3) + QStringLiteral("rio"));
    // A character outside the basic plane keeps its pair.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x93\xa6");
    EXPECT_EQ(EncodeFileName(emoji), QByteArray("\xf0\x9f\x93\xa6"));
}

TEST(FileNames, StatusReachesNamesThatAreNotUtf8) {
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/amostra-\xff.db";
    const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString name = DecodeFileName(bytes);
    EXPECT_EQ(FileStatus(name), FileKind::File);
    EXPECT_EQ(FileStatus(QFile::decodeName(bytes)), FileKind::Missing)
        << "Qt's own decoding names another file";
    EXPECT_EQ(FileStatus(dir.path()), FileKind::Folder);
    EXPECT_EQ(FileStatus(dir.path() + QStringLiteral("/nada")), FileKind::Missing);
    ::unlink(bytes.constData());
}

} // namespace

// How an output is written depends on what is at its name: a file is
// replaced, a device or a FIFO is written into, anything else refused.
TEST(FileNames, OutputTargetFollowsWhatIsThere) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fifo = dir.filePath(QStringLiteral("fila"));
    ASSERT_EQ(::mkfifo(EncodeFileName(fifo).constData(), 0600), 0);
    const QString socketPath = dir.filePath(QStringLiteral("s"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketBytes = EncodeFileName(socketPath);
    ASSERT_LT(size_t(socketBytes.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketBytes.constData(), size_t(socketBytes.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const QString link = dir.filePath(QStringLiteral("para-null"));
    ASSERT_EQ(::symlink("/dev/null", EncodeFileName(link).constData()), 0);

    struct Case {
        QString path;
        OutputTarget target;
        const char* reason;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("novo.csv")), OutputTarget::Replace, ""},
        {file, OutputTarget::Replace, ""},
        {QStringLiteral("/dev/null"), OutputTarget::InPlace, ""},
        {QStringLiteral("/dev/full"), OutputTarget::InPlace, ""},
        {link, OutputTarget::InPlace, ""},
        {fifo, OutputTarget::InPlace, ""},
        {dir.path(), OutputTarget::Refused, "é uma pasta"},
        {socketPath, OutputTarget::Refused, "é um socket, não um arquivo"},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_EQ(OutputTargetOf(c.path, &reason), c.target) << c.path.toStdString();
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.path.toStdString();
    }
    ::close(sock);
}
