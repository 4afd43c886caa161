// The shuttle and jog bands driven through the window layer with the mouse
// and the wheel, on the manual clock, with the shuttle handler's engine and
// views scripted: the deflection law, the speeds, the return to the centre
// and the band's rendering.
#include "tests/gui/fixture/ControlFixture.h"

#include "transport/ShuttleControls.h"
#include "transport/ShuttleHandler.h"
#include "transport/TransportCommands.h"

#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/UserTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <type_traits>
#include <unistd.h>

using namespace tev::test;

namespace {

constexpr int kBandParentX = 100, kBandParentY = 100, kBandX = 20, kBandY = 10, kBandWidth = 200, kBandHeight = 30;

struct BandEngine {
    ProjektInfo project{};
    int32_t cursor = 24000;
};
BandEngine* g_bandEngine = nullptr;

// A band of 400 x 8 whose red channel counts the column (x / 2), green 100.
std::string WriteBand()
{
    CZQ_DIB band;
    band.Create(400, 8, 24, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 400; ++x) {
            BYTE* p = band.GetRowAddress(y) + x * 3;
            p[0] = 0, p[1] = 100, p[2] = static_cast<BYTE>(x / 2);
        }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tev_band_" + std::to_string(getpid()) + ".jpg")).string();
    EXPECT_TRUE(band.SaveJPG(path.c_str(), 1.0f));
    return path;
}

template <class Control>
struct BandFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(500000);
        engine.project.pi_Size = 480000;
        engine.project.pi_Periods = 48000;
        engine.project.pi_FrameRate = 25;
        g_bandEngine = &engine;
        ShuttleEnvironment& env = GetShuttleEnvironment();
        env.previewState = [] { return PREVIEW_STATE_NONE_VALUE; };
        env.resolvePendingPreview = [] { return true; };
        env.playbackProject = [] { return &g_bandEngine->project; };
        env.currentProject = [] { return &g_bandEngine->project; };
        env.playCursor = [](const ProjektInfo*) { return g_bandEngine->cursor; };
        env.setPlayCursor = [](ProjektInfo*, int32_t position) { g_bandEngine->cursor = position; };
        env.masterTempo = [](ProjektInfo*) { return 0.0; };
        env.setMasterTempo = [](ProjektInfo*, double) {};
        env.idle = [] {};
        control.SetBand(band.c_str(), std::is_same_v<Control, CTrakoJogControl_CButton>);
        ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE,
                                   CRect(kBandX, kBandY, kBandX + kBandWidth, kBandY + kBandHeight), &parent, 52421));
        ASSERT_TRUE(control.IsBandLoaded());
        PumpMessages();
    }
    void TearDown() override
    {
        InjectKey(VK_SHIFT, false);
        // The key messages still waiting go to the control before it goes,
        // so the thread's key state takes the release.
        PumpMessages();
        GetShuttleButtons().EndCurrentAction();
        std::filesystem::remove(band);
        control.DestroyWindow();
        PumpMessages();
        ResetShuttleEnvironment();
        UseRealUserClock();
    }
    static constexpr uint32_t PREVIEW_STATE_NONE_VALUE = 0x00000001;
    void Mouse(int x, int button)
    {
        LeftMouse(kBandParentX + kBandX + x, kBandParentY + kBandY + kBandHeight / 2, button);
    }

    std::string band = WriteBand();
    BandEngine engine;
    RecordingParent parent{kBandParentX, kBandParentY, 300, 100};
    Control control;
};

using ShuttleBand = BandFixture<CTrakoShuttleControl_CButton>;
using JogBand = BandFixture<CTrakoJogControl_CButton>;

TEST(ShuttleSpeedForDeflection, GrowsExponentiallyAndIsQuantised)
{
    const struct {
        double deflection, speed;
    } cases[] = {{1.0, 9}, {-0.5, -2.0}, {0, 0}, {2.5, 99}, {-3, -99}, {0.3, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(QuantizeShuttleSpeed(ShuttleSpeedForDeflection(c.deflection)), c.speed) << c.deflection;
    EXPECT_NEAR(ShuttleSpeedForDeflection(-0.5), -2.1623, 1e-4);
}

TEST_F(ShuttleBand, DraggingSetsTheSpeedAndReleasingReturnsToTheCentre)
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    Mouse(100, 1);
    ASSERT_TRUE(handler.IsActive());
    EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_SHUTTLE);
    Mouse(200, 0); // half the width: deflection 1
    EXPECT_NEAR(control.GetValue(), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 9);
    InjectKey(VK_SHIFT, true); // the band has the focus: Shift counts at once
    PumpMessages();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 90);
    InjectKey(VK_SHIFT, false);
    PumpMessages();
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 9);
    Mouse(50, 0); // back by three quarters: -0.5
    EXPECT_NEAR(control.GetValue(), -0.5, 1e-9);
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), -2.0);
    AdvanceUserClock(500);
    handler.OnTimer();
    EXPECT_EQ(engine.cursor, 0) << "two seconds back in half a second, held at the start";
    Mouse(50, -1);
    EXPECT_FALSE(handler.IsActive());
    EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_NONE);
    EXPECT_EQ(control.GetValue(), 0);
}

