// libexpedicao.so as a host sees it: loaded with dlopen, driven through its four
// C exports only. What the module does inside shows through the database layer,
// which host and module share (one registry of sessions, handles and
// databases per process), and through Qt's list of top-level windows.
#include "SessionFixture.h"
#include "core/Exception.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "library/expedicao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cctype>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const char* const kModulePath = EXPEDICAO_MODULE_PATH;

bool ModuleIsLoaded() {
    void* handle = dlopen(kModulePath, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// The library loaded the way a host loads it; unloaded when this goes.
class LoadedModule {
public:
    LoadedModule() {
        handle_ = dlopen(kModulePath, RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            throw std::runtime_error(dlerror());
        DBSync = reinterpret_cast<ExpedicaoDBSyncProc>(dlsym(handle_, "DBSync"));
        Ex_F_RExpedicao = reinterpret_cast<ExpedicaoWindowProc>(dlsym(handle_, "Ex_F_RExpedicao"));
        Ex_F_RExpedicaoV2 =
            reinterpret_cast<ExpedicaoWindowProc>(dlsym(handle_, "Ex_F_RExpedicaoV2"));
        LibExit = reinterpret_cast<ExpedicaoLibExitProc>(dlsym(handle_, "LibExit"));
        if (!DBSync || !Ex_F_RExpedicao || !Ex_F_RExpedicaoV2 || !LibExit)
            throw std::runtime_error("an export is missing");
    }
    ~LoadedModule() { Unload(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    void Unload() {
        if (handle_)
            dlclose(std::exchange(handle_, nullptr));
    }

    ExpedicaoDBSyncProc DBSync = nullptr;
    ExpedicaoWindowProc Ex_F_RExpedicao = nullptr;
    ExpedicaoWindowProc Ex_F_RExpedicaoV2 = nullptr;
    ExpedicaoLibExitProc LibExit = nullptr;

private:
    void* handle_ = nullptr;
};

// The module's shared connection, found through the database layer.
db::TDatabase* SharedConnection() {
    return db::TDatabase::FindDatabase(QStringLiteral("Default"), QStringLiteral("Data_Base"));
}

QSet<QString> ModuleWindows() {
    QSet<QString> names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_PesquisaGlobal5") ||
            w->objectName() == QLatin1String("F_Erro"))
            names << w->objectName() + (w->isVisible() ? QStringLiteral(" (visible)") : QString());
    return names;
}

const QSet<QString> kSharedWindows = {QStringLiteral("F_PesquisaGlobal5"),
                                      QStringLiteral("F_Erro")};

// A query of the host on the module's alias: what a window of the module runs.
QVariant QueryOnSharedConnection(const QString& sql) {
    db::TQuery query;
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    query.SQL().Add(sql);
    query.Open();
    return query.Fields(0).AsVariant();
}

TEST(ModuleLibrary, ExportsTheFourProceduresAndNothingElse) {
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QString::fromLocal8Bit(kModulePath)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList symbols;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        // Lower-case types other than weak (v, w) and unique (u) are local:
        // the linker keeps some in the table, but no one can bind to them.
        const QByteArray type = parts.at(parts.size() - 2);
        if (type.size() == 1 && std::islower(static_cast<unsigned char>(type[0])) &&
            !QByteArray("uvw").contains(type[0]))
            continue;
        symbols << QString::fromLatin1(type + ' ' + parts.last());
    }
    symbols.sort();
    EXPECT_EQ(symbols,
              (QStringList{QStringLiteral("T DBSync"), QStringLiteral("T Ex_F_RExpedicao"),
                           QStringLiteral("T Ex_F_RExpedicaoV2"), QStringLiteral("T LibExit")}));
}

class Module : public ::testing::Test {
protected:
    void SetUp() override {
        session::InstallServer();
        qputenv("EXPEDICAO_ROLE_PASSWORD", session::kRolePassword);
        ASSERT_FALSE(ModuleIsLoaded());
    }
    void TearDown() override { qunsetenv("EXPEDICAO_ROLE_PASSWORD"); }
};

TEST_F(Module, LoadLibExitUnloadAndLoadAgain) {
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        LoadedModule module;
        db::TDatabase* shared = SharedConnection();
        ASSERT_NE(shared, nullptr) << "start-up creates the data module";
        EXPECT_EQ(shared->ConnectionState(), db::TDatabase::State::Detached);
        EXPECT_EQ(shared->Params().Value(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
        EXPECT_EQ(shared->Params().IndexOfName(QStringLiteral("SERVER NAME")), -1);
        EXPECT_EQ(ModuleWindows(), kSharedWindows) << "created hidden, the host having Qt";

        EXPECT_NO_THROW(module.LibExit());
        EXPECT_EQ(SharedConnection(), nullptr);
        EXPECT_TRUE(ModuleWindows().isEmpty());

        module.Unload();
        EXPECT_FALSE(ModuleIsLoaded()) << "nothing keeps the library in memory";
    }
}

TEST_F(Module, UnloadWithoutLibExitReleasesEverything) {
    {
        LoadedModule module;
        session::HostConnection host;
        module.DBSync(nullptr, host.Handle(), nullptr);
    }
    EXPECT_FALSE(ModuleIsLoaded());
    EXPECT_EQ(SharedConnection(), nullptr);
    EXPECT_TRUE(ModuleWindows().isEmpty());
}

TEST_F(Module, DBSyncTakesTheSessionRowsInPositionOrder) {
    LoadedModule module;
    session::HostConnection host;
    host.AddSessionRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("2"), 30);
    host.AddSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 10);
    host.AddSessionRow(QStringLiteral("*BDE*USER*BDE* NAME"), QStringLiteral("DEMO"), 20);
    host.AddSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 40);
    host.AddSessionRow(QStringLiteral("FORA*BDE*"), QStringLiteral("fica"), 5);

    // The arguments the module does not read may hold anything.
    module.DBSync(reinterpret_cast<void*>(0xDEAD), host.Handle(), reinterpret_cast<void*>(-1));

    db::TDatabase* shared = SharedConnection();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Params().Lines(),
              (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("USER NAME=DEMO"),
                           QStringLiteral("DEFAULT COMPANY=2"), QStringLiteral("LANGUAGE=2")}));
    EXPECT_EQ(shared->ConnectionState(), db::TDatabase::State::Adopted);
    EXPECT_EQ(shared->Handle(), host.Handle());
    EXPECT_EQ(host.SessionRows(), QStringList{QStringLiteral("FORA*BDE*=fica")});

    module.DBSync(nullptr, host.Handle(), nullptr);
    EXPECT_TRUE(shared->Params().IsEmpty()) << "the rows were consumed by the first DBSync";
    module.LibExit();
    EXPECT_EQ(host.Scalar(QStringLiteral("select user from dual")).toString(), "DEMO")
        << "the host's connection outlives the module";
}

