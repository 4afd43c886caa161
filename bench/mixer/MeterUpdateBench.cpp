// The meters of a 32-track arrangement per played buffer: all meters fall
// once (UpdateMeterDisplays), next to a plain loop of the same fall-back
// arithmetic over the same 66 levels. Both refill their levels every 64
// updates, so that the falls have something to do.
#include "mixer/MixerMeters.h"

#include "audio/MixerChannel.h"
#include "model/records/ModelRecords.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kTracks = 32;
constexpr int kMeters = 2 * kTracks + 2;

struct Arrangement {
    ProjektInfo project{};
    std::vector<std::unique_ptr<SampleInfo>> tracks;
    Arrangement()
    {
        NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
        project.pi_Kind = PROJEKT_KIND_VIP;
        project.pi_MixAllTracks = 1;
        for (int i = 0; i < kTracks; ++i) {
            auto track = std::make_unique<SampleInfo>();
            NewList(&track->si_PlayListEntryList, &track->si_PlayListEntryCount);
            track->si_Channels = 2;
            AddTailNode(&project.pi_SampleInfoList, track.get(), &project.pi_SampleInfoCount, 0);
            tracks.push_back(std::move(track));
        }
        ResetProjectMixSettings(&project);
    }
    ~Arrangement()
    {
        ReleaseProjectMeters(&project);
        ReleaseProjectMixing(&project);
    }
};

void BM_UpdateMeterDisplays(benchmark::State& state)
{
    Arrangement a;
    int updates = 0;
    for (auto _ : state) {
        if (updates++ % 64 == 0) {
            for (int t = 0; t < kTracks; ++t)
                FeedTrackLevels(&a.project, t, 30000, 15000);
            FeedTrackLevels(&a.project, kMasterMeterTrack, 30000, 30000);
        }
        UpdateMeterDisplays(&a.project);
    }
    benchmark::DoNotOptimize(GetTrackMeter(&a.project, 0, 0)->level);
}

void BM_PlainFallLoop(benchmark::State& state)
{
    std::vector<int32_t> levels(kMeters, 0);
    int updates = 0;
    for (auto _ : state) {
        if (updates++ % 64 == 0)
            std::fill(levels.begin(), levels.end(), 30000);
        for (int32_t& l : levels)
            l = static_cast<int32_t>(std::max(l * 0.9, -1.0));
        benchmark::DoNotOptimize(levels.data());
    }
}

BENCHMARK(BM_UpdateMeterDisplays);
BENCHMARK(BM_PlainFallLoop);

} // namespace
