#include "core/FormatSettings.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

namespace {

bool haveDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    if (!haveDisplay()) {
        std::fprintf(stderr, "expedicao: no display (DISPLAY is not set); nothing to show.\n");
        std::printf("Expedição %s: %s\n", "0.1", qPrintable(DateToStr(QDate::currentDate())));
        return 0;
    }
    QApplication qt(argc, argv);
    ui::Application app;
    auto* form = app.CreateForm<ui::Form>();
    form->setWindowTitle(QStringLiteral("Expedição"));
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Relatório de Expedição"), form));
    form->ShowModal();
    return 0;
}
