#include "forms/U_Preview.h"

#include "core/FormatSettings.h"
#include "forms/FormParts.h"
#include "forms/Glyphs.h"
#include "forms/NumEdit.h"
#include "report/Report.h"
#include "report/Thumbnails.h"
#include "report/Viewer.h"
#include "ui/Dispatch.h"
#include "ui/Language.h"
#include "ui/Modal.h"
#include "ui/SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

QPointer<TF_Preview> F_Preview;

namespace {

// Triangles pointing left or right, with a bar for first and last page.
QIcon pageGlyph(bool forward, bool toEnd) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    QPainterPath arrow;
    if (forward) {
        arrow.moveTo(9, 6);
        arrow.lineTo(23, 16);
        arrow.lineTo(9, 26);
    } else {
        arrow.moveTo(23, 6);
        arrow.lineTo(9, 16);
        arrow.lineTo(23, 26);
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
    if (toEnd)
        p.drawRect(forward ? QRectF(24, 6, 3, 20) : QRectF(5, 6, 3, 20));
    p.end();
    return QIcon(pixmap);
}

ui::TSpeedButton* pageButton(QWidget* parent, const char* name, const QString& hint,
                             const QIcon& glyph) {
    auto* button = new ui::TSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetHint(hint);
    button->setIcon(glyph);
    button->setIconSize(QSize(14, 14));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(25, 25);
    return button;
}

QFrame* loweredPanel(QWidget* parent, const char* name, int width, int height) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedSize(width, height);
    return panel;
}

QAction* menuItem(QWidget* window, QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& shortcut) {
    auto* action = new QAction(caption, window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    menu->addAction(action);
    return action;
}

QAction* separator(QWidget* window, QMenu* menu, const char* name) {
    QAction* action = menu->addSeparator();
    action->setParent(window);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

const char* const kZoomItems[] = {"Largura da Página",
                                  "Página Inteira",
                                  "Tamanho Normal",
                                  "10%",
                                  "25%",
                                  "50%",
                                  "75%",
                                  "100%",
                                  "150%"};

// Texts added to the window, translated through the language dispatcher (marked
// for the translation files' update).
constexpr char kContext[] = "TF_Preview";
constexpr char kLocalizar[] = QT_TRANSLATE_NOOP("TF_Preview", "Localizar ...");
constexpr char kLocalizarProxima[] = QT_TRANSLATE_NOOP("TF_Preview", "Localizar próxima");
constexpr char kLocalizarAnterior[] = QT_TRANSLATE_NOOP("TF_Preview", "Localizar anterior");
constexpr char kMiniaturas[] = QT_TRANSLATE_NOOP("TF_Preview", "Miniaturas");
constexpr char kExportarPdf[] = QT_TRANSLATE_NOOP("TF_Preview", "Exportar PDF ...");
constexpr char kExportarPlanilha[] = QT_TRANSLATE_NOOP("TF_Preview", "Exportar planilha ...");
constexpr char kLocalizarRotulo[] = QT_TRANSLATE_NOOP("TF_Preview", "Localizar:");
constexpr char kAnteriorDica[] = QT_TRANSLATE_NOOP("TF_Preview", "Ocorrência anterior (Shift+F3)");
constexpr char kProximaDica[] = QT_TRANSLATE_NOOP("TF_Preview", "Próxima ocorrência (F3)");
constexpr char kFecharDica[] = QT_TRANSLATE_NOOP("TF_Preview", "Fechar a busca (Esc)");
constexpr char kStatusOcorrencia[] = QT_TRANSLATE_NOOP("TF_Preview", "Página %1: %2 de %3");
constexpr char kStatusNenhuma[] = QT_TRANSLATE_NOOP("TF_Preview", "Nenhuma ocorrência de \"%1\".");
constexpr char kStatusGerando[] = QT_TRANSLATE_NOOP("TF_Preview", "Gerando página %1...");
constexpr char kStatusPagina[] = QT_TRANSLATE_NOOP("TF_Preview", "Página %1 de %2");
constexpr char kStatusSemPaginas[] = QT_TRANSLATE_NOOP("TF_Preview", "Nenhuma página.");
constexpr char kStatusFalhou[] =
    QT_TRANSLATE_NOOP("TF_Preview", "O relatório não pôde ser gerado.");
constexpr char kStatusCancelado[] =
    QT_TRANSLATE_NOOP("TF_Preview", "Geração do relatório cancelada.");
constexpr char kTituloPdf[] = QT_TRANSLATE_NOOP("TF_Preview", "Exportar PDF");
constexpr char kFiltroPdf[] = QT_TRANSLATE_NOOP("TF_Preview", "Arquivos PDF (*.pdf)");
constexpr char kTituloPlanilha[] = QT_TRANSLATE_NOOP("TF_Preview", "Exportar planilha");
constexpr char kFiltroPlanilha[] = QT_TRANSLATE_NOOP(
    "TF_Preview", "Planilhas do Excel (*.xlsx);;Texto separado por ponto e vírgula (*.csv)");
constexpr char kGravado[] = QT_TRANSLATE_NOOP("TF_Preview", "Arquivo gravado: %1");

// Where the window keeps whether the thumbnails are shown.
QSettings previewSettings() {
    return QSettings(QStringLiteral("Expedicao"), QStringLiteral("Expedicao"));
}
const QString kThumbnailsKey = QStringLiteral("Visualizacao/Miniaturas");

// The status line: as wide as the window lets it be, never wider. A text that
// does not fit is cut with an ellipsis (the whole of it in the tooltip), and
// is cut again to the new width when the window is resized.
class StatusLine : public QLabel {
public:
    explicit StatusLine(QWidget* parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
    }
    void SetFullText(const QString& text) {
        full_ = text;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            fit();
    }

private:
    void fit() {
        const QString shown =
            fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, contentsRect().width()));
        if (shown != text())
            setText(shown);
        setToolTip(shown == full_ ? QString() : full_);
    }
    QString full_;
};

