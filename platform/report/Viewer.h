#pragma once

// Shows the pages of a report on the screen, one at a time.
//
//   report::Viewer* viewer = new report::Viewer(this);
//   viewer->SetReport(&rep);       // rep's "Screen" device now fills this viewer
//   rep.SetDeviceType("Screen");
//   rep.PrintToDevices();          // pages arrive; the first one shows at once
//   viewer->GotoPage(3);
//
// Pages are kept as display lists in a file on disk, read back when they are
// shown and drawn at the zoom in force whenever the viewer paints: a report of
// thousands of pages holds only a handful of them in memory, and none as an
// image.
//
// While a shown viewer receives pages it keeps the application responsive: the
// first page shows as soon as it is laid out, and the user may look through
// the pages laid out so far while the rest follow ("Gerando página 40...").
// CancelGeneration stops the run at its next page (as a silent abort).

#include <QAbstractScrollArea>
#include <QPageLayout>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QElapsedTimer;
class QPainter;
class QScrollBar;

namespace report {

class Device;
class Page;
class PageSpool;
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
    int PageCount() const { return static_cast<int>(sizes_.size()); }

    // "Gerando página 4...", "Página 3 de 12".
    const QString& Status() const { return status_; }
    // The texts of the status line, for a window that translates them.
    struct StatusTexts {
        QString generating = QStringLiteral("Gerando página %1...");
        QString pageOf = QStringLiteral("Página %1 de %2");
        QString noPages = QStringLiteral("Nenhuma página.");
        QString failed = QStringLiteral("O relatório não pôde ser gerado.");
        QString cancelled = QStringLiteral("Geração do relatório cancelada.");
        QString searchHit = QStringLiteral("Página %1: %2 de %3"); // page, hit, hits
        QString searchNone = QStringLiteral("Nenhuma ocorrência de \"%1\".");
    };
    void SetStatusTexts(const StatusTexts& texts);
    const StatusTexts& GetStatusTexts() const { return texts_; }

    // Whether pages are still arriving.
    bool Generating() const { return rendering_; }
    // Stops the run that is filling this viewer at its next page: the run
    // ends with EAbort and the viewer is left empty.
    void CancelGeneration();

    ZoomSetting GetZoomSetting() const { return zoomSetting_; }
    void SetZoomSetting(ZoomSetting setting);
    int ZoomPercentage() const { return zoomPercentage_; }
    // Switches to zsPercentage.
    void SetZoomPercentage(int percentage);
    // Size of the page as drawn now, in pixels.
    QSize PageSizePixels() const;

    ScrollBox& GetScrollBox() { return scrollBox_; }

    // Prints the pages shown (rendering them first if needed) after asking with
    // the print dialog. Returns false when the user cancels. Fails with
    // EReportError while pages are still arriving.
    bool Print();

    // Drops the pages.
    void Clear();

    // Writes the pages shown, as they are, to a PDF file through the PDF
    // device (the file appears only when complete). Fails with EReportError
    // when there are no pages, pages are still arriving or the file cannot be
    // written.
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
    const QString& SearchText() const { return searchText_; }
    const std::vector<SearchHit>& SearchHits() const { return hits_; }
    // 0-based index of the current hit, -1 without one.
    int CurrentHit() const { return currentHit_; }

signals:
    void PageChange();
    void StatusChange();
    // The search's hits or its current hit changed.
    void SearchChange();
    // Pages already shown look different now (the page count became known):
    // whatever was drawn from them is stale.
    void PagesRedrawn();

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
    void pageCountKnown(int pages);
    void endJob(bool ok);
    void keepResponsive();
    void setStatus(const QString& status);
    void showPage(int index);
    const Page& pageAt(int index) const;
    void dropPages();
    double scale() const;
    QSize pageDots() const;
    void updateScrollBars();
    void updateStatus();
    void findIn(int index, const Page& page, const QString& needle);
    void showHit(int index);
    void refuseWhileGenerating(const QString& what) const;

    QPointer<Report> report_;
    // The pages: display lists on disk, their sizes here, the last few read
    // back in a small cache (most recently used last).
    std::unique_ptr<PageSpool> pages_;
    std::vector<QSize> sizes_;
    using CachedPage = std::pair<int, std::unique_ptr<Page>>;
    mutable std::vector<CachedPage> cache_;
    int totalPages_ = 0; // the run's page count, 0 until known
    QPageLayout layout_;
    int current_ = -1;
    ZoomSetting zoomSetting_ = zsPageWidth;
    int zoomPercentage_ = 100;
    QString status_;
    StatusTexts texts_;
    ScrollBox scrollBox_;
    std::unique_ptr<PageRenderer> renderer_;
    bool rendering_ = false;
    bool cancelRequested_ = false;
    std::unique_ptr<QElapsedTimer> responsive_; // since events were last processed
    QString searchText_;
    QString searchNeedle_; // folded
    std::vector<SearchHit> hits_;
    int currentHit_ = -1;
};

} // namespace report
