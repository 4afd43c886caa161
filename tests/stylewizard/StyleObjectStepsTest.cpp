// The style steps that shorten, delete and shuffle the objects of a run,
// and the positions converted between an object and its music source.
#include "ModelFixture.h"
#include "StyleTestFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "audio/EffectServices.h"
#include "audio/ShellServices.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "model/Markers.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "stylewizard/StyleMusic.h"
#include "stylewizard/StyleObjectSteps.h"
#include "stylewizard/StylePlacement.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRandom.h"

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Lays out small movies of styled objects with their audio partners, runs one style step on them
// and checks names, spans and marks afterwards. SetUp registers one empty style, Entry gives it
// effects, Movie fills the first two tracks, and the steps then read their settings from run and
// style. Order and ExpectButtedWithAudio judge the result by the one-letter names Movie hands out,
// so they still work after objects were moved, cut or deleted. Tests that loop over cases call
// SetUp and TearDown themselves and finish with a SetUp, which leaves a built fixture for the
// framework's own TearDown. Music objects point into a separate source arrangement, which has to
// outlive them.
class StyleObjectStepsTest : public StyleMovieTest {
protected:
    // Switches on both settings that DeleteScenes needs, so a test of deletion has to add just a
    // movie and a shorter plan. Tests that want no scene detection set vsw_DetectScenes back to 0.
    void SetUp() override
    {
        StyleMovieTest::SetUp();
        run.vsw_DetectScenes = 1;
        run.vsw_RunFlags = VSW_RUN_DELETING;
        // A fixed seed makes the draws repeat from run to run. A test with a seed of its own must
        // set it after SetUp, or this line overrides it.
        SeedStyleRandom(7);
        auto s = std::make_unique<VideoStyleListEntry>();
        std::strcpy(s->vsle_Name, "Party");
        // Taken before the move, which empties s. The list owns the entry from then on and style
        // just points to it.
        style = s.get();
        GetStyleList().push_back(std::move(s));
    }
    void TearDown() override
    {
        // The style list lives outside the fixture, so it is emptied here. After this style points
        // to a freed entry until the next SetUp sets it again.
        FreeAllStyles();
        arrangement.reset(); // the objects before their source
        material.reset();
        StyleMovieTest::TearDown();
    }
    // Appends an active effect entry with frequency 1. The default of -1 leaves the minimum length
    // unset, and the maximum starts as -1 too; a test that needs other limits changes them through
    // vsle_Effects.back().
    void Entry(int32_t type, int32_t minLength = -1)
    {
        auto e = std::make_unique<VideoStyleEffectEntry>();
        e->vsee_Type = type;
        e->vsee_Frequency = 1;
        e->vsee_Flags = VSEE_ACTIVE;
        e->vsee_MinLength = minLength;
        e->vsee_MaxLength = -1;
        style->vsle_Effects.push_back(std::move(e));
    }
    // Styled objects butted from one second on, each with its audio
    // partner on the second track; named a, b, c...
    std::vector<PlayListEntry*> Movie(const std::vector<int32_t>& lengths, uint32_t media = MF_VIDEO)
    {
        std::vector<PlayListEntry*> objects;
        int32_t start = 1000;
        for (int32_t length : lengths) {
            // The size is read before the push, so groups count from 1 and names from 'a':
            // Movie({3000, 1000}) gives a from 1000 to 4000 in group 1 and b from 4000 to 5000 in
            // group 2.
            const int32_t group = int32_t(objects.size()) + 1;
            PlayListEntry* o = arrangement->Add(0, start, start + length, media, group);
            PlayListEntry* audio = arrangement->Add(1, start, start + length, MF_WAVEFILE, group);
            o->ple_StyleFlags = STYLE_MARK_STYLED;
            // Video and audio get the same one-letter name. It is the key by which
            // ExpectButtedWithAudio later finds the partner again, whatever happened to positions
            // and groups.
            o->ple_Name[0] = audio->ple_Name[0] = char('a' + objects.size());
            o->ple_Name[1] = audio->ple_Name[1] = 0;
            objects.push_back(o);
            start += length;
        }
        // The run must know the range it works on; start has by now advanced to the end of the
        // last object.
        run.vsw_FirstStart = 1000;
        run.vsw_LastEnd = start;
        return objects;
    }
    // The names on a track in time order.
    std::string Order(int32_t track)
    {
        std::vector<PlayListEntry*> objects;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(track)))
            objects.push_back(o);
        // The list of a track is not trusted to be in time order, so it is sorted here. Objects
        // with equal starts would come out in no fixed order.
        std::sort(objects.begin(), objects.end(),
                  [](const PlayListEntry* a, const PlayListEntry* b) { return a->ple_StartZeit < b->ple_StartZeit; });
        std::string names;
        for (PlayListEntry* o : objects)
            names += o->ple_Name;
        return names;
    }
    // Objects of the track butted from one second on, each video over its
    // own audio.
    void ExpectButtedWithAudio(bool sameEnd = false)
    {
        // Partners are looked up by name. Two sounds of one name would fall onto one key, and the
        // size check at the end would then show the difference.
        std::map<std::string, PlayListEntry*> audio;
        for (PlayListEntry* a : ObjectsOf(arrangement->Track(1)))
            audio[a->ple_Name] = a;
        std::vector<PlayListEntry*> objects;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
            objects.push_back(o);
        std::sort(objects.begin(), objects.end(),
                  [](const PlayListEntry* a, const PlayListEntry* b) { return a->ple_StartZeit < b->ple_StartZeit; });
        // Carries the end of one object over as the start required of the next, so both a gap and
        // an overlap fail.
        int32_t at = 1000;
        for (PlayListEntry* o : objects) {
            EXPECT_EQ(o->ple_StartZeit, at) << o->ple_Name;
            at = o->ple_EndZeit;
            // Must be an ASSERT: looking up a missing name with [] would insert a null pointer,
            // and the next line would read through it. It leaves this helper, not the test that
            // called it.
            ASSERT_TRUE(audio.count(o->ple_Name)) << o->ple_Name;
            EXPECT_EQ(audio[o->ple_Name]->ple_StartZeit, o->ple_StartZeit) << o->ple_Name;
            // The start check alone accepts a sound longer or shorter than its video. Tests where
            // both must change length together ask for the ends as well.
            if (sameEnd) {
                EXPECT_EQ(audio[o->ple_Name]->ple_EndZeit, o->ple_EndZeit) << o->ple_Name;
            }
        }
        // Catches a sound that stayed behind after its video was deleted, which the loop over the
        // videos cannot see.
        EXPECT_EQ(audio.size(), objects.size());
    }
    // Counts in the list order of the first track, not by time, and returns -1 when the track has
    // fewer objects.
    int32_t Length(int32_t index)
    {
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
            if (index-- == 0)
                return o->ple_EndZeit - o->ple_StartZeit;
        return -1;
    }
    int32_t VideoLength()
    {
        // Only the total written through the pointer matters here, the returned count is dropped.
        // Pictures do not add to it, since it asks for MF_VIDEO.
        int32_t total = 0;
        (void)CountStyledObjects(run.vsw_Project, MF_VIDEO, &total);
        return total;
    }

    // A styled music object over 40 seconds from one second on, its source
    // with markers of the types given every second from 0, bars every four.
    PlayListEntry* MusicWithMarkers(const std::vector<int32_t>& types)
    {
        material = std::make_unique<ArrangementBuilder>(1, false);
        MarkerPlacement at;
        // The first type goes on every multiple of 4000, the last type on the other seconds. With
        // no types the loop ends before front() and back() are touched, which gives a source
        // without markers.
        for (int32_t beat = 0; beat <= 40000 && !types.empty(); beat += 1000) {
            at.mp_Position = beat;
            const int32_t type = beat % 4000 ? types.back() : types.front();
            EXPECT_NE(NewCursorEntry(material->vip, type, &at, nullptr), nullptr);
        }
        // The object starts at 1000 while its source starts at 0, so a bar at 4000 in the source
        // falls at 5000 in the movie.
        PlayListEntry* music = arrangement->Add(4, 1000, 41000, MF_WAVEFILE);
        music->ple_StyleFlags = STYLE_MARK_STYLED;
        music->ple_PI = material->vip;
        return music;
    }

    // Borrowed from the style list, valid between SetUp and TearDown.
    VideoStyleListEntry* style = nullptr;
    std::unique_ptr<ArrangementBuilder> material;
};

