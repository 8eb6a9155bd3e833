#include "U_RExpedicao.h"

#include "ui_U_RExpedicao.h"

QPointer<TF_RExpedicao> F_RExpedicao;

TF_RExpedicao::TF_RExpedicao(QWidget* parent) : TCF_RExpedicao(Versao::V1, parent) {
    Ui::F_RExpedicao definition;
    definition.setupUi(ClientArea());
    Label14 = definition.Label14;
    cxColuna = definition.cxColuna;
    VinculaComponentes(definition);
}

TF_RExpedicao::~TF_RExpedicao() = default;
