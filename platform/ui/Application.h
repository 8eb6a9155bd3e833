#pragma once

#include "core/Exception.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace ui {

// The module's own application object. It makes sure Qt's application exists,
// owns the windows it creates, and is where every exception that escapes an
// event handler ends: the installed OnException hook gets it, or, while none is
// installed, a plain message box shows its message. The silent abort (EAbort)
// never shows anything.
class Application : public QObject {
    Q_OBJECT
public:
    Application();
    ~Application() override;

    // The live application object (the module has exactly one).
    static Application* Instance();

    // Makes sure a QApplication exists. A host that is itself a Qt program has
    // one already and it is used as it is; otherwise one is created here and
    // destroyed with this object.
    void CreateHandle();
    bool HandleAllocated() const;

    // Creates a window owned by this object: freed when this object goes, unless
    // something frees it first. A ui::Form also completes its creation here
    // (AfterConstruction: its creation handler runs).
    template <class T, class... Args>
    T* CreateForm(Args&&... args) {
        CreateHandle();
        auto* form = new T(std::forward<Args>(args)...);
        Own(form);
        if constexpr (requires { form->AfterConstruction(); })
            form->AfterConstruction();
        return form;
    }
    void Own(QObject* object);

    // Runs the events that are waiting, then returns.
    void ProcessMessages();

    using ExceptionHook = std::function<void(QObject* sender, const Exception& e)>;
    void SetOnException(ExceptionHook hook);
    bool HasExceptionHook() const { return static_cast<bool>(onException_); }

    // Where the dispatch sends an escaped exception. Never throws: a hook that
    // fails itself gets the default box showing both failures.
    void HandleException(QObject* sender, std::exception_ptr error) noexcept;

    // The framework's default presentation: a message box with the message.
    void ShowException(const Exception& e);

private:
    std::vector<QPointer<QObject>> owned_;
    ExceptionHook onException_;
    std::unique_ptr<QApplication> ownQApplication_;
    bool inHook_ = false;
    Application* previous_ = nullptr;
};

// Converts any exception to the system's Exception type: our own pass through,
// standard ones keep their what(), anything else becomes a generic message.
Exception ToException(std::exception_ptr error);

} // namespace ui
