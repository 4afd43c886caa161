// The transport panel built from the program's own transport skin (drawn by
// the skin's build beside the test), with the shuttle handler's engine and
// views scripted: creation and scaling, rows of the extended layout,
// visibility during playback, the take button's text, the slider, the
// rewind button's shuttle, and the panel's pixels on the composed screen.
#include "tests/gui/fixture/ControlFixture.h"

#include "transport/ShuttleHandler.h"
#include "transport/TransportCommands.h"
#include "transport/TransportPanel.h"
#include "transport/controls/SkinnedStatic.h"

#include "core/MainFrameServices.h"
#include "gui/core/ProgramFont.h"
#include "core/Messages.h"
#include "platform/user/ToolTips.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/TestSupport.h"
#include "transport/controls/SkinPictures.h"
#include "model/TimeFormats.h"
#include "platform/user/Timer.h"
#include "shell/SaveSampleBase.h"
#include "transport/controls/SkinnedButton.h"
#include "transport/controls/SkinnedFader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tev::test;

namespace {

// Each of these is put in turn into getlasttrakoid by the fit test below, which makes the take
// button show that command's text.
constexpr UINT kTakeCommands[] = {ID_TAKE_SET_IN,     ID_TAKE_SET_OUT, ID_TAKE_GOTO_IN, ID_TAKE_GOTO_OUT,
                                  ID_TAKE_PLAY_RANGE, ID_TAKE_SAVE,    ID_TAKE_INSERT};

// Where the parent stands on the screen. Pixel checks and mouse clicks take screen coordinates, so
// they add these to a point of the panel: the panel's (208, 40) is the screen's (258, 90).
constexpr int kPanelParentX = 50, kPanelParentY = 50;

// The scripted playback engine. The callbacks set up by the fixture read and write it, so a test
// steers the panel by assigning state, project or cursor and sees the result in cursor.
struct Engine {
    // The value 1 stands for a stopped engine; the playback test sets 0x00040001 and then goes
    // back to 1.
    uint32_t state = PREVIEW_STATE_NONE_VALUE;
    ProjektInfo project{};
    // In samples. Both the engine's position and the play cursor are answered from this one value,
    // so a test need not know which of them the panel asks for.
    int32_t cursor = 0;
    static constexpr uint32_t PREVIEW_STATE_NONE_VALUE = 1;
};
// The environment's lambdas capture nothing and reach the running test's engine through this
// pointer. It points into the fixture, so it is of use only while a test runs.
Engine* g_engine = nullptr;

// Engine, parent and panel are new for each test, but the shuttle handler, its environment,
// SaveSampleBase and the user clock are shared by the whole process. SetUp and TearDown therefore
// put the handler to rest, and a test that changes other shared state has to put it back itself.
struct TransportPanelTest : ::testing::Test {
    void SetUp() override
    {
        // Time stands still until a test advances it, which makes the distance of a shuttle an
        // exact number.
        UseManualUserClock(100000);
        // Started from anywhere, the panel finds its skin beside the program.
        std::filesystem::current_path("/");
        // Ends a shuttle that an earlier test may have left running, before the new engine takes
        // its place.
        Idle();
        // Ten seconds at 48000 samples a second. The slider's full range of 32000 stands for this
        // length, so 240000 shows as 16000 and 120000 as 8000.
        engine.project.pi_Size = 480000;
        engine.project.pi_Periods = 48000;
        engine.project.pi_FrameRate = 25;
        g_engine = &engine;
        ShuttleEnvironment& env = GetShuttleEnvironment();
        env.previewState = [] { return g_engine->state; };
        env.resolvePendingPreview = [] { return true; };
        env.playbackProject = [] { return &g_engine->project; };
        env.currentProject = [] { return &g_engine->project; };
        env.enginePosition = [](ProjektInfo*) { return g_engine->cursor; };
        env.playCursor = [](const ProjektInfo*) { return g_engine->cursor; };
        env.setPlayCursor = [](ProjektInfo*, int32_t position) { g_engine->cursor = position; };
        // Playback, tempo, video and idle calls do nothing here. The tests see the handler's work
        // through the cursor and the handler's own state.
        env.startPlayback = [](ProjektInfo*, int32_t) {};
        env.stopPlaying = [] {};
        env.masterTempo = [](ProjektInfo*) { return 0.0; };
        env.setMasterTempo = [](ProjektInfo*, double) {};
        env.drawVideo = [](ProjektInfo*, int32_t, int32_t) {};
        env.idle = [] {};
        // A fixed remembered take command to start from, as other tests leave different ones in
        // this shared structure.
        SaveSampleBase.getlasttrakoid = 34663;
        // At 640 x 72 the controls stand at the skin's own coordinates, so rectangles read in the
        // tests are unscaled until the panel is moved. The panel lies at the parent's origin,
        // which the pixel checks rely on.
        ASSERT_TRUE(panel.Create(&parent, CRect(0, 0, 640, 72), 7));
        PumpMessages();
    }
    // Runs even when an assertion in SetUp failed. The handler is stopped first, while the
    // scripted environment is still there to answer it; the environment is reset after the panel's
    // window is gone.
    void TearDown() override
    {
        Idle();
        panel.DestroyWindow();
        PumpMessages();
        ResetShuttleEnvironment();
        UseRealUserClock();
    }
    // Leaves the shared handler with no button action and no running shuttle.
    static void Idle()
    {
        CTransportShuttleButtons& handler = GetShuttleButtons();
        handler.SetButtonAction(SHUTTLE_ACTION_NONE);
        handler.Stop();
    }
    // A control's rectangle in the panel's client coordinates, the ones the skin uses. A missing
    // control gives -1 on all sides, which matches no expected rectangle, so the comparison fails
    // instead of the test crashing.
    RECT RectOf(UINT id)
    {
        CWnd* control = panel.GetControl(id);
        RECT r{-1, -1, -1, -1};
        if (control) {
            control->GetWindowRect(&r);
            panel.ScreenToClient(&r);
        }
        return r;
    }
    // False for a missing control as well as for a hidden one. A test that expects a control to be
    // hidden should first assert that it exists.
    bool Visible(UINT id) { return panel.GetControl(id) && panel.GetControl(id)->IsWindowVisible(); }

