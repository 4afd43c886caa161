// The ZQV writer's settings dialog on the offscreen screen: the control
// states of the options record, audio off, the quality steps, a typed frame
// size through the quick value dialog, the capture controller's manual
// corrections, and the writer's answers for OK and Cancel; the quick value
// dialogs' two-step correction of refused input.
#include "ConfigTestFixture.h"
#include "DialogControls.h"
#include "DialogScripts.h"
#include "DialogSteps.h"

#include "export/QuickValueDialogs.h"
#include "export/ZqvExport.h"
#include "export/ZqvExportDialog.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "platform/user/Controls.h"
#include "platform/user/Edit.h"
#include "ResourceIds.h"
#include "audio/TvCaptureServices.h"
#include "audio/CaptureServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "TestSupport.h"

namespace {

using ScriptedJpegConfig = tev::test::Scripted<CExportJpegConfigDlg>;

// The fixture adds the skin folder and the skinned control classes to the installed program of its
// base. The capture hooks are process-wide function pointers, so they are cleared after each test
// and not left pointing at a fake.
class ZqvExportDialogTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        // The base goes first: the link is made below m_dir/prog, and create_directory_symlink
        // throws when that folder is missing or the link already exists.
        InstalledProgramTest::SetUp();
        std::filesystem::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", m_dir / "prog/Bitmaps");
        RegisterSkinnedControlClasses();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT has left a test early, which is why the hooks
        // are reset here and not at the end of the test that sets them.
        GetCaptureServices().FindCaptureController = nullptr;
        GetTvCaptureServices().GetCorrectedSampleRates = nullptr;
        GetTvCaptureServices().SetCorrectedSampleRates = nullptr;
        InstalledProgramTest::TearDown();
    }
};

// IsWindowVisible also looks at the parent windows, so this is true only while the dialog itself
// is on the screen.
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }

// Sends what a slider reports to its parent, with the slider's handle in the LPARAM. The position
// word stays 0, so this suits the line, page and end codes but not the thumb codes, which carry a
// position.
void Scroll(HWND dialog, WORD code)
{
    SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_ZQV_QUALITY)));
}

