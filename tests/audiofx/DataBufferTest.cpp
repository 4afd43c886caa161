// The effect data buffer's counting, read-back errors and held-back end
// marker, the marker types of project markers, and the channel flags and
// length rules of the multi-channel buffer.
#include "audiofx/AEDataBuffer.h"
#include "model/records/ModelRecords.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Ten bytes go in before the count starts and stay outside it, so the count reads 20 + 5 = 25
// while the buffer holds 35. The size checks below build on those 35 held bytes.
TEST(AEDataBuffer, CountingFollowsTheValidatedBytesAndHoldsTheHintBack)
{
    CAEDataBuffer buffer(0);
    EXPECT_EQ(buffer.GetCount(), -1); // no storage yet
    const std::vector<uint8_t> bytes(64, 3);
    ASSERT_EQ(buffer.WriteData(bytes.data(), 10), 0);
    EXPECT_EQ(buffer.GetCount(), -1); // not counting
    buffer.StartCounting();
    EXPECT_EQ(buffer.OldestPosition(), 0);
    EXPECT_EQ(buffer.GetCount(), 0);
    ASSERT_EQ(buffer.WriteData(bytes.data(), 20), 0);
    ASSERT_EQ(buffer.WriteData(bytes.data(), 5), 0);
    EXPECT_EQ(buffer.GetCount(), 25);
    // While a count runs, a growth takes what is asked, not the hint.
    ASSERT_TRUE(buffer.RequestBuffer(8, 1000));
    // The requested room is never validated, so the held bytes stay at 35 for the next growth.
    EXPECT_EQ(buffer.Size(), 35 + 8);
    buffer.StopCounting();
    EXPECT_EQ(buffer.GetCount(), -1);
    // The 8 free bytes left by the last growth cannot take 16, so the buffer has to grow again.
    // With no count running the larger hint decides the new size.
    ASSERT_TRUE(buffer.RequestBuffer(16, 1000));
    EXPECT_EQ(buffer.Size(), 35 + 1000);
    // Released bytes move the oldest position on.
    ASSERT_TRUE(buffer.GetDataPointer(12));
    // Reading alone does not release bytes; the block just fetched is given back here, and that
    // moves the oldest position from 0 to 12.
    buffer.Invalidate(12);
    buffer.StartCounting();
    EXPECT_EQ(buffer.OldestPosition(), 12);
    // The count started above is still running here, so the -1 that follows comes from Clear and
    // not from an earlier stop.
    buffer.Clear();
    EXPECT_EQ(buffer.GetCount(), -1);
    ASSERT_EQ(buffer.WriteData(bytes.data(), 4), 0);
    EXPECT_EQ(buffer.GetCount(), -1); // Clear ended the count
}

// Room beyond what 32 bits count is no room: the buffer empties, nothing is
// thrown, and it takes data again afterwards.
TEST(AEDataBuffer, RoomThatCannotBeHadEmptiesTheBuffer)
{
    CAEDataBuffer buffer(0);
    const std::vector<uint8_t> bytes(16, 5);
    ASSERT_EQ(buffer.WriteData(bytes.data(), 16), 0);
    // With 16 bytes held, the total would be INT32_MAX + 8, which a signed 32-bit size cannot
    // express. The held bytes are given up as well, hence the zero size.
    EXPECT_EQ(buffer.RequestBuffer(INT32_MAX - 8, 0), nullptr);
    EXPECT_EQ(buffer.Held(), 0);
    EXPECT_EQ(buffer.Size(), 0);
    ASSERT_EQ(buffer.WriteData(bytes.data(), 16), 0);
    // The source has just 16 bytes, so the write must fail before it copies anything; a copy first
    // would read far past the vector.
    ASSERT_EQ(buffer.WriteData(bytes.data(), INT32_MAX - 4), -2);
    EXPECT_EQ(buffer.Held(), 0);
}

TEST(AEDataBuffer, SetReadPositionAnswers)
{
    CAEDataBuffer empty(0);
    uint8_t byte = 0;
    // A null block is answered with -8 even while there is no storage; a real pointer gets -4 in
    // that state.
    EXPECT_EQ(empty.SetReadPosition(nullptr, 1), -8);
    EXPECT_EQ(empty.SetReadPosition(&byte, 1), -4);
    CAEDataBuffer buffer(0);
    const std::vector<uint8_t> bytes(32, 1);
    ASSERT_EQ(buffer.WriteData(bytes.data(), 32), 0);
    const uint8_t* block = buffer.GetDataPointer(16);
    ASSERT_TRUE(block);
    // The block read covers offsets 0 to 15, so offset 16 is refused although 32 bytes were
    // written.
    EXPECT_EQ(buffer.SetReadPosition(block + 16, 1), -3);
    EXPECT_EQ(buffer.SetReadPosition(block + 12, 4), 0);
    // 16 bytes were unread after the read; stepping back to offset 12 returns 4 of them, which
    // makes 20.
    EXPECT_EQ(buffer.Unread(), 20);
}

