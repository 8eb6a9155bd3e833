#pragma once

#include "core/Export.h"

#include <QByteArray>
#include <QString>
#include <exception>

// Every failure of the system is an Exception carrying a Message for people.
// Handlers do not catch them as a rule: the application object's dispatch hands
// whatever escapes an event handler to the installed exception hook.
class EXPEDICAO_CORE_EXPORT Exception : public std::exception {
public:
    explicit Exception(QString message);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    const QString& Message() const noexcept { return message_; }
    void SetMessage(QString message);

    const char* what() const noexcept override;

private:
    QString message_;
    QByteArray utf8_;
};

// The silent abort: ends an event handler without any message. A check that has
// already told the user what is wrong stops with it, and so does the print guard.
class EXPEDICAO_CORE_EXPORT EAbort : public Exception {
public:
    EAbort();
    ~EAbort() override;
};

// A failure reported by the database layer; Message is the server's (or the
// driver's) own text, for example "ORA-00942: table or view does not exist".
class EXPEDICAO_CORE_EXPORT EDatabaseError : public Exception {
public:
    explicit EDatabaseError(QString message, int errorCode = 0);
    ~EDatabaseError() override;

    // The server's error number when it has one (942 for ORA-00942), else 0.
    int ErrorCode() const noexcept { return errorCode_; }

private:
    int errorCode_;
};

// A text that is not the number or date it should be.
class EXPEDICAO_CORE_EXPORT EConvertError : public Exception {
public:
    explicit EConvertError(QString message);
    ~EConvertError() override;
};

// Throws EAbort.
[[noreturn]] EXPEDICAO_CORE_EXPORT void Abort();
