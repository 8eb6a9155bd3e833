// The controls the windows need beyond Qt's own: the radio group, the masked
// date editor, the data-aware lookup combo box and the text field, driven by
// clicks, keys and focus changes.
#include "ScriptedModal.h"
#include "TimeZones.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Types.h"
#include "ui/Application.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/Edit.h"
#include "ui/Localizer.h"
#include "ui/RadioGroup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sqlite3.h>

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A window holding the controls under test, shown and active, with a plain
// field to move the focus to.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        layout = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(other);
    }
    template <class T>
    T* Add() {
        auto* control = new T(window.get());
        layout->addWidget(control);
        return control;
    }
    void Show() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (QApplication::activeWindow() != window.get())
            QApplication::setActiveWindow(window.get());
    }
    // Clicks the mark of a radio button, where it answers.
    static void ClickMark(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
    }

    ui::Application app;
    ScriptedModal modal;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* other = nullptr;
    QStringList events;
};

// ---------------------------------------------------------------------------
// Radio group

TEST_F(ControlTest, RadioGroupFillsItsColumnsTopToBottom) {
    auto* group = Add<ui::TRadioGroup>();
    group->SetItems({"a", "b", "c", "d", "e"});
    group->SetColumns(2);
    Show();
    // Three rows: a b c in the first column, d e in the second.
    EXPECT_EQ(group->Button(1)->x(), group->Button(0)->x());
    EXPECT_GT(group->Button(1)->y(), group->Button(0)->y());
    EXPECT_GT(group->Button(3)->x(), group->Button(2)->x());
    EXPECT_EQ(group->Button(3)->y(), group->Button(0)->y());
    EXPECT_EQ(group->Button(5), nullptr);
}

TEST_F(ControlTest, RadioGroupChangeRunsForCodeAndUsersClickOnlyForUsers) {
    auto* group = Add<ui::TRadioGroup>();
    group->SetItems({"Analítico", "Sintético"});
    group->SetItemIndex(0);
    group->OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, group);
        events << QStringLiteral("click %1").arg(group->ItemIndex());
    };
    group->Properties.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, group);
        events << QStringLiteral("change %1").arg(group->ItemIndex());
    };
    Show();

    group->SetItemIndex(1);
    group->SetItemIndex(1); // no change
    EXPECT_EQ(events, QStringList{"change 1"});
    EXPECT_TRUE(group->Button(1)->isChecked());

    events.clear();
    ClickMark(group->Button(0));
    ClickMark(group->Button(0)); // the chosen item again: a click, no change
    EXPECT_EQ(events, (QStringList{"change 0", "click 0", "click 0"}));

    events.clear();
    group->SetItemIndex(-1);
    EXPECT_EQ(events, QStringList{"change -1"});
    EXPECT_FALSE(group->Button(0)->isChecked() || group->Button(1)->isChecked());
}

TEST_F(ControlTest, RadioGroupKeepsAnIndexGivenBeforeItsItems) {
    auto* group = Add<ui::TRadioGroup>();
    group->SetItemIndex(1);
    group->SetItems({"Linha", "Pedido"});
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_TRUE(group->Button(1)->isChecked());
    group->SetItems({"só um"});
    EXPECT_EQ(group->ItemIndex(), -1);
}

TEST_F(ControlTest, RadioGroupHandlerFailureGoesToTheApplication) {
    QStringList shown;
    app.SetOnException([&](QObject*, const Exception& e) { shown << e.Message(); });
    auto* group = Add<ui::TRadioGroup>();
    group->SetItems({"a", "b"});
    group->Properties.OnChange = [](QObject*) { throw Exception(QStringLiteral("falhou")); };
    Show();
    ClickMark(group->Button(1));
    EXPECT_EQ(shown, QStringList{"falhou"}) << "a user's click is dispatched";
    EXPECT_THROW(group->SetItemIndex(0), Exception) << "a change by code reaches its caller";
}

// ---------------------------------------------------------------------------
// Date editor

class DateEditTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        saved = GlobalFormatSettings();
        GlobalFormatSettings() = FormatSettings::BrazilianPortuguese();
        GlobalFormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    }
    void TearDown() override {
        GlobalFormatSettings() = saved;
        ui::ControlLocalizer().Clear();
    }
    ui::TDateEdit* Editor(bool showTime = false) {
        auto* edit = Add<ui::TDateEdit>();
        edit->SetShowTime(showTime);
        edit->OnChange = [this, edit](QObject*) {
            events << QStringLiteral("change ") + (edit->IsEmpty() ? q("(vazio)") : edit->text());
        };
        edit->OnExit = [this](QObject*) { events << QStringLiteral("exit"); };
        return edit;
    }
    // Types the digits into the mask from its start, then leaves with Tab.
    void TypeDigits(ui::TDateEdit* edit, const char* digits) {
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->home(false);
        QTest::keyClicks(edit, q(digits));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    FormatSettings saved;
};

