// The shipping report window, both versions, as a user drives it: the panel
// when it opens, the check boxes, the name lookups on leaving a field, F3, the
// company list, the print type and its break choice, and the print handler's
// refusals, empty results and reports.
#include "ShippingLayouts.h"
#include "ShippingWindowTest.h"
#include "db/Query.h"
#include "db/Types.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "report/Report.h"
#include "report/Viewer.h"
#include "ui/Colors.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/Edit.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

using Version = ShippingPanelState::Version;
const Version kVersions[] = {Version::V1, Version::V2};

QString q(const char* text) {
    return QString::fromUtf8(text);
}

const char* const kNoFilter = "É Necessário escolher uma das opções!!!";

// The state of a filter's controls, as one line: ticked or not, enabled or
// not, the colour, the value.
struct FilterView {
    bool ticked;
    bool enabled;
    bool windowColour; // clWindow (else clMenu)
};

FilterView ViewOf(const QCheckBox* check, const QWidget* value) {
    return {check->isChecked(), value->isEnabled(), ui::ControlColor(value) == ui::clWindow()};
}

// ---------------------------------------------------------------------------
// Opening the window

TEST_F(ShippingWindowTest, OpensWithOnlyThePackingListFilterOnTodayAndTheSessionCompany) {
    for (const Version version : kVersions) {
        SCOPED_TRACE(int(version));
        TCF_RExpedicao* w = Open(version);
        EXPECT_EQ(w->windowTitle(), q("Relatório de Expedição"));
        EXPECT_EQ(w->DBLookupComboBox1->KeyValue().toInt(), 1);
        EXPECT_EQ(w->DBLookupComboBox1->Text(), q("( 01) Frigorífico Korvu Ltda"));
        EXPECT_EQ(w->Q_Empresa->FieldByName("CODIGO_EMPRESA").AsInteger(), 1);
        EXPECT_TRUE(w->Q_Permissao->Active());

        const std::pair<QCheckBox*, QWidget*> filters[] = {
            {w->cbRegiao, w->nEdit6},
            {w->cbRomaneio, w->nEdit1},
            {w->cbPedido, w->nEdit2},
            {w->cbAgente, w->nEdit5},
            {w->cbCliente, w->nEdit4},
            {w->cbProduto, w->nEdit3},
            {w->cbLinhas, w->sEdit1},
            {w->cbCaixa, w->sEdit4},
            {w->cbOp, w->nEdit7},
            {w->cbProducao, w->AdrockDateTimeEdit1},
            {w->CbEtiqueta, w->cxDateEtiquetaFinal},
            {w->cbMovimento, w->AdrockDateTimeEdit4},
            {w->cbFaturamento, w->AdrockDateTimeEdit5},
            {w->cbUnidadeFabril, w->sEdit2}};
        for (const auto& [check, value] : filters) {
            const bool romaneio = check == w->cbRomaneio;
            const FilterView view = ViewOf(check, value);
            EXPECT_EQ(view.ticked, romaneio) << check->objectName().toStdString();
            EXPECT_EQ(view.enabled, romaneio) << check->objectName().toStdString();
            EXPECT_EQ(view.windowColour, romaneio) << check->objectName().toStdString();
        }
        EXPECT_TRUE(w->B_Romaneio->isEnabled());
        EXPECT_FALSE(w->B_Pedido->isEnabled());
        EXPECT_EQ(w->nEdit1->text(), q("0"));
        EXPECT_EQ(w->nEdit1->DisplayText(), q("0"));

        const QDate today = QDate::currentDate();
        for (ui::TDateEdit* date :
             {w->AdrockDateTimeEdit1, w->AdrockDateTimeEdit2, w->AdrockDateTimeEdit3,
              w->AdrockDateTimeEdit4, w->AdrockDateTimeEdit5, w->AdrockDateTimeEdit6,
              w->cxDateEtiquetaInicial, w->cxDateEtiquetaFinal})
            EXPECT_EQ(date->DateTime(), db::WallClock(today)) << date->objectName().toStdString();
        EXPECT_TRUE(w->AdrockDateTimeEdit3->ShowTime());
        EXPECT_FALSE(w->AdrockDateTimeEdit1->ShowTime());

        EXPECT_EQ(w->rgTipoImpressaoNovo->ItemIndex(), 0);
        EXPECT_TRUE(w->rgTipoImpressaoNovo->isEnabled());
        EXPECT_EQ(w->rdgQuebra->ItemIndex(), 0);
        EXPECT_FALSE(w->rdgQuebra->isVisible());
        EXPECT_EQ(w->EdtNomeRelatorio->text(), q("Conferência de Expedição - Analítico"));
        EXPECT_FALSE(w->CheckBox1->isChecked());
        EXPECT_FALSE(w->cbCodRastreabilidade->isChecked());
        if (version == Version::V1) {
            EXPECT_EQ(w->cxColuna->ItemIndex(), 0);
            EXPECT_EQ(w->height(), 630);
            EXPECT_EQ(w->pnlBottom->height(), w->rdgQuebra->height() + 35);
        } else {
            EXPECT_EQ(w->cxColuna, nullptr);
            EXPECT_EQ(w->Label14, nullptr);
            EXPECT_EQ(w->height(), 620);
            EXPECT_EQ(w->pnlBottom->height(), w->rdgQuebra->height() + 50);
        }
        // Every control writes in the window's font.
        for (const QWidget* control : w->ClientArea()->findChildren<QWidget*>())
            EXPECT_EQ(control->font().pixelSize(), w->font().pixelSize())
                << control->objectName().toStdString();
        EXPECT_TRUE(Messages().isEmpty());
        EXPECT_TRUE(Presented().isEmpty());
        w->Close();
    }
}

TEST_F(ShippingWindowTest, ClientSizesOfTheTwoVersions) {
    auto* v1 = app.CreateForm<TF_RExpedicao>();
    auto* v2 = app.CreateForm<TF_RExpedicaoV2>();
    EXPECT_EQ(v1->size(), QSize(547, 633));
    EXPECT_EQ(v2->size(), QSize(502, 620));
    EXPECT_EQ(v1->cbRomaneio->x(), 61);
    EXPECT_EQ(v2->cbRomaneio->x(), 16);
}

