// The record window on the offscreen screen, recording from the virtual
// input into an arrangement: the record and stop keys, the take placed at
// the cursor, the rate field's bounds, a record command during a stop, and
// cancel removing the take again.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/RecordWindowReset.h"
#include "tests/support/SampleValues.h"
#include "tests/support/WindowScreenshot.h"

#include "recording/RecordWindow.h"
#include "recording/WaveInCaps.h"

#include "editing/EditingInstall.h"
#include "editing/RecordTakes.h"

#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "audio/RecordUnit.h"
#include "core/Messages.h"
#include "core/SettingsServices.h"
#include "audio/SampleBase.h"
#include "model/ModelServices.h"
#include "model/ProjectAccessors.h"
#include "model/Queries.h"
#include "platform/media/AudioInput.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/Compositor.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Edit.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "platform/user/UserTypes.h"
#include "ResourceIds.h"
#include "audio/RequesterServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Pumps the queue first, so that paints still waiting are in the picture.
void Screenshot(HWND window, const char* name)
{
    PumpWindowMessages();
    SaveWindowScreenshot(window, name);
}

// Samples of the project's first SampleInfo, with left and right interleaved for a stereo take:
// frame n is at 2n and 2n + 1.
std::vector<int32_t> Values(ProjektInfo* p)
{
    return tev::test::SampleValues(FirstEntry<SampleInfo>(&p->pi_SampleInfoList));
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The file requester answering with a chosen file, and the question
// whether an existing file may be overwritten answered "Sovrascrivi".
struct ChosenFile {
    // Static, because the requester services take plain function pointers that carry no object. A
    // test sets the path before it installs Ask.
    static inline std::string path;
    static inline int asked = 0;
    static bool Ask(UINT, UINT, const char*, char* out, int size, bool*)
    {
        std::snprintf(out, static_cast<size_t>(size), "%s", path.c_str());
        return true;
    }
    static int Overwrite(const char*, UINT, UINT)
    {
        // Counted so that a test can tell the question was really put; 1 stands for the first
        // button, which overwrites.
        ++asked;
        return 1;
    }
};

// Each test gets a two-track arrangement, a virtual input with a known signal and a user clock
// that stands still until the test moves it.
class RecordWindowTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        UseManualUserClock(1000);
        // One second of 16-bit stereo at 44100 Hz, four bytes a frame.
        std::vector<uint8_t> frames(4 * 44100);
        for (size_t i = 0; i < frames.size() / 2; ++i) {
            // A ramp from -10000 to 9999 in steps of 37, so neighbouring values differ and a cut
            // at a wrong frame shows. The subtraction is unsigned and wraps below zero; the cast
            // brings it back, as i = 0 gives -10000 and i = 1 gives -9963.
            const auto v = static_cast<int16_t>((i * 37) % 20000 - 10000);
            std::memcpy(&frames[2 * i], &v, 2);
        }
        input.SetSource(frames, true);
        UseVirtualAudioInput(&input);
        std::snprintf(SampleBase->ssb_CaptureDirectory, MODEL_NAME_LEN, "%s/capture/", work.c_str());
        std::snprintf(SampleBase->ssb_PlayListDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
        // Matches the 1024 that Feed steps by, so one step fills one buffer.
        SampleBase->sb_RecordBuffer = 1024;
        SampleBase->sb_RecordBufferNumber = 4;
        built = std::make_unique<ArrangementBuilder>(2);
        built->vip->pi_Periods = 44100;
        // The cursor: a take recorded with nothing playing is expected to start at 2000.
        built->vip->RangeInfo.ri_Left = 2000;
        // The settings are global; a take name chosen by one test would otherwise reach the next.
        GetRecordTakeSettings() = RecordTakeSettings{};
    }
    void TearDown() override
    {
        // Some tests end with the record window still open on the arrangement, so its state goes
        // before the arrangement does.
        ResetRecordWindowState();
        built.reset();
        RemoveEditingServices();
        UseRealUserClock();
        LoaderTest::TearDown();
    }
    // Dispatches after every step, so a filled buffer is handled before the next is recorded.
    // There are just four buffers, while the tests feed up to eight. Feed(8) gives a take of 8 *
    // 1024 = 8192 frames.
    void Feed(int buffers)
    {
        for (int i = 0; i < buffers; ++i) {
            input.Step(1024);
            DispatchRecordBuffers(0);
        }
    }
    // Hands the key straight to the hotkey handler, so the result doesn't depend on the focus. It
    // returns whether the key was taken, and pumps so that posted work is done before the caller
    // looks at the state.
    bool Key(WPARAM key)
    {
        MSG msg{};
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        const bool taken = HandleRecordHotkey(&msg);
        PumpWindowMessages();
        return taken;
    }

    CVirtualAudioInput input;
    std::unique_ptr<ArrangementBuilder> built;
};

