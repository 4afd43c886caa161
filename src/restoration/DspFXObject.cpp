/*
 * Feeds audio buffers through one engine for a compound effect and its denoiser, dehisser and
 * filter members. AttachCompound registers these effects and copies their first settings;
 * ProcessBuffer then handles each buffer. When the format changes or a set-up is requested,
 * ProcessBuffer stops, prepares and starts the stream in that order, runs the window's delay
 * through the engine, and only then binds the real audio. The prepared, rendering and stop-request
 * marks in the engine's status decide whether buffers are made, kept or freed.
 */
#include "restoration/DspFXObject.h"

#include "audiofx/VirtualAudioEffect.h"
#include "restoration/DenoiserPanel.h"
#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"
#include "restoration/SegmentEngine.h"
#include "restoration/SpectrumView.h"

#include <cstring>

namespace {

// Each kind has one type in each of three families, and the members lie just below their compound:
// 200, 201 and 202 belong to 203. AttachCompound relies on the same spacing. An unknown kind name
// matches nothing.
bool IsKindOf(const char* kindName, int32_t type)
{
    auto among = [type](std::initializer_list<int32_t> kinds) {
        for (int32_t k : kinds)
            if (k == type)
                return true;
        return false;
    };
    if (std::strcmp(kindName, "Compound") == 0)
        return among({203, 353, 363});
    if (std::strcmp(kindName, "Dehisser") == 0)
        return among({201, 351, 361});
    if (std::strcmp(kindName, "Denoiser") == 0)
        return among({200, 350, 360});
    if (std::strcmp(kindName, "FFTFilter") == 0)
        return among({202, 352, 362});
    return false;
}

} // namespace

CDspFXObject::CDspFXObject(int32_t fftLength) : m_pEngine(CFFTMBFX_Create(kEngineFX, 1, 0, fftLength)) {}

CDspFXObject::~CDspFXObject()
{
    StopStream();
    CFFTMBFX_Free(m_pEngine);
}

void CDspFXObject::RegisterEffect(const char* kindName, CAudioEffect* effect)
{
    // A null effect changes nothing, so a missing member, or a missing owner in AttachCompound,
    // leaves the earlier registration in place.
    if (!effect || !m_pEngine)
        return;
    CFFTMBFX& e = *m_pEngine;
    const int32_t type = effect->GetEffectType();
    if (std::strcmp(kindName, "Compound") == 0) {
        // The chain pointer is filled here just while it is empty; ProcessBuffer replaces it with
        // the chain of each call.
        if (!e.m_pCompoundChain && IsKindOf(kindName, type))
            e.m_pCompoundChain = static_cast<CCompoundDenoisDehiss*>(effect);
        e.m_pCompoundEffect = effect;
    } else if (std::strcmp(kindName, "Dehisser") == 0 || std::strcmp(kindName, "Denoiser") == 0 ||
               std::strcmp(kindName, "FFTFilter") == 0) {
        if (IsKindOf(kindName, type)) {
            // The letters are enough to tell the three names apart: 'F' is the filter, and the
            // third letter is 'h' in "Dehisser" but 'n' in "Denoiser".
            CAudioEffect*& slot = kindName[0] == 'F'   ? e.m_pFFTFilterEffect
                                  : kindName[2] == 'h' ? e.m_pDehisserEffect
                                                       : e.m_pDenoiserEffect;
            slot = effect;
        }
        // Members return before the owner is set. "Compound" and names not handled above, such as
        // "ACCESS", go on and make the effect the parameter set's owner.
        return;
    }
    e.m_pParamSet->SetOwnerEffect(effect);
}

void CDspFXObject::ResetDenoiserPasses()
{
    if (!m_pEngine)
        return;
    // The next ProcessBuffer sees this mark and sets the stream up again; the pass states are
    // resized at once to the current FFT length.
    m_pEngine->m_pStatus->bReinit = 1;
    ResizePassState(*m_pEngine->m_pNBQState1, m_pEngine->m_pFFTParams->m_nFFTLen);
    ResizePassState(*m_pEngine->m_pNBQState2, m_pEngine->m_pFFTParams->m_nFFTLen);
}

void CDspFXObject::StopStream()
{
    if (!m_pEngine)
        return;
    CFFTMBFX& e = *m_pEngine;
    EngineStatus& status = *e.m_pStatus;
    // While the dialog is busy or a rendering runs, the buffers stay, unless a stop was requested.
    if ((status.dialogBusy || status.bRendering) && !status.stopRequest)
        return;
    FreeDenoiserArrays(e);
    if (status.bPrepared) {
        e.m_pSpectrum->keepMark = 0;
        ReleaseStreamBuffers(e);
        status.bPrepared = 0;
    }
    // A stop request counts for one stop and is used up here.
    status.stopRequest = 0;
}

