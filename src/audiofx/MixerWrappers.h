// The wrappers of a mixer channel's effect slots (301 to 312): each carries
// one stage of a channel as an effect, so a channel's processing can be
// built and edited as a chain. The FX wrapper runs any effect put into it,
// the plug-in wrappers a plug-in chain; the others hold their own stage:
// equaliser, distortion, volume, the old dynamics, pan, delay, gain and the
// two auxiliary sends. Each is neutral at its defaults.
#pragma once

#include "audiofx/Compressor.h"
#include "audiofx/Distortion.h"
#include "audiofx/EchoDelay.h"
#include "audiofx/Equalizers.h"

// 301: the channel's FX slot; the wrapped effect runs on the wrapper's audio.
class CTevFXWrapper : public CSampleEffect {
public:
    explicit CTevFXWrapper(const AFXPlaySpec* playSpec);
    ~CTevFXWrapper() override;
    // Holds a reference of its own on the effect (null: empty slot).
    void SetWrappedEffect(CAudioEffect* effect);
    CAudioEffect* GetWrappedEffect() const { return wrapped_; }
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
    int UserLocalPlayStop() override;

private:
    CAudioEffect* wrapped_ = nullptr;
};

// 302: three peaking bands (low 100 Hz, mid 1 kHz, high 10 kHz), gains in dB.
class CTevFXWrapperEQ : public CSectionEffect {
public:
    static constexpr int32_t kLow = 0, kMid = 1, kHigh = 2;
    explicit CTevFXWrapperEQ(const AFXPlaySpec* playSpec);
    bool IsActive(uint32_t) override;

protected:
    std::vector<BiquadCoefficients> Sections() override;
};

class CTevFXWrapperDistortion : public CDistortionEff {
public:
    explicit CTevFXWrapperDistortion(const AFXPlaySpec* playSpec) : CDistortionEff(playSpec, 303) {}
};

// 304 (volume, the channel's fader) and 310 (gain, its input trim): a level in dB.
class CTevFXWrapperLevel : public CSampleEffect {
public:
    static constexpr int32_t kLevelDb = 0;
    CTevFXWrapperLevel(const AFXPlaySpec* playSpec, int32_t type);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};
class CTevFXWrapperVolume : public CTevFXWrapperLevel {
public:
    explicit CTevFXWrapperVolume(const AFXPlaySpec* playSpec) : CTevFXWrapperLevel(playSpec, 304) {}
};
class CTevFXWrapperGain : public CTevFXWrapperLevel {
public:
    explicit CTevFXWrapperGain(const AFXPlaySpec* playSpec) : CTevFXWrapperLevel(playSpec, 310) {}
};

// 305 and 306: the channel's plug-in chain before and after the fader. The
// chain works on floats in 16-bit units, the wrapper on full scale 1.0.
class CTevFXWrapperDirectX : public CSampleEffect {
public:
    CTevFXWrapperDirectX(const AFXPlaySpec* playSpec, int32_t type);
    void SetPluginChain(void* chain) { chain_ = chain; }
    bool IsActive(uint32_t) override { return chain_ != nullptr; }

protected:
    void Process(float* samples, int32_t frames, int channels) override;

private:
    void* chain_ = nullptr;
    std::vector<float> work_;
};
class CTevFXWrapperDirectXPre : public CTevFXWrapperDirectX {
public:
    explicit CTevFXWrapperDirectXPre(const AFXPlaySpec* playSpec) : CTevFXWrapperDirectX(playSpec, 305) {}
};
class CTevFXWrapperDirectXPost : public CTevFXWrapperDirectX {
public:
    explicit CTevFXWrapperDirectXPost(const AFXPlaySpec* playSpec) : CTevFXWrapperDirectX(playSpec, 306) {}
};

class CTevFXWrapperOldDynamics : public CCompressor {
public:
    explicit CTevFXWrapperOldDynamics(const AFXPlaySpec* playSpec) : CCompressor(playSpec, 307) {}
};

// 308: the channel's pan, -1 (left) to 1 (right); the far side is lowered
// linearly as the track balance does.
class CTevFXWrapperPan : public CSampleEffect {
public:
    static constexpr int32_t kPan = 0;
    explicit CTevFXWrapperPan(const AFXPlaySpec* playSpec);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};

class CTevFXWrapperDelay : public CEchoDelay {
public:
    explicit CTevFXWrapperDelay(const AFXPlaySpec* playSpec) : CEchoDelay(playSpec, 309, 0) {}
};

// 311 and 312: adds the audio, scaled by the send level, into effect bus 0
// or 1, which hold the mixer's current block; the audio passes unchanged.
class CTevFXWrapperAuxSend : public CSampleEffect {
public:
    static constexpr int32_t kLevel = 0, kBus = 1;
    CTevFXWrapperAuxSend(const AFXPlaySpec* playSpec, int32_t type);
    bool IsActive(uint32_t) override;

protected:
    void Process(float* samples, int32_t frames, int channels) override;
};
class CTevFXWrapperAuxSendPre : public CTevFXWrapperAuxSend {
public:
    explicit CTevFXWrapperAuxSendPre(const AFXPlaySpec* playSpec) : CTevFXWrapperAuxSend(playSpec, 311) {}
};
class CTevFXWrapperAuxSendPost : public CTevFXWrapperAuxSend {
public:
    explicit CTevFXWrapperAuxSendPost(const AFXPlaySpec* playSpec) : CTevFXWrapperAuxSend(playSpec, 312) {}
};
