#include "ShippingLayouts.h"

#include "ShippingQueries.h"
#include "core/FormatSettings.h"
#include "data/QueryHelpers.h"
#include "db/Query.h"
#include "report/Report.h"

#include <iterator>
#include <optional>
#include <vector>

// Both layouts are built here from tables: the detail columns (heading, field,
// place, alignment per version, which versions print them), the filter summary
// of the page header, and the totals, which take their places from the columns
// they sum. Positions are inches from the top left of the band; the page is A4
// portrait with 6.35 mm margins, 7.76 inches between them.

namespace {

using report::Alignment;
using report::Font;
using Version = ShippingPanelState::Version;

constexpr Alignment L = Alignment::Left;
constexpr Alignment R = Alignment::Right;
constexpr Alignment C = Alignment::Center;
constexpr int B = Font::Bold;
constexpr int I = Font::Italic;

constexpr double kWidth = 7.76;
const QString kWeight = QStringLiteral("#,0.000;-#,0.000");

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// ------------------------------------------------------------------ tables

// A detail column: its heading (in the group header that carries the
// headings) over its field (in the detail band), both in one box with one
// alignment. Columns follow each other from the left margin; a width of 0
// leaves the column out of that version, kRest gives it what the others leave
// of the line. A row without heading adds a field under the heading of the
// row before it, which then spans both.
enum class Print {
    Plain,
    Weight,  // the weight format
    Date,    // the module's short date format
    Wrapped, // wraps onto more lines when longer than its box
};
struct Column {
    const char* headingName;
    const char* heading;
    const char* fieldName;
    const char* field;
    double w1, w2; // width in version 1 and 2
    Alignment a1, a2;
    Print print;
};
constexpr double kRest = -1;
// Between two columns; wider where a right-aligned or centred text would face
// a left-aligned one.
constexpr double kGap = 0.02;
constexpr double kFacingGap = 0.08;

// The third column is the traceability switch's (its default shown here); the
// production-date heading of version 1 follows the panel. The weight and count
// columns are as wide as their widest total (9,999,999.999 kg and 9,999,999
// boxes in the totals' fonts) with a space to spare before the next total.
// Version 2 gives its product names what its other columns can spare, each
// measured at 7 pt for its widest value: product codes of six digits, box
// numbers of seventeen, production orders of four, a box's weight below
// 100,000 kg; the net weight's total reaches into the column before it, which
// prints nothing on a total line. Its date columns are as wide as their
// headings; its third column, as wide as a traceability code, narrows to a
// date's width when it prints the validity date (the print handler's switch).
// clang-format off
const Column kAnaliticoColumns[] = {
    // heading                                  field                              width v1, v2  align v1, v2
    {"lblProduto",   "Prod.",                   "txtProduto",   "COD_PRODUTO",     0.34,  0.33,  R, L, Print::Plain},
    {"lblDescricao", "Descrição",               "txtDescricao", "DESC_PRODUTO",    kRest, kRest, L, L, Print::Wrapped},
    {"ppLabel95",    "Rastreabilidade - Abate", "ppDBText19",   "RASTREABILIDADE", 0.91,  0.91,  L, R, Print::Plain},
    {"lblPeso",      "Peso",                    "txtPeso",      "PESO",            0.64,  0.50,  R, R, Print::Weight},
    {"lblPesoBruto", "Peso Bruto",              "txtPesoBruto", "PESO_BRUTO",      0.64,  0.64,  R, R, Print::Weight},
    {"lblQtde",      "Qtde.",                   "txtQtde",      "QTDE_LOTE",       0.40,  0.40,  R, C, Print::Plain},
    {"lblPecas",     "Nº Peças",                "txtPecas",     "QUANTIDADE",      0.42,  0.40,  R, C, Print::Plain},
    {"lblEtiqueta",  "No. Etiqueta",            "txtEtiqueta",  "CAIXA",           0.96,  0.93,  L, R, Print::Plain},
    {"lblOP",        "O.P.",                    "txtOP",        "ID_TABELA_PCP",   0.26,  0.22,  L, R, Print::Plain},
    {"ppLabel16",    "Desossa/Embalagem",       "txtProducao",  "PRODUCAO",        0.50,  0,     L, L, Print::Plain},
    {nullptr,        nullptr,                   "txtHora",      "HORA_PRODUCAO",   0.41,  0,     L, L, Print::Plain},
    {"lblExpedicao", "Data Expedição",          "txtExpedicao", "MOVIMENTACAO",    0.70,  0,     L, L, Print::Date},
    {"lblOrigem",    "Produção Origem",         "txtOrigem",    "PRODUCAO_ORIGEM", 0,     0.77,  R, R, Print::Plain},
    {"lblEmbalagem", "Embalagem",               "txtEmbalagem", "PRODUCAO",        0,     0.52,  C, C, Print::Plain},
    {"lblMovimento", "Movimentação",            "txtMovimento", "MOVIMENTACAO",    0,     0.62,  R, R, Print::Date},
};

const Column kSinteticoColumns[] = {
    {"lblProduto",   "Produto",                 "txtProduto",   "COD_PRODUTO",     0.45,  0.45,  R, R, Print::Plain},
    {"lblDescricao", "Descrição",               "txtDescricao", "DESC_PRODUTO",    kRest, kRest, L, L, Print::Wrapped},
    {"ppLabel96",    "Rastreabilidade - Abate", "ppDBText20",   "RASTREABILIDADE", 1.18,  1.10,  L, R, Print::Plain},
    {"lblPeso",      "Peso",                    "txtPeso",      "PESO",            0.78,  0.78,  R, R, Print::Weight},
    {"lblPesoBruto", "Peso Bruto",              "txtPesoBruto", "PESO_BRUTO",      0.78,  0.78,  R, R, Print::Weight},
    {"lblQtde",      "Qtde.",                   "txtQtde",      "QTDE_LOTE",       0.50,  0.50,  R, R, Print::Plain},
    {"lblPecas",     "Nº Peças",                "txtPecas",     "QUANTIDADE",      0.55,  0.50,  R, R, Print::Plain},
    {"ppLabel117",   "Desossa/Embalagem",       "txtProducao",  "PRODUCAO",        1.10,  0,     L, L, Print::Plain},
    {"lblOrigem",    "Produção Origem",         "txtOrigem",    "PRODUCAO_ORIGEM", 0,     0.82,  R, R, Print::Plain},
    {"lblEmbalagem", "Embalagem",               "txtEmbalagem", "PRODUCAO",        0,     0.60,  R, R, Print::Plain},
};
// clang-format on

// Version 2's analytic third column with the validity date instead of the
// traceability code: as wide as a date, the rest goes to the product names.
constexpr double kValidadeWidthV2 = 0.50;

// The four totals of every total line, each under its column.
const char* const kTotalFields[] = {"PESO", "PESO_BRUTO", "QTDE_LOTE", "QUANTIDADE"};
// How far a total's box reaches left of its column: a report total is wider
// than the values it sums, and right-aligned, it grows to the left.
constexpr double kTotalReach = 0.25;

// The filter summary of the page header. Captions print right-aligned before
// their values; the values are filled from the panel on every page.
using Value = QString (*)(const ShippingPanelState&);

QString todas() {
    return QStringLiteral("<Todas>");
}
// A name label, or "<Todas>" for a code of 0 or less.
QString named(double code, const QString& name) {
    return code <= 0 ? todas() : name;
}
// A text filter's text, or "<Todas>" when empty.
QString orTodas(const QString& text) {
    return text.isEmpty() ? todas() : text;
}
QString date(bool ticked, const QDate& d) {
    return ticked ? DateToStr(d) : QString();
}

struct SummaryRow {
    const char* captionName;
    const char* caption; // nullptr: set by the start handler (region or team)
    const char* valueName;
    Value value;
    bool analyticOnly;
};

const SummaryRow kSummaryLeft[] = {
    {"lblCapEmpresa", "Empresa:", "lblEmpresa",
     [](const ShippingPanelState& p) { return p.empresa; }, false},
    {"ppLabel26", nullptr, "lblRegiao",
     [](const ShippingPanelState& p) { return named(p.regiao.value, p.nomes.regiao); }, false},
    {"lblCapRomaneio", "Romaneio:", "lblRomaneio",
     [](const ShippingPanelState& p) {
         return p.romaneio.value <= 0
                    ? todas()
                    : FloatToStr(p.romaneio.value) + QStringLiteral(" - ") + p.nomes.romaneio;
     },
     false},
    {"lblCapPedido", "Pedido:", "lblPedido",
     [](const ShippingPanelState& p) { return named(p.pedido.value, p.nomes.pedido); }, false},
    {"lblCapAgente", "Agente:", "lblAgente",
     [](const ShippingPanelState& p) { return named(p.agente.value, p.nomes.agente); }, false},
    {"lblCapCliente", "Cliente:", "lblCliente",
     [](const ShippingPanelState& p) { return named(p.cliente.value, p.nomes.cliente); }, false},
    {"lblCapProduto", "Produto:", "lblProdutoFiltro",
     [](const ShippingPanelState& p) { return named(p.produto.value, p.nomes.produto); }, false},
    {"lblCapOP", "O.P.:", "ppLabel128",
     [](const ShippingPanelState& p) {
         return named(p.ordemProducao.value, p.nomes.ordemProducao);
     },
     true},
};

// Right column: one value, a date range (start, "a", end), or the movement
// range written as one text.
struct RangeRow {
    const char* captionName;
    const char* caption;
    const char* valueName;
    Value single;                                                   // one value
    const ShippingPanelState::DateRange ShippingPanelState::*range; // or three texts
};

const RangeRow kSummaryRight[] = {
    {"lblCapLinha", "Linha:", "lblLinhas",
     [](const ShippingPanelState& p) { return orTodas(p.linhas.text); }, nullptr},
    {"lblCapCaixa", "Nº Caixa:", "lblCaixa",
     [](const ShippingPanelState& p) { return orTodas(p.caixa.text); }, nullptr},
    {"lblCapProducao", "Produção:", "lblProducao", nullptr, &ShippingPanelState::producao},
    {"lblCapEtiqueta", "Data Etiqueta:", "lblEtiqueta", nullptr, &ShippingPanelState::embalagem},
    {"lblCapMovimento", "Movimento:", "lblMovimento",
     [](const ShippingPanelState& p) {
         if (!p.movimento.ticked)
             return QString();
         const QString format = GlobalFormatSettings().ShortDateFormat + QLatin1Char(' ') +
                                GlobalFormatSettings().LongTimeFormat;
         return FormatDateTime(format, p.movimento.start) + QStringLiteral(" a ") +
                FormatDateTime(format, p.movimento.end);
     },
     nullptr},
    {"lblCapFaturamento", "Faturamento:", "lblFaturamento", nullptr,
     &ShippingPanelState::faturamento},
    {"lblCapUnidade", "Unid. Fabril:", "lblUnidade",
     [](const ShippingPanelState& p) { return orTodas(p.unidadeFabril.text); }, nullptr},
};

constexpr double kSummaryPitch = 0.125;

// The slaughter-lot summary's columns.
struct SubColumn {
    const char* heading;
    const char* field;
    double left, width;
    Alignment align;
    bool isDate;
};
const SubColumn kSlaughterColumns[] = {
    {"Fecha Prod.", "DATA_PRODUCAO", 0.00, 0.85, L, true},
    {"Lote", "NUMERO_LOTE", 0.90, 0.80, R, false},
    {"Fecha Faena", "DATA_ABATE", 1.85, 0.85, L, true},
    {"Origem", "ORIGEM", 2.80, 0.60, L, false},
};

// The order block of the synthetic page header: where the print handler puts
// it and the header's height with and without it.
constexpr double kOrderBlockTop = 1.6771;
constexpr double kHeaderWithOrderBlock = 2.5104;
constexpr double kHeaderWithoutOrderBlock = 1.6979;

// The fields of the order block, set only while an order is filtered (the
// synthetic statement has these columns only then).
struct OrderBlockField {
    const char* name;
    const char* field;
};
const OrderBlockField kOrderBlockFields[] = {
    {"ppDBText31", "CODIGO_CLIENTE"},
    {"ppDBText32", "RAZAO_CLIENTE"},
    {"ppDBText34", "CODIGO_AGENTE"},
    {"ppDBText33", "DESCRIÇÃO_AGENTE"},
    {"ppDBText35", "CODIGO_MOTORISTA"},
    {"ppDBText36", "MOTORISTA"},
    {"ppDBText37", "PLACA"},
    {"ppDBText38", "NUMERO_CONTAINER"},
};

// A detail column as a layout built it: its table row, the heading it prints
// under and its field.
struct PrintedColumn {
    const Column* col = nullptr;
    report::Label* heading = nullptr;
    report::DataComponent* field = nullptr;
};

// ------------------------------------------------------------------ builder

// Adds components to one report, naming those the tables leave unnamed.
class Builder {
public:
    explicit Builder(Version version) : version_(version) {}

