#include "core/FormatSettings.h"
#include "core/Progress.h"
#include "report/Devices.h"
#include "report/Engine_p.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Which kind of value a display format is written for.
enum class FormatKind { Number, DateTime };

FormatKind classify(const QString& format) {
    bool dateLetters = false;
    QChar quote;
    for (QChar ch : format) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            continue;
        }
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#'))
            return FormatKind::Number;
        switch (ch.toLower().unicode()) {
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 'n':
        case 's':
        case 'z':
        case 'c':
        case 't':
            dateLetters = true;
            break;
        default:
            break;
        }
    }
    return dateLetters ? FormatKind::DateTime : FormatKind::Number;
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDateTime(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

QDateTime toDateTime(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC);
    default:
        return v.toDateTime();
    }
}

// A number written with the module's decimal separator or with a dot.
bool textToNumber(const QString& text, double& value) {
    if (TryStrToFloat(text, value))
        return true;
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

Engine::Engine(Report& report, Device* device, int totalPages, QDateTime printTime,
               std::shared_ptr<Styles> styles)
    : report_(report), device_(device), counting_(device == nullptr), totalPages_(totalPages),
      printTime_(std::move(printTime)), styles_(std::move(styles)), measure_(Measure::Instance()) {
    const QPageLayout layout = report_.PrinterSetup().ToPageLayout();
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    pageWidth_ = MmToDots(paper.width());
    pageHeight_ = MmToDots(paper.height());
    const PageSetup& setup = report_.PrinterSetup();
    marginLeft_ = MmToDots(setup.marginLeft);
    marginTop_ = MmToDots(setup.marginTop);
    marginRight_ = MmToDots(setup.marginRight);
    marginBottom_ = MmToDots(setup.marginBottom);
}

Engine::~Engine() = default;

int Engine::Run() {
    rows_.clear();
    pageNo_ = 0;
    // The statement behind a pipeline may have other columns than at the last
    // run: fields are looked up again.
    forgetFields(report_);
    held_.clear();
    open_.clear();
    startPage();
    runBody(report_, marginLeft_, pageWidth_ - marginLeft_ - marginRight_);
    // Headers that nothing followed still print.
    const std::vector<Held> held = std::move(held_);
    held_.clear();
    for (const Held& h : held)
        placeBlock(h.block, &h.outline);
    endPage();
    return pageNo_;
}

Engine::Scratch& Engine::scratch() {
    while (static_cast<int>(scratch_.size()) <= depth_)
        scratch_.push_back(std::make_unique<Scratch>());
    return *scratch_[depth_];
}

// ---------------------------------------------------------------- pages

void Engine::startPage() {
    ++pageNo_;
    if (!counting_) {
        page_ = std::make_unique<Page>();
        page_->number = pageNo_;
        page_->width = pageWidth_;
        page_->height = pageHeight_;
        page_->styles = styles_;
    }
    Band& footer = report_.PageFooter();
    const int footerHeight = footer.Visible() ? std::max(0, ToDots(footer.Height())) : 0;
    footerTop_ = pageHeight_ - marginBottom_ - footerHeight;
    y_ = marginTop_;
    printPageBand(report_.PageHeader(), y_);
    bodyTop_ = y_;
    bodyBottom_ = footerTop_;
    if (bodyBottom_ - bodyTop_ <= 0)
        throw EReportError(QStringLiteral("O cabeçalho e o rodapé de página não deixam espaço para "
                                          "o corpo do relatório."));
    if (!open_.empty() && !reprinting_) {
        // The headers of the groups this page continues, outermost first; the
        // body starts below them, so what follows never moves on for them.
        reprinting_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{reprinting_};
        const std::vector<Open> open = open_;
        for (const Open& o : open)
            printBand(o.group->Header(), o.x0, o.width);
        bodyTop_ = y_;
    }
}

void Engine::endPage() {
    const int saved = y_;
    y_ = footerTop_;
    printPageBand(report_.PageFooter(), footerTop_);
    y_ = saved;
    if (!counting_) {
        device_->ReceivePage(*page_);
        page_.reset();
    }
    // A page is where a run may stop: a cancel ends it here. Counting pages
    // first is no layout the user sees, but may be cancelled as well.
    core::Progress::Tick(core::ProgressStage::Layout, counting_ ? 0 : 1);
}

void Engine::newPage() {
    endPage();
    startPage();
}

// Page header and footer: at their place, never moved to another page.
void Engine::printPageBand(Band& band, int y) {
    if (band.BeforePrint)
        band.BeforePrint();
    if (!band.Visible())
        return;
    Scratch& s = scratch();
    ++depth_;
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } guard{depth_};
    const int height =
        place(band.Components(), band.Stretch(), ToDots(band.Height()), s.placements);
    s.block.Clear();
    const auto& components = band.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!s.placements[i].visible)
            continue;
        if (components[i]->ComponentKind() == Component::Kind::SubReport)
            throw EReportError(QStringLiteral("O sub-relatório \"%1\" não pode ficar no cabeçalho "
                                              "ou rodapé de página.")
                                   .arg(components[i]->Name()));
        emitComponent(*components[i], s.placements[i], marginLeft_, 0, s.block);
    }
    for (const Item& item : s.block.items)
        if (band.Stretch() || item.y < height)
            append(s.block, item, y, 0);
    y_ = y + height;
}