    // The order matters: members are destroyed from the last to the first, so the panel goes
    // before its parent and both go before the engine.
    Engine engine;
    RecordingParent parent{kPanelParentX, kPanelParentY, 1300, 200};
    CTransportPanel panel{kTransportSkinFile, kTransportSkinSection};
};

// RECT is a plain structure without a comparison of its own.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(TransportPanelTest, ControlsComeFromTheSkinAndScaleWithTheHost)
{
    ASSERT_NE(panel.GetControl(ID_TRAKO_PLAY), nullptr);
    // The cast gives null for a missing control too, so this checks both that the slider exists
    // and that it is a fader.
    EXPECT_NE(dynamic_cast<ZJ_Fader*>(panel.GetControl(ID_TRAKO_SCROLL)), nullptr);
    EXPECT_EQ(panel.GetControl(ID_TRAKO_SELECT_NEXT), nullptr) << "no rectangle in the skin, no control";
    EXPECT_TRUE(Same(RectOf(ID_TRAKO_PLAY), RECT{88, 28, 124, 64}));

    // Both sides double, and with them the play button: 88, 28, 124, 64 becomes 176, 56, 248, 128.
    panel.MoveWindow(0, 0, 1280, 144);
    PumpMessages();
    EXPECT_TRUE(Same(RectOf(ID_TRAKO_PLAY), RECT{176, 56, 248, 128})) << "twice the size";
    // Aligned right: the distance to the right edge stays; the slider spans the width less its margins.
    const RECT full = RectOf(ID_TRAKO_FULLSCREEN);
    // Across, the button only moves by the 640 pixels gained: it stays 28 wide and 8 from the
    // right edge (1280 - 1272). Down, it doubles like the others, from 28..64 to 56..128.
    EXPECT_TRUE(Same(full, RECT{604 + 640, 56, 632 + 640, 128}))
        << full.left << "," << full.top << "," << full.right << "," << full.bottom;
    const RECT slider = RectOf(ID_TRAKO_SCROLL);
    // The margins of 8 pixels are not doubled either.
    EXPECT_EQ(slider.left, 8);
    EXPECT_EQ(slider.right, 1280 - 8);

    panel.MoveWindow(0, 0, 320, 72); // narrower than the skin: scaled into the host
    PumpMessages();
    // Half the width gives 604 / 2 = 302. Keeping the distance to the right edge, as in a wider
    // panel, would give 320 - 36 = 284.
    EXPECT_EQ(RectOf(ID_TRAKO_FULLSCREEN).left, 302);
}

TEST_F(TransportPanelTest, RowsOfTheExtendedLayoutAreHiddenInTheNormalOne)
{
    // Without this, a control that was never created would pass the check for a hidden one.
    ASSERT_NE(panel.GetControl(ID_TRAKO_JOG), nullptr);
    EXPECT_FALSE(Visible(ID_TRAKO_JOG));
    EXPECT_FALSE(Visible(ID_TRAKO_SHUTTLE_STATUS));
    // A control of the normal layout, to show that the hiding is not general.
    EXPECT_TRUE(Visible(ID_TRAKO_REWIND));
    panel.UpdateControls();
    EXPECT_FALSE(Visible(ID_TRAKO_JOG)) << "the updates keep them hidden";
}

TEST_F(TransportPanelTest, PlayShowsWhileStoppedAndStopWhilePlaying)
{
    panel.UpdateControls();
    EXPECT_TRUE(Visible(ID_TRAKO_PLAY));
    EXPECT_FALSE(Visible(ID_TRAKO_STOP));
    engine.state = 0x00040001; // the arrangement plays
    panel.UpdateControls();
    EXPECT_FALSE(Visible(ID_TRAKO_PLAY));
    EXPECT_TRUE(Visible(ID_TRAKO_STOP));
    engine.state = 1;
    // The engine is stopped again and the handler runs a shuttle without it. The choice between
    // play and stop must follow the engine's state, not the handler being active.
    ASSERT_TRUE(GetShuttleButtons().Start(nullptr, 0));
    panel.UpdateControls();
    EXPECT_TRUE(Visible(ID_TRAKO_PLAY)) << "a cursor shuttle is no playback";
}

// A pixel of a picture's bottom-up 24-bit rows, y from the top.
COLORREF PicturePixel(const CDIB& picture, int x, int y)
{
    // The row stored at height - 1 - y is the one y rows from the top. The stride, not width * 3,
    // leads from row to row, since rows may be padded. The point has to lie inside the picture;
    // nothing checks it.
    const BYTE* p = picture.GetBits() + static_cast<size_t>(picture.GetHeight() - 1 - y) * picture.GetStride() + x * 3;
    // The bytes of a pixel lie in the order blue, green, red.
    return RGB(p[2], p[1], p[0]);
}

// Taken from the running program's own link, so it holds although SetUp makes "/" the current
// directory.
std::filesystem::path ProgramFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path(); }

