// The fader's jog mode: the speed law and the spring window's placement as
// tables, a press on an end of the thumb that runs the value with the
// steppable performance counter (both directions, stopping at the range
// ends) and snaps back on release, the middle that still drags, and the
// thumb drawn in pieces while the spring is pulled.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/Fader.h"
#include "gui/controls/TarvekFaderState.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include "TestSupport.h"

using namespace tev::test;

namespace {

constexpr int kJogX = 100, kJogY = 300;
constexpr COLORREF kJogTrack = RGB(40, 40, 90), kLeft = RGB(220, 30, 30), kMiddle = RGB(30, 200, 30),
                   kRight = RGB(30, 30, 220);
constexpr LONGLONG kSecond = 1'000'000'000;

TEST(JogSpeed, GrowsExponentiallyWithThePull)
{
    tarvekFaderState s;
    s.trackLength = 200;
    s.valuePerPixel = 1.0;
    s.reference = 200.0;
    struct Case {
        int pull;
        double speed;
    };
    // Three value units run at one unit per second; every further N − 3
    // pixels multiply the speed by R × V.
    const double k = std::log(200.0) / 197.0;
    for (const Case& c : {Case{3, 1.0}, Case{-3, -1.0}, Case{200, 200.0}, Case{-200, -200.0}, Case{397, 40000.0},
                          Case{50, std::exp(k * 47)}, Case{1, std::exp(-2 * k)}}) {
        s.pull = c.pull;
        EXPECT_NEAR(JogSpeed(s), c.speed, std::fabs(c.speed) * 1e-9) << c.pull;
    }
    // Fractions of a value unit are cut off before the law applies.
    s.valuePerPixel = 0.5;
    s.pull = 7; // 3.5 units → 3
    const double half = std::log(100.0) / (197 * 0.5);
    EXPECT_NEAR(JogSpeed(s), 1.0, 1e-12);
    s.pull = 9; // 4.5 units → 4
    EXPECT_NEAR(JogSpeed(s), std::exp(half), 1e-12);
    // Where the law would divide by zero the value stands still.
    for (auto [track, perPixel] : {std::pair{200, 0.0}, std::pair{3, 1.0}, std::pair{0, 1.0}}) {
        s.trackLength = track;
        s.valuePerPixel = perPixel;
        s.pull = 40;
        EXPECT_EQ(JogSpeed(s), 0.0) << track << " " << perPixel;
    }
}

TEST(JogSpeed, ValuePerPixelNeedsATrack)
{
    tarvekFaderState s;
    s.trackLength = 0;
    s.SetValuePerPixel(0, 100);
    EXPECT_EQ(s.valuePerPixel, 0.0);
    s.trackLength = 50;
    s.SetValuePerPixel(-100, 100);
    EXPECT_EQ(s.valuePerPixel, 4.0);
}

TEST(JogWindow, PlacementFollowsTheSideOfThePull)
{
    const RECT thumb{100, 50, 121, 70};
    struct Case {
        int cursor;
        bool shown;
        RECT rect;
        bool left;
    };
    for (const Case& c : {Case{90, true, {87, 50, 105, 70}, true}, Case{90, false, {87, 50, 95, 70}, true},
                          Case{130, true, {116, 50, 148, 70}, false}, Case{130, false, {125, 50, 148, 70}, false}}) {
        auto placed = PlaceJogWindow(c.cursor, thumb, 3, 5, 5, c.shown);
        ASSERT_TRUE(placed) << c.cursor;
        EXPECT_TRUE(EqualRect(&placed->rect, &c.rect)) << c.cursor << " " << c.shown;
        EXPECT_EQ(placed->springLeft, c.left);
    }
    EXPECT_FALSE(PlaceJogWindow(103, thumb, 3, 5, 5, true));
}

struct JogFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(700000);
        UseManualPerformanceCounter(50 * kSecond);
        track = MakeStrip(200, 20, {kJogTrack});
        thumb = MakeStrip(5, 20, {kLeft, kMiddle, kMiddle, kRight});
    }
    void TearDown() override
    {
        if (fader && fader->GetSafeHwnd())
            fader->DestroyWindow();
        fader.reset();
        PumpMessages();
        UseRealPerformanceCounter();
        UseRealUserClock();
    }
    // A horizontal jog fader 200 pixels long over 0..200 (one unit per
    // pixel) at position 100, its thumb 20 pixels: 5 left, 10 middle, 5 right.
    CZQ_Fader* Make()
    {
        tagsZQFDescription d;
        d.options = ZQF_OPT_CREATE | ZQF_OPT_INIT | ZQF_OPT_SETRANGE | ZQF_OPT_BKGDIB | ZQF_OPT_THUMBDIB;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = {0, 0, 200, 20};
        d.flags = ZQF_HORIZONTAL | ZQF_TARVEK_FADER | ZQF_SEND_MESSAGES;
        d.initValues[0] = 200;
        d.initValues[1] = 0;
        d.initValues[2] = 100;
        d.rangeMinimum = 0;
        d.rangeMaximum = 200;
        d.backgroundDib = track.get();
        d.backgroundPlacement = {0, 0, 200, 20};
        d.thumbDib = thumb.get();
        d.thumbPlacement = {0, 0, 20, 20};
        fader = std::make_unique<CZQ_Fader>();
        EXPECT_TRUE(fader->Setup(&parent, 900, &d));
        PumpMessages();
        return fader.get();
    }
    void Mouse(int x, int y, int button) { LeftMouse(kJogX + x, kJogY + y, button); }
    void Step(double seconds)
    {
        AdvancePerformanceCounter(static_cast<LONGLONG>(seconds * kSecond));
        fader->SendMessage(WM_TIMER, ZQF_TIMER_JOG, 0);
        PumpMessages();
    }
    RECT Thumb() const { return fader->GetRenderer()->GetThumbRect(); }

    RecordingParent parent{kJogX, kJogY, 260, 60};
    std::unique_ptr<CZQ_DIB> track, thumb;
    std::unique_ptr<CZQ_Fader> fader;
};