void Engine::placeOrHold(const Block& b, Group* group) {
    if (reprinting_) {
        placeBlock(b);
        return;
    }
    if (group) {
        QStringList outline;
        if (group->Outline && !counting_)
            outline = group->Outline();
        if (group->KeepHeaderWithNext()) {
            held_.push_back({b, std::move(outline)});
            return;
        }
        placeBlock(b, &outline);
        return;
    }
    if (!held_.empty()) {
        const int need = std::max(b.advance, b.extent);
        if (need <= 0 && b.items.empty())
            return; // nothing to keep the headers with yet
        // The held headers and this block move to the next page together
        // when they do not fit here.
        int total = 0, reach = 0;
        for (const Held& h : held_) {
            reach = std::max(reach, total + std::max(h.block.advance, h.block.extent));
            total += h.block.advance;
        }
        reach = std::max(reach, total + need);
        if (y_ + reach > bodyBottom_ && y_ > bodyTop_)
            newPage();
        const std::vector<Held> held = std::move(held_);
        held_.clear();
        for (const Held& h : held)
            placeBlock(h.block, &h.outline);
    }
    placeBlock(b);
}

// Puts a laid-out block at the current position, moving it to the next page
// when it does not fit, and splitting it when it is taller than a whole page.
void Engine::placeBlock(const Block& b, const QStringList* outline) {
    const int need = std::max(b.advance, b.extent);
    if (need <= 0 && b.items.empty())
        return;
    if (y_ + need > bodyBottom_ && y_ > bodyTop_)
        newPage();
    if (outline && !outline->isEmpty() && device_)
        device_->AddOutline({*outline, pageNo_, y_});
    if (y_ + need <= bodyBottom_) {
        for (const Item& item : b.items)
            append(b, item, y_, 0);
        y_ += b.advance;
        return;
    }
    std::vector<char> placed(b.items.size(), 0);
    int offset = 0;
    for (;;) {
        const int cut = offset + std::max(bodyBottom_ - y_, 1);
        if (need <= cut) {
            for (std::size_t i = 0; i < b.items.size(); ++i)
                if (!placed[i])
                    append(b, b.items[i], y_ - offset, 0);
            y_ += std::max(0, b.advance - offset);
            return;
        }
        // Cut above the first item that would cross the page's end; what lies
        // below the cut continues on the next page.
        int next = cut;
        for (std::size_t i = 0; i < b.items.size(); ++i)
            if (!placed[i] && b.items[i].y + b.items[i].h > cut)
                next = std::min(next, b.items[i].y);
        const bool forced = next <= offset; // an item taller than a page: cut it
        if (forced)
            next = cut;
        for (std::size_t i = 0; i < b.items.size(); ++i) {
            if (!placed[i] && b.items[i].y < next) {
                append(b, b.items[i], y_ - offset, forced ? y_ - offset + cut : 0);
                placed[i] = 1;
            }
        }
        newPage();
        offset = next;
    }
}

