// The arrangement properties page and the grid settings on the offscreen
// screen: the project's video format is selected in the list and a chosen
// one fills the edits, the sample rate is held within 6000..48000 by the
// edit, the five buttons and the slider, OK keeps a new rate with the
// objects at their times, and the grid settings map the project's time
// display onto their radio groups and back.
#include "EditingFixture.h"

#include "DialogScripts.h"
#include "DialogSteps.h"
#include "InstalledSkin.h"
#include "PlainWindowClass.h"
#include "WindowScreenshot.h"

#include "editing/ArrangementProperties.h"
#include "editing/WaveProjektObjects.h"
#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Ranges.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "platform/user/ComboBox.h"
#include "platform/user/CompiledResources.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace editing {
namespace {

using ScriptedPage = Scripted<CArrangementProperties>;

// The project the replaced GetCurrentProject service returns. That callback captures nothing, so
// it cannot reach the fixture's vip.
ProjektInfo* g_current = nullptr;

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

TEST(ArrangementPropertiesMapping, SliderAndGridTables)
{
    // The slider runs downwards: position 0, at its top, is the highest rate and its maximum is
    // the lowest.
    EXPECT_EQ(SampleRateAtSliderPosition(0), 48000);
    EXPECT_EQ(SampleRateAtSliderPosition(kSampleRateSliderMaximum), 6000);
    EXPECT_EQ(SliderPositionOfSampleRate(48000), 0);
    EXPECT_EQ(SliderPositionOfSampleRate(6000), kSampleRateSliderMaximum);
    // 48000 - 44100 = 3900 Hz below the top lands on position 1950, so one position stands for 2
    // Hz here.
    EXPECT_EQ(SliderPositionOfSampleRate(44100), 1950);

    // Choice 3 is left out because it stands for no standard of its own; it is checked after the
    // loop. The second argument is the standard to keep, and -7 would come back if one of these
    // choices were not mapped.
    const std::pair<int32_t, int> standards[] = {
        {TC_STANDARD_24, 0}, {TC_STANDARD_25, 1}, {TC_STANDARD_2997, 2}, {TC_STANDARD_30, 4}};
    for (auto [standard, choice] : standards) {
        EXPECT_EQ(GridSmpteChoiceOfStandard(standard), choice);
        EXPECT_EQ(StandardOfGridSmpteChoice(choice, -7), standard);
    }
    EXPECT_EQ(StandardOfGridSmpteChoice(3, TC_STANDARD_25), TC_STANDARD_25) << "3 keeps the standard";

    const std::pair<int32_t, int> units[] = {{TIMEUNIT_SAMPLES, 0},  {TIMEUNIT_MS, 1},    {TIMEUNIT_SMPTE, 2},
                                             {TIMEUNIT_SMPTE_MS, 3}, {TIMEUNIT_BARS, 4},  {TIMEUNIT_CD, 5},
                                             {TIMEUNIT_FEET16, 6},   {TIMEUNIT_FEET35, 7}};
    for (auto [unit, choice] : units) {
        EXPECT_EQ(GridUnitChoiceOfTimeUnit(unit), choice) << unit;
        EXPECT_EQ(TimeUnitOfGridUnitChoice(choice), unit) << choice;
    }
    // Several units share choice 2, so the way back from the radio button gives the general
    // TIMEUNIT_SMPTE. The exact one has to come from the chosen standard.
    for (int32_t smpte = TIMEUNIT_SMPTE24; smpte <= TIMEUNIT_SMPTE30; ++smpte)
        EXPECT_EQ(GridUnitChoiceOfTimeUnit(smpte), 2) << smpte;
    // This unit has no button of its own. It shows as choice 4, which reads back as TIMEUNIT_BARS.
    EXPECT_EQ(GridUnitChoiceOfTimeUnit(TIMEUNIT_HMS), 4);

    SIZE size{};
    EXPECT_TRUE(GetMaxVideoSize(&size));
    EXPECT_EQ(size.cx, 1920);
    EXPECT_EQ(size.cy, 1080);
}

class ArrangementPropertiesTest : public EditingTest {
protected:
    // Gives the project a format that the page's list knows, PAL 16:9 at 25 fps, and 48000 Hz, the
    // top of the allowed range. Tests that expect other rates count from these values.
    void SetUp() override
    {
        EditingTest::SetUp();
        skin = std::make_unique<InstalledSkin>(dir.Path() / "skin");
        built = std::make_unique<ArrangementBuilder>(2, false);
        vip = built->vip;
        vip->pi_Periods = 48000;
        vip->pi_Res[0] = 720;
        vip->pi_Res[1] = 576;
        vip->pi_AspectRatio = 16.0 / 9.0;
        vip->pi_FrameRate = 25.0;
        g_current = vip;
        GetMainFrameServices().GetCurrentProject = [] { return g_current; };
    }
    // The service and the global go first, so that nothing can ask for the project once the
    // builder that made it is gone. The skin goes after the builder and before the base fixture
    // cleans up.
    void TearDown() override
    {
        GetMainFrameServices().GetCurrentProject = nullptr;
        g_current = nullptr;
        built.reset();
        skin.reset();
        EditingTest::TearDown();
    }
    // The page over the project with the given format texts.
    INT_PTR Run(const char* width, const char* height, const char* aspect, const char* rate,
                std::function<void(ScriptedPage&)> script)
    {
        // The texts must be in the members before DoModal, because the page fills its edits from
        // them while it opens. DoModal returns once the script has clicked OK or Cancel, so every
        // script has to end with one of the two.
        ScriptedPage page("built", "");
        page.m_width = width;
        page.m_height = height;
        page.m_aspectRatio = aspect;
        page.m_frameRate = rate;
        page.script = std::move(script);
        return page.DoModal();
    }
    static std::string SelectedFormat(CArrangementProperties& page)
    {
        const int index = page.m_videoFormats.GetCurSel();
        // GetCurSel gives -1 when nothing is selected. An empty string therefore means that the
        // format matched no entry of the list.
        if (index < 0)
            return "";
        CString text;
        page.m_videoFormats.GetLBText(index, text);
        return text.GetString();
    }
    // Setting the selection from code sends no notification to the parent, so the command a user's
    // choice would cause is sent by hand. The name must match a whole entry: a miss gives -1,
    // which clears the selection.
    static void ChooseFormat(CArrangementProperties& page, const char* name)
    {
        page.m_videoFormats.SetCurSel(page.m_videoFormats.FindStringExact(-1, name));
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ARRPROP_VIDEO_FORMAT, CBN_SELENDOK),
                         reinterpret_cast<LPARAM>(page.m_videoFormats.GetSafeHwnd()));
    }
    static std::vector<std::string> Format(HWND h)
    {
        return {DlgItemText(h, IDC_ARRPROP_WIDTH), DlgItemText(h, IDC_ARRPROP_HEIGHT),
                DlgItemText(h, IDC_ARRPROP_ASPECT), DlgItemText(h, IDC_ARRPROP_FRAME_RATE)};
    }

    std::unique_ptr<InstalledSkin> skin;
    std::unique_ptr<ArrangementBuilder> built;
    // Taken from built and usable only as long as built holds the arrangement.
    ProjektInfo* vip = nullptr;
};

