// Runs stopped by a cancelled progress scope: where they stop and what they
// leave behind.
#include "ReportFixtures.h"
#include "ScriptedModal.h"
#include "core/Progress.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace report;
using core::ProgressStage;

namespace {

// Cancels itself at the report that brings the stage's count to `count`.
class CancelAt : public core::Progress {
public:
    CancelAt(ProgressStage stage, qint64 count) : stage_(stage), count_(count) {
        UpdateAt(stage, count);
    }

protected:
    void Update() override {
        if (Count(stage_) >= count_)
            Cancel();
    }

private:
    ProgressStage stage_;
    qint64 count_;
};

TEST(ProgressOfARun, TheEngineStopsAfterThePageWhereItWasCancelled) {
    ShippingReport s(6, 3, 8);
    CaptureDevice all;
    s.report.PrintToDevice(all);
    ASSERT_GE(all.pages.size(), 4u);

    for (const qint64 page : {qint64(1), qint64(3)}) {
        SCOPED_TRACE(page);
        CaptureDevice device;
        CancelAt progress(ProgressStage::Layout, page);
        EXPECT_THROW(s.report.PrintToDevice(device), EAbort);
        EXPECT_EQ(device.pages.size(), std::size_t(page));
        EXPECT_TRUE(device.cancelled);
        EXPECT_FALSE(device.ended);
        EXPECT_EQ(progress.Count(ProgressStage::Layout), page);
    }
    // Without a scope, and after one, the run is whole.
    CaptureDevice again;
    s.report.PrintToDevice(again);
    EXPECT_EQ(again.pages.size(), all.pages.size());
}

// A cancel anywhere in the run leaves no file, and a file that was there as it
// was: the PDF (whose pages wait for the page count and are written at the
// end), the text file and the printer's "print to file".
TEST(ProgressOfARun, ACancelledFileRunLeavesNoFileAndAnExistingOneUntouched) {
    enum class Output { Pdf, Text, PrinterToFile };
    const struct {
        const char* what;
        Output output;
        ProgressStage stage;
        qint64 count;
    } cases[] = {
        {"PDF, layout", Output::Pdf, ProgressStage::Layout, 2},
        {"PDF, writing the first page", Output::Pdf, ProgressStage::Writing, 1},
        {"PDF, writing the last but one", Output::Pdf, ProgressStage::Writing, 3},
        {"text, layout", Output::Text, ProgressStage::Layout, 2},
        {"text, writing", Output::Text, ProgressStage::Writing, 1},
        {"printer to file, layout", Output::PrinterToFile, ProgressStage::Layout, 1},
        {"printer to file, writing", Output::PrinterToFile, ProgressStage::Writing, 2},
    };
    ShippingReport s(6, 3, 8);
    CaptureDevice all;
    s.report.PrintToDevice(all);
    ASSERT_GE(all.pages.size(), 4u);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString fresh = dir.filePath("novo.out");
        const QString existing = dir.filePath("antigo.out");
        {
            QFile old(existing);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("o relatório de ontem");
        }
        for (const QString& path : {fresh, existing}) {
            ScriptedModal modal;
            CancelAt progress(c.stage, c.count);
            switch (c.output) {
            case Output::Pdf:
                s.report.SetDeviceType("PDF");
                s.report.SetOutputFileName(path);
                break;
            case Output::Text:
                s.report.SetDeviceType("Text");
                s.report.SetOutputFileName(path);
                break;
            case Output::PrinterToFile:
                s.report.SetDeviceType("Printer");
                s.report.SetShowPrintDialog(true);
                modal.OnNextModal([&](ui::Form& f) {
                    f.findChild<QCheckBox*>("cbArquivo")->setChecked(true);
                    f.findChild<QLineEdit*>("edtArquivo")->setText(path);
                    f.findChild<QPushButton*>("btnOK")->click();
                });
                break;
            }
            EXPECT_THROW(s.report.PrintToDevices(), EAbort);
            s.report.SetShowPrintDialog(false);
        }
        EXPECT_FALSE(QFile::exists(fresh));
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(old.readAll()), QString("o relatório de ontem"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"antigo.out"})
            << "no temporary file left";
    }
}

TEST(ProgressOfARun, PagesAreCountedAsTheyAreLaidOutAndWritten) {
    ShippingReport s(6, 3, 8);
    QTemporaryDir dir;
    s.report.SetDeviceType("PDF");
    s.report.SetOutputFileName(dir.filePath("a.pdf"));
    CancelAt progress(ProgressStage::Query, 1); // never reached: no database here
    s.report.PrintToDevices();
    EXPECT_EQ(progress.Count(ProgressStage::Layout), s.report.PageCount());
    EXPECT_EQ(progress.Count(ProgressStage::Writing), s.report.PageCount());
    EXPECT_EQ(progress.Count(ProgressStage::Query), 0);
}

} // namespace
