#include "report/Devices.h"

#include "core/FileNames.h"
#include "core/Progress.h"
#include "report/Page_p.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace report {

Device::~Device() = default;

namespace {

// An output file as what is at its name asks (core/FileNames.h): a regular
// file (or none) written beside and renamed into place on finishOutput; a
// device or a FIFO written into as it is, never replaced; anything else
// refused. Null with `reason` set when it cannot be opened.
std::unique_ptr<QFileDevice> openOutput(const QString& fileName, QString& reason) {
    std::unique_ptr<QFileDevice> file;
    const OutputTarget target = OutputTargetOf(fileName, &reason);
    if (target == OutputTarget::Refused)
        return nullptr;
    if (target == OutputTarget::InPlace)
        file = std::make_unique<QFile>(fileName);
    else
        file = std::make_unique<QSaveFile>(fileName);
    if (!file->open(QIODevice::WriteOnly)) {
        reason = file->errorString();
        return nullptr;
    }
    return file;
}

bool finishOutput(QFileDevice& file) {
    if (auto* save = qobject_cast<QSaveFile*>(&file))
        return save->commit();
    const bool flushed = file.flush();
    file.close();
    return flushed && file.error() == QFileDevice::NoError;
}

// Every device paints on the whole sheet: the report's own margins are part
// of the page's display list.
QPageLayout fullPage(const QPageLayout& layout) {
    QPageLayout full(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0));
    full.setMode(QPageLayout::FullPageMode);
    return full;
}

} // namespace

// ---------------------------------------------------------------- text

TextDevice::TextDevice(QString fileName) : fileName_(std::move(fileName)) {}

void TextDevice::StartJob(const QPageLayout&) {
    pages_.clear();
}

void TextDevice::ReceivePage(const Page& page) {
    QString out;
    for (const auto& line : page.TextLines()) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\t');
            out += page.TextOf(*line[i]);
        }
        out += QLatin1Char('\n');
    }
    pages_.append(out);
}

void TextDevice::PageCountKnown(int pages) {
    const QString count = QString::number(pages);
    for (QString& page : pages_)
        page.replace(QChar(kPageCountMark), count);
}

void TextDevice::EndJob() {
    if (fileName_.isEmpty())
        return;
    // The last point where the run may stop before the file is there.
    core::Progress::Tick(core::ProgressStage::Writing, pages_.size());
    QString reason;
    const std::unique_ptr<QFileDevice> file = openOutput(fileName_, reason);
    if (file && (file->write(Text().toUtf8()) < 0 || !finishOutput(*file)))
        reason = file->errorString();
    if (!file || !reason.isEmpty())
        throw EReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, reason));
}

// ---------------------------------------------------------------- PDF

PdfDevice::PdfDevice(QString fileName) : fileName_(std::move(fileName)) {}
PdfDevice::~PdfDevice() {
    CancelJob();
}

void PdfDevice::StartJob(const QPageLayout& layout) {
    release();
    if (fileName_.isEmpty())
        throw EReportError(QStringLiteral("Informe o nome do arquivo PDF."));
    QString reason;
    file_ = openOutput(fileName_, reason);
    if (!file_) {
        throw EReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, reason));
    }
    writer_ = std::make_unique<QPdfWriter>(file_.get());
    writer_->setResolution(kDotsPerInch);
    writer_->setPageLayout(fullPage(layout));
    writer_->setCreator(QStringLiteral("Expedição"));
    renderer_ = std::make_unique<PageRenderer>();
    first_ = true;
}

void PdfDevice::draw(const Page& page) {
    if (first_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(writer_.get()))
            throw EReportError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName_));
        first_ = false;
    } else {
        writer_->newPage();
    }
    renderer_->Paint(*painter_, page, writer_->resolution() / double(kDotsPerInch));
    core::Progress::Tick(core::ProgressStage::Writing);
}

void PdfDevice::ReceivePage(const Page& page) {
    if (!writer_)
        return;
    // A page that shows the page count before it is known waits for it (a
    // page a viewer kept already carries it); once a page waits, the pages
    // after it wait too.
    if (page.hasPageCountMarks && page.pageCount == 0 && !spool_)
        spool_ = std::make_unique<PageSpool>();
    if (spool_)
        spool_->Add(page);
    else
        draw(page);
}

