/*
 * Cuts a range of sound into equal steps and plays each at its column's level or through its
 * column's band. The settings functions turn faders into levels or bands, and ApplyGater takes the
 * shared settings of GetProgramGater and picks the pass by sample width. 16-bit sound is read from
 * the source copy, gated channel by channel into a separate buffer and written once; 8-bit sound
 * is changed in place. ComputeGaterSteps must run before FindGaterStep, which searches the borders
 * it wrote.
 */
#include "audio/GaterSteps.h"

#include "audio/SampleProcessing.h"
#include "audio/VPointer.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kGlideLength = 20; // frames where the level moves to the next column's
constexpr int32_t kDrawMax = 32767;
constexpr UINT kLevelProgressText = 1564;

uint32_t g_randomState = 1;

// A 32-bit LCG; the upper bits are the better ones, 15 of them a draw.
int32_t Draw()
{
    // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on. From
    // state 1 the first draw is 16838.
    g_randomState = g_randomState * 1103515245u + 12345u;
    return int32_t((g_randomState >> 16) & 0x7FFF);
}

} // namespace

ProgramGater& GetProgramGater()
{
    static ProgramGater gater;
    return gater;
}

int32_t GaterStepSlice(const GaterSettings& settings, int32_t step)
{
    // Step 18 with slice[2] = 5 gives 5 + 16 = 21. The result can lie past the last step when the
    // step count is no multiple of 16, so it must be capped before it indexes the step arrays.
    return settings.slice[step % kGaterColumns] + kGaterColumns * (step / kGaterColumns);
}

void ResetGaterSettings(GaterSettings& settings)
{
    settings.steps = 16;
    for (int k = 0; k < kGaterColumns; ++k) {
        settings.slice[k] = k;
        SetGaterFader(settings, k, 100);
    }
}

void SetGaterFader(GaterSettings& settings, int column, int32_t fader)
{
    fader = std::clamp(fader, int32_t(0), kGaterFullFader);
    settings.fader[column] = fader;
    // Level mode leaves frequency and bandwidth untouched, while filter mode overwrites the level
    // too, so a change of filterMode has to be followed by UpdateGaterColumns.
    if (!settings.filterMode) {
        settings.level[column] = fader;
        return;
    }
    // A logarithmic scale: fader 0 gives about 398 Hz, 100 about 3229 Hz and 200 about 26193 Hz,
    // which still fits 16 bits.
    const double frequency = std::pow(10.0, 2.6 + fader / 110.0);
    settings.frequency[column] = int16_t(frequency);
    settings.bandwidth[column] = int16_t(frequency / 2.0);
    // Follows the power of ten: 398 Hz gives 20 percent, 3229 Hz 30 and 26193 Hz 40.
    settings.level[column] = 10 * int32_t(std::floor(std::log10(frequency)));
}

void UpdateGaterColumns(GaterSettings& settings)
{
    for (int k = 0; k < kGaterColumns; ++k)
        SetGaterFader(settings, k, settings.fader[k]);
}

void SetGaterRandomSeed(uint32_t seed) { g_randomState = seed; }

void RandomGaterLevels(GaterSettings& settings)
{
    // A draw of 16384 gives fader 100, and only the largest, 32767, gives 200.
    for (int k = 0; k < kGaterColumns; ++k)
        SetGaterFader(settings, k, Draw() * kGaterFullFader / kDrawMax);
}

void RandomGaterSlices(GaterSettings& settings)
{
    // Slices may repeat or be left out. A draw has 32768 possible values, a multiple of 16, so the
    // remainder favours no slice.
    for (int k = 0; k < kGaterColumns; ++k)
        settings.slice[k] = Draw() % kGaterColumns;
}

void ComputeGaterSteps(GaterSteps& steps, const GaterSettings& settings, int64_t start, int64_t end, int channels,
                       bool even)
{
    const int32_t count = std::clamp(settings.steps, 1, kGaterMaxSteps);
    steps.length = double(end - start) / count;
    for (int32_t i = 0; i < count; ++i) {
        // Multiplying by i instead of adding lengths up keeps rounding errors from growing. 1000
        // values in 16 steps have length 62.5, so step 1 runs from 63 to 124, both included.
        int64_t s = start + std::llround(i * steps.length);
        int64_t e = start + std::llround((i + 1) * steps.length) - 1;
        if (channels > 1) {
            // Moves the borders onto the channel's own positions: 63 to 124 becomes 62 to 124 for
            // even and 63 to 125 for odd. Neighbours can then share a position, as even step 2
            // starts at 124.
            s = even ? s & ~int64_t(1) : s | 1;
            e = even ? e & ~int64_t(1) : e | 1;
        }
        steps.start[i] = s;
        steps.end[i] = e;
    }
}

