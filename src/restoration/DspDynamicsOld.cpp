/*
 * Drives one engine in either of two roles, fixed by the constructor: a declipper that repairs
 * audio buffer by buffer, or a short analysis that learns a noise print for a denoiser effect. On
 * the declip path each buffer is checked against the channel count, the mono state and the block
 * size of the buffers before it, and a difference raises a flag in the engine's status. That flag
 * makes the same call set up the blocks before it processes, and it is cleared once a block has
 * run. On the analysis path StartAnalysis and StopAnalysis bracket the arrays, guarded by the
 * prepared mark. The level search is static and needs no engine.
 */
#include "restoration/DspDynamicsOld.h"

#include "audio/SampleProcessing.h"
#include "audiofx/ObjectEffectRendering.h"
#include "audiofx/VirtualAudioEffect.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "listeners/ViewServices.h"
#include "model/Queries.h"
#include "restoration/DeclipBlock.h"
#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"
#include "restoration/NoisePrintLearning.h"

#include <algorithm>
#include <cmath>

namespace {

// The peak of an object's range on its source, 1.0 at full scale; 0 when
// it cannot be measured.
float ObjectPeak(PlayListEntry* object)
{
    // A null object is allowed, so the result of a failed search can be passed straight in.
    if (!object)
        return 0;
    float left = 0, right = 0, peak = 0;
    // The stereo measurement comes first and yields the louder side; the plain peak search runs
    // when it reports failure.
    if (GetRangeStereoPeaks(object->ple_SI, object->ple_StartSample, object->ple_EndSample, &left, &right, true))
        peak = std::max(left, right);
    else
        peak = GetRangePeakLevel(object->ple_SI, object->ple_StartSample, object->ple_EndSample, PEAK_LEFT | PEAK_RIGHT,
                                 true);
    // The comparison also turns a negative or NaN peak into 0, which callers read as not
    // measurable.
    return peak > 0 ? peak : 0;
}

// Raises a meter to the value when it is lower.
void RaiseMeter(CAudioEffect& effect, int32_t id, float value)
{
    // Holds a maximum: nothing here lowers the value again, so a reset has to come from elsewhere.
    if (effect.GetParameterValueById(id) < value)
        effect.SetParameterValueById(id, value, false);
}

} // namespace

CDspDynamicsOld::CDspDynamicsOld() : m_pEngine(CFFTMBFX_Create(kEngineDeclip, 1, 0, 2048)) {}

CDspDynamicsOld::CDspDynamicsOld(CAudioEffect* denoiserEffect) : m_pEngine(CFFTMBFX_Create(kEngineAnalysis, 1, 0, 2048))
{
    m_pEngine->m_pDenoiserEffect = denoiserEffect;
    m_pEngine->m_pDehisserEffect = nullptr;
}

// StopAnalysis works on the engine's structures, so it has to run before the engine is freed. On
// an engine that was not prepared it returns at once.
CDspDynamicsOld::~CDspDynamicsOld()
{
    StopAnalysis();
    CFFTMBFX_Free(m_pEngine);
}

void CDspDynamicsOld::StartAnalysis()
{
    CFFTMBFX& e = *m_pEngine;
    // A second call without StopAnalysis between would allocate the arrays again, so the prepared
    // mark ends it here.
    if (e.m_pStatus->bPrepared)
        return;
    e.m_pSpectrum->fftLength = e.m_pFFTParams->m_nFFTLen;
    e.m_pSpectrum->keepMark = 1;
    AllocDenoiserArrays(e);
    AllocStreamBuffers(e);
    e.m_pStatus->bPrepared = 1;
}

void CDspDynamicsOld::StopAnalysis()
{
    CFFTMBFX& e = *m_pEngine;
    if (!e.m_pStatus->bPrepared)
        return;
    e.m_pSpectrum->keepMark = 0;
    FreeDenoiserArrays(e);
    ReleaseStreamBuffers(e);
    e.m_pStatus->bPrepared = 0;
}

void CDspDynamicsOld::AnalyseSample(ProjektInfo* project, int32_t kind, int32_t fftLength)
{
    CFFTMBFX& e = *m_pEngine;
    if (!project || !e.m_pAnaParams)
        return;
    // Refused before any field is written, so the engine keeps its former length.
    if (fftLength < 2 || fftLength / 2 > kMaxEngineFFTLength / 2) {
        TracePrintf("DYNAMICS(OLD: ERROR FFT length %d exceeds the engine's tables\n", fftLength);
        return;
    }
    // The FFT settings, the analysis settings and the spectrum each hold a length of their own;
    // they are set together so that learning sees one value.
    e.m_pFFTParams->m_nFFTLen = e.m_pAnaParams->m_nFFTLen = fftLength;
    e.m_pSpectrum->fftLength = e.m_pSpectrum->analysisLength = fftLength;
    SetSpectrumViewDefaults(*e.m_pAnaParams);
    // Interactive just for the length of the learning call; cleared again below.
    e.m_pPanelState->m_bInteractive = 1;
    // The analysis length counts in the project's rate, not its first sample's.
    *e.m_pFilterView = SpectrumViewMap{project->pi_Periods};
    LearnNoisePrint(e, project, project, kind == 3 ? 20.0 : 2.0, kind);
    e.m_pPanelState->m_bInteractive = 0;
}

void CDspDynamicsOld::SetDeclipEffect(CAudioEffect* effect)
{
    m_pEngine->m_pDeclipEffect = effect;
    // Null for an effect of another class. PrepareDeclipBuffers reads this pointer to choose the
    // look-ahead, so it must change together with the effect.
    m_pEngine->m_pDeclipper = dynamic_cast<CAEDeclipper*>(effect);
    m_pEngine->m_pParamSet->SetOwnerEffect(effect);
}

