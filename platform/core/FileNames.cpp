#include "core/FileNames.h"

#include <QFile>
#include <sys/stat.h>

namespace {

// Length of the well-formed UTF-8 sequence at bytes[i] (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when there is none.
qsizetype sequenceLength(const QByteArray& bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return length;
}

constexpr char16_t kEscapeBase = 0xDC00; // bytes 0x80 to 0xFF: U+DC80 to U+DCFF

bool isEscape(const QString& text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (c < 0xDC80 || c > 0xDCFF)
        return false;
    // The low half of a well-formed pair is a character, not an escaped byte.
    return i == 0 || !text[i - 1].isHighSurrogate();
}

} // namespace

QString DecodeFileName(const QByteArray& bytes) {
    QString name;
    name.reserve(bytes.size());
    qsizetype start = 0; // the well-formed stretch not yet decoded
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = sequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        name += QFile::decodeName(bytes.mid(start, i - start));
        name += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
        start = ++i;
    }
    name += QFile::decodeName(bytes.mid(start));
    return name;
}

QByteArray EncodeFileName(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isEscape(name, i))
            continue;
        bytes += QFile::encodeName(name.mid(start, i - start));
        bytes += static_cast<char>(name[i].unicode() - kEscapeBase);
        start = i + 1;
    }
    bytes += QFile::encodeName(name.mid(start));
    return bytes;
}

FileKind FileStatus(const QString& path) {
    struct stat info {};
    if (::stat(EncodeFileName(path).constData(), &info) != 0)
        return FileKind::Missing;
    if (S_ISREG(info.st_mode))
        return FileKind::File;
    if (S_ISDIR(info.st_mode))
        return FileKind::Folder;
    return FileKind::Other;
}

OutputTarget OutputTargetOf(const QString& path, QString* reason) {
    struct stat info {};
    if (::stat(EncodeFileName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return OutputTarget::Replace;
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
        return OutputTarget::InPlace;
    if (reason)
        *reason = S_ISDIR(info.st_mode)    ? QStringLiteral("é uma pasta")
                  : S_ISSOCK(info.st_mode) ? QStringLiteral("é um socket, não um arquivo")
                  : S_ISBLK(info.st_mode)
                      ? QStringLiteral("é um dispositivo de bloco, não um arquivo")
                      : QStringLiteral("não é um arquivo");
    return OutputTarget::Refused;
}
