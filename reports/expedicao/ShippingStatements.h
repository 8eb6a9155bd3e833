#pragma once

#include "ShippingPanelState.h"
#include "db/Types.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// The shipping report's statements and their assembly. The stored statements
// (the statement holders) are data files under sql/v1 and sql/v2, one per
// holder; the functions here turn a panel state into the statement that runs.

enum class ShippingLayout { Analitico, Sintetico };

// Lines of a stored statement of a window version, e.g. ("Q_ExpedicaoAnalitico").
// Throws Exception for an unknown name.
QStringList ShippingHolderLines(ShippingPanelState::Version version, const QString& holder);
// Lines of a statement both versions share (sql/<name>.sql), e.g.
// "CarregaFiltroDigitacaoPedido".
QStringList ShippingStatementLines(const QString& name);

struct ShippingParam {
    QString name;
    db::FieldType type;
    QVariant value;
};

// A statement ready to run: its lines and its parameters with their final values,
// in the order they were first set.
struct AssembledStatement {
    QString holder;
    ShippingLayout layout = ShippingLayout::Analitico;
    QStringList lines;
    std::vector<ShippingParam> params;

    // Sets a parameter; setting a name again replaces its type and value.
    void Set(const QString& name, db::FieldType type, const QVariant& value);
    const ShippingParam* Find(const QString& name) const;

private:
    // Positions in params by case-folded name: a product-line list can bring
    // thousands of parameters.
    QHash<QString, std::size_t> index_;
};

// The print-type choice: which holder and layout the print type, the company's
// mode and the traceability option select. For the synthetic type the box
// filter does not exist: it is unticked and its text emptied.
struct PrintTypeChoice {
    QString holder;
    ShippingLayout layout;
};
PrintTypeChoice EscolheTipoImpressao(ShippingPanelState& state);

// A check that refuses the panel before anything is queried: the message to
// show, the control that gets the focus (none when empty) and whether the
// message is an error (error icon) or a plain notice.
struct PanelRefusal {
    QString message;
    QString focus;
    bool error = false;
};
// The panel checks in their order, then the product-line list.
std::optional<PanelRefusal> VerificaPainel(const ShippingPanelState& state);

// The product-line codes of the "Linhas" text, or the refusal naming the entry
// that is not a whole number (an empty list is refused too).
struct LineCodes {
    std::vector<qint64> codes;
    std::optional<PanelRefusal> refusal;
};
LineCodes LeCodigosLinhas(const QString& text);

// Whether the production-order condition applies: the field's text sorts after
// "0" in an ordinal comparison.
bool CondicaoOrdemProducao(const ShippingPanelState& state);

// The main statement: the chosen holder, one line and its parameters per ticked
// filter, the company, the tail of the version and print type, the break.
// Applies the print-type choice to its copy of the state first.
AssembledStatement AssembleShippingStatement(ShippingPanelState state);

// The slaughter-lot summary for the same panel (after the same print-type choice).
AssembledStatement AssembleSlaughterSummary(ShippingPanelState state);

// The order-detail columns that replace the marker "/*DETALHES*/".
QString OrderDetailColumns(ShippingPanelState::Version version);

// "01/03/2024"-style text of a date, as the version-1 production-date line
// writes it into the statement.
QString ProductionDateLiteral(const QDate& date);
