// The preview window: rendering once, the page field and its keys, zoom,
// shortcuts, printing.
#include "PreviewFixture.h"
#include "ReportFixtures.h"
#include "ScriptedModal.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"
#include "report/Viewer.h"
#include "ui/Application.h"
#include "ui/SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window as it first was, without the thumbnail pane beside the
        // page (the page keys' tests count on the viewer's whole width).
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings(QStringLiteral("Expedicao"), QStringLiteral("Expedicao"))
            .setValue(QStringLiteral("Visualizacao/Miniaturas"), false);
        s.report.SetDeviceType("Screen");
        s.report.BeforePrint = [this] { ++renders; };
    }

    // Opens the preview on the report and runs `drive` while it is shown.
    void Preview(const std::function<void(TF_Preview&)>& drive) {
        OpenPreview(app, modal, s.report, drive);
    }

    static void Key(TF_Preview& f, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f,
                        Qt::Key(key), mods);
    }

    QTemporaryDir settings;
    ui::Application app;
    ScriptedModal modal;
    ShippingReport s{6, 3, 8, 30};
    int renders = 0;
};

TEST_F(PreviewTest, OpeningRendersOnceAndLaterFocusDoesNot) {
    Preview([&](TF_Preview& f) {
        EXPECT_EQ(QApplication::focusWidget(), f.NumEdit1);
        EXPECT_EQ(renders, 1);
        EXPECT_EQ(f.ppViewer1->PageCount(), s.report.PageCount());
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 1);
        EXPECT_EQ(f.L_Status->text(), QString("Página 1 de %1").arg(s.report.PageCount()));
        EXPECT_EQ(f.AdrockComboBox1->currentText(), "Largura da Página");
        EXPECT_TRUE(f.isMaximized());

        Key(f, Qt::Key_Z, Qt::ControlModifier); // to the zoom list
        EXPECT_EQ(QApplication::focusWidget(), f.AdrockComboBox1);
        Key(f, Qt::Key_Down); // "Página Inteira", then back to the page field
        EXPECT_EQ(f.ppViewer1->GetZoomSetting(), report::zsWholePage);
        EXPECT_EQ(QApplication::focusWidget(), f.NumEdit1);
        Key(f, Qt::Key_Z, Qt::ControlModifier);
        Key(f, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), f.NumEdit1);
        EXPECT_EQ(renders, 1);
    });
}

TEST_F(PreviewTest, EachShowingRendersAgain) {
    auto* form = app.CreateForm<TF_Preview>();
    form->AfterConstruction();
    auto shown = [](ui::Form& f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<TF_Preview&>(f).Renderizado; }));
    };
    modal.OnNextModal(shown);
    form->Execute(&s.report);
    modal.OnNextModal(shown);
    form->Execute(&s.report);
    EXPECT_EQ(renders, 2);
}

TEST_F(PreviewTest, TypedPageAndEnterShowsThatPage) {
    Preview([&](TF_Preview& f) {
        QTest::keyClicks(f.NumEdit1, "3");
        Key(f, Qt::Key_Return);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 3);
        EXPECT_EQ(f.NumEdit1->Value(), 3);
        EXPECT_EQ(QApplication::focusWidget(), f.NumEdit1) << "Enter stays in the field";

        f.NumEdit1->selectAll();
        QTest::keyClicks(f.NumEdit1, "99");
        Key(f, Qt::Key_Return);
        const int last = f.ppViewer1->PageCount();
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), last);
        EXPECT_EQ(f.NumEdit1->Value(), last) << "the field follows the page shown";

        f.SpeedButton3->click();
        EXPECT_EQ(f.NumEdit1->Value(), 1);
        f.SpeedButton5->click();
        f.SpeedButton5->click();
        EXPECT_EQ(f.NumEdit1->Value(), 3);
        f.SpeedButton4->click();
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 2);
        f.SpeedButton6->click();
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), last);
    });
}

