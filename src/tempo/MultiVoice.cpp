#include "tempo/MultiVoice.h"

#include "tempo/CurveWindow.h"
#include "tempo/GrainEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kLongestGrain = 3000;
constexpr int32_t kLongestFade = 30000;
constexpr double kLongestPeriod = 3000.0;
constexpr float kLargestSemitones = 64.0f;

// The curve's value at an input position: its points lie `spacing` frames
// apart from its start, over a range that repeats; a value that cannot be
// read counts as none.
float CurveValueAt(const VoiceCurve& curve, int32_t position)
{
    const auto n = static_cast<int32_t>(curve.points.size());
    float value = kCurveNoValue;
    ReadCurveWindow(curve.points.data(), n, &value, 1, n * std::max(1, curve.spacing), position - curve.start, 0);
    return value;
}

// The voice's next period from the measured one `d` and the mark's strength `v`.
double NextPeriod(double& resample, double d, float v, int32_t position, const PsolaBlock& block,
                  const MultiVoiceRecord& record, const FactorSet& factors)
{
    const bool fromCurve = block.pitchFactorMode == MultiVoiceRecord::kCurve;
    double period = d;
    if (fromCurve) {
        resample = 1.0;
        const double f = v > 0 ? VoicePitchFactor(resample, position, block.pitchFactorMode, record,
                                                  factors.grainResampleFactor, factors.grainStretchFactor)
                               : 0;
        // A voiced mark takes the curve's pitch; the first one after
        // unvoiced marks blends it by its strength, as without a curve.
        if (f > 0) {
            const double pitched = std::ceil(f * kA440Period * block.sampleRate / 44100.0);
            period = v >= 1 ? pitched : std::ceil(((pitched / d - 1) * v + 1) * d - 0.5);
            resample = record.noResampling ? 1.0 : std::clamp(period / d, 0.0, 2.0);
        }
    } else {
        resample = factors.grainStretchFactor;
        const double f = VoicePitchFactor(resample, position, block.pitchFactorMode, record,
                                          factors.grainResampleFactor, factors.grainStretchFactor);
        if (f != 0 && f != 1)
            period = std::ceil(((f - 1) * v + 1) * d - 0.5);
    }
    return std::clamp(period, 1.0, kLongestPeriod);
}

} // namespace

double VoicePitchFactor(double& resample, int32_t position, int32_t pitchFactorMode, const MultiVoiceRecord& record,
                        double formantFactor, double auxiliaryFactor)
{
    switch (pitchFactorMode) {
    case MultiVoiceRecord::kFormant:
        resample = record.kind == 1 ? formantFactor : auxiliaryFactor;
        return formantFactor;
    case MultiVoiceRecord::kNone:
        if (record.kind == 1)
            resample = 1.0;
        return 1.0;
    default: {
        resample = 1.0;
        const VoiceCurve& curve = record.curves[static_cast<size_t>(record.voice)];
        if (curve.points.empty() || position < curve.start)
            return 1.0;
        const float k = CurveValueAt(curve, position);
        if (std::fabs(k) > kLargestSemitones)
            return -1.0; // no pitch here, or a marker value
        return std::pow(2.0, -k / 12.0);
    }
    }
}

double VoiceTimeOffset(const MultiVoiceRecord& record)
{
    return record.voice > 0 ? record.harmonizerOffset / record.voice : 0.0;
}

bool PsolaVoice(GrainEngine& engine, const FactorSet& factors, const PsolaBlock& block, ProcessSlot& slot,
                MultiVoiceRecord& record, std::span<const PitchMark> marks)
{
    if (marks.size() < 3)
        return true;
    VoiceState& v = record.voices[static_cast<size_t>(record.voice)];
    // The first mark at or after a position, as an index.
    const auto markAt = [&](double position) {
        return static_cast<size_t>(
            std::ranges::lower_bound(marks, position, {},
                                     [](const PitchMark& m) { return static_cast<double>(m.position); }) -
            marks.begin());
    };
    bool first = false;
    if (block.firstCall || v.consumed < 2) {
        const size_t i = markAt(slot.startIn);
        if (i + 2 >= marks.size())
            return true;
        v.markPosition = marks[i].position;
        v.consumed = 2;
        v.target = marks[i].position;
        v.synthesis = slot.outStart + VoiceTimeOffset(record) * block.sampleRate;
        v.period = marks[i + 1].position - marks[i].position;
        first = true;
    }
    // Input frames per output frame.
    const double tempo = factors.stretchFactor > 0 ? 1.0 / factors.stretchFactor : 1.0;
    while (v.synthesis < block.outEnd) {
        size_t current = markAt(v.markPosition);
        if (!first) {
            v.target += tempo * v.period;
            // The next mark is the first at or beyond the target.
            current = std::max<size_t>(markAt(v.target), 1) - 1;
        }
        if (current + 2 >= marks.size())
            break; // the marks beyond are not analysed yet
        const PitchMark& mark = marks[current];
        const int32_t d = marks[current + 1].position - mark.position;
        const int32_t second = marks[current + 2].position - marks[current + 1].position;
        const int32_t length = std::clamp(d + second, 1, kLongestGrain);
        double resample = 1.0;
        v.period = NextPeriod(resample, d, mark.strength, mark.position, block, record, factors);
        v.synthesis += v.period;
        const double firstPeriod = d * resample;
        const auto out = static_cast<int32_t>(std::max(
            {v.synthesis - firstPeriod, static_cast<double>(block.outStart), static_cast<double>(slot.outStart)}));
        GrainRequest request;
        request.inStart = mark.position;
        request.outStart = out;
        request.length = length;
        request.grainResampleFactor = resample;
        request.materialLength = kUnsetPosition;
        request.fadeIn = first ? 0 : std::clamp(static_cast<int32_t>(firstPeriod), 1, kLongestFade);
        request.fadeOut = std::clamp(static_cast<int32_t>(second * resample), 1, kLongestFade);
        const GrainBuilt built = BuildGrain(*engine.source, request, slot);
        if (built == GrainBuilt::OutOfMemory)
            return false;
        v.markPosition = mark.position;
        ++v.consumed;
        // Where the voice reads and writes next: the input pull follows it.
        slot.inPos = mark.position;
        slot.outPos = static_cast<int32_t>(v.synthesis);
        first = false;
    }
    return true;
}
