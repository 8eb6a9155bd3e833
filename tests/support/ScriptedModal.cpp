#include "ScriptedModal.h"

#include <QCoreApplication>

ScriptedModal::ScriptedModal() { previous_ = ui::SetModalHandler(this); }

ScriptedModal::~ScriptedModal() { ui::SetModalHandler(previous_); }

int ScriptedModal::MessageBox(const ui::MessageRequest& request) {
    messages.push_back({request.text, request.caption, request.icon, request.buttons});
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    static const std::pair<int, int> order[] = {
        {ui::mbYes, ui::mrYes},     {ui::mbNo, ui::mrNo},         {ui::mbOK, ui::mrOk},
        {ui::mbCancel, ui::mrCancel}, {ui::mbAbort, ui::mrAbort}, {ui::mbRetry, ui::mrRetry},
        {ui::mbIgnore, ui::mrIgnore}};
    for (const auto& [button, result] : order)
        if (request.buttons & button)
            return result;
    return ui::mrOk;
}

int ScriptedModal::ShowModal(ui::Form& form) {
    modalWindows.push_back(form.objectName().isEmpty()
                               ? QString::fromLatin1(form.metaObject()->className())
                               : form.objectName());
    form.BeginModal();
    QCoreApplication::processEvents();
    if (!scripts_.empty()) {
        FormScript script = std::move(scripts_.front());
        scripts_.pop_front();
        script(form);
    }
    if (form.isVisible())
        form.Close();
    return form.EndModal();
}
