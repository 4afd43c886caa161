// The recorder's controls container and transport bar on the simulated
// converter and the stepped clocks: the bar of each page, its controls by
// the recorder's state, the level meter, the volume and the shuttle held
// on the bar's own timers, the 30-second jumps, and the record button.
#include "listeners/TvRecorderServices.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/RecorderBarFocus.h"
#include "tvrecorder/RecorderChildWindows.h"
#include "tvrecorder/VCRChannelList.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VCRStartScreens.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/VideoRecorderRecordArchive.h"
#include "tvrecorder/VideoRecorderSettingsDlg.h"
#include "ResourceIds.h"

#include "tests/support/RecorderFixture.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/WindowScreenshot.h"

#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "editing/MaintenanceServices.h"
#include "capture/CaptureEngine.h"
#include "monitor/VideoModeOwner.h"
#include "model/Projekt.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/Timer.h"
#include "tvcapture/DirectShowController.h"
#include "platform/win32/Time.h"
#include "shell/SaveSampleBase.h"
#include "tvrecorder/RecorderWindows.h"
#include "shell/WorkFolders.h"
#include "transport/ShuttleHandler.h"
#include "views/RangeCursor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/mount.h>

using namespace tev::test;

namespace {

// Puts a recorder in front of each test, on stepped clocks. Tests act on it through the bar's
// commands and advance time with StepMs, so a hold of 499 ms and one of 500 ms can be told apart
// exactly.
class RecorderBarTest : public RecorderFixture {
protected:
    RecorderBarTest() : RecorderFixture(true) {}
    void SetUp() override
    {
        RecorderFixture::SetUp();
        UseRecordFolder();
        UseManualWallClock(1'709'496'907);
        // A press at the clock's zero would read as no press.
        AdvanceUserClock(10'000);
        CreateScheduledRecordings();
        InstallRecorderServices();
        SwitchToRecorderMode();
        // The recorder window exists once the program has switched to recorder mode, so the
        // pointer is fetched last. A null here ends SetUp before a test body can use it.
        recorder = GetRecorderWindow();
        ASSERT_NE(recorder, nullptr);
    }
    // Advances in frames and pumps after each, so that timers falling due in a frame are handled
    // before the next begins. Time goes in whole frames and rounds up: 500 ms in frames of 40
    // become 13 frames, or 520 ms. The tests of exact limits therefore use the default of 10.
    void StepMs(int64_t ms, int64_t frame = 10)
    {
        for (int64_t done = 0; done < ms; done += frame) {
            // The graph clock moves the user and wall clocks with it.
            devices.AdvanceMs(frame);
            PumpWindowMessages();
        }
    }
    // Asked of the recorder at each use and not kept, because a page change can put another bar in
    // its place or leave none.
    CVideoRecorderBottomBar* Bar() const { return recorder->BottomBar(); }
    // A control the bar does not have counts as not visible, like a hidden one, and so does any
    // control when there is no bar. IsWindowVisible also needs visible parents, so a hidden
    // container makes its controls invisible here.
    bool Visible(UINT id) const
    {
        CWnd* control = Bar() ? Bar()->GetDlgItem(int(id)) : nullptr;
        return control && control->IsWindowVisible();
    }
    // As with Visible, a missing bar or control reads as disabled.
    bool Enabled(UINT id) const
    {
        CWnd* control = Bar() ? Bar()->GetDlgItem(int(id)) : nullptr;
        return control && control->IsWindowEnabled();
    }
    // Sent and not posted, so the handler has finished when this returns and the result can be
    // checked on the next line. Without a PressButton before it, the command counts as a plain
    // click; after one, it is the button's release.
    void Command(UINT id) { Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Writes the state alone, with no transition of the recorder. The bar shows it after the next
    // UpdateControls.
    static void SetState(int32_t state) { SampleBase->sb_nVideoRecorderState = state; }
    // Records through the bar's record button for `ms` on a channel of its
    // own, then opens the recording for playback, stopped at its start.
    ProjektInfo* RecordAndOpenForPlayback(int64_t ms)
    {
        CChannelListStore& store = recorder->ChannelStore();
        CHANNEL_LIST_ENTRY* device = store.GetCurrentDevice();
        EXPECT_NE(device, nullptr);
        if (!device)
            return nullptr;
        // The recording needs a selected channel, so one is built, added below the current device
        // and linked there. After AddEntry the code goes on with the pointer the store returned
        // and not with its own entry.
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = CHANNEL_ENTRY_CHANNEL;
        entry->number = 5;
        SetChannelEntryName(*entry, "Canale 5");
        CHANNEL_LIST_ENTRY* channel = store.AddEntry(entry, device, false);
        store.LinkChild(device, nullptr, channel);
        // Selected before the record command below, so that the recording runs on this channel.
        EXPECT_EQ(store.SelectChannel(channel, true), S_OK);
        // The finished recording keeps the name of its file.
        DialogSteps names("Cambia nome file", {[](HWND dialog) {
                              // The name offered may begin with an underscore, which is dropped
                              // here: "_film" is confirmed as "film". A name without one goes back
                              // unchanged.
                              char name[260] = {};
                              ::GetDlgItemText(dialog, IDC_VIDREC_RECORD_NAME, name, sizeof name);
                              ::SetDlgItemText(dialog, IDC_VIDREC_RECORD_NAME, name[0] == '_' ? name + 1 : name);
                              // Posted, so that this step returns before the dialog handles its OK
                              // and closes.
                              PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                          }});
        StepMs(400, 40);
        Command(IDC_VCRBAR_RECORD);
        EXPECT_TRUE(recorder->IsRecordingActive());
        // The bar is refreshed by hand here, so the check of the lit button does not depend on
        // when a timer would do it.
        Bar()->UpdateControls();
        EXPECT_TRUE(Visible(IDC_VCRBAR_RECORD_ON)) << "the lit record button while recording";
        StepMs(ms, 40);
        // While recording, the lit twin stands in the record button's place, so stopping goes
        // through the twin's id.
        Command(IDC_VCRBAR_RECORD_ON);
        EXPECT_FALSE(recorder->IsRecordingActive());
        // Exactly one recording must have come out. Otherwise null is returned, which the callers
        // stop on with an ASSERT.
        if (recorder->RecordProjects().size() != 1u)
            return nullptr;
        const ProjektInfo* recording = recorder->RecordProjects().back();
        // The project's own file name carries another extension. Replacing it with .ZQV in the
        // same folder gives the video file that is opened for playback.
        const std::string file = (std::filesystem::path(recording->pi_DirName) /
                                  std::filesystem::path(recording->pi_FileName).replace_extension(".ZQV"))
                                     .string();
        if (!recorder->OpenAsPlaybackProject(file.c_str(), 0))
            return nullptr;
        // The state is set first, then playback is stopped and the cursor put at 0, and at last
        // the bar is refreshed. The callers thus start from a known position with the transport
        // buttons showing.
        SetState(VRS_PLAYBACK);
        StopPlaybackAndLocate(recorder->PlaybackProject(), false);
        SetPlayCursorPosition(recorder->PlaybackProject(), 0, false);
        Bar()->UpdateControls();
        return recorder->PlaybackProject();
    }

    // Set at the end of SetUp. The fixture borrows the window and does not delete it.
    CRecorder* recorder = nullptr;
};

// Walks through the pages in turn and checks which bar each one leaves: the same object for the
// page already shown, another kind for the recordings, and none of the recorder's bars for a media
// page.
TEST_F(RecorderBarTest, TheContainerHoldsOneBarPerPageAndTheTvBarIsTheRecordersOwn)
{
    CVCRControlsContainer* container = recorder->ControlsContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->CurrentPage(), ID_PAGE_TV);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(container->CurrentBar(), Bar());
    EXPECT_TRUE(Bar()->IsWindowVisible());
    EXPECT_EQ(Bar()->GetParent(), container) << "a child of the container";
    RECT client{}, foot{};
    recorder->GetClientRect(&client);
    // The container's rectangle comes in screen coordinates and is converted to the recorder's
    // client area, where the bottom edges can be compared directly.
    container->GetWindowRect(&foot);
    recorder->ScreenToClient(&foot);
    EXPECT_EQ(foot.bottom, client.bottom);
    EXPECT_EQ(foot.bottom - foot.top, kControlsContainerHeight);

    // Kept as a pointer to show that asking for the current page again does not build the bar
    // anew.
    CVideoRecorderBottomBar* tvBar = Bar();
    ASSERT_TRUE(container->OnPage(ID_PAGE_TV));
    EXPECT_EQ(Bar(), tvBar) << "the current page again keeps its bar";
    ASSERT_TRUE(container->OnPage(ID_PAGE_RECORDINGS));
    EXPECT_EQ(container->CurrentPage(), ID_PAGE_RECORDINGS);
    ASSERT_NE(Bar(), nullptr);
    // The type tells the bars apart here: both are reached through the same base pointer.
    EXPECT_NE(dynamic_cast<CVCRContainerBottomBar_VCR*>(Bar()), nullptr);
    EXPECT_EQ(Bar()->GetDlgItem(IDC_VCRBAR_CHANNEL), nullptr) << "the recordings bar has no channel field";
    ASSERT_TRUE(container->OnPage(6613)) << "a media page brings its own bar";
    EXPECT_EQ(container->CurrentPage(), 6613u);
    // Of the two accessors one is null: on a media page CurrentBar gives nothing and
    // CurrentMediaBar gives the bar. Code that uses CurrentBar must therefore expect null.
    EXPECT_EQ(container->CurrentBar(), nullptr);
    EXPECT_NE(container->CurrentMediaBar(), nullptr);
}

// Escape pressed on a control of the bar goes past the bar and the
// container to the recorder, which leaves full screen; the bar stays.
// Also where the remote control's profile reads Escape as its Exit (which
// goes back, leaving the recorder for editing): the keyboard's Escape only
// leaves full screen.
// The recorder's "VCR Status" window is what the capture dialog fills, for as long as it is open.
TEST_F(RecorderBarTest, TheStatusWindowIsOfferedToTheCaptureDialogWhileItIsOpen)
{
    // Asked before, during and after the window's life. The last check matters most: once the
    // window is destroyed the service must give null and not the old handle, which the capture
    // dialog would go on filling.
    EXPECT_EQ(GetTvRecorderServices().GetRecorderStatusWindow(), nullptr);
    CVideoRecorderINFO* info = ShowRecorderInfoWindow();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(GetTvRecorderServices().GetRecorderStatusWindow(), info->GetSafeHwnd());
    info->DestroyWindow();
    EXPECT_EQ(GetTvRecorderServices().GetRecorderStatusWindow(), nullptr);
}

// The status window's values stand in their lines, one field a place: the
// capture dialog's (4963 to 4975 of them) under "Record / Preview", and no
// field laid over another or over a caption.
TEST_F(RecorderBarTest, TheStatusWindowKeepsEachValueInItsLineAndColumn)
{
    CVideoRecorderINFO* info = ShowRecorderInfoWindow();
    ASSERT_NE(info, nullptr);
    const HWND window = info->GetSafeHwnd();
    // What is kept of each child: its text for finding captions, its id for finding fields, and
    // its rectangle in screen coordinates. As all of them use the same origin, they can be
    // compared without conversion.
    struct Child {
        std::string text;
        int id;
        RECT rect;
    };
    std::vector<Child> children;
    // Goes through the direct children in their z-order. The order does not matter below, because
    // each lookup searches the whole list.
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char text[64] = {};
        ::GetWindowText(child, text, int(sizeof text));
        RECT r{};
        ::GetWindowRect(child, &r);
        children.push_back({text, ::GetDlgCtrlID(child), r});
    }
    // Finds a caption by its text or a field by its id. Captions share the id 0xFFFF, so for them
    // the text must match exactly; with any other id an empty text matches whatever the field
    // shows, since its value may vary.
    const auto rectOf = [&](std::string_view text, int id = 0xFFFF) {
        for (const Child& c : children)
            if (c.id == id && (c.text == text || (id != 0xFFFF && text.empty())))
                return c.rect;
        // A missing control is reported without ending the test, and the zero rectangle returned
        // lets the remaining lines be checked as well.
        ADD_FAILURE() << "no control " << text << " " << id;
        return RECT{};
    };
    // The left edges of these two headings define the two columns that the fields are measured
    // against.
    const RECT record = rectOf("Record / Preview"), playback = rectOf("Playback / TS");
    struct Field {
        int id;
        const char* line;
    };
    // Each pair ties a field to the caption of its line. The field must share its left edge with
    // the heading and its top edge with the caption, so a field shifted by one line fails here
    // with its id.
    for (const Field f :
         {Field{4964, "Color:"}, Field{4963, "Pitch:"}, Field{4969, "Renderer:"}, Field{4971, "Audio SampleRate:"},
          Field{4972, "Frames inserted:"}, Field{4973, "Frames dropped:"}, Field{4975, "VideoOptiMode:"}}) {
        const RECT field = rectOf("", f.id);
        EXPECT_EQ(field.left, record.left) << f.id << " under \"Record / Preview\"";
        EXPECT_EQ(field.top, rectOf(f.line).top) << f.id << " on the line " << f.line;
    }
    for (const char* line : {"Start Offset Buffer", "End Data Buffer", "Video Engine Request"})
        EXPECT_GT(rectOf(line).top, rectOf("DVB RingBuffer Engine").top) << line << " in the ring buffer's block";
    // Below the lines: the buttons, and the picture's correction under "Playback / TS".
    const RECT go = rectOf("Go", IDC_RECINFO_GO), plus = rectOf(" + ", IDC_RECINFO_PLUS);
    const RECT minus = rectOf(" - ", IDC_RECINFO_MINUS), correction = rectOf("Korrektur", IDC_RECINFO_CORRECTION);
    EXPECT_GT(go.top, rectOf("A - V").top);
    // The right edge of a rectangle is exclusive, so "<=" lets two neighbours touch but not
    // overlap.
    EXPECT_TRUE(go.right <= plus.left && plus.right <= minus.left && minus.right <= correction.left);
    EXPECT_EQ(correction.left, playback.left);
    size_t fields = 0;
    for (const Child& c : children) {
        // Captions and the three buttons are passed over. The correction button is not, and so it
        // is part of the count of 19 and must stand in a column as well.
        if (c.id == 0xFFFF || c.id == int(IDC_RECINFO_GO) || c.id == int(IDC_RECINFO_PLUS) ||
            c.id == int(IDC_RECINFO_MINUS))
            continue;
        ++fields;
        EXPECT_TRUE(c.rect.left == record.left || c.rect.left == playback.left) << c.id << " in a column";
    }
    EXPECT_EQ(fields, 19u) << "the 17 values, the picture's offset to its sound and its correction";
    // Compares each pair once, since j starts after i. Captions are in the list too, so a field
    // over a caption is found as well as one over another field.
    for (size_t i = 0; i < children.size(); ++i)
        for (size_t j = i + 1; j < children.size(); ++j) {
            RECT common{};
            // IntersectRect reports an overlap when the common area is not empty. Controls that
            // merely share an edge pass.
            EXPECT_FALSE(IntersectRect(&common, &children[i].rect, &children[j].rect))
                << children[i].id << " \"" << children[i].text << "\" over " << children[j].id << " \""
                << children[j].text << "\"";
        }
    info->DestroyWindow();
}

// The same key sequence runs twice, the second time with a remote-control profile that hands
// Escape to the recorder as Exit. Both rounds must end the same way: out of full screen, bar still
// shown, and no edit command.
TEST_F(RecorderBarTest, EscapeOnABarButtonLeavesFullScreenAndKeepsTheBar)
{
    KeptServiceTables profile;
    for (const bool escapeIsExit : {false, true}) {
        if (escapeIsExit)
            GetMaintenanceServices().DispatchRemoteControlInput = [](int code, LPARAM key, bool) {
                // Stands for such a profile: it claims the key when it is Escape going down and
                // the recorder has taken the Exit command. The null check on the window comes
                // before the call through it.
                return code == int(WM_KEYDOWN) && key == VK_ESCAPE && GetRecorderWindow() &&
                       GetRecorderWindow()->PreRemoteCommand(REMOTE_NAV_EXIT, REMOTE_NAV_PRESS) != 0;
            };
        // Full screen is entered anew in each round, as the round before has left it.
        ASSERT_EQ(recorder->SetFullScreen(true), 1);
        ASSERT_TRUE(recorder->IsFullScreen());
        CWnd* button = Bar()->GetDlgItem(IDC_VCRBAR_SETUP);
        ASSERT_NE(button, nullptr);
        // The focus is on a button of the bar, so the key has to get from there past the bar and
        // the container to the recorder.
        button->SetFocus();
        // Key down and key up go through the same steps as in a message loop: the application may
        // take the message first, and what it leaves is translated and dispatched.
        for (const UINT message : {UINT(WM_KEYDOWN), UINT(WM_KEYUP)}) {
            MSG msg{button->GetSafeHwnd(), message, VK_ESCAPE, 0, 0, {}};
            if (!app->PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        MSG posted{};
        bool edit = false;
        // Looked for before the queue is pumped, since pumping would carry the command out and
        // leave nothing to see. The earlier value is kept with "||", so a later command cannot
        // wipe out a sighting.
        while (::PeekMessage(&posted, recorder->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
            edit = edit || LOWORD(posted.wParam) == ID_RECORDER_EDIT;
        EXPECT_FALSE(edit) << escapeIsExit;
        PumpWindowMessages();
        EXPECT_FALSE(recorder->IsFullScreen()) << escapeIsExit;
        ASSERT_NE(Bar(), nullptr);
        EXPECT_TRUE(Bar()->IsWindowVisible()) << "the key does not close the bar";
        EXPECT_TRUE(recorder->ControlsContainer()->IsWindowVisible());
    }
}

// Sets each state by hand and refreshes the bar. The two groups of controls exclude each other:
// wherever the transport shows, the channel controls are hidden.
TEST_F(RecorderBarTest, TheTransportShowsInThePlayingStatesAndTheChannelControlsOutsideThem)
{
    struct Case {
        int32_t state;
        bool transport;
    };
    // The order alternates between the two groups, so that showing and hiding are both exercised
    // and no case passes on what the one before left.
    for (const Case c : {Case{VRS_LIVE, false}, Case{VRS_PLAYBACK, true}, Case{VRS_RECORD_TIMESHIFT, true},
                         Case{VRS_LIVE_DIGITAL, false}}) {
        SetState(c.state);
        Bar()->UpdateControls();
        for (UINT id : {IDC_VCRBAR_TO_START, IDC_VCRBAR_REWIND, IDC_VCRBAR_STOP, IDC_VCRBAR_FORWARD, IDC_VCRBAR_SLIDER,
                        IDC_VCRBAR_TIME})
            EXPECT_EQ(Visible(id), c.transport) << "state " << c.state << " control " << id;
        for (UINT id : {IDC_VCRBAR_CHANNEL, IDC_VCRBAR_CHANNEL_LABEL, IDC_VCRBAR_CHANNEL_UP, IDC_VCRBAR_CHANNEL_DOWN})
            EXPECT_EQ(Visible(id), !c.transport) << "state " << c.state << " control " << id;
        // The setup button follows the live states. Direct-to-disc has a rule of its own: in a
        // timeshift recording it stays enabled although the transport shows.
        EXPECT_EQ(Enabled(IDC_VCRBAR_SETUP), IsLiveState(c.state));
        EXPECT_EQ(Enabled(IDC_VCRBAR_D2D), c.state != VRS_PLAYBACK) << "no direct-to-disc for a playback";
    }
    // Back to the live state for the record buttons, as the loop ends in the digital one.
    SetState(VRS_LIVE);
    Bar()->UpdateControls();
    EXPECT_TRUE(Visible(IDC_VCRBAR_RECORD));
    EXPECT_FALSE(Visible(IDC_VCRBAR_RECORD_ON));
    EXPECT_TRUE(Enabled(IDC_VCRBAR_TIMESHIFT)) << "the analog device can record in timeshift";
}

// The expected values follow 10 plus the level in decibels of the summed peaks against 65535, cut
// to a whole number and shown without its sign. 16384 + 16384 = 32768 is about -6.02 dB, giving
// 3.98 and so 3; 655 is about -40 dB, giving -30 and so 30.
TEST_F(RecorderBarTest, TheLevelMeterShowsTheSummedPeakInDecibelsFromTenAboveFullScale)
{
    struct Case {
        int32_t left, right;
        int value;
    };
    // In the last case both peaks are 0, where no logarithm exists. The expected value there is a
    // fixed large one and not the result of the sum.
    for (const Case c : {Case{65535, 0, 10}, Case{16384, 16384, 3}, Case{655, 0, 30}, Case{0, 0, 32758}}) {
        recorder->SetAudioLevels(c.left, c.right);
        Bar()->UpdateLevelMeter();
        EXPECT_EQ(Bar()->LevelMeterValue(), c.value) << c.left << " + " << c.right;
        // The free function is given the sum itself and must agree with what the bar shows for the
        // two channels.
        EXPECT_EQ(BarLevelMeterValue(c.left + c.right), c.value);
    }
    Bar()->ResetLevelMeter();
    // Zero after a reset differs from silence, which reads 32758 above. The reset also clears the
    // recorder's two levels, so the next update does not bring the old peak back.
    EXPECT_EQ(Bar()->LevelMeterValue(), 0);
    EXPECT_EQ(recorder->LeftLevel() + recorder->RightLevel(), 0);
}

// Follows the two ways a press can end. Let go before 500 ms, the release makes the one step; held
// longer, the timer makes the steps and the release merely stops it.
TEST_F(RecorderBarTest, AVolumePressUnder500MsIsOneStepAndAHeldOneRepeatsEvery100MsUpTo100)
{
    recorder->SetPlayVolume(90, 0);
    Bar()->PressButton(IDC_VCRBAR_VOLUME_UP);
    StepMs(490);
    // Brings the hold to 499 ms, one below the limit. The clock alone is moved here, with no
    // pumping after it.
    devices.AdvanceMs(9);
    Command(IDC_VCRBAR_VOLUME_UP);
    EXPECT_EQ(recorder->PlayVolume(), 95) << "499 ms is a click";
    // The command after a press also counts as its release, so no button is left pressed.
    EXPECT_EQ(Bar()->PressedId(), 0u);

    recorder->SetPlayVolume(90, 0);
    Bar()->PressButton(IDC_VCRBAR_VOLUME_UP);
    // The first step comes when the hold reaches 500 ms and the next one 100 ms later: 90, 95,
    // 100. The three further repeats stay at the upper limit.
    StepMs(500);
    EXPECT_EQ(recorder->PlayVolume(), 95) << "held 500 ms";
    StepMs(100);
    EXPECT_EQ(recorder->PlayVolume(), 100);
    StepMs(300);
    EXPECT_EQ(recorder->PlayVolume(), 100) << "never above 100";
    Command(IDC_VCRBAR_VOLUME_UP);
    EXPECT_EQ(recorder->PlayVolume(), 100) << "the release of a long press changes nothing";
    // Time goes on after the release to show that the repeat timer is off and no longer moves the
    // volume.
    StepMs(300);
    EXPECT_EQ(recorder->PlayVolume(), 100) << "the repeat ended with the release";

    // From 3 a step of 5 down would give -2, which is held at 0. Going up, 98 + 5 = 103 is held at
    // 100.
    recorder->SetPlayVolume(3, 0);
    Command(IDC_VCRBAR_VOLUME_DOWN);
    EXPECT_EQ(recorder->PlayVolume(), 0) << "a command without a press is a click, kept at 0";
    EXPECT_EQ(BarSteppedVolume(98, 5), 100);
}

// Follows one long hold through all its speeds. The shuttle starts at 8 and doubles five times:
// 16, 32, 64, 128, 256.
TEST_F(RecorderBarTest, TheRecordButtonRecordsAndAHeldForwardShuttlesAtDoublingSpeedsUpTo256)
{
    ASSERT_NE(RecordAndOpenForPlayback(3'000), nullptr);
    Bar()->UpdateControls();

    Bar()->PressButton(IDC_VCRBAR_FORWARD);
    // 490 ms are still short of the limit, and the next frame of 10 ms reaches it.
    StepMs(490);
    EXPECT_FALSE(Bar()->IsShuttling());
    StepMs(10);
    ASSERT_TRUE(Bar()->IsShuttling()) << "held 500 ms";
    EXPECT_EQ(recorder->SpeedText(), " 8 X");
    // Ticks every 600 ms; the speed doubles once more than 1, 2, 4, 8, 16 s passed.
    struct Step {
        int64_t ms;
        const char* text;
    };
    // Each wait counts from the last doubling and takes effect at a tick. 16 X comes at the second
    // tick (1,200 ms, the first past 1 s), 32 X 2,400 ms after that, and 64 X a further 4,200 ms
    // on, the seventh tick and the first past 4 s.
    for (const Step s : {Step{600, " 8 X"}, Step{600, "16 X"}, Step{2'400, "32 X"}, Step{4'200, "64 X"},
                         Step{8'400, "128 X"}, Step{16'800, "256 X"}, Step{33'000, "256 X"}}) {
        StepMs(s.ms);
        EXPECT_EQ(recorder->SpeedText(), s.text) << "after " << s.ms;
    }
    // After another 33 s the speed has not gone to 512, so 256 is the upper limit.
    EXPECT_DOUBLE_EQ(GetShuttleButtons().GetSpeed(), 256.0);
    Bar()->ReleaseButton(IDC_VCRBAR_FORWARD);
    // The end is looked for after one tick of 600 ms, which gives the shuttle's timer the chance
    // to see that the button has been let go.
    StepMs(600);
    EXPECT_FALSE(Bar()->IsShuttling());
    EXPECT_EQ(recorder->SpeedText(), "") << "no speed once stopped";

    // Backwards the status bar shows the speed without its sign.
    Bar()->PressButton(IDC_VCRBAR_REWIND);
    StepMs(500);
    // Backwards the speed itself is negative, while the text checked after the next doubling reads
    // the same as forwards.
    EXPECT_DOUBLE_EQ(GetShuttleButtons().GetSpeed(), -8.0);
    // Two ticks take it past the first second, as in the forward direction, and double 8 to 16.
    StepMs(1'200);
    EXPECT_EQ(recorder->SpeedText(), "16 X");
    Bar()->ReleaseButton(IDC_VCRBAR_REWIND);
    StepMs(600);
    EXPECT_FALSE(Bar()->IsShuttling());
}

// A shuttle held with the mouse ends at its next tick once any key of the
// bar has gone up, though the button itself was not let go.
TEST_F(RecorderBarTest, AKeyLetGoOnTheBarEndsAHeldShuttleAtItsNextTick)
{
    // A recording has to be open, since the shuttle moves the cursor of a project in playback.
    ASSERT_NE(RecordAndOpenForPlayback(3'000), nullptr);
    Bar()->PressButton(IDC_VCRBAR_FORWARD);
    StepMs(500);
    ASSERT_TRUE(Bar()->IsShuttling());
    // Shift is taken because it has nothing to do with the forward button. The message goes
    // straight to the bar's PreTranslateMessage, where the bar notices a key going up; the forward
    // button gets no release.
    MSG up{Bar()->GetSafeHwnd(), WM_KEYUP, VK_SHIFT, 0, 0, {}};
    Bar()->PreTranslateMessage(&up);
    EXPECT_TRUE(Bar()->IsShuttling()) << "until the tick";
    // One full tick of 600 ms. The key-up is merely noted at first, and the shuttle's own timer
    // acts on it, so the checks before and after the wait differ.
    StepMs(600);
    EXPECT_FALSE(Bar()->IsShuttling());
    EXPECT_EQ(recorder->SpeedText(), "");
}

// The remote control's Enter presses the bar's own focused hold button, not
// a control of another window that has the same id.
TEST_F(RecorderBarTest, TheRemoteEnterPressesOnlyAFocusedHoldButtonOfTheBarItself)
{
    // A button with the bar's volume id, but a child of the recorder window. If the bar compared
    // ids alone, it would take this one for its own.
    const HWND stranger = ::CreateWindowEx(0, "BUTTON", "+", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 20,
                                           recorder->GetSafeHwnd(), HMENU(UINT_PTR(IDC_VCRBAR_VOLUME_UP)), nullptr,
                                           nullptr);
    ASSERT_TRUE(stranger);
    ::SetFocus(stranger);
    // Makes sure the focus really is on the foreign button; without that the refusal below would
    // prove nothing.
    ASSERT_EQ(::GetFocus(), stranger);
    // False hands the key on to the caller, and no button may be marked as pressed on the way.
    EXPECT_FALSE(Bar()->PreRemoteCommand(BAR_REMOTE_ENTER, 0)) << "left to the navigation";
    EXPECT_EQ(Bar()->PressedId(), 0u) << "the focus is not the bar's";
    ::DestroyWindow(stranger);

    CWnd* volumeUp = Bar()->GetDlgItem(IDC_VCRBAR_VOLUME_UP);
    ASSERT_NE(volumeUp, nullptr);
    volumeUp->SetFocus();
    // The second argument tells the two halves of a key apart: 0 presses and -1 releases. Both are
    // taken when the focused hold button belongs to the bar.
    EXPECT_TRUE(Bar()->PreRemoteCommand(BAR_REMOTE_ENTER, 0));
    EXPECT_EQ(Bar()->PressedId(), UINT(IDC_VCRBAR_VOLUME_UP));
    EXPECT_TRUE(Bar()->PreRemoteCommand(BAR_REMOTE_ENTER, -1));
    EXPECT_EQ(Bar()->PressedId(), 0u);
}

// A click jumps 30 s, but forwards there must be 40 s left. The recording's length is chosen so
// that the first jump is allowed and the second is not.
TEST_F(RecorderBarTest, AForwardClickJumps30SecondsOnlyWith40SecondsLeftAndABackwardClickJumpsBack)
{
    ProjektInfo* project = RecordAndOpenForPlayback(45'000);
    ASSERT_NE(project, nullptr);
    // Positions and sizes count in this rate per second, so 30 * rate is the position at 30 s.
    const int64_t rate = project->pi_Periods;
    ASSERT_GT(project->pi_Size, 40 * rate) << "a recording of more than 40 s";
    // The upper bound makes the second click a refusal: after a jump to 30 s, a recording shorter
    // than 70 s has less than 40 s left.
    ASSERT_LT(project->pi_Size, 70 * rate);
    Command(IDC_VCRBAR_FORWARD);
    EXPECT_EQ(GetPlayCursorPos(project), 30 * rate) << "a click is a jump of 30 s";
    // The state stays at 1 for half a second after the jump. Clicks within that time are added to
    // the jump in progress, and a click after it starts a new one.
    EXPECT_EQ(Bar()->JumpState(), 1) << "jumping from a stop";
    StepMs(500);
    EXPECT_EQ(Bar()->JumpState(), 0) << "settled half a second later";
    // The refused click leaves the cursor alone but its step of +30 is kept. The backward click
    // that follows at once adds -30, the sum is 0, and the cursor stays at 30 s.
    Command(IDC_VCRBAR_FORWARD);
    EXPECT_EQ(GetPlayCursorPos(project), 30 * rate) << "fewer than 40 s before the end: no jump";
    Command(IDC_VCRBAR_REWIND);
    EXPECT_EQ(GetPlayCursorPos(project), 30 * rate) << "the step kept from the refused click and this one cancel out";
    // Lets the sum settle, so that the next backward click counts by itself and goes from 30 s to
    // 0.
    StepMs(500);
    Command(IDC_VCRBAR_REWIND);
    EXPECT_EQ(GetPlayCursorPos(project), 0);
    StepMs(500);
    Command(IDC_VCRBAR_REWIND);
    // From 0 the step would lead to -30 s, and the position is held at the start.
    EXPECT_EQ(GetPlayCursorPos(project), 0) << "not before the start";

    // Play and its lit twin take turns: starting shows the lit one, whose command stops playback
    // and brings the plain one back.
    Command(IDC_VCRBAR_PLAY);
    EXPECT_TRUE(IsPlaying(project, 0));
    EXPECT_TRUE(Visible(IDC_VCRBAR_PLAY_ON)) << "the lit play button while it plays";
    EXPECT_FALSE(Visible(IDC_VCRBAR_PLAY));
    Command(IDC_VCRBAR_PLAY_ON);
    EXPECT_FALSE(IsPlaying(project, 0));
    EXPECT_TRUE(Visible(IDC_VCRBAR_PLAY));
}

// The remote codes come in as pairs of press (0) and release (-1) and follow the rules of the
// mouse: short is one step, held repeats.
TEST_F(RecorderBarTest, TheRemoteCodesPressAndReleaseTheVolumeButtonsToggleMuteAndLeaveOthersUnhandled)
{
    recorder->SetPlayVolume(50, 0);
    EXPECT_TRUE(Bar()->PreRemoteCommand(BAR_REMOTE_VOLUME_UP, 0));
    EXPECT_EQ(Bar()->PressedId(), UINT(IDC_VCRBAR_VOLUME_UP));
    // No time passes between press and release, so the hold is 0 ms and the release makes the one
    // step from 50 to 55.
    EXPECT_TRUE(Bar()->PreRemoteCommand(BAR_REMOTE_VOLUME_UP, -1));
    EXPECT_EQ(recorder->PlayVolume(), 55) << "pressed and released at once: one step";
    EXPECT_TRUE(Bar()->PreRemoteCommand(BAR_REMOTE_VOLUME_DOWN, 0));
    // The steps come at 500 ms and at 600 ms: 55, 50, 45. A step added by the release would have
    // given 40.
    StepMs(600);
    EXPECT_TRUE(Bar()->PreRemoteCommand(BAR_REMOTE_VOLUME_DOWN, -1));
    EXPECT_EQ(recorder->PlayVolume(), 45) << "held 600 ms: two steps down, the release adds none";
    // Read first and compared for a change, so the check does not depend on how the recorder
    // starts. Mute acts on the press.
    const bool muted = recorder->IsMuted();
    EXPECT_TRUE(Bar()->PreRemoteCommand(BAR_REMOTE_MUTE, 0));
    EXPECT_NE(recorder->IsMuted(), muted);
    // False leaves a code to the rest of the remote handling. Returning true for a code the bar
    // does not know would swallow the key.
    for (int code : {0, 6, 17, 28, 99})
        EXPECT_FALSE(Bar()->PreRemoteCommand(code, 0)) << "code " << code;
    EXPECT_FALSE(Bar()->PreRemoteCommand(BAR_REMOTE_MUTE, -1)) << "a released mute key does nothing more";
}

// The channel key is tried with the guide open and again with it hidden, so the difference comes
// from the guide and not from the key.
TEST_F(RecorderBarTest, WhileTheGuideDialogShowsOnlyTheVolumeAndMuteCodesReachTheBar)
{
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_TIMER_LIST);
    PumpWindowMessages();
    ASSERT_TRUE(GetTvRecorderServices().IsEpgDialogWindowOpen());
    EXPECT_FALSE(Bar()->PreRemoteCommand(BAR_REMOTE_NEXT, 0));
    EXPECT_TRUE(Bar()->PreRemoteCommand(BAR_REMOTE_MUTE, 0));
    // Hidden and not destroyed: what counts as open is the guide being visible, and the dialog
    // object may live on.
    GetProgrammeGuideDialog()->ShowWindow(SW_HIDE);
    EXPECT_FALSE(GetTvRecorderServices().IsEpgDialogWindowOpen());
    EXPECT_TRUE(Bar()->PreRemoteCommand(BAR_REMOTE_NEXT, 0)) << "the guide hidden, the channel keys are the bar's";
}

// The settings' title is written in the skin's caption font, in the
// dialog's caption colour (active or not), over the caption control.
TEST_F(RecorderBarTest, TheSettingsTitleIsWrittenInTheCaptionFont)
{
    // Stays at -1 unless the step finds the dialog and its caption control, so a step that failed
    // early cannot pass for a count of pixels.
    int captionPixels = -1;
    std::deque<DialogSteps::Step> steps{[&](HWND window) {
        auto* dialog = dynamic_cast<CVideoRecorderSettingsDlg*>(CWnd::FromHandlePermanent(window));
        const HWND caption = ::GetDlgItem(window, IDC_VRSET_TITLE);
        if (dialog && caption) {
            // Lets the pending paint messages through first; otherwise the title might not be
            // drawn yet when the screen is read.
            PumpWindowMessages();
            SaveWindowScreenshot(window, "recorder-settings");
            RECT r{};
            ::GetWindowRect(caption, &r);
            // The picture covers the screen, so the caption's rectangle in screen coordinates can
            // be used for it as it is.
            const ScreenImage& screen = ComposeScreen();
            captionPixels = 0;
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x)
                    for (const COLORREF ink : {dialog->captionFontColor, dialog->captionFontInactive})
                        captionPixels += screen.ColorAt(x, y) == ink ? 1 : 0;
        }
        ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }};
    // Must stand before the command: the setup button opens the dialog and returns after it is
    // closed, so the step that looks at it and cancels it has to be waiting already.
    DialogSteps settings("Impostazioni: videoregistratore", std::move(steps));
    Command(IDC_VCRBAR_SETUP);
    ASSERT_EQ(settings.opened, 1);
    EXPECT_GT(captionPixels, 50) << "the title's glyphs in the caption colour";
}

// Everything happens inside one step while the dialog is open: the checks, the mixer, the preset,
// and two attempts at OK. The results are kept in locals and for the most part compared after the
// dialog has gone.
TEST_F(RecorderBarTest, SetupOpensTheSettingsWhoseChecksFlipTheRecorderFlagsAndWhoseOkChecksTheFolder)
{
    const uint32_t before = uint32_t(SaveSampleBase.VidRecFlags);
    const std::string folder = (dir.Path() / "recordings").string();
    // The first folder exists and the second, "missing", is not created, which gives one OK to
    // refuse and one to accept.
    std::filesystem::create_directories(folder);
    // Each starts as the opposite of what is expected, so a step that did not run makes the checks
    // fail.
    bool analogLayout = false, smallShown = true;
    int presetItems = 0;
    // Created inside the step, just before the OK that brings the wizard, and kept outside it so
    // that its count can be read after the settings have closed.
    std::optional<DialogSteps> wizard;
    // Two different start values: if neither were filled in, the comparison at the end would still
    // fail.
    int32_t chosenPreset = -1, enginePreset = -2;
    std::vector<int> mixModes;
    std::deque<DialogSteps::Step> steps{[&](HWND window) {
        auto* dialog = dynamic_cast<CVideoRecorderSettingsDlg*>(CWnd::FromHandlePermanent(window));
        ASSERT_NE(dialog, nullptr);
        analogLayout = !dialog->IsSmallLayout();
        // Either of the two checks showing is enough to count as the small layout's controls being
        // visible.
        smallShown = ::IsWindowVisible(::GetDlgItem(window, IDC_VRSET_SYNC_TIME)) ||
                     ::IsWindowVisible(::GetDlgItem(window, IDC_VRSET_REQUEST_EPG));
        // Each box is clicked once, so each of the three flags must end up inverted, whatever it
        // was before.
        for (UINT id : {IDC_VRSET_REQUEST_EPG, IDC_VRSET_SYNC_TIME, IDC_VRSET_PREFER_AC3})
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(window, id)));
        // The mixer handling goes to the engine at once: manual, then automatic again.
        for (const bool automatic : {false, true}) {
            ::CheckDlgButton(window, IDC_VRSET_AUTO_MIXER, automatic ? BST_CHECKED : BST_UNCHECKED);
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_VRSET_AUTO_MIXER, BN_CLICKED), 0);
            // Read from the recorder while the dialog is still open, which shows that the change
            // does not wait for OK.
            mixModes.push_back(recorder->ManualSoundMix());
        }
        // Another preset goes to the engine at once.
        HWND presets = ::GetDlgItem(window, IDC_VRSET_PRESET);
        presetItems = int(::SendMessage(presets, CB_GETCOUNT, 0, 0));
        // Choosing another preset takes at least two in the list; with fewer this part is left
        // out, as is its check below.
        if (presetItems > 1) {
            ::SendMessage(presets, CB_SETCURSEL, 1, 0);
            // The list keeps the preset's own number as item data, and that number, not the
            // position in the list, is what the controller reports. Selecting by message sends no
            // notification, so the change is announced by hand on the next line.
            chosenPreset = int32_t(::SendMessage(presets, CB_GETITEMDATA, 1, 0));
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_VRSET_PRESET, CBN_SELCHANGE), LPARAM(presets));
            if (recorder->Controller())
                recorder->Controller()->GetCurrentPreset(&enginePreset);
        }
        // A missing folder keeps the dialog open; an existing one closes it.
        dialog->SetRecordFolder((dir.Path() / "missing").string());
        ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // The first OK has been handled by now, as it was sent. The window must still be there,
        // because the step goes on using the dialog.
        EXPECT_TRUE(::IsWindow(window) && ::IsWindowVisible(window)) << "a missing folder is refused";
        // Now a folder that exists, so the second OK is accepted and ends the dialog.
        dialog->SetRecordFolder(folder);
        // The converter has no channel yet: closed with OK, the settings bring the wizard.
        wizard.emplace("Assistente al videoregistratore", std::deque<DialogSteps::Step>{[](HWND shown) {
                           ::SendMessage(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                       }});
        ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }};
    DialogSteps settings("Impostazioni: videoregistratore", std::move(steps));
    Command(IDC_VCRBAR_SETUP);
    EXPECT_EQ(settings.opened, 1);
    // The optional is filled just before the last OK; checked here, as the next line reads through
    // it.
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->opened, 1);
    wizard.reset();
    EXPECT_TRUE(analogLayout) << "the converter is an analog device";
    EXPECT_FALSE(smallShown) << "the digital tuner's checks are hidden";
    // Exclusive-or leaves the bits that changed. Masked with the three flags it must give all
    // three, and changes of other flags are not looked at.
    const uint32_t flipped = before ^ uint32_t(SaveSampleBase.VidRecFlags);
    EXPECT_EQ(flipped & (VRF_SYNC_SYSTEM_TIME | VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND | VRF_PREFER_DOLBY_DIGITAL),
              VRF_SYNC_SYSTEM_TIME | VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND | VRF_PREFER_DOLBY_DIGITAL);
    // The order counts: off after the first change, automatic after the second.
    EXPECT_EQ(mixModes, (std::vector<int>{SOUND_MIX_OFF, SOUND_MIX_AUTOMATIC}));
    if (presetItems > 1) {
        EXPECT_EQ(enginePreset, chosenPreset) << "the chosen preset is the controller's at once";
    }
    std::string stored;
    ASSERT_TRUE(SUCCEEDED(GetPathSettingStr(kWorkFolderTvRecords, nullptr, &stored, 0)));
    // Compared as paths, so that the way the text is written does not decide alone.
    EXPECT_EQ(std::filesystem::path(stored), std::filesystem::path(folder));
    EXPECT_TRUE(ShownTextHas("Path non valido"));
}

// The deinterlace box is offered only where the picture's output can
// deinterlace. Here the live picture has no such output: the box is off and
// disabled, whatever the stored choice.
TEST_F(RecorderBarTest, WithoutAnOutputThatDeinterlacesTheDeinterlaceBoxIsOff)
{
    IZqVideoMode* active = nullptr;
    // The precondition: if some output were active, the box could rightly be enabled.
    ASSERT_FALSE(SUCCEEDED(GetActiveVideoMode(&active)) && active) << "no picture output";
    // The stored choice is on, so an unchecked box shows that the missing output decides and not
    // the setting.
    GetCaptureEngineSettings().antiInterlace = 1;
    // Both start as true, the opposite of the result, so the step must have run for the test to
    // pass.
    bool enabled = true, checked = true;
    DialogSteps settings("Impostazioni: videoregistratore", {[&](HWND window) {
                             enabled = ::IsWindowEnabled(::GetDlgItem(window, IDC_VRSET_DEINTERLACE));
                             checked = ::IsDlgButtonChecked(window, IDC_VRSET_DEINTERLACE) == BST_CHECKED;
                             ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                         }});
    Command(IDC_VCRBAR_SETUP);
    ASSERT_EQ(settings.opened, 1);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked);
}

// Another video device chosen in the settings runs at once: the recorder
// ends live on it, its picture running (the presets put in place for it
// stop the graph first), and Cancel keeps it.
TEST_F(RecorderBarTest, AnotherVideoDeviceRunsLiveAtOnceAndCancelKeepsIt)
{
    constexpr const char* kSecondConverter = "ORVEX USB convertitore video 3";
    // Added after the recorder has gone live on the first converter, so choosing it is a real
    // change of device.
    devices.AddConverter({}, {}, kSecondConverter, "VID_1B80&PID_E34A");
    bool chosen = false, previewRunning = false;
    int32_t state = -1;
    DialogSteps settings(
        "Impostazioni: videoregistratore", {[&](HWND window) {
            HWND video = ::GetDlgItem(window, IDC_VRSET_VIDEO_DEVICE);
            // Listed by its name and its kind.
            const LRESULT item = ::SendMessage(video, CB_FINDSTRING, WPARAM(-1), LPARAM(kSecondConverter));
            // The search matches the beginning of an entry, so the name is found although its kind
            // follows it in the list.
            chosen = item != CB_ERR;
            ::SendMessage(video, CB_SETCURSEL, WPARAM(item), 0);
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_VRSET_VIDEO_DEVICE, CBN_SELCHANGE), LPARAM(video));
            // Read before Cancel is sent, to tell the switch made by the choice from anything the
            // closing of the dialog does.
            state = SampleBase->sb_nVideoRecorderState;
            previewRunning = recorder->Controller() && recorder->Controller()->IsPreviewRunning();
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }});
    Command(IDC_VCRBAR_SETUP);
    ASSERT_EQ(settings.opened, 1);
    ASSERT_TRUE(chosen) << "the second converter is listed";
    EXPECT_EQ(state, VRS_LIVE);
    EXPECT_TRUE(previewRunning) << "live again once the presets are in place";
    // The setting too keeps the new device after Cancel, not just the running graph.
    EXPECT_EQ(std::string(GetCaptureEngineSettings().videoDriver), kSecondConverter);
    ASSERT_NE(recorder->Controller(), nullptr);
    EXPECT_TRUE(recorder->Controller()->IsPreviewRunning()) << "Cancel keeps the new device running";
}

// "Mixer..." runs the sound mixer program the settings name by its absolute
// path; a relative path (to the same program) or a missing file offers no button.
TEST_F(RecorderBarTest, MixerRunsTheProgramOfItsAbsolutePathAndIsOffWithoutOne)
{
    // The script creates this file, so its existence shows that the program was started.
    const std::filesystem::path ran = dir.Path() / "mixer-ran";
    const std::filesystem::path script = dir.Path() / "mixer.sh";
    // The script writes the number of its arguments, which makes "0" the sign of a call without
    // any.
    tev::test::WriteFileText(script.string(), "#!/bin/sh\necho \"$#\" > '" + ran.string() + "'\n");
    // The owner's rights include execution, without which the script could not be started.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The second entry leads to the very same script, so its refusal rests on the path being
    // relative and not on the file.
    for (const auto& [program, offered] : {std::pair{script.string(), true},
                                           {std::filesystem::relative(script).string(), false},
                                           {(dir.Path() / "missing.sh").string(), false}}) {
        // Written before the dialog is opened in each round, as the button's state is decided by
        // what the settings name then.
        GetProgramIniAccess()->WriteIniText(recorder->SettingsSection().c_str(), "MixerProgram", program.c_str());
        // Starts as the wrong answer, so the comparison fails if the step does not set it.
        bool enabled = !offered;
        DialogSteps settings("Impostazioni: videoregistratore", {[&](HWND window) {
                                 HWND button = ::GetDlgItem(window, IDC_VRSET_MIXER);
                                 enabled = ::IsWindowEnabled(button);
                                 ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_VRSET_MIXER, BN_CLICKED),
                                               LPARAM(button));
                                 ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                             }});
        Command(IDC_VCRBAR_SETUP);
        ASSERT_EQ(settings.opened, 1);
        EXPECT_EQ(enabled, offered) << program;
    }
    // The program's start is waited for (a process of its own), not timed.
    for (int waited = 0; !std::filesystem::exists(ran) && waited < 10'000; waited += 20)
        ::Sleep(20);
    EXPECT_EQ(tev::test::ReadFileText(ran.string()), "0\n") << "run once, without arguments";
}

// "Carica" opens the archive of the record folder; "Carica filmato" (the
// bar menu's) goes to the recordings page and asks for the file to play.
TEST_F(RecorderBarTest, CaricaOpensTheRecordArchiveAndLoadVideoAsksForTheFileOnTheRecordingsPage)
{
    // Set when the opened window is of the archive's class; the title alone would not prove that.
    bool archiveShown = false;
    DialogSteps archive("Apri registrazione....", {[&](HWND dialog) {
                            archiveShown = dynamic_cast<CVideoRecorderRecordArchive*>(
                                               CWnd::FromHandlePermanent(dialog)) != nullptr;
                            ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                        }});
    Command(IDC_VCRBAR_ARCHIVE);
    PumpWindowMessages();
    // Opened once and cancelled, which must leave the recorder in its live state.
    EXPECT_EQ(archive.opened, 1);
    EXPECT_TRUE(archiveShown);
    EXPECT_EQ(RecorderState(), VRS_LIVE) << "nothing is played";

    int asked = 0;
    // Answers in place of the file dialog: it counts the question and returns false without a
    // file, as when the user cancels.
    SetFileDialogAnswer([&](const FileDialogRequest&, std::vector<std::string>*) {
        ++asked;
        return false;
    });
    Command(IDC_VCRBAR_LOAD_VIDEO);
    PumpWindowMessages();
    // Taken out again before the function ends, because the answer refers to the local counter.
    SetFileDialogAnswer(nullptr);
    EXPECT_EQ(asked, 1);
    // The change of page happens although no file was chosen.
    EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, 2) << "the recordings page";
    EXPECT_EQ(RecorderState(), VRS_LIVE);
}

// The channel list's "Impostazione dispositivo" asks the recorder, whose bar opens the settings.
TEST_F(RecorderBarTest, TheChannelListsDeviceSettingsRequestOpensTheSettingsThroughTheBar)
{
    DialogSteps settings("Impostazioni: videoregistratore",
                         {[](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }});
    // Posted like the list's request, so nothing opens until the queue is pumped. The second round
    // takes up what the first may have posted in its turn.
    recorder->PostMessage(WM_RECORDER_DEVICE_SETTINGS, 0, 0);
    PumpWindowMessages();
    PumpWindowMessages();
    EXPECT_EQ(settings.opened, 1);
}

// "Configurazione..." opens the current preset's writer settings (the ZQV
// writer's own dialog for a ZQV preset), not a page of the device.
TEST_F(RecorderBarTest, TheSettingsConfigureButtonOpensTheCurrentPresetsWriterSettings)
{
    ASSERT_NE(recorder->Controller(), nullptr);
    // Starts at -1, so a step that was never reached differs from a dialog that did not open,
    // which gives 0.
    int writerDialogs = -1;
    std::string firstCaption;
    DialogSteps settings(
        "Impostazioni: videoregistratore", {[&](HWND window) {
            HWND presets = ::GetDlgItem(window, IDC_VRSET_PRESET);
            const int count = int(::SendMessage(presets, CB_GETCOUNT, 0, 0));
            // Takes the first preset whose text begins with "ZQV", so the test does not rely on
            // its place in the list.
            for (int i = 0; i < count; ++i) {
                char text[128] = {};
                ::SendMessage(presets, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
                // A find from the back limited to position 0 is a test for the beginning of the
                // text.
                if (std::string(text).rfind("ZQV", 0) != 0)
                    continue;
                ::SendMessage(presets, CB_SETCURSEL, WPARAM(i), 0);
                ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_VRSET_PRESET, CBN_SELCHANGE), LPARAM(presets));
                break;
            }
            // The configure button opens a second dialog over the settings, so its script is set
            // up here, inside the settings' own step, and before the click.
            DialogSteps writer("Esportazione ORVEX Video", {[](HWND dialog) {
                                   ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                               }});
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_VRSET_CONFIGURE, BN_CLICKED),
                          LPARAM(::GetDlgItem(window, IDC_VRSET_CONFIGURE)));
            // Read while the script still exists, and before the settings are cancelled.
            writerDialogs = writer.opened;
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }});
    Command(IDC_VCRBAR_SETUP);
    EXPECT_EQ(settings.opened, 1);
    EXPECT_EQ(writerDialogs, 1);
}

