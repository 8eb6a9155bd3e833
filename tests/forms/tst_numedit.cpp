#include "FormsTest.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "forms/NumEdit.h"
#include "ui/Form.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// A numeric field with a plain edit after it, in an active window without key
// preview; the numeric field has the focus.
class NumEditTest : public WidgetTest {
protected:
    ui::Form* form = nullptr;
    TNumEdit* edit = nullptr;
    QLineEdit* next = nullptr;
    int exits = 0;

    void SetUp() override {
        form = app.CreateForm<ui::Form>();
        auto* layout = new QVBoxLayout(form);
        edit = new TNumEdit(form);
        next = new QLineEdit(form);
        layout->addWidget(edit);
        layout->addWidget(next);
        form->resize(220, 90);
        edit->OnExit = [this](QObject* sender) {
            EXPECT_EQ(sender, edit);
            ++exits;
        };
        ShowActive(form);
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
    }

    // The field holds text, the caret stands at caret, nothing is selected.
    void Prepare(const QString& text, int caret) {
        edit->setText(text);
        edit->setCursorPosition(caret);
    }
    void Type(const QString& keys) { QTest::keyClicks(edit, keys); }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(edit, key, mods);
    }
    void Leave() { QTest::keyClick(edit, Qt::Key_Tab); }
    void ComeBack() { QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier); }
};

TEST_F(NumEditTest, TypedDecimalIsCompletedWhenShownAndWhenEnteredAgain) {
    for (const char* separatorKey : {".", ","}) {
        SCOPED_TRACE(separatorKey);
        edit->selectAll();
        Type(QStringLiteral("12") + QLatin1String(separatorKey) + QStringLiteral("5"));
        EXPECT_EQ(edit->text(), "12,5");
        Leave();
        ASSERT_TRUE(next->hasFocus());
        EXPECT_EQ(edit->DisplayText(), "12,50") << "what the unfocused field shows";
        ComeBack();
        ASSERT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->text(), "12,50");
        EXPECT_EQ(edit->selectedText(), "12,50");
    }
    EXPECT_EQ(beeps.Count(), 0);
}

TEST_F(NumEditTest, FullDecimalsRefuseAtTheEndAndPushOutInside) {
    Prepare("12,34", 5);
    Type("9");
    EXPECT_EQ(edit->text(), "12,34");
    EXPECT_EQ(beeps.Count(), 1);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "12,3") << "Backspace always passes";

    Prepare("12,34", 3);
    Type("5");
    EXPECT_EQ(edit->text(), "12,53");
    EXPECT_EQ(edit->cursorPosition(), 4);

    Prepare("12,34", 3);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "1234") << "Backspace right after the separator deletes only it";
    EXPECT_EQ(beeps.Count(), 1);
}

TEST_F(NumEditTest, MinusTogglesTheSignKeepingTheCaretOnItsDigit) {
    struct Case {
        const char* text;
        int caret;
        const char* expected;
        int expectedCaret;
    };
    const Case cases[] = {
        {"150", 1, "-150", 2},     {"-150", 2, "150", 1},     {"150", 3, "-150", 4},
        {"12,50", 0, "-12,50", 1}, {"-12,50", 0, "12,50", 0}, {"0,00", 2, "0,00", 2},
        {"", 0, "-", 1}, // an empty text counts as all selected: the sign starts a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Prepare(c.text, c.caret);
        Type("-");
        EXPECT_EQ(edit->text(), c.expected);
        EXPECT_EQ(edit->cursorPosition(), c.expectedCaret);
    }
    edit->setText("150");
    edit->selectAll();
    Type("-7");
    EXPECT_EQ(edit->text(), "-7") << "with all selected the sign replaces the text";
    EXPECT_EQ(edit->Value(), -7);
    EXPECT_EQ(beeps.Count(), 0);
}

TEST_F(NumEditTest, NothingIsTypedInFrontOfTheMinusSign) {
    Prepare("-150", 0);
    Type("5");
    Press(Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "-150");
    EXPECT_EQ(beeps.Count(), 2);
    Type("-");
    EXPECT_EQ(edit->text(), "150") << "the minus key still changes the sign";
}

