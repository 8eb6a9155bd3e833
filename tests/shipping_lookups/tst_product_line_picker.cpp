// The product-line picker driven through its buttons and keys, offscreen, on
// the stand-in database, opened the way the report window's B_LinhasClick
// opens it.
#include "ScriptedModal.h"
#include "ShippingStandIn.h"
#include "U_RExpedicaoLinhas.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The sample's line codes in the order of their descriptions: "Carcaças e
// Quartos", "Congelados Exportação", "Cortes Dianteiros", "Cortes
// Traseiros", "Miúdos", "Porcionados", "Subprodutos", "Suínos".
const QStringList kByDescription = {"40", "70", "20", "10", "30", "60", "80", "50"};

using Script = std::function<void(TF_RExpedicaoLinhas&)>;

class ProductLinePicker : public ::testing::Test {
protected:
    ui::Application app;
    ScriptedModal modal;
    shipping_test::Session session;
    // The report window and its line field, as far as the picker sees them.
    ui::Form* window = app.CreateForm<ui::Form>();
    QLineEdit* sEdit1 = new QLineEdit(window);
    QPointer<TF_RExpedicaoLinhas> shown;

    ProductLinePicker() { sEdit1->setText(QStringLiteral("10,20")); }
    ~ProductLinePicker() override {
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // B_LinhasClick with a user playing the script in the picker.
    void Pick(const Script& script) {
        modal.OnNextModal([this, script](ui::Form& form) {
            auto& picker = static_cast<TF_RExpedicaoLinhas&>(form);
            shown = &picker;
            QApplication::setActiveWindow(&picker);
            QCoreApplication::processEvents();
            script(picker);
        });
        SelecionaLinhas(window, sEdit1);
    }

    static QStringList Codes(TF_RExpedicaoLinhas& p) {
        QStringList codes;
        for (int row = 0; row < p.DBGrid1->model()->rowCount(); ++row)
            codes << p.DBGrid1->model()->index(row, 0).data().toString();
        return codes;
    }

    static void ClickRow(TF_RExpedicaoLinhas& p, int row, Qt::KeyboardModifiers mods = {}) {
        const QRect cell = p.DBGrid1->visualRect(p.DBGrid1->model()->index(row, 1));
        QTest::mouseClick(p.DBGrid1->viewport(), Qt::LeftButton, mods, cell.center());
    }

    static int MarkedRows(TF_RExpedicaoLinhas& p) {
        return int(p.DBGrid1->selectionModel()->selectedRows().size());
    }
};

// Opening: the window as defined, every line by description, nothing marked
// whatever the field holds; "&Ok" then empties the field and closes.
TEST_F(ProductLinePicker, OpensWithEveryLineUnmarkedAndOkEmptiesTheField) {
    Pick([](TF_RExpedicaoLinhas& p) {
        EXPECT_EQ(p.windowTitle(), "Linhas de Produtos");
        EXPECT_EQ(p.SpeedButton1->Caption(), "Selecionar &Tudo");
        EXPECT_EQ(p.SpeedButton2->Caption(), "&Ok");
        EXPECT_EQ(p.B_Sair->Caption(), "&Sair");
        EXPECT_FALSE(p.SpeedButton1->icon().isNull());
        EXPECT_FALSE(p.SpeedButton2->icon().isNull());
        EXPECT_EQ(p.DBGrid1->selectionMode(), QAbstractItemView::ExtendedSelection);

        QAbstractItemModel* grid = p.DBGrid1->model();
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles, QStringList({"Código", "Descrição", "Sigla"}));
        EXPECT_EQ(p.DBGrid1->columnWidth(0), 40);
        EXPECT_EQ(p.DBGrid1->columnWidth(1), 200);
        EXPECT_EQ(p.DBGrid1->columnWidth(2), 40);
        EXPECT_TRUE(grid->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                    Qt::AlignRight);
        EXPECT_EQ(grid->index(3, 1).data().toString(), "Cortes Traseiros");
        EXPECT_EQ(grid->index(3, 2).data().toString(), "TRA");
        EXPECT_EQ(Codes(p), kByDescription);

        // Taking the focus and moving with the arrows marks nothing.
        p.DBGrid1->setFocus();
        QTest::keyClick(p.DBGrid1, Qt::Key_Down);
        QTest::keyClick(p.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(MarkedRows(p), 0);

        p.SpeedButton2->click();
        EXPECT_FALSE(p.isVisible()) << "\"&Ok\" closes the picker";
    });
    EXPECT_EQ(sEdit1->text(), "");
    EXPECT_EQ(modal.modalWindows, std::vector<QString>({QStringLiteral("F_RExpedicaoLinhas")}));
}

// "Selecionar &Tudo" then "&Ok", by the mouse or by the buttons' keys.
TEST_F(ProductLinePicker, SelectAllThenOkWritesEveryCodeInTheGridsOrder) {
    const std::pair<const char*, Script> ways[] = {
        {"mouse",
         [](TF_RExpedicaoLinhas& p) {
             QTest::mouseClick(p.SpeedButton1, Qt::LeftButton);
             EXPECT_EQ(MarkedRows(p), 8);
             QTest::mouseClick(p.SpeedButton2, Qt::LeftButton);
         }},
        {"Alt+T, Alt+O",
         [](TF_RExpedicaoLinhas& p) {
             // A button's key presses it the way a click does, a moment later.
             p.DBGrid1->setFocus();
             QTest::keyClick(p.DBGrid1, Qt::Key_T, Qt::AltModifier);
             EXPECT_TRUE(QTest::qWaitFor([&] { return MarkedRows(p) == 8; }));
             QTest::keyClick(p.DBGrid1, Qt::Key_O, Qt::AltModifier);
             EXPECT_TRUE(QTest::qWaitFor([&] { return !p.isVisible(); }));
         }},
    };
    for (const auto& [how, script] : ways) {
        SCOPED_TRACE(how);
        sEdit1->setText(QStringLiteral("10"));
        Pick(script);
        EXPECT_EQ(sEdit1->text(), kByDescription.join(QLatin1Char(',')));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Rows marked one by one come out in the grid's order, not the order of
// marking; a click marks only its row, Ctrl+click adds or takes one away,
// Space marks the current row.
TEST_F(ProductLinePicker, MarkedRowsAreWrittenInTheGridsOrder) {
    Pick([](TF_RExpedicaoLinhas& p) {
        ClickRow(p, 6);                            // 80 alone
        ClickRow(p, 5);                            // 60 alone
        ClickRow(p, 1, Qt::ControlModifier);       // + 70
        ClickRow(p, 3, Qt::ControlModifier);       // + 10
        ClickRow(p, 1, Qt::ControlModifier);       // - 70
        QTest::keyClick(p.DBGrid1, Qt::Key_Down);  // to row 2, unmarked
        QTest::keyClick(p.DBGrid1, Qt::Key_Space); // + 20
        EXPECT_EQ(MarkedRows(p), 3);
        p.SpeedButton2->Click();
    });
    EXPECT_EQ(sEdit1->text(), "20,10,60");
}

// "&Sair", Esc and the close box leave the field as it was, marks or not.
TEST_F(ProductLinePicker, LeavingWithoutOkLeavesTheField) {
    const std::pair<const char*, Script> ways[] = {
        {"Sair", [](TF_RExpedicaoLinhas& p) { p.B_Sair->click(); }},
        {"Esc in the grid",
         [](TF_RExpedicaoLinhas& p) {
             p.DBGrid1->setFocus();
             QTest::keyClick(p.DBGrid1, Qt::Key_Escape);
         }},
        {"close box", [](TF_RExpedicaoLinhas& p) { p.close(); }},
    };
    for (const auto& [how, leave] : ways) {
        SCOPED_TRACE(how);
        Pick([&](TF_RExpedicaoLinhas& p) {
            p.SpeedButton1->click();
            leave(p);
            EXPECT_FALSE(p.isVisible());
        });
        EXPECT_EQ(sEdit1->text(), "10,20");
    }
}

// The picker belongs to the window that opened it and is gone once the
// events after its showing have run.
TEST_F(ProductLinePicker, IsOwnedByTheWindowAndReleasedAfterShowing) {
    QObject* parent = nullptr;
    Pick([&](TF_RExpedicaoLinhas& p) {
        parent = p.parent();
        EXPECT_TRUE(p.Q_Linhas->Active()) << "opened on show";
    });
    EXPECT_EQ(parent, window);
    ASSERT_FALSE(shown.isNull()) << "released, not freed under the caller's feet";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

// A picture of the picker for a person to look at, written only when
// EXPEDICAO_SCREENSHOT_DIR names a folder.
TEST_F(ProductLinePicker, Screenshot) {
    const QString folder = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set EXPEDICAO_SCREENSHOT_DIR to write screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    Pick([&](TF_RExpedicaoLinhas& p) {
        ClickRow(p, 2);
        ClickRow(p, 3, Qt::ControlModifier);
        ClickRow(p, 5, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.grab().save(QDir(folder).filePath("line_picker.png")));
    });
}

} // namespace
