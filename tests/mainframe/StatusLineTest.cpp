// The status line of the main frame: texts shown once each and not while
// locked, counted and timed progress texts, the remaining time, and the
// progress bar drawn at the range's share of the bar's width, never more
// often than every 25 ms.
#include "mainframe/MainFrame.h"
#include "mainframe/WorkDisplay.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A status line with a bar 102 pixels wide (100 inside the frame line) on
// a white memory bitmap.
class RecordingDisplay : public COldWorkDisplay {
public:
    RecordingDisplay()
    {
        m_dc = ::CreateCompatibleDC(nullptr);
        HDC screen = ::CreateCompatibleDC(nullptr);
        m_bitmap = ::CreateCompatibleBitmap(screen, 120, 10);
        ::DeleteDC(screen);
        m_old = ::SelectObject(m_dc, m_bitmap);
        const RECT all{0, 0, 120, 10};
        HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
        ::FillRect(m_dc, &all, white);
        ::DeleteObject(white);
    }
    ~RecordingDisplay() override
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    void ShowStatusText(const char* text, bool) override { shown.emplace_back(text); }
    RECT GetProgressRect() override { return bar; }
    void ClearProgress() override { ++clears; }
    HDC GetProgressDC() override
    {
        ++draws;
        return m_dc;
    }
    void ReleaseProgressDC(HDC, bool) override {}

    // The first pixel column of the bar's middle row still white.
    int FilledTo() const
    {
        for (int x = bar.left + 1; x < bar.right; ++x)
            if (::GetPixel(m_dc, x, 5) == RGB(255, 255, 255))
                return x;
        return bar.right;
    }

    std::vector<std::string> shown;
    int clears = 0;
    int draws = 0;
    RECT bar{0, 0, 102, 10};

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

struct StatusLine : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(1000);
        GetProgressValues() = {};
        frame.SetWorkDisplay(&display);
    }
    void TearDown() override
    {
        GetProgressValues() = {};
        UseRealUserClock();
    }
    void StartRange(int64_t start, int64_t end)
    {
        ProgressValues& progress = GetProgressValues();
        progress.running = true;
        progress.start = progress.current = start;
        progress.end = end;
    }

    RecordingDisplay display;
    CMainFrame frame;
};

TEST_F(StatusLine, ATextIsShownOnceAndNotAtAllWhileLocked)
{
    frame.SetStatusText("Pronto");
    frame.SetStatusText("Pronto");
    EXPECT_EQ(display.shown, std::vector<std::string>{"Pronto"});
    EXPECT_FALSE(frame.LockStatusText(true));
    frame.SetStatusText("ignorato");
    EXPECT_TRUE(frame.LockStatusText(false));
    EXPECT_STREQ(frame.GetStatusText(), "Pronto");
    frame.SetStatusText(nullptr);
    EXPECT_EQ(display.shown.back(), "");
}

TEST_F(StatusLine, ACountedProgressNamesItsStepOnlyWithATotal)
{
    struct Case {
        int current, total;
        const char* shown;
    };
    for (const Case& c : {Case{2, 5, "Calcolo 2 di 5"}, Case{0, 0, "Calcolo"}, Case{6, 5, "Calcolo"}}) {
        frame.SetProgressStatus("Calcolo", c.current, c.total, PROGRESS_KIND_COUNTED);
        EXPECT_EQ(display.shown.back(), c.shown) << c.current << " of " << c.total;
    }
}

TEST_F(StatusLine, ATimedProgressShowsTheTimeLeftOnceAPercentIsDoneAndASecondRemains)
{
    frame.SetProgressStatus("Esporta", 0, 0, PROGRESS_KIND_TIMED);
    frame.SetProgressTitle("Film");
    StartRange(0, 1000);
    const size_t before = display.shown.size();
    AdvanceUserClock(100);
    frame.OnProgressPosition(0); // nothing done yet
    EXPECT_EQ(display.shown.size(), before);
    AdvanceUserClock(100);
    frame.OnProgressPosition(10); // 1 % in 200 ms: 19.8 s remain
    EXPECT_EQ(display.shown.back(), "Film, tempo rimanente: 00:00:19");
    AdvanceUserClock(73270);
    frame.OnProgressPosition(20); // 2 % in 73.47 s: an hour and 30 ms remain
    EXPECT_EQ(display.shown.back(), "Film, tempo rimanente: 01:00:00");
    const size_t shown = display.shown.size();
    AdvanceUserClock(10);
    frame.OnProgressPosition(999); // under a second left
    EXPECT_EQ(display.shown.size(), shown);
    EXPECT_STREQ(frame.GetStatusText(), "Esporta");
}

TEST_F(StatusLine, TheBarReachesTheShareOfTheRangeAndIsDrawnAtMostEvery25Ms)
{
    StartRange(1000, 2000);
    frame.OnProgressPosition(1100); // the first drawing only starts the clock
    EXPECT_EQ(display.draws, 0);
    AdvanceUserClock(25);
    frame.OnProgressPosition(1250);
    EXPECT_EQ(display.FilledTo(), 26); // 1 + 25 % of 100
    AdvanceUserClock(10);
    frame.OnProgressPosition(-250); // an increment, too soon to draw
    EXPECT_EQ(display.draws, 1);
    AdvanceUserClock(25);
    frame.OnProgressPosition(-5000); // limited to the end
    EXPECT_EQ(GetProgressValues().current, 2000);
    EXPECT_EQ(GetProgressValues().lastBarX, 101);
    frame.OnProgressPosition(2000); // same place: nothing drawn
    EXPECT_EQ(display.draws, 2);
}

TEST_F(StatusLine, NoBarWithoutARunningProgressOrWithAnEmptyRange)
{
    frame.OnProgressPosition(10);
    StartRange(5, 5);
    AdvanceUserClock(100);
    frame.OnProgressPosition(5);
    frame.OnProgressPosition(5);
    EXPECT_EQ(display.draws, 0);
}

TEST_F(StatusLine, ObjectProgressStepsThroughTheBarAndABarWithoutWidthDrawsNothing)
{
    StartRange(0, 100);
    frame.OnProgressPosition(0);
    AdvanceUserClock(30);
    // 1000 values across 100 pixels: a step of 10, 300 values in.
    frame.ShowObjectProgress({true, 0, 1000}, {true, 300, 0});
    EXPECT_EQ(GetProgressValues().lastBarX, 31);
    frame.ShowObjectProgress({false, 0, 1000}, {true, 600, 0});
    EXPECT_EQ(GetProgressValues().lastBarX, 31);
    for (int width : {0, 1, 2}) {
        display.bar = {10, 0, 10 + width, 10};
        AdvanceUserClock(30);
        frame.ShowObjectProgress({true, 0, 1000}, {true, 500, 0});
        EXPECT_EQ(GetProgressValues().lastBarX, 31) << width;
    }
}

} // namespace