TEST_F(ShippingWindowTest, RegionOrTeamCaptionFollowsTheCompanysMode) {
    const struct {
        int company;
        const char* caption;
    } cases[] = {{1, "Região"}, {2, "Equipe"}, {3, "Região"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        TCF_RExpedicao* w = Open(Version::V1, c.company);
        EXPECT_EQ(w->cbRegiao->text(), q(c.caption));
        EXPECT_EQ(w->Filtro_Digitacao_Pedido == "R", q(c.caption) == q("Região"));
        w->Close();
    }
}

// ---------------------------------------------------------------------------
// Check boxes

TEST_F(ShippingWindowTest, UntickingAFilterClearsItsCodeAndNameAndKeepsDates) {
    TCF_RExpedicao* w = Open(Version::V1);
    Click(w->cbCliente);
    EXPECT_TRUE(w->nEdit4->isEnabled());
    EXPECT_EQ(ui::ControlColor(w->nEdit4), ui::clWindow());
    TypeAndLeave(w->nEdit4, "1");
    EXPECT_EQ(w->Label6->text(), q("Supermercado Bom Preço Ltda"));

    Click(w->cbCliente);
    EXPECT_EQ(w->nEdit4->Value(), 0);
    EXPECT_EQ(w->nEdit4->text(), q("0"));
    EXPECT_TRUE(w->Label6->text().isEmpty());
    EXPECT_FALSE(w->nEdit4->isEnabled());
    EXPECT_FALSE(w->B_Cliente->isEnabled());
    EXPECT_EQ(ui::ControlColor(w->nEdit4), ui::clMenu());
    Click(w->cbCliente);
    EXPECT_EQ(w->nEdit4->text(), q("0"));
    EXPECT_TRUE(w->Label6->text().isEmpty());

    // Text filters are emptied; date pairs keep their dates.
    Click(w->cbLinhas);
    TypeAndLeave(w->sEdit1, "10,20");
    Click(w->cbProducao);
    w->AdrockDateTimeEdit1->SetDate(QDate(2024, 3, 1));
    w->AdrockDateTimeEdit2->SetDate(QDate(2024, 3, 31));
    Click(w->cbLinhas);
    Click(w->cbProducao);
    EXPECT_TRUE(w->sEdit1->text().isEmpty());
    EXPECT_FALSE(w->AdrockDateTimeEdit1->isEnabled());
    EXPECT_EQ(ui::ControlColor(w->AdrockDateTimeEdit2), ui::clMenu());
    Click(w->cbProducao);
    EXPECT_EQ(w->AdrockDateTimeEdit1->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(w->AdrockDateTimeEdit2->Date(), QDate(2024, 3, 31));
    EXPECT_TRUE(w->AdrockDateTimeEdit1->isEnabled());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ShippingWindowTest, ProductionOrderSwitchesToAnalyticAndLocksThePrintType) {
    TCF_RExpedicao* w = Open(Version::V1);
    Click(w->rgTipoImpressaoNovo->Button(1));
    ASSERT_EQ(w->rgTipoImpressaoNovo->ItemIndex(), 1);
    EXPECT_TRUE(w->rdgQuebra->isVisible());

    Click(w->cbOp);
    EXPECT_EQ(w->rgTipoImpressaoNovo->ItemIndex(), 0);
    EXPECT_FALSE(w->rgTipoImpressaoNovo->isEnabled());
    EXPECT_FALSE(w->rdgQuebra->isVisible()) << "the change event ran for the index set by code";
    EXPECT_EQ(w->EdtNomeRelatorio->text(), q("Conferência de Expedição - Analítico"));
    EXPECT_EQ(w->height(), 630);

    Click(w->cbOp);
    EXPECT_TRUE(w->rgTipoImpressaoNovo->isEnabled());
    EXPECT_EQ(w->rgTipoImpressaoNovo->ItemIndex(), 0) << "not changed back";
}

// ---------------------------------------------------------------------------
// Name lookups on leaving a field

TEST_F(ShippingWindowTest, LeavingACodeFieldShowsItsName) {
    struct Case {
        QCheckBox* TCF_RExpedicao::*check;
        TNumEdit* TCF_RExpedicao::*field;
        QLabel* TCF_RExpedicao::*label;
        const char* code;
        const char* name; // "" for none
    };
    const Case cases[] = {
        {&TCF_RExpedicao::cbRomaneio, &TCF_RExpedicao::nEdit1, &TCF_RExpedicao::Label1, "500",
         "KRV1A23 - 08/03/2024"},
        {&TCF_RExpedicao::cbPedido, &TCF_RExpedicao::nEdit2, &TCF_RExpedicao::Label2, "123", "Sul"},
        {&TCF_RExpedicao::cbAgente, &TCF_RExpedicao::nEdit5, &TCF_RExpedicao::Label8, "2",
         "Marcos Pereira Representações Comerciais Ltda"},
        {&TCF_RExpedicao::cbCliente, &TCF_RExpedicao::nEdit4, &TCF_RExpedicao::Label6, "3",
         "Churrascaria Fogo do Pampa Ltda"},
        {&TCF_RExpedicao::cbProduto, &TCF_RExpedicao::nEdit3, &TCF_RExpedicao::Label3, "1011",
         "Traseiro Bovino Serrote"},
        {&TCF_RExpedicao::cbRegiao, &TCF_RExpedicao::nEdit6, &TCF_RExpedicao::Label10, "4",
         "Nordeste"},
        {&TCF_RExpedicao::cbOp, &TCF_RExpedicao::nEdit7, &TCF_RExpedicao::Label12, "700",
         "OP 700 - Desossa traseiro 04/03/2024"},
        // Codes nobody has: an empty name, and no message.
        {&TCF_RExpedicao::cbProduto, &TCF_RExpedicao::nEdit3, &TCF_RExpedicao::Label3, "5", ""},
        {&TCF_RExpedicao::cbCliente, &TCF_RExpedicao::nEdit4, &TCF_RExpedicao::Label6, "987654",
         ""},
        {&TCF_RExpedicao::cbRegiao, &TCF_RExpedicao::nEdit6, &TCF_RExpedicao::Label10, "987654",
         ""},
        // 0: the field's own text.
        {&TCF_RExpedicao::cbRegiao, &TCF_RExpedicao::nEdit6, &TCF_RExpedicao::Label10, "0",
         "<Todas>"},
        {&TCF_RExpedicao::cbOp, &TCF_RExpedicao::nEdit7, &TCF_RExpedicao::Label12, "0", " "},
        {&TCF_RExpedicao::cbCliente, &TCF_RExpedicao::nEdit4, &TCF_RExpedicao::Label6, "0", ""},
    };
    for (const Version version : kVersions) {
        TCF_RExpedicao* w = Open(version);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.code) + " in " + (w->*c.field)->objectName().toStdString());
            if (!(w->*c.check)->isChecked())
                Click(w->*c.check);
            (w->*c.label)->setText(QStringLiteral("antes"));
            TypeAndLeave(w->*c.field, q(c.code));
            EXPECT_EQ((w->*c.label)->text(), q(c.name));
        }
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
        EXPECT_TRUE(Presented().isEmpty());
        w->Close();
    }
}

TEST_F(ShippingWindowTest, TeamModeNamesTheSalesTeam) {
    TCF_RExpedicao* w = Open(Version::V1, 2);
    Click(w->cbRegiao);
    TypeAndLeave(w->nEdit6, "3");
    EXPECT_EQ(w->Label10->text(), q("Food Service"));
}