void Engine::append(const Block& block, const Item& source, int dy, int clipBottom) {
    if (counting_)
        return;
    Item item = source;
    item.y += dy;
    if (clipBottom > 0 && item.kind != Item::Text && item.y + item.h > clipBottom)
        item.h = std::max(0, clipBottom - item.y);
    if (item.kind == Item::Text) {
        item.text = static_cast<std::uint32_t>(page_->text.size());
        page_->text.append(QStringView(block.text).mid(source.text, source.length));
        if (item.pageCount)
            page_->hasPageCountMarks = true;
    } else if (item.kind == Item::Picture) {
        item.text = static_cast<std::uint32_t>(page_->pictures.size());
        page_->pictures.push_back(block.pictures[source.text]);
    }
    page_->items.push_back(item);
}

// ---------------------------------------------------------------- bodies

void Engine::collectSums(Container& container, Body& body) {
    for (const auto& c : container.Components()) {
        if (auto* sum = dynamic_cast<RunningSum*>(c.get())) {
            int level = -1;
            for (int g = 0; g < body.report->GroupCount(); ++g)
                if (&body.report->Groups(g) == sum->ResetGroup())
                    level = g;
            sum->value_ = 0;
            body.sums.push_back(sum);
            body.sumLevels.push_back(level);
        } else if (auto* region = dynamic_cast<Region*>(c.get())) {
            collectSums(*region, body);
        }
    }
}

void Engine::forgetFields(CustomReport& report) {
    for (Band* band : report.AllBands())
        forgetFields(*band);
}

void Engine::forgetFields(const Container& container) {
    for (const auto& c : container.Components()) {
        if (auto* data = dynamic_cast<DataComponent*>(c.get()))
            data->resolvedFor_ = nullptr;
        else if (auto* region = dynamic_cast<Region*>(c.get()))
            forgetFields(*region);
        else if (auto* sub = dynamic_cast<SubReport*>(c.get()))
            forgetFields(sub->Report());
    }
}

void Engine::addToSums(Body& body, int row) {
    for (RunningSum* sum : body.sums) {
        if (sum->DataField().isEmpty())
            continue;
        Pipeline* p = nullptr;
        const int field = fieldIndex(*sum, p);
        const QVariant v = p->Value(row, field);
        if (v.isNull())
            continue;
        double value = 0;
        if (isNumber(v))
            value = v.toDouble();
        else if (v.typeId() != QMetaType::QString || !textToNumber(v.toString(), value))
            throw EReportError(QStringLiteral("O componente \"%1\" soma o campo \"%2\", cujo valor "
                                              "\"%3\" não é um número.")
                                   .arg(sum->Name(), sum->DataField(), v.toString()));
        sum->value_ += value;
    }
}