// The whole way of a take: N starts it, S stops it and places its object in the arrangement, and
// cancel takes the object out and empties the take.
TEST_F(RecordWindowTest, TheKeysRecordATakeThatIsPlacedAtTheCursorAndCancelRemovesIt)
{
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), 1014);
    CRecordPako* window = GetRecordPako();
    ASSERT_NE(window, nullptr);
    PumpWindowMessages();
    EXPECT_FALSE(Key('S')); // nothing records yet
    EXPECT_TRUE(Key('N'));
    ASSERT_TRUE(GetRecordingState().recording);
    Feed(8);
    // 8192 frames at 44100 Hz last about 185 ms, well above the bound.
    EXPECT_GT(window->elapsedMs, 100);
    Screenshot(window->m_hWnd, "record-window");
    // While a recording runs, N is refused and the take goes on.
    EXPECT_FALSE(Key('N'));
    EXPECT_TRUE(Key('S'));
    EXPECT_FALSE(GetRecordingState().recording);

    // The record unit keeps its target after the stop, which is how the tests reach the take.
    ProjektInfo* take = GetRecordUnit(0)->targetProject[0];
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->pi_Size, 8 * 1024);
    PlayListEntry* placed = window->takeObject;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->ple_StartZeit, 2000);
    // One object frame per recorded frame: 2000 + 8192 = 10192.
    EXPECT_EQ(placed->ple_EndZeit, 2000 + 8 * 1024);
    EXPECT_EQ(CountObjects(built->vip), 1);

    window->SendMessage(WM_COMMAND, IDCANCEL);
    PumpWindowMessages();
    EXPECT_EQ(CountObjects(built->vip), 0);
    // The take is still read after the window has closed: cancel empties the project but doesn't
    // delete it.
    EXPECT_EQ(take->pi_Size, 0);
    EXPECT_EQ(GetRecordPako(), nullptr);
}

// [Special] "PlayWhileRecord" as the user left it.
int32_t g_playWhileRecord = 1;
// Answers for this one key and returns the caller's fallback for the rest, so other settings keep
// their defaults.
int32_t PlayWhileRecordSetting(const char* section, const char* key, int32_t fallback)
{
    return std::string(section) == "Special" && std::string(key) == "PlayWhileRecord" ? g_playWhileRecord : fallback;
}

