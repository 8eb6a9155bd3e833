// The printed shipping reports: both layouts of both versions on the sample
// database, run as the window runs them (the road, the layout switches, the
// layout of the print type), their texts against expected texts kept beside
// this test (golden/NAME.txt), their totals against the rows, their items on
// the page, and the switches and logo across runs of one window.
//
// EXPEDICAO_UPDATE_GOLDEN=1 writes the expected texts from what prints now
// (then read them before committing).
#include "PdfReader.h"
#include "ShippingLayouts.h"
#include "ShippingQueries.h"
#include "ShippingReportRoad.h"
#include "ShippingStandIn.h"
#include "core/FormatSettings.h"
#include "db/Query.h"
#include "report/Devices.h"
#include "report/Page_p.h"
#include "report/Report.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace shipping_test;

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

const QString kWeight = QStringLiteral("#,0.000;-#,0.000");

// One window: its datasets and its layouts, run as the print handler runs
// them.
struct Window {
    explicit Window(Version version) : layouts(version, main, summary) {}
    db::TQuery main;
    db::TQuery summary;
    ShippingLayouts layouts;
    ShippingReportRoad::Result last;

    // Runs the road for the panel and prints the chosen layout on `device`.
    report::Report& Print(ShippingPanelState panel, report::Device& device) {
        main.SetDatabaseName(q("Data_Base"));
        summary.SetDatabaseName(q("Data_Base"));
        last = ShippingReportRoad::Run(panel, main, summary);
        EXPECT_EQ(ShippingReportRoad::Outcome::Ready, last.outcome);
        layouts.AplicaChaves(panel);
        report::Report& rep = layouts.Report(last.choice.layout);
        rep.PrintToDevice(device);
        return rep;
    }
    QStringList Pages(const ShippingPanelState& panel) {
        report::TextDevice device;
        Print(panel, device);
        return device.Pages();
    }
};

// A panel as the window has it before printing: company chosen, the names
// beside the code fields looked up, the title of the print type.
ShippingPanelState panelOf(const Session& s, int company, Version version,
                           const std::function<void(ShippingPanelState&)>& fill) {
    ShippingPanelState p = s.Panel(company, version);
    fill(p);
    p.empresa = RazaoSocialNaLista(version, company);
    if (p.nomeRelatorio.isEmpty())
        p.nomeRelatorio = p.Sintetico() ? q("Conferência de Expedição - Sintético")
                                        : q("Conferência de Expedição - Analítico");
    PreencheNomes(p);
    return p;
}

// The print time in the footer is the run's: replaced by a mark after its
// format (each version's) is checked.
QString normalised(const QStringList& pages, Version version) {
    const QRegularExpression when(version == Version::V1
                                      ? q("^\\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d:\\d\\d)?$")
                                      : q("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"));
    QStringList out;
    for (const QString& page : pages) {
        QStringList lines = page.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            if (!line.startsWith(q("QUENFORT")))
                continue;
            QStringList items = line.split(QLatin1Char('\t'));
            EXPECT_EQ(4, items.size()) << line.toStdString();
            EXPECT_TRUE(when.match(items.value(2)).hasMatch()) << line.toStdString();
            items[2] = q("<data e hora>");
            line = items.join(QLatin1Char('\t'));
        }
        out << lines.join(QLatin1Char('\n'));
    }
    return out.join(q("\f"));
}

QString goldenPath(const char* name) {
    return QStringLiteral(SHIPPING_GOLDEN_DIR "/%1.txt").arg(QLatin1String(name));
}

struct Case {
    const char* name; // golden/<name>.txt
    Version version;
    int company;
    std::function<void(ShippingPanelState&)> fill;
};