TEST(StyleSourcePositions, FactorScalesPositionsIntoTheSourceAndBack)
{
    // Two rules show in the numbers. Halves round up: 1001 x 0.5 is 500.5 and becomes 501, 3 x 1.5
    // is 4.5 and becomes 5. A factor as near to 1 as 1.0000005 counts as 1, for it would otherwise
    // turn 2000000 into 2000001, while 1.000002 is applied.
    const struct {
        int32_t position;
        double factor;
        int32_t source;
    } cases[] = {{1001, 1.0, 1001},
                 {2000000, 1.0000005, 2000000},
                 {2000000, 1.000002, 2000004},
                 {1001, 2.0, 2002},
                 {1001, 0.5, 501},
                 {3, 1.5, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(ToSourcePosition(c.position, c.factor), c.source) << c.position << " x " << c.factor;
}

TEST_F(StyleObjectStepsTest, MarkersOfTheSourceAreFoundAtTheObjectsSpeed)
{
    // Seen at double speed, the markers at 2000, 3000, 6000 and 7000 lie at 1000, 1500, 3000 and
    // 3500 in the object.
    MarkerPlacement at;
    for (auto [type, position] : {std::pair{MARKER_TYPE_BAR, 2000},
                                  {MARKER_TYPE_QUARTER, 3000},
                                  {MARKER_TYPE_BAR, 6000},
                                  {MARKER_TYPE_QUARTER, 7000}}) {
        at.mp_Position = position;
        ASSERT_NE(NewCursorEntry(run.vsw_Project, type, &at, nullptr), nullptr);
    }
    ProjektInfo* source = run.vsw_Project;
    // At double speed 1400 in the object lies at 2800 in the source.
    EXPECT_EQ(NearestBarMarker(source, 1400, 0, -1, false, 2.0), 1000);
    EXPECT_EQ(NearestBarMarker(source, 1400, 0, -1, true, 2.0), 1500);
    // The limits are positions in the object as well. From 1100 on, the bar at 1000 is out of
    // reach and the next one, 6000 in the source, is returned as 3000.
    EXPECT_EQ(NearestBarMarker(source, 1400, 1100, -1, false, 2.0), 3000);
    // No bar lies between 0 and 900, so the answer is -1. As the upper limit in the calls above,
    // -1 means no limit.
    EXPECT_EQ(NearestBarMarker(source, 1400, 0, 900, false, 2.0), -1);
    // With any marker type allowed the second one is the quarter at 3000, or 1500 in the object.
    // Asking for bars skips the quarters and gives 3000.
    EXPECT_EQ(NthMarker(source, 0, 4000, 2, -1, 2.0), 1500);
    EXPECT_EQ(NthMarker(source, 0, 4000, 2, MARKER_TYPE_BAR, 2.0), 3000);
    // At speed 1 the range of 0 to 4000 holds just the bar at 2000, so there is no second one.
    EXPECT_EQ(NthMarker(source, 0, 4000, 2, MARKER_TYPE_BAR, 1.0), -1);
}

TEST_F(StyleObjectStepsTest, BeatFittingSurplusOfTheVideosUnderAMusicObject)
{
    // Bars lie 4000 apart, and one extra quarter at 12500 sits close before the end of the second
    // video.
    ArrangementBuilder material(1, false);
    MarkerPlacement at;
    for (int32_t bar = 0; bar <= 16000; bar += 4000) {
        at.mp_Position = bar;
        ASSERT_NE(NewCursorEntry(material.vip, MARKER_TYPE_BAR, &at, nullptr), nullptr);
    }
    at.mp_Position = 12500;
    ASSERT_NE(NewCursorEntry(material.vip, MARKER_TYPE_QUARTER, &at, nullptr), nullptr);
    PlayListEntry* music = arrangement->Add(4, 1000, 21000, MF_WAVEFILE);
    music->ple_StyleFlags = STYLE_MARK_STYLED;
    music->ple_PI = material.vip;
    // Two videos lie under the music. The picture does not count as a video, and the last video
    // starts at 21000, exactly where the music ends, so it is outside.
    const struct {
        uint32_t media;
        int32_t start, end;
    } objects[] = {
        {MF_VIDEO, 1000, 10000}, {MF_VIDEO, 10000, 13700}, {MF_PICTURE, 13700, 15000}, {MF_VIDEO, 21000, 30000}};
    for (const auto& o : objects)
        arrangement->Add(0, o.start, o.end, o.media)->ple_StyleFlags = STYLE_MARK_STYLED;
    EXPECT_EQ(MusicObjectExtraLength(run.vsw_Project, style, music), 0) << "no beat fitting entry";
    Entry(STYLE_BEAT_FITTING, 2);
    // 9000 % 8000, and the short video back to the quarter at 12500 (local 12700).
    EXPECT_EQ(MusicObjectExtraLength(run.vsw_Project, style, music), 1000 + 200);
    // With no minimum set, the estimate is half a bar, 2000, for each video longer than a bar of
    // 4000. The video of 9000 qualifies, the one of 3700 does not.
    style->vsle_Effects.back()->vsee_MinLength = -1;
    EXPECT_EQ(MusicObjectExtraLength(run.vsw_Project, style, music), 2000) << "half a bar for each video over a bar";
    // Zero bars would give a length of zero to divide by, so this has to be caught and answered
    // with no surplus.
    style->vsle_Effects.back()->vsee_MinLength = 0; // as a style file may say
    EXPECT_EQ(MusicObjectExtraLength(run.vsw_Project, style, music), 0) << "no bars to fit to";
    music->ple_PI = nullptr;
    EXPECT_EQ(MusicObjectExtraLength(run.vsw_Project, style, music), 0) << "no bar length without material";
}

TEST_F(StyleObjectStepsTest, DeletingShortensScenesWhileTheSurplusCanTakeThem)
{
    run.vsw_AnalyseScenes = 0;
    Entry(STYLE_SCENE_CUT, 1000);
    Movie({10000, 10000, 10000, 10000});
    // The movie is 40000 long, so 18000 has to go. The scene entry allows scenes down to 1000,
    // which leaves enough room to shorten without deleting any.
    run.vsw_PlanVideo = 22000;
    DeleteScenes(run, style);
    // What is still too long after the step. It can stay above zero, and the loop below uses it to
    // judge whether the step stopped too early.
    const int32_t surplus = VideoLength() - 22000;
    EXPECT_LT(VideoLength(), 30000);
    EXPECT_EQ(Order(0), "abcd");
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0))) {
        const int32_t length = o->ple_EndZeit - o->ple_StartZeit;
        EXPECT_GE(length, 1000) << o->ple_Name;
        // An object no longer than the remaining surplus and still above the minimum could have
        // been shortened once more, so every object must be over the surplus or already at 1000.
        EXPECT_TRUE(length > surplus || length == 1000) << o->ple_Name << ": an object the surplus could take is left";
        // The finished mark is a working mark of the step and must not be left for the steps that
        // follow.
        EXPECT_FALSE(o->ple_StyleFlags & STYLE_MARK_FINISHED);
    }
    ExpectButtedWithAudio(true);
}

