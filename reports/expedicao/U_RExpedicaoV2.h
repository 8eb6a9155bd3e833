#pragma once

#include "C_RExpedicao.h"

#include <QPointer>

// The shipping report window, version 2: its form definition is
// U_RExpedicaoV2.ui (client 502 × 620, no column-name choice); it names a
// packing list only within the region or team given beside it, and filters
// production dates on the report's production origin.
class TF_RExpedicaoV2 : public TCF_RExpedicao {
    Q_OBJECT
public:
    explicit TF_RExpedicaoV2(QWidget* parent = nullptr);
    ~TF_RExpedicaoV2() override;
};

// The most recently created version 2 window (Ex_F_RExpedicaoV2 sets it); null
// once that window is freed.
extern QPointer<TF_RExpedicaoV2> F_RExpedicaoV2;
