#include "FormsTest.h"
#include "core/Exception.h"
#include "forms/C_Print_Form5.h"
#include "forms/NumEdit.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A report window as the shipping report builds it: one print handler for
// both buttons (bound to B_Imprime by name, to B_Visualiza by its own
// definition), telling them apart by Sender. What the handler does is up to
// each test.
class ReportWindow : public TF_Print_Form5 {
public:
    std::function<void(QObject*)> work;
    std::vector<QString> calls; // "print" or "preview", then "exit" entries of the field
    TNumEdit* nEdit1;
    QLineEdit* sEdit1;

    ReportWindow() {
        setWindowTitle(QStringLiteral("Relatório de Expedição"));
        auto* layout = new QVBoxLayout(ClientArea());
        nEdit1 = new TNumEdit(ClientArea());
        nEdit1->setObjectName("nEdit1");
        sEdit1 = new QLineEdit(ClientArea());
        layout->addWidget(nEdit1);
        layout->addWidget(sEdit1);
        nEdit1->OnExit = [this](QObject*) { calls.push_back("exit"); };
        B_Visualiza->OnClick = ui::Method(this, &ReportWindow::B_ImprimeClick);
    }

    void B_ImprimeClick(QObject* Sender) override {
        TF_Print_Form5::B_ImprimeClick(Sender);
        calls.push_back(Sender == B_Imprime ? "print" : "preview");
        if (work)
            work(Sender);
    }
};

class PrintFormTest : public WidgetTest {
protected:
    ReportWindow* window = nullptr;
    std::vector<QString> shown; // messages of failures that reached the application
    void SetUp() override {
        window = app.CreateForm<ReportWindow>();
        app.SetOnException([this](QObject*, const Exception& e) { shown.push_back(e.Message()); });
        ShowActive(window);
        // The window opens in the numeric field; start in the plain one.
        window->sEdit1->setFocus();
        window->calls.clear();
    }
    void Click(ui::TSpeedButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // A click that the message loop dispatches while the handler runs.
    void ClickLater(ui::TSpeedButton* button) {
        QMetaObject::invokeMethod(
            button, [button] { button->click(); }, Qt::QueuedConnection);
        app.ProcessMessages();
    }
};

TEST_F(PrintFormTest, OneHandlerGetsBothButtonsWithThePressedOneAsSender) {
    Click(window->B_Visualiza);
    Click(window->B_Imprime);
    EXPECT_EQ(window->calls, (std::vector<QString>{"preview", "print"}));
}

TEST_F(PrintFormTest, SecondClickWhileAHandlerRunsHasNoEffectAndShowsNothing) {
    const struct {
        const char* name;
        bool secondIsPrint;
    } cases[] = {{"double click on Visualiza", false}, {"Imprime during a preview", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->calls.clear();
        int nested = 0;
        window->work = [&](QObject*) {
            if (nested++ == 0)
                ClickLater(c.secondIsPrint ? window->B_Imprime : window->B_Visualiza);
        };
        Click(window->B_Visualiza);
        EXPECT_EQ(window->calls, std::vector<QString>{"preview"});
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(modal.messages.empty());
    }
}

TEST_F(PrintFormTest, BothButtonsWorkAgainAfterAHandlerFailed) {
    window->work = [](QObject*) {
        throw EDatabaseError("ORA-00942: table or view does not exist");
    };
    Click(window->B_Imprime);
    ASSERT_EQ(shown, std::vector<QString>{"ORA-00942: table or view does not exist"});

    window->work = [](QObject*) { Abort(); }; // a check that told the user already
    Click(window->B_Visualiza);
    EXPECT_EQ(shown.size(), 1u) << "the silent abort shows nothing";

    window->work = nullptr;
    window->calls.clear();
    Click(window->B_Visualiza);
    Click(window->B_Imprime);
    EXPECT_EQ(window->calls, (std::vector<QString>{"preview", "print"}));
}

TEST_F(PrintFormTest, FieldBeingEditedIsLeftBeforeTheHandlerRuns) {
    window->nEdit1->setFocus();
    QTest::keyClicks(window->nEdit1, "123");
    QWidget* activeDuringHandler = window;
    window->work = [&](QObject*) { activeDuringHandler = window->ActiveControl(); };
    Click(window->B_Visualiza);
    EXPECT_EQ(window->calls, (std::vector<QString>{"exit", "preview"}));
    EXPECT_EQ(activeDuringHandler, nullptr);
    EXPECT_EQ(window->nEdit1->Value(), 123);
}

TEST_F(PrintFormTest, OnlyTheHandlersOfTheDerivedWindowAreGuarded) {
    // A window that declares only a preview handler: print does nothing.
    class PreviewOnly : public TF_Print_Form5 {
    public:
        int previews = 0;
        void B_VisualizaClick(QObject*) override { ++previews; }
    };
    auto* other = app.CreateForm<PreviewOnly>();
    ShowActive(other);
    Click(other->B_Visualiza);
    Click(other->B_Imprime);
    EXPECT_EQ(other->previews, 1);

    // A handler assigned after creation replaces the guard: it runs even while
    // a guarded handler is running.
    int direct = 0;
    window->B_Imprime->OnClick = [&](QObject*) { ++direct; };
    window->work = [&](QObject*) { ClickLater(window->B_Imprime); };
    Click(window->B_Visualiza);
    EXPECT_EQ(direct, 1);
}

TEST_F(PrintFormTest, HiddenExportAndMailButtonsHaveNoHandler) {
    for (ui::TSpeedButton* button : {window->B_Exportar, window->B_Envia}) {
        EXPECT_FALSE(button->isVisibleTo(window));
        button->Click();
    }
    EXPECT_TRUE(window->calls.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(PrintFormTest, ToolbarButtonsLeftToRightWithCaptionsAndHints) {
    struct Expected {
        ui::TSpeedButton* button;
        const char* caption;
        const char* hint;
    };
    const Expected expected[] = {
        {window->B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo"},
        {window->B_Imprime, "&Imprime", "Imprimir o relatório"},
        {window->B_Exportar, "E&xportar", "Exportar"},
        {window->B_Envia, "&Envia", "Enviar E-mail"},
        {window->B_Sair, "&Sair", "Fechar a janela"},
    };
    const QList<QWidget*> controls = window->ToolBar1->Controls();
    ASSERT_EQ(controls.size(), 6);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(controls[i], expected[i].button);
        EXPECT_EQ(expected[i].button->Caption(), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(expected[i].button->Hint(), QString::fromUtf8(expected[i].hint));
        EXPECT_EQ(expected[i].button->size(), QSize(65, 26));
    }
    EXPECT_EQ(controls[5], window->ToolButton1) << "the divider after the last button";
    EXPECT_LT(window->B_Visualiza->x(), window->B_Imprime->x());
    EXPECT_LT(window->B_Imprime->x(), window->B_Sair->x());
    EXPECT_EQ(window->B_Imprime->geometry().right() + 1, window->B_Sair->x())
        << "hidden buttons take no room";
}

TEST_F(PrintFormTest, WindowIsAFixedDialogCentredOnTheScreen) {
    auto* plain = app.CreateForm<TF_Print_Form5>();
    EXPECT_EQ(plain->windowTitle(), "Relatorio");
    EXPECT_EQ(plain->size(), QSize(481, 199));
    EXPECT_EQ(plain->minimumSize(), plain->maximumSize());
    EXPECT_FALSE(plain->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    ShowActive(plain);
    const QRect screen = plain->screen()->availableGeometry();
    EXPECT_LE((plain->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(PrintFormTest, CloseButtonClosesTheWindow) {
    Click(window->B_Sair);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