TEST_F(ZqvExportDialogTest, AnExportOpensItWithTheDefaultOptionsAndOkTakesTheChoices)
{
    ZqvSettings settings = DefaultZqvSettings();
    // 95 lies less than one page of 10 below the upper end, and two channels make the later click
    // on Mono a real change.
    settings.quality = 95;
    settings.nChannels = 2;
    settings.correctionFlags = 0;
    ScriptedJpegConfig dialog;
    dialog.script = [&](ScriptedJpegConfig& d) {
        HWND w = d.m_hWnd;
        tev::test::Screenshot(w, "zqv-export-settings");
        // No capture dialog behind it: no manual correction, and the
        // default options hide the encoder button and both corrections.
        EXPECT_FALSE(Enabled(w, IDC_ZQV_MANUAL));
        EXPECT_FALSE(Enabled(w, IDC_ZQV_HELP));
        EXPECT_FALSE(Shown(w, IDC_ZQV_ENCODER));
        EXPECT_FALSE(Shown(w, IDC_ZQV_JITTER));
        EXPECT_FALSE(Shown(w, IDC_ZQV_DEVIATION));
        EXPECT_EQ(Text(w, IDC_ZQV_QUALITY_TEXT), "95");
        EXPECT_EQ(Selected(w, IDC_ZQV_SIZE), "640x480");

        // The button is a toggle: the first click turns the sound off and disables the format
        // controls, the second turns it on again, so audioMode is still 0 after OK.
        Click(w, IDC_ZQV_NO_AUDIO);
        for (int id : {IDC_ZQV_SAMPLE_RATE, IDC_ZQV_SAMPLE_RATE_CUSTOM, IDC_ZQV_STEREO, IDC_ZQV_MONO})
            EXPECT_FALSE(Enabled(w, id)) << "audio off: " << id;
        Click(w, IDC_ZQV_NO_AUDIO);
        EXPECT_TRUE(Enabled(w, IDC_ZQV_SAMPLE_RATE));

        const struct {
            WORD code;
            const char* shown;
        } steps[] = {{SB_PAGERIGHT, "95"},  {SB_PAGELEFT, "85"}, {SB_LINERIGHT, "86"}, {SB_RIGHT, "100"},
                     {SB_LINERIGHT, "100"}, {SB_LEFT, "0"},      {SB_PAGELEFT, "0"},   {SB_PAGERIGHT, "10"}};
        for (const auto& step : steps) {
            Scroll(w, step.code);
            EXPECT_EQ(Text(w, IDC_ZQV_QUALITY_TEXT), step.shown) << "scroll code " << step.code;
        }
        Click(w, IDC_ZQV_MONO);
        Select(w, IDC_ZQV_SAMPLE_RATE, "48000");
        Click(w, IDOK);
    };
    // The script runs while the dialog is modal, and its click on OK is what ends this call. The
    // settings are compared after it has returned.
    ASSERT_EQ(dialog.DoModalWithSettings(&settings, nullptr), IDOK);
    EXPECT_EQ(settings.quality, 10u);
    EXPECT_EQ(settings.nChannels, 1);
    EXPECT_EQ(settings.nSamplesPerSec, 48000u);
    // Derived from the choices: one channel of 16 bits makes 2 bytes a sample, and 48000 samples
    // of 2 bytes make 96000 bytes a second.
    EXPECT_EQ(settings.nBlockAlign, 2);
    EXPECT_EQ(settings.nAvgBytesPerSec, 96000u) << "the format follows the rate chosen";
    EXPECT_EQ(settings.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(settings.audioMode, 0);
}

TEST_F(ZqvExportDialogTest, ATypedFrameSizeIsCorrectedAndSetsTheAspectRatio)
{
    ZqvSettings settings = DefaultZqvSettings();
    int steps = 0;
    // The quick dialog opens from inside the settings dialog, so its steps have to be in place
    // before the outer dialog runs. They go through three OKs: a bad width, a bad ratio, and a
    // size that is taken.
    tev::test::DialogSteps quick("Risoluzione", {[&](HWND q) {
                                     ++steps;
                                     EXPECT_EQ(Text(q, IDC_QUICK_WIDTH), std::to_string(settings.width));
                                     // Both values are wrong, but the first OK corrects the width
                                     // and stops there; 9999 is still in the height box
                                     // afterwards.
                                     SetDlgItemText(q, IDC_QUICK_WIDTH, "721");
                                     SetDlgItemText(q, IDC_QUICK_HEIGHT, "9999");
                                     Click(q, IDOK);
                                     EXPECT_EQ(Text(q, IDC_QUICK_WIDTH), "720") << "the width is looked at first";
                                     EXPECT_EQ(Text(q, IDC_QUICK_HEIGHT), "9999");
                                     // 1600 / 16 = 100. The width is compared with settings, which
                                     // still holds the opening size because nothing has been
                                     // accepted yet.
                                     SetDlgItemText(q, IDC_QUICK_WIDTH, "1600");
                                     SetDlgItemText(q, IDC_QUICK_HEIGHT, "16");
                                     Click(q, IDOK);
                                     EXPECT_EQ(Text(q, IDC_QUICK_WIDTH), std::to_string(settings.width))
                                         << "a ratio of 100 puts the opening size back";
                                     SetDlgItemText(q, IDC_QUICK_WIDTH, "1280");
                                     SetDlgItemText(q, IDC_QUICK_HEIGHT, "720");
                                     Click(q, IDOK);
                                 }});
    ScriptedJpegConfig dialog;
    dialog.script = [&](ScriptedJpegConfig& d) {
        Click(d.m_hWnd, IDC_ZQV_SIZE_CUSTOM);
        Click(d.m_hWnd, IDOK);
    };
    ASSERT_EQ(dialog.DoModalWithSettings(&settings, nullptr), IDOK);
    // Shows that the quick dialog really came up; the checks inside its step would otherwise not
    // have run at all.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    // The ratio is not typed anywhere: it follows from the accepted size, 1280 / 720 = 1.7778.
    EXPECT_NEAR(settings.aspectRatio, 16.0 / 9.0, 1e-3);
}

// The height is checked once the width keeps its rule: an OK that corrects
// it leaves the dialog open on the corrected text, selected for the user to
// see or retype, and the next OK takes it.
TEST_F(ZqvExportDialogTest, AHeightOffTheAlignmentIsCorrectedInPlaceAndTheNextOkTakesIt)
{
    // Declared before the steps because they ask this very object whether its modal loop goes on.
    CExportQuickConfResDlg dialog;
    tev::test::DialogSteps quick("Risoluzione", {[&](HWND q) {
                                     // 330 is no multiple of 8 and goes down to 328 = 41 * 8, not
                                     // up to 336. The width of 640 already fits, so the check gets
                                     // as far as the height.
                                     SetDlgItemText(q, IDC_QUICK_HEIGHT, "330");
                                     Click(q, IDOK);
                                     EXPECT_TRUE(dialog.ContinueModal()) << "the correcting OK keeps the dialog open";
                                     EXPECT_EQ(Text(q, IDC_QUICK_WIDTH), "640");
                                     EXPECT_EQ(Text(q, IDC_QUICK_HEIGHT), "328");
                                     EXPECT_EQ(GetFocus(), GetDlgItem(q, IDC_QUICK_HEIGHT));
                                     // EM_GETSEL packs the start of the selection into the low
                                     // word and its end into the high word: 0 to 3 is the whole of
                                     // "328".
                                     EXPECT_EQ(SendMessage(GetDlgItem(q, IDC_QUICK_HEIGHT), EM_GETSEL, 0, 0),
                                               MAKELRESULT(0, 3));
                                     Click(q, IDOK);
                                     if (dialog.ContinueModal()) // a refused second OK fails, not hangs
                                         Click(q, IDCANCEL);
                                 }});
    int width = 640, height = 480;
    // Edit takes both numbers by reference, as the opening values and as the result.
    EXPECT_EQ(dialog.Edit(width, height), IDOK);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 328);
}