TEST_F(NumEditTest, SeparatorJumpsBehindTheExistingOneOrCutsToTheDecimals) {
    Prepare("12,34", 1);
    Type(".");
    EXPECT_EQ(edit->text(), "12,34");
    EXPECT_EQ(edit->cursorPosition(), 3);

    Prepare("12345", 2);
    Type(",");
    EXPECT_EQ(edit->text(), "12,34") << "at most Decimals digits stay behind a new separator";
    EXPECT_EQ(edit->cursorPosition(), 3);

    edit->SetDecimals(3);
    Prepare("12345", 1);
    Type(",");
    EXPECT_EQ(edit->text(), "1,234");
    EXPECT_EQ(beeps.Count(), 0);

    edit->SetDecimals(0);
    Prepare("12", 2);
    Type(",");
    Type(".");
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(beeps.Count(), 2) << "no separator without decimals";
}

TEST_F(NumEditTest, KeysThatAreNoPartOfANumberBeepAndAreRefused) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* name;
    };
    const Key refused[] = {
        {Qt::Key_A, Qt::NoModifier, "a"},           {Qt::Key_Z, Qt::ShiftModifier, "Z"},
        {Qt::Key_Space, Qt::NoModifier, "space"},   {Qt::Key_Plus, Qt::NoModifier, "+"},
        {Qt::Key_Slash, Qt::NoModifier, "/"},       {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"}, {Qt::Key_Return, Qt::NoModifier, "Enter"},
    };
    int expectedBeeps = 0;
    for (const Key& k : refused) {
        SCOPED_TRACE(k.name);
        Prepare("12", 1);
        Press(k.key, k.mods);
        EXPECT_EQ(edit->text(), "12");
        EXPECT_EQ(beeps.Count(), ++expectedBeeps);
    }
    // Keys that type nothing are the edit's own.
    Prepare("12", 1);
    Press(Qt::Key_Delete);
    Press(Qt::Key_Home);
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_EQ(beeps.Count(), expectedBeeps);
}

TEST_F(NumEditTest, CopyAndCutNeverPushADecimalOut) {
    Prepare("12,34", 4);
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12,34");
    EXPECT_EQ(beeps.Count(), 0);
}

TEST_F(NumEditTest, KeyPressHandlerSeesTheKeyFirstAndMayChangeOrSwallowIt) {
    edit->OnKeyPress = [](QObject*, QChar& key) {
        if (key == QLatin1Char('x'))
            key = QLatin1Char('7');
        else if (key == QLatin1Char('9'))
            key = QChar();
    };
    Prepare("1", 1);
    Type("x9");
    EXPECT_EQ(edit->text(), "17");
    EXPECT_EQ(beeps.Count(), 0);
}

TEST_F(NumEditTest, ParsingKeepsDigitsAndTheFirstSeparatorOnly) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0},     {"abc", 0},       {"1.234,56", 1234.56}, {"1,2,3", 1.23},
        {",5", 0.5}, {"-12,5", -12.5}, {"1-2", 12},           {" -5", 5},
        {"-", 0},    {"12,50", 12.5},  {"R$ 1.000", 1000},    {"-0,00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(TNumEdit::ParseNumber(QString::fromUtf8(c.text)), c.value);
    }
}

TEST_F(NumEditTest, PastedTextIsTakenAsItIsAndReadByTheParsingRule) {
    const struct {
        const char* clipboard;
        double value;
    } cases[] = {{"abc", 0}, {"1.234,56", 1234.56}, {"1,2,3", 1.23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        Prepare("", 0);
        Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), c.clipboard);
        EXPECT_DOUBLE_EQ(edit->Value(), c.value);
    }
    EXPECT_EQ(beeps.Count(), 0);
}

