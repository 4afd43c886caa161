// Speed of the mix kernels and the device conversion, each next to a plain
// scalar loop and a memcpy of the same bytes in the same run; and the
// real-time factor of a whole 32-track mixdown on one core, and of the
// mixdown into a wave file against sox -m of the same tracks.
#include "audio/MixHooks.h"
#include "tests/support/MixServices.h"
#include "audio/MixKernels.h"
#include "audio/Mixer.h"
#include "audio/MixerChannel.h"
#include "audio/ObjectCurves.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/ShapeKernels.h"
#include "MemorySample.h"
#include "TestSupport.h"
#include "audio/Mixdown.h"
#include "listeners/ModelServices.h"

#include <benchmark/benchmark.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

namespace {

constexpr int kFrames = 4096;

// Buffers on cache-line boundaries, as the engine's own blocks are. Two plain
// vectors of this size land 16 bytes past a 4 KiB boundary from each other,
// where the processor takes every load for one hitting the store just made
// (4K aliasing) and memcpy runs many times slower: no fair yardstick.
template <class T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlign{64};
    CacheLineAllocator() = default;
    template <class U>
    CacheLineAllocator(const CacheLineAllocator<U>&)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlign)); }
    void deallocate(T* p, size_t) { ::operator delete(p, kAlign); }
    bool operator==(const CacheLineAllocator&) const { return true; }
};
template <class T>
using Block = std::vector<T, CacheLineAllocator<T>>;

Block<float> Signal()
{
    Block<float> v(2 * kFrames);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 0.8f * static_cast<float>(std::sin(i * 0.01));
    return v;
}

void BM_ScalarStereoAddWithBalance(benchmark::State& state)
{
    const Block<float> source = Signal();
    Block<float> target(source.size(), 0.0f);
    const float g = (32768 - 8192) / 32768.0f;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            target[2 * i] += source[2 * i] * g;
            target[2 * i + 1] += source[2 * i + 1];
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ScalarStereoAddWithBalance);

