#pragma once

// The whole road of a shipping report from a filled panel to a finished PDF,
// and its floor, for the benchmarks that measure it (they link
// expedicao_shipping, expedicao_oracle_server and SQLite, and run each side in
// a child process of their own):
//
//   road   the report as the command line and the window run it: the road
//          (ShippingReportRoad::Run), the layouts and their switches, the PDF
//          device;
//   floor  the same translated statements stepped with bare SQLite, their rows
//          kept in plain structs, and the same texts, lines and logo at the
//          same places drawn with plain QPdfWriter calls.
//
// Both print the number of pages, the report's four totals, the processor time
// of their work and the process's peak resident memory on one line, which
// RunSide reads back.

#include "BenchSupport.h"
#include "ShippingLayouts.h"
#include "ShippingQueries.h"
#include "ShippingReportRoad.h"
#include "ShippingSample.h"
#include "ShippingStatements.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Types.h"
#include "oracle/Dialect.h"
#include "oracle/OracleDriver.h"
#include "oracle/server/ServerRoutines.h"
#include "report/Devices.h"
#include "report/Report.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace bench {

inline const QString kWeight = QStringLiteral("#,0.000;-#,0.000");

struct Outcome {
    int pages = 0;
    QString totals;
    double cpu = 0;
    double peak = 0;
    bool ok = false;
};

inline void printOutcome(const Outcome& o) {
    std::printf("RESULT\t%d\t%s\t%.3f\t%.1f\n", o.pages, o.totals.toUtf8().constData(), o.cpu,
                bench::PeakResidentMiB());
    std::fflush(stdout);
}

inline QString totalsText(const double (&t)[4]) {
    return QStringList{FormatFloat(kWeight, t[0]), FormatFloat(kWeight, t[1]), FloatToStr(t[2]),
                       FloatToStr(t[3])}
        .join(QLatin1Char('|'));
}

// ------------------------------------------------------------------ road

inline int RunRoad(const QString& path, const QString& out) {
    oracle::server::InstallStandIn();
    db::TDatabase database;
    OpenSample(database, QStringLiteral("Data_Base"), path);
    // The panel as the window fills it before the click.
    ShippingPanelState state = WholeSamplePanel();
    state.filtroDigitacaoPedido = CarregaFiltroDigitacaoPedido(1);
    state.empresa = RazaoSocialNaLista(state.version, 1);
    PreencheNomes(state);

    Outcome o;
    const double start = CpuSeconds();
    {
        db::TQuery main;
        db::TQuery summary;
        main.SetDatabaseName(QStringLiteral("Data_Base"));
        summary.SetDatabaseName(QStringLiteral("Data_Base"));
        main.SetUniDirectional(true);
        ShippingLayouts layouts(state.version, main, summary);
        const ShippingReportRoad::Result r = ShippingReportRoad::Run(state, main, summary);
        if (r.outcome != ShippingReportRoad::Outcome::Ready) {
            std::fprintf(stderr, "road: the report is empty or refused\n");
            return 1;
        }
        layouts.AplicaChaves(state);
        report::Report& rep = layouts.Report(r.choice.layout);
        report::PdfDevice device(out);
        rep.PrintToDevice(device);
        o.pages = rep.PageCount();
        double t[4] = {};
        int i = 0;
        for (const auto& c : rep.Summary().Components())
            if (auto* sum = dynamic_cast<report::RunningSum*>(c.get()); sum && i < 4)
                t[i++] = sum->Value();
        o.totals = totalsText(t);
    }
    o.cpu = CpuSeconds() - start;
    printOutcome(o);
    return 0;
}

// ------------------------------------------------------------------ floor

inline int dots(double inches) {
    return static_cast<int>(inches * 1200 + (inches < 0 ? -0.5 : 0.5));
}

// A value of a row as SQLite gave it.
struct Cell {
    bool null = true;
    double number = 0;
    QByteArray text;
};
using Row = std::vector<Cell>;

enum class Format { Plain, Weight, Date };

// What a band draws, read once from the layout: texts, fields, totals, lines,
// the logo and the page variables at their places.
struct Op {
    enum Kind { Text, Field, Sum, Line, Picture, PrintTime, PageOf } kind = Text;
    int x = 0, y = 0, w = 0, h = 0;
    int font = 0;
    report::Alignment align = report::Alignment::Left;
    QString text;
    int column = -1; // Field: column of the row; Sum: which of the four totals
    Format format = Format::Plain;
    bool memo = false;
};
struct BandOps {
    std::vector<Op> ops;
    int height = 0;
};

