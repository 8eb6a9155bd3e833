#pragma once

#include "core/Export.h"

#include <QByteArray>
#include <QString>

// File names and command-line arguments as the system gives them: bytes, which
// are UTF-8 almost always but need not be. QFile::decodeName turns a byte that
// is not UTF-8 into U+FFFD, so such a name is then reported missing or written
// under another name. These two decode as QFile::decodeName does and keep each
// byte that is not UTF-8 as a lone low surrogate (U+DC80 to U+DCFF), which the
// encoder turns back into that byte: every name round-trips exactly.
//
//   const QString name = DecodeFileName(argv[1]);          // "amostra-\xff.db"
//   ::open(EncodeFileName(name).constData(), O_RDONLY);    // the same bytes
//
// Qt's own file classes encode with QFile::encodeName and so lose those bytes:
// code that must reach any name uses the system calls (FileStatus below).
EXPEDICAO_CORE_EXPORT QString DecodeFileName(const QByteArray& bytes);
EXPEDICAO_CORE_EXPORT QByteArray EncodeFileName(const QString& name);

// What is at a path, found with stat(2) on its exact bytes.
enum class FileKind { Missing, File, Folder, Other };
EXPEDICAO_CORE_EXPORT FileKind FileStatus(const QString& path);

// How an output file (a report, an export) is written, by what is at its path
// now (stat(2), following links):
//   Replace  nothing there, or a regular file: written whole under a
//            temporary name beside it and renamed into place;
//   InPlace  a character device or a FIFO (/dev/null, /dev/stdout, a pipe):
//            opened and written into as it is, never replaced by a file;
//   Refused  a folder, a socket, a block device: `reason` says which, in the
//            words of the output's messages.
enum class OutputTarget { Replace, InPlace, Refused };
EXPEDICAO_CORE_EXPORT OutputTarget OutputTargetOf(const QString& path, QString* reason = nullptr);