void CDspFXObject::PrepareStream(int32_t fftLength)
{
    CFFTMBFX& e = *m_pEngine;
    StreamState& st = *e.m_pStream;
    // A raised keep mark carries the lengths, position and channel pointers over one call; it is
    // cleared at the end, so the next call resets them.
    if (!st.keepMark) {
        e.m_pFFTParams->m_nFFTLen = fftLength;
        e.m_pSpectrum->fftLength = fftLength;
        e.m_pAnaParams->m_nFFTLen = fftLength;
        st.initState = 1;
        st.outputMode = 1;
        st.position = 0;
        e.m_pSpectrum->processedSegments = 0;
        st.floatChannels = {};
        st.shortChannels = {};
        CallInfo& c = *e.m_pCallInfo;
        c.m_nDenoiseCtrl1 = 1;
        c.m_nDenoiseCtrl2 = 10;
        c.m_nSmoothWidth = 1;
        c.m_nThresholdDb = -65;
    }
    // The marks are cleared only when no stream is prepared and no rendering runs.
    if (!e.m_pStatus->bPrepared && !e.m_pStatus->bRendering)
        e.m_pSpectrum->allocationMarks = 0;
    st.active = 1;
    st.keepMark = 0;
}

void CDspFXObject::StartStream()
{
    CFFTMBFX& e = *m_pEngine;
    StreamState& st = *e.m_pStream;
    st.outputMode = 1;
    // The output mode above is set even for a prepared stream. The rest must not run twice,
    // because it would allocate the stream buffers again.
    if (e.m_pStatus->bPrepared)
        return;
    // StartStream takes its length from the FFT settings, so those must be set before the call, as
    // PrepareStream and BeginRendering do.
    e.m_pSpectrum->fftLength = e.m_pFFTParams->m_nFFTLen;
    e.m_pSpectrum->analysisLength = e.m_pFFTParams->m_nFFTLen;
    st.position = 0;
    st.initState = 1;
    AllocStreamBuffers(e);
    e.m_pAnaParams->m_bProcessed = 1;
    e.m_pAnaParams->m_nFilterType = 1;
    CallInfo& c = *e.m_pCallInfo;
    c.further[0] = -100;
    c.further[1] = -100;
    c.further[2] = -110;
    e.m_pNoisePrint->m_nLearnFFTLen = -100;
    e.m_pNoisePrint->m_nLearnWindow = -100;
    e.m_pNoisePrint->m_bDirty = 1;
    e.m_pStatus->bPrepared = 1;
}

void CDspFXObject::ReleaseDialogSample()
{
    if (m_pEngine->m_pDenoiserDlg)
        m_pEngine->m_pDenoiserDlg->ReleaseTempNoiseSample();
}

int CDspFXObject::BeginRendering()
{
    CFFTMBFX& e = *m_pEngine;
    // From here on StopStream leaves the buffers alone until EndRendering, unless a stop is
    // requested.
    e.m_pStatus->bRendering = 1;
    e.m_pFFTParams->m_nFFTLen = 2048;
    e.m_pSpectrum->fftLength = 2048;
    StartStream();
    e.m_pStream->inUseByRenderer = 1;
    return 1;
}

int CDspFXObject::EndRendering()
{
    // Drops the marks but frees nothing: the stream stays prepared until StopStream.
    m_pEngine->m_pStatus->bRendering = 0;
    m_pEngine->m_pStream->inUseByRenderer = 0;
    return 1;
}

int CDspFXObject::RenderWithEffect(CAudioEffect* effect)
{
    RegisterEffect("ACCESS", effect);
    BeginRendering();
    EndRendering();
    return 2;
}

int CDspFXObject::RegisterAccess(CAudioEffect* effect)
{
    RegisterEffect("ACCESS", effect);
    return 2;
}

