// The module's life driven in-process, where its insides can be looked at: the
// shared instances, the exception hook, the language and the release.
#include "ScriptedModal.h"
#include "SessionFixture.h"
#include "TimeZones.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "data/U_Datamodule_Library.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "db/Types.h"
#include "forms/U_Erro.h"
#include "library/ModuleLifecycle.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "oracle/OracleDriver.h"
#include "oracle/server/Schema.h"
#include "reports/expedicao/U_RExpedicao.h"
#include "reports/expedicao/U_RExpedicaoV2.h"
#include "ui/Application.h"
#include "ui/Dispatch.h"
#include "ui/Language.h"
#include "ui/Localizer.h"
#include "ui/SpeedButton.h"

#include <QApplication>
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

// The report window exports, on the module's connection after a handoff.
class WindowExports : public Lifecycle {
protected:
    void SetUp() override {
        Lifecycle::SetUp();
        host_.WriteSessionRows(QStringLiteral("1"), QStringLiteral("1"));
        host_.Exec(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(1); END;"));
        library::DBSync(host_.Handle());
    }
    // The server's clock (SYSDATE) of the module's connection, fixed.
    void SetServerClock(const QDateTime& now) {
        db::Connection& connection = DataModule_Library->Database1->EnsureConnection();
        ora::OracleDialectOf(connection)->Session().clock = [now] { return now; };
    }
    // Windows of the module's report on screen now.
    static QStringList ShownReportWindows() {
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName().startsWith(QStringLiteral("F_RExpedicao")))
                names << w->objectName();
        names.sort();
        return names;
    }
    ScriptedModal modal;
};

TEST_F(WindowExports, ModalWindowShowsAfterTheClockCheckAndIsFreedWhenClosed) {
    QPointer<TCF_RExpedicao> shown;
    modal.OnNextModal([&](ui::Form& form) {
        shown = qobject_cast<TCF_RExpedicao*>(&form);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown.data(), F_RExpedicaoV2.data()) << "the class's reference is the window";
        EXPECT_EQ(shown->Version(), ShippingPanelState::Version::V2);
        EXPECT_TRUE(shown->Q_Empresa->Active()) << "shown: its show handler ran";
        shown->B_Sair->click(); // "&Sair"
        EXPECT_FALSE(shown->isVisible());
    });
    library::Ex_F_RExpedicaoV2(1);
    EXPECT_EQ(modal.modalWindows, std::vector<QString>{"F_RExpedicaoV2"});
    EXPECT_TRUE(modal.messages.empty());
    EXPECT_TRUE(shown.isNull()) << "freed before the export returned";
    EXPECT_TRUE(F_RExpedicaoV2.isNull());
    EXPECT_TRUE(ShownReportWindows().isEmpty());
}