// With the setting on, the take starts at the play position; with it off, at the cursor. The two
// places are 3000 frames apart, so a mix-up can't pass.
TEST_F(RecordWindowTest, ARecordingStartedDuringPlaybackPlacesTheTakeWherePlaybackWas)
{
    GetSettingsServices().GetProgramSetting = &PlayWhileRecordSetting;
    struct Case {
        int32_t setting;
        int32_t takeAt; // the cursor (2000) when playback stopped for the recording
    };
    for (const Case& c : {Case{1, 5000}, Case{0, 2000}}) {
        SCOPED_TRACE(c.setting);
        g_playWhileRecord = c.setting;
        ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), 1014);
        CRecordPako* window = GetRecordPako();
        ASSERT_NE(window, nullptr);
        // Playback is only pretended: project, flag and play position are set by hand, and no
        // output runs. All three must be in place before N, which reads where playback stands.
        SetPlayingProject(built->vip);
        SetPlayingFlag(true);
        PlayUnits[0].pu_PlayPosition = 5000;
        ASSERT_TRUE(Key('N'));
        EXPECT_EQ(window->playWhileRecord, c.setting != 0);
        Feed(4);
        ASSERT_TRUE(Key('S'));
        ASSERT_NE(window->takeObject, nullptr);
        EXPECT_EQ(window->takeObject->ple_StartZeit, c.takeAt);
        // The pretended playback is taken back before the window closes, so the second round
        // starts with nothing playing.
        SetPlayingFlag(false);
        DetachPlayingProject();
        window->SendMessage(WM_COMMAND, IDCANCEL);
        PumpWindowMessages();
    }
    // Ends the override, which would otherwise go on answering from g_playWhileRecord.
    GetSettingsServices().GetProgramSetting = nullptr;
}

TEST_F(RecordWindowTest, TheRateFieldIsBoundedAndARecordDuringAStopComesBackLater)
{
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), 1014);
    CRecordPako* window = GetRecordPako();
    // A negative argument is the rate itself, here 96000, while a positive one such as the 2 below
    // picks an entry by its index.
    window->SetRateIndex(-96000);
    EXPECT_EQ(window->rate, 96000);
    EXPECT_TRUE(window->GetDlgItem(IDC_REC_CONVERT_441)->IsWindowEnabled());
    window->SetDlgItemText(IDC_REC_RATE, "100000");
    // The typed rate is taken over when the field loses the focus. The field never had it here, so
    // the notification is sent by hand.
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_RATE, EN_KILLFOCUS),
                        reinterpret_cast<LPARAM>(window->GetDlgItem(IDC_REC_RATE)->m_hWnd));
    // 100000 is out of bounds and becomes 48000, not the 96000 that SetRateIndex accepted just
    // before.
    EXPECT_EQ(window->rate, 48000);
    window->SetRateIndex(2);
    EXPECT_FALSE(window->GetDlgItem(IDC_REC_CONVERT_441)->IsWindowEnabled());

    // Set by hand to hold the window in the middle of a stop, a state the test could not otherwise
    // stay in.
    window->stopping = true;
    window->SendMessage(WM_COMMAND, IDC_REC_RECORD);
    EXPECT_FALSE(GetRecordingState().recording); // waits for the stop
    window->stopping = false;
    // The postponed command waits on a timer. Moving the manual clock makes it due without real
    // waiting, and the pump delivers it.
    AdvanceUserClock(1100);
    PumpWindowMessages();
    EXPECT_TRUE(GetRecordingState().recording);
    window->SendMessage(WM_COMMAND, IDC_REC_STOP);
    EXPECT_FALSE(GetRecordingState().recording);
}

// The buttons act on the armed track. Track 0 stays unarmed as the counter-check: it must get
// neither a take name nor the RAM flag.
TEST_F(RecordWindowTest, TheChannelAndStorageButtonsSetTheRecordTracks)
{
    SampleInfo* armed = built->Track(1);
    // Armed before the window opens, because opening is what writes the take name into the armed
    // tracks.
    armed->si_Flags |= SI_TRACK_ARMED;
    armed->si_Channels = 2;
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), 1014);
    CRecordPako* window = GetRecordPako();
    PumpWindowMessages();
    EXPECT_STREQ(armed->si_TakeFileName, GetRecordTakeSettings().ppiRecordName);
    EXPECT_STREQ(built->Track(0)->si_TakeFileName, "");
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_MONO, BN_CLICKED));
    EXPECT_EQ(armed->si_RecordChannelMode, SI_RECORD_MONO);
    // The track mode is read back as 0 for mono and 2 for stereo, as the last check of this test
    // shows.
    EXPECT_EQ(RecordTrackChannelMode(built->vip), 0);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_RAM, BN_CLICKED));
    EXPECT_NE(armed->si_Flags & SI_TRACK_RECORD_RAM, 0u);
    EXPECT_EQ(built->Track(0)->si_Flags & SI_TRACK_RECORD_RAM, 0u);
    // Disk and RAM exclude each other: choosing disk clears the RAM flag set above.
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_DISK, BN_CLICKED));
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_STEREO, BN_CLICKED));
    EXPECT_EQ(armed->si_Flags & SI_TRACK_RECORD_RAM, 0u);
    EXPECT_EQ(RecordTrackChannelMode(built->vip), 2);
}