// The program's transport skin with one line more, in a file of the test.
std::filesystem::path SkinWith(const std::string& line)
{
    // The process number keeps test programs running at the same time apart. Within one process
    // every call gives the same path, so one such skin must be finished with before the next is
    // made.
    const std::filesystem::path ini = std::filesystem::temp_directory_path() /
                                      ("trako-" + std::to_string(getpid()) + ".ini");
    // Overwriting matters: a test that ends early at a failed assertion leaves its file behind,
    // and the next copy would otherwise fail.
    std::filesystem::copy_file(ProgramFolder() / kTransportSkinFile, ini,
                               std::filesystem::copy_options::overwrite_existing);
    // The line goes to the end of the file and so belongs to the last section there. The stream is
    // a temporary, closed at the end of this statement, so the file is complete when the panel
    // reads it.
    std::ofstream(ini, std::ios::app) << line << "\n";
    return ini;
}

TEST_F(TransportPanelTest, ASkinWithoutReferenceRectangleHasNoControlsAndAMissingPictureFails)
{
    const std::filesystem::path ini = std::filesystem::temp_directory_path() /
                                      ("trako-broken-" + std::to_string(getpid()) + ".ini");
    // The play button has its rectangle here, but trako_rect, the reference for scaling, is left
    // out. Create then succeeds with an empty panel.
    std::ofstream(ini) << "[newtrako]\nctrl_play=88,28,35,35\n";
    CTransportPanel bare{ini.string(), kTransportSkinSection};
    // Placed at 80, below the fixture's own panel, which ends at 72, so that the two do not cover
    // each other.
    ASSERT_TRUE(bare.Create(&parent, CRect(0, 80, 640, 152), 8)) << "no skinned transport is no failure";
    EXPECT_EQ(bare.GetControl(ID_TRAKO_PLAY), nullptr);
    bare.DestroyWindow();
    // Opening without append empties the file first, so this skin replaces the one above. Now the
    // reference rectangle is there and the picture is needed; its absence makes Create fail and
    // leaves no control behind.
    std::ofstream(ini) << "[newtrako]\ntrako_rect=0,0,639,71\nctrl_play=88,28,35,35\n"
                          "filename_standard=Bitmaps/newtrako/no-such-face.bmp\n";
    CTransportPanel broken{ini.string(), kTransportSkinSection};
    EXPECT_FALSE(broken.Create(&parent, CRect(0, 80, 640, 152), 9));
    EXPECT_EQ(broken.GetControl(ID_TRAKO_PLAY), nullptr);
    broken.DestroyWindow();
    std::filesystem::remove(ini);
}

TEST_F(TransportPanelTest, AControlCanTakeItsFacesFromTheMainFramesSkin)
{
    const std::filesystem::path ini = SkinWith("ctrl_record.dibfrommf=1");
    CTransportPanel custom{ini.string(), kTransportSkinSection};
    ASSERT_TRUE(custom.Create(&parent, CRect(0, 80, 640, 152), 8));
    PumpMessages();
    // The loader hands over a picture that the caller has to delete, which the unique_ptr below
    // does. The same point is then read from the picture and from the panel: (170, 30) in the
    // picture against the screen's (220, 160), the panel standing 80 down in the parent.
    CDIB* frame = nullptr;
    ASSERT_TRUE(LoadDibFromBmpFile("MainFrameBkg.bmp", (ProgramFolder() / "Bitmaps").c_str(), &frame));
    const std::unique_ptr<CDIB> owned(frame);
    // The record button's rectangle (168, 28) .. (204, 64) cut from the main frame's face.
    for (const POINT p : {POINT{170, 30}, POINT{185, 45}, POINT{200, 60}})
        EXPECT_EQ(PixelAt(kPanelParentX + p.x, kPanelParentY + 80 + p.y), PicturePixel(*frame, p.x, p.y))
            << p.x << "," << p.y;
    custom.DestroyWindow();
    std::filesystem::remove(ini);
}

