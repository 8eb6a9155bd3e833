// Faults of the database under the shipping report window, a table of them:
// the file removed or damaged while a report is being built, and the server
// failing in a name lookup. Each reaches the error presenter with the
// server's text, nothing crashes, and both toolbar buttons work again once the
// fault is gone. Another connection's big uncommitted change, made while the
// window's lists are open, is no fault at all: the report and the lookups read
// the committed rows.
#include "ShippingWindowTest.h"
#include "StandInDatabase.h"
#include "db/Query.h"
#include "forms/NumEdit.h"
#include "forms/U_Erro.h"
#include "ui/DateEdit.h"
#include "ui/SpeedButton.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <sqlite3.h>

namespace {

using Version = ShippingPanelState::Version;

QString q(const char* text) {
    return QString::fromUtf8(text);
}

enum class Kind {
    Removed, // the file unlinked
    Written, // another connection holds a big uncommitted change
    Damaged, // every page but the first overwritten
    NoTable, // a table the lookup reads is gone
};

enum class When {
    Build,  // after the main statement opened, before the slaughter-lot summary
    Lookup, // as the user leaves a code field
};

struct Fault {
    const char* name;
    Kind kind;
    When when;
    Version version;
    // The start of the text the presenter gets; null: no failure at all.
    const char* serverText;
    // The presenter's own query works, so its window shows the server's
    // translation; else its failure and the original one come in one plain
    // message box.
    bool presenterAnswers;
    // The button that builds the report (Visualiza unless set).
    bool imprime = false;
};

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

// Packing list 500's name as committed; the uncommitted change gives it
// another plate.
const char* const kCommittedName = "KRV1A23 - 08/03/2024";
const char* const kDamaged = "ORA-01578: ORACLE data block corrupted";
const char* const kNoTable = "ORA-00942: table or view does not exist";

const Fault kFaults[] = {
    // SQLite keeps an unlinked file open for the connection that has it: the
    // report is built from it and previewed, and the next one is built too.
    {"RemovedWhileBuildingV1", Kind::Removed, When::Build, Version::V1, nullptr, true},
    {"RemovedWhileBuildingV2", Kind::Removed, When::Build, Version::V2, nullptr, true},
    {"WrittenWhileBuildingV1", Kind::Written, When::Build, Version::V1, nullptr, true},
    {"WrittenWhileBuildingV2", Kind::Written, When::Build, Version::V2, nullptr, true},
    {"DamagedWhileBuildingV1", Kind::Damaged, When::Build, Version::V1, kDamaged, false},
    {"DamagedWhileBuildingV2ForImprime", Kind::Damaged, When::Build, Version::V2, kDamaged, false,
     true},
    {"WrittenInALookupV1", Kind::Written, When::Lookup, Version::V1, nullptr, true},
    {"WrittenInALookupV2", Kind::Written, When::Lookup, Version::V2, nullptr, true},
    {"DamagedInALookupV2", Kind::Damaged, When::Lookup, Version::V2, kDamaged, false},
    {"TableMissingInALookupV1", Kind::NoTable, When::Lookup, Version::V1, kNoTable, true},
    {"TableMissingInALookupV2", Kind::NoTable, When::Lookup, Version::V2, kNoTable, true},
};

class WindowFaultTest : public ShippingWindowTest, public ::testing::WithParamInterface<Fault> {
protected:
    void SetUp() override {
        ShippingWindowTest::SetUp();
        // A copy of our own, whose file the faults reach.
        path = standin::CopyOfSample();
        database.reset();
        database = standin::OpenDataBase(path);
        db::TQuery nls;
        nls.SetDatabaseName(QStringLiteral("Data_Base"));
        nls.SQL().Add(QStringLiteral("BEGIN KORVU.SET_NLS_PARAMETERS; END;"));
        nls.ExecSQL();
    }
    void TearDown() override {
        Lift();
        ShippingWindowTest::TearDown();
    }

