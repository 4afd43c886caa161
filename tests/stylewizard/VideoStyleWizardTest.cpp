// "Cadrelle" on the offscreen screen with the program's skin: projects it
// refuses, the automatic mode that runs once and closes, a run tried and
// kept or given back, and the intensity box that refuses what is out of
// range.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"
#include "DialogSteps.h"
#include "TestSupport.h"
#include "tests/support/ArrangementBuilder.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "import/ImportController.h"
#include "import/ImportFileFilters.h"
#include "core/UsageCounterServices.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/core/GuiLibrary.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "core/List.h"
#include "model/DocumentServices.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/TitleServices.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "pictures/DibToolkit.h"
#include "pictures/FrameCache.h"
#include "platform/media/AudioOutput.h"
#include "platform/user/Compositor.h"
#include "platform/user/Timer.h"
#include "video/DrawingWorker.h"
#include "video/VideoOutput.h"
#include "video/PlaybackFrames.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "platform/mfc/WinApp.h"
#include "shell/OnlineServices.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleWizardInstall.h"
#include "stylewizard/VideoStyleWizard.h"
#include "transport/ShuttleHandler.h"
#include "transport/TransportCommands.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace tev::test;

namespace {

namespace fs = std::filesystem;
using ScriptedWizard = Scripted<CVideoStyleWizard>;

// Message ids shown to the user, in the order shown. The lists are globals because the service
// hooks that fill them are lambdas without captures; SetUp empties both.
std::vector<UINT> g_messages;
// Counted uses as "group:name", for example "CADRELLE:Party".
std::vector<std::string> g_counted;

// The message is sent, not posted, so the button's command has been handled when this returns and
// a test can read the result in its next statement.
void ClickButton(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK, 0, 0); }

// Most tests build the dialog directly as a ScriptedWizard, give it a script and call DoModal. The
// script runs while the dialog is open, copies what it sees into the test's locals and mostly ends
// by clicking Cancel; the locals are checked after DoModal returns. Tests of the refusals and of
// the automatic mode go through OpenVideoStyleWizard instead, which also decides whether the
// dialog opens at all.
class StyleWizardTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        InstallModelServices();
        InstallAudioEngineLinks();
        // Nothing later in the set-up makes sense without the engine, so a failure ends it here
        // and the test body is skipped.
        ASSERT_EQ(InitAudioEngine(), 1);
        RegisterSkinnedControlClasses();
        InstallStyleWizardServices();
        // The transport's position broadcast reaches the wizard's time code.
        GetTransportServices().BroadcastPlayPosition = &BroadcastPlayPosition;
        // The program folder is a temporary one; linking the skin into it lets the controls load
        // their real pictures.
        fs::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", m_dir.Path() / "prog/Bitmaps");
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
        // The application only borrows the window, so TearDown clears this pointer before it
        // destroys the window.
        m_app.m_pMainWnd = &m_main;
        const fs::path root = m_dir.Path() / "Styles";
        fs::create_directories(root / "Party");
        // One style with a single effect of one to two seconds. At 1000 samples a second its
        // longest is 2000 samples, which is the picture length the tests expect after a run.
        std::ofstream(root / "Party/style.ini")
            << "[Style]\nname=Party\n[1]\nname=Zoom\ntype=5\nminlength=1\nmaxlength=2\nfrequency=-1\n";
        // The directory is stored with its closing slash, and the buffer takes at most MAX_PATH
        // characters.
        std::snprintf(SaveSampleBase.StyleDirectory, MAX_PATH, "%s/", root.c_str());
        g_messages.clear();
        g_counted.clear();
        // Messages are recorded instead of shown, so a refusal cannot stop the test at a box that
        // waits for an answer.
        GetRequesterServices().ShowMessageId = [](UINT id) { g_messages.push_back(id); };
        GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
            g_counted.push_back(std::string(group) + ":" + name);
        };
        arrangement = std::make_unique<ArrangementBuilder>(5);
        p = arrangement->vip;
        p->pi_Periods = 1000;
        p->pi_FrameRate = 25.0;
        // Four pictures of 4000 samples, end to end on the first track, fill 0-16000. A run with
        // the Party style leaves each with 2000, so the movie shrinks to 8000.
        for (int i = 0; i < 4; ++i)
            arrangement->Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE);
        // As a loaded movie: its state has an undo copy.
        (void)CreateUndoProjekt(p);
    }
    void TearDown() override
    {
        // The hooks are taken out first, so nothing that happens while the movie and the window go
        // is recorded or broadcast to the wizard.
        GetRequesterServices().ShowMessageId = nullptr;
        GetUsageCounterServices().CountUse = nullptr;
        GetTransportServices().BroadcastPlayPosition = nullptr;
        RemoveStyleWizardServices();
        // The movie goes while the model services and the audio engine are still installed; they
        // are removed in the reverse of the order in which SetUp put them in.
        arrangement.reset();
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
        InstalledProgramTest::TearDown();
    }
    // New start and end markers.
    void AddRangeMarkers(int32_t start, int32_t end)
    {
        // One placement serves both markers, its position rewritten in between. New entries are
        // added here; MoveRangeMarkers, used in a later test, moves ones that exist.
        MarkerPlacement at;
        at.mp_Position = start;
        NewCursorEntry(p, MARKER_TYPE_START, &at, nullptr);
        at.mp_Position = end;
        NewCursorEntry(p, MARKER_TYPE_END, &at, nullptr);
    }
    // The lengths of the first track's objects with a space after each, "4000 4000 4000 4000 "
    // before a run. The closing space belongs to the expected strings too.
    std::string Lengths()
    {
        std::string all;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
            all += std::to_string(o->ple_EndZeit - o->ple_StartZeit) + ' ';
        return all;
    }

    CWinApp m_app{"cadrelle"};
    CWnd m_main;
    // Declared before the scope that takes a reference to it, so it is built first and destroyed
    // last.
    HeadlessUiSink m_sink;
    UiSinkScope m_scope{m_sink};
    std::unique_ptr<ArrangementBuilder> arrangement;
    // Borrowed from arrangement and valid until TearDown resets that.
    ProjektInfo* p = nullptr;
};

TEST_F(StyleWizardTest, ProjectsThatCannotBeStyledAreRefusedWithTheirMessage)
{
    // A style name that was not scanned from the folder ends the call with 0 before any message,
    // unlike the refusals below, which each report one id.
    StyleWizardParams unknown;
    unknown.style = "Wedding";
    EXPECT_EQ(OpenVideoStyleWizard(p, &unknown, nullptr, VSW_MODE_AUTOMATIC), 0);
    EXPECT_TRUE(g_messages.empty()) << "a style not installed: nothing opens, nothing is said";

    // These movies differ from an accepted one in one respect each: objects on the second track
    // only, no objects at all, and sound without pictures on the first track.
    ArrangementBuilder secondOnly(5);
    secondOnly.Add(1, 0, 1000, MF_PICTURE);
    EXPECT_EQ(OpenVideoStyleWizard(secondOnly.vip, nullptr, nullptr, 0), 0);
    ArrangementBuilder empty(5);
    EXPECT_EQ(OpenVideoStyleWizard(empty.vip, nullptr, nullptr, 0), 0);
    ArrangementBuilder sound(5);
    sound.Add(0, 0, 1000, MF_WAVEFILE);
    EXPECT_EQ(OpenVideoStyleWizard(sound.vip, nullptr, nullptr, 0), 0);
    // The movie that was fine until now is refused as well once this bit is set on its fourth
    // track.
    arrangement->Track(3)->si_Flags |= 0x40;
    EXPECT_EQ(OpenVideoStyleWizard(p, nullptr, nullptr, 0), 0);
    // The ids stand in the order of the calls: 3612 for the empty first track, 3583 for the empty
    // movie, 5985 for the sound alone and 5990 for the track flag. The unknown style added none.
    EXPECT_EQ(g_messages, (std::vector<UINT>{3612, 3583, 5985, 5990}));
}

TEST_F(StyleWizardTest, TheAutomaticModeRunsOnceAndKeepsTheResult)
{
    StyleWizardParams params;
    params.style = "Party";
    // Used only in the failure text below, to show what the run started from.
    const std::string before = Lengths();
    // Inside the dialog (its OK counts the style) the option word and the
    // play mode change.
    static std::vector<int32_t> viewModes;
    viewModes.clear();
    // The movie has draw mode 3, so the expected list {0, 3} means a switch to mode 0 at opening
    // and a return to the movie's own mode at the end.
    GetViewServices().SwitchViewMode = [](ProjektInfo*, int32_t mode, int) { viewModes.push_back(mode); };
    static ProjektInfo* project;
    project = p;
    // Replaces the fixture's recorder but still records. The count for the chosen style comes
    // while the dialog is still open, which makes it a place to disturb the settings from inside.
    GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
        g_counted.push_back(std::string(group) + ":" + name);
        if (std::string(group) == "CADRELLE") {
            // The bit is flipped, whatever it was, and the play mode becomes 8. Both must be back
            // at their old values after the call, which shows that they are restored and not
            // merely left alone.
            SaveSampleBase.Flags ^= 0x4;
            project->pi_PlayMode = 8;
        }
    };
    p->pi_DrawMode = 3;
    p->pi_PlayMode = 1;
    // Starts at zero so that the 0x8000 expected afterwards can only have been set during the
    // call.
    SaveSampleBase.Flags6 = 0;
    const int32_t flags = SaveSampleBase.Flags;
    // Two ticks of the automatic timer: the run, then the close.
    EXPECT_EQ(OpenVideoStyleWizard(p, &params, nullptr, VSW_MODE_AUTOMATIC | VSW_MODE_NO_MUSIC), 1);
    GetViewServices().SwitchViewMode = nullptr;
    EXPECT_EQ(viewModes, (std::vector<int32_t>{0, 3})) << "the arrangement view while open, then the old one";
    EXPECT_EQ(SaveSampleBase.Flags & 0x4, flags & 0x4);
    EXPECT_EQ(p->pi_PlayMode, 1);
    EXPECT_EQ(SaveSampleBase.Flags6, 0x8000);
    EXPECT_EQ(Lengths(), "2000 2000 2000 2000 ") << "each picture brought to the effect's longest, from " << before;
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
        EXPECT_EQ(o->ple_StyleFlags, 0u) << "OK clears the run's marks";
    // Searched for rather than compared as a whole list, because other uses may be counted in the
    // same run.
    EXPECT_NE(std::find(g_counted.begin(), g_counted.end(), "CADRELLE:Party"), g_counted.end());
    EXPECT_NE(std::find(g_counted.begin(), g_counted.end(), "MODULES:UseVideoStyleWizard"), g_counted.end());
}

