#pragma once

#include "core/Exception.h"
#include "ui/Form.h"

// The error presenter. One shared instance, F_Erro, created hidden at module
// start-up and freed by LibExit; DBSync installs its Translate as the module
// application's exception hook, so every exception that escapes an event
// handler of a module window ends there.
class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    // The exception hook (the application's OnException signature); Sender is
    // not used. Shows the failure's message in an error box.
    void Translate(QObject* Sender, const Exception& E);
};

// The shared instance; null before start-up has created it and after LibExit.
extern TF_Erro* F_Erro;
