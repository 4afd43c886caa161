// Markers (order, start/end rules, position markers, nudging, colours),
// named ranges and the video standards table.
#include "ArrangementBuilder.h"
#include "KeptServiceTables.h"
#include "EditTestSupport.h"
#include "ModelFixture.h"

#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/Ranges.h"
#include "model/Undo.h"
#include "model/VideoStandards.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "core/SettingsServices.h"
#include "audio/TempoServices.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The marker tests and, through the alias RangesTest, the range tests run on this fixture. Most of
// them set up an arrangement, place markers with NewCursorEntry and then move them. Where a result
// depends on the view, the engine or the skin, the test puts its own function into the matching
// service table first. Colours are cached by the model, so those tests also reset the cache around
// such a change.
class MarkersTest : public ModelFixture {
protected:
    ModelCallTablesScope callTables;
};

// The names come in list order and are copied, so a result stays valid after the markers are
// deleted.
std::vector<std::string> Names(ProjektInfo* p)
{
    std::vector<std::string> names;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        names.push_back(m->mle_Name);
    return names;
}

// The next marker of a type passes over markers of other types; there is
// none after the last one of it.
TEST_F(MarkersTest, TheNextMarkerOfATypeSkipsTheOthers)
{
    ArrangementBuilder b(1);
    MarkerPlacement at[] = {At(100, "a"), At(200, "b"), At(300, "c"), At(400, "d")};
    const int32_t types[] = {MARKER_SCENE, MARKER_GENERAL, MARKER_SCENE, MARKER_GENERAL};
    MarkerListEntry* made[4] = {};
    for (int i = 0; i < 4; ++i)
        made[i] = NewCursorEntry(b.vip, types[i], &at[i], nullptr);
    // The search begins behind the given marker, which is why the scene at 100 yields the one at
    // 300 and not itself.
    EXPECT_EQ(FindNextCursorEntryOfType(made[0], MARKER_SCENE), made[2]);
    EXPECT_EQ(FindNextCursorEntryOfType(made[0], MARKER_GENERAL), made[1]);
    EXPECT_EQ(FindNextCursorEntryOfType(made[2], MARKER_SCENE), nullptr);
    EXPECT_EQ(FindNextCursorEntryOfType(nullptr, MARKER_SCENE), nullptr);
}

TEST_F(MarkersTest, NewMarkersAreSortedAndNamed)
{
    ArrangementBuilder b(1);
    // Two of the markers share position 500, and the one at 100 is created between them, so
    // neither creation order nor position alone explains the resulting list.
    MarkerPlacement p1 = At(500, "first"), p2 = At(100, "early"), p3 = At(500, "second");
    NewCursorEntry(b.vip, MARKER_GENERAL, &p1, nullptr);
    NewCursorEntry(b.vip, MARKER_GENERAL, &p2, nullptr);
    NewCursorEntry(b.vip, MARKER_GENERAL, &p3, nullptr);
    EXPECT_EQ(Names(b.vip), (std::vector<std::string>{"early", "second", "first"}))
        << "a marker at a used position goes in front";
    MarkerPlacement named = At(0, "ignored");
    MarkerListEntry* start = NewCursorEntry(b.vip, MARKER_START, &named, nullptr);
    EXPECT_STREQ(start->mle_Name, "S") << "types with a short name always use it";
    EXPECT_EQ(b.vip->pi_CurrentCursor, start);
    // The name has 40 characters and is cut to 29. This type has no short name, so the given text
    // is used.
    MarkerPlacement longName = At(900, "0123456789012345678901234567890123456789");
    EXPECT_STREQ(NewCursorEntry(b.vip, MARKER_SCRIPT + 2, &longName, nullptr)->mle_Name,
                 "01234567890123456789012345678");

    ProjektInfo odd{};
    // This kind is not accepted: no marker is made, and a message box naming the function appears.
    odd.pi_Kind = 3;
    EXPECT_EQ(NewCursorEntry(&odd, MARKER_GENERAL, &p1, nullptr), nullptr);
    EXPECT_TRUE(ShowedBoxContaining("NewCursorEntry"));

    EXPECT_STREQ(GetCursorTypeName(19), "(unknown)");
    EXPECT_STREQ(GetCursorTypeName(42), "(unknown)");
    EXPECT_STREQ(GetCursorTypeName(MARKER_BPM_QUARTER), "BPM QUARTER");
    EXPECT_STREQ(GetCursorTypeShortName(MARKER_COMM_MID), "CM");
    EXPECT_EQ(FindAdjacentMarkerPosition(b.vip, 500, -1, MARKER_ANY, -1), 0);
    // The only marker behind 500 is the one at 900, and that is of another type, so the answer is
    // -1.
    EXPECT_EQ(FindAdjacentMarkerPosition(b.vip, 500, 1, MARKER_GENERAL, -1), -1);
    // The nearest markers before 700 are at 500, hence 200.
    EXPECT_EQ(DistanceToPrevMarker(b.vip, 700, 0), 200);

    // Both ends of the range count, as the markers at 100 and 500 are candidates. The text may
    // stand anywhere in the name: "second" and "first" contain an s and go, "early" does not and
    // stays. The start marker at 0 lies outside.
    DeleteCursorEntriesInRange(b.vip, 100, 500, "s", false);
    EXPECT_EQ(Names(b.vip), (std::vector<std::string>{"S", "early", "01234567890123456789012345678"}));
}