TEST_F(StyleWizardTest, ARunIsTriedAndCancelGivesTheMovieBack)
{
    const std::string before = Lengths();
    std::string tried;
    bool okBefore = true, okAfter = false;
    std::string styleShown, timeCode;
    // The dialog is built directly here, without OpenVideoStyleWizard, so the test reads the style
    // folders itself before the wizard fills its list.
    ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
    ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    // Marks the movie's present undo state as the one at opening. Cancel has to return to it,
    // which the last check of this test proves by comparing the lengths with those from before.
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        CString text;
        d.GetDlgItemText(IDC_VSW_STYLE, text);
        styleShown = text.GetString();
        // There is nothing to keep before a first run, so OK is off at opening and on once the run
        // is through.
        okBefore = d.GetDlgItem(IDOK)->IsWindowEnabled();
        Screenshot(d.m_hWnd, "style-wizard");
        ClickButton(d, IDC_VSW_APPLY_VIDEO_STYLE);
        okAfter = d.GetDlgItem(IDOK)->IsWindowEnabled();
        tried = Lengths();
        // At 1000 samples a second and 25 frames, 2040 is two seconds and one frame of 40 samples,
        // shown as 00:00:02:01. The call with -1 that follows must leave this text standing.
        GetTransportServices().BroadcastPlayPosition(p, 2040, false);
        UpdateStyleWizardTimeCode(-1);
        d.GetDlgItemText(IDC_IE_TIME_DISPLAY, text);
        timeCode = text.GetString();
        ClickButton(d, IDCANCEL);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    EXPECT_EQ(styleShown, "Party");
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(tried, "2000 2000 2000 2000 ");
    EXPECT_EQ(timeCode, "00:00:02:01") << "the position broadcast shows in the wizard; -1 changes nothing";
    EXPECT_EQ(Lengths(), before);
}

// OK, Cancel, "...", "Avanzate..." and "Elabora testo...", on or off.
std::string RunButtons(CWnd& dialog)
{
    std::string states;
    // The string follows this order, so "01110" means OK off, Cancel, music choice and advanced
    // on, and intro editing off. The casts give the braced list a single type.
    for (int id : {IDOK, IDCANCEL, int(IDC_VSW_CHOOSE_MUSIC), int(IDC_VSW_ADVANCED), int(IDC_VSW_EDIT_INTRO)})
        states += dialog.GetDlgItem(id)->IsWindowEnabled() ? '1' : '0';
    return states;
}

// While a run changes the arrangement its buttons are off; then they are as
// before with OK on, also when the question about foreign objects stops the
// run, which leaves the markers where they were. With mode bit 0x4 the
// apply button blinks again after the run.
TEST_F(StyleWizardTest, ARunHoldsItsButtonsAndGivesThemBackAsTheyWere)
{
    ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
    // A video on the second track makes the run ask its question, which is how the test reaches
    // the path where the user stops it.
    arrangement->Add(1, 2000, 3000, MF_VIDEO); // foreign to the style
    p->pi_Size = 16000;
    AddRangeMarkers(1000, 9000);
    (void)CreateUndoProjekt(p);
    // The question's hook has no captures, so its answer, its record and the dialog it looks at
    // are static.
    static int answer;
    static std::vector<std::string> during;
    static CWnd* shown;
    GetRequesterServices().AskKeyedTwoButtons = [](const char*, UINT, UINT, const char*, UINT) {
        // The buttons are read at the moment the question is asked, which is the one look into the
        // run that the stopped case is sure to give.
        during.push_back(RunButtons(*shown));
        return answer;
    };
    struct Case {
        int answer;
        uint32_t mode;
        std::string before, after;
        // Start and end marker after the run. Answer 2 stops it and leaves them at 1000 and 9000;
        // with answer 1 it goes through and they enclose the result, four pictures of 2000 samples
        // from 0 to 8000.
        std::array<int32_t, 2> markers;
        bool blinking;
    } cases[] = {
        {2, 0, "01110", "11110", {1000, 9000}, false},
        {1, VSW_MODE_NO_MUSIC | VSW_MODE_BLINK, "01010", "11010", {0, 8000}, true},
    };
    for (const Case& c : cases) {
        answer = c.answer;
        during.clear();
        std::string before, after;
        std::array<int32_t, 2> markers{};
        // Starts as the opposite of what is expected, so a script that never got to read the
        // button fails the check.
        bool blinking = !c.blinking;
        ScriptedWizard wizard(p, nullptr, nullptr, c.mode);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            shown = &d;
            // The wizard's own progress callback is kept and called from the wrapper, so the
            // wizard still shows its progress while the test looks on.
            const auto show = d.run.vsw_ShowProgress;
            d.run.vsw_ShowProgress = [&d, show](const StyleRunState& state) {
                // Two looks are enough, and the limit keeps the list short. Entries made by the
                // question count towards it too.
                if (during.size() < 2)
                    during.push_back(RunButtons(d));
                show(state);
            };
            before = RunButtons(d);
            ClickButton(d, IDC_VSW_APPLY_VIDEO_STYLE);
            after = RunButtons(d);
            // Read before Cancel is clicked, because Cancel gives back the movie as it was at
            // opening.
            markers = {FindMarkerOfType(p, MARKER_TYPE_START)->mle_StartSample,
                       FindMarkerOfType(p, MARKER_TYPE_END)->mle_StartSample};
            blinking = d.apply.IsAnimationRunning();
            ClickButton(d, IDCANCEL);
        };
        (void)wizard.DoModal();
        EXPECT_EQ(before, c.before) << c.answer;
        // An assertion, because front and back of an empty list are undefined.
        ASSERT_FALSE(during.empty()) << c.answer;
        EXPECT_EQ(during.front(), "00000") << c.answer;
        EXPECT_EQ(during.back(), "00000") << c.answer;
        EXPECT_EQ(after, c.after) << c.answer;
        EXPECT_EQ(markers, c.markers) << c.answer;
        EXPECT_EQ(blinking, c.blinking) << c.answer;
    }
    GetRequesterServices().AskKeyedTwoButtons = nullptr;
}

// What the wizard shows at opening follows the caller's mode and record
// and the program's switch for the test button.
TEST_F(StyleWizardTest, TheOpeningFollowsTheModeTheRecordAndTheTestSwitch)
{
    ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
    // The test switch is read from the program's ini, so it has to be written before each dialog
    // opens. It is set to "0" after the last case for the tests that follow.
    CProgramIniAccess* ini = GetProgramIniAccess();
    ASSERT_NE(ini, nullptr);
    StyleWizardParams params;
    params.style = "Party";
    params.introText = "Estate";
    struct Case {
        uint32_t mode;
        bool record;
        const char* testSwitch;
        // Advanced and test shown; music, fit and intro boxes; intro
        // editing enabled; the intensity.
        std::string expected;
    } cases[] = {
        {0, false, "0", "10 110 0 50"},
        {VSW_MODE_NO_ADVANCED | VSW_MODE_NO_MUSIC_FIT, false, "1", "01 100 0 50"},
        {VSW_MODE_NO_MUSIC, true, "0", "10 011 1 100"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ini->WriteIniText("Special", "EnableTestBtnForStyleWizard", c.testSwitch));
        std::string seen;
        // Without a record the wizard starts from its own defaults, so the first two cases vary
        // the mode and the ini switch alone.
        ScriptedWizard wizard(p, c.record ? &params : nullptr, nullptr, c.mode);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            const auto on = [&](bool b) { seen += b ? '1' : '0'; };
            on(d.GetDlgItem(IDC_VSW_ADVANCED)->IsWindowVisible());
            on(d.GetDlgItem(IDC_VSW_TEST)->IsWindowVisible());
            seen += ' ';
            for (int id : {IDC_VSW_USE_MUSIC, IDC_VSW_FIT_TO_MUSIC, IDC_VSW_INTRO_TEXT_ON})
                on(d.IsDlgButtonChecked(id) == BST_CHECKED);
            seen += ' ';
            on(d.GetDlgItem(IDC_VSW_EDIT_INTRO)->IsWindowEnabled());
            seen += ' ' + DlgItemText(d.m_hWnd, IDC_VSW_EFFECT_INTENSITY);
            ClickButton(d, IDCANCEL);
        };
        (void)wizard.DoModal();
        EXPECT_EQ(seen, c.expected) << c.mode << " " << c.record;
    }
    (void)ini->WriteIniText("Special", "EnableTestBtnForStyleWizard", "0");
}

// After a run: the balance fader scales nothing, the length fader scales
// the pictures, and switching "fit to the music" on brings back the movie
// the run started from, with the length fader at 100.
TEST_F(StyleWizardTest, OnlyTheLengthFaderScalesAndFittingToTheMusicUndoesIt)
{
    ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
    const std::string before = Lengths();
    std::string ran, balanced, scaled, fitted;
    long lengthShown = 0;
    static int refreshes;
    ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        ClickButton(d, IDC_VSW_APPLY_VIDEO_STYLE);
        // The length after the run is the reference for the fader steps; the one before the run is
        // the reference for the last step.
        ran = Lengths();
        // The balance at the length fader's own value.
        d.balance.SetPos(100, FALSE, FALSE);
        // The handler is told the sender and its control id. This call carries the balance
        // fader's, so the movie must stay as the run left it.
        d.OnFaderPositionChanged(CZQ_Sender(&d.balance, IDC_VSW_SLIDER_BALANCE), 100, 1);
        balanced = Lengths();
        // The position is set quietly and the handler then called directly, as if the user had
        // moved the fader to 150 percent.
        d.length.SetPos(150, FALSE, FALSE);
        d.OnFaderPositionChanged(CZQ_Sender(&d.length, IDC_VSW_SLIDER_VIP_LENGTH), 150, 1);
        scaled = Lengths();
        // (Without music the box is disabled: its click is sent.)
        d.CheckDlgButton(IDC_VSW_FIT_TO_MUSIC, BST_CHECKED);
        // Zeroed just before the click, so that refreshes caused by the run or by the fader are
        // not counted.
        refreshes = 0;
        GetDocumentServices().UpdateProjectAfterChange = [](ProjektInfo*, int, int, int) { ++refreshes; };
        // The same notification the box would send for a click, with its id and code in one word
        // and its window in the other.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VSW_FIT_TO_MUSIC, BN_CLICKED),
                      reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_VSW_FIT_TO_MUSIC)->m_hWnd));
        GetDocumentServices().UpdateProjectAfterChange = nullptr;
        fitted = Lengths();
        lengthShown = d.length.GetPos();
        ClickButton(d, IDCANCEL);
    };
    (void)wizard.DoModal();
    EXPECT_EQ(balanced, ran);
    EXPECT_NE(scaled, ran);
    // The pictures are back at 4000 samples, so the run is undone and not only the scaling.
    EXPECT_EQ(fitted, before);
    EXPECT_EQ(refreshes, 1) << "the restored movie is brought up to date";
    EXPECT_EQ(lengthShown, 100);
}

// The length fader stands at 10 at least, and scaling switches fitting to
// the music off in its box too.
TEST_F(StyleWizardTest, TheLengthFaderStopsAtTenAndClearsTheFitToMusicBox)
{
    ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
    // Both start as the opposite of the expected state, so each has to be read in the script for
    // the test to pass.
    UINT boxBefore = BST_UNCHECKED, boxAfter = BST_CHECKED;
    long shown = -1;
    ScriptedWizard wizard(p, nullptr, nullptr, 0);
    wizard.script = [&](ScriptedWizard& d) {
        boxBefore = d.IsDlgButtonChecked(IDC_VSW_FIT_TO_MUSIC);
        // 4 is under the lowest position. The handler gets this raw value and has to move the
        // fader itself up to 10, not merely limit what it calculates.
        d.length.SetPos(4, FALSE, FALSE);
        d.OnFaderPositionChanged(CZQ_Sender(&d.length, IDC_VSW_SLIDER_VIP_LENGTH), 4, 1);
        shown = d.length.GetPos();
        boxAfter = d.IsDlgButtonChecked(IDC_VSW_FIT_TO_MUSIC);
        ClickButton(d, IDCANCEL);
    };
    (void)wizard.DoModal();
    EXPECT_EQ(boxBefore, UINT(BST_CHECKED));
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(boxAfter, UINT(BST_UNCHECKED));
}

