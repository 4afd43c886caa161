// Offline arrangement mixing: a hand-built arrangement (two tracks, a looped
// mono object, a stereo object with fades) produced through the device
// buffer path and compared with values computed here from the definitions.
#include "ModelFixture.h"
#include "MemorySample.h"
#include "TestSupport.h"
#include "ToneArrangement.h"

#include "audio/DeviceBuffer.h"
#include "audio/MixHooks.h"
#include "tests/support/MixServices.h"
#include "audio/MixKernels.h"
#include "audio/Mixer.h"
#include "audio/MixerChannel.h"
#include "audio/ObjectCurves.h"
#include "audio/ObjectReader.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "audio/WaveFile.h"
#include "model/Curves.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackOperations.h"
#include "audio/EffectServices.h"
#include "listeners/ModelServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Mixed at 44.1 kHz.
struct Arrangement : ToneArrangement {
    Arrangement(int trackCount, int32_t size) : ToneArrangement(trackCount, 44100, size) {}
    // Every object gets a first effect slot, so that the mixer reads it
    // through the source-chain hook; only the slot's presence counts here.
    void GiveObjectsSourceChains()
    {
        static void* slot[1] = {slot};
        for (const auto& o : objects) {
            o->ple_AudioFX = slot;
            o->ple_AudioFXCount = 1;
        }
    }
};

class MixingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMixServices();
        BuildDitherTable(1, 0.0); // no dither: device values are exact roundings
        g_PlaySpeed = 1.0;
    }
    void TearDown() override
    {
        FreePlayUnitBuffers(&unit);
        ClearMixServices();
    }
    // The main unit on the arrangement and a forward play state for it.
    PlayState OpenUnit(Arrangement& a, int32_t frames)
    {
        EXPECT_TRUE(AllocatePlayUnitBuffers(&unit, frames, 1, 2));
        unit.pu_Project = &a.project;
        unit.pu_IsMainUnit = true;
        PlayState ps{};
        ps.project = &a.project;
        ps.speed = 1.0;
        return ps;
    }
    int Mix(PlayState& ps, int32_t P, int32_t count)
    {
        return MixAllTracks(&unit, &ps, unit.pu_MixBuffer, unit.pu_TrackBuffers[0], unit.pu_ObjectBuffers[0], P, count,
                            0, -1);
    }
    PlayUnit unit{};
};