// Both layouts of both versions, the notes options, the order block, the break
// by order, traceability on and off, "<Todas>" and empty or filled dates,
// region and team mode, the production order.
const Case kCases[] = {
    {"analitico_v1_romaneio", Version::V1, 1,
     [](ShippingPanelState& p) {
         p.romaneio = {true, 500};
     }},
    {"analitico_v1_observacao_rastreabilidade", Version::V1, 1,
     [](ShippingPanelState& p) {
         p.regiao = {true, 1};
         p.romaneio = {true, 500};
         p.imprimirObservacao = true;
         p.codRastreabilidade = true;
         p.producao = {true, QDate(2024, 3, 1), QDate(2024, 3, 31)};
         p.faturamento = {true, QDate(2024, 3, 8), QDate(2024, 3, 8)};
         p.nomeRelatorio = q("Conferência do Romaneio 500");
         p.colunaProducao = 1;
     }},
    {"analitico_v1_equipe", Version::V1, 2,
     [](ShippingPanelState& p) {
         p.romaneio = {true, 510};
     }},
    {"analitico_v1_ordem_producao", Version::V1, 1,
     [](ShippingPanelState& p) {
         p.romaneio = {true, 500};
         p.ordemProducao = {true, 700, q("700")};
         p.linhas = {true, q("10,60")};
     }},
    {"analitico_v2_rastreabilidade", Version::V2, 1,
     [](ShippingPanelState& p) {
         p.romaneio = {true, 500};
         p.imprimirObservacao = true;
         p.codRastreabilidade = true;
         p.movimento = {true, QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                        QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))};
     }},
    {"analitico_v2_validade", Version::V2, 1,
     [](ShippingPanelState& p) {
         p.romaneio = {true, 500};
     }},
    {"sintetico_v1_linha_observacao", Version::V1, 1,
     [](ShippingPanelState& p) {
         p.printType = PrintType::Sintetico;
         p.romaneio = {true, 500};
         p.imprimirObservacao = true;
     }},
    {"sintetico_v1_pedido_bloco", Version::V1, 1,
     [](ShippingPanelState& p) {
         p.printType = PrintType::Sintetico;
         p.pedido = {true, 123};
         p.imprimirObservacao = true;
         p.codRastreabilidade = true;
         p.embalagem = {true, QDate(2024, 3, 1), QDate(2024, 3, 31)};
     }},
    {"sintetico_v2_quebra_pedido", Version::V2, 1,
     [](ShippingPanelState& p) {
         p.printType = PrintType::Sintetico;
         p.quebra = 1;
         p.romaneio = {true, 500};
     }},
    {"sintetico_v2_pedido_sem_observacao", Version::V2, 1,
     [](ShippingPanelState& p) {
         p.printType = PrintType::Sintetico;
         p.pedido = {true, 123};
         p.romaneio = {true, 500};
         p.codRastreabilidade = true;
     }},
};

// The fields of the first line that starts with `caption`, after it.
QStringList totalsAfter(const QString& text, const QString& caption) {
    for (const QString& line : text.split(QRegularExpression(q("[\n\f]"))))
        if (line.startsWith(caption + QLatin1Char('\t')))
            return line.split(QLatin1Char('\t')).mid(1);
    return {};
}

QStringList sums(const Rows& rows) {
    return {FormatFloat(kWeight, Sum(rows, "PESO")), FormatFloat(kWeight, Sum(rows, "PESO_BRUTO")),
            FloatToStr(Sum(rows, "QTDE_LOTE")), FloatToStr(Sum(rows, "QUANTIDADE"))};
}

} // namespace

TEST(ShippingLayouts, PrintedTextsAreTheExpectedOnes) {
    const bool update = qEnvironmentVariableIsSet("EXPEDICAO_UPDATE_GOLDEN");
    Session s;
    for (const Case& c : kCases) {
        Window w(c.version);
        const QString text =
            normalised(w.Pages(panelOf(s, c.company, c.version, c.fill)), c.version);
        QFile file(goldenPath(c.name));
        if (update) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
            file.write(text.toUtf8());
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no expected text " << c.name;
        const QString expected = QString::fromUtf8(file.readAll());
        EXPECT_EQ(expected.toStdString(), text.toStdString()) << c.name;
    }
}

