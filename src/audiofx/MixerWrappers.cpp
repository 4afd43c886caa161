/*
 * Runs the stages of a mixer channel over blocks of float samples. The constructors register
 * level, pan or send parameters, IsActive compares them with their neutral value, and Process
 * reads them again for each block, so a change is heard from the next block on. The FX slot and
 * the plug-in wrapper have no parameters here and pass the block to the effect or chain set into
 * them. The equaliser supplies filter sections instead of a Process of its own, and the auxiliary
 * send adds to a shared bus buffer and leaves its input alone.
 */
#include "audiofx/MixerWrappers.h"

#include "audio/MixHooks.h"
#include "audio/MixerChannel.h"
#include "audio/EditingServices.h"

#include <algorithm>
#include <cmath>

CTevFXWrapper::CTevFXWrapper(const AFXPlaySpec* playSpec) : CSampleEffect(301, playSpec) {}

// Setting null gives back the reference that the slot still holds.
CTevFXWrapper::~CTevFXWrapper() { SetWrappedEffect(nullptr); }

void CTevFXWrapper::SetWrappedEffect(CAudioEffect* effect)
{
    // The new reference is taken before the old one is released: setting the same effect again
    // could otherwise drop its last reference and leave wrapped_ dangling.
    std::lock_guard lock(lock_);
    if (effect)
        effect->Duplicate(0);
    if (wrapped_)
        wrapped_->Release();
    wrapped_ = effect;
}

bool CTevFXWrapper::IsActive(uint32_t flags) { return wrapped_ && wrapped_->IsOn() && wrapped_->IsActive(flags); }

// The wrapped effect processes the wrapper's float block in place, started
// on the first block with the wrapper's play record.
void CTevFXWrapper::Process(float* samples, int32_t frames, int channels)
{
    if (!wrapped_)
        return;
    const int format = channels == 2 ? AFX_FORMAT_STEREO_FLOAT : AFX_FORMAT_MONO_FLOAT;
    // A block whose channel count differs from the last one also lands here, since the format
    // differs; the effect is stopped before both format properties change.
    if (!(wrapped_->GetStateFlags() & EFFECT_LOCAL_PLAYING) || wrapped_->GetInputFormat() != format) {
        wrapped_->LocalPlayStop();
        wrapped_->GlobalPlayStop();
        wrapped_->SetAudioProperty(4, format);
        wrapped_->SetAudioProperty(5, format);
        // The mode bits are changed in a copy, so the wrapper's own play record keeps its mode.
        AFXPlaySpec synchronPlay = playSpec_;
        synchronPlay.words[0] = (synchronPlay.words[0] & ~PLAY_MODE_MASK) | PLAY_MODE_SYNCHRON;
        if (wrapped_->GlobalPlayStart(&synchronPlay) < 0 || wrapped_->LocalPlayStart(0) < 0)
            return;
    }
    // The length goes over in bytes, not in frames.
    wrapped_->DoEffect(samples, frames * FormatFrameBytes(format), -1);
}

int CTevFXWrapper::UserLocalPlayStop()
{
    if (wrapped_) {
        wrapped_->LocalPlayStop();
        wrapped_->GlobalPlayStop();
    }
    return 0;
}

CTevFXWrapperEQ::CTevFXWrapperEQ(const AFXPlaySpec* playSpec) : CSectionEffect(302, playSpec)
{
    AddParameter(kLow, "Low", -18.0f, 18.0f, 0.0f);
    AddParameter(kMid, "Mid", -18.0f, 18.0f, 0.0f);
    AddParameter(kHigh, "High", -18.0f, 18.0f, 0.0f);
}

bool CTevFXWrapperEQ::IsActive(uint32_t) { return Param(kLow) != 0.0f || Param(kMid) != 0.0f || Param(kHigh) != 0.0f; }

