// Every filter of the panel costs what it prints: on the 1,000,000-box sample,
// each filter alone with a typical value (one day of each of the four date
// filters; one customer, agent, product, product line, region, team of a
// team-mode company, order, box, plant and production order), the analytic
// statement, the synthetic statement and the slaughter-lot summary, panel to
// rows (assembled, translated, run through the ORACLE driver, every field of
// every row read), against a statement written by hand for SQLite as a good
// engineer would write it for that filter (analytic.sql, analytic_team.sql,
// synthetic.sql, summary.sql beside this file, the filter's condition put in),
// prepared, stepped and read the same way. Both must give the same rows, value
// for value.
//
// Goals, for every filter and statement: its time at most 1.5x the
// hand-written statement's on the 1,000,000-box sample, and its processor time
// per row there at most 1.3x its time per row on the 100,000-box sample (a
// typical value is chosen the same way on each: the middle one by boxes).
// Sides and sizes are measured in turn, run after run; a run that takes less
// than a few milliseconds is repeated the same number of times on both sides.
//
// The samples are written once under samples/ beside the binaries and kept
// (sample-<boxes>-seed1.db); BENCH_BOXES=a,b measures other sizes,
// BENCH_ONLY=<filter name> measures one filter, BENCH_SQL=1 prints the
// translated statements.
//
// Last line: "report-filters: <worst ratio>x ... (goal <= 1.5x, per row <= 1.3x)".
#include "BenchSupport.h"
#include "HandWritten.h"
#include "RowsAsText.h"
#include "ShippingQueries.h"
#include "ShippingSample.h"
#include "core/Exception.h"
#include "db/Database.h"
#include "db/Query.h"
#include "oracle/server/ServerRoutines.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr double kRatioGoal = 1.5;
constexpr double kScaleGoal = 1.3;
constexpr int kRuns = 3;
// A run shorter than this is repeated (the same number of times on both sides).
constexpr double kShortestRun = 0.02;

// The day every date filter takes: mid-range of the sample's shipping dates.
const QDate kDay(2024, 3, 20);

qint64 daySeconds(const QDate& d) {
    return QDate(1970, 1, 1).daysTo(d) * 86400;
}

// ------------------------------------------------------------------ values

// The typical value of each filter on one sample: the middle one by boxes.
struct Values {
    qint64 customer = 0, agent = 0, product = 0, line = 0, region = 0, team = 0, order = 0,
           productionOrder = 0;
    QString box, plant;
};

