// expedicao [run] [--db FILE | --odbc TEXT] [--user NAME] [--language N] [--company N] [--v2]
//               [--modeless]
//
// The default command: stands for the business suite opening the shipping
// report. Like the suite, it logs on to the database itself, writes its
// connection parameters, language and company into the session table on its
// connection, loads libexpedicao.so (from the folder of this program), hands the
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
#include "ConsoleSupport.h"
#include "SuiteConnection.h"
#include "core/Exception.h"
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

QString defaultDatabase() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/expedicao/amostra.db");
}

int usage(FILE* out) {
    std::fprintf(
        out,
        "usage: expedicao [run] [--db FILE | --odbc TEXT] [--user NAME] [--language N]\n"
        "                 [--company N] [--v2] [--modeless]\n"
        "\n"
        "Opens the shipping report as the business suite does: logs on, hands the connection\n"
        "to libexpedicao.so (next to this program) and opens the report window.\n"
        "\n"
        "  --db FILE      database file of the embedded server; default: the sample database\n"
        "                 %s (created when missing)\n"
        "  --odbc TEXT    an ODBC data source instead: a DSN or a connection string\n"
        "  --user NAME    database user; default EXPEDICAO_USER, else asked for\n"
        "  --language N   1 Portuguese (default), 2 Spanish, 3 English\n"
        "  --company N    company selected when the module logs on by itself (default 1)\n"
        "  --v2           version 2 of the window\n"
        "  --modeless     show the window modelessly (the program ends when it closes)\n"
        "\n"
        "The password comes from EXPEDICAO_PASSWORD, else it is asked for on the terminal;\n"
        "never from the command line. Without a display the module is still loaded and\n"
        "handed the connection, and the rows of packing list %d are printed instead.\n",
        qPrintable(defaultDatabase()), kShowcasePackingList);
    return out == stdout ? 0 : 2;
}

bool positiveNumber(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0;
}

std::optional<Options> parse(const QStringList& args, int& status) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            status = usage(stdout);
            return std::nullopt;
        } else if (IsPasswordOption(a)) {
            std::fprintf(stderr, "expedicao: a password is never given on the command line; set "
                                 "EXPEDICAO_PASSWORD or type it when asked\n");
            status = 2;
            return std::nullopt;
        } else if (o.database.TakeOption(args, i)) {
        } else if (a == QLatin1String("--user") && hasValue) {
            o.user = args[++i];
        } else if (a == QLatin1String("--language") && hasValue) {
            if (!positiveNumber(args[++i], o.language) || o.language > 3) {
                std::fprintf(stderr, "expedicao: --language is 1 (Portuguese), 2 (Spanish) or 3 "
                                     "(English)\n");
                status = 2;
                return std::nullopt;
            }
        } else if (a == QLatin1String("--company") && hasValue) {
            if (!positiveNumber(args[++i], o.company)) {
                std::fprintf(stderr, "expedicao: --company needs a company code (a whole number "
                                     "above 0)\n");
                status = 2;
                return std::nullopt;
            }
            o.companyGiven = true;
        } else if (a == QLatin1String("--v2")) {
            o.v2 = true;
        } else if (a == QLatin1String("--modeless")) {
            o.modeless = true;
        } else {
            std::fprintf(stderr, "expedicao: unexpected argument '%s'\n", qPrintable(a));
            status = usage(stderr);
            return std::nullopt;
        }
    }
    return o;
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

