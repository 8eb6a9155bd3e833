// The window in a user's hands: sequences typed and clicked as a person does
// them (keys, shortcuts, pastes), each giving the sound result.
#include "ShippingWindowTest.h"
#include "db/Query.h"
#include "forms/NumEdit.h"
#include "ui/DateEdit.h"
#include "ui/SpeedButton.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <string>

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

QString digitsOf(const QDate& date) {
    return date.toString(q("ddMMyyyy"));
}

// A date editor that holds a text that is not a date stops the report, by
// either toolbar button: its message, the focus back in it with the text as
// typed, nothing queried, no preview and no print dialog. Corrected, the same
// button runs the report for the range asked for.
TEST_F(ShippingWindowTest, ADateThatIsNoDateStopsTheReport) {
    const struct {
        Version version;
        ui::TSpeedButton* TCF_RExpedicao::*button;
        const char* shown;
    } cases[] = {{Version::V1, &TCF_RExpedicao::B_Visualiza, "F_Preview"},
                 {Version::V1, &TCF_RExpedicao::B_Imprime, "PrintDialog"},
                 {Version::V2, &TCF_RExpedicao::B_Visualiza, "F_Preview"},
                 {Version::V2, &TCF_RExpedicao::B_Imprime, "PrintDialog"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " v" + std::to_string(int(c.version) + 1));
        TCF_RExpedicao* w = Open(c.version);
        TypeAndLeave(w->nEdit1, q("500"));
        Click(w->cbProducao);
        TypeAndLeave(w->AdrockDateTimeEdit1, q("01012020"));
        Type(w->AdrockDateTimeEdit2, q("31022024"));
        ForgetMessages();
        modal.modalWindows.clear();
        modal.ExpectMessage(q("Invalid date"));
        Click(w->*c.button); // the editor still has the focus
        EXPECT_EQ(Messages(), QStringList{q("Invalid date")});
        EXPECT_EQ(Focused(), w->AdrockDateTimeEdit2);
        EXPECT_EQ(w->AdrockDateTimeEdit2->text(), q("31/02/2024"));
        EXPECT_EQ(w->AdrockDateTimeEdit2->Date(), QDate::currentDate()) << "the value is kept";
        EXPECT_FALSE(w->Q_Expedicao->Active()) << "nothing was queried";
        EXPECT_TRUE(modal.modalWindows.empty());

        const QDate today = QDate::currentDate();
        Type(w->AdrockDateTimeEdit2, digitsOf(today));
        ForgetMessages();
        modal.OnNextModal(); // the preview, or the print dialog: closed at once
        Click(w->*c.button);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
        EXPECT_EQ(w->AdrockDateTimeEdit1->Date(), QDate(2020, 1, 1));
        EXPECT_EQ(w->AdrockDateTimeEdit2->Date(), today);
        EXPECT_TRUE(w->Q_Expedicao->Active());
        EXPECT_EQ(modal.modalWindows, std::vector<QString>{q(c.shown)});
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        w->Close();
    }
}

