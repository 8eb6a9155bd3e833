// expedicao [run] [--db FILE | --odbc TEXT] [--user NAME] [--language N] [--company N] [--v2]
//               [--modeless]
//
// The default command: stands for the business suite opening the shipping
// report. Like the suite, it logs on to the database itself, writes its
// connection parameters, language and company into the session table on its
// connection, loads libexpedicao.so (beside this program, or installed in
// ../lib/expedicao relative to it), hands the
// connection over with DBSync, opens the window the user asked for, and calls
// LibExit before unloading the module.
//
// With --odbc it logs on to an ODBC data source instead (a DSN or a connection
// string): an Oracle server, whose own routines then keep the session rows,
// the role, NLS and the company. Without --db or --odbc it uses the sample
// database of the embedded server in the
// user's data folder ($XDG_DATA_HOME/expedicao/amostra.db, by default
// ~/.local/share/expedicao/amostra.db), created by the sample-db command when
// it is missing. The user comes from --user or EXPEDICAO_USER, the password
// from EXPEDICAO_PASSWORD; either is asked for on the terminal otherwise.
//
// Without a display the window cannot be shown: the command says so, still
// loads the module and hands it the connection (on Qt's offscreen platform),
// and prints the rows of the showcase packing list instead.
#include "Command.h"
#include "CommandLine.h"
#include "ConsoleSupport.h"
#include "SuiteConnection.h"
#include "core/Exception.h"
#include "core/FileNames.h"
#include "core/StringList.h"
#include "db/Database.h"
#include "db/Query.h"
#include "library/expedicao.h"
#include "oracle/server/SampleData.h"
#include "oracle/server/ServerRoutines.h"
#include "ui/Modal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <optional>

namespace {

const int kShowcasePackingList = 500;

struct Options {
    SuiteDatabase database;
    QString user;
    int language = 1;
    int company = 1;
    bool companyGiven = false;
    bool v2 = false;
    bool modeless = false;
};

void describe(CommandLine& cl) {
    cl.AddDatabaseOptions();
    cl.Add("language", "N", "1 Portuguese (default), 2 Spanish, 3 English");
    cl.Add("company", "N", "the company selected for the session, from 1 to 9999 (default 1)");
    cl.Add("v2", nullptr, "version 2 of the window");
    cl.Add("modeless", nullptr, "show the window modelessly (the program ends when it closes)");
    cl.SetEpilogue(
        QStringLiteral(
            "Without --db or --odbc it uses the sample database %1, created when missing, "
            "as its demo user DEMO unless --user or EXPEDICAO_USER names another.\n\n"
            "The user comes from --user or EXPEDICAO_USER, the password from "
            "EXPEDICAO_PASSWORD, else either is asked for on the terminal; never from the "
            "command line.\n\nWithout a display the module is still loaded and handed the "
            "connection, and the rows of packing list %2 are printed instead.")
            .arg(SampleDatabaseInHelp())
            .arg(kShowcasePackingList));
}

// The options into `o`; nothing when the command goes on, else its exit
// status.
std::optional<int> parse(CommandLine& cl, const QStringList& args, Options& o) {
    if (const std::optional<int> status = cl.Parse(args))
        return status;
    int status = 0;
    if (cl.IsSet(QStringLiteral("language"))) {
        const std::optional<qint64> language =
            cl.WholeNumber(QStringLiteral("language"), 1, 3, status);
        if (!language)
            return status;
        o.language = int(*language);
    }
    if (cl.IsSet(QStringLiteral("company"))) {
        const std::optional<qint64> company =
            cl.WholeNumber(QStringLiteral("company"), 1, 9999, status);
        if (!company)
            return status;
        o.company = int(*company);
        o.companyGiven = true;
    }
    o.v2 = cl.IsSet(QStringLiteral("v2"));
    o.modeless = cl.IsSet(QStringLiteral("modeless"));
    return std::nullopt;
}

bool haveDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

QString programFolder() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// The module as the suite holds it: the library and its four exports.
class Module {
public:
    bool Load(const QString& path) {
        library_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library_) {
            error_ = QString::fromLocal8Bit(dlerror());
            return false;
        }
        DBSync = reinterpret_cast<ExpedicaoDBSyncProc>(dlsym(library_, "DBSync"));
        Ex_F_RExpedicao = reinterpret_cast<ExpedicaoWindowProc>(dlsym(library_, "Ex_F_RExpedicao"));
        Ex_F_RExpedicaoV2 =
            reinterpret_cast<ExpedicaoWindowProc>(dlsym(library_, "Ex_F_RExpedicaoV2"));
        LibExit = reinterpret_cast<ExpedicaoLibExitProc>(dlsym(library_, "LibExit"));
        if (!DBSync || !Ex_F_RExpedicao || !Ex_F_RExpedicaoV2 || !LibExit) {
            error_ = QStringLiteral("%1 lacks the exports of a shipping-report module").arg(path);
            return false;
        }
        return true;
    }
    // LibExit, then unload; what LibExit raised, if it did.
    QString Release() {
        if (!library_)
            return QString();
        QString failure;
        if (LibExit) {
            try {
                LibExit();
            } catch (const Exception& e) {
                failure = QStringLiteral("LibExit: %1").arg(e.Message());
            }
        }
        dlclose(library_);
        library_ = nullptr;
        return failure;
    }
    ~Module() { Release(); }
    const QString& Error() const { return error_; }

