// A style run on a built arrangement: the range, its marks and plan, the
// clearing of foreign objects, the snapshot every later run starts from,
// and the test run's log.
#include "ModelFixture.h"
#include "StyleTestFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "audio/RequesterServices.h"
#include "model/Markers.h"
#include "platform/user/Input.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "stylewizard/StyleQueries.h"
#include "model/DocumentServices.h"
#include "listeners/ViewServices.h"
#include "stylewizard/StyleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The requester hooks below capture nothing, so they report their calls and take their answer
// through these variables. SetUp resets them for each test.
int g_runQuestions = 0;
// 1 agrees to the question and 0 declines it.
int g_runAnswer = 1;
std::string g_questionKey;
UINT g_questionIcon = 0;

class StyleRunTest : public StyleMovieTest {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, because the lines below already use its run and its
        // temporary folder.
        StyleMovieTest::SetUp();
        // A fixed seed makes the random choices repeat, which the tests comparing two runs or
        // exact results depend on.
        run.vsw_Seed = 11;
        g_runQuestions = 0;
        g_runAnswer = 1;
        GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) {
            ++g_runQuestions;
            return g_runAnswer;
        };
        g_questionKey.clear();
        g_questionIcon = 0;
        GetRequesterServices().AskKeyedTwoButtons = [](const char*, UINT, UINT, const char* key, UINT icon) {
            ++g_runQuestions;
            // The key may be null, and a std::string must not be built from a null pointer.
            g_questionKey = key ? key : "";
            g_questionIcon = icon;
            return g_runAnswer;
        };
        auto s = std::make_unique<VideoStyleListEntry>();
        std::strcpy(s->vsle_Name, "Party");
        // The folder ends in a slash because file names such as style.ini are appended to it
        // directly.
        std::snprintf(s->vsle_Folder, sizeof s->vsle_Folder, "%s/", temp.Path().c_str());
        s->vsle_Intensity = 50;
        // The pointer has to be taken before the move, which leaves s empty.
        style = s.get();
        GetStyleList().push_back(std::move(s));
    }
    void TearDown() override
    {
        // The service table outlives the test, so the hooks are taken out again before another
        // test can meet them.
        GetRequesterServices().AskTwoButtons = nullptr;
        GetRequesterServices().AskKeyedTwoButtons = nullptr;
        FreeAllStyles();
        StyleMovieTest::TearDown();
    }
    // Appends an active entry without a fixed position to the fixture's style. The name counts
    // from 1 in order of creation (entry1, entry2 and so on), and the test run's log is compared
    // with these names, so the order of the calls matters. The style owns the entry.
    VideoStyleEffectEntry* Entry(int32_t type, int32_t frequency = 1, int32_t minLength = -1, int32_t maxLength = -1)
    {
        auto e = std::make_unique<VideoStyleEffectEntry>();
        std::snprintf(e->vsee_Name, sizeof e->vsee_Name, "entry%zu", style->vsle_Effects.size() + 1);
        e->vsee_Type = type;
        e->vsee_Frequency = frequency;
        e->vsee_Flags = VSEE_ACTIVE;
        e->vsee_MinLength = minLength;
        e->vsee_MaxLength = maxLength;
        e->vsee_MinPos = e->vsee_MaxPos = -1;
        e->vsee_MaxVal = 100;
        style->vsle_Effects.push_back(std::move(e));
        return style->vsle_Effects.back().get();
    }
    // Four pictures and two videos of two seconds each on the first track.
    void BuildMovie()
    {
        const uint32_t kinds[] = {MF_PICTURE, MF_VIDEO, MF_PICTURE, MF_PICTURE, MF_VIDEO, MF_PICTURE};
        int32_t start = 1000;
        for (uint32_t kind : kinds) {
            PlayListEntry* o = arrangement->Add(0, start, start + 2000, kind);
            // The number follows from the position: a start of 9000 gives 8000 / 2000 + 1 = 5. The
            // movie covers 1000 to 13000 without gaps.
            std::snprintf(o->ple_Name, sizeof o->ple_Name, "clip%d", (start - 1000) / 2000 + 1);
            start += 2000;
        }
    }
    // The positions of the start and end markers (-1 without one).
    std::array<int32_t, 2> RangeMarkers() const
    {
        std::array<int32_t, 2> markers{-1, -1};
        for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&run.vsw_Project->pi_CursorList))
            if (m->mle_Type == MARKER_TYPE_START || m->mle_Type == MARKER_TYPE_END)
                markers[size_t(m->mle_Type - MARKER_TYPE_START)] = m->mle_StartSample;
        return markers;
    }
    // Every object of every track with its times, media and marks.
    std::string Dump()
    {
        // Tests compare two of these texts to see whether an arrangement changed, so whatever a
        // run must restore has to appear in it.
        std::ostringstream out;
        int index = 0;
        for (SampleInfo* track : TracksOf(run.vsw_Project)) {
            out << "track " << index++ << '\n';
            // Media flags and marks are written in hexadecimal. The switch back to decimal is
            // needed because the stream keeps its base, and the next object's times would
            // otherwise come out in hexadecimal too.
            for (PlayListEntry* o : ObjectsOf(track))
                out << o->ple_StartZeit << ' ' << o->ple_EndZeit << ' ' << std::hex << o->ple_SI->si_MediaFlags << ' '
                    << o->ple_StyleFlags << std::dec << ' ' << o->ple_Name << '\n';
        }
        return out.str();
    }

    // Borrowed from the global style list and left dangling once FreeAllStyles has run.
    VideoStyleListEntry* style = nullptr;
};