// Each code field takes only what its code can hold: digits, no sign, at most
// the digits of its code's column, whether typed or pasted (Ctrl+V,
// Shift+Insert); a paste that would break that is refused whole.
TEST_F(ShippingWindowTest, CodeFieldsTakeOnlyWhatTheirCodeCanHold) {
    const struct {
        TNumEdit* TCF_RExpedicao::*field;
        QCheckBox* TCF_RExpedicao::*check;
        int digits;
    } fields[] = {
        {&TCF_RExpedicao::nEdit6, &TCF_RExpedicao::cbRegiao, 6},
        {&TCF_RExpedicao::nEdit1, &TCF_RExpedicao::cbRomaneio, 10},
        {&TCF_RExpedicao::nEdit2, &TCF_RExpedicao::cbPedido, 10},
        {&TCF_RExpedicao::nEdit5, &TCF_RExpedicao::cbAgente, 6},
        {&TCF_RExpedicao::nEdit4, &TCF_RExpedicao::cbCliente, 8},
        {&TCF_RExpedicao::nEdit3, &TCF_RExpedicao::cbProduto, 6},
        {&TCF_RExpedicao::nEdit7, &TCF_RExpedicao::cbOp, 10},
    };
    const QString many = q("1234567890").repeated(3).left(25);
    for (const Version version : {Version::V1, Version::V2}) {
        TCF_RExpedicao* w = Open(version);
        for (const auto& f : fields) {
            TNumEdit* field = w->*f.field;
            SCOPED_TRACE(field->objectName().toStdString() + " v" +
                         std::to_string(int(version) + 1));
            if (!(w->*f.check)->isChecked())
                Click(w->*f.check);
            const QString longest = many.left(f.digits);

            // Typed: the digits past the code's are refused, with a beep each.
            const int beepsBefore = beeps.Count();
            Type(field, many);
            EXPECT_EQ(field->text(), longest);
            EXPECT_EQ(beeps.Count() - beepsBefore, int(many.size()) - f.digits);
            // No sign, in front or anywhere.
            for (const int at : {0, 3}) {
                field->setCursorPosition(at);
                QTest::keyClick(field, Qt::Key_Minus);
                EXPECT_EQ(field->text(), longest);
            }

            // Pasted over the whole text.
            const struct {
                QString pasted;
                bool taken;
            } pastes[] = {
                {q("42"), true},
                {q("9").repeated(f.digits), true},
                {q("9").repeated(f.digits + 1), false},
                {q("-5"), false},
                {q("12a"), false},
                {q("1 2"), false},
                {q("1,5"), false},
            };
            for (const auto& p : pastes) {
                for (const QKeyCombination paste :
                     {QKeyCombination(Qt::ControlModifier, Qt::Key_V),
                      QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)}) {
                    SCOPED_TRACE(p.pasted.toStdString());
                    Type(field, q("7"));
                    QGuiApplication::clipboard()->setText(p.pasted);
                    field->selectAll();
                    QTest::keyClick(field, paste.key(), paste.keyboardModifiers());
                    EXPECT_EQ(field->text(), p.taken ? p.pasted : q("7"));
                }
            }
            EXPECT_EQ(field->Value(), 7);
            // Left with no code, so that leaving looks nothing up.
            field->SetValue(0);
        }
        w->Close();
    }
}

// Esc in the print dialog, from any control of it, cancels it as "Cancelar"
// does: nothing prints, no message, and the window goes on working.
TEST_F(ShippingWindowTest, EscClosesThePrintDialogAsCancelarDoes) {
    TCF_RExpedicao* w = Open(Version::V1);
    TypeAndLeave(w->nEdit1, q("500"));
    for (const char* control : {"rbTodas", "edtArquivo", "spCopias", "btnOK"}) {
        SCOPED_TRACE(control);
        int result = ui::mrNone;
        modal.OnNextModal([&](ui::Form& f) {
            EXPECT_EQ(f.objectName(), q("PrintDialog"));
            f.findChild<QCheckBox*>(q("cbArquivo"))->setChecked(true);
            QWidget* where = f.findChild<QWidget*>(q(control));
            ASSERT_NE(where, nullptr);
            where->setFocus(Qt::TabFocusReason);
            // EXPEDICAO_SCREENSHOT_DIR: the dialog as the user sees it.
            if (const QString shots = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
                !shots.isEmpty() && QDir().mkpath(shots))
                f.grab().save(QDir(shots).filePath(q("print_dialog.png")));
            QTest::keyClick(where, Qt::Key_Escape);
            result = f.ModalResult();
        });
        w->nEdit1->setFocus(Qt::MouseFocusReason);
        Click(w->B_Imprime);
        EXPECT_EQ(result, ui::mrCancel);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
    }
    modal.modalWindows.clear();
    modal.OnNextModal();
    Click(w->B_Visualiza);
    EXPECT_EQ(modal.modalWindows, std::vector<QString>{q("F_Preview")});
}

} // namespace
