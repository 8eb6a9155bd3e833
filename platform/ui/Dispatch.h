#pragma once

#include "ui/Application.h"

#include <QObject>
#include <exception>
#include <utility>

namespace ui {

// Runs one event handler. Whatever it throws is handed to the application's
// exception handling instead of unwinding into Qt's event loop, which does not
// support exceptions. Every handler of every window runs through here.
template <class Handler>
void Dispatch(QObject* sender, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        if (auto* app = Application::Instance())
            app->HandleException(sender, std::current_exception());
    }
}

// connect() for event handlers: the slot runs through Dispatch, with the
// signal's sender as the handler's sender.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection Connect(Sender* sender, Signal signal, QObject* context, Handler handler) {
    return QObject::connect(sender, signal, context,
                            [sender, handler = std::move(handler)](auto&&... args) mutable {
                                Dispatch(sender, [&] { handler(args...); });
                            });
}

} // namespace ui
