// Transitions laid out at the junctions of a track (cuts, cross-fades,
// passages through black), read back, mixed by the engine, copied and
// spread over a movie, the view's transition mark, and cuts moved onto beats.
#include "VideoTestReader.h"

#include "audio/ShellServices.h"
#include "audio/TempoServices.h"
#include "core/StringTable.h"
#include "core/UsageCounterServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/TitleServices.h"
#include "model/TrackObjects.h"
#include "video/TransitionInfo.h"
#include "video/TransitionServices.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Lays transitions at the cuts between four abutting clips and checks the result in the objects
// themselves: overlap, fade lengths, flags and positions. CTransitionInfo carries a type and a
// length, ApplyToObject writes them into the junction behind an object, and ReadFromObject works
// them out again from that layout. Other tests go through the project-wide operations, the
// engine's mix and the beat markers. Several put their own functions into global service tables
// and must take them out again, or later tests would call them.
constexpr int kTransitionW = 16, kTransitionH = 8;
constexpr int32_t kClip = 100000; // samples: longer than the default transition

class TransitionServicesTest : public ModelFixture {
protected:
    // Four clips in a row on the first track.
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(2);
        // The cuts lie at 100000, 200000 and 300000, and the movie ends at 400000.
        for (int i = 0; i < 4; ++i)
            clips[i] = built->Add(0, i * kClip, (i + 1) * kClip);
        InstallTransitionServices();
    }
    void TearDown() override
    {
        RemoveTransitionServices();
        // Mixed results are dropped while the arrangement they came from still exists.
        ClearMixResultCache();
        built.reset();
        ModelFixture::TearDown();
    }
    // Without a length the transition stays unset, and the length passed to ApplyToObject or the
    // project's default takes its place.
    static CTransitionInfo Built(int32_t type, int32_t length = CTransitionInfo::kUnsetLength)
    {
        CTransitionInfo t;
        t.SetType(type, nullptr);
        t.length = length;
        return t;
    }
    static int32_t Overlap(const PlayListEntry* earlier, const PlayListEntry* later)
    {
        // Positive for a cross-fade, 0 for a plain cut, negative for a gap: an end at 100000 and a
        // start at 99000 give 1000.
        return earlier->ple_EndZeit - later->ple_StartZeit;
    }
    std::unique_ptr<ArrangementBuilder> built;
    PlayListEntry* clips[4]{};
};