void showStatus(QLabel* status, const QString& text) {
    static_cast<StatusLine*>(status)->SetFullText(text);
}

QToolButton* searchButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    if (arrow != Qt::NoArrow)
        button->setArrowType(arrow);
    else
        button->setText(QStringLiteral("✕"));
    return button;
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    formparts::ApplySuiteFont(this);
    SetClientSize(979, 692);
    SetCenteredOnScreen(true);
    setWindowState(Qt::WindowMaximized);

    // Toolbar: exit and print, a divider, the page group and the zoom group.
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);

    B_Sair = formparts::MakeToolButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"),
                                       QStringLiteral("Fechar a janela"), glyphs::Exit());
    B_Sair->setFixedSize(65, 50);
    B_Sair->setIconSize(QSize(24, 24));
    B_Imprime = formparts::MakeToolButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"),
                                          QStringLiteral("Imprimir o relatório"), glyphs::Print());
    B_Imprime->setFixedSize(65, 50);
    B_Imprime->setIconSize(QSize(24, 24));
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    ToolButton7->setFixedWidth(8);

    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(4);

    Panel2 = loweredPanel(Panel4, "Panel2", 155, 49);
    Label2 = new QLabel(QStringLiteral("Paginação"), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    SpeedButton3 = pageButton(Panel2, "SpeedButton3", QStringLiteral("Primeira página"),
                              pageGlyph(false, true));
    SpeedButton4 = pageButton(Panel2, "SpeedButton4", QStringLiteral("Página anterior"),
                              pageGlyph(false, false));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setFixedWidth(34);
    NumEdit1->SetAlignment(TAlignment::taCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    QFont bold = NumEdit1->font();
    bold.setBold(true);
    NumEdit1->setFont(bold);
    NumEdit1->SetValue(1);
    SpeedButton5 = pageButton(Panel2, "SpeedButton5", QStringLiteral("Próxima página"),
                              pageGlyph(true, false));
    SpeedButton6 =
        pageButton(Panel2, "SpeedButton6", QStringLiteral("Última página"), pageGlyph(true, true));
    auto* pageLayout = new QVBoxLayout(Panel2);
    pageLayout->setContentsMargins(3, 1, 3, 2);
    pageLayout->setSpacing(1);
    pageLayout->addWidget(Label2);
    auto* pageRow = new QHBoxLayout;
    pageRow->setSpacing(1);
    pageRow->addWidget(SpeedButton3);
    pageRow->addWidget(SpeedButton4);
    pageRow->addWidget(NumEdit1);
    pageRow->addWidget(SpeedButton5);
    pageRow->addWidget(SpeedButton6);
    pageLayout->addLayout(pageRow);

    Panel3 = loweredPanel(Panel4, "Panel3", 138, 49);
    Label3 = new QLabel(QStringLiteral("Zoom"), Panel3);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setFixedWidth(124);
    AdrockComboBox1->setEditable(false);
    for (const char* item : kZoomItems)
        AdrockComboBox1->addItem(QString::fromUtf8(item));
    auto* zoomLayout = new QVBoxLayout(Panel3);
    zoomLayout->setContentsMargins(6, 1, 6, 4);
    zoomLayout->setSpacing(1);
    zoomLayout->addWidget(Label3);
    zoomLayout->addWidget(AdrockComboBox1);

    groups->addWidget(Panel2);
    groups->addWidget(Panel3);
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(ToolButton7);
    bar->addWidget(Panel4);
    bar->addStretch();

    auto* edge = new QFrame(this); // the toolbar's bottom edge line
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    edge->setFixedHeight(2);

    ppViewer1 = new report::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    Thumbnails = new report::ThumbnailPane(ppViewer1, this);
    Thumbnails->setVisible(previewSettings().value(kThumbnailsKey, true).toBool());

    // The search bar, under the page while a search is open.
    SearchBar = new QFrame(this);
    SearchBar->setObjectName(QStringLiteral("SearchBar"));
    L_Localizar = new QLabel(QString::fromUtf8(kLocalizarRotulo), SearchBar);
    L_Localizar->setObjectName(QStringLiteral("L_Localizar"));
    E_Localizar = new QLineEdit(SearchBar);
    E_Localizar->setObjectName(QStringLiteral("E_Localizar"));
    E_Localizar->setFixedWidth(220);
    E_Localizar->setClearButtonEnabled(true);
    B_LocalizarAnterior = searchButton(SearchBar, "B_LocalizarAnterior", Qt::UpArrow);
    B_LocalizarAnterior->setToolTip(QString::fromUtf8(kAnteriorDica));
    B_LocalizarProximo = searchButton(SearchBar, "B_LocalizarProximo", Qt::DownArrow);
    B_LocalizarProximo->setToolTip(QString::fromUtf8(kProximaDica));
    B_FechaLocalizar = searchButton(SearchBar, "B_FechaLocalizar", Qt::NoArrow);
    B_FechaLocalizar->setToolTip(QString::fromUtf8(kFecharDica));
    auto* searchLayout = new QHBoxLayout(SearchBar);
    searchLayout->setContentsMargins(4, 2, 4, 2);
    searchLayout->setSpacing(4);
    searchLayout->addWidget(L_Localizar);
    searchLayout->addWidget(E_Localizar);
    searchLayout->addWidget(B_LocalizarAnterior);
    searchLayout->addWidget(B_LocalizarProximo);
    searchLayout->addStretch();
    searchLayout->addWidget(B_FechaLocalizar);
    SearchBar->hide();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new StatusLine(Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    showStatus(L_Status, QStringLiteral("..."));
    auto* statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    statusLayout->addWidget(L_Status);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(ToolBar1);
    window->addWidget(edge);
    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(Thumbnails);
    pages->addWidget(ppViewer1, 1);
    window->addLayout(pages, 1);
    window->addWidget(SearchBar);
    window->addWidget(Panel1);

    // The context menu of the whole window; its shortcuts work anywhere in it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = menuItem(this, PopupMenu1, "Imprime1", QStringLiteral("Imprime"),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = separator(this, PopupMenu1, "N1");
    Irparapgina1 = menuItem(this, PopupMenu1, "Irparapgina1", QStringLiteral("Ir para página ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = menuItem(this, PopupMenu1, "Zoom1", QStringLiteral("Zoom"),
                     QKeySequence(Qt::CTRL | Qt::Key_Z));
    N2 = separator(this, PopupMenu1, "N2");
    Localizar1 = menuItem(this, PopupMenu1, "Localizar1", QString::fromUtf8(kLocalizar),
                          QKeySequence(Qt::CTRL | Qt::Key_F));
    LocalizarProximo1 = menuItem(this, PopupMenu1, "LocalizarProximo1",
                                 QString::fromUtf8(kLocalizarProxima), QKeySequence(Qt::Key_F3));
    LocalizarAnterior1 =
        menuItem(this, PopupMenu1, "LocalizarAnterior1", QString::fromUtf8(kLocalizarAnterior),
                 QKeySequence(Qt::SHIFT | Qt::Key_F3));
    Miniaturas1 = menuItem(this, PopupMenu1, "Miniaturas1", QString::fromUtf8(kMiniaturas), {});
    Miniaturas1->setCheckable(true);
    Miniaturas1->setChecked(!Thumbnails->isHidden());
    N4 = separator(this, PopupMenu1, "N4");
    ExportarPDF1 = menuItem(this, PopupMenu1, "ExportarPDF1", QString::fromUtf8(kExportarPdf), {});
    ExportarPlanilha1 =
        menuItem(this, PopupMenu1, "ExportarPlanilha1", QString::fromUtf8(kExportarPlanilha), {});
    ExportarPlanilha1->setVisible(false);
    N3 = separator(this, PopupMenu1, "N3");
    Sair1 =
        menuItem(this, PopupMenu1, "Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    ui::Connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::Connect(ppViewer1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu1->popup(ppViewer1->mapToGlobal(at)); });
    // The menu's shortcuts come before what the focused control would do with
    // the key (Ctrl+Z is not the page field's undo here).
    for (QWidget* control :
         {static_cast<QWidget*>(NumEdit1), static_cast<QWidget*>(AdrockComboBox1),
          static_cast<QWidget*>(ppViewer1)})
        control->installEventFilter(this);
    E_Localizar->installEventFilter(this);

    // Bindings of the window's definition.
    SpeedButton3->OnClick = ui::Method(this, &TF_Preview::SpeedButton3Click);
    SpeedButton4->OnClick = ui::Method(this, &TF_Preview::SpeedButton4Click);
    SpeedButton5->OnClick = ui::Method(this, &TF_Preview::SpeedButton5Click);
    SpeedButton6->OnClick = ui::Method(this, &TF_Preview::SpeedButton6Click);
    NumEdit1->OnEnter = ui::Method(this, &TF_Preview::NumEdit1Enter);
    NumEdit1->OnExit = ui::Method(this, &TF_Preview::NumEdit1Exit);
    NumEdit1->OnKeyDown = ui::Method(this, &TF_Preview::NumEdit1KeyDown);
    ui::Connect(AdrockComboBox1, &QComboBox::activated, this,
                [this](int) { AdrockComboBox1Change(AdrockComboBox1); });
    ui::Connect(ppViewer1, &report::Viewer::PageChange, this,
                [this] { ppViewer1PageChange(ppViewer1); });
    ui::Connect(ppViewer1, &report::Viewer::StatusChange, this,
                [this] { ppViewer1StatusChange(ppViewer1); });
    B_Imprime->OnClick = ui::Method(this, &TF_Preview::B_ImprimeClick);
    B_Sair->OnClick = ui::Method(this, &TF_Preview::B_SairClick);
    ui::Connect(Imprime1, &QAction::triggered, this, [this](bool) { Imprime1Click(Imprime1); });
    ui::Connect(Irparapgina1, &QAction::triggered, this,
                [this](bool) { Irparapgina1Click(Irparapgina1); });
    ui::Connect(Zoom1, &QAction::triggered, this, [this](bool) { Zoom1Click(Zoom1); });
    ui::Connect(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(Sair1); });

    ui::Connect(Localizar1, &QAction::triggered, this,
                [this](bool) { Localizar1Click(Localizar1); });
    ui::Connect(LocalizarProximo1, &QAction::triggered, this,
                [this](bool) { LocalizarProximo1Click(LocalizarProximo1); });
    ui::Connect(LocalizarAnterior1, &QAction::triggered, this,
                [this](bool) { LocalizarAnterior1Click(LocalizarAnterior1); });
    ui::Connect(Miniaturas1, &QAction::triggered, this,
                [this](bool) { Miniaturas1Click(Miniaturas1); });
    ui::Connect(ExportarPDF1, &QAction::triggered, this,
                [this](bool) { ExportarPDF1Click(ExportarPDF1); });
    ui::Connect(ExportarPlanilha1, &QAction::triggered, this,
                [this](bool) { ExportarPlanilha1Click(ExportarPlanilha1); });
    ui::Connect(E_Localizar, &QLineEdit::returnPressed, this, [this] { localiza(true); });
    ui::Connect(B_LocalizarProximo, &QToolButton::clicked, this, [this](bool) { localiza(true); });
    ui::Connect(B_LocalizarAnterior, &QToolButton::clicked, this,
                [this](bool) { localiza(false); });
    ui::Connect(B_FechaLocalizar, &QToolButton::clicked, this, [this](bool) { fechaLocalizar(); });

    siLang_F_Preview = new ui::TLanguageComponent(this);
    siLang_F_Preview->setObjectName(QStringLiteral("siLang_F_Preview"));
    const std::pair<QAction*, const char*> items[] = {{Localizar1, kLocalizar},
                                                      {LocalizarProximo1, kLocalizarProxima},
                                                      {LocalizarAnterior1, kLocalizarAnterior},
                                                      {Miniaturas1, kMiniaturas},
                                                      {ExportarPDF1, kExportarPdf},
                                                      {ExportarPlanilha1, kExportarPlanilha}};
    for (const auto& [item, source] : items)
        siLang_F_Preview->Add(kContext, source, [item](const QString& t) { item->setText(t); });
    siLang_F_Preview->Add(kContext, kLocalizarRotulo,
                          [this](const QString& t) { L_Localizar->setText(t); });
    const std::pair<QToolButton*, const char*> hints[] = {{B_LocalizarAnterior, kAnteriorDica},
                                                          {B_LocalizarProximo, kProximaDica},
                                                          {B_FechaLocalizar, kFecharDica}};
    for (const auto& [button, source] : hints)
        siLang_F_Preview->Add(kContext, source,
                              [button](const QString& t) { button->setToolTip(t); });
    using Texts = report::Viewer::StatusTexts;
    const std::pair<QString Texts::*, const char*> status[] = {
        {&Texts::searchHit, kStatusOcorrencia}, {&Texts::searchNone, kStatusNenhuma},
        {&Texts::generating, kStatusGerando},   {&Texts::pageOf, kStatusPagina},
        {&Texts::noPages, kStatusSemPaginas},   {&Texts::failed, kStatusFalhou},
        {&Texts::cancelled, kStatusCancelado}};
    for (const auto& [text, source] : status)
        siLang_F_Preview->Add(kContext, source, [this, text](const QString& t) {
            Texts texts = ppViewer1->GetStatusTexts();
            texts.*text = t;
            ppViewer1->SetStatusTexts(texts);
        });
    siLang_F_Preview->SetLangDispatcher(&ui::LangDispatcher());
}

QString TF_Preview::Texto(const char* source) const {
    if (auto* dispatcher = siLang_F_Preview->LangDispatcher())
        return dispatcher->Translate(kContext, source);
    return QString::fromUtf8(source);
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(report::Report* Report) {
    ppViewer1->SetReport(Report);
    ExportarPlanilha1->setVisible(bool(OnExportaPlanilha));
    ShowModal();
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == E_Localizar &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        // Esc in the search field closes the search, not the window; Enter
        // with Shift goes back.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyPress)
                fechaLocalizar();
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::ShiftModifier) {
            localiza(false);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* item : {Imprime1, Irparapgina1, Zoom1, Sair1, Localizar1, LocalizarProximo1,
                              LocalizarAnterior1})
            if (item->shortcut() == pressed)
                return true; // not accepted: the shortcut runs
    }
    return ui::Form::eventFilter(watched, event);
}

void TF_Preview::FormClose(ui::CloseAction&) {
    // Closed while the pages still arrive: the run stops at its next page.
    ppViewer1->CancelGeneration();
}

void TF_Preview::FormShow() {
    Executed = false;
    // The viewer already starts at page width: selecting the first item in
    // code does not run the zoom handler.
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::SpeedButton3Click(QObject*) {
    ppViewer1->FirstPage();
}
void TF_Preview::SpeedButton4Click(QObject*) {
    ppViewer1->PriorPage();
}
void TF_Preview::SpeedButton5Click(QObject*) {
    ppViewer1->NextPage();
}
void TF_Preview::SpeedButton6Click(QObject*) {
    ppViewer1->LastPage();
}

void TF_Preview::NumEdit1Enter(QObject*) {
    if (Executed)
        return;
    if (!ppViewer1->GetReport())
        return;
    Executed = true;
    Renderizado = false;
    // Not from inside the change of focus that got here: while the pages
    // arrive the window takes input (the user may even close it), and by then
    // the window system's own handling of the activation must be over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ui::Dispatch(this, [this] {
                const QScopeGuard ended([this] { Renderizado = true; });
                report::Report* rep = ppViewer1->GetReport();
                if (rep && isVisible())
                    rep->PrintToDevices();
            });
        },
        Qt::QueuedConnection);
}

