#include "U_RExpedicaoV2.h"

#include "ui_U_RExpedicaoV2.h"

QPointer<TF_RExpedicaoV2> F_RExpedicaoV2;

TF_RExpedicaoV2::TF_RExpedicaoV2(QWidget* parent) : TCF_RExpedicao(Versao::V2, parent) {
    Ui::F_RExpedicaoV2 definition;
    definition.setupUi(ClientArea());
    VinculaComponentes(definition);
}

TF_RExpedicaoV2::~TF_RExpedicaoV2() = default;
