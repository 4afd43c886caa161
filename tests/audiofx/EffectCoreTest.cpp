// The framework's core: the guarded list, the type names, the data buffer,
// the effect base's parameters and states, the formats 4 to 7 and their
// conversions, and the processing modes with latency.
#include "audiofx/AEDataBuffer.h"
#include "audiofx/AudioEffect.h"
#include "audiofx/EffectTypeNames.h"
#include "audiofx/MRList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace {

TEST(MRList, WalksRemovesAndRestoresNestedPositions)
{
    int a = 1, b = 2, c = 3;
    CMRList<int> list(true);
    EXPECT_EQ(list.ReplaceCurrent(&a), nullptr); // no current element yet
    EXPECT_EQ(list.RemoveCurrent(), nullptr);
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    EXPECT_EQ(list.GetFirst(), &a);
    EXPECT_EQ(list.GetNext(), &b);
    // A nested walk leaves the outer position where it was.
    list.PushPosition();
    list.PushPosition();
    EXPECT_EQ(list.GetLast(), &c);
    list.PopPosition();
    list.PopPosition();
    EXPECT_EQ(list.GetCurrent(), &b);
    EXPECT_EQ(list.GetNext(), &c);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetCurrent(), &c); // stays on the last element
    // Removing the first element makes the new first one current.
    list.GetFirst();
    EXPECT_EQ(list.RemoveCurrent(), &a);
    EXPECT_EQ(list.GetCurrent(), &b);
    EXPECT_EQ(list.RemoveHead(), &b);
    EXPECT_EQ(list.RemoveHead(), &c);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);
}

TEST(EffectTypeNames, PlainAndNumbered)
{
    EXPECT_STREQ(GetAudioEffectTypeName(350, false), "Denoiser");
    EXPECT_STREQ(GetAudioEffectTypeName(350, true), "Denoiser 2");
    EXPECT_STREQ(GetAudioEffectTypeName(42, true), "Echo with Feedback");
    EXPECT_STREQ(GetAudioEffectTypeName(401, true), "Adv.Dynamics 3");
    for (int t : {2, 4, 16, 1000, -5})
        EXPECT_STREQ(GetAudioEffectTypeName(t, false), "unknown Effect ID") << t;
}

TEST(AEDataBuffer, FifoOrderUnderrunAndScaledRelease)
{
    CAEDataBuffer buffer(64);
    std::vector<uint8_t> in(40);
    std::iota(in.begin(), in.end(), 0);
    ASSERT_EQ(buffer.WriteData(in.data(), 40), 0);
    const uint8_t* first = buffer.GetDataPointer(16);
    ASSERT_TRUE(first);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(buffer.Invalidate(16), 16);
    // More than the room: the buffer grows and keeps the order.
    ASSERT_EQ(buffer.WriteData(in.data(), 40), 0);
    const uint8_t* next = buffer.GetDataPointer(40);
    ASSERT_TRUE(next);
    EXPECT_EQ(next[0], 16);
    EXPECT_EQ(next[23], 39);
    EXPECT_EQ(next[24], 0);
    EXPECT_EQ(buffer.GetDataPointer(100), nullptr);
    EXPECT_TRUE(buffer.Status() & 0x8);
    // A factor of 0.5 with frames of 4 bytes: 4, 4, 4 and then 8 bytes.
    CAEDataBuffer scaled(0);
    std::vector<uint8_t> many(200, 1);
    ASSERT_EQ(scaled.WriteData(many.data(), 200), 0);
    ASSERT_TRUE(scaled.GetDataPointer(200));
    std::vector<int32_t> released;
    for (int i = 0; i < 4; ++i)
        released.push_back(scaled.Invalidate(10, 0.5, 4));
    EXPECT_EQ(released, (std::vector<int32_t>{4, 4, 4, 8}));
}

TEST(AEDataBuffer, ValidatingMoreThanRequestedIsCut)
{
    CAEDataBuffer buffer(0);
    uint8_t* room = buffer.RequestBuffer(8, 0);
    ASSERT_TRUE(room);
    EXPECT_EQ(buffer.ValidateBuffer(room, 100), 8);
    EXPECT_EQ(buffer.ValidateBuffer(room, 1), 0); // no longer the write position
}

