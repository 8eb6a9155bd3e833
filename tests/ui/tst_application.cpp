#include "ScriptedModal.h"
#include "ui/Application.h"
#include "ui/Dispatch.h"
#include "ui/Form.h"
#include "ui/ScreenCursor.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A window whose button throws what the test tells it to.
class ThrowingForm : public ui::Form {
public:
    std::function<void()> onClick;
    QPushButton* button = new QPushButton("Go", this);
    ThrowingForm() {
        ui::Connect(button, &QPushButton::clicked, this, [this](bool) { onClick(); });
    }
};

class ApplicationTest : public ::testing::Test {
protected:
    ui::Application app;
    ScriptedModal modal;
};

TEST_F(ApplicationTest, HandlerFailureReachesTheHookWithItsSender) {
    auto* form = app.CreateForm<ThrowingForm>();
    form->onClick = [] { throw EDatabaseError("ORA-01722: invalid number", 1722); };
    QObject* seenSender = nullptr;
    QString seenMessage;
    app.SetOnException([&](QObject* sender, const Exception& e) {
        seenSender = sender;
        seenMessage = e.Message();
    });
    QTest::mouseClick(form->button, Qt::LeftButton);
    EXPECT_EQ(seenSender, form->button);
    EXPECT_EQ(seenMessage, "ORA-01722: invalid number");
    EXPECT_TRUE(modal.messages.empty());
}

TEST_F(ApplicationTest, SilentAbortShowsNothingWithOrWithoutHook) {
    auto* form = app.CreateForm<ThrowingForm>();
    form->onClick = [] { Abort(); };
    form->button->click();
    int hookCalls = 0;
    app.SetOnException([&](QObject*, const Exception&) { ++hookCalls; });
    form->button->click();
    EXPECT_EQ(hookCalls, 0);
    EXPECT_TRUE(modal.messages.empty());
}

TEST_F(ApplicationTest, WithoutHookTheDefaultBoxShowsTheMessage) {
    auto* form = app.CreateForm<ThrowingForm>();
    form->onClick = [] { throw std::runtime_error("disk full"); };
    modal.ExpectMessage("disk full.");
    form->button->click();
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].text, "disk full.");
    EXPECT_EQ(modal.messages[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(modal.messages[0].buttons, ui::mbOK);
}

TEST_F(ApplicationTest, FailingHookShowsBothFailuresOnce) {
    auto* form = app.CreateForm<ThrowingForm>();
    form->onClick = [] { throw Exception("first"); };
    int hookCalls = 0;
    app.SetOnException([&](QObject*, const Exception&) {
        ++hookCalls;
        throw EDatabaseError("ORA-03114: not connected to ORACLE");
    });
    modal.AnswerNext(ui::mrOk);
    form->button->click();
    EXPECT_EQ(hookCalls, 1);
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_TRUE(modal.messages[0].text.contains("first"));
    EXPECT_TRUE(modal.messages[0].text.contains("ORA-03114"));
}

TEST_F(ApplicationTest, ExceptionFromAnOverriddenEventHandlerIsDispatchedToo) {
    class KeyForm : public ui::Form {
    protected:
        void keyPressEvent(QKeyEvent*) override {
            ui::Dispatch(this, [] { throw Exception("key failed"); });
        }
    };
    auto* form = app.CreateForm<KeyForm>();
    QString seen;
    app.SetOnException([&](QObject*, const Exception& e) { seen = e.Message(); });
    QTest::keyClick(form, Qt::Key_A);
    EXPECT_EQ(seen, "key failed");
}

TEST_F(ApplicationTest, ScriptedAnswersAreReturnedAndRecorded) {
    modal.AnswerNext(ui::mrNo);
    modal.ExpectMessage("Outra?");
    modal.ExpectMessage("Pronto", ui::mrCancel);
    EXPECT_EQ(ui::MessageDlg("Continuar?", ui::MsgIcon::Confirmation, ui::mbYes | ui::mbNo),
              ui::mrNo);
    EXPECT_EQ(ui::MessageDlg("Outra?", ui::MsgIcon::Confirmation, ui::mbYes | ui::mbNo), ui::mrYes)
        << "the first button";
    ui::ShowMessage("Pronto");
    ASSERT_EQ(modal.messages.size(), 3u);
    EXPECT_EQ(modal.messages[0].text, "Continuar?");
    EXPECT_EQ(modal.messages[2].icon, ui::MsgIcon::None);
}

// The strict responder fails the test on anything modal it was not told
// about, naming its text, and still lets the code go on; so does a script
// that is never used or a message that is not the one expected.
TEST(ScriptedModalStrict, UnscriptedBoxesAndWindowsFailWithTheirText) {
    ui::Application app;
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedModal strict;
            EXPECT_EQ(
                ui::MessageDlg("Apagar tudo?", ui::MsgIcon::Confirmation, ui::mbYes | ui::mbNo),
                ui::mrYes);
        },
        "unscripted message box: \"Apagar tudo?\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedModal strict;
            auto* form = app.CreateForm<ui::Form>();
            form->setObjectName("F_Aviso");
            form->setWindowTitle("Aviso");
            EXPECT_EQ(form->ShowModal(), ui::mrCancel);
        },
        "unscripted modal window F_Aviso: Aviso");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedModal strict;
            strict.ExpectMessage("Salvo.");
            ui::ShowMessage("Erro ao salvar.");
        },
        "message box \"Erro ao salvar.\" where \"Salvo.\" was expected");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedModal strict;
            strict.ExpectMessage("Salvo.");
        },
        "a scripted message box was never shown: \"Salvo.\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedModal strict;
            strict.OnNextModal();
        },
        "1 scripted modal window(s) never shown");
}

