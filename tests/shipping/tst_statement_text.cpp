// The whole statement a few panels run, against texts written down beside this
// test (expected/*.sql) from what the report must ask the database: the stored
// statements, the filter lines and the tails together. Any change to a stored
// statement, a condition or a tail shows here, whatever the rows of the sample
// happen to be.
//
// The texts are compared as the database reads them: token by token, with
// blanks and line breaks between tokens free, unquoted words in any letter
// case, and comments, quoted names and literals exactly.
#include "ShippingStatements.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Version = ShippingPanelState::Version;
using PrintType = ShippingPanelState::PrintType;
using db::FieldType;

QStringList sqlTokens(const QString& text) {
    QStringList tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto isWord = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
               c == QLatin1Char('#');
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            // A line comment ends the line: what follows it on the same line is
            // part of it, so a lost line break shows.
            qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            tokens << text.mid(i, end - i).trimmed();
            i = end;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            tokens << text.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    if (c == QLatin1Char('\'') && j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens << text.mid(i, j + 1 - i);
            i = j + 1;
        } else if (isWord(c)) {
            qsizetype j = i;
            while (j < n && isWord(text[j]))
                ++j;
            tokens << text.mid(i, j - i).toUpper();
            i = j;
        } else {
            tokens << QString(c);
            ++i;
        }
    }
    return tokens;
}

QString expectedText(const char* fixture) {
    QFile file(QStringLiteral(EXPEDICAO_SHIPPING_EXPECTED_DIR "/%1").arg(QLatin1String(fixture)));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing fixture %1>").arg(QLatin1String(fixture));
    return QString::fromUtf8(file.readAll());
}

std::string around(const QStringList& tokens, qsizetype at) {
    const qsizetype from = std::max<qsizetype>(0, at - 8);
    return tokens.mid(from, at - from).join(QLatin1Char(' ')).toStdString() + " >>> " +
           tokens.mid(at, 8).join(QLatin1Char(' ')).toStdString();
}

void expectSameStatement(const QStringList& lines, const char* fixture) {
    const QStringList actual = sqlTokens(lines.join(QLatin1Char('\n')));
    const QStringList expected = sqlTokens(expectedText(fixture));
    const qsizetype common = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << fixture << ": first difference at token " << i
                          << "\n  expected: " << around(expected, i)
                          << "\n  actual:   " << around(actual, i) << "\nthe statement:\n"
                          << lines.join(QLatin1Char('\n')).toStdString();
            return;
        }
    }
    EXPECT_EQ(actual.size(), expected.size())
        << fixture << ": one text goes on after the other\n  expected: " << around(expected, common)
        << "\n  actual:   " << around(actual, common);
}

struct Param {
    const char* name;
    FieldType type;
    QVariant value;
};

void expectParams(const AssembledStatement& s, const std::vector<Param>& expected,
                  const char* fixture) {
    QStringList names;
    for (const ShippingParam& p : s.params)
        names << p.name;
    EXPECT_EQ(s.params.size(), expected.size())
        << fixture << ": " << names.join(", ").toStdString();
    for (const Param& e : expected) {
        const ShippingParam* p = s.Find(QString::fromLatin1(e.name));
        if (!p) {
            ADD_FAILURE() << fixture << ": no parameter " << e.name;
            continue;
        }
        EXPECT_EQ(p->type, e.type) << fixture << " " << e.name;
        EXPECT_EQ(p->value, e.value) << fixture << " " << e.name;
    }
}

ShippingPanelState panel(Version v, double company, const char* mode, PrintType t) {
    ShippingPanelState s;
    s.version = v;
    s.pickerCompany = s.listCompany = company;
    s.filtroDigitacaoPedido = QString::fromLatin1(mode);
    s.printType = t;
    return s;
}

const QDate kMar01(2024, 3, 1);
const QDate kMar31(2024, 3, 31);

// Version 1, region mode, analytic: packing list 500 of company 1.
ShippingPanelState regionDetailV1() {
    ShippingPanelState s = panel(Version::V1, 1, "R", PrintType::Analitico);
    s.romaneio = {true, 500};
    return s;
}

