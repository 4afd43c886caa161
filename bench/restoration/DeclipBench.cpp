// One minute of a clipped stereo object with the declipper and its limiter
// in the object's chain, against the plain object in the same run: mixed
// block by block in memory, and mixed down into a wave file as the
// program's mixdown runs.
#include "OneObjectArrangement.h"
#include "TestSupport.h"
#include "bench/BenchRatios.h"
#include "audio/Mixdown.h"
#include "audio/MixKernels.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "audiofx/AudioEffChain.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/VirtualAudioEffect.h"
#include "restoration/RestorationEngines.h"
#include "tests/support/MixServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kLength = 60 * kRate;
constexpr int32_t kBlock = 2048;

// Made once: every run mixes the same minute.
const std::vector<int16_t>& ClippedTone()
{
    static const std::vector<int16_t> data = [] {
        std::vector<int16_t> v(2 * static_cast<size_t>(kLength));
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<int16_t>(
                std::clamp(24000 * std::sin(2 * M_PI * 220.0 * static_cast<double>(i / 2) / kRate), -16384.0, 16384.0));
        return v;
    }();
    return data;
}

// An arrangement of one object over the minute: a tone clipped at -6 dB.
class ClippedMinute {
public:
    explicit ClippedMinute(bool declip) : arrangement_(ClippedTone(), kRate)
    {
        ClearMixServices();
        InstallAudioEffectServices();
        InstallRestorationServices();
        BuildDitherTable(3, 0.0);
        g_PlaySpeed = 1.0;
        arrangement_.project.pi_FrameRate = 25.0;
        if (declip) {
            AFXPlaySpec playSpec;
            InitPlaySpec(&playSpec, &arrangement_.project);
            InitObjectAudioFX(&arrangement_.project, &arrangement_.object, nullptr, 0);
            static_cast<CAudioEffect*>(arrangement_.object.ple_AudioFX[1])->Release();
            const int32_t types[] = {193};
            auto* chain = CreateEffectChainFromTypes(types, 1, &playSpec, nullptr);
            arrangement_.object.ple_AudioFX[1] = chain;
            CAudioEffect* declipper = chain->FindFirstEff(193, 0x40);
            declipper->SwitchOn(true);
            declipper->SetParameterValueById(DECLIP_CLIPPING_LEVEL, -6.1f);
        }
        ready_ = AllocatePlayUnitBuffers(&unit_, kBlock, 2, 2);
        unit_.pu_Project = &arrangement_.project;
        unit_.pu_IsMainUnit = true;
        unit_.pu_PlayFlags = 1;
        unit_.pu_EndTrack = 1;
    }
    ~ClippedMinute()
    {
        FreeObjectAudioChain(&arrangement_.object);
        FreePlayUnitBuffers(&unit_);
        RemoveRestorationServices();
        RemoveAudioEffectServices();
        ClearMixServices();
    }
    ClippedMinute(const ClippedMinute&) = delete;
    ClippedMinute& operator=(const ClippedMinute&) = delete;

    // Seconds to mix the minute in memory; negative when mixing failed.
    double Mix()
    {
        if (!ready_)
            return -1;
        return Seconds([&] {
            for (int32_t done = 0; done < kLength; done += kBlock)
                if (ProduceBuffer(&unit_, true, 0) != 1)
                    return false;
            return true;
        });
    }
    // Seconds to mix the minute down into the wave file at `path`.
    double MixDown(const std::string& path)
    {
        return Seconds([&] { return MixdownToWaveFile(&arrangement_.project, path.c_str(), kLength, false, 0) == 1; });
    }

private:
    // The mix's CPU time on this thread, which another process on the
    // shared machine does not lengthen the way it lengthens the wall time.
    template <typename F>
    static double Seconds(F&& mix)
    {
        const double start = ThreadSeconds();
        if (!mix())
            return -1;
        return ThreadSeconds() - start;
    }

    OneObjectArrangement arrangement_;
    PlayUnit unit_{};
    bool ready_ = false;
};

void BM_DeclipMinute(benchmark::State& state)
{
    tev::test::TempDir temp;
    const std::string path = (temp.Path() / "mix.wav").string();
    // Each the best of nine runs, taken in turns: the machine may be busy
    // with other work.
    const auto best = [](double a, double b) { return a < 0 || b < 0 ? -1 : std::min(a, b); };
    double plain = 1e9, declipped = 1e9, plainMixdown = 1e9, declippedMixdown = 1e9;
    for (auto _ : state)
        for (int attempt = 0; attempt < 9; ++attempt) {
            plain = best(plain, ClippedMinute(false).Mix());
            declipped = best(declipped, ClippedMinute(true).Mix());
            plainMixdown = best(plainMixdown, ClippedMinute(false).MixDown(path));
            declippedMixdown = best(declippedMixdown, ClippedMinute(true).MixDown(path));
        }
    if (plain <= 0 || declipped <= 0 || plainMixdown <= 0 || declippedMixdown <= 0) {
        state.SkipWithError("mixing failed");
        return;
    }
    state.counters["plain_s"] = plain;
    state.counters["declip_s"] = declipped;
    state.counters["declip_vs_plain"] = declipped / plain;
    state.counters["plain_mixdown_s"] = plainMixdown;
    state.counters["declip_mixdown_s"] = declippedMixdown;
    state.counters["declip_vs_plain_mixdown"] = declippedMixdown / plainMixdown;
}
BENCHMARK(BM_DeclipMinute)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