TEST_F(WindowExports, OnlyTheLowByteOfTheModeCounts) {
    const struct {
        quintptr mode;
        bool modal;
    } cases[] = {{0, false}, {1, true}, {0x100, false}, {0x1FF, true}, {~quintptr(0xFF), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        modal.modalWindows.clear();
        if (c.modal)
            modal.OnNextModal();
        library::Ex_F_RExpedicao(c.mode);
        EXPECT_EQ(modal.modalWindows.size(), c.modal ? 1u : 0u);
        EXPECT_EQ(F_RExpedicao.isNull(), c.modal);
        if (F_RExpedicao)
            F_RExpedicao->Close();
    }
}

// Runs the modal opener on a new window of version 1 against the given local
// clock and says whether the window was shown (else the warning was).
bool OpensAgainst(ScriptedModal& modal, const QDateTime& local, bool expectOpen) {
    modal.messages.clear();
    modal.modalWindows.clear();
    if (expectOpen)
        modal.OnNextModal();
    else
        modal.ExpectMessage(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    QPointer<TF_RExpedicao> window = library::ModuleApplication()->CreateForm<TF_RExpedicao>();
    library::ExibeRelatorio(window, 1, local);
    EXPECT_TRUE(window.isNull()) << "freed in both cases";
    if (!modal.messages.empty()) {
        EXPECT_EQ(modal.messages[0].icon, ui::MsgIcon::Warning);
        EXPECT_EQ(modal.messages[0].buttons, ui::mbOK);
    }
    return modal.modalWindows == std::vector<QString>{"F_RExpedicao"} && modal.messages.empty();
}

// SYSDATE is the server's wall clock (no zone); the local clock is what this
// computer shows, a local time. Only their wall-clock difference counts, in
// every zone of the workstation.
TEST_F(WindowExports, ServerClockMayDifferByThreeHoursAtMostInEveryZone) {
    const struct {
        qint64 seconds; // server minus local, on the wall clock
        bool opens;
    } cases[] = {{0, true},
                 {3 * 3600, true},
                 {-3 * 3600, true},
                 {3 * 3600 + 1, false},
                 {-3 * 3600 - 1, false},
                 {2 * 86400, false}};
    for (const char* zone : kTestTimeZones) {
        ScopedTimeZone tz(zone);
        const QDateTime local(QDate(2024, 3, 8), QTime(12, 0, 0)); // local time
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << zone << ", server " << c.seconds << " s");
            SetServerClock(db::WallClock(QDate(2024, 3, 8), QTime(12, 0, 0)).addSecs(c.seconds));
            EXPECT_EQ(OpensAgainst(modal, local, c.opens), c.opens);
        }
    }
}

// On the days daylight saving began and ended the wall clock and elapsed time
// part: 3 hours on the wall clock still open the window, one second more does
// not, however many hours actually passed in between.
TEST_F(WindowExports, ClockCheckCountsWallClockHoursAcrossDaylightSavingChanges) {
    ScopedTimeZone tz("America/Sao_Paulo");
    const struct {
        QDateTime local; // what the workstation shows
        QDateTime server;
        bool opens;
    } cases[] = {
        // 2018-11-04 00:00 never happened: 01:30 came 2.5 hours after 23:00.
        {QDateTime(QDate(2018, 11, 4), QTime(1, 30)),
         db::WallClock(QDate(2018, 11, 3), QTime(22, 30)), true},
        {QDateTime(QDate(2018, 11, 4), QTime(1, 30)),
         db::WallClock(QDate(2018, 11, 3), QTime(22, 29, 59)), false},
        {QDateTime(QDate(2018, 11, 4), QTime(1, 30)),
         db::WallClock(QDate(2018, 11, 4), QTime(4, 30)), true},
        // 2019-02-16 23:00 to 23:59 happened twice.
        {QDateTime(QDate(2019, 2, 16), QTime(23, 30)),
         db::WallClock(QDate(2019, 2, 17), QTime(2, 30)), true},
        {QDateTime(QDate(2019, 2, 16), QTime(23, 30)),
         db::WallClock(QDate(2019, 2, 17), QTime(2, 30, 1)), false},
        {QDateTime(QDate(2019, 2, 16), QTime(23, 30)),
         db::WallClock(QDate(2019, 2, 16), QTime(20, 30)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.local.toString(Qt::ISODate).toStdString() << " against "
                     << c.server.toString(Qt::ISODate).toStdString());
        ASSERT_TRUE(c.local.isValid());
        SetServerClock(c.server);
        EXPECT_EQ(OpensAgainst(modal, c.local, c.opens), c.opens);
    }
}

// The whole road with nothing fixed: the export reads the stand-in's SYSDATE
// and this computer's clock. Machines whose clocks agree open the window in
// every zone; a server clock drifted just past 3 hours is refused.
TEST_F(WindowExports, ModalExportOpensWithAgreeingClocksInEveryZone) {
    for (const char* zone : kTestTimeZones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);
        modal.messages.clear();
        modal.modalWindows.clear();
        modal.OnNextModal();
        library::Ex_F_RExpedicaoV2(1);
        EXPECT_EQ(modal.modalWindows, std::vector<QString>{"F_RExpedicaoV2"});
        EXPECT_TRUE(modal.messages.empty());
        EXPECT_TRUE(F_RExpedicaoV2.isNull());
    }
}