void FindGaterStep(GaterSteps& steps, const GaterSettings& settings, int64_t position)
{
    // Without a match, such as an odd position between even borders, current stays as it was.
    for (int32_t i = 0; i < std::clamp(settings.steps, 1, kGaterMaxSteps); ++i)
        if (steps.start[i] <= position && position <= steps.end[i]) {
            steps.current = i;
            return;
        }
}

// Source and target must be separate buffers, since a slice may be read after its positions were
// written. Only the positions of `channel` are written, so two passes can fill one target.
void GaterPass16(const GaterSettings& settings, const int16_t* source, int16_t* target, int64_t frames, int channels,
                 int channel, int32_t sampleRate)
{
    const int64_t values = frames * channels;
    const int32_t count = std::clamp(settings.steps, 1, kGaterMaxSteps);
    GaterSteps steps;
    ComputeGaterSteps(steps, settings, 0, values, channels, channel == 0);
    Resonator resonator{};
    // Lives outside the loop, so the filter history carries over while the band changes with each
    // step.
    ResonatorChannelState state{};
    // Runs on across steps, so slices of slightly different lengths join without gaps. Positions
    // left over at the end keep what the target held.
    int64_t out = channel;
    for (int32_t i = 0; i < count; ++i) {
        const int k = i % kGaterColumns;
        const int32_t m = std::min(GaterStepSlice(settings, i), count - 1);
        // Slices that follow each other join without a fade: 3 then 4 runs through, 3 then 3 fades
        // out and in again.
        const bool fadeIn = i == 0 || GaterStepSlice(settings, i - 1) != m - 1;
        const bool fadeOut = i == count - 1 || GaterStepSlice(settings, i + 1) != m + 1;
        const double level = settings.level[k];
        const double next = settings.level[(k + 1) % kGaterColumns];
        if (settings.filterMode)
            InitResonator(&resonator, sampleRate, settings.frequency[k], settings.bandwidth[k]);
        const int64_t sliceFrames = (steps.end[m] - steps.start[m]) / channels + 1;
        for (int64_t p = steps.start[m]; p <= steps.end[m] && p < values && out < values;
             p += channels, out += channels) {
            double value;
            if (settings.filterMode) {
                value = RunResonator(resonator, state, source[p]) * level / 100.0;
            } else {
                const int64_t offset = p - steps.start[m];
                // In a slice of 500 frames, frame 400 gives 0 and frame 499 gives 99. A slice
                // shorter than 100 frames starts inside the fade-out.
                const int64_t fromEnd = offset / channels -
                                        (sliceFrames - kGaterFadeLength); // 0..99 in the last 100 frames
                double gain = level;
                if (fromEnd >= kGaterFadeLength - kGlideLength)
                    gain = level + (next - level) * double(fromEnd - (kGaterFadeLength - kGlideLength)) / kGlideLength;
                value = source[p] * gain / 100.0;
                if (fadeIn && offset < kGaterFadeLength)
                    value *= double(offset) / kGaterFadeLength;
                if (fadeOut && fromEnd >= 0)
                    value *= double(kGaterFadeLength - fromEnd) / kGaterFadeLength;
            }
            // Levels reach 200 percent, so 20000 can become 40000; it is held at 32767 because the
            // cast could not represent it.
            target[out] = int16_t(std::clamp(value, -32768.0, 32767.0));
        }
    }
}

