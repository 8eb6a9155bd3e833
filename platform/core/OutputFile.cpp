#include "core/OutputFile.h"

#include "core/Exception.h"
#include "core/FileNames.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace core {

OutputFile::OutputFile(QString fileName) : fileName_(std::move(fileName)) {}

OutputFile::~OutputFile() {
    Cancel();
}

void OutputFile::Fail(const QString& reason) const {
    throw Exception(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, reason));
}

// The one place where a name becomes an open file: whatever rule decides how
// a path may be written belongs here.
void OutputFile::Open() {
    Cancel();
    if (fileName_.isEmpty())
        Fail(QStringLiteral("nome de arquivo vazio"));
    if (IsStandardOutput(fileName_)) {
        std::fflush(stdout);
        auto out = std::make_unique<QFile>();
        if (!out->open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            Fail(out->errorString());
        device_ = std::move(out);
        return;
    }
    // What is at the name decides how it is written: a device or a FIFO is
    // written into as it is, never replaced by a file; a folder or a socket
    // is refused.
    QString reason;
    switch (OutputTargetOf(fileName_, &reason)) {
    case OutputTarget::Refused:
        Fail(reason);
    case OutputTarget::InPlace: {
        auto special = std::make_unique<QFile>(fileName_);
        if (!special->open(QIODevice::WriteOnly))
            Fail(special->errorString());
        device_ = std::move(special);
        return;
    }
    case OutputTarget::Replace:
        break;
    }
    // QSaveFile writes beside the file and renames it into place on commit,
    // keeping the mode of a file it replaces (0666 less the umask for a new
    // one).
    auto file = std::make_unique<QSaveFile>(fileName_);
    if (!file->open(QIODevice::WriteOnly))
        Fail(file->errorString());
    device_ = std::move(file);
}

QIODevice& OutputFile::Device() {
    if (!device_)
        Open();
    return *device_;
}

void OutputFile::Write(const char* data, qint64 size) {
    QIODevice& device = Device();
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            Fail(device.errorString());
        data += written;
        size -= written;
    }
}

void OutputFile::Commit() {
    if (!device_)
        Open();
    if (auto* save = dynamic_cast<QSaveFile*>(device_.get())) {
        if (!save->commit()) {
            const QString reason = save->errorString();
            device_.reset();
            Fail(reason);
        }
    } else if (auto* file = dynamic_cast<QFile*>(device_.get())) {
        // A device reports a failed write (a full disk, /dev/full) only when
        // what is buffered reaches it.
        if (!file->flush() || file->error() != QFileDevice::NoError) {
            const QString reason = file->errorString();
            device_.reset();
            Fail(reason);
        }
    }
    device_.reset();
}

void OutputFile::Cancel() {
    if (auto* save = dynamic_cast<QSaveFile*>(device_.get()))
        save->cancelWriting();
    device_.reset();
}

void WriteOutputFile(const QString& fileName, const QByteArray& bytes) {
    OutputFile out(fileName);
    out.Open();
    out.Write(bytes);
    out.Commit();
}

} // namespace core