void Engine::runBody(CustomReport& report, int x0, int width) {
    Body body;
    body.report = &report;
    body.pipeline = report.DataPipeline();
    if (body.pipeline)
        body.pipeline->Open();
    for (int g = 0; g < report.GroupCount(); ++g) {
        Group& group = report.Groups(g);
        int index = -1;
        if (body.pipeline && !group.BreakField().isEmpty()) {
            index = body.pipeline->FieldIndex(group.BreakField());
            if (index < 0)
                throw EReportError(
                    QStringLiteral("O grupo \"%1\" quebra pelo campo \"%2\", que o pipeline "
                                   "\"%3\" não tem.")
                        .arg(group.Name(), group.BreakField(), body.pipeline->UserName()));
        }
        body.breakFields.push_back(index);
    }
    for (Band* band : report.AllBands())
        collectSums(*band, body);

    Pipeline* p = body.pipeline;
    const int groups = report.GroupCount();
    // A child over the parent's own pipeline must give the parent its row back.
    const bool nested = p && walking_.contains(p);
    if (p)
        walking_.insert(p);
    const int parentRow = nested ? rows_.value(p) : 0;
    if (p)
        rows_[p] = 0;
    printBand(report.Title(), x0, width);
    if (!p) {
        for (int g = 0; g < groups; ++g)
            printBand(report.Groups(g).Header(), x0, width);
        printBand(report.Detail(), x0, width);
        for (int g = groups - 1; g >= 0; --g)
            printBand(report.Groups(g).Footer(), x0, width);
    } else if (p->HasRow(0)) {
        int level = 0; // outermost group that starts at this row
        for (int row = 0;; ++row) {
            rows_[p] = row;
            p->SetCurrentRow(row);
            for (int g = level; g < groups; ++g)
                printBand(report.Groups(g).Header(), x0, width, &report.Groups(g));
            addToSums(body, row);
            printBand(report.Detail(), x0, width);
            // From here a new page continues these groups.
            for (int g = level; g < groups; ++g) {
                if (!report.Groups(g).ReprintOnSubsequentPage())
                    continue;
                open_.push_back({&report, g, &report.Groups(g), x0, width});
            }
            const bool more = p->HasRow(row + 1);
            int next = groups;
            if (!more) {
                next = 0;
            } else {
                for (int g = 0; g < groups; ++g) {
                    const int f = body.breakFields[g];
                    if (f >= 0 && p->Value(row, f) != p->Value(row + 1, f)) {
                        next = g;
                        break;
                    }
                }
            }
            // The row is still current while the footers print.
            rows_[p] = row;
            p->SetCurrentRow(row);
            for (int g = groups - 1; g >= next; --g)
                printBand(report.Groups(g).Footer(), x0, width);
            // A group ends once all the footers of this break have printed: a
            // page they run onto still shows the headings they total.
            std::erase_if(open_,
                          [&](const Open& o) { return o.body == &report && o.level >= next; });
            for (std::size_t i = 0; i < body.sums.size(); ++i)
                if (body.sumLevels[i] >= next)
                    body.sums[i]->value_ = 0;
            if (!more)
                break;
            level = next;
        }
    }
    printBand(report.Summary(), x0, width);
    if (nested) {
        rows_[p] = parentRow;
        p->SetCurrentRow(parentRow);
    } else if (p) {
        walking_.remove(p);
    }
}

void Engine::printBand(Band& band, int x0, int width, Group* group) {
    if (band.BeforePrint)
        band.BeforePrint();
    if (!band.Visible())
        return;
    const auto& components = band.Components();
    bool hasSub = false;
    for (const auto& c : components)
        if (c->ComponentKind() == Component::Kind::SubReport && c->Visible())
            hasSub = true;
    const int design = std::max(0, ToDots(band.Height()));
    if (counting_ && !band.Stretch() && !hasSub && design <= bodyBottom_ - bodyTop_) {
        // Counting pages: a band of fixed height needs nothing laid out.
        if (design == 0)
            return;
        Block fixed;
        fixed.advance = fixed.extent = design;
        placeOrHold(fixed, group);
        return;
    }

    Scratch& s = scratch();
    ++depth_;
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } guard{depth_};
    const int height = place(components, band.Stretch(), design, s.placements);
    Block& b = s.block;
    auto finish = [&](int advance) {
        b.advance = std::max(0, advance);
        int extent = b.advance;
        if (band.Stretch() || hasSub) {
            for (const Item& item : b.items)
                extent = std::max(extent, item.y + item.h);
        } else {
            // A band of fixed height cuts what lies below it.
            std::erase_if(b.items, [&](const Item& item) { return item.y >= b.advance; });
        }
        b.extent = extent;
        placeOrHold(b, group);
    };

    if (!hasSub) {
        b.Clear();
        for (std::size_t i = 0; i < components.size(); ++i)
            if (s.placements[i].visible)
                emitComponent(*components[i], s.placements[i], x0, 0, b);
        finish(height);
        return;
    }

    // Sub-reports flow through the pages: the band prints in pieces, what lies
    // above a sub-report, the sub-report, then what lies below it.
    std::vector<std::size_t> subs;
    for (std::size_t i = 0; i < components.size(); ++i)
        if (s.placements[i].visible && components[i]->ComponentKind() == Component::Kind::SubReport)
            subs.push_back(i);
    std::stable_sort(subs.begin(), subs.end(), [&](std::size_t a, std::size_t c) {
        return s.placements[a].top < s.placements[c].top;
    });
    s.emitted.assign(components.size(), 0);
    int start = 0;
    for (std::size_t k : subs) {
        const Placement& sp = s.placements[k];
        const int subEnd = sp.top + sp.height;
        b.Clear();
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (s.emitted[i] || !s.placements[i].visible || i == k ||
                components[i]->ComponentKind() == Component::Kind::SubReport ||
                s.placements[i].top >= subEnd)
                continue;
            emitComponent(*components[i], s.placements[i], x0, -start, b);
            s.emitted[i] = 1;
        }
        finish(sp.top - start);
        auto* sub = static_cast<SubReport*>(components[k].get());
        const int left = ToDots(sub->Left());
        const int subWidth = sub->Width() > 0 ? ToDots(sub->Width()) : width - left;
        runBody(sub->Report(), x0 + left, std::max(0, subWidth));
        start = subEnd;
    }
    b.Clear();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (s.emitted[i] || !s.placements[i].visible ||
            components[i]->ComponentKind() == Component::Kind::SubReport)
            continue;
        emitComponent(*components[i], s.placements[i], x0, -start, b);
    }
    finish(height - start);
}

