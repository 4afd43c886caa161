// The video monitor with its transport panel docked in the band at the
// bottom: the panel follows the band and scales its controls into it, and a
// click on its play button, routed through the main window like the
// program's, plays the arrangement on the virtual audio device.
#include "ModelFixture.h"
#include "OneObjectArrangement.h"

#include "monitor/Graphics.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoMonitorServices.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"
#include "transport/TransportCommands.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "core/SpecialFolders.h"
#include "mainframe/MainFrame.h"
#include "transport/PreviewStates.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "platform/media/AudioOutput.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
constexpr int kTransportLeft = 40, kTransportTop = 30;
constexpr UINT ID_TRANSPORT_PLAY = 52373;

// The main window's share of the routing: play reaches the transport.
struct PlayingFrame : CWnd {
    BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override
    {
        if (id != ID_TRANSPORT_PLAY || code != CN_COMMAND)
            return FALSE;
        TransportPlay(project);
        return TRUE;
    }
    ProjektInfo* project = nullptr;
};

struct TransportTestApp : CWinApp {
    TransportTestApp() : CWinApp("tev4 monitor transport") {}
};

class MonitorTransportTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The transport skin is named relative to the program's folder.
        folder = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path());
        SetVirtualScreenSize(1000, 700);
        UseVirtualAudioDevice(&device);
        SampleBase->sb_StudioBuffer = 1024;
        SampleBase->sb_PlayBufferNumber = 4;
        arrangement = std::make_unique<OneObjectArrangement>(std::vector<int16_t>(2 * 44100, 3000), 44100);
        ProjektInfo* project = &arrangement->project;
        NewList(&project->pi_CursorList, &project->pi_CursorCount);
        project->pi_View = this; // shown: the arrangement plays, not a file preview
        AddTailNode(&SampleBase->sb_PLProjektList, project, &SampleBase->sb_PLProjektCount, 0);
        InstallTransportServices();
        frame.project = project;
        app.m_pMainWnd = &frame;
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "screen", WS_POPUP | WS_VISIBLE, kTransportLeft,
                                kTransportTop, 900, 650, nullptr, nullptr, nullptr, nullptr);
        monitor = new CTheNewTrakoGraphics;
        ASSERT_EQ(monitor->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr), 1);
        Resize(640, 480);
    }
    void TearDown() override
    {
        DestroyVideoMonitor();
        DestroyWindow(parent);
        PumpWindowMessages();
        app.m_pMainWnd = nullptr;
        RemoveTransportServices();
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        ProjektInfo* project = &arrangement->project;
        RemoveNode(project, &SampleBase->sb_PLProjektCount, 0);
        project->pi_View = nullptr;
        FreeCursorList(&project->pi_CursorList, &project->pi_CursorCount);
        arrangement.reset();
        UseVirtualAudioDevice(nullptr);
        std::filesystem::current_path(folder);
        ModelFixture::TearDown();
    }
    void Resize(int width, int height)
    {
        monitor->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
        PumpWindowMessages();
    }
    // A child's rectangle in the monitor's client coordinates.
    RECT InMonitor(CWnd* child)
    {
        RECT r{-1, -1, -1, -1};
        if (child) {
            child->GetWindowRect(&r);
            monitor->ScreenToClient(&r);
        }
        return r;
    }

    std::filesystem::path folder;
    CVirtualAudioDevice device;
    std::unique_ptr<OneObjectArrangement> arrangement;
    TransportTestApp app;
    PlayingFrame frame;
    HWND parent = nullptr;
    CTheNewTrakoGraphics* monitor = nullptr;
};

