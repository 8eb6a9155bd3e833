/*
 * Collects the pages a report run produces, shows one at a time with zoom and scrolling, searches
 * their text, and sends them on to a PDF file or a printer. A run reaches the viewer through its
 * screen device: startJob() empties it, addPage() spools each page and now and then lets the
 * application handle events, and endJob() keeps or drops the result. Later reads go through
 * pageAt(), which holds a few recently used pages in memory. Search hits are kept in page order,
 * which painting and hit navigation rely on for their binary searches. Page indexes are 0-based
 * inside, 1-based in GotoPage() and in the status texts.
 */
#include "report/Viewer.h"

#include "core/Exception.h"
#include "report/Devices.h"
#include "report/Page_p.h"
#include "report/PrintDialog_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace report {

namespace {
constexpr int kDeadSpace = 30; // pixels around the page
constexpr std::size_t kCachedPages = 6;
// While pages arrive, how often the viewer lets the application paint and
// take input.
constexpr int kResponsiveMs = 50;

// A text as the search compares it: accents dropped, letter case folded.
// `origin` receives, for every character of the result, the index of the
// character of `text` it came from, so that a hit maps back onto the page.
QString foldForSearch(QStringView text, std::vector<int>& origin) {
    QString folded;
    folded.reserve(text.size());
    origin.clear();
    origin.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // ASCII needs no decomposition, so most Latin text takes this short path.
        if (c.unicode() < 0x80) {
            folded += c.toCaseFolded();
            origin.push_back(int(i));
            continue;
        }
        // One character may become several: the ligature "ﬁ" decomposes to "f" and "i", so "ﬁm"
        // folds to "fim" with origins 0, 0, 1. "ã" becomes "a" plus a combining tilde, which is
        // dropped.
        const QString decomposed = QString(c).normalized(QString::NormalizationForm_KD);
        for (const QChar part : decomposed) {
            if (part.category() == QChar::Mark_NonSpacing)
                continue;
            for (const QChar f : QString(part).toCaseFolded()) {
                folded += f;
                origin.push_back(int(i));
            }
        }
    }
    return folded;
}

} // namespace

// ---------------------------------------------------------------- scroll box

int ScrollBar::Position() const {
    return bar_->value();
}
void ScrollBar::SetPosition(int position) {
    bar_->setValue(position);
}
// The maximum is content minus viewport and the page step is the viewport, so their sum is the
// full content length: 260 + 600 = 860.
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
    // The device can outlive the viewer, so it holds a guarded pointer and tests it in each
    // callback that uses it.
    explicit ScreenDevice(Viewer& viewer) : viewer_(&viewer) {}
    void StartJob(const QPageLayout& layout) override {
        if (viewer_)
            viewer_->startJob(layout);
    }
    void ReceivePage(const Page& page) override {
        if (!viewer_)
            throw EAbort(); // the viewer went away: nobody to show the rest to
        viewer_->addPage(page);
    }
    void EndJob() override {
        if (viewer_)
            viewer_->endJob(true);
    }
    // The first page shows before the last one is laid out; the page count
    // reaches the pages shown when it is known.
    bool TakesPageCountLate() const override { return true; }
    void PageCountKnown(int pages) override {
        if (viewer_)
            viewer_->pageCountKnown(pages);
    }
    // Ends the job as failed, which makes the viewer discard the pages received so far.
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
    // With the bar permanently there, the viewport width, and with it the page-width zoom, does
    // not depend on the page height.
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
    // Gives pageDots() a sheet size to work with before any report or page is set.
    layout_ = PageSetup().ToPageLayout();
}

Viewer::~Viewer() {
    // A run still filling this viewer stops at its next page: its device sees
    // the viewer gone.
    if (report_ && report_->viewer_ == this)
        report_->viewer_ = nullptr;
}

Report* Viewer::GetReport() const {
    return report_;
}

// Keeps the link one to one: the old report forgets this viewer, and a viewer that showed the new
// report forgets it, before both ends are joined. Any pages shown are dropped.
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

