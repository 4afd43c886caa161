/*
 * Drives a ring buffer of upstream audio through fills, reads and cursor moves, addressing audio
 * by absolute frame number. The source numbers its frames, so a copied value tells which frame it
 * came from, and the recorded piece sizes tell how a pull was split. Ring, feed and slots keep
 * their state between reads, so the order of reads within a test decides what the ring holds.
 * Refused or short requests are recognised by their log texts.
 */
#include "tempo/InputRing.h"
#include "tempo/ProcessSlots.h"

#include "DiagnosticLog.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Upstream audio whose frame k is (k, -k), in the ring's format, with
// markers at chosen absolute positions.
class RampSource : public UpstreamSource {
public:
    explicit RampSource(bool sixteenBit) : m_sixteenBit(sixteenBit) {}
    bool Read(void* target, int32_t bytes, std::vector<StretchMarker>& markers) override
    {
        // A stereo frame takes 4 bytes as two 16-bit values and 8 as two floats.
        const int32_t frames = bytes / (m_sixteenBit ? 4 : 8);
        for (int32_t i = 0; i < frames; ++i) {
            // Values stay exact up to frame 32767 in 16-bit form, so tests in that format must
            // keep their positions below that.
            const auto k = static_cast<float>(next + i);
            if (m_sixteenBit) {
                static_cast<int16_t*>(target)[2 * i] = static_cast<int16_t>(k);
                static_cast<int16_t*>(target)[2 * i + 1] = static_cast<int16_t>(-k);
            } else {
                static_cast<float*>(target)[2 * i] = k;
                static_cast<float*>(target)[2 * i + 1] = -k;
            }
        }
        // Positions are reported relative to the piece: a marker at 1050 in a piece starting at
        // 1000 goes out as 50. The half-open range reports a marker on a border once.
        for (auto [at, name] : markerAt)
            if (at >= next && at < next + frames)
                markers.push_back({at - next, name, 0, -1});
        next += frames;
        pieces.push_back(frames);
        return true;
    }

    int32_t next = 0;
    std::vector<int32_t> pieces;
    std::map<int32_t, std::string> markerAt;

private:
    bool m_sixteenBit;
};

class InputRingTest : public ::testing::Test {
protected:
    // Must run before the ring is used. The feed holds only a raw pointer, so the fixture has to
    // keep the source alive.
    void Make(int32_t size, bool sixteenBit = false)
    {
        source = std::make_unique<RampSource>(sixteenBit);
        feed.source = source.get();
        feed.slots = &slots;
        ASSERT_TRUE(ring.Init(sixteenBit ? InputRing::kFormat16 : 0, 1, size, 0));
    }
    std::vector<float> Read(int32_t position, int32_t frames, bool fill = true)
    {
        // Prefilled with -1 so that an untouched buffer differs from silence.
        std::vector<float> out(2 * static_cast<size_t>(frames), -1.0f);
        ReadInputRing(ring, feed, {position, frames, fill, true}, out.data(), nullptr);
        return out;
    }

    std::unique_ptr<RampSource> source;
    RingFeed feed;
    ProcessSlotTable slots;
    InputRing ring;
};

TEST_F(InputRingTest, AFirstReadPullsWhatIsMissing)
{
    Make(70000);
    const std::vector<float> out = Read(0, 1000);
    EXPECT_EQ(source->pieces, std::vector<int32_t>{1000});
    EXPECT_EQ(ring.oldest, 0);
    EXPECT_EQ(ring.newest, 1000);
    EXPECT_EQ(out[2 * 999], 999.0f);
    EXPECT_EQ(out[2 * 999 + 1], -999.0f);
    // Overlapping reads pull only the frames beyond the newest.
    Read(500, 1000);
    EXPECT_EQ(source->pieces, (std::vector<int32_t>{1000, 500}));
    EXPECT_EQ(ring.totalPulled, 1500);
}

TEST_F(InputRingTest, AFillAcrossTheEndPullsTwoPiecesAndDropsTheOldest)
{
    Make(1000);
    Read(0, 700);
    // 500 frames are missing: 300 fit up to the buffer's end and 200 go to its start, overwriting
    // frames 0 to 199. The oldest frame is then 200, at index 200.
    const std::vector<float> out = Read(600, 600);
    EXPECT_EQ(source->pieces, (std::vector<int32_t>{700, 300, 200}));
    EXPECT_EQ(ring.wrapped, 1);
    EXPECT_EQ(ring.newest, 1200);
    EXPECT_EQ(ring.oldest, 200);
    EXPECT_EQ(ring.startIndex, 200);
    for (int32_t i = 0; i < 600; ++i)
        ASSERT_EQ(out[2 * static_cast<size_t>(i)], static_cast<float>(600 + i)) << i;
}

TEST_F(InputRingTest, AReadBeforeTheOldestFrameStartsThere)
{
    DiagnosticLog log;
    Make(1000);
    Read(0, 900);
    Read(900, 500); // now holds [400, 1400)
    EXPECT_EQ(Read(400, 1)[0], 400.0f);
    EXPECT_TRUE(log.texts.empty());
    // Frame 100 is gone, so the copy begins at 400 and still gives ten frames; out[18] is the left
    // value of the tenth, 409.
    const std::vector<float> out = Read(100, 10);
    EXPECT_TRUE(log.Has("Ringbuffermaterial zu wenig am Anfang"));
    EXPECT_EQ(out[0], 400.0f);
    EXPECT_EQ(out[18], 409.0f);
}