TEST_F(ShippingWindowTest, VersionOneRefusesAPackingListOrOrderWithoutShippedItems) {
    TCF_RExpedicao* w = Open(Version::V1);
    Click(w->cbPedido);
    TypeAndLeave(w->nEdit1, "500");
    ASSERT_FALSE(w->Label1->text().isEmpty());
    const QString before = w->Label1->text();

    modal.ExpectMessage(
        q("Atenção! O Romaneio ou Pedido não possui itens expedidos. Por favor, verifique!"));
    TypeAndLeave(w->nEdit1, "987654");
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].text,
              q("Atenção! O Romaneio ou Pedido não possui itens expedidos. Por favor, verifique!"));
    EXPECT_EQ(modal.messages[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(modal.messages[0].buttons, ui::mbOK);
    EXPECT_EQ(w->Label1->text(), before) << "the lookup did not run";

    modal.ExpectMessage(
        q("Atenção! O Romaneio ou Pedido não possui itens expedidos. Por favor, verifique!"));
    TypeAndLeave(w->nEdit2, "125"); // an order without a packing list ships nothing
    EXPECT_EQ(modal.messages.size(), 2u);
    EXPECT_TRUE(w->Label2->text().isEmpty());
    TypeAndLeave(w->nEdit2, "123");
    EXPECT_EQ(modal.messages.size(), 2u);
    EXPECT_EQ(w->Label2->text(), q("Sul"));
    EXPECT_TRUE(Presented().isEmpty()) << "the silent abort shows nothing more";
}

TEST_F(ShippingWindowTest, VersionTwoNamesAPackingListWithinTheGivenRegionOnly) {
    const struct {
        Version version;
        const char* region;
        bool named;
    } cases[] = {{Version::V2, "1", false},
                 {Version::V2, "4", true},
                 {Version::V2, "0", true},
                 {Version::V1, "1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(int(c.version) == 1 ? "v1 " : "v2 ") + c.region);
        TCF_RExpedicao* w = Open(c.version);
        Click(w->cbRegiao);
        TypeAndLeave(w->nEdit6, q(c.region));
        TypeAndLeave(w->nEdit1, "501"); // packing list of region 4
        EXPECT_EQ(w->Label1->text().isEmpty(), !c.named);
        EXPECT_TRUE(Messages().isEmpty()) << "version 2 checks no shipped items";
        w->Close();
    }
}

TEST_F(ShippingWindowTest, ServerFailureInALookupReachesThePresenterAndBothButtonsWorkAgain) {
    UseDatabase(q("DROP TABLE \"KORVU_VEN.PRODUTO\";"));
    TCF_RExpedicao* w = Open(Version::V2);
    Click(w->cbProduto);
    Type(w->nEdit3, "1011");
    // The error presenter, twice: the name lookup on leaving the field, then
    // the print handler's own lookup of the names its summary prints.
    modal.OnNextModal();
    modal.OnNextModal();
    Click(w->B_Visualiza); // leaving the field runs the lookup first
    ASSERT_EQ(Presented().size(), 2);
    EXPECT_TRUE(Presented().at(0).startsWith(q("ORA-00942"))) << Presented().at(0).toStdString();
    EXPECT_NE(std::find(modal.modalWindows.begin(), modal.modalWindows.end(), q("F_Erro")),
              modal.modalWindows.end());
    EXPECT_TRUE(w->Label3->text().isEmpty());

    // The window stays usable: both buttons run the print handler again.
    Click(w->cbProduto);
    Click(w->cbRomaneio);
    ForgetMessages();
    modal.ExpectMessage(q(kNoFilter));
    Click(w->B_Visualiza);
    modal.ExpectMessage(q(kNoFilter));
    Click(w->B_Imprime);
    EXPECT_EQ(Messages(), (QStringList{q(kNoFilter), q(kNoFilter)}));
    EXPECT_TRUE(Presented().isEmpty());
}

// ---------------------------------------------------------------------------
// F3 and the search buttons

class RecordingWindow : public TF_RExpedicao {
public:
    QStringList searches;
    void B_RomaneioClick(QObject*) override { searches << "B_Romaneio"; }
    void B_PedidoClick(QObject*) override { searches << "B_Pedido"; }
    void B_ProdutoClick(QObject*) override { searches << "B_Produto"; }
    void B_ClienteClick(QObject*) override { searches << "B_Cliente"; }
    void B_AgenteClick(QObject*) override { searches << "B_Agente"; }
    void B_RegiaoClick(QObject*) override { searches << "B_Regiao"; }
    void b_OpClick(QObject*) override { searches << "b_Op"; }
    void B_LinhasClick(QObject*) override { searches << "B_Linhas"; }
};

TEST_F(ShippingWindowTest, F3InAFieldClicksItsSearchButtonWhateverTheModifiers) {
    auto* w = OpenAs<RecordingWindow>();
    for (QCheckBox* check :
         {w->cbRegiao, w->cbPedido, w->cbAgente, w->cbCliente, w->cbProduto, w->cbLinhas, w->cbOp})
        Click(check);
    const std::pair<QWidget*, const char*> fields[] = {
        {w->nEdit1, "B_Romaneio"}, {w->nEdit2, "B_Pedido"}, {w->nEdit3, "B_Produto"},
        {w->nEdit4, "B_Cliente"},  {w->nEdit5, "B_Agente"}, {w->nEdit6, "B_Regiao"},
        {w->nEdit7, "b_Op"},       {w->sEdit1, "B_Linhas"}};
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                               Qt::ControlModifier | Qt::AltModifier};
    for (const auto& [field, button] : fields) {
        for (const Qt::KeyboardModifiers m : modifiers) {
            w->searches.clear();
            field->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(field, Qt::Key_F2, m);
            QTest::keyClick(field, Qt::Key_F3, m);
            EXPECT_EQ(w->searches, QStringList{q(button)}) << field->objectName().toStdString();
        }
        w->searches.clear();
        Click(w->findChild<ui::TSpeedButton*>(q(button)));
        EXPECT_EQ(w->searches, QStringList{q(button)});
    }
}

// ---------------------------------------------------------------------------
// The company list

TEST_F(ShippingWindowTest, ChoosingAnotherCompanyChangesTheModeAndKeepsTheCodes) {
    TCF_RExpedicao* w = Open(Version::V1);
    Click(w->cbPedido);
    TypeAndLeave(w->nEdit1, "500");
    TypeAndLeave(w->nEdit2, "123");
    const QString packingListName = w->Label1->text();

    ui::TDBLookupComboBox* list = w->DBLookupComboBox1;
    list->setFocus(Qt::MouseFocusReason);
    list->showPopup();
    QAbstractItemView* view = list->view();
    int row = -1;
    for (int r = 0; r < list->count(); ++r)
        if (list->itemText(r).startsWith(q("( 02)")))
            row = r;
    ASSERT_GE(row, 0) << list->count() << " " << list->itemText(0).toStdString();
    view->setCurrentIndex(view->model()->index(row, list->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents(); // the close-up runs once the list has closed

    EXPECT_EQ(list->KeyValue().toInt(), 2);
    EXPECT_EQ(w->Q_Empresa->FieldByName("CODIGO_EMPRESA").AsInteger(), 2);
    EXPECT_EQ(w->cbRegiao->text(), q("Equipe"));
    EXPECT_NE(w->Filtro_Digitacao_Pedido, q("R"));
    EXPECT_EQ(w->nEdit1->Value(), 500);
    EXPECT_EQ(w->nEdit2->Value(), 123);
    EXPECT_EQ(w->Label1->text(), packingListName);
    EXPECT_TRUE(w->cbRomaneio->isChecked() && w->cbPedido->isChecked());

    const ShippingPanelState state = w->EstadoDoPainel();
    EXPECT_EQ(state.pickerCompany, 2);
    EXPECT_EQ(state.listCompany, 2);
    EXPECT_TRUE(state.TeamMode());
}

// ---------------------------------------------------------------------------
// Print type, break and title

TEST_F(ShippingWindowTest, BreakChoiceShowsForTheSyntheticTypeWithTheVersionsHeights) {
    for (const Version version : kVersions) {
        SCOPED_TRACE(int(version));
        TCF_RExpedicao* w = Open(version);
        const int break_ = w->rdgQuebra->height();
        const int panel = w->pnlBottom->height();
        const int window = w->height();

        Click(w->rgTipoImpressaoNovo->Button(1));
        EXPECT_TRUE(w->rdgQuebra->isVisible());
        if (version == Version::V1) {
            EXPECT_EQ(w->height(), 672);
            EXPECT_EQ(w->pnlBottom->height(), panel);
        } else {
            EXPECT_EQ(w->height(), window);
            EXPECT_EQ(w->pnlBottom->height(), panel - break_);
        }
        // The break choice is uncovered: nothing of the window lies over it.
        const QRect shown(w->rdgQuebra->mapTo(w, QPoint()), w->rdgQuebra->size());
        EXPECT_TRUE(w->rect().contains(shown));
        EXPECT_FALSE(
            QRect(w->pnlBottom->mapTo(w, QPoint()), w->pnlBottom->size()).intersects(shown));

        Click(w->rdgQuebra->Button(1));
        Click(w->rgTipoImpressaoNovo->Button(0));
        EXPECT_FALSE(w->rdgQuebra->isVisible());
        EXPECT_EQ(w->height(), window);
        EXPECT_EQ(w->pnlBottom->height(), panel);
        Click(w->rgTipoImpressaoNovo->Button(1));
        EXPECT_EQ(w->rdgQuebra->ItemIndex(), 1) << "the break choice keeps its value while hidden";
        w->Close();
    }
}

TEST_F(ShippingWindowTest, SwitchingThePrintTypeReplacesTheTitle) {
    TCF_RExpedicao* w = Open(Version::V2);
    Type(w->EdtNomeRelatorio, "Meu titulo");
    Click(w->rgTipoImpressaoNovo->Button(1));
    EXPECT_EQ(w->EdtNomeRelatorio->text(), q("Conferência de Expedição - Sintético"));
    Type(w->EdtNomeRelatorio, "Outro");
    Click(w->rgTipoImpressaoNovo->Button(1)); // the same type again: no change
    EXPECT_EQ(w->EdtNomeRelatorio->text(), q("Outro"));
    Click(w->rgTipoImpressaoNovo->Button(0));
    EXPECT_EQ(w->EdtNomeRelatorio->text(), q("Conferência de Expedição - Analítico"));
}

TEST_F(ShippingWindowTest, SyntheticUnticksTheBoxFilterAndChoosesStatementAndLayout) {
    TCF_RExpedicao* w = Open(Version::V1);
    Click(w->cbCaixa);
    TypeAndLeave(w->sEdit4, "24030500000001001");
    Click(w->rgTipoImpressaoNovo->Button(1));
    EXPECT_FALSE(w->cbCaixa->isChecked());
    EXPECT_TRUE(w->sEdit4->text().isEmpty());
    EXPECT_FALSE(w->sEdit4->isEnabled());
    EXPECT_EQ(ui::ControlColor(w->sEdit4), ui::clMenu());
    EXPECT_EQ(w->Report, ShippingLayout::Sintetico);
    EXPECT_EQ(w->TextoSQL,
              ShippingHolderLines(Version::V1, "Q_ExpedicaoSintetico").join(QLatin1Char('\n')));

    Click(w->rdgQuebra->Button(1)); // the break's click runs the print-type choice too
    Click(w->cbCodRastreabilidade);
    EXPECT_EQ(w->TextoSQL,
              ShippingHolderLines(Version::V1, "Q_ExpedicaoSintetico").join(QLatin1Char('\n')))
        << "the option counts at the next choice";
    Click(w->rgTipoImpressaoNovo->Button(0));
    EXPECT_EQ(w->Report, ShippingLayout::Analitico);
    EXPECT_EQ(w->TextoSQL,
              ShippingHolderLines(Version::V1, "Q_ExpedicaoAnalitico").join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------
// The print handler

TEST_F(ShippingWindowTest, PrintRefusesAPanelWithoutFilters) {
    for (const Version version : kVersions) {
        SCOPED_TRACE(int(version));
        TCF_RExpedicao* w = Open(version);
        Click(w->cbRomaneio); // nothing ticked
        Click(w->cbRegiao);   // the region or team does not count
        for (ui::TSpeedButton* button : {w->B_Visualiza, w->B_Imprime}) {
            ForgetMessages();
            w->EdtNomeRelatorio->setFocus();
            modal.ExpectMessage(q(kNoFilter));
            Click(button);
            ASSERT_EQ(modal.messages.size(), 1u);
            EXPECT_EQ(modal.messages[0].text, q(kNoFilter));
            EXPECT_EQ(modal.messages[0].icon, ui::MsgIcon::None);
            EXPECT_EQ(modal.messages[0].buttons, ui::mbOK);
            EXPECT_EQ(Focused(), w->cbRomaneio);
            EXPECT_FALSE(w->Q_Expedicao->Active());
        }
        w->Close();
    }
}

TEST_F(ShippingWindowTest, PrintRefusesDateRangesThatEndBeforeTheyStart) {
    struct Case {
        QCheckBox* TCF_RExpedicao::*check;
        ui::TDateEdit* TCF_RExpedicao::*start;
        const char* message;
    };
    const Case cases[] = {
        {&TCF_RExpedicao::cbProducao, &TCF_RExpedicao::AdrockDateTimeEdit1,
         "Data de Produção Inválida!!!"},
        {&TCF_RExpedicao::CbEtiqueta, &TCF_RExpedicao::cxDateEtiquetaInicial,
         "Data de Produção Inválida!!!"},
        {&TCF_RExpedicao::cbMovimento, &TCF_RExpedicao::AdrockDateTimeEdit3,
         "Data de Movimentação Inválida!!!"},
        {&TCF_RExpedicao::cbFaturamento, &TCF_RExpedicao::AdrockDateTimeEdit5,
         "Data de Faturamento Inválida!!!"},
    };
    TCF_RExpedicao* w = Open(Version::V1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Click(w->*c.check);
        ui::TDateEdit* start = w->*c.start;
        const QString tomorrow = QDate::currentDate().addDays(1).toString("dd/MM/yyyy");
        TypeAndLeave(start, start->ShowTime() ? tomorrow + " 10:00:00" : tomorrow);
        ForgetMessages();
        modal.ExpectMessage(q(c.message));
        Click(w->B_Visualiza);
        ASSERT_EQ(modal.messages.size(), 1u);
        EXPECT_EQ(modal.messages[0].icon, ui::MsgIcon::None);
        EXPECT_EQ(Focused(), start);
        // Equal ends pass the check.
        start->SetDate(QDate::currentDate());
        Click(w->*c.check);
    }
    // A packaging range is checked whether or not production is ticked.
    Click(w->cbProducao);
    Click(w->CbEtiqueta);
    w->cxDateEtiquetaInicial->SetDate(QDate::currentDate().addDays(1));
    ForgetMessages();
    modal.ExpectMessage(q("Data de Produção Inválida!!!"));
    Click(w->B_Imprime);
    EXPECT_EQ(Messages(), QStringList{q("Data de Produção Inválida!!!")});
}

TEST_F(ShippingWindowTest, ProductionOrderAloneNeedsItsNumber) {
    TCF_RExpedicao* w = Open(Version::V1);
    Click(w->cbRomaneio);
    Click(w->cbOp);
    const QString needsNumber = q("É Necessário escolher mais uma das opções ou informar "
                                  "um número de Ordem de Produção!!!");
    modal.ExpectMessage(needsNumber);
    Click(w->B_Visualiza);
    EXPECT_EQ(Messages(), QStringList{needsNumber});
    EXPECT_EQ(Focused(), w->cbOp);

    TypeAndLeave(w->nEdit7, "700");
    ForgetMessages();
    modal.OnNextModal(); // the preview
    Click(w->B_Visualiza);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
    EXPECT_TRUE(w->Q_Expedicao->Active());
    EXPECT_FALSE(w->Q_Expedicao->IsEmpty());
}

TEST_F(ShippingWindowTest, PrintBuildsTheReportOfThePanel) {
    for (const Version version : kVersions) {
        SCOPED_TRACE(int(version));
        TCF_RExpedicao* w = Open(version);
        TypeAndLeave(w->nEdit1, "500");
        modal.OnNextModal(); // the preview
        Click(w->B_Visualiza);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        ASSERT_TRUE(w->Q_Expedicao->Active());
        EXPECT_FALSE(w->Q_Expedicao->IsEmpty());
        EXPECT_EQ(w->Q_Expedicao->FieldByName("PESO").DisplayFormat(), q("0.000"));
        EXPECT_EQ(w->Q_Expedicao->ParamByName("SEQ_ROM").AsFloat(), 500);
        EXPECT_EQ(w->Q_Expedicao->ParamByName("EMPRESA").AsFloat(), 1);
        for (w->Q_Expedicao->First(); !w->Q_Expedicao->Eof(); w->Q_Expedicao->Next())
            EXPECT_EQ(w->Q_Expedicao->FieldByName("NUMERO_ROMANEIO").AsInteger(), 500);
        ASSERT_TRUE(w->Q_ResumoAbate->Active());
        EXPECT_FALSE(w->Q_ResumoAbate->IsEmpty());

        w->Close();
        EXPECT_FALSE(w->Q_Expedicao->Active()) << "closing the window releases the report";
    }
}

TEST_F(ShippingWindowTest, BoxNumberIsDroppedBeforeTheChecksOfASyntheticReport) {
    TCF_RExpedicao* w = Open(Version::V1);
    Click(w->rgTipoImpressaoNovo->Button(1));
    Click(w->cbRomaneio);
    Click(w->cbCaixa); // ticked again after choosing "Sintético"
    TypeAndLeave(w->sEdit4, "24030500000001001");
    modal.ExpectMessage(q(kNoFilter));
    Click(w->B_Visualiza);
    EXPECT_EQ(Messages(), QStringList{q(kNoFilter)}) << "a box number alone is no filter here";
    EXPECT_FALSE(w->cbCaixa->isChecked());

    Click(w->cbRomaneio);
    Click(w->cbCaixa);
    TypeAndLeave(w->sEdit4, "24030500000001001");
    TypeAndLeave(w->nEdit1, "500");
    ForgetMessages();
    modal.OnNextModal(); // the print dialog, cancelled
    Click(w->B_Imprime);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
    EXPECT_FALSE(w->cbCaixa->isChecked());
    ASSERT_TRUE(w->Q_Expedicao->Active());
    EXPECT_EQ(w->Q_Expedicao->FindParam("CAIXA"), nullptr);
    EXPECT_EQ(w->Q_Expedicao->ParamByName("QUEBRA").AsFloat(), 0);
}

TEST_F(ShippingWindowTest, EmptyReportShowsTheVersionsMessage) {
    const struct {
        Version version;
        const char* message;
    } cases[] = {{Version::V1,
                  "Não há nada para Imprimir ou Usuário sem permissões!\rPor favor verifique "
                  "se seu usuário pode visualizar todas as regiões de venda ou se tem "
                  "permissão em pelo menos uma!"},
                 {Version::V2, "Não há nada para Imprimir!!!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Company 3 has no parameter row: its statements find nothing.
        TCF_RExpedicao* w = Open(c.version, 3);
        TypeAndLeave(w->nEdit1, "500");
        ForgetMessages();
        modal.ExpectMessage(q(c.message));
        Click(w->B_Imprime);
        ASSERT_EQ(modal.messages.size(), 1u);
        EXPECT_EQ(modal.messages[0].icon, ui::MsgIcon::None);
        EXPECT_FALSE(w->Q_ResumoAbate->Active()) << "no summary for an empty report";
        w->Close();
    }
}

TEST_F(ShippingWindowTest, ShippedItemsCheckOfThePrintHandlerIsVersionOnes) {
    for (const Version version : kVersions) {
        SCOPED_TRACE(int(version));
        TCF_RExpedicao* w = Open(version);
        Click(w->cbPedido);
        TypeAndLeave(w->nEdit2, version == Version::V1 ? "123" : "125");
        w->nEdit2->SetValue(125); // not left: no lookup ran
        ForgetMessages();
        modal.AnswerNext(ScriptedModal::kFirstButton);
        Click(w->B_Visualiza);
        ASSERT_EQ(modal.messages.size(), 1u);
        if (version == Version::V1) {
            EXPECT_EQ(modal.messages[0].text, q("Atenção! O Romaneio ou Pedido não possui itens "
                                                "expedidos. Por favor, verifique!"));
            EXPECT_EQ(modal.messages[0].icon, ui::MsgIcon::Error);
        } else {
            EXPECT_EQ(modal.messages[0].text, q("Não há nada para Imprimir!!!"));
        }
        w->Close();
    }
}

TEST_F(ShippingWindowTest, PanelStateHoldsEveryControl) {
    TCF_RExpedicao* w = Open(Version::V1);
    for (QCheckBox* check :
         {w->cbRegiao, w->cbPedido, w->cbAgente, w->cbCliente, w->cbProduto, w->cbLinhas,
          w->cbCaixa, w->cbOp, w->cbProducao, w->CbEtiqueta, w->cbMovimento, w->cbFaturamento,
          w->cbUnidadeFabril, w->CheckBox1, w->cbCodRastreabilidade})
        Click(check);
    TypeAndLeave(w->nEdit6, "1");
    TypeAndLeave(w->nEdit1, "500");
    TypeAndLeave(w->nEdit2, "123");
    TypeAndLeave(w->nEdit5, "1");
    TypeAndLeave(w->nEdit4, "1");
    TypeAndLeave(w->nEdit3, "1011");
    TypeAndLeave(w->sEdit1, "10, 20");
    TypeAndLeave(w->sEdit4, "24030500000001001");
    TypeAndLeave(w->nEdit7, "700");
    TypeAndLeave(w->AdrockDateTimeEdit1, "01/03/2024");
    TypeAndLeave(w->AdrockDateTimeEdit2, "31/03/2024");
    TypeAndLeave(w->cxDateEtiquetaInicial, "02/03/2024");
    TypeAndLeave(w->cxDateEtiquetaFinal, "30/03/2024");
    TypeAndLeave(w->AdrockDateTimeEdit3, "03/03/2024 06:30:00");
    TypeAndLeave(w->AdrockDateTimeEdit4, "29/03/2024 18:00:00");
    TypeAndLeave(w->AdrockDateTimeEdit5, "04/03/2024");
    TypeAndLeave(w->AdrockDateTimeEdit6, "28/03/2024");
    TypeAndLeave(w->sEdit2, "001");
    Click(w->cxColuna->Button(1));
    Type(w->EdtNomeRelatorio, "Conferencia do dia");

    const ShippingPanelState s = w->EstadoDoPainel();
    EXPECT_EQ(s.version, Version::V1);
    EXPECT_EQ(s.filtroDigitacaoPedido, q("R"));
    EXPECT_EQ(s.pickerCompany, 1);
    EXPECT_EQ(s.listCompany, 1);
    EXPECT_EQ(s.empresa, q("( 01) Frigorífico Korvu Ltda"));
    EXPECT_TRUE(s.regiao.ticked && s.regiao.value == 1);
    EXPECT_TRUE(s.romaneio.ticked && s.romaneio.value == 500);
    EXPECT_TRUE(s.pedido.ticked && s.pedido.value == 123);
    EXPECT_TRUE(s.agente.ticked && s.agente.value == 1);
    EXPECT_TRUE(s.cliente.ticked && s.cliente.value == 1);
    EXPECT_TRUE(s.produto.ticked && s.produto.value == 1011);
    EXPECT_TRUE(s.linhas.ticked);
    EXPECT_EQ(s.linhas.text, q("10, 20"));
    EXPECT_EQ(s.caixa.text, q("24030500000001001"));
    EXPECT_TRUE(s.ordemProducao.ticked && s.ordemProducao.value == 700);
    EXPECT_EQ(s.ordemProducao.text, q("700"));
    EXPECT_EQ(s.producao.start, QDate(2024, 3, 1));
    EXPECT_EQ(s.producao.end, QDate(2024, 3, 31));
    EXPECT_EQ(s.embalagem.start, QDate(2024, 3, 2));
    EXPECT_EQ(s.embalagem.end, QDate(2024, 3, 30));
    EXPECT_EQ(s.movimento.start, db::WallClock(QDate(2024, 3, 3), QTime(6, 30)));
    EXPECT_EQ(s.movimento.end, db::WallClock(QDate(2024, 3, 29), QTime(18, 0)));
    EXPECT_EQ(s.faturamento.start, QDate(2024, 3, 4));
    EXPECT_EQ(s.faturamento.end, QDate(2024, 3, 28));
    EXPECT_TRUE(s.unidadeFabril.ticked);
    EXPECT_EQ(s.unidadeFabril.text, q("001"));
    EXPECT_EQ(s.nomes.regiao, q("Sul"));
    EXPECT_EQ(s.nomes.romaneio, q("KRV1A23 - 08/03/2024"));
    EXPECT_EQ(s.nomes.pedido, q("Sul"));
    EXPECT_EQ(s.nomes.agente, q("Francisca Rodrigues Representações Comerciais Ltda"));
    EXPECT_EQ(s.nomes.cliente, q("Supermercado Bom Preço Ltda"));
    EXPECT_EQ(s.nomes.produto, q("Traseiro Bovino Serrote"));
    EXPECT_EQ(s.nomes.ordemProducao, q("OP 700 - Desossa traseiro 04/03/2024"));
    EXPECT_TRUE(s.imprimirObservacao);
    EXPECT_TRUE(s.codRastreabilidade);
    EXPECT_EQ(s.printType, ShippingPanelState::PrintType::Analitico);
    EXPECT_EQ(s.quebra, 0);
    EXPECT_EQ(s.nomeRelatorio, q("Conferencia do dia"));
    EXPECT_EQ(s.colunaProducao, 1);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
}

// ---------------------------------------------------------------------------
// The output: "&Visualiza" previews the layout of the print type, "&Imprime"
// prints it (through the print dialog, here to a file)

QString PdfText(const QString& pdf) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, q("-")});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST_F(ShippingWindowTest, VisualizaPreviewsTheLayoutOfThePrintTypeAndReleasesThePreview) {
    const struct {
        Version version;
        int printType;
    } cases[] = {{Version::V1, 0}, {Version::V1, 1}, {Version::V2, 0}, {Version::V2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version == Version::V1 ? "v1 " : "v2 ") +
                     std::to_string(c.printType));
        TCF_RExpedicao* w = Open(c.version);
        TypeAndLeave(w->nEdit1, "500");
        Click(w->rgTipoImpressaoNovo->Button(c.printType));
        report::Report* expected =
            c.printType == 0 ? &w->Layouts().ppAnalitico() : &w->Layouts().ppSintetico();
        int pages = 0;
        QWidget* owner = nullptr;
        modal.OnNextModal([&](ui::Form& form) {
            auto& preview = static_cast<TF_Preview&>(form);
            EXPECT_EQ(F_Preview.data(), &preview);
            owner = preview.parentWidget();
            QApplication::setActiveWindow(&preview);
            QCoreApplication::processEvents();
            EXPECT_EQ(preview.ppViewer1->GetReport(), expected);
            pages = preview.ppViewer1->PageCount();
        });
        Click(w->B_Visualiza);
        EXPECT_EQ(modal.modalWindows, std::vector<QString>{q("F_Preview")});
        EXPECT_EQ(owner, w) << "the report window owns its preview";
        EXPECT_GE(pages, 1);
        EXPECT_EQ(expected->DeviceType(), q(report::dtScreen));
        EXPECT_TRUE(F_Preview.isNull()) << "released when the preview closed";
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        ForgetMessages();
        w->Close();
    }
}

TEST_F(ShippingWindowTest, AFailingPreviewIsReleasedAndReachesThePresenter) {
    TCF_RExpedicao* w = Open(Version::V1);
    TypeAndLeave(w->nEdit1, "500");
    modal.OnNextModal(
        [](ui::Form&) { throw report::EReportError(q("Campo PESO não encontrado em txtPeso")); });
    modal.OnNextModal(); // the error presenter
    Click(w->B_Visualiza);
    EXPECT_EQ(Presented(), QStringList{q("Campo PESO não encontrado em txtPeso")});
    EXPECT_TRUE(F_Preview.isNull());
    EXPECT_TRUE(w->findChildren<TF_Preview*>().isEmpty()) << "no preview left behind";

    // Both buttons work again.
    ForgetMessages();
    modal.OnNextModal();
    Click(w->B_Visualiza);
    EXPECT_EQ(modal.modalWindows, std::vector<QString>{q("F_Preview")});
}

// Closes every preview that opens as soon as its pages start to arrive.
class CloseWhilePagesArrive : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* preview = dynamic_cast<TF_Preview*>(watched);
        if (preview && event->type() == QEvent::Show && !seen.contains(preview)) {
            seen << preview;
            connect(preview->ppViewer1, &report::Viewer::StatusChange, preview, [preview] {
                if (preview->ppViewer1->Generating())
                    QTimer::singleShot(0, preview, [preview] { preview->close(); });
            });
        }
        return false;
    }
    QList<QObject*> seen;
};

TEST_F(ShippingWindowTest, ClosingThePreviewWhileItsPagesArriveLeavesTheWindowUsable) {
    TCF_RExpedicao* w = Open(Version::V1);
    TypeAndLeave(w->nEdit1, "500");
    {
        CloseWhilePagesArrive closer;
        qApp->installEventFilter(&closer);
        QString status;
        int pages = -1;
        modal.OnNextModal([&](ui::Form& form) {
            auto& preview = static_cast<TF_Preview&>(form);
            EXPECT_TRUE(QTest::qWaitFor([&] { return preview.Renderizado; }));
            status = preview.L_Status->text();
            pages = preview.ppViewer1->PageCount();
        });
        Click(w->B_Visualiza);
        qApp->removeEventFilter(&closer);
        EXPECT_EQ(closer.seen.size(), 1);
        EXPECT_EQ(status, q("Geração do relatório cancelada."));
        EXPECT_EQ(pages, 0);
        EXPECT_TRUE(F_Preview.isNull()) << "released when the preview closed";
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        EXPECT_TRUE(Messages().isEmpty());
    }

    // Both buttons work again: the preview shows the whole report, the print
    // dialog comes up.
    int pages = 0;
    modal.OnNextModal([&](ui::Form& form) {
        auto& preview = static_cast<TF_Preview&>(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview.Renderizado; }));
        pages = preview.ppViewer1->PageCount();
    });
    Click(w->B_Visualiza);
    EXPECT_GE(pages, 1);
    modal.OnNextModal([](ui::Form& f) {
        EXPECT_EQ(f.objectName(), q("PrintDialog"));
        f.findChild<QPushButton*>(q("btnCancelar"))->click();
    });
    Click(w->B_Imprime);
    EXPECT_EQ(modal.modalWindows,
              (std::vector<QString>{q("F_Preview"), q("F_Preview"), q("PrintDialog")}));
    EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
}