// Every total printed is the sum of the rows the statement gives for the same
// panel (the rows `expedicao report --rows` prints): the report's, and those
// of each order (analytic) or break (synthetic), in the order they print.
TEST(ShippingLayouts, TotalsAreTheSumsOfTheRows) {
    Session s;
    for (const Case& c : kCases) {
        const ShippingPanelState panel = panelOf(s, c.company, c.version, c.fill);
        Window w(c.version);
        const QString text = w.Pages(panel).join(q("\f"));
        ShippingPanelState chosen = panel;
        EscolheTipoImpressao(chosen);
        const Rows rows = s.Report(chosen);
        ASSERT_FALSE(rows.empty()) << c.name;
        const QString grand = c.version == Version::V1 ? q("Total Geral:") : q("TOTAL");
        EXPECT_EQ(sums(rows), totalsAfter(text, grand)) << c.name;

        const bool synthetic = panel.Sintetico();
        const char* key = synthetic ? "QUEBRA_REL" : "NUMERO_PEDIDO";
        const QString caption = synthetic ? q("Total da Linha:") : q("Total do Pedido:");
        QStringList printed;
        for (const QString& line : text.split(QRegularExpression(q("[\n\f]"))))
            if (line.startsWith(caption + QLatin1Char('\t')))
                printed << line.section(QLatin1Char('\t'), 1);
        QStringList expected;
        QStringList seen;
        for (const Row& r : rows) {
            const QString k = Text(r, key);
            if (seen.contains(k))
                continue;
            seen << k;
            expected << sums(Where(rows, key, k)).join(QLatin1Char('\t'));
        }
        EXPECT_EQ(expected, printed) << c.name;
    }
}

namespace {

// Keeps the pages of a run, to look at where things print.
class PagesDevice : public report::Device {
public:
    void StartJob(const QPageLayout&) override { pages.clear(); }
    void ReceivePage(const report::Page& page) override { pages.push_back(page); }
    void EndJob() override {}
    std::vector<report::Page> pages;
};

struct Extent {
    int left, right, top, bottom;
    QString text;
};

// The texts of a page where they print, their widths measured as the devices
// draw them.
std::vector<Extent> extentsOf(const report::Page& page) {
    std::vector<Extent> texts;
    for (const report::Item& item : page.items) {
        if (item.kind != report::Item::Text || item.length == 0)
            continue;
        const QString text = page.PrintedText(item);
        const double width =
            report::Measure::Instance().Width(page.styles->FontAt(item.style), text.trimmed());
        int left = item.x;
        if (item.align == int(report::Alignment::Right))
            left = item.x + item.w - int(width);
        else if (item.align == int(report::Alignment::Center))
            left = item.x + (item.w - int(width)) / 2;
        texts.push_back({left, left + int(width), item.y, item.y + item.h, text});
    }
    return texts;
}

} // namespace

// On every page of every case, each text lies between the margins and no two
// texts run into each other (their printed widths measured as the devices
// draw them), so columns keep apart from their neighbours and totals.
TEST(ShippingLayouts, TextsStayOnThePageAndApart) {
    Session s;
    const int margin = report::MmToDots(6.35);
    for (const Case& c : kCases) {
        Window w(c.version);
        PagesDevice device;
        w.Print(panelOf(s, c.company, c.version, c.fill), device);
        ASSERT_FALSE(device.pages.empty()) << c.name;
        for (const report::Page& page : device.pages) {
            const std::vector<Extent> texts = extentsOf(page);
            for (const Extent& t : texts) {
                EXPECT_GE(t.left, margin - 1) << c.name << ": " << t.text.toStdString();
                EXPECT_LE(t.right, page.width - margin + 1)
                    << c.name << ": " << t.text.toStdString();
            }
            for (std::size_t i = 0; i < texts.size(); ++i)
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    const Extent& a = texts[i];
                    const Extent& b = texts[j];
                    const bool across = a.left < b.right && b.left < a.right;
                    const bool down = a.top < b.bottom - 2 && b.top < a.bottom - 2;
                    EXPECT_FALSE(across && down)
                        << c.name << " page " << page.number << ": \"" << a.text.toStdString()
                        << "\" and \"" << b.text.toStdString() << "\"";
                }
        }
    }
}