// A movie of fewer tracks than a style fills, styled all the same: OK
// finds no music track and keeps the result.
TEST_F(StyleWizardTest, OkKeepsTheRunOfAMovieWithoutAMusicTrack)
{
    // Two tracks against the five of the fixture's movie. The dialog is built directly, which goes
    // round the question that OpenVideoStyleWizard asks about a movie of this kind.
    ArrangementBuilder small(2);
    small.vip->pi_Periods = 1000;
    small.vip->pi_FrameRate = 25.0;
    for (int i = 0; i < 4; ++i)
        small.Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE);
    (void)CreateUndoProjekt(small.vip);
    // Scanned for this small movie, which also gets its own undo copy and snapshot; the fixture's
    // movie plays no part here.
    ASSERT_TRUE(ScanStyleFolders(small.vip, GetStyleRoot().c_str(), 0));
    ScriptedWizard wizard(small.vip, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(small.vip);
    wizard.script = [&](ScriptedWizard& d) {
        ClickButton(d, IDC_VSW_APPLY_VIDEO_STYLE);
        // The script leaves through OK. With no music track to look at, this must still close the
        // dialog and leave the four pictures at 2000.
        ClickButton(d, IDOK);
    };
    EXPECT_EQ(wizard.DoModal(), IDOK);
    for (PlayListEntry* o : ObjectsOf(small.Track(0)))
        EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, 2000);
}

// Before a movie of fewer than five tracks the user is asked whether to
// open its properties, go on or stop; a caller's record and the automatic
// mode are never asked and stop.
TEST_F(StyleWizardTest, OnlyTheUserIsAskedAboutAMovieOfFewTracks)
{
    ArrangementBuilder small(2);
    small.vip->pi_Periods = 1000;
    for (int i = 0; i < 4; ++i)
        small.Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE);
    (void)CreateUndoProjekt(small.vip);
    static int asked, answer;
    static std::vector<uintptr_t> posted;
    // The hook also checks the three button texts and their order, which the answers 1 to 3 refer
    // to.
    GetRequesterServices().AskThreeButtons = [](const char*, UINT first, UINT second, UINT third) {
        EXPECT_EQ((std::array<UINT, 3>{first, second, third}), (std::array<UINT, 3>{3635, 3637, 3636}));
        ++asked;
        return answer;
    };
    // Other messages may be posted to the main frame as well, so only commands are kept.
    GetMainFrameServices().PostToMainFrame = [](uint32_t message, uintptr_t command, intptr_t) {
        if (message == WM_COMMAND)
            posted.push_back(command);
    };
    StyleWizardParams params;
    params.style = "Party";
    struct Case {
        bool record;
        uint32_t mode;
        int answer;
        // How often the user is asked and how many wizard dialogs open. Of the six cases only
        // answer 2 from the user leads to a dialog; the three with a record or the automatic mode
        // would also go on with answer 2 if they did ask.
        int asked, opened;
        std::vector<uintptr_t> posted;
    } cases[] = {
        {false, 0, 1, 1, 0, {33310}}, // the project's properties first
        {false, 0, 2, 1, 1, {}},      // go on
        {false, 0, 3, 1, 0, {}},      // stop
        {true, VSW_MODE_AUTOMATIC, 2, 0, 0, {}},
        {true, 0, 2, 0, 0, {}},
        {false, VSW_MODE_AUTOMATIC, 2, 0, 0, {}},
    };
    for (const Case& c : cases) {
        asked = 0;
        answer = c.answer;
        posted.clear();
        // Waits for a dialog with the wizard's caption and cancels it. The command is posted, so
        // the step returns before the dialog begins to close.
        DialogSteps steps("Cadrelle", {[](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); }});
        // 0 in each case, whether the wizard was not opened or was opened and cancelled; the
        // counts below tell these apart.
        EXPECT_EQ(OpenVideoStyleWizard(small.vip, c.record ? &params : nullptr, nullptr, c.mode | VSW_MODE_NO_MUSIC),
                  0);
        EXPECT_EQ(asked, c.asked) << c.record << " " << c.mode << " " << c.answer;
        EXPECT_EQ(steps.opened, c.opened) << c.record << " " << c.mode << " " << c.answer;
        EXPECT_EQ(posted, c.posted) << c.answer;
    }
    GetRequesterServices().AskThreeButtons = nullptr;
    GetMainFrameServices().PostToMainFrame = nullptr;
}

// Playback of the preview as the engine sees it, without a sound device.
struct FakePlayback {
    FakePlayback()
    {
        // The flag is static and keeps its value from an earlier use, so each new object starts
        // with playback off.
        playing = false;
        GetAudioEngineServices().IsPlaying = [] { return playing; };
        GetAudioEngineServices().StopPlaying = [] { playing = false; };
    }
    ~FakePlayback() { kept.Restore(); }
    // Static so that the hooks, which have no captures, share it with the tests, which set it
    // directly to pretend that the preview plays.
    static inline bool playing = false;
    // As a member it is built before the constructor's body runs, so it holds the services as they
    // were before the two hooks were replaced; the destructor puts those back.
    ServiceSnapshot kept;
};

// The preview stops before the effect tuning and the intro text open, when
// the automatic run failed and when the wizard goes.
TEST_F(StyleWizardTest, ThePreviewStopsBeforeTheSmallDialogsAndWhenTheWizardEnds)
{
    FakePlayback playback;
    struct Case {
        int button;
        const char* caption;
    } cases[] = {{IDC_VSW_ADVANCED, "Impostazioni"}, {IDC_VSW_EDIT_INTRO, "Elaborazione testo intro"}};
    for (const Case& c : cases) {
        // Starts as true for each case, so a small dialog that fails to open, and therefore does
        // not look, fails the check.
        static bool playingAtOpen;
        playingAtOpen = true;
        DialogSteps steps(c.caption, {[](HWND dialog) {
                              // Sampled as the small dialog opens: by then the wizard must already
                              // have stopped the playback that the script switched on.
                              playingAtOpen = FakePlayback::playing;
                              PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                          }});
        ScriptedWizard wizard(p, nullptr, nullptr, 0);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            FakePlayback::playing = true;
            // The command is sent to the wizard itself, which also works for the intro button
            // while that is disabled. The small dialog is modal, so the call returns after the
            // step has cancelled it.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
            ClickButton(d, IDCANCEL);
        };
        ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
        (void)wizard.DoModal();
        EXPECT_EQ(steps.opened, 1) << c.caption;
        EXPECT_FALSE(playingAtOpen) << c.caption;
    }

    bool playingAfterFailure = true;
    {
        // A block of its own, so that the wizard is destroyed at its closing brace and the check
        // behind it sees what the destruction did.
        ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_AUTOMATIC);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            // Makes the automatic run count as failed. The timer tick sent next then has to stop
            // the playback and end the dialog with its failure result; the script itself closes
            // nothing.
            d.run.vsw_RunFlags |= VSW_RUN_NOT_STARTED;
            FakePlayback::playing = true;
            d.SendMessage(WM_TIMER, CVideoStyleWizard::kAutomaticTimer, 0);
            playingAfterFailure = FakePlayback::playing;
        };
        EXPECT_EQ(wizard.DoModal(), STYLE_WIZARD_AUTOMATIC_FAILED);
        EXPECT_FALSE(playingAfterFailure);
        // Switched on again after DoModal has returned, so that only the wizard's destructor is
        // left to stop it.
        FakePlayback::playing = true;
    }
    EXPECT_FALSE(FakePlayback::playing) << "the wizard's end stops it";
}

// The transport's shuttle moves the movie (no preview), its play cursor
// kept in `cursor`.
ProjektInfo* g_shuttleMovie = nullptr;
// The caller's variable is used by address. It has to live until ResetShuttleEnvironment is
// called, which is why the callers keep their cursor static.
int32_t* g_shuttleCursor = nullptr;
void ShuttleTheMovie(ProjektInfo* movie, int32_t* cursor)
{
    g_shuttleMovie = movie;
    g_shuttleCursor = cursor;
    ShuttleEnvironment& env = GetShuttleEnvironment();
    env.previewState = [] { return uint32_t{1}; };
    env.resolvePendingPreview = [] { return true; };
    // The movie that plays and the current movie are the same one, so the shuttle finds the test's
    // movie by either way.
    env.playbackProject = [] { return g_shuttleMovie; };
    env.currentProject = [] { return g_shuttleMovie; };
    // Reading and writing go to the same variable, so what the shuttle moves can be read straight
    // from the test's cursor.
    env.playCursor = [](const ProjektInfo*) { return *g_shuttleCursor; };
    env.setPlayCursor = [](ProjektInfo*, int32_t at) { *g_shuttleCursor = at; };
    env.masterTempo = [](ProjektInfo*) { return 0.0; };
    env.setMasterTempo = [](ProjektInfo*, double) {};
    env.idle = [] {};
}

// The transport works only on a movie still open in the program.
TEST_F(StyleWizardTest, TheTransportMovesOnlyAMovieStillInTheProjectList)
{
    static int32_t cursor;
    GetViewServices().SetPlayCursorPos = [](ProjektInfo*, int32_t at, int32_t, uint32_t) { cursor = at; };
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return cursor; };
    ShuttleTheMovie(p, &cursor);
    for (const bool listed : {true, false}) {
        cursor = 6000;
        // Mode 8 is what a playing preview sets, as another test shows, so a mode still at 1 after
        // the case tells that Play did not start.
        p->pi_PlayMode = 1;
        int32_t homed = -1, wheeled = -1;
        int shuttle = -1;
        ScriptedWizard wizard(p, nullptr, nullptr, 0);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            // Put back to 6000 once the dialog is open, so a cursor still there after a command
            // means that the command did not move it.
            cursor = 6000;
            if (!listed)
                RemoveNode(p, &SampleBase->sb_PLProjektCount, 0);
            ClickButton(d, IDC_IE_HOME);
            homed = cursor;
            // The button's handlers are called directly, and the shuttle's action is read between
            // press and release, while it should be running.
            d.OnButtonDown(CZQ_Sender(&d.rewind, IDC_IE_REWIND), 0, nullptr);
            shuttle = GetShuttleButtons().GetButtonAction();
            d.OnButtonUp(CZQ_Sender(&d.rewind, IDC_IE_REWIND), 0, nullptr);
            // A move of the position slider without a drag, as the wheel makes.
            cursor = 6000;
            // The last argument has the slider report the change, so no separate call of the
            // position handler is needed.
            d.position.SetPos(80, FALSE, TRUE);
            wheeled = cursor;
            if (!listed) {
                // Play is tried only for the movie that is off the list. After it the movie is put
                // back, so that Cancel and the fixture's teardown find it in the list as before.
                ClickButton(d, IDC_IE_PLAY);
                AddTailNode(&SampleBase->sb_PLProjektList, p, &SampleBase->sb_PLProjektCount, 0);
            }
            ClickButton(d, IDCANCEL);
        };
        (void)wizard.DoModal();
        EXPECT_EQ(homed, listed ? 0 : 6000) << listed;
        EXPECT_EQ(wheeled, listed ? 80 : 6000) << listed;
        // For the unlisted movie the press leaves no action at all, rather than starting one that
        // has no movie to move.
        EXPECT_EQ(shuttle, listed ? SHUTTLE_ACTION_REWIND : SHUTTLE_ACTION_NONE) << listed;
        EXPECT_EQ(p->pi_PlayMode, 1) << "Play did not start";
    }
    // The shuttle buttons and their environment are shared by the whole program, so both are reset
    // for the next test.
    GetShuttleButtons().EndCurrentAction();
    ResetShuttleEnvironment();
    GetViewServices().SetPlayCursorPos = nullptr;
    GetViewServices().GetPlayCursorPos = nullptr;
}

