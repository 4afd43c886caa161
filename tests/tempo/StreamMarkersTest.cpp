/*
 * Checks how named markers in a stream of chunks become beat and quarter tables, tempo and length
 * hints, and the ring's data end. The fixture feeds chunks of 1000 frames one after another, with
 * ring and tables kept between them, so write positions and the expected start of the next chunk
 * carry over. Marker positions count from the start of their chunk and are stored as stream
 * positions. A separate test covers the search for end markers in a plain list.
 */
#include "tempo/InputRing.h"
#include "tempo/StreamMarkers.h"

#include "DiagnosticLog.h"

#include <gtest/gtest.h>

namespace {

StretchMarker Named(const char* name, int32_t position = 0, uint32_t flags = 0)
{
    // The last field is the absolute position that FindEndMarkers hands out for a data end; -1
    // stands for none.
    return StretchMarker{position, name, flags, -1};
}

class StreamMarkersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tables.Alloc()); }
    // One chunk of 1000 frames following the previous one.
    void Chunk(const std::vector<StretchMarker>& markers)
    {
        // `next` is the chunk's start in the stream: a marker at 5 in the second chunk is stored
        // as 1005.
        CollectStreamMarkers(ring, markers, tables, next, 1000);
        next += 1000;
    }

    InputRing ring;
    StreamBeatTables tables;
    int32_t next = 0;
};

TEST_F(StreamMarkersTest, BeatsAndQuartersGoToTheirTablesOnceEach)
{
    // A host beat count above zero lets the beat index run on from chunk to chunk; without it the
    // index returns to 0.
    tables.hostBeatCount = 4;
    // Names match in any case, so "Beat" and "beat" at the same position count as one beat. "Bar"
    // enters neither table.
    Chunk({Named("Beat", 10), Named("beat", 10), Named("QUAR", 20), Named("Bar", 30)});
    Chunk({Named("Beat", 5), Named("Quar", 20)});
    EXPECT_EQ(tables.beatWrite, 2);
    EXPECT_EQ(tables.beats[0], 10);
    EXPECT_EQ(tables.beats[1], 1005);
    EXPECT_EQ(tables.quarterWrite, 2);
    EXPECT_EQ(tables.quarters[1], 1020);
    EXPECT_EQ(ring.lastBeat, 1005);
}

TEST_F(StreamMarkersTest, DataEndSetsTheRingsEndAndStaysOutOfTheBeatTable)
{
    DiagnosticLog log;
    next = 5000;
    // The expected start has to agree with `next`, or this first chunk would already be logged as
    // a gap.
    tables.expectedChunkStart = 5000;
    Chunk({Named("Data end", 100)});
    EXPECT_EQ(ring.dataEnd, 5100);
    EXPECT_EQ(tables.beatWrite, 0);
    EXPECT_EQ(tables.beats[0], 0);
    EXPECT_TRUE(log.texts.empty());
    // The previous chunk ended at 6000, so a start at 9000 is a jump.
    next = 9000; // a gap
    Chunk({});
    EXPECT_TRUE(log.Has("Markersaugfunktion Startpos Diskontuninität"));
}

TEST_F(StreamMarkersTest, WithoutHostBeatsTheBeatIndexReturnsToItsStart)
{
    Chunk({Named("Beat", 10)});
    EXPECT_EQ(tables.beatWrite, 1);
    Chunk({Named("Beat", 10)});
    EXPECT_EQ(tables.beatWrite, 1); // back to 0, then the new beat
    EXPECT_EQ(tables.beats[0], 1010);
}