TEST_F(NumEditTest, ValueIsWrittenWithTheDecimalsAndShownWithSeparators) {
    int changes = 0;
    edit->OnChange = [&](QObject*) { ++changes; };
    edit->SetValue(1234.5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->text(), "1234,50");
    EXPECT_EQ(edit->selectedText(), "1234,50") << "a focused field selects what is written";
    EXPECT_EQ(edit->DisplayText(), "1.234,50");
    edit->SetShowSeparator(false);
    EXPECT_EQ(edit->DisplayText(), "1234,50");
    edit->SetDecimals(3);
    EXPECT_EQ(edit->text(), "1234,500") << "the text follows the decimals";
    edit->SetDecimals(0);
    EXPECT_EQ(edit->text(), "1235");
    edit->SetValue(-0.25);
    EXPECT_EQ(edit->text(), "0") << "no sign on a value that rounds to nothing";
    edit->SetDecimals(2);
    edit->SetValue(-1234567.891);
    EXPECT_EQ(edit->text(), "-1234567,89");
    edit->SetShowSeparator(true);
    EXPECT_EQ(edit->DisplayText(), "-1.234.567,89");

    edit->setObjectName("nEdit1");
    edit->setText("nEdit1");
    EXPECT_EQ(edit->Value(), 0) << "a fresh edit's text is its name";
}

// The separators are the user's locale's; a comma and a dot both type its
// decimal separator, so a value is typed the same way under every locale.
TEST_F(NumEditTest, SeparatorsFollowTheUsersLocale) {
    const FormatSettings saved = GlobalFormatSettings();
    const struct {
        const char* locale;
        const char* text;    // 18986.798 as written in the field
        const char* display; // and as shown without the focus
    } cases[] = {{"pt_BR", "18986,798", "18.986,798"},
                 {"es_ES", "18986,798", "18.986,798"},
                 {"en_US", "18986.798", "18,986.798"},
                 {"C", "18986.798", "18,986.798"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        GlobalFormatSettings() = FormatSettings::FromLocale(QLocale(QString::fromUtf8(c.locale)));
        edit->SetDecimals(3);
        edit->SetValue(18986.798);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(edit->DisplayText(), QString::fromUtf8(c.display));
        for (const char* typed : {"12.5", "12,5"}) {
            edit->selectAll();
            Type(QString::fromUtf8(typed));
            EXPECT_DOUBLE_EQ(edit->Value(), 12.5) << typed;
        }
    }
    GlobalFormatSettings() = saved;
}

TEST_F(NumEditTest, RangeCheckOnLeavingKeepsTheFocusAndSkipsOnExit) {
    struct Case {
        double min, max;
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {1, 10, "11", true}, {1, 10, "0", true},      {1, 10, "10", false},   {1, 10, "1", false},
        {5, 0, "7", true},   {0, 0, "999999", false}, {-10, -1, "-5", false}, {-10, -1, "5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.min) + ".." +
                     std::to_string(c.max));
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        edit->SetMinValue(c.min);
        edit->SetMaxValue(c.max);
        edit->setText(c.text);
        const int beepsBefore = beeps.Count();
        const int exitsBefore = exits;
        Leave();
        if (c.refused) {
            EXPECT_TRUE(edit->hasFocus());
            EXPECT_EQ(edit->selectedText(), edit->text());
            EXPECT_EQ(beeps.Count(), beepsBefore + 1);
            EXPECT_EQ(exits, exitsBefore);
        } else {
            EXPECT_TRUE(next->hasFocus());
            EXPECT_EQ(beeps.Count(), beepsBefore);
            EXPECT_EQ(exits, exitsBefore + 1);
        }
    }
}

TEST_F(NumEditTest, OutOfRangeHandlerReplacesTheBeepAndCannotLoseTheFocus) {
    edit->SetMinValue(1);
    edit->SetMaxValue(10);
    int calls = 0;
    edit->OnOutOfRange = [&](QObject* sender) {
        EXPECT_EQ(sender, edit);
        ++calls;
        ui::ShowMessage("Valor fora da faixa");
        Abort();
    };
    edit->setText("11");
    modal.ExpectMessage("Valor fora da faixa");
    Leave();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(beeps.Count(), 0);
    EXPECT_TRUE(edit->hasFocus()) << "the handler failed, the range is still wrong";
    EXPECT_EQ(exits, 0);
    ASSERT_EQ(modal.messages.size(), 1u) << "the silent abort adds no message of its own";
}

TEST_F(NumEditTest, WindowLosingTheActivationIsNoExit) {
    edit->SetMinValue(1);
    edit->SetMaxValue(10);
    edit->setText("11");
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(beeps.Count(), 0);
    EXPECT_EQ(exits, 0);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &in);
    EXPECT_EQ(edit->text(), "11") << "regaining the activation is no entry either";
    Leave();
    EXPECT_EQ(beeps.Count(), 1) << "the field is still entered and checks on leaving";
}