TEST_F(MarkersTest, StartAndEndNeverCross)
{
    ArrangementBuilder b(1);
    // The size is the bound that the moves below are held to, so it is set before any marker
    // moves.
    b.vip->pi_Size = 10000;
    MarkerPlacement s = At(2000), e = At(5000);
    MarkerListEntry* start = NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
    MarkerListEntry* end = NewCursorEntry(b.vip, MARKER_END, &e, nullptr);

    MoveCursorEntry(b.vip, end, 1000, -1, MCE_NO_PIN_CHECK, nullptr);
    EXPECT_EQ(start->mle_StartSample, 0) << "the end moved before the start: the start goes to 0";
    EXPECT_EQ(end->mle_StartSample, 1000);
    MoveCursorEntry(b.vip, start, 3000, -1, 0, nullptr);
    EXPECT_EQ(end->mle_StartSample, 10000) << "the start moved behind the end: the end goes to pi_Size";
    // The stored range follows the markers, including the end that was pushed along and not moved
    // by the caller.
    EXPECT_EQ(b.vip->RangeInfo.ri_Left, 3000);
    EXPECT_EQ(b.vip->RangeInfo.ri_Right, 10000);

    MoveCursorEntry(b.vip, start, 50000, -1, 0, nullptr);
    EXPECT_LE(start->mle_StartSample, 10000) << "never beyond pi_Size unless the project may grow";
    // With MCE_MAY_EXTEND the target is not cut to the old size of 10000. The project grows to
    // 20000 to hold the marker.
    MoveCursorEntry(b.vip, end, 20000, -1, MCE_MAY_EXTEND | MCE_NO_PIN_CHECK, nullptr);
    EXPECT_EQ(b.vip->pi_Size, 20000);

    // With the tempo finder open the two swap instead.
    GetTempoServices().IsTempoFinderOpen = [] { return true; };
    SetStartEndMarkers(b.vip, 100, 200);
    // The end goes from 200 to 50, in front of the start at 100. Instead of sending the start to
    // 0, the two trade roles: 50 becomes the start and the old start at 100 becomes the end.
    MoveCursorEntry(b.vip, end, 50, -1, MCE_NO_PIN_CHECK, nullptr);
    EXPECT_EQ(start->mle_StartSample, 50);
    EXPECT_EQ(end->mle_StartSample, 100);
}

// The engine stops first and publishes the cursor where it was; then the
// cursor moves.
TEST_F(MarkersTest, LocatingThePlayCursorStopsPlaybackBeforeTheCursorMoves)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 10000;
    MarkerPlacement s = At(2000);
    MarkerListEntry* start = NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
    // The first published position is the range's left edge, so it is set to match the marker.
    b.vip->RangeInfo.ri_Left = 2000;
    // The vector is static so that the lambda can use it without a capture. It outlives the test
    // body and is therefore cleared before use.
    static std::vector<int32_t> published;
    published.clear();
    GetTransportServices().BroadcastPlayPosition = [](ProjektInfo*, int32_t position, bool) {
        published.push_back(position);
    };
    LocatePlayCursor(b.vip, 4000);
    // The old position comes first, from the stop, and the new one after it. The reverse order
    // would mean that the cursor moved while the engine still ran.
    EXPECT_EQ(published, (std::vector<int32_t>{2000, 4000}));
    EXPECT_EQ(start->mle_StartSample, 4000);
}

// Lets the hook, a lambda without captures, reach the vector of the running test. It points at a
// local variable and is valid only between the assignment and the reset inside that test.
std::vector<int32_t>* g_stops = nullptr;

