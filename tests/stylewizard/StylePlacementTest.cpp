// Placing style entries: objects chosen for inserts and effects, positioned
// entries, lengths fitted to entries, bar and beat markers, the stretch of
// the run and the search of the transition folders.
#include "ModelFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "core/List.h"
#include "model/Markers.h"
#include "model/SmallRecords.h"
#include "model/TrackOperations.h"
#include "stylewizard/StylePlacement.h"
#include "video/TransitionInfo.h"
#include "titles/TitleSettings.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// Gives each test a two-track arrangement and one empty style in the shared style list. Tests add
// objects through Run or the builder, entries through Entry, and then call the placement functions
// directly.
class StylePlacementTest : public ModelFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, so the arrangement and the styles
        // exist only while it is set up.
        ModelFixture::SetUp();
        arrangement = std::make_unique<ArrangementBuilder>(2);
        p = arrangement->vip;
        // With 1000 periods, positions and lengths read as thousandths of a second: the two-second
        // default in the bar length test is 2000.
        p->pi_Periods = 1000;
        auto s = std::make_unique<VideoStyleListEntry>();
        std::strcpy(s->vsle_Name, "S");
        s->vsle_Intensity = 100;
        s->vsle_IntensityFactor = 1.0;
        // The raw pointer is taken before the move, because the list owns the style afterwards. It
        // stays usable until FreeAllStyles in TearDown.
        style = s.get();
        GetStyleList().push_back(std::move(s));
    }
    void TearDown() override
    {
        FreeAllStyles();
        arrangement.reset();
        ModelFixture::TearDown();
    }
    // Appends an unused entry (availability 1, weight 1.0) to the style. A length or position of
    // -1 sets no bound. The style owns the entry, and the returned pointer survives later calls
    // because the vector holds pointers, not the entries themselves.
    VideoStyleEffectEntry* Entry(int32_t type, int32_t frequency = 1, uint32_t flags = VSEE_ACTIVE,
                                 int32_t minLength = -1, int32_t maxLength = -1)
    {
        auto e = std::make_unique<VideoStyleEffectEntry>();
        e->vsee_Type = type;
        e->vsee_Frequency = frequency;
        e->vsee_Flags = flags;
        e->vsee_MinLength = minLength;
        e->vsee_MaxLength = maxLength;
        e->vsee_MinPos = e->vsee_MaxPos = -1;
        e->vsee_Availability = 1;
        e->vsee_Weight = 1.0;
        style->vsle_Effects.push_back(std::move(e));
        return style->vsle_Effects.back().get();
    }
    // Puts n objects of length 1000 on the first track, starting 10000 apart, so there is a gap of
    // 9000 behind each one. All carry the styled mark.
    std::vector<PlayListEntry*> Run(int n, uint32_t flags = MF_PICTURE)
    {
        std::vector<PlayListEntry*> objects;
        for (int i = 0; i < n; ++i) {
            objects.push_back(arrangement->Add(0, i * 10000, i * 10000 + 1000, flags));
            objects.back()->ple_StyleFlags = STYLE_MARK_STYLED;
        }
        return objects;
    }
    // The helper returns void because ASSERT_NE needs that. A failed assertion leaves only this
    // helper, and the calling test runs on.
    void Marker(ProjektInfo* project, int32_t type, int32_t position)
    {
        MarkerPlacement at;
        at.mp_Position = position;
        ASSERT_NE(NewCursorEntry(project, type, &at, nullptr), nullptr);
    }
    static int32_t Length(const PlayListEntry* o) { return o->ple_EndZeit - o->ple_StartZeit; }

    std::unique_ptr<ArrangementBuilder> arrangement;
    // Borrowed from the arrangement and not freed here; it is invalid once the arrangement is
    // reset.
    ProjektInfo* p = nullptr;
    VideoStyleListEntry* style = nullptr;
};