    Version version() const { return version_; }

    report::Label* label(report::Container& c, const QString& name, const QString& caption,
                         double left, double top, double width, double height, Font font,
                         Alignment align = L) {
        auto* l = c.Add<report::Label>(name.isEmpty() ? next("ppLabel") : name);
        l->SetCaption(caption);
        l->SetBounds(left, top, width, height);
        l->SetFont(font);
        l->SetAlignment(align);
        return l;
    }
    report::Label* text(report::Container& c, const char* caption, double left, double top,
                        double width, double height, Font font, Alignment align = L) {
        return label(c, {}, s(caption), left, top, width, height, font, align);
    }
    template <class T = report::DBText>
    T* field(report::Container& c, const QString& name, const QString& dataField, double left,
             double top, double width, double height, Font font, Alignment align = L,
             const QString& format = {}) {
        auto* f = c.Add<T>(name.isEmpty() ? next("ppDBText") : name);
        f->SetDataField(dataField);
        f->SetBounds(left, top, width, height);
        f->SetFont(font);
        f->SetAlignment(align);
        f->SetDisplayFormat(format);
        return f;
    }
    report::Line* line(report::Container& c, double left, double top, double width) {
        auto* l = c.Add<report::Line>(next("ppLine"));
        l->SetBounds(left, top, width, 0.02);
        return l;
    }

