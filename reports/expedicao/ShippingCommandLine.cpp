#include "ShippingCommandLine.h"

#include "ShippingStatements.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "db/Types.h"

namespace {

const std::vector<ShippingOption> kOptions = {
    {"v2", nullptr, "version 2 of the report"},
    {"company", "N", "the company (default 1)"},
    {"region", "N", "sales region, or sales team in team mode"},
    {"packing-list", "N", "packing list"},
    {"order", "N", "order"},
    {"agent", "N", "sales agent"},
    {"customer", "N", "customer"},
    {"product", "N", "product"},
    {"lines", "L1,L2,...", "product-line codes separated by commas"},
    {"box", "TEXT", "box number"},
    {"production-order", "N",
     "production order (0: every production order, and then another filter is needed)"},
    {"production", "D1..D2", "production dates"},
    {"label", "D1..D2", "packaging (label) dates"},
    {"movement", "D1[ T1]..D2[ T2]",
     "movement dates and times; a date without a time starts at 00:00:00 and, as the end, "
     "takes in its whole day (to 23:59:59)"},
    {"invoicing", "D1..D2", "invoicing dates"},
    {"plant", "TEXT", "plant: the last three characters of the box number"},
    {"synthetic", nullptr, "the synthetic print type (default analytic)"},
    {"break-by-order", nullptr, "synthetic report broken by order instead of product line"},
    {"traceability", nullptr, "print the traceability code"},
    {"notes", nullptr, "print the order notes"},
    {"title", "TEXT", "the report title"},
};

// The options that tick a filter the panel counts as one: any of them lets the
// report run (the region narrows, but is no filter of its own).
const char* const kFilterOptions[] = {
    "packing-list",     "order",      "agent", "customer", "product",   "lines", "box",
    "production-order", "production", "label", "movement", "invoicing", "plant"};

// Dates on the command line are always the module's dd/mm/yyyy, whatever the
// user's locale.
const FormatSettings kDates;

[[noreturn]] void refuse(const QString& option, const QString& problem) {
    throw Exception(QStringLiteral("--%1: %2").arg(option, problem));
}

qint64 code(const QString& option, const QString& text, qint64 min = 0,
            qint64 max = kMaxPanelCode) {
    const std::optional<qint64> value = ReadWholeNumber(text, min, max);
    if (!value)
        throw Exception(WholeNumberRefusal(option, text, min, max));
    return *value;
}

// "D1..D2"; also "D1-D2", which cannot be read otherwise since the dates are
// written with slashes.
std::pair<QString, QString> splitRange(const QString& option, const QString& text,
                                       const char* syntax) {
    qsizetype at = text.indexOf(QLatin1String(".."));
    qsizetype width = 2;
    if (at < 0 || text.indexOf(QLatin1String(".."), at + 2) >= 0) {
        at = text.count(QLatin1Char('-')) == 1 && at < 0 ? text.indexOf(QLatin1Char('-')) : -1;
        width = 1;
    }
    if (at < 0)
        refuse(option, QStringLiteral("'%1' is not a range %2").arg(text, QLatin1String(syntax)));
    return {text.left(at).trimmed(), text.mid(at + width).trimmed()};
}

QDate date(const QString& option, const QString& text) {
    try {
        if (!text.isEmpty())
            return StrToDate(text, kDates);
    } catch (const EConvertError&) {
    }
    refuse(option, QStringLiteral("'%1' is not a date (dd/mm/yyyy)").arg(text));
}

void dateRange(const QString& option, const QString& text, ShippingPanelState::DateRange& range) {
    const auto [start, end] = splitRange(option, text, "D1..D2");
    range = {true, date(option, start), date(option, end)};
}

// A movement bound: a date and a time, or a date alone, which starts at its
// first second and, as the end, ends at its last.
QDateTime movementBound(const QString& option, const QString& text, bool end) {
    if (!text.contains(QLatin1Char(' ')))
        return db::WallClock(date(option, text), end ? QTime(23, 59, 59) : QTime(0, 0));
    try {
        return StrToDateTime(text, kDates);
    } catch (const EConvertError&) {
        refuse(option,
               QStringLiteral("'%1' is not a date and time (dd/mm/yyyy hh:nn:ss)").arg(text));
    }
}

} // namespace

const std::vector<ShippingOption>& ShippingPanelOptions() {
    return kOptions;
}

QString ShippingPanelOptionsNote() {
    return QStringLiteral(
               "Codes are whole numbers from 0 to %1 (the company from 1 to 9999), written with "
               "digits only. Dates are dd/mm/yyyy, times hh:nn:ss; a range is D1..D2 (D1-D2 is "
               "read "
               "too).")
        .arg(kMaxPanelCode);
}

