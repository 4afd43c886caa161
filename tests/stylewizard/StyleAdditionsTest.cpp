// The steps that add a style's material: transitions for the whole movie or
// drawn per object, the 3D series' spacing and fit, intro and outro files,
// inserts and effects, and the fades an entry's transition names give.
#include "ModelFixture.h"
#include "StyleTestFixture.h"
#include "TestSupport.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"

#include "audio/RequesterServices.h"
#include "editing/EditingInstall.h"
#include "model/TrackObjects.h"
#include "listeners/VideoServices.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/StyleAdditions.h"
#include "model/TrackOperations.h"
#include "titles/TitleText.h"
#include "core/SpecialFolders.h"
#include "model/Sample.h"
#include "model/Projekt.h"
#include "model/ObjectExtras.h"
#include "editing/EffectFileCommands.h"
#include "titles/TitlesInstall.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRandom.h"
#include "video/TransitionInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int g_questions = 0;
int g_answer = 1;
int g_waitCursors = 0; // wait cursors shown and not yet taken back
int g_waitCursorsAtQuestion = 0;

int CountedQuestion(const char*, UINT, UINT)
{
    ++g_questions;
    g_waitCursorsAtQuestion = g_waitCursors;
    return g_answer;
}

VideoStyleEffectEntry* AddEntry(VideoStyleListEntry* style, int32_t type, const char* file, int32_t minLength = -1)
{
    auto e = std::make_unique<VideoStyleEffectEntry>();
    std::snprintf(e->vsee_Name, sizeof e->vsee_Name, "entry%zu", style->vsle_Effects.size() + 1);
    e->vsee_Type = type;
    e->vsee_Frequency = 1;
    e->vsee_Flags = VSEE_ACTIVE;
    e->vsee_MinLength = minLength;
    e->vsee_MaxLength = -1;
    e->vsee_MinPos = e->vsee_MaxPos = -1;
    e->vsee_Availability = 1;
    e->vsee_Weight = 1.0;
    if (file) {
        std::snprintf(e->vsee_Files[0], sizeof e->vsee_Files[0], "%s", file);
        e->vsee_FileCount = 1;
    }
    style->vsle_Effects.push_back(std::move(e));
    return style->vsle_Effects.back().get();
}

// The junctions of the first track: each transition's type and length.
std::string Junctions(SampleInfo* track, ProjektInfo* project)
{
    std::string all;
    for (PlayListEntry* o = GetFirstTrackObject(track); o && GetNextTrackObject(o); o = GetNextTrackObject(o)) {
        CTransitionInfo t;
        (void)t.ReadFromObject(o);
        all += std::to_string(t.type) + ':' + std::to_string(t.type ? t.GetLength(project) : 0) + ' ';
    }
    return all;
}

class StyleAdditionsTest : public StyleMovieTest {
protected:
    void SetUp() override
    {
        StyleMovieTest::SetUp();
        run.vsw_Project->pi_FrameRate = 25;
        g_questions = 0;
        g_answer = 1;
        GetRequesterServices().AskTwoButtons = &CountedQuestion;
        std::snprintf(style.vsle_Folder, sizeof style.vsle_Folder, "%s/", temp.Path().c_str());
        SeedStyleRandom(5);
    }
    void TearDown() override
    {
        GetRequesterServices().AskTwoButtons = nullptr;
        StyleMovieTest::TearDown();
    }
    // Styled pictures of four seconds, one after the other.
    std::vector<PlayListEntry*> Movie(int n)
    {
        std::vector<PlayListEntry*> objects;
        for (int i = 0; i < n; ++i) {
            objects.push_back(arrangement->Add(0, i * 4000, (i + 1) * 4000, MF_PICTURE));
            objects.back()->ple_StyleFlags = STYLE_MARK_STYLED;
        }
        run.vsw_FirstStart = run.vsw_RangeStart = 0;
        run.vsw_LastEnd = run.vsw_RangeEnd = n * 4000;
        return objects;
    }
    void StyleIni(const std::string& text) { std::ofstream(temp / "style.ini") << text; }
    std::string FirstTrackJunctions() { return Junctions(arrangement->Track(0), run.vsw_Project); }

    tev::test::TempDir temp;
    VideoStyleListEntry style{};
};

TEST_F(StyleAdditionsTest, TheStylesTransitionFileGoesBetweenAllObjectsWithOneSecond)
{
    Movie(3);
    StyleIni("[Transition]\nfile=thrublack\n");
    VideoStyleEffectEntry* unused = AddEntry(&style, STYLE_TRANSITION, "crossfade");
    InsertTransitions(run, &style);
    EXPECT_EQ(FirstTrackJunctions(), "2:1000 2:1000 ");
    EXPECT_EQ(unused->vsee_Availability, 1) << "no transition entry is drawn";
    EXPECT_EQ(run.vsw_StatusText, "Inserimento transizioni in corso...");
}