    // A table's columns as this version prints them, placed left to right.
    struct Placed {
        const Column* col;
        double left, width;
        Alignment align;
    };
    template <std::size_t N>
    std::vector<Placed> place(const Column (&table)[N]) const {
        const bool v1 = version_ == Version::V1;
        std::vector<Placed> out;
        double fixed = 0;
        for (const Column& c : table) {
            const double w = v1 ? c.w1 : c.w2;
            if (w == 0)
                continue;
            out.push_back({&c, 0, w, v1 ? c.a1 : c.a2});
            if (w > 0)
                fixed += w;
        }
        std::vector<double> gaps(out.size(), 0);
        double allGaps = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            gaps[i] = out[i - 1].align != L && out[i].align == L ? kFacingGap : kGap;
            allGaps += gaps[i];
        }
        const double rest = kWidth - fixed - allGaps;
        double left = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            Placed& p = out[i];
            if (p.width < 0)
                p.width = rest;
            left += gaps[i];
            p.left = left;
            left += p.width;
        }
        return out;
    }

    // The column headings in a group header, and the detail band's fields:
    // one entry per placed column, its heading the one it prints under.
    void headings(report::Band& band, const std::vector<Placed>& columns, double top, Font font,
                  std::vector<PrintedColumn>& out) {
        out.resize(columns.size());
        report::Label* heading = nullptr;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Placed& p = columns[i];
            out[i].col = p.col;
            if (p.col->heading) {
                double width = p.width;
                // A heading over two fields spans both.
                for (std::size_t j = i + 1; j < columns.size() && !columns[j].col->heading; ++j)
                    width = columns[j].left + columns[j].width - p.left;
                heading = label(band, s(p.col->headingName), s(p.col->heading), p.left, top, width,
                                0.14, font, p.align);
            }
            out[i].heading = heading;
        }
    }
    void fields(report::Band& band, const std::vector<Placed>& columns,
                std::vector<PrintedColumn>& out) {
        out.resize(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Placed& p = columns[i];
            const QString name = s(p.col->fieldName);
            const QString data = s(p.col->field);
            report::DataComponent* f = nullptr;
            switch (p.col->print) {
            case Print::Plain:
                f = field(band, name, data, p.left, 0.01, p.width, 0.12, Font(7), p.align);
                break;
            case Print::Weight:
                f = field(band, name, data, p.left, 0.01, p.width, 0.12, Font(7), p.align, kWeight);
                break;
            case Print::Date:
                f = field(band, name, data, p.left, 0.01, p.width, 0.12, Font(7), p.align,
                          GlobalFormatSettings().ShortDateFormat);
                break;
            case Print::Wrapped:
                f = field<report::DBMemo>(band, name, data, p.left, 0.01, p.width, 0.12, Font(7),
                                          p.align);
                band.SetStretch(true);
                break;
            }
            out[i].col = p.col;
            out[i].field = f;
        }
    }
    const Placed& columnOf(const std::vector<Placed>& columns, const char* field) const {
        for (const Placed& p : columns)
            if (p.col->field == std::string_view(field))
                return p;
        return columns.front();
    }
    // The four running totals, each under its column, started again when
    // `reset` breaks (never without a group).
    void totals(report::Band& band, const std::vector<Placed>& columns, report::Group* reset,
                double top, Font font) {
        for (const char* total : kTotalFields) {
            const Placed& p = columnOf(columns, total);
            // A right-aligned total may grow to the left; a centred one stays
            // centred under its column.
            const double reach = p.align == C ? 0 : kTotalReach;
            auto* sum = field<report::RunningSum>(
                band, {}, s(total), p.left - reach, top, p.width + reach, 0.13, font,
                p.align == C ? C : R, p.col->print == Print::Weight ? kWeight : QString());
            sum->SetResetGroup(reset);
        }
    }
    // Where the four totals start and end, for the lines over them.
    std::pair<double, double> totalsSpan(const std::vector<Placed>& columns) const {
        const Placed& first = columnOf(columns, kTotalFields[0]);
        const Placed& last = columnOf(columns, kTotalFields[3]);
        return {first.left - kTotalReach, last.left + last.width};
    }

private:
    QString next(const char* prefix) {
        return QStringLiteral("%1_%2").arg(s(prefix)).arg(++count_);
    }
    Version version_;
    int count_ = 0;
};

} // namespace

// ------------------------------------------------------------------ state

struct ShippingLayouts::Private {
    Private(Version v, db::TQuery& main, db::TQuery& summary)
        : version(v), Q_Expedicao(main), ppBDEPipeline1(&main, QStringLiteral("BDEPipeline1")),
          ppBDEPipeline2(&summary, QStringLiteral("BDEPipeline2")) {}

    Version version;
    db::TQuery& Q_Expedicao;
    report::DBPipeline ppBDEPipeline1;
    report::DBPipeline ppBDEPipeline2;
    report::Report ppAnalitico;
    report::Report ppSintetico;
    ShippingPanelState painel;
    std::optional<QImage> logo; // read once, on the first run that shows it

    // The filter summary of each report: its value labels and what they show.
    struct Filled {
        report::Label* label;
        Value value;
        const ShippingPanelState::DateRange ShippingPanelState::*range = nullptr;
        int part = 0; // of a range: 0 start, 1 "a", 2 end
    };
    std::vector<Filled> analiticoSummary, sinteticoSummary;

    // The components the print handler and the band handlers switch, kept
    // where the layouts build them. Version 1 has no code box (ppShape13,
    // ppLabel27, ppShape1, ppLabel144 stay null).
    struct Header {
        report::Image* logo = nullptr;          // ppImage1, ppImage2
        report::Label* title = nullptr;         // ppLabel2, ppLabel1
        report::Label* regionCaption = nullptr; // ppLabel26, ppLabel64
        report::Shape* codeBox = nullptr;       // ppShape13, ppShape1
        report::Label* code = nullptr;          // ppLabel27, ppLabel144
        report::Label* userName = nullptr;      // ppNomeUsuario, ppNomeUsuario1
    };
    Header analitico, sintetico;
    std::vector<PrintedColumn> analiticoColumns, sinteticoColumns;
    // Where version 2's analytic description ends and the third column starts
    // as built (for the traceability code).
    double analiticoDescricao = 0, analiticoTerceira = 0;
    // ppAnalitico
    report::Label* ppLabel24 = nullptr;  // "Observação:" of the order header
    report::DBMemo* ppDBMemo1 = nullptr; // the order's notes
    // ppSintetico
    report::Region* ppRegion1 = nullptr; // the order block of the page header
    report::DBText* orderBlockFields[std::size(kOrderBlockFields)] = {}; // ppDBText31..38
    report::Label* ppLabel141 = nullptr;
    report::DBMemo* ppDBMemo2 = nullptr;
    report::Region* ppRegion2 = nullptr; // the packing list's notes
    report::Memo* ppMemoObservacaoResumo = nullptr;
    report::Label* lblQuebra0 = nullptr;
    report::DBText* ppDBText25 = nullptr; // line code
    report::Label* ppLabel35 = nullptr;   // the dash
    report::DBText* ppDBText26 = nullptr; // line description
    report::DBText* txtPedidoQuebra = nullptr;
    report::Label* ppLblNotaFiscal = nullptr;
    report::DBText* ppDbNotaFiscal = nullptr;

