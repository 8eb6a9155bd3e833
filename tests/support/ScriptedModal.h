#pragma once

#include "ui/Form.h"
#include "ui/Modal.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

// Answers everything modal without a person, and records what was shown.
// Installs itself for its lifetime.
//
//   ScriptedModal modal;
//   modal.AnswerNext(ui::mrYes);                       // next message box: Yes
//   modal.OnNextModal([](ui::Form& f) { ... });        // drive the next modal window
//   ... run the code under test ...
//   EXPECT_EQ(modal.messages.at(0).text, "...");
//
// A message box without a queued answer gets its first button's result (OK for
// a plain box). A modal window without a script is closed at once (mrCancel).
class ScriptedModal : public ui::ModalHandler {
public:
    struct Message {
        QString text;
        QString caption;
        ui::MsgIcon icon;
        int buttons;
    };
    using FormScript = std::function<void(ui::Form&)>;

    ScriptedModal();
    ~ScriptedModal() override;
    ScriptedModal(const ScriptedModal&) = delete;
    ScriptedModal& operator=(const ScriptedModal&) = delete;

    void AnswerNext(int result) { answers_.push_back(result); }
    void OnNextModal(FormScript script) { scripts_.push_back(std::move(script)); }

    std::vector<Message> messages;
    std::vector<QString> modalWindows; // object names (or class names) of windows shown modally

    int MessageBox(const ui::MessageRequest& request) override;
    int ShowModal(ui::Form& form) override;

private:
    std::deque<int> answers_;
    std::deque<FormScript> scripts_;
    ui::ModalHandler* previous_ = nullptr;
};
