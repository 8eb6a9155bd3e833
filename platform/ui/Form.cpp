#include "ui/Form.h"

#include "ui/Dispatch.h"
#include "ui/Keys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

namespace ui {

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {}

Form::~Form() {
    if (keyPreview_ && qApp)
        qApp->removeEventFilter(this);
    if (loop_)
        loop_->quit();
}

void Form::AfterConstruction() {
    if (constructed_)
        return;
    constructed_ = true;
    Dispatch(this, [this] {
        Loaded();
        FormCreate();
    });
}

void Form::SetModalResult(int result) {
    modalResult_ = result;
    if (modal_ && result != mrNone)
        Close();
}

int Form::ShowModal() {
    return Modal().ShowModal(*this);
}

void Form::Show() {
    show();
    raise();
    activateWindow();
}

void Form::Close() {
    close();
}

void Form::Release() {
    hide();
    deleteLater();
}

void Form::SetBorderStyle(BorderStyle border) {
    border_ = border;
    SetClientSize(width(), height());
}

void Form::SetClientSize(int width, int height) {
    if (border_ == BorderStyle::Single) {
        setFixedSize(width, height);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    }
}

void Form::SetKeyPreview(bool on) {
    if (on == keyPreview_)
        return;
    keyPreview_ = on;
    // The application sees every event before any widget: the only place where
    // a window can look at a key before the control that has the focus.
    if (qApp) {
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
}

QWidget* Form::ActiveControl() const {
    QWidget* focus = focusWidget();
    return focus && focus != this ? focus : nullptr;
}

void Form::SetActiveControl(QWidget* control) {
    if (control) {
        if (control->window() == this)
            control->setFocus(Qt::OtherFocusReason);
        return;
    }
    // clearFocus sends the focus-out event at once, so the control's exit
    // handling has run when this returns.
    if (QWidget* active = ActiveControl())
        active->clearFocus();
}

void Form::SelectNextControl() {
    focusNextPrevChild(true);
}

void Form::setVisible(bool visible) {
    if (visible && !constructed_)
        AfterConstruction();
    if (visible && centered_ && !placed_)
        centerOnScreen(); // as well as the frame is known before the first show
    QWidget::setVisible(visible);
}

void Form::centerOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Form::BeginModal() {
    modalResult_ = mrNone;
    modal_ = true;
    setWindowModality(Qt::ApplicationModal);
    Show();
}

int Form::EndModal() {
    modal_ = false;
    if (isVisible())
        hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

int Form::RunModalLoop() {
    BeginModal();
    QEventLoop loop;
    loop_ = &loop;
    connect(this, &Form::Closed, &loop, &QEventLoop::quit);
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    return EndModal();
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centered_ && !placed_) {
        placed_ = true;
        centerOnScreen(); // again, now that the window frame is there
    }
    if (!event->spontaneous())
        Dispatch(this, [this] { FormShow(); });
}

void Form::closeEvent(QCloseEvent* event) {
    CloseAction action = CloseAction::Hide;
    Dispatch(this, [&] { FormClose(action); });
    if (action == CloseAction::None) {
        event->ignore();
        if (modal_)
            modalResult_ = mrNone;
        return;
    }
    if (modal_ && modalResult_ == mrNone)
        modalResult_ = mrCancel;
    event->accept();
    emit Closed();
    if (action == CloseAction::Free && !modal_)
        deleteLater();
    else if (action == CloseAction::Minimize)
        showMinimized();
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (keyPreview_ && event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* receiver = static_cast<QWidget*>(watched);
        if (receiver->window() == this)
            return previewKey(receiver, static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

bool Form::previewKey(QWidget* receiver, QKeyEvent* event) {
    // A key that its first receiver ignores travels on to the parents, and the
    // application's filter sees it again at each step; the window looks at it
    // once, on its way to the control that has the focus (or to the window
    // itself when none of its controls has it).
    QWidget* focus = QApplication::focusWidget();
    const bool focusHere = focus && focus->window() == this;
    if (focusHere ? receiver != focus : receiver != this)
        return false;

    if (resending_)
        return false;
    bool swallow = false;
    bool failed = true;
    QChar replacement;
    Dispatch(this, [&] {
        int key = event->key();
        FormKeyDown(key, event->modifiers());
        if (key == 0) {
            swallow = true;
        } else if (const QChar typed = KeyChar(*event); !typed.isNull()) {
            QChar ch = typed;
            FormKeyPress(ch);
            swallow = ch.isNull();
            if (!swallow && ch != typed)
                replacement = ch;
        }
        failed = false;
    });
    if (failed || swallow)
        return true; // a handler that failed ends the key there, as it ends any event
    if (replacement.isNull())
        return false;
    // The window typed another character instead: the control gets that one.
    QKeyEvent changed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(replacement));
    resending_ = true;
    QCoreApplication::sendEvent(receiver, &changed);
    resending_ = false;
    return true;
}

} // namespace ui