// A transition file of the style: found by name in any sub-folder of the
// transitions folder, laid after the first styled object.
TEST_F(StyleAdditionsTest, TheStylesTransitionFileIsFoundInTheTransitionsFolder)
{
    static std::vector<std::pair<PlayListEntry*, std::string>> laid;
    laid.clear();
    GetVideoServices().ApplyTransitionFile = [](PlayListEntry* object, const char* path, int32_t*) {
        laid.emplace_back(object, path);
        return true;
    };
    const fs::path folder = temp.Path() / "transitions" / "Fancy";
    fs::create_directories(folder);
    std::ofstream(folder / "Swirl.VXX") << "x";
    std::snprintf(SaveSampleBase.SlideDirectory, MAX_PATH, "%s/", (temp.Path() / "transitions").c_str());
    const auto objects = Movie(3);
    StyleIni("[Transition]\nfile=swirl.vxx\n");
    InsertTransitions(run, &style);
    ASSERT_FALSE(laid.empty());
    EXPECT_EQ(laid[0].first, objects[0]);
    EXPECT_EQ(laid[0].second, (folder / "Swirl.VXX").string()) << "the file's own name";
    GetVideoServices().ApplyTransitionFile = nullptr;
    SaveSampleBase.SlideDirectory[0] = 0;
}

TEST_F(StyleAdditionsTest, EachStyledObjectDrawsATransitionEntryAndTheMovieEndsInCuts)
{
    const auto objects = Movie(4);
    AddEntry(&style, STYLE_TRANSITION, "CrossFade", 500)->vsee_Frequency = -1;
    InsertTransitions(run, &style);
    // Walked from the last: each object but the last gets the cross-fade
    // after it, the last one a cut.
    EXPECT_EQ(FirstTrackJunctions(), "1:500 1:500 1:500 ");
    EXPECT_EQ(objects[3]->ple_EndOffset, 0);
    EXPECT_EQ(objects[0]->ple_StartOffset, 0) << "a plain cut into the first object";
}

TEST_F(StyleAdditionsTest, ARandomTransitionEntryEndsTheWalkWithItsLengthEverywhere)
{
    Movie(4);
    AddEntry(&style, STYLE_TRANSITION, "random", 600);
    InsertTransitions(run, &style);
    const std::string junctions = FirstTrackJunctions();
    EXPECT_EQ(std::count(junctions.begin(), junctions.end(), ' '), 3) << junctions;
    EXPECT_EQ(junctions.find(":0 "), std::string::npos) << "no plain cut: " << junctions;
    for (size_t at = junctions.find(':'); at != std::string::npos; at = junctions.find(':', at + 1))
        EXPECT_EQ(junctions.compare(at, 5, ":600 "), 0) << junctions;
}

