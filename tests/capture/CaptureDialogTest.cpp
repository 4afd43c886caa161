// The capture dialog on the offscreen screen with the simulated converter
// on the stepped clocks: its device lists, the preview in its placeholder,
// what it stores in the program ini, the message without a device, and the
// advanced dialog's buttons; and the texts and names it builds.
#include "capture/CaptureAdv.h"
#include "capture/CaptureDeviceLists.h"
#include "capture/CaptureDialogEntry.h"
#include "capture/CaptureDlg.h"
#include "capture/CapturePaths.h"

#include "tests/support/CaptureDevices.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/DvDeck.h"
#include "tests/support/PropertyPageControls.h"
#include "tests/support/RequesterFixture.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowScreenshot.h"

#include "core/HeadlessUiSink.h"
#include "audio/CaptureServices.h"
#include "core/MainFrameServices.h"
#include "model/records/ModelRecords.h"
#include "core/SpecialFolders.h"
#include "listeners/TvRecorderServices.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/DvDeck.h"
#include "platform/dshow/DvInterfaces.h"
#include "platform/dshow/SimulatedCaptureSource.h"
#include "platform/media/AudioInput.h"
#include "platform/user/ComboBox.h"
#include "platform/user/TabControl.h"
#include "platform/user/DateTimePicker.h"
#include "platform/mfc/Frame.h"
#include "platform/user/Compositor.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DirectShowController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

using namespace tev::test;

namespace {

// The suffix depends on three inputs together. The same kind word 0x91 gives "DShow" under the
// video input category and "BDA" under the network tuner category, so the word alone does not
// settle the driver name. A kind word of 0 gives no suffix, not empty brackets.
TEST(CaptureDeviceSuffix, BusAndDriverOfTheKindWord)
{
    const struct {
        DWORD kind;
        // Held as a pointer because the category constants are existing GUID objects; the loop
        // dereferences it for the call.
        const GUID* category;
        bool dv;
        const char* suffix;
    } cases[] = {
        {0x91, &CLSID_VideoInputDeviceCategory, false, " (USB - DShow)"},
        {0x01, &CLSID_VideoInputDeviceCategory, false, " (DShow)"},
        {0x70, &CLSID_VideoInputDeviceCategory, false, " (VGA)"},
        {0x283, &CLSID_VideoInputDeviceCategory, true, " (1394 - DV)"},
        {0x02, &CLSID_VideoInputDeviceCategory, false, " (VfW mapped)"},
        {0x91, &KSCATEGORY_BDA_NETWORK_TUNER, false, " (USB - BDA)"},
        {0x00, &CLSID_VideoInputDeviceCategory, false, ""},
    };
    // The kind is streamed in hex so that a failing row can be found in the table as it is written
    // there.
    for (const auto& c : cases)
        EXPECT_EQ(FormatDeviceSuffix(c.kind, *c.category, c.dv), c.suffix) << std::hex << c.kind;
}

// The level is a 16-bit sample value, shown as 20 times its base-10 logarithm against full scale,
// with the sign ignored and the fraction cut towards zero. 3277 is about -19.999 dB and reads "-19
// dB"; 3276 is about -20.002 dB and reads "-20 dB". This neighbouring pair would tell truncation
// from rounding. Zero has no logarithm and takes the fixed floor of -96, below the -90 of the
// smallest level.
TEST(CapturePeakLevel, WholeDecibelsTruncatedAndTheFloorForSilence)
{
    const std::pair<int, const char*> cases[] = {{32767, "0 dB"},  {16384, "-6 dB"}, {-16384, "-6 dB"},
                                                 {3276, "-20 dB"}, {3277, "-19 dB"}, {1, "-90 dB"},
                                                 {0, "-96 dB"}};
    for (const auto& [level, text] : cases)
        EXPECT_EQ(FormatPeakLevel(level), text) << level;
}

// The steps build on one another: each file written takes the name that the call before it
// returned, so their order must be kept.
TEST(CaptureRecordNames, TitlesAreFreeAgainstTheFilesOfTheFolder)
{
    TempDir dir;
    const std::string holiday = (dir.Path() / "Holiday").string();
    EXPECT_EQ(MakeUniqueCapturePath(holiday, true, true, false), holiday);
    // The title was asked for without an extension, yet this file occupies it. The next free title
    // is the same text with a 1 appended, and the .WAV file below blocks that one in the same way
    // although its extension differs.
    WriteFileText(dir.Path() / "Holiday.ZQV", "");
    EXPECT_EQ(MakeUniqueCapturePath(holiday, true, true, false), holiday + "1");
    WriteFileText(dir.Path() / "Holiday1.WAV", "");
    EXPECT_EQ(MakeUniqueCapturePath(holiday, true, true, false), holiday + "2");
    // The extension stays; the number keeps its width.
    const std::string take = (dir.Path() / "Take009.ZQV").string();
    // With the last argument true the number moves on even though no Take009.ZQV exists in the
    // folder; the next call, with that argument false, returns the same free path unchanged. 009
    // becomes 010, so the leading zero is kept.
    EXPECT_EQ(MakeUniqueCapturePath(take, false, false, true), (dir.Path() / "Take010.ZQV").string());
    EXPECT_EQ(MakeUniqueCapturePath(take, false, true, false), take);
    // A file of exactly the title counts; only the last six digits are the number.
    WriteFileText(dir.Path() / "Clip", "");
    const std::string clip = (dir.Path() / "Clip").string();
    EXPECT_EQ(MakeUniqueCapturePath(clip, false, true, false), clip + "1");
    // The title ends in seven nines. The last six, 999999, count up to 1000000, which needs seven
    // digits, and the text before them, "A9", is kept: "A9" followed by "1000000" is A91000000.
    // The number grows rather than wrapping to zeros.
    EXPECT_EQ(MakeUniqueCapturePath((dir.Path() / "A9999999").string(), false, false, true),
              (dir.Path() / "A91000000").string());
}

// Both kinds of slash turn into '-', and dots at the start are dropped, so ".hidden" loses its
// dot. A title of dots alone would leave nothing and becomes "_", which keeps the result usable as
// a file name. In the long example the leading pair of dots goes and the inner pair shrinks to
// one.
TEST(CaptureRecordNames, ATypedTitleIsOneNameInsideTheFolder)
{
    const std::pair<const char*, const char*> cases[] = {{"Holiday", "Holiday"},
                                                         {"../../etc/passwd", "-.-etc-passwd"},
                                                         {"..", "_"},
                                                         {"a/b\\c", "a-b-c"},
                                                         {".hidden", "hidden"}};
    for (const auto& [typed, title] : cases) {
        EXPECT_EQ(SafeRecordTitle(typed), title) << typed;
        // Checked apart from the exact text, since this is the property that keeps the recording
        // from landing in another folder.
        EXPECT_EQ(SafeRecordTitle(typed).find('/'), std::string::npos);
    }
}

using ScriptedCapture = Scripted<CCaptureDlg>;

// Gives each test a folder, a program ini, a skin, a main frame and an empty set of devices of its
// own. A test adds its devices first and then calls Run, because the dialog looks for devices as
// it opens: with none it closes before the script gets a turn.
class CaptureDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user folders are redirected before the ini and the frame are made, so that what is
        // created afterwards works inside the temporary folder.
        IsolateUserFolders(dir.Path());
        ini = std::make_unique<CProfileProgramIni>((dir.Path() / "tev4.ini").string());
        SetProgramIniAccess(ini.get());
        std::filesystem::create_directories(dir.Path() / "rec");
        // Made with new and given up in TearDown through DestroyWindow, without a delete: an MFC
        // frame window deletes itself once its window is destroyed.
        main = new CFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0));
        s_main = main;
        // The lambda captures nothing and reads the static pointer, so it does not depend on the
        // fixture object. TearDown clears that pointer, after which the service answers null
        // rather than a destroyed frame.
        GetMainFrameServices().GetMainFrame = [] { return s_main; };
    }
    void TearDown() override
    {
        // The frame goes first, while the program ini is still installed. The access is cleared
        // last, before the ini member itself is destroyed with the fixture.
        main->DestroyWindow();
        s_main = nullptr;
        SetProgramIniAccess(nullptr);
    }

    // Runs the capture dialog with the script; one that does not close it ends with IDABORT.
    INT_PTR Run(std::function<void(ScriptedCapture&)> script, bool closes = false, int opener = 33405)
    {
        // The default opener is the number that the analog capture command is run with in the last
        // test; the test of 1394 devices passes 34175 instead.
        ScriptedCapture dialog(CAPTURE_KIND_VIDEO, nullptr, opener, 5);
        // Capturing by reference is sound here because DoModal does not return before the dialog
        // has ended, so the script and the flag outlive their use. A failed ASSERT inside a script
        // returns from that script alone: the EndDialog below still runs, and the test goes on
        // after Run. A script passed with closes set has to end the dialog itself, as with OnOK.
        dialog.script = [&](ScriptedCapture& d) {
            script(d);
            if (!closes)
                d.EndDialog(IDABORT);
        };
        // The result tells how the dialog ended: IDABORT means that the script ran to its end,
        // IDOK that it confirmed, and IDCANCEL that the dialog gave up by itself.
        return dialog.DoModal();
    }
    // Returns the lines in list order, which several tests rely on for the first and last entries.
    // The id has to be that of an existing combo box, as neither the lookup nor the cast is
    // checked.
    static std::vector<std::string> ListTexts(CWnd& dialog, int id)
    {
        std::vector<std::string> texts;
        CComboBox* list = static_cast<CComboBox*>(dialog.GetDlgItem(id));
        for (int i = 0; i < int(list->SendMessage(CB_GETCOUNT)); ++i) {
            CString text;
            list->GetLBText(i, text);
            texts.push_back(text.GetString());
        }
        return texts;
    }
    std::map<std::string, std::string> Section(const std::string& name)
    {
        // The file is read by a separate script and not through CProfileProgramIni, so the checks
        // see what really reached the disk. They would not notice a value that the ini object
        // merely remembers.
        const auto read = RunPythonScript("monitor/read_ini_section.py", {(dir.Path() / "tev4.ini").string(), name});
        std::map<std::string, std::string> values;
        std::istringstream lines(read.output);
        for (std::string line; std::getline(lines, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        return values;
    }
    // The frame number the preview shows in the placeholder's rectangle.
    static uint32_t ShownFrame(CCaptureDlg& dialog)
    {
        // The preview rectangle comes in the dialog's client coordinates and is moved to screen
        // coordinates, because the composed picture covers the whole screen.
        RECT preview{};
        dialog.GetPreviewRect(&preview);
        dialog.ClientToScreen(&preview);
        // Pending messages are handled before composing; otherwise the picture could still hold
        // the frame before the latest one.
        PumpWindowMessages();
        const ScreenImage& screen = ComposeScreen();
        const int width = preview.right - preview.left, height = preview.bottom - preview.top;
        // Three bytes a pixel with no padding at the row ends, matching the stride of width * 3
        // passed below. In a preview 320 wide, pixel (2, 1) starts at byte (320 + 2) * 3 = 966.
        std::vector<BYTE> rgb(size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = screen.ColorAt(preview.left + x, preview.top + y);
                BYTE* p = rgb.data() + (size_t(y) * width + x) * 3;
                p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
            }
        // The number is read back from the pixels themselves, so a test that compares it proves
        // what is visible on the screen, not what a counter in the controller claims.
        return CSimulatedCaptureSource::ReadFrameNumber(rgb.data(), width, height, width * 3);
    }

    // Static so that a lambda without captures can reach it; it is set in SetUp and cleared in
    // TearDown for each test.
    inline static CFrameWnd* s_main = nullptr;
    // The order of these members matters, as they are destroyed in reverse. This one is made first
    // and goes last, after the objects that the tests and the services use.
    KeptServiceTables kept;
    TempDir dir;
    // Built from the folder's path, so it has to be declared after the folder.
    InstalledSkin skin{dir.Path()};
    std::unique_ptr<CProfileProgramIni> ini;
    HeadlessUiSink sink;
    // Holds a reference to the sink above and is therefore declared after it and destroyed before
    // it.
    UiSinkScope sinkScope{sink};
    CaptureDevices devices;
    CFrameWnd* main = nullptr;
};

// The checks run while the dialog is open, since its lists and its controller exist only then.
TEST_F(CaptureDialogTest, ListsTheConverterAndItsSoundWithNoRecordingLast)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        const auto video = ListTexts(d, IDC_CAP_VIDEO_DEVICE);
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video[0], std::string(CaptureDevices::kConverterName) + " (USB - DShow) *");
        const auto audio = ListTexts(d, IDC_CAP_AUDIO_DEVICE);
        // Asserted before front and back are used, which an empty vector does not allow.
        ASSERT_FALSE(audio.empty());
        EXPECT_EQ(audio.back(), "Nessuna registrazione");
        EXPECT_NE(audio.front().find(CaptureDevices::kConverterName), std::string::npos) << audio.front();
        ASSERT_NE(d.Controller(), nullptr);
        // The device was opened without a choice by the user: the list names it with its suffix,
        // the controller by its plain name.
        EXPECT_EQ(d.Controller()->GetDeviceName(), CaptureDevices::kConverterName);
        int32_t presets = 0;
        d.Controller()->GetPresetCount(&presets);
        EXPECT_GT(presets, 0);
        // The list and the controller have to agree line for line in number, as a chosen list
        // position stands for a preset.
        EXPECT_EQ(ListTexts(d, IDC_CAP_PRESET).size(), size_t(presets));
        CString frames;
        d.GetDlgItemText(IDC_CAP_FRAMES, frames);
        EXPECT_EQ(std::string(frames), "0 / 0 persi");
        for (int id : {IDC_CAP_VIDEO_DEVICE, IDC_CAP_AUDIO_DEVICE, IDC_CAP_PRESET, IDC_CAP_RECORD, IDC_CAP_ADVANCED})
            EXPECT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        // Stop is the one button checked as disabled, because no recording is running yet.
        EXPECT_FALSE(d.GetDlgItem(IDC_CAP_STOP)->IsWindowEnabled());
    });
}