    // The column of a table row as built (its heading and field).
    static const PrintedColumn& column(const std::vector<PrintedColumn>& columns,
                                       const char* headingName);

    void buildAnalitico();
    void buildSintetico();
    void buildPageHeader(Builder& b, report::Band& band, bool analytic);
    void buildPageFooter(Builder& b, report::Band& band, const QString& userName, Header& header);
    report::SubReport* buildSlaughterSummary(Builder& b, report::Band& band, const QString& name,
                                             double top);
    void fillSummary(const std::vector<Filled>& summary) const;
    // A field of the current row as a bookmark shows it (codes without
    // decimals); empty when the statement has no such column.
    QString fieldText(const QString& name) const;
    void loadLogo(report::Image& image);
};

void ShippingLayouts::Private::buildPageHeader(Builder& b, report::Band& band, bool analytic) {
    const bool v1 = version == Version::V1;
    Header& kept = analytic ? analitico : sintetico;
    auto* logo =
        band.Add<report::Image>(analytic ? QStringLiteral("ppImage1") : QStringLiteral("ppImage2"));
    logo->SetBounds(0, 0, 36.5 / 25.4, 13.2 / 25.4);
    logo->SetStretch(true);
    kept.logo = logo;
    kept.title = b.label(band, analytic ? QStringLiteral("ppLabel2") : QStringLiteral("ppLabel1"),
                         analytic ? s("Conferência de Expedição - Analítico")
                                  : s("Conferência de Expedição - Sintético"),
                         2.2, 0.05, kWidth - 2.2, 0.26, Font(14, B), R);
    // The user names the report: a long name stays beside the logo, on the page.
    kept.title->SetCutToBox(true);
    b.line(band, 0, 0.56, kWidth);
    if (v1)
        b.label(band, QStringLiteral("lblPermissao"),
                s("*Filtrando permissão do usuário por Região de Venda"), 3.5, 0.59, kWidth - 3.5,
                0.15, Font(8, I), R);

    std::vector<Filled>& filled = analytic ? analiticoSummary : sinteticoSummary;
    const double top = v1 ? 0.76 : 0.62;
    const Font font(7, I);
    int row = 0;
    for (const SummaryRow& r : kSummaryLeft) {
        if (r.analyticOnly && !analytic)
            continue;
        const double y = top + row++ * kSummaryPitch;
        QString captionName = s(r.captionName);
        if (!r.caption && !analytic)
            captionName = QStringLiteral("ppLabel64");
        report::Label* caption = b.label(band, captionName, r.caption ? s(r.caption) : s("Região:"),
                                         0, y, 0.70, 0.12, font, R);
        if (!r.caption)
            kept.regionCaption = caption;
        filled.push_back({b.label(band, s(r.valueName), {}, 0.75, y, 3.0, 0.12, font), r.value});
    }
    const int leftRows = row;
    row = 0;
    for (const RangeRow& r : kSummaryRight) {
        const double y = top + row++ * kSummaryPitch;
        b.label(band, s(r.captionName), s(r.caption), 3.85, y, 0.85, 0.12, font, R);
        if (r.single) {
            filled.push_back(
                {b.label(band, s(r.valueName), {}, 4.75, y, 2.0, 0.12, font), r.single});
            continue;
        }
        const QString name = s(r.valueName);
        filled.push_back(
            {b.label(band, name + QStringLiteral("Inicio"), {}, 4.75, y, 0.52, 0.12, font), nullptr,
             r.range, 0});
        filled.push_back(
            {b.label(band, name + QStringLiteral("A"), {}, 5.28, y, 0.10, 0.12, font, C), nullptr,
             r.range, 1});
        filled.push_back(
            {b.label(band, name + QStringLiteral("Fim"), {}, 5.42, y, 0.58, 0.12, font), nullptr,
             r.range, 2});
    }
    const double summaryBottom = top + std::max(leftRows, row) * kSummaryPitch;

    if (!v1) {
        // The report's code in a light grey box: below the summary at the
        // right of the analytic header, beside it in the synthetic one.
        const double boxTop = analytic ? summaryBottom + 0.04 : top + 2.5 * kSummaryPitch;
        auto* box = band.Add<report::Shape>(analytic ? QStringLiteral("ppShape13")
                                                     : QStringLiteral("ppShape1"));
        box->SetBounds(kWidth - 1.0, boxTop, 1.0, 0.24);
        box->SetBrushColor(QColor(215, 215, 215));
        box->SetPenColor(QColor(215, 215, 215));
        kept.codeBox = box;
        kept.code = b.label(
            band, analytic ? QStringLiteral("ppLabel27") : QStringLiteral("ppLabel144"),
            QStringLiteral("VEN087"), kWidth - 1.0, boxTop + 0.05, 1.0, 0.15, Font(9, B), C);
    }
    if (analytic) {
        double bottom = summaryBottom;
        if (!v1)
            bottom = summaryBottom + 0.04 + 0.24;
        band.SetHeight(bottom + 0.06);
    }
}

void ShippingLayouts::Private::buildPageFooter(Builder& b, report::Band& band,
                                               const QString& userName, Header& header) {
    const bool v1 = version == Version::V1;
    band.SetHeight(0.24);
    b.line(band, 0, 0.01, kWidth);
    const Font font(8);
    b.text(band, v1 ? "QUENFORT - Software" : "QUENFORT Software", 0, 0.05, 1.8, 0.15, font);
    header.userName = b.label(band, userName, s("Usuário: "), 2.3, 0.05, 2.9, 0.15, font, C);
    auto* when = band.Add<report::SystemVariable>(QStringLiteral("ppSystemVariableData"));
    when->SetVarType(report::SystemVariable::VarType::PrintDateTime);
    if (!v1)
        when->SetDisplayFormat(QStringLiteral("DD/MM/YYYY HH:NN"));
    when->SetBounds(5.3, 0.05, 1.15, 0.15);
    when->SetFont(font);
    auto* page = band.Add<report::SystemVariable>(QStringLiteral("ppSystemVariablePagina"));
    page->SetVarType(report::SystemVariable::VarType::PageSetDesc);
    page->SetBounds(6.46, 0.05, kWidth - 6.46, 0.15);
    page->SetFont(font);
    page->SetAlignment(R);
}