// A buffer drained by its release starts again at 0: the markers of the
// released bytes must not haunt the new stream or block its markers.
TEST(AEDataBuffer, ADrainedBufferStartsItsMarkersAfresh)
{
    CAEDataBuffer buffer(0);
    auto writeWithBeatAt = [&](int64_t position) {
        uint8_t* block = buffer.RequestBuffer(40, 0);
        ASSERT_TRUE(block);
        TAEMarker beat{};
        beat.type = AE_MARKER_BEAT;
        beat.position = position;
        ASSERT_EQ(buffer.AddMarkers(block, &beat, 1, 1.0), 1);
        buffer.ValidateBuffer(block, 40);
    };
    writeWithBeatAt(30);
    ASSERT_TRUE(buffer.GetDataPointer(40));
    EXPECT_EQ(buffer.Invalidate(40), 40);
    writeWithBeatAt(10);
    const uint8_t* block = buffer.GetDataPointer(40);
    ASSERT_TRUE(block);
    TAEMarker found[4];
    ASSERT_EQ(buffer.GetMarkers(block, found, 4), 1);
    EXPECT_EQ(found[0].position, 10);
}

class PlainEffect : public CAudioEffect {
public:
    explicit PlainEffect(uint32_t properties = AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON)
        : CAudioEffect(0, properties, nullptr)
    {
    }
    int32_t latency = 0;
    float gain = 2.0f;

protected:
    int32_t UserGetPreviewOffsetInSamples() override { return latency; }
    int UserSynchronCalc(void* buffer, int32_t length, CAEMultiChannelBuffer*) override
    {
        if (calcFormat_ & 1) {
            auto* f = static_cast<float*>(buffer);
            for (int32_t i = 0; i < length / 4; ++i)
                f[i] *= gain;
        } else {
            auto* s = static_cast<int16_t*>(buffer);
            for (int32_t i = 0; i < length / 2; ++i)
                s[i] = static_cast<int16_t>(s[i] * gain);
        }
        return 0;
    }
};

TEST(AudioEffect, ParameterRulesAndStates)
{
    PlainEffect e;
    EXPECT_TRUE(e.GetStateFlags() & EFFECT_DEFAULT);
    EXPECT_EQ(e.AddParameter(1, "flat", 2.0f, 2.0f, 2.0f), 0); // min = max is allowed
    EXPECT_EQ(e.AddParameter(2, "bad", 3.0f, 1.0f, 2.0f), -16);
    EXPECT_EQ(e.AddParameter(3, "default out of range", 0.0f, 1.0f, 2.0f), -16);
    EXPECT_EQ(e.AddParameter(50, "a", 0.0f, 1.0f, 0.5f), 0);
    EXPECT_EQ(e.AddParameter(50, "b", 0.0f, 1.0f, 0.5f), -17);
    EXPECT_EQ(e.AddParameter(7, "first", 0.0f, 1.0f, 0.1f), 0);
    EXPECT_EQ(e.AddParameter(7, "second", 0.0f, 1.0f, 0.2f), 0);
    EXPECT_FLOAT_EQ(e.GetParameterValueById(7), 0.1f);
    EXPECT_EQ(e.AddParameter(AFX_PARAM_WET_DRY, "common", 0.0f, 1.0f, 1.0f), -17);
    EXPECT_EQ(e.RemoveParameter(AFX_PARAM_WET_DRY), -17);
    EXPECT_EQ(e.RemoveParameter(7), -2); // not removable
    // Setting the current value still marks the settings changed.
    e.SetParameterValueById(50, 0.5f);
    EXPECT_FALSE(e.GetStateFlags() & EFFECT_DEFAULT);
    EXPECT_TRUE(e.TakeSettingsChanged(true));
    e.SetState(11);
    EXPECT_EQ(e.GetState(), 0u);
    EXPECT_FALSE(e.CheckState(EFFECT_CALC, 3, false, "context"));
}

TEST(AudioEffect, FormatsFollowTheForcedProperties)
{
    PlainEffect stereo(AFX_PROPERTY_SUPPORT_SYNCHRON | AFX_PROPERTY_FORCE_STEREO_CALC);
    EXPECT_EQ(stereo.SetAudioProperty(4, 5), 0);
    EXPECT_EQ(stereo.GetInputFormat(), 5);
    EXPECT_EQ(stereo.GetCalcFormat(), 7);
    EXPECT_EQ(stereo.SetAudioProperty(5, 9), -8);
    EXPECT_EQ(stereo.GetOutputFormat(), 0);
    EXPECT_EQ(stereo.GetPreferredFormat(4), 6);
}

