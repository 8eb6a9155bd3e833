// The data source: an item model over a query that fetches rows as views ask.
#include "DbFixture.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/SqliteDriver.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <sqlite3.h>

using namespace dbtest;

namespace {

class DataSource : public ::testing::Test {
protected:
    void SetUp() override {
        file.Exec(QStringLiteral(
            "create table t (n INTEGER, peso NUMBER, nome TEXT);"
            "with recursive c(i) as (select 1 union all select i + 1 from c where i < 1000)"
            " insert into t select i, i * 1.5, 'item ' || i from c;"));
        database = MakeDatabase(file);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("select n, peso, nome from t order by n"));
    }
    TempDatabase file;
    std::unique_ptr<db::TDatabase> database;
    db::TQuery q;
};

TEST_F(DataSource, PassesTheModelTesterThroughOpenFetchAndClose) {
    db::TDataSource source;
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    source.SetDataSet(&q);
    EXPECT_EQ(source.rowCount(), 0);
    q.Open();
    EXPECT_EQ(source.columnCount(), 3);
    EXPECT_EQ(source.rowCount(), 1);
    while (source.canFetchMore(QModelIndex()))
        source.fetchMore(QModelIndex());
    EXPECT_EQ(source.rowCount(), 1000);
    q.Close();
    EXPECT_EQ(source.rowCount(), 0);
    EXPECT_EQ(source.columnCount(), 0);
    q.Open();
    q.SetRecNo(600); // fetching for the query shows in the model too
    EXPECT_EQ(source.rowCount(), 600);
}

TEST_F(DataSource, FetchesABatchAtATime) {
    db::TDataSource source;
    source.SetDataSet(&q);
    q.Open();
    QSignalSpy inserted(&source, &QAbstractItemModel::rowsInserted);
    source.fetchMore(QModelIndex());
    EXPECT_EQ(source.rowCount(), 1 + db::TDataSource::FetchBatch);
    EXPECT_EQ(q.FetchedCount(), source.rowCount());
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), db::TDataSource::FetchBatch);
    EXPECT_EQ(q.RecNo(), 1) << "fetching for a view does not move the query";
}

TEST_F(DataSource, ShowsDisplayTextValuesAndNames) {
    db::TDataSource source;
    source.SetDataSet(&q);
    q.AfterOpen = [](db::TQuery& x) {
        x.FieldByName(QStringLiteral("PESO")).SetDisplayFormat(QStringLiteral("0.000"));
    };
    q.Open();
    const QModelIndex peso = source.index(0, 1);
    EXPECT_EQ(source.data(peso), QVariant(QStringLiteral("1,500")));
    EXPECT_EQ(source.data(peso, Qt::EditRole), QVariant(1.5));
    EXPECT_EQ(source.data(peso, Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(source.data(source.index(0, 2)), QVariant(QStringLiteral("item 1")));
    EXPECT_EQ(source.headerData(2, Qt::Horizontal), QVariant(QStringLiteral("nome")));
    EXPECT_EQ(source.headerData(0, Qt::Vertical), QVariant(1));
}

TEST_F(DataSource, KeepsTheCurrentRowInStepWithTheQuery) {
    db::TDataSource source;
    source.SetDataSet(&q);
    EXPECT_EQ(source.CurrentRow(), -1);
    q.Open();
    QSignalSpy moved(&source, &db::TDataSource::CurrentRowChanged);
    source.SetCurrentRow(9);
    EXPECT_EQ(q.RecNo(), 10);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 10);
    q.Next();
    EXPECT_EQ(source.CurrentRow(), 10);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.last()[0].toInt(), 10);
}

TEST_F(DataSource, ForgetsAQueryThatGoesAway) {
    db::TDataSource source;
    {
        db::TQuery local;
        local.SetDatabaseName(QStringLiteral("Data_Base"));
        local.SQL().Add(QStringLiteral("select n from t"));
        local.Open();
        source.SetDataSet(&local);
        EXPECT_EQ(source.rowCount(), 1);
    }
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(source.rowCount(), 0);
    EXPECT_FALSE(source.canFetchMore(QModelIndex()));
}

void failAt(sqlite3_context* context, int, sqlite3_value** args) {
    if (sqlite3_value_int(args[0]) == 300)
        sqlite3_result_error(context, "disk I/O error", -1);
    else
        sqlite3_result_int(context, sqlite3_value_int(args[0]));
}

TEST_F(DataSource, AFetchFailureGoesToTheErrorHandlerAndKeepsTheRows) {
    sqlite3_create_function(db::SqliteHandle(database->EnsureConnection()), "fail_at", 1,
                            SQLITE_UTF8, nullptr, failAt, nullptr, nullptr);
    q.SQL().SetText(QStringLiteral("select fail_at(n) from t"));
    db::TDataSource source;
    QString reported;
    source.OnError = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const EDatabaseError& error) {
            reported = error.Message();
        }
    };
    source.SetDataSet(&q);
    q.Open();
    source.fetchMore(QModelIndex());
    source.fetchMore(QModelIndex());
    EXPECT_EQ(reported, QStringLiteral("disk I/O error"));
    EXPECT_EQ(source.rowCount(), 299);
    EXPECT_FALSE(source.canFetchMore(QModelIndex()));
}

TEST_F(DataSource, AGridShowsTheFirstRowsOfABigResultAtOnce) {
    db::TDataSource source;
    source.SetDataSet(&q);
    q.AfterOpen = [](db::TQuery& x) {
        x.FieldByName(QStringLiteral("PESO")).SetDisplayFormat(QStringLiteral("#,0.000"));
    };
    q.Open();
    QTableView view;
    view.setModel(&source);
    view.resize(480, 320);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_GT(source.rowCount(), 1) << "the view asked for rows to fill itself";
    EXPECT_LT(source.rowCount(), 1000) << "and not for all of them";
    if (const QByteArray shot = qgetenv("EXPEDICAO_SCREENSHOT_DIR"); !shot.isEmpty())
        view.grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("/datasource-grid.png"));
}

} // namespace