// The slaughter-lot summary: one line per row of the summary dataset, under
// its headings, and the range of validity dates of all rows. A long summary
// runs over pages: the headings print in the header of a group around all its
// rows (it never breaks), which starts each page the rows continue on and
// never ends a page by itself. Without rows the title shows them instead.
report::SubReport* ShippingLayouts::Private::buildSlaughterSummary(Builder& b, report::Band& band,
                                                                   const QString& name,
                                                                   double top) {
    auto* sub = band.Add<report::SubReport>(name);
    sub->SetBounds(0, top, 4.2, 0.5);
    report::ChildReport& child = sub->Report();
    child.SetDataPipeline(&ppBDEPipeline2);

    const QString date = GlobalFormatSettings().ShortDateFormat;
    const auto& columns = kSlaughterColumns;
    report::Group& lots = child.AddGroup(name + QStringLiteral("Lotes"), QString());
    lots.SetKeepHeaderWithNext(true);
    lots.SetReprintOnSubsequentPage(true);
    report::Band& title = child.Title();
    title.BeforePrint = [&title, this] { title.SetVisible(!ppBDEPipeline2.HasRow(0)); };
    for (report::Band* headings : {&title, &lots.Header()}) {
        headings->SetHeight(0.26);
        for (const SubColumn& c : columns)
            b.text(*headings, c.heading, c.left, 0.04, c.width, 0.15, Font(8), c.align);
        b.line(*headings, 0, 0.21, 3.4);
    }
    report::Band& detail = child.Detail();
    detail.SetHeight(0.14);
    for (const SubColumn& c : columns)
        b.field(detail, {}, s(c.field), c.left, 0.01, c.width, 0.12, Font(7), c.align,
                c.isDate ? date : QString());
    report::Band& summary = child.Summary();
    summary.SetHeight(0.24);
    b.text(summary, "Fecha vencimiento desde:.", 0, 0.06, 1.45, 0.15, Font(8));
    b.field(summary, QStringLiteral("txtMenorValidade"), QStringLiteral("menor_data_validade"), 1.5,
            0.06, 0.7, 0.15, Font(8), L, date);
    b.text(summary, "hasta:", 2.25, 0.06, 0.4, 0.15, Font(8));
    b.field(summary, QStringLiteral("txtMaiorValidade"), QStringLiteral("maior_data_validade"),
            2.65, 0.06, 0.7, 0.15, Font(8), L, date);
    return sub;
}

void ShippingLayouts::Private::buildAnalitico() {
    Builder b(version);
    report::Report& rep = ppAnalitico;
    rep.setObjectName(QStringLiteral("ppAnalitico"));
    rep.SetDataPipeline(&ppBDEPipeline1);
    const auto cols = b.place(kAnaliticoColumns);

    buildPageHeader(b, rep.PageHeader(), true);
    buildPageFooter(b, rep.PageFooter(), QStringLiteral("ppNomeUsuario"), analitico);

    report::Group& order =
        rep.AddGroup(QStringLiteral("ppGroup1"), QStringLiteral("NUMERO_PEDIDO"));
    report::Group& line =
        rep.AddGroup(QStringLiteral("ppGroup2"), QStringLiteral("DESCRICAO_LINHA"));
    report::Group& product =
        rep.AddGroup(QStringLiteral("ppGroup7"), QStringLiteral("COD_PRODUTO"));
    report::Group& day = rep.AddGroup(QStringLiteral("ppGroup5"), QStringLiteral("PRODUCAO"));
    (void)product; // breaks the production-date group at every product; prints nothing

    // An order or line header never ends a page, a page that continues a line
    // starts with its heading and column headings again, and each order is a
    // bookmark under its packing list.
    order.SetKeepHeaderWithNext(true);
    order.Outline = [this] {
        return QStringList{s("Romaneio: ") + fieldText(QStringLiteral("NUMERO_ROMANEIO")),
                           s("Pedido: ") + fieldText(QStringLiteral("NUMERO_PEDIDO")) +
                               QStringLiteral(" - ") + fieldText(QStringLiteral("RAZAO_CLIENTE"))};
    };
    line.SetKeepHeaderWithNext(true);
    line.SetReprintOnSubsequentPage(true);

    // The order header: six rows, the notes last and only where allowed.
    {
        report::Band& h = order.Header();
        h.SetStretch(true);
        h.SetHeight(1.06);
        const Font bold(9, B);
        b.line(h, 0, 0.02, kWidth);
        struct Item {
            const char* caption;
            double left, top, width;
            const char* field; // nullptr: a caption alone
            double fieldLeft, fieldWidth;
            Alignment align;
        };
        const Item items[] = {
            {"Romaneio:", 0.00, 0.06, 0.78, "NUMERO_ROMANEIO", 0.80, 0.55, L},
            {"Pedido:", 1.45, 0.06, 0.55, "NUMERO_PEDIDO", 2.02, 0.60, L},
            {"Data do Pedido:", 2.75, 0.06, 1.12, "DATA_PEDIDO", 3.90, 0.85, L},
            {"Data Faturamento:", 5.20, 0.06, 1.38, "DATA_FATURAMENTO", 6.62, 1.14, L},
            {"Cliente:", 0.00, 0.22, 0.78, "CODIGO_CLIENTE", 0.80, 0.45, R},
            {"-", 1.28, 0.22, 0.10, "RAZAO_CLIENTE", 1.40, 3.75, L},
            {"Nota Fiscal:", 5.20, 0.22, 1.38, "NOTA_SAIDA", 6.62, 1.14, L},
            {"Agente:", 0.00, 0.38, 0.78, "CODIGO_AGENTE", 0.80, 0.45, R},
            {"-", 1.28, 0.38, 0.10, "Descrição_Agente", 1.40, 3.75, L},
            {"Motorista:", 0.00, 0.54, 0.78, "CODIGO_MOTORISTA", 0.80, 0.45, R},
            {"-", 1.28, 0.54, 0.10, "MOTORISTA", 1.40, 3.75, L},
            {"Placa:", 0.00, 0.70, 0.78, "PLACA", 0.80, 0.90, L},
            {"Container:", 1.80, 0.70, 0.85, "NUMERO_CONTAINER", 2.67, 1.50, L},
        };
        const QString date = GlobalFormatSettings().ShortDateFormat;
        for (const Item& it : items) {
            b.text(h, it.caption, it.left, it.top, it.width, 0.16, bold);
            const QString field = s(it.field);
            b.field(h, {}, field, it.fieldLeft, it.top, it.fieldWidth, 0.16, bold, it.align,
                    field.startsWith(QLatin1String("DATA_")) ? date : QString());
        }
        ppLabel24 =
            b.label(h, QStringLiteral("ppLabel24"), s("Observação:"), 0, 0.86, 0.95, 0.16, bold);
        ppDBMemo1 =
            b.field<report::DBMemo>(h, QStringLiteral("ppDBMemo1"), QStringLiteral("OBSERVACAO"),
                                    1.0, 0.86, kWidth - 1.0, 0.16, Font(9));
    }

    // The product-line header carries the column headings.
    {
        report::Band& h = line.Header();
        h.SetHeight(0.43);
        b.line(h, 0, 0.02, kWidth);
        b.text(h, "Linha:", 0, 0.05, 0.50, 0.16, Font(9, I));
        b.field(h, {}, QStringLiteral("CODIGO_LINHA"), 0.50, 0.05, 0.40, 0.16, Font(9, B | I), R);
        b.text(h, "-", 0.93, 0.05, 0.10, 0.16, Font(9, B | I));
        b.field(h, {}, QStringLiteral("DESCRICAO_LINHA"), 1.05, 0.05, 4.0, 0.16, Font(9, B | I));
        b.line(h, 0, 0.23, kWidth);
        b.headings(h, cols, 0.26, Font(7), analiticoColumns);
        b.line(h, 0, 0.40, kWidth);
    }

    b.fields(rep.Detail(), cols, analiticoColumns);
    analiticoDescricao = column(analiticoColumns, "lblDescricao").field->Width();
    analiticoTerceira = column(analiticoColumns, "ppLabel95").field->Left();
    rep.Detail().SetHeight(0.14);

    product.Header().SetHeight(0);
    product.Footer().SetHeight(0);
    day.Header().SetHeight(0);

    const auto [from, to] = b.totalsSpan(cols);
    // Totals of the production date, the product line and the order.
    struct Footer {
        report::Group* group;
        const char* caption;
    };
    for (const Footer& f : {Footer{&day, "Total da Data Produção"},
                            Footer{&line, "Total da Linha:"}, Footer{&order, "Total do Pedido:"}}) {
        report::Band& band = f.group->Footer();
        band.SetHeight(0.19);
        b.line(band, from, 0.01, to - from);
        b.text(band, f.caption, from - 2.0, 0.04, 1.95, 0.13, Font(7, B), R);
        b.totals(band, cols, f.group, 0.04, Font(7));
    }

    report::Band& sum = rep.Summary();
    sum.SetStretch(true);
    sum.SetHeight(0.34);
    b.line(sum, 0, 0.02, kWidth);
    if (version == Version::V1)
        b.text(sum, "Total Geral:", from - 2.0, 0.06, 1.95, 0.14, Font(7, B), R);
    else
        b.text(sum, "TOTAL", 0, 0.06, 1.0, 0.14, Font(7, B));
    b.totals(sum, cols, nullptr, 0.06, Font(7, B));
    b.line(sum, 0, 0.22, kWidth);
    buildSlaughterSummary(b, sum, QStringLiteral("ppSubReport1"), 0.28);
}

