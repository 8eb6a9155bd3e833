#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// What the shipping report's filter panel holds when a report is asked for: the
// window fills it from its controls, the command line from its options, and the
// query assembly turns it into the statement that runs.
struct ShippingPanelState {
    enum class Version { V1 = 1, V2 = 2 };
    enum class PrintType { Analitico = 0, Sintetico = 1 };

    struct CodeFilter {
        bool ticked = false;
        double value = 0; // 0: no code
    };
    struct TextFilter {
        bool ticked = false;
        QString text;
    };
    struct ProductionOrderFilter {
        bool ticked = false;
        double value = 0;
        QString text =
            QStringLiteral("0"); // the field's text as typed: the condition depends on it
    };
    struct DateRange {
        bool ticked = false;
        QDate start;
        QDate end;
    };
    struct DateTimeRange {
        bool ticked = false;
        QDateTime start;
        QDateTime end;
    };

    Version version = Version::V1;
    // The order-entry filter mode of the chosen company: "R" is region mode,
    // anything else team mode.
    QString filtroDigitacaoPedido = QStringLiteral("R");
    // The company picker's key, and the code of the company list's current row
    // (they differ only when the key is not a row of the list).
    double pickerCompany = 0;
    double listCompany = 0;
    // RAZAO_SOCIAL of the company list's current row, as the list shows it.
    QString empresa;

    CodeFilter regiao;                   // cbRegiao / nEdit6: region or team by mode
    CodeFilter romaneio;                 // cbRomaneio / nEdit1
    CodeFilter pedido;                   // cbPedido / nEdit2
    CodeFilter agente;                   // cbAgente / nEdit5
    CodeFilter cliente;                  // cbCliente / nEdit4
    CodeFilter produto;                  // cbProduto / nEdit3
    TextFilter linhas;                   // cbLinhas / sEdit1: line codes separated by commas
    TextFilter caixa;                    // cbCaixa / sEdit4
    ProductionOrderFilter ordemProducao; // cbOp / nEdit7
    DateRange producao;                  // cbProducao / AdrockDateTimeEdit1..2
    DateRange embalagem;                 // CbEtiqueta / cxDateEtiquetaInicial..Final
    DateTimeRange movimento;             // cbMovimento / AdrockDateTimeEdit3..4
    DateRange faturamento;               // cbFaturamento / AdrockDateTimeEdit5..6
    TextFilter unidadeFabril;            // cbUnidadeFabril / sEdit2

    // The name labels beside the code fields, as their lookups filled them
    // (the printed filter summary shows them).
    struct NameLabels {
        QString regiao;        // Label10
        QString romaneio;      // Label1
        QString pedido;        // Label2
        QString agente;        // Label8
        QString cliente;       // Label6
        QString produto;       // Label3
        QString ordemProducao; // Label12
    };
    NameLabels nomes;

    bool imprimirObservacao = false;            // CheckBox1
    bool codRastreabilidade = false;            // cbCodRastreabilidade
    PrintType printType = PrintType::Analitico; // rgTipoImpressaoNovo
    int quebra = 0;                             // rdgQuebra: 0 by line, 1 by order
    QString nomeRelatorio;                      // EdtNomeRelatorio
    int colunaProducao = 0; // cxColuna (version 1): 0 "Desossa/Embalagem", 1 "Data Produção"

    bool TeamMode() const { return filtroDigitacaoPedido != QLatin1String("R"); }
    bool Sintetico() const { return printType == PrintType::Sintetico; }
};