TEST_F(DateEditTest, MaskAndTextFollowTheFormatSettings) {
    ui::TDateEdit* date = Editor();
    ui::TDateEdit* stamp = Editor(true);
    EXPECT_EQ(date->inputMask(), q("99/99/9999;_"));
    EXPECT_EQ(stamp->inputMask(), q("99/99/9999 99:99:99;_"));
    date->SetDate(QDate(2024, 3, 5));
    stamp->SetDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(date->text(), q("05/03/2024"));
    EXPECT_EQ(stamp->text(), q("05/03/2024 14:07:09"));
    EXPECT_EQ(date->DateTime(), db::WallClock(QDate(2024, 3, 5))) << "no time part";

    GlobalFormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    GlobalFormatSettings().DateSeparator = QLatin1Char('-');
    ui::TDateEdit* other = Editor();
    other->SetDate(QDate(2024, 3, 5));
    EXPECT_EQ(other->inputMask(), q("9999-99-99;_"));
    EXPECT_EQ(other->text(), q("2024-03-05"));
}

TEST_F(DateEditTest, TypedDateCountsWhenTheFocusLeaves) {
    ui::TDateEdit* date = Editor();
    ui::TDateEdit* stamp = Editor(true);
    date->SetDate(QDate(2024, 3, 5));
    Show();
    events.clear();
    TypeDigits(date, "31032024");
    EXPECT_EQ(date->Date(), QDate(2024, 3, 31));
    EXPECT_EQ(events, (QStringList{"change 31/03/2024", "exit"}));

    TypeDigits(stamp, "01032024153000");
    EXPECT_EQ(stamp->DateTime(), db::WallClock(QDate(2024, 3, 1), QTime(15, 30)));

    events.clear();
    TypeDigits(date, ""); // nothing typed: the editor is empty
    EXPECT_TRUE(date->IsEmpty());
    EXPECT_FALSE(date->Date().isValid());
    EXPECT_EQ(events, (QStringList{"change (vazio)", "exit"}));
    EXPECT_TRUE(modal.messages.empty());
}