// Sets a mark and nothing more; the work happens in the next ProcessDeclip that has audio.
void CDspDynamicsOld::RequestReinit() { m_pEngine->m_pStatus->bReinitDeclip = 1; }

void CDspDynamicsOld::ReleaseDeclipBuffers()
{
    // No channel buffers are needed to release blocks, hence the null. The global qualifier on the
    // call below picks the free function; without it the method would call itself.
    DeclipContext context = DeclipContextOf(*m_pEngine, nullptr);
    ::ReleaseDeclipBuffers(context);
}

bool CDspDynamicsOld::PrepareDeclipBuffers(int32_t frames)
{
    DeclipContext context = DeclipContextOf(*m_pEngine, nullptr);
    // The declipper effect looks 600 frames ahead, other users 4000.
    if (::PrepareDeclipBuffers(context, frames, m_pEngine->m_pDeclipper ? 600 : 4000))
        return true;
    TracePrintf("DYNAMICS(OLD: ERROR the declipper's buffers for %d frames cannot be made\n", frames);
    return false;
}

int CDspDynamicsOld::ProcessDeclip(void* buffer, int32_t bytes, CAudioEffect* effect, uint32_t flags,
                                   void* const* channelList)
{
    CFFTMBFX& e = *m_pEngine;
    void* buffers[kMaxStreamChannels] = {buffer};
    // With a channel list the count becomes the number of its non-null entries. 32 entries are
    // read, so a shorter list must be padded with nulls.
    int32_t count = buffer ? 1 : 0;
    if (channelList)
        count = static_cast<int32_t>(std::count_if(channelList, channelList + 32, [](void* p) { return p; }));
    if (effect) {
        effect->ApplyPendingChanges();
        // Registering again is skipped for the same effect, which spares the cast on every buffer.
        if (effect != e.m_pDeclipEffect)
            SetDeclipEffect(effect);
    }
    const uint32_t mono = (flags & 2) ? 0 : 1;
    // Blocks made for another channel layout do not fit, so they are released before the new
    // layout is stored.
    if (count != e.m_nChannels || mono != e.m_bMono) {
        ReleaseDeclipBuffers();
        e.m_nChannels = count;
        e.m_bMono = mono;
        RequestReinit();
    }
    const bool isFloat = flags & 1;
    // Bytes to frames: 4096 bytes of interleaved float stereo (flags 3) give 4096 / 2 / 4 = 512
    // frames, while 4096 bytes of 16-bit mono (flags 0) give 2048.
    const int32_t frames = bytes / (mono ? 1 : 2) / (isFloat ? 4 : 2);
    StreamState& st = *e.m_pStream;
    // An empty buffer or a failed binding counts as done. A pending set-up request stays raised
    // for the next buffer.
    if (frames <= 0 || !BindChannelBuffers(e, st.floatChannels.data(), st.shortChannels.data(), count, isFloat, buffer,
                                           channelList, nullptr))
        return 1;
    // Takes the pointers from the table that matches the sample format, which the binding above
    // has just filled.
    for (int ch = 0; ch < count; ++ch)
        buffers[ch] = isFloat ? static_cast<void*>(st.floatChannels[ch]) : static_cast<void*>(st.shortChannels[ch]);
    // A buffer longer than the blocks were made for sets them up afresh.
    DeclipContext context = DeclipContextOf(e, buffers);
    if (!DeclipBuffersHold(context, frames))
        RequestReinit();
    const bool reset = e.m_pStatus->bReinitDeclip != 0;
    // On failure the flag stays set, so the next buffer tries the set-up again.
    if (reset && !PrepareDeclipBuffers(frames))
        return -2;
    ProcessDeclipBlock(context, isFloat, reset, frames);
    e.m_pStatus->bReinitDeclip = 0;

    const DeclipLevelRecord& level = *e.m_pLevelRecord;
    if (effect && level.levels.enabled) {
        // The two volume meters follow the current block, while their maxima and the clipping
        // meter are only raised.
        effect->SetParameterValueById(DECLIP_VOL_IN, level.input, false);
        RaiseMeter(*effect, DECLIP_VOL_IN_MAX, level.input);
        effect->SetParameterValueById(DECLIP_VOL_OUT, level.levels.overall, false);
        RaiseMeter(*effect, DECLIP_VOL_OUT_MAX, level.levels.overall);
        RaiseMeter(*effect, DECLIP_CLIPPING, level.clipping);
    }
    return 1;
}

float CDspDynamicsOld::FindClippingLevel(CAudioEffect* effect)
{
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    if (!project)
        return kNoClippingLevel;
    // Three searches in falling order of precision: the object that carries the effect, the object
    // under the play cursor on the current track, then the track's first object.
    PlayListEntry* object = FindObjectWithEffect(effect, project, nullptr);
    SampleInfo* track = GetViewServices().GetCurrentTrack(project);
    if (!object && track)
        object = FindObjectAtTimeOnTrack(project, GetViewServices().GetPlayCursorPos(project),
                                         GetProjektTrackIndex(project, track));
    if (!object && track)
        object = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
    const float peak = ObjectPeak(object);
    // The level sits 0.1 dB under the peak, so the loudest samples lie above it: a peak of 1.0
    // gives -0.1 dB, 0.5 gives about -6.1 dB. The test for a positive peak also keeps log10 away
    // from 0.
    return peak > 0 ? static_cast<float>(20 * std::log10(peak) - 0.1) : kNoClippingLevel;
}