TEST(StyleSeries, TheJunctionStepFollowsTheIntensity)
{
    const struct {
        int32_t intensity, step;
    } cases[] = {{100, 1}, {95, 1}, {91, 1}, {89, 2}, {50, 5}, {1, 10}, {0, 10}, {-50, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(SeriesJunctionStep(c.intensity), c.step) << c.intensity;
}

TEST_F(StyleAdditionsTest, ASeriesFitsWhenFewVideosAreTooShortOrTheUserGoesOn)
{
    const struct {
        const char* what;
        std::vector<int32_t> videoLengths;
        int32_t length, every;
        bool fits;
        int questions;
    } cases[] = {
        {"every junction, all twice as long", {4000, 4000, 4000}, 2000, 1, true, 0},
        {"every junction, one shorter than twice", {4000, 3000, 4000}, 2000, 1, false, 1},
        {"every second junction, one short", {4000, 1000, 4000}, 2000, 2, false, 1},
        {"every third, two long of three", {4000, 1000, 4000}, 2000, 3, true, 0},
        {"every third, one long of three", {4000, 1000, 1000}, 2000, 3, false, 1},
    };
    for (const auto& c : cases) {
        for (int answer : {2, 1}) {
            arrangement = std::make_unique<ArrangementBuilder>(1);
            int32_t start = 0;
            for (int32_t length : c.videoLengths) {
                arrangement->Add(0, start, start + length, MF_VIDEO);
                start += length;
            }
            SampleInfo* track = arrangement->Track(0);
            g_questions = 0;
            g_answer = answer;
            const bool fits = Check3DSeriesFit(
                GetFirstTrackObject(track), LastEntry<PlayListEntry>(&track->si_PlayListEntryList), c.length, c.every);
            EXPECT_EQ(fits, c.fits || answer == 1) << c.what;
            EXPECT_EQ(g_questions, c.questions) << c.what;
        }
    }
}

// The series named by the style's entry, from the 3D series folder: its
// lengths decide the fit, the intensity how many junctions get it, and the
// run goes on or is cancelled as the user answers.
TEST_F(StyleAdditionsTest, TheSeriesGoesOnEveryKthJunctionWithTheLengthsOfItsFile)
{
    struct Call {
        PlayListEntry *first, *last;
        int32_t every;
        std::string file;
        int32_t defaultLength, staticLength;
        int mode;
    };
    static std::vector<Call> calls;
    calls.clear();
    GetVideoServices().ApplyTransitionSeries = [](PlayListEntry* first, PlayListEntry* last, int32_t every,
                                                  const char* file, int32_t length, int32_t still, int mode) {
        calls.push_back({first, last, every, file, length, still, mode});
        return 0;
    };
    const fs::path series = temp.Path() / "3dSeries";
    fs::create_directories(series);
    std::snprintf(SaveSampleBase.TransitionSeriesDirectory, MAX_PATH, "%s/", series.c_str());
    std::ofstream(series / "Cube.S3D") << "[ORVEX VFX Plugin]\nDefaultLength=1500\nStaticLength=250\n";
    std::ofstream(series / "Long.S3D") << "[ORVEX VFX Plugin]\nDefaultLength=2500\n";
    std::ofstream(temp / "Outside.S3D") << "[ORVEX VFX Plugin]\n";
    StyleIni("");
    const struct {
        const char* file;
        int32_t intensity;
        int answer;
        int questions; // 6574 asked
        int32_t every; // 0: no series laid
        bool cancelled;
    } cases[] = {
        {"Cube.S3D", 50, 1, 0, 5, false},
        {"cube.s3d", 50, 1, 0, 0, false}, // named as the style's other files: as written
        {"Cube.S3D", 100, 1, 0, 1, false},
        {"Long.S3D", 100, 1, 0, 1, false}, // pictures are never too short
        {"../Outside.S3D", 50, 1, 0, 0, false},
        {"Missing.S3D", 50, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        calls.clear();
        style.vsle_Effects.clear();
        arrangement = std::make_unique<ArrangementBuilder>(5);
        run.vsw_Project = arrangement->vip;
        run.vsw_Project->pi_Periods = 2000;
        run.vsw_Project->pi_FrameRate = 25;
        run.vsw_RunFlags = 0;
        run.vsw_StatusText.clear();
        const auto objects = Movie(4);
        run.vsw_Intensity = c.intensity;
        AddEntry(&style, STYLE_3D_SERIES, c.file);
        g_questions = 0;
        g_answer = c.answer;
        Insert3DSeries(run, &style);
        EXPECT_EQ(g_questions, c.questions);
        EXPECT_EQ((run.vsw_RunFlags & VSW_RUN_CANCELLED) != 0, c.cancelled);
        if (!c.every) {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(run.vsw_StatusText, "");
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, objects[0]);
        EXPECT_EQ(calls[0].last, objects[3]);
        EXPECT_EQ(calls[0].every, c.every);
        EXPECT_EQ(calls[0].file, (series / c.file).string());
        EXPECT_EQ(calls[0].defaultLength, std::string(c.file) == "Cube.S3D" ? 3000 : 5000) << "in samples";
        EXPECT_EQ(calls[0].staticLength, std::string(c.file) == "Cube.S3D" ? 250 : 2000) << "in milliseconds";
        EXPECT_EQ(calls[0].mode, 2);
        EXPECT_EQ(run.vsw_StatusText, "Inserimento transizioni in corso...");
    }

    // Videos too short for a series on every junction: the user decides,
    // under the step's wait cursor.
    GetShellServices().SetWaitCursor = [](bool on) { g_waitCursors += on ? 1 : -1; };
    for (const int answer : {1, 2}) {
        SCOPED_TRACE(answer);
        calls.clear();
        arrangement = std::make_unique<ArrangementBuilder>(5);
        run.vsw_Project = arrangement->vip;
        run.vsw_Project->pi_Periods = 1000;
        run.vsw_Project->pi_FrameRate = 25;
        run.vsw_RunFlags = 0;
        for (int i = 0; i < 3; ++i)
            arrangement->Add(0, i * 4000, (i + 1) * 4000, MF_VIDEO)->ple_StyleFlags = STYLE_MARK_STYLED;
        run.vsw_Intensity = 100;
        style.vsle_Effects.clear();
        AddEntry(&style, STYLE_3D_SERIES, "Long.S3D");
        g_questions = 0;
        g_answer = answer;
        g_waitCursors = g_waitCursorsAtQuestion = 0;
        Insert3DSeries(run, &style);
        EXPECT_EQ(g_questions, 1);
        EXPECT_EQ(g_waitCursorsAtQuestion, 1);
        EXPECT_EQ(g_waitCursors, 0);
        EXPECT_EQ(calls.size(), answer == 1 ? 1u : 0u);
        EXPECT_EQ((run.vsw_RunFlags & VSW_RUN_CANCELLED) != 0, answer == 2);
        Insert3DSeries(run, &style);
        EXPECT_EQ(g_questions, answer == 1 ? 2 : 1) << "a cancelled run does nothing";
    }
    GetShellServices().SetWaitCursor = nullptr;
    GetVideoServices().ApplyTransitionSeries = nullptr;
    SaveSampleBase.TransitionSeriesDirectory[0] = 0;
}

TEST_F(StyleAdditionsTest, TransitionNamesOfAnEntryGiveFadesToTheirNeighbours)
{
    const auto objects = Movie(3);
    VideoStyleEffectEntry* entry = AddEntry(&style, STYLE_COMBI_EFFECT, nullptr);
    std::strcpy(entry->vsee_TransitionIn, "fadein");
    std::strcpy(entry->vsee_TransitionOut, "crossfade");
    StyleIni("");
    ApplyEntryTransitions(run, objects[1], entry);
    // "fadein" names no transition: only the fade of the built-in length.
    EXPECT_EQ(objects[1]->ple_StartOffset, CTransitionInfo::GetBuiltInLength(run.vsw_Project));
    EXPECT_EQ(objects[2]->ple_StartZeit, 8000 - 1000) << "the cross-fade out of the object";

    objects[2]->ple_StyleFlags |= STYLE_MARK_INSERT;
    std::strcpy(entry->vsee_TransitionOut, "thrublack");
    ApplyEntryTransitions(run, objects[0], entry);
    EXPECT_EQ(Junctions(arrangement->Track(0), run.vsw_Project).substr(0, 6), "2:1000")
        << "an unmarked follower takes transition_out";
}

TEST_F(StyleAdditionsTest, ANamedTransitionInGoesBetweenTheObjectAndTheOneBefore)
{
    const auto objects = Movie(2);
    VideoStyleEffectEntry* entry = AddEntry(&style, STYLE_COMBI_EFFECT, nullptr);
    std::strcpy(entry->vsee_TransitionIn, "thrublack");
    StyleIni("");
    ApplyEntryTransitions(run, objects[1], entry);
    EXPECT_EQ(FirstTrackJunctions(), "2:1000 ");
}

TEST_F(StyleAdditionsTest, ObjectsWithoutAnEffectOnlyGetTheirLengthFitted)
{
    const auto objects = Movie(2);
    objects[0]->ple_StyleFlags |= STYLE_MARK_COMBI;
    VideoStyleEffectEntry* drawn = AddEntry(&style, STYLE_COMBI_EFFECT, nullptr, 2000);
    drawn->vsee_MaxLength = 3000;
    ApplyEffectsAndInserts(run, &style);
    EXPECT_EQ(objects[0]->ple_EndZeit - objects[0]->ple_StartZeit, 3000) << "brought into the entry's range";
    EXPECT_TRUE(objects[0]->ple_StyleFlags & STYLE_MARK_FINISHED);
    EXPECT_EQ(drawn->vsee_Availability, 0) << "frequency 1: used up";
    EXPECT_FALSE(objects[1]->ple_StyleFlags & STYLE_MARK_FINISHED) << "no entry of frequency -1 for it";
    EXPECT_EQ(run.vsw_StatusText, "Applicazione effetti in corso...");
}

// Intro and outro files from sox inserted through the program's file
// insertion.
class StyleIntroTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        arrangement = std::make_unique<ArrangementBuilder>(5);
        run.vsw_Project = arrangement->vip;
        run.vsw_Project->pi_Periods = run.vsw_SampleRate = 8000;
        std::snprintf(style.vsle_Folder, sizeof style.vsle_Folder, "%s/", work.c_str());
        for (int i = 0; i < 2; ++i)
            arrangement->Add(0, 8000 + i * 16000, 8000 + (i + 1) * 16000, MF_PICTURE)->ple_StyleFlags =
                STYLE_MARK_STYLED;
        arrangement->Add(4, 8000, 40000, MF_WAVEFILE);
        run.vsw_FirstStart = run.vsw_RangeStart = 8000;
        run.vsw_LastEnd = run.vsw_RangeEnd = 40000;
        cursor.clear();
        GetShellServices().SetWaitCursor = [](bool on) { cursor += on ? '+' : '-'; };
        ASSERT_EQ(tev::test::RunCommand({"sox", "-n", "-r", "8000", "-c", "2", "-b", "16", work + "/sting.wav", "synth",
                                         "2", "sine", "440"})
                      .exitCode,
                  0);
    }
    void TearDown() override
    {
        GetShellServices().SetWaitCursor = nullptr;
        arrangement.reset();
        RemoveEditingServices();
        LoaderTest::TearDown();
    }
    std::string Track(int32_t index) { return TrackSpans(arrangement->Track(index)); }

    std::unique_ptr<ArrangementBuilder> arrangement;
    StyleRunState run;
    VideoStyleListEntry style{};
    static inline std::string cursor; // '+' and '-' as the wait cursor comes and goes
};

TEST_F(StyleIntroTest, AnIntroEntryMakesRoomInFrontAndMovesTheMusic)
{
    AddEntry(&style, STYLE_COMBI_EFFECT, "combi.tfx");
    AddEntry(&style, STYLE_INTRO, "sting.wav", 16000);
    AddEntry(&style, STYLE_INTRO, "sting.wav", 16000); // only the first intro is used
    std::vector<int32_t> bar;
    run.vsw_ShowProgress = [&bar](const StyleRunState& r) { bar.push_back(r.vsw_BarPos); };
    const std::string before = Track(0);
    InsertIntro(run, &style);
    EXPECT_EQ(bar, (std::vector<int32_t>{0, 1, 2, 3})) << "one step for each entry looked at";
    EXPECT_EQ(run.vsw_BarUpper, 3);
    EXPECT_EQ(Track(4), "24000-56000 ") << "the music moves by the intro's length";
    const std::string after = Track(0);
    EXPECT_EQ(after, "8000-24000 24000-40000 40000-56000 ") << "the two-second sting fills the room";
    EXPECT_EQ(run.vsw_RangeStart, 8000);
    EXPECT_EQ(run.vsw_StatusText, "Inserimento intro in corso...");
    EXPECT_NE(after, before) << after;
    EXPECT_EQ(cursor.substr(0, 1), "+");
    EXPECT_EQ(cursor.substr(cursor.size() - 1), "-");
}

// An intro longer or shorter than the room its entry makes: the movie and
// the music behind it move by the difference, and nothing is cut apart.
TEST_F(StyleIntroTest, TimeIsInsertedBehindAnIntroThatDoesNotFitItsRoom)
{
    const struct {
        const char* seconds;
        const char* movie;
        const char* music;
        int32_t firstStart;
    } cases[] = {
        {"3", "8000-32000 32000-48000 48000-64000 ", "32000-64000 ", 32000},
        {"1", "8000-16000 16000-32000 32000-48000 ", "16000-48000 ", 16000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        TearDown();
        SetUp();
        ASSERT_EQ(tev::test::RunCommand({"sox", "-n", "-r", "8000", "-c", "2", "-b", "16", work + "/sting.wav", "synth",
                                         c.seconds, "sine", "440"})
                      .exitCode,
                  0);
        AddEntry(&style, STYLE_INTRO, "sting.wav", 16000);
        InsertIntro(run, &style);
        EXPECT_EQ(Track(0), c.movie) << "the intro whole, the styled objects behind it";
        EXPECT_EQ(Track(4), c.music);
        EXPECT_EQ(run.vsw_FirstStart, c.firstStart);
    }
}

TEST_F(StyleIntroTest, TheIntroFollowsTheTransitionIntoTheFirstStyledObject)
{
    // An unstyled picture before the movie, cross-fading into it for 1000.
    PlayListEntry* before = arrangement->Add(0, 0, 9000, MF_PICTURE);
    before->ple_EndOffset = 1000;
    AddEntry(&style, STYLE_INTRO, "sting.wav", 16000);
    InsertIntro(run, &style);
    EXPECT_EQ(run.vsw_RangeStart, 9000) << "the intro starts behind the cross-fade";
    EXPECT_NE(Track(0).find("9000-25000 25000-41000"), std::string::npos) << Track(0);
}

TEST_F(StyleIntroTest, AnIntroFileThatCannotBeOpenedLeavesTheArrangementAlone)
{
    AddEntry(&style, STYLE_INTRO, "missing.wav", 16000);
    const std::string before = Track(0) + Track(4);
    run.vsw_IntroText = 1;
    InsertIntro(run, &style);
    EXPECT_EQ(Track(0) + Track(4), before) << "nor is the title of the intro text made";
    EXPECT_EQ(cursor, "+-") << "the wait cursor goes with the early return";
}

// A transition into an object whose neighbour spans two layers of an
// effect: the lone side is copied onto the other layer for the transition.
TEST_F(StyleIntroTest, ATransitionCoversEveryLayerOfTheEffectBesideIt)
{
    for (const bool earlierLayered : {true, false}) {
        SCOPED_TRACE(earlierLayered);
        TearDown();
        SetUp();
        PlayListEntry* previous = GetFirstStyledObject(run.vsw_Project);
        PlayListEntry* object = GetNextTrackObject(previous);
        PlayListEntry* layered = earlierLayered ? previous : object;
        PlayListEntry* lone = earlierLayered ? object : previous;
        PlayListEntry* layer = arrangement->Add(2, layered->ple_StartZeit, layered->ple_EndZeit, MF_PICTURE);
        static int link;
        layered->ple_Link = layer->ple_Link = &link;
        layered->ple_Group = layer->ple_Group = 7;
        lone->ple_StartOffset = lone->ple_EndOffset = 500;
        CoverOverlapLayers(run.vsw_Project, object, 12000);
        PlayListEntry* copy = earlierLayered ? LastEntry<PlayListEntry>(&arrangement->Track(2)->si_PlayListEntryList)
                                             : GetFirstTrackObject(arrangement->Track(2));
        ASSERT_NE(copy, layer);
        EXPECT_EQ(Track(2), earlierLayered ? "8000-24000 24000-36000 " : "12000-24000 24000-40000 ");
        EXPECT_NE(lone->ple_Group, 0) << "a free group for the copied side";
        EXPECT_EQ(copy->ple_Group, lone->ple_Group);
        EXPECT_EQ(earlierLayered ? copy->ple_EndOffset : copy->ple_StartOffset, 0) << "no fade into the transition";
    }
}

TEST_F(StyleIntroTest, AnIntroFileThatDoesNotLoadLeavesTheArrangementAlone)
{
    std::ofstream(work + "/broken.wav") << "not a wave file";
    PlayListEntry* before = arrangement->Add(0, 0, 9000, MF_PICTURE);
    before->ple_EndOffset = 1000;
    AddEntry(&style, STYLE_INTRO, "broken.wav", 16000);
    const std::string tracks = Track(0) + Track(4);
    InsertIntro(run, &style);
    EXPECT_EQ(Track(0) + Track(4), tracks);
    EXPECT_EQ(run.vsw_FirstStart, 8000);
    EXPECT_EQ(run.vsw_BarPos, run.vsw_BarUpper);
}

TEST_F(StyleIntroTest, AnOutroMakesRoomBehindTheMovieAndClearsIt)
{
    PlayListEntry* follower = arrangement->Add(0, 40000, 48000, MF_PICTURE);
    arrangement->Add(2, 44000, 50000, MF_PICTURE); // foreign to the style
    arrangement->Add(2, 60000, 64000, MF_PICTURE); // behind the outro's room
    AddEntry(&style, STYLE_OUTRO, "sting.wav", 16000);
    InsertOutro(run, &style);
    EXPECT_EQ(follower->ple_StartZeit, 56000) << "moved by the outro's room";
    EXPECT_EQ(Track(2), "60000-64000 ");
    EXPECT_EQ(run.vsw_RangeEnd, 56000);

    std::ofstream(work + "/broken.wav") << "not a wave file";
    std::strcpy(style.vsle_Effects[0]->vsee_Files[0], "broken.wav");
    run.vsw_LastEnd = 56000;
    InsertOutro(run, &style);
    EXPECT_EQ(follower->ple_StartZeit, 56000) << "an outro that does not load takes no room";
    EXPECT_EQ(run.vsw_RangeEnd, 56000);
}

TEST_F(StyleIntroTest, AnOutroGoesBehindTheStyledObjectsAndWidensTheRange)
{
    AddEntry(&style, STYLE_OUTRO, "sting.wav", 16000);
    InsertOutro(run, &style);
    bool found = false;
    for (SampleInfo* track : TracksOf(run.vsw_Project))
        for (PlayListEntry* o : ObjectsOf(track))
            found |= o->ple_StartZeit == 40000 && std::strstr(o->ple_SourceFileName, "sting") != nullptr;
    EXPECT_TRUE(found) << Track(0);
    EXPECT_EQ(run.vsw_RangeEnd, 56000);
    EXPECT_EQ(run.vsw_StatusText, "Inserimento outro in corso...");
    EXPECT_EQ(cursor.substr(0, 1), "+");
    EXPECT_EQ(cursor.substr(cursor.size() - 1), "-");
}

// The intro text without an intro entry: a title from the program's own
// "title.tfx" over the first styled object, which becomes the intro.
class StyleIntroTitleTest : public StyleIntroTest {
protected:
    void SetUp() override
    {
        StyleIntroTest::SetUp();
        InstallTitleServices();
        titles = dir / "titles";
        fs::create_directories(titles);
        ASSERT_TRUE(SetPathSettingOfKey("Paths", "TitleDirectory", (titles.string() + "/").c_str()));
        GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char* path, int size, bool*) {
            std::snprintf(path, size_t(size), "%s", answer.c_str());
            return !answer.empty();
        };
        WriteTitleFile(3 * 8000);
    }
    void TearDown() override
    {
        GetRequesterServices().AskFileName = nullptr;
        (void)SetPathSettingOfKey("Paths", "TitleDirectory", "");
        RemoveTitleServices();
        StyleIntroTest::TearDown();
    }
    // "title.tfx" of a title `length` long, saved by the program's writer.
    void WriteTitleFile(int32_t length)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_TITLE;
        params.nsp_Bits = 16;
        params.nsp_Length = length;
        params.npp_Name = "look.tfx";
        const std::string folder = titles.string();
        params.npp_Folder = folder.c_str();
        params.npp_SampleRate = 8000;
        ProjektInfo* media = CreateProjekt(&params, 0);
        ASSERT_NE(media, nullptr);
        PlayListEntry* model = CreatePlayListEntry(__FILE__, __LINE__);
        model->ple_PI = media;
        model->ple_SI = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
        LockSample(model->ple_SI);
        model->ple_StartZeit = 100000;
        model->ple_EndZeit = model->ple_TempEndZeit = 100000 + length;
        model->ple_EndSample = model->ple_OrigEndSample = length;
        InsertObjectSorted(model, arrangement->Track(3), true);
        ASSERT_TRUE(CreateTitleData(model));
        ASSERT_TRUE(SetTitleText(model, "Modello", 7));
        answer = (titles / "title.tfx").string();
        ASSERT_EQ(SaveTitleEffectFile(run.vsw_Project, model, nullptr, nullptr), 1);
        answer.clear();
        RemovePlayListEntry(arrangement->Track(3), model);
    }
    std::vector<PlayListEntry*> Titles()
    {
        std::vector<PlayListEntry*> found;
        for (SampleInfo* track : TracksOf(run.vsw_Project))
            for (PlayListEntry* o : ObjectsOf(track))
                if (o->ple_SI && (o->ple_SI->si_MediaFlags & MF_TITLE))
                    found.push_back(o);
        return found;
    }
    static std::string TextOf(const PlayListEntry* title)
    {
        int32_t length = 0;
        const char* text = GetTitleText(title, &length);
        return text ? std::string(text, size_t(length)) : std::string();
    }

    fs::path titles;
    static inline std::string answer;
};