bool ApplyGater16(SampleInfo* sample, SampleInfo* source, int64_t start, int64_t end, const GaterSettings& settings,
                  int32_t sampleRate)
{
    if (!sample || !source || sample->si_BytesPerSample != 2 || source->si_BytesPerSample != 2)
        return false;
    // The channel count of sample is used for source as well, so both must have the same layout.
    const int channels = sample->si_Channels == 2 ? 2 : 1;
    start = std::max<int64_t>(start, 0);
    end = std::min<int64_t>(end, std::min(sample->si_Size, source->si_Size) / channels);
    if (end <= start)
        return true;
    const std::vector<float> read = ReadSampleValues(source, start * channels, (end - start) * channels);
    if (read.empty())
        return false;
    std::vector<int16_t> input(read.size()), output(read.size(), 0);
    std::transform(read.begin(), read.end(), input.begin(),
                   [](float v) { return int16_t(std::clamp(v, -32768.0f, 32767.0f)); });
    // The passes fill alternate positions of one output, so the sample is written once, after the
    // last pass.
    for (int channel = 0; channel < channels; ++channel) {
        if (!settings.filterMode)
            StartGlobalProgressRes(0, end - start, kLevelProgressText, channel, channels, 0);
        GaterPass16(settings, input.data(), output.data(), end - start, channels, channel, sampleRate);
        if (!settings.filterMode)
            EndProgress();
    }
    return WriteSampleValues(sample, start * channels, std::vector<float>(output.begin(), output.end()));
}

bool ApplyGater8(SampleInfo* sample, int64_t start, int64_t end, const GaterSettings& settings, int32_t sampleRate)
{
    if (!sample || sample->si_BytesPerSample != 1)
        return false;
    const int channels = sample->si_Channels == 2 ? 2 : 1;
    start = std::max<int64_t>(start, 0);
    end = std::min<int64_t>(end, sample->si_Size / channels);
    if (end <= start)
        return true;
    const int32_t count = std::clamp(settings.steps, 1, kGaterMaxSteps);
    const int64_t first = start * channels, length = (end - start) * channels;
    // Multiplying before dividing makes each part begin where the one before ends, with no
    // remainder lost. 1000 values in 16 parts give borders at 62 and 125.
    auto partStart = [&](int32_t i) { return first + length * i / count; };
    if (settings.filterMode) {
        // The byte filter takes whole frames: a part ends at the last frame it holds whole.
        bool written = true;
        for (int32_t i = 0; i < count; ++i) {
            const int k = i % kGaterColumns;
            // FilterByteRange is not handed the band, so it must be set before each call.
            SetResonatorBand(settings.frequency[k], settings.bandwidth[k]);
            const int64_t from = partStart(i) / channels, to = partStart(i + 1) / channels;
            // A failed part makes the result false, but the parts after it still run.
            if (to > from)
                written &= FilterByteRange(sample, from, to, i, count, sampleRate, settings.level[k] / 100.0);
        }
        return written;
    }
    std::vector<float> values = ReadSampleValues(sample, first, length);
    if (values.empty())
        return false;
    // The sample's own limits count only if they form a range; with both at 0 the full signed byte
    // range applies.
    const float low = sample->si_MaxValue > sample->si_MinValue ? float(sample->si_MinValue) : -128.0f;
    const float high = sample->si_MaxValue > sample->si_MinValue ? float(sample->si_MaxValue) : 127.0f;
    StartGlobalProgressRes(0, length, kLevelProgressText, 0, 1, 0);
    for (int32_t i = 0; i < count; ++i) {
        const int k = i % kGaterColumns;
        const double level = settings.level[k], next = settings.level[(k + 1) % kGaterColumns];
        const int64_t from = partStart(i) - first, to = partStart(i + 1) - first;
        for (int64_t p = from; p < to; ++p) {
            // Counts values, not frames. A part of only 10 values starts at j = 10, halfway to the
            // next level.
            const int64_t j = p - (to - kGlideLength);
            const double gain = j >= 0 ? level + (next - level) * double(j) / kGlideLength : level;
            values[size_t(p)] = std::clamp(float(values[size_t(p)] * gain / 100.0), low, high);
        }
    }
    EndProgress();
    return WriteSampleValues(sample, first, values);
}

bool ApplyGater(SampleInfo* sample, const GaterJob& job)
{
    if (!sample || sample->si_Size <= 0)
        return false;
    const GaterSettings& settings = GetProgramGater().settings;
    // The 8-bit pass does not use job.source; the 16-bit pass needs it and turns down other
    // widths.
    if (sample->si_BytesPerSample == 1)
        return ApplyGater8(sample, job.start, job.end, settings, job.sampleRate);
    return ApplyGater16(sample, job.source, job.start, job.end, settings, job.sampleRate);
}
