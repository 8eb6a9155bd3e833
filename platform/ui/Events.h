#pragma once

#include <QChar>
#include <QObject>
#include <functional>
#include <utility>

namespace ui {

// Event properties of controls. A window binds a handler by assigning it, and
// whatever is assigned last is what runs: a derived window that assigns its
// own handler takes over the base's binding.
using TNotifyEvent = std::function<void(QObject* Sender)>;
// Key down/up: Key is a Qt key code; setting it to 0 swallows the key.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
// Key press: Key is the typed character (see KeyChar); setting it to a null
// QChar swallows it, setting another character types that one instead.
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

// A window's handler method as an event: B_Visualiza->OnClick =
// ui::Method(this, &TF_RExpedicao::B_ImprimeClick). Virtual handlers dispatch
// as usual, so an override in a further derived window is what runs.
template <class Object, class Class, class... Args>
auto Method(Object* object, void (Class::*handler)(Args...)) {
    return [object, handler](Args... args) { (object->*handler)(std::forward<Args>(args)...); };
}

// Runs an event property if one is assigned. The handler is copied first, so a
// handler that reassigns its own event does not destroy itself while running.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args) {
    if (!event)
        return;
    Event copy = event;
    copy(std::forward<Args>(args)...);
}

} // namespace ui
