#include "ReportFixtures.h"

#include <QDir>

namespace fixtures {

namespace {
const report::Item* find(const report::Page& page, const QString& text) {
    for (const report::Item& item : page.items)
        if (item.kind == report::Item::Text && page.TextOf(item) == text)
            return &item;
    return nullptr;
}
} // namespace

double CaptureDevice::TopOf(int page, const QString& text) const {
    const report::Item* item = find(pages.at(page), text);
    return item ? item->y / double(report::kDotsPerInch) : -1;
}

double CaptureDevice::LeftOf(int page, const QString& text) const {
    const report::Item* item = find(pages.at(page), text);
    return item ? item->x / double(report::kDotsPerInch) : -1;
}

QStringList CaptureDevice::Lines(int page) const {
    QStringList out;
    const report::Page& p = pages.at(page);
    for (const auto& line : p.TextLines()) {
        QStringList items;
        for (const report::Item* item : line)
            items << p.TextOf(*item).toString();
        out << items.join(QLatin1Char('\t'));
    }
    return out;
}

QStringList TextPages(report::Report& report) {
    report::TextDevice device;
    report.PrintToDevice(device);
    return device.Pages();
}

QStringList AllLines(report::Report& report) {
    QStringList lines;
    for (const QString& page : TextPages(report))
        lines << page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

report::Label* AddLabel(report::Container& band, const QString& name, const QString& caption,
                        double left, double top, double width, double height) {
    auto* label = band.Add<report::Label>(name);
    label->SetCaption(caption);
    label->SetBounds(left, top, width, height);
    label->SetFont(report::Font(8));
    return label;
}

report::DBText* AddField(report::Container& band, const QString& name, const QString& field,
                         double left, double top, double width, double height) {
    auto* text = band.Add<report::DBText>(name);
    text->SetDataField(field);
    text->SetBounds(left, top, width, height);
    text->SetFont(report::Font(8));
    return text;
}

void SetBodyHeight(report::Report& report, double body) {
    const double margin = (297.0 - body * 25.4) / 2;
    report.PrinterSetup().marginTop = margin;
    report.PrinterSetup().marginBottom = margin;
}

report::MemoryPipeline Shipments() {
    report::MemoryPipeline p({"NUMERO_PEDIDO", "LINHA", "PRODUTO", "PESO"});
    p.SetUserName("Expedicao");
    p.AddRow({10, "Bovinos", "Alcatra", 1.5});
    p.AddRow({10, "Bovinos", "Picanha", 2.0});
    p.AddRow({10, "Suínos", "Lombo", 0.25});
    p.AddRow({20, "Suínos", "Pernil", 1000.0});
    p.AddRow({30, "Aves", "Peito", 3.0});
    p.AddRow({30, "Aves", "Coxa", 4.0});
    return p;
}

} // namespace fixtures

namespace fixtures {

using namespace report;

ShippingReport::ShippingReport(int orders, int linesPerOrder, int boxesPerLine, int lotCount)
    : boxes({"NUMERO_PEDIDO", "RAZAO_CLIENTE", "DESCRICAO_LINHA", "COD_PRODUTO", "DESC_PRODUTO",
             "PESO", "PESO_BRUTO", "CAIXA"}),
      lots({"DATA_PRODUCAO", "NUMERO_LOTE", "DATA_ABATE", "ORIGEM"}) {
    boxes.SetUserName("BDEPipeline1");
    lots.SetUserName("BDEPipeline2");
    const QStringList lineNames = {"Bovinos", "Suínos", "Aves", "Miúdos"};
    int box = 1;
    for (int o = 0; o < orders; ++o)
        for (int l = 0; l < linesPerOrder; ++l)
            for (int b = 0; b < boxesPerLine; ++b) {
                const double peso = 10 + (box % 7) * 1.25;
                totalWeight += peso;
                boxes.AddRow({1000 + o, QStringLiteral("Frigorífico Cliente %1 Ltda.").arg(o + 1),
                              lineNames[l % lineNames.size()], 500 + l * 10 + b % 2,
                              QStringLiteral("Corte especial nº %1").arg(l * 10 + b % 2), peso,
                              peso + 0.75,
                              QStringLiteral("%1").arg(100000 + box, 9, 10, QChar('0'))});
                ++box;
            }
    for (int i = 0; i < lotCount; ++i)
        lots.AddRow({QDate(2024, 3, 1 + i % 28), 7000 + i, QDate(2024, 2, 20 + i % 8),
                     QStringLiteral("Fazenda %1").arg(i + 1)});

    report.SetDataPipeline(&boxes);
    const Font header(7, Font::Italic);
    const Font bold9(9, Font::Bold);
    const Font small(7);

    Band& ph = report.PageHeader();
    ph.SetHeight(1.0);
    auto* logo = ph.Add<Image>("ppImage1");
    QImage picture(146, 53, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    logo->SetPicture(picture);
    logo->SetBounds(0, 0, 1.437, 0.52);
    auto* title =
        AddLabel(ph, "ppLabel2", "Conferência de Expedição - Analítico", 3.0, 0, 4.7, 0.25);
    title->SetFont(Font(14, Font::Bold));
    title->SetAlignment(Alignment::Right);
    auto* rule = ph.Add<Line>("ppLine1");
    rule->SetBounds(0, 0.56, 7.7, 0.02);
    const QStringList captions = {"Empresa:", "Região:", "Romaneio:"};
    const QStringList values = {"Frigorífico Modelo S.A.", "<Todas>", "<Todas>"};
    for (int i = 0; i < captions.size(); ++i) {
        auto* c =
            AddLabel(ph, QStringLiteral("cap%1").arg(i), captions[i], 0, 0.6 + i * 0.12, 0.8, 0.12);
        c->SetFont(header);
        c->SetAlignment(Alignment::Right);
        AddLabel(ph, QStringLiteral("val%1").arg(i), values[i], 0.85, 0.6 + i * 0.12, 3, 0.12)
            ->SetFont(header);
    }

    Group& order = report.AddGroup("ppGroup1", "NUMERO_PEDIDO");
    Band& oh = order.Header();
    oh.SetHeight(0.42);
    oh.SetStretch(true);
    oh.Add<Line>("ohLine")->SetBounds(0, 0.02, 7.7, 0.02);
    AddLabel(oh, "ohPedido", "Pedido:", 0, 0.06, 0.6)->SetFont(bold9);
    AddField(oh, "ohNumero", "NUMERO_PEDIDO", 0.65, 0.06, 0.8)->SetFont(bold9);
    AddLabel(oh, "ohCliente", "Cliente:", 0, 0.22, 0.6)->SetFont(bold9);
    AddField(oh, "ohRazao", "RAZAO_CLIENTE", 0.65, 0.22, 4)->SetFont(bold9);

    Group& line = report.AddGroup("ppGroup2", "DESCRICAO_LINHA");
    Band& lh = line.Header();
    lh.SetHeight(0.42);
    AddLabel(lh, "lhLinha", "Linha:", 0, 0.04, 0.5)->SetFont(Font(9, Font::Italic));
    AddField(lh, "lhDescricao", "DESCRICAO_LINHA", 0.55, 0.04, 3)
        ->SetFont(Font(9, Font::Bold | Font::Italic));
    lh.Add<Line>("lhLine")->SetBounds(0, 0.22, 7.7, 0.02);
    const struct {
        const char* caption;
        const char* field;
        double left, width;
        Alignment align;
        const char* format;
    } columns[] = {
        {"Prod.", "COD_PRODUTO", 0, 0.45, Alignment::Right, ""},
        {"Descrição", "DESC_PRODUTO", 0.55, 2.4, Alignment::Left, ""},
        {"Peso", "PESO", 3.0, 0.9, Alignment::Right, "#,0.000;-#,0.000"},
        {"Peso Bruto", "PESO_BRUTO", 4.0, 0.9, Alignment::Right, "#,0.000;-#,0.000"},
        {"No. Etiqueta", "CAIXA", 5.1, 1.2, Alignment::Left, ""},
    };
    Band& detail = report.Detail();
    detail.SetHeight(0.15);
    for (const auto& col : columns) {
        auto* heading = AddLabel(lh, QStringLiteral("h_%1").arg(col.field), col.caption, col.left,
                                 0.25, col.width, 0.14);
        heading->SetFont(small);
        heading->SetAlignment(col.align);
        auto* field = AddField(detail, QStringLiteral("d_%1").arg(col.field), col.field, col.left,
                               0, col.width, 0.14);
        field->SetFont(small);
        field->SetAlignment(col.align);
        field->SetDisplayFormat(col.format);
    }
    auto addTotals = [&](Band& band, const QString& prefix, Group* reset, int style) {
        for (const char* f : {"PESO", "PESO_BRUTO"}) {
            auto* sum = band.Add<RunningSum>(prefix + f);
            sum->SetDataField(f);
            sum->SetResetGroup(reset);
            sum->SetDisplayFormat("#,0.000;-#,0.000");
            sum->SetAlignment(Alignment::Right);
            sum->SetFont(Font(7, style));
            sum->SetBounds(QString(f) == "PESO" ? 3.0 : 4.0, 0.05, 0.9, 0.14);
        }
    };
    Band& lf = line.Footer();
    lf.SetHeight(0.22);
    lf.Add<Line>("lfLine")->SetBounds(3.0, 0.01, 1.9, 0.02);
    AddLabel(lf, "lfTotal", "Total da Linha:", 1.5, 0.05, 1.4, 0.14)->SetFont(Font(7, Font::Bold));
    addTotals(lf, "lf", &line, Font::Regular);
    Band& of = order.Footer();
    of.SetHeight(0.22);
    of.Add<Line>("ofLine")->SetBounds(3.0, 0.01, 1.9, 0.02);
    AddLabel(of, "ofTotal", "Total do Pedido:", 1.5, 0.05, 1.4, 0.14)->SetFont(Font(7, Font::Bold));
    addTotals(of, "of", &order, Font::Regular);

    Band& summary = report.Summary();
    summary.SetHeight(0.6);
    summary.SetStretch(true);
    summary.Add<Line>("smLine")->SetBounds(0, 0.02, 7.7, 0.02);
    AddLabel(summary, "smTotal", "Total Geral:", 1.5, 0.06, 1.4, 0.14)
        ->SetFont(Font(7, Font::Bold));
    addTotals(summary, "sm", nullptr, Font::Bold);
    auto* sub = summary.Add<SubReport>("ppSubReport1");
    sub->SetBounds(0, 0.3, 5, 0.2);
    ChildReport& child = sub->Report();
    child.SetDataPipeline(&lots);
    child.Title().SetHeight(0.2);
    const char* lotCaptions[] = {"Fecha Prod.", "Lote", "Fecha Faena", "Origem"};
    const char* lotFields[] = {"DATA_PRODUCAO", "NUMERO_LOTE", "DATA_ABATE", "ORIGEM"};
    child.Detail().SetHeight(0.15);
    for (int i = 0; i < 4; ++i) {
        AddLabel(child.Title(), QStringLiteral("sh%1").arg(i), lotCaptions[i], i * 1.1, 0, 1.0,
                 0.15);
        AddField(child.Detail(), QStringLiteral("sd%1").arg(i), lotFields[i], i * 1.1, 0, 1.0, 0.14)
            ->SetFont(small);
    }
    child.Summary().SetHeight(0.2);
    AddLabel(child.Summary(), "ssFim", "Fecha vencimiento desde:.", 0, 0.03, 2, 0.14);

    Band& pf = report.PageFooter();
    pf.SetHeight(0.25);
    pf.Add<Line>("pfLine")->SetBounds(0, 0.01, 7.7, 0.02);
    AddLabel(pf, "pfSoftware", "QUENFORT - Software", 0, 0.05, 2, 0.15);
    AddLabel(pf, "ppNomeUsuario", "Usuário: EXPEDICAO", 2.8, 0.05, 2, 0.15);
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

} // namespace fixtures

namespace fixtures {

ScreenshotFolder::ScreenshotFolder() {
    folder_ = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
    if (folder_.isEmpty())
        folder_ = temporary_.path();
    else
        QDir().mkpath(folder_);
}

QString ScreenshotFolder::FilePath(const QString& name) const {
    return QDir(folder_).filePath(name);
}

} // namespace fixtures
