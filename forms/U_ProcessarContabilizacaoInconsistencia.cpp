/*
 * Builds a window that lists the rows of one query in a grid, counts them in a footer and prints
 * them as an A4 report. The query feeds a data source that both the grid and the report's pipeline
 * read, so paper and screen show the same loaded rows. The constructor makes the query and source
 * first, then the grid, then the report, and opens the query last, because opening it sets off the
 * handlers that lay out the columns and refresh the footer. The heading texts are gathered in
 * FormCreate and copied into the report's labels when printing begins.
 */
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"

#include "core/FormatSettings.h"
#include "data/QueryHelpers.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/FormParts.h"
#include "forms/Glyphs.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "ui/GridView.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QFrame>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One visible grid column. The caption is UTF-8 text for the user; the field is the query's column
// name, matched without regard to case.
struct GridColumn {
    const char* caption;
    const char* field;
    int width; // 0: the rest of the grid
};

// The order here is the order on screen, whatever order the query returns. The entry with width 0
// has to stay last, since the header stretches only its last visible section. The fixed widths add
// up to 491, so in a client area 885 wide the description gets about 394, less frame and scroll
// bar.
const GridColumn kColumns[] = {
    {"Empresa", "CODIGO_EMPRESA", 76},
    {"Data", "DATA", 74},
    {"Chave", "CHAVE", 69},
    {"Espécie", "ESPECIE", 126},
    {"Documento", "DOCUMENTO", 146},
    {"Descrição", "DESCRICAO", 0},
};

