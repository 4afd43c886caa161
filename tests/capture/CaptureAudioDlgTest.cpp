// The audio recording dialog on the offscreen screen, recording a tone from
// the virtual input into a movie: the qualities the device offers with the
// format text, the record command reaching it, the recorded file read back
// by sox and numpy, mono and normalising, a second record press and the
// record key.
#include "capture/CaptureAudioDlg.h"
#include "gui/controls/PeakMeterCtrl.h"

#include "tests/support/ArrangementBuilder.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/RecordWindowReset.h"
#include "tests/support/RequesterFixture.h"
#include "tests/support/WindowScreenshot.h"

#include "audio/RecordUnit.h"
#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "editing/EditingInstall.h"
#include "editing/RecordTakes.h"
#include "platform/media/AudioInput.h"
#include "platform/user/ComboBox.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "shell/ForwardedCommands.h"
#include "shell/RequesterQuestions.h"
#include "tests/support/DarkeningMainWindow.h"
#include "platform/mfc/WinApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The amplitude is about a quarter of the 16-bit full scale of 32767, which leaves normalising
// clear room to raise it. The frequency is what the recorded file is measured against.
constexpr int kToneHz = 1000;
constexpr int kToneAmplitude = 8000;

// Sound runs from the looped tone in the virtual input, through the record buffers that Feed
// dispatches, into the dialog's take and its file. Nothing is recorded and no timer moves on by
// itself: tests push frames with Feed and time with CaptureAudioDlgAdvance, which keeps lengths
// and fades exact.
class CaptureAudioDlgTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        skin = std::make_unique<InstalledSkin>(dir.Path());
        InstallEditingServices();
        InstallAudioRecordDialog();
        UseManualUserClock(1000);
        // A second of a stereo tone, looped: left and right alike.
        std::vector<uint8_t> frames(4 * 44100);
        // Each frame is 4 bytes, a 16-bit sample for the left and the same for the right. At i =
        // 11 the sine is almost at its top and v is 8000. The second holds 1000 whole cycles, so
        // the loop joins without a jump that would disturb the measured frequency.
        for (size_t i = 0; i < 44100; ++i) {
            const auto v = static_cast<int16_t>(
                std::lround(kToneAmplitude * std::sin(2 * M_PI * kToneHz * double(i) / 44100)));
            std::memcpy(&frames[4 * i], &v, 2);
            std::memcpy(&frames[4 * i + 2], &v, 2);
        }
        input.SetSource(frames, true);
        UseVirtualAudioInput(&input);
        folder = std::filesystem::path(work) / "recordings";
        std::filesystem::create_directories(folder);
        std::snprintf(SampleBase->ssb_PlayListDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
        // The buffer size matches the step that Feed takes, so one full step fills one buffer.
        SampleBase->sb_RecordBuffer = 1024;
        SampleBase->sb_RecordBufferNumber = 4;
        built = std::make_unique<ArrangementBuilder>(2);
        // These settings are shared between tests. Resetting them keeps the take name of an
        // earlier test out of this one.
        GetRecordTakeSettings() = RecordTakeSettings{};
    }
    void TearDown() override
    {
        // The record window goes first, while the movie it records into and the services it uses
        // still exist.
        ResetRecordWindowState();
        built.reset();
        RemoveAudioRecordDialog();
        RemoveEditingServices();
        UseRealUserClock();
        skin.reset();
        LoaderTest::TearDown();
    }
    // The dialog the recording command opens for the movie.
    CCaptureAudioDlg* Open()
    {
        OpenAudioRecording(built->vip);
        PumpWindowMessages();
        // The cast gives null both when no record window opened and when it is of another type.
        // EXPECT is used because ASSERT cannot leave a function that returns a value, so callers
        // have to check the pointer themselves.
        auto* dialog = dynamic_cast<CCaptureAudioDlg*>(GetRecordPako());
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    void Click(CWnd* dialog, int id)
    {
        // The control must exist in the dialog, since its handle is sent along. The pump
        // afterwards handles whatever the click posted.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                            reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->GetSafeHwnd()));
        PumpWindowMessages();
    }
    void Feed(size_t frames)
    {
        // The last step may be short: 44100 frames are 43 steps of 1024 and one of 68. Buffers are
        // dispatched after each step because only four are set up, and a long feed would otherwise
        // run past them.
        for (size_t done = 0; done < frames; done += 1024) {
            input.Step(std::min<size_t>(1024, frames - done));
            DispatchRecordBuffers(0);
        }
    }
    std::vector<std::string> Qualities(CWnd* dialog)
    {
        std::vector<std::string> texts;
        auto* combo = static_cast<CComboBox*>(dialog->GetDlgItem(1198));
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            texts.push_back(text.GetString());
        }
        return texts;
    }
    std::string Text(CWnd* dialog, int id)
    {
        CString text;
        dialog->GetDlgItemText(id, text);
        return text.GetString();
    }
    std::string Measure(const std::vector<std::string>& argv)
    {
        const tev::test::CommandResult r = tev::test::RunCommand(argv);
        // A failed command is reported but its output is still returned. The output keeps its line
        // end, which is why the comparisons carry "\n".
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }

    std::unique_ptr<InstalledSkin> skin;
    CVirtualAudioInput input;
    std::filesystem::path folder;
    std::unique_ptr<ArrangementBuilder> built;
};