TEST(StyleTransitionNames, KeywordsIgnoreCaseAndAnyCutIsAPlainCut)
{
    // A null name counts as a cut, and so does any name containing "cut". The other keywords must
    // match as a whole: "crossfade2" falls through to 10, just as a file name does.
    const struct {
        const char* name;
        int32_t keyword;
    } cases[] = {{nullptr, 0},     {"cut", 0},     {"HardCut", 0},   {"CrossFade", 1},
                 {"thrublack", 2}, {"Random", -1}, {"wipe.zqv", 10}, {"crossfade2", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(TransitionKeyword(c.name), c.keyword) << (c.name ? c.name : "null");
}

// A transition entry lays its built-in transition after the object with
// the entry's length; the object grows to twice that length first.
TEST_F(StylePlacementTest, TransitionEntriesLayTheirTransitionAfterTheObject)
{
    // The crossfade of 2000 needs an object of 4000, so the object grows from 3000 to 4000 and the
    // next one starts 2000 before its end, at 2000. The crossfade of 500 already fits in 3000 and
    // only pulls the next start back to 2500. Through black overlaps nothing and fades out over
    // 200 of its 400. A file that cannot be found leaves the same result as a cut.
    const struct {
        const char* name;
        int32_t minLength, objectLength;
        int32_t nextStart, fadeOut, objectLengthAfter;
    } cases[] = {
        {"CrossFade", 500, 3000, 2500, 500, 3000},   {"cut", 500, 3000, 3000, 0, 3000},
        {"thrublack", 400, 3000, 3000, 200, 3000}, // half of it each side
        {"crossfade", 2000, 3000, 2000, 2000, 4000}, {"missing.zqv", 500, 3000, 3000, 0, 3000},
    };
    for (const auto& c : cases) {
        PlayListEntry* a = arrangement->Add(0, 0, c.objectLength, MF_PICTURE);
        PlayListEntry* b = arrangement->Add(0, c.objectLength, c.objectLength + 3000, MF_PICTURE);
        // Each case gets its own entry, since applying one uses it up. Entries of earlier cases
        // stay in the style.
        VideoStyleEffectEntry* e = Entry(STYLE_TRANSITION, 1, VSEE_ACTIVE, c.minLength);
        std::strcpy(e->vsee_Files[0], c.name);
        e->vsee_FileCount = 1;
        EXPECT_EQ(ApplyStyleEntry(p, a, style, e, 0), nullptr) << c.name;
        EXPECT_EQ(a->ple_EndZeit - a->ple_StartZeit, c.objectLengthAfter) << c.name;
        EXPECT_EQ(b->ple_StartZeit, c.nextStart) << c.name;
        EXPECT_EQ(a->ple_EndOffset, c.fadeOut) << c.name;
        // Both objects go, so that the next case starts on an empty track with its own lengths.
        RemovePlayListEntry(arrangement->Track(0), a);
        RemovePlayListEntry(arrangement->Track(0), b);
    }
}

// A title over an object an effect shortens comes back at its place and
// ends with the object.
TEST_F(StylePlacementTest, ATitleOverAShortenedObjectEndsWithIt)
{
    PlayListEntry* a = arrangement->Add(0, 0, 3000, MF_PICTURE);
    (void)arrangement->Add(0, 3000, 6000, MF_PICTURE);
    // The title lies on the second track from 500 to 3000 and ends exactly with the object below
    // it.
    PlayListEntry* title = arrangement->Add(1, 500, 3000, MF_TITLE);
    // Only the maximum is set, so the object is cut from 3000 to 2000. The title keeps its start
    // at 500 and loses the same 1000 at its end.
    VideoStyleEffectEntry* e = Entry(STYLE_COMBI_EFFECT, 1, VSEE_ACTIVE, -1, 2000);
    (void)ApplyStyleEntry(p, a, style, e, APPLY_ENTRY_NO_SUBSTITUTE);
    EXPECT_EQ(a->ple_EndZeit, 2000);
    EXPECT_EQ(title->ple_StartZeit, 500);
    EXPECT_EQ(title->ple_EndZeit, 2000);
}

TEST_F(StylePlacementTest, AnAppliedEntryIsUsedUpByItsFrequency)
{
    // A frequency of 1 drops the availability to 0. A frequency of 2 lifts an availability of 1 to
    // 2 but leaves 3 alone. Each positive frequency takes the weight to 0.0, while -1 changes
    // neither value, so such an entry can be applied again and again.
    const struct {
        int32_t frequency, availability, availabilityAfter;
        double weightAfter;
    } cases[] = {{1, 1, 0, 0.0}, {2, 1, 2, 0.0}, {2, 3, 3, 0.0}, {-1, 1, 1, 1.0}};
    PlayListEntry* a = arrangement->Add(0, 0, 3000, MF_PICTURE);
    (void)arrangement->Add(0, 3000, 6000, MF_PICTURE);
    for (const auto& c : cases) {
        VideoStyleEffectEntry* e = Entry(STYLE_TRANSITION, c.frequency);
        e->vsee_Availability = c.availability;
        // A cut moves nothing, so the same two objects serve all cases.
        std::strcpy(e->vsee_Files[0], "cut");
        e->vsee_FileCount = 1;
        (void)ApplyStyleEntry(p, a, style, e, 0);
        EXPECT_EQ(e->vsee_Availability, c.availabilityAfter) << c.frequency;
        EXPECT_EQ(e->vsee_Weight, c.weightAfter) << c.frequency;
    }
}

TEST_F(StylePlacementTest, InsertsAndEffectsAreMarkedWithinTheIntensityLimit)
{
    // Half of six objects is three, and the frequencies of each kind also add up to 1 + 2 = 3.
    // Inserts have only the four inner objects to go to, because the first and last are barred.
    const auto objects = Run(6);
    Entry(STYLE_INSERT_EFFECT, 1);
    Entry(STYLE_INSERT_EFFECT, 2);
    Entry(STYLE_COMBI_EFFECT, 1);
    Entry(STYLE_COMBI_EFFECT_ALT, 2);
    style->vsle_IntensityFactor = 2.0;
    style->vsle_Intensity = 50; // at most three effects
    // The fixed seed makes the random choice repeatable. The check that the first object carries
    // an effect relies on that choice, so another seed may change its outcome.
    SeedStyleRandom(3);
    PlanInsertAndCombiEffects(p, style, true, false, false);
    int inserts = 0, combis = 0;
    for (PlayListEntry* o : objects) {
        // Comparing with 0 turns the masked bit into 0 or 1; adding the mask itself would count
        // its value instead.
        inserts += (o->ple_StyleFlags & STYLE_MARK_INSERT) != 0;
        combis += (o->ple_StyleFlags & STYLE_MARK_COMBI) != 0;
    }
    EXPECT_EQ(inserts, 3);
    EXPECT_EQ(combis, 3);
    EXPECT_TRUE(objects.front()->ple_StyleFlags & STYLE_MARK_COMBI) << "the first object may take one";
    EXPECT_FALSE(objects.front()->ple_StyleFlags & STYLE_MARK_INSERT);
    EXPECT_FALSE(objects.back()->ple_StyleFlags & STYLE_MARK_INSERT);
}

TEST_F(StylePlacementTest, EffectsAlreadyPlacedCountAgainstTheLimit)
{
    const auto objects = Run(4);
    // Half of four objects allows two effects. This one is already placed, so only one of the
    // three entries below finds room and the count ends at 2.
    objects[1]->ple_StyleFlags |= STYLE_MARK_COMBI;
    Entry(STYLE_COMBI_EFFECT, 1);
    Entry(STYLE_COMBI_EFFECT, 1);
    Entry(STYLE_COMBI_EFFECT, 1);
    style->vsle_Intensity = 50; // two effects, one of them placed
    PlanInsertAndCombiEffects(p, style, false, false, false);
    int combis = 0;
    for (PlayListEntry* o : objects)
        combis += (o->ple_StyleFlags & STYLE_MARK_COMBI) != 0;
    EXPECT_EQ(combis, 2);
    // With the last argument set, the limit of two no longer holds and the two objects still free
    // are marked as well.
    PlanInsertAndCombiEffects(p, style, false, false, true);
    combis = 0;
    for (PlayListEntry* o : objects)
        combis += (o->ple_StyleFlags & STYLE_MARK_COMBI) != 0;
    EXPECT_EQ(combis, 4);
}

TEST_F(StylePlacementTest, PositionedEntryTakesAnObjectInsideItsWindow)
{
    const auto objects = Run(10);
    objects[7]->ple_StyleFlags |= STYLE_MARK_FINISHED;
    VideoStyleEffectEntry* e = Entry(STYLE_COMBI_EFFECT, 1, VSEE_ACTIVE | VSEE_POSITIONED);
    // The bounds are percentages of the free objects, but the numbers they give count along the
    // whole track: 5.4 and 8.1 of nine become 5 and 8, that is objects[4] to objects[7], and the
    // last of these is finished.
    e->vsee_MinPos = 60;
    e->vsee_MaxPos = 90;
    std::set<PlayListEntry*> taken;
    // Forty seeds let the random choice reach the whole window. Comparing sets then checks both
    // directions: nothing outside it was taken, and each allowed object was taken at least once.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The marks of the previous round are cleared so that each seed chooses among the same
        // objects.
        for (PlayListEntry* o : objects)
            o->ple_StyleFlags &= ~(STYLE_MARK_COMBI | STYLE_MARK_POSITIONED);
        SeedStyleRandom(seed);
        AssignPositionedEntries(arrangement->Track(0), style, STYLE_COMBI_EFFECT);
        ASSERT_NE(e->vsee_LinkedObject, nullptr);
        EXPECT_EQ(e->vsee_LinkedObject->ple_StyleFlags & (STYLE_MARK_COMBI | STYLE_MARK_POSITIONED),
                  STYLE_MARK_COMBI | STYLE_MARK_POSITIONED);
        taken.insert(e->vsee_LinkedObject);
    }
    // Nine free objects: numbers 5 (60 % of 9) to 8 (90 % of 9), the
    // finished eighth left out.
    EXPECT_EQ(taken, (std::set<PlayListEntry*>{objects[4], objects[5], objects[6]}));
}

TEST_F(StylePlacementTest, ObjectIsFittedToTheEntryOrASubstituteIsOffered)
{
    const auto objects = Run(1);
    PlayListEntry* o = objects[0];
    VideoStyleEffectEntry* e = Entry(STYLE_COMBI_EFFECT, 1, VSEE_ACTIVE, 3000, 5000);
    VideoStyleEffectEntry* substitute = nullptr;
    // The object is 1000 long and the entry wants 3000 to 5000, so it is stretched to the nearer
    // bound. The next call, with only a maximum of 2000, shortens it from 3000 to 2000.
    EXPECT_NE(FitObjectToEntry(style, e, p, o, true, &substitute), 0);
    EXPECT_EQ(Length(o), 3000) << "too short: the minimum";
    EXPECT_EQ(substitute, nullptr);
    e->vsee_MinLength = -1;
    e->vsee_MaxLength = 2000;
    EXPECT_NE(FitObjectToEntry(style, e, p, o, true, &substitute), 0);
    EXPECT_EQ(Length(o), 2000);

    // From here the length of 2000 is fixed. A maximum of 1000 can then no longer be met by
    // resizing, only by handing out another entry.
    o->ple_StyleFlags |= STYLE_MARK_FITTED;
    e->vsee_MaxLength = 1000;
    EXPECT_EQ(FitObjectToEntry(style, e, p, o, true, &substitute), 0) << "a fitted object keeps its length";
    // Its maximum of 2500 accepts the fixed length of 2000, so it is offered as the substitute and
    // the object is left untouched.
    VideoStyleEffectEntry* other = Entry(STYLE_COMBI_EFFECT, 1, VSEE_ACTIVE, -1, 2500);
    EXPECT_NE(FitObjectToEntry(style, e, p, o, false, &substitute), 0);
    EXPECT_EQ(substitute, other);
    EXPECT_EQ(Length(o), 2000);

    // Weights below 1.0 mark both entries as used. The substitute still fits by length but is not
    // ready, so the call fails.
    e->vsee_Weight = 0.5;
    other->vsee_Weight = 0.5;
    EXPECT_EQ(FitObjectToEntry(style, e, p, o, false, &substitute), 0) << "a used entry needs a ready substitute";

    PlayListEntry* video = arrangement->Add(1, 0, 1000, MF_VIDEO);
    // The video is 1000 long and the minimum is 5000. Instead of being stretched it keeps its
    // length, the call returns 1, and the entry is flagged for a second pass.
    VideoStyleEffectEntry* alternative = Entry(STYLE_COMBI_EFFECT_ALT, 1, VSEE_ACTIVE, 5000, 6000);
    EXPECT_EQ(FitObjectToEntry(style, alternative, p, video, true, &substitute), 1);
    EXPECT_TRUE(alternative->vsee_Flags & VSEE_SECOND_PASS);
    EXPECT_EQ(Length(video), 1000);
}

TEST_F(StylePlacementTest, NearestBeatMarkersAndMarkerCounts)
{
    Marker(p, MARKER_TYPE_BAR, 1000);
    Marker(p, MARKER_TYPE_QUARTER, 1500);
    Marker(p, MARKER_TYPE_BAR, 3000);
    // Added after the bar at 3000 on purpose: the lookups below must go by position and not by
    // order of creation.
    Marker(p, MARKER_TYPE_QUARTER, 2800);
    Marker(p, 1, 2900);
    // An upper bound of -1 leaves the range open. From 1600 the bars lie 600 and 1400 away; once
    // quarters are allowed, the one at 1500 wins with a distance of 100.
    EXPECT_EQ(FindNearestBeatMarker(p, 1600, 0, -1, false), 1000);
    EXPECT_EQ(FindNearestBeatMarker(p, 1600, 0, -1, true), 1500);
    EXPECT_EQ(FindNearestBeatMarker(p, 2000, 0, -1, false), 1000) << "the earlier on a tie";
    // The bar at 3000 and the quarter at 2800 are both 100 away, so the bar wins. The marker of
    // type 1 exactly at 2900 is ignored.
    EXPECT_EQ(FindNearestBeatMarker(p, 2900, 0, -1, true), 3000) << "a quarter only when strictly nearer";
    EXPECT_EQ(FindNearestBeatMarker(p, 1600, 1100, 2900, true), 1500) << "no bar in range: the quarter";
    EXPECT_EQ(FindNearestBeatMarker(p, 1600, 1600, 1600, true), -1);
    EXPECT_EQ(FindNearestBeatMarker(nullptr, 0, 0, -1, true), -1);
    EXPECT_EQ(GetNthMarkerPosition(p, 0, 5000, 2, MARKER_TYPE_QUARTER), 2800);
    // Type -1 counts markers of every type: 1000, 1500, 2800. A window without a match, or one
    // whose end lies before its start, gives -1.
    EXPECT_EQ(GetNthMarkerPosition(p, 0, 5000, 3, -1), 2800);
    EXPECT_EQ(GetNthMarkerPosition(p, 1200, 2850, 1, MARKER_TYPE_BAR), -1);
    EXPECT_EQ(GetNthMarkerPosition(p, 5000, 0, 1, -1), -1);
    // Counts the quarters strictly between the first two bars, here 1500 and 2800. The opening bar
    // adds nothing itself.
    EXPECT_EQ(CountBeatsInFirstBar(p, p), 2);
    Marker(p, MARKER_TYPE_QUARTER, 1000);
    Marker(p, MARKER_TYPE_QUARTER, 3000);
    EXPECT_EQ(CountBeatsInFirstBar(p, p), 2) << "quarters on the bars do not count";
    Marker(p, MARKER_TYPE_QUARTER, 2000);
    EXPECT_EQ(CountBeatsInFirstBar(p, p), 3);
}

TEST_F(StylePlacementTest, BeatMarkersAreRebuiltFromTheBeatList)
{
    Marker(p, MARKER_TYPE_BAR, 5000);
    Marker(p, 1, 100);
    RebuildBeatMarkers(p, "song.wav");
    EXPECT_EQ(GetNthMarkerPosition(p, 0, 9000, 1, MARKER_TYPE_BAR), 5000) << "no beat list: the markers stay";
    // Status 1 becomes a bar and 2 a quarter. Status 8 leaves no marker, which is why no second
    // quarter turns up at 1700.
    const std::pair<uint32_t, uint32_t> beats[] = {{1, 1000}, {2, 1500}, {8, 1700}, {1, 2000}};
    for (const auto& [status, position] : beats) {
        DspMarkerEntry* d = CreateDspMarkerEntry(__FILE__, __LINE__);
        d->dm_Status = status;
        d->dm_Position = position;
        AddTailNode(&p->pi_DspMarkerList, d, &p->pi_DspMarkerCount, 0);
    }
    RebuildBeatMarkers(p, "song.wav");
    EXPECT_EQ(GetNthMarkerPosition(p, 0, 9000, 1, MARKER_TYPE_BAR), 1000);
    EXPECT_EQ(GetNthMarkerPosition(p, 0, 9000, 2, MARKER_TYPE_BAR), 2000);
    EXPECT_EQ(GetNthMarkerPosition(p, 0, 9000, 3, MARKER_TYPE_BAR), -1) << "the old bar is gone";
    EXPECT_EQ(GetNthMarkerPosition(p, 0, 9000, 1, MARKER_TYPE_QUARTER), 1500);
    EXPECT_EQ(GetNthMarkerPosition(p, 0, 9000, 2, MARKER_TYPE_QUARTER), -1);
    EXPECT_EQ(GetNthMarkerPosition(p, 0, 9000, 1, 1), 100) << "other markers stay";
}

TEST_F(StylePlacementTest, AverageBarLengthRunsOverTheMaterialsBars)
{
    const auto objects = Run(1);
    ArrangementBuilder material(1);
    objects[0]->ple_PI = material.vip;
    EXPECT_EQ(GetAverageBarLength(p, objects[0]), 2000) << "no bars: two seconds";
    Marker(material.vip, MARKER_TYPE_BAR, 0);
    EXPECT_EQ(GetAverageBarLength(p, objects[0]), 2000) << "one bar: two seconds";
    Marker(material.vip, MARKER_TYPE_BAR, 400);
    Marker(material.vip, MARKER_TYPE_BAR, 1000);
    Marker(material.vip, MARKER_TYPE_BAR, 1300);
    // The bars are 400, 600 and 300 long. Each new length is averaged with the result so far: 400
    // and 600 give 500, then 500 and 300 give 400. Later bars weigh more, and a plain mean would
    // be 433.
    EXPECT_EQ(GetAverageBarLength(p, objects[0]), ((600 + 400) / 2 + 300) / 2);
    // A factor of 2 halves the 400 to 200, since material played twice as fast has bars half as
    // long.
    GetEffectServices().GetPlayListEntryTimeFactor = [](PlayListEntry*, uint32_t) { return 2.0f; };
    EXPECT_EQ(GetAverageBarLength(p, objects[0]), 200);
    GetEffectServices().GetPlayListEntryTimeFactor = [](PlayListEntry*, uint32_t) { return 0.0f; };
    EXPECT_EQ(GetAverageBarLength(p, objects[0]), 400) << "no speed: the bars as they are";
    // The service table outlives this test, so the hook is taken out again.
    GetEffectServices().GetPlayListEntryTimeFactor = nullptr;
    // Checks the case without material, and also drops the pointer before the local builder goes
    // out of scope ahead of TearDown.
    objects[0]->ple_PI = nullptr;
    EXPECT_EQ(GetAverageBarLength(p, objects[0]), -1);
}

TEST_F(StylePlacementTest, StretchFactorLeavesFittedObjectsOut)
{
    const auto objects = Run(3); // 3000 samples
    EXPECT_DOUBLE_EQ(ComputeStyleStretchFactor(p, 6000), 2.0);
    objects[0]->ple_StyleFlags |= STYLE_MARK_FITTED;
    // The fitted object's 1000 leaves both sides: (6000 - 1000) / 2000 = 2.5.
    EXPECT_DOUBLE_EQ(ComputeStyleStretchFactor(p, 6000), 2.5);
    objects[1]->ple_StyleFlags |= STYLE_MARK_INSERT;
    Entry(STYLE_INSERT_EFFECT, 1, VSEE_ACTIVE, 500);
    // The insert's minimum of 500 comes off the target, while the object's own 1000 stays in the
    // divisor: (6000 - 1000 - 500) / 2000 = 2.25.
    EXPECT_DOUBLE_EQ(ComputeStyleStretchFactor(p, 6000), 2.25);
    objects[1]->ple_StyleFlags |= STYLE_MARK_FITTED;
    objects[2]->ple_StyleFlags |= STYLE_MARK_FITTED;
    // With all objects fitted nothing is left to divide by, and 0.0 is the answer.
    EXPECT_DOUBLE_EQ(ComputeStyleStretchFactor(p, 6000), 0.0);
}

TEST_F(StylePlacementTest, FileInTreeIsFoundDepthFirstWithoutFollowingLinks)
{
    const fs::path root = temp.Path() / "Plugins";
    fs::create_directories(root / "a_first");
    fs::create_directories(root / ".hidden");
    fs::create_directories(temp.Path() / "outside");
    std::ofstream(root / "a_first/Wipe.ZQV") << "x";
    std::ofstream(root / "wipe.zqv") << "x";
    std::ofstream(root / ".hidden/only.zqv") << "x";
    std::ofstream(temp.Path() / "outside/far.zqv") << "x";
    fs::create_directory_symlink(temp.Path() / "outside", root / "b_link");
    std::string found;
    // The subfolder wins over the file lying directly in the root, and the name matches despite
    // its case. The result is the folder that holds the file, not the file's path.
    ASSERT_TRUE(FindFileInTree(root.string(), "wipe.zqv", &found));
    EXPECT_EQ(fs::path(found), root / "a_first");
    // Folders starting with a dot are skipped, and the linked folder is not entered. Empty or null
    // arguments also just give false.
    EXPECT_FALSE(FindFileInTree(root.string(), "only.zqv", &found));
    EXPECT_FALSE(FindFileInTree(root.string(), "far.zqv", &found));
    EXPECT_FALSE(FindFileInTree(root.string(), "none.zqv", &found));
    EXPECT_FALSE(FindFileInTree("", "wipe.zqv", &found));
    EXPECT_FALSE(FindFileInTree(root.string(), nullptr, &found));
    EXPECT_FALSE(FindFileInTree(root.string(), "wipe.zqv", nullptr));

    // Content folders are searched to a fixed depth only.
    fs::path deep = root / "c_deep"; // kTitleTreeDepth levels below the root
    // The loop starts at 1 because c_deep is already the first level; a depth of 3 would give
    // c_deep/d/d.
    for (int i = 1; i < kTitleTreeDepth; ++i)
        deep /= "d";
    // Creates the deepest searched folder together with one level beyond it, so the two files
    // below lie on either side of the limit.
    fs::create_directories(deep / "d");
    std::ofstream(deep / "reached.zqv") << "x";
    std::ofstream(deep / "d/beyond.zqv") << "x";
    EXPECT_TRUE(FindFileInTree(root.string(), "reached.zqv", &found));
    EXPECT_FALSE(FindFileInTree(root.string(), "beyond.zqv", &found));
}

} // namespace
