// The transport commands on a real arrangement: a sox WAV plays through the
// virtual audio device, every buffer broadcasts its play position, stop
// brings the cursor back, play in range mode plays the marked range (checked
// against the WAV with numpy), and the keyboard shuttle and the arrow keys.
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "OneObjectArrangement.h"

#include "transport/PreviewStates.h"
#include "transport/ShuttleHandler.h"
#include "transport/TransportCommands.h"
#include "transport/controls/PlayPositionWindows.h"

#include "audio/MixKernels.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ProgramNotify.h"
#include "listeners/TvRecorderServices.h"
#include "model/Markers.h"
#include "model/TimeFormats.h"
#include "platform/media/AudioOutput.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/Wnd.h"
#include "PlainWindowClass.h"
#include "core/MainFrameServices.h"
#include "platform/user/Messages.h"
#include "platform/user/UserTypes.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/MessageQueue.h"
#include <vector>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Both the engine's buffer size and the device's step, so one step uses up one buffer. At 44100 Hz
// it lasts about 23 ms.
constexpr int32_t kBuffer = 1024;
// The engine's time source. It moves only in Play and is not set back between tests, so time never
// runs backwards.
DWORD g_now = 1000;

struct PositionLog : IPlayPositionListener {
    void PlayPositionBroadcast(ProjektInfo*, int32_t position) override { positions.push_back(position); }
    std::vector<int32_t> positions;
};

// Two seconds of a stereo sweep made by sox, read back as raw frames.
std::vector<int16_t> SweepFrom(const std::string& wav, const std::string& raw)
{
    // The two channels sweep over different frequencies, so swapped or mixed channels would show
    // when the output is compared.
    const tev::test::CommandResult made = tev::test::RunCommand(
        {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "2", "sine", "200-6000", "sine", "300-900"});
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
    EXPECT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(tev::test::RunCommand({"sox", wav, "-t", "raw", "-e", "signed", "-b", "16", raw}).exitCode, 0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // Two bytes for each 16-bit value, left and right in turn.
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

class TransportCommands : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        BuildDitherTable(1, 0.0);
        // Clock and device are replaced before anything plays, so the run depends neither on real
        // time nor on sound hardware.
        SetPlaybackTimeSource([] { return g_now; });
        UseVirtualAudioDevice(&device);
        SampleBase->sb_StudioBuffer = kBuffer;
        SampleBase->sb_PlayBufferNumber = 4;
        arrangement = std::make_unique<OneObjectArrangement>(SweepFrom(wav, temp / "sweep.raw"), 44100);
        project = &arrangement->project;
        // Made by the fixture and freed by it in TearDown, before the arrangement that holds the
        // project is destroyed.
        NewList(&project->pi_CursorList, &project->pi_CursorCount);
        project->pi_View = this; // shown: the arrangement plays, not a file preview
        // The engine's project list holds a plain pointer to the project. TearDown takes it out
        // again before the arrangement goes.
        AddTailNode(&SampleBase->sb_PLProjektList, project, &SampleBase->sb_PLProjektCount, 0);
        InstallTransportServices();
        GetProgramListenerAccu()->AddPlayPositionListener(&log);
        ResetPreviewContext();
    }
    void TearDown() override
    {
        // The program's one shuttle handler outlives the test: an arrow key
        // or keyboard shuttle the test began ends here, on its own project.
        GetShuttleButtons().EndCurrentAction();
        GetProgramListenerAccu()->RemovePlayPositionListener(&log);
        RemoveTransportServices();
        // The engine stops first, then its units close, and the buffer messages still waiting are
        // delivered last, so none is left for the next test.
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        // The engine keeps the last project it played; it goes with the test.
        DetachPlayingProject();
        RemoveNode(project, &SampleBase->sb_PLProjektCount, 0);
        project->pi_View = nullptr;
        FreeCursorList(&project->pi_CursorList, &project->pi_CursorCount);
        arrangement.reset();
        // The device is a member and dies with the fixture, so the engine is detached from it
        // here.
        UseVirtualAudioDevice(nullptr);
        SetPlaybackTimeSource(nullptr);
        ResetPreviewContext();
        ModelFixture::TearDown();
    }
    void Play(int buffers)
    {
        for (int i = 0; i < buffers; ++i) {
            // One turn of the engine: the device uses up a buffer, the clock follows, and the done
            // messages let the engine refill and broadcast. Messages dispatched before the step
            // would find no finished buffer.
            device.Step(kBuffer);
            g_now += 23;
            DispatchWaveOutDoneMessages(0);
        }
    }

    CVirtualAudioDevice device;
    // Initialised from the base fixture's temp folder, which exists by then because base classes
    // are constructed first.
    const std::string wav = temp / "sweep.wav";
    std::unique_ptr<OneObjectArrangement> arrangement;
    ProjektInfo* project = nullptr;
    PositionLog log;
    // The main frame and recorder entries a test fills go back however it ends.
    KeptServiceTables keptServices;
};