TEST_F(ShippingWindowTest, ImprimePrintsTheReportWithThePanelsTitleAndSwitches) {
    QTemporaryDir dir;
    for (const Version version : kVersions) {
        SCOPED_TRACE(int(version));
        const QString out = dir.filePath(version == Version::V1 ? q("v1.pdf") : q("v2.pdf"));
        TCF_RExpedicao* w = Open(version);
        TypeAndLeave(w->nEdit1, "500");
        Click(w->rgTipoImpressaoNovo->Button(1));
        Click(w->rdgQuebra->Button(1)); // break by order
        w->EdtNomeRelatorio->setText(q("Conferência do dia"));
        modal.OnNextModal([&](ui::Form& f) {
            EXPECT_EQ(f.objectName(), q("PrintDialog"));
            f.findChild<QCheckBox*>(q("cbArquivo"))->setChecked(true);
            f.findChild<QLineEdit*>(q("edtArquivo"))->setText(out);
            f.findChild<QPushButton*>(q("btnOK"))->click();
        });
        Click(w->B_Imprime);
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        EXPECT_EQ(w->Layouts().ppSintetico().DeviceType(), q(report::dtPrinter));
        const QString text = PdfText(out);
        EXPECT_TRUE(text.contains(q("Conferência do dia"))) << text.left(2000).toStdString();
        EXPECT_TRUE(text.contains(q("Pedido"))) << "the break by order";

        // A cancelled print dialog prints nothing and says nothing.
        QFile::remove(out);
        modal.OnNextModal(
            [](ui::Form& f) { f.findChild<QPushButton*>(q("btnCancelar"))->click(); });
        Click(w->B_Imprime);
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_TRUE(Messages().isEmpty());
        ForgetMessages();
        w->Close();
    }
}

