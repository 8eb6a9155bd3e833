#include "forms/U_Erro.h"

#include "ui/Modal.h"

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject* Sender, const Exception& E) {
    (void)Sender;
    ui::MessageDlg(E.Message(), ui::MsgIcon::Error, ui::mbOK);
}