// One window prints many runs: each re-derives the switches from its own
// panel, whatever the run before left.
TEST(ShippingLayouts, EachRunTakesItsSwitchesFromItsPanel) {
    Session s;
    Window w(Version::V1);
    auto sintetico = [&](const std::function<void(ShippingPanelState&)>& fill) {
        return w
            .Pages(panelOf(s, 1, Version::V1,
                           [&](ShippingPanelState& p) {
                               p.printType = PrintType::Sintetico;
                               fill(p);
                           }))
            .join(q("\f"));
    };
    // Order block and notes first...
    const QString withBlock = sintetico([](ShippingPanelState& p) {
        p.pedido = {true, 123};
        p.imprimirObservacao = true;
        p.codRastreabilidade = true;
    });
    EXPECT_TRUE(withBlock.contains(q("Motorista:\t101\t-\tAna Oliveira Ribeiro")));
    EXPECT_TRUE(withBlock.contains(q("Rastreabilidade - Abate")));
    // ...then neither: no block, no notes, the validity column.
    const QString plain = sintetico([](ShippingPanelState& p) { p.romaneio = {true, 500}; });
    EXPECT_FALSE(plain.contains(q("Motorista:")));
    EXPECT_FALSE(plain.contains(q("Observação:")));
    EXPECT_FALSE(plain.contains(q("Rastreabilidade - Abate")));
    EXPECT_TRUE(plain.contains(q("Validade")));
    // The packing-list notes come with the option, one line per order.
    const QString notes = sintetico([](ShippingPanelState& p) {
        p.romaneio = {true, 500};
        p.imprimirObservacao = true;
    });
    EXPECT_TRUE(notes.contains(q("Observação:\t(Pedido: 123) Entregar pela manhã.")));
    EXPECT_TRUE(notes.contains(q("\n(Pedido: 124) \n"))) << "an order without notes";
    // An analytic run with traceability after all that.
    const QString analytic = w.Pages(panelOf(s, 1, Version::V1, [](ShippingPanelState& p) {
                                  p.romaneio = {true, 500};
                                  p.codRastreabilidade = true;
                              })).join(q("\f"));
    EXPECT_TRUE(analytic.contains(q("Rastreabilidade - Abate")));
    EXPECT_TRUE(analytic.contains(q("0123.050324.ØØØØ")));
}

// The panel's title prints on the layout of the panel's print type only; the
// other layout keeps the title it had.
TEST(ShippingLayouts, TheTitleGoesToTheChosenLayoutOnly) {
    Session s;
    Window w(Version::V1);
    auto print = [&](PrintType type, const char* title) {
        return w
            .Pages(panelOf(s, 1, Version::V1,
                           [&](ShippingPanelState& p) {
                               p.printType = type;
                               p.romaneio = {true, 500};
                               p.nomeRelatorio = q(title);
                           }))
            .front()
            .section(QLatin1Char('\n'), 0, 0);
    };
    auto title = [&](report::Report& r, const char* name) {
        return r.ComponentByName<report::Label>(q(name)).Caption();
    };
    EXPECT_EQ(q("Sintético de Março"), print(PrintType::Sintetico, "Sintético de Março"));
    EXPECT_EQ(q("Conferência de Expedição - Analítico"),
              title(w.layouts.ppAnalitico(), "ppLabel2"));
    EXPECT_EQ(q("Analítico de Março"), print(PrintType::Analitico, "Analítico de Março"));
    EXPECT_EQ(q("Sintético de Março"), title(w.layouts.ppSintetico(), "ppLabel1"));
}

