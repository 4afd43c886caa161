#include "tempo/PhaseVocoder.h"

#include "dsp/RealFft.h"
#include "dsp/Windows.h"
#include "tempo/GrainEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = 3.14159; // the windows' own constant
constexpr double kNominalRate = 44100.0;
constexpr int32_t kMostFrames = 400; // per block

struct Quality {
    int32_t n, overlap;
};
constexpr Quality kQualities[] = {{256, 6}, {512, 6}, {1024, 4}, {1024, 6}, {2048, 6}, {4096, 4}, {1024, 4}};
constexpr int32_t kDefaultQuality = 3;

// The Hamming base of 2e + 1 taps times a sinc of `period` around the centre.
std::vector<float> SincWindow(int32_t e, double period)
{
    std::vector<float> w(static_cast<size_t>(2 * e + 1));
    MakeRaisedCosineWindow(w.data() + e, e);
    for (int32_t i = 1; i <= e; ++i) {
        const auto sinc = static_cast<float>(period * std::sin(kPi * i / period) / (kPi * i));
        w[static_cast<size_t>(e + i)] *= sinc;
        w[static_cast<size_t>(e - i)] *= sinc;
    }
    return w;
}

int32_t Wrap(int64_t index, int32_t n) { return static_cast<int32_t>(((index % n) + n) % n); }

} // namespace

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
    const double scale = 2.0 / sum;
    for (float& v : analysisWindow)
        v = static_cast<float>(v * scale);
    synthesisWindow = SincWindow(e, g.synthesisHop);
    for (float& v : synthesisWindow)
        v = static_cast<float>(v / scale);
    for (int c = 0; c < 2; ++c) {
        accumulator[c].assign(static_cast<size_t>(g.n + 2), 0.0f);
        magnitudes[c].assign(static_cast<size_t>(g.n / 2 + 1), 0.0f);
        phaseSum[c].assign(static_cast<size_t>(g.n / 2 + 1), 0.0f);
        lastPhase[c].assign(static_cast<size_t>(g.n / 2 + 1), 0.0f);
    }
    phases.assign(static_cast<size_t>(g.n / 2 + 1), 0.0f);
    thetas.assign(static_cast<size_t>(g.n / 2 + 1), 0.0f);
    peakOf.assign(static_cast<size_t>(g.n / 2 + 1), -1);
    firstFrame = 1;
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
    const double h = 2 * std::numbers::pi / (kNominalRate / geometry.synthesisHop);
    const double i = (kNominalRate / geometry.analysisHop) / (2 * std::numbers::pi);
    const double stepScale = firstFrame ? 1.0 / h : i;
    // The frame's centre moves by this from input to output.
    const int64_t shift = (static_cast<int64_t>(outputStart) - firstOutput) - (inputStart - firstInput);
    for (int c = 0; c < 2; ++c) {
        std::vector<float>& acc = accumulator[c];
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int32_t k = 0, at = Wrap(static_cast<int64_t>(inputStart) - firstInput - e, n); k < w; ++k) {
            acc[static_cast<size_t>(at)] += frames[2 * k + c] * analysisWindow[static_cast<size_t>(k)];
            if (++at == n)
                at = 0;
        }
        RealFftInPlace({acc.data(), acc.size()}, n);
        std::vector<float>& magnitude = magnitudes[c];
        std::vector<float>& phase = phases;
        for (int32_t k = 0; k < bins; ++k) {
            const float re = acc[static_cast<size_t>(2 * k)], im = acc[static_cast<size_t>(2 * k + 1)];
            magnitude[static_cast<size_t>(k)] = std::sqrt(re * re + im * im);
            phase[static_cast<size_t>(k)] = std::atan2(im, re);
        }
        // Each peak's phase advances by its own frequency; the bins around
        // it keep their phases relative to it, so a partial's bins stay
        // coherent even where the analysis hop lets a side bin's step wrap.
        std::ranges::fill(peakOf, -1);
        std::vector<float>& theta = thetas;
        std::ranges::fill(theta, 0.0f);
        auto mag = [&](int32_t k) { return k < 0 || k >= bins ? -1.0f : magnitude[static_cast<size_t>(k)]; };
        for (int32_t k = 0; k < bins; ++k) {
            if (!(mag(k) > mag(k - 1) && mag(k) >= mag(k + 1)))
                continue;
            peakOf[static_cast<size_t>(k)] = k;
            double step = phase[static_cast<size_t>(k)] - lastPhase[c][static_cast<size_t>(k)];
            step -= 2 * std::numbers::pi * std::floor((step + std::numbers::pi) / (2 * std::numbers::pi));
            phaseSum[c][static_cast<size_t>(k)] += static_cast<float>(step * stepScale);
            theta[static_cast<size_t>(k)] = static_cast<float>(phaseSum[c][static_cast<size_t>(k)] * h);
        }
        // Every other bin joins the peak it climbs to.
        for (int32_t k = 0; k < bins; ++k) {
            int32_t p = k;
            while (peakOf[static_cast<size_t>(p)] < 0 && mag(p + 1) > mag(p))
                ++p;
            while (peakOf[static_cast<size_t>(p)] < 0 && mag(p - 1) > mag(p))
                --p;
            if (peakOf[static_cast<size_t>(p)] < 0 || p == k)
                continue;
            const double relative = phase[static_cast<size_t>(k)] - phase[static_cast<size_t>(p)] -
                                    2 * std::numbers::pi * (k - p) * static_cast<double>(shift % n) / n;
            theta[static_cast<size_t>(k)] = static_cast<float>(theta[static_cast<size_t>(p)] + relative);
            phaseSum[c][static_cast<size_t>(k)] = static_cast<float>(theta[static_cast<size_t>(k)] / h);
        }
        for (int32_t k = 0; k < bins; ++k) {
            lastPhase[c][static_cast<size_t>(k)] = phase[static_cast<size_t>(k)];
            acc[static_cast<size_t>(2 * k)] = magnitude[static_cast<size_t>(k)] *
                                              std::cos(theta[static_cast<size_t>(k)]);
            acc[static_cast<size_t>(2 * k + 1)] = magnitude[static_cast<size_t>(k)] *
                                                  std::sin(theta[static_cast<size_t>(k)]);
        }
        InverseRealFftInPlace({acc.data(), acc.size()}, n);
        for (int32_t k = 0, at = Wrap(static_cast<int64_t>(outputStart) - firstOutput - e, n); k < w; ++k) {
            frames[2 * k + c] = acc[static_cast<size_t>(at)] * synthesisWindow[static_cast<size_t>(k)];
            if (++at == n)
                at = 0;
        }
    }
    firstFrame = 0;
}