TEST(AudioEffect, ConversionsBetweenTheFormats)
{
    struct Case {
        int32_t bytes;
        int to, from;
        int32_t expected;
    };
    for (const Case& c :
         {Case{100, 7, 4, 400}, Case{100, 4, 7, 25}, Case{0, 7, 4, 0}, Case{100, 6, 5, 100}, Case{100, 9, 4, 0}})
        EXPECT_EQ(ConvertLength(c.bytes, c.to, c.from), c.expected) << c.bytes << " " << c.to << " " << c.from;
    // 16-bit mono 16384, -32768 to float stereo, in place.
    std::vector<float> block(4);
    auto* s = reinterpret_cast<int16_t*>(block.data());
    s[0] = 16384;
    s[1] = -32768;
    ASSERT_EQ(ConvertInPlace(block.data(), 16, 4, 7), 0);
    EXPECT_EQ(block, (std::vector<float>{0.5f, 0.5f, -1.0f, -1.0f}));
    EXPECT_EQ(ConvertInPlace(block.data(), 8, 7, 6), -1); // float to 16-bit is not done here
    EXPECT_EQ(ConvertInPlace(block.data(), 8, 7, 3), -8);
}

AFXPlaySpec PlaySpec(uint32_t mode)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    playSpec.words[0] = mode;
    return playSpec;
}

TEST(EffectProcessing, SynchronNeedsAGlobalStartAndStartsTheLocalRun)
{
    PlainEffect e;
    std::vector<int16_t> block(8, 100);
    EXPECT_EQ(e.DoEffect(block.data(), 16, -1), -4);
    EXPECT_EQ(block[0], 100);
    const AFXPlaySpec playSpec = PlaySpec(PLAY_MODE_SYNCHRON);
    e.SetAudioProperty(4, 6);
    e.SetAudioProperty(5, 6);
    ASSERT_EQ(e.GlobalPlayStart(&playSpec), 0);
    EXPECT_EQ(e.DoEffect(block.data(), 16, -1), 16);
    EXPECT_TRUE(e.GetStateFlags() & EFFECT_LOCAL_PLAYING);
    EXPECT_EQ(block[0], 200);
    // Off: the buffer passes unchanged.
    e.SwitchOn(false);
    EXPECT_EQ(e.DoEffect(block.data(), 16, -1), 0);
    EXPECT_EQ(block[0], 200);
    EXPECT_EQ(e.GlobalPlayStop(), 0);
}

TEST(EffectProcessing, LocalStartRefusesFormatsThatDoNotMeet)
{
    PlainEffect e;
    const AFXPlaySpec async = PlaySpec(PLAY_MODE_ASYNCHRON);
    ASSERT_EQ(e.GlobalPlayStart(&async), 0);
    e.SetAudioProperty(4, 7);
    e.SetAudioProperty(5, 6);
    EXPECT_EQ(e.LocalPlayStart(0), -1);
    e.GlobalPlayStop();
    PlainEffect sync;
    const AFXPlaySpec s = PlaySpec(PLAY_MODE_SYNCHRON);
    ASSERT_EQ(sync.GlobalPlayStart(&s), 0);
    sync.SetAudioProperty(4, 6);
    sync.SetAudioProperty(5, 7);
    EXPECT_EQ(sync.LocalPlayStart(0), -1);
}

// Only an effect that needs the play position is told of its source.
TEST(EffectProcessing, SourceNoticeAndPreviewOffset)
{
    struct Listening : PlainEffect {
        using PlainEffect::PlainEffect;
        int notices = 0;
        int UserSourceNotice(int32_t, int32_t) override { return ++notices; }
    };
    Listening plain, needing(AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROP_NEED_GLOBAL_PLAY_POSITION);
    PlainEffect source;
    ASSERT_EQ(plain.ConnectToSourceEffect(&source), 0);
    ASSERT_EQ(needing.ConnectToSourceEffect(&source), 0);
    EXPECT_EQ(plain.notices, 0);
    EXPECT_EQ(needing.notices, 1);
    EXPECT_EQ(needing.GetPosition(2), 0); // the source has no position yet
    plain.latency = -5;
    EXPECT_EQ(plain.UpdatePreviewOffset(), -5);
    EXPECT_EQ(plain.GetPreviewOffset(false), 0);
    EXPECT_EQ(plain.GetPreviewOffset(true), -5);
}

// A unity-gain run on 16-bit stereo with a latency in frames.
void StartUnity(PlainEffect& e, int32_t latency, uint32_t mode)
{
    e.latency = latency;
    e.gain = 1.0f;
    e.SetAudioProperty(4, 6);
    e.SetAudioProperty(5, 6);
    const AFXPlaySpec playSpec = PlaySpec(mode);
    ASSERT_EQ(e.GlobalPlayStart(&playSpec), 0);
    ASSERT_EQ(e.LocalPlayStart(0), 0);
}

