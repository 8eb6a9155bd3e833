// The search dialog driven as a user drives it, offscreen, against the
// stand-in database.
#include "ScriptedModal.h"
#include "StandInDatabase.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Runs the search dialog through its real modal call and checks the SQL it builds, the rows it
// lists and the value it returns. Each fixture test queues a script for the next modal window,
// calls Open, and the script then plays the user while Open is still waiting. What the script sees
// is copied into locals of the test, because the query is closed again once Open returns. Tests
// share one database file, but each has its own application, connection and dialog. The predicate
// tests at the end call static functions and need none of that. PrintTo lets failed comparisons
// show a QString as readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Six names for the search cases: CAB and xAbx hold "ab" in two letter cases,
// one name is null, one has a quote and accents.
const char kFixture[] = R"(
CREATE TABLE "KORVU.TESTE_PESQUISA" (
    CODIGO NUMBER(6) NOT NULL PRIMARY KEY,
    NOME   VARCHAR2(40),
    CIDADE VARCHAR2(40));
INSERT INTO "KORVU.TESTE_PESQUISA" VALUES
    (1, 'CAB', 'Chapecó'), (2, 'xAbx', 'Concórdia'), (3, 'Ximbó', NULL),
    (4, NULL, 'Videira'), (5, 'D''Ávila', 'Joaçaba'), (6, 'Zeca', 'Arroio Trinta');
CREATE TABLE "KORVU.TESTE_LISTA_GRANDE" (
    CODIGO NUMBER(8) NOT NULL PRIMARY KEY,
    NOME   VARCHAR2(40));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO "KORVU.TESTE_LISTA_GRANDE" SELECT i, 'Item ' || i FROM n;
-- The suite's users read the new tables through their role, as the suite's own.
INSERT INTO "SYS.DBA_TAB_PRIVS" (GRANTEE, OWNER, TABLE_NAME, PRIVILEGE) VALUES
    ('KORVU_USER', 'KORVU', 'TESTE_PESQUISA', 'SELECT'),
    ('KORVU_USER', 'KORVU', 'TESTE_LISTA_GRANDE', 'SELECT');
)";

// The quoted aliases are the titles the dialog lists, and the names its WHERE and ORDER BY use. As
// the codes run from 1 to 6 in order, row r of an unsorted listing holds code r + 1, which the row
// numbers in the tests rely on.
const QString kNames =
    QStringLiteral("SELECT T.CODIGO \"Código\", T.NOME \"Nome\", T.CIDADE \"Cidade\"\n"
                   "  FROM KORVU.TESTE_PESQUISA T\n"
                   " ORDER BY T.CODIGO");

// The static local copies the sample and adds the fixture tables once per process, at the first
// call. Later tests open the same file, so a test that wrote to it would change what the following
// ones read.
const QString& fixtureFile() {
    static const QString path = [] {
        const QString file = standin::CopyOfSample();
        standin::Exec(file, QString::fromUtf8(kFixture));
        return file;
    }();
    return path;
}

using Script = std::function<void(TF_PesquisaGlobal5&)>;

// Members are built in the order they are declared: the application must exist before any widget,
// and the database is open before the dialog is created. Every test gets a new dialog, so whatever
// the dialog remembers between calls stays within one test.
class SearchTest : public ::testing::Test {
protected:
    ui::Application app;
    ScriptedModal modal;
    std::unique_ptr<db::TDatabase> database = standin::OpenDataBase(fixtureFile());
    TF_PesquisaGlobal5* dialog = app.CreateForm<TF_PesquisaGlobal5>();

    // The destructor's body runs before the members are destroyed, so the dialog goes while the
    // database and the application still exist.
    ~SearchTest() override { delete dialog; }

    // Opens the dialog on the names with the customer lookup's choices
    // (column 2, "Contendo", word search) unless told otherwise; the script
    // plays the user, and a window still open after it is closed (Null).
    QVariant Open(const Script& script, const QString& sql = kNames, int defaultField = 2,
                  int defaultOperator = 3, pgStyle style = pgWordSearch,
                  const QString& orderField = {}, int resultField = 1,
                  const TPesquisaParams& params = {}) {
        // The script has to be queued before the call below, since that call returns only when the
        // window has closed. For the same reason a script may capture the test's locals by
        // reference.
        modal.OnNextModal([script](ui::Form& form) {
            // The cast is unchecked, so the next form shown modally must be the search dialog.
            auto& d = static_cast<TF_PesquisaGlobal5&>(form);
            Activate(d);
            script(d);
        });
        return dialog->Open(sql, resultField, defaultField, defaultOperator, style, orderField,
                            params);
    }

