#include "ShippingStatements.h"

#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "data/QueryHelpers.h"
#include "db/Types.h"

#include <QFile>

// The statements live in this static library's resources; they are registered
// on first use whichever binary links it (the macro may not stand in a namespace).
static void initShippingResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(shipping_sql);
        return true;
    }();
    (void)done;
}

namespace {

using Version = ShippingPanelState::Version;
using db::FieldType;

QString versionFolder(Version version) {
    return version == Version::V1 ? QStringLiteral("v1") : QStringLiteral("v2");
}

void append(QStringList& lines, const QString& line) {
    lines.append(line);
}

// Grouped columns of the analytic tail; version 2 groups the production origin
// instead of the label time.
QStringList detailGroupColumns(Version version) {
    return {QStringLiteral("T.\"NUMERO_PEDIDO\""),
            QStringLiteral(",T.\"NUMERO_ROMANEIO\""),
            QStringLiteral(",T.\"DATA_PEDIDO\""),
            QStringLiteral(",T.\"DATA_FATURAMENTO\""),
            QStringLiteral(",T.\"RAZAO_CLIENTE\""),
            QStringLiteral(",T.\"CAIXA\""),
            QStringLiteral(",T.\"PRODUCAO\""),
            version == Version::V1 ? QStringLiteral(",T.\"HORA_PRODUCAO\"")
                                   : QStringLiteral(",T.\"PRODUCAO_ORIGEM\""),
            QStringLiteral(",T.\"COD_PRODUTO\""),
            QStringLiteral(",T.\"DESC_PRODUTO\""),
            QStringLiteral(",T.\"QTDE_LOTE\""),
            QStringLiteral(",T.\"CODIGO_LINHA\""),
            QStringLiteral(",T.\"DESCRICAO_LINHA\""),
            QStringLiteral(",T.\"Descrição_Agente\""),
            QStringLiteral(",T.Observacao"),
            QStringLiteral(",T.prateleira"),
            QStringLiteral(",T.RASTREABILIDADE"),
            QStringLiteral(",T.TIPO_CLASSIFICACAO"),
            QStringLiteral(",T.CODIGO_CLIENTE"),
            QStringLiteral(",T.CODIGO_MOTORISTA"),
            QStringLiteral(",T.MOTORISTA"),
            QStringLiteral(",T.PLACA"),
            QStringLiteral(",T.NUMERO_CONTAINER"),
            QStringLiteral(",T.CODIGO_AGENTE"),
            QStringLiteral(",T.QUANTIDADE"),
            QStringLiteral(",T.ID_TABELA_PCP"),
            QStringLiteral(",T.\"VALIDADE\""),
            QStringLiteral(",T.NOTA_SAIDA")};
}

void appendProductionOuterWhere(AssembledStatement& s, const ShippingPanelState& state) {
    if (!state.producao.ticked)
        return;
    append(s.lines,
           QStringLiteral("WHERE T.\"PRODUCAO_ORIGEM\" between :DT_PROD_INI and :DT_PROD_FIM"));
    s.Set(QStringLiteral("DT_PROD_INI"), FieldType::Date, state.producao.start);
    s.Set(QStringLiteral("DT_PROD_FIM"), FieldType::Date, state.producao.end);
}

void appendDetailTail(AssembledStatement& s, const ShippingPanelState& state) {
    const Version v = state.version;
    append(s.lines, QStringLiteral(") T"));
    if (v == Version::V2)
        appendProductionOuterWhere(s, state);
    append(s.lines, QStringLiteral("GROUP BY"));
    s.lines += detailGroupColumns(v);
    append(s.lines, QStringLiteral("ORDER BY T.\"NUMERO_PEDIDO\""));
    append(s.lines, QStringLiteral(", lpad(T.\"CODIGO_LINHA\",20,0)"));
    if (v == Version::V1) {
        append(s.lines, QStringLiteral(", TO_CHAR(T.\"COD_PRODUTO\" ,'999999')"));
        append(s.lines, QStringLiteral(", T.\"PRODUCAO\""));
        append(s.lines, QStringLiteral(", T.\"HORA_PRODUCAO\""));
    } else {
        append(s.lines, QStringLiteral(", to_date(T.\"PRODUCAO_ORIGEM\")"));
        append(s.lines, QStringLiteral(", TO_CHAR(T.\"COD_PRODUTO\" ,'999999')"));
    }
    if (state.codRastreabilidade)
        append(s.lines, QStringLiteral(", T.RASTREABILIDADE"));
}

void appendSummaryTail(AssembledStatement& s, const ShippingPanelState& state) {
    const bool trace = state.codRastreabilidade;
    const bool orderDetail = state.pedido.ticked;
    if (state.version == Version::V1) {
        s.lines += QStringList{
            QStringLiteral("GROUP BY DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.CODIGO_PRODUTO, "
                           "PRD_PED.CODIGO_PRODUTO)"),
            QStringLiteral(
                ", DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.DESCRICAO, PRD_PED.DESCRICAO)"),
            QStringLiteral(", CASE WHEN NVL(PRM.EXIBE_PROD_EXPEDICAO,0) = 1 THEN "
                           "LIN_EXP.CODIGO_LINHA ELSE LIN.CODIGO_LINHA END"),
            QStringLiteral(", CASE WHEN NVL(PRM.EXIBE_PROD_EXPEDICAO,0) = 1 THEN LIN_EXP.DESCRICAO "
                           "ELSE LIN.DESCRICAO END"),
            QStringLiteral(", LIN.CODIGO_LINHA"),
            QStringLiteral(", LIN.DESCRICAO"),
            QStringLiteral(", ROM.SEQUENCIAL_ROMANEIO"),
            QStringLiteral(", PED.SEQUENCIAL_PEDIDO"),
            QStringLiteral(", NVL(LE.DATA_IMPRESSA,IPL.DATA_PRODUCAO)"),
            QStringLiteral(", SUBSTR(LTRIM(PED.OBSERVACAO),1,100)"),
            QStringLiteral(", LE.DATA_VALIDADE"),
            QStringLiteral(", NOTA_SAIDA")};
        if (trace)
            s.lines += QStringList{QStringLiteral(", ITPCP.RASTREABILIDADE"),
                                   QStringLiteral(", CCO.RASTREABILIDADE"),
                                   QStringLiteral(", LE.DATA_ABATE")};
        if (orderDetail)
            s.lines += QStringList{QStringLiteral(", CLI.CODIGO_CLIENTE"),
                                   QStringLiteral(", CLI.RAZAO_SOCIAL"),
                                   QStringLiteral(", FUN.CODIGO_FUNCIONARIO"),
                                   QStringLiteral(", FUN.NOME"),
                                   QStringLiteral(", REP.CODIGO_REPRESENTANTE"),
                                   QStringLiteral(", REP.RAZAO_SOCIAL"),
                                   QStringLiteral(", ROM.PLACA_VEICULO"),
                                   QStringLiteral(", NVL(ROM.NUMERO_CONTAINER,'-')")};
        s.lines +=
            QStringList{QStringLiteral("ORDER BY  QUEBRA_REL"),
                        QStringLiteral(", TO_CHAR(DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, "
                                       "PRD_EXP.CODIGO_PRODUTO, PRD_PED.CODIGO_PRODUTO),'999999')"),
                        QStringLiteral(", NVL(LE.DATA_IMPRESSA,IPL.DATA_PRODUCAO)")};
        if (trace)
            s.lines += QStringList{QStringLiteral(", ITPCP.RASTREABILIDADE"),
                                   QStringLiteral(", CCO.RASTREABILIDADE")};
        return;
    }
    append(s.lines, QStringLiteral(") T"));
    appendProductionOuterWhere(s, state);
    s.lines += QStringList{QStringLiteral("GROUP BY T.\"COD_PRODUTO\""),
                           QStringLiteral(",T.\"DESC_PRODUTO\""),
                           QStringLiteral(",T.\"CODIGO_LINHA\""),
                           QStringLiteral(",T.\"DESCRICAO_LINHA\""),
                           QStringLiteral(",T.\"PRODUCAO_ORIGEM\""),
                           QStringLiteral(",T.\"PRODUCAO\""),
                           QStringLiteral(",T.\"RASTREABILIDADE\""),
                           QStringLiteral(",T.NUMERO_ROMANEIO"),
                           QStringLiteral(",T.NUMERO_PEDIDO"),
                           QStringLiteral(",T.OBSERVACAO"),
                           QStringLiteral(",T.\"VALIDADE\""),
                           QStringLiteral(",T.QUEBRA_REL"),
                           QStringLiteral(",T.NOTA_SAIDA")};
    if (orderDetail)
        s.lines += QStringList{
            QStringLiteral(", T.CODIGO_CLIENTE"), QStringLiteral(", T.RAZAO_CLIENTE"),
            QStringLiteral(", T.MOTORISTA"),      QStringLiteral(", T.CODIGO_MOTORISTA"),
            QStringLiteral(", T.CODIGO_AGENTE"),  QStringLiteral(", T.\"DESCRIÇÃO_AGENTE\""),
            QStringLiteral(", T.PLACA"),          QStringLiteral(", T.NUMERO_CONTAINER")};
    s.lines += QStringList{QStringLiteral("ORDER BY  T.QUEBRA_REL"),
                           QStringLiteral(", TO_CHAR(T.\"COD_PRODUTO\" ,'999999')"),
                           QStringLiteral(", to_date(T.\"PRODUCAO_ORIGEM\")")};
    if (trace)
        append(s.lines, QStringLiteral(", T.RASTREABILIDADE"));
}

// The product-line condition on a column, one numeric parameter per code.
// An IN list takes at most 1,000 expressions on the server: longer lists are
// split into several lists joined by OR.
void appendLines(AssembledStatement& s, const QString& column, const std::vector<qint64>& codes) {
    constexpr std::size_t kInListLimit = 1000;
    QStringList lists;
    QString names;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const QString name = QStringLiteral("LINHA%1").arg(i + 1);
        if (i % kInListLimit != 0)
            names += QStringLiteral(", ");
        names += QLatin1Char(':') + name;
        s.Set(name, FieldType::Float, double(codes[i]));
        if ((i + 1) % kInListLimit == 0 || i + 1 == codes.size()) {
            lists << QStringLiteral("%1 IN (%2)").arg(column, names);
            names.clear();
        }
    }
    if (lists.size() == 1)
        append(s.lines, QStringLiteral("AND ") + lists.front());
    else
        append(s.lines, QStringLiteral("AND (%1)").arg(lists.join(QStringLiteral(" OR "))));
}

