/*
 * Turns a block of input frames into output frames at a given factor and queues them in a ring
 * from which the caller's frames are taken. The buffers must exist first: DesignPolyphaseResampler
 * or one of the PrepareStageBuffers variants readies the resampler, OutputFifo::Alloc the queue.
 * ResampleIntoFifo then picks float or 16-bit, ResampleInto cuts the block into pieces,
 * RunResampler sends each piece to the linear or polyphase resampler, and Append and Take move the
 * samples through the ring. Interpolator position, filter state, firstBlock and ring indices
 * persist in the stage, so the blocks of one stream must arrive in order.
 */
#include "tempo/ResamplerStage.h"

#include "audio/RunFlag.h"
#include "core/Rounding.h"
#include "tempo/StretchDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

constexpr int32_t kBaseRate = 44100;
// Rate pairs whose table would exceed this many times 44100 are avoided.
constexpr int64_t kLargestMultiple = 1280;

// The factor is q / p: q stands for the output rate and p for the input rate.
struct RatePair {
    int32_t q, p;
};

constexpr RatePair kExactPairs[] = {{192000, 44100}, {96000, 44100}, {88000, 44100}, {48000, 44100},
                                    {33000, 44100},  {32000, 44100}, {44100, 32000}, {44100, 33000},
                                    {44100, 48000},  {44100, 88000}, {44100, 96000}, {44100, 192000}};

RatePair ChooseRatePair(double factor)
{
    // The exact pairs are tried first because truncation would miss them: a factor of 1.0884 would
    // give 47998 / 44100, whose terms share only the divisor 2, while the tolerance maps it to
    // 48000 / 44100 with a divisor of 300 and a far smaller table.
    for (const RatePair pair : kExactPairs)
        if (IsNearlyEqual(factor, static_cast<double>(pair.q) / pair.p, 0.0001))
            return pair;
    // The product is truncated, so 1.5 gives 66150 / 44100.
    return {static_cast<int32_t>(factor * kBaseRate), kBaseRate};
}

template <typename Sample>
bool PrepareStageBuffers(int32_t blockLength, double factor, PolyphaseCoefficients& coefficients, PolyphaseState& state)
{
    state.inputBlock = state.outputBlock = blockLength;
    coefficients.ratio = factor;
    // Old buffers are released before new ones are allocated, so calling this again with another
    // block length does not pile them up.
    FreePolyphaseBuffers(coefficients, state);
    if constexpr (std::is_same_v<Sample, int16_t>)
        return AllocPolyphase16(coefficients, state);
    else
        return AllocPolyphaseFloat(coefficients, state);
}

template <typename Sample>
Sample Interpolated(double value, int channels)
{
    if constexpr (std::is_same_v<Sample, int16_t>) {
        // The clamp comes before the cast because converting an out-of-range double to int16_t is
        // undefined. In stereo a full-scale 32767 ends up as 32111, in mono it stays 32767.
        const auto truncated = static_cast<int16_t>(std::clamp(std::trunc(value), -32768.0, 32767.0));
        // The 16-bit stereo variant keeps a little headroom.
        return channels == 2 ? static_cast<int16_t>(truncated * 0.98) : truncated;
    } else {
        return static_cast<float>(value);
    }
}

// Walks the input frame by frame and emits every output position that falls between the previous
// and the current frame. At factor 2 the step is 0.5, so the first four frames after a reset give
// seven output frames (positions 0 to 3) and the next four give eight.
template <typename Sample>
int32_t LinearResample(const Sample* in, int32_t frames, Sample* out, int channels, double factor,
                       ResamplerState& state, FactorCurve* curve)
{
    const bool following = curve && curve->active;
    // A neutral factor writes nothing, not even a copy; ResampleInto queues the input itself in
    // that case.
    if (!following && (factor == 0 || factor == 1.0))
        return 0;
    const double fixed = factor == 0 ? 1.0 : factor;
    double step = 1.0 / fixed;
    int32_t made = 0;
    for (int32_t i = 0; i < frames; ++i) {
        // The two curve modes differ in unit: here Next is asked once per input frame and yields
        // the step itself, while the per-sample mode asks once per output frame for a factor,
        // which is then inverted.
        if (following && !curve->perSample)
            step = curve->Next(1.0 / fixed);
        for (int c = 0; c < channels; ++c)
            state.current[c] = in[i * channels + c];
        // Leaving this loop means outputPosition lies beyond inputCounter, and the counter then
        // grows by one, so r stays in the range from 0 to below 1 in the next round.
        while (state.outputPosition <= state.inputCounter) {
            const double r = state.inputCounter - state.outputPosition;
            for (int c = 0; c < channels; ++c)
                out[made * channels + c] = Interpolated<Sample>((1 - r) * state.current[c] + r * state.previous[c],
                                                                channels);
            ++made;
            if (following && curve->perSample)
                step = 1.0 / curve->Next(fixed);
            state.outputPosition += step;
        }
        // Kept in the state, so that the first frame of the next call can interpolate from the
        // last frame of this one.
        for (int c = 0; c < channels; ++c)
            state.previous[c] = state.current[c];
        state.inputCounter += 1;
    }
    // Records how far the curve moved the output away from the fixed factor: 1000 frames at 1.0
    // that gave 1030 add 30.
    if (following)
        curve->pendingFrames += made - static_cast<int32_t>(frames * fixed);
    return made;
}