TEST_F(CaptureDialogTest, TheSoundListOffersTheSystemsInputsBesideTheConvertersOwn)
{
    CVirtualAudioInput input;
    // Put in place before the sound inputs are added; AddSoundInputs then reports exactly one. It
    // is a local object, so the pointer is taken back at the end of the test, before the object is
    // gone.
    UseVirtualAudioInput(&input);
    devices.AddConverter();
    ASSERT_EQ(devices.AddSoundInputs().size(), 1u);
    Run([&](ScriptedCapture& d) {
        const auto audio = ListTexts(d, IDC_CAP_AUDIO_DEVICE);
        // Three lines: the converter's own sound, the system's input, and the line for no
        // recording. The positions are fixed here because the selection below uses index 1.
        ASSERT_EQ(audio.size(), 3u) << ::testing::PrintToString(audio);
        EXPECT_NE(audio[0].find(CaptureDevices::kConverterName), std::string::npos) << audio[0];
        EXPECT_EQ(audio[1], GetAudioInputDeviceName(0));
        EXPECT_EQ(audio[2], "Nessuna registrazione");
        // Chosen, the input records the sound.
        CComboBox* list = static_cast<CComboBox*>(d.GetDlgItem(IDC_CAP_AUDIO_DEVICE));
        list->SetCurSel(1);
        // Setting the selection from code raises no CBN_SELCHANGE in Windows, so the notification
        // is sent by hand. Without it the controller would keep the sound device it had.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_AUDIO_DEVICE, CBN_SELCHANGE), LPARAM(list->GetSafeHwnd()));
        EXPECT_EQ(d.Controller()->AudioDeviceName(), GetAudioInputDeviceName(0));
    });
    UseVirtualAudioInput(nullptr);
}