TEST_F(TransportCommands, EveryBufferBroadcastsARisingPositionAndStopReturnsToTheStart)
{
    SetStartEndMarkers(project, 5000, 40000);
    ASSERT_EQ(TransportPlay(project), 1);
    ASSERT_TRUE(IsPlaying(project, 0));
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_ARRANGER_PLAYBACK);
    // Ten buffers are 10240 frames, ending near 15240, so the end marker at 40000 is not reached
    // and the stop below is what ends playback.
    Play(10);
    // Leaves room for a broadcast or two fewer than buffers, and guards the front() and back()
    // calls that follow.
    ASSERT_GE(log.positions.size(), 8u);
    for (size_t i = 1; i < log.positions.size(); ++i)
        EXPECT_GT(log.positions[i], log.positions[i - 1]) << "broadcast " << i;
    EXPECT_GE(log.positions.front(), 5000);
    TransportStop(project);
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_EQ(project->RangeInfo.ri_Left, 5000);
    EXPECT_EQ(log.positions.back(), 5000) << "the stop broadcasts the cursor at the start";
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_NONE);
}

TEST_F(TransportCommands, PlayInRangeModePlaysTheMarkedRange)
{
    project->pi_PlayMode |= 0x08;
    SetStartEndMarkers(project, 10000, 30000);
    ASSERT_EQ(TransportPlay(project), 1);
    // 30 buffers are 30720 frames, more than the 20000 marked, so the whole range gets played and
    // playback past its end would be captured too.
    Play(30);
    const std::string played = temp / "played.raw";
    // The temporary stream closes with this statement, so the file is complete before the script
    // reads it.
    std::ofstream(played, std::ios::binary)
        .write(reinterpret_cast<const char*>(device.Played().data()),
               static_cast<std::streamsize>(device.Played().size()));
    const tev::test::CommandResult check = tev::test::RunPythonScript("transport/check_range_play.py",
                                                                      {wav, played, "10000", "30000"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(TransportCommands, PlayToggles)
{
    ASSERT_EQ(TransportPlay(project), 1);
    Play(2);
    // Pressing play on a playing project stops it, and the preview state goes back as well.
    TransportPlay(project);
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_NONE);
}

TEST_F(TransportCommands, ANegativeBroadcastIsTheStartMarker)
{
    // A negative position stands for the start marker, or 0 when there is none.
    BroadcastPlayPosition(project, -1, false);
    ASSERT_EQ(log.positions.size(), 1u);
    EXPECT_EQ(log.positions[0], 0) << "no start marker";
    SetStartEndMarkers(project, 700, 900);
    log.positions.clear();
    BroadcastPlayPosition(project, -1, false);
    EXPECT_EQ(log.positions, std::vector<int32_t>{700});
    // Without a project nothing is broadcast, so the count stays at one.
    BroadcastPlayPosition(nullptr, 500, false);
    EXPECT_EQ(log.positions.size(), 1u);
}

TEST(KeyboardShuttle, EachPressDoublesUpTo128AndTurnsRoundFromTheOtherSide)
{
    std::vector<double> forward;
    double speed = 0;
    bool running = false;
    // From 0.125 it takes ten doublings to reach 128 on the eleventh press. The last two presses
    // show the limit holding.
    for (int i = 0; i < 13; ++i) {
        speed = NextKeyboardShuttleSpeed(speed, running, true, true);
        running = true;
        forward.push_back(speed);
    }
    // Exact comparison is sound here because every speed is a power of two.
    EXPECT_EQ(forward, (std::vector<double>{0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 32, 64, 128, 128, 128}));
    // Backward presses halve the forward run, then start backward.
    EXPECT_EQ(NextKeyboardShuttleSpeed(4, true, true, false), 2);
    // 0.125 is the start speed of this run, so there is nothing left to halve and the press turns
    // the direction at the same speed.
    EXPECT_EQ(NextKeyboardShuttleSpeed(0.125, true, true, false), -0.125);
    EXPECT_EQ(NextKeyboardShuttleSpeed(-0.5, true, true, false), -1);
    EXPECT_EQ(NextKeyboardShuttleSpeed(-128, true, false, false), -128);
    // Without the slow start the first press begins at speed 1, and 1 is then also the speed at
    // which the direction turns.
    EXPECT_EQ(NextKeyboardShuttleSpeed(0, false, false, false), -1);
    EXPECT_EQ(NextKeyboardShuttleSpeed(1, true, false, false), -1) << "not above the start speed";
}

TEST_F(TransportCommands, ArrowKeysAreTheViewsUnlessAFilePreviewRuns)
{
    MSG left{};
    left.message = WM_KEYDOWN;
    left.wParam = VK_LEFT;
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_NONE);
    EXPECT_EQ(HandleTransportKeys(&left), 0);
    EXPECT_EQ(HandleTransportKeys(nullptr), 0);
    // An armed file preview is enough for the transport to take the arrow keys. Other keys, such
    // as space below, still pass by.
    SetPendingPreviewFile("clip.mov");
    EXPECT_EQ(HandleTransportKeys(&left), 1);
    MSG other = left;
    other.wParam = VK_SPACE;
    EXPECT_EQ(HandleTransportKeys(&other), 0);
}

// The slider maps its value onto the range (the whole project when the
// range is empty), halves rounded away from zero; its last call only
// scrolls and leaves the cursor where the drag put it.
TEST_F(TransportCommands, TheSliderMovesThePlayCursor)
{
    project->pi_Size = 88200;
    // The result is start + (end - start) * (value - minimum) / (maximum - minimum): 25 of 100 on
    // 1000..5000 gives 1000 + 1000 = 2000, and 3 of 8 on 0..3 gives 1.125, so 1.
    struct Row {
        int32_t value, minimum, maximum, rangeStart, rangeEnd, expected;
    } rows[] = {
        {50, 0, 100, 0, 0, 44100},
        {0, 0, 100, 0, 0, 0},
        {100, 0, 100, 0, 0, 88200},
        {1, 0, 3, 0, 0, 29400},
        {25, 0, 100, 1000, 5000, 2000},
        {1, 0, 8, 0, 3, 0},
        {3, 0, 8, 0, 3, 1},
        {50, 0, 100, 7000, 7000, 44100}, // an empty range is the project
        {1, 0, 2, 0, 3, 2},              // a half rounds away from zero
    };
    for (const Row& row : rows) {
        LocateFromSlider(project, row.value, row.minimum, row.maximum, false, row.rangeStart, row.rangeEnd);
        EXPECT_EQ(project->RangeInfo.ri_Left, row.expected) << row.value << " of " << row.maximum;
    }
    SetStartEndMarkers(project, 100, 20000);
    // 10 percent of 88200 is 8820. The start marker moves with the cursor.
    LocateFromSlider(project, 10, 0, 100, false, 0, 0);
    EXPECT_EQ(GetStartMarkerPosition(project), 8820);
    LocateFromSlider(project, 90, 0, 100, true, 0, 0);
    EXPECT_EQ(GetStartMarkerPosition(project), 8820) << "the commit only scrolls";
    // Equal limits would mean a division by zero; the call leaves the cursor alone.
    LocateFromSlider(project, 90, 5, 5, false, 0, 0);
    EXPECT_EQ(GetStartMarkerPosition(project), 8820) << "a slider without range";
}

// The recorder window shows every broadcast position in permille of its
// recording (or of the project), unless it is busy.
TEST_F(TransportCommands, TheRecorderWindowFollowsTheBroadcast)
{
    static std::vector<std::pair<int32_t, std::string>> shown;
    static int32_t recording = 0;
    static bool busy = false;
    shown.clear();
    recording = 0;
    busy = false;
    TvRecorderServices& recorder = GetTvRecorderServices();
    // No recorder entry is filled yet, so the broadcast must get by without a window.
    BroadcastPlayPosition(project, 1000, false);
    EXPECT_TRUE(shown.empty());
    // The address of a static gives a handle that is not null without creating a window.
    static int window = 0;
    recorder.GetRecorderWindow = [] { return reinterpret_cast<HWND>(&window); };
    recorder.GetRecorderRecordingLength = [] { return recording; };
    recorder.IsRecorderBusy = [] { return busy; };
    recorder.ShowRecorderPlayPosition = [](int32_t permille, const char* text) { shown.emplace_back(permille, text); };
    project->pi_Size = 88200;
    project->pi_TimeUnit = TIMEUNIT_SAMPLES;
    // With no recording length the project counts: 44100 of 88200 is 500 permille. Against the
    // 441000 set next, the same position is 100.
    BroadcastPlayPosition(project, 44100, false);
    recording = 441000;
    BroadcastPlayPosition(project, 44100, false);
    busy = true;
    BroadcastPlayPosition(project, 44100, false);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, 500);
    EXPECT_EQ(shown[1].first, 100);
    EXPECT_EQ(shown[2].first, -1) << "a busy recorder keeps its position display";
    EXPECT_NE(shown[0].second.find("44.100"), std::string::npos) << shown[0].second;
    recorder.GetRecorderWindow = nullptr;
    recorder.GetRecorderRecordingLength = nullptr;
    recorder.IsRecorderBusy = nullptr;
    recorder.ShowRecorderPlayPosition = nullptr;
}

