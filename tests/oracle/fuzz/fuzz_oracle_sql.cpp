// libFuzzer target: any text given to the Oracle dialect is either translated
// into SQLite SQL that SQLite accepts, or refused with an Oracle error. Nothing
// crashes, hangs or leaks, whatever the input.
#include "core/Exception.h"
#include "oracle/Dialect.h"
#include "oracle/Parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

const char* kSchema = R"(
CREATE TABLE "KORVU_VEN.PEDIDO"(SEQUENCIAL_PEDIDO NUMBER(10) PRIMARY KEY, CODIGO_EMPRESA NUMBER(4),
    SEQUENCIAL_ROMANEIO NUMBER(10), OBSERVACAO VARCHAR2(400), DATA_EMISSAO DATE);
CREATE TABLE "KORVU_VEN.ROMANEIO"(SEQUENCIAL_ROMANEIO NUMBER(10) PRIMARY KEY, CODIGO_MOTORISTA NUMBER(10),
    PLACA_VEICULO VARCHAR2(8), DATA DATE);
CREATE TABLE "KORVU_RH.FUNCIONARIO"(CODIGO_FUNCIONARIO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60),
    USERNAME VARCHAR2(30), VISUALIZAR_REGIOES NUMBER(1));
CREATE TABLE "KORVU_VEN.ITEM_PEDIDO_LOTE"(ID_ITEM_PEDIDO_LOTE NUMBER(10) PRIMARY KEY, SEQUENCIAL_PEDIDO NUMBER(10),
    NUMERO_CAIXA VARCHAR2(20), PESO NUMBER(10,3), DATA_MOVIMENTACAO DATE, FOTO BLOB);
CREATE VIEW "KORVU_VEN.V_CAIXA" AS SELECT NUMERO_CAIXA, PESO FROM "KORVU_VEN.ITEM_PEDIDO_LOTE";
)";

struct World {
    sqlite3* db = nullptr;
    ora::RoutineRegistry routines;
    ora::Dialect* dialect = nullptr;
    World() {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        routines.AddFunction({QStringLiteral("KORVU.PKG_KORVU.GET_EMPRESA"),
                              ora::OraType::Number,
                              {},
                              [](ora::RoutineCall&) { return QVariant(1); }});
        routines.AddFunction({QStringLiteral("KORVU.PERMISSAO_EMPRESA"),
                              ora::OraType::Number,
                              {ora::OraType::Number},
                              [](ora::RoutineCall&) { return QVariant(1); }});
        routines.AddProcedure({QStringLiteral("KORVU.PKG_KORVU.SET_EMPRESA"),
                               {ora::OraType::Number},
                               [](ora::RoutineCall&) {}});
        dialect = new ora::Dialect(db, routines);
    }
};

// SQLite refusing translated text for these reasons means the translation is wrong.
bool translationBug(const char* message) {
    for (const char* s : {"syntax error", "no such column", "no such table", "no such function",
                          "wrong number of arguments", "ambiguous column", "unrecognized token",
                          "misuse of aggregate", "not allowed in ON"})
        if (std::strstr(message, s))
            return true;
    return false;
}

void check(sqlite3* db, const QString& sql, const char* input) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        const char* message = sqlite3_errmsg(db);
        if (translationBug(message)) {
            std::fprintf(stderr, "input: %s\ntranslation: %s\nSQLite: %s\n", input,
                         utf8.constData(), message);
            std::abort();
        }
    }
    sqlite3_finalize(stmt);
}

} // namespace

// Long chains (thousands of compound operands, nested subqueries, long
// expressions) are longer than the inputs the fuzzer makes: an input that
// starts with byte 1 is a shape, "\x01" N1 N2 head "\x02" part "\x02" tail,
// standing for head, then part (N1 * 256 + N2) % 12000 times, then tail.
QByteArray expandShape(const QByteArray& input) {
    if (input.size() < 3 || input[0] != '\x01')
        return input;
    const int count =
        ((static_cast<unsigned char>(input[1]) << 8) | static_cast<unsigned char>(input[2])) %
        12000;
    const QList<QByteArray> pieces = input.mid(3).split('\x02');
    const QByteArray head = pieces.value(0), part = pieces.value(1), tail = pieces.value(2);
    QByteArray out = head;
    out.reserve(head.size() + part.size() * count + tail.size());
    for (int i = 0; i < count; ++i)
        out += part;
    return out + tail;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const QByteArray bytes =
        expandShape(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QString text = QString::fromUtf8(bytes);
    try {
        auto t = world.dialect->Translate(text, {{QStringLiteral("A"), ora::OraType::Number},
                                                 {QStringLiteral("B"), ora::OraType::Text},
                                                 {QStringLiteral("C"), ora::OraType::Date}});
        if (!t->sql.isEmpty())
            check(world.db, t->sql, bytes.constData());
        for (const auto& step : t->steps)
            if (!step.sql.isEmpty())
                check(world.db, step.sql, bytes.constData());
    } catch (const EDatabaseError& e) {
        if (!e.Message().startsWith(QLatin1String("ORA-"))) {
            std::fprintf(stderr, "error not in Oracle's form: %s\n", qPrintable(e.Message()));
            std::abort();
        }
    }
    return 0;
}