TEST(StyleRunValues, IntensityFactorAndBalanceVolumes)
{
    EXPECT_DOUBLE_EQ(StyleIntensityFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(StyleIntensityFactor(50), 1.0);
    // Up to 50 the factor stays at 1.0; above that each point adds 0.1, so 100 gives 1 + 50 * 0.1
    // = 6.0.
    EXPECT_DOUBLE_EQ(StyleIntensityFactor(51), 1.1);
    EXPECT_DOUBLE_EQ(StyleIntensityFactor(100), 6.0);
    // Each row holds the balance and the expected original and music volumes. Below 50 the
    // original volume is balance / 50, above 50 the music volume is (100 - balance) / 50, and the
    // other side is -1: 25 gives 0.5 for the original and 75 gives 0.5 for the music.
    const double cases[][3] = {{50, -1.0, -1.0}, {0, 0.0, -1.0}, {25, 0.5, -1.0}, {100, -1.0, 0.0}, {75, -1.0, 0.5}};
    for (const auto& [balance, original, music] : cases) {
        StyleRunState run;
        // The start value of 3.0 occurs in no expected result, so a volume that was not written
        // would show.
        run.vsw_OrigVolume = run.vsw_MusicVolume = 3.0;
        run.vsw_Balance = static_cast<int32_t>(balance);
        ComputeBalanceVolumes(run);
        EXPECT_DOUBLE_EQ(run.vsw_OrigVolume, original) << balance;
        EXPECT_DOUBLE_EQ(run.vsw_MusicVolume, music) << balance;
    }
}

TEST_F(StyleRunTest, RunMarksTheRangeAndPlansItsLengths)
{
    BuildMovie();
    // The parked video lies behind the movie on the same track. It must add neither to the marked
    // objects nor to the planned video length.
    arrangement->Add(0, 20000, 21000, MF_VIDEO)->ple_Flags2 |= PLE2_PARKED;
    Entry(STYLE_COMBI_EFFECT, 1, 3000, 6000);
    Entry(STYLE_COMBI_EFFECT_ALT, 1, -1, 4000);
    Entry(STYLE_INSERT_EFFECT, 1, 1500);
    Entry(STYLE_TRANSITION, 1, 400, 800)->vsee_FileCount = 1;
    std::strcpy(style->vsle_Effects.back()->vsee_Files[0], "wipe.zqv");
    // The log goes to this folder, as the test run further down shows, so its absence here means
    // that none was written.
    ASSERT_TRUE(SUCCEEDED(SetPathSetting(1, nullptr, temp.Path().c_str(), 0)));
    ApplyStyle(run);
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "test.tst")) << "only the test run writes its log";
    EXPECT_TRUE(run.vsw_RunFlags & VSW_RUN_FINISHED);
    EXPECT_EQ(run.vsw_RangeStart, 1000);
    // Both bits are set once a run is through; they make the next run begin from the snapshot
    // instead of from the styled result.
    EXPECT_EQ(run.vsw_ApplyState, VSW_APPLY_SCALE_FROM_SNAPSHOT | VSW_APPLY_RESTORE_FIRST);
    int styled = 0;
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
        styled += (o->ple_StyleFlags & STYLE_MARK_STYLED) != 0;
    EXPECT_EQ(styled, 6) << "the auxiliary object stays unmarked";
    // Two videos of 2000 samples keep their length in the plan, while the pictures are planned at
    // 3000 each instead of their present 2000.
    EXPECT_EQ(run.vsw_PlanVideo, 4000);
    EXPECT_EQ(run.vsw_PlanPictures, 4 * 3000);
    EXPECT_EQ(run.vsw_PlanInserts, 1500);
    EXPECT_EQ(run.vsw_AvgTransition, 600);
    EXPECT_EQ(run.vsw_PlanTransitions, 6 * 600);
    // Six objects at 6000, the larger of the two combi maxima, plus the insert's 1500, less the
    // 3600 by which six transitions overlap: 33900.
    EXPECT_EQ(run.vsw_PlanTotal, 6000 * 6 + 1500 - 3600);
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0))) {
        if (o->ple_SI->si_MediaFlags == MF_VIDEO && (o->ple_StyleFlags & STYLE_MARK_STYLED)) {
            EXPECT_TRUE(o->ple_StyleFlags & STYLE_MARK_FINISHED) << "videos are left to the scene steps";
        }
    }
}

