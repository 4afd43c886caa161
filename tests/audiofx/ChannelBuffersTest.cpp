// Effects processing several streams at once through a multi-channel
// buffer: every mode must give each channel exactly what the same effect
// gives that stream through a plain buffer, the data buffer keeping the
// streams' frames together, and beat markers must come back at the frames
// they went in at.
#include "audiofx/AEDataBuffer.h"
#include "audiofx/AudioEffChain.h"
#include "audiofx/AudioEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Scales every sample of its stream, or of each channel.
class GainEffect : public CAudioEffect {
public:
    explicit GainEffect(uint32_t extra = AFX_PROP_SUPPORT_MULTI_CHANNELS)
        : CAudioEffect(0, AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON | extra, nullptr)
    {
    }
    int32_t latency = 0;
    // A wet/dry share below 1 mixes the dry input back after the calculation.
    void SetWetDry(float share)
    {
        CAudioParameter p;
        p.id = AFX_PARAM_WET_DRY;
        p.minimum = -1.0f;
        p.maximum = p.defaultValue = p.value = 1.0f;
        parameters_.push_back(p);
        SetParameterValueById(AFX_PARAM_WET_DRY, share);
    }

protected:
    int32_t UserGetPreviewOffsetInSamples() override { return latency; }
    int UserSynchronCalc(void* buffer, int32_t length, CAEMultiChannelBuffer* channels) override
    {
        if (!channels) {
            Scale(buffer, length);
            return 0;
        }
        for (int i = 0; i < CAEMultiChannelBuffer::kChannels; ++i)
            if (void* p = channels->GetChannel(i, length))
                Scale(p, length);
        return 0;
    }

private:
    void Scale(void* p, int32_t length) const
    {
        if (calcFormat_ & 1)
            for (int32_t i = 0; i < length / 4; ++i)
                static_cast<float*>(p)[i] *= 2.0f;
        else
            for (int32_t i = 0; i < length / 2; ++i)
                static_cast<int16_t*>(p)[i] = static_cast<int16_t>(static_cast<int16_t*>(p)[i] * 2);
    }
};

AFXPlaySpec PlaySpecOfMode(uint32_t mode, int32_t chunk = 0)
{
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    playSpec.words[0] = mode;
    playSpec.words[1] = static_cast<uint32_t>(chunk);
    return playSpec;
}

void StartRun(CAudioEffect& e, uint32_t mode, int input, int output, int32_t chunk = 0)
{
    const AFXPlaySpec playSpec = PlaySpecOfMode(mode, chunk);
    ASSERT_EQ(e.GlobalPlayStart(&playSpec), 0);
    e.SetAudioProperty(4, input);
    e.SetAudioProperty(5, output);
}

// Stream k of a source counts up from 1000 × k + 1 in 16-bit samples.
struct CountingSource {
    explicit CountingSource(std::vector<int16_t> starts) : next(std::move(starts)) {}
    std::vector<int16_t> next;
    std::vector<TAEMarker> beats; // handed out with every fill, frames from its start
    int fills = 0;
    void Write(int stream, void* target, int32_t bytes)
    {
        auto* s = static_cast<int16_t*>(target);
        for (int32_t i = 0; i < bytes / 2; ++i)
            s[i] = next[static_cast<size_t>(stream)]++;
    }
};

int FillCounting(AEOwnerDataHolder* holder)
{
    auto* source = static_cast<CountingSource*>(holder->ownerData->data);
    ++source->fills;
    if (holder->channelBuffers) {
        for (int i = 0, k = 0; i < CAEMultiChannelBuffer::kChannels; ++i)
            if (void* p = holder->channelBuffers->GetChannel(i, holder->length))
                source->Write(k++, p, holder->length);
    } else {
        source->Write(0, holder->target, holder->length);
    }
    holder->markers.insert(holder->markers.end(), source->beats.begin(), source->beats.end());
    return 1;
}

void Connect(CAudioEffect& e, CountingSource& source, AEOwnerData& owner)
{
    owner.data = &source;
    ASSERT_EQ(e.SetAsynchronFillFunction(&owner, 0, &FillCounting), 0);
}

