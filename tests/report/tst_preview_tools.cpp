// The preview's tools beyond page browsing: text search, page thumbnails and
// the PDF export of the context menu.
#include "PreviewFixture.h"
#include "ReportFixtures.h"
#include "ScriptedModal.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"
#include "report/Thumbnails.h"
#include "report/Viewer.h"
#include "ui/Application.h"
#include "ui/Language.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

class PreviewToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The thumbnails' choice goes to a settings folder of the test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        s.report.SetDeviceType("Screen");
    }

    void Preview(const std::function<void(TF_Preview&)>& drive) { Preview(s.report, drive); }
    void Preview(report::Report& report, const std::function<void(TF_Preview&)>& drive) {
        OpenPreview(app, modal, report, drive);
    }

    static void Key(TF_Preview& f, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f,
                        Qt::Key(key), mods);
    }
    // Opens the search with Ctrl+F, types `text` and presses Enter.
    static void Search(TF_Preview& f, const QString& text) {
        Key(f, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), f.E_Localizar);
        f.E_Localizar->selectAll();
        QTest::keyClicks(f.E_Localizar, text);
        QTest::keyClick(f.E_Localizar, Qt::Key_Return);
    }
    QString Status(TF_Preview& f) const { return f.L_Status->text(); }

    // 1-based pages whose printed texts hold `text`, once per occurrence.
    std::vector<int> PagesHolding(const QString& text) {
        std::vector<int> pages;
        const QStringList texts = TextPages(s.report);
        for (int p = 0; p < texts.size(); ++p)
            for (int n = texts[p].count(text); n > 0; --n)
                pages.push_back(p + 1);
        return pages;
    }

    QTemporaryDir settings;
    ui::Application app;
    ScriptedModal modal;
    ShippingReport s{6, 3, 8, 30};
};

TEST_F(PreviewToolsTest, SearchFindsABoxNumberOnItsPage) {
    const std::vector<int> expected = PagesHolding("000100123");
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_GT(expected[0], 2) << "the box should not be on the first pages";
    Preview([&](TF_Preview& f) {
        EXPECT_FALSE(f.SearchBar->isVisible());
        Search(f, "000100123");
        EXPECT_TRUE(f.SearchBar->isVisible());
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), expected[0]);
        EXPECT_EQ(f.NumEdit1->Value(), expected[0]) << "the page field follows";
        EXPECT_EQ(Status(f), QString("Página %1: 1 de 1").arg(expected[0]));
        // The hit's box lies on the page, around the box number's column.
        const report::Viewer::SearchHit hit = f.ppViewer1->SearchHits().at(0);
        const QSize page = f.ppViewer1->PageDots(hit.page);
        EXPECT_TRUE(QRect(QPoint(0, 0), page).contains(hit.dots));
        EXPECT_GT(hit.dots.width(), 0);

        // A part of the number finds it too, inside the text.
        f.E_Localizar->setText("0100123");
        QTest::keyClick(f.E_Localizar, Qt::Key_Return);
        ASSERT_EQ(f.ppViewer1->SearchHits().size(), 1u);
        const QRect part = f.ppViewer1->SearchHits()[0].dots;
        EXPECT_GT(part.left(), hit.dots.left());
        EXPECT_EQ(part.right() / 10, hit.dots.right() / 10);

        const fixtures::ScreenshotFolder shots;
        EXPECT_TRUE(f.grab().save(shots.FilePath("preview-search-hit.png")));
    });
}

