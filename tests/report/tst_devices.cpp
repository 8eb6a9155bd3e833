// PDF, text file and printer devices.
#include "ReportFixtures.h"
#include "ScriptedModal.h"
#include "core/FormatSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace report;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext's pages, split at its form feeds.
QStringList pdfPages(const QString& pdf) {
    QStringList pages = run("pdftotext", {pdf, "-"}).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

class Pdf : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

TEST_F(Pdf, EveryTextOfEveryPageReadsBack) {
    ShippingReport s(6, 3, 8, 30);
    TextDevice text;
    s.report.PrintToDevice(text);
    s.report.SetDeviceType("PDF");
    s.report.SetOutputFileName(file("a.pdf"));
    s.report.PrintToDevices();

    const QStringList pdf = pdfPages(file("a.pdf"));
    ASSERT_EQ(pdf.size(), text.Pages().size());
    ASSERT_EQ(pdf.size(), s.report.PageCount());
    ASSERT_GE(pdf.size(), 4);
    for (int i = 0; i < pdf.size(); ++i) {
        const QString page = pdf[i].simplified();
        for (const QString& line : text.Pages()[i].split('\n', Qt::SkipEmptyParts))
            for (const QString& item : line.split('\t'))
                EXPECT_TRUE(page.contains(item.simplified()))
                    << "page " << i + 1 << " lacks " << item.toStdString();
        EXPECT_TRUE(page.contains(QString("Página %1 de %2").arg(i + 1).arg(pdf.size())));
    }
    const QString all = pdf.join(' ');
    EXPECT_TRUE(all.contains("Conferência de Expedição - Analítico"));
    EXPECT_TRUE(all.contains(FormatFloat("#,0.000;-#,0.000", s.totalWeight)));
    EXPECT_TRUE(all.contains("Fazenda 30"));
    const QString fonts = run("pdffonts", {file("a.pdf")});
    EXPECT_TRUE(fonts.contains("LiberationSans-Bold")) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains("Type 3"));
    // The pages waited on disk for the page count; each kept its logo.
    QList<int> logos;
    for (const QString& line : run("pdfimages", {"-list", file("a.pdf")}).split('\n').mid(2))
        if (!line.trimmed().isEmpty())
            logos << line.simplified().section(' ', 0, 0).toInt();
    QList<int> everyPage;
    for (int i = 1; i <= pdf.size(); ++i)
        everyPage << i;
    EXPECT_EQ(everyPage, logos);
}

// A run that fails half-way leaves no file, and an existing file of that name
// as it was: the PDF takes the name only when complete.
TEST_F(Pdf, FailureOnAPageLeavesNoFile) {
    ShippingReport s(6, 3, 8);
    TextDevice count;
    s.report.PrintToDevice(count);
    ASSERT_GE(s.report.PageCount(), 3);
    // The PDF is laid out in one pass (the page count comes at the end): fail
    // on the second page.
    int headers = 0;
    s.report.PageHeader().BeforePrint = [&] {
        if (++headers == 2)
            throw EReportError("falhou na página 2");
    };
    s.report.SetDeviceType("PDF");
    s.report.SetOutputFileName(file("b.pdf"));
    EXPECT_THROW(s.report.PrintToDevices(), EReportError);
    EXPECT_EQ(headers, 2);
    EXPECT_FALSE(QFile::exists(file("b.pdf")));

    {
        QFile old(file("b.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the previous report");
    }
    headers = 0;
    EXPECT_THROW(s.report.PrintToDevices(), EReportError);
    QFile kept(file("b.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the previous report"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"b.pdf"})
        << "no temporary file left behind";
}

TEST_F(Pdf, UnwritablePathIsAClearError) {
    ShippingReport s(1, 1, 1);
    s.report.SetDeviceType("PDF");
    s.report.SetOutputFileName(file("no/such/dir/c.pdf"));
    try {
        s.report.PrintToDevices();
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Message().contains("no/such/dir/c.pdf")) << e.Message().toStdString();
    }
}