// Two further devices share the name "Beta", and the video device's ids decide how often it is
// listed: once beside the ordinary converter, twice when the video device has the ids of the
// second row.
TEST_F(CaptureDialogTest, SoundInputsOfOneNameAreOfferedOnceUnlessTheDeviceIsOfTheEm2861Family)
{
    const struct {
        const char* usbIds;
        size_t listed;
    } cases[] = {{CaptureDevices::kConverterIds, 1}, {"VID_EB1A&PID_2861", 2}};
    for (const auto& [usbIds, listed] : cases) {
        // A fresh set for each round, so the devices of the first round are not offered in the
        // second. The fixture's own set stays empty.
        CaptureDevices local;
        // Added first so that it is the one the dialog opens; the assertion on the name below
        // guards this, as the rule depends on the ids of the opened device.
        local.AddConverter({}, {}, "Alfa", usbIds);
        local.AddConverter({}, {}, "Beta");
        local.AddConverter({}, {}, "Beta");
        Run([&](ScriptedCapture& d) {
            ASSERT_NE(d.Controller(), nullptr);
            ASSERT_EQ(d.Controller()->GetDeviceName(), "Alfa");
            const auto audio = ListTexts(d, IDC_CAP_AUDIO_DEVICE);
            // Compared by the start of the text, so that anything following the name in a line
            // does not matter.
            const auto beta = std::count_if(audio.begin(), audio.end(),
                                            [](const std::string& text) { return text.rfind("Beta", 0) == 0; });
            EXPECT_EQ(size_t(beta), listed) << usbIds << ": " << ::testing::PrintToString(audio);
        });
    }
}

// A sound device known by its ids as the video device's kind counts as its
// hardware, though it is another device: its sound comes before the sound
// of other devices. (A simulated sound device's display name is its name.)
TEST_F(CaptureDialogTest, TheSoundOfADeviceOfTheSameKnownKindComesFirst)
{
    constexpr const char* kEasyCap = "VID_05E1&PID_0408";
    CaptureDevices local;
    // Beta is added before Gamma on purpose: in the order of adding, Beta's sound would be listed
    // first, so finding Gamma ahead of it shows that the ids moved it up.
    local.AddConverter({}, {}, "Alfa", kEasyCap);
    local.AddConverter({}, {}, "Beta");
    // The ids stand in the name as well as in the ids argument, because the sound device is
    // recognised through its display name, which here is just its name.
    local.AddConverter({}, {}, std::string("Gamma ") + kEasyCap, kEasyCap);
    Run([&](ScriptedCapture& d) {
        ASSERT_NE(d.Controller(), nullptr);
        ASSERT_EQ(d.Controller()->GetDeviceName(), "Alfa");
        const auto audio = ListTexts(d, IDC_CAP_AUDIO_DEVICE);
        // Gives the position of the first line starting with the name, or the size of the list if
        // there is none.
        const auto first = [&](const char* name) {
            return std::find_if(audio.begin(), audio.end(),
                                [&](const std::string& text) { return text.rfind(name, 0) == 0; }) -
                   audio.begin();
        };
        EXPECT_LT(first("Gamma"), first("Beta")) << ::testing::PrintToString(audio);
        // A missing Beta would have the list's size as its position and let the comparison above
        // pass, so its presence is checked separately. A missing Gamma already fails above.
        EXPECT_LT(first("Beta"), std::ptrdiff_t(audio.size())) << "listed";
    });
}

TEST_F(CaptureDialogTest, ThePreviewShowsTheDevicesFramesInThePlaceholder)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        std::vector<uint32_t> shown;
        // 25 steps of 40 ms make one second at 25 frames a second, so each step should bring
        // exactly one new frame.
        for (int frame = 0; frame < 25; ++frame) {
            devices.AdvanceMs(40);
            shown.push_back(ShownFrame(d));
        }
        // Neighbours are compared, and the first number is left open, since frames may have passed
        // while the dialog was opening. A repeated frame gives a difference of 0 and a dropped one
        // a difference of 2, so both would fail.
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], shown[i - 1] + 1) << "at " << i;
        SaveWindowScreenshot(d.GetSafeHwnd(), "capture-dialog");
    });
}

// The opener's pass of 1394 devices lists a DV camcorder, whose preview
// shows the tape's frames through the DV decoder.
TEST_F(CaptureDialogTest, TheOpenersPassOf1394DevicesPreviewsADvCamcorderThroughTheDecoder)
{
    const DvTape tape;
    // The tape has to be made before the deck can play it; its own failure text is shown so that
    // this is not mistaken for a fault of the dialog.
    ASSERT_TRUE(tape.Failure().empty()) << tape.Failure();
    // Declared outside Run so that the deck is there while the dialog looks for devices and for as
    // long as it is open.
    const CSimulatedDvDeck deck(DvDeckSetup{tape.Path(), "Camcorder"});
    Run(
        [&](ScriptedCapture& d) {
            EXPECT_EQ(ListTexts(d, IDC_CAP_VIDEO_DEVICE), std::vector<std::string>{"Camcorder (1394 - DV) *"});
            CDirectShowController* controller = d.Controller();
            ASSERT_NE(controller, nullptr);
            // The decoder's presence shows that the preview goes through it, before the frame
            // count below is trusted.
            ASSERT_NE(controller->DvDecoder(), nullptr);
            IAMExtTransport* transport = nullptr;
            ASSERT_EQ(
                controller->DeviceFilter()->QueryInterface(IID_IAMExtTransport, reinterpret_cast<void**>(&transport)),
                S_OK);
            // The deck is started by hand through the device's own transport interface.
            // QueryInterface added a reference, which is released as soon as the command is given.
            transport->put_Mode(ED_MODE_PLAY);
            transport->Release();
            devices.AdvanceMs(1000);
            CaptureStatistics statistics{};
            controller->GetVideoStatistics(&statistics);
            // A lower bound and not an exact number, as the tape starts and the decoder fills
            // within the same second: at 25 frames a second, 20 leaves room for five.
            EXPECT_GE(statistics.words[0], 20u) << "a second of tape shown";
        },
        false, 34175);
}