// The sample database, written by the sample-db command on the first start.
bool ensureSampleDatabase(const QString& path) {
    // The sample is this program's own file: one written by an older version
    // (another schema, other rows) is written again rather than refused.
    const bool outdated = QFileInfo::exists(path) && oracle::server::SampleGenerationOf(path) !=
                                                         oracle::server::kSampleGeneration;
    if (QFileInfo::exists(path) && !outdated)
        return true;
    const HostCommand* sampleDb = FindHostCommand(QStringLiteral("sample-db"));
    if (!sampleDb || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "expedicao: cannot create the sample database at %s\n",
                     qPrintable(path));
        return false;
    }
    if (outdated) {
        std::fprintf(stderr,
                     "expedicao: the sample database at %s is from an older version; writing "
                     "it again ...\n",
                     qPrintable(path));
        return sampleDb->run({QStringLiteral("--out"), path, QStringLiteral("--force")}) == 0;
    }
    std::fprintf(stderr, "expedicao: first start: creating the sample database at %s ...\n",
                 qPrintable(path));
    return sampleDb->run({QStringLiteral("--out"), path}) == 0;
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
    // LibExit, then unload.
    void Release() {
        if (!library_)
            return;
        if (LibExit) {
            try {
                LibExit();
            } catch (const Exception& e) {
                std::fprintf(stderr, "expedicao: LibExit: %s\n", e.Message().toUtf8().constData());
            }
        }
        dlclose(library_);
        library_ = nullptr;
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

void reportError(const QString& text, bool display) {
    std::fprintf(stderr, "expedicao: %s\n", text.toUtf8().constData());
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
    // The report command reads the password where this one did; one typed at
    // the prompt is handed on for this call only.
    const bool fromEnvironment = qEnvironmentVariableIsSet("EXPEDICAO_PASSWORD");
    if (!fromEnvironment)
        qputenv("EXPEDICAO_PASSWORD", password.toLocal8Bit());
    const int status = report->run(args);
    if (!fromEnvironment)
        qunsetenv("EXPEDICAO_PASSWORD");
    return status;
}

int run(const QStringList& args) {
    int status = 0;
    std::optional<Options> parsed = parse(args, status);
    if (!parsed)
        return status;
    Options o = *parsed;

    if (!o.database.Problem().isEmpty()) {
        std::fprintf(stderr, "expedicao: %s\n", qPrintable(o.database.Problem()));
        return 2;
    }
    if (!o.database.IsGiven()) {
        o.database.file = defaultDatabase();
        if (!ensureSampleDatabase(o.database.file))
            return 1;
    } else if (!o.database.IsOdbc() && !QFileInfo::exists(o.database.file)) {
        std::fprintf(stderr, "expedicao: no database file %s\n", qPrintable(o.database.file));
        return 1;
    }
    if (o.user.isEmpty())
        o.user = qEnvironmentVariable("EXPEDICAO_USER");
    if (o.user.isEmpty() && !ReadLine(QStringLiteral("User: "), o.user)) {
        std::fprintf(stderr, "expedicao: no user: give --user or set EXPEDICAO_USER\n");
        return 1;
    }
    QString password;
    if (!ReadPassword(o.user, password)) {
        std::fprintf(stderr, "expedicao: no password: set EXPEDICAO_PASSWORD (there is no "
                             "terminal to ask on)\n");
        return 1;
    }

    const bool display = haveDisplay();
    std::unique_ptr<QApplication> app;
    if (display) {
        // The suite is a Qt program of its own; the module uses its application.
        static int argc = 1;
        static char arg0[] = "expedicao";
        static char* argv[] = {arg0, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        std::fprintf(stderr, "expedicao: no display (DISPLAY is not set): the report window "
                             "cannot be shown here.\n");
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
        reportError(e.Message(), display);
        return 1;
    }

    const QString modulePath = programFolder() + QStringLiteral("/libexpedicao.so");
    Module module;
    if (!module.Load(modulePath)) {
        reportError(QStringLiteral("cannot load the module: %1").arg(module.Error()), display);
        return 1;
    }
    try {
        module.DBSync(nullptr, connection->Handle(), nullptr);
    } catch (const Exception& e) {
        reportError(QStringLiteral("DBSync: %1").arg(e.Message()), display);
        return 1;
    }

    if (!display) {
        std::printf("Module %s loaded; DBSync handed it the connection of %s (language %d, "
                    "company %d).\n",
                    qPrintable(modulePath), qPrintable(o.user), o.language, o.company);
        module.Release();
        std::printf("LibExit done, module unloaded.\n\n");
        std::fflush(stdout);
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
        reportError(e.Message(), display);
        status = 1;
    }
    module.Release();
    return status;
}

HostCommand command{"run", "open the shipping report (default)", &run};

} // namespace
