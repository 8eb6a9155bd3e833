// The error presenter as the application's exception hook, against the
// stand-in database: the server's texts, the clipboard, the accounting
// inconsistencies, and what happens when the presenter's own queries fail.
#include "ScriptedModal.h"
#include "StandInDatabase.h"
#include "core/FormatSettings.h"
#include "data/QueryHelpers.h"
#include "db/Query.h"
#include "forms/U_Erro.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "oracle/OracleDriver.h"
#include "oracle/server/Schema.h"
#include "report/Devices.h"
#include "report/Report.h"
#include "ui/Application.h"
#include "ui/Dispatch.h"
#include "ui/GridView.h"
#include "ui/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Makes googletest print a QString as text in failure messages. It has to be in the global
// namespace like QString itself, since googletest finds it by the argument's namespace.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A server text of two lines, for the clipboard layout.
const char kFixture[] = R"(
INSERT OR REPLACE INTO "KORVU.ERRO_MENSAGEM" (CODIGO_ERRO, MENSAGEM)
VALUES ('ORA-00054', 'O registro está em uso por outro usuário.' || char(10) ||
                     'Tente novamente em instantes.');
)";

// The copy is made at the first call and then shared by the tests of this run. What a test commits
// to the file is still there for the next one.
const QString& fixtureFile() {
    static const QString path = [] {
        const QString file = standin::CopyOfSample();
        standin::Exec(file, QString::fromUtf8(kFixture));
        return file;
    }();
    return path;
}

// Each test gets its own application object, script for modal windows and connection, but they all
// work on the shared file.
class ErrorTest : public ::testing::Test {
protected:
    ui::Application app;
    ScriptedModal modal;
    std::unique_ptr<db::TDatabase> database = standin::OpenDataBase(fixtureFile());
    int hookCalls = 0;

    void SetUp() override {
        // The presenter is a global that the hook uses, so it has to exist before the hook is
        // installed.
        F_Erro = app.CreateForm<TF_Erro>();
        app.SetOnException([this](QObject* sender, const Exception& e) {
            // Counted before the presenter starts, so a failure inside the presenter that came
            // back to the hook would show as a second call.
            ++hookCalls;
            F_Erro->Translate(sender, e);
        });
    }
    ~ErrorTest() override {
        // The global is emptied before the window is destroyed, so nothing can reach a dying
        // window through it.
        delete std::exchange(F_Erro, nullptr);
        // Windows released for later deletion wait for an event loop, which a test does not run.
        // They are deleted here, while the application member still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A window's handler that fails: the failure goes through the dispatch to
    // the hook, as every failure of a module window does.
    void HandlerFails(const std::function<void()>& handler) { ui::Dispatch(nullptr, handler); }
    // The object thrown has the static type Exception even when the caller passes an
    // EDatabaseError, so what the presenter does in these tests depends on the message text.
    void HandlerFails(const Exception& e) {
        HandlerFails([&] { throw e; });
    }

    // Runs one statement on the test's own session. The query is local, so nothing stays open on
    // the connection afterwards.
    void Run(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {}) {
        db::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(sql);
        for (const auto& [name, value] : params)
            q.ParamByName(name).SetValue(value);
        q.ExecSQL();
    }

    // The sample's online accounting of company 1 on 08/03/2024 finds
    // invoices of a customer without an accounting account and fails with
    // "CTB_ONLINE", keeping the inconsistencies for the presenter.
    void AccountingFails() {
        // The error is thrown by ExecSQL inside the handler and goes through the dispatch to the
        // hook, so the call returns normally. What the presenter will show must be scripted before
        // it.
        HandlerFails([this] {
            Run(QStringLiteral("BEGIN KORVU_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE(:EMPRESA, "
                               ":DATA); END;"),
                {{QStringLiteral("EMPRESA"), 1.0},
                 {QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 8), QTime(0, 0), Qt::UTC)}});
        });
    }

    // Counts through the same session, because the inconsistencies are kept in a TEMP table that
    // another connection would not see.
    int InconsistencyRows() {
        db::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(
            QStringLiteral("select count(*) n from korvu_fis.inconsistencia_contabilizacao"));
        q.Open();
        return int(q.Fields(0).AsInteger());
    }

    // SQLite SQL on the session's own connection (its TEMP tables).
    void RawOnSession(const char* sql) {
        // Goes around the translation and uses the SQLite connection directly. The assertions
        // return from this helper only; the calling test goes on after a failure.
        ora::Dialect* dialect = ora::OracleDialectOf(database->EnsureConnection());
        ASSERT_NE(dialect, nullptr);
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(dialect->Db(), sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
    }

    // Closes the message window the way the script says, after recording it.
    void OnMessage(const std::function<void(TF_Erro&)>& script = {}) {
        // Only queues the script, so it must be called before the failure that opens the window.
        // The script is captured by value because it runs after this call has returned. A script
        // passed in must close the window itself, and the cast requires that the next modal window
        // is the message window.
        modal.OnNextModal([script](ui::Form& form) {
            auto& window = static_cast<TF_Erro&>(form);
            if (script)
                script(window);
            else
                window.SpeedButton1->click();
        });
    }
};