TEST_F(InputRingTest, RequestsOfTheRingsSizeAreRefused)
{
    DiagnosticLog log;
    Make(1000);
    // A request equal to the ring's size is already too large.
    FillInputRing(ring, feed, 1000, false, 0);
    EXPECT_TRUE(log.Has("RB Anforderung > RBSize"));
    FillInputRing(ring, feed, 0, false, 0);
    EXPECT_TRUE(log.Has("RB Anforderung < 0"));
    const std::vector<float> out = Read(0, 1000);
    EXPECT_TRUE(log.Has("Man will mehr lesen als im Ringbuffer vorhanden ist"));
    EXPECT_EQ(out[0], -1.0f); // nothing copied
    EXPECT_TRUE(source->pieces.empty());

    // The 16-bit writer reports an empty request in its own words.
    InputRing shorts;
    ASSERT_TRUE(shorts.Init(InputRing::kFormat16, 1, 1000, 0));
    FillInputRing(shorts, feed, -5, false, 0);
    EXPECT_TRUE(log.Has("RB Anforderung Länge kleiner Null"));
    EXPECT_EQ(shorts.newest, 0);
}

TEST_F(InputRingTest, FramesBeyondTheNewestReadAsSilence)
{
    DiagnosticLog log;
    Make(1000);
    Read(0, 800);
    Read(800, 800); // wraps: the buffer's start holds frames 1000..1599
    // Without a fill only frames 1550 to 1599 are held. Index 600, where frame 1600 would go,
    // still has frame 600, so the zeros prove that stale audio is not passed on.
    const std::vector<float> out = Read(1550, 100, false);
    EXPECT_TRUE(log.Has("Ringbuffermaterial zu wenig am Ende"));
    EXPECT_EQ(out[2 * 49], 1599.0f);
    EXPECT_EQ(out[2 * 50], 0.0f);
    EXPECT_EQ(out[2 * 99 + 1], 0.0f);
}

TEST_F(InputRingTest, FormatsConvertWithoutScaling)
{
    Make(1000, true);
    std::vector<float> floats(2 * 4);
    // The source cannot seek, so the value 300 shows that the empty ring pulled from frame 0 on.
    ReadInputRing(ring, feed, {300, 4, true, true}, floats.data(), nullptr);
    EXPECT_EQ(floats[0], 300.0f);
    EXPECT_EQ(floats[7], -303.0f);

    InputRing floatRing;
    ASSERT_TRUE(floatRing.Init(0, 1, 100, 0));
    struct Fractions : UpstreamSource {
        bool Read(void* target, int32_t bytes, std::vector<StretchMarker>&) override
        {
            auto* f = static_cast<float*>(target);
            for (int32_t i = 0; i < bytes / 4; ++i)
                f[i] = i % 2 ? -2.9f : 2.9f;
            return true;
        }
    } fractions;
    RingFeed fractionFeed;
    fractionFeed.source = &fractions;
    int16_t shorts[2] = {};
    // The output pointer that is not null picks the sample format delivered.
    ReadInputRing(floatRing, fractionFeed, {0, 1, true, true}, nullptr, shorts);
    EXPECT_EQ(shorts[0], 2); // toward zero
    EXPECT_EQ(shorts[1], -2);
}

TEST_F(InputRingTest, MarkersOfEveryPieceReachTheTables)
{
    StreamBeatTables tables;
    ASSERT_TRUE(tables.Alloc());
    tables.hostBeatCount = 3;
    Make(1000);
    feed.beatTables = &tables;
    source->markerAt = {{650, "Beat"}, {720, "Beat"}, {1050, "Beat"}};
    Read(0, 700);
    Read(600, 600); // pieces of 300 and 200 across the end
    EXPECT_EQ(tables.beatWrite, 3);
    // The tables hold absolute positions: 720 arrives as 20 in the piece that starts at 700.
    EXPECT_EQ(tables.beats[0], 650);
    EXPECT_EQ(tables.beats[1], 720);
    EXPECT_EQ(tables.beats[2], 1050);
}

TEST_F(InputRingTest, ADataEndEndsTheSlotsAtItsAbsolutePosition)
{
    Make(10000);
    feed.inverseTempo = 2.0;
    source->markerAt = {{1100, "Data end"}};
    Read(0, 1000);
    // The read starts inside the held frames: the new frames begin at 1000.
    Read(500, 1000);
    // The marker arrives as 100 and counts from the piece's start at 1000; counted from the read
    // position 500 it would give 600.
    EXPECT_EQ(slots[0].end, 1100);
    EXPECT_EQ(slots[39].end, 1100);
    EXPECT_EQ(slots[0].endOut, 550);
    EXPECT_EQ(slots.OverallEnd(), 2200);
}

TEST_F(InputRingTest, CursorsWrapAtTheBufferEdges)
{
    DiagnosticLog log;
    Make(100);
    // Cursors count single values, not frames: 100 stereo frames make 200 values, so 198 is the
    // last frame's start and advancing from it wraps to 0.
    int32_t cursor = 196;
    AdvanceRingCursor(ring, cursor, 2);
    EXPECT_EQ(cursor, 198);
    AdvanceRingCursor(ring, cursor, 2);
    EXPECT_EQ(cursor, 0);
    StepRingCursorBack(ring, cursor);
    // Stepping back from 0 gives the full length, one past the last value, so this cursor is not
    // yet an index to read at.
    EXPECT_EQ(cursor, 200);
    cursor = 1;
    StepRingCursorBack(ring, cursor);
    EXPECT_EQ(cursor, 1);
    // One value further below zero than the buffer is long, which is reported.
    cursor = -201;
    StepRingCursorBack(ring, cursor);
    EXPECT_TRUE(log.Has("RB Pointer außerhalb Speicher"));
}

} // namespace
