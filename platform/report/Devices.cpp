#include "report/Devices.h"

#include "core/OutputFile.h"
#include "core/Progress.h"
#include "report/Page_p.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace report {

Device::~Device() = default;

namespace {

// Every device paints on the whole sheet: the report's own margins are part
// of the page's display list.
QPageLayout fullPage(const QPageLayout& layout) {
    QPageLayout full(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0));
    full.setMode(QPageLayout::FullPageMode);
    return full;
}

// The writer's failures as the report layer's.
template <class F>
void asReportError(F&& write) {
    try {
        write();
    } catch (const EReportError&) {
        throw;
    } catch (const Exception& e) {
        throw EReportError(e.Message());
    }
}

} // namespace

// ---------------------------------------------------------------- text

TextDevice::TextDevice(QString fileName) : fileName_(std::move(fileName)) {}

void TextDevice::StartJob(const QPageLayout&) {
    pages_.clear();
}

void TextDevice::ReceivePage(const Page& page) {
    QString out;
    for (const auto& line : page.TextLines(true)) {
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
    asReportError([&] { core::WriteOutputFile(fileName_, Text().toUtf8()); });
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
    // The file is opened before anything is laid out (one that cannot be
    // written fails at once) and filled once the document is complete.
    out_ = std::make_unique<core::OutputFile>(fileName_);
    asReportError([&] { out_->Open(); });
    file_ = std::make_unique<QTemporaryFile>();
    if (!file_->open()) {
        const QString reason = file_->errorString();
        file_.reset();
        throw EReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, reason));
    }
    layout_ = fullPage(layout);
    info_ = {};
    outline_.clear();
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
    if (!file_->flush()) {
        const QString reason = file_->errorString();
        release();
        throw EReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName_, reason));
    }
    try {
        if (!info_.title.isEmpty() || !info_.author.isEmpty() || !info_.subject.isEmpty() ||
            !outline_.empty()) {
            finishWithQpdf();
        } else {
            asReportError([&] {
                file_->seek(0);
                QByteArray chunk;
                while (!(chunk = file_->read(1 << 20)).isEmpty())
                    out_->Write(chunk);
                out_->Commit();
            });
        }
    } catch (...) {
        release();
        throw;
    }
    release();
}

namespace {

// qpdf's output handed to the output file as it comes.
class ToOutputFile : public ::Pipeline {
public:
    explicit ToOutputFile(core::OutputFile& out) : ::Pipeline("output file", nullptr), out_(out) {}
    void write(unsigned char const* data, size_t len) override {
        out_.Write(reinterpret_cast<const char*>(data), static_cast<qint64>(len));
    }
    void finish() override {}

private:
    core::OutputFile& out_;
};

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The bookmarks as a tree: an entry whose leading titles are those of the
// last entry at that level shares its parents.
struct OutlineNode {
    QString title;
    int page = 0;
    int y = 0;
    std::vector<OutlineNode> children;
};

void addToTree(std::vector<OutlineNode>& level, const OutlineEntry& entry, int depth) {
    if (depth >= entry.path.size())
        return;
    const QString& title = entry.path[depth];
    if (level.empty() || level.back().title != title)
        level.push_back({title, entry.page, entry.y, {}});
    addToTree(level.back().children, entry, depth + 1);
}

// Outline items for `nodes` under `parent`; returns the first and last item
// and how many items are visible below the parent (children stay closed).
std::pair<QPDFObjectHandle, QPDFObjectHandle>
makeItems(QPDF& pdf, const std::vector<OutlineNode>& nodes, QPDFObjectHandle parent,
          const std::vector<QPDFPageObjectHelper>& pages, double pageHeightPt) {
    std::vector<QPDFObjectHandle> items;
    items.reserve(nodes.size());
    for (const OutlineNode& node : nodes) {
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(utf8(node.title)));
        item.replaceKey("/Parent", parent);
        const int index = std::clamp(node.page - 1, 0, static_cast<int>(pages.size()) - 1);
        const double top = pageHeightPt - node.y * 72.0 / kDotsPerInch;
        item.replaceKey("/Dest",
                        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                            pages[index].getObjectHandle(), QPDFObjectHandle::newName("/XYZ"),
                            QPDFObjectHandle::newNull(), QPDFObjectHandle::newReal(top, 2),
                            QPDFObjectHandle::newNull()}));
        if (!node.children.empty()) {
            const auto [first, last] = makeItems(pdf, node.children, item, pages, pageHeightPt);
            item.replaceKey("/First", first);
            item.replaceKey("/Last", last);
            // Negative: closed, with that many children.
            item.replaceKey("/Count", QPDFObjectHandle::newInteger(
                                          -static_cast<long long>(node.children.size())));
        }
        if (!items.empty()) {
            item.replaceKey("/Prev", items.back());
            items.back().replaceKey("/Next", item);
        }
        items.push_back(item);
    }
    return {items.front(), items.back()};
}

} // namespace

void PdfDevice::finishWithQpdf() {
    try {
        QPDF pdf;
        const QByteArray path = QFile::encodeName(file_->fileName());
        pdf.processFile(path.constData());

        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        const std::pair<const char*, QString> fields[] = {
            {"/Title", info_.title},
            {"/Author", info_.author},
            {"/Subject", info_.subject},
            {"/Creator", QStringLiteral("Expedição")},
        };
        for (const auto& [key, value] : fields)
            if (!value.isEmpty())
                info.replaceKey(key, QPDFObjectHandle::newUnicodeString(utf8(value)));

        if (!outline_.empty()) {
            std::vector<OutlineNode> tree;
            for (const OutlineEntry& entry : outline_)
                addToTree(tree, entry, 0);
            const std::vector<QPDFPageObjectHelper> pages =
                QPDFPageDocumentHelper(pdf).getAllPages();
            if (!pages.empty() && !tree.empty()) {
                const double pageHeightPt = layout_.fullRect(QPageLayout::Point).height();
                QPDFObjectHandle outlines =
                    pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
                outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
                const auto [first, last] = makeItems(pdf, tree, outlines, pages, pageHeightPt);
                outlines.replaceKey("/First", first);
                outlines.replaceKey("/Last", last);
                outlines.replaceKey(
                    "/Count", QPDFObjectHandle::newInteger(static_cast<long long>(tree.size())));
                QPDFObjectHandle root = pdf.getRoot();
                root.replaceKey("/Outlines", outlines);
                root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
            }
        }

        asReportError([&] {
            ToOutputFile pipe(*out_);
            QPDFWriter writer(pdf);
            writer.setOutputPipeline(&pipe);
            writer.write();
            out_->Commit();
        });
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw EReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                               .arg(fileName_, QString::fromUtf8(e.what())));
    }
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
    file_.reset();
    out_.reset(); // not committed: the file named stays as it was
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