void TF_Preview::NumEdit1Exit(QObject*) {
    // The value as a whole number, as its text without decimals reads.
    bool ok = false;
    int page = FormatFixed(NumEdit1->Value(), 0, false).toInt(&ok);
    if (!ok)
        page = NumEdit1->Value() < 0 ? INT_MIN : INT_MAX;
    ppViewer1->GotoPage(page);
}

void TF_Preview::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    report::ScrollBox& box = ppViewer1->GetScrollBox();
    report::ScrollBar& v = box.VertScrollBar();
    report::ScrollBar& h = box.HorzScrollBar();
    const bool onlyCtrl =
        (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
        Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        Key = 0; // handled: the field has nothing to do with it
        break;
    case Qt::Key_Down:
        v.SetPosition(v.Position() + v.Increment());
        break;
    case Qt::Key_Up:
        v.SetPosition(v.Position() - v.Increment());
        break;
    case Qt::Key_Right:
        h.SetPosition(h.Position() + h.Increment());
        break;
    case Qt::Key_Left:
        h.SetPosition(h.Position() - h.Increment());
        break;
    case Qt::Key_PageDown:
        if (v.Position() == v.Range() - box.ClientHeight()) {
            ppViewer1->NextPage();
            v.SetPosition(0);
        } else {
            v.SetPosition(v.Position() + 10 * v.Increment());
        }
        break;
    case Qt::Key_PageUp:
        if (v.Position() == 0) {
            ppViewer1->PriorPage();
            v.SetPosition(v.Range() - box.ClientHeight());
        } else {
            v.SetPosition(v.Position() - 10 * v.Increment());
        }
        break;
    case Qt::Key_Home:
        if (onlyCtrl)
            ppViewer1->FirstPage();
        else
            v.SetPosition(0);
        break;
    case Qt::Key_End:
        if (onlyCtrl)
            ppViewer1->LastPage();
        else
            v.SetPosition(v.Range() - box.ClientHeight());
        break;
    default:
        break;
    }
}