TEST_F(Module, DBSyncClosesTheOpenDatasetsFirst) {
    LoadedModule module;
    session::HostConnection host;
    module.DBSync(nullptr, host.Handle(), nullptr);
    db::TQuery report;
    report.SetDatabaseName(QStringLiteral("data_base"));
    report.SQL().Add(QStringLiteral("select codigo_empresa from korvu_fis.empresa"));
    report.Open();
    module.DBSync(nullptr, host.Handle(), nullptr);
    EXPECT_FALSE(report.Active());
    module.LibExit();
}

TEST_F(Module, HandleOfAnotherSessionFailsDBSyncInTheHost) {
    LoadedModule module;
    db::TSession other(QStringLiteral("Outra"));
    session::HostConnection foreign(QStringLiteral("Outra"));
    try {
        module.DBSync(nullptr, foreign.Handle(), nullptr);
        FAIL() << "DBSync adopted a handle of another session";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Database handle owned by a different session"));
    }
    EXPECT_EQ(SharedConnection()->ConnectionState(), db::TDatabase::State::Detached);
    module.LibExit();
}

TEST_F(Module, ConnectionOfItsOwnRunsTheRoleLanguageAndCompanySteps) {
    LoadedModule module;
    EXPECT_THROW(QueryOnSharedConnection(QStringLiteral("select user from dual")), EDatabaseError)
        << "before any handoff there is nothing to log on with";

    struct Case {
        const char* company; // nullptr: no DEFAULT COMPANY row
        int expected;
    };
    for (const Case& c : {Case{"12", 12}, Case{nullptr, 1}}) {
        session::HostConnection host;
        host.WriteSessionRows(QStringLiteral("1"), QStringLiteral("12"));
        if (!c.company)
            host.Exec(
                QStringLiteral("delete korvu.korvu_session where name = '*BDE*DEFAULT COMPANY'"));
        module.DBSync(nullptr, host.Handle(), nullptr);
        host.Close();
        EXPECT_EQ(
            QueryOnSharedConnection(QStringLiteral("select KORVU.PKG_KORVU.GET_EMPRESA from dual"))
                .toInt(),
            c.expected);
        EXPECT_EQ(
            QueryOnSharedConnection(
                QStringLiteral("select to_char(to_date('05/03/2024', 'DD/MM/YYYY')) from dual"))
                .toString(),
            QStringLiteral("05/03/2024"));
        EXPECT_EQ(SharedConnection()->ConnectionState(), db::TDatabase::State::SelfOpened);
    }
    module.LibExit();
}

