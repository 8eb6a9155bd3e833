#pragma once

#include "core/Export.h"

#include <QString>
#include <memory>

class QIODevice;

namespace core {

// Every file the module and its tools write goes through this one writer: the
// file appears only when complete, with the usual mode (the existing file's,
// else 0666 less the umask), and a failed or cancelled write leaves an
// existing file as it was. The name "-" stands for standard output, written
// as the bytes come.
//
//   core::OutputFile out(fileName);       // "-" for standard output
//   out.Open();                           // Exception when it cannot be written
//   out.Device().write(bytes);
//   out.Commit();                         // the file takes its name now
//
// Destroyed before Commit, the write is dropped. Failures are Exception with
// the text "Não foi possível gravar o arquivo \"NAME\": REASON".
class EXPEDICAO_CORE_EXPORT OutputFile {
public:
    explicit OutputFile(QString fileName);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    static bool IsStandardOutput(const QString& fileName) { return fileName == QLatin1String("-"); }

    const QString& FileName() const { return fileName_; }
    void Open();
    QIODevice& Device();
    // Writes all of `bytes` or fails.
    void Write(const char* data, qint64 size);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    void Commit();
    void Cancel();

    // Fails with the writer's message for this file and `reason`.
    [[noreturn]] void Fail(const QString& reason) const;

private:
    QString fileName_;
    std::unique_ptr<QIODevice> device_;
};

// The whole of `bytes` to `fileName` through OutputFile.
EXPEDICAO_CORE_EXPORT void WriteOutputFile(const QString& fileName, const QByteArray& bytes);

} // namespace core