std::vector<qint64> lineCodesOrThrow(const ShippingPanelState& state) {
    LineCodes parsed = LeCodigosLinhas(state.linhas.text);
    if (parsed.refusal)
        throw Exception(parsed.refusal->message);
    return parsed.codes;
}

QString productionDateLine(const QString& column, const ShippingPanelState& state) {
    return QStringLiteral(
               "AND %1 between TO_DATE('%2', 'DD/MM/YYYY') AND TO_DATE('%3', 'DD/MM/YYYY')")
        .arg(column, ProductionDateLiteral(state.producao.start),
             ProductionDateLiteral(state.producao.end));
}

// Bound as a wall-clock time: a local midnight that daylight saving skips
// (2018-11-04 in America/Sao_Paulo) would not be a valid local QDateTime.
QDateTime midnight(const QDate& d) {
    return db::WallClock(d);
}

// The columns the filters' conditions read: the joined tables of the report
// statements, or the slaughter-lot view.
struct FilterColumns {
    const char* team;
    const char* region;
    const char* packingList;
    const char* order;
    const char* agent;
    const char* customer;
    const char* product;
    const char* line;
    const char* box;
    const char* printedDate;    // version 1's production dates
    const char* productionDate; // version 2's; null where they go to the tail instead
    const char* labelDate;
    const char* movement;
    const char* invoicing;
    const char* productionOrder;
};

