#pragma once

#include "C_RExpedicao.h"

#include <QPointer>

// The shipping report window, version 1: its form definition is
// U_RExpedicao.ui (client 547 × 633, the column-name choice in the bottom
// panel); it checks for shipped items before naming a packing list or an
// order and before building a report.
class TF_RExpedicao : public TCF_RExpedicao {
    Q_OBJECT
public:
    explicit TF_RExpedicao(QWidget* parent = nullptr);
    ~TF_RExpedicao() override;
};

// The most recently created version 1 window (Ex_F_RExpedicao sets it); null
// once that window is freed.
extern QPointer<TF_RExpedicao> F_RExpedicao;
