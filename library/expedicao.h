/*
 * libexpedicao.so: the shipping-report module, as a host application sees it.
 *
 * The module borrows the host's open database connection and, when asked,
 * opens the "Relatório de Expedição" window. Its whole boundary is the four
 * procedures below; nothing else is exported.
 *
 * Calling convention and types
 *   - Plain C linkage, the platform's C calling convention (System V AMD64 on
 *     x86-64 Linux). Every procedure returns nothing.
 *   - Pointer-sized arguments (void*, uintptr_t). Arguments documented as "not
 *     read" may hold any value.
 *   - A database handle is what the host's database layer hands out for an
 *     open connection (db::OpenHandle in db/Database.h of this project): an
 *     opaque pointer, compared and never dereferenced by the host.
 *   - Failures are not swallowed: a procedure that fails raises a C++
 *     exception of type Exception (core/Exception.h, in libexpedicao_core.so,
 *     derived from std::exception; Message() and what() give the text, UTF-8).
 *     Hosts are therefore C++ programs built against the same C++ runtime and
 *     the same libexpedicao_core.so / libexpedicao_db.so, and call each
 *     procedure inside try/catch.
 *
 * Threads: the module starts none. Every call comes from the host's
 * user-interface thread (the thread of its QApplication, when it has one).
 *
 * Calling order
 *   1. dlopen("libexpedicao.so"). Start-up runs during the load and creates the
 *      module's shared instances; it touches no database. When the host has a
 *      QApplication at that moment, the module's hidden windows are created at
 *      once; otherwise they are created by DBSync, together with a
 *      QApplication of the module's own (which then needs a display, or
 *      QT_QPA_PLATFORM set, in the environment).
 *   2. Open a database connection in the database layer's session "Default"
 *      and, on that same connection, insert the session rows into the session
 *      table korvu.korvu_session (columns name, c_value, n_value): one row per
 *      connection parameter, name "*BDE*" followed by the parameter's name,
 *      c_value its value as text, n_value its position (ascending). The module
 *      reads LANGUAGE (1 Portuguese, 2 Spanish, 3 English) and DEFAULT COMPANY
 *      (a company code); the others (SERVER NAME, USER NAME, PASSWORD, ...) are
 *      what the module logs on with should the host close its connection while
 *      the module still needs one. Then call DBSync. DBSync consumes the rows:
 *      each later DBSync needs freshly written ones.
 *   3. Call Ex_F_RExpedicao / Ex_F_RExpedicaoV2 as often as needed.
 *   4. Call LibExit once, then dlclose. No procedure may be called after
 *      LibExit (each then raises an error).
 */
#ifndef EXPEDICAO_H
#define EXPEDICAO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Hands the host's open connection (and, through the session rows, its
 * connection parameters and language) to the module. Adopting the handle never
 * closes it: the host keeps owning its connection.
 *
 *   reserved1, reserved2  not read
 *   database              the host's open database handle, of the session
 *                         "Default"
 *
 * Fails with "Database handle owned by a different session" for a handle of
 * another session (the module is then left without a connection), and with the
 * server's error when the session rows cannot be read.
 */
void DBSync(void* reserved1, void* database, void* reserved2);

/*
 * Opens the "Relatório de Expedição" window, version 1 (Ex_F_RExpedicao) or
 * version 2 (Ex_F_RExpedicaoV2). Only after DBSync.
 *
 *   reserved  not read
 *   mode      only its low byte is read: non-zero shows the window modally (the
 *             call returns once the user has closed it, and the window is
 *             freed by then), zero modelessly (the call returns at once; the
 *             host's event loop drives the window)
 *
 * A modal call first compares the database server's clock with this
 * computer's: more than 3 hours apart, it shows the warning "Data/hora do
 * servidor é muito diferente do computador local." instead of the window, and
 * returns normally. Closing a modeless window hides it; it is freed by LibExit.
 */
void Ex_F_RExpedicao(void* reserved, uintptr_t mode);
void Ex_F_RExpedicaoV2(void* reserved, uintptr_t mode);

/*
 * Frees everything the module created before the host unloads it: report
 * windows still open or hidden are closed (their close handling runs) and
 * freed first, then the shared windows and the connection. Valid right after
 * the load, without any DBSync.
 */
void LibExit(void);

/* The same procedures as pointer types, for dlsym. */
typedef void (*ExpedicaoDBSyncProc)(void*, void*, void*);
typedef void (*ExpedicaoWindowProc)(void*, uintptr_t);
typedef void (*ExpedicaoLibExitProc)(void);

#ifdef __cplusplus
}
#endif

#endif /* EXPEDICAO_H */
