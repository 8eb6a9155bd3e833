#pragma once

#include "ui/Modal.h"

#include <QPointer>
#include <QWidget>

class QEventLoop;

namespace ui {

// What closing a window does with it.
enum class CloseAction { None, Hide, Free, Minimize };

// Sizeable: the user can resize the window; Single: its size is fixed.
enum class BorderStyle { Sizeable, Single };

// A top-level window with a modal result, shown modally through the modal seam
// or modelessly. Setting a non-zero ModalResult while the window runs modally
// closes it, and closing a modal window that has no result gives mrCancel.
// Derived windows put their work in the FormCreate/FormShow/FormClose and key
// handlers, which run through the application's dispatch.
//
// Creation has two steps, like a window loaded from its definition: the
// constructors build the components and bind their handlers, then
// AfterConstruction runs Loaded and FormCreate once the most derived
// constructor is done. Application::CreateForm and NewForm do both steps; a
// window built with plain new gets its second step when it is first shown.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // The second creation step (see above). Runs once; later calls do nothing.
    void AfterConstruction();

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

    // Key preview: the window's FormKeyDown and FormKeyPress see every key typed
    // in any of its controls before the control does.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on);

    // Border and size of the client area (for a single border also fixed).
    BorderStyle Border() const { return border_; }
    void SetBorderStyle(BorderStyle border);
    void SetClientSize(int width, int height);
    // Centred on the screen when it is first shown.
    bool CenteredOnScreen() const { return centered_; }
    void SetCenteredOnScreen(bool centered) { centered_ = centered; }

    // The control of this window that has (or, while the window is inactive,
    // last had) the focus; nullptr when none.
    QWidget* ActiveControl() const;
    // Gives the focus to a control of this window. nullptr takes the focus off
    // the active control, which runs its exit handling now, before this returns.
    void SetActiveControl(QWidget* control);
    // Moves the focus to the next control in tab order (tab stops only), as the
    // Tab key does.
    void SelectNextControl();

    // The real modal loop: shows the window application-modal and runs a local
    // event loop until it closes. The modal seam's real handler calls this;
    // scripted handlers call BeginModal/EndModal around their own driving.
    int RunModalLoop();
    void BeginModal();
    int EndModal();

    void setVisible(bool visible) override;

signals:
    void Closed();

protected:
    // Components are built and bound: the place for what a window does with
    // its own components before its creation handler (linking to shared
    // instances, applying settings).
    virtual void Loaded() {}
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormClose(CloseAction& action) { (void)action; }
    // Key preview handlers (see SetKeyPreview). Setting Key to 0 (FormKeyDown)
    // or to a null QChar (FormKeyPress) swallows the key: the control never
    // sees it; FormKeyPress may also set another character, which the control
    // then gets instead. FormKeyPress sees only keys that type a character
    // (ui::KeyChar).
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift) {
        (void)key;
        (void)shift;
    }
    virtual void FormKeyPress(QChar& key) { (void)key; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool previewKey(QWidget* receiver, QKeyEvent* event);
    void centerOnScreen();

    int modalResult_ = mrNone;
    bool modal_ = false;
    bool constructed_ = false;
    bool keyPreview_ = false;
    bool resending_ = false;
    bool centered_ = false;
    bool placed_ = false;
    BorderStyle border_ = BorderStyle::Sizeable;
    QPointer<QEventLoop> loop_;
};

// Builds a window and completes its creation (AfterConstruction), for windows
// that the application object does not own.
template <class T, class... Args>
T* NewForm(Args&&... args) {
    auto* form = new T(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}

} // namespace ui
