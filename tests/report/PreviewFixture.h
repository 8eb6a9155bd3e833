#pragma once

#include "ScriptedModal.h"
#include "forms/U_Preview.h"
#include "report/Report.h"
#include "ui/Application.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace fixtures {

// Opens the preview window on `report` (on the screen device), runs `drive`
// once the window is up and its run has ended, and releases the window.
inline void OpenPreview(ui::Application& app, ScriptedModal& modal, report::Report& report,
                        const std::function<void(TF_Preview&)>& drive) {
    auto* form = app.CreateForm<TF_Preview>();
    form->AfterConstruction();
    modal.OnNextModal([&](ui::Form& f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        auto& preview = static_cast<TF_Preview&>(f);
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Renderizado; }));
        drive(preview);
    });
    report.SetDeviceType("Screen");
    form->Execute(&report);
    form->Release();
}

} // namespace fixtures