TEST_F(ArrangementPropertiesTest, TheProjectFormatIsSelectedAndAChosenFormatFillsTheEdits)
{
    std::string selected;
    std::vector<std::string> chosen;
    // The script copies what it sees into locals, since the page's controls no longer exist when
    // DoModal has returned.
    Run("720", "576", "16:9", "25", [&](ScriptedPage& page) {
        selected = SelectedFormat(page);
        // The list spells this ratio 16.9 while the edit must read 16:9, so the edit's text is not
        // simply the entry's text.
        ChooseFormat(page, "HDTV 1080i PAL 16.9 (1920x1080; 25fps)");
        chosen = Format(page.m_hWnd);
        Screenshot(page.m_hWnd, "arrangement-properties");
        ClickDlgItem(page.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(selected, "PAL  16:9 (720x576; 25fps)");
    EXPECT_EQ(chosen, (std::vector<std::string>{"1920", "1080", "16:9", "25"}));
}

TEST_F(ArrangementPropertiesTest, AnUnknownFormatKeepsItsTextsAndNoTextsTakeTheDefault)
{
    // Starts as something the page cannot report, so the empty result below is known to have come
    // from the script.
    std::string selected = "?";
    std::vector<std::string> shown;
    Run("700", "500", "4:3", "25", [&](ScriptedPage& page) {
        selected = SelectedFormat(page);
        shown = Format(page.m_hWnd);
        ClickDlgItem(page.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(selected, "");
    EXPECT_EQ(shown, (std::vector<std::string>{"700", "500", "4:3", "25"}));
    // With no texts the page shows PAL 4:3 although the project itself is set to 16:9: the default
    // does not follow the project's ratio.
    Run("", "", "", "", [&](ScriptedPage& page) {
        selected = SelectedFormat(page);
        shown = Format(page.m_hWnd);
        ClickDlgItem(page.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(selected, "PAL   4:3 (720x576; 25fps)");
    EXPECT_EQ(shown, (std::vector<std::string>{"720", "576", "4:3", "25"}));
}

TEST_F(ArrangementPropertiesTest, TheSampleRateStaysWithinItsRangeByEditButtonsAndSlider)
{
    std::vector<std::string> rates;
    bool buttonChecked = false;
    int sliderAt32000 = -1;
    Run("720", "576", "16:9", "25", [&](ScriptedPage& page) {
        HWND h = page.m_hWnd;
        rates.push_back(DlgItemText(h, IDC_ARRPROP_SAMPLE_RATE)); // the project's rate
        for (const char* typed : {"50000", "5000"}) {
            SetDlgItemText(h, IDC_ARRPROP_SAMPLE_RATE, typed);
            // The focus enters the edit and moves on to the name, so the edit notices that it is
            // being left and can correct the typed rate.
            SetFocus(GetDlgItem(h, IDC_ARRPROP_SAMPLE_RATE));
            SetFocus(GetDlgItem(h, IDC_ARRPROP_NAME));
            rates.push_back(DlgItemText(h, IDC_ARRPROP_SAMPLE_RATE));
        }
        ClickDlgItem(h, IDC_ARRPROP_RATE_32000);
        rates.push_back(DlgItemText(h, IDC_ARRPROP_SAMPLE_RATE));
        // Brings the buttons' checked states up to date with the new rate before they are read.
        page.UpdateDialogControls();
        buttonChecked = Checked(h, IDC_ARRPROP_RATE_32000) && !Checked(h, IDC_ARRPROP_RATE_48000);
        sliderAt32000 = page.m_sampleRateSlider.GetScrollPos();
        // The slider's lower arrow: a line down is 100 Hz less.
        RECT slider{};
        GetWindowRect(GetDlgItem(h, IDC_ARRPROP_RATE_SLIDER), &slider);
        // Three pixels inside the lower edge hits the arrow and not the track, where a click could
        // move by another amount.
        ClickAt((slider.left + slider.right) / 2, slider.bottom - 3);
        rates.push_back(DlgItemText(h, IDC_ARRPROP_SAMPLE_RATE));
        // Two lines up from 31900 give 32100. Ending above the 32000 of the button shows that both
        // arrows work.
        ClickAt((slider.left + slider.right) / 2, slider.top + 3);
        ClickAt((slider.left + slider.right) / 2, slider.top + 3);
        rates.push_back(DlgItemText(h, IDC_ARRPROP_SAMPLE_RATE));
        ClickDlgItem(h, IDCANCEL);
    });
    // In order: the project's rate, 50000 held at 48000, 5000 held at 6000, the button, one line
    // down, two lines up.
    EXPECT_EQ(rates, (std::vector<std::string>{"48000", "48000", "6000", "32000", "31900", "32100"}));
    EXPECT_TRUE(buttonChecked);
    EXPECT_EQ(sliderAt32000, SliderPositionOfSampleRate(32000));
    EXPECT_EQ(vip->pi_Periods, 48000) << "Cancel keeps the rate";
}

// The choices the project properties carry into the project: the track
// count and the volume as radio groups, two switches; 32 tracks and more
// take the lowest volume. The resolution chooser holds none of them and
// keeps the values it was given.
TEST_F(ArrangementPropertiesTest, TheTrackCountVolumeAndSavingChoicesAndManyTracksTakeTheLowestVolume)
{
    // Built by hand instead of through Run, because the choices must be set before the page opens
    // and read back from it after OK.
    ScriptedPage page("built", "");
    page.m_width = "720";
    page.m_height = "576";
    page.m_aspectRatio = "16:9";
    page.m_frameRate = "25";
    page.m_trackCountChoice = 1; // 8 tracks
    page.m_volumeChoice = 0;
    page.m_useCustomSettings = 1;
    // In the order of m_volumeChoice, so an index into this array can be compared with the member.
    // The lambda below returns -1 if no button is checked.
    const int volumes[] = {IDC_ARRPROP_VOLUME_NORMAL, IDC_ARRPROP_VOLUME_LOWER, IDC_ARRPROP_VOLUME_LOWEST};
    const auto volume = [&](HWND h) {
        for (int i = 0; i < 3; ++i)
            if (Checked(h, volumes[i]))
                return i;
        return -1;
    };
    std::vector<int> shown;
    page.script = [&](ScriptedPage& dialog) {
        HWND h = dialog.m_hWnd;
        // Lets waiting paint messages through first, so the picture shows the finished page.
        PumpWindowMessages();
        SaveWindowScreenshot(h, "arrangement_properties_choices");
        shown = {Checked(h, IDC_ARRPROP_TRACKS_8), volume(h), Checked(h, IDC_ARRPROP_CUSTOM_DEFAULTS),
                 Checked(h, IDC_ARRPROP_AUTOSAVE)};
        const struct {
            int tracks;
            bool lowest;
        } rows[] = {{IDC_ARRPROP_TRACKS_16, false}, {IDC_ARRPROP_TRACKS_32, true}, {IDC_ARRPROP_TRACKS_48, true},
                    {IDC_ARRPROP_TRACKS_64, true},  {IDC_ARRPROP_TRACKS_96, true}, {IDC_ARRPROP_TRACKS_99, true},
                    {IDC_ARRPROP_TRACKS_4, false},  {IDC_ARRPROP_TRACKS_8, false}};
        for (const auto& r : rows) {
            // Every row starts from the middle volume. A count that leaves the volume alone then
            // reads 1 and one that forces it reads 2; without this step the lowest volume from the
            // 99 row would carry over into the row for 4 tracks.
            ClickDlgItem(h, IDC_ARRPROP_VOLUME_LOWER);
            ClickDlgItem(h, r.tracks);
            EXPECT_EQ(volume(h), r.lowest ? 2 : 1) << r.tracks;
        }
        // The last row left the volume at the middle one, so this click is what makes
        // m_volumeChoice 2 in the end. The two clicks after it turn one switch on and the other
        // off.
        ClickDlgItem(h, IDC_ARRPROP_TRACKS_96);
        ClickDlgItem(h, IDC_ARRPROP_AUTOSAVE);
        ClickDlgItem(h, IDC_ARRPROP_CUSTOM_DEFAULTS);
        ClickDlgItem(h, IDOK);
    };
    ASSERT_EQ(page.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(page.m_trackCountChoice, 6) << "96 tracks";
    EXPECT_EQ(page.m_volumeChoice, 2);
    EXPECT_EQ(page.m_useCustomSettings, 0);
    EXPECT_EQ(page.m_autoSave, 1);

    ScriptedPage chooser("built", "", nullptr, CArrangementProperties::kResolutionTemplate);
    // Values that differ from zero, so a page that wrote back controls it does not have would be
    // noticed.
    chooser.m_trackCountChoice = 3;
    chooser.m_volumeChoice = 1;
    chooser.m_autoSave = 1;
    chooser.script = [](ScriptedPage& dialog) { ClickDlgItem(dialog.m_hWnd, IDOK); };
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(chooser.m_trackCountChoice, 3);
    EXPECT_EQ(chooser.m_volumeChoice, 1);
    EXPECT_EQ(chooser.m_autoSave, 1);
}

// A new rate counts the positions anew: the objects keep their times.
TEST_F(ArrangementPropertiesTest, OkKeepsANewRateWithTheObjectsAtTheirTimesAndTheLoopSwitch)
{
    // From 1 s to 2 s at 48000 Hz, which must become 24000 to 48000 at half the rate.
    PlayListEntry* picture = built->Add(0, 48000, 96000, MF_PICTURE);
    // CreateObjectsFromWaveProjekt is not given its source; it is set here, before the call.
    SampleBase->sb_CurrentWaveProjekt = FilledWaveProjekt("voice.wav", 96000, 2);
    PlayListEntry* sound = CreateObjectsFromWaveProjekt(vip, 1, 0, WaveObjectStyle{});
    ASSERT_NE(sound, nullptr);
    const int32_t soundEnd = sound->ple_EndZeit;
    ASSERT_NEAR(soundEnd, 96000, 1);
    // The flag means the opposite of the check box: cleared, it shows as looping. The click in the
    // script takes the check away, and OK must then set the bit.
    vip->pi_ViewFlags &= ~0x08u;
    const INT_PTR result = Run("720", "576", "16:9", "25", [&](ScriptedPage& page) {
        EXPECT_TRUE(Checked(page.m_hWnd, IDC_ARRPROP_LOOP));
        SetDlgItemText(page.m_hWnd, IDC_ARRPROP_SAMPLE_RATE, "24000");
        ClickDlgItem(page.m_hWnd, IDC_ARRPROP_LOOP);
        ClickDlgItem(page.m_hWnd, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(vip->pi_Periods, 24000);
    EXPECT_EQ(picture->ple_StartZeit, 24000);
    EXPECT_EQ(picture->ple_EndZeit, 48000);
    EXPECT_EQ(sound->ple_StartZeit, 0);
    EXPECT_NEAR(sound->ple_EndZeit, soundEnd / 2, 1) << "the sound keeps its two seconds";
    EXPECT_EQ(vip->pi_ViewFlags & 0x08u, 0x08u) << "playback stops at the end";
}

// Markers, named ranges and the marked block keep their times too, also
// through a save and a load.
TEST_F(ArrangementPropertiesTest, ANewRateKeepsMarkersAndRangesAtTheirTimes)
{
    // The views keep the drawn ends of objects in step with their ends.
    GetViewServices().UpdateTrackOverlaps = [](ProjektInfo*, SampleInfo* track) {
        for (PlayListEntry* o : ObjectsOf(track))
            o->ple_TempEndZeit = o->ple_EndZeit;
    };
    // Used as a guard for the scope: the deleter takes the service out even when an ASSERT leaves
    // the test early. It frees nothing. The pointer only has to be non-null, because a unique_ptr
    // does not call its deleter for null.
    const std::unique_ptr<void, void (*)(void*)> overlaps(
        vip, [](void*) { GetViewServices().UpdateTrackOverlaps = nullptr; });
    SampleBase->sb_CurrentWaveProjekt = FilledWaveProjekt("voice.wav", 96000, 2);
    ASSERT_NE(CreateObjectsFromWaveProjekt(vip, 1, 0, WaveObjectStyle{}), nullptr);
    vip->pi_Size = 144000;
    MarkerPlacement cue;
    cue.mp_Position = 72000;
    MarkerListEntry* scene = NewCursorEntry(vip, MARKER_SCENE, &cue, nullptr);
    ASSERT_NE(scene, nullptr);
    scene->mle_PrevPosition = 60000; // where a drag took it from
    scene->mle_OriginalPosition = 66000;
    // The short name "A" is the key by which the range is found again after the change and after
    // loading.
    const RangeDescription chorus{24000, 84000, "Chorus", "A"};
    ASSERT_NE(SetRangeListEntry(vip, &chorus), nullptr);
    MarkerPlacement block;
    block.mp_Position = 12000;
    ASSERT_NE(NewCursorEntry(vip, MARKER_START, &block, nullptr), nullptr);
    block.mp_Position = 120000;
    ASSERT_NE(NewCursorEntry(vip, MARKER_END, &block, nullptr), nullptr);
    // The entry is made apart from the project and counts as its own only after AddTailNode has
    // hung it into the list and raised the count.
    DspMarkerEntry* beat = CreateDspMarkerEntry(__FILE__, __LINE__);
    beat->dm_Position = 96000;
    AddTailNode(&vip->pi_DspMarkerList, beat, &vip->pi_DspMarkerCount, 0);
    vip->pi_GridOrigin = 4800;
    vip->pi_GridLength = 24000.0;
    vip->pi_SamplesPerUnit = 1920.0;
    // The marked block is held twice, by the two markers above and by these fields. Both copies
    // have to be converted, or they would no longer agree.
    vip->RangeInfo.ri_Left = 12000;
    vip->RangeInfo.ri_Right = 120000;

    // Going from 48000 to 32000 Hz multiplies every position by 2/3: the scene at 72000 moves to
    // 48000 and the range's end at 84000 to 56000.
    ASSERT_EQ(Run("720", "576", "16:9", "25",
                  [&](ScriptedPage& page) {
                      SetDlgItemText(page.m_hWnd, IDC_ARRPROP_SAMPLE_RATE, "32000");
                      ClickDlgItem(page.m_hWnd, IDOK);
                  }),
              IDOK);
    // At 32 kHz: 1.5 s, 0.5 s to 1.75 s, 0.25 s to 2.5 s, and 3 s of movie
    // (the sound fills two).
    const auto positions = [](ProjektInfo* p) {
        // A lost scene or range reads as -1 and fails the comparison. The start and end markers
        // are used without such a check, so they have to exist in both projects this is called
        // for.
        const MarkerListEntry* scene = FindCursorEntry(p, MARKER_SCENE, nullptr);
        const RangeListEntry* range = FindRangeByShortName(p, "A");
        return std::vector<int32_t>{scene ? scene->mle_StartSample : -1,
                                    range ? range->rle_Start : -1,
                                    range ? range->rle_End : -1,
                                    FindStartMarker(p)->mle_StartSample,
                                    FindEndMarker(p)->mle_StartSample,
                                    p->RangeInfo.ri_Left,
                                    p->RangeInfo.ri_Right,
                                    p->pi_Size};
    };
    const std::vector<int32_t> expected{48000, 16000, 56000, 8000, 80000, 8000, 80000, 96000};
    EXPECT_EQ(positions(vip), expected);
    EXPECT_EQ(FirstEntry<DspMarkerEntry>(&vip->pi_DspMarkerList)->dm_Position, 64000u) << "the beat at 2 s";
    // Looked up anew, so the check does not rely on the entry still being the same object. The
    // places remembered from a drag scale like the position itself: 60000 to 40000 and 66000 to
    // 44000.
    const MarkerListEntry* moved = FindCursorEntry(vip, MARKER_SCENE, nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(std::make_pair(moved->mle_PrevPosition, moved->mle_OriginalPosition), std::make_pair(40000, 44000));
    EXPECT_EQ(vip->pi_GridOrigin, 3200) << "the raster from 0.1 s";
    EXPECT_DOUBLE_EQ(vip->pi_GridLength, 16000.0) << "every half second";
    EXPECT_DOUBLE_EQ(vip->pi_SamplesPerUnit, 1280.0) << "a frame at 25 fps";

    const std::string path = (dir.Path() / "rate.mvm").string();
    ASSERT_TRUE(SaveProjectFile(vip, path.c_str(), true, 0));
    // A second project, independent of vip, that belongs to the test and is deleted at its end.
    // Equal positions show that the file was written with the new rate and the converted values
    // together.
    ProjektInfo* again = LoadRiffProjectFromPath(path.c_str(), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pi_Periods, 32000);
    EXPECT_EQ(positions(again), expected);
    DeleteProjekt(again);
}

TEST_F(ArrangementPropertiesTest, TheGridSettingsShowAndSetTheProjectsTimeDisplay)
{
    vip->pi_ShowGrid = 1;
    vip->pi_TimeUnit = TIMEUNIT_SMPTE25;
    // The standard does not belong to the project but is shared by the whole process. It is set
    // here for a known start and put back to 25 at the end, because the dialog changes it.
    SetTimeCodeStandard(TC_STANDARD_25);
    std::vector<bool> shown;
    // The text is the title of the dialog to wait for. The steps are used up one for each time it
    // opens, so the first function serves the first click on the grid button and the second the
    // next.
    DialogSteps steps(
        "Impostazioni griglia",
        {[&](HWND h) {
             shown = {Checked(h, IDC_GRID_SHOW), Checked(h, IDC_GRID_SMPTE_25), Checked(h, IDC_GRID_UNIT_SMPTE)};
             Screenshot(h, "grid-settings");
             // Switches the grid off and picks another standard but leaves the unit on SMPTE. The
             // project's unit must still change, from TIMEUNIT_SMPTE25 to TIMEUNIT_SMPTE24.
             ClickDlgItem(h, IDC_GRID_SHOW);
             ClickDlgItem(h, IDC_GRID_SMPTE_24);
             ClickDlgItem(h, IDOK);
         },
         [&](HWND h) {
             ClickDlgItem(h, IDC_GRID_UNIT_CD);
             ClickDlgItem(h, IDC_GRID_SMPTE_2997_DROP);
             ClickDlgItem(h, IDOK);
         }});
    int32_t unitAfterFirst = 0, standardAfterFirst = 0;
    Run("720", "576", "16:9", "25", [&](ScriptedPage& page) {
        ClickDlgItem(page.m_hWnd, IDC_ARRPROP_GRID);
        // Read between the two openings, since the second one overwrites the unit. The click
        // returns only after the dialog has closed.
        unitAfterFirst = vip->pi_TimeUnit;
        standardAfterFirst = GetTimeCodeStandard();
        ClickDlgItem(page.m_hWnd, IDC_ARRPROP_GRID);
        // Cancelling the page does not take back what the grid settings' own OK has stored: the
        // checks below still find the new unit and the hidden grid.
        ClickDlgItem(page.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(steps.opened, 2);
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(unitAfterFirst, TIMEUNIT_SMPTE24) << "SMPTE follows the chosen standard";
    EXPECT_EQ(standardAfterFirst, TC_STANDARD_24);
    EXPECT_EQ(vip->pi_ShowGrid, 0);
    EXPECT_EQ(vip->pi_TimeUnit, TIMEUNIT_CD);
    EXPECT_EQ(GetTimeCodeStandard(), TC_STANDARD_24) << "the drop-frame choice keeps the standard";
    SetTimeCodeStandard(TC_STANDARD_25);
}

UINT g_sheetCommand = 0;

LRESULT CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_sheetCommand = LOWORD(wParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ArrangementPropertiesTest, OkOnTheTabPageClosesTheWholeSheet)
{
    constexpr UINT kChildPage = 61094;
    // A copy of the real page's template under an id of its own, restyled as a child window, so
    // the page can sit in a tab while the registered original stays as it is.
    DialogTemplate child = *FindDialogTemplate(IDD_ARRANGEMENT_PROPERTIES);
    child.style = WS_CHILD | WS_VISIBLE;
    RegisterDialogTemplate(kChildPage, child);
    WNDCLASS wc{};
    wc.lpfnWndProc = &SheetProc;
    wc.lpszClassName = "TestPropertySheet";
    RegisterClass(&wc);
    HWND sheet = CreateWindowEx(0, "TestPropertySheet", "", WS_POPUP | WS_VISIBLE, 0, 0, 720, 640, nullptr, nullptr,
                                nullptr, nullptr);
    // The page's parent is the tab and the sheet is one level higher. OK must therefore travel
    // past the direct parent to be recorded.
    HWND tab = CreateWindowEx(0, PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 700, 620, sheet, nullptr, nullptr,
                              nullptr);
    g_sheetCommand = 0;
    {
        CArrangementProperties page("built", "", nullptr, kChildPage);
        ASSERT_TRUE(page.Create(kChildPage, CWnd::FromHandle(tab)));
        ClickDlgItem(page.m_hWnd, IDOK);
        EXPECT_EQ(g_sheetCommand, static_cast<UINT>(IDOK));
        EXPECT_TRUE(IsWindow(page.m_hWnd)) << "the sheet closes its pages";
        // The page's window goes while its C++ object still lives, and before the sheet is
        // destroyed.
        page.DestroyWindow();
    }
    DestroyWindow(sheet);
    UnregisterDialogTemplate(kChildPage);
}

TEST_F(ArrangementPropertiesTest, PagedAudioObjectsAreMarkedForDrawing)
{
    PlayListEntry* wave = built->Add(0, 0, 1000, MF_FILE | MF_WAVEFILE);
    PlayListEntry* video = built->Add(1, 0, 1000, MF_VIDEO);
    // Both flags are cleared first, so that a set one can only come from the call below.
    wave->ple_Flags &= ~PLE_REDRAW;
    video->ple_Flags &= ~PLE_REDRAW;
    MarkAllPagedAudioObjectsChanged();
    EXPECT_TRUE(wave->ple_Flags & PLE_REDRAW);
    EXPECT_FALSE(video->ple_Flags & PLE_REDRAW);
}

// A page made larger keeps its controls in the middle.
TEST_F(ArrangementPropertiesTest, AResizedPageKeepsItsControlsCentred)
{
    POINT before{}, after{};
    // Converts the corner to client coordinates, so only movement within the page counts and not
    // where the window stands on the screen.
    const auto corner = [](HWND dialog, int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        POINT p{r.left, r.top};
        ScreenToClient(dialog, &p);
        return p;
    };
    Run("720", "576", "16:9", "25", [&](ScriptedPage& page) {
        before = corner(page.m_hWnd, IDC_ARRPROP_NAME);
        RECT window{};
        GetWindowRect(page.m_hWnd, &window);
        // The frame keeps its thickness, so the inside grows by the same 100 by 60 pixels. Centred
        // controls move by half of that, 50 and 30.
        SetWindowPos(page.m_hWnd, nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top + 60,
                     SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        after = corner(page.m_hWnd, IDC_ARRPROP_NAME);
        ClickDlgItem(page.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(after.x - before.x, 50);
    EXPECT_EQ(after.y - before.y, 30);
}

// The folder button asks for a folder and writes it into the edit; a
// cancelled requester leaves the edit alone.
TEST_F(ArrangementPropertiesTest, TheFolderButtonShowsTheFolderAndWritesTheChosenOne)
{
    static std::vector<std::pair<UINT, std::string>> asked;
    static bool answer;
    // The list is static for the callback's sake, so entries of an earlier run in the same process
    // would otherwise spoil the count.
    asked.clear();
    // Writes into the buffer only when a folder is chosen, and reports through its result whether
    // that happened.
    GetRequesterServices().AskDirectory = [](UINT title, UINT, const char* start, char* folder, int size) {
        asked.emplace_back(title, start);
        if (answer)
            std::snprintf(folder, static_cast<size_t>(size), "/media/films");
        return answer;
    };
    ScriptedPage page("built", "/home/films");
    std::vector<std::string> shown;
    LPARAM picture = 0;
    page.script = [&](ScriptedPage& d) {
        picture = ::SendMessage(::GetDlgItem(d.m_hWnd, IDC_ARRPROP_CHOOSE_FOLDER), BM_GETIMAGE, IMAGE_ICON, 0);
        // The cancelled request comes first, while the edit still holds the folder from the
        // constructor. In the other order an edit wrongly left alone and one rightly left alone
        // would look the same.
        answer = false;
        ClickDlgItem(d.m_hWnd, IDC_ARRPROP_CHOOSE_FOLDER);
        shown.push_back(DlgItemText(d.m_hWnd, IDC_ARRPROP_FOLDER));
        answer = true;
        ClickDlgItem(d.m_hWnd, IDC_ARRPROP_CHOOSE_FOLDER);
        shown.push_back(DlgItemText(d.m_hWnd, IDC_ARRPROP_FOLDER));
        ClickDlgItem(d.m_hWnd, IDOK);
    };
    EXPECT_EQ(page.DoModal(), IDOK);
    // Taken out before the ASSERT below, which could end the test with the callback still in
    // place.
    GetRequesterServices().AskDirectory = nullptr;
    EXPECT_EQ(shown, (std::vector<std::string>{"/home/films", "/media/films"}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(1541u, std::string("/home/films")));
    EXPECT_STREQ(page.m_folder.GetString(), "/media/films");
    // LoadIcon returns a shared icon, so loading it again gives the same handle and the two can be
    // compared directly.
    EXPECT_EQ(picture, reinterpret_cast<LPARAM>(::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_FOLDER))))
        << "the button shows the folder picture";
}

} // namespace
} // namespace editing
