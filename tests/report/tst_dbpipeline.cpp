// Reports over real queries: values and the fields' own display formats, the
// query following the printed row, data sources, closed queries, field names.
#include "ReportFixtures.h"
#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace report;
using ::testing::ElementsAre;

namespace {

class DbPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(dir.filePath("report.db")); // an empty file is an empty database
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        database.SetDatabaseName("Data_Base");
        database.SetDriverName("SQLITE");
        database.Params().Add("SERVER NAME=" + dir.filePath("report.db"));
        database.Params().Add("USER NAME=tester");
        exec("create table pedido (numero INTEGER, linha TEXT, peso REAL, obs TEXT, "
             "\"Descrição_Agente\" TEXT)");
        exec("insert into pedido values (10, 'Bovinos', 1.5, 'frágil', 'Ana'), "
             "(10, 'Bovinos', 2.25, 'frágil', 'Ana'), (20, 'Aves', 1000, null, 'Rui')");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("select numero, linha, peso, obs, \"Descrição_Agente\" from pedido "
                    "order by numero, peso");
        q.AfterOpen = [](db::TQuery& query) {
            query.FieldByName("PESO").SetDisplayFormat("0.000");
        };
    }
    void exec(const QString& sql) {
        db::TQuery x;
        x.SetDatabaseName("Data_Base");
        x.SQL().Add(sql);
        x.ExecSQL();
    }
    // Order header with its notes, detail with weight and agent, order total.
    void build(Pipeline& pipeline) {
        rep.SetDataPipeline(&pipeline);
        Group& order = rep.AddGroup("ppGroup1", "NUMERO");
        Band& header = order.Header();
        header.SetHeight(0.4);
        header.SetStretch(true);
        AddLabel(header, "lblPedido", "Pedido:", 0, 0, 0.6);
        AddField(header, "txtPedido", "NUMERO", 0.7, 0);
        obsLabel = AddLabel(header, "ppLabel24", "Observação:", 0, 0.2, 1);
        obsMemo = header.Add<DBMemo>("ppDBMemo1");
        obsMemo->SetDataField("OBS");
        obsMemo->SetBounds(1.1, 0.2, 3, 0.17);
        obsMemo->SetFont(Font(8));
        rep.Detail().SetHeight(0.2);
        AddField(rep.Detail(), "txtPeso", "PESO", 0, 0);
        AddField(rep.Detail(), "txtAgente", "DESCRIÇÃO_AGENTE", 2, 0);
        order.Footer().SetHeight(0.2);
        auto* sum = order.Footer().Add<RunningSum>("sumPeso");
        sum->SetDataField("PESO");
        sum->SetResetGroup(&order);
        sum->SetDisplayFormat("#,0.000;-#,0.000");
        sum->SetBounds(0, 0, 1, 0.17);
    }

    QTemporaryDir dir;
    db::TDatabase database;
    db::TQuery q;
    Report rep;
    Label* obsLabel = nullptr;
    DBMemo* obsMemo = nullptr;
};

TEST_F(DbPipelineTest, ClosedQueryOpensAndPrintsWithItsFieldsFormats) {
    DBPipeline pipeline(&q, "BDEPipeline1");
    build(pipeline);
    ASSERT_FALSE(q.Active());
    EXPECT_THAT(AllLines(rep), ElementsAre("Pedido:\t10",         //
                                           "Observação:\tfrágil", //
                                           "1,500\tAna",          //
                                           "2,250\tAna",          //
                                           "3,750",               //
                                           "Pedido:\t20",         //
                                           "Observação:\t",       // an empty value keeps its cell
                                           "1000,000\tRui",       //
                                           "1.000,000"));
    EXPECT_TRUE(q.Active());
}

