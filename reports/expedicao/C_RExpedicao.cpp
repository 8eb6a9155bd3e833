#include "C_RExpedicao.h"

#include "ShippingExport.h"
#include "ShippingLayouts.h"
#include "ShippingPickLists.h"
#include "ShippingQueries.h"
#include "U_RExpedicaoLinhas.h"
#include "core/Exception.h"
#include "data/QueryHelpers.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/Glyphs.h"
#include "forms/NumEdit.h"
#include "forms/U_Preview.h"
#include "report/Report.h"
#include "ui/Colors.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/Dispatch.h"
#include "ui/Edit.h"
#include "ui/Modal.h"
#include "ui/Progress.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>

namespace {

using Versao = ShippingPanelState::Version;

const QString kDataBase = QStringLiteral("Data_Base");
const QColor kNavy(0, 0, 128);

// What the versions do differently as the break choice shows or hides:
// version 1 sets the window's height, version 2 moves the bottom panel's top.
struct Alturas {
    bool alturaDaJanela; // version 1: 672 with the break choice, 630 without
    int painelSemQuebra; // bottom panel on show without the break choice:
                         // the choice's height plus this
};
Alturas alturasDa(Versao versao) {
    return versao == Versao::V1 ? Alturas{true, 35} : Alturas{false, 50};
}
constexpr int kAlturaComQuebra = 672;
constexpr int kAlturaSemQuebra = 630;

// The window's name (that of its instance) and its client size as designed.
struct Janela {
    const char* nome;
    QSize tamanho;
};
Janela janelaDa(Versao versao) {
    return versao == Versao::V1 ? Janela{"F_RExpedicao", QSize(547, 633)}
                                : Janela{"F_RExpedicaoV2", QSize(502, 620)};
}

// The digits of each code's column: packing lists, orders and production
// orders NUMBER(10), customers NUMBER(8), products, agents and regions or
// teams NUMBER(6).
constexpr int kDigitosRomaneio = 10;
constexpr int kDigitosPedido = 10;
constexpr int kDigitosOrdemProducao = 10;
constexpr int kDigitosCliente = 8;
constexpr int kDigitosProduto = 6;
constexpr int kDigitosAgente = 6;
constexpr int kDigitosRegiao = 6;

QString tituloDoTipo(int tipo) {
    return tipo == 0 ? QStringLiteral("Conferência de Expedição - Analítico")
                     : QStringLiteral("Conferência de Expedição - Sintético");
}

// A component of the version's form definition, found by its name.
template <class T>
void componente(QWidget* corpo, T*& campo, const char* nome, bool opcional = false) {
    campo = corpo->findChild<T*>(QString::fromLatin1(nome));
    if (!campo && !opcional)
        throw Exception(QStringLiteral("A definição da janela \"Relatório de Expedição\" não tem "
                                       "o componente %1.")
                            .arg(QString::fromLatin1(nome)));
}

// F3, whatever the modifier keys, clicks the field's search button.
void pesquisaComF3(int Key, ui::TSpeedButton* botao) {
    if (Key == Qt::Key_F3)
        botao->Click();
}

} // namespace

TCF_RExpedicao::TCF_RExpedicao(Versao versao, QWidget* parent)
    : TF_Print_Form5(parent), versao_(versao) {
    const Janela janela = janelaDa(versao_);
    setObjectName(QString::fromLatin1(janela.nome));
    SetClientSize(janela.tamanho.width(), janela.tamanho.height());
    setWindowTitle(QStringLiteral("Relatório de Expedição"));

    auto query = [this](const char* name) {
        auto* q = new db::TQuery(this);
        q->setObjectName(QString::fromLatin1(name));
        q->SetDatabaseName(kDataBase);
        return q;
    };
    Q_Empresa = query("Q_Empresa");
    Q_Empresa->SQL().SetLines(ShippingHolderLines(versao_, QStringLiteral("Q_Empresa")));
    DS_Empresa = new db::TDataSource(this);
    DS_Empresa->setObjectName(QStringLiteral("DS_Empresa"));
    DS_Empresa->SetDataSet(Q_Empresa);
    Q_Permissao = query("Q_Permissao");
    Q_Permissao->SQL().SetLines(ShippingHolderLines(versao_, QStringLiteral("Q_Permissao")));
    Q_Expedicao = query("Q_Expedicao");
    Q_ResumoAbate = query("Q_ResumoAbate");
}