TEST_F(StyleRunTest, DeletingEntryPlansAShareOfTheVideo)
{
    BuildMovie();
    // The two videos last 4000 together, so the steps 4, 0 and -1 plan 80, 95 and 105 percent of
    // them.
    const int32_t cases[][2] = {{4, 3200}, {0, 3800}, {-1, 4200}};
    VideoStyleEffectEntry* deleting = Entry(STYLE_DELETING);
    // The range is prepared and marked by hand, without the restore bits, so that the planning can
    // be called repeatedly on the same objects.
    run.vsw_ApplyState = 0;
    PrepareRange(run);
    MarkRangeObjects(run);
    for (const auto& [step, planned] : cases) {
        deleting->vsee_MinLength = step;
        // Planning starts over on each call: the results do not add up from one case to the next.
        PlanStyleLengths(run, style);
        EXPECT_EQ(run.vsw_PlanVideo, planned) << step;
        EXPECT_TRUE(run.vsw_RunFlags & VSW_RUN_DELETING);
    }
    EXPECT_EQ(run.vsw_PlanTotal, -1) << "no entry gives a maximum";
    // The temporary stream closes the file at the end of the statement, so the text is on disk
    // before the planning reads it. This transition takes no length; the fade written next
    // replaces the file and plans 1000 for each of the six objects.
    std::ofstream(std::string(style->vsle_Folder) + "style.ini") << "[Transition]\nfile=ThruBlack\n";
    PlanStyleLengths(run, style);
    EXPECT_EQ(run.vsw_PlanTransitions, 0);
    std::ofstream(std::string(style->vsle_Folder) + "style.ini") << "[Transition]\nfile=fade.zqv\n";
    PlanStyleLengths(run, style);
    EXPECT_EQ(run.vsw_AvgTransition, 1000);
    EXPECT_EQ(run.vsw_PlanTransitions, 6000);
    // Two transitions of 1000 must fit on a picture, which gives the 2000 for each of the four.
    EXPECT_EQ(run.vsw_PlanPictures, 4 * 2000) << "at least two transitions per picture";
}

