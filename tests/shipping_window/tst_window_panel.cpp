// The filter panel of the shipping report window, both versions, checked
// control by control from tables: every caption and hint, the tab order, what
// each check box clears (its own code, name and text, and nothing else), and
// the print handler's checks when two of them fail at once (the earlier one
// speaks).
#include "ShippingWindowTest.h"
#include "db/Query.h"
#include "forms/NumEdit.h"
#include "ui/Colors.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/Edit.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <map>

namespace {

using Version = ShippingPanelState::Version;
const Version kVersions[] = {Version::V1, Version::V2};

QString q(const char* text) {
    return QString::fromUtf8(text);
}

std::string VersionName(Version version) {
    return version == Version::V1 ? "version 1" : "version 2";
}

QWidget* Control(TCF_RExpedicao* w, const char* name) {
    QWidget* control = w->ClientArea()->findChild<QWidget*>(q(name));
    if (!control)
        control = w->findChild<QWidget*>(q(name)); // the toolbar's buttons
    return control;
}

// ---------------------------------------------------------------------------
// Captions and hints

// Every control with a text of its own: the caption (a check box's or a
// label's text, a radio group's title, a button's caption), the hint and, for
// a radio group, its items. Name labels are empty until a lookup fills them.
struct Texts {
    const char* control;
    const char* caption;
    const char* hint;
    QStringList items;
    bool versionOneOnly = false;
};

const Texts kTexts[] = {
    {"Label9", "Empresa", "", {}},
    {"cbRegiao", "Região", "", {}}, // company 1 is in region mode
    {"B_Regiao", "", "", {}},
    {"Label10", "", "", {}},
    {"cbRomaneio", "Romaneio", "", {}},
    {"B_Romaneio", "", "Pesquisa Romaneios", {}},
    {"Label1", "", "", {}},
    {"cbPedido", "Pedido", "", {}},
    {"B_Pedido", "", "Pesquisa Pedidos", {}},
    {"Label2", "", "", {}},
    {"cbAgente", "Agente", "", {}},
    {"B_Agente", "", "Pesquisa Pedidos", {}},
    {"Label8", "", "", {}},
    {"cbCliente", "Cliente", "", {}},
    {"B_Cliente", "", "Pesquisa Clientes", {}},
    {"Label6", "", "", {}},
    {"cbProduto", "Produto", "", {}},
    {"B_Produto", "", "Pesquisa Produtos", {}},
    {"Label3", "", "", {}},
    {"cbLinhas", "Linhas", "", {}},
    {"B_Linhas", "", "Busca Linhas", {}},
    {"cbCaixa", "No. Caixa", "", {}},
    {"cbOp", "Ordem de Produção", "", {}},
    {"b_Op", "", "Pesquisa Produtos", {}},
    {"Label12", "", "", {}},
    {"cbProducao", "Produção", "", {}},
    {"Label5", "a", "", {}},
    {"CbEtiqueta", "Embalagem", "", {}},
    {"Label11", "a", "", {}},
    {"cbMovimento", "Movimento", "", {}},
    {"Label4", "a", "", {}},
    {"cbFaturamento", "Faturamento", "", {}},
    {"Label7", "a", "", {}},
    {"cbUnidadeFabril", "Unid. Fabril", "", {}},
    {"CheckBox1", "Imprimir Observação nos Pedidos", "", {}},
    {"cbCodRastreabilidade", "Imprimir Código de Rastreabilidade", "", {}},
    {"rgTipoImpressaoNovo", "Tipo de Impressão", "", {"Analítico", "Sintético"}},
    {"rdgQuebra", "Quebra por", "", {"Linha", "Pedido"}},
    {"Label13", "Nome Relatório", "", {}},
    {"Label14", "Nomenclatura coluna Desossa/Embalagem", "", {}, true},
    {"cxColuna", "", "", {"Desossa/Embalagem", "Data Produção"}, true},
    {"B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo", {}},
    {"B_Imprime", "&Imprime", "Imprimir o relatório", {}},
};

QString CaptionOf(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* group = qobject_cast<const ui::TRadioGroup*>(control))
        return group->Borderless() ? QString() : group->Caption();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return QStringLiteral("(no caption: %1)").arg(control->metaObject()->className());
}

