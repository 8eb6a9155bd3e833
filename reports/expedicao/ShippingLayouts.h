#pragma once

#include "ShippingPanelState.h"
#include "ShippingStatements.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace db {
class TQuery;
}
namespace report {
class Report;
}

// A detail column of a layout as it prints now: its heading, its field and
// how the field prints.
struct ShippingColumn {
    // DateText: a date the statement writes as text, "27/03/2024".
    enum class Kind { Plain, Weight, Date, DateText };
    QString heading;
    QString field;
    Kind kind = Kind::Plain;
};

// The two printed layouts of a shipping report window: the analytic report
// ppAnalitico (one line per shipped box, grouped by order, product line,
// product and production date) and the synthetic report ppSintetico (one line
// per summed row, grouped by the break and by product), each ending with the
// slaughter-lot summary. One object per window: it holds both reports, their
// pipelines over the window's two datasets and the logo, loaded once.
//
// A run, as the window's print handler and the command line both make it:
//
//   ShippingLayouts layouts(state.version, Q_Expedicao, Q_ResumoAbate);
//   ShippingReportRoad::Result r = ShippingReportRoad::Run(state, Q_Expedicao, Q_ResumoAbate);
//   if (r.outcome == ShippingReportRoad::Outcome::Ready) {
//       layouts.AplicaChaves(state);                 // the panel of this run
//       report::Report& rep = layouts.Report(r.choice.layout);
//       rep.PrintToDevice(device);                   // or TF_Preview::Execute(&rep)
//   }
//
// Every run re-derives every switch from the panel it is given (captions,
// fields, visibility, heights); only the logo is kept from the first run.
class ShippingLayouts {
public:
    ShippingLayouts(ShippingPanelState::Version version, db::TQuery& Q_Expedicao,
                    db::TQuery& Q_ResumoAbate);
    ~ShippingLayouts();
    ShippingLayouts(const ShippingLayouts&) = delete;
    ShippingLayouts& operator=(const ShippingLayouts&) = delete;

    ShippingPanelState::Version Versao() const;
    report::Report& ppAnalitico();
    report::Report& ppSintetico();
    // The layout the print-type choice selected.
    report::Report& Report(ShippingLayout layout);

    // The print handler's layout switches, in their order, for the panel of a
    // run: the packing-list notes region hidden; the third column headed and
    // filled by traceability code or validity; for the synthetic type the
    // notes region (ObservacoesPedidosRomaneio, which queries) and the order
    // block of the page header. The panel is kept for the band handlers of the
    // run (page headers print it). Version 1 also takes the production-date
    // heading from the panel (cxColunaPropertiesChange).
    void AplicaChaves(const ShippingPanelState& state);

    // What a run hands to its output, the window's preview or printer as the
    // command line's file: the switches of the panel applied, the layout the
    // print-type choice selected.
    report::Report& Prepara(const ShippingPanelState& state, ShippingLayout layout) {
        AplicaChaves(state);
        return Report(layout);
    }

    // Version 1's production-date headings: 1 "Data Produção", 0
    // "Desossa/Embalagem". Version 2's headings are fixed.
    void cxColunaPropertiesChange(int coluna);

    // The detail columns of a layout as the last AplicaChaves set them, left
    // to right: only those the version prints, under their printed headings
    // (a column without its own heading takes the one it prints under).
    std::vector<ShippingColumn> Colunas(ShippingLayout layout);
    // The slaughter-lot summary's columns under their printed headings.
    static std::vector<ShippingColumn> ColunasResumoAbate();
    // The page header's filter summary for the panel of the last AplicaChaves:
    // caption and value, left column first, as the header prints them (a date
    // range as one text, "01/03/2024 a 31/03/2024").
    std::vector<std::pair<QString, QString>> ResumoDoFiltro(ShippingLayout layout) const;

    // The panel the band handlers read: the one the last AplicaChaves got.
    const ShippingPanelState& Painel() const;

    // Band handlers, bound in the layouts.
    void ppAnaliticoBeforePrint();        // analytic run start
    void ppHeaderBand1BeforePrint();      // analytic page header
    void ppGroupHeaderBand1BeforePrint(); // analytic order header
    void ppSinteticoBeforePrint();        // synthetic run start
    void ppHeaderBand2BeforePrint();      // synthetic page header

private:
    struct Private;
    std::unique_ptr<Private> d;
};