TCF_RExpedicao::~TCF_RExpedicao() = default;

void TCF_RExpedicao::VinculaComponentes() {
    QWidget* corpo = ClientArea();
#define COMPONENTE(nome) componente(corpo, nome, #nome)
    COMPONENTE(Label9);
    COMPONENTE(DBLookupComboBox1);
    COMPONENTE(cbRegiao);
    COMPONENTE(nEdit6);
    COMPONENTE(B_Regiao);
    COMPONENTE(Label10);
    COMPONENTE(cbRomaneio);
    COMPONENTE(nEdit1);
    COMPONENTE(B_Romaneio);
    COMPONENTE(Label1);
    COMPONENTE(cbPedido);
    COMPONENTE(nEdit2);
    COMPONENTE(B_Pedido);
    COMPONENTE(Label2);
    COMPONENTE(cbAgente);
    COMPONENTE(nEdit5);
    COMPONENTE(B_Agente);
    COMPONENTE(Label8);
    COMPONENTE(cbCliente);
    COMPONENTE(nEdit4);
    COMPONENTE(B_Cliente);
    COMPONENTE(Label6);
    COMPONENTE(cbProduto);
    COMPONENTE(nEdit3);
    COMPONENTE(B_Produto);
    COMPONENTE(Label3);
    COMPONENTE(cbLinhas);
    COMPONENTE(sEdit1);
    COMPONENTE(B_Linhas);
    COMPONENTE(cbCaixa);
    COMPONENTE(sEdit4);
    COMPONENTE(cbOp);
    COMPONENTE(nEdit7);
    COMPONENTE(b_Op);
    COMPONENTE(Label12);
    COMPONENTE(cbProducao);
    COMPONENTE(AdrockDateTimeEdit1);
    COMPONENTE(Label5);
    COMPONENTE(AdrockDateTimeEdit2);
    COMPONENTE(CbEtiqueta);
    COMPONENTE(cxDateEtiquetaInicial);
    COMPONENTE(Label11);
    COMPONENTE(cxDateEtiquetaFinal);
    COMPONENTE(cbMovimento);
    COMPONENTE(AdrockDateTimeEdit3);
    COMPONENTE(Label4);
    COMPONENTE(AdrockDateTimeEdit4);
    COMPONENTE(cbFaturamento);
    COMPONENTE(AdrockDateTimeEdit5);
    COMPONENTE(Label7);
    COMPONENTE(AdrockDateTimeEdit6);
    COMPONENTE(cbUnidadeFabril);
    COMPONENTE(sEdit2);
    COMPONENTE(CheckBox1);
    COMPONENTE(cbCodRastreabilidade);
    COMPONENTE(rgTipoImpressaoNovo);
    COMPONENTE(rdgQuebra);
    COMPONENTE(pnlBottom);
    COMPONENTE(Label13);
    COMPONENTE(EdtNomeRelatorio);
#undef COMPONENTE
    const bool v1 = versao_ == Versao::V1;
    componente(corpo, Label14, "Label14", !v1);
    componente(corpo, cxColuna, "cxColuna", !v1);

    // In the panel's order; HabilitaFiltros walks it.
    filtros_ = {
        {cbRegiao, {nEdit6}, B_Regiao, Label10},
        {cbRomaneio, {nEdit1}, B_Romaneio, Label1},
        {cbPedido, {nEdit2}, B_Pedido, Label2},
        {cbAgente, {nEdit5}, B_Agente, Label8},
        {cbCliente, {nEdit4}, B_Cliente, Label6},
        {cbProduto, {nEdit3}, B_Produto, Label3},
        {cbLinhas, {sEdit1}, B_Linhas, nullptr},
        {cbCaixa, {sEdit4}, nullptr, nullptr},
        {cbProducao, {AdrockDateTimeEdit1, AdrockDateTimeEdit2}, nullptr, nullptr},
        {CbEtiqueta, {cxDateEtiquetaInicial, cxDateEtiquetaFinal}, nullptr, nullptr},
        {cbMovimento, {AdrockDateTimeEdit3, AdrockDateTimeEdit4}, nullptr, nullptr},
        {cbFaturamento, {AdrockDateTimeEdit5, AdrockDateTimeEdit6}, nullptr, nullptr},
        {cbUnidadeFabril, {sEdit2}, nullptr, nullptr},
        {cbOp, {nEdit7}, b_Op, Label12},
    };

    // The design state the definition does not hold: code fields without
    // decimals, right-aligned, without separators; name labels in bold navy;
    // search buttons with their picture only.
    // Each takes only what its code can hold: digits, no sign, as many as the
    // code's column has.
    const std::pair<TNumEdit*, int> codigos[] = {
        {nEdit1, kDigitosRomaneio},     {nEdit2, kDigitosPedido}, {nEdit3, kDigitosProduto},
        {nEdit4, kDigitosCliente},      {nEdit5, kDigitosAgente}, {nEdit6, kDigitosRegiao},
        {nEdit7, kDigitosOrdemProducao}};
    for (const auto& [campo, digitos] : codigos) {
        campo->SetDecimals(0);
        campo->SetAlignment(TAlignment::taRightJustify);
        campo->SetShowSeparator(false);
        campo->SetSigned(false);
        campo->SetMaxDigits(digitos);
        campo->SetValue(0);
    }
    for (QLabel* rotulo : {Label10, Label1, Label2, Label8, Label6, Label3, Label12}) {
        QFont font = rotulo->font();
        font.setBold(true);
        rotulo->setFont(font);
        QPalette palette = rotulo->palette();
        palette.setColor(QPalette::WindowText, kNavy);
        rotulo->setPalette(palette);
        rotulo->clear();
    }
    for (ui::TSpeedButton* botao :
         {B_Regiao, B_Romaneio, B_Pedido, B_Agente, B_Cliente, B_Produto, B_Linhas, b_Op}) {
        botao->setToolButtonStyle(Qt::ToolButtonIconOnly);
        botao->setIcon(glyphs::Search());
        botao->setIconSize(QSize(14, 14));
    }
    rdgQuebra->setVisible(rgTipoImpressaoNovo->ItemIndex() == 1);
    DBLookupComboBox1->SetListSource(DS_Empresa);

    // Handlers. "&Visualiza" runs the print handler too; "&Imprime" reaches it
    // through the base's binding by name.
    B_Visualiza->OnClick = ui::Method(this, &TCF_RExpedicao::B_ImprimeClick);
    auto clique = [this](QCheckBox* marca, void (TCF_RExpedicao::*handler)(QObject*)) {
        ui::Connect(marca, &QCheckBox::clicked, this,
                    [this, marca, handler](bool) { (this->*handler)(marca); });
    };
    for (QCheckBox* marca : {cbRomaneio, cbPedido, cbProduto, cbProducao, cbCaixa, cbMovimento,
                             cbCliente, cbLinhas, cbFaturamento, cbUnidadeFabril, CbEtiqueta})
        clique(marca, &TCF_RExpedicao::cbRomaneioClick);
    clique(cbAgente, &TCF_RExpedicao::cbAgenteClick);
    clique(cbRegiao, &TCF_RExpedicao::cbRegiaoClick);
    clique(cbOp, &TCF_RExpedicao::cbOpClick);

    nEdit1->OnExit = ui::Method(this, &TCF_RExpedicao::nEdit1Exit);
    nEdit2->OnExit = ui::Method(this, &TCF_RExpedicao::nEdit2Exit);
    nEdit3->OnExit = ui::Method(this, &TCF_RExpedicao::nEdit3Exit);
    nEdit4->OnExit = ui::Method(this, &TCF_RExpedicao::nEdit4Exit);
    nEdit5->OnExit = ui::Method(this, &TCF_RExpedicao::nEdit5Exit);
    nEdit6->OnExit = ui::Method(this, &TCF_RExpedicao::nEdit6Exit);
    nEdit7->OnExit = ui::Method(this, &TCF_RExpedicao::nEdit7Exit);
    nEdit1->OnKeyDown = ui::Method(this, &TCF_RExpedicao::nEdit1KeyDown);
    nEdit2->OnKeyDown = ui::Method(this, &TCF_RExpedicao::nEdit2KyDown);
    nEdit3->OnKeyDown = ui::Method(this, &TCF_RExpedicao::nEdit3KeyDown);
    nEdit4->OnKeyDown = ui::Method(this, &TCF_RExpedicao::nEdit4KeyDown);
    nEdit5->OnKeyDown = ui::Method(this, &TCF_RExpedicao::nEdit5KeyDown);
    nEdit6->OnKeyDown = ui::Method(this, &TCF_RExpedicao::nEdit6KeyDown);
    nEdit7->OnKeyDown = ui::Method(this, &TCF_RExpedicao::nEdit7KeyDown);
    sEdit1->OnKeyDown = ui::Method(this, &TCF_RExpedicao::sEdit1KeyDown);

    B_Romaneio->OnClick = ui::Method(this, &TCF_RExpedicao::B_RomaneioClick);
    B_Pedido->OnClick = ui::Method(this, &TCF_RExpedicao::B_PedidoClick);
    B_Produto->OnClick = ui::Method(this, &TCF_RExpedicao::B_ProdutoClick);
    B_Cliente->OnClick = ui::Method(this, &TCF_RExpedicao::B_ClienteClick);
    B_Agente->OnClick = ui::Method(this, &TCF_RExpedicao::B_AgenteClick);
    B_Regiao->OnClick = ui::Method(this, &TCF_RExpedicao::B_RegiaoClick);
    b_Op->OnClick = ui::Method(this, &TCF_RExpedicao::b_OpClick);
    B_Linhas->OnClick = ui::Method(this, &TCF_RExpedicao::B_LinhasClick);

    DBLookupComboBox1->OnCloseUp = ui::Method(this, &TCF_RExpedicao::DBLookupComboBox1CloseUp);
    rgTipoImpressaoNovo->OnClick = ui::Method(this, &TCF_RExpedicao::rgTipoImpressaoNovoClick);
    rgTipoImpressaoNovo->Properties.OnChange =
        ui::Method(this, &TCF_RExpedicao::cxRadioGroup1PropertiesChange);
    rdgQuebra->OnClick = ui::Method(this, &TCF_RExpedicao::rgTipoImpressaoNovoClick);
    if (cxColuna)
        cxColuna->Properties.OnChange = ui::Method(this, &TCF_RExpedicao::cxColunaPropertiesChange);
}

