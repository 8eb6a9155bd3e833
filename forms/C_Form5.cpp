#include "forms/C_Form5.h"

#include "forms/FormParts.h"
#include "forms/Glyphs.h"
#include "ui/Application.h"
#include "ui/Dispatch.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetBorderStyle(ui::BorderStyle::Sizeable);
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);
    SetKeyPreview(true);

    B_Sair = formparts::MakeToolButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"),
                                       QStringLiteral("Fechar a tela"), glyphs::Exit());
    B_Sair->OnClick = ui::Method(this, &TF_Single_Form5::B_SairClick);
    ToolBar1->Add(B_Sair);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    // The window carries the item too, so its shortcut acts in every control.
    addAction(Sair1);
    ui::Connect(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(Sair1); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    ui::Connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::FormCreate() {
    // Repaint what is waiting before the new window starts its work.
    if (auto* app = ui::Application::Instance())
        app->ProcessMessages();
    else
        QCoreApplication::processEvents();
}

void TF_Single_Form5::FormKeyPress(QChar& key) {
    formparts::HandleEnterKey(*this, key, /*gridViewKeepsEnter=*/true);
}

void TF_Single_Form5::B_SairClick(QObject*) {
    Close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    B_Sair->Click();
}
