#include "oracle/OdbcStandIn.h"

#include "oracle/Catalog.h"
#include "oracle/Dialect.h"
#include "oracle/OracleDriver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ora {

namespace {

// Keeps the first cell of a result.
class FirstCell : public db::RowSink {
public:
    QVariant value;
    bool got = false;

    void AddNull() override { keep(QVariant()); }
    void AddInteger(qint64 v) override { keep(QVariant(v)); }
    void AddFloat(double v) override { keep(QVariant(v)); }
    void AddText(const char* utf8, qsizetype bytes) override {
        keep(QString::fromUtf8(utf8, bytes));
    }
    void AddDateTime(qint64 seconds) override { keep(QVariant(seconds)); }
    void AddBlob(const void* data, qsizetype bytes) override {
        keep(QByteArray(static_cast<const char*>(data), bytes));
    }

private:
    void keep(const QVariant& v) {
        if (!got)
            value = v;
        got = true;
    }
};

db::BoundValue text(const QString& name, const QString& value) {
    return {name, db::FieldType::String, value};
}

// Runs one of the server's calls and gives its single value.
QVariant call(db::OdbcSession& session, const QString& sql,
              const std::vector<db::BoundValue>& values) {
    std::unique_ptr<db::Statement> statement = session.PrepareDirect(sql);
    statement->Execute(values, db::ExecuteFor::Rows);
    FirstCell cell;
    statement->Fetch(cell);
    return cell.value;
}

// "EMPRESA=NUMBER;DATA=DATE;": what the stand-in translates with.
QString typesText(const std::vector<db::BoundValue>& params) {
    QString out;
    for (const db::BoundValue& p : params)
        out += p.name.toUpper() + QLatin1Char('=') + TypeName(OraTypeOf(p.type)) + QLatin1Char(';');
    return out;
}

class StandInDialect : public db::OdbcDialect {
public:
    void Logon(db::OdbcSession& session, const StringList& params) override {
        try {
            user_ =
                call(session, QStringLiteral("SELECT \"STANDIN$LOGON\"(:USERNAME, :PASSWORD)"),
                     {text(QStringLiteral("USERNAME"), params.Value(QStringLiteral("USER NAME"))),
                      text(QStringLiteral("PASSWORD"), params.Value(QStringLiteral("PASSWORD")))})
                    .toString();
        } catch (const EDatabaseError& e) {
            if (!e.Message().contains(QLatin1String("STANDIN$LOGON")))
                throw;
            throw EDatabaseError(
                QStringLiteral("The ODBC data source is not the stand-in server: its DSN must load "
                               "the stand-in's extension (LoadExt=.../libexpedicao_standin.so)"));
        }
    }

    db::OdbcTranslation Translate(db::OdbcSession& session, const QString& sql,
                                  const std::vector<db::BoundValue>& params) override {
        const QString types = typesText(params);
        const QString answer =
            call(session, QStringLiteral("SELECT \"STANDIN$TRANSLATE\"(:SQL, :TYPES)"),
                 {text(QStringLiteral("SQL"), sql), text(QStringLiteral("TYPES"), types)})
                .toString();
        const QJsonObject t = QJsonDocument::fromJson(answer.toUtf8()).object();
        db::OdbcTranslation out;
        if (t.value(QLatin1String("kind")).toString() != QLatin1String("native")) {
            out.sql = t.value(QLatin1String("sql")).toString();
            for (const QJsonValue& c : t.value(QLatin1String("columns")).toArray()) {
                const QJsonObject column = c.toObject();
                out.columnNames.push_back(column.value(QLatin1String("name")).toString());
                out.columnTypes.push_back(
                    FieldTypeOf(TypeOfDeclared(column.value(QLatin1String("type")).toString())));
            }
            return out;
        }
        out.native = [sql, types](db::OdbcSession& s, const std::vector<db::BoundValue>& values) {
            // The server's call takes at most 127 arguments.
            if (values.size() > 62)
                RaiseOracleError(939, QStringLiteral("too many arguments for function"));
            QString statement = QStringLiteral("SELECT \"STANDIN$EXECUTE\"(:SQL, :TYPES");
            std::vector<db::BoundValue> args{text(QStringLiteral("SQL"), sql),
                                             text(QStringLiteral("TYPES"), types)};
            for (std::size_t i = 0; i < values.size(); ++i) {
                const QString n = QStringLiteral("N%1").arg(i);
                const QString v = QStringLiteral("V%1").arg(i);
                statement += QStringLiteral(", :%1, :%2").arg(n, v);
                args.push_back(text(n, values[i].name));
                db::BoundValue value = values[i];
                value.name = v;
                args.push_back(std::move(value));
            }
            statement += QLatin1Char(')');
            return call(s, statement, args).toLongLong();
        };
        return out;
    }

    void AdjustValue(db::BoundValue& value) override {
        // Oracle has no empty text.
        if (value.value.typeId() == QMetaType::QString && value.value.toString().isEmpty())
            value.value = QVariant();
    }

    bool DatesAsSeconds() const override { return true; }

    // SQLite keeps texts of any length in any column.
    bool DeclaredTextSizesHold() const override { return false; }

    EDatabaseError MapError(const std::vector<db::OdbcDiagnostic>& diagnostics) override {
        const db::OdbcDiagnostic& first = diagnostics.front();
        // Only SQLite's own failures carry its result code; the driver
        // manager's speak for themselves.
        if (first.nativeCode == 0)
            return db::OdbcDialect::MapError(diagnostics);
        // The SQLite ODBC driver ends its messages with the result code.
        QString message = first.message;
        const QString code = QStringLiteral(" (%1)").arg(first.nativeCode);
        if (message.endsWith(code))
            message.chop(code.size());
        return OracleErrorFromSqlite(first.nativeCode, message);
    }

    QString UserName() const override { return user_; }

private:
    QString user_;
};

} // namespace

std::unique_ptr<db::OdbcDialect>
OdbcDriver::CreateDialect(const QString& name, db::OdbcSession& session, const StringList& params) {
    if (name == QLatin1String("STAND-IN") ||
        (name.isEmpty() &&
         session.DbmsName().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0))
        return std::make_unique<StandInDialect>();
    return db::OdbcDriver::CreateDialect(name, session, params);
}

void RegisterOdbcDriver() {
    db::RegisterDriver(QStringLiteral("ODBC"), std::make_shared<OdbcDriver>());
}

} // namespace ora
