#pragma once

#include "ShippingPanelState.h"
#include "ShippingReportRoad.h"
#include "ShippingStatements.h"
#include "forms/C_Print_Form5.h"
#include "ui/Events.h"

#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class ShippingLayouts;
class QFrame;
class QLabel;
class TNumEdit;

namespace db {
class TDataSource;
class TQuery;
} // namespace db

namespace ui {
class TDateEdit;
class TDBLookupComboBox;
class TEdit;
class TRadioGroup;
class TSpeedButton;
} // namespace ui

// The shipping report window ("Relatório de Expedição"), what its two versions
// share: the company picker and the fourteen filters of the panel, the two
// printing options, the print type, the break and the report title, the
// datasets, and every handler.
//
// Each version is a class of its own (TF_RExpedicao, TF_RExpedicaoV2) with its
// own form definition (U_RExpedicao.ui, U_RExpedicaoV2.ui: positions, sizes,
// captions, tab order), which it lays into the window body; this class then
// takes the components from the definition's generated struct and binds the
// handlers to them. The handlers exist
// once, here, so the versions cannot drift apart; where the versions differ
// (the shipped-items check, the packing-list name, the window height or the
// bottom panel as the break choice shows or hides, the column-name choice of
// version 1) they ask Version().
//
// The report itself is ShippingReportRoad's, which the command line runs too:
// the print handler fills a ShippingPanelState from the controls and hands it
// over.
class TCF_RExpedicao : public TF_Print_Form5 {
    Q_OBJECT
public:
    using Versao = ShippingPanelState::Version;
    ~TCF_RExpedicao() override;

    Versao Version() const { return versao_; }

    // Components of the form definition (VinculaComponentes).
    // The company and the first filters.
    QLabel* Label9 = nullptr;
    ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    QCheckBox* cbRegiao = nullptr;
    TNumEdit* nEdit6 = nullptr;
    ui::TSpeedButton* B_Regiao = nullptr;
    QLabel* Label10 = nullptr;
    QCheckBox* cbRomaneio = nullptr;
    TNumEdit* nEdit1 = nullptr;
    ui::TSpeedButton* B_Romaneio = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* cbPedido = nullptr;
    TNumEdit* nEdit2 = nullptr;
    ui::TSpeedButton* B_Pedido = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* cbAgente = nullptr;
    TNumEdit* nEdit5 = nullptr;
    ui::TSpeedButton* B_Agente = nullptr;
    QLabel* Label8 = nullptr;
    QCheckBox* cbCliente = nullptr;
    TNumEdit* nEdit4 = nullptr;
    ui::TSpeedButton* B_Cliente = nullptr;
    QLabel* Label6 = nullptr;
    QCheckBox* cbProduto = nullptr;
    TNumEdit* nEdit3 = nullptr;
    ui::TSpeedButton* B_Produto = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* cbLinhas = nullptr;
    ui::TEdit* sEdit1 = nullptr;
    ui::TSpeedButton* B_Linhas = nullptr;
    // The remaining filters.
    QCheckBox* cbCaixa = nullptr;
    ui::TEdit* sEdit4 = nullptr;
    QCheckBox* cbOp = nullptr;
    TNumEdit* nEdit7 = nullptr;
    ui::TSpeedButton* b_Op = nullptr;
    QLabel* Label12 = nullptr;
    QCheckBox* cbProducao = nullptr;
    ui::TDateEdit* AdrockDateTimeEdit1 = nullptr;
    QLabel* Label5 = nullptr;
    ui::TDateEdit* AdrockDateTimeEdit2 = nullptr;
    QCheckBox* CbEtiqueta = nullptr;
    ui::TDateEdit* cxDateEtiquetaInicial = nullptr;
    QLabel* Label11 = nullptr;
    ui::TDateEdit* cxDateEtiquetaFinal = nullptr;
    QCheckBox* cbMovimento = nullptr;
    ui::TDateEdit* AdrockDateTimeEdit3 = nullptr; // date and time
    QLabel* Label4 = nullptr;
    ui::TDateEdit* AdrockDateTimeEdit4 = nullptr; // date and time
    QCheckBox* cbFaturamento = nullptr;
    ui::TDateEdit* AdrockDateTimeEdit5 = nullptr;
    QLabel* Label7 = nullptr;
    ui::TDateEdit* AdrockDateTimeEdit6 = nullptr;
    QCheckBox* cbUnidadeFabril = nullptr;
    ui::TEdit* sEdit2 = nullptr;
    // Options and output.
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* cbCodRastreabilidade = nullptr;
    ui::TRadioGroup* rgTipoImpressaoNovo = nullptr;
    ui::TRadioGroup* rdgQuebra = nullptr;
    QFrame* pnlBottom = nullptr;
    QLabel* Label13 = nullptr;
    ui::TEdit* EdtNomeRelatorio = nullptr;
    QLabel* Label14 = nullptr;           // version 1 only
    ui::TRadioGroup* cxColuna = nullptr; // version 1 only