// Spool, sizes and cache go together, because cached pages are found by index alone and would
// otherwise pass for pages of the next job. A current_ of -1 stands for no page; callers refresh
// the scroll bars and the viewport themselves.
void Viewer::dropPages() {
    pages_.reset();
    sizes_.clear();
    sizes_.shrink_to_fit();
    cache_.clear();
    totalPages_ = 0;
    current_ = -1;
}

void Viewer::Clear() {
    ClearSearch();
    dropPages();
    updateScrollBars();
    setStatus(QString());
    viewport()->update();
}

void Viewer::startJob(const QPageLayout& layout) {
    ClearSearch();
    dropPages();
    pages_ = std::make_unique<PageSpool>();
    layout_ = layout;
    rendering_ = true;
    cancelRequested_ = false;
    // Without a timer, keepResponsive() handles events right after the first page.
    responsive_.reset();
    updateScrollBars();
    viewport()->update();
}

// Runs once per page as the report is laid out. A page is spooled and its size recorded before
// anything shows it, so that code called from here or from the event loop finds it complete.
// EAbort thrown from here stops the run that is delivering pages.
void Viewer::addPage(const Page& page) {
    if (cancelRequested_)
        throw EAbort();
    pages_->Add(page);
    sizes_.emplace_back(page.width, page.height);
    const int index = PageCount() - 1;
    // A search made while pages arrive goes on into the new ones. Appending keeps hits_ sorted by
    // page. The first hit found is shown; later ones only announce the new count, so the user's
    // view does not jump.
    if (!searchNeedle_.isEmpty()) {
        const std::size_t before = hits_.size();
        findIn(index, page, searchNeedle_);
        if (hits_.size() != before) {
            if (currentHit_ < 0)
                showHit(int(before));
            else
                emit SearchChange();
        }
    }
    setStatus(texts_.generating.arg(PageCount()));
    if (current_ < 0)
        showPage(0);
    keepResponsive();
}

// Handling events here re-enters the viewer: the user may turn pages, search or cancel before the
// next page is laid out. That is why the cancel flag is tested again afterwards. With pages taking
// 10 ms each, events are handled at about every fifth page.
void Viewer::keepResponsive() {
    if (!isVisible())
        return;
    // The first page is painted at once; afterwards now and then, so the
    // user can look through the pages laid out so far, or give up.
    if (responsive_ && responsive_->elapsed() < kResponsiveMs)
        return;
    if (!responsive_)
        responsive_ = std::make_unique<QElapsedTimer>();
    QCoreApplication::processEvents(QEventLoop::AllEvents, kResponsiveMs);
    // Started after the events, so the time spent on them does not count toward the next interval.
    responsive_->start();
    if (cancelRequested_)
        throw EAbort();
}

// Only raises a flag; addPage() or keepResponsive() turns it into EAbort on the run's own call
// path.
void Viewer::CancelGeneration() {
    if (rendering_)
        cancelRequested_ = true;
}

void Viewer::pageCountKnown(int pages) {
    totalPages_ = pages;
    // Pages already in memory get the count here; those read later receive it from totalPages_ in
    // pageAt().
    for (auto& cached : cache_)
        cached.second->pageCount = pages;
    // Texts showing the page count are wider now: hits found in them move.
    if (!searchText_.isEmpty()) {
        const int hit = currentHit_;
        const std::size_t count = hits_.size();
        hits_.clear();
        for (int p = 0; p < PageCount(); ++p)
            findIn(p, pageAt(p), searchNeedle_);
        // The same number of hits is taken to mean the same hits, so the current one stays.
        // Otherwise the first hit becomes current, or -1 if there is none.
        currentHit_ = hits_.size() == count ? hit : (hits_.empty() ? -1 : 0);
        emit SearchChange();
    }
    viewport()->update();
    emit PagesRedrawn();
}

