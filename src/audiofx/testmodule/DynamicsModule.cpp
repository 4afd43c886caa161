// A DSP module with one effect: "Dynamics" (236), a limiter with a ceiling
// in dB that holds every sample below it. The host finds DspDllMain by name.
#include "audiofx/EffectFactory.h"
#include "audiofx/SampleEffect.h"

#include <algorithm>

namespace {

class CModuleLimiter : public CSampleEffect {
public:
    explicit CModuleLimiter(const AFXPlaySpec* playSpec) : CSampleEffect(236, playSpec)
    {
        AddParameter(0, "Ceiling", -24.0f, 0.0f, 0.0f);
    }
    bool IsActive(uint32_t) override { return Param(0) < 0.0f; }

protected:
    void Process(float* samples, int32_t frames, int channels) override
    {
        const float ceiling = DbToGain(Param(0));
        for (int32_t i = 0; i < frames * channels; ++i)
            samples[i] = std::clamp(samples[i], -ceiling, ceiling);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) CAudioEffect* DspDllMain(int32_t type, AFXPlaySpec* playSpec,
                                                                           int32_t* hostMajor, int32_t* hostMinor,
                                                                           uint32_t, int32_t* status)
{
    if (hostMajor)
        *hostMajor = DSP_HOST_MAJOR;
    if (hostMinor)
        *hostMinor = DSP_HOST_MINOR;
    if (status)
        *status = 0;
    return type == 236 ? new CModuleLimiter(playSpec) : nullptr;
}