TEST_F(ErrorTest, OrdinaryErrorShowsTheServersTextAndKeepsTheTechnicalOne) {
    // Three sources of the shown text: a known code gives the text stored for it, an error raised
    // by the application gives its own text without code and call position, and a message without
    // a code gives the default. The quotes in the last one would end an SQL literal if the text
    // were pasted into a statement.
    const struct {
        const char* technical;
        QString shown;
    } cases[] = {
        {"ORA-00942: table or view does not exist",
         QStringLiteral("Uma tabela necessária não existe ou o usuário não tem acesso a ela. "
                        "Contate o suporte.")},
        {"ORA-20001: Pedido 123 bloqueado para faturamento\nORA-06512: at line 1",
         QStringLiteral("Pedido 123 bloqueado para faturamento")},
        {"Falha sem código, com 'aspas'", oracle::server::DefaultErrorMessage()},
    };
    for (const auto& c : cases) {
        QString shown;
        OnMessage([&](TF_Erro& w) {
            shown = w.Memo1->toPlainText();
            w.SpeedButton1->click();
        });
        HandlerFails(EDatabaseError(QString::fromUtf8(c.technical)));
        EXPECT_EQ(shown, c.shown) << c.technical;
        // The technical text is kept whole, including the second line that the user is not shown.
        EXPECT_EQ(F_Erro->sMensagemTecnica, QString::fromUtf8(c.technical));
    }
    // One message window for each case and no plain box, so none of the three lookups failed.
    EXPECT_EQ(modal.modalWindows, std::vector<QString>(3, QStringLiteral("F_Erro")));
    EXPECT_TRUE(modal.messages.empty());
}

TEST_F(ErrorTest, MessageWindowClosesWithOkEnterOrFecharAndHasNoCloseBox) {
    const std::pair<const char*, std::function<void(TF_Erro&)>> ways[] = {
        {"OK", [](TF_Erro& w) { w.SpeedButton1->click(); }},
        {"Enter",
         [](TF_Erro& w) {
             // Focus is defined only for an active window, and a window opened by a test is not
             // sure to become active on its own.
             QApplication::setActiveWindow(&w);
             // The focus is in the text and not on a button, so Enter has to be handled even
             // though a text box would normally take the key itself.
             EXPECT_EQ(QApplication::focusWidget(), w.Memo1);
             QTest::keyClick(w.Memo1, Qt::Key_Return);
         }},
        {"Fechar", [](TF_Erro& w) { w.Fechar1->trigger(); }},
    };
    for (const auto& [name, close] : ways) {
        bool closed = false;
        // Starts as mrNone, so a script that was never run fails the check at the end.
        int result = ui::mrNone;
        OnMessage([&](TF_Erro& w) {
            EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint) << name;
            EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint) << name;
            close(w);
            // Read inside the script, right after the way of closing was used: the window must be
            // hidden at once and already hold its result.
            closed = !w.isVisible();
            result = w.ModalResult();
        });
        HandlerFails(EDatabaseError(QStringLiteral("ORA-01400: cannot insert NULL")));
        EXPECT_TRUE(closed) << name;
        EXPECT_EQ(result, ui::mrOk) << name;
    }
}

TEST_F(ErrorTest, SecondErrorReplacesMessageAndTechnicalText) {
    OnMessage();
    HandlerFails(EDatabaseError(QStringLiteral("ORA-00054: resource busy")));
    // The stored text has a line feed in it, so it makes two blocks. A second message added to the
    // first, instead of replacing it, would show in the exact comparison below.
    ASSERT_EQ(F_Erro->Memo1->blockCount(), 2);
    OnMessage();
    HandlerFails(EDatabaseError(QStringLiteral("ORA-01722: invalid number")));
    EXPECT_EQ(F_Erro->Memo1->toPlainText(), "Um valor informado não é um número válido.");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-01722: invalid number");
}