// A capture controller that knows one correction and keeps what it is given.
struct FakeController {
    // The hooks are plain function pointers that cannot carry an object, so the state is static.
    // It outlives a test and has to be set afresh by the one that uses it.
    static inline std::map<double, double> known, given;
    // The address merely serves as a handle that is not null; Get and Set work on the static maps
    // and ignore it.
    static void* Find(HWND) { return &known; }
    // A rate without an entry gets 0.0, which the dialog shows as an empty box.
    static void Get(void*, const double* nominal, double* corrected, int count)
    {
        for (int i = 0; i < count; ++i)
            corrected[i] = known.count(nominal[i]) ? known[nominal[i]] : 0.0;
    }
    static void Set(void*, const double* nominal, const double* corrected, int count, int64_t weight)
    {
        EXPECT_EQ(weight, 21600000);
        for (int i = 0; i < count; ++i)
            given[nominal[i]] = corrected[i];
    }
};

TEST_F(ZqvExportDialogTest, FromACaptureDialogTheManualCorrectionsAreShownAndHandedBack)
{
    FakeController::known = {{48000, 48010.5}};
    FakeController::given.clear();
    GetCaptureServices().FindCaptureController = FakeController::Find;
    GetTvCaptureServices().GetCorrectedSampleRates = FakeController::Get;
    GetTvCaptureServices().SetCorrectedSampleRates = FakeController::Set;
    CWnd parent;
    // A real window is needed as the parent, since its handle is what the controller is looked up
    // with; Find accepts any.
    ASSERT_TRUE(parent.CreateEx(0, "Static", "capture", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    ZqvSettings settings = DefaultZqvSettings();
    settings.nSamplesPerSec = 48000;
    // Bit 0x1 is the deviation correction. It enables the manual box, and the click on the
    // deviation button further down clears it to 0.
    settings.correctionFlags = 0x1;
    ZqvDialogOptions options; // everything shown and enabled
    ScriptedJpegConfig dialog(&parent);
    dialog.script = [&](ScriptedJpegConfig& d) {
        HWND w = d.m_hWnd;
        EXPECT_TRUE(Shown(w, IDC_ZQV_DEVIATION));
        EXPECT_EQ(tev::test::CutTexts(w), std::vector<std::string>()) << "each text shows whole";
        EXPECT_TRUE(Enabled(w, IDC_ZQV_MANUAL)) << "the deviation correction is on";
        EXPECT_TRUE(Enabled(w, IDC_ZQV_HELP));
        // The number comes from Get for the selected rate, 48000, and is written with six
        // decimals.
        EXPECT_EQ(Text(w, IDC_ZQV_MANUAL), "48010.500000");
        SetDlgItemText(w, IDC_ZQV_MANUAL, "0");
        // The box belongs to the selected rate, so choosing 44100 replaces its text with that
        // rate's correction. What is typed next counts for 44100.
        Select(w, IDC_ZQV_SAMPLE_RATE, "44100");
        EXPECT_EQ(Text(w, IDC_ZQV_MANUAL), "") << "no correction for 44100";
        SetDlgItemText(w, IDC_ZQV_MANUAL, "44090.25");
        // Turning the correction off disables the box but does not throw the typed number away:
        // 44090.25 is still handed to Set on OK.
        Click(w, IDC_ZQV_DEVIATION);
        EXPECT_FALSE(Enabled(w, IDC_ZQV_MANUAL));
        Click(w, IDOK);
    };
    ASSERT_EQ(dialog.DoModalWithSettings(&settings, &options), IDOK);
    EXPECT_EQ(settings.correctionFlags, 0u);
    EXPECT_EQ(FakeController::given[48000], 0.0) << "a correction of 0 is handed on as 0";
    // The comparison can be exact because a fraction of .25 has an exact binary form.
    EXPECT_EQ(FakeController::given[44100], 44090.25);
    parent.DestroyWindow();
}

TEST_F(ZqvExportDialogTest, TheWriterTakesTheSettingsOnOkAndAnswersOneOnCancel)
{
    CJpegVideoExport* writer = new CJpegVideoExport;
    // Cancel has to come first: it must leave the default width, and after the OK round the same
    // writer holds 720.
    for (const int button : {IDCANCEL, IDOK}) {
        tev::test::DialogSteps steps("Esportazione ORVEX Video", {[&](HWND w) {
                                         Select(w, IDC_ZQV_SIZE, "720x576");
                                         Click(w, button);
                                     }});
        const HRESULT hr = writer->ShowSettingsDialog(nullptr, nullptr, 0, 0);
        // S_FALSE is 1 and still a success code, so a caller has to compare with S_OK; SUCCEEDED
        // would not tell Cancel from OK.
        EXPECT_EQ(hr, button == IDOK ? S_OK : S_FALSE);
        FormatInfo info{};
        // The mask names the fields to fill in; 0x4 is the rectangle read below.
        info.vsi_Mask = 0x4;
        ASSERT_EQ(writer->GetFormatInfo(&info, nullptr), S_OK);
        EXPECT_EQ(info.vsi_Rect.right, button == IDOK ? 720 : DefaultZqvSettings().width);
    }
    // The writer is reference counted, so it is given back with Release and not with delete.
    writer->Release();
}

TEST_F(ZqvExportDialogTest, QuickValuesAreMarkedOnceThenClampedAndAcceptedWhenValid)
{
    double rate = 25;
    // Three OKs for one bad value: the first marks the text and leaves it as typed, the second
    // replaces 0 with the lower limit, the third accepts that limit.
    tev::test::DialogSteps steps("Frequenza frame:", {[&](HWND q) {
                                     SetDlgItemText(q, IDC_QUICK_VALUE, "0");
                                     Click(q, IDOK);
                                     EXPECT_EQ(Text(q, IDC_QUICK_VALUE), "0") << "first: the text is marked";
                                     Click(q, IDOK);
                                     EXPECT_EQ(Text(q, IDC_QUICK_VALUE), "0.00001") << "second: clamped";
                                     Click(q, IDOK);
                                 }});
    CExportQuickConfFrameRateDlg frameRate;
    EXPECT_EQ(frameRate.Edit(rate), IDOK);
    EXPECT_DOUBLE_EQ(rate, 0.00001);

    double ratio = 1;
    tev::test::DialogSteps aspect("Rapporto pagine:", {[&](HWND q) {
                                      // A ratio may be typed as two numbers with a colon. The
                                      // narrow tolerance shows that 16 / 9 is computed in full and
                                      // not taken from a rounded text.
                                      SetDlgItemText(q, IDC_QUICK_VALUE, "16:9");
                                      Click(q, IDOK);
                                  }});
    CExportQuickConfAspectRatioDlg aspectDialog;
    EXPECT_EQ(aspectDialog.Edit(ratio), IDOK);
    EXPECT_NEAR(ratio, 16.0 / 9.0, 1e-9);

    unsigned sampleRate = 44100;
    tev::test::DialogSteps rates("Cambia Samplerate", {[&](HWND q) {
                                     // The upper limit works the same way: 100000 is marked by the
                                     // first OK and becomes 96000 with the second. Cancel then
                                     // drops the clamped value too, so the caller keeps 44100.
                                     SetDlgItemText(q, IDC_QUICK_VALUE, "100000");
                                     Click(q, IDOK);
                                     Click(q, IDOK);
                                     EXPECT_EQ(Text(q, IDC_QUICK_VALUE), "96000");
                                     Click(q, IDCANCEL);
                                 }});
    CExportQuickConfSampleRateDlg sampleRateDialog;
    EXPECT_EQ(sampleRateDialog.Edit(sampleRate), IDCANCEL);
    EXPECT_EQ(sampleRate, 44100u) << "cancel keeps the value";
}

} // namespace