class Floor {
public:
    Floor(const QString& path, const ShippingPanelState& state) : path_(path), state_(state) {}

    Outcome Run(const QString& out);

private:
    void setUp();
    std::vector<Row> step(const AssembledStatement& statement, std::vector<QString>& names);
    BandOps opsOf(const report::Band& band, const std::vector<QString>& names, int skipFrom = -1);
    int fontOf(const report::Font& f);
    int memoLines(const Op& op, const Row& row);
    int detailHeight(const Row& row);
    QString fieldText(const Op& op, const Row& row) const;
    void draw(const BandOps& band, const Row* row, const double* sums);
    void text(const Op& op, const QString& s, int dy = 0);
    void place(const BandOps& band, const Row* row, const double* sums, int height = -1);
    void startPage();
    void endPage();
    int walk();

    QString path_;
    ShippingPanelState state_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<ora::Dialect> dialect_;
    QImage logo_;
    std::vector<QString> mainNames_, summaryNames_;
    std::vector<Row> rows_, summaryRows_;
    BandOps header_, footer_, orderHeader_, lineHeader_, detail_, dayFooter_, lineFooter_,
        orderFooter_, summaryTop_, childTitle_, childDetail_, childSummary_;
    int summaryAdvance_ = 0;
    std::vector<report::Font> fonts_;
    struct Slot {
        QFont font;
        double ascent = 0;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    std::vector<Slot> slots_;
    int breakColumns_[4] = {};
    int sumColumns_[4] = {};
    int memoColumn_ = -1;
    int memoWidth_ = 0;
    int lineHeight_ = 0;

    QPdfWriter* writer_ = nullptr;
    QPainter* painter_ = nullptr;
    bool drawing_ = false;
    int current_ = -1;
    int page_ = 0, total_ = 0, y_ = 0, bodyTop_ = 0, bodyBottom_ = 0, footerTop_ = 0;
    int margin_ = 0;
    // The row of the product line a new page continues (its header prints
    // again below the page header); null between lines.
    const Row* openLine_ = nullptr;
    QDateTime when_;
    double sums_[4][4] = {}; // date, line, order, report
};

inline std::vector<Row> Floor::step(const AssembledStatement& statement,
                                    std::vector<QString>& names) {
    ora::Binds binds;
    const auto t = TranslateStatement(*dialect_, statement, &binds);
    names.clear();
    for (const auto& c : t->columns)
        names.push_back(c.name);
    sqlite3_stmt* st = dialect_->PrepareBound(t->sql, t->params, binds);
    std::vector<Row> rows;
    const int n = static_cast<int>(names.size());
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row row(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Cell& c = row[static_cast<std::size_t>(i)];
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER: // numbers, and dates as seconds
            case SQLITE_FLOAT:
                c.null = false;
                c.number = sqlite3_column_double(st, i);
                break;
            default:
                c.null = false;
                c.text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                    sqlite3_column_bytes(st, i));
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
}

inline int Floor::fontOf(const report::Font& f) {
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == f)
            return static_cast<int>(i);
    fonts_.push_back(f);
    return static_cast<int>(fonts_.size() - 1);
}