TEST_F(TransportPanelTest, HideShowSixteenHidesAControlOnTheSmallScreen)
{
    const std::filesystem::path ini = SkinWith("ctrl_record.hideshow=16");
    CTransportPanel custom{ini.string(), kTransportSkinSection};
    ASSERT_TRUE(custom.Create(&parent, CRect(0, 80, 640, 152), 8));
    // Looks the control up at each call, so it reads the state after the latest update.
    const auto shown = [&] { return custom.GetControl(ID_TRAKO_RECORD)->IsWindowVisible() != FALSE; };
    custom.UpdateControls();
    EXPECT_TRUE(shown());
    // Class 1 hides the control, classes 0 and 2 show it. UpdateControls is called after each
    // change, before the state is read.
    SetTrakoScreenSizeClass(1);
    custom.UpdateControls();
    EXPECT_FALSE(shown());
    SetTrakoScreenSizeClass(2);
    custom.UpdateControls();
    EXPECT_TRUE(shown());
    // The class is shared by the whole process; left at another value it would reach the tests
    // that follow.
    SetTrakoScreenSizeClass(0);
    custom.DestroyWindow();
    std::filesystem::remove(ini);
}

TEST_F(TransportPanelTest, TheTakeButtonShowsTheButtonTextOfTheRememberedCommand)
{
    SaveSampleBase.getlasttrakoid = 33401;
    panel.UpdateControls();
    auto* take = dynamic_cast<ZJ_UniButton*>(panel.GetControl(ID_TRAKO_TAKE_BUTTON));
    ASSERT_NE(take, nullptr);
    EXPECT_STREQ(take->GetCaption(), "Salva scena");
    EXPECT_EQ(take->m_disabledTextColor, RGB(84, 94, 110)) << "the skin's colour of the text while disabled";
    int result = 0;
    CCmdUI ui;
    // A take command passing through the panel becomes the remembered one when it is executed. The
    // update request for the same command must leave 33401 in place, as such requests come for
    // commands nobody has chosen.
    EXPECT_FALSE(panel.OnCmdMsg(ID_TAKE_SET_IN, CN_UPDATE_COMMAND_UI, &ui, nullptr, &result));
    EXPECT_EQ(SaveSampleBase.getlasttrakoid, 33401) << "an update request does not change it";
    panel.OnCmdMsg(ID_TAKE_SET_IN, CN_COMMAND, nullptr, nullptr, &result);
    EXPECT_EQ(SaveSampleBase.getlasttrakoid, 33396);
}

// On a 1280 x 1024 screen the monitor gives the panel 448 pixels of its 640;
// the take button's text stays whole there for every take command.
TEST_F(TransportPanelTest, EveryTakeCommandsTextFitsTheTakeButtonWhereTheMonitorMakesThePanelSmaller)
{
    // 448 is 0.7 of 640, and 72 * 0.7 gives the height of 50.
    for (const CRect size : {CRect(0, 0, 640, 72), CRect(0, 0, 448, 50)}) {
        panel.MoveWindow(&size);
        panel.Relayout();
        for (const UINT command : kTakeCommands) {
            SaveSampleBase.getlasttrakoid = static_cast<int32_t>(command);
            panel.UpdateControls();
            auto* take = dynamic_cast<ZJ_UniButton*>(panel.GetControl(ID_TRAKO_TAKE_BUTTON));
            ASSERT_NE(take, nullptr);
            CRect button;
            take->GetClientRect(&button);
            // Measured in a font of the button's present height, which differs between the two
            // panel sizes; the width of the text depends on it.
            CFont font;
            ASSERT_TRUE(font.CreateFont(take->GetFontHeight(), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                        GetFontQuality(), FF_SWISS, GetDefaultFontName(0)));
            HDC dc = ::GetDC(take->GetSafeHwnd());
            // The old font is kept to be selected again below: the new one is deleted when font
            // goes out of scope and must not be selected in the device context then.
            HGDIOBJ old = ::SelectObject(dc, font.GetSafeHandle());
            const std::string caption = take->GetCaption();
            // The caption comes back unchanged when it fits the width, so equality means that
            // nothing was cut.
            EXPECT_EQ(take->ShortenCaption(dc, caption, button.Width()), caption) << size.Width() << " " << command;
            ::SelectObject(dc, old);
            ::ReleaseDC(take->GetSafeHwnd(), dc);
        }
    }
}