TEST(EffectProcessing, LatencyDelaysTheOutputBySilence)
{
    // 250 frames of 16-bit stereo: 1000 bytes of latency, buffers of 400 bytes.
    PlainEffect e;
    StartUnity(e, 250, PLAY_MODE_SYNCHRON_LATENCY);
    EXPECT_EQ(e.GetLatencyBytes(false, false), 1000);
    std::vector<int16_t> heard;
    int16_t next = 1;
    for (int call = 0; call < 4; ++call) {
        std::vector<int16_t> block(200);
        for (int16_t& v : block)
            v = next++;
        ASSERT_EQ(e.DoEffect(block.data(), 400, -1), 400) << call;
        heard.insert(heard.end(), block.begin(), block.end());
    }
    // Silent, silent, 200 silent bytes then the input from its start.
    EXPECT_TRUE(std::all_of(heard.begin(), heard.begin() + 500, [](int16_t v) { return v == 0; }));
    for (int i = 500; i < 800; ++i)
        ASSERT_EQ(heard[static_cast<size_t>(i)], i - 500 + 1) << i;
}

// A buffer that brings less than it asks for never lets the delayed sound
// out early: with silence still due the rest is computed only once the
// data buffer holds it and the whole latency behind it.
TEST(EffectProcessing, TheDelayedSoundWaitsUntilTheLatencyIsHeldBehindIt)
{
    PlainEffect e;
    StartUnity(e, 250, PLAY_MODE_SYNCHRON_LATENCY); // 1000 bytes
    for (int call = 0; call < 2; ++call) {
        std::vector<int16_t> block(200, 1);
        ASSERT_EQ(e.DoEffect(block.data(), 400, 400), 400) << call;
    }
    std::vector<int16_t> block(200, 555); // brings nothing: 800 bytes held
    ASSERT_EQ(e.DoEffect(block.data(), 400, 0), 400);
    EXPECT_TRUE(std::all_of(block.begin(), block.begin() + 100, [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(block.begin() + 100, block.end(), [](int16_t v) { return v == 555; }));
}

TEST(EffectProcessing, OffsetModePassesUntilTheLatencyIsHeld)
{
    PlainEffect e;
    StartUnity(e, 100, PLAY_MODE_SYNCHRON_OFFSET); // 400 bytes
    std::vector<int16_t> first(100, 7), second(100, 9);
    EXPECT_EQ(e.DoEffect(first.data(), 200, -1), 0);
    EXPECT_EQ(first[0], 7);
    // Now the latency is held: the oldest data comes back.
    EXPECT_EQ(e.DoEffect(second.data(), 200, -1), 200);
    EXPECT_EQ(second[0], 7);
}

TEST(EffectProcessing, AnUnderrunInTheLatencyModeStartsTheDelayAgain)
{
    PlainEffect e;
    StartUnity(e, 250, PLAY_MODE_SYNCHRON_LATENCY); // 1000 bytes
    int16_t next = 1;
    auto play = [&](int32_t processLength) {
        std::vector<int16_t> block(200);
        for (int16_t& v : block)
            v = next++;
        const int r = e.DoEffect(block.data(), 400, processLength);
        return std::make_pair(r, block);
    };
    for (int call = 0; call < 4; ++call)
        ASSERT_EQ(play(400).first, 400) << call;
    // Buffers that bring nothing new use up what is held: 1000 bytes, then too little.
    EXPECT_EQ(play(0).first, 400);
    EXPECT_EQ(play(0).first, 400);
    EXPECT_EQ(play(0).first, -15);
    EXPECT_EQ(e.GetBufferedBytes(), 1000);
    const int16_t firstAfter = next;
    std::vector<int16_t> heard;
    for (int call = 0; call < 3; ++call) {
        auto [r, block] = play(400);
        ASSERT_EQ(r, 400) << call;
        heard.insert(heard.end(), block.begin(), block.end());
    }
    EXPECT_TRUE(std::all_of(heard.begin(), heard.begin() + 500, [](int16_t v) { return v == 0; }));
    EXPECT_EQ(heard[500], firstAfter);
}

// Every stretch starts counting afresh, so a run located again delivers its
// latency's silence again; a start that fails zeroes the counts all the same.
TEST(EffectProcessing, EachLocalRunCountsFromZero)
{
    PlainEffect e;
    StartUnity(e, 100, PLAY_MODE_SYNCHRON_LATENCY); // 400 bytes
    std::vector<int16_t> block(200, 3);
    ASSERT_EQ(e.DoEffect(block.data(), 400, -1), 400);
    ASSERT_EQ(e.DoEffect(block.data(), 400, -1), 400);
    EXPECT_EQ(block[0], 3);
    e.LocalPlayStop();
    EXPECT_EQ(e.GetPosition(0), 800);
    EXPECT_EQ(e.LocalPlayStart(0), -8); // the stop unset the formats
    EXPECT_EQ(e.GetPosition(0), 0);
    EXPECT_EQ(e.GetPosition(1), 0);
    e.SetAudioProperty(4, 6);
    e.SetAudioProperty(5, 6);
    ASSERT_EQ(e.LocalPlayStart(0), 0);
    std::fill(block.begin(), block.end(), int16_t{3});
    ASSERT_EQ(e.DoEffect(block.data(), 400, -1), 400);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](int16_t v) { return v == 0; }));
}