// In the latency mode, through an underrun and its recovery, two channels
// come out as two single runs of the same streams do.
TEST(ChannelBuffers, LatencyRunGivesEachChannelWhatItsStreamGetsAlone)
{
    GainEffect both, left, right;
    for (GainEffect* e : {&both, &left, &right}) {
        e->latency = 250; // 1000 bytes of 16-bit stereo
        StartRun(*e, PLAY_MODE_SYNCHRON_LATENCY, 6, 6);
        ASSERT_EQ(e->LocalPlayStart(0), 0);
    }
    int16_t next[2] = {1, -1};
    bool heardSound = false, underrun = false;
    int call = 0;
    // A call that brings nothing while silence is due, then an underrun.
    for (const int32_t processLength : {400, 400, 0, 400, 400, 400, 0, 0, 0, 0, 400, 400, 400, 400}) {
        std::vector<int16_t> a(200), b(200);
        for (size_t i = 0; i < 200; ++i) {
            a[i] = next[0]++;
            b[i] = next[1]--;
        }
        std::vector<int16_t> aAlone = a, bAlone = b;
        CAEMultiChannelBuffer channels;
        channels.SetChannel(0, a.data(), 400);
        channels.SetChannel(1, b.data(), 400);
        const int r = both.DoEffect(nullptr, 400, processLength, nullptr, &channels);
        EXPECT_EQ(r, left.DoEffect(aAlone.data(), 400, processLength)) << call;
        EXPECT_EQ(r, right.DoEffect(bAlone.data(), 400, processLength)) << call;
        EXPECT_EQ(a, aAlone) << call;
        EXPECT_EQ(b, bAlone) << call;
        EXPECT_EQ(both.GetBufferedSamples(), left.GetBufferedSamples()) << call;
        EXPECT_EQ(both.GetPosition(0), left.GetPosition(0)) << call;
        heardSound = heardSound || std::any_of(b.begin(), b.end(), [](int16_t v) { return v != 0; });
        underrun = underrun || r == -15;
        ++call;
    }
    EXPECT_TRUE(heardSound);
    EXPECT_TRUE(underrun);
}

TEST(ChannelBuffers, OffsetRunGivesEachChannelWhatItsStreamGetsAlone)
{
    GainEffect both, alone;
    for (GainEffect* e : {&both, &alone}) {
        e->latency = 100; // 400 bytes
        StartRun(*e, PLAY_MODE_SYNCHRON_OFFSET, 6, 6);
        ASSERT_EQ(e->LocalPlayStart(0), 0);
    }
    int16_t next = 1;
    for (int call = 0; call < 5; ++call) {
        if (call == 3) // bypassed, the held input comes out as it went in
            for (GainEffect* e : {&both, &alone})
                e->SetBypass(true);
        std::vector<int16_t> a(100), b(100, 5);
        for (int16_t& v : a)
            v = next++;
        std::vector<int16_t> aAlone = a;
        CAEMultiChannelBuffer channels;
        channels.SetChannel(0, a.data(), 200);
        channels.SetChannel(1, b.data(), 200);
        const int r = both.DoEffect(nullptr, 200, -1, nullptr, &channels);
        ASSERT_EQ(r, alone.DoEffect(aAlone.data(), 200, -1)) << call;
        EXPECT_EQ(a, aAlone) << call;
        const int16_t expected = call == 0 ? 5 : call < 3 ? 10 : 5;
        EXPECT_TRUE(std::all_of(b.begin(), b.end(), [&](int16_t v) { return v == expected; })) << call;
    }
}

