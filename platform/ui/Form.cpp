#include "ui/Form.h"

#include "ui/Dispatch.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QShowEvent>

namespace ui {

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {}

Form::~Form() {
    if (loop_)
        loop_->quit();
}

void Form::SetModalResult(int result) {
    modalResult_ = result;
    if (modal_ && result != mrNone)
        Close();
}

int Form::ShowModal() { return Modal().ShowModal(*this); }

void Form::Show() {
    show();
    raise();
    activateWindow();
}

void Form::Close() { close(); }

void Form::Release() {
    hide();
    deleteLater();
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

} // namespace ui
