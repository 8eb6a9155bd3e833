#include "ShippingCommandLine.h"

#include "core/Exception.h"
#include "core/FormatSettings.h"

#include <QCommandLineParser>

namespace {

struct Option {
    const char* name;
    const char* valueName;
    const char* help;
};

const Option kOptions[] = {
    {"db", "FILE", "the database file"},
    {"odbc", "TEXT", "an ODBC data source instead: a DSN or a connection string"},
    {"user", "NAME", "the database user (password from EXPEDICAO_PASSWORD or a prompt)"},
    {"v2", nullptr, "version 2 of the report"},
    {"sql", nullptr, "print the statement's lines and parameters"},
    {"rows", nullptr, "run the statement and print its rows and the slaughter-lot summary"},
    {"pdf", "FILE", "write the report, as the window previews it, to a PDF file"},
    {"text", "FILE",
     "write the report's printed texts to a text file (one line per printed "
     "line, pages separated by a form feed)"},
    {"company", "N", "the company (default: the session's current company)"},
    {"region", "N", "sales region, or sales team in team mode"},
    {"packing-list", "N", "packing list"},
    {"order", "N", "order"},
    {"agent", "N", "sales agent"},
    {"customer", "N", "customer"},
    {"product", "N", "product"},
    {"lines", "TEXT", "product-line codes separated by commas"},
    {"box", "TEXT", "box number"},
    {"production-order", "TEXT", "production order"},
    {"production", "D1..D2", "production dates"},
    {"label", "D1..D2", "packaging (label) dates"},
    {"movement", "D1 T1..D2 T2", "movement dates and times"},
    {"invoicing", "D1..D2", "invoicing dates"},
    {"plant", "TEXT", "plant: the last three characters of the box number"},
    {"synthetic", nullptr, "the synthetic print type (default analytic)"},
    {"break-by-order", nullptr, "synthetic report broken by order instead of product line"},
    {"traceability", nullptr, "print the traceability code"},
    {"notes", nullptr, "print the order notes"},
    {"title", "TEXT", "the report title"},
};

void addOptions(QCommandLineParser& parser) {
    for (const Option& o : kOptions) {
        if (o.valueName)
            parser.addOption(QCommandLineOption(QString::fromLatin1(o.name),
                                                QString::fromUtf8(o.help),
                                                QString::fromLatin1(o.valueName)));
        else
            parser.addOption(
                QCommandLineOption(QString::fromLatin1(o.name), QString::fromUtf8(o.help)));
    }
}

double code(const QString& option, const QString& text) {
    double value = 0;
    if (!TryStrToFloat(text, value) && !TryStrToFloat(text, value, FormatSettings{}))
        throw Exception(QStringLiteral("--%1: '%2' is not a number").arg(option, text));
    return value;
}

template <class T, class Read>
void range(const QString& option, const QString& text, T& start, T& end, Read read) {
    const qsizetype dots = text.indexOf(QLatin1String(".."));
    if (dots < 0)
        throw Exception(QStringLiteral("--%1: expected START..END, got '%2'").arg(option, text));
    try {
        start = read(text.left(dots).trimmed());
        end = read(text.mid(dots + 2).trimmed());
    } catch (const EConvertError& e) {
        throw Exception(QStringLiteral("--%1: %2").arg(option, e.Message()));
    }
}

// Dates as the panel's editors hold them: the module's short date format.
QDate readDate(const QString& text) {
    return StrToDate(text);
}
QDateTime readDateTime(const QString& text) {
    return StrToDateTime(text);
}

} // namespace

QString ShippingCommandLineHelp() {
    QString help = QStringLiteral("usage: expedicao report (--db FILE | --odbc TEXT) --user NAME "
                                  "[--v2] [panel options] (--sql | --rows | --pdf FILE | --text FILE)\n\n");
    for (const Option& o : kOptions) {
        QString left = QStringLiteral("--") + QString::fromLatin1(o.name);
        if (o.valueName)
            left += QLatin1Char(' ') + QString::fromLatin1(o.valueName);
        help += QStringLiteral("  %1 %2\n").arg(left, -24).arg(QString::fromUtf8(o.help));
    }
    help += QStringLiteral("\nDates are dd/mm/yyyy, times hh:nn:ss.\n");
    return help;
}

