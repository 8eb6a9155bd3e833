#include "data/QueryHelpers.h"

#include "core/FormatSettings.h"
#include "db/Query.h"

#include <QByteArray>

namespace {

// The shared connection's alias.
QString alias() {
    return QStringLiteral("Data_Base");
}

// Only the 26 plain letters: the server's names keep their accented letters as
// they were typed.
QString upperAscii(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

} // namespace

QString GetNomeEmpresa(double Codigo) {
    if (Codigo <= 0)
        return QStringLiteral("<Todas>");
    db::TQuery query;
    query.SetDatabaseName(alias());
    query.SQL().Add(QStringLiteral(
        "select RAZAO_SOCIAL NOME from KORVU_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.ParamByName(QStringLiteral("empresa")).SetAsFloat(Codigo);
    query.Open();
    if (query.IsEmpty())
        return QString();
    return upperAscii(query.FieldByName(QStringLiteral("NOME")).AsString());
}

QImage GetLogoEmpresa() {
    try {
        db::TQuery query;
        query.SetDatabaseName(alias());
        query.SQL().Add(QStringLiteral("SELECT LOGOTIPO FROM KORVU_FIS.EMPRESA"));
        query.SQL().Add(QStringLiteral(" WHERE CODIGO_EMPRESA = KORVU.PKG_KORVU.GET_EMPRESA"));
        query.Open();
        if (query.IsEmpty())
            return QImage();
        const db::TField& logo = query.FieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.IsNull())
            return QImage();
        QImage image;
        if (!image.loadFromData(logo.AsBytes(), "BMP"))
            return QImage();
        return image;
    } catch (...) {
        // A report prints without a logo rather than not at all.
        return QImage();
    }
}

QString GetUsuario() {
    db::TQuery query;
    query.SetDatabaseName(alias());
    query.SQL().Add(QStringLiteral("select user \"USER\" from dual"));
    query.Open();
    return query.FieldByName(QStringLiteral("USER")).AsString();
}

QVariant GetValorCampo(const QString& Tabela, const QString& Coluna, const QString& ChaveColuna,
                       const QString& Extra, const QVariant& Chave) {
    db::TQuery query;
    query.SetDatabaseName(alias());
    query.SQL().Add(QStringLiteral("SELECT ") + Coluna + QStringLiteral(" FROM ") + Tabela +
                    QStringLiteral(" WHERE ") + ChaveColuna + QStringLiteral(" = :1"));
    if (!Extra.isEmpty())
        query.SQL().Add(QStringLiteral("AND (") + Extra + QLatin1Char(')'));
    query.ParamByName(QStringLiteral("1")).SetAsString(VarToStr(Chave));
    query.Open();
    if (query.IsEmpty())
        return QVariant();
    return query.Fields(0).AsVariant();
}

QVariant GetEmpresaAtual() {
    db::TQuery query;
    query.SetDatabaseName(alias());
    query.SQL().Add(QStringLiteral("select KORVU.PKG_KORVU.Get_Empresa EMPRESA from dual"));
    query.Open();
    return QVariant(static_cast<qint32>(query.FieldByName(QStringLiteral("EMPRESA")).AsInteger()));
}

QDateTime GetDataHoraServidor() {
    db::TQuery query;
    query.SetDatabaseName(alias());
    query.SQL().Add(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    query.Open();
    const QDateTime value = query.FieldByName(QStringLiteral("Data")).AsDateTime();
    query.Close();
    return value;
}

QString SubstituiTexto(const QString& Texto, const QString& Antigo, const QString& Novo) {
    if (Antigo.isEmpty())
        return Texto;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = Texto.indexOf(Antigo, from, Qt::CaseSensitive);
        if (at < 0) {
            result += QStringView(Texto).mid(from);
            return result;
        }
        result += QStringView(Texto).mid(from, at - from);
        result += Novo;
        from = at + Antigo.size();
    }
}

void SubstituiTextoSQL(QStringList& lines, const QString& Antigo, const QString& Novo) {
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < count; ++i)
        lines[i] = SubstituiTexto(lines[i], Antigo, Novo);
}

void SubstituiTextoSQL(db::TQuery& Query, const QString& Antigo, const QString& Novo) {
    QStringList lines = Query.SQL().Lines();
    SubstituiTextoSQL(lines, Antigo, Novo);
    Query.SQL().SetLines(std::move(lines));
}

QString VarToStr(const QVariant& value) {
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    case QMetaType::QDate:
        return DateToStr(value.toDate());
    case QMetaType::QDateTime:
        return DateTimeToStr(value.toDateTime());
    default:
        return value.toString();
    }
}
