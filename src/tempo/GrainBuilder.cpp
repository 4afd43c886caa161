/*
 * Turns a request into one grain record that can be mixed. BuildGrain checks the range, takes a
 * free record, fits start, length and fades to the slot, and hands over to FillGrain. That reads
 * the input, fades it in place and, when a factor differs from 1, writes a second buffer and a new
 * length. The templates serve both sample formats, chosen by the ring. With the adaptive shape
 * grains have to be built in playing order, because ApplyFades passes a coefficient from one grain
 * to the next through the shared GrainFades.
 */
#include "tempo/GrainBuilder.h"

#include "tempo/FactorCurve.h"
#include "tempo/GrainStretch.h"
#include "tempo/InputRing.h"
#include "tempo/ProcessSlots.h"
#include "tempo/StretchDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

namespace {

constexpr int32_t kEdgeFade = 200;
constexpr double kStereoGrainGain = 0.98;

// r is the position in the fade, 0 silent and 1 full. The raised cosine multiplies r by the length
// to get the frame index back, giving the rising half of a window. The adaptive shape keeps both
// ends and bends the middle: at r 0.5 a coefficient of 0 gives 0.5, a coefficient of 1 gives 0.75.
double FadeGain(int32_t shape, double r, int32_t length, double coefficient)
{
    switch (shape) {
    case GrainFades::kRaisedCosine: return (1 - std::cos(2 * std::numbers::pi * r * length / (2.0 * length - 1))) / 2;
    case GrainFades::kAdaptive: return r * (coefficient * (1 - r) + 1);
    default: return r;
    }
}

template <typename Sample>
void Scale(Sample& sample, double gain)
{
    // 16.16 fixed point: at gain 1 the largest product is 32767 * 65536 = 2147418112, which still
    // fits 32 bits.
    if constexpr (std::is_same_v<Sample, int16_t>)
        sample = static_cast<int16_t>((static_cast<int32_t>(sample) * static_cast<int32_t>(gain * 65536)) >> 16);
    else
        sample = static_cast<float>(sample * gain);
}

template <typename Sample>
void ApplyFades(GrainFades& fades, Sample* buffer, int32_t length, int32_t fadeIn, int32_t fadeOut, int channels,
                bool resetCoefficient)
{
    if (resetCoefficient)
        fades.fadeOutCoefficient = 0;
    // A zero fade length skips the loop, and with it the division by that length.
    for (int32_t u = 0; u < std::min(fadeIn, length); ++u) {
        const double gain = FadeGain(fades.shape, static_cast<double>(u) / fadeIn, fadeIn, fades.fadeInCoefficient);
        for (int c = 0; c < channels; ++c)
            Scale(buffer[u * channels + c], gain);
    }
    // Counts down from full gain to 1 / fadeOut at the last frame, so the fade-out does not quite
    // reach 0, while the fade-in starts at 0.
    for (int32_t t = std::max(length - fadeOut, 0); t < length; ++t) {
        const double gain = FadeGain(fades.shape, static_cast<double>(length - t) / fadeOut, fadeOut,
                                     fades.fadeOutCoefficient);
        for (int c = 0; c < channels; ++c)
            Scale(buffer[t * channels + c], gain);
    }
    // The next grain overlaps this fade-out, so its fade-in takes the same coefficient. The
    // fade-out's goes back to 0, which is linear, until another is set.
    fades.fadeInCoefficient = fades.fadeOutCoefficient;
    fades.fadeOutCoefficient = 0;
}

// Linear interpolation that walks the input and emits each output frame falling at or before input
// frame i. Factor 2 gives a step of 0.5, so 4 input frames make 1 + 2 + 2 + 2 = 7. A return of 0
// means nothing was written, as for factor 1 without a curve.
template <typename Sample>
int32_t ResampleGrain(const Sample* in, int32_t count, Sample* out, double factor, FactorCurve* curve)
{
    const bool following = curve && curve->active && curve->perSample;
    if ((!following && (factor == 0 || factor == 1.0)) || count < 1)
        return 0;
    double step = 1.0 / factor;
    double position = 0;
    int32_t made = 0;
    // The curve is read once per input frame, not per output frame, so its read pointer advances
    // by count over a grain.
    for (int32_t i = 0; i < count; ++i) {
        if (following)
            step = 1.0 / curve->Next(factor);
        while (position <= i) {
            const double r = i - position; // weight of the earlier frame
            for (int c = 0; c < 2; ++c) {
                const double earlier = i > 0 ? in[2 * (i - 1) + c] : 0.0;
                const double value = ((1 - r) * in[2 * i + c] + r * earlier) * kStereoGrainGain;
                out[2 * made + c] = static_cast<Sample>(value);
            }
            ++made;
            position += step;
        }
    }
    return made;
}

int32_t StretchGrain(int32_t length, const float* in, float* out, double factor, int32_t crossfade)
{
    return StretchGrainFloat(length, in, out, factor, crossfade);
}

int32_t StretchGrain(int32_t length, const int16_t* in, int16_t* out, double factor, int32_t crossfade)
{
    return StretchGrain16(length, in, out, factor, crossfade);
}

// Reads, fades, resamples and stretches the grain in the stream's sample format.
template <typename Sample>
GrainBuilt FillGrain(GrainSource& source, GrainRecord& grain, const GrainRequest& request, int32_t crossfade)
{
    // The flag is set by BuildGrain for a grain that reaches the slot's end.
    const int category = grain.categoryFlag ? GrainRecord::kFinalCategory : GrainRecord::kOpenCategory;
    auto& input = [&]() -> AccountedArray<Sample>& {
        if constexpr (std::is_same_v<Sample, int16_t>)
            return grain.in16;
        else
            return grain.inFloat;
    }();
    if (!input.Alloc(2 * grain.readLength + 100, category)) {
        EmitStretchDiagnostic("Grainlänge Alloc geht schief");
        return GrainBuilt::OutOfMemory;
    }
    if (!request.noRead) {
        const RingRead read{grain.inStart, grain.readLength, true, true};
        if constexpr (std::is_same_v<Sample, int16_t>)
            ReadInputRing(source.ring, source.feed, read, nullptr, input.Data());
        else
            ReadInputRing(source.ring, source.feed, read, input.Data(), nullptr);
    }
    ++source.grainsMade;
    if (grain.fadeInLength || grain.fadeOutLength)
        ApplyFades(source.fades, input.Data(), grain.readLength, grain.fadeInLength, grain.fadeOutLength,
                   request.channels, request.shortenFadeOut);
    // Without either factor the faded input is itself the finished grain, and the output buffer
    // stays untouched.
    const bool resampled = grain.grainResampleFactor != 1.0, stretched = grain.grainStretchFactor != 1.0;
    if (!resampled && !stretched)
        return GrainBuilt::Made;
    // These lengths are estimates to size the output buffer; the count the stage returns replaces
    // them below. 1000 frames at factor 1.5 reserve 4 * 1500 + 1000 = 7000 values, and the
    // resampler then makes 1499 stereo frames. readLength keeps the input count.
    if (resampled)
        grain.length = static_cast<int32_t>(grain.length * grain.grainResampleFactor);
    if (stretched)
        grain.length = static_cast<int32_t>(grain.length * grain.grainStretchFactor);
    auto& output = [&]() -> AccountedArray<Sample>& {
        if constexpr (std::is_same_v<Sample, int16_t>)
            return grain.out16;
        else
            return grain.outFloat;
    }();
    if (!output.Alloc(4 * grain.length + 1000, GrainRecord::kFinalCategory)) {
        EmitStretchDiagnostic("Grainlänge Alloc geht schief");
        return GrainBuilt::OutOfMemory;
    }
    grain.categoryFlag = 1;
    // Both add into the buffer: callers set at most one of the factors.
    if (resampled)
        // The grain resampler handles stereo grains only.
        grain.length = request.channels == 2 ? ResampleGrain(input.Data(), grain.readLength, output.Data(),
                                                             grain.grainResampleFactor, source.curve)
                                             : 0;
    if (stretched)
        grain.length = StretchGrain(grain.readLength, input.Data(), output.Data(), grain.grainStretchFactor, crossfade);
    // BuildGrain set the end from the unchanged length, so it has to follow the new one.
    grain.outEnd = grain.outStart + grain.length;
    return GrainBuilt::Made;
}

} // namespace

