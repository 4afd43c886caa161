// The gater's preview in the filter mode, filling device buffers from a
// stereo sound, against a plain resonator pass over the same values in the
// same run (one resonator a channel, the column's level, limited to 16 bits).
#include "bench/BenchRatios.h"
#include "audio/GaterPreview.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kValues = 2 * 48000;
constexpr int kBuffer = 2048;

std::vector<int16_t> Sound()
{
    std::vector<int16_t> v(kValues);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = int16_t(9000.0 * std::sin(0.013 * double(i / 2)) + 3000.0 * std::sin(0.41 * double(i)));
    return v;
}

void BM_GaterPreviewFilterAgainstResonator(benchmark::State& state)
{
    const std::vector<int16_t> sound = Sound();
    std::vector<int16_t> out(kValues + kBuffer);
    GaterPreviewSource source;
    ResetGaterSettings(source.settings);
    source.settings.filterMode = true;
    UpdateGaterColumns(source.settings);
    source.values = sound.data();
    source.count = kValues;
    source.sampleRate = 48000;

    Resonator resonator{};
    InitResonator(&resonator, 48000, source.settings.frequency[0], source.settings.bandwidth[0]);
    const double level = source.settings.level[0] / 100.0;
    const double reference = BestSeconds([&] {
        ResonatorChannelState channels[2] = {};
        for (int i = 0; i < kValues; ++i) {
            const double y = RunResonator(resonator, channels[i % 2], sound[size_t(i)]) * level;
            out[size_t(i)] = int16_t(std::clamp(y, -32768.0, 32767.0));
        }
        benchmark::ClobberMemory();
    });

    PublishGaterPreview(source);
    GaterPreviewState preview;
    ReportAgainst(state, "x_resonator", reference, 1.5, [&] {
        StartGaterPreview(preview);
        for (int at = 0; at < kValues; at += kBuffer)
            FillGaterPreview(preview, out.data() + at, kBuffer);
        benchmark::ClobberMemory();
    });
    UnhookGaterPreview();
}
BENCHMARK(BM_GaterPreviewFilterAgainstResonator)->Unit(benchmark::kMillisecond);

} // namespace