TEST_F(PreviewTest, PageKeysScrollAndCrossPages) {
    Preview([&](TF_Preview& f) {
        report::ScrollBox& box = f.ppViewer1->GetScrollBox();
        report::ScrollBar& v = box.VertScrollBar();
        const int bottom = v.Range() - box.ClientHeight();
        const int step = v.Increment();
        ASSERT_GT(bottom, 10 * step) << "page width zoom: the page is taller than the view";
        f.ppViewer1->GotoPage(2);

        Key(f, Qt::Key_PageDown); // in the middle: ten increments, same page
        EXPECT_EQ(v.Position(), 10 * step);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 2);
        Key(f, Qt::Key_Down);
        EXPECT_EQ(v.Position(), 11 * step);
        Key(f, Qt::Key_Up);
        EXPECT_EQ(v.Position(), 10 * step);

        Key(f, Qt::Key_End); // End alone: bottom of this page
        EXPECT_EQ(v.Position(), bottom);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 2);
        Key(f, Qt::Key_PageDown); // at the bottom: next page, from its top
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 3);
        EXPECT_EQ(v.Position(), 0);
        EXPECT_EQ(f.NumEdit1->Value(), 3);
        Key(f, Qt::Key_PageUp); // at the top: previous page, at its bottom
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 2);
        EXPECT_EQ(v.Position(), bottom);
        Key(f, Qt::Key_PageUp);
        EXPECT_EQ(v.Position(), bottom - 10 * step);
        Key(f, Qt::Key_Home);
        EXPECT_EQ(v.Position(), 0);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 2);

        Key(f, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), f.ppViewer1->PageCount());
        Key(f, Qt::Key_End);
        Key(f, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier); // not exactly Ctrl
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), f.ppViewer1->PageCount());
        EXPECT_EQ(v.Position(), 0);
        Key(f, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 1);

        f.AdrockComboBox1->setCurrentIndex(8); // 150%: wider than the view
        emit f.AdrockComboBox1->activated(8);
        report::ScrollBar& h = box.HorzScrollBar();
        Key(f, Qt::Key_Right);
        EXPECT_EQ(h.Position(), h.Increment());
        Key(f, Qt::Key_Left);
        EXPECT_EQ(h.Position(), 0);
    });
}

TEST_F(PreviewTest, ZoomChoices) {
    Preview([&](TF_Preview& f) {
        auto choose = [&](const QString& item) {
            const int index = f.AdrockComboBox1->findText(item);
            ASSERT_GE(index, 0) << item.toStdString();
            f.AdrockComboBox1->setCurrentIndex(index);
            emit f.AdrockComboBox1->activated(index);
        };
        report::ScrollBox& box = f.ppViewer1->GetScrollBox();
        choose("Página Inteira");
        EXPECT_EQ(f.ppViewer1->GetZoomSetting(), report::zsWholePage);
        EXPECT_EQ(box.VertScrollBar().Range(), box.ClientHeight()) << "the whole page in view";
        EXPECT_EQ(QApplication::focusWidget(), f.NumEdit1);
        choose("Tamanho Normal");
        const QSize normal = f.ppViewer1->PageSizePixels();
        choose("50%");
        EXPECT_EQ(f.ppViewer1->ZoomPercentage(), 50);
        choose("100%");
        EXPECT_EQ(f.ppViewer1->PageSizePixels(), normal);
        choose("Largura da Página");
        EXPECT_EQ(f.ppViewer1->GetZoomSetting(), report::zsPageWidth);
        EXPECT_EQ(renders, 1);
    });
}

TEST_F(PreviewTest, EscClosesFromAnywhere) {
    bool closed = false;
    Preview([&](TF_Preview& f) {
        f.AdrockComboBox1->setFocus();
        Key(f, Qt::Key_Escape);
        closed = !f.isVisible();
    });
    EXPECT_TRUE(closed);
}

TEST_F(PreviewTest, CtrlPPrintsThroughThePrintDialog) {
    QTemporaryDir dir;
    const QString out = dir.filePath("preview.pdf");
    Preview([&](TF_Preview& f) {
        modal.OnNextModal([&](ui::Form& dialog) {
            dialog.findChild<QCheckBox*>("cbArquivo")->setChecked(true);
            dialog.findChild<QLineEdit*>("edtArquivo")->setText(out);
            dialog.findChild<QPushButton*>("btnOK")->click();
        });
        Key(f, Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(f.isVisible());
    });
    ASSERT_EQ(modal.modalWindows.size(), 2u);
    EXPECT_EQ(modal.modalWindows[1], "PrintDialog");
    QProcess p;
    p.start("pdftotext", {out, "-"});
    p.waitForFinished(30000);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).count('\f'), s.report.PageCount());
    EXPECT_EQ(renders, 1) << "printing prints the pages shown";
}

// Esc in the print dialog is its "Cancelar": the dialog closes, nothing
// prints, and the preview stays open.
TEST_F(PreviewTest, EscInThePrintDialogCancelsItAndThePreviewStays) {
    Preview([&](TF_Preview& f) {
        int result = ui::mrNone;
        modal.OnNextModal([&](ui::Form& dialog) {
            EXPECT_EQ(dialog.objectName(), "PrintDialog");
            QWidget* focus = dialog.focusWidget();
            QTest::keyClick(focus ? focus : &dialog, Qt::Key_Escape);
            result = dialog.ModalResult();
        });
        Key(f, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(result, ui::mrCancel);
        EXPECT_TRUE(f.isVisible()) << "only the dialog closed";
        EXPECT_TRUE(modal.messages.empty());
    });
}

TEST_F(PreviewTest, RenderingFailureReachesErrorHandlingAndWindowStaysOpen) {
    QString reported;
    app.SetOnException([&](QObject*, const Exception& e) { reported = e.Message(); });
    s.report.Summary().BeforePrint = [] { throw report::EReportError("falha no resumo"); };
    Preview([&](TF_Preview& f) {
        EXPECT_EQ(reported, "falha no resumo");
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.ppViewer1->PageCount(), 0);
        EXPECT_EQ(f.L_Status->text(), "O relatório não pôde ser gerado.");
        // Repaired, the next entry into the page field renders.
        s.report.Summary().BeforePrint = nullptr;
        f.AdrockComboBox1->setFocus();
        f.NumEdit1->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.Renderizado; }));
        EXPECT_EQ(f.ppViewer1->PageCount(), s.report.PageCount());
        const fixtures::ScreenshotFolder shots;
        EXPECT_TRUE(f.grab().save(shots.FilePath("report-preview.png")));
    });
}