// The owner of windows lent to the transport: it answers their update requests.
struct LendingWindow : CWnd {
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        // An update request comes with no handler info. With it the framework only asks whether a
        // handler exists, which is left to the base class.
        if (code == CN_UPDATE_COMMAND_UI && !handlerInfo) {
            asked.push_back(id);
            return TRUE;
        }
        return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
    }
    std::vector<UINT> asked;
};

// Every broadcast asks the windows lent to the transport that carry the
// marker for their state, until they are taken out or gone.
TEST_F(TransportCommands, TheBroadcastAsksTheLentWindowsForTheirState)
{
    LendingWindow owner;
    ASSERT_TRUE(owner.CreateEx(0, tev::test::PlainWindowClass(), "owner", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr));
    CControlIsPlayPositionDependant<CStatic> time, slider;
    CStatic unmarked;
    ASSERT_TRUE(time.Create("", WS_CHILD, CRect(0, 0, 40, 10), &owner, 1121));
    ASSERT_TRUE(slider.Create("", WS_CHILD, CRect(0, 10, 40, 20), &owner, 584));
    ASSERT_TRUE(unmarked.Create("", WS_CHILD, CRect(0, 20, 40, 30), &owner, 7));
    // The first window is lent twice and one without the marker is lent too; neither may add an
    // entry to the list.
    for (CWnd* w : std::initializer_list<CWnd*>{&time, &slider, &unmarked, &time})
        AddPlayPositionWindow(w->GetSafeHwnd());
    EXPECT_EQ(GetPlayPositionWindows(), (std::vector<CWnd*>{&time, &slider})) << "once each, the marked only";
    BroadcastPlayPosition(project, 1000, false);
    EXPECT_EQ(owner.asked, (std::vector<UINT>{1121, 584}));
    owner.asked.clear();
    // One window is taken out and the other destroyed while still lent. Both ways must end the
    // requests, as a pointer to a destroyed window could not be asked.
    RemovePlayPositionWindow(time.GetSafeHwnd());
    slider.DestroyWindow();
    BroadcastPlayPosition(project, 2000, false);
    EXPECT_TRUE(owner.asked.empty());
    EXPECT_TRUE(GetPlayPositionWindows().empty()) << "a window gone is dropped";
    RemovePlayPositionWindow(unmarked.GetSafeHwnd());
    owner.DestroyWindow();
}