TEST_F(StyleIntroTitleTest, WithoutAnIntroEntryTheFirstObjectBecomesTheIntroUnderATitle)
{
    // A picture takes the three seconds of the title; a video keeps its two
    // and shortens the title instead.
    for (const uint32_t media : {MF_PICTURE, MF_VIDEO}) {
        SCOPED_TRACE(media);
        TearDown();
        SetUp();
        PlayListEntry* first = GetFirstStyledObject(run.vsw_Project);
        first->ple_SI->si_MediaFlags = media;
        const int32_t length = media == MF_VIDEO ? 16000 : 24000;
        run.vsw_IntroText = 1;
        run.vsw_IntroTitle = "Benvenuti";
        InsertIntro(run, &style);
        const auto titles = Titles();
        ASSERT_EQ(titles.size(), 1u);
        PlayListEntry* title = titles[0];
        EXPECT_EQ(title->ple_StartZeit, 8000);
        EXPECT_NE(TextOf(title).find("Benvenuti"), std::string::npos) << TextOf(title);
        EXPECT_TRUE(GetTitleData(title)->td_Flags & 0x10000000) << "set by the wizard";
        EXPECT_EQ(title->ple_StartOffset, 8000) << "a second of fade-in";
        EXPECT_EQ(title->ple_EndOffset, 8000) << "and of fade-out";
        EXPECT_EQ(first->ple_EndZeit - first->ple_StartZeit, length);
        EXPECT_EQ(title->ple_EndZeit - title->ple_StartZeit, length);
        EXPECT_FALSE(first->ple_StyleFlags & STYLE_MARK_STYLED) << "it is the intro now";
        EXPECT_EQ(run.vsw_RangeStart, 8000);
        EXPECT_EQ(run.vsw_FirstStart, 8000 + length) << "the follower, behind the cut";
        EXPECT_EQ(Track(4), std::to_string(8000 + length) + '-' + std::to_string(40000 + length) + ' ')
            << "the music moves by the intro's length";
    }
}

