#pragma once

// Finished pages as compact display lists: what the engine produces and the
// devices draw. Coordinates are dots of 1/1200 inch from the top left corner of
// the paper.

#include "report/Report.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace report {

inline constexpr int kDotsPerInch = 1200;

inline int ToDots(double inches) {
    return static_cast<int>(inches * kDotsPerInch + (inches < 0 ? -0.5 : 0.5));
}
inline int MmToDots(double mm) {
    return ToDots(mm / 25.4);
}
inline int PointsToDots(double points) {
    return ToDots(points / 72.0);
}

struct Paint {
    QColor pen;
    int penWidth = 0; // dots; 0: no pen
    QColor brush;     // invalid: no fill
    bool operator==(const Paint&) const = default;
};

// Fonts and paints of one run; pages refer to them by index.
class Styles {
public:
    int FontIndex(const Font& font);
    int PaintIndex(const Paint& paint);
    const Font& FontAt(int index) const { return fonts_[index]; }
    const Paint& PaintAt(int index) const { return paints_[index]; }
    int FontCount() const { return static_cast<int>(fonts_.size()); }

private:
    std::vector<Font> fonts_;
    std::vector<Paint> paints_;
};

// Stands, in a text, for the run's page count where it was not yet known when
// the page was laid out (a Unicode noncharacter: never part of real text).
inline constexpr char16_t kPageCountMark = u'\uFDD0';

struct Item {
    enum Kind : std::uint8_t { Text, Line, Rect, Picture };
    std::uint8_t kind = Text;
    std::uint8_t align : 7 = 0;     // Alignment, for texts
    std::uint8_t pageCount : 1 = 0; // the text holds kPageCountMark
    std::uint16_t style = 0;        // font (texts) or paint (lines, rectangles)
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    std::uint32_t text = 0; // texts: offset in Page::text; pictures: index
    std::uint32_t length = 0;
};

class Page {
public:
    int number = 0;
    int width = 0, height = 0; // dots
    std::vector<Item> items;
    QString text;
    std::vector<QImage> pictures;
    std::shared_ptr<const Styles> styles;
    // The run's page count, for texts that show it and were laid out before
    // it was known (Item::pageCount); 0 while unknown.
    int pageCount = 0;
    bool hasPageCountMarks = false;

    // The text as laid out; a late page count is still its mark.
    QStringView TextOf(const Item& item) const {
        return QStringView(text).mid(item.text, item.length);
    }
    // The text as it prints: the mark replaced by the page count.
    QString PrintedText(const Item& item) const;
    // The texts of the page in reading order: lines top to bottom, items of a
    // line left to right. With `emptyCells`, a text that prints nothing stays
    // in a line that prints others (a value keeps its column).
    std::vector<std::vector<const Item*>> TextLines(bool emptyCells = false) const;
};

// Pages kept on disk: until a device may draw them (when they wait for the
// page count), or for a viewer that shows any of them at any time. The display
// lists go to a temporary file, with only where each page starts kept in
// memory; the pictures stay in memory once each (the logo of every page is one
// picture). Failures writing or reading the file are EReportError.
class PageSpool {
public:
    PageSpool();
    ~PageSpool();
    PageSpool(const PageSpool&) = delete;
    PageSpool& operator=(const PageSpool&) = delete;

    void Add(const Page& page);
    int Count() const { return count_; }
    // Reads page `index` (0-based) back into `page`, with the page count set.
    // Pages may still be added afterwards.
    void Read(int index, int pageCount, Page& page);
    // Hands the pages back in their order, with the page count set; the spool
    // is empty afterwards.
    void Replay(int pageCount, const std::function<void(const Page&)>& receive);
    void Clear();

private:
    void write(const void* data, qint64 bytes);
    void read(void* data, qint64 bytes);
    void readPage(int pageCount, Page& page);
    void seekForReading(qint64 offset);

    std::unique_ptr<QFile> file_;
    std::vector<QImage> pictures_;
    QHash<qint64, int> pictureIndex_; // by QImage::cacheKey
    std::vector<std::shared_ptr<const Styles>> styles_;
    std::vector<qint64> offsets_; // where each page starts in the file
    qint64 end_ = 0;              // where the next page goes
    bool reading_ = false;        // the file position is not at end_
    int count_ = 0;
};

// How a font prints: the family of the name (Arial falls back to the
// metric-compatible Liberation Sans), without hinting so that widths scale
// exactly from measuring to any device.
QFont ToQFont(const Font& font);

// Width and line metrics of fonts at 1200 dots per inch, cached.
class Measure {
public:
    Measure();
    ~Measure();
    static Measure& Instance();
    double Width(const Font& font, QStringView text);
    double LineSpacing(const Font& font);
    // Splits a text into the lines it prints as in the given width: at line
    // breaks and, between words, where the next word would not fit.
    QStringList Wrap(const Font& font, const QString& text, double width);

private:
    struct Entry;
    Entry& entryFor(const Font& font);
    std::vector<std::pair<Font, std::unique_ptr<Entry>>> entries_;
};

// Draws a page. `scale` is device pixels per dot; fonts take the device's own
// resolution into account.
class PageRenderer {
public:
    PageRenderer();
    ~PageRenderer();
    void Paint(QPainter& painter, const Page& page, double scale, QPointF origin = {});

private:
    struct FontSlot;
    const Styles* styles_ = nullptr;
    double scale_ = 0;
    int dpi_ = 0;
    std::vector<std::unique_ptr<FontSlot>> fonts_;
};

} // namespace report
