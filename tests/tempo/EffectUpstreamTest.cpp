// The effect's upstream chain as the ring's source: its audio and the
// markers its fill function hands over with each piece.
#include "tempo/EffectUpstream.h"

#include "EffectMixdownFixture.h"
#include "audiofx/Converters.h"
#include "audiofx/EffectFactory.h"
#include "tempo/ProcessSlots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Frame k of the stream is (k, -k); markers sit at chosen absolute frames.
struct MarkedRamp {
    // The absolute frame the next call starts with; it carries the stream's position from one
    // piece to the next.
    int64_t next = 0;
    std::vector<std::pair<int64_t, TAEMarker>> markers;
};

TAEMarker Marker(int32_t type, const char* name)
{
    // The zeroed marker and the copy limited to one byte less than the field keep the name
    // terminated even when it is cut short.
    TAEMarker m{};
    m.type = type;
    std::strncpy(m.name, name, sizeof m.name - 1);
    return m;
}

// Fills one piece of whatever length the effect asks for and lists the markers that fall into it.
// Advancing the ramp at the end makes successive pieces one unbroken stream.
int FillMarkedRamp(AEOwnerDataHolder* holder)
{
    auto* ramp = static_cast<MarkedRamp*>(holder->ownerData->data);
    auto* out = static_cast<float*>(holder->target);
    const int32_t frames = holder->length / 8;
    for (int32_t i = 0; i < frames; ++i) {
        // Whole numbers of this size are exact in a float, so the tests can compare samples for
        // equality and any lost or repeated frame shows.
        out[2 * i] = static_cast<float>(ramp->next + i);
        out[2 * i + 1] = -static_cast<float>(ramp->next + i);
    }
    // The list belongs to this piece alone; entries kept from the piece before would be delivered
    // twice.
    holder->markers.clear();
    // Each marker is taken by value, because its position is rewritten below and the ramp must
    // keep the absolute frames. The range includes the piece's first frame and excludes its end,
    // so a marker on a border goes to the later piece only.
    for (auto [at, marker] : ramp->markers)
        if (at >= ramp->next && at < ramp->next + frames) {
            // Positions count from the start of the piece: in a piece starting at frame 1024, the
            // marker at 1124 gets position 100.
            marker.position = at - ramp->next;
            holder->markers.push_back(marker);
        }
    ramp->next += frames;
    return 1;
}

class EffectUpstreamTest : public EffectMixdownFixture {
protected:
    void SetUp() override
    {
        EffectMixdownFixture::SetUp();
        playSpec = MakeDefaultPlaySpec(44100);
        effect = CreateAudioEffect(148, &playSpec, 0, nullptr);
        ASSERT_TRUE(effect);
        effect->SwitchOn(true);
        effect->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
        effect->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
        ASSERT_GE(effect->GlobalPlayStart(&playSpec), 0);
        // The fill function reaches the ramp through this pointer on each call, so a test can
        // still set the markers after SetUp has started playback.
        owner.data = &ramp;
        ASSERT_EQ(effect->SetAsynchronFillFunction(&owner, 0, &FillMarkedRamp), 0);
        ASSERT_GE(effect->LocalPlayStart(0), 0);
    }
    // Playback is undone in the reverse order of SetUp, and the effect is released before the base
    // fixture goes.
    void TearDown() override
    {
        effect->LocalPlayStop();
        effect->GlobalPlayStop();
        effect->Release();
        EffectMixdownFixture::TearDown();
    }

    AFXPlaySpec playSpec{};
    CAudioEffect* effect = nullptr;
    MarkedRamp ramp;
    AEOwnerData owner;
};

// The markers of every piece arrive counted from the start of the whole
// read, and only once.
TEST_F(EffectUpstreamTest, APieceMarkersArriveAtTheirFrameInTheRead)
{
    ramp.markers = {{100, Marker(AE_MARKER_BEAT, "Beat")},
                    {1124, Marker(AE_MARKER_NAMED, "BPM_W_128.5")},
                    {2500, Marker(AE_MARKER_DATA_END, "Data end")}};
    EffectUpstream upstream(*effect, 8);
    std::vector<float> frames(2 * 3000);
    std::vector<StretchMarker> markers;
    ASSERT_TRUE(upstream.Read(frames.data(), 3000 * 8, markers));
    EXPECT_EQ(frames[2 * 2999], 2999.0f);
    EXPECT_EQ(frames[2 * 2999 + 1], -2999.0f);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].position, 100);
    EXPECT_EQ(markers[0].name, "Beat");
    EXPECT_EQ(markers[0].flags, 0u);
    EXPECT_EQ(markers[1].position, 1124);
    EXPECT_EQ(markers[1].flags, StretchMarker::kNameCarriesParameters);
    EXPECT_EQ(markers[2].position, 2500);
    // The second read covers frames 3000 to 3999, past the last marker at 2500. The list is
    // emptied first, so any entry found afterwards would come from that read.
    markers.clear();
    ASSERT_TRUE(upstream.Read(frames.data(), 1000 * 8, markers));
    EXPECT_TRUE(markers.empty());
}

// Through the ring the markers become the engine's beats, hints and the
// data end.
TEST_F(EffectUpstreamTest, TheRingTurnsTheMarkersIntoBeatsAndHints)
{
    ramp.markers = {{300, Marker(AE_MARKER_BEAT, "Beat")},
                    {1500, Marker(AE_MARKER_BEAT, "Beat")},
                    {2000, Marker(AE_MARKER_NAMED, "BPM_W_128.5")},
                    {2100, Marker(AE_MARKER_NAMED, "LEN_F_96000")},
                    {2600, Marker(AE_MARKER_DATA_END, "Data end")}};
    EffectUpstream upstream(*effect, 8);
    StreamBeatTables tables;
    ASSERT_TRUE(tables.Alloc());
    tables.hostBeatCount = 2;
    ProcessSlotTable slots;
    // The inverse tempo of 1 leaves the time scale alone, so the beats are expected at the very
    // frames of their markers.
    RingFeed feed{&upstream, {}, &tables, &slots, 1.0};
    InputRing ring;
    ASSERT_TRUE(ring.Init(0, 1, 20000, 0));
    ReadInputRing(ring, feed, {0, 3000, true, true}, nullptr, nullptr);
    EXPECT_EQ(ring.newest, 3000);
    EXPECT_EQ(tables.beats[0], 300);
    EXPECT_EQ(tables.beats[1], 1500);
    EXPECT_EQ(tables.tempoHint, 128.5f);
    EXPECT_EQ(tables.tempoHintW, 1);
    EXPECT_EQ(tables.lengthHint, 96000);
    // The data end is only noted: the ring still takes in all 3000 frames asked for, 400 of them
    // beyond it.
    EXPECT_EQ(ring.dataEnd, 2600);
    FreeInputRing(ring);
}

} // namespace