// Pulled 16-bit mono becomes float in each channel, is processed, and has
// its dry share mixed back, channel by channel.
TEST(ChannelBuffers, AsynchronousChannelsAreConvertedProcessedAndMixedLikeOneStream)
{
    GainEffect both(AFX_PROP_SUPPORT_MULTI_CHANNELS | AFX_PROPERTY_FORCE_FLOAT_CALC),
        left(AFX_PROPERTY_FORCE_FLOAT_CALC), right(AFX_PROPERTY_FORCE_FLOAT_CALC);
    CountingSource bothSource({1, 1001}), leftSource({1}), rightSource({1001});
    AEOwnerData bothOwner, leftOwner, rightOwner;
    const struct {
        GainEffect* effect;
        CountingSource* source;
        AEOwnerData* owner;
    } runs[] = {
        {&both, &bothSource, &bothOwner}, {&left, &leftSource, &leftOwner}, {&right, &rightSource, &rightOwner}};
    for (const auto& run : runs) {
        run.effect->SetWetDry(0.25f);
        StartRun(*run.effect, PLAY_MODE_ASYNCHRON, AFX_FORMAT_MONO16, AFX_FORMAT_MONO_FLOAT);
        Connect(*run.effect, *run.source, *run.owner);
        ASSERT_EQ(run.effect->LocalPlayStart(0), 0);
    }
    for (int call = 0; call < 3; ++call) {
        std::vector<float> a(100), b(100), aAlone(100), bAlone(100);
        CAEMultiChannelBuffer channels;
        channels.SetChannel(0, a.data(), 400);
        channels.SetChannel(1, b.data(), 400);
        ASSERT_EQ(both.DoAsynchronEffect(nullptr, 0, nullptr, &channels), 0) << call;
        ASSERT_EQ(left.DoAsynchronEffect(aAlone.data(), 400), 0);
        ASSERT_EQ(right.DoAsynchronEffect(bAlone.data(), 400), 0);
        EXPECT_EQ(a, aAlone) << call;
        EXPECT_EQ(b, bAlone) << call;
        // 0.75 dry + 0.25 × twice the input.
        EXPECT_FLOAT_EQ(b[0], 1.25f * static_cast<float>(1001 + 100 * call) / 32768.0f) << call;
    }
    EXPECT_EQ(bothSource.fills, 3);
}

// A pulling chain hands the channels on to its effects.
TEST(ChannelBuffers, APullingChainPassesTheChannelsThrough)
{
    auto* chain = new CAudioEffChain(0, AFX_PROPERTY_SUPPORT_ASYNCHRON, nullptr);
    auto* gain = new GainEffect;
    ASSERT_EQ(chain->AddEffect(gain), 0);
    CountingSource source({1, 1001});
    AEOwnerData owner;
    StartRun(*chain, PLAY_MODE_ASYNCHRON, 6, 6);
    Connect(*chain, source, owner);
    ASSERT_EQ(chain->LocalPlayStart(0), 0);
    std::vector<int16_t> a(100), b(100);
    CAEMultiChannelBuffer channels;
    channels.SetChannel(0, a.data(), 200);
    channels.SetChannel(1, b.data(), 200);
    ASSERT_GE(chain->DoAsynchronEffect(nullptr, 0, nullptr, &channels), 0);
    EXPECT_EQ(a[99], 200);
    EXPECT_EQ(b[0], 2002);
    chain->GlobalPlayStop();
    chain->Release();
}

// Two streams read through the data buffer in chunks of 75 frames, with a
// beat at frame 10 of every fill: the beats come back at the reads' frames.
TEST(ChannelBuffers, ProcessedReadsKeepTheStreamsApartAndTheBeatsFrames)
{
    GainEffect e;
    CountingSource source({0, 1000});
    TAEMarker beat{};
    beat.type = AE_MARKER_BEAT;
    beat.position = 10;
    source.beats = {beat};
    AEOwnerData owner;
    StartRun(e, PLAY_MODE_ASYNCHRON, 6, 6, 300);
    Connect(e, source, owner);
    ASSERT_EQ(e.LocalPlayStart(0), 0);
    std::vector<int16_t> a(200), b(200);
    CAEMultiChannelBuffer given;
    given.SetChannel(0, a.data(), 400);
    given.SetChannel(1, b.data(), 400);
    ASSERT_NE(e.ReadProcessedData(400, false, &given), nullptr);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(a[static_cast<size_t>(i)], i) << i;
        ASSERT_EQ(b[static_cast<size_t>(i)], 1000 + i) << i;
    }
    std::vector<TAEMarker> markers;
    ASSERT_EQ(e.CopyMarkersToList(&markers), 2);
    EXPECT_EQ(markers[0].position, 10);
    EXPECT_EQ(markers[1].position, 85);
    EXPECT_EQ(source.fills, 2);
    // A reader without channels gets as many as the data buffer holds.
    CAEMultiChannelBuffer empty;
    ASSERT_NE(e.ReadProcessedData(400, false, &empty), nullptr);
    ASSERT_EQ(empty.CountChannels(), 2);
    const auto* right = static_cast<const int16_t*>(empty.GetChannel(1, 400));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right[0], 1200);
    EXPECT_EQ(right[199], 1399);
    ASSERT_EQ(e.CopyMarkersToList(&markers), 1);
    EXPECT_EQ(markers[0].position, 160 - 100);
}