void TCF_RExpedicao::FormShow() {
    TF_Print_Form5::FormShow();
    Q_Empresa->Close();
    Q_Empresa->Open();
    Q_Permissao->Close();
    Q_Permissao->Open();
    CarregaFiltroDigitacaoPedido(GetEmpresaAtual().toDouble());
    DBLookupComboBox1->SetKeyValue(GetEmpresaAtual());

    const QDate hoje = QDate::currentDate();
    for (ui::TDateEdit* data :
         {AdrockDateTimeEdit1, AdrockDateTimeEdit2, AdrockDateTimeEdit3, AdrockDateTimeEdit4,
          AdrockDateTimeEdit5, AdrockDateTimeEdit6, cxDateEtiquetaInicial, cxDateEtiquetaFinal})
        data->SetDate(hoje);
    HabilitaFiltros();
    EdtNomeRelatorio->setText(tituloDoTipo(rgTipoImpressaoNovo->ItemIndex()));
    AjustaQuebra(/*abrindo=*/true);
}

void TCF_RExpedicao::FormClose(ui::CloseAction& Action) {
    TF_Print_Form5::FormClose(Action);
    Q_Expedicao->Close();
}

void TCF_RExpedicao::HabilitaFiltros() {
    for (const Filtro& filtro : filtros_) {
        const bool marcado = filtro.marca->isChecked();
        for (QWidget* valor : filtro.valores) {
            ui::SetControlColor(valor, marcado ? ui::clWindow() : ui::clMenu());
            valor->setEnabled(marcado);
            if (marcado)
                continue;
            if (auto* codigo = qobject_cast<TNumEdit*>(valor))
                codigo->SetValue(0);
            else if (auto* texto = qobject_cast<ui::TEdit*>(valor))
                texto->clear();
            // Date pairs keep their dates.
        }
        if (filtro.botao)
            filtro.botao->setEnabled(marcado);
        if (filtro.nome && !marcado)
            filtro.nome->clear();
    }
}

