// `expedicao report` run as the program it is, on a copy of the sample.
#include "HostProgram.h"
#include "ShippingStandIn.h"
#include "StandInDatabase.h"
#include "data/QueryHelpers.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace shipping_test;

namespace {

struct Outcome {
    int exitCode = -1;
    QStringList out; // lines
    QString err;
};

Outcome report(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EXPEDICAO_PASSWORD"), standin::UserPassword());
    const ProgramOutcome r = RunProgram(QStringLiteral(EXPEDICAO_HOST_BINARY),
                                        QStringList{QStringLiteral("report")} + args, env);
    QString out = r.out;
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return {r.exitCode, out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n')), r.err};
}

QStringList onSample(const QStringList& args) {
    return QStringList{QStringLiteral("--db"), SharedSample(), QStringLiteral("--user"),
                       QStringLiteral("DEMO")} +
           args;
}

// A statement's block: its lines up to the empty line, then its parameter
// lines up to the next empty line or the end. The main statement's block
// starts the output; the summary's follows the line "-- holder".
struct Block {
    QStringList lines, params;
};
Block block(const QStringList& out, const QString& holder = {}) {
    Block b;
    qsizetype i = holder.isEmpty() ? 0 : out.indexOf(QStringLiteral("-- ") + holder) + 1;
    if (i <= 0 && !holder.isEmpty())
        return b;
    for (; i < out.size() && !out[i].isEmpty(); ++i)
        b.lines << out[i];
    for (++i; i < out.size() && !out[i].isEmpty(); ++i)
        b.params << out[i];
    return b;
}

} // namespace

// --sql prints the statements exactly as assembled, then their parameters
// with value and type; the slaughter-lot summary follows.
TEST(ReportCommand, SqlPrintsTheStatementsAndTheirParameters) {
    struct Case {
        QStringList args;
        const char* holder;
        QStringList params;
        QStringList summaryParams;
    };
    const Case cases[] = {
        {{"--packing-list", "500"},
         "Q_ExpedicaoAnalitico",
         {":SEQ_ROM = 500 (Float)", ":EMPRESA = 1 (Float)"},
         {":SEQ_ROM = 500 (Float)"}},
        {{"--v2", "--synthetic", "--break-by-order", "--company", "2", "--order", "130", "--label",
          "01/03/2024..31/03/2024", "--traceability"},
         "Q_ExpedicaoSinteticoEquipeRast",
         {":SEQ_PED = 130 (Float)", ":DT_ETQ_INI = 01/03/2024 (Date)",
          ":DT_ETQ_FIM = 31/03/2024 (Date)", ":EMPRESA = 2 (Float)", ":QUEBRA = 1 (Float)"},
         {":SEQ_PED = 130 (Float)", ":DT_ETQ_INI = 01/03/2024 (Date)",
          ":DT_ETQ_FIM = 31/03/2024 (Date)"}},
    };
    for (const Case& c : cases) {
        const Outcome r = report(onSample(c.args + QStringList{QStringLiteral("--sql")}));
        ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
        const Block main = block(r.out);
        ASSERT_FALSE(main.lines.isEmpty()) << c.holder << "\n" << r.out.join('\n').toStdString();
        // The printed lines are the statement as it is sent: the holder's
        // lines first, the conditions after them.
        const Version version = c.args.contains(QStringLiteral("--v2")) ? Version::V2 : Version::V1;
        QStringList stored = ShippingHolderLines(version, QString::fromLatin1(c.holder));
        if (c.args.contains(QStringLiteral("--order")))
            SubstituiTextoSQL(stored, QStringLiteral("/*DETALHES*/"), OrderDetailColumns(version));
        EXPECT_EQ(stored, main.lines.mid(0, stored.size()));
        EXPECT_GT(main.lines.size(), stored.size());
        EXPECT_EQ(c.params, main.params) << c.holder;
        const Block summary = block(r.out, QStringLiteral("Q_ResumoAbateBase"));
        EXPECT_EQ(QStringLiteral("ORDER BY v.numero_lote"),
                  summary.lines.value(summary.lines.size() - 1));
        EXPECT_EQ(c.summaryParams, summary.params) << c.holder;
    }
}

// --rows prints the report's rows under a header of field names, an empty
// line, then the slaughter-lot summary the same way.
TEST(ReportCommand, RowsPrintsTheReportThenTheSlaughterSummary) {
    const Outcome r = report(onSample(
        {QStringLiteral("--packing-list"), QStringLiteral("500"), QStringLiteral("--rows")}));
    ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
    const qsizetype gap = r.out.indexOf(QString());
    ASSERT_GT(gap, 0);
    const QStringList header = r.out[0].split(QLatin1Char('\t'));
    EXPECT_EQ(QStringLiteral("NUMERO_PEDIDO"), header.value(0));
    EXPECT_TRUE(header.contains(QStringLiteral("Descrição_Agente")));
    EXPECT_EQ(11, gap - 1); // packing list 500: 7 boxes of order 123, 2 of 124 twice
    for (qsizetype i = 1; i < gap; ++i)
        EXPECT_EQ(header.size(), r.out[i].split(QLatin1Char('\t')).size()) << i;
    const QStringList summary = r.out.mid(gap + 1);
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_EQ(QStringLiteral("DATA_PRODUCAO\tDATA_ABATE\tNUMERO_LOTE\tORIGEM\t"
                             "MENOR_DATA_VALIDADE\tMAIOR_DATA_VALIDADE"),
              summary[0].toUpper());
    EXPECT_EQ(6, summary.size() - 1);
}

// Refusals: the panel's checks exit 1 with their message; bad usage and a
// password on the command line exit 2. Nothing goes to standard output.
TEST(ReportCommand, RefusesWithAMessageAndAnExitStatus) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* message; // part of standard error
    };
    const QString db = SharedSample();
    const Case cases[] = {
        {onSample({"--sql"}), 1, "É Necessário escolher uma das opções!!!"},
        {onSample({"--packing-list", "999", "--sql"}), 1,
         "Atenção! O Romaneio ou Pedido não possui itens expedidos."},
        {onSample({"--lines", "10,x", "--rows"}), 2, "--lines: '10,x' is not a list"},
        // The synthetic report has no box filter: a box number alone is no filter.
        {onSample({"--box", "24030500000001001", "--synthetic", "--sql"}), 1,
         "É Necessário escolher uma das opções!!!"},
        // An empty report says so, as the window does, and prints nothing.
        {onSample({"--company", "3", "--packing-list", "530", "--rows"}), 1,
         "Não há nada para Imprimir ou Usuário sem permissões!\nPor favor"},
        {onSample({"--v2", "--packing-list", "987654", "--rows"}), 1,
         "Não há nada para Imprimir!!!"},
        {onSample({"--packing-list", "500", "--rows", "--password", "segredo"}), 2,
         "never given on the command line"},
        {onSample({"--odbc", "DSN=X;", "--packing-list", "500", "--sql"}), 2, "--db or --odbc"},
    };
    for (const Case& c : cases) {
        const Outcome r = report(c.args);
        EXPECT_EQ(c.exitCode, r.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message)))
            << c.args.join(' ').toStdString() << "\n"
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }
}
