/*
 * Configures the two format converters, runs the tempo-pitch effect through the stretch engine,
 * and looks after the container that pairs one tempo-pitch member with one resample member. For
 * each block the effect copies its parameters into its control record and passes that to the
 * engine; if the engine delivers nothing, the source is read directly. The record lives from block
 * to block and starts fresh when play starts. In the container one parameter decides which member
 * is shown, and TempoPitchResampleSwitch works on such a container from outside, changing that
 * parameter together with the on states of both stages.
 */
#include "audiofx/Converters.h"

#include "audiofx/EffectTypeNames.h"
#include "audiofx/TempoEngineServices.h"
#include "core/Rounding.h"

#include <algorithm>

namespace {

// Both converters carry this set. The not-saved bit keeps them out of files: the chain writer
// neither writes nor counts effects that have it.
constexpr uint32_t kConverterProperties = AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON |
                                          AFX_PROP_INVISIBLE | AFX_PROP_NO_BYPASS | AFX_PROP_NO_SWITCH_OFF |
                                          AFX_PROP_NOT_SAVED | AFX_PROP_CONVERTER;

} // namespace

CAFXShortFloatConverter::CAFXShortFloatConverter(const AFXPlaySpec* playSpec)
    : CAudioEffect(0, kConverterProperties | AFX_PROPERTY_FORCE_FLOAT_CALC, playSpec)
{
    type_ = 15;
}

int CAFXShortFloatConverter::UserAsynchronCalc(void* buffer, int32_t length, double* factor,
                                               CAEMultiChannelBuffer* channelBuffers)
{
    // When bit 0 is set in the calculation format but clear in a nonzero output format, the block
    // is calculated in the output format. An output format of 0 changes nothing. The switch has to
    // come before the base call, which then already works with the new format.
    if ((calcFormat_ & 1) && outputFormat_ && !(outputFormat_ & 1))
        calcFormat_ = outputFormat_;
    return CAudioEffect::UserAsynchronCalc(buffer, length, factor, channelBuffers);
}

CAFXMonoStereoConverter::CAFXMonoStereoConverter(const AFXPlaySpec* playSpec)
    : CAudioEffect(0, kConverterProperties | AFX_PROPERTY_FORCE_STEREO_CALC, playSpec)
{
    type_ = 17;
}

// The stretch runs on stereo floats: a mono stream goes through as
// duplicated pairs and a 16-bit one as floats, both converted back on output.
CTempoPitchEff::CTempoPitchEff(const AFXPlaySpec* playSpec, int32_t type)
    : CAudioEffect(0,
                   AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON | AFX_PROPERTY_FORCE_STEREO_CALC |
                       AFX_PROPERTY_FORCE_FLOAT_CALC,
                   playSpec)
{
    type_ = type;
    AddParameter(kTempo, "Tempo", 0.25f, 4.0f, 1.0f);
    AddParameter(kPitch, "Pitch", -24.0f, 24.0f, 0.0f);
    AddParameter(kResample, "Resample", 0.25f, 4.0f, 1.0f);
    AddParameter(kMode, "Mode", 0.0f, 9.0f, 0.0f);
    AddParameter(kModeUsesMarkers, "Marker mode", 0.0f, 1.0f, 0.0f);
    AddParameter(kFormantCorrection, "flag use formant corr", 0.0f, 1.0f, 0.0f);
    AddParameter(kUseBeatMarkers, "Use beat markers", 0.0f, 1.0f, 0.0f);
    AddParameter(kLongTransition, "flag long transition", 0.0f, 1.0f, 0.0f);
    AddParameter(kQuality, "quality", 0.0f, 24.0f, 24.0f);
    AddParameter(kSmooth, "smooth", 0.0f, 1.0f, 0.0f);
    AddParameter(kAutomation, "flag automation", 0.0f, 1.0f, 0.0f);
    AddParameter(kSliceResampling, "flag slice resampling", 0.0f, 1.0f, 0.0f);
    AddParameter(kHqGrainResampling, "flag hq grain resampling", 0.0f, 1.0f, 0.0f);
    AddParameter(kPlaybackMode, "Playback mode", 0.0f, 1.0f, 0.0f);
    // The count is kept in a float. The upper limit is 2^24, up to which a float holds every whole
    // number exactly.
    AddParameter(kBeatRecordCount, "beat records", 0.0f, 16777216.0f, 0.0f);
    AddParameter(kPdaVersion, "pda version", 0.0f, 10.0f, 0.0f);
    AddParameter(kHarmonizerOffset, "harmonizer time offset", 0.0f, 1.0f, 0.0f);
    AddByteParameterBuffer(kBeatRecords, "beat records", nullptr, 0, 0);
}

