// The default command: stands for the business suite opening the shipping
// report. Until the module exists this shows the application object's window.
#include "Command.h"
#include "core/FormatSettings.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>

namespace {

bool haveDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

int run(const QStringList&) {
    if (!haveDisplay()) {
        std::fprintf(stderr, "expedicao: no display (DISPLAY is not set); the window cannot be shown.\n");
        std::printf("Expedição: %s\n", qPrintable(DateToStr(QDate::currentDate())));
        return 0;
    }
    ui::Application app;
    app.CreateHandle();
    auto* form = app.CreateForm<ui::Form>();
    form->setWindowTitle(QStringLiteral("Expedição"));
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Relatório de Expedição"), form));
    form->ShowModal();
    return 0;
}

HostCommand command{"run", "open the shipping report (default)", &run};

} // namespace