constexpr FilterColumns kStatementColumns{
    "PED.ID_EQUIPE_VENDA",
    "PED.SEQUENCIAL_REGIAO_VENDA",
    "PED.SEQUENCIAL_ROMANEIO",
    "PED.SEQUENCIAL_PEDIDO",
    "rep.codigo_representante",
    "CLI.CODIGO_CLIENTE",
    "DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.CODIGO_PRODUTO, PRD_PED.CODIGO_PRODUTO)",
    "LIN.CODIGO_LINHA",
    "IPL.NUMERO_CAIXA",
    "LE.DATA_IMPRESSA",
    nullptr,
    "LE.DATA_ETIQUETA",
    "IPL.DATA_MOVIMENTACAO",
    "PED.DATA_FATURAMENTO",
    "ITPCP.ID_TABELA_PCP"};

constexpr FilterColumns kSlaughterViewColumns{"V.ID_EQUIPE_VENDA",      "V.SEQUENCIAL_REGIAO_VENDA",
                                              "V.SEQUENCIAL_ROMANEIO",  "V.SEQUENCIAL_PEDIDO",
                                              "V.codigo_representante", "V.CODIGO_CLIENTE",
                                              "V.CODIGO_PRODUTO",       "V.CODIGO_LINHA",
                                              "V.NUMERO_CAIXA",         "V.DATA_IMPRESSA",
                                              "V.DATA_PRODUCAO",        "V.DATA_ETIQUETA",
                                              "V.DATA_MOVIMENTACAO",    "V.DATA_FATURAMENTO",
                                              "V.ID_TABELA_PCP"};