TEST_F(StyleObjectStepsTest, ScenesBelowTheShortestAreDeletedWithTheirAudioAndTitle)
{
    // Without an effect or scene entry the shortest scene is five seconds. Scenes of four seconds
    // are below that, so they are deleted whole: two of them for the 8000 too many.
    Movie({4000, 4000, 4000, 4000});
    PlayListEntry* title = arrangement->Add(2, 5000, 9000, MF_TITLE);
    // One overlay picture lies exactly over every scene, so position cannot be what spares them;
    // the picture keys flag sets them apart.
    for (int32_t start = 1000; start < 17000; start += 4000)
        arrangement->Add(3, start, start + 4000, MF_PICTURE)->ple_VideoFXFlags[0] |= PLE_VFX0_PICTURE_KEYS;
    run.vsw_PlanVideo = 8000;
    // The progress callback captures nothing, so the list it fills has to be static, and it must
    // be cleared because it survives the test.
    static std::vector<std::array<int32_t, 3>> bar;
    bar.clear();
    run.vsw_ShowProgress = [](const StyleRunState& r) {
        bar.push_back({r.vsw_BarLower, r.vsw_BarUpper, r.vsw_BarPos});
    };
    DeleteScenes(run, style);
    run.vsw_ShowProgress = nullptr;
    EXPECT_EQ(VideoLength(), 8000);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.front(), (std::array<int32_t, 3>{0, 8000, 0})) << "the bar runs over the length to remove";
    EXPECT_EQ(bar.back(), (std::array<int32_t, 3>{0, 8000, 8000})) << "each deleted scene moves it by its length";
    EXPECT_EQ(Order(0).size(), 2u);
    EXPECT_EQ(Order(1), Order(0));
    ExpectButtedWithAudio();
    const std::string left = Order(0);
    // Which scenes go depends on the draws, so the expectation is worked out from the names left:
    // the title lies over b from 5000 to 9000 and must share its fate.
    const bool titleKept = std::find(left.begin(), left.end(), 'b') != left.end();
    bool titleFound = false;
    // Compares the pointer without reading through it, since a title that was deleted may not be
    // accessed any more.
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(2)))
        titleFound = titleFound || o == title;
    EXPECT_EQ(titleFound, titleKept) << "the title over b goes with it";
    int pictures = 0;
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(3)))
        pictures += o != nullptr;
    EXPECT_EQ(pictures, 4) << "overlay pictures stay: only stills go with a scene";
}

TEST_F(StyleObjectStepsTest, DeletingNeedsItsFlagsAndALongerMovie)
{
    // Every case breaks one condition and keeps the others: a plan longer than the movie of 20000,
    // the deleting flag missing, or scene detection off.
    const struct {
        int32_t plan;
        uint32_t runFlags;
        int32_t detect;
    } cases[] = {{50000, VSW_RUN_DELETING, 1}, {8000, 0, 1}, {8000, VSW_RUN_DELETING, 0}};
    for (const auto& c : cases) {
        SetUp();
        Movie({10000, 10000});
        run.vsw_PlanVideo = c.plan;
        run.vsw_RunFlags = c.runFlags;
        run.vsw_DetectScenes = c.detect;
        DeleteScenes(run, style);
        EXPECT_EQ(VideoLength(), 20000) << c.plan << ' ' << c.runFlags << ' ' << c.detect;
        TearDown();
    }
    // Rebuilds what the loop's last TearDown took away, so that the framework has something to
    // tear down.
    SetUp();
}

// Scenes at the shortest length are only marked: nothing moves, yet the
// track's effective times are brought up to date before a scene is measured.
TEST_F(StyleObjectStepsTest, DeletingMeasuresScenesWithTheTracksOverlapsUpToDate)
{
    Movie({5000, 5000, 5000, 5000});
    // An effective end equal to the start makes each scene look as if it had no length. Measured
    // that way, none of them would seem to be at the minimum.
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
        o->ple_TempEndZeit = o->ple_StartZeit; // as a stale overlap pass left them
    // 6000 too long, so the step has a reason to act and the unchanged length really comes from
    // the minimum.
    run.vsw_PlanVideo = 14000;
    DeleteScenes(run, style);
    EXPECT_EQ(VideoLength(), 20000) << "every scene at the five-second minimum";
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
        EXPECT_EQ(o->ple_TempEndZeit, o->ple_EndZeit) << o->ple_Name;
}

TEST_F(StyleObjectStepsTest, TheMinimumSceneComesFromTheEffectsOrTheSceneEntry)
{
    Entry(STYLE_COMBI_EFFECT, 8000);
    Entry(STYLE_COMBI_EFFECT_ALT, 6000);
    // Both entries give a minimum and the larger one, 8000, holds. Three scenes at 8000 still
    // exceed the plan of 15000, but a scene that has reached the minimum is not deleted.
    Movie({10000, 10000, 10000});
    run.vsw_PlanVideo = 15000;
    DeleteScenes(run, style);
    EXPECT_EQ(VideoLength(), 24000) << "three scenes shortened to the eight seconds of the longer effect";
    EXPECT_EQ(Order(0), "abc");
}

// What lies behind a place, in the order the steps move it: by start, the
// earlier track first at equal starts, the music left out; a track whose
// objects are out of start order is ordered all the same.
TEST_F(StyleObjectStepsTest, ObjectsBehindAPlaceComeInStartOrderTheEarlierTrackFirst)
{
    struct Placed {
        char name;
        int32_t track, start;
    };
    const Placed placed[] = {{'a', 0, 1000}, {'b', 0, 3000}, {'c', 0, 5000}, {'d', 1, 3000},
                             {'e', 1, 4000}, {'f', 2, 500},  {'g', 2, 3000}, {'m', STYLE_MUSIC_TRACK, 3000}};
    PlayListEntry* first = nullptr;
    for (const Placed& p : placed) {
        PlayListEntry* o = arrangement->Add(p.track, p.start, p.start + 500, p.track ? MF_WAVEFILE : MF_VIDEO);
        o->ple_Name[0] = p.name;
        o->ple_Name[1] = 0;
        // Remembers a, the head of the first track, to be moved out of order further down.
        first = first ? first : o;
    }
    const auto names = [&](int32_t from) {
        std::string text;
        for (PlayListEntry* o : ObjectsFrom(arrangement->vip, from))
            text += o->ple_Name;
        return text;
    };
    // The limit is included, as a starts exactly at 1000, while f at 500 is left out. At 3000
    // three objects start together and follow their tracks: b, d, g. The m on the music track
    // never shows up.
    EXPECT_EQ(names(1000), "abdgec");
    EXPECT_EQ(names(3500), "ec");
    EXPECT_EQ(names(9000), "");
    // Changes the times alone and leaves the object where it is in the list, so a function relying
    // on list order would still return it first.
    first->ple_StartZeit = 6000; // now out of order at the head of its track
    first->ple_EndZeit = 6500;
    EXPECT_EQ(names(1000), "bdgeca");
}