// On a real print queue: tests/shipping_window/print-queue.sh starts a CUPS
// server of its own with a queue that writes what it receives to a file, and
// names both here.
TEST_F(ShippingWindowTest, ImprimeReachesARealPrintQueue) {
    const QString queue = qEnvironmentVariable("EXPEDICAO_TEST_PRINTER");
    const QString output = qEnvironmentVariable("EXPEDICAO_TEST_PRINTER_OUTPUT");
    if (queue.isEmpty() || output.isEmpty())
        GTEST_SKIP() << "run through print-queue.sh, which starts a print queue";
    TCF_RExpedicao* w = Open(Version::V1);
    TypeAndLeave(w->nEdit1, "500");
    modal.OnNextModal([&](ui::Form& f) {
        auto* printers = f.findChild<QComboBox*>(q("cbImpressora"));
        ASSERT_GE(printers->findText(queue), 0) << "the dialog lists the queue";
        printers->setCurrentIndex(printers->findText(queue));
        EXPECT_FALSE(f.findChild<QCheckBox*>(q("cbArquivo"))->isChecked());
        f.findChild<QPushButton*>(q("btnOK"))->click();
    });
    Click(w->B_Imprime);
    EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();

    // The queue writes the job when it has received all of it.
    QString text;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        text = QFileInfo(output).size() > 0 ? PdfText(output) : QString();
        if (text.contains(q("Página 2 de 2")))
            break;
        QThread::msleep(200);
    }
    EXPECT_TRUE(text.contains(q("Conferência de Expedição - Analítico"))) << text.toStdString();
    EXPECT_TRUE(text.contains(q("Página 1 de 2")));
    EXPECT_TRUE(text.contains(q("Página 2 de 2")));
}