TEST_F(WindowExports, DriftedStandInClockIsRefusedByTheModalExport) {
    // A minute either side of the limit, so that the second ticking between the
    // two readings cannot decide.
    const struct {
        const char* skew;
        bool opens;
    } cases[] = {{"10740", true}, {"-10740", true}, {"10860", false}, {"-10860", false}};
    for (const char* zone : {"America/Sao_Paulo", "Asia/Kolkata", "Asia/Tokyo"}) {
        ScopedTimeZone tz(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << zone << ", skew " << c.skew);
            qputenv("EXPEDICAO_STANDIN_CLOCK_SKEW", c.skew);
            modal.messages.clear();
            modal.modalWindows.clear();
            if (c.opens)
                modal.OnNextModal();
            else
                modal.ExpectMessage(
                    QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            library::Ex_F_RExpedicao(1);
            qunsetenv("EXPEDICAO_STANDIN_CLOCK_SKEW");
            EXPECT_EQ(modal.modalWindows.size(), c.opens ? 1u : 0u);
            EXPECT_EQ(modal.messages.size(), c.opens ? 0u : 1u);
            EXPECT_TRUE(F_RExpedicao.isNull());
        }
    }
}

TEST_F(WindowExports, ClockMismatchRefusesTheWindowAfterItWasCreated) {
    SetServerClock(QDateTime::currentDateTime().addDays(1));
    modal.ExpectMessage(
        QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    library::Ex_F_RExpedicao(1);
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_TRUE(modal.modalWindows.empty());
    EXPECT_TRUE(F_RExpedicao.isNull()) << "the window was created, then freed";
    EXPECT_TRUE(ShownReportWindows().isEmpty());
}

TEST_F(WindowExports, ModelessCallsSkipTheClockAndLeaveTheirWindowsOpen) {
    SetServerClock(QDateTime::currentDateTime().addDays(1));
    library::Ex_F_RExpedicaoV2(0);
    QPointer<TF_RExpedicaoV2> first = F_RExpedicaoV2;
    library::Ex_F_RExpedicaoV2(0);
    EXPECT_TRUE(modal.messages.empty());
    ASSERT_TRUE(first && F_RExpedicaoV2);
    EXPECT_NE(first.data(), F_RExpedicaoV2.data()) << "the reference is the second window";
    EXPECT_TRUE(first->isVisible() && F_RExpedicaoV2->isVisible());
    EXPECT_EQ(ShownReportWindows(), (QStringList{"F_RExpedicaoV2", "F_RExpedicaoV2"}));

    // Closing a modeless window hides it; it stays until LibExit.
    first->B_Sair->click();
    EXPECT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());
}

TEST_F(WindowExports, LibExitClosesAndFreesTheModelessWindowsFirst) {
    library::Ex_F_RExpedicao(0);
    library::Ex_F_RExpedicaoV2(0);
    QPointer<TF_RExpedicao> open = F_RExpedicao;
    QPointer<TF_RExpedicaoV2> hidden = F_RExpedicaoV2;
    hidden->Close();
    open->Q_Expedicao->SQL().Add(QStringLiteral("select 1 from dual"));
    open->Q_Expedicao->Open();
    bool closedBeforeTheConnectionWent = false;
    QObject::connect(open->Q_Expedicao, &db::TQuery::Closed,
                     [&] { closedBeforeTheConnectionWent = DataModule_Library != nullptr; });

    library::LibExit();
    EXPECT_TRUE(open.isNull());
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(closedBeforeTheConnectionWent) << "the open window's close handler ran first";
    EXPECT_EQ(host_.Scalar(QStringLiteral("select user from dual")).toString(), "DEMO");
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
