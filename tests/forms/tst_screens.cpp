#include "FormsTest.h"
#include "forms/C_Form5.h"
#include "forms/C_Print_Form5.h"
#include "forms/NumEdit.h"
#include "ui/Language.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>

namespace {

// Pictures of the base windows and the numeric field for a person to look at,
// written only when EXPEDICAO_SCREENSHOT_DIR names a folder.
class Screenshots : public WidgetTest {
protected:
    QDir out;
    void SetUp() override {
        const QString dir = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            GTEST_SKIP() << "set EXPEDICAO_SCREENSHOT_DIR to write screenshots";
        ASSERT_TRUE(QDir().mkpath(dir));
        out = QDir(dir);
    }
    void Save(QWidget* widget, const QString& name) {
        const QPixmap picture = widget->grab();
        ASSERT_FALSE(picture.isNull());
        ASSERT_TRUE(picture.save(out.filePath(name + ".png")));
    }
};

TEST_F(Screenshots, PrintFormAndSingleForm) {
    auto* report = app.CreateForm<TF_Print_Form5>();
    auto* form = new QFormLayout(report->ClientArea());
    auto* code = new TNumEdit(report->ClientArea());
    code->SetDecimals(0);
    code->SetValue(1234);
    form->addRow(new QCheckBox("Romaneio"), code);
    form->addRow(new QCheckBox("Pedido"), new TNumEdit(report->ClientArea()));
    ShowActive(report);
    Save(report, "print_form");
    ui::LangDispatcher().SetActiveLanguage(3);
    Save(report, "print_form_english");
    ui::LangDispatcher().SetActiveLanguage(1);

    auto* single = app.CreateForm<TF_Single_Form5>();
    ShowActive(single);
    Save(single, "single_form");
}

TEST_F(Screenshots, NumEditFocusedAndUnfocusedInEachAlignment) {
    auto* window = app.CreateForm<TF_Single_Form5>();
    auto* form = new QFormLayout(window->ClientArea());
    const std::pair<TAlignment, const char*> alignments[] = {{TAlignment::taLeftJustify, "left"},
                                                             {TAlignment::taRightJustify, "right"},
                                                             {TAlignment::taCenter, "center"}};
    std::vector<TNumEdit*> edits;
    for (const auto& [alignment, name] : alignments) {
        auto* edit = new TNumEdit(window->ClientArea());
        edit->SetAlignment(alignment);
        edit->setFixedWidth(140);
        edit->setText("1234567,5");
        form->addRow(new QLabel(name), edit);
        edits.push_back(edit);
    }
    auto* disabled = new TNumEdit(window->ClientArea());
    disabled->SetValue(-9876.5);
    disabled->setEnabled(false);
    form->addRow(new QLabel("disabled"), disabled);
    ShowActive(window);
    for (size_t i = 0; i < edits.size(); ++i) {
        edits[i]->setFocus();
        edits[i]->setCursorPosition(int(edits[i]->text().size()));
        Save(window, QStringLiteral("numedit_focus_%1").arg(alignments[i].second));
    }
    window->SetActiveControl(nullptr);
    Save(window, "numedit_unfocused");
}

} // namespace