int CDspFXObject::ProcessBuffer(void* buffer, int32_t bytes, CCompoundDenoisDehiss* chain, uint32_t flags)
{
    if (!m_pEngine || !m_pEngine->m_pStatus)
        return -2;
    CFFTMBFX& e = *m_pEngine;
    const int32_t count = buffer ? 1 : 0;
    const uint32_t mono = (flags & 2) ? 0 : 1;
    const bool isFloat = flags & 1;
    e.wo2->endOfStream = 0;
    if (chain) {
        e.m_pCompoundChain = chain;
        // Pending settings are applied before the buffer is processed, so it already uses them.
        chain->ApplyPendingChanges();
    }
    if (count != e.m_nChannels || mono != e.m_bMono) {
        // The stream is stopped while the old format is still stored; the channel pointers are
        // cleared because they belong to an earlier buffer.
        StopStream();
        e.m_pStream->floatChannels = {};
        e.m_pStream->shortChannels = {};
        e.m_nChannels = count;
        e.m_bMono = mono;
        e.m_pStatus->bReinit = 1;
        m_bForceReprepare = true;
    }
    {
        std::lock_guard<std::mutex> barrier(m_engineLock);
    }
    const int32_t g = mono ? 1 : 2;
    WindowDelays delays;
    WindowModeDelays(e.m_pFFTParams->m_nWindowMode, e.m_pFFTParams->m_nFFTLen, &delays);
    // For example 8192 bytes of interleaved float stereo: g is 2, so 8192 / 2 / 4 = 1024 frames.
    const int32_t frames = bytes / g / (isFloat ? 4 : 2);
    StreamState& st = *e.m_pStream;
    st.floatSamples = isFloat ? 1 : 0;
    if (m_bForceReprepare || e.m_pStatus->bReinit) {
        // StopStream has to come first, since StartStream returns early while the stream is still
        // marked prepared.
        StopStream();
        PrepareStream(2048);
        StartStream();
        ResetRunState(*e.m_pRunState);
        st.floatChannels = {};
        st.shortChannels = {};
        // Runs the engine over the window's delay with no channel buffers bound, ahead of the
        // first real audio.
        st.bufferLength = g * delays.delay;
        ProcessSegments(e, delays.delay);
        e.m_pStatus->bReinit = 0;
        m_bForceReprepare = false;
    }
    // Must follow the set-up above, which clears the channel pointers. When nothing can be bound
    // the call still reports 1.
    if (!BindChannelBuffers(e, st.floatChannels.data(), st.shortChannels.data(), e.m_nChannels, isFloat, buffer,
                            nullptr, nullptr))
        return 1;
    // This length counts samples over both channels, 2048 for 1024 stereo frames, while
    // ProcessSegments takes frames.
    st.bufferLength = g * frames;
    e.wo2->transformMode = 0;
    ProcessSegments(e, frames);
    st.lastLength = frames;
    return 1;
}

void AttachCompound(CDspFXObject& fx, CCompoundDenoisDehiss* compound, int32_t quality)
{
    // The members' types follow from the compound's: for 353 they are 350, 351 and 352. A member
    // that is not found is passed on as null and ignored.
    CAudioEffect* denoiser = compound->FindFirstEff(compound->GetEffectType() - 3, AFX_FIND_NO_CREATE);
    CAudioEffect* dehisser = compound->FindFirstEff(compound->GetEffectType() - 2, AFX_FIND_NO_CREATE);
    CAudioEffect* filter = compound->FindFirstEff(compound->GetEffectType() - 1, AFX_FIND_NO_CREATE);
    fx.RegisterEffect("Compound", compound);
    fx.RegisterEffect("Dehisser", dehisser);
    fx.RegisterEffect("Denoiser", denoiser);
    fx.RegisterEffect("FFTFilter", filter);
    // One member per family becomes the owner: the dehisser of 203, the denoiser of 353, the
    // filter of 363. It is registered last because "Compound" has already made the compound the
    // owner; with no such member the compound keeps that place.
    CAudioEffect* access = nullptr;
    if (dehisser && dehisser->GetEffectType() == 201)
        access = dehisser;
    if (denoiser && denoiser->GetEffectType() == 350)
        access = denoiser;
    if (filter && filter->GetEffectType() == 362)
        access = filter;
    fx.RegisterEffect("ACCESS", access);
    CFFTMBFX& e = *fx.Engine();
    if (filter)
        e.m_pFFTParams->m_fLevelDb = filter->GetParameterValueById(7);
    // Parameter 0 comes from the denoiser in the 350 family and otherwise from the dehisser; with
    // neither, the engine keeps its own value.
    CAudioEffect* first = denoiser && denoiser->GetEffectType() == 350 ? denoiser : dehisser;
    if (first)
        e.m_pFFTParams->m_fParam0 = first->GetParameterValueById(0);
    SetQuality(e, quality);
}

void CDspFXObject::DrawEngineSpectrum(HDC dc, const RECT& view)
{
    // Brings the analysis to the engine's FFT length before the view is laid out and painted.
    if (m_pEngine->m_pAnaParams->m_nFFTLen != m_pEngine->m_pFFTParams->m_nFFTLen)
        m_pEngine->m_pAnaParams->m_nFFTLen = m_pEngine->m_pFFTParams->m_nFFTLen;
    SetSpectrumViewRect(*m_pEngine, view);
    PaintSpectrumView(*m_pEngine, dc, view.left, view.right, 1);
}
