#include "FormsTest.h"
#include "forms/C_Form5.h"
#include "forms/C_Print_Form5.h"
#include "forms/NumEdit.h"
#include "ui/DBGrid.h"
#include "ui/GridView.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The controls every Enter test needs, in tab order: a plain edit, a numeric
// edit, a memo, a data grid of three columns, a grid view and a check box.
struct Fields {
    QLineEdit* edit;
    TNumEdit* number;
    QPlainTextEdit* memo;
    ui::TDBGrid* grid;
    ui::TGridView* gridView;
    QCheckBox* check;
    QStandardItemModel* model;

    explicit Fields(QWidget* client) {
        auto* layout = new QVBoxLayout(client);
        edit = new QLineEdit(client);
        number = new TNumEdit(client);
        memo = new QPlainTextEdit(client);
        grid = new ui::TDBGrid(client);
        gridView = new ui::TGridView(client);
        check = new QCheckBox(QStringLiteral("Romaneio"), client);
        model = new QStandardItemModel(2, 3, client);
        grid->SetDataSource(model);
        gridView->setModel(model);
        for (QWidget* w :
             std::initializer_list<QWidget*>{edit, number, memo, grid, gridView, check})
            layout->addWidget(w);
    }
};

template <class Window>
class EnterKeyTest : public WidgetTest {
protected:
    Window* window = nullptr;
    Fields* fields = nullptr;
    void SetUp() override {
        window = app.CreateForm<Window>();
        fields = new Fields(window->ClientArea());
        window->SetClientSize(420, 560);
        ShowActive(window);
    }
    ~EnterKeyTest() override { delete fields; }
    void Enter(QWidget* control) { QTest::keyClick(control, Qt::Key_Return); }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    // Whether Enter in the grid view's cells stays with the grid view.
    static constexpr bool kGridViewKeepsEnter = std::is_base_of_v<TF_Single_Form5, Window>;
};

using Windows = ::testing::Types<TF_Single_Form5, TF_Print_Form5>;
TYPED_TEST_SUITE(EnterKeyTest, Windows);

TYPED_TEST(EnterKeyTest, MovesToTheNextFieldFromEditsWithoutTypingIt) {
    Fields& f = *this->fields;
    f.edit->setFocus();
    f.edit->setText("abc");
    this->Enter(f.edit);
    EXPECT_EQ(this->Focus(), f.number);
    EXPECT_EQ(f.edit->text(), "abc");
    this->Enter(f.number);
    EXPECT_EQ(this->Focus(), f.memo);
    EXPECT_EQ(this->beeps.Count(), 0) << "the numeric field never sees the key";

    f.check->setFocus();
    this->Enter(f.check);
    EXPECT_EQ(this->Focus(), f.edit) << "after the last field the first one";
}

TYPED_TEST(EnterKeyTest, WithoutActiveControlGoesToTheFirstField) {
    this->window->SetActiveControl(nullptr);
    ASSERT_EQ(this->window->ActiveControl(), nullptr);
    this->Enter(this->window);
    EXPECT_EQ(this->Focus(), this->fields->edit);
}

TYPED_TEST(EnterKeyTest, MultiLineTextGetsTheLineBreak) {
    Fields& f = *this->fields;
    f.memo->setFocus();
    QTest::keyClicks(f.memo, "um");
    this->Enter(f.memo);
    QTest::keyClicks(f.memo, "dois");
    EXPECT_EQ(f.memo->toPlainText(), "um\ndois");
    EXPECT_EQ(this->Focus(), f.memo);
}

TYPED_TEST(EnterKeyTest, DataGridCyclesItsColumnsAndStillGetsTheKey) {
    Fields& f = *this->fields;
    f.grid->setFocus();
    f.grid->setCurrentIndex(f.model->index(1, 0));
    QSignalSpy activated(f.grid, &QAbstractItemView::activated);
    this->Enter(f.grid);
    EXPECT_EQ(f.grid->currentIndex().column(), 1);
    this->Enter(f.grid);
    EXPECT_EQ(f.grid->currentIndex().column(), 2);
    this->Enter(f.grid);
    EXPECT_EQ(f.grid->currentIndex().column(), 0) << "the first after the last";
    EXPECT_EQ(f.grid->currentIndex().row(), 1) << "on the same row";
    EXPECT_EQ(this->Focus(), f.grid);
    EXPECT_EQ(activated.count(), 3) << "the grid handles the key too";

    f.grid->setColumnHidden(1, true);
    this->Enter(f.grid);
    EXPECT_EQ(f.grid->currentIndex().column(), 2) << "hidden columns are no columns of the grid";

    f.model->setRowCount(0);
    ASSERT_EQ(f.grid->SelectedIndex(), 1);
    this->Enter(f.grid);
    EXPECT_EQ(f.grid->SelectedIndex(), 0) << "a grid without rows still has a selected column";
    this->Enter(f.grid);
    EXPECT_EQ(f.grid->SelectedIndex(), 1);
}