void ShippingLayouts::Private::buildSintetico() {
    Builder b(version);
    report::Report& rep = ppSintetico;
    rep.setObjectName(QStringLiteral("ppSintetico"));
    rep.SetDataPipeline(&ppBDEPipeline1);
    const auto cols = b.place(kSinteticoColumns);
    const bool v1 = version == Version::V1;

    report::Band& header = rep.PageHeader();
    header.SetStretch(true);
    buildPageHeader(b, header, false);
    // The order block, shown while an order is filtered.
    {
        auto* block = header.Add<report::Region>(QStringLiteral("ppRegion1"));
        ppRegion1 = block;
        block->SetBounds(0, 0, kWidth, 0.78);
        block->SetVisible(false);
        const Font bold(9, B);
        const char* captions[] = {"Cliente:", "Agente:", "Motorista:"};
        const OrderBlockField* f = kOrderBlockFields;
        for (int row = 0; row < 3; ++row) {
            const double y = row * 0.15;
            b.text(*block, captions[row], 0, y, 0.85, 0.15, bold);
            orderBlockFields[2 * row] =
                b.field(*block, s(f[2 * row].name), {}, 0.88, y, 0.50, 0.15, bold, R);
            b.text(*block, "-", 1.42, y, 0.10, 0.15, bold);
            orderBlockFields[2 * row + 1] =
                b.field(*block, s(f[2 * row + 1].name), {}, 1.55, y, 4.5, 0.15, bold);
        }
        b.text(*block, "Placa:", 0, 0.45, 0.85, 0.15, bold);
        orderBlockFields[6] = b.field(*block, s(f[6].name), {}, 0.88, 0.45, 0.9, 0.15, bold);
        b.text(*block, "Container:", 1.90, 0.45, 0.85, 0.15, bold);
        orderBlockFields[7] = b.field(*block, s(f[7].name), {}, 2.78, 0.45, 1.5, 0.15, bold);
        ppLabel141 = b.label(*block, QStringLiteral("ppLabel141"), s("Observação:"), 0, 0.61, 0.95,
                             0.15, bold);
        ppDBMemo2 = b.field<report::DBMemo>(*block, QStringLiteral("ppDBMemo2"),
                                            QStringLiteral("OBSERVACAO"), 1.0, 0.61, kWidth - 1.0,
                                            0.15, Font(9));
    }
    header.SetHeight(kHeaderWithoutOrderBlock);
    buildPageFooter(b, rep.PageFooter(), QStringLiteral("ppNomeUsuario1"), sintetico);

    report::Group& brk = rep.AddGroup(QStringLiteral("ppGroup4"), QStringLiteral("QUEBRA_REL"));
    report::Group& product =
        rep.AddGroup(QStringLiteral("ppGroup3"), QStringLiteral("COD_PRODUTO"));
    // As in the analytic layout; the bookmarks follow the break: the product
    // line, or the order under its packing list.
    brk.SetKeepHeaderWithNext(true);
    brk.SetReprintOnSubsequentPage(true);
    brk.Outline = [this] {
        if (painel.quebra == 1)
            return QStringList{s("Romaneio: ") + fieldText(QStringLiteral("NUMERO_ROMANEIO")),
                               s("Pedido: ") + fieldText(QStringLiteral("NUMERO_PEDIDO"))};
        return QStringList{s("Linha: ") + fieldText(QStringLiteral("CODIGO_LINHA")) +
                           QStringLiteral(" - ") + fieldText(QStringLiteral("DESCRICAO_LINHA"))};
    };

    // The break header: the line or the order (with its invoice), then the
    // column headings.
    {
        report::Band& h = brk.Header();
        h.SetStretch(true);
        h.SetHeight(0.45);
        const Font bold(9, B);
        b.line(h, 0, 0.02, kWidth);
        lblQuebra0 =
            b.label(h, QStringLiteral("lblQuebra0"), s("Linha:"), 0, 0.05, 0.60, 0.16, bold);
        ppDBText25 = b.field(h, QStringLiteral("ppDBText25"), QStringLiteral("CODIGO_LINHA"), 0.62,
                             0.05, 0.40, 0.16, bold, R);
        ppLabel35 = b.label(h, QStringLiteral("ppLabel35"), QStringLiteral("-"), 1.05, 0.05, 0.10,
                            0.16, bold);
        ppDBText26 = b.field(h, QStringLiteral("ppDBText26"), QStringLiteral("DESCRICAO_LINHA"),
                             1.17, 0.05, 3.5, 0.16, bold);
        txtPedidoQuebra = b.field(h, QStringLiteral("txtPedidoQuebra"),
                                  QStringLiteral("NUMERO_PEDIDO"), 0.62, 0.05, 0.70, 0.16, bold);
        txtPedidoQuebra->SetVisible(false);
        ppLblNotaFiscal = b.label(h, QStringLiteral("ppLblNotaFiscal"), s("Nota Fiscal:"), 1.45,
                                  0.05, 0.95, 0.16, bold);
        ppLblNotaFiscal->SetVisible(false);
        ppDbNotaFiscal = b.field(h, QStringLiteral("ppDbNotaFiscal"), QStringLiteral("NOTA_SAIDA"),
                                 2.42, 0.05, 1.0, 0.16, bold);
        ppDbNotaFiscal->SetVisible(false);
        b.line(h, 0, 0.23, kWidth);
        b.headings(h, cols, 0.26, Font(v1 ? 8 : 7), sinteticoColumns);
        b.line(h, 0, 0.42, kWidth);
    }

    b.fields(rep.Detail(), cols, sinteticoColumns);
    rep.Detail().SetHeight(0.14);
    product.Header().SetHeight(0);

    const auto [from, to] = b.totalsSpan(cols);
    {
        // Per product: a short line over each total, no caption.
        report::Band& f = product.Footer();
        f.SetHeight(0.19);
        for (const char* total : kTotalFields) {
            const auto& col = b.columnOf(cols, total);
            b.line(f, col.left, 0.01, col.width);
        }
        b.totals(f, cols, &product, 0.04, Font(7, B));
    }
    {
        report::Band& f = brk.Footer();
        f.SetHeight(0.21);
        b.line(f, from, 0.01, to - from);
        b.text(f, "Total da Linha:", from - 2.0, 0.04, 1.95, 0.15, Font(8, B), R);
        b.totals(f, cols, &brk, 0.05, Font(7, B));
    }

    report::Band& sum = rep.Summary();
    sum.SetStretch(true);
    sum.SetHeight(0.58);
    b.line(sum, 0, 0.02, kWidth);
    if (v1)
        b.text(sum, "Total Geral:", from - 2.0, 0.06, 1.95, 0.15, Font(8, B), R);
    else
        b.text(sum, "TOTAL", 0, 0.06, 1.0, 0.15, Font(8, B));
    b.totals(sum, cols, nullptr, 0.06, Font(8, B));
    if (!v1)
        b.line(sum, from, 0.23, to - from);
    auto* notes = sum.Add<report::Region>(QStringLiteral("ppRegion2"));
    ppRegion2 = notes;
    notes->SetBounds(0, 0.28, kWidth, 0.18);
    b.label(*notes, QStringLiteral("lblObservacaoResumo"), s("Observação:"), 0, 0.02, 0.95, 0.15,
            Font(8, B));
    auto* memo = notes->Add<report::Memo>(QStringLiteral("ppMemoObservacaoResumo"));
    ppMemoObservacaoResumo = memo;
    memo->SetBounds(1.0, 0.02, kWidth - 1.0, 0.15);
    memo->SetFont(Font(8));
    buildSlaughterSummary(b, sum, QStringLiteral("ppSubReport2"), 0.52)->SetShiftRelativeTo(notes);
}