// With the TV recorder's status window open, the dialog's timers fill its
// "Record / Preview" column with the pins' formats, the measured sound rate,
// the synchronisation counters and the default video output.
TEST_F(CaptureDialogTest, TheTimersFillTheRecordersStatusWindowWithWhatTheDeviceDelivers)
{
    devices.AddConverter();
    // Static so that the service's lambda and the text helper can use it without capturing it.
    static HWND s_status = nullptr;
    s_status = ::CreateWindowEx(0, "STATIC", "VCR Status", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_TRUE(s_status);
    // Empty child windows with the ids the dialog writes to, thirteen in a row. Those not read
    // below still exist, so that writing to them finds a window.
    for (int id = 4963; id <= 4975; ++id)
        ::CreateWindowEx(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, s_status, HMENU(intptr_t(id)), nullptr, nullptr);
    GetTvRecorderServices().GetRecorderStatusWindow = [] { return s_status; };
    const auto text = [](int id) {
        char buffer[128] = {};
        ::GetDlgItemText(s_status, id, buffer, int(sizeof buffer));
        return std::string(buffer);
    };
    // Filled while the dialog runs and checked after both windows are gone, so a failed check
    // cannot leave the status window behind.
    std::map<int, std::string> shown;
    Run([&](ScriptedCapture& d) {
        // The stepped clocks move a full second first, because a sound rate can be measured only
        // over elapsed time. The timer message is then sent directly, so the column is filled at a
        // known moment.
        devices.AdvanceMs(1000);
        d.SendMessage(WM_TIMER, CAPTURE_TIMER_SECOND);
        for (int id : {4963, 4964, 4969, 4971, 4972, 4973, 4975})
            shown[id] = text(id);
    });
    ::DestroyWindow(s_status);
    EXPECT_EQ(shown[4963], " -- ");
    EXPECT_EQ(shown[4964], "P  --  C YUY2") << "the preview comes off the capture pin";
    EXPECT_EQ(shown[4969], "(Default) YUY2");
    int rate = 0;
    char unit[8] = {};
    // The width of 7 leaves room for the closing zero in the 8 bytes of the unit. A result of 2
    // means that both the number and the unit were found.
    ASSERT_EQ(std::sscanf(shown[4971].c_str(), " %d %7s", &rate, unit), 2) << shown[4971];
    EXPECT_EQ(std::string(unit), "Hz");
    // The tolerance of 40 allows 48008 to 48088. The nominal 48000 lies just outside, so a dialog
    // that showed the format's rate instead of the measured one would fail.
    EXPECT_NEAR(rate, 48048, 40) << "the device's real rate, not the nominal 48000";
    EXPECT_EQ(shown[4972], " 0");
    EXPECT_EQ(shown[4973], " 0");
    EXPECT_EQ(shown[4975], "Accelerazione hardware");
}

// The start time picker's spin is the layout's skinned one: its halves show
// the skin's pictures and a click on them steps the time.
TEST_F(CaptureDialogTest, TheStartTimeSpinIsSkinnedAndItsClicksStepTheTime)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        HWND picker = ::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_START_TIME);
        // The spin is the picker's first child window. The lookup yields an object only for a
        // window that already has one, and the cast yields null for another class, so the
        // assertion covers both cases.
        auto* spin = dynamic_cast<CZQ_SpinButtonCtrl*>(CWnd::FromHandlePermanent(::GetWindow(picker, GW_CHILD)));
        ASSERT_NE(spin, nullptr);
        EXPECT_TRUE(spin->GetSpinFlags() & ZQSP_FLAG_OWNERDRAWN);
        PumpWindowMessages();
        const ScreenImage& screen = ComposeScreen();
        for (unsigned half : {0u, 1u}) {
            const RECT* part = spin->GetPartRect(half);
            POINT middle{(part->left + part->right) / 2, (part->top + part->bottom) / 2};
            // The picture is indexed from its own corner, so the part's offset is subtracted while
            // the point is still in the spin's coordinates. The conversion to screen coordinates
            // changes the point in place and has to come after this.
            const COLORREF expected = spin->GetStatePicture(int(half))->GetPixelColorAt(middle.x - part->left,
                                                                                        middle.y - part->top);
            ::ClientToScreen(spin->GetSafeHwnd(), &middle);
            EXPECT_EQ(screen.ColorAt(middle.x, middle.y), expected) << "half " << half;
        }
        SaveWindowScreenshot(picker, "capture-start-time-spin");

        SetDlgItemChecked(&d, IDC_CAP_TIMED_START, true);
        // The check mark and the notification are two separate steps; the dialog reacts to the
        // notification, as it would to a click by the user.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_TIMED_START, BN_CLICKED),
                      LPARAM(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_TIMED_START)));
        SYSTEMTIME start{};
        // A time in the middle of the day with no field at its limit: one step of a second, a
        // minute or an hour from 10:20:30 neither wraps nor carries into another field, so the
        // difference is exactly one unit.
        start.wYear = 2001, start.wMonth = 2, start.wDay = 3, start.wHour = 10, start.wMinute = 20, start.wSecond = 30;
        ::SendMessage(picker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&start));
        // The time as one number, so that a step in whichever field shows as a plain difference:
        // 10:20:30 is 10 * 3600 + 20 * 60 + 30 = 37230. The date is left out.
        const auto secondsOfDay = [&] {
            SYSTEMTIME shown{};
            ::SendMessage(picker, DTM_GETSYSTEMTIME, 0, LPARAM(&shown));
            return shown.wHour * 3600 + shown.wMinute * 60 + shown.wSecond;
        };
        const auto clickHalf = [&](unsigned half) {
            const RECT* part = spin->GetPartRect(half);
            POINT middle{(part->left + part->right) / 2, (part->top + part->bottom) / 2};
            ::ClientToScreen(spin->GetSafeHwnd(), &middle);
            ClickAt(middle.x, middle.y);
        };
        const int before = secondsOfDay();
        clickHalf(0);
        const int step = secondsOfDay() - before;
        // Which field is selected is left open: a step is 1 for the seconds, 60 for the minutes
        // and 3600 for the hours. It has to be positive, so the first half counts up.
        EXPECT_TRUE(step == 1 || step == 60 || step == 3600) << step;
        clickHalf(1);
        // The second half has to step the same field back by the same amount, which also shows
        // that the first click left the selection where it was.
        EXPECT_EQ(secondsOfDay(), before);
    });
}

TEST_F(CaptureDialogTest, AFirstStartStoresFlagsTheFormatAndTheDevice)
{
    devices.AddConverter();
    EXPECT_EQ(Run(
                  [](ScriptedCapture& d) {
                      EXPECT_TRUE(d.IsDlgButtonChecked(IDC_CAP_RECORD_AUDIO));
                      EXPECT_TRUE(d.IsDlgButtonChecked(IDC_CAP_VIDEO_ON));
                      // The device's sound turns its preview on.
                      EXPECT_TRUE(d.IsDlgButtonChecked(IDC_CAP_AUDIO_PREVIEW));
                      // Confirming is what is tested here, so the script ends the dialog itself
                      // and Run is told so by its second argument.
                      d.OnOK();
                  },
                  true),
              IDOK);
    auto stored = Section("ANALOGRECORDVIDEO");
    EXPECT_EQ(stored["VideoDriver"], CaptureDevices::kConverterName);
    // Stored with the three boxes above checked and nothing changed by the script, so these are
    // the defaults written out by a first start.
    EXPECT_EQ(stored["FLAGS"], "7");
    EXPECT_EQ(stored["X"], "576") << "X holds the height";
    EXPECT_EQ(stored["Y"], "720");
    // The duration of a frame in seconds and not the number of frames: 1 / 25 = 0.04, with ten
    // decimals.
    EXPECT_EQ(stored["FRAMERATE"], "0.0400000000");
    // The DirectShow number of the composite connector, which is the input the converter opens on.
    EXPECT_EQ(stored["VideoInput"], "2");
    // Asked with count, because reading through operator[] would create the key.
    EXPECT_EQ(stored.count("TunerChannel"), 0u) << "no tuner routed";
}

TEST_F(CaptureDialogTest, ConfigurationOpensTheWritersSettingsAndThePreviewTakesTheChosenSize)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        HWND presets = ::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_PRESET);
        // The start index of -1 searches the list from its top. The position found is kept to
        // check at the end that the same preset is still chosen.
        const LRESULT user = ::SendMessage(presets, CB_FINDSTRINGEXACT, WPARAM(-1),
                                           LPARAM("ZQV: Predefinito per l'utente..."));
        ASSERT_GE(user, 0);
        ::SendMessage(presets, CB_SETCURSEL, WPARAM(user), 0);
        ::SendMessage(d.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_CAP_PRESET, CBN_SELCHANGE), LPARAM(presets));
        VideoFormatRecord format{};
        d.Controller()->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
        ASSERT_EQ(format.info.bmiHeader.biWidth, 720) << "the device has no 640 x 480 at 25 frames: its own size";
        ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_CAP_CONFIGURE)));

        // Makes the script for one opening of the settings. The text is captured by value because
        // the returned lambda runs later, after this call is over. If the size is not in the list,
        // the script cancels, so the window still closes and the test fails with the size's name
        // instead of waiting.
        const auto choose = [](const char* wanted) {
            return [wanted](HWND w) {
                HWND size = ::GetDlgItem(w, IDC_ZQV_SIZE);
                const LRESULT item = ::SendMessage(size, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(wanted));
                EXPECT_GE(item, 0) << wanted;
                ::SendMessage(size, CB_SETCURSEL, WPARAM(item), 0);
                ::SendMessage(w, WM_COMMAND, MAKEWPARAM(IDC_ZQV_SIZE, CBN_SELCHANGE), LPARAM(size));
                ::SendMessage(::GetDlgItem(w, item >= 0 ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
            };
        };
        // 640 x 480 at 25 frames is refused: the settings come again.
        DialogSteps steps("Esportazione ORVEX Video", {choose("640x480"), choose("320x240")});
        // The click comes back when the settings have been closed for good, so the results can be
        // checked directly after it.
        ClickDlgItem(d.GetSafeHwnd(), IDC_CAP_CONFIGURE);
        EXPECT_EQ(steps.opened, 2);
        const auto boxes = sink.Events(UiEventKind::Box);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("non sono supportati"), std::string::npos);
        d.Controller()->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
        EXPECT_EQ(format.info.bmiHeader.biWidth, 320) << "the preview runs at the size chosen in the settings";
        EXPECT_EQ(format.info.bmiHeader.biHeight, 240);
        // The refused attempt and the new size must not move the selection away from the user's
        // preset.
        EXPECT_EQ(int32_t(presets ? ::SendMessage(presets, CB_GETCURSEL, 0, 0) : -1), int32_t(user));
    });
}

