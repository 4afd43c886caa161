#include "audiofx/Converters.h"

#include "audiofx/EffectTypeNames.h"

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