TEST_F(TransitionServicesTest, EachBuiltInTypeLaysOutTheJunctionAndReadsBack)
{
    struct Case {
        int32_t type;
        int32_t overlap, fadeOut, fadeIn; // expected at the junction
        // What the layout reads back as, which may differ from what was laid: types 3 and 4 come
        // out like a cross-fade and are read as one. A passage through black adds its two fades,
        // 500 + 500 = 1000.
        int32_t readType, readLength;
    };
    const Case cases[] = {
        {CTransitionInfo::kCut, 0, 0, 0, CTransitionInfo::kCut, 0},
        {CTransitionInfo::kCrossFade, 1000, 1000, 1000, CTransitionInfo::kCrossFade, 1000},
        {CTransitionInfo::kThroughBlack, 0, 500, 500, CTransitionInfo::kThroughBlack, 1000},
        {3, 1000, 1000, 1000, CTransitionInfo::kCrossFade, 1000},
        {4, 1000, 1000, 1000, CTransitionInfo::kCrossFade, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Every case starts from a cross-fade of 400, which the new one replaces.
        CTransitionInfo start = Built(CTransitionInfo::kCrossFade, 400);
        // With -1 for the length, the transition's own 400 counts.
        ASSERT_TRUE(start.ApplyToObject(clips[0], -1));
        ASSERT_EQ(Overlap(clips[0], clips[1]), 400);
        CTransitionInfo t = Built(c.type);
        // The old overlap has to be undone first. For a cut, the later clips move back by the 400
        // they had been pulled forward.
        ASSERT_TRUE(t.ApplyToObject(clips[0], 1000));
        EXPECT_EQ(Overlap(clips[0], clips[1]), c.overlap);
        EXPECT_EQ(clips[0]->ple_EndOffset, c.fadeOut);
        EXPECT_EQ(clips[1]->ple_StartOffset, c.fadeIn);
        // The two flags form a pair across the junction and must agree with the overlap; a passage
        // through black sets neither.
        EXPECT_EQ((clips[0]->ple_Flags & PLE_CROSSFADE_NEXT) != 0, c.overlap > 0);
        EXPECT_EQ((clips[1]->ple_Flags & PLE_CROSSFADE_PREV) != 0, c.overlap > 0);
        // The objects behind keep their places relative to the later one.
        EXPECT_EQ(clips[2]->ple_StartZeit, clips[1]->ple_EndZeit);
        // The overlap comes from moving the later object, not from stretching or trimming it.
        EXPECT_EQ(clips[1]->ple_EndZeit - clips[1]->ple_StartZeit, kClip);
        // The project's length follows the last object: 399000 after an overlap of 1000.
        EXPECT_EQ(built->vip->pi_Size, clips[3]->ple_EndZeit);
        CTransitionInfo read;
        ASSERT_TRUE(read.ReadFromObject(clips[0]));
        EXPECT_EQ(read.type, c.readType);
        EXPECT_EQ(read.GetLength(built->vip), c.readLength);
    }
}

TEST_F(TransitionServicesTest, LengthsFollowTheDefaultsAndTheObjects)
{
    const int32_t second = CTransitionInfo::GetDefaultLength(built->vip);
    EXPECT_EQ(second, built->vip->pi_Periods); // one second is a whole number of frames here
    EXPECT_EQ(CTransitionInfo::GetBuiltInLength(built->vip), second / 2);
    CTransitionInfo unset = Built(CTransitionInfo::kCrossFade);
    // An unset length is resolved against the project when it is asked for.
    EXPECT_EQ(unset.GetLength(built->vip), second);
    // A cross-fade never overlaps more than the shorter object.
    ASSERT_TRUE(unset.ApplyToObject(clips[0], 2 * kClip));
    // 200000 was asked for, but both clips are 100000 long, so the second now starts where the
    // first does.
    EXPECT_EQ(Overlap(clips[0], clips[1]), kClip);
    // Given overlap lengths split a passage through black.
    CTransitionInfo black = Built(CTransitionInfo::kThroughBlack);
    // These two take the place of an even split, which would have made both fades 500.
    black.firstOverlap = 300;
    black.secondOverlap = 700;
    ASSERT_TRUE(black.ApplyToObject(clips[1], 1000));
    EXPECT_EQ(clips[1]->ple_EndOffset, 300);
    EXPECT_EQ(clips[2]->ple_StartOffset, 700);
    EXPECT_EQ(clips[2]->ple_StartZeit, clips[1]->ple_EndZeit);
    // A fade on one side alone still passes through black.
    black.firstOverlap = 0;
    // Zero counts as a given value here, not as unset: the fade-out disappears and the length read
    // back is 0 + 700.
    ASSERT_TRUE(black.ApplyToObject(clips[1], 1000));
    CTransitionInfo read;
    ASSERT_TRUE(read.ReadFromObject(clips[1]));
    EXPECT_EQ(read.type, CTransitionInfo::kThroughBlack);
    EXPECT_EQ(read.length, 700);
}

TEST_F(TransitionServicesTest, FileTypesAndListEntriesBeyondTheBuiltInsAreNotLaidOutHere)
{
    CTransitionInfo t;
    t.Reset();
    EXPECT_EQ(t.type, CTransitionInfo::kNone);
    // The mark for an unset length is the smallest 32-bit number, so it cannot be confused with 0,
    // the length of a cut.
    EXPECT_EQ(t.length, static_cast<int32_t>(0x80000000));
    EXPECT_FALSE(t.ApplyToObject(clips[0], 1000));
    EXPECT_FALSE(Built(CTransitionInfo::kCrossFade).ApplyToObject(nullptr, 1000));
    t.SetType(CTransitionInfo::kAlphaFile, "mask.zqv");
    EXPECT_FALSE(t.ApplyToObject(clips[0], 1000)) << "no editing to make the mask's object";
    // The file decides a type beyond the built-ins: an alpha video is a mask.
    const struct {
        // The type passed in, against the one expected in the last column. A built-in type stands
        // whatever the file is; otherwise the extension .zqv in either case makes it a mask. The
        // name "zqv" has no dot and so no extension.
        int32_t given;
        const char* file;
        int32_t type;
    } types[] = {
        {CTransitionInfo::kNone, "Wipes/Heart.ZQV", CTransitionInfo::kAlphaFile},
        {CTransitionInfo::kPluginFile, "heart.zqv", CTransitionInfo::kAlphaFile},
        {CTransitionInfo::kCrossFade, "heart.zqv", CTransitionInfo::kCrossFade},
        {CTransitionInfo::kNone, "kept.TRP", CTransitionInfo::kNone},
        {CTransitionInfo::kNone, "zqv", CTransitionInfo::kNone},
        {CTransitionInfo::kNone, nullptr, CTransitionInfo::kNone},
    };
    for (const auto& c : types) {
        // One object runs through all the rows, so a type left over from the row before would be
        // noticed.
        t.SetType(c.given, c.file);
        EXPECT_EQ(t.type, c.type) << (c.file ? c.file : "no file") << ' ' << c.given;
    }
    // None of the refused calls moved the junction.
    EXPECT_EQ(clips[1]->ple_StartZeit, kClip);
    EXPECT_TRUE(t.SetFromListIndex(2));
    EXPECT_EQ(t.type, CTransitionInfo::kThroughBlack);
    EXPECT_FALSE(t.SetFromListIndex(3));
    EXPECT_FALSE(t.SetFromListIndex(-1));
}

TEST_F(TransitionServicesTest, TheMenuEntryIsAppliedAfterTheObjectWithTheDefaultLength)
{
    const int32_t changes = built->vip->pi_ChangeCount;
    // There is no later object to overlap with, so the cross-fade entry turns into a fade-out of
    // the default length.
    ApplyTransitionBetweenObjects(built->vip, clips[3], 1, 1); // the last object: a fade to black
    EXPECT_EQ(clips[3]->ple_EndOffset, CTransitionInfo::GetDefaultLength(built->vip));
    ApplyTransitionBetweenObjects(built->vip, clips[1], 1, 1);
    EXPECT_EQ(Overlap(clips[1], clips[2]), CTransitionInfo::GetDefaultLength(built->vip));
    EXPECT_EQ(built->vip->pi_ChangeCount, changes + 2);
    ApplyTransitionBetweenObjects(built->vip, clips[0], 7, 1); // a transition file's entry
    EXPECT_EQ(Overlap(clips[0], clips[1]), 0);
    // An entry that is not applied must not mark the project as changed either.
    EXPECT_EQ(built->vip->pi_ChangeCount, changes + 2);
}

TEST_F(TransitionServicesTest, TheEngineCrossFadesTheLaidOutOverlap)
{
    VideoTestReader reader;
    reader[clips[0]].color = 0x404040;
    reader[clips[1]].color = 0xC0C0C0;
    // Both clips take part in plain alpha mixing, which the grey values below presuppose.
    for (PlayListEntry* o : {clips[0], clips[1]})
        o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
    CTransitionInfo t = Built(CTransitionInfo::kCrossFade);
    ASSERT_TRUE(t.ApplyToObject(clips[0], 2000));
    const int32_t from = clips[1]->ple_StartZeit;
    ASSERT_EQ(from, kClip - 2000);
    const VideoFrameInfo request = RequestOf(kTransitionW, kTransitionH);
    // The overlap runs from 98000 to 100000. A quarter of the way in, 64 + 128 * 500 / 2000 = 96,
    // which is 0x60. The first and last positions, 97000 and 100500, lie outside it and show one
    // clip alone.
    for (const auto& [position, grey] : {std::pair{from - 1000, 0x40},
                                         {from + 500, 0x60},
                                         {from + 1000, 0x80},
                                         {from + 1500, 0xA0},
                                         {kClip + 500, 0xC0}}) {
        IZQVideoFrame* f = GetVideoFrameFromVIP(built->vip, position, &request, 0, nullptr);
        ASSERT_NE(f, nullptr) << position;
        EXPECT_NEAR(PixelAt(f, 3, 3).g, grey, 3) << position;
        // The engine hands over a reference with each frame.
        f->Release();
    }
}

TEST_F(TransitionServicesTest, ATransitionIntoTheFirstObjectFadesInFromBlack)
{
    // Nothing lies before the first object, so even type 3, laid as an overlap elsewhere, becomes
    // a fade-in and the object stays at 0.
    ApplyTransitionInto(clips[0], 3, 800);
    EXPECT_EQ(clips[0]->ple_StartOffset, 800);
    EXPECT_EQ(clips[0]->ple_StartZeit, 0);
    // The flag selects the junction before the object instead of the one behind it. The call must
    // not leave it set, or later reads would answer for the wrong side.
    EXPECT_EQ(clips[0]->ple_TransitionFlags & PLE_TRANSITION_INTO, 0u);
    // Into a later object: the junction with its predecessor.
    ApplyTransitionInto(clips[2], CTransitionInfo::kCrossFade, 600);
    EXPECT_EQ(Overlap(clips[1], clips[2]), 600);
    // The junction into the first object reads as a passage from black.
    clips[0]->ple_TransitionFlags |= PLE_TRANSITION_INTO;
    // With the flag set, the read takes its length from the fade-in alone.
    CTransitionInfo read;
    ASSERT_TRUE(read.ReadFromObject(clips[0]));
    EXPECT_EQ(read.type, CTransitionInfo::kThroughBlack);
    EXPECT_EQ(read.length, 800);
    // The last object has no junction until it fades out.
    EXPECT_FALSE(read.ReadFromObject(clips[3]));
    // A failed read also clears the type left by the successful one before.
    EXPECT_EQ(read.type, CTransitionInfo::kNone);
    EXPECT_FALSE(read.ReadFromObject(nullptr));
}

TEST_F(TransitionServicesTest, TheDiscMakerGetsTheTransitionKindAndLength)
{
    CTransitionInfo t = Built(CTransitionInfo::kCrossFade);
    ASSERT_TRUE(t.ApplyToObject(clips[0], built->vip->pi_Periods / 2));
    int32_t kind = -1;
    // The length goes in as samples and comes out in milliseconds, so half of pi_Periods gives 500
    // at any sample rate.
    EXPECT_EQ(GetObjectTransitionForDisc(built->vip, clips[0], &kind), 500);
    EXPECT_EQ(kind, 2);
    // Set to an impossible value again, to show that the kind is written even when there is no
    // transition.
    kind = -1;
    EXPECT_EQ(GetObjectTransitionForDisc(built->vip, clips[3], &kind), 0); // none behind the last
    EXPECT_EQ(kind, 0);
}

TEST_F(TransitionServicesTest, ATransitionIsCopiedToAllObjectsOrToTheFollowingOnes)
{
    CTransitionInfo t = Built(CTransitionInfo::kCrossFade);
    ASSERT_TRUE(t.ApplyToObject(clips[1], 700));
    // With 1 the copy goes to the junctions behind the source and leaves the one before it alone;
    // with 0 further down it reaches that one too.
    CopyTransitionToAllObjects(built->vip, clips[1], 1);
    EXPECT_EQ(Overlap(clips[0], clips[1]), 0);
    EXPECT_EQ(Overlap(clips[2], clips[3]), 700);
    // The function put into the service table captures nothing, so it can reach only a static
    // variable.
    static bool waiting = false;
    GetShellServices().SetWaitCursor = [](bool on) { waiting = on; };
    CopyTransitionToAllObjects(built->vip, clips[1], 0);
    GetShellServices().SetWaitCursor = nullptr;
    // Whatever the copy switched on must be off again when it returns.
    EXPECT_FALSE(waiting);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Overlap(clips[i], clips[i + 1]), 700) << i;
    // Three overlaps of 700 shorten the movie by 2100, to 397900.
    EXPECT_EQ(built->vip->pi_Size, 4 * kClip - 3 * 700);
}