// Covers an effect that is deleted without a play stop: the engine tied to the record goes before
// the record does.
CTempoPitchEff::~CTempoPitchEff() { GetTempoEngineServices().DestroyStretchEngine(&control_); }

double CTempoPitchEff::TempoFactor() const
{
    // The factors multiply, so tempo 2.0 with resample 0.5 gives 1.0 and the engine sees no change
    // of length. With both at the ends of their ranges the product runs from 0.0625 to 16.
    return static_cast<double>(parameters_[kTempo].value) * parameters_[kResample].value;
}

uint32_t CTempoPitchEff::AlgorithmBit() const
{
    // The clamp keeps the index inside the table of ten algorithms, and the cast cuts fractions
    // off, so 3.9 still means algorithm 3.
    const auto algorithm = static_cast<size_t>(std::clamp(parameters_[kMode].value, 0.0f, 9.0f));
    return StretchControl::kAlgorithmBits[algorithm];
}

// A new run starts with a new engine.
int CTempoPitchEff::UserLocalPlayStart()
{
    // Destroying comes first because it needs the record as the last run left it; the next line
    // overwrites it.
    GetTempoEngineServices().DestroyStretchEngine(&control_);
    control_ = StretchControl{};
    return 0;
}

int CTempoPitchEff::UserLocalPlayStop()
{
    GetTempoEngineServices().DestroyStretchEngine(&control_);
    return 0;
}

// Runs for each block, so a changed parameter reaches the engine with the next one. Fields not
// written here keep their values from the previous block. AlgorithmBit is virtual, which is how a
// resample effect puts its own bit in here.
void CTempoPitchEff::FillControl(void* buffer, int32_t length)
{
    control_.data = buffer;
    control_.byteLength = length;
    control_.algorithmFlags = AlgorithmBit();
    control_.tempo = static_cast<float>(TempoFactor());
    control_.pitch = parameters_[kPitch].value;
    // Starting from 0 lets a switch that was turned off since the last block lose its bit.
    control_.options = 0;
    struct Option {
        int32_t parameter;
        uint32_t bit;
    } constexpr kOptions[] = {{kModeUsesMarkers, StretchControl::kAutoOrPatched},
                              {kFormantCorrection, StretchControl::kFormantCorrection},
                              {kAutomation, StretchControl::kAutomation},
                              {kSliceResampling, StretchControl::kSliceResampling},
                              {kHqGrainResampling, StretchControl::kHqGrainResampling}};
    for (const Option option : kOptions)
        if (GetParameterValueById(option.parameter) > 0.5f)
            control_.options |= option.bit;
    // One of the two sample flags is set and the other clear: a calculation format other than
    // stereo float counts as 16-bit.
    control_.isFloat = calcFormat_ == AFX_FORMAT_STEREO_FLOAT ? 1 : 0;
    control_.is16Bit = 1 - control_.isFloat;
}

// The engine pulls the source the block needs; without an engine the
// source passes unchanged.
int CTempoPitchEff::UserAsynchronCalc(void* buffer, int32_t length, double* factor, CAEMultiChannelBuffer*)
{
    // The buffer must hold at least one whole frame of the calculation format.
    if (!buffer || length < FormatFrameBytes(calcFormat_))
        return -8;
    FillControl(buffer, length);
    *factor = control_.tempo;
    // Only a positive result means the engine filled the block; 0 and negative results take the
    // direct read below.
    if (GetTempoEngineServices().ProcessTempoPitchBlock(&control_, this) > 0)
        return 0;
    return GetSourceData(buffer, length);
}

const char* CTempoPitchEff::GetEffectName() const
{
    return type_ == 148 ? "Tempo-Pitch effect" : GetAudioEffectTypeName(type_, false);
}

bool CTempoPitchEff::IsActive(uint32_t)
{
    // The comparison is exact, so a tempo that is off by one rounding step already counts as
    // active. PutIntoTempoContainer snaps stored values that close to the neutral ones.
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
    // Both members start switched off. With the member parameter at its default of 0, the update
    // below shows the tempo-pitch member and hides the resample member.
    for (CAudioEffect* e : Effects())
        e->SwitchOn(false);
    UpdateMembers();
}

const char* CTspsResContainer::GetEffectName() const { return GetAudioEffectTypeName(150, false); }