// Leaves the generating state first, so that status updates work normally again. A failed or
// cancelled job keeps no pages.
void Viewer::endJob(bool ok) {
    rendering_ = false;
    responsive_.reset();
    if (!ok) {
        const bool cancelled = cancelRequested_;
        ClearSearch();
        dropPages();
        viewport()->update();
        updateScrollBars();
        // Set after ClearSearch(), whose own status update would otherwise replace this message.
        setStatus(cancelled ? texts_.cancelled : texts_.failed);
        emit PageChange();
        return;
    }
    cancelRequested_ = false;
    updateStatus();
}

// Returns a page from a small cache ordered from least to most recently used, reading it from the
// spool if absent. The reference lasts only until the page is evicted, which the sixth other page
// read after it brings about; don't keep it across further calls.
const Page& Viewer::pageAt(int index) const {
    auto hit = std::find_if(cache_.begin(), cache_.end(),
                            [index](const CachedPage& c) { return c.first == index; });
    if (hit == cache_.end()) {
        std::unique_ptr<Page> page;
        if (cache_.size() >= kCachedPages) {
            // The evicted Page object is reused for the next read. The entry is added only after
            // Read() returns, so a read that throws leaves no half-filled page under this index.
            page = std::move(cache_.front().second);
            cache_.erase(cache_.begin());
        } else {
            page = std::make_unique<Page>();
        }
        pages_->Read(index, totalPages_, *page);
        cache_.emplace_back(index, std::move(page));
    } else {
        // Moves the page found to the back: with pages 3, 4, 5 cached, asking for 4 leaves 3, 5,
        // 4.
        std::rotate(hit, hit + 1, cache_.end());
    }
    return *cache_.back().second;
}

// Signals only a real change of text, so callers may set the status as often as they like.
void Viewer::setStatus(const QString& status) {
    if (status == status_)
        return;
    status_ = status;
    emit StatusChange();
}

void Viewer::SetStatusTexts(const StatusTexts& texts) {
    texts_ = texts;
    if (rendering_)
        setStatus(texts_.generating.arg(PageCount()));
    else
        updateStatus();
}

// Picks the first text that applies: a search without hits, the current hit if its page is the one
// shown, no pages, then the plain page position. Turning away from the hit's page thus brings back
// the page position.
void Viewer::updateStatus() {
    if (!searchText_.isEmpty() && hits_.empty() && PageCount() > 0) {
        setStatus(texts_.searchNone.arg(searchText_));
        return;
    }
    if (currentHit_ >= 0 && hits_[currentHit_].page == current_) {
        setStatus(texts_.searchHit.arg(current_ + 1).arg(currentHit_ + 1).arg(hits_.size()));
        return;
    }
    if (PageCount() == 0)
        setStatus(texts_.noPages);
    else
        setStatus(texts_.pageOf.arg(current_ + 1).arg(PageCount()));
}

// All page changes end here. Out-of-range requests are clamped: with 10 pages, GotoPage(99) shows
// the last, and PriorPage() on the first stays there. PageChange is emitted even if the page stays
// the same.
void Viewer::showPage(int index) {
    if (PageCount() == 0)
        return;
    index = std::clamp(index, 0, PageCount() - 1);
    const bool changed = index != current_;
    current_ = index;
    // A new page starts at its top; the horizontal position is kept.
    if (changed)
        verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    // During generation the status keeps showing the progress text.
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
    showPage(PageCount() - 1);
}
void Viewer::GotoPage(int absolutePageNo) {
    showPage(absolutePageNo - 1);
}

void Viewer::SetZoomSetting(ZoomSetting setting) {
    zoomSetting_ = setting;
    updateScrollBars();
    viewport()->update();
}

// Also switches to percentage mode, so the value takes effect at once.
void Viewer::SetZoomPercentage(int percentage) {
    zoomPercentage_ = std::clamp(percentage, 1, 1000);
    zoomSetting_ = zsPercentage;
    updateScrollBars();
    viewport()->update();
}