TEST(RecorderBarRegion, TheDrawnRegionPictureCutsTheTopCornersAndKeepsTheRest)
{
    TempDir out;
    // The picture is drawn by the project's script into a temporary folder, so the check covers
    // the script and the reading of the region together.
    const CommandResult run = RunCommand(
        {"/usr/bin/python3", SourceDir() + "/resources/skin/make_recorder_bar.py", out.Path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Pixels in the key colour are left out of the region; the rest of the picture makes up the
    // shape.
    HRGN region = CreateRegionFromPictureFile((out.Path() / "zqgui.4.0/vcr/BottomBarRegion.bmp").string().c_str(),
                                              kBarRegionKeyColour);
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(::PtInRegion(region, 0, 0)) << "the rounded corner";
    // On the same top row but 12 pixels in, the curve of the corner is already past.
    EXPECT_TRUE(::PtInRegion(region, 12, 0));
    EXPECT_TRUE(::PtInRegion(region, 0, 50));
    // 98 is the last row, as rows count from 0; the point one row lower falls outside.
    EXPECT_TRUE(::PtInRegion(region, 1200, 98));
    EXPECT_FALSE(::PtInRegion(region, 0, 99)) << "the picture is 99 pixels high";
    ::DeleteObject(region);
    // A file that cannot be found gives null, so callers need to check before they use the region.
    EXPECT_EQ(CreateRegionFromPictureFile((out.Path() / "none.bmp").string().c_str(), kBarRegionKeyColour), nullptr);
}

TEST(RecordFolderChecks, AMissingFolderIsInvalidAReadOnlyOneRefusedAndARemovableOneQuestioned)
{
    // 0 stands for a usable folder and other numbers for the problem. An empty path gives the same
    // one as a folder that does not exist.
    EXPECT_EQ(RecordFolderProblem(""), 1778u);
    EXPECT_EQ(RecordFolderProblem("/nonexistent/tev4"), 1778u);
    EXPECT_EQ(RecordFolderProblem(std::filesystem::temp_directory_path().string()), 0u);
    // The mounts are made inside a namespace of their own, so nothing stays mounted for the rest
    // of the system. The function reports back as text, empty for success, and each early return
    // names the stage that failed.
    const std::string failure = InPrivateMounts([] {
        const std::string base = std::filesystem::temp_directory_path() / ("tev4-rec-" + std::to_string(getpid()));
        if (std::string e = MountTmpfs(base + "/ro"); !e.empty())
            return e;
        // The volume is mounted writable first and then made read-only by a remount.
        if (mount(nullptr, (base + "/ro").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return std::string("no read-only remount");
        if (RecordFolderProblem(base + "/ro") != 3326u)
            return std::string("a read-only volume was taken");
        if (std::string e = MountTmpfs(base + "/stick"); !e.empty())
            return e;
        // Makes the folder the root of a drive of the removable kind. The warning is fetched while
        // this holds and the drive is taken back before the result is looked at, so the return
        // below leaves no drive behind.
        SetDriveRoot('R', (base + "/stick").c_str(), DRIVE_REMOVABLE);
        const std::string warning = RecordFolderWarnings(base + "/stick");
        SetDriveRoot('R', "");
        if (warning != "Supporto dati removibile")
            return "the removable folder gave \"" + warning + "\"";
        // The parent folder lies on no removable drive and must give no warning at all.
        if (!RecordFolderWarnings(base).empty())
            return std::string("a plain folder was questioned");
        return std::string();
    });
    // Where such a namespace cannot be made the test is skipped, because that says nothing about
    // the folder checks.
    if (failure == "no private mount namespace")
        GTEST_SKIP() << failure;
    EXPECT_EQ(failure, "");
}

} // namespace

// ---- pages and the remote-control navigation ----

namespace {

// The control that has the focus: its id and the window holding it.
std::pair<int, HWND> Focused()
{
    // Without a focus the pair is 0 and null. The window is part of it because the same id can
    // occur in more than one window, as with the bar and the recorder's own buttons.
    const HWND focus = ::GetFocus();
    return {focus ? ::GetDlgCtrlID(focus) : 0, focus ? ::GetParent(focus) : nullptr};
}

// A control focused as a click would: the recorder remembers it.
void FocusAsClicked(CRecorder* recorder, CWnd* owner, int id)
{
    // A failure here ends this helper but not the test that called it; the remembered id is then
    // left unchanged.
    ASSERT_TRUE(FocusBarControl(owner, id));
    recorder->m_nLastRemoteFocusId = id;
}

// A key of the remote control pressed.
void Press(CRecorder* recorder, int command) { recorder->HandleRemoteCommand(command, REMOTE_NAV_PRESS); }

} // namespace

// The window starts on the TV page with its start screen and full-screen
// controls made hidden; from the TV page the recordings page keeps the bar
// and takes the recordings table; a stopped recorder selecting the TV page
// goes live; the media pages are not taken.
TEST_F(RecorderBarTest, TheTvAndRecordingsPagesSwitchTheTableAndTheTvPageGoesLive)
{
    // The page command and the navigation table are checked separately, since choosing the
    // recordings section changes the table and the stored mode while the container stays on its TV
    // page.
    CVCRControlsContainer* container = recorder->ControlsContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, 1);
    for (CWnd* screen :
         {static_cast<CWnd*>(recorder->MediaCenterStart()), static_cast<CWnd*>(recorder->FullscreenControls())}) {
        // Both screens exist from the start as hidden children of the recorder, ready to be shown
        // later.
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetParent(), recorder);
        EXPECT_TRUE(screen->GetStyle() & WS_CHILD);
        EXPECT_FALSE(screen->IsWindowVisible());
    }
    const HWND bar = Bar()->GetSafeHwnd();
    // The two ids mark the tables: the channel field is in the TV table and 6958 in the recordings
    // table, so finding one and missing the other tells which is in use. The same bar window
    // serves for both.
    EXPECT_NE(recorder->FindNavItem(IDC_VCRBAR_CHANNEL, bar), nullptr) << "the TV table";
    EXPECT_EQ(recorder->FindNavItem(6958, bar), nullptr);

    CVideoRecorderBottomBar* tvBar = Bar();
    recorder->SendMessage(WM_RECORDER_SELECT_SECTION, ID_PAGE_RECORDINGS);
    EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, 2);
    EXPECT_EQ(container->CurrentPage(), ID_PAGE_TV) << "the page command is not sent again";
    EXPECT_EQ(container->CurrentBar(), tvBar);
    EXPECT_TRUE(container->IsWindowVisible());
    EXPECT_NE(recorder->FindNavItem(6958, bar), nullptr) << "the recordings table";
    EXPECT_EQ(recorder->FindNavItem(IDC_VCRBAR_CHANNEL, bar), nullptr);

    // Stopped by hand first, so that the live state afterwards comes from choosing the TV page.
    SetState(VRS_STOPPED);
    recorder->SendMessage(WM_RECORDER_SELECT_SECTION, ID_PAGE_TV);
    EXPECT_EQ(RecorderState(), VRS_LIVE);
    EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, 1);
    EXPECT_NE(recorder->FindNavItem(IDC_VCRBAR_CHANNEL, bar), nullptr);

    // The media pages are pages of their own, kept as 4 videos, 3 photos, 5 music.
    for (UINT page : {6613u, 6614u, 6615u}) {
        recorder->SelectMediaCenterSection(page);
        // Section 6613 gives 4, 6614 gives 3 and 6615 gives 5: the numbers do not follow the order
        // of the pages.
        EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, page == 6613u ? 4 : page == 6614u ? 3 : 5) << page;
        EXPECT_EQ(container->CurrentPage(), page) << page;
        EXPECT_EQ(container->CurrentBar(), nullptr) << page;
    }
    // Puts the stored mode back to 0, as it lives outside the fixture's window.
    SaveSampleBase.VidRecMCStartMode = 0;
}