class SampleReader {
public:
    explicit SampleReader(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~SampleReader() { sqlite3_close(db_); }
    SampleReader(const SampleReader&) = delete;
    SampleReader& operator=(const SampleReader&) = delete;

    QVariant value(const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw Exception(
                QStringLiteral("sample: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
        QVariant v;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_type(st, 0) == SQLITE_TEXT
                    ? QVariant(QString::fromUtf8(
                          reinterpret_cast<const char*>(sqlite3_column_text(st, 0))))
                    : QVariant(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        return v;
    }

    // The value of `key` in the middle of the company's values ordered by
    // their number of shipped boxes (then by value).
    qint64 middle(const char* key, int company, const char* joins = "") {
        const QString boxes =
            QStringLiteral("FROM \"KORVU_VEN.PEDIDO\" PED"
                           " JOIN \"KORVU_VEN.ITEM_PEDIDO\" ITP ON ITP.SEQUENCIAL_PEDIDO = "
                           "PED.SEQUENCIAL_PEDIDO"
                           " JOIN \"KORVU_VEN.ITEM_PEDIDO_LOTE\" IPL ON "
                           "IPL.SEQUENCIAL_ITEM_PEDIDO = ITP.SEQUENCIAL_ITEM_PEDIDO %1"
                           " WHERE PED.CODIGO_EMPRESA = %2")
                .arg(QLatin1String(joins))
                .arg(company);
        return value(QStringLiteral("SELECT K FROM (SELECT %1 AS K, count(*) AS N %2 GROUP BY 1)"
                                    " ORDER BY N, K LIMIT 1 OFFSET (SELECT count(DISTINCT %1) %2)"
                                    " / 2")
                         .arg(QLatin1String(key), boxes))
            .toLongLong();
    }

    Values typical() {
        Values v;
        v.customer = middle("PED.CODIGO_CLIENTE", 1);
        v.agent = middle("PED.CODIGO_REPRESENTANTE", 1);
        v.region = middle("PED.SEQUENCIAL_REGIAO_VENDA", 1);
        v.team = middle("PED.ID_EQUIPE_VENDA", 2);
        v.order = middle("PED.SEQUENCIAL_PEDIDO", 1);
        // Company 1 shows the shipped product.
        v.product = middle("P.CODIGO_PRODUTO", 1,
                           "JOIN \"KORVU_VEN.PRODUTO\" P ON P.SEQUENCIAL_PRODUTO = "
                           "IPL.SEQUENCIAL_PRODUTO");
        v.line = middle("L.CODIGO_LINHA", 1,
                        "JOIN \"KORVU_VEN.PRODUTO\" P ON P.SEQUENCIAL_PRODUTO = "
                        "ITP.SEQUENCIAL_PRODUTO JOIN \"KORVU_VEN.LINHA\" L ON "
                        "L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA");
        v.productionOrder = middle("T.ID_TABELA_PCP", 1,
                                   "JOIN \"KORVU_PCP.LOTE_ENTRADA\" LE ON LE.ID_ITEM_PEDIDO_LOTE "
                                   "= IPL.ID_ITEM_PEDIDO_LOTE JOIN \"KORVU_PCP.ITEM_TABELA_PCP\" "
                                   "T ON T.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP");
        v.box = value(QStringLiteral(
                          "SELECT NUMERO_CAIXA FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\" WHERE "
                          "ID_ITEM_PEDIDO_LOTE = (SELECT ID_ITEM_PEDIDO_LOTE FROM "
                          "\"KORVU_VEN.ITEM_PEDIDO_LOTE\" ORDER BY ID_ITEM_PEDIDO_LOTE LIMIT 1 "
                          "OFFSET (SELECT count(*) FROM \"KORVU_VEN.ITEM_PEDIDO_LOTE\") / 2)"))
                    .toString();
        v.plant = QStringLiteral("002");
        return v;
    }

private:
    sqlite3* db_ = nullptr;
};

// ------------------------------------------------------------------ filters

enum Statement { Analytic, Synthetic, Summary, Statements };
const char* const kStatementNames[Statements] = {"analytic", "synthetic", "summary"};

// One filter: how the panel ticks it, and the condition a good engineer puts
// in the hand-written statements (on the tables' own aliases), with the
// values it binds.
struct Filter {
    const char* name;
    bool team = false;       // on a team-mode company
    bool lotInner = false;   // the condition reads the entry lot
    bool orderInner = false; // ... and its production-order item
    bool synthetic = true;   // box and production order never reach a synthetic statement
    std::function<void(ShippingPanelState&, const Values&)> tick;
    QString condition;
    std::function<void(sqlite3_stmt*, const Values&)> bind;
};

void bindNumber(sqlite3_stmt* st, const char* name, qint64 v) {
    sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, name), v);
}

void bindText(sqlite3_stmt* st, const char* name, const QString& v) {
    const QByteArray utf8 = v.toUtf8();
    sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, name), utf8.constData(),
                      static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void bindDay(sqlite3_stmt* st, const Values&) {
    bindNumber(st, ":D1", daySeconds(kDay));
}

std::vector<Filter> filters() {
    using S = ShippingPanelState;
    const auto code = [](qint64 Values::*member) {
        return [member](sqlite3_stmt* st, const Values& v) { bindNumber(st, ":V", v.*member); };
    };
    std::vector<Filter> f;
    f.push_back({"production day", false, true, false, true,
                 [](S& s, const Values&) {
                     s.producao = {true, kDay, kDay};
                 },
                 QStringLiteral("LE.DATA_IMPRESSA BETWEEN :D1 AND :D1"), bindDay});
    f.push_back({"label day", false, true, false, true,
                 [](S& s, const Values&) {
                     s.embalagem = {true, kDay, kDay};
                 },
                 QStringLiteral("LE.DATA_ETIQUETA BETWEEN :D1 AND :D1 + 86399"), bindDay});
    f.push_back(
        {"movement day", false, false, false, true,
         [](S& s, const Values&) {
             s.movimento = {true, QDateTime(kDay, QTime(0, 0)), QDateTime(kDay, QTime(23, 59, 59))};
         },
         QStringLiteral("IPL.DATA_MOVIMENTACAO BETWEEN :D1 AND :D1 + 86399"), bindDay});
    f.push_back({"invoicing day", false, false, false, true,
                 [](S& s, const Values&) {
                     s.faturamento = {true, kDay, kDay};
                 },
                 QStringLiteral("PED.DATA_FATURAMENTO BETWEEN :D1 AND :D1"), bindDay});
    f.push_back({"customer", false, false, false, true,
                 [](S& s, const Values& v) {
                     s.cliente = {true, double(v.customer)};
                 },
                 QStringLiteral("PED.CODIGO_CLIENTE = :V"), code(&Values::customer)});
    f.push_back({"agent", false, false, false, true,
                 [](S& s, const Values& v) {
                     s.agente = {true, double(v.agent)};
                 },
                 QStringLiteral("PED.CODIGO_REPRESENTANTE = :V"), code(&Values::agent)});
    // The product the report shows follows the company's parameter: no index
    // leads to it, on either side.
    f.push_back({"product", false, false, false, true,
                 [](S& s, const Values& v) {
                     s.produto = {true, double(v.product)};
                 },
                 QStringLiteral("CASE WHEN PRM.EXIBE_PROD_EXPEDICAO = 1 THEN "
                                "PRD_EXP.CODIGO_PRODUTO ELSE PRD_PED.CODIGO_PRODUTO END = :V"),
                 code(&Values::product)});
    f.push_back({"product line", false, false, false, true,
                 [](S& s, const Values& v) {
                     s.linhas = {true, QString::number(v.line)};
                 },
                 QStringLiteral("LIN.CODIGO_LINHA = :V"), code(&Values::line)});
    f.push_back({"region", false, false, false, true,
                 [](S& s, const Values& v) {
                     s.regiao = {true, double(v.region)};
                 },
                 QStringLiteral("PED.SEQUENCIAL_REGIAO_VENDA = :V"), code(&Values::region)});
    f.push_back({"team", true, false, false, true,
                 [](S& s, const Values& v) {
                     s.regiao = {true, double(v.team)};
                 },
                 QStringLiteral("PED.ID_EQUIPE_VENDA = :V"), code(&Values::team)});
    f.push_back({"order", false, false, false, true,
                 [](S& s, const Values& v) {
                     s.pedido = {true, double(v.order)};
                 },
                 QStringLiteral("PED.SEQUENCIAL_PEDIDO = :V"), code(&Values::order)});
    f.push_back({"box", false, false, false, false,
                 [](S& s, const Values& v) {
                     s.caixa = {true, v.box};
                 },
                 QStringLiteral("IPL.NUMERO_CAIXA = :V"),
                 [](sqlite3_stmt* st, const Values& v) { bindText(st, ":V", v.box); }});
    // The plant is the end of the box number: no index leads to it.
    f.push_back({"plant", false, false, false, true,
                 [](S& s, const Values& v) {
                     s.unidadeFabril = {true, v.plant};
                 },
                 QStringLiteral("substr(IPL.NUMERO_CAIXA, length(IPL.NUMERO_CAIXA) - 2, 3) = :V"),
                 [](sqlite3_stmt* st, const Values& v) { bindText(st, ":V", v.plant); }});
    f.push_back({"production order", false, true, true, false,
                 [](S& s, const Values& v) {
                     s.ordemProducao.ticked = true;
                     s.ordemProducao.value = double(v.productionOrder);
                     s.ordemProducao.text = QString::number(v.productionOrder);
                 },
                 QStringLiteral("ITPCP.ID_TABELA_PCP = :V"), code(&Values::productionOrder)});
    return f;
}

ShippingPanelState panelFor(const Filter& filter, const Values& values, Statement statement) {
    ShippingPanelState s;
    s.romaneio.ticked = false;
    if (filter.team) {
        s.pickerCompany = s.listCompany = oracle::server::sample::kCompanyTeam;
        s.filtroDigitacaoPedido = QStringLiteral("E");
    } else {
        s.pickerCompany = s.listCompany = oracle::server::sample::kCompanyRegion;
    }
    if (statement == Synthetic)
        s.printType = ShippingPanelState::PrintType::Sintetico;
    filter.tick(s, values);
    return s;
}

// ------------------------------------------------------------------ hand-written

QString readSql(const char* name) {
    QFile file(QStringLiteral(REPORT_FILTERS_SQL "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read %1").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

const QString kRegionVisible = QStringLiteral(
    "((SELECT VISUALIZAR_REGIOES FROM \"KORVU_RH.FUNCIONARIO\" WHERE USERNAME = :USUARIO) = 1"
    " OR ((SELECT VISUALIZAR_REGIOES FROM \"KORVU_RH.FUNCIONARIO\" WHERE USERNAME = :USUARIO) = 0"
    " AND EXISTS (SELECT 1 FROM \"KORVU_FIN.REGIAO_USUARIO\" RU WHERE RU.SEQUENCIAL_REGIAO_VENDA"
    " = PED.SEQUENCIAL_REGIAO_VENDA AND RU.USUARIO = :USUARIO)))");
const QString kTeamVisible =
    QStringLiteral("EXISTS (SELECT 1 FROM \"KORVU_VEN.EQUIPE_VENDA_USUARIO\" EU"
                   " WHERE EU.ID_EQUIPE_VENDA = PED.ID_EQUIPE_VENDA AND EU.USERNAME = :USUARIO)");

QString handWritten(const Filter& f, Statement statement) {
    QString sql;
    switch (statement) {
    case Analytic:
        sql = readSql(f.team ? "analytic_team.sql" : "analytic.sql");
        break;
    case Synthetic: {
        sql = readSql("synthetic.sql");
        sql.replace(QStringLiteral("%PESO%"),
                    f.team ? QStringLiteral("round(SUM(CASE WHEN LEE.ORIGEM = 'E' THEN LEE.PESO "
                                            "ELSE IPL.PESO END), 3)")
                           : QStringLiteral("SUM(IPL.PESO)"));
        sql.replace(QStringLiteral("%BRUTO%"),
                    f.team ? QStringLiteral("CASE WHEN LEE.ORIGEM = 'E' THEN "
                                            "IFNULL(LEE.PESO_PADRAO_REAL, LEE.PESO) ELSE "
                                            "IFNULL(LEE.PESO_PADRAO_REAL, IPL.PESO) END")
                           : QStringLiteral("IFNULL(LE.PESO_PADRAO_REAL, IPL.PESO)"));
        sql.replace(
            QStringLiteral("%PRODUCTS%"),
            f.team
                ? QStringLiteral("JOIN \"KORVU_PCP.LOTE_ENTRADA\" LEE ON IPL.ID_ITEM_PEDIDO_LOTE = "
                                 "LEE.ID_ITEM_PEDIDO_LOTE\n"
                                 "  JOIN \"KORVU_VEN.PRODUTO\" PRD_PED ON IPL.SEQUENCIAL_PRODUTO = "
                                 "PRD_PED.SEQUENCIAL_PRODUTO\n"
                                 "  JOIN \"KORVU_VEN.PRODUTO\" PRD_EXP ON LEE.SEQUENCIAL_PRODUTO = "
                                 "PRD_EXP.SEQUENCIAL_PRODUTO")
                : QStringLiteral("JOIN \"KORVU_VEN.PRODUTO\" PRD_PED ON ITP.SEQUENCIAL_PRODUTO "
                                 "= PRD_PED.SEQUENCIAL_PRODUTO\n"
                                 "  JOIN \"KORVU_VEN.PRODUTO\" PRD_EXP ON "
                                 "IPL.SEQUENCIAL_PRODUTO = PRD_EXP.SEQUENCIAL_PRODUTO"));
        sql.replace(QStringLiteral("%VISIBLE%"), f.team ? kTeamVisible : kRegionVisible);
        // The order filter brings the order's detail columns.
        const bool details = QLatin1String(f.name) == QLatin1String("order");
        sql.replace(QStringLiteral("%DETAILS%"),
                    details ? QStringLiteral(
                                  ", CLI.CODIGO_CLIENTE AS CODIGO_CLIENTE, CLI.RAZAO_SOCIAL AS "
                                  "RAZAO_CLIENTE, FUN.CODIGO_FUNCIONARIO AS CODIGO_MOTORISTA, "
                                  "FUN.NOME AS MOTORISTA, REP.CODIGO_REPRESENTANTE AS "
                                  "CODIGO_AGENTE, REP.RAZAO_SOCIAL AS \"DESCRIÇÃO_AGENTE\", "
                                  "ROM.PLACA_VEICULO AS PLACA, IFNULL(ROM.NUMERO_CONTAINER, '-') "
                                  "AS NUMERO_CONTAINER")
                            : QString());
        sql.replace(QStringLiteral("%DETAILS_GROUP%"),
                    details ? QStringLiteral(", CLI.CODIGO_CLIENTE, CLI.RAZAO_SOCIAL, "
                                             "FUN.CODIGO_FUNCIONARIO, FUN.NOME, "
                                             "REP.CODIGO_REPRESENTANTE, REP.RAZAO_SOCIAL, "
                                             "ROM.PLACA_VEICULO, IFNULL(ROM.NUMERO_CONTAINER, '-')")
                            : QString());
        break;
    }
    case Summary:
    case Statements:
        sql = readSql("summary.sql");
        break;
    }
    sql.replace(QStringLiteral("%LE_JOIN%"),
                f.lotInner ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"));
    sql.replace(QStringLiteral("%ITPCP_JOIN%"),
                f.orderInner ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"));
    sql.replace(QStringLiteral("%FILTER%"), f.condition);
    return sql;
}

// ------------------------------------------------------------------ rows

// ------------------------------------------------------------------ measuring

struct Side {
    double seconds = 1e300; // best, per run
    QStringList rows;
};

struct Case {
    const Filter* filter = nullptr;
    Statement statement = Analytic;
    AssembledStatement assembled;
    QString hand;
    int repeat = 0; // 0: not calibrated yet
    Side ours, theirs;
};

// One sample: open through the ORACLE driver, and on bare SQLite for the
// hand-written statements.
class Sample {
public:
    Sample(const QString& path, const QString& alias) : alias_(alias) {
        bench::OpenSample(database_, alias, path);
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        bench::RegisterApplyMask(db_);
        SampleReader reader(path);
        values = reader.typical();
    }
    ~Sample() { sqlite3_close(db_); }
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

    Values values;
    std::vector<Case> cases;

    void add(const Filter& f, Statement statement) {
        Case c;
        c.filter = &f;
        c.statement = statement;
        const ShippingPanelState panel = panelFor(f, values, statement);
        c.assembled = statement == Summary ? AssembleSlaughterSummary(panel)
                                           : AssembleShippingStatement(panel);
        c.hand = handWritten(f, statement);
        cases.push_back(std::move(c));
    }

    // Both sides of case i once (each repeated as calibrated), keeping the best.
    void run(Case& c) {
        if (c.repeat == 0) {
            const double start = bench::CpuSeconds();
            c.theirs.rows = runHand(c);
            const double once = bench::CpuSeconds() - start;
            c.repeat = once >= kShortestRun ? 1 : int(kShortestRun / std::max(once, 1e-5)) + 1;
            c.ours.rows = runOurs(c);
        }
        double start = bench::CpuSeconds();
        for (int i = 0; i < c.repeat; ++i)
            runOurs(c);
        c.ours.seconds = std::min(c.ours.seconds, (bench::CpuSeconds() - start) / c.repeat);
        start = bench::CpuSeconds();
        for (int i = 0; i < c.repeat; ++i)
            runHand(c);
        c.theirs.seconds = std::min(c.theirs.seconds, (bench::CpuSeconds() - start) / c.repeat);
    }

private:
    QStringList runOurs(const Case& c) {
        db::TQuery query;
        query.SetDatabaseName(alias_);
        ApplyStatement(c.assembled, query);
        query.Open();
        QStringList rows = bench::RowsAsText(query);
        query.Close();
        return rows;
    }

    QStringList runHand(const Case& c) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = c.hand.toUtf8();
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_finalize(st);
            throw Exception(QStringLiteral("hand-written %1 statement, %2: %3")
                                .arg(QLatin1String(kStatementNames[c.statement]),
                                     QLatin1String(c.filter->name), message));
        }
        bindNumber(st, ":EMPRESA",
                   c.filter->team ? oracle::server::sample::kCompanyTeam
                                  : oracle::server::sample::kCompanyRegion);
        bindNumber(st, ":QUEBRA", 0);
        bindText(st, ":USUARIO", QStringLiteral("DEMO"));
        c.filter->bind(st, values);
        QStringList rows = bench::RowsAsText(st);
        sqlite3_finalize(st);
        return rows;
    }

    QString alias_;
    db::TDatabase database_;
    sqlite3* db_ = nullptr;
};

void printTranslation(const QString& path, const Case& c) {
    bench::BareSample bare(path);
    const auto t = bench::TranslateStatement(bare.Dialect(), c.assembled);
    std::printf("-- %s, %s:\n%s\n", c.filter->name, kStatementNames[c.statement],
                qPrintable(t->sql));
}

} // namespace

int main() {
    try {
        oracle::server::InstallStandIn();
        qputenv("EXPEDICAO_PASSWORD", bench::kSamplePassword.toUtf8());
        std::vector<int> sizes = {100000, 1000000};
        if (qEnvironmentVariableIsSet("BENCH_BOXES")) {
            sizes.clear();
            for (const QString& s :
                 QString::fromLocal8Bit(qgetenv("BENCH_BOXES")).split(QLatin1Char(',')))
                sizes.push_back(s.toInt());
        }
        if (sizes.size() != 2 || sizes[0] <= 0 || sizes[1] <= sizes[0]) {
            std::fprintf(stderr, "report-filters: BENCH_BOXES takes two sizes, smaller first\n");
            return 1;
        }
        const QString only = QString::fromLocal8Bit(qgetenv("BENCH_ONLY"));
        const std::vector<Filter> all = filters();
        QString paths[2];
        for (int s = 0; s < 2; ++s)
            paths[s] = bench::SamplePath(sizes[s]);
        Sample small(paths[0], QStringLiteral("Small"));
        Sample big(paths[1], QStringLiteral("Big"));
        for (const Filter& f : all) {
            if (!only.isEmpty() && only != QLatin1String(f.name))
                continue;
            for (int st = 0; st < Statements; ++st) {
                if (st == Synthetic && !f.synthetic)
                    continue;
                small.add(f, Statement(st));
                big.add(f, Statement(st));
            }
        }
        if (qEnvironmentVariableIsSet("BENCH_SQL"))
            for (const Case& c : big.cases)
                printTranslation(paths[1], c);

        // Sizes and sides in turn, run after run.
        for (int run = 0; run < kRuns; ++run)
            for (size_t i = 0; i < big.cases.size(); ++i) {
                small.run(small.cases[i]);
                big.run(big.cases[i]);
            }

        std::printf("%-17s %-9s %8s %9s %9s %6s %8s %9s %9s %6s %7s\n", "filter", "statement",
                    "rows", "ours ms", "hand ms", "ratio", "rows", "ours ms", "hand ms", "ratio",
                    "per row");
        std::printf("%-27s -- %d boxes --%18s -- %d boxes --\n", "", sizes[0], "", sizes[1]);
        double worstRatio = 0, worstScale = 0;
        QString worstRatioCase, worstScaleCase;
        bool rowsOk = true, goalsOk = true;
        for (size_t i = 0; i < big.cases.size(); ++i) {
            const Case& a = small.cases[i];
            const Case& b = big.cases[i];
            const QString name = QStringLiteral("%1, %2").arg(
                QLatin1String(b.filter->name), QLatin1String(kStatementNames[b.statement]));
            const double ratio = b.ours.seconds / b.theirs.seconds;
            const double perRowSmall =
                a.ours.seconds / double(std::max<qsizetype>(a.ours.rows.size(), 1));
            const double perRowBig =
                b.ours.seconds / double(std::max<qsizetype>(b.ours.rows.size(), 1));
            const double scale = perRowBig / perRowSmall;
            std::printf("%-17s %-9s %8lld %9.2f %9.2f %5.2fx %8lld %9.2f %9.2f %5.2fx %6.2fx\n",
                        b.filter->name, kStatementNames[b.statement],
                        static_cast<long long>(a.ours.rows.size()), a.ours.seconds * 1e3,
                        a.theirs.seconds * 1e3, a.ours.seconds / a.theirs.seconds,
                        static_cast<long long>(b.ours.rows.size()), b.ours.seconds * 1e3,
                        b.theirs.seconds * 1e3, ratio, scale);
            std::fflush(stdout);
            for (const Case* c : {&a, &b})
                if (c->ours.rows != c->theirs.rows || c->ours.rows.isEmpty()) {
                    rowsOk = false;
                    std::printf("  %s: %s rows (%lld against %lld)\n", qPrintable(name),
                                c->ours.rows.isEmpty() ? "no" : "different",
                                static_cast<long long>(c->ours.rows.size()),
                                static_cast<long long>(c->theirs.rows.size()));
                    for (qsizetype r = 0; r < std::min(c->ours.rows.size(), c->theirs.rows.size());
                         ++r)
                        if (c->ours.rows[r] != c->theirs.rows[r]) {
                            std::printf("    ours: %s\n    hand: %s\n", qPrintable(c->ours.rows[r]),
                                        qPrintable(c->theirs.rows[r]));
                            break;
                        }
                }
            if (ratio > worstRatio) {
                worstRatio = ratio;
                worstRatioCase = name;
            }
            if (scale > worstScale) {
                worstScale = scale;
                worstScaleCase = name;
            }
            goalsOk = goalsOk && ratio <= kRatioGoal && scale <= kScaleGoal;
        }
        std::printf("worst against hand-written SQLite: %s, %.2fx\n", qPrintable(worstRatioCase),
                    worstRatio);
        std::printf("worst cost per row, %d against %d boxes: %s, %.2fx\n", sizes[1], sizes[0],
                    qPrintable(worstScaleCase), worstScale);
        char figure[160];
        std::snprintf(figure, sizeof figure, "%.2fx (%s), per row %.2fx (%s)%s", worstRatio,
                      qPrintable(worstRatioCase), worstScale, qPrintable(worstScaleCase),
                      rowsOk ? "" : ", rows differ");
        bench::Verdict("report-filters", figure, "<= 1.5x, per row <= 1.3x");
        return goalsOk && rowsOk ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "report-filters: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
}
