#pragma once

#include "ShippingPanelState.h"
#include "ShippingReportRoad.h"
#include "ShippingStatements.h"
#include "forms/C_Print_Form5.h"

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
// binds the components by name and the handlers to them. The handlers exist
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

    // Components of the form definition, bound by name.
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

    // Binds the components of the version's form definition, which the
    // version has laid into ClientArea(), and the handlers; then the design
    // state of the controls that the definition does not hold.
    void VinculaComponentes();

    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;

private:
    // A filter of the panel: its check box, the controls of its value, its
    // search button and its name label (where it has them).
    struct Filtro {
        QCheckBox* marca;
        std::vector<QWidget*> valores;
        ui::TSpeedButton* botao;
        QLabel* nome;
    };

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