// While the style wizard is on screen the movie-wide operations touch only
// the junctions of the objects in its run (here the middle two).
TEST_F(TransitionServicesTest, MovieWideTransitionsKeepToTheStyleRunWhileTheWizardIsOpen)
{
    // Static for the capture-free function below, and filled by assignment because the clips are
    // new objects on each run.
    static PlayListEntry* run[2];
    run[0] = clips[1];
    run[1] = clips[2];
    GetTitleServices().IsObjectInStyleScope = [](const PlayListEntry* o) { return o == run[0] || o == run[1]; };
    const int32_t second = CTransitionInfo::GetDefaultLength(built->vip);
    CTransitionInfo t = Built(CTransitionInfo::kCrossFade);
    ASSERT_TRUE(t.ApplyToObject(clips[1], 700));
    // A junction belongs to its earlier object. Clip 0 is out of the run, so the junction behind
    // it stays a cut, while the one between clips 2 and 3 changes although clip 3 is outside.
    CopyTransitionToAllObjects(built->vip, clips[1], 0);
    EXPECT_EQ(Overlap(clips[0], clips[1]), 0);
    EXPECT_EQ(Overlap(clips[2], clips[3]), 700);
    SetAllTransitionLengthsInProject(built->vip, 500);
    EXPECT_EQ(Overlap(clips[1], clips[2]), 500);
    EXPECT_EQ(Overlap(clips[2], clips[3]), 500);
    // Applying to one named object is not limited to the run. This gives the outside junction a
    // length that the next call must leave alone.
    ApplyTransitionBetweenObjects(built->vip, clips[0], 1, 1);
    SetAllTransitionLengthsInProject(built->vip, 300);
    EXPECT_EQ(Overlap(clips[0], clips[1]), second) << "out of the run: kept";
    ApplyTransitionsToAllObjects(built->vip, clips[0]);
    EXPECT_EQ(clips[0]->ple_StartOffset, 0) << "no fade from black into an object out of the run";
    EXPECT_EQ(clips[3]->ple_EndOffset, 0);
    EXPECT_EQ(Overlap(clips[0], clips[1]), second);
    // The table is global, so the limit would otherwise carry over into later tests.
    GetTitleServices().IsObjectInStyleScope = nullptr;
}