TEST_F(CaptureDialogTest, TheInputButtonsStepThroughTheCrossbarsVideoInputs)
{
    devices.AddConverter();
    // Declared outside the script because the stored value is compared with it after the dialog
    // has closed.
    LONG channel = 0;
    Run(
        [&](ScriptedCapture& d) {
            // Reads the name afresh at each call, since every button press changes it.
            const auto input = [&] {
                CString text;
                d.GetDlgItemText(IDC_CAP_INPUT_NAME, text);
                return std::string(text);
            };
            EXPECT_EQ(input(), "Comp");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_NEXT_INPUT, BN_CLICKED), 0);
            EXPECT_EQ(input(), "S-Video");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_PREVIOUS_INPUT, BN_CLICKED), 0);
            EXPECT_EQ(input(), "Comp");
            // Round from the last input to the first, the tuner with its channel.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_NEXT_INPUT, BN_CLICKED), 0);
            // The second press starts from S-Video, the last input, and comes round to the tuner
            // at the front.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_NEXT_INPUT, BN_CLICKED), 0);
            ASSERT_EQ(d.Controller()->GetCurrentChannel(&channel), S_OK);
            EXPECT_EQ(input(), "TV " + std::to_string(channel));
            d.OnOK();
        },
        true);
    // The tuner's settings are kept with the channel it was on.
    auto stored = Section("ANALOGRECORDVIDEO");
    // The channel was asked from the controller while the dialog was open, so this compares the
    // ini with the device's real state and not with a fixed number.
    EXPECT_EQ(stored["TunerChannel"], std::to_string(channel));
    EXPECT_EQ(stored["TunerInputType"], "1");
}

// The PVR card records its SCART socket through the composite input: a card
// opened on SCART is routed to composite, not to the S-Video chosen last;
// SCART chosen under "Avanzate..." is routed back with the notice; a card
// without composite keeps SCART and names it. An ordinary converter's SCART
// is left as it is.
TEST_F(CaptureDialogTest, ThePvrCardsScartSocketIsRecordedThroughTheCompositeInput)
{
    constexpr const char* kPvrIds = "VEN_4444&DEV_0016&SUBSYS_88010070";
    const std::vector<LONG> pvrInputs = PvrCardSetup().videoInputs;
    // Each row gives the crossbar's inputs and the ids, then what is expected after opening, after
    // SCART was chosen in the advanced settings, the name shown for the input and the number of
    // notices. The first and the last row have the same inputs and differ in the ids alone, which
    // shows that the ids decide about the rerouting.
    const struct Case {
        const char* what;
        std::vector<LONG> inputs;
        const char* ids;
        LONG openedOn; // routed after opening
        LONG afterAdvanced;
        const char* name;
        size_t notices;
    } cases[] = {
        {"the program's PVR card", pvrInputs, kPvrIds, PhysConn_Video_SVideo, PhysConn_Video_Composite, "Comp", 1},
        {"a PVR card opened on SCART",
         {PhysConn_Video_SCART, PhysConn_Video_Tuner, PhysConn_Video_Composite, PhysConn_Video_SVideo},
         kPvrIds,
         PhysConn_Video_Composite,
         PhysConn_Video_Composite,
         "Comp",
         1},
        {"a PVR card without composite",
         {PhysConn_Video_Tuner, PhysConn_Video_SCART},
         kPvrIds,
         PhysConn_Video_Tuner,
         PhysConn_Video_SCART,
         "Scart",
         1},
        {"a converter", pvrInputs, CaptureDevices::kConverterIds, PhysConn_Video_SVideo, PhysConn_Video_SCART, "", 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Program inis of its own: a notice not to be shown again is kept in the application's.
        const std::string file = "scart" + std::to_string(++round);
        // Assigning frees the ini of the round before, so the access is pointed at the new one
        // immediately afterwards.
        ini = std::make_unique<CProfileProgramIni>((dir.Path() / (file + ".ini")).string());
        SetProgramIniAccess(ini.get());
        TestApp app;
        app.SetProgramIniPath((dir.Path() / (file + "-app.ini")).c_str());
        app.m_pMainWnd = main;                                     // the notice is shown on the main window's thread
        // In DirectShow's numbering 3 is S-Video. The first card opens on it; the second, opened
        // on SCART, has to go to composite despite this entry.
        ini->WriteIniText("ANALOGRECORDVIDEO", "VideoInput", "3"); // S-Video was chosen last
        CaptureDevices cards;
        SimulatedAnalogSetup setup;
        setup.videoInputs = c.inputs;
        cards.AddConverter(setup, {}, "Scheda", c.ids);
        // Start values that are no connector number, so a script that did not get this far cannot
        // match a row.
        LONG opened = -1, advanced = -1;
        std::string name;
        ScriptedAnswers answers;
        // One button press for one notice. The row for the converter expects no notice and leaves
        // the answer unused.
        answers.Queue({Press(1)});
        // The answers are a local object, so the previous ones are kept and put back before the
        // round ends.
        IRequesterAnswers* previous = SetRequesterAnswers(&answers);
        Run([&](ScriptedCapture& d) {
            opened = d.Controller()->GetRoutedVideoInputType();
            // The crossbar's page chooses the SCART socket.
            DialogSteps steps("Impostazioni avanzate", {[&](HWND dialog) {
                                  d.Controller()->SetVideoSource(PhysConn_Video_SCART, 1);
                                  ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
                              }});
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_ADVANCED, BN_CLICKED), 0);
            EXPECT_EQ(steps.opened, 1);
            advanced = d.Controller()->GetRoutedVideoInputType();
            CString text;
            d.GetDlgItemText(IDC_CAP_INPUT_NAME, text);
            name = text.GetString();
            // Five frames, 200 ms, with the messages handled after each, so that the screenshot
            // shows a picture from the newly routed input.
            for (int frame = 0; frame < 5; ++frame) {
                cards.AdvanceMs(40);
                PumpWindowMessages();
            }
            SaveWindowScreenshot(d.GetSafeHwnd(), file.c_str());
        });
        EXPECT_EQ(opened, c.openedOn);
        EXPECT_EQ(advanced, c.afterAdvanced);
        EXPECT_EQ(name, c.name);
        SetRequesterAnswers(previous);
        // The application object goes away with the round while the frame belongs to the fixture,
        // so the link between them is cut first.
        app.m_pMainWnd = nullptr;
        size_t notices = 0;
        // Counts the messages about the socket alone; other messages in the same round do not
        // disturb the number. The comparison adds 1 or 0.
        for (const SeenBox& box : answers.seen)
            notices += box.message.find("presa Scart") != std::string::npos;
        EXPECT_EQ(notices, c.notices);
    }
}

TEST_F(CaptureDialogTest, TheVolumeButtonStartsTheSoundSettingsProgram)
{
    devices.AddConverter();
    const std::string program = (dir.Path() / "pavucontrol").string();
    // A small shell script in place of the real program: it writes its arguments to a file beside
    // itself, which tells both that it was started and how.
    WriteFileText(program, "#!/bin/sh\necho \"$@\" > \"$0.args\"\n");
    // Without the right to execute, the script could not be started, and the first half would look
    // like the case of the missing program.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ini->WriteIniText("Special", "SoundSettingsProgram", program.c_str());
    Run([&](ScriptedCapture& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_VOLUME, BN_CLICKED), 0); });
    // The program runs as a process of its own and may finish after the dialog. Waiting for the
    // line end, and not merely for the file, makes sure that the whole line has been written
    // before it is compared.
    ASSERT_TRUE(WaitUntil([&] { return FileContains(program + ".args", "\n"); }));
    EXPECT_EQ(ReadFileText(program + ".args"), "--tab=2\n");
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "no message when the program starts";

    ini->WriteIniText("Special", "SoundSettingsProgram", (dir.Path() / "missing").c_str());
    Run([&](ScriptedCapture& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_VOLUME, BN_CLICKED), 0); });
    // The sink keeps its events over both runs; the check for none above makes this one box belong
    // to the second run.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "a program that cannot start is reported";
}

