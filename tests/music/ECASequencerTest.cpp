// The sequencer's arrangements of one range: free mode repeating and
// thinning out the style's patterns, sequence mode filling the range with
// passes through the keys, intros and outros, and fresh variants for
// patterns used lately.
#include "music/ECAEngine.h"
#include "music/ECASequencer.h"
#include "music/EmotionRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One beat lasts 60 / 120 = 0.5 seconds, which is 22050 samples.
constexpr int32_t kBeatAt120 = 22050; // at 120 BPM and 44100 Hz

class ECASequencerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The engine is shared through a global call, so each test sets the tempo and rate it
        // counts on, and TearDown deletes the engine to keep them from reaching the next test.
        GetEngine()->Style().tempo = 120.0f;
        GetEngine()->Style().sampleRate = 44100;
        // A fixed seed makes the random choices the same in each run.
        SeedEmotionRandom(7);
        std::strcpy(emotion.name, "Calm");
    }
    void TearDown() override { DeleteEngine(); }

    // A pattern after the ones before it, its start marker named label.
    SECAPattern* Add(const char* label, float beats, int32_t sampleId, char key = 0)
    {
        auto* p = new SECAPattern;
        p->sampleId = sampleId;
        p->key = key;
        p->lengthBeats = beats;
        p->emotion = &emotion;
        std::strcpy(p->startMarker.name, label);
        // The emotion's end marker serves as the running end of the material: a pattern starts
        // there and moves it on by its own length. With 4 beats added first, a pattern of 8 beats
        // runs from 88200 to 264600.
        p->startMarker.position = emotion.endMarker.position;
        emotion.endMarker.position += static_cast<int32_t>(beats * kBeatAt120);
        p->endMarker.position = emotion.endMarker.position;
        emotion.patterns.AddTail(p);
        return p;
    }
    // The labels of the arranged patterns in playing order.
    std::string Arranged(const CECASequencer& sequencer) const
    {
        std::string labels;
        for (POSITION p = sequencer.Arrangement().GetHeadPosition(); p;) {
            const SECAPattern* copy = sequencer.Arrangement().GetNext(p);
            labels += (labels.empty() ? "" : " ") + std::string(copy->startMarker.name);
            // Patterns with a key can share a label and differ in length, so their beats are added
            // to tell them apart, as in A4 and A8. Patterns with key 0 show the label alone.
            if (copy->key)
                labels += std::to_string(int(copy->lengthBeats));
        }
        return labels;
    }
    std::string Arrange(int32_t beats, bool first = false, bool last = false)
    {
        SECAMarkedEmotion marked;
        marked.start.emotion = &emotion;
        marked.start.isFirst = first;
        marked.end.isLast = last;
        // A new sequencer for each call starts with an empty history, so no case is varied because
        // of what an earlier one used.
        CECASequencer sequencer;
        EXPECT_TRUE(sequencer.Arrange(&marked, beats));
        return Arranged(sequencer);
    }

    SECAEmotion emotion;
};

TEST_F(ECASequencerTest, FreeModeRepeatsOrThinsOutThePatternsBetweenIntroAndOutro)
{
    // The sample numbers lie 100 apart, too far for one pattern to stand in for another, so the
    // repeats below stay visible.
    Add("intro", 4, 100);
    Add("A", 8, 200);
    Add("B", 8, 300);
    Add("C", 8, 400);
    Add("outro", 4, 500);
    struct Case {
        int32_t beats;
        bool first, last;
        const char* arranged;
    };
    // A, B and C make 24 beats, and the ratio is the range against them: 12 / 24 = 0.5 and 48 / 24
    // = 2. An intro or outro takes its 4 beats from the range first, so 28 - 4 and 32 - 8 both
    // leave 24, the material once through.
    const Case cases[] = {
        {12, false, false, "A C"},             // skip 0.5: B is left out
        {48, false, false, "A A A B B C"},     // ratio 2
        {24, false, false, "A B C"},           // the material as it is
        {28, true, false, "intro A B C"},      // the first range opens with the intro
        {28, false, true, "A B C outro"},      // the last closes with the outro
        {32, true, true, "intro A B C outro"}, // both
        {0, false, false, ""},                 // nothing to fill
    };
    for (const Case& c : cases)
        EXPECT_EQ(Arrange(c.beats, c.first, c.last), c.arranged) << c.beats << " beats";
}

TEST_F(ECASequencerTest, FreeModeWithoutIntroOrOutroSkipsByTheAverage)
{
    Add("P1", 8, 100);
    Add("P2", 8, 200);
    Add("P3", 8, 300);
    Add("P4", 8, 400);
    // The material is 32 beats long. The three patterns kept make 24, so thinning out may leave
    // more than the range asks for.
    EXPECT_EQ(Arrange(16), "P1 P3 P4") << "average 16";
}