QString ShippingPanelRefusalHint(const PanelRefusal& refusal, const ShippingPanelState& state) {
    // The checks are told apart by the control they give the focus to.
    if (refusal.focus == QLatin1String("cbRomaneio")) {
        // The synthetic report sums boxes: it has no box filter.
        const bool synthetic = state.Sintetico() && !state.ordemProducao.ticked;
        QStringList filters;
        for (const char* name : kFilterOptions)
            if (!synthetic || qstrcmp(name, "box") != 0)
                filters << QStringLiteral("--") + QLatin1String(name);
        return QStringLiteral("give at least one filter%1: %2")
            .arg(synthetic ? QStringLiteral(" of the synthetic report") : QString(),
                 filters.join(QStringLiteral(", ")));
    }
    if (refusal.focus == QLatin1String("cbOp"))
        return QStringLiteral("--production-order 0 takes in every production order: give a "
                              "production order, or another filter with it");
    return QString();
}

std::optional<qint64> ReadWholeNumber(const QString& text, qint64 min, qint64 max) {
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Stop before the number could overflow: it is out of range anyway.
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

QString WholeNumberRefusal(const QString& option, const QString& text, qint64 min, qint64 max) {
    // A value hundreds of characters long is not repeated whole.
    const QString shown = text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
    return QStringLiteral("--%1: '%2' is not a whole number from %3 to %4")
        .arg(option, shown)
        .arg(min)
        .arg(max);
}

ShippingCommandLine ReadShippingPanel(const ShippingOptionValue& value) {
    ShippingCommandLine cl;
    ShippingPanelState& s = cl.state;
    s.version = value(QStringLiteral("v2")) ? ShippingPanelState::Version::V2
                                            : ShippingPanelState::Version::V1;
    if (const std::optional<QString> company = value(QStringLiteral("company"))) {
        cl.companyGiven = true;
        s.pickerCompany = s.listCompany =
            double(code(QStringLiteral("company"), *company, 1, 9999));
    }
    // The packing-list filter is the panel's only default tick; on the command
    // line every filter is ticked by its own option.
    s.romaneio.ticked = false;
    const std::pair<const char*, ShippingPanelState::CodeFilter*> codes[] = {
        {"region", &s.regiao}, {"packing-list", &s.romaneio}, {"order", &s.pedido},
        {"agent", &s.agente},  {"customer", &s.cliente},      {"product", &s.produto}};
    for (const auto& [name, filter] : codes) {
        const QString option = QString::fromLatin1(name);
        if (const std::optional<QString> text = value(option))
            *filter = {true, double(code(option, *text))};
    }
    // Product lines as the window's picker writes them: codes separated by
    // commas. The field takes any text and refuses it when the report runs;
    // here a list that is not one is a refused command line.
    if (const std::optional<QString> text = value(QStringLiteral("lines"))) {
        const QStringList entries = text->split(QLatin1Char(','));
        for (const QString& entry : entries)
            if (!ReadWholeNumber(entry.trimmed(), 0, kMaxPanelCode))
                refuse(QStringLiteral("lines"),
                       QStringLiteral("'%1' is not a list of whole numbers from 0 to %2 "
                                      "separated by commas")
                           .arg(*text)
                           .arg(kMaxPanelCode));
    }
    const std::pair<const char*, ShippingPanelState::TextFilter*> texts[] = {
        {"lines", &s.linhas}, {"box", &s.caixa}, {"plant", &s.unidadeFabril}};
    for (const auto& [name, filter] : texts)
        if (const std::optional<QString> text = value(QString::fromLatin1(name)))
            *filter = {true, *text};
    // The production order's text takes part in the condition (it is left out
    // for "0"); only digits get this far, as the window's field takes only
    // digits.
    if (const std::optional<QString> text = value(QStringLiteral("production-order")))
        s.ordemProducao = {true, double(code(QStringLiteral("production-order"), *text)), *text};
    const std::pair<const char*, ShippingPanelState::DateRange*> dates[] = {
        {"production", &s.producao}, {"label", &s.embalagem}, {"invoicing", &s.faturamento}};
    for (const auto& [name, filter] : dates) {
        const QString option = QString::fromLatin1(name);
        if (const std::optional<QString> text = value(option))
            dateRange(option, *text, *filter);
    }
    if (const std::optional<QString> text = value(QStringLiteral("movement"))) {
        const QString option = QStringLiteral("movement");
        const auto [start, end] = splitRange(option, *text, "D1[ T1]..D2[ T2]");
        s.movimento = {true, movementBound(option, start, false), movementBound(option, end, true)};
    }
    s.printType = value(QStringLiteral("synthetic")) ? ShippingPanelState::PrintType::Sintetico
                                                     : ShippingPanelState::PrintType::Analitico;
    // A production order makes the report analytic, as the panel does.
    if (s.ordemProducao.ticked)
        s.printType = ShippingPanelState::PrintType::Analitico;
    s.quebra = value(QStringLiteral("break-by-order")) ? 1 : 0;
    s.codRastreabilidade = value(QStringLiteral("traceability")).has_value();
    s.imprimirObservacao = value(QStringLiteral("notes")).has_value();
    const std::optional<QString> title = value(QStringLiteral("title"));
    s.nomeRelatorio =
        title ? *title
              : (s.Sintetico() ? QStringLiteral("Conferência de Expedição - Sintético")
                               : QStringLiteral("Conferência de Expedição - Analítico"));
    return cl;
}