TEST(CaptureAudioFormat, TheDataRateIsAlwaysThatOfStereo)
{
    // Mono is named in the text, yet the rate is still worked out with 4 bytes a frame: 44100 * 4
    // / 1024 is 172.3. For 22050 it is 86.1. A rate of 0 gives an empty text.
    EXPECT_EQ(CaptureAudioFormatText(44100, true), "44.1 kHz, Mono,  172.3kByte/s");
    EXPECT_EQ(CaptureAudioFormatText(22050, false), "22.1 kHz, Stereo,  86.1kByte/s");
    EXPECT_EQ(CaptureAudioFormatText(0, false), "");
}

TEST_F(CaptureAudioDlgTest, TheDeviceOffersItsQualitiesWithAudioCdChosen)
{
    const struct {
        uint32_t formats;
        std::vector<std::string> offered;
    } cases[] = {
        {0x0, {"Audio CD", "DAT"}},
        {0x8, {"Sintonizzatore AM", "Audio CD", "DAT"}},
        {0x80, {"FM Radio", "Audio CD", "DAT"}},
        {0xFFF, {"Sintonizzatore AM", "FM Radio", "Audio CD", "DAT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formats);
        // The formats are set before the dialog opens, and each pass closes its dialog again, so
        // every list is built for the formats of its own case. Bit 0x8 brings the AM entry and
        // 0x80 the FM one, while Audio CD and DAT are offered even with no bit set.
        input.SetFormats(c.formats);
        CCaptureAudioDlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Qualities(dialog), c.offered);
        auto* quality = static_cast<CComboBox*>(dialog->GetDlgItem(1198));
        CString chosen;
        quality->GetLBText(quality->GetCurSel(), chosen);
        EXPECT_STREQ(chosen.GetString(), "Audio CD");
        EXPECT_EQ(dialog->SampleRate(), 44100);
        EXPECT_EQ(Text(dialog, 987), "44.1 kHz, Stereo,  172.3kByte/s");
        EXPECT_EQ(dialog->DeviceName(), "Virtual input");
        CloseRecordWindowFor(nullptr);
        PumpWindowMessages();
    }
    // Another quality sets the base's rate; "Resetta" goes back to Audio CD.
    CCaptureAudioDlg* dialog = Open();
    dialog->ShowWindow(SW_HIDE);
    dialog->ShowWindow(SW_SHOW);
    EXPECT_EQ(static_cast<CComboBox*>(dialog->GetDlgItem(813))->GetCount(), 1) << "the list is made anew";
    auto* quality = static_cast<CComboBox*>(dialog->GetDlgItem(1198));
    // The index relies on the last case above, 0xFFF, which still applies: AM is 0, FM 1, Audio CD
    // 2 and DAT 3. That is also why the reset ends at index 2. SetCurSel sends no notification, so
    // CBN_SELCHANGE is sent by hand.
    quality->SetCurSel(1); // "FM Radio"
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1198, CBN_SELCHANGE), reinterpret_cast<LPARAM>(quality->m_hWnd));
    EXPECT_EQ(dialog->rate, 22050);
    EXPECT_EQ(Text(dialog, 987), "22.1 kHz, Stereo,  86.1kByte/s");
    Click(dialog, 1015);
    EXPECT_EQ(dialog->rate, 44100);
    EXPECT_EQ(quality->GetCurSel(), 2);
}