inline BandOps Floor::opsOf(const report::Band& band, const std::vector<QString>& names,
                            int skipFrom) {
    BandOps b;
    b.height = dots(band.Height());
    int sum = 0;
    auto columnOf = [&](const QString& field) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i].compare(field, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    };
    for (const auto& c : band.Components()) {
        if (!c->Visible() || c->ComponentKind() == report::Component::Kind::SubReport)
            continue;
        if (skipFrom >= 0 && dots(c->Top()) >= skipFrom)
            continue;
        Op op;
        op.x = margin_ + dots(c->Left());
        op.y = dots(c->Top());
        op.w = dots(c->Width());
        op.h = dots(c->Height());
        if (auto* t = dynamic_cast<const report::TextComponent*>(c.get())) {
            op.font = fontOf(t->GetFont());
            op.align = t->GetAlignment();
        }
        switch (c->ComponentKind()) {
        case report::Component::Kind::Label:
            op.kind = Op::Text;
            op.text = static_cast<const report::Label&>(*c).Caption();
            break;
        case report::Component::Kind::DBText:
        case report::Component::Kind::DBMemo: {
            const auto& f = static_cast<const report::DataComponent&>(*c);
            op.kind = Op::Field;
            op.column = columnOf(f.DataField());
            op.memo = c->ComponentKind() == report::Component::Kind::DBMemo;
            if (f.DisplayFormat() == kWeight)
                op.format = Format::Weight;
            else if (!f.DisplayFormat().isEmpty())
                op.format = Format::Date;
            break;
        }
        case report::Component::Kind::RunningSum:
            op.kind = Op::Sum;
            op.column = sum++;
            op.format = static_cast<const report::RunningSum&>(*c).DisplayFormat() == kWeight
                            ? Format::Weight
                            : Format::Plain;
            break;
        case report::Component::Kind::Line:
            op.kind = Op::Line;
            break;
        case report::Component::Kind::Image:
            op.kind = Op::Picture;
            break;
        case report::Component::Kind::SystemVariable:
            op.kind = static_cast<const report::SystemVariable&>(*c).GetVarType() ==
                              report::SystemVariable::VarType::PrintDateTime
                          ? Op::PrintTime
                          : Op::PageOf;
            break;
        default:
            continue;
        }
        b.ops.push_back(op);
    }
    return b;
}

inline void Floor::setUp() {
    oracle::server::InstallStandIn();
    sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    dialect_ = std::make_unique<ora::Dialect>(db_);
    dialect_->Logon(QStringLiteral("DEMO"), kSamplePassword);
    // The company as the list shows it, and its logo.
    const auto companies = dialect_->Execute(
        ShippingHolderLines(state_.version, QStringLiteral("Q_Empresa")).join(QLatin1Char('\n')));
    for (const QVariantList& row : companies.rows)
        for (std::size_t i = 0; i < companies.columns.size(); ++i)
            if (companies.columns[i].name.compare(QStringLiteral("RAZAO_SOCIAL"),
                                                  Qt::CaseInsensitive) == 0 &&
                row.value(0).toDouble() == 1)
                state_.empresa = row.value(static_cast<int>(i)).toString();
    const auto logo = dialect_->Execute(
        QStringLiteral("SELECT LOGOTIPO FROM KORVU_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"));
    if (!logo.rows.empty())
        logo_.loadFromData(logo.rows.front().value(0).toByteArray(), "BMP");

    // The same layout's places and texts, its page header filled for the
    // panel as its handlers fill it.
    db::TQuery none1, none2;
    ShippingLayouts layouts(state_.version, none1, none2);
    layouts.AplicaChaves(state_);
    layouts.ppHeaderBand1BeforePrint();
    report::Report& rep = layouts.ppAnalitico();
    rep.ComponentByName<report::Label>(QStringLiteral("ppLabel2")).SetCaption(state_.nomeRelatorio);
    rep.ComponentByName<report::Label>(QStringLiteral("ppLabel26"))
        .SetCaption(QStringLiteral("Região:"));
    rep.ComponentByName<report::Label>(QStringLiteral("ppNomeUsuario"))
        .SetCaption(QStringLiteral("Usuário: DEMO"));
    // Without notes the order header has no notes row.
    rep.FindComponent(QStringLiteral("ppLabel24"))->SetVisible(false);
    rep.FindComponent(QStringLiteral("ppDBMemo1"))->SetVisible(false);

    ShippingPanelState chosen = state_;
    EscolheTipoImpressao(chosen);
    for (const auto& c : TranslateStatement(*dialect_, AssembleShippingStatement(chosen))->columns)
        mainNames_.push_back(c.name);
    for (const auto& c : TranslateStatement(*dialect_, AssembleSlaughterSummary(chosen))->columns)
        summaryNames_.push_back(c.name);

    margin_ = dots(6.35 / 25.4);
    header_ = opsOf(rep.PageHeader(), mainNames_);
    footer_ = opsOf(rep.PageFooter(), mainNames_);
    report::Group* order = rep.FindGroup(QStringLiteral("ppGroup1"));
    report::Group* line = rep.FindGroup(QStringLiteral("ppGroup2"));
    report::Group* day = rep.FindGroup(QStringLiteral("ppGroup5"));
    orderHeader_ = opsOf(order->Header(), mainNames_);
    {
        // A band whose height follows its contents ends its design distance
        // below its lowest shown component.
        int visible = 0, design = 0;
        for (const auto& c : order->Header().Components()) {
            const int bottom = dots(c->Top()) + dots(c->Height());
            design = std::max(design, bottom);
            if (c->Visible())
                visible = std::max(visible, bottom);
        }
        orderHeader_.height = dots(order->Header().Height()) + visible - design;
    }
    lineHeader_ = opsOf(line->Header(), mainNames_);
    detail_ = opsOf(rep.Detail(), mainNames_);
    dayFooter_ = opsOf(day->Footer(), mainNames_);
    lineFooter_ = opsOf(line->Footer(), mainNames_);
    orderFooter_ = opsOf(order->Footer(), mainNames_);
    const auto& sub = rep.ComponentByName<report::SubReport>(QStringLiteral("ppSubReport1"));
    summaryAdvance_ = dots(sub.Top());
    summaryTop_ = opsOf(rep.Summary(), mainNames_, dots(sub.Top()) + dots(sub.Height()));
    report::ChildReport& child = const_cast<report::SubReport&>(sub).Report();
    childTitle_ = opsOf(child.Title(), summaryNames_);
    childDetail_ = opsOf(child.Detail(), summaryNames_);
    childSummary_ = opsOf(child.Summary(), summaryNames_);

    const char* breaks[] = {"NUMERO_PEDIDO", "DESCRICAO_LINHA", "COD_PRODUTO", "PRODUCAO"};
    const char* sums[] = {"PESO", "PESO_BRUTO", "QTDE_LOTE", "QUANTIDADE"};
    for (int i = 0; i < 4; ++i)
        for (std::size_t c = 0; c < mainNames_.size(); ++c) {
            if (mainNames_[c] == QLatin1String(breaks[i]))
                breakColumns_[i] = static_cast<int>(c);
            if (mainNames_[c] == QLatin1String(sums[i]))
                sumColumns_[i] = static_cast<int>(c);
        }
    for (const Op& op : detail_.ops)
        if (op.memo) {
            memoColumn_ = op.column;
            memoWidth_ = op.w;
        }
}