// Follows one take through the window's display: the range is dragged with the mouse, the view
// zoomed, and the range cut from the samples, from the placed object and from the exported file.
TEST_F(RecordWindowTest, TheTakeIsShownItsRangeDraggedZoomedAndCutWithItsObject)
{
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), 1014);
    CRecordPako* window = GetRecordPako();
    PumpWindowMessages();
    EXPECT_TRUE(Key('N'));
    Feed(8);
    EXPECT_TRUE(Key('S'));
    ProjektInfo* take = GetRecordUnit(0)->targetProject[0];
    ASSERT_NE(take, nullptr);
    ASSERT_EQ(window->displayProject, take);
    // A stop marks the whole take, so the drag below has to replace an existing range.
    EXPECT_EQ(take->RangeInfo.ri_Left, 0);
    EXPECT_EQ(take->RangeInfo.ri_Right, 8192);
    EXPECT_EQ(window->takeView.start, 0);
    EXPECT_EQ(window->takeView.end, 8192);

    // A new range from a quarter to half of the take, then its end dragged on.
    RECT area;
    ASSERT_TRUE(window->TakeArea(&area));
    // Mouse positions are worked out from the view, so the test holds for other window sizes.
    const int quarter = window->takeView.XOf(area, 2048), half = window->takeView.XOf(area, 4096);
    const int y = (area.top + area.bottom) / 2;
    window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(quarter, y));
    window->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(half, y));
    window->SendMessage(WM_LBUTTONUP, 0, At(half, y));
    // The expected edge is read back from the pixel. A pixel column can stand for several frames,
    // so 2048 turned into a column and back may come out as a nearby frame.
    const int32_t left = window->takeView.FrameAt(area, quarter);
    EXPECT_EQ(take->RangeInfo.ri_Left, left);
    EXPECT_EQ(take->RangeInfo.ri_Right, window->takeView.FrameAt(area, half));
    const int threeQuarters = window->takeView.XOf(area, 6144);
    // One pixel beside the edge still counts as the edge. The press therefore moves the right end
    // and keeps the left one, where a press elsewhere would begin a new range.
    window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(half + 1, y)); // grabs the end
    window->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(threeQuarters, y));
    window->SendMessage(WM_LBUTTONUP, 0, At(threeQuarters, y));
    const int32_t right = window->takeView.FrameAt(area, threeQuarters);
    EXPECT_EQ(take->RangeInfo.ri_Left, left);
    EXPECT_EQ(take->RangeInfo.ri_Right, right);
    Screenshot(window->m_hWnd, "record-window-take");

    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_ZOOM_IN, BN_CLICKED));
    // Zooming in halves the view, 8192 to 4096 frames, and keeps the left edge of the range in
    // sight.
    EXPECT_EQ(window->takeView.end - window->takeView.start, 4096);
    EXPECT_LE(window->takeView.start, left);
    EXPECT_GT(window->takeView.end, left);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_ZOOM_OUT, BN_CLICKED));
    // Zooming out doubles it again, back to exactly the whole take.
    EXPECT_EQ(window->takeView.start, 0);
    EXPECT_EQ(window->takeView.end, 8192);

    // The cut range goes; the take's object plays what is left, and the
    // take is offered as a wave file.
    const std::vector<int32_t> before = Values(take);
    ChosenFile::path = work + "/cut.wav";
    GetRequesterServices().AskFileName = &ChosenFile::Ask;
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_CUT, BN_CLICKED));
    GetRequesterServices().AskFileName = nullptr;
    // With the edges near 2048 and 6144, about 4096 of the 8192 frames remain.
    const int32_t size = 8192 - (right - left);
    EXPECT_EQ(take->pi_Size, size);
    // Two values a frame: a left edge at frame 2048 would keep the first 4096 values, and the rest
    // is taken from value 2 * right onwards.
    std::vector<int32_t> expected(before.begin(), before.begin() + 2 * left);
    expected.insert(expected.end(), before.begin() + 2 * right, before.end());
    EXPECT_EQ(Values(take), expected);
    ASSERT_NE(window->takeObject, nullptr);
    // The object must shrink along with the take, in its sample range as well as in its length on
    // the track, or it would play past the end.
    EXPECT_EQ(window->takeObject->ple_StartSample, 0);
    EXPECT_EQ(window->takeObject->ple_EndSample, size);
    EXPECT_EQ(window->takeObject->ple_EndZeit - window->takeObject->ple_StartZeit, size);
    EXPECT_EQ(window->takeView.end, size);
    // soxi counts samples per channel, so its number compares directly with frames.
    const tev::test::CommandResult frames = tev::test::RunCommand({"soxi", "-s", ChosenFile::path});
    EXPECT_EQ(frames.exitCode, 0) << frames.output;
    EXPECT_EQ(std::atoi(frames.output.c_str()), size);
    // Exporting also makes the chosen file's folder, with a closing slash, the export directory.
    EXPECT_EQ(std::string(SampleBase->ssb_ExportDirectory), work + "/");
}