TEST_F(TransportPanelTest, TheSliderFollowsThePositionExceptWhileDragged)
{
    auto* slider = dynamic_cast<ZJ_Fader*>(panel.GetControl(ID_TRAKO_SCROLL));
    ASSERT_NE(slider, nullptr);
    engine.cursor = 240000;
    panel.UpdateControls();
    // 240000 of 480000 samples is half of the range of 32000.
    EXPECT_EQ(slider->GetValue(), 16000);
    ASSERT_EQ(panel.OnScrollPressed(ID_TRAKO_SCROLL), 1);
    EXPECT_EQ(GetShuttleButtons().GetButtonAction(), SHUTTLE_ACTION_SLIDER);
    // The reverse way: 8000 of 32000 is a quarter, so the cursor goes to 480000 / 4 = 120000.
    panel.OnScrollMoved(ID_TRAKO_SCROLL, 8000);
    EXPECT_EQ(engine.cursor, 120000);
    // The panel's handler is called directly, without a mouse on the fader, so the test moves the
    // fader itself.
    slider->SetValue(8000);
    // Followed, this would show as about 26667; the slider action keeps the 8000 in place until
    // the release.
    engine.cursor = 400000; // the engine does not move the slider while dragged
    panel.UpdateControls();
    EXPECT_EQ(slider->GetValue(), 8000);
    panel.OnScrollReleased(ID_TRAKO_SCROLL);
    EXPECT_FALSE(GetShuttleButtons().IsActive());
    EXPECT_EQ(panel.OnScrollPressed(ID_TRAKO_PLAY), 0) << "only the position slider";
}

// The slider's thumb travels along the band with the position: at the
// start at its left end, halfway in its middle.
// A wave project's samples hold their data: the slider spans the longest of
// them, whatever the project's length says; tracks hold none.
TEST_F(TransportPanelTest, TheSliderSpansTheLongestSampleThatHoldsData)
{
    auto* slider = dynamic_cast<ZJ_Fader*>(panel.GetControl(ID_TRAKO_SCROLL));
    ASSERT_NE(slider, nullptr);
    ProjektInfo& project = engine.project;
    NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
    // These nodes live on the stack of the test but are linked into the fixture's project, which
    // outlives them. They have to be unlinked before the test returns.
    SampleInfo track{}, shortSample{}, longSample{};
    BlockEntry shortBlock{}, longBlock{};
    for (SampleInfo* s : {&track, &shortSample, &longSample}) {
        NewList(&s->si_Blocks, &s->si_BlockCount);
        AddTailNode(&project.pi_SampleInfoList, s, &project.pi_SampleInfoCount, 0);
    }
    // Far longer than the others, but its list of blocks stays empty, so it must not count.
    track.si_Size = 10000000; // a track: no data of its own
    shortSample.si_Size = 200000, shortSample.si_Channels = 1;
    // The size counts the values of all channels: 1920000 / 2 channels = 960000 positions.
    longSample.si_Size = 1920000, longSample.si_Channels = 2; // 960000 positions
    // A block in the list is what marks a sample as holding data.
    AddTailNode(&shortSample.si_Blocks, &shortBlock, &shortSample.si_BlockCount, 0);
    AddTailNode(&longSample.si_Blocks, &longBlock, &longSample.si_BlockCount, 0);
    double min = -1, max = -1;
    panel.GetScrollRange(&min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 960000) << "not the project's 480000, nor the track's size";
    // 480000 of 960000 is half, hence 16000. Measured against the project's length it would be the
    // full 32000.
    engine.cursor = 480000;
    panel.UpdateControls();
    EXPECT_EQ(slider->GetValue(), 16000) << "half the longest sample";

    // Without data the project's length is the range again.
    RemoveNode(&shortBlock, &shortSample.si_BlockCount, 0);
    RemoveNode(&longBlock, &longSample.si_BlockCount, 0);
    panel.GetScrollRange(&min, &max);
    EXPECT_EQ(max, 480000);
    // Empties the list before the local samples vanish, so the project holds no links to them
    // while the panel is taken down.
    NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
}