// A reader of one channel gets the stream a plain read gets.
TEST(ChannelBuffers, OneChannelIsReadAsThePlainStream)
{
    GainEffect e;
    CountingSource source({0});
    AEOwnerData owner;
    StartRun(e, PLAY_MODE_ASYNCHRON, 6, 6, 400);
    Connect(e, source, owner);
    ASSERT_EQ(e.LocalPlayStart(0), 0);
    std::vector<int16_t> a(200, -1);
    CAEMultiChannelBuffer given;
    given.SetChannel(0, a.data(), 400);
    ASSERT_NE(e.ReadProcessedData(400, false, &given), nullptr);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(a[static_cast<size_t>(i)], i) << i;
    EXPECT_EQ(source.fills, 1);
}

// In place, each channel over the length to process.
TEST(ChannelBuffers, SynchronChannelsAreProcessedInPlace)
{
    GainEffect e;
    std::vector<int16_t> a(100, 3), b(100, 4);
    CAEMultiChannelBuffer two;
    two.SetChannel(0, a.data(), 200);
    two.SetChannel(1, b.data(), 200);
    StartRun(e, PLAY_MODE_SYNCHRON, 6, 6);
    EXPECT_EQ(e.DoEffect(nullptr, 0, 100, nullptr, &two), 100);
    EXPECT_EQ(a[49], 6);
    EXPECT_EQ(a[50], 3);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(b[99], 4);
}

TEST(ChannelBuffers, TargetsAreCheckedBeforeAnyCalculation)
{
    GainEffect multi, single(0);
    auto* chain = new CAudioEffChain(0, AFX_PROPERTY_SUPPORT_ASYNCHRON, nullptr);
    std::vector<int16_t> a(100, 3), b(100, 3);
    CAEMultiChannelBuffer two, empty, owned;
    two.SetChannel(0, a.data(), 200);
    two.SetChannel(1, b.data(), 200);
    owned.SetChannel(0, nullptr, 300);
    owned.SetChannel(1, nullptr, 200); // takes the common length of 300
    const struct {
        CAudioEffect* effect;
        const void* buffer;
        int32_t length;
        const CAEMultiChannelBuffer* channels;
        int expected;
    } cases[] = {
        {&multi, a.data(), 200, nullptr, 0}, {&multi, nullptr, 200, nullptr, -8}, {&multi, a.data(), 0, nullptr, -8},
        {&multi, nullptr, 200, &two, 0},     {&multi, nullptr, 201, &two, -8},    {&multi, nullptr, 200, &empty, -1},
        {&single, nullptr, 200, &two, -1},   {chain, nullptr, 200, &two, 0},      {&multi, nullptr, 300, &owned, 0},
        {&multi, nullptr, 301, &owned, -8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.effect->CheckCalcTarget(c.buffer, c.length, c.channels), c.expected)
            << c.length << " " << (c.effect == chain) << " " << (c.channels == &two);
    // An effect that calculates one buffer is never handed channels.
    StartRun(single, PLAY_MODE_SYNCHRON, 6, 6);
    EXPECT_EQ(single.DoEffect(nullptr, 0, -1, nullptr, &two), -1);
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(single.DoAsynchronEffect(nullptr, 0, nullptr, &two), -1);
    GainEffect delaying(0);
    delaying.latency = 10;
    StartRun(delaying, PLAY_MODE_SYNCHRON_LATENCY, 6, 6);
    EXPECT_EQ(delaying.DoEffect(nullptr, 0, -1, nullptr, &two), -1);
    EXPECT_EQ(a[0], 3); // no silence written
    EXPECT_EQ(delaying.GetBufferedBytes(), 0);
    EXPECT_EQ(multi.DoEffect(nullptr, 0, -1, nullptr, &empty), -3);
    chain->Release();
}

} // namespace
