/*
 * Learns the noise curves of a wave project and tracks whether they still match the current
 * settings. A full run first makes the profile passes over the source's marked range, then
 * analyses the opening stretch of the signal. The signal's channel layout chooses how both stages
 * walk the samples, while the profile passes read their audio from the source. The stages share
 * the engine's panel and print blocks, so the dirty flag has to be refreshed before the first pass
 * reads it.
 */
#include "restoration/NoisePrintLearning.h"

#include "core/Logger.h"
#include "model/records/ModelRecords.h"
#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"
#include "restoration/NoiseAnalysis.h"

#include <algorithm>

namespace {

int32_t HalfLength(const CFFTMBFX& e) { return e.m_pFFTParams->m_nFFTLen / 2; }

// How a wave project keeps its channels.
enum class SampleLayout { None, Mono, SplitMono, Interleaved };

// Leaves *first null for an empty list, which callers test before using the sample. Only the first
// entry's channel count is looked at: 2 means interleaved, and with any other count a second list
// entry makes it split mono.
SampleLayout LayoutOf(ProjektInfo* project, SampleInfo** first)
{
    *first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    if (!*first)
        return SampleLayout::None;
    if ((*first)->si_Channels == 2)
        return SampleLayout::Interleaved;
    return NextEntry(*first) ? SampleLayout::SplitMono : SampleLayout::Mono;
}

void TraceProjects(ProjektInfo* source, ProjektInfo* signal)
{
    TracePrintf("orginal %s\n", source->pi_FileName);
    TracePrintf("signal %s\n", signal->pi_FileName);
}

} // namespace

// With 0.5 seconds at 44100 the product is 44100, so a signal of 30000 samples yields 30000 and
// one of 100000 yields 44100. The 64-bit intermediate lets a long duration exceed the int32_t
// range before the minimum brings it down.
int32_t NoisePrintAnalysisLength(double seconds, int32_t sampleRate, int32_t size)
{
    const auto wanted = static_cast<int64_t>(seconds * sampleRate * 2);
    return static_cast<int32_t>(std::min<int64_t>(wanted, size));
}

void LearnNoisePrint(CFFTMBFX& e, ProjektInfo* source, ProjektInfo* signal, double seconds, int32_t)
{
    if (!source || !signal)
        return;
    TraceProjects(source, signal);
    const int32_t length = NoisePrintAnalysisLength(seconds, e.m_pFilterView->m_nSampleRate, signal->pi_Size);
    AllocStreamBuffers(e);
    LearnNoisePrintChannels(e, source, signal);
    SampleInfo* first = nullptr;
    const SampleLayout layout = LayoutOf(signal, &first);
    // Checked only after the channel passes, which make their own test of the same flag.
    if (e.m_pViewFlags->m_bBuffersReady != 1 || layout == SampleLayout::None)
        return;
    PanelState& panel = *e.m_pPanelState;
    NoiseRange range{first, 0, length};
    switch (layout) {
    case SampleLayout::Mono: AnalyseNoiseSample(e, range); break;
    case SampleLayout::SplitMono:
        // The flag is up for the first channel and down before the second, so the two analyses run
        // under different settings; keep this order.
        panel.m_bAccumulate = 1;
        if (AnalyseNoiseSample(e, range)) {
            panel.m_bAccumulate = 0;
            range.sample = NextEntry(first);
            AnalyseNoiseSample(e, range);
        }
        break;
    case SampleLayout::Interleaved: {
        panel.m_bAccumulate = 1;
        // Both channels share one buffer: stride 2 with offset 1 visits values 1, 3, 5 and so on,
        // the second channel.
        range.stride = 2;
        const int firstResult = AnalyseNoiseSample(e, range);
        panel.m_bAccumulate = 0;
        range.offset = 1;
        if (firstResult)
            AnalyseNoiseSample(e, range);
        break;
    }
    case SampleLayout::None: break;
    }
}