// ---------------------------------------------------------------- placing

int Engine::place(const std::vector<std::unique_ptr<Component>>& components, bool stretch,
                  int designHeight, std::vector<Placement>& out) {
    out.assign(components.size(), Placement());
    for (std::size_t i = 0; i < components.size(); ++i)
        resolve(components, stretch, out, i);
    if (!stretch || components.empty())
        return designHeight;
    int visibleBottom = 0;
    int designBottom = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Component& c = *components[i];
        designBottom = std::max(designBottom, ToDots(c.Top()) + ToDots(c.Height()));
        if (out[i].visible)
            visibleBottom = std::max(visibleBottom, out[i].top + out[i].height);
    }
    return std::max(0, designHeight + visibleBottom - designBottom);
}

void Engine::resolve(const std::vector<std::unique_ptr<Component>>& components, bool stretch,
                     std::vector<Placement>& out, std::size_t index) {
    Placement& p = out[index];
    if (p.state == 2)
        return;
    const Component& c = *components[index];
    if (p.state == 1)
        throw EReportError(QStringLiteral("O componente \"%1\" se desloca em relação a si mesmo "
                                          "(ShiftRelativeTo em círculo).")
                               .arg(c.Name()));
    p.state = 1;
    int top = ToDots(c.Top());
    if (const Component* anchor = c.ShiftRelativeTo()) {
        for (std::size_t j = 0; j < components.size(); ++j) {
            if (components[j].get() != anchor)
                continue;
            resolve(components, stretch, out, j);
            const int gap = top - (ToDots(anchor->Top()) + ToDots(anchor->Height()));
            top = out[j].top + out[j].height + gap;
            break;
        }
    }
    Placement& q = out[index]; // out is not resized, the reference stays valid
    q.top = top;
    q.visible = c.Visible();
    q.height = q.visible ? measureHeight(c, stretch, q) : 0;
    q.state = 2;
}

int Engine::measureHeight(const Component& c, bool stretch, Placement& p) {
    const int design = std::max(0, ToDots(c.Height()));
    switch (c.ComponentKind()) {
    case Component::Kind::Memo:
    case Component::Kind::DBMemo: {
        const bool memoStretch = c.ComponentKind() == Component::Kind::Memo
                                     ? static_cast<const Memo&>(c).Stretch()
                                     : static_cast<const DBMemo&>(c).Stretch();
        if (!stretch || !memoStretch)
            return design;
        const auto& t = static_cast<const TextComponent&>(c);
        const QString text = c.ComponentKind() == Component::Kind::Memo
                                 ? static_cast<const Memo&>(c).Text()
                                 : fieldText(static_cast<const DataComponent&>(c));
        p.lines =
            text.isEmpty() ? QStringList() : measure_.Wrap(t.GetFont(), text, ToDots(c.Width()));
        const int lineHeight = static_cast<int>(std::ceil(measure_.LineSpacing(t.GetFont())));
        return std::max(design, static_cast<int>(p.lines.size()) * lineHeight);
    }
    case Component::Kind::Region: {
        const auto& region = static_cast<const Region&>(c);
        std::vector<Placement> inner;
        return place(region.Components(), region.Stretch(), design, inner);
    }
    default:
        return design;
    }
}

// ---------------------------------------------------------------- items

