/*
 * Hands open connections to TDataModule_Library and checks what each handoff leaves behind:
 * parameters, language, connection state and open datasets. The host connection writes session
 * rows, AdotaConexao takes its handle, and the rows marked *BDE* become the parameters of
 * Database1. Once the host closes, the next query through the module makes Database1 open a
 * connection of its own from those parameters, so those tests keep a fixed order: write rows, hand
 * over, close the host, query. The role password travels through an environment variable, which is
 * state of the whole process.
 */
#include "SessionFixture.h"
#include "core/Exception.h"
#include "data/U_Datamodule_Library.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "forms/C_Print_Form5.h"
#include "ui/Language.h"
#include "ui/Localizer.h"
#include "ui/SpeedButton.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

using State = db::TDatabase::State;

// TearDown destroys the module while host_ and folder_ still exist; those two go only with the
// fixture itself, afterwards.
class DataModule : public ::testing::Test {
protected:
    void SetUp() override {
        // Set again for each test, so a test may change or unset the variable without affecting
        // the next one.
        qputenv(kRolePasswordVariable, session::kRolePassword);
        session::InstallServer();
        // A fatal failure here skips the test body but still runs TearDown, where resetting an
        // empty module_ does nothing.
        ASSERT_TRUE(folder_.isValid());
        module_ = std::make_unique<TDataModule_Library>(nullptr, folder_.path());
    }
    void TearDown() override {
        module_.reset();
        // The control texts are read through free functions, so a translation loaded by one test
        // could otherwise show up in the next.
        ui::ControlLocalizer().Clear();
        qunsetenv(kRolePasswordVariable);
    }

    db::TDatabase& Database1() { return *module_->Database1; }
    // 1 is the fallback and gives the Portuguese captions; 3 gives the English ones.
    int Language() const { return module_->siLangDispatcher_Main->ActiveLanguage(); }

    // A query of the module on the shared connection.
    QVariant ModuleScalar(const QString& sql) {
        // The query finds Database1 by name. Opening it on a detached database is what triggers
        // the module's own logon, and that connection stays open after this local query is gone.
        // The SQL must deliver a row, since the first field is read without a check.
        db::TQuery query;
        query.SetDatabaseName(QStringLiteral("Data_Base"));
        query.SQL().Add(sql);
        query.Open();
        return query.Fields(0).AsVariant();
    }

    QTemporaryDir folder_;
    session::HostConnection host_;
    std::unique_ptr<TDataModule_Library> module_;
};

// The rows go in with positions 3, 1, 2, 5, 4, 6, 7 and must come out sorted by them: LANGUAGE, at
// 1, leads, and the two DUP rows change places.
TEST_F(DataModule, HandoffKeepsTheSessionRowsInPositionOrderAndDeletesThem) {
    const QString file = session::SampleDatabase();
    host_.AddSessionRow(QStringLiteral("*BDE*USER NAME"), QStringLiteral("DEMO"), 3);
    host_.AddSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    // The marker is taken out wherever it stands in the name, not just at the front: this one
    // becomes "SERVER NAME".
    host_.AddSessionRow(QStringLiteral("*BDE*SERVER *BDE*NAME"), file, 2);
    host_.AddSessionRow(QStringLiteral("*BDE*DUP"), QStringLiteral("segundo"), 5);
    host_.AddSessionRow(QStringLiteral("*BDE*DUP"), QStringLiteral("primeiro"), 4);
    // A null value still yields a line, "VAZIO=", with nothing after the sign.
    host_.AddSessionRow(QStringLiteral("*BDE*VAZIO"), QVariant(), 6);
    // Removal respects case: the upper-case marker goes and "*bde*X" remains as the name.
    host_.AddSessionRow(QStringLiteral("*BDE**bde*X"), QStringLiteral("y"), 7);
    host_.AddSessionRow(QStringLiteral("OUTRO*BDE*"), QStringLiteral("fica"), 8);
    // The prefix is matched with case as well, so this row is neither read nor deleted.
    host_.AddSessionRow(QStringLiteral("*bde*MINUSCULO"), QStringLiteral("fica"), 9);

    module_->AdotaConexao(host_.Handle());

    EXPECT_EQ(Database1().Params().Lines(),
              (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("SERVER NAME=") + file,
                           QStringLiteral("USER NAME=DEMO"), QStringLiteral("DUP=primeiro"),
                           QStringLiteral("DUP=segundo"), QStringLiteral("VAZIO="),
                           QStringLiteral("*bde*X=y")}));
    // Lookup by name ignores case and returns the first of several equal names, here the one at
    // position 4.
    EXPECT_EQ(Database1().Params().Value(QStringLiteral("dup")), QStringLiteral("primeiro"));
    EXPECT_EQ(Database1().ConnectionState(), State::Adopted);
    EXPECT_EQ(Database1().Handle(), host_.Handle());
    EXPECT_EQ(host_.SessionRows(), (QStringList{QStringLiteral("OUTRO*BDE*=fica"),
                                                QStringLiteral("*bde*MINUSCULO=fica")}))
        << "only rows whose name begins with *BDE* are consumed";
    EXPECT_EQ(Language(), 3);
}