// Switched off in a run an effect gives up its local preparation; switched
// on again it measures its latency anew.
TEST(EffectProcessing, SwitchingInARunFollowsTheSwitch)
{
    PlainEffect e;
    StartUnity(e, 100, PLAY_MODE_SYNCHRON_LATENCY);
    ASSERT_TRUE(e.GetStateFlags() & EFFECT_LOCAL_PREPARED);
    e.SwitchOn(false);
    EXPECT_FALSE(e.GetStateFlags() & EFFECT_LOCAL_PREPARED);
    e.latency = 50;
    e.SwitchOn(true);
    EXPECT_TRUE(e.GetStateFlags() & EFFECT_LOCAL_PREPARED);
    EXPECT_EQ(e.GetLatencyBytes(false, false), 200);
}

// A preview offset the effect cannot give makes the whole latency unknown,
// the part other code added to it included.
TEST(EffectProcessing, AnUnknownPreviewOffsetDropsTheAddedLatency)
{
    PlainEffect e;
    StartUnity(e, 10, PLAY_MODE_SYNCHRON_LATENCY);
    e.SetLatencyPart(0, 100);
    EXPECT_EQ(e.GetLatencyBytes(false, false), 140);
    e.latency = -5;
    EXPECT_EQ(e.DetermineLatency(true), -4);
    EXPECT_EQ(e.GetLatencyBytes(false, false), 0);
}

// An asynchronous effect pulling 16-bit stereo from a fill function that
// writes a running count and puts a beat marker at frame 10 and a named
// marker at frame 20 of every fill.
class ProcessedDataTest : public ::testing::Test {
protected:
    void Start(int32_t chunk, int32_t minimumChunk, uint32_t ownerKind = 0, int format = 6)
    {
        AFXPlaySpec playSpec = PlaySpec(PLAY_MODE_ASYNCHRON);
        playSpec.words[1] = static_cast<uint32_t>(chunk);
        playSpec.words[2] = static_cast<uint32_t>(minimumChunk);
        playSpec.words[7] = ownerKind;
        fills.clear();
        counter = 0;
        ASSERT_EQ(e.GlobalPlayStart(&playSpec), 0);
        e.SetAudioProperty(4, format);
        e.SetAudioProperty(5, format);
        AEOwnerData owner;
        ASSERT_EQ(e.SetAsynchronFillFunction(&owner, 0, &Fill), 0);
        ASSERT_EQ(e.LocalPlayStart(0), 0);
    }
    static int Fill(AEOwnerDataHolder* holder)
    {
        fills.push_back(holder->length);
        auto* values = static_cast<int16_t*>(holder->target);
        for (int32_t i = 0; i < holder->length / 2; ++i)
            values[i] = counter++;
        TAEMarker beat{};
        beat.type = AE_MARKER_BEAT;
        beat.position = 10;
        std::strcpy(beat.name, "stray"); // only named markers keep a name
        holder->markers.push_back(beat);
        TAEMarker named{};
        named.type = AE_MARKER_NAMED;
        named.position = 20;
        std::strcpy(named.name, "Intro");
        holder->markers.push_back(named);
        return 1;
    }
    PlainEffect e;
    static inline std::vector<int32_t> fills;
    static inline int16_t counter = 0;
};

TEST_F(ProcessedDataTest, ChunksFollowThePlayRecordWithinTheReadAndItsMinimum)
{
    const struct {
        int32_t chunk, minimum;
        std::vector<int32_t> fills;
    } cases[] = {{300, 0, {300, 300}}, {0, 0, {400}}, {1000, 0, {400}}, {300, 500, {500}}};
    for (const auto& c : cases) {
        Start(c.chunk, c.minimum);
        const auto* data = reinterpret_cast<const int16_t*>(e.ReadProcessedData(400, false));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(fills, c.fills) << c.chunk << " " << c.minimum;
        EXPECT_EQ(data[199], 199);
        e.GlobalPlayStop();
    }
}