// Material later in the movie on the title's track does not keep the run
// from laying its intro title: the run asks nothing about the track.
TEST_F(StyleIntroTitleTest, MaterialLaterOnTheTitlesTrackDoesNotStopTheIntroTitle)
{
    for (int32_t track = 1; track < 4; ++track)
        arrangement->Add(track, 200000, 208000, MF_PICTURE);
    run.vsw_IntroText = 1;
    run.vsw_IntroTitle = "Benvenuti";
    InsertIntro(run, &style);
    ASSERT_EQ(Titles().size(), 1u);
    EXPECT_EQ(Titles()[0]->ple_StartZeit, 8000);
}

// A picture as the intro: the intro text needs a title over it, made once.
TEST_F(StyleIntroTitleTest, AnIntroWithoutATitleGetsOneForTheIntroText)
{
    const auto made = tev::test::RunCommand({"/usr/bin/python3", "-c",
                                             "from PIL import Image\nimport sys\n"
                                             "Image.new('RGB', (64, 48), (20, 90, 200)).save(sys.argv[1])\n",
                                             work + "/intro.png"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    AddEntry(&style, STYLE_INTRO, "intro.png", 16000);
    run.vsw_IntroText = 1;
    run.vsw_IntroTitle = "Ciao";
    InsertIntro(run, &style);
    ASSERT_GT(run.vsw_FirstStart, run.vsw_RangeStart);
    const auto titles = Titles();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->ple_StartZeit, run.vsw_RangeStart);
    EXPECT_EQ(titles[0]->ple_EndZeit, run.vsw_FirstStart) << "as long as the intro";
    EXPECT_NE(TextOf(titles[0]).find("Ciao"), std::string::npos) << TextOf(titles[0]);
    EXPECT_TRUE(GetTitleData(titles[0])->td_Flags & 0x10000000);
    EXPECT_EQ(FindIntroTitle(run), titles[0]) << "found again, not made twice";
    EXPECT_EQ(Titles().size(), 1u);
}

// A picture drawn as the insert before the object marked for one: its
// entry's length, the objects behind it moved, its transition_in laid.
TEST_F(StyleIntroTitleTest, AnInsertGoesBeforeItsObjectWithTheTransitionsOfItsEntry)
{
    const auto made = tev::test::RunCommand({"/usr/bin/python3", "-c",
                                             "from PIL import Image\nimport sys\n"
                                             "Image.new('RGB', (64, 48), (200, 90, 20)).save(sys.argv[1])\n",
                                             work + "/insert.png"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    run.vsw_Project->pi_FrameRate = 25;
    PlayListEntry* marked = GetLastStyledObject(run.vsw_Project);
    marked->ple_StyleFlags |= STYLE_MARK_INSERT;
    VideoStyleEffectEntry* entry = AddEntry(&style, STYLE_INSERT_EFFECT, "insert.png", 24000);
    entry->vsee_MaxLength = 24000;
    std::strcpy(entry->vsee_TransitionIn, "thrublack");
    ApplyEffectsAndInserts(run, &style);
    EXPECT_FALSE(marked->ple_StyleFlags & STYLE_MARK_INSERT);
    PlayListEntry* inserted = GetPrevTrackObject(marked);
    ASSERT_TRUE(inserted && inserted->ple_SI);
    EXPECT_TRUE(inserted->ple_SI->si_MediaFlags & MF_PICTURE);
    EXPECT_EQ(inserted->ple_EndZeit - inserted->ple_StartZeit, 24000) << "the entry's length";
    EXPECT_TRUE(inserted->ple_StyleFlags & STYLE_MARK_INSERT);
    CTransitionInfo before;
    ASSERT_TRUE(before.ReadFromObject(GetPrevTrackObject(inserted)));
    EXPECT_EQ(before.type, CTransitionInfo::kThroughBlack) << "transition_in of the entry";
    EXPECT_EQ(entry->vsee_Availability, 0) << "frequency 1: used up";
    EXPECT_EQ(Track(0), "8000-24000 24000-48000 48000-64000 ") << "through black: no overlap";
}

// The entry's further files go over its insert, from the insert's middle;
// a name left behind its file count is not one of them.
TEST_F(StyleIntroTitleTest, TheFurtherFilesOfAnInsertEntryGoOverItsMiddleUpToTheFileCount)
{
    for (const char* name : {"insert.png", "second.png", "stale.png"}) {
        const auto made = tev::test::RunCommand({"/usr/bin/python3", "-c",
                                                 "from PIL import Image\nimport sys\n"
                                                 "Image.new('RGB', (64, 48), (200, 90, 20)).save(sys.argv[1])\n",
                                                 work + "/" + name});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    const auto starts = [&] {
        std::multiset<int32_t> found;
        for (SampleInfo* track : TracksOf(run.vsw_Project))
            for (PlayListEntry* o : ObjectsOf(track))
                found.insert(o->ple_StartZeit);
        return found;
    };
    PlayListEntry* marked = GetLastStyledObject(run.vsw_Project);
    marked->ple_StyleFlags |= STYLE_MARK_INSERT;
    VideoStyleEffectEntry* entry = AddEntry(&style, STYLE_INSERT_EFFECT, "insert.png", 24000);
    entry->vsee_MaxLength = 24000;
    std::strcpy(entry->vsee_Files[1], "second.png");
    std::strcpy(entry->vsee_Files[2], "stale.png");
    entry->vsee_FileCount = 2;
    const size_t before = starts().size();
    ApplyEffectsAndInserts(run, &style);
    PlayListEntry* inserted = GetPrevTrackObject(marked);
    ASSERT_TRUE(inserted);
    const auto after = starts();
    EXPECT_EQ(after.size(), before + 2) << "the insert and its one further file";
    EXPECT_EQ(after.count(inserted->ple_StartZeit + 12000), 1u);
}

} // namespace