// A caller's range is where the preview and the markers start; markers
// around the whole movie switch the marker range off and hide its box.
TEST_F(StyleWizardTest, TheRangeAtOpeningComesFromTheCallerOrTheMarkers)
{
    p->pi_Size = 16000;
    AddRangeMarkers(0, 16000);
    (void)CreateUndoProjekt(p); // Cancel gives back the movie with its markers
    StyleWizardParams params;
    params.style = "Party";
    params.rangeStart = 4000;
    params.rangeEnd = 12000;
    struct Case {
        const StyleWizardParams* record;
        std::array<int32_t, 2> markersBefore;
        // Range expected for the preview and for the markers after the opening. A caller's
        // 4000-12000 replaces markers around the whole movie, while without a caller the markers'
        // own range is taken.
        std::array<int32_t, 2> range;
        // The box is hidden only where the range is the whole movie, 0-16000. It is ticked only
        // when the range came from the caller.
        bool boxShown, boxChecked;
    } cases[] = {
        {&params, {0, 16000}, {4000, 12000}, true, true},
        {nullptr, {0, 16000}, {0, 16000}, false, false},
        {nullptr, {4000, 8000}, {4000, 8000}, true, false},
    };
    for (const Case& c : cases) {
        // The cases share one movie, so its markers are set again before each wizard is built.
        MoveRangeMarkers(p, c.markersBefore[0], c.markersBefore[1]);
        std::array<int32_t, 2> preview{}, markers{};
        std::array<long, 2> slider{};
        bool shown = false, checked = false;
        std::string time;
        ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
        ScriptedWizard wizard(p, c.record, nullptr, VSW_MODE_NO_MUSIC);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            preview = {d.vsw_PreviewStart, d.vsw_PreviewEnd};
            // The slider covers the positions inside the range and its end is exclusive: for
            // 4000-12000 it runs from 4000 to 11999.
            slider = {d.position.GetMinValue(), d.position.GetMaxValue()};
            markers = {FindMarkerOfType(p, MARKER_TYPE_START)->mle_StartSample,
                       FindMarkerOfType(p, MARKER_TYPE_END)->mle_StartSample};
            shown = d.GetDlgItem(IDC_VSW_MARKER_RANGE)->IsWindowVisible();
            checked = d.IsDlgButtonChecked(IDC_VSW_MARKER_RANGE) == BST_CHECKED;
            time = DlgItemText(d.m_hWnd, IDC_IE_TIME_DISPLAY);
            ClickButton(d, IDCANCEL);
        };
        (void)wizard.DoModal();
        const char* name = c.record ? "given" : "markers";
        EXPECT_EQ(preview, c.range) << name;
        EXPECT_EQ(slider, (std::array<long, 2>{c.range[0], c.range[1] - 1})) << name;
        EXPECT_EQ(markers, c.range) << name;
        EXPECT_EQ(shown, c.boxShown) << name << " " << c.markersBefore[0];
        EXPECT_EQ(checked, c.boxChecked) << name;
        // 4000 samples at 1000 a second are four seconds; the one other range starts at 0.
        EXPECT_EQ(time, c.range[0] == 4000 ? "00:00:04:00" : "00:00:00:00") << name;
    }
}

// The play position shows in the wizard only while its preview is there,
// it has nothing running and the position is one.
TEST_F(StyleWizardTest, ThePlayPositionShowsOnlyWhileThePreviewIsOnAndTheWizardIdle)
{
    std::vector<std::string> shown;
    ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        const auto show = [&](int32_t position) {
            // A dash is written first, so text that is still a dash afterwards proves that the
            // position was turned away.
            d.SetDlgItemText(IDC_IE_TIME_DISPLAY, "-");
            UpdateStyleWizardTimeCode(position);
            CString text;
            d.GetDlgItemText(IDC_IE_TIME_DISPLAY, text);
            shown.push_back(text.GetString());
        };
        // The conditions are broken one at a time: monitor hidden, then wizard busy, then -1 as
        // the position. Before the next one each is put right again, so the last call finds all of
        // them met and shows one second.
        d.GetDlgItem(IDC_VSW_PREVIEW)->ShowWindow(SW_HIDE);
        show(1000);
        d.GetDlgItem(IDC_VSW_PREVIEW)->ShowWindow(SW_SHOW);
        d.run.vsw_Busy = 1;
        show(1000);
        d.run.vsw_Busy = 0;
        show(-1);
        show(1000);
        ClickButton(d, IDCANCEL);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{"-", "-", "-", "00:00:01:00"}));
}

// Choosing a style shows its preview animation, and a style without one
// leaves no other style's animation playing; a run stops it.
TEST_F(StyleWizardTest, EachStyleShowsItsOwnPreviewAnimationOrNone)
{
    const fs::path calm = m_dir.Path() / "Styles/Calm";
    fs::create_directories(calm);
    // Only this style names a preview animation. Party, from the fixture, has none, which gives
    // the case where a running animation has to stop.
    std::ofstream(calm / "style.ini") << "[Style]\nname=Calm\n[Thumbavi]\nfile=thumb.avi\n[1]\nname=Zoom\ntype=5\n";
    const CommandResult made = RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                           "color=red:s=32x24:r=10:d=1", "-c:v", "rawvideo", "-pix_fmt", "bgr24",
                                           (calm / "thumb.avi").string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
    std::vector<std::string> shown;
    ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        auto* list = static_cast<CComboBox*>(d.GetDlgItem(IDC_VSW_STYLE));
        // Calm comes twice, so the animation has to start again after a style without one, and it
        // is then playing when the run begins.
        for (const char* name : {"Calm", "Party", "Calm"}) {
            // The search starts at -1, which covers the whole list, and takes the full name only.
            d.SelectStyle(list->FindStringExact(-1, name));
            shown.push_back(std::string(name) + (d.animation.IsPlaying() ? " playing" : " still"));
        }
        ClickButton(d, IDC_VSW_APPLY_VIDEO_STYLE);
        shown.push_back(std::string("run ") + (d.animation.IsPlaying() ? "playing" : "still"));
        ClickButton(d, IDCANCEL);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{"Calm playing", "Party still", "Calm playing", "run still"}))
        << "a run stops the animation";
}

TEST_F(StyleWizardTest, TheIntensityBoxTakesOneToAHundredOnly)
{
    std::vector<std::string> shown;
    std::vector<long> fader;
    ScriptedWizard wizard(p, nullptr, nullptr, 0);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        // 70 and 59 are taken. 150, 0, -5, " 8" and the number too long for an int are refused,
        // and the last good value returns to the box. "12ab" counts as 12 by its leading digits
        // and the text stays as typed.
        for (const char* typed : {"70", "150", "0", "59", "-5", " 8", "99999999999", "12ab"}) {
            // Setting the text makes the box report a change, and that is handled before the call
            // returns, so the text read back is already the corrected one.
            d.SetDlgItemText(IDC_VSW_EFFECT_INTENSITY, typed);
            CString text;
            d.GetDlgItemText(IDC_VSW_EFFECT_INTENSITY, text);
            shown.push_back(text.GetString());
            fader.push_back(d.intensity.GetPos());
        }
        ClickButton(d, IDCANCEL);
    };
    (void)wizard.DoModal();
    // Only leading digits count; a number typed is not written back.
    EXPECT_EQ(shown, (std::vector<std::string>{"70", "70", "70", "59", "59", "59", "59", "12ab"}));
    EXPECT_EQ(fader, (std::vector<long>{70, 70, 70, 59, 59, 59, 59, 12}));
    // The run's own value follows the box too, and it is still there to be read after the dialog
    // has closed.
    EXPECT_EQ(wizard.run.vsw_Intensity, 12);
}

TEST_F(StyleWizardTest, ThePreviewFollowsTheTimerHomeAndTheDraggedSlider)
{
    static int32_t cursor;
    cursor = 6000;
    // The two hooks share one cursor, so a position the wizard sets is the one it reads back
    // later.
    GetViewServices().SetPlayCursorPos = [](ProjektInfo*, int32_t at, int32_t, uint32_t) { cursor = at; };
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return cursor; };
    std::vector<std::string> times;
    std::vector<int32_t> cursors;
    int32_t valid = 0, previewPos = 0;
    ScriptedWizard wizard(p, nullptr, nullptr, 0);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        auto shown = [&] {
            CString text;
            d.GetDlgItemText(IDC_IE_TIME_DISPLAY, text);
            times.push_back(text.GetString());
            cursors.push_back(cursor);
        };
        // The tick is sent by hand instead of waited for. It draws the frame at the cursor, marks
        // the preview valid and shows 6000 samples as six seconds.
        d.SendMessage(WM_TIMER, CVideoStyleWizard::kPreviewTimer, 0);
        valid = d.vsw_PreviewValid;
        shown();
        ClickButton(d, IDC_IE_HOME);
        shown();
        const CZQ_Sender slider(&d.position, IDC_IE_POS_SLIDER);
        // Event 1 is the press that begins the drag and event 3, further down, the release that
        // ends it. Position reports in between move the cursor with the slider.
        d.OnFaderMouseButton(slider, 1, IDC_IE_POS_SLIDER);
        d.position.SetPos(9000, FALSE, FALSE);
        d.OnFaderPositionChanged(slider, 9000, 1);
        shown();
        // The slider is moved once more without a report, so the release has to read the position
        // itself. 80 samples are two frames of 40, shown as 00:00:00:02.
        d.position.SetPos(80, FALSE, FALSE);
        d.OnFaderMouseButton(slider, 3, IDC_IE_POS_SLIDER);
        previewPos = d.vsw_PreviewPos;
        shown();
        ClickButton(d, IDCANCEL);
    };
    (void)wizard.DoModal();
    GetViewServices().SetPlayCursorPos = nullptr;
    GetViewServices().GetPlayCursorPos = nullptr;
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(times, (std::vector<std::string>{"00:00:06:00", "00:00:00:00", "00:00:09:00", "00:00:00:02"}));
    EXPECT_EQ(cursors, (std::vector<int32_t>{6000, 0, 9000, 80})) << "the drag moves the cursor, the release puts it";
    EXPECT_EQ(previewPos, 80);
}

} // namespace