// While the engine's output runs in channel mode 2, an owner of kind 4
// reading 16-bit input fetches half chunks.
TEST_F(ProcessedDataTest, ChunksHalveFor16BitInputOfKind4OwnersInChannelMode2)
{
    const struct {
        int32_t chunk, mode;
        uint32_t ownerKind;
        int format;
        std::vector<int32_t> fills;
    } cases[] = {{400, 2, 4, 6, {200, 200}},
                 {0, 2, 4, 6, {200, 200}},
                 {400, 0, 4, 6, {400}},
                 {400, 2, 3, 6, {400}},
                 {400, 2, 4, 7, {400}}};
    for (const auto& c : cases) {
        SetEngineOutputChannelMode(c.mode);
        Start(c.chunk, 0, c.ownerKind, c.format);
        EXPECT_NE(e.ReadProcessedData(400, false), nullptr);
        EXPECT_EQ(fills, c.fills) << c.chunk << " " << c.mode << " " << c.ownerKind << " " << c.format;
        e.GlobalPlayStop();
    }
    SetEngineOutputChannelMode(0);
}

TEST_F(ProcessedDataTest, BeatMarkersComeBackWithTheBytesTheyCameWith)
{
    Start(300, 0); // fills of 75 frames
    ASSERT_NE(e.ReadProcessedData(400, false), nullptr);
    std::vector<TAEMarker> markers(5);
    ASSERT_EQ(e.CopyMarkersToList(&markers), 4);
    EXPECT_EQ(markers[0].position, 10);
    EXPECT_STREQ(markers[0].name, "");
    EXPECT_EQ(markers[1].position, 20);
    EXPECT_STREQ(markers[1].name, "Intro");
    EXPECT_EQ(markers[2].position, 85);
    EXPECT_EQ(markers[3].position, 95);
    // The next read holds no marker of its own: the list is emptied.
    ASSERT_NE(e.ReadProcessedData(100, false), nullptr);
    EXPECT_EQ(e.CopyMarkersToList(&markers), 0);
    EXPECT_TRUE(markers.empty());
    EXPECT_EQ(e.CopyMarkersToList(nullptr), 0);
}

TEST_F(ProcessedDataTest, AsynchronousReadsHoldOnlyWhatIsInHand)
{
    Start(300, 0);
    for (int read = 0; read < 1000; ++read) {
        const auto* data = reinterpret_cast<const int16_t*>(e.ReadProcessedData(400, false));
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data[0], static_cast<int16_t>(200 * read)) << read;
    }
    EXPECT_LE(e.GetDataBuffer()->Held(), 600);
    // The beats of the last read still come back where they belong.
    std::vector<TAEMarker> markers;
    ASSERT_GE(e.CopyMarkersToList(&markers), 1);
    EXPECT_LT(markers.back().position, 100);
}

TEST_F(ProcessedDataTest, TheUnusedTailOfAReadIsReadAgain)
{
    Start(400, 0);
    const uint8_t* data = e.ReadProcessedData(400, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(e.GetBufferedBytes(), 0);
    EXPECT_EQ(e.SetDataBufferPosition(data + 300, 100), 0);
    EXPECT_EQ(e.GetBufferedBytes(), 100);
    EXPECT_EQ(e.GetBufferedSamples(), 25);
    const auto* again = reinterpret_cast<const int16_t*>(e.ReadProcessedData(100, false));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[0], 150);
    EXPECT_EQ(fills.size(), 1u);
    // A whole block goes back as well.
    EXPECT_EQ(e.SetDataBufferPosition(reinterpret_cast<const uint8_t*>(again), 100), 0);
    EXPECT_EQ(e.GetBufferedBytes(), 100);
    EXPECT_EQ(e.SetDataBufferPosition(nullptr, 100), -8);
    EXPECT_EQ(e.SetDataBufferPosition(data, 0), -8);
    EXPECT_EQ(e.SetDataBufferPosition(reinterpret_cast<const uint8_t*>(again) + 100, 4), -3); // behind the last block
}

// An owner that lets the effect fill its buffer: the first fill starts the
// local run, later fills go on from where it stands; without a global run
// the start fails and the buffer is silence.
TEST_F(ProcessedDataTest, FillingABufferStartsTheLocalRunOnce)
{
    AEOwnerData owner;
    std::vector<int16_t> block(200, 7);
    EXPECT_LT(e.FillAudioBufferAsynchron(block.data(), 400, &owner, 0, 6, 6, &Fill), 0);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](int16_t v) { return v == 0; }));

    const AFXPlaySpec playSpec = PlaySpec(PLAY_MODE_ASYNCHRON);
    ASSERT_EQ(e.GlobalPlayStart(&playSpec), 0);
    fills.clear();
    counter = 0;
    for (int16_t first : {0, 200}) {
        ASSERT_EQ(e.FillAudioBufferAsynchron(block.data(), 400, &owner, 0, 6, 6, &Fill), 0);
        EXPECT_EQ(block[0], 2 * first);
        EXPECT_EQ(block[199], 2 * (first + 199));
    }
    EXPECT_EQ(fills, (std::vector<int32_t>{400, 400}));
    e.GlobalPlayStop();
}