// The whole name must match: "descricao" gives 5, while "DESCRICAO_ERRO" gives -1 and so keeps its
// own name as title.
int columnOf(const QString& fieldName) {
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        if (fieldName.compare(QLatin1String(kColumns[i].field), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The grid's titles are the columns' captions, not the field names.
class CaptionModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the horizontal display text is replaced; alignment, font and other roles, and fields
    // without an entry in kColumns, pass through from the source unchanged.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const int column =
                columnOf(sourceModel()->headerData(section, orientation, role).toString());
            if (column >= 0)
                return QString::fromUtf8(kColumns[column].caption);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    SetClientSize(885, 560);

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setFixedSize(8, 22);
    B_Imprime = formparts::MakeToolButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"),
                                          QStringLiteral("Imprimir o relatório"), glyphs::Print());
    B_Imprime->OnClick =
        ui::Method(this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
    ToolBar1->Add(ToolButton1);
    ToolBar1->Add(B_Imprime);

    Q_Inconsistencia = new db::TQuery(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->SetDatabaseName(QStringLiteral("Data_Base"));
    // The select returns the description twice: whole as DESCRICAO_ERRO, which the report prints,
    // and its first 250 characters as DESCRICAO, which the grid shows. Renaming the alias means
    // changing kColumns too.
    Q_Inconsistencia->SQL().SetLines(
        {QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao"),
         QStringLiteral("  from korvu_fis.inconsistencia_contabilizacao i"),
         QStringLiteral(" order by i.data, i.especie")});
    // Both handlers write to the footer label, which buildGrid creates, so the query must not open
    // or close before that call.
    Q_Inconsistencia->AfterOpen = [this](db::TQuery&) { updateTotal(); };
    Q_Inconsistencia->AfterClose = [this](db::TQuery&) { updateTotal(); };
    DS_Inconsistencia = new db::TDataSource(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->SetDataSet(Q_Inconsistencia);

    buildGrid();
    buildReport();

    // The list is part of the window: it opens with it.
    Q_Inconsistencia->Open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // The pipeline is a member and is destroyed before the QObject base deletes the child objects,
    // the report among them. Detaching it here keeps the report from holding a pointer to a
    // pipeline that is gone. The data source likewise lets go of the query before the children are
    // deleted.
    Relatorio->SetDataPipeline(nullptr);
    DS_Inconsistencia->SetDataSet(nullptr);
}

// Puts the grid above its footer; only the grid has a stretch factor, so it takes all the extra
// height.
void TF_ProcessarContabilizacaoInconsistencia::buildGrid() {
    cxGrid1 = new ui::TGridView(ClientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* captions = new CaptionModel(cxGrid1);
    captions->setSourceModel(DS_Inconsistencia);
    // The model is set before the modelReset connection below is made. Qt calls slots in the order
    // of connection, so the view handles a reset first and applyColumns then works on the rebuilt
    // header sections.
    cxGrid1->setModel(captions);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setWordWrap(false);
    cxGrid1->verticalHeader()->setVisible(false);
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    QHeaderView* titles = cxGrid1->horizontalHeader();
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setStretchLastSection(true);
    titles->setHighlightSections(false);
    // Every open of the list resets the columns; lay them out again after.
    connect(captions, &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });

    cxGrid1Footer = new QLabel(ClientArea());
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setFrameShape(QFrame::StyledPanel);
    cxGrid1Footer->setFrameShadow(QFrame::Sunken);
    cxGrid1Footer->setContentsMargins(4, 2, 4, 2);
    cxGrid1Footer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(cxGrid1Footer);
    applyColumns();
}

// Can run any number of times: it finds each field by name and starts from the header's present
// order, so nothing depends on an earlier layout.
void TF_ProcessarContabilizacaoInconsistencia::applyColumns() {
    QHeaderView* titles = cxGrid1->horizontalHeader();
    const QAbstractItemModel* model = cxGrid1->model();
    // Columns of the list in their order at the front, every other field
    // hidden behind them.
    int next = 0;
    for (const GridColumn& wanted : kColumns) {
        for (int logical = 0; logical < model->columnCount(); ++logical) {
            // The names come from the data source because the grid's own model already answers
            // with captions, and "Espécie" would not match ESPECIE. The proxy keeps column
            // positions, so the same index serves both.
            const QString field = DS_Inconsistencia->headerData(logical, Qt::Horizontal).toString();
            if (field.compare(QLatin1String(wanted.field), Qt::CaseInsensitive) != 0)
                continue;
            // Sections before next are already placed, and a move from further right leaves them
            // alone. With CHAVE, DATA, CODIGO_EMPRESA, the first move brings CODIGO_EMPRESA from 2
            // to 0, the second brings DATA from 2 to 1, and CHAVE ends at 2. A field the query
            // lacks doesn't advance next, so it leaves no gap.
            titles->moveSection(titles->visualIndex(logical), next++);
            // An earlier pass may have hidden this section, so it is shown again explicitly.
            cxGrid1->setColumnHidden(logical, false);
            if (wanted.width > 0)
                cxGrid1->setColumnWidth(logical, wanted.width);
            break;
        }
    }
    // The test uses the visual position, since a logical index doesn't change when a section
    // moves.
    for (int logical = 0; logical < model->columnCount(); ++logical)
        if (titles->visualIndex(logical) >= next)
            cxGrid1->setColumnHidden(logical, true);
}

// Counts the rows whose CODIGO_EMPRESA is not null: ten rows with two nulls give 8. A closed query
// or a missing field gives 0, which is how the footer is cleared after a close.
void TF_ProcessarContabilizacaoInconsistencia::updateTotal() {
    total_ = 0;
    if (Q_Inconsistencia->Active()) {
        // The count covers the whole list, not only the rows in view.
        const int rows = Q_Inconsistencia->RecordCount();
        if (const db::TField* company =
                Q_Inconsistencia->FindField(QStringLiteral("CODIGO_EMPRESA")))
            for (int row = 0; row < rows; ++row)
                if (!Q_Inconsistencia->CellValue(row, company->Index()).isNull())
                    ++total_;
    }
    cxGrid1Footer->setText(FormatFloat(QStringLiteral("Total:,0"), total_));
}

void TF_ProcessarContabilizacaoInconsistencia::buildReport() {
    using namespace report;
    Relatorio = new Report(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    // pipeline_ owns the object; Q_Relatorio is a plain pointer to it and is valid only as long as
    // pipeline_ holds it.
    pipeline_ = std::make_unique<DBPipeline>(DS_Inconsistencia, QStringLiteral("Q_Relatorio"));
    Q_Relatorio = pipeline_.get();
    Relatorio->SetDataPipeline(Q_Relatorio);
    PageSetup& page = Relatorio->PrinterSetup();
    page.paperSize = QPageSize::A4;
    page.orientation = QPageLayout::Portrait;
    // Margins are in millimetres, while the bounds below are in inches: 6.35 mm is 0.25 inch and
    // 19.05 mm is 0.75 inch.
    page.marginLeft = page.marginRight = page.marginTop = 6.35;
    page.marginBottom = 19.05;
    Relatorio->BeforePrint = [this] { RelatorioBeforePrint(); };

    // A4 less the side margins: 8.27 - 2 × 0.25 inches.
    const double width = 7.77;
    const QString arial = QStringLiteral("Arial");
    auto label = [&](Container& band, const char* name, const QString& caption, double left,
                     double top, double w, const Font& font, Alignment align = Alignment::Left) {
        auto* l = band.Add<Label>(QString::fromLatin1(name));
        l->SetCaption(caption);
        // Height follows the font: points over 72 give inches, plus 30 percent for line spacing.
        // The 14 point title gets about 0.25 inch and ends near 0.27, above the rule at 0.32.
        l->SetBounds(left, top, w, font.size / 72.0 * 1.3);
        l->SetFont(font);
        l->SetAlignment(align);
        return l;
    };
    auto rule = [&](Container& band, const char* name, double top) {
        auto* line = band.Add<Line>(QString::fromLatin1(name));
        line->SetBounds(0, top, width, 0.02);
        line->SetPosition(Line::Position::Top);
        line->SetWeight(0.75);
    };

    // Columns of the report: left edge and width, in inches.
    struct Col {
        double left, width;
    };
    // Titles and data share these positions, so changing one moves both. Each column starts 0.05
    // or 0.1 inch after the previous one ends, and the description takes the remaining 2.87
    // inches.
    const Col cEmpresa{0.0, 0.55}, cData{0.65, 0.75}, cChave{1.45, 0.6}, cEspecie{2.15, 1.3},
        cDocumento{3.5, 1.3}, cDescricao{4.9, width - 4.9};

    Band& header = Relatorio->PageHeader();
    header.SetHeight(1.08);
    const Font title(arial, 14, Font::Bold);
    const Font italic(arial, 9, Font::Italic);
    const Font small(arial, 8);
    label(header, "ppLabel1", QStringLiteral("Relação Inconsistências Contabilização"), 2.0, 0.02,
          width - 2.0, title, Alignment::Right);
    rule(header, "ppLine1", 0.32);
    label(header, "ppLabel2", QStringLiteral("Empresa:"), 0, 0.38, 0.7, italic);
    // Left empty here and kept in a member, as is the period label, because RelatorioBeforePrint
    // supplies the text.
    pplbEmpresa = label(header, "pplbEmpresa", QString(), 0.7, 0.38, width - 0.7, italic);
    label(header, "ppLabel3", QStringLiteral("Período:"), 0, 0.56, 0.7, italic);
    pplbPeriodo = label(header, "pplbPeriodo", QString(), 0.7, 0.56, width - 0.7, italic);
    rule(header, "ppLine2", 0.76);
    label(header, "ppLabel4", QStringLiteral("Empresa"), cEmpresa.left, 0.82, cEmpresa.width, small,
          Alignment::Right);
    label(header, "ppLabel5", QStringLiteral("Data"), cData.left, 0.82, cData.width, small);
    label(header, "ppLabel6", QStringLiteral("Chave"), cChave.left, 0.82, cChave.width, small,
          Alignment::Right);
    label(header, "ppLabel7", QStringLiteral("Espécie"), cEspecie.left, 0.82, cEspecie.width,
          small);
    label(header, "ppLabel8", QStringLiteral("Documento"), cDocumento.left, 0.82, cDocumento.width,
          small);
    label(header, "ppLabel9", QStringLiteral("Descrição"), cDescricao.left, 0.82, cDescricao.width,
          small);
    rule(header, "ppLine3", 1.0);

    Band& detail = Relatorio->Detail();
    detail.SetHeight(0.18);
    // The band has to stretch along with the description memo; with a fixed height of 0.18 inch, a
    // description of several lines would have no room.
    detail.SetStretch(true);
    // Returns the new element so that a caller can set more on it, as the date column does with
    // its display format.
    auto text = [&](const char* name, const char* field, const Col& col,
                    Alignment align = Alignment::Left) {
        auto* t = detail.Add<DBText>(QString::fromLatin1(name));
        t->SetDataField(QString::fromLatin1(field));
        t->SetBounds(col.left, 0.02, col.width, 0.15);
        t->SetFont(small);
        t->SetAlignment(align);
        return t;
    };
    text("ppDBText1", "CODIGO_EMPRESA", cEmpresa, Alignment::Right);
    text("ppDBText2", "DATA", cData)->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    text("ppDBText3", "CHAVE", cChave, Alignment::Right);
    text("ppDBText4", "ESPECIE", cEspecie);
    text("ppDBText5", "DOCUMENTO", cDocumento);
    // The whole description, not the grid's cut one, over as many lines as
    // it needs.
    auto* description = detail.Add<DBMemo>(QStringLiteral("ppDBMemo1"));
    description->SetDataField(QStringLiteral("DESCRICAO_ERRO"));
    description->SetBounds(cDescricao.left, 0.02, cDescricao.width, 0.15);
    description->SetFont(small);
    description->SetStretch(true);

    Band& footer = Relatorio->PageFooter();
    footer.SetHeight(0.3);
    const Font foot(arial, 9);
    rule(footer, "ppLine4", 0.02);
    label(footer, "ppLabel10", QStringLiteral("Korvu - Sistemas Corporativos - RB"), 0, 0.08, 3.5,
          foot);
    label(footer, "ppLabel11", QStringLiteral("Emissão:"), width - 2.2, 0.08, 0.65, foot);
    auto* issued = footer.Add<SystemVariable>(QStringLiteral("ppSystemVariable1"));
    issued->SetVarType(SystemVariable::VarType::Date);
    issued->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // The footer's right side is measured back from the right edge: the date ends at 7.07, the
    // page caption runs from 7.17 to 7.52, and the number fills the last 0.25 inch.
    issued->SetBounds(width - 1.55, 0.08, 0.85, 0.16);
    issued->SetFont(foot);
    label(footer, "ppLabel12", QStringLiteral("Pag.:"), width - 0.6, 0.08, 0.35, foot);
    auto* pageNo = footer.Add<SystemVariable>(QStringLiteral("ppSystemVariable2"));
    pageNo->SetVarType(SystemVariable::VarType::PageNo);
    pageNo->SetBounds(width - 0.25, 0.08, 0.25, 0.16);
    pageNo->SetFont(foot);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = GetNomeEmpresa(GetEmpresaAtual().toDouble());
    // The date is read once, so both ends of the period are the same day even if midnight passes
    // meanwhile. Company and period are heading text only; the query doesn't filter by them.
    const QDate today = GetDataHoraServidor().date();
    sPeriodoContabil = DateToStr(today) + QStringLiteral(" a ") + DateToStr(today);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    // The device is set on each click, so the output goes to the printer whatever device the
    // report had before.
    Relatorio->SetDeviceType(QString::fromLatin1(report::dtPrinter));
    Relatorio->Print();
}

// Copies the texts at print time, because the labels are built in the constructor, before
// FormCreate has filled the strings.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->SetCaption(sEmpresaContabil);
    pplbPeriodo->SetCaption(sPeriodoContabil);
}
