#include "ShippingPickLists.h"

#include "ShippingStatements.h"
#include "core/Exception.h"
#include "db/SqlParams.h"

#include <algorithm>
#include <iterator>

namespace {

using Version = ShippingPanelState::Version;

// What each search button opens: its statement, the field it fills and the
// dialog's preselected search column and comparison (1 "Iniciado",
// 2 "Finalizado", 3 "Contendo").
struct PickButton {
    const char* handler;
    const char* target;
    int defaultOperator;
    int defaultField;
    bool focusTarget;
    bool byMode; // one statement per mode
};

PickButton pickButton(ShippingCodeField field) {
    switch (field) {
    case ShippingCodeField::Romaneio:
        return {"B_RomaneioClick", "nEdit1", 1, 3, false, true};
    case ShippingCodeField::Pedido:
        return {"B_PedidoClick", "nEdit2", 1, 3, false, true};
    case ShippingCodeField::Produto:
        return {"B_ProdutoClick", "nEdit3", 1, 2, false, true};
    case ShippingCodeField::Cliente:
        return {"B_ClienteClick", "nEdit4", 3, 2, false, true};
    case ShippingCodeField::Agente:
        return {"B_AgenteClick", "nEdit5", 3, 2, false, true};
    case ShippingCodeField::Regiao:
        return {"B_RegiaoClick", "nEdit6", 2, 2, true, true};
    case ShippingCodeField::OrdemProducao:
        return {"b_OpClick", "nEdit7", 3, 2, true, false};
    }
    throw Exception(QStringLiteral("Campo de código sem pesquisa: %1").arg(int(field)));
}

QString statementName(ShippingCodeField field, bool teamMode, bool allRegions) {
    const PickButton button = pickButton(field);
    QString name = QStringLiteral("lookups/") + QLatin1String(button.handler);
    if (!button.byMode)
        return name;
    if (teamMode)
        return name + QStringLiteral("_Equipe");
    if (field == ShippingCodeField::Regiao && allRegions)
        return name + QStringLiteral("_RegiaoTodas");
    return name + QStringLiteral("_Regiao");
}

// Keeps the lines of the version (untagged lines and those tagged with it),
// without their tag.
QStringList linesOfVersion(const QStringList& lines, Version version) {
    const QString mine =
        version == Version::V1 ? QStringLiteral("/*V1*/") : QStringLiteral("/*V2*/");
    const QString other =
        version == Version::V1 ? QStringLiteral("/*V2*/") : QStringLiteral("/*V1*/");
    QStringList kept;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.endsWith(other))
            continue;
        if (trimmed.endsWith(mine)) {
            QString untagged = line;
            untagged.truncate(untagged.lastIndexOf(mine));
            while (untagged.endsWith(QLatin1Char(' ')))
                untagged.chop(1);
            kept << untagged;
            continue;
        }
        kept << line;
    }
    return kept;
}

// The panel's values for the statement's parameters, each bound once.
TPesquisaParams paramsFor(const QString& sql, const ShippingPanelState& state) {
    const std::pair<const char*, double> values[] = {
        {"EMPRESA", state.listCompany}, {"REGIAO", state.regiao.value},
        {"EQUIPE", state.regiao.value}, {"ROMANEIO", state.romaneio.value},
        {"PEDIDO", state.pedido.value}, {"AGENTE", state.agente.value},
    };
    TPesquisaParams params;
    for (const db::SqlParamRef& ref : db::FindSqlParams(sql)) {
        const bool bound = std::any_of(params.begin(), params.end(), [&](const TPesquisaParam& p) {
            return p.Name.compare(ref.name, Qt::CaseInsensitive) == 0;
        });
        if (bound)
            continue;
        const auto* value = std::find_if(std::begin(values), std::end(values), [&](const auto& v) {
            return ref.name.compare(QLatin1String(v.first), Qt::CaseInsensitive) == 0;
        });
        if (value == std::end(values))
            throw Exception(QStringLiteral("Pesquisa: o parâmetro :%1 não é um código do painel.")
                                .arg(ref.name));
        params.append({ref.name, QVariant(value->second)});
    }
    return params;
}

} // namespace

bool VisualizaTodasRegioes(const QVariant& visualizarRegioes) {
    if (visualizarRegioes.isNull())
        return false;
    bool ok = false;
    const double flag = visualizarRegioes.toDouble(&ok);
    return ok && flag == 1;
}

QStringList ShippingPickListLines(ShippingCodeField field, bool teamMode, bool allRegions,
                                  Version version) {
    return linesOfVersion(ShippingStatementLines(statementName(field, teamMode, allRegions)),
                          version);
}

ShippingPickList MontaPesquisa(ShippingCodeField field, const ShippingPanelState& state,
                               const QVariant& visualizarRegioes) {
    const PickButton button = pickButton(field);
    const bool allRegions = VisualizaTodasRegioes(visualizarRegioes);
    ShippingPickList list;
    list.field = field;
    list.statement = statementName(field, state.TeamMode(), allRegions);
    list.target = QLatin1String(button.target);
    list.focusTarget = button.focusTarget;
    list.sql = ShippingPickListLines(field, state.TeamMode(), allRegions, state.version)
                   .join(QLatin1Char('\n'));
    list.params = paramsFor(list.sql, state);
    list.resultField = 1;
    list.defaultField = button.defaultField;
    list.defaultOperator = button.defaultOperator;
    list.style = pgWordSearch;
    return list;
}

std::optional<double> AbrePesquisa(const ShippingPickList& list, TF_PesquisaGlobal5* dialog) {
    if (!dialog)
        throw Exception(QStringLiteral("Pesquisa: o módulo não tem a janela de pesquisa."));
    const QVariant picked =
        dialog->Open(list.sql, list.resultField, list.defaultField, list.defaultOperator,
                     list.style, list.orderField, list.params);
    if (picked.isNull())
        return std::nullopt;
    bool ok = false;
    const double code = picked.toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Pesquisa: o valor escolhido \"%1\" não é um código.")
                            .arg(picked.toString()));
    return code;
}