void TCF_RExpedicao::CarregaFiltroDigitacaoPedido(double CodigoEmpresa) {
    Filtro_Digitacao_Pedido = ::CarregaFiltroDigitacaoPedido(CodigoEmpresa);
    cbRegiao->setText(Filtro_Digitacao_Pedido == QLatin1String("R") ? QStringLiteral("Região")
                                                                    : QStringLiteral("Equipe"));
}

void TCF_RExpedicao::cbRomaneioClick(QObject*) {
    HabilitaFiltros();
}

void TCF_RExpedicao::cbAgenteClick(QObject*) {
    HabilitaFiltros();
}

void TCF_RExpedicao::cbRegiaoClick(QObject*) {
    HabilitaFiltros();
}

void TCF_RExpedicao::cbOpClick(QObject*) {
    HabilitaFiltros();
    // A production order is only in the analytic report.
    if (cbOp->isChecked()) {
        rgTipoImpressaoNovo->SetItemIndex(0);
        rgTipoImpressaoNovo->setEnabled(false);
    } else {
        rgTipoImpressaoNovo->setEnabled(true);
    }
}

void TCF_RExpedicao::MostraNome(ShippingCodeField campo, const TNumEdit* campoCodigo,
                                QLabel* rotulo) {
    rotulo->setText(NomeDoCodigo(campo, EstadoDoPainel(), campoCodigo->Value()));
}