TEST_F(MarkersTest, SetStartEndMarkersMovesTheEndFirstWhenTheBlockMovesRight)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 100000;
    MarkerPlacement s = At(0), e = At(5000);
    NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
    NewCursorEntry(b.vip, MARKER_END, &e, nullptr);
    // While playing, every move of the start or end marker asks playback to
    // stop at the new position: that records the order of the moves.
    std::vector<int32_t> stops;
    g_stops = &stops;
    KeptServiceTables keptTables;
    GetAudioEngineServices().IsPlaying = [] { return true; };
    GetAudioEngineServices().RequestStopIfPlaying = [](ProjektInfo*, int32_t position, bool) {
        g_stops->push_back(position);
    };
    // The block goes from 0 to 5000 over to 10000 to 20000. Moving the start first would carry it
    // past the end still at 5000 and set off the rule against crossing, so the end leads.
    EXPECT_EQ(SetStartEndMarkers(b.vip, 10000, 20000), 1);
    EXPECT_EQ(stops, (std::vector<int32_t>{20000, 10000}));
    stops.clear();
    // The new start at 2000 lies before the old end at 20000, so the start can move first without
    // crossing.
    EXPECT_EQ(SetStartEndMarkers(b.vip, 2000, 30000), 1);
    EXPECT_EQ(stops, (std::vector<int32_t>{2000, 30000}));
    // The hook stays installed but has no vector from here on. The calls that follow must not move
    // a marker, because the hook would write through the null pointer.
    g_stops = nullptr;
    EXPECT_EQ(GetStartMarkerPosition(b.vip), 2000);
    EXPECT_EQ(GetEndMarkerPosition(b.vip), 30000);
    // An empty block is refused with 0 and moves nothing.
    EXPECT_EQ(SetStartEndMarkers(b.vip, 300, 300), 0);
}

TEST_F(MarkersTest, GroupedStartAndEndMoveTogetherInTheBarDisplay)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 100000;
    // Time unit 6 is the bar display, the condition under which grouped markers move as one.
    b.vip->pi_TimeUnit = 6;
    MarkerPlacement s = At(1000), e = At(3000);
    MarkerListEntry* start = NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
    MarkerListEntry* end = NewCursorEntry(b.vip, MARKER_END, &e, nullptr);
    // Both markers receive the same nonzero group number, which is what ties their moves together.
    EnsureCursorEntryGroup(start, end);
    EXPECT_NE(start->mle_Group, 0);
    EXPECT_EQ(start->mle_Group, end->mle_Group);
    // The start moves by 4000, and the end takes the same distance from 3000 to 7000. The length
    // of 2000 is kept, also on the way back, where both move by -3000.
    MoveCursorEntry(b.vip, start, 5000, -1, MCE_NO_PIN_CHECK, nullptr);
    EXPECT_EQ(start->mle_StartSample, 5000);
    EXPECT_EQ(end->mle_StartSample, 7000);
    MoveCursorEntry(b.vip, start, 2000, -1, MCE_NO_PIN_CHECK, nullptr);
    EXPECT_EQ(end->mle_StartSample, 4000);
    // Without the bar display each moves alone.
    b.vip->pi_TimeUnit = 1;
    // Nothing here asks for the group to be dissolved. The changed time unit alone leaves the end
    // at 4000.
    MoveCursorEntry(b.vip, start, 2500, -1, MCE_NO_PIN_CHECK, nullptr);
    EXPECT_EQ(end->mle_StartSample, 4000);
}

TEST_F(MarkersTest, AnEndMarkerAtTheProjectEndIsPinned)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 100000;
    // The last object ends at 48000 while pi_Size is 100000. The bound that pins the marker is the
    // end of the objects, not the size of the project.
    b.Add(0, 0, 48000);
    MarkerPlacement s = At(0), e = At(1000);
    MarkerListEntry* start = NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
    MarkerListEntry* end = NewCursorEntry(b.vip, MARKER_END, &e, nullptr);
    // The flags are 0 here, as MCE_NO_PIN_CHECK would leave out the very check under test. At the
    // bound the marker is flagged and belongs to no group, so it does not travel with the start.
    MoveCursorEntry(b.vip, end, 48000, -1, 0, nullptr);
    EXPECT_TRUE(end->mle_Flags & MLE_AT_PROJECT_BOUND);
    EXPECT_EQ(end->mle_Group, 0);
    MoveCursorEntry(b.vip, end, 30000, -1, 0, nullptr);
    EXPECT_FALSE(end->mle_Flags & MLE_AT_PROJECT_BOUND);
    EXPECT_NE(end->mle_Group, 0) << "away from the end it is grouped with the start";
    EXPECT_EQ(end->mle_Group, start->mle_Group);
}

