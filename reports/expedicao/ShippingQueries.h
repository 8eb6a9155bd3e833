#pragma once

#include "ShippingStatements.h"

namespace db {
class TQuery;
}

// The shipping report's work on the shared connection ("Data_Base").

// Puts an assembled statement into a query: closes it, replaces its SQL and
// sets every parameter with its type and value.
void ApplyStatement(const AssembledStatement& statement, db::TQuery& query);

// Rebuilds the slaughter-lot summary for the panel and opens it.
void CarregaResumoAbate(db::TQuery& Q_ResumoAbate, const ShippingPanelState& state);

// Whether the packing list and order (0: any) have shipped boxes, directly or
// through the order's invoice.
bool ExistemItensExpedidos(double romaneio, double pedido);

// The shipped-items check: returns when there are shipped boxes, else shows
// its message and ends the calling handler with the silent abort.
void VerificaItensExpedidos(double romaneio, double pedido);

// The message of the shipped-items check.
QString MensagemSemItensExpedidos();

// The company's order-entry filter mode: its parameter row's value, "R" when
// it has none.
QString CarregaFiltroDigitacaoPedido(double codigoEmpresa);

// RAZAO_SOCIAL of the company's row in the company list (Q_Empresa), as the
// panel's list shows it; empty when the user may not see the company.
QString RazaoSocialNaLista(ShippingPanelState::Version version, double codigoEmpresa);

// "(Pedido: n) notes" and CR LF for every order of the packing list, orders
// ascending, whatever their company; empty without orders.
QString ObservacoesPedidosRomaneio(double romaneio);
