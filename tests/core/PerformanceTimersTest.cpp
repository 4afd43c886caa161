/*
 * These tests exercise the tree of performance timers built from a table of rows, some permanent
 * and some made on demand. Each row has a slot that holds a timer or null, and tree nodes reach
 * their timer through that slot. Since tree, slots and display mode are shared by the whole
 * process, the fixture frees the timers after each test. It also hooks the creation callback, so
 * that tests can see which nodes were made and in what place.
 */
#include "core/DiagnosticsServices.h"
#include "core/PerformanceTimers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These pointers do not own the nodes; the tree does. They are valid only until the timers are
// freed, which is why the list is cleared before each test.
std::vector<PerformanceTimerNode*> g_reported;

struct PerformanceTimers : ::testing::Test {
    void SetUp() override
    {
        g_reported.clear();
        GetDiagnosticsServices().TimerCreated = [](PerformanceTimerNode* node) { g_reported.push_back(node); };
    }
    void TearDown() override
    {
        FreePerformanceTimers();
        FreeDynamicPerformanceTimers();
        // The callback is global too, so it is taken out again and timers made elsewhere are no
        // longer recorded here.
        GetDiagnosticsServices().TimerCreated = nullptr;
    }
};

// The tree as "name(child,child)" lines, one per top-level node.
std::string Shape(const std::vector<std::unique_ptr<PerformanceTimerNode>>& nodes)
{
    std::string text;
    for (const auto& node : nodes) {
        // The slot is the address of a timer pointer, hence the two dereferences before the name
        // can be read.
        text += (*node->slot)->GetName();
        // A comma follows every node, the last one included, so two leaves read
        // "FrameRead,Decompress," and a parent closes its bracket before its own comma.
        if (!node->children.empty())
            text += "(" + Shape(node->children) + ")";
        text += ",";
    }
    return text;
}

size_t CountNodes(const std::vector<std::unique_ptr<PerformanceTimerNode>>& nodes)
{
    size_t n = nodes.size();
    for (const auto& node : nodes)
        n += CountNodes(node->children);
    return n;
}

TEST_F(PerformanceTimers, PermanentTimersFormTheFrameTree)
{
    RegisterPermanentTimers();
    EXPECT_EQ(Shape(GetPerformanceTimerRoots()),
              "One Frame(DrawBMP/AVI(PrepareGBuff(GetVideoFrame(FrameRead,Decompress,),YUY2 Restore,Source "
              "Deinterlace,MoveZoomRot,DoSingleFX,),Mix,PaintVideo(PaintVideo Prepare,PaintVideo Direct,),),),");
    EXPECT_EQ(g_reported.size(), 14u) << "every new timer is reported to the monitor";
    // Registering permanent timers leaves this row's slot empty.
    EXPECT_EQ(*PerformanceTimerSlot(kPtTimeFuncVideo), nullptr);
}

TEST_F(PerformanceTimers, DynamicTimerMadeOnFirstStartGoesBelowItsTableParent)
{
    RegisterPermanentTimers();
    // The permanent timers were reported as well; clearing the list leaves just the one made on
    // demand.
    g_reported.clear();
    CPerfTimer** read = PerformanceTimerSlot(FindPerformanceTimerRow("ZQVFileRead"));
    EXPECT_FALSE(StartPerformanceTimer(read, false, false)) << "no create: an empty slot stays empty";
    ASSERT_TRUE(StartPerformanceTimer(read, true, false));
    StopPerformanceTimer(read, false);
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_EQ(*g_reported[0]->slot, *read);
    EXPECT_STREQ((*g_reported[0]->parent->slot)->GetName(), "FrameRead");
    EXPECT_EQ((*read)->GetCount(), 1);
    EXPECT_TRUE(IsPerformanceTimerNode(g_reported[0]));
}

TEST_F(PerformanceTimers, DynamicAddAfterAllKeepsOnlyThePermanentTimers)
{
    RegisterAllPerformanceTimers();
    EXPECT_EQ(GetPerformanceTimerDisplayMode(), PERFTIMERS_ALL);
    EXPECT_EQ(CountNodes(GetPerformanceTimerRoots()), size_t(kPerformanceTimerRows));
    PerformanceTimerNode* dynamicNode = FindPerformanceTimerNode(*PerformanceTimerSlot(kPtVfwDrawDibDraw));
    ASSERT_NE(dynamicNode, nullptr);
    FreeDynamicPerformanceTimers();
    EXPECT_EQ(GetPerformanceTimerDisplayMode(), PERFTIMERS_DYNAMIC_ADD);
    EXPECT_EQ(CountNodes(GetPerformanceTimerRoots()), 14u);
    // The node has left the tree that owned it, so the pointer may serve only as an address to
    // look up and must not be read through.
    EXPECT_FALSE(IsPerformanceTimerNode(dynamicNode));
    // A slot must be filled exactly when its row is permanent. A dynamic slot still set after the
    // freeing would point to a dead timer.
    for (int row = 0; row < kPerformanceTimerRows; ++row)
        EXPECT_EQ(*PerformanceTimerSlot(row) != nullptr, !GetPerformanceTimerRow(row).dynamic) << row;
}

TEST_F(PerformanceTimers, FrameBracketFoldsEachChildOnceAFrame)
{
    RegisterPermanentTimers();
    CPerfTimer* mix = *PerformanceTimerSlot(FindPerformanceTimerRow("Mix"));
    CPerfTimer* frame = *PerformanceTimerSlot(kPtOneFrame);
    // Between the frame calls the children accumulate: the four start and stop pairs add up and
    // are folded into one measurement when the frame stops. Twelve intervals in three frames thus
    // give a count of 3, not 12.
    for (int n = 0; n < 3; ++n) {
        StartFramePerformanceTimers();
        for (int step = 0; step < 4; ++step) {
            mix->Start();
            mix->Stop();
        }
        StopFramePerformanceTimers();
    }
    EXPECT_EQ(frame->GetCount(), 3);
    EXPECT_EQ(mix->GetCount(), 3) << "four steps a frame are one measurement";

    // A timer made under a running parent accumulates at once.
    StartFramePerformanceTimers();
    ASSERT_TRUE(StartPerformanceTimer(PerformanceTimerSlot(FindPerformanceTimerRow("StretchYUY2")), true, false));
    CPerfTimer* stretch = *PerformanceTimerSlot(FindPerformanceTimerRow("StretchYUY2"));
    stretch->Stop();
    // The stop only added to the running sum; the count rises when the frame's stop folds that
    // sum.
    EXPECT_EQ(stretch->GetCount(), 0);
    StopFramePerformanceTimers();
    EXPECT_EQ(stretch->GetCount(), 1);

    EnableAllPerformanceTimers(false);
    EXPECT_FALSE(mix->IsEnabled());
    // The timers were switched off just before, so the reset has to clear disabled timers as well.
    ResetAllPerformanceTimers();
    EXPECT_EQ(frame->GetCount(), 0);
}

} // namespace
