/*
 * Checks the gap search and the lookup, snapping, pairing and notification queries on small
 * arrangements held in memory. A typical test fills an ArrangementBuilder with objects at chosen
 * sample positions, runs a query on its vip and compares the result with numbers worked out by
 * hand; one snapping test uses a slow reference search instead. Hooks in the view services and
 * listeners registered at SampleBase outlive the arrangement of a test, so a test that sets one
 * takes it out again before it ends.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "model/GapDetector.h"
#include "model/Queries.h"
#include <cstring>
#include "model/ModelServices.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"

namespace {

using QueriesTest = ModelFixture;
using GapTest = ModelFixture;

TEST_F(GapTest, CommonGapsOfHandBuiltArrangements)
{
    // Each inner list of tracks holds the start and end of the objects of one track. A gap counts
    // only where all tracks are empty: in the overlap case track 0 is free at 1000..5000 and track
    // 1 at 3000..7000, which leaves 3000..5000. The hole 1000..2000 of the second case is shorter
    // than the 1920 samples of a frame and is dropped.
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<int32_t, int32_t>>> tracks;
        int32_t start, end;
        std::vector<std::pair<int32_t, int32_t>> gaps;
        // {-1, -1} stands for no gap found.
        std::pair<int32_t, int32_t> longest;
    };
    // One video frame at 48 kHz and 25 fps is 1920 samples.
    const std::vector<Case> cases = {
        {"one gap", {{{0, 1000}, {5000, 6000}}}, 0, 6000, {{1000, 5000}}, {1000, 5000}},
        {"gap below a frame", {{{0, 1000}, {2000, 6000}}}, 0, 6000, {}, {-1, -1}},
        {"overlap of two tracks",
         {{{0, 1000}, {5000, 9000}}, {{0, 3000}, {7000, 9000}}},
         0,
         9000,
         {{3000, 5000}},
         {3000, 5000}},
        {"track without gap", {{{0, 1000}, {5000, 9000}}, {{0, 9000}}}, 0, 9000, {}, {-1, -1}},
        {"equal lengths: later is longest",
         {{{0, 1000}, {4000, 5000}, {8000, 9000}}},
         0,
         9000,
         {{1000, 4000}, {5000, 8000}},
         {5000, 8000}},
        {"empty track is one gap", {{}}, 0, 6000, {{0, 6000}}, {0, 6000}},
        {"leading and trailing", {{{3000, 4000}}}, 0, 9000, {{0, 3000}, {4000, 9000}}, {4000, 9000}},
    };
    for (const Case& c : cases) {
        ArrangementBuilder b(static_cast<int32_t>(c.tracks.size()));
        ASSERT_NE(b.vip, nullptr);
        for (size_t t = 0; t < c.tracks.size(); ++t)
            for (auto [s, e] : c.tracks[t])
                b.Add(static_cast<int32_t>(t), s, e);
        CGapDetector d(b.vip, MF_VIDEO_PICTURE_TITLE_MASK, c.start, c.end);
        const GapSearchResult r = d.FindCommonGaps();
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const Gap& g : d.CommonGaps())
            got.emplace_back(g.start, g.end);
        // Compares the gaps in order, so the detector must list them by ascending start, and the
        // returned count must agree with that list.
        EXPECT_EQ(got, c.gaps) << c.name;
        EXPECT_EQ(r.count, static_cast<int32_t>(c.gaps.size())) << c.name;
        EXPECT_EQ(std::make_pair(r.longestStart, r.longestEnd), c.longest) << c.name;
    }
}

TEST_F(GapTest, AudioDoesNotCountAsContentAndNoViewMeansNoSearch)
{
    ArrangementBuilder b(1);
    b.Add(0, 0, 1000);
    // The audio object fills 1000..5000 completely. The hole is still reported because the search
    // mask names only video, pictures and titles.
    b.Add(0, 1000, 5000, MF_AUDIO_MASK & 0x20);
    b.Add(0, 5000, 6000);
    EXPECT_EQ(FindCommonGapsOf(b.vip, MF_VIDEO_PICTURE_TITLE_MASK, 0, 6000).count, 1);
    // The same arrangement gave one gap just before, so the empty result below comes from the
    // missing view alone.
    b.vip->pi_View = nullptr;
    const GapSearchResult none = FindCommonGapsOf(b.vip, MF_VIDEO_PICTURE_TITLE_MASK, 0, 6000);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.longestStart, -1);
}

TEST_F(QueriesTest, ProjectExtentAndObjectsAtTimes)
{
    ArrangementBuilder b(2);
    EXPECT_EQ(GetProjektEnd(b.vip, false), 0);
    // Without objects the call with true answers with pi_Size. Once objects exist it gives 3000,
    // the end of the last one.
    b.vip->pi_Size = 777;
    EXPECT_EQ(GetProjektEnd(b.vip, true), 777);
    PlayListEntry* v = b.Add(0, 100, 2000, MF_VIDEO);
    PlayListEntry* a = b.Add(1, 50, 3000, MF_WAVEFILE);
    // The earliest start counts over all tracks: 50 on track 1 comes before 100 on track 0.
    EXPECT_EQ(GetFirstObjectStart(b.vip), 50);
    EXPECT_EQ(GetProjektEnd(b.vip, true), 3000);
    // At 2500 only the audio object is left, since the video object ended at 2000. At 150 both are
    // present and the flags decide.
    EXPECT_EQ(FindObjectAtTimeWithFlags(b.vip, 2500, 0xFFFFFFFF), a);
    EXPECT_EQ(FindObjectAtTimeWithFlags(b.vip, 150, MF_VIDEO), v);
    EXPECT_EQ(FindObjectAtTimeWithFlags(b.vip, 150, MF_PICTURE), nullptr);
    EXPECT_EQ(FindObjectAtTimeOnTrack(b.vip, 2000, 0), nullptr); // end is exclusive there
    // Here an end still counts as covered: the video object ends at exactly 2000 and is included,
    // unlike in the lookup on one track above.
    EXPECT_EQ(CountObjectsAt(b.vip, 2000), 2);
    EXPECT_EQ(FindVIPOfObject(a), b.vip);
    EXPECT_EQ(FindTrackOfObject(a), b.Track(1));
    // Only the indices 0 and 1 exist; one past the last and a negative one both give null.
    EXPECT_EQ(GetProjektTrackAt(b.vip, 2), nullptr);
    EXPECT_EQ(GetProjektTrackAt(b.vip, -1), nullptr);
    EXPECT_EQ(FindObjectById(b.vip, a->ple_ID), a);
}

TEST_F(QueriesTest, TheFirstMasterObjectLiesOnTheMasterTrack)
{
    ArrangementBuilder b(1);
    EXPECT_EQ(GetFirstMasterObject(nullptr), nullptr);
    EXPECT_EQ(GetFirstMasterObject(b.vip), nullptr); // a master track without objects
    // An object on an ordinary track must not be taken for a master object, so this one has to be
    // passed over below.
    b.Add(0, 0, 1000, MF_VIDEO);
    SampleInfo* master = FirstEntry<SampleInfo>(&b.vip->pi_MasterTrackList);
    ASSERT_NE(master, nullptr);
    // The entry is put together by hand because Add places objects on the numbered tracks. It
    // takes its own use count on the sample, and both end fields get the same value, since a
    // differing ple_TempEndZeit marks an end that is being dragged.
    PlayListEntry* effects = CreatePlayListEntry(__FILE__, __LINE__);
    effects->ple_SI = b.SampleOf(MF_VIDEO);
    LockSample(effects->ple_SI);
    effects->ple_EndZeit = effects->ple_TempEndZeit = 1000;
    InsertObjectSorted(effects, master, true);
    EXPECT_EQ(GetFirstMasterObject(b.vip), effects);
}

TEST_F(QueriesTest, NearestStartPrefersTheLaterOnEqualDistance)
{
    ArrangementBuilder b(1);
    b.Add(0, 100, 150);
    PlayListEntry* second = b.Add(0, 200, 250);
    b.Add(0, 300, 350);
    // Position 150 is 50 samples from the starts at 100 and at 200, and the later one must win.
    // The end at 150 lies exactly there but plays no part.
    EXPECT_EQ(FindObjectNearestStart(b.Track(0), 150, false, -1), second);
}

TEST_F(QueriesTest, SnapDistances)
{
    ArrangementBuilder b(2);
    // pi_Size is the distance the snap search has to beat, so it is set far above the distances
    // used here.
    b.vip->pi_Size = 100000;
    PlayListEntry* o = b.Add(0, 40, 1000);
    o->ple_HotSpot = 300;
    b.Add(1, 5000, 6000);
    // The result is the signed way from the position to the edge: adding it to the position lands
    // on the edge.
    EXPECT_EQ(GetSnapDistance(b.vip, 5, 0), -5);   // position 0 is nearer than 40
    EXPECT_EQ(GetSnapDistance(b.vip, 330, 0), 10); // the hot spot at 340
    EXPECT_EQ(GetSnapDistance(b.vip, 990, 0), 10);
    EXPECT_EQ(GetSnapDistance(b.vip, 4990, 0), 10);
    EXPECT_EQ(GetSnapDistance(b.vip, 4990, PLE_REDRAW), -4990); // every object excluded: snap to 0
    // An edge at the position itself is not the next one: from 1000 the search goes on to the
    // start at 5000. Both distance functions return positive numbers, and 0 when no edge follows,
    // as at 7000.
    EXPECT_EQ(DistanceToNextObjectEdge(b.vip, 1000), 4000);
    EXPECT_EQ(DistanceToNextObjectEdge(b.vip, 500), 500);
    EXPECT_EQ(DistanceToPrevObjectEdge(b.vip, 5500), 500);
    EXPECT_EQ(DistanceToNextObjectEdge(b.vip, 7000), 0);
}

// An object is passed by only when none of its edges is nearer than the best
// so far: the end or the hot spot alone can make it the nearest.
TEST_F(QueriesTest, SnapDistanceLooksAtEveryEdgeOfAnObject)
{
    ArrangementBuilder b(2);
    b.vip->pi_Size = 100000;
    b.Add(0, 100, 200);
    b.Add(0, 400, 500);
    b.Add(1, 150, 260);
    b.Add(1, 300, 400)->ple_HotSpot = -285;       // the hot spot at 15
    EXPECT_EQ(GetSnapDistance(b.vip, 255, 0), 5); // the end at 260, beside 200 on the track above
    EXPECT_EQ(GetSnapDistance(b.vip, 20, 0), -5); // the hot spot, before position 0 and 100
    // The search of one track must find the same edges. The fourth argument, 60 and then 10, is
    // larger than the distance of 5 found in both calls.
    EXPECT_EQ(GetSnapDistanceOnTrack(b.vip, b.Track(1), 255, 60, 0), 5);
    EXPECT_EQ(GetSnapDistanceOnTrack(b.vip, b.Track(1), 20, 10, 0), -5);
}

// The tracks are searched side by side; the edge found must be the one a
// search of one track after the other keeps: the first strictly nearest, in
// track order, then object order, then start, end and hot spot, with
// position 0 after the first track's objects. Coarse times make ties common.
TEST_F(QueriesTest, SnapDistanceOfTracksSideBySideKeepsTheFirstNearestEdge)
{
    for (int32_t tracks : {1, 3, 8, 11}) {
        ArrangementBuilder b(tracks);
        // Position 0 is at most 3600 away from the times tried, which is below 4000, so the search
        // finds a real edge in each round.
        b.vip->pi_Size = 4000;
        // The seed depends only on the number of tracks, so a failing arrangement comes out the
        // same in the next run.
        uint32_t state = 2024u + static_cast<uint32_t>(tracks);
        auto random = [&](uint32_t n) {
            state = state * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after a short period, so they are shifted
            // out before the remainder is taken.
            return (state >> 8) % n;
        };
        for (int32_t tr = 0; tr < tracks; ++tr)
            for (int32_t start = static_cast<int32_t>(random(4)) * 10; start < 3000;
                 start += 20 + static_cast<int32_t>(random(30)) * 10) {
                // Lengths of 10 to 400 against steps of 20 to 310 let objects of one track
                // overlap, so ends do not ascend along with starts.
                PlayListEntry* o = b.Add(tr, start, start + 10 + static_cast<int32_t>(random(40)) * 10);
                // Hot spots of -40 to 40 can lie before the start of their object, or behind its
                // end when the object is short.
                o->ple_HotSpot = (static_cast<int32_t>(random(9)) - 4) * 10;
                if (random(5) == 0)
                    o->ple_Flags |= PLE_SELECTED;
                if (random(6) == 0)
                    o->ple_TempEndZeit = o->ple_EndZeit + 10; // its end is being dragged
            }
        // Edges lie on multiples of 10, so each second time falls halfway between two possible
        // edges: at 25 the edges 20 and 30 are equally near.
        for (int32_t t = 0; t <= 3600; t += 5) {
            for (uint32_t exclusion : {0u, static_cast<uint32_t>(PLE_SELECTED)}) {
                int64_t best = b.vip->pi_Size;
                // The strict comparison keeps the earlier of two equal distances. At time 25, an
                // edge at 20 seen first gives -5, and a later one at 30 no longer replaces it.
                auto consider = [&](int64_t d) {
                    if (std::llabs(d) < std::llabs(best))
                        best = d;
                };
                for (int32_t tr = 0; tr < tracks; ++tr) {
                    for (PlayListEntry* o : ListWalk<PlayListEntry>(&b.Track(tr)->si_PlayListEntryList)) {
                        if (o->ple_Flags & exclusion)
                            continue;
                        consider(o->ple_StartZeit - t);
                        if (o->ple_EndZeit == o->ple_TempEndZeit)
                            consider(o->ple_EndZeit - t);
                        consider(o->ple_StartZeit + o->ple_HotSpot - t);
                    }
                    if (tr == 0)
                        consider(-t);
                }
                // Stops at the first difference; the message holds what is needed to build that
                // arrangement again.
                ASSERT_EQ(GetSnapDistance(b.vip, t, exclusion), best)
                    << tracks << " tracks, at " << t << ", exclusion " << exclusion;
            }
        }
    }
    // Position 0 against an edge as far on the other side: the first
    // track's edge wins, the second's loses.
    ArrangementBuilder b(2);
    b.vip->pi_Size = 4000;
    b.Add(0, 1000, 2000);
    b.Add(1, 40, 100);
    EXPECT_EQ(GetSnapDistance(b.vip, 20, 0), -20);
    // The start at 40 now also exists on track 0, whose objects are looked at before position 0,
    // so +20 replaces -20.
    b.Add(0, 40, 60);
    EXPECT_EQ(GetSnapDistance(b.vip, 20, 0), 20);
}

TEST_F(QueriesTest, PartnersOnTheTrackBelow)
{
    // partner tells whether the audio object must be found. The group defaults to 7, the group of
    // the video object, so only the case with group 0 tests strangers.
    struct Case {
        int32_t start, end;
        uint32_t flags;
        bool partner;
        int32_t group = 7;
    };
    // The video object lies at 1000..5000; candidates of the track below.
    const Case cases[] = {
        {1010, 4990, PARTNER_SAME_GROUP, true},  // edges within 10 samples
        {1011, 5011, PARTNER_SAME_GROUP, false}, // 11 samples: needs the overlap rule
        {1011, 5011, PARTNER_OVERLAP, true},     // overlap more than half of its length
        {4000, 9000, PARTNER_OVERLAP, true},     // same group: any overlap
        {4000, 9000, PARTNER_OVERLAP, false, 0}, // other group: overlap 1000 of 5000
        {3000, 4000, PARTNER_POSITION, false},   // no position given
    };
    for (const Case& c : cases) {
        ArrangementBuilder b(2);
        PlayListEntry* v = b.Add(0, 1000, 5000, MF_VIDEO, 7);
        PlayListEntry* a = b.Add(1, c.start, c.end, MF_WAVEFILE, c.group);
        EXPECT_EQ(FindObjectOnNextTrack(v, b.Track(0), c.flags, -1) == a, c.partner) << c.start << " " << c.flags;
        // The way back is checked only for matches that do not rest on overlap, which leaves the
        // first case.
        if (c.partner && c.flags != PARTNER_OVERLAP) {
            EXPECT_EQ(FindObjectOnPrevTrack(a, b.Track(1), c.flags, -1), v);
        }
    }
    ArrangementBuilder b(2);
    PlayListEntry* v = b.Add(0, 1000, 5000, MF_VIDEO);
    PlayListEntry* a = b.Add(1, 3000, 4000, MF_WAVEFILE);
    // Position 3500 lies inside 3000..4000, so the object is found although neither object was
    // given a group.
    EXPECT_EQ(FindObjectOnNextTrack(v, b.Track(0), PARTNER_POSITION, 3500), a);
    EXPECT_EQ(FindObjectOnNextTrack(v, b.Track(0), PARTNER_SAME_GROUP, -1), nullptr); // no group
    EXPECT_EQ(FindObjectOnNextTrack(a, b.Track(1), PARTNER_VISUAL, -1), nullptr);     // a is no visual object
}

} // namespace

namespace {

// The hook below captures nothing, so it needs a variable outside the test to report to. -1 means
// the cursor was not moved.
int32_t g_cursor = -1;

TEST_F(GapTest, GoToGapMovesThePlayCursor)
{
    ArrangementBuilder b(1);
    b.Add(0, 0, 1000);
    b.Add(0, 5000, 6000);
    b.Add(0, 9000, 10000);
    GetViewServices().SetPlayCursorPos = [](ProjektInfo*, int32_t position, int32_t margin, uint32_t flags) {
        EXPECT_EQ(margin, 10);
        EXPECT_EQ(flags, 0x800u);
        g_cursor = position;
    };
    // The gaps are 1000..5000 and 6000..9000, and the cursor goes to the start of a gap. From
    // 1000, already the start of the first, going forward must reach 6000.
    CGapDetector d(b.vip, MF_VIDEO_PICTURE_TITLE_MASK, -1, -1);
    g_cursor = -1;
    d.GoToGap(0, true);
    EXPECT_EQ(g_cursor, 1000);
    d.GoToGap(5500, false);
    EXPECT_EQ(g_cursor, 1000);
    d.GoToGap(1000, true);
    EXPECT_EQ(g_cursor, 6000);
    // Clears the 6000 of the last jump, so that a call of the hook would show.
    g_cursor = -1;
    d.GoToGap(7000, true); // inside the last gap: nowhere to go
    EXPECT_EQ(g_cursor, -1);
    GetViewServices().SetPlayCursorPos = nullptr;
}

TEST_F(QueriesTest, ObjectEventsReachListenersWithTheArrangement)
{
    // Keeps the last changed object with its arrangement and counts removals that name an object.
    struct Listener : IObjectListener {
        ProjektInfo* project = nullptr;
        PlayListEntry* object = nullptr;
        int removed = 0;
        void ObjectChanged(ProjektInfo* p, PlayListEntry* o) override
        {
            project = p;
            object = o;
        }
        void ObjectRemoved(ProjektInfo*, PlayListEntry* o) override { removed += o != nullptr; }
    } listener;
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 100);
    // Registered after Add, so events from building the arrangement cannot reach the listener.
    SampleBase->sb_ListenerAccu->AddObjectListener(&listener);
    NotifyObjectEvent(nullptr, o, ObjectEvent::Changed); // the registry looks the arrangement up
    EXPECT_EQ(listener.object, o);
    EXPECT_EQ(listener.project, b.vip);
    // The entry leaves the track's list before it is deleted; otherwise the list would keep a
    // pointer to freed memory.
    RemoveNode(o, &b.Track(0)->si_PlayListEntryCount, 0);
    DeletePlayListEntry(o);
    EXPECT_EQ(listener.removed, 1);
    // The listener lives on the stack, so the registry must let go of it before the test returns.
    SampleBase->sb_ListenerAccu->RemoveObjectListener(&listener);
}

} // namespace

namespace {

TEST_F(QueriesTest, OverlayPictureBelowAnObject)
{
    ArrangementBuilder b(4);
    PlayListEntry* video = b.Add(0, 1000, 5000, MF_VIDEO);
    PlayListEntry* plain = b.Add(1, 1000, 2000, MF_PICTURE); // no overlay kind
    PlayListEntry* half = b.Add(2, 4000, 6000, MF_PICTURE);  // half inside: not more than half
    PlayListEntry* most = b.Add(3, 2000, 5500, MF_PICTURE);  // 3000 of 3500 inside
    half->ple_VideoFXFlags[0] = 0x800;
    most->ple_VideoFXFlags[0] = 0x20000000;
    (void)plain;
    // The plain picture lies nearest and wholly inside, but without an overlay flag it is no
    // candidate. The search has to go on past it and the half-covered picture to the third track
    // below.
    EXPECT_EQ(FindOverlayPictureForObject(video, b.Track(0)), most);
    plain->ple_VideoFXFlags[0] = 0x1000; // wholly inside wins at once
    EXPECT_EQ(FindOverlayPictureForObject(video, b.Track(0)), plain);
}

TEST_F(QueriesTest, AudioCompanionsShareTheSourceFile)
{
    ArrangementBuilder b(3);
    ArrangementBuilder sources(1, false);
    std::strcpy(sources.vip->pi_SourceFileName, "/media/clip.avi");
    PlayListEntry* video = b.Add(0, 0, 1000, MF_VIDEO, 4);
    PlayListEntry* partner = b.Add(1, 0, 1000, MF_WAVEFILE, 4);
    PlayListEntry* second = b.Add(2, 100, 900, MF_WAVEFILE, 4);
    PlayListEntry* stranger = b.Add(2, 950, 1200, MF_WAVEFILE, 5);
    // All three audio objects get the same source, so only the group can tell the stranger apart.
    for (PlayListEntry* o : {partner, second, stranger})
        o->ple_PI = sources.vip;
    PlayListEntry** found = nullptr;
    // The partner comes first in the array, which the caller owns and releases with delete[].
    ASSERT_EQ(CollectAudioCompanions(b.vip, video, partner, &found), 2);
    EXPECT_EQ(found[0], partner);
    EXPECT_EQ(found[1], second);
    delete[] found;
    EXPECT_EQ(CollectAudioCompanions(b.vip, video, stranger, nullptr), 0); // another group
}

} // namespace