// OK takes away the part the user marked; the whole take, as every stop
// marks it, stays.
TEST_F(RecordWindowTest, OkCutsAMarkedPartOfTheTakeButNeverTheWholeTake)
{
    // Without a mark of its own the range is still the whole take left by the stop, and OK must
    // not read that as a request to cut everything.
    for (const bool part : {false, true}) {
        SCOPED_TRACE(part ? "a part marked" : "the whole take marked");
        ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), 1014);
        CRecordPako* window = GetRecordPako();
        PumpWindowMessages();
        EXPECT_TRUE(Key('N'));
        Feed(8);
        EXPECT_TRUE(Key('S'));
        ProjektInfo* take = window->displayProject;
        ASSERT_NE(take, nullptr);
        ASSERT_EQ(take->pi_Size, 8192);
        // Fetched before OK, because the window that holds the pointer is gone afterwards, while
        // the object stays in the arrangement.
        PlayListEntry* object = window->takeObject;
        ASSERT_NE(object, nullptr);
        if (part) {
            take->RangeInfo.ri_Left = 2048;
            take->RangeInfo.ri_Right = 4096;
        }
        window->SendMessage(WM_COMMAND, IDOK);
        PumpWindowMessages();
        EXPECT_EQ(GetRecordPako(), nullptr);
        // The marked part is 4096 - 2048 = 2048 frames long, which leaves 6144.
        const int32_t size = part ? 8192 - 2048 : 8192;
        EXPECT_EQ(take->pi_Size, size);
        EXPECT_EQ(object->ple_EndSample - object->ple_StartSample, size);
    }
}