void PdfDevice::PageCountKnown(int pages) {
    if (writer_ && spool_)
        spool_->Replay(pages, [this](const Page& page) { draw(page); });
    spool_.reset();
}

void PdfDevice::EndJob() {
    if (!writer_)
        return;
    if (spool_) // the page count never came: draw what waits without it
        PageCountKnown(0);
    if (first_) {
        // A run without pages still leaves a valid (empty) document.
        painter_ = std::make_unique<QPainter>(writer_.get());
    }
    painter_->end();
    painter_.reset();
    writer_.reset();
    renderer_.reset();
    if (!finishOutput(*file_)) {
        const QString reason = file_->errorString();
        file_.reset();
        throw EReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, reason));
    }
    file_.reset();
}

void PdfDevice::CancelJob() {
    release();
}

// Drops the job: the temporary file goes, the file named stays as it was.
void PdfDevice::release() {
    if (painter_ && painter_->isActive())
        painter_->end();
    painter_.reset();
    writer_.reset();
    renderer_.reset();
    spool_.reset();
    if (auto* save = qobject_cast<QSaveFile*>(file_.get()))
        save->cancelWriting();
    file_.reset();
}

// ---------------------------------------------------------------- printer

PrinterDevice::PrinterDevice(QString printerName) : printerName_(std::move(printerName)) {}
PrinterDevice::~PrinterDevice() {
    if (painter_ && painter_->isActive())
        painter_->end();
}

QStringList PrinterDevice::PrinterNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString PrinterDevice::DefaultPrinterName() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        return info.printerName();
    const QStringList names = PrinterNames();
    return names.isEmpty() ? QString() : names.first();
}

void PrinterDevice::StartJob(const QPageLayout& layout) {
    CancelJob();
    if (!outputFileName_.isEmpty()) {
        // A file is written as the PDF device writes it: complete or not at
        // all, and a file that was there stays as it was until then.
        file_ = std::make_unique<PdfDevice>(outputFileName_);
        file_->StartJob(layout);
        return;
    }
    // Without a printer Qt would quietly make a PDF nobody asked for.
    const QStringList names = PrinterNames();
    if (names.isEmpty())
        throw EReportError(QStringLiteral("Nenhuma impressora está instalada neste computador. "
                                          "Instale uma impressora ou imprima em arquivo."));
    const QString name = printerName_.isEmpty() ? DefaultPrinterName() : printerName_;
    if (!names.contains(name))
        throw EReportError(QStringLiteral("A impressora \"%1\" não está instalada.").arg(name));
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPrinterName(name);
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setFullPage(true);
    printer_->setPageLayout(fullPage(layout));
    printer_->setCopyCount(std::max(1, copies_));
    printer_->setDocName(QStringLiteral("Expedição"));
    renderer_ = std::make_unique<PageRenderer>();
    first_ = true;
}

void PrinterDevice::ReceivePage(const Page& page) {
    if ((from_ > 0 && page.number < from_) || (to_ > 0 && page.number > to_))
        return;
    if (file_) {
        file_->ReceivePage(page);
        return;
    }
    if (!printer_)
        return;
    if (first_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_.get()))
            throw EReportError(QStringLiteral("A impressora não aceitou o trabalho de impressão."));
        first_ = false;
    } else if (!printer_->newPage()) {
        throw EReportError(QStringLiteral("A impressora não aceitou uma nova página."));
    }
    renderer_->Paint(*painter_, page, printer_->resolution() / double(kDotsPerInch));
    core::Progress::Tick(core::ProgressStage::Writing);
}

bool PrinterDevice::TakesPageCountLate() const {
    return !outputFileName_.isEmpty();
}

void PrinterDevice::PageCountKnown(int pages) {
    if (file_)
        file_->PageCountKnown(pages);
}

void PrinterDevice::EndJob() {
    if (file_) {
        const std::unique_ptr<PdfDevice> file = std::move(file_);
        file->EndJob();
        return;
    }
    if (painter_ && painter_->isActive())
        painter_->end();
    painter_.reset();
    printer_.reset();
    renderer_.reset();
}

void PrinterDevice::CancelJob() {
    if (file_) {
        file_->CancelJob();
        file_.reset();
    }
    if (painter_ && painter_->isActive()) {
        printer_->abort();
        painter_->end();
    }
    painter_.reset();
    printer_.reset();
    renderer_.reset();
}

} // namespace report