TEST_F(PreviewToolsTest, NextAndPreviousWrapIgnoringCaseAndAccents) {
    const std::vector<int> pages = PagesHolding("Suínos");
    ASSERT_GT(pages.size(), 2u);
    const int n = int(pages.size());
    Preview([&](TF_Preview& f) {
        Search(f, "SUINOS");
        ASSERT_EQ(int(f.ppViewer1->SearchHits().size()), n);
        EXPECT_EQ(Status(f), QString("Página %1: 1 de %2").arg(pages[0]).arg(n));
        for (int i = 2; i <= n; ++i) {
            Key(f, Qt::Key_F3);
            EXPECT_EQ(Status(f), QString("Página %1: %2 de %3").arg(pages[i - 1]).arg(i).arg(n));
        }
        Key(f, Qt::Key_F3); // past the last: the first again
        EXPECT_EQ(Status(f), QString("Página %1: 1 de %2").arg(pages[0]).arg(n));
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), pages[0]);
        Key(f, Qt::Key_F3, Qt::ShiftModifier);
        Key(f, Qt::Key_F3, Qt::ShiftModifier); // before the first: the last
        EXPECT_EQ(Status(f), QString("Página %1: %2 de %3").arg(pages[n - 2]).arg(n - 1).arg(n));
        QTest::keyClick(f.E_Localizar, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(f.ppViewer1->CurrentHit(), n - 3);

        // Texts with accents found by their plain spelling, in any case, and
        // the other way round.
        const struct {
            const char* typed;
            size_t hits;
        } cases[] = {
            // the title, and the user "EXPEDICAO" in the footer
            {"expedicao", PagesHolding("Expedição").size() + PagesHolding("EXPEDICAO").size()},
            {"CONFERÊNCIA DE EXPEDIÇÃO", PagesHolding("Conferência de Expedição").size()},
            {"frigorifico modelo", PagesHolding("Frigorífico Modelo").size()},
        };
        for (const auto& c : cases) {
            f.E_Localizar->setText(QString::fromUtf8(c.typed));
            QTest::keyClick(f.E_Localizar, Qt::Key_Return);
            EXPECT_EQ(f.ppViewer1->SearchHits().size(), c.hits) << c.typed;
        }

        // From a page the user went to, F3 and Shift+F3 go on from that page
        // (the filter summary's company is on every page, once).
        const int last = f.ppViewer1->PageCount();
        f.ppViewer1->GotoPage(2);
        Key(f, Qt::Key_F3);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 2);
        EXPECT_EQ(Status(f), QString("Página 2: 2 de %1").arg(last));
        f.ppViewer1->GotoPage(4);
        Key(f, Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(Status(f), QString("Página 4: 4 de %1").arg(last));
    });
}

TEST_F(PreviewToolsTest, NoMatchSaysSoAndEscClosesOnlyTheSearch) {
    Preview([&](TF_Preview& f) {
        f.ppViewer1->GotoPage(2);
        Search(f, "caixa inexistente");
        EXPECT_TRUE(f.ppViewer1->SearchHits().empty());
        EXPECT_EQ(Status(f), "Nenhuma ocorrência de \"caixa inexistente\".");
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 2) << "the page stays";
        Key(f, Qt::Key_F3);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 2);

        QTest::keyClick(f.E_Localizar, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.SearchBar->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), f.NumEdit1);
        EXPECT_EQ(Status(f), QString("Página 2 de %1").arg(f.ppViewer1->PageCount()));
        // F3 with nothing to look for opens the search.
        Key(f, Qt::Key_F3);
        EXPECT_TRUE(f.SearchBar->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), f.E_Localizar);
        QTest::keyClick(f.E_Localizar, Qt::Key_Escape);
        Key(f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
}

