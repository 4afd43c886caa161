// Mute and solo switches of arrangement tracks and the play flags they give:
// a solo track silences every other one until the last solo is cleared; the
// mixer's bit is set alike for each track that changes.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "views/TrackMuteSolo.h"

#include "model/Queries.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Sets up an arrangement of three tracks, flips their mute and solo switches through SetTrackMute
// and SetTrackSolo, and reads the result from the tracks' flags, the project's change count and
// the calls that reach the mixer. Steps within a test build on one another, so their order
// matters. The mixer is reached through the table behind GetMixerServices; tests that hook
// functions into it put null back at their end.
class TrackMuteSolo : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(3, false);
        p = built->vip;
    }
    void TearDown() override
    {
        built.reset();
        ModelFixture::TearDown();
    }
    uint32_t PlayFlags(int32_t track)
    {
        return built->Track(track)->si_Flags & (SI_MUTED | SI_TRACK_SOLO | SI_TRACK_SOLO_MUTED);
    }
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
};

TEST_F(TrackMuteSolo, ASoloSilencesTheOthersUntilItIsCleared)
{
    // The steps are cumulative. "mute 1" runs while track 0 is solo, so track 1 carries SI_MUTED
    // and SI_TRACK_SOLO_MUTED together; clearing the solo takes away the second flag alone and
    // leaves it muted.
    struct Step {
        const char* what;
        bool solo;
        int32_t track;
        bool exclusive;
        // 1 switches on, 0 switches off and -1 toggles; "solo 2 too" turns track 2 on this way
        // because it was off.
        int on;
        uint32_t expected[3];
    } steps[] = {
        {"solo 1", true, 1, false, 1, {SI_TRACK_SOLO_MUTED, SI_TRACK_SOLO, SI_TRACK_SOLO_MUTED}},
        {"solo 2 too", true, 2, false, -1, {SI_TRACK_SOLO_MUTED, SI_TRACK_SOLO, SI_TRACK_SOLO}},
        {"solo 0 alone", true, 0, true, 1, {SI_TRACK_SOLO, SI_TRACK_SOLO_MUTED, SI_TRACK_SOLO_MUTED}},
        {"mute 1", false, 1, false, -1, {SI_TRACK_SOLO, SI_MUTED | SI_TRACK_SOLO_MUTED, SI_TRACK_SOLO_MUTED}},
        {"clear solo 0", true, 0, false, -1, {0, SI_MUTED, 0}},
        {"unmute all", false, -2, false, 0, {0, 0, 0}},
        {"mute 2 alone", false, 2, true, 1, {0, 0, SI_MUTED}},
    };
    for (const Step& s : steps) {
        (s.solo ? SetTrackSolo : SetTrackMute)(p, s.track, s.exclusive, s.on, false);
        for (int32_t t = 0; t < 3; ++t)
            EXPECT_EQ(PlayFlags(t), s.expected[t]) << s.what << ", track " << t;
    }
    // One count for each of the seven calls, however many tracks a call changes: "solo 0 alone"
    // alters the flags of all three and still adds one.
    EXPECT_EQ(p->pi_ChangeCount, 7);
}

TEST_F(TrackMuteSolo, TracksWhoseMuteButtonsShareAMixerLinkGroupMuteTogether)
{
    // Tracks 0 and 2 share group 12; track 1's button keeps out of its group.
    GetMixerServices().GetMixerControlGroup = [](ProjektInfo*, int32_t track, int32_t type) {
        EXPECT_EQ(type, 301);
        // -1 stands for no group, so track 1 is switched by itself.
        return track == 1 ? -1 : 12;
    };
    SetTrackMute(p, 2, false, 1, false);
    EXPECT_EQ(PlayFlags(0), SI_MUTED);
    EXPECT_EQ(PlayFlags(1), 0u);
    EXPECT_EQ(PlayFlags(2), SI_MUTED);
    SetTrackMute(p, 0, false, -1, false); // a toggle unmutes the group
    EXPECT_EQ(PlayFlags(0), 0u);
    EXPECT_EQ(PlayFlags(2), 0u);
    SetTrackMute(p, 1, false, 1, false);
    EXPECT_EQ(PlayFlags(0) | PlayFlags(2), 0u);
    // Track 1 is still muted from the call before, so this also shows that an exclusive mute
    // clears the others; the group partner, track 2, isn't taken along.
    SetTrackMute(p, 0, true, 1, false); // exclusive: this track alone
    EXPECT_EQ(PlayFlags(0), SI_MUTED);
    EXPECT_EQ(PlayFlags(1) | PlayFlags(2), 0u);
    GetMixerServices().GetMixerControlGroup = nullptr;
}