TEST_F(StyleObjectStepsTest, ShufflingKeepsEveryObjectWithItsAudioInAButtedRun)
{
    Entry(STYLE_SHUFFLING);
    std::vector<std::string> orders;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SetUp();
        Entry(STYLE_SHUFFLING);
        Movie({1000, 2000, 3000, 4000, 5000}, MF_PICTURE);
        // Seeded last, just before the step, so that neither SetUp's own seed nor the building of
        // the movie has a say in the draws.
        SeedStyleRandom(seed);
        ShuffleObjects(run, style);
        std::string order = Order(0);
        std::string sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, "abcde");
        ExpectButtedWithAudio();
        // Lengths were chosen to follow the letters, c being 3000 for instance, so an object whose
        // length changed or was swapped with another's is noticed.
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
            EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, 1000 * (o->ple_Name[0] - 'a' + 1));
        orders.push_back(order);
        TearDown();
    }
    SetUp();
    // unique drops only neighbouring duplicates, hence the sort. More than two different orders in
    // six seeds is enough to show that the draws matter.
    std::sort(orders.begin(), orders.end());
    EXPECT_GT(std::unique(orders.begin(), orders.end()) - orders.begin(), 2) << "the order depends on the draws";
}

TEST_F(StyleObjectStepsTest, ShufflingWithLastObjectEntriesKeepsTheLastInPlace)
{
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SetUp();
        Entry(STYLE_SHUFFLING);
        Movie({1000, 2000, 3000, 4000});
        // The last object is reserved for the effects of the last-object entries, so the shuffle
        // has to leave d out of its draws.
        run.vsw_UseLast = 1;
        SeedStyleRandom(seed);
        ShuffleObjects(run, style);
        EXPECT_EQ(Order(0).back(), 'd') << seed;
        ExpectButtedWithAudio();
        TearDown();
    }
    SetUp();
}

// A draw moves up what starts before the drawn object; a sound of no scene
// that starts where the drawn one starts keeps its place.
TEST_F(StyleObjectStepsTest, ShufflingMovesOnlyWhatStartsBeforeTheDrawnObject)
{
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SetUp();
        Entry(STYLE_SHUFFLING);
        // The objects lie at 1000, 2000 and 5000. With c held as the last one, a and b are left to
        // swap, which limits the outcome to two orders.
        Movie({1000, 3000, 2000}, MF_PICTURE);
        run.vsw_UseLast = 1;
        // Starts together with b at 2000 but belongs to no group, so it can move only as part of
        // the shift that makes room.
        PlayListEntry* sound = arrangement->Add(3, 2000, 2500, MF_WAVEFILE);
        SeedStyleRandom(seed);
        ShuffleObjects(run, style);
        // "bac": a stayed first, b went before it from 2000. "abc": b went
        // first from 2000, then a from 4000, moving the sound up by its 1000.
        const std::string order = Order(0);
        ASSERT_TRUE(order == "bac" || order == "abc") << order;
        EXPECT_EQ(sound->ple_StartZeit, order == "bac" ? 2000 : 3000) << seed << ' ' << order;
        TearDown();
    }
    SetUp();
}

// A title over the last scene that runs on past it travels with the scene,
// moved back to end with it and as long as it was.
TEST_F(StyleObjectStepsTest, ShufflingMovesAStillReachingPastItsSceneBackToEndWithIt)
{
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SetUp();
        Entry(STYLE_SHUFFLING);
        std::vector<PlayListEntry*> objects = Movie({1000, 2000, 3000});
        // The last scene c runs from 4000 to 7000 and the title from 5000 to 7800, so it sticks
        // out by 800. If c stays where it is, the title has to end up from 4200 to 7000.
        PlayListEntry* title = arrangement->Add(2, 5000, 7800, MF_TITLE);
        SeedStyleRandom(seed);
        ShuffleObjects(run, style);
        ExpectButtedWithAudio();
        EXPECT_EQ(title->ple_EndZeit, objects[2]->ple_EndZeit) << seed << ' ' << Order(0);
        EXPECT_EQ(title->ple_EndZeit - title->ple_StartZeit, 2800) << seed;
        TearDown();
    }
    SetUp();
}

TEST_F(StyleObjectStepsTest, ShufflingNeedsAFreeShuffleEntry)
{
    Movie({1000, 2000, 3000});
    ShuffleObjects(run, style);
    EXPECT_EQ(Order(0), "abc");
}

} // namespace