void ApplyFadesFloat(GrainFades& fades, float* buffer, int32_t length, int32_t fadeIn, int32_t fadeOut, int channels,
                     bool resetCoefficient)
{
    ApplyFades(fades, buffer, length, fadeIn, fadeOut, channels, resetCoefficient);
}

void ApplyFades16(GrainFades& fades, int16_t* buffer, int32_t length, int32_t fadeIn, int32_t fadeOut, int channels,
                  bool resetCoefficient)
{
    ApplyFades(fades, buffer, length, fadeIn, fadeOut, channels, resetCoefficient);
}

int32_t ResampleGrainFloat(const float* in, int32_t count, float* out, double factor, FactorCurve* curve)
{
    return ResampleGrain(in, count, out, factor, curve);
}

int32_t ResampleGrain16(const int16_t* in, int32_t count, int16_t* out, double factor, FactorCurve* curve)
{
    return ResampleGrain(in, count, out, factor, curve);
}

GrainBuilt BuildGrain(GrainSource& source, GrainRequest request, ProcessSlot& slot)
{
    const double vocoderFactor = request.voice ? 1.0 : request.stretchFactor;
    if (request.length < 0)
        return GrainBuilt::OutOfMemory;
    // Checked before a record is taken, so a skipped grain leaves nothing to release.
    if (request.inStart < 0 || request.inStart > request.materialLength || request.inStart > slot.end) {
        EmitStretchDiagnostic("Problem Grainlänge");
        return GrainBuilt::Skipped;
    }
    // A full table drops the grain without counting as a failure.
    GrainRecord* taken = source.table.TakeFree();
    if (!taken)
        return GrainBuilt::Skipped;
    GrainRecord& grain = *taken;
    if (vocoderFactor == 0)
        EmitStretchDiagnostic("TS Faktor Null");
    if (request.grainResampleFactor == 0)
        EmitStretchDiagnostic("PS Faktor Null");
    int32_t fadeIn = request.noFade ? 0 : request.fadeIn;
    int32_t fadeOut = request.noFade ? 0 : request.fadeOut;
    int32_t shift = 0;
    // Halves the fade around its own midpoint. With both fade lengths at 400 the start moves by
    // 200 - 100 = 100 and the new fade lasts 200, so its middle stays 200 frames after the old
    // start. Input and output move together to keep their alignment, and the shorter length keeps
    // the end in place.
    if (request.shortenFadeIn && slot.fadeIn >= 201) {
        shift = slot.fadeIn / 2 - slot.fadeIn / 4;
        request.inStart += shift;
        request.outStart += shift;
        request.length -= shift;
        fadeIn = request.fadeIn / 2;
    }
    // The mirror image at the end: only the length shrinks, as the start must not move.
    if (request.shortenFadeOut && slot.fadeOut > 100 && !request.noFade) {
        const int32_t pull = slot.fadeOut / 2 - slot.fadeOut / 4;
        request.length -= pull;
        fadeOut = request.fadeOut / 2;
    }
    if (request.edgeFade && !request.voice) {
        // The grain stops more than 200 frames short of the limit, so it gets a fade-out of its
        // own.
        if (slot.endHandled && request.inStart + request.length < slot.limit - kEdgeFade) {
            if (request.inStart >= slot.limit - 100)
                EmitStretchDiagnostic("Add Fade Out zuviel");
            fadeOut = kEdgeFade;
        }
        // Prepends frames for the fade so that the requested start is already at full gain: start
        // 1000 and length 5000 become 800 and 5200. With only 150 frames ahead, the fade runs on
        // 50 frames into the requested part.
        if (slot.firstGrain && request.inStart > 0) {
            if (request.inStart < kEdgeFade)
                EmitStretchDiagnostic("Add Fade Out nicht bei Endgrain");
            // Never earlier than the material's start.
            const int32_t earlier = std::min(kEdgeFade, request.inStart);
            request.inStart -= earlier;
            request.outStart -= earlier;
            request.length += earlier;
            fadeIn = kEdgeFade;
        }
    }
    // The fades are clamped one by one, after the length is final. They may still overlap: with
    // 300 frames and two fades of 200, the middle 100 take both gains.
    if (fadeIn > request.length) {
        EmitStretchDiagnostic("Grainlänge FadeIn geht schief");
        fadeIn = request.length;
    }
    if (fadeOut > request.length) {
        EmitStretchDiagnostic("Grainlänge + FadeOut geht schief");
        fadeOut = request.length;
    }
    grain.voiceKey = request.voice ? 1 : 0;
    grain.categoryFlag = request.inStart + request.length >= slot.end ? 1 : 0;
    grain.grainResampleFactor = request.grainResampleFactor;
    grain.grainStretchFactor = request.grainStretchFactor;
    grain.vocoder = slot.vocoder;
    grain.vocoderFactor = vocoderFactor;
    grain.outStart = request.outStart;
    grain.inStart = request.inStart;
    grain.length = grain.readLength = std::max(request.length, 0);
    grain.inEnd = grain.inStart + grain.readLength;
    grain.outEnd = grain.outStart + grain.length;
    grain.fadeInLength = fadeIn;
    grain.fadeOutLength = fadeOut;
    grain.readPointer = 0;
    const bool sixteenBit = source.ring.Is16Bit();
    const GrainBuilt built = sixteenBit ? FillGrain<int16_t>(source, grain, request, slot.grainLength)
                                        : FillGrain<float>(source, grain, request, slot.grainLength);
    // On success the record stays taken, since the grain table still has to mix it.
    if (built == GrainBuilt::OutOfMemory)
        source.table.Release(grain);
    return built;
}
