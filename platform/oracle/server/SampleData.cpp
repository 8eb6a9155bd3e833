#include "SampleData.h"

#include "LogoBitmap.h"
#include "Password.h"
#include "Schema.h"
#include "Sqlite.h"
#include "core/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace oracle::server {

namespace {

// ------------------------------------------------------------------ dates
// Wall-clock seconds since 1970-01-01 00:00:00, the storage of DATE.
constexpr qint64 daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int y, m, d;
};

constexpr Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (m <= 2)), m, d};
}

constexpr qint64 kDay = 86400;

constexpr qint64 at(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0) {
    return daysFromCivil(y, m, d) * kDay + hh * 3600 + mi * 60 + ss;
}

qint64 dayOf(qint64 secs) {
    return secs >= 0 ? secs / kDay : (secs - kDay + 1) / kDay;
}
qint64 midnight(qint64 secs) {
    return dayOf(secs) * kDay;
}

// yymmdd of a date, as box and lot numbers carry it.
int yymmdd(qint64 secs) {
    const Civil c = civilFromDays(dayOf(secs));
    return (c.y % 100) * 10000 + c.m * 100 + c.d;
}

// ------------------------------------------------------------------ random
// SplitMix64: small, fast, and the same sequence on every platform (the
// standard distributions are not).
class Rng {
public:
    explicit Rng(quint64 seed) : s_(seed) {}
    quint64 Next() {
        quint64 z = (s_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n
    int Below(int n) { return int(((Next() >> 32) * quint64(n)) >> 32); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(double p) { return Unit() < p; }
    double Weight(double lo, double hi) {
        return std::round((lo + (hi - lo) * Unit()) * 1000) / 1000;
    }
    template <class T, size_t N>
    const T& Pick(const std::array<T, N>& a) {
        return a[size_t(Below(int(N)))];
    }
    template <class T>
    const T& Pick(const std::vector<T>& a) {
        return a[size_t(Below(int(a.size())))];
    }

private:
    quint64 s_;
};

// ------------------------------------------------------------------ reference data
struct Company {
    int code;
    const char* name;
    const char* tradeName;
    const char* cnpj;
    const char* city;
    const char* uf;
    int sif;
    enum Logo { Bitmap, None, NotABitmap } logo;
    quint32 colour;
    bool hasParameters;
    const char* mode;         // FILTRO_DIGITACAO_PEDIDO
    std::optional<int> exibe; // EXIBE_PROD_EXPEDICAO
    const char* traceMask;    // KORVU_PCP.PARAMETROS, nullptr: no row
    int bulkShare;            // share of the random orders, in percent
};

const std::array<Company, 6> kCompanies = {{
    {1, "Frigorífico Korvu Ltda", "Korvu Carnes", "12.345.678/0001-90", "Campo Grande", "MS", 123,
     Company::Bitmap, 0x8b1a1a, true, "R", 1, "####.######.####", 58},
    {2, "Korvu Alimentos S.A.", "Korvu Alimentos", "23.456.789/0001-01", "Goiânia", "GO", 4567,
     Company::Bitmap, 0x1f4e79, true, "E", 0, nullptr, 26},
    {3, "Distribuidora Korvu Sul Ltda", "Korvu Sul", "34.567.890/0001-12", "Chapecó", "SC", 889,
     Company::None, 0, false, nullptr, std::nullopt, nullptr, 2},
    {4, "Korvu Carnes Nordeste Ltda", "Korvu Nordeste", "45.678.901/0001-23", "Feira de Santana",
     "BA", 2345, Company::Bitmap, 0x2e7d32, true, "R", std::nullopt, nullptr, 7},
    {5, "Korvu Exportação S.A.", "Korvu Export", "56.789.012/0001-34", "Cuiabá", "MT", 77,
     Company::Bitmap, 0x6a1b9a, true, "E", 1, "SIF ####-######-####", 4},
    {6, "Korvu Logística Ltda", "Korvu Log", "67.890.123/0001-45", "Araçatuba", "SP", 3456,
     Company::NotABitmap, 0, true, "R", 0, nullptr, 3},
}};

const std::array<const char*, 8> kRegions = {
    "Sul",   "Sudeste",     "Centro-Oeste",     "Nordeste",
    "Norte", "Interior SP", "Grande São Paulo", "Exportação"};

const std::array<const char*, 6> kTeams = {"Varejo Capital",        "Atacado",    "Food Service",
                                           "Redes e Supermercados", "Exportação", "Interior"};

struct Line {
    int seq, code;
    const char* name;
    const char* abbreviation;
};

const std::array<Line, 8> kLines = {{{1, 10, "Cortes Traseiros", "TRA"},
                                     {2, 20, "Cortes Dianteiros", "DIA"},
                                     {3, 30, "Miúdos", "MIU"},
                                     {4, 40, "Carcaças e Quartos", "CAR"},
                                     {5, 50, "Suínos", "SUI"},
                                     {6, 60, "Porcionados", "POR"},
                                     {7, 70, "Congelados Exportação", "EXP"},
                                     {8, 80, "Subprodutos", "SUB"}}};

struct Product {
    int code;
    const char* name;
    int line;            // CODIGO_LINHA
    const char* kind;    // TIPO_CLASSIFICACAO
    int piece;           // TIPO_PECA
    double minKg, maxKg; // box weight
    int shelfLifeDays;
};

const std::array<Product, 41> kProducts = {{
    {1001, "Picanha Bovina Resfriada", 10, "DES", 1, 14, 22, 45},
    {1002, "Contrafilé Bovino Resfriado", 10, "DES", 1, 18, 28, 45},
    {1003, "Alcatra Bovina Resfriada", 10, "DES", 1, 18, 28, 45},
    {1004, "Maminha Bovina Resfriada", 10, "DES", 1, 12, 20, 45},
    {1005, "Fraldinha Bovina Resfriada", 10, "DES", 1, 12, 20, 45},
    {1006, "Filé Mignon Bovino Resfriado", 10, "DES", 1, 10, 18, 45},
    {1007, "Coxão Mole Bovino Resfriado", 10, "DES", 1, 20, 30, 45},
    {1008, "Coxão Duro Bovino Resfriado", 10, "DES", 1, 20, 30, 45},
    {1009, "Patinho Bovino Resfriado", 10, "DES", 1, 20, 30, 45},
    {1010, "Lagarto Bovino Resfriado", 10, "DES", 1, 18, 26, 45},
    {1011, "Traseiro Bovino Serrote", 10, "DES", 4, 60, 95, 20},
    {1012, "Traseiro Especial Bovino", 10, "DES", 4, 55, 90, 20},
    {2001, "Acém Bovino Resfriado", 20, "DES", 2, 20, 30, 45},
    {2002, "Paleta Bovina Resfriada", 20, "DES", 2, 20, 30, 45},
    {2003, "Peito Bovino Resfriado", 20, "DES", 2, 18, 28, 45},
    {2004, "Cupim Bovino Resfriado", 20, "DES", 2, 12, 22, 45},
    {2005, "Músculo Dianteiro Bovino", 20, "DES", 2, 18, 28, 45},
    {2006, "Costela Bovina Janela", 20, "DES", 2, 22, 32, 45},
    {2007, "Dianteiro Bovino com Osso", 20, "DES", 3, 50, 80, 20},
    {3001, "Fígado Bovino Congelado", 30, "MIU", 0, 10, 20, 365},
    {3002, "Língua Bovina Congelada", 30, "MIU", 0, 10, 18, 365},
    {3003, "Coração Bovino Congelado", 30, "MIU", 0, 10, 18, 365},
    {3004, "Rabo Bovino Congelado", 30, "MIU", 0, 12, 20, 365},
    {3005, "Bucho Bovino Congelado", 30, "MIU", 0, 15, 25, 365},
    {4001, "Quarto Traseiro Casado", 40, "CCO", 0, 70, 110, 15},
    {4002, "Quarto Dianteiro Bovino", 40, "CCO", 0, 60, 95, 15},
    {4003, "Ponta de Agulha Bovina", 40, "CCO", 0, 30, 50, 15},
    {4004, "Meia Carcaça Bovina", 40, "CCO", 0, 110, 140, 15},
    {5001, "Pernil Suíno Resfriado", 50, "SUI", 1, 18, 26, 30},
    {5002, "Lombo Suíno Resfriado", 50, "SUI", 1, 14, 22, 30},
    {5003, "Costela Suína Resfriada", 50, "SUI", 2, 16, 24, 30},
    {5004, "Paleta Suína Resfriada", 50, "SUI", 2, 18, 26, 30},
    {5005, "Barriga Suína Resfriada", 50, "SUI", 2, 16, 24, 30},
    {6001, "Bife de Contrafilé Porcionado", 60, "IND", 0, 8, 12, 120},
    {6002, "Hambúrguer Bovino 120 g", 60, "IND", 0, 6, 10, 180},
    {6003, "Carne Moída Bovina Congelada", 60, "IND", 0, 8, 12, 180},
    {7001, "Striploin Bovino Congelado", 70, "EXP", 1, 20, 27, 540},
    {7002, "Tenderloin Bovino Congelado", 70, "EXP", 1, 15, 22, 540},
    {7003, "Brisket Bovino Congelado", 70, "EXP", 2, 20, 27, 540},
    {8001, "Sebo Bovino Industrial", 80, "SUB", 0, 20, 25, 90},
    {8002, "Osso Bovino Serrado", 80, "SUB", 0, 20, 25, 30},
}};

const std::array<const char*, 24> kFirstNames = {
    "João",   "Maria",   "José",    "Ana",     "Antônio", "Francisca", "Carlos",  "Paulo",
    "Lúcia",  "Pedro",   "Marcos",  "Juliana", "Luiz",    "Fernanda",  "Rafael",  "Patrícia",
    "Sérgio", "Cláudia", "Roberto", "Adriana", "Márcio",  "Sandra",    "Eduardo", "Helena"};
const std::array<const char*, 24> kSurnames = {
    "Silva",  "Santos", "Oliveira",  "Souza",   "Rodrigues", "Ferreira", "Alves",   "Pereira",
    "Lima",   "Gomes",  "Costa",     "Ribeiro", "Martins",   "Carvalho", "Almeida", "Lopes",
    "Soares", "Araújo", "Fernandes", "Vieira",  "Barbosa",   "Rocha",    "Dias",    "Nascimento"};
const std::array<const char*, 12> kBusinesses = {
    "Supermercado", "Açougue",     "Casa de Carnes", "Mercearia",
    "Churrascaria", "Restaurante", "Atacadão",       "Distribuidora de Alimentos",
    "Empório",      "Frigorífico", "Hipermercado",   "Boutique de Carnes"};
const std::array<const char*, 20> kPlaces = {
    "Bom Preço", "São João",      "Santa Luzia", "Boa Vista",  "Nossa Senhora Aparecida",
    "Pantanal",  "Três Irmãos",   "Boi Gordo",   "Vila Nova",  "Primavera",
    "Estrela",   "São Cristóvão", "Ipê Amarelo", "Bela Vista", "Serra Dourada",
    "Rio Verde", "Progresso",     "Itaú",        "Cerrado",    "Gaúcho"};
const std::array<const char*, 6> kSuffixes = {"Ltda", "Ltda", "ME", "EIRELI", "S.A.", "Ltda"};
const std::array<std::pair<const char*, const char*>, 16> kCities = {{{"Campo Grande", "MS"},
                                                                      {"Dourados", "MS"},
                                                                      {"São Paulo", "SP"},
                                                                      {"Campinas", "SP"},
                                                                      {"Goiânia", "GO"},
                                                                      {"Anápolis", "GO"},
                                                                      {"Cuiabá", "MT"},
                                                                      {"Curitiba", "PR"},
                                                                      {"Porto Alegre", "RS"},
                                                                      {"Chapecó", "SC"},
                                                                      {"Salvador", "BA"},
                                                                      {"Recife", "PE"},
                                                                      {"Fortaleza", "CE"},
                                                                      {"Belém", "PA"},
                                                                      {"Belo Horizonte", "MG"},
                                                                      {"Brasília", "DF"}}};
const std::array<const char*, 8> kNotes = {
    "Entregar até as 10h; recebimento fecha ao meio-dia.",
    "  Cliente exige laudo de temperatura na entrega.",
    "Descarga com paleteira própria do cliente.",
    "Conferir lacre na chegada e registrar no canhoto.",
    "Pagamento antecipado confirmado pelo financeiro.",
    "   Não aceitar devolução parcial sem autorização do gerente regional.",
    "Agendar entrega com o comprador (Sr. Valdir) com um dia de antecedência.",
    "Carga mista: separar miúdos congelados dos cortes resfriados no caminhão."};
const std::array<const char*, 6> kFarms = {"Fazenda Santa Helena", "Fazenda Boa Esperança",
                                           "Fazenda Três Marias",  "Agropecuária Rio Claro",
                                           "Fazenda São Bento",    "Fazenda Campo Alegre"};

// ------------------------------------------------------------------ the writer
struct LotSpec {
    int origin = 'P';
    std::optional<qint64> printed;   // DATA_IMPRESSA
    std::optional<qint64> label;     // DATA_ETIQUETA
    std::optional<qint64> slaughter; // DATA_ABATE
    std::optional<int> sif;          // CODIGO_SIF
    std::optional<double> lotWeight; // PESO
    std::optional<double> standardWeight;
    double tare = 0.6;
    std::optional<qint64> pcpItem; // ID_ITEM_TABELA_PCP
    std::optional<qint64> carcass; // ID_REGISTRO_ABATE of a quarter
};

struct BoxSpec {
    qint64 item = 0;
    int shipped = 0; // product code in the box
    std::string number;
    double weight = 20;
    int pieces = 1;
    qint64 produced = 0; // DATA_PRODUCAO (midnight)
    qint64 moved = 0;    // DATA_MOVIMENTACAO
    std::optional<qint64> shelfSlot;
    std::optional<LotSpec> lot;
};

class Writer {
public:
    Writer(sqlite3* db, quint64 seed)
        : rng(seed), db_(db),
          company_(db, "INSERT INTO \"KORVU_FIS.EMPRESA\" VALUES (?,?,?,?,?,?,?,?)"),
          parameters_(db, "INSERT INTO \"KORVU_VEN.PARAMETROS\" VALUES (?,?,?)"),
          pcpParameters_(db, "INSERT INTO \"KORVU_PCP.PARAMETROS\" VALUES (?,?)"),
          region_(db, "INSERT INTO \"KORVU_FIN.REGIAO_VENDA\" VALUES (?,?)"),
          regionUser_(db, "INSERT INTO \"KORVU_FIN.REGIAO_USUARIO\" VALUES (?,?)"),
          team_(db, "INSERT INTO \"KORVU_VEN.EQUIPE_VENDA\" VALUES (?,?)"),
          teamUser_(db, "INSERT INTO \"KORVU_VEN.EQUIPE_VENDA_USUARIO\" VALUES (?,?)"),
          employee_(db, "INSERT INTO \"KORVU_RH.FUNCIONARIO\" VALUES (?,?,?,?,?)"),
          companyUser_(db, "INSERT INTO \"KORVU.EMPRESA_USUARIO\" VALUES (?,?)"),
          line_(db, "INSERT INTO \"KORVU_VEN.LINHA\" VALUES (?,?,?,?)"),
          product_(db, "INSERT INTO \"KORVU_VEN.PRODUTO\" VALUES (?,?,?,?,?,?,?)"),
          agent_(db, "INSERT INTO \"KORVU_FIN.REPRESENTANTE\" VALUES (?,?,?,?)"),
          customer_(db, "INSERT INTO \"KORVU_FIN.CLIENTE\" VALUES (?,?,?,?,?,?,?)"),
          shelf_(db, "INSERT INTO \"KORVU_PCP.PRATELEIRA\" VALUES (?,?,?)"),
          shelfSlot_(db, "INSERT INTO \"KORVU_PCP.ITEM_PRATELEIRA\" VALUES (?,?,?,?)"),
          packingList_(db, "INSERT INTO \"KORVU_VEN.ROMANEIO\" VALUES (?,?,?,?,?,?,?,?)"),
          order_(db, "INSERT INTO \"KORVU_VEN.PEDIDO\" VALUES (?,?,?,?,?,?,?,?,?,?)"),
          item_(db, "INSERT INTO \"KORVU_VEN.ITEM_PEDIDO\" VALUES (?,?,?,?,?)"),
          box_(db, "INSERT INTO \"KORVU_VEN.ITEM_PEDIDO_LOTE\" VALUES (?,?,?,?,?,?,?,?,?)"),
          invoice_(db, "INSERT INTO \"KORVU_MAT.NOTA_SAIDA\" VALUES (?,?,?,?,?,?,?,?)"),
          pcp_(db, "INSERT INTO \"KORVU_PCP.TABELA_PCP\" VALUES (?,?,?,?)"),
          pcpItem_(db, "INSERT INTO \"KORVU_PCP.ITEM_TABELA_PCP\" VALUES (?,?,?,?)"),
          lot_(db,
               "INSERT INTO \"KORVU_PCP.LOTE_ENTRADA\" VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          quarter_(db, "INSERT INTO \"KORVU_PCP.QUARTEIO\" VALUES (?,?,?,?,?)"),
          slaughterLot_(db, "INSERT INTO \"KORVU_PEC.LOTE_ABATE\" VALUES (?,?,?,?,?,?)"),
          carcass_(db, "INSERT INTO \"KORVU_PEC.REGISTRO_ABATE\" VALUES (?,?,?,?,?)") {
        for (const Product& p : kProducts)
            productIndex_[p.code] = &p;
    }

    Rng rng;

    // Rows written per table.
    std::map<QString, qint64> Counts() const {
        const std::pair<const char*, const sql::Stmt*> all[] = {
            {"KORVU_FIS.EMPRESA", &company_},
            {"KORVU_VEN.PARAMETROS", &parameters_},
            {"KORVU_PCP.PARAMETROS", &pcpParameters_},
            {"KORVU_FIN.REGIAO_VENDA", &region_},
            {"KORVU_FIN.REGIAO_USUARIO", &regionUser_},
            {"KORVU_VEN.EQUIPE_VENDA", &team_},
            {"KORVU_VEN.EQUIPE_VENDA_USUARIO", &teamUser_},
            {"KORVU_RH.FUNCIONARIO", &employee_},
            {"KORVU.EMPRESA_USUARIO", &companyUser_},
            {"KORVU_VEN.LINHA", &line_},
            {"KORVU_VEN.PRODUTO", &product_},
            {"KORVU_FIN.REPRESENTANTE", &agent_},
            {"KORVU_FIN.CLIENTE", &customer_},
            {"KORVU_PCP.PRATELEIRA", &shelf_},
            {"KORVU_PCP.ITEM_PRATELEIRA", &shelfSlot_},
            {"KORVU_VEN.ROMANEIO", &packingList_},
            {"KORVU_VEN.PEDIDO", &order_},
            {"KORVU_VEN.ITEM_PEDIDO", &item_},
            {"KORVU_VEN.ITEM_PEDIDO_LOTE", &box_},
            {"KORVU_MAT.NOTA_SAIDA", &invoice_},
            {"KORVU_PCP.TABELA_PCP", &pcp_},
            {"KORVU_PCP.ITEM_TABELA_PCP", &pcpItem_},
            {"KORVU_PCP.LOTE_ENTRADA", &lot_},
            {"KORVU_PCP.QUARTEIO", &quarter_},
            {"KORVU_PEC.LOTE_ABATE", &slaughterLot_},
            {"KORVU_PEC.REGISTRO_ABATE", &carcass_},
        };
        std::map<QString, qint64> out;
        for (const auto& [name, st] : all)
            out[QString::fromLatin1(name)] = st->RowsRun();
        return out;
    }

    // -------------------------------------------------- reference rows
    void Companies() {
        for (const Company& c : kCompanies) {
            QByteArray logo;
            if (c.logo == Company::Bitmap)
                logo = MakeLogoBitmap(c.colour, 1 + c.code % 4);
            else if (c.logo == Company::NotABitmap)
                logo = QByteArrayLiteral("GIF89a: this logo was stored in another format");
            company_.Int(c.code)
                .Text(c.name)
                .Text(c.tradeName)
                .Text(c.cnpj)
                .Text(c.city)
                .Text(c.uf)
                .Int(c.sif)
                .Blob(logo);
            company_.Run();
            if (c.hasParameters) {
                parameters_.Int(c.code).Text(c.mode).Opt(c.exibe);
                parameters_.Run();
            }
            if (c.traceMask) {
                pcpParameters_.Int(c.code).Text(c.traceMask);
                pcpParameters_.Run();
            }
        }
        for (int i = 0; i < int(kRegions.size()); ++i) {
            region_.Int(i + 1).Text(kRegions[size_t(i)]);
            region_.Run();
        }
        for (int i = 0; i < int(kTeams.size()); ++i) {
            team_.Int(i + 1).Text(kTeams[size_t(i)]);
            team_.Run();
        }
        for (const Line& l : kLines) {
            line_.Int(l.seq).Int(l.code).Text(l.name).Text(l.abbreviation);
            line_.Run();
        }
        for (const Product& p : kProducts) {
            const int lineSeq = p.line / 10;
            product_.Int(ProductSeq(p.code))
                .Int(p.code)
                .Text(p.name)
                .Text(p.kind)
                .Int(p.piece)
                .Int(lineSeq)
                .Text(std::string_view("KG"));
            product_.Run();
        }
        // Shelves: corridors A-F, 8 shelves each, 5 levels of 8 positions.
        qint64 slot = 1;
        for (int corridor = 0; corridor < 6; ++corridor) {
            for (int n = 1; n <= 8; ++n) {
                const qint64 shelf = corridor * 8 + n;
                shelf_.Int(shelf).Text(std::string(1, char('A' + corridor))).Int(n);
                shelf_.Run();
                for (int level = 1; level <= 5; ++level)
                    for (int position = 1; position <= 8; ++position) {
                        shelfSlot_.Int(slot++).Int(shelf).Int(level).Int(position);
                        shelfSlot_.Run();
                    }
            }
        }
        shelfSlots_ = slot - 1;
    }

    // Slot of shelf (corridor letter, shelf number, level, position).
    static qint64 ShelfSlot(char corridor, int shelf, int level, int position) {
        return ((qint64(corridor - 'A') * 8 + (shelf - 1)) * 5 + (level - 1)) * 8 + position;
    }

    void Users() {
        struct Employee {
            int code;
            const char* name;
            const char* user;
            std::optional<int> allRegions;
            const char* role;
        };
        const Employee people[] = {
            {1, "Usuário de Demonstração", "DEMO", 1, "Gerente Comercial"},
            {2, "Marta Regina Alves", "REGIONAL", 0, "Supervisora Regional"},
            {3, "Paulo Henrique Souza", "RESTRITO", 2, "Analista de Expedição"},
            {4, "Carlos Eduardo Lima", "VENDEDOR", 0, "Vendedor"},
            {5, "Renata Bloqueio Dias", "BLOQUEADO", 1, "Ex-colaboradora"},
        };
        for (const Employee& e : people) {
            employee_.Int(e.code).Text(e.name).Text(e.user).Opt(e.allRegions).Text(e.role);
            employee_.Run();
        }
        for (int i = 0; i < 20; ++i) {
            const std::string name = std::string(kFirstNames[size_t(i + 3) % kFirstNames.size()]) +
                                     " " + kSurnames[size_t(i * 7 + 2) % kSurnames.size()] + " " +
                                     kSurnames[size_t(i * 5 + 11) % kSurnames.size()];
            employee_.Int(101 + i).Text(name).Null().Null().Text(std::string_view("Motorista"));
            employee_.Run();
        }
        for (int region : {1, 2}) {
            regionUser_.Int(region).Text(std::string_view("REGIONAL"));
            regionUser_.Run();
        }
        const std::pair<int, const char*> memberships[] = {
            {1, "DEMO"}, {2, "DEMO"},     {3, "DEMO"},     {4, "DEMO"},       {5, "DEMO"},
            {6, "DEMO"}, {1, "VENDEDOR"}, {2, "VENDEDOR"}, {1, "SEMCADASTRO"}};
        for (auto [teamId, user] : memberships) {
            teamUser_.Int(teamId).Text(user);
            teamUser_.Run();
        }
        const std::pair<const char*, std::vector<int>> grants[] = {
            {"DEMO", {1, 2, 3, 4, 5, 6}}, {"REGIONAL", {1, 3, 4, 6}}, {"RESTRITO", {1, 2}},
            {"SEMCADASTRO", {1, 2}},      {"VENDEDOR", {2, 5}},       {"BLOQUEADO", {1}}};
        for (const auto& [user, companies] : grants)
            for (int c : companies) {
                companyUser_.Text(user).Int(c);
                companyUser_.Run();
            }
    }

    void PeopleAndCustomers(int customers, int agents) {
        struct Named {
            const char* name;
            int region;
            bool account;
        };
        const Named showcase[] = {
            {"Supermercado Bom Preço Ltda", 1, true},
            {"Açougue e Mercearia São João Ltda", 1, false},
            {"Churrascaria Fogo do Pampa Ltda", 4, true},
            {"Casa de Carnes Boi Gordo ME", 2, true},
            {"Atacadão Central de Alimentos S.A.", 2, true},
            {"Restaurante Sabor Caseiro Ltda", 3, true},
            {"Distribuidora Frios Nordeste Ltda", 4, true},
            {"Global Meat Trading Co.", 8, true},
        };
        int code = 1;
        for (const Named& n : showcase) {
            addCustomer(code++, n.name, n.region, n.account);
        }
        for (; code <= customers; ++code) {
            const std::string name = std::string(rng.Pick(kBusinesses)) + " " + rng.Pick(kPlaces) +
                                     " " + rng.Pick(kSuffixes);
            addCustomer(code, name.c_str(), rng.Between(1, 8), !rng.Chance(0.04));
        }
        customers_ = customers;
        for (int a = 1; a <= agents; ++a) {
            const std::string name = std::string(kFirstNames[size_t(a * 5) % kFirstNames.size()]) +
                                     " " + kSurnames[size_t(a * 3 + 1) % kSurnames.size()] +
                                     " Representações Comerciais Ltda";
            const auto& city = kCities[size_t(a) % kCities.size()];
            agent_.Int(a).Text(name).Text(city.first).Text(city.second);
            agent_.Run();
        }
        agents_ = agents;
    }

    // -------------------------------------------------- movement rows
    void PackingList(qint64 id, int companyCode, qint64 when, int region, int driver,
                     const char* plate, const char* seal, const char* container) {
        packingList_.Int(id)
            .Int(companyCode)
            .Int(when)
            .Int(region)
            .Int(driver)
            .Text(plate)
            .Text(seal)
            .Text(container);
        packingList_.Run();
    }

    struct OrderSpec {
        qint64 id;
        int company;
        int customer;
        int agent;
        int region;
        int team;
        std::optional<qint64> packingList;
        qint64 issued;
        std::optional<qint64> invoiced;
        const char* notes = nullptr;
    };

    void Order(const OrderSpec& o) {
        order_.Int(o.id)
            .Int(o.company)
            .Int(o.customer)
            .Int(o.agent)
            .Int(o.region)
            .Int(o.team)
            .Opt(o.packingList)
            .Int(o.issued)
            .Opt(o.invoiced)
            .Text(o.notes ? o.notes : "");
        order_.Run();
    }

    qint64 Item(qint64 order, int productCode, double quantity) {
        const qint64 id = nextItem_++;
        item_.Int(id)
            .Int(order)
            .Int(ProductSeq(productCode))
            .Real(quantity)
            .Real(std::round((18 + rng.Unit() * 40) * 100) / 100);
        item_.Run();
        return id;
    }

    void Invoice(int company, qint64 number, qint64 order, std::optional<qint64> packingList,
                 qint64 issued, double value) {
        invoice_.Int(nextInvoice_++)
            .Int(company)
            .Int(number)
            .Text(std::string_view("1"))
            .Int(order)
            .Opt(packingList)
            .Int(issued)
            .Real(value);
        invoice_.Run();
    }

    void ProductionOrder(qint64 id, int company, const std::string& description, qint64 when) {
        pcp_.Int(id).Int(company).Text(description).Int(when);
        pcp_.Run();
    }

    qint64 ProductionOrderItem(qint64 order, int productCode, const std::string& code) {
        const qint64 id = nextPcpItem_++;
        pcpItem_.Int(id).Int(order).Int(ProductSeq(productCode)).Text(code);
        pcpItem_.Run();
        return id;
    }

    qint64 SlaughterLot(int company, qint64 day, bool traced) {
        const qint64 id = nextSlaughterLot_++;
        slaughterLot_.Int(id)
            .Int(company)
            .Int(qint64(yymmdd(day)) * 10 + id % 10)
            .Int(midnight(day))
            .Int(traced ? 1 : 0)
            .Text(rng.Pick(kFarms));
        slaughterLot_.Run();
        return id;
    }

    qint64 Carcass(qint64 slaughterLot, qint64 day) {
        const qint64 id = nextCarcass_++;
        carcass_.Int(id)
            .Int(slaughterLot)
            .Int(midnight(day))
            .Int(id % 1000 + 1)
            .Real(rng.Weight(240, 330));
        carcass_.Run();
        return id;
    }

    void Box(const BoxSpec& b) {
        const qint64 id = nextBox_++;
        const Product& p = product(b.shipped);
        box_.Int(id)
            .Int(b.item)
            .Int(ProductSeq(b.shipped))
            .Text(b.number)
            .Real(b.weight)
            .Int(b.pieces)
            .Int(b.produced)
            .Int(b.moved)
            .Opt(b.shelfSlot);
        box_.Run();
        ++boxes;
        if (!b.lot)
            return;
        const LotSpec& l = *b.lot;
        const qint64 lotId = nextLot_++;
        const int plant =
            b.number.size() >= 3 ? std::atoi(b.number.c_str() + b.number.size() - 3) : 1;
        lot_.Int(lotId)
            .Int(id)
            .Opt(l.pcpItem)
            .Int(ProductSeq(b.shipped))
            .Int(qint64(yymmdd(b.produced)) * 10 + plant % 10)
            .Text(std::string(1, char(l.origin)))
            .Int(b.produced)
            .Opt(l.printed)
            .Opt(l.label)
            .Int(b.produced + qint64(p.shelfLifeDays) * kDay)
            .Opt(l.slaughter)
            .Opt(l.sif)
            .Opt(l.lotWeight)
            .Opt(l.standardWeight)
            .Real(l.tare)
            .Int(b.pieces);
        lot_.Run();
        if (l.carcass) {
            quarter_.Int(nextQuarter_++)
                .Int(*l.carcass)
                .Int(lotId)
                .Int(ProductSeq(b.shipped))
                .Real(b.weight);
            quarter_.Run();
        }
    }

    static qint64 ProductSeq(int code) { return 50000 + code; }
    const Product& product(int code) const { return *productIndex_.at(code); }

    qint64 NewOrderItemId() const { return nextItem_; }
    int customers_ = 0;
    int agents_ = 0;
    qint64 shelfSlots_ = 0;
    qint64 boxes = 0;

private:
    void addCustomer(int code, const char* name, int region, bool account) {
        const auto& city = kCities[size_t(code * 7) % kCities.size()];
        char cnpj[24];
        std::snprintf(cnpj, sizeof cnpj, "%02d.%03d.%03d/0001-%02d", 10 + code % 89,
                      (code * 37) % 1000, (code * 911) % 1000, code % 97);
        char conta[24];
        std::snprintf(conta, sizeof conta, "1.1.2.01.%04d", code % 10000);
        customer_.Int(code)
            .Text(name)
            .Text(cnpj)
            .Text(city.first)
            .Text(city.second)
            .Int(region)
            .Text(account ? conta : "");
        customer_.Run();
    }

    sqlite3* db_;
    std::unordered_map<int, const Product*> productIndex_;
    sql::Stmt company_, parameters_, pcpParameters_, region_, regionUser_, team_, teamUser_,
        employee_, companyUser_, line_, product_, agent_, customer_, shelf_, shelfSlot_,
        packingList_, order_, item_, box_, invoice_, pcp_, pcpItem_, lot_, quarter_, slaughterLot_,
        carcass_;
    qint64 nextItem_ = 1, nextBox_ = 1, nextLot_ = 1, nextInvoice_ = 1, nextPcpItem_ = 1,
           nextQuarter_ = 1, nextSlaughterLot_ = 1, nextCarcass_ = 1;
};

// ------------------------------------------------------------------ showcase
void showcase(Writer& w) {
    using sample::kCompanyRegion;
    const auto box = [](long long seq, int day, int plant = 1, int digits = 8) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "2403%02d%0*lld%03d", day, digits, seq, plant);
        return std::string(buffer);
    };
    const qint64 mar04 = at(2024, 3, 4), mar05 = at(2024, 3, 5), mar06 = at(2024, 3, 6),
                 mar07 = at(2024, 3, 7), mar08 = at(2024, 3, 8);

    w.ProductionOrder(sample::kProductionOrder, kCompanyRegion,
                      "OP 700 - Desossa traseiro 04/03/2024", mar04);
    w.ProductionOrder(701, sample::kCompanyTeam, "OP 701 - Desossa dianteiro 06/03/2024", mar06);
    const qint64 pcpAbc = w.ProductionOrderItem(sample::kProductionOrder, 1011, "ABC");
    const qint64 pcpEmpty = w.ProductionOrderItem(sample::kProductionOrder, 6001, "");
    const qint64 pcpTeam = w.ProductionOrderItem(701, 1003, "4567060324X001");

    const qint64 tracedLot = w.SlaughterLot(kCompanyRegion, mar05, true);
    const qint64 untracedLot = w.SlaughterLot(kCompanyRegion, mar05, false);
    const qint64 tracedCarcass = w.Carcass(tracedLot, mar05);
    const qint64 untracedCarcass = w.Carcass(untracedLot, mar05);

    // Packing list 500 and its orders.
    w.PackingList(sample::kPackingListShowcase, kCompanyRegion, mar08 + 14 * 3600 + 30 * 60, 1, 101,
                  "KRV1A23", "LAC-0050012", nullptr);
    w.Order({sample::kOrderShowcase, kCompanyRegion, 1, 1, 1, 1, sample::kPackingListShowcase,
             at(2024, 3, 1), mar08,
             "  Entregar pela manhã. Conferir lacre e temperatura na chegada."});
    w.Invoice(kCompanyRegion, 9001, sample::kOrderShowcase, sample::kPackingListShowcase, mar08,
              18450.75);
    const qint64 moved = mar08 + 9 * 3600;
    LotSpec lot;
    lot.printed = mar07;
    lot.label = mar07 + 8 * 3600 + 15 * 60 + 30;
    lot.pcpItem = pcpAbc;
    const qint64 hind = w.Item(sample::kOrderShowcase, 1011, 2);
    w.Box({hind, 1011, box(1, 5), 78.420, 1, mar07, moved, Writer::ShelfSlot('C', 2, 1, 4), lot});
    lot = {};
    lot.printed = mar07;
    lot.label = mar07 + 8 * 3600 + 40 * 60;
    lot.slaughter = mar05;
    lot.standardWeight = 80.0;
    w.Box({hind, 1011, box(2, 5, 1, 6), 81.135, 1, mar07, moved, std::nullopt, lot});

    const qint64 sirloin = w.Item(sample::kOrderShowcase, 1002, 2);
    lot = {};
    lot.printed = mar07;
    lot.label = mar07 + 10 * 3600;
    lot.slaughter = mar05;
    lot.pcpItem = pcpEmpty;
    w.Box({sirloin, 6001, box(3, 5), 10.250, 20, mar07, moved, std::nullopt, lot});
    w.Box({sirloin, 1002, box(4, 5), 23.870, 4, at(2024, 3, 6), moved, std::nullopt, std::nullopt});

    const qint64 chuck = w.Item(sample::kOrderShowcase, 2001, 1);
    lot = {};
    lot.origin = 'E';
    lot.printed = mar06;
    lot.label = mar06 + 15 * 3600;
    lot.lotWeight = 25.600;
    lot.tare = 0.750;
    w.Box({chuck, 2001, box(5, 5), 24.900, 3, mar06, moved, std::nullopt, lot});

    const qint64 quarters = w.Item(sample::kOrderShowcase, 4001, 2);
    lot = {};
    lot.printed = mar06;
    lot.label = mar06 + 6 * 3600;
    lot.carcass = tracedCarcass;
    w.Box({quarters, 4001, box(6, 5), 92.300, 1, mar06, moved, std::nullopt, lot});
    lot.carcass = untracedCarcass;
    w.Box({quarters, 4001, box(7, 5), 88.750, 1, mar06, moved, std::nullopt, lot});

    // Order 124: two invoices, customer 2 has no accounting account.
    w.Order({sample::kOrderTwoInvoices, kCompanyRegion, 2, 2, 1, 1, sample::kPackingListShowcase,
             at(2024, 3, 2), mar08, nullptr});
    w.Invoice(kCompanyRegion, 9002, sample::kOrderTwoInvoices, sample::kPackingListShowcase, mar08,
              6120.40);
    w.Invoice(kCompanyRegion, 9003, sample::kOrderTwoInvoices, sample::kPackingListShowcase, mar08,
              2210.00);
    const qint64 picanha = w.Item(sample::kOrderTwoInvoices, 1001, 2);
    for (int i = 0; i < 2; ++i) {
        lot = {};
        lot.printed = mar07;
        lot.label = mar07 + (11 + i) * 3600;
        lot.slaughter = mar06;
        w.Box({picanha, 1001, box(8 + i, 5), 17.5 + i, 6, mar07, moved, std::nullopt, lot});
    }

    // Order 125: no packing list yet.
    w.Order({sample::kOrderWithoutPackingList, kCompanyRegion, 4, 3, 1, 1, std::nullopt,
             at(2024, 3, 9), std::nullopt, "Aguardando formação de carga."});
    const qint64 rump = w.Item(sample::kOrderWithoutPackingList, 1003, 1);
    lot = {};
    lot.printed = at(2024, 3, 9);
    lot.label = at(2024, 3, 9, 7);
    w.Box(
        {rump, 1003, box(10, 9), 22.010, 5, at(2024, 3, 9), at(2024, 3, 9, 16), std::nullopt, lot});

    // Packing lists 501 (no seal, another region) and 502 (no plate, no seal).
    w.PackingList(sample::kPackingListNoSeal, kCompanyRegion, at(2024, 3, 12, 7, 45), 4, 102,
                  "KRV2B34", nullptr, nullptr);
    w.Order({sample::kOrderOtherRegion, kCompanyRegion, 3, 4, 4, 3, sample::kPackingListNoSeal,
             at(2024, 3, 10), at(2024, 3, 12), nullptr});
    w.Invoice(kCompanyRegion, 9004, sample::kOrderOtherRegion, sample::kPackingListNoSeal,
              at(2024, 3, 12), 3900.00);
    const qint64 blade = w.Item(sample::kOrderOtherRegion, 2002, 2);
    for (int i = 0; i < 2; ++i) {
        lot = {};
        lot.printed = at(2024, 3, 11);
        lot.label = at(2024, 3, 11, 9, 10 * i);
        w.Box({blade, 2002, box(20 + i, 11), 26.4 - i, 5, at(2024, 3, 11), at(2024, 3, 12, 7),
               std::nullopt, lot});
    }
    w.PackingList(sample::kPackingListNoPlate, kCompanyRegion, at(2024, 3, 13, 10), 2, 103, nullptr,
                  nullptr, nullptr);
    w.Order(
        {sample::kOrderLongNotes, kCompanyRegion, 4, 2, 2, 2, sample::kPackingListNoPlate,
         at(2024, 3, 11), std::nullopt,
         "Cliente solicitou que a carga seja entregue na doca 3, com agendamento prévio junto à "
         "portaria, e que as caixas de miúdos venham separadas dos cortes resfriados no mesmo "
         "palete identificado."});
    const qint64 liver = w.Item(sample::kOrderLongNotes, 3001, 1);
    lot = {};
    lot.printed = at(2024, 3, 12);
    lot.label = at(2024, 3, 12, 13);
    w.Box({liver, 3001, box(30, 12), 15.300, 8, at(2024, 3, 12), at(2024, 3, 13, 9), std::nullopt,
           lot});

    // Packing list 503: the date boundaries of the filters.
    w.PackingList(sample::kPackingListDates, kCompanyRegion, at(2024, 3, 31, 18), 1, 104, "KRV3C45",
                  "LAC-0050399", nullptr);
    w.Order({sample::kOrderDates, kCompanyRegion, 1, 1, 1, 1, sample::kPackingListDates,
             at(2024, 3, 28), at(2024, 3, 31), nullptr});
    w.Invoice(kCompanyRegion, 9005, sample::kOrderDates, sample::kPackingListDates, at(2024, 3, 31),
              5230.10);
    const qint64 flank = w.Item(sample::kOrderDates, 1005, 2);
    lot = {};
    lot.printed = at(2024, 3, 31, 14);
    lot.label = at(2024, 3, 31, 23, 30);
    w.Box({flank, 1005, box(11, 31), 16.800, 6, at(2024, 3, 31), at(2024, 3, 31),
           Writer::ShelfSlot('A', 1, 2, 3), lot});
    lot = {};
    lot.printed = at(2024, 3, 31);
    lot.label = at(2024, 4, 1, 0, 0, 30);
    w.Box({flank, 1005, box(12, 31), 17.150, 6, at(2024, 3, 31), at(2024, 3, 31, 10),
           Writer::ShelfSlot('B', 4, 1, 7), lot});
    const qint64 offal = w.Item(sample::kOrderDates, 3001, 1);
    lot = {};
    lot.printed = at(2024, 3, 1);
    lot.label = at(2024, 3, 1);
    w.Box({offal, 3001, box(13, 31), 14.200, 8, at(2024, 3, 1), at(2024, 3, 1), std::nullopt, lot});

    // Company 2, team mode: packing list 510.
    w.PackingList(sample::kPackingListTeam, sample::kCompanyTeam, mar08 + 11 * 3600, 2, 105,
                  "KRV4D56", "LAC-0051001", nullptr);
    w.Order({sample::kOrderTeam, sample::kCompanyTeam, 5, 5, 2, 1, sample::kPackingListTeam,
             at(2024, 3, 4), mar08, "Entrega no centro de distribuição."});
    w.Invoice(sample::kCompanyTeam, 9010, sample::kOrderTeam, sample::kPackingListTeam, mar08,
              7340.00);
    const qint64 teamItem = w.Item(sample::kOrderTeam, 1003, 4);
    lot = {};
    lot.origin = 'E';
    lot.printed = mar06;
    lot.label = mar06 + 10 * 3600;
    lot.lotWeight = 26.250;
    lot.tare = 0.800;
    w.Box({teamItem, 1003, "24030600000040002", 25.000, 5, mar06, mar08 + 8 * 3600, std::nullopt,
           lot});
    lot = {};
    lot.printed = mar06;
    lot.label = mar06 + 10 * 3600 + 5 * 60;
    lot.standardWeight = 25.100;
    lot.tare = 0.700;
    lot.pcpItem = pcpTeam;
    w.Box({teamItem, 1003, "24030600000041002", 24.880, 5, mar06, mar08 + 8 * 3600, std::nullopt,
           lot});
    w.Box({teamItem, 1003, "24030600000042002", 23.500, 5, mar06, mar08 + 8 * 3600, std::nullopt,
           std::nullopt});
    lot = {};
    lot.printed = mar07;
    lot.label = mar07 + 7 * 3600;
    lot.slaughter = mar06;
    lot.sif = 4021;
    w.Box({teamItem, 1003, "24030700000043002", 24.120, 5, mar07, mar08 + 8 * 3600, std::nullopt,
           lot});
    w.Order({sample::kOrderOtherTeam, sample::kCompanyTeam, 5, 5, 2, 3, sample::kPackingListTeam,
             at(2024, 3, 5), mar08, nullptr});
    w.Invoice(sample::kCompanyTeam, 9011, sample::kOrderOtherTeam, sample::kPackingListTeam, mar08,
              2980.00);
    const qint64 hump = w.Item(sample::kOrderOtherTeam, 2004, 2);
    for (int i = 0; i < 2; ++i) {
        lot = {};
        lot.printed = mar07;
        lot.label = mar07 + (13 + i) * 3600;
        w.Box({hump, 2004, box(44 + i, 7, 2), 15.4 + i, 4, mar07, mar08 + 8 * 3600, std::nullopt,
               lot});
    }

    // One order for each of the other companies: ordered and shipped products differ.
    struct Other {
        int company;
        qint64 packingList, order;
        int team, ordered, shipped;
        const char* container;
    };
    const Other others[] = {{sample::kCompanyExibeNull, 520, 140, 4, 1007, 1008, nullptr},
                            {sample::kCompanyWithoutParameters, 530, 150, 6, 1004, 1004, nullptr},
                            {sample::kCompanyBadLogo, 560, 160, 2, 1009, 1010, nullptr},
                            {sample::kCompanyTeamExibe, 570, 170, 5, 7001, 7002, "MSKU4839201"},
                            // shipped in another line than ordered: the break by
                            // line follows the ordered one
                            {sample::kCompanyTeamExibe, 571, 171, 5, 7003, 6002, "MSKU4839202"}};
    int seq = 50;
    for (const Other& o : others) {
        const int region = o.company == sample::kCompanyTeamExibe ? 8 : 2;
        w.PackingList(o.packingList, o.company, at(2024, 3, 15, 10), region, 106, "KRV5E67",
                      "LAC-0052000", o.container);
        w.Order({o.order, o.company, 8, 1, region, o.team, o.packingList, at(2024, 3, 13),
                 at(2024, 3, 15), nullptr});
        w.Invoice(o.company, 9000 + o.order, o.order, o.packingList, at(2024, 3, 15), 4100.00);
        const qint64 it = w.Item(o.order, o.ordered, 2);
        for (int i = 0; i < 2; ++i) {
            lot = {};
            lot.printed = at(2024, 3, 14);
            lot.label = at(2024, 3, 14, 9 + i);
            lot.slaughter = at(2024, 3, 12);
            w.Box({it, o.shipped, box(seq++, 14, 3), 21.0 + i, 5, at(2024, 3, 14),
                   at(2024, 3, 15, 8), std::nullopt, lot});
        }
    }

    // The pick lists' cases: an order on a packing list before any box was
    // shipped (version 1's order list leaves it out), and a team-mode packing
    // list with a plate but no seal (never in the team-mode packing-list list).
    w.PackingList(sample::kPackingListNotShipped, kCompanyRegion, at(2024, 3, 19, 9), 1, 107,
                  "KRV6F78", "LAC-0059000", nullptr);
    w.Order({sample::kOrderNotShipped, kCompanyRegion, 1, 1, 1, 1, sample::kPackingListNotShipped,
             at(2024, 3, 18), std::nullopt, nullptr});
    w.PackingList(sample::kPackingListTeamNoSeal, sample::kCompanyTeam, at(2024, 3, 19, 10), 2, 108,
                  "KRV7G89", nullptr, nullptr);
    w.Order({sample::kOrderTeamNoSeal, sample::kCompanyTeam, 5, 5, 2, 1,
             sample::kPackingListTeamNoSeal, at(2024, 3, 18), std::nullopt, nullptr});
    // Two orders of one team on one packing list: the team-mode packing-list
    // list shows the packing list once for the team.
    w.PackingList(sample::kPackingListOneTeamTwoOrders, sample::kCompanyTeam, at(2024, 3, 20, 8), 2,
                  109, "KRV8H90", "LAC-0059200", nullptr);
    for (qint64 order : {sample::kOrderOneTeamFirst, sample::kOrderOneTeamSecond})
        w.Order({order, sample::kCompanyTeam, 6, 6, 2, 2, sample::kPackingListOneTeamTwoOrders,
                 at(2024, 3, 19), std::nullopt, nullptr});
}

// ------------------------------------------------------------------ bulk
void bulk(Writer& w, qint64 targetBoxes) {
    Rng& rng = w.rng;
    // Share of the orders per company and product weights per line.
    std::vector<int> companyWheel;
    for (const Company& c : kCompanies)
        for (int i = 0; i < c.bulkShare; ++i)
            companyWheel.push_back(c.code);
    std::vector<const Product*> productsByLine[9];
    std::vector<const Product*> productWheel;
    for (const Product& p : kProducts) {
        productsByLine[p.line / 10].push_back(&p);
        const int weight = p.line == 10 || p.line == 20 ? 4 : p.line == 40 ? 2 : 1;
        for (int i = 0; i < weight; ++i)
            productWheel.push_back(&p);
    }
    const qint64 firstDay = daysFromCivil(2024, 1, 3);
    const int days = 175;

    qint64 order = sample::kFirstBulkOrder;
    qint64 packingList = sample::kFirstBulkPackingList;
    qint64 invoiceNumber = 100001;
    qint64 productionOrder = 800;
    qint64 boxSeq = 10000000;
    std::map<std::pair<int, qint64>, qint64> pcpByCompanyWeek;
    std::map<std::pair<qint64, int>, qint64> pcpItems;
    std::map<std::pair<int, qint64>, std::pair<qint64, qint64>>
        slaughterByCompanyDay; // traced, untraced
    qint64 carcass = 0;
    int quartersLeft = 0;

    while (w.boxes < targetBoxes) {
        const int company = rng.Pick(companyWheel);
        const qint64 day = firstDay + rng.Below(days);
        const qint64 shipTime = day * kDay + rng.Between(5 * 3600, 20 * 3600);
        const int region = company == sample::kCompanyTeamExibe ? 8 : rng.Between(1, 7);
        const bool loaded = !rng.Chance(0.04);
        std::optional<qint64> list;
        if (loaded) {
            list = packingList++;
            const double p = rng.Unit();
            const char* plateNo = nullptr;
            const char* sealNo = nullptr;
            char plate[12], seal[16], container[16];
            std::snprintf(plate, sizeof plate, "%c%c%c%d%c%02d", 'A' + rng.Below(26),
                          'A' + rng.Below(26), 'A' + rng.Below(26), rng.Below(10),
                          'A' + rng.Below(10), rng.Below(100));
            std::snprintf(seal, sizeof seal, "LAC-%07lld",
                          static_cast<long long>(*list * 7 % 10000000));
            std::snprintf(container, sizeof container, "MSKU%07d", rng.Below(10000000));
            if (p < 0.85) {
                plateNo = plate;
                sealNo = seal;
            } else if (p < 0.93) {
                plateNo = plate;
            }
            w.PackingList(*list, company, shipTime, region, 101 + rng.Below(20), plateNo, sealNo,
                          company == sample::kCompanyTeamExibe ? container : nullptr);
        }
        const int orders = loaded ? rng.Between(3, 8) : 1;
        for (int o = 0; o < orders && w.boxes < targetBoxes; ++o) {
            const qint64 id = order++;
            const bool invoiced = loaded && !rng.Chance(0.08);
            const qint64 issued =
                (day - rng.Between(1, 5)) * kDay + rng.Between(8 * 3600, 18 * 3600);
            const char* notes = rng.Chance(0.3) ? rng.Pick(kNotes) : nullptr;
            w.Order({id, company, rng.Between(1, w.customers_), rng.Between(1, w.agents_), region,
                     rng.Between(1, 6), list, issued,
                     invoiced ? std::optional<qint64>(day * kDay) : std::nullopt, notes});
            if (invoiced) {
                const int invoices = rng.Chance(0.03) ? 2 : 1;
                for (int n = 0; n < invoices; ++n)
                    w.Invoice(company, invoiceNumber++, id, list, day * kDay,
                              std::round(rng.Weight(800, 40000) * 100) / 100);
            }
            const int items = rng.Between(1, 5);
            for (int it = 0; it < items && w.boxes < targetBoxes; ++it) {
                const Product& ordered = *rng.Pick(productWheel);
                const int count = int(std::min<qint64>(rng.Between(2, 14), targetBoxes - w.boxes));
                const qint64 item = w.Item(id, ordered.code, count);
                for (int b = 0; b < count; ++b) {
                    const Product* shipped = &ordered;
                    if (rng.Chance(0.08))
                        shipped = rng.Pick(productsByLine[ordered.line / 10]);
                    const qint64 produced = (day - rng.Between(1, 6)) * kDay;
                    const int plant = rng.Between(1, 3);
                    char number[48];
                    if (rng.Chance(0.1))
                        std::snprintf(number, sizeof number, "%06d%06lld%03d", yymmdd(produced),
                                      static_cast<long long>(boxSeq++ % 1000000), plant);
                    else
                        std::snprintf(number, sizeof number, "%06d%08lld%03d", yymmdd(produced),
                                      static_cast<long long>(boxSeq++), plant);
                    BoxSpec box{item,
                                shipped->code,
                                number,
                                rng.Weight(shipped->minKg, shipped->maxKg),
                                rng.Between(1, 12),
                                produced,
                                shipTime - rng.Between(0, 3 * 3600),
                                rng.Chance(0.3)
                                    ? std::optional<qint64>(rng.Between(1, int(w.shelfSlots_)))
                                    : std::nullopt,
                                std::nullopt};
                    if (!rng.Chance(0.07)) {
                        LotSpec lot;
                        lot.origin = rng.Chance(0.05) ? 'E' : 'P';
                        const double printedKind = rng.Unit();
                        if (printedKind < 0.9)
                            lot.printed = produced;
                        else if (printedKind < 0.95)
                            lot.printed = produced + rng.Between(6 * 3600, 20 * 3600);
                        lot.label = produced + rng.Between(5 * 3600, 22 * 3600);
                        lot.tare = rng.Weight(0.4, 1.2);
                        if (rng.Chance(0.5))
                            lot.standardWeight = std::round(box.weight);
                        if (lot.origin == 'E')
                            lot.lotWeight =
                                std::round(box.weight * (1.0 + rng.Unit() * 0.05) * 1000) / 1000;
                        if (std::string_view(shipped->kind) == "CCO") {
                            const qint64 slaughterDay = day - rng.Between(2, 8);
                            auto& lots = slaughterByCompanyDay[{company, slaughterDay}];
                            if (!lots.first) {
                                lots.first = w.SlaughterLot(company, slaughterDay * kDay, true);
                                lots.second = w.SlaughterLot(company, slaughterDay * kDay, false);
                            }
                            if (quartersLeft == 0) {
                                carcass = w.Carcass(rng.Chance(0.7) ? lots.first : lots.second,
                                                    slaughterDay * kDay);
                                quartersLeft = 4;
                            }
                            --quartersLeft;
                            lot.carcass = carcass;
                        } else {
                            if (rng.Chance(0.6)) {
                                lot.slaughter = produced - rng.Between(1, 3) * kDay;
                                if (rng.Chance(0.2))
                                    lot.sif = rng.Chance(0.5) ? 4021 : 1940;
                            }
                            if (rng.Chance(0.35)) {
                                const qint64 week = (produced / kDay) / 7;
                                qint64& pcp = pcpByCompanyWeek[{company, week}];
                                if (!pcp) {
                                    pcp = productionOrder++;
                                    const Civil c = civilFromDays(week * 7);
                                    char text[64];
                                    std::snprintf(text, sizeof text,
                                                  "OP %lld - Desossa semana de %02d/%02d/%04d",
                                                  static_cast<long long>(pcp), c.d, c.m, c.y);
                                    w.ProductionOrder(pcp, company, text, week * 7 * kDay);
                                }
                                qint64& pcpItem = pcpItems[{pcp, shipped->code}];
                                if (!pcpItem) {
                                    std::string code;
                                    if (!rng.Chance(0.15)) {
                                        char text[32];
                                        const Civil c = civilFromDays(produced / kDay);
                                        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%04lld",
                                                      kCompanies[size_t(company - 1)].sif % 10000,
                                                      c.d, c.m, c.y % 100,
                                                      static_cast<long long>(pcp % 10000));
                                        code = text;
                                    }
                                    pcpItem = w.ProductionOrderItem(pcp, shipped->code, code);
                                }
                                lot.pcpItem = pcpItem;
                            }
                        }
                        box.lot = lot;
                    }
                    w.Box(box);
                }
            }
        }
    }
}

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The folder part of a path, by its text alone (a name that is not UTF-8
// keeps its escaped bytes).
QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// A database in the write-ahead log's mode keeps its log beside it under its
// own name (FILE-wal, with FILE-shm): a new file put in its place must not
// take over the log of the one it replaces, which SQLite would read as the
// new file's own. A log no program holds any longer (one that ended without
// closing the file, a read-only session) is folded back into its file and
// goes as this last connection closes; a log that stays belongs to a program
// that has the file open now.
void requireNoLogOf(const QString& path) {
    const QString log = path + QStringLiteral("-wal");
    if (FileStatus(log) == FileKind::Missing)
        return;
    if (FileStatus(path) == FileKind::File) {
        sqlite3* old = nullptr;
        // No busy handler: a program that has the file open keeps its log.
        if (sqlite3_open_v2(EncodeFileName(path).constData(), &old,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
            sqlite3_exec(old, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close(old);
    }
    if (FileStatus(log) != FileKind::Missing)
        throw Exception(QStringLiteral("%1 is in use by another program (its log %2 is beside "
                                       "it); close that program first.")
                            .arg(nativePath(path), nativePath(log)));
}

void checkRolePassword(const QString& password) {
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    if (!word.match(password).hasMatch())
        throw Exception(QStringLiteral("The role password must be a word of letters and digits "
                                       "(at most 30, starting with a letter)."));
}

} // namespace

QString SampleTemporaryPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + QStringLiteral(".%1.%2.tmp")
                                      .arg(path.mid(slash + 1))
                                      .arg(QCoreApplication::applicationPid());
}

QStringList SampleUserNames() {
    return {QStringLiteral("DEMO"),        QStringLiteral("REGIONAL"), QStringLiteral("RESTRITO"),
            QStringLiteral("SEMCADASTRO"), QStringLiteral("VENDEDOR"), QStringLiteral("BLOQUEADO")};
}

SampleStats GenerateSampleDatabase(const SampleOptions& options) {
    QElapsedTimer timer;
    timer.start();
    if (options.path.isEmpty())
        throw Exception(QStringLiteral("No output file given."));
    if (options.boxes < 0 || options.boxes > 50'000'000)
        throw Exception(QStringLiteral("The number of boxes must be between 0 and 50000000."));
    if (options.userPassword.isEmpty())
        throw Exception(QStringLiteral("The demo users' password must not be empty."));
    checkRolePassword(options.rolePassword);

    // The name's exact bytes reach the system: a name that is not UTF-8 is
    // written under that name, not another.
    const FileKind target = FileStatus(options.path);
    if (target != FileKind::Missing && !options.overwrite)
        throw Exception(QStringLiteral("%1 already exists; it is left as it is.")
                            .arg(nativePath(options.path)));
    if (target == FileKind::Folder)
        throw Exception(QStringLiteral("%1 is a folder.").arg(nativePath(options.path)));
    const QString folder = folderOf(options.path);
    if (FileStatus(folder) != FileKind::Folder)
        throw Exception(QStringLiteral("The folder %1 does not exist.").arg(nativePath(folder)));
    requireNoLogOf(options.path);

    // Hash while the data is written: the slow hashes are most of a small run.
    const QStringList users = SampleUserNames();
    const int iterations =
        options.hashIterations > 0 ? options.hashIterations : kDefaultPasswordIterations;
    auto userHash = std::async(std::launch::async, [&] {
        QStringList hashes;
        for (int i = 0; i < users.size(); ++i)
            hashes << HashPassword(options.userPassword, iterations);
        hashes << HashPassword(options.rolePassword.toUpper(), iterations);
        hashes << (options.adminPassword.isEmpty()
                       ? QString()
                       : HashPassword(options.adminPassword, iterations));
        return hashes;
    });

    const QString temporary = SampleTemporaryPath(options.path);
    const QByteArray temporaryBytes = EncodeFileName(temporary);
    ::unlink(temporaryBytes.constData());
    sqlite3* db = nullptr;
    const auto closeAndRemove = [&] {
        sqlite3_close(db);
        db = nullptr;
        ::unlink(temporaryBytes.constData());
    };
    SampleStats stats;
    try {
        // The file holds password hashes and the suite's rows: its owner's
        // alone from the first byte (SQLite would create it readable by all,
        // and gives its journal the same mode).
        const int fd =
            ::open(temporaryBytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw Exception(
                QStringLiteral("Cannot create %1: %2")
                    .arg(nativePath(temporary), QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        if (sqlite3_open_v2(temporaryBytes.constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw Exception(QStringLiteral("Cannot create %1: %2")
                                .arg(nativePath(temporary), QString::fromUtf8(sqlite3_errmsg(db))));
        sql::Exec(db,
                  "PRAGMA page_size = 8192; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                  "PRAGMA locking_mode = EXCLUSIVE; PRAGMA cache_size = -131072;"
                  "PRAGMA temp_store = MEMORY;");
        sql::Exec(db, QStringLiteral("PRAGMA user_version = %1;")
                          .arg(kSampleGeneration)
                          .toUtf8()
                          .constData());
        sql::Exec(db, "BEGIN");
        CreateSchema(db, Indexes::Deferred);
        {
            Writer w(db, options.seed);
            w.Companies();
            w.Users();
            const int customers = int(std::clamp<qint64>(options.boxes / 60, 40, 20000));
            const int agents = int(std::clamp<qint64>(options.boxes / 3000, 12, 200));
            w.PeopleAndCustomers(customers, agents);
            showcase(w);
            bulk(w, options.boxes);

            const QStringList hashes = userHash.get();
            sql::Stmt user(db, "INSERT INTO \"SYS.DBA_USERS\" VALUES (?,?,?)");
            sql::Stmt hash(db, "INSERT INTO \"SYS.USER$\" VALUES (?, 'USER', ?)");
            // KORVU_USER is every demo user's default role, in force from the
            // logon on (the module sets it again, with its password).
            sql::Stmt grant(db,
                            "INSERT INTO \"SYS.DBA_ROLE_PRIVS\" VALUES (?, 'KORVU_USER', 'YES')");
            for (int i = 0; i < users.size(); ++i) {
                const bool locked = users[i] == QLatin1String("BLOQUEADO");
                user.Text(users[i]).Text(locked ? "LOCKED" : "OPEN").Int(at(2024, 1, 2));
                user.Run();
                hash.Text(users[i]).Text(hashes[i]);
                hash.Run();
                grant.Text(users[i]);
                grant.Run();
            }
            sql::Stmt role(db, "UPDATE \"SYS.USER$\" SET PASSWORD_HASH = ?"
                               " WHERE NAME = 'KORVU_USER' AND TYPE = 'ROLE'");
            role.Text(hashes[users.size()]);
            role.Run();
            sql::Exec(db, "UPDATE \"SYS.DBA_ROLES\" SET PASSWORD_REQUIRED = 'YES'"
                          " WHERE ROLE = 'KORVU_USER'");
            // The administrator logs on only when given a password.
            if (!hashes.back().isEmpty()) {
                sql::Stmt admin(db, "UPDATE \"SYS.USER$\" SET PASSWORD_HASH = ?"
                                    " WHERE NAME = 'SYS' AND TYPE = 'USER'");
                admin.Text(hashes.back());
                admin.Run();
                sql::Exec(db, "UPDATE \"SYS.DBA_USERS\" SET ACCOUNT_STATUS = 'OPEN'"
                              " WHERE USERNAME = 'SYS'");
            }
            stats.rows = w.Counts();
            stats.rows[QStringLiteral("SYS.DBA_USERS")] = users.size() + 1;
            stats.boxes = w.boxes;
        }
        CreateIndexes(db);
        sql::Exec(db, "COMMIT");
        // Statistics for the planner from every row (well under a second for
        // a million boxes): counts taken from a sample of each index put a
        // product's boxes at 2,000 where a big sample has 24,000, and the
        // planner then walks the boxes once per product.
        sql::Exec(db, "ANALYZE");
        // The write-ahead log, which the file keeps as its mode for every later
        // connection: readers then never wait for a writer, nor a writer for
        // readers or an open list.
        {
            sql::Stmt wal(db, "PRAGMA journal_mode = WAL");
            if (!wal.Step() || wal.ColumnText(0) != QLatin1String("wal"))
                throw Exception(QStringLiteral("Cannot finish %1: the write-ahead log is refused")
                                    .arg(nativePath(temporary)));
        }
        if (sqlite3_close(db) != SQLITE_OK)
            throw Exception(QStringLiteral("Cannot finish %1").arg(nativePath(temporary)));
        db = nullptr;
    } catch (...) {
        if (userHash.valid())
            userHash.wait();
        closeAndRemove();
        throw;
    }
    // Into place in one step: an existing file replaced (--force) stays whole
    // until the new one takes its name.
    try {
        requireNoLogOf(options.path);
    } catch (...) {
        ::unlink(temporaryBytes.constData());
        throw;
    }
    if (::rename(temporaryBytes.constData(), EncodeFileName(options.path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temporaryBytes.constData());
        throw Exception(
            QStringLiteral("Cannot write %1: %2.").arg(nativePath(options.path), reason));
    }
    stats.seconds = double(timer.nsecsElapsed()) / 1e9;
    return stats;
}

int SampleGenerationOf(const QString& path) {
    sqlite3* db = nullptr;
    int generation = -1;
    if (sqlite3_open_v2(EncodeFileName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            generation = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return generation;
}

} // namespace oracle::server