namespace {

TEST_F(StyleObjectStepsTest, TheLengthSliderScalesPicturesFasterThanVideos)
{
    // No apply state means that there is no earlier run to take back first, so the slider works on
    // the objects as they are.
    run.vsw_ApplyState = 0;
    run.vsw_FitToMusic = 1;
    Movie({2000, 2000, 2000});
    PlayListEntry* video = FindStyledObjectAt(run.vsw_Project, 4000);
    // Turns the outer objects into pictures by exchanging their sample, which keeps the positions
    // and audio partners Movie gave them.
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
        if (o != video)
            o->ple_SI = arrangement->SampleOf(MF_PICTURE);
    auto lengths = [&] {
        std::string all;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
            all += std::to_string(o->ple_EndZeit - o->ple_StartZeit) + ' ';
        return all;
    };
    // The steps build on one another: a length is scaled by the new percentage over the previous
    // one. Going from 1000 to 100 brings 20000 back to 2000, and going on to 10 would give 200,
    // which is raised to 1000.
    const struct {
        int32_t value;
        const char* lengths;
        int32_t previous;
    } steps[] = {
        {200, "20000 2000 20000 ", 1000}, // pictures ten times, the video at most its length
        {105, "2000 2000 2000 ", 100},    // 101..110 are all 100
        {5, "1000 1000 1000 ", 10},       // counts as 10, and no object below a second
        {50, "5000 5000 5000 ", 50},      // back up from 10: five times for all
    };
    for (const auto& step : steps) {
        ScaleObjectLengths(run, step.value);
        EXPECT_EQ(lengths(), step.lengths) << step.value;
        EXPECT_EQ(run.vsw_LengthPrevious, step.previous) << step.value;
        // The slider keeps the value as moved, with 10 as its lower end. The percentage derived
        // from it is kept apart in vsw_LengthPrevious.
        EXPECT_EQ(run.vsw_LengthSlider, std::max(step.value, 10));
        ExpectButtedWithAudio(true);
    }
    // Once lengths are set by hand the movie no longer fits its music, so the run must have
    // dropped that setting.
    EXPECT_EQ(run.vsw_FitToMusic, 0);
}

TEST_F(StyleObjectStepsTest, TheLengthSliderBringsAnObjectUnderASecondToASecond)
{
    run.vsw_ApplyState = 0;
    std::vector<PlayListEntry*> objects = Movie({500, 500, 500}, MF_PICTURE);
    objects[1]->ple_SI = arrangement->SampleOf(MF_VIDEO);
    // 150 on the slider stands for 500 percent, since the stretch from 110 to 200 covers 100 to
    // 1000. The video does not take part in lengthening, but its 500 is still brought up to the
    // one-second minimum.
    ScaleObjectLengths(run, 150);
    // Pictures five times (2500), the video by 1: short of a second.
    EXPECT_EQ(TrackSpans(arrangement->Track(0)), "1000-3500 3500-4500 4500-7000 ");
    ExpectButtedWithAudio(true);
    ScaleObjectLengths(run, 110);
    EXPECT_EQ(TrackSpans(arrangement->Track(0)), "1000-2000 2000-3000 3000-4000 ")
        << "a fifth of the pictures would be under a second";
}

TEST_F(StyleObjectStepsTest, TheLengthSliderOnlyMovesWhileTheDialogIsNotResettingIt)
{
    Movie({2000, 2000}, MF_PICTURE);
    run.vsw_ApplyState = 0;
    // While the dialog resets the slider the position is taken over but nothing is scaled. The
    // previous percentage must stay at 100 too, or the next real move would scale from a value
    // never applied.
    run.vsw_LengthSliderOn = 0;
    ScaleObjectLengths(run, 200);
    EXPECT_EQ(run.vsw_LengthSlider, 200);
    EXPECT_EQ(run.vsw_LengthPrevious, 100);
    EXPECT_EQ(Length(0), 2000);
}

TEST_F(StyleObjectStepsTest, TheLengthSliderScalesTheArrangementWithoutTheLastRun)
{
    Movie({2000, 2000}, MF_PICTURE);
    // The snapshot holds a and b. The object x is added after it, so restoring the snapshot is
    // what makes x disappear.
    ASSERT_NE(CreateUndoProjekt(run.vsw_Project), nullptr);
    run.vsw_UndoSnapshot = MarkCurrentUndoProjekt(run.vsw_Project);
    std::strcpy(arrangement->Add(0, 5000, 9000, MF_PICTURE)->ple_Name, "x"); // what a run added
    run.vsw_ApplyState = VSW_APPLY_SCALE_FROM_SNAPSHOT | VSW_APPLY_RESTORE_FIRST;
    // The hook captures nothing, so its counter is static and has to be reset by hand.
    static int refreshed;
    refreshed = 0;
    GetDocumentServices().UpdateProjectAfterChange = [](ProjektInfo*, int, int, int) { ++refreshed; };
    // The first move restores the snapshot and then halves the pictures. The result is read by
    // walking the track again, not through the pointers Movie returned.
    ScaleObjectLengths(run, 50);
    EXPECT_EQ(refreshed, 1) << "the restored arrangement is brought up to date before its new snapshot";
    ScaleObjectLengths(run, 60);
    // The services are shared between tests, so the hook is removed as soon as it has counted the
    // two moves.
    GetDocumentServices().UpdateProjectAfterChange = nullptr;
    EXPECT_EQ(refreshed, 1) << "a later move scales what is there";
    // Going back from 60 to 50 has to undo the step in between: 1000 became 1200 and is 1000
    // again. Scaling from the restored state happened once, and the apply state is now used up.
    ScaleObjectLengths(run, 50);
    EXPECT_EQ(run.vsw_ApplyState, 0u);
    EXPECT_EQ(Order(0), "ab");
    EXPECT_EQ(Length(0), 1000);
    EXPECT_EQ(Length(1), 1000);
}

TEST_F(StyleObjectStepsTest, PicturesToRepeatFillTheRoomTheMusicLeaves)
{
    ArrangementBuilder material(1, false);
    MarkerPlacement at;
    for (int32_t bar = 0; bar <= 60000; bar += 2000) {
        at.mp_Position = bar;
        ASSERT_NE(NewCursorEntry(material.vip, MARKER_TYPE_BAR, &at, nullptr), nullptr);
    }
    // The music is 60000 long with a bar every 2000, which makes 30 bars. Eight pictures of one
    // bar each leave the other 22 free.
    PlayListEntry* music = arrangement->Add(4, 1000, 61000, MF_WAVEFILE);
    music->ple_StyleFlags = STYLE_MARK_STYLED;
    music->ple_PI = material.vip;
    std::vector<PlayListEntry*> pictures = Movie({2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000}, MF_PICTURE);
    int32_t beats = 0;
    EXPECT_FALSE(ChoosePicturesToRepeat(run, style, 1, &beats)) << "no repetition entry";
    Entry(STYLE_PICTURE_REPETITION);
    // Counts the pictures chosen to have repeats put in front of them, which the step records as
    // the combi mark.
    auto marked = [&] {
        int n = 0;
        for (PlayListEntry* o : pictures)
            n += (o->ple_StyleFlags & STYLE_MARK_COMBI) != 0;
        return n;
    };
    // Room for 22 bars beyond the eight planned: a quarter of the pictures.
    EXPECT_TRUE(ChoosePicturesToRepeat(run, style, 1, &beats));
    EXPECT_EQ(beats, 1);
    EXPECT_EQ(marked(), 2);
    // The first picture is never chosen: nothing lies before it that a repeat could follow.
    EXPECT_FALSE(pictures.front()->ple_StyleFlags & (STYLE_MARK_COMBI | STYLE_MARK_FINISHED));
    // Takes the marks back, so that the count after the refused call really shows that it set
    // none.
    for (PlayListEntry* o : pictures)
        o->ple_StyleFlags &= ~STYLE_MARK_COMBI;
    // Three bars for each picture need more time than the music has. The bar count is still
    // reported, but no picture may be marked.
    style->vsle_Effects.back()->vsee_MinLength = 3;
    run.vsw_PlanVideo = 50000; // 65992 needed, 60000 there
    EXPECT_FALSE(ChoosePicturesToRepeat(run, style, 1, &beats));
    EXPECT_EQ(beats, 3);
    EXPECT_EQ(marked(), 0);
}

TEST_F(StyleObjectStepsTest, RepeatedPicturesGoInFrontOfTheMarkedOne)
{
    std::vector<PlayListEntry*> pictures = Movie({1000, 1000, 1000, 2000, 1000}, MF_PICTURE);
    // Marks c as the place where repeats go in. It starts at 3000, so that is where the copy has
    // to start.
    pictures[2]->ple_StyleFlags |= STYLE_MARK_COMBI;
    InsertPictureRepeats(run, 2);
    // b and c itself are taken, a and e are first and last: only d is copied.
    EXPECT_EQ(Order(0), "abdcde");
    int inserted = 0;
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0))) {
        EXPECT_FALSE(o->ple_StyleFlags & (STYLE_MARK_COMBI | STYLE_MARK_FINISHED)) << o->ple_Name;
        // Only the copy carries the insert mark, which is how it is told from the original d of
        // the same name.
        if (o->ple_StyleFlags & STYLE_MARK_INSERT) {
            ++inserted;
            EXPECT_EQ(o->ple_StartZeit, 3000);
            EXPECT_EQ(o->ple_EndZeit, 5000);
        }
    }
    EXPECT_EQ(inserted, 1);
    // The copy of d is 2000 long, so c moves from 3000 to 5000 and the end of e from 7000 to 9000.
    EXPECT_EQ(pictures[2]->ple_StartZeit, 5000);
    EXPECT_EQ(pictures[4]->ple_EndZeit, 9000);
}

// d cross-fades in from c over 400 samples and cuts to e; its sound lies
// under it in a group of its own.
TEST_F(StyleObjectStepsTest, ARepeatedPictureKeepsItsIncomingTransitionAndBringsItsSound)
{
    std::vector<PlayListEntry*> pictures = Movie({1000, 1000, 1000, 2000, 1000}, MF_PICTURE);
    for (SampleInfo* t : {arrangement->Track(0), arrangement->Track(1)})
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Name[0] >= 'd') {
                // Moves d and e forward by 400 on both tracks: d now runs from 3600 to 5600 and
                // overlaps the end of c. The effective end is set along with the real one, so that
                // no old end is left behind.
                o->ple_StartZeit -= 400;
                o->ple_EndZeit = o->ple_TempEndZeit = o->ple_EndZeit - 400;
                // With group 9 the sound of d can no longer be found through the group of its
                // picture, so its place under the picture has to do.
                if (o->ple_Name[0] == 'd' && t == arrangement->Track(1))
                    o->ple_Group = 9;
            }
    pictures[2]->ple_StyleFlags |= STYLE_MARK_COMBI;
    InsertPictureRepeats(run, 1);
    EXPECT_EQ(Order(0), "abdcde");
    EXPECT_EQ(Order(1), "abdcde") << "the sound of d is copied with it";
    // The copy runs from 3000 to 5000 and c starts at 4600, so they overlap by the same 400.
    // Everything from c on moves by 2000 - 400 = 1600.
    EXPECT_EQ(TrackSpans(arrangement->Track(0)), "1000-2000 2000-3000 3000-5000 4600-5600 5200-7200 7200-8200 ")
        << "c and all behind it later by the length of d less its cross-fade in";
    EXPECT_EQ(TrackSpans(arrangement->Track(1)), TrackSpans(arrangement->Track(0)));
}

