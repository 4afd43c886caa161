/*
 * Makes and releases the arrays whose sizes follow the FFT length or the mixing buffer, and puts
 * the blocks around them into their starting state. AllocStreamBuffers picks the array groups by
 * engine type; ReleaseStreamBuffers frees the spectrum arrays and rings but leaves the denoiser
 * arrays in place. Allocation skips an array that is already there, so the groups may overlap, but
 * a group takes on a new FFT length only after its release. Marks in the view, spectrum and stream
 * blocks record what is ready.
 */
#include "restoration/EngineBuffers.h"

#include "audiofx/AudioEffect.h"
#include "core/Logger.h"

#include <algorithm>

namespace {

int32_t FFTLength(const CFFTMBFX& e) { return e.m_pFFTParams->m_nFFTLen; }

// The analysis spectrum stands in for the FFT filter's curve until a preset
// or an analysis fills it: made flat, a filter switched on passes the audio
// instead of silencing it.
void AllocAnalysisSpectrum(SpectrumState& s, int32_t n)
{
    // A curve that already exists is left alone, so a second call does not flatten what was loaded
    // into it.
    if (s.analysisSpectrum || !AllocArray(s.analysisSpectrum, n))
        return;
    std::fill_n(s.analysisSpectrum.data, n, 1.0f);
}

} // namespace

void AllocSpectrumCurves(CFFTMBFX& e)
{
    SpectrumState& s = *e.m_pSpectrum;
    const int32_t n = FFTLength(e);
    AllocAnalysisSpectrum(s, n);
    // AllocArray stands before "&& all" in the lines below, so the remaining arrays are still
    // tried after one was refused; only a full set raises m_nCurvesReady.
    bool all = s.analysisSpectrum.data != nullptr;
    all = AllocArray(s.workingCurve, n) && all;
    for (EngineArray& curve : s.displayCurves)
        all = AllocArray(curve, n) && all;
    all = AllocArray(s.minSpektrum, n) && all;
    if (all)
        s.m_nCurvesReady = 1;
}

void AllocSpectrumArrays(CFFTMBFX& e)
{
    SpectrumState& s = *e.m_pSpectrum;
    const int32_t n = FFTLength(e);
    // Four bytes per float: a length of 2048 gives 8192.
    s.spectrumBytes = static_cast<uint32_t>(n) * 4;
    AllocAnalysisSpectrum(s, n);
    AllocArray(s.workingCurve, n);
    AllocArray(s.minSpektrum, n);
}

void AllocWorkingCurve(CFFTMBFX& e) { AllocArray(e.m_pSpectrum->workingCurve, FFTLength(e)); }
void FreeWorkingCurve(CFFTMBFX& e) { FreeArray(e.m_pSpectrum->workingCurve); }

void AllocDenoiserArrays(CFFTMBFX& e)
{
    NBQArrays& d = *e.m_pNBQArrays;
    ViewFlags& flags = *e.m_pViewFlags;
    if (e.m_pKind[1] == kEngineFX) {
        // Two floats more than the FFT length, so 2048 gives 2050.
        d.length = FFTLength(e) + 2;
        for (EngineArray& a : d.arrays)
            AllocArray(a, d.length);
        flags.m_bBuffersReady = 1;
    } else if (flags.m_bBuffersReady != 1) {
        d.length = 9192;
        bool obtained = true;
        // Stops at the first refusal. Arrays obtained so far stay, and as the ready flag is still
        // down, a later call passes over them and goes on with the rest.
        for (size_t i = 0; i < d.arrays.size() && obtained; ++i)
            obtained = AllocArray(d.arrays[i], d.length);
        if (obtained)
            flags.m_bBuffersReady = 1;
    }
    // SetNoisePrintDefaults raises this mark, and FreeDenoiserArrays does nothing while it is up;
    // clearing it here lets the arrays be freed later.
    if (flags.m_bLearnPending == 1)
        flags.m_bLearnPending = 0;
}

void FreeDenoiserArrays(CFFTMBFX& e)
{
    if (!e.m_pViewFlags || e.m_pViewFlags->m_bBuffersReady != 1 || e.m_pViewFlags->m_bLearnPending == 1)
        return;
    for (EngineArray& a : e.m_pNBQArrays->arrays)
        FreeArray(a);
    e.m_pViewFlags->m_bBuffersReady = 0;
}

void AllocStreamBuffers(CFFTMBFX& e)
{
    const int32_t type = e.m_pKind[1];
    if (type == kEngineFX) {
        StreamState& st = *e.m_pStream;
        const int32_t g = e.m_bMono == 1 ? 1 : 2;
        // The total covers all channels and is divided evenly among the rings. With a mixing
        // buffer of 1024 samples, stereo gives 22384 + 2048 + 2000 = 26432, or 13216 per ring;
        // mono gives 14216 in its single ring.
        st.outputRingLength = g * 11192 + g * GetAudioMixBufferSamples() + 2000;
        for (int c = 0; c < g; ++c)
            AllocArray(st.outputRings[static_cast<size_t>(c)], st.outputRingLength / g);
        AllocSpectrumCurves(e);
        AllocSpectrumArrays(e);
        AllocDenoiserArrays(e);
    } else if (type == kEngineAnalysis) {
        // This type gets no display curves, so m_nCurvesReady is not raised here.
        AllocSpectrumArrays(e);
        AllocDenoiserArrays(e);
    }
}

