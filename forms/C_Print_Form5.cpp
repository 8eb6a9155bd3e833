#include "forms/C_Print_Form5.h"

#include "core/Exception.h"
#include "forms/FormParts.h"
#include "forms/Glyphs.h"
#include "ui/Application.h"
#include "ui/Language.h"
#include "ui/Modal.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QScopeGuard>

namespace {

// The translated texts, Portuguese as written here; the Spanish and English
// ones are in translations/expedicao_*.ts.
const char* const kContext = "TF_Print_Form5";
const char* const kCaption = QT_TRANSLATE_NOOP("TF_Print_Form5", "Relatorio");
const char* const kVisualiza = QT_TRANSLATE_NOOP("TF_Print_Form5", "&Visualiza");
const char* const kVisualizaHint =
    QT_TRANSLATE_NOOP("TF_Print_Form5", "Exibir o relatório em vídeo");
const char* const kImprime = QT_TRANSLATE_NOOP("TF_Print_Form5", "&Imprime");
const char* const kImprimeHint = QT_TRANSLATE_NOOP("TF_Print_Form5", "Imprimir o relatório");
const char* const kEnvia = QT_TRANSLATE_NOOP("TF_Print_Form5", "&Envia");
const char* const kEnviaHint = QT_TRANSLATE_NOOP("TF_Print_Form5", "Enviar E-mail");
const char* const kSair = QT_TRANSLATE_NOOP("TF_Print_Form5", "&Sair");
const char* const kSairHint = QT_TRANSLATE_NOOP("TF_Print_Form5", "Fechar a janela");

// Captions and buttons of the standard message boxes, which the component
// translates as well; these sources are the framework's English texts.
struct DialogText {
    const char* source;
    QString ui::DialogTexts::*field;
};
const DialogText kDialogTexts[] = {
    {QT_TRANSLATE_NOOP("DialogTexts", "Warning"), &ui::DialogTexts::warning},
    {QT_TRANSLATE_NOOP("DialogTexts", "Error"), &ui::DialogTexts::error},
    {QT_TRANSLATE_NOOP("DialogTexts", "Information"), &ui::DialogTexts::information},
    {QT_TRANSLATE_NOOP("DialogTexts", "Confirm"), &ui::DialogTexts::confirm},
    {QT_TRANSLATE_NOOP("DialogTexts", "&Yes"), &ui::DialogTexts::yes},
    {QT_TRANSLATE_NOOP("DialogTexts", "&No"), &ui::DialogTexts::no},
    {QT_TRANSLATE_NOOP("DialogTexts", "OK"), &ui::DialogTexts::ok},
    {QT_TRANSLATE_NOOP("DialogTexts", "Cancel"), &ui::DialogTexts::cancel},
    {QT_TRANSLATE_NOOP("DialogTexts", "&Abort"), &ui::DialogTexts::abort},
    {QT_TRANSLATE_NOOP("DialogTexts", "&Retry"), &ui::DialogTexts::retry},
    {QT_TRANSLATE_NOOP("DialogTexts", "&Ignore"), &ui::DialogTexts::ignore},
    {QT_TRANSLATE_NOOP("DialogTexts", "&All"), &ui::DialogTexts::all},
    {QT_TRANSLATE_NOOP("DialogTexts", "N&o to All"), &ui::DialogTexts::noToAll},
    {QT_TRANSLATE_NOOP("DialogTexts", "Yes to &All"), &ui::DialogTexts::yesToAll},
    {QT_TRANSLATE_NOOP("DialogTexts", "&Help"), &ui::DialogTexts::help},
};

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    formparts::ApplySuiteFont(this);
    SetBorderStyle(ui::BorderStyle::Single);
    SetClientSize(481, 199);
    SetCenteredOnScreen(true);
    SetKeyPreview(true);

    const formparts::ToolBarStrip strip = formparts::BuildToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.top;
    ToolBar1 = strip.bar;
    Bevel_Panel = strip.bevel;
    clientArea_ = strip.client;

