/*
 * Builds and tears down the engine record, and holds the small rules around it: quality to window
 * mode, the delays of a mode, the binding of channel buffers, and rate tags in file names. The
 * engine type decides which blocks CFFTMBFX_Create makes; the others stay null, which the set-up
 * and release code tests for. CFFTMBFX_Free releases the arrays before the blocks that hold them.
 * Quality settings, window modes and latency all go through one table, so a change there reaches
 * each of them.
 */
#include "restoration/FFTEngine.h"

#include "core/Logger.h"
#include "restoration/DeclipBlock.h"
#include "restoration/DenoiserPanel.h"
#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"

#include <algorithm>
#include <filesystem>

int32_t GetFXFFTLength(int32_t) { return 2048; }

namespace {

template <typename Block>
void Make(Block*& block)
{
    block = new Block{};
}

template <typename Block>
void Drop(Block*& block)
{
    // Deleting null does nothing, so blocks the engine type never made can be dropped as well.
    delete block;
    block = nullptr;
}

// EngineArray has no destructor, so deleting the state alone would lose its arrays; they are freed
// here first.
void FreePassState(PassState* state)
{
    if (state)
        for (EngineArray& a : state->channels)
            FreeArray(a);
}

} // namespace

CFFTMBFX* CFFTMBFX_Create(int32_t engineType, int32_t channels, uint32_t mono, int32_t defaultFFTLength)
{
    // Tested before anything is allocated, so a refusal leaves nothing to release. 4096 passes;
    // 8192 and 1 do not.
    if (defaultFFTLength / 2 > kMaxEngineFFTLength / 2 || defaultFFTLength < 2) {
        TracePrintf("CFFTMBFX_Create: ERROR FFT length %d exceeds the engine's tables\n", defaultFFTLength);
        return nullptr;
    }
    auto* e = new CFFTMBFX{};
    e->m_nChannels = channels;
    e->m_bMono = mono;
    // Index 1 holds the engine type; the allocation functions choose by it.
    e->m_pKind[1] = engineType;
    Make(e->m_pStream);
    if (engineType == kEngineFX || engineType == kEngineAnalysis) {
        Make(e->m_pFFTParams);
        Make(e->m_pSpectrum);
        Make(e->m_pFilterView);
        Make(e->m_pViewLayout);
        Make(e->wo2);
        Make(e->m_pFFTFilterParams);
        Make(e->m_pAnaParams);
        Make(e->m_pDenoiserParams);
        Make(e->m_pDehisserParams);
        Make(e->m_pNoisePrint);
        Make(e->m_pCallInfo);
        Make(e->m_pNBQArrays);
        Make(e->m_pNBQState1);
        Make(e->m_pNBQState2);
        Make(e->m_pViewFlags);
        Make(e->m_pRunState);
        Make(e->m_pPanelState);
    }
    if (engineType == kEngineDeclip)
        MakeDeclipBlocks(*e);
    Make(e->m_pStatus);
    Make(e->m_pSpectrumRange);
    e->m_pScratch = new uint8_t[64]{};
    e->m_pParamSet = new CDspParameterSet(e);
    e->m_pDenoiserDlg = new CDSP1;
    e->m_pDenoiserDlg->m_pEngine = e;
    // The defaults write into the blocks, so they come after all of them are made. The status and
    // stream defaults do not test for null.
    SetStatusDefaults(*e);
    SetFFTDefaults(*e, defaultFFTLength);
    SetNoisePrintDefaults(*e);
    SetStreamDefaults(*e);
    e->m_pStatus->startFlags[0] = e->m_pStatus->startFlags[1] = 1;
    return e;
}

// The effects the record points to are not deleted here; only its own blocks, panel and parameter
// set go.
void CFFTMBFX_Free(CFFTMBFX* e)
{
    if (!e)
        return;
    // From here to the pass states the arrays are given back while their blocks still exist, as
    // the blocks hold the only pointers and byte counts.
    if (e->wo2)
        FreeSegmentRings(*e->wo2);
    ReleaseSpectrumArrays(*e);
    if (e->m_pStream)
        for (EngineArray& ring : e->m_pStream->outputRings)
            FreeArray(ring);
    if (e->m_pNBQArrays)
        for (EngineArray& a : e->m_pNBQArrays->arrays)
            FreeArray(a);
    FreePassState(e->m_pNBQState1);
    FreePassState(e->m_pNBQState2);
    FreeDeclipBlocks(*e);
    Drop(e->m_pDenoiserDlg);
    delete e->m_pParamSet;
    delete[] e->m_pScratch;
    Drop(e->m_pStream);
    Drop(e->m_pFFTParams);
    Drop(e->m_pSpectrum);
    Drop(e->m_pFilterView);
    Drop(e->m_pViewLayout);
    Drop(e->wo2);
    Drop(e->m_pFFTFilterParams);
    Drop(e->m_pAnaParams);
    Drop(e->m_pDenoiserParams);
    Drop(e->m_pDehisserParams);
    Drop(e->m_pNoisePrint);
    Drop(e->m_pCallInfo);
    Drop(e->m_pNBQArrays);
    Drop(e->m_pNBQState1);
    Drop(e->m_pNBQState2);
    Drop(e->m_pViewFlags);
    Drop(e->m_pRunState);
    Drop(e->m_pPanelState);
    Drop(e->m_pStatus);
    Drop(e->m_pSpectrumRange);
    delete e;
}

