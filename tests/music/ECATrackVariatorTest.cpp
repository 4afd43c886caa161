// The track variator: which of an instrument's tracks plays a pattern, how
// the choice repeats at most twice, and when a loop of the other track
// stands in for one of the chosen track's.
#include "music/ECAEngine.h"
#include "music/ECATrackVariator.h"
#include "music/EmotionRandom.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ECATrackVariatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        SeedEmotionRandom(3);
        std::strcpy(bass.name, "Bass");
        bass.owner = &style;
        style.instruments.SetAt("Bass", &bass);
    }
    void TearDown() override
    {
        // The lists hold addresses of the fixture's own members. They are emptied here because
        // style is declared first and so destroyed last, after the tracks and the instrument.
        style.instruments.RemoveAll();
        style.tracks.RemoveAll();
        pattern.Reset();
    }
    SECATrack* Track(SECATrack& track, const char* name, int32_t index, int32_t kind)
    {
        std::strcpy(track.name, name);
        track.trackIndex = index;
        track.kind = kind;
        track.instrument = &bass;
        // Tracks start muted, so a 0 found later shows that the variator has chosen the track.
        track.muted = 1;
        style.tracks.AddTail(&track);
        return &track;
    }
    SECALoop* Loop(SECATrack* track, int32_t start, int32_t beats = 4)
    {
        auto* loop = new SECALoop;
        loop->track = track;
        loop->lengthBeats = beats;
        // The start is in samples, the length in beats; the variator compares both when it looks
        // for a loop to stand in.
        loop->objectInfo.start = start;
        pattern.loops.AddTail(loop);
        return loop;
    }

    SECAStyle style;
    SECAInstrument bass;
    SECATrack solo, voice;
    SECAPattern pattern;
};

TEST_F(ECATrackVariatorTest, TheOnlyTrackOfAnInstrumentAlwaysPlays)
{
    Track(solo, "SO_Bass", 0, kEcaTrackSolo);
    Loop(&solo, 0);
    // The pattern needs an end before VaryTracks will choose anything, as the next test shows.
    pattern.endMarker.position = 88200;
    CECATrackVariator variator(&style);
    for (int i = 0; i < 3; ++i) {
        // Muted again before each round, so that each round has to choose the track itself. Three
        // rounds go past the limit of two, which does not count when there is no other track.
        solo.muted = 1;
        variator.VaryTracks(&pattern);
        EXPECT_EQ(solo.muted, 0) << i;
    }
}

TEST_F(ECATrackVariatorTest, APatternWithoutAnEndChangesNoTrack)
{
    Track(solo, "SO_Bass", 0, kEcaTrackSolo);
    Loop(&solo, 0);
    CECATrackVariator variator(&style);
    // There is a track with a loop here, so the missing end alone keeps it muted.
    variator.VaryTracks(&pattern);
    EXPECT_EQ(solo.muted, 1);
}

TEST_F(ECATrackVariatorTest, AChosenTrackPlaysTwiceThenTheChoiceIsRandom)
{
    Track(solo, "SO_Bass", 0, kEcaTrackSolo);
    Track(voice, "SV_Bass", 1, kEcaTrackVoice);
    CECATrackVariator variator(&style);
    const std::vector<SECATrack*> tracks = {&solo, &voice};
    // One push stands for one earlier use, which leaves the voice one repeat.
    variator.TrackHistory().Push(&voice);
    EXPECT_EQ(variator.ChooseTrack(&bass, tracks), &voice) << "count 1: chosen again";
    // Contains comes before CursorCount because the count is that of the entry last looked up.
    EXPECT_TRUE(variator.TrackHistory().Contains(&voice));
    EXPECT_EQ(variator.TrackHistory().CursorCount(), 2);
    EXPECT_EQ(solo.muted, 1);
    EXPECT_EQ(voice.muted, 0);

    // From count 2 on the choice falls to a random one of the two.
    int chosenSolo = 0;
    for (int i = 0; i < 40; ++i) {
        SECATrack* chosen = variator.ChooseTrack(&bass, tracks);
        ASSERT_NE(chosen, nullptr);
        chosenSolo += chosen == &solo;
        // One of the two is muted and the other plays, whichever was chosen.
        EXPECT_EQ(solo.muted + voice.muted, 1);
    }
    // From 6 to 34 choices out of 40 pass. The wide range proves that both tracks get their turn,
    // not that they share evenly.
    EXPECT_GT(chosenSolo, 5);
    EXPECT_LT(chosenSolo, 35);
}