    auto button = [this](const char* name, const char* caption, const char* hint,
                         const QIcon& glyph) {
        return formparts::MakeToolButton(ToolBar1, name, QString::fromUtf8(caption),
                                         QString::fromUtf8(hint), glyph);
    };
    B_Sair = button("B_Sair", kSair, kSairHint, glyphs::Exit());
    B_Imprime = button("B_Imprime", kImprime, kImprimeHint, glyphs::Print());
    B_Visualiza = button("B_Visualiza", kVisualiza, kVisualizaHint, glyphs::Preview());
    B_Envia = button("B_Envia", kEnvia, kEnviaHint, glyphs::Send());
    B_Exportar = button("B_Exportar", "E&xportar", "Exportar", glyphs::Export());
    B_Envia->hide();
    B_Exportar->hide();

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setFixedSize(8, 22);

    for (QWidget* control : {static_cast<QWidget*>(B_Visualiza), static_cast<QWidget*>(B_Imprime),
                             static_cast<QWidget*>(B_Exportar), static_cast<QWidget*>(B_Envia),
                             static_cast<QWidget*>(B_Sair), static_cast<QWidget*>(ToolButton1)})
        ToolBar1->Add(control);

    B_Visualiza->OnClick = ui::Method(this, &TF_Print_Form5::B_VisualizaClick);
    B_Imprime->OnClick = ui::Method(this, &TF_Print_Form5::B_ImprimeClick);
    B_Sair->OnClick = ui::Method(this, &TF_Print_Form5::B_SairClick);

    siLang_F_Print_Form5 = new ui::TLanguageComponent(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    siLang_F_Print_Form5->Add(kContext, kCaption,
                              [this](const QString& text) { setWindowTitle(text); });
    const std::pair<ui::TSpeedButton*, std::pair<const char*, const char*>> buttons[] = {
        {B_Visualiza, {kVisualiza, kVisualizaHint}},
        {B_Imprime, {kImprime, kImprimeHint}},
        {B_Envia, {kEnvia, kEnviaHint}},
        {B_Sair, {kSair, kSairHint}},
    };
    for (const auto& [target, texts] : buttons) {
        siLang_F_Print_Form5->Add(kContext, texts.first,
                                  [target](const QString& text) { target->SetCaption(text); });
        siLang_F_Print_Form5->Add(kContext, texts.second,
                                  [target](const QString& text) { target->SetHint(text); });
    }
    for (const DialogText& dialog : kDialogTexts)
        siLang_F_Print_Form5->Add("DialogTexts", dialog.source,
                                  [field = dialog.field](const QString& text) {
                                      ui::CurrentDialogTexts().*field = text;
                                  });
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::Loaded() {
    // Linked once the derived window has built itself, so that a language
    // other than Portuguese retitles the finished window.
    siLang_F_Print_Form5->SetLangDispatcher(&ui::LangDispatcher());
}

void TF_Print_Form5::FormCreate() {
    if (auto* app = ui::Application::Instance())
        app->ProcessMessages();
    else
        QCoreApplication::processEvents();
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = ui::Method(this, &TF_Print_Form5::ExecutaVisualiza);
    B_Imprime->OnClick = ui::Method(this, &TF_Print_Form5::ExecutaImprime);
    BotaoClicado = false;
}

void TF_Print_Form5::ExecutaVisualiza(QObject* Sender) {
    Executa(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ExecutaImprime(QObject* Sender) {
    Executa(EventoImprimeFilho, Sender);
}

void TF_Print_Form5::Executa(const ui::TNotifyEvent& handler, QObject* Sender) {
    SetActiveControl(nullptr);
    // A control that refused to be left (a text that is not a date, a value
    // out of its range) has said why and taken the focus back: no report is
    // built on what it holds.
    if (ActiveControl())
        Abort();
    if (BotaoClicado)
        Abort();
    BotaoClicado = true;
    const auto clear = qScopeGuard([this] { BotaoClicado = false; });
    ui::Fire(handler, Sender);
}

void TF_Print_Form5::FormKeyPress(QChar& key) {
    formparts::HandleEnterKey(*this, key, /*gridViewKeepsEnter=*/false);
}

void TF_Print_Form5::B_VisualizaClick(QObject*) {}

void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*) {
    Close();
}