int Engine::fontIndex(const TextComponent& c) {
    auto it = fontCache_.constFind(&c);
    if (it != fontCache_.constEnd() && styles_->FontAt(*it) == c.GetFont())
        return *it;
    const int index = styles_->FontIndex(c.GetFont());
    fontCache_.insert(&c, index);
    return index;
}

int Engine::paintIndex(const Paint& paint) {
    return styles_->PaintIndex(paint);
}

void Engine::emitText(Block& block, const TextComponent& c, const QString& text, int x, int y,
                      int w, int h) {
    Item item;
    item.kind = Item::Text;
    item.align = static_cast<std::uint8_t>(c.GetAlignment());
    item.x = x;
    item.y = y;
    item.w = w;
    item.h = h;
    if (!counting_) {
        item.style = static_cast<std::uint16_t>(fontIndex(c));
        item.text = static_cast<std::uint32_t>(block.text.size());
        item.length = static_cast<std::uint32_t>(text.size());
        block.text.append(text);
    }
    block.items.push_back(item);
}

// The longest start of `text` that fits `width` dots with "…" after it; the
// text itself when it fits.
QString Engine::cutToWidth(const Font& font, const QString& text, int width) {
    if (measure_.Width(font, text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    qsizetype fits = 0, over = text.size();
    while (over - fits > 1) { // a start of `fits` characters fits, of `over` does not
        const qsizetype mid = (fits + over) / 2;
        if (measure_.Width(font, QStringView(text).left(mid).toString() + ellipsis) <= width)
            fits = mid;
        else
            over = mid;
    }
    return fits == 0 ? QString() : text.left(fits) + ellipsis;
}

void Engine::emitComponent(const Component& c, const Placement& p, int x0, int y0, Block& block) {
    const int x = x0 + ToDots(c.Left());
    const int y = y0 + p.top;
    const int w = std::max(0, ToDots(c.Width()));
    const int h = p.height;
    switch (c.ComponentKind()) {
    case Component::Kind::Label:
    case Component::Kind::DBText:
    case Component::Kind::RunningSum:
    case Component::Kind::SystemVariable: {
        const auto& t = static_cast<const TextComponent&>(c);
        if (counting_) {
            emitText(block, t, QString(), x, y, w, h);
            break;
        }
        const QString text = textOf(c);
        if (c.ComponentKind() == Component::Kind::SystemVariable &&
            text.contains(QChar(kPageCountMark))) {
            // Its width is known only when the page count is: the whole box,
            // where the drawing aligns it as AutoSize would.
            emitText(block, t, text, x, y, w, h);
            block.items.back().pageCount = 1;
            break;
        }
        const QString shown = t.CutToBox() ? cutToWidth(t.GetFont(), text, w) : text;
        if (!t.AutoSize()) {
            emitText(block, t, shown, x, y, w, h);
            break;
        }
        const int width = static_cast<int>(std::ceil(measure_.Width(t.GetFont(), shown)));
        int left = x;
        if (t.GetAlignment() == Alignment::Right)
            left = x + w - width;
        else if (t.GetAlignment() == Alignment::Center)
            left = x + (w - width) / 2;
        emitText(block, t, shown, left, y, width, h);
        break;
    }
    case Component::Kind::Memo:
    case Component::Kind::DBMemo: {
        const auto& t = static_cast<const TextComponent&>(c);
        const int lineHeight = static_cast<int>(std::ceil(measure_.LineSpacing(t.GetFont())));
        QStringList lines = p.lines;
        if (lines.isEmpty()) {
            const QString text = c.ComponentKind() == Component::Kind::Memo
                                     ? static_cast<const Memo&>(c).Text()
                                     : fieldText(static_cast<const DataComponent&>(c));
            lines = text.isEmpty() ? QStringList() : measure_.Wrap(t.GetFont(), text, w);
        }
        for (int i = 0; i < lines.size(); ++i) {
            if ((i + 1) * lineHeight > h && i > 0)
                break; // a memo that does not stretch cuts its lines
            emitText(block, t, counting_ ? QString() : lines[i], x, y + i * lineHeight, w,
                     lineHeight);
        }
        if (lines.isEmpty()) // an empty value still has its place in its line
            emitText(block, t, QString(), x, y, w, std::min(lineHeight, h));
        break;
    }
    case Component::Kind::Line: {
        const auto& line = static_cast<const Line&>(c);
        const int weight = std::max(1, PointsToDots(line.Weight()));
        Item item;
        item.kind = Item::Line;
        switch (line.GetPosition()) {
        case Line::Position::Top:
            item.x = x, item.y = y + weight / 2, item.w = w, item.h = 0;
            break;
        case Line::Position::Bottom:
            item.x = x, item.y = y + h - weight / 2, item.w = w, item.h = 0;
            break;
        case Line::Position::Left:
            item.x = x + weight / 2, item.y = y, item.w = 0, item.h = h;
            break;
        case Line::Position::Right:
            item.x = x + w - weight / 2, item.y = y, item.w = 0, item.h = h;
            break;
        }
        if (!counting_)
            item.style = static_cast<std::uint16_t>(paintIndex({line.Color(), weight, QColor()}));
        block.items.push_back(item);
        break;
    }
    case Component::Kind::Shape: {
        const auto& shape = static_cast<const Shape&>(c);
        Item item;
        item.kind = Item::Rect;
        item.x = x, item.y = y, item.w = w, item.h = h;
        if (!counting_) {
            const int pen = shape.PenWidth() > 0 ? std::max(1, PointsToDots(shape.PenWidth())) : 0;
            item.style =
                static_cast<std::uint16_t>(paintIndex({shape.PenColor(), pen, shape.BrushColor()}));
        }
        block.items.push_back(item);
        break;
    }
    case Component::Kind::Image: {
        const auto& image = static_cast<const Image&>(c);
        if (image.Picture().isNull())
            break;
        Item item;
        item.kind = Item::Picture;
        item.x = x, item.y = y, item.w = w, item.h = h;
        if (!image.Stretch()) {
            const QImage& pic = image.Picture();
            const double dpm = pic.dotsPerMeterX() > 0 ? pic.dotsPerMeterX() : 96 / 0.0254;
            item.w = std::min(w, static_cast<int>(pic.width() / dpm / 0.0254 * kDotsPerInch));
            const double dpmY = pic.dotsPerMeterY() > 0 ? pic.dotsPerMeterY() : 96 / 0.0254;
            item.h = std::min(h, static_cast<int>(pic.height() / dpmY / 0.0254 * kDotsPerInch));
        }
        if (!counting_) {
            item.text = static_cast<std::uint32_t>(block.pictures.size());
            block.pictures.push_back(image.Picture());
        }
        block.items.push_back(item);
        break;
    }
    case Component::Kind::Region: {
        const auto& region = static_cast<const Region&>(c);
        std::vector<Placement> inner;
        place(region.Components(), region.Stretch(), std::max(0, ToDots(c.Height())), inner);
        const auto& children = region.Components();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!inner[i].visible)
                continue;
            if (children[i]->ComponentKind() == Component::Kind::SubReport)
                throw EReportError(
                    QStringLiteral("O sub-relatório \"%1\" não pode ficar dentro de uma região.")
                        .arg(children[i]->Name()));
            emitComponent(*children[i], inner[i], x, y, block);
        }
        break;
    }
    case Component::Kind::SubReport:
        break;
    }
}

