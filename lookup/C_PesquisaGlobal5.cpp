#include "lookup/C_PesquisaGlobal5.h"

#include "core/Exception.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/FormParts.h"
#include "forms/Glyphs.h"
#include "ui/DBGrid.h"
#include "ui/Dispatch.h"
#include "ui/ScreenCursor.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

// The dialog is built while the library is being loaded, possibly before this
// unit's own initialisers have run: its constant texts are built on first use,
// never at load.
const QString& whereMarker() {
    static const QString marker = QStringLiteral("/* Clausula WHERE */");
    return marker;
}

const QString& orderByMarker() {
    static const QString marker = QStringLiteral("/* Clausula ORDER BY */");
    return marker;
}

// Captions of ComboBox2, in the order DefaultOperator counts them.
const QStringList& comparisons() {
    static const QStringList captions = {
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return captions;
}

bool isRowId(const QString& fieldName) {
    return fieldName.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0;
}

// Index of the last line containing the text, 0 when none does.
int lastLineContaining(const QStringList& lines, const QString& text) {
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(text))
            return i;
    return 0;
}

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Whether a key press is the shortcut of a menu item. Enter stands for both
// Enter keys, as the classic shortcut does.
bool matchesShortcut(const QAction* action, int key, Qt::KeyboardModifiers shift) {
    const QKeySequence shortcut = action->shortcut();
    if (shortcut.isEmpty())
        return false;
    const QKeyCombination wanted = shortcut[0];
    const Qt::KeyboardModifiers mods = shift & ~Qt::KeypadModifier;
    if (wanted.keyboardModifiers() != mods)
        return false;
    const int wantedKey = wanted.key();
    if (isEnterKey(wantedKey))
        return isEnterKey(key);
    return wantedKey == key;
}

// Pictures of the dialog's buttons and its icon, drawn in code.
QIcon drawIcon(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pixmap);
}

QIcon glyphCancel() {
    return drawIcon([](QPainter& p) {
        p.setPen(QPen(QColor(200, 40, 30), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
    });
}

QIcon glyphSearch() {
    return drawIcon([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 20), QPointF(28, 28));
        p.setPen(QPen(QColor(30, 60, 140), 3));
        p.setBrush(QColor(200, 225, 255, 220));
        p.drawEllipse(QPointF(13, 13), 9, 9);
    });
}

QIcon glyphTable() {
    return drawIcon([](QPainter& p) {
        p.setPen(QPen(QColor(70, 70, 70), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 26, 22));
        p.setBrush(QColor(180, 200, 230));
        p.drawRect(QRectF(3, 5, 26, 6));
        for (qreal y = 16; y < 27; y += 5.5)
            p.drawLine(QPointF(3, y), QPointF(29, y));
        p.drawLine(QPointF(12, 5), QPointF(12, 27));
    });
}

// A control's key-down event: runs after the window's key preview, so a key
// the window took (a menu shortcut) never reaches it.
class KeyDownFilter : public QObject {
public:
    using Handler = std::function<void(int& key, Qt::KeyboardModifiers shift)>;
    KeyDownFilter(QWidget* control, Handler handler)
        : QObject(control), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* press = static_cast<QKeyEvent*>(event);
        int key = press->key();
        bool failed = true;
        ui::Dispatch(watched, [&] {
            handler_(key, press->modifiers());
            failed = false;
        });
        return failed || key == 0;
    }

private:
    Handler handler_;
};

