// The marker-name grammar of style projects and the engine's rounded random
// numbers.
#include "music/EmotionRandom.h"
#include "music/EmotionText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

// Runs marker names through ParseMarkerName and compares the fields it fills, then checks the
// distance and random helpers. The parser writes into the caller's head, flags and word buffer, so
// the table test fills these beforehand to tell a written field from an untouched one. The random
// tests share the generator's seed state and therefore call SeedEmotionRandom before drawing.
TEST(EmotionText, MarkerNamesFillTheHeadAndTheWord)
{
    struct Case {
        const char* text;
        const char* name;
        const char* sequence;
        int32_t minBeats, maxBeats;
        const char* word;
        bool hasParams, isClosing;
    };
    // "seq", 1 and 2 stand for fields the parse leaves unchanged.
    for (const Case& c : {
             // A number straight after the name empties the sequence instead of leaving it:
             // "e{Calm 8 24}" gives "", while "e{Calm}" keeps "seq". Long words are cut, the
             // sequence to 9 characters and the name to 29.
             Case{"e{Calm AABA 16 32} intro", "Calm", "AABA", 16, 32, "intro", true, false},
             Case{"e{Calm 8 24}", "Calm", "", 8, 24, "", true, false},
             Case{"e{Calm} A", "Calm", "seq", 1, 2, "A", false, true},
             Case{"e{Calm}", "Calm", "seq", 1, 2, "", false, true},
             Case{"Verse", "old", "seq", 1, 2, "Verse", false, false},
             Case{"e{Calm}, A", "Calm", "seq", 1, 2, "A", true, false},
             Case{"e{Calm AB} tail", "Calm", "AB", 1, 2, "tail", true, false},
             Case{"e{Calm 8} tail", "Calm", "", 8, 2, "tail", true, false},
             Case{"e{Calm AB 4}", "Calm", "AB", 4, 2, "before", true, false}, // a missing maximum ends the parse
             Case{"e{Calm ABCDEFGHIJKL 4 8}", "Calm", "ABCDEFGHI", 4, 8, "", true, false},
             Case{"e{ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789}", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012", "seq", 1, 2, "", false,
                  true},
         }) {
        SECAEmotionHead head;
        std::strcpy(head.name, "old");
        std::strcpy(head.sequence, "seq");
        head.minBeats = 1;
        head.maxBeats = 2;
        char word[kEcaNameSize] = "before";
        // Both flags start true, so the false results expected for "Verse" show that the parse
        // clears them.
        bool hasParams = true, isClosing = true;
        ASSERT_TRUE(ParseMarkerName(c.text, &head, &hasParams, &isClosing, word, "{},; ")) << c.text;
        EXPECT_STREQ(head.name, c.name) << c.text;
        EXPECT_STREQ(head.sequence, c.sequence) << c.text;
        EXPECT_EQ(head.minBeats, c.minBeats) << c.text;
        EXPECT_EQ(head.maxBeats, c.maxBeats) << c.text;
        EXPECT_STREQ(word, c.word) << c.text;
        EXPECT_EQ(hasParams, c.hasParams) << c.text;
        EXPECT_EQ(isClosing, c.isClosing) << c.text;
    }
}

TEST(EmotionText, AnEmptyBracePairIsTheOnlyFailureAndTheWordMayBeLeftOut)
{
    SECAEmotionHead head;
    bool hasParams = false, isClosing = false;
    EXPECT_FALSE(ParseMarkerName("e{}", &head, &hasParams, &isClosing, nullptr, "{},; "));
    // Text before the marker is skipped, and a lone blank between the braces still counts as
    // empty.
    EXPECT_FALSE(ParseMarkerName("x e{ }", &head, &hasParams, &isClosing, nullptr, "{},; "));
    EXPECT_TRUE(ParseMarkerName("e{Calm 8 16} intro", &head, &hasParams, &isClosing, nullptr, "{},; "));
    EXPECT_EQ(head.maxBeats, 16);
}

TEST(EmotionText, DistancesAreAbsolute)
{
    EXPECT_EQ(IntDistance(3, 10), 7);
    EXPECT_EQ(IntDistance(10, 3), 7);
    EXPECT_EQ(IntDistance(-4, 4), 8);
}

TEST(EmotionText, RandomValuesCoverTheRangeWithHalfWeightAtTheEnds)
{
    SeedEmotionRandom(1234);
    EXPECT_EQ(RandomInRange(5, 5), 5);
    std::map<int32_t, int> counts;
    constexpr int kDraws = 80000;
    for (int i = 0; i < kDraws; ++i)
        ++counts[RandomInRange(7, 3)];
    // Five keys running from 3 to 7 can only be 3, 4, 5, 6 and 7, although the bounds were passed
    // in reverse.
    ASSERT_EQ(counts.size(), 5u);
    EXPECT_EQ(counts.begin()->first, 3);
    EXPECT_EQ(counts.rbegin()->first, 7);
    // Inner values a quarter of the draws each, the ends an eighth.
    for (auto [value, count] : counts) {
        const double expected = (value == 3 || value == 7) ? kDraws / 8.0 : kDraws / 4.0;
        // Inner values may miss 20000 by 1000, the ends 10000 by 500; the fixed seed makes the
        // outcome repeatable.
        EXPECT_NEAR(count, expected, expected * 0.05) << value;
    }
}

TEST(EmotionText, AFixedSeedRepeatsTheSequence)
{
    SeedEmotionRandom(99);
    const int32_t first = EmotionRandom(), second = EmotionRandom();
    SeedEmotionRandom(99);
    EXPECT_EQ(EmotionRandom(), first);
    EXPECT_EQ(EmotionRandom(), second);
    // A generator stuck on one value would pass the two comparisons above, but not this one.
    EXPECT_NE(first, second);
}
