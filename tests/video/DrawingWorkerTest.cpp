// The drawing worker draws the newest request, skips the ones overtaken
// while it was busy, and ends when idle.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "platform/win32/Errors.h"
#include "video/DrawingWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Guards g_drawn, which RecordDrawing appends to on the worker's thread while a test polls it from
// its own.
std::mutex g_lock;
std::vector<int32_t> g_drawn;

HRESULT RecordDrawing(ProjektInfo*, int32_t position, uint32_t)
{
    // A drawing takes longer than queueing a request, so requests pile up behind it and get
    // overtaken. The sleep comes before the lock, so it does not hold up Drawn().
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard<std::mutex> guard(g_lock);
    g_drawn.push_back(position);
    return S_OK;
}

class DrawingWorkerTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        worker.draw = &RecordDrawing;
        g_drawn.clear();
    }
    void TearDown() override
    {
        // The tests share one worker instance, so its thread has to end before its callback and
        // idle time change; otherwise a late drawing could land in the next test's list.
        worker.Stop();
        worker.draw = nullptr;
        worker.idleMilliseconds = 300000;
        ModelFixture::TearDown();
    }
    std::vector<int32_t> Drawn()
    {
        std::lock_guard<std::mutex> guard(g_lock);
        return g_drawn;
    }
    CThreadedDRBAA& worker = CThreadedDRBAA::Instance();
};

TEST_F(DrawingWorkerTest, ManyQuickRequestsDrawTheLastAndFewOthers)
{
    ArrangementBuilder b(1);
    for (int32_t position = 1; position <= 100; ++position)
        ASSERT_TRUE(worker.Request(b.vip, position, 0, 0, nullptr));
    // Waits at most 200 x 5 ms, about a second, so a lost last request fails the checks below
    // instead of hanging the test.
    for (int i = 0; i < 200 && (Drawn().empty() || Drawn().back() != 100); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worker.WaitForReady();
    const std::vector<int32_t> drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), 100);
    EXPECT_LT(drawn.size(), 20u);
}

TEST_F(DrawingWorkerTest, AClosedProjectIsNotDrawnAndTheWorkerEndsWhenIdle)
{
    worker.idleMilliseconds = 30;
    ProjektInfo* closed = nullptr;
    {
        ArrangementBuilder b(1);
        // The pointer outlives the arrangement, which ends with this block, and stands for a
        // project that is no longer open.
        closed = b.vip;
    }
    ASSERT_TRUE(worker.Request(closed, 5, 0, 0, nullptr));
    for (int i = 0; i < 200 && worker.IsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(Drawn().empty());
    // The next request starts a new worker, which draws.
    ArrangementBuilder b(1);
    ASSERT_TRUE(worker.Request(b.vip, 7, 0, 0, nullptr));
    for (int i = 0; i < 200 && Drawn().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Drawn(), std::vector<int32_t>{7});
}

TEST_F(DrawingWorkerTest, TheObjectsTrackIsLeftOutOnlyWhileDrawing)
{
    ArrangementBuilder b(2);
    PlayListEntry* object = b.Add(1, 0, 1000);
    static SampleInfo* s_track;
    static std::atomic<uint32_t> s_flagsSeen;
    s_flagsSeen = 0;
    s_track = b.Track(1);
    // A lambda without captures converts to a plain function pointer, which is why the track and
    // the seen flags are static.
    worker.draw = [](ProjektInfo*, int32_t, uint32_t) {
        s_flagsSeen = s_track->si_Flags;
        return S_OK;
    };
    ASSERT_TRUE(worker.Request(b.vip, 5, 0, 0, object));
    for (int i = 0; i < 200 && !s_flagsSeen; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worker.WaitForReady();
    EXPECT_TRUE(s_flagsSeen & SI_MUTED);
    // Stop() comes before the check so that the worker is through with the track and has taken its
    // mute back.
    worker.Stop();
    EXPECT_FALSE(b.Track(1)->si_Flags & SI_MUTED);
}

} // namespace