namespace {

// Quality settings and their window modes; other qualities keep the mode.
constexpr std::pair<int32_t, uint32_t> kQualityModes[] = {{1, 8}, {2, 3}, {3, 7}, {4, 4}, {6, 6}, {8, 9}, {11, 11}};

} // namespace

bool SetQuality(CFFTMBFX& engine, int32_t quality)
{
    for (const auto& [q, mode] : kQualityModes)
        if (q == quality) {
            // True only for a real change: with mode 3 set, quality 1 switches to 8 and returns
            // true, and a second call returns false. An unlisted quality also returns false.
            const bool changed = engine.m_pFFTParams->m_nWindowMode != mode;
            engine.m_pFFTParams->m_nWindowMode = mode;
            return changed;
        }
    return false;
}

uint32_t QualityToWindowMode(int32_t quality)
{
    for (const auto& [q, mode] : kQualityModes)
        if (q == quality)
            return mode;
    // Unlike SetQuality, which keeps the current mode, an unlisted quality gets mode 3 here.
    return 3;
}

// For N = 2048 the pre-roll is 4096 in mode 3, 4092 in modes 4, 6, 9 and 11, 16384 in mode 7 and
// 8192 in mode 8. For another mode, delays is left untouched.
bool WindowModeDelays(uint32_t mode, int32_t N, WindowDelays* delays)
{
    const int32_t h = N / 2;
    switch (mode) {
    case 3: *delays = {2000, 4 * h}; return true;
    case 4:
    case 6:
    case 9:
    case 11: *delays = {2000, 4 * h - 4}; return true;
    case 7: *delays = {3000, 16 * h}; return true;
    case 8: *delays = {3000, 8 * h}; return true;
    default: return false;
    }
}

int32_t GetLatency(int32_t quality, int32_t N)
{
    WindowDelays d;
    // The result needs no test, because each mode in the quality table, and the fallback 3, has
    // delays. Quality 2 at N = 2048 gives 2000 + 4096 + 2048 = 8144. A mode added to the table
    // needs a case in WindowModeDelays too.
    WindowModeDelays(QualityToWindowMode(quality), N, &d);
    return d.delay + d.preRoll + N;
}

bool BindChannelBuffers(const CFFTMBFX& engine, float** floatTable, int16_t** shortTable, int32_t channels,
                        bool floatSamples, void* single, void* const* channelList, void* const* pointers)
{
    if (!floatTable || !shortTable || channels != engine.m_nChannels)
        return false;
    bool all = true;
    for (int32_t i = 0; i < channels; ++i) {
        // The first source present serves all channels: a null entry in it is not filled from the
        // next one. The single buffer serves channel 0 only, so stereo bound from it returns false
        // with channel 1 null.
        void* buffer = pointers ? pointers[i] : channelList ? channelList[i] : i == 0 ? single : nullptr;
        // A pointer array carries float buffers only: 16-bit channels bind
        // none from it.
        if (floatSamples)
            floatTable[i] = static_cast<float*>(buffer);
        else if (pointers)
            buffer = shortTable[i] = nullptr;
        else
            shortTable[i] = static_cast<int16_t*>(buffer);
        // The loop goes on after a missing buffer, so the chosen table is written for all channels
        // even when the result is false.
        all = all && buffer;
    }
    return all;
}

void LoadFFTParams(CFFTMBFX& engine, FFTParams& p)
{
    if (!engine.m_pStatus->bFilterMode)
        return;
    CDspParameterSet& set = *engine.m_pParamSet;
    p.m_fLevelDb = set.GetFilterParamById(7);
    p.m_fScrollX = set.GetFilterParamById(16);
    p.m_fScrollY = set.GetFilterParamById(17);
    // The cast drops the fraction, so 1.9 becomes 1.
    p.m_nZoomX = static_cast<int16_t>(set.GetFilterParamById(19));
    p.m_nDrawmode = static_cast<int16_t>(set.GetFilterParamById(20));
    p.m_nShowNotes = static_cast<int16_t>(set.GetFilterParamById(21));
    p.m_nFreqLinLog = static_cast<int16_t>(set.GetFilterParamById(22));
    p.m_nDbLinLog = static_cast<int16_t>(set.GetFilterParamById(23));
}

bool StripRateTag(std::string& path, bool testOnly)
{
    std::filesystem::path p(path);
    std::string base = p.stem().string();
    // Only the base name is searched, for the last "kHz" in exactly this case; a tag in a folder
    // name does not count.
    const size_t khz = base.rfind("kHz");
    if (khz == std::string::npos)
        return false;
    const size_t hash = base.rfind('#', khz);
    // One to three characters must stand between '#' and "kHz"; they need not be digits. In
    // "take#44kHz" the distance is 7 - 4 = 3, which passes; "#1234kHz" has 5 and is refused.
    if (hash == std::string::npos || khz - hash < 2 || khz - hash > 4)
        return false;
    if (testOnly)
        return true;
    // Cuts from '#' to the end of the base name, including text after the tag: "take#44kHz_b.wav"
    // becomes "take.wav".
    base.resize(hash);
    p.replace_filename(base + p.extension().string());
    path = p.string();
    return true;
}
