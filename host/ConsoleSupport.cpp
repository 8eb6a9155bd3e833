#include "ConsoleSupport.h"

#include "db/Types.h"
#include "oracle/OraValue.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// A line typed on the terminal; without echo when asked (passwords). The
// buffer is wiped before it goes.
bool readTerminal(const QString& prompt, bool echo, QString& line) {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return false;
    std::fputs(prompt.toLocal8Bit().constData(), tty);
    std::fflush(tty);
    termios old{};
    const bool quietened = !echo && tcgetattr(fileno(tty), &old) == 0;
    if (quietened) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    std::string text;
    int c;
    while ((c = std::fgetc(tty)) != EOF && c != '\n')
        text += static_cast<char>(c);
    if (quietened) {
        tcsetattr(fileno(tty), TCSAFLUSH, &old);
        std::fputs("\n", tty);
    }
    std::fclose(tty);
    line = QString::fromLocal8Bit(text.c_str());
    std::fill(text.begin(), text.end(), '\0');
    return true;
}

} // namespace

bool ReadPassword(const QString& user, QString& password) {
    if (qEnvironmentVariableIsSet("EXPEDICAO_PASSWORD")) {
        password = qEnvironmentVariable("EXPEDICAO_PASSWORD");
        // Read once: the environment of a running process is readable by
        // its owner (and root) for as long as it lives, and children inherit it.
        qunsetenv("EXPEDICAO_PASSWORD");
        return true;
    }
    return readTerminal(QStringLiteral("Password for %1: ").arg(user), false, password);
}

bool ReadLine(const QString& prompt, QString& line) {
    return readTerminal(prompt, true, line);
}

QString ConsoleNumber(double v) {
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    QString s = ora::NumberToText(v);
    if (s.startsWith(QLatin1Char('.')))
        s.prepend(QLatin1Char('0'));
    else if (s.startsWith(QLatin1String("-.")))
        s.insert(1, QLatin1Char('0'));
    return s;
}

QString ConsoleDateTime(qint64 seconds) {
    const ora::Civil c = ora::SecondsToCivil(seconds);
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour,
                             c.minute, c.second);
}

QString ConsoleValue(const QVariant& value) {
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return ConsoleNumber(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::QDate:
        return ConsoleDateTime(db::WallClockSeconds(db::WallClock(value.toDate())));
    case QMetaType::QDateTime:
        return ConsoleDateTime(db::WallClockSeconds(value.toDateTime()));
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB, %1 bytes)").arg(value.toByteArray().size());
    default:
        return value.toString();
    }
}

TerminalProgress::TerminalProgress(QString prefix)
    : prefix_(std::move(prefix)), terminal_(isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() {
    Clear();
}

void TerminalProgress::Clear() {
    if (!shown_)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

void TerminalProgress::Update() {
    constexpr qint64 kDelay = 500; // ms: quick work shows nothing
    if (!terminal_ || Elapsed() < kDelay)
        return;
    auto count = [this](core::ProgressStage stage) { return QLocale::c().toString(Count(stage)); };
    QString line =
        prefix_ + QStringLiteral(": %1 rows read").arg(count(core::ProgressStage::Query));
    if (Count(core::ProgressStage::Layout) > 0)
        line += QStringLiteral(", %1 pages laid out").arg(count(core::ProgressStage::Layout));
    if (Count(core::ProgressStage::Writing) > 0)
        line += QStringLiteral(", %1 pages written").arg(count(core::ProgressStage::Writing));
    if (shown_ && line == line_)
        return;
    line_ = line;
    std::fputs(("\r" + line + QStringLiteral("\033[K")).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    shown_ = true;
}
