#include "ShippingWindowTest.h"

#include "StandInDatabase.h"
#include "db/Query.h"
#include "forms/U_Erro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

void ShippingWindowTest::SetUp() {
    UseDatabase(QString());
    F_Erro = app.CreateForm<TF_Erro>();
    app.SetOnException([this](QObject* sender, const Exception& e) {
        presented_ << e.Message();
        F_Erro->Translate(sender, e);
    });
}

void ShippingWindowTest::TearDown() {
    app.SetOnException({});
    F_Erro = nullptr; // the application object frees it
}

void ShippingWindowTest::UseDatabase(const QString& fixtureSql) {
    database.reset();
    const QString path = standin::CopyOfSample();
    if (!fixtureSql.isEmpty())
        standin::Exec(path, fixtureSql);
    database = standin::OpenDataBase(path);
    // The suite's connection carries its national settings (dates as
    // dd/mm/yyyy) when the module gets it.
    db::TQuery nls;
    nls.SetDatabaseName(QStringLiteral("Data_Base"));
    nls.SQL().Add(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;"));
    nls.ExecSQL();
}

void ShippingWindowTest::SetCompany(int company) {
    db::TQuery query;
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    query.SQL().Add(QStringLiteral("BEGIN KORVU.PKG_KORVU.SET_EMPRESA(:empresa); END;"));
    query.ParamByName(QStringLiteral("empresa")).SetAsFloat(company);
    query.ExecSQL();
}

TCF_RExpedicao* ShippingWindowTest::Open(Version version, int company) {
    if (version == Version::V1)
        return OpenAs<TF_RExpedicao>(company);
    return OpenAs<TF_RExpedicaoV2>(company);
}

void ShippingWindowTest::Click(QAbstractButton* button) {
    // Check boxes and radio buttons answer on their mark and caption only.
    const bool mark = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {},
                      mark ? QPoint(7, button->height() / 2) : button->rect().center());
}

void ShippingWindowTest::Type(QWidget* field, const QString& text) {
    field->setFocus(Qt::MouseFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    QTest::keyClicks(field, text);
}

void ShippingWindowTest::Leave(QWidget* field) {
    QTest::keyClick(field, Qt::Key_Tab);
}

QStringList ShippingWindowTest::Messages() const {
    QStringList texts;
    for (const ScriptedModal::Message& m : modal.messages)
        texts << m.text;
    return texts;
}

void ShippingWindowTest::ForgetMessages() {
    modal.messages.clear();
    modal.modalWindows.clear();
    presented_.clear();
}

QWidget* ShippingWindowTest::Focused() const {
    return QApplication::focusWidget();
}