void TCF_RExpedicao::nEdit1Exit(QObject*) {
    if (versao_ == Versao::V1)
        VerificaItensExpedidos(nEdit1->Value(), 0);
    MostraNome(ShippingCodeField::Romaneio, nEdit1, Label1);
}

void TCF_RExpedicao::nEdit2Exit(QObject*) {
    if (versao_ == Versao::V1)
        VerificaItensExpedidos(0, nEdit2->Value());
    MostraNome(ShippingCodeField::Pedido, nEdit2, Label2);
}

void TCF_RExpedicao::nEdit3Exit(QObject*) {
    MostraNome(ShippingCodeField::Produto, nEdit3, Label3);
}

void TCF_RExpedicao::nEdit4Exit(QObject*) {
    MostraNome(ShippingCodeField::Cliente, nEdit4, Label6);
}

void TCF_RExpedicao::nEdit5Exit(QObject*) {
    MostraNome(ShippingCodeField::Agente, nEdit5, Label8);
}

void TCF_RExpedicao::nEdit6Exit(QObject*) {
    MostraNome(ShippingCodeField::Regiao, nEdit6, Label10);
}

void TCF_RExpedicao::nEdit7Exit(QObject*) {
    MostraNome(ShippingCodeField::OrdemProducao, nEdit7, Label12);
}