void ReleaseSpectrumArrays(CFFTMBFX& e)
{
    // A declipper engine has no spectrum block, and CFFTMBFX_Free calls this for every type.
    if (!e.m_pSpectrum)
        return;
    SpectrumState& s = *e.m_pSpectrum;
    FreeArray(s.analysisSpectrum);
    FreeArray(s.workingCurve);
    for (EngineArray& curve : s.displayCurves)
        FreeArray(curve);
    FreeArray(s.minSpektrum);
    s.m_nCurvesReady = 0;
}

void ReleaseStreamBuffers(CFFTMBFX& e)
{
    ReleaseSpectrumArrays(e);
    StreamState& st = *e.m_pStream;
    for (EngineArray& ring : st.outputRings)
        FreeArray(ring);
    if (!st.inUseByRenderer && e.wo2) {
        SegState& s = *e.wo2;
        // Moving the state from 2 to -2 makes a repeated release pass over the segment rings.
        if (st.allocState == 2) {
            FreeSegmentRings(s);
            st.allocState = -2;
            TracePrintf("Dealloc seglallocalt%ld\n", static_cast<long>(s.seglallocalt));
            TracePrintf("Dealloc seglalloc %ld\n", static_cast<long>(s.seglalloc));
            TracePrintf("Dealloc FFTSitzeold %ld\n", static_cast<long>(e.m_pSpectrum->analysisLength));
            TracePrintf("Dealloc FFTSitze %ld\n", static_cast<long>(FFTLength(e)));
            TracePrintf("Dealloc Nalt %ld\n", static_cast<long>(s.Nalt));
        }
        if (st.runMark == 1)
            st.runMark = -1;
    }
    e.m_pStatus->bPrepared = 0;
}

void FreeSegmentRings(SegState& s)
{
    for (int c = 0; c < kMaxStreamChannels; ++c) {
        FreeArray(s.inputRing[static_cast<size_t>(c)]);
        FreeArray(s.outputRing[static_cast<size_t>(c)]);
        FreeArray(s.fftBuffer[static_cast<size_t>(c)]);
    }
    FreeArray(s.normRing);
    FreeArray(s.analysisWindow);
    FreeArray(s.synthesisWindow);
}

void ResizePassState(PassState& state, int32_t N)
{
    // A state with length 0 only records N. After a first call with 2048, a call with 4096 gives
    // each of the five channels 4108 floats; a repeat with the same N keeps the arrays and their
    // contents but still clears the counters.
    if (state.fftLength > 0 && state.fftLength != N)
        for (EngineArray& a : state.channels) {
            // The old array must go first, because AllocArray would otherwise keep it at its old
            // size.
            FreeArray(a);
            AllocArray(a, N + 12);
        }
    state.fftLength = N;
    state.counters[0] = state.counters[1] = state.counters[2] = 0;
}

void ResetRunState(RunState& state)
{
    for (auto& history : state.history)
        for (float& v : history)
            v = 0;
    state.startMark = 1;
    state.counters[0] = state.counters[1] = 0;
    state.gain = 1.0f;
}

void SetStatusDefaults(CFFTMBFX& e)
{
    e.m_pStatus->bReinit = 1;
    e.m_pStatus->bPrepared = 0;
    e.m_pStatus->bRendering = 0;
}

void SetFFTDefaults(CFFTMBFX& e, int32_t fftLength)
{
    // The parameter and spectrum blocks are made together, so this one test covers both; a
    // declipper engine has neither.
    if (!e.m_pFFTParams)
        return;
    e.m_pFFTParams->m_nFFTLen = fftLength;
    // The same mode that QualityToWindowMode gives for quality 2 and for an unlisted quality.
    e.m_pFFTParams->m_nWindowMode = 3;
    e.m_pSpectrum->fftLength = fftLength;
    e.m_pSpectrum->lastGain = 1.0f;
}

void SetNoisePrintDefaults(CFFTMBFX& e)
{
    if (!e.m_pViewFlags)
        return;
    e.m_pViewFlags->m_bLearnPending = 1;
    e.m_pViewFlags->m_bBuffersReady = 0;
}

void SetStreamDefaults(CFFTMBFX& e)
{
    // Every engine type has a stream block, so no test is needed here.
    StreamState& st = *e.m_pStream;
    st.position = 0;
    st.outputMode = 1;
    st.initState = 1;
    st.runModes[0] = 2;
    st.runModes[1] = 1;
}

void SetSpectrumViewDefaults(FFTParams& p)
{
    // The FFT length and m_fLevelDb are not touched, so a caller sets m_nFFTLen itself.
    p.m_nWindowMode = 3;
    p.m_nAnaWindow = 1;
    p.m_nAnaMode = 0;
    p.m_nDrawmode = 1;
    p.m_nFreqLinLog = 1;
    p.m_nDbLinLog = 2;
    p.m_fScrollX = 1.0f;
    p.m_fScrollY = 50.0f;
    p.m_fGainZoom = 0;
    p.m_nZoomX = 0;
    p.m_nZoomY = 50;
    p.m_nShowNotes = 1;
    p.m_nFloorDb = -120;
    p.m_nViewCurve = 3;
    p.m_nGainMaxDb = 6;
    p.m_nGainMinDb = -152;
    p.m_nShowKind = 3;
    p.m_nGrid = 2;
    p.m_nViewLayers = 2;
    p.m_nFilterType = 1;
    p.m_nFilterVariant = 2;
}