TEST_F(JogFixture, FirstPressDragsAndItsReleaseMakesTheState)
{
    CZQ_Fader* f = Make();
    EXPECT_FALSE(f->GetTarvekState());
    const RECT t = Thumb();
    Mouse(t.left + 1, 10, 1);
    Mouse(t.left + 11, 10, 0);
    EXPECT_GT(f->GetPos(), 100); // an ordinary drag
    Mouse(t.left + 11, 10, -1);
    SmartPointer<tarvekFaderState> s = f->TarvekState.Get();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->active);
    EXPECT_EQ(s->trackLength, 200);
    EXPECT_EQ(s->reference, 200.0);
    EXPECT_EQ(s->valuePerPixel, 1.0);
    EXPECT_EQ(s->value, static_cast<double>(f->GetPos()));
    EXPECT_EQ(s->leftPiece.GetWidth(), 5);
    EXPECT_EQ(s->middlePiece.GetWidth(), 10);
    EXPECT_EQ(s->rightPiece.GetWidth(), 5);
    EXPECT_EQ(s->middlePiece.GetPixelColorAt(0, 0), kMiddle);
    EXPECT_EQ(s->rightPiece.GetPixelColorAt(4, 0), kRight);
}

TEST_F(JogFixture, PullRunsTheValueAndReleaseSnapsBack)
{
    CZQ_Fader* f = Make();
    ASSERT_TRUE(f->UpdateTarvekState());
    SmartPointer<tarvekFaderState> s = f->GetTarvekState();
    const RECT t = Thumb();
    Mouse(t.left + 2, 10, 1);
    ASSERT_TRUE(s->active);
    EXPECT_EQ(s->grabX, 2);
    // 43 pixels to the left: 40 units of pull beyond the first three. The
    // first move shows the spring window, the second stretches it.
    Mouse(t.left + 2 - 42, 10, 0);
    Mouse(t.left + 2 - 43, 10, 0);
    EXPECT_EQ(s->pull, -43);
    const double speed = std::exp(std::log(200.0) / 197.0 * 40);
    EXPECT_NEAR(s->speed, -speed, 1e-9);
    EXPECT_EQ(f->GetPos(), 100); // moving alone changes nothing
    ASSERT_TRUE(s->window->IsWindowVisible());
    EXPECT_TRUE(s->side);
    RECT w{};
    s->window->GetWindowRect(&w);
    const int screenLeft = kJogX + t.left;
    EXPECT_EQ(w.left, screenLeft - 43);
    EXPECT_EQ(w.right, screenLeft + 5); // up to the end of the left piece
    EXPECT_EQ(w.top, kJogY + t.top);

    Step(0.5);
    EXPECT_NEAR(s->value, 100 - 0.5 * speed, 1e-9);
    EXPECT_EQ(f->GetPos(), static_cast<long>(100 - 0.5 * speed));
    // The fractions keep adding up between steps.
    Step(0.25);
    EXPECT_NEAR(s->value, 100 - 0.75 * speed, 1e-9);
    Step(60);
    EXPECT_EQ(f->GetPos(), 0);
    EXPECT_EQ(s->value, 0.0);

    // The other way the value runs up, and stops at the maximum.
    const RECT now = Thumb();
    Mouse(now.left + 2 + 13, 10, 0);
    EXPECT_GT(s->speed, 0);
    EXPECT_FALSE(s->side);
    Step(1);
    EXPECT_GT(f->GetPos(), 0);
    Step(3600);
    EXPECT_EQ(f->GetPos(), 200);

    Mouse(now.left + 15, 10, -1);
    EXPECT_FALSE(s->active);
    EXPECT_EQ(s->pull, 0);
    EXPECT_EQ(s->speed, 0.0);
    EXPECT_FALSE(s->window->IsWindowVisible());
    Step(1);
    EXPECT_EQ(f->GetPos(), 200);
}