inline QString Floor::fieldText(const Op& op, const Row& row) const {
    if (op.column < 0)
        return {};
    const Cell& c = row[static_cast<std::size_t>(op.column)];
    if (c.null)
        return {};
    if (!c.text.isNull())
        return QString::fromUtf8(c.text);
    switch (op.format) {
    case Format::Weight:
        return FormatFloat(kWeight, c.number);
    case Format::Date:
        return FormatDateTime(GlobalFormatSettings().ShortDateFormat,
                              db::WallClockFromSeconds(static_cast<qint64>(c.number)));
    default:
        return FloatToStr(c.number);
    }
}

// Lines of a wrapped field: greedy, between words.
inline int Floor::memoLines(const Op& op, const Row& row) {
    const QString s = fieldText(op, row);
    if (s.isEmpty())
        return 0;
    const QFontMetricsF& fm = *slots_[static_cast<std::size_t>(op.font)].metrics;
    if (fm.horizontalAdvance(s) <= op.w)
        return 1;
    int lines = 0;
    QString current;
    for (const QString& word : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString next = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (!current.isEmpty() && fm.horizontalAdvance(next) > op.w) {
            ++lines;
            current = word;
        } else {
            current = next;
        }
    }
    return lines + 1;
}

inline int Floor::detailHeight(const Row& row) {
    // The detail band follows its wrapped field: one line fits its design.
    for (const Op& op : detail_.ops)
        if (op.memo) {
            const int lines = std::max(1, memoLines(op, row));
            const int memo = std::max(op.h, lines * lineHeight_);
            return detail_.height + memo - op.h;
        }
    return detail_.height;
}

inline void Floor::text(const Op& op, const QString& s, int dy) {
    if (!drawing_ || s.isEmpty())
        return;
    Slot& slot = slots_[static_cast<std::size_t>(op.font)];
    if (current_ != op.font) {
        painter_->setFont(slot.font);
        current_ = op.font;
    }
    double x = op.x;
    if (op.align != report::Alignment::Left) {
        const double advance = slot.metrics->horizontalAdvance(s);
        x = op.align == report::Alignment::Right ? op.x + op.w - advance
                                                 : op.x + (op.w - advance) / 2;
    }
    painter_->drawText(QPointF(x, y_ + op.y + dy + slot.ascent), s);
}