TEST(EffectProcessing, WetDryMixesTheDrySignalBack)
{
    std::vector<float> wet = {1.0f, 1.0f}, dry = {0.0f, 0.0f}, out(2);
    float l = 0, r = 0;
    ASSERT_EQ(MixAndMeasure(out.data(), dry.data(), wet.data(), 8, 7, 0.25f, &l, &r), 0);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    ASSERT_EQ(MixAndMeasure(out.data(), dry.data(), wet.data(), 8, 7, -1.0f, &l, &r), 0);
    EXPECT_FLOAT_EQ(out[0], -1.0f); // the inverted wet signal
    EXPECT_FLOAT_EQ(l, 1.0f);
}

TEST(EffectQueries, BlockLengthsAreCountedIn16BitMonoBytes)
{
    struct Case {
        uint32_t blockFormat, modeFlags, word9, ownerKind;
        int32_t chunk, minimum;
        int expectedResult;
        int32_t expectedChunk, expectedMinimum;
    };
    // Halved, then taken from the block format (or the calculation format,
    // 16-bit stereo) to 16-bit mono. Mode flag 0x2000 makes the blocks mono
    // for owner kind 3 or a set word 9; an unset length keeps the preset -1.
    const Case cases[] = {
        {0, 0, 0, 3, 4096, 1024, 0, 1024, 256},
        {7, 0, 0, 3, 4096, 1024, 0, 512, 128},
        {7, 0x2000, 0, 3, 4096, 1024, 0, 1024, 256},
        {7, 0x2000, 1, 2, 4096, 1024, 0, 1024, 256},
        {7, 0x2000, 0, 2, 4096, 1024, 0, 512, 128},
        {6, 0, 0, 0, 4096, 1024, -2, 1024, 256},
        {6, 0, 0, 3, 0, -5, -2, -1, -1},
    };
    for (const Case& c : cases) {
        PlainEffect e;
        e.SetModeFlags(c.modeFlags, false);
        AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
        playSpec.words[0] |= 0x80;
        playSpec.words[1] = static_cast<uint32_t>(c.chunk);
        playSpec.words[2] = static_cast<uint32_t>(c.minimum);
        playSpec.words[5] = c.blockFormat << 24;
        playSpec.words[7] = c.ownerKind;
        playSpec.words[8] = c.word9;
        AFXChunkInfo info;
        EXPECT_EQ(e.GetChunkInfo(&info, &playSpec), c.expectedResult) << c.blockFormat << " " << c.ownerKind;
        EXPECT_EQ(info.chunkLength, c.expectedChunk) << c.blockFormat << " " << c.modeFlags << " " << c.word9;
        EXPECT_EQ(info.minimumChunkLength, c.expectedMinimum) << c.blockFormat << " " << c.modeFlags;
        EXPECT_EQ(info.latencyMode, 1);
        EXPECT_EQ(info.ownerKind, static_cast<int32_t>(c.ownerKind));
        EXPECT_EQ(playSpec.ChunkLength(), c.chunk < 1 ? -1 : c.chunk);
        EXPECT_EQ(playSpec.MinimumChunkLength(), c.minimum < 0 ? -1 : c.minimum);
    }
    // Without a chunk length of its own an effect takes the host's advice.
    PlainEffect e;
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    playSpec.words[1] = 0;
    e.SetPlaySpec(&playSpec);
    EXPECT_EQ(e.GetPreferredBlockSize(), CAudioHost::Program().PreferredBlockSize());
    playSpec.words[1] = 8192;
    e.SetPlaySpec(&playSpec);
    EXPECT_EQ(e.GetPreferredBlockSize(), 2048);
}

// Weights by type, at both ends of every range.
TEST(EffectQueries, ProcessingWeightsFollowTheTypeRanges)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {21, 0},  {22, 5},   {38, 5},   {39, 0},   {40, 0},   {41, 5},  {58, 5},  {59, 0},  {60, 0},
        {61, 3},  {78, 3},   {79, 0},   {80, 0},   {81, 3},   {98, 3},  {99, 0},  {100, 0}, {101, 3},
        {118, 3}, {119, 0},  {120, 0},  {121, 3},  {138, 3},  {139, 0}, {170, 0}, {171, 3}, {188, 3},
        {189, 0}, {202, 0},  {203, 10}, {204, 0},  {209, 0},  {210, 4}, {211, 0}, {236, 0}, {237, 5},
        {238, 0}, {239, 15}, {240, 0},  {353, 10}, {363, 10}, {399, 0}, {400, 5}, {401, 5}, {402, 0}};
    PlainEffect e;
    for (const auto& [type, weight] : cases) {
        e.SetEffectType(type);
        EXPECT_EQ(e.GetProcessingWeight(), weight) << type;
    }
}