// "AND column = :param" with the code bound, when the filter is ticked.
void codeCondition(AssembledStatement& s, const ShippingPanelState::CodeFilter& filter,
                   const char* column, const QString& param) {
    if (!filter.ticked)
        return;
    append(s.lines, QStringLiteral("AND %1 = :%2").arg(QLatin1String(column), param));
    s.Set(param, FieldType::Float, filter.value);
}

// "AND column between :from and :to<end>" with both ends bound.
void rangeCondition(AssembledStatement& s, const char* column, const QString& from,
                    const QString& to, const char* end, FieldType type, const QVariant& start,
                    const QVariant& finish) {
    append(s.lines, QStringLiteral("AND %1 between :%2 and :%3%4")
                        .arg(QLatin1String(column), from, to, QLatin1String(end)));
    s.Set(from, type, start);
    s.Set(to, type, finish);
}

// One condition line and its parameters per ticked filter, in the panel's order.
void appendFilters(AssembledStatement& s, const ShippingPanelState& state, const FilterColumns& c) {
    if (state.TeamMode())
        codeCondition(s, state.regiao, c.team, QStringLiteral("ID_EQUIPE_VENDA"));
    else
        codeCondition(s, state.regiao, c.region, QStringLiteral("SEQUENCIAL_REGIAO_VENDA"));
    codeCondition(s, state.romaneio, c.packingList, QStringLiteral("SEQ_ROM"));
    codeCondition(s, state.pedido, c.order, QStringLiteral("SEQ_PED"));
    codeCondition(s, state.agente, c.agent, QStringLiteral("cod_rep"));
    codeCondition(s, state.cliente, c.customer, QStringLiteral("COD_CLI"));
    codeCondition(s, state.produto, c.product, QStringLiteral("COD_PROD"));
    if (state.linhas.ticked)
        appendLines(s, QLatin1String(c.line), lineCodesOrThrow(state));
    if (state.caixa.ticked) {
        append(s.lines, QStringLiteral("AND %1 = :CAIXA").arg(QLatin1String(c.box)));
        s.Set(QStringLiteral("CAIXA"), FieldType::String, state.caixa.text);
    }
    if (state.producao.ticked) {
        if (state.version == Version::V1)
            append(s.lines, productionDateLine(QLatin1String(c.printedDate), state));
        else if (c.productionDate)
            rangeCondition(s, c.productionDate, QStringLiteral("DT_PROD_INI"),
                           QStringLiteral("DT_PROD_FIM"), "", FieldType::Date, state.producao.start,
                           state.producao.end);
    }
    if (state.embalagem.ticked)
        rangeCondition(s, c.labelDate, QStringLiteral("DT_ETQ_INI"), QStringLiteral("DT_ETQ_FIM"),
                       " + 0.99999", FieldType::Date, state.embalagem.start, state.embalagem.end);
    if (state.movimento.ticked)
        rangeCondition(s, c.movement, QStringLiteral("DT_MOVIM_INI"),
                       QStringLiteral("DT_MOVIM_FIM"), "", FieldType::DateTime,
                       state.movimento.start, state.movimento.end);
    if (state.faturamento.ticked)
        rangeCondition(s, c.invoicing, QStringLiteral("DT_FATURA_INI"),
                       QStringLiteral("DT_FATURA_FIM"), "", FieldType::DateTime,
                       midnight(state.faturamento.start), midnight(state.faturamento.end));
    if (state.unidadeFabril.ticked) {
        append(s.lines, QStringLiteral("AND SUBSTR(%1,(LENGTH(%1) - 2), 3) = :UNID_FABRIL")
                            .arg(QLatin1String(c.box)));
        s.Set(QStringLiteral("UNID_FABRIL"), FieldType::String, state.unidadeFabril.text);
    }
    if (CondicaoOrdemProducao(state)) {
        append(s.lines, QStringLiteral("AND %1 = DECODE(:ID_TABELA_PCP,0, %1,:ID_TABELA_PCP)")
                            .arg(QLatin1String(c.productionOrder)));
        s.Set(QStringLiteral("ID_TABELA_PCP"), FieldType::Float, state.ordemProducao.value);
    }
}

} // namespace

