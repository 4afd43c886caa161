// The emotion generator's records: which patterns, tracks and instruments
// count as the same, deep pattern copies and the style assignment.
#include "music/EmotionRecords.h"
#include "music/EmotionText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The name is copied unchecked into the record's fixed array, so it must fit there with its
// terminator. The kind stays at its default, because only ParseTrackName derives it from the name.
SECATrack Track(const char* name, int32_t index)
{
    SECATrack track;
    std::strcpy(track.name, name);
    track.trackIndex = index;
    track.sampleRate = 44100;
    return track;
}

} // namespace

TEST(EmotionRecords, PatternsAreTheSameOnlyForEqualSampleLengthAndEmotionName)
{
    // calm and calmToo are separate objects with equal text, so the first check passes only if
    // names are compared and not emotion pointers.
    SECAEmotion calm, calmToo, wild;
    std::strcpy(calm.name, "Calm");
    std::strcpy(calmToo.name, "Calm");
    std::strcpy(wild.name, "Wild");
    SECAPattern a;
    a.sampleId = 4;
    a.lengthBeats = 16.0f;
    a.emotion = &calm;
    SECAPattern b = a;
    b.emotion = &calmToo;
    EXPECT_TRUE(a == b);

    // The next float above 16 is about 16.000002. Lengths are therefore compared exactly, and a
    // tolerance in the operator would break this check.
    b.lengthBeats = std::nextafter(16.0f, 17.0f);
    EXPECT_FALSE(a == b);
    b = a;
    b.sampleId = 5;
    EXPECT_FALSE(a == b);
    b = a;
    b.emotion = &wild;
    EXPECT_FALSE(a == b);
    b.emotion = nullptr;
    a.emotion = nullptr;
    EXPECT_TRUE(a == b); // no emotion counts as the empty name
}

TEST(EmotionRecords, APatternCopyOwnsNewLoopsThatShareTheTracks)
{
    SECATrack track = Track("D_Kit", 1);
    SECAPattern original;
    original.sampleId = 9;
    std::strcpy(original.startMarker.name, "intro");
    // The loop comes from the heap because the pattern owns what is in its list, while the track
    // stays on the stack because a loop merely points to it.
    auto* loop = new SECALoop;
    loop->lengthBeats = 8;
    loop->track = &track;
    original.loops.AddTail(loop);

    SECAPattern copy(original);
    ASSERT_EQ(copy.loops.GetCount(), 1);
    SECALoop* copied = copy.loops.GetHead();
    EXPECT_NE(copied, loop);
    EXPECT_EQ(copied->lengthBeats, 8);
    EXPECT_EQ(copied->track, &track);
    EXPECT_STREQ(copy.startMarker.name, "intro");

    // The target holds two loops before the assignment, one copied and one added, so a count of 1
    // afterwards shows that the old loops are replaced and not appended to.
    SECAPattern assigned(original);
    assigned.loops.AddTail(new SECALoop);
    assigned = original;
    EXPECT_EQ(assigned.loops.GetCount(), 1);

    copy.Reset();
    EXPECT_TRUE(copy.loops.IsEmpty());
    EXPECT_EQ(copy.sampleId, 0);
    EXPECT_EQ(original.loops.GetHead(), loop);
}

TEST(EmotionRecords, TracksAndInstrumentsCompareByNameAndOwner)
{
    EXPECT_TRUE(Track("Bass", 1) == Track("Bass", 1));
    EXPECT_FALSE(Track("Bass", 1) == Track("Bass", 2));
    EXPECT_FALSE(Track("Bass", 1) == Track("Bas", 1));

    // Owners are compared by content. Two distinct styles count as equal once their tempo and name
    // agree, and changing either one makes the instruments differ again.
    SECAStyle slow, fast;
    slow.tempo = 90.0f;
    fast.tempo = 120.0f;
    SECAInstrument a, b;
    std::strcpy(a.name, "Bass");
    std::strcpy(b.name, "Bass");
    a.owner = &slow;
    b.owner = &fast;
    EXPECT_FALSE(a == b);
    fast.tempo = 90.0f;
    EXPECT_TRUE(a == b);
    std::strcpy(fast.name, "Other");
    EXPECT_FALSE(a == b);
}

TEST(EmotionRecords, TheTrackKindComesFromTheFirstPrefixFound)
{
    struct Case {
        const char* name;
        int32_t kind;
        const char* rest;
    };
    // A prefix need not stand at the start: "SD_Kit" matches "D_" at its second letter, and
    // "Bass_SO_Guitar" loses all text up to the prefix. One prefix is taken off, so "SO_SV_Mixed"
    // keeps "SV_Mixed".
    for (const Case& c : {Case{"SV_Bass", kEcaTrackVoice, "Bass"}, Case{"D_Loop", kEcaTrackDrums, "Loop"},
                          Case{"Bass_SO_Guitar", kEcaTrackSolo, "Guitar"}, Case{"SD_Kit", kEcaTrackDrums, "Kit"},
                          Case{"SO_SV_Mixed", kEcaTrackSolo, "SV_Mixed"}, Case{"Plain", kEcaTrackNone, "unchanged"}}) {
        SECATrack track = Track(c.name, 0);
        // The odd starting kind shows that a name without a prefix gets kEcaTrackNone written,
        // while the rest string is left as it was.
        track.kind = 7;
        std::string rest = "unchanged";
        EXPECT_EQ(ParseTrackName(&track, &rest, "SO", "SV", "D", "_"), c.kind != kEcaTrackNone) << c.name;
        EXPECT_EQ(track.kind, c.kind) << c.name;
        EXPECT_EQ(rest, c.rest) << c.name;
    }
}

TEST(EmotionRecords, AssigningAStyleSharesEmotionsCopiesInstrumentsAndKeepsTracks)
{
    SECAStyle source;
    source.tempo = 100.0f;
    source.sampleRate = 48000;
    std::strcpy(source.name, "Lounge");
    SECAEmotion calm;
    source.emotions.AddTail(&calm);
    SECAInstrument bass;
    std::strcpy(bass.name, "Bass");
    bass.owner = &source;
    source.instruments.SetAt("Bass", &bass);

    SECAStyle target;
    // The rate differs from the source's 48000 so that the check below can tell a kept rate from a
    // copied one.
    target.sampleRate = 44100;
    SECATrack kept = Track("SO_Bass", 3);
    target.tracks.AddTail(&kept);
    target = source;

    EXPECT_EQ(target.tempo, 100.0f);
    EXPECT_STREQ(target.name, "Lounge");
    EXPECT_EQ(target.sampleRate, 44100);
    ASSERT_EQ(target.tracks.GetCount(), 1);
    EXPECT_EQ(target.tracks.GetHead(), &kept);
    ASSERT_EQ(target.emotions.GetCount(), 1);
    EXPECT_EQ(target.emotions.GetHead(), &calm);
    SECAInstrument* copied = nullptr;
    ASSERT_TRUE(target.instruments.Lookup("Bass", copied));
    EXPECT_NE(copied, &bass);
    EXPECT_TRUE(*copied == bass);
    // The source's map holds the address of a stack instrument, so a style can't delete its
    // instruments when it ends. The copy made by the assignment is therefore freed here.
    delete copied;
}