CAudioEffect* CTspsResContainer::Duplicate(uint32_t flags)
{
    CAudioEffect* copy = CAudioEffChain::Duplicate(flags);
    // Which member is shown follows from the parameter, so it is worked out again on the copy. The
    // cast gives null for a null copy, and a result that is this same object is left alone.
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

// The split is at 0.5: 0.49 selects 148, 0.5 selects 149.
CAudioEffect* CTspsResContainer::SelectedMember() { return Member(GetParameterValueById(kMember) >= 0.5f ? 149 : 148); }

void CTspsResContainer::UpdateMembers()
{
    // If the selected member is missing, the pointer is null, matches nothing, and the remaining
    // members are hidden.
    CAudioEffect* selected = SelectedMember();
    for (CAudioEffect* e : Effects())
        if (e == selected)
            e->RemoveProperties(AFX_PROP_INVISIBLE);
        else
            e->AddProperties(AFX_PROP_INVISIBLE);
}

void CTspsResContainer::ParameterChanged(int32_t id)
{
    // An id of -1 is treated as touching the member parameter too. The update comes before the
    // base call, so the base handling already finds the right member shown.
    if (id == kMember || id == -1)
        UpdateMembers();
    CAudioEffChain::ParameterChanged(id);
}

namespace {

constexpr int32_t kStretchStage = 148, kResampleStage = 149;
constexpr double kNearly = 1e-6;

} // namespace

CAudioEffect* TempoPitchResampleSwitch::GetStage(int32_t which) const
{
    if (!container_)
        return nullptr;
    if (which == kTimeStretch || which == kResample)
        return container_->FindFirstEff(which == kTimeStretch ? kStretchStage : kResampleStage, 0);
    // GetActiveStage calls back with one of the two fixed stages, so this mutual call ends after
    // one step.
    return which == kActive ? GetActiveStage() : nullptr;
}

CAudioEffect* TempoPitchResampleSwitch::GetActiveStage() const
{
    if (!container_)
        return nullptr;
    // Only values within 1e-6 of 0 or 1 name a stage. A value such as 0.3 gives null here, while
    // SelectedMember would still pick the tempo-pitch member.
    const double member = container_->GetParameterValueById(CTspsResContainer::kMember);
    if (IsNearlyEqual(member, 0.0, kNearly))
        return GetStage(kTimeStretch);
    if (IsNearlyEqual(member, 1.0, kNearly))
        return GetStage(kResample);
    return nullptr;
}

bool TempoPitchResampleSwitch::Select(float member, int32_t on, int32_t off)
{
    if (!container_)
        return false;
    const float current = container_->GetParameterValueById(CTspsResContainer::kMember);
    // The parameter is written only when it lies on the other side of 0.5, for example when it is
    // 0.0 and 1.0 is asked for. Selecting the same stage again therefore changes no parameter.
    if (member > 0.5f ? current < 0.5f : current > 0.5f) {
        container_->SetParameterValueById(CTspsResContainer::kMember, member);
        if (auto* tsps = dynamic_cast<CTspsResContainer*>(container_))
            tsps->UpdateMembers();
    }
    // The old stage goes off before the new one goes on, so the switch does not pass through a
    // moment with both running.
    if (CAudioEffect* stage = GetStage(off); stage && stage->IsOn())
        stage->SwitchOn(false);
    if (CAudioEffect* stage = GetStage(on); stage && !stage->IsOn())
        stage->SwitchOn(true);
    return container_->IsOn();
}

bool TempoPitchResampleSwitch::SelectResample() { return Select(1.0f, kResample, kTimeStretch); }

bool TempoPitchResampleSwitch::SelectTempoPitch() { return Select(0.0f, kTimeStretch, kResample); }

int TempoPitchResampleSwitch::SetStageParameter(int32_t which, int32_t parameter, float value, uint32_t ensureOn,
                                                uint32_t flags)
{
    CAudioEffect* stage = GetStage(which);
    if (!stage)
        return 0;
    // Asked before the value is set, as this is the result when the stage need not be on.
    const bool known = stage->HasParameterFlagsById(parameter, 0);
    stage->SetParameterValueById(parameter, value, (flags & 0x1) != 0);
    if (!(ensureOn & kEnsureOn))
        return known ? 1 : 0;
    // A stage that is already on is not started again: a start would destroy its stretch engine in
    // the middle of a run.
    if (stage->IsOn())
        return 1;
    stage->SwitchOn(true);
    // Switching on can leave the stage off, so the state is read back before starting it.
    if (!stage->IsOn())
        return 0;
    return stage->IsOnActive() ? stage->LocalPlayStart(0) : 0;
}

int TempoPitchResampleSwitch::SetStageFactor(int32_t which, double factor, uint32_t ensureOn)
{
    // Prevents a division by zero below. A factor of 2.0 is stored as 0.5, and a factor of 0 as
    // 1.0.
    if (IsNearlyEqual(factor, 0.0, kNearly))
        factor = 1.0;
    return SetStageParameter(which, 0, static_cast<float>(1.0 / factor), ensureOn, 1);
}