TEST_F(TransitionServicesTest, RandomTransitionsFillEveryJunctionInOneUndoStep)
{
    // The fill touches three junctions and both ends of the movie, yet it may add just one
    // snapshot, so that a single undo takes it back.
    const int32_t snapshots = built->vip->pi_UndoPICount;
    ApplyTransitionsToAllObjects(built->vip, clips[0]);
    const int32_t second = CTransitionInfo::GetDefaultLength(built->vip);
    EXPECT_EQ(clips[0]->ple_StartOffset, second); // from black at the start
    EXPECT_EQ(clips[3]->ple_EndOffset, second);   // to black at the end
    for (int i = 0; i < 3; ++i) {
        CTransitionInfo read;
        ASSERT_TRUE(read.ReadFromObject(clips[i]));
        // The choice is random, so either kind is accepted. The length reads the same for both,
        // since a passage through black adds up its halves.
        EXPECT_TRUE(read.type == CTransitionInfo::kCrossFade || read.type == CTransitionInfo::kThroughBlack) << i;
        EXPECT_EQ(read.length, second) << i;
    }
    EXPECT_EQ(built->vip->pi_UndoPICount, snapshots + 1);
}

TEST_F(TransitionServicesTest, TheFocusObjectIsTheFirstWithTheTransitionMark)
{
    EXPECT_EQ(FindTransitionFocusObject(built->vip), nullptr);
    clips[2]->ple_TransitionFlags |= PLE_TRANSITION_MARK;
    // Selected but not marked: the selection alone must not win over the mark on clip 2.
    clips[0]->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(FindTransitionFocusObject(built->vip), clips[2]);
    EXPECT_EQ(clips[2]->ple_TransitionFlags & PLE_TRANSITION_INTO, 0u); // it has a predecessor
    // The selected first object stands for the junction into it.
    clips[0]->ple_TransitionFlags |= PLE_TRANSITION_MARK;
    // Clip 2 still has its mark, so the earlier object is preferred.
    EXPECT_EQ(FindTransitionFocusObject(built->vip), clips[0]);
    // The search itself sets this flag, so a read from the returned object then answers for the
    // junction before it.
    EXPECT_NE(clips[0]->ple_TransitionFlags & PLE_TRANSITION_INTO, 0u);
    // Not in a storyboard, and not without a view.
    GetViewServices().IsStoryboardViewMode = [](ProjektInfo*) { return true; };
    EXPECT_EQ(FindTransitionFocusObject(built->vip), nullptr);
    GetViewServices().IsStoryboardViewMode = nullptr;
    // The builder serves as the project's view and is put back at the end of the test.
    built->vip->pi_View = nullptr;
    EXPECT_EQ(FindTransitionFocusObject(built->vip), nullptr);
    built->vip->pi_View = built.get();
}

