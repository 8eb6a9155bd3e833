#include "core/FormatSettings.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test runs inside a Qt application (offscreen unless told otherwise) with
// Brazilian separators pinned, whatever the machine's locale.
int main(int argc, char** argv) {
    // The machine's locale when one is set (the suite also runs as a Brazilian
    // desktop does), else C.UTF-8, for this process and the programs it starts.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LANG"))
        qputenv("LC_ALL", "C.UTF-8");
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    GlobalFormatSettings() = FormatSettings::BrazilianPortuguese();
    return RUN_ALL_TESTS();
}