TEST_F(NumEditTest, EnteringRewritesTheValueRunsOnEnterAndSelectsAll) {
    int enters = 0;
    edit->OnEnter = [&](QObject*) {
        ++enters;
        EXPECT_EQ(edit->text(), "12,50") << "OnEnter sees the rewritten text";
    };
    next->setFocus();
    edit->setText("12,5");
    edit->setFocus();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(edit->selectedText(), "12,50");
}

TEST_F(NumEditTest, FirstFieldOfAWindowBeingShownIsEntered) {
    auto* other = app.CreateForm<ui::Form>();
    auto* first = new TNumEdit(other);
    first->setText("7");
    int enters = 0;
    first->OnEnter = [&](QObject*) { ++enters; };
    ShowActive(other);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(first->text(), "7,00");
    EXPECT_EQ(first->selectedText(), "7,00");

    other->hide();
    ShowActive(other);
    EXPECT_EQ(enters, 2) << "shown again, the window enters its field again";
}

TEST_F(NumEditTest, ClickThatGivesTheFocusSelectsAllClickInsideTheFieldPlacesTheCaret) {
    edit->setText("12345,00");
    next->setFocus();
    const QPoint inside(edit->width() / 2, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "12345,00");
    QTest::mouseClick(edit, Qt::LeftButton, {}, inside);
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditTest, FieldTakesNoMoreCharactersThanItShows) {
    edit->setFixedWidth(50);
    Prepare("", 0);
    Type("1234567890123456");
    const QString text = edit->text();
    EXPECT_LT(text.size(), 16);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_LT(edit->fontMetrics().horizontalAdvance(text), edit->width());
}

// A paste is held to the visible width like typing, whichever way it comes
// (Ctrl+V, Shift+Insert, the context menu): one that would not fit is refused
// whole, one that fits goes in.
TEST_F(NumEditTest, PasteThatDoesNotFitIsRefused) {
    edit->setFixedWidth(50);
    const std::function<void()> pastes[] = {
        [&] { Press(Qt::Key_V, Qt::ControlModifier); },
        [&] { Press(Qt::Key_Insert, Qt::ShiftModifier); },
        [&] {
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                        edit->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(edit, &menuEvent);
            QMenu* menu = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                    menu = m;
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions())
                if (a->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste")))
                    a->trigger();
            menu->close();
        },
    };
    for (std::size_t way = 0; way < std::size(pastes); ++way) {
        SCOPED_TRACE(way);
        Prepare("12", 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("12345678901234567890"));
        const int beepsBefore = beeps.Count();
        pastes[way]();
        EXPECT_EQ(edit->text(), "12");
        EXPECT_EQ(edit->cursorPosition(), 2);
        EXPECT_EQ(beeps.Count(), beepsBefore + 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("3"));
        pastes[way]();
        EXPECT_EQ(edit->text(), "123");
    }
}

