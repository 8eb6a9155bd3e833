#pragma once

// The shipping report window on the stand-in database, as a user meets it:
// opened on the session's company, driven by clicks, typed keys and focus
// changes, every message answered by the scripted responder, every failure
// shown by the real error presenter.

#include "FormsTest.h"
#include "U_RExpedicao.h"
#include "U_RExpedicaoV2.h"
#include "db/Database.h"

#include <QString>
#include <memory>
#include <ostream>

class QAbstractButton;
class QCheckBox;
class TNumEdit;

namespace ui {
class TSpeedButton;
}

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class ShippingWindowTest : public WidgetTest {
protected:
    using Version = ShippingPanelState::Version;

    void SetUp() override;
    void TearDown() override;

    // "Data_Base" on a copy of the sample, changed by the SQL first (SQLite's
    // own, on the stand-in's storage), logged on as DEMO.
    void UseDatabase(const QString& fixtureSql);
    // The session's current company, which the window opens on.
    void SetCompany(int company);

    // A window of the version created as the export creates it and shown.
    TCF_RExpedicao* Open(Version version, int company = 1);
    template <class Window>
    Window* OpenAs(int company = 1) {
        SetCompany(company);
        auto* window = app.CreateForm<Window>();
        ShowActive(window);
        return window;
    }

    // A user's actions: a click on a check box or a button; a code typed into
    // a field (which takes the focus first); leaving the field with Tab.
    static void Click(QAbstractButton* button);
    static void Type(QWidget* field, const QString& text);
    static void Leave(QWidget* field);
    static void TypeAndLeave(QWidget* field, const QString& text) {
        Type(field, text);
        Leave(field);
    }

    // The texts of the message boxes shown so far, and forgetting them.
    QStringList Messages() const;
    void ForgetMessages();
    // Windows the error presenter showed (its technical texts).
    QStringList Presented() const { return presented_; }
    QWidget* Focused() const;

    std::unique_ptr<db::TDatabase> database;

private:
    QStringList presented_;
};