TEST_F(ShippingWindowTest, EveryControlShowsItsCaptionAndHint) {
    for (const Version version : kVersions) {
        TCF_RExpedicao* w = Open(version);
        for (const Texts& t : kTexts) {
            SCOPED_TRACE(VersionName(version) + " " + t.control);
            QWidget* control = Control(w, t.control);
            if (t.versionOneOnly && version == Version::V2) {
                EXPECT_EQ(control, nullptr);
                continue;
            }
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(CaptionOf(control), q(t.caption));
            EXPECT_EQ(control->toolTip(), q(t.hint));
            if (auto* group = qobject_cast<ui::TRadioGroup*>(control)) {
                EXPECT_EQ(group->Items(), t.items);
                for (int i = 0; i < t.items.size(); ++i)
                    EXPECT_EQ(group->Button(i)->text(), t.items[i]) << "what the user reads";
            }
        }
        w->Close();
    }
}

// ---------------------------------------------------------------------------
// Tab order

// The order in which Tab visits the panel from the company list, with every
// filter ticked but the production order (which locks the print type); with
// the synthetic type chosen first, the break choice comes after the print
// type.
TEST_F(ShippingWindowTest, TabOrderOfBothVersionsFollowsThePanel) {
    const QStringList panel = {"DBLookupComboBox1",
                               "cbRegiao",
                               "nEdit6",
                               "cbRomaneio",
                               "nEdit1",
                               "cbPedido",
                               "nEdit2",
                               "cbAgente",
                               "nEdit5",
                               "cbCliente",
                               "nEdit4",
                               "cbProduto",
                               "nEdit3",
                               "cbLinhas",
                               "sEdit1",
                               "cbCaixa",
                               "sEdit4",
                               "cbOp",
                               "cbProducao",
                               "AdrockDateTimeEdit1",
                               "AdrockDateTimeEdit2",
                               "CbEtiqueta",
                               "cxDateEtiquetaInicial",
                               "cxDateEtiquetaFinal",
                               "cbMovimento",
                               "AdrockDateTimeEdit3",
                               "AdrockDateTimeEdit4",
                               "cbFaturamento",
                               "AdrockDateTimeEdit5",
                               "AdrockDateTimeEdit6",
                               "cbUnidadeFabril",
                               "sEdit2",
                               "CheckBox1",
                               "cbCodRastreabilidade",
                               "rgTipoImpressaoNovo"};
    for (const Version version : kVersions) {
        for (const bool sintetico : {false, true}) {
            SCOPED_TRACE(VersionName(version) + (sintetico ? " synthetic" : " analytic"));
            TCF_RExpedicao* w = Open(version);
            if (sintetico)
                Click(w->rgTipoImpressaoNovo->Button(1));
            for (QCheckBox* check : w->findChildren<QCheckBox*>())
                if (!check->isChecked() && check != w->CheckBox1 &&
                    check != w->cbCodRastreabilidade && check != w->cbOp)
                    Click(check);
            QStringList expected = panel;
            if (sintetico)
                expected << "rdgQuebra";
            expected << "EdtNomeRelatorio";
            if (version == Version::V1)
                expected << "cxColuna";

            w->DBLookupComboBox1->setFocus(Qt::TabFocusReason);
            QStringList visited;
            for (int i = 0; i < expected.size(); ++i) {
                QWidget* focus = Focused();
                // A radio group's focus is on its chosen item.
                if (auto* group =
                        qobject_cast<ui::TRadioGroup*>(focus ? focus->parentWidget() : nullptr))
                    focus = group;
                visited << (focus ? focus->objectName() : QStringLiteral("(none)"));
                QTest::keyClick(Focused(), Qt::Key_Tab);
            }
            EXPECT_EQ(visited, expected);
            w->Close();
        }
    }
}

// ---------------------------------------------------------------------------
// What each check box clears

// A filter of the panel: its check box, value controls, search button and
// name label, by name.
struct PanelFilter {
    const char* check;
    std::vector<const char*> values;
    const char* button; // "" for none
    const char* label;  // "" for none
};

const PanelFilter kFilters[] = {
    {"cbRegiao", {"nEdit6"}, "B_Regiao", "Label10"},
    {"cbRomaneio", {"nEdit1"}, "B_Romaneio", "Label1"},
    {"cbPedido", {"nEdit2"}, "B_Pedido", "Label2"},
    {"cbAgente", {"nEdit5"}, "B_Agente", "Label8"},
    {"cbCliente", {"nEdit4"}, "B_Cliente", "Label6"},
    {"cbProduto", {"nEdit3"}, "B_Produto", "Label3"},
    {"cbLinhas", {"sEdit1"}, "B_Linhas", ""},
    {"cbCaixa", {"sEdit4"}, "", ""},
    {"cbOp", {"nEdit7"}, "b_Op", "Label12"},
    {"cbProducao", {"AdrockDateTimeEdit1", "AdrockDateTimeEdit2"}, "", ""},
    {"CbEtiqueta", {"cxDateEtiquetaInicial", "cxDateEtiquetaFinal"}, "", ""},
    {"cbMovimento", {"AdrockDateTimeEdit3", "AdrockDateTimeEdit4"}, "", ""},
    {"cbFaturamento", {"AdrockDateTimeEdit5", "AdrockDateTimeEdit6"}, "", ""},
    {"cbUnidadeFabril", {"sEdit2"}, "", ""},
};

