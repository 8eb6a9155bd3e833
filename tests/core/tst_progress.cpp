// Progress scopes: who receives the reports, when they update, how a cancel
// stops the work.
#include "core/Exception.h"
#include "core/Progress.h"

#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using core::Progress;
using core::ProgressStage;

namespace {

// Records its updates; cancels itself at the update where `cancelOn` holds.
class Recorder : public Progress {
public:
    std::vector<qint64> layoutAtUpdate; // the layout count at each update
    std::function<bool(const Recorder&)> cancelOn;

protected:
    void Update() override {
        layoutAtUpdate.push_back(Count(ProgressStage::Layout));
        // Reports made while updating (an event the update lets run) are
        // counted, but neither update again nor throw.
        Progress::Tick(ProgressStage::Writing);
        if (cancelOn && cancelOn(*this))
            Cancel();
    }
};

TEST(Progress, WithoutAScopeReportsDoNothing) {
    ASSERT_EQ(Progress::Current(), nullptr);
    EXPECT_NO_THROW(Progress::Tick(ProgressStage::Query));
    EXPECT_FALSE(Progress::Poll());
}

TEST(Progress, TheInnermostScopeReceivesTheReports) {
    Recorder outer;
    EXPECT_EQ(Progress::Current(), &outer);
    Progress::Tick(ProgressStage::Query, 5);
    {
        Recorder inner;
        EXPECT_EQ(Progress::Current(), &inner);
        Progress::Tick(ProgressStage::Query, 2);
        Progress::Tick(ProgressStage::Layout);
        EXPECT_EQ(inner.Count(ProgressStage::Query), 2);
        EXPECT_EQ(inner.Count(ProgressStage::Layout), 1);
        EXPECT_EQ(inner.Stage(), ProgressStage::Layout);
    }
    EXPECT_EQ(Progress::Current(), &outer);
    Progress::Tick(ProgressStage::Query);
    EXPECT_EQ(outer.Count(ProgressStage::Query), 6);
    EXPECT_EQ(outer.Count(ProgressStage::Layout), 0);
}

TEST(Progress, ACancelStopsTheWorkAtItsNextReport) {
    Recorder progress;
    progress.UpdateAt(ProgressStage::Layout, 3);
    progress.cancelOn = [](const Recorder& r) { return r.Count(ProgressStage::Layout) >= 3; };
    qint64 pages = 0;
    try {
        for (; pages < 10; ++pages)
            Progress::Tick(ProgressStage::Layout);
        ADD_FAILURE() << "not cancelled";
    } catch (const EAbort&) {
    }
    EXPECT_EQ(pages, 2) << "the third page's report stops the work";
    EXPECT_EQ(progress.layoutAtUpdate, std::vector<qint64>{3});
    EXPECT_EQ(progress.Count(ProgressStage::Writing), 1) << "the update's own report counted";
    EXPECT_TRUE(progress.Cancelled());
    // A poll says so without throwing; every later report throws.
    EXPECT_TRUE(Progress::Poll());
    EXPECT_THROW(Progress::Tick(ProgressStage::Query), EAbort);
}

TEST(Progress, AnotherThreadMayCancel) {
    Progress progress;
    QThread* canceller = QThread::create([&] { progress.Cancel(); });
    canceller->start();
    canceller->wait();
    delete canceller;
    EXPECT_THROW(Progress::Tick(ProgressStage::Query), EAbort);
}

TEST(Progress, UpdatesComeFromTheClockWhileTheWorkReports) {
    Recorder progress;
    // Nothing is due at first.
    Progress::Tick(ProgressStage::Layout);
    EXPECT_TRUE(progress.layoutAtUpdate.empty());
    QThread::msleep(Progress::kUpdateInterval + 10);
    // A page reads the clock at once; rows and polls every so many.
    Progress::Tick(ProgressStage::Layout);
    EXPECT_EQ(progress.layoutAtUpdate, std::vector<qint64>{2});
    QThread::msleep(Progress::kUpdateInterval + 10);
    for (int i = 0; i < 1000 && progress.layoutAtUpdate.size() < 2; ++i)
        EXPECT_FALSE(Progress::Poll());
    EXPECT_EQ(progress.layoutAtUpdate.size(), 2u) << "a poll updates too";
}

TEST(Progress, AnUpdateThatFailsStopsTheWork) {
    class Failing : public Progress {
    protected:
        void Update() override { throw Exception(QStringLiteral("no window")); }
    } progress;
    progress.UpdateAt(ProgressStage::Query, 1);
    EXPECT_THROW(Progress::Tick(ProgressStage::Query), EAbort);
}

} // namespace
