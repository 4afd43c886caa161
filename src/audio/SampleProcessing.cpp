#include "audio/SampleProcessing.h"

#include "audio/VPointer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592654;

struct Bounds {
    int32_t low;
    int32_t high;
};

Bounds BoundsOf(const SampleInfo* s)
{
    if (s->si_MaxValue > s->si_MinValue)
        return {s->si_MinValue, s->si_MaxValue};
    return s->si_BytesPerSample == 1 ? Bounds{-128, 127} : Bounds{-32768, 32767};
}

// The magnitude a search counts: the most negative integer value counts as
// the most positive one.
float Magnitude(const SampleInfo* s, float v)
{
    const float m = std::fabs(v);
    return s->si_BytesPerSample == 2 ? std::min(m, 32767.0f) : m;
}

float ScalePeak(const SampleInfo* s, float peak, bool scale)
{
    if (scale && s->si_BytesPerSample == 1)
        return peak / 128.0f;
    if (scale && s->si_BytesPerSample == 2)
        return peak / 32768.0f;
    if (!scale && s->si_BytesPerSample == 4)
        return peak * 8388607.0f;
    return peak;
}

// Visits the values of frames [start, end) with their channel (value index
// parity for stereo): the sample itself at both ends of a long range, the
// overview's block peaks between them.
template <class Visit>
void VisitRangePeaks(SampleInfo* s, int64_t start, int64_t end, Visit visit)
{
    const int ch = ChannelsOf(s);
    const int64_t v0 = start * ch, v1 = end * ch;
    auto scan = [&](SampleInfo* from, int64_t a, int64_t b) {
        const std::vector<float> values = ReadSampleValues(from, a, b - a);
        for (size_t i = 0; i < values.size(); ++i)
            visit(static_cast<int>((a + static_cast<int64_t>(i)) % ch), values[i]);
    };
    SampleInfo* overview = s->si_Overview;
    if (end - start <= PEAK_OVERVIEW_FRAMES || !overview || overview->si_Size <= 0) {
        scan(s, v0, v1);
        return;
    }
    constexpr int64_t B = OVERVIEW_FACTOR;
    const int64_t headEnd = std::min(v1, (v0 / B + 1) * B);
    const int64_t tailStart = std::max(headEnd, (v1 / B) * B);
    scan(s, v0, headEnd);
    scan(overview, std::min(v0 / B + 1, overview->si_Size), std::min(v1 / B, overview->si_Size));
    scan(s, tailStart, v1);
}

} // namespace

float GetRangePeakLevel(SampleInfo* s, int64_t start, int64_t end, uint32_t channels, bool scale)
{
    if (!s || end <= start)
        return 0.0f;
    const bool select = (channels & (PEAK_LEFT | PEAK_RIGHT)) && ChannelsOf(s) == 2;
    const int wanted = (channels & PEAK_RIGHT) ? 1 : 0;
    float peak = 0.0f;
    VisitRangePeaks(s, start, end, [&](int channel, float v) {
        if (!select || channel == wanted)
            peak = std::max(peak, Magnitude(s, v));
    });
    return ScalePeak(s, peak, scale);
}

bool GetRangeStereoPeaks(SampleInfo* s, int64_t start, int64_t end, float* left, float* right, bool scale)
{
    if (!s || !left || !right || ChannelsOf(s) != 2 || end < start)
        return false;
    float peaks[2] = {0.0f, 0.0f};
    VisitRangePeaks(s, start, end,
                    [&](int channel, float v) { peaks[channel] = std::max(peaks[channel], Magnitude(s, v)); });
    *left = ScalePeak(s, peaks[0], scale);
    *right = ScalePeak(s, peaks[1], scale);
    return true;
}

int32_t FindSampleMaximum(SampleInfo* s)
{
    if (!s)
        return 0;
    float peak = 0.0f;
    for (float v : ReadSampleValues(s, 0, s->si_Size))
        peak = std::max(peak, Magnitude(s, v));
    return static_cast<int32_t>(peak);
}

bool NormalizeSamples(const std::vector<SampleInfo*>& samples, int32_t percent)
{
    int32_t peak = 0;
    StartGlobalProgressRes(0, static_cast<int64_t>(samples.size()), 1562, 0, 1, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        peak = std::max(peak, FindSampleMaximum(samples[i]));
        UpdateProgress(static_cast<int64_t>(i + 1), false);
        if (samples[i] && peak >= BoundsOf(samples[i]).high)
            break;
    }
    EndProgress();
    if (peak <= 0)
        return false;
    const int64_t factor = (int64_t(percent) * 128 / 100) * 32512 / peak;
    StartGlobalProgressRes(0, static_cast<int64_t>(samples.size()), 1563, 0, 1, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        SampleInfo* s = samples[i];
        if (!s || (s->si_BytesPerSample != 1 && s->si_BytesPerSample != 2))
            continue;
        const int shift = 23 - (s->si_BytesPerSample == 1 ? 8 : 16);
        const Bounds b = BoundsOf(s);
        std::vector<float> values = ReadSampleValues(s, 0, s->si_Size);
        for (float& v : values)
            v = static_cast<float>(std::clamp<int64_t>((factor * static_cast<int64_t>(v)) >> shift, b.low, b.high));
        WriteSampleValues(s, 0, values);
        UpdateProgress(static_cast<int64_t>(i + 1), false);
    }
    EndProgress();
    return true;
}

