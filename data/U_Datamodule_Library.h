#pragma once

#include "db/Database.h"

#include <QObject>
#include <QString>
#include <memory>

namespace ui {
class TLanguageDispatcher;
class TControlLocalizer;
} // namespace ui

// The module's one data module: the shared connection every query of the
// module reaches through the alias "Data_Base", the language dispatcher every
// printable window follows, and the controls' localizer. One instance,
// DataModule_Library, created at module start-up and freed by LibExit.
//
// The module never logs on by itself in normal use: DBSync hands it the host's
// open connection handle, which Database1 adopts (AdotaConexao), together with
// the host's connection parameters and language, read from the session table
// on that connection. Database1 opens a connection of its own only when a query
// needs one while no handle is attached (the host closed its connection); it
// then logs on with the parameters of the last handoff and
// Database1AfterConnect prepares the new session.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Builds the components and runs DataModuleCreate. hostFolder is where the
    // controls' translation file is looked for; empty means the folder of the
    // host's executable. Installs siLangDispatcher_Main as the dispatcher of
    // every printable window until destroyed.
    explicit TDataModule_Library(QObject* owner = nullptr, const QString& hostFolder = {});
    ~TDataModule_Library() override;

    // Alias "Data_Base", driver "ORACLE", no login prompt, session "Default",
    // AfterConnect Database1AfterConnect, the build-time parameter list below
    // (no server, user or password: those come only through a handoff).
    db::TDatabase* Database1;
    // Languages 1 "Portuguese", 2 "Spanish", 3 "English"; starts at 1.
    ui::TLanguageDispatcher* siLangDispatcher_Main;
    // The localizer the controls read; inactive until DataModuleCreate loads a
    // translation file.
    ui::TControlLocalizer* cxLocalizer;

    // The build-time parameter list of Database1, NAME=VALUE lines in order.
    static QStringList DefaultParams();

    // The handoff of DBSync with the host's connection handle H:
    //  1-2. closes every dataset on Database1 and Database1 itself (an adopted
    //       handle is only let go, a connection of its own is closed);
    //  3.   adopts H: "Database handle owned by a different session" for a
    //       handle of another session, and Database1 stays detached;
    //  4.   reads and consumes the session rows (LeParametrosSessao); a failure
    //       here leaves H adopted with the previous parameters and language;
    //  5-7. lets H go, replaces the whole parameter list with those rows, adopts
    //       H again;
    //  8-9. switches the language dispatcher to the LANGUAGE parameter (1 when
    //       missing, empty or not a whole number).
    void AdotaConexao(db::DbHandle H);

    // Reads the session rows (names beginning with "*BDE*", ascending n_value)
    // and deletes them. Each row gives the line name-without-"*BDE*" = c_value;
    // rows with the same name give one line each. Lines end with CR LF.
    QString LeParametrosSessao();

    // Makes Codigo the database session's current company.
    void SetEmpresa(double Codigo);

    // Prepares a connection Database1 opened by itself: enables the role
    // KORVU_USER with the deployment's role password (the environment variable
    // EXPEDICAO_ROLE_PASSWORD), sets the session's national-language
    // parameters and selects the company of the DEFAULT COMPANY parameter (1
    // when missing or not a number).
    void Database1AfterConnect(db::TDatabase& Sender);

    // Loads the controls' translation file ("traducaodevexpress.ini") from the
    // host's folder when it is there and selects its second language.
    void DataModuleCreate();

    // The folder of the running executable (the host's).
    static QString HostExecutableFolder();

private:
    std::unique_ptr<db::TDatabase> database_;
    ui::TLanguageDispatcher* previousDispatcher_ = nullptr;
    QString hostFolder_;
};

// The shared instance; null before start-up and after LibExit.
extern TDataModule_Library* DataModule_Library;

// The deployment setting that holds the role password of a self-opened
// connection.
inline constexpr const char* kRolePasswordVariable = "EXPEDICAO_ROLE_PASSWORD";