void BM_AddStereoFloat(benchmark::State& state)
{
    const Block<float> source = Signal();
    Block<float> target(source.size(), 0.0f);
    for (auto _ : state) {
        AddStereoFloat(source.data(), target.data(), 2 * kFrames, 8192, false);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_AddStereoFloat);

void BM_ScalarGain(benchmark::State& state)
{
    Block<float> buffer = Signal();
    for (auto _ : state) {
        for (float& v : buffer)
            v *= 0.99999f;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ScalarGain);

void BM_ApplyGain(benchmark::State& state)
{
    Block<float> buffer = Signal();
    for (auto _ : state) {
        ApplyGain(buffer.data(), 0, 2 * kFrames, 65534.0f);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ApplyGain);

void BM_ScalarFloatTo16(benchmark::State& state)
{
    const Block<float> source = Signal();
    Block<int16_t> target(source.size());
    for (auto _ : state) {
        for (size_t i = 0; i < source.size(); ++i)
            target[i] = static_cast<int16_t>(std::lrint(source[i] * 32767.0f));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ScalarFloatTo16);

void BM_ConvertFloatToShortDithered(benchmark::State& state)
{
    BuildDitherTable(static_cast<int>(state.range(0)), 0.0);
    const Block<float> source = Signal();
    Block<int16_t> target(source.size());
    for (auto _ : state) {
        ConvertFloatToShortDithered(target.data(), source.data(), static_cast<int>(source.size()));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ConvertFloatToShortDithered)->Arg(1)->Arg(3);

// The yardstick of the kernels above: copying the bytes of their stereo float block.
void BM_MemcpyBlock(benchmark::State& state)
{
    const Block<float> source = Signal();
    Block<float> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(float));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_MemcpyBlock);

void BM_AddMonoToStereoFloat(benchmark::State& state)
{
    const Block<float> source = Signal();
    Block<float> target(source.size(), 0.0f);
    for (auto _ : state) {
        AddMonoToStereoFloat(source.data(), target.data(), 2 * kFrames, -8192);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_AddMonoToStereoFloat);

void BM_ApplyGainRamp(benchmark::State& state)
{
    Block<float> buffer = Signal();
    for (auto _ : state) {
        ApplyGainRamp(buffer.data(), 0, 2 * kFrames, 16384.0f, 16384.0f, 65536.0f); // unity: no decay into denormals
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ApplyGainRamp);

// The fused pass of an object region: 16-bit stereo widened, ramped by the
// volume curve and faded into the track buffer in one go; beside it the
// widening alone.
Block<int16_t> Signal16()
{
    Block<int16_t> v(2 * kFrames);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<int16_t>(20000 * std::sin(i * 0.01));
    return v;
}

void BM_ShortToFloat(benchmark::State& state)
{
    const Block<int16_t> source = Signal16();
    Block<float> target(source.size());
    for (auto _ : state) {
        ShortToFloat(target.data(), source.data(), static_cast<int>(source.size()));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ShortToFloat);

void BM_ShapeStereo16Into(benchmark::State& state)
{
    const Block<int16_t> source = Signal16();
    Block<float> target(source.size());
    RegionGainLaws laws;
    laws.volume = RegionGainLaws::Volume::Ramp;
    laws.ramp = MakeGainRampLaw(2 * kFrames, 8000.0f, 12000.0f, 65535.0f);
    laws.fade = state.range(0) != 0;
    laws.fadeLaw = MakeQuadraticFadeLaw(0.0f, 52000.0f, 0, 4 * kFrames, 0);
    laws.store = true;
    for (auto _ : state) {
        ShapeStereo16Into(source.data(), target.data(), 0, 2 * kFrames, laws);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ShapeStereo16Into)->Arg(0)->Arg(1);

// The track stage: a track block added into the master block, and an
// object's quadratic fade-in over a whole block.
void BM_AddTrackToMaster(benchmark::State& state)
{
    const Block<float> track = Signal();
    Block<float> master(track.size(), 0.0f);
    for (auto _ : state) {
        AddTrackToMaster(master.data(), track.data(), 0, kFrames);
        benchmark::DoNotOptimize(master.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_AddTrackToMaster);

void BM_FadeQuadratic(benchmark::State& state)
{
    Block<float> buffer = Signal();
    PlayListEntry object{};
    object.ple_Volume = 65535;
    object.ple_FadeInShape = 40;
    // Faded again and again the block decays into denormals, which would time
    // the processor's slow path: flush them to zero while this runs.
#if defined(__SSE__)
    const unsigned int mxcsr = _mm_getcsr();
    _mm_setcsr(mxcsr | 0x8040);
#endif
    for (auto _ : state) {
        ApplyFadeIn(buffer.data(), 0, &object, nullptr, 2 * kFrames, 0, 2 * kFrames);
        benchmark::DoNotOptimize(buffer.data());
    }
#if defined(__SSE__)
    _mm_setcsr(mxcsr);
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_FadeQuadratic);

// A 32-track arrangement at 48 kHz: per track memory-resident 16-bit stereo
// objects of 2.5 s, end to end with a gap, each with a fade-in, a fade-out
// and a volume curve of three points; every fourth object has a pan curve
// too. Mixed block by block through the device path (master stage and the
// dithered 16-bit conversion included).
constexpr int kTracks = 32;
constexpr int32_t kRate = 48000;
constexpr int32_t kObjectFrames = 120000;
constexpr int32_t kLength = 20 * kRate;
constexpr int32_t kBlock = 2048;

// A stereo tone of one object's length.
std::unique_ptr<MemorySample> BenchSample(double frequency)
{
    std::vector<int16_t> data(2 * static_cast<size_t>(kObjectFrames));
    for (int32_t i = 0; i < kObjectFrames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(6000 * std::sin(2 * M_PI * frequency * i / kRate)));
        data[2 * static_cast<size_t>(i)] = v;
        data[2 * static_cast<size_t>(i) + 1] = static_cast<int16_t>(-v);
    }
    return std::make_unique<MemorySample>(std::move(data), 2, 65536);
}

bool BenchCurve(PlayListEntry* object, int32_t type, std::vector<MixCurvePoint>& points)
{
    points.clear();
    if (type == CURVE_VOLUME)
        points = {{0, 0}, {kObjectFrames / 2, 32000}, {kObjectFrames, -8000}};
    else if (type == CURVE_PAN && (object->ple_ID & 3) == 0)
        points = {{0, -12000}, {kObjectFrames, 12000}};
    return !points.empty();
}

// A plain 16-bit stereo PCM wave file.
void WriteWave16(const std::string& path, const std::vector<int16_t>& frames, int32_t rate)
{
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const auto bytes = static_cast<uint32_t>(frames.size() * 2);
    std::ofstream out(path, std::ios::binary);
    out << "RIFF" << u32(36 + bytes) << "WAVEfmt " << u32(16) << u16(1) << u16(2) << u32(uint32_t(rate))
        << u32(uint32_t(rate) * 4) << u16(4) << u16(16) << "data" << u32(bytes);
    out.write(reinterpret_cast<const char*>(frames.data()), bytes);
}

// The arrangement above, ready to be mixed block by block. The dither
// generator is seeded first, so that every run renders the same samples.
class MixDownArrangement {
public:
    MixDownArrangement()
    {
        ClearMixServices();
        GetModelServices().GetActiveCurve = &BenchCurve;
        SeedDitherRand(1);
        BuildDitherTable(3, 0.0);
        g_PlaySpeed = 1.0;

        for (int i = 0; i < 4; ++i)
            samples_.push_back(BenchSample(220.0 * (i + 1)));
        NewList(&project_.pi_SampleInfoList, &project_.pi_SampleInfoCount);
        project_.pi_Kind = PROJEKT_KIND_VIP;
        project_.pi_Periods = kRate;
        project_.pi_Size = kLength;
        for (int t = 0; t < kTracks; ++t) {
            auto track = std::make_unique<SampleInfo>();
            NewList(&track->si_PlayListEntryList, &track->si_PlayListEntryCount);
            track->si_Channels = 2;
            track->si_Flags = 0x3000;
            track->si_MinValue = -32768;
            track->si_MaxValue = 32767;
            AddTailNode(&project_.pi_SampleInfoList, track.get(), &project_.pi_SampleInfoCount, 0);
            for (int32_t start = (t * 7919) % kRate; start + kObjectFrames <= kLength;
                 start += kObjectFrames + kRate / 4) {
                auto o = std::make_unique<PlayListEntry>();
                o->ple_SI = &samples_[static_cast<size_t>(t % 4)]->info;
                o->ple_StartZeit = start;
                o->ple_EndZeit = start + kObjectFrames;
                o->ple_Volume = 52000;
                o->ple_StartOffset = kRate / 5;
                o->ple_EndOffset = kRate / 3;
                o->ple_ID = static_cast<int64_t>(objects_.size());
                AddTailNode(&track->si_PlayListEntryList, o.get(), &track->si_PlayListEntryCount, 0);
                objects_.push_back(std::move(o));
            }
            tracks_.push_back(std::move(track));
        }
        ResetProjectMixSettings(&project_);

        ready_ = AllocatePlayUnitBuffers(&unit_, kBlock, kTracks, 2);
        unit_.pu_Project = &project_;
        unit_.pu_IsMainUnit = true;
        unit_.pu_PlayFlags = 1; // the whole arrangement, looping
        unit_.pu_EndTrack = kTracks;
    }
    ~MixDownArrangement()
    {
        FreePlayUnitBuffers(&unit_);
        ReleaseProjectMixing(&project_);
        ClearMixServices();
    }
    MixDownArrangement(const MixDownArrangement&) = delete;
    MixDownArrangement& operator=(const MixDownArrangement&) = delete;

    bool Ready() const { return ready_; }
    ProjektInfo* Project() { return &project_; }
    // Each track's objects laid into a 16-bit stereo wave file of the
    // arrangement's length (no curves, no fades): the inputs of sox -m.
    std::vector<std::string> WriteTrackWaves(const std::string& folder) const
    {
        std::vector<std::string> paths;
        for (const auto& track : tracks_) {
            std::vector<int16_t> frames(2 * static_cast<size_t>(kLength), 0);
            for (auto* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = NextEntry(o)) {
                for (const auto& sample : samples_)
                    if (&sample->info == o->ple_SI)
                        std::copy(sample->data.begin(), sample->data.end(),
                                  frames.begin() + 2 * static_cast<ptrdiff_t>(o->ple_StartZeit));
            }
            paths.push_back(folder + "/track" + std::to_string(paths.size()) + ".wav");
            WriteWave16(paths.back(), frames, kRate);
        }
        return paths;
    }
    // Mixes the next block; the device buffer it filled, or null on a failure.
    const int16_t* NextBlock()
    {
        if (ProduceBuffer(&unit_, true, 0) != 1)
            return nullptr;
        return static_cast<const int16_t*>(unit_.pu_Buffers[unit_.pu_CurrentBuffer]);
    }

private:
    std::vector<std::unique_ptr<MemorySample>> samples_;
    ProjektInfo project_{};
    std::vector<std::unique_ptr<SampleInfo>> tracks_;
    std::vector<std::unique_ptr<PlayListEntry>> objects_;
    PlayUnit unit_{};
    bool ready_ = false;
};

void BM_MixDown32Tracks(benchmark::State& state)
{
    MixDownArrangement mix;
    if (!mix.Ready()) {
        state.SkipWithError("no play unit buffers");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        const int16_t* device = mix.NextBlock();
        if (!device) {
            state.SkipWithError("mixing failed");
            break;
        }
        benchmark::DoNotOptimize(device);
        frames += kBlock;
    }
    // Seconds of audio mixed per second of processor time.
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_MixDown32Tracks)->Unit(benchmark::kMicrosecond);

// The whole arrangement rendered into a wave file by the mixdown, against
// sox mixing the 32 tracks' waves (the same samples at the same places) into
// one file in the same run; both as real-time factors of wall time.
void BM_MixdownToWave32Tracks(benchmark::State& state)
{
    MixDownArrangement mix;
    tev::test::TempDir temp;
    const std::string path = (temp.Path() / "mix.wav").string();
    mix.Project()->pi_FrameRate = 25.0;
    for (auto _ : state)
        if (MixdownToWaveFile(mix.Project(), path.c_str(), kLength, false, 0) != 1)
            state.SkipWithError("mixdown failed");
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLength / kRate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixdownToWave32Tracks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoxMix32Tracks(benchmark::State& state)
{
    MixDownArrangement mix;
    tev::test::TempDir temp;
    std::vector<std::string> argv{"sox", "-m"};
    for (const std::string& input : mix.WriteTrackWaves(temp.Path().string()))
        argv.push_back(input);
    argv.push_back((temp.Path() / "sox.wav").string());
    for (auto _ : state)
        if (tev::test::RunCommand(argv).exitCode != 0)
            state.SkipWithError("sox -m failed");
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLength / kRate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoxMix32Tracks)->Unit(benchmark::kMillisecond)->UseRealTime();

// Not a speed figure: a fingerprint (FNV-1a over every 16-bit device buffer
// of 2000 blocks, about four passes of the looping arrangement) shown as the
// label. Speed work on the mix path must leave it unchanged:
//   bench_audio --benchmark_filter=MixDownFingerprint
void BM_MixDownFingerprint(benchmark::State& state)
{
    for (auto _ : state) {
        MixDownArrangement mix;
        if (!mix.Ready()) {
            state.SkipWithError("no play unit buffers");
            return;
        }
        uint64_t hash = 0xcbf29ce484222325ull;
        for (int block = 0; block < 2000; ++block) {
            const int16_t* device = mix.NextBlock();
            if (!device) {
                state.SkipWithError("mixing failed");
                return;
            }
            const auto* bytes = reinterpret_cast<const uint8_t*>(device);
            for (size_t i = 0; i < 2 * kBlock * sizeof(int16_t); ++i)
                hash = (hash ^ bytes[i]) * 0x100000001b3ull;
        }
        char text[32];
        std::snprintf(text, sizeof text, "fingerprint=%016llx", static_cast<unsigned long long>(hash));
        state.SetLabel(text);
    }
}
BENCHMARK(BM_MixDownFingerprint)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
