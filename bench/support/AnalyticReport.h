#pragma once

// A synthetic analytic shipping report for benchmarks: orders, product lines,
// products and production dates as four nested groups with running totals, a
// page header with logo and filter summary, and a footer with "page n of m".
// Rows come from a memory pipeline, so the benchmarks measure the report layer
// alone.
#include "report/Pipeline.h"
#include "report/Report.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace analytic {

using namespace report;

inline const QString kWeight = QStringLiteral("#,0.000;-#,0.000");
inline const QString kCount = QStringLiteral("#,0");

enum Field {
    PEDIDO,
    CLIENTE,
    LINHA,
    COD,
    DESC,
    PRODUCAO,
    RAST,
    PESO,
    BRUTO,
    QTDE,
    PECAS,
    CAIXA,
    NFIELDS
};
inline const QStringList kFieldNames = {"NUMERO_PEDIDO",   "RAZAO_CLIENTE", "DESCRICAO_LINHA",
                                        "COD_PRODUTO",     "DESC_PRODUTO",  "PRODUCAO",
                                        "RASTREABILIDADE", "PESO",          "PESO_BRUTO",
                                        "QTDE_LOTE",       "QUANTIDADE",    "CAIXA"};

struct Column {
    const char* heading;
    Field field;
    double left, width;
    Alignment align;
    QString format;
};
inline const Column kColumns[] = {
    {"Prod.", COD, 0.0, 0.45, Alignment::Right, {}},
    {"Descrição", DESC, 0.5, 2.0, Alignment::Left, {}},
    {"Rastreabilidade - Abate", RAST, 2.55, 1.2, Alignment::Left, {}},
    {"Peso", PESO, 3.8, 0.7, Alignment::Right, kWeight},
    {"Peso Bruto", BRUTO, 4.55, 0.7, Alignment::Right, kWeight},
    {"Qtde.", QTDE, 5.3, 0.4, Alignment::Right, {}},
    {"Nº Peças", PECAS, 5.75, 0.45, Alignment::Right, {}},
    {"No. Etiqueta", CAIXA, 6.25, 0.85, Alignment::Left, {}},
    {"Desossa", PRODUCAO, 7.15, 0.55, Alignment::Left, {}},
};
// The four totals: field, left, width, format.
struct Total {
    Field field;
    double left, width;
    QString format;
};
inline const Total kTotals[] = {{PESO, 3.8, 0.7, kWeight},
                                {BRUTO, 4.55, 0.7, kWeight},
                                {QTDE, 5.3, 0.4, kCount},
                                {PECAS, 5.75, 0.45, kCount}};
inline const QStringList kFilterCaptions = {
    "Empresa:", "Região:", "Romaneio:", "Pedido:", "Cliente:", "Produto:"};
inline const QStringList kFilterValues = {
    "Frigorífico Modelo S.A.", "<Todas>", "<Todas>", "<Todas>", "<Todas>", "<Todas>"};

// Band heights, inches.
constexpr double kHeader = 1.25, kFooter = 0.25, kOrderHead = 0.4, kLineHead = 0.45, kDetail = 0.15,
                 kDateFoot = 0.2, kLineFoot = 0.2, kOrderFoot = 0.22, kSummary = 0.3;

inline MemoryPipeline makeData(int rows) {
    MemoryPipeline data(kFieldNames);
    data.SetUserName("BDEPipeline1");
    const QStringList lines = {"Bovinos", "Suínos", "Aves", "Miúdos"};
    for (int i = 0; i < rows; ++i) {
        const int order = 100000 + i / 200;
        const int line = (i / 50) % 4;
        const int product = 500 + line * 10 + (i / 10) % 5;
        const int day = 1 + (i / 5) % 28;
        const double peso = 8 + (i % 13) * 0.875;
        data.AddRow({order, QStringLiteral("Cliente %1 Comércio de Carnes Ltda.").arg(order % 97),
                     lines[line], product,
                     QStringLiteral("Corte bovino especial nº %1").arg(product),
                     QStringLiteral("%1/03/2024").arg(day, 2, 10, QChar('0')),
                     QStringLiteral("0123%1032400").arg(day, 2, 10, QChar('0')), peso, peso + 0.75,
                     1 + i % 3, 2 + i % 5, QStringLiteral("%1").arg(7000000 + i)});
    }
    return data;
}

inline QImage makeLogo() {
    QImage logo(146, 53, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 160));
    return logo;
}

// ------------------------------------------------------------------ engine

inline Label* label(Container& c, const QString& caption, double left, double top, double width,
                    Font font, Alignment align = Alignment::Left) {
    static int n = 0;
    auto* l = c.Add<Label>(QStringLiteral("lbl%1").arg(++n));
    l->SetCaption(caption);
    l->SetBounds(left, top, width, 0.15);
    l->SetFont(font);
    l->SetAlignment(align);
    return l;
}

inline void line(Container& c, double left, double top, double width) {
    static int n = 0;
    c.Add<Line>(QStringLiteral("lin%1").arg(++n))->SetBounds(left, top, width, 0.02);
}

inline void totals(Band& band, Group* reset, int style) {
    static int n = 0;
    for (const Total& t : kTotals) {
        auto* sum = band.Add<RunningSum>(QStringLiteral("sum%1").arg(++n));
        sum->SetDataField(kFieldNames[t.field]);
        sum->SetResetGroup(reset);
        sum->SetDisplayFormat(t.format);
        sum->SetAlignment(Alignment::Right);
        sum->SetFont(Font(7, style));
        sum->SetBounds(t.left, 0.04, t.width, 0.14);
    }
}

