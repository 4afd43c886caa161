// The echo and reverb settings driven inside their modal loop: typed
// values are limited as the mode asks, the level keeps its scale across
// openings, and Cancel gives back the reverb that was heard before.
#include "EditingFixture.h"

#include "DialogScripts.h"

#include "editing/EchoDialog.h"
#include "editing/EchoResponseGraph.h"

#include "audio/MixerChannel.h"
#include "audio/FilterGraph.h"
#include "audio/Playback.h"
#include "platform/user/Timer.h"
#include "platform/user/Edit.h"
#include "platform/user/WindowData.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace tev::test;

namespace editing {
namespace {

using ScriptedEcho = Scripted<CEcho>;

class EchoDialogTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        built = std::make_unique<ArrangementBuilder>(1);
        reverb = &GetMixSettingsOf(built->vip, 0)->reverb;
        SetBusReverbValues(built->vip, reverb, {20.0f, 1500.0f, 0.0f, 0.75f});
    }
    void TearDown() override
    {
        built.reset();
        EditingTest::TearDown();
    }
    static INT_PTR Run(EchoRecord* record, BusReverb* reverb, const std::function<void(ScriptedEcho&)>& script)
    {
        ScriptedEcho dialog(IDD_ECHO_REVERB, record, reverb);
        dialog.script = script;
        return dialog.DoModal();
    }
    // Typing into an edit and leaving it.
    static void Type(CWnd& dialog, int id, const char* text)
    {
        dialog.SetDlgItemText(id, text);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
    }
    static void Scroll(CWnd& dialog, UINT message, int id, int code, int thumb)
    {
        dialog.SendMessage(message, MAKEWPARAM(code, thumb),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
    }
    // The screen's colour at a point of the dialog's client area.
    static COLORREF ScreenAt(CWnd& dialog, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(dialog.m_hWnd, &p);
        return ComposeScreen().ColorAt(p.x, p.y);
    }
    // A click through the reverb, from fresh lines.
    std::vector<float> RenderedClick()
    {
        InitBusReverb(built->vip, reverb);
        std::vector<float> buffer(2 * 8192, 0.0f);
        buffer[0] = buffer[1] = 1.0f;
        BusReverbFloat(reverb, 32767, buffer.data(), int(buffer.size()), 2, false);
        return buffer;
    }

    std::unique_ptr<ArrangementBuilder> built;
    BusReverb* reverb = nullptr;
};

TEST_F(EchoDialogTest, TypedValuesAreLimitedAsTheModeAsks)
{
    EchoRecord echo{300, 8192, ECHO_FEEDBACK};
    struct Seen {
        std::string tempoDelay, longDelay, room, colour, level;
        int32_t recordDelay;
    } seen;
    Run(&echo, reverb, [&](ScriptedEcho& d) {
        EXPECT_EQ(DlgItemText(d.m_hWnd, IDC_ECHO_LEVEL_EDIT), "50");
        EXPECT_EQ(DlgItemText(d.m_hWnd, IDC_ECHO_TEMPO_EDIT), "200.000");
        Type(d, IDC_ECHO_TEMPO_EDIT, "120");
        seen.tempoDelay = DlgItemText(d.m_hWnd, IDC_ECHO_DELAY_EDIT);
        seen.recordDelay = echo.delay;
        // Outside the reverb, delays stop at 2 s.
        Type(d, IDC_ECHO_DELAY_EDIT, "5000");
        seen.longDelay = DlgItemText(d.m_hWnd, IDC_ECHO_DELAY_EDIT);
        Type(d, IDC_ECHO_ROOM_EDIT, "60");
        seen.room = DlgItemText(d.m_hWnd, IDC_ECHO_ROOM_EDIT);
        Type(d, IDC_ECHO_COLOUR_EDIT, "1.5");
        seen.colour = DlgItemText(d.m_hWnd, IDC_ECHO_COLOUR_EDIT);
        Type(d, IDC_ECHO_LEVEL_EDIT, "250");
        seen.level = DlgItemText(d.m_hWnd, IDC_ECHO_LEVEL_EDIT);
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(seen.tempoDelay, "500");
    EXPECT_EQ(seen.recordDelay, 500);
    EXPECT_EQ(seen.longDelay, "2000");
    EXPECT_EQ(seen.room, "20");
    EXPECT_EQ(seen.colour, "0.75");
    EXPECT_EQ(seen.level, "200");
    EXPECT_EQ(echo.level, 2 * kEchoFullLevel);
    EXPECT_FLOAT_EQ(GetBusReverbValues(reverb).roomSize, 20.0f);
}

// Each preset button clicked once, in this order, from a feedback echo of
// 300 ms at 50 %, then two of them in the reverb, where they set its reverb
// time and its wet share. (The mode is the caller's: its buttons are hidden.)
TEST_F(EchoDialogTest, EachPresetButtonSetsItsValueIntoTheFieldsAndTheRecord)
{
    struct Step {
        int button;
        const char *delay, *level;
    };
    const auto press = [&](int32_t mode, std::initializer_list<Step> steps) {
        EchoRecord echo{300, kEchoFullLevel / 2, mode};
        Run(&echo, reverb, [&](ScriptedEcho& d) {
            for (const Step& s : steps) {
                SCOPED_TRACE(s.button);
                ClickDlgItem(d.m_hWnd, s.button);
                EXPECT_EQ(DlgItemText(d.m_hWnd, IDC_ECHO_DELAY_EDIT), s.delay);
                EXPECT_EQ(DlgItemText(d.m_hWnd, IDC_ECHO_LEVEL_EDIT), s.level);
                EXPECT_EQ(echo.delay, std::atoi(s.delay));
                EXPECT_EQ(echo.level, std::atoi(s.level) * kEchoFullLevel / 100);
            }
            d.EndDialog(IDOK);
        });
    };
    press(ECHO_FEEDBACK, {{IDC_ECHO_DELAY_1000, "1000", "50"},
                          {IDC_ECHO_DELAY_500, "500", "50"},
                          {IDC_ECHO_DELAY_200, "200", "50"},
                          {IDC_ECHO_LEVEL_95, "200", "95"},
                          {IDC_ECHO_LEVEL_80, "200", "80"},
                          {IDC_ECHO_LEVEL_50, "200", "50"}});
    EXPECT_FLOAT_EQ(GetBusReverbValues(reverb).reverbTime, 1500.0f) << "outside the reverb it stays";
    press(ECHO_REVERB, {{IDC_ECHO_DELAY_200, "200", "50"}, {IDC_ECHO_LEVEL_80, "200", "80"}});
    EXPECT_FLOAT_EQ(GetBusReverbValues(reverb).reverbTime, 200.0f);
    EXPECT_NEAR(GetBusReverbValues(reverb).dry, 0.2f, 1e-6);
}

TEST_F(EchoDialogTest, AZeroDelayIsShownAndKeptAsOneMillisecond)
{
    EchoRecord echo{0, 0, ECHO_SINGLE_DELAY};
    std::string delay;
    Run(&echo, nullptr, [&](ScriptedEcho& d) {
        delay = DlgItemText(d.m_hWnd, IDC_ECHO_DELAY_EDIT);
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(delay, "1");
    EXPECT_EQ(echo.delay, 1);
}

TEST_F(EchoDialogTest, TheReverbControlsSetTheReverbAndReopeningShowsTheSameLevel)
{
    EchoRecord echo{1500, 0, ECHO_REVERB};
    for (int opening = 0; opening < 3; ++opening) {
        std::string level;
        const INT_PTR result = Run(&echo, reverb, [&](ScriptedEcho& d) {
            level = DlgItemText(d.m_hWnd, IDC_ECHO_LEVEL_EDIT);
            if (opening == 0) {
                Type(d, IDC_ECHO_LEVEL_EDIT, "33");
                // The room bar's thumb at 25 of 40 and the colour bar's at 40.
                Scroll(d, WM_HSCROLL, IDC_ECHO_ROOM_SCROLL, SB_THUMBPOSITION, 25);
                Scroll(d, WM_HSCROLL, IDC_ECHO_COLOUR_SCROLL, SB_THUMBPOSITION, 40);
                // A reverb time up to 10 s; the vertical bar counts from its top.
                Scroll(d, WM_VSCROLL, IDC_ECHO_DELAY_SCROLL, SB_THUMBPOSITION, 10000 - 3000);
            }
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(level, opening == 0 ? "0" : "33") << "opening " << opening;
    }
    const BusReverbValues values = GetBusReverbValues(reverb);
    EXPECT_FLOAT_EQ(values.dry, 0.67f);
    EXPECT_FLOAT_EQ(values.roomSize, 35.0f);
    EXPECT_FLOAT_EQ(values.damping, 0.4f);
    EXPECT_FLOAT_EQ(values.reverbTime, 3000.0f);
    EXPECT_EQ(echo.delay, 3000);
    EXPECT_EQ(EchoDefaultLevel(), 33);
    EXPECT_EQ(EchoDefaultDelay(), 3000);
}

TEST_F(EchoDialogTest, CancelGivesBackTheReverbHeardBefore)
{
    const BusReverbValues values = GetBusReverbValues(reverb);
    const std::vector<float> before = RenderedClick();
    EchoRecord echo{1500, 0, ECHO_REVERB};
    BusReverbValues during{};
    const INT_PTR result = Run(&echo, reverb, [&](ScriptedEcho& d) {
        Type(d, IDC_ECHO_ROOM_EDIT, "45");
        Type(d, IDC_ECHO_COLOUR_EDIT, "0.1");
        Type(d, IDC_ECHO_DELAY_EDIT, "8000");
        Type(d, IDC_ECHO_LEVEL_EDIT, "90");
        during = GetBusReverbValues(reverb);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FLOAT_EQ(during.roomSize, 45.0f);
    EXPECT_FLOAT_EQ(during.damping, 0.1f);
    EXPECT_FLOAT_EQ(during.reverbTime, 8000.0f);
    EXPECT_FLOAT_EQ(during.dry, 0.1f);
    const BusReverbValues after = GetBusReverbValues(reverb);
    EXPECT_EQ(std::memcmp(&after, &values, sizeof after), 0)
        << after.roomSize << " " << after.reverbTime << " " << after.dry << " " << after.damping;
    EXPECT_EQ(RenderedClick(), before);
}

TEST_F(EchoDialogTest, TheBuiltInReverbOpensWithTheMixValues)
{
    SetBusReverbValues(built->vip, reverb, {30.0f, 2500.0f, 0.6f, 0.5f});
    EchoRecord echo = BuiltInReverbEcho(reverb);
    EXPECT_EQ(echo.mode, ECHO_REVERB);
    std::string delay, level, room, colour;
    std::vector<std::string> cut;
    COLORREF decay = 0, silent = 0;
    Run(&echo, reverb, [&](ScriptedEcho& d) {
        delay = DlgItemText(d.m_hWnd, IDC_ECHO_DELAY_EDIT);
        level = DlgItemText(d.m_hWnd, IDC_ECHO_LEVEL_EDIT);
        room = DlgItemText(d.m_hWnd, IDC_ECHO_ROOM_EDIT);
        colour = DlgItemText(d.m_hWnd, IDC_ECHO_COLOUR_EDIT);
        Screenshot(d.m_hWnd, "echo-reverb");
        cut = tev::test::CutTexts(d.m_hWnd);
        decay = ScreenAt(d, 60, 340);
        Type(d, IDC_ECHO_LEVEL_EDIT, "0");
        Pump();
        silent = ScreenAt(d, 60, 340);
        d.EndDialog(IDOK);
    });
    // The decay shows on the screen and goes with the level.
    EXPECT_TRUE(GetGValue(decay) > 100 && GetRValue(decay) == 0) << std::hex << decay;
    EXPECT_EQ(silent, RGB(0, 0, 0));
    EXPECT_EQ(delay, "2500");
    EXPECT_EQ(level, "40");
    EXPECT_EQ(room, "30");
    EXPECT_EQ(colour, "0.50");
    EXPECT_EQ(cut, std::vector<std::string>()) << "each check box and label shows its whole text";
}

// The built-in reverb's dialog as the mixer opens it, with the reverb as its
// caller's record: "Test" stops the movie that plays.
TEST_F(EchoDialogTest, TestStopsThePlayingMovieInTheBuiltInReverbsDialog)
{
    SetPlayingProject(built->vip);
    SetPlayingFlag(true);
    static bool playingAfterTest = true;
    playingAfterTest = true;
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        const HWND dialog = GetActiveWindow();
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_ECHO_TEST, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_ECHO_TEST)));
        playingAfterTest = IsPlaying(nullptr, 0);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    AdvanceUserClock(20);
    OpenBuiltInReverbSettings(built->vip, GRAF_KIND_EFFECT_SLOT);
    SetPlayingFlag(false);
    EXPECT_FALSE(playingAfterTest);
}

// The response drawn into a bitmap of the dialog's size, read pixel by pixel.
class EchoGraph {
public:
    EchoGraph()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 480;
        info.bmiHeader.biHeight = -400;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~EchoGraph()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The column's pixels from the base up that are not black or grid green.
    int Height(int x) const
    {
        int height = 0;
        while (height < 100 && IsCurve(GetPixel(dc, x, kEchoGraphBottom - 1 - height)))
            ++height;
        return height;
    }
    static bool IsCurve(COLORREF c) { return GetGValue(c) > 128 && GetRValue(c) == 0; }

    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST(EchoResponseGraphTest, TapsStandWhereTheDelayPutsThemAndAsHighAsTheLevel)
{
    struct Case {
        int32_t mode, delay, level;
        std::vector<std::pair<int, int>> heights; // x, pixels
    };
    const std::vector<Case> cases = {
        // The direct sound at 40 and 41, one tap 20 pixels (500 ms) later, 25 high.
        {0, 500, 50, {{40, 50}, {41, 50}, {60, 25}, {81, 0}}},
        // Feedback: each tap half the one before, one pixel further each time.
        {1, 500, 50, {{60, 25}, {81, 12}, {102, 6}, {123, 3}, {144, 1}, {165, 0}}},
        // Multi-tap: five early reflections before each tap, 4 pixels apart.
        {2, 500, 50, {{60, 25}, {56, 22}, {52, 15}, {48, 10}, {44, 20}, {81, 12}}},
        // Track delay: no direct sound.
        {3, 1000, 100, {{40, 0}, {41, 0}, {80, 50}}},
        // The reverb dies away at its reverb time, 1.5 s being 60 pixels;
        // each column under a dark top pixel.
        {4, 1500, 100, {{41, 47}, {70, 15}, {98, 0}, {100, 0}}},
        {4, 1500, 0, {{41, 50}, {70, 0}}},
        // A delay of 0 is drawn as 1 ms.
        {0, 0, 100, {{42, 0}}},
    };
    for (const Case& c : cases) {
        EchoGraph graph;
        DrawEchoResponse(graph.dc, c.mode, c.delay, c.level);
        for (auto [x, height] : c.heights)
            EXPECT_EQ(graph.Height(x), height) << "mode " << c.mode << " delay " << c.delay << " at x " << x;
    }
}

} // namespace
} // namespace editing
