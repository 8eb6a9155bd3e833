// The report window's progress window: a cancel in the query, the layout or
// the writing stops quietly, leaves no file, and the window works again; quick
// work shows no progress window.
#include "ShippingWindowTest.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"
#include "ui/Language.h"
#include "ui/Progress.h"
#include "ui/SpeedButton.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using core::ProgressStage;

QString q(const char* text) {
    return QString::fromUtf8(text);
}

QString pdfText(const QString& pdf) {
    QProcess pdftotext;
    pdftotext.start(q("pdftotext"), {q("-layout"), pdf, q("-")});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QString contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class WindowProgressTest : public ShippingWindowTest {
protected:
    // "&Imprime" to a PDF file through the print dialog.
    void PrintToFile(TCF_RExpedicao* w, const QString& file) {
        modal.OnNextModal([file](ui::Form& f) {
            EXPECT_EQ(f.objectName(), q("PrintDialog"));
            f.findChild<QCheckBox*>(q("cbArquivo"))->setChecked(true);
            f.findChild<QLineEdit*>(q("edtArquivo"))->setText(file);
            f.findChild<QPushButton*>(q("btnOK"))->click();
        });
        Click(w->B_Imprime);
    }

    // Both toolbar buttons work: the preview opens, the report prints.
    void BothButtonsWork(TCF_RExpedicao* w, const QString& file) {
        modal.modalWindows.clear();
        modal.OnNextModal([](ui::Form& f) { EXPECT_EQ(f.objectName(), q("F_Preview")); });
        Click(w->B_Visualiza);
        EXPECT_EQ(modal.modalWindows, std::vector<QString>{q("F_Preview")});
        QFile::remove(file);
        PrintToFile(w, file);
        EXPECT_TRUE(pdfText(file).contains(q("Conferência de Expedição - Analítico")));
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
    }
};

TEST_F(WindowProgressTest, ACancelAtEachStageStopsQuietlyAndLeavesNoFile) {
    enum class Button { Visualiza, Imprime };
    const struct {
        const char* what;
        Button button;
        ProgressStage stage;
        qint64 count;
        bool existingFile;
    } cases[] = {
        {"preview, while reading rows", Button::Visualiza, ProgressStage::Query, 1, false},
        {"print, while reading rows", Button::Imprime, ProgressStage::Query, 1, false},
        {"print, after page 1 is laid out", Button::Imprime, ProgressStage::Layout, 1, false},
        {"print over a file, after page 1 is laid out", Button::Imprime, ProgressStage::Layout, 1,
         true},
        {"print, after page 1 is written", Button::Imprime, ProgressStage::Writing, 1, false},
        {"print over a file, after page 1 is written", Button::Imprime, ProgressStage::Writing, 1,
         true},
    };
    QTemporaryDir dir;
    const QString out = dir.filePath(q("romaneio.pdf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCF_RExpedicao* w = Open(Version::V1);
        TypeAndLeave(w->nEdit1, "500");
        QFile::remove(out);
        if (c.existingFile) {
            QFile old(out);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("o romaneio de ontem");
        }
        ForgetMessages();
        modal.modalWindows.clear();
        modal.progressWindows.clear();
        modal.CancelNextProgressAt(c.stage, c.count);
        if (c.button == Button::Visualiza) {
            Click(w->B_Visualiza);
        } else if (c.stage == ProgressStage::Query) {
            Click(w->B_Imprime); // stopped before the print dialog is asked
        } else {
            PrintToFile(w, out);
        }
        EXPECT_FALSE(modal.progressWindows.empty()) << "the window was there to press Cancelar";
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        EXPECT_EQ(std::count(modal.modalWindows.begin(), modal.modalWindows.end(), q("F_Preview")),
                  0)
            << "no preview after a cancel";
        EXPECT_TRUE(F_Preview.isNull());
        if (c.existingFile)
            EXPECT_EQ(contents(out), q("o romaneio de ontem"));
        else
            EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                  c.existingFile ? 1 : 0)
            << "no temporary file left";

        const std::size_t shown = modal.progressWindows.size();
        BothButtonsWork(w, out);
        EXPECT_EQ(modal.progressWindows.size(), shown) << "quick work shows no progress window";
        w->Close();
    }
}

TEST_F(WindowProgressTest, QuickWorkShowsNoProgressWindow) {
    QTemporaryDir dir;
    TCF_RExpedicao* w = Open(Version::V2);
    TypeAndLeave(w->nEdit1, "500");
    BothButtonsWork(w, dir.filePath(q("a.pdf")));
    EXPECT_TRUE(modal.progressWindows.empty());
}

// The window itself, shown at once: its texts in each language, the counts
// growing, and a picture for a person to look at.
TEST_F(WindowProgressTest, TheProgressWindowShowsTheCountsInTheUsersLanguage) {
    struct Restore {
        ~Restore() { ui::LangDispatcher().SetActiveLanguage(1); }
    } restore;
    const struct {
        int language;
        const char* caption;
        const char* rows;
        const char* written;
        const char* cancel;
    } cases[] = {
        {1, "Gerando relatório ...", "Linhas lidas:", "Páginas gravadas:", "Cancelar"},
        {2, "Generando informe ...", "Líneas leídas:", "Páginas grabadas:", "Cancelar"},
        {3, "Generating report ...", "Rows read:", "Pages written:", "Cancel"},
    };
    const QString shots = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ui::LangDispatcher().SetActiveLanguage(c.language);
        TCF_RExpedicao* w = Open(Version::V1);
        TypeAndLeave(w->nEdit1, "500");
        modal.ShowProgressAtOnce();
        modal.progressWindows.clear();
        std::vector<QString> seen;
        bool modalWindow = false;
        modal.onProgressPoll = [&](ui::ProgressScope& scope) {
            ui::ProgressWindow* window = scope.Window();
            modalWindow = window->isVisible() && window->windowModality() == Qt::ApplicationModal;
            seen.push_back(window->Texts());
            // Another look after each page written.
            scope.UpdateAt(ProgressStage::Writing, scope.Count(ProgressStage::Writing) + 1);
            if (!shots.isEmpty() && scope.Count(ProgressStage::Writing) == 1) {
                ASSERT_TRUE(QDir().mkpath(shots));
                ASSERT_TRUE(window->grab().save(QDir(shots).filePath(
                    QStringLiteral("progress_window_%1.png").arg(c.language))));
            }
        };
        PrintToFile(w, dir.filePath(q("a.pdf")));
        modal.onProgressPoll = nullptr;
        modal.ShowProgressAtOnce(false);
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        ASSERT_FALSE(modal.progressWindows.empty());
        EXPECT_TRUE(modalWindow);
        const QString first = modal.progressWindows.front();
        EXPECT_TRUE(first.startsWith(q(c.caption))) << first.toStdString();
        EXPECT_TRUE(first.contains(q(c.rows))) << first.toStdString();
        EXPECT_TRUE(first.endsWith(q(c.cancel))) << first.toStdString();
        ASSERT_FALSE(seen.empty());
        // The last look came after the second page was written.
        EXPECT_TRUE(seen.back().contains(q(c.written) + q(" 2 |"))) << seen.back().toStdString();
        w->Close();
    }
}

} // namespace