TEST_F(CaptureDialogTest, UncheckingTheVideoStopsThePreviewAndCheckingStartsItAgain)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        // Setting the box from code sends no notification, so the click is sent after it, as the
        // dialog acts on that.
        const auto toggle = [&](bool on) {
            d.CheckDlgButton(IDC_CAP_VIDEO_ON, on ? BST_CHECKED : BST_UNCHECKED);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CAP_VIDEO_ON, BN_CLICKED), 0);
        };
        toggle(false);
        EXPECT_EQ(d.Controller()->IsPreviewRunning(), 0);
        EXPECT_FALSE(d.GetDlgItem(IDC_CAP_AUDIO_PREVIEW)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDC_CAP_SNAPSHOT)->IsWindowEnabled());
        toggle(true);
        EXPECT_TRUE(d.GetDlgItem(IDC_CAP_AUDIO_PREVIEW)->IsWindowEnabled());
        // The number is taken after the restart and compared one frame later, so the preview has
        // to be running again and not just showing its last picture.
        const uint32_t before = ShownFrame(d);
        devices.AdvanceMs(40);
        EXPECT_EQ(ShownFrame(d), before + 1);
    });
}

TEST_F(CaptureDialogTest, TheFindersTakeTheStoredNamesOrTheFirstDevice)
{
    devices.AddConverter();
    // The pointer has to be null on entry, since a finder refuses one that is already filled. It
    // carries a reference on return, which the caller releases.
    IMoniker* video = nullptr;
    EXPECT_EQ(FindVideoDeviceMoniker(&video, CaptureDevices::kConverterName, "", ""), S_OK);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(GetMonikerFriendlyName(video), CaptureDevices::kConverterName);
    // The refused call leaves the pointer as it was, so it still holds the first moniker, which
    // the next line releases.
    EXPECT_EQ(FindVideoDeviceMoniker(&video, "x", "", ""), E_POINTER) << "a filled out pointer";
    video->Release();
    // Release does not clear the variable, and the next call would refuse it.
    video = nullptr;
    EXPECT_EQ(FindVideoDeviceMoniker(&video, "Gone device", "", ""), S_OK) << "the first usable one instead";
    ASSERT_NE(video, nullptr);
    video->Release();

    // This value is either a small reserved number or the address of a moniker, told apart by
    // comparing with VideoDeviceId_OwnAudio. It may be cast and released only in the second case.
    uintptr_t audio = 0;
    EXPECT_EQ(FindAudioDeviceMoniker(&audio, CaptureDevices::kConverterName, true), S_OK);
    ASSERT_GT(audio, VideoDeviceId_OwnAudio);
    EXPECT_EQ(GetMonikerFriendlyName(reinterpret_cast<IMoniker*>(audio)), CaptureDevices::kConverterName);
    reinterpret_cast<IMoniker*>(audio)->Release();
    audio = 0;
    EXPECT_EQ(FindAudioDeviceMoniker(&audio, "Gone sound", true), S_OK);
    // The result is the reserved number and not a moniker, so there is nothing to release.
    EXPECT_EQ(audio, VideoDeviceId_OwnAudio) << "without fallback: the video device's own sound";
}

// Records what the dialog hands back. The fields start as false, so a true value can only have
// come through a call.
struct AudioOptionsOwner : ICaptureAudioAdvOwner {
    void SetNormalize(bool on) override { normalize = on; }
    void SetMono(bool on) override { mono = on; }
    void SetRealTimeAdaptation(bool on) override { realTime = on; }
    bool normalize = false, mono = false, realTime = false;
};

TEST_F(CaptureDialogTest, TheAudioOptionsShowTheFlagsAndHandBackEvenOnCancel)
{
    AudioOptionsOwner owner;
    Scripted<CCaptureAudioAdv> options;
    // Set before DoModal, because the dialog fills its boxes from these members as it opens.
    options.m_Mono = true;
    options.m_RealTimeAdaptation = true;
    options.m_DriverInfo = "Line In";
    options.m_Owner = &owner;
    options.script = [](Scripted<CCaptureAudioAdv>& o) {
        EXPECT_TRUE(o.IsDlgButtonChecked(IDC_ADV_MONO));
        EXPECT_TRUE(o.IsDlgButtonChecked(IDC_ADV_REALTIME));
        EXPECT_FALSE(o.IsDlgButtonChecked(IDC_ADV_NORMALIZE));
        CString info;
        o.GetDlgItemText(IDC_ADV_DRIVER_INFO, info);
        EXPECT_EQ(std::string(info), "Line In");
        // Two boxes are changed and the third is left alone. The owner's values afterwards show
        // that the changed boxes and the untouched one are handed over alike.
        o.CheckDlgButton(IDC_ADV_MONO, BST_UNCHECKED);
        o.CheckDlgButton(IDC_ADV_NORMALIZE, BST_CHECKED);
        o.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(options.DoModal(), IDCANCEL);
    EXPECT_FALSE(owner.mono);
    EXPECT_TRUE(owner.normalize);
    EXPECT_TRUE(owner.realTime);
}

TEST_F(CaptureDialogTest, WithoutADeviceTheDialogSaysSoAndCancels)
{
    // The script must not run here: reaching it counts as a failure. It would also change the
    // result, as Run would then end the dialog with IDABORT instead of IDCANCEL.
    EXPECT_EQ(Run([](ScriptedCapture&) { ADD_FAILURE() << "the dialog stays open"; }), IDCANCEL);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Non è stato trovato nessun dispositivo per la registrazione sul tuo sistema.");
}

TEST_F(CaptureDialogTest, TheAdvancedButtonsFollowTheDialogsTheDeviceOffers)
{
    const CSimulatedAnalogDevice& converter = devices.AddConverter();
    const std::string classKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96C}\\0007";
    // The driver text is found in two steps: the device's own entry names its driver key, and that
    // key holds the provider and the description. Both texts here have to name the same key,
    // ending in 0007.
    SetDeviceClassValue("SYSTEM\\CurrentControlSet\\Enum\\" + converter.DeviceInstance(), "Driver", "{4D36E96C}\\0007");
    SetDeviceClassValue(classKey, "ProviderName", "ORVEX");
    SetDeviceClassValue(classKey, "DriverDesc", "USB converter");
    const struct {
        uint32_t options;
        bool format;
    } cases[] = {{0, true}, {CAPTURE_ADV_HIDE_FORMAT, false}};
    // The devices and the registry entries are the same in both rounds; the option alone decides
    // whether the format button is shown.
    for (const auto& c : cases)
        Run([&](ScriptedCapture& d) {
            // Opened from within the capture dialog's script, as it needs that dialog as its
            // parent and its live controller.
            Scripted<CCaptureAdv> advanced(&d, d.Controller(), c.options);
            advanced.script = [&](Scripted<CCaptureAdv>& a) {
                EXPECT_EQ(a.GetDlgItem(IDC_ADV_FORMAT)->IsWindowVisible(), c.format) << c.options;
                EXPECT_TRUE(a.GetDlgItem(IDC_ADV_TUNER)->IsWindowVisible());
                EXPECT_TRUE(a.GetDlgItem(IDC_ADV_SOURCE)->IsWindowEnabled()) << "the crossbar names its pages";
                EXPECT_FALSE(a.GetDlgItem(IDC_ADV_AUDIO_INPUT)->IsWindowVisible()) << "no crossbar before it";
                CString info;
                a.GetDlgItemText(IDC_ADV_DRIVER_INFO, info);
                // The provider and the description with their line ends are 5 + 2 + 13 + 2 = 22
                // characters. What follows them in the field is left open.
                EXPECT_EQ(std::string(info).substr(0, 22), "ORVEX\r\nUSB converter\r\n");
                a.EndDialog(IDOK);
            };
            advanced.DoModal();
        });
    // These entries were set by the test itself and are taken out by it, so that a later test with
    // a device of the same name does not find them.
    RemoveDeviceClassKey("SYSTEM\\CurrentControlSet\\Enum\\" + converter.DeviceInstance());
    RemoveDeviceClassKey(classKey);
}