TYPED_TEST(EnterKeyTest, GridViewKeepsTheKeyOnlyInTheSingleWindow) {
    Fields& f = *this->fields;
    f.gridView->setFocus();
    this->Enter(f.gridView);
    if (this->kGridViewKeepsEnter)
        EXPECT_EQ(this->Focus(), f.gridView);
    else
        EXPECT_EQ(this->Focus(), f.check);
}

TYPED_TEST(EnterKeyTest, OtherKeysReachTheFieldUnchanged) {
    Fields& f = *this->fields;
    f.edit->setFocus();
    QTest::keyClicks(f.edit, "x1");
    EXPECT_EQ(f.edit->text(), "x1");
    EXPECT_EQ(this->Focus(), f.edit);
}

// A window that records what its close button does.
class ClosingWindow : public TF_Single_Form5 {
public:
    int sairClicks = 0;
    void B_SairClick(QObject* Sender) override {
        ++sairClicks;
        EXPECT_EQ(Sender, B_Sair);
        TF_Single_Form5::B_SairClick(Sender);
    }
};

class SingleFormTest : public WidgetTest {};

TEST_F(SingleFormTest, EscInAnyControlClosesThroughTheCloseButton) {
    auto* window = app.CreateForm<ClosingWindow>();
    Fields fields(window->ClientArea());
    for (QWidget* control : std::initializer_list<QWidget*>{fields.edit, fields.number, fields.memo,
                                                            fields.grid, fields.check}) {
        SCOPED_TRACE(control->metaObject()->className());
        ShowActive(window);
        control->setFocus();
        const int before = window->sairClicks;
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_EQ(window->sairClicks, before + 1);
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_EQ(beeps.Count(), 0);

    // Whatever is bound to the button runs for Esc as well.
    int bound = 0;
    window->B_Sair->OnClick = [&](QObject*) { ++bound; };
    ShowActive(window);
    fields.edit->setFocus();
    QTest::keyClick(fields.edit, Qt::Key_Escape);
    EXPECT_EQ(bound, 1);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SingleFormTest, CreationLetsPendingMessagesRunFirst) {
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);

    class Derived : public TF_Single_Form5 {
    public:
        bool* ran;
        bool ranBeforeOwnWork = false;
        explicit Derived(bool* r) : ran(r) {}

    protected:
        void FormCreate() override {
            TF_Single_Form5::FormCreate();
            ranBeforeOwnWork = *ran;
        }
    };
    auto* window = app.CreateForm<Derived>(&ran);
    EXPECT_TRUE(window->ranBeforeOwnWork);
}

TEST_F(SingleFormTest, LooksAndSizesOfTheBaseWindows) {
    auto* global = app.CreateForm<TF_Global_Form5>();
    EXPECT_EQ(global->windowTitle(), "<Inserir um Título>");
    EXPECT_EQ(global->size(), QSize(398, 210));
    EXPECT_EQ(global->minimumSize(), global->maximumSize()) << "single border: fixed size";
    EXPECT_EQ(global->Panel_ToolBar->height(), 37);

    auto* single = app.CreateForm<TF_Single_Form5>();
    EXPECT_NE(single->minimumSize(), single->maximumSize()) << "sizeable";
    EXPECT_FALSE(single->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(single->KeyPreview());
    EXPECT_EQ(single->B_Sair->Caption(), "&Sair");
    EXPECT_EQ(single->B_Sair->Hint(), "Fechar a tela");
    EXPECT_EQ(single->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(single->ToolBar1->Controls(),
              (QList<QWidget*>{single->Panel_Separator_1, single->B_Sair}));
    EXPECT_EQ(single->B_Sair->focusPolicy(), Qt::NoFocus) << "clicking it leaves the field focused";
}

} // namespace