// ---------------------------------------------------------------- texts

Pipeline* Engine::pipelineOf(const Component& c) const {
    if (c.ComponentKind() == Component::Kind::DBText ||
        c.ComponentKind() == Component::Kind::DBMemo ||
        c.ComponentKind() == Component::Kind::RunningSum)
        if (Pipeline* p = static_cast<const DataComponent&>(c).DataPipeline())
            return p;
    if (const Container* parent = c.Parent())
        if (const CustomReport* owner = parent->OwnerReport())
            return owner->DataPipeline();
    return nullptr;
}

int Engine::rowOf(const Pipeline* pipeline) const {
    return rows_.value(pipeline, 0);
}

int Engine::fieldIndex(const DataComponent& c, Pipeline*& pipeline) {
    pipeline = pipelineOf(c);
    if (!pipeline)
        throw EReportError(QStringLiteral("O componente \"%1\" lê o campo \"%2\", mas não tem "
                                          "pipeline de dados.")
                               .arg(c.Name(), c.DataField()));
    if (c.resolvedFor_ == pipeline)
        return c.fieldIndex_;
    const int index = pipeline->FieldIndex(c.DataField());
    if (index < 0)
        throw EReportError(QStringLiteral("O componente \"%1\" lê o campo \"%2\", que o pipeline "
                                          "\"%3\" não tem.")
                               .arg(c.Name(), c.DataField(), pipeline->UserName()));
    c.fieldIndex_ = index;
    c.resolvedFor_ = pipeline;
    return index;
}