TEST_F(StyleObjectStepsTest, ObjectsUnderMusicWithBeatMarkersEndOnItsBars)
{
    MusicWithMarkers({MARKER_TYPE_BAR, MARKER_TYPE_QUARTER});
    // With scene detection off a video is just shortened. With it on, the rest behind the cut
    // would be kept as a scene of its own, as the next test shows.
    run.vsw_DetectScenes = 0;
    std::vector<PlayListEntry*> objects = Movie({3000, 3000, 10000, 3000}, MF_PICTURE);
    objects[2]->ple_SI = arrangement->SampleOf(MF_VIDEO);
    // The style has no beat fitting entry yet, so this first call must leave the movie alone.
    FitObjectsToMusic(run, style);
    EXPECT_EQ(Length(0), 3000) << "no beat fitting entry";
    Entry(STYLE_BEAT_FITTING, 1);
    FitObjectsToMusic(run, style);
    EXPECT_TRUE(run.vsw_RunFlags & VSW_RUN_BEAT_FITTING);
    // One bar each; the video only shortened, to its first bar.
    std::string ends;
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0))) {
        ends += std::to_string(o->ple_EndZeit) + ' ';
        EXPECT_TRUE(o->ple_StyleFlags & STYLE_MARK_FITTED) << o->ple_Name;
    }
    // Bars lie at 5000, 9000 and so on in the movie. The pictures grow from 3000 to a bar of 4000,
    // while the video shrinks from 10000 to the same.
    EXPECT_EQ(ends, "5000 9000 13000 17000 ");
    ExpectButtedWithAudio(true);
}

TEST_F(StyleObjectStepsTest, AVideoIsCutOnABarInsideItOrItsNearestBeat)
{
    const struct {
        int32_t length;
        const char* pieces;
    } cases[] = {
        {12000, "1000-5000 5000-13000 "}, // cut in its first half: the rest is a scene of its own
        {2500, "1000-3000 "},             // no bar inside: the nearest beat, never beyond its end
    };
    for (const auto& c : cases) {
        SetUp();
        // A local source in place of the fixture's member, so the test itself has to release the
        // arrangement before it.
        auto material = std::make_unique<ArrangementBuilder>(1, false);
        MarkerPlacement at;
        // In the movie the markers fall at 1000, 3000 and 5000. The longer video reaches the bar
        // at 5000, the shorter one ends at 3500 and has just the quarter at 3000 to end on.
        for (auto [type, beat] :
             {std::pair{MARKER_TYPE_BAR, 0}, {MARKER_TYPE_QUARTER, 2000}, {MARKER_TYPE_BAR, 4000}}) {
            at.mp_Position = beat;
            ASSERT_NE(NewCursorEntry(material->vip, type, &at, nullptr), nullptr);
        }
        PlayListEntry* music = arrangement->Add(4, 1000, 41000, MF_WAVEFILE);
        music->ple_StyleFlags = STYLE_MARK_STYLED;
        music->ple_PI = material->vip;
        Movie({c.length});
        Entry(STYLE_BEAT_FITTING, 1);
        FitObjectsToMusic(run, style);
        std::string pieces;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
            pieces += std::to_string(o->ple_StartZeit) + '-' + std::to_string(o->ple_EndZeit) + ' ';
        EXPECT_EQ(pieces, c.pieces) << c.length;
        // The music object in the arrangement points into material, so the arrangement goes first.
        arrangement.reset();
        material.reset();
        TearDown();
    }
    SetUp();
}

// Below speed 1 the position after a marker may map back onto the marker
// in the source: the search for a later one must still move on. A snap
// counter bounds the search so that a search finding the same marker again
// fails the test instead of hanging it.
TEST_F(StyleObjectStepsTest, AVideoTooShortForItsBarTakesTheNextMarkerAtASlowMusicSpeed)
{
    ArrangementBuilder material(1, false);
    MarkerPlacement at;
    // At 0.3 the bar lies at 903 in the music, 904 maps back to 271.
    for (auto [type, position] : {std::pair{MARKER_TYPE_BAR, 271}, {MARKER_TYPE_QUARTER, 600}}) {
        at.mp_Position = position;
        ASSERT_NE(NewCursorEntry(material.vip, type, &at, nullptr), nullptr);
    }
    // Ending on the bar would leave the video only 903 long, so the search has to go on to the
    // quarter.
    PlayListEntry* music = arrangement->Add(4, 1000, 41000, MF_WAVEFILE);
    music->ple_StyleFlags = STYLE_MARK_STYLED;
    music->ple_PI = material.vip;
    run.vsw_DetectScenes = 0;
    PlayListEntry* video = Movie({12000}).front();
    // Gives every object the same slow speed, whichever one is asked about.
    GetEffectServices().GetPlayListEntryTimeFactor = [](PlayListEntry*, uint32_t) { return 0.3f; };
    static int snaps;
    snaps = 0;
    // Returns the position unchanged, so it has no influence on the result and serves purely as a
    // counter.
    GetViewServices().SnapPositionInCurrentView = [](ProjektInfo*, int32_t position, double, int) {
        if (++snaps > 1000)
            throw std::runtime_error("the marker search does not move on");
        return position;
    };
    bool fitted = false, endless = false;
    try {
        fitted = FitMusicObjectToBeats(run, music, 1, 1, style, nullptr);
    } catch (const std::runtime_error&) {
        endless = true;
    }
    // Both hooks are taken out before the ASSERT below, which may leave the test early and would
    // otherwise hand them on to the next one.
    GetEffectServices().GetPlayListEntryTimeFactor = nullptr;
    GetViewServices().SnapPositionInCurrentView = nullptr;
    ASSERT_FALSE(endless) << "the same marker was found again and again";
    EXPECT_TRUE(fitted);
    EXPECT_EQ(video->ple_EndZeit, 3000) << "the quarter at 600 in the source, 2000 in the music";
    ExpectButtedWithAudio(true);
}