TEST_F(JogFixture, MiddleOfTheThumbDragsNormally)
{
    CZQ_Fader* f = Make();
    ASSERT_TRUE(f->UpdateTarvekState());
    const RECT t = Thumb();
    Mouse(t.left + 10, 10, 1);
    EXPECT_FALSE(f->GetTarvekState()->active);
    Mouse(t.left + 30, 10, 0);
    EXPECT_GT(f->GetPos(), 115); // 20 pixels of a 180-pixel track
    EXPECT_EQ(f->GetTarvekState()->speed, 0.0);
    Mouse(t.left + 30, 10, -1);
}

TEST_F(JogFixture, ThumbIsDrawnInPiecesWhileTheSpringIsPulled)
{
    CZQ_Fader* f = Make();
    ASSERT_TRUE(f->UpdateTarvekState());
    f->Redraw(TRUE);
    const RECT t = Thumb();
    const auto at = [&](int x) { return PixelAt(kJogX + t.left + x, kJogY + t.top + 10); };
    EXPECT_EQ(at(1), kLeft);
    EXPECT_EQ(at(8), kMiddle);
    EXPECT_EQ(at(18), kRight);
    Mouse(t.left + 2, 10, 1);
    Mouse(t.left - 50, 10, 0);
    Mouse(t.left - 60, 10, 0);
    // The left piece went with the spring: the spring is fixed where it was,
    // and the piece ends the spring window on the far left.
    EXPECT_NE(at(1), kLeft);
    EXPECT_EQ(at(8), kMiddle);
    EXPECT_EQ(at(18), kRight);
    // The spring window is drawn at alpha 254: within a step of the colours.
    const auto near = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 1 && std::abs(GetGValue(a) - GetGValue(b)) <= 1 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 1;
    };
    EXPECT_TRUE(near(PixelAt(kJogX + t.left - 60, kJogY + t.top + 10), kLeft));
    EXPECT_TRUE(near(PixelAt(kJogX + t.left - 56, kJogY + t.top + 10), RGB(0, 0, 0))) << "the spring's end bar";
    EXPECT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/jog-fader.png", {kJogX, kJogY, kJogX + 260, kJogY + 60}));
    Mouse(t.left - 60, 10, -1);
    EXPECT_EQ(at(1), kLeft);
}

TEST(JogSpring, NeedsAContextAndAnIncreasingSpan)
{
    EXPECT_FALSE(DrawSpring(nullptr, 0, 10, 20, 50));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_FALSE(DrawSpring(&dc, 10, 10, 20, 50));
    EXPECT_TRUE(DrawSpring(&dc, 0, 10, 20, 50));
}

} // namespace