inline void Floor::draw(const BandOps& band, const Row* row, const double* sums) {
    if (!drawing_)
        return;
    for (const Op& op : band.ops) {
        switch (op.kind) {
        case Op::Text:
            text(op, op.text);
            break;
        case Op::Field:
            if (!row)
                break;
            if (op.memo && memoLines(op, *row) > 1) {
                // Wrapped: word by word as the lines go.
                const QFontMetricsF& fm = *slots_[static_cast<std::size_t>(op.font)].metrics;
                QString current;
                int line = 0;
                for (const QString& word :
                     fieldText(op, *row).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    const QString next =
                        current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                    if (!current.isEmpty() && fm.horizontalAdvance(next) > op.w) {
                        text(op, current, line++ * lineHeight_);
                        current = word;
                    } else {
                        current = next;
                    }
                }
                text(op, current, line * lineHeight_);
            } else {
                text(op, fieldText(op, *row));
            }
            break;
        case Op::Sum:
            text(op, op.format == Format::Weight ? FormatFloat(kWeight, sums[op.column])
                                                 : FloatToStr(sums[op.column]));
            break;
        case Op::Line: {
            QPen pen(Qt::black, dots(0.75 / 72));
            pen.setCapStyle(Qt::FlatCap);
            painter_->setPen(pen);
            const double y = y_ + op.y + dots(0.75 / 72) / 2;
            painter_->drawLine(QPointF(op.x, y), QPointF(op.x + op.w, y));
            painter_->setPen(Qt::black);
            break;
        }
        case Op::Picture:
            if (!logo_.isNull())
                painter_->drawImage(QRectF(op.x, y_ + op.y, op.w, op.h), logo_);
            break;
        case Op::PrintTime:
            text(op, DateTimeToStr(when_));
            break;
        case Op::PageOf:
            text(op, QStringLiteral("Página %1 de %2").arg(page_).arg(total_));
            break;
        }
    }
}

inline void Floor::startPage() {
    ++page_;
    if (drawing_ && page_ > 1)
        writer_->newPage();
    y_ = margin_;
    draw(header_, nullptr, nullptr);
    y_ += header_.height;
    if (openLine_) {
        draw(lineHeader_, openLine_, nullptr);
        y_ += lineHeader_.height;
    }
    bodyTop_ = y_;
}

inline void Floor::endPage() {
    y_ = footerTop_;
    draw(footer_, nullptr, nullptr);
}

inline void Floor::place(const BandOps& band, const Row* row, const double* sums, int height) {
    const int h = height < 0 ? band.height : height;
    if (h <= 0)
        return;
    if (y_ + h > bodyBottom_ && y_ > bodyTop_) {
        endPage();
        startPage();
    }
    draw(band, row, sums);
    y_ += h;
}

inline int Floor::walk() {
    page_ = 0;
    current_ = -1;
    std::memset(sums_, 0, sizeof sums_);
    const int pageHeight = dots(297 / 25.4);
    footerTop_ = pageHeight - margin_ - footer_.height;
    bodyBottom_ = footerTop_;
    openLine_ = nullptr;
    startPage();
    int level = 0;
    const int n = static_cast<int>(rows_.size());
    auto same = [&](const Row& a, const Row& b, int column) {
        const Cell& x = a[static_cast<std::size_t>(column)];
        const Cell& y = b[static_cast<std::size_t>(column)];
        return x.null == y.null && x.text == y.text && x.number == y.number;
    };
    for (int r = 0; r < n; ++r) {
        const Row& row = rows_[static_cast<std::size_t>(r)];
        // The headers go to the next page with the first detail line when
        // they do not fit together here.
        const int rowHeight = detailHeight(row);
        const int headers =
            (level <= 0 ? orderHeader_.height : 0) + (level <= 1 ? lineHeader_.height : 0);
        if (headers > 0 && y_ + headers + rowHeight > bodyBottom_ && y_ > bodyTop_) {
            endPage();
            startPage();
        }
        if (level <= 0)
            place(orderHeader_, &row, nullptr);
        if (level <= 1)
            place(lineHeader_, &row, nullptr);
        for (int i = 0; i < 4; ++i) {
            const Cell& c = row[static_cast<std::size_t>(sumColumns_[i])];
            const double v = c.null ? 0 : c.number;
            for (auto& totals : sums_)
                totals[i] += v;
        }
        place(detail_, &row, nullptr, rowHeight);
        openLine_ = &row;
        int next = 4;
        if (r + 1 >= n) {
            next = 0;
        } else {
            const Row& after = rows_[static_cast<std::size_t>(r + 1)];
            for (int g = 0; g < 4; ++g)
                if (!same(row, after, breakColumns_[g])) {
                    next = g;
                    break;
                }
        }
        if (next <= 3) {
            place(dayFooter_, &row, sums_[0]);
            std::memset(sums_[0], 0, sizeof sums_[0]);
        }
        if (next <= 1) {
            place(lineFooter_, &row, sums_[1]);
            std::memset(sums_[1], 0, sizeof sums_[1]);
        }
        if (next <= 0) {
            place(orderFooter_, &row, sums_[2]);
            std::memset(sums_[2], 0, sizeof sums_[2]);
        }
        if (next <= 1)
            openLine_ = nullptr;
        level = next;
    }
    place(summaryTop_, nullptr, sums_[3], summaryAdvance_);
    place(childTitle_, nullptr, nullptr);
    for (const Row& s : summaryRows_)
        place(childDetail_, &s, nullptr);
    place(childSummary_, summaryRows_.empty() ? nullptr : &summaryRows_.back(), nullptr);
    endPage();
    return page_;
}