namespace {

// Rewind and fast forward shuttle the movie while held: backward and
// forward at twice real time; a release ends only the run its own button
// began.
TEST_F(StyleWizardTest, RewindAndFastForwardShuttleWhileHeld)
{
    static int32_t cursor;
    cursor = 8000;
    ShuttleTheMovie(p, &cursor);
    struct Seen {
        int action;
        bool negative;
        // Needed to compare whole lists; the framework prints them when they differ.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    ScriptedWizard wizard(p, nullptr, nullptr, 0);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        const auto note = [&] {
            // The speed keeps the sign of the last run after the action has ended, which is why
            // the state after letting go of rewind is expected as no action with the sign still
            // negative.
            seen.push_back({GetShuttleButtons().GetButtonAction(), GetShuttleButtons().GetSpeed() < 0});
        };
        // The left button pressed or let go over the middle of a button.
        const auto mouse = [&d](int id, bool down) {
            RECT r{};
            d.GetDlgItem(id)->GetWindowRect(&r);
            // Real pointer input at the middle of the button, in screen coordinates, so the press
            // passes through the window under the pointer as a user's would. Pump then delivers
            // it.
            InjectMouseButton(MouseButton::Left, down, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            Pump();
        };
        mouse(IDC_IE_REWIND, true);
        note();
        // A release over the other button: the rewind's own release ends it.
        const CZQ_Sender other(&d.forward, IDC_IE_FFORWARD);
        // Called directly for the other button while rewind is held. The action noted next must
        // still be rewind.
        d.OnButtonUp(other, 0, nullptr);
        note();
        mouse(IDC_IE_REWIND, false);
        note();
        mouse(IDC_IE_FFORWARD, true);
        note();
        mouse(IDC_IE_FFORWARD, false);
        note();
        ClickButton(d, IDCANCEL);
    };
    (void)wizard.DoModal();
    // Ends an action that a failed step may have left running before the environment it uses is
    // taken away.
    GetShuttleButtons().EndCurrentAction();
    ResetShuttleEnvironment();
    EXPECT_EQ(seen, (std::vector<Seen>{{SHUTTLE_ACTION_REWIND, true},
                                       {SHUTTLE_ACTION_REWIND, true},
                                       {SHUTTLE_ACTION_NONE, true},
                                       {SHUTTLE_ACTION_FORWARD, false},
                                       {SHUTTLE_ACTION_NONE, false}}));
}

TEST_F(StyleWizardTest, TheApplyButtonBlinksUntilARunWhoseStepsTheBarShows)
{
    // The switch is set to off and the old value kept. The wizard has to leave it off when it
    // closes, and the test gives the old value back at its end.
    const bool animationsBefore = EnableGuiAnimations(false);
    // Each starts as the opposite of what is expected, so a value the script did not set shows up
    // as a failure.
    bool blinkAtOpen = false, blinkAfterRun = true, blinkAfterChange = false;
    int barAfterRun = -1;
    std::vector<std::array<int, 3>> bar; // lower, upper, position
    std::vector<std::string> lines;
    ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
    ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        blinkAtOpen = d.apply.IsAnimationRunning();
        const auto show = d.run.vsw_ShowProgress;
        d.run.vsw_ShowProgress = [&, show](const StyleRunState& state) {
            // The wizard's own callback runs first, so the bar and the text below are read as this
            // progress call left them.
            show(state);
            int lower = 0, upper = 0;
            d.progress.GetRange(&lower, &upper);
            bar.push_back({lower, upper, d.progress.GetPos()});
            CString text;
            d.GetDlgItemText(IDC_VSW_ACTIVE_PROGRESS, text);
            lines.push_back(text.GetString());
        };
        ClickButton(d, IDC_VSW_APPLY_VIDEO_STYLE);
        blinkAfterRun = d.apply.IsAnimationRunning();
        barAfterRun = d.progress.GetPos();
        // A changed setting means that the result on the screen no longer matches the settings, so
        // the apply button starts to blink again.
        d.SetDlgItemText(IDC_VSW_EFFECT_INTENSITY, "70");
        blinkAfterChange = d.apply.IsAnimationRunning();
        ClickButton(d, IDCANCEL);
    };
    (void)wizard.DoModal();
    EXPECT_TRUE(blinkAtOpen) << "nothing tried yet";
    EXPECT_FALSE(blinkAfterRun);
    EXPECT_TRUE(blinkAfterChange);
    // The effects step counts the four styled pictures.
    std::vector<int> effects;
    // The limits 0 and 4 pick out the step that counts the four pictures; entries with other
    // limits are left out.
    for (const auto& [lower, upper, position] : bar)
        if (lower == 0 && upper == 4)
            effects.push_back(position);
    // Five entries are needed, 0 to 4. It is an assertion because the comparison below takes the
    // first five without looking at the size again.
    ASSERT_GE(effects.size(), 5u);
    EXPECT_EQ(std::vector<int>(effects.begin(), effects.begin() + 5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(*std::max_element(effects.begin(), effects.end()), 4) << "and stays full until the next step";
    std::string all;
    for (const std::string& line : lines)
        all += line + "|";
    // Only the presence of the step's text is asked for, so further steps may be added around it.
    EXPECT_NE(all.find("Inserimento transizioni in corso..."), std::string::npos) << all;
    EXPECT_EQ(barAfterRun, 0) << "the bar is cleared after the run";
    EXPECT_FALSE(AreGuiAnimationsEnabled()) << "the program's switch is given back";
    (void)EnableGuiAnimations(animationsBefore);
}

} // namespace

namespace {

// The template's place of the preview monitor, in dialog units.
constexpr RECT kPreviewArea{180, 8, 180 + 232, 8 + 120};

// The largest difference in one channel, so (255, 0, 0) against (250, 4, 0) gives 5. The channels
// are widened to int before the subtraction, so a negative difference does not wrap.
int ColourDistance(COLORREF a, COLORREF b)
{
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

// Each picture of the movie shows a colour of its own, so that a frame
// drawn elsewhere or of another position shows.
class StyleWizardPreviewTest : public StyleWizardTest {
protected:
    void SetUp() override
    {
        StyleWizardTest::SetUp();
        // The tests read pixels from the composed screen, so its size is fixed rather than taken
        // from an earlier test.
        SetVirtualScreenSize(1024, 768);
        // ffmpeg's own "green" is a half-bright green, so the full one is given as a number; the
        // tests compare the screen with RGB(0, 255, 0).
        const char* colours[] = {"red", "0x00FF00", "blue", "yellow"};
        int i = 0;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0))) {
            const std::string path = (m_dir.Path() / ("picture" + std::to_string(i) + ".png")).string();
            const CommandResult made = RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                   std::string("color=c=") + colours[i] + ":s=64x48", "-frames:v", "1",
                                                   path});
            ASSERT_EQ(made.exitCode, 0) << made.output;
            std::snprintf(pictures[i].pi_FileName, sizeof pictures[i].pi_FileName, "%s", path.c_str());
            // The picture objects point into the fixture's array. TearDown resets the arrangement
            // before the array goes with the fixture.
            o->ple_PI = &pictures[i];
            ++i;
        }
        // A rate the sound output takes.
        p->pi_Periods = 48000;
        // The tests draw real frames of the arrangement; TearDown removes these services again
        // before the base fixture takes the movie apart.
        InstallPlaybackFrameServices();
        // Frames the cache kept of earlier tests' movies, which nobody here
        // tells it were closed, may stand at this movie's address.
        ProgramFrameCache()->DropProjectFrames(nullptr);
        // The current movie: a picture that arrives late is drawn when it comes.
        s_movie = p;
        GetMainFrameServices().GetCurrentProject = [] { return s_movie; };
        // The play cursor follows the played position, as the views move it.
        GetViewServices().MoveViewCursors = [](ProjektInfo*, int32_t at) { s_cursor = at; };
        GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return s_cursor; };
    }
    void TearDown() override
    {
        // The hooks answer with the movie and its cursor, so they are taken out before the base
        // class destroys that movie.
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetViewServices().SetPlayCursorPos = nullptr;
        GetViewServices().MoveViewCursors = nullptr;
        GetViewServices().GetPlayCursorPos = nullptr;
        RemovePlaybackFrameServices();
        StyleWizardTest::TearDown();
    }
    // The styles read, a movie of 16 s and the play cursor at 6 s, going
    // where it is put as the views put it.
    void StyledMovieOfSixteenSeconds()
    {
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
        p->pi_Size = 16000;
        GetViewServices().SetPlayCursorPos = [](ProjektInfo*, int32_t at, int32_t, uint32_t) { s_cursor = at; };
        // Starts inside the second picture, away from 0, so a test can see whether a run brought
        // the cursor to the start of the range.
        s_cursor = 6000;
    }
    // The monitor's pixels on the screen against the arrangement's frame at
    // the position computed at the monitor's size: how many differ.
    static int DifferingPixels(CWnd& monitor, ProjektInfo* project, int32_t position)
    {
        CRect r;
        monitor.GetWindowRect(&r);
        VideoFrameInfo request;
        request.Clear();
        // The frame is asked for at the monitor's size in pixels, so each screen pixel has one
        // counterpart and no scaling comes in between.
        request.Set(MEDIASUBTYPE_RGB24, SIZE{r.Width(), r.Height()}, -1.0, 0);
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        IZQVideoFrame* frame = GetVideoFrameFromVIP(project, position, &request, 0, allocator);
        allocator->Release();
        // Without a frame the result is -1, which can't be mistaken for 0, the count of a perfect
        // match.
        if (!frame)
            return -1;
        const BITMAPINFOHEADER* header = frame->GetFormat();
        const BYTE* bits = frame->GetBits();
        // Rows of a 24-bit bitmap are padded to a multiple of four bytes: 50 pixels take 150 bytes
        // and occupy 152.
        const int row = DibRowBytes(header->biWidth, 24);
        const ScreenImage& screen = ComposeScreen();
        int differing = 0;
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x) {
                // A positive height means that the bottom row is stored first, so the row is
                // counted from the other end; with a negative height the top row comes first.
                const int line = header->biHeight > 0 ? r.Height() - 1 - y : y;
                const BYTE* p = bits + static_cast<size_t>(line) * row + 3 * x;
                const COLORREF shown = screen.ColorAt(r.left + x, r.top + y);
                // The bytes lie as blue, green, red, so the third is red. Up to 8 in a channel is
                // let through for small rounding differences in the drawing.
                differing += ColourDistance(shown, RGB(p[2], p[1], p[0])) > 8;
            }
        frame->Release();
        return differing;
    }

    std::array<ProjektInfo, 4> pictures{};
    // Static, like the cursor, because the service hooks that read it have no captures.
    static inline ProjektInfo* s_movie = nullptr;
    static inline int32_t s_cursor = 0;
};

