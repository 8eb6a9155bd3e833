#include "ReportFixtures.h"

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

report::MemoryPipeline Shipments() {
    report::MemoryPipeline p({"NUMERO_PEDIDO", "LINHA", "PRODUTO", "PESO"});
    p.SetUserName("Expedicao");
    p.AddRow({10, "Bovinos", "Alcatra", 1.5});
    p.AddRow({10, "Bovinos", "Picanha", 2.0});
    p.AddRow({10, "Suínos", "Lombo", 0.25});
    p.AddRow({20, "Bovinos", "Cupim", 1000.0});
    p.AddRow({30, "Aves", "Peito", 3.0});
    p.AddRow({30, "Aves", "Coxa", 4.0});
    return p;
}

} // namespace fixtures
