#include "core/Exception.h"

#include <utility>

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(QString message) {
    message_ = std::move(message);
    utf8_ = message_.toUtf8();
}

const char* Exception::what() const noexcept { return utf8_.constData(); }

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}
EAbort::~EAbort() = default;

EDatabaseError::EDatabaseError(QString message, int errorCode)
    : Exception(std::move(message)), errorCode_(errorCode) {}
EDatabaseError::~EDatabaseError() = default;

EConvertError::EConvertError(QString message) : Exception(std::move(message)) {}
EConvertError::~EConvertError() = default;

void Abort() { throw EAbort(); }
