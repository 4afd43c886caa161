// CDspParameterSet: the one door to the settings of an engine's denoiser,
// dehisser and FFT filter, by key or by parameter id. A value lives in the
// registered effect of its kind when that effect knows the parameter (so it
// is automated and saved with the project), else in the engine's local
// block of the kind.
#pragma once

#include "restoration/FFTEngine.h"

class CDspParameterSet {
public:
    explicit CDspParameterSet(CFFTMBFX* engine) : m_pEngine(engine) {}

    CAudioEffect* SetOwnerEffect(CAudioEffect* effect) { return m_pOwnerEffect = effect; }
    CAudioEffect* OwnerEffect() const { return m_pOwnerEffect; }

    float GetDenoiserParam(const char* key) const;
    void SetDenoiserParam(const char* key, float value);
    float GetDenoiserParamById(int32_t id) const;
    void SetDenoiserParamById(int32_t id, float value, bool useDefault);
    // The noise print name: the key "NoisePrintName" asks the denoiser
    // effect, other keys use the local copy. Nothing without a denoiser.
    void GetNoisePrintName(const char* key, char* buffer, size_t size) const;
    void SetNoisePrintName(const char* key, const char* text);
    float* GetDenoiserBuffer(const char* key) const;
    float* GetDenoiserBufferById(int32_t id, int32_t count) const;

    float GetDehisserParam(const char* key) const;
    float GetDehisserParamById(int32_t id) const;
    void SetDehisserParamById(int32_t id, float value, bool useDefault);

    float GetFilterParamById(int32_t id) const;
    void SetFilterParamById(int32_t id, float value, bool useDefault);
    float* GetFilterBufferById(int32_t id, int32_t count) const;

    // The FFT filter's operations while the filter drives the engine; else
    // 0 and nothing.
    float GetActiveParam(int32_t id) const;
    void SetActiveParam(int32_t id, float value, bool useDefault);

    float GetSpectrumRange(const char* key) const;
    void SetSpectrumRange(const char* key, float value);

private:
    float* OwnerOrMemberBuffer(CAudioEffect* member, int32_t id, int32_t count) const;

    CFFTMBFX* m_pEngine;
    CAudioEffect* m_pOwnerEffect = nullptr;
};

// Whether an effect processes audio now: on and not bypassed.
bool IsProcessing(const CAudioEffect& effect);
