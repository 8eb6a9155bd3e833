#pragma once

// Shows the pages of a report on the screen, one at a time.
//
//   report::Viewer* viewer = new report::Viewer(this);
//   viewer->SetReport(&rep);       // rep's "Screen" device now fills this viewer
//   rep.SetDeviceType("Screen");
//   rep.PrintToDevices();          // pages arrive; the first one shows at once
//   viewer->GotoPage(3);
//
// Pages are kept as display lists and drawn at the zoom in force whenever the
// viewer paints: no page is held as an image.

#include <QAbstractScrollArea>
#include <QPageLayout>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QScrollBar;

namespace report {

class Device;
class Page;
class PageRenderer;
class Report;

// One scroll bar of the viewer's scroll box. Range is the whole extent being
// scrolled, never less than the client size, so Position runs from 0 to
// Range minus the client size: when it equals that, the end is reached.
class ScrollBar {
public:
    int Position() const;
    void SetPosition(int position); // clamped to what the range allows
    int Range() const;
    int Increment() const;
    void SetIncrement(int increment);

private:
    friend class Viewer;
    QScrollBar* bar_ = nullptr;
};

class ScrollBox {
public:
    ScrollBar& VertScrollBar() { return vert_; }
    ScrollBar& HorzScrollBar() { return horz_; }
    int ClientHeight() const;
    int ClientWidth() const;

private:
    friend class Viewer;
    ScrollBar vert_;
    ScrollBar horz_;
    QWidget* client_ = nullptr;
};

enum ZoomSetting {
    zsPageWidth,  // the page's width fills the viewer
    zsWholePage,  // the whole page is visible
    zsPercentage, // ZoomPercentage of the page's real size
};

class Viewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    Report* GetReport() const;
    void SetReport(Report* report);

    // Navigation; out-of-range page numbers go to the first or the last page.
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void GotoPage(int absolutePageNo);
    // 1-based number of the page shown, 0 when there is none.
    int AbsolutePageNo() const { return current_ + 1; }
    int PageCount() const { return static_cast<int>(pages_.size()); }

    // "Gerando página 4...", "Página 3 de 12".
    const QString& Status() const { return status_; }

    ZoomSetting GetZoomSetting() const { return zoomSetting_; }
    void SetZoomSetting(ZoomSetting setting);
    int ZoomPercentage() const { return zoomPercentage_; }
    // Switches to zsPercentage.
    void SetZoomPercentage(int percentage);
    // Size of the page as drawn now, in pixels.
    QSize PageSizePixels() const;

    ScrollBox& GetScrollBox() { return scrollBox_; }

    // Prints the pages shown (rendering them first if needed) after asking with
    // the print dialog. Returns false when the user cancels.
    bool Print();

    // Drops the pages.
    void Clear();

    // Writes the pages shown, as they are, to a PDF file through the PDF
    // device (the file appears only when complete). Fails with EReportError
    // when there are no pages or the file cannot be written.
    void SavePdf(const QString& fileName);

    // Draws page `index` (0-based) with its top left corner at `origin`,
    // `scale` device pixels per dot; nothing for a page that does not exist.
    void PaintPage(QPainter& painter, int index, double scale, QPointF origin = {}) const;
    // Size of a page in dots (1/1200 inch).
    QSize PageDots(int index) const;

    // Text search over every page, ignoring letter case and accents ("acao"
    // finds "AÇÃO"). Hits are ordered page by page in reading order.
    struct SearchHit {
        int page = 0; // 0-based
        QRect dots;   // the matched text on the page, in dots
    };
    // Finds every hit of `text` and goes to the first one on or after the
    // page shown (wrapping to the start). Returns the number of hits; an empty
    // text clears the search.
    int Find(const QString& text);
    // The next or previous hit, wrapping around the report; false when
    // there is none.
    bool FindNext();
    bool FindPrevious();
    void ClearSearch();
    // The status texts of the search: a hit on the page shown ("Página %1: %2
    // de %3": page, hit, hits) and no hit at all ("Nenhuma ocorrência de
    // \"%1\"."), for a window that translates them.
    void SetSearchTexts(const QString& hit, const QString& none);
    const QString& SearchText() const { return searchText_; }
    const std::vector<SearchHit>& SearchHits() const { return hits_; }
    // 0-based index of the current hit, -1 without one.
    int CurrentHit() const { return currentHit_; }

signals:
    void PageChange();
    void StatusChange();
    // The search's hits or its current hit changed.
    void SearchChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class Report;
    friend class ScreenDevice;
    std::unique_ptr<Device> screenDevice();
    void startJob(const QPageLayout& layout);
    void addPage(const Page& page);
    void endJob(bool ok);
    void setStatus(const QString& status);
    void showPage(int index);
    double scale() const;
    QSize pageDots() const;
    void updateScrollBars();
    void updateStatus();
    void showHit(int index);

    QPointer<Report> report_;
    std::vector<std::unique_ptr<Page>> pages_;
    QPageLayout layout_;
    int current_ = -1;
    ZoomSetting zoomSetting_ = zsPageWidth;
    int zoomPercentage_ = 100;
    QString status_;
    ScrollBox scrollBox_;
    std::unique_ptr<PageRenderer> renderer_;
    bool rendering_ = false;
    QString searchText_;
    std::vector<SearchHit> hits_;
    int currentHit_ = -1;
    QString searchHitFormat_ = QStringLiteral("Página %1: %2 de %3");
    QString searchNoneFormat_ = QStringLiteral("Nenhuma ocorrência de \"%1\".");
};

} // namespace report