    ExpedicaoDBSyncProc DBSync = nullptr;
    ExpedicaoWindowProc Ex_F_RExpedicao = nullptr;
    ExpedicaoWindowProc Ex_F_RExpedicaoV2 = nullptr;
    ExpedicaoLibExitProc LibExit = nullptr;

private:
    void* library_ = nullptr;
    QString error_;
};

void reportError(const CommandLine& cl, const QString& text, bool display) {
    cl.Say(text);
    if (display)
        ui::MessageDlg(text, ui::MsgIcon::Error, ui::mbOK, QStringLiteral("Expedição"));
}

// What is shown instead of the window without a display: the analytic rows of
// the showcase packing list, through the report command when it is built in.
int printShowcaseRows(const Options& o, const QString& password) {
    const HostCommand* report = FindHostCommand(QStringLiteral("report"));
    if (!report) {
        std::printf("(this build has no report command to print packing list %d with)\n",
                    kShowcasePackingList);
        return 0;
    }
    std::printf("Packing list %d, analytic report rows:\n", kShowcasePackingList);
    std::fflush(stdout);
    QStringList args = o.database.Arguments();
    args << QStringLiteral("--user") << o.user << QStringLiteral("--packing-list")
         << QString::number(kShowcasePackingList) << QStringLiteral("--rows");
    if (o.companyGiven)
        args << QStringLiteral("--company") << QString::number(o.company);
    if (o.v2)
        args << QStringLiteral("--v2");
    // The report command reads the password where this one did (and takes it
    // out of the environment again): handed on for this call only.
    qputenv("EXPEDICAO_PASSWORD", password.toLocal8Bit());
    const int status = report->run(args);
    qunsetenv("EXPEDICAO_PASSWORD");
    return status;
}

int run(const QStringList& args) {
    CommandLine cl("run",
                   "[--db FILE | --odbc TEXT] [--user NAME] [--language N] [--company N] "
                   "[--v2] [--modeless]",
                   "Opens the shipping report as the business suite does: logs on, writes the "
                   "session rows, hands the connection to libexpedicao.so (next to this "
                   "program) with DBSync, opens the report window and calls LibExit before "
                   "unloading the module. The default command.");
    describe(cl);
    Options o;
    if (const std::optional<int> status = parse(cl, args, o))
        return *status;

    if (const std::optional<int> status = cl.ReadDatabaseOrSample(o.database))
        return *status;
    if (!o.database.IsOdbc() && FileStatus(o.database.file) != FileKind::File) {
        return cl.Fail(QStringLiteral("no database file %1").arg(o.database.file));
    }
    QString password;
    if (const std::optional<int> status = cl.ReadCredentials(o.user, password))
        return *status;

    int status = 0;
    const bool display = haveDisplay();
    std::unique_ptr<QApplication> app;
    if (display) {
        // The suite is a Qt program of its own; the module uses its application.
        static int argc = 1;
        static char arg0[] = "expedicao";
        static char* argv[] = {arg0, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        cl.Say(QStringLiteral("no display (DISPLAY is not set): the report window cannot be "
                              "shown here."));
        // The module still builds its (hidden) windows at DBSync.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    oracle::server::InstallStandIn();
    const StringList logon = o.database.Logon(o.user, password);
    std::unique_ptr<SuiteConnection> connection;
    try {
        connection = std::make_unique<SuiteConnection>(logon, o.database.DriverName());
        StringList rows{QStringLiteral("LANGUAGE=%1").arg(o.language),
                        QStringLiteral("DEFAULT COMPANY=%1").arg(o.company)};
        for (const QString& line : logon.Lines())
            rows.Add(line);
        connection->WriteSessionRows(rows);
        connection->SelectCompany(o.company);
    } catch (const Exception& e) {
        reportError(cl, e.Message(), display);
        return 1;
    }

    // Beside the program in the build tree; installed, in the private library
    // folder relative to it.
    QString modulePath = programFolder() + QStringLiteral("/libexpedicao.so");
    if (FileStatus(modulePath) == FileKind::Missing)
        modulePath = QDir::cleanPath(
            programFolder() + QStringLiteral("/" EXPEDICAO_MODULE_FOLDER "/libexpedicao.so"));
    Module module;
    if (!module.Load(modulePath)) {
        reportError(cl, QStringLiteral("cannot load the module: %1").arg(module.Error()), display);
        return 1;
    }
    try {
        module.DBSync(nullptr, connection->Handle(), nullptr);
    } catch (const Exception& e) {
        reportError(cl, QStringLiteral("DBSync: %1").arg(e.Message()), display);
        return 1;
    }

    if (!display) {
        Print(stdout, QStringLiteral("Module %1 loaded; DBSync handed it the connection of %2 "
                                     "(language %3, company %4).\n")
                          .arg(modulePath, o.user)
                          .arg(o.language)
                          .arg(o.company));
        if (const QString failure = module.Release(); !failure.isEmpty())
            return cl.Fail(failure);
        Print(stdout, QStringLiteral("LibExit done, module unloaded.\n\n"));
        connection.reset();
        status = printShowcaseRows(o, password);
        std::printf("\nTo open the report window, run this command in a graphical session.\n");
        return status;
    }

    try {
        (o.v2 ? module.Ex_F_RExpedicaoV2 : module.Ex_F_RExpedicao)(nullptr, o.modeless ? 0 : 1);
        if (o.modeless)
            app->exec();
    } catch (const Exception& e) {
        reportError(cl, e.Message(), display);
        status = 1;
    }
    if (const QString failure = module.Release(); !failure.isEmpty())
        return cl.Fail(failure);
    return status;
}

HostCommand command{"run", "open the shipping report (default)", &run};

} // namespace
