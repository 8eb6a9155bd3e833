#pragma once

#include "forms/C_Form5.h"

#include <QString>
#include <memory>

class QFrame;
class QLabel;

namespace db {
class TDataSource;
class TQuery;
} // namespace db

namespace report {
class DBPipeline;
class Label;
class Report;
} // namespace report

namespace ui {
class TGridView;
class TSpeedButton;
} // namespace ui

// The list of accounting inconsistencies that a failed online accounting step
// left on the server, with a printable report of it. The error presenter
// creates it for one failure and releases it afterwards; its list opens as soon
// as the window is created (a list that fails to open fails the creation).
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // The current company's name and the period ("dd/mm/yyyy a dd/mm/yyyy",
    // the server's day twice), for the report's header.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // Components.
    QFrame* ToolButton1;
    ui::TSpeedButton* B_Imprime;
    db::TQuery* Q_Inconsistencia;
    db::TDataSource* DS_Inconsistencia;
    ui::TGridView* cxGrid1;
    QLabel* cxGrid1Footer; // the count under the company column, "Total:n"
    report::Report* Relatorio;
    report::DBPipeline* Q_Relatorio;
    report::Label* pplbEmpresa;
    report::Label* pplbPeriodo;

    // The footer's count: rows whose company is not null.
    int TotalEmpresas() const { return total_; }

    // Handlers bound by the window's definition.
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void RelatorioBeforePrint();

protected:
    void FormCreate() override;

private:
    void buildGrid();
    void buildReport();
    void applyColumns();
    void updateTotal();

    std::unique_ptr<report::DBPipeline> pipeline_;
    int total_ = 0;
};