void TF_Preview::AdrockComboBox1Change(QObject*) {
    const QString text = AdrockComboBox1->currentText();
    if (text == QString::fromUtf8(kZoomItems[0]))
        ppViewer1->SetZoomSetting(report::zsPageWidth);
    else if (text == QString::fromUtf8(kZoomItems[1]))
        ppViewer1->SetZoomSetting(report::zsWholePage);
    else if (text == QString::fromUtf8(kZoomItems[2]))
        ppViewer1->SetZoomPercentage(100);
    else if (text == QLatin1String("10%"))
        ppViewer1->SetZoomPercentage(10);
    else if (text == QLatin1String("25%"))
        ppViewer1->SetZoomPercentage(25);
    else if (text == QLatin1String("50%"))
        ppViewer1->SetZoomPercentage(50);
    else if (text == QLatin1String("75%"))
        ppViewer1->SetZoomPercentage(75);
    else if (text == QLatin1String("100%"))
        ppViewer1->SetZoomPercentage(100);
    else if (text == QLatin1String("150%"))
        ppViewer1->SetZoomPercentage(150);
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange(QObject*) {
    NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*) {
    showStatus(L_Status, ppViewer1->Status());
    // Printing and exporting take the whole report: not before it is there.
    const bool complete = !ppViewer1->Generating();
    for (QAction* action : {Imprime1, ExportarPDF1, ExportarPlanilha1})
        action->setEnabled(complete);
    B_Imprime->setEnabled(complete);
}

void TF_Preview::B_ImprimeClick(QObject*) {
    ppViewer1->Print();
}
void TF_Preview::B_SairClick(QObject*) {
    Close();
}
void TF_Preview::Imprime1Click(QObject*) {
    B_Imprime->Click();
}
void TF_Preview::Irparapgina1Click(QObject*) {
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}
void TF_Preview::Zoom1Click(QObject*) {
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}
void TF_Preview::Sair1Click(QObject*) {
    B_Sair->Click();
}

void TF_Preview::Localizar1Click(QObject*) {
    SearchBar->show();
    if (E_Localizar->text().isEmpty())
        E_Localizar->setText(ppViewer1->SearchText());
    E_Localizar->setFocus(Qt::ShortcutFocusReason);
    E_Localizar->selectAll();
}

void TF_Preview::LocalizarProximo1Click(QObject*) {
    localiza(true);
}

void TF_Preview::LocalizarAnterior1Click(QObject*) {
    localiza(false);
}

void TF_Preview::localiza(bool forward) {
    const QString text = SearchBar->isVisible() ? E_Localizar->text() : ppViewer1->SearchText();
    if (text.trimmed().isEmpty()) {
        Localizar1Click(Localizar1); // nothing to look for yet: ask for it
        return;
    }
    if (text != ppViewer1->SearchText() || ppViewer1->SearchHits().empty()) {
        ppViewer1->Find(text);
        if (!forward && !ppViewer1->SearchHits().empty())
            ppViewer1->FindPrevious();
    } else if (forward) {
        ppViewer1->FindNext();
    } else {
        ppViewer1->FindPrevious();
    }
    // The field shows whether anything was found.
    QPalette palette = E_Localizar->palette();
    palette.setColor(QPalette::Base, ppViewer1->SearchHits().empty()
                                         ? QColor(255, 214, 214)
                                         : this->palette().color(QPalette::Base));
    E_Localizar->setPalette(palette);
}

void TF_Preview::fechaLocalizar() {
    SearchBar->hide();
    ppViewer1->ClearSearch();
    E_Localizar->setPalette(palette());
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::Miniaturas1Click(QObject*) {
    const bool show = Thumbnails->isHidden();
    Thumbnails->setVisible(show);
    Miniaturas1->setChecked(show);
    previewSettings().setValue(kThumbnailsKey, show);
}

void TF_Preview::exporta(const char* title, const char* filter, const QString& suffix,
                         const std::function<void(const QString&)>& write) {
    ui::SaveFileRequest request;
    request.caption = Texto(title);
    request.suggestedName = QDir::home().filePath(QStringLiteral("relatorio.") + suffix);
    request.filter = Texto(filter);
    request.defaultSuffix = suffix;
    const QString file = ui::GetSaveFileName(request);
    if (file.isEmpty())
        return;
    write(file);
    showStatus(L_Status, Texto(kGravado).arg(QDir::toNativeSeparators(file)));
}

void TF_Preview::ExportarPDF1Click(QObject*) {
    exporta(kTituloPdf, kFiltroPdf, QStringLiteral("pdf"),
            [this](const QString& file) { ppViewer1->SavePdf(file); });
}

void TF_Preview::ExportarPlanilha1Click(QObject*) {
    if (OnExportaPlanilha)
        exporta(kTituloPlanilha, kFiltroPlanilha, QStringLiteral("xlsx"), OnExportaPlanilha);
}