    // Datasets, on the shared connection ("Data_Base"): the companies the user
    // may see and the user's all-regions flag (opened on show), and the
    // report's working dataset and slaughter-lot summary (the print handler's).
    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_Permissao;
    db::TQuery* Q_Expedicao;
    db::TQuery* Q_ResumoAbate;

    // The chosen company's order-entry filter mode: "R" region, else team.
    QString Filtro_Digitacao_Pedido;
    // The statement and the layout the print type chose (rgTipoImpressaoNovoClick).
    QString TextoSQL;
    ShippingLayout Report = ShippingLayout::Analitico;

    // Handlers bound by the window's definition.
    void B_ImprimeClick(QObject* Sender) override;
    void cbRomaneioClick(QObject* Sender);
    void cbAgenteClick(QObject* Sender);
    void cbRegiaoClick(QObject* Sender);
    void cbOpClick(QObject* Sender);
    void nEdit1Exit(QObject* Sender);
    void nEdit2Exit(QObject* Sender);
    void nEdit3Exit(QObject* Sender);
    void nEdit4Exit(QObject* Sender);
    void nEdit5Exit(QObject* Sender);
    void nEdit6Exit(QObject* Sender);
    void nEdit7Exit(QObject* Sender);
    void nEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void nEdit2KyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void nEdit3KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void nEdit4KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void nEdit5KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void nEdit6KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void nEdit7KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void sEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void DBLookupComboBox1CloseUp(QObject* Sender);
    void rgTipoImpressaoNovoClick(QObject* Sender);
    void cxRadioGroup1PropertiesChange(QObject* Sender);
    void cxColunaPropertiesChange(QObject* Sender);

    // The search buttons (and F3 in their fields): each opens the search of its
    // field and fills the field with the row picked.
    virtual void B_RomaneioClick(QObject* Sender);
    virtual void B_PedidoClick(QObject* Sender);
    virtual void B_ProdutoClick(QObject* Sender);
    virtual void B_ClienteClick(QObject* Sender);
    virtual void B_AgenteClick(QObject* Sender);
    virtual void B_RegiaoClick(QObject* Sender);
    virtual void b_OpClick(QObject* Sender);
    virtual void B_LinhasClick(QObject* Sender);

    // What the panel holds now, every field of it: the state the report is
    // built from.
    ShippingPanelState EstadoDoPainel() const;

    // The window's two printed layouts over Q_Expedicao and Q_ResumoAbate.
    ShippingLayouts& Layouts();

protected:
    TCF_RExpedicao(Versao versao, QWidget* parent);

    // Takes the components from the version's form definition, the struct
    // that uic generates from its .ui (Ui::F_RExpedicao, Ui::F_RExpedicaoV2),
    // once it is laid into ClientArea(): a control renamed or removed in the
    // definition fails to compile here. The controls of version 1 alone
    // (Label14, cxColuna) that window takes before. Then the handlers and the
    // design state the definition does not hold (PreparaComponentes).
    template <class Definicao>
    void VinculaComponentes(const Definicao& ui);

    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;

private:
    using Manipulador = void (TCF_RExpedicao::*)(QObject*);
    using ManipuladorTecla = void (TCF_RExpedicao::*)(QObject*, int&, Qt::KeyboardModifiers);
    // An event of a control and the window's handler bound to it.
    struct Evento {
        ui::TNotifyEvent* evento = nullptr;
        Manipulador manipulador = nullptr;
    };
    struct EventoTecla {
        ui::TKeyEvent* evento = nullptr;
        ManipuladorTecla manipulador = nullptr;
    };
    // A filter of the panel: its check box, the controls of its value, its
    // search button and its name label (where it has them), and the handlers
    // of its controls: the check box's click, the field's exit (the name
    // lookup) and key (F3 for the search), the search button's click.
    struct Filtro {
        QCheckBox* marca;
        std::vector<QWidget*> valores;
        ui::TSpeedButton* botao = nullptr;
        QLabel* nome = nullptr;
        Manipulador aoClicar = nullptr;
        Evento saida;
        EventoTecla tecla;
        Manipulador aoPesquisar = nullptr;
    };