template <typename Sample>
void Append(OutputFifo& fifo, Sample* ring, const Sample* samples, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        ring[fifo.writeAt] = samples[i];
        if (++fifo.writeAt >= fifo.capacity)
            fifo.writeAt = 0;
    }
    // The totals keep counting past the wrap, so Fill is a plain difference and a full ring is
    // distinguishable from an empty one.
    fifo.written += count;
}

template <typename Sample>
void Take(OutputFifo& fifo, const Sample* ring, Sample* target, int32_t count)
{
    // The read total advances with each sample, so Fill stays exact when g_nRunFlag turns zero and
    // stops the copy early; the rest of the target is then left as it was.
    for (int32_t i = 0; i < count && g_nRunFlag; ++i) {
        target[i] = ring[fifo.readAt];
        if (++fifo.readAt >= fifo.capacity)
            fifo.readAt = 0;
        ++fifo.read;
    }
}

bool IsLinear(int32_t quality) { return quality == ResamplerStage::kLinear || quality == ResamplerStage::kLinearFine; }

// The resampler of the stage's quality into its output buffer; samples made,
// or -1 when the quality makes nothing.
template <typename Sample>
int32_t RunResampler(ResamplerStage& stage, const Sample* in, int32_t frames, int channels, double factor,
                     Sample* produced)
{
    // LinearResample counts frames, while this function returns samples, hence the factor of
    // channels.
    if (IsLinear(stage.quality))
        return LinearResample(in, frames, produced, channels, factor, stage.linear, &stage.curve) * channels;
    if (stage.quality != ResamplerStage::kPolyphase)
        return -1;
    PolyphaseBlock block;
    block.frames = frames;
    block.channels = channels;
    if constexpr (std::is_same_v<Sample, int16_t>) {
        block.in16 = in;
        block.out16 = produced;
    } else {
        block.inFloat = in;
        block.outFloat = produced;
    }
    PolyphaseKernel(stage.coefficients, stage.polyphase, block);
    // outputCount is read after the kernel has run on this block.
    return stage.coefficients.outputCount * channels;
}

// The input frames whose output fits the stage's output buffer.
int32_t ChunkFrames(int32_t outputSamples, int channels, double factor)
{
    // For 8192 samples in stereo at factor 2 this is (4096 - 4) / 2 = 2046 frames. The minimum of
    // 1 keeps the loop in ResampleInto moving when the buffer is tiny.
    return std::max(1, static_cast<int32_t>((outputSamples / channels - 4) / factor));
}

// Drops the filter delay at the start of a run, queues the rest and hands out outFrames frames.
// The result counts what went into the queue, which can differ from what was taken out of it.
template <typename Sample>
int32_t ResampleInto(ResamplerStage& stage, const Sample* in, Sample* out, AccountedArray<Sample>& produced,
                     Sample* fifoRing, const StageBlock& block, double factor)
{
    const PolyphaseCoefficients& c = stage.coefficients;
    const int channels = block.channels;
    // The filter delay (one frame less in mono); the linear resampler has none.
    int32_t skip = std::fabs(static_cast<double>(c.downFactor)) > 1e-6
                       ? static_cast<int32_t>(static_cast<double>(c.upFactor) / c.downFactor * c.taps * 0.5)
                       : 0;
    if (IsLinear(stage.quality))
        skip = 0;
    else if (channels == 1)
        --skip;
    int32_t made = 0;
    if ((factor != 1.0 && factor != 0) || stage.curve.active) {
        // In pieces, so that a block larger than the design's never runs
        // past the output buffer; the kernels carry their state across.
        int32_t toDrop = -1;
        const int32_t chunk = ChunkFrames(produced.Count(), channels, factor);
        for (int32_t at = 0; at < block.inFrames; at += chunk) {
            const int32_t frames = std::min(chunk, block.inFrames - at);
            int32_t samples = RunResampler(stage, in + static_cast<ptrdiff_t>(at) * channels, frames, channels, factor,
                                           produced.Data());
            if (samples < 0)
                return 0;
            if (toDrop < 0)
                toDrop = stage.coefficients.firstBlock ? std::max(skip, 0) * channels : 0;
            // The delay may span several pieces: with 64 samples to drop and a first piece of 40,
            // that piece vanishes entirely and the next one loses 24.
            const int32_t dropped = std::min(toDrop, samples);
            toDrop -= dropped;
            samples -= dropped;
            Append(stage.fifo, fifoRing, produced.Data() + dropped, samples);
            made += samples;
        }
    } else {
        // Even an unchanged block goes through the queue, so that it comes out behind the samples
        // earlier blocks left there.
        made = block.inFrames * channels;
        Append(stage.fifo, fifoRing, in, made);
    }
    stage.coefficients.firstBlock = 0;
    Take(stage.fifo, fifoRing, out, block.outFrames * channels);
    return made / channels;
}

} // namespace