// The logo of the session's company is read once per window; a logo that is
// not a picture leaves the header without one and the report prints.
TEST(ShippingLayouts, LogoIsReadOnceAndItsFailureOnlyLeavesItOut) {
    Session s;
    auto select = [](int company) {
        db::TQuery q1;
        q1.SetDatabaseName(q("Data_Base"));
        q1.SQL().Add(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(%1); END;").arg(company));
        q1.ExecSQL();
    };
    const ShippingPanelState panel = panelOf(s, 1, Version::V1, [](ShippingPanelState& p) {
        p.romaneio = {true, 500};
    });

    select(1);
    Window w(Version::V1);
    w.Pages(panel);
    const QImage first =
        w.layouts.ppAnalitico().ComponentByName<report::Image>(q("ppImage1")).Picture();
    ASSERT_FALSE(first.isNull());
    select(6); // a company whose logo is not a bitmap
    w.Pages(panel);
    EXPECT_EQ(
        first.cacheKey(),
        w.layouts.ppAnalitico().ComponentByName<report::Image>(q("ppImage1")).Picture().cacheKey())
        << "read once per window";

    Window other(Version::V1);
    const QStringList pages = other.Pages(panel);
    EXPECT_FALSE(pages.isEmpty());
    EXPECT_TRUE(other.layouts.ppAnalitico()
                    .ComponentByName<report::Image>(q("ppImage1"))
                    .Picture()
                    .isNull());
    select(1);
}

// Version 1's production-date headings follow the panel's choice; version 2
// has its own fixed headings.
TEST(ShippingLayouts, ProductionDateHeadingFollowsThePanelInVersionOne) {
    db::TQuery main, summary;
    ShippingLayouts v1(Version::V1, main, summary);
    auto heading = [](ShippingLayouts& l, const char* report, const char* name) {
        report::Report& r =
            QLatin1String(report) == QLatin1String("a") ? l.ppAnalitico() : l.ppSintetico();
        return r.ComponentByName<report::Label>(q(name)).Caption();
    };
    v1.cxColunaPropertiesChange(1);
    EXPECT_EQ(q("Data Produção"), heading(v1, "a", "ppLabel16"));
    EXPECT_EQ(q("Data Produção"), heading(v1, "s", "ppLabel117"));
    v1.cxColunaPropertiesChange(0);
    EXPECT_EQ(q("Desossa/Embalagem"), heading(v1, "a", "ppLabel16"));
    EXPECT_EQ(q("Desossa/Embalagem"), heading(v1, "s", "ppLabel117"));
}

namespace {

// A page's printed lines between the page header's filter summary and the
// footer.
QStringList bodyOf(const QString& page) {
    const QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int start = 0;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(q("Unid. Fabril:")) || lines[i].startsWith(q("O.P.:")))
            start = i + 1;
    return lines.mid(start, lines.size() - start - 1);
}

bool isGroupHeaderLine(const QString& line, const QString& headings) {
    for (const char* caption : {"Romaneio:\t", "Cliente:\t", "Agente:\t", "Motorista:\t",
                                "Placa:\t", "Observação:\t", "Linha:\t", "Pedido:\t"})
        if (line.startsWith(q(caption)))
            return true;
    return line.startsWith(headings);
}

} // namespace

// Every box of the sample, over many pages: a page never ends with a group
// header or the column headings (they move on with their first lines), every
// page that continues the rows starts with the headings of the group it
// continues, and the PDF's bookmarks list each order under its packing list
// at the page where it starts.
TEST(ShippingLayouts, ALongReportReadsPageByPage) {
    Session s;
    struct Case {
        const char* name;
        PrintType type;
        int quebra;
        const char* headings;
        const char* outlineKey; // the group each bookmark stands for
        int minPages;
    };
    const Case cases[] = {
        {"analitico", PrintType::Analitico, 0, "Prod.\tDescrição\t", "NUMERO_PEDIDO", 5},
        {"sintetico por linha", PrintType::Sintetico, 0, "Produto\tDescrição\t", "QUEBRA_REL", 3},
        {"sintetico por pedido", PrintType::Sintetico, 1, "Produto\tDescrição\t", "NUMERO_PEDIDO",
         3},
    };
    for (const Case& c : cases) {
        const ShippingPanelState panel = panelOf(s, 1, Version::V1, [&](ShippingPanelState& p) {
            p.printType = c.type;
            p.quebra = c.quebra;
            p.movimento = {true, QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                           QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59))};
        });
        Window w(Version::V1);
        const QStringList pages = w.Pages(panel);
        ASSERT_GE(pages.size(), c.minPages) << c.name << ": a long report";
        const QString headings = q(c.headings);
        bool summary = false; // the grand total and the slaughter lots follow the rows
        for (int i = 0; i < pages.size(); ++i) {
            const QStringList body = bodyOf(pages[i]);
            ASSERT_FALSE(body.isEmpty()) << c.name << " page " << i + 1;
            if (!summary && i > 0 && !body.first().startsWith(q("Total Geral:"))) {
                // Only group headers before the headings, and the headings
                // before anything else.
                const qsizetype at = body.indexOf(
                    QRegularExpression(QRegularExpression::escape(headings) + q(".*")));
                ASSERT_GE(at, 0) << c.name << " page " << i + 1 << ": no headings";
                for (qsizetype k = 0; k < at; ++k)
                    EXPECT_TRUE(isGroupHeaderLine(body[k], headings))
                        << c.name << " page " << i + 1 << " starts with " << body[k].toStdString();
            }
            for (const QString& line : body)
                summary = summary || line.startsWith(q("Total Geral:"));
            if (i + 1 < pages.size()) {
                EXPECT_FALSE(isGroupHeaderLine(body.last(), headings))
                    << c.name << " page " << i + 1 << " ends with " << body.last().toStdString();
            }
        }

        // The bookmarks: one per order (per line in the synthetic report by
        // line), in the order they print, each at the page that shows it.
        QTemporaryDir dir;
        const QString file = dir.filePath(q("r.pdf"));
        report::PdfDevice pdf(file);
        w.Print(panel, pdf);
        QString error;
        const pdf_test::PdfFacts facts = pdf_test::ReadPdf(file, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(facts.pages, pages.size());
        EXPECT_EQ(facts.info.value(q("Title")), panel.nomeRelatorio) << c.name;
        EXPECT_EQ(facts.info.value(q("Author")), q("DEMO")) << c.name;
        ShippingPanelState chosen = panel;
        EscolheTipoImpressao(chosen);
        QStringList expected;
        for (const Row& r : s.Report(chosen)) {
            const QString key = Text(r, c.outlineKey);
            if (expected.isEmpty() || expected.last() != key)
                expected << key;
        }
        QStringList listed;
        const bool byLine = QLatin1String(c.outlineKey) == QLatin1String("QUEBRA_REL");
        const int depth = byLine ? 0 : 1;
        for (const pdf_test::Bookmark& b : facts.outline) {
            if (b.depth != depth)
                continue;
            const QString key = b.title.section(QLatin1Char(' '), 1, 1);
            listed << key;
            ASSERT_GE(b.page, 1);
            const QString caption = depth == 0 ? q("Linha:\t") : q("Pedido:\t");
            EXPECT_TRUE(pages.value(b.page - 1).contains(caption + key))
                << c.name << ": " << b.title.toStdString() << " on page " << b.page;
        }
        if (byLine) // the title names the line by its code, the break by the query's
            EXPECT_EQ(listed.size(), expected.size()) << c.name;
        else
            EXPECT_EQ(listed, expected) << c.name;
        for (const pdf_test::Bookmark& b : facts.outline) {
            if (depth == 1 && b.depth == 0) {
                EXPECT_TRUE(b.title.startsWith(q("Romaneio: "))) << b.title.toStdString();
            }
        }
    }
}