TEST_F(ECASequencerTest, FreeModePutsALeftOutPatternBackWhenTheRangeFallsShort)
{
    Add("P1", 8, 100);
    Add("P2", 8, 200);
    Add("P3", 12, 300);
    Add("P4", 2, 400);
    // P1, P2 and P4 make 8 + 8 + 2 = 18 beats. That fills a range of 18 but is one short of 19, so
    // the second call needs P3 and ends up with 30.
    EXPECT_EQ(Arrange(18), "P1 P2 P4") << "18 beats are filled";
    EXPECT_EQ(Arrange(19), "P1 P2 P3 P4") << "P3 comes back between P2 and P4";
    // Arrange of the fixture throws its sequencer away, so the history has to be looked at in one
    // kept here.
    CECASequencer sequencer;
    SECAMarkedEmotion marked;
    marked.start.emotion = &emotion;
    ASSERT_TRUE(sequencer.Arrange(&marked, 19));
    EXPECT_TRUE(sequencer.History().Contains(emotion.patterns.GetAt(emotion.patterns.FindIndex(2))))
        << "the pattern put back is remembered";
}

TEST_F(ECASequencerTest, ARepeatedPatternGivesWayToANeighbourOfTheSameLength)
{
    SECAPattern* a = Add("A", 8, 200);
    Add("A'", 8, 202);    // within 3 sample numbers
    Add("intro", 8, 201); // never a variant
    Add("far", 8, 210);   // too far
    Add("short", 4, 199); // another length
    // A' is the one pattern that passes every condition, so the result does not hang on a random
    // choice. The intro is nearer by sample number and still has to be passed over.
    CECASequencer sequencer;
    SECAPattern* chosen = a;
    sequencer.ChooseVariant(&chosen, false);
    EXPECT_EQ(chosen, a) << "not used lately: it stays";
    // The same call gives another answer once the pattern is in the history; chosen is both the
    // question and the result.
    sequencer.History().Push(a);
    sequencer.ChooseVariant(&chosen, false);
    EXPECT_STREQ(chosen->startMarker.name, "A'");
}

TEST_F(ECASequencerTest, SequenceModeFillsTheRangeWithPassesThroughTheKeys)
{
    // The letters are keys in playing order, and one pass takes one pattern for each of them. A
    // can be 4 or 8 beats long, B just 4.
    std::strcpy(emotion.sequence, "AB");
    Add("A", 4, 100, 'A');
    Add("A", 8, 200, 'A');
    Add("B", 4, 300, 'B');
    // Passes: (4, 4) = 8 and (8, 4) = 12; 20 beats are 12 then 8.
    EXPECT_EQ(Arrange(20), "A8 B4 A4 B4");
    EXPECT_EQ(Arrange(12), "A8 B4");
    EXPECT_EQ(Arrange(8), "A4 B4");

    Add("intro", 2, 400, 'I');
    EXPECT_EQ(Arrange(22, true), "intro2 A8 B4 A4 B4") << "the first range opens with the intro";

    std::strcpy(emotion.sequence, "AC");
    SECAMarkedEmotion marked;
    marked.start.emotion = &emotion;
    CECASequencer sequencer;
    // Called directly, since the fixture's Arrange expects success.
    EXPECT_FALSE(sequencer.Arrange(&marked, 20)) << "no pattern has the key C";
}

TEST_F(ECASequencerTest, APatternRepeatedMoreThanTheRatioGivesWayToTheNextHigherSample)
{
    SECAPattern* low = Add("A", 4, 5, 'A');
    SECAPattern* high = Add("A", 4, 9, 'A');
    // Sample 7 lies between 5 and 9, so it would be the next higher one if its 8 beats did not
    // rule it out.
    Add("A", 8, 7, 'A');
    CECASequencer sequencer;
    EXPECT_EQ(sequencer.FindPatternByKey(&emotion, 4, 'A', 0, 1.5f), low);
    sequencer.History().Push(low);
    sequencer.History().AddOrBump(low); // count 2
    // The count of 2 is above the ratio 1.5, so the search moves on from sample 5 to the next one
    // of 4 beats, sample 9.
    EXPECT_EQ(sequencer.FindPatternByKey(&emotion, 4, 'A', 0, 1.5f), high);
    EXPECT_EQ(sequencer.FindPatternByKey(&emotion, 4, 'A', 0, 2.0f), low) << "2 is not above 2";
    EXPECT_EQ(sequencer.FindPatternByKey(&emotion, 4, 'B', 0, 1.5f), nullptr);
}

TEST_F(ECASequencerTest, AStyleChangeEmptiesTheHistoryAndSizesItToTheStyle)
{
    SECAStyle style;
    style.emotions.AddTail(&emotion);
    emotion.style = &style;
    Add("A", 8, 100);
    SECAPattern* b = Add("B", 8, 200);
    Add("C", 8, 300);
    CECASequencer sequencer;
    sequencer.History().Push(b); // B is left out of the arrangement below
    sequencer.StyleChanged();
    SECAMarkedEmotion marked;
    marked.start.emotion = &emotion;
    EXPECT_TRUE(sequencer.Arrange(&marked, 8));
    EXPECT_EQ(sequencer.History().Capacity(), 3);
    EXPECT_EQ(Arranged(sequencer), "A C");
    // A and C are the two entries. Had B outlived the style change, the fill would be 3, the whole
    // capacity.
    EXPECT_EQ(sequencer.History().Fill(), 2) << "only what this arrangement used";
    // The emotion belongs to the fixture, so it leaves the list before the local style is
    // destroyed.
    style.emotions.RemoveAll();
}

} // namespace