TEST_F(ECATrackVariatorTest, TheInstrumentsTracksAreTheOnesThePatternUses)
{
    Track(solo, "SO_Bass", 0, kEcaTrackSolo);
    Track(voice, "SV_Bass", 1, kEcaTrackVoice);
    Loop(&solo, 0);
    CECATrackVariator variator(&style);
    // Both tracks belong to the bass, but a track counts for a pattern when one of the pattern's
    // loops is on it.
    EXPECT_EQ(variator.CollectTracks(&pattern, &bass), std::vector<SECATrack*>{&solo}) << "no loop on the voice";
    Loop(&voice, 0);
    EXPECT_EQ(variator.CollectTracks(&pattern, &bass), (std::vector<SECATrack*>{&solo, &voice}));
}

TEST_F(ECATrackVariatorTest, OnlyALoopStartingWithin4410SamplesStandsIn)
{
    Track(solo, "SO_Bass", 0, kEcaTrackSolo);
    Track(voice, "SV_Bass", 1, kEcaTrackVoice);
    const std::vector<SECATrack*> tracks = {&solo, &voice};
    struct Case {
        int32_t alternativeStart;
        int32_t beats;
        bool swaps;
    };
    // The limit holds in both directions and includes 4410 itself; 4411 is one sample too far. The
    // last case starts at the same place but has 8 beats against 4, so the length rules it out.
    for (const Case& c : {Case{4410, 4, true}, Case{-4410, 4, true}, Case{4411, 4, false}, Case{0, 8, false}}) {
        // Clears out the loops of the case before, which could otherwise stand in too.
        pattern.Reset();
        SECALoop* r = Loop(&solo, 0);
        SECALoop* e = Loop(&voice, c.alternativeStart, c.beats);
        CECATrackVariator variator(&style);
        // The voice's entry is the newest of the instrument: the first use
        // of the solo's loops takes the voice's loop in.
        variator.LoopHistory().Push(&voice);
        variator.VaryLoops(&solo, tracks, &pattern);
        // Standing in is an exchange of tracks between the two loops: both stay in the pattern,
        // and each plays on the other's track.
        EXPECT_EQ(r->track, c.swaps ? &voice : &solo) << c.alternativeStart << " " << c.beats;
        EXPECT_EQ(e->track, c.swaps ? &solo : &voice);
    }
}

} // namespace

namespace {

TEST_F(ECATrackVariatorTest, ATrackHeardTwiceLetsTheOtherTracksLoopInNowAndThen)
{
    Track(solo, "SO_Bass", 0, kEcaTrackSolo);
    Track(voice, "SV_Bass", 1, kEcaTrackVoice);
    const std::vector<SECATrack*> tracks = {&solo, &voice};
    int swaps = 0;
    for (int i = 0; i < 200; ++i) {
        pattern.Reset();
        SECALoop* r = Loop(&solo, 0);
        Loop(&voice, 100);
        // A new variator for each round, so that the count is 2 every time and earlier rounds do
        // not shift the chance.
        CECATrackVariator variator(&style);
        variator.LoopHistory().Push(&solo);
        variator.LoopHistory().AddOrBump(&solo); // heard twice
        variator.VaryLoops(&solo, tracks, &pattern);
        swaps += r->track == &voice;
    }
    // About 13 in 100.
    EXPECT_GT(swaps, 10);
    EXPECT_LT(swaps, 50);
}

} // namespace