QString Engine::fieldText(const DataComponent& c) {
    if (c.DataField().isEmpty())
        return {};
    Pipeline* p = nullptr;
    const int field = fieldIndex(c, p);
    const int row = rowOf(p);
    if (!rows_.contains(p)) {
        // A pipeline the report does not walk: its first row.
        p->Open();
        rows_.insert(p, 0);
    }
    if (!p->HasRow(row))
        return {};
    if (c.DisplayFormat().isEmpty())
        return p->DisplayText(row, field);
    return formatValue(c, p->Value(row, field));
}

QString Engine::formatValue(const DataComponent& c, const QVariant& v) {
    if (v.isNull())
        return {};
    const QString& format = c.DisplayFormat();
    const FormatKind kind = classify(format);
    if (isNumber(v) && kind == FormatKind::Number)
        return FormatFloat(format, v.toDouble());
    if (isDateTime(v) && kind == FormatKind::DateTime)
        return FormatDateTime(format, toDateTime(v));
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (text.isEmpty())
            return text;
        double number = 0;
        if (kind == FormatKind::Number && textToNumber(text, number))
            return FormatFloat(format, number);
        if (kind == FormatKind::DateTime) {
            try {
                return FormatDateTime(format, StrToDateTime(text));
            } catch (const EConvertError&) {
            }
        }
    }
    throw EReportError(QStringLiteral("O formato de exibição \"%1\" do componente \"%2\" não se "
                                      "aplica ao valor \"%3\" do campo \"%4\".")
                           .arg(format, c.Name(), v.toString(), c.DataField()));
}

QString Engine::textOf(const Component& c) {
    switch (c.ComponentKind()) {
    case Component::Kind::Label:
        return static_cast<const Label&>(c).Caption();
    case Component::Kind::DBText:
        return fieldText(static_cast<const DataComponent&>(c));
    case Component::Kind::RunningSum: {
        const auto& sum = static_cast<const RunningSum&>(c);
        if (sum.DisplayFormat().isEmpty())
            return FloatToStr(sum.Value());
        if (classify(sum.DisplayFormat()) != FormatKind::Number)
            throw EReportError(QStringLiteral("O formato de exibição \"%1\" do componente \"%2\" "
                                              "não se aplica a uma soma.")
                                   .arg(sum.DisplayFormat(), sum.Name()));
        return FormatFloat(sum.DisplayFormat(), sum.Value());
    }
    case Component::Kind::SystemVariable: {
        const auto& var = static_cast<const SystemVariable&>(c);
        const QString& format = var.DisplayFormat();
        const QString total = totalPages_ > 0    ? QString::number(totalPages_)
                              : totalPages_ == 0 ? QString(QChar(kPageCountMark))
                                                 : QString();
        switch (var.GetVarType()) {
        case SystemVariable::VarType::PrintDateTime:
            return format.isEmpty() ? DateTimeToStr(printTime_)
                                    : FormatDateTime(format, printTime_);
        case SystemVariable::VarType::Date:
            return format.isEmpty() ? DateToStr(printTime_.date())
                                    : FormatDateTime(format, printTime_);
        case SystemVariable::VarType::Time:
            return format.isEmpty() ? TimeToStr(printTime_.time())
                                    : FormatDateTime(format, printTime_);
        case SystemVariable::VarType::PageNo:
            return QString::number(pageNo_);
        case SystemVariable::VarType::PageNoDesc:
            return QStringLiteral("Página %1").arg(pageNo_);
        case SystemVariable::VarType::PageCount:
            return total;
        case SystemVariable::VarType::PageSetDesc:
            return QStringLiteral("Página %1 de %2").arg(pageNo_).arg(total);
        }
        return {};
    }
    default:
        return {};
    }
}

} // namespace report