// A press on the band ends the action running before it: a rewind's speed
// is not the shuttle's.
TEST_F(ShuttleBand, APressEndsTheRunningActionFirst)
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    ASSERT_TRUE(handler.Start(nullptr, 0));
    handler.SetButtonAction(SHUTTLE_ACTION_REWIND);
    handler.SetSpeed(-5);
    Mouse(100, 1); // a press alone deflects nothing
    EXPECT_TRUE(handler.IsActive());
    EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_SHUTTLE);
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), 0);
    Mouse(100, -1);
}

TEST_F(ShuttleBand, TheStripSlidesWithTheDeflection)
{
    CZQ_DIB picture;
    ASSERT_TRUE(control.RenderBand(picture, 200, 8));
    // At rest the middle 200 columns of 400 show: columns 100 .. 299.
    EXPECT_NEAR(GetRValue(picture.GetPixelColorAt(0, 4)), 50, 2);
    EXPECT_NEAR(GetRValue(picture.GetPixelColorAt(199, 4)), 149, 2);
    EXPECT_NEAR(GetGValue(picture.GetPixelColorAt(100, 4)), 100, 2);
    control.SetValue(0.9); // slides by 0.45 of the spare 200 columns
    ASSERT_TRUE(control.RenderBand(picture, 200, 8));
    EXPECT_NEAR(GetRValue(picture.GetPixelColorAt(0, 4)), (100 - 90) / 2, 2);
    control.SetValue(5); // limited to 0.9
    ASSERT_TRUE(control.RenderBand(picture, 200, 8));
    EXPECT_NEAR(GetRValue(picture.GetPixelColorAt(0, 4)), 5, 2);
}

TEST_F(JogBand, DraggingJogsByFifteenFramesPerUnitTenfoldWithShift)
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    Mouse(0, 1);
    ASSERT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_JOG);
    Mouse(50, 0);
    EXPECT_NEAR(control.GetValue(), 0.5, 1e-9);
    EXPECT_NEAR(handler.GetOffset(), 0.5 * 15 / 25.0, 1e-9);
    EXPECT_EQ(engine.cursor, 24000 + 14400);
    Mouse(0, -1);
    EXPECT_FALSE(handler.IsActive());
    EXPECT_EQ(control.GetValue(), 0);
    EXPECT_EQ(engine.cursor, 24000 + 14400) << "the jog's position stays";

    engine.cursor = 24000;
    InjectKey(VK_SHIFT, true);
    Mouse(0, 1);
    Mouse(200, 0); // the whole width with Shift: 10
    EXPECT_NEAR(control.GetValue(), 10, 1e-9);
    Mouse(200, -1);
    InjectKey(VK_SHIFT, false);
}

TEST_F(JogBand, AWheelNotchMovesOneFrameAndLeavesTheHandlerIdle)
{
    CTransportShuttleButtons& handler = GetShuttleButtons();
    control.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_FALSE(handler.IsActive());
    EXPECT_EQ(engine.cursor, 24000 - 1920) << "one frame back";
    control.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(engine.cursor, 24000);
    control.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(engine.cursor, 24000 + 5 * 1920);
}

TEST_F(JogBand, TheWheelOverTheBandJogsWithoutTheFocus)
{
    Mouse(30, 0); // the pointer rests over the band
    MSG wheel{};
    wheel.message = WM_MOUSEWHEEL;
    wheel.wParam = MAKEWPARAM(0, 120);
    EXPECT_EQ(HandleTransportKeys(&wheel), 1);
    EXPECT_EQ(engine.cursor, 24000 - 1920);
    LeftMouse(kBandParentX + 5, kBandParentY + 90, 0); // elsewhere the wheel is not the transport's
    EXPECT_EQ(HandleTransportKeys(&wheel), 0);
    EXPECT_EQ(engine.cursor, 24000 - 1920);
}

TEST_F(JogBand, TheDrumShowsTheBandsMiddleHalfAndTurnsWithTheValue)
{
    CZQ_DIB picture;
    ASSERT_TRUE(control.RenderBand(picture, 100, 8));
    // At rest the drum spans band columns 100 .. 300, dense at its edges.
    EXPECT_NEAR(GetRValue(picture.GetPixelColorAt(0, 0)), 50, 3);
    EXPECT_NEAR(GetRValue(picture.GetPixelColorAt(50, 0)), 100, 3);
    EXPECT_NEAR(GetRValue(picture.GetPixelColorAt(99, 0)), 149, 3);
    control.SetValue(-0.4); // turned on by 0.4 x a quarter of 400
    ASSERT_TRUE(control.RenderBand(picture, 100, 8));
    EXPECT_NEAR(GetRValue(picture.GetPixelColorAt(50, 0)), 120, 3);
}

} // namespace