TEST_F(CaptureAudioDlgTest, TenSecondsOfTheInputAreRecordedUnderTheTypedName)
{
    CCaptureAudioDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->SetRecordFolder(folder.c_str()));
    // The refused folder must leave the earlier one in force, as the file is later looked for in
    // folder.
    EXPECT_FALSE(dialog->SetRecordFolder((folder / "missing").c_str()));
    // The field shows the take the window made for the movie.
    EXPECT_EQ(Text(dialog, 1197),
              std::filesystem::path(GetRecordTakeSettings().ppiRecordName).replace_extension(".WAV").string());
    EXPECT_NE(Text(dialog, 1197), "NEW1.WAV");
    dialog->SetDlgItemText(1197, "Interview");
    // Checks both sides at once: the controls in the list are enabled while nothing records, and
    // the stop button 32769 is enabled exactly when they are not.
    const auto idle = [&](bool expected) {
        for (int id : {813, 1198, 1013, 1197, 874, int(IDOK)})
            EXPECT_EQ(dialog->GetDlgItem(id)->IsWindowEnabled() != 0, expected) << id;
        EXPECT_EQ(dialog->GetDlgItem(32769)->IsWindowEnabled() != 0, !expected);
    };
    idle(true);
    Click(dialog, 1013);
    ASSERT_TRUE(GetRecordingState().recording);
    idle(false);
    // Ten seconds in whole buffers of 1024 frames.
    Feed(215 * 1024);
    // A second press starts nothing: the take goes on where it was, and
    // the button, which the press let go, shows the recording again.
    dialog->CheckDlgButton(1013, BST_UNCHECKED);
    Click(dialog, 1013);
    EXPECT_TRUE(GetRecordingState().recording);
    EXPECT_EQ(dialog->IsDlgButtonChecked(1013), BST_CHECKED);
    // With the 215 buffers before the second press this makes 431, or 441344 frames, just over ten
    // seconds. The sample count read back below would come out smaller if that press had begun the
    // take anew.
    Feed(216 * 1024);
    auto* left = dynamic_cast<CZQ_PeakMeterCtrl*>(dialog->GetDlgItem(1200));
    auto* right = dynamic_cast<CZQ_PeakMeterCtrl*>(dialog->GetDlgItem(1201));
    ASSERT_TRUE(left && right);
    // The level has to be read before the stop, which sets both meters back to 0.
    EXPECT_GT(left->GetLevel(0), 0.0f) << "the input's level while recording";
    Click(dialog, 32769);
    ASSERT_FALSE(GetRecordingState().recording);
    idle(true);
    EXPECT_EQ(Text(dialog, 1197), "Interview.WAV");
    EXPECT_EQ(left->GetLevel(0), 0.0f) << "the bars drop when the recording stops";
    EXPECT_EQ(right->GetLevel(0), 0.0f);

    const std::string wave = (folder / "Interview.WAV").string();
    ASSERT_TRUE(std::filesystem::exists(wave));
    EXPECT_EQ(Measure({"soxi", "-r", wave}), "44100\n");
    EXPECT_EQ(Measure({"soxi", "-c", wave}), "2\n");
    EXPECT_EQ(Measure({"soxi", "-s", wave}), std::to_string(431 * 1024) + "\n");
    const auto tone = tev::test::RunPythonScript("support/tone_frequency.py", {wave, "1", "9"});
    ASSERT_EQ(tone.exitCode, 0) << tone.output;
    double frequency = 0;
    std::istringstream(tone.output) >> frequency;
    EXPECT_NEAR(frequency, kToneHz, 1.0);
    ASSERT_NE(dialog->takeObject, nullptr);
    EXPECT_NE(dialog->takeObject->ple_Flags & PLE_REDRAW, 0u);
    // The next take gets a name of its own; the format stays as the dialog
    // words it.
    Click(dialog, 1013);
    EXPECT_EQ(Text(dialog, 987), "44.1 kHz, Stereo,  172.3kByte/s");
    // The field still held "Interview.WAV", which now exists in the folder. The new press puts a
    // number before the extension, so the finished take is not written over.
    EXPECT_EQ(Text(dialog, 1197), "Interview1000.WAV");
    Click(dialog, 32769);
}