TEST(EffectQueries, ParameterBuffersBySizeCountAndText)
{
    PlainEffect e;
    const float curve[3] = {1, 2, 3};
    ASSERT_EQ(e.AddFloatParameterBuffer(23, "curve", curve, 3, 0), 0);
    ASSERT_EQ(e.AddByteParameterBuffer(8, "name", nullptr, 0, 0), 0);
    EXPECT_EQ(e.GetParameterBufferBytes(23), 12);
    EXPECT_EQ(e.GetParameterBufferCount(23), 3);
    EXPECT_EQ(e.GetParameterBufferBytes(99), -1);
    EXPECT_EQ(e.GetParameterBufferCount(99), -1);
    EXPECT_EQ(e.ChangeParameterBufferSize(23, 8), 20);
    EXPECT_EQ(e.GetParameterBufferCount(23), 5);
    EXPECT_EQ(e.ChangeParameterBufferSize(23, -16), 4);
    EXPECT_EQ(e.ChangeParameterBufferSize(99, 4), -1);
    int32_t entries = 0;
    auto* data = static_cast<float*>(e.GetParameterData(23, 6, &entries));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(entries, 6);
    EXPECT_EQ(data[0], 1.0f);
    EXPECT_EQ(data[5], 0.0f); // grown entries are zeroed
    EXPECT_EQ(e.GetParameterData(99, 1, &entries), nullptr);

    EXPECT_EQ(e.SetParameterText("Vinyl crackle", 8, 0), 0);
    EXPECT_EQ(e.GetParameterBufferBytes(8), 14);
    char text[32];
    EXPECT_EQ(e.GetParameterText(text, 8, sizeof text), 14);
    EXPECT_STREQ(text, "Vinyl crackle");
    char small[6];
    EXPECT_EQ(e.GetParameterText(small, 8, sizeof small), 5);
    EXPECT_STREQ(small, "Vinyl"); // cut, and still terminated
    EXPECT_EQ(e.GetParameterText(small, 8, 0), -3);
    EXPECT_EQ(e.GetParameterText(nullptr, 8, 6), -3);
    EXPECT_EQ(e.SetParameterText("x", 23, 0), -2); // a float buffer holds no text
    EXPECT_EQ(e.SetParameterText("x", 99, 0), -1);
    EXPECT_EQ(e.GetParameterText(text, 99, sizeof text), -1);
    // Every call gave its use of the buffer back.
    CAudioParameterBuffer* b = e.LockParameterBuffer(8);
    ASSERT_NE(b, nullptr);
    b->Unlock();
}

class NotedEffect : public PlainEffect {
public:
    std::vector<int32_t> changed;
    void ParameterChanged(int32_t id) override { changed.push_back(id); }

protected:
    intptr_t UserHookValue(int code) override { return code == 8 ? 77 : 10; }
};

TEST(EffectQueries, TextNoticesAuxValuesAndQueryCodes)
{
    NotedEffect e;
    ASSERT_EQ(e.AddByteParameterBuffer(8, "name", nullptr, 0, 0), 0);
    e.SetParameterText("quiet", 8, 0);
    e.SetParameterText("told", 8, 1);
    EXPECT_EQ(e.changed, (std::vector<int32_t>{8}));

    float minimum = 0, maximum = 0, def = 0;
    EXPECT_TRUE(e.GetAuxRange(1, &minimum, &maximum, &def));
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(maximum, 240.0f);
    EXPECT_EQ(def, 120.0f);
    EXPECT_FALSE(e.GetAuxRange(1, nullptr, nullptr, nullptr));
    EXPECT_FALSE(e.GetAuxRange(2, &minimum, &maximum, &def));
    EXPECT_EQ(e.GetAuxValue(0), 120.0f);
    EXPECT_EQ(e.GetAuxValue(2), -1.0f);
    EXPECT_EQ(e.CreateAuxList(), (std::vector<int32_t>{-1}));

    EXPECT_EQ(e.QueryValue(8), 77);
    EXPECT_EQ(e.QueryValue(10), 10);
    EXPECT_EQ(e.QueryValue(9), 0);
    EXPECT_EQ(e.QueryValue(11), 0); // no backup record
    EXPECT_EQ(e.AdoptPlaySpec(e.GetPlaySpec()), -2);
}

} // namespace