bool ReverseSampleRange(SampleInfo* s, int64_t from, int64_t to)
{
    if (!s || (s->si_BytesPerSample != 1 && s->si_BytesPerSample != 2))
        return false;
    const int64_t ch = ChannelsOf(s);
    from = std::max<int64_t>(0, from);
    to = std::min<int64_t>(to, s->si_Size / ch);
    if (to - from < 2)
        return to > from;
    std::vector<float> values = ReadSampleValues(s, from * ch, (to - from) * ch);
    for (size_t a = 0, b = values.size() - static_cast<size_t>(ch); a < b; a += ch, b -= ch)
        std::swap_ranges(values.begin() + static_cast<std::ptrdiff_t>(a),
                         values.begin() + static_cast<std::ptrdiff_t>(a + ch),
                         values.begin() + static_cast<std::ptrdiff_t>(b));
    return WriteSampleValues(s, from * ch, values);
}

std::vector<float> ReadSampleValues(SampleInfo* s, int64_t from, int64_t count)
{
    std::vector<float> values;
    VPointer* r = count > 0 ? CreateVPointerForSample(s, from, VP_READ, __FILE__, __LINE__) : nullptr;
    if (!r)
        return values;
    values.resize(static_cast<size_t>(count));
    for (float& v : values)
        v = ReadSampleAsFloat(r);
    FreeVPointer(r, __FILE__, __LINE__);
    return values;
}

bool WriteSampleValues(SampleInfo* s, int64_t from, const std::vector<float>& values)
{
    if (values.empty())
        return true;
    VPointer* w = CreateVPointerForSample(s, from, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
    if (!w)
        return false;
    for (float v : values)
        WriteSampleFromFloatRounded(w, v);
    FreeVPointer(w, __FILE__, __LINE__);
    return true;
}

bool MakeAntiPhase(SampleInfo* left, SampleInfo* right)
{
    if (!left)
        return false;
    const Bounds b = BoundsOf(left);
    if (!right) {
        if (ChannelsOf(left) != 2 || left->si_BytesPerSample != 2)
            return false;
        std::vector<float> values = ReadSampleValues(left, 0, left->si_Size);
        for (size_t i = 0; i + 1 < values.size(); i += 2)
            values[i + 1] = static_cast<float>(std::min<int32_t>(b.high, -static_cast<int32_t>(values[i])));
        return WriteSampleValues(left, 0, values);
    }
    const int64_t n = std::min(left->si_Size, right->si_Size);
    std::vector<float> l = ReadSampleValues(left, 0, n), r = ReadSampleValues(right, 0, n);
    if (static_cast<int64_t>(l.size()) != n || static_cast<int64_t>(r.size()) != n)
        return false;
    for (size_t i = 0; i < l.size(); ++i) {
        const int32_t m = (static_cast<int32_t>(l[i]) + static_cast<int32_t>(r[i])) / 2;
        l[i] = static_cast<float>(m);
        r[i] = static_cast<float>(std::min(b.high, -m));
    }
    return WriteSampleValues(left, 0, l) && WriteSampleValues(right, 0, r);
}

namespace {

double g_ResonatorFrequency = 1000.0;
double g_ResonatorBandwidth = 100.0;
ResonatorChannelState g_ResonatorStates[2];

} // namespace

void InitResonator(Resonator* r, int32_t rate, double frequency, double bandwidth)
{
    const double r2 = std::exp(-2.0 * kPi * bandwidth / rate);
    r->c1 = -4.0 * r2 * std::cos(2.0 * kPi * frequency / rate) / (1.0 + r2);
    r->c2 = r2;
    r->a0 = std::sqrt(((1.0 + r2) * (1.0 + r2) - r->c1 * r->c1) * (1.0 - r2) / (1.0 + r2));
    r->frequency = frequency;
    r->bandwidth = bandwidth;
}

double RunResonator(const Resonator& r, ResonatorChannelState& state, double x)
{
    double y = r.a0 * x - r.c1 * state.y1 - r.c2 * state.y2;
    if (std::fabs(y) < 1e-200)
        y = 0.0;
    state.y2 = state.y1;
    state.y1 = y;
    return y;
}

void SetResonatorBand(double frequency, double bandwidth)
{
    g_ResonatorFrequency = frequency;
    g_ResonatorBandwidth = bandwidth;
}

void ResetResonators() { g_ResonatorStates[0] = g_ResonatorStates[1] = ResonatorChannelState{}; }

bool FilterByteRange(SampleInfo* s, int64_t start, int64_t end, int progressPart, int progressParts, int32_t rate,
                     double gain)
{
    if (!s || s->si_BytesPerSample != 1 || end <= start || rate <= 0)
        return false;
    Resonator resonator{};
    InitResonator(&resonator, rate, g_ResonatorFrequency, g_ResonatorBandwidth);
    const int ch = ChannelsOf(s);
    const Bounds b = BoundsOf(s);
    std::vector<float> values = ReadSampleValues(s, start * ch, (end - start) * ch);
    StartGlobalProgressRes(0, static_cast<int64_t>(values.size()), 1550, progressPart, progressParts, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const double y = RunResonator(resonator, g_ResonatorStates[i % static_cast<size_t>(ch)], values[i]);
        values[i] = static_cast<float>(std::clamp(y * gain, double(b.low), double(b.high)));
    }
    EndProgress();
    return WriteSampleValues(s, start * ch, values);
}

int ChannelsOf(const SampleInfo* sample) { return sample && sample->si_Channels == 2 ? 2 : 1; }