inline void buildReport(Report& rep, MemoryPipeline& data, const QImage& logo) {
    rep.SetDataPipeline(&data);
    Band& ph = rep.PageHeader();
    ph.SetHeight(kHeader);
    auto* image = ph.Add<Image>("ppImage1");
    image->SetPicture(logo);
    image->SetBounds(0, 0, 1.437, 0.52);
    label(ph, "Conferência de Expedição - Analítico", 3.0, 0, 4.7, Font(14, Font::Bold),
          Alignment::Right);
    line(ph, 0, 0.56, 7.7);
    for (int i = 0; i < kFilterCaptions.size(); ++i) {
        label(ph, kFilterCaptions[i], 0, 0.6 + i * 0.1, 0.8, Font(7, Font::Italic),
              Alignment::Right);
        label(ph, kFilterValues[i], 0.85, 0.6 + i * 0.1, 3, Font(7, Font::Italic));
    }
    Group& order = rep.AddGroup("ppGroup1", "NUMERO_PEDIDO");
    Group& lineGroup = rep.AddGroup("ppGroup2", "DESCRICAO_LINHA");
    rep.AddGroup("ppGroup7", "COD_PRODUTO");
    Group& date = rep.AddGroup("ppGroup5", "PRODUCAO");

    Band& oh = order.Header();
    oh.SetHeight(kOrderHead);
    line(oh, 0, 0.02, 7.7);
    label(oh, "Pedido:", 0, 0.06, 0.6, Font(9, Font::Bold));
    auto* number = oh.Add<DBText>("ohNumero");
    number->SetDataField("NUMERO_PEDIDO");
    number->SetBounds(0.65, 0.06, 0.8, 0.15);
    number->SetFont(Font(9, Font::Bold));
    label(oh, "Cliente:", 0, 0.22, 0.6, Font(9, Font::Bold));
    auto* client = oh.Add<DBText>("ohCliente");
    client->SetDataField("RAZAO_CLIENTE");
    client->SetBounds(0.65, 0.22, 4, 0.15);
    client->SetFont(Font(9, Font::Bold));

    Band& lh = lineGroup.Header();
    lh.SetHeight(kLineHead);
    label(lh, "Linha:", 0, 0.04, 0.5, Font(9, Font::Italic));
    auto* desc = lh.Add<DBText>("lhLinha");
    desc->SetDataField("DESCRICAO_LINHA");
    desc->SetBounds(0.55, 0.04, 3, 0.15);
    desc->SetFont(Font(9, Font::Bold | Font::Italic));
    line(lh, 0, 0.22, 7.7);
    line(lh, 0, 0.41, 7.7);
    Band& detail = rep.Detail();
    detail.SetHeight(kDetail);
    for (const Column& col : kColumns) {
        label(lh, col.heading, col.left, 0.25, col.width, Font(7), col.align);
        auto* text = detail.Add<DBText>(QStringLiteral("d%1").arg(kFieldNames[col.field]));
        text->SetDataField(kFieldNames[col.field]);
        text->SetDisplayFormat(col.format);
        text->SetAlignment(col.align);
        text->SetFont(Font(7));
        text->SetBounds(col.left, 0, col.width, 0.14);
    }
    Band& df = date.Footer();
    df.SetHeight(kDateFoot);
    line(df, 3.8, 0.01, 2.4);
    label(df, "Total da Data Produção", 1.5, 0.04, 2.2, Font(7, Font::Bold), Alignment::Right);
    totals(df, &date, Font::Regular);
    Band& lf = lineGroup.Footer();
    lf.SetHeight(kLineFoot);
    line(lf, 3.8, 0.01, 2.4);
    label(lf, "Total da Linha:", 1.5, 0.04, 2.2, Font(7, Font::Bold), Alignment::Right);
    totals(lf, &lineGroup, Font::Regular);
    Band& of = order.Footer();
    of.SetHeight(kOrderFoot);
    label(of, "Total do Pedido:", 1.5, 0.04, 2.2, Font(7, Font::Bold), Alignment::Right);
    totals(of, &order, Font::Regular);
    Band& sm = rep.Summary();
    sm.SetHeight(kSummary);
    line(sm, 0, 0.02, 7.7);
    label(sm, "Total Geral:", 1.5, 0.08, 2.2, Font(7, Font::Bold), Alignment::Right);
    totals(sm, nullptr, Font::Bold);

    Band& pf = rep.PageFooter();
    pf.SetHeight(kFooter);
    line(pf, 0, 0.01, 7.7);
    label(pf, "QUENFORT - Software", 0, 0.05, 2, Font(8));
    label(pf, "Usuário: EXPEDICAO", 2.8, 0.05, 2, Font(8));
    auto* when = pf.Add<SystemVariable>("pfData");
    when->SetVarType(SystemVariable::VarType::PrintDateTime);
    when->SetDisplayFormat("DD/MM/YYYY HH:NN");
    when->SetFont(Font(8));
    when->SetBounds(5.0, 0.05, 1.3, 0.15);
    auto* page = pf.Add<SystemVariable>("pfPagina");
    page->SetFont(Font(8));
    page->SetAlignment(Alignment::Right);
    page->SetBounds(6.3, 0.05, 1.4, 0.15);
}

} // namespace analytic