    // Focus checks need an active window, as QApplication::focusWidget() reports nothing
    // otherwise. Processing the events delivers the pending show, layout and focus changes before
    // the script looks at the window.
    static void Activate(QWidget& window) {
        if (QApplication::activeWindow() != &window)
            QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    // Sets up the search and presses Enter in the search field.
    static void Search(TF_PesquisaGlobal5& d, QRadioButton* caseChoice, const QString& comparison,
                       const QString& text, const QString& column = QStringLiteral("Nome")) {
        // All choices are made before the key is sent, because Enter runs the search at once. When
        // this method returns the search is over, and the dialog may already have closed: a single
        // hit is confirmed without further input, so callers check isVisible() before they read
        // the rows.
        d.ComboBox1->setCurrentText(column);
        d.ComboBox2->setCurrentText(comparison);
        caseChoice->setChecked(true);
        d.Word_Search->setText(text);
        d.Word_Search->setFocus();
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    }

    // The first column of every row the grid can show, in its order.
    static QStringList Codes(TF_PesquisaGlobal5& d) {
        // The model loads its rows in batches, so rowCount() alone would give only those fetched
        // so far. This loop reads the query to its end, which is why the big list test must not
        // call it before it takes its count.
        db::TDataSource* model = d.DataSource1;
        while (model->canFetchMore({}))
            model->fetchMore({});
        QStringList codes;
        for (int row = 0; row < model->rowCount(); ++row)
            codes << model->index(row, 0).data().toString();
        return codes;
    }

    // Asks the grid for the columns it shows and the model for their titles, so a hidden column
    // such as RowId is left out.
    static QStringList Titles(TF_PesquisaGlobal5& d) {
        QStringList titles;
        for (int column : d.DBGrid1->Columns())
            titles << d.DataSource1->headerData(column, Qt::Horizontal).toString();
        return titles;
    }

    static QStringList Items(QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

TEST_F(SearchTest, OpenBuildsTheQueryAroundTheCallersSelectAndPreselectsTheSearch) {
    QStringList sql;
    Open(
        [&](TF_PesquisaGlobal5& d) {
            // The caller's SELECT was added as one entry, so it counts as a single line here
            // although it holds line breaks itself.
            sql = d.Query->SQL().Lines();
            EXPECT_EQ(d.windowTitle(), "Pesquisa ");
            EXPECT_EQ(d.Tag(), 1);
            EXPECT_TRUE(d.Panel1->isVisible());
            EXPECT_TRUE(d.B_Localiza->isVisible());
            EXPECT_TRUE(d.Pesquisar1->isEnabled());
            EXPECT_EQ(Items(d.ComboBox1), QStringList({"Código", "Nome", "Cidade"}));
            // Both preselections count from 1: field 2 is "Nome" and operator 3 is "Contendo" in
            // the lists checked around this line.
            EXPECT_EQ(d.ComboBox1->currentText(), "Nome");
            EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
            EXPECT_EQ(Items(d.ComboBox2), QStringList({"Iniciado", "Finalizado", "Contendo", "=",
                                                       "<", "<=", ">", ">=", "<>"}));
            EXPECT_EQ(Titles(d), QStringList({"Código", "Nome", "Cidade"}));
            // Ordered by the city, nulls last as Oracle orders them.
            EXPECT_EQ(Codes(d), QStringList({"6", "1", "2", "5", "4", "3"}));
            EXPECT_EQ(QApplication::focusWidget(), d.Word_Search);
        },
        kNames, 2, 3, pgWordSearch, QStringLiteral("  Cidade "));
    // The order field was passed as "  Cidade " and comes out trimmed and quoted. The WHERE marker
    // stands alone because nothing has been searched yet; a search adds one line after it.
    EXPECT_EQ(sql, QStringList({"SELECT * FROM (", kNames, ")", "/* Clausula WHERE */",
                                "/* Clausula ORDER BY */", "ORDER BY \"Cidade\""}));
    EXPECT_FALSE(dialog->Query->Active()) << "the query does not outlive the call";
}

// The caller's own parameters are bound for its call only: they hold through
// the searches and re-sorts of the call, and the next call binds its own.
TEST_F(SearchTest, CallersParametersHoldForTheirCallOnly) {
    const QString upTo = QStringLiteral("SELECT T.CODIGO \"Código\", T.NOME \"Nome\"\n"
                                        "  FROM KORVU.TESTE_PESQUISA T\n"
                                        " WHERE T.CODIGO <= :ATE\n"
                                        " ORDER BY T.CODIGO");
    QStringList listed, searched, sorted;
    Open(
        [&](TF_PesquisaGlobal5& d) {
            listed = Codes(d);
            // "A" in upper case is in CAB, xAbx and D'Ávila (5, beyond the bound).
            Search(d, d.RadioMaiuscula, "Contendo", "a");
            searched = Codes(d);
            // The argument counts from 0, so 1 is "Nome". CAB sorts before xAbx, the same order as
            // by code: the check is that the bound value and the search both survive the re-sort.
            d.DBGrid1TitleClick(1);
            sorted = Codes(d);
        },
        upTo, 2, 3, pgWordSearch, {}, 1, {{QStringLiteral("ATE"), 4.0}});
    EXPECT_EQ(listed, QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(searched, QStringList({"1", "2"}));
    EXPECT_EQ(sorted, QStringList({"1", "2"}));

    // The failing calls go straight to dialog->Open, since the helper would queue a script that no
    // window would use up. The number of windows shown so far is kept to prove that each call
    // threw before showing one.
    const size_t shown = modal.modalWindows.size();
    EXPECT_THROW(dialog->Open(upTo, 1, 2, 3, pgWordSearch, {}), EDatabaseError)
        << "the earlier call's value is not reused";
    EXPECT_THROW(dialog->Open(kNames, 1, 2, 3, pgWordSearch, {}, {{"ATE", 4.0}}), EDatabaseError)
        << "a parameter the SELECT does not have";
    EXPECT_THROW(dialog->Open(upTo, 1, 2, 3, pgWordSearch, {},
                              {{"ATE", 4.0}, {TF_PesquisaGlobal5::SearchParamName(), "x"}}),
                 Exception)
        << "the search's own parameter";
    EXPECT_EQ(modal.modalWindows.size(), shown) << "none of them shows the window";
    // With a bound of 2 the list holds codes 1 and 2. The first row is current when nothing else
    // is chosen, so OK returns 1.
    EXPECT_EQ(Open([](TF_PesquisaGlobal5& d) { d.B_OK->click(); }, upTo, 2, 3, pgWordSearch, {}, 1,
                   {{QStringLiteral("ate"), 2.0}})
                  .toInt(),
              1)
        << "names match in any letter case";
}

TEST_F(SearchTest, OrderFieldOrdersTheFirstListing) {
    QStringList codes;
    Open([&](TF_PesquisaGlobal5& d) { codes = Codes(d); }, kNames, 2, 3, pgWordSearch,
         QStringLiteral("Nome"));
    // Oracle puts nulls last in ascending order.
    EXPECT_EQ(codes, QStringList({"1", "5", "3", "6", "2", "4"}));
}

TEST_F(SearchTest, OkReturnsTheResultColumnOfTheCurrentRow) {
    const QVariant result = Open([](TF_PesquisaGlobal5& d) {
        // Only the row of the current index matters. The cell is in the name column, yet the
        // result is the code, because resultField is 1.
        d.DBGrid1->setCurrentIndex(d.DataSource1->index(4, 1));
        d.B_OK->click();
    });
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.toDouble(), 5.0) << "codes come back as numbers";

    const QVariant nullName = Open(
        [](TF_PesquisaGlobal5& d) {
            // Row 3 is code 4, whose name is null, and resultField 2 asks for the name.
            d.DBGrid1->setCurrentIndex(d.DataSource1->index(3, 0));
            d.B_OK->click();
        },
        kNames, 2, 3, pgWordSearch, {}, 2);
    EXPECT_TRUE(nullName.isNull()) << "a null value of the result column is Null";

    const QVariant city = Open(
        [](TF_PesquisaGlobal5& d) {
            // Row 1, column 2 is the city of code 2. The index counts columns from 0 while
            // resultField counts from 1, so the same column is 3 in the call.
            const QRect cell = d.DBGrid1->visualRect(d.DataSource1->index(1, 2));
            QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        },
        kNames, 2, 3, pgWordSearch, {}, 3);
    EXPECT_EQ(city.toString(), "Concórdia") << "a double click confirms the row under it";
}

TEST_F(SearchTest, EveryWayOutButOkReturnsNull) {
    const std::pair<const char*, Script> ways[] = {
        {"Cancela", [](TF_PesquisaGlobal5& d) { d.B_Cancela->click(); }},
        {"Esc in the search field",
         [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }},
        {"Esc in the grid",
         [](TF_PesquisaGlobal5& d) {
             d.DBGrid1->setFocus();
             QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
         }},
        {"close box", [](TF_PesquisaGlobal5& d) { d.close(); }},
    };
    for (const auto& [name, script] : ways) {
        bool closed = false;
        const QVariant result = Open([&](TF_PesquisaGlobal5& d) {
            script(d);
            // This has to be read inside the script. A window still open afterwards is closed by
            // the helper's machinery and gives Null too, so the result alone could not tell that
            // the key or button worked.
            closed = !d.isVisible();
        });
        EXPECT_TRUE(closed) << name;
        EXPECT_TRUE(result.isNull()) << name;
    }
}

TEST_F(SearchTest, OkOnAnEmptyListReturnsNull) {
    // The query has one column, so the call passes default field 1 instead of the helper's 2.
    const QString none = QStringLiteral("SELECT CODIGO \"Código\" FROM KORVU.TESTE_PESQUISA "
                                        "WHERE CODIGO < 0");
    const QVariant result = Open([](TF_PesquisaGlobal5& d) { d.B_OK->click(); }, none, 1);
    EXPECT_TRUE(result.isNull());
}

TEST_F(SearchTest, CaseChoiceAndComparisonDecideTheRows) {
    struct Case {
        const char* name;
        // A pointer to member, because the table is shared by all the cases and the button is
        // picked from the dialog inside each script.
        QRadioButton* TF_PesquisaGlobal5::*choice;
        const char* comparison;
        const char* text;
        // Stays empty both when nothing matched and when a single match closed the dialog. The
        // result field tells the two apart: null for no match, the code for one.
        QStringList rows; // the grid's codes when the dialog stays open
        QVariant result;  // what Open returns
    };
    const QVariant null;
    // The case choice acts on both sides. "ab" with upper case becomes "%AB%" and is compared with
    // the upper-cased names, so CAB and xAbx match; with identical case "%ab%" matches neither,
    // and "%Ab%" only xAbx, which is returned as 2. "Greater" compares by character, so Zeca and
    // xAbx lie after "Y" but Ximbó does not. Code 4 appears in no case, not even "<>", because a
    // comparison with a null name is never true.
    const Case cases[] = {
        {"upper, containing",
         &TF_PesquisaGlobal5::RadioMaiuscula,
         "Contendo",
         "ab",
         {"1", "2"},
         null},
        {"lower, containing",
         &TF_PesquisaGlobal5::RadioMinuscula,
         "Contendo",
         "AB",
         {"1", "2"},
         null},
        {"identical finds neither", &TF_PesquisaGlobal5::RadioIdentico, "Contendo", "ab", {}, null},
        {"identical, exact case", &TF_PesquisaGlobal5::RadioIdentico, "Contendo", "Ab", {}, 2.0},
        {"starting, accents upper-cased",
         &TF_PesquisaGlobal5::RadioMaiuscula,
         "Iniciado",
         "xi",
         {},
         3.0},
        {"starting, several",
         &TF_PesquisaGlobal5::RadioMaiuscula,
         "Iniciado",
         "x",
         {"2", "3"},
         null},
        {"ending", &TF_PesquisaGlobal5::RadioMinuscula, "Finalizado", "BÓ", {}, 3.0},
        {"equal", &TF_PesquisaGlobal5::RadioMaiuscula, "=", "zeca", {}, 6.0},
        {"blanks trimmed", &TF_PesquisaGlobal5::RadioMaiuscula, "=", "  cab  ", {}, 1.0},
        {"greater", &TF_PesquisaGlobal5::RadioIdentico, ">", "Y", {"2", "6"}, null},
        {"different", &TF_PesquisaGlobal5::RadioMaiuscula, "<>", "CAB", {"2", "3", "5", "6"}, null},
        {"a quote is a letter", &TF_PesquisaGlobal5::RadioIdentico, "Iniciado", "D'Á", {}, 5.0},
    };
    for (const Case& c : cases) {
        QStringList rows;
        QString sqlText;
        const QVariant result = Open([&](TF_PesquisaGlobal5& d) {
            Search(d, d.*c.choice, QString::fromUtf8(c.comparison), QString::fromUtf8(c.text));
            // The SQL can still be read after a single hit has closed the window, because Open has
            // not returned while the script runs.
            sqlText = d.Query->SQL().Text();
            if (d.isVisible())
                rows = Codes(d);
        });
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(result.isNull(), c.result.isNull()) << c.name;
        if (!c.result.isNull()) {
            EXPECT_EQ(result.toDouble(), c.result.toDouble()) << c.name;
        }
        // The check for quotes works because the caller's SELECT has none of its own. In the last
        // case a typed D'Á pasted into the SQL would show up here.
        EXPECT_TRUE(sqlText.contains(QLatin1String(":VALOR_PESQUISA")) &&
                    !sqlText.contains(QLatin1Char('\'')))
            << c.name << ": the typed text is bound, never part of the SQL";
    }
    EXPECT_TRUE(modal.messages.empty()) << "several rows end the search silently";
}

TEST_F(SearchTest, SeveralRowsStayListedFromTheFirstWithTheFocusInTheGrid) {
    Open([](TF_PesquisaGlobal5& d) {
        // The last row is made current first, so that row 0 after the search must come from the
        // search and not from where the cursor already stood.
        d.DBGrid1->setCurrentIndex(d.DataSource1->index(5, 0));
        Search(d, d.RadioMaiuscula, "Contendo", "A");
        // A failed ASSERT leaves only this lambda, not the whole test; it keeps the checks below
        // from running on a closed dialog.
        ASSERT_TRUE(d.isVisible());
        EXPECT_EQ(d.DBGrid1->currentIndex().row(), 0);
        EXPECT_EQ(d.DataSource1->CurrentRow(), 0);
        EXPECT_EQ(QApplication::focusWidget(), d.DBGrid1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    });
}

TEST_F(SearchTest, NoRowsLeaveAnEmptyGridAndTheDialogOpen) {
    bool open = false;
    // Starts at a value no row count can have, so the 0 checked below must have been set by the
    // script.
    int rows = -1;
    Open([&](TF_PesquisaGlobal5& d) {
        Search(d, d.RadioMaiuscula, "Contendo", "inexistente");
        open = d.isVisible();
        rows = d.DataSource1->rowCount();
        // OK on the empty result is Null too.
        d.B_OK->click();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(rows, 0);
}

TEST_F(SearchTest, EmptySearchWithLikeListsEveryRowWhoseColumnIsNotNull) {
    // Empty text gives the patterns "%%", "%" and "%", which match any name that is not null. Code
    // 4 drops out, since null LIKE anything is not true.
    for (const char* comparison : {"Contendo", "Iniciado", "Finalizado"}) {
        QStringList rows;
        Open([&](TF_PesquisaGlobal5& d) {
            Search(d, d.RadioMaiuscula, QString::fromUtf8(comparison), QString());
            rows = Codes(d);
        });
        EXPECT_EQ(rows, QStringList({"1", "2", "3", "5", "6"})) << comparison;
    }
}

TEST_F(SearchTest, TitleClickSortsAscendingAndKeepsTheSearch) {
    QStringList afterSort, afterSearch, sql;
    Open([&](TF_PesquisaGlobal5& d) {
        // Sort after search: the search's rows, in the clicked column's order.
        Search(d, d.RadioMaiuscula, "Contendo", "a", QStringLiteral("Cidade"));
        // Emits the header's own signal, as a click on the title would, so the way from the header
        // to the sort is covered as well as the sort itself.
        d.DBGrid1->horizontalHeader()->sectionClicked(2);
        afterSort = Codes(d);
        // Search after sort: the new rows, still in that order.
        Search(d, d.RadioMaiuscula, "Contendo", "i", QStringLiteral("Cidade"));
        afterSearch = Codes(d);
        sql = d.Query->SQL().Lines();
    });
    // Every city but the null one has an "a"; ordered by city.
    EXPECT_EQ(afterSort, QStringList({"6", "1", "2", "5", "4"}));
    // With "I": Concórdia 2, Videira 4, Arroio Trinta 6.
    EXPECT_EQ(afterSearch, QStringList({"6", "2", "4"}));
    // An assertion, as the lines below index the list. The seven entries are the six of an
    // unsearched, ordered query plus the WHERE condition.
    ASSERT_EQ(sql.size(), 7);
    EXPECT_EQ(sql[3], "/* Clausula WHERE */");
    EXPECT_EQ(sql[4], "WHERE Upper(\"Cidade\") LIKE :VALOR_PESQUISA");
    EXPECT_EQ(sql[5], "/* Clausula ORDER BY */");
    EXPECT_EQ(sql[6], "ORDER BY \"Cidade\"");
}

TEST_F(SearchTest, RowIdIsNeitherShownNorOfferedButCountsForThePreselection) {
    const QString sql = QStringLiteral("SELECT CODIGO \"RowId\", CODIGO \"Código\", NOME \"Nome\" "
                                       "FROM KORVU.TESTE_PESQUISA ORDER BY CODIGO");
    // The default field counts the hidden column: RowId is 1, Código 2 and Nome 3. Field 1 points
    // at the hidden column and 9 lies beyond the last, so both leave the list without a selection.
    const struct {
        int defaultField;
        const char* selected;
    } cases[] = {{3, "Nome"}, {2, "Código"}, {1, ""}, {9, ""}};
    for (const auto& c : cases) {
        QStringList items, titles;
        QString selected;
        const QVariant result = Open(
            [&](TF_PesquisaGlobal5& d) {
                EXPECT_EQ(d.DataSource1->rowCount(), 6)
                    << "the grid fetches the rows in view with its first column hidden";
                items = Items(d.ComboBox1);
                selected = d.ComboBox1->currentText();
                titles = Titles(d);
                // Column 1 is the first one visible, because RowId takes column 0. Row 2 is code
                // 3, and RowId carries the same code as result column 1.
                d.DBGrid1->setCurrentIndex(d.DataSource1->index(2, 1));
                d.B_OK->click();
            },
            sql, c.defaultField);
        EXPECT_EQ(items, QStringList({"Código", "Nome"}));
        EXPECT_EQ(titles, QStringList({"Código", "Nome"}));
        EXPECT_EQ(selected, c.selected) << c.defaultField;
        EXPECT_EQ(result.toDouble(), 3.0) << "the result counts the hidden column too";
    }
}

TEST_F(SearchTest, KeysFollowTheContextMenus) {
    QStringList firstSearch, secondSearch;
    const QVariant result = Open([&](TF_PesquisaGlobal5& d) {
        // Enter in the search field searches and moves to the list.
        Search(d, d.RadioMaiuscula, "Iniciado", "x");
        firstSearch = Codes(d);
        EXPECT_EQ(QApplication::focusWidget(), d.DBGrid1);
        // F3 from the list searches again with what the panel holds.
        d.Word_Search->setText("c");
        d.ComboBox2->setCurrentText("Contendo");
        // The upper case choice is still set from the first search, so "c" becomes "%C%" and finds
        // CAB and Zeca, codes 1 and 6. Two hits keep the dialog open for the next step.
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);
        secondSearch = Codes(d);
        EXPECT_TRUE(d.isVisible());
        // Enter anywhere but the search field confirms.
        d.DBGrid1->setCurrentIndex(d.DataSource1->index(1, 0));
        // Key_Enter is the keypad's key and Key_Return the main one; the test uses both, so both
        // have to be handled. Row 1 of the second search is code 6.
        QTest::keyClick(d.DBGrid1, Qt::Key_Enter);
    });
    EXPECT_EQ(firstSearch, QStringList({"2", "3"}));
    EXPECT_EQ(secondSearch, QStringList({"1", "6"}));
    EXPECT_EQ(result.toDouble(), 6.0);

    // A new call starts from the full list with its first row current, so confirming without
    // choosing a row returns code 1.
    const QVariant fromCombo = Open([](TF_PesquisaGlobal5& d) {
        d.ComboBox2->setFocus();
        QTest::keyClick(d.ComboBox2, Qt::Key_Return);
    });
    EXPECT_EQ(fromCombo.toDouble(), 1.0) << "Enter on the comparison list confirms the first row";
}

TEST_F(SearchTest, ListModeHasNoSearch) {
    QStringList sqlBefore, sqlAfter;
    const QVariant result = Open(
        [&](TF_PesquisaGlobal5& d) {
            EXPECT_EQ(d.Tag(), 0);
            EXPECT_FALSE(d.Panel1->isVisible());
            EXPECT_FALSE(d.B_Localiza->isVisible());
            EXPECT_FALSE(d.Pesquisar1->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), d.DBGrid1);
            // The SQL is compared before and after the key, because a search started by F3 would
            // change its lines even if the rows stayed the same.
            sqlBefore = d.Query->SQL().Lines();
            QTest::keyClick(d.DBGrid1, Qt::Key_F3);
            sqlAfter = d.Query->SQL().Lines();
            d.DBGrid1->setCurrentIndex(d.DataSource1->index(2, 0));
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        },
        kNames, 2, 3, pgSingle);
    EXPECT_EQ(sqlAfter, sqlBefore) << "F3 does nothing in list mode";
    EXPECT_EQ(result.toDouble(), 3.0);
}

TEST_F(SearchTest, SearchTextCaseChoiceAndButtonStateCarryOverToTheNextCall) {
    Open([](TF_PesquisaGlobal5& d) {
        // Holds only because the fixture has just made this dialog: no earlier call has left any
        // text in it.
        EXPECT_FALSE(d.B_Localiza->isEnabled()) << "disabled until there is text";
        d.RadioIdentico->setChecked(true);
        d.Word_Search->setText("Zé");
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        // Leaves by Cancel, so the text and the case choice must be kept even when the call
        // returns nothing.
        d.B_Cancela->click();
    });
    Open(
        [](TF_PesquisaGlobal5& d) {
            EXPECT_EQ(d.Word_Search->text(), "Zé");
            EXPECT_EQ(d.Word_Search->selectedText(), "Zé") << "selected, ready to be replaced";
            EXPECT_TRUE(d.RadioIdentico->isChecked());
            EXPECT_TRUE(d.B_Localiza->isEnabled());
            EXPECT_EQ(d.ComboBox1->currentText(), "Código") << "preselections are per call";
            EXPECT_EQ(d.ComboBox2->currentText(), "Iniciado");
            d.Word_Search->clear();
            EXPECT_FALSE(d.B_Localiza->isEnabled());
        },
        kNames, 1, 1);
}

TEST_F(SearchTest, ChoicesOutsideTheListsLeaveNoSelectionAndTheSearchAsksForThem) {
    QString column, comparison;
    // The messages are announced before Open and in the order they come: the search checks the
    // column first, and asks for the comparison only once a column is chosen. The Search helper is
    // no use here, as it would fill in both.
    modal.ExpectMessage("Escolha a coluna da pesquisa.");
    modal.ExpectMessage("Escolha a comparação da pesquisa.");
    Open(
        [&](TF_PesquisaGlobal5& d) {
            column = d.ComboBox1->currentText();
            comparison = d.ComboBox2->currentText();
            d.Word_Search->setText("ab");
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), d.ComboBox1);
            // Counts from 0, so this picks "Nome" and leaves only the comparison missing.
            d.ComboBox1->setCurrentIndex(1);
            d.B_Localiza->click();
            EXPECT_EQ(QApplication::focusWidget(), d.ComboBox2);
        },
        kNames, 0, 10);
    EXPECT_EQ(column, "");
    EXPECT_EQ(comparison, "");
    ASSERT_EQ(modal.messages.size(), 2u);
    EXPECT_EQ(modal.messages[0].text, "Escolha a coluna da pesquisa.");
    EXPECT_EQ(modal.messages[1].text, "Escolha a comparação da pesquisa.");
}

TEST_F(SearchTest, FailingSelectFailsOpenBeforeTheWindowShows) {
    const QString broken = QStringLiteral("SELECT NADA FROM KORVU.TABELA_QUE_NAO_EXISTE");
    // Called on the dialog itself, since no window appears to run a script. The second call has a
    // valid SELECT but asks for result column 4 of 3, which has to fail just as early.
    EXPECT_THROW(dialog->Open(broken, 1, 1, 1, pgWordSearch, {}), EDatabaseError);
    EXPECT_THROW(dialog->Open(kNames, 4, 1, 1, pgWordSearch, {}), Exception)
        << "a result column the query does not have";
    EXPECT_TRUE(modal.modalWindows.empty());
    // A failed Open must leave the query closed, so that the same dialog can be opened again.
    EXPECT_FALSE(dialog->Query->Active());
}

TEST_F(SearchTest, FailingSearchIsReportedAndTheNextSearchReplacesIt) {
    QStringList afterFailure, afterRetry;
    bool stillOpen = false;
    // Queued before Open, because the error box appears in the middle of the script, while its
    // search is still running.
    modal.AnswerNext(ui::mrOk); // the failure's box
    Open([&](TF_PesquisaGlobal5& d) {
        // A number column compared with a text that is no number.
        Search(d, d.RadioIdentico, "<", "abc", QStringLiteral("Código"));
        stillOpen = d.isVisible();
        // Reading the rows must also work after a failed search: the list is then empty, and the
        // rows from before the search are gone.
        afterFailure = Codes(d);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
        // The same comparison with a text that is a number: codes below 3 are 1 and 2. Two hits
        // keep the dialog open, so the rows can be read.
        Search(d, d.RadioIdentico, "<", "3", QStringLiteral("Código"));
        afterRetry = Codes(d);
    });
    ASSERT_EQ(modal.messages.size(), 1u);
    // ORA-01722 is Oracle's "invalid number", raised when "abc" is compared with the numeric code.
    EXPECT_TRUE(modal.messages[0].text.contains("ORA-01722"))
        << modal.messages[0].text.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(afterFailure.isEmpty());
    EXPECT_EQ(afterRetry, QStringList({"1", "2"}));
}

TEST_F(SearchTest, BigListShowsWithoutFetchingEveryRow) {
    const QString sql =
        QStringLiteral("SELECT CODIGO \"Código\", NOME \"Nome\" FROM KORVU.TESTE_LISTA_GRANDE");
    int fetched = 0;
    QVariant result = Open(
        [&](TF_PesquisaGlobal5& d) {
            // A fixed size settles how many rows are in view; processing the events then lets the
            // grid lay itself out and fetch them.
            d.resize(540, 438);
            QCoreApplication::processEvents();
            // Taken before the search, which runs a new query. The limits checked below leave the
            // batch size open: more than 10 rows, but not all 20000.
            fetched = d.Query->FetchedCount();
            // Searching for a single row among them needs no more than two.
            Search(d, d.RadioIdentico, "=", "Item 19999");
        },
        sql);
    EXPECT_GT(fetched, 10) << "the rows in view are there";
    EXPECT_LT(fetched, 20000);
    EXPECT_EQ(result.toDouble(), 19999.0);
}

TEST(SearchPredicate, ComparisonsAndBoundValues) {
    const struct {
        const char* op;
        const char* comparison;
        const char* value;
    } cases[] = {
        {"Contendo", " LIKE :VALOR_PESQUISA", "%ab%"},
        {"Iniciado", " LIKE :VALOR_PESQUISA", "ab%"},
        {"Finalizado", " LIKE :VALOR_PESQUISA", "%ab"},
        {"=", " = :VALOR_PESQUISA", "ab"},
        {"<", " < :VALOR_PESQUISA", "ab"},
        {"<=", " <= :VALOR_PESQUISA", "ab"},
        {">", " > :VALOR_PESQUISA", "ab"},
        {">=", " >= :VALOR_PESQUISA", "ab"},
        {"<>", " <> :VALOR_PESQUISA", "ab"},
    };
    // Predicado gives the part after the column name, hence the leading blank, and the value to
    // bind. The wildcards go into the value and never into the SQL, and the letter case of the
    // text is left as it came.
    for (const auto& c : cases) {
        const auto p = TF_PesquisaGlobal5::Predicado(QString::fromUtf8(c.op), QStringLiteral("ab"));
        EXPECT_EQ(p.Comparacao, c.comparison) << c.op;
        EXPECT_EQ(p.Valor, c.value) << c.op;
    }
    // Only the names in the dialog's list are accepted. LIKE is refused although the SQL uses it,
    // so no unknown operator text can reach the statement.
    EXPECT_THROW(TF_PesquisaGlobal5::Predicado(QStringLiteral("LIKE"), QStringLiteral("x")),
                 Exception);
}

// Column names reach the SQL only as quoted identifiers; a double quote in a
// name (which Oracle itself refuses in a name) could not end the identifier.
TEST(SearchPredicate, ColumnNamesAreQuotedWithInnerQuotesDoubled) {
    EXPECT_EQ(TF_PesquisaGlobal5::QuotedIdentifier(QStringLiteral("Código")), "\"Código\"");
    EXPECT_EQ(TF_PesquisaGlobal5::QuotedIdentifier(QStringLiteral("a\"b")), "\"a\"\"b\"");
    // Each inner quote is doubled, so the whole text stays one identifier and the OR inside it is
    // part of a name.
    EXPECT_EQ(TF_PesquisaGlobal5::QuotedIdentifier(QStringLiteral("x\" OR \"1")),
              "\"x\"\" OR \"\"1\"");
}

// A picture of the dialog for a person to look at, written only when
// EXPEDICAO_SCREENSHOT_DIR names a folder.
TEST_F(SearchTest, Screenshot) {
    const QString folder = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set EXPEDICAO_SCREENSHOT_DIR to write screenshots";
    // Creates missing parent folders too, and succeeds if the folder is already there.
    ASSERT_TRUE(QDir().mkpath(folder));
    Open([&](TF_PesquisaGlobal5& d) {
        d.Word_Search->setText("a");
        d.DBGrid1->setCurrentIndex(d.DataSource1->index(1, 1));
        // Lets the pending layout and painting finish before the window is grabbed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.grab().save(QDir(folder).filePath("search_dialog.png")));
        // "ab" finds two names, which keeps the dialog open; a single hit would close it before
        // the second picture.
        Search(d, d.RadioMaiuscula, "Contendo", "ab");
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.grab().save(QDir(folder).filePath("search_dialog_found.png")));
        // popup() returns at once, whereas exec() would hold the script until the menu closed. The
        // menu is hidden again before the script ends, so it is not left open over the dialog.
        d.PopupMenu1->popup(d.mapToGlobal(QPoint(200, 200)));
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.PopupMenu1->grab().save(QDir(folder).filePath("search_dialog_menu.png")));
        d.PopupMenu1->hide();
    });
}

} // namespace
