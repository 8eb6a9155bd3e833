#include "forms/C_Global_Form5.h"

#include "forms/FormParts.h"
#include "ui/ToolBar.h"

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    formparts::ApplySuiteFont(this);
    SetBorderStyle(ui::BorderStyle::Single);
    SetClientSize(398, 210);
    SetCenteredOnScreen(true);

    const formparts::ToolBarStrip strip = formparts::BuildToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.top;
    ToolBar1 = strip.bar;
    Bevel_Panel = strip.bevel;
    clientArea_ = strip.client;

    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(1);
    ToolBar1->Add(Panel_Separator_1);
}

TF_Global_Form5::~TF_Global_Form5() = default;
