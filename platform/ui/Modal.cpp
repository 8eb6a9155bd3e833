#include "ui/Modal.h"

#include "ui/Form.h"
#include "ui/Progress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace ui {

namespace {

struct ButtonSpec {
    MsgButton button;
    int result;
    QString DialogTexts::*text;
    QMessageBox::ButtonRole role;
};

const ButtonSpec kButtons[] = {
    {mbYes, mrYes, &DialogTexts::yes, QMessageBox::YesRole},
    {mbNo, mrNo, &DialogTexts::no, QMessageBox::NoRole},
    {mbOK, mrOk, &DialogTexts::ok, QMessageBox::AcceptRole},
    {mbCancel, mrCancel, &DialogTexts::cancel, QMessageBox::RejectRole},
    {mbAbort, mrAbort, &DialogTexts::abort, QMessageBox::RejectRole},
    {mbRetry, mrRetry, &DialogTexts::retry, QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, &DialogTexts::ignore, QMessageBox::AcceptRole},
    {mbAll, mrAll, &DialogTexts::all, QMessageBox::AcceptRole},
    {mbNoToAll, mrNoToAll, &DialogTexts::noToAll, QMessageBox::NoRole},
    {mbYesToAll, mrYesToAll, &DialogTexts::yesToAll, QMessageBox::YesRole},
};

// Qt dialogs and real modal loops.
class QtModalHandler final : public ModalHandler {
public:
    int MessageBox(const MessageRequest& request) override {
        QMessageBox box(QApplication::activeWindow());
        box.setText(request.text);
        box.setWindowTitle(MessageBoxTitle(request));
        switch (request.icon) {
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Confirmation:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::None:
            break;
        }
        const DialogTexts& texts = CurrentDialogTexts();
        QAbstractButton* cancelButton = nullptr;
        std::vector<std::pair<QAbstractButton*, int>> results;
        for (const ButtonSpec& spec : kButtons) {
            if (!(request.buttons & spec.button))
                continue;
            QPushButton* button = box.addButton(texts.*spec.text, spec.role);
            results.emplace_back(button, spec.result);
            if (spec.result == mrCancel || (!cancelButton && spec.result == mrNo))
                cancelButton = button;
        }
        if (results.empty())
            results.emplace_back(box.addButton(texts.ok, QMessageBox::AcceptRole), mrOk);
        if (cancelButton)
            box.setEscapeButton(cancelButton);
        else if (results.size() == 1)
            box.setEscapeButton(results.front().first);
        box.exec();
        for (const auto& [button, result] : results)
            if (box.clickedButton() == button)
                return result;
        return cancelButton ? mrCancel : results.front().second;
    }

    int ShowModal(Form& form) override { return form.RunModalLoop(); }
};

QtModalHandler& realHandler() {
    static QtModalHandler handler;
    return handler;
}

ModalHandler* g_handler = nullptr;

} // namespace

QString ModalHandler::SaveFileName(const SaveFileRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.suggestedName,
                       request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

namespace {

// While a progress window is polled, other windows' timers wait: the work
// that polls may be in the middle of a database statement, which their
// handlers must not reach. Their timers fire again once the work is done.
// Input to them is already blocked by the window's modality.
class OnlyWindowEvents final : public QObject {
public:
    explicit OnlyWindowEvents(QWidget* window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Timer)
            return false;
        for (QObject* o = watched; o; o = o->parent())
            if (o == window_)
                return false;
        return true;
    }

private:
    QWidget* window_;
};

// The work may show the busy cursor; over the progress window the user
// points at "Cancelar".
const char* const kArrowPushed = "expedicaoArrowPushed";

} // namespace

void ModalHandler::BeginProgress(ProgressScope&) {}

void ModalHandler::ShowProgress(ProgressScope& scope) {
    ProgressWindow& window = *scope.Window();
    window.BeginModal();
    if (QApplication::overrideCursor()) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        window.setProperty(kArrowPushed, true);
    }
    PollProgress(scope);
}

void ModalHandler::PollProgress(ProgressScope& scope) {
    ProgressWindow& window = *scope.Window();
    OnlyWindowEvents filter(&window);
    QCoreApplication::instance()->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&filter);
}

void ModalHandler::EndProgress(ProgressScope& scope) {
    ProgressWindow* window = scope.Window();
    if (!window)
        return;
    window->EndModal();
    if (window->property(kArrowPushed).toBool())
        QApplication::restoreOverrideCursor();
}

QString GetSaveFileName(const SaveFileRequest& request) {
    return Modal().SaveFileName(request);
}

ModalHandler& Modal() {
    return g_handler ? *g_handler : realHandler();
}

ModalHandler* SetModalHandler(ModalHandler* handler) {
    return std::exchange(g_handler, handler);
}

int MessageDlg(const QString& text, MsgIcon icon, int buttons, const QString& caption) {
    MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    request.buttons = buttons;
    return Modal().MessageBox(request);
}

void ShowMessage(const QString& text) {
    MessageDlg(text, MsgIcon::None, mbOK);
}

DialogTexts& CurrentDialogTexts() {
    static DialogTexts texts;
    return texts;
}

QString CaptionFor(MsgIcon icon) {
    const DialogTexts& t = CurrentDialogTexts();
    switch (icon) {
    case MsgIcon::Warning:
        return t.warning;
    case MsgIcon::Error:
        return t.error;
    case MsgIcon::Information:
        return t.information;
    case MsgIcon::Confirmation:
        return t.confirm;
    case MsgIcon::None:
        break;
    }
    return QCoreApplication::applicationName();
}

QString& productName() {
    static QString name;
    return name;
}

QString ProductName() {
    if (!productName().isEmpty())
        return productName();
    const QString display = QGuiApplication::applicationDisplayName();
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

void SetProductName(const QString& name) {
    productName() = name;
}

QString MessageBoxTitle(const MessageRequest& request) {
    if (!request.caption.isEmpty())
        return request.caption;
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (window && !window->windowTitle().trimmed().isEmpty())
        return window->windowTitle();
    return ProductName();
}

} // namespace ui
