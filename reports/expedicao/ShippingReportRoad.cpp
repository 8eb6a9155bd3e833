#include "ShippingReportRoad.h"

#include "ShippingQueries.h"
#include "data/QueryHelpers.h"
#include "db/Query.h"

#include <cmath>

namespace ShippingReportRoad {

std::optional<PanelRefusal> Verifica(ShippingPanelState& state) {
    EscolheTipoImpressao(state);
    if (std::optional<PanelRefusal> refusal = VerificaPainel(state))
        return refusal;
    if (state.version == ShippingPanelState::Version::V1 &&
        (state.romaneio.value != 0 || state.pedido.value != 0) &&
        !ExistemItensExpedidos(state.romaneio.value, state.pedido.value))
        return PanelRefusal{MensagemSemItensExpedidos(), QString(), true};
    return std::nullopt;
}

Result Run(ShippingPanelState& state, db::TQuery& Q_Expedicao, db::TQuery& Q_ResumoAbate) {
    Result result;
    result.refusal = Verifica(state);
    result.choice = EscolheTipoImpressao(state);
    if (result.refusal)
        return result;

    ApplyStatement(AssembleShippingStatement(state), Q_Expedicao);
    Q_Expedicao.Open();
    if (db::TField* peso = Q_Expedicao.FindField(QStringLiteral("PESO")))
        peso->SetDisplayFormat(QStringLiteral("0.000"));
    if (Q_Expedicao.IsEmpty()) {
        result.outcome = Outcome::Empty;
        return result;
    }
    CarregaResumoAbate(Q_ResumoAbate, state);
    result.outcome = Outcome::Ready;
    return result;
}

} // namespace ShippingReportRoad

QString MensagemRelatorioVazio(ShippingPanelState::Version version) {
    if (version == ShippingPanelState::Version::V1)
        return QStringLiteral(
            "Não há nada para Imprimir ou Usuário sem permissões!\rPor favor verifique se seu "
            "usuário pode visualizar todas as regiões de venda ou se tem permissão em pelo menos "
            "uma!");
    return QStringLiteral("Não há nada para Imprimir!!!");
}

namespace {

struct NameSource {
    const char* table;
    const char* column;
    const char* keyColumn;
    const char* extra;
    const char* whenZero;
};

NameSource nameSource(ShippingCodeField field, bool teamMode) {
    switch (field) {
    case ShippingCodeField::Romaneio:
        return {"KORVU_VEN.ROMANEIO", "PLACA_VEICULO ||' - ' || TO_DATE(DATA, 'DD/MM/YYYY')",
                "SEQUENCIAL_ROMANEIO", "", ""};
    case ShippingCodeField::Pedido:
        return {"KORVU_VEN.PEDIDO PED, KORVU_FIN.REGIAO_VENDA REG", "REG.NOME", "SEQUENCIAL_PEDIDO",
                "PED.SEQUENCIAL_REGIAO_VENDA = REG.SEQUENCIAL_REGIAO_VENDA", ""};
    case ShippingCodeField::Agente:
        return {"KORVU_VEN.PEDIDO PED, KORVU_FIN.REPRESENTANTE REP", "REP.RAZAO_SOCIAL",
                "REP.CODIGO_REPRESENTANTE", "PED.CODIGO_REPRESENTANTE = REP.CODIGO_REPRESENTANTE",
                ""};
    case ShippingCodeField::Cliente:
        return {"KORVU_VEN.PEDIDO PED, KORVU_FIN.CLIENTE CLI", "CLI.RAZAO_SOCIAL",
                "CLI.CODIGO_CLIENTE", "PED.CODIGO_CLIENTE = CLI.CODIGO_CLIENTE", ""};
    case ShippingCodeField::Produto:
        return {"KORVU_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", ""};
    case ShippingCodeField::Regiao:
        if (teamMode)
            return {"KORVU_VEN.EQUIPE_VENDA", "DESCRICAO", "ID_EQUIPE_VENDA", "", "<Todas>"};
        return {"KORVU_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA", "", "<Todas>"};
    case ShippingCodeField::OrdemProducao:
        return {"KORVU_PCP.TABELA_PCP", "DESCRICAO", "ID_TABELA_PCP", "", " "};
    }
    return {};
}

// A code as integer decimal text, for the one condition that carries a code
// in its text: the value comes from a numeric field without decimals, never
// from text the user typed.
QString codeText(double value) {
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

} // namespace

QString NomeDoCodigo(ShippingCodeField field, const ShippingPanelState& state, double value) {
    const NameSource source = nameSource(field, state.TeamMode());
    if (value == 0)
        return QString::fromLatin1(source.whenZero);
    QString extra = QString::fromLatin1(source.extra);
    // Version 2 names a packing list only when it belongs to the region or team
    // given beside it.
    if (field == ShippingCodeField::Romaneio && state.version == ShippingPanelState::Version::V2 &&
        state.regiao.value > 0)
        extra = QStringLiteral("SEQUENCIAL_REGIAO_VENDA = ") + codeText(state.regiao.value);
    return VarToStr(GetValorCampo(QString::fromLatin1(source.table),
                                  QString::fromUtf8(source.column),
                                  QString::fromLatin1(source.keyColumn), extra, value));
}

void PreencheNomes(ShippingPanelState& s) {
    ShippingPanelState::NameLabels& n = s.nomes;
    n.regiao = NomeDoCodigo(ShippingCodeField::Regiao, s, s.regiao.value);
    n.romaneio = NomeDoCodigo(ShippingCodeField::Romaneio, s, s.romaneio.value);
    n.pedido = NomeDoCodigo(ShippingCodeField::Pedido, s, s.pedido.value);
    n.agente = NomeDoCodigo(ShippingCodeField::Agente, s, s.agente.value);
    n.cliente = NomeDoCodigo(ShippingCodeField::Cliente, s, s.cliente.value);
    n.produto = NomeDoCodigo(ShippingCodeField::Produto, s, s.produto.value);
    n.ordemProducao = NomeDoCodigo(ShippingCodeField::OrdemProducao, s, s.ordemProducao.value);
}
