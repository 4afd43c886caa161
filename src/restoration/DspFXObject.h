// CDspFXObject: the engine holder of a compound denoiser and dehisser. It
// owns one FFT engine of type 2, registers the compound and its members
// with it by kind name, and runs every buffer of playback, preview or
// mixdown through the segment engine, setting the engine up again when the
// buffer's format changes.
#pragma once

#include "restoration/FFTEngine.h"
#include "platform/gdi/GdiTypes.h"

#include <mutex>

class CDspFXObject {
public:
    explicit CDspFXObject(int32_t fftLength);
    ~CDspFXObject();
    CDspFXObject(const CDspFXObject&) = delete;
    CDspFXObject& operator=(const CDspFXObject&) = delete;

    CFFTMBFX* Engine() const { return m_pEngine; }

    // "Compound", "Dehisser", "Denoiser", "FFTFilter" or "ACCESS".
    void RegisterEffect(const char* kindName, CAudioEffect* effect);
    void ResetDenoiserPasses();
    // The engine's denoiser panel, through which the noise prints are reached.
    CDSP1* GetDenoiserDialog() const { return m_pEngine->m_pDenoiserDlg; }
    void ReleaseDialogSample();
    // The engine's spectrum view laid out in `view` and drawn into the
    // device context, with the analysis taking the engine's FFT length.
    void DrawEngineSpectrum(HDC dc, const RECT& view);
    void StopStream();
    void PrepareStream(int32_t fftLength);
    void StartStream();
    int BeginRendering();
    int EndRendering();
    int RenderWithEffect(CAudioEffect* effect);
    int RegisterAccess(CAudioEffect* effect);

    // Processes one buffer in place. flags: bit 0 float samples, bit 1 two
    // interleaved channels (bit 2 always set). 1, or -2 without an engine.
    int ProcessBuffer(void* buffer, int32_t bytes, CCompoundDenoisDehiss* chain, uint32_t flags);

    int32_t m_bDehissActive = 0, m_bDenoiseActive = 0, m_bFilterActive = 0;
    int32_t m_bDehissWasActive = 0, m_bDenoiseWasActive = 0, m_bFilterWasActive = 0;

private:
    CFFTMBFX* m_pEngine;
    // Held only as a barrier before the stream set-up changes.
    std::mutex m_engineLock;
    bool m_bForceReprepare = false;
};

// Registers the compound's members in the order the engine relies on and
// copies their first settings into it; quality: the window mode's setting.
void AttachCompound(CDspFXObject& fx, CCompoundDenoisDehiss* compound, int32_t quality);