TAEMarker Marker(int32_t type, int64_t position)
{
    TAEMarker m{};
    m.type = type;
    m.position = position;
    return m;
}

// Reduces a block's markers to type and position pairs, with positions counted from the block's
// start. The loop also stops at 8, so a larger returned count cannot run past the array.
std::vector<std::pair<int32_t, int64_t>> BlockMarkers(CAEDataBuffer& buffer, const uint8_t* block)
{
    TAEMarker out[8];
    const int32_t n = buffer.GetMarkers(block, out, 8);
    std::vector<std::pair<int32_t, int64_t>> found;
    for (int32_t i = 0; i < n && i < 8; ++i)
        found.emplace_back(out[i].type, out[i].position);
    return found;
}

TEST(AEDataBuffer, AHeldBackEndMarkerGoesOutInStreamOrder)
{
    CAEDataBuffer buffer(0);
    // Writes one 40-byte block in the order the buffer is used: request room, attach markers to
    // it, fill it, validate it. A failed ASSERT in here leaves the lambda but not the test, so the
    // checks after the call still run.
    auto write = [&](std::vector<TAEMarker> markers) {
        uint8_t* room = buffer.RequestBuffer(40, 0);
        ASSERT_TRUE(room);
        buffer.AddMarkers(room, markers.data(), static_cast<int32_t>(markers.size()), 1.0);
        std::memset(room, 0, 40);
        ASSERT_EQ(buffer.ValidateBuffer(room, 40), 40);
    };
    const TAEMarker end = Marker(AE_MARKER_DATA_END, 20);
    buffer.SetPendingEndMarker(&end);
    // The calculation's own data end gives way to the held-back one.
    write({Marker(AE_MARKER_BEAT, 10), Marker(AE_MARKER_DATA_END, 25), Marker(AE_MARKER_BEAT, 30)});
    const uint8_t* first = buffer.GetDataPointer(40);
    ASSERT_TRUE(first);
    using Found = std::vector<std::pair<int32_t, int64_t>>;
    // The written data end at 25 is gone, and the held-back one at 20 is sorted in between the
    // beats at 10 and 30.
    EXPECT_EQ(BlockMarkers(buffer, first), (Found{{1, 10}, {2, 20}, {1, 30}}));
    // A later block starts with the end of the stream.
    write({Marker(AE_MARKER_BEAT, 5)});
    const uint8_t* second = buffer.GetDataPointer(40);
    ASSERT_TRUE(second);
    // No data end was written with this block. The pending one still applies after the first block
    // was read, and since its place has passed it lands at position 0, before the beat at 5.
    EXPECT_EQ(BlockMarkers(buffer, second), (Found{{2, 0}, {1, 5}}));
}

TEST(AEDataBuffer, ProjectMarkersGiveTheirTypesAndTypesTheirNames)
{
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t type;
    };
    // Flag 0x4000 wins over the name, so a flagged "Beat" counts as named. Otherwise case is
    // ignored, and "Upbar 3" shows that a bar is found inside a longer name.
    for (const Case c : {Case{"Beat", 0x4000, AE_MARKER_NAMED},
                         {"", 0, AE_MARKER_NONE},
                         {"data END", 0, AE_MARKER_DATA_END},
                         {"Loop end", 0, AE_MARKER_LOOP_END},
                         {"beat", 0, AE_MARKER_BEAT},
                         {"QUAR", 0, AE_MARKER_QUARTER},
                         {"Bar", 0, AE_MARKER_BAR},
                         {"Upbar 3", 0, AE_MARKER_BAR},
                         {"Chorus", 0, AE_MARKER_NONE}}) {
        MarkerListEntry marker{};
        // The entry starts zeroed and the copy stops one short of the field, so the name stays
        // terminated.
        std::strncpy(marker.mle_Name, c.name, sizeof marker.mle_Name - 1);
        marker.mle_Flags = c.flags;
        EXPECT_EQ(GetMarkerTypeFromProjectMarker(marker), c.type) << c.name;
    }
    struct Name {
        int32_t type;
        const char* name;
    };
    for (const Name n : {Name{1, "Beat"}, {2, "Data end"}, {4, "Loop end"}, {8, "Bar"}, {16, "Quar"}, {32, "Verse"}}) {
        TAEMarker m = Marker(n.type, 0);
        // Each marker carries its own name, yet type 32 alone answers with it; the other listed
        // types give their fixed names.
        std::strcpy(m.name, "Verse");
        EXPECT_STREQ(GetMarkerTypeName(m), n.name) << n.type;
    }
    EXPECT_EQ(GetMarkerTypeName(Marker(64, 0)), nullptr);
}

