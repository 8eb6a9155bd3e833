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

void TCF_RExpedicao::PreparaComponentes() {
    using T = TCF_RExpedicao;
    // In the panel's order; HabilitaFiltros walks it, and each filter's
    // controls get their handlers from it.
    filtros_ = {
        {cbRegiao,
         {nEdit6},
         B_Regiao,
         Label10,
         &T::cbRegiaoClick,
         {&nEdit6->OnExit, &T::nEdit6Exit},
         {&nEdit6->OnKeyDown, &T::nEdit6KeyDown},
         &T::B_RegiaoClick},
        {cbRomaneio,
         {nEdit1},
         B_Romaneio,
         Label1,
         &T::cbRomaneioClick,
         {&nEdit1->OnExit, &T::nEdit1Exit},
         {&nEdit1->OnKeyDown, &T::nEdit1KeyDown},
         &T::B_RomaneioClick},
        {cbPedido,
         {nEdit2},
         B_Pedido,
         Label2,
         &T::cbRomaneioClick,
         {&nEdit2->OnExit, &T::nEdit2Exit},
         {&nEdit2->OnKeyDown, &T::nEdit2KyDown},
         &T::B_PedidoClick},
        {cbAgente,
         {nEdit5},
         B_Agente,
         Label8,
         &T::cbAgenteClick,
         {&nEdit5->OnExit, &T::nEdit5Exit},
         {&nEdit5->OnKeyDown, &T::nEdit5KeyDown},
         &T::B_AgenteClick},
        {cbCliente,
         {nEdit4},
         B_Cliente,
         Label6,
         &T::cbRomaneioClick,
         {&nEdit4->OnExit, &T::nEdit4Exit},
         {&nEdit4->OnKeyDown, &T::nEdit4KeyDown},
         &T::B_ClienteClick},
        {cbProduto,
         {nEdit3},
         B_Produto,
         Label3,
         &T::cbRomaneioClick,
         {&nEdit3->OnExit, &T::nEdit3Exit},
         {&nEdit3->OnKeyDown, &T::nEdit3KeyDown},
         &T::B_ProdutoClick},
        {cbLinhas,
         {sEdit1},
         B_Linhas,
         nullptr,
         &T::cbRomaneioClick,
         {},
         {&sEdit1->OnKeyDown, &T::sEdit1KeyDown},
         &T::B_LinhasClick},
        {cbCaixa, {sEdit4}, nullptr, nullptr, &T::cbRomaneioClick, {}, {}, nullptr},
        {cbProducao,
         {AdrockDateTimeEdit1, AdrockDateTimeEdit2},
         nullptr,
         nullptr,
         &T::cbRomaneioClick,
         {},
         {},
         nullptr},
        {CbEtiqueta,
         {cxDateEtiquetaInicial, cxDateEtiquetaFinal},
         nullptr,
         nullptr,
         &T::cbRomaneioClick,
         {},
         {},
         nullptr},
        {cbMovimento,
         {AdrockDateTimeEdit3, AdrockDateTimeEdit4},
         nullptr,
         nullptr,
         &T::cbRomaneioClick,
         {},
         {},
         nullptr},
        {cbFaturamento,
         {AdrockDateTimeEdit5, AdrockDateTimeEdit6},
         nullptr,
         nullptr,
         &T::cbRomaneioClick,
         {},
         {},
         nullptr},
        {cbUnidadeFabril, {sEdit2}, nullptr, nullptr, &T::cbRomaneioClick, {}, {}, nullptr},
        {cbOp,
         {nEdit7},
         b_Op,
         Label12,
         &T::cbOpClick,
         {&nEdit7->OnExit, &T::nEdit7Exit},
         {&nEdit7->OnKeyDown, &T::nEdit7KeyDown},
         &T::b_OpClick},
    };

    // The design state the definition does not hold: code fields without
    // decimals, right-aligned, without separators; name labels in bold navy;
    // search buttons with their picture only.
    for (const Filtro& filtro : filtros_) {
        for (QWidget* valor : filtro.valores) {
            if (auto* campo = qobject_cast<TNumEdit*>(valor)) {
                campo->SetDecimals(0);
                campo->SetAlignment(TAlignment::taRightJustify);
                campo->SetShowSeparator(false);
                campo->SetValue(0);
            }
        }
        if (QLabel* rotulo = filtro.nome) {
            QFont font = rotulo->font();
            font.setBold(true);
            rotulo->setFont(font);
            QPalette palette = rotulo->palette();
            palette.setColor(QPalette::WindowText, kNavy);
            rotulo->setPalette(palette);
            rotulo->clear();
        }
        if (ui::TSpeedButton* botao = filtro.botao) {
            botao->setToolButtonStyle(Qt::ToolButtonIconOnly);
            botao->setIcon(glyphs::Search());
            botao->setIconSize(QSize(14, 14));
        }
    }
    // Each code field takes only what its code can hold: digits, no sign, as
    // many as the code's column has.
    const std::pair<TNumEdit*, int> codigos[] = {
        {nEdit1, kDigitosRomaneio},     {nEdit2, kDigitosPedido}, {nEdit3, kDigitosProduto},
        {nEdit4, kDigitosCliente},      {nEdit5, kDigitosAgente}, {nEdit6, kDigitosRegiao},
        {nEdit7, kDigitosOrdemProducao}};
    for (const auto& [campo, digitos] : codigos) {
        campo->SetSigned(false);
        campo->SetMaxDigits(digitos);
    }
    rdgQuebra->setVisible(rgTipoImpressaoNovo->ItemIndex() == 1);
    DBLookupComboBox1->SetListSource(DS_Empresa);

    // Handlers. "&Visualiza" runs the print handler too; "&Imprime" reaches it
    // through the base's binding by name.
    B_Visualiza->OnClick = ui::Method(this, &TCF_RExpedicao::B_ImprimeClick);
    for (const Filtro& filtro : filtros_) {
        ui::Connect(filtro.marca, &QCheckBox::clicked, this,
                    [this, marca = filtro.marca, handler = filtro.aoClicar](bool) {
                        (this->*handler)(marca);
                    });
        if (filtro.saida.evento)
            *filtro.saida.evento = ui::Method(this, filtro.saida.manipulador);
        if (filtro.tecla.evento)
            *filtro.tecla.evento = ui::Method(this, filtro.tecla.manipulador);
        if (filtro.botao)
            filtro.botao->OnClick = ui::Method(this, filtro.aoPesquisar);
    }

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