// The TV page's table: rightwards along the bar's top row, up to "?" while
// the edit button is hidden, down from there to the volume; with the sound
// muted the lit mute button takes over the focus and the moves.
TEST_F(RecorderBarTest, TheTvTableMovesAlongTheBarToTheWindowButtonsAndToTheTwins)
{
    // Starts from the bar's back button, from which each key press below moves on from where the
    // last one ended.
    FocusAsClicked(recorder, Bar(), IDC_VCRBAR_BACK);
    const HWND bar = Bar()->GetSafeHwnd(), window = recorder->GetSafeHwnd();
    Press(recorder, REMOTE_NAV_RIGHT);
    // The direct-to-disc button has a lit twin in the same place, so the expected id depends on
    // which of them shows.
    EXPECT_EQ(Focused().first, Visible(IDC_VCRBAR_D2D) ? int(IDC_VCRBAR_D2D) : int(IDC_VCRBAR_D2D_ON));
    Press(recorder, REMOTE_NAV_RIGHT);
    EXPECT_EQ(Focused(), std::make_pair(int(IDC_VCRBAR_RECORD), bar));
    // A move by the remote also updates the remembered control, which later fallbacks start from.
    EXPECT_EQ(recorder->m_nLastRemoteFocusId, int(IDC_VCRBAR_RECORD));
    // The way up from the record button depends on this: with the edit button hidden it leads to
    // the help button.
    ASSERT_FALSE(::IsWindowVisible(::GetDlgItem(window, ID_RECORDER_EDIT)));
    Press(recorder, REMOTE_NAV_UP);
    EXPECT_EQ(Focused(), std::make_pair(int(ID_RECORDER_HELP), window));
    Press(recorder, REMOTE_NAV_RIGHT);
    EXPECT_EQ(Focused(), std::make_pair(int(ID_RECORDER_FULLSCREEN), window));
    Press(recorder, REMOTE_NAV_DOWN);
    // Down does not retrace the way up: from the full-screen button it leads to the volume and not
    // back to the record button.
    EXPECT_EQ(Focused(), std::make_pair(int(IDC_VCRBAR_VOLUME_UP), bar));

    // The focused mute button gives the focus to its twin when that shows.
    FocusAsClicked(recorder, Bar(), IDC_VCRBAR_MUTE);
    recorder->SetMute(true);
    // Refreshing the bar swaps the two mute buttons. The focus has to go along with it, or it
    // would stay on a hidden control.
    Bar()->UpdateControls();
    ASSERT_TRUE(Visible(IDC_VCRBAR_MUTE_ON));
    EXPECT_FALSE(Visible(IDC_VCRBAR_MUTE));
    EXPECT_EQ(Focused(), std::make_pair(int(IDC_VCRBAR_MUTE_ON), bar));
    EXPECT_EQ(recorder->m_nLastRemoteFocusId, int(IDC_VCRBAR_MUTE_ON));
    // The other way to a twin: here the move itself aims at the hidden mute button, and the one
    // showing takes its place.
    FocusAsClicked(recorder, Bar(), IDC_VCRBAR_CHANNEL_UP);
    Press(recorder, REMOTE_NAV_RIGHT);
    EXPECT_EQ(Focused(), std::make_pair(int(IDC_VCRBAR_MUTE_ON), bar)) << "the twin of the hidden mute button";
    // Undone, so that the recorder is not left muted.
    recorder->SetMute(false);
}

