// CDspDynamicsOld: a small owner of one engine outside the compound chain.
// For the declipper effect it owns an engine of type 15 and runs it buffer
// by buffer: the declipper's blocks are sized at the first buffer after a
// change and then repair, limit and meter each buffer the effect hands
// over; it also finds the clipping level of the audio under the effect.
// For the noise prints it owns a short-lived engine of type 3 that learns
// the print of a whole wave project for a denoiser effect. Its trace texts
// carry the tag "DYNAMICS(OLD".
#pragma once

#include "restoration/FFTEngine.h"

#include <cstdint>

struct ProjektInfo;

// Level search: no level found.
constexpr float kNoClippingLevel = -200.0f;

class CDspDynamicsOld {
public:
    CDspDynamicsOld();
    // The analysis engine of a denoiser effect, whose settings and print
    // buffers the parameter set then uses.
    explicit CDspDynamicsOld(CAudioEffect* denoiserEffect);
    ~CDspDynamicsOld();
    CDspDynamicsOld(const CDspDynamicsOld&) = delete;
    CDspDynamicsOld& operator=(const CDspDynamicsOld&) = delete;

    CFFTMBFX* Engine() const { return m_pEngine; }

    // The arrays of an analysis, made once until StopAnalysis.
    void StartAnalysis();
    void StopAnalysis();
    // Learns the noise print of the whole project at that FFT length (kind
    // 3: the tempo analysis, 20 seconds of averaged spectrum; else 2
    // seconds). Nothing for a length the engine's tables cannot hold.
    void AnalyseSample(ProjektInfo* project, int32_t kind, int32_t fftLength);
    void SetDeclipEffect(CAudioEffect* effect);
    // The next buffer sets the blocks up afresh.
    void RequestReinit();
    void ReleaseDeclipBuffers();
    // One buffer of the effect (flags bit 0 float samples, bit 1 two
    // interleaved channels): 1, or -2 when the blocks cannot be made.
    int ProcessDeclip(void* buffer, int32_t bytes, CAudioEffect* effect, uint32_t flags,
                      void* const* channelList = nullptr);
    // There is no dialog (the effect reports 3 for it).
    int OpenDialog(int, CAudioEffect*) { return 2; }
    // The clipping level in dB of the audio under the effect, or
    // kNoClippingLevel.
    static float FindClippingLevel(CAudioEffect* effect);

private:
    // Sizes and allocates the blocks for buffers of `frames` frames.
    bool PrepareDeclipBuffers(int32_t frames);

    CFFTMBFX* m_pEngine;
};
