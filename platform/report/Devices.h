#pragma once

// Where the pages of a run go. Report::PrintToDevices picks one by DeviceType;
// Report::PrintToDevice takes any of these directly. The engine reports each
// page laid out, and the devices each page written, to the thread's progress
// scope (core/Progress.h): a cancel there ends the run as a failure does
// (CancelJob), with the silent abort.

#include "report/Report.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPdfWriter;
class QPainter;
class QPrinter;
class QTemporaryFile;

namespace core {
class OutputFile;
}

namespace report {

class Page;
class PageRenderer;
class PageSpool;

class Device {
public:
    virtual ~Device();
    // A run starts; every page has this layout. Fails before anything is laid
    // out when the device cannot print (no printer, file not writable).
    virtual void StartJob(const QPageLayout& layout) = 0;
    virtual void ReceivePage(const Page& page) = 0;
    virtual void EndJob() = 0;
    // The run failed: what was made so far is dropped.
    virtual void CancelJob() {}

    // Whether pages may arrive before the run's page count is known. Such a
    // device draws the texts that show the page count ("Página 3 de 12") once
    // PageCountKnown has told it, before EndJob; a report that shows the page
    // count is then laid out once, instead of having its pages counted first.
    virtual bool TakesPageCountLate() const { return false; }
    virtual void PageCountKnown(int pages) { (void)pages; }

    // The report's properties, once the run is laid out (before EndJob).
    virtual void SetDocumentInfo(const DocumentInfo& info) { (void)info; }
    // A group header that asks for it has been placed (Group::Outline).
    virtual void AddOutline(const OutlineEntry& entry) { (void)entry; }
};

// The texts of every page in reading order: one line per printed line, the
// items of a line separated by a tab (an empty value on a line that prints
// others stays an empty cell, so every value keeps its column), pages
// separated by a form feed. Kept in memory and, with a file name, written to
// that file (UTF-8) at the end through core::OutputFile ("-": standard
// output): a failed run leaves an existing file as it was.
class TextDevice : public Device {
public:
    explicit TextDevice(QString fileName = {});
    void StartJob(const QPageLayout& layout) override;
    void ReceivePage(const Page& page) override;
    void EndJob() override;
    bool TakesPageCountLate() const override { return true; }
    void PageCountKnown(int pages) override;

    QString Text() const { return pages_.join(QLatin1Char('\f')); }
    const QStringList& Pages() const { return pages_; }

private:
    QString fileName_;
    QStringList pages_;
};

// A PDF file, written through core::OutputFile: it takes the file's name only
// when the run ends well; a failed or cancelled run leaves no file, and an
// existing one as it was. Pages are drawn as they arrive; those that show the
// page count wait for it in a spool file on disk, so a long report holds
// neither its pages nor their drawing in memory.
//
// Qt's PDF writer has no outline and no author or subject, and takes its
// title before the first page. When the run has document properties or
// outline entries, the finished document is rewritten once with qpdf's
// library, which adds the properties and the bookmarks (entries with the same
// leading titles share their parents); otherwise Qt's file is the file.
class PdfDevice : public Device {
public:
    explicit PdfDevice(QString fileName);
    ~PdfDevice() override;
    void StartJob(const QPageLayout& layout) override;
    void ReceivePage(const Page& page) override;
    void EndJob() override;
    void CancelJob() override;
    bool TakesPageCountLate() const override { return true; }
    void PageCountKnown(int pages) override;
    void SetDocumentInfo(const DocumentInfo& info) override { info_ = info; }
    void AddOutline(const OutlineEntry& entry) override { outline_.push_back(entry); }

private:
    void draw(const Page& page);
    void release();
    void finishWithQpdf();

    QString fileName_;
    QPageLayout layout_;
    DocumentInfo info_;
    std::vector<OutlineEntry> outline_;
    std::unique_ptr<core::OutputFile> out_;
    std::unique_ptr<QTemporaryFile> file_; // Qt's document, before it is written out
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PageRenderer> renderer_;
    std::unique_ptr<PageSpool> spool_; // pages waiting for the page count
    bool first_ = true;
};

// A printer of the system through Qt's printing. Without a printer installed
// the job fails at once with a clear message. With an output file name the
// job is written to that PDF file instead ("print to file"), as PdfDevice
// writes it: a failed or cancelled job leaves no file, and an existing one as
// it was.
class PrinterDevice : public Device {
public:
    explicit PrinterDevice(QString printerName = {});
    ~PrinterDevice() override;

    void SetOutputFileName(const QString& fileName) { outputFileName_ = fileName; }
    void SetCopies(int copies) { copies_ = copies; }
    // Pages from..to (1-based, inclusive) of the run; 0, 0: all.
    void SetPageRange(int from, int to) {
        from_ = from;
        to_ = to;
    }

    void StartJob(const QPageLayout& layout) override;
    void ReceivePage(const Page& page) override;
    void EndJob() override;
    void CancelJob() override;
    bool TakesPageCountLate() const override;
    void PageCountKnown(int pages) override;

    // Names of the installed printers and the default one (empty when none).
    static QStringList PrinterNames();
    static QString DefaultPrinterName();

private:
    QString printerName_;
    QString outputFileName_;
    int copies_ = 1;
    int from_ = 0, to_ = 0;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<PageRenderer> renderer_;
    std::unique_ptr<PdfDevice> file_; // printing to a file
    bool first_ = true;
};

} // namespace report
