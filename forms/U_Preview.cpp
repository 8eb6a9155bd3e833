#include "forms/U_Preview.h"

#include "core/FormatSettings.h"
#include "forms/FormParts.h"
#include "forms/Glyphs.h"
#include "forms/NumEdit.h"
#include "report/Report.h"
#include "report/Viewer.h"
#include "ui/Dispatch.h"
#include "ui/SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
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

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    auto* statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    statusLayout->addWidget(L_Status);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(ToolBar1);
    window->addWidget(edge);
    window->addWidget(ppViewer1, 1);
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
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(report::Report* Report) {
    ppViewer1->SetReport(Report);
    ShowModal();
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* item : {Imprime1, Irparapgina1, Zoom1, Sair1})
            if (item->shortcut() == pressed)
                return true; // not accepted: the shortcut runs
    }
    return ui::Form::eventFilter(watched, event);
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
    if (report::Report* rep = ppViewer1->GetReport()) {
        rep->PrintToDevices();
        Executed = true;
    }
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
    L_Status->setText(ppViewer1->Status());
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
