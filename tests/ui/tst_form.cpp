#include "ScriptedModal.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Keys.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(KeyChar, IsTheCharacterAKeyPressTypes) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
        char16_t expected; // 0: types nothing
    };
    const Case cases[] = {
        {Qt::Key_5, Qt::NoModifier, "5", u'5'},
        {Qt::Key_A, Qt::ShiftModifier, "A", u'A'},
        {Qt::Key_Comma, Qt::KeypadModifier, ",", u','},
        {Qt::Key_Return, Qt::NoModifier, "\r", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
        {Qt::Key_C, Qt::ControlModifier, "", 3},
        {Qt::Key_V, Qt::ControlModifier, "", 22},
        {Qt::Key_X, Qt::ControlModifier, "", 24},
        {Qt::Key_Insert, Qt::ShiftModifier, "", 22},
        {Qt::Key_A, Qt::ControlModifier, "", 1},
        {Qt::Key_Z, Qt::ControlModifier, "", 26},
        {Qt::Key_Left, Qt::NoModifier, "", 0},
        {Qt::Key_Delete, Qt::NoModifier, "", 0},
        {Qt::Key_F3, Qt::NoModifier, "", 0},
        {Qt::Key_Shift, Qt::ShiftModifier, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, QString::fromLatin1(c.text));
        EXPECT_EQ(ui::KeyChar(event), QChar(c.expected));
    }
}

// A window that logs what its key preview sees and can swallow or replace keys.
class PreviewForm : public ui::Form {
public:
    QLineEdit* edit = new QLineEdit(this);
    QLineEdit* other = new QLineEdit(this);
    std::vector<int> downs;
    std::vector<QChar> presses;
    std::function<void(int&)> onDown;
    std::function<void(QChar&)> onPress;
    int created = 0;
    int loadedBeforeCreate = -1;
    int loaded = 0;

    PreviewForm() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(other);
        SetKeyPreview(true);
    }

protected:
    void Loaded() override { ++loaded; }
    void FormCreate() override {
        loadedBeforeCreate = loaded;
        ++created;
    }
    void FormKeyDown(int& key, Qt::KeyboardModifiers) override {
        downs.push_back(key);
        if (onDown)
            onDown(key);
    }
    void FormKeyPress(QChar& key) override {
        presses.push_back(key);
        if (onPress)
            onPress(key);
    }
};

class FormTest : public ::testing::Test {
protected:
    ui::Application app;
    ScriptedModal modal;
    PreviewForm* form = nullptr;
    void SetUp() override {
        form = app.CreateForm<PreviewForm>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->edit->setFocus();
    }
};

TEST_F(FormTest, WindowSeesEachKeyOnceBeforeTheControl) {
    QTest::keyClicks(form->edit, "ab");
    QTest::keyClick(form->edit, Qt::Key_F5); // the edit ignores it, so it travels to the window
    EXPECT_EQ(form->downs, (std::vector<int>{Qt::Key_A, Qt::Key_B, Qt::Key_F5}));
    EXPECT_EQ(form->presses, (std::vector<QChar>{u'a', u'b'}));
    EXPECT_EQ(form->edit->text(), "ab");
}

TEST_F(FormTest, WindowCanSwallowOrReplaceAKey) {
    form->onDown = [](int& key) {
        if (key == Qt::Key_X)
            key = 0;
    };
    form->onPress = [](QChar& key) {
        if (key == u'a')
            key = u'b';
        else if (key == u'c')
            key = QChar();
    };
    QTest::keyClicks(form->edit, "axcd");
    EXPECT_EQ(form->edit->text(), "bd");
}

TEST_F(FormTest, FailingKeyHandlerEndsTheKeyAndReachesTheApplication) {
    QString seen;
    app.SetOnException([&](QObject*, const Exception& e) { seen = e.Message(); });
    form->onPress = [](QChar&) { throw Exception("tecla inválida"); };
    QTest::keyClick(form->edit, Qt::Key_1);
    EXPECT_EQ(seen, "tecla inválida");
    EXPECT_TRUE(form->edit->text().isEmpty());
}

TEST_F(FormTest, WithoutKeyPreviewTheWindowSeesNothing) {
    form->SetKeyPreview(false);
    QTest::keyClicks(form->edit, "a");
    EXPECT_TRUE(form->downs.empty());
    EXPECT_EQ(form->edit->text(), "a");
}

TEST_F(FormTest, ActiveControlIsClearedWithTheExitAtOnce) {
    ASSERT_EQ(form->ActiveControl(), form->edit);
    struct FocusOutSpy : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            seen = seen || event->type() == QEvent::FocusOut;
            return false;
        }
    } spy;
    form->edit->installEventFilter(&spy);
    form->SetActiveControl(nullptr);
    EXPECT_TRUE(spy.seen) << "the focus-out ran before SetActiveControl returned";
    form->edit->removeEventFilter(&spy);
    EXPECT_EQ(form->ActiveControl(), nullptr);
    form->SelectNextControl();
    EXPECT_EQ(form->ActiveControl(), form->edit);
    form->SelectNextControl();
    EXPECT_EQ(form->ActiveControl(), form->other);
}

TEST_F(FormTest, CreationHandlerRunsOnceAfterTheComponentsAreLoaded) {
    EXPECT_EQ(form->created, 1);
    EXPECT_EQ(form->loadedBeforeCreate, 1);
    form->AfterConstruction();
    EXPECT_EQ(form->created, 1);

    auto* own = ui::NewForm<PreviewForm>();
    EXPECT_EQ(own->created, 1);
    delete own;

    auto* plain = new PreviewForm;
    EXPECT_EQ(plain->created, 0);
    plain->show();
    EXPECT_EQ(plain->created, 1) << "a window built with new completes on its first show";
    delete plain;
}

// A message box is titled with what the caller gives, else with the caption
// of the window the user is in, else with the product's name: never with a
// word of its own ("Error") or the program file's name.
TEST(MessageBoxTitle, IsTheCallersTheWindowsOrTheProducts) {
    ui::Application app;
    ui::SetProductName(QStringLiteral("Expedição"));
    ui::MessageRequest request;
    request.text = QStringLiteral("Atenção!");
    request.icon = ui::MsgIcon::Error;

    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(ui::MessageBoxTitle(request), QStringLiteral("Expedição"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Relatório de Expedição"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::setActiveWindow(&window);
    for (const ui::MsgIcon icon : {ui::MsgIcon::Error, ui::MsgIcon::Warning, ui::MsgIcon::None}) {
        request.icon = icon;
        EXPECT_EQ(ui::MessageBoxTitle(request), QStringLiteral("Relatório de Expedição"));
    }
    request.caption = QStringLiteral("Impressão");
    EXPECT_EQ(ui::MessageBoxTitle(request), QStringLiteral("Impressão"));
    ui::SetProductName({});
}

} // namespace