// The slaughter-lot summary at the report's end: on every page it prints on,
// its first row comes right under its headings (a page it runs onto repeats
// them), and the headings never end a page. Several cases run it onto a
// second page.
TEST(ShippingLayouts, TheSlaughterSummaryRepeatsItsHeadingsOnEveryPage) {
    Session s;
    const QString headings = q("Fecha Prod.\tLote\tFecha Faena\tOrigem");
    static const QRegularExpression lotRow(q("^\\d\\d/\\d\\d/\\d{4}\\t\\d+\\t"));
    int continued = 0;
    for (const Case& c : kCases) {
        Window w(c.version);
        const QStringList pages = w.Pages(panelOf(s, c.company, c.version, c.fill));
        int rows = 0;
        for (int i = 0; i < pages.size(); ++i) {
            const QStringList body = bodyOf(pages[i]);
            qsizetype first = 0;
            while (first < body.size() && !lotRow.match(body[first]).hasMatch())
                ++first;
            const int here = int(body.filter(lotRow).size());
            if (here == 0)
                continue;
            continued += rows > 0 ? 1 : 0;
            rows += here;
            EXPECT_EQ(headings, body.value(first - 1)) << c.name << " page " << i + 1;
            if (i + 1 < pages.size()) {
                EXPECT_NE(headings, body.last()) << c.name << " page " << i + 1;
            }
        }
        ShippingPanelState chosen = panelOf(s, c.company, c.version, c.fill);
        EscolheTipoImpressao(chosen);
        EXPECT_EQ(int(s.SlaughterSummary(chosen).size()), rows) << c.name;
    }
    EXPECT_GT(continued, 0) << "no case runs the summary onto a second page";
}