void ShippingLayouts::Private::fillSummary(const std::vector<Filled>& summary) const {
    for (const Filled& f : summary) {
        if (f.value) {
            f.label->SetCaption(f.value(painel));
            continue;
        }
        const ShippingPanelState::DateRange& range = painel.*f.range;
        switch (f.part) {
        case 0:
            f.label->SetCaption(date(range.ticked, range.start));
            break;
        case 1:
            f.label->SetCaption(range.ticked ? QStringLiteral("a") : QString());
            break;
        default:
            f.label->SetCaption(date(range.ticked, range.end));
            break;
        }
    }
}

QString ShippingLayouts::Private::fieldText(const QString& name) const {
    const db::TField* f = Q_Expedicao.FindField(name);
    if (!f || f->IsNull())
        return {};
    const QVariant v = f->AsVariant();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::Int)
        return FloatToStr(v.toDouble());
    return f->AsString().trimmed();
}

// The logo of the session's company, read once for both reports; a failure
// leaves the header without a logo and printing goes on.
void ShippingLayouts::Private::loadLogo(report::Image& image) {
    if (!image.Visible() || image.Tag() != 0)
        return;
    image.SetTag(1);
    if (!logo)
        logo = GetLogoEmpresa();
    image.SetPicture(*logo);
}

const PrintedColumn& ShippingLayouts::Private::column(const std::vector<PrintedColumn>& columns,
                                                      const char* headingName) {
    for (const PrintedColumn& c : columns)
        if (c.col->headingName && std::string_view(c.col->headingName) == headingName)
            return c;
    throw report::EReportError(
        QStringLiteral("A coluna \"%1\" não está no layout.").arg(s(headingName)));
}

// ------------------------------------------------------------------ object

ShippingLayouts::ShippingLayouts(Version version, db::TQuery& Q_Expedicao,
                                 db::TQuery& Q_ResumoAbate)
    : d(std::make_unique<Private>(version, Q_Expedicao, Q_ResumoAbate)) {
    d->buildAnalitico();
    d->buildSintetico();
    d->ppAnalitico.BeforePrint = [this] { ppAnaliticoBeforePrint(); };
    d->ppAnalitico.PageHeader().BeforePrint = [this] { ppHeaderBand1BeforePrint(); };
    d->ppAnalitico.Groups(0).Header().BeforePrint = [this] { ppGroupHeaderBand1BeforePrint(); };
    d->ppSintetico.BeforePrint = [this] { ppSinteticoBeforePrint(); };
    d->ppSintetico.PageHeader().BeforePrint = [this] { ppHeaderBand2BeforePrint(); };
}

ShippingLayouts::~ShippingLayouts() = default;

ShippingPanelState::Version ShippingLayouts::Versao() const {
    return d->version;
}

report::Report& ShippingLayouts::ppAnalitico() {
    return d->ppAnalitico;
}

report::Report& ShippingLayouts::ppSintetico() {
    return d->ppSintetico;
}

report::Report& ShippingLayouts::Report(ShippingLayout layout) {
    return layout == ShippingLayout::Sintetico ? d->ppSintetico : d->ppAnalitico;
}

const ShippingPanelState& ShippingLayouts::Painel() const {
    return d->painel;
}

void ShippingLayouts::AplicaChaves(const ShippingPanelState& state) {
    d->painel = state;

    // 1. The packing-list notes region is hidden unless step 3 shows it.
    d->ppRegion2->SetVisible(false);

    // 2. Traceability code or validity date in the third column.
    const bool rast = state.codRastreabilidade;
    const QString heading = rast ? s("Rastreabilidade - Abate") : s("Validade");
    const QString field = rast ? QStringLiteral("RASTREABILIDADE") : QStringLiteral("VALIDADE");
    const PrintedColumn& a = Private::column(d->analiticoColumns, "ppLabel95");
    const PrintedColumn& sint = Private::column(d->sinteticoColumns, "ppLabel96");
    a.heading->SetCaption(heading);
    sint.heading->SetCaption(heading);
    a.field->SetDataField(field);
    sint.field->SetDataField(field);
    if (d->version == Version::V2) {
        // A date needs less room than a traceability code: the product names
        // take the difference.
        const PrintedColumn& desc = Private::column(d->analiticoColumns, "lblDescricao");
        const double right = a.field->Left() + a.field->Width();
        const double left = rast ? d->analiticoTerceira : right - kValidadeWidthV2;
        const double widen = left - d->analiticoTerceira;
        for (report::Component* c : {static_cast<report::Component*>(desc.heading),
                                     static_cast<report::Component*>(desc.field)})
            c->SetWidth(d->analiticoDescricao + widen);
        for (report::Component* c : {static_cast<report::Component*>(a.heading),
                                     static_cast<report::Component*>(a.field)}) {
            c->SetLeft(left);
            c->SetWidth(right - left);
        }
    }

    // 3. The synthetic report's notes region and order block.
    if (state.Sintetico()) {
        if (state.romaneio.ticked && !state.pedido.ticked) {
            d->ppRegion2->SetVisible(state.imprimirObservacao);
            d->ppMemoObservacaoResumo->SetText(QString());
            if (state.imprimirObservacao)
                d->ppMemoObservacaoResumo->SetText(
                    ObservacoesPedidosRomaneio(state.romaneio.value));
        }
        const bool order = state.pedido.ticked;
        d->ppRegion1->SetTop(order ? kOrderBlockTop : 0);
        d->ppRegion1->SetVisible(order);
        d->ppSintetico.PageHeader().SetHeight(order ? kHeaderWithOrderBlock
                                                    : kHeaderWithoutOrderBlock);
        for (std::size_t i = 0; i < std::size(kOrderBlockFields); ++i)
            d->orderBlockFields[i]->SetDataField(order ? s(kOrderBlockFields[i].field) : QString());
        if (order) {
            d->ppLabel141->SetVisible(state.imprimirObservacao);
            d->ppDBMemo2->SetVisible(state.imprimirObservacao);
        }
    }

    if (d->version == Version::V1)
        cxColunaPropertiesChange(state.colunaProducao);
}