// A field held to a code's shape (at most so many digits, no sign) refuses
// what would break it however it comes in: typed (with a beep), pasted with
// the keys or the context menu. With decimals, the digits before the
// separator are the ones counted; without the limits the field takes any text
// again.
TEST_F(NumEditTest, FieldHeldToACodesShapeRefusesWhatBreaksIt) {
    edit->SetDecimals(0);
    edit->SetSigned(false);
    edit->SetMaxDigits(4);
    edit->selectAll();
    Type("123456");
    EXPECT_EQ(edit->text(), "1234");
    EXPECT_EQ(beeps.Count(), 2);
    for (const int at : {0, 2, 4}) {
        edit->setCursorPosition(at);
        Press(Qt::Key_Minus);
        EXPECT_EQ(edit->text(), "1234");
    }
    EXPECT_EQ(beeps.Count(), 5);

    const std::function<void()> pastes[] = {
        [&] { Press(Qt::Key_V, Qt::ControlModifier); },
        [&] { Press(Qt::Key_Insert, Qt::ShiftModifier); },
        [&] {
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                        edit->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(edit, &menuEvent);
            QMenu* menu = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                    menu = m;
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions())
                if (a->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste")))
                    a->trigger();
            menu->close();
        },
    };
    const struct {
        const char* pasted;
        bool taken;
    } cases[] = {{"9876", true}, {"42", true},  {"12345", false}, {"-5", false},
                 {"1a", false},  {" 1", false}, {"1,5", false}};
    for (std::size_t way = 0; way < std::size(pastes); ++way) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(way) + ": " + c.pasted);
            Prepare("7", 1);
            edit->selectAll();
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
            pastes[way]();
            EXPECT_EQ(edit->text(), c.taken ? QString::fromUtf8(c.pasted) : QStringLiteral("7"));
        }
    }

    edit->SetSigned(true);
    edit->SetDecimals(2);
    edit->SetMaxDigits(3);
    edit->selectAll();
    Type("-123,45");
    EXPECT_EQ(edit->text(), "-123,45");
    EXPECT_EQ(edit->Value(), -123.45);
    Prepare("", 0);
    Type("1234");
    EXPECT_EQ(edit->text(), "123");

    edit->SetMaxDigits(0);
    Prepare("", 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "abc") << "unrestricted, a paste is taken as it is";
}

TEST_F(NumEditTest, ReadOnlyFieldIsNotChangedByTheSignOrSeparatorKeys) {
    edit->setReadOnly(true);
    Prepare("12345", 2);
    Type("-,5");
    EXPECT_EQ(edit->text(), "12345");
}

// Where the unfocused field paints its value: columns of dark pixels.
struct Ink {
    int left = -1, right = -1;
    bool any() const { return left >= 0; }
};
Ink inkOf(QWidget* widget, int darkerThan) {
    const QImage image = widget->grab().toImage();
    Ink ink;
    // Leave the frame out: a few pixels on each side.
    for (int x = 3; x < image.width() - 3; ++x)
        for (int y = 3; y < image.height() - 3; ++y)
            if (qGray(image.pixel(x, y)) < darkerThan) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

TEST_F(NumEditTest, UnfocusedValueIsPaintedInItsAlignmentWhereTheEditPutsItsText) {
    // A plain edit of the same size showing the same text: the field's value
    // must not move when the field takes the focus.
    auto* reference = new QLineEdit(form);
    form->layout()->addWidget(reference);
    edit->setFixedSize(180, 24);
    reference->setFixedSize(180, 24);
    edit->SetValue(42);
    next->setFocus();
    reference->setText(edit->DisplayText());
    const struct {
        TAlignment alignment;
        Qt::Alignment qt;
        const char* name;
    } cases[] = {{TAlignment::taLeftJustify, Qt::AlignLeft, "left"},
                 {TAlignment::taRightJustify, Qt::AlignRight, "right"},
                 {TAlignment::taCenter, Qt::AlignHCenter, "centre"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetAlignment(c.alignment);
        reference->setAlignment(c.qt | Qt::AlignVCenter);
        const Ink ink = inkOf(edit, 90);
        const Ink expected = inkOf(reference, 90);
        ASSERT_TRUE(ink.any());
        EXPECT_EQ(ink.left, expected.left);
        EXPECT_EQ(ink.right, expected.right);
        const int leftRoom = ink.left;
        const int rightRoom = edit->width() - 1 - ink.right;
        switch (c.alignment) {
        case TAlignment::taLeftJustify:
            EXPECT_LT(leftRoom, 8);
            break;
        case TAlignment::taRightJustify:
            EXPECT_LT(rightRoom, 8);
            break;
        case TAlignment::taCenter:
            EXPECT_NEAR(leftRoom, rightRoom, 3);
            break;
        }
    }
}

TEST_F(NumEditTest, DisabledFieldPaintsItsValueGrey) {
    edit->SetValue(42);
    next->setFocus();
    ASSERT_TRUE(inkOf(edit, 90).any());
    edit->setEnabled(false);
    EXPECT_FALSE(inkOf(edit, 90).any()) << "no black text";
    EXPECT_TRUE(inkOf(edit, 200).any()) << "but grey text";
}

} // namespace
