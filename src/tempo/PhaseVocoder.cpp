/*
 * Stretches a slot's material in time by taking windowed input frames at one spacing and laying
 * them down at another, with phases corrected so that partials run on smoothly. VocoderSchedule
 * drives the run: it brings the slot's VocoderState up to date, then steps the input and output
 * positions frame by frame until the block is covered or the material runs short. Frame has a
 * grain cut and lets Process replace its samples; EndGrain closes the run. Positions live in the
 * slot and phase memories in the state, so frames have to be processed in order across calls.
 */
#include "tempo/PhaseVocoder.h"

#include "dsp/RealFft.h"
#include "dsp/Windows.h"
#include "tempo/FactorCurve.h"
#include "tempo/GrainEngine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kWindowPi = 3.14159; // the windows' own constant
// The rate cancels out of the phase steps: Process multiplies a hop over this rate by this rate
// over the other hop.
constexpr double kVocoderNominalRate = 44100.0;
constexpr int32_t kMostFrames = 400; // per block
constexpr float kPeakFloor = 1e-10f; // of the power, -100 dB

struct Quality {
    int32_t n, overlap;
};
constexpr Quality kQualities[] = {{256, 6}, {512, 6}, {1024, 4}, {1024, 6}, {2048, 6}, {4096, 4}, {1024, 4}};
constexpr int32_t kDefaultQuality = 3;

// The Hamming base of 2e + 1 taps times a sinc of `period` around the centre.
std::vector<float> SincWindow(int32_t e, double period)
{
    // The centre tap keeps its value, as the sinc's limit there is 1. When the period is a hop,
    // the sinc passes near zero at whole hops from the centre, so at the centre of one output
    // frame its neighbours add next to nothing.
    std::vector<float> w(static_cast<size_t>(2 * e + 1));
    MakeRaisedCosineWindow(w.data() + e, e);
    for (int32_t i = 1; i <= e; ++i) {
        const auto sinc = static_cast<float>(period * std::sin(kWindowPi * i / period) / (kWindowPi * i));
        w[static_cast<size_t>(e + i)] *= sinc;
        w[static_cast<size_t>(e - i)] *= sinc;
    }
    return w;
}

// The inner remainder is negative for a negative index; adding n brings it into 0 to n - 1, so
// Wrap(-1023, 1024) is 1.
int32_t Wrap(int64_t index, int32_t n) { return static_cast<int32_t>(((index % n) + n) % n); }

} // namespace

// Both hops are cut to whole frames: quality 3 at q = 2 gives a synthesis hop of 2048 / 6 = 341
// and an analysis hop of 2048 / 12 = 170. The analysis hop is held at 1 or more, since at 0 the
// input would stand still and Process would divide by it.
VocoderGeometry VocoderGeometryOf(int32_t quality, double q)
{
    const Quality row = kQualities[quality >= 0 && quality <= 6 ? quality : kDefaultQuality];
    VocoderGeometry g;
    g.n = row.n;
    g.overlap = row.overlap;
    g.window = 2 * row.n - 1;
    g.analysisHop = std::max(1, static_cast<int32_t>((g.window + 1) / (row.overlap * q)));
    g.synthesisHop = (g.window + 1) / row.overlap;
    return g;
}

void VocoderState::Build(const VocoderGeometry& g)
{
    geometry = g;
    const int32_t e = g.n - 1;
    analysisWindow = SincWindow(e, g.n);
    double sum = 0;
    for (float v : analysisWindow)
        sum += v;
    // The analysis window is scaled to sum to 2 and the synthesis window is divided by the same
    // factor, so the scale drops out of their product.
    const double scale = 2.0 / sum;
    for (float& v : analysisWindow)
        v = static_cast<float>(v * scale);
    synthesisWindow = SincWindow(e, g.synthesisHop);
    for (float& v : synthesisWindow)
        v = static_cast<float>(v / scale);
    const auto bins = static_cast<size_t>(g.n / 2 + 1);
    for (int c = 0; c < 2; ++c) {
        // The two extra floats make room for the n / 2 + 1 complex bins that replace the n folded
        // values in place.
        accumulator[c].assign(static_cast<size_t>(g.n + 2), 0.0f);
        // A memory of 1 has phase 0, so the first frame's step comes out as the input's own phase.
        previousInput[c].assign(bins, std::complex<float>(1.0f, 0.0f));
        previousOutput[c].assign(bins, std::complex<float>(1.0f, 0.0f));
    }
    power.assign(bins, 0.0f);
    rotation.assign(bins, {});
    shiftTurns.assign(bins, {});
    firstFrame = 1;
}