// Weights near ten million kilograms and counts near ten million: every total
// of every layout keeps a space from its neighbour.
TEST(ShippingLayouts, TotalsOfTheWidestValuesStayApart) {
    const QString path = SampleWith(
        q("UPDATE \"KORVU_VEN.ITEM_PEDIDO_LOTE\" SET PESO = 33333.333, QUANTIDADE = 33333;"
          "UPDATE \"KORVU_PCP.LOTE_ENTRADA\" SET PESO_PADRAO_REAL = 33333.333, TARA_TOTAL = 0, "
          "QUANTIDADE = 33333;"));
    Session s(q("DEMO"), path);
    for (const Version version : {Version::V1, Version::V2})
        for (const PrintType type : {PrintType::Analitico, PrintType::Sintetico}) {
            const ShippingPanelState panel = panelOf(s, 1, version, [&](ShippingPanelState& p) {
                p.printType = type;
                p.movimento = {true, QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                               QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59))};
            });
            Window w(version);
            PagesDevice device;
            w.Print(panel, device);
            const std::string name =
                (version == Version::V1 ? "v1 " : "v2 ") +
                std::string(type == PrintType::Analitico ? "analítico" : "sintético");
            static const QRegularExpression number(q("^[0-9.,]+$"));
            int widest = 0;
            for (const report::Page& page : device.pages) {
                std::vector<Extent> totals;
                for (const Extent& e : extentsOf(page))
                    if (number.match(e.text.trimmed()).hasMatch())
                        totals.push_back(e);
                for (const Extent& a : totals) {
                    widest = std::max(widest, int(a.text.trimmed().size()));
                    for (const Extent& b : totals) {
                        const bool sameLine = a.top < b.bottom - 2 && b.top < a.bottom - 2;
                        if (&a == &b || !sameLine || a.left > b.left)
                            continue;
                        EXPECT_GE(b.left - a.right, report::PointsToDots(2))
                            << name << " page " << page.number << ": \"" << a.text.toStdString()
                            << "\" and \"" << b.text.toStdString() << "\"";
                    }
                }
            }
            // The analytic totals reach 9.999.999,999; the synthetic ones,
            // summed over fewer boxes, 999.999,999.
            EXPECT_GE(widest, type == PrintType::Analitico ? 13 : 11) << name;
        }
}

// Version 2's product names print on one line: every detail line of the
// sample's boxes carries its product's whole name, with no line of its own for
// the rest, beside the traceability code and beside the validity date; and so
// would every product of the sample, wrapped as the engine wraps the
// description's box. Beside a traceability code (the widest third column) one
// name is wider than what the other columns can spare on the page; it is named
// here, so that a layout giving it room says so.
TEST(ShippingLayouts, VersionTwoPrintsProductNamesOnOneLine) {
    Session s;
    QStringList products;
    {
        db::TQuery query;
        query.SetDatabaseName(q("Data_Base"));
        query.SQL().Add(q("SELECT DESCRICAO FROM KORVU_VEN.PRODUTO"));
        query.Open();
        for (; !query.Eof(); query.Next())
            products << query.FieldByName(q("DESCRICAO")).AsString();
    }
    ASSERT_GT(products.size(), 20);
    ASSERT_TRUE(products.contains(q("Bife de Contrafilé Porcionado")));

    Window w(Version::V2);
    for (const bool traceability : {true, false, true}) {
        const ShippingPanelState panel = panelOf(s, 1, Version::V2, [&](ShippingPanelState& p) {
            p.codRastreabilidade = traceability;
            p.movimento = {true, QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                           QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59))};
        });
        ShippingPanelState chosen = panel;
        EscolheTipoImpressao(chosen);
        QMap<QString, QString> names; // product code -> name
        for (const Row& r : s.Report(chosen))
            names.insert(Text(r, "COD_PRODUTO"), Text(r, "DESC_PRODUTO"));

        QStringList wrapped;
        int details = 0;
        for (const QString& page : w.Pages(panel))
            for (const QString& line : page.split(QLatin1Char('\n'))) {
                const QStringList fields = line.split(QLatin1Char('\t'));
                if (fields.size() < 12 || !names.contains(fields[0]))
                    continue;
                ++details;
                if (fields[1] != names[fields[0]] && !wrapped.contains(names[fields[0]]))
                    wrapped << names[fields[0]];
            }
        EXPECT_GT(details, 10);
        EXPECT_EQ(QStringList(), wrapped) << "traceability " << traceability;

        const auto& box =
            w.layouts.ppAnalitico().ComponentByName<report::DBMemo>(q("txtDescricao"));
        wrapped.clear();
        for (const QString& name : products)
            if (report::Measure::Instance()
                    .Wrap(box.GetFont(), name, report::ToDots(box.Width()))
                    .size() > 1)
                wrapped << name;
        EXPECT_EQ(traceability ? QStringList{q("Carne Moída Bovina Congelada")} : QStringList(),
                  wrapped)
            << "traceability " << traceability;
    }
}
