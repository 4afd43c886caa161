#include "tempo/TempoAlternatives.h"

#include "tempo/TempoEstimation.h"

#include <gtest/gtest.h>

namespace {

// A track of the estimation following `tempo` from `anchor` with the
// score given and its last beats.
void Follows(TempoEstimation& e, int32_t number, float tempo, int32_t anchor, float score,
             std::initializer_list<int32_t> beats = {})
{
    TempoTrack& t = e.tracks[static_cast<size_t>(number)];
    t.active = 1;
    t.currentTempo = t.seedTempo = tempo;
    t.anchorPosition = anchor;
    t.score = score;
    for (int32_t b : beats) {
        t.history[static_cast<size_t>(t.historyAt)] = b;
        t.historyAt = (t.historyAt + 1) % TempoTrack::kHistory;
    }
}

} // namespace

// The entry anchored at the key wins over better-scored ones; without one
// the best score does. A second choice is made beside it.
TEST(TempoAlternatives, TheEntryAtTheKeyIsChosen)
{
    TempoEstimation e;
    Follows(e, 0, 120, 5000, 20);
    Follows(e, 1, 121, 6000, 30);
    Follows(e, 2, 125, 5000, 40); // too far from the tempo
    Follows(e, 3, 119, 7000, 1);  // too weak for the threshold
    TempoAlternative slot;
    EXPECT_FLOAT_EQ(EvaluateAlternative(slot, e, 120, 5000, 10, -1), 120);
    EXPECT_EQ(slot.entryCount, 2);
    EXPECT_EQ(slot.chosenEntry, 0);
    EXPECT_EQ(slot.entries[0].chosen, 1);
    // The second choice is the chosen phase again, in the entry beside it.
    EXPECT_EQ(slot.secondEntry, 1);
    EXPECT_EQ(slot.entries[1].track, 0);
    EXPECT_EQ(slot.entries[1].chosen, 2);
    EXPECT_EQ(slot.entries[1].barHint, slot.entries[0].barHint + 2000);
    EXPECT_FLOAT_EQ(EvaluateAlternative(slot, e, 120, 9999, 10, -1), 121);
    EXPECT_EQ(slot.entries[static_cast<size_t>(slot.chosenEntry)].track, 1);
    // Nothing supports 150 but the main track.
    EXPECT_FLOAT_EQ(EvaluateAlternative(slot, e, 150, 5000, 10, -1), 0);
    EXPECT_EQ(slot.valid, 0);
    EXPECT_FLOAT_EQ(EvaluateAlternative(slot, e, 150, 5000, 10, 2), 125);
}

// With a reference (live analysis) the entry anchored where the locked
// track is replaces the best one while no first beat was found, or when
// the best one's beats lie in another place of the bar.
TEST(TempoAlternatives, WithAReferenceTheLockedTracksEntryKeepsTheBeatsHeard)
{
    TempoEstimation e;
    Follows(e, 0, 120, 5000, 20);
    Follows(e, 1, 121, 6000, 30);
    e.tracks[1].beatCounter = 9;
    constexpr int32_t kFound = 44100, kNone = AlternativeReference::kNoFirstBeat;
    struct Case {
        bool withReference;
        AlternativeReference reference;
        int32_t track;
    } cases[] = {
        {false, {}, 1},
        {true, {5000, 9, kNone}, 0},  // no first beat yet: the locked track's phase
        {true, {5000, 5, kFound}, 1}, // the best entry's beats fall on the current beat of the bar
        {true, {5000, 8, kFound}, 0}, // one beat off the current one
        {true, {5000, 11, kFound}, 0},
        {true, {7777, 8, kNone}, 1}, // the locked track follows another tempo
    };
    for (const Case& c : cases) {
        TempoAlternative slot;
        EvaluateAlternative(slot, e, 120, 9999, 10, -1, c.withReference ? &c.reference : nullptr);
        EXPECT_EQ(slot.entries[static_cast<size_t>(slot.chosenEntry)].track, c.track)
            << c.reference.lockedAnchor << " " << c.reference.currentBeat << " " << c.reference.firstBeat;
        EXPECT_EQ(slot.entries[static_cast<size_t>(slot.chosenEntry)].chosen, 1);
    }
}

// The anchor moves back to an earlier beat a whole number of bars before
// it, then to one more than seven beats back; later beats leave it.
TEST(TempoAlternatives, TheAnchorMovesBackToAnEarlierBarStart)
{
    constexpr int32_t kPeriod = 22050; // 120 BPM
    struct Case {
        std::initializer_list<int32_t> beats;
        int32_t adjusted;
    } const cases[] = {
        {{200000 + kPeriod, 200000 + 5 * kPeriod}, 200000},
        {{200000 - 8 * kPeriod - 3000, 200000 - 4 * kPeriod + 2000}, 200000 - 4 * kPeriod + 2000},
        {{200000 - 12 * kPeriod + 1000, 200000 - 4 * kPeriod}, 200000 - 12 * kPeriod + 1000},
        {{200000 - 2 * kPeriod}, 200000},
    };
    for (const Case& c : cases) {
        TempoEstimation e;
        Follows(e, 0, 120, 200000, 20, c.beats);
        TempoAlternative slot;
        EvaluateAlternative(slot, e, 120, 200000, 10, -1);
        EXPECT_EQ(slot.entries[0].adjustedAnchor, c.adjusted) << c.adjusted;
    }
}