// What a control of the panel shows: ticked, enabled, the colour, and its
// value as text (a code, a text, a date and time, a name).
struct Shown {
    bool enabled;
    bool windowColour;
    QString value;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
    *os << (s.enabled ? "enabled" : "disabled") << (s.windowColour ? " clWindow " : " clMenu ")
        << '"' << s.value.toStdString() << '"';
}

Shown ShownBy(QWidget* control) {
    QString value;
    if (auto* check = qobject_cast<QCheckBox*>(control))
        value = check->isChecked() ? q("ticked") : q("unticked");
    else if (auto* code = qobject_cast<TNumEdit*>(control))
        value = QString::number(code->Value());
    else if (auto* date = qobject_cast<ui::TDateEdit*>(control))
        value = date->DateTime().toString(Qt::ISODate);
    else if (auto* text = qobject_cast<ui::TEdit*>(control))
        value = text->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        value = label->text();
    return {control->isEnabled(), ui::ControlColor(control) == ui::clWindow(), value};
}

// Every control of every filter, by name, as shown now.
std::map<std::string, Shown> Panel(TCF_RExpedicao* w) {
    std::map<std::string, Shown> shown;
    auto add = [&](const char* name) {
        if (*name)
            shown[name] = ShownBy(Control(w, name));
    };
    for (const PanelFilter& f : kFilters) {
        add(f.check);
        for (const char* value : f.values)
            add(value);
        add(f.button);
        add(f.label);
    }
    return shown;
}

// Unticking a filter, with every filter ticked and holding a value, empties
// its own code or text and name, greys its controls and its search button,
// keeps its dates, and leaves every other control as it was; ticking it again
// enables it with the cleared value.
TEST_F(ShippingWindowTest, EachCheckBoxClearsItsOwnCodeNameAndTextAndNothingElse) {
    for (const Version version : kVersions) {
        for (const PanelFilter& f : kFilters) {
            SCOPED_TRACE(VersionName(version) + " " + f.check);
            TCF_RExpedicao* w = Open(version);
            int n = 0;
            for (const PanelFilter& other : kFilters) {
                auto* check = static_cast<QCheckBox*>(Control(w, other.check));
                if (!check->isChecked())
                    Click(check);
                ++n;
                for (const char* name : other.values) {
                    QWidget* value = Control(w, name);
                    if (auto* code = qobject_cast<TNumEdit*>(value))
                        code->SetValue(100 + n);
                    else if (auto* date = qobject_cast<ui::TDateEdit*>(value))
                        date->SetDateTime(QDateTime(QDate(2024, 3, n), QTime(0, 0)));
                    else if (auto* text = qobject_cast<ui::TEdit*>(value))
                        text->setText(QString::number(10 + n));
                }
                if (*other.label)
                    static_cast<QLabel*>(Control(w, other.label))
                        ->setText(q("nome ") + other.check);
            }
            const std::map<std::string, Shown> before = Panel(w);

            Click(static_cast<QCheckBox*>(Control(w, f.check)));
            std::map<std::string, Shown> expected = before;
            expected[f.check].value = q("unticked");
            for (const char* name : f.values) {
                Shown& value = expected[name];
                value.enabled = false;
                value.windowColour = false;
                if (qobject_cast<TNumEdit*>(Control(w, name)))
                    value.value = q("0");
                else if (!qobject_cast<ui::TDateEdit*>(Control(w, name)))
                    value.value.clear();
            }
            if (*f.button)
                expected[f.button].enabled = false;
            if (*f.label)
                expected[f.label].value.clear();
            EXPECT_EQ(Panel(w), expected);

            Click(static_cast<QCheckBox*>(Control(w, f.check)));
            expected[f.check].value = q("ticked");
            for (const char* name : f.values) {
                expected[name].enabled = true;
                expected[name].windowColour = true;
            }
            if (*f.button)
                expected[f.button].enabled = true;
            EXPECT_EQ(Panel(w), expected) << "ticked again: enabled, the value stays cleared";
            EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
            w->Close();
        }
    }
}

// ---------------------------------------------------------------------------
// The print handler's checks, two failing at once

// A failing condition of one check, made on the window as a user makes it
// (the filter ticked, then its value), and what the handler then says.
struct FailingCheck {
    const char* what;
    QCheckBox* TCF_RExpedicao::*filter; // ticked first, unticked to mend it
    std::function<void(TCF_RExpedicao*)> set;
    const char* message;
    const char* focus; // "" for none
    bool versionOneOnly = false;
};