TEST(ScriptedModalLenient, AnswersWhatIsNotScriptedWithTheFirstButtonAndClosesWindows) {
    ui::Application app;
    ScriptedModal lenient{ScriptedModal::Lenient};
    EXPECT_EQ(ui::MessageDlg("Outra?", ui::MsgIcon::Confirmation, ui::mbYes | ui::mbNo), ui::mrYes);
    ui::ShowMessage("Pronto");
    auto* form = app.CreateForm<ui::Form>();
    EXPECT_EQ(form->ShowModal(), ui::mrCancel);
    lenient.AnswerNext(ui::mrNo); // left unused: no failure either
    EXPECT_EQ(lenient.messages.size(), 2u);
    EXPECT_EQ(lenient.modalWindows.size(), 1u);
}

TEST_F(ApplicationTest, ModalWindowReturnsTheResultItsHandlersSet) {
    auto* form = app.CreateForm<ThrowingForm>();
    form->onClick = [form] { form->SetModalResult(ui::mrOk); };
    modal.OnNextModal([](ui::Form& f) {
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.InModalState());
        static_cast<ThrowingForm&>(f).button->click();
        EXPECT_FALSE(f.isVisible()) << "a modal result closes the window";
    });
    EXPECT_EQ(form->ShowModal(), ui::mrOk);
    modal.OnNextModal();
    EXPECT_EQ(form->ShowModal(), ui::mrCancel) << "closing without a result cancels";
}

TEST_F(ApplicationTest, OwnedWindowsGoWithTheApplicationObject) {
    QPointer<ui::Form> kept;
    QPointer<ui::Form> freedEarly;
    {
        ui::Application local;
        kept = local.CreateForm<ui::Form>();
        freedEarly = local.CreateForm<ui::Form>();
        delete freedEarly.data();
        EXPECT_FALSE(kept.isNull());
    }
    EXPECT_TRUE(kept.isNull());
}

TEST(ScreenCursor, IsRestoredAlsoWhenTheWorkFails) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        ui::ScreenCursor hourglass;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw Exception("failed");
    } catch (const Exception&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