struct KeyWindow : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Notes the keys that are dispatched to the window. Those removed from the queue without
        // being handled never get here.
        if (message == WM_KEYDOWN)
            handled.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> handled;
};

// A K among the waiting keys halts the shuttle and takes them all; other
// keys are handled again in their order.
TEST_F(TransportCommands, AHaltKeyWaitingInTheQueueHaltsTheShuttle)
{
    KeyWindow frame;
    ASSERT_TRUE(frame.CreateEx(0, tev::test::PlainWindowClass(), "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    static HWND main = nullptr;
    // The lambda captures nothing, so the handle is static. The service entry is cleared again
    // before the window is destroyed.
    main = frame.GetSafeHwnd();
    GetMainFrameServices().GetMainFrameHwnd = [] { return main; };
    std::vector<WPARAM>& handled = frame.handled;
    // Posted and not sent, so the keys wait in the queue, where KeyboardHaltPending looks for
    // them.
    PostMessage(main, WM_KEYDOWN, 'A', 0);
    PostMessage(main, WM_KEYDOWN, 'B', 0);
    EXPECT_EQ(KeyboardHaltPending(), 0);
    EXPECT_EQ(handled, (std::vector<WPARAM>{'A', 'B'}));

    // No shuttle runs here, only the engine, so the halt has to stop playback itself.
    ASSERT_EQ(TransportPlay(project), 1);
    PostMessage(main, WM_KEYDOWN, 'A', 0);
    PostMessage(main, WM_KEYDOWN, 'K', 0);
    handled.clear();
    EXPECT_EQ(KeyboardHaltPending(), 1);
    EXPECT_TRUE(handled.empty()) << "the other keys go with the halt";
    EXPECT_FALSE(IsPlaying(nullptr, 0)) << "the halt stops the engine when no shuttle runs";
    MSG left{};
    // Nothing may remain in the queue, or the A would be handled after the halt.
    EXPECT_FALSE(PeekMessage(&left, main, WM_KEYDOWN, 0x108, PM_REMOVE));

    // Pressed against a running keyboard shuttle, a waiting K halts it.
    static ProjektInfo* current = nullptr;
    current = project;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    KeyboardShuttleForward(false, true);
    KeyboardShuttleForward(false, true);
    ASSERT_TRUE(IsKeyboardShuttleRunning());
    ASSERT_EQ(GetKeyboardShuttleSpeed(), 2);
    PostMessage(main, WM_KEYDOWN, 'K', 0);
    // The shuttle command looks at the waiting keys before it changes the speed, so the K wins
    // over halving 2 to 1.
    KeyboardShuttleBackward(false, true);
    EXPECT_FALSE(IsKeyboardShuttleRunning()) << "halted, not slowed to 1";
    KeyboardShuttleHalt();
    GetMainFrameServices().GetCurrentProject = nullptr;
    GetMainFrameServices().GetMainFrameHwnd = nullptr;
    frame.DestroyWindow();
}

} // namespace

namespace {

// The main frame stand-in: counts the key messages handed to it.
class CKeyCountingWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN)
            keys.push_back(static_cast<int>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> keys;
};

class CHaltTestApp : public CWinApp {
public:
    CHaltTestApp() : CWinApp("tev4 trasporto") {}
};

TEST(KeyboardShuttle, AWaitingKHaltsAndDropsTheOtherKeys)
{
    CHaltTestApp app;
    CKeyCountingWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // This test has no fixture and fills no service entry; the window is made known through the
    // application object alone.
    app.m_pMainWnd = &main;
    main.PostMessage(WM_KEYDOWN, 'A', 0);
    main.PostMessage(WM_KEYDOWN, 'B', 0);
    // Without a K the waiting keys are not lost: they are dispatched, and the answer is that no
    // halt is pending.
    EXPECT_FALSE(KeyboardHaltPending());
    EXPECT_EQ(main.keys, (std::vector<int>{'A', 'B'})) << "handled again in their order";
    main.keys.clear();
    main.PostMessage(WM_KEYDOWN, 'A', 0);
    main.PostMessage(WM_KEYDOWN, 'K', 0);
    // The K was posted behind the A, so the whole queue is searched and not just its first key.
    EXPECT_TRUE(KeyboardHaltPending());
    MSG left{};
    EXPECT_FALSE(::PeekMessage(&left, main.GetSafeHwnd(), WM_KEYDOWN, 0x108, PM_REMOVE));
    EXPECT_TRUE(main.keys.empty());
    // Cleared first, so the application does not point to a window that is being destroyed.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

} // namespace