// Of the six objects the intensity's share takes the series (its lengths
// from its file, the defaults for a file that is missing), the others the
// whole movie's transition when it overlaps.
TEST_F(StyleRunTest, ASeriesPlansItsLengthForItsShareOfTheObjects)
{
    BuildMovie();
    const std::filesystem::path series = temp.Path() / "3dSeries";
    std::filesystem::create_directories(series);
    std::snprintf(SaveSampleBase.TransitionSeriesDirectory, MAX_PATH, "%s/", series.c_str());
    // DefaultLength and StaticLength add up to the 2000 planned for each object that takes the
    // series.
    std::ofstream(series / "Cube.S3D") << "[ORVEX VFX Plugin]\nDefaultLength=1500\nStaticLength=500\n";
    VideoStyleEffectEntry* entry = Entry(STYLE_3D_SERIES);
    entry->vsee_FileCount = 1;
    run.vsw_ApplyState = 0;
    PrepareRange(run);
    MarkRangeObjects(run);
    const struct {
        const char* file;
        const char* transition; // the style.ini's, "" for none
        // The average is the planned length over the six objects, including those without a
        // transition: 3 * 2000 + 3 * 1000 = 9000 gives 1500. At intensity 10 the share is 0.6 and
        // is cut to 0, so all six take the fade. A cut adds no length.
        int32_t intensity, planned, average;
    } cases[] = {
        {"Cube.S3D", "", 50, 3 * 2000, 1000},
        {"Cube.S3D", "fade.zqv", 50, 3 * 2000 + 3 * 1000, 1500},
        {"Cube.S3D", "cut", 50, 3 * 2000, 1000},
        {"Cube.S3D", "fade.zqv", 100, 6 * 2000, 2000},
        {"Cube.S3D", "fade.zqv", 10, 0 * 2000 + 6 * 1000, 1000},
        {"Gone.S3D", "", 50, 3 * 5000, 2500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.transition + " " + std::to_string(c.intensity));
        std::snprintf(entry->vsee_Files[0], sizeof entry->vsee_Files[0], "%s", c.file);
        // The file is rewritten in each case, even when there is no transition, so that the
        // previous case's setting does not stay behind.
        std::ofstream(std::string(style->vsle_Folder) + "style.ini")
            << (*c.transition ? std::string("[Transition]\nfile=") + c.transition + "\n" : std::string());
        // The share is taken from the run's intensity; the style's own stays at 50 throughout.
        run.vsw_Intensity = c.intensity;
        PlanStyleLengths(run, style);
        EXPECT_EQ(run.vsw_PlanTransitions, c.planned);
        EXPECT_EQ(run.vsw_AvgTransition, c.average);
    }
    // This setting is global, and the folder it names belongs to this test only.
    SaveSampleBase.TransitionSeriesDirectory[0] = 0;
}

TEST_F(StyleRunTest, WithoutVideoOrPicturesThePlanIsEmpty)
{
    arrangement->Add(0, 0, 5000, MF_TITLE);
    Entry(STYLE_COMBI_EFFECT, 1, 3000, 6000);
    ApplyStyle(run);
    // The entry would give lengths, but there is nothing to apply them to. The total is 0 here,
    // not the -1 that stands for a missing maximum.
    EXPECT_EQ(run.vsw_PlanTotal, 0);
    EXPECT_EQ(run.vsw_PlanVideo, 0);
    EXPECT_EQ(run.vsw_PlanPictures, 0);
}

TEST_F(StyleRunTest, ForeignObjectsAreClearedAfterTheQuestionOrAtOnceInAutomaticMode)
{
    BuildMovie();
    Entry(STYLE_COMBI_EFFECT);
    arrangement->Add(1, 2000, 3000, MF_VIDEO);
    arrangement->Add(2, 2000, 3000, MF_TITLE);
    // Declining must end the run early without clearing the foreign video, and it must also give
    // the busy state back.
    g_runAnswer = 0;
    ApplyStyle(run);
    EXPECT_EQ(g_runQuestions, 1);
    EXPECT_EQ(g_questionKey, "VSW_ClearVIPWarning") << "the user may keep the answer";
    EXPECT_EQ(g_questionIcon, UINT(MB_ICONEXCLAMATION));
    EXPECT_FALSE(run.vsw_RunFlags & VSW_RUN_FINISHED);
    EXPECT_EQ(run.vsw_Busy, 0);
    EXPECT_EQ(arrangement->Track(1)->si_PlayListEntryCount, 1);
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    ApplyStyle(run);
    // The count stays at 1 from the first run, so automatic mode cleared the track without asking.
    EXPECT_EQ(g_runQuestions, 1);
    EXPECT_TRUE(run.vsw_RunFlags & VSW_RUN_FINISHED);
    EXPECT_EQ(arrangement->Track(1)->si_PlayListEntryCount, 0);
    EXPECT_EQ(arrangement->Track(2)->si_PlayListEntryCount, 1) << "titles stay";
}

