#pragma once

// What the benchmarks that run the shipping report on a sample database share
// (they link expedicao_shipping, expedicao_oracle_server and SQLite): the
// sample files, the connection through the ORACLE driver, the whole-sample
// panel, and the statements as the stand-in translates them, stepped with bare
// SQLite.

#include "ShippingStatements.h"
#include "db/Database.h"
#include "db/Query.h"
#include "oracle/Dialect.h"
#include "oracle/OracleDriver.h"
#include "oracle/server/SampleData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace bench {

inline const QString kSamplePassword = QStringLiteral("expedicao");

// A sample of `boxes` boxes, seed 1, under samples/ beside the binaries
// (sample-<boxes>-seed1.db): written once, then kept.
inline QString SamplePath(qint64 boxes) {
    QDir().mkpath(QStringLiteral("samples"));
    const QString path = QStringLiteral("samples/sample-%1-seed1.db").arg(boxes);
    if (QFileInfo::exists(path))
        return path;
    std::printf("writing a sample of %lld boxes to %s...\n", static_cast<long long>(boxes),
                qPrintable(path));
    std::fflush(stdout);
    oracle::server::SampleOptions options;
    options.path = path + QStringLiteral(".part");
    options.boxes = boxes;
    options.seed = 1;
    options.userPassword = kSamplePassword;
    options.rolePassword = QStringLiteral("KORVUDEMO");
    options.overwrite = true;
    oracle::server::GenerateSampleDatabase(options);
    QFile::rename(options.path, path);
    return path;
}

// Opens the database `alias` on the sample through the ORACLE driver as the
// demo user, company 1 selected for the session.
inline void OpenSample(db::TDatabase& database, const QString& alias, const QString& path) {
    database.SetDatabaseName(alias);
    database.SetDriverName(QStringLiteral("ORACLE"));
    database.SetLoginPrompt(false);
    database.Params().SetValue(QStringLiteral("SERVER NAME"), path);
    database.Params().SetValue(QStringLiteral("USER NAME"), QStringLiteral("DEMO"));
    database.Params().SetValue(QStringLiteral("PASSWORD"), kSamplePassword);
    database.Open();
    db::TQuery session;
    session.SetDatabaseName(alias);
    session.SQL().Add(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; "
                                     "KORVU.PKG_KORVU.SET_EMPRESA(1); END;"));
    session.ExecSQL();
}

// The panel: version 1, analytic, company 1 (region mode), every movement of
// the sample, so the report takes in every box of the company.
inline ShippingPanelState WholeSamplePanel() {
    ShippingPanelState s;
    s.version = ShippingPanelState::Version::V1;
    s.pickerCompany = s.listCompany = 1;
    s.filtroDigitacaoPedido = QStringLiteral("R");
    s.romaneio.ticked = false;
    s.movimento = {true, QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                   QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59))};
    s.nomeRelatorio = QStringLiteral("Conferência de Expedição - Analítico");
    return s;
}

// The statement as the dialect translates it for its parameters' types, and
// (when asked) the values bound as the database layer binds them.
inline std::shared_ptr<const ora::Translation>
TranslateStatement(ora::Dialect& dialect, const AssembledStatement& statement,
                   ora::Binds* binds = nullptr) {
    ora::ParamTypes types;
    for (const ShippingParam& p : statement.params) {
        types.insert(p.name.toUpper(), ora::OraTypeOf(p.type));
        if (binds)
            binds->emplace_back(p.name, p.type == db::FieldType::Date
                                            ? QVariant(QDateTime(p.value.toDate(), QTime(0, 0)))
                                            : p.value);
    }
    return dialect.Translate(statement.lines.join(QLatin1Char('\n')), types);
}

// A bare SQLite connection to the sample with the stand-in's dialect on it
// (its functions and routines), logged on as the demo user.
class BareSample {
public:
    explicit BareSample(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        dialect_ = std::make_unique<ora::Dialect>(db_);
        dialect_->Logon(QStringLiteral("DEMO"), kSamplePassword);
    }
    ~BareSample() {
        dialect_.reset();
        sqlite3_close(db_);
    }
    BareSample(const BareSample&) = delete;
    BareSample& operator=(const BareSample&) = delete;

    sqlite3* Db() const { return db_; }
    ora::Dialect& Dialect() { return *dialect_; }

    // The statement translated and prepared with its values bound (the caller
    // finalizes it); `names` gets its columns' names.
    sqlite3_stmt* Prepare(const AssembledStatement& statement, std::vector<QString>* names) {
        ora::Binds binds;
        const auto t = TranslateStatement(*dialect_, statement, &binds);
        if (names) {
            names->clear();
            for (const auto& c : t->columns)
                names->push_back(c.name);
        }
        return dialect_->PrepareBound(t->sql, t->params, binds);
    }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<ora::Dialect> dialect_;
};

} // namespace bench
