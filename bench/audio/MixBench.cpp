// Speed of the mix kernels and the device conversion, each next to a plain
// scalar loop and a memcpy of the same bytes in the same run; and the
// real-time factor of a whole 32-track mixdown on one core.
#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/Mixer.h"
#include "audio/MixerChannel.h"
#include "audio/ObjectCurves.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "tests/audio/MemorySample.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kFrames = 4096;

std::vector<float> Signal()
{
    std::vector<float> v(2 * kFrames);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 0.8f * static_cast<float>(std::sin(i * 0.01));
    return v;
}

void BM_ScalarStereoAddWithBalance(benchmark::State& state)
{
    const std::vector<float> source = Signal();
    std::vector<float> target(source.size(), 0.0f);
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
    const std::vector<float> source = Signal();
    std::vector<float> target(source.size(), 0.0f);
    for (auto _ : state) {
        AddStereoFloat(source.data(), target.data(), 2 * kFrames, 8192, false);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_AddStereoFloat);

void BM_ScalarGain(benchmark::State& state)
{
    std::vector<float> buffer = Signal();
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
    std::vector<float> buffer = Signal();
    for (auto _ : state) {
        ApplyGain(buffer.data(), 0, 2 * kFrames, 65534.0f);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ApplyGain);

void BM_ScalarFloatTo16(benchmark::State& state)
{
    const std::vector<float> source = Signal();
    std::vector<int16_t> target(source.size());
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
    const std::vector<float> source = Signal();
    std::vector<int16_t> target(source.size());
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
    const std::vector<float> source = Signal();
    std::vector<float> target(source.size());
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
    const std::vector<float> source = Signal();
    std::vector<float> target(source.size(), 0.0f);
    for (auto _ : state) {
        AddMonoToStereoFloat(source.data(), target.data(), 2 * kFrames, -8192);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_AddMonoToStereoFloat);

void BM_ApplyGainRamp(benchmark::State& state)
{
    std::vector<float> buffer = Signal();
    for (auto _ : state) {
        ApplyGainRamp(buffer.data(), 0, 2 * kFrames, 16384.0f, 16384.0f, 65536.0f); // unity: no decay into denormals
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ApplyGainRamp);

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

void BM_MixDown32Tracks(benchmark::State& state)
{
    GetAudioMixHooks() = AudioMixHooks{};
    GetAudioMixHooks().GetActiveCurve = &BenchCurve;
    BuildDitherTable(3, 0.0);
    g_PlaySpeed = 1.0;

    std::vector<std::unique_ptr<MemorySample>> samples;
    for (int i = 0; i < 4; ++i)
        samples.push_back(BenchSample(220.0 * (i + 1)));
    ProjektInfo project{};
    NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
    project.pi_Kind = PROJEKT_KIND_VIP;
    project.pi_Periods = kRate;
    project.pi_Size = kLength;
    std::vector<std::unique_ptr<SampleInfo>> tracks;
    std::vector<std::unique_ptr<PlayListEntry>> objects;
    for (int t = 0; t < kTracks; ++t) {
        auto track = std::make_unique<SampleInfo>();
        NewList(&track->si_PlayListEntryList, &track->si_PlayListEntryCount);
        track->si_Channels = 2;
        track->si_TrackFlags = 0x3000;
        track->si_MinValue = -32768;
        track->si_MaxValue = 32767;
        AddTailNode(&project.pi_SampleInfoList, track.get(), &project.pi_SampleInfoCount, 0);
        for (int32_t start = (t * 7919) % kRate; start + kObjectFrames <= kLength; start += kObjectFrames + kRate / 4) {
            auto o = std::make_unique<PlayListEntry>();
            o->ple_SI = &samples[static_cast<size_t>(t % 4)]->info;
            o->ple_StartZeit = start;
            o->ple_EndZeit = start + kObjectFrames;
            o->ple_Volume = 52000;
            o->ple_StartOffset = kRate / 5;
            o->ple_EndOffset = kRate / 3;
            o->ple_ID = static_cast<int64_t>(objects.size());
            AddTailNode(&track->si_PlayListEntryList, o.get(), &track->si_PlayListEntryCount, 0);
            objects.push_back(std::move(o));
        }
        tracks.push_back(std::move(track));
    }
    ResetProjectMixSettings(&project);

    PlayUnit unit{};
    if (!AllocatePlayUnitBuffers(&unit, kBlock, kTracks, 2)) {
        state.SkipWithError("no play unit buffers");
        return;
    }
    unit.pu_Project = &project;
    unit.pu_IsMainUnit = true;
    unit.pu_PlayFlags = 1; // the whole arrangement, looping
    unit.pu_EndTrack = kTracks;

    int64_t frames = 0;
    for (auto _ : state) {
        if (ProduceBuffer(&unit, true, 0) != 1) {
            state.SkipWithError("mixing failed");
            break;
        }
        benchmark::DoNotOptimize(unit.pu_Buffers[unit.pu_CurrentBuffer]);
        frames += kBlock;
    }
    // Seconds of audio mixed per second of processor time.
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(frames) / kRate, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(frames);
    FreePlayUnitBuffers(&unit);
    ReleaseProjectMixing(&project);
    GetAudioMixHooks() = AudioMixHooks{};
}
BENCHMARK(BM_MixDown32Tracks)->Unit(benchmark::kMicrosecond);

} // namespace