// Setting both factors lets the next VocoderSchedule call find the state up to date and skip the
// rebuild. The geometry row comes from builtQuality, so the state has to be built first.
void VocoderState::FollowFactor(double q)
{
    geometry.analysisHop = VocoderGeometryOf(builtQuality, q).analysisHop;
    builtFactor = followedFactor = q;
}

void VocoderState::Process(float* frames, int32_t inputStart, int32_t outputStart)
{
    const int32_t n = geometry.n, e = n - 1, w = geometry.window, bins = n / 2 + 1;
    if (firstFrame) {
        firstInput = inputStart;
        firstOutput = outputStart;
    }
    // Radians per frame of the synthesis hop, and the analysis step in
    // frequency; on the first frame the step is the phase itself, so the
    // output starts in the input's phases.
    const double h = 2 * std::numbers::pi / (kVocoderNominalRate / geometry.synthesisHop);
    // Times h this is the synthesis hop over the analysis hop, for example 341 / 170, about 2.006.
    // The ratio is that of the whole hops, not q itself.
    const double i = (kVocoderNominalRate / geometry.analysisHop) / (2 * std::numbers::pi);
    const double stepScale = firstFrame ? 1.0 / h : i;
    // The frame's centre moves by this from input to output.
    const int64_t shift = (static_cast<int64_t>(outputStart) - firstOutput) - (inputStart - firstInput);
    // Moving a folded frame by `shift` places turns bin k by -2 pi k shift / n. The remainder
    // keeps the angle small, and so precise, without altering the turn.
    const std::complex<double> unit = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(shift % n) / n);
    std::complex<double> turn = 1.0;
    for (int32_t k = 0; k < bins; ++k, turn *= unit)
        shiftTurns[static_cast<size_t>(k)] = std::complex<float>(turn);
    for (int c = 0; c < 2; ++c) {
        std::vector<float>& acc = accumulator[c];
        std::fill(acc.begin(), acc.end(), 0.0f);
        // The fold starts e places before the centre, so the first frame's centre tap lands on
        // index 0 and the 2n - 1 taps wrap round n places. A steady sinusoid at a bin's centre
        // therefore shows the same phase in frame after frame.
        for (int32_t k = 0, at = Wrap(static_cast<int64_t>(inputStart) - firstInput - e, n); k < w; ++k) {
            acc[static_cast<size_t>(at)] += frames[2 * k + c] * analysisWindow[static_cast<size_t>(k)];
            if (++at == n)
                at = 0;
        }
        RealFftInPlace({acc.data(), acc.size()}, n);
        auto* spectrum = reinterpret_cast<std::complex<float>*>(acc.data());
        std::complex<float>* before = previousInput[c].data();
        std::complex<float>* made = previousOutput[c].data();
        float loudest = 0;
        for (int32_t k = 0; k < bins; ++k)
            loudest = std::max(loudest, power[static_cast<size_t>(k)] = std::norm(spectrum[k]));
        // Maxima 100 dB below the loudest bin are no partials; their bins
        // join a partial's, or stay silent.
        const float floor = loudest * kPeakFloor;
        // Bins past either end read as -1, below any power, so the first and last bins can be
        // peaks and the climbs below stop there.
        auto level = [&](int32_t k) { return k < 0 || k >= bins ? -1.0f : power[static_cast<size_t>(k)]; };
        // Each peak's phase advances from its last output phase by its own
        // frequency times the hop ratio; the bins around it turn with it,
        // their phases relative to it kept, and move by the frame's shift.
        // A partial's bins so stay coherent where the analysis hop would
        // let a side bin's step wrap, and only peaks need angles.
        std::ranges::fill(rotation, std::complex<float>(0.0f, 0.0f));
        for (int32_t k = 0; k < bins; ++k) {
            // The test is strict on the left alone: of two equal bins at the top, as in 1, 3, 3,
            // 1, the first one is the peak.
            if (!(level(k) > level(k - 1) && level(k) >= level(k + 1) && level(k) > floor))
                continue;
            const std::complex<float> x = spectrum[k];
            const double step = std::arg(x * std::conj(before[k]));
            const double theta = (firstFrame ? 0.0 : std::arg(made[k])) + step * stepScale * h;
            // Multiplying by conj(x) over the magnitude takes the old phase away, so x is turned
            // to theta and keeps its level.
            const std::complex<float> turn = std::polar(1.0f, static_cast<float>(theta)) * std::conj(x) /
                                             std::sqrt(power[static_cast<size_t>(k)]);
            // The peak's own shift is divided out here and multiplied back in the loop below, so
            // the peak itself ends exactly at theta.
            rotation[static_cast<size_t>(k)] = turn * std::conj(shiftTurns[static_cast<size_t>(k)]);
        }
        // A bin climbs to the right first, so a valley bin between two peaks joins the upper one.
        // The climb reads `power` and not the spectrum, which this loop overwrites as it goes.
        // Where the climb ends without a rotation, the bin is multiplied by 0.
        for (int32_t k = 0; k < bins; ++k) {
            int32_t p = k;
            while (rotation[static_cast<size_t>(p)] == 0.0f && level(p + 1) > level(p))
                ++p;
            while (rotation[static_cast<size_t>(p)] == 0.0f && level(p - 1) > level(p))
                --p;
            before[k] = spectrum[k];
            spectrum[k] *= rotation[static_cast<size_t>(p)] * shiftTurns[static_cast<size_t>(k)];
            made[k] = spectrum[k];
        }
        InverseRealFftInPlace({acc.data(), acc.size()}, n);
        // The n values are read as a periodic signal to fill 2n - 1 places, starting e before the
        // output centre. The result replaces the input frame; no overlap is summed here.
        for (int32_t k = 0, at = Wrap(static_cast<int64_t>(outputStart) - firstOutput - e, n); k < w; ++k) {
            frames[2 * k + c] = acc[static_cast<size_t>(at)] * synthesisWindow[static_cast<size_t>(k)];
            if (++at == n)
                at = 0;
        }
    }
    // Cleared after both channels, as each needs the first frame's step.
    firstFrame = 0;
}

