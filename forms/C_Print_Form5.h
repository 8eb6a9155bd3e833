#pragma once

#include "ui/Events.h"
#include "ui/Form.h"

class QFrame;

namespace ui {
class TSpeedButton;
class TToolBar;
class TLanguageComponent;
} // namespace ui

// The base of the printable report windows: the toolbar "&Visualiza",
// "&Imprime", "&Sair" (export and e-mail buttons exist but stay hidden), Enter
// to move to the next field, the translation component linked to the shared
// language dispatcher, and the guard that lets one preview or print run at a
// time.
//
// Binding: the click handlers are virtual methods that the window's definition
// (the constructor) binds by assigning them to the buttons' OnClick. A derived
// window that overrides B_ImprimeClick therefore receives the clicks of
// B_Imprime; one that also assigns its handler to B_Visualiza->OnClick in its
// own constructor receives both buttons' clicks and tells them apart by
// Sender. At creation (FormCreate) the window keeps the handlers the buttons
// have at that moment and puts its guarded forwarders in their place; a handler
// assigned to the buttons later replaces the guard.
//
// Guard: a click first takes the focus off the active control, so the field
// being edited runs its exit handling (lookups, checks) before the report is
// built; a click while a preview or print handler runs (dispatched by the
// message loop that the handler lets run) ends with the silent abort; the busy
// flag is cleared when the handler ends, also when it fails.
class TF_Print_Form5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    // Components, in the order the window declares them.
    QWidget* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Sair;
    ui::TSpeedButton* B_Imprime;
    ui::TSpeedButton* B_Visualiza;
    QFrame* Bevel_Panel;
    ui::TSpeedButton* B_Envia;
    ui::TLanguageComponent* siLang_F_Print_Form5;
    ui::TSpeedButton* B_Exportar;
    QFrame* ToolButton1;

    // The window body below the toolbar strip, where a window puts its controls.
    QWidget* ClientArea() const { return clientArea_; }

    // Handlers bound by the window's definition. The base's preview and print
    // handlers do nothing: a derived window declares its own, calling these
    // first.
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);

protected:
    void Loaded() override;
    void FormCreate() override;
    void FormKeyPress(QChar& key) override;

private:
    void ExecutaVisualiza(QObject* Sender);
    void ExecutaImprime(QObject* Sender);
    void Executa(const ui::TNotifyEvent& handler, QObject* Sender);

    bool BotaoClicado = false;
    ui::TNotifyEvent EventoVisualizaFilho;
    ui::TNotifyEvent EventoImprimeFilho;
    QWidget* clientArea_;
};