void ShippingLayouts::cxColunaPropertiesChange(int coluna) {
    if (d->version != Version::V1)
        return;
    const QString heading = coluna == 1 ? s("Data Produção") : s("Desossa/Embalagem");
    Private::column(d->analiticoColumns, "ppLabel16").heading->SetCaption(heading);
    Private::column(d->sinteticoColumns, "ppLabel117").heading->SetCaption(heading);
}

namespace {

// What a PDF of the run says about itself: the printed title, the user, and
// what the report is of.
report::DocumentInfo documentInfo(const QString& title, const QString& user,
                                  const ShippingPanelState& painel) {
    return {title, user,
            s("Relatório de Expedição") +
                (painel.empresa.isEmpty() ? QString() : QStringLiteral(" - ") + painel.empresa)};
}

} // namespace

void ShippingLayouts::ppAnaliticoBeforePrint() {
    Private::Header& h = d->analitico;
    if (d->version == Version::V2) {
        h.title->SetVisible(true);
        h.codeBox->SetVisible(true);
        h.code->SetVisible(true);
    }
    const QString user = GetUsuario();
    h.userName->SetCaption(s("Usuário: ") + user);
    h.regionCaption->SetCaption(d->painel.TeamMode() ? s("Equipe:") : s("Região:"));
    if (d->painel.printType == ShippingPanelState::PrintType::Analitico)
        h.title->SetCaption(d->painel.nomeRelatorio);
    d->loadLogo(*h.logo);
    d->ppAnalitico.Info() = documentInfo(h.title->Caption(), user, d->painel);
}

void ShippingLayouts::ppHeaderBand1BeforePrint() {
    d->fillSummary(d->analiticoSummary);
}

void ShippingLayouts::ppGroupHeaderBand1BeforePrint() {
    const db::TField* notes = d->Q_Expedicao.FindField(QStringLiteral("OBSERVACAO"));
    const bool show = d->painel.imprimirObservacao && notes && !notes->IsNull();
    d->ppLabel24->SetVisible(show);
    d->ppDBMemo1->SetVisible(show);
}

void ShippingLayouts::ppSinteticoBeforePrint() {
    Private::Header& h = d->sintetico;
    const QString user = GetUsuario();
    h.userName->SetCaption(s("Usuário: ") + user);
    h.regionCaption->SetCaption(d->painel.TeamMode() ? s("Equipe:") : s("Região:"));
    d->ppSintetico.Info() = documentInfo(h.title->Caption(), user, d->painel);
    if (!d->painel.Sintetico())
        return;
    h.title->SetCaption(d->painel.nomeRelatorio);
    d->ppSintetico.Info().title = d->painel.nomeRelatorio;
    const bool byOrder = d->painel.quebra == 1;
    for (report::Component* c :
         std::initializer_list<report::Component*>{d->ppLabel35, d->ppDBText26, d->ppDBText25})
        c->SetVisible(!byOrder);
    for (report::Component* c : std::initializer_list<report::Component*>{
             d->txtPedidoQuebra, d->ppLblNotaFiscal, d->ppDbNotaFiscal})
        c->SetVisible(byOrder);
    d->lblQuebra0->SetCaption(byOrder ? s("Pedido:") : s("Linha:"));
}

void ShippingLayouts::ppHeaderBand2BeforePrint() {
    d->loadLogo(*d->sintetico.logo);
    d->fillSummary(d->sinteticoSummary);
}

std::vector<ShippingColumn> ShippingLayouts::Colunas(ShippingLayout layout) {
    const std::vector<PrintedColumn>& printed =
        layout == ShippingLayout::Analitico ? d->analiticoColumns : d->sinteticoColumns;
    std::vector<ShippingColumn> columns;
    for (const PrintedColumn& c : printed) {
        if (!c.field->Visible())
            continue;
        const QString field = c.field->DataField();
        ShippingColumn::Kind kind = ShippingColumn::Kind::Plain;
        if (c.col->print == Print::Weight)
            kind = ShippingColumn::Kind::Weight;
        else if (c.col->print == Print::Date)
            kind = ShippingColumn::Kind::Date;
        else if (field == QLatin1String("PRODUCAO") || field == QLatin1String("VALIDADE") ||
                 field == QLatin1String("PRODUCAO_ORIGEM"))
            kind = ShippingColumn::Kind::DateText; // written by the statement as dd/mm/yyyy
        columns.push_back({c.heading->Caption(), field, kind});
    }
    return columns;
}

std::vector<ShippingColumn> ShippingLayouts::ColunasResumoAbate() {
    std::vector<ShippingColumn> columns;
    for (const SubColumn& c : kSlaughterColumns)
        columns.push_back({s(c.heading), s(c.field),
                           c.isDate ? ShippingColumn::Kind::Date : ShippingColumn::Kind::Plain});
    return columns;
}

std::vector<std::pair<QString, QString>>
ShippingLayouts::ResumoDoFiltro(ShippingLayout layout) const {
    const ShippingPanelState& painel = d->painel;
    std::vector<std::pair<QString, QString>> rows;
    for (const SummaryRow& r : kSummaryLeft) {
        if (r.analyticOnly && layout != ShippingLayout::Analitico)
            continue;
        const QString caption =
            r.caption ? s(r.caption) : (painel.TeamMode() ? s("Equipe:") : s("Região:"));
        rows.emplace_back(caption, r.value(painel));
    }
    for (const RangeRow& r : kSummaryRight) {
        QString value;
        if (r.single) {
            value = r.single(painel);
        } else {
            const ShippingPanelState::DateRange& range = painel.*r.range;
            if (range.ticked)
                value = date(true, range.start) + QStringLiteral(" a ") + date(true, range.end);
        }
        rows.emplace_back(s(r.caption), value);
    }
    return rows;
}