// What a person does with a window the module shows modally: waits until it
// is on screen, then presses its "&Sair". Anything else that turns up modally
// in its place (a message, the error presenter) is recorded and closed, so a
// failure ends the test instead of leaving it waiting.
class ModalCloser : public QObject {
public:
    explicit ModalCloser(QString windowName) : name_(std::move(windowName)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start();
    }
    QStringList unexpected; // titles and texts of other modal windows
    QString closedCaption;  // the caption of the button pressed
    QString windowTitle;    // the title of the window closed

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal->objectName() != name_) {
            QString text = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text += QStringLiteral(": ") + box->text();
            unexpected << modal->objectName() + QStringLiteral(" ") + text;
            modal->close();
            return;
        }
        // The button as a person sees it: by its caption.
        for (QToolButton* button : modal->findChildren<QToolButton*>()) {
            if (button->text() == QStringLiteral("&Sair") && button->isVisible()) {
                windowTitle = modal->windowTitle();
                closedCaption = button->text();
                timer_.stop();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    }
    QString name_;
    QTimer timer_;
};

TEST_F(Module, EachVersionOpensModallyAndClosesBySair) {
    LoadedModule module;
    session::HostConnection host;
    host.WriteSessionRows(QStringLiteral("1"), QStringLiteral("1"));
    host.Exec(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(1); END;"));
    module.DBSync(nullptr, host.Handle(), nullptr);

    const struct {
        ExpedicaoWindowProc open;
        const char* name;
    } versions[] = {{module.Ex_F_RExpedicao, "F_RExpedicao"},
                    {module.Ex_F_RExpedicaoV2, "F_RExpedicaoV2"}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.name);
        ModalCloser closer{QString::fromLatin1(v.name)};
        v.open(nullptr, 1); // returns once the window is closed and freed
        EXPECT_EQ(closer.closedCaption, QStringLiteral("&Sair"));
        EXPECT_EQ(closer.windowTitle, QStringLiteral("Relatório de Expedição"));
        EXPECT_TRUE(closer.unexpected.isEmpty()) << closer.unexpected.join(" | ").toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_NE(w->objectName(), QString::fromLatin1(v.name)) << "the window was freed";
    }
    module.LibExit();
    EXPECT_THROW(module.Ex_F_RExpedicao(nullptr, 1), Exception) << "nothing is valid after LibExit";
}

TEST_F(Module, ModelessWindowStaysOpenUntilLibExit) {
    LoadedModule module;
    session::HostConnection host;
    host.WriteSessionRows(QStringLiteral("1"), QStringLiteral("1"));
    module.DBSync(nullptr, host.Handle(), nullptr);
    module.Ex_F_RExpedicaoV2(nullptr, 0);
    QPointer<QWidget> window;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_RExpedicaoV2"))
            window = w;
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    module.LibExit();
    EXPECT_TRUE(window.isNull()) << "LibExit frees a modeless window still open";
}

} // namespace