// Only text that reads as a whole number selects a language: "3" gives 3, while "x", "2.0", an
// empty value and a missing row give 1. The cases can share one module and one host because each
// handoff deletes the rows it read.
TEST_F(DataModule, LanguageComesFromTheLanguageParameter) {
    struct Case {
        const char* value; // nullptr: no LANGUAGE row
        int expected;
    };
    for (const Case& c : {Case{"3", 3}, Case{"2", 2}, Case{"x", 1}, Case{"", 1}, Case{nullptr, 1},
                          Case{"1", 1}, Case{"2.0", 1}}) {
        // Start from a language the fallback would change.
        host_.AddSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
        module_->AdotaConexao(host_.Handle());
        ASSERT_EQ(Language(), 2);

        // The prefix is upper case but the name after it is not; the parameter is found all the
        // same.
        if (c.value)
            host_.AddSessionRow(QStringLiteral("*BDE*language"), QString::fromLatin1(c.value), 1);
        module_->AdotaConexao(host_.Handle());
        EXPECT_EQ(Language(), c.expected) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(DataModule, LanguageSwitchReachesEveryPrintableWindow) {
    // This shared dispatcher is the module's own component, which is how a handoff reaches windows
    // that were never given the module.
    EXPECT_EQ(&ui::LangDispatcher(), module_->siLangDispatcher_Main);
    // One window is made before the handoff and one after it, so the switch must retranslate
    // existing windows and also apply to new ones. Both are locals and are gone before TearDown
    // destroys the dispatcher.
    auto before = std::unique_ptr<TF_Print_Form5>(ui::NewForm<TF_Print_Form5>());
    host_.AddSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    module_->AdotaConexao(host_.Handle());
    auto after = std::unique_ptr<TF_Print_Form5>(ui::NewForm<TF_Print_Form5>());
    EXPECT_EQ(before->B_Visualiza->Caption(), QStringLiteral("&View"));
    EXPECT_EQ(after->B_Visualiza->Caption(), QStringLiteral("&View"));

    module_->AdotaConexao(host_.Handle()); // no fresh rows: back to Portuguese
    EXPECT_EQ(before->B_Visualiza->Caption(), QStringLiteral("&Visualiza"));
}

// The first handoff deletes the rows it reads, so the second finds none on the same handle. The
// parameters are replaced, not merged: the old ones vanish and the language falls back to 1, while
// the connection stays adopted.
TEST_F(DataModule, SecondHandoffWithoutFreshRowsEmptiesTheParameters) {
    host_.WriteSessionRows(QStringLiteral("3"), QStringLiteral("2"));
    module_->AdotaConexao(host_.Handle());
    ASSERT_FALSE(Database1().Params().IsEmpty());
    module_->AdotaConexao(host_.Handle());
    EXPECT_TRUE(Database1().Params().IsEmpty());
    EXPECT_EQ(Language(), 1);
    EXPECT_EQ(Database1().ConnectionState(), State::Adopted);
}

// The same handle is passed both times, so the datasets are closed even when the connection does
// not change.
TEST_F(DataModule, HandoffClosesTheOpenDatasetsFirst) {
    module_->AdotaConexao(host_.Handle());
    db::TQuery report;
    // ModuleScalar spells this name "Data_Base"; both spellings reach the same database.
    report.SetDatabaseName(QStringLiteral("DATA_BASE"));
    report.SQL().Add(QStringLiteral("select codigo_empresa from korvu_fis.empresa"));
    report.Open();
    ASSERT_TRUE(report.Active());
    module_->AdotaConexao(host_.Handle());
    EXPECT_FALSE(report.Active());
}

TEST_F(DataModule, HandoffReplacesAConnectionOfItsOwn) {
    host_.WriteSessionRows(QStringLiteral("1"), QStringLiteral("2"));
    module_->AdotaConexao(host_.Handle());
    // Closing the host's connection detaches Database1 but leaves its parameters, from which the
    // next query logs on.
    host_.Close();
    ASSERT_EQ(ModuleScalar(QStringLiteral("select user from dual")).toString(), "DEMO");
    ASSERT_EQ(Database1().ConnectionState(), State::SelfOpened);
    // Kept now because after the next handoff Handle() returns the other connection's handle.
    const db::DbHandle own = Database1().Handle();

    session::HostConnection other;
    module_->AdotaConexao(other.Handle());
    EXPECT_EQ(Database1().ConnectionState(), State::Adopted);
    EXPECT_EQ(Database1().Handle(), other.Handle());
    // Closing a handle that is already closed throws, so the exception shows that the handoff
    // closed it.
    EXPECT_THROW(db::CloseHandle(own), EDatabaseError) << "the module's own connection is closed";
}

// The old connection is let go before the new handle is checked, hence Detached afterwards. The
// check comes before any row is read, hence the old parameters and language, and the foreign row
// still in place.
TEST_F(DataModule, HandleOfAnotherSessionIsRefusedAndLeavesTheModuleDetached) {
    host_.WriteSessionRows(QStringLiteral("3"), QStringLiteral("2"));
    module_->AdotaConexao(host_.Handle());
    const QStringList params = Database1().Params().Lines();

    // Declared before the foreign connection so that the session outlives it.
    db::TSession otherSession(QStringLiteral("Outra"));
    session::HostConnection foreign(QStringLiteral("Outra"));
    // Language 2 differs from the 3 already in force, so reading this row by mistake would show.
    foreign.AddSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    try {
        module_->AdotaConexao(foreign.Handle());
        FAIL() << "a handle of another session was adopted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Database handle owned by a different session"));
    }
    EXPECT_EQ(Database1().ConnectionState(), State::Detached);
    EXPECT_EQ(Database1().Params().Lines(), params);
    EXPECT_EQ(Language(), 3);
    EXPECT_EQ(foreign.SessionRows(), QStringList{QStringLiteral("*BDE*LANGUAGE=2")});
}