TEST_F(TransitionServicesTest, CutsGoBackToTheLastBeatBeforeThem)
{
    // The beats lie at 1500, 99000, 198500 and 2000000, the last one far behind the movie's end.
    for (int32_t beat : {1500, kClip - 1000, 2 * kClip - 1500, 20 * kClip}) {
        MarkerPlacement at;
        at.mp_Position = at.mp_Position2 = beat;
        // One of them is a bar marker, which has to count as a beat as well.
        const int32_t type = beat == 2 * kClip - 1500 ? MARKER_BPM_BAR : MARKER_BEAT;
        ASSERT_NE(NewCursorEntry(built->vip, type, &at, nullptr), nullptr);
    }
    const int32_t changes = built->vip->pi_ChangeCount, snapshots = built->vip->pi_UndoPICount;
    CutsToBeats(built->vip);
    EXPECT_GT(built->vip->pi_ChangeCount, changes);
    // Two cuts move, but they share one undo step.
    EXPECT_EQ(built->vip->pi_UndoPICount, snapshots + 1);
    // The first cut goes back 1000, the second (then at 2 * kClip - 1000)
    // 500 more; the last stays: the beat before it is where its earlier
    // object starts.
    const int32_t cuts[] = {kClip - 1000, 2 * kClip - 1500, 3 * kClip - 1500};
    for (int i = 0; i < 3; ++i) {
        // A cut moves by shortening the earlier object and pulling the rest along: clip 0 ends up
        // 99000 long and clip 1 99500, while clip 2 keeps its 100000 and ends at 298500.
        EXPECT_EQ(clips[i]->ple_EndZeit, cuts[i]) << i;
        EXPECT_EQ(clips[i + 1]->ple_StartZeit, cuts[i]) << i;
    }
    EXPECT_EQ(clips[3]->ple_EndZeit - clips[3]->ple_StartZeit, kClip);
    EXPECT_TRUE(BoxTexts().empty());
}