TEST_F(TransportPanelTest, TheSlidersThumbTravelsAlongTheBand)
{
    const RECT slider = RectOf(ID_TRAKO_SCROLL);
    // Walks the middle row of the band from left to right and returns the last blue pixel, the
    // right end of the thumb. It gives -1 if there is none.
    const auto thumbRight = [&] {
        // The thumb and the filled part before it are the band's blue.
        int right = -1;
        const int y = (slider.top + slider.bottom) / 2;
        for (int x = slider.left; x < slider.right; ++x) {
            const COLORREF c = PixelAt(kPanelParentX + x, kPanelParentY + y);
            if (GetBValue(c) > 150 && GetRValue(c) < 120)
                right = x;
        }
        return right;
    };
    for (const auto& [position, x] :
         {std::pair{0, int(slider.left)}, std::pair{240000, int(slider.left + slider.right) / 2}}) {
        // The broadcast alone has to move the slider, no UpdateControls is called. The messages
        // are pumped so that the band is drawn before its pixels are read. The tolerance of 16 is
        // there because the right end of the thumb is measured against the position itself.
        engine.cursor = position;
        BroadcastPlayPosition(&engine.project, position, false);
        PumpMessages();
        EXPECT_NEAR(thumbRight(), x, 16) << "at " << position;
    }
}

TEST_F(TransportPanelTest, EveryNewPlayPositionMovesTheSliderAndTheTimeDisplay)
{
    engine.project.pi_TimeUnit = TIMEUNIT_SAMPLES;
    auto* slider = dynamic_cast<ZJ_Fader*>(panel.GetControl(ID_TRAKO_SCROLL));
    auto* time = dynamic_cast<ZJ_Static*>(panel.GetControl(ID_TRAKO_TIME));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(time, nullptr);
    engine.cursor = 120000;
    // No messages are pumped before the checks, so slider and time display must change within this
    // call.
    BroadcastPlayPosition(&engine.project, 120000, false);
    EXPECT_EQ(slider->GetValue(), 8000);
    char expected[64] = {0};
    // The expected text comes from the program's own formatter; the check is that the panel shows
    // this position in the project's unit, not how the text is made.
    FormatPositionByUnit(&engine.project, 120000, expected, 4, true);
    EXPECT_EQ(time->GetText(), expected);
}

TEST_F(TransportPanelTest, HoldingRewindShuttlesBackAtTwiceTheSpeedAndLightsTheButton)
{
    engine.cursor = 96000;
    panel.OnControlPressed(ID_TRAKO_REWIND);
    CTransportShuttleButtons& handler = GetShuttleButtons();
    EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_REWIND);
    EXPECT_DOUBLE_EQ(handler.GetSpeed(), -2.0);
    // Half a second at twice the speed: 0.5 * 48000 * 2 = 48000 samples back. The timer is called
    // by hand and works from the time that has passed on the clock.
    AdvanceUserClock(500);
    handler.OnTimer();
    EXPECT_EQ(engine.cursor, 96000 - 48000);
    // The button's lit face is set by the update, not by the press or the release, so both are
    // followed by one.
    panel.UpdateControls();
    auto* rewind = dynamic_cast<ZJ_UniButton*>(panel.GetControl(ID_TRAKO_REWIND));
    ASSERT_NE(rewind, nullptr);
    EXPECT_TRUE(rewind->IsAlternateShown());
    panel.OnControlReleased(ID_TRAKO_REWIND);
    EXPECT_FALSE(handler.IsActive());
    panel.UpdateControls();
    EXPECT_FALSE(rewind->IsAlternateShown());
}

TEST_F(TransportPanelTest, HoldingRewindShowsItsSpeedInATipUntilReleased)
{
    const RECT rewind = RectOf(ID_TRAKO_REWIND);
    // Ten pixels inside the button, in screen coordinates, as the mouse goes through the windows
    // here instead of calling the panel's handlers.
    const int x = kPanelParentX + rewind.left + 10, y = kPanelParentY + rewind.top + 10;
    LeftMouse(x, y, 1);
    ASSERT_EQ(GetShuttleButtons().GetButtonAction(), SHUTTLE_ACTION_REWIND);
    EXPECT_EQ(panel.ShuttleToolTipText(), "Velocità -2.00 volte");
    // The clock stands still between the two updates, so the tip's delay is counted in updates:
    // the first asks, the second shows.
    panel.UpdateControls();
    EXPECT_FALSE(panel.IsShuttleToolTipShown()) << "not at the first ask";
    panel.UpdateControls();
    EXPECT_TRUE(panel.IsShuttleToolTipShown());
    LeftMouse(x, y, -1);
    EXPECT_FALSE(GetShuttleButtons().IsActive());
    panel.UpdateControls();
    EXPECT_FALSE(panel.IsShuttleToolTipShown());
}

TEST_F(TransportPanelTest, TheJogTipShowsTheOffsetInTheProjectsTimeUnit)
{
    engine.project.pi_TimeUnit = TIMEUNIT_SAMPLES;
    CTransportShuttleButtons& handler = GetShuttleButtons();
    ASSERT_TRUE(handler.Start(nullptr, 0));
    handler.SetButtonAction(SHUTTLE_ACTION_JOG);
    // The offset is in seconds: 2.0 * 48000 = 96000 samples, the value formatted below.
    handler.SetOffset(2.0);
    char samples[64] = {0};
    FormatPositionByUnit(&engine.project, 96000, samples, 4, false);
    // An empty text from the formatter would make the comparison below say nothing about the
    // number.
    ASSERT_NE(samples[0], 0);
    EXPECT_EQ(panel.ShuttleToolTipText(), std::string("Traslazione :·") + samples + "·Frame");
}

