// The room a take finds on the tracks: free stretches between and behind
// objects, runs of neighbouring free tracks, the record position kept or
// moved behind the arrangement, and the tracks a group moves to clear of
// other objects.
#include "EditingFixture.h"

#include "editing/FreeTrackSpace.h"

#include "model/Queries.h"

#include <gtest/gtest.h>

#include <vector>

namespace editing {
namespace {

class FreeTrackSpaceTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        built = std::make_unique<ArrangementBuilder>(4);
        // Track 0: [100, 200) and [400, 500); track 3: [0, 1000).
        built->Add(0, 100, 200, MF_FILE);
        built->Add(0, 400, 500, MF_FILE);
        built->Add(3, 0, 1000, MF_FILE);
    }
    void TearDown() override
    {
        built.reset();
        EditingTest::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> built;
};

TEST_F(FreeTrackSpaceTest, ATrackIsFreeBeforeBetweenAndBehindItsObjects)
{
    struct Case {
        int32_t position, length;
        bool free;
    } cases[] = {
        {0, 100, true},    // touches the first object's start
        {0, 101, false},   // reaches into it
        {200, 200, true},  // fills the gap exactly
        {199, 50, false},  // starts inside the first object
        {250, 200, false}, // runs into the second object
        {500, 5000, true}, // behind the last object
        {450, 10, false},  // inside the last object
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTrackFreeAt(built->Track(0), c.position, c.length), c.free) << c.position << "+" << c.length;
    EXPECT_TRUE(IsTrackFreeAt(built->Track(1), 123, 456));
}

TEST_F(FreeTrackSpaceTest, TheFirstRunOfFreeTracksIsFoundOrThePositionMovesBehindTrackZero)
{
    built->Add(2, 1200, 1300, MF_FILE);
    int32_t position = 150, first = -1;
    // Track 0 is busy at 150; tracks 1 and 2 are free, track 3 is busy.
    EXPECT_TRUE(FindFreeTracks(built->vip, &position, &first, 50, 2, MF_FILE));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(position, 150);

    EXPECT_FALSE(FindFreeTracks(built->vip, &position, &first, 50, 3, MF_FILE));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(position, 500);

    position = 1250;
    EXPECT_TRUE(FindFreeTracks(built->vip, &position, &first, 10, 1, MF_FILE));
    EXPECT_EQ(first, 0);
}

TEST_F(FreeTrackSpaceTest, TheRecordPositionStaysInAGapWhenTheNextTrackIsFreeElseMovesToTheEnd)
{
    struct Case {
        int32_t track, position, length, expected;
    } cases[] = {
        {0, 250, 100, 250},   // in the gap of track 0, track 1 free
        {0, 600, 100, 600},   // behind track 0's end
        {0, 150, 10, 1000},   // inside an object
        {0, 250, 150, 1000},  // reaches the next object's start
        {1, 300, 100, 300},   // empty track, track 2 free
        {2, 300, 100, 1000},  // empty track, but track 3 is busy
        {3, 1500, 100, 1500}, // the last track has no track after it
    };
    for (const Case& c : cases) {
        int32_t position = c.position;
        FindRecordPosition(built->vip, &position, c.track, c.length);
        EXPECT_EQ(position, c.expected) << "track " << c.track << " at " << c.position;
    }
}

// A group moved clear of other objects: the fewest tracks down from the
// first track allowed that are free over its span, besides the group's own
// objects; tracks are appended when the arrangement ends first.
TEST_F(FreeTrackSpaceTest, AGroupGoesDownToTheFirstTracksFreeUnderItsSpan)
{
    struct Case {
        const char* what;
        std::vector<int32_t> rows; // the group's tracks
        int32_t start, end, firstTrack;
        int32_t shift, tracksAfter;
    } cases[] = {
        {"up to the first track allowed", {2}, 600, 700, 0, -2, 4},
        {"its own place", {1}, 150, 180, 1, 0, 4},
        {"a busy track passed", {1}, 450, 460, 0, 0, 4},
        {"below the arrangement's end", {1}, 0, 1000, 3, 3, 5},
        {"two tracks kept together", {1, 2}, 600, 700, 2, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArrangementBuilder arrangement(4);
        arrangement.Add(0, 100, 200, MF_FILE);
        arrangement.Add(0, 400, 500, MF_FILE);
        arrangement.Add(3, 0, 1000, MF_FILE);
        std::vector<PlayListEntry*> group;
        for (int32_t row : c.rows)
            group.push_back(arrangement.Add(row, c.start, c.end, MF_FILE));
        EXPECT_EQ(ShiftToFreeTracks(arrangement.vip, c.firstTrack, group, c.start, c.end), c.shift);
        EXPECT_EQ(arrangement.vip->pi_SampleInfoCount, c.tracksAfter);
    }
    EXPECT_EQ(ShiftToFreeTracks(built->vip, 0, {}, 0, 10), 0) << "no group";
}

} // namespace
} // namespace editing
