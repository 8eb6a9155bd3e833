#pragma once

#include "ui/Events.h"
#include "ui/Form.h"

#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TNumEdit;

namespace ui {
class TLanguageComponent;
class TSpeedButton;
} // namespace ui

namespace report {
class Report;
class ThumbnailPane;
class Viewer;
} // namespace report

// Shows a report on the screen one page at a time: page buttons, a go-to-page
// field, a zoom list, a status line and a print button, in a maximised modal
// window. The caller creates the window, hands it a report whose device is the
// screen through Execute, and releases the window afterwards; the report stays
// the caller's and is only rendered and printed here.
//
// The report renders once per showing, when the page field first gets the
// focus (it is the first control that takes it, so as the window opens).
//
// Beyond the page buttons: a pane of page thumbnails at the left (hidden and
// shown from the context menu, the choice remembered), a text search bar
// under the page (Ctrl+F, F3 and Shift+F3 for the next and previous hit),
// and the context menu's exports: the pages shown to a PDF file and, when the
// caller hands an exporter over, the report's rows to a spreadsheet.
class TF_Preview : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches Report to the viewer and shows the window modally; returns when
    // the window closes.
    void Execute(report::Report* Report);

    // Components, in the order the window declares them.
    QWidget* ToolBar1;
    ui::TSpeedButton* B_Sair;
    ui::TSpeedButton* B_Imprime;
    QFrame* ToolButton7;
    QWidget* Panel4;
    QFrame* Panel2;
    QLabel* Label2;
    ui::TSpeedButton* SpeedButton3;
    ui::TSpeedButton* SpeedButton4;
    TNumEdit* NumEdit1;
    ui::TSpeedButton* SpeedButton5;
    ui::TSpeedButton* SpeedButton6;
    QFrame* Panel3;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    report::Viewer* ppViewer1;
    QFrame* Panel1;
    QLabel* L_Status;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* N1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* N3;
    QAction* Sair1;

    // Added to the window's own components.
    report::ThumbnailPane* Thumbnails;
    QWidget* SearchBar;
    QLabel* L_Localizar;
    QLineEdit* E_Localizar;
    QToolButton* B_LocalizarAnterior;
    QToolButton* B_LocalizarProximo;
    QToolButton* B_FechaLocalizar;
    QAction* N2;
    QAction* Localizar1;
    QAction* LocalizarProximo1;
    QAction* LocalizarAnterior1;
    QAction* Miniaturas1;
    QAction* N4;
    QAction* ExportarPDF1;
    QAction* ExportarPlanilha1;
    ui::TLanguageComponent* siLang_F_Preview;

    // Writes the report's rows to a spreadsheet file (XLSX, or CSV for a name
    // ending in .csv). Set by the caller; "Exportar planilha ..." shows only
    // with one.
    std::function<void(const QString& fileName)> OnExportaPlanilha;

    // Whether the report run that showing the window starts has ended (with
    // its pages, failed or cancelled). The run starts once the window is up.
    bool Renderizado = false;

    // Handlers bound by the window's definition.
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void AdrockComboBox1Change(QObject* Sender);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void LocalizarProximo1Click(QObject* Sender);
    void LocalizarAnterior1Click(QObject* Sender);
    void Miniaturas1Click(QObject* Sender);
    void ExportarPDF1Click(QObject* Sender);
    void ExportarPlanilha1Click(QObject* Sender);

protected:
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the report has been rendered into the viewer since the window
    // was last shown.
    bool Executed = false;
    // Runs the search of the field's text when it differs from the one in
    // force, else moves to the next or previous hit.
    void localiza(bool forward);
    void fechaLocalizar();
    // Asks where to save (through the modal seam), writes the file there and
    // says so in the status line; a cancelled dialog does nothing.
    void exporta(const char* title, const char* filter, const QString& suffix,
                 const std::function<void(const QString&)>& write);
    // A text of this window in the active language.
    QString Texto(const char* source) const;
};

// The preview window of the report being shown, while there is one.
extern QPointer<TF_Preview> F_Preview;