QDateTime Tomorrow() {
    return QDateTime(QDate::currentDate().addDays(1), QTime(0, 0));
}

// In the order the handler checks them. The first check (no filter ticked)
// and the production-order check cannot fail beside any other: every other
// failing condition ticks a filter that counts.
const FailingCheck kChecks[] = {
    {"production range reversed", &TCF_RExpedicao::cbProducao,
     [](TCF_RExpedicao* w) { w->AdrockDateTimeEdit1->SetDateTime(Tomorrow()); },
     "Data de Produção Inválida!!!", "AdrockDateTimeEdit1"},
    {"packaging range reversed", &TCF_RExpedicao::CbEtiqueta,
     [](TCF_RExpedicao* w) { w->cxDateEtiquetaInicial->SetDateTime(Tomorrow()); },
     "Data de Produção Inválida!!!", "cxDateEtiquetaInicial"},
    {"movement range reversed", &TCF_RExpedicao::cbMovimento,
     [](TCF_RExpedicao* w) { w->AdrockDateTimeEdit3->SetDateTime(Tomorrow()); },
     "Data de Movimentação Inválida!!!", "AdrockDateTimeEdit3"},
    {"invoicing range reversed", &TCF_RExpedicao::cbFaturamento,
     [](TCF_RExpedicao* w) { w->AdrockDateTimeEdit5->SetDateTime(Tomorrow()); },
     "Data de Faturamento Inválida!!!", "AdrockDateTimeEdit5"},
    {"line list with a letter", &TCF_RExpedicao::cbLinhas,
     [](TCF_RExpedicao* w) { w->sEdit1->setText(q("10,x1")); },
     "O código de linha \"x1\" não é um número inteiro. Informe os códigos das linhas "
     "separados por vírgula.",
     "sEdit1"},
    // The packing-list filter is ticked from the start; the code is set
    // without leaving the field, so no lookup ran.
    {"packing list without shipped items", nullptr,
     [](TCF_RExpedicao* w) { w->nEdit1->SetValue(987654); },
     "Atenção! O Romaneio ou Pedido não possui itens expedidos. Por favor, verifique!", "", true},
};

class PanelChecksTest : public ShippingWindowTest, public ::testing::WithParamInterface<Version> {
protected:
    void Make(TCF_RExpedicao* w, const FailingCheck& c) {
        if (c.filter)
            Click(w->*c.filter);
        c.set(w);
    }
    // "&Visualiza" from the title field, the message box expected: the
    // messages shown.
    QStringList Press(TCF_RExpedicao* w, const char* message) {
        ForgetMessages();
        w->EdtNomeRelatorio->setFocus();
        modal.ExpectMessage(q(message));
        Click(w->B_Visualiza);
        return Messages();
    }
};

// Each pair of checks with both conditions failing: the message and the focus
// are the earlier check's; with the earlier one mended, the later one speaks
// (in the versions that make it). Swapping any two checks fails here.
TEST_P(PanelChecksTest, TwoFailingChecksTheEarlierOneSpeaks) {
    const Version version = GetParam();
    const std::size_t count = std::size(kChecks);
    for (std::size_t first = 0; first < count; ++first) {
        for (std::size_t second = first + 1; second < count; ++second) {
            const FailingCheck& a = kChecks[first];
            const FailingCheck& b = kChecks[second];
            SCOPED_TRACE(std::string(a.what) + " with " + b.what);
            TCF_RExpedicao* w = Open(version);
            Make(w, a);
            Make(w, b);
            EXPECT_EQ(Press(w, a.message), QStringList{q(a.message)});
            if (*a.focus) {
                EXPECT_EQ(Focused(), Control(w, a.focus));
            }
            EXPECT_FALSE(w->Q_Expedicao->Active()) << "refused before any query";

            ASSERT_NE(a.filter, nullptr);
            Click(w->*a.filter);
            if (b.versionOneOnly && version == Version::V2) {
                // Not checked here: the report runs, and finds nothing.
                EXPECT_EQ(Press(w, "Não há nada para Imprimir!!!"),
                          QStringList{q("Não há nada para Imprimir!!!")});
            } else {
                EXPECT_EQ(Press(w, b.message), QStringList{q(b.message)});
                if (*b.focus) {
                    EXPECT_EQ(Focused(), Control(w, b.focus));
                }
            }
            w->Close();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothVersions, PanelChecksTest, ::testing::Values(Version::V1, Version::V2),
                         [](const ::testing::TestParamInfo<Version>& info) {
                             return info.param == Version::V1 ? std::string("Version1")
                                                              : std::string("Version2");
                         });

} // namespace