TEST_F(StyleRunTest, ALaterRunStartsFromTheArrangementBeforeThePreviousOne)
{
    BuildMovie();
    Entry(STYLE_COMBI_EFFECT, 2);
    Entry(STYLE_INSERT_EFFECT, 2);
    run.vsw_Intensity = 100;
    ApplyStyle(run);
    const std::string first = Dump();
    // Makes sure the first run really left marks on an object; otherwise the final comparison
    // could succeed on two untouched arrangements.
    EXPECT_NE(first.find(" 314 "), std::string::npos) << first;
    PlayListEntry* moved = FirstEntry<PlayListEntry>(&arrangement->Track(0)->si_PlayListEntryList);
    // Both changes have to vanish, because the second run restores the snapshot before it styles.
    // The equal result also relies on the same seed leading to the same choices.
    moved->ple_StyleFlags = 0;
    moved->ple_EndZeit += 500;
    ApplyStyle(run);
    EXPECT_EQ(Dump(), first);
}

TEST_F(StyleRunTest, MarkerRangeCutsTheVideoAtItsEndWithItsPartner)
{
    BuildMovie(); // clip5, a video, lies at 9000..11000
    run.vsw_Project->pi_Size = 40000;
    // The sound has the same times as clip5 and is its partner, so it must be cut at the same
    // place.
    PlayListEntry* sound = arrangement->Add(1, 9000, 11000, MF_WAVEFILE);
    MarkerPlacement at;
    // The start falls inside clip1, a picture, and the end inside clip5, a video. That way one
    // test shows both treatments: the range grows back to the picture's start, while the video is
    // split.
    at.mp_Position = 1500;
    NewCursorEntry(run.vsw_Project, MARKER_TYPE_START, &at, nullptr);
    at.mp_Position = 9500;
    NewCursorEntry(run.vsw_Project, MARKER_TYPE_END, &at, nullptr);
    run.vsw_UseMarkerRange = 1;
    InitRangeFromMarkers(run);
    EXPECT_EQ(run.vsw_UseMarkerRange, 1);
    EXPECT_EQ(run.vsw_MarkerStart, 1500);
    EXPECT_EQ(run.vsw_MarkerEnd, 9500);
    PrepareRange(run);
    EXPECT_EQ(run.vsw_RangeStart, 1000) << "a picture is not cut";
    EXPECT_EQ(run.vsw_RangeEnd, 9500);
    // Splitting clip5 at 9500 turns six objects into seven, and the sound's track goes from one
    // object to two.
    EXPECT_EQ(arrangement->Track(0)->si_PlayListEntryCount, 7);
    EXPECT_EQ(sound->ple_EndZeit, 9500);
    EXPECT_EQ(arrangement->Track(1)->si_PlayListEntryCount, 2);
    MarkRangeObjects(run);
    int styled = 0;
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
        styled += (o->ple_StyleFlags & STYLE_MARK_STYLED) != 0;
    // The marked ones are clip1 to clip4 and the front piece of clip5; the rest of clip5 and clip6
    // lie behind the range.
    EXPECT_EQ(styled, 5);

    Entry(STYLE_COMBI_EFFECT);
    // Automatic mode keeps the run from asking about objects on the other tracks.
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    ApplyStyle(run);
    const auto markers = RangeMarkers();
    EXPECT_EQ(markers[0], 1000) << "the markers frame the styled range";
    EXPECT_EQ(markers[1], 9500);
}

