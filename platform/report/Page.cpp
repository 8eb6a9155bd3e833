#include "report/Page_p.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTemporaryFile>
#include <algorithm>

namespace report {

int Styles::FontIndex(const Font& font) {
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return static_cast<int>(i);
    if (fonts_.size() >= 0xFFFF)
        throw EReportError(QStringLiteral("Relatório com fontes demais."));
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size() - 1);
}

int Styles::PaintIndex(const Paint& paint) {
    for (std::size_t i = 0; i < paints_.size(); ++i)
        if (paints_[i] == paint)
            return static_cast<int>(i);
    if (paints_.size() >= 0xFFFF)
        throw EReportError(QStringLiteral("Relatório com estilos de linha demais."));
    paints_.push_back(paint);
    return static_cast<int>(paints_.size() - 1);
}

std::vector<std::vector<const Item*>> Page::TextLines(bool emptyCells) const {
    std::vector<const Item*> texts;
    for (const Item& item : items)
        if (item.kind == Item::Text && (item.length > 0 || emptyCells))
            texts.push_back(&item);
    std::stable_sort(texts.begin(), texts.end(), [](const Item* a, const Item* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    std::vector<std::vector<const Item*>> lines;
    int top = 0, bottom = 0;
    for (const Item* item : texts) {
        const int centre = item->y + item->h / 2;
        if (lines.empty() || centre >= bottom || centre < top) {
            lines.emplace_back();
            top = item->y;
            bottom = item->y + std::max(item->h, 1);
        }
        lines.back().push_back(item);
    }
    for (auto& line : lines)
        std::stable_sort(line.begin(), line.end(),
                         [](const Item* a, const Item* b) { return a->x < b->x; });
    if (emptyCells)
        std::erase_if(lines, [](const std::vector<const Item*>& line) {
            return std::all_of(line.begin(), line.end(),
                               [](const Item* item) { return item->length == 0; });
        });
    return lines;
}

QString Page::PrintedText(const Item& item) const {
    QString s = TextOf(item).toString();
    if (item.pageCount)
        s.replace(QChar(kPageCountMark), pageCount > 0 ? QString::number(pageCount) : QString());
    return s;
}

// ---------------------------------------------------------------- spool

namespace {

struct SpooledPage {
    std::int32_t number, width, height, styles;
    std::int32_t items, textLength, pictures, hasMarks;
};

} // namespace

PageSpool::PageSpool() = default;
PageSpool::~PageSpool() = default;

void PageSpool::write(const void* data, qint64 bytes) {
    if (bytes > 0 && file_->write(static_cast<const char*>(data), bytes) != bytes)
        throw EReportError(QStringLiteral("Não foi possível guardar as páginas do relatório em "
                                          "arquivo temporário: %1")
                               .arg(file_->errorString()));
}

void PageSpool::read(void* data, qint64 bytes) {
    if (bytes > 0 && file_->read(static_cast<char*>(data), bytes) != bytes)
        throw EReportError(QStringLiteral("Não foi possível ler as páginas do relatório do "
                                          "arquivo temporário: %1")
                               .arg(file_->errorString()));
}

void PageSpool::Add(const Page& page) {
    if (file_ && reading_) {
        // The last call read a page back: writing goes on at the end.
        if (!file_->seek(end_))
            throw EReportError(QStringLiteral("Não foi possível guardar as páginas do relatório "
                                              "em arquivo temporário: %1")
                                   .arg(file_->errorString()));
        reading_ = false;
    }
    if (!file_) {
        auto file = std::make_unique<QTemporaryFile>();
        if (!file->open())
            throw EReportError(QStringLiteral("Não foi possível criar um arquivo temporário para "
                                              "as páginas do relatório: %1")
                                   .arg(file->errorString()));
        file_ = std::move(file);
    }
    int styles = -1;
    for (std::size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == page.styles)
            styles = static_cast<int>(i);
    if (styles < 0) {
        styles_.push_back(page.styles);
        styles = static_cast<int>(styles_.size() - 1);
    }
    const SpooledPage head{page.number,
                           page.width,
                           page.height,
                           styles,
                           static_cast<std::int32_t>(page.items.size()),
                           static_cast<std::int32_t>(page.text.size()),
                           static_cast<std::int32_t>(page.pictures.size()),
                           page.hasPageCountMarks ? 1 : 0};
    write(&head, sizeof head);
    write(page.items.data(), static_cast<qint64>(page.items.size() * sizeof(Item)));
    write(page.text.constData(), page.text.size() * qint64(sizeof(QChar)));
    for (const QImage& picture : page.pictures) {
        auto it = pictureIndex_.constFind(picture.cacheKey());
        std::int32_t index = 0;
        if (it != pictureIndex_.constEnd()) {
            index = *it;
        } else {
            index = static_cast<std::int32_t>(pictures_.size());
            pictures_.push_back(picture);
            pictureIndex_.insert(picture.cacheKey(), index);
        }
        write(&index, sizeof index);
    }
    offsets_.push_back(end_);
    end_ = file_->pos();
    ++count_;
}

void PageSpool::readPage(int pageCount, Page& page) {
    SpooledPage head{};
    read(&head, sizeof head);
    page.number = head.number;
    page.width = head.width;
    page.height = head.height;
    page.styles = styles_.at(static_cast<std::size_t>(head.styles));
    page.pageCount = pageCount;
    page.hasPageCountMarks = head.hasMarks != 0;
    page.items.resize(static_cast<std::size_t>(head.items));
    read(page.items.data(), qint64(head.items) * qint64(sizeof(Item)));
    page.text.resize(head.textLength);
    read(page.text.data(), qint64(head.textLength) * qint64(sizeof(QChar)));
    page.pictures.clear();
    for (int i = 0; i < head.pictures; ++i) {
        std::int32_t index = 0;
        read(&index, sizeof index);
        page.pictures.push_back(pictures_.at(static_cast<std::size_t>(index)));
    }
}

void PageSpool::seekForReading(qint64 offset) {
    if (!file_->flush() || !file_->seek(offset))
        throw EReportError(QStringLiteral("Não foi possível ler as páginas do relatório do "
                                          "arquivo temporário: %1")
                               .arg(file_->errorString()));
    reading_ = true;
}

void PageSpool::Read(int index, int pageCount, Page& page) {
    if (index < 0 || index >= count_)
        throw EReportError(QStringLiteral("Página %1 inexistente.").arg(index + 1));
    seekForReading(offsets_[static_cast<std::size_t>(index)]);
    readPage(pageCount, page);
}

void PageSpool::Replay(int pageCount, const std::function<void(const Page&)>& receive) {
    if (!file_ || count_ == 0)
        return;
    seekForReading(0);
    Page page;
    for (int n = 0; n < count_; ++n) {
        readPage(pageCount, page);
        receive(page);
    }
    Clear();
}

void PageSpool::Clear() {
    file_.reset();
    pictures_.clear();
    pictureIndex_.clear();
    styles_.clear();
    offsets_.clear();
    offsets_.shrink_to_fit();
    end_ = 0;
    reading_ = false;
    count_ = 0;
}

QFont ToQFont(const Font& font) {
    // Qt's font cache keeps the family names it is given, and it outlives a
    // library the host unloads; a name written as a literal in that library
    // would point into its unmapped image. So the cache gets a copy of its own.
    QFont f(QString(font.name.constData(), font.name.size()));
    f.setPointSizeF(font.size > 0 ? font.size : 1);
    f.setBold(font.style & Font::Bold);
    f.setItalic(font.style & Font::Italic);
    f.setUnderline(font.style & Font::Underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

namespace {

// A paint device that only reports a resolution, for measuring fonts as they
// print at 1200 dots per inch.
class ReferenceDevice final : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 10000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 10000 * 254 / 12000;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kDotsPerInch;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            break;
        }
        return 0;
    }
};

ReferenceDevice& referenceDevice() {
    static ReferenceDevice device;
    return device;
}

} // namespace

struct Measure::Entry {
    explicit Entry(const Font& f) : metrics(ToQFont(f), &referenceDevice()) {}
    QFontMetricsF metrics;
};

Measure::Measure() = default;
Measure::~Measure() = default;

Measure& Measure::Instance() {
    static Measure measure;
    return measure;
}

Measure::Entry& Measure::entryFor(const Font& font) {
    for (auto& [f, entry] : entries_)
        if (f == font)
            return *entry;
    entries_.emplace_back(font, std::make_unique<Entry>(font));
    return *entries_.back().second;
}

double Measure::Width(const Font& font, QStringView text) {
    return entryFor(font).metrics.horizontalAdvance(text.toString());
}

double Measure::LineSpacing(const Font& font) {
    return entryFor(font).metrics.lineSpacing();
}

QStringList Measure::Wrap(const Font& font, const QString& text, double width) {
    const QFontMetricsF& fm = entryFor(font).metrics;
    QStringList lines;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (width <= 0 || fm.horizontalAdvance(paragraph) <= width) {
            lines.append(paragraph);
            continue;
        }
        // Greedy: take words while they fit; a word wider than the line is cut
        // between characters.
        int start = 0;
        const int n = static_cast<int>(paragraph.size());
        while (start < n) {
            // A wrapped line never starts with the blanks that separated it.
            while (start < n && paragraph[start] == QLatin1Char(' '))
                ++start;
            if (start >= n)
                break;
            int lastBreak = -1; // end of the last word that fits
            int i = start;
            int end = start;
            while (i < n) {
                int wordEnd = i;
                while (wordEnd < n && paragraph[wordEnd] != QLatin1Char(' '))
                    ++wordEnd;
                if (fm.horizontalAdvance(paragraph.mid(start, wordEnd - start)) > width)
                    break;
                lastBreak = wordEnd;
                end = wordEnd;
                i = wordEnd;
                while (i < n && paragraph[i] == QLatin1Char(' '))
                    ++i;
            }
            if (lastBreak <= start) {
                // Not even one word fits: as many characters as fit, at least one.
                end = start + 1;
                while (end < n && paragraph[end] != QLatin1Char(' ') &&
                       fm.horizontalAdvance(paragraph.mid(start, end + 1 - start)) <= width)
                    ++end;
                lines.append(paragraph.mid(start, end - start));
                start = end;
            } else {
                lines.append(paragraph.mid(start, end - start));
                start = i;
            }
        }
    }
    return lines;
}

