#include "ShippingQueries.h"

#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "db/Query.h"
#include "ui/Modal.h"

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

void bind(db::TParam& p, db::FieldType type, const QVariant& value) {
    p.SetDataType(type);
    switch (type) {
    case db::FieldType::Float:
        p.SetAsFloat(value.toDouble());
        break;
    case db::FieldType::String:
        p.SetAsString(value.toString());
        break;
    case db::FieldType::Date:
        p.SetAsDate(value.toDate());
        break;
    case db::FieldType::DateTime:
        p.SetAsDateTime(value.toDateTime());
        break;
    default:
        p.SetValue(value);
        break;
    }
}

} // namespace

void ApplyStatement(const AssembledStatement& statement, db::TQuery& query) {
    query.Close();
    query.SQL().SetLines(statement.lines);
    for (const ShippingParam& p : statement.params)
        bind(query.ParamByName(p.name), p.type, p.value);
}

void CarregaResumoAbate(db::TQuery& Q_ResumoAbate, const ShippingPanelState& state) {
    ApplyStatement(AssembleSlaughterSummary(state), Q_ResumoAbate);
    Q_ResumoAbate.Open();
}

bool ExistemItensExpedidos(double romaneio, double pedido) {
    db::TQuery query;
    query.SetDatabaseName(kDataBase);
    query.SQL().SetLines(ShippingStatementLines(QStringLiteral("VerificaItensExpedidos")));
    bind(query.ParamByName(QStringLiteral("sequencial_pedido")), db::FieldType::Float, pedido);
    bind(query.ParamByName(QStringLiteral("sequencial_romaneio")), db::FieldType::Float, romaneio);
    query.Open();
    return !query.IsEmpty();
}

QString MensagemSemItensExpedidos() {
    return QStringLiteral(
        "Atenção! O Romaneio ou Pedido não possui itens expedidos. Por favor, verifique!");
}

void VerificaItensExpedidos(double romaneio, double pedido) {
    if (ExistemItensExpedidos(romaneio, pedido))
        return;
    ui::MessageDlg(MensagemSemItensExpedidos(), ui::MsgIcon::Error, ui::mbOK);
    Abort();
}

QString CarregaFiltroDigitacaoPedido(double codigoEmpresa) {
    db::TQuery query;
    query.SetDatabaseName(kDataBase);
    query.SQL().SetLines(ShippingStatementLines(QStringLiteral("CarregaFiltroDigitacaoPedido")));
    bind(query.ParamByName(QStringLiteral("codigo_empresa")), db::FieldType::Float, codigoEmpresa);
    query.Open();
    if (query.IsEmpty())
        return QStringLiteral("R");
    return query.Fields(0).AsString();
}

QString ObservacoesPedidosRomaneio(double romaneio) {
    db::TQuery query;
    query.SetDatabaseName(kDataBase);
    query.SQL().SetLines(ShippingStatementLines(QStringLiteral("ObservacoesPedidosRomaneio")));
    bind(query.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO")), db::FieldType::Float, romaneio);
    query.Open();
    QString text;
    for (query.First(); !query.Eof(); query.Next()) {
        text += QStringLiteral("(Pedido: ") +
                query.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsString() +
                QStringLiteral(") ") + query.FieldByName(QStringLiteral("OBSERVACAO")).AsString() +
                QStringLiteral("\r\n");
    }
    return text;
}

QString RazaoSocialNaLista(ShippingPanelState::Version version, double codigoEmpresa) {
    db::TQuery query;
    query.SetDatabaseName(kDataBase);
    query.SQL().SetLines(ShippingHolderLines(version, QStringLiteral("Q_Empresa")));
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        if (query.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat() == codigoEmpresa)
            return query.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
    return QString();
}
