/*
 * Draws a report viewer's pages as a scrollable column of small pictures and turns clicks into
 * page changes. Everything rests on equal cells: the scroll range, the hit test and the paint loop
 * each convert between page number and vertical position by cell height alone. Viewer signals
 * drive it: a changed page count resets the range, a page change scrolls its cell into view, and
 * redrawn pages empty the pixmap cache. Painting fills that cache on demand by asking the viewer
 * to render a page.
 */
#include "report/Thumbnails.h"

#include "report/Viewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace report {

namespace {
constexpr int kMargin = 8;  // around every thumbnail
constexpr int kLabel = 14;  // the page number under it
constexpr int kWidth = 150; // of the pane
} // namespace

ThumbnailPane::ThumbnailPane(Viewer* viewer, QWidget* parent)
    : QAbstractScrollArea(parent), viewer_(viewer), cache_(120) {
    setObjectName(QStringLiteral("ThumbnailPane"));
    setFixedWidth(kWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    // The viewer's status changes with every page that arrives and every page
    // it shows: enough to follow both.
    connect(viewer, &Viewer::StatusChange, this, &ThumbnailPane::pagesChanged);
    connect(viewer, &Viewer::PageChange, this, &ThumbnailPane::pageChanged);
    // The page count is unchanged in this case, so pagesChanged() would return early and leave
    // outdated pixmaps in the cache.
    connect(viewer, &Viewer::PagesRedrawn, this, [this] {
        cache_.clear();
        drawn_ = 0;
        viewport()->update();
    });
}

ThumbnailPane::~ThumbnailPane() = default;

// Page 0 sets the proportions for all cells. With no page yet the fallback is 210 x 297: a
// viewport 150 wide leaves 134, and 134 * 297 / 210 gives a height of 189.
QSize ThumbnailPane::thumbSize() const {
    const int width = viewport()->width() - 2 * kMargin;
    QSize dots = viewer_ ? viewer_->PageDots(0) : QSize();
    if (dots.isEmpty())
        dots = QSize(210, 297);
    return QSize(width, std::max(1, width * dots.height() / dots.width()));
}

int ThumbnailPane::cellHeight() const {
    return thumbSize().height() + 2 * kMargin + kLabel;
}

QRect ThumbnailPane::ThumbnailRect(int page) const {
    const QSize size = thumbSize();
    return QRect(QPoint(kMargin, page * cellHeight() + kMargin - verticalScrollBar()->value()),
                 size);
}

int ThumbnailPane::PageAt(const QPoint& point) const {
    // Division truncates toward zero, so a point slightly above the first cell also yields page 0;
    // the rectangle test below then rejects it, as it does the gaps between cells.
    const int page = (point.y() + verticalScrollBar()->value()) / cellHeight();
    if (page < 0 || page >= pageCount_ ||
        !ThumbnailRect(page).adjusted(-4, -4, 4, 4).contains(point))
        return -1;
    return page;
}

void ThumbnailPane::updateRange() {
    const int content = pageCount_ * cellHeight();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void ThumbnailPane::pagesChanged() {
    const int count = viewer_ ? viewer_->PageCount() : 0;
    if (count == pageCount_)
        return;
    // Growth keeps the pixmaps, since pages are appended and the earlier ones stay as they were. A
    // smaller count means another set of pages.
    if (count < pageCount_ || pageCount_ == 0) {
        cache_.clear();
        drawn_ = 0;
    }
    pageCount_ = count;
    updateRange();
    viewport()->update();
}

void ThumbnailPane::pageChanged() {
    // The range has to cover a newly arrived page before the bar can scroll to it.
    pagesChanged();
    if (!viewer_)
        return;
    // The current page's thumbnail is kept in view.
    const int page = viewer_->AbsolutePageNo() - 1;
    if (page >= 0) {
        const int top = page * cellHeight();
        QScrollBar* bar = verticalScrollBar();
        if (top < bar->value() || top + cellHeight() > bar->value() + viewport()->height())
            bar->setValue(top - (viewport()->height() - cellHeight()) / 2);
    }
    viewport()->update();
}

void ThumbnailPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The viewport width decides the thumbnail size, so pixmaps made for the old width no longer
    // fit.
    cache_.clear();
    updateRange();
}

void ThumbnailPane::scrollContentsBy(int, int) {
    viewport()->update();
}

void ThumbnailPane::paintEvent(QPaintEvent* event) {
    if (!viewer_ || pageCount_ == 0)
        return;
    QPainter painter(viewport());
    const int cell = cellHeight();
    const int offset = verticalScrollBar()->value();
    // Only cells touching the exposed rectangle are visited. With cells of 219, offset 438 and an
    // exposed top of 0, the loop starts at page 2.
    const int first = std::max(0, (event->rect().top() + offset) / cell);
    const int last = std::min(pageCount_ - 1, (event->rect().bottom() + offset) / cell);
    const int current = viewer_->AbsolutePageNo() - 1;
    const QSize size = thumbSize();
    for (int page = first; page <= last; ++page) {
        const QRect rect = ThumbnailRect(page);
        QPixmap* pixmap = cache_.object(page);
        if (!pixmap) {
            pixmap = new QPixmap(size * devicePixelRatioF());
            pixmap->setDevicePixelRatio(devicePixelRatioF());
            pixmap->fill(Qt::white);
            QPainter p(pixmap);
            const QSize dots = viewer_->PageDots(page);
            viewer_->PaintPage(p, page, double(size.width()) / std::max(1, dots.width()));
            p.end();
            ++drawn_;
            // The cache owns the pixmap from here on. At the default cost of 1 against a limit of
            // 120, the new entry is not the one evicted, so the pointer stays valid for the
            // drawing below.
            cache_.insert(page, pixmap);
        }
        // Filled before the pixmap is drawn, so what remains visible is a 5 pixel frame and the
        // background of the label.
        if (page == current)
            painter.fillRect(rect.adjusted(-5, -5, 5, 5 + kLabel),
                             palette().color(QPalette::Highlight));
        painter.drawPixmap(rect.topLeft(), *pixmap);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.setPen(page == current ? palette().color(QPalette::HighlightedText)
                                       : palette().color(QPalette::BrightText));
        painter.drawText(QRect(rect.left(), rect.bottom() + 2, rect.width(), kLabel),
                         Qt::AlignCenter, QString::number(page + 1));
    }
}

void ThumbnailPane::mousePressEvent(QMouseEvent* event) {
    const int page = PageAt(event->position().toPoint());
    if (page >= 0 && viewer_ && event->button() == Qt::LeftButton)
        viewer_->GotoPage(page + 1);
    QAbstractScrollArea::mousePressEvent(event);
}

} // namespace report