// Unlike a refused handle, this one is adopted before the failure, so the state is Adopted with
// the new handle. Parameters and language change only after the rows have been read, so they keep
// the values of the previous handoff.
TEST_F(DataModule, FailureReadingTheRowsKeepsTheAdoptedHandleAndThePreviousState) {
    host_.WriteSessionRows(QStringLiteral("3"), QStringLiteral("2"));
    module_->AdotaConexao(host_.Handle());
    const QStringList params = Database1().Params().Lines();

    // A connection of the session without any session table.
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(plain.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_close(raw);
    // Opened in the session "Default", so the handle is not refused as another session's and the
    // failure comes from the missing table.
    const db::DbHandle handle = db::OpenHandle(QStringLiteral("Default"), QStringLiteral("SQLITE"),
                                               StringList{QStringLiteral("SERVER NAME=") + plain});
    EXPECT_THROW(module_->AdotaConexao(handle), EDatabaseError);
    EXPECT_EQ(Database1().ConnectionState(), State::Adopted);
    EXPECT_EQ(Database1().Handle(), handle);
    EXPECT_EQ(Database1().Params().Lines(), params);
    EXPECT_EQ(Language(), 3);
    // Adopting does not pass on ownership: the test opened this handle and closes it.
    db::CloseHandle(handle);
}

TEST_F(DataModule, SelfOpenBeforeAnyHandoffFailsWithTheDriversError) {
    // A role password the server would refuse: had the connection been made
    // and prepared, the failure would name the role.
    qputenv(kRolePasswordVariable, "ERRADA");
    try {
        ModuleScalar(QStringLiteral("select user from dual"));
        FAIL() << "the build-time parameters opened a connection";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("KORVU_USER"))) << e.what();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("ORA-01979"))) << e.what();
    }
    EXPECT_EQ(Database1().ConnectionState(), State::Detached);
}

// The text is read as a number: " 5 " gives 5 and "4,0" gives 4, with the comma as decimal
// separator. A missing, empty or non-numeric value gives company 1.
TEST_F(DataModule, SelfOpenedConnectionSelectsTheDefaultCompany) {
    struct Case {
        const char* company; // nullptr: no DEFAULT COMPANY row
        int expected;
    };
    for (const Case& c : {Case{"12", 12}, Case{nullptr, 1}, Case{"", 1}, Case{"doze", 1},
                          Case{"4,0", 4}, Case{" 5 ", 5}}) {
        session::HostConnection host;
        const StringList logon = session::LogonParams();
        // Positions start at 1 and follow the logon list, because the handoff sorts the rows by
        // position.
        for (int i = 0; i < logon.Count(); ++i)
            host.AddSessionRow(QStringLiteral("*BDE*") + StringList::NameOf(logon[i]),
                               StringList::ValueOf(logon[i]), i + 1);
        if (c.company)
            host.AddSessionRow(QStringLiteral("*BDE*DEFAULT COMPANY"),
                               QString::fromLatin1(c.company), 10);
        module_->AdotaConexao(host.Handle());
        host.Close();
        ASSERT_EQ(Database1().ConnectionState(), State::Detached);

        EXPECT_EQ(
            ModuleScalar(QStringLiteral("select KORVU.PKG_KORVU.GET_EMPRESA from dual")).toInt(),
            c.expected)
            << (c.company ? c.company : "(missing)");
        EXPECT_EQ(Database1().ConnectionState(), State::SelfOpened);
    }
}