std::vector<BiquadCoefficients> CTevFXWrapperEQ::Sections()
{
    // The table is indexed by parameter id, so the ids must stay 0, 1, 2 in the order low, mid,
    // high.
    static constexpr double kFrequencies[] = {100.0, 1000.0, 10000.0};
    std::vector<BiquadCoefficients> sections;
    // A band at 0 dB adds no section; with all three at 0 the list is empty.
    for (int band = kLow; band <= kHigh; ++band)
        if (Param(band) != 0.0f)
            sections.push_back(PeakingCoefficients(sampleRate_, kFrequencies[band], Param(band), 0.7));
    return sections;
}

CTevFXWrapperLevel::CTevFXWrapperLevel(const AFXPlaySpec* playSpec, int32_t type) : CSampleEffect(type, playSpec)
{
    AddParameter(kLevelDb, "Level", -96.0f, 12.0f, 0.0f);
}

bool CTevFXWrapperLevel::IsActive(uint32_t) { return Param(kLevelDb) != 0.0f; }

// At -6 dB the factor is about 0.5. At -96 dB the formula would still leave about 0.000016, hence
// the explicit zero.
void CTevFXWrapperLevel::Process(float* s, int32_t frames, int channels)
{
    // The bottom of the range is silence.
    const float g = Param(kLevelDb) <= -96.0f ? 0.0f : DbToGain(Param(kLevelDb));
    for (int32_t i = 0; i < frames * channels; ++i)
        s[i] *= g;
}

CTevFXWrapperDirectX::CTevFXWrapperDirectX(const AFXPlaySpec* playSpec, int32_t type) : CSampleEffect(type, playSpec) {}

void CTevFXWrapperDirectX::Process(float* s, int32_t frames, int channels)
{
    if (!chain_ || !GetEditingServices().ProcessDxChain)
        return;
    // The plug-in chain takes stereo frames.
    work_.resize(2 * static_cast<size_t>(frames));
    // For mono, min(c, 0) puts the one channel on both sides; 0.5 becomes 16384.
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            work_[2 * static_cast<size_t>(i) + c] = s[i * channels + std::min(c, channels - 1)] * 32768.0f;
    GetEditingServices().ProcessDxChain(chain_, work_.data(), frames);
    // A mono block takes back only the chain's left channel.
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = work_[2 * static_cast<size_t>(i) + c] * (1.0f / 32768.0f);
}

CTevFXWrapperPan::CTevFXWrapperPan(const AFXPlaySpec* playSpec) : CSampleEffect(308, playSpec)
{
    AddParameter(kPan, "Pan", -1.0f, 1.0f, 0.0f);
}

bool CTevFXWrapperPan::IsActive(uint32_t) { return Param(kPan) != 0.0f; }

void CTevFXWrapperPan::Process(float* s, int32_t frames, int channels)
{
    if (channels != 2)
        return;
    // Only the far side is lowered: p = 0.25 gives left 0.75 and right 1, p = -1 gives left 1 and
    // right 0.
    const float p = Param(kPan);
    const float left = p > 0.0f ? 1.0f - p : 1.0f, right = p < 0.0f ? 1.0f + p : 1.0f;
    for (int32_t i = 0; i < frames; ++i) {
        s[2 * i] *= left;
        s[2 * i + 1] *= right;
    }
}

CTevFXWrapperAuxSend::CTevFXWrapperAuxSend(const AFXPlaySpec* playSpec, int32_t type) : CSampleEffect(type, playSpec)
{
    AddParameter(kLevel, "Send", 0.0f, 2.0f, 0.0f);
    AddParameter(kBus, "Bus", 0.0f, 1.0f, 0.0f);
}

bool CTevFXWrapperAuxSend::IsActive(uint32_t) { return Param(kLevel) != 0.0f; }

void CTevFXWrapperAuxSend::Process(float* s, int32_t frames, int channels)
{
    // The bus number is a float parameter, hence the rounding; without a buffer for it nothing is
    // sent.
    float* bus = GetBusBuffer(static_cast<int>(std::lround(Param(kBus))));
    if (!bus)
        return;
    const float level = Param(kLevel);
    // Frames beyond the end of the bus buffer are not sent.
    const int32_t n = std::min(frames, GetBusBufferFrames());
    for (int32_t i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            bus[2 * i + c] += s[i * channels + std::min(c, channels - 1)] * level;
}
