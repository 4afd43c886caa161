#include "audiofx/Converters.h"

#include "audio/TimeStretch.h"
#include "audiofx/EffectTypeNames.h"
#include "audiofx/SampleEffect.h"
#include "audiofx/TempoRendering.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kConverterProperties = AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON |
                                          AFX_PROP_INVISIBLE | AFX_PROP_NO_BYPASS | AFX_PROP_NO_SWITCH_OFF |
                                          AFX_PROP_NOT_SAVED | AFX_PROP_CONVERTER;

} // namespace

CAFXShortFloatConverter::CAFXShortFloatConverter(const AFXPlaySpec* playSpec)
    : CAudioEffect(0, kConverterProperties | AFX_PROPERTY_FORCE_FLOAT_CALC, playSpec)
{
    type_ = 15;
}

int CAFXShortFloatConverter::UserAsynchronCalc(void* buffer, int32_t length, double* factor)
{
    if ((calcFormat_ & 1) && outputFormat_ && !(outputFormat_ & 1))
        calcFormat_ = outputFormat_;
    return CAudioEffect::UserAsynchronCalc(buffer, length, factor);
}

CAFXMonoStereoConverter::CAFXMonoStereoConverter(const AFXPlaySpec* playSpec)
    : CAudioEffect(0, kConverterProperties | AFX_PROPERTY_FORCE_STEREO_CALC, playSpec)
{
    type_ = 17;
}

CTempoPitchEff::CTempoPitchEff(const AFXPlaySpec* playSpec, int32_t type)
    : CAudioEffect(0, AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON, playSpec)
{
    type_ = type;
    AddParameter(kTempo, "Tempo", 0.25f, 4.0f, 1.0f);
    AddParameter(kPitch, "Pitch", -24.0f, 24.0f, 0.0f);
    AddParameter(kResample, "Resample", 0.25f, 4.0f, 1.0f);
    AddParameter(kMode, "Mode", 0.0f, 9.0f, 0.0f);
    AddParameter(kModeUsesMarkers, "Marker mode", 0.0f, 1.0f, 0.0f);
    AddParameter(kUseBeatMarkers, "Use beat markers", 0.0f, 1.0f, 0.0f);
    AddParameter(kPlaybackMode, "Playback mode", 0.0f, 1.0f, 0.0f);
}

CTempoPitchEff::~CTempoPitchEff() = default;

double CTempoPitchEff::TempoFactor() const
{
    return static_cast<double>(parameters_[kTempo].value) * parameters_[kResample].value;
}

double CTempoPitchEff::PitchRatio() const
{
    return std::exp2(parameters_[kPitch].value / 12.0) * parameters_[kResample].value;
}

int CTempoPitchEff::UserLocalPlayStart()
{
    if (stream_)
        stream_->Reset();
    return 0;
}

int CTempoPitchEff::UserLocalPlayStop()
{
    stream_.reset();
    return 0;
}

namespace {

constexpr int32_t kPullFrames = 256;

bool IsShortFormat(int format) { return format == AFX_FORMAT_MONO16 || format == AFX_FORMAT_STEREO16; }

void ToFloats(const void* data, int32_t values, bool shorts, float* out)
{
    if (!shorts) {
        std::memcpy(out, data, static_cast<size_t>(values) * sizeof(float));
        return;
    }
    for (int32_t i = 0; i < values; ++i)
        out[i] = static_cast<const int16_t*>(data)[i] / 32768.0f;
}

void FromFloats(const float* values, int32_t count, bool shorts, void* out)
{
    if (!shorts) {
        std::memcpy(out, values, static_cast<size_t>(count) * sizeof(float));
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        static_cast<int16_t*>(out)[i] = SaturateToShort(values[i]);
}

} // namespace

// Pulls source until the stream holds the block, then gives it out.
int CTempoPitchEff::UserAsynchronCalc(void* buffer, int32_t length, double* factor)
{
    const int frameBytes = FormatFrameBytes(calcFormat_);
    const int channels = calcFormat_ == AFX_FORMAT_MONO16 || calcFormat_ == AFX_FORMAT_MONO_FLOAT ? 1 : 2;
    const bool shorts = IsShortFormat(calcFormat_);
    if (!buffer || frameBytes <= 0 || length < frameBytes)
        return -8;
    // The mode chosen for the playback picks the segment sizes.
    if (!stream_ || stream_->Channels() != channels)
        stream_ = std::make_unique<CTimeStretch>(
            channels, sampleRate_,
            StretchSegmentsOf(StretchMethodOfModeValue(static_cast<int>(parameters_[kMode].value))));
    const double tempo = TempoFactor();
    stream_->SetFactors(tempo, PitchRatio());
    *factor = tempo;
    const int32_t frames = length / frameBytes;
    while (stream_->Available() < frames) {
        // A source gives at most one device buffer at a time.
        const int32_t need = std::min(stream_->InputNeeded(frames - stream_->Available()), kPullFrames);
        pulled_.resize(static_cast<size_t>(need) * frameBytes);
        const int r = GetSourceData(pulled_.data(), need * frameBytes);
        if (r < 0)
            return r;
        work_.resize(static_cast<size_t>(need) * channels);
        ToFloats(pulled_.data(), need * channels, shorts, work_.data());
        stream_->Write(work_.data(), need);
    }
    work_.resize(static_cast<size_t>(frames) * channels);
    stream_->Read(work_.data(), frames);
    FromFloats(work_.data(), frames * channels, shorts, buffer);
    return 0;
}

const char* CTempoPitchEff::GetEffectName() const
{
    return type_ == 148 ? "Tempo-Pitch effect" : GetAudioEffectTypeName(type_, false);
}

bool CTempoPitchEff::IsActive(uint32_t)
{
    return parameters_[kTempo].value != 1.0f || parameters_[kPitch].value != 0.0f ||
           parameters_[kResample].value != 1.0f;
}

CTspsResContainer::CTspsResContainer(const AFXPlaySpec* playSpec)
    : CAudioEffChain(0, AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON, playSpec)
{
    type_ = 150;
    AddParameter(kMember, "Member", 0.0f, 1.0f, 0.0f);
    AddEffect(new CTempoPitchEff(playSpec));
    AddEffect(new CResampleEff(playSpec, 149));
    for (CAudioEffect* e : Effects())
        e->SwitchOn(false);
    UpdateMembers();
}

const char* CTspsResContainer::GetEffectName() const { return GetAudioEffectTypeName(150, false); }

CAudioEffect* CTspsResContainer::Duplicate(uint32_t flags)
{
    CAudioEffect* copy = CAudioEffChain::Duplicate(flags);
    if (auto* container = dynamic_cast<CTspsResContainer*>(copy); container && container != this)
        container->UpdateMembers();
    return copy;
}

CAudioEffect* CTspsResContainer::Member(int32_t type)
{
    for (CAudioEffect* e : Effects())
        if (e->GetEffectType() == type)
            return e;
    return nullptr;
}

CAudioEffect* CTspsResContainer::SelectedMember() { return Member(GetParameterValueById(kMember) >= 0.5f ? 149 : 148); }

void CTspsResContainer::UpdateMembers()
{
    CAudioEffect* selected = SelectedMember();
    for (CAudioEffect* e : Effects())
        if (e == selected)
            e->RemoveProperties(AFX_PROP_INVISIBLE);
        else
            e->AddProperties(AFX_PROP_INVISIBLE);
}

void CTspsResContainer::ParameterChanged(int32_t id)
{
    if (id == kMember || id == -1)
        UpdateMembers();
    CAudioEffChain::ParameterChanged(id);
}