TEST_F(MarkersTest, PositionMarkersSpreadOverTheBlock)
{
    ArrangementBuilder b(1);
    // The block is 1000 long, so the markers land at 0, 1000, 2000, 3000 and 4000. A sixth at 5000
    // would need room up to 6000, beyond the size of 5500.
    b.vip->pi_Size = 5500;
    MarkerPlacement s = At(0), e = At(1000);
    NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
    NewCursorEntry(b.vip, MARKER_END, &e, nullptr);
    // All ten markers exist beforehand. This shows that spreading moves the first five and also
    // removes those that no longer fit.
    for (int n = 1; n <= 10; ++n)
        SetPositionMarker(b.vip, n, false);
    // Setting the markers may have left snapshots behind. They are dropped and the count is noted,
    // so that the whole spread can be seen to make exactly one.
    DeleteAllUndoProjekte(b.vip);
    const int32_t snapshots = b.vip->pi_UndoPICount;
    SpreadPositionMarkers(b.vip);
    for (int n = 1; n <= 10; ++n) {
        // Numbered position markers are found by their number written as text, without leading
        // zeros.
        MarkerListEntry* m = FindCursorEntry(b.vip, MARKER_POSITION, std::to_string(n).c_str());
        if (n <= 5) {
            ASSERT_NE(m, nullptr) << n;
            EXPECT_EQ(m->mle_StartSample, (n - 1) * 1000);
        } else {
            EXPECT_EQ(m, nullptr) << n;
        }
    }
    EXPECT_EQ(b.vip->pi_UndoPICount, snapshots + 1);
    DeleteNumberedPositionMarkers(b.vip);
    EXPECT_EQ(FindCursorEntry(b.vip, MARKER_POSITION, nullptr), nullptr);
    // Nothing to delete: no change, no snapshot.
    const int32_t after = b.vip->pi_UndoPICount;
    DeleteNumberedPositionMarkers(b.vip);
    EXPECT_EQ(b.vip->pi_UndoPICount, after);
}

TEST_F(MarkersTest, SettingANumberedPositionMarkerAgainMovesIt)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 5500;
    for (int32_t at : {1000, 3000}) {
        // SetPositionMarker takes no position. It places the marker at the left edge of the range,
        // so the edge is set before the call.
        b.vip->RangeInfo.ri_Left = at;
        SetPositionMarker(b.vip, 3, false);
        MarkerListEntry* m = FindCursorEntry(b.vip, MARKER_POSITION, "3");
        ASSERT_NE(m, nullptr);
        // Markers are sorted by position, so an old marker left at 1000 would come before a new
        // one at 3000. Finding the marker at 3000 therefore speaks for a move and not a second
        // entry.
        EXPECT_EQ(m->mle_StartSample, at);
    }
}

// The play cursor at the start of a long movie, snapping on or off.
MarkerListEntry* PlayCursorOfALongMovie(ArrangementBuilder& b, bool snapping)
{
    // The size is far larger than the positions used by the callers, so the bound at the project
    // end does not influence the steps they measure.
    b.vip->pi_Size = 10000000;
    b.vip->pi_RasterOn = snapping ? 1 : 0;
    MarkerPlacement s = At(0);
    return NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
}

TEST_F(MarkersTest, ShiftArrowAcceleratesAndReleasingShiftResets)
{
    ArrangementBuilder b(1);
    MarkerListEntry* start = PlayCursorOfALongMovie(b, false);
    // The hook fixes the ruler steps, so the expected positions do not depend on a zoom level.
    // Kind 4 gives 10000 and the other kinds give 50000, the label step that the last accelerated
    // press reaches.
    GetViewServices().GetRulerStep = [](ProjektInfo*, int kind) { return kind == 4 ? 10000.0 : 50000.0; };
    // These are the Windows virtual key codes: 0x25 is left, 0x26 is up and 0x27 is right.
    const UINT right = 0x27;
    NudgePlayCursor(b.vip, right, 1, NUDGE_SHIFT, -1, nullptr); // one frame: 1920 samples
    EXPECT_EQ(start->mle_StartSample, 1920);
    // Writing the field puts the marker back without a key press, so the sum of repeats collected
    // so far is kept.
    start->mle_StartSample = 0;
    NudgePlayCursor(b.vip, right, 1, NUDGE_SHIFT | NUDGE_REPEAT, -1, nullptr); // sum 2: 5 x 100
    EXPECT_EQ(start->mle_StartSample, 500);
    // The cursor stands at 500, and 500 + 600 = 1100 is not a multiple of 600, so it lands on
    // 1200.
    NudgePlayCursor(b.vip, right, 1, NUDGE_SHIFT | NUDGE_REPEAT, -1, nullptr); // sum 3: 6 x 100
    EXPECT_EQ(start->mle_StartSample, 1200) << "one step on the grid of the step";
    // The 50 repeats bring the sum to 53. From 1200 the step of 50000 would lead to 51200, which
    // the grid turns into 50000.
    NudgePlayCursor(b.vip, right, 50, NUDGE_SHIFT | NUDGE_REPEAT, -1, nullptr); // beyond 47: label step
    EXPECT_EQ(start->mle_StartSample, 50000);
    NudgePlayCursor(b.vip, 0x25, 1, 0, -1, nullptr); // no Shift: the plain step (1 without snapping)
    EXPECT_EQ(start->mle_StartSample, 49999);
    NudgePlayCursor(b.vip, 0x26, 1, NUDGE_SHIFT, -1, nullptr); // other keys do nothing
    EXPECT_EQ(start->mle_StartSample, 49999);
}