TEST_F(DbPipelineTest, HandlersReadTheQueryOnThePrintedRow) {
    DBPipeline pipeline(&q, "BDEPipeline1");
    build(pipeline);
    std::vector<int> seen;
    // Notes only for orders that have them, decided from the dataset itself.
    rep.Groups(0).Header().BeforePrint = [&] {
        seen.push_back(int(q.FieldByName("NUMERO").AsInteger()));
        const bool notes = !q.FieldByName("OBS").IsNull();
        obsLabel->SetVisible(notes);
        obsMemo->SetVisible(notes);
    };
    std::vector<double> weights;
    rep.Detail().BeforePrint = [&] { weights.push_back(q.FieldByName("PESO").AsFloat()); };
    // "Page n of m": the text device takes the page count at the end of one
    // run; a device that cannot has the pages counted first, and the rows are
    // right then too.
    rep.PageFooter().SetHeight(0.2);
    rep.PageFooter().Add<SystemVariable>("varPagina")->SetBounds(5, 0, 2, 0.17);
    const QStringList lines = AllLines(rep);
    EXPECT_EQ(lines.filter("Observação:").size(), 1);
    EXPECT_TRUE(lines.contains("Observação:\tfrágil"));
    EXPECT_TRUE(lines.contains("Página 1 de 1"));
    EXPECT_EQ(seen, (std::vector<int>{10, 20}));
    EXPECT_EQ(weights, (std::vector<double>{1.5, 2.25, 1000}));

    seen.clear();
    weights.clear();
    CaptureDevice counted;
    rep.PrintToDevice(counted);
    EXPECT_EQ(counted.Lines(0).filter("Observação:").size(), 1);
    EXPECT_TRUE(counted.Lines(0).contains("Página 1 de 1"));
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 10, 20}));
    EXPECT_EQ(weights, (std::vector<double>{1.5, 2.25, 1000, 1.5, 2.25, 1000}));
}

// A query that lets go of the rows behind it prints "page n of m" in one walk
// on a device that takes the page count at the end; a device that has the
// pages counted first would need the rows twice, and that is a clear error.
TEST_F(DbPipelineTest, AUniDirectionalQueryPrintsInOneWalk) {
    DBPipeline pipeline(&q, "BDEPipeline1");
    build(pipeline);
    rep.PageFooter().SetHeight(0.2);
    rep.PageFooter().Add<SystemVariable>("varPagina")->SetBounds(5, 0, 2, 0.17);
    const QStringList both = AllLines(rep);
    q.Close();
    q.SetUniDirectional(true);
    EXPECT_EQ(both, AllLines(rep));
    EXPECT_TRUE(both.contains("Página 1 de 1"));

    CaptureDevice counted;
    EXPECT_THROW(rep.PrintToDevice(counted), EDatabaseError);
    EXPECT_TRUE(counted.cancelled);
}

// A window gives its query a new statement at every run: the fields are found
// again, wherever the new statement puts them.
TEST_F(DbPipelineTest, ANewStatementIsReadByFieldNameAgain) {
    DBPipeline pipeline(&q, "BDEPipeline1");
    build(pipeline);
    const QStringList first = AllLines(rep);
    q.SQL().Clear();
    q.SQL().Add("select \"Descrição_Agente\", obs, peso, linha, numero from pedido "
                "order by numero, peso");
    EXPECT_EQ(first, AllLines(rep));
}

TEST_F(DbPipelineTest, ThroughADataSourceAndWithClearErrors) {
    db::TDataSource source;
    source.SetDataSet(&q);
    DBPipeline pipeline(&source, "BDEPipeline1");
    build(pipeline);
    EXPECT_EQ(AllLines(rep).size(), 9);

    rep.ComponentByName<DBText>("txtAgente").SetDataField("AGENTE");
    try {
        AllLines(rep);
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Message().contains("txtAgente"));
        EXPECT_TRUE(e.Message().contains("AGENTE"));
        EXPECT_TRUE(e.Message().contains("BDEPipeline1"));
    }

    DBPipeline unbound(static_cast<db::TQuery*>(nullptr), "BDEPipeline2");
    rep.SetDataPipeline(&unbound);
    EXPECT_THROW(AllLines(rep), EReportError);
}

TEST_F(DbPipelineTest, ABadStatementFailsTheRunWithTheDatabaseError) {
    q.SQL().Clear();
    q.SQL().Add("select numero from tabela_que_nao_existe");
    DBPipeline pipeline(&q, "BDEPipeline1");
    rep.SetDataPipeline(&pipeline);
    rep.Detail().SetHeight(0.2);
    AddField(rep.Detail(), "txtPedido", "NUMERO", 0, 0);
    CaptureDevice device;
    EXPECT_THROW(rep.PrintToDevice(device), EDatabaseError);
    EXPECT_TRUE(device.cancelled);
}

} // namespace