// The source button of the advanced settings opens the device's pages in
// a property frame titled with its name: the crossbar page routes the
// tuner's picture (its sound follows), the tuner page tunes a channel with
// Apply.
TEST_F(CaptureDialogTest, TheSourceButtonShowsTheDevicesPagesAndTheyRouteAndTune)
{
    devices.AddConverter();
    constexpr int kVideoRoute = 100, kChannel = 91, kApply = 0x3021, kTabs = 0x3020;
    // Finds a control on the page that is showing: the pages are child windows of the frame, and
    // hidden ones are passed over. A null result therefore also means that the tab with this
    // control is not in front.
    const auto page = [](HWND frame, int id) {
        for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (HWND control = GetDlgItem(child, id); control && IsWindowVisible(child))
                return control;
        return HWND(nullptr);
    };
    std::vector<std::string> tabs;
    // Both start with the opposite of the expected value, so the checks at the end fail if the
    // frame's script did not run.
    bool applyBefore = true, applyAfterChange = false;
    DialogSteps steps(CaptureDevices::kConverterName,
                      {[&](HWND frame) {
                           HWND strip = GetDlgItem(frame, kTabs);
                           for (int i = 0; i < int(SendMessage(strip, TCM_GETITEMCOUNT, 0, 0)); ++i) {
                               // The buffer belongs to the caller and its size is passed along, so
                               // the control can fill in at most that much of the title.
                               char text[64] = {};
                               TCITEM item{TCIF_TEXT, 0, 0, text, int(sizeof text), 0, 0};
                               SendMessage(strip, TCM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
                               tabs.push_back(text);
                           }
                           applyBefore = IsWindowEnabled(GetDlgItem(frame, kApply)) != FALSE;
                           HWND routes = page(frame, kVideoRoute);
                           ASSERT_NE(routes, nullptr);
                           const LRESULT tuner = SendMessage(routes, CB_FINDSTRING, WPARAM(-1),
                                                             reinterpret_cast<LPARAM>("Video Tuner"));
                           ASSERT_GE(tuner, 0);
                           SendMessage(routes, CB_SETCURSEL, WPARAM(tuner), 0);
                           // The notification goes to the page, which is the parent of the list,
                           // and not to the frame. The page then reports the change, and the frame
                           // enables Apply.
                           SendMessage(GetParent(routes), WM_COMMAND, MAKEWPARAM(kVideoRoute, CBN_SELCHANGE),
                                       LPARAM(routes));
                           applyAfterChange = IsWindowEnabled(GetDlgItem(frame, kApply)) != FALSE;
                           PumpWindowMessages();
                           SaveWindowScreenshot(frame, "device_property_frame");
                           ClickDlgItem(frame, IDOK);
                       },
                       [&](HWND frame) {
                           // The tuner's tab, a channel, Apply, then Cancel keeps what was applied.
                           HWND strip = GetDlgItem(frame, kTabs);
                           // The tab at index 1 is the tuner's. Its rectangle is in the strip's
                           // coordinates and is converted as two points at once, so that the click
                           // lands on it as a real one on the screen.
                           RECT tab{};
                           SendMessage(strip, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
                           MapWindowPoints(strip, nullptr, reinterpret_cast<POINT*>(&tab), 2);
                           ClickAt((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
                           HWND channel = page(frame, kChannel);
                           ASSERT_NE(channel, nullptr) << "the tuner page shows";
                           SetWindowText(channel, "5");
                           PumpWindowMessages();
                           SaveWindowScreenshot(frame, "device_property_frame_tuner");
                           // Apply sends the channel to the device now. The Cancel below then
                           // drops only what came later, which is nothing.
                           ClickDlgItem(frame, kApply);
                           EXPECT_FALSE(IsWindowEnabled(GetDlgItem(frame, kApply))) << "nothing left to apply";
                           ClickDlgItem(frame, IDCANCEL);
                       }});
    Run([&](ScriptedCapture& d) {
        ASSERT_NE(d.Controller(), nullptr);
        // The routes before the change are asserted, so that the tuner routes found at the end are
        // known to come from the page.
        ASSERT_EQ(d.Controller()->GetRoutedVideoInputType(), PhysConn_Video_Composite);
        ASSERT_EQ(d.Controller()->GetRoutedAudioInputType(0), PhysConn_Audio_Line);
        Scripted<CCaptureAdv> advanced(&d, d.Controller(), 0);
        advanced.script = [&](Scripted<CCaptureAdv>& a) {
            // Each click opens one frame and comes back after it is closed, so the two scripts are
            // used in this order: first the crossbar page, then the tuner page.
            ClickDlgItem(a.GetSafeHwnd(), IDC_ADV_SOURCE);
            ClickDlgItem(a.GetSafeHwnd(), IDC_ADV_TUNER);
            a.EndDialog(IDOK);
        };
        advanced.DoModal();
        EXPECT_EQ(steps.opened, 2);
        EXPECT_EQ(tabs, (std::vector<std::string>{"Crossbar", "TV Tuner"}));
        EXPECT_FALSE(applyBefore) << "nothing changed yet";
        EXPECT_TRUE(applyAfterChange);
        EXPECT_EQ(d.Controller()->GetRoutedVideoInputType(), PhysConn_Video_Tuner);
        EXPECT_EQ(d.Controller()->GetRoutedAudioInputType(0), PhysConn_Audio_Tuner) << "the sound follows the picture";
        IAMTVTuner* tuner = d.Controller()->GetTVTuner();
        ASSERT_NE(tuner, nullptr);
        LONG channel = 0, video = 0, audio = 0;
        tuner->get_Channel(&channel, &video, &audio);
        // The controller hands out a counted reference, released once the channel has been read.
        tuner->Release();
        EXPECT_EQ(channel, 5);
    });
}

// "Formato..." of the advanced settings stops the preview and shows the
// capture pin's format page in a frame titled with the device's name: it
// lists the converter's formats; 352 x 288 with OK is the pin's format once
// the preview let it go, and Cancel leaves it.
TEST_F(CaptureDialogTest, TheFormatButtonShowsTheCapturePinsFormatsAndOkSetsTheChosenOne)
{
    devices.AddConverter();
    constexpr int kSizes = 81;
    // Overwritten at each opening; the check at the end sees the list of the last frame.
    std::vector<std::string> sizes;
    const auto choose = [&](HWND frame, const char* size) {
        sizes = ComboLines(PageControl(frame, kSizes));
        ChoosePageLine(frame, kSizes, size);
    };
    DialogSteps steps(CaptureDevices::kConverterName, {[&](HWND frame) {
                                                           choose(frame, "352 x 288");
                                                           PumpWindowMessages();
                                                           SaveWindowScreenshot(frame, "capture_pin_format_page");
                                                           ClickDlgItem(frame, IDOK);
                                                       },
                                                       [&](HWND frame) {
                                                           choose(frame, "640 x 480");
                                                           ClickDlgItem(frame, IDCANCEL);
                                                       }});
    Run([&](ScriptedCapture& d) {
        ASSERT_NE(d.Controller(), nullptr);
        // Stops the preview before asking, because the pin takes the chosen format only when the
        // preview no longer holds it. The sign of the height tells the row order in a bitmap
        // header, so its absolute value is used.
        const auto connectedSize = [&] {
            d.Controller()->StopPreview();
            VideoFormatRecord format{};
            d.Controller()->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
            return std::to_string(format.info.bmiHeader.biWidth) + " x " +
                   std::to_string(std::abs(format.info.bmiHeader.biHeight));
        };
        // The two rounds expect the same text for different reasons: the first because OK set 352
        // x 288, the second because Cancel dropped 640 x 480.
        for (const char* expected : {"352 x 288", "352 x 288"}) {
            Scripted<CCaptureAdv> advanced(&d, d.Controller(), 0);
            advanced.script = [&](Scripted<CCaptureAdv>& a) {
                ASSERT_TRUE(a.GetDlgItem(IDC_ADV_FORMAT)->IsWindowVisible()) << "the pin names its page";
                ClickDlgItem(a.GetSafeHwnd(), IDC_ADV_FORMAT);
                a.EndDialog(IDOK);
            };
            advanced.DoModal();
            EXPECT_EQ(connectedSize(), expected);
        }
        EXPECT_EQ(steps.opened, 2);
    });
    // Guards the range of four taken below, which would reach past the end of a shorter list.
    ASSERT_GE(sizes.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(sizes.begin(), sizes.begin() + 4),
              (std::vector<std::string>{"720 x 576", "640 x 480", "352 x 288", "320 x 240"}));
}

// What the device dialogs answer when there is nothing to show: a dialog
// needs a window and the converter has no crossbar before its own; it
// offers its own pages, its crossbar's, its tuner's and its capture pin's
// format page; a controller without a device finds no dialogs.
TEST_F(CaptureDialogTest, TheDeviceDialogsAnswerWhatTheyCouldShow)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        CDirectShowController* c = d.Controller();
        ASSERT_NE(c, nullptr);
        const HWND window = d.GetSafeHwnd();
        // The calls are made while the table is being built, in the order of the rows. The loop
        // afterwards merely compares the results, so one wrong answer does not keep the others
        // from being checked.
        const struct {
            const char* what;
            HRESULT got, expected;
        } cases[] = {
            {"source without a window", c->ShowVideoSourceDialog(nullptr), E_FAIL},
            {"tuner without a window", c->ShowTunerPropertyPage(nullptr), E_FAIL},
            {"no crossbar before the device's", c->ShowCrossbarDialog(window), E_FAIL},
            {"no capture pin's page without a window", c->ShowPropertyPage(nullptr, 2), E_FAIL},
            {"no such kind of page", c->ShowPropertyPage(window, 3), E_INVALIDARG},
            {"no such device flag", c->ShowDeviceDialog(window, 4), E_FAIL},
        };
        for (const auto& k : cases)
            EXPECT_EQ(k.got, k.expected) << k.what;
        // Asked after the refused calls, so it also shows that they left the device's dialogs
        // available.
        EXPECT_EQ(c->QueryDeviceDialogs(), 1);
        uint32_t caps[16] = {};
        c->GetCaps(caps);
        // Compared as a whole word, so a flag too many fails just as a missing one does.
        EXPECT_EQ(caps[kCapsDialogWord],
                  uint32_t(DEVICE_DIALOG_DISPLAY | DEVICE_DIALOG_FORMAT | DEVICE_DIALOG_SOURCE | DEVICE_DIALOG_TUNER));
    });
    HRESULT made = E_FAIL;
    // A COM object that starts without an owner: the AddRef takes it over, and the Release at the
    // end frees it, so there is no delete.
    auto* bare = new CDirectShowController("bare", nullptr, &made);
    bare->AddRef();
    EXPECT_EQ(bare->QueryDeviceDialogs(), 0);
    bare->Release();
}

TEST_F(CaptureDialogTest, AStoredEmptySoundDeviceOpensWithoutSound)
{
    devices.AddConverter();
    // Written over the ini file before the dialog opens. The key for the sound device is there
    // without a value, which differs from a first start, where the key is missing and sound is
    // recorded by default. FLAGS is 7 in both cases, so the difference comes from the sound device
    // alone.
    WriteFileText(dir.Path() / "tev4.ini", std::string("[ANALOGRECORDVIDEO]\nVideoDriver=") +
                                               CaptureDevices::kConverterName + "\nAudioDriver=\nFLAGS=7\n");
    Run([&](ScriptedCapture& d) {
        CString chosen;
        d.GetDlgItem(IDC_CAP_AUDIO_DEVICE)->GetWindowText(chosen);
        EXPECT_EQ(std::string(chosen), "Nessuna registrazione");
        EXPECT_FALSE(d.IsDlgButtonChecked(IDC_CAP_RECORD_AUDIO));
        // Without a sound device there is nothing to switch on, so the box is disabled as well as
        // cleared, whereas the video stays on.
        EXPECT_FALSE(d.GetDlgItem(IDC_CAP_RECORD_AUDIO)->IsWindowEnabled());
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_CAP_VIDEO_ON));
    });
}

