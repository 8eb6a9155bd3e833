// The progress window as the real modal handler runs it: shown modally,
// only its own events while the work polls, a cancel from its button, Esc or
// its close box.
#include "ScriptedModal.h"
#include "ui/Application.h"
#include "ui/Progress.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using core::ProgressStage;

// The real handler's progress window behaviour; `during` runs once, at the
// first poll after the window came up, and queues what a person would do.
class RealProgress : public ScriptedModal {
public:
    std::function<void(ui::ProgressWindow&)> during;
    bool modalWhenShown = false;
    int polls = 0;

    void ShowProgress(ui::ProgressScope& scope) override {
        ui::ModalHandler::ShowProgress(scope);
        modalWhenShown =
            scope.Window()->isVisible() && scope.Window()->windowModality() == Qt::ApplicationModal;
    }
    void PollProgress(ui::ProgressScope& scope) override {
        if (polls++ == 1 && during)
            during(*scope.Window());
        ui::ModalHandler::PollProgress(scope);
    }
    void EndProgress(ui::ProgressScope& scope) override { ui::ModalHandler::EndProgress(scope); }
};

// Pages reported until the work is cancelled (or 1000 of them).
int pagesUntilCancelled() {
    int page = 0;
    try {
        ui::ProgressScope progress;
        progress.SetDelay(0);
        for (; page < 1000; ++page) {
            // Each page asks for a look, as a slow page would.
            progress.UpdateAt(ProgressStage::Layout, page + 1);
            core::Progress::Tick(ProgressStage::Layout);
        }
    } catch (const EAbort&) {
    }
    return page;
}

TEST(ProgressWindow, AUsersCancelStopsTheWorkAtItsNextPage) {
    ui::Application app;
    const struct {
        const char* what;
        std::function<void(ui::ProgressWindow&)> action;
    } cases[] = {
        {"the button",
         [](ui::ProgressWindow& w) {
             QMetaObject::invokeMethod(w.CancelButton(), "click", Qt::QueuedConnection);
         }},
        {"Esc",
         [](ui::ProgressWindow& w) {
             QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
         }},
        {"the close box",
         [](ui::ProgressWindow& w) {
             QMetaObject::invokeMethod(&w, "close", Qt::QueuedConnection);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RealProgress handler;
        handler.during = c.action;
        EXPECT_LT(pagesUntilCancelled(), 1000) << "stopped by the cancel";
        EXPECT_TRUE(handler.modalWhenShown);
    }
}

// Until the statement hands its first row over (it may sort for a long while
// first) the window says it is running, with a moving bar and the time gone
// by; from the first count on, the counts speak for themselves.
TEST(ProgressWindow, SaysTheStatementRunsUntilItsFirstRow) {
    ui::Application app;
    ui::ProgressWindow window;
    window.AfterConstruction();
    core::Progress work;
    QThread::msleep(1100);
    window.Refresh(work);
    auto* busy = window.findChild<QProgressBar*>(QStringLiteral("pbOcupado"));
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->isHidden());
    EXPECT_EQ(busy->minimum(), busy->maximum()) << "a bar that moves by itself";
    const QString waiting = window.Texts();
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^Gerando relatório \\.\\.\\. \\| Executando a consulta \\.\\.\\. \\| "
                           "Linhas lidas: 0 \\| Páginas montadas: 0 \\| Páginas gravadas: 0 \\| "
                           "Tempo decorrido: 0:0[1-9] \\| Cancelar$"))
            .match(waiting)
            .hasMatch())
        << waiting.toStdString();

    core::Progress::Tick(ProgressStage::Query);
    window.Refresh(work);
    EXPECT_TRUE(busy->isHidden());
    EXPECT_FALSE(window.Texts().contains(QStringLiteral("Executando")))
        << window.Texts().toStdString();
    EXPECT_TRUE(window.Texts().contains(QStringLiteral("Linhas lidas: 1 |")));
}

TEST(ProgressWindow, OtherTimersWaitUntilTheWorkIsDone) {
    ui::Application app;
    RealProgress handler;
    int fired = 0;
    QTimer other;
    other.setSingleShot(true);
    QObject::connect(&other, &QTimer::timeout, [&] { ++fired; });
    handler.during = [&](ui::ProgressWindow& w) {
        other.start(0);
        QMetaObject::invokeMethod(w.CancelButton(), "click", Qt::QueuedConnection);
    };
    EXPECT_LT(pagesUntilCancelled(), 1000);
    EXPECT_EQ(fired, 0) << "no other handler ran inside the work";
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1) << "it fires once the work is done";
}

} // namespace