void TCF_RExpedicao::nEdit1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    pesquisaComF3(Key, B_Romaneio);
}

void TCF_RExpedicao::nEdit2KyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    pesquisaComF3(Key, B_Pedido);
}

void TCF_RExpedicao::nEdit3KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    pesquisaComF3(Key, B_Produto);
}

void TCF_RExpedicao::nEdit4KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    pesquisaComF3(Key, B_Cliente);
}

void TCF_RExpedicao::nEdit5KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    pesquisaComF3(Key, B_Agente);
}

void TCF_RExpedicao::nEdit6KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    pesquisaComF3(Key, B_Regiao);
}

void TCF_RExpedicao::nEdit7KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    pesquisaComF3(Key, b_Op);
}

void TCF_RExpedicao::sEdit1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    pesquisaComF3(Key, B_Linhas);
}

void TCF_RExpedicao::Pesquisa(ShippingCodeField campo, TNumEdit* campoCodigo,
                              void (TCF_RExpedicao::*saida)(QObject*)) {
    const QVariant visualizarRegioes =
        Q_Permissao->Active() && !Q_Permissao->IsEmpty()
            ? Q_Permissao->FieldByName(QStringLiteral("VISUALIZAR_REGIOES")).AsVariant()
            : QVariant();
    const ShippingPickList lista = MontaPesquisa(campo, EstadoDoPainel(), visualizarRegioes);
    if (lista.focusTarget)
        campoCodigo->setFocus();
    if (const std::optional<double> codigo = AbrePesquisa(lista)) {
        campoCodigo->SetValue(*codigo);
        // The name shows at once, not when the focus leaves the field.
        (this->*saida)(campoCodigo);
    }
}

void TCF_RExpedicao::B_RomaneioClick(QObject*) {
    Pesquisa(ShippingCodeField::Romaneio, nEdit1, &TCF_RExpedicao::nEdit1Exit);
}

void TCF_RExpedicao::B_PedidoClick(QObject*) {
    Pesquisa(ShippingCodeField::Pedido, nEdit2, &TCF_RExpedicao::nEdit2Exit);
}

void TCF_RExpedicao::B_ProdutoClick(QObject*) {
    Pesquisa(ShippingCodeField::Produto, nEdit3, &TCF_RExpedicao::nEdit3Exit);
}

void TCF_RExpedicao::B_ClienteClick(QObject*) {
    Pesquisa(ShippingCodeField::Cliente, nEdit4, &TCF_RExpedicao::nEdit4Exit);
}

void TCF_RExpedicao::B_AgenteClick(QObject*) {
    Pesquisa(ShippingCodeField::Agente, nEdit5, &TCF_RExpedicao::nEdit5Exit);
}

void TCF_RExpedicao::B_RegiaoClick(QObject*) {
    Pesquisa(ShippingCodeField::Regiao, nEdit6, &TCF_RExpedicao::nEdit6Exit);
}

void TCF_RExpedicao::b_OpClick(QObject*) {
    Pesquisa(ShippingCodeField::OrdemProducao, nEdit7, &TCF_RExpedicao::nEdit7Exit);
}

void TCF_RExpedicao::B_LinhasClick(QObject*) {
    SelecionaLinhas(this, sEdit1);
}

void TCF_RExpedicao::DBLookupComboBox1CloseUp(QObject*) {
    // Only the mode follows the company: codes, names and ticks stay.
    const double empresa = Q_Empresa->Active() && !Q_Empresa->IsEmpty()
                               ? Q_Empresa->FieldByName(QStringLiteral("Codigo_Empresa")).AsFloat()
                               : 0;
    CarregaFiltroDigitacaoPedido(empresa);
}