// Both projects must be non-null, since they are dereferenced without a test. The full run checks
// them before calling.
void LearnNoisePrintChannels(CFFTMBFX& e, ProjektInfo* source, ProjektInfo* signal)
{
    TraceProjects(source, signal);
    const RangeInfoRecord& marked = source->RangeInfo;
    UpdateNoisePrintDirty(e);
    SampleInfo* first = nullptr;
    SampleInfo* signalFirst = nullptr;
    LayoutOf(source, &first);
    const SampleLayout layout = LayoutOf(signal, &signalFirst);
    if (e.m_pViewFlags->m_bBuffersReady != 1 || !first)
        return;
    CDspParameterSet& set = *e.m_pParamSet;
    // Start and length, not start and end: marks at 1000 and 5000 give 1000 and 4000.
    NoiseRange range{first, marked.ri_Left, marked.ri_Right - marked.ri_Left};
    switch (layout) {
    case SampleLayout::Mono:
        RunNoisePrintPass(e, range, e.m_pNoisePrint->m_afReference);
        CopyNoisePrintToChannels(e);
        break;
    case SampleLayout::SplitMono:
        // The layout describes the signal, so the source may still lack a second sample; the
        // reference curve is then left unaveraged.
        if (!RunNoisePrintPass(e, range, set.GetDenoiserBuffer("NBQKanal1")) || !NextEntry(first))
            return;
        range.sample = NextEntry(first);
        RunNoisePrintPass(e, range, set.GetDenoiserBuffer("NBQKanal2"));
        AverageNoisePrintChannels(e);
        break;
    case SampleLayout::Interleaved:
        range.stride = 2;
        if (RunNoisePrintPass(e, range, set.GetDenoiserBuffer("NBQKanal1"))) {
            range.offset = 1;
            RunNoisePrintPass(e, range, set.GetDenoiserBuffer("NBQKanal2"));
        }
        AverageNoisePrintChannels(e);
        break;
    case SampleLayout::None: break;
    }
}

int RunNoisePrintPass(CFFTMBFX& e, const NoiseRange& range, float* target)
{
    NoisePrintBlock& print = *e.m_pNoisePrint;
    if (!target)
        return 0;
    // A print that is not dirty keeps the curve already in target and still counts as success. The
    // pass itself does not lower the flag, so recording the settings after channel one does not
    // make channel two skip its build.
    if (print.m_bDirty == 1) {
        ClearHalfSpectrum(e, target);
        if (!BuildNoiseProfile(e, range, target))
            return 0;
    }
    // Recorded only now: a failed build must stay dirty, to be built again.
    const FFTParams& p = *e.m_pAnaParams;
    print.m_nLearnFFTLen = p.m_nFFTLen;
    print.m_nLearnWindow = print.m_nLearnWindow2 = static_cast<int16_t>(p.m_nWindowMode);
    print.m_nLearnedSample = print.m_nSelectedSample;
    return 1;
}

// The reference becomes the mean of both curves, bin by bin: 0.2 and 0.4 give 0.3. If either
// buffer is missing it stays as it was.
void AverageNoisePrintChannels(CFFTMBFX& e)
{
    const float* first = e.m_pParamSet->GetDenoiserBufferById(11, 0);
    const float* second = e.m_pParamSet->GetDenoiserBufferById(12, 0);
    if (!first || !second)
        return;
    for (int32_t i = 0; i < HalfLength(e); ++i)
        e.m_pNoisePrint->m_afReference[i] = 0.5f * (first[i] + second[i]);
}

void CopyNoisePrintToChannels(CFFTMBFX& e)
{
    for (const char* key : {"NBQKanal1", "NBQKanal2"})
        if (float* print = e.m_pParamSet->GetDenoiserBuffer(key))
            std::copy_n(e.m_pNoisePrint->m_afReference, HalfLength(e), print);
}

void ClearHalfSpectrum(const CFFTMBFX& e, float* curve)
{
    if (curve && e.m_pFFTParams->m_nFFTLen >= 2)
        std::fill_n(curve, HalfLength(e), 0.0f);
}

// One difference in window mode, FFT length or selected sample is enough to mark the print dirty.
// The comparison uses the analysis parameters, the same ones a successful pass records.
void UpdateNoisePrintDirty(CFFTMBFX& e)
{
    NoisePrintBlock& print = *e.m_pNoisePrint;
    const FFTParams& p = *e.m_pAnaParams;
    const bool same = static_cast<int32_t>(p.m_nWindowMode) == print.m_nLearnWindow &&
                      static_cast<int32_t>(p.m_nWindowMode) == print.m_nLearnWindow2 &&
                      p.m_nFFTLen == print.m_nLearnFFTLen && print.m_nLearnedSample == print.m_nSelectedSample;
    print.m_bDirty = same ? 0 : 1;
}

void CopyPrintBuffer(CFFTMBFX& e, int32_t from, int32_t to)
{
    const int32_t half = e.m_pFFTParams->m_nFFTLen / 2;
    const float* source = e.m_pParamSet->GetDenoiserBufferById(from, half);
    float* target = e.m_pParamSet->GetDenoiserBufferById(to, half);
    if (source && target)
        std::copy_n(source, half, target);
}