TEST_F(StyleRunTest, MarkersOutsideTheMovieAreMovedOntoItAndSwitchedOff)
{
    BuildMovie();
    run.vsw_Project->pi_Size = 40000;
    MarkerPlacement at;
    // Both markers lie behind the movie's end at 13000, so there is nothing between them to style.
    at.mp_Position = 20000;
    NewCursorEntry(run.vsw_Project, MARKER_TYPE_START, &at, nullptr);
    at.mp_Position = 30000;
    NewCursorEntry(run.vsw_Project, MARKER_TYPE_END, &at, nullptr);
    run.vsw_UseMarkerRange = 1;
    InitRangeFromMarkers(run);
    EXPECT_EQ(run.vsw_MarkerStart, 1000);
    EXPECT_EQ(run.vsw_UseMarkerRange, 0);
}

TEST_F(StyleRunTest, MusicBehindTheMovieFollowsItsEnd)
{
    BuildMovie(); // ends at 13000
    PlayListEntry* song = arrangement->Add(4, 0, 14000, MF_WAVEFILE);
    // Marked by hand to stand for music that belongs to the style, as opposed to the tail, which
    // the user placed.
    song->ple_StyleFlags = STYLE_MARK_STYLED;
    PlayListEntry* tail = arrangement->Add(4, 15000, 16000, MF_WAVEFILE);
    PlayListEntry* grouped = arrangement->Add(4, 17000, 18000, MF_WAVEFILE, 9);
    PrepareRange(run);
    MarkRangeObjects(run);
    // The end is changed behind the run's back, from 13000 to 12000, so that UpdateRangeBounds has
    // a difference to find.
    LastEntry<PlayListEntry>(&arrangement->Track(0)->si_PlayListEntryList)->ple_EndZeit = 12000;
    // Static because the hook captures nothing. It is set to 0 separately, since the initial value
    // would not return if the test were repeated in one process.
    static int redraws;
    redraws = 0;
    GetViewServices().RedrawArrangement = [](ProjektInfo*, int) { ++redraws; };
    UpdateRangeBounds(run);
    EXPECT_EQ(run.vsw_LastEnd, 12000);
    EXPECT_EQ(tail->ple_StartZeit, 15000) << "only with music in use";
    EXPECT_EQ(redraws, 0);
    run.vsw_UseMusic = 1;
    // The shift is measured from the end noted by the last update, 12000, not from the original
    // 13000: the tail moves by +500 to 15500. The first update must therefore note the new end
    // even though no music was in use.
    LastEntry<PlayListEntry>(&arrangement->Track(0)->si_PlayListEntryList)->ple_EndZeit = 12500;
    UpdateRangeBounds(run);
    GetViewServices().RedrawArrangement = nullptr;
    EXPECT_EQ(redraws, 1) << "the moved music is shown";
    EXPECT_EQ(run.vsw_FirstStart, 1000);
    EXPECT_EQ(run.vsw_LastEnd, 12500);
    EXPECT_EQ(tail->ple_StartZeit, 15500);
    EXPECT_EQ(song->ple_StartZeit, 0) << "styled music stays";
    EXPECT_EQ(grouped->ple_StartZeit, 17000) << "grouped objects stay";
}

TEST_F(StyleRunTest, CancelPutsTheArrangementAndMarkersBack)
{
    BuildMovie();
    run.vsw_Project->pi_Size = 40000;
    MarkerPlacement at;
    at.mp_Position = 2000;
    NewCursorEntry(run.vsw_Project, MARKER_TYPE_START, &at, nullptr);
    at.mp_Position = 20000;
    NewCursorEntry(run.vsw_Project, MARKER_TYPE_END, &at, nullptr);
    // The markers are read before the run, while they still stand where they were placed. The run
    // is then told not to use them as its range.
    InitRangeFromMarkers(run);
    run.vsw_UseMarkerRange = 0;
    Entry(STYLE_COMBI_EFFECT, 2);
    run.vsw_Intensity = 100;
    const std::string before = Dump();
    ApplyStyle(run);
    // Without a visible change the comparison after the revert would prove nothing.
    ASSERT_NE(Dump(), before);
    RevertStyleRuns(run);
    EXPECT_EQ(Dump(), before);
    const auto markers = RangeMarkers();
    EXPECT_EQ(markers[0], 2000);
    EXPECT_EQ(markers[1], 20000);
}