// However long the text searched for, the window stays as wide as it was: the
// status line cuts what does not fit (the whole text in its tooltip), also
// after the search bar closes and when the window is made narrower.
TEST_F(PreviewToolsTest, LongSearchTextNeverWidensTheWindow) {
    Preview([&](TF_Preview& f) {
        const int width = f.width();
        for (const int length : {150, 500}) {
            SCOPED_TRACE(length);
            const QString text = QString("caixa ").repeated(length).left(length);
            Key(f, Qt::Key_F, Qt::ControlModifier);
            f.E_Localizar->setText(text);
            QTest::keyClick(f.E_Localizar, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_TRUE(f.ppViewer1->SearchHits().empty());
            EXPECT_EQ(f.width(), width);
            EXPECT_LE(f.minimumSizeHint().width(), width);
            EXPECT_EQ(f.L_Status->toolTip(), QString("Nenhuma ocorrência de \"%1\".").arg(text));
            EXPECT_TRUE(f.L_Status->text().startsWith("Nenhuma ocorrência de \"caixa"));
            EXPECT_TRUE(f.L_Status->text().endsWith(QChar(0x2026)));
            EXPECT_LE(f.L_Status->fontMetrics().horizontalAdvance(f.L_Status->text()),
                      f.L_Status->contentsRect().width());
            EXPECT_LE(f.L_Status->geometry().right(), f.Panel1->width());
        }
        QTest::keyClick(f.E_Localizar, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(f.width(), width);
        EXPECT_EQ(Status(f), QString("Página 1 de %1").arg(f.ppViewer1->PageCount()));
        EXPECT_TRUE(f.L_Status->toolTip().isEmpty()) << "a text that fits is whole";

        // The narrowest window cuts the text again to its new width.
        Search(f, "caixa inexistente de novo, e de novo, e mais uma vez");
        f.showNormal();
        f.resize(f.minimumSizeHint().width(), f.height());
        QApplication::processEvents();
        const QString whole = f.L_Status->toolTip().isEmpty() ? Status(f) : f.L_Status->toolTip();
        EXPECT_EQ(whole, "Nenhuma ocorrência de \"caixa inexistente de novo, e de novo, e mais uma "
                         "vez\".");
        EXPECT_LE(f.L_Status->fontMetrics().horizontalAdvance(Status(f)),
                  f.L_Status->contentsRect().width());
    });
}

TEST_F(PreviewToolsTest, ThumbnailsDrawOnlyWhatIsInViewAndGoToTheirPage) {
    ShippingReport longer{40, 3, 8, 30};
    Preview(longer.report, [&](TF_Preview& f) {
        report::ThumbnailPane* pane = f.Thumbnails;
        ASSERT_TRUE(pane->isVisible());
        const int pages = f.ppViewer1->PageCount();
        ASSERT_GT(pages, 10);
        pane->grab(); // paints what is in view
        const int inView = pane->viewport()->height() / pane->ThumbnailRect(0).height() + 2;
        EXPECT_GT(pane->DrawnCount(), 0);
        EXPECT_LE(pane->DrawnCount(), inView);
        EXPECT_LT(pane->DrawnCount(), pages);

        // A click on the second thumbnail shows page 2 and marks it.
        const QRect second = pane->ThumbnailRect(1);
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, second.center());
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 2);
        EXPECT_EQ(f.NumEdit1->Value(), 2);

        // The last page scrolls its thumbnail into view; only those around
        // it are drawn on the way.
        const int before = pane->DrawnCount();
        f.ppViewer1->LastPage();
        pane->grab();
        EXPECT_TRUE(pane->viewport()->rect().intersects(pane->ThumbnailRect(pages - 1)));
        EXPECT_LE(pane->DrawnCount() - before, inView);
        EXPECT_EQ(pane->PageAt(pane->ThumbnailRect(pages - 1).center()), pages - 1);

        const fixtures::ScreenshotFolder shots;
        EXPECT_TRUE(f.grab().save(shots.FilePath("preview-thumbnails.png")));

        f.Miniaturas1->trigger();
        EXPECT_FALSE(pane->isVisible());
    });
    // Hidden, the choice holds for the next preview.
    Preview([&](TF_Preview& f) {
        EXPECT_FALSE(f.Thumbnails->isVisible());
        EXPECT_FALSE(f.Miniaturas1->isChecked());
        f.Miniaturas1->trigger();
        EXPECT_TRUE(f.Thumbnails->isVisible());
    });
    Preview([&](TF_Preview& f) { EXPECT_TRUE(f.Thumbnails->isVisible()); });
}

TEST_F(PreviewToolsTest, ExportPdfWritesTheWholeReportWhereTheDialogSays) {
    QTemporaryDir dir;
    const QString out = dir.filePath("romaneio.pdf");
    Preview([&](TF_Preview& f) {
        ASSERT_TRUE(f.PopupMenu1->actions().contains(f.ExportarPDF1));
        EXPECT_FALSE(f.ExportarPlanilha1->isVisible()) << "no exporter handed over";
        modal.AnswerNextFile(""); // cancelled: nothing written
        f.ExportarPDF1->trigger();
        EXPECT_TRUE(QDir(dir.path()).isEmpty());

        modal.AnswerNextFile(out);
        f.ExportarPDF1->trigger();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.L_Status->text().contains("romaneio.pdf"));
    });
    ASSERT_EQ(modal.fileDialogs.size(), 2u);
    EXPECT_EQ(modal.fileDialogs[0].caption, "Exportar PDF");
    QProcess p;
    p.start("pdftotext", {"-layout", out, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(text.count('\f'), s.report.PageCount());
    EXPECT_TRUE(text.contains("000100123"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"romaneio.pdf"})
        << "no temporary file left";
}

} // namespace

namespace {

TEST_F(PreviewToolsTest, NewTextsFollowTheLanguage) {
    struct Restore {
        ~Restore() { ui::LangDispatcher().SetActiveLanguage(1); }
    } restore;
    const struct {
        int language;
        const char* find;
        const char* none;
        const char* page; // the viewer's own status, %1: the page count
    } cases[] = {
        {2, "Buscar ...", "Ninguna coincidencia de \"zzz\".", "Página 1 de %1"},
        {3, "Find ...", "No match for \"zzz\".", "Page 1 of %1"},
    };
    for (const auto& c : cases) {
        ui::LangDispatcher().SetActiveLanguage(c.language);
        Preview([&](TF_Preview& f) {
            EXPECT_EQ(Status(f), QString::fromUtf8(c.page).arg(f.ppViewer1->PageCount()));
            EXPECT_EQ(f.Localizar1->text(), QString::fromUtf8(c.find));
            Search(f, "zzz");
            EXPECT_EQ(Status(f), QString::fromUtf8(c.none));
        });
    }
}

} // namespace