// Zoomed out, an arrow's step is shorter than the snapping distance and an
// object's edge lies under the play cursor: the snapping, which pulls to
// the nearest edge whatever the direction, must not swallow the press.
TEST_F(MarkersTest, AnArrowStepMovesTheCursorOffAnObjectEdgeItStandsOn)
{
    ArrangementBuilder b(1);
    MarkerListEntry* start = PlayCursorOfALongMovie(b, true);
    const UINT left = 0x25, right = 0x27;
    // The step depends on the zoom, so it is measured: from 0 the cursor lands exactly one step
    // away. This has to happen before the snapping hook below is installed, which would pull it
    // back to 0.
    NudgePlayCursor(b.vip, right, 1, 0, -1, nullptr);
    const int32_t step = start->mle_StartSample;
    ASSERT_GT(step, 0);
    // Edges at 0 and at 10 steps, each pulling what lies up to two steps away.
    static int32_t edgeStep;
    // Assigned apart from the declaration, because a static variable is initialised only once,
    // while the measured step may differ when the test runs again.
    edgeStep = step;
    // The hook knows no direction: at one step it answers 0, and at eight steps it answers ten.
    // Deciding whether such a pull may be followed is left to the code under test.
    GetViewServices().SnapPositionInCurrentView = [](ProjektInfo*, int32_t position, double, int) {
        for (const int32_t edge : {0, 10 * edgeStep})
            if (std::abs(position - edge) <= 2 * edgeStep)
                return edge;
        return position;
    };
    // From one step to the right, the target at two steps is pulled back to the edge at 0, against
    // the direction, so the pull is ignored. From seven steps the target at eight is pulled on to
    // ten, in the direction of the press, and the pull is followed.
    const struct {
        int32_t from;
        UINT key;
        int32_t to;
    } cases[] = {
        {0, right, step},             // off the edge the cursor stands on
        {10 * step, left, 9 * step},  // off the other edge, to the left
        {step, right, 2 * step},      // pulled behind: the step's own place
        {7 * step, right, 10 * step}, // an edge ahead still catches the step
        {2 * step, left, 0},          // and one behind, to the left
    };
    for (const auto& c : cases) {
        // The start position is written directly, since a regular move would itself be subject to
        // snapping.
        start->mle_StartSample = c.from;
        NudgePlayCursor(b.vip, c.key, 1, 0, -1, nullptr);
        EXPECT_EQ(start->mle_StartSample, c.to) << "from " << c.from << (c.key == left ? " left" : " right");
    }
    // No step at all puts the marker on the step grid, where the edges
    // still catch it either way.
    for (const auto& [from, to] : {std::pair{step * 14 / 10, 0}, std::pair{step * 86 / 10, 10 * step}}) {
        start->mle_StartSample = from;
        // With a distance of 0 there is no direction to protect. From 1.4 steps the grid gives one
        // step and the edge pulls it to 0. From 8.6 steps the grid gives nine and the edge pulls
        // it to ten.
        MoveCursorEntryBy(b.vip, start, 0, step, -1, 0);
        EXPECT_EQ(start->mle_StartSample, to) << "from " << from << " without a step";
    }
}

TEST_F(MarkersTest, CursorColourFallsBackToRed)
{
    ResetCursorColorCache();
    // A COLORREF keeps red in its lowest byte, so 255 is pure red.
    EXPECT_EQ(GetCursorColor(), 255u);
    // The hook answers for one section and one key only. The other lookups return false and so
    // lead to the default.
    GetTransportServices().ReadSkinColor = [](const char* section, const char* key, COLORREF* out) -> int {
        if (std::strcmp(section, "ARRANGER") || std::strcmp(key, "CURSOR_COLOR_Skin03"))
            return false;
        *out = 0x00FF00;
        return true;
    };
    // Skin index 3 appears in the key as the two-digit suffix Skin03.
    GetSettingsServices().GetCurrentSkinIndex = [] { return int32_t{3}; };
    ResetCursorColorCache();
    EXPECT_EQ(GetCursorColor(), 0x00FF00u);
    GetSettingsServices().GetCurrentSkinIndex = [] { return int32_t{1}; };
    // There is no reset before this check. The green found for skin 3 must not be returned for
    // skin 1, so the cached colour is tied to the skin index.
    EXPECT_EQ(GetCursorColor(), 255u);
    // Leaves no colour from this test's hook in the cache for the tests that follow.
    ResetCursorColorCache();
}