namespace {

// Returns false for a failed allocation alone. If no grain was made for another reason, the phase
// memories stay untouched and the caller still moves on by a hop.
bool Frame(GrainEngine& engine, ProcessSlot& slot, VocoderState& state, const FactorSet& factors)
{
    GrainRequest request;
    request.inStart = slot.inPos;
    request.outStart = slot.outPos;
    request.length = state.geometry.window;
    request.stretchFactor = factors.stretchFactor;
    request.materialLength = kUnsetPosition;
    request.noFade = true;
    const GrainBuilt built = BuildGrain(*engine.source, request, slot);
    if (built != GrainBuilt::Made)
        return built != GrainBuilt::OutOfMemory;
    GrainRecord* grain = engine.grains.Newest();
    if (grain->inFloat) {
        state.Process(grain->inFloat.Data(), request.inStart, request.outStart);
    } else {
        std::vector<float> frames(2 * static_cast<size_t>(request.length));
        const int16_t* in = grain->in16.Data();
        for (size_t k = 0; k < frames.size(); ++k)
            frames[k] = in[k];
        state.Process(frames.data(), request.inStart, request.outStart);
        // The clamp has to come before the cast, because converting a float outside the 16-bit
        // range is undefined.
        for (size_t k = 0; k < frames.size(); ++k)
            grain->in16.Data()[k] = static_cast<int16_t>(std::clamp(frames[k], -32767.0f, 32767.0f));
    }
    return true;
}

// The last grain, read as it is with a fade-in over the frames' falling
// halves, ends the output where the stretched material ends.
bool EndGrain(GrainEngine& engine, ProcessSlot& slot, const VocoderState& state, double q, int32_t stop)
{
    // The end is computed from the run's start: with both starts at 0, q = 2 and stop = 10000 it
    // is 20000, so an output position of 19000 leaves 1000 frames, read from input 9000 on. The
    // slot is marked ended even when nothing is left to fill.
    const auto end = static_cast<int32_t>(std::lround(slot.outStart + q * (stop - slot.startIn)));
    const int32_t length = end - slot.outPos;
    slot.ended = slot.finished = 1;
    if (length <= 0)
        return true;
    GrainRequest request;
    request.inStart = std::max(0, stop - length);
    request.outStart = slot.outPos;
    request.length = length;
    request.materialLength = kUnsetPosition;
    request.fadeIn = std::min(state.geometry.n - 1, length);
    request.fadeOut = 0;
    return BuildGrain(*engine.source, request, slot) != GrainBuilt::OutOfMemory;
}

} // namespace

