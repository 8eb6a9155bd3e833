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
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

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

signals:
    void PageChange();
    void StatusChange();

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
};

} // namespace report
