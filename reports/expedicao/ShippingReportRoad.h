#pragma once

#include "ShippingStatements.h"

#include <QString>
#include <optional>

namespace db {
class TQuery;
}

// The road of one shipping report, from a filled panel to its open datasets.
// The window's print handler and the command line both run it, the window
// filling the panel state from its controls and the command line from its
// options, so the two cannot drift apart:
//
//   ShippingPanelState state = ...;
//   ShippingReportRoad::Result r = ShippingReportRoad::Run(state, Q_Expedicao, Q_ResumoAbate);
//   switch (r.outcome) {
//   case Outcome::Refused: show r.refusal (message, focus), stop
//   case Outcome::Empty:   show MensagemRelatorioVazio(state.version), stop
//   case Outcome::Ready:   print or preview the layout of state's print type
//   }
//
// Steps, in order: the print-type choice (for the synthetic report the box
// filter is unticked: it does not exist there); the panel checks, which see
// the panel after that choice, so a box number alone does not pass as a filter
// of a report that drops it; version 1's shipped-items check when a packing
// list or an order is given; the assembly; opening the main statement; the
// slaughter-lot summary when the main statement has rows.
namespace ShippingReportRoad {

enum class Outcome { Refused, Empty, Ready };

struct Result {
    Outcome outcome = Outcome::Refused;
    std::optional<PanelRefusal> refusal; // set for Refused
    PrintTypeChoice choice;              // the holder and layout the state selected
};

// The checks only (print-type choice applied to `state` first): the refusal to
// show, or nothing when the report may be built.
std::optional<PanelRefusal> Verifica(ShippingPanelState& state);

// The whole road. `state` is changed as the print-type choice changes the
// panel. Database failures propagate (EDatabaseError); a run that fails after
// the checks leaves Q_Expedicao closed with the new statement.
Result Run(ShippingPanelState& state, db::TQuery& Q_Expedicao, db::TQuery& Q_ResumoAbate);

} // namespace ShippingReportRoad

// The message for a report without rows, as each version words it.
QString MensagemRelatorioVazio(ShippingPanelState::Version version);

// The code fields of the panel that show a name beside them.
enum class ShippingCodeField { Romaneio, Pedido, Produto, Cliente, Agente, Regiao, OrdemProducao };

// The text of a code field's name label for `value`, as leaving the field
// shows it: the looked-up name, empty when nothing is found, and for 0 the
// field's own text ("<Todas>" for the region or team, one blank for the
// production order, else empty). The state gives the mode, the version and,
// for version 2's packing list, the region or team code.
QString NomeDoCodigo(ShippingCodeField field, const ShippingPanelState& state, double value);

// Every ticked code filter's name label filled as leaving its field would
// fill it (the command line's stand-in for the window's labels).
void PreencheNomes(ShippingPanelState& state);
