// The module's life driven in-process, where its insides can be looked at: the
// shared instances, the exception hook, the language and the release.
#include "ScriptedModal.h"
#include "SessionFixture.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "data/U_Datamodule_Library.h"
#include "db/Database.h"
#include "db/Session.h"
#include "forms/U_Erro.h"
#include "library/ModuleLifecycle.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "oracle/server/Schema.h"
#include "ui/Application.h"
#include "ui/Dispatch.h"
#include "ui/Language.h"
#include "ui/Localizer.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using library::ModuleState;

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        session::InstallServer();
        library::StartUp();
        ASSERT_EQ(library::State(), ModuleState::Loaded);
    }
    void TearDown() override {
        library::LibExit();
        library::Unload();
    }

    QString ErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(no error)");
    }

    session::HostConnection host_;
};

TEST_F(Lifecycle, StartUpCreatesTheSharedInstancesHiddenAndTouchesNoDatabase) {
    ASSERT_NE(F_PesquisaGlobal5, nullptr);
    ASSERT_NE(F_Erro, nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_FALSE(F_PesquisaGlobal5->isVisible());
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_EQ(DataModule_Library->Database1->ConnectionState(), db::TDatabase::State::Detached);
    EXPECT_EQ(db::TDatabase::FindDatabase(QStringLiteral("Default"), QStringLiteral("data_base")),
              DataModule_Library->Database1);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->ActiveLanguage(), 1);
    EXPECT_FALSE(library::ModuleApplication()->HasExceptionHook());
}

