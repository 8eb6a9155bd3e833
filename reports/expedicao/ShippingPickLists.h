#pragma once

#include "ShippingPanelState.h"
#include "ShippingReportRoad.h"
#include "lookup/C_PesquisaGlobal5.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The pick lists behind the search buttons (and F3) of the shipping report's
// code fields: which statement lists the candidates, narrowed by the other
// codes of the panel, the chosen company and the user's teams or regions, and
// how the shared search dialog is opened on it.
//
// The statements are data files under sql/lookups, one per list and mode,
// named after the button's handler (B_ClienteClick_Regiao.sql). A line ending
// in /*V1*/ or /*V2*/ belongs to that window version only; the tag is taken
// off the line that stays. The codes are bound parameters: :EMPRESA (the
// company of the company list's current row), :REGIAO or :EQUIPE (the
// region/team field, by mode), :ROMANEIO, :PEDIDO and :AGENTE, each a number,
// 0 meaning "any" through DECODE.
//
// A search handler of the window is then a few lines:
//
//   void TF_RExpedicao::B_ClienteClick(QObject*) {
//       const ShippingPickList list =
//           MontaPesquisa(ShippingCodeField::Cliente, <panel state>, <VISUALIZAR_REGIOES>);
//       if (const std::optional<double> code = AbrePesquisa(list)) {
//           nEdit4->SetValue(*code);
//           nEdit4Exit(nEdit4);
//       }
//   }
//
// (B_RegiaoClick and b_OpClick first put the focus on their field:
// list.focusTarget says so.) A failing statement raises out of AbrePesquisa
// before the dialog shows, so the field is left as it was and the failure
// reaches the application's error handling.

struct ShippingPickList {
    ShippingCodeField field = ShippingCodeField::Romaneio;
    QString statement;        // the data file, "lookups/B_ClienteClick_Regiao"
    QString target;           // the code field the picked code goes to, "nEdit4"
    bool focusTarget = false; // the handler puts the focus on the target first
    // The arguments of TF_PesquisaGlobal5::Open.
    QString sql;
    TPesquisaParams params;
    int resultField = 1;
    int defaultField = 1;
    int defaultOperator = 1;
    pgStyle style = pgWordSearch;
    QString orderField;
};

// Whether the user's VISUALIZAR_REGIOES (KORVU_RH.FUNCIONARIO) lets them see
// every sales region: only the value 1 does; 0, null or no row does not.
bool VisualizaTodasRegioes(const QVariant& visualizarRegioes);

// The pick list of a code field for the panel as it is now: the codes are read
// whether their filter is ticked or not (an unticked filter holds 0), the
// company is the company list's current row (listCompany), the mode and the
// version are the panel's. visualizarRegioes is the user's flag (see above);
// it only chooses between the two region lists.
ShippingPickList MontaPesquisa(ShippingCodeField field, const ShippingPanelState& state,
                               const QVariant& visualizarRegioes);

// The lines of a pick-list statement as it runs: the data file of the list for
// the mode (and, for the regions in region mode, the full or the user's list),
// with the lines of the other version taken out.
QStringList ShippingPickListLines(ShippingCodeField field, bool teamMode, bool allRegions,
                                  ShippingPanelState::Version version);

// Opens the search dialog (the module's shared instance unless another is
// given) on the list: the picked code, or nothing when the user cancels or
// confirms an empty list. Failures (the statement, the dialog) propagate.
std::optional<double> AbrePesquisa(const ShippingPickList& list,
                                   TF_PesquisaGlobal5* dialog = F_PesquisaGlobal5);
