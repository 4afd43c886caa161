#include "restoration/SegmentEngine.h"

#include "core/Logger.h"
#include "dsp/Windows.h"
#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"
#include "restoration/NoiseFrame.h"

#include <algorithm>
#include <cmath>

bool GetWindowShape(uint32_t mode, int32_t N, WindowShape* s)
{
    switch (mode) {
    case 3: *s = {N, 3, (N + 1) / 3, 8}; break;
    case 4: *s = {N - 1, 4, N / 4, 4}; break;
    case 6: *s = {N - 1, 6, N / 6, 4}; break;
    case 7: *s = {4 * N, 8, (4 * N + 1) / 8, 16}; break;
    case 8: *s = {2 * N, 4, (2 * N + 1) / 4, 8}; break;
    case 9: *s = {N - 1, 8, N / 8, 4}; break;
    case 11: *s = {N, 4, N / 4, 4, false}; break;
    default: return false;
    }
    return true;
}

int32_t SegmentCount(const WindowShape& shape, int32_t n)
{
    return static_cast<int32_t>(std::floor(static_cast<double>(n) * shape.F / shape.L)) - 1;
}

namespace {

bool Resize(EngineArray& array, int32_t count)
{
    if (array.count != count)
        FreeArray(array);
    return AllocArray(array, count);
}

} // namespace

double BuildSincWindow(EngineArray& table, int32_t half, int32_t period, double scale)
{
    Resize(table, 2 * half + 1);
    float* centre = table.data + half;
    MakeRaisedCosineWindow(centre, half);
    constexpr double kPi = 3.14159;
    for (int32_t i = 1; i <= half; ++i) {
        const auto sinc = static_cast<float>(period * std::sin(i * kPi / period) / (i * kPi));
        centre[i] *= sinc;
        centre[-i] *= sinc;
    }
    double sum = 0;
    for (float v : table.Span())
        sum += v;
    const double factor = scale == 0 ? 2.0 / sum : scale / 2.0;
    for (float& v : table.Span())
        v = static_cast<float>(v * factor);
    return sum;
}