TEST_F(CaptureAudioDlgTest, TheAdvancedOptionsRecordMonoAndNormaliseTheTake)
{
    CCaptureAudioDlg* dialog = Open();
    ASSERT_TRUE(dialog->SetRecordFolder(folder.c_str()));
    // This sets the box without telling the dialog. The click that follows sends the command on
    // which the dialog reads it, so the order matters.
    dialog->CheckDlgButton(449, BST_CHECKED);
    Click(dialog, 449);
    EXPECT_TRUE(dialog->Normalize());
    dialog->SetMono(true); // as the advanced dialog hands it back
    // An empty name field keeps the take's name; the record key records
    // as the record button does.
    const std::string take = Text(dialog, 1197);
    dialog->SetDlgItemText(1197, "");
    MSG key{};
    key.message = WM_KEYDOWN;
    // The virtual key code of a letter is its capital letter, so 'N' stands for the key itself.
    key.wParam = 'N';
    ASSERT_TRUE(HandleRecordHotkey(&key));
    PumpWindowMessages();
    ASSERT_TRUE(GetRecordingState().recording);
    Feed(44100);
    Click(dialog, 32769);
    const std::string wave = (folder / take).string();
    ASSERT_TRUE(std::filesystem::exists(wave)) << wave;
    EXPECT_EQ(Measure({"soxi", "-c", wave}), "1\n");
    // The samples are widened before abs, since -32768 has no positive counterpart in 16 bits and
    // would stay negative.
    const auto peak = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), "-c",
         "import sys, wave, numpy as np; w = wave.open(sys.argv[1]); "
         "print(np.abs(np.frombuffer(w.readframes(w.getnframes()), '<i2').astype(int)).max())",
         wave});
    ASSERT_EQ(peak.exitCode, 0) << peak.output;
    // From 8000 this needs a gain of at least 4.06, so a take that was left as recorded cannot
    // pass.
    EXPECT_GE(std::stoi(peak.output), 32500) << "recorded at " << kToneAmplitude;
}

TEST_F(CaptureAudioDlgTest, ClosingTheAdvancedOptionsSetsTheRecordingToMonoOrStereo)
{
    CCaptureAudioDlg* dialog = Open();
    // Going to mono, back to stereo and to mono again shows that each closing sets the mode anew,
    // whichever it was before: channelMode is 0 for mono and 2 for stereo.
    for (const bool mono : {true, false, true}) {
        // Cancel hands the check states back as OK does.
        tev::test::DialogSteps steps("Impostazioni registrazioni avanzate", {[&](HWND options) {
                                         CheckDlgButton(options, 192, mono ? BST_CHECKED : BST_UNCHECKED);
                                         SendMessage(options, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                                     }});
        Click(dialog, 1016);
        ASSERT_EQ(steps.opened, 1);
        EXPECT_EQ(dialog->Mono(), mono);
        EXPECT_EQ(dialog->channelMode, mono ? 0 : 2) << "mono " << mono;
    }
}

// The dialog as the screen shows it, one word a pixel.
std::vector<uint32_t> CaptureAudioDlgPixels(CWnd* dialog)
{
    PumpWindowMessages();
    RECT r;
    dialog->GetWindowRect(&r);
    const ScreenImage& screen = ComposeScreen();
    std::vector<uint32_t> pixels;
    // The window is clipped to the screen, so parts outside it add no pixels. Pixels are taken row
    // by row, so equal indexes in two pictures mean the same place as long as the window neither
    // moves nor changes size. The mask drops the top byte and leaves the colour.
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, screen.height); ++y)
        for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, screen.width); ++x)
            pixels.push_back(screen.At(x, y) & 0xFFFFFF);
    return pixels;
}

// Moves the clock on in timer steps, letting the fades run.
void CaptureAudioDlgAdvance(unsigned ms)
{
    // Time is rounded up to whole steps: 1500 ms is 50 steps, while 100 ms would become 4 steps
    // and 120 ms.
    for (unsigned done = 0; done < ms; done += 30) {
        AdvanceUserClock(30);
        PumpWindowMessages();
    }
}

