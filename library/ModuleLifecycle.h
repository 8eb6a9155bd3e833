#pragma once

#include "db/Types.h"

#include <QDateTime>
#include <QtGlobal>
#include <optional>

namespace ui {
class Application;
class Form;
} // namespace ui

// The module's life, behind the four C exports of libexpedicao.so
// (library/expedicao.h): start-up when the library is loaded, DBSync, the
// window exports, LibExit, and what is left to do when the library is unloaded.
// Everything runs on the host's user-interface thread.
namespace library {

enum class ModuleState {
    Unloaded, // before StartUp, and after Unload
    Loaded,   // StartUp done: DBSync and LibExit are valid
    Ready,    // a DBSync returned normally: every export is valid
    Released, // LibExit done: nothing is valid any more
};

ModuleState State();

// The module's own application object: owns the shared instances and every
// window of the module. Null outside Loaded and Ready.
ui::Application* ModuleApplication();

// Runs when the library is loaded: creates the module's application object
// and, owned by it and in this order, F_PesquisaGlobal5, F_Erro and
// DataModule_Library, and sets the short date format "dd/mm/yyyy". Touches no
// database.
void StartUp();

// Prepares the module for use: Qt's application (the host's, or one of the
// module's own when the host has none), the shared windows, the error
// presenter as the exception hook, and the connection handoff.
void DBSync(db::DbHandle Handle);

// The window exports: create the window of version 1 or 2 through the module's
// application object, keep it in F_RExpedicao / F_RExpedicaoV2, and show it
// (ExibeRelatorio). Only the low byte of Modal is read. Failures go on to the
// caller; a window created before one stays with the application object.
void Ex_F_RExpedicao(quintptr Modal);
void Ex_F_RExpedicaoV2(quintptr Modal);

// Shows a report window just created. Modal's low byte zero: modelessly, and
// returns at once; the window stays (closing it hides it) until LibExit.
// Otherwise the server's clock (GetDataHoraServidor) is compared with the
// local one (LocalNow, the workstation's current time unless given): when they
// differ by more than 0.125 day (3 hours; exactly that still passes) the
// warning "Data/hora do servidor é muito diferente do computador local." is
// shown with one OK button instead of the window; otherwise the window is
// shown modally. Either way it is freed before this returns.
void ExibeRelatorio(ui::Form* Window, quintptr Modal,
                    std::optional<QDateTime> LocalNow = std::nullopt);
// Whether the clocks differ by 3 hours or less, as wall-clock times: only the
// date and time of each value count, never its time zone (the server's DATE
// has none; the local value is what this computer's clock shows).
bool ClocksAgree(const QDateTime& server, const QDateTime& local);

// Closes and frees the report windows the exports left open or hidden
// (modeless ones; each runs its close handler, releasing its datasets), then
// frees F_PesquisaGlobal5, F_Erro and DataModule_Library in this order (each
// reference cleared before its instance is freed), finalises the controls'
// localizer, then everything else the module still owns. A second call does
// nothing.
void LibExit();

// Runs when the library is unloaded: frees what LibExit did not (a host that
// unloads without calling it). Afterwards StartUp may run again.
void Unload();

} // namespace library