TEST_F(ErrorTest, CopyPutsBothTextsOnTheClipboardLineByLine) {
    OnMessage([](TF_Erro& w) {
        // Copied while the window is still open; the clipboard is read after it has closed.
        w.Copiarinformaestcnicas1->trigger();
        w.SpeedButton1->click();
    });
    HandlerFails(EDatabaseError(QStringLiteral("ORA-00054: resource busy")));
    // The line feed in the stored text becomes a full line end, the two sections are parted by an
    // empty line, and the last line is ended as well.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "****** Mensagem Exibida ******\r\n"
                                                    "O registro está em uso por outro usuário.\r\n"
                                                    "Tente novamente em instantes.\r\n"
                                                    "\r\n"
                                                    "****** Mensagem Técnica ******\r\n"
                                                    "ORA-00054: resource busy\r\n");
}

TEST_F(ErrorTest, FailedAccountingListsTheInconsistenciesAndClearsThem) {
    // A marker value: the accounting path must not touch the technical text of an earlier error.
    F_Erro->sMensagemTecnica = QStringLiteral("antes");
    // Becomes null by itself when the window is deleted, which is how the release is checked later
    // without touching freed memory.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> shown;
    int rows = 0;
    QString total;
    modal.OnNextModal([&](ui::Form& form) {
        shown = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&form);
        // Leaves the script, not the test, when another kind of window appears.
        ASSERT_TRUE(shown);
        // The values are copied out while the window is open, since it is released soon after
        // closing.
        rows = shown->cxGrid1->model()->rowCount();
        total = shown->cxGrid1Footer->text();
        shown->B_Sair->click();
    });
    AccountingFails();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(modal.modalWindows,
              std::vector<QString>{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")})
        << "never the message window";
    EXPECT_TRUE(modal.messages.empty());
    // A lower bound, since the number depends on the sample's invoices. The footer is compared
    // with the rows actually shown.
    EXPECT_GE(rows, 2);
    EXPECT_EQ(total, QStringLiteral("Total:%1").arg(rows));
    EXPECT_EQ(F_Erro->sMensagemTecnica, "antes");
    // The release is a deferred deletion, so without this the pointer would still be set in the
    // next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "the list is released";
    EXPECT_EQ(InconsistencyRows(), 0) << "and cleared on the server";

    // Recorded once: the same failure without new inconsistencies shows nothing.
    HandlerFails(Exception(QStringLiteral("ORA-20100: CTB_ONLINE: de novo")));
    // Still the one window from above: the rows were cleared, and an empty list is not shown.
    EXPECT_EQ(modal.modalWindows.size(), 1u);
}

TEST_F(ErrorTest, CtbOnlineAnywhereInTheMessageTakesTheAccountingPathInExactCaseOnly) {
    // No inconsistencies are waiting: the accounting path shows nothing at all.
    for (const char* message : {"CTB_ONLINE", "Falhou: CTB_ONLINE no passo 3",
                                "ORA-20100: erro na contabilização CTB_ONLINE"}) {
        // Neither a window nor a box is scripted here. The mark is found at the start, in the
        // middle and at the end of the message.
        HandlerFails(EDatabaseError(QString::fromUtf8(message)));
        EXPECT_TRUE(modal.modalWindows.empty()) << message;
        EXPECT_TRUE(modal.messages.empty()) << message;
    }
    OnMessage();
    // The mark in small letters is an ordinary application error: it gets the message window, and
    // only the code in front is removed.
    HandlerFails(EDatabaseError(QStringLiteral("ORA-20100: ctb_online: passo 3")));
    EXPECT_EQ(modal.modalWindows, std::vector<QString>{QStringLiteral("F_Erro")});
    EXPECT_EQ(F_Erro->Memo1->toPlainText(), "ctb_online: passo 3");
}

TEST_F(ErrorTest, CleanupRunsWhenShowingTheListFails) {
    // The failure comes after the list window was created, so both the window and the rows are
    // left for the clean-up.
    modal.OnNextModal([](ui::Form&) { throw Exception(QStringLiteral("a janela falhou")); });
    modal.AnswerNext(ui::mrOk); // the plain box of the application object
    // Two failures are now pending: the accounting error, and the one thrown while showing its
    // list. They must end in a single box with both texts.
    AccountingFails();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(InconsistencyRows(), 0);
    // The window must be gone although it was never closed in the usual way.
    EXPECT_TRUE(app.findChildren<TF_ProcessarContabilizacaoInconsistencia*>().isEmpty());
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_TRUE(modal.messages[0].text.contains("CTB_ONLINE"))
        << modal.messages[0].text.toStdString();
    EXPECT_TRUE(modal.messages[0].text.contains("a janela falhou"))
        << modal.messages[0].text.toStdString();
}

TEST_F(ErrorTest, CleanupRunsWhenListingFails) {
    // A session table the list cannot read (no description), holding a row.
    RawOnSession("DROP TABLE temp.\"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\";"
                 "CREATE TEMP TABLE \"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\" ("
                 " ID_INCONSISTENCIA NUMBER(10), CODIGO_EMPRESA NUMBER(4));"
                 "INSERT INTO temp.\"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\" VALUES (1, 1);");
    // Only a plain box is scripted, because the failure comes before there is a list to show.
    modal.AnswerNext(ui::mrOk);
    HandlerFails(EDatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE: falhou")));
    EXPECT_TRUE(modal.modalWindows.empty());
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_TRUE(modal.messages[0].text.contains("não puderam ser listadas"))
        << modal.messages[0].text.toStdString();
    // The replaced table lacks columns the list reads but can still be emptied, so deleting does
    // not depend on the listing having worked.
    EXPECT_EQ(InconsistencyRows(), 0) << "the clean-up's delete ran";
}

TEST_F(ErrorTest, LostConnectionShowsBothFailuresPlainlyOnce) {
    // The connection is closed and the path then points to a file that does not exist, so the
    // presenter's own queries fail when they try to connect again.
    database->Close();
    database->Params().SetValue(QStringLiteral("SERVER NAME"),
                                QDir::temp().filePath(QStringLiteral("nao-existe.db")));
    // One case for each path of the presenter. The accounting case reports that the rows could not
    // be saved ("gravadas"), unlike the test above where the listing fails.
    const struct {
        const char* original;
        const char* presenterStep;
    } cases[] = {
        {"ORA-00942: table or view does not exist", "não pôde ser obtida do servidor"},
        {"ORA-20100: CTB_ONLINE: contabilização", "não puderam ser gravadas"},
    };
    for (const auto& c : cases) {
        // Box list and counter are set back so that each case is checked alone.
        modal.messages.clear();
        hookCalls = 0;
        modal.AnswerNext(ui::mrOk);
        HandlerFails(EDatabaseError(QString::fromUtf8(c.original)));
        // The presenter catches the failure of its own query; passed on to the hook it would count
        // a second call.
        EXPECT_EQ(hookCalls, 1) << "no presenter inside the presenter";
        ASSERT_EQ(modal.messages.size(), 1u) << c.original;
        const QString text = modal.messages[0].text;
        // The original error comes first and the presenter's trouble after it, so the real cause
        // is not lost.
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.original))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.presenterStep))) << text.toStdString();
        EXPECT_EQ(modal.messages[0].icon, ui::MsgIcon::Error);
    }
    EXPECT_TRUE(modal.modalWindows.empty());
}