    void Inject(Kind kind) {
        switch (kind) {
        case Kind::Removed:
            ASSERT_TRUE(QFile::remove(path));
            break;
        case Kind::Written: {
            // With the window's lists open as they are: a change committed at
            // once, then a big one left open, with more pages written than
            // the other connection's cache holds (they reach the file's
            // journal, as a big change's do).
            ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &other,
                                      SQLITE_OPEN_READWRITE, nullptr),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other,
                                   "UPDATE \"KORVU_VEN.ROMANEIO\" SET NUMERO_LACRE = 'L-1' "
                                   "WHERE SEQUENCIAL_ROMANEIO = 500",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << sqlite3_errmsg(other);
            ASSERT_EQ(sqlite3_exec(other,
                                   "PRAGMA cache_size = 10; BEGIN IMMEDIATE;"
                                   "UPDATE \"KORVU_VEN.ROMANEIO\" SET PLACA_VEICULO = 'ZZZ9Z99';"
                                   "UPDATE \"KORVU_VEN.ITEM_PEDIDO_LOTE\" SET PESO = PESO + 1;"
                                   "CREATE TABLE \"SYS.ENCHIMENTO\" AS WITH RECURSIVE n(i) AS "
                                   "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                   "SELECT randomblob(1000) B FROM n",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << sqlite3_errmsg(other);
            break;
        }
        case Kind::Damaged: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            saved = file.readAll();
            QByteArray damaged = saved;
            const qsizetype pageSize = 8192;
            ASSERT_GT(damaged.size(), 4 * pageSize);
            for (qsizetype i = pageSize; i < damaged.size(); ++i)
                damaged[i] = char(i * 7 + 13);
            file.seek(0);
            file.write(damaged);
            file.close();
            Touch();
            break;
        }
        case Kind::NoTable:
            break; // there from the start (dropping a table needs the file to itself)
        }
    }

    // An open query whose rows are not all read keeps the snapshot the
    // connection reads: the window's lists are read to their end, as a user
    // scrolling them would, so that a restored file is read afresh.
    static void ReadToTheEnd(TCF_RExpedicao* w) {
        for (db::TQuery* query : {w->Q_Empresa, w->Q_Permissao, w->Q_Expedicao})
            if (query->Active())
                query->RecordCount();
    }

    void Lift(TCF_RExpedicao* w = nullptr) {
        if (w)
            ReadToTheEnd(w);
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            other = nullptr;
        }
        if (!saved.isEmpty()) {
            // Restored from a backup: the file as it was.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(saved);
            file.close();
            saved.clear();
            Touch();
        }
    }

