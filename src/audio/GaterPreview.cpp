/*
 * Turns the published sound into gated 16-bit values, one output buffer at a time. The publishing
 * side stores a GaterPreviewSource behind a mutex and the filling side copies it out, so the lock
 * covers a struct copy and not the computing of values. Each fill lays out the steps afresh from
 * its copy, finds the step at the stored position and works in runs that stop at step ends.
 * Position, current step and filter history live in GaterPreviewState, which StartGaterPreview
 * sets up before the first fill.
 */
#include "audio/GaterPreview.h"

#include "audio/PlayUnit.h"

#include <algorithm>
#include <mutex>

namespace {

// Place in a step's 100-position tail where the level starts to move to the next column's. The
// remaining 20 are the divisor in StepValue, so both numbers must change together.
constexpr int kGlideStart = 80;

std::mutex& PreviewLock()
{
    static std::mutex lock;
    return lock;
}

// Callers hold PreviewLock while they use the reference and work on a copy afterwards.
GaterPreviewSource& Published()
{
    static GaterPreviewSource source;
    return source;
}

// Gives both channels the column's band. The history in state.filters is left alone, so it carries
// over from step to step.
void SetUpResonators(GaterPreviewState& state, const GaterPreviewSource& source, int column)
{
    for (Resonator& r : state.resonators)
        InitResonator(&r, source.sampleRate, source.settings.frequency[column], source.settings.bandwidth[column]);
}

// One value of step s at interleaved position o.
double StepValue(GaterPreviewState& state, const GaterPreviewSource& source, int64_t o)
{
    const GaterSettings& g = source.settings;
    const int32_t count = std::clamp(g.steps, 1, kGaterMaxSteps);
    const int32_t s = state.steps.current;
    const int k = s % kGaterColumns;
    // The last group of 16 may be incomplete, so a slice can lie past the last step: with 20
    // steps, step 17 and slice[1] = 9 give 25, which becomes 19.
    const int32_t m = std::min(GaterStepSlice(g, s), count - 1);
    const int64_t from = state.steps.start[m] + (o - state.steps.start[s]);
    const double input = from >= 0 && from < source.count ? source.values[from] : 0.0;
    const double level = g.level[k];
    if (g.filterMode) {
        const int channel = source.channels > 1 ? int(o % 2) : 0;
        // Each call moves the channel's filter history on, so values must be asked for once each
        // and in rising order.
        const double filtered = RunResonator(state.resonators[channel], state.filters[channel], input);
        return filtered * level / 100.0 / double(1 << source.shift);
    }
    double value;
    // With an end at 998, o = 899 gives G = 1 and o = 998 gives G = 100. In a step shorter than
    // 200 positions this tail takes over before the fade-in is complete.
    if (o > state.steps.end[s] - kGaterFadeLength) {
        const int64_t G = o - state.steps.end[s] + kGaterFadeLength;
        const double next = g.level[(k + 1) % kGaterColumns];
        // From level 100 to 50, G = 90 gives a gain of 75.
        const double gain = G < kGlideStart ? level : level + (next - level) * double(G - kGlideStart) / 20.0;
        value = input * gain / 100.0;
        const bool last = s == count - 1;
        const int32_t n = last ? -1 : GaterStepSlice(g, s + 1);
        // No fade if the next step plays the slice right after m and the levels at both slices'
        // columns are equal. Otherwise the factor falls to 0 at G = 100.
        if (last || n != m + 1 || g.level[n % kGaterColumns] != g.level[m % kGaterColumns])
            value *= double(kGaterFadeLength - G) / kGaterFadeLength;
    } else {
        value = input * level / 100.0;
        const int32_t p = s == 0 ? -1 : GaterStepSlice(g, s - 1);
        if (o < state.steps.start[s] + kGaterFadeLength &&
            (s == 0 || p != m - 1 || g.level[p % kGaterColumns] != g.level[m % kGaterColumns]))
            value *= double(o - state.steps.start[s]) / kGaterFadeLength;
    }
    // Cut to a whole number before the shift: 1001.6 with shift 2 gives 250.
    return double(int64_t(value) >> source.shift);
}

// The filter mode's values of one step from position o on, the step's
// constants taken once.
void FilterRun(GaterPreviewState& state, const GaterPreviewSource& source, int64_t o, int16_t* out, int run)
{
    const GaterSettings& g = source.settings;
    const int32_t s = state.steps.current;
    const int32_t m = std::min(GaterStepSlice(g, s), std::clamp(g.steps, 1, kGaterMaxSteps) - 1);
    const int64_t delta = state.steps.start[m] - state.steps.start[s];
    // Filter mode has neither fades nor a glide, so one factor serves the whole run.
    const double factor = g.level[s % kGaterColumns] / 100.0 / double(1 << source.shift);
    const int64_t mask = source.channels > 1 ? 1 : 0;
    for (int j = 0; j < run; ++j) {
        const int64_t from = o + j + delta;
        const double input = from >= 0 && from < source.count ? source.values[from] : 0.0;
        const int64_t channel = (o + j) & mask;
        const double y = RunResonator(state.resonators[channel], state.filters[channel], input) * factor;
        out[j] = int16_t(std::clamp(y, -32768.0, 32767.0));
    }
}

} // namespace