bool VocoderSchedule(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, int32_t blockEnd, bool firstCall)
{
    VocoderState& state = engine.vocoders[static_cast<size_t>(slot.index)];
    const bool following = factors.automation && engine.curve;
    const bool runStarts = firstCall || engine.restart;
    // Within a run under automation the factor last taken from the curve goes on; a new run begins
    // with the set's own factor.
    double q = following && !runStarts && state.followedFactor > 0 ? state.followedFactor : factors.stretchFactor;
    const int32_t quality = engine.vocoderQuality;
    if (runStarts) {
        slot.outPos = slot.outStart;
        slot.inPos = slot.startIn;
        slot.ended = slot.finished = slot.endHandled = 0;
        slot.firstGrain = 1;
        // No quality index equals -1, so this forces the build below and marks it as a restart.
        state.builtQuality = -1;
    }
    if (state.builtQuality != quality || state.builtFactor != q) {
        const bool restart = state.builtQuality < 0;
        const std::vector<std::complex<float>> in[2] = {state.previousInput[0], state.previousInput[1]};
        const std::vector<std::complex<float>> out[2] = {state.previousOutput[0], state.previousOutput[1]};
        const int32_t firstInput = state.firstInput, firstOutput = state.firstOutput;
        const int32_t oldN = state.geometry.n;
        state.Build(VocoderGeometryOf(quality, q));
        // A new factor keeps the phases running.
        if (!restart && oldN == state.geometry.n) {
            // Qualities that share an FFT size, such as 2 and 3, have matching bins, so the
            // memories saved before Build go back in. With another size they would not fit, and
            // the next frame starts afresh.
            for (int c = 0; c < 2; ++c) {
                state.previousInput[c] = in[c];
                state.previousOutput[c] = out[c];
            }
            state.firstFrame = 0;
            state.firstInput = firstInput;
            state.firstOutput = firstOutput;
        }
        state.builtQuality = quality;
        state.builtFactor = q;
    }
    const VocoderGeometry& g = state.geometry;
    // At most 400 frames are laid down in a call; the slot keeps its positions, so a later call
    // can go on from there.
    for (int32_t k = 0; k < kMostFrames && slot.outPos < blockEnd && !slot.ended; ++k) {
        const int32_t stop = std::min(slot.end, slot.limit);
        // A frame must fit in the material that is left. With a window of 2047, q = 1.5 and an
        // input position of 8000, the material has to reach 10047, or the end grain takes over; at
        // q of 1 or less twice the window is required.
        if (stop < slot.inPos + (q > 1 ? g.window : 2 * g.window))
            return EndGrain(engine, slot, state, q, stop);
        if (!Frame(engine, slot, state, factors))
            return false;
        slot.firstGrain = 0;
        slot.inPos += g.analysisHop;
        slot.outPos += g.synthesisHop;
        // `g` refers to the state's geometry, so the next pass of the loop already steps by the
        // hop set here.
        if (following) {
            q = MeanInverseFactor(*engine.curve, engine.curve->window) * factors.inverseTempo;
            state.FollowFactor(q);
        }
    }
    return true;
}