TEST_F(CaptureDialogTest, TheLevelsOfTheStatusReportShowOnTheMeters)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        // Three 32-bit values, 12 bytes in total, which is the size passed with them. The second
        // and third are the left and right peaks: 32767 is full scale, 0 dB, and -16384 counts by
        // its magnitude as half of that, -6 dB.
        int32_t levels[3] = {12, 32767, -16384};
        d.SetMode(1019, levels, 12);
        // The report is only stored by SetMode; the texts change when the meters are updated. The
        // same holds after the reset below.
        d.UpdatePeakMeters();
        CString left, right;
        d.GetDlgItemText(IDC_CAP_PEAK_LEFT_TEXT, left);
        d.GetDlgItemText(IDC_CAP_PEAK_RIGHT_TEXT, right);
        EXPECT_EQ(std::string(left), "0 dB");
        EXPECT_EQ(std::string(right), "-6 dB");
        d.ResetPeakMeters();
        d.UpdatePeakMeters();
        d.GetDlgItemText(IDC_CAP_PEAK_LEFT_TEXT, left);
        EXPECT_EQ(std::string(left), "-96 dB");
    });
}

// The converter's own sound, previewed, reaches the meters through the
// audio statistics: a level above the floor, from the writer's report.
TEST_F(CaptureDialogTest, ThePreviewedSoundOfTheConverterMovesTheMeters)
{
    devices.AddConverter();
    Run([&](ScriptedCapture& d) {
        ASSERT_NE(d.Controller(), nullptr);
        // The levels come from this filter, so its absence is reported here and not as a silent
        // meter further down.
        ASSERT_TRUE(d.Controller()->AudioStatisticsFilter()) << "the preview plays the converter's sound";
        CString left, right;
        d.ResetPeakMeters();
        d.UpdatePeakMeters();
        d.GetDlgItemText(IDC_CAP_PEAK_LEFT_TEXT, left);
        // The floor is confirmed first, so a higher level later must come from sound played in
        // between.
        ASSERT_EQ(std::string(left), "-96 dB");
        // Ten steps of 40 ms, 400 ms of sound, go by before the meters are read again.
        for (int step = 0; step < 10; ++step)
            devices.AdvanceMs(40);
        d.UpdatePeakMeters();
        d.GetDlgItemText(IDC_CAP_PEAK_LEFT_TEXT, left);
        d.GetDlgItemText(IDC_CAP_PEAK_RIGHT_TEXT, right);
        // Reads the number at the front of the text and stops at the space, so "-23 dB" gives -23.
        // The exact level is left open; it just has to lie above the floor.
        EXPECT_GT(std::atoi(left.GetString()), -96) << left.GetString();
        EXPECT_GT(std::atoi(right.GetString()), -96) << right.GetString();
    });
}

TEST_F(CaptureDialogTest, TheAnalogCaptureCommandOpensTheDialog)
{
    // The command is reached through the service table, as the program does it, so the dialog's
    // services have to be installed first. They are removed at the end of the test.
    InstallCaptureDialogServices();
    // The command gets a plain pointer; the record stays owned by the test and outlives the call.
    auto movie = std::make_unique<ProjektInfo>();
    // Without a device the dialog opens, says so and closes.
    GetCaptureServices().RunCaptureCommand(movie.get(), 0, 33405, 33405, 0);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Non è stato trovato nessun dispositivo per la registrazione sul tuo sistema.");
    // The dialog closed without recording, so no capture writer is left behind.
    EXPECT_EQ(GetCaptureServices().GetCaptureWriter(), nullptr);
    RemoveCaptureDialogServices();
}

} // namespace