// Works on the list window alone: the rows are inserted by hand and no error has to occur. The
// first row is the later date, so the order of insertion differs from the order the grid must
// show.
class InconsistencyWindowTest : public ErrorTest {
protected:
    TF_ProcessarContabilizacaoInconsistencia* window = nullptr;
    QString longDescription;

    void SetUp() override {
        ErrorTest::SetUp();
        // Company 1 becomes the session's company before the window is created; the report test
        // then expects that company's name.
        Run(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(1); END;"));
        // One sentence is 41 characters once the account is filled in, so twelve of them and the
        // ending make 508. That is well over the 250 the grid shows, and the ending can appear
        // only where the text is not cut.
        longDescription = QStringLiteral("Conta contábil %1 sem contrapartida. ").repeated(12) +
                          QStringLiteral("FIM DA DESCRIÇÃO");
        // One call is enough, since arg replaces each occurrence of %1.
        longDescription = longDescription.arg(QStringLiteral("3.1.01"));
        Run(QStringLiteral(
                "insert into korvu_fis.inconsistencia_contabilizacao (id_inconsistencia, "
                "codigo_empresa, data, chave, especie, documento, descricao_erro) "
                "values (:ID, 1, :DATA, 9002, 'Nota Fiscal de Saída', 'NF 9002/1', :DESCRICAO)"),
            {{QStringLiteral("ID"), 1.0},
             {QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 8), QTime(0, 0), Qt::UTC)},
             {QStringLiteral("DESCRICAO"), longDescription}});
        // Entered second but dated a day earlier, so it must become the first row of the grid.
        Run(QStringLiteral(
                "insert into korvu_fis.inconsistencia_contabilizacao (id_inconsistencia, "
                "codigo_empresa, data, chave, especie, documento, descricao_erro) "
                "values (2, 1, :DATA, 9003, 'Nota Fiscal de Entrada', 'NF 9003/1', 'Curta')"),
            {{QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC)}});
        // Created last, after both rows are in: the tests read the grid without any call to load
        // it.
        window = app.CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
    }
    // Runs before the base class destructor, so the window goes while the application and the
    // database still exist.
    ~InconsistencyWindowTest() override { delete window; }

    // Takes the column as the user counts it from the left and converts it to the model's own
    // index, which may differ when columns are moved.
    QString Cell(int row, int visualColumn) {
        const QHeaderView* titles = window->cxGrid1->horizontalHeader();
        return window->cxGrid1->model()
            ->index(row, titles->logicalIndex(visualColumn))
            .data()
            .toString();
    }
};