// A run that went through plays the styled movie from the start of its
// range, each frame drawn into the wizard's own monitor.
TEST_F(StyleWizardPreviewTest, PlayingThePreviewPaintsTheArrangementIntoItsOwnMonitor)
{
    CVirtualAudioDevice device;
    UseVirtualAudioDevice(&device);
    StyledMovieOfSixteenSeconds();
    std::vector<int> differing;
    bool played = false;
    int32_t playedFrom = -1, playMode = 0;
    COLORREF shown[2] = {};
    ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        ClickButton(d, IDC_VSW_APPLY_VIDEO_STYLE);
        played = GetAudioEngineServices().IsPlaying();
        // Read directly after the click, before the test moves the unit's position itself.
        playedFrom = PlayUnits[0].pu_Position;
        playMode = p->pi_PlayMode;
        std::vector<int32_t> middles;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0))) {
            // Taken from the pictures as the run left them. The middle is the place in a picture
            // furthest from its two ends, so its own colour is expected there.
            middles.push_back((o->ple_StartZeit + o->ple_EndZeit) / 2);
            // After the loop the movie's size is the end of its last picture, as the run has
            // shortened it.
            p->pi_Size = o->ple_EndZeit;
        }
        ASSERT_EQ(middles.size(), 4u);
        // The frames the engine shows as it plays on, one in each picture,
        // as when the device has few buffers left.
        SetLastFrameNumber(-1, true);
        // The play display hands each frame to the drawing worker; it is
        // looked at once the worker drew it.
        static std::atomic<int> drawn;
        drawn = 0;
        CThreadedDRBAA& worker = CThreadedDRBAA::Instance();
        // The worker is a single shared object, so its own drawing function is kept and put back
        // after the loop.
        const auto draw = worker.draw;
        worker.draw = [](ProjektInfo* movie, int32_t at, uint32_t flags) {
            const HRESULT hr = DrawVideoAtPosition(movie, at, flags);
            // Counted after the drawing has returned, so a higher count means a finished frame and
            // not just a started one.
            ++drawn;
            return hr;
        };
        int i = 0;
        for (int32_t at : {middles[0], middles[1]}) {
            Pump();
            SetFreeBufferCount(0);
            const int before = drawn;
            // The position the sound device would have reached is written by hand, and the display
            // update then hands over the frame for it.
            PlayUnits[0].pu_PlayPosition = at;
            UpdatePlayDisplay(&PlayUnits[0]);
            // Waits until a new frame has been drawn and the worker is idle again, for at most 200
            // times 10 ms. If it takes longer the loop ends and the pixel comparison reports the
            // failure.
            for (int tries = 0; tries < 200 && (drawn == before || worker.IsBusy()); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            differing.push_back(DifferingPixels(d.preview, p, at));
            CRect r;
            d.preview.GetWindowRect(&r);
            // The colour itself is kept too. The pixel count compares two results of the same
            // frame computation, so it could not tell a wrong picture that shows in both.
            shown[i++] = ComposeScreen().ColorAt(r.CenterPoint().x, r.CenterPoint().y);
        }
        worker.draw = draw;
        Screenshot(d.m_hWnd, "style-wizard-preview");
        // Playback is running, so this click on the play button comes before the wizard is
        // cancelled.
        ClickButton(d, IDC_IE_PLAY);
        ClickButton(d, IDCANCEL);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    // The play unit goes with the device it played on.
    CloseAllPlayUnits();
    UseVirtualAudioDevice(nullptr);
    EXPECT_TRUE(played);
    EXPECT_EQ(playedFrom, 0) << "the range's start";
    EXPECT_EQ(playMode, 8);
    EXPECT_EQ(differing, (std::vector<int>{0, 0}));
    EXPECT_LT(ColourDistance(shown[0], RGB(255, 0, 0)), 8) << std::hex << shown[0];
    EXPECT_LT(ColourDistance(shown[1], RGB(0, 255, 0)), 8) << std::hex << shown[1];
}

// The automatic run shows its movie from the start without playing it,
// and closes with OK at the next tick.
TEST_F(StyleWizardPreviewTest, TheAutomaticRunDoesNotPlayThePreview)
{
    CVirtualAudioDevice device;
    UseVirtualAudioDevice(&device);
    StyledMovieOfSixteenSeconds();
    // Starts as true and the cursor as -1, so both have to be read between the two ticks for the
    // test to pass.
    bool played = true;
    int32_t cursor = -1;
    StyleWizardParams params;
    params.style = "Party";
    ScriptedWizard wizard(p, &params, nullptr, VSW_MODE_AUTOMATIC | VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        // The first tick does the run and leaves the dialog open, so the state can be read; the
        // second tick, sent below, closes it with OK.
        d.SendMessage(WM_TIMER, CVideoStyleWizard::kAutomaticTimer, 0);
        played = GetAudioEngineServices().IsPlaying();
        cursor = s_cursor;
        d.SendMessage(WM_TIMER, CVideoStyleWizard::kAutomaticTimer, 0);
    };
    EXPECT_EQ(wizard.DoModal(), IDOK);
    CloseAllPlayUnits();
    UseVirtualAudioDevice(nullptr);
    EXPECT_FALSE(played);
    EXPECT_EQ(cursor, 0) << "at the range's start";
}

// An erased background wipes the preview: with nothing playing the
// preview timer brings the frame back, and while a music file is laid in
// it comes back at once.
TEST_F(StyleWizardPreviewTest, ErasingTheBackgroundBringsThePreviewFrameBack)
{
    FakePlayback playback;
    ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
    constexpr int32_t kGreen = 6000; // the second picture
    struct Case {
        uint32_t flags;
        bool playing;
        // Whether the frame is back directly after the erase, and whether it is back once the
        // timer had its time. With playback running neither is expected, and while music is laid
        // in both are.
        bool atOnce, byTimer;
    } cases[] = {
        {0, false, false, true},
        {0, true, false, false},
        {VSW_RUN_MUSIC_INSERT, false, true, true},
    };
    for (const Case& c : cases) {
        int primed = -1, atOnce = -1, afterTimer = -1;
        int32_t valid = -1;
        ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            // The frame shown once, pictures loaded.
            s_cursor = kGreen;
            // Repeats the preview tick until the monitor matches the frame, up to 100 times,
            // because the picture file may arrive after the first drawing.
            for (int tries = 0; tries < 100 && primed != 0; ++tries) {
                d.SendMessage(WM_TIMER, CVideoStyleWizard::kPreviewTimer, 0);
                Pump();
                primed = DifferingPixels(d.preview, p, kGreen);
                if (primed)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // From here time moves only when the test advances it, so a timer can't fire between
            // the erase and the first comparison.
            UseManualUserClock(GetUserClockTime());
            // Lets timers that were already waiting run out. The preview timer is then stopped, so
            // that only one started by the erase can bring the frame back.
            AdvanceUserClock(1000);
            Pump();
            d.KillTimer(CVideoStyleWizard::kPreviewTimer);
            HDC dc = GetDC(d.preview.m_hWnd);
            RECT client{};
            d.preview.GetClientRect(&client);
            // Black differs from the green picture, so a frame that is not redrawn is sure to show
            // in the pixel count.
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(d.preview.m_hWnd, dc);
            // Cleared by hand, so that a value of 1 later must come from the timer's redraw.
            d.vsw_PreviewValid = 0;
            FakePlayback::playing = c.playing;
            d.run.vsw_RunFlags |= c.flags;
            d.run.vsw_Busy = c.flags != 0;
            dc = GetDC(d.m_hWnd);
            // The dialog gets the erase message itself with a device context of its own, and the
            // monitor is compared before any other message is handled.
            d.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            ReleaseDC(d.m_hWnd, dc);
            atOnce = DifferingPixels(d.preview, p, kGreen);
            AdvanceUserClock(150);
            Pump();
            valid = d.vsw_PreviewValid;
            afterTimer = DifferingPixels(d.preview, p, kGreen);
            UseRealUserClock();
            // The flags and the busy state are taken back before Cancel, so the wizard closes like
            // an idle one.
            d.run.vsw_RunFlags &= ~c.flags;
            d.run.vsw_Busy = 0;
            FakePlayback::playing = false;
            ClickButton(d, IDCANCEL);
        };
        (void)wizard.DoModal();
        // If the frame was not there to begin with, the comparisons after the erase would mean
        // nothing.
        ASSERT_EQ(primed, 0);
        EXPECT_EQ(atOnce == 0, c.atOnce) << c.flags << " " << c.playing << ": " << atOnce;
        EXPECT_EQ(valid == 1, c.byTimer) << c.flags << " " << c.playing;
        EXPECT_EQ(afterTimer == 0, c.byTimer) << c.flags << " " << c.playing << ": " << afterTimer;
    }
}

// The monitor keeps the project's picture shape, centred in its place.
TEST_F(StyleWizardTest, ThePreviewMonitorKeepsTheProjectsAspect)
{
    struct Case {
        SIZE picture;
        // The shape must come from this value and not from the pixel counts: 720 by 576 alone
        // would give 1.25, not 4 to 3.
        double aspect;
    } cases[] = {{{720, 576}, 4.0 / 3}, {{1920, 1080}, 16.0 / 9}};
    for (const Case& c : cases) {
        p->pi_Res[0] = c.picture.cx;
        p->pi_Res[1] = c.picture.cy;
        p->pi_AspectRatio = c.aspect;
        RECT area = kPreviewArea, placed{}, drawn{};
        HWND window = nullptr, monitor = nullptr;
        ScriptedWizard wizard(p, nullptr, nullptr, 0);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            // Turns dialog units into pixels with the open dialog's font, so it can only be done
            // inside the script.
            d.MapDialogRect(&area);
            placed = d.vsw_PreviewRect;
            monitor = d.preview.GetSafeHwnd();
            (void)GetTitleServices().GetStylePreviewWindow(&window, &drawn);
            ClickButton(d, IDCANCEL);
        };
        (void)wizard.DoModal();
        const double width = placed.right - placed.left, height = placed.bottom - placed.top;
        // Sizes are whole pixels, and one pixel more or less in the width changes the ratio by 1
        // divided by the height.
        EXPECT_NEAR(width / height, c.aspect, 1.0 / height) << c.aspect;
        EXPECT_TRUE(width >= 0.9 * (area.right - area.left) || height >= 0.9 * (area.bottom - area.top))
            << "fills one side";
        EXPECT_LE(width, area.right - area.left);
        EXPECT_LE(height, area.bottom - area.top);
        // The margins on both sides may differ by one pixel when the space left over is odd.
        EXPECT_NEAR(placed.left - area.left, area.right - placed.right, 1) << "centred";
        EXPECT_NEAR(placed.top - area.top, area.bottom - placed.bottom, 1) << "centred";
        EXPECT_EQ(window, monitor);
        // The title service must report the same window and size as the wizard placed, since
        // drawing goes by that answer.
        EXPECT_EQ(drawn.right - drawn.left, width);
        EXPECT_EQ(drawn.bottom - drawn.top, height);
    }
    HWND window = nullptr;
    EXPECT_FALSE(GetTitleServices().GetStylePreviewWindow(&window, nullptr)) << "no wizard, no preview";
}

} // namespace

namespace {

struct ContentAsked {
    int request;
    int kind;
};
std::vector<ContentAsked> g_contentAsked;
// What the service answers: true as if the user had fetched something, which also writes the new
// style below.
bool g_contentBrings = false;
// Folder in which the fetched style is written. SetUp puts it beside Party, so a new scan of the
// style root finds it.
std::string g_broughtStyle;

// Stands in for the online dialog. It notes what was asked, and in the bringing case leaves a
// complete style on disk before it returns, as a finished download would.
bool RecordContentService(CWnd*, int, int request, int kind, int)
{
    g_contentAsked.push_back({request, kind});
    if (g_contentBrings && !g_broughtStyle.empty()) {
        fs::create_directories(g_broughtStyle);
        std::ofstream(fs::path(g_broughtStyle) / "style.ini") << "[Style]\nname=Autumn\n[1]\nname=Zoom\ntype=5\n";
    }
    return g_contentBrings;
}

class StyleWizardContentTest : public StyleWizardTest {
protected:
    void SetUp() override
    {
        StyleWizardTest::SetUp();
        g_contentAsked.clear();
        g_broughtStyle = (m_dir.Path() / "Styles/Autumn").string();
        GetOnlineServices().RunContentServiceDialog = &RecordContentService;
    }
    // The requester hooks are cleared here for the tests of this class that set them; for the
    // others this changes nothing.
    void TearDown() override
    {
        GetOnlineServices().RunContentServiceDialog = nullptr;
        GetRequesterServices().AskFileNameEx = nullptr;
        GetRequesterServices().AskMessage = nullptr;
        StyleWizardTest::TearDown();
    }
    // The entries in the order of the list, the one for more styles included.
    static std::vector<std::string> Items(CWnd& dialog)
    {
        auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_VSW_STYLE));
        std::vector<std::string> items;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetLBText(i, text);
            items.emplace_back(text.GetString());
        }
        return items;
    }
};

