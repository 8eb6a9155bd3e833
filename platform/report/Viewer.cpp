#include "report/Viewer.h"

#include "report/Devices.h"
#include "report/Page_p.h"
#include "report/PrintDialog_p.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace report {

namespace {
constexpr int kDeadSpace = 30; // pixels around the page
}

// ---------------------------------------------------------------- scroll box

int ScrollBar::Position() const {
    return bar_->value();
}
void ScrollBar::SetPosition(int position) {
    bar_->setValue(position);
}
int ScrollBar::Range() const {
    return bar_->maximum() + bar_->pageStep();
}
int ScrollBar::Increment() const {
    return bar_->singleStep();
}
void ScrollBar::SetIncrement(int increment) {
    bar_->setSingleStep(std::max(1, increment));
}

int ScrollBox::ClientHeight() const {
    return client_->height();
}
int ScrollBox::ClientWidth() const {
    return client_->width();
}

// ---------------------------------------------------------------- screen device

class ScreenDevice final : public Device {
public:
    explicit ScreenDevice(Viewer& viewer) : viewer_(&viewer) {}
    void StartJob(const QPageLayout& layout) override {
        if (viewer_)
            viewer_->startJob(layout);
    }
    void ReceivePage(const Page& page) override {
        if (viewer_)
            viewer_->addPage(page);
    }
    void EndJob() override {
        if (viewer_)
            viewer_->endJob(true);
    }
    void CancelJob() override {
        if (viewer_)
            viewer_->endJob(false);
    }

private:
    QPointer<Viewer> viewer_;
};

std::unique_ptr<Device> Viewer::screenDevice() {
    return std::make_unique<ScreenDevice>(*this);
}

// ---------------------------------------------------------------- viewer

Viewer::Viewer(QWidget* parent)
    : QAbstractScrollArea(parent), renderer_(std::make_unique<PageRenderer>()) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    scrollBox_.vert_.bar_ = verticalScrollBar();
    scrollBox_.horz_.bar_ = horizontalScrollBar();
    scrollBox_.client_ = viewport();
    verticalScrollBar()->setSingleStep(16);
    horizontalScrollBar()->setSingleStep(16);
    layout_ = PageSetup().ToPageLayout();
}

Viewer::~Viewer() {
    if (report_ && report_->viewer_ == this)
        report_->viewer_ = nullptr;
}

Report* Viewer::GetReport() const {
    return report_;
}

void Viewer::SetReport(Report* report) {
    if (report_ == report)
        return;
    if (report_ && report_->viewer_ == this)
        report_->viewer_ = nullptr;
    report_ = report;
    if (report) {
        if (report->viewer_ && report->viewer_ != this)
            report->viewer_->report_ = nullptr;
        report->viewer_ = this;
        layout_ = report->PrinterSetup().ToPageLayout();
    }
    Clear();
}

void Viewer::Clear() {
    pages_.clear();
    current_ = -1;
    updateScrollBars();
    setStatus(QString());
    viewport()->update();
}

void Viewer::startJob(const QPageLayout& layout) {
    pages_.clear();
    current_ = -1;
    layout_ = layout;
    rendering_ = true;
    updateScrollBars();
    viewport()->update();
}

void Viewer::addPage(const Page& page) {
    pages_.push_back(std::make_unique<Page>(page));
    setStatus(QStringLiteral("Gerando página %1...").arg(pages_.size()));
    if (current_ < 0)
        showPage(0);
}

void Viewer::endJob(bool ok) {
    rendering_ = false;
    if (!ok) {
        pages_.clear();
        current_ = -1;
        viewport()->update();
        updateScrollBars();
        setStatus(QStringLiteral("O relatório não pôde ser gerado."));
        emit PageChange();
        return;
    }
    updateStatus();
}

void Viewer::setStatus(const QString& status) {
    if (status == status_)
        return;
    status_ = status;
    emit StatusChange();
}

void Viewer::updateStatus() {
    if (pages_.empty())
        setStatus(QStringLiteral("Nenhuma página."));
    else
        setStatus(QStringLiteral("Página %1 de %2").arg(current_ + 1).arg(pages_.size()));
}

