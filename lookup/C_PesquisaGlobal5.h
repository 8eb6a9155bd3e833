#pragma once

#include "ui/Form.h"

// The shared search dialog through which filter fields are filled by picking a
// row of a query. One instance, F_PesquisaGlobal5, created hidden at module
// start-up, reused by every window and freed by LibExit.
class TF_PesquisaGlobal5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;
};

// The shared instance; null before start-up has created it and after LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