// "Altri stili..." asks the content service for styles; what it brought
// joins the list, and the first style is chosen either way.
TEST_F(StyleWizardContentTest, MoreStylesComeFromTheContentService)
{
    struct Case {
        bool brings;
        // The list is sorted by name with the entry for more styles at its end. The case that
        // brings a style must come last, because the folder it writes stays for the cases after
        // it.
        std::vector<std::string> items;
    } cases[] = {
        {false, {"Party", "Altri stili..."}},
        {true, {"Autumn", "Party", "Altri stili..."}},
    };
    for (const Case& c : cases) {
        g_contentBrings = c.brings;
        g_contentAsked.clear();
        std::vector<std::string> items;
        int selected = -1;
        std::string chosen;
        ScriptedWizard wizard(p, nullptr, nullptr, 0);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            auto* list = static_cast<CComboBox*>(d.GetDlgItem(IDC_VSW_STYLE));
            // Setting the selection from code sends no notification, so the change message a
            // user's choice would cause is sent after it.
            list->SetCurSel(d.vsw_MoreStylesIndex);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VSW_STYLE, CBN_SELCHANGE), LPARAM(list->GetSafeHwnd()));
            items = Items(d);
            selected = list->GetCurSel();
            // No chosen style gives an empty name instead of a null access. The first real style
            // must be chosen here, not the entry that opened the service.
            chosen = GetChosenStyle() ? GetChosenStyle()->vsle_Name : "";
            ClickButton(d, IDCANCEL);
        };
        // Read again for each case, before the dialog fills its list from the result.
        ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
        (void)wizard.DoModal();
        ASSERT_EQ(g_contentAsked.size(), 1u) << c.brings;
        EXPECT_EQ(g_contentAsked[0].request, 308);
        EXPECT_EQ(g_contentAsked[0].kind, 13);
        EXPECT_EQ(items, c.items) << c.brings;
        EXPECT_EQ(selected, 0) << c.brings;
        EXPECT_EQ(chosen, c.items.front()) << c.brings;
    }
}

struct FileAsked {
    std::string title, folder, name, filter;
};
std::vector<FileAsked> g_fileAsked;
std::string g_fileAnswer;
struct MessageAsked {
    int32_t text;
    std::vector<int32_t> buttons;
    std::string key;
};
std::vector<MessageAsked> g_messageAsked;
// Index of the button pressed: 0 is the first one, which leads to the content service, and 1 the
// second, which ends the matter.
int g_messageAnswer = 0;

// "..." opens the file dialog on the first music file with the import's
// audio filter; a chosen file becomes the music, none chosen offers the
// online library, whose first button asks the content service for music.
TEST_F(StyleWizardContentTest, TheMusicDialogTakesAFileOrSuggestsTheOnlineLibrary)
{
    CreateImportController();
    GetRequesterServices().AskFileNameEx = [](char* path, const char* title, const char* folder, const char* name,
                                              const char* filter, int, DWORD, void*) {
        g_fileAsked.push_back({title, folder, name, filter});
        // The chosen path is returned in the caller's buffer of MAX_PATH characters; an empty
        // answer counts as cancelled and returns 0.
        std::snprintf(path, MAX_PATH, "%s", g_fileAnswer.c_str());
        return g_fileAnswer.empty() ? 0 : 1;
    };
    GetRequesterServices().AskMessage = [](int32_t text, const int32_t* buttons, int count, const char* key) {
        // The button ids come as a pointer and a count, so they are copied into a list that can
        // still be compared after the call. A missing key is recorded as empty.
        g_messageAsked.push_back({text, std::vector<int32_t>(buttons, buttons + count), key ? key : ""});
        return g_messageAnswer;
    };
    struct Case {
        std::string answer;
        int button;
        std::vector<std::string> music;
        // How many suggestions and how many content requests are expected. A chosen file causes
        // neither, no file causes the suggestion, and only its first button the request.
        size_t messages, contents;
    } cases[] = {
        {"/music/other.ogg", 0, {"/music/other.ogg"}, 0, 0},
        {"", 0, {"/music/song.wav"}, 1, 1},
        {"", 1, {"/music/song.wav"}, 1, 0},
    };
    const std::vector<std::string> given{"/music/song.wav"};
    for (const Case& c : cases) {
        g_fileAsked.clear();
        g_messageAsked.clear();
        g_contentAsked.clear();
        g_fileAnswer = c.answer;
        g_messageAnswer = c.button;
        std::vector<std::string> music;
        std::string shown;
        ScriptedWizard wizard(p, nullptr, &given, 0);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            ClickButton(d, IDC_VSW_CHOOSE_MUSIC);
            // With no file chosen the list must still hold the song the wizard was given, also
            // after the visit to the content service.
            music = d.run.vsw_MusicFiles;
            CString text;
            d.GetDlgItemText(IDC_VSW_MUSIC_FILE, text);
            shown = text.GetString();
            ClickButton(d, IDCANCEL);
        };
        ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
        (void)wizard.DoModal();
        ASSERT_EQ(g_fileAsked.size(), 1u) << c.answer;
        EXPECT_EQ(g_fileAsked[0].title, "Scegli file audio...");
        // The given path /music/song.wav is split for the file dialog: the folder with its closing
        // slash and the bare name.
        EXPECT_EQ(g_fileAsked[0].folder, "/music/");
        EXPECT_EQ(g_fileAsked[0].name, "song.wav");
        EXPECT_EQ(g_fileAsked[0].filter, BuildImportFileFilter(FILTER_AUDIO));
        // A search backwards from position 0 can match only at the start, so this checks what the
        // filter begins with.
        EXPECT_EQ(g_fileAsked[0].filter.rfind("File audio|*.WAV;", 0), 0u) << g_fileAsked[0].filter;
        EXPECT_EQ(music, c.music) << c.answer;
        EXPECT_EQ(shown, c.music.front()) << c.answer;
        ASSERT_EQ(g_messageAsked.size(), c.messages) << c.answer;
        if (c.messages) {
            EXPECT_EQ(g_messageAsked[0].text, 5718);
            EXPECT_EQ(g_messageAsked[0].buttons, (std::vector<int32_t>{5717, 1583}));
            EXPECT_EQ(g_messageAsked[0].key, "ShowSuggestionOpenJVQ");
        }
        ASSERT_EQ(g_contentAsked.size(), c.contents) << c.answer << " " << c.button;
        if (c.contents) {
            EXPECT_EQ(g_contentAsked[0].kind, 14);
        }
    }
    DestroyImportController();
    EXPECT_STREQ(StringTableText(5717).c_str(), "Ricerca online...");
}

// Choosing a style lays its own music, unless the caller or "..." gave the
// music: that stays whatever style is chosen.
TEST_F(StyleWizardContentTest, AStyleChosenKeepsTheMusicTheUserGave)
{
    CreateImportController();
    const fs::path music = m_dir.Path() / "Music";
    // The styles name their sound without a folder; this directory, stored with its closing slash,
    // is what the expected paths are built from.
    std::snprintf(SaveSampleBase.AudioDirectoryForStyles, MAX_PATH, "%s/", music.c_str());
    const fs::path root = m_dir.Path() / "Styles";
    // Written over the fixture's Party style, so that both styles now name a sound file of their
    // own.
    std::ofstream(root / "Party/style.ini") << "[Style]\nname=Party\n[Sound]\nfile=party.wav\n[1]\nname=Zoom\ntype=5\n";
    fs::create_directories(root / "Calm");
    std::ofstream(root / "Calm/style.ini") << "[Style]\nname=Calm\n[Sound]\nfile=calm.wav\n[1]\nname=Zoom\ntype=5\n";
    GetRequesterServices().AskFileNameEx = [](char* path, const char*, const char*, const char*, const char*, int,
                                              DWORD, void*) {
        // The same answer for each question, so the case that picks a file has one known path to
        // look for.
        std::snprintf(path, MAX_PATH, "/mine/song.ogg");
        return 1;
    };
    const std::string calm = (music / "calm.wav").string(), party = (music / "party.wav").string();
    const std::vector<std::string> given{"/given/a.wav", "/given/b.wav"};
    // Three sources of music: the style itself, a file picked with the button, and a list from the
    // caller. Only in the first does the music change from one style to the other.
    struct Case {
        const std::vector<std::string>* list;
        bool pick;
        std::vector<std::string> calm, party;
    } cases[] = {
        {nullptr, false, {calm}, {party}},
        {nullptr, true, {"/mine/song.ogg"}, {"/mine/song.ogg"}},
        {&given, false, given, given},
    };
    for (const Case& c : cases) {
        std::vector<std::string> calmMusic, partyMusic;
        std::string shown;
        ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
        ScriptedWizard wizard(p, nullptr, c.list, 0);
        wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
        wizard.script = [&](ScriptedWizard& d) {
            if (c.pick)
                ClickButton(d, IDC_VSW_CHOOSE_MUSIC);
            // Both styles are chosen in turn after the pick, so a style that lays its own music
            // over the user's is noticed at either one.
            d.SelectStyle(d.styles.FindStringExact(-1, "Calm"));
            calmMusic = d.run.vsw_MusicFiles;
            d.SelectStyle(d.styles.FindStringExact(-1, "Party"));
            partyMusic = d.run.vsw_MusicFiles;
            shown = DlgItemText(d.m_hWnd, IDC_VSW_MUSIC_FILE);
            ClickButton(d, IDCANCEL);
        };
        (void)wizard.DoModal();
        EXPECT_EQ(calmMusic, c.calm) << c.pick;
        EXPECT_EQ(partyMusic, c.party) << c.pick;
        // The box shows a shortened form of the first file, made with the same function here.
        // Party is chosen last, so its music is the one on show.
        EXPECT_EQ(shown, ShortenPathForDisplay(c.party.front().c_str(), 36, false)) << c.pick;
    }
    DestroyImportController();
}

} // namespace

namespace {

// How dark the darkest pixel of the rectangle (screen) is: its brightest
// channel.
int DarkestChannel(const RECT& r)
{
    const ScreenImage& screen = ComposeScreen();
    // An empty rectangle gives 255, the same as pure white.
    int darkest = 255;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = screen.ColorAt(x, y);
            // A pixel counts by its brightest channel, so (30, 30, 60) counts as 60 and only a
            // truly dark pixel brings the result down; a saturated colour does not.
            darkest = std::min(darkest, int(std::max({GetRValue(c), GetGValue(c), GetBValue(c)})));
        }
    return darkest;
}

