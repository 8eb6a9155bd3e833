#pragma once

// A narrow column of small pages beside a viewer: the page shown is marked, a
// click shows that page in the viewer.
//
//   auto* pane = new report::ThumbnailPane(viewer, this);
//
// Only the thumbnails in view are drawn, each once as it first scrolls into
// view (kept in a small cache afterwards), so a report of thousands of pages
// costs nothing until its thumbnails are looked at.

#include <QAbstractScrollArea>
#include <QCache>
#include <QPixmap>
#include <QPointer>

namespace report {

class Viewer;

class ThumbnailPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailPane(Viewer* viewer, QWidget* parent = nullptr);
    ~ThumbnailPane() override;

    // 0-based page of the thumbnail at a point of the viewport, -1 for none.
    int PageAt(const QPoint& point) const;
    // Where a page's thumbnail is, in viewport coordinates.
    QRect ThumbnailRect(int page) const;
    // How many thumbnails have been drawn since the pages arrived or last
    // changed (a page drawn again after leaving the cache counts again).
    int DrawnCount() const { return drawn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void pagesChanged();
    void pageChanged();
    int cellHeight() const;
    QSize thumbSize() const;
    void updateRange();

    QPointer<Viewer> viewer_;
    int pageCount_ = 0;
    int drawn_ = 0;
    QCache<int, QPixmap> cache_;
};

} // namespace report