TEST_F(MarkersTest, MarkerCopiesKeepTheirTexts)
{
    ArrangementBuilder from(1), to(1);
    MarkerPlacement a = At(100, "a"), c = At(900, "c"), s = At(300);
    MarkerListEntry* m = NewCursorEntry(from.vip, MARKER_SCENE + 16, &a, nullptr);
    // The text is allocated on the heap and hung onto the source marker, so the copy can be
    // checked for a string of its own.
    m->mle_Texts[0] = strdup("second text");
    NewCursorEntry(from.vip, MARKER_GENERAL, &c, nullptr);
    NewCursorEntry(from.vip, MARKER_START, &s, nullptr);
    CopyMarkersInRange(from.vip, to.vip, 100, 500);
    // The markers at 100 and 300 lie in the range and the one at 900 does not. The start marker is
    // copied here, unlike in the shifted copy below.
    ASSERT_EQ(to.vip->pi_CursorCount, 2);
    MarkerListEntry* copy = FirstEntry<MarkerListEntry>(&to.vip->pi_CursorList);
    // Positions are counted from the start of the range, so 100 becomes 0.
    EXPECT_EQ(copy->mle_StartSample, 0);
    ASSERT_NE(copy->mle_Texts[0], nullptr);
    // The addresses must differ. With a shared string, freeing or editing the text of one marker
    // would reach the other.
    EXPECT_NE(copy->mle_Texts[0], m->mle_Texts[0]);
    EXPECT_STREQ(copy->mle_Texts[0], "second text");
    CopyMarkersShifted(from.vip, to.vip, 1000, 5);
    EXPECT_EQ(to.vip->pi_CursorCount, 4) << "start and end markers are not copied";
    // The last marker was at 900, and 900 + 1000 + 5 = 1905.
    EXPECT_EQ(LastEntry<MarkerListEntry>(&to.vip->pi_CursorList)->mle_StartSample, 1905);
}

// No arrangement or service table is needed here, because the kind tests look at the marker's type
// alone.
TEST(MarkerKinds, EachKindTestNamesItsTypes)
{
    // Clickable: the kinds the marker area of the views picks up.
    struct Case {
        int32_t type;
        bool start, position, rangeBorder, clickable;
    };
    // Among the listed types, the range borders are also clickable, but not the other way round:
    // scene, position and emotion markers can be clicked without bounding a range. MARKER_COMM_MID
    // is neither, although the two markers around it are both.
    const Case cases[] = {
        {MARKER_GENERAL, false, false, false, false},  {MARKER_START, true, false, true, true},
        {MARKER_END, false, false, true, true},        {MARKER_SCENE, false, false, false, true},
        {MARKER_POSITION, false, true, false, true},   {MARKER_CHAPTER, false, false, false, false},
        {MARKER_COMM_START, false, false, true, true}, {MARKER_COMM_END, false, false, true, true},
        {MARKER_COMM_MID, false, false, false, false}, {MARKER_HARMONY, false, false, false, false},
        {MARKER_EMOTION, false, false, false, true},
    };
    for (const Case& c : cases) {
        // All fields except the type are zero, and the project passed below is null, so the
        // answers can rest on nothing else.
        MarkerListEntry marker{};
        marker.mle_Type = c.type;
        EXPECT_EQ(IsStartMarker(&marker), c.start) << c.type;
        EXPECT_EQ(IsPositionMarker(&marker), c.position) << c.type;
        EXPECT_EQ(IsRangeBorderMarker(nullptr, &marker), c.rangeBorder) << c.type;
        EXPECT_EQ(IsClickableMarker(&marker), c.clickable) << c.type;
    }
    EXPECT_FALSE(IsClickableMarker(nullptr));
}

// ---- ranges ---------------------------------------------------------------------

using RangesTest = MarkersTest;

TEST_F(RangesTest, SettingAKeyTwiceUpdatesTheSameRange)
{
    ArrangementBuilder b(1);
    RangeDescription d{100, 200, "Intro", "A"};
    RangeListEntry* r = SetRangeListEntry(b.vip, &d);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rle_Index, 0);
    RangeDescription again{300, 400, "Verse", "A"};
    // The key identifies the range. A second description with the same key changes the existing
    // entry in place, so pointers to it stay good and the count remains 1.
    EXPECT_EQ(SetRangeListEntry(b.vip, &again), r);
    EXPECT_EQ(r->rle_Start, 300);
    EXPECT_STREQ(r->rle_LongName, "Verse");
    EXPECT_EQ(b.vip->pi_RangeCount, 1);
    // The range now reads "Verse", yet the key still reads "Intro": the two texts are stored apart
    // and only the range's own is updated.
    EXPECT_STREQ(GetRangeKeyLongName(FindRangeKeyIndex("A")), "Intro") << "the key keeps the text it was created with";

    for (const char* bad : {"stop", "Q", ""}) {
        RangeDescription x{0, 1, "x", bad};
        EXPECT_EQ(SetRangeListEntry(b.vip, &x), nullptr) << bad;
    }
    // This is the last index with a key. Asking for the name at 17 is allowed and gives a text,
    // not a null pointer.
    EXPECT_EQ(FindRangeKeyIndex(";"), 16);
    EXPECT_STREQ(GetRangeKeyShortName(17), "");
}