std::optional<ShippingCommandLine> ParseShippingCommandLine(const QStringList& args,
                                                            QString& error) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOptions(parser);
    if (!parser.parse(QStringList{QStringLiteral("report")} + args)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error =
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().front());
        return std::nullopt;
    }
    ShippingCommandLine cl;
    ShippingPanelState& s = cl.state;
    try {
        cl.database = parser.value(QStringLiteral("db"));
        cl.odbc = parser.value(QStringLiteral("odbc"));
        cl.user = parser.value(QStringLiteral("user"));
        if ((cl.database.isEmpty() && cl.odbc.isEmpty()) || cl.user.isEmpty())
            throw Exception(QStringLiteral("--db (or --odbc) and --user are required"));
        cl.sql = parser.isSet(QStringLiteral("sql"));
        cl.rows = parser.isSet(QStringLiteral("rows"));
        cl.pdf = parser.value(QStringLiteral("pdf"));
        cl.text = parser.value(QStringLiteral("text"));
        const int outputs = int(cl.sql) + int(cl.rows) + int(parser.isSet(QStringLiteral("pdf"))) +
                            int(parser.isSet(QStringLiteral("text")));
        if (outputs != 1)
            throw Exception(QStringLiteral("give one of --sql, --rows, --pdf and --text"));
        if ((parser.isSet(QStringLiteral("pdf")) && cl.pdf.isEmpty()) ||
            (parser.isSet(QStringLiteral("text")) && cl.text.isEmpty()))
            throw Exception(QStringLiteral("--pdf and --text need a file name"));
        s.version = parser.isSet(QStringLiteral("v2")) ? ShippingPanelState::Version::V2
                                                       : ShippingPanelState::Version::V1;
        if (parser.isSet(QStringLiteral("company"))) {
            cl.companyGiven = true;
            s.pickerCompany = s.listCompany =
                code(QStringLiteral("company"), parser.value(QStringLiteral("company")));
        }
        // The packing-list filter is the panel's only default tick; on the
        // command line every filter is ticked by its own option.
        s.romaneio.ticked = false;
        const std::pair<const char*, ShippingPanelState::CodeFilter*> codes[] = {
            {"region", &s.regiao}, {"packing-list", &s.romaneio}, {"order", &s.pedido},
            {"agent", &s.agente},  {"customer", &s.cliente},      {"product", &s.produto}};
        for (const auto& [name, filter] : codes) {
            const QString option = QString::fromLatin1(name);
            if (parser.isSet(option))
                *filter = {true, code(option, parser.value(option))};
        }
        const std::pair<const char*, ShippingPanelState::TextFilter*> texts[] = {
            {"lines", &s.linhas}, {"box", &s.caixa}, {"plant", &s.unidadeFabril}};
        for (const auto& [name, filter] : texts) {
            const QString option = QString::fromLatin1(name);
            if (parser.isSet(option))
                *filter = {true, parser.value(option)};
        }
        if (parser.isSet(QStringLiteral("production-order"))) {
            const QString text = parser.value(QStringLiteral("production-order"));
            double value = 0;
            TryStrToFloat(text, value);
            s.ordemProducao = {true, value, text};
        }
        const std::pair<const char*, ShippingPanelState::DateRange*> dates[] = {
            {"production", &s.producao}, {"label", &s.embalagem}, {"invoicing", &s.faturamento}};
        for (const auto& [name, filter] : dates) {
            const QString option = QString::fromLatin1(name);
            if (parser.isSet(option)) {
                filter->ticked = true;
                range(option, parser.value(option), filter->start, filter->end, readDate);
            }
        }
        if (parser.isSet(QStringLiteral("movement"))) {
            s.movimento.ticked = true;
            range(QStringLiteral("movement"), parser.value(QStringLiteral("movement")),
                  s.movimento.start, s.movimento.end, readDateTime);
        }
        s.printType = parser.isSet(QStringLiteral("synthetic"))
                          ? ShippingPanelState::PrintType::Sintetico
                          : ShippingPanelState::PrintType::Analitico;
        // A production order makes the report analytic, as the panel does.
        if (s.ordemProducao.ticked)
            s.printType = ShippingPanelState::PrintType::Analitico;
        s.quebra = parser.isSet(QStringLiteral("break-by-order")) ? 1 : 0;
        s.codRastreabilidade = parser.isSet(QStringLiteral("traceability"));
        s.imprimirObservacao = parser.isSet(QStringLiteral("notes"));
        s.nomeRelatorio =
            parser.isSet(QStringLiteral("title"))
                ? parser.value(QStringLiteral("title"))
                : (s.Sintetico() ? QStringLiteral("Conferência de Expedição - Sintético")
                                 : QStringLiteral("Conferência de Expedição - Analítico"));
    } catch (const Exception& e) {
        error = e.Message();
        return std::nullopt;
    }
    return cl;
}