TEST_F(StreamMarkersTest, NamesCarryTempoAndLengthHintsOnlyWithTheirFlag)
{
    // The cases pin a tempo range of 2 to 480 with both ends included; a value outside it leaves
    // the hint at 0. Unlike beat names, these are case-sensitive, and a length needs its F or O
    // part.
    constexpr uint32_t kFlag = StretchMarker::kNameCarriesParameters;
    struct Case {
        const char* name;
        uint32_t flags;
        float tempo;
        int32_t w, a, length;
    } const cases[] = {
        {"Tempo_BPM_W_128.5", kFlag, 128.5f, 1, 0, 0},
        {"BPM__A__90", kFlag, 90, 0, 1, 0},
        {"BPM_120", kFlag, 120, 0, 0, 0},
        {"BPM_480", kFlag, 480, 0, 0, 0},
        {"BPM_480.01", kFlag, 0, 0, 0, 0},
        {"BPM_A_2", kFlag, 2, 0, 1, 0},
        {"BPM_W_1.99", kFlag, 0, 0, 0, 0},
        {"BPM_x", kFlag, 0, 0, 0, 0},
        {"BPM_nan", kFlag, 0, 0, 0, 0}, // no number compares inside the range
        {"BPM_W_inf", kFlag, 0, 0, 0, 0},
        {"Tempo_BPM_W_128.5", 0, 0, 0, 0, 0},
        {"RMX_BPM_120", kFlag, 0, 0, 0, 0},
        {"bpm_120", kFlag, 0, 0, 0, 0},
        {"LEN_F_96000", kFlag, 0, 0, 0, 96000},
        {"Loop_LEN__O_44100", kFlag, 0, 0, 0, 44100},
        {"LEN_96000", kFlag, 0, 0, 0, 0},
        {"LEN_F_99999999999", kFlag, 0, 0, 0, 0},
        {"LEN_F_", kFlag, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh tables for each case keep a hint from an earlier name from passing as this one's.
        StreamBeatTables fresh;
        ASSERT_TRUE(fresh.Alloc());
        CollectStreamMarkers(ring, {Named(c.name, 0, c.flags)}, fresh, 0, 1000);
        EXPECT_EQ(fresh.tempoHint, c.tempo) << c.name;
        EXPECT_EQ(fresh.tempoHintW, c.w) << c.name;
        EXPECT_EQ(fresh.tempoHintA, c.a) << c.name;
        EXPECT_EQ(fresh.lengthHint, c.length) << c.name;
    }
}

TEST_F(StreamMarkersTest, FullTablesWrapToTheirFirstEntry)
{
    // The count must be nonzero here, or the beat index would restart with each chunk and never
    // reach the end of the table.
    tables.hostBeatCount = 1000;
    for (int32_t i = 1; i <= 102; ++i)
        Chunk({Named("Beat", i), Named("Quar", i)});
    // The 101st beat (index 0) and the 102nd quarter (index 0).
    EXPECT_EQ(tables.beats[0], 101 * 1000 + 101 - 1000);
    // Chunk i starts at (i - 1) * 1000, so beat 102 lies at 101102. Beats wrap after 100 entries
    // and quarters after 101, which is why the same marker sits at index 1 here and at 0 among the
    // quarters.
    EXPECT_EQ(tables.beats[1], 102 * 1000 + 102 - 1000);
    EXPECT_EQ(tables.quarters[100], 101 * 1000 + 101 - 1000);
    EXPECT_EQ(tables.quarters[0], 102 * 1000 + 102 - 1000);
}

TEST(EndMarkers, TheFirstDataOrLoopEndEndsTheWalk)
{
    // The walk stops at the data end, so the loop end behind it is never read and stays -1.
    const EndMarkers data = FindEndMarkers({{10, "Beat", 0, -1}, {40, "DATA END", 0, 7040}, {50, "Loop end", 0, -1}});
    EXPECT_TRUE(data.found);
    EXPECT_EQ(data.dataEnd, 40);
    EXPECT_EQ(data.dataEndAbsolute, 7040);
    EXPECT_EQ(data.loopEnd, -1);
    const EndMarkers loop = FindEndMarkers({{50, "Loop end", 0, -1}, {60, "Data end", 0, -1}});
    // `found` speaks of a data end only; it stays false although a loop end was found.
    EXPECT_FALSE(loop.found);
    EXPECT_EQ(loop.loopEnd, 50);
    EXPECT_EQ(loop.dataEnd, -1);
}

} // namespace