    // Another connection's commit (of the first page alone, which the damage
    // leaves whole): the window's connection reads the file afresh instead
    // of the pages it has cached.
    void Touch() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
        const QByteArray set = "PRAGMA application_id = " + QByteArray::number(++touches);
        const int rc = sqlite3_exec(db, set.constData(), nullptr, nullptr, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // The code field of the lookup and the text typed into it.
    struct Field {
        QCheckBox* check;
        TNumEdit* edit;
        const char* text;
    };
    static Field LookupField(TCF_RExpedicao* w, Kind kind) {
        if (kind == Kind::NoTable)
            return {w->cbOp, w->nEdit7, "700"};
        return {nullptr, w->nEdit1, "500"};
    }

    QString path;
    sqlite3* other = nullptr;
    QByteArray saved;
    int touches = 0;
};

TEST_P(WindowFaultTest, ReachesThePresenterAndTheButtonsWorkAgain) {
    const Fault& f = GetParam();
    // The production orders' table, which only the lookup reads.
    if (f.kind == Kind::NoTable)
        standin::Exec(path, QStringLiteral("DROP TABLE \"KORVU_PCP.TABELA_PCP\";"));
    TCF_RExpedicao* w = Open(f.version);
    // The report of packing list 500 has rows: the road runs to its end.
    if (f.when == When::Build)
        TypeAndLeave(w->nEdit1, "500");

    if (!f.serverText) {
        if (f.when == When::Build)
            modal.OnNextModal(); // the report, built to its end, in its preview
    } else if (f.presenterAnswers) {
        modal.OnNextModal([](ui::Form& form) {
            EXPECT_EQ(&form, F_Erro);
            EXPECT_FALSE(F_Erro->MemoText().isEmpty()) << "the server's translation is shown";
        });
    } else {
        modal.AnswerNext(ScriptedModal::kFirstButton);
    }

    if (f.when == When::Build) {
        // The fault arrives once the main statement is open.
        auto previous = w->Q_Expedicao->AfterOpen;
        w->Q_Expedicao->AfterOpen = [this, f, previous](db::TQuery& query) {
            auto* self = this;
            const Kind kind = f.kind;
            const auto chained = previous;
            query.AfterOpen = chained; // this closure goes here
            if (chained)
                chained(query);
            self->Inject(kind);
        };
        Click(f.imprime ? w->B_Imprime : w->B_Visualiza);
    } else {
        const Field field = LookupField(w, f.kind);
        if (field.check)
            Click(field.check);
        Type(field.edit, q(field.text));
        Inject(f.kind);
        Leave(field.edit);
    }

    if (!f.serverText) {
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
        if (f.when == When::Build) {
            EXPECT_EQ(modal.modalWindows, std::vector<QString>{QStringLiteral("F_Preview")});
            ASSERT_TRUE(w->Q_Expedicao->Active());
            EXPECT_FALSE(w->Q_Expedicao->IsEmpty());
            EXPECT_TRUE(w->Q_ResumoAbate->Active());
        } else {
            EXPECT_TRUE(modal.modalWindows.empty());
            EXPECT_EQ(w->Label1->text(), q(kCommittedName));
        }
    } else {
        ASSERT_EQ(Presented().size(), 1) << Presented().join(" | ").toStdString();
        EXPECT_TRUE(Presented().at(0).startsWith(q(f.serverText)))
            << Presented().at(0).toStdString();
        if (f.presenterAnswers) {
            EXPECT_EQ(modal.modalWindows, std::vector<QString>{QStringLiteral("F_Erro")});
            EXPECT_EQ(F_Erro->sMensagemTecnica, Presented().at(0));
            EXPECT_TRUE(Messages().isEmpty());
        } else {
            // The presenter could not ask the server either: both failures,
            // the server's text first.
            ASSERT_EQ(Messages().size(), 1);
            EXPECT_TRUE(Messages().at(0).startsWith(q(f.serverText)))
                << Messages().at(0).toStdString();
            EXPECT_TRUE(Messages().at(0).contains(
                q("A mensagem deste erro não pôde ser obtida do servidor")));
        }
    }

    // The fault gone, both buttons run the print handler to its end again: a
    // panel whose report is empty says so.
    Lift(w);
    ForgetMessages();
    if (w->cbOp->isChecked())
        Click(w->cbOp);
    if (w->cbRomaneio->isChecked())
        Click(w->cbRomaneio);
    Click(w->cbProducao);
    w->AdrockDateTimeEdit1->SetDate(QDate(1990, 1, 1));
    w->AdrockDateTimeEdit2->SetDate(QDate(1990, 1, 2));
    const QString empty =
        f.version == Version::V1
            ? q("Não há nada para Imprimir ou Usuário sem permissões!\rPor favor verifique se seu "
                "usuário pode visualizar todas as regiões de venda ou se tem permissão em pelo "
                "menos uma!")
            : q("Não há nada para Imprimir!!!");
    modal.ExpectMessage(empty);
    modal.ExpectMessage(empty);
    Click(w->B_Visualiza);
    Click(w->B_Imprime);
    EXPECT_EQ(Messages(), (QStringList{empty, empty}));
    EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
    w->Close();
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
