#include "C_RExpedicaoLinhas.h"

#include "ShippingStatements.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/FormParts.h"
#include "forms/Glyphs.h"
#include "ui/DBGrid.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QFrame>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

struct LineColumn {
    const char* title;
    int width;
    Qt::Alignment alignment;
};

// The columns of Q_Linhas in their order: CODIGO_LINHA, DESCRICAO, SIGLA.
const LineColumn kColumns[] = {
    {"Código", 40, Qt::AlignRight | Qt::AlignVCenter},
    {"Descrição", 200, Qt::AlignLeft | Qt::AlignVCenter},
    {"Sigla", 40, Qt::AlignLeft | Qt::AlignVCenter},
};

// The grid shows the columns' titles and alignments, not the field names.
class LineColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(std::size(kColumns)))
            return QString::fromUtf8(kColumns[section].title);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole && index.column() < int(std::size(kColumns)))
            return QVariant::fromValue(kColumns[index.column()].alignment);
        return QIdentityProxyModel::data(index, role);
    }
};

// Marks follow the mouse as in any list with several choices; the keyboard
// moves without marking (Shift marks a range, Space marks one row), so the
// current row is never marked by just arriving at it.
class MultiSelectGrid : public ui::TDBGrid {
public:
    using ui::TDBGrid::TDBGrid;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        if (event && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space)
                return QItemSelectionModel::Toggle | QItemSelectionModel::Rows;
            if (!(key->modifiers() & Qt::ShiftModifier))
                return QItemSelectionModel::NoUpdate;
        }
        // Taking the focus, or being moved to a row by the program, marks nothing.
        if (!event || event->type() == QEvent::FocusIn)
            return QItemSelectionModel::NoUpdate;
        return ui::TDBGrid::selectionCommand(index, event);
    }
};

} // namespace

TCF_RExpedicaoLinhas::TCF_RExpedicaoLinhas(QWidget* parent) : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_RExpedicaoLinhas"));
    setWindowTitle(QStringLiteral("Linhas de Produtos"));
    SetClientSize(330, 340);

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setFixedSize(8, 22);
    SpeedButton1 =
        formparts::MakeToolButton(ToolBar1, "SpeedButton1", QStringLiteral("Selecionar &Tudo"),
                                  QStringLiteral("Marcar todas as linhas"), glyphs::SelectAll());
    // The caption is longer than the suite's button is wide.
    SpeedButton1->setFixedWidth(100);
    SpeedButton2 =
        formparts::MakeToolButton(ToolBar1, "SpeedButton2", QStringLiteral("&Ok"),
                                  QStringLiteral("Filtrar pelas linhas marcadas"), glyphs::Ok());
    ToolBar1->Add(ToolButton1);
    ToolBar1->Add(SpeedButton1);
    ToolBar1->Add(SpeedButton2);

    Q_Linhas = new db::TQuery(this);
    Q_Linhas->setObjectName(QStringLiteral("Q_Linhas"));
    Q_Linhas->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Linhas->SQL().SetLines(ShippingStatementLines(QStringLiteral("Q_Linhas")));
    DS_Linhas = new db::TDataSource(this);
    DS_Linhas->setObjectName(QStringLiteral("DS_Linhas"));
    DS_Linhas->SetDataSet(Q_Linhas);

    buildGrid();
}

TCF_RExpedicaoLinhas::~TCF_RExpedicaoLinhas() {
    // The data source must not follow the query while both go.
    DS_Linhas->SetDataSet(nullptr);
}

void TCF_RExpedicaoLinhas::buildGrid() {
    DBGrid1 = new MultiSelectGrid(ClientArea());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* columns = new LineColumns(DBGrid1);
    columns->setSourceModel(DS_Linhas);
    DBGrid1->SetDataSource(columns);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    QHeaderView* titles = DBGrid1->horizontalHeader();
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    // Every open of the list resets the columns; size them again after.
    connect(columns, &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGrid1, 1);
    applyColumns();
}

void TCF_RExpedicaoLinhas::applyColumns() {
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        DBGrid1->setColumnWidth(i, kColumns[i].width);
}