void AssembledStatement::Set(const QString& name, db::FieldType type, const QVariant& value) {
    const QString key = name.toCaseFolded();
    if (const auto it = index_.constFind(key);
        it != index_.constEnd() && *it < params.size() && params[*it].name.toCaseFolded() == key) {
        params[*it].type = type;
        params[*it].value = value;
        return;
    }
    index_.insert(key, params.size());
    params.push_back({name, type, value});
}

const ShippingParam* AssembledStatement::Find(const QString& name) const {
    const QString key = name.toCaseFolded();
    if (const auto it = index_.constFind(key);
        it != index_.constEnd() && *it < params.size() && params[*it].name.toCaseFolded() == key)
        return &params[*it];
    // Parameters put in params directly, not through Set.
    for (const ShippingParam& p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

namespace {

QStringList resourceLines(const QString& path, const QString& name) {
    initShippingResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Consulta desconhecida: %1").arg(name));
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace

QStringList ShippingHolderLines(Version version, const QString& holder) {
    return resourceLines(
        QStringLiteral(":/shipping/sql/%1/%2.sql").arg(versionFolder(version), holder), holder);
}

QStringList ShippingStatementLines(const QString& name) {
    return resourceLines(QStringLiteral(":/shipping/sql/%1.sql").arg(name), name);
}

QString OrderDetailColumns(Version version) {
    if (version == Version::V1)
        return QStringLiteral(
            ", CLI.CODIGO_CLIENTE , CLI.RAZAO_SOCIAL RAZAO_CLIENTE , FUN.CODIGO_FUNCIONARIO "
            "CODIGO_MOTORISTA , "
            "FUN.NOME MOTORISTA , REP.CODIGO_REPRESENTANTE CODIGO_AGENTE , REP.RAZAO_SOCIAL "
            "\"DESCRIÇÃO_AGENTE\" , "
            "ROM.PLACA_VEICULO PLACA , NVL(ROM.NUMERO_CONTAINER,'-') NUMERO_CONTAINER");
    return QStringLiteral(
        ", T.CODIGO_CLIENTE , T.RAZAO_CLIENTE , T.CODIGO_MOTORISTA , T.MOTORISTA , "
        "T.CODIGO_AGENTE , T.\"DESCRIÇÃO_AGENTE\" , T.PLACA , T.NUMERO_CONTAINER");
}

QString ProductionDateLiteral(const QDate& date) {
    return FormatDateTime(QStringLiteral("DD/MM/YYYY"), db::WallClock(date));
}

PrintTypeChoice EscolheTipoImpressao(ShippingPanelState& state) {
    if (!state.Sintetico())
        return {state.TeamMode() ? QStringLiteral("Q_ExpedicaoAnaliticoEquipe")
                                 : QStringLiteral("Q_ExpedicaoAnalitico"),
                ShippingLayout::Analitico};
    state.caixa.ticked = false;
    state.caixa.text.clear();
    QString holder = QStringLiteral("Q_ExpedicaoSintetico");
    if (state.TeamMode())
        holder += QStringLiteral("Equipe");
    if (state.codRastreabilidade)
        holder += QStringLiteral("Rast");
    return {holder, ShippingLayout::Sintetico};
}

LineCodes LeCodigosLinhas(const QString& text) {
    LineCodes result;
    if (text.trimmed().isEmpty()) {
        result.refusal = PanelRefusal{
            QStringLiteral("Informe ao menos um código de linha no filtro \"Linhas\"."),
            QStringLiteral("sEdit1")};
        return result;
    }
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString entry = raw.trimmed();
        bool ok = !entry.isEmpty();
        for (int i = entry.startsWith(QLatin1Char('-')) ? 1 : 0; ok && i < entry.size(); ++i)
            ok = entry[i].unicode() >= '0' && entry[i].unicode() <= '9';
        ok = ok && entry != QLatin1String("-");
        qint64 code = 0;
        if (ok)
            code = entry.toLongLong(&ok);
        if (!ok) {
            result.codes.clear();
            result.refusal = PanelRefusal{
                QStringLiteral(
                    "O código de linha \"%1\" não é um número inteiro. Informe os códigos "
                    "das linhas separados por vírgula.")
                    .arg(entry),
                QStringLiteral("sEdit1")};
            return result;
        }
        result.codes.push_back(code);
    }
    return result;
}

bool CondicaoOrdemProducao(const ShippingPanelState& state) {
    return state.ordemProducao.ticked &&
           QString::compare(state.ordemProducao.text, QStringLiteral("0"), Qt::CaseSensitive) > 0;
}

std::optional<PanelRefusal> VerificaPainel(const ShippingPanelState& s) {
    const bool anyFilter = s.romaneio.ticked || s.pedido.ticked || s.cliente.ticked ||
                           s.produto.ticked || s.caixa.ticked || s.ordemProducao.ticked ||
                           s.producao.ticked || s.movimento.ticked || s.linhas.ticked ||
                           s.faturamento.ticked || s.embalagem.ticked || s.agente.ticked ||
                           s.unidadeFabril.ticked;
    if (!anyFilter)
        return PanelRefusal{QStringLiteral("É Necessário escolher uma das opções!!!"),
                            QStringLiteral("cbRomaneio")};
    if (s.producao.ticked && s.producao.start > s.producao.end)
        return PanelRefusal{QStringLiteral("Data de Produção Inválida!!!"),
                            QStringLiteral("AdrockDateTimeEdit1")};
    if (s.embalagem.ticked && s.embalagem.start > s.embalagem.end)
        return PanelRefusal{QStringLiteral("Data de Produção Inválida!!!"),
                            QStringLiteral("cxDateEtiquetaInicial")};
    if (s.movimento.ticked && s.movimento.start > s.movimento.end)
        return PanelRefusal{QStringLiteral("Data de Movimentação Inválida!!!"),
                            QStringLiteral("AdrockDateTimeEdit3")};
    if (s.faturamento.ticked && s.faturamento.start > s.faturamento.end)
        return PanelRefusal{QStringLiteral("Data de Faturamento Inválida!!!"),
                            QStringLiteral("AdrockDateTimeEdit5")};
    const bool onlyProductionOrder =
        s.ordemProducao.ticked &&
        !(s.romaneio.ticked || s.pedido.ticked || s.cliente.ticked || s.produto.ticked ||
          s.caixa.ticked || s.producao.ticked || s.movimento.ticked || s.linhas.ticked ||
          s.faturamento.ticked || s.embalagem.ticked || s.agente.ticked || s.unidadeFabril.ticked);
    if (onlyProductionOrder && s.ordemProducao.text == QLatin1String("0"))
        return PanelRefusal{QStringLiteral("É Necessário escolher mais uma das opções ou informar "
                                           "um número de Ordem de Produção!!!"),
                            QStringLiteral("cbOp")};
    if (s.linhas.ticked) {
        LineCodes parsed = LeCodigosLinhas(s.linhas.text);
        if (parsed.refusal)
            return parsed.refusal;
    }
    return std::nullopt;
}

AssembledStatement AssembleShippingStatement(ShippingPanelState state) {
    const PrintTypeChoice choice = EscolheTipoImpressao(state);
    const Version v = state.version;
    AssembledStatement s;
    s.holder = choice.holder;
    s.layout = choice.layout;
    s.lines = ShippingHolderLines(v, choice.holder);

    appendFilters(s, state, kStatementColumns);
    if (state.pedido.ticked && state.Sintetico())
        SubstituiTextoSQL(s.lines, QStringLiteral("/*DETALHES*/"), OrderDetailColumns(v));

    // The company as the picker holds it, the tail, then the company of the
    // list's current row, which is what the statement runs with.
    s.Set(QStringLiteral("EMPRESA"), FieldType::Float, state.pickerCompany);
    if (choice.layout == ShippingLayout::Analitico)
        appendDetailTail(s, state);
    else
        appendSummaryTail(s, state);
    s.Set(QStringLiteral("EMPRESA"), FieldType::Float, state.listCompany);
    if (state.Sintetico())
        s.Set(QStringLiteral("QUEBRA"), FieldType::Float, double(state.quebra));
    return s;
}

AssembledStatement AssembleSlaughterSummary(ShippingPanelState state) {
    EscolheTipoImpressao(state);
    AssembledStatement s;
    s.holder = QStringLiteral("Q_ResumoAbateBase");
    s.lines = ShippingHolderLines(state.version, s.holder);
    appendFilters(s, state, kSlaughterViewColumns);
    s.lines += QStringList{QStringLiteral("GROUP BY v.data_impressa,"),
                           QStringLiteral("v.data_abate_lote_entrada,"),
                           QStringLiteral("v.numero_lote,"),
                           QStringLiteral("v.origem,"),
                           QStringLiteral("v.data_validade"),
                           QStringLiteral("ORDER BY v.numero_lote")};
    return s;
}