// Without beat information the tempo wizard opens on the music (its
// file-information form); a tempo found is worked on again, none is not.
TEST_F(TransitionServicesTest, CutsToBeatsWithoutBeatsAsksTheTempoWizard)
{
    // The wave object on the second track is what the wizard is expected to be opened on.
    PlayListEntry* music = built->Add(1, 0, 4 * kClip, MF_WAVEFILE);
    static PlayListEntry* asked = nullptr;
    static int options = -1, startWithBeats = -1;
    static float tempo = 0;
    // Statics outlive a test run, so the values that matter are set again before use.
    asked = nullptr;
    GetTempoServices().OpenBpmWizard = [](PlayListEntry* object, ProjektInfo* arrangement, int start, int bits) {
        asked = object;
        startWithBeats = start;
        options = bits;
        // Stands in for a wizard that found a tempo: it leaves one beat 1000 before the first cut.
        // With a tempo of 0 it leaves none.
        if (tempo != 0) { // the beats the wizard gave the arrangement
            MarkerPlacement at;
            at.mp_Position = at.mp_Position2 = kClip - 1000;
            NewCursorEntry(arrangement, MARKER_BEAT, &at, nullptr);
        }
        return tempo;
    };
    tempo = 0;
    CutsToBeats(built->vip);
    EXPECT_EQ(asked, music);
    EXPECT_EQ(startWithBeats, 0);
    EXPECT_EQ(options, 1);
    EXPECT_EQ(clips[1]->ple_StartZeit, kClip) << "no tempo: nothing to work on";
    // The fruitless search is reported once; the count stays at 1 below because the successful run
    // shows no box.
    EXPECT_EQ(BoxTexts().size(), 1u);
    tempo = 120;
    CutsToBeats(built->vip);
    EXPECT_EQ(clips[1]->ple_StartZeit, kClip - 1000) << "worked on again";
    EXPECT_EQ(BoxTexts().size(), 1u);
    // Cleared so that a further opening of the wizard would be noticed. The marker from the second
    // run is still there, so none is expected.
    asked = nullptr;
    CutsToBeats(built->vip); // it has beats now
    EXPECT_EQ(asked, nullptr);
    GetTempoServices().OpenBpmWizard = nullptr;
}

TEST_F(TransitionServicesTest, CutsToBeatsWithoutBeatsSaysSo)
{
    static int counted = 0;
    counted = 0;
    // Adds 1 for a call in which both the key and the section match, and 0 for any other.
    GetUsageCounterServices().CountUse = [](const char* key, const char* section, uint32_t, int32_t, int32_t) {
        counted += std::string(key) == "Cuts To Beats" && std::string(section) == "MODULES";
    };
    CutsToBeats(built->vip);
    GetUsageCounterServices().CountUse = nullptr;
    EXPECT_EQ(counted, 1) << "a use is counted";
    // The table may have no such text; the box is then expected to show the number as #5124.
    const char* text = FindStringTableText(5124);
    EXPECT_TRUE(ShowedBoxContaining(text ? text : "#5124"));
    // There is neither a beat nor music to find one in, so the cut stays where it was.
    EXPECT_EQ(clips[1]->ple_StartZeit, kClip);
}

} // namespace