TEST_F(TransportPanelTest, AControlsTipIsItsCommandsToolTipText)
{
    SaveSampleBase.getlasttrakoid = 33401;
    // Finding the text at position 0 means that the tip begins with it; what follows is left open.
    EXPECT_EQ(panel.OnToolTipNeedText(ID_TRAKO_TAKE_BUTTON).rfind("Salva scena", 0), 0u);
    EXPECT_EQ(panel.OnToolTipNeedText(52414).rfind("Imposta InPoint", 0), 0u) << "the row's command, no tip token";
    EXPECT_EQ(panel.OnToolTipNeedText(ID_TRAKO_REWIND), "") << "no text for the rewind button";
}

// A control's tip request reaches the panel as a notification: the text
// comes back in it, or the frame's skinned tip shows it at the control.
TEST_F(TransportPanelTest, AControlsTipRequestIsAnsweredInTheNotificationOrByTheFramesTip)
{
    SaveSampleBase.getlasttrakoid = 33401;
    // Plays the part of the tooltip control. With TTF_IDISHWND idFrom carries the control's window
    // handle, not its number. The result is 1 when the panel answered and 0 when it has no text.
    const auto ask = [this](UINT id, NMTTDISPINFO* info) {
        info->hdr.code = TTN_NEEDTEXT;
        info->hdr.idFrom = reinterpret_cast<UINT_PTR>(panel.GetControl(id)->GetSafeHwnd());
        info->uFlags = TTF_IDISHWND;
        return panel.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(info));
    };
    NMTTDISPINFO take{};
    EXPECT_EQ(ask(ID_TRAKO_TAKE_BUTTON, &take), 1);
    EXPECT_EQ(std::string(take.szText).rfind("Salva scena", 0), 0u);
    NMTTDISPINFO rewind{};
    EXPECT_EQ(ask(ID_TRAKO_REWIND, &rewind), 0) << "no text: not answered";
    KeptServiceTables kept;
    // Static, so that the lambda below can write to them without capturing anything.
    static RECT shownAt;
    static std::string shown;
    GetMainFrameServices().ShowFrameToolText = [](const char* text, const RECT& screen) {
        shown = text;
        shownAt = screen;
        return true;
    };
    NMTTDISPINFO framed{};
    // A mark in the buffer: only if the panel clears it does the text come back empty, which
    // leaves the frame's tip as the one that shows.
    framed.szText[0] = 'x';
    EXPECT_EQ(ask(ID_TRAKO_TAKE_BUTTON, &framed), 1);
    EXPECT_STREQ(framed.szText, "");
    EXPECT_EQ(shown.rfind("Salva scena", 0), 0u);
    RECT button;
    panel.GetControl(ID_TRAKO_TAKE_BUTTON)->GetWindowRect(&button);
    EXPECT_TRUE(Same(shownAt, button)) << "at the control, in screen coordinates";
}

// Records the commands and update requests the panel routes on.
struct RecordingTarget : CCmdTarget {
    // TRUE reports the command as handled. The pair of number and code is kept in the order of
    // arrival, so a test can compare the whole list and notice extra commands too.
    BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override
    {
        routed.emplace_back(id, code);
        return TRUE;
    }
    std::vector<std::pair<UINT, int>> routed;
};

// Puts the recording target in the place of the main frame, so the tests see what the panel would
// send there.
struct RoutingPanel : CTransportPanel {
    using CTransportPanel::CTransportPanel;
    CCmdTarget* GetCommandTarget() override { return &target; }
    RecordingTarget target;
};

TEST_F(TransportPanelTest, CommandsOfTheTableGoToTheMainFrameAndFlagSixteenOnlyWhenExecuted)
{
    RoutingPanel routing{kTransportSkinFile, kTransportSkinSection};
    ASSERT_TRUE(routing.Create(&parent, CRect(0, 80, 640, 152), 8));
    routing.OnControlCommand(ID_TRAKO_PLAY);
    routing.OnControlCommand(ID_TRAKO_MUTE); // mute does nothing
    // The button's number is translated to the command 52373. The list has one entry, which also
    // proves that mute sent nothing.
    EXPECT_EQ(routing.target.routed, (std::vector<std::pair<UINT, int>>{{52373, CN_COMMAND}}));
    routing.target.routed.clear();
    int result = 0;
    CCmdUI ui;
    ui.m_nID = ID_TRAKO_PLAY;
    EXPECT_TRUE(routing.OnCmdMsg(ID_TRAKO_PLAY, CN_UPDATE_COMMAND_UI, &ui, nullptr, &result));
    EXPECT_EQ(ui.m_nID, 52373u) << "the update asks for the command's state";
    // The fullscreen button's update request is not passed on: the call returns FALSE and the list
    // below still holds just the play request.
    ui.m_nID = ID_TRAKO_FULLSCREEN;
    EXPECT_FALSE(routing.OnCmdMsg(ID_TRAKO_FULLSCREEN, CN_UPDATE_COMMAND_UI, &ui, nullptr, &result));
    EXPECT_EQ(routing.target.routed, (std::vector<std::pair<UINT, int>>{{52373, CN_UPDATE_COMMAND_UI}}));
    // Closed while the object is whole. In the base class's destructor the target and the override
    // would already be gone.
    routing.DestroyWindow();
}