TEST_F(InconsistencyWindowTest, GridShowsTheListedColumnsOrderedByDateWithTheCount) {
    EXPECT_EQ(window->windowTitle(), "Inconsistências Contábeis");
    EXPECT_EQ(window->B_Imprime->Caption(), "&Imprime");
    EXPECT_EQ(window->B_Imprime->Hint(), "Imprimir o relatório");
    const QHeaderView* titles = window->cxGrid1->horizontalHeader();
    // Collected in visual order and without the hidden columns, so the comparison covers both the
    // order and the choice of columns.
    QStringList shown;
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int logical = titles->logicalIndex(visual);
        if (!titles->isSectionHidden(logical))
            shown << window->cxGrid1->model()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(shown,
              QStringList({"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    EXPECT_EQ(titles->sectionSize(titles->logicalIndex(0)), 76);
    EXPECT_EQ(titles->sectionSize(titles->logicalIndex(4)), 146);
    ASSERT_EQ(window->cxGrid1->model()->rowCount(), 2);
    // The row with document 9003 comes first, which shows the sorting by date.
    EXPECT_EQ(Cell(0, 1), "07/03/2024");
    EXPECT_EQ(Cell(0, 3), "Nota Fiscal de Entrada");
    EXPECT_EQ(Cell(1, 5), longDescription.left(250)) << "the grid shows the cut description";
    EXPECT_EQ(window->cxGrid1Footer->text(), "Total:2");
}

TEST_F(InconsistencyWindowTest, ReportCarriesCompanyPeriodFullDescriptionAndFooter) {
    const QString company = GetNomeEmpresa(1);
    // The period is the server's current day at both ends and not the dates of the rows, which lie
    // in March 2024. Asking the server avoids a difference from the local clock.
    const QString day = DateToStr(GetDataHoraServidor().date());
    EXPECT_EQ(window->sEmpresaContabil, company);
    EXPECT_EQ(window->sPeriodoContabil, day + " a " + day);

    // Writes the report as plain text with tabs between the cells, so it can be searched for whole
    // rows.
    report::TextDevice device;
    window->Relatorio->PrintToDevice(device);
    const QString text = device.Text();
    // The end mark of the long description is one of the expected texts: the report must print
    // past the 250 characters at which the grid stops.
    for (const QString& expected :
         {QStringLiteral("Relação Inconsistências Contabilização"),
          QStringLiteral("Empresa:\t") + company, QStringLiteral("Período:\t") + day + " a " + day,
          QStringLiteral("Empresa\tData\tChave\tEspécie\tDocumento\tDescrição"),
          QStringLiteral("1\t07/03/2024\t9003\tNota Fiscal de Entrada\tNF 9003/1\tCurta"),
          QStringLiteral("FIM DA DESCRIÇÃO"), QStringLiteral("Korvu - Sistemas Corporativos - RB"),
          QStringLiteral("Emissão:"), QStringLiteral("Pag.:\t1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

// Pictures for a person to look at, written only when EXPEDICAO_SCREENSHOT_DIR
// names a folder.
TEST_F(InconsistencyWindowTest, Screenshots) {
    const QString folder = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
    // Skipped rather than passed, so a normal run shows that no pictures were made.
    if (folder.isEmpty())
        GTEST_SKIP() << "set EXPEDICAO_SCREENSHOT_DIR to write screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir out(folder);
    window->show();
    // Lets the window be laid out and painted before its picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(out.filePath("inconsistencias.png")));
    report::PdfDevice pdf(out.filePath("inconsistencias.pdf"));
    window->Relatorio->PrintToDevice(pdf);

    // The message window exists for the user only while it is modal, so its picture has to be
    // taken inside the script, before the click that closes it.
    OnMessage([&](TF_Erro& w) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(out.filePath("erro.png")));
        w.SpeedButton1->click();
    });
    HandlerFails(EDatabaseError(QStringLiteral("ORA-00054: resource busy")));
}

} // namespace