TEST_F(RecordWindowTest, TheDeviceMenuPicksADeviceAndTheCapsDialogShowsTheFirst)
{
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), 1014);
    CRecordPako* window = GetRecordPako();
    PumpWindowMessages();
    auto* combo = static_cast<CComboBox*>(window->GetDlgItem(IDC_REC_DEVICE));
    combo->AddString("Second input");
    window->SetActiveWindow();
    // The keys are queued before the menu opens, since the command below doesn't return until the
    // menu has closed. The first Down reaches entry 0, the second entry 1, and Return picks it.
    for (UINT vk : {VK_DOWN, VK_DOWN, VK_RETURN}) {
        InjectKey(vk, true);
        InjectKey(vk, false);
    }
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_DEVICE_MENU, BN_CLICKED));
    PumpWindowMessages();
    EXPECT_EQ(window->recordDevice, 1);
    EXPECT_EQ(combo->GetCurSel(), 1);

    // Back to the virtual input: the second entry is just a line added to the list, with no device
    // behind it.
    window->recordDevice = 0;
    std::string name;
    std::vector<UINT> checked;
    // The dialog is modal, so its steps are set up beforehand and run while the command that opens
    // it is still being handled.
    tev::test::DialogSteps steps("Caratteristiche del dispositivo", {[&](HWND dialog) {
                                     char text[64] = {};
                                     GetDlgItemText(dialog, IDC_CAPS_NAME, text, sizeof text);
                                     name = text;
                                     for (int bit = 0; bit < 12; ++bit)
                                         if (IsDlgButtonChecked(dialog, WaveInCapsBox(bit)))
                                             checked.push_back(WaveInCapsBox(bit));
                                     Screenshot(dialog, "wave-in-caps");
                                     // Posted, so that this step has returned before the dialog
                                     // starts to close.
                                     PostMessage(dialog, WM_COMMAND, IDOK, 0);
                                 }});
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_DEVICE_CAPS, BN_CLICKED));
    EXPECT_EQ(steps.opened, 1);
    EXPECT_EQ(name, "Virtual input");
    // All twelve format bits are set. The boxes are listed in bit order and their ids are not
    // consecutive, which is why the loop asks WaveInCapsBox for each.
    EXPECT_EQ(checked, (std::vector<UINT>{209, 210, 211, 212, 213, 214, 215, 216, 232, 233, 219, 220}));
}

// One choice has to reach four places: the capture folder, the take name, the armed track and the
// path shown in the window.
TEST_F(RecordWindowTest, AChosenTakeFileMovesTheCaptureFolderAndNamesTheRecordTrack)
{
    SampleInfo* armed = built->Track(0);
    armed->si_Flags |= SI_TRACK_ARMED;
    const std::string folder = work + "/voices";
    std::filesystem::create_directories(folder);
    // The extension is in capitals because the take's wave file is looked for as .WAV, although
    // the requester returns .wav. Its existence is what brings up the overwrite question.
    std::ofstream(folder + "/Voice.WAV") << "x"; // the take's file
    ChosenFile::path = folder + "/Voice.wav";
    ChosenFile::asked = 0;
    GetRequesterServices().AskFileName = &ChosenFile::Ask;
    GetRequesterServices().AskTwoButtons = &ChosenFile::Overwrite;
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), 1014);
    CRecordPako* window = GetRecordPako();
    PumpWindowMessages();
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_DISK, BN_CLICKED));
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_CHOOSE_TAKE, BN_CLICKED));
    GetRequesterServices().AskFileName = nullptr;
    GetRequesterServices().AskTwoButtons = nullptr;
    EXPECT_EQ(ChosenFile::asked, 1);
    EXPECT_TRUE(window->overwriteConfirmed);
    EXPECT_EQ(std::string(SampleBase->ssb_CaptureDirectory), folder + "/");
    // The record name is that of the project file, so the chosen wave extension is replaced by
    // .HDP.
    EXPECT_STREQ(GetRecordTakeSettings().ppiRecordName, "Voice.HDP");
    EXPECT_STREQ(armed->si_TakeFileName, "Voice.HDP");
    CString shown;
    window->GetDlgItemText(IDC_REC_TAKE_PATH, shown);
    EXPECT_EQ(std::string(shown.GetString()), folder + "/Voice.WAV");
}

// The question on a changed record mode, answered as the test says.
struct ModeQuestion {
    static inline std::vector<std::tuple<std::string, UINT, UINT>> asked;
    // 1 chooses a new file, 2 cancels.
    static inline int answer = 2;
    static int Ask(const char* text, UINT first, UINT second)
    {
        asked.emplace_back(text, first, second);
        return answer;
    }
};