// Pages may differ in size, so the shown page's own size counts; with no page, the layout's sheet
// stands in.
QSize Viewer::pageDots() const {
    if (current_ >= 0)
        return sizes_[static_cast<std::size_t>(current_)];
    const QSizeF mm = layout_.fullRect(QPageLayout::Millimeter).size();
    return QSize(MmToDots(mm.width()), MmToDots(mm.height()));
}

// Returns viewport pixels per page dot. The fit modes leave the dead space free on both sides: a
// viewport 860 wide and a page of 1600 dots give (860 - 60) / 1600 = 0.5.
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
    // A viewport narrower than the two margins would make the fit zero or negative.
    return std::max(s, 0.01);
}

QSize Viewer::PageSizePixels() const {
    const QSize dots = pageDots();
    const double s = scale();
    return QSize(qRound(dots.width() * s), qRound(dots.height() * s));
}

// Must run after any change of page, zoom or viewport size. A page 800 high in a viewport of 600
// gives 860 of content and a maximum of 260; content that fits gives 0.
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
    // A page narrower than the viewport is centred: 400 in 1000 starts at 300. The horizontal
    // range is 0 then, so no scroll offset is lost.
    if (contentWidth < client.width())
        left = (client.width() - page.width()) / 2;
    const int top = kDeadSpace - verticalScrollBar()->value();
    const QRect pageRect(left, top, page.width(), page.height());
    painter.fillRect(pageRect.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(pageRect, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(pageRect.adjusted(0, 0, -1, -1));
    // Keeps page content and hit marks from spilling over the edge; the shadow lies outside it and
    // is drawn before.
    painter.setClipRect(pageRect);
    const double s = scale();
    renderer_->Paint(painter, pageAt(current_), s, pageRect.topLeft());

    // Search hits of this page: all of them marked, the current one stronger.
    auto first = std::lower_bound(hits_.begin(), hits_.end(), current_,
                                  [](const SearchHit& h, int page) { return h.page < page; });
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (auto it = first; it != hits_.end() && it->page == current_; ++it) {
        // Hits are stored in page dots, so the same scale and origin as the page place them at any
        // zoom. The minimum width of 2 keeps a very narrow hit visible.
        const QRectF r(pageRect.left() + it->dots.x() * s, pageRect.top() + it->dots.y() * s,
                       std::max(2.0, it->dots.width() * s), it->dots.height() * s);
        const bool isCurrent = (it - hits_.begin()) == currentHit_;
        painter.fillRect(r, isCurrent ? QColor(255, 140, 0, 120) : QColor(255, 230, 0, 110));
        if (isCurrent) {
            painter.setPen(QPen(QColor(220, 90, 0), 1));
            painter.drawRect(r.adjusted(-1, -1, 1, 1));
        }
    }
}

// Answered from the recorded sizes without reading the spool. An index out of range gives an empty
// size, which the thumbnail pane takes as a sign to use its default shape.
QSize Viewer::PageDots(int index) const {
    if (index < 0 || index >= PageCount())
        return {};
    return sizes_[static_cast<std::size_t>(index)];
}

// Shares pageAt() with the main view, so painting many pages from outside also pushes pages out of
// the cache.
void Viewer::PaintPage(QPainter& painter, int index, double scale, QPointF origin) const {
    if (index < 0 || index >= PageCount())
        return;
    renderer_->Paint(painter, pageAt(index), scale, origin);
}

// ---------------------------------------------------------------- search

void Viewer::ClearSearch() {
    // Noted before clearing, so that a viewer without a search emits no signal and does not
    // repaint.
    const bool had = !searchText_.isEmpty() || !hits_.empty();
    searchText_.clear();
    searchNeedle_.clear();
    hits_.clear();
    currentHit_ = -1;
    if (!had)
        return;
    viewport()->update();
    if (!rendering_)
        updateStatus();
    emit SearchChange();
}

// Appends the hits of one page, so callers must go through pages in ascending order to keep hits_
// sorted. The needle must already be folded and not empty: an empty one would match without ever
// moving on. Each item is searched by itself, so a text split over two items is not found.
void Viewer::findIn(int index, const Page& page, const QString& needle) {
    if (!page.styles)
        return;
    std::vector<int> origin;
    Measure& measure = Measure::Instance();
    for (const auto& line : page.TextLines()) {
        for (const Item* item : line) {
            const QString printed = page.PrintedText(*item);
            const QString folded = foldForSearch(printed, origin);
            qsizetype at = folded.indexOf(needle);
            if (at < 0)
                continue;
            const Font& font = page.styles->FontAt(item->style);
            const double full = measure.Width(font, printed);
            // Left edge of the printed text inside its item. For x 100, width 200 and a text 150
            // wide, it is 150 when right-aligned and 125 when centred.
            double base = item->x;
            if (item->align == static_cast<int>(Alignment::Right))
                base = item->x + item->w - full;
            else if (item->align == static_cast<int>(Alignment::Center))
                base = item->x + (item->w - full) / 2;
            // Continues behind each match, so hits do not overlap: "aa" in "aaaa" is found at 0
            // and 2.
            for (; at >= 0; at = folded.indexOf(needle, at + needle.size())) {
                const int begin = origin[at];
                // Takes the source character of the match's last folded character and steps past
                // it, so a ligature matched in part is marked as a whole.
                const int end = origin[at + needle.size() - 1] + 1;
                const double x0 = base + measure.Width(font, QStringView(printed).left(begin));
                const double x1 = base + measure.Width(font, QStringView(printed).left(end));
                hits_.push_back({index, QRect(int(x0), item->y, int(x1 - x0 + 0.5), item->h)});
            }
        }
    }
}

// Searches all pages present and shows the first hit from the current page on, or the very first
// if none follows. Blank text clears the search. Other text keeps its outer spaces, as they are
// part of the match.
int Viewer::Find(const QString& text) {
    std::vector<int> origin;
    const QString needle = foldForSearch(text, origin);
    if (needle.trimmed().isEmpty()) {
        ClearSearch();
        return 0;
    }
    // The typed text serves the status line; the folded one is kept for pages that arrive later.
    searchText_ = text;
    searchNeedle_ = needle;
    hits_.clear();
    currentHit_ = -1;
    for (int p = 0; p < PageCount(); ++p)
        findIn(p, pageAt(p), needle);
    if (hits_.empty()) {
        viewport()->update();
        updateStatus();
        emit SearchChange();
        return 0;
    }
    auto from = std::lower_bound(hits_.begin(), hits_.end(), std::max(current_, 0),
                                 [](const SearchHit& h, int page) { return h.page < page; });
    showHit(from == hits_.end() ? 0 : int(from - hits_.begin()));
    return int(hits_.size());
}

bool Viewer::FindNext() {
    if (hits_.empty())
        return false;
    // From a page the user went to since, the first hit from there on.
    if (currentHit_ < 0 || hits_[currentHit_].page != current_) {
        // Finds the first hit on the shown page or after it. With hits on pages 1, 4, 4, 7 and
        // page 3 shown, this is index 1; past page 7 it wraps to index 0.
        auto from = std::upper_bound(hits_.begin(), hits_.end(), current_ - 1,
                                     [](int page, const SearchHit& h) { return page < h.page; });
        showHit(from == hits_.end() ? 0 : int(from - hits_.begin()));
        return true;
    }
    showHit((currentHit_ + 1) % int(hits_.size()));
    return true;
}

bool Viewer::FindPrevious() {
    if (hits_.empty())
        return false;
    const int n = int(hits_.size());
    if (currentHit_ < 0 || hits_[currentHit_].page != current_) {
        // The last hit before the end of the page shown.
        auto to = std::upper_bound(hits_.begin(), hits_.end(), current_,
                                   [](int page, const SearchHit& h) { return page < h.page; });
        // With hits on pages 1, 4, 4, 7 and page 4 shown, the bound is index 3, so index 2 is
        // chosen. On page 0 nothing precedes, and it wraps to the last hit.
        showHit(to == hits_.begin() ? n - 1 : int(to - hits_.begin()) - 1);
        return true;
    }
    // Adding n keeps the operand from going negative: from hit 0 of 4, (0 + 4 - 1) % 4 is 3.
    showHit((currentHit_ + n - 1) % n);
    return true;
}

// Expects a valid index into hits_. The current hit is set before the page changes, because
// showPage() may already write the status from it. The scale is taken afterwards, since the new
// page may have another size.
void Viewer::showHit(int index) {
    currentHit_ = index;
    const SearchHit& hit = hits_[index];
    if (hit.page != current_)
        showPage(hit.page);
    // Scrolled so that the hit is in view, a third down the client area when
    // it has to move.
    const double s = scale();
    const int top = kDeadSpace + int(hit.dots.y() * s);
    const int bottom = kDeadSpace + int(hit.dots.bottom() * s);
    QScrollBar* v = verticalScrollBar();
    // For a viewport 600 high, a hit at 900 scrolls to 700 and so appears 200 below the upper
    // edge. A hit already in view moves nothing.
    if (top < v->value() || bottom > v->value() + viewport()->height())
        v->setValue(top - viewport()->height() / 3);
    QScrollBar* h = horizontalScrollBar();
    const int left = kDeadSpace + int(hit.dots.x() * s);
    const int right = kDeadSpace + int(hit.dots.right() * s);
    // With a maximum of 0 the page may be centred, where these left and right positions would not
    // apply.
    if (h->maximum() > 0 && (left < h->value() || right > h->value() + viewport()->width()))
        h->setValue(left - viewport()->width() / 3);
    viewport()->update();
    updateStatus();
    emit SearchChange();
}

// Guards output that needs the complete set of pages. The argument is the verb phrase that
// completes the message.
void Viewer::refuseWhileGenerating(const QString& what) const {
    if (rendering_)
        throw EReportError(
            QStringLiteral("O relatório ainda está sendo gerado: aguarde para %1.").arg(what));
}

// Replays the spooled pages into a PDF device one by one, so a long report never has to be in
// memory as a whole. The page count follows the last page and comes before EndJob().
void Viewer::SavePdf(const QString& fileName) {
    refuseWhileGenerating(QStringLiteral("gravá-lo"));
    if (PageCount() == 0)
        throw EReportError(QStringLiteral("Não há páginas para gravar."));
    PdfDevice device(fileName);
    device.StartJob(layout_);
    try {
        for (int p = 0; p < PageCount(); ++p)
            device.ReceivePage(pageAt(p));
        device.PageCountKnown(PageCount());
        device.EndJob();
    } catch (...) {
        // Tells the device the job is off before the error goes on to the caller.
        device.CancelJob();
        throw;
    }
}

bool Viewer::Print() {
    refuseWhileGenerating(QStringLiteral("imprimi-lo"));
    // An empty viewer with a report runs it to the screen first. The count is tested again below,
    // as the run may leave no pages.
    if (PageCount() == 0 && report_) {
        report_->SetDeviceType(QString::fromLatin1(dtScreen));
        report_->PrintToDevices();
    }
    if (PageCount() == 0)
        throw EReportError(QStringLiteral("Não há páginas para imprimir."));
    PrintOptions options;
    // Declining the dialog returns false before a printer device exists.
    if (!PrintDialog::Ask(options, current_ + 1, PageCount()))
        return false;
    PrinterDevice device(options.printerName);
    device.SetOutputFileName(options.outputFileName);
    device.SetCopies(options.copies);
    device.SetPageRange(options.fromPage, options.toPage);
    device.StartJob(layout_);
    try {
        // Hands over all pages; the chosen range was given to the device beforehand, by page
        // number.
        for (int p = 0; p < PageCount(); ++p)
            device.ReceivePage(pageAt(p));
        device.EndJob();
    } catch (...) {
        device.CancelJob();
        throw;
    }
    return true;
}

} // namespace report
