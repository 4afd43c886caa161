// Speed of the restoration DSP, each beside a reference in the same run:
// the real FFT pair against FFTW's own execution of the same plans (the
// counter "vs_fftw" is ours over theirs), the library-free transform against
// FFTW, and one minute of stereo 44.1 kHz through the compound denoiser and
// dehisser as a real-time factor beside sox's noise reduction of the same
// file (its file I/O included), with the worst buffer as a share of its own
// duration.
#include "TestSupport.h"
#include "audiofx/VirtualAudioEffect.h"
#include "dsp/RealFft.h"
#include "restoration/DspFXObject.h"
#include "restoration/DspParameterSet.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<float> Noise(size_t count)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<float> v(count);
    for (float& x : v)
        x = value(random);
    return v;
}

// Ours against FFTW's execution of an in-place plan of the same kind.
void BM_RealFftPair(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<float> buffer = Noise(static_cast<size_t>(n) + 2);
    auto* bins = reinterpret_cast<fftwf_complex*>(buffer.data());
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, buffer.data(), bins, FFTW_ESTIMATE | FFTW_UNALIGNED);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, bins, buffer.data(), FFTW_ESTIMATE | FFTW_UNALIGNED);
    const std::vector<float> input = Noise(static_cast<size_t>(n) + 2);
    const auto call = [&](auto transform) {
        return [&, transform] {
            buffer = input;
            transform();
        };
    };
    for (auto _ : state) {
        const auto forwardTheirs = call([&] { fftwf_execute_dft_r2c(forward, buffer.data(), bins); });
        state.counters["vs_fftw"] = MedianRatio(call([&] { RealFftInPlace(buffer, n); }), forwardTheirs);
        state.counters["inverse_vs_fftw"] = MedianRatio(call([&] { InverseRealFftInPlace(buffer, n); }), call([&] {
                                                            fftwf_execute_dft_c2r(inverse, bins, buffer.data());
                                                        }));
        state.counters["fast_vs_fftw"] = MedianRatio(call([&] { FastRealFft(buffer, n); }), forwardTheirs);
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
}
BENCHMARK(BM_RealFftPair)->RangeMultiplier(4)->Range(256, 65536)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int32_t kRestorationRate = 44100;
constexpr int32_t kRestorationFrames = 60 * kRestorationRate;
constexpr int32_t kBuffer = 4096;

// One minute of a tone under noise, 16-bit stereo, and its WAV for sox.
std::vector<int16_t> Minute(const std::string& wav)
{
    std::vector<int16_t> v(2 * static_cast<size_t>(kRestorationFrames));
    const std::vector<float> noise = Noise(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<int16_t>(6000 * std::sin(0.03 * static_cast<double>(i / 2)) + 1500 * noise[i]);
    FILE* f = std::fopen(wav.c_str(), "wb");
    const uint32_t data = static_cast<uint32_t>(v.size() * 2);
    const uint32_t header[] = {0x46464952, 36 + data,        0x45564157,           0x20746d66, 16,
                               0x00020001, kRestorationRate, kRestorationRate * 4, 0x00100004, 0x61746164,
                               data};
    std::fwrite(header, sizeof header, 1, f);
    std::fwrite(v.data(), 2, v.size(), f);
    std::fclose(f);
    return v;
}

struct MinuteRun {
    double seconds = 0;
    double worstShare = 0; // the slowest buffer after the first, over its duration
    double firstShare = 0; // the first buffer, which sets the engine up
};

// One minute through a fresh compound with denoiser and dehisser on.
MinuteRun RunMinute(const std::vector<int16_t>& source, int32_t quality)
{
    MinuteRun run;
    const AFXPlaySpec playSpec = MakeDefaultPlaySpec(kRestorationRate);
    auto* compound = new CCompoundDenoisDehiss(353, &playSpec);
    {
        CDspFXObject fx(2048);
        AttachCompound(fx, compound, quality);
        compound->FindFirstEff(350, AFX_FIND_NO_CREATE)->SwitchOn(true);
        compound->FindFirstEff(351, AFX_FIND_NO_CREATE)->SwitchOn(true);
        float* print = fx.Engine()->m_pParamSet->GetDenoiserBuffer("NBQKanal1");
        for (int i = 0; i < 1024; ++i)
            print[i] = 400;
        std::copy_n(print, 1024, fx.Engine()->m_pParamSet->GetDenoiserBuffer("NBQKanal2"));
        std::vector<int16_t> buffer = source;
        const double duration = static_cast<double>(kBuffer) / kRestorationRate;
        const auto start = Clock::now();
        for (size_t at = 0; at < buffer.size(); at += 2 * kBuffer) {
            const auto t0 = Clock::now();
            const size_t values = std::min(buffer.size() - at, size_t(2 * kBuffer));
            fx.ProcessBuffer(buffer.data() + at, static_cast<int32_t>(values * 2), compound, 6);
            const double share = std::chrono::duration<double>(Clock::now() - t0).count() / duration;
            (at == 0 ? run.firstShare : run.worstShare) = std::max(at == 0 ? run.firstShare : run.worstShare, share);
        }
        run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(buffer.data());
    }
    compound->Release();
    return run;
}

// The compound against sox's noisered, each the best of three runs (the
// machine may be busy with other work).
void BM_CompoundMinute(benchmark::State& state)
{
    const auto quality = static_cast<int32_t>(state.range(0));
    tev::test::TempDir dir;
    const std::string wav = dir / "minute.wav";
    const std::vector<int16_t> source = Minute(wav);
    tev::test::RunCommand({"sox", wav, "-n", "trim", "0", "1", "noiseprof", dir / "noise.prof"});
    MinuteRun best;
    double sox = 1e9;
    for (auto _ : state)
        for (int attempt = 0; attempt < 3; ++attempt) {
            const MinuteRun run = RunMinute(source, quality);
            if (attempt == 0 || run.seconds < best.seconds)
                best.seconds = run.seconds;
            best.worstShare = attempt == 0 ? run.worstShare : std::min(best.worstShare, run.worstShare);
            best.firstShare = attempt == 0 ? run.firstShare : std::min(best.firstShare, run.firstShare);
            const auto t0 = Clock::now();
            tev::test::RunCommand({"sox", wav, dir / "sox.wav", "noisered", dir / "noise.prof", "0.21"});
            sox = std::min(sox, std::chrono::duration<double>(Clock::now() - t0).count());
        }
    state.counters["rtf"] = 60.0 / best.seconds;
    state.counters["rtf_sox"] = 60.0 / sox;
    state.counters["rtf_vs_sox"] = sox / best.seconds;
    state.counters["worst_buffer_share"] = best.worstShare;
    state.counters["first_buffer_share"] = best.firstShare;
}
BENCHMARK(BM_CompoundMinute)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
