#include "Schema.h"

#include "Sqlite.h"

#include <QByteArray>
#include <cstring>
#include <string>
#include <vector>

namespace oracle::server {

namespace {

// The statement text after leading blanks and comments.
const char* skipComments(const char* sql) {
    for (;;) {
        while (*sql == ' ' || *sql == '\n' || *sql == '\r' || *sql == '\t')
            ++sql;
        if (sql[0] == '-' && sql[1] == '-') {
            while (*sql && *sql != '\n')
                ++sql;
        } else if (sql[0] == '/' && sql[1] == '*') {
            const char* end = std::strstr(sql + 2, "*/");
            sql = end ? end + 2 : sql + std::strlen(sql);
        } else {
            return sql;
        }
    }
}

bool isIndex(const char* sql) {
    sql = skipComments(sql);
    return std::strncmp(sql, "CREATE INDEX", 12) == 0 ||
           std::strncmp(sql, "CREATE UNIQUE INDEX", 19) == 0;
}

// The statements of the schema text, split at the semicolons that end them
// (outside quotes and comments).
std::vector<std::string> statements(const char* text) {
    std::vector<std::string> out;
    std::string current;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
            if (!*p)
                break;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 1 : p + std::strlen(p) - 1;
            continue;
        } else if (*p == '\'' || *p == '"') {
            const char quote = *p;
            current += *p++;
            while (*p && *p != quote)
                current += *p++;
            if (!*p)
                break;
        } else if (*p == ';') {
            out.push_back(current);
            current.clear();
            continue;
        }
        current += *p;
    }
    if (current.find_first_not_of(" \r\n\t") != std::string::npos)
        out.push_back(current);
    return out;
}

// Runs the statements of the schema, those that are indexes or those that are
// not.
void runSchema(sqlite3* db, bool wantIndexes, bool wantOthers) {
    for (const std::string& statement : statements(SchemaSql())) {
        const bool index = isIndex(statement.c_str());
        if ((index && wantIndexes) || (!index && wantOthers))
            sql::Exec(db, statement.c_str());
    }
}

struct KnownError {
    const char* code;
    const char* message;
};

// What the user reads for the server errors the suite meets in practice. The
// technical text stays available to support through the error window's copy
// command.
const KnownError kKnownErrors[] = {
    {"ORA-00001", "Já existe um registro com esta identificação. Verifique os dados informados."},
    {"ORA-00054", "O registro está sendo alterado por outro usuário. Aguarde alguns instantes e "
                  "tente novamente."},
    {"ORA-00060",
     "A operação entrou em conflito com a de outro usuário e foi cancelada. Tente novamente."},
    {"ORA-00904",
     "A consulta pede uma informação que não existe no banco de dados. Contate o suporte."},
    {"ORA-00907", "A consulta enviada ao banco de dados está incorreta. Contate o suporte."},
    {"ORA-00933", "A consulta enviada ao banco de dados está incorreta. Contate o suporte."},
    {"ORA-00936", "A consulta enviada ao banco de dados está incorreta. Contate o suporte."},
    {"ORA-00942",
     "Uma tabela necessária não existe ou o usuário não tem acesso a ela. Contate o suporte."},
    {"ORA-01013", "A operação foi cancelada pelo usuário."},
    {"ORA-01017", "Usuário ou senha inválidos."},
    {"ORA-01031", "O usuário não tem permissão para esta operação."},
    {"ORA-01400", "Um campo obrigatório não foi informado."},
    {"ORA-01401", "Um valor informado é maior do que o campo permite."},
    {"ORA-01416", "A consulta enviada ao banco de dados está incorreta. Contate o suporte."},
    {"ORA-01438", "Um valor numérico informado é maior do que o campo permite."},
    {"ORA-01468", "A consulta enviada ao banco de dados está incorreta. Contate o suporte."},
    {"ORA-01476", "Houve uma divisão por zero no cálculo."},
    {"ORA-01719", "A consulta enviada ao banco de dados está incorreta. Contate o suporte."},
    {"ORA-01722", "Um valor informado não é um número válido."},
    {"ORA-01830", "Uma data informada não está no formato esperado (dd/mm/aaaa)."},
    {"ORA-01840", "Uma data informada não está no formato esperado (dd/mm/aaaa)."},
    {"ORA-01843", "Uma data informada tem um mês inválido."},
    {"ORA-01847", "Uma data informada tem um dia inválido para o mês."},
    {"ORA-01858", "Uma data informada não está no formato esperado (dd/mm/aaaa)."},
    {"ORA-01861", "Uma data informada não está no formato esperado (dd/mm/aaaa)."},
    {"ORA-01918", "O usuário informado não existe."},
    {"ORA-01919", "O perfil de acesso informado não existe."},
    {"ORA-01924", "O perfil de acesso não foi concedido a este usuário."},
    {"ORA-01979", "A senha do perfil de acesso é inválida. Contate o administrador do sistema."},
    {"ORA-02291", "O registro faz referência a um cadastro que não existe."},
    {"ORA-02292", "O registro não pode ser excluído porque há outros registros que dependem dele."},
    {"ORA-03113",
     "A conexão com o servidor de banco de dados foi perdida. Entre novamente no sistema."},
    {"ORA-03114", "Não há conexão com o servidor de banco de dados. Entre novamente no sistema."},
    {"ORA-06502", "Um valor informado é inválido ou maior do que o campo permite."},
    {"ORA-12154", "Não foi possível localizar o servidor de banco de dados. Contate o suporte."},
    {"ORA-12541", "O servidor de banco de dados não está disponível. Contate o suporte."},
    {"ORA-12899", "Um valor informado é maior do que o campo permite."},
    {"ORA-28000", "A conta do usuário está bloqueada. Contate o administrador do sistema."},
    {"ORA-28001", "A senha do usuário expirou. Contate o administrador do sistema."},
};

