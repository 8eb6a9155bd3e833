#pragma once

#include "ui/Modal.h"

#include <QPointer>
#include <QWidget>

class QEventLoop;

namespace ui {

// What closing a window does with it.
enum class CloseAction { None, Hide, Free, Minimize };

// A top-level window with a modal result, shown modally through the modal seam
// or modelessly. Setting a non-zero ModalResult while the window runs modally
// closes it, and closing a modal window that has no result gives mrCancel.
// Derived windows put their work in the FormShow/FormClose handlers, which run
// through the application's dispatch.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);

    // Shows the window modally (through the modal seam) and returns its result.
    int ShowModal();
    void Show();
    // Asks the window to close; FormClose decides what happens to it.
    void Close();
    // Destroys the window once the events being handled are done.
    void Release();

    bool InModalState() const { return modal_; }

    // The real modal loop: shows the window application-modal and runs a local
    // event loop until it closes. The modal seam's real handler calls this;
    // scripted handlers call BeginModal/EndModal around their own driving.
    int RunModalLoop();
    void BeginModal();
    int EndModal();

signals:
    void Closed();

protected:
    virtual void FormShow() {}
    virtual void FormClose(CloseAction& action) { (void)action; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int modalResult_ = mrNone;
    bool modal_ = false;
    QPointer<QEventLoop> loop_;
};

} // namespace ui
