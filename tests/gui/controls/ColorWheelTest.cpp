// The colour wheel: reticle positions to hue and saturation and the disc's
// colours against python's colorsys, zoom and its limits, dragging onto the
// rim, the double-click toggle, the mouse wheel and the disc bitmap's size.
#include "tests/gui/fixture/ControlFixture.h"
#include "TestSupport.h"

#include "gui/controls/ColorWheel.h"
#include "gui/controls/Fader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace tev::test;

namespace {

// Moves the wheel's reticle by calls and by mouse messages and checks position, hue, saturation,
// zoom and painted pixels against one another. Reticle positions are percentages of the radius
// with y pointing up; since the test wheels that read positions are 200 pixels across, one percent
// is one pixel from the centre at (100, 100). Expected colours come from an outside script, so the
// wheel's own arithmetic is not used to check itself. One WheelLog listens to the wheels a test
// makes, and its counts add up over the whole test.
constexpr int kWheelX = 60, kWheelY = 120;
constexpr COLORREF kReticle = RGB(10, 10, 10);

struct WheelLog : CZQ_ColorWheelListener {
    int changed = 0, picked = 0, zoomed = 0;
    void OnColorChanged(CZQ_Sender*) override { ++changed; }
    void OnColorPicked(CZQ_Sender*) override { ++picked; }
    void OnZoomChanged(CZQ_Sender*) override { ++zoomed; }
};

struct WheelFixture : ::testing::Test {
    CZQ_ColorWheel* Make(RECT rect, unsigned flags, bool withReticle, float lValue = 1.0f)
    {
        tagsZQCWDescription d;
        // The picture and its placement are filled in below in either case; only the option bit
        // decides whether the wheel gets a reticle graphic.
        d.options = ZQCW_OPT_CREATE | ZQCW_OPT_INIT | ZQCW_OPT_BACKGROUND_COLOR | ZQCW_OPT_LINE_COLOR |
                    ZQCW_OPT_SET_L_VALUE | (withReticle ? ZQCW_OPT_RETICLE_GRAPHICS : 0);
        d.windowRect = rect;
        d.flags = flags;
        d.backgroundColor = RGB(40, 40, 40);
        d.lineColor = RGB(0, 0, 0);
        d.lValue = lValue;
        d.backgroundDib = reticle.get();
        d.reticlePlacement = {0, 0, 10, 10};
        auto& w = wheels.emplace_back(std::make_unique<CZQ_ColorWheel>());
        EXPECT_TRUE(w->Setup(&parent, 500 + static_cast<int>(wheels.size()), &d));
        w->CZQ_ColorWheelListenerAccu::AddListener(&log, 0);
        PumpMessages();
        return w.get();
    }
    // `log` is the last member and so is destroyed before the wheels. Detaching it first leaves no
    // wheel with a pointer to it, and keeps it out of whatever destroying the windows may trigger.
    void TearDown() override
    {
        for (auto& w : wheels) {
            w->CZQ_ColorWheelListenerAccu::DetachListener(&log);
            if (w->GetSafeHwnd())
                w->DestroyWindow();
        }
        PumpMessages();
    }
    // Coordinates are relative to the wheel's window. SendMessage returns only after the message
    // is handled, so the state can be read straight away without a pump.
    LRESULT Send(CZQ_ColorWheel* w, UINT message, int x, int y, WPARAM keys = 0)
    {
        return w->SendMessage(message, keys, MAKELPARAM(x, y));
    }
    RecordingParent parent{kWheelX, kWheelY, 500, 260};
    std::unique_ptr<CZQ_DIB> reticle = MakeStrip(10, 10, {kReticle});
    std::vector<std::unique_ptr<CZQ_ColorWheel>> wheels;
    WheelLog log;
};

TEST_F(WheelFixture, HueSaturationAndDiscColoursAgreeWithColorsys)
{
    CZQ_ColorWheel* w = Make({0, 0, 200, 200}, 0, false, 0.8f);
    const std::vector<std::pair<float, float>> points{{0, 50},  {-50, 0},   {0, -50}, {50, 0},
                                                      {30, 40}, {-20, -70}, {70, 10}, {-60, 60}};
    // The script gets the same value of 0.8 that Make was given, then one "x,y" argument per
    // point. It answers with hue, saturation and a six-digit colour for each, and the loop below
    // relies on the answers coming in the order of the arguments.
    std::vector<std::string> args{"0.8"};
    for (const auto& [x, y] : points)
        args.push_back(std::to_string(x) + "," + std::to_string(y));
    const CommandResult r = RunPythonScript("gui/controls/wheel_colours.py", args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream expected(r.output);
    for (const auto& [x, y] : points) {
        float hue = 0, sat = 0, wantHue = 0, wantSat = 0;
        std::string hex;
        expected >> wantHue >> wantSat >> hex;
        ASSERT_TRUE(w->SetReticlePercent(x, y));
        w->GetHueSat(&hue, &sat);
        EXPECT_NEAR(hue, wantHue, 0.01) << x << "," << y;
        EXPECT_NEAR(sat, wantSat, 0.01) << x << "," << y;
        // Without a reticle picture its corner is the point itself.
        const COLORREF c = PixelAt(kWheelX + 100 + static_cast<int>(x), kWheelY + 100 - static_cast<int>(y));
        // Two hex digits per channel: "cc8040" would give 204, 128 and 64. The comparison allows 6
        // levels of difference in each.
        const int want[3] = {std::stoi(hex.substr(0, 2), nullptr, 16), std::stoi(hex.substr(2, 2), nullptr, 16),
                             std::stoi(hex.substr(4, 2), nullptr, 16)};
        EXPECT_NEAR(GetRValue(c), want[0], 6) << x << "," << y;
        EXPECT_NEAR(GetGValue(c), want[1], 6) << x << "," << y;
        EXPECT_NEAR(GetBValue(c), want[2], 6) << x << "," << y;
    }

    float px = 0, py = 0;
    // Hue 90 points to the left, so half saturation lands at (-50, 0).
    EXPECT_TRUE(w->SetHueSat(90, 50));
    w->GetReticlePercent(&px, &py);
    EXPECT_NEAR(px, -50, 0.01);
    EXPECT_NEAR(py, 0, 0.01);
    // A little beyond the rim is still accepted, which leaves room for rounding; a whole percent
    // beyond is refused.
    EXPECT_TRUE(w->SetReticlePercent(100.5f, 0));
    EXPECT_FALSE(w->SetReticlePercent(101, 0));
    // At the centre the hue is the one last set.
    w->SetHueSat(123, 0);
    float hue = 0;
    w->GetHueSat(&hue, nullptr);
    EXPECT_FLOAT_EQ(hue, 123);
}

TEST_F(WheelFixture, ZoomStepsAndItsLimits)
{
    CZQ_ColorWheel* w = Make({0, 0, 200, 200}, ZQCW_FLG_MOUSE_WHEEL_Y_INCREASE, false);
    // With this flag a positive delta lowers the zoom, so at 1 it has no effect.
    w->SendMessage(ZQ_MSG_FORWARDED_WHEEL, static_cast<WORD>(120), 0);
    EXPECT_FLOAT_EQ(w->GetZoom(), 1.0f) << "never below 1";
    // The cast keeps the delta in 16 bits and the wheel must read it back as signed. It stands for
    // 100 notches of 120, and 100 x 0.01 takes the zoom from 1 to 2.
    w->SendMessage(ZQ_MSG_FORWARDED_WHEEL, static_cast<WORD>(-12000), 0);
    EXPECT_NEAR(w->GetZoom(), 2.0f, 1e-4);
    EXPECT_GE(log.zoomed, 1);
    w->SendMessage(ZQ_MSG_FORWARDED_WHEEL, static_cast<WORD>(120), 0);
    EXPECT_NEAR(w->GetZoom(), 1.99f, 1e-4) << "one notch is 0.01";
    // In this message the held buttons travel in lParam and the delta in wParam.
    w->SendMessage(ZQ_MSG_FORWARDED_WHEEL, static_cast<WORD>(120), MK_LBUTTON);
    EXPECT_NEAR(w->GetZoom(), 1.99f, 1e-4) << "nothing while a button is held";

    // At zoom 2 the rim shows saturation 50, and 60 cannot be reached.
    w->SendMessage(ZQ_MSG_FORWARDED_WHEEL, static_cast<WORD>(-120), 0);
    ASSERT_TRUE(w->SetReticlePercent(100, 0));
    float sat = 0;
    w->GetHueSat(nullptr, &sat);
    EXPECT_NEAR(sat, 50, 0.01);
    // Saturation 60 would lie at 60 x 2 = 120 percent. A refused call must also leave the old
    // saturation in place, as the next check shows.
    EXPECT_FALSE(w->SetHueSat(0, 60));
    w->GetHueSat(nullptr, &sat);
    EXPECT_NEAR(sat, 50, 0.01);
    // A notch that the picked saturation would no longer fit is refused.
    const float before = w->GetZoom();
    w->SendMessage(ZQ_MSG_FORWARDED_WHEEL, static_cast<WORD>(-120), 0);
    EXPECT_FLOAT_EQ(w->GetZoom(), before);
}

TEST_F(WheelFixture, DragOntoTheRimAndTheDoubleClickToggle)
{
    CZQ_ColorWheel* w = Make({0, 0, 200, 200}, 0, true);
    ASSERT_TRUE(w->SetReticlePercent(0, 0));
    // The reticle (10 x 10) is centred on the wheel: grab it and pull it out.
    Send(w, WM_LBUTTONDOWN, 101, 101);
    Send(w, WM_MOUSEMOVE, 400, 101, MK_LBUTTON);
    float x = 0, y = 0;
    w->GetReticlePercent(&x, &y);
    EXPECT_NEAR(std::hypot(x, y), 100, 0.5) << "the centre stays on the rim";
    EXPECT_NEAR(y, 0, 0.5);
    Send(w, WM_LBUTTONUP, 400, 101);
    EXPECT_GE(log.changed, 1);
    // A pick is reported on release, not for each move; the change count has only a lower bound.
    EXPECT_EQ(log.picked, 1);
    // With its centre on the rim at column 200 the reticle starts at column 195, the pixel read
    // here.
    EXPECT_EQ(PixelAt(kWheelX + 195, kWheelY + 100), kReticle);

    // The corner (10, 10) is about 127 pixels from the centre and so outside the disc; the toggle
    // works there as well.
    Send(w, WM_LBUTTONDBLCLK, 10, 10);
    w->GetReticlePercent(&x, &y);
    EXPECT_NEAR(x, 0, 0.01) << "to the centre";
    Send(w, WM_LBUTTONDBLCLK, 10, 10);
    w->GetReticlePercent(&x, &y);
    EXPECT_NEAR(x, 100, 0.5) << "and back";
    // One pick from the release of the drag and one from each of the two double-clicks.
    EXPECT_EQ(log.picked, 3);
}

TEST_F(WheelFixture, DiscBitmapSizes)
{
    CZQ_ColorWheel* plain = Make({0, 0, 102, 102}, 0, false);
    EXPECT_EQ(plain->GetWheelBitmapSize().cx, 104) << "rounded up to a multiple of 4";
    // The antialiased disc keeps the exact size of 102, where the plain one needs 104.
    CZQ_ColorWheel* smooth = Make({120, 0, 222, 102}, ZQCW_FLG_ANTIALIASED_BACKGROUND, false);
    EXPECT_EQ(smooth->GetWheelBitmapSize().cx, 102);
    // A wheel that is not square paints a disc of the smaller side.
    CZQ_ColorWheel* wide = Make({240, 0, 400, 100}, ZQCW_FLG_MARK_FUNDAMENTAL_COLORS, false);
    EXPECT_EQ(wide->GetWheelSize().cx, 100);
    // The picture is for looking at only; its result is not checked.
    WriteScreenPng("colour-wheels.png", {kWheelX, kWheelY, kWheelX + 410, kWheelY + 210});
}

} // namespace