TEST_F(TrackMuteSolo, TheMixerSetsItsBitForEveryTrackThatChanges)
{
    using Call = std::tuple<int32_t, uint32_t, bool, bool>; // track, bit, on, exclusive
    // Static, so that the lambda can reach it without a capture and still be stored as a plain
    // function pointer.
    static std::vector<Call> calls;
    GetMixerServices().SetTrackMixBit = [](ProjektInfo*, int32_t track, uint32_t bit, bool on, bool exclusive, bool) {
        calls.emplace_back(track, bit, on, exclusive);
    };
    // Tracks 0 and 2 share a mute group.
    GetMixerServices().GetMixerControlGroup = [](ProjektInfo*, int32_t track, int32_t) { return track == 1 ? 0 : 5; };
    struct Step {
        const char* what;
        bool solo;
        int32_t track;
        bool exclusive;
        int on;
        // Compared in order. Muting track 2 reports its group partner 0 first. An exclusive switch
        // is one call with the last value true, and track -1 there stands for all tracks, so no
        // calls for single tracks follow.
        std::vector<Call> calls;
    } steps[] = {
        {"mute 1", false, 1, false, 1, {{1, TRACK_MIX_MUTED, true, false}}},
        {"toggle 1", false, 1, false, -1, {{1, TRACK_MIX_MUTED, false, false}}},
        {"mute the group", false, 2, false, 1, {{0, TRACK_MIX_MUTED, true, false}, {2, TRACK_MIX_MUTED, true, false}}},
        {"mute 1 alone", false, 1, true, 1, {{1, TRACK_MIX_MUTED, true, true}}},
        {"unmute all", false, -2, false, 0, {{-1, TRACK_MIX_MUTED, false, true}}},
        {"solo 0 alone", true, 0, true, 1, {{0, TRACK_MIX_SOLO, true, true}}},
        {"clear solos", true, -1, false, 0, {{-1, TRACK_MIX_SOLO, false, true}}},
        {"refresh", true, -1, false, -1, {}},
    };
    for (const Step& s : steps) {
        // Emptied before each step, so that the comparison sees the calls of that step alone,
        // including none at all for "refresh".
        calls.clear();
        (s.solo ? SetTrackSolo : SetTrackMute)(p, s.track, s.exclusive, s.on, false);
        EXPECT_EQ(calls, s.calls) << s.what;
    }
    // Track 1 was muted alone in the fourth step and unmuted with all the others in the fifth, so
    // its own switch must be off again.
    EXPECT_EQ(built->Track(1)->si_TrackFlags2 & TRACK_SWITCH_MUTE, 0u);
    GetMixerServices().SetTrackMixBit = nullptr;
    GetMixerServices().GetMixerControlGroup = nullptr;
}

TEST_F(TrackMuteSolo, ARefreshOrAMissingTrackChangesNothing)
{
    // Track 7 lies past the three tracks, and -1 names none to mute; -1 with a toggle is the
    // refresh.
    SetTrackMute(p, 7, false, 1, false);
    SetTrackMute(p, -1, false, 1, false);
    SetTrackSolo(p, -1, false, -1, false);
    for (int32_t t = 0; t < 3; ++t)
        EXPECT_EQ(PlayFlags(t), 0u);
    // Calls without effect must not raise the change count either.
    EXPECT_EQ(p->pi_ChangeCount, 0);
}

} // namespace