// The grid's indicator column: a triangle on the current row.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(false);
        setFixedWidth(12);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        const auto* view = qobject_cast<const QAbstractItemView*>(parentWidget());
        if (view && view->currentIndex().isValid() && view->currentIndex().row() == logicalIndex) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette().color(QPalette::ButtonText));
            const QPointF c = QRectF(rect).center();
            QPainterPath arrow;
            arrow.moveTo(c.x() - 2.5, c.y() - 4);
            arrow.lineTo(c.x() + 2.5, c.y());
            arrow.lineTo(c.x() - 2.5, c.y() + 4);
            arrow.closeSubpath();
            painter->drawPath(arrow);
        }
        painter->restore();
    }
};

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setWindowIcon(glyphSearch());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    formparts::ApplySuiteFont(this);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    SetClientSize(540, 438);
    SetCenteredOnScreen(true);

    Query = new db::TQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->SetDatabaseName(QStringLiteral("Data_Base"));
    Query->AfterOpen = [this](db::TQuery& dataSet) { QueryAfterOpen(dataSet); };
    DataSource1 = new db::TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);
    // A failure while the grid fetches rows for its view cannot travel back
    // through the view: it goes to the application's error handling.
    DataSource1->OnError = [this](std::exception_ptr error) {
        if (auto* app = ui::Application::Instance())
            app->HandleException(DBGrid1, error);
    };

    const formparts::ToolBarStrip strip = formparts::BuildToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.top;
    ToolBar2 = strip.bar;
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    Bevel_Panel = strip.bevel;
    buildToolBar();

    auto* body = new QVBoxLayout(strip.client);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    buildSearchPanel(strip.client);
    buildGrid(strip.client);
    body->addWidget(Panel1);
    body->addWidget(DBGrid1, 1);

    buildMenus();
    SetKeyPreview(true);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    // The data source must not follow the query while both go.
    DataSource1->SetDataSet(nullptr);
}

void TF_PesquisaGlobal5::buildToolBar() {
    B_OK =
        formparts::MakeToolButton(ToolBar2, "B_OK", QStringLiteral("&OK"), QString(), glyphs::Ok());
    B_OK->OnClick = ui::Method(this, &TF_PesquisaGlobal5::B_OKClick);
    B_Cancela = formparts::MakeToolButton(ToolBar2, "B_Cancela", QStringLiteral("&Cancela"),
                                          QString(), glyphCancel());
    B_Cancela->OnClick = ui::Method(this, &TF_PesquisaGlobal5::B_CancelaClick);

    ToolButton2 = new QFrame(ToolBar2);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setFrameShape(QFrame::VLine);
    ToolButton2->setFrameShadow(QFrame::Sunken);
    ToolButton2->setFixedSize(8, 22);
    Panel2 = new QWidget(ToolBar2);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(1);

    B_Localiza = formparts::MakeToolButton(ToolBar2, "B_Localiza", QStringLiteral("&Localizar"),
                                           QStringLiteral("Localiza um registro"), glyphSearch());
    B_Localiza->OnClick = ui::Method(this, &TF_PesquisaGlobal5::B_LocalizaClick);
    B_Localiza->setEnabled(false);
    B_Tabela = formparts::MakeToolButton(ToolBar2, "B_Tabela", QStringLiteral("&Tabela"), QString(),
                                         glyphTable());
    B_Tabela->setVisible(false);

    // The strip starts with no spacer of its own here.
    for (QWidget* control : std::initializer_list<QWidget*>{B_OK, B_Cancela, ToolButton2, Panel2,
                                                            B_Localiza, B_Tabela})
        ToolBar2->Add(control);
}