// Goes through the checks a recording passes before it may write into an existing project, from
// the lock to the comparison of modes. A result of 0 stops the recording and 1 lets it go on.
TEST_F(RecordWindowTest, AnExistingTargetMustBeEditableAndRecordInTheWindowsMode)
{
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), 1014);
    CRecordPako* window = GetRecordPako();
    PumpWindowMessages();
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    // The target is a stereo wave file on disk; each case below differs from these bits in its own
    // way.
    params.nsp_MediaFlags = MF_FILE | MF_WAVEFILE | MF_STEREO;
    params.nsp_Bits = 16;
    params.npp_Name = "voice.HDP";
    params.npp_Folder = work.c_str();
    ProjektInfo* voice = CreateProjekt(&params, 0);
    ASSERT_NE(voice, nullptr);
    RecordUnit* unit = GetRecordUnit(0);
    // The unit is given its target by hand, as its only enabled one, so the checks run without a
    // recording.
    unit->targetCount = 1;
    unit->targetEnabled[0] = true;
    unit->targetProject[0] = voice;
    GetRequesterServices().AskTwoButtons = &ModeQuestion::Ask;
    ModeQuestion::asked.clear();
    ModeQuestion::answer = 2;
    auto boxes = [&] {
        std::vector<std::string> texts;
        for (const UiEvent& e : sink.Events(UiEventKind::Box))
            texts.push_back(e.text);
        // Cleared on reading, so each check sees just the boxes shown since the last one.
        sink.Clear();
        return texts;
    };
    sink.Clear();

    EXPECT_FALSE(CheckProjektEditable(nullptr));
    // A locked project is refused before anything else is asked.
    unit->flags = RECORD_MODE_RAM | RECORD_MODE_STEREO;
    voice->pi_Flags |= PI_FLAG_LOCKED;
    // The unit is in RAM mode, which would raise the mode question too. That none was asked proves
    // the lock is checked first.
    EXPECT_EQ(PrepareRecordTargets(unit, voice), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{LoadResString(1584)});
    EXPECT_TRUE(ModeQuestion::asked.empty());

    // RAM into a hard-disk file asks for a new file; cancelled, nothing records.
    voice->pi_Flags &= ~PI_FLAG_LOCKED;
    EXPECT_EQ(PrepareRecordTargets(unit, voice), 0);
    ASSERT_EQ(ModeQuestion::asked.size(), 1u);
    EXPECT_EQ(ModeQuestion::asked[0], std::make_tuple(std::string("voice.HDP"), 1619u, 1583u));
    // A refused target must not be left marked as being recorded into.
    EXPECT_FALSE(voice->pi_Flags & PI_FLAG_RECORD_TARGET);

    // A mono recording into the stereo file: the new file is chosen.
    ChosenFile::path = work + "/capture/Other.wav";
    GetRequesterServices().AskFileName = &ChosenFile::Ask;
    ModeQuestion::answer = 1;
    // Still 0 although a new file was chosen: the answer changes the record name for the next
    // attempt, and this one doesn't go on.
    EXPECT_EQ(window->ReportRecordModeChange(voice, MF_FILE | MF_WAVEFILE | MF_MONO), 0);
    EXPECT_EQ(ModeQuestion::asked.size(), 2u);
    EXPECT_STREQ(GetRecordTakeSettings().ppiRecordName, "Other.HDP");
    GetRequesterServices().AskFileName = nullptr;

    // Only the wave-file bit changed: a warning that lets it go on; any other bit is unknown.
    sink.Clear();
    // The mono or stereo and file bits agree here, so only the wave-file bit differs.
    EXPECT_EQ(window->ReportRecordModeChange(voice, MF_FILE | MF_STEREO), 1);
    EXPECT_EQ(window->ReportRecordModeChange(voice, MF_FILE | MF_WAVEFILE | MF_STEREO | MF_MIDI), 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Warnung Modus geändert, anderes Wave", "Modus geändert, unbekannt"}));
    // These two cases show a box and put no question, so the count stays at 2.
    EXPECT_EQ(ModeQuestion::asked.size(), 2u);

    // The mono-track bit may differ: the hard-disk stereo recording takes the file.
    unit->flags = RECORD_MODE_DISK | RECORD_MODE_STEREO | RECORD_MODE_MONO_TRACK;
    EXPECT_EQ(PrepareRecordTargets(unit, voice), 1);
    EXPECT_TRUE(voice->pi_Flags & PI_FLAG_RECORD_TARGET);
    GetRequesterServices().AskTwoButtons = nullptr;
    // The mark and the unit's pointer go before the project is deleted, so the unit isn't left
    // pointing at freed memory.
    ClearRecordTargetFlags();
    unit->targetProject[0] = nullptr;
    DeleteProjekt(voice);
}