TEST_F(StyleRunTest, EscapeStopsTheRunBeforeItsNextStep)
{
    BuildMovie();
    Entry(STYLE_COMBI_EFFECT, 2);
    run.vsw_Intensity = 100;
    // The key stays down for the whole run and is released before the second one, which would
    // otherwise be cancelled too.
    InjectKey(VK_ESCAPE, true);
    ApplyStyle(run);
    InjectKey(VK_ESCAPE, false);
    EXPECT_TRUE(run.vsw_RunFlags & VSW_RUN_CANCELLED);
    EXPECT_TRUE(run.vsw_RunFlags & VSW_RUN_FINISHED) << "the run still ends as usual";
    // Progress shows how far the run got: 7 when stopped here, 98 for the complete run below.
    // Added or reordered steps may change these numbers.
    EXPECT_EQ(run.vsw_Progress, 7) << "after the scene cuts, the first step";
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
        EXPECT_FALSE(o->ple_StyleFlags & STYLE_MARK_COMBI);
    ApplyStyle(run);
    EXPECT_FALSE(run.vsw_RunFlags & VSW_RUN_CANCELLED) << "a new run starts uncancelled";
    EXPECT_EQ(run.vsw_Progress, 98) << "up to the original audio's volumes";
}

TEST_F(StyleRunTest, RunShufflesTheMovieWithAShufflingEntry)
{
    BuildMovie();
    Entry(STYLE_SHUFFLING);
    // Built by a lambda called on the spot so that the original order can be const. It reads clip1
    // to clip6 in turn.
    const std::string names = [&] {
        std::string all;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
            all += o->ple_Name;
        return all;
    }();
    // A shuffle may also produce the original order, so the seed is fixed to make the inequality
    // below repeatable.
    run.vsw_Seed = 3;
    ApplyStyle(run);
    std::vector<std::pair<int32_t, std::string>> placed;
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
        placed.emplace_back(o->ple_StartZeit, o->ple_Name);
    // Sorting by start time makes the comparison follow the order on the time line, whatever order
    // the track's list has.
    std::sort(placed.begin(), placed.end());
    std::string shuffled;
    for (const auto& [start, name] : placed)
        shuffled += name;
    EXPECT_NE(shuffled, names);
    // The names have equal lengths, so an equal total means that no object was lost or added. The
    // movie must also still begin at 1000.
    EXPECT_EQ(shuffled.size(), names.size());
    EXPECT_EQ(placed.front().first, 1000);
}

TEST_F(StyleRunTest, StyleWithoutActiveEntriesDoesNotRun)
{
    BuildMovie();
    // The entry exists but is not active, which counts the same as having none.
    Entry(STYLE_COMBI_EFFECT)->vsee_Flags = 0;
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    ApplyStyle(run);
    EXPECT_TRUE(run.vsw_RunFlags & VSW_RUN_NOT_STARTED);
    // From here on the fixture's style pointer is dangling. The flags are cleared so that the
    // second check sees a newly set bit and not the one from the first run.
    FreeAllStyles();
    run.vsw_RunFlags = 0;
    ApplyStyle(run);
    EXPECT_TRUE(run.vsw_RunFlags & VSW_RUN_NOT_STARTED);
}

// Styled ends go onto the view's raster; each follower keeps its distance,
// so the pieces still join.
TEST_F(StyleRunTest, StyledEndsAreSnappedAndTheirFollowersMoveWithThem)
{
    arrangement->Add(0, 1000, 2950, MF_PICTURE);
    arrangement->Add(0, 2950, 5150, MF_PICTURE);
    arrangement->Add(0, 5150, 6900, MF_PICTURE);
    arrangement->Add(0, 6900, 7200, MF_PICTURE); // its end would snap onto its start
    // Static because the hook captures nothing, and emptied since its contents outlast the test
    // body.
    static std::vector<std::pair<double, int>> asked;
    asked.clear();
    GetViewServices().SnapPositionInCurrentView = [](ProjektInfo*, int32_t position, double rounding, int mode) {
        asked.emplace_back(rounding, mode);
        // Integer division rounds to the nearest 1000: 2950 becomes 3000 and 5200 becomes 5000.
        return (position + 500) / 1000 * 1000;
    };
    PrepareRange(run);
    MarkRangeObjects(run);
    GetViewServices().SnapPositionInCurrentView = nullptr;
    // Each shift carries over to everything behind. The first end moves by 50, so the second
    // object ends at 5200 and snaps by -200; the third then ends at 6750 and snaps by 250. The
    // last has moved by 100 to 7000-7300, and its end would snap to 7000, its own start, so it
    // stays.
    EXPECT_EQ(TrackSpans(arrangement->Track(0)), "1000-3000 3000-5000 5000-7000 7000-7300 ");
    // The view is asked once per object, also for the one whose answer is not used.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked.front(), std::make_pair(0.5, 6));
}