inline Outcome Floor::Run(const QString& out) {
    setUp();
    Outcome o;
    const double start = CpuSeconds();
    {
        ShippingPanelState chosen = state_;
        EscolheTipoImpressao(chosen);
        rows_ = step(AssembleShippingStatement(chosen), mainNames_);
        summaryRows_ = step(AssembleSlaughterSummary(chosen), summaryNames_);

        QPdfWriter writer(out);
        writer.setResolution(1200);
        QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        layout.setMode(QPageLayout::FullPageMode);
        writer.setPageLayout(layout);
        writer_ = &writer;
        for (const report::Font& f : fonts_) {
            Slot slot;
            slot.font = QFont(f.name);
            slot.font.setPointSizeF(f.size);
            slot.font.setBold(f.style & report::Font::Bold);
            slot.font.setItalic(f.style & report::Font::Italic);
            slot.font.setHintingPreference(QFont::PreferNoHinting);
            slot.font.setKerning(false);
            slot.metrics = std::make_unique<QFontMetricsF>(slot.font, &writer);
            slot.ascent = slot.metrics->ascent();
            slots_.push_back(std::move(slot));
        }
        lineHeight_ = static_cast<int>(std::ceil(slots_[0].metrics->lineSpacing()));
        for (const Op& op : detail_.ops)
            if (op.memo)
                lineHeight_ = static_cast<int>(
                    std::ceil(slots_[static_cast<std::size_t>(op.font)].metrics->lineSpacing()));
        when_ = QDateTime::currentDateTime();
        drawing_ = false;
        total_ = walk();
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter_ = &painter;
        drawing_ = true;
        o.pages = walk();
        painter.end();
        o.totals = totalsText(sums_[3]);
    }
    o.cpu = CpuSeconds() - start;
    dialect_.reset();
    sqlite3_close(db_);
    return o;
}

inline int RunFloor(const QString& path, const QString& out) {
    Floor floor(path, WholeSamplePanel());
    const Outcome o = floor.Run(out);
    printOutcome(o);
    return 0;
}

// ------------------------------------------------------------------ parent

// The child's side of a benchmark built on this: "--child road|floor DB PDF".
// Returns -1 when the arguments are not a child's.
inline int RunChild(int argc, char** argv) {
    if (argc != 5 || QLatin1String(argv[1]) != QLatin1String("--child"))
        return -1;
    const QString side = QString::fromLocal8Bit(argv[2]);
    const QString db = QString::fromLocal8Bit(argv[3]);
    const QString out = QString::fromLocal8Bit(argv[4]);
    return side == QLatin1String("road") ? RunRoad(db, out) : RunFloor(db, out);
}

// Runs one side in a child process of this program and reads its outcome.
inline Outcome RunSide(const QString& side, const QString& db, const QString& out) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
            {QStringLiteral("--child"), side, db, out});
    Outcome o;
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s: the child failed\n", side.toUtf8().constData());
        return o;
    }
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const QStringList f = line.split('\t');
        if (f.size() == 5 && f[0] == QLatin1String("RESULT")) {
            o.pages = f[1].toInt();
            o.totals = f[2];
            o.cpu = f[3].toDouble();
            o.peak = f[4].toDouble();
            o.ok = true;
        }
    }
    return o;
}

} // namespace bench
