#include "ScriptedModal.h"

#include "ui/Progress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

int firstButton(int buttons) {
    static const std::pair<int, int> order[] = {
        {ui::mbYes, ui::mrYes},       {ui::mbNo, ui::mrNo},       {ui::mbOK, ui::mrOk},
        {ui::mbCancel, ui::mrCancel}, {ui::mbAbort, ui::mrAbort}, {ui::mbRetry, ui::mrRetry},
        {ui::mbIgnore, ui::mrIgnore}};
    for (const auto& [button, result] : order)
        if (buttons & button)
            return result;
    return ui::mrOk;
}

// What a person would read in the window: its caption and the texts of its
// labels, text boxes and buttons, so a failure says which window came up.
QString visibleTexts(const ui::Form& form) {
    QStringList texts;
    if (!form.windowTitle().isEmpty())
        texts << form.windowTitle();
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            text = plain->toPlainText();
        else if (const auto* rich = qobject_cast<const QTextEdit*>(w))
            text = rich->toPlainText();
        else if (const auto* line = qobject_cast<const QLineEdit*>(w))
            text = line->text();
        if (!text.trimmed().isEmpty())
            texts << text.trimmed();
    }
    return texts.join(QStringLiteral(" | "));
}

QString windowName(const ui::Form& form) {
    return form.objectName().isEmpty() ? QString::fromLatin1(form.metaObject()->className())
                                       : form.objectName();
}

} // namespace

ScriptedModal::ScriptedModal(Mode mode) : mode_(mode) {
    previous_ = ui::SetModalHandler(this);
}

ScriptedModal::~ScriptedModal() {
    ui::SetModalHandler(previous_);
    if (mode_ != Strict)
        return;
    for (const Answer& a : answers_)
        ADD_FAILURE() << "a scripted message box was never shown"
                      << (a.text ? ": \"" + a.text->toStdString() + '"' : std::string());
    if (!scripts_.empty())
        ADD_FAILURE() << scripts_.size() << " scripted modal window(s) never shown";
    if (!files_.empty())
        ADD_FAILURE() << files_.size() << " scripted save dialog(s) never shown";
    if (!cancels_.empty())
        ADD_FAILURE() << cancels_.size() << " scripted progress cancel(s) never used";
}

void ScriptedModal::BeginProgress(ui::ProgressScope& scope) {
    if (progressAtOnce_) {
        scope.SetDelay(0);
        for (int i = 0; i < core::kProgressStages; ++i)
            scope.UpdateAt(static_cast<core::ProgressStage>(i), 1);
    }
    if (cancels_.empty())
        return;
    // Shown at the moment of the cancel; before that only if the work is slow.
    scope.SetDelay(0);
    scope.UpdateAt(cancels_.front().stage, cancels_.front().count);
}

void ScriptedModal::ShowProgress(ui::ProgressScope& scope) {
    ui::ProgressWindow& window = *scope.Window();
    window.BeginModal();
    QCoreApplication::processEvents();
    progressWindows.push_back(window.Texts());
}

void ScriptedModal::PollProgress(ui::ProgressScope& scope) {
    QCoreApplication::processEvents();
    if (onProgressPoll)
        onProgressPoll(scope);
    if (!cancels_.empty() && scope.Count(cancels_.front().stage) >= cancels_.front().count) {
        cancels_.pop_front();
        scope.Window()->CancelButton()->click();
    }
}

void ScriptedModal::EndProgress(ui::ProgressScope& scope) {
    if (ui::ProgressWindow* window = scope.Window())
        window->EndModal();
}

QString ScriptedModal::SaveFileName(const ui::SaveFileRequest& request) {
    fileDialogs.push_back(request);
    if (files_.empty()) {
        if (mode_ == Strict)
            ADD_FAILURE() << "unscripted save dialog: \"" << request.caption.toStdString() << '"';
        return {};
    }
    QString answer = files_.front();
    files_.pop_front();
    return answer;
}

int ScriptedModal::MessageBox(const ui::MessageRequest& request) {
    messages.push_back({request.text, request.caption, request.icon, request.buttons});
    if (answers_.empty()) {
        if (mode_ == Strict)
            ADD_FAILURE() << "unscripted message box: \"" << request.text.toStdString() << '"';
        return firstButton(request.buttons);
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    if (answer.text && *answer.text != request.text)
        ADD_FAILURE() << "message box \"" << request.text.toStdString() << "\" where \""
                      << answer.text->toStdString() << "\" was expected";
    return answer.result == kFirstButton ? firstButton(request.buttons) : answer.result;
}

int ScriptedModal::ShowModal(ui::Form& form) {
    const QString name = windowName(form);
    modalWindows.push_back(name);
    form.BeginModal();
    QCoreApplication::processEvents();
    if (!scripts_.empty()) {
        FormScript script = std::move(scripts_.front());
        scripts_.pop_front();
        if (script)
            script(form);
    } else if (mode_ == Strict) {
        ADD_FAILURE() << "unscripted modal window " << name.toStdString() << ": "
                      << visibleTexts(form).toStdString();
    }
    if (form.isVisible())
        form.Close();
    return form.EndModal();
}
