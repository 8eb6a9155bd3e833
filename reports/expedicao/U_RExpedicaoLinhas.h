#pragma once

#include "C_RExpedicaoLinhas.h"

#include <QPointer>

class QLineEdit;

// The product-line picker: every product line by description; the user marks
// any of them and "&Ok" writes their codes, in the grid's order and separated
// by commas without blanks, into the report window's line field (empty when
// none is marked), then closes. "&Sair" and Esc close without touching the
// field. The field's own text is never read: nothing comes marked.
class TF_RExpedicaoLinhas : public TCF_RExpedicaoLinhas {
    Q_OBJECT
public:
    // lineField: the line field (sEdit1) of the window that opens the picker.
    explicit TF_RExpedicaoLinhas(QLineEdit* lineField, QWidget* parent = nullptr);
    ~TF_RExpedicaoLinhas() override;

    // Handlers bound by the window's definition.
    virtual void SpeedButton1Click(QObject* Sender);
    virtual void SpeedButton2Click(QObject* Sender);

protected:
    void FormShow() override;

private:
    QPointer<QLineEdit> lineField_;
};

// What the report window's B_LinhasClick does: creates the picker owned by the
// window, shows it modally (through the modal seam) and releases it.
void SelecionaLinhas(QWidget* owner, QLineEdit* lineField);