TEST_F(ShippingWindowTest, ColumnChoiceSetsTheProductionDateHeadingsOfBothLayouts) {
    TCF_RExpedicao* w = Open(Version::V1);
    auto heading = [&](report::Report& r, const char* name) {
        return r.ComponentByName<report::Label>(q(name)).Caption();
    };
    const struct {
        int column;
        const char* heading;
    } cases[] = {{1, "Data Produção"}, {0, "Desossa/Embalagem"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Click(w->cxColuna->Button(c.column));
        EXPECT_EQ(heading(w->Layouts().ppAnalitico(), "ppLabel16"), q(c.heading));
        EXPECT_EQ(heading(w->Layouts().ppSintetico(), "ppLabel117"), q(c.heading));
    }
}

// ---------------------------------------------------------------------------
// The searches: a pick in the search dialog fills the field and shows its
// name at once; a cancelled search leaves the field alone

class SearchingWindowTest : public ShippingWindowTest {
protected:
    void SetUp() override {
        ShippingWindowTest::SetUp();
        F_PesquisaGlobal5 = app.CreateForm<TF_PesquisaGlobal5>();
    }
    void TearDown() override {
        F_PesquisaGlobal5 = nullptr; // the application object frees it
        ShippingWindowTest::TearDown();
    }
    // Plays the user in the next search dialog: the code typed in the search
    // field and the row confirmed, or the dialog cancelled.
    void NextSearch(std::optional<QString> code) {
        modal.OnNextModal([code](ui::Form& form) {
            auto& d = static_cast<TF_PesquisaGlobal5&>(form);
            QApplication::setActiveWindow(&d);
            QCoreApplication::processEvents();
            if (!code) {
                d.Close();
                return;
            }
            for (d.Query->First(); !d.Query->Eof(); d.Query->Next())
                if (d.Query->Fields(0).AsFloat() == code->toDouble())
                    break;
            ASSERT_FALSE(d.Query->Eof()) << "the list offers " << code->toStdString();
            d.B_OK->click();
        });
    }
};

} // namespace
namespace {

TEST_F(SearchingWindowTest, EachSearchButtonFillsItsFieldAndShowsTheName) {
    struct Case {
        QCheckBox* TCF_RExpedicao::*check;
        ui::TSpeedButton* TCF_RExpedicao::*button;
        TNumEdit* TCF_RExpedicao::*field;
        QLabel* TCF_RExpedicao::*label;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {&TCF_RExpedicao::cbRomaneio, &TCF_RExpedicao::B_Romaneio, &TCF_RExpedicao::nEdit1,
         &TCF_RExpedicao::Label1, "500", nullptr},
        {&TCF_RExpedicao::cbPedido, &TCF_RExpedicao::B_Pedido, &TCF_RExpedicao::nEdit2,
         &TCF_RExpedicao::Label2, "123", "Sul"},
        {&TCF_RExpedicao::cbCliente, &TCF_RExpedicao::B_Cliente, &TCF_RExpedicao::nEdit4,
         &TCF_RExpedicao::Label6, "1", "Supermercado Bom Preço Ltda"},
        {&TCF_RExpedicao::cbProduto, &TCF_RExpedicao::B_Produto, &TCF_RExpedicao::nEdit3,
         &TCF_RExpedicao::Label3, "1011", "Traseiro Bovino Serrote"},
        {&TCF_RExpedicao::cbOp, &TCF_RExpedicao::b_Op, &TCF_RExpedicao::nEdit7,
         &TCF_RExpedicao::Label12, "700", "OP 700 - Desossa traseiro 04/03/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TCF_RExpedicao* w = Open(Version::V1);
        if (!(w->*c.check)->isChecked())
            Click(w->*c.check);
        NextSearch(q(c.code));
        Click(w->*c.button);
        EXPECT_EQ((w->*c.field)->Value(), q(c.code).toDouble());
        EXPECT_FALSE((w->*c.label)->text().isEmpty()) << "the name shows at once";
        if (c.name) {
            EXPECT_EQ((w->*c.label)->text(), q(c.name));
        }

        NextSearch(std::nullopt); // cancelled
        Click(w->*c.button);
        EXPECT_EQ((w->*c.field)->Value(), q(c.code).toDouble());
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        w->Close();
    }
}

TEST_F(SearchingWindowTest, LinesButtonOpensTheLinePicker) {
    TCF_RExpedicao* w = Open(Version::V1);
    Click(w->cbLinhas);
    modal.OnNextModal(
        [](ui::Form& form) { EXPECT_EQ(form.objectName(), q("F_RExpedicaoLinhas")); });
    Click(w->B_Linhas);
    EXPECT_EQ(modal.modalWindows, std::vector<QString>{q("F_RExpedicaoLinhas")});
}

// ---------------------------------------------------------------------------
// Pictures for a person to look at, written when EXPEDICAO_SCREENSHOT_DIR
// names a folder.

TEST_F(ShippingWindowTest, Screenshot) {
    const QString dir = qEnvironmentVariable("EXPEDICAO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set EXPEDICAO_SCREENSHOT_DIR to write screenshots";
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const Version version : kVersions) {
        const QString name =
            version == Version::V1 ? q("shipping_window_v1") : q("shipping_window_v2");
        TCF_RExpedicao* w = Open(version);
        TypeAndLeave(w->nEdit1, "500");
        ASSERT_TRUE(w->grab().save(QDir(dir).filePath(name + ".png")));
        Click(w->cbPedido);
        TypeAndLeave(w->nEdit2, "123");
        Click(w->rgTipoImpressaoNovo->Button(1));
        ASSERT_TRUE(w->grab().save(QDir(dir).filePath(name + "_sintetico.png")));
        w->Close();
    }
}

} // namespace