TEST(AudioBlocks, AlignedAndAFreeWithoutSizeIsRefused)
{
    EXPECT_EQ(AllocAudioBlock(0), nullptr);
    void* block = AllocAudioBlock(100);
    ASSERT_TRUE(block);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
    EXPECT_FALSE(AudioBlockFreeFailed());
    FreeAudioBlock(nullptr, 0);
    EXPECT_FALSE(AudioBlockFreeFailed());
    // A refused free leaves the block allocated, so it must be freed again with its real size
    // below or it would leak.
    FreeAudioBlock(block, 0);
    EXPECT_TRUE(AudioBlockFreeFailed());
    std::memset(block, 1, 100); // still ours
    FreeAudioBlock(block, 100);
    EXPECT_FALSE(AudioBlockAllocationFailed());
    // The failure state is not tied to an object, so it is cleared here to keep the refused free
    // from showing in later tests.
    ClearAudioBlockFailures();
}

TEST(MultiChannelBuffer, FlagsCountAndTheExtraPointer)
{
    CAEMultiChannelBuffer channels;
    uint8_t blocks[4][16];
    // Request 0x1 matches channels 0, 1 and 3, and 0x4 matches 0 and 2. Request 0x2 would match 2
    // and 3 but stops at channel 2, giving 1.
    const uint32_t flags[4] = {0x5, 0x1, 0x6, 0x3};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(channels.SetChannel(i, blocks[i], 16));
        channels.SetChannelFlags(i, flags[i]);
    }
    struct Case {
        uint32_t request;
        int count;
    };
    // 0x2 in the request stops at the first channel that has all the bits.
    for (const Case c : {Case{0, 4}, {0x1, 3}, {0x4, 2}, {0x5, 1}, {0x2, 1}, {0x3, 1}, {0x8, 0}})
        EXPECT_EQ(channels.CountChannels(c.request), c.count) << c.request;
    EXPECT_TRUE(channels.HasChannelFlags(2, 0x6));
    EXPECT_FALSE(channels.HasChannelFlags(2, 0x1));
    // An index out of range answers false even when no flags are asked for.
    EXPECT_FALSE(channels.HasChannelFlags(40, 0));
    // An absent channel is not counted, whatever its flags.
    channels.RemoveChannel(0);
    EXPECT_EQ(channels.CountChannels(0x4), 1);

    int extra = 0;
    channels.SetExtra(&extra);
    EXPECT_EQ(channels.TakeExtra(false), &extra);
    // Passing true hands the pointer over and forgets it, while false just looks, so the next call
    // finds null.
    EXPECT_EQ(channels.TakeExtra(true), &extra);
    EXPECT_EQ(channels.TakeExtra(false), nullptr);
    channels.SetExtra(&extra);
    channels.ResetChannels();
    EXPECT_EQ(channels.TakeExtra(false), nullptr);
    // Channel 2 had flags 0x6 before the reset; setting it again must not bring them back.
    ASSERT_TRUE(channels.SetChannel(2, blocks[2], 16));
    EXPECT_FALSE(channels.HasChannelFlags(2, 0x2));
    EXPECT_EQ(channels.CountChannels(0x4), 0);
}

TEST(MultiChannelBuffer, ChannelLengthsFollowTheFirstAndOwnedChannelZero)
{
    CAEMultiChannelBuffer channels;
    uint8_t foreign[64];
    ASSERT_TRUE(channels.SetChannel(0, nullptr, 32));
    EXPECT_EQ(channels.ChannelLength(), 32);
    EXPECT_FALSE(channels.SetChannel(1, nullptr, 48)); // an owned block must match
    EXPECT_FALSE(channels.SetChannel(2, foreign, 16)); // a foreign one must hold the length
    EXPECT_TRUE(channels.SetChannel(1, nullptr, 32));
    EXPECT_TRUE(channels.SetChannel(2, foreign, 64));
    EXPECT_EQ(channels.CountChannels(), 3);

    channels.ResetChannels();
    ASSERT_TRUE(channels.SetChannel(1, foreign, 64));
    ASSERT_TRUE(channels.SetChannel(0, nullptr, 16));
    // The owned channel 0 sets the common length although channel 1 was there first with 64 bytes.
    EXPECT_EQ(channels.ChannelLength(), 16);
    // Freeing the owned blocks takes the channels that used them along.
    channels.FreeOwnedChannels();
    EXPECT_EQ(channels.GetChannel(0, 0), nullptr);
    // Channel 1 points at the test's own array, so freeing the owned blocks must leave it in
    // place.
    EXPECT_EQ(channels.GetChannel(1, 0), foreign);
    EXPECT_EQ(channels.CountChannels(), 1);
}

} // namespace