void ClearLinearState(ResamplerState& state)
{
    // The stored frames may stay: with both values at 0 the first output has r = 0, which gives
    // the previous frame no weight, and the current one is overwritten before use.
    state.outputPosition = 0;
    state.inputCounter = 0;
}

void ResetLinearState(ResamplerState& state) { state = ResamplerState{}; }

bool OutputFifo::Alloc(int32_t blockLength, bool sixteenBit)
{
    // Two blocks of stereo frames: a block's output and the filter's delay
    // must fit beside what the previous block left.
    capacity = 2 * 2 * blockLength;
    // A block length of 1024 gives a capacity of 4096 samples and an allocation of 4596; the
    // indices wrap at the capacity and do not enter the slack.
    const int32_t samples = capacity + kSlackSamples;
    const bool ok = sixteenBit ? samples16.Alloc(samples, category) : samplesFloat.Alloc(samples, category);
    // Runs after a failed allocation too, and capacity already has its new value by then, so
    // callers must go by the result.
    Reset();
    return ok;
}

void OutputFifo::Reset()
{
    writeAt = readAt = 0;
    written = read = 0;
}

// Since the factor only moves up until it passes the test, a factor returned from here comes back
// unchanged when passed in again. BeginBlock relies on that when it compares factors to decide on
// a redesign.
double UsablePolyphaseFactor(double factor)
{
    if (factor == 0)
        return 0;
    while (true) {
        const RatePair pair = ChooseRatePair(factor);
        // With 44100 on one side the quotient is the other rate divided by the common divisor:
        // 66150 gives 3 and passes, 47998 gives 23999 and is nudged on.
        if (LeastCommonMultiple(pair.p, pair.q) / kBaseRate <= kLargestMultiple)
            return factor;
        factor *= 1.00001;
    }
}

// The caller has to go on with the returned factor, as it may differ slightly from the one asked
// for. A factor of 0 leaves coefficients and state untouched.
double DesignPolyphaseResampler(int32_t blockLength, double factor, int32_t taps, PolyphaseCoefficients& coefficients,
                                PolyphaseState& state, bool sixteenBit)
{
    if (factor == 0)
        return 0;
    factor = UsablePolyphaseFactor(factor);
    const RatePair pair = ChooseRatePair(factor);
    coefficients.targetRate = pair.q;
    coefficients.sourceRate = pair.p;
    coefficients.taps = taps;
    state.inputBlock = blockLength;
    // Without buffers the stage later reports them missing and makes nothing.
    (void)DesignPolyphaseFilter(coefficients, state, sixteenBit);
    return factor;
}

int32_t PolyphaseDelay(const PolyphaseCoefficients& coefficients)
{
    return static_cast<int32_t>(coefficients.taps * coefficients.ratio);
}

bool PrepareStageBuffersFloat(int32_t blockLength, double factor, PolyphaseCoefficients& coefficients,
                              PolyphaseState& state)
{
    return PrepareStageBuffers<float>(blockLength, factor, coefficients, state);
}

bool PrepareStageBuffers16(int32_t blockLength, double factor, PolyphaseCoefficients& coefficients,
                           PolyphaseState& state)
{
    return PrepareStageBuffers<int16_t>(blockLength, factor, coefficients, state);
}

int32_t LinearResampleFloat(const float* in, int32_t frames, float* out, int channels, double factor,
                            ResamplerState& state, FactorCurve* curve)
{
    return LinearResample(in, frames, out, channels, factor, state, curve);
}

int32_t LinearResample16(const int16_t* in, int32_t frames, int16_t* out, int channels, double factor,
                         ResamplerState& state, FactorCurve* curve)
{
    return LinearResample(in, frames, out, channels, factor, state, curve);
}

int32_t ResampleIntoFifo(ResamplerStage& stage, const StageBlock& block, double factor)
{
    PolyphaseState& p = stage.polyphase;
    // The format follows from which pointers are set, float being tried first. The resampler's
    // output buffer is required even for a neutral factor that would not use it.
    if (block.inFloat && block.outFloat && p.outputFloat && stage.fifo.samplesFloat)
        return ResampleInto(stage, block.inFloat, block.outFloat, p.outputFloat, stage.fifo.samplesFloat.Data(), block,
                            factor);
    if (block.in16 && block.out16 && p.output16 && stage.fifo.samples16)
        return ResampleInto(stage, block.in16, block.out16, p.output16, stage.fifo.samples16.Data(), block, factor);
    EmitStretchDiagnostic("Resample Buffer fehlt");
    return 0;
}