// The take button runs the remembered command at the main frame, the
// default insertion of the take as well as an item of the take menu.
TEST_F(TransportPanelTest, TheTakeButtonRunsTheRememberedCommandAtTheMainFrame)
{
    RoutingPanel routing{kTransportSkinFile, kTransportSkinSection};
    ASSERT_TRUE(routing.Create(&parent, CRect(0, 80, 640, 152), 8));
    // Running the command leaves it remembered, so the button repeats it at the next press.
    for (UINT command : {34663u, 33401u}) {
        SaveSampleBase.getlasttrakoid = static_cast<int32_t>(command);
        routing.target.routed.clear();
        routing.OnControlCommand(ID_TRAKO_TAKE_BUTTON);
        EXPECT_EQ(routing.target.routed, (std::vector<std::pair<UINT, int>>{{command, CN_COMMAND}})) << command;
        EXPECT_EQ(SaveSampleBase.getlasttrakoid, static_cast<int32_t>(command));
    }
    routing.DestroyWindow();
}

// Switching the layout asks the host to fit itself to the new layout
// before the controls move.
TEST_F(TransportPanelTest, SwitchingTheLayoutLetsTheHostFitTheNewOne)
{
    // Notes the layout value found at each call, which shows both how often the host is asked and
    // whether the new layout is already set by then.
    struct FittingPanel : CTransportPanel {
        using CTransportPanel::CTransportPanel;
        void PrepareControls() override { seen.push_back(SaveSampleBase.trakoextended); }
        std::vector<int32_t> seen;
    } fitting{kTransportSkinFile, kTransportSkinSection};
    ASSERT_TRUE(fitting.Create(&parent, CRect(0, 80, 640, 152), 8));
    const int32_t before = SaveSampleBase.trakoextended;
    // Drops whatever creating the panel recorded, so that just the switch is counted.
    fitting.seen.clear();
    // The button to press depends on the present layout: from 0 the first switches to 1, from any
    // other value the second goes back to 0.
    fitting.OnControlCommand(before ? ID_TRAKO_ENHANCED : ID_TRAKO_ENHANCED_NORMAL);
    EXPECT_EQ(fitting.seen, std::vector<int32_t>{before ? 0 : 1});
    // The layout is shared with the other tests, which count on finding the one they started with.
    SaveSampleBase.trakoextended = before;
    fitting.DestroyWindow();
}

TEST_F(TransportPanelTest, TheGoToStartButtonPutsTheCursorAtZero)
{
    engine.cursor = 96000;
    panel.OnControlCommand(ID_TRAKO_GOTO_START);
    EXPECT_EQ(engine.cursor, 0);
    EXPECT_FALSE(GetShuttleButtons().IsActive());
}

TEST_F(TransportPanelTest, TheSkinShowsBehindTheControlsAndTheButtonsCarryTheirFaces)
{
    const RECT area{kPanelParentX, kPanelParentY, kPanelParentX + 640, kPanelParentY + 72};
    // A picture for looking at; the test compares nothing with it.
    WriteScreenPng(tev::test::BinaryDir() + "/transport_panel.png", area);
    // The panel's surface between the buttons is the skin's "panel" colour of the light design.
    EXPECT_EQ(PixelAt(kPanelParentX + 208, kPanelParentY + 40), RGB(228, 232, 238));
    // The record button's ring is drawn in the danger colour, the play button's triangle in the text colour.
    int red = 0, dark = 0;
    for (int y = 28; y < 64; ++y)
        for (int x = 0; x < 36; ++x) {
            const COLORREF record = PixelAt(kPanelParentX + 168 + x, kPanelParentY + y);
            red += GetRValue(record) > 170 && GetGValue(record) < 120 && GetBValue(record) < 120;
            const COLORREF play = PixelAt(kPanelParentX + 88 + x, kPanelParentY + y);
            dark += GetRValue(play) < 100 && GetGValue(play) < 100 && GetBValue(play) < 100;
        }
    // A low bound instead of exact pixels: it shows that the faces are there in their colours
    // without fixing their shape.
    EXPECT_GT(red, 10);
    EXPECT_GT(dark, 10);
}

} // namespace