namespace {

// Frames handled per step, so that the rings never hold more than one
// step's new samples beyond the delay.
constexpr int32_t kStepFrames = 1024;

int32_t Wrap(int64_t index, int32_t length)
{
    const auto r = static_cast<int32_t>(index % length);
    return r < 0 ? r + length : r;
}

int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The gain a constant input takes through folding, synthesis and overlap-
// add at each position of one hop period (segments are centred on the
// multiples of the hop): every output is divided by it.
void MeasureOverlapGain(SegState& s)
{
    Resize(s.normRing, s.hop);
    const int32_t ha = s.halfAnalysis, hs = s.halfSynthesis, N = s.N;
    const bool plain = s.windowMode == 11;
    // Offsets d = t - centre that a segment reaches.
    const int32_t first = -hs, last = plain ? N - 1 - hs : hs;
    for (int32_t p = 0; p < s.hop; ++p) {
        double gain = 0;
        for (int32_t c = FloorDiv(p - last, s.hop) * s.hop; c <= p - first; c += s.hop) {
            const int32_t d = p - c;
            if (d < first || d > last)
                continue;
            double folded = 0;
            if (plain)
                folded = s.analysisWindow[d + ha];
            else
                for (int32_t a = d - FloorDiv(d + ha, N) * N; a <= ha; a += N)
                    folded += s.analysisWindow[a + ha];
            gain += s.synthesisWindow[d + hs] * folded;
        }
        s.normRing[p] = static_cast<float>(gain);
    }
}

void BuildWindows(SegState& s)
{
    if (s.windowMode == 11) {
        s.halfAnalysis = s.halfSynthesis = s.N / 2;
        for (EngineArray* table : {&s.analysisWindow, &s.synthesisWindow}) {
            Resize(*table, s.N);
            FillAnalysisWindow(table->data, s.N, kHannWindow, true);
        }
        return;
    }
    s.halfAnalysis = s.halfSynthesis = (s.L - 1) / 2;
    const double sum = BuildSincWindow(s.analysisWindow, s.halfAnalysis, s.N, 0);
    BuildSincWindow(s.synthesisWindow, s.halfSynthesis, s.hop, sum);
}

int32_t Signals(const CFFTMBFX& e) { return e.m_bMono == 1 ? 1 : 2; }

// The set-up of every call: the shape of the window mode, the rings, the
// windows and the stream positions when a set-up is due.
bool SetUp(CFFTMBFX& e)
{
    SegState& s = *e.wo2;
    StreamState& st = *e.m_pStream;
    const int32_t N = e.m_pFFTParams->m_nFFTLen;
    const uint32_t mode = e.m_pFFTParams->m_nWindowMode;
    WindowShape shape;
    if (!GetWindowShape(mode, N, &shape)) {
        TracePrintf("ProcessSegments: ERROR window mode %u unknown\n", mode);
        return false;
    }
    const int32_t signals = Signals(e);
    if (st.allocState == 2 && (N != s.lastN || shape.R != s.lastR || signals != s.channels)) {
        TracePrintf("Deallocvor Neu seglallocalt %ld\n", static_cast<long>(s.seglallocalt));
        TracePrintf("Dealloc vor Neu seglalloc %ld\n", static_cast<long>(s.seglalloc));
        TracePrintf("Dealloc vor Neu Nalt %ld\n", static_cast<long>(s.Nalt));
        FreeSegmentRings(s);
        st.allocState = -2;
        st.initState = 1;
    }
    if (mode != s.lastWindowMode)
        st.initState = 1;
    if (st.initState != 1 && st.initState != 2)
        return true;
    s.N = N;
    s.L = shape.L;
    s.F = shape.F;
    s.hop = shape.hop;
    s.R = shape.R;
    s.windowMode = mode;
    s.ringLength = 4 * shape.L;
    s.seglallocalt = s.seglalloc;
    s.Nalt = s.lastN;
    s.seglalloc = N + 12;
    if (st.allocState != 2) {
        TracePrintf("seglallocalt Alloc %ld\n", static_cast<long>(s.seglallocalt));
        TracePrintf("wo2->seglalloc Alloc%ld\n", static_cast<long>(s.seglalloc));
    }
    bool allocated = true;
    for (int32_t c = 0; c < signals; ++c) {
        allocated = AllocArray(s.inputRing[static_cast<size_t>(c)], shape.R * N) && allocated;
        allocated = AllocArray(s.outputRing[static_cast<size_t>(c)], shape.R * N) && allocated;
        allocated = AllocArray(s.fftBuffer[static_cast<size_t>(c)], s.seglalloc) && allocated;
    }
    s.channels = signals;
    s.lastN = N;
    s.lastR = shape.R;
    s.lastWindowMode = mode;
    st.allocState = 2;
    BuildWindows(s);
    MeasureOverlapGain(s);
    for (int32_t c = 0; c < signals; ++c) {
        std::fill_n(s.inputRing[static_cast<size_t>(c)].data, s.inputRing[static_cast<size_t>(c)].count, 0.0f);
        std::fill_n(s.outputRing[static_cast<size_t>(c)].data, s.outputRing[static_cast<size_t>(c)].count, 0.0f);
    }
    WindowDelays delays;
    WindowModeDelays(mode, N, &delays);
    s.delay = delays.preRoll + N;
    // The stream ring holds what lies between the finished output and the
    // delayed read: the delay and one step, at most.
    const int32_t need = s.delay + 2 * s.hop + 2 * kStepFrames;
    for (int32_t c = 0; c < signals; ++c) {
        EngineArray& ring = st.outputRings[static_cast<size_t>(c)];
        if (ring.count < need)
            FreeArray(ring);
        allocated = AllocArray(ring, std::max(need, st.outputRingLength / signals)) && allocated;
        std::fill_n(ring.data, ring.count, 0.0f);
    }
    // The first segment lies so far back that every sample from 0 on has
    // its full overlap.
    const int32_t reach = s.halfAnalysis + s.halfSynthesis;
    s.nextCentre = -static_cast<int64_t>((reach + s.hop - 1) / s.hop) * s.hop;
    s.received = s.finished = s.emitted = 0;
    s.nVorBereich = 0;
    // The denoiser's time smoothing starts from the first frame's gains.
    e.m_pCallInfo->firstCall = 1;
    e.m_pCallInfo->callCounter = 0;
    st.initState = 0;
    e.m_pSpectrum->segmentCount = static_cast<float>(SegmentCount(shape, st.bufferLength));
    return allocated;
}

// Calls run(k, from, at, count) over the stretches of taps 0..taps-1 in
// which neither the ring index nor the buffer index wraps, in order, so each
// stretch is a plain loop the compiler can vectorise and every point still
// sums its taps in the same order.
template <typename Run>
void ForEachStretch(int32_t taps, int32_t from, int32_t fromLength, int32_t at, int32_t atLength, Run run)
{
    for (int32_t k = 0; k < taps;) {
        const int32_t count = std::min({taps - k, fromLength - from, atLength - at});
        run(k, from, at, count);
        k += count;
        from += count;
        at += count;
        if (from == fromLength)
            from = 0;
        if (at == atLength)
            at = 0;
    }
}

// Out += window * in over count points.
void AddWeighted(float* __restrict out, const float* __restrict window, const float* __restrict in, int32_t count)
{
    for (int32_t j = 0; j < count; ++j)
        out[j] += window[j] * in[j];
}

// Folds the 2h + 1 windowed input samples around the centre onto N points.
void Fold(const SegState& s, const float* input, float* buffer, int64_t centre)
{
    std::fill_n(buffer, s.N + 2, 0.0f);
    const int32_t h = s.halfAnalysis;
    const bool plain = s.windowMode == 11;
    const int32_t taps = plain ? s.N : 2 * h + 1;
    const float* window = s.analysisWindow.data;
    ForEachStretch(taps, Wrap(centre - h, s.ringLength), s.ringLength, plain ? 0 : Wrap(centre - h, s.N), s.N,
                   [&](int32_t k, int32_t from, int32_t at, int32_t count) {
                       AddWeighted(buffer + at, window + k, input + from, count);
                   });
}

// Adds the segment, weighted by the synthesis window and extended
// periodically modulo N, into the synthesis ring around the centre.
void Synthesise(const SegState& s, const float* buffer, float* output, int64_t centre)
{
    const int32_t h = s.halfSynthesis;
    const bool plain = s.windowMode == 11;
    const int32_t taps = plain ? s.N : 2 * h + 1;
    const float* window = s.synthesisWindow.data;
    ForEachStretch(taps, Wrap(centre - h, s.ringLength), s.ringLength, plain ? 0 : Wrap(centre - h, s.N), s.N,
                   [&](int32_t k, int32_t to, int32_t at, int32_t count) {
                       AddWeighted(output + to, window + k, buffer + at, count);
                   });
}

void RunSegment(CFFTMBFX& e, int32_t signal)
{
    SegState& s = *e.wo2;
    CDspParameterSet& set = *e.m_pParamSet;
    const auto i = static_cast<size_t>(signal);
    float* buffer = s.fftBuffer[i].data;
    Fold(s, s.inputRing[i].data, buffer, s.nextCentre);
    auto array = [&](int role) { return e.m_pNBQArrays->arrays[static_cast<size_t>(role + signal)].data; };
    NoiseFrame frame;
    frame.spectrum = buffer;
    frame.drySpectrum = array(kDry1);
    frame.N = s.N;
    frame.magnitude = array(kMagnitude1);
    frame.scratch = array(kScratch1);
    frame.gain = array(kGain1);
    frame.gainState = array(kGainState1);
    frame.subtracted = array(kSubtracted1);
    frame.transformMode = s.transformMode;
    if (Signals(e) == 1)
        frame.noiseReference = e.m_pNoisePrint->m_afReference;
    else
        frame.noiseReference = set.GetDenoiserBuffer(signal == 0 ? "NBQKanal1" : "NBQKanal2");
    if (frame.drySpectrum && frame.magnitude && frame.scratch && frame.gain && frame.gainState && frame.subtracted)
        ProcessNoiseFrame(e, frame);
    Synthesise(s, buffer, s.outputRing[i].data, s.nextCentre);
}

// An index that runs around a ring of `length`, without a division per step.
struct RingIndex {
    int32_t at, length;
    RingIndex(int64_t index, int32_t ringLength) : at(Wrap(index, ringLength)), length(ringLength) {}
    int32_t Next()
    {
        const int32_t now = at;
        if (++at == length)
            at = 0;
        return now;
    }
};

// Moves the samples no later segment touches into the stream ring.
void Finish(CFFTMBFX& e, int64_t upTo)
{
    SegState& s = *e.wo2;
    StreamState& st = *e.m_pStream;
    if (s.finished >= upTo)
        return;
    const int64_t count = upTo - s.finished;
    for (int32_t c = 0; c < s.channels; ++c) {
        float* synthesis = s.outputRing[static_cast<size_t>(c)].data;
        const EngineArray& ring = st.outputRings[static_cast<size_t>(c)];
        RingIndex norm(s.finished, s.hop), from(s.finished, s.ringLength), to(s.finished, ring.count);
        for (int64_t k = 0; k < count; ++k) {
            const float n = s.normRing[norm.Next()];
            float& y = synthesis[from.Next()];
            ring[to.Next()] = n != 0 ? y / n : 0.0f;
            y = 0;
        }
    }
    s.finished = upTo;
}

// One step: `frames` new frames in, segments run, `frames` frames out
// (unless this is the pre-range).
void Step(CFFTMBFX& e, int32_t offset, int32_t frames, bool preRange)
{
    SegState& s = *e.wo2;
    StreamState& st = *e.m_pStream;
    const int32_t signals = s.channels;
    const bool isFloat = st.floatSamples != 0;
    float* floats = st.floatChannels[0];
    int16_t* shorts = st.shortChannels[0];
    const float inScale = isFloat ? 32768.0f : 1.0f;
    for (int32_t c = 0; c < signals; ++c) {
        float* input = s.inputRing[static_cast<size_t>(c)].data;
        RingIndex to(s.received, s.ringLength);
        for (int32_t f = 0; f < frames; ++f) {
            const size_t at = static_cast<size_t>(offset + f) * static_cast<size_t>(signals) + static_cast<size_t>(c);
            float x = 0;
            if (!preRange)
                x = isFloat ? floats[at] * inScale : static_cast<float>(shorts[at]);
            input[to.Next()] = x;
        }
    }
    s.received += frames;
    while (s.nextCentre + s.halfAnalysis < s.received) {
        // Each signal's time smoothing starts from its own first frame.
        const int16_t firstCall = e.m_pCallInfo->firstCall;
        for (int32_t c = 0; c < signals; ++c) {
            if (firstCall)
                e.m_pCallInfo->firstCall = 1;
            RunSegment(e, c);
        }
        e.m_pCallInfo->callCounter++;
        s.nextCentre += s.hop;
        Finish(e, s.nextCentre - s.halfSynthesis);
    }
    if (preRange)
        return;
    const float outScale = isFloat ? (e.m_pCompoundChain ? 1.0f / 32768.0f : 1.0f) : 1.0f;
    for (int32_t c = 0; c < signals; ++c) {
        const EngineArray& ring = st.outputRings[static_cast<size_t>(c)];
        const int64_t first = s.emitted - s.delay;
        RingIndex from(std::max<int64_t>(first, 0), ring.count);
        for (int32_t f = 0; f < frames; ++f) {
            const float y = first + f >= 0 ? ring[from.Next()] : 0.0f;
            const size_t at = static_cast<size_t>(offset + f) * static_cast<size_t>(signals) + static_cast<size_t>(c);
            if (isFloat)
                floats[at] = y * outScale;
            else
                shorts[at] = static_cast<int16_t>(std::clamp(std::lrint(y), -32767L, 32767L));
        }
    }
    s.emitted += frames;
}

} // namespace

bool ProcessSegments(CFFTMBFX& e, int32_t frames)
{
    if (!e.wo2 || !SetUp(e))
        return false;
    StreamState& st = *e.m_pStream;
    const bool preRange = st.floatSamples ? !st.floatChannels[0] : !st.shortChannels[0];
    for (int32_t done = 0; done < frames;) {
        const int32_t step = std::min(kStepFrames, frames - done);
        Step(e, done, step, preRange);
        done += step;
    }
    return true;
}