TEST_F(RangesTest, IndexesFillTheFirstGapAndStopAtSixteen)
{
    ArrangementBuilder b(1);
    const char* keys[] = {"A", "S", "D", "F", "G", "H", "J", "K", "Y", "X", "C", "V", "B", "N", "M", ";"};
    // The four ranges use the keys A, S, D and F and receive the indexes 0 to 3 in that order.
    for (int i = 0; i < 4; ++i) {
        RangeDescription d{i * 10, i * 10 + 5, "", keys[i]};
        SetRangeListEntry(b.vip, &d);
    }
    // Take index 2 away: the next range gets it.
    RangeListEntry* two = FindRangeByIndex(b.vip, 2);
    // The entry is unlinked, which also lowers the count, before it is freed. Freed first, it
    // would still be reachable through the list.
    RemoveNode(two, &b.vip->pi_RangeCount, 0);
    FreeRangeEntry(two);
    RangeDescription next{0, 1, "", "G"};
    // The new range takes the free index 2 and not 4, the one behind the highest.
    EXPECT_EQ(SetRangeListEntry(b.vip, &next)->rle_Index, 2);
    // The loop starts at 5 because the key at 4, G, was used just above. That makes 3 + 1 + 11 =
    // 15 ranges.
    for (int i = 5; i < 16; ++i) {
        RangeDescription d{0, 1, "", keys[i]};
        SetRangeListEntry(b.vip, &d);
    }
    // The key D became free when its range was removed, so this creates the sixteenth entry
    // instead of updating one.
    RangeDescription again{0, 1, "", "D"};
    SetRangeListEntry(b.vip, &again);
    EXPECT_EQ(b.vip->pi_RangeCount, 16);
    int32_t last = -1;
    for (auto* r = FirstEntry<RangeListEntry>(&b.vip->pi_RangeList); r; r = NextEntry(r)) {
        // Strictly rising indexes show two things at once: no index occurs twice, and the late
        // entry with index 2 was put into its place in the list and not at the end.
        EXPECT_GT(r->rle_Index, last);
        last = r->rle_Index;
    }
    // All keys in use: markers make no range and no snapshot.
    const int32_t snapshots = b.vip->pi_UndoPICount;
    EXPECT_EQ(AddRangeFromMarkers(b.vip), nullptr);
    EXPECT_EQ(b.vip->pi_UndoPICount, snapshots);
}

TEST_F(RangesTest, MarkersMakeARangeOnWholeBeats)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 1000000;
    b.vip->pi_BPM = 120; // 24000 samples a beat at 48 kHz
    // The markers stand at beats 1.3 and 4.6, counted from 0, so neither lies on a beat. The range
    // runs from beat 1 to beat 5.
    MarkerPlacement s = At(static_cast<int32_t>(1.3 * 24000)), e = At(static_cast<int32_t>(4.6 * 24000));
    NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
    NewCursorEntry(b.vip, MARKER_END, &e, nullptr);
    RangeListEntry* r = AddRangeFromMarkers(b.vip);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->rle_ShortName, "A");
    EXPECT_EQ(r->rle_Start, 24000);
    EXPECT_EQ(r->rle_End, 5 * 24000);
    // Bars and beats are counted from 1, with four beats to a bar. Beat 1 from zero is bar 1, beat
    // 2; beat 5 from zero is one full bar and one beat on, which is bar 2, beat 2.
    EXPECT_EQ(r->rle_StartBar, 1);
    EXPECT_EQ(r->rle_StartBeat, 2);
    EXPECT_EQ(r->rle_EndBar, 2);
    EXPECT_EQ(r->rle_EndBeat, 2);
    EXPECT_EQ(b.vip->pi_UndoPICount, 1);
}

