#include "ui/Application.h"

#include "ui/Modal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <exception>

namespace ui {

namespace {

Application* g_instance = nullptr;

// A Qt application of our own, for hosts that have none. Its notify() is the
// last net under the dispatch: an exception that still reaches it goes to the
// application object rather than through Qt's event loop.
class GuiApplication : public QApplication {
public:
    GuiApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (g_instance)
                g_instance->HandleException(receiver, std::current_exception());
            return false;
        }
    }
};

int g_argc = 1;
char g_arg0[] = "expedicao";
char* g_argv[] = {g_arg0, nullptr};

} // namespace

Exception ToException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e;
    } catch (const std::exception& e) {
        return Exception(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Exception(QStringLiteral("Unknown exception"));
    }
}

Application::Application() : previous_(g_instance) {
    g_instance = this;
}

Application::~Application() {
    // Windows first, newest first, while Qt's application still exists.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        delete it->data();
    owned_.clear();
    if (ownQApplication_) {
        // Deferred deletions of the windows above must run before Qt goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ownQApplication_.reset();
    }
    if (g_instance == this)
        g_instance = previous_;
}

Application* Application::Instance() {
    return g_instance;
}

void Application::CreateHandle() {
    if (qApp)
        return;
    ownQApplication_ = std::make_unique<GuiApplication>(g_argc, g_argv);
}

bool Application::HandleAllocated() const {
    return qApp != nullptr;
}

void Application::Own(QObject* object) {
    owned_.erase(
        std::remove_if(owned_.begin(), owned_.end(), [](const auto& p) { return p.isNull(); }),
        owned_.end());
    owned_.emplace_back(object);
}

void Application::ProcessMessages() {
    if (qApp)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::SetOnException(ExceptionHook hook) {
    onException_ = std::move(hook);
}

void Application::HandleException(QObject* sender, std::exception_ptr error) noexcept {
    try {
        const Exception e = ToException(error);
        try {
            std::rethrow_exception(error);
        } catch (const EAbort&) {
            return;
        } catch (...) {
        }
        if (!onException_ || inHook_) {
            ShowException(e);
            return;
        }
        inHook_ = true;
        try {
            onException_(sender, e);
        } catch (const EAbort&) {
            inHook_ = false;
            return;
        } catch (...) {
            inHook_ = false;
            // The hook itself failed (its own queries on a lost connection, say):
            // show both failures plainly instead of presenting recursively.
            const Exception second = ToException(std::current_exception());
            ShowException(Exception(e.Message() + QStringLiteral("\n\n") + second.Message()));
            return;
        }
        inHook_ = false;
    } catch (...) {
        // Showing the failure failed too; there is nobody left to tell.
        std::fputs("expedicao: unhandled failure while reporting an error\n", stderr);
    }
}

void Application::ShowException(const Exception& e) {
    QString text = e.Message();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    MessageDlg(text, MsgIcon::Error, mbOK);
}

} // namespace ui