// to_char has no mask here, so its result shows the session's default date format, set when the
// module opened the connection. The input has its own mask and does not depend on that format.
TEST_F(DataModule, SelfOpenedConnectionSetsTheSessionsDateFormat) {
    host_.WriteSessionRows(QStringLiteral("1"), QStringLiteral("1"));
    module_->AdotaConexao(host_.Handle());
    host_.Close();
    EXPECT_EQ(ModuleScalar(QStringLiteral("select to_char(to_date('05/03/2024 10:00:00', "
                                          "'DD/MM/YYYY HH24:MI:SS')) from dual"))
                  .toString(),
              QStringLiteral("05/03/2024"));
}

// An unset variable is reported by its name, a well-formed but wrong password by the server's
// ORA-01979, and a password with other characters than letters and digits by a message about the
// characters.
TEST_F(DataModule, RolePasswordComesOnlyFromTheDeploymentSetting) {
    struct Case {
        const char* password; // nullptr: not set
        const char* expected; // part of the failure's message
    };
    for (const Case& c :
         {Case{nullptr, "EXPEDICAO_ROLE_PASSWORD"}, Case{"ERRADA", "ORA-01979"},
          Case{"PAPEL2024 ; X", "letras e algarismos"}, Case{"A' OR 'B", "letras e algarismos"}}) {
        session::HostConnection host;
        host.WriteSessionRows(QStringLiteral("1"), QStringLiteral("1"));
        module_->AdotaConexao(host.Handle());
        host.Close();
        // Changed after the handoff and still effective: the password is read when the module
        // opens its own connection, not when it adopts one.
        if (c.password)
            qputenv(kRolePasswordVariable, c.password);
        else
            qunsetenv(kRolePasswordVariable);
        try {
            ModuleScalar(QStringLiteral("select user from dual"));
            // ADD_FAILURE does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "opened with role password " << (c.password ? c.password : "(none)");
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.expected))) << e.what();
            // The message must not quote the password. An unset one is left out because each
            // string contains the empty string, so the check would fail for no reason.
            if (c.password) {
                EXPECT_FALSE(e.Message().contains(QString::fromLatin1(c.password))) << e.what();
            }
        }
        EXPECT_EQ(Database1().ConnectionState(), State::Detached) << "a refused role closes again";
    }
}

// The company is set through the module and read back through the host's connection; the two agree
// only because both use one database session.
TEST_F(DataModule, SetEmpresaSelectsTheSessionsCompany) {
    module_->AdotaConexao(host_.Handle());
    module_->SetEmpresa(5);
    EXPECT_EQ(host_.Scalar(QStringLiteral("select KORVU.PKG_KORVU.GET_EMPRESA from dual")).toInt(),
              5)
        << "the module runs in the host's session";
}

TEST_F(DataModule, ControlTextsFollowTheTranslationFilesSecondLanguage) {
    EXPECT_FALSE(module_->cxLocalizer->Active()) << "no file in the folder";
    EXPECT_EQ(ui::ControlText(ui::ControlTextId::DateEditToday), QStringLiteral("Today"));
    // The folder is read when the module is constructed, so the new file needs a new module.
    // Without this reset the assignment below would build the second module before destroying the
    // first.
    module_.reset();

    QFile ini(folder_.filePath(QString::fromLatin1(ui::kControlTranslationFile)));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The texts differ in each section, so the result tells which one was used: the second by
    // position, here Spanish. "Now" also sets the file's English text apart from the built-in
    // "Today".
    ini.write("[Portuguese]\nDateEdit.Today=Hoje\n[Spanish]\nDateEdit.Today=Hoy\n"
              "[English]\nDateEdit.Today=Now\n");
    // Closing writes the buffered text to disk before the module reads the file.
    ini.close();
    module_ = std::make_unique<TDataModule_Library>(nullptr, folder_.path());
    EXPECT_TRUE(module_->cxLocalizer->Active());
    EXPECT_EQ(ui::ControlText(ui::ControlTextId::DateEditToday), QStringLiteral("Hoy"));
}

} // namespace