void TF_PesquisaGlobal5::buildSearchPanel(QWidget* client) {
    Panel1 = new QWidget(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFixedWidth(81);
    ComboBox2->addItems(comparisons());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(196);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    new KeyDownFilter(Word_Search, [this](int& key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(Word_Search, key, shift);
    });
    ui::Connect(Word_Search, &QLineEdit::textChanged, this,
                [this](const QString&) { Word_SearchChange(Word_Search); });

    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    auto* cases = new QButtonGroup(Panel1);
    cases->addButton(RadioMaiuscula);
    cases->addButton(RadioMinuscula);
    cases->addButton(RadioIdentico);
    RadioMaiuscula->setChecked(true);

    // The column, the comparison and the text on one line; the case choice
    // under the text.
    auto* fields = new QHBoxLayout;
    fields->setSpacing(6);
    fields->addWidget(ComboBox1);
    fields->addWidget(ComboBox2);
    fields->addWidget(Word_Search);
    fields->addStretch(1);
    auto* radios = new QHBoxLayout;
    radios->setSpacing(12);
    radios->addSpacing(145 + 81 + 2 * 6);
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    radios->addStretch(1);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(8, 5, 8, 4);
    panel->setSpacing(3);
    panel->addLayout(fields);
    panel->addLayout(radios);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
}

void TF_PesquisaGlobal5::buildGrid(QWidget* client) {
    DBGrid1 = new ui::TDBGrid(client);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setVerticalHeader(new IndicatorHeader(DBGrid1));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    const int rowHeight = DBGrid1->fontMetrics().height() + 4;
    DBGrid1->verticalHeader()->setMinimumSectionSize(rowHeight);
    DBGrid1->verticalHeader()->setDefaultSectionSize(rowHeight);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* titles = DBGrid1->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    ui::Connect(titles, &QHeaderView::sectionClicked, this,
                [this](int column) { DBGrid1TitleClick(column); });
    ui::Connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex&) { DBGrid1DblClick(DBGrid1); });

    // The grid's current row is the query's current row, both ways.
    ui::Connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current, const QModelIndex&) {
                    DBGrid1->verticalHeader()->viewport()->update();
                    if (current.isValid() && current.row() != DataSource1->CurrentRow())
                        DataSource1->SetCurrentRow(current.row());
                });
    connect(DataSource1, &db::TDataSource::CurrentRowChanged, this,
            [this](int row) { syncGridToQuery(row); });
}

void TF_PesquisaGlobal5::buildMenus() {
    auto makeItem = [this](QMenu* menu, const char* name, const QString& caption,
                           const QKeySequence& shortcut,
                           void (TF_PesquisaGlobal5::*handler)(QObject*)) {
        auto* item = new QAction(caption, this);
        item->setObjectName(QString::fromLatin1(name));
        // Only shown in the menu: the window routes the keys itself, so the
        // focused control's menu wins over the window's.
        item->setShortcut(shortcut);
        item->setShortcutContext(Qt::WidgetShortcut);
        menu->addAction(item);
        ui::Connect(item, &QAction::triggered, this,
                    [this, item, handler](bool) { (this->*handler)(item); });
        return item;
    };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = makeItem(PopupMenu1, "Pesquisar1", QStringLiteral("&Localizar"),
                          QKeySequence(Qt::Key_F3), &TF_PesquisaGlobal5::Pesquisar1Click);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = makeItem(PopupMenu1, "OK1", QStringLiteral("OK"), QKeySequence(Qt::Key_Enter),
                   &TF_PesquisaGlobal5::OK1Click);
    Cancela1 = makeItem(PopupMenu1, "Cancela1", QStringLiteral("Cancela"),
                        QKeySequence(Qt::Key_Escape), &TF_PesquisaGlobal5::Cancela1Click);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = makeItem(PopupMenu2, "Localizar1", QStringLiteral("Localizar"),
                          QKeySequence(Qt::Key_Enter), &TF_PesquisaGlobal5::Localizar1Click);

    setContextMenuPolicy(Qt::CustomContextMenu);
    ui::Connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    ui::Connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at));
    });
    ui::Connect(Word_Search, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });
}

const QString& TF_PesquisaGlobal5::SearchParamName() {
    static const QString name = QStringLiteral("VALOR_PESQUISA");
    return name;
}

QString TF_PesquisaGlobal5::QuotedIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