// The remote's Enter on a bar button that is not held clicks it, as on any
// other window; on a hold button it presses and its release lets go.
TEST_F(RecorderBarTest, TheRemoteEnterClicksAFocusedBarButtonThatIsNotHeld)
{
    const bool muted = recorder->IsMuted();
    // Of the two mute buttons the visible one is taken, as a hidden one could not stand for a
    // click by the user.
    FocusAsClicked(recorder, Bar(), muted ? IDC_VCRBAR_MUTE_ON : IDC_VCRBAR_MUTE);
    Press(recorder, REMOTE_NAV_ENTER);
    // The click may arrive through the queue, so it is pumped before the result is read.
    PumpWindowMessages();
    EXPECT_NE(recorder->IsMuted(), muted) << "the mute button was clicked";
    EXPECT_EQ(Bar()->PressedId(), 0u);
    recorder->SetMute(muted);

    FocusAsClicked(recorder, Bar(), IDC_VCRBAR_VOLUME_DOWN);
    Press(recorder, REMOTE_NAV_ENTER);
    // A hold button stays pressed after Enter goes down, and the release that belongs to it must
    // follow, or the volume would go on repeating.
    EXPECT_EQ(Bar()->PressedId(), UINT(IDC_VCRBAR_VOLUME_DOWN));
    recorder->HandleRemoteCommand(REMOTE_NAV_ENTER, REMOTE_NAV_RELEASE);
    EXPECT_EQ(Bar()->PressedId(), 0u);
}