std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(MonitorTransportTest, ThePanelFillsTheBandBelowThePictureAndScalesItsControlsIntoIt)
{
    CWnd* panel = monitor->GetDlgItem(IDC_MONITOR_TRANSPORT);
    ASSERT_EQ(panel, &monitor->Transport());
    const int band = monitor->GetPictureMargins().bottom;
    EXPECT_EQ(band, 65) << "the monitor skin's band";
    EXPECT_EQ(RectText(InMonitor(panel)), "0,415,640,480");
    RECT picture;
    monitor->GetPictureRect(&picture);
    EXPECT_EQ(picture.bottom, 415) << "the picture ends where the band begins";

    Resize(320, 300);
    EXPECT_EQ(RectText(InMonitor(panel)), "0,235,320,300");
    // The 640 x 72 skin scaled into 320 x 65: play at (88, 28, 124, 64) of the skin.
    EXPECT_EQ(RectText(InMonitor(monitor->Transport().GetControl(ID_TRAKO_PLAY))), "44,260,62,293");
}

TEST_F(MonitorTransportTest, AClickOnThePanelsPlayButtonPlaysOnTheSoundDevice)
{
    // The program's idle updates every window below the main frame: stopped, play shows over stop.
    monitor->Transport().SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    CWnd* play = monitor->Transport().GetControl(ID_TRAKO_PLAY);
    ASSERT_NE(play, nullptr);
    ASSERT_FALSE(IsPlaying(nullptr, 0));
    RECT r;
    play->GetWindowRect(&r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    InjectMouseMove(x, y);
    InjectMouseButton(MouseButton::Left, true, x, y);
    PumpWindowMessages();
    InjectMouseButton(MouseButton::Left, false, x, y);
    PumpWindowMessages();
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    device.Step(1024);
    EXPECT_FALSE(device.Played().empty()) << "the device took the arrangement's samples";
}
TEST_F(MonitorTransportTest, AFullScreenWithoutControlsHidesThePanelsControlsUntilTheyAreWantedAgain)
{
    CWnd* play = monitor->Transport().GetControl(ID_TRAKO_PLAY);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsWindowVisible());
    ASSERT_EQ(monitor->ApplyWindowLayout(false), S_OK);
    PumpWindowMessages();
    EXPECT_FALSE(play->IsWindowVisible());
    ASSERT_EQ(monitor->ApplyWindowLayout(true), S_OK);
    PumpWindowMessages();
    EXPECT_TRUE(play->IsWindowVisible());
    // Any nonzero flag shows them.
    monitor->SetTransportLayoutFlag(0);
    EXPECT_FALSE(play->IsWindowVisible());
    monitor->SetTransportLayoutFlag(5);
    EXPECT_TRUE(play->IsWindowVisible());
}
} // namespace