const char kSchemaSql[] =
#include "SchemaSql.inc"
    ;

} // namespace

const char* SchemaSql() {
    return kSchemaSql;
}

void CreateSchema(sqlite3* db, Indexes indexes) {
    runSchema(db, indexes == Indexes::WithTables, true);
    // The administrator and the suite's role; the sample gives them passwords.
    sql::Exec(db,
              "INSERT INTO \"SYS.USER$\" (NAME, TYPE, PASSWORD_HASH) VALUES"
              " ('SYS', 'USER', NULL), ('KORVU_USER', 'ROLE', NULL);"
              "INSERT INTO \"SYS.DBA_USERS\" (USERNAME, ACCOUNT_STATUS, CREATED)"
              " VALUES ('SYS', 'LOCKED', 1704153600);"
              "INSERT INTO \"SYS.DBA_ROLES\" (ROLE, PASSWORD_REQUIRED) VALUES ('KORVU_USER', 'NO');"
              "INSERT INTO \"SYS.DBA_SYS_PRIVS\" (GRANTEE, PRIVILEGE) VALUES"
              " ('SYS', 'SELECT ANY TABLE'), ('SYS', 'INSERT ANY TABLE'),"
              " ('SYS', 'UPDATE ANY TABLE'), ('SYS', 'DELETE ANY TABLE'),"
              " ('SYS', 'CREATE ANY VIEW');");
    GrantSuiteRights(db);
    sql::Stmt insert(db,
                     "INSERT INTO \"KORVU.ERRO_MENSAGEM\" (CODIGO_ERRO, MENSAGEM) VALUES (?, ?)");
    for (const KnownError& e : kKnownErrors) {
        insert.Text(std::string_view(e.code)).Text(std::string_view(e.message));
        insert.Run();
    }
}

void GrantSuiteRights(sqlite3* db) {
    sql::Stmt grant(db, "INSERT OR IGNORE INTO \"SYS.DBA_TAB_PRIVS\""
                        " (GRANTEE, OWNER, TABLE_NAME, PRIVILEGE) VALUES (?, ?, ?, ?)");
    const auto add = [&](const char* grantee, const QString& object, const char* privilege) {
        const qsizetype dot = object.lastIndexOf(QLatin1Char('.'));
        grant.Text(grantee).Text(object.left(dot)).Text(object.mid(dot + 1)).Text(privilege);
        grant.Run();
    };
    std::vector<QString> tables;
    {
        sql::Stmt list(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"
                           " AND name LIKE '%.%' ORDER BY name");
        while (list.Step())
            tables.push_back(list.ColumnText(0));
    }
    for (const QString& table : tables) {
        if (table.startsWith(QLatin1String("SYS."))) {
            // The dictionary is there for everyone to read; its hashes are not.
            if (table != QLatin1String("SYS.USER$"))
                add("PUBLIC", table, "SELECT");
            continue;
        }
        add("KORVU_USER", table, "SELECT");
    }
    // The session's own tables (TEMP, created at logon): the handoff writes
    // and consumes the session rows, the accounting records its findings.
    for (const char* table : {"KORVU.KORVU_SESSION", "KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO"})
        for (const char* privilege : {"SELECT", "INSERT", "UPDATE", "DELETE"})
            add("KORVU_USER", QString::fromLatin1(table), privilege);
}

void CreateIndexes(sqlite3* db) {
    runSchema(db, true, false);
}

void CreateSessionObjects(sqlite3* db) {
    sql::Exec(db, "CREATE TEMP TABLE IF NOT EXISTS \"KORVU.KORVU_SESSION\" ("
                  " NAME VARCHAR2(100) NOT NULL,"
                  " C_VALUE VARCHAR2(4000),"
                  " N_VALUE NUMBER);"
                  "CREATE TEMP TABLE IF NOT EXISTS \"KORVU_FIS.INCONSISTENCIA_CONTABILIZACAO\" ("
                  " ID_INCONSISTENCIA NUMBER(10) NOT NULL PRIMARY KEY,"
                  " CODIGO_EMPRESA NUMBER(4) NOT NULL,"
                  " DATA DATE NOT NULL,"
                  " CHAVE NUMBER(12),"
                  " ESPECIE VARCHAR2(40),"
                  " DOCUMENTO VARCHAR2(40),"
                  " DESCRICAO_ERRO VARCHAR2(4000),"
                  " USUARIO VARCHAR2(30));");
}

QString DefaultErrorMessage() {
    return QStringLiteral(
        "Não foi possível concluir a operação no banco de dados. Tente novamente; se o problema "
        "continuar, use \"Copiar informações técnicas\" e envie o texto ao suporte.");
}

} // namespace oracle::server