namespace {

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
        for (size_t k = 0; k < frames.size(); ++k)
            grain->in16.Data()[k] = static_cast<int16_t>(std::clamp(frames[k], -32767.0f, 32767.0f));
    }
    return true;
}

// The last grain, read as it is with a fade-in over the frames' falling
// halves, ends the output where the stretched material ends.
bool EndGrain(GrainEngine& engine, ProcessSlot& slot, const VocoderState& state, double q, int32_t stop)
{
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
    const double q = factors.stretchFactor;
    const int32_t quality = engine.vocoderQuality;
    if (firstCall || engine.restart) {
        slot.outPos = slot.outStart;
        slot.inPos = slot.startIn;
        slot.ended = slot.finished = slot.endHandled = 0;
        slot.firstGrain = 1;
        state.builtQuality = -1;
    }
    if (state.builtQuality != quality || state.builtFactor != q) {
        const bool restart = state.builtQuality < 0;
        const std::vector<float> sums[2] = {state.phaseSum[0], state.phaseSum[1]};
        const std::vector<float> phases[2] = {state.lastPhase[0], state.lastPhase[1]};
        const int32_t firstInput = state.firstInput, firstOutput = state.firstOutput;
        const int32_t oldN = state.geometry.n;
        state.Build(VocoderGeometryOf(quality, q));
        // A new factor keeps the phases running.
        if (!restart && oldN == state.geometry.n) {
            for (int c = 0; c < 2; ++c) {
                state.phaseSum[c] = sums[c];
                state.lastPhase[c] = phases[c];
            }
            state.firstFrame = 0;
            state.firstInput = firstInput;
            state.firstOutput = firstOutput;
        }
        state.builtQuality = quality;
        state.builtFactor = q;
    }
    const VocoderGeometry& g = state.geometry;
    for (int32_t k = 0; k < kMostFrames && slot.outPos < blockEnd && !slot.ended; ++k) {
        const int32_t stop = std::min(slot.end, slot.limit);
        if (stop < slot.inPos + (q > 1 ? g.window : 2 * g.window))
            return EndGrain(engine, slot, state, q, stop);
        if (!Frame(engine, slot, state, factors))
            return false;
        slot.firstGrain = 0;
        slot.inPos += g.analysisHop;
        slot.outPos += g.synthesisHop;
    }
    return true;
}
