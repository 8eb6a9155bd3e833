#pragma once

#include "core/Exception.h"
#include "ui/Form.h"

#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace ui {
class TSpeedButton;
}

// The error presenter: the application's exception hook. It shows the user
// the text the database server gives for a failure, in a small borderless
// message window, and keeps the technical text for the command that copies
// both to the clipboard. A failed online accounting step ("CTB_ONLINE" in the
// message) shows the list of accounting inconsistencies instead, and then
// clears them on the server.
//
//     app.SetOnException([](QObject* s, const Exception& e) { F_Erro->Translate(s, e); });
//
// Translate catches nothing of its own: when its queries fail (a lost
// connection), that failure leaves it, and the application object shows the
// original failure and the new one in one plain message box.
class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    // The exception hook. Sender is not used.
    void Translate(QObject* Sender, const Exception& E);

    // The technical message of the last error shown.
    QString sMensagemTecnica;

    // Components.
    QLabel* Image1; // the background picture, filling the window
    QLabel* Image2; // the small picture above the message
    QPlainTextEdit* Memo1;
    ui::TSpeedButton* SpeedButton1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    // The message as shown, its lines joined by CR LF.
    QString MemoText() const;
    // What the copy command puts on the clipboard, each line ended by CR LF.
    QString InformacoesTecnicas() const;

    // Handlers bound by the window's definition.
    virtual void SpeedButton1Click(QObject* Sender);
    virtual void Copiarinformaestcnicas1Click(QObject* Sender);

    // The text of the accounting steps' two server blocks.
    static QString BlocoGravaInconsistencia();
    static QString BlocoZeraInconsistencia();

protected:
    void FormShow() override;
    // Enter closes the window, as the message's context menu says.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    void TraduzMensagem(const Exception& E);
    void ProcessaInconsistenciaContabil();
};

// The module's one error presenter, created at start-up and freed at release.
extern TF_Erro* F_Erro;