TEST_F(MixingTest, TwoTracksWithLoopAndFadesMatchIndependentValues)
{
    constexpr int32_t size = 2000;
    Arrangement a(2, size);

    // Track 0: a mono ramp of 300 values, looped over [50, 250), playing 100..1100.
    std::vector<int16_t> ramp(300);
    for (int i = 0; i < 300; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<int16_t>(i * 97 - 14000);
    MemorySample mono(ramp, 1, 128);
    PlayListEntry* looped = a.Add(0, &mono.info, 100, 1100);
    looped->ple_Flags = PLE_LOOP_INIT;
    looped->ple_LoopStart = 50;
    looped->ple_LoopEnd = 250;

    // Track 1: stereo, 800 frames at 400..1200, half volume, fades of 100 and 200 frames.
    std::vector<int16_t> stereo(1600);
    for (int i = 0; i < 800; ++i) {
        stereo[static_cast<size_t>(2 * i)] = static_cast<int16_t>(std::lround(12000 * std::sin(i * 0.05)));
        stereo[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(-i * 20 + 8000);
    }
    MemorySample wide(stereo, 2, 500); // blocks end mid-frame: reads cross them
    PlayListEntry* faded = a.Add(1, &wide.info, 400, 1200);
    faded->ple_Volume = 32768;
    faded->ple_StartOffset = 100;
    faded->ple_EndOffset = 200;

    ASSERT_TRUE(AllocatePlayUnitBuffers(&unit, 256, 2, 2));
    unit.pu_Project = &a.project;
    unit.pu_IsMainUnit = true;
    unit.pu_PlayFlags = 1; // the whole project, looping
    unit.pu_EndTrack = 2;

    // The expected device values, from the definitions.
    auto expected = [&](int32_t p, int c) {
        double v = 0.0;
        if (p >= 100 && p < 1100) {
            int32_t sp = p - 100;
            if (sp >= 50)
                sp = 50 + (sp - 50) % 200;
            v += ramp[static_cast<size_t>(sp)] / 32768.0;
        }
        if (p >= 400 && p < 1200) {
            const int32_t sb = p - 400;
            const double s = stereo[static_cast<size_t>(2 * sb + c)] / 32768.0;
            const double volume = 32768.0 / 65535.0;
            double g;
            if (sb < 100)
                g = volume * (2.0 * sb + c) / 200.0; // linear fade-in over 200 elements
            else if (sb >= 600)
                g = volume * (1.0 - (2.0 * (sb - 600) + c) / 400.0); // linear fade-out over 400
            else
                g = volume;
            v += s * g;
        }
        return v * 0.5; // master volume -6 dB
    };

    std::vector<int16_t> out;
    for (int b = 0; b < 8; ++b) {
        ASSERT_EQ(ProduceBuffer(&unit, true, 0), 1) << "buffer " << b;
        auto* device = static_cast<int16_t*>(unit.pu_Buffers[unit.pu_CurrentBuffer]);
        out.insert(out.end(), device, device + 512);
    }
    for (int32_t i = 0; i < 8 * 256; ++i) {
        const int32_t p = i % size; // the range loops at the project end
        for (int c = 0; c < 2; ++c) {
            const double want = expected(p, c) * 32767.996;
            ASSERT_NEAR(out[static_cast<size_t>(2 * i + c)], want, 1.01) << "frame " << i << " channel " << c;
        }
    }
    EXPECT_EQ(unit.pu_Position, 2048 - size);
}

// Device buffers of an arrangement written as a wave file: sox measures the
// level that the object volume and the master volume leave.
TEST_F(MixingTest, RenderedBuffersMakeAWaveFileSoxMeasures)
{
    constexpr int32_t rate = 44100, frames = 44100;
    Arrangement a(1, frames);
    std::vector<int16_t> sine(2 * frames);
    for (int32_t i = 0; i < frames; ++i)
        sine[static_cast<size_t>(2 * i)] = sine[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(
            std::lround(32000 * std::sin(2 * M_PI * 1000.0 * i / rate)));
    MemorySample s(sine, 2, 16384);
    a.Add(0, &s.info, 0, frames)->ple_Volume = 32768; // -6 dB, and -6 dB more on the master
    ASSERT_TRUE(AllocatePlayUnitBuffers(&unit, 2205, 2, 2));
    unit.pu_Project = &a.project;
    unit.pu_IsMainUnit = true;
    unit.pu_PlayFlags = 0x8; // once

    tev::test::TempDir dir;
    const std::string path = dir / "render.wav";
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    riff.fccType = FOURCC_WAVE;
    mmioCreateChunk(file, &riff, MMIO_CREATERIFF);
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    mmioCreateChunk(file, &ck, 0);
    const uint8_t fmt[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
    mmioWrite(file, fmt, 16);
    mmioAscend(file, &ck, 0);
    ck = {};
    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    mmioCreateChunk(file, &ck, 0);
    for (int b = 0; b < frames / 2205; ++b) {
        ASSERT_EQ(ProduceBuffer(&unit, true, 0), 1);
        mmioWrite(file, unit.pu_Buffers[unit.pu_CurrentBuffer], unit.pu_BufferBytes);
    }
    mmioAscend(file, &ck, 0);
    SetupMixdownInfo(&a.project, false);
    ASSERT_EQ(WriteWaveExtraChunks(&a.project, file, path.c_str(), false), MMSYSERR_NOERROR);
    mmioAscend(file, &riff, 0);
    mmioClose(file, 0);
    FreeInfoText(&a.project.pi_InfoSoftware);
    FreeInfoText(&a.project.pi_InfoName);

    // The left channel: sox's rough frequency counts crossings of one channel.
    auto stat = tev::test::RunCommand({"sox", path, "-n", "remix", "1", "stat"});
    ASSERT_EQ(stat.exitCode, 0) << stat.output;
    auto value = [&](const std::string& key) {
        const size_t at = stat.output.find(key);
        EXPECT_NE(at, std::string::npos) << stat.output;
        return at == std::string::npos ? 0.0 : std::stod(stat.output.substr(stat.output.find(':', at) + 1));
    };
    EXPECT_NEAR(value("Maximum amplitude"), 32000.0 / 32768.0 / 4.0, 0.002);
    EXPECT_NEAR(value("Rough   frequency"), 1000.0, 5.0);
    EXPECT_NEAR(value("Length (seconds)"), 1.0, 1e-6);
}

TEST_F(MixingTest, FreshStartDetectionAndStoreMode)
{
    Arrangement a(1, 100000);
    std::vector<int16_t> values(2 * 50000, 1000);
    MemorySample s(values, 2, 32768);
    a.Add(0, &s.info, 0, 50000);
    PlayState ps = OpenUnit(a, 1024);
    ProjectMixState* ms = GetProjectMixState(&a.project);
    ms->freshStart = -1;
    float* mix = unit.pu_MixBuffer;
    ASSERT_EQ(Mix(ps, 1000, 1024), 1);
    EXPECT_EQ(ms->freshStart, 1000);
    Mix(ps, 1000 + 44099, 16);
    EXPECT_EQ(ms->freshStart, 1000); // 44,099 after it: not fresh
    Mix(ps, 1000 + 44100, 16);
    EXPECT_EQ(ms->freshStart, 45100);
    Mix(ps, 500, 16);
    EXPECT_EQ(ms->freshStart, 500); // a jump back

    // A block inside the body of one object is stored: the stale track buffer is overwritten.
    std::fill(unit.pu_TrackBuffers[0], unit.pu_TrackBuffers[0] + 2048, 9.0f);
    uint32_t word = 0;
    DecideTrackStoreMode(&unit, &a.project, a.tracks[0].get(), 2000, 1024, &word);
    EXPECT_EQ(word & 1u, 1u);
    std::fill(mix, mix + 2048, 0.0f);
    Mix(ps, 2000, 1024);
    EXPECT_NEAR(unit.pu_TrackBuffers[0][100], 1000.0 / 32768.0, 1e-6);
}

TEST_F(MixingTest, OverlongFadesLeaveTheObjectOut)
{
    Arrangement a(1, 10000);
    std::vector<int16_t> values(2 * 1000, 5000);
    MemorySample s(values, 2, 4096);
    PlayListEntry* o = a.Add(0, &s.info, 0, 1000);
    o->ple_StartOffset = 600;
    o->ple_EndOffset = 600;
    PlayState ps = OpenUnit(a, 256);
    ASSERT_EQ(Mix(ps, 0, 256), 1);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(unit.pu_MixBuffer[i], 0.0f);
}

// The effect tail reads nothing from the sample but still pulls the
// object's source chain: what the chain delivers after the end is heard.
TEST_F(MixingTest, EffectTailPullsTheSourceChain)
{
    Arrangement a(1, 4000);
    MemorySample s(std::vector<int16_t>(2 * 1000, 8192), 2, 4096);
    PlayListEntry* o = a.Add(0, &s.info, 0, 1000);
    a.GiveObjectsSourceChains();
    GetEffectServices().HasActiveTailEffect = [](PlayListEntry*) { return true; };
    static std::vector<int32_t> pulled;
    pulled.clear();
    GetEffectServices().ReadThroughSourceChain = [](PlayUnit*, PlayListEntry*, SampleInfo*, float* buffer,
                                                    int32_t frames, int32_t position, bool* ok) {
        pulled.push_back(position);
        std::fill(buffer, buffer + 2 * frames, 0.125f);
        *ok = true;
        return true;
    };
    PlayState ps = OpenUnit(a, 512);
    ASSERT_EQ(Mix(ps, 768, 512), 1); // body up to 1000, then the tail
    EXPECT_EQ(pulled.back(), 1000) << "the tail pulls from the object's end";
    for (int i = 0; i < 2 * 512; ++i)
        ASSERT_EQ(unit.pu_MixBuffer[i], 0.125f) << "element " << i;
    EXPECT_NE(o->ple_EffectTail & 1u, 0u);
}

// Plain 16-bit stereo objects take one fused read-shape-add pass; with a
// source chain and its hook present (here one that passes every read on) they take
// the kernels one by one. Both give the same mix, bit for bit: fades of
// both kinds, volume curves with points inside blocks, balance, a pan
// curve, an object cut short by the next, a mono track, source blocks that
// end mid-frame, store and add blocks.
TEST_F(MixingTest, FusedObjectPassMixesLikeTheKernelsOneByOne)
{
    constexpr int32_t size = 9000, block = 1000;
    std::vector<int16_t> values(2 * 6000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(std::lround(25000 * std::sin(i * 0.013) * std::cos(i * 0.0007)));
    MemorySample stereo(values, 2, 1001);
    MemorySample mono(values, 1, 777);

    auto render = [&](bool viaKernels) {
        Arrangement a(5, size);
        PlayListEntry* o = a.Add(0, &stereo.info, 100, 4100); // fades, volume curve
        o->ple_Volume = 50000;
        o->ple_StartOffset = 1500;
        o->ple_EndOffset = 1300;
        o->ple_FadeInShape = 60;
        o->ple_FadeOutShape = -35;
        o->ple_ID = 1;
        o = a.Add(0, &stereo.info, 4000, 8000); // cuts the first one short; cosine fade-in
        o->ple_StartOffset = 700;
        o->ple_EndOffset = 900;
        o->ple_Flags = 0x2000000;
        o->ple_StartSample = 333;
        o->ple_ID = 2;
        o = a.Add(1, &stereo.info, 2500, 8500); // balance, volume curve, no fades
        o->ple_Volume = 40000;
        o->ple_ID = 3;
        GetTrackMixState(a.tracks[1].get())->mixTrack->mt_Pan = -11000;
        o = a.Add(2, &stereo.info, 0, 5000); // pan curve
        o->ple_StartOffset = 2100;
        o->ple_ID = 4;
        o = a.Add(3, &mono.info, 600, 5600); // mono sample on a stereo track
        o->ple_EndOffset = 1200;
        o->ple_ID = 5;
        o = a.Add(4, &stereo.info, 3000, 6000); // a track without end fades
        o->ple_EndOffset = 800;
        o->ple_ID = 6;
        a.tracks[4]->si_Flags = 0x2000;

        GetModelServices().GetActiveCurve = [](PlayListEntry* object, int32_t type,
                                               std::vector<MixCurvePoint>& points) {
            points.clear();
            if (type == CURVE_VOLUME && (object->ple_ID == 1 || object->ple_ID == 3))
                points = {{0, -20000}, {1234, 30000}, {1300, 30000}, {2950, -32768}, {6000, 5000}};
            else if (type == CURVE_PAN && object->ple_ID == 4)
                points = {{0, 20000}, {2500, -25000}};
            return !points.empty();
        };
        if (viaKernels)
            a.GiveObjectsSourceChains();
        GetEffectServices().ReadThroughSourceChain = viaKernels ? +[](PlayUnit*, PlayListEntry*, SampleInfo*, float*,
                                                                      int32_t, int32_t, bool*) { return false; }
                                                                : nullptr;
        PlayState ps = OpenUnit(a, block);
        std::vector<float> mix;
        for (int32_t p = 0; p < size; p += block) {
            EXPECT_EQ(Mix(ps, p, block), 1);
            mix.insert(mix.end(), unit.pu_MixBuffer, unit.pu_MixBuffer + 2 * block);
        }
        FreePlayUnitBuffers(&unit);
        unit = PlayUnit{};
        return mix;
    };
    const std::vector<float> fused = render(false);
    const std::vector<float> kernels = render(true);
    ASSERT_EQ(fused.size(), kernels.size());
    size_t loud = 0;
    for (size_t i = 0; i < fused.size(); ++i) {
        ASSERT_EQ(std::memcmp(&fused[i], &kernels[i], sizeof(float)), 0)
            << "frame " << i / 2 << " channel " << i % 2 << ": " << fused[i] << " vs " << kernels[i];
        loud += std::fabs(fused[i]) > 0.01f;
    }
    EXPECT_GT(loud, fused.size() / 2); // the comparison is not one of silences
}

// Which tracks and objects are heard: muted, solo-muted and muted-but-solo
// tracks, and the solo-object mode (by the mix state or the play mode),
// which plays only its objects whatever the tracks' flags say.
TEST_F(MixingTest, MutedTracksAndSoloObjectsDecideWhatIsHeard)
{
    constexpr int32_t frames = 256;
    const int16_t levels[3] = {1000, 2000, 4000};
    std::vector<std::unique_ptr<MemorySample>> samples;
    for (int16_t v : levels)
        samples.push_back(std::make_unique<MemorySample>(std::vector<int16_t>(2 * 1000, v), 2, 4096));
    // The first left value of the master mix with the given objects present and flags set.
    auto render = [&](const std::vector<int>& present, const uint32_t(&flags)[3], int soloMode,
                      const std::vector<int>& soloObjects) {
        Arrangement a(3, 4000);
        PlayListEntry* objects[3] = {};
        for (int t : present) {
            objects[t] = a.Add(t, &samples[static_cast<size_t>(t)]->info, 0, 1000);
            a.tracks[static_cast<size_t>(t)]->si_Flags |= flags[t];
        }
        ProjectMixState* ms = GetProjectMixState(&a.project);
        ms->soloObjectMode = soloMode == 1;
        if (soloMode == 2)
            a.project.pi_PlayMode |= 0x80;
        for (size_t i = 0; i < soloObjects.size(); ++i)
            ms->soloObjects[i] = objects[soloObjects[i]];
        PlayState ps = OpenUnit(a, frames);
        EXPECT_EQ(Mix(ps, 0, frames), 1);
        const float left = unit.pu_MixBuffer[0];
        FreePlayUnitBuffers(&unit);
        unit = PlayUnit{};
        return left;
    };
    const uint32_t plain[3] = {0, 0, 0};
    float alone[3];
    for (int t = 0; t < 3; ++t)
        alone[t] = render({t}, plain, 0, {});
    ASSERT_GT(alone[0], 0.0f);

    struct Case {
        const char* name;
        uint32_t flags[3];
        int soloMode; // 0 off, 1 by the mix state, 2 by the play mode
        std::vector<int> soloObjects;
        std::vector<int> heard;
    };
    const Case cases[] = {
        {"all", {0, 0, 0}, 0, {}, {0, 1, 2}},
        {"first muted", {0x1, 0, 0}, 0, {}, {1, 2}},
        {"muted but solo", {0x1 | 0x4, 0, 0}, 0, {}, {0, 1, 2}},
        {"second solo-muted", {0, 0x10, 0}, 0, {}, {0, 2}},
        {"solo object over a muted track", {0x1, 0, 0x10}, 1, {2}, {2}},
        {"two solo objects by the play mode", {0x1, 0, 0}, 2, {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        float want = 0.0f;
        for (int t : c.heard)
            want += alone[t];
        EXPECT_NEAR(render({0, 1, 2}, c.flags, c.soloMode, c.soloObjects), want, 1e-6f) << c.name;
    }
}

TEST_F(MixingTest, PanCurveRampsAndSplitsAtZero)
{
    Arrangement a(1, 10000);
    std::vector<int16_t> values(2 * 1000, 16384);
    MemorySample s(values, 2, 4096);
    PlayListEntry* o = a.Add(0, &s.info, 0, 1000);
    // Pan curve: +16384 at 0 to -16384 at 200 (crosses 0 at frame 100).
    GetModelServices().GetActiveCurve = [](PlayListEntry*, int32_t type, std::vector<MixCurvePoint>& points) {
        if (type != 30)
            return false;
        points = {{0, 16384}, {200, -16384}};
        return true;
    };
    PlayState ps = OpenUnit(a, 256);
    (void)o;
    ASSERT_EQ(Mix(ps, 0, 256), 1);
    const float* t = unit.pu_TrackBuffers[0];
    const float full = 0.5f;
    EXPECT_NEAR(t[0], full, 1e-6);                             // positive value: left unscaled
    EXPECT_NEAR(t[1], full * 16383.0f / 32768.0f, 1e-4);       // right attenuated
    EXPECT_NEAR(t[2 * 150 + 1], full, 1e-6);                   // after the crossing: right unscaled
    EXPECT_LT(t[2 * 199], full * 0.6f);                        // left attenuated towards the end
    EXPECT_NEAR(t[2 * 250], full * 16383.0f / 32768.0f, 1e-4); // flat after the last point
}

TEST_F(MixingTest, MonoTrackPairFeedsLeftAndRight)
{
    Arrangement a(2, 10000);
    for (int i = 0; i < 2; ++i) {
        a.tracks[static_cast<size_t>(i)]->si_Channels = 1;
        a.tracks[static_cast<size_t>(i)]->si_MediaFlags = i == 0 ? MF_TRACK_L : MF_TRACK_R;
    }
    ResetProjectMixSettings(&a.project);
    MemorySample left(std::vector<int16_t>(1000, 8192), 1, 4096);
    MemorySample right(std::vector<int16_t>(1000, -4096), 1, 4096);
    a.Add(0, &left.info, 0, 1000);
    a.Add(1, &right.info, 0, 1000);
    PlayState ps = OpenUnit(a, 256);
    for (int pass = 0; pass < 2; ++pass) { // the second pass runs over the first's stale buffers
        std::fill(unit.pu_MixBuffer, unit.pu_MixBuffer + 512, 0.0f);
        ASSERT_EQ(Mix(ps, 0, 256), 1);
        for (int i = 0; i < 256; ++i) {
            ASSERT_FLOAT_EQ(unit.pu_MixBuffer[2 * i], 0.25f) << i;
            ASSERT_FLOAT_EQ(unit.pu_MixBuffer[2 * i + 1], -0.125f) << i;
        }
    }
}

// The right member of a mono pair adds the pair to the master only with the
// channels whose tracks are on (flag 0x40 of each mix track).
TEST_F(MixingTest, AMonoTrackPairFeedsOnlyTheSidesThatAreOn)
{
    struct Case {
        bool leftOn, rightOn;
        float left, right;
    };
    const Case cases[] = {{true, true, 0.25f, -0.125f},
                          {true, false, 0.25f, 0.0f},
                          {false, true, 0.0f, -0.125f},
                          {false, false, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        Arrangement a(2, 10000);
        for (int i = 0; i < 2; ++i) {
            a.tracks[static_cast<size_t>(i)]->si_Channels = 1;
            a.tracks[static_cast<size_t>(i)]->si_MediaFlags = i == 0 ? MF_TRACK_L : MF_TRACK_R;
        }
        ResetProjectMixSettings(&a.project);
        for (int i = 0; i < 2; ++i)
            if (!(i == 0 ? c.leftOn : c.rightOn))
                GetTrackMixState(a.tracks[static_cast<size_t>(i)].get())->mixTrack->mt_Flags &= ~0x40u;
        MemorySample left(std::vector<int16_t>(1000, 8192), 1, 4096);
        MemorySample right(std::vector<int16_t>(1000, -4096), 1, 4096);
        a.Add(0, &left.info, 0, 1000);
        a.Add(1, &right.info, 0, 1000);
        PlayState ps = OpenUnit(a, 256);
        std::fill(unit.pu_MixBuffer, unit.pu_MixBuffer + 512, 0.0f);
        ASSERT_EQ(Mix(ps, 0, 256), 1);
        EXPECT_FLOAT_EQ(unit.pu_MixBuffer[0], c.left) << c.leftOn << c.rightOn;
        EXPECT_FLOAT_EQ(unit.pu_MixBuffer[1], c.right) << c.leftOn << c.rightOn;
    }
}

// A next object that cuts in where the fade-out starts leaves the fade-out no
// frames: none of it runs through the object's output chain.
TEST_F(MixingTest, AFadeOutCutOffAtItsStartRunsNoEffects)
{
    Arrangement a(1, 4000);
    MemorySample sound(std::vector<int16_t>(2 * 2000, 1000), 2, 4096);
    PlayListEntry* first = a.Add(0, &sound.info, 0, 1000);
    first->ple_EndOffset = 200;
    a.Add(0, &sound.info, 800, 1800);
    static void* slots[2] = {nullptr, slots};
    first->ple_AudioFX = slots;
    first->ple_AudioFXCount = 2;
    static std::vector<int32_t> runs;
    runs.clear();
    GetEffectServices().RunObjectOutputChain = [](PlayListEntry*, float*, int32_t frames) { runs.push_back(frames); };
    PlayState ps = OpenUnit(a, 256);
    ASSERT_EQ(Mix(ps, 700, 256), 1);
    EXPECT_EQ(runs, std::vector<int32_t>{100}); // the body's last 100 frames
}

TEST_F(MixingTest, SourceStreamOfAnObjectWithMarkers)
{
    std::vector<int16_t> values(2 * 500);
    for (int i = 0; i < 1000; ++i)
        values[static_cast<size_t>(i)] = static_cast<int16_t>(i * 30 - 15000);
    MemorySample sample(values, 2, 4096);
    ProjektInfo source{};
    source.pi_Size = 500;
    ProjektInfo project{};
    PlayListEntry o{};
    o.ple_SI = &sample.info;
    o.ple_PI = &source;
    o.ple_StartZeit = 1000;
    o.ple_OrigStartSample = 100;
    o.ple_OrigEndSample = 400;
    std::vector<float> block(2 * 256);
    ObjectSourceStream s{};
    s.project = &project;
    s.object = &o;
    s.formatCode = 7;
    s.streamPosition[0] = s.streamPosition[1] = 1000;
    s.target = block.data();
    s.bytes = 256 * 8;
    ASSERT_EQ(FillObjectSourceForStretch(&s), 1);
    EXPECT_EQ(s.readPosition, 356);
    EXPECT_FLOAT_EQ(block[0], values[200] / 32768.0f);
    ASSERT_GE(s.markers.size(), 2u);
    EXPECT_STREQ(s.markers[0].name, "LEN_F_500");
    EXPECT_STREQ(s.markers.back().name, "LEN_O_300");
    EXPECT_EQ(s.markers.back().value, -2);

    s.target = block.data();
    ASSERT_EQ(FillObjectSourceForStretch(&s), 1);
    EXPECT_FLOAT_EQ(block[2 * 43], values[2 * 399] / 32768.0f);
    EXPECT_EQ(block[2 * 44], 0.0f);
    ASSERT_EQ(s.markers.size(), 2u);
    EXPECT_STREQ(s.markers[0].name, "Data end");
    EXPECT_EQ(s.markers[0].position, 44);
    EXPECT_EQ(s.markers[0].value, 300);
    EXPECT_STREQ(s.markers[1].name, "Beat");

    // A looped stream wraps with "Loop end" and "Beat" at each wrap.
    o.ple_Flags = PLE_LOOP_INIT;
    o.ple_OrigLoopStart = 100;
    o.ple_OrigLoopEnd = 150;
    o.ple_OrigEndSample = 100000;
    ObjectSourceStream l{};
    l.project = &project;
    l.object = &o;
    l.formatCode = 7;
    l.streamPosition[0] = 1000;
    l.target = block.data();
    l.bytes = 256 * 8;
    ASSERT_EQ(FillObjectSourceForStretch(&l), 1);
    EXPECT_FLOAT_EQ(block[2 * 50], block[0]);
    EXPECT_FLOAT_EQ(block[2 * 255], values[2 * (100 + 255 % 50)] / 32768.0f);
    int wraps = 0;
    for (const StreamMarker& m : l.markers)
        if (std::string(m.name) == "Loop end") {
            ++wraps;
            EXPECT_EQ(m.position % 50, 0);
        }
    EXPECT_EQ(wraps, 5);
    EXPECT_EQ(l.unfoldedPosition, 100 + 256);
    l.formatCode = 3;
    EXPECT_EQ(FillObjectSourceForStretch(&l), -1);
}

// An object whose sample lives in its wave file is read through the page
// pool (a pool of two pages, so blocks go out and come back) value for value.
class PagedMixingTest : public ModelFixture {
protected:
    void TearDown() override
    {
        FreePlayUnitBuffers(&unit);
        ModelFixture::TearDown();
    }
    // The main unit on the project, with a forward play state.
    void Open(ProjektInfo* project, int32_t frames)
    {
        ASSERT_TRUE(AllocatePlayUnitBuffers(&unit, frames, 1, 2));
        unit.pu_Project = project;
        unit.pu_IsMainUnit = true;
        ps.project = project;
        ps.speed = 1.0;
    }
    // Mixes the block at p into a cleared mix buffer.
    void MixBlock(int32_t p)
    {
        std::fill(unit.pu_MixBuffer, unit.pu_MixBuffer + 2 * unit.pu_BufferFrames, 0.0f);
        EXPECT_EQ(MixAllTracks(&unit, &ps, unit.pu_MixBuffer, unit.pu_TrackBuffers[0], unit.pu_ObjectBuffers[0], p,
                               unit.pu_BufferFrames, 0, -1),
                  1);
    }
    PlayUnit unit{};
    PlayState ps{};
};

TEST_F(PagedMixingTest, FileBackedObjectMixesLikeItsData)
{
    constexpr int32_t frames = 40000; // several 32 KB pages
    auto value = [](int64_t i) { return static_cast<int32_t>((i * 7919 + (i >> 3) * 31) % 65536) - 32768; };
    const std::string folder = temp.Path().string() + "/";
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_FILE | MF_WAVEFILE | MF_STEREO;
    params.nsp_Bits = 16;
    params.nsp_Length = frames;
    params.npp_Name = "source.wav";
    params.npp_Folder = folder.c_str();
    SampleBase->sb_MaxPages = 2;
    ProjektInfo* wave = CreateProjekt(&params, 0);
    ASSERT_NE(wave, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
    ASSERT_TRUE(IsPagedSample(s));
    VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
    ASSERT_NE(w, nullptr);
    for (int64_t i = 0; i < s->si_Size; ++i)
        WriteSampleFromFloat(w, static_cast<float>(value(i)));
    FreeVPointer(w, __FILE__, __LINE__);
    WriteAllPagesForProject(wave);

    ClearMixServices();
    {
        Arrangement a(1, frames);
        PlayListEntry* o = a.Add(0, s, 1000, 1000 + frames - 5000);
        o->ple_PI = wave;
        o->ple_StartSample = 5000; // the object starts 5000 frames into its material
        Open(&a.project, 4096);
        int64_t mismatches = 0;
        for (int32_t p = 0; p < frames; p += 4096) {
            MixBlock(p);
            for (int32_t k = 0; k < 4096; ++k) {
                const int32_t at = p + k;
                for (int c = 0; c < 2; ++c) {
                    const bool inside = at >= 1000 && at < 1000 + frames - 5000;
                    const float want = inside ? value(2 * (at - 1000 + 5000) + c) / 32768.0f : 0.0f;
                    mismatches += std::fabs(unit.pu_MixBuffer[2 * k + c] - want) > 1e-4f;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        FreePlayUnitBuffers(&unit); // before the arrangement's mix state goes
    }
    EXPECT_TRUE(BoxTexts().empty());
    DeleteProjekt(wave);
}

// A track as the model makes it carries one flag word for the model and the
// mixer: it starts with the end-fade bit, so the fade-out of its object is
// heard, and muting it through the model silences it in the mix.
TEST_F(PagedMixingTest, ModelTrackFadesOutAndFallsSilentWhenTheModelMutesIt)
{
    ClearMixServices();
    Arrangement a(0, 2000);
    SampleInfo* track = AppendEmptyTrack(&a.project);
    ASSERT_NE(track, nullptr);
    MemorySample s(std::vector<int16_t>(2 * 1000, 16384), 2, 4096);
    PlayListEntry o{};
    o.ple_SI = &s.info;
    o.ple_EndZeit = 1000;
    o.ple_Volume = 65535;
    o.ple_EndOffset = 400;
    AddTailNode(&track->si_PlayListEntryList, &o, &track->si_PlayListEntryCount, 0);

    Open(&a.project, 1000);
    auto leftAt = [&](int32_t frame) {
        MixBlock(0);
        return unit.pu_MixBuffer[2 * frame];
    };
    EXPECT_NEAR(leftAt(300), 0.5f, 1e-4);
    EXPECT_NEAR(leftAt(800), 0.5f * (1.0f - 2.0f * 200 / 800), 1e-3); // halfway down the fade
    MuteAllTracksSaving(&a.project);
    EXPECT_EQ(leftAt(300), 0.0f);
    RestoreTrackMutes(&a.project);
    EXPECT_NEAR(leftAt(300), 0.5f, 1e-4);

    ReleaseProjectMixing(&a.project);
    RemoveNode(&o, &track->si_PlayListEntryCount, 0);
    RemoveNode(track, &a.project.pi_SampleInfoCount, 0);
    DeleteSample(nullptr, track);
}

// A master track's chain gives it a mix state, which went on living after
// its movie (328 bytes per load and per save).
TEST_F(MixingTest, TheMasterTracksMixStatesGoWithTheirProject)
{
    Arrangement a(1, 1000);
    NewList(&a.project.pi_MasterTrackList, &a.project.pi_MasterTrackCount);
    SampleInfo master{};
    NewList(&master.si_PlayListEntryList, &master.si_PlayListEntryCount);
    AddTailNode(&a.project.pi_MasterTrackList, &master, &a.project.pi_MasterTrackCount, 0);
    ASSERT_NE(GetTrackMixState(&master), nullptr);
    ASSERT_NE(master.si_MixState, nullptr);
    ReleaseProjectMixing(&a.project);
    EXPECT_EQ(master.si_MixState, nullptr);
    RemoveNode(&master, &a.project.pi_MasterTrackCount, 0);
}

// A volume curve drawn on an object through the model is what the mixer
// applies: the rendered level follows the curve's linear segments, stays
// flat after its last point, and the plain object volume returns when the
// curve is switched off.
TEST_F(PagedMixingTest, ModelVolumeCurveShapesTheRenderedLevel)
{
    ClearMixServices();
    InstallModelServices();
    ASSERT_NE(GetModelServices().GetActiveCurve, nullptr);
    Arrangement a(1, 8000);
    MemorySample s(std::vector<int16_t>(2 * 4000, 16384), 2, 4096);
    PlayListEntry* o = a.Add(0, &s.info, 1000, 5000);
    o->ple_EndSample = o->ple_OrigEndSample = 4000;
    NewList(&o->ple_RubberList, &o->ple_RubberCount);
    struct Point {
        int32_t local, value;
    };
    const Point points[] = {{0, -32768}, {2000, 32767}, {3000, 0}};
    for (const Point& p : points)
        ASSERT_NE(AddCurvePointById(o, RFX_VOLUME, p.local, p.value, 0, -1.0, true), nullptr);
    RubberSetActive(o, RFX_VOLUME);
    auto curveValue = [&](int32_t local) {
        for (size_t i = 0; i + 1 < std::size(points); ++i)
            if (local < points[i + 1].local)
                return points[i].value + (points[i + 1].value - points[i].value) * double(local - points[i].local) /
                                             (points[i + 1].local - points[i].local);
        return double(points[std::size(points) - 1].value);
    };

    Open(&a.project, 512);
    auto render = [&] {
        std::vector<float> left;
        for (int32_t p = 0; p < 6000; p += 512) {
            MixBlock(p);
            for (int32_t k = 0; k < 512; ++k)
                left.push_back(unit.pu_MixBuffer[2 * k]);
        }
        return left;
    };
    const std::vector<float> curved = render();
    for (int32_t at = 0; at < 6000; at += 37) {
        const bool inside = at >= 1000 && at < 5000;
        const double want = inside ? 0.5 * (curveValue(at - 1000) + 32768.0) / 65536.0 : 0.0;
        ASSERT_NEAR(curved[static_cast<size_t>(at)], want, 2e-3) << "frame " << at;
    }

    RubberSetPassive(o, RFX_VOLUME);
    const std::vector<float> plain = render();
    EXPECT_NEAR(plain[1100], 0.5f, 1e-4);
    EXPECT_NEAR(plain[4900], 0.5f, 1e-4);

    FreeAllRubberCurves(o);
    FreePlayUnitBuffers(&unit);
    ClearMixServices();
}

} // namespace

namespace {

// The ring of an armed track hands out its blocks in order, wraps at the
// number of record buffers (4) and gives no block once it has run empty.
TEST(TrackInputRing, BlocksComeInOrderWrapAndRunOut)
{
    SampleInfo track{};
    char blocks[4];
    TrackInputRing& ring = GetTrackMixState(&track)->input;
    for (int i = 0; i < 4; ++i)
        ring.blocks[i] = &blocks[i];
    ring.read = 2;
    ring.write = 1;
    std::vector<void*> taken;
    for (int i = 0; i < 4; ++i) {
        AdvanceTrackInputRing(&track);
        taken.push_back(ring.current);
    }
    EXPECT_EQ(taken, (std::vector<void*>{&blocks[2], &blocks[3], &blocks[0], nullptr}));
    EXPECT_EQ(ring.read, 1);
    ReleaseTrackMixing(&track);
}

} // namespace