TEST_F(RangesTest, OrderByStartKeepsListOrderOnTies)
{
    ArrangementBuilder b(1);
    const struct {
        int32_t start;
        const char* key;
    } ranges[] = {{500, "A"}, {100, "S"}, {100, "D"}};
    for (const auto& r : ranges) {
        RangeDescription d{r.start, r.start + 10, "", r.key};
        SetRangeListEntry(b.vip, &d);
    }
    // The indexes follow creation: A is 0, S is 1 and D is 2. S and D both start at 100 and keep
    // that order, and A at 500 comes last.
    EXPECT_EQ(GetRangeIndexesByStart(b.vip), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_TRUE(GetRangeIndexesByStart(nullptr).empty());
}

TEST_F(RangesTest, TimelineColoursHaveDefaults)
{
    // Only one key is answered, so a single colour comes from the skin and the others show their
    // defaults.
    GetTransportServices().ReadSkinColor = [](const char*, const char* key, COLORREF* out) -> int {
        if (std::strcmp(key, "RangeColor_03") != 0)
            return false;
        *out = 0x112233;
        return true;
    };
    // Colours cached by an earlier call would hide the hook, so the cache is emptied after the
    // hook is in place.
    ResetTimelineRangeColorCache();
    TimelineRangeColors colors{};
    ASSERT_TRUE(GetTimelineRangeColors(&colors));
    // The two digits of the key are the index into trc_Range.
    EXPECT_EQ(colors.trc_Range[3], 0x112233u);
    EXPECT_EQ(colors.trc_Range[7], 0xCCCCCCu);
    EXPECT_EQ(colors.trc_UpperFrame, 0xBEBEBEu);
    EXPECT_EQ(colors.trc_Top, 15);
    EXPECT_EQ(colors.trc_Bottom, 24);
    EXPECT_FALSE(GetTimelineRangeColors(nullptr));
    ResetTimelineRangeColorCache();
}

TEST_F(RangesTest, TheDarkDesignTakesItsTimelineColoursFromTheTwins)
{
    GetTransportServices().ReadSkinColor = [](const char*, const char* key, COLORREF* out) -> int {
        const std::string name = key;
        // The three keys cover different cases: range 0 has only the twin with the skin suffix,
        // range 1 has only the plain key, and range 2 has neither and gets the default.
        if (name != "fontColor_SKIN01" && name != "RangeColor_00_SKIN01" && name != "RangeColor_01")
            return false;
        *out = name == "RangeColor_01" ? 0x010101 : 0x202020;
        return true;
    };
    GetSettingsServices().GetCurrentSkinIndex = [] { return int32_t(1); };
    ResetTimelineRangeColorCache();
    TimelineRangeColors colors{};
    ASSERT_TRUE(GetTimelineRangeColors(&colors));
    // The hook and the cache are cleared before the checks. The colours were already copied into
    // the local structure, so this does not affect them.
    GetSettingsServices().GetCurrentSkinIndex = nullptr;
    ResetTimelineRangeColorCache();
    EXPECT_EQ(colors.trc_Font, 0x202020u);
    EXPECT_EQ(colors.trc_Range[0], 0x202020u);
    EXPECT_EQ(colors.trc_Range[1], 0x010101u) << "a skin without the twin keeps its key";
    EXPECT_EQ(colors.trc_Range[2], 0xCCCCCCu);
}

// ---- video standards ---------------------------------------------------------------

TEST(VideoStandardsTest, FindsRowsWithinTheTolerances)
{
    const double a43 = 4.0 / 3.0, a169 = 16.0 / 9.0, pal = 25.0, ntsc = 29.97, exactNtsc = 30000.0 / 1001.0;
    const int32_t sd[2] = {720, 576}, wide[2] = {1024, 576}, hdv[2] = {1440, 1080};
    // A null criterion is not compared, so with all three null and no flags any row will do.
    EXPECT_TRUE(FindVideoStandard(nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(FindVideoStandard(wide, &a169, &pal, 0)) << "row 13 is 4:3";
    // The same size and rate as above now match, since leaving out the aspect ratio removes the
    // one criterion that failed.
    EXPECT_TRUE(FindVideoStandard(wide, nullptr, &pal, 0));
    EXPECT_TRUE(FindVideoStandard(hdv, &a169, &ntsc, VIDEO_STANDARD_HD));
    // The HD flag narrows the search. The size, ratio and rate describe a standard definition
    // picture, which it excludes.
    EXPECT_FALSE(FindVideoStandard(sd, &a43, &pal, VIDEO_STANDARD_HD));
    EXPECT_EQ(FindVideoStandardRow(720, 480, a43, 29.9), nullptr) << "1e-4 when a dialog selects";
    EXPECT_EQ(FindVideoStandardRow(720, 576, a169 + 1e-5, pal), nullptr);
    // The exact rate, 30000/1001, differs from 29.97 by about 0.00003 and so stays inside the
    // tolerance of 1e-4. The 29.9 tried above is off by 0.07.
    const VideoStandardEntry* row = FindVideoStandardRow(720, 480, a43, exactNtsc);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->TextId, 3867);
    EXPECT_EQ(GetDefaultVideoStandardRow(false)->TextId, 3869);
}

TEST(VideoStandardsTest, TheListOffersTheNamedRowsOnly)
{
    std::vector<std::string> texts;
    const int n = FillVideoStandardList(
        [](void* list, const char* text, const VideoStandardEntry*) {
            // The list travels through the callback as an untyped pointer. The cast must name the
            // type of the vector passed as the second argument below.
            static_cast<std::vector<std::string>*>(list)->push_back(text);
        },
        &texts);
    // The checks below index the vector up to 9, so a wrong count has to end the test here.
    ASSERT_EQ(n, 10);
    EXPECT_EQ(texts[0], "PAL   4:3 (720x576; 25fps)") << "no string-table text for the SD rows";
    EXPECT_EQ(texts[2], "NTSC  4:3 (720x480; 29.97fps)");
    EXPECT_EQ(texts[4], "HDV1 720p PAL 16.9 (1280x720; 25fps)");
    // The texts are compared character by character, so the comma in this rate matters as much as
    // the point in the rows above.
    EXPECT_EQ(texts[9], "HDTV 1080i NTSC 16.9 (1920x1080; 29,97fps)");
}

} // namespace