// Each step runs under a wait cursor, and its bar ends full: the length
// deleted, or the objects shuffled or fitted one by one.
TEST_F(StyleObjectStepsTest, TheStepsRunUnderAWaitCursorAndFillTheirBar)
{
    // Counts up when the cursor is set and down when it is taken back, so 1 means set once and 0
    // means balanced.
    static int cursors;
    static bool shownWithoutCursor;
    GetShellServices().SetWaitCursor = [](bool on) { cursors += on ? 1 : -1; };
    // The full bar follows from each setup: 16000 less the plan of 8000, five pictures less the
    // last one that stays in place, and three objects to fit. The last case uses a source without
    // markers, so the step has no beats to go by.
    const struct {
        const char* step;
        std::function<void()> steps;
        std::array<int32_t, 3> bar;
    } cases[] = {
        {"delete",
         [this] {
             Movie({4000, 4000, 4000, 4000});
             run.vsw_PlanVideo = 8000;
             DeleteScenes(run, style);
         },
         {0, 8000, 8000}},
        {"shuffle",
         [this] {
             Entry(STYLE_SHUFFLING);
             Movie({1000, 2000, 3000, 4000, 5000}, MF_PICTURE);
             run.vsw_UseLast = 1;
             ShuffleObjects(run, style);
         },
         {0, 4, 4}},
        {"fit to beats",
         [this] {
             MusicWithMarkers({MARKER_TYPE_BAR, MARKER_TYPE_QUARTER});
             run.vsw_DetectScenes = 0;
             Movie({3000, 3000, 3000}, MF_PICTURE);
             Entry(STYLE_BEAT_FITTING, 1);
             FitObjectsToMusic(run, style);
         },
         {0, 3, 3}},
        {"fit to sound starts",
         [this] {
             MusicWithMarkers({});
             Movie({3000, 3000, 3000}, MF_PICTURE);
             Entry(STYLE_BEAT_FITTING, 1);
             FitObjectsToMusic(run, style);
         },
         {0, 3, 3}},
    };
    for (const auto& c : cases) {
        SetUp();
        cursors = 0;
        shownWithoutCursor = false;
        static std::array<int32_t, 3> bar;
        // Cleared for every case, so a step that never reports progress fails the comparison and
        // does not pass on the values of the case before.
        bar = {};
        run.vsw_ShowProgress = [](const StyleRunState& r) {
            // Remembers a single report without the cursor, or with it set twice. The line below
            // overwrites the bar each time, so the last report is what remains.
            shownWithoutCursor = shownWithoutCursor || cursors != 1;
            bar = {r.vsw_BarLower, r.vsw_BarUpper, r.vsw_BarPos};
        };
        c.steps();
        run.vsw_ShowProgress = nullptr;
        EXPECT_FALSE(shownWithoutCursor) << c.step;
        EXPECT_EQ(cursors, 0) << c.step << ": the cursor is back";
        EXPECT_EQ(bar, c.bar) << c.step;
        TearDown();
    }
    GetShellServices().SetWaitCursor = nullptr;
    SetUp();
}

TEST_F(StyleObjectStepsTest, VideosAreCutIntoScenesOfTheSceneEntrysLengths)
{
    int cutRuns = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // The last seed is used for scene analysis; the others cut by drawn lengths.
        const int32_t analyse = seed == 12;
        SetUp();
        SeedStyleRandom(seed);
        auto material = std::make_unique<ArrangementBuilder>(1, false);
        run.vsw_AnalyseScenes = analyse;
        // The first object has an effect entry of its own with a minimum of 4000, so the first
        // scene must reach 4000 although the scene entry alone would allow 3000.
        run.vsw_UseFirst = 1;
        Entry(STYLE_SCENE_CUT, 3000);
        style->vsle_Effects.back()->vsee_MaxLength = 5000;
        Entry(STYLE_COMBI_EFFECT, 4000);
        style->vsle_Effects.back()->vsee_Flags |= VSEE_FIRST_OBJECT;
        std::vector<PlayListEntry*> movie = Movie({20500, 3000});
        for (PlayListEntry* o : movie)
            o->ple_PI = material->vip;
        // The second object becomes a picture. It must come out uncut at 3000 and is always the
        // last entry in lengths.
        movie[1]->ple_SI = arrangement->SampleOf(MF_PICTURE);
        static std::vector<std::array<int32_t, 3>> bar;
        bar.clear();
        run.vsw_ShowProgress = [](const StyleRunState& r) {
            bar.push_back({r.vsw_BarLower, r.vsw_BarUpper, r.vsw_BarPos});
        };
        CutScenes(run, style);
        run.vsw_ShowProgress = nullptr;
        std::vector<int32_t> lengths;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(0))) {
            lengths.push_back(o->ple_EndZeit - o->ple_StartZeit);
            EXPECT_TRUE(o->ple_StyleFlags & STYLE_MARK_STYLED);
        }
        if (analyse) {
            EXPECT_EQ(lengths, (std::vector<int32_t>{20500, 3000})) << "no frames to analyse here";
        } else if (lengths.size() > 2) {
            ++cutRuns;
            EXPECT_GE(lengths.front(), 4000) << "the first scene keeps the first effect's minimum";
            // Leaves out the last two entries, the rest of the video and the picture, as the
            // limits of the scene entry hold just for the pieces that were drawn.
            for (size_t i = 0; i + 2 < lengths.size(); ++i) {
                EXPECT_GE(lengths[i], 3000) << i;
                EXPECT_LE(lengths[i], 5000) << i;
            }
            EXPECT_GE(lengths[lengths.size() - 2], 1000) << "the rest of the video keeps a second";
            EXPECT_EQ(lengths.back(), 3000) << "pictures are not cut";
            // The audio is cut with its video.
            std::vector<int32_t> audio;
            for (PlayListEntry* a : ObjectsOf(arrangement->Track(1)))
                audio.push_back(a->ple_EndZeit - a->ple_StartZeit);
            EXPECT_EQ(audio, lengths);
            // The bar runs over the video's range, to each cut.
            ASSERT_EQ(bar.size(), lengths.size() - 1);
            const int32_t start = movie[0]->ple_StartZeit;
            int32_t cut = start;
            for (size_t i = 0; i < bar.size(); ++i) {
                EXPECT_EQ(bar[i][0], start);
                EXPECT_EQ(bar[i][1], start + 20500);
                EXPECT_EQ(bar[i][2], cut);
                cut += lengths[i];
            }
        }
        // The objects point into this test's own material, so the arrangement has to be released
        // before it.
        arrangement.reset();
        material.reset();
        TearDown();
    }
    SetUp();
    EXPECT_GT(cutRuns, 5) << "most draws begin with a scene long enough";
}

TEST_F(StyleObjectStepsTest, AnObjectIsFittedToItsEntrysLengths)
{
    // The marked column is about the fitted mark, which is set even if the length does not change:
    // a video that may not grow still counts as done. With a fit state other than MUSIC_FIT_MOVIE
    // the object stays unmarked and untouched.
    const struct {
        const char* what;
        uint32_t media;
        int32_t length, minLength, maxLength, state;
        bool withEntry, fitted;
        int32_t after;
        bool marked;
    } cases[] = {
        {"a short picture grows", MF_PICTURE, 2000, 3000, 5000, MUSIC_FIT_MOVIE, true, false, 3000, true},
        {"a long video shrinks", MF_VIDEO, 8000, 3000, 5000, MUSIC_FIT_MOVIE, true, false, 5000, true},
        {"a video never grows", MF_VIDEO, 2000, 3000, 5000, MUSIC_FIT_MOVIE, true, false, 2000, true},
        {"no entry: a second up", MF_PICTURE, 500, 0, 0, MUSIC_FIT_MOVIE, false, false, 1000, true},
        {"no fitting", MF_PICTURE, 2000, 3000, 5000, MUSIC_FIT_NONE, true, false, 2000, false},
        {"fitted already", MF_PICTURE, 2000, 3000, 5000, MUSIC_FIT_MOVIE, true, true, 2000, true},
        {"the movie is not fitted", MF_PICTURE, 2000, 3000, 5000, MUSIC_FIT_LOOP, true, false, 2000, false},
    };
    for (const auto& c : cases) {
        SetUp();
        // The second object of 1000 is there to be pushed or pulled along, so the final check can
        // tell whether the run is still butted.
        PlayListEntry* o = Movie({c.length, 1000}, c.media).front();
        Entry(STYLE_COMBI_EFFECT, c.minLength);
        style->vsle_Effects.back()->vsee_MaxLength = c.maxLength;
        run.vsw_MusicFitState = c.state;
        // An object marked beforehand must be left alone, even though its 2000 is below the
        // minimum of 3000.
        if (c.fitted)
            o->ple_StyleFlags |= STYLE_MARK_FITTED;
        FitObjectLength(run, style, o, c.withEntry ? style->vsle_Effects.back().get() : nullptr);
        EXPECT_EQ(Length(0), c.after) << c.what;
        EXPECT_EQ((o->ple_StyleFlags & STYLE_MARK_FITTED) != 0, c.marked) << c.what;
        ExpectButtedWithAudio(true);
        TearDown();
    }
    SetUp();
}