TEST(LifecycleStartUp, SetsTheShortDateFormat) {
    GlobalFormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    library::StartUp();
    EXPECT_EQ(GlobalFormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(DateToStr(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    library::LibExit();
    library::Unload();
}

TEST_F(Lifecycle, LibExitRightAfterStartUpFreesEverythingAndRaisesNothing) {
    QPointer<QWidget> search = F_PesquisaGlobal5;
    QPointer<QWidget> presenter = F_Erro;
    QPointer<QObject> module = DataModule_Library;
    ui::ControlLocalizer().LoadFromText(QStringLiteral("[a]\n[b]\nDateEdit.Today=Hoy\n"));
    ui::ControlLocalizer().SetLanguageIndex(1);
    ui::ControlLocalizer().SetActive(true);

    EXPECT_NO_THROW(library::LibExit());

    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_TRUE(search.isNull() && presenter.isNull() && module.isNull());
    EXPECT_EQ(db::TDatabase::FindDatabase(QStringLiteral("Default"), QStringLiteral("Data_Base")),
              nullptr);
    EXPECT_FALSE(ui::ControlLocalizer().Active()) << "the localizer is finalised";
    EXPECT_EQ(ui::ControlText(ui::ControlTextId::DateEditToday), QStringLiteral("Today"));
    EXPECT_EQ(library::State(), ModuleState::Released);
    EXPECT_NO_THROW(library::LibExit()) << "a second LibExit has nothing left to do";
}

TEST_F(Lifecycle, LibExitClosesWindowsTheModuleStillOwns) {
    host_.WriteSessionRows(QStringLiteral("1"), QStringLiteral("1"));
    library::DBSync(host_.Handle());
    QPointer<ui::Form> modeless = library::ModuleApplication()->CreateForm<ui::Form>();
    modeless->Show();
    library::LibExit();
    EXPECT_TRUE(modeless.isNull());
    EXPECT_EQ(db::TDatabase::FindDatabase(QStringLiteral("Default"), QStringLiteral("Data_Base")),
              nullptr);
    EXPECT_EQ(host_.Scalar(QStringLiteral("select user from dual")).toString(), "DEMO")
        << "the host's connection stays open";
}

TEST_F(Lifecycle, UnloadWithoutLibExitFreesWhatIsLeft) {
    QPointer<QWidget> presenter = F_Erro;
    library::Unload();
    EXPECT_TRUE(presenter.isNull());
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(library::State(), ModuleState::Unloaded);
    library::StartUp();
    EXPECT_NE(F_Erro, nullptr) << "a new load starts again";
}

TEST_F(Lifecycle, DBSyncHandsTheConnectionAndTheLanguageOver) {
    host_.WriteSessionRows(QStringLiteral("3"), QStringLiteral("2"));
    library::DBSync(host_.Handle());
    EXPECT_EQ(library::State(), ModuleState::Ready);
    EXPECT_EQ(DataModule_Library->Database1->Handle(), host_.Handle());
    EXPECT_EQ(DataModule_Library->Database1->Params().Value(QStringLiteral("DEFAULT COMPANY")),
              QStringLiteral("2"));
    EXPECT_EQ(ui::LangDispatcher().ActiveLanguage(), 3);
    EXPECT_TRUE(host_.SessionRows().isEmpty());

    library::DBSync(host_.Handle());
    EXPECT_TRUE(DataModule_Library->Database1->Params().IsEmpty());
    EXPECT_EQ(ui::LangDispatcher().ActiveLanguage(), 1);
}

TEST_F(Lifecycle, DBSyncInstallsTheErrorPresenterAsTheExceptionHook) {
    library::DBSync(host_.Handle());
    EXPECT_TRUE(library::ModuleApplication()->HasExceptionHook());

    // The failure reaches the error presenter's window, with the server's text
    // for it, and no plain message box: the framework's default box would show
    // the technical text instead.
    ScriptedModal modal;
    QString shown;
    modal.OnNextModal([&](ui::Form& window) {
        EXPECT_EQ(&window, F_Erro);
        shown = F_Erro->MemoText();
    });
    QObject sender;
    ui::Dispatch(&sender, [] { throw Exception(QStringLiteral("falhou")); });
    EXPECT_EQ(modal.modalWindows, std::vector<QString>{QStringLiteral("F_Erro")});
    EXPECT_TRUE(modal.messages.empty());
    EXPECT_EQ(shown, oracle::server::DefaultErrorMessage());
    EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("falhou"));
}

TEST_F(Lifecycle, FailedDBSyncPropagatesAndLeavesTheModuleNotReady) {
    db::TSession other(QStringLiteral("Outra"));
    session::HostConnection foreign(QStringLiteral("Outra"));
    EXPECT_EQ(ErrorOf([&] { library::DBSync(foreign.Handle()); }),
              QStringLiteral("Database handle owned by a different session"));
    EXPECT_EQ(library::State(), ModuleState::Loaded);
    EXPECT_TRUE(ErrorOf([] { library::Ex_F_RExpedicao(1); }).contains(QStringLiteral("DBSync")));
}

TEST_F(Lifecycle, WindowExportsReadOnlyTheLowByteOfTheMode) {
    EXPECT_TRUE(ErrorOf([] { library::Ex_F_RExpedicaoV2(0); }).contains(QStringLiteral("DBSync")))
        << "before DBSync";
    library::DBSync(host_.Handle());
    struct Case {
        quintptr mode;
        const char* shown;
    };
    for (const Case& c : {Case{0, "não modal"}, Case{1, "modal"}, Case{0x100, "não modal"},
                          Case{0x1FF, "modal"}, Case{~quintptr(0xFF), "não modal"}}) {
        const QString mode = QStringLiteral(", %1)").arg(QString::fromUtf8(c.shown));
        const QString v1 = ErrorOf([&] { library::Ex_F_RExpedicao(c.mode); });
        const QString v2 = ErrorOf([&] { library::Ex_F_RExpedicaoV2(c.mode); });
        EXPECT_TRUE(v1.contains(QStringLiteral("(versão 1") + mode)) << v1.toStdString();
        EXPECT_TRUE(v2.contains(QStringLiteral("(versão 2") + mode)) << v2.toStdString();
        EXPECT_TRUE(v1.contains(QStringLiteral("ainda não está disponível")));
    }
}

TEST_F(Lifecycle, NothingIsValidAfterLibExit) {
    library::DBSync(host_.Handle());
    library::LibExit();
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { library::DBSync(host_.Handle()); }, [] { library::Ex_F_RExpedicao(1); },
             [] { library::Ex_F_RExpedicaoV2(0); }}) {
        EXPECT_TRUE(ErrorOf(call).contains(QStringLiteral("LibExit")));
    }
}

} // namespace