// The arrangement is brought up to date once the range is cleared, before
// the snapshot the next run starts from.
TEST_F(StyleRunTest, TheArrangementIsRefreshedAfterTheRangeIsCleared)
{
    BuildMovie();
    Entry(STYLE_COMBI_EFFECT);
    arrangement->Add(1, 2000, 3000, MF_VIDEO);
    static std::vector<std::array<int, 4>> calls;
    calls.clear();
    static SampleInfo* foreignTrack;
    foreignTrack = arrangement->Track(1);
    // The foreign track's object count is noted at the moment of the call. The 0 in the last place
    // below thus proves that the clearing came first; a check after the run could not tell the
    // order.
    GetDocumentServices().UpdateProjectAfterChange = [](ProjektInfo*, int first, int second, int redraw) {
        calls.push_back({first, second, redraw, int(foreignTrack->si_PlayListEntryCount)});
    };
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    ApplyStyle(run);
    GetDocumentServices().UpdateProjectAfterChange = nullptr;
    // Exactly one refresh is expected for the whole run, not one for each object cleared.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front(), (std::array<int, 4>{0, 0, 1, 0}));
}

TEST_F(StyleRunTest, TestRunLogsEveryEntryOnce)
{
    BuildMovie();
    ASSERT_TRUE(SUCCEEDED(SetPathSetting(1, nullptr, temp.Path().c_str(), 0)));
    Entry(STYLE_COMBI_EFFECT)->vsee_MinVal = 10;
    Entry(STYLE_SCENE_CUT);
    Entry(STYLE_INSERT_EFFECT);
    // The flag is set before the run and must survive its start, even though a new run clears the
    // cancelled state.
    run.vsw_RunFlags = VSW_RUN_TEST;
    ApplyStyle(run);
    std::ifstream in(temp.Path() / "test.tst");
    std::stringstream log;
    log << in.rdbuf();
    // The scene cut, entry2, does not appear in the log, and the next entry goes to the next clip
    // without a gap. The text is compared whole, tabs and blank lines included.
    EXPECT_EQ(log.str(),
              "\nStyle: Party\n\n"
              "Objekt: clip1\tEffekt: entry1\tMinVal: 10\tMaxVal: 100\n"
              "Objekt: clip2\tEffekt: entry3\tMinVal: 0\tMaxVal: 100\n");
    for (const auto& e : style->vsle_Effects)
        EXPECT_EQ(e->vsee_Availability, 0);
}

// The test run puts each effect on its object: an effect longer than the
// object lengthens it (into the next, as a transition would), and an intro
// makes its room by moving everything behind.
TEST_F(StyleRunTest, TestRunPutsTheEntriesOnTheObjects)
{
    BuildMovie();
    // The minimum of 2500 exceeds the clip's 2000, so clip1 has to grow by 500.
    Entry(STYLE_COMBI_EFFECT, 1, 2500);
    Entry(STYLE_INTRO, 1, 700)->vsee_FileCount = 1;
    std::strcpy(style->vsle_Effects.back()->vsee_Files[0], "intro.zqv");
    run.vsw_RunFlags = VSW_RUN_TEST;
    ApplyStyle(run);
    // clip1 ends at 3500 instead of 3000. The intro's 700 moves the other five, so clip2 starts at
    // 3700 and the last clip ends at 13700; the lengthening itself moves nothing.
    EXPECT_EQ(TrackSpans(arrangement->Track(0)), "1000-3500 3700-5700 5700-7700 7700-9700 9700-11700 11700-13700 ");
}

} // namespace