// In full screen the table's window buttons are the full-screen controls':
// the first cursor key with the controls hidden only shows them, the volume
// key shows them and acts; Exit goes back as on the bar.
TEST_F(RecorderBarTest, InFullScreenTheFirstCursorKeyShowsTheControlsAndExitGoesBack)
{
    ASSERT_EQ(recorder->SetFullScreen(true), 1);
    CVCRControlsFullscreen* controls = recorder->FullscreenControls();
    ASSERT_NE(controls, nullptr);
    const HWND buttons = controls->GetSafeHwnd();
    // Entering full screen exchanges items of the table: the leave button of the overlay is found
    // and the window's own full-screen button is not.
    EXPECT_NE(recorder->FindNavItem(6959, buttons), nullptr) << "the full-screen controls' leave button";
    EXPECT_EQ(recorder->FindNavItem(ID_RECORDER_FULLSCREEN, recorder->GetSafeHwnd()), nullptr);

    FocusAsClicked(recorder, Bar(), IDC_VCRBAR_RECORD);
    // Hidden by hand, as they would be after their time has run out.
    recorder->ShowControls(false);
    ASSERT_FALSE(recorder->ControlsContainer()->IsWindowVisible());
    // 1 means the key has been used up by showing the controls, so the focus does not move. The
    // same key again returns 0 and is left to the navigation.
    EXPECT_EQ(recorder->PreRemoteCommand(REMOTE_NAV_DOWN, REMOTE_NAV_PRESS), 1);
    EXPECT_TRUE(recorder->ControlsContainer()->IsWindowVisible());
    // Showing them starts the timer that belongs to the controls.
    EXPECT_TRUE(recorder->IsControlsTimerRunning());
    EXPECT_EQ(Focused().first, int(IDC_VCRBAR_RECORD)) << "only shown";
    EXPECT_EQ(recorder->PreRemoteCommand(REMOTE_NAV_DOWN, REMOTE_NAV_PRESS), 0) << "the second moves the focus";

    recorder->ShowControls(false);
    recorder->SetPlayVolume(50, 0);
    // Unlike the cursor key, the volume key is not lost on showing the controls: press and release
    // together make one step from 50 to 55.
    EXPECT_EQ(recorder->PreRemoteCommand(BAR_REMOTE_VOLUME_UP, REMOTE_NAV_PRESS), 1);
    EXPECT_EQ(recorder->PreRemoteCommand(BAR_REMOTE_VOLUME_UP, REMOTE_NAV_RELEASE), 1);
    EXPECT_TRUE(recorder->ControlsContainer()->IsWindowVisible());
    EXPECT_EQ(recorder->PlayVolume(), 55) << "shown and changed at once";

    // Exit is the bar's "Indietro" in full screen too: the recorder is left for editing.
    const HWND window = recorder->GetSafeHwnd();
    MSG posted{};
    // Empties the queue of earlier commands, so an edit command found later must come from the
    // Exit key.
    while (::PeekMessage(&posted, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {}
    // Exit is taken by the recorder at once and turned into a posted edit command, which is then
    // looked for in the queue.
    EXPECT_EQ(recorder->PreRemoteCommand(REMOTE_NAV_EXIT, REMOTE_NAV_PRESS), 1);
    bool edit = false;
    while (::PeekMessage(&posted, window, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        edit = edit || LOWORD(posted.wParam) == ID_RECORDER_EDIT;
    EXPECT_TRUE(edit);
    ASSERT_EQ(recorder->SetFullScreen(false), 1);
    // Leaving full screen puts the window's own buttons back into the table.
    EXPECT_NE(recorder->FindNavItem(ID_RECORDER_FULLSCREEN, recorder->GetSafeHwnd()), nullptr);
}

// "Indietro" on the TV bar, and the remote's Exit there, leave the recorder
// for editing: the recorder's edit command comes, and no start screen.
TEST_F(RecorderBarTest, TheTvBarsBackAndExitLeaveTheRecorderForEditing)
{
    const HWND window = recorder->GetSafeHwnd();
    // Takes all waiting commands out of the queue and tells whether the edit command was among
    // them. As they are removed without being carried out, the recorder stays as it is and the
    // second way can be tried on it.
    auto editPosted = [window] {
        MSG posted{};
        bool edit = false;
        while (::PeekMessage(&posted, window, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            edit = edit || LOWORD(posted.wParam) == ID_RECORDER_EDIT;
        return edit;
    };
    // The first call throws away what was waiting from the setup; its result is not used.
    editPosted();
    for (const bool remote : {false, true}) {
        ASSERT_TRUE(Bar());
        if (remote)
            Press(recorder, REMOTE_NAV_EXIT);
        else
            Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VCRBAR_BACK, BN_CLICKED), 0);
        EXPECT_TRUE(editPosted()) << "remote " << remote;
        // The start screen must stay hidden in both cases, since going back from the TV page does
        // not pass through it.
        EXPECT_FALSE(recorder->MediaCenterStart()->IsWindowVisible()) << "remote " << remote;
    }
}

// The caption strip's buttons stand side by side from its right end; a
// hidden one takes no room and waits where it would show (the edit button
// last of all), and the restore button shown takes the full-screen slot.
// The edit button is named by its text, the others show their signs.
TEST_F(RecorderBarTest, TheCaptionButtonsPackFromTheRightAndAHiddenOneTakesNoRoom)
{
    const HWND window = recorder->GetSafeHwnd();
    // Converts both corners of the button from the screen to the recorder's client area, so that
    // the edges of different buttons can be compared.
    const auto rect = [&](UINT id) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(window, int(id)), &r);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // Changes the visibility alone; the places follow when LayoutAfterSize is called, as is done
    // after each group of changes.
    const auto show = [&](UINT id, bool on) { ::ShowWindow(::GetDlgItem(window, int(id)), on ? SW_SHOW : SW_HIDE); };
    // Left of: the first's right edge two pixels before the second's left.
    const auto beside = [&](UINT left, UINT right) { return rect(left).right + 2 == rect(right).left; };
    // The starting state the first checks rely on: the edit button is hidden and yet has its place
    // at the far left.
    ASSERT_FALSE(::IsWindowVisible(::GetDlgItem(window, int(ID_RECORDER_EDIT))));
    recorder->LayoutAfterSize();
    // From the right end: close, help, full screen, minimize, edit, with a gap of two pixels
    // between neighbours. A right edge at 100 means the next button starts at 102.
    EXPECT_TRUE(beside(ID_RECORDER_HELP, ID_RECORDER_CLOSE_MC));
    EXPECT_TRUE(beside(ID_RECORDER_FULLSCREEN, ID_RECORDER_HELP));
    EXPECT_TRUE(beside(ID_RECORDER_MINIMIZE, ID_RECORDER_FULLSCREEN));
    EXPECT_TRUE(beside(ID_RECORDER_EDIT, ID_RECORDER_MINIMIZE)) << "hidden, in its place";
    EXPECT_EQ(DlgItemText(window, ID_RECORDER_EDIT), "Modifica");
    EXPECT_EQ(DlgItemText(window, ID_RECORDER_HELP), "");

    // Help and full screen go and restore comes, as one change before a single new layout. Restore
    // must then stand directly beside the close button.
    show(ID_RECORDER_HELP, false);
    show(ID_RECORDER_FULLSCREEN, false);
    show(ID_RECORDER_RESTORE, true);
    recorder->LayoutAfterSize();
    EXPECT_TRUE(beside(ID_RECORDER_RESTORE, ID_RECORDER_CLOSE_MC)) << "the hidden help takes no room";
    EXPECT_TRUE(beside(ID_RECORDER_MINIMIZE, ID_RECORDER_RESTORE));
    // Back to the first arrangement, which shows that the layout depends on the present visibility
    // and not on what it was before.
    show(ID_RECORDER_RESTORE, false);
    show(ID_RECORDER_FULLSCREEN, true);
    show(ID_RECORDER_HELP, true);
    recorder->LayoutAfterSize();
    EXPECT_TRUE(beside(ID_RECORDER_MINIMIZE, ID_RECORDER_FULLSCREEN));
}

// A start screen shown stays in the middle of the window as it is resized.
TEST_F(RecorderBarTest, AShownStartScreenStaysCentredInAResizedWindow)
{
    CVCRMediaCenterStartDialog* start = recorder->MediaCenterStart();
    ASSERT_NE(start, nullptr);
    // Compares twice the middle of the screen with the width and height of the client area, which
    // start at 0. The tolerance of 1 allows for an odd difference: 400 pixels in 801 run from 200
    // to 600, a sum of 800 against 801.
    auto centred = [&] {
        RECT client{}, own{};
        recorder->GetClientRect(&client);
        start->GetWindowRect(&own);
        recorder->ScreenToClient(&own);
        return std::abs((own.left + own.right) - client.right) <= 1 &&
               std::abs((own.top + own.bottom) - client.bottom) <= 1;
    };
    RECT before{};
    recorder->GetWindowRect(&before);
    // The size is worked out from the first one and not from the present one, so the calls do not
    // add up. The height grows by half as much as the width.
    const auto resize = [&](int grow) {
        recorder->SetWindowPos(nullptr, 0, 0, before.right - before.left + grow, before.bottom - before.top + grow / 2,
                               SWP_NOMOVE | SWP_NOZORDER);
    };
    start->ShowWindow(SW_SHOW);
    resize(120);
    EXPECT_TRUE(centred());
    start->ShowWindow(SW_HIDE);
    // Moved into the corner while hidden; otherwise it might still be near the middle from before
    // and the check below would say nothing.
    start->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    resize(60);
    EXPECT_FALSE(centred()) << "a hidden one is left where it is";
    start->ShowWindow(SW_SHOW);
    // Back to the first size. That is a real change from the 60 pixels added before, so the
    // screen, shown again, is centred anew.
    resize(0);
    EXPECT_TRUE(centred());
    start->ShowWindow(SW_HIDE);
}

// The start screen shown takes the navigation with its own table and its
// default control; its TV button closes it onto the TV page.
TEST_F(RecorderBarTest, TheStartScreenTakesTheNavigationAndItsTvButtonSelectsTheTvPage)
{
    CVCRMediaCenterStartDialog* start = recorder->MediaCenterStart();
    ASSERT_NE(start, nullptr);
    start->ShowWindow(SW_SHOW);
    // Showing the window is not enough here: the recorder is told to look again at which
    // sub-dialog leads the navigation.
    recorder->UpdateRemoteSubDialogs();
    const HWND screen = start->GetSafeHwnd();
    EXPECT_EQ(Focused(), std::make_pair(6950, screen));
    // While the start screen shows, the table holds its controls and the window's buttons, so the
    // covered bar cannot be reached by the keys.
    EXPECT_EQ(recorder->FindNavItem(IDC_VCRBAR_RECORD, Bar()->GetSafeHwnd()), nullptr) << "no bar items";
    Press(recorder, REMOTE_NAV_DOWN);
    EXPECT_EQ(Focused(), std::make_pair(6952, screen));
    Press(recorder, REMOTE_NAV_RIGHT);
    EXPECT_EQ(Focused(), std::make_pair(6953, screen));
    Press(recorder, REMOTE_NAV_RIGHT);
    // From the last control in the row the way right leads out of the start screen to the
    // recorder's help button.
    EXPECT_EQ(Focused(), std::make_pair(int(ID_RECORDER_HELP), recorder->GetSafeHwnd()));

    // Cleared first, so that the 1 found afterwards was set by the button.
    SaveSampleBase.VidRecMCStartMode = 0;
    start->SendMessage(WM_COMMAND, MAKEWPARAM(6950, BN_CLICKED), 0);
    EXPECT_FALSE(start->IsWindowVisible());
    EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, 1);
    // With the start screen closed the TV table is in use again and the bar can be reached.
    EXPECT_NE(recorder->FindNavItem(IDC_VCRBAR_CHANNEL, Bar()->GetSafeHwnd()), nullptr);
}

// A bar without its recorder, or with one whose window is gone, still keeps
// Escape from its own buttons and hands it to nobody.
TEST(RecorderEscape, ABarWithoutARecorderWindowKeepsEscapeToItself)
{
    MSG escape{};
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    // An object for which no window was created: its pointer is valid but it has no window handle,
    // which the null check alone would miss.
    CWnd gone;
    for (CWnd* recorder : {static_cast<CWnd*>(nullptr), &gone})
        EXPECT_TRUE(HandEscapeToRecorder(&escape, recorder));
    MSG other = escape;
    other.wParam = VK_RETURN;
    // Any other key gives false and goes on its usual way; Return stands for them here.
    EXPECT_FALSE(HandEscapeToRecorder(&other, &gone));
}