namespace pick {

// One code field of the report window and what its pick list preselects.
struct CodeField {
    const char* check;      // its check box
    const char* field;      // the code field
    const char* label;      // the name label
    const char* comparison; // the comparison preselected in the search dialog
    int column;             // the column preselected for the search (1-based)
    const char* wanted;     // the code to pick; nullptr: the first row's
};

// Code fields of the panel, in both versions; the sample's company 1 is in
// region mode.
const CodeField kCodeFields[] = {
    {"cbRegiao", "nEdit6", "Label10", "Finalizado", 2, "1"},
    {"cbRomaneio", "nEdit1", "Label1", "Iniciado", 3, "500"},
    {"cbPedido", "nEdit2", "Label2", "Iniciado", 3, "123"},
    {"cbAgente", "nEdit5", "Label8", "Contendo", 2, nullptr},
    {"cbCliente", "nEdit4", "Label6", "Contendo", 2, nullptr},
    {"cbProduto", "nEdit3", "Label3", "Iniciado", 2, nullptr},
    {"cbOp", "nEdit7", "Label12", "Contendo", 2, nullptr},
};

const QStringList kComparisons = {
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

QString CellText(const QAbstractItemModel* model, int row, int column) {
    return model->index(row, column).data(Qt::DisplayRole).toString();
}

int RowOfCode(const QAbstractItemModel* model, const QString& code) {
    for (int row = 0; row < model->rowCount(); ++row)
        if (CellText(model, row, 0) == code)
            return row;
    return -1;
}

// What a user does in the search dialog the module shows: looks at the
// comparison box, types the text of the wanted row's search column in the
// search field and presses Enter; when several rows remain, walks down the
// list with the arrow key to the wanted row and presses Enter again. Anything
// else that turns up modally (a message) is recorded and closed.
class SearchUser : public QObject {
public:
    explicit SearchUser(const CodeField& field) : field_(field) {
        clock_.start();
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start();
    }
    QStringList unexpected;
    QStringList comparisons; // the items of the comparison box
    QString comparison;      // the one selected when the dialog showed
    QString column;          // the column selected
    QString typed;           // the text searched for
    QString picked;          // the code of the row confirmed
    bool done = false;

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        const bool dialog = modal->objectName() == QLatin1String("F_PesquisaGlobal5");
        // The user waits, but not for ever: a dialog that never takes the
        // keys, or outlives the search, is a failure to report, not a hang.
        if (dialog && clock_.elapsed() > kPatienceMs) {
            unexpected << QStringLiteral("the dialog was still open after %1 s (%2)")
                              .arg(kPatienceMs / 1000)
                              .arg(stage);
            modal->close();
            return;
        }
        if (dialog && done)
            return; // still searching
        // Keys reach the window a user sees active; on a busy machine its
        // activation comes a moment after it shows, and keys sent before it
        // would miss the window's own key handling.
        if (dialog && QApplication::activeWindow() != modal) {
            stage = QStringLiteral("waiting for the dialog to be active");
            return;
        }
        if (!dialog) {
            QString text = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text += QStringLiteral(": ") + box->text();
            unexpected << text;
            modal->close();
            return;
        }
        // The timer goes on: a message the search shows still needs an answer.
        done = true;
        auto* combo = modal->findChild<QComboBox*>(QStringLiteral("ComboBox2"));
        auto* columns = modal->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        auto* search = modal->findChild<QLineEdit*>(QStringLiteral("Word_Search"));
        auto* grid = modal->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        if (!combo || !columns || !search || !grid) {
            unexpected << QStringLiteral("the dialog lacks its controls");
            modal->close();
            return;
        }
        for (int i = 0; i < combo->count(); ++i)
            comparisons << combo->itemText(i);
        comparison = combo->currentText();
        column = columns->currentText();
        const QAbstractItemModel* model = grid->model();
        const int row = field_.wanted ? RowOfCode(model, QString::fromLatin1(field_.wanted)) : 0;
        if (row < 0 || model->rowCount() == 0) {
            unexpected << QStringLiteral("the wanted row is not in the list");
            modal->close();
            return;
        }
        const QString wanted = CellText(model, row, 0);
        typed = CellText(model, row, field_.column - 1);
        // Typed a key at a time; QTest's key table holds ASCII only, so any
        // other character (the names have accents) comes as its text.
        for (const QChar ch : typed) {
            if (ch.unicode() < 0x80) {
                QTest::keyClick(search, ch.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Press, search, Qt::Key_unknown, QString(ch), {});
                QTest::sendKeyEvent(QTest::Release, search, Qt::Key_unknown, QString(ch), {});
            }
        }
        // EXPEDICAO_SCREENSHOT_DIR: the dialog as the user sees it before Enter.
        if (const QString shots = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
            !shots.isEmpty() && QDir().mkpath(shots))
            modal->grab().save(QDir(shots).filePath(
                QStringLiteral("pick_list_%1.png").arg(QString::fromLatin1(field_.field))));
        stage = QStringLiteral("Enter in the search field");
        QTest::keyClick(search, Qt::Key_Return);
        if (!modal->isVisible()) { // one row found: the dialog took it
            picked = wanted;
            return;
        }
        // Several rows: the list has the focus, on the first of them.
        for (int guard = 0; guard < 1000; ++guard) {
            const QModelIndex current = grid->currentIndex();
            if (!current.isValid() || CellText(model, current.row(), 0) == wanted)
                break;
            QTest::keyClick(grid, Qt::Key_Down);
        }
        picked = CellText(model, grid->currentIndex().row(), 0);
        stage = QStringLiteral("Enter in the list on %1 of %2 rows")
                    .arg(grid->currentIndex().row())
                    .arg(model->rowCount());
        QTest::keyClick(grid, Qt::Key_Return);
    }
    static constexpr qint64 kPatienceMs = 60000;
    const CodeField& field_;
    QString stage = QStringLiteral("typing");
    QElapsedTimer clock_;
    QTimer timer_;
};

QWidget* TopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

template <class T>
T* Child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

} // namespace pick