// The wave file of a take as soxi reads it: its sample count, or -1.
long SoxiSamples(const std::string& path)
{
    const tev::test::CommandResult r = tev::test::RunCommand({"soxi", "-s", path});
    return r.exitCode == 0 ? std::atol(r.output.c_str()) : -1;
}

// A window of its own that the record window reports to, as the catalogue
// is when it records sound.
TEST_F(RecordWindowTest, WhenOkReportsTheRecordingItsWaveFileIsWhole)
{
    // Stands in for the window that opened the recording; it only has to own a message queue
    // entry.
    HWND parentWindow = CreateWindowEx(0, tev::test::PlainWindowClass(), "listener", WS_POPUP, 0, 0, 200, 200, nullptr,
                                       nullptr, nullptr, nullptr);
    CWnd* parent = CWnd::FromHandle(parentWindow);
    ProjektInfo* recording = CreateProjektForFile("AudioCapture", nullptr);
    ASSERT_NE(recording, nullptr);
    recording->pi_Periods = 44100;
    ASSERT_EQ(OpenRecordDialog(recording, parent, nullptr, 0), 1014);
    CRecordPako* window = GetRecordPako();
    PumpWindowMessages();
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_DISK, BN_CLICKED));
    EXPECT_TRUE(Key('N'));
    Feed(8);
    EXPECT_TRUE(Key('S'));
    window->SendMessage(WM_COMMAND, IDOK);
    // No pump after OK here, unlike in the other tests: it would dispatch the posted report before
    // PeekMessage could find it.
    EXPECT_EQ(GetRecordPako(), nullptr);
    MSG finished{};
    ASSERT_TRUE(PeekMessage(&finished, parentWindow, kRecordingFinishedMessage, kRecordingFinishedMessage, PM_REMOVE));
    // The report carries the project pointer in wParam.
    EXPECT_EQ(reinterpret_cast<ProjektInfo*>(finished.wParam), recording);
    PlayListEntry* object = nullptr;
    // The object may be on a later track, so the search goes on until one has an object or
    // GetProjektTrackAt returns null past the last.
    for (int32_t t = 0; !object && GetProjektTrackAt(recording, t); ++t)
        object = FirstEntry<PlayListEntry>(&GetProjektTrackAt(recording, t)->si_PlayListEntryList);
    ASSERT_TRUE(object && object->ple_SI && object->ple_SI->si_Extension);
    const std::string file = object->ple_SI->si_Extension->fsi_Name;
    // By the time of the report the file must state all 8192 frames in its header, so a listener
    // can open it at once.
    EXPECT_EQ(SoxiSamples(file), 8 * 1024) << file;
    DestroyWindow(parentWindow);
}

// A threshold is 32767 * 10^(dB / 20), rounded: -10 dB gives 10361.8 and so 10362, -70 dB gives
// 10.4 and so 10. Segment 0 lies at silence, and the last two sit just below and at full scale.
TEST(RecordLevelBars, SegmentThresholdsFollowTheDecibelSteps)
{
    EXPECT_EQ(LevelSegmentThreshold(0), 0);
    EXPECT_EQ(LevelSegmentThreshold(1), 10);     // -70 dB
    EXPECT_EQ(LevelSegmentThreshold(12), 10362); // -10 dB
    EXPECT_EQ(LevelSegmentThreshold(17), 27570); // -1.5 dB
    EXPECT_EQ(LevelSegmentThreshold(18), 32760);
    EXPECT_EQ(LevelSegmentThreshold(19), 32767);
}

} // namespace