TEST_F(Pdf, TextFileHoldsThePagesSeparatedByFormFeeds) {
    ShippingReport s(6, 3, 8);
    TextDevice memory;
    s.report.PrintToDevice(memory);
    s.report.SetDeviceType("Text");
    s.report.SetOutputFileName(file("r.txt"));
    s.report.PrintToDevices();
    QFile f(file("r.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    EXPECT_EQ(written, memory.Text());
    EXPECT_EQ(written.count('\f') + 1, s.report.PageCount());
}

// ------------------------------------------------------------------ printer

// Pages read back from the spool at any time, also between pages still being
// added, are the pages that went in, with the page count of the reader.
TEST(PageSpoolTest, ReadsAnyPageBackWhileMoreArrive) {
    ShippingReport s(6, 3, 8, 30);
    CaptureDevice capture;
    s.report.PrintToDevice(capture);
    const int n = int(capture.pages.size());
    ASSERT_GE(n, 4);
    auto same = [](const Page& a, const Page& b) {
        if (a.number != b.number || a.width != b.width || a.height != b.height ||
            a.text != b.text || a.items.size() != b.items.size() ||
            a.pictures.size() != b.pictures.size() || a.styles != b.styles)
            return false;
        for (std::size_t i = 0; i < a.items.size(); ++i)
            if (std::memcmp(&a.items[i], &b.items[i], sizeof(Item)) != 0)
                return false;
        for (std::size_t i = 0; i < a.pictures.size(); ++i)
            if (a.pictures[i] != b.pictures[i])
                return false;
        return true;
    };

    PageSpool spool;
    Page back;
    for (int i = 0; i < n; ++i) {
        spool.Add(capture.pages[i]);
        // A reader looks at the first page and at the newest between arrivals.
        spool.Read(0, 0, back);
        EXPECT_TRUE(same(back, capture.pages[0]));
        spool.Read(i, 7, back);
        EXPECT_TRUE(same(back, capture.pages[i])) << "page " << i + 1;
        EXPECT_EQ(back.pageCount, 7);
    }
    ASSERT_EQ(spool.Count(), n);
    for (int i = n - 1; i >= 0; --i) {
        spool.Read(i, n, back);
        EXPECT_TRUE(same(back, capture.pages[i])) << "page " << i + 1;
    }
    EXPECT_THROW(spool.Read(n, n, back), EReportError);
    int replayed = 0;
    spool.Replay(n, [&](const Page& page) {
        EXPECT_TRUE(same(page, capture.pages[replayed]));
        ++replayed;
    });
    EXPECT_EQ(replayed, n);
    EXPECT_EQ(spool.Count(), 0);
}

TEST(Printer, WithoutPrinterAClearErrorAtOnce) {
    if (!PrinterDevice::PrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    ShippingReport s(2, 2, 2);
    s.report.SetDeviceType("Printer");
    QElapsedTimer timer;
    timer.start();
    try {
        s.report.PrintToDevices();
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Message().contains("impressora")) << e.Message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(Printer, NamedPrinterThatIsNotInstalledIsAnError) {
    ShippingReport s(1, 1, 1);
    s.report.SetDeviceType("Printer");
    s.report.SetPrinterName("Impressora Que Não Existe");
    EXPECT_THROW(s.report.PrintToDevices(), EReportError);
}

TEST(Printer, DialogCancelledPrintsNothing) {
    ScriptedModal modal;
    ShippingReport s(1, 1, 1);
    int starts = 0;
    s.report.BeforePrint = [&] { ++starts; };
    s.report.SetDeviceType("Printer");
    s.report.SetShowPrintDialog(true);
    modal.OnNextModal([](ui::Form& f) { f.findChild<QPushButton*>("btnCancelar")->click(); });
    EXPECT_NO_THROW(s.report.PrintToDevices());
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(modal.modalWindows, std::vector<QString>{"PrintDialog"});
}

// Esc, wherever the focus is in the dialog, is "Cancelar": nothing prints.
TEST(Printer, EscInTheDialogCancelsAsCancelarDoes) {
    for (const char* control : {"rbTodas", "cbArquivo", "edtArquivo", "spDe", "spCopias",
                                "rbIntervalo", "btnOK", "btnCancelar"}) {
        SCOPED_TRACE(control);
        ScriptedModal modal;
        ShippingReport s(1, 1, 1);
        int starts = 0;
        s.report.BeforePrint = [&] { ++starts; };
        s.report.SetDeviceType("Printer");
        s.report.SetShowPrintDialog(true);
        int result = ui::mrNone;
        bool closed = false;
        modal.OnNextModal([&](ui::Form& f) {
            f.findChild<QCheckBox*>("cbArquivo")->setChecked(true);
            auto* where = f.findChild<QWidget*>(control);
            ASSERT_NE(where, nullptr);
            where->setFocus(Qt::TabFocusReason);
            QTest::keyClick(where, Qt::Key_Escape);
            result = f.ModalResult();
            closed = !f.isVisible();
        });
        EXPECT_NO_THROW(s.report.PrintToDevices());
        EXPECT_EQ(result, ui::mrCancel);
        EXPECT_TRUE(closed);
        EXPECT_EQ(starts, 0);
        EXPECT_TRUE(modal.messages.empty());
    }
}

TEST(Printer, DialogPrintsToAFileThePagesChosen) {
    QTemporaryDir dir;
    const QString out = dir.filePath("impresso.pdf");
    ScriptedModal modal;
    ShippingReport s(6, 3, 8);
    s.report.SetDeviceType("Printer");
    s.report.SetShowPrintDialog(true);
    modal.OnNextModal([&](ui::Form& f) {
        f.findChild<QCheckBox*>("cbArquivo")->setChecked(true);
        f.findChild<QLineEdit*>("edtArquivo")->setText(out);
        f.findChild<QRadioButton*>("rbIntervalo")->setChecked(true);
        f.findChild<QSpinBox*>("spDe")->setValue(2);
        f.findChild<QSpinBox*>("spAte")->setValue(3);
        f.findChild<QPushButton*>("btnOK")->click();
    });
    s.report.PrintToDevices();
    const QStringList pages = pdfPages(out);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QString("Página 2 de %1").arg(s.report.PageCount())));
    EXPECT_TRUE(pages[1].contains(QString("Página 3 de %1").arg(s.report.PageCount())));
}

TEST(Printer, DialogRefusesAnEmptyFileName) {
    ScriptedModal modal;
    ShippingReport s(1, 1, 1);
    s.report.SetDeviceType("Printer");
    s.report.SetShowPrintDialog(true);
    bool stillOpen = false;
    modal.OnNextModal([&](ui::Form& f) {
        f.findChild<QCheckBox*>("cbArquivo")->setChecked(true);
        f.findChild<QLineEdit*>("edtArquivo")->clear();
        f.findChild<QPushButton*>("btnOK")->click();
        stillOpen = f.isVisible();
        f.findChild<QPushButton*>("btnCancelar")->click();
    });
    modal.ExpectMessage("Informe o nome do arquivo.");
    s.report.PrintToDevices();
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].text, "Informe o nome do arquivo.");
}

} // namespace