void PublishGaterPreview(const GaterPreviewSource& source)
{
    std::lock_guard<std::mutex> guard(PreviewLock());
    Published() = source;
}

void UnhookGaterPreview()
{
    std::lock_guard<std::mutex> guard(PreviewLock());
    // The null pointer is what FillGaterPreview tests; the settings stay as last published.
    Published().values = nullptr;
    Published().count = 0;
}

void StartGaterPreview(GaterPreviewState& state)
{
    GaterPreviewSource source;
    {
        std::lock_guard<std::mutex> guard(PreviewLock());
        source = Published();
    }
    // Must come before the resonators are set, since it overwrites the whole state.
    state = GaterPreviewState{};
    SetUpResonators(state, source, 0);
}

bool FillGaterPreview(GaterPreviewState& state, int16_t* buffer, int count)
{
    GaterPreviewSource source;
    {
        std::lock_guard<std::mutex> guard(PreviewLock());
        source = Published();
    }
    if (!source.values) {
        std::fill(buffer, buffer + count, int16_t(0));
        return false;
    }
    const int32_t steps = std::clamp(source.settings.steps, 1, kGaterMaxSteps);
    // Repeated for each buffer because the step count or the sound may differ from the last copy.
    // Both channels share the even borders here.
    ComputeGaterSteps(state.steps, source.settings, 0, source.count, source.channels, true);
    FindGaterStep(state.steps, source.settings, state.position);
    for (int i = 0; i < count;) {
        const int64_t o = state.position + i;
        // Past the end the buffer is silent, but the position still advances and the result stays
        // true.
        if (o >= source.count) {
            std::fill(buffer + i, buffer + count, int16_t(0));
            break;
        }
        if (o > state.steps.end[state.steps.current]) {
            state.steps.current = (state.steps.current + 1) % steps;
            SetUpResonators(state, source, state.steps.current % kGaterColumns);
        }
        // The values up to the step's end (at least this one).
        const int64_t stepEnd = std::min(state.steps.end[state.steps.current], source.count - 1);
        // At least 1, so the loop always advances, and at most the room left in the buffer. With o
        // = 90 and an end at 98, run is 9.
        const int run = int(std::clamp<int64_t>(stepEnd - o + 1, 1, count - i));
        if (source.settings.filterMode && run > 1)
            FilterRun(state, source, o, buffer + i, run);
        else
            for (int j = 0; j < run; ++j)
                buffer[i + j] = int16_t(std::clamp(StepValue(state, source, o + j), -32768.0, 32767.0));
        i += run;
    }
    state.position += count;
    return true;
}

int GaterPreviewCallback(PlayUnit* unit, uint8_t* buffer, int32_t bytes)
{
    // The cast checks nothing, so the pointer must be null or hold a GaterPreviewState.
    auto* state = unit ? static_cast<GaterPreviewState*>(unit->pu_PreviewUserPtr) : nullptr;
    const int count = bytes / 2;
    auto* values = reinterpret_cast<int16_t*>(buffer);
    if (!state) {
        std::fill(values, values + count, int16_t(0));
        return 0;
    }
    return FillGaterPreview(*state, values, count) ? 1 : 0;
}