TEST_F(StyleObjectStepsTest, WhileBeatsAreFittedAnObjectEndsOnTheNearestBeat)
{
    auto material = std::make_unique<ArrangementBuilder>(1, false);
    MarkerPlacement at;
    for (auto [type, beat] : {std::pair{MARKER_TYPE_BAR, 0}, {MARKER_TYPE_QUARTER, 2500}, {MARKER_TYPE_BAR, 4000}}) {
        at.mp_Position = beat;
        ASSERT_NE(NewCursorEntry(material->vip, type, &at, nullptr), nullptr);
    }
    PlayListEntry* music = arrangement->Add(4, 1000, 41000, MF_WAVEFILE);
    music->ple_StyleFlags = STYLE_MARK_STYLED;
    music->ple_PI = material->vip;
    // The picture ends at 3000, which is 2000 in the music. The quarter at 2500 is 500 away and
    // the bars at 0 and 4000 are 2000 away, so the picture grows by 500.
    PlayListEntry* o = Movie({2000, 1000}, MF_PICTURE).front();
    run.vsw_MusicFitState = MUSIC_FIT_MOVIE;
    // With this flag set, a beat decides the end and no entry is needed, hence the null below.
    run.vsw_RunFlags |= VSW_RUN_BEAT_FITTING;
    FitObjectLength(run, style, o, nullptr);
    EXPECT_EQ(o->ple_EndZeit, 3500) << "the quarter at 2500 in the music, nearest to the end at 3000";
    EXPECT_TRUE(o->ple_StyleFlags & STYLE_MARK_FITTED);
    ExpectButtedWithAudio(true);
    // Done before the local material goes out of scope, because the music object still points into
    // it.
    arrangement.reset();
}

} // namespace

namespace {

// Every object of the arrangement: track, name, span and source range.
std::string ArrangementDump(ProjektInfo* project)
{
    // Each object becomes a piece such as "0a:1000-2013/120-1133 ": track index, name, start and
    // end, then source start and end. Tracks without objects add no text but still count in the
    // index.
    std::string all;
    int32_t index = 0;
    for (SampleInfo* t : ListWalk<SampleInfo>(&project->pi_SampleInfoList)) {
        for (PlayListEntry* o : ObjectsOf(t))
            all += std::to_string(index) + o->ple_Name + ':' + std::to_string(o->ple_StartZeit) + '-' +
                   std::to_string(o->ple_EndZeit) + '/' + std::to_string(o->ple_StartSample) + '-' +
                   std::to_string(o->ple_EndSample) + ' ';
        ++index;
    }
    return all;
}

// A shuffle's moves snap to the video frames one by one, so lengths off the
// frame grid land where the single moves put them: these spans are the ones
// the moves made one at a time, for fixed draws.
TEST_F(StyleObjectStepsTest, ShufflingSnapsEachMoveToTheFramesAsSingleMovesDo)
{
    struct Case {
        uint32_t seed;
        bool timeCode;
        const char* spans;
    };
    const Case cases[] = {
        {3, false,
         "0e:1000-1977/120-1097 0c:1960-3459/120-1619 0b:3440-5647/120-2327 0g:5640-7973/120-2453 "
         "0d:7960-10961/120-3121 0f:10960-12720/120-1880 0a:12720-13733/120-1133 1e:1000-1977/0-977 "
         "1c:1960-3459/0-1499 1b:3440-5647/0-2207 1g:5640-7973/0-2333 1d:7960-10961/0-3001 "
         "1f:10960-12720/0-1760 1a:12720-13733/0-1013 "},
        {5, false,
         "0a:1000-2013/120-1133 0c:2000-3499/120-1619 0g:3480-5813/120-2453 0b:5800-8007/120-2327 "
         "0e:8000-8977/120-1097 0f:8960-10720/120-1880 0d:10720-13721/120-3121 1a:1000-2013/0-1013 "
         "1c:2000-3499/0-1499 1g:3480-5813/0-2333 1b:5800-8007/0-2207 1e:8000-8977/0-977 "
         "1f:8960-10720/0-1760 1d:10720-13721/0-3001 "},
        {7, true,
         "0d:1000-4001/120-3121 0b:4000-6207/120-2327 0f:6200-7960/120-1880 0e:7960-8937/120-1097 "
         "0a:8920-9933/120-1133 0g:9920-12253/120-2453 0c:12240-13739/120-1619 1d:1000-4001/0-3001 "
         "1b:4000-6207/0-2207 1f:6200-7960/0-1760 1e:7960-8937/0-977 1a:8920-9933/0-1013 "
         "1g:9920-12253/0-2333 1c:12240-13739/0-1499 "},
        {9, true,
         "0f:1000-2760/120-1880 0g:2760-5093/120-2453 0d:5080-8081/120-3121 0a:8080-9093/120-1133 "
         "0e:9080-10057/120-1097 0b:10040-12247/120-2327 0c:12240-13739/120-1619 1f:1000-2760/0-1760 "
         "1g:2760-5093/0-2333 1d:5080-8081/0-3001 1a:8080-9093/0-1013 1e:9080-10057/0-977 "
         "1b:10040-12247/0-2207 1c:12240-13739/0-1499 "},
    };
    for (const Case& c : cases) {
        SetUp();
        Entry(STYLE_SHUFFLING);
        // Rounds to the nearest multiple of 40. An object that ends at 1977 is followed by one at
        // 1960, so neighbours can overlap slightly while their lengths stay whole.
        GetViewServices().SnapPositionToTargets = [](ProjektInfo*, int32_t position, double, uint32_t) {
            return (position + 20) / 40 * 40; // 25 frames a second
        };
        std::vector<PlayListEntry*> objects = Movie({1013, 2207, 1499, 3001, 977, 1760, 2333}, MF_VIDEO);
        // 117 lies off the frame grid and is expected to come out as 120. The source end follows
        // with the length unchanged: 120 + 977 = 1097 for e.
        for (PlayListEntry* o : objects)
            o->ple_StartSample = 117, o->ple_EndSample = 117 + o->ple_EndZeit - o->ple_StartZeit;
        // Two of the seeds run with time code as the project's unit, and their moves have to land
        // on the same frame grid.
        if (c.timeCode)
            run.vsw_Project->pi_TimeUnit = TIMEUNIT_SMPTE;
        SeedStyleRandom(c.seed);
        ShuffleObjects(run, style);
        EXPECT_EQ(ArrangementDump(run.vsw_Project), c.spans) << c.seed << ' ' << c.timeCode;
        // The hook is shared beyond this fixture, so it is removed before the arrangement is taken
        // down.
        GetViewServices().SnapPositionToTargets = nullptr;
        TearDown();
    }
    SetUp();
}

} // namespace