// A text that is not a date is not left behind: the message, the value kept,
// the focus back in the editor with the text as typed for the user to
// correct, and no exit; corrected, it is left as any date.
TEST_F(DateEditTest, TextThatIsNoDateKeepsTheFocusUntilCorrected) {
    ui::TDateEdit* date = Editor();
    ui::TDateEdit* stamp = Editor(true);
    date->SetDate(QDate(2024, 3, 5));
    stamp->SetDateTime(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    Show();
    const struct {
        ui::TDateEdit* editor;
        const char* digits;
        const char* shown;
    } cases[] = {
        {date, "31022024", "31/02/2024"},                 // no such day
        {date, "3103202", "31/03/202"},                   // a part left blank
        {date, "01132024", "01/13/2024"},                 // no such month
        {stamp, "05032024256000", "05/03/2024 25:60:00"}, // no such time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        const QDateTime before = c.editor->DateTime();
        c.editor->setFocus(Qt::MouseFocusReason); // the editor before it is left here
        events.clear();
        modal.ExpectMessage(q("Invalid date"));
        TypeDigits(c.editor, c.digits);
        ASSERT_EQ(modal.messages.size(), 1u);
        EXPECT_EQ(modal.messages[0].icon, ui::MsgIcon::Error);
        modal.messages.clear();
        EXPECT_EQ(c.editor->DateTime(), before) << "the value stays";
        EXPECT_EQ(c.editor->text(), q(c.shown)) << "the text stays as typed";
        EXPECT_TRUE(c.editor->hasFocus()) << "the focus came back";
        EXPECT_EQ(c.editor->selectedText(), c.editor->displayText()) << "all of it selected";
        EXPECT_TRUE(events.isEmpty()) << events.join(" | ").toStdString();
        // Put right before the next case leaves it.
        TypeDigits(c.editor, c.editor == date ? "05032024" : "05032024080000");
        EXPECT_EQ(c.editor->DateTime(), before);
    }

    events.clear();
    TypeDigits(date, "29022024");
    EXPECT_EQ(date->Date(), QDate(2024, 2, 29));
    EXPECT_EQ(events, (QStringList{"change 29/02/2024", "exit"}));
    EXPECT_FALSE(date->hasFocus());
    EXPECT_TRUE(modal.messages.empty());
}

TEST_F(DateEditTest, InvalidDateMessageComesFromTheLocalizer) {
    ui::TDateEdit* date = Editor();
    date->SetDate(QDate(2024, 3, 5));
    Show();
    ui::ControlLocalizer().LoadFromText(
        q("[Portuguese]\n[Spanish]\nDateEdit.InvalidDate=Fecha no válida\n"));
    ui::ControlLocalizer().SetLanguageIndex(1);
    ui::ControlLocalizer().SetActive(true);
    modal.ExpectMessage(q("Fecha no válida"));
    TypeDigits(date, "3103202"); // incomplete
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(date->Date(), QDate(2024, 3, 5));
}

TEST_F(DateEditTest, DropDownPicksTodayClearsOrTakesTheCalendarsDate) {
    ui::ControlLocalizer().LoadFromText(
        q("[Portuguese]\n[Spanish]\nDateEdit.Today=Hoy\nDateEdit.Clear=Borrar\n"));
    ui::ControlLocalizer().SetLanguageIndex(1);
    ui::ControlLocalizer().SetActive(true);
    ui::TDateEdit* date = Editor();
    date->SetDate(QDate(2024, 3, 5));
    Show();
    date->setFocus();
    events.clear();

    QTest::keyClick(date, Qt::Key_F4);
    ASSERT_NE(date->Popup(), nullptr);
    EXPECT_TRUE(date->Popup()->isVisible());
    EXPECT_EQ(date->TodayButton()->text(), q("Hoy"));
    EXPECT_EQ(date->ClearButton()->text(), q("Borrar"));
    EXPECT_EQ(date->Calendar()->selectedDate(), QDate(2024, 3, 5));
    QTest::mouseClick(date->TodayButton(), Qt::LeftButton);
    EXPECT_FALSE(date->Popup()->isVisible());
    EXPECT_EQ(date->Date(), QDate::currentDate());

    ui::ControlLocalizer().Clear(); // built-in texts again, at the next drop-down
    date->DropDown();
    EXPECT_EQ(date->TodayButton()->text(), q("Today"));
    QTest::mouseClick(date->ClearButton(), Qt::LeftButton);
    EXPECT_TRUE(date->IsEmpty());

    QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(date->Popup()->isVisible());
    date->Calendar()->setSelectedDate(QDate(2024, 2, 29));
    QTest::keyClick(date->Calendar()->findChild<QTableView*>(), Qt::Key_Return);
    EXPECT_EQ(date->Date(), QDate(2024, 2, 29));
    EXPECT_FALSE(date->Popup()->isVisible());
    EXPECT_EQ(events, (QStringList{"change " + DateToStr(QDate::currentDate()), "change (vazio)",
                                   "change 29/02/2024"}));
}

// The editor holds wall-clock times: a midnight that the local zone skips
// (2018-11-04 in America/Sao_Paulo) is still that day, set, typed or picked,
// and no zone moves a date or a time.
TEST_F(DateEditTest, DatesAreWallClockTimesInEveryZone) {
    ui::TDateEdit* date = Editor();
    ui::TDateEdit* stamp = Editor(true);
    Show();
    for (const char* zone : kTestTimeZones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);

        date->SetDate(QDate(2018, 11, 4));
        EXPECT_EQ(date->text(), q("04/11/2018"));
        EXPECT_EQ(date->Date(), QDate(2018, 11, 4));
        EXPECT_EQ(date->DateTime(), db::WallClock(QDate(2018, 11, 4)));

        stamp->SetDateTime(QDateTime(QDate(2018, 11, 4), QTime(0, 30))); // a local time
        EXPECT_EQ(stamp->text(), q("04/11/2018 00:30:00"));
        TypeDigits(stamp, "04112018000000");
        EXPECT_EQ(stamp->DateTime(), db::WallClock(QDate(2018, 11, 4), QTime(0, 0)));
        TypeDigits(stamp, "16022019233000"); // the hour that came twice
        EXPECT_EQ(stamp->DateTime(), db::WallClock(QDate(2019, 2, 16), QTime(23, 30)));

        date->SetDate(QDate(2024, 3, 5));
        TypeDigits(date, "04112018");
        EXPECT_EQ(date->Date(), QDate(2018, 11, 4));
        EXPECT_EQ(date->text(), q("04/11/2018"));

        date->DropDown();
        EXPECT_EQ(date->Calendar()->selectedDate(), QDate(2018, 11, 4));
        date->Calendar()->setSelectedDate(QDate(2018, 11, 3));
        date->Calendar()->setSelectedDate(QDate(2018, 11, 4));
        QTest::keyClick(date->Calendar()->findChild<QTableView*>(), Qt::Key_Return);
        EXPECT_EQ(date->DateTime(), db::WallClock(QDate(2018, 11, 4)));
        EXPECT_TRUE(modal.messages.empty());
    }
}

// ---------------------------------------------------------------------------
// Lookup combo box

class LookupTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("lista.db"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        QString sql = QStringLiteral("begin; create table empresa (codigo integer, nome text);");
        for (int i = 1; i <= 300; ++i)
            sql += QStringLiteral("insert into empresa values (%1, 'Empresa %1');").arg(i);
        sql += QStringLiteral("commit;");
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        database = std::make_unique<db::TDatabase>();
        database->SetDatabaseName(QStringLiteral("Lista"));
        database->SetDriverName(QStringLiteral("SQLITE"));
        database->Params().SetValue(QStringLiteral("SERVER NAME"), path);
        query = new db::TQuery(window.get());
        query->SetDatabaseName(QStringLiteral("Lista"));
        query->SQL().Add(QStringLiteral("select codigo, nome from empresa order by codigo"));
        source = new db::TDataSource(window.get());
        source->SetDataSet(query);

        combo = Add<ui::TDBLookupComboBox>();
        combo->SetKeyField(QStringLiteral("CODIGO"));
        combo->SetListField(QStringLiteral("NOME"));
        combo->SetListSource(source);
        combo->OnCloseUp = [this](QObject*) {
            events << QStringLiteral("close-up %1").arg(combo->KeyValue().toInt());
        };
    }
    void Pick(int row, Qt::Key key = Qt::Key_Return) {
        combo->setFocus();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        view->setCurrentIndex(view->model()->index(row, combo->modelColumn()));
        QTest::keyClick(view, key);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<db::TDatabase> database;
    db::TQuery* query = nullptr;
    db::TDataSource* source = nullptr;
    ui::TDBLookupComboBox* combo = nullptr;
};

TEST_F(LookupTest, KeyValuePositionsTheDatasetAndShowsItsRow) {
    combo->SetKeyValue(2); // before the dataset opens: kept
    query->Open();
    EXPECT_EQ(combo->count(), 300) << "the whole list";
    EXPECT_EQ(combo->Text(), q("Empresa 2"));
    EXPECT_EQ(query->RecNo(), 1) << "opening the list moves nothing";

    combo->SetKeyValue(250.0); // a key given as a float finds the whole number
    EXPECT_EQ(combo->Text(), q("Empresa 250"));
    EXPECT_EQ(query->RecNo(), 250);

    combo->SetKeyValue(9999); // no row has it
    EXPECT_EQ(combo->KeyValue().toInt(), 9999);
    EXPECT_TRUE(combo->Text().isEmpty());
    EXPECT_EQ(query->RecNo(), 250) << "the dataset stays where it was";

    combo->SetKeyValue(3);
    query->Close();
    query->Open();
    EXPECT_EQ(combo->Text(), q("Empresa 3")) << "a reopened list shows the key again";
    EXPECT_EQ(query->RecNo(), 1);
}

TEST_F(LookupTest, PickingARowChoosesItBeforeTheCloseUp) {
    query->Open();
    combo->SetKeyValue(1);
    Show();
    Pick(4);
    EXPECT_EQ(combo->KeyValue().toInt(), 5);
    EXPECT_EQ(query->FieldByName(QStringLiteral("CODIGO")).AsInteger(), 5);
    EXPECT_EQ(events, QStringList{"close-up 5"});

    events.clear();
    Pick(9, Qt::Key_Escape); // closed without a pick
    EXPECT_EQ(combo->KeyValue().toInt(), 5);
    EXPECT_EQ(query->RecNo(), 5);
    EXPECT_EQ(events, QStringList{"close-up 5"});

    events.clear();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down); // the closed list: the next row, no close-up
    EXPECT_EQ(combo->KeyValue().toInt(), 6);
    EXPECT_EQ(query->RecNo(), 6);
    EXPECT_TRUE(events.isEmpty());
}

// ---------------------------------------------------------------------------
// Text field

TEST_F(ControlTest, EditSeesKeysFirstAndReportsLeaving) {
    auto* edit = Add<ui::TEdit>();
    edit->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers) {
        events << QStringLiteral("key %1").arg(key);
        if (key == Qt::Key_X)
            key = 0; // swallowed
    };
    edit->OnChange = [this, edit](QObject*) { events << QStringLiteral("change ") + edit->Text(); };
    edit->OnExit = [this](QObject*) { events << QStringLiteral("exit"); };
    Show();
    edit->setFocus();
    QTest::keyClicks(edit, "axb");
    EXPECT_EQ(edit->Text(), q("ab"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(events, (QStringList{QStringLiteral("key %1").arg(Qt::Key_A), "change a",
                                   QStringLiteral("key %1").arg(Qt::Key_X),
                                   QStringLiteral("key %1").arg(Qt::Key_B), "change ab", "exit"}));
}

} // namespace
