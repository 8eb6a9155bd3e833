// Faults of the database under the shipping report window, a table of them:
// the file removed, locked by another connection or damaged while a report is
// being built, and the server failing in a name lookup. Each reaches the
// error presenter with the server's text, nothing crashes, and both toolbar
// buttons work again once the fault is gone.
#include "ShippingWindowTest.h"
#include "StandInDatabase.h"
#include "db/Query.h"
#include "forms/NumEdit.h"
#include "forms/U_Erro.h"
#include "ui/DateEdit.h"
#include "ui/SpeedButton.h"

#include <QCheckBox>
#include <QFile>
#include <sqlite3.h>

namespace {

using Version = ShippingPanelState::Version;

QString q(const char* text) {
    return QString::fromUtf8(text);
}

enum class Kind {
    Removed, // the file unlinked
    Locked,  // another connection holds the file's exclusive lock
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

const char* const kLocked = "ORA-00054: resource busy and acquire with NOWAIT specified or "
                            "timeout expired";
const char* const kDamaged = "ORA-01578: ORACLE data block corrupted";
const char* const kNoTable = "ORA-00942: table or view does not exist";

const Fault kFaults[] = {
    // SQLite keeps an unlinked file open for the connection that has it: the
    // report is built from it and previewed, and the next one is built too.
    {"RemovedWhileBuildingV1", Kind::Removed, When::Build, Version::V1, nullptr, true},
    {"RemovedWhileBuildingV2", Kind::Removed, When::Build, Version::V2, nullptr, true},
    {"LockedWhileBuildingV1", Kind::Locked, When::Build, Version::V1, kLocked, false},
    {"LockedWhileBuildingV2ForImprime", Kind::Locked, When::Build, Version::V2, kLocked, false,
     true},
    {"DamagedWhileBuildingV1", Kind::Damaged, When::Build, Version::V1, kDamaged, false},
    {"DamagedWhileBuildingV2ForImprime", Kind::Damaged, When::Build, Version::V2, kDamaged, false,
     true},
    {"LockedInALookupV1", Kind::Locked, When::Lookup, Version::V1, kLocked, false},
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

    void Inject(Kind kind, TCF_RExpedicao* w) {
        switch (kind) {
        case Kind::Removed:
            ASSERT_TRUE(QFile::remove(path));
            break;
        case Kind::Locked: {
            ReadToTheEnd(w);
            ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &other,
                                      SQLITE_OPEN_READWRITE, nullptr),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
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
            // A new change counter: the connection's cache is stale.
            damaged[27] = char(damaged[27] + 1);
            file.seek(0);
            file.write(damaged);
            break;
        }
        case Kind::NoTable:
            break; // there from the start (dropping a table needs the file to itself)
        }
    }

    // An open query whose rows are not all read keeps SQLite's shared lock,
    // which no other connection gets past, and the snapshot the connection
    // caches: the window's lists are read to their end, as a user scrolling
    // them would, so that another connection can lock or restore the file.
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
            // Restored from a backup: the file as it was, under a change
            // counter of its own.
            saved[27] = char(saved[27] + 2);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(saved);
            saved.clear();
        }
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
        w->Q_Expedicao->AfterOpen = [this, w, f, previous](db::TQuery& query) {
            auto* self = this;
            const Kind kind = f.kind;
            TCF_RExpedicao* window = w;
            const auto chained = previous;
            query.AfterOpen = chained; // this closure goes here
            if (chained)
                chained(query);
            self->Inject(kind, window);
        };
        Click(f.imprime ? w->B_Imprime : w->B_Visualiza);
    } else {
        const Field field = LookupField(w, f.kind);
        if (field.check)
            Click(field.check);
        Type(field.edit, q(field.text));
        Inject(f.kind, w);
        Leave(field.edit);
    }

    if (!f.serverText) {
        EXPECT_TRUE(Presented().isEmpty()) << Presented().join(" | ").toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
        EXPECT_EQ(modal.modalWindows, std::vector<QString>{QStringLiteral("F_Preview")});
        ASSERT_TRUE(w->Q_Expedicao->Active());
        EXPECT_FALSE(w->Q_Expedicao->IsEmpty());
        EXPECT_TRUE(w->Q_ResumoAbate->Active());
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
