#include "library/ModuleLifecycle.h"

#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "data/QueryHelpers.h"
#include "data/U_Datamodule_Library.h"
#include "forms/U_Erro.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "reports/expedicao/U_RExpedicao.h"
#include "reports/expedicao/U_RExpedicaoV2.h"
#include "ui/Application.h"
#include "ui/Localizer.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QPointer>
#include <utility>
#include <vector>

namespace library {

namespace {

ModuleState g_state = ModuleState::Unloaded;
ui::Application* g_application = nullptr;
// The report windows the exports created and that still exist: modal ones
// while their export runs, modeless ones until LibExit (closing one hides it).
std::vector<QPointer<ui::Form>> g_reportWindows;

// The clocks may differ by this much (0.125 day, 3 hours) and the window still
// opens.
constexpr qint64 kClockToleranceSeconds = 3 * 60 * 60;

// Windows need Qt's application object, and a library must not start one
// behind the back of a host that may still create its own (there can be only
// one per process, and the host's own would then fail). So the windows are
// created at load only when the host already has one; otherwise DBSync, which
// makes sure Qt's application exists, creates them.
void createSharedWindows() {
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = g_application->CreateForm<TF_PesquisaGlobal5>();
    if (!F_Erro)
        F_Erro = g_application->CreateForm<TF_Erro>();
}

// Qt ends the process when it cannot reach a display; say so instead.
void requireDisplay() {
    if (QCoreApplication::instance() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    throw Exception(QStringLiteral(
        "Não há tela para as janelas do módulo (DISPLAY não está definido). Para usar o módulo "
        "sem tela, defina QT_QPA_PLATFORM=offscreen."));
}

void requireUsable() {
    switch (g_state) {
    case ModuleState::Loaded:
    case ModuleState::Ready:
        return;
    case ModuleState::Released:
        throw Exception(QStringLiteral(
            "O módulo já foi liberado por LibExit: carregue-o de novo para usá-lo."));
    case ModuleState::Unloaded:
        break;
    }
    throw Exception(QStringLiteral("O módulo não foi iniciado."));
}

void requireReady() {
    requireUsable();
    if (g_state != ModuleState::Ready)
        throw Exception(QStringLiteral("O módulo ainda não recebeu a conexão do sistema: chame "
                                       "DBSync antes de abrir uma janela."));
}

template <class Window>
void openReportWindow(QPointer<Window>& reference, quintptr Modal) {
    requireReady();
    Window* window = g_application->CreateForm<Window>();
    reference = window;
    g_reportWindows.emplace_back(window);
    ExibeRelatorio(window, Modal);
}

// Closes and frees the report windows still there (modeless ones, open or
// hidden), each running its close handler first, so their datasets let go of
// the shared connection before it goes.
void freeReportWindows() {
    for (QPointer<ui::Form>& window : g_reportWindows) {
        if (!window)
            continue;
        if (window->isVisible())
            window->Close();
        delete window.data();
    }
    g_reportWindows.clear();
}

template <class T>
void freeShared(T*& reference) {
    delete std::exchange(reference, nullptr);
}

} // namespace

ModuleState State() {
    return g_state;
}

ui::Application* ModuleApplication() {
    return g_application;
}

void StartUp() {
    if (g_state == ModuleState::Loaded || g_state == ModuleState::Ready)
        return;
    // The controls' localizer needs no other initialisation than existing.
    ui::ControlLocalizer();
    g_application = new ui::Application();
    if (QCoreApplication::instance())
        createSharedWindows();
    DataModule_Library = new TDataModule_Library();
    g_application->Own(DataModule_Library);
    GlobalFormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    // Message boxes shown outside the module's windows carry its name.
    ui::SetProductName(QStringLiteral("Expedição"));
    g_state = ModuleState::Loaded;
}

void DBSync(db::DbHandle Handle) {
    requireUsable();
    requireDisplay();
    g_application->CreateHandle();
    createSharedWindows();
    g_application->SetOnException(
        [presenter = QPointer<TF_Erro>(F_Erro)](QObject* sender, const Exception& e) {
            if (presenter)
                presenter->Translate(sender, e);
            else if (auto* app = ui::Application::Instance())
                app->ShowException(e);
        });
    DataModule_Library->AdotaConexao(Handle);
    g_state = ModuleState::Ready;
}

void Ex_F_RExpedicao(quintptr Modal) {
    openReportWindow(F_RExpedicao, Modal);
}

void Ex_F_RExpedicaoV2(quintptr Modal) {
    openReportWindow(F_RExpedicaoV2, Modal);
}

bool ClocksAgree(const QDateTime& server, const QDateTime& local) {
    // SYSDATE is the server's wall clock with no zone attached, so it is set
    // against the wall clock this computer shows, not against an instant:
    // comparing instants would count the workstation's UTC offset as drift.
    const qint64 difference = db::WallClockSeconds(server) - db::WallClockSeconds(local);
    return difference <= kClockToleranceSeconds && difference >= -kClockToleranceSeconds;
}

void ExibeRelatorio(ui::Form* Window, quintptr Modal, std::optional<QDateTime> LocalNow) {
    if ((Modal & 0xFF) == 0) {
        Window->Show();
        return;
    }
    const QDateTime server = GetDataHoraServidor();
    const QDateTime local = LocalNow ? *LocalNow : QDateTime::currentDateTime();
    if (!ClocksAgree(server, local))
        ui::MessageDlg(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
            ui::MsgIcon::Warning, ui::mbOK);
    else
        Window->ShowModal();
    delete Window;
}

void LibExit() {
    if (g_state != ModuleState::Loaded && g_state != ModuleState::Ready)
        return;
    freeReportWindows();
    // The hook points at the presenter, which goes next.
    g_application->SetOnException({});
    freeShared(F_PesquisaGlobal5);
    freeShared(F_Erro);
    freeShared(DataModule_Library);
    ui::ControlLocalizer().Clear();
    // Nothing of the module may outlive this call: the host unloads the code
    // next. Whatever else the application object still owns goes with it, and
    // so does a Qt application the module started.
    delete std::exchange(g_application, nullptr);
    g_state = ModuleState::Released;
}

void Unload() {
    if (g_state == ModuleState::Loaded || g_state == ModuleState::Ready) {
        if (QCoreApplication::instance() || (!F_PesquisaGlobal5 && !F_Erro)) {
            LibExit();
        } else {
            // The host's Qt application is gone (the process is ending) and
            // windows cannot be freed without it: leave them to the process's
            // end, only letting go of the connection.
            freeShared(DataModule_Library);
            F_PesquisaGlobal5 = nullptr;
            F_Erro = nullptr;
            g_application = nullptr;
        }
    }
    g_state = ModuleState::Unloaded;
}

} // namespace library