TF_PesquisaGlobal5::TPredicado TF_PesquisaGlobal5::Predicado(const QString& operador,
                                                             const QString& valor) {
    const QString param = QLatin1Char(':') + SearchParamName();
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral(" LIKE ") + param, QLatin1Char('%') + valor + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral(" LIKE ") + param, valor + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral(" LIKE ") + param, QLatin1Char('%') + valor};
    if (comparisons().indexOf(operador) >= 3)
        return {QLatin1Char(' ') + operador + QLatin1Char(' ') + param, valor};
    throw Exception(QStringLiteral("Comparação desconhecida na pesquisa: \"%1\"").arg(operador));
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField,
                                  const TPesquisaParams& Params) {
    Query->Close();
    QStringList lines = {QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), whereMarker(),
                         orderByMarker()};
    if (const QString order = OrderField.trimmed(); !order.isEmpty())
        lines << QStringLiteral("ORDER BY ") + QuotedIdentifier(order);
    Query->SQL().SetLines(lines);
    // A parameter that kept its name from an earlier call keeps nothing of it:
    // only this call's values are bound.
    for (int i = 0; i < Query->ParamCount(); ++i) {
        Query->Params(i).Clear();
        Query->Params(i).SetDataType(db::FieldType::Unknown);
    }
    for (const TPesquisaParam& param : Params) {
        if (param.Name.compare(SearchParamName(), Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("Pesquisa: o parâmetro :%1 é o da própria pesquisa.")
                                .arg(param.Name));
        Query->ParamByName(param.Name).SetValue(param.Value);
    }

    // Whatever happens from here on, the query does not outlive the call.
    const auto closeQuery = qScopeGuard([this] {
        try {
            Query->Close();
        } catch (...) {
        }
    });
    Query->Open();
    if (ResultField < 1 || ResultField > Query->FieldCount())
        throw Exception(QStringLiteral("Pesquisa: a consulta não tem a coluna de resultado %1 "
                                       "(tem %2 colunas).")
                            .arg(ResultField)
                            .arg(Query->FieldCount()));

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        fillColumnList(DefaultField);
        const int op = DefaultOperator - 1;
        ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : -1);
        SetTag(1);
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        SetTag(0);
    }

    if (ShowModal() != ui::mrOk || !Query->Active() || Query->IsEmpty())
        return QVariant();
    return Query->Fields(ResultField - 1).AsVariant();
}

void TF_PesquisaGlobal5::fillColumnList(int defaultField) {
    QStringList names;
    for (int i = 0; i < Query->FieldCount(); ++i)
        names << Query->Fields(i).FieldName();
    int rowId = -1;
    for (int i = int(names.size()) - 1; i >= 0 && rowId < 0; --i)
        if (isRowId(names.at(i)))
            rowId = i;
    // The preselection counts the full list, ROWID included; the entry then
    // goes, and the selection stays on the same name (none if it was ROWID).
    int selected = defaultField - 1;
    if (selected < 0 || selected >= names.size())
        selected = -1;
    if (rowId >= 0) {
        names.removeAt(rowId);
        if (selected == rowId)
            selected = -1;
        else if (selected > rowId)
            --selected;
    }
    ComboBox1->clear();
    ComboBox1->addItems(names);
    ComboBox1->setCurrentIndex(selected);
}

void TF_PesquisaGlobal5::QueryAfterOpen(db::TQuery& DataSet) {
    for (int i = 0; i < DataSet.FieldCount(); ++i)
        DBGrid1->setColumnHidden(i, isRowId(DataSet.Fields(i).FieldName()));
    sizeColumns();
    syncGridToQuery(DataSource1->CurrentRow());
}

void TF_PesquisaGlobal5::sizeColumns() {
    // Widths from the titles and the first rows, never from the whole list.
    const int sampleRows = 64;
    Query->FetchUpTo(sampleRows);
    const QFontMetrics titleMetrics(DBGrid1->horizontalHeader()->font());
    const QFontMetrics cellMetrics(DBGrid1->font());
    const int rows = std::min(Query->FetchedCount(), sampleRows);
    for (int column : DBGrid1->Columns()) {
        int wanted = titleMetrics.horizontalAdvance(Query->Fields(column).FieldName()) + 20;
        for (int row = 0; row < rows; ++row)
            wanted =
                std::max(wanted, cellMetrics.horizontalAdvance(Query->CellText(row, column)) + 16);
        DBGrid1->setColumnWidth(column, std::clamp(wanted, 40, 320));
    }
}

void TF_PesquisaGlobal5::syncGridToQuery(int row) {
    if (row < 0 || row >= DataSource1->rowCount())
        return;
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    int column = current.isValid() ? current.column() : -1;
    const QList<int> columns = DBGrid1->Columns();
    if (columns.isEmpty())
        return;
    if (!columns.contains(column))
        column = columns.first();
    DBGrid1->setCurrentIndex(DataSource1->index(row, column));
    DBGrid1->scrollTo(DBGrid1->currentIndex());
}