TEST_F(CaptureAudioDlgTest, TheDialogIsNotLeftDarkAfterTheQuestionOnTheTake)
{
    CWinApp app("tev4");
    tev::test::DarkeningMainWindow main;
    // The main window is a local of this test, so the pointer is cleared again before the test
    // ends.
    app.m_pMainWnd = &main;
    CCaptureAudioDlg* dialog = Open();
    ASSERT_TRUE(dialog->SetRecordFolder(folder.c_str()));
    // Lets the fades of the opening finish first. A reference picture taken halfway through would
    // make the comparison at the end meaningless.
    CaptureAudioDlgAdvance(1500);
    const std::vector<uint32_t> before = CaptureAudioDlgPixels(dialog);
    ASSERT_FALSE(before.empty());

    // The question stands long enough for the dialog to darken fully.
    tev::test::ScriptedAnswers answers;
    bool darkened = false;
    bool darkCoversDialog = false;
    // Runs while the question stands, the one moment at which the darkening can be seen, and
    // leaves its findings in the two flags for checking later. The sizes are compared as well, so
    // a window that changed size does not pass for a darkened one.
    answers.look = [&](const CReqZQGUI&) {
        CaptureAudioDlgAdvance(1500);
        const std::vector<uint32_t> under = CaptureAudioDlgPixels(dialog);
        darkened = under.size() == before.size() && under != before;
        RECT dialogRect, darkRect;
        dialog->GetWindowRect(&dialogRect);
        ::GetWindowRect(dialog->GetDecorationWindow()->GetSafeHwnd(), &darkRect);
        darkCoversDialog = EqualRect(&dialogRect, &darkRect);
    };
    answers.Queue({tev::test::Press(1)});
    // The answers are a local object, so the earlier ones are put back once the stop has asked its
    // question. The service entry is likewise set only for that time.
    IRequesterAnswers* previous = SetRequesterAnswers(&answers);
    GetRequesterServices().AskThreeButtons = [](const char* text, UINT first, UINT second, UINT third) {
        return AskThreeButtons(text, first, second, third, MB_ICONEXCLAMATION);
    };
    Click(dialog, 1013);
    ASSERT_TRUE(GetRecordingState().recording);
    // A movie on show: the stop asks whether to use the take.
    CWnd view;
    ASSERT_TRUE(
        view.CreateEx(0, tev::test::PlainWindowClass(), "view", WS_CHILD, 0, 0, 10, 10, GetDesktopWindow(), nullptr));
    ProjektInfo* arrangement = dialog->Unit()->arrangement;
    ASSERT_NE(arrangement, nullptr);
    // The view is attached after the recording has started and detached after the stop. The
    // arrangement belongs to the fixture's movie and outlives the local window.
    arrangement->pi_View = &view;
    Feed(44100);
    Click(dialog, 32769);
    GetRequesterServices().AskThreeButtons = nullptr;
    SetRequesterAnswers(previous);
    arrangement->pi_View = nullptr;
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_TRUE(darkened) << "the question darkens the dialog under it";
    EXPECT_TRUE(darkCoversDialog) << "the darkening lies over the whole dialog";

    CaptureAudioDlgAdvance(1500);
    const std::vector<uint32_t> after = CaptureAudioDlgPixels(dialog);
    SaveWindowScreenshot(dialog->GetSafeHwnd(), "audio-record-after-question");
    app.m_pMainWnd = nullptr;
    ASSERT_EQ(after.size(), before.size());
    // Texts may differ now; a darkening left over dims almost every pixel.
    const auto brightness = [](uint32_t p) { return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF); };
    // Brightness is the sum of the three channels, 0 to 765. A pixel of 0x808080 has 384 and
    // counts as dimmed below 354, so slight differences are ignored. Fewer than one pixel in
    // twenty may be dimmed, which leaves room for changed texts but not for a darkening over the
    // whole dialog.
    size_t dimmed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (brightness(after[i]) + 30 < brightness(before[i]))
            ++dimmed;
    EXPECT_LT(dimmed, before.size() / 20) << dimmed << " of " << before.size() << " pixels darker";
}

} // namespace

