// The animated icon on a host window: frame geometry, the timer-driven runs
// with cycles and pauses, refused records and foreign timer ids.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/AnimatedIcon.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

class IconHost : public CWnd, public CZQAnimatedIconControl {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER) {
            OnIconTimer(static_cast<UINT>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool InvalidateIcon() override
    {
        frames.push_back(GetIconFrame());
        return CZQAnimatedIconControl::InvalidateIcon();
    }
    std::vector<unsigned> frames;
};

struct IconFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(200000);
        host.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 4, 4, 40, 30, parent.GetSafeHwnd(), nullptr);
        strip = MakeStrip(16, 10, {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0)});
        RECT whole{0, 0, 64, 10};
        ASSERT_EQ(host.SetIconDib(strip.get(), &whole, 4, ZQICON_FLG_DRAW_TRANSPARENT), 1);
    }
    void TearDown() override
    {
        host.DestroyWindow();
        UseRealUserClock();
    }
    RecordingParent parent{0, 0, 100, 60};
    IconHost host;
    std::unique_ptr<CZQ_DIB> strip;
};

TEST_F(IconFixture, DrawsTheCurrentFrameOfTheStrip)
{
    EXPECT_EQ(host.GetIconDib()->GetWidth() / static_cast<int>(host.GetIconFrameCount()), 16);
    host.SetIconPlacement({2, 3, 0, 0});
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    HDC screen = ::GetDC(nullptr);
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), 40, 30));
    ::ReleaseDC(nullptr, screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 40, 30, RGB(1, 2, 3));
    host.SetIconFrame(3);
    host.DrawIconToDC(&dc);
    EXPECT_EQ(dc.GetPixel(2, 3), RGB(40, 0, 0)) << "frame 3 comes from x = 48";
    EXPECT_EQ(dc.GetPixel(17, 12), RGB(40, 0, 0));
    EXPECT_EQ(dc.GetPixel(18, 12), RGB(1, 2, 3)) << "one frame wide";
    host.SetIconFrame(4);
    dc.FillSolidRect(0, 0, 40, 30, RGB(1, 2, 3));
    host.DrawIconToDC(&dc);
    EXPECT_EQ(dc.GetPixel(2, 3), RGB(1, 2, 3)) << "a frame beyond the count draws nothing";
    dc.SelectObject(old);
}

TEST_F(IconFixture, RunsItsCyclesThenStopsOnTheLastFrame)
{
    IconAnimation run;
    run.first = 0;
    run.last = 3;
    run.cycles = 2;
    run.interval = 30;
    ASSERT_EQ(host.SetIconAnimation(run), 1);
    EXPECT_EQ(host.StartIconAnimation(), ZQICON_TIMER_ID);
    AdvanceClock(600, 5);
    EXPECT_EQ(host.frames, (std::vector<unsigned>{1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(host.GetIconFrame(), 3u);
    EXPECT_EQ(host.PeekIcon()->GetTimerId(), 0u) << "the timer stopped";
    EXPECT_EQ(static_cast<CZQAnimatedIcon*>(host.PeekIcon())->GetCyclesDone(), 2u);

    host.SendMessage(WM_TIMER, 77);
    EXPECT_EQ(host.frames.size(), 7u) << "other timer ids do not advance the icon";

    run.paused = 1;
    run.cycles = 0;
    host.SetIconAnimation(run);
    host.frames.clear();
    host.StartIconAnimation();
    AdvanceClock(100, 5);
    ASSERT_GE(host.frames.size(), 2u);
    EXPECT_EQ(host.frames.front(), 0u) << "paused: the start frame, repainted on every tick";
    EXPECT_EQ(host.frames.back(), 0u);
    host.StopIconAnimation(true);
    EXPECT_EQ(host.GetIconFrame(), 0u);
}

TEST_F(IconFixture, RefusesRecordsOutsideTheStrip)
{
    const std::pair<unsigned, unsigned> bad[] = {{2, 1}, {0, 4}, {4, 4}};
    for (auto [first, last] : bad) {
        IconAnimation run;
        run.first = first;
        run.last = last;
        EXPECT_EQ(host.SetIconAnimation(run), 0) << first << "-" << last;
    }
    CZQAnimatedIconControl bare; // no picture yet: every record is refused
    EXPECT_EQ(bare.SetIconAnimation(IconAnimation{}), 0);
    EXPECT_EQ(bare.StartIconAnimation(), 0u) << "no window, no timer";
}

} // namespace