void TCF_RExpedicao::rgTipoImpressaoNovoClick(QObject*) {
    // The choice may change the panel (the box filter does not exist in the
    // synthetic report): show what it leaves.
    ShippingPanelState state = EstadoDoPainel();
    const PrintTypeChoice escolha = EscolheTipoImpressao(state);
    cbCaixa->setChecked(state.caixa.ticked);
    sEdit4->setText(state.caixa.text);
    TextoSQL = ShippingHolderLines(versao_, escolha.holder).join(QLatin1Char('\n'));
    Report = escolha.layout;
    HabilitaFiltros();
}

void TCF_RExpedicao::cxRadioGroup1PropertiesChange(QObject*) {
    AjustaQuebra(/*abrindo=*/false);
    EdtNomeRelatorio->setText(tituloDoTipo(rgTipoImpressaoNovo->ItemIndex()));
}

void TCF_RExpedicao::cxColunaPropertiesChange(QObject*) {
    if (cxColuna)
        Layouts().cxColunaPropertiesChange(std::max(0, cxColuna->ItemIndex()));
}

ShippingLayouts& TCF_RExpedicao::Layouts() {
    // Built on first use: the logo is read once per window, at its first run.
    if (!layouts_)
        layouts_ = std::make_unique<ShippingLayouts>(versao_, *Q_Expedicao, *Q_ResumoAbate);
    return *layouts_;
}

void TCF_RExpedicao::AjustaQuebra(bool abrindo) {
    const bool mostra = rgTipoImpressaoNovo->ItemIndex() == 1;
    const bool mudou = rdgQuebra->isVisibleTo(this) != mostra;
    rdgQuebra->setVisible(mostra);
    const Alturas alturas = alturasDa(versao_);
    const int quebra = rdgQuebra->height();
    const int painel = pnlBottom->minimumHeight();
    int novoPainel = painel;
    if (abrindo)
        novoPainel = mostra ? painel - quebra : quebra + alturas.painelSemQuebra;
    else if (!alturas.alturaDaJanela && mudou)
        novoPainel = mostra ? painel - quebra : painel + quebra;
    pnlBottom->setFixedHeight(std::max(0, novoPainel));
    if (alturas.alturaDaJanela)
        SetClientSize(width(), mostra ? kAlturaComQuebra : kAlturaSemQuebra);
    if (QLayout* layout = ClientArea()->layout())
        layout->activate(); // the panels where they now belong, before anything reads them
}

ShippingPanelState TCF_RExpedicao::EstadoDoPainel() const {
    ShippingPanelState s;
    s.version = versao_;
    s.filtroDigitacaoPedido = Filtro_Digitacao_Pedido;
    s.pickerCompany = DBLookupComboBox1->KeyValue().toDouble();
    if (Q_Empresa->Active() && !Q_Empresa->IsEmpty()) {
        s.listCompany = Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat();
        s.empresa = Q_Empresa->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
    }
    auto codigo = [](const QCheckBox* marca, const TNumEdit* campo) {
        return ShippingPanelState::CodeFilter{marca->isChecked(), campo->Value()};
    };
    auto texto = [](const QCheckBox* marca, const ui::TEdit* campo) {
        return ShippingPanelState::TextFilter{marca->isChecked(), campo->text()};
    };
    auto datas = [](const QCheckBox* marca, const ui::TDateEdit* de, const ui::TDateEdit* ate) {
        return ShippingPanelState::DateRange{marca->isChecked(), de->Date(), ate->Date()};
    };
    s.regiao = codigo(cbRegiao, nEdit6);
    s.romaneio = codigo(cbRomaneio, nEdit1);
    s.pedido = codigo(cbPedido, nEdit2);
    s.agente = codigo(cbAgente, nEdit5);
    s.cliente = codigo(cbCliente, nEdit4);
    s.produto = codigo(cbProduto, nEdit3);
    s.linhas = texto(cbLinhas, sEdit1);
    s.caixa = texto(cbCaixa, sEdit4);
    s.ordemProducao = {cbOp->isChecked(), nEdit7->Value(), nEdit7->text()};
    s.producao = datas(cbProducao, AdrockDateTimeEdit1, AdrockDateTimeEdit2);
    s.embalagem = datas(CbEtiqueta, cxDateEtiquetaInicial, cxDateEtiquetaFinal);
    s.movimento = {cbMovimento->isChecked(), AdrockDateTimeEdit3->DateTime(),
                   AdrockDateTimeEdit4->DateTime()};
    s.faturamento = datas(cbFaturamento, AdrockDateTimeEdit5, AdrockDateTimeEdit6);
    s.unidadeFabril = texto(cbUnidadeFabril, sEdit2);
    s.nomes = {Label10->text(), Label1->text(), Label2->text(), Label8->text(),
               Label6->text(),  Label3->text(), Label12->text()};
    s.imprimirObservacao = CheckBox1->isChecked();
    s.codRastreabilidade = cbCodRastreabilidade->isChecked();
    s.printType = rgTipoImpressaoNovo->ItemIndex() == 1 ? ShippingPanelState::PrintType::Sintetico
                                                        : ShippingPanelState::PrintType::Analitico;
    s.quebra = std::max(0, rdgQuebra->ItemIndex());
    s.nomeRelatorio = EdtNomeRelatorio->text();
    s.colunaProducao = cxColuna ? std::max(0, cxColuna->ItemIndex()) : 0;
    return s;
}