// Where the fader's amber thumb stands along its track, 0 at the left end
// and 1 at the right; -1 when no thumb shows.
double ThumbAlong(CWnd& fader)
{
    // Paints what is still waiting, so the screen shows the fader's newest position.
    fader.UpdateWindow();
    RECT r{};
    fader.GetWindowRect(&r);
    const ScreenImage& screen = ComposeScreen();
    // One line of pixels through the middle of the fader is enough, as the thumb crosses it.
    const int y = (r.top + r.bottom) / 2;
    int sum = 0, count = 0;
    for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = screen.ColorAt(x, y);
        // Amber here means strong red, a good deal of green and little blue, which keeps the track
        // and grey parts out.
        if (GetRValue(c) > 200 && GetGValue(c) > 140 && GetBValue(c) < 100) {
            sum += x;
            ++count;
        }
    }
    // The mean of the matching columns is the thumb's middle. Columns 168 to 172 on a fader from
    // 100 to 200 give (170 - 100) / 100 = 0.7. Without a match the division is skipped.
    return count ? (double(sum) / count - r.left) / double(r.right - r.left) : -1.0;
}

void Press(UINT key)
{
    // The key goes through the injected input to the window that has the focus, so callers set the
    // focus first.
    InjectKey(key, true);
    InjectKey(key, false);
    Pump();
}

// The style list and the intensity box are the skin's own controls; a style
// chosen in the list, any change of the intensity box (a refused value is
// put back) and a new music name mark the settings changed.
TEST_F(StyleWizardTest, TheStyleListAndTheIntensityBoxAreSkinnedAndTellWhatChanged)
{
    const fs::path calm = m_dir.Path() / "Styles/Calm";
    fs::create_directories(calm);
    std::ofstream(calm / "style.ini") << "[Style]\nname=Calm\n[1]\nname=Zoom\ntype=5\n";
    ASSERT_TRUE(ScanStyleFolders(p, GetStyleRoot().c_str(), 0));
    std::vector<CWnd*> skinned, expected;
    std::vector<std::string> seen;
    int darkestStyleText = 0;
    double thumbTyped = -1;
    ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        for (int id : {IDC_VSW_STYLE, IDC_VSW_EFFECT_INTENSITY, IDC_VSW_MUSIC_FILE, IDC_IE_TIME_DISPLAY,
                       IDC_VSW_ACTIVE_PROGRESS})
            skinned.push_back(d.GetDlgItem(id));
        // The comparison is by address: looking a control up by its id yields the wizard's own
        // member only if that member is attached to the control's window.
        expected = {&d.styles, &d.intensityBox, &d.musicFile, &d.timeDisplay, &d.stepText};
        // The chosen style's name is drawn as an enabled item, in the text's
        // colour rather than greyed (the list has no focus, so no highlight).
        d.GetDlgItem(IDC_VSW_APPLY_VIDEO_STYLE)->SetFocus();
        Pump();
        d.styles.UpdateWindow();
        RECT field{};
        d.styles.GetWindowRect(&field);
        // Three pixels inside the field's edge, so its border isn't measured, and about as wide as
        // the beginning of the name.
        darkestStyleText = DarkestChannel(RECT{field.left + 3, field.top + 3, field.left + 40, field.bottom - 3});
        Screenshot(d.m_hWnd, "style-wizard-skinned");
        // After a run nothing is changed; each step says whether it changed.
        const auto step = [&](const char* what, const std::function<void()>& change) {
            // The run clears the changed mark, so the mark read after the step belongs to that
            // step alone.
            ClickButton(d, IDC_VSW_APPLY_VIDEO_STYLE);
            change();
            CString intensity;
            d.intensityBox.GetEditText(intensity);
            // One line for each step, such as "typed changed 70 Calm": the step, the mark, the
            // intensity in the box and the chosen style.
            seen.push_back(std::string(what) + (d.vsw_Dirty ? " changed " : " same ") + intensity.GetString() + " " +
                           (GetChosenStyle() ? GetChosenStyle()->vsle_Name : "-"));
        };
        // The box is back at 50 afterwards, yet the settings count as changed, because the text
        // did change on the way.
        step("refused", [&] { d.SetDlgItemText(IDC_VSW_EFFECT_INTENSITY, "150"); });
        step("typed", [&] {
            d.intensityBox.SetFocus();
            // Selects the old number, so that the typed digits replace it instead of being added
            // to it.
            d.intensityBox.SetSel(0, -1);
            for (char digit : {'7', '0'})
                InjectChar(digit);
            Pump();
            // Read after typing alone, before any call moves the fader, so the box itself must
            // have brought the thumb to 70.
            thumbTyped = ThumbAlong(d.intensity);
        });
        step("picked", [&] {
            d.styles.SetFocus();
            // F4 opens the list, the arrow goes from Calm to Party and Return takes it, as a user
            // would do from the keyboard.
            Press(VK_F4);
            Press(VK_DOWN);
            Press(VK_RETURN);
        });
        step("music", [&] { d.musicFile.SetEditText("song.wav"); });
        step("slid", [&] {
            d.intensity.SetPos(35, FALSE, FALSE);
            // The reverse way of the typed step: the fader is moved and the box has to take over
            // its value.
            d.OnFaderPositionChanged(CZQ_Sender(&d.intensity, IDC_VSW_SLIDER_EFFECT_INTENSITY), 35, 1);
        });
        ClickButton(d, IDCANCEL);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    EXPECT_EQ(skinned, expected);
    EXPECT_LT(darkestStyleText, 64) << "not greyed as a disabled item";
    EXPECT_NEAR(thumbTyped, 0.7, 0.05) << "the intensity fader's thumb stands at the typed value along its track";
    EXPECT_EQ(seen,
              (std::vector<std::string>{"refused changed 50 Calm", "typed changed 70 Calm", "picked changed 70 Party",
                                        "music changed 70 Party", "slid changed 35 Party"}));
}

// Escape leaves the wizard open; it asks a run to stop.
TEST_F(StyleWizardTest, EscapeAsksTheRunToStopAndKeepsTheWizardOpen)
{
    bool open = false;
    uint32_t flags = 0;
    ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        // The focus is placed on a control of the wizard, so that the key reaches the dialog's own
        // handling.
        d.GetDlgItem(IDC_VSW_APPLY_VIDEO_STYLE)->SetFocus();
        Press(VK_ESCAPE);
        open = d.IsWindowVisible();
        // Only the cancel bit is compared in the end, so other run flags may be set. Closing is
        // left to the Cancel button.
        flags = d.run.vsw_RunFlags;
        ClickButton(d, IDCANCEL);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_EQ(flags & VSW_RUN_CANCELLED, VSW_RUN_CANCELLED);
}

// "Utilizza file audio" switches the music file's name, its "..." and the
// fitting to the music with it; the name starts disabled.
TEST_F(StyleWizardTest, UsingTheMusicSwitchesItsControlsWithIt)
{
    std::vector<std::string> states;
    ScriptedWizard wizard(p, nullptr, nullptr, 0);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        const auto note = [&] {
            std::string state;
            // The order of the digits: name, its "..." button, fitting. At opening music is in
            // use, but the name is off, hence "011".
            for (int id : {IDC_VSW_MUSIC_FILE, IDC_VSW_CHOOSE_MUSIC, IDC_VSW_FIT_TO_MUSIC})
                state += d.GetDlgItem(id)->IsWindowEnabled() ? '1' : '0';
            states.push_back(state);
        };
        note();
        // This first click turns the music off and the three controls with it. The second turns it
        // on again and now enables the name too, so the state differs from the one at opening.
        ClickButton(d, IDC_VSW_USE_MUSIC);
        note();
        ClickButton(d, IDC_VSW_USE_MUSIC);
        note();
        ClickButton(d, IDCANCEL);
    };
    (void)wizard.DoModal();
    EXPECT_EQ(states, (std::vector<std::string>{"011", "000", "111"}));
}

// A wheel turn over the position slider moves the preview there at once:
// the frame, the time and the position the preview plays from; playback
// that runs goes on from there.
TEST_F(StyleWizardPreviewTest, TheWheelMovesThePreviewToTheSliderPosition)
{
    CVirtualAudioDevice device;
    UseVirtualAudioDevice(&device);
    AddRangeMarkers(0, 16000);
    p->pi_Size = 16000;
    // The play cursor goes where it is put, as the views put it.
    GetViewServices().SetPlayCursorPos = [](ProjektInfo*, int32_t at, int32_t, uint32_t) { s_cursor = at; };
    int differing = -1;
    COLORREF centre = 0;
    std::string time;
    int32_t previewPos = -1, cursor = -1;
    bool playingAfter = false;
    int32_t playedFrom = -1;
    ScriptedWizard wizard(p, nullptr, nullptr, VSW_MODE_NO_MUSIC);
    wizard.vsw_OpenSnapshot = MarkCurrentUndoProjekt(p);
    wizard.script = [&](ScriptedWizard& d) {
        RECT slider{};
        d.position.GetWindowRect(&slider);
        // The wheel goes to the window with the focus, which passes it on
        // to the dialog, and that to the window under the pointer.
        d.position.SetFocus();
        const auto wheel = [&](int delta) {
            // The pointer is at the middle of the slider. A delta of 120 is one notch of the
            // wheel.
            InjectMouseWheel(delta, false, (slider.left + slider.right) / 2, (slider.top + slider.bottom) / 2);
            Pump();
        };
        // Just before the green picture; a notch up steps 10 samples into it.
        d.position.SetPos(3995, FALSE, FALSE);
        wheel(120);
        previewPos = d.vsw_PreviewPos;
        cursor = s_cursor;
        CString text;
        d.GetDlgItemText(IDC_IE_TIME_DISPLAY, text);
        time = text.GetString();
        // The green picture may be read after the frame was asked for; it is
        // drawn when it comes.
        for (int tries = 0; tries < 100 && (differing = DifferingPixels(d.preview, p, previewPos)) != 0; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Pump();
        }
        CRect r;
        d.preview.GetWindowRect(&r);
        centre = ComposeScreen().ColorAt(r.CenterPoint().x, r.CenterPoint().y);
        ClickButton(d, IDC_IE_PLAY);
        // If playback did not start, the script closes the wizard here; the values read further
        // down keep their initial state and the checks after DoModal fail.
        if (!GetAudioEngineServices().IsPlaying())
            return ClickButton(d, IDCANCEL);
        // While it plays, one notch from 8000 must carry playback to 8010 and leave it running,
        // not stop it or let it go on from the old place.
        d.position.SetPos(8000, FALSE, FALSE);
        wheel(120);
        playingAfter = GetAudioEngineServices().IsPlaying();
        playedFrom = PlayUnits[0].pu_Position;
        ClickButton(d, IDCANCEL);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    // The play unit goes with the device it played on.
    CloseAllPlayUnits();
    UseVirtualAudioDevice(nullptr);
    GetViewServices().SetPlayCursorPos = nullptr;
    EXPECT_EQ(previewPos, 4005);
    EXPECT_EQ(cursor, 4005);
    // This fixture uses 48000 samples a second, so a frame is 1920 samples long and 4005 lies in
    // the frame numbered 2.
    EXPECT_EQ(time, "00:00:00:02");
    EXPECT_EQ(differing, 0);
    EXPECT_LT(ColourDistance(centre, RGB(0, 255, 0)), 8) << std::hex << centre;
    EXPECT_TRUE(playingAfter);
    EXPECT_EQ(playedFrom, 8010);
}

} // namespace