void Viewer::showPage(int index) {
    if (pages_.empty())
        return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    const bool changed = index != current_;
    current_ = index;
    if (changed)
        verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    if (!rendering_)
        updateStatus();
    emit PageChange();
}

void Viewer::FirstPage() {
    showPage(0);
}
void Viewer::PriorPage() {
    showPage(current_ - 1);
}
void Viewer::NextPage() {
    showPage(current_ + 1);
}
void Viewer::LastPage() {
    showPage(static_cast<int>(pages_.size()) - 1);
}
void Viewer::GotoPage(int absolutePageNo) {
    showPage(absolutePageNo - 1);
}

void Viewer::SetZoomSetting(ZoomSetting setting) {
    zoomSetting_ = setting;
    updateScrollBars();
    viewport()->update();
}

void Viewer::SetZoomPercentage(int percentage) {
    zoomPercentage_ = std::clamp(percentage, 1, 1000);
    zoomSetting_ = zsPercentage;
    updateScrollBars();
    viewport()->update();
}

QSize Viewer::pageDots() const {
    if (current_ >= 0)
        return QSize(pages_[current_]->width, pages_[current_]->height);
    const QSizeF mm = layout_.fullRect(QPageLayout::Millimeter).size();
    return QSize(MmToDots(mm.width()), MmToDots(mm.height()));
}

double Viewer::scale() const {
    const QSize dots = pageDots();
    if (dots.isEmpty())
        return 1;
    const double fitWidth = (viewport()->width() - 2.0 * kDeadSpace) / dots.width();
    const double fitHeight = (viewport()->height() - 2.0 * kDeadSpace) / dots.height();
    double s = 0;
    switch (zoomSetting_) {
    case zsPageWidth:
        s = fitWidth;
        break;
    case zsWholePage:
        s = std::min(fitWidth, fitHeight);
        break;
    case zsPercentage:
        s = zoomPercentage_ / 100.0 * viewport()->logicalDpiX() / kDotsPerInch;
        break;
    }
    return std::max(s, 0.01);
}

QSize Viewer::PageSizePixels() const {
    const QSize dots = pageDots();
    const double s = scale();
    return QSize(qRound(dots.width() * s), qRound(dots.height() * s));
}

void Viewer::updateScrollBars() {
    const QSize page = PageSizePixels();
    const QSize client = viewport()->size();
    const int contentWidth = page.width() + 2 * kDeadSpace;
    const int contentHeight = page.height() + 2 * kDeadSpace;
    horizontalScrollBar()->setPageStep(client.width());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - client.width()));
    verticalScrollBar()->setPageStep(client.height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - client.height()));
}

void Viewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void Viewer::scrollContentsBy(int, int) {
    viewport()->update();
}

void Viewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (current_ < 0)
        return;
    const QSize page = PageSizePixels();
    const QSize client = viewport()->size();
    const int contentWidth = page.width() + 2 * kDeadSpace;
    int left = kDeadSpace - horizontalScrollBar()->value();
    if (contentWidth < client.width())
        left = (client.width() - page.width()) / 2;
    const int top = kDeadSpace - verticalScrollBar()->value();
    const QRect pageRect(left, top, page.width(), page.height());
    painter.fillRect(pageRect.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(pageRect, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(pageRect.adjusted(0, 0, -1, -1));
    painter.setClipRect(pageRect);
    renderer_->Paint(painter, *pages_[current_], scale(), pageRect.topLeft());
}

bool Viewer::Print() {
    if (pages_.empty() && report_) {
        report_->SetDeviceType(QString::fromLatin1(dtScreen));
        report_->PrintToDevices();
    }
    if (pages_.empty())
        throw EReportError(QStringLiteral("Não há páginas para imprimir."));
    PrintOptions options;
    if (!PrintDialog::Ask(options, current_ + 1, static_cast<int>(pages_.size())))
        return false;
    PrinterDevice device(options.printerName);
    device.SetOutputFileName(options.outputFileName);
    device.SetCopies(options.copies);
    device.SetPageRange(options.fromPage, options.toPage);
    device.StartJob(layout_);
    try {
        for (const auto& page : pages_)
            device.ReceivePage(*page);
        device.EndJob();
    } catch (...) {
        device.CancelJob();
        throw;
    }
    return true;
}

} // namespace report