// The opener hands the dialog a folder and the play-during-recording
// default, as the catalogue's audio recording does; a take lands in the
// folder. Only a dialog with control 8161 takes the default, which then
// switches playing during the recording at each showing.
TEST_F(CaptureAudioDlgTest, TheOpenerHandsTheDialogItsFolderAndPlayDuringDefault)
{
    const std::filesystem::path given = folder / "given";
    std::filesystem::create_directories(given);
    built->Add(0, 0, 25); // a movie with an object keeps playing during the recording
    // Switched on beforehand so that a change would show. The opener is given 0, yet the dialog's
    // field stays at 1 because the default is not taken.
    SetRecordOption(OPTION_PLAY_DURING_RECORD, true);
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, given.c_str(), 0), int(CCaptureAudioDlg::kTemplate));
    PumpWindowMessages();
    auto* dialog = dynamic_cast<CCaptureAudioDlg*>(GetRecordPako());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->RecordFolder(), given.string());
    EXPECT_EQ(dialog->playDuringDefault, 1) << "no control 8161 in this dialog";
    EXPECT_TRUE(RecordOptions() & OPTION_PLAY_DURING_RECORD) << "the default switches nothing without 8161";
    dialog->SetDlgItemText(1197, "Given");
    Click(dialog, 1013);
    ASSERT_TRUE(GetRecordingState().recording);
    Feed(8 * 1024);
    Click(dialog, 32769);
    EXPECT_EQ(Measure({"soxi", "-s", (given / "Given.WAV").string()}), std::to_string(8 * 1024) + "\n");
    // A folder that does not exist is not taken; no folder leaves the one shown.
    EXPECT_EQ(OpenRecordDialog(built->vip, nullptr, (given / "missing").c_str(), -1), int(CCaptureAudioDlg::kTemplate));
    EXPECT_EQ(OpenRecordDialog(built->vip, nullptr, nullptr, -1), int(CCaptureAudioDlg::kTemplate));
    EXPECT_EQ(dialog->RecordFolder(), given.string());
    CloseRecordWindowFor(nullptr);
    PumpWindowMessages();

    // The template comes back even when a check below fails.
    struct PlainTemplate {
        // A copy, not a pointer, because the registration below replaces the entry it came from.
        const DialogTemplate kept = *FindDialogTemplate(CCaptureAudioDlg::kTemplate);
        ~PlainTemplate() { RegisterDialogTemplate(CCaptureAudioDlg::kTemplate, kept); }
    } plain;
    DialogTemplate withDefault = plain.kept;
    DialogItemTemplate control;
    control.className = "Button";
    control.style = WS_CHILD | BS_AUTOCHECKBOX;
    control.id = 8161;
    withDefault.items.push_back(control);
    // The former dialog was closed above, so the next opening builds its window from this template
    // and gets the added control.
    RegisterDialogTemplate(CCaptureAudioDlg::kTemplate, withDefault);
    for (const int mode : {0, 1, 0}) {
        SCOPED_TRACE(mode);
        // Each pass starts from the opposite of what it expects, so the check passes only if the
        // showing switched the option: mode 0 goes from off to on, mode 1 from on to off.
        SetRecordOption(OPTION_PLAY_DURING_RECORD, mode != 0);
        OpenRecordDialog(built->vip, nullptr, nullptr, mode);
        dialog = static_cast<CCaptureAudioDlg*>(GetRecordPako());
        EXPECT_EQ(dialog->playDuringDefault, mode);
        // The window is not closed between passes, so hiding and showing it brings about the
        // showing at which the default is applied.
        dialog->ShowWindow(SW_HIDE);
        dialog->ShowWindow(SW_SHOW);
        EXPECT_EQ((RecordOptions() & OPTION_PLAY_DURING_RECORD) != 0, mode == 0);
    }
    // Its button switches playing during the recording on, and command 312 off.
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        // Each command sets a fixed state and does not toggle. The option and the dialog's own
        // playDuringRecord have to change together.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(on ? 8161 : 312, BN_CLICKED), 0);
        EXPECT_EQ((RecordOptions() & OPTION_PLAY_DURING_RECORD) != 0, on);
        EXPECT_EQ(dialog->playDuringRecord, on);
    }
    CloseRecordWindowFor(nullptr);
}