// A report of many pages, for what happens while its pages still arrive.
class LongPreviewTest : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        app.SetOnException([this](QObject*, const Exception& e) { reported << e.Message(); });
        big.report.SetDeviceType("Screen");
        big.report.Detail().BeforePrint = [this] { ++details; };
        pages = TextPages(big.report).size();
        details = 0;
    }

    // Runs `probe` once, the first time the application takes input while the
    // report runs.
    void WhileArriving(std::function<void(report::Viewer&)> probe) {
        big.report.BeforePrint = [this, probe] {
            QTimer::singleShot(0, [this, probe] {
                if (report::Viewer* viewer = big.report.AttachedViewer())
                    probe(*viewer);
            });
        };
    }

    // Opens the preview on the long report; `drive` runs once the window has
    // closed or the report has ended.
    void Open(const std::function<void(TF_Preview&)>& drive) {
        auto* form = app.CreateForm<TF_Preview>();
        form->AfterConstruction();
        modal.OnNextModal([&](ui::Form& f) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return form->Renderizado; }));
            drive(static_cast<TF_Preview&>(f));
        });
        form->Execute(&big.report);
        form->Release();
    }

    ShippingReport big{40, 4, 12, 4};
    qsizetype pages = 0;
    int details = 0;
    QStringList reported;
};

TEST_F(LongPreviewTest, TheFirstPageShowsWhileTheRestAreLaidOut) {
    ASSERT_GE(pages, 40);
    bool seen = false;
    WhileArriving([&](report::Viewer& viewer) {
        seen = true;
        auto& f = static_cast<TF_Preview&>(*viewer.window());
        EXPECT_TRUE(viewer.Generating());
        EXPECT_GE(viewer.PageCount(), 1);
        EXPECT_LT(viewer.PageCount(), pages);
        EXPECT_EQ(viewer.AbsolutePageNo(), 1);
        EXPECT_EQ(f.L_Status->text(), QString("Gerando página %1...").arg(viewer.PageCount()));
        // Printing and exporting wait for the whole report.
        EXPECT_FALSE(f.Imprime1->isEnabled());
        EXPECT_FALSE(f.B_Imprime->isEnabled());
        EXPECT_FALSE(f.ExportarPDF1->isEnabled());
        // A search started now finds the pages still to come as well.
        viewer.Find("Página");
        viewer.NextPage();
    });
    Open([&](TF_Preview& f) {
        EXPECT_TRUE(seen);
        EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
        EXPECT_EQ(f.ppViewer1->PageCount(), pages);
        EXPECT_EQ(details, 40 * 4 * 12) << "laid out once";
        EXPECT_TRUE(f.Imprime1->isEnabled());
        EXPECT_TRUE(f.B_Imprime->isEnabled());
        // Every footer found, with the page count filled in once it was known.
        ASSERT_EQ(f.ppViewer1->SearchHits().size(), std::size_t(pages));
        EXPECT_EQ(f.ppViewer1->SearchHits().back().page, pages - 1);
        EXPECT_EQ(f.ppViewer1->Find(QString("Página %1 de %1").arg(pages)), 1);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), pages);
    });
}

TEST_F(LongPreviewTest, ClosingWhileThePagesArriveStopsTheRunQuietly) {
    WhileArriving([](report::Viewer& viewer) { viewer.window()->close(); });
    Open([&](TF_Preview& f) {
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
        EXPECT_LT(details, 40 * 4 * 12) << "the run stopped";
        EXPECT_FALSE(f.ppViewer1->Generating());
        EXPECT_EQ(f.ppViewer1->PageCount(), 0);
        EXPECT_EQ(f.L_Status->text(), "Geração do relatório cancelada.");
    });
    // Shown again, the report runs whole.
    big.report.BeforePrint = nullptr;
    details = 0;
    Open([&](TF_Preview& f) {
        EXPECT_EQ(f.ppViewer1->PageCount(), pages);
        EXPECT_EQ(details, 40 * 4 * 12);
        EXPECT_EQ(f.L_Status->text(), QString("Página 1 de %1").arg(pages));
    });
}

} // namespace