// Version 1, team mode, synthetic broken by order: order 130 of company 2,
// so the order-detail columns replace the marker and join the grouping.
ShippingPanelState teamSummaryByOrderV1() {
    ShippingPanelState s = panel(Version::V1, 2, "E", PrintType::Sintetico);
    s.pedido = {true, 130};
    s.quebra = 1;
    return s;
}

// Version 2, region mode, synthetic with traceability: packing list 500 of
// company 1 produced in March, the production dates on the outer query.
ShippingPanelState regionTracedSummaryV2() {
    ShippingPanelState s = panel(Version::V2, 1, "R", PrintType::Sintetico);
    s.codRastreabilidade = true;
    s.romaneio = {true, 500};
    s.producao = {true, kMar01, kMar31};
    return s;
}

TEST(ShippingStatementText, IsTheStatementTheReportMustRun) {
    struct Case {
        const char* fixture;
        std::function<ShippingPanelState()> panel;
        const char* holder;
        std::vector<Param> params;
    };
    const Case cases[] = {
        {"v1_analitico_regiao_romaneio.sql",
         regionDetailV1,
         "Q_ExpedicaoAnalitico",
         {{"SEQ_ROM", FieldType::Float, 500.0}, {"EMPRESA", FieldType::Float, 1.0}}},
        {"v1_sintetico_equipe_pedido.sql",
         teamSummaryByOrderV1,
         "Q_ExpedicaoSinteticoEquipe",
         {{"SEQ_PED", FieldType::Float, 130.0},
          {"EMPRESA", FieldType::Float, 2.0},
          {"QUEBRA", FieldType::Float, 1.0}}},
        {"v2_sintetico_rast_regiao_producao.sql",
         regionTracedSummaryV2,
         "Q_ExpedicaoSinteticoRast",
         {{"SEQ_ROM", FieldType::Float, 500.0},
          {"EMPRESA", FieldType::Float, 1.0},
          {"DT_PROD_INI", FieldType::Date, kMar01},
          {"DT_PROD_FIM", FieldType::Date, kMar31},
          {"QUEBRA", FieldType::Float, 0.0}}},
    };
    for (const Case& c : cases) {
        const AssembledStatement s = AssembleShippingStatement(c.panel());
        EXPECT_EQ(s.holder, QString::fromLatin1(c.holder)) << c.fixture;
        expectSameStatement(s.lines, c.fixture);
        expectParams(s, c.params, c.fixture);
    }
}

TEST(ShippingStatementText, IsTheSlaughterSummaryTheReportMustRun) {
    struct Case {
        const char* fixture;
        std::function<ShippingPanelState()> panel;
        std::vector<Param> params;
    };
    const Case cases[] = {
        {"resumo_abate_v1_romaneio.sql", regionDetailV1, {{"SEQ_ROM", FieldType::Float, 500.0}}},
        {"resumo_abate_v2_romaneio_producao.sql",
         regionTracedSummaryV2,
         {{"SEQ_ROM", FieldType::Float, 500.0},
          {"DT_PROD_INI", FieldType::Date, kMar01},
          {"DT_PROD_FIM", FieldType::Date, kMar31}}},
    };
    for (const Case& c : cases) {
        const AssembledStatement s = AssembleSlaughterSummary(c.panel());
        expectSameStatement(s.lines, c.fixture);
        expectParams(s, c.params, c.fixture);
    }
}

// The comparison itself: free layout and letter case of words, but not of
// what is quoted or commented, and a line comment swallows the rest of its line.
TEST(ShippingStatementText, TokensIgnoreLayoutOnly) {
    EXPECT_EQ(sqlTokens("select a.b  X\n from T"), sqlTokens("SELECT A.B x FROM t"));
    EXPECT_NE(sqlTokens("select 'a'"), sqlTokens("select 'A'"));
    EXPECT_NE(sqlTokens("select \"Descrição\""), sqlTokens("select \"DESCRIÇÃO\""));
    EXPECT_NE(sqlTokens("select /*PRG# 344*/ 1"), sqlTokens("select /*prg# 344*/ 1"));
    EXPECT_NE(sqlTokens("x --c\n else"), sqlTokens("x --c else"));
    EXPECT_EQ(sqlTokens("'it''s' x"), (QStringList{"'it''s'", "X"}));
}

} // namespace