void TF_PesquisaGlobal5::FormShow() {
    if (Tag() == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal5::FormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    QWidget* focus = ActiveControl();
    QList<QMenu*> menus;
    if (focus && (focus == Word_Search || Word_Search->isAncestorOf(focus)))
        menus << PopupMenu2;
    menus << PopupMenu1;
    for (QMenu* menu : menus) {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || !item->isEnabled() || !matchesShortcut(item, key, shift))
                continue;
            key = 0;
            item->trigger();
            return;
        }
    }
}

void TF_PesquisaGlobal5::B_OKClick(QObject*) {
    SetModalResult(ui::mrOk);
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject*) {
    SetModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal5::checkSearchChoices() {
    // Without a column or a comparison there is no condition to build.
    if (ComboBox1->currentIndex() < 0) {
        ui::ShowMessage(QStringLiteral("Escolha a coluna da pesquisa."));
        ComboBox1->setFocus(Qt::OtherFocusReason);
        Abort();
    }
    if (ComboBox2->currentIndex() < 0) {
        ui::ShowMessage(QStringLiteral("Escolha a comparação da pesquisa."));
        ComboBox2->setFocus(Qt::OtherFocusReason);
        Abort();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    checkSearchChoices();
    {
        const ui::ScreenCursor hourglass;
        QStringList lines = Query->SQL().Lines();
        const int w = lastLineContaining(lines, whereMarker());
        const int o = lastLineContaining(lines, orderByMarker());
        if (o - w > 0)
            lines.remove(w, o - w);

        const QString column = QuotedIdentifier(ComboBox1->currentText());
        QString expression;
        QString value;
        if (RadioMaiuscula->isChecked()) {
            expression = QStringLiteral("Upper(%1)").arg(column);
            value = Word_Search->text().toUpper();
        } else if (RadioMinuscula->isChecked()) {
            expression = QStringLiteral("Lower(%1)").arg(column);
            value = Word_Search->text().toLower();
        } else {
            expression = column;
            value = Word_Search->text();
        }
        const TPredicado predicate = Predicado(ComboBox2->currentText(), value.trimmed());
        lines.insert(w, whereMarker());
        lines.insert(w + 1, QStringLiteral("WHERE ") + expression + predicate.Comparacao);
        Query->SQL().SetLines(lines);
        Query->ParamByName(SearchParamName()).SetAsString(predicate.Valor);
        Query->Open();
    }

    // Only the first two rows are needed to tell one match from several.
    Query->FetchUpTo(2);
    const int found = Query->FetchedCount();
    if (found == 1) {
        B_OK->Click();
    } else if (found >= 2) {
        Query->First();
        Abort();
    }
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject*) {
    B_OK->Click();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column) {
    if (!Query->Active() || Column < 0 || Column >= Query->FieldCount())
        return;
    const ui::ScreenCursor hourglass;
    const QString field = Query->Fields(Column).FieldName();
    QStringList lines = Query->SQL().Lines();
    const int o = lastLineContaining(lines, orderByMarker());
    lines.erase(lines.begin() + o, lines.end());
    lines << orderByMarker() << QStringLiteral("ORDER BY ") + QuotedIdentifier(field);
    Query->SQL().SetLines(lines);
    Query->Open();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (isEnterKey(Key))
        B_Localiza->Click();
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject*) {
    B_Localiza->Click();
}

void TF_PesquisaGlobal5::OK1Click(QObject*) {
    B_OK->Click();
}

void TF_PesquisaGlobal5::Cancela1Click(QObject*) {
    B_Cancela->Click();
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*) {
    // Several rows end the search with the silent abort; the list is still
    // where the user goes next to pick one. A failed search, or one that
    // cannot be built, leaves the focus where the user must correct it.
    checkSearchChoices();
    try {
        B_Localiza->Click();
    } catch (const EAbort&) {
        if (isVisible())
            DBGrid1->setFocus(Qt::OtherFocusReason);
        throw;
    }
    if (isVisible())
        DBGrid1->setFocus(Qt::OtherFocusReason);
}
