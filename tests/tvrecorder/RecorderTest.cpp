// The recorder window on the simulated converter and the stepped clocks,
// under a main frame of its own: entering and leaving recorder mode, the
// live picture of the device in the recorder's preview monitor, the video
// settings of new projects the recorder keeps and gives back, and when
// leaving closes the program.
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/EPGOverView.h"
#include "tvrecorder/EPGRecordDialogs.h"
#include "tvrecorder/EPGSearchDlg.h"
#include "tvrecorder/EpgExtendedInfoDlg.h"
#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/MixerVolumeDlg.h"
#include "tvrecorder/VCRStartScreens.h"
#include "tvrecorder/VideoRecorderChannelList.h"
#include "tvrecorder/ProgrammeGuideData.h"
#include "tvrecorder/RemoteControlResources.h"
#include "tvrecorder/CommercialAnalysis.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/MediaCentreHelpers.h"
#include "tvrecorder/RecordNameDialog.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/RecorderWindows.h"
#include "tvrecorder/RecorderStatusTexts.h"
#include "tvrecorder/TrayServer.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "ResourceIds.h"

#include "tests/support/ArrangementBuilder.h"
#include "tests/support/RecorderFixture.h"
#include "tests/support/DvbSectionBuilder.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/RectCompare.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/TsTuner.h"
#include "tests/support/TsTunerScan.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "audio/PlayUnits.h"
#include "audio/MixerChannel.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "audio/TvCaptureServices.h"
#include "model/ModelServices.h"
#include "shell/SaveSampleBase.h"
#include "audio/ShellServices.h"
#include "audio/RequesterServices.h"
#include "shell/AutoShutdown.h"
#include "export/ModuleHost.h"
#include "export/MpegMuxExport.h"
#include "import/LiveStreamInput.h"
#include "monitor/VideoModeBase.h"
#include "platform/dshow/VideoRenderer.h"
#include "platform/mfc/WinApp.h"
#include "listeners/DiscServices.h"
#include "listeners/MixerServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/VideoServices.h"
#include "platform/dshow/MediaTypes.h"
#include "mainframe/MainFrame.h"
#include "platform/dshow/TsTuner.h"
#include "platform/media/AudioOutput.h"
#include "tvcapture/UsageMinutes.h"
#include "tvcapture/BDACaptureCtrl.h"
#include "tvcapture/DirectShowController.h"
#include "tvrecorder/VCRChannelList.h"
#include "tvrecorder/VCRStatusBar.h"
#include "video/ReaderFrames.h"
#include "shell/UsageCounters.h"
#include "model/Undo.h"
#include "platform/user/Compositor.h"

#include "capture/RecordItem.h"
#include "core/File.h"
#include "model/ObjectNumbers.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "core/SpecialFolders.h"
#include "monitor/DShowVideoMode.h"
#include "monitor/VideoModeOwner.h"
#include "model/Markers.h"
#include "video/SourceFrames.h"
#include "projectfiles/DerivedFileNames.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/profile/Profile.h"
#include "platform/user/Menu.h"
#include "platform/win32/Time.h"
#include "shell/WorkFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

using namespace tev::test;

namespace {

// The base of the analog and digital recorder tests. It sets a wall clock moved by hand, makes the
// list of scheduled recordings and answers the name dialog that follows a manual recording. A test
// opens the recorder, sends it commands, lets time pass with StepMs and then looks at its state,
// its projects and the files on disk.
class RecorderTest : public RecorderFixture {
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        UseRecordFolder();
        // 3 March 2024, 20:15:07 UTC.
        std::tm start{};
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024. File names
        // such as 03-03-2024_20ore15-07 and the start times of entries in later tests are worked
        // out from this moment.
        start.tm_year = 124, start.tm_mon = 2, start.tm_mday = 3;
        start.tm_hour = 20, start.tm_min = 15, start.tm_sec = 7;
        UseManualWallClock(int64_t(timegm(&start)));
        CreateScheduledRecordings(); // the program makes the list at start-up
        // Each finished manual recording asks for its name: the recording keeps the name of its file.
        std::deque<DialogSteps::Step> keepNames;
        // One prepared answer serves one dialog, so a test can end up to sixteen manual recordings
        // before the prepared answers run out.
        for (int i = 0; i < 16; ++i)
            keepNames.push_back([](HWND dialog) {
                // The dialog proposes the file's name with an underscore in front, as in
                // "_03-03-2024_20ore15-07". Taking that one character off leaves the project with
                // the same stem as its recording, which many tests rely on when they look for the
                // file.
                std::string name = DlgItemText(dialog, IDC_VIDREC_RECORD_NAME);
                if (!name.empty() && name[0] == '_')
                    name.erase(0, 1);
                SetDlgItemText(dialog, IDC_VIDREC_RECORD_NAME, name.c_str());
                // OK is posted and not sent, so the step has returned before the dialog handles
                // the button and closes.
                PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        // The answers stay armed for the whole test. A test that wants to act in the name dialog
        // itself has to reset this member first, or two sets of steps would wait for the same
        // title.
        recordNames = std::make_unique<DialogSteps>("Cambia nome file", std::move(keepNames));
    }
    void TearDown() override
    {
        recordNames.reset();
        RecorderFixture::TearDown();
    }
    // The clocks on by frames of 40 ms (the graph clock moves the user and
    // wall clocks with it), the window timers run once the threads pausing
    // on the clock have done what its new time asks.
    void StepMs(int64_t ms)
    {
        // Time passes in whole frames, so a wait is rounded up to the next 40 ms: StepMs(100)
        // moves the clocks by 120 ms and StepMs(0) by nothing.
        for (int64_t done = 0; done < ms; done += 40) {
            devices.AdvanceMs(40);
            // The order matters: the clock moves, the threads sleeping on it finish what the new
            // time asks of them, and then the window messages run. Pumping earlier would let a
            // timer handler see a device that has not yet reached the new time.
            EXPECT_TRUE(WaitUntil(UserClockWaitersSettled)) << "a thread on the clock did not come back to its pause";
            PumpWindowMessages();
        }
    }
    // Steps (at most 200 s) until a recording has started and stopped: the wall clock at either.
    std::pair<int64_t, int64_t> StepThroughRecording(CRecorder* recorder)
    {
        // Zero stands for "not seen yet", so a recording that does not start or does not stop
        // within the 200 seconds comes back as 0 in its place and fails the caller's comparison.
        int64_t startedAt = 0, stoppedAt = 0;
        for (int step = 0; step < 200 * 25 && !stoppedAt; ++step) {
            StepMs(40);
            // The wall clock counts whole seconds while the loop looks every 40 ms. A start or
            // stop is thus reported as the second in which its tick fell, which lets callers
            // compare with values such as start - 2 exactly.
            const int64_t now = GetWallClockSeconds();
            if (!startedAt && recorder->IsRecordingActive())
                startedAt = now;
            if (startedAt && !stoppedAt && !recorder->IsRecordingActive())
                stoppedAt = now;
        }
        return {startedAt, stoppedAt};
    }
    std::vector<std::string> BoxTexts() const
    {
        // The texts of the plain message boxes so far, in the order they came. Tests also print
        // them when a recording did not start, since the recorder gives its reason in a box.
        std::vector<std::string> texts;
        for (const UiEvent& event : sink.Events(UiEventKind::Box))
            texts.push_back(event.text);
        return texts;
    }
    static CHANNEL_LIST_ENTRY* AddAnalogChannel(CChannelListStore& store, int number, const char* name)
    {
        // Channels hang below the entry of the device that is open. Without such an entry there is
        // nothing to hang one on, and the caller gets null.
        CHANNEL_LIST_ENTRY* device = store.GetCurrentDevice();
        if (!device)
            return nullptr;
        // From here on the code works with the pointer AddEntry returns, the entry as the store
        // holds it, and no longer with the one built here.
        auto channel = std::make_unique<CHANNEL_LIST_ENTRY>();
        channel->type = CHANNEL_ENTRY_CHANNEL;
        channel->number = number;
        SetChannelEntryName(*channel, name);
        CHANNEL_LIST_ENTRY* held = store.AddEntry(channel, device, false);
        // Without a neighbour given, the channel is linked behind the children the device already
        // has. The list the programme details offer shows this order: the inputs first, then the
        // channels as they were added.
        store.LinkChild(device, nullptr, held);
        return held;
    }
    // The recorder on the synthetic device, tuned to a channel of its own
    // (a recording needs a chosen channel).
    CRecorder* OpenOnAChannel()
    {
        // The services go in before the recorder opens because the controller tunes through them
        // and for a recorder window. The channel is selected at once, as a recording without a
        // chosen channel is refused.
        InstallRecorderServices();
        SwitchToRecorderMode();
        CRecorder* recorder = GetRecorderWindow();
        CHANNEL_LIST_ENTRY* channel = recorder ? AddAnalogChannel(recorder->ChannelStore(), 5, "Canale 5") : nullptr;
        EXPECT_TRUE(channel);
        EXPECT_EQ(recorder->ChannelStore().SelectChannel(channel, true), S_OK);
        return recorder;
    }
    // The messages the recorder posted to itself (its leave request among them).
    static void RunRecorderMessages(HWND recorder)
    {
        // Dispatches what waits for this one window until its queue is empty. The window may be
        // destroyed on the way, which is why the caller hands over a handle it took beforehand and
        // not the recorder object.
        MSG message;
        while (::PeekMessage(&message, recorder, 0, 0, PM_REMOVE))
            ::DispatchMessage(&message);
    }

    // Answers the name dialogs; it exists from SetUp until TearDown, or until a test resets it to
    // play the dialog itself.
    std::unique_ptr<DialogSteps> recordNames;
};

// Reads the "key=value" lines the Python helpers print. The first equals sign divides, so "a=b=c"
// gives the value "b=c"; lines without one are passed over, and of two lines with the same key the
// later one counts.
std::map<std::string, std::string> ScriptValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

TEST_F(RecorderTest, TheSwitchMakesOneRecorderThatGoesLiveOnTheDeviceAndLeavingEndsIt)
{
    // This test calls the switch without installing the recorder services or choosing a channel:
    // going live on the device needs neither.
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(IsRecorderMode());
    EXPECT_EQ(GetVideoMonitor(), recorder) << "the recorder is the program's monitor";
    SwitchToRecorderMode();
    EXPECT_EQ(GetRecorderWindow(), recorder) << "a second switch makes no second recorder";
    // None of the start bits is set, so the program counts as an editor that was already open. The
    // last check of this test depends on it: leaving must then not ask the main frame to close.
    EXPECT_EQ(SampleBase->sb_Flags & RECORDER_START_MASK, 0u) << "entered from the editor, not started for it";
    // LoadIcon hands out one shared handle for the same resource, so comparing handles is enough
    // to tell which icon a window has.
    const LRESULT icon = LRESULT(::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_VCR_RECORDER)));
    ASSERT_NE(icon, 0);
    for (HWND window : {recorder->GetSafeHwnd(), main->GetSafeHwnd()})
        for (WPARAM size : {ICON_BIG, ICON_SMALL})
            EXPECT_EQ(::SendMessage(window, WM_GETICON, size, 0), icon) << "the recorder's icon, size " << size;
    // Of the pages 0 to 5 only 1 and 2 count as the media centre, and only while the recorder is
    // open: page 1 is asked again after it has gone and then gives false.
    for (int32_t page = 0; page <= 5; ++page) {
        SaveSampleBase.VidRecMCStartMode = page;
        EXPECT_EQ(IsMediaCenterStartMode(), page == 1 || page == 2) << "media-centre page " << page;
    }
    SaveSampleBase.VidRecMCStartMode = 0;

    EXPECT_EQ(State(), VRS_LIVE);
    ASSERT_NE(recorder->Controller(), nullptr);
    EXPECT_EQ(recorder->IsPreviewRunning(), 1);
    CRecorderPreviewMonitor* monitor = recorder->GetRecorderPreviewMonitor();
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(monitor->GetSafeHwnd(), nullptr);
    EXPECT_EQ(::GetParent(monitor->GetSafeHwnd()), recorder->GetSafeHwnd());
    // The two clip styles keep the recorder from painting over its picture child, and the child
    // from painting over the windows beside it.
    EXPECT_NE(monitor->GetStyle() & WS_CLIPSIBLINGS, 0u);
    EXPECT_NE(recorder->GetStyle() & WS_CLIPCHILDREN, 0u);
    // The picture follows the window's size.
    RECT before{}, after{};
    ::GetClientRect(monitor->GetSafeHwnd(), &before);
    ::SetWindowPos(recorder->GetSafeHwnd(), nullptr, 0, 0, 900, 760, SWP_NOMOVE | SWP_NOZORDER);
    ::GetClientRect(monitor->GetSafeHwnd(), &after);
    // The two widths have to differ first. Otherwise the comparison with the picture rectangle
    // below could hold although the monitor had not followed the new size at all.
    EXPECT_NE(after.right, before.right);
    RECT picture{};
    recorder->GetPictureRect(&picture);
    EXPECT_EQ(after.right, picture.right - picture.left);
    EXPECT_EQ(monitor->GetActiveVideoOutput(), recorder->Controller()->PreviewRenderer())
        << "live, the picture is the capture graph's";
    EXPECT_NE(monitor->GetActiveVideoOutput(), nullptr);
    EXPECT_EQ(CGraphics::GetSkinName(), std::string("VIDEO_MONITOR"));
    // Set here so that leaving has something to undo; the value has to be 0 again once the
    // recorder is gone.
    SaveSampleBase.VidRecStretchFlags = 2;

    // The close command merely posts a request to leave, so the recorder is still there when
    // SendMessage returns. The request runs in RunRecorderMessages, when no handler of the window
    // is active any more.
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_CLOSE);
    EXPECT_TRUE(IsRecorderMode()) << "the window goes only once its own message has ended";
    RunRecorderMessages(recorder->GetSafeHwnd());
    EXPECT_FALSE(IsRecorderMode());
    EXPECT_EQ(State(), VRS_STOPPED);
    const LRESULT programIcon = LRESULT(::LoadIcon(nullptr, MAKEINTRESOURCE(101)));
    ASSERT_NE(programIcon, 0);
    // The main frame wore the recorder's icon as well, so both sizes have to be given back to it.
    for (WPARAM size : {ICON_BIG, ICON_SMALL})
        EXPECT_EQ(::SendMessage(main->GetSafeHwnd(), WM_GETICON, size, 0), programIcon)
            << "the program's icon is back, size " << size;
    EXPECT_EQ(SaveSampleBase.VidRecStretchFlags, 0) << "the widened picture goes with the recorder";
    SaveSampleBase.VidRecMCStartMode = 1;
    EXPECT_FALSE(IsMediaCenterStartMode()) << "only in recorder mode";
    SaveSampleBase.VidRecMCStartMode = 0;
    MSG close;
    EXPECT_FALSE(::PeekMessage(&close, main->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE))
        << "entered from the editor, the program stays";
}

// The new-project settings the recorder overrides, as one row.
using VideoSettings =
    std::tuple<int32_t, int32_t, double, double, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;
// Puts the ten settings into one tuple so that the state before and after the recorder can be
// compared at once. The two doubles are compared exactly, which holds because they are kept and
// put back without any calculation.
VideoSettings CurrentVideoSettings()
{
    return {SampleBase->sb_NewProjektRes[0],      SampleBase->sb_NewProjektRes[1],
            SampleBase->sb_NewProjektFrameRate,   SampleBase->sb_NewProjektAspectRatio,
            SaveSampleBase.RealtimePrecision,     SaveSampleBase.DDrawStretchForMaximized,
            SaveSampleBase.AntiCroppingShowFrame, SaveSampleBase.VideoMonitorMaximized,
            SaveSampleBase.VideoOptimizationMode, SaveSampleBase.KeepAspRatioForVideoMonitor};
}

// "Sempre in primo piano" keeps the main window above the others while its
// button is pressed; the help button opens the recorder's help page; a double
// click on the notification icon fetches the window, a plain click does not.
TEST_F(RecorderTest, TheWindowCommandsTopmostHelpAndTheNotificationIconsDoubleClick)
{
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_TRUE(recorder);
    const HWND frame = ::GetParent(recorder->GetSafeHwnd());
    ASSERT_TRUE(frame);
    const auto topmost = [frame] { return (::GetWindowLong(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    recorder->CheckDlgButton(int(ID_RECORDER_TOPMOST), BST_UNCHECKED);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_TOPMOST);
    EXPECT_EQ(recorder->IsDlgButtonChecked(int(ID_RECORDER_TOPMOST)), UINT(BST_CHECKED));
    EXPECT_FALSE(topmost());
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_TOPMOST);
    EXPECT_EQ(recorder->IsDlgButtonChecked(int(ID_RECORDER_TOPMOST)), UINT(BST_UNCHECKED));
    EXPECT_TRUE(topmost());
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_TOPMOST);
    EXPECT_FALSE(topmost());

    // The service slot takes a plain function, so the lambda cannot capture and writes to a static
    // list. A static outlives the test, hence the clearing before its use.
    static std::vector<uint32_t> topics;
    topics.clear();
    GetShellServices().ShowHelpTopic = [](uint32_t topic) { topics.push_back(topic); };
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_HELP);
    // The slot is emptied again, so that no later test reaches this lambda.
    GetShellServices().ShowHelpTopic = nullptr;
    EXPECT_EQ(topics, std::vector<uint32_t>{135226});

    // A window of its own takes the foreground, so that it can be seen whether the notification
    // icon brings the recorder back. Without it the recorder's window might be in front already.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "STATIC", "altra", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0));
    ::SetForegroundWindow(other.GetSafeHwnd());
    ASSERT_EQ(::GetForegroundWindow(), other.GetSafeHwnd());
    // The notification message carries the mouse message in its lParam. The single click is sent
    // first and must leave the other window in front; the double click then has to change that.
    recorder->SendMessage(WM_RECORDER_ICON_NOTIFY, 0, WM_LBUTTONUP);
    EXPECT_EQ(::GetForegroundWindow(), other.GetSafeHwnd());
    recorder->SendMessage(WM_RECORDER_ICON_NOTIFY, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(::GetForegroundWindow(), ::GetAncestor(recorder->GetSafeHwnd(), GA_ROOT));
    other.DestroyWindow();
}

TEST_F(RecorderTest, ChannelUpWithoutChannelsOpensTheChannelListAndTheRecordersMessageClosesIt)
{
    InstallRecorderServices(); // the store opens its window over the recorder window
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(State(), VRS_LIVE);
    // The converter's inputs are channels to step through: without them there are none.
    CChannelListStore& store = recorder->ChannelStore();
    // Checked before the removal, because it shows that the converter's inputs alone already make
    // the list non-empty. Without removing them the key would step through them and not open the
    // list.
    ASSERT_FALSE(store.IsChannelListEmpty(true, false));
    store.RemoveDeviceChannels(store.GetCurrentDeviceObject());
    ASSERT_TRUE(store.IsChannelListEmpty(true, false));
    // Page Down is the key for the next channel. With no channel to go to, the store opens its
    // channel list over the recorder.
    SendMessage(recorder->GetSafeHwnd(), WM_KEYDOWN, VK_NEXT, 0);
    IChannelListWindow* window = recorder->ChannelStore().Dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible());
    // The store hands out an interface. The window behind it is needed for its handle, with which
    // the test checks that it is a child of the recorder.
    auto* list = dynamic_cast<CVCRChannelList*>(window);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(::GetParent(list->GetSafeHwnd()), recorder->GetSafeHwnd());
    // Asked again, the open window only comes to the top.
    SendMessage(recorder->GetSafeHwnd(), WM_RECORDER_CHANNEL_LIST, 0, 0);
    EXPECT_EQ(recorder->ChannelStore().Dialog(), window);
    // The lParam of the message chooses: 0 opens the list or raises the open one, 1 closes it,
    // after which the store holds no dialog any more.
    SendMessage(recorder->GetSafeHwnd(), WM_RECORDER_CHANNEL_LIST, 0, 1);
    EXPECT_EQ(recorder->ChannelStore().Dialog(), nullptr);
}

TEST_F(RecorderTest, NewProjectsTakeTheRecordersPictureWhileItLivesAndTheirOwnAfterwards)
{
    struct Case {
        bool ntsc;
        int32_t height;
        double frameRate;
        int32_t precision;
    };
    // The preview is rebuilt whenever the precision changes, and only then.
    static std::vector<int32_t> s_refreshes;
    const auto keptRefresh = GetVideoServices().ForEachVIPRefreshVideo;
    GetVideoServices().ForEachVIPRefreshVideo = [](int32_t precision, uint32_t selection, const GUID& subtype) {
        EXPECT_EQ(selection, ~0u);
        EXPECT_TRUE(IsEqualGUID(subtype, MEDIASUBTYPE_RGB24));
        s_refreshes.push_back(precision);
        return 0;
    };
    // In the first case the stored precision differs from the recorder's, so entering and leaving
    // rebuild the preview once each. In the second it is the same already and no rebuild may
    // happen.
    for (const Case c : {Case{false, 576, 25.0, 2}, Case{true, 480, 30000.0 / 1001.0, RECORDER_REALTIME_PRECISION}}) {
        SCOPED_TRACE(c.ntsc ? "NTSC" : "PAL");
        static bool s_ntsc;
        // The country is asked through a plain function pointer, so the lambda reads it from a
        // static that is set anew for each case.
        s_ntsc = c.ntsc;
        GetTvCaptureServices().IsNTSCCountry = [] { return s_ntsc; };
        // These values all differ from the ones the recorder sets (720 wide, 4:3, 25 or about
        // 29.97 frames a second), so a setting it failed to take over would be noticed.
        SampleBase->sb_NewProjektRes[0] = 1920, SampleBase->sb_NewProjektRes[1] = 1080;
        SampleBase->sb_NewProjektFrameRate = 50.0, SampleBase->sb_NewProjektAspectRatio = 16.0 / 9.0;
        SaveSampleBase.RealtimePrecision = c.precision, SaveSampleBase.DDrawStretchForMaximized = 0;
        s_refreshes.clear();
        SaveSampleBase.AntiCroppingShowFrame = 1;
        SaveSampleBase.VideoMonitorMaximized = 1, SaveSampleBase.VideoOptimizationMode = 3;
        SaveSampleBase.KeepAspRatioForVideoMonitor = 1;
        const VideoSettings before = CurrentVideoSettings();

        SwitchToRecorderMode();
        ASSERT_TRUE(IsRecorderMode());
        EXPECT_EQ(SampleBase->sb_NewProjektRes[0], 720);
        EXPECT_EQ(SampleBase->sb_NewProjektRes[1], c.height);
        EXPECT_DOUBLE_EQ(SampleBase->sb_NewProjektFrameRate, c.frameRate);
        EXPECT_DOUBLE_EQ(SampleBase->sb_NewProjektAspectRatio, 4.0 / 3.0);
        EXPECT_EQ(SaveSampleBase.RealtimePrecision, RECORDER_REALTIME_PRECISION);
        EXPECT_EQ(SaveSampleBase.DDrawStretchForMaximized, 1);
        EXPECT_EQ(SaveSampleBase.AntiCroppingShowFrame, 0);
        // Settings the user may change in the recorder come back too.
        SaveSampleBase.VideoOptimizationMode = 5, SaveSampleBase.VideoMonitorMaximized = 0;

        // The requests up to this point are copied, which lets the checks below tell the rebuild
        // of entering from the one of leaving.
        const std::vector<int32_t> entered = s_refreshes;

        LeaveRecorderMode(false);
        EXPECT_FALSE(IsRecorderMode());
        EXPECT_EQ(CurrentVideoSettings(), before);
        if (c.precision == RECORDER_REALTIME_PRECISION) {
            EXPECT_TRUE(s_refreshes.empty());
        } else {
            EXPECT_EQ(entered, std::vector<int32_t>{RECORDER_REALTIME_PRECISION});
            // One rebuild with the recorder's precision on entry and one with the user's own on
            // leaving, in this order.
            EXPECT_EQ(s_refreshes, (std::vector<int32_t>{RECORDER_REALTIME_PRECISION, c.precision}));
        }
    }
    GetVideoServices().ForEachVIPRefreshVideo = keptRefresh;
}

TEST_F(RecorderTest, LeavingClosesAProgramStartedForTheRecorderUnlessItStillProcessesItsRecordings)
{
    struct Case {
        uint32_t startBits;
        int32_t captureOptions;
        uint32_t recorderFlags;
        bool closes;
    };
    // The rule behind the rows: with neither start bit set the program is always said to close.
    // With the recorder bit it closes too, unless one of the capture options 0x08, 0x10 or 0x20 is
    // set or the recording is to be burnt; 0x02, 0x04 and commercial detection do not hold it.
    const Case cases[] = {
        {0, 0, 0, true},
        {0, 0x20, VRF_BURN_AFTER_RECORD, true},
        {SB_FLAG_STARTED_FOR_RECORDER, 0, 0, true},
        {SB_FLAG_STARTED_FOR_MEDIA_CENTER, 0, 0, true},
        {SB_FLAG_STARTED_FOR_RECORDER, 0x08, 0, false},
        {SB_FLAG_STARTED_FOR_RECORDER, 0x10, 0, false},
        {SB_FLAG_STARTED_FOR_RECORDER, 0x20, 0, false},
        {SB_FLAG_STARTED_FOR_RECORDER, 0x02 | 0x04, 0, true},
        {SB_FLAG_STARTED_FOR_RECORDER, 0, VRF_BURN_AFTER_RECORD, false},
        {SB_FLAG_STARTED_FOR_RECORDER, 0, VRF_DETECT_COMMERCIALS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startBits << " " << c.captureOptions << " " << c.recorderFlags);
        SampleBase->sb_Flags = c.startBits;
        SaveSampleBase.CaptureOptionFlags = c.captureOptions;
        SaveSampleBase.VidRecFlags = int32_t(c.recorderFlags);
        EXPECT_EQ(LeavingClosesProgram(true), c.closes);
        // The argument says whether a close was asked for. When it was not, the answer is no for
        // each of the rows.
        EXPECT_FALSE(LeavingClosesProgram(false)) << "the close request is the caller's";
    }
    SaveSampleBase.CaptureOptionFlags = 0;
    // Past the first start: without channels it would open the wizard.
    SaveSampleBase.VidRecFlags = int32_t(VRF_DEFAULT | VRF_FIRST_START_DONE);

    // Started for the recorder, closing its window closes the program's main frame.
    SampleBase->sb_Flags = SB_FLAG_STARTED_FOR_RECORDER;
    SwitchToRecorderMode();
    ASSERT_TRUE(IsRecorderMode());
    // The handle is taken before the command, because the recorder object may no longer exist once
    // its messages have run.
    const HWND recorder = GetRecorderWindow()->GetSafeHwnd();
    GetRecorderWindow()->SendMessage(WM_COMMAND, ID_RECORDER_CLOSE_MC);
    RunRecorderMessages(recorder);
    EXPECT_FALSE(IsRecorderMode());
    MSG close;
    // The close arrives as a posted message. It is taken out of the queue here and so does not
    // reach the main frame the test still uses.
    EXPECT_TRUE(::PeekMessage(&close, main->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE))
        << "the main frame is asked to close";
}

// An analog channel has neither a multiplexer's buffer nor a live
// picture project: the status window says so in their fields, and its
// " + " has no picture to move.
TEST_F(RecorderTest, TheStatusWindowOfAnAnalogChannelShowsNoBufferAndNoLivePicture)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    CVideoRecorderINFO* info = ShowRecorderInfoWindow();
    ASSERT_TRUE(info);
    StepMs(300);
    char text[64] = {};
    // These fields belong to the multiplexer's buffer, the next group to the live picture's
    // project. Two different fillers keep "there is no buffer" apart from "there is no picture".
    for (int id : {4974, 4976, 4977, 4978, 4980, 4981}) {
        ::GetDlgItemText(info->GetSafeHwnd(), id, text, int(sizeof text));
        EXPECT_STREQ(text, "no IZQ") << id;
    }
    for (int id : {4965, 4966, 4967, 4970, 4982}) {
        ::GetDlgItemText(info->GetSafeHwnd(), id, text, int(sizeof text));
        EXPECT_STREQ(text, " -- ") << id;
    }
    ::GetDlgItemText(info->GetSafeHwnd(), 4963, text, int(sizeof text));
    EXPECT_STREQ(text, " -- ") << "the capture's column";
    ::SendMessage(info->GetSafeHwnd(), WM_COMMAND, IDC_RECINFO_PLUS, 0);
    // Without a live picture the button has nothing to move, so the correction must still be 0 and
    // not count the press.
    EXPECT_EQ(recorder->InfoWindowCorrection(), 0);
    // A timeshift shows the recording it plays.
    recorder->StartRecording(true);
    StepMs(1000);
    // The project of the file being written exists only some time after the start of a timeshift;
    // until then the fields have nothing to show.
    ASSERT_NE(recorder->RecordVIP(), nullptr);
    StepMs(300);
    ::GetDlgItemText(info->GetSafeHwnd(), 4970, text, int(sizeof text));
    // The field shows the time units per second of the project, framed by a blank and "Hz". The
    // expected text is built from the project itself and so holds for whatever rate it was given.
    EXPECT_EQ(text, " " + std::to_string(recorder->RecordVIP()->pi_Periods) + " Hz");
    ::GetDlgItemText(info->GetSafeHwnd(), 4965, text, int(sizeof text));
    EXPECT_STRNE(text, " -- ");
    recorder->StartRecording(true);
    info->DestroyWindow();
}

TEST_F(RecorderTest, ThePreviewMonitorShowsTheCaptureOutputLiveAndRecordingAndOwnsItsModeOtherwise)
{
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    CRecorderPreviewMonitor* monitor = recorder->GetRecorderPreviewMonitor();
    IUnknown* capture = recorder->Controller()->PreviewRenderer();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(monitor->GetVideoOutputInterface(nullptr), E_POINTER);
    // The state variable is written directly, so no change of state runs and nothing is started or
    // stopped. What is tested is only how the monitor answers in each state.
    for (int32_t state = VRS_STOPPED; state <= VRS_MEDIACENTER; ++state) {
        SCOPED_TRACE(state);
        SampleBase->sb_nVideoRecorderState = state;
        const bool captured = state == VRS_LIVE || state == VRS_RECORD;
        const bool own = IsOwnPictureState(state);
        // The capture's renderer is the picture in exactly two states. In the others the monitor
        // answers with its own mode where the state allows one, and with nothing where it does
        // not.
        EXPECT_EQ(monitor->GetActiveVideoOutput() == capture, captured);
        if (!captured) {
            EXPECT_EQ(monitor->GetActiveVideoOutput(), own ? monitor->GetOwnVideoOutput() : nullptr);
        }
        if (!own) {
            // In the states where the picture is not the monitor's own it refuses to make or
            // configure a mode. The failure code lets the search for a mode's owner go on to the
            // next one.
            EXPECT_EQ(monitor->CreateVideoMode(VIDEO_MODE_DEFAULT), E_FAIL) << "the owner stack skips it";
            EXPECT_EQ(monitor->ConfigureDevice(), E_FAIL);
        }
        IUnknown* output = nullptr;
        // A successful call hands out a reference, hence the Release below. On failure the pointer
        // has to stay null.
        EXPECT_EQ(monitor->GetVideoOutputInterface(&output), captured ? S_OK : E_FAIL);
        if (output) {
            EXPECT_EQ(output, capture);
            output->Release();
        }
    }
    // The mode is given up only in the states that own it.
    for (int32_t state = VRS_STOPPED; state <= VRS_MEDIACENTER; ++state) {
        SCOPED_TRACE(state);
        SampleBase->sb_nVideoRecorderState = VRS_PLAYBACK;
        // The mode is made while the state is playback, where the monitor may own one, and the
        // state under test is set only afterwards. Doing it the other way round would fail in the
        // states that refuse a mode.
        if (!monitor->GetOwnVideoOutput()) {
            ASSERT_EQ(monitor->SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false), S_OK);
        }
        SampleBase->sb_nVideoRecorderState = state;
        const bool own = IsOwnPictureState(state);
        EXPECT_EQ(monitor->ReleaseVideoMode(), own ? S_OK : E_FAIL);
        // A refused release must leave the mode in place, and a successful one must remove it; the
        // next round makes a new one if it is missing.
        EXPECT_EQ(monitor->GetOwnVideoOutput() == nullptr, own);
    }
    SampleBase->sb_nVideoRecorderState = VRS_PLAYBACK;
    EXPECT_EQ(monitor->ReleaseVideoMode(), S_OK);
    SampleBase->sb_nVideoRecorderState = VRS_LIVE;
    // The answer 1 tells that the start message was dealt with, while the next line makes sure
    // that no mode came of it.
    EXPECT_EQ(monitor->SendMessage(WM_PREVIEW_START_MODE), 1) << "the recorder makes the monitor's mode itself";
    EXPECT_EQ(monitor->GetOwnVideoOutput(), nullptr);

    // A playback stops the device's picture, live brings it back.
    recorder->SetRecorderState(VRS_PLAYBACK);
    EXPECT_EQ(recorder->IsPreviewRunning(), 0);
    recorder->SetRecorderState(VRS_LIVE);
    EXPECT_EQ(recorder->IsPreviewRunning(), 1);
    // The media centre's picture is the monitor's own mode.
    recorder->SetRecorderState(VRS_MEDIACENTER);
    // SetRecorderState has done the real change first. The state is then written over by hand with
    // one that owns its picture, so that a mode can be made without a digital tuner.
    SampleBase->sb_nVideoRecorderState = VRS_RECORD_DIGITAL;
    ASSERT_EQ(monitor->SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false), S_OK);
    ASSERT_NE(monitor->GetOwnVideoOutput(), nullptr);
    EXPECT_EQ(monitor->GetActiveVideoOutput(), monitor->GetOwnVideoOutput());
    IUnknown* own = nullptr;
    EXPECT_EQ(monitor->GetVideoOutputInterface(&own), S_OK);
    if (own)
        own->Release();
}

// A recording's aspect from a tenth to ten goes to the project and to the
// sources of its first track; others, and a project without tracks, change nothing.
TEST_F(RecorderTest, ARecordingsAspectFromATenthToTenGoesToTheProjectAndTheSourcesOfItsFirstTrack)
{
    struct Case {
        double ratio;
        bool taken;
    };
    for (const Case& c :
         {Case{0.09, false}, Case{0.1, true}, Case{16.0 / 9.0, true}, Case{10.0, true}, Case{10.01, false}}) {
        SCOPED_TRACE(c.ratio);
        // The recording has two tracks with one object each, and each object refers to a project
        // of its own as its source. All three start at an aspect of 1.0, so a changed value can
        // only come from the call.
        ArrangementBuilder recording(2), firstSource(1), otherSource(1);
        PlayListEntry* first = recording.Add(0, 0, 100);
        PlayListEntry* other = recording.Add(1, 0, 100);
        first->ple_PI = firstSource.vip;
        other->ple_PI = otherSource.vip;
        recording.vip->pi_AspectRatio = firstSource.vip->pi_AspectRatio = otherSource.vip->pi_AspectRatio = 1.0;
        // The bounds belong to the range: 0.1 and 10.0 are taken, 0.09 and 10.01 leave the 1.0 as
        // it was.
        SetProjectAspectRatio(recording.vip, c.ratio);
        const double expected = c.taken ? c.ratio : 1.0;
        EXPECT_EQ(recording.vip->pi_AspectRatio, expected);
        EXPECT_EQ(firstSource.vip->pi_AspectRatio, expected);
        EXPECT_EQ(otherSource.vip->pi_AspectRatio, 1.0) << "not on the first track";
        // The links are cut before the three builders go at the end of the round, so that the
        // recording does not point at source projects that are already gone.
        first->ple_PI = other->ple_PI = nullptr;
    }
    ArrangementBuilder trackless(0);
    trackless.vip->pi_AspectRatio = 1.0;
    SetProjectAspectRatio(trackless.vip, 1.5);
    EXPECT_EQ(trackless.vip->pi_AspectRatio, 1.0);
    // A null project is accepted and does nothing.
    SetProjectAspectRatio(nullptr, 1.5);

    // Without a reader that states one there is no aspect to give.
    ArrangementBuilder unread(1);
    unread.Add(0, 0, 100);
    // The 2.0 is a mark: as both calls fail, the variable must still hold it afterwards, which
    // shows that a failure does not write to the output.
    double aspect = 2.0;
    EXPECT_FALSE(GetLiveStreamAspectRatio(unread.vip, &aspect));
    EXPECT_FALSE(GetLiveStreamAspectRatio(nullptr, &aspect));
    EXPECT_EQ(aspect, 2.0);
}

// The picture shown is handed out only while no painter holds the monitor's
// mode: a painter that holds its lock, and sends the waiting window thread
// a message meanwhile, is done first.
TEST_F(RecorderTest, ThePreviewMonitorHandsOutItsPictureOnlyBetweenPaints)
{
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    CRecorderPreviewMonitor* monitor = recorder->GetRecorderPreviewMonitor();
    recorder->SetRecorderState(VRS_MEDIACENTER);
    SampleBase->sb_nVideoRecorderState = VRS_RECORD_DIGITAL;
    ASSERT_EQ(monitor->SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false), S_OK);
    // The output is known as an IUnknown but is the video mode itself, so it is cast back to the
    // mode's interface and from there to the base class that gives access to the lock.
    auto* mode = dynamic_cast<CZqVideoModeBase*>(reinterpret_cast<IZqVideoMode*>(monitor->GetOwnVideoOutput()));
    ASSERT_TRUE(mode && mode->ModeLock());
    IZqVideoModeLock* lock = mode->ModeLock();
    SampleBase->sb_nVideoRecorderState = VRS_LIVE; // the device's picture, which the monitor's mode does not guard
    IUnknown* capture = recorder->Controller()->PreviewRenderer();
    ASSERT_NE(capture, nullptr);
    // A window of the test's own thread. Text sent to it from another thread can arrive only when
    // this thread takes in messages, and that makes the window a detector for how the thread
    // waits.
    HWND window = ::CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> askers = {
        {"active output", [&] { EXPECT_EQ(monitor->GetActiveVideoOutput(), capture); }},
        {"output interface", [&] {
             IUnknown* output = nullptr;
             EXPECT_EQ(monitor->GetVideoOutputInterface(&output), S_OK);
             EXPECT_EQ(output, capture);
             if (output)
                 output->Release();
         }}};
    for (const auto& [name, ask] : askers) {
        SCOPED_TRACE(name);
        // The text is emptied for each asker, or the "painted" of the first round would also pass
        // the second.
        SetWindowText(window, "");
        std::atomic<bool> held{false};
        std::thread painter([&] {
            // The painter keeps the lock while its SendMessage waits for the window's thread. If
            // that thread blocked on the lock without serving sent messages, both would wait for
            // each other for ever.
            lock->Lock();
            held = true;
            SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("painted"));
            lock->Unlock();
        });
        // Without this wait the question could be asked before the painter has the lock, and the
        // test would prove nothing.
        while (!held)
            std::this_thread::yield();
        ask();
        char text[16] = {};
        GetWindowText(window, text, sizeof text);
        // The text can have arrived only if the question waited for the lock and served the
        // painter's message meanwhile.
        EXPECT_STREQ(text, "painted") << "asked while the painter held the mode";
        lock->Lock(); // answers the painter when the ask did not wait
        lock->Unlock();
        painter.join();
    }
    DestroyWindow(window);
}

// The monitor's own mode shows a television picture: it takes the mode's
// capture settings, loses the lines the stretch command has just chosen to
// cut (before the ini reaches the disk), and an overlay repaints through
// its first seconds. A mode that does not run
// falls back to the plain one. Asked again, a made mode stays and the
// owners beneath draw their pictures anew.
TEST_F(RecorderTest, TheMonitorsOwnModeTakesTheTelevisionPictureAndFallsBackToThePlainMode)
{
    constexpr int kLeft = 20, kTop = 20;
    // The parent stands above the other windows and has room for two children side by side: the
    // owner beneath covers the columns 0 to 39 and the one above 40 to 79. The colours are looked
    // up in the middle of each, at 20 and 60.
    HWND parent = ::CreateWindowEx(WS_EX_TOPMOST, tev::test::PlainWindowClass(), "beneath", WS_POPUP | WS_VISIBLE,
                                   kLeft, kTop, 80, 30, nullptr, nullptr, nullptr, nullptr);
    CPreviewMonitor beneath;
    // The two neighbours must not make modes of their own, as these could paint into the spots
    // whose colour the test compares.
    beneath.SetStartPolicy(CPreviewMonitor::START_NEVER);
    ASSERT_TRUE(beneath.CreateEx(0, CWnd::AfxRegisterWndClass(0), "beneath", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 30},
                                 CWnd::FromHandle(parent), 1));
    InstallRecorderServices();
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    CRecorderPreviewMonitor* monitor = recorder->GetRecorderPreviewMonitor();
    GetTvRecorderServices().SetRecorderOption(2);
    recorder->SetRecorderState(VRS_PLAYBACK);
    // An owner above the monitor (as a dialog's picture) is not painted over.
    CPreviewMonitor above;
    above.SetStartPolicy(CPreviewMonitor::START_NEVER);
    ASSERT_TRUE(above.CreateEx(0, CWnd::AfxRegisterWndClass(0), "above", WS_CHILD | WS_VISIBLE, RECT{40, 0, 80, 30},
                               CWnd::FromHandle(parent), 2));
    // The first value is the mode asked for, the second the one that has to run. The hardware mode
    // does not run here, so the plain one takes its place; the other two run as asked.
    for (const auto& [asked, runs] : {std::pair{VIDEO_MODE_OVERLAY, VIDEO_MODE_OVERLAY},
                                      {VIDEO_MODE_VFW, VIDEO_MODE_VFW},
                                      {VIDEO_MODE_HARDWARE, VIDEO_MODE_VFW}}) {
        SCOPED_TRACE(asked);
        VideoModeDescription wanted;
        ASSERT_EQ(monitor->GetVideoModeDescription(&wanted, nullptr, asked), S_OK);
        const LONG height = wanted.frameRect.bottom - wanted.frameRect.top;
        ASSERT_GT(height, 0);
        // An eighth of the height goes at the top and an eighth at the bottom. A frame of 576
        // lines would lose 72 at each end and show the 432 in between.
        EXPECT_EQ(wanted.sourceRect.top, wanted.frameRect.top + LONG(height * 0.125));
        EXPECT_EQ(wanted.sourceRect.bottom, wanted.frameRect.bottom - LONG(height * 0.125));
        EXPECT_EQ(wanted.usage, VIDEO_USAGE_CAPTURE);
        EXPECT_EQ((wanted.flags & VMD_REPAINT_AFTER_RUN) != 0, asked == VIDEO_MODE_OVERLAY);

        // The old mode is given up first so that each round makes a new one; a mode that is
        // already there would be kept, as the last part of this test shows.
        monitor->ReleaseVideoMode();
        int32_t running = VIDEO_MODE_NONE;
        monitor->SetVideoModeWithFallback(asked, &running, false);
        EXPECT_EQ(running, runs);
        auto* mode = static_cast<IZqVideoMode*>(monitor->GetOwnVideoOutput());
        ASSERT_NE(mode, nullptr);
        VideoModeDescription made;
        // The mask names the fields to be filled in; those outside it stay as the constructor left
        // them.
        made.mask = VMD_USAGE | VMD_FLAGS;
        ASSERT_EQ(mode->GetDescription(&made), S_OK);
        EXPECT_EQ(made.usage, VIDEO_USAGE_CAPTURE);
        EXPECT_EQ((made.flags & VMD_REPAINT_AFTER_RUN) != 0, runs == VIDEO_MODE_OVERLAY);
    }

    const auto colourAt = [&](int x) { return ComposeScreen().ColorAt(kLeft + x, kTop + 15); };
    // Both neighbours are painted white by hand. If the monitor asks an owner to draw itself anew,
    // its patch turns black, so white and black tell who was asked.
    for (HWND window : {beneath.GetSafeHwnd(), above.GetSafeHwnd()})
        if (HDC dc = ::GetDC(window)) {
            RECT all{0, 0, 40, 30};
            HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
            ::FillRect(dc, &all, white);
            ::DeleteObject(white);
            ::ReleaseDC(window, dc);
        }
    ASSERT_EQ(colourAt(20), RGB(255, 255, 255));
    ASSERT_EQ(colourAt(60), RGB(255, 255, 255));
    IUnknown* made = monitor->GetOwnVideoOutput();
    // Asking for a mode while one exists returns success and keeps the same object. The call still
    // has the effect that the owner beneath paints its picture again.
    EXPECT_EQ(monitor->CreateVideoMode(VIDEO_MODE_DEFAULT), S_OK);
    EXPECT_EQ(monitor->GetOwnVideoOutput(), made) << "the made mode stays";
    EXPECT_EQ(colourAt(20), RGB(0, 0, 0)) << "the owner beneath painted again";
    EXPECT_EQ(colourAt(60), RGB(255, 255, 255)) << "the owner above left as it is";

    // The mode the recorder makes for the explorer's media shows the files whole.
    const int32_t mediaMode = SaveSampleBase.VideoOptimizationModeMRC;
    // The media mode is set for this one call and put back at once. The mode made with it must
    // show the file from its first line on, so no lines are cut, and is marked for playback and
    // not for capture.
    SaveSampleBase.VideoOptimizationModeMRC = VIDEO_MODE_VFW;
    recorder->EnsureRecorderVideoMode();
    SaveSampleBase.VideoOptimizationModeMRC = mediaMode;
    EXPECT_FALSE(recorder->IsSwitchingVideoMode());
    auto* media = static_cast<IZqVideoMode*>(monitor->GetOwnVideoOutput());
    ASSERT_NE(media, nullptr);
    VideoModeDescription whole;
    whole.mask = VMD_SOURCE_RECT | VMD_USAGE;
    ASSERT_EQ(media->GetDescription(&whole), S_OK);
    EXPECT_EQ(whole.usage, VIDEO_USAGE_PLAYBACK);
    EXPECT_EQ(whole.sourceRect.top, 0);
    above.DestroyWindow();
    beneath.DestroyWindow();
    ::DestroyWindow(parent);
}

} // namespace

namespace {

// The longest recordings, a suite of their own: neither half of the
// recorder's tests comes near the time a suite may take on two processors.
class RecorderRecordingTest : public RecorderTest {};

TEST_F(RecorderRecordingTest, TheRecordButtonRecordsAMinuteIntoAMovieProjectBesideItsFileAndPressedAgainStops)
{
    // A setting read straight from the program ini's file.
    WritePrivateProfileString("Video", "BackupMPGHeaderBeforeDP4Patch", "1", app->GetProgramIniPath().c_str());
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    StepMs(400);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_EQ(recorder->IsRecordingActive(), 1) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(State(), VRS_RECORD);
    EXPECT_TRUE(IsRecorderRecording());
    // A minute of recording is the basis of the numbers below: the status text, the count of
    // frames and the length of the project.
    StepMs(60'000);
    ASSERT_TRUE(recorder->StatusBar());
    const std::string load = DlgItemText(recorder->StatusBar()->GetSafeHwnd(), int(IDC_VCR_STATUS_LEFT));
    EXPECT_TRUE(std::regex_match(load, std::regex(R"(CPU: \d{1,3}\.\d% )"))) << "the processor load: " << load;
    // The supervision tick at the minute's end: the time less the 2 s an
    // analog recording's files begin ahead of it, and the size of its file.
    recorder->SendMessage(WM_TIMER, ID_RECORDER_SCHEDULE_TIMER);
    ASSERT_TRUE(recorder->CurrentTake());
    // The sum of the sizes of the files the recording consists of. It is read at the same stepped
    // moment as the status text, so both can be compared without a tolerance.
    int64_t written = 0;
    for (POSITION p = recorder->CurrentTake()->PhysFiles().GetHeadPosition(); p;)
        written += int64_t(std::filesystem::file_size(recorder->CurrentTake()->PhysFiles().GetNext(p)->path));
    ASSERT_GE(written, 1 << 20);
    // Sixty seconds have been stepped and the files begin two seconds ahead of the recording, so
    // the bar shows 58. The fixed text in the next line guards against a mistake in the function
    // that builds the expected one.
    EXPECT_EQ(recorder->StatusBar()->MainText(), RecordedStatusText(58, written));
    EXPECT_EQ(recorder->StatusBar()->MainText().rfind("Registrato: 0h 0min 58sec (", 0), 0u);
    // The free space of the recording's folder, as the file system reports it to another program.
    const std::string freeText = DlgItemText(recorder->StatusBar()->GetSafeHwnd(), int(IDC_VCR_STATUS_RIGHT));
    std::smatch freeMatch;
    ASSERT_TRUE(std::regex_match(freeText, freeMatch, std::regex(R"(Libero: ([\d.]+)MB)"))) << freeText;
    // The free space is measured a second time outside the program, from the blocks open to
    // ordinary users, in whole megabytes. The shown number would otherwise only be compared with
    // the program's own reading.
    const auto statvfs = RunCommand({"python3", "-c",
                                     "import os,sys; s=os.statvfs(sys.argv[1]); print(s.f_bavail*s.f_frsize//1048576)",
                                     RecordFolder()});
    ASSERT_EQ(statvfs.exitCode, 0) << statvfs.output;
    // The dot divides thousands here, so "1.234" means 1234. Left in, the conversion to a number
    // would read it as a little more than one.
    const double shownMb = std::stod(std::regex_replace(freeMatch[1].str(), std::regex("\\."), ""));
    const double measuredMb = std::stod(statvfs.output);
    // Other programs write to the same disk between the two readings.
    EXPECT_NEAR(shownMb, measuredMb, measuredMb * 0.05 + 16) << freeText;
    // The free space of the recorder at rest is not shown over a running capture's.
    recorder->StatusBar()->SetStatusText("", VCR_STATUS_RIGHT, 0);
    // With the field emptied, a call that writes it would be seen. While a capture runs this call
    // must leave the field alone, since the capture shows its own free space there.
    recorder->ShowFreeSpace();
    EXPECT_EQ(DlgItemText(recorder->StatusBar()->GetSafeHwnd(), int(IDC_VCR_STATUS_RIGHT)).find("Libero"),
              std::string::npos);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    EXPECT_EQ(recorder->IsRecordingActive(), 0) << "pressed again, the recording stops";
    MSG handOver;
    EXPECT_FALSE(::PeekMessage(&handOver, recorder->GetSafeHwnd(), RecorderDiscHandOverMessage(),
                               RecorderDiscHandOverMessage(), PM_NOREMOVE))
        << "a recording not made to be burnt stays with the recorder";
    // Once it has ended, the recording folder's free space as it is now.
    const std::string restText = DlgItemText(recorder->StatusBar()->GetSafeHwnd(), int(IDC_VCR_STATUS_RIGHT));
    ASSERT_TRUE(std::regex_match(restText, freeMatch, std::regex(R"(Libero: ([\d.]+)MB)"))) << restText;
    EXPECT_NEAR(std::stod(std::regex_replace(freeMatch[1].str(), std::regex("\\."), "")), measuredMb,
                measuredMb * 0.05 + 16)
        << restText;
    // Stopping is more than closing the file: the state goes back to live, the processor load is
    // removed and the main field speaks of the scheduled recordings again.
    EXPECT_EQ(State(), VRS_LIVE) << "and the picture is live again";
    EXPECT_EQ(DlgItemText(recorder->StatusBar()->GetSafeHwnd(), int(IDC_VCR_STATUS_LEFT)).find("CPU"),
              std::string::npos)
        << "the load goes with the capture";
    EXPECT_EQ(recorder->StatusBar()->MainText(), "Nessuna registrazione programmata");
    // The volume after each change, and off while muted.
    recorder->SetPlayVolume(33, 0);
    EXPECT_EQ(recorder->StatusBar()->MainText(), VolumeStatusText(33, false));
    recorder->SetMute(true);
    // While muted the bar says "Off" and not a level; the level itself is kept, and the sound is
    // switched on again for the rest of the test.
    EXPECT_EQ(recorder->StatusBar()->MainText(), "Volume: Off");
    recorder->SetMute(false);
    EXPECT_EQ(recorder->IsPreviewRunning(), 1);

    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    ProjektInfo* project = recorder->GetLastValidRecordProject();
    ASSERT_NE(project, nullptr);
    // The name is the wall clock at the start, as day, month and year and then the time. The
    // fixture's clock stood at 20:15:07, and the 400 ms stepped before the button do not reach the
    // next second.
    EXPECT_EQ(std::string(project->pi_FileName), "03-03-2024_20ore15-07.MVM") << "named after its start";
    const std::filesystem::path saved = std::filesystem::path(project->pi_DirName) / project->pi_FileName;
    EXPECT_EQ(saved.parent_path(), std::filesystem::path(RecordFolder()));
    EXPECT_EQ(ReadFileText(saved).substr(8, 4), "QOWA") << "the movie project saved beside the recording";
    EXPECT_NE(project->pi_Flags & 0x8000, 0u) << "marked as the recorder's";
    int objects = 0;
    // The loop ends after the first track, so the objects counted are those of that track alone.
    // At least one has to be there, and each must have the full volume value.
    for (SampleInfo* track : TracksOf(project)) {
        for (PlayListEntry* object : ObjectsOf(track)) {
            ++objects;
            EXPECT_EQ(object->ple_Volume, 0xffff);
        }
        break;
    }
    EXPECT_GE(objects, 1) << "the recording on the first track";

    const std::string recorded = (std::filesystem::path(RecordFolder()) / "03-03-2024_20ore15-07.ZQV").string();
    ASSERT_TRUE(std::filesystem::exists(recorded));
    const auto frames = dir.Path() / "frames";
    std::filesystem::create_directory(frames);
    // The script reads the recorded file without the program's own reader and prints, among other
    // things, the numbers it finds in the pictures, divided by commas.
    const auto read = RunPythonScript("tvcapture/zqv_record_frames.py", {recorded, frames.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    std::vector<int64_t> numbers;
    std::istringstream fields(ScriptValues(read.output)["numbers"]);
    for (std::string field; std::getline(fields, field, ',');)
        numbers.push_back(std::stoll(field));
    // A minute at 25 frames a second gives 1500 pictures; ten are allowed for the start and the
    // stop. Inside the recording nothing may be missing or doubled, so each number has to follow
    // the one before.
    EXPECT_NEAR(double(numbers.size()), 60 * 25, 10);
    for (size_t i = 1; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "every frame, in order, at " << i;

    // The head of the recording kept twice beside it, before and after its import.
    for (const char* extension : {".mpo", ".mpp"}) {
        // Both copies hold the first 1,000,000 bytes of the recording. They are compared over
        // exactly that length, as the recording itself goes on far beyond it.
        const std::string copy = std::filesystem::path(recorded).replace_extension(extension).string();
        ASSERT_TRUE(std::filesystem::exists(copy)) << extension;
        EXPECT_EQ(std::filesystem::file_size(copy), 1'000'000u);
        EXPECT_EQ(RunCommand({"cmp", "-n", "1000000", copy, recorded}).exitCode, 0) << extension;
    }

    // Muted in the recorder at its own volume, the recording is heard in the editor at the program's.
    ASSERT_NE(GetMixSettingsOf(project, 0), nullptr);
    // The master is muted and set to 0.85 by hand. Leaving the recorder must clear the mute and
    // set both sides to 0.5, so neither value can be right by chance.
    GetMixSettingsOf(project, 0)->flags |= 0x2;
    GetMixSettingsOf(project, 0)->masterVolume[0] = GetMixSettingsOf(project, 0)->masterVolume[1] = 0.85f;
    int fadersUpdated = 0;
    // The mixer's hook cannot capture, so it reaches the local counter through a static pointer
    // that is set just before the hook.
    static int* s_fadersUpdated = nullptr;
    s_fadersUpdated = &fadersUpdated;
    GetMixerServices().MixerUpdateMasterFaders = [](ProjektInfo*) { ++*s_fadersUpdated; };
    LeaveRecorderMode(false);
    // The project either became the current one or at least stayed open. The line after it insists
    // on the second, since the mix settings are read from the project afterwards.
    EXPECT_EQ(GetMainFrameServices().GetCurrentProject() == project || IsVIPInList(project), true)
        << "the recording stays for the editor";
    ASSERT_TRUE(IsVIPInList(project));
    EXPECT_EQ(GetMixSettingsOf(project, 0)->flags & 0x2, 0u) << "its master is no longer muted";
    EXPECT_FLOAT_EQ(GetMixSettingsOf(project, 0)->masterVolume[0], 0.5f);
    EXPECT_FLOAT_EQ(GetMixSettingsOf(project, 0)->masterVolume[1], 0.5f);
    EXPECT_GE(fadersUpdated, 1) << "the mixer shows them";
    GetMixerServices().MixerUpdateMasterFaders = nullptr;
}

// What the main frame and the disc authoring were asked after a recording
// made to be burnt.
struct DiscHandOver {
    // The service hooks are plain functions without captures. They find this record through
    // g_handOver, and the disc project they hand out is this member and not one of the program's
    // list.
    ProjektInfo disc{};
    std::vector<int> pages;
    // Taken down inside the switch to the burn screen, because afterwards it could no longer be
    // told which of the two came first.
    bool recorderGoneFirst = false;
    std::string savedName, savedFolder;
    int saves = 0;
};
// Points at the record on the running test's stack. It is set before the hooks are used and
// cleared at the end of the test, when the record goes.
DiscHandOver* g_handOver = nullptr;

TEST_F(RecorderTest, ARecordingMadeToBeBurntStopsIntoTheDiscProjectOnTheBurnScreen)
{
    DiscHandOver seen;
    seen.disc.pi_Kind = PROJEKT_KIND_DISC;
    g_handOver = &seen;
    GetDiscServices().GetCurrentDiscProject = [] { return &g_handOver->disc; };
    GetDiscServices().SaveProject = [](ProjektInfo* project) {
        ++g_handOver->saves;
        g_handOver->savedName = project->pi_FileName;
        g_handOver->savedFolder = WithoutTrailingSeparators(project->pi_DirName);
        EXPECT_EQ(IsProjectNamed(project), 1);
        // The switch hook has written down its page before the save arrives. A count of one
        // therefore proves the order: first the burn screen, then the saving.
        EXPECT_EQ(g_handOver->pages.size(), 1u) << "saved once the burn screen is shown";
        return true;
    };
    GetMainFrameServices().SwitchToDiscMaker = [](int page) {
        g_handOver->pages.push_back(page);
        g_handOver->recorderGoneFirst = GetRecorderWindow() == nullptr;
    };
    // The disc project has no name yet, so it is saved into the folder set for projects. That
    // folder lies apart from the recordings, which lets the test tell the two.
    const std::string projects = (dir.Path() / "projects").string();
    std::filesystem::create_directories(projects);
    SetPathSetting(kWorkFolderProjects, nullptr, projects.c_str(), 0);

    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    const HWND window = recorder->GetSafeHwnd();
    // The mark for burning holds for one recording. It has to be gone from the flags as soon as
    // the recording is stopped.
    recorder->SetBurnAfterRecord(true);
    StepMs(400);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_EQ(recorder->IsRecordingActive(), 1) << ::testing::PrintToString(BoxTexts());
    StepMs(4000);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_EQ(recorder->IsRecordingActive(), 0);
    EXPECT_EQ(SaveSampleBase.VidRecFlags & VRF_BURN_AFTER_RECORD, 0u) << "the next recording is not burnt";
    EXPECT_TRUE(seen.pages.empty()) << "nothing is handed over while the stop runs";
    ProjektInfo* recording = recorder->GetLastValidRecordProject();
    ASSERT_NE(recording, nullptr);
    const std::string name = std::filesystem::path(recording->pi_FileName).stem().string();
    // The stop has merely posted the handing-over to the recorder's window. Dispatching its
    // messages closes the recorder, shows the burn screen and saves the disc project.
    RunRecorderMessages(window);

    EXPECT_EQ(GetRecorderWindow(), nullptr) << "the recorder closed";
    EXPECT_TRUE(seen.recorderGoneFirst);
    EXPECT_TRUE(IsVIPInList(recording)) << "the recording stays open";
    // With a single movie open the page is 777. The next test, which has two movies open, gets
    // 776.
    EXPECT_EQ(seen.pages, (std::vector<int>{777})) << "one movie open";
    EXPECT_EQ(seen.saves, 1);
    // The disc project takes the stem of the recording's name and the extension of its own kind.
    EXPECT_EQ(seen.savedName, name + ".MFI");
    EXPECT_EQ(seen.savedFolder, WithoutTrailingSeparators(projects));
    g_handOver = nullptr;
}

struct_ExtendedRecordList* Scheduled(int64_t startIn, int64_t length, int32_t repeat, const std::string& file);

// After a recording the guide is asked to fetch the coming programmes when
// its update is chosen, and the computer switches off when that is chosen;
// a recording started over a running one asks for neither, once, and
// neither comes while a scheduled recording is still ahead.
TEST_F(RecorderTest, AfterARecordingTheGuideUpdatesAndTheComputerSwitchesOffAsChosen)
{
    // Switching off is only written down by this backend, so the test can look at the request
    // without the computer being affected.
    SimulatedShutdownBackend shutdowns;
    SetShutdownBackend(&shutdowns);
    // The countdown before the switch-off would wait for the user; here it is answered with OK at
    // once.
    GetRequesterServices().RunCountDown = [](int, HWND) { return INT_PTR(IDOK); };
    GetShellServices().RunAutoShutdown = [] { RunAutoShutdown(); };
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_TRUE(recorder && recorder->BottomBar());
    const HWND window = recorder->GetSafeHwnd();
    // The guide is expected for either way of updating it and the switch-off for its own bit, and
    // both may come together. The last row has both bits set but the mark for no follow-up, which
    // suppresses both.
    const struct {
        int32_t mode;
        bool noFollowUp, guide, shutdown;
    } cases[] = {
        {0, false, false, false},
        {SUSPEND_EPG_VIA_DVB, false, true, false},
        {SUSPEND_EPG_VIA_INTERNET, false, true, false},
        {SUSPEND_SHUTDOWN_AFTER_LAST, false, false, true},
        {SUSPEND_SHUTDOWN_AFTER_LAST | SUSPEND_EPG_VIA_DVB, false, true, true},
        {SUSPEND_SHUTDOWN_AFTER_LAST | SUSPEND_EPG_VIA_DVB, true, false, false},
    };
    for (const auto& c : cases) {
        SaveSampleBase.SuspendMode = c.mode;
        shutdowns.requests.clear();
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        ASSERT_EQ(recorder->IsRecordingActive(), 1) << c.mode;
        StepMs(800);
        // The mark is set while the recording runs, as happens when another one is started over
        // it. Stopping uses it up, which the last check of the round confirms.
        recorder->SetNoFollowUp(c.noFollowUp);
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        ASSERT_EQ(recorder->IsRecordingActive(), 0) << c.mode;
        int guides = 0;
        MSG posted;
        // The commands are taken out of the queue without being dispatched, so the guide does not
        // open. Counting them shows that it was asked for once and not several times.
        while (::PeekMessage(&posted, window, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            guides += LOWORD(posted.wParam) == ID_RECORDER_PROGRAMME_GRID;
        EXPECT_EQ(guides, c.guide ? 1 : 0) << c.mode << " " << c.noFollowUp;
        EXPECT_EQ(shutdowns.requests, c.shutdown ? std::vector<UINT>{EWX_POWEROFF} : std::vector<UINT>{})
            << c.mode << " " << c.noFollowUp;
        EXPECT_FALSE(recorder->NoFollowUp()) << "only the next recording goes without";
    }
    SaveSampleBase.SuspendMode = SUSPEND_SHUTDOWN_AFTER_LAST | SUSPEND_EPG_VIA_DVB;
    shutdowns.requests.clear();
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    StepMs(800);
    // An entry an hour ahead is enough to hold both follow-ups back although both are chosen. It
    // is put in while the recording runs, so that it is the stop that has to notice it.
    GetScheduledRecordings()->InsertEntry(
        Scheduled(3600, 60, REPEAT_ONCE, (std::filesystem::path(RecordFolder()) / "Later.ZQV").string()));
    // Inserting does not arm the entry by itself here; the recorder is told to look at the list
    // again.
    recorder->NextRecord();
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_EQ(recorder->IsRecordingActive(), 0);
    MSG posted;
    EXPECT_FALSE(::PeekMessage(&posted, window, WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) << "no guide while one is ahead";
    EXPECT_TRUE(shutdowns.requests.empty()) << "no switch-off while one is ahead";
    SaveSampleBase.SuspendMode = 0;
    GetShellServices().RunAutoShutdown = nullptr;
    GetRequesterServices().RunCountDown = nullptr;
    // The backend lies on this test's stack, so the program must let go of it before the test
    // returns.
    SetShutdownBackend(nullptr);
}

// Without a recorder the current movie goes to the disc; a disc project
// named by the user keeps its name; several open movies ask for the other
// page; nothing without a disc project.
TEST_F(RecorderTest, WithoutARecorderTheCurrentMovieGoesToANamedDiscProjectKeepingItsName)
{
    DiscHandOver seen;
    seen.disc.pi_Kind = PROJEKT_KIND_DISC;
    // The name and the mark that the user gave it belong together. With the mark set the disc
    // project must not take the name of a movie.
    SetDiscProjectName(&seen.disc, "Holiday");
    SetProjectNamed(&seen.disc, 1);
    g_handOver = &seen;
    // Lets the same hook answer first with no disc project and then with one, as a hook without
    // captures can only look at statics.
    static bool s_noDisc = false;
    s_noDisc = true;
    GetDiscServices().GetCurrentDiscProject = [] { return s_noDisc ? nullptr : &g_handOver->disc; };
    GetDiscServices().SaveProject = [](ProjektInfo* project) {
        ++g_handOver->saves;
        g_handOver->savedName = project->pi_FileName;
        return true;
    };
    GetMainFrameServices().SwitchToDiscMaker = [](int page) { g_handOver->pages.push_back(page); };
    // Two movies are open on purpose: the page asked for depends on how many there are.
    ArrangementBuilder first(1), second(1);
    static ProjektInfo* s_current = nullptr;
    s_current = first.vip;
    GetMainFrameServices().GetCurrentProject = [] { return s_current; };
    OpenLastRecordingForDisc();
    EXPECT_EQ(seen.saves, 0) << "no disc project";
    EXPECT_TRUE(seen.pages.empty());

    s_noDisc = false;
    // A movie the user has not named, written to the capture folder, is counted.
    const auto counted = [] {
        for (const auto& [key, counter] : CCRMSession::Counters())
            if (counter.name.rfind("ProjektOrdnerVCR", 0) == 0)
                return counter.count;
        return 0;
    };
    // The counter may already stand above zero from elsewhere in the program's run, so only the
    // difference is checked.
    const int before = counted();
    first.vip->pi_UserNamed = 0;
    first.vip->pi_Flags |= 0x1000;
    OpenLastRecordingForDisc();
    EXPECT_EQ(counted(), before + 1);
    EXPECT_EQ(seen.pages, (std::vector<int>{776})) << "two movies open";
    EXPECT_EQ(seen.saves, 1);
    // The file name is the name the user gave with the extension added, although the current movie
    // has a name of its own.
    EXPECT_EQ(seen.savedName, "Holiday.MFI");
    g_handOver = nullptr;
}

// The volume gauge: a bar for every started five of the level, padded with
// two blanks for each character it stays short of its width.
TEST(RecorderStatusTexts, TheVolumeGaugeFillsByFivesWithinItsWidth)
{
    // Level 33 begins its seventh five, so there are 7 bars, and the 13 missing to 20 are filled
    // with 26 blanks. Level 1 already shows one bar and 38 blanks, level 0 none and 40.
    const struct {
        int level;
        std::string gauge;
    } cases[] = {
        {0, "< " + std::string(40, ' ') + " >"},
        {1, "< |" + std::string(38, ' ') + " >"},
        {33, "< |||||||" + std::string(26, ' ') + " >"},
        {100, "< " + std::string(20, '|') + " >"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeStatusText(c.level, false), "Volume: " + c.gauge) << c.level;
    EXPECT_EQ(VolumeStatusText(70, true), "Volume: Off");
    // A rate of zero and a missing next recording give an empty text, which keeps the callers from
    // having to ask first. 24.96 is shown rounded to one decimal as 25.0.
    EXPECT_EQ(LastFrameRateStatusText(0), "");
    EXPECT_EQ(LastFrameRateStatusText(24.96), "Ultima registrazione: 25.0 fotogrammi/s");
    EXPECT_EQ(NextRecordingStatusText(nullptr), "");
}

// The recorded time, hours within a day, and the size in whole megabytes.
TEST(RecorderStatusTexts, TheRecordedTextTellsTimeAndSize)
{
    // A negative time, as in the first two seconds of a recording, is shown as zero. 3723 seconds
    // are 1 h 2 min 3 s. 25 hours and 61 seconds show as 1h 1min 1sec because full days are
    // dropped, and a byte short of a megabyte is 0MB.
    const struct {
        int64_t seconds, bytes;
        const char* text;
    } cases[] = {
        {-2, 1048575, "Registrato: 0h 0min 0sec (0MB)"},
        {59, 1048576, "Registrato: 0h 0min 59sec (1MB)"},
        {3723, int64_t(1234) << 20, "Registrato: 1h 2min 3sec (1.234MB)"},
        {25 * 3600 + 61, int64_t(5) << 30, "Registrato: 1h 1min 1sec (5.120MB)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordedStatusText(c.seconds, c.bytes), c.text) << c.seconds;
}

// The device unplugged while recording: the recorder says so, and the
// recording ends and becomes its project.
TEST_F(RecorderRecordingTest, AnUnpluggedDeviceEndsTheRecordingWithItsProject)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    StepMs(400);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_EQ(recorder->IsRecordingActive(), 1) << ::testing::PrintToString(BoxTexts());
    // The name is read while the device is there. The minutes are kept under it and are asked for
    // after the unplugging.
    const std::string device = recorder->Controller()->GetDeviceName();
    // A little over a minute, so that the count by the device comes to one whole minute.
    StepMs(61'000);
    // Nobody presses the button here: the stop, the message and the project must all follow from
    // the loss of the device within the next 200 ms.
    converter->Unplug();
    StepMs(200);
    const std::vector<std::string> boxes = BoxTexts();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "Nessun dispositivo di acquisizione rilevato.\nControlla i collegamenti!"),
              boxes.end())
        << ::testing::PrintToString(boxes);
    EXPECT_EQ(recorder->IsRecordingActive(), 0);
    EXPECT_FALSE(IsRecorderRecording());
    EXPECT_EQ(recorder->RecordProjects().size(), 1u);
    EXPECT_EQ(GetUsageMinutes(device.c_str(), CAPTURE_MINUTES_VCR_RECORD), 1) << "the device's recorded minute";
    // The minutes are counted by the kind of use, and a plain recording must leave those of the
    // timeshift at zero.
    EXPECT_EQ(GetUsageMinutes(device.c_str(), CAPTURE_MINUTES_VCR_TIMESHIFT), 0);
}

// The name dialog of a recording made with the button: the proposal, an
// empty name, a name that exists, a new name; keeping the proposal; deleting
// the recording; confirming itself before a scheduled recording.
class RecordNameTest : public RecorderTest {
protected:
    // Records two seconds with the button; the dialog plays the step when the recording ends.
    CRecorder* RecordWithNameStep(DialogSteps::Step step)
    {
        // The fixture's own answers have to go first, as they wait for a dialog of the same title
        // and could take it before the step given here.
        recordNames.reset();
        CRecorder* recorder = OpenOnAChannel();
        if (!recorder)
            return nullptr;
        StepMs(400);
        DialogSteps steps("Cambia nome file", {std::move(step)});
        // The first press starts the recording and the second stops it. The name dialog runs
        // inside the second call, so the step has been played when SendMessage returns.
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        StepMs(2000);
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        EXPECT_EQ(steps.opened, 1);
        return recorder;
    }
    static void Press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The stem of a recording started on the fixture's clock. The 400 ms of waiting before the
    // button stay within the same second.
    static constexpr const char* kStem = "03-03-2024_20ore15-07";
};

TEST_F(RecordNameTest, TheProposalIsTheFileNameAnEmptyNameIsRefusedAndAnExistingFileAsked)
{
    std::filesystem::create_directories(RecordFolder());
    // A project of this name lies in the folder already, with any content: its presence alone has
    // to bring up the question about replacing it.
    std::ofstream(std::filesystem::path(RecordFolder()) / "Preso.MVM") << "x";
    std::string proposed;
    bool openAfterEmpty = false, openAfterExisting = false;
    sink.QueueAnswer(2); // "Annulla" to replacing Preso.MVM
    // The whole conversation is played in one dialog: an empty name, a taken one and a free one.
    // After each refused OK the step notes whether the dialog is still open, as the next attempt
    // needs it.
    CRecorder* recorder = RecordWithNameStep([&](HWND d) {
        Screenshot(d, "record-name");
        proposed = DlgItemText(d, IDC_VIDREC_RECORD_NAME);
        SetDlgItemText(d, IDC_VIDREC_RECORD_NAME, "");
        Press(d, IDOK);
        openAfterEmpty = IsWindowVisible(d) != FALSE;
        SetDlgItemText(d, IDC_VIDREC_RECORD_NAME, "Preso");
        Press(d, IDOK);
        openAfterExisting = IsWindowVisible(d) != FALSE;
        SetDlgItemText(d, IDC_VIDREC_RECORD_NAME, "Serata film");
        Press(d, IDOK);
    });
    ASSERT_NE(recorder, nullptr);
    // The dialog puts an underscore before the file's stem, and this is the name that stays if the
    // user does nothing about it.
    EXPECT_EQ(proposed, std::string("_") + kStem);
    EXPECT_TRUE(openAfterEmpty);
    EXPECT_TRUE(ShownTextHas("Inserisci un nome del file!"));
    EXPECT_TRUE(openAfterExisting);
    EXPECT_TRUE(ShownTextHas("esiste già"));
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    EXPECT_EQ(std::string(recorder->RecordProjects()[0]->pi_FileName), "Serata film.MVM");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(RecordFolder()) / "Serata film.MVM"));
}

// Leaving after a recording the user named gives the disc project that name,
// numbered past a disc project file of that name in its folder; without a
// disc project in use nothing is named.
TEST_F(RecordNameTest, LeavingAfterANamedRecordingNamesTheDiscProjectUniquely)
{
    // The hook that hands out the disc project cannot capture, so the project is static and is
    // emptied here in case the test runs more than once in a process.
    static ProjektInfo s_disc{};
    s_disc = ProjektInfo{};
    s_disc.pi_Kind = PROJEKT_KIND_DISC;
    const std::string discFolder = (dir.Path() / "disc").string();
    std::filesystem::create_directories(discFolder);
    // The name the disc project wants is taken in its folder, which is why the expected name ends
    // in "- 02".
    std::ofstream(std::filesystem::path(discFolder) / "Serata film.MFI") << "x";
    const struct {
        bool inUse;
        const char* expected;
    } cases[] = {{true, "Serata film - 02.MFI"}, {false, "Disco.MFI"}};
    for (const auto& c : cases) {
        std::snprintf(s_disc.pi_FileName, sizeof s_disc.pi_FileName, "Disco.MFI");
        std::snprintf(s_disc.pi_DirName, sizeof s_disc.pi_DirName, "%s/", discFolder.c_str());
        GetDiscServices().GetCurrentDiscProject = [] { return &s_disc; };
        // In the second round no disc project is in use. The name in the static must then stay
        // "Disco.MFI", although a named recording was made just the same.
        if (!c.inUse)
            GetDiscServices().GetCurrentDiscProject = nullptr;
        // The project of the round before is removed so that the same name is free again.
        // Otherwise the dialog would ask about replacing it, and no answer is prepared.
        std::filesystem::remove(std::filesystem::path(RecordFolder()) / "Serata film.MVM");
        CRecorder* recorder = RecordWithNameStep([](HWND d) {
            SetDlgItemText(d, IDC_VIDREC_RECORD_NAME, "Serata film");
            Press(d, IDOK);
        });
        ASSERT_NE(recorder, nullptr);
        // The naming happens on leaving the recorder and not when the recording ends, so the name
        // is looked at only after this call.
        LeaveRecorderMode(false);
        EXPECT_EQ(GetRecorderWindow(), nullptr);
        EXPECT_EQ(std::string(s_disc.pi_FileName), c.expected) << c.inUse;
        EXPECT_EQ(std::string(s_disc.pi_DirName), discFolder + "/") << "the folder stays";
    }
    GetDiscServices().GetCurrentDiscProject = nullptr;
}

TEST_F(RecordNameTest, CancelKeepsTheRecordingUnderTheProposedName)
{
    // Cancel in this dialog refuses another name, not the recording: the project is saved with its
    // underscore, which nothing has removed here.
    CRecorder* recorder = RecordWithNameStep([](HWND d) { Press(d, IDCANCEL); });
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    EXPECT_EQ(std::string(recorder->RecordProjects()[0]->pi_FileName), std::string("_") + kStem + ".MVM");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(RecordFolder()) / (std::string("_") + kStem + ".MVM")));
}

TEST_F(RecordNameTest, DeletingRemovesTheRecordingsFilesButNotAFileElsewhereItsProjectNames)
{
    // A real clip of one second, since it is put into the recording's project and has to open
    // there.
    const std::string elsewhere = (dir.Path() / "other/clip.avi").string();
    std::filesystem::create_directories(dir.Path() / "other");
    ASSERT_TRUE(loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mjpeg", "-an", elsewhere}));
    sink.QueueAnswer(1); // "Sì"
    CRecorder* recorder = RecordWithNameStep([&](HWND d) {
        CRecorder* r = GetRecorderWindow();
        ASSERT_NE(r->RecordProject(), nullptr);
        // The foreign file is added while the name dialog is open. At this point the recording has
        // its project, and the deletion that follows has to go through the files this project
        // names.
        ASSERT_NE(
            AddFileToArrangement(elsewhere.c_str(), elsewhere.c_str(), 1, 0, r->RecordProject(), 2, 1, 0, 0x800000, -1),
            nullptr);
        Press(d, IDC_RECORD_NAME_DELETE);
    });
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(ShownTextHas("Eliminare il programma"));
    std::vector<std::string> left;
    // Looks for anything that carries the recording's stem, so companions with other extensions
    // are found as well as the recording and its project.
    for (const auto& entry : std::filesystem::directory_iterator(RecordFolder()))
        if (entry.path().filename().string().find(kStem) != std::string::npos)
            left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
    EXPECT_TRUE(std::filesystem::exists(elsewhere)) << "a file outside the recording's folder stays";
    EXPECT_TRUE(recorder->RecordProjects().empty());
}

TEST_F(RecordNameTest, BeforeAScheduledRecordingTheDialogConfirmsItself)
{
    recordNames.reset();
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    const std::string clip = (std::filesystem::path(RecordFolder()) / "Registrata.avi").string();
    ASSERT_TRUE(loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mjpeg", "-an", clip}));
    struct Case {
        // The dialog must have gone before the recorder needs the screen. With 60 s to go it
        // closes after 55 s, with 6 s to go or a start already past it closes within one step.
        int64_t startIn;
        int64_t confirmedAfterMs; // -1: at once, before the dialog shows
    } cases[] = {{6, -1}, {-30, -1}, {60, 55'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startIn);
        CExtRecCtrl* list = GetScheduledRecordings();
        // The list is emptied for each round, so that the entry put in below is the next one due.
        while (list->GetFirstEntry())
            list->RemoveEntry(list->GetFirstEntry());
        auto* entry = Scheduled(0, 60, 0, (std::filesystem::path(RecordFolder()) / "Dopo.ZQV").string());
        // The start is set again after the entry was made, counted from the clock as it stands in
        // this round.
        entry->pStartTime = CTime(GetWallClockSeconds() + c.startIn);
        list->InsertEntry(entry);
        // The project is made from a finished clip instead of a recording, so that the dialog can
        // be opened directly and its time on the screen be measured.
        recorder->SetNextFileName(clip);
        std::filesystem::remove(std::filesystem::path(RecordFolder()) / "_Registrata.MVM");
        ASSERT_TRUE(recorder->OpenRecordFileAsProject(clip.c_str(), false));
        int64_t shownFor = -1;
        DialogSteps steps("Cambia nome file", {[&](HWND d) {
                              shownFor = 0;
                              const auto confirmed = [&] {
                                  return std::string(recorder->RecordProject()->pi_FileName) == "_Registrata.MVM";
                              };
                              // The step is running inside the dialog's own loop and moves the
                              // clocks from there. It ends when the dialog hides or the project
                              // has its name, and after 70 s in any case.
                              while (IsWindowVisible(d) && !confirmed() && shownFor < 70'000) {
                                  StepMs(40);
                                  shownFor += 40;
                              }
                          }});
        CVideoRecorderRecordName dialog(recorder);
        dialog.m_pRecorder = recorder;
        EXPECT_EQ(dialog.DoModal(), IDOK) << "confirmed with the proposed name";
        if (c.confirmedAfterMs < 0)
            EXPECT_LE(shownFor, 40);
        else
            EXPECT_NEAR(double(shownFor), double(c.confirmedAfterMs), 80.0);
        EXPECT_EQ(std::string(recorder->RecordProject()->pi_FileName), "_Registrata.MVM");
        // The project is closed so that the next round can open the same clip under the same name.
        recorder->CloseRecordVIP();
    }
}

// The saved recording is the state an undo comes back to; one the recorder
// names in the capture folder is counted; the aspect ratios of the project and
// of its objects' sources are logged before and after the save.
TEST_F(RecorderRecordingTest, ASavedRecordingIsItsOwnUndoStateAndLogsItsAspectRatios)
{
    TraceCapture trace("recorder_save.log");
    CreateScheduledRecordings();
    // 53 seconds after 20:15:07 is 20:16:00, a whole minute, which is how the list keeps its
    // times.
    GetScheduledRecordings()->InsertEntry(
        Scheduled(53, 60, REPEAT_ONCE, (std::filesystem::path(RecordFolder()) / "News.ZQV").string()));
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_TRUE(recorder);
    SaveSampleBase.VidRecFlags |= VRF_RECORD_TO_CAPTURE_FOLDER;
    const auto counted = [] {
        for (const auto& [key, counter] : CCRMSession::Counters())
            if (counter.name.rfind("ProjektOrdnerVCR", 0) == 0)
                return counter.count;
        return 0;
    };
    const int before = counted();
    // A scheduled recording gets its name from the entry, so no name dialog appears and the
    // recorder counts as the one who named the file.
    StepThroughRecording(recorder);
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    ProjektInfo* project = recorder->RecordProjects()[0];
    EXPECT_EQ(counted(), before + 1) << "named by the recorder, in the capture folder";
    // The snapshot holds the saved objects, with their volume made neutral.
    ProjektInfo* snapshot = GetCurrentUndoProjekt(project);
    ASSERT_TRUE(snapshot);
    int neutral = 0;
    for (SampleInfo* track : TracksOf(snapshot))
        for (PlayListEntry* object : ObjectsOf(track))
            neutral += object->ple_Volume == 0xffff ? 1 : 0;
    EXPECT_GE(neutral, 1);
    EXPECT_TRUE(trace.Contains("MediaCenter (): CheckPIAspectRatio (m_RecordVIP) before SaveRecordVIP\n"));
    EXPECT_TRUE(trace.Contains("MediaCenter (): CheckPIAspectRatio - PI->pi_AspectRatio = "));
    EXPECT_TRUE(trace.Contains("MediaCenter (): CheckPIAspectRatio - PLE->ple_PI->pi_AspectRatio = "));
    EXPECT_TRUE(trace.Contains("MediaCenter (): CheckPIAspectRatio (m_RecordVIP) after SaveRecordVIP\n"));
}

// Two recordings made with the button, ten seconds apart; the earlier one
// is written last, so the folder's order is by time, not by name.
TEST_F(RecorderTest, TheNewestRecordingsOfTheFolderFillTheMenuAndOpenForPlaybackFromTheMainFrame)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    std::vector<std::string> names;
    for (int k = 0; k < 2; ++k) {
        // The pause before each recording, together with the five seconds of the recording itself,
        // gives the two recordings different seconds and so different names.
        StepMs(400);
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        StepMs(5'000);
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        ASSERT_EQ(recorder->RecordProjects().size(), size_t(k + 1));
        names.push_back(std::filesystem::path(recorder->RecordProjects().back()->pi_FileName).stem().string());
    }
    const std::filesystem::path folder(RecordFolder());
    const auto now = std::filesystem::file_time_type::clock::now();
    // The file times are turned against the names: the first recording gets the newer time. The
    // expected order, first recording first, can then come only from the times.
    std::filesystem::last_write_time(folder / (names[0] + ".MVM"), now);
    std::filesystem::last_write_time(folder / (names[1] + ".MVM"), now - std::chrono::hours(1));
    std::ofstream(folder / "notes.txt") << "not a recording";

    HMENU menu = ::CreatePopupMenu();
    ::AppendMenu(menu, MF_STRING, ID_LAST_RECORDINGS_PLACEHOLDER, "Nessuna registrazione");
    recorder->AddLastRecordingsToMenu(menu);
    // The menu is filled from what the last scan found. Before any scan nothing is known, and the
    // item that says so stays.
    EXPECT_EQ(::GetMenuItemCount(menu), 1) << "nothing scanned, the placeholder stays";
    recorder->ScanLastRecordings();
    recorder->AddLastRecordingsToMenu(menu);
    ASSERT_EQ(::GetMenuItemCount(menu), 2) << "the placeholder gives way to the two recordings";
    std::vector<std::string> titles;
    for (int k = 0; k < 2; ++k) {
        // The items get consecutive command numbers in the order shown, and these numbers are what
        // opens a recording further down.
        EXPECT_EQ(::GetMenuItemID(menu, k), ID_LAST_RECORDING_FIRST + UINT(k));
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        // The titles hang on the items as data because the items draw themselves. They are copied
        // before the menu is destroyed.
        info.fMask = MIIM_DATA | MIIM_FTYPE;
        ASSERT_TRUE(::GetMenuItemInfo(menu, UINT(k), TRUE, &info));
        EXPECT_NE(info.fType & MFT_OWNERDRAW, 0u);
        titles.push_back(reinterpret_cast<const char*>(info.dwItemData));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{names[0], names[1]})) << "newest first";
    ::DestroyMenu(menu);

    // The second recording is still loaded: it is the one shown, not a copy.
    ProjektInfo* second = recorder->RecordProjects().back();
    // The second command number means the older file, which belongs to the second recording. Its
    // project is still open, so the same pointer must come back as the playback project.
    GetTvRecorderServices().OpenRecorderLastRecording(ID_LAST_RECORDING_FIRST + 1);
    EXPECT_EQ(recorder->PlaybackProject(), second);
    EXPECT_EQ(State(), VRS_PLAYBACK);
    EXPECT_TRUE(IsPlaying(second, PLAYING_OR_PRELOADING)) << "played from its start";
    EXPECT_EQ(recorder->IsPreviewRunning(), 0) << "the device's picture is not shown";

    // The first one is closed: it is loaded from its file and replaces the second.
    CRecorder::CloseRecorderProject(recorder->RecordProjects().front());
    // Closing is finished by messages that have to run first. Afterwards the pointer is only
    // looked up in the list of open projects and no longer followed.
    PumpWindowMessages();
    ASSERT_FALSE(IsVIPInList(recorder->RecordProjects().front()));
    recorder->SendMessage(WM_COMMAND, ID_LAST_RECORDING_FIRST);
    PumpWindowMessages();
    ProjektInfo* first = recorder->PlaybackProject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->pi_FileName), names[0] + ".MVM");
    EXPECT_TRUE(IsVIPInList(first));
    // Only one playback project is kept. Opening the first recording closes the second, which had
    // been taken over as the playback project before.
    EXPECT_FALSE(IsVIPInList(second)) << "the playback project before is closed";

    recorder->ClosePlaybackProject();
    PumpWindowMessages();
    EXPECT_EQ(recorder->PlaybackProject(), nullptr);
    EXPECT_FALSE(IsVIPInList(first));
    // A command number beyond the recordings found opens nothing, and the playback project stays
    // empty.
    recorder->PlayLastRecording(ID_LAST_RECORDING_FIRST + 2);
    EXPECT_EQ(recorder->PlaybackProject(), nullptr) << "no third recording to open";
}

// The overview's search panel over the recorder's guide: the day's tips
// sorted by channel, every programme for an empty text, a row that says
// there is nothing, and a hit's details opened from the list.
TEST_F(RecorderTest, TheSearchPanelListsTheDaysTipsByChannelAndSaysWhenNothingIsFound)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_TRUE(recorder);
    CChannelListStore& store = recorder->ChannelStore();
    CHANNEL_LIST_ENTRY* zeta = AddAnalogChannel(store, 7, "Zeta");
    CHANNEL_LIST_ENTRY* alfa = AddAnalogChannel(store, 8, "Alfa");
    CZQEPG* guide = recorder->GuideData();
    ASSERT_TRUE(guide && zeta && alfa);
    // The guide's data is loaded by a thread of its own. Entries put in while it runs could be
    // mixed up with what it reads, so the test waits for its end, 20 seconds of stepped time at
    // most.
    for (int waited = 0; guide->LoaderRunning() && waited < 20'000; waited += 40)
        StepMs(40);
    const int64_t now = GetWallClockSeconds();
    // Each programme lasts 3000 seconds, and this is where the "50 Min." in the length column
    // comes from.
    const auto add = [&](CHANNEL_LIST_ENTRY* channel, int64_t startIn, const char* title, uint32_t flags) {
        auto entry = std::make_unique<EventListEntry>();
        entry->pEvent->tStart = CTime(now + startIn);
        entry->pEvent->tEnd = CTime(now + startIn + 3000);
        entry->pEvent->Text(2) = title;
        entry->pEvent->dwFlags = flags;
        EXPECT_TRUE(guide->InsertEvent(channel->name, store.GetChannelId(channel), entry, -1));
    };
    add(zeta, 3600, "Film della sera", EVENT_FLAG_TIP);
    add(alfa, 7200, "Concerto", EVENT_FLAG_TIP);
    add(alfa, 12000, "Notiziario", 0);
    // Two days ahead and so outside the window set below, although it is a tip. "Notiziario" lies
    // inside the window but is none. Each of the two shows one condition of the search.
    add(zeta, 2 * 86400, "Domani", EVENT_FLAG_TIP);

    CEPGSearchDlg tips(guide, recorder, EPG_SEARCH_TIPS | EPG_SEARCH_WINDOW);
    // The window reaches from an hour ago to a day ahead and has to be set before the panel is
    // created, as the panel fills its list then.
    tips.SetTimeWindow(CTime(now - 3600), CTime(now + 86400));
    ASSERT_TRUE(tips.Create(IDD_EPG_SEARCH, recorder));
    ASSERT_TRUE(tips.ResultList());
    // Puts the rows into one text of the form "channel:title;", in the order of the list. A row
    // without a programme, such as the notice that nothing was found, shows with an empty title.
    const auto rows = [](CEPGSearchDlg& panel) {
        std::string text;
        CEPGSearchDlgZQTLC* list = panel.ResultList();
        for (CZQ_ZQTLCViewItem* i = list->GetItemAt(0); i; i = list->GetNextItem(i)) {
            char title[256] = {};
            i->GetColumnText(1, title, sizeof title);
            text += std::string(i->GetText().GetString()) + ":" + title + ";";
        }
        return text;
    };
    EXPECT_EQ(rows(tips), "Alfa:Concerto;Zeta:Film della sera;");
    ASSERT_TRUE(tips.SelectedResult());
    EXPECT_EQ(tips.SelectedResult()->Entry()->pEvent->Text(2), "Concerto") << "the first one chosen";
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(tips.GetSafeHwnd(), IDC_EPGS_INFO)));
    char length[32] = {};
    tips.SelectedResult()->GetColumnText(5, length, sizeof length);
    EXPECT_STREQ(length, "50 Min.");

    CEPGSearchDlg search(guide, recorder, 0);
    ASSERT_TRUE(search.Create(IDD_EPG_SEARCH, recorder));
    // Without the tips flag and without a time window all four programmes are listed, among them
    // the one two days ahead.
    EXPECT_EQ(search.ResultList()->GetCount(), 4) << "an empty text lists every programme";
    HWND field = ::GetDlgItem(search.GetSafeHwnd(), IDC_EPG_SEARCH_NAME);
    // The field shows a hint as long as it has not been used. Taking the focus empties it, so the
    // hint does not get into the search.
    EXPECT_EQ(DlgItemText(search.GetSafeHwnd(), IDC_EPG_SEARCH_NAME), "Inserisci stringa di ricerca...");
    search.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_SEARCH_NAME, EN_SETFOCUS), LPARAM(field));
    EXPECT_EQ(DlgItemText(search.GetSafeHwnd(), IDC_EPG_SEARCH_NAME), "");
    ::SetWindowText(field, "cinema");
    search.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_SEARCH_NAME, EN_KILLFOCUS), LPARAM(field));
    search.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPGS_START, BN_CLICKED));
    EXPECT_EQ(rows(search), "Nessun risultato:;");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(search.GetSafeHwnd(), IDC_EPGS_INFO)));
    ::SetWindowText(field, "NOTIZ");
    // "NOTIZ" finds "Notiziario": upper and lower case make no difference, and a part of the title
    // is enough.
    search.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPGS_START, BN_CLICKED));
    EXPECT_EQ(rows(search), "Alfa:Notiziario;");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(search.GetSafeHwnd(), IDC_EPGS_START))) << "ready for the next search";

    // Enter on a hit opens its details; the tuner's channels are offered
    // there, the programme's own chosen; recording schedules it on the one chosen.
    std::string offered, preset;
    DialogSteps details(
        "Informaziioni avanzate", {[&](HWND dialog) {
            HWND channels = GetDlgItem(dialog, IDC_EPGX_CHANNEL);
            char text[64] = {};
            const LRESULT count = SendMessage(channels, CB_GETCOUNT, 0, 0);
            // The channels are collected only while both the list and its label can be seen, so a
            // list that exists but is hidden would leave the text empty.
            for (LRESULT i = 0;
                 i < count && IsWindowVisible(channels) && IsWindowVisible(GetDlgItem(dialog, IDC_EPGX_CHANNEL_LABEL));
                 ++i) {
                SendMessage(channels, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
                offered += std::string(text) + ";";
            }
            SendMessage(channels, CB_GETLBTEXT, WPARAM(SendMessage(channels, CB_GETCURSEL, 0, 0)), LPARAM(text));
            preset = text;
            Screenshot(dialog, "programme-detail-guide");
            // Another channel than the programme's own is chosen. The entry made must then carry
            // Zeta's number, although the programme belongs to Alfa.
            SendMessage(channels, CB_SELECTSTRING, WPARAM(-1), LPARAM("Zeta"));
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_EPGX_CHANNEL, CBN_SELCHANGE), LPARAM(channels));
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_EPGX_RECORD, BN_CLICKED), 0);
        }});
    ::SetFocus(search.ResultList()->GetSafeHwnd());
    // The Enter is given to the panel as the message loop would do it, before any dispatching. The
    // panel has to recognise it as meant for its list and take it.
    MSG enter{search.ResultList()->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(search.PreTranslateMessage(&enter));
    PumpWindowMessages();
    // One entry in the list proves that the button in the details led to a scheduled recording and
    // not merely closed the dialog.
    ASSERT_EQ(GetScheduledRecordings()->Entries().GetCount(), 1);
    EXPECT_EQ(GetScheduledRecordings()->GetFirstEntry()->pszTitle, "Notiziario");
    EXPECT_EQ(offered, "S-Video;Composite;Canale 5;Zeta;Alfa;") << "every channel of the store, inputs too";
    EXPECT_EQ(preset, "Alfa");
    EXPECT_EQ(GetScheduledRecordings()->GetFirstEntry()->nChannelKey, store.GetChannelId(zeta));
    EXPECT_TRUE(ShownTextHas("La registrazione è stata inserita nella lista")) << "the guide window is closed";
}

// The timer entry editor: ">" on an entry it refuses keeps it open and
// asks for no step; once valid it stores the entry and asks for the next.
TEST_F(RecorderTest, TheEntryEditorsNextButtonStoresAValidEntryAndAsksForTheNextOne)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_TRUE(recorder);
    struct_ExtendedRecordList entry;
    CEPGManualEditDlg editor(&entry, recorder);
    // Starts at 1 and is expected to be 0: a refused step must not be left behind as a request,
    // and a step that did not run at all would show as 1.
    UINT refusedStep = 1;
    DialogSteps steps("Modifica", {[&](HWND dialog) {
                          // The first press finds an entry without a title. The editor refuses it,
                          // tells what is missing and stays open, so the fields can be filled in
                          // by the same step.
                          SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_EPGM_NEXT, BN_CLICKED), 0);
                          refusedStep = editor.GetNavigationRequest();
                          SetDlgItemText(dialog, IDC_EPGM_TITLE, "Film");
                          SetDlgItemText(dialog, IDC_EPGM_HH_START, "22");
                          SetDlgItemText(dialog, IDC_EPGM_MM_START, "00");
                          SetDlgItemText(dialog, IDC_EPGM_HH_END, "23");
                          SetDlgItemText(dialog, IDC_EPGM_MM_END, "30");
                          SendMessage(GetDlgItem(dialog, IDC_EPGM_CHANNEL), CB_SELECTSTRING, WPARAM(-1),
                                      LPARAM("Canale 5"));
                          // A refused entry would keep the editor open: it is cancelled instead.
                          SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_EPGM_NEXT, BN_CLICKED), 0);
                          if (editor.ContinueModal())
                              PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                      }});
    EXPECT_EQ(editor.DoModal(), IDOK);
    EXPECT_TRUE(ShownTextHas("Inserisci qui il titolo della registrazione."));
    EXPECT_EQ(refusedStep, 0u) << "the refused step is forgotten";
    // The caller learns from this request that it should go on with the following entry, while the
    // dialog itself ends as with OK.
    EXPECT_EQ(editor.GetNavigationRequest(), UINT(IDC_EPGM_NEXT));
    EXPECT_EQ(entry.pszTitle, "Film");
    // The file is named after the title, in the folder for recordings, with the extension of an
    // analog recording.
    EXPECT_EQ(entry.pszFileName, (std::filesystem::path(RecordFolder()) / "Film.ZQV").string());
    ASSERT_TRUE(entry.pStartTime && entry.pEndTime);
    EXPECT_EQ(entry.pStartTime->Format("%H:%M"), "22:00");
    EXPECT_EQ(entry.pEndTime->Format("%H:%M"), "23:30");
    EXPECT_STREQ(entry.szChannelName, "Canale 5");
}

TEST_F(RecorderTest, AMediaFileOpensInANewMarkedMovieProjectThatTellsItsSoundChannels)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    StepMs(400);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    StepMs(3'000);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    const ProjektInfo* recording = recorder->RecordProjects().back();
    // The project and its recording share their stem, so the path of the recording follows from
    // the project's name.
    const std::string file = (std::filesystem::path(recording->pi_DirName) /
                              std::filesystem::path(recording->pi_FileName).replace_extension(".ZQV"))
                                 .string();

    // The recording is opened as a file here. Although its project is still open, a separate
    // project is made, because a file was asked for and not a project.
    ASSERT_TRUE(recorder->OpenAsPlaybackProject(file.c_str(), 0));
    ProjektInfo* project = recorder->PlaybackProject();
    ASSERT_NE(project, nullptr);
    EXPECT_NE(project, recording) << "a new project of its own";
    EXPECT_NE(project->pi_Flags & 0x8000, 0u) << "marked as the recorder's";
    int objects = 0;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track)) {
            ++objects;
            EXPECT_NE(object->ple_Flags & 0x4000000, 0u);
        }
    EXPECT_GE(objects, 1);
    // The project's length is that of its contents, with no empty stretch behind them.
    EXPECT_EQ(project->pi_Size, GetProjektEnd(project, false)) << "the project ends with its file";
    EXPECT_EQ(CRecorder::GetNumberOfAudioChannels(project), 2) << "the converter records stereo";
    EXPECT_EQ(CRecorder::GetNumberOfAudioChannels(nullptr), 0);

    // A file that cannot be read leaves no empty project behind.
    const auto movieCount = [] {
        // Counts the open movie projects by walking the program's own list, so a project that is
        // left behind without a window would be seen too.
        size_t count = 0;
        for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            ++count;
        return count;
    };
    const size_t movies = movieCount();
    // A failed opening still closes the playback project that was there. The count therefore falls
    // by one; it would stay equal if an empty project had been left behind.
    EXPECT_FALSE(recorder->OpenAsPlaybackProject((dir.Path() / "missing.avi").string().c_str(), 0));
    PumpWindowMessages();
    EXPECT_EQ(recorder->PlaybackProject(), nullptr);
    EXPECT_EQ(movieCount(), movies - 1) << "the one before closed, none added";
}

} // namespace

namespace {

// A scheduled recording from the stepped clock's now on.
struct_ExtendedRecordList* Scheduled(int64_t startIn, int64_t length, int32_t repeat, const std::string& file)
{
    // The entry is made with new and given to a list by InsertEntry, and the tests do not delete
    // it themselves. It names no channel and no device, so the recorder takes what is set when it
    // falls due.
    auto* entry = new struct_ExtendedRecordList;
    const int64_t now = GetWallClockSeconds();
    // The times are counted from the stepped clock, not the machine's. A negative start makes an
    // entry that has already begun.
    entry->pStartTime = CTime(now + startIn);
    entry->pEndTime = CTime(now + startIn + length);
    entry->nRepeat = repeat;
    entry->pszTitle = "Telegiornale";
    entry->pszFileName = file;
    return entry;
}

TEST_F(RecorderTest, AScheduledRecordingStartsTwoSecondsEarlyStopsAfterItsEndAndTheDailyOneMovesOn)
{
    CreateScheduledRecordings();
    const std::string file = (std::filesystem::path(RecordFolder()) / "News.ZQV").string();
    // Whole minutes, as the list keeps them: from 20:16:00 for a minute.
    CExtRecCtrl* list = GetScheduledRecordings();
    list->InsertEntry(Scheduled(53, 60, REPEAT_DAILY, file));
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    ASSERT_NE(recorder->ScheduledItem(), nullptr) << "the first entry is armed";
    // The start is read from the armed item before anything is stepped. A daily entry moves on
    // afterwards, so it could not be read from the list any more.
    const int64_t start = recorder->ScheduledItem()->start;

    const auto [startedAt, stoppedAt] = StepThroughRecording(recorder);
    EXPECT_EQ(startedAt, start - 2) << "an analog device starts two seconds early";
    // The entry lasts a minute, so its end is start + 60. At that second it still records, and the
    // first tick that finds the clock beyond it stops it.
    EXPECT_EQ(stoppedAt, start + 61) << "stopped on the first tick after the end";
    EXPECT_EQ(State(), VRS_LIVE);
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    EXPECT_EQ(std::string(recorder->RecordProjects()[0]->pi_FileName), "News.MVM");
    EXPECT_TRUE(std::filesystem::exists(file)) << "the file the entry named";
    ASSERT_EQ(list->Entries().GetCount(), 1);
    // A day is 86400 seconds. The daily entry is not removed but gets its next start, and the
    // recorder arms it again without being told.
    EXPECT_EQ(list->GetFirstEntry()->pStartTime->GetTime(), start + 86400) << "tomorrow at the same time";
    EXPECT_EQ(std::filesystem::path(list->GetFirstEntry()->pszFileName).filename(), "News04-03-2024_20ore16-00.ZQV")
        << "its next file named after its next start";
    EXPECT_EQ(recorder->ScheduledItem() ? int64_t(recorder->ScheduledItem()->start) : 0, start + 86400)
        << "and armed again";
}

// A recording falls due while a guide window is open: the window the user
// still works in holds it back, and five seconds after the last input it
// closes and the recording starts. "Programma" does not open the overview
// over a timer list in use. The full-screen guide is modal: the recording
// starts once its loop has ended.
TEST_F(RecorderTest, ADueRecordingWaitsForAGuideWindowInUseAndClosesItOnceIdle)
{
    CreateScheduledRecordings();
    CExtRecCtrl* list = GetScheduledRecordings();
    // Builds the full path of a recording; the two entries of this test differ in nothing else.
    const auto file = [this](const char* name) { return (std::filesystem::path(RecordFolder()) / name).string(); };
    list->InsertEntry(Scheduled(20, 30, REPEAT_ONCE, file("Lista.ZQV")));
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    ASSERT_NE(recorder->ScheduledItem(), nullptr);
    // Input as the program's message loop hands it on.
    const auto touch = [](HWND window) {
        MSG msg{};
        msg.hwnd = window;
        msg.message = WM_MOUSEMOVE;
        CWnd::WalkPreTranslateTree(nullptr, &msg);
    };
    // Moves the mouse once a second, well within the five seconds after which the window would
    // count as idle. The time returned is that of the last move, from which the closing is
    // reckoned.
    const auto touchUntil = [&](HWND window, int64_t until) {
        while (GetWallClockSeconds() < until) {
            StepMs(1000);
            touch(window);
        }
        return GetWallClockSeconds();
    };

    CEPGDlg* timerList = GetProgrammeGuideDialog();
    ASSERT_TRUE(timerList);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_TIMER_LIST);
    ASSERT_TRUE(timerList->GetSafeHwnd() && timerList->IsWindowVisible());
    touch(timerList->GetSafeHwnd());
    {
        // These steps are there in case the overview opens after all: they would close it, so that
        // the test fails by its count and does not hang in the overview's loop.
        DialogSteps overview("Guida TV Online",
                             {[](HWND window) { PostMessage(window, WM_COMMAND, IDC_EPGO_CLOSE, 0); }});
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_PROGRAMME_GRID);
        EXPECT_EQ(overview.opened, 0) << "the timer list in use stays, the overview does not open";
    }
    // Going three seconds beyond the start takes the clock well past the moment, two seconds
    // early, at which an analog recording would have begun.
    int64_t lastInput = touchUntil(timerList->GetSafeHwnd(), int64_t(recorder->ScheduledItem()->start) + 3);
    EXPECT_FALSE(recorder->IsRecordingActive()) << "held back while the list is in use";
    EXPECT_TRUE(timerList->GetSafeHwnd() && timerList->IsWindowVisible());
    const int64_t startedAt = StepThroughRecording(recorder).first;
    // Idle begins five seconds after the last move. The clock of the check counts whole seconds,
    // hence the second of play up to six.
    EXPECT_GE(startedAt, lastInput + 5);
    EXPECT_LE(startedAt, lastInput + 6);
    EXPECT_FALSE(timerList->GetSafeHwnd() && timerList->IsWindowVisible()) << "the idle list closed";

    list->InsertEntry(Scheduled(20, 30, REPEAT_ONCE, file("Griglia.ZQV")));
    // The entry came in after the first recording was done, so the recorder is told to look for
    // the next one.
    recorder->NextRecord();
    ASSERT_NE(recorder->ScheduledItem(), nullptr);
    const int64_t due = int64_t(recorder->ScheduledItem()->start) + 3;
    int64_t endedAt = 0;
    bool heldInUse = false, heldWhileOpen = false;
    DialogSteps overview("Guida TV Online", {[&](HWND window) {
                             // The overview's object exists while its modal loop runs and is
                             // reached through the recorder; afterwards the recorder gives null.
                             CEPGOverView* shown = recorder->ProgrammeOverview();
                             ASSERT_TRUE(shown);
                             lastInput = touchUntil(window, due);
                             heldInUse = !recorder->IsRecordingActive() && shown->ContinueModal();
                             // ContinueModal tells whether the loop is still to go on. The
                             // overview ends itself by that, and the wait gives up after ten
                             // seconds in case it does not.
                             for (int waited = 0; shown->ContinueModal() && waited < 10'000; waited += 40)
                                 StepMs(40);
                             endedAt = shown->ContinueModal() ? 0 : GetWallClockSeconds();
                             // The loop has been told to end but this step still runs inside it.
                             // The second stepped here shows that the recording does not begin as
                             // long as the overview has not returned.
                             StepMs(1000);
                             heldWhileOpen = !recorder->IsRecordingActive();
                             PostMessage(window, WM_COMMAND, IDC_EPGO_CLOSE, 0);
                         }});
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_PROGRAMME_GRID);
    ASSERT_EQ(overview.opened, 1);
    EXPECT_TRUE(heldInUse) << "the overview in use holds the recording back";
    EXPECT_GE(endedAt, lastInput + 5) << "the idle overview ended itself";
    EXPECT_LE(endedAt, lastInput + 6);
    EXPECT_TRUE(heldWhileOpen) << "not while the overview's loop runs";
    EXPECT_EQ(recorder->ProgrammeOverview(), nullptr);
    // 400 ms are enough for one more tick of the recorder's timer after the overview has gone.
    StepMs(400);
    EXPECT_TRUE(recorder->IsRecordingActive()) << "at the next tick";
}

// The guide windows are in use for five seconds after the last input: at
// 4999 ms they stay, at 5000 ms they close for a due recording.
TEST_F(RecorderTest, AGuideWindowIsIdleFiveSecondsAfterItsLastInput)
{
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    // Input as the program's message loop hands it on, then the clock to one
    // millisecond before the bound.
    const auto touchAndWait = [this](HWND window) {
        MSG msg{};
        msg.hwnd = window;
        msg.message = WM_MOUSEMOVE;
        CWnd::WalkPreTranslateTree(nullptr, &msg);
        // 4960 ms are 124 whole steps, and the 39 added make 4999. The odd rest is given to the
        // clock alone, without pumping, as StepMs would round it up to 40 and pass the bound.
        StepMs(4960);
        devices.AdvanceMs(39);
    };
    const auto idleAtTheBound = [this](auto* window) {
        // Asked twice: at 4999 ms the window must refuse to close and a millisecond later it must
        // do so. The pair holds "was in use" and "closed then", so both have to be true.
        const bool inUse = !window->CloseIfIdle();
        devices.AdvanceMs(1);
        return std::pair{inUse, window->CloseIfIdle()};
    };

    CEPGDlg* timerList = GetProgrammeGuideDialog();
    ASSERT_TRUE(timerList);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_TIMER_LIST);
    ASSERT_TRUE(timerList->GetSafeHwnd() && timerList->IsWindowVisible());
    touchAndWait(timerList->GetSafeHwnd());
    EXPECT_EQ(idleAtTheBound(timerList), std::pair(true, true)) << "the timer list";
    PumpWindowMessages();
    EXPECT_FALSE(timerList->GetSafeHwnd() && timerList->IsWindowVisible());

    std::pair<bool, bool> overviewIdle{};
    DialogSteps overview("Guida TV Online", {[&](HWND window) {
                             if (CEPGOverView* shown = recorder->ProgrammeOverview()) {
                                 touchAndWait(window);
                                 overviewIdle = idleAtTheBound(shown);
                             }
                             // An overview that did not close itself is closed by its button, or
                             // the test would stay in its loop.
                             if (!overviewIdle.second) // it did not end itself
                                 PostMessage(window, WM_COMMAND, IDC_EPGO_CLOSE, 0);
                         }});
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_PROGRAMME_GRID);
    ASSERT_EQ(overview.opened, 1);
    EXPECT_EQ(overviewIdle, std::pair(true, true)) << "the overview";
    EXPECT_EQ(recorder->ProgrammeOverview(), nullptr);
}

// An entry names its channel and its devices: within a minute of the start
// the recorder tunes the channel, at the start it changes to the devices.
// (Entries of the other tests name no channel: they record the one shown.)
TEST_F(RecorderTest, AScheduledRecordingTunesItsChannelAndTakesTheDevicesItNames)
{
    constexpr const char* kSecondConverter = "ORVEX USB convertitore video 3";
    // The second converter is there from the start but is not the one the recorder opens, so a
    // change of device can be seen.
    devices.AddConverter({}, {}, kSecondConverter, "VID_1B80&PID_E34A");
    InstallRecorderServices(); // the controller tunes only for a recorder window
    CreateScheduledRecordings();
    CExtRecCtrl* list = GetScheduledRecordings();
    const std::string file = (std::filesystem::path(RecordFolder()) / "Channel.ZQV").string();
    // More than a minute ahead, so that the channel is not tuned on entering but while the clock
    // is stepped towards the start.
    struct_ExtendedRecordList* entry = Scheduled(90, 60, REPEAT_ONCE, file);
    list->InsertEntry(entry);
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    CChannelListStore& store = recorder->ChannelStore();
    CHANNEL_LIST_ENTRY* device = store.GetCurrentDevice();
    CHANNEL_LIST_ENTRY* held = AddAnalogChannel(store, 5, "Canale 5");
    ASSERT_TRUE(held);
    // The channel exists only once the recorder has opened its store, so its number is put into
    // the entry after that entry was inserted.
    entry->nChannelKey = store.GetChannelId(held);
    ASSERT_NE(store.GetCurrentChannel(), held);

    // 59 s before the start: the channel, still on the first converter.
    StepMs(32'000);
    EXPECT_EQ(store.GetCurrentChannel(), held);
    LONG tuned = 0;
    ASSERT_TRUE(recorder->Controller());
    EXPECT_EQ(recorder->Controller()->GetCurrentChannel(&tuned), S_OK);
    EXPECT_EQ(tuned, 5);
    // Tuning ahead of time must not change the device yet; the engine still has the first
    // converter's name.
    EXPECT_EQ(std::string(GetCaptureEngineSettings().videoDriver), CaptureDevices::kConverterName);

    // The user zaps away; at the start the entry's channel is back.
    CHANNEL_LIST_ENTRY* zapped = AddAnalogChannel(store, 7, "Canale 7");
    // Another channel is chosen between the early tuning and the start. The recorder therefore has
    // to look at the channel a second time when it begins.
    ASSERT_EQ(store.SelectChannel(zapped, false), S_OK);
    // The limit of 70 seconds lies beyond the start, so a recording that does not come ends the
    // loop and fails the next line.
    for (int step = 0; step < 70 * 25 && !recorder->IsRecordingActive(); ++step)
        StepMs(40);
    ASSERT_TRUE(recorder->IsRecordingActive());
    EXPECT_EQ(store.GetCurrentChannel(), held);
    EXPECT_EQ(recorder->Controller()->GetCurrentChannel(&tuned), S_OK);
    EXPECT_EQ(tuned, 5);
    recorder->StopCapture(false);

    // The next entry records a channel of the second converter (its entry
    // made while that converter was open once) on that converter.
    char firstDescription[256] = {};
    // The description identifies the first converter together with its name. It is kept so that
    // the way back leads to the same device entry, which is checked below.
    app->ReadIniText("VCR", "DeviceDescription", "", firstDescription, sizeof firstDescription);
    // Opens a device as the settings do: the names go into the ini for picture and sound, and
    // going live reads them.
    const auto openDevice = [&](const char* name, const char* description) {
        for (const char* key : {"VideoDriver", "AudioDriver"})
            app->WriteIniText("VCR", key, name);
        app->WriteIniText("VCR", "DeviceDescription", description);
        recorder->GoLive();
    };
    openDevice(kSecondConverter, "");
    CHANNEL_LIST_ENTRY* secondDevice = store.GetCurrentDevice();
    ASSERT_TRUE(secondDevice && secondDevice != device);
    auto onSecond = std::make_unique<CHANNEL_LIST_ENTRY>();
    onSecond->type = CHANNEL_ENTRY_CHANNEL;
    onSecond->number = 9;
    SetChannelEntryName(*onSecond, "Canale 9");
    // The channel is put under the second converter's entry, not under the current device at the
    // time of recording. The scheduled entry then has to find both by itself.
    CHANNEL_LIST_ENTRY* nine = store.AddEntry(onSecond, secondDevice, false);
    store.LinkChild(secondDevice, nullptr, nine);
    openDevice(CaptureDevices::kConverterName, firstDescription);
    ASSERT_EQ(store.GetCurrentDevice(), device);
    struct_ExtendedRecordList* next = Scheduled(90, 60, REPEAT_ONCE, file);
    // Picture and sound are both to come from the second converter; afterwards both names must
    // also stand in the ini.
    next->pszVideoDevice = next->pszAudioDevice = kSecondConverter;
    next->nChannelKey = store.GetChannelId(nine);
    list->InsertEntry(next);
    recorder->NextRecord();
    for (int step = 0; step < 100 * 25 && !recorder->IsRecordingActive(); ++step)
        StepMs(40);
    ASSERT_TRUE(recorder->IsRecordingActive());
    EXPECT_EQ(std::string(GetCaptureEngineSettings().videoDriver), kSecondConverter);
    for (const char* key : {"VideoDriver", "AudioDriver"}) {
        char stored[256] = {};
        app->ReadIniText("VCR", key, "", stored, sizeof stored);
        EXPECT_STREQ(stored, kSecondConverter) << key;
    }
    // The change of device must not cost time: the recording still begins two seconds ahead of the
    // entry's start.
    EXPECT_EQ(GetWallClockSeconds(), int64_t(next->pStartTime->GetTime()) - 2);
    EXPECT_EQ(store.GetCurrentChannel(), nine) << "tuned on the converter it belongs to";
    EXPECT_EQ(recorder->Controller()->GetCurrentChannel(&tuned), S_OK);
    EXPECT_EQ(tuned, 9);
    recorder->StopCapture(false);
}

TEST_F(RecorderTest, AnEntryWhoseStartPassedButWhoseEndLiesAheadStartsAtTheNextTick)
{
    CreateScheduledRecordings();
    // Seven seconds back from 20:15:07 is 20:15:00, and the entry ends at 20:16:00. Its start has
    // been missed but 53 seconds are left to record.
    GetScheduledRecordings()->InsertEntry(
        Scheduled(-7, 60, REPEAT_ONCE, (std::filesystem::path(RecordFolder()) / "Late.ZQV").string()));
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->IsRecordingActive(), 0);
    // Entering the mode does not start the recording itself. 320 ms are eight steps, enough for
    // the recorder's next timer tick.
    StepMs(320);
    EXPECT_EQ(recorder->IsRecordingActive(), 1);
}

TEST_F(RecorderTest, LeavingAMinuteBeforeAScheduledStartAsksAndTheAnswerKeepsOrEndsTheEntry)
{
    CreateScheduledRecordings();
    CExtRecCtrl* list = GetScheduledRecordings();
    const std::string file = (std::filesystem::path(RecordFolder()) / "Soon.ZQV").string();
    // 59 seconds ahead is just under the minute within which leaving asks, and a daily entry is
    // taken so that it can be told whether it was dropped or moved on.
    list->InsertEntry(Scheduled(59, 60, REPEAT_DAILY, file));
    SwitchToRecorderMode();
    ASSERT_TRUE(IsRecorderMode());
    const int64_t start = GetScheduledRecordings()->GetFirstEntry()->pStartTime->GetTime();
    // The recorder's windows took their resources from the remote-control module.
    ASSERT_TRUE(LoadRemoteControlResources((tev::test::BinaryDir() + "/app/" + kRemoteControlResourceModule).c_str()));
    // The module is loaded and made the source of resources, as an open recorder may have it. The
    // test then follows whether it stays with the recorder and goes with it.
    ASSERT_TRUE(SwitchToRemoteControlResources(true));
    const HINSTANCE resources = AfxGetResourceHandle();

    // The answers are numbers of the buttons. This one keeps the recorder open, so nothing may
    // have been torn down before the question: entry, picture and resources are all still there.
    sink.QueueAnswer(1); // "Non chiudere"
    LeaveRecorderMode(false);
    EXPECT_TRUE(IsRecorderMode()) << "kept";
    EXPECT_EQ(AfxGetResourceHandle(), resources) << "the module stays while the recorder does";
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("meno di un minuto"), std::string::npos);
    EXPECT_NE(GetRecorderWindow()->ScheduledItem(), nullptr) << "still armed";
    EXPECT_EQ(GetRecorderWindow()->IsPreviewRunning(), 1) << "and still live";

    // The other answer gives up today's recording and leaves. The entry itself stays in the list
    // with tomorrow's start.
    sink.QueueAnswer(0); // "Elimina registrazione"
    LeaveRecorderMode(false);
    EXPECT_FALSE(IsRecorderMode());
    ASSERT_EQ(list->Entries().GetCount(), 1);
    EXPECT_EQ(list->GetFirstEntry()->pStartTime->GetTime(), start + 86400) << "the daily entry moves on";
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle()) << "the module is freed";
}

TEST_F(RecorderTest, TheRecordButtonAsksWhenAScheduledRecordingStartsWithinFiveMinutes)
{
    struct Case {
        const char* what;
        int64_t startIn;
        int answer; // -1: no question
        bool records;
    } cases[] = {
        // Each entry stays in the list: the earliest comes first.
        {"more than five minutes ahead", 360, -1, true},
        {"four minutes ahead, No", 240, 0, false},
        {"four minutes ahead, Yes", 240, 1, true},
    };
    for (const Case& c : cases) {
        // The list is made again for each case while the entries stay, so the starts are chosen in
        // falling order: 360 and then 240 seconds.
        CreateScheduledRecordings();
        GetScheduledRecordings()->InsertEntry(
            Scheduled(c.startIn, 60, REPEAT_ONCE, (std::filesystem::path(RecordFolder()) / "Later.ZQV").string()));
        CRecorder* recorder = OpenOnAChannel();
        ASSERT_NE(recorder, nullptr) << c.what;
        ASSERT_NE(recorder->ScheduledItem(), nullptr) << c.what;
        sink.Clear();
        // An answer is prepared only where a question is expected; the count of questions below is
        // 0 or 1 accordingly.
        if (c.answer >= 0)
            sink.QueueAnswer(c.answer);
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        const auto questions = sink.Events(UiEventKind::TwoButtons);
        ASSERT_EQ(questions.size(), c.answer >= 0 ? 1u : 0u) << c.what;
        if (c.answer >= 0) {
            EXPECT_NE(questions[0].text.find("meno di 5 minuti"), std::string::npos) << c.what;
        }
        EXPECT_EQ(recorder->IsRecordingActive(), c.records ? 1 : 0) << c.what;
        const RecordItem* item = recorder->ScheduledItem();
        // A manual recording has no end set, which shows as 0. An item with an end is thus the
        // scheduled one, still armed because the user decided against recording.
        EXPECT_EQ(item && item->end != 0, !c.records)
            << c.what << ": a manual recording lets the armed one go and takes an open end";
        // The second press ends the recording, so that leaving finds the recorder at rest and the
        // next case can open a new one.
        if (c.records)
            recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        LeaveRecorderMode(false);
        ASSERT_FALSE(IsRecorderMode()) << c.what;
    }
}

} // namespace

namespace {

TEST_F(RecorderTest, NinetyOneTouchMinutesStopAtOneThirtyAndAChosenCommandChosenAgainCancels)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    // The command numbers follow each other in half hours: the second stands for 60 minutes and
    // the third for 90. Choosing another replaces the one before, choosing the same again clears
    // it.
    recorder->SendMessage(WM_COMMAND, ID_ONE_TOUCH_FIRST + 1);
    EXPECT_EQ(recorder->OneTouchMinutes(), 60);
    recorder->SendMessage(WM_COMMAND, ID_ONE_TOUCH_FIRST + 1);
    EXPECT_EQ(recorder->OneTouchMinutes(), 0) << "chosen twice: cancelled";
    recorder->SendMessage(WM_COMMAND, ID_ONE_TOUCH_TO_PROGRAMME_END);
    EXPECT_EQ(recorder->OneTouchMinutes(), 210);
    recorder->SendMessage(WM_COMMAND, ID_ONE_TOUCH_FIRST + 2);
    EXPECT_EQ(recorder->OneTouchMinutes(), 90);

    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_EQ(recorder->IsRecordingActive(), 1);
    StepMs(400);
    // Only the wall clock jumps, since stepping through an hour and a half of pictures would take
    // long. With the 800 ms stepped around it the recording stands at 5399.8 of its 5400 seconds.
    AdvanceManualWallClock(90 * 60 * 1000 - 1000);
    StepMs(400);
    EXPECT_EQ(recorder->IsRecordingActive(), 1) << "not before an hour and a half";
    // The wall clock counts whole seconds: the stop comes within one more
    // second and a tick of the supervision timer.
    StepMs(2000);
    EXPECT_EQ(recorder->IsRecordingActive(), 0) << "stopped at 1:30";
    // The chosen length belongs to one recording, and the next one starts without a limit of this
    // kind.
    EXPECT_EQ(recorder->OneTouchMinutes(), 0) << "used once";
    EXPECT_EQ(recorder->RecordProjects().size(), 1u);
}

TEST_F(RecorderRecordingTest, ARecordingStopsAfterSixHours)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    // No length is chosen, so what ends this recording is the general limit.
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_EQ(recorder->IsRecordingActive(), 1);
    StepMs(400);
    // The lead of two seconds counts off the recording's time.
    AdvanceManualWallClock((6 * 3600 + 1) * 1000);
    // By now 6 h and 1.8 s have passed. Less the two seconds of lead that is still under six
    // hours; the 2.4 s stepped next carry it over.
    StepMs(400);
    EXPECT_EQ(recorder->IsRecordingActive(), 1) << "six hours and one second of wall clock are not more than six";
    StepMs(2400);
    EXPECT_EQ(recorder->IsRecordingActive(), 0) << "past six hours";
}

} // namespace

namespace {

TEST_F(RecorderRecordingTest, ARecordingOnASmallDiskStopsBeforeLessThanTwentyFiveMegabytesRemain)
{
    const std::string folder = (dir.Path() / "small").string();
    // The work inside returns a text that is empty on success, so each check is a return and not
    // an expectation. The text is compared outside.
    const std::string failure = InPrivateMounts([&]() -> std::string {
        // A file system of 32 MB in memory takes the place of the disk. Only about 7 MB can be
        // written before the limit of 25 MB is reached, which keeps the test short.
        if (std::string mounted = MountTmpfs(folder, "none", "32m"); !mounted.empty())
            return mounted;
        SetPathSetting(kWorkFolderTvRecords, nullptr, folder.c_str(), 0);
        CRecorder* recorder = OpenOnAChannel();
        if (!recorder)
            return "no recorder";
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        if (!recorder->IsRecordingActive())
            return "no recording";
        int64_t steppedMs = 0;
        // The loop ends by itself after ten minutes of stepped time, in case the recording does
        // not stop.
        while (recorder->IsRecordingActive() && steppedMs < 600'000) {
            StepMs(40);
            steppedMs += 40;
        }
        const uint64_t free = GetDiskFreeBytes(folder.c_str());
        if (recorder->IsRecordingActive())
            return "still recording with " + std::to_string(free) + " bytes free";
        // The range leaves room on both sides of 25 MB: the stop is decided at a tick, and closing
        // the file and saving the project still write a little.
        if (free >= (26u << 20) || free < (22u << 20))
            return "stopped with " + std::to_string(free) + " bytes free";
        // The last box is looked at, as the message about the disk is the one that comes with the
        // stop.
        if (BoxTexts().empty() || BoxTexts().back().find("Spazio su hard disk insufficiente") == std::string::npos)
            return "no message";
        if (State() != VRS_LIVE || !recorder->IsPreviewRunning())
            return "not live again";
        if (recorder->RecordProjects().size() != 1)
            return "the recording made no project";
        LeaveRecorderMode(false);
        return "";
    });
    EXPECT_EQ(failure, "");
}

} // namespace

namespace {

TEST_F(RecorderTest, ARequestedRecordingThatOverlapsIsAddedOnlyWhenTheUserInsists)
{
    CreateScheduledRecordings();
    CExtRecCtrl* list = GetScheduledRecordings();
    SwitchToRecorderMode();
    ASSERT_TRUE(IsRecorderMode());
    // A request is a row of texts in a fixed order: the command, three fields left empty here, the
    // start's date and time, the end's date and time, and the title.
    const auto request = [](const char* command, const char* from, const char* to) {
        return std::vector<std::string>{command, "", "", "", "4.3.2024", from, "4.3.2024", to, "Film"};
    };
    ASSERT_TRUE(list->HandleRecordRequest(request("+", "20:00", "22:00"))) << ::testing::PrintToString(BoxTexts());
    ASSERT_EQ(list->Entries().GetCount(), 1);
    EXPECT_EQ(list->GetFirstEntry()->pszFileName, (std::filesystem::path(RecordFolder()) / "Film").string());
    // The request goes to the list and not to the recorder, which nevertheless has to notice it
    // and arm the entry.
    EXPECT_NE(GetRecorderWindow()->ScheduledItem(), nullptr) << "the recorder arms it";

    // 21:00 to 21:30 lies inside the entry from 20:00 to 22:00. The call returns true although
    // nothing is added, since the request was dealt with by the user's answer.
    sink.QueueAnswer(0); // "Non aggiungere"
    EXPECT_TRUE(list->HandleRecordRequest(request("+", "21:00", "21:30")));
    EXPECT_EQ(list->Entries().GetCount(), 1) << "refused";
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("si sovrappone"), std::string::npos);
    sink.QueueAnswer(1); // "Applica tuttavia"
    EXPECT_TRUE(list->HandleRecordRequest(request("+", "21:00", "21:30")));
    EXPECT_EQ(list->Entries().GetCount(), 2) << "added when the user insists";
    // The new entry begins in the minute in which the first one ends, and that is no overlap. The
    // number of questions must stay at two.
    EXPECT_TRUE(list->HandleRecordRequest(request("+", "22:00", "23:00"))) << "touching does not overlap";
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 2u);
    EXPECT_EQ(list->Entries().GetCount(), 3);

    // The clock stands at 20:15 and a few seconds, so a start at 20:15 is already over.
    EXPECT_FALSE(list->HandleRecordRequest({"+", "", "", "", "3.3.2024", "20:15", "3.3.2024", "21:00", "Film"}))
        << "its start has passed";
    EXPECT_NE(BoxTexts().back().find("orario di inizio"), std::string::npos);
    // Removing goes by the same fields as adding: the times pick out the one entry that was
    // inserted against the warning.
    EXPECT_TRUE(list->HandleRecordRequest(request("-", "21:00", "21:30")));
    EXPECT_EQ(list->Entries().GetCount(), 2) << "removed";
    // A command other than plus and minus is refused.
    EXPECT_FALSE(list->HandleRecordRequest(request("*", "21:00", "21:30")));
}

} // namespace

namespace {

// The recorder on the transport-stream tuner: a recording of a scanned TV
// channel in the digital recording state, the tuning guard of a channel
// change and the multiplexer restarted after a writer error.
class RecorderDigitalTest : public OnTsBroadcast<RecorderTest> {
protected:
    // The tuner has to exist before the recorder opens, as the recorder looks for the device named
    // in the ini. The name for the sound is left empty, because the tuner delivers the sound in
    // its own stream.
    void SetUp() override
    {
        RecorderTest::SetUp();
        // The broadcast is made once for the suite. If that failed, its reason ends the test here.
        ASSERT_EQ(s_broadcast->Failure(), "");
        SetModuleLibraryFolder((BinaryDir() + "/RegModule").c_str());
        tuner = std::make_unique<CTransportStreamTuner>(
            TsTunerSetup{s_broadcast->Folder(), DVB_NETWORK_T, TsTunerBroadcast::kTunerName});
        app->WriteIniText("VCR", "VideoDriver", TsTunerBroadcast::kTunerName);
        app->WriteIniText("VCR", "AudioDriver", "");
        InstallRecorderServices();
    }
    void TearDown() override
    {
        // The recorder lets go of the tuner before it goes.
        if (GetRecorderWindow())
            delete GetRecorderWindow();
        tuner.reset();
        SetModuleLibraryFolder(nullptr);
        RecorderTest::TearDown();
    }
    // Opens the recorder on the tuner and scans the fixture's transponders.
    CRecorder* OpenScanned()
    {
        // Opening the recorder gives a digital controller only if the tuner was found. Anything
        // else fails here with a message, and callers just have to check for null.
        SwitchToRecorderMode();
        CRecorder* recorder = GetRecorderWindow();
        auto* controller = recorder ? dynamic_cast<CBDACaptureCtrl*>(recorder->Controller()) : nullptr;
        if (!controller) {
            ADD_FAILURE() << "no digital controller";
            return nullptr;
        }
        // The transponder list is given by the fixture, so the scan visits exactly the frequencies
        // the broadcast has files for.
        controller->SetNetworkTransponders(FixtureTransponderLines(false));
        ScanTransponders(controller);
        return recorder;
    }
    static CHANNEL_LIST_ENTRY* ChannelNamed(CRecorder* recorder, const std::string& name)
    {
        // Looks the channel up by the name the scan read from the broadcast; it exists only after
        // the scan.
        return StoreChannelNamed(recorder->ChannelStore(), name);
    }
    // The scanned recorder tuned to "Rete Uno", its guide's loader done; null on a failure.
    CRecorder* OpenOnReteUno(CHANNEL_LIST_ENTRY** channel)
    {
        // The channel is handed back through the pointer as well, and it is null if the scan did
        // not find it. In that case the recorder is not returned either.
        CRecorder* recorder = OpenScanned();
        *channel = recorder ? ChannelNamed(recorder, "Rete Uno") : nullptr;
        if (!*channel || recorder->ChannelStore().SelectChannel(*channel, false) != S_OK || !recorder->GuideData())
            return nullptr;
        // The loader works on the stepped clock, so waiting for it means stepping. It gets 20
        // seconds before the test gives up.
        for (int waited = 0; recorder->GuideData()->LoaderRunning() && waited < 20'000; waited += 40)
            StepMs(40);
        return recorder->GuideData()->LoaderRunning() ? nullptr : recorder;
    }
    // Steps until a stopped digital recording is finished (ten seconds and a tick at most).
    bool StepUntilFinished(CRecorder* recorder)
    {
        // A stopped digital recording is completed when the live picture is back or after ten
        // seconds. The 300 ms on top allow for the tick that notices it.
        for (int waited = 0; recorder->IsDigitalStopPending() && waited <= 10'300; waited += 40)
            StepMs(40);
        return !recorder->IsDigitalStopPending();
    }

    // Owned by the fixture and released in TearDown after the recorder, which uses it as its
    // capture device.
    std::unique_ptr<CTransportStreamTuner> tuner;
};

TEST_F(RecorderDigitalTest, ADigitalRecordingRunsInTheDigitalStateAndBecomesAnMpegProject)
{
    // With detection on, the end of the recording has to analyse its frames too, so the test
    // covers the path through the analysis along with the recording.
    SaveSampleBase.VidRecFlags |= VRF_DETECT_COMMERCIALS;
    InstallVideoSourceServices(); // the analysis reads the recorded frames
    CRecorder* recorder = OpenScanned();
    ASSERT_TRUE(recorder);
    EXPECT_EQ(State(), VRS_LIVE_DIGITAL);
    // A digital tuner starts eight seconds ahead of an entry, against the two of an analog
    // converter; a later test measures it at a scheduled recording.
    EXPECT_EQ(recorder->StartLeadSeconds(), 8);
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Uno"), false), S_OK);

    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    EXPECT_EQ(State(), VRS_RECORD_DIGITAL);
    EXPECT_TRUE(IsRecorderDigitalLiveActive());
    StepMs(20'000);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    EXPECT_EQ(State(), VRS_LIVE_DIGITAL);
    // The state is already live again, but the file is not complete until the writer has ended its
    // stream. The project comes after that, and so the test steps on.
    EXPECT_TRUE(recorder->RecordProjects().empty()) << "the writer ends its stream first";
    ASSERT_TRUE(StepUntilFinished(recorder));
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    ProjektInfo* project = recorder->RecordProjects()[0];
    const std::string saved = (std::filesystem::path(project->pi_DirName) / project->pi_FileName).string();
    EXPECT_TRUE(std::filesystem::exists(saved));
    // The recording lies beside its project under the same stem with the extension of its format.
    const std::string recorded = std::filesystem::path(saved).replace_extension(".MPG").string();
    const auto codecs = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", recorded});
    EXPECT_EQ(codecs.exitCode, 0) << codecs.output;
    EXPECT_NE(codecs.output.find("mpeg2video"), std::string::npos) << codecs.output;
    EXPECT_NE(codecs.output.find("mp2"), std::string::npos) << codecs.output;
    const auto duration = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", recorded});
    // Judged by a foreign program, the file has to be as long as the time that was stepped, give
    // or take a second for the start and the end.
    EXPECT_NEAR(std::atof(duration.output.c_str()), 20.0, 1.0);

    // The commercial analysis measured every frame of the recording and kept its results beside it.
    EXPECT_FALSE(recorder->IsCommercialAnalysisActive());
    // The analysis is read from its own file with a script and not through the program, so what is
    // tested is what was really written.
    const auto lists = RunPythonScript("tvrecorder/read_avd_lists.py", {MakeAvdFileName(recorded.c_str(), 1)});
    ASSERT_EQ(lists.exitCode, 0) << lists.output;
    EXPECT_NE(lists.output.find("fran.head=5 1 "), std::string::npos) << lists.output;
    EXPECT_NE(lists.output.find("fran.event=1 0"), std::string::npos) << lists.output;
}

// A recording of a digital channel closes the timer list, whose guide
// updates would retune the tuner, and the channel list.
// A new digital entry records on the tuned channel, with no channel to pick;
// without a TV folder its file goes into the capture folder.
TEST_F(RecorderDigitalTest, ANewDigitalEntryTakesTheTunedChannelAndWithoutATvFolderTheCaptureFolder)
{
    CHANNEL_LIST_ENTRY* reteUno = nullptr;
    CRecorder* recorder = OpenOnReteUno(&reteUno);
    ASSERT_TRUE(recorder);
    const std::string capture = (dir.Path() / "capture").string();
    std::filesystem::create_directories(capture);
    // Both folders are set: the capture folder to a new one and the TV folder to nothing. The path
    // shown in the editor then tells which of the two was used.
    SetPathSetting(kWorkFolderCapture, nullptr, capture.c_str(), 0);
    SetPathSetting(kWorkFolderTvRecords, nullptr, "", 0);
    struct_ExtendedRecordList entry;
    CEPGManualEditDlg editor(&entry, recorder);
    // Both start as true and are expected to become false, so a step that did not run would fail
    // the test.
    bool channelShown = true, channelEnabled = true;
    std::string channelText, path;
    DialogSteps steps("Modifica", {[&](HWND dialog) {
                          HWND channels = GetDlgItem(dialog, IDC_EPGM_CHANNEL);
                          channelShown = IsWindowVisible(channels);
                          channelEnabled = IsWindowEnabled(channels);
                          channelText = DlgItemText(dialog, IDC_EPGM_CHANNEL);
                          SetDlgItemText(dialog, IDC_EPGM_TITLE, "Film");
                          path = DlgItemText(dialog, IDC_EPGM_DEST_PATH);
                          PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                      }});
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    EXPECT_FALSE(channelShown);
    EXPECT_FALSE(channelEnabled);
    // The hidden list still holds the name of the tuned channel, and the entry gets its number
    // without any choice having been made.
    EXPECT_EQ(channelText, "Rete Uno");
    EXPECT_EQ(entry.nChannelKey, recorder->ChannelStore().GetChannelId(reteUno));
    EXPECT_EQ(path, capture + "/Film");
}

TEST_F(RecorderDigitalTest, ARecordingClosesTheTimerListAndTheChannelList)
{
    CHANNEL_LIST_ENTRY* channel = nullptr;
    CRecorder* recorder = OpenOnReteUno(&channel);
    ASSERT_TRUE(recorder);
    CEPGDlg* list = GetProgrammeGuideDialog();
    ASSERT_TRUE(list);
    // Both windows are opened first and checked to be there, as otherwise their absence after the
    // start would mean nothing.
    ASSERT_EQ(list->ShowGuide(), 1);
    recorder->ChannelStore().ShowDialog(true);
    ASSERT_TRUE(recorder->ChannelStore().Dialog());
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    EXPECT_EQ(State(), VRS_RECORD_DIGITAL);
    EXPECT_FALSE(list->GetSafeHwnd());
    EXPECT_FALSE(recorder->ChannelStore().Dialog());
    // Closing the channel list must not change the channel: the recording is of the one that was
    // tuned before.
    EXPECT_EQ(recorder->ChannelStore().CurrentChannel(), channel);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    // The recording is completed inside the test, so that the fixture does not take down a
    // recorder that is still waiting for its writer.
    EXPECT_TRUE(StepUntilFinished(recorder));
}

// Going live on a channel holds the commands back until the picture comes,
// for ten seconds at most; the guard polls every half second and lets go on
// the first poll past the time-out.
TEST_F(RecorderDigitalTest, TheTuningGuardHoldsTheCommandsForTenSecondsWhileNoPictureComes)
{
    CRecorder* recorder = OpenScanned();
    ASSERT_TRUE(recorder);
    SaveSampleBase.DVBPreBufferSizeInBytes = 1 << 30; // never reached here
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Notizie 24"), false), S_OK);
    // The guard belongs to going live. The recorder is therefore taken to playback first, where no
    // guard is on, and then back.
    recorder->SetRecorderState(VRS_PLAYBACK);
    EXPECT_FALSE(recorder->IsTuningGuardOn());
    recorder->SetRecorderState(VRS_LIVE);
    EXPECT_TRUE(recorder->IsTuningGuardOn());
    EXPECT_NE(recorder->IsBusy(), 0);
    // At exactly ten seconds the time-out has not been passed, so the guard holds. The 520 ms
    // after it take in the next of the half-second polls, which then lets go.
    StepMs(10'000);
    EXPECT_TRUE(recorder->IsTuningGuardOn()) << "not more than ten seconds yet";
    StepMs(520);
    EXPECT_FALSE(recorder->IsTuningGuardOn());
    EXPECT_EQ(recorder->IsBusy(), 0);
}

// A channel page's scan marks the recorder busy through the recorder's
// services until it ends.
TEST_F(RecorderDigitalTest, AScanMarksTheRecorderBusyUntilItEnds)
{
    CRecorder* recorder = OpenScanned();
    ASSERT_TRUE(recorder);
    TvRecorderServices& services = GetTvRecorderServices();
    // The time-out given here is far longer than the ten seconds of an ordinary channel change.
    // The busy state must therefore outlast the 20 seconds stepped and end with the second call.
    services.SetRecorderBusy(true, 0xFFFFFFF, 500);
    EXPECT_TRUE(services.IsRecorderBusy());
    StepMs(20'000);
    EXPECT_TRUE(services.IsRecorderBusy()) << "a scan may take long";
    services.SetRecorderBusy(false, 10000, 500);
    EXPECT_FALSE(services.IsRecorderBusy());
}

// A stopped digital recording waits for the live picture to come back, ten
// seconds at most; a recording started meanwhile, or leaving the recorder,
// finishes it first.
TEST_F(RecorderDigitalTest, AStoppedDigitalRecordingIsFinishedWhenThePictureIsBackOrAfterTenSeconds)
{
    CRecorder* recorder = OpenScanned();
    ASSERT_TRUE(recorder);
    SaveSampleBase.DVBPreBufferSizeInBytes = 1 << 30; // the picture never comes back here
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Uno"), false), S_OK);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    StepMs(2000);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    // 9960 ms are one step short of ten seconds, so the recording is still waiting. The 400 ms
    // that follow go past the limit and take in the tick that finishes it.
    StepMs(9960);
    EXPECT_TRUE(recorder->RecordProjects().empty()) << "not within ten seconds";
    StepMs(400);
    EXPECT_EQ(recorder->RecordProjects().size(), 1u);

    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    StepMs(2000);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_TRUE(recorder->IsDigitalStopPending());
    sink.Clear();
    // The third recording is started while the second still waits for its end. Starting it has to
    // finish the waiting one first, which is why a second project is there at once.
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    EXPECT_EQ(recorder->RecordProjects().size(), 2u) << "the next start finishes the recording before";
    EXPECT_TRUE(ShownTextHas("precedenti saranno rimosse")) << "and says so";
    EXPECT_EQ(recorder->IsRecordingActive(), 1);
    StepMs(2000);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_TRUE(recorder->IsDigitalStopPending());
    // The last recording is again left waiting, this time when the recorder is closed. Counting
    // the project files afterwards shows that it was not lost.
    LeaveRecorderMode(false);
    EXPECT_FALSE(IsRecorderMode());
    // Each finished recording saves one project file, so three recordings give three, whatever way
    // they were finished.
    int saved = 0;
    for (const auto& file : std::filesystem::directory_iterator(RecordFolder()))
        saved += file.path().extension() == ".MVM" ? 1 : 0;
    EXPECT_EQ(saved, 3) << "leaving finishes the last one";
}

TEST_F(RecorderDigitalTest, WithoutAChosenChannelTheRecordButtonSaysSoAndRecordsNothing)
{
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    // Without a scan the store has no channels, which differs from the analog device: there the
    // inputs would count.
    ASSERT_EQ(recorder->ChannelStore().GetCurrentChannel(), nullptr) << "nothing scanned yet";
    sink.Clear();
    // The press must lead to a message and nothing else. The messages were cleared just before, so
    // the text found is the answer to this press.
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    EXPECT_EQ(recorder->IsRecordingActive(), 0);
    EXPECT_TRUE(ShownTextHas("Non è stato scelto nessun canale"));
}

// A radio channel records its sound into a file of its own; no project is made of it.
// "Timer" opens the guide window beside the recorder with the channel's
// programmes; "Registra" makes the programme a scheduled recording into a
// file named after it, which the recorder then records on time.
TEST_F(RecorderDigitalTest, AProgrammeRecordedFromTheTimerListIsRecordedOnTime)
{
    CHANNEL_LIST_ENTRY* channel = nullptr;
    CRecorder* recorder = OpenOnReteUno(&channel);
    ASSERT_TRUE(recorder);
    CZQEPG* guide = recorder->GuideData();
    // The programme starts at 20:17 (the clock reads 20:15:07) and lasts a minute.
    const int64_t start = GetWallClockSeconds() - 7 + 120;
    auto entry = std::make_unique<EventListEntry>();
    entry->pEvent->tStart = CTime(start);
    entry->pEvent->tEnd = CTime(start + 60);
    entry->pEvent->Text(2) = "Dr. House";
    // The programme is filed under the channel's name and number, by which the guide window finds
    // it when it opens on the tuned channel.
    ASSERT_TRUE(guide->InsertEvent(channel->name, recorder->ChannelStore().GetChannelId(channel), entry, -1));

    recorder->SendMessage(WM_COMMAND, ID_RECORDER_TIMER_LIST);
    CEPGDlg* dialog = GetProgrammeGuideDialog();
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    EXPECT_TRUE(dialog->IsDigital());
    ASSERT_TRUE(dialog->ProgrammeList());
    EXPECT_EQ(dialog->ProgrammeList()->GetCount(), 1);
    ASSERT_TRUE(dialog->SelectedProgramme());
    EXPECT_EQ(dialog->SelectedProgramme()->pEvent->Text(2), "Dr. House");

    // The button makes an entry of the selected programme: title and times come from the
    // programme, and the file is named after the title.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_RECORD, BN_CLICKED));
    PumpWindowMessages();
    SaveWindowScreenshot(dialog->GetSafeHwnd(), "programme-guide");
    EXPECT_TRUE(dialog->IsListEdited());
    ASSERT_EQ(dialog->Entries().GetCount(), 1);
    const struct_ExtendedRecordList* scheduled = dialog->GetFirstEntry();
    EXPECT_EQ(scheduled->pszFileName, (std::filesystem::path(RecordFolder()) / "Dr. House.MPG").string());
    EXPECT_EQ(scheduled->nChannelKey, recorder->ChannelStore().GetChannelId(channel));
    // The recorder arms the entry while the window is still open, before OK has been pressed.
    ASSERT_TRUE(recorder->ScheduledItem());
    EXPECT_EQ(int64_t(recorder->ScheduledItem()->start), start);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_FALSE(dialog->GetSafeHwnd());
    EXPECT_EQ(dialog->Entries().GetCount(), 1) << "OK keeps the list";
    EXPECT_EQ(recorder->StatusBar()->MainText(), "Registrazione successiva: 03.03.24 20:17");
    // The tray server learns where the kept list lies, so it can start the recording with the program closed.
    std::ifstream tray(TrayServerIniPath());
    const std::string trayText{std::istreambuf_iterator<char>(tray), std::istreambuf_iterator<char>()};
    EXPECT_NE(trayText.find("EventLogPath=" + dialog->RecEventFile()), std::string::npos) << trayText;

    const auto [startedAt, stoppedAt] = StepThroughRecording(recorder);
    // The start is eight seconds early, but the end is not moved: one second after the programme's
    // minute, as with an analog recording.
    EXPECT_EQ(startedAt, start - 8) << "a digital tuner starts eight seconds early";
    EXPECT_EQ(stoppedAt, start + 61);
    ASSERT_TRUE(StepUntilFinished(recorder));
    const std::string recorded = (std::filesystem::path(RecordFolder()) / "Dr. House.MPG").string();
    const auto codecs = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", recorded});
    EXPECT_EQ(codecs.exitCode, 0) << codecs.output;
    EXPECT_NE(codecs.output.find("mpeg2video"), std::string::npos) << codecs.output;
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    EXPECT_EQ(std::string(recorder->RecordProjects()[0]->pi_FileName), "Dr. House.MVM");
    // An entry that is to run once is taken from the list when it has been recorded.
    EXPECT_EQ(dialog->Entries().GetCount(), 0) << "done";
}

// The open guide follows a channel changed on the bar.
TEST_F(RecorderDigitalTest, TheOpenGuideFollowsTheBarsChannel)
{
    CRecorder* recorder = OpenScanned();
    ASSERT_TRUE(recorder && recorder->BottomBar());
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Uno"), false), S_OK);
    CZQEPG* guide = recorder->GuideData();
    // The guide's loader has to finish first, since opening the window asks for the data it reads.
    for (int waited = 0; guide && guide->LoaderRunning() && waited < 20'000; waited += 40)
        StepMs(40);
    CEPGDlg* dialog = GetProgrammeGuideDialog();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->ShowGuide(), 1);
    // The window starts an update when it has no data for the channel. The same button cancels it,
    // which is done here and at the end so that no request is left running.
    if (dialog->IsUpdating())
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_UPDATE_DATA, BN_CLICKED));
    EXPECT_EQ(DlgItemText(dialog->GetSafeHwnd(), IDC_EPG_CHANNEL), "Rete Uno");
    recorder->BottomBar()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VCRBAR_CHANNEL_UP, BN_CLICKED));
    CHANNEL_LIST_ENTRY* now = recorder->ChannelStore().GetCurrentChannel();
    ASSERT_TRUE(now);
    // The bar must really have gone to another channel; otherwise equal names in the next line
    // would say nothing.
    ASSERT_STRNE(now->name, "Rete Uno");
    EXPECT_EQ(DlgItemText(dialog->GetSafeHwnd(), IDC_EPG_CHANNEL), now->name);
    if (dialog->IsUpdating())
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_UPDATE_DATA, BN_CLICKED));
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
}

// The digital live picture shows in the video mode the program's settings
// choose; one that can deinterlace offers the settings' deinterlace box,
// which sets the output's deinterlacing at once: its first mode, or none.
TEST_F(RecorderDigitalTest, OnAnOutputThatDeinterlacesTheBoxSetsItsDeinterlacingAtOnce)
{
    // The default mode is put back by the destructor, so it is restored even when one of the
    // assertions leaves the test early.
    struct DefaultMode {
        int32_t before = GetDefaultVideoModeId();
        ~DefaultMode() { SetDefaultVideoModeId(before); }
    } restore;
    SetDefaultVideoModeId(VIDEO_MODE_VMR9);
    CRecorder* recorder = OpenScanned();
    ASSERT_TRUE(recorder && recorder->BottomBar());
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Uno"), false), S_OK);
    // The live picture really runs in the chosen mode, which is needed before its deinterlacing
    // can be asked for.
    ASSERT_EQ(GetActiveVideoModeId(), VIDEO_MODE_VMR9);
    CZqVideoModeSettings modeSettings;
    ASSERT_EQ(GetActiveVideoModeSettings(&modeSettings), S_OK);
    std::vector<tDeinterlaceModeEntry> modes;
    // The list is read from the output itself, so the test expects the first mode this output
    // offers and does not name one.
    CollectDeinterlaceModes(modeSettings, modes);
    ASSERT_FALSE(modes.empty());
    // Asks the running mode for what it uses now, not the settings for what was chosen. The mode
    // comes with a reference that is given back after the question.
    const auto outputMode = [] {
        IZqVideoMode* mode = nullptr;
        VideoModeDescription taken;
        taken.mask = VMD_DEINTERLACE_MODE;
        if (FAILED(GetActiveVideoMode(&mode)) || !mode) {
            ADD_FAILURE() << "no active video mode";
            return GUID{};
        }
        mode->GetDescription(&taken);
        mode->Release();
        return taken.deinterlaceMode;
    };

    GetCaptureEngineSettings().antiInterlace = 0;
    // The two start with the opposite of what is expected, so that a dialog that did not open
    // could not pass.
    bool enabled = false, checked = true;
    std::vector<std::pair<GUID, int>> taken;
    DialogSteps settings("Impostazioni: videoregistratore", {[&](HWND window) {
                             HWND box = ::GetDlgItem(window, IDC_VRSET_DEINTERLACE);
                             enabled = ::IsWindowEnabled(box);
                             checked = ::IsDlgButtonChecked(window, IDC_VRSET_DEINTERLACE) == BST_CHECKED;
                             // The box is switched on and then off. After each click output and
                             // setting are read at once, with the dialog still open, as the change
                             // must not wait for OK.
                             for (const bool on : {true, false}) {
                                 ::CheckDlgButton(window, IDC_VRSET_DEINTERLACE, on ? BST_CHECKED : BST_UNCHECKED);
                                 ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_VRSET_DEINTERLACE, BN_CLICKED),
                                               LPARAM(box));
                                 taken.emplace_back(outputMode(), int(GetCaptureEngineSettings().antiInterlace));
                             }
                             ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                         }});
    recorder->BottomBar()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VCRBAR_SETUP, BN_CLICKED));
    ASSERT_EQ(settings.opened, 1);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked) << "the stored choice";
    // Switched on, the output has its first mode and the setting is 1; switched off, it has the
    // empty identifier for "none" and the setting is 0.
    EXPECT_EQ(taken, (std::vector<std::pair<GUID, int>>{{modes.front().mode, 1}, {GUID{}, 0}}));
}

// The timer list tells the bar when it opens and closes, hands the keys to
// the list just acted on, and with a recording no longer listed selects the
// last one.
TEST_F(RecorderDigitalTest, TheTimerListTellsTheBarFocusesItsListsAndFallsBackToTheLastRecording)
{
    CHANNEL_LIST_ENTRY* channel = nullptr;
    CRecorder* recorder = OpenOnReteUno(&channel);
    ASSERT_TRUE(recorder);
    auto entry = std::make_unique<EventListEntry>();
    entry->pEvent->tStart = CTime(GetWallClockSeconds() + 600);
    entry->pEvent->tEnd = CTime(GetWallClockSeconds() + 1200);
    entry->pEvent->Text(2) = "Breve";
    ASSERT_TRUE(
        recorder->GuideData()->InsertEvent(channel->name, recorder->ChannelStore().GetChannelId(channel), entry, -1));
    CEPGDlg* dialog = GetProgrammeGuideDialog();
    ASSERT_TRUE(dialog);
    // Two recordings are listed and neither is the one looked for later, so the fallback to the
    // last one can be told from a fallback to the first.
    dialog->InsertEntry(Scheduled(3600, 60, REPEAT_ONCE, RecordFolder() + "/A.MPG"));
    struct_ExtendedRecordList* last = Scheduled(7200, 60, REPEAT_ONCE, RecordFolder() + "/B.MPG");
    dialog->InsertEntry(last);

    // The flag is set by hand as if the bar's navigation had been built. The opening of the list
    // has to clear it, which makes the bar build it anew.
    recorder->m_bNavBuilt = true;
    ASSERT_EQ(dialog->ShowGuide(), 1);
    EXPECT_FALSE(recorder->m_bNavBuilt) << "the bar learns that the list opened";
    ASSERT_TRUE(dialog->ProgrammeList() && dialog->RecordList());

    // The focus lies on the control inside the list's view and not on the list itself, so that
    // control's handle is the one to compare.
    const auto hasFocus = [](CZQ_ZQTLCBaseListbox* list) {
        return ::GetFocus() == list->GetView()->GetControl()->GetSafeHwnd();
    };
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_DAY_TODAY, BN_CLICKED));
    EXPECT_TRUE(hasFocus(dialog->ProgrammeList()));
    // An entry that was never put into the list. Refreshing with it must not leave the window
    // without a selection but fall back to the last recording.
    struct_ExtendedRecordList gone;
    dialog->RefreshList(&gone);
    EXPECT_EQ(dialog->SelectedRecording(), last);
    EXPECT_TRUE(hasFocus(dialog->RecordList()));
    // With an entry that is in the list, that entry is selected and no fallback takes place.
    dialog->RefreshList(dialog->GetFirstEntry());
    EXPECT_EQ(dialog->SelectedRecording(), dialog->GetFirstEntry());

    recorder->m_bNavBuilt = true;
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_FALSE(dialog->GetSafeHwnd());
    EXPECT_FALSE(recorder->m_bNavBuilt) << "and that it closed";
}

// "Aggiorna" asks the tuner for the channel's guide and reads "Annulla"
// while it runs; pressed again it cancels. Cancel of the window asks only
// after a change, and "No" keeps the change.
TEST_F(RecorderDigitalTest, TheTimerListsUpdateCancelsAndItsCancelRestoresTheList)
{
    CRecorder* recorder = OpenScanned();
    ASSERT_TRUE(recorder);
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Uno"), false), S_OK);
    CZQEPG* guide = recorder->GuideData();
    for (int waited = 0; guide && guide->LoaderRunning() && waited < 20'000; waited += 40)
        StepMs(40);
    CEPGDlg* dialog = GetProgrammeGuideDialog();
    ASSERT_TRUE(dialog);
    // Without guide data the window asks for it at once.
    ASSERT_EQ(dialog->ShowGuide(), 1);
    // The broadcast used here has brought no guide data yet, so the window begins to ask by itself
    // and the button offers to cancel.
    EXPECT_TRUE(dialog->IsUpdating());
    EXPECT_EQ(DlgItemText(dialog->GetSafeHwnd(), IDC_EPG_UPDATE_DATA), "Annulla");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_UPDATE_DATA, BN_CLICKED));
    EXPECT_FALSE(dialog->IsUpdating());
    EXPECT_EQ(DlgItemText(dialog->GetSafeHwnd(), IDC_EPG_UPDATE_DATA), "Aggiorna");

    // Unchanged: Cancel asks nothing.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    EXPECT_FALSE(dialog->GetSafeHwnd());
    // Starting and cancelling an update does not count as a change of the list, so closing the
    // window raises no question.
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());

    const std::string file = (std::filesystem::path(RecordFolder()) / "Kept.ZQV").string();
    ASSERT_EQ(dialog->ShowGuide(), 1);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_UPDATE_DATA, BN_CLICKED)); // no update here
    struct_ExtendedRecordList* added = Scheduled(3600, 60, REPEAT_ONCE, file);
    dialog->InsertEntry(added);
    // The entry is selected by the refresh, because the remove button acts on the selected one.
    dialog->RefreshList(added);
    ASSERT_TRUE(dialog->SelectedRecording());
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_REMOVE, BN_CLICKED));
    EXPECT_TRUE(dialog->IsListEdited());
    EXPECT_EQ(dialog->Entries().GetCount(), 0);
    // The answer "No" means not to go back to the old list: the removed entry stays removed after
    // the window has closed.
    sink.QueueAnswer(2); // "No": the changes stay
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    EXPECT_TRUE(ShownTextHas("Hai elaborato la tua lista di registrazioni"));
    EXPECT_EQ(dialog->Entries().GetCount(), 0);
}

// The entry editor opened from the timer list stands beside the list: left
// of it where the screen has room, else right of it, its top on the list's.
TEST_F(RecorderDigitalTest, TheEntryEditorOpensBesideTheTimerListThatOpensIt)
{
    CHANNEL_LIST_ENTRY* channel = nullptr;
    ASSERT_TRUE(OpenOnReteUno(&channel));
    CEPGDlg* dialog = GetProgrammeGuideDialog();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->ShowGuide(), 1);
    RECT list{};
    dialog->GetWindowRect(&list);
    const int width = list.right - list.left;
    // The fixture gives the screen its size back.
    enum Side { LeftOfTheList, RightOfTheList, ScreensLeftEdge };
    // The list is moved to the right or left edge of a screen of a given width. At the left edge
    // there is no room before it; on the narrow screen there is none on either side.
    const struct {
        int screenWidth;
        bool listAtTheRight;
        Side side;
        const char* why;
    } cases[] = {{1920, true, LeftOfTheList, "room on the left"},
                 {1920, false, RightOfTheList, "none on the left"},
                 {1024, true, ScreensLeftEdge, "room on neither side: left, then kept on the screen"}};
    for (const auto& c : cases) {
        SetVirtualScreenSize(c.screenWidth, 1080);
        // Only the position is changed; the size flag keeps the width that was measured before the
        // loop and is used to reach the right edge.
        dialog->SetWindowPos(nullptr, c.listAtTheRight ? c.screenWidth - width : 0, 40, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER);
        dialog->GetWindowRect(&list);
        RECT editor{};
        DialogSteps steps("Modifica", {[&](HWND window) {
                              GetWindowRect(window, &editor);
                              PostMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                          }});
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPG_MANUAL, BN_CLICKED));
        ASSERT_EQ(steps.opened, 1) << c.why;
        // The edge that has to touch depends on the side: the editor's right edge meets the list's
        // left one, or its left edge meets the list's right one. In the last case its left edge
        // lies at 0.
        const LONG edge = c.side == LeftOfTheList ? editor.right : editor.left;
        EXPECT_EQ(edge, c.side == LeftOfTheList ? list.left : c.side == RightOfTheList ? list.right : 0) << c.why;
        EXPECT_EQ(editor.top, list.top) << c.why;
    }
    // The editor was cancelled three times, so no entry may have been made on the way.
    EXPECT_EQ(dialog->Entries().GetCount(), 0) << "cancelled";
}

// The timer window drawn on the screen: each recording is its skin picture
// (a clash with another entry has pictures of its own, selected or not),
// a programme line is as high as its texts and wears the painter's picture,
// and the channel's logo stands left of its name.
TEST_F(RecorderDigitalTest, TheTimerWindowDrawsItsLinesFromTheSkinAndTheChannelWithItsLogo)
{
    // A logo atlas whose one cell is the TV logo, plain red.
    const auto logos = dir.Path() / "prog" / "Bitmaps" / "default";
    // One plain colour fills the whole logo, so a single pixel is enough to tell whether the logo
    // is at a given place. The ini describes the picture as a grid of one cell and assigns the
    // cell to a channel.
    WriteBmp(logos / "dvblogo.bmp", 40, 30, [](int, int) { return uint32_t(RGB(200, 40, 40)); });
    WriteFileText(logos / "logo.ini", "[Base]\nCountX=1\nCountY=1\nLastLine=1\nDimX=40\nDimY=30\nChannelID0000=1\n");
    CHANNEL_LIST_ENTRY* channel = nullptr;
    CRecorder* recorder = OpenOnReteUno(&channel);
    ASSERT_TRUE(recorder);
    CZQEPG* guide = recorder->GuideData();
    const int64_t now = GetWallClockSeconds();
    const int32_t key = recorder->ChannelStore().GetChannelId(channel);
    for (int i = 0; i < 2; ++i) {
        auto entry = std::make_unique<EventListEntry>();
        entry->pEvent->tStart = CTime(now + 600 + i * 600);
        entry->pEvent->tEnd = CTime(now + 1200 + i * 600);
        entry->pEvent->Text(2) = i ? "Lungo" : "Breve";
        // Only the second programme gets a long description. The difference in height between the
        // two lines can then come from this text alone.
        if (i)
            entry->pEvent->Text(5) =
                "Una sera lunga, con molte parole, che va a capo piu volte nella riga della "
                "lista e poi ancora una volta, fino alla fine del racconto.";
        ASSERT_TRUE(guide->InsertEvent(channel->name, key, entry, -1));
    }
    CEPGDlg* dialog = GetProgrammeGuideDialog();
    ASSERT_TRUE(dialog);
    // Two recordings that clash, and one on its own.
    struct_ExtendedRecordList* clash = Scheduled(3600, 600, REPEAT_ONCE, RecordFolder() + "/A.MPG");
    dialog->InsertEntry(clash);
    dialog->InsertEntry(Scheduled(3900, 600, REPEAT_ONCE, RecordFolder() + "/B.MPG"));
    struct_ExtendedRecordList* alone = Scheduled(9000, 60, REPEAT_ONCE, RecordFolder() + "/C.MPG");
    dialog->InsertEntry(alone);
    for (struct_ExtendedRecordList* entry : {clash, alone})
        entry->nChannelKey = key;
    ASSERT_EQ(dialog->ShowGuide(), 1);
    PumpWindowMessages();
    SaveWindowScreenshot(dialog->GetSafeHwnd(), "programme-guide-skin");

    // The list gives its rectangle relative to its own window, while the colours are read from the
    // composed screen, so the corners are converted.
    const auto onScreen = [&](CZQ_ZQTLCBaseListbox* list, CZQ_ZQTLCViewItem* item) {
        RECT r{};
        EXPECT_TRUE(list->GetView()->GetItemRect(item, &r));
        ::MapWindowPoints(list->GetView()->GetControl()->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // A point of each recording's face right of its texts, above the repetition.
    const auto faceOf = [&](CZQ_ZQTLCViewItem* item) {
        // The point lies near the right edge and close to the top, where no text covers the
        // picture. The same spot is read from the skin's picture for comparison.
        const RECT r = onScreen(dialog->RecordList(), item);
        return ComposeScreen().ColorAt(r.right - 10, r.top + 8);
    };
    const auto pictureFace = [](const CZQ_DIB& picture) {
        // The upper byte is cut off, as it is not part of the colour and may differ between a
        // stored picture and the screen.
        return picture.GetPixelColorAt(picture.GetWidth() - 8, 6) & 0xFFFFFF;
    };
    const EpgRecordItemSkin& skin = dialog->RecordItemSkin();
    ASSERT_FALSE(skin.normal.IsEmpty());
    // A set keeps equal colours once. Four members mean that the chosen point tells the four
    // pictures apart, without which the comparisons below would be worthless.
    const std::set<COLORREF> faces{pictureFace(skin.normal), pictureFace(skin.selected), pictureFace(skin.conflict),
                                   pictureFace(skin.conflictSelected)};
    EXPECT_EQ(faces.size(), 4u) << "four looks";
    CZQ_ZQTLCBaseListbox* records = dialog->RecordList();
    ASSERT_EQ(records->GetCount(), 3);
    CZQ_ZQTLCViewItem* first = records->GetItemAt(0);
    CZQ_ZQTLCViewItem* second = records->GetNextItem(first);
    CZQ_ZQTLCViewItem* third = records->GetNextItem(second);
    EXPECT_EQ(faceOf(first), pictureFace(skin.conflict));
    EXPECT_EQ(faceOf(second), pictureFace(skin.conflict));
    EXPECT_EQ(faceOf(third), pictureFace(skin.selected)) << "the last one is chosen";
    // Selecting the clashing entry changes two lines: it takes the picture for selected clashes,
    // and the third line falls back to the normal one.
    dialog->RefreshList(clash);
    PumpWindowMessages();
    EXPECT_EQ(faceOf(records->GetItemAt(0)), pictureFace(skin.conflictSelected));
    EXPECT_EQ(faceOf(records->GetItemAt(2)), pictureFace(skin.normal));
    EXPECT_EQ(onScreen(records, records->GetItemAt(0)).bottom - onScreen(records, records->GetItemAt(0)).top, 60);

    // The programme lines: the long description makes its line taller.
    const ScreenImage& screen = ComposeScreen();
    CZQ_ZQTLCBaseListbox* programmes = dialog->ProgrammeList();
    ASSERT_EQ(programmes->GetCount(), 2);
    // The heights follow from the texts: the short line has its least height, the long one is more
    // than 20 pixels higher, and it begins exactly where the short one ends.
    const RECT shortLine = onScreen(programmes, programmes->GetItemAt(0));
    const RECT longLine = onScreen(programmes, programmes->GetNextItem(programmes->GetItemAt(0)));
    EXPECT_GT(shortLine.bottom - shortLine.top, 20);
    EXPECT_GT(longLine.bottom - longLine.top, shortLine.bottom - shortLine.top + 20);
    EXPECT_EQ(longLine.top, shortLine.bottom);
    EXPECT_NE(screen.ColorAt(shortLine.right - 6, shortLine.bottom - 5),
              screen.ColorAt(longLine.right - 6, longLine.bottom - 5))
        << "the chosen programme wears the selected picture";

    // The logo at the left, centred; the name starts past it.
    HWND name = ::GetDlgItem(dialog->GetSafeHwnd(), IDC_EPG_CHANNEL);
    ASSERT_TRUE(name);
    RECT box{};
    ::GetWindowRect(name, &box);
    ASSERT_TRUE(dialog->ChannelLogo());
    // The logo is 40 pixels wide and 30 high and stands in the middle of the name's box. A point
    // 39 to the right and 14 above the middle is therefore still red, one at 41 is not.
    const int middle = (box.top + box.bottom) / 2;
    EXPECT_EQ(screen.ColorAt(box.left + 2, middle) & 0xFFFFFF, RGB(200, 40, 40));
    EXPECT_EQ(screen.ColorAt(box.left + 39, middle - 14) & 0xFFFFFF, RGB(200, 40, 40));
    EXPECT_NE(screen.ColorAt(box.left + 41, middle) & 0xFFFFFF, RGB(200, 40, 40));
    const COLORREF background = screen.ColorAt(box.right - 2, middle);
    // Goes through the columns right of the logo until a pixel differs from the background, and
    // that is where the name begins. With a logo of 40 pixels and a gap of 10 the earliest place
    // is 50.
    int firstInk = -1;
    for (int x = box.left + 41; x < box.right && firstInk < 0; ++x)
        for (int y = box.top; y < box.bottom && firstInk < 0; ++y)
            if (screen.ColorAt(x, y) != background)
                firstInk = x - box.left;
    EXPECT_GE(firstInk, 50) << "10 pixels past the logo";
    EXPECT_LT(firstInk, 60);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
}

// The overview's update over the tuner: three marked channels on the three
// transponders, each carrying a schedule of its own, walked in turn.
class RecorderGuideUpdateTest : public RecorderDigitalTest {
protected:
    void SetUp() override
    {
        RecorderDigitalTest::SetUp();
        // The tuner made by the base plays the files shared by the suite. It is replaced by one on
        // a copy, because the schedules are added to the files and other tests must not see them.
        tuner.reset();
        const std::filesystem::path folder = dir.Path() / "broadcast";
        std::filesystem::create_directories(folder);
        for (const auto& item : std::filesystem::directory_iterator(s_broadcast->Folder()))
            std::filesystem::copy_file(item.path(), folder / item.path().filename());
        // Frequency, service and transport stream of the three channels. The schedule goes into
        // the file of its frequency, so each channel's programmes can be received only where that
        // channel is sent.
        for (const auto& [frequency, sid, tsid] : {std::tuple{474000, 1, 101}, {522000, 10, 102}, {634000, 20, 103}}) {
            const auto written = RunPythonScript(
                "support/make_si.py", {"schedule", (folder / (std::to_string(frequency) + ".ts")).string(),
                                       std::to_string(sid), std::to_string(tsid), "1", "2024-03-03", "0x60"});
            ASSERT_EQ(written.exitCode, 0) << written.output;
        }
        tuner = std::make_unique<CTransportStreamTuner>(
            TsTunerSetup{folder.string(), DVB_NETWORK_T, TsTunerBroadcast::kTunerName});
    }
    // The recorder scanned, with the channels marked for the guide.
    CRecorder* OpenMarked(const std::vector<std::string>& names)
    {
        CRecorder* recorder = OpenScanned();
        if (!recorder)
            return nullptr;
        auto* controller = static_cast<CBDACaptureCtrl*>(recorder->Controller());
        // A channel takes part in the guide's update when its programme carries the mark. A name
        // that was not found is passed over without an error.
        for (const std::string& name : names)
            if (CHANNEL_LIST_ENTRY* channel = ChannelNamed(recorder, name))
                controller->ProgramOfCode(channel->number)->flags |= DVB_PROGRAM_MARKED;
        // The recorder is left on "Rete Uno" whether it is marked or not, which is the channel the
        // tests expect to come back to.
        EXPECT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Uno"), false), S_OK);
        for (int waited = 0; recorder->GuideData()->LoaderRunning() && waited < 20'000; waited += 40)
            StepMs(40);
        return recorder;
    }
    static int EventsOn(CRecorder* recorder, const std::string& name)
    {
        // Adds up the programmes of one channel over all days of the guide. Zero means that
        // nothing was collected for it.
        const int key = recorder->ChannelStore().GetChannelId(ChannelNamed(recorder, name));
        int count = 0;
        for (const auto& day : recorder->GuideData()->Days())
            for (const auto& channel : day->channels)
                if (channel->nChannelKey == key)
                    count += int(channel->events.size());
        return count;
    }
};

TEST_F(RecorderGuideUpdateTest, TheUpdateWalksTheThreeMarkedChannelsAndCollectsEachSchedule)
{
    CRecorder* recorder = OpenMarked({"Rete Uno", "Canale Dieci", "Notizie 24"});
    ASSERT_TRUE(recorder);
    TraceCapture trace("guide_update.log");
    CEPGOverView overview(recorder);
    // The guide has to be handed over before the window is created, because the grid is filled
    // from it right away.
    overview.m_pEPG = recorder->GuideData();
    ASSERT_TRUE(overview.Create(IDD_EPG_OVERVIEW, recorder));
    overview.ShowWindow(SW_SHOW);
    EXPECT_TRUE(overview.Grid()) << "the grid shows from the start";
    overview.SendMessage(WM_COMMAND, ID_EPG_UPDATE_DVB);
    EXPECT_TRUE(trace.Contains("StartEPGDataRequest: Graph Build Up\n"));
    // Only changes are kept, so the list holds each status once, in the order of the walk.
    std::vector<std::string> statuses{overview.StatusText()};
    // The walk gets three minutes of stepped time for its three channels; the check after the loop
    // fails if it is not done by then.
    for (int waited = 0; overview.IsUpdating() && waited < 180'000; waited += 40) {
        StepMs(40);
        if (overview.StatusText() != statuses.back())
            statuses.push_back(overview.StatusText());
    }
    EXPECT_FALSE(overview.IsUpdating());
    // Each channel is named with its place in the walk, and at the end the line is cleared to a
    // single blank.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Aggiornamento Rete Uno in corso Canale 1/3 ...",
                                                  "Aggiornamento Canale Dieci in corso Canale 2/3 ...",
                                                  "Aggiornamento Notizie 24 in corso Canale 3/3 ...", " "}));
    for (const char* name : {"Rete Uno", "Canale Dieci", "Notizie 24"})
        EXPECT_GT(EventsOn(recorder, name), 0) << name;
    EXPECT_EQ(EventsOn(recorder, "Rete Due"), 0);
    // The grid in the overview's area shows the collected channels, one column each.
    ASSERT_TRUE(overview.Grid());
    PumpWindowMessages();
    EXPECT_TRUE(::IsWindowVisible(overview.Grid()->GetSafeHwnd()));
    std::vector<std::string> columns;
    for (const CHANNEL_ID& channel : overview.Grid()->Channels())
        columns.push_back(channel.strName);
    // The order of the columns is not what is tested here, so both sides are compared in
    // alphabetical order.
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(columns, (std::vector<std::string>{"Canale Dieci", "Notizie 24", "Rete Uno"}));
    SaveWindowScreenshot(overview.GetSafeHwnd(), "programme-guide-grid");
    // "Registrazione trasmissione" of the grid's menu puts a coming programme into the recording list.
    const SUB_ELEMENT* coming = nullptr;
    // Picks the first programme that has not begun, since one whose start has passed would be
    // refused as a recording.
    for (const SUB_ELEMENT& element : overview.Grid()->Elements())
        if (!coming && element.pEvent && element.pEvent->tStart.GetTime() > GetWallClockSeconds())
            coming = &element;
    ASSERT_TRUE(coming);
    const CHANNEL_ID& column = overview.Grid()->Channels()[size_t(coming->nChannel)];
    // The last argument asks for the recording directly, so no details dialog opens and none has
    // to be answered.
    overview.ShowProgrammeInfo(overview.Grid(), column.nKey, coming->pEvent, true);
    CEPGDlg* list = GetProgrammeGuideDialog();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Entries().GetCount(), 1);
    EXPECT_EQ(list->GetFirstEntry()->nChannelKey, column.nKey);
    EXPECT_EQ(list->GetFirstEntry()->pszFileName,
              (std::filesystem::path(RecordFolder()) / (coming->pEvent->Text(EVENT_TEXT_TITLE) + ".MPG")).string());

    // "Cerca" shows the search in the overview's area in place of the grid; pressed again the grid is back.
    overview.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPGO_SEARCH, BN_CLICKED));
    ASSERT_TRUE(overview.SearchPanel());
    EXPECT_FALSE(overview.Grid());
    EXPECT_EQ(overview.Panel(), 1);
    EXPECT_TRUE(::IsWindowVisible(overview.SearchPanel()->GetSafeHwnd()));
    // Three schedules together have more than 30 programmes, and the empty search text lists them
    // all.
    EXPECT_GT(overview.SearchPanel()->ResultList()->GetCount(), 30) << "every programme of the three channels";
    overview.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPGO_SEARCH, BN_CLICKED));
    EXPECT_FALSE(overview.SearchPanel());
    // The number of the panel tells which one fills the area: 0 is the grid and 1 the search. Only
    // one of the two exists at a time.
    EXPECT_EQ(overview.Panel(), 0);
    EXPECT_TRUE(overview.Grid());
    overview.SendMessage(WM_COMMAND, IDC_EPGO_CLOSE);
}

// A programme filed under a channel-table key is recorded on the store channel
// carrying the table's DVB name, not its common name.
TEST_F(RecorderGuideUpdateTest, AChannelTableKeyRecordsOnTheChannelOfItsDvbName)
{
    CRecorder* recorder = OpenMarked({"Canale Dieci"});
    ASSERT_TRUE(recorder);
    const std::string table = GetDeviceIniPath(kEpgSharedFolder);
    std::filesystem::create_directories(std::filesystem::path(table).parent_path());
    // The table gives its channel two names, and only the second is the name of a channel in the
    // store. The programme can be recorded only by going through that one.
    tev::test::WriteFileText(table, "[base]\nNumOfEntrys=1\n[Channel1]\ngistname=Dieci\ndvbname=Canale Dieci\n");
    recorder->GuideData()->LoadChannelTable();
    EventListEntry entry;
    entry.pEvent->tStart = CTime(GetWallClockSeconds() + 1800);
    entry.pEvent->tEnd = CTime(GetWallClockSeconds() + 5400);
    entry.pEvent->Text(EVENT_TEXT_TITLE) = "Film della sera";
    // The key is built from 0xFD000000 and the number of the entry in the table, here 1. It is no
    // channel number of the store and has to be resolved through the table.
    ShowProgrammeInfo(nullptr, recorder->GuideData(), int(0xFD000001), &entry, 1);
    CEPGDlg* list = GetProgrammeGuideDialog();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Entries().GetCount(), 1);
    EXPECT_EQ(list->GetFirstEntry()->nChannelKey,
              recorder->ChannelStore().GetChannelId(ChannelNamed(recorder, "Canale Dieci")));
}

// A channel-table programme by the kind of the source: DVB-T and DVB-S know
// its channel by the table's DVB name, a source of no tuner kind by its
// common name, and without a common name that source offers nothing. A DVB
// device records on the programme's own channel.
TEST_F(RecorderGuideUpdateTest, AChannelTableProgrammeGoesByTheNameOfTheSourceKind)
{
    CRecorder* recorder = OpenMarked({"Canale Dieci"});
    ASSERT_TRUE(recorder);
    const std::string table = GetDeviceIniPath(kEpgSharedFolder);
    std::filesystem::create_directories(std::filesystem::path(table).parent_path());
    tev::test::WriteFileText(table,
                             "[base]\nNumOfEntrys=2\n[Channel1]\ngistname=Notizie 24\ndvbname=Canale Dieci\n"
                             "[Channel2]\ndvbname=Canale Dieci\n");
    recorder->GuideData()->LoadChannelTable();
    // A reference to the device's own record, so changing it makes the tuner appear as another
    // kind of source without a new scan. The true kind is kept and put back at the end.
    int32_t& network = static_cast<CBDACaptureCtrl*>(recorder->Controller())->DeviceRecord().networkType;
    const int32_t tunerNetwork = network;
    struct Case {
        int32_t network;
        int entry;
        const char* channel;
    };
    int64_t start = GetWallClockSeconds() + 1800;
    // The first entry of the table has both names and so shows which one is used. The second has
    // only the DVB name, which leaves a source that goes by common names with nothing.
    for (const Case& c : {Case{DVB_NETWORK_T, 1, "Canale Dieci"}, Case{2, 1, "Canale Dieci"}, Case{1, 1, "Notizie 24"},
                          Case{1, 2, nullptr}}) {
        network = c.network;
        EventListEntry entry;
        entry.pEvent->tStart = CTime(start);
        entry.pEvent->tEnd = CTime(start + 3600);
        // A programme lasts an hour and the next begins two hours later. The recordings made
        // therefore do not overlap and no question comes in between.
        start += 7200;
        // The title holds network and entry and is different in each round, so the entry made can
        // be found among those of the rounds before.
        const std::string title = "Film " + std::to_string(c.network) + "-" + std::to_string(c.entry);
        entry.pEvent->Text(EVENT_TEXT_TITLE) = title;
        std::string shown;
        DialogSteps details("Informaziioni avanzate", {[&shown](HWND dialog) {
                                char text[256] = {};
                                ::GetDlgItemText(dialog, IDC_EPGX_CHANNEL_TIME, text, sizeof text);
                                shown = text;
                                ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_EPGX_RECORD, BN_CLICKED), 0);
                            }});
        ShowProgrammeInfo(nullptr, recorder->GuideData(), int(0xFD000000u | uint32_t(c.entry)), &entry, 0);
        const struct_ExtendedRecordList* made = nullptr;
        if (CEPGDlg* list = GetProgrammeGuideDialog())
            for (POSITION p = list->Entries().GetHeadPosition(); p;)
                if (const struct_ExtendedRecordList* e = list->Entries().GetNext(p); e->pszTitle == title)
                    made = e;
        if (!c.channel) {
            // Without a channel the details must not even open, and no entry may appear in the
            // list.
            EXPECT_EQ(details.opened, 0) << title;
            EXPECT_FALSE(made) << title;
            continue;
        }
        EXPECT_EQ(details.opened, 1) << title;
        EXPECT_NE(shown.find(c.channel), std::string::npos) << title << ": " << shown;
        ASSERT_TRUE(made) << title;
        EXPECT_EQ(made->nChannelKey, recorder->ChannelStore().GetChannelId(ChannelNamed(recorder, c.channel))) << title;
    }
    network = tunerNetwork;
}

// "Programma" with an update: the guide is read on a graph of its own, which
// goes when the walk ends; once the overview is closed the recorder is live
// again on the channel it showed, its picture back when the buffer fills.
TEST_F(RecorderGuideUpdateTest, AfterAnUpdateTheRecorderShowsItsChannelLiveAgain)
{
    CRecorder* recorder = OpenMarked({"Canale Dieci", "Notizie 24"});
    ASSERT_TRUE(recorder);
    auto* controller = static_cast<CBDACaptureCtrl*>(recorder->Controller());
    // Steps until the condition holds and returns what it is at the end, so a wait that ran out
    // shows up as false in the caller's check.
    const auto stepUntil = [&](const std::function<bool()>& done) {
        for (int waited = 0; !done() && waited < 180'000; waited += 40)
            StepMs(40);
        return done();
    };
    ASSERT_TRUE(stepUntil([&] { return recorder->DigitalLiveProject() != nullptr; }));
    // The number of the picture's stream is remembered, as it shows later that the tuner is back
    // on the very channel that was shown before.
    const int32_t livePid = controller->MappedVideoPid();
    ASSERT_GT(livePid, 0);
    uint32_t guideFlags = 0;
    // Both begin with the value that would fail the test, so they have to be overwritten by what
    // the step finds.
    bool liveDuring = true, graphAfterWalk = true;
    DialogSteps steps("Guida TV Online", {[&](HWND window) {
                          SendMessage(window, WM_COMMAND, ID_EPG_UPDATE_DVB, 0);
                          guideFlags = controller->PreviewFlags();
                          liveDuring = recorder->DigitalLiveProject() != nullptr;
                          // The graph is taken down when the walk over the marked channels has
                          // ended. The overview is still open at that point, so live has not been
                          // started again yet.
                          stepUntil([&] { return !controller->GraphBuilt(); });
                          graphAfterWalk = controller->GraphBuilt();
                          PostMessage(window, WM_COMMAND, IDC_EPGO_CLOSE, 0);
                      }});
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_PROGRAMME_GRID);
    ASSERT_EQ(steps.opened, 1);
    EXPECT_TRUE(guideFlags & BDA_PREVIEW_NEEDS_CHANNEL) << "the guide's graph";
    EXPECT_FALSE(liveDuring) << "the live picture let go of the old graph's writer";
    EXPECT_FALSE(graphAfterWalk) << "the guide's graph went with the walk";
    EXPECT_GT(EventsOn(recorder, "Notizie 24"), 0);

    EXPECT_TRUE(controller->GraphBuilt());
    EXPECT_FALSE(controller->PreviewFlags() & BDA_PREVIEW_NEEDS_CHANNEL) << "the live graph again";
    // "Rete Uno" was not among the channels of the update, so it is tuned again because it was
    // shown before and not because the walk ended there.
    EXPECT_EQ(recorder->ChannelStore().CurrentChannel(), ChannelNamed(recorder, "Rete Uno"));
    EXPECT_EQ(controller->MappedVideoPid(), livePid) << "tuned back from the last channel of the walk";
    EXPECT_TRUE(stepUntil([&] { return recorder->DigitalLiveProject() != nullptr; })) << "the picture is back";
}

// The remote control in the overview: on the grid its arrows move the
// highlighted programme and Enter opens its details; on the search's
// results the arrows choose a hit and Enter opens that one's.
TEST_F(RecorderGuideUpdateTest, TheRemoteWalksTheOverviewsGridAndOpensTheChosenProgramme)
{
    CRecorder* recorder = OpenMarked({});
    ASSERT_TRUE(recorder);
    CChannelListStore& store = recorder->ChannelStore();
    CZQEPG* guide = recorder->GuideData();
    ASSERT_TRUE(guide);
    const int64_t now = GetWallClockSeconds();
    // Two programmes on one channel and one on another, the first of each beginning at the same
    // time. An arrow to the side thus finds a programme to go to.
    for (const auto& [name, startIn, title] : {std::tuple{"Rete Uno", 1800, "Concerto"},
                                               {"Rete Uno", 5400, "Notiziario"},
                                               {"Canale Dieci", 1800, "Film della sera"}}) {
        CHANNEL_LIST_ENTRY* channel = ChannelNamed(recorder, name);
        ASSERT_TRUE(channel);
        auto entry = std::make_unique<EventListEntry>();
        entry->pEvent->tStart = CTime(now + startIn);
        entry->pEvent->tEnd = CTime(now + startIn + 3600);
        entry->pEvent->Text(EVENT_TEXT_TITLE) = title;
        ASSERT_TRUE(guide->InsertEvent(channel->name, store.GetChannelId(channel), entry, -1));
    }
    // The programmes were put in directly, so the index of the channels has to be built again
    // before the grid asks for its columns.
    guide->RebuildChannelIndex();
    CEPGOverView overview(recorder);
    overview.m_pEPG = guide;
    ASSERT_TRUE(overview.Create(IDD_EPG_OVERVIEW, recorder));
    overview.ShowWindow(SW_SHOW);
    ::SetActiveWindow(overview.GetSafeHwnd());
    PumpWindowMessages();
    CEPGProgrammDlg* grid = overview.Grid();
    ASSERT_TRUE(grid && grid->Grid());
    ASSERT_GE(grid->ChannelCount(), 2);
    // The highlight is an index into the grid's elements. It counts as a programme only if it lies
    // within them and the element has one; gaps in the grid have none.
    const auto highlighted = [&]() -> const SUB_ELEMENT* {
        const int h = grid->Highlight();
        if (h < 0 || size_t(h) >= grid->Elements().size() || !grid->Elements()[size_t(h)].pEvent)
            return nullptr;
        return &grid->Elements()[size_t(h)];
    };
    ::SetFocus(grid->Grid()->GetSafeHwnd());
    ASSERT_TRUE(highlighted());
    const int column = highlighted()->nChannel;
    // The highlight may stand in the last column. The arrow is then pressed to the left, so that
    // there is a neighbouring channel in either case.
    const bool right = column + 1 < grid->ChannelCount();
    overview.HandleRemoteCommand(right ? REMOTE_NAV_RIGHT : REMOTE_NAV_LEFT, REMOTE_NAV_PRESS);
    const SUB_ELEMENT* across = highlighted();
    ASSERT_TRUE(across) << "a programme stays highlighted";
    EXPECT_EQ(across->nChannel, right ? column + 1 : column - 1) << "the arrow moved to the next channel's programme";
    EXPECT_EQ(::GetFocus(), grid->Grid()->GetSafeHwnd()) << "the focus stays in the grid";

    std::string shown;
    const auto readAndClose = [&shown](HWND dialog) {
        char text[256] = {};
        ::GetWindowText(::GetDlgItem(dialog, IDC_EPGX_TITLE), text, sizeof text);
        shown = text;
        ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    // The title is copied before the dialog opens, because the pointer belongs to the grid, whose
    // elements may change meanwhile.
    const std::string acrossTitle = across->pEvent->Text(EVENT_TEXT_TITLE);
    {
        DialogSteps details("Informaziioni avanzate", {readAndClose});
        overview.HandleRemoteCommand(REMOTE_NAV_ENTER, REMOTE_NAV_PRESS);
        PumpWindowMessages();
    }
    EXPECT_EQ(shown, acrossTitle) << "Enter on the grid: the highlighted programme's details";

    overview.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPGO_SEARCH, BN_CLICKED));
    CEPGSearchDlg* search = overview.SearchPanel();
    ASSERT_TRUE(search && search->ResultList() && search->ResultList()->GetView());
    ASSERT_GE(search->ResultList()->GetCount(), 3);
    ::SetFocus(search->ResultList()->GetView()->GetControl()->GetSafeHwnd());
    // The first hit is selected when the results are shown, so one press of Down leads to the
    // second, which has the index 1.
    overview.HandleRemoteCommand(REMOTE_NAV_DOWN, REMOTE_NAV_PRESS);
    ASSERT_TRUE(search->SelectedResult());
    EXPECT_EQ(search->ResultList()->FindItemIndex(search->SelectedResult()), 1) << "the second hit";
    const std::string chosen = search->SelectedResult()->Entry()->pEvent->Text(EVENT_TEXT_TITLE);
    shown.clear();
    {
        DialogSteps details("Informaziioni avanzate", {readAndClose});
        overview.HandleRemoteCommand(REMOTE_NAV_ENTER, REMOTE_NAV_PRESS);
        PumpWindowMessages();
    }
    EXPECT_EQ(shown, chosen) << "Enter on the results: the chosen hit's details";

    // A remote key typed in the search panel is the overview's to act on.
    const auto translate = GetMaintenanceServices().TranslateRemoteControlInput;
    GetMaintenanceServices().TranslateRemoteControlInput = [](int code, LPARAM key) {
        return code == int(WM_KEYDOWN) && key == VK_DOWN ? REMOTE_NAV_DOWN : 0;
    };
    MSG down{::GetFocus(), WM_KEYDOWN, VK_DOWN, 0, 0, {}};
    // The panel takes the key itself, so it is not handled twice, and posts it on to the overview,
    // where it is found in the next lines.
    const BOOL taken = search->PreTranslateMessage(&down);
    GetMaintenanceServices().TranslateRemoteControlInput = translate;
    EXPECT_TRUE(taken);
    MSG forwarded{};
    EXPECT_TRUE(::PeekMessage(&forwarded, overview.GetSafeHwnd(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(forwarded.wParam, WPARAM(VK_DOWN));
    overview.SendMessage(WM_COMMAND, IDC_EPGO_CLOSE);
}

// The overview fills the work area of the screen that shows the recorder.
TEST_F(RecorderGuideUpdateTest, TheOverviewFillsTheWorkAreaOfTheRecordersScreen)
{
    CRecorder* recorder = OpenMarked({});
    ASSERT_TRUE(recorder);
    const std::vector<DisplayMonitor> before = GetDisplayMonitors();
    const RECT secondWork{1280, 0, 2080, 560};
    // Two screens side by side. The work area of the first ends 40 pixels above its bottom, that
    // of the second as well, so an overview that took the whole screen would be noticed on both.
    SetDisplayMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{1280, 0, 2080, 600}, secondWork}});
    const auto overviewRect = [&] {
        CEPGOverView overview(recorder);
        overview.m_pEPG = recorder->GuideData();
        RECT r{};
        if (overview.Create(IDD_EPG_OVERVIEW, recorder))
            overview.GetWindowRect(&r);
        overview.DestroyWindow();
        return r;
    };
    recorder->SetWindowPos(nullptr, 100, 100, 800, 600, SWP_NOZORDER);
    EXPECT_EQ(overviewRect(), (RECT{0, 0, 1280, 984})) << "the panel at the bottom stays free";
    // From x = 1400 on the window lies on the second screen, which begins at 1280; the overview
    // has to follow it there.
    recorder->SetWindowPos(nullptr, 1400, 50, 600, 400, SWP_NOZORDER);
    EXPECT_EQ(overviewRect(), secondWork);
    // The arrangement of the screens is shared by the whole process and is given back.
    SetDisplayMonitors(before);
}

TEST_F(RecorderGuideUpdateTest, OneChannelShowsNoCounterNoMarkedChannelSaysSoAndClosingCancels)
{
    CRecorder* recorder = OpenMarked({});
    ASSERT_TRUE(recorder);
    CEPGOverView overview(recorder);
    overview.m_pEPG = recorder->GuideData();
    ASSERT_TRUE(overview.Create(IDD_EPG_OVERVIEW, recorder));
    overview.SendMessage(WM_COMMAND, ID_EPG_UPDATE_DVB);
    EXPECT_FALSE(overview.IsUpdating());
    EXPECT_TRUE(ShownTextHas("Nessun canale è stato scelto per le informazioni EPG"));

    // The grid asks for one channel's update while some channel is marked.
    auto* controller = static_cast<CBDACaptureCtrl*>(recorder->Controller());
    // The mark goes to another channel than the one updated below. A walk over the marked channels
    // would therefore fetch "Rete Uno", which the last check rules out.
    controller->ProgramOfCode(ChannelNamed(recorder, "Rete Uno")->number)->flags |= DVB_PROGRAM_MARKED;

    // While the grid shows, its channel list and grid are tree lists of the
    // overview's remote-control navigation; the search takes them out.
    IProgrammeGridOwner& gridOwner = overview;
    ASSERT_TRUE(overview.Grid() && gridOwner.RemoteTreeLists());
    // Held as a reference, so the same name shows the list after the search has opened: it goes
    // from the two of the grid to the one of the search.
    const std::vector<CWnd*>& lists = *gridOwner.RemoteTreeLists();
    const std::vector<CWnd*> gridLists{overview.Grid()->ChannelList(), overview.Grid()->Grid()};
    EXPECT_EQ(lists, gridLists);

    CHANNEL_LIST_ENTRY* channel = ChannelNamed(recorder, "Canale Dieci");
    overview.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EPGO_SEARCH, BN_CLICKED));
    ASSERT_TRUE(overview.SearchPanel());
    EXPECT_EQ(lists.size(), 1u) << "the search's result list alone";
    gridOwner.UpdateChannel(CHANNEL_ID{"Canale Dieci", recorder->ChannelStore().GetChannelId(channel), 0});
    EXPECT_TRUE(overview.IsUpdating());
    // The place for the counter stays empty, which leaves two blanks in the text; with one channel
    // there is nothing to count.
    EXPECT_EQ(overview.StatusText(), "Aggiornamento Canale Dieci in corso  ...");
    // The update tunes to the channel it was asked for, and the grid takes the place of the
    // search, so that the user sees what comes in.
    EXPECT_EQ(recorder->ChannelStore().CurrentChannel(), channel);
    EXPECT_FALSE(overview.SearchPanel());
    EXPECT_TRUE(overview.Grid()) << "an update shows the grid in the search's place";
    // The window is closed during the update, without waiting for the schedule. The request must
    // be given up then and not go on in the background.
    overview.SendMessage(WM_COMMAND, IDC_EPGO_CLOSE);
    EXPECT_FALSE(overview.IsUpdating()) << "closing cancels the request";
    EXPECT_EQ(EventsOn(recorder, "Rete Uno"), 0) << "no other channel was walked";
}

TEST_F(RecorderDigitalTest, ARadioRecordingStaysItsSoundFile)
{
    CRecorder* recorder = OpenScanned();
    ASSERT_TRUE(recorder);
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Radio Tre"), false), S_OK);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_EQ(recorder->IsRecordingActive(), 1);
    StepMs(5000);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_TRUE(StepUntilFinished(recorder));
    // A radio channel has no picture of which a movie could be made. The sound file is what is
    // left of it, which the folder is searched for.
    EXPECT_TRUE(recorder->RecordProjects().empty());
    std::vector<std::filesystem::path> sound;
    for (const auto& file : std::filesystem::directory_iterator(RecordFolder()))
        if (file.path().extension() == ".MPA")
            sound.push_back(file.path());
    ASSERT_EQ(sound.size(), 1u);
    const auto codecs = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", sound[0].string()});
    EXPECT_NE(codecs.output.find("mp2"), std::string::npos) << codecs.output;
}

// A writer error schedules the restart of the multiplexer half a second later.
TEST_F(RecorderDigitalTest, AScheduledResetRestartsTheMultiplexerHalfASecondLater)
{
    CRecorder* recorder = OpenScanned();
    ASSERT_TRUE(recorder);
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Due"), false), S_OK);
    // The restart concerns the multiplexer, so it has to be the writer in use before one can be
    // asked for.
    ASSERT_TRUE(dynamic_cast<CMPEGMuxExport*>(recorder->Controller()->Writer()));
    TraceCapture trace("recorder_writer_reset.log");
    trace.Mark();
    GetTvRecorderServices().ScheduleRecorderReset();
    EXPECT_TRUE(trace.SinceMark("try reset\n"));
    // Two checks around the half second: after 440 ms nothing may have happened, after 560 ms the
    // restart must be in the log.
    StepMs(440);
    EXPECT_FALSE(trace.SinceMark("Handle Init Writer for Reset"));
    StepMs(120);
    EXPECT_TRUE(trace.SinceMark("Handle Init Writer for Reset"));
    // From a new mark on, a full second has to pass without another restart, which shows that the
    // timer runs once.
    trace.Mark();
    StepMs(1000);
    EXPECT_FALSE(trace.SinceMark("Handle Init Writer for Reset")) << "once";
}

} // namespace

// The digital live view: after a channel change the recorder waits until
// the multiplexer's buffer holds enough and the wait has lasted long
// enough, then plays a project whose reader follows the buffer on past the
// live file it was opened from.
class RecorderDigitalLiveTest : public RecorderDigitalTest {
protected:
    // Small values, so that the picture comes soon but both conditions still have to be waited
    // for: this many bytes in the buffer and this many milliseconds since the change.
    static constexpr int32_t kPreBufferBytes = 120000, kPreBufferMs = 1000;
    // The recorder on the scanned tuner, with the test's pre-buffer wait.
    CRecorder* OpenLive()
    {
        // The scan comes first and the values afterwards, so they hold for the channel a test then
        // selects.
        CRecorder* recorder = OpenScanned();
        // The multiplexer's buffer reads the same setting from the ini.
        app->WriteIniText("Video", "DVBPreBufferSizeInBytes", std::to_string(kPreBufferBytes).c_str());
        SaveSampleBase.DVBPreBufferSizeInBytes = kPreBufferBytes;
        SaveSampleBase.DVBPreBufferMillis = kPreBufferMs;
        return recorder;
    }
    static uint64_t Buffered(CRecorder* recorder)
    {
        // The end of the multiplexer's buffer as a running position in the stream. Without a
        // multiplexer or a readable buffer the answer is 0, which callers treat as nothing held.
        auto* multiplexer = dynamic_cast<CMPEGMuxExport*>(recorder->Controller()->Writer());
        uint64_t base = 0, end = 0;
        return multiplexer && multiplexer->RingBuffer() && ReadRingRange(multiplexer->RingBuffer(), &base, &end) ? end
                                                                                                                 : 0;
    }
    // Steps until the live picture opens (at most 20 s); the time waited,
    // and when the buffer first held enough after long enough a wait.
    int64_t StepUntilLive(CRecorder* recorder)
    {
        int64_t waited = 0;
        // Set to -1 until the buffer and the waiting time have both passed their limits. The
        // moment is noted before the next step, so it is the time at which the recorder could
        // first have opened the picture.
        ready = -1;
        for (; recorder->IsLiveBufferingPending() && waited < 20'000; waited += 40) {
            if (ready < 0 && Buffered(recorder) > uint64_t(kPreBufferBytes) && waited > kPreBufferMs)
                ready = waited;
            StepMs(40);
        }
        return waited;
    }
    // The recorder live on the channel once its buffer is filled; null when it did not open or tune.
    CRecorder* OpenLiveOn(const char* channel)
    {
        CRecorder* recorder = OpenLive();
        if (!recorder)
            return ADD_FAILURE() << "no recorder window", nullptr;
        // Each failure is reported with its own reason and ends in null, so a caller needs a
        // single check.
        if (const HRESULT hr = recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, channel), false);
            hr != S_OK)
            return ADD_FAILURE() << channel << " was not tuned: " << hr, nullptr;
        StepUntilLive(recorder);
        return recorder;
    }
    static IZQVideoStream* LiveReader(CRecorder* recorder)
    {
        // The reader belongs to the first object whose source has one; the live project's other
        // objects may be sound. Null means that no picture is open.
        ProjektInfo* live = recorder->DigitalLiveProject();
        for (SampleInfo* track : TracksOf(live))
            for (PlayListEntry* object : ObjectsOf(track))
                if (object->ple_PI && object->ple_PI->pi_VideoReader)
                    return static_cast<IZQVideoStream*>(object->ple_PI->pi_VideoReader);
        return nullptr;
    }
    static std::vector<uint8_t> FrameAt(IZQVideoStream* reader, LONGLONG ms)
    {
        BITMAPINFOHEADER* frame = nullptr;
        // Reading has to be framed by the begin and end calls. The pixels follow directly after
        // the header and are copied before the end call, after which the frame is the reader's
        // again.
        reader->BeginFrameRead(0, 0, 0);
        const HRESULT hr = reader->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &ms, nullptr, &frame, 0, 0);
        std::vector<uint8_t> bytes;
        if (SUCCEEDED(hr) && frame)
            bytes.assign(reinterpret_cast<uint8_t*>(frame + 1),
                         reinterpret_cast<uint8_t*>(frame + 1) + frame->biSizeImage);
        reader->EndFrameRead();
        return bytes;
    }
    static double LiveFileSeconds()
    {
        // The length of the file the live project was opened from, told by another program. It
        // marks the point beyond which pictures can come only from the buffer.
        const auto probe = RunCommand({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                       GetUserDataFilePath("Live/Dummy.mpg", 0)});
        return std::atof(probe.output.c_str());
    }

    int64_t ready = -1;
};

TEST_F(RecorderDigitalLiveTest, TheLivePictureWaitsForTheBufferAndThenFollowsItPastTheLiveFile)
{
    CRecorder* recorder = OpenLive();
    ASSERT_TRUE(recorder);
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Uno"), false), S_OK);
    EXPECT_TRUE(recorder->IsLiveBufferingPending()) << "the switch restarts the wait";
    EXPECT_FALSE(recorder->DigitalLiveProject());

    const int64_t waited = StepUntilLive(recorder);
    ASSERT_FALSE(recorder->IsLiveBufferingPending());
    EXPECT_GT(waited, kPreBufferMs);
    EXPECT_GT(Buffered(recorder), uint64_t(kPreBufferBytes));
    // The recorder looks at every tick of its 300-ms timer.
    ASSERT_GE(ready, 0);
    // The recorder looks once in 300 ms, and the clock moves in steps of 40. From the moment all
    // is ready the picture may therefore take up to 340 ms.
    EXPECT_LE(waited - ready, 340) << "ready after " << ready << " ms, opened after " << waited;
    ASSERT_TRUE(recorder->DigitalLiveProject());
    EXPECT_TRUE(SaveSampleBase.VidRecFlags & VRF_DIGITAL_LIVE_OPEN);
    EXPECT_FALSE(recorder->IsTuningGuardOn()) << "the picture is back";

    IZQVideoStream* reader = LiveReader(recorder);
    ASSERT_TRUE(reader);
    const double fileSeconds = LiveFileSeconds();
    ASSERT_GT(fileSeconds, 0.5);
    // The last picture the file alone can give, 40 ms before its end.
    const auto fileEnd = FrameAt(reader, LONGLONG(fileSeconds * 1000) - 40);
    ASSERT_FALSE(fileEnd.empty());
    StepMs(5000);
    // A second and a half past the end of the file. A reader that stops with the file would give
    // its last picture again, so the two must differ.
    const auto later = FrameAt(reader, LONGLONG(fileSeconds * 1000) + 1500);
    ASSERT_FALSE(later.empty());
    EXPECT_NE(later, fileEnd) << "a reader of the file alone shows its last picture on";
}

// The status window shows, every tick, where the multiplexer's buffer
// stands against its reader, the live picture's stream and the capture's
// column; its buttons open the live picture and move its picture a frame.
TEST_F(RecorderDigitalLiveTest, TheStatusWindowFollowsTheLiveBufferAndItsButtonsMoveTheLivePicture)
{
    CRecorder* recorder = OpenLiveOn("Rete Uno");
    ASSERT_TRUE(recorder && recorder->DigitalLiveProject());
    CVideoRecorderINFO* info = ShowRecorderInfoWindow();
    ASSERT_TRUE(info);
    const HWND window = info->GetSafeHwnd();
    const auto text = [window](int id) {
        char buffer[128] = {};
        ::GetDlgItemText(window, id, buffer, int(sizeof buffer));
        return std::string(buffer);
    };
    const auto number = [&](int id) { return std::stoll(text(id)); };
    IZQVideoStream* reader = LiveReader(recorder);
    ASSERT_TRUE(reader);
    // Reading a picture moves the reader's position in the buffer away from the start, without
    // which the check for a request above 0 could not hold.
    FrameAt(reader, 1000); // the picture reads on in the buffer
    StepMs(300);
    auto* ring = dynamic_cast<CMPEGMuxExport*>(recorder->Controller()->Writer())->RingBuffer();
    uint64_t base = 0, end = 0;
    // The buffer is read after the last step and before anything moves again, so the window's
    // numbers and these must agree to the byte.
    ASSERT_TRUE(ReadRingRange(ring, &base, &end));
    EXPECT_EQ(uint64_t(number(4974)), base) << "the buffer's first byte";
    EXPECT_EQ(uint64_t(number(4977)), end - base) << "the bytes it holds";
    EXPECT_GE(uint64_t(number(4976)), end - base) << "the most it held";
    const int64_t request = number(4978);
    EXPECT_GT(request, 0) << "the picture asked for more than the start";
    // The position asked for splits what the buffer holds: end less request lies ahead of the
    // reader and request less base behind it. Together the two give the bytes held.
    EXPECT_EQ(number(4980), int64_t(end) - request) << "held ahead of the reader";
    EXPECT_EQ(number(4981), request - int64_t(base)) << "held behind it";
    EXPECT_EQ(text(4965), "(mpeg2)160x120 frames") << "the broadcast's stream";
    EXPECT_EQ(text(4970), " " + std::to_string(recorder->DigitalLiveProject()->pi_Periods) + " Hz");
    EXPECT_EQ(text(4963), " -- ") << "the capture's column";
    EXPECT_NE(text(4971).find(" Hz"), std::string::npos);

    // " + " moves the picture a frame on, " - " back; at the start it goes no further.
    ProjektInfo* live = recorder->DigitalLiveProject();
    PlayListEntry* picture = FindFirstPictureObject(live);
    ASSERT_TRUE(picture);
    // One frame in the project's time units at 25 pictures a second. The correction is counted in
    // frames and the picture's start moves by that many of these units.
    const int32_t start = picture->ple_StartZeit, frame = live->pi_Periods / 25;
    ::SendMessage(window, WM_COMMAND, IDC_RECINFO_PLUS, 0);
    ::SendMessage(window, WM_COMMAND, IDC_RECINFO_PLUS, 0);
    EXPECT_EQ(picture->ple_StartZeit, start + 2 * frame);
    EXPECT_EQ(text(IDC_RECINFO_CORRECTION), "2 Frames");
    ::SendMessage(window, WM_COMMAND, IDC_RECINFO_MINUS, 0);
    EXPECT_EQ(picture->ple_StartZeit, start + frame);
    EXPECT_EQ(text(IDC_RECINFO_CORRECTION), "1 Frames");
    // With Shift the button takes back the whole correction, here the one frame that was left.
    recorder->OnInfoWindowButton(IDC_RECINFO_PLUS, true); // Shift: back to where it was
    EXPECT_EQ(picture->ple_StartZeit, start);
    EXPECT_EQ(text(IDC_RECINFO_CORRECTION), "0 Frames");
    ::SendMessage(window, WM_COMMAND, IDC_RECINFO_MINUS, 0);
    EXPECT_EQ(picture->ple_StartZeit, start);
    EXPECT_EQ(text(IDC_RECINFO_CORRECTION), "0 Frames") << "nothing goes before the start";

    // "Go" opens the live picture when there is none, with Shift at 480 x 576.
    const auto size = [recorder] {
        ProjektInfo* project = recorder->DigitalLiveProject();
        return project ? std::pair(project->pi_Res[0], project->pi_Res[1]) : std::pair(-1, -1);
    };
    const auto natural = size();
    // If the natural size were 480 x 576 already, the check of the Shift button at the end could
    // not fail.
    ASSERT_NE(natural, std::pair(480, 576));
    recorder->OnInfoWindowButton(IDC_RECINFO_GO, true);
    EXPECT_EQ(recorder->DigitalLiveProject(), live) << "one is open";
    EXPECT_EQ(size(), natural) << "and keeps its size";
    // The live picture is closed before the button is pressed, as the button does nothing while
    // one is open. Without Shift it comes back in its natural size.
    CloseRecorderDigitalLive(true);
    ::SendMessage(window, WM_COMMAND, IDC_RECINFO_GO, 0);
    EXPECT_EQ(size(), natural) << "opened again as it comes";
    CloseRecorderDigitalLive(true);
    ASSERT_FALSE(recorder->DigitalLiveProject());
    recorder->OnInfoWindowButton(IDC_RECINFO_GO, true);
    EXPECT_EQ(size(), std::pair(480, 576));
    info->DestroyWindow();
}

// A guide window that closes for being idle gives up the live picture's
// pending buffer wait: the timer list as "Programma" opens over it, the
// overview when its own idle close runs.
TEST_F(RecorderDigitalLiveTest, AGuideWindowClosedWhenIdleGivesUpTheLiveBufferWait)
{
    CRecorder* recorder = OpenLive();
    ASSERT_TRUE(recorder);
    // With a waiting time of ten minutes the picture cannot open by itself during the test. A wait
    // that is over was therefore given up by a window.
    SaveSampleBase.DVBPreBufferMillis = 600'000; // no wait ends by itself within the test
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Uno"), false), S_OK);
    ASSERT_TRUE(recorder->IsLiveBufferingPending());
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_TIMER_LIST);
    CEPGDlg* timerList = GetProgrammeGuideDialog();
    ASSERT_TRUE(timerList && timerList->GetSafeHwnd() && timerList->IsWindowVisible());
    // Five seconds without input make the timer list idle. The wait for the buffer still goes on,
    // so nothing but the closing of the list can end it.
    StepMs(5000);
    ASSERT_TRUE(recorder->IsLiveBufferingPending());

    CVideoRecorderBottomBar* bar = recorder->ControlsContainer() ? recorder->ControlsContainer()->CurrentBar()
                                                                 : nullptr;
    ASSERT_TRUE(bar);
    bool listGaveUp = false, overviewWaited = false, overviewClosed = false, overviewGaveUp = false;
    bool barUpdated = false;
    DialogSteps overview("Guida TV Online", {[&](HWND window) {
                             // The overview is already open here, and opening it has closed the
                             // idle list. The state of the wait is read first, before it is
                             // started again for the second half.
                             listGaveUp = !recorder->IsLiveBufferingPending();
                             CEPGOverView* shown = recorder->ProgrammeOverview();
                             recorder->RestartLiveBuffering();
                             StepMs(5000);
                             overviewWaited = recorder->IsLiveBufferingPending();
                             // A live bar enables its set-up button again when it is updated.
                             ::EnableWindow(::GetDlgItem(bar->GetSafeHwnd(), IDC_VCRBAR_SETUP), FALSE);
                             // The set-up button was switched off by hand just before. If it is on
                             // after this call, the bar has been updated by the closing.
                             overviewClosed = shown && shown->CloseIfIdle();
                             barUpdated = ::IsWindowEnabled(::GetDlgItem(bar->GetSafeHwnd(), IDC_VCRBAR_SETUP));
                             overviewGaveUp = !recorder->IsLiveBufferingPending();
                             if (!overviewClosed)
                                 PostMessage(window, WM_COMMAND, IDC_EPGO_CLOSE, 0);
                         }});
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_PROGRAMME_GRID);
    ASSERT_EQ(overview.opened, 1);
    EXPECT_FALSE(timerList->GetSafeHwnd() && timerList->IsWindowVisible());
    EXPECT_TRUE(listGaveUp) << "the idle timer list closed for the overview";
    EXPECT_TRUE(overviewWaited);
    EXPECT_TRUE(overviewClosed);
    EXPECT_TRUE(barUpdated) << "closing when idle updates the recorder's bar";
    EXPECT_TRUE(overviewGaveUp);
}

TEST_F(RecorderDigitalLiveTest, AChannelChangeLetsTheReaderGoAndTheNewChannelsBufferIsFollowedAgain)
{
    CRecorder* recorder = OpenLiveOn("Rete Uno");
    ASSERT_TRUE(recorder);
    // The project is remembered because the change of channel is meant to keep it and exchange
    // only what it reads.
    ProjektInfo* live = recorder->DigitalLiveProject();
    ASSERT_TRUE(live);

    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Due"), false), S_OK);
    EXPECT_TRUE(recorder->IsLiveBufferingPending());
    // The flag says that a live picture is open. During the wait on the new channel it must be
    // off, although the project still exists.
    EXPECT_FALSE(SaveSampleBase.VidRecFlags & VRF_DIGITAL_LIVE_OPEN);
    EXPECT_EQ(recorder->DigitalLiveProject(), live) << "kept without the channel's audio information";
    StepUntilLive(recorder);
    ASSERT_EQ(recorder->DigitalLiveProject(), live);
    IZQVideoStream* reader = LiveReader(recorder);
    ASSERT_TRUE(reader);
    StepMs(3000);
    // The reader works on the new channel's buffer, so a picture a second into it can be read
    // again.
    EXPECT_FALSE(FrameAt(reader, 1000).empty());
}

TEST_F(RecorderDigitalLiveTest, AStoppedGraphLetsTheLiveFilesReadersTakeTheirFullFormAgain)
{
    CRecorder* recorder = OpenLiveOn("Rete Uno");
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(SaveSampleBase.VidRecFlags & VRF_DIGITAL_LIVE_OPEN);
    // The graph is stopped directly at the controller. The flag must go all the same, as it
    // decides in which form the live file is read.
    recorder->Controller()->StopGraph();
    EXPECT_FALSE(SaveSampleBase.VidRecFlags & VRF_DIGITAL_LIVE_OPEN);
}

// Going live again holds the commands back until the picture comes, not
// for the whole time-out.
TEST_F(RecorderDigitalLiveTest, TheTuningGuardEndsWhenTheLivePictureComes)
{
    CRecorder* recorder = OpenLiveOn("Rete Uno");
    ASSERT_TRUE(recorder);
    recorder->SetRecorderState(VRS_PLAYBACK);
    recorder->SetRecorderState(VRS_LIVE);
    ASSERT_TRUE(recorder->IsTuningGuardOn());
    // The guard would end by itself after its time-out. The picture has to be there at least a
    // second earlier, or the test could not tell the one reason from the other.
    EXPECT_LT(StepUntilLive(recorder), int64_t(kTuningGuardMs) - 1000);
    EXPECT_FALSE(recorder->IsTuningGuardOn());
}

// The live picture's project stays behind as a document when the recorder
// goes: its playback ends with the window, the playback buffers are the
// program's again, and closing the document later leaves the engine holding
// nothing of it.
TEST_F(RecorderDigitalLiveTest, TheLivePictureStopsPlayingWithTheRecorderAndItsDocumentClosesCleanly)
{
    const int32_t frameCaches = SaveSampleBase.MaxFrameCaches;
    // A number of frame caches that differs by 7 from the program's own shows which of the two
    // settings is in force at a given moment.
    SaveSampleBase.DVBMaxFrameCaches = frameCaches + 7;
    CRecorder* recorder = OpenLiveOn("Rete Uno");
    ASSERT_TRUE(recorder);
    ProjektInfo* live = recorder->DigitalLiveProject();
    ASSERT_TRUE(live);
    ASSERT_TRUE(IsPlaying(nullptr, PLAYING_OR_PRELOADING));
    EXPECT_EQ(PlayUnits[0].pu_Project, live);
    EXPECT_EQ(SaveSampleBase.MaxFrameCaches, frameCaches + 7) << "the live buffers while the picture plays";

    // The recorder is deleted directly and not left through its mode, so its destructor has to
    // stop the playback and give back the buffers by itself.
    delete recorder;
    EXPECT_FALSE(IsPlaying(nullptr, PLAYING_OR_PRELOADING));
    EXPECT_NE(PlayUnits[0].pu_State, PU_STATE_PLAYING);
    EXPECT_EQ(SaveSampleBase.MaxFrameCaches, frameCaches);
    ASSERT_TRUE(IsVIPInList(live));
    // The document is declared unchanged, so that closing it does not ask whether it should be
    // saved.
    SetProjektChangeCount(live, 0);
    CloseProjekt(live);
    PumpWindowMessages();
    ASSERT_FALSE(IsVIPInList(live)) << "the document is closed";
    // The play unit must not keep pointing at the project that has just been closed.
    EXPECT_EQ(PlayUnits[0].pu_Project, nullptr);
}

// A timeshift recording of a digital tuner: its project grows with the
// time the capture writes, and the stopped recording becomes a project of
// the files written.
TEST_F(RecorderDigitalLiveTest, ADigitalTimeshiftRecordingGrowsWhileWrittenAndBecomesTheRecordingsProject)
{
    CRecorder* recorder = OpenLiveOn("Rete Uno");
    ASSERT_TRUE(recorder);
    recorder->StartRecording(true);
    ASSERT_EQ(recorder->IsRecordingActive(), 1);
    EXPECT_EQ(State(), VRS_RECORD_TIMESHIFT);
    // The file being written can be opened only after some time has been recorded; a second is
    // enough for that.
    StepMs(1000);
    ProjektInfo* watched = recorder->RecordVIP();
    ASSERT_NE(watched, nullptr) << "the file being written is opened";
    const int32_t rate = GetProjectPeriods(watched);
    StepMs(5000);
    // The project's size is in time units, so dividing by the units per second gives seconds: one
    // second before the project was looked at and five after it.
    EXPECT_NEAR(double(watched->pi_Size) / rate, 6.0, 0.5) << "the project grows with the capture's time";
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    EXPECT_EQ(recorder->IsRecordingActive(), 0);
    EXPECT_TRUE(recorder->IsDigitalStopPending());
    // The live picture has to fill its buffer again after the recording. Its return is what
    // completes the stopped recording, well before the ten seconds.
    StepUntilLive(recorder);
    EXPECT_FALSE(recorder->IsDigitalStopPending()) << "finished once the live picture is back";
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    ProjektInfo* recording = recorder->RecordProjects()[0];
    const std::string file =
        (std::filesystem::path(recording->pi_DirName) / recording->pi_FileName).replace_extension(".MPG").string();
    const auto duration = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
    EXPECT_NEAR(std::atof(duration.output.c_str()), 6.0, 1.0) << duration.output;
    EXPECT_NEAR(double(recording->pi_Size) / rate, std::atof(duration.output.c_str()), 0.5)
        << "the recording's project reads the file whole";
    // Its picture plays 2 s ahead of its sound: the picture object starts
    // where the sound does, with the content 2 s in, and ends 2 s sooner.
    PlayListEntry* picture = FindFirstVideoObject(recording);
    PlayListEntry* sound = FindFirstAudioObject(recording);
    ASSERT_TRUE(picture && sound && picture->ple_PI);
    EXPECT_EQ(picture->ple_StartZeit, 0);
    EXPECT_EQ(sound->ple_StartZeit, 0);
    EXPECT_EQ(sound->ple_StartSample, 0);
    // The content begins two seconds in: the units per second of the source, taken twice. The
    // object still starts at 0, so its end comes two seconds before that of the sound.
    EXPECT_EQ(picture->ple_StartSample, 2 * picture->ple_PI->pi_Periods);
    EXPECT_NEAR(double(picture->ple_EndZeit) / rate, std::atof(duration.output.c_str()) - 2.0, 0.5);
}

// A digital recording, plain or timeshift, takes the picture shape its
// broadcast states: the project and the sources of its pictures.
TEST_F(RecorderDigitalLiveTest, ADigitalRecordingTakesTheAspectItsBroadcastStates)
{
    struct Case {
        const char* channel;
        bool timeshift;
        double aspect;
        const char* stated; // by ffprobe, of the recorded file
    };
    CRecorder* recorder = OpenLive();
    ASSERT_TRUE(recorder);
    // The same channel is recorded plainly and as a timeshift, since the two make their projects
    // in different ways. The third case has another shape, so a fixed 16:9 would be found out.
    for (const Case& c : {Case{"Notizie 24", false, 16.0 / 9.0, "16:9"}, Case{"Notizie 24", true, 16.0 / 9.0, "16:9"},
                          Case{"Rete Uno", false, 4.0 / 3.0, "4:3"}}) {
        SCOPED_TRACE(std::string(c.channel) + (c.timeshift ? ", timeshift" : ""));
        ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, c.channel), false), S_OK);
        StepUntilLive(recorder);
        // The recordings of the earlier rounds stay in the list, so the new one is recognised by
        // the count going up by one.
        const size_t before = recorder->RecordProjects().size();
        recorder->StartRecording(c.timeshift);
        ASSERT_EQ(recorder->IsRecordingActive(), 1);
        StepMs(3000);
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        // Until the writer has ended its stream the recording waits as its
        // project: a shape its import did not find is the stop's to give.
        ASSERT_TRUE(recorder->IsDigitalStopPending() && recorder->RecordVIP());
        // The shape found on import is overwritten with 1.0. The value checked at the end can then
        // have come only from what the stop reads from the broadcast.
        recorder->RecordVIP()->pi_AspectRatio = 1.0;
        StepUntilLive(recorder);
        ASSERT_EQ(recorder->RecordProjects().size(), before + 1);
        ProjektInfo* recording = recorder->RecordProjects().back();
        EXPECT_NEAR(recording->pi_AspectRatio, c.aspect, 1e-6);
        int sources = 0;
        for (PlayListEntry* object : ObjectsOf(FirstEntry<SampleInfo>(&recording->pi_SampleInfoList)))
            if (object->ple_PI) {
                ++sources;
                EXPECT_NEAR(object->ple_PI->pi_AspectRatio, c.aspect, 1e-6);
            }
        EXPECT_GT(sources, 0);
        const std::string file =
            (std::filesystem::path(recording->pi_DirName) / recording->pi_FileName).replace_extension(".MPG").string();
        const auto probed = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "stream=display_aspect_ratio", "-of", "default=nw=1:nk=1", file});
        // The answer of the other program ends with a line break, which is cut off before the
        // comparison.
        EXPECT_EQ(probed.output.substr(0, probed.output.find_first_of("\r\n")), c.stated);
    }
}

namespace {
// Counts the pictures passed on to the recorder. It is atomic, so the count is right whatever
// thread decodes them.
std::atomic<int> s_forwarded{0};
int CountForwardedFrame(const BITMAPINFOHEADER* format, const BYTE* pixels, int32_t frame)
{
    ++s_forwarded;
    // The picture goes on to the real function, so the analysis still gets it and its result is
    // given back.
    return ForwardFrameToRecorder(format, pixels, frame);
}

// The recorded file's pictures, decoded by ffmpeg as bottom-up RGB24
// frames, through a new analysis: what the recording's analysis must give.
// The number of frames measured.
int32_t AnalyseFileWithFfmpeg(const std::string& path, CCutCommercialFrameAnalysis& analysis)
{
    // The decoded frames go to a file beside the recording, which is removed at the end. If the
    // size cannot be read or the decoding fails, the function returns 0 frames and analyses
    // nothing.
    const std::string raw = path + ".rgb";
    const auto size = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                  "stream=width,height", "-of", "csv=p=0", path});
    int width = 0, height = 0;
    std::sscanf(size.output.c_str(), "%d,%d", &width, &height);
    int32_t frames = 0;
    if (width <= 0 || height <= 0 ||
        RunCommand(
            {"ffmpeg", "-v", "error", "-y", "-i", path, "-vf", "vflip", "-pix_fmt", "bgr24", "-f", "rawvideo", raw})
                .exitCode != 0)
        return 0;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // A row of a bitmap is filled up to a multiple of four bytes: 160 pixels give 480 bytes, which
    // is one already. The raw frames have no such filling, so reading them straight into this
    // buffer needs a width of that kind.
    header.biSizeImage = DWORD(((width * 3 + 3) & ~3) * height);
    std::ifstream file(raw, std::ios::binary);
    std::vector<BYTE> pixels(header.biSizeImage);
    analysis.Start(1, true);
    // Frames are read whole. A rest shorter than one frame ends the loop, and the count returned
    // is that of the frames analysed.
    while (file.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(width * 3 * height)))
        analysis.AnalyseFrame(&header, pixels.data(), frames++);
    analysis.Stop();
    std::filesystem::remove(raw);
    return frames;
}

// The events and black ranges as read_avd_lists.py prints them.
std::string AnalysisLines(const CCutCommercialFrameAnalysis& analysis)
{
    std::string text;
    for (const CommercialEvent& e : analysis.Events())
        text += "fran.event=" + std::to_string(e.type) + " " + std::to_string(e.frame) + "\n";
    for (const BlackRange& r : analysis.BlackRanges())
        text += "fran.black=" + std::to_string(r.start) + " " + std::to_string(r.end) + " " + std::to_string(r.flags) +
                "\n";
    return text;
}

// Keeps the lines for events and black ranges and drops the rest of the listing, so that what is
// left can be compared as text with the lines built from an analysis in memory.
std::string StoredAnalysisLines(const std::string& listing)
{
    std::istringstream lines(listing);
    std::string text;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("fran.event=") || line.starts_with("fran.black="))
            text += line + "\n";
    return text;
}
} // namespace

// While a digital recording runs with commercial detection, the pictures the
// live view decodes from the recorded stream go to the recorder's analysis;
// the end of the recording measures only the frames after them, and the
// result is that of the whole file. Without detection nothing is passed on.
TEST_F(RecorderDigitalLiveTest, TheLivePicturesOfADigitalRecordingAreAnalysedWhileItRuns)
{
    InstallVideoSourceServices(); // the end of the recording reads the frames left
    TvRecorderServices& services = GetTvRecorderServices();
    // The round with detection opens the recorder, the second one goes on with the same. The flag
    // is set or cleared before the recording starts.
    for (const bool detect : {true, false}) {
        SCOPED_TRACE(detect ? "with detection" : "without detection");
        if (detect)
            SaveSampleBase.VidRecFlags |= VRF_DETECT_COMMERCIALS;
        else
            SaveSampleBase.VidRecFlags &= ~VRF_DETECT_COMMERCIALS;
        CRecorder* recorder = GetRecorderWindow() ? GetRecorderWindow() : OpenLiveOn("Rete Uno");
        ASSERT_TRUE(recorder);
        // The counting function is put into the service through which the reader passes on its
        // pictures. It has to be set after the recorder was opened and is taken out again after
        // each recording.
        services.ForwardFrameToRecorder = &CountForwardedFrame;
        s_forwarded = 0;
        ProjektInfo* live = recorder->DigitalLiveProject();
        ASSERT_TRUE(live);
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        ASSERT_EQ(State(), VRS_RECORD_DIGITAL);
        EXPECT_TRUE(recorder->IsLiveBufferingPending()) << "the live picture waits for the recording's buffer";
        // Meanwhile the monitor asks on: the preview's buffer reaches no analysis.
        for (LONGLONG at = 0; recorder->IsLiveBufferingPending() && at < 20'000; at += 40) {
            if (IZQVideoStream* shown = LiveReader(recorder))
                FrameAt(shown, at);
            StepMs(40);
        }
        EXPECT_EQ(s_forwarded, 0);
        ASSERT_FALSE(recorder->IsLiveBufferingPending());
        EXPECT_TRUE(SaveSampleBase.VidRecFlags & VRF_DIGITAL_LIVE_OPEN);
        EXPECT_EQ(recorder->DigitalLiveProject(), live) << "the live project is kept";
        IZQVideoStream* reader = LiveReader(recorder);
        ASSERT_TRUE(reader);
        // The monitor asks for the picture of its play position, 25 times a second.
        for (LONGLONG at = 0; at < 6000; at += 40) {
            StepMs(40);
            FrameAt(reader, at);
        }
        // Four more seconds are recorded without being shown. These frames are missing from the
        // running analysis, so the end of the recording has something left to measure.
        StepMs(4000); // not shown: measured when the recording ends
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
        ASSERT_TRUE(StepUntilFinished(recorder));
        services.ForwardFrameToRecorder = &ForwardFrameToRecorder;
        if (!detect) {
            EXPECT_EQ(s_forwarded, 0);
            EXPECT_EQ(recorder->OnlineAnalysedFrames(), 0);
            continue;
        }
        EXPECT_GT(s_forwarded, 100);
        EXPECT_GT(recorder->OnlineAnalysedFrames(), 100);
        ASSERT_FALSE(recorder->RecordProjects().empty());
        ProjektInfo* project = recorder->RecordProjects().back();
        const std::string recorded =
            (std::filesystem::path(project->pi_DirName) / project->pi_FileName).replace_extension(".MPG").string();
        // The whole file is analysed a second time from pictures decoded by another program. The
        // stored result, put together from two parts, must be the same line for line.
        CCutCommercialFrameAnalysis whole;
        EXPECT_GT(AnalyseFileWithFfmpeg(recorded, whole), recorder->OnlineAnalysedFrames())
            << "the rest was measured at the end";
        EXPECT_FALSE(whole.Events().empty());
        const auto stored = RunPythonScript("tvrecorder/read_avd_lists.py", {MakeAvdFileName(recorded.c_str(), 1)});
        ASSERT_EQ(stored.exitCode, 0) << stored.output;
        EXPECT_EQ(StoredAnalysisLines(stored.output), AnalysisLines(whole));
    }
}

namespace {

// The machine's clock stays as it is, whatever the broadcast says.
bool KeepMachineClock(int64_t) { return true; }

// Each section in one transport packet of its PID, appended to the file
// (the tuner plays its file round and round).
void AppendSectionPackets(const std::string& file, const std::vector<std::pair<WORD, dvbsi::Bytes>>& sections)
{
    std::ofstream out(file, std::ios::binary | std::ios::app);
    for (const auto& [pid, section] : sections) {
        // A transport packet has 188 bytes. Four go to the header and one to the pointer before
        // the section, so 183 are left; a longer section would need a second packet, which is not
        // made here.
        ASSERT_LE(section.size(), 183u);
        // The sync byte, the start mark with the upper bits of the PID, its lower eight bits, a
        // byte for "payload only" and a pointer of 0. For PID 0x12 that is 47 40 12 10 00.
        dvbsi::Bytes packet{0x47, BYTE(0x40 | pid >> 8), BYTE(pid), 0x10, 0x00};
        dvbsi::Append(packet, section);
        // The rest of the packet is filled with 0xFF, the value that stands for no further
        // section.
        packet.resize(188, 0xFF);
        out.write(reinterpret_cast<const char*>(packet.data()), std::streamsize(packet.size()));
    }
}

// "Rete Uno" carries its running and next programme and the broadcast
// time; the recorder reads them once the live picture shows.
class RecorderProgrammeGuideTest : public RecorderDigitalLiveTest {
protected:
    static constexpr int64_t kNewsStart = 1709496000; // 3 March 2024, 20:00 UTC
    static void SetUpTestSuite()
    {
        // The base makes the broadcast's files first, as the sections are appended to one of them.
        // They stay there for the whole suite.
        RecorderDigitalLiveTest::SetUpTestSuite();
        using namespace dvbsi;
        std::vector<std::pair<WORD, Bytes>> sections;
        // Section 0 tells the running programme, from 20:00 for an hour, and section 1 the next
        // one, from 21:00 for an hour and a half. The broadcast time below is 20:15 and so lies in
        // the first.
        sections.push_back({0x12, Eit(0x4E, 1, 0, 1, 1, {{1, kNewsStart, 3600, ShortEvent("Telegiornale", "")}}, 101)});
        sections.push_back({0x12, Eit(0x4E, 1, 1, 1, 1, {{2, kNewsStart + 3600, 5400, ShortEvent("Film", "")}}, 101)});
        sections.push_back({0x14, Tot(kNewsStart + 15 * 60)});
        AppendSectionPackets(s_broadcast->FileOf(474000), sections);
    }
    void SetUp() override
    {
        RecorderDigitalLiveTest::SetUp();
        // The recorder may set the computer's clock from the broadcast in these tests, so setting
        // it is turned into a no-op before any recorder opens.
        SetSystemClockSetter(KeepMachineClock);
    }
    void TearDown() override
    {
        RecorderDigitalLiveTest::TearDown();
        SetSystemClockSetter(nullptr);
    }
    // Steps by half seconds (a minute at most) until the condition holds.
    template <class Condition>
    bool StepUntil(Condition done)
    {
        // Looks twice a second and stops as soon as the condition holds. It is asked once more at
        // the end, so a wait that ran out gives false.
        for (int waited = 0; waited < 60'000 && !done(); waited += 500)
            StepMs(500);
        return done();
    }
};

TEST_F(RecorderProgrammeGuideTest, TheLivePictureBringsTheRunningProgrammeTheBroadcastTimeAndTheSchedulesEnd)
{
    SaveSampleBase.VidRecFlags |= VRF_STATUSBAR_VISIBLE | VRF_SYNC_SYSTEM_TIME | VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND;
    TraceCapture trace("recorder_programme_info.log");
    CRecorder* recorder = OpenLive();
    ASSERT_TRUE(recorder);
    CHANNEL_LIST_ENTRY* channel = ChannelNamed(recorder, "Rete Uno");
    ASSERT_TRUE(channel);
    // The muxer's service table announces no schedule: the tuner would look for another stream's events.
    static_cast<CBDACaptureCtrl*>(recorder->Controller())->ProgramOfCode(channel->number)->extra1 = 1;
    // Another channel is shown first, so that selecting "Rete Uno" is a real change; the log is
    // marked in between and holds only what follows from it.
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Due"), false), S_OK);
    StepUntilLive(recorder);
    trace.Mark();
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(channel, false), S_OK);
    StepUntilLive(recorder);
    ASSERT_TRUE(recorder->DigitalLiveProject());
    EXPECT_TRUE(trace.SinceMark("Timer gesetzt !\n"));
    // The programme is read by a timer some time after the picture has come. Finding a text
    // already here would mean that it belongs to the channel before.
    EXPECT_EQ(recorder->ProgramText(), "") << "read a moment later";

    ASSERT_TRUE(StepUntil([&] { return !recorder->ProgramText().empty(); }));
    // The line holds the start, the title and the kind of sound. The start comes from the section
    // and is shown in the time zone of the test.
    EXPECT_EQ(recorder->ProgramText(), "20:00 - Telegiornale ...  (Stereo)");
    EXPECT_EQ(recorder->CurrentProgram().tStart.GetTime(), kNewsStart);
    EXPECT_EQ(recorder->CurrentProgram().tEnd.GetTime(), kNewsStart + 3600);
    EXPECT_TRUE(trace.SinceMark("status: 20:00 - Telegiornale"));

    // The time and the schedule are fetched after the running programme, so each wait begins where
    // the one before ended.
    EXPECT_TRUE(StepUntil([&] { return trace.SinceMark("status: È stata aggiornato l'ora\n"); }));
    // The schedule is not sent here: its request ends by its time-out, with nothing from the file.
    EXPECT_TRUE(StepUntil([&] { return trace.SinceMark("status: I dati EPG sono stati aggiornati\n"); }));
}

// The guard of a channel change holds the window's commands only until the
// tuner has settled, that is until the channel's running programme has come.
TEST_F(RecorderProgrammeGuideTest, TheTuningGuardLetsGoOnceTheChannelsRunningProgrammeHasCome)
{
    SaveSampleBase.VidRecFlags |= VRF_STATUSBAR_VISIBLE;
    CRecorder* recorder = OpenLive();
    ASSERT_TRUE(recorder);
    TvRecorderServices& services = GetTvRecorderServices();
    CHANNEL_LIST_ENTRY* channel = ChannelNamed(recorder, "Rete Uno");
    ASSERT_TRUE(channel);
    static_cast<CBDACaptureCtrl*>(recorder->Controller())->ProgramOfCode(channel->number)->extra1 = 1;
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Due"), false), S_OK);
    StepUntilLive(recorder);
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(channel, false), S_OK);
    // The call asks for the busy state, and the tuner's own condition decides whether it takes
    // effect. Before the programme has come it does; the same call further down, after it has
    // come, leaves the recorder free.
    services.SetRecorderBusy(true, 0xFFFFFFF, 500);
    EXPECT_TRUE(services.IsRecorderBusy()) << "its programme has not come yet";
    StepUntilLive(recorder);
    ASSERT_TRUE(StepUntil([&] { return !recorder->ProgramText().empty(); }));
    services.SetRecorderBusy(true, 0xFFFFFFF, 500);
    EXPECT_FALSE(services.IsRecorderBusy()) << "settled: no wait for the time-out";
    EXPECT_FALSE(recorder->IsTuningGuardOn());
}

// With the channel's sound kept the live project tells its channels, and
// a channel without an AC3 stream stays "Stereo".
TEST_F(RecorderProgrammeGuideTest, AKeptSoundWithoutAnAc3StreamStaysStereo)
{
    SaveSampleBase.VidRecFlags |= VRF_STATUSBAR_VISIBLE | VRF_PREFER_DOLBY_DIGITAL;
    CRecorder* recorder = OpenLive();
    ASSERT_TRUE(recorder);
    CHANNEL_LIST_ENTRY* channel = ChannelNamed(recorder, "Rete Uno");
    ASSERT_TRUE(channel);
    static_cast<CBDACaptureCtrl*>(recorder->Controller())->ProgramOfCode(channel->number)->extra1 = 1;
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(ChannelNamed(recorder, "Rete Due"), false), S_OK);
    StepUntilLive(recorder);
    // The live project of the first channel is closed, so that the next one is opened anew, now
    // with its sound, and not taken over as it is.
    recorder->CloseDigitalLiveProject(true);
    ASSERT_EQ(recorder->ChannelStore().SelectChannel(channel, false), S_OK);
    // Asked for while the switch waits for the buffer: the live project opens with its sound.
    SaveSampleBase.VidRecFlags |= VRF_AUDIO_CHANNEL_INFO;
    StepUntilLive(recorder);
    ASSERT_TRUE(recorder->DigitalLiveProject());
    // The count is that of the broadcast's mono tone, while the text below still says "Stereo":
    // without an AC3 stream the number of channels does not change the word.
    EXPECT_EQ(CRecorder::GetNumberOfAudioChannels(recorder->DigitalLiveProject()), 1) << "the broadcast's tone is mono";
    ASSERT_TRUE(StepUntil([&] { return !recorder->ProgramText().empty(); }));
    EXPECT_EQ(recorder->ProgramText(), "20:00 - Telegiornale ...  (Stereo)");
}

// The pointer over the picture hides once the mouse has rested five seconds.
TEST_F(RecorderTest, ThePointerOverThePictureHidesAfterTheMouseRestedFiveSeconds)
{
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_TRUE(recorder);
    // The capture graph's output mode shows the live picture through its renderer.
    IVideoWindow* window = nullptr;
    ASSERT_TRUE(recorder->Controller()->Graph());
    ASSERT_EQ(recorder->Controller()->Graph()->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)),
              S_OK);
    // The reference is given back at once, and the pointer is used on. That holds as long as the
    // graph keeps its renderer, which it does for the length of the test.
    window->Release();
    auto* renderer = dynamic_cast<CVideoRenderer*>(window);
    ASSERT_TRUE(renderer);
    auto hidden = [&] { return renderer->IsCursorHidden(); };
    recorder->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(hidden());
    // 4920 ms are just under the five seconds. A move then starts the pause again, so after
    // another 4920 ms the pointer is still shown; the 120 ms added make 5040 and hide it.
    StepMs(4920);
    recorder->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(101, 100));
    StepMs(4920);
    EXPECT_FALSE(hidden()) << "the pause starts again with every move";
    StepMs(120);
    EXPECT_TRUE(hidden());

    // Outside full screen the controls stay.
    recorder->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 300));
    EXPECT_FALSE(recorder->IsControlsTimerRunning());
}

// The widened 16:9 picture is full screen's: leaving full screen drops it,
// the noise lines' cut stays. While another application is in front the
// controls do not come up over the picture.
TEST_F(RecorderTest, LeavingFullScreenDropsTheWidePictureAndAnInactiveProgramShowsNoControls)
{
    // The full screen needs a main frame, which is why one exists for the length of the test.
    CMainFrame frame;
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_TRUE(recorder && recorder->GetRecorderPreviewMonitor());
    // The status bar comes back only when it was switched on.
    SaveSampleBase.VidRecFlags &= ~VRF_STATUSBAR_VISIBLE;
    recorder->ShowStatusBar(SW_HIDE);
    // The first number is set before the change and the second expected after it: 2, the wide
    // picture, is dropped, while 1, the cut of the noise lines, stays.
    for (const auto& [stretch, after] : {std::pair{2, 0}, std::pair{1, 1}, std::pair{0, 0}}) {
        SaveSampleBase.VidRecStretchFlags = stretch;
        ASSERT_EQ(recorder->SetFullScreen(true), 1);
        EXPECT_EQ(SaveSampleBase.VidRecStretchFlags, stretch) << "full screen keeps it";
        ASSERT_EQ(recorder->SetFullScreen(false), 1);
        EXPECT_EQ(SaveSampleBase.VidRecStretchFlags, after) << stretch;
        // The bar was off before the change, so going back to the window must not bring it up.
        EXPECT_FALSE(recorder->IsStatusBarVisible());
    }

    ASSERT_EQ(recorder->SetFullScreen(true), 1);
    CWnd* container = recorder->ControlsContainer();
    ASSERT_TRUE(container);
    // The controls are hidden first, so that their appearing can be told from having been there.
    recorder->ShowControls(false);
    ASSERT_FALSE(container->IsWindowVisible());
    // The answer whether the program is in front is replaced for one call. The result is noted and
    // the hook emptied before it is checked, so a failure leaves nothing behind.
    GetMainFrameServices().IsApplicationActive = [] { return false; };
    recorder->ShowControls(true);
    const bool shownInactive = container->IsWindowVisible();
    GetMainFrameServices().IsApplicationActive = nullptr;
    EXPECT_FALSE(shownInactive);
    recorder->ShowControls(true);
    EXPECT_TRUE(container->IsWindowVisible());
    recorder->SetFullScreen(false);
}

// In full screen the controls hide after the set pause of the mouse, but
// not while it rests over the bars' zones at the bottom and the top.
TEST_F(RecorderTest, InFullScreenTheControlsHideAfterTheMouseRestedOutsideTheBarsZones)
{
    CMainFrame frame; // the full screen needs a main frame
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_TRUE(recorder);
    SaveSampleBase.HideControlsWithTimer = 1;
    SaveSampleBase.HideControlsTimeOut = 8;
    ASSERT_EQ(recorder->SetFullScreen(true), 1);
    ASSERT_TRUE(recorder->IsFullScreen());
    RECT client{};
    recorder->GetClientRect(&client);
    const int middle = client.bottom / 2;
    // The middle has to lie outside both zones, the lower of 99 pixels and the upper of 39. In a
    // window too low for that the moves below would not mean what the test says.
    ASSERT_GT(middle, 99 + 39);
    recorder->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, client.bottom - 99));
    EXPECT_FALSE(recorder->IsControlsTimerRunning()) << "over the bottom bar's zone";
    recorder->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, middle));
    EXPECT_TRUE(recorder->IsControlsTimerRunning());
    // 4000 and 3920 ms make 7920, so the controls are still shown. With 120 more it is 8040, past
    // the eight seconds, although the mouse was moved in between.
    StepMs(4000);
    recorder->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(210, middle));
    StepMs(3920);
    EXPECT_TRUE(recorder->IsControlsTimerRunning()) << "a move elsewhere does not restart the pause";
    StepMs(120);
    EXPECT_FALSE(recorder->IsControlsTimerRunning()) << "the controls hid after eight seconds";

    // Hiding the controls hides the pointer: over the top bar's zone, moved
    // now and then, it stays.
    IVideoWindow* window = nullptr;
    ASSERT_EQ(recorder->Controller()->Graph()->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)),
              S_OK);
    window->Release();
    auto* renderer = dynamic_cast<CVideoRenderer*>(window);
    ASSERT_TRUE(renderer);
    // The timer is started again in the middle of the picture, because the test wants to see it
    // given up when the mouse goes to the upper zone.
    recorder->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, middle));
    ASSERT_TRUE(recorder->IsControlsTimerRunning());
    recorder->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 39));
    EXPECT_FALSE(recorder->IsControlsTimerRunning()) << "over the top bar's zone";
    // The move after four seconds starts the pointer's pause anew. 4200 ms after it the pointer is
    // still shown, 5200 ms after it it is hidden.
    StepMs(4000);
    recorder->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(210, 39));
    StepMs(4200);
    EXPECT_FALSE(renderer->IsCursorHidden()) << "the pause was given up";
    StepMs(1000);
    EXPECT_TRUE(renderer->IsCursorHidden()) << "five seconds after the last move";
    recorder->SetFullScreen(false);
}

// An analog device has no programme guide: nothing is asked for.
TEST_F(RecorderTest, AnAnalogDeviceHasNoProgrammeInformationToFetch)
{
    TraceCapture trace("recorder_analog_programme_info.log");
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_TRUE(recorder);
    trace.Mark();
    // The information is asked for by force, so the analog device is the only reason for nothing
    // to happen. The four seconds leave time for a timer that should not have been set.
    recorder->RefreshProgramInfo(true);
    StepMs(4000);
    EXPECT_FALSE(trace.SinceMark("Timer gesetzt"));
    EXPECT_FALSE(trace.SinceMark("Current Program Info"));
    EXPECT_EQ(recorder->ProgramText(), "");
}

} // namespace

namespace {

// Timeshift on the simulated converter: the recording's project grows with
// its file while it is written; a stop while the user watches waits until
// the playback stops, and the finished recording becomes a project read
// whole again.
class RecorderTimeshiftTest : public RecorderTest {
protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        // The playback of the watched recording needs a sound device, which is simulated. The
        // fixture owns it, so it has to be taken away from the program before it goes.
        UseVirtualAudioDevice(&device);
    }
    void TearDown() override
    {
        RecorderTest::TearDown();
        // The play units hold the device open: they let go before it goes.
        CloseAllPlayUnits();
        // The buffers the device has finished are reported by messages. They are dispatched while
        // the device still exists.
        DispatchWaveOutDoneMessages(0);
        UseVirtualAudioDevice(nullptr);
    }
    CVirtualAudioDevice device;
};

// A timeshift whose stop waits for the user to stop watching gives way to a
// scheduled recording due within a minute: the playback stops, the capture
// ends and the scheduled one starts on time.
TEST_F(RecorderTimeshiftTest, AWatchedTimeshiftsPendingStopGivesWayToAScheduledRecording)
{
    CreateScheduledRecordings();
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    StepMs(400);
    recorder->StartRecording(true);
    ASSERT_EQ(recorder->IsRecordingActive(), 1) << ::testing::PrintToString(BoxTexts());
    StepMs(2000);
    ProjektInfo* watched = recorder->RecordVIP();
    ASSERT_NE(watched, nullptr);
    // The file being written is played from its start. As long as this runs, the stop asked for in
    // the next line only waits.
    ASSERT_NE(StartPlayback(watched, 0, 0, GetProjectPeriods(watched)), 0);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    ASSERT_TRUE(recorder->IsStopPending());

    const std::string file = (std::filesystem::path(RecordFolder()) / "Due.ZQV").string();
    // The entry is 30 seconds ahead, so it falls within the minute in which a waiting stop has to
    // give way.
    GetScheduledRecordings()->InsertEntry(Scheduled(30, 20, 0, file));
    recorder->NextRecord();
    ASSERT_NE(recorder->ScheduledItem(), nullptr);
    const int64_t start = recorder->ScheduledItem()->start;
    StepMs(400);
    EXPECT_FALSE(IsVIPInList(watched) && IsPlaying(watched, PLAYING_OR_PRELOADING)) << "the playback gave way";
    // The playback is stopped first and the capture ends a few ticks later, so the two are checked
    // after separate waits.
    StepMs(600);
    EXPECT_EQ(recorder->IsRecordingActive(), 0) << "the timeshift ended";
    EXPECT_FALSE(recorder->IsStopPending());
    const auto [startedAt, stoppedAt] = StepThroughRecording(recorder);
    // The recording starts at the usual two seconds ahead. Giving way early has left the device
    // free in time.
    EXPECT_EQ(startedAt, start - 2) << "the scheduled recording starts on time";
    EXPECT_GT(stoppedAt, start + 20);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A recording falling due while the photo page shows takes the screen back:
// the start screen goes, the recordings page shows, and it starts on time.
TEST_F(RecorderTest, ARecordingDueOnAMediaPageBringsTheRecordingsPageBack)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    // The photo page takes the recorder out of its live state. The test makes sure of that, as a
    // recording started from live would not have to bring anything back.
    recorder->SelectMediaCenterSection(ID_RECORDER_BROWSE_PHOTO);
    PumpWindowMessages();
    ASSERT_FALSE(IsLiveState(State())) << State();
    ASSERT_TRUE(recorder->IsStartScreenShown());
    const std::string file = (std::filesystem::path(RecordFolder()) / "Foto.ZQV").string();
    GetScheduledRecordings()->InsertEntry(Scheduled(30, 20, 0, file));
    recorder->NextRecord();
    ASSERT_NE(recorder->ScheduledItem(), nullptr);
    const int64_t start = recorder->ScheduledItem()->start;
    // The page is left without any command from the test while the clocks are stepped; page and
    // screen are checked after the recording has ended.
    const auto [startedAt, stoppedAt] = StepThroughRecording(recorder);
    EXPECT_EQ(startedAt, start - 2);
    EXPECT_GT(stoppedAt, start + 20);
    EXPECT_FALSE(recorder->IsStartScreenShown());
    ASSERT_NE(recorder->ControlsContainer(), nullptr);
    EXPECT_EQ(recorder->ControlsContainer()->CurrentPage(), ID_PAGE_RECORDINGS);
}

TEST_F(RecorderTimeshiftTest, ATimeshiftRecordingGrowsWhileWatchedAndItsStopWaitsForThePlaybackToEnd)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    StepMs(400);
    recorder->StartRecording(true);
    ASSERT_EQ(recorder->IsRecordingActive(), 1) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(State(), VRS_RECORD_TIMESHIFT);
    StepMs(320);
    // The file is opened once half a second has been recorded. After 320 ms it must not be open,
    // after 640 ms it must.
    EXPECT_EQ(recorder->RecordVIP(), nullptr) << "not before half a second";
    StepMs(320);
    ProjektInfo* watched = recorder->RecordVIP();
    ASSERT_NE(watched, nullptr) << "the file being written is opened";
    // The number of open projects is remembered; when the recording is done it has to be the same,
    // as the finished project takes the place of the watched one.
    const int32_t projects = CountVIPsWithView();
    ASSERT_GE(projects, 1);
    EXPECT_FALSE(recorder->HasTimeshiftFailed());
    const int32_t rate = GetProjectPeriods(watched);
    StepMs(1000);
    ASSERT_NE(FindStartMarker(watched), nullptr);
    // The cursor stands at the project's units per second and so at second one, although the
    // recording has run for 1640 ms by now. It is set once and does not follow.
    EXPECT_EQ(FindStartMarker(watched)->mle_StartSample, rate) << "the cursor a second into the recording";
    StepMs(4000);
    EXPECT_GT(watched->pi_Size, 4 * rate) << "the project grew with its file";
    // The play-position display takes the recording's length from its start, less the lead.
    ASSERT_NE(recorder->ScheduledItem(), nullptr);
    // Counted from the item's start by the wall clock, with the two seconds of lead taken off. The
    // display's length is this number of seconds times the units per second.
    const int64_t recorded = GetWallClockSeconds() - int64_t(recorder->ScheduledItem()->start) - 2;
    ASSERT_GT(recorded, 0);
    int64_t length = 0;
    ASSERT_TRUE(GetRecorderTimeshiftLength(&length));
    EXPECT_EQ(length, recorded * rate);
    EXPECT_EQ(GetTvRecorderServices().GetRecorderRecordingLength(), recorded * rate);

    ASSERT_NE(StartPlayback(watched, 0, 0, rate), 0);
    ASSERT_TRUE(IsPlaying(watched, PLAYING_OR_PRELOADING));
    // The recording is being watched, so the press leads to a waiting stop. The capture goes on,
    // and only the length is no longer told.
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    EXPECT_TRUE(recorder->IsStopPending()) << "the user still watches";
    EXPECT_FALSE(GetRecorderTimeshiftLength(&length)) << "no length while the stop waits";
    EXPECT_EQ(recorder->IsRecordingActive(), 1);
    StepMs(1000);
    EXPECT_EQ(recorder->IsRecordingActive(), 1);
    // The end of the playback is what releases the stop; it follows at one of the next ticks,
    // within the 600 ms stepped.
    StopPlayingProject(watched);
    StepMs(600);
    EXPECT_EQ(recorder->IsRecordingActive(), 0);
    EXPECT_FALSE(recorder->IsStopPending());
    EXPECT_EQ(State(), VRS_LIVE);
    EXPECT_EQ(CountVIPsWithView(), projects) << "the watched project gave way to the recording's";
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    ProjektInfo* recording = recorder->RecordProjects()[0];
    // The timeshift records the sound too (it starts 200 ms after the
    // picture): the project is as long as the file's sound.
    const auto file = (std::filesystem::path(recording->pi_DirName) /
                       std::filesystem::path(recording->pi_FileName).replace_extension(".ZQV"))
                          .string();
    const auto read = RunPythonScript("export/zqv_check.py", {file});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    auto facts = ScriptValues(read.output);
    // The steps from start to stop add up: 0.64 s, 1 s, 4 s and 1 s more, then part of the last
    // 0.6 s. That gives the 7.2 with the tolerance of 0.6.
    EXPECT_NEAR(std::stod(facts["frames"]) / 25, 7.2, 0.6) << "the seconds recorded";
    const double sound = std::stod(facts["audio_length"]) / std::stod(facts["sample_rate"]);
    EXPECT_GT(sound, 6.0) << read.output;
    // The length of the project and that of the sound in the file agree to 50 ms. The picture
    // alone would be a little longer, as the sound starts after it.
    EXPECT_NEAR(double(recording->pi_Size) / rate, sound, 0.05);
    // An analog recording's picture keeps its place against the sound.
    ASSERT_NE(FindFirstVideoObject(recording), nullptr);
    // A digital recording shifts its picture by two seconds against the sound. For an analog one
    // this must not happen, so its content begins at 0.
    EXPECT_EQ(FindFirstVideoObject(recording)->ple_StartSample, 0);
}

// A recording goes on in a new file where the largest file of its volume
// would end: the watched timeshift takes each new file in as it comes, and
// the recording's project holds them all.
TEST_F(RecorderTimeshiftTest, AWatchedTimeshiftTakesInEachFileItsRecordingGoesOnInto)
{
    // Files of one megabyte fill within a few seconds, so the recording goes on in several. The
    // limit is shared by the whole program and is taken back by the destructor below.
    SetMaxFileSizeInMegaByte(1);
    struct ResetSize {
        ~ResetSize() { SetMaxFileSizeInMegaByte(0); }
    } reset;
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    StepMs(400);
    recorder->StartRecording(true);
    ASSERT_EQ(recorder->IsRecordingActive(), 1);
    StepMs(8000);
    ProjektInfo* watched = recorder->RecordVIP();
    ASSERT_NE(watched, nullptr);
    int32_t files = 0;
    ASSERT_EQ(recorder->Controller()->GetWriterFileCount(&files), S_OK);
    // With fewer than three files the order of the parts, which is checked below, would say
    // little.
    ASSERT_GE(files, 3) << "the recording went on in further files";
    // One picture object for each file written so far, while the recording is still running.
    EXPECT_EQ(CountPlainVideoObjects(watched), files) << "each file joined the watched project";
    std::vector<std::string> written, watchedFiles;
    for (int32_t index = 0; index < files; ++index) {
        std::string path;
        ASSERT_EQ(recorder->Controller()->GetRecordFilePath(index, &path), S_OK);
        written.push_back(std::filesystem::path(path).filename().string());
        // The limit is meant for the finished file with all that belongs to it, so no part may be
        // even a byte larger.
        EXPECT_LE(std::filesystem::file_size(path), 1u << 20) << path;
    }
    for (PlayListEntry* object : ObjectsOf(FirstEntry<SampleInfo>(&watched->pi_SampleInfoList)))
        if (object->ple_PI)
            watchedFiles.push_back(object->ple_PI->pi_FileName);
    EXPECT_EQ(watchedFiles, written) << "one after the other, in the order written";

    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    StepMs(600);
    ASSERT_EQ(recorder->IsRecordingActive(), 0);
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    ProjektInfo* recording = recorder->RecordProjects()[0];
    // Stopping may have closed one more file than was counted while it ran, hence not an exact
    // number.
    EXPECT_GE(CountPlainVideoObjects(recording), files);
    // Every part is a whole file of its own.
    std::string last;
    ASSERT_EQ(recorder->Controller()->GetRecordFilePath(files - 1, &last), S_OK);
    // The last of the files counted is read by itself. It has to have pictures without the parts
    // before it, so each part must carry its own header.
    const auto read = RunPythonScript("export/zqv_check.py", {last});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_GT(std::stoi(ScriptValues(read.output)["frames"]), 0) << read.output;
}

// A display adapter's capture shows its picture as an overlay fed through
// the video port, which stays the capture's while it records: a watched
// timeshift hides the overlay's picture and draws the file without one.
TEST_F(RecorderTimeshiftTest, OnAVideoPortCardAWatchedTimeshiftHidesTheOverlayAndDrawsTheFileWithoutOne)
{
    // This device shows its picture through the video port, unlike the converter of the other
    // tests. Its name goes into the ini before the recorder opens, so that it is the one taken.
    devices.AddConverter(VideoPortCardSetup(), {}, "ORVEX Video-In Grafica", "VEN_1A03&DEV_2000");
    app->WriteIniText("VCR", "VideoDriver", "ORVEX Video-In Grafica");
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    CRecorderPreviewMonitor* monitor = recorder->GetRecorderPreviewMonitor();
    // Asks the graph for its picture window and whether it is visible. If the graph has none, the
    // answer is no.
    const auto overlayShown = [&] {
        IVideoWindow* window = nullptr;
        LONG visible = OAFALSE;
        if (SUCCEEDED(
                recorder->Controller()->Graph()->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)))) {
            window->get_Visible(&visible);
            window->Release();
        }
        return visible != OAFALSE;
    };
    StepMs(400);
    ASSERT_NE(monitor->GetCaptureVideoOutput(), nullptr);
    EXPECT_TRUE(overlayShown()) << "live, the overlay is the picture";
    recorder->StartRecording(true);
    ASSERT_EQ(State(), VRS_RECORD_TIMESHIFT) << ::testing::PrintToString(BoxTexts());
    // While the file is not yet open, the live overlay is still what the user sees. It goes when
    // the watched recording gets a mode of its own.
    EXPECT_TRUE(overlayShown());
    StepMs(640);
    ProjektInfo* watched = recorder->RecordVIP();
    ASSERT_NE(watched, nullptr);
    // Nothing in the recorder makes the watched timeshift's mode: the owner
    // stack does, here as the display settings' apply asks the active video
    // mode anew of the focused owner, which the monitor is.
    ASSERT_EQ(GetFocusedVideoModeOwner(), monitor);
    ASSERT_EQ(SetActiveVideoMode(VIDEO_MODE_DEFAULT), S_OK);
    EXPECT_FALSE(overlayShown());
    IUnknown* own = nullptr;
    ASSERT_EQ(monitor->GetVideoOutputInterface(&own), S_OK);
    IZqVideoMode* mode = nullptr;
    // The monitor's output is asked for its mode, and that mode for its number. Both references
    // are given back as soon as they are no longer needed.
    EXPECT_EQ(own->QueryInterface(IID_IZqVideoMode, reinterpret_cast<void**>(&mode)), S_OK);
    own->Release();
    ASSERT_NE(mode, nullptr);
    VideoModeDescription description;
    description.mask = VMD_MODE_ID;
    EXPECT_EQ(mode->GetDescription(&description), S_OK);
    EXPECT_EQ(description.modeId, VIDEO_MODE_VFW) << "the overlay is the capture's";
    mode->Release();
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_RECORD);
    StepMs(600);
}

// A lost device ends a watched timeshift at once: no stop waits for the playback.
TEST_F(RecorderTimeshiftTest, AnUnpluggedDeviceEndsAWatchedTimeshiftAtOnce)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    StepMs(400);
    recorder->StartRecording(true);
    ASSERT_EQ(recorder->IsRecordingActive(), 1) << ::testing::PrintToString(BoxTexts());
    StepMs(2000);
    ProjektInfo* watched = recorder->RecordVIP();
    ASSERT_NE(watched, nullptr);
    ASSERT_NE(StartPlayback(watched, 0, 0, GetProjectPeriods(watched)), 0);
    // The playback is running and would make an ordinary stop wait, as the tests before show. The
    // loss of the device has to go past this.
    converter->Unplug();
    StepMs(200);
    EXPECT_EQ(recorder->IsRecordingActive(), 0);
    EXPECT_FALSE(recorder->IsStopPending());
}

// A scheduled timeshift recording watched past its end: the entry is done
// at once (the next one could be armed), the capture ends with the playback.
TEST_F(RecorderTimeshiftTest, AScheduledTimeshiftWatchedPastItsEndIsDoneAndStopsWithThePlayback)
{
    CreateScheduledRecordings();
    CExtRecCtrl* list = GetScheduledRecordings();
    // The entry began a second ago and lasts ten. The mark for timeshift is set before it is given
    // to the list, so the recorder starts it that way at its first tick.
    struct_ExtendedRecordList* entry = Scheduled(-1, 10, REPEAT_ONCE,
                                                 (std::filesystem::path(RecordFolder()) / "Shifted.ZQV").string());
    entry->dwFlags |= RECF_TIMESHIFT;
    list->InsertEntry(entry);
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    StepMs(1000);
    ASSERT_EQ(State(), VRS_RECORD_TIMESHIFT);
    ProjektInfo* watched = recorder->RecordVIP();
    ASSERT_NE(watched, nullptr);
    ASSERT_NE(StartPlayback(watched, 0, 0, 0), 0);
    // The ten seconds carry the clock beyond the end while the recording is played. The entry
    // leaves the list at that moment, but the capture runs on.
    StepMs(10'000);
    EXPECT_TRUE(recorder->IsStopPending());
    EXPECT_EQ(recorder->IsRecordingActive(), 1) << "watched on";
    EXPECT_EQ(list->Entries().GetCount(), 0) << "the entry is done";
    StopPlayingProject(watched);
    StepMs(600);
    EXPECT_EQ(recorder->IsRecordingActive(), 0);
    EXPECT_EQ(State(), VRS_LIVE);
    ASSERT_EQ(recorder->RecordProjects().size(), 1u);
    EXPECT_EQ(std::string(recorder->RecordProjects()[0]->pi_FileName), "Shifted.MVM");
}

} // namespace

namespace {

// Writes down what the recorder asks of its browser.
class LoggingBrowser : public IRecorderMediaBrowser {
public:
    // Keeps a reference to the caller's log, which has to outlive the browser. The log holds the
    // calls in order as short texts, so a test compares one list.
    explicit LoggingBrowser(std::vector<std::string>& log) : m_log(log) {}
    bool Create(CWnd* recorder) override
    {
        m_log.push_back(recorder ? "create" : "create without window");
        return true;
    }
    void OpenLocation(std::string location) override
    {
        // The location is kept as well as logged, because the recorder asks for it again when it
        // closes the browser or builds its title line.
        m_location = location;
        m_log.push_back("open " + location);
    }
    void SetKeyNavigation(bool on) override { m_log.push_back(on ? "keys on" : "keys off"); }
    std::string GetCurrentLocation() override { return m_location; }
    // One location stands for the top of the database views, where going up has to stop.
    bool IsAtTopDatabaseView() override { return m_location == "db::\nVideo\nCategorie"; }
    void GoUpOneLevel() override { m_log.push_back("up"); }
    // A folder of the disk was reached from somewhere; there is nothing ahead.
    bool CanGoBack() override { return m_location.rfind("fs::", 0) == 0; }
    bool CanGoForward() override { return false; }
    void StepHistory(bool forward) override { m_log.push_back(forward ? "forward" : "back"); }
    void SetupDetailColumns() override { m_log.push_back("details"); }
    bool IsShown() override { return true; }
    void Show(bool) override {}
    // The rectangle the recorder gave last, for the test that changes the window's size.
    void Place(const RECT& rect) override { placed = rect; }
    RECT placed{};
    bool BuildPlayList(std::vector<std::string>*, int*, int*) override { return false; }
    std::string GetSelectedPath() override { return std::string(); }
    void SelectFile(std::string) override {}
    int SelectNext(bool) override { return 0; }
    int SelectPrevious(bool) override { return 0; }

private:
    std::vector<std::string>& m_log;
    std::string m_location;
};

// The recorder in its mode, its browsers writing to `log`, the last one made in `browser`.
CRecorder* OpenWithLoggingBrowser(std::vector<std::string>& log, LoggingBrowser*& browser)
{
    InstallRecorderServices();
    SwitchToRecorderMode();
    // The maker keeps references to the caller's log and pointer. The caller therefore has to take
    // it out again before these go, which the tests do at their end.
    SetRecorderMediaBrowserMaker([&log, &browser](CRecorder*) {
        auto made = std::make_unique<LoggingBrowser>(log);
        // The recorder owns the browser and may replace it; the plain pointer then refers to the
        // one made last.
        browser = made.get();
        return made;
    });
    return GetRecorderWindow();
}

} // namespace

TEST_F(RecorderTest, TheBrowsingModesOpenTheMediaBrowserWhereTheLastOneWas)
{
    InstallRecorderServices();
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_TRUE(recorder);
    std::vector<std::string> log;
    // Without a maker no browser can be made, and the call has to say so. With one it still
    // refuses a command that is no browsing mode.
    SetRecorderMediaBrowserMaker(nullptr);
    EXPECT_FALSE(recorder->OpenMediaBrowser(ID_RECORDER_BROWSE_VIDEO)) << "nothing makes browsers";
    SetRecorderMediaBrowserMaker([&log](CRecorder*) { return std::make_unique<LoggingBrowser>(log); });
    EXPECT_FALSE(recorder->OpenMediaBrowser(ID_RECORDER_CLOSE));

    recorder->SendMessage(WM_COMMAND, ID_RECORDER_BROWSE_VIDEO);
    // The browser is made, told whether keys move in it, and then sent to a location. As none has
    // been kept yet this is the root of the database.
    EXPECT_EQ(log, (std::vector<std::string>{"create", "keys on", "open db::"}));
    recorder->MediaBrowser()->OpenLocation("db::\nVideo\nCategorie");
    // The log is emptied after the test's own call, so that what it holds next comes from the
    // recorder.
    log.clear();
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_BROWSE_UP);
    EXPECT_TRUE(log.empty()) << "up stops at the database's top views";
    recorder->MediaBrowser()->OpenLocation("fs::/videos/");
    log.clear();
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_BROWSE_UP);
    EXPECT_EQ(log, (std::vector<std::string>{"up"}));

    recorder->CloseMediaBrowser();
    EXPECT_EQ(recorder->MediaBrowser(), nullptr);
    // The location is kept when the browser closes. The music page opens a new browser, but at
    // this place, and adds its details view.
    EXPECT_EQ(recorder->BrowseLocation(), "fs::/videos/");
    log.clear();
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_BROWSE_MUSIC);
    EXPECT_EQ(log, (std::vector<std::string>{"create", "keys off", "open fs::/videos/", "details"}))
        << "the music page's details view";
    EXPECT_EQ(recorder->BrowseMode(), ID_RECORDER_BROWSE_MUSIC);
    SetRecorderMediaBrowserMaker(nullptr);
    LeaveRecorderMode(false);
}

// The line above the explorer names its location without the scheme, a
// database location's levels joined by ">>"; back is enabled as the browser
// can step, and back and forward step its history.
TEST_F(RecorderTest, TheExplorersLocationLineAndItsBackAndForwardButtons)
{
    std::vector<std::string> log;
    LoggingBrowser* browser = nullptr;
    CRecorder* recorder = OpenWithLoggingBrowser(log, browser);
    ASSERT_TRUE(recorder);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_BROWSE_PHOTO);
    ASSERT_TRUE(browser);
    const HWND window = recorder->GetSafeHwnd();
    const auto title = [window] {
        char text[256] = {};
        ::GetDlgItemText(window, int(ID_RECORDER_BROWSE_TITLE), text, int(sizeof text));
        return std::string(text);
    };
    // The root of the database has no levels, so only the leading sign is shown.
    EXPECT_EQ(title(), ">> ") << "the database's root";
    struct Case {
        const char* location;
        const char* shown;
        bool back;
    };
    // The scheme is left out: "fs::" goes without a trace, "db::" becomes the sign in front, and
    // the line break between two levels becomes another. A location without a scheme stays as it
    // is.
    for (const Case c : {Case{"fs::/home/anna/Foto", "/home/anna/Foto", true},
                         Case{"db::Foto\nCategorie", ">> Foto >> Categorie", false}, Case{"/media", "/media", false}}) {
        browser->OpenLocation(c.location);
        log.clear();
        // The browser's location was changed behind the recorder's back. Stepping back makes the
        // recorder look at it again and update the title and the two buttons.
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_BROWSE_BACK);
        EXPECT_EQ(log, (std::vector<std::string>{"back"}));
        EXPECT_EQ(title(), c.shown) << c.location;
        // Back is enabled by what the browser says, which here is the case for folders of the disk
        // alone; nothing lies ahead, so forward stays off.
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(window, int(ID_RECORDER_BROWSE_BACK))) != 0, c.back) << c.location;
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, int(ID_RECORDER_BROWSE_FORWARD))));
    }
    log.clear();
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_BROWSE_FORWARD);
    EXPECT_EQ(log, (std::vector<std::string>{"forward"}));
    SetRecorderMediaBrowserMaker(nullptr);
    LeaveRecorderMode(false);
}

// Each media page opens its explorer in its own folder: the one it was left
// at, else its folder of the settings; leaving a page for another keeps
// where its explorer stood.
TEST_F(RecorderTest, EachMediaPageOpensItsExplorerInItsOwnFolder)
{
    std::vector<std::string> log;
    LoggingBrowser* browser = nullptr;
    CRecorder* recorder = OpenWithLoggingBrowser(log, browser);
    ASSERT_TRUE(recorder);
    // The two pages get different folders and no last ones, so the first opening of each has to
    // use the folder from the settings.
    std::snprintf(SaveSampleBase.VidRecMC_DefaultFotosPath, MAX_PATH, "/foto");
    std::snprintf(SaveSampleBase.VidRecMC_DefaultMusicPath, MAX_PATH, "/musica");
    SaveSampleBase.VidRecMC_LastFotosPath[0] = SaveSampleBase.VidRecMC_LastMusicPath[0] = 0;
    // Gives the last location opened since the question before and empties the log, so that each
    // call answers for one change of page.
    const auto opened = [&log] {
        std::string last;
        for (const std::string& entry : log)
            if (entry.rfind("open ", 0) == 0)
                last = entry.substr(5);
        log.clear();
        return last;
    };
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_PHOTO));
    EXPECT_EQ(opened(), "/foto");
    ASSERT_TRUE(browser);
    // The photo page is left at another folder. Its path is kept without the scheme and comes back
    // on the third opening, while the music page has its own.
    browser->OpenLocation("fs::/foto/vacanze/");
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_MUSIC));
    EXPECT_EQ(opened(), "/musica");
    EXPECT_STREQ(SaveSampleBase.VidRecMC_LastFotosPath, "/foto/vacanze/");
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_PHOTO));
    EXPECT_EQ(opened(), "/foto/vacanze/");
    SetRecorderMediaBrowserMaker(nullptr);
    LeaveRecorderMode(false);
    // The page and the folders the closed recorder kept are not the next test's.
    SaveSampleBase.VidRecMCStartMode = 0;
    for (char* folder : {SaveSampleBase.VidRecMC_DefaultFotosPath, SaveSampleBase.VidRecMC_DefaultMusicPath,
                         SaveSampleBase.VidRecMC_LastFotosPath, SaveSampleBase.VidRecMC_LastMusicPath})
        folder[0] = 0;
}

// A shown explorer is laid out again when the recorder's window changes its
// size: it keeps to the picture's width below its navigation buttons.
TEST_F(RecorderTest, AShownExplorerFollowsTheRecordersNewSize)
{
    std::vector<std::string> log;
    LoggingBrowser* browser = nullptr;
    CRecorder* recorder = OpenWithLoggingBrowser(log, browser);
    ASSERT_TRUE(recorder);
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_BROWSE_PHOTO);
    ASSERT_TRUE(browser);
    RECT window{};
    recorder->GetWindowRect(&window);
    // The window is made smaller twice. Both sizes are measured from its original one, so the
    // second is smaller than the first and a single layout at the start would not pass.
    for (const int narrower : {60, 120}) {
        recorder->SetWindowPos(nullptr, 0, 0, window.right - window.left - narrower,
                               window.bottom - window.top - narrower, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT picture{};
        recorder->GetPictureRect(&picture);
        EXPECT_EQ(browser->placed.right, picture.right) << narrower;
        EXPECT_EQ(browser->placed.bottom, picture.bottom) << narrower;
        // The browser begins 31 pixels below the top of the picture, where its navigation buttons
        // lie, and fills the rest down to the picture's lower edge.
        EXPECT_EQ(browser->placed.top, picture.top + 31) << narrower;
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "details"), 0) << "the details view is the music page's";
    SetRecorderMediaBrowserMaker(nullptr);
    LeaveRecorderMode(false);
}

TEST_F(RecorderTest, TheVolumePopupSetsThePlaybackVolumeAndTheInputLevel)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    // Without a recorder the popup is refused.
    EXPECT_FALSE(ShowRecorderVolumePopup(nullptr, 0, 0, 0, true));
    EXPECT_TRUE(ShowRecorderVolumePopup(recorder, 10, 20, 0, true)) << "it closes itself when it loses the focus";
    for (bool output : {true, false}) {
        SCOPED_TRACE(output ? "output" : "input");
        // The popup is not deleted by the test: destroying its window at the end of the round does
        // that, and the pointer must not be used afterwards.
        auto* popup = new CMixerVolumeDlg(recorder, output, false); // deletes itself with its window
        ASSERT_TRUE(popup->Create(IDD_OBJECT_VOLUME, recorder));
        popup->SetFromPercent(50);
        // Fifty percent stands at position 300 of the fader. Different positions can give the same
        // percentage, as 305 gives 50 too.
        EXPECT_EQ(popup->m_fader.GetPos(), 300);
        // 305 gives 50; 125 gives 20 (the input level starts at 50).
        popup->m_fader.SetPos(output ? 305 : 125, FALSE, FALSE);
        // Setting the position in code sends no message, so the scroll message a user's move would
        // cause is sent by hand. It goes to the playback volume or the input level, depending on
        // how the popup was made.
        popup->SendMessage(WM_VSCROLL, SB_THUMBPOSITION, LPARAM(popup->m_fader.GetSafeHwnd()));
        EXPECT_EQ(output ? recorder->PlayVolume() : recorder->RecVolume(), output ? 50 : 20);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(popup->GetSafeHwnd(), IDC_OBJECT_VOLUME_MUTE)))
            << "base mode 0: no mute box";
        popup->DestroyWindow();
    }
    LeaveRecorderMode(false);
}

TEST(SmallChannelList, HeightIsARowPerChannelAndTheButtonWithinItsLimits)
{
    struct Case {
        // Three rows would need 3 x 31 + 20 = 113 pixels, less than the minimum. Where the
        // anchor's bottom allows less than the minimum, the minimum wins.
        int entries, button, anchorBottom, height;
    } cases[] = {
        {3, 20, 2000, 300},  // the minimum
        {30, 20, 2000, 950}, // 31 x 30 + 20
        {30, 20, 700, 700},  // no higher than the anchor's bottom
        {30, 20, 100, 300},  // but never under the minimum
        {0, 20, 2000, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmallChannelListHeight(c.entries, c.button, c.anchorBottom), c.height) << c.entries;
}

TEST_F(RecorderTest, TheSmallChannelListTunesToAChoiceOrOpensTheFullList)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    CChannelListStore& store = recorder->ChannelStore();
    CHANNEL_LIST_ENTRY* second = AddAnalogChannel(store, 6, "Canale 6");
    AddAnalogChannel(store, 7, "Canale 7");
    ASSERT_NE(second, nullptr);
    // The button is 30 pixels high and its top lies at 900; the list is expected to end there and
    // to grow upwards.
    const RECT button{100, 900, 160, 930};
    struct Seen {
        int rows = 0, selected = -1, height = 0, bottom = 0;
        int focusId = 0;
    } seen;
    {
        DialogSteps steps("Canali", {[&](HWND dialog) {
                              const HWND list = GetDlgItem(dialog, IDC_VIDREC_CHANNEL_LIST_BOX);
                              // What the dialog shows is written down before the choice is made,
                              // because choosing a channel closes it.
                              seen.rows = int(SendMessage(list, LB_GETCOUNT, 0, 0));
                              seen.selected = int(SendMessage(list, LB_GETCURSEL, 0, 0));
                              RECT r{};
                              GetWindowRect(dialog, &r);
                              seen.height = r.bottom - r.top;
                              seen.bottom = r.bottom;
                              seen.focusId = GetDlgCtrlID(GetFocus());
                              SendMessage(list, LB_SETCURSEL,
                                          SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Canale 6")), 0);
                              // Selecting the row in code does not tell the dialog, so the message
                              // of a click follows. This is what tunes to the channel.
                              SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_VIDREC_CHANNEL_LIST_BOX, LBN_SELCHANGE),
                                          LPARAM(list));
                          }});
        // The state is written directly, so that it can be seen that a choice takes the recorder
        // out of playback.
        SampleBase->sb_nVideoRecorderState = VRS_PLAYBACK;
        ShowRecorderChannelList(recorder, button);
    }
    std::vector<std::string> children;
    for (CHANNEL_LIST_ENTRY* child = store.GetCurrentDevice()->firstChild; child; child = child->next)
        children.push_back(child->name);
    // With fewer than nine channels the list stays at its minimum height, as eight rows of 31
    // pixels take 248 of the 300. The check on the height below depends on it.
    ASSERT_LT(children.size(), 9u);
    EXPECT_EQ(seen.rows, int(children.size())) << "every entry of the analog device, its inputs too";
    EXPECT_EQ(seen.selected, int(std::find(children.begin(), children.end(), "Canale 5") - children.begin()))
        << "the current channel is selected";
    EXPECT_EQ(seen.height, 300) << "few channels: the minimum height";
    EXPECT_EQ(seen.bottom, button.top) << "standing on the button moved up by its height";
    EXPECT_EQ(seen.focusId, IDC_VIDREC_CHANNEL_LIST_BOX) << "the remote focus starts on the selected channel";
    EXPECT_EQ(store.CurrentChannel(), second);
    EXPECT_NE(RecorderState(), VRS_PLAYBACK) << "a choice during playback returns to live";

    MSG drained{};
    // Old requests for the full list are removed, so that the one found afterwards comes from the
    // button.
    while (PeekMessage(&drained, recorder->GetSafeHwnd(), WM_RECORDER_CHANNEL_LIST, WM_RECORDER_CHANNEL_LIST,
                       PM_REMOVE)) {}
    {
        DialogSteps steps("Canali", {[](HWND dialog) {
                              SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_VIDREC_CHANNEL_LIST_FULL, BN_CLICKED), 0);
                          }});
        ShowRecorderChannelList(recorder, button);
    }
    MSG posted{};
    EXPECT_TRUE(
        PeekMessage(&posted, recorder->GetSafeHwnd(), WM_RECORDER_CHANNEL_LIST, WM_RECORDER_CHANNEL_LIST, PM_REMOVE))
        << "Elenco canali... asks the recorder for the full list";

    // A device whose favourites lead lists its marked favourites folder, and
    // the remote's Enter on the list tunes as a click does.
    auto folder = std::make_unique<CHANNEL_LIST_ENTRY>();
    folder->type = CHANNEL_ENTRY_FAVOURITES;
    folder->flags = CHANNEL_FLAG_FAVOURITE;
    SetChannelEntryName(*folder, "Preferiti");
    CHANNEL_LIST_ENTRY* device = store.GetCurrentDevice();
    CHANNEL_LIST_ENTRY* favourites = store.AddEntry(folder, device, false);
    ASSERT_NE(favourites, nullptr);
    favourites->parent = device;
    // The folder is linked in by hand before the first child, in both directions. LinkChild would
    // have put it at the end, and only a folder that leads counts here.
    favourites->next = device->firstChild;
    device->firstChild->previous = favourites;
    device->firstChild = favourites;
    auto favourite = std::make_unique<CHANNEL_LIST_ENTRY>();
    favourite->type = CHANNEL_ENTRY_CHANNEL;
    favourite->number = 9;
    SetChannelEntryName(*favourite, "Canale 9");
    CHANNEL_LIST_ENTRY* nine = store.AddEntry(favourite, device, false);
    store.LinkChild(favourites, nullptr, nine);
    std::vector<std::string> rows;
    {
        DialogSteps steps("Canali", {[&](HWND dialog) {
                              const HWND list = GetDlgItem(dialog, IDC_VIDREC_CHANNEL_LIST_BOX);
                              for (int i = 0; i < int(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
                                  char text[64] = {};
                                  SendMessage(list, LB_GETTEXT, i, LPARAM(text));
                                  rows.push_back(text);
                              }
                              SendMessage(list, LB_SETCURSEL, 0, 0);
                              SetFocus(list);
                              // The remote command goes to the dialog's object, which is found by
                              // its handle. Enter has to do what the click did in the first part.
                              auto* small = dynamic_cast<CVideoRecorderChannelList*>(CWnd::FromHandlePermanent(dialog));
                              ASSERT_NE(small, nullptr);
                              small->HandleRemoteCommand(REMOTE_NAV_ENTER, REMOTE_NAV_PRESS);
                          }});
        ShowRecorderChannelList(recorder, button);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Canale 9"})) << "only the favourites folder's channels";
    EXPECT_EQ(store.CurrentChannel(), nine);
    LeaveRecorderMode(false);
}

namespace {

// Takes the recorder's posted messages of one kind; the last one's lParam.
bool TakePosted(HWND window, UINT message, LPARAM* lParam = nullptr)
{
    // Takes out every message of the kind that waits and keeps the lParam of the last. Called
    // without looking at the result, it also serves to empty the queue before a step.
    MSG posted{};
    bool found = false;
    while (PeekMessage(&posted, window, message, message, PM_REMOVE)) {
        found = true;
        if (lParam)
            *lParam = posted.lParam;
    }
    return found;
}

} // namespace

TEST_F(RecorderTest, TheStartScreenClosesTheRecorderOnExitAndPassesItsMouseAndKeysOn)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    const HWND window = recorder->GetSafeHwnd();
    CVCRMediaCenterStartDialog start(recorder);
    ASSERT_TRUE(start.Create(IDD_VCR_MEDIACENTER_START, recorder));
    // The screen passes remote commands on to the recorder, and it has a button that gets the
    // focus when no other had it.
    EXPECT_EQ(start.m_pRemoteOwner, recorder);
    EXPECT_EQ(start.GetDefaultRemoteFocusId(), 6950);
    TakePosted(window, RecorderLeaveMessage());
    // A command comes twice, when the key goes down and when it goes up. Only the first may close
    // the recorder, so the release is tried before the press.
    EXPECT_EQ(start.PreRemoteCommand(REMOTE_NAV_EXIT, REMOTE_NAV_RELEASE), 0) << "a release does nothing";
    EXPECT_FALSE(TakePosted(window, RecorderLeaveMessage()));
    ::SetFocus(::GetDlgItem(start.GetSafeHwnd(), 6952));
    EXPECT_EQ(start.PreRemoteCommand(REMOTE_NAV_EXIT, REMOTE_NAV_PRESS), 1);
    // The button that had the focus is remembered when the screen is left by the remote control,
    // so that it can get it back.
    EXPECT_EQ(start.m_nLastRemoteFocusId, 6952);
    EXPECT_TRUE(TakePosted(window, RecorderLeaveMessage())) << "Exit closes the recorder";

    struct Case {
        UINT message;
        WPARAM key;
        bool swallowed;
    } cases[] = {{WM_KEYDOWN, 0x73, true},
                 {WM_KEYUP, 0x73, true},
                 {WM_KEYDOWN, VK_ESCAPE, true},
                 {WM_CHAR, VK_ESCAPE, true},
                 {WM_MOUSEMOVE, 0, false}};
    for (const Case& c : cases) {
        // The messages are given to the pre-translation by hand. Those it swallows do not reach
        // the dialog, where Escape would close the screen.
        MSG msg{start.GetSafeHwnd(), c.message, c.key, 0, 0, {}};
        EXPECT_EQ(start.PreTranslateMessage(&msg) != FALSE, c.swallowed) << c.message << " " << c.key;
    }
    // The screen is moved away from the corner, as otherwise its coordinates and the recorder's
    // could be the same and a missing conversion would not show.
    start.MoveWindow(40, 30, 200, 100);
    MSG up{start.GetSafeHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(5, 6), 0, {}};
    start.PreTranslateMessage(&up);
    LPARAM at = 0;
    ASSERT_TRUE(TakePosted(window, WM_RBUTTONUP, &at)) << "the recorder's context menu works over the screen";
    // The point is converted through the screen from one window to the other, in the way the
    // recorder has to receive it.
    POINT expected{5, 6};
    ::ClientToScreen(start.GetSafeHwnd(), &expected);
    ::ScreenToClient(window, &expected);
    EXPECT_EQ(GET_X_LPARAM(at), expected.x);
    EXPECT_EQ(GET_Y_LPARAM(at), expected.y);
    start.DestroyWindow();
    LeaveRecorderMode(false);
}

TEST_F(RecorderTest, TheFullScreenButtonsShowByTheStartScreensAndTheStartMode)
{
    CRecorder* recorder = OpenOnAChannel();
    ASSERT_NE(recorder, nullptr);
    const HWND window = recorder->GetSafeHwnd();
    CVCRControlsFullscreen controls(recorder);
    ASSERT_TRUE(controls.Create(IDD_VCR_CONTROLS_FULLSCREEN, recorder));
    auto shown = [&](int id) { return ::IsWindowVisible(::GetDlgItem(controls.GetSafeHwnd(), id)) != FALSE; };
    const uint32_t flags = SampleBase->sb_Flags;
    const int32_t mode = SaveSampleBase.VidRecMCStartMode;
    // The two start screens belong to the recorder. They are shown and hidden here directly, since
    // the buttons depend on whether they can be seen.
    CWnd* start = recorder->MediaCenterStart();
    CWnd* explorerStart = recorder->ExplorerStart();
    ASSERT_TRUE(start && explorerStart);
    struct Case {
        bool startShown, explorerStartShown;
        uint32_t startFlags;
        int32_t startMode;
        // The first button shows whenever neither start screen is visible. The second needs in
        // addition a program started for the recorder or the media centre and one of the modes 1
        // and 2.
        bool maker, edit;
    } cases[] = {
        {false, false, 0, 1, true, false},
        {true, false, 0, 1, false, false},
        {false, true, 0, 3, false, false},
        {false, false, SB_FLAG_STARTED_FOR_RECORDER, 1, true, true},
        {false, false, SB_FLAG_STARTED_FOR_MEDIA_CENTER, 2, true, true},
        {false, false, SB_FLAG_STARTED_FOR_RECORDER, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.startShown << c.explorerStartShown << " " << c.startFlags << " " << c.startMode);
        start->ShowWindow(c.startShown ? SW_SHOW : SW_HIDE);
        explorerStart->ShowWindow(c.explorerStartShown ? SW_SHOW : SW_HIDE);
        SampleBase->sb_Flags = c.startFlags;
        SaveSampleBase.VidRecMCStartMode = c.startMode;
        // The buttons are worked out at each showing, so the call is repeated after every change
        // of the conditions.
        ASSERT_TRUE(controls.ShowControls(SW_SHOW));
        EXPECT_EQ(shown(6960), c.maker);
        EXPECT_EQ(shown(7489), c.edit);
        EXPECT_FALSE(shown(5831));
    }
    explorerStart->ShowWindow(SW_HIDE);
    SampleBase->sb_Flags = flags;
    SaveSampleBase.VidRecMCStartMode = mode;
    // With the screens destroyed there is nothing to go back to, and the button has to disappear
    // although neither is visible.
    recorder->DestroyMediaCenterScreens();
    controls.ShowControls(SW_SHOW);
    EXPECT_FALSE(shown(6960)) << "no start screen";

    // The queue is emptied of the message first, so that what is found afterwards was posted by
    // the button.
    TakePosted(window, WM_CLOSE);
    controls.SendMessage(WM_COMMAND, MAKEWPARAM(6618, BN_CLICKED), 0);
    EXPECT_TRUE(TakePosted(window, WM_CLOSE));
    TakePosted(window, WM_COMMAND);
    controls.SendMessage(WM_COMMAND, MAKEWPARAM(7489, BN_CLICKED), 0);
    EXPECT_TRUE(TakePosted(window, WM_COMMAND)) << "leaving for editing is the recorder's command";
    controls.ShowControls(SW_HIDE);
    EXPECT_FALSE(controls.IsWindowVisible());
    controls.DestroyWindow();
    LeaveRecorderMode(false);
}

// ---- the recorder window: placement, states, status bar, menu ---------------------------

namespace {

class RecorderWindowTest : public RecorderTest {
protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        // The flags and the place of the window are settings of the whole program. They are kept
        // here and put back before the base takes the recorder down.
        keptFlags = SaveSampleBase.VidRecFlags;
        keptPlace = {SaveSampleBase.VidRecVideoMonitorXPos, SaveSampleBase.VidRecVideoMonitorYPos,
                     SaveSampleBase.VidRecVideoMonitorWidth, SaveSampleBase.VidRecVideoMonitorHeight};
        SaveSampleBase.VidRecFlags = int32_t(VRF_DEFAULT | VRF_FIRST_START_DONE);
        // -1 in each of the four means that no place has been stored, as at the very first start.
        SetPlace(-1, -1, -1, -1);
    }
    void TearDown() override
    {
        SaveSampleBase.VidRecFlags = keptFlags;
        SetPlace(keptPlace[0], keptPlace[1], keptPlace[2], keptPlace[3]);
        RecorderTest::TearDown();
    }
    static void SetPlace(int x, int y, int width, int height)
    {
        SaveSampleBase.VidRecVideoMonitorXPos = x, SaveSampleBase.VidRecVideoMonitorYPos = y;
        SaveSampleBase.VidRecVideoMonitorWidth = width, SaveSampleBase.VidRecVideoMonitorHeight = height;
    }
    static std::vector<int> StoredPlace()
    {
        // Both places are given as left, top, width and height, so the stored one and the real one
        // can be compared directly.
        return {SaveSampleBase.VidRecVideoMonitorXPos, SaveSampleBase.VidRecVideoMonitorYPos,
                SaveSampleBase.VidRecVideoMonitorWidth, SaveSampleBase.VidRecVideoMonitorHeight};
    }
    static std::vector<int> WindowPlace(HWND window)
    {
        RECT r;
        ::GetWindowRect(window, &r);
        return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
    }
    CRecorder* Open()
    {
        SwitchToRecorderMode();
        // The window is laid out by messages that come after its creation, so these are run before
        // a test measures anything.
        PumpWindowMessages();
        return GetRecorderWindow();
    }
    static std::vector<UINT> MenuIds(HMENU menu)
    {
        std::vector<UINT> ids;
        // Submenus are gone through as well and their commands put in at their place; the item
        // that opens a submenu is not listed itself.
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            if (HMENU sub = ::GetSubMenu(menu, i))
                for (UINT id : MenuIds(sub))
                    ids.push_back(id);
            else
                ids.push_back(::GetMenuItemID(menu, i));
        }
        return ids;
    }
    static bool Has(const std::vector<UINT>& ids, UINT id)
    {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    static std::string Text(HWND dialog, UINT id) { return DlgItemText(dialog, int(id)); }

    int32_t keptFlags = 0;
    std::array<int32_t, 4> keptPlace{};
};

} // namespace

// With 768-pixel PAL pictures the smallest recorder holds the picture, its
// caption and frame, and the status bar and controls beneath it.
TEST_F(RecorderWindowTest, TheSmallestRecorderHoldsThePictureAndTheBarsBeneathIt)
{
    CRecorder* recorder = Open();
    ASSERT_TRUE(recorder);
    // The setting is read through a service that is replaced for the measurement. What was
    // provided before is kept and put back as soon as the minimum has been read.
    auto& options = GetSettingsServices().GetProgramOptionFlags;
    const auto kept = options.Provided();
    options = []() -> uint32_t { return kProgramOption768Pal; };
    RECT bar{}, controls{};
    // The heights of the two bars are asked from the recorder and not assumed. A null rectangle is
    // refused.
    ASSERT_TRUE(recorder->GetStatusBarRect(&bar));
    ASSERT_TRUE(recorder->GetControlsContainerRect(&controls));
    EXPECT_FALSE(recorder->GetStatusBarRect(nullptr));
    // The part of the sizing frame that goes beyond the thin border, counted on both sides in
    // width and height.
    const int frame = ::GetSystemMetrics(SM_CXFRAME) - ::GetSystemMetrics(SM_CXBORDER);
    // Caption, frame, the 576 lines of the picture, status bar and controls stand on top of each
    // other. The sum applies only where it is more than the fixed 738.
    const int height = ::GetSystemMetrics(SM_CYCAPTION) + 2 * frame + 576 + int(bar.bottom - bar.top) +
                       int(controls.bottom - controls.top);
    const SIZE minimum = GetRecorderMinimumSize();
    options = kept;
    // The width is made up of the margins of 7 pixels on either side, the frame and 768 pixels of
    // picture, but is at least 845.
    EXPECT_EQ(minimum.cx, std::max(845, 14 + 2 * frame + 768));
    EXPECT_EQ(minimum.cy, std::max(738, height)) << height;
}

// The first start takes the maximised size at the top-left corner and
// stores it; a stored size below the minimum grows to it; a stored place
// is kept; the slave operation has its own small place.
TEST_F(RecorderWindowTest, ThePlacementIsStoredRaisedToTheMinimumOrTheSlavePlace)
{
    const int screenWidth = ::GetSystemMetrics(SM_CXMAXIMIZED), screenHeight = ::GetSystemMetrics(SM_CYMAXIMIZED);
    CRecorder* recorder = Open();
    ASSERT_TRUE(recorder);
    const SIZE minimum = GetRecorderMinimumSize();
    EXPECT_GE(minimum.cx, 845);
    EXPECT_GE(minimum.cy, 738);
    // The size of a maximised window, raised to the minimum on a screen that is smaller than that.
    const std::vector<int> first{0, 0, std::max<int>(screenWidth, minimum.cx), std::max<int>(screenHeight, minimum.cy)};
    EXPECT_EQ(StoredPlace(), first) << "the first start stores the maximised size";
    EXPECT_EQ(WindowPlace(recorder->GetSafeHwnd()), first);

    struct Case {
        std::vector<int> stored, expected;
        int slaves;
    };
    // A good place is used as it is. One that is too small keeps its corner and grows. One without
    // a height counts as missing and leads to the first start's place. With a slave the small
    // fixed place wins over the stored one.
    const Case cases[] = {
        {{40, 30, 900, 760}, {40, 30, 900, 760}, 0},
        {{40, 30, 300, 200}, {40, 30, int(minimum.cx), int(minimum.cy)}, 0},
        {{40, 30, 900, 0}, first, 0},
        {{40, 30, 900, 760}, {0, 0, 180, 144}, 1},
    };
    for (const Case& c : cases) {
        SetPlace(c.stored[0], c.stored[1], c.stored[2], c.stored[3]);
        recorder->SetSlaveCount(c.slaves);
        recorder->ApplyWindowPlacement(false);
        EXPECT_EQ(WindowPlace(recorder->GetSafeHwnd()), c.expected) << c.stored[2] << " x " << c.stored[3];
        // What is applied is also stored, so a raised size is not raised again at the next start.
        EXPECT_EQ(StoredPlace(), c.expected);
        MINMAXINFO info{};
        // The same minimum is told to the system when the user drags the frame, with the small one
        // in slave operation.
        recorder->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.ptMinTrackSize.x, c.slaves ? 180 : minimum.cx);
        EXPECT_EQ(info.ptMinTrackSize.y, c.slaves ? 144 : minimum.cy);
    }
    recorder->SetSlaveCount(0);
    // A press on the frame beside the picture drags the window.
    SetPlace(40, 30, 900, 740);
    recorder->ApplyWindowPlacement(false);
    // The mouse goes from (100, 20) to (130, 45) in the window, so the window moves by 30 and 25:
    // from (40, 30) to (70, 55). The new place is stored when the button is released.
    recorder->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 20));
    recorder->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 45));
    recorder->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(130, 45));
    EXPECT_EQ(WindowPlace(recorder->GetSafeHwnd()), (std::vector<int>{70, 55, 900, 740}));
    EXPECT_EQ(StoredPlace(), (std::vector<int>{70, 55, 900, 740}));
    // A move is stored while the layout follows the window.
    recorder->SetWindowPos(nullptr, 70, 60, 950, 750, SWP_NOZORDER);
    EXPECT_EQ(StoredPlace(), (std::vector<int>{70, 60, 950, 750}));
}

// The window's title and caption, the picture inside its margins (the
// bars' strip below it), and the dark frame drawn around the client area.
TEST_F(RecorderWindowTest, TheTitleTheMarginsAndTheDarkFrame)
{
    CRecorder* recorder = Open();
    ASSERT_TRUE(recorder);
    char title[100] = {};
    recorder->GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, "ORVEX Videoregistratore");
    EXPECT_EQ(Text(recorder->GetSafeHwnd(), IDC_RECORDER_CAPTION_TEXT), "Videoregistratore");

    RECT client, picture;
    recorder->GetClientRect(&client);
    recorder->GetPictureRect(&picture);
    // Seven pixels remain at the left and the right, and the 39 at the top hold the caption.
    EXPECT_EQ(picture.left, 7);
    EXPECT_EQ(picture.top, 39);
    EXPECT_EQ(client.right - picture.right, 7);
    // The transport bar's 99 pixels, and the status bar's strip below them while it shows.
    ASSERT_TRUE(recorder->IsStatusBarVisible());
    EXPECT_EQ(client.bottom - picture.bottom, 99 + 22);
    {
        HWND bar = recorder->StatusBar()->GetSafeHwnd();
        RECT place, container;
        ::GetWindowRect(bar, &place);
        ::GetWindowRect(recorder->ControlsContainer()->GetSafeHwnd(), &container);
        EXPECT_TRUE(::IsWindowVisible(bar));
        EXPECT_EQ(place.top - container.top, 99) << "the status bar lies below the transport bar";
        EXPECT_EQ(place.bottom, container.bottom);
        EXPECT_EQ(place.right - place.left, container.right - container.left);
    }
    // Switching the status bar off gives its 22 pixels to the picture, and switching it on takes
    // them again. Both ways are tried, as the layout has to follow each time.
    recorder->ToggleStatusBar();
    recorder->GetPictureRect(&picture);
    EXPECT_EQ(client.bottom - picture.bottom, 99);
    recorder->ToggleStatusBar();
    recorder->GetPictureRect(&picture);
    EXPECT_EQ(client.bottom - picture.bottom, 99 + 22) << "the status bar shows again below the transport bar";
    RECT monitor;
    ::GetWindowRect(recorder->GetRecorderPreviewMonitor()->GetSafeHwnd(), &monitor);
    ::MapWindowPoints(nullptr, recorder->GetSafeHwnd(), reinterpret_cast<POINT*>(&monitor), 2);
    // The child's place is converted into the recorder's coordinates, since the picture rectangle
    // is given in these.
    EXPECT_TRUE(::EqualRect(&monitor, &picture)) << "the picture child fills the picture rectangle";

    PumpWindowMessages();
    RECT window;
    recorder->GetWindowRect(&window);
    const ScreenImage& screen = ComposeScreen();
    // One pixel each is read from the outer line and from the face of the frame beside the
    // picture, and another one near the lower right corner, so that the frame is seen to go round.
    EXPECT_EQ(screen.ColorAt(window.left, window.top + 100), RGB(120, 120, 120)) << "the outer line";
    EXPECT_EQ(screen.ColorAt(window.left + 2, window.top + 100), RGB(20, 20, 20)) << "the frame's face";
    EXPECT_EQ(screen.ColorAt(window.right - 3, window.bottom - 3), RGB(20, 20, 20));
}

// Full screen and back: the window goes back to its maximised state, to
// its stored place, or without one to the maximised size, which is stored.
TEST_F(RecorderWindowTest, LeavingTheFullScreenGoesBackToTheStateBeforeIt)
{
    CMainFrame frame; // the full screen needs a main frame
    CRecorder* recorder = Open();
    ASSERT_TRUE(recorder);
    const HWND window = recorder->GetSafeHwnd();
    // The place stored by the first start is kept for the end of the test, where it has to come
    // back after the stored place has been removed.
    const std::vector<int> maximised = StoredPlace();
    SetPlace(40, 30, 900, 760);
    recorder->ApplyWindowPlacement(false);
    ASSERT_EQ(WindowPlace(window), (std::vector<int>{40, 30, 900, 760}));

    recorder->SendMessage(WM_COMMAND, ID_RECORDER_FULLSCREEN);
    // The flag in the settings goes with the state, so the next start can come up in full screen
    // as well. The frame and the window's buttons are taken away for the time.
    ASSERT_TRUE(recorder->IsFullScreen());
    EXPECT_TRUE(SaveSampleBase.VidRecFlags & VRF_FULLSCREEN);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, int(ID_RECORDER_CLOSE_MC)))) << "no window buttons";
    EXPECT_FALSE(recorder->GetStyle() & WS_THICKFRAME);
    recorder->SetFullScreen(false);
    EXPECT_FALSE(SaveSampleBase.VidRecFlags & VRF_FULLSCREEN);
    EXPECT_EQ(WindowPlace(window), (std::vector<int>{40, 30, 900, 760})) << "the stored place";
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(window, int(ID_RECORDER_CLOSE_MC))));
    EXPECT_TRUE(recorder->GetStyle() & WS_THICKFRAME);

    recorder->Maximize();
    RECT display;
    // The second argument asks for the display's whole area or its work area; the maximised window
    // is compared with what comes back.
    ASSERT_EQ(recorder->GetMonitorWorkRect(&display, false), S_OK);
    const std::vector<int> filled{int(display.left), int(display.top), int(display.right - display.left),
                                  int(display.bottom - display.top)};
    EXPECT_EQ(WindowPlace(window), filled);
    recorder->SetFullScreen(true);
    recorder->SetFullScreen(false);
    EXPECT_TRUE(recorder->IsMaximized());
    EXPECT_EQ(WindowPlace(window), filled) << "maximised again";
    // Maximising does not overwrite the stored place, which is why restoring further down finds
    // the window's old one.
    EXPECT_EQ(StoredPlace(), (std::vector<int>{40, 30, 900, 760})) << "a maximised window keeps the stored place";

    recorder->RestoreWindow(false);
    EXPECT_EQ(WindowPlace(window), (std::vector<int>{40, 30, 900, 760}));
    // Without a stored place there is nothing to go back to, so leaving the full screen does what
    // the first start did.
    SetPlace(-1, -1, -1, -1);
    recorder->SetFullScreen(true);
    recorder->SetFullScreen(false);
    EXPECT_EQ(StoredPlace(), maximised) << "without a stored place the maximised size is stored";

    recorder->SendMessage(WM_COMMAND, ID_RECORDER_MINIMIZE);
    EXPECT_TRUE(recorder->IsIconic());
    // The system command brings the window back from the task bar. The following one shows that
    // commands the recorder does not handle itself still work.
    recorder->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_FALSE(recorder->IsIconic());
    recorder->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    EXPECT_TRUE(recorder->IsZoomed()) << "other system commands take their usual way";
    recorder->SendMessage(WM_SYSCOMMAND, SC_RESTORE);

    // "Apre ... per modifiche ulteriori" only for a program started for the
    // recorder on the TV or recordings page.
    struct Case {
        uint32_t startFlags;
        int page;
        bool shown;
    };
    const uint32_t keptStart = SampleBase->sb_Flags;
    const int keptPage = SaveSampleBase.VidRecMCStartMode;
    for (const Case& c : {Case{0, 1, false}, Case{SB_FLAG_STARTED_FOR_RECORDER, 0, false},
                          Case{SB_FLAG_STARTED_FOR_RECORDER, 2, true}}) {
        // Only the start bits are exchanged, and the rest of the flags stays. Started for the
        // recorder, page 0 hides the button and page 2 shows it.
        SampleBase->sb_Flags = (keptStart & ~RECORDER_START_MASK) | c.startFlags;
        SaveSampleBase.VidRecMCStartMode = c.page;
        recorder->ShowWindowButtons(SW_SHOW);
        EXPECT_EQ(::IsWindowVisible(::GetDlgItem(window, int(ID_RECORDER_EDIT))) != FALSE, c.shown) << c.page;
    }
    SampleBase->sb_Flags = keptStart;
    SaveSampleBase.VidRecMCStartMode = keptPage;
}

// The picture's menu by the window's state: full screen never offers the
// standard size or the sizes of the picture, a window never "Mostra
// comandi"; the capture size names the device's picture.
TEST_F(RecorderWindowTest, ThePictureMenuOffersWhatTheStateAllows)
{
    CMainFrame frame;
    CRecorder* recorder = Open();
    ASSERT_TRUE(recorder);
    HMENU menu = recorder->BuildPictureMenu();
    ASSERT_TRUE(menu);
    std::vector<UINT> ids = MenuIds(menu);
    // The menu is searched with its submenus, so it does not matter in which of them a command
    // stands.
    for (UINT id : {ID_VCR_ONE_TOUCH_HALF_HOUR, ID_VCR_ONE_TOUCH_PROGRAMME, ID_VCR_CAPTURE_SIZE, ID_VCR_SIZE_PAL_768,
                    ID_VCR_SIZE_NTSC, ID_VCR_STANDARD_SIZE, ID_VCR_NOISE_LINES, ID_VCR_WIDE_PICTURE})
        EXPECT_TRUE(Has(ids, id)) << id;
    for (UINT id : {ID_VCR_SHOW_CONTROLS, ID_VCR_WHATS_ON})
        EXPECT_FALSE(Has(ids, id)) << id << " (an analog device has no guide)";
    char text[100] = {};
    ::GetMenuString(menu, ID_VCR_CAPTURE_SIZE, text, sizeof text, MF_BYCOMMAND);
    const SIZE capture = recorder->CaptureSize();
    // The capture size is read from the device, and the text of the item is put together from it,
    // so the test does not depend on the format.
    ASSERT_GT(capture.cx, 0);
    EXPECT_EQ(std::string(text),
              std::to_string(capture.cx) + " x " + std::to_string(capture.cy) + " (Dimensioni acquisizione)");
    ::DestroyMenu(menu);

    recorder->SetFullScreen(true);
    menu = recorder->BuildPictureMenu();
    ids = MenuIds(menu);
    for (UINT id : {ID_VCR_STANDARD_SIZE, ID_VCR_SIZE_PAL_768, ID_VCR_SIZE_NTSC, ID_VCR_CAPTURE_SIZE})
        EXPECT_FALSE(Has(ids, id)) << id << " in full screen";
    EXPECT_TRUE(Has(ids, ID_VCR_SHOW_CONTROLS));
    // No separator is left at either end or doubled.
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        // Items that do not fit the state are left out when the menu is built, which could leave
        // separators without anything between them.
        const bool separator = (::GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
        const bool last = i + 1 == ::GetMenuItemCount(menu);
        EXPECT_FALSE(separator && (i == 0 || last)) << i;
        if (separator && !last) {
            EXPECT_FALSE(::GetMenuState(menu, UINT(i + 1), MF_BYPOSITION) & MF_SEPARATOR) << i;
        }
    }
    ::DestroyMenu(menu);
    recorder->SetFullScreen(false);

    // The picture's sizes from the menu: the window grows so that its picture is that size.
    SetPlace(0, 0, 1100, 900);
    recorder->ApplyWindowPlacement(false);
    recorder->SendMessage(WM_COMMAND, ID_VCR_SIZE_PAL_768);
    RECT picture;
    recorder->GetPictureRect(&picture);
    // The picture gets the width asked for, unless the smallest window is wider. In that case it
    // fills that window less the margins and the frame.
    EXPECT_EQ(picture.right - picture.left,
              std::max<LONG>(768, GetRecorderMinimumSize().cx - 14 - 2 * ::GetSystemMetrics(SM_CXFRAME)));
}

// The capture size the main frame's menu offers: the monitor takes the
// capture format's picture, is then at that size, and the window for it is
// measured against the recorder's smallest size.
TEST_F(RecorderWindowTest, TheCaptureSizeGivesTheMonitorTheDevicesPicture)
{
    CMainFrame frame;
    CRecorder* recorder = Open();
    ASSERT_TRUE(recorder);
    const SIZE capture = recorder->CaptureSize();
    ASSERT_GT(capture.cx, 0);
    SetPlace(0, 0, 1100, 900);
    recorder->ApplyWindowPlacement(false);
    // At 1100 x 900 the picture has another size than the device's, so the state after the
    // resizing is really a change.
    EXPECT_FALSE(IsRecorderAtVideoSize());
    const SIZE window = recorder->GetVideoWindowSize(true);
    EXPECT_GT(window.cx, capture.cx);
    EXPECT_GT(window.cy, capture.cy);
    const SIZE minimum = GetRecorderMinimumSize();
    EXPECT_EQ(IsRecorderVideoSizeFitting(), window.cx >= minimum.cx && window.cy >= minimum.cy);
    ResizeRecorderToVideo();
    RECT picture;
    recorder->GetPictureRect(&picture);
    // The window for the picture, within the display, where it is not smaller than the recorder's smallest size.
    const SIZE shown = recorder->GetVideoWindowSize(false);
    RECT placed;
    ::GetWindowRect(recorder->GetSafeHwnd(), &placed);
    // The window asked for is taken where it is large enough. In each direction the recorder's
    // minimum is the lower bound, so the picture may end up larger than the capture.
    EXPECT_EQ(placed.right - placed.left, std::max(window.cx, minimum.cx));
    EXPECT_EQ(placed.bottom - placed.top, std::max(window.cy, minimum.cy));
    EXPECT_LE(window.cx, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(window.cy, ::GetSystemMetrics(SM_CYSCREEN));
    // Only a window that was not raised to the minimum shows the picture in exactly its own size,
    // and only then may the recorder say so.
    if (window.cx >= minimum.cx && window.cy >= minimum.cy) {
        EXPECT_EQ(picture.right - picture.left, shown.cx);
        EXPECT_EQ(picture.bottom - picture.top, shown.cy);
        EXPECT_TRUE(IsRecorderAtVideoSize());
    }
    // The menu shows the frame's state of the item it owns.
    HMENU menu = recorder->BuildPictureMenu();
    ASSERT_TRUE(menu);
    const UINT state = ::GetMenuState(menu, ID_VCR_CAPTURE_SIZE, MF_BYCOMMAND);
    // An item for a size that does not fit is shown in grey.
    EXPECT_EQ((state & MF_GRAYED) == 0, IsRecorderVideoSizeFitting());
    ::DestroyMenu(menu);
}

// The status bar's main field: a timed text goes after four seconds unless
// a newer text took its place, a sticky one stays until a text that is not
// kept replaces it, and an empty sticky text over a shown one changes nothing.
TEST_F(RecorderWindowTest, TheStatusBarKeepsStickyAndTimedTexts)
{
    CRecorder* recorder = Open();
    ASSERT_TRUE(recorder);
    CVCRStatusBarCtrl* bar = recorder->StatusBar();
    ASSERT_TRUE(bar);
    const HWND window = bar->GetSafeHwnd();
    const auto main = [&] { return Text(window, IDC_VCR_STATUS_MAIN); };
    struct Step {
        const char* text;
        unsigned flags;
        // The time that passes after the text was set and before the field is read; 0 reads it at
        // once.
        int64_t thenMs;
        const char* shown;
    };
    // "A" is set at 0 and "B" at 3000 ms. At 4200 ms the time of "A" is over but "B" has to stand;
    // at 7100 ms, more than four seconds after it was set, "B" is gone too.
    const Step steps[] = {
        {"A", VCR_STATUS_TIMED, 3000, "A"},
        {"B", VCR_STATUS_TIMED, 1200, "B"}, // A's time-out does not take B
        {nullptr, 0, 2900, " "},            // four seconds after B
        {"canale", 0, 0, "canale"},
        {"", VCR_STATUS_STICKY, 0, "canale"}, // an empty sticky text over a shown one
        {"fermo", VCR_STATUS_STICKY, 0, "fermo"},
        {"dopo", VCR_STATUS_KEEP, 0, "fermo"},
        {"nuovo", 0, 0, "nuovo"},
        {"T", VCR_STATUS_TIMED, 0, "T"},
        {"k", VCR_STATUS_KEEP, 0, "T"},
    };
    for (const Step& step : steps) {
        // A step without a text lets time pass and sets nothing.
        if (step.text)
            bar->SetStatusText(step.text, VCR_STATUS_MAIN, step.flags);
        StepMs(step.thenMs);
        EXPECT_EQ(main(), step.shown) << (step.text ? step.text : "(time)");
    }
    bar->SetStatusText("links", VCR_STATUS_LEFT, 0);
    bar->SetStatusText("rechts", VCR_STATUS_RIGHT, 0);
    EXPECT_EQ(Text(window, IDC_VCR_STATUS_LEFT), "links");
    EXPECT_EQ(Text(window, IDC_VCR_STATUS_RIGHT), "rechts");
    bar->ShowProcessorLoad(0.0);
    EXPECT_EQ(Text(window, IDC_VCR_STATUS_LEFT), "CPU: 0.0% ") << "an idle processor";
    bar->ShowProcessorLoad(-1.0);
    // The second call gives a load that could not be read. The field keeps what the first one
    // wrote, which is why both expect the same text.
    EXPECT_EQ(Text(window, IDC_VCR_STATUS_LEFT), "CPU: 0.0% ") << "a load that could not be read changes nothing";
    struct FreeCase {
        uint64_t bytes;
        const char* shown;
    };
    // 1048576 bytes are one megabyte, and what is left over is dropped: 1234 megabytes and all but
    // one byte of the next still show as 1.234.
    const FreeCase freeCases[] = {
        {0, "Libero: 0MB"},
        {1048575, "Libero: 0MB"}, // whole megabytes, never rounded up
        {1048576, "Libero: 1MB"},
        {1048576ull * 1234 + 1048575, "Libero: 1.234MB"},
        {1048576ull * 5'000'000, "Libero: 5.000.000MB"}, // beyond 32 bits of bytes
    };
    for (const FreeCase& c : freeCases) {
        bar->ShowFreeSpace(c.bytes);
        EXPECT_EQ(Text(window, IDC_VCR_STATUS_RIGHT), c.shown) << c.bytes;
    }
    bar->SetStatusText("x", VCR_STATUS_CLEAR, 0);
    // Clearing concerns all three fields at once, and the text given with it is not shown in any
    // of them. An empty field holds a single blank.
    for (UINT id : {IDC_VCR_STATUS_LEFT, IDC_VCR_STATUS_MAIN, IDC_VCR_STATUS_RIGHT})
        EXPECT_EQ(Text(window, id), " ");

    // The bar swallows the "s" key and Escape, and gives the recorder its right-button releases.
    for (WPARAM key : {WPARAM(0x73), WPARAM(VK_ESCAPE)}) {
        MSG down{window, WM_KEYDOWN, key, 0, 0, {}};
        EXPECT_TRUE(bar->PreTranslateMessage(&down)) << key;
    }
    MSG release{window, WM_RBUTTONUP, 0, MAKELPARAM(30, 5), 0, {}};
    bar->PreTranslateMessage(&release);
    POINT expected{30, 5};
    ::MapWindowPoints(window, recorder->GetSafeHwnd(), &expected, 1);
    MSG posted{};
    // The release is posted to the recorder with its point converted, so the context menu opens
    // under the pointer. A release of the left button is not passed on.
    ASSERT_TRUE(::PeekMessage(&posted, recorder->GetSafeHwnd(), WM_RBUTTONUP, WM_RBUTTONUP, PM_REMOVE));
    EXPECT_EQ(GET_X_LPARAM(posted.lParam), expected.x);
    EXPECT_EQ(GET_Y_LPARAM(posted.lParam), expected.y);
    MSG click{window, WM_LBUTTONUP, 0, 0, 0, {}};
    bar->PreTranslateMessage(&click);
    EXPECT_FALSE(::PeekMessage(&posted, recorder->GetSafeHwnd(), WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));

    // A button's tooltip is a timed text of the status bar; the tip shows nothing.
    NMTTDISPINFO info{};
    info.hdr.code = TTN_NEEDTEXT;
    // With this flag the tooltip names its button by the window handle and not by a number, as the
    // system does for tips attached to a window.
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(::GetDlgItem(recorder->GetSafeHwnd(), int(ID_RECORDER_FULLSCREEN)));
    info.uFlags = TTF_IDISHWND;
    EXPECT_TRUE(recorder->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(main(), "Cambia alla modalità schermo intero");
    EXPECT_STREQ(info.lpszText, "");
    // Four seconds and one step, after which the timed text has gone.
    StepMs(4040);
    EXPECT_EQ(main(), " ");
}

// A text too wide for its field loses whole characters before "..".
TEST(RecorderStatusText, TooWideTextsLoseWholeCharactersBeforeTwoDots)
{
    // The width is measured here in bytes, which makes the expected texts easy to follow; the
    // function itself only asks whether a text fits.
    const auto narrowerThan = [](size_t bytes) {
        return [bytes](const std::string& text) { return text.size() <= bytes; };
    };
    EXPECT_EQ(ShortenStatusText("Telegiornale", narrowerThan(20)), "Telegiornale");
    // Six letters and the two dots make the eight allowed.
    EXPECT_EQ(ShortenStatusText("Telegiornale", narrowerThan(8)), "Telegi..");
    // "città è" has two-byte characters: none is cut in half.
    EXPECT_EQ(ShortenStatusText("città è bella", narrowerThan(8)), "città..");
    // "città" takes six bytes because of its last letter, and with the dots eight. With seven
    // allowed the whole letter goes, not just its second byte.
    EXPECT_EQ(ShortenStatusText("città è bella", narrowerThan(7)), "citt..");
    // Where not even the dots fit, they are returned all the same.
    EXPECT_EQ(ShortenStatusText("Telegiornale", narrowerThan(1)), "..");
}

// The minutes watched are counted when the state changes: 59 seconds are no
// minute, 61 seconds one.
TEST_F(RecorderWindowTest, WatchedMinutesAreCountedInWholeMinutes)
{
    CRecorder* recorder = Open();
    ASSERT_TRUE(recorder);
    ASSERT_EQ(State(), VRS_LIVE);
    const auto counted = [] {
        const auto& counters = CCRMSession::Counters();
        for (const auto& [key, counter] : counters)
            if (counter.name.rfind("UseVCR_previewminutes_Analog", 0) == 0)
                return counter.count;
        return 0;
    };
    const int before = counted();
    // Setting the state it already has starts the count anew from the present moment.
    recorder->SetRecorderState(VRS_LIVE);
    AdvanceManualWallClock(59'000);
    recorder->SetRecorderState(VRS_STOPPED);
    // The 59 seconds are not carried over: if they were added to the 61 below, the counter would
    // come to two.
    EXPECT_EQ(counted(), before);
    const std::string device = recorder->Controller()->GetDeviceName();
    // Beside the general counter each device has its own, kept under its name, and by kind of use.
    // The minutes watched must not appear among those recorded.
    const int deviceBefore = GetUsageMinutes(device.c_str(), CAPTURE_MINUTES_VCR_PREVIEW);
    recorder->SetRecorderState(VRS_LIVE);
    AdvanceManualWallClock(61'000);
    recorder->SetRecorderState(VRS_STOPPED);
    EXPECT_EQ(counted(), before + 1);
    EXPECT_EQ(GetUsageMinutes(device.c_str(), CAPTURE_MINUTES_VCR_PREVIEW), deviceBefore + 1)
        << "the device's own minutes";
    EXPECT_EQ(GetUsageMinutes(device.c_str(), CAPTURE_MINUTES_VCR_RECORD), 0);
}

// The recorder takes the activation back as it focuses its bar after its
// first paint: the status window stays above it all the same, and the
// keyboard stays with the recorder.
TEST_F(RecorderTest, TheStatusWindowOpensAboveTheRecorderAndStaysThere)
{
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    CVideoRecorderINFO* info = ShowRecorderInfoWindow();
    ASSERT_TRUE(info);
    // The recorder's first paint and the messages that follow it run during this time. The status
    // window has to be above it after that, not merely when it was opened.
    StepMs(300);
    RECT place{};
    ::GetWindowRect(info->GetSafeHwnd(), &place);
    const POINT middle{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    // Whatever window lies at the middle of the status window is looked up from the screen's point
    // of view. If the recorder covered it, its window would be found instead.
    EXPECT_EQ(::GetAncestor(::WindowFromPoint(middle), GA_ROOT), info->GetSafeHwnd());
    EXPECT_GE(place.top, 0) << "its caption is on the screen";
    // The status window lies above but does not take the activation, so the keys still go to the
    // recorder.
    EXPECT_EQ(::GetActiveWindow(), recorder->GetSafeHwnd());
    info->DestroyWindow();
}