namespace {
// The messages of a fader: drag started, value changed, released.
constexpr UINT kFaderDragStart = 1232, kFaderValue = 1230, kFaderRelease = 1233;
int32_t g_scrolledTo = -1;

TEST_F(MonitorTransportTest, APositionFaderStopsThePlaybackWhileItIsDraggedAndPlaysOnFromWhereItWasLeft)
{
    ProjektInfo* project = &arrangement->project;
    const int32_t length = project->pi_Size;
    // The view shows only the first samples.
    ViewServices& views = GetViewServices();
    const auto keptRange = views.GetVisibleRange.Provided();
    const auto keptScroll = views.ScrollToPosition.Provided();
    views.GetVisibleRange = [](ProjektInfo*, int32_t* from, int32_t* to) {
        *from = 0, *to = 10;
        return true;
    };
    views.ScrollToPosition = [](ProjektInfo*, int32_t position) { g_scrolledTo = position; };
    struct Case {
        UINT fader;
        bool playing;
        bool moves;  // its values move the play cursor
        bool pauses; // its drag stops the playback until the release
    };
    const Case cases[] = {
        {IDC_TRANSPORT_FADER, true, true, true},  {IDC_POSITION_FADER, true, true, true},
        {IDC_POSITION_FADER, false, true, false}, {IDC_MONITOR_FADER, true, false, true},
        {IDC_MONITOR_FADER, false, false, false}, {999, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fader " << c.fader << (c.playing ? " playing" : " stopped"));
        StopPlaying();
        project->RangeInfo.ri_Left = 0;
        if (c.playing) {
            TransportPlay(project);
            ASSERT_TRUE(IsPlaying(nullptr, 0));
        }
        monitor->SendMessage(kFaderDragStart, c.fader, 0);
        EXPECT_EQ(IsPlaying(nullptr, 0), c.playing && !c.pauses) << "during the drag";
        monitor->SendMessage(kFaderValue, c.fader, 250);
        if (c.moves) {
            EXPECT_EQ(project->RangeInfo.ri_Left, length / 4);
        }
        monitor->SendMessage(kFaderValue, c.fader, 500);
        if (c.moves) {
            EXPECT_EQ(project->RangeInfo.ri_Left, length / 2);
        } else if (!c.playing) {
            EXPECT_EQ(project->RangeInfo.ri_Left, 0);
        }
        // The release only brings the play cursor into view.
        g_scrolledTo = -1;
        monitor->SendMessage(kFaderRelease, c.fader, 750);
        if (c.moves) {
            EXPECT_EQ(project->RangeInfo.ri_Left, length / 2);
        }
        EXPECT_EQ(g_scrolledTo, c.moves ? length / 2 : -1) << "a cursor out of view is brought into it";
        EXPECT_EQ(IsPlaying(nullptr, 0), c.playing) << "after the release";
    }
    views.GetVisibleRange = keptRange;
    views.ScrollToPosition = keptScroll;
}
int g_cursorReads = 0;

// A double click beside the picture leaves the layout as it is and shows the
// frame at the play cursor again, unless the recorder shows its live picture.
TEST_F(MonitorTransportTest, ADoubleClickBesideThePictureRedrawsTheFrameUnlessTheRecorderIsLive)
{
    SetPlayingProject(&arrangement->project);
    ViewServices& views = GetViewServices();
    const auto kept = views.GetPlayCursorPos.Provided();
    views.GetPlayCursorPos = [](ProjektInfo*) { return ++g_cursorReads, 0; };
    TvRecorderServices& recorder = GetTvRecorderServices();
    const struct {
        bool recording, timeShift;
        int draws;
    } cases[] = {{false, false, 1}, {true, false, 0}, {true, true, 1}};
    for (const auto& c : cases) {
        recorder.IsRecorderMode = c.recording ? +[] { return true; } : nullptr;
        recorder.IsRecordingTimeShift = c.timeShift ? +[] { return true; } : nullptr;
        g_cursorReads = 0;
        monitor->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(2, 2)); // on the frame
        EXPECT_FALSE(monitor->IsFullScreen());
        EXPECT_EQ(g_cursorReads, c.draws) << c.recording << c.timeShift;
    }
    recorder.IsRecorderMode = nullptr;
    recorder.IsRecordingTimeShift = nullptr;
    views.GetPlayCursorPos = kept;
    SetPlayingProject(nullptr);
}

} // namespace

namespace {
// A tutorial plays on in the full screen; the arrangement stops when the
// monitor changes its layout.
TEST_F(MonitorTransportTest, ATutorialPlaysOnInTheFullScreen)
{
    CMainFrame mainFrame; // the full screen needs a main frame
    ProjektInfo* project = &arrangement->project;
    char tutorials[MAX_PATH] = {};
    GetProgramFolderPath(tutorials, "Tutorials", nullptr, false);
    const std::string tutorial = std::string(tutorials) + "/intro.avi";
    const struct {
        const char* file;
        bool playsOn;
    } cases[] = {{tutorial.c_str(), true}, {"/tmp/holiday.avi", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SetCurrentPreviewFile(c.file);
        TransportPlay(project);
        ASSERT_TRUE(IsPlaying(nullptr, 0));
        ASSERT_EQ(monitor->CGraphics::SetFullScreen(true), 1);
        EXPECT_EQ(IsPlaying(nullptr, 0), c.playsOn);
        if (c.playsOn) {
            EXPECT_EQ(GetPlayingProject(), project);
        }
        monitor->CGraphics::SetFullScreen(false);
        StopPlaying();
    }
    SetCurrentPreviewFile(nullptr);
}
} // namespace
