#pragma once

#include "core/Progress.h"
#include "ui/Form.h"
#include "ui/Modal.h"

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Answers everything modal without a person, and records what was shown.
// Installs itself for its lifetime.
//
//   ScriptedModal modal;
//   modal.ExpectMessage("Data de Produção Inválida!!!");   // next box: that text, first button
//   modal.AnswerNext(ui::mrYes);                       // next message box: Yes
//   modal.OnNextModal([](ui::Form& f) { ... });        // drive the next modal window
//   modal.OnNextModal();                               // the next modal window: closed at once
//   modal.AnswerNextFile("/tmp/a.pdf");                // next save dialog: that file ("": cancel)
//   modal.CancelNextProgressAt(core::ProgressStage::Layout, 1); // next progress window:
//                                  // shown at once, "Cancelar" pressed after page 1 is laid out
//   modal.ShowProgressAtOnce();                        // progress windows without their delay
//   ... run the code under test ...
//   EXPECT_EQ(modal.messages.at(0).text, "...");
//
// Progress windows come up by themselves after their delay (as they would for
// a person), in either mode; each one shown is recorded in progressWindows.
//
// Strict (the default): every message box and modal window must be scripted.
// One that is not fails the test with its text (it is still answered with its
// first button, or closed, so the code under test goes on), and so does a
// script left unused when the responder goes, or an expected text that differs.
//
// Lenient: a message box without a queued answer gets its first button's
// result (OK for a plain box), a modal window without a script is closed at
// once (mrCancel), and unused scripts are no failure. For tests that only
// count or read what was shown afterwards: ScriptedModal modal{ScriptedModal::Lenient};
class ScriptedModal : public ui::ModalHandler {
public:
    enum Mode { Strict, Lenient };

    struct Message {
        QString text;
        QString caption;
        ui::MsgIcon icon;
        int buttons;
    };
    using FormScript = std::function<void(ui::Form&)>;

    // The answer "the box's first button" (OK for a plain box).
    static constexpr int kFirstButton = -1;

    explicit ScriptedModal(Mode mode = Strict);
    ~ScriptedModal() override;
    ScriptedModal(const ScriptedModal&) = delete;
    ScriptedModal& operator=(const ScriptedModal&) = delete;

    void SetMode(Mode mode) { mode_ = mode; }
    Mode GetMode() const { return mode_; }

    // The next message box, whatever its text, gets this answer.
    void AnswerNext(int result) { answers_.push_back({std::nullopt, result}); }
    // The next message box must show this text; it gets the answer.
    void ExpectMessage(const QString& text, int result = kFirstButton) {
        answers_.push_back({text, result});
    }
    // The next save dialog answers this file name (empty: cancelled).
    void AnswerNextFile(const QString& fileName) { files_.push_back(fileName); }
    // The next modal window runs the script (none: it is closed at once).
    void OnNextModal(FormScript script = {}) { scripts_.push_back(std::move(script)); }
    // Progress windows show at the work's first report, without the delay.
    void ShowProgressAtOnce(bool atOnce = true) { progressAtOnce_ = atOnce; }
    // "Cancelar" is pressed at the report that brings the stage's count to
    // `count` in a progress scope, its window shown then if it was not yet.
    // Scopes that end before that leave it for the next ones.
    void CancelNextProgressAt(core::ProgressStage stage, qint64 count) {
        cancels_.push_back({stage, count});
    }
    // Runs at every poll of a shown progress window (screenshots, checks).
    std::function<void(ui::ProgressScope&)> onProgressPoll;

    std::vector<Message> messages;
    std::vector<QString> modalWindows; // object names (or class names) of windows shown modally
    std::vector<ui::SaveFileRequest> fileDialogs; // save dialogs shown
    std::vector<QString> progressWindows;         // texts of each progress window when it came up

    int MessageBox(const ui::MessageRequest& request) override;
    int ShowModal(ui::Form& form) override;
    QString SaveFileName(const ui::SaveFileRequest& request) override;
    void BeginProgress(ui::ProgressScope& scope) override;
    void ShowProgress(ui::ProgressScope& scope) override;
    void PollProgress(ui::ProgressScope& scope) override;
    void EndProgress(ui::ProgressScope& scope) override;

private:
    struct Answer {
        std::optional<QString> text;
        int result;
    };

    struct Cancel {
        core::ProgressStage stage;
        qint64 count;
    };

    Mode mode_;
    bool progressAtOnce_ = false;
    std::deque<Cancel> cancels_;
    std::deque<Answer> answers_;
    std::deque<FormScript> scripts_;
    std::deque<QString> files_;
    ui::ModalHandler* previous_ = nullptr;
};