    // The filter table (filtros_), the handlers bound from it and the rest,
    // and the design state that the form definition does not hold.
    void PreparaComponentes();
    void HabilitaFiltros();
    void CarregaFiltroDigitacaoPedido(double CodigoEmpresa);
    void MostraNome(ShippingCodeField campo, const TNumEdit* campoCodigo, QLabel* rotulo);
    // Shows or hides the break choice for the print type, with the window's
    // height (version 1) or the bottom panel's (version 2); `abrindo` for the
    // window's show, which sets them from the design instead of from the last
    // change.
    void AjustaQuebra(bool abrindo);
    // A refusal of the report: its message, the focus on its control, and the
    // silent abort.
    [[noreturn]] void Recusa(const PanelRefusal& recusa);
    // The output of a report whose datasets are open with rows: the layout
    // of the print type on the printer (Sender B_Imprime) or in the preview.
    void ExecutaSaida(QObject* Sender, const ShippingPanelState& state);
    // A search button's handler: the pick list of the field for the panel as
    // it is, the picked code into the field and its exit handler run at once;
    // a cancelled search changes nothing.
    void Pesquisa(ShippingCodeField campo, TNumEdit* campoCodigo,
                  void (TCF_RExpedicao::*saida)(QObject*));

    Versao versao_;
    std::vector<Filtro> filtros_;
    std::unique_ptr<ShippingLayouts> layouts_;
};

template <class Definicao>
void TCF_RExpedicao::VinculaComponentes(const Definicao& ui) {
    // The company and the first filters.
    Label9 = ui.Label9;
    DBLookupComboBox1 = ui.DBLookupComboBox1;
    cbRegiao = ui.cbRegiao;
    nEdit6 = ui.nEdit6;
    B_Regiao = ui.B_Regiao;
    Label10 = ui.Label10;
    cbRomaneio = ui.cbRomaneio;
    nEdit1 = ui.nEdit1;
    B_Romaneio = ui.B_Romaneio;
    Label1 = ui.Label1;
    cbPedido = ui.cbPedido;
    nEdit2 = ui.nEdit2;
    B_Pedido = ui.B_Pedido;
    Label2 = ui.Label2;
    cbAgente = ui.cbAgente;
    nEdit5 = ui.nEdit5;
    B_Agente = ui.B_Agente;
    Label8 = ui.Label8;
    cbCliente = ui.cbCliente;
    nEdit4 = ui.nEdit4;
    B_Cliente = ui.B_Cliente;
    Label6 = ui.Label6;
    cbProduto = ui.cbProduto;
    nEdit3 = ui.nEdit3;
    B_Produto = ui.B_Produto;
    Label3 = ui.Label3;
    cbLinhas = ui.cbLinhas;
    sEdit1 = ui.sEdit1;
    B_Linhas = ui.B_Linhas;
    // The remaining filters.
    cbCaixa = ui.cbCaixa;
    sEdit4 = ui.sEdit4;
    cbOp = ui.cbOp;
    nEdit7 = ui.nEdit7;
    b_Op = ui.b_Op;
    Label12 = ui.Label12;
    cbProducao = ui.cbProducao;
    AdrockDateTimeEdit1 = ui.AdrockDateTimeEdit1;
    Label5 = ui.Label5;
    AdrockDateTimeEdit2 = ui.AdrockDateTimeEdit2;
    CbEtiqueta = ui.CbEtiqueta;
    cxDateEtiquetaInicial = ui.cxDateEtiquetaInicial;
    Label11 = ui.Label11;
    cxDateEtiquetaFinal = ui.cxDateEtiquetaFinal;
    cbMovimento = ui.cbMovimento;
    AdrockDateTimeEdit3 = ui.AdrockDateTimeEdit3;
    Label4 = ui.Label4;
    AdrockDateTimeEdit4 = ui.AdrockDateTimeEdit4;
    cbFaturamento = ui.cbFaturamento;
    AdrockDateTimeEdit5 = ui.AdrockDateTimeEdit5;
    Label7 = ui.Label7;
    AdrockDateTimeEdit6 = ui.AdrockDateTimeEdit6;
    cbUnidadeFabril = ui.cbUnidadeFabril;
    sEdit2 = ui.sEdit2;
    // Options and output.
    CheckBox1 = ui.CheckBox1;
    cbCodRastreabilidade = ui.cbCodRastreabilidade;
    rgTipoImpressaoNovo = ui.rgTipoImpressaoNovo;
    rdgQuebra = ui.rdgQuebra;
    pnlBottom = ui.pnlBottom;
    Label13 = ui.Label13;
    EdtNomeRelatorio = ui.EdtNomeRelatorio;
    PreparaComponentes();
}
