#include "Credentials.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

bool readTerminal(const QString& prompt, bool echo, QString& line) {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return false;
    std::fputs(prompt.toLocal8Bit().constData(), tty);
    std::fflush(tty);
    termios old{};
    const bool terminal = !echo && tcgetattr(fileno(tty), &old) == 0;
    if (terminal) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    std::string text;
    int c;
    while ((c = std::fgetc(tty)) != EOF && c != '\n')
        text += static_cast<char>(c);
    if (terminal) {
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
        return true;
    }
    return readTerminal(QStringLiteral("Password for %1: ").arg(user), false, password);
}

bool ReadLine(const QString& prompt, QString& line) {
    return readTerminal(prompt, true, line);
}

bool IsPasswordOption(const QString& argument) {
    return argument.startsWith(QLatin1String("--password")) || argument == QLatin1String("-p");
}