struct PageRenderer::FontSlot {
    QFont font;
    QFontMetricsF metrics;
    double ascent;
    explicit FontSlot(QFont f, QPaintDevice* device)
        : font(std::move(f)), metrics(font, device), ascent(metrics.ascent()) {}
};

PageRenderer::PageRenderer() = default;
PageRenderer::~PageRenderer() = default;

void PageRenderer::Paint(QPainter& painter, const Page& page, double scale, QPointF origin) {
    const Styles* styles = page.styles.get();
    QPaintDevice* device = painter.device();
    const int dpi = device->logicalDpiY();
    if (styles != styles_ || scale != scale_ || dpi != dpi_) {
        fonts_.clear();
        styles_ = styles;
        scale_ = scale;
        dpi_ = dpi;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, scale < 1);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Logos stay sharp in PDF files: no lossy JPEG for pictures.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    int currentFont = -1;
    QRgb currentColor = 0;
    bool colorSet = false;
    for (const Item& item : page.items) {
        const double x = origin.x() + item.x * scale;
        const double y = origin.y() + item.y * scale;
        const double w = item.w * scale;
        const double h = item.h * scale;
        switch (item.kind) {
        case Item::Text: {
            if (item.length == 0 || !styles)
                break;
            const int index = item.style;
            if (index >= static_cast<int>(fonts_.size()))
                fonts_.resize(styles->FontCount());
            if (!fonts_[index]) {
                QFont f = ToQFont(styles->FontAt(index));
                // Points on this device, for the size the font has in dots.
                f.setPointSizeF(f.pointSizeF() * scale * kDotsPerInch / dpi);
                fonts_[index] = std::make_unique<FontSlot>(f, device);
            }
            const FontSlot& slot = *fonts_[index];
            if (currentFont != index) {
                painter.setFont(slot.font);
                currentFont = index;
            }
            const QRgb color = styles->FontAt(index).color.rgba();
            if (!colorSet || color != currentColor) {
                painter.setPen(QColor::fromRgba(color));
                currentColor = color;
                colorSet = true;
            }
            // The page's text buffer outlives the call: no copy needed.
            const QStringView view = page.TextOf(item);
            const QString s = item.pageCount ? page.PrintedText(item)
                                             : QString::fromRawData(view.data(), view.size());
            double tx = x;
            if (item.align != static_cast<int>(Alignment::Left)) {
                const double advance = slot.metrics.horizontalAdvance(s);
                tx = item.align == static_cast<int>(Alignment::Right) ? x + w - advance
                                                                      : x + (w - advance) / 2;
            }
            painter.drawText(QPointF(tx, y + slot.ascent), s);
            break;
        }
        case Item::Line: {
            if (!styles)
                break;
            const report::Paint& p = styles->PaintAt(item.style);
            QPen pen(p.pen, std::max(p.penWidth * scale, scale < 1 ? 1.0 : 0.0));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(x, y), QPointF(x + w, y + h));
            colorSet = false;
            break;
        }
        case Item::Rect: {
            if (!styles)
                break;
            const report::Paint& p = styles->PaintAt(item.style);
            const QRectF r(x, y, w, h);
            if (p.brush.isValid())
                painter.fillRect(r, p.brush);
            if (p.penWidth > 0) {
                QPen pen(p.pen, p.penWidth * scale);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                const double inset = p.penWidth * scale / 2;
                painter.drawRect(r.adjusted(inset, inset, -inset, -inset));
                colorSet = false;
            }
            break;
        }
        case Item::Picture: {
            if (item.text < page.pictures.size())
                painter.drawImage(QRectF(x, y, w, h), page.pictures[item.text]);
            break;
        }
        }
    }
    painter.restore();
}

} // namespace report
