// Speed of the parametric equaliser with four designed bands on one minute
// of stereo noise, beside sox running four equalizer effects over the same
// samples (its file I/O included) in the same run.
#include "TestSupport.h"
#include "audiofx/AudioEffect.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/Equalizers.h"
#include "tempo/TempoPitchCall.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The noise, sox's raw input and the effect's play spec all take this rate, so a band's frequency
// in hertz means the same to both programs.
constexpr int32_t kEqRate = 44100;

// Each band is given twice, as numbers for the effect and as text for sox. Nothing compares the
// two, so a change to one has to be made in the other as well.
struct BandSetting {
    float frequency, gain, q;
    int type;
    const char* sox[3]; // the same band as sox's equalizer arguments
};
const BandSetting kBands[4] = {{150, 6, 1, 0, {"150", "1q", "6"}},
                               {1000, -8, 2, 0, {"1000", "2q", "-8"}},
                               {4000, 5, 1.5f, 0, {"4000", "1.5q", "5"}},
                               {12000, -4, 1, 0, {"12000", "1q", "-4"}}};

void BM_ParametricEqualiser(benchmark::State& state)
{
    InstallTempoServices();
    constexpr int32_t kFrames = 60 * kEqRate;
    std::vector<float> noise(2 * static_cast<size_t>(kFrames));
    uint32_t x = 7;
    for (float& s : noise) {
        x = x * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly. Divided by 2^24 they give 0 to just under 1, so the
        // samples run from -0.25 to just under 0.25, the same in every run because the seed is
        // fixed.
        s = (static_cast<float>(x >> 8) / 16777216.0f - 0.5f) * 0.5f;
    }
    tev::test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is complete before sox
    // opens it.
    std::ofstream(dir / "noise.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(noise.size() * 4));
    std::vector<std::string> sox = {"sox",
                                    "-t",
                                    "raw",
                                    "-e",
                                    "floating-point",
                                    "-b",
                                    "32",
                                    "-r",
                                    std::to_string(kEqRate),
                                    "-c",
                                    "2",
                                    dir / "noise.raw",
                                    "-t",
                                    "raw",
                                    dir / "sox.raw"};
    // sox takes its effects after the output name, so the bands go at the end of the command.
    for (const BandSetting& b : kBands)
        sox.insert(sox.end(), {"equalizer", b.sox[0], b.sox[1], b.sox[2]});

    AFXPlaySpec playSpec = MakeDefaultPlaySpec(kEqRate);
    std::unique_ptr<CAudioEffect, void (*)(CAudioEffect*)> eq(CreateAudioEffect(102, &playSpec, 0, nullptr),
                                                              [](CAudioEffect* e) { e->Release(); });
    for (int b = 0; b < 4; ++b) {
        eq->SetParameterValueById(CParamEQ::BandParameter(b, CParamEQ::kFrequency), kBands[b].frequency);
        eq->SetParameterValueById(CParamEQ::BandParameter(b, CParamEQ::kGain), kBands[b].gain);
        eq->SetParameterValueById(CParamEQ::BandParameter(b, CParamEQ::kQ), kBands[b].q);
    }
    eq->SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
    eq->SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
    playSpec.words[0] = PLAY_MODE_SYNCHRON;
    eq->GlobalPlayStart(&playSpec);

    using Clock = std::chrono::steady_clock;
    double ours = 1e9, theirs = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            // A fresh copy, made before the clock starts, gives every round the same noise
            // whatever DoEffect left in the buffer.
            std::vector<float> block = noise;
            auto t0 = Clock::now();
            // The 2,646,000 frames make 2583 full blocks of 8192 bytes and a last one of 1008
            // frames, 8064 bytes.
            for (int32_t at = 0; at < kFrames; at += 1024)
                eq->DoEffect(block.data() + 2 * at, std::min<int32_t>(1024, kFrames - at) * 2 * 4, -1);
            ours = std::min(ours, std::chrono::duration<double>(Clock::now() - t0).count());
            benchmark::DoNotOptimize(block.data());
            t0 = Clock::now();
            tev::test::RunCommand(sox);
            theirs = std::min(theirs, std::chrono::duration<double>(Clock::now() - t0).count());
        }
    }
    // Seconds of audio per second of work: 0.1 s for the minute gives 600. In rtf_vs_sox a value
    // above 1 means the effect was faster.
    state.counters["rtf_ours"] = 60.0 / ours;
    state.counters["rtf_sox"] = 60.0 / theirs;
    state.counters["rtf_vs_sox"] = theirs / ours;
    RemoveTempoServices();
}
BENCHMARK(BM_ParametricEqualiser)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