void TCF_RExpedicao::B_ImprimeClick(QObject* Sender) {
    TF_Print_Form5::B_ImprimeClick(Sender);
    rgTipoImpressaoNovoClick(Sender);
    ShippingPanelState state = EstadoDoPainel();
    // The statements run under a progress window of their own, closed before
    // anything else is asked or shown; a cancel ends the click silently.
    const ShippingReportRoad::Result run = [&] {
        ui::ProgressScope progress;
        return ShippingReportRoad::Run(state, *Q_Expedicao, *Q_ResumoAbate);
    }();
    switch (run.outcome) {
    case ShippingReportRoad::Outcome::Refused:
        Recusa(*run.refusal);
    case ShippingReportRoad::Outcome::Empty:
        ui::ShowMessage(MensagemRelatorioVazio(versao_));
        return;
    case ShippingReportRoad::Outcome::Ready:
        ExecutaSaida(Sender, state);
        return;
    }
}

void TCF_RExpedicao::Recusa(const PanelRefusal& recusa) {
    ui::MessageDlg(recusa.message, recusa.error ? ui::MsgIcon::Error : ui::MsgIcon::None, ui::mbOK);
    if (!recusa.focus.isEmpty())
        if (auto* controle = ClientArea()->findChild<QWidget*>(recusa.focus))
            SetActiveControl(controle);
    Abort();
}

void TCF_RExpedicao::ExecutaSaida(QObject* Sender, const ShippingPanelState& state) {
    report::Report& relatorio = Layouts().Prepara(state, Report);
    if (Sender == B_Imprime) {
        relatorio.SetDeviceType(QString::fromLatin1(report::dtPrinter));
        relatorio.SetShowPrintDialog(true);
        // Laying out and writing, once the print dialog is answered (the
        // report starts the scope's clock again then).
        ui::ProgressScope progress;
        relatorio.Print();
        return;
    }
    // The preview shows its own progress as it lays the pages out.
    relatorio.SetDeviceType(QString::fromLatin1(report::dtScreen));
    // Owned by this window and released when Execute returns, also when it
    // fails: the failure goes on to the error presenter.
    std::unique_ptr<TF_Preview> preview(new TF_Preview(this));
    F_Preview = preview.get();
    const ShippingLayout layout = Report;
    preview->OnExportaPlanilha = [this, layout](const QString& fileName) {
        ExportaPlanilha(Layouts(), layout, *Q_Expedicao, *Q_ResumoAbate, fileName);
    };
    preview->Execute(&relatorio);
}