// The pick lists as the host's user meets them: the module loaded by a host
// that has its Qt application already, the window opened through its export,
// and in every code field the check box ticked, F3, a word typed, Enter.
TEST_F(Module, EveryPickListSearchesInTheSharedDialogAndFillsItsField) {
    LoadedModule module;
    session::HostConnection host;
    host.WriteSessionRows(QStringLiteral("1"), QStringLiteral("1"));
    host.Exec(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(1); END;"));
    module.DBSync(nullptr, host.Handle(), nullptr);

    const struct {
        ExpedicaoWindowProc open;
        const char* name;
    } versions[] = {{module.Ex_F_RExpedicao, "F_RExpedicao"},
                    {module.Ex_F_RExpedicaoV2, "F_RExpedicaoV2"}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.name);
        v.open(nullptr, 0);
        QPointer<QWidget> window = pick::TopLevel(v.name);
        ASSERT_TRUE(window);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        for (const pick::CodeField& f : pick::kCodeFields) {
            SCOPED_TRACE(f.field);
            auto* check = pick::Child<QCheckBox>(window, f.check);
            auto* field = pick::Child<QLineEdit>(window, f.field);
            auto* label = pick::Child<QLabel>(window, f.label);
            ASSERT_TRUE(check && field && label);
            if (!check->isChecked()) // on its mark, where a check box answers
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(7, check->height() / 2));
            ASSERT_TRUE(field->isEnabled());
            // The offscreen platform does not give the window the activation
            // back when the dialog closes; a window manager would.
            if (QApplication::activeWindow() != window)
                QApplication::setActiveWindow(window);
            QTest::mouseClick(field, Qt::LeftButton);
            ASSERT_TRUE(field->hasFocus());

            pick::SearchUser user(f);
            QTest::keyClick(field, Qt::Key_F3); // returns once the dialog closed
            EXPECT_TRUE(user.done) << "F3 opens the search dialog";
            EXPECT_TRUE(user.unexpected.isEmpty()) << user.unexpected.join(" | ").toStdString();
            EXPECT_EQ(user.comparisons, pick::kComparisons);
            EXPECT_EQ(user.comparison, QString::fromLatin1(f.comparison));
            EXPECT_FALSE(user.column.isEmpty());
            EXPECT_FALSE(user.typed.isEmpty());
            ASSERT_FALSE(user.picked.isEmpty());
            if (f.wanted) {
                EXPECT_EQ(user.picked, QString::fromLatin1(f.wanted));
            }
            EXPECT_EQ(field->text(), user.picked) << "typed " << user.typed.toStdString();
            EXPECT_FALSE(label->text().trimmed().isEmpty()) << "the name shows at once";
        }
    }
    module.LibExit();
}

// Qt's own texts (its dialogs' buttons, the file dialogs, the edit menus)
// come in the language the host hands over, and go back to Qt's once the
// module is released.
TEST_F(Module, QtsOwnTextsFollowTheLanguageOfTheHandoff) {
    auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const struct {
        const char* language;
        const char* cancel;
    } cases[] = {{"1", "Cancelar"}, {"2", "Cancelar"}, {"3", "Cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LoadedModule module;
        session::HostConnection host;
        host.WriteSessionRows(QString::fromLatin1(c.language), QStringLiteral("1"));
        EXPECT_EQ(cancel(), QStringLiteral("Cancel")) << "nothing before the handoff";
        module.DBSync(nullptr, host.Handle(), nullptr);
        EXPECT_EQ(cancel(), QString::fromUtf8(c.cancel));
        module.LibExit();
        EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    }
}
