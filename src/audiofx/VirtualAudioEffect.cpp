#include "audiofx/VirtualAudioEffect.h"

#include "audiofx/RestorationEngineServices.h"
#include "core/Logger.h"
#include "core/TextFormat.h"

#include <cstring>

#include <span>
#include <utility>
#include <vector>

CVirtualAudioEffect::CVirtualAudioEffect(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec)
    : CAudioEffect(AFX_MODE_OFF, AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON, playSpec),
      compound_(compound)
{
    type_ = type;
    if (!compound)
        TracePrintf("%s: this is not a real audio effect, use corresponding effect chain class!\n", "");
}

void CVirtualAudioEffect::ReportMissingCompound() const
{
    TracePrintf("virtual effect %s: can't find corresponding compound effect class!\n", GetEffectName());
}

int CVirtualAudioEffect::Refuse() const
{
    if (compound_)
        TracePrintf("%s: this is not a real audio effect, use corresponding compound effect class %s!\n",
                    GetEffectName(), compound_->GetEffectName());
    else
        TracePrintf("%s: this is not a real audio effect, can't find corresponding compound effect class!\n",
                    GetEffectName());
    return -2;
}

CAudioEffect* CVirtualAudioEffect::GetVirtualTarget()
{
    if (!compound_) {
        ReportMissingCompound();
        return nullptr;
    }
    return compound_->Duplicate(0);
}

CAudioEffect* CVirtualAudioEffect::DuplicateRef(bool share) { return share ? GetVirtualTarget() : compound_; }

bool CVirtualAudioEffect::Lock(int reason)
{
    if (!compound_)
        return false;
    return compound_->Lock(reason);
}

void CVirtualAudioEffect::Unlock(int reason)
{
    if (compound_)
        compound_->Unlock(reason);
}

bool CVirtualAudioEffect::HasBackup()
{
    if (!compound_) {
        ReportMissingCompound();
        return false;
    }
    return compound_->HasBackup();
}

CAudioEffect* CVirtualAudioEffect::MemberOf(CAudioEffect* compound) const
{
    return compound ? compound->FindFirstEff(GetEffectType(), AFX_FIND_NO_CREATE) : nullptr;
}

CAudioEffect* CVirtualAudioEffect::BackupInChain(CAudioEffect* chain, bool)
{
    if (!compound_)
        return nullptr;
    return MemberOf(compound_->BackupInChain(chain, false));
}

int CVirtualAudioEffect::DropBackup()
{
    if (!compound_) {
        ReportMissingCompound();
        return -2;
    }
    return compound_->DropBackup();
}

CAudioEffect* CVirtualAudioEffect::RestoreAudioEffectBackup(CAudioEffect**)
{
    if (!compound_) {
        ReportMissingCompound();
        return nullptr;
    }
    return MemberOf(compound_->RestoreAudioEffectBackup(nullptr));
}

namespace {

struct ParameterDecl {
    int32_t id;
    const char* name;
    float minimum, maximum, defaultValue;
};

struct TextBufferDecl {
    int32_t id;
    const char* name;
    int32_t bytes;
};

void Declare(CAudioEffect& effect, std::span<const ParameterDecl> parameters, std::span<const TextBufferDecl> texts)
{
    for (const ParameterDecl& p : parameters)
        effect.AddParameter(p.id, p.name, p.minimum, p.maximum, p.defaultValue);
    for (const TextBufferDecl& t : texts) {
        const std::vector<uint8_t> empty(static_cast<size_t>(t.bytes), 0);
        effect.AddByteParameterBuffer(t.id, t.name, empty.data(), t.bytes, 0);
    }
}

void DeclareFloatBuffer(CAudioEffect& effect, int32_t id, const char* name, int32_t count, float value = 0.0f)
{
    const std::vector<float> initial(static_cast<size_t>(count), value);
    effect.AddFloatParameterBuffer(id, name, initial.data(), count, 0);
}

constexpr ParameterDecl kDenoiserParameters[] = {
    {0, "strenghtdehiss", 0, 100, 50},
    {1, "mix", 0, 40, 12},
    {2, "SubBassFilterFlag", 0, 1, 0},
    {3, "Length", 500, 25000, 2500},
    {4, "AutoLengthFlag", 0, 1, 1},
    {12, "RemovedNoiseFlag", 0, 1, 0},
    {24, "SpektrMinBackup", 0.1f, 100000, 8},
    {25, "SpektrMaxBackup", 0.1f, 100000, 1600},
    {26, "CamcorderNoiseFlag", 0, 1, 1},
    {27, "LanguageOptimizedFlag", 0, 1, 1},
    {28, "HumNoiseRatio", 0, 100, 100},
    {31, "WorkMode", -1, 1, 0},
    {32, "VideoOptimizedFlag", 0, 1, 0},
    {33, "AdaptiveThresholdFlag", 0, 1, 0},
    {34, "WorkQuality", -1, 1, 0},
    {35, "AudioType", -1, 3, 3},
    {37, "ShowSpecgram", 0, 1, 0},
    {38, "CurrentOutput", 0, 100, 50},
    {39, "StrenghtAdaptive", -25, 25, 0},
    {40, "NoisePrintFFTSize", 512, 32768, 2048},
    {50, "SpektrMin", 0.1f, 100000, 8},
    {51, "SpektrMax", 0.1f, 100000, 1600},
};

constexpr TextBufferDecl kDenoiserTexts[] = {
    {kDenoiserNameBuffer, "NoiseSampleName", 260},
    {36, "PresetName", 260},
    {37, "LastPresetNameTemp", 260},
    {18, "noisesamplename", 25},
    {41, "presetname", 25},
};

// Shared by the dehisser and the FFT filter: the view settings.
constexpr ParameterDecl kViewParameters[] = {
    {20, "histo", 1, 2, 1},
    {21, "hznote", 1, 2, 1},
    {22, "scalex", 1, 2, 2},
    {23, "scaley", 1, 2, 2},
};

constexpr ParameterDecl kDehisserParameters[] = {
    {0, "strenghtdehiss", 0, 100, 35},
    {1, "mix", 0, 30, 6},
    {6, "bypdehissflag", 0, 1, 0},
    {11, "removedhissflag", 0, 1, 0},
    {15, "modefftfilter", 1, 2, 1},
    {17, "scrolly", 0, 1000, 500},
    {33, "AdaptiveThresholdFlag", 0, 1, 0},
    {34, "WorkQuality", -1, 1, 0},
    {35, "AudioType", -1, 3, 3},
    {38, "CurrentOutput", 0, 100, 50},
    {39, "StrenghtAdaptive", -25, 25, 0},
};

constexpr ParameterDecl kFilterParameters[] = {
    {1, "mix", 0, 40, 20},        {7, "vol2", -40, 20, 0},      {9, "vol2old", -40, 20, 0},
    {16, "scrollx", 0, 10000, 0}, {17, "scrolly", 0, 1000, 0},  {18, "scrollyfilter", 0, 1000, 714},
    {19, "zoomx", 0, 1000, 0},    {29, "specsimflag", 0, 1, 0}, {30, "mixold", 0, 40, 20},
};

constexpr TextBufferDecl kPresetNameText[] = {{41, "presetname", 25}};
constexpr TextBufferDecl kFilterTexts[] = {{17, "pathname", 260}, {41, "presetname", 25}};

} // namespace

CVirtualDenoiser::CVirtualDenoiser(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec)
    : CVirtualAudioEffect(compound, type, playSpec)
{
    Declare(*this, kDenoiserParameters, kDenoiserTexts);
    static constexpr std::pair<int32_t, const char*> kPrints[] = {
        {11, "NBQKanal1"},       {12, "NBQKanal2"},           {13, "Analysebuffer"}, {14, "NBQKanal1Backup"},
        {15, "NBQKanal2Backup"}, {16, "AnalysebufferBackup"}, {51, "NBQMonoBackup"},
    };
    for (const auto& [id, name] : kPrints)
        DeclareFloatBuffer(*this, id, name, 2049);
    DeclareFloatBuffer(*this, 30, "draw_temp", 4098);
    static constexpr char kDefaultPrint[] = "Default";
    SetParameterBufferData(kDenoiserNameBuffer, kDefaultPrint, sizeof kDefaultPrint);
}

CVirtualDehisser::CVirtualDehisser(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec)
    : CVirtualAudioEffect(compound, type, playSpec)
{
    Declare(*this, kDehisserParameters, kPresetNameText);
    Declare(*this, kViewParameters, {});
    // The noise levels of the noise-level list, the reduction left as it
    // is set: off first, then the default the reset returns to.
    // clang-format off
    AddPreset(0, "off",         {0, 6});
    AddPreset(0, "Medio",       {35, 6});
    AddPreset(0, "Debole",      {20, 6});
    AddPreset(0, "Forte",       {55, 6});
    AddPreset(0, "Molto forte", {75, 6});
    // clang-format on
}

CVirtualFFT_Filter::CVirtualFFT_Filter(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec)
    : CVirtualAudioEffect(compound, type, playSpec)
{
    Declare(*this, kFilterParameters, kFilterTexts);
    Declare(*this, kViewParameters, {});
    // A flat curve: a filter switched on before it has a curve passes the audio.
    DeclareFloatBuffer(*this, 10, "bufferfilter", 2050, 1.0f);
    for (const auto& [id, name] : {std::pair{13, "analyse_temp"}, {28, "load_temp"}, {29, "analyse_learn_temp"}})
        DeclareFloatBuffer(*this, id, name, 2048);
}

int CVirtualDenoiser::SpecialCommand(int32_t code, void* data)
{
    if (code < kDenoiserSetName || code > kDenoiserLastCommand)
        return -10;
    if (code == kDenoiserRefreshList || code == kDenoiserSetOption)
        return -1;
    if (code != kDenoiserSetName && code != kDenoiserCopyName && code != kDenoiserNoiseSampleName) {
        auto* compound = dynamic_cast<CCompoundDenoisDehiss*>(Compound());
        return compound ? compound->EngineCommand(code, data) : -4;
    }
    if (!data)
        return -1;
    if (code == kDenoiserSetName) {
        char name[260]; // the text buffer's size
        StrCopySafe(name, static_cast<const char*>(data), sizeof name);
        return SetParameterBufferData(kDenoiserNameBuffer, name, static_cast<int32_t>(std::strlen(name)) + 1) == 0 ? 0
                                                                                                                   : -1;
    }
    const auto* name = static_cast<const char*>(GetParameterBufferData(kDenoiserNameBuffer, nullptr, 1));
    StrCopySafe(static_cast<char*>(data), name ? name : "", kNoisePrintNameBytes);
    return 0;
}

int CCompoundDenoisDehiss::EngineCommand(int32_t code, void* data)
{
    return GetRestorationEngineServices().EngineSpecialCommand(Holder(), code, data);
}

void CCompoundDenoisDehiss::UpdateEngineNoiseSample(CAudioEffect* denoiser, ProjektInfo* project, PlayListEntry* object,
                                                    int32_t position)
{
    GetRestorationEngineServices().UpdateEngineNoiseSample(Holder(), denoiser, project, object, position);
    SetStateFlags(EFFECT_SETTINGS_CHANGED);
}

void CVirtualDenoiser::UpdateNoiseSample(ProjektInfo* project, PlayListEntry* object, int32_t position)
{
    if (auto* compound = dynamic_cast<CCompoundDenoisDehiss*>(Compound()))
        compound->UpdateEngineNoiseSample(this, project, object, position);
}

CCompoundDenoisDehiss::CCompoundDenoisDehiss(int32_t type, const AFXPlaySpec* playSpec)
    : CCompoundEffChain(type, 0, 0, playSpec)
{
    const int32_t base = type == 353 ? 350 : type == 363 ? 360 : 200;
    AddEffect(new CVirtualDenoiser(this, base, playSpec));
    AddEffect(new CVirtualDehisser(this, base + 1, playSpec));
    AddEffect(new CVirtualFFT_Filter(this, base + 2, playSpec));
}

void CCompoundDenoisDehiss::MemberLeft(CAudioEffect* member)
{
    if (member->GetEffectKind() == AFX_KIND_VIRTUAL)
        static_cast<CVirtualAudioEffect*>(member)->LeaveCompound(this);
}

EngineHolderSlot::~EngineHolderSlot() { GetRestorationEngineServices().FreeEngineHolder(Current()); }

RestorationEngineHolder* EngineHolderSlot::GetOrMake(CAudioEffect* effect)
{
    RestorationEngineHolder* holder = Current();
    if (holder)
        return holder;
    RestorationEngineHolder* made = GetRestorationEngineServices().CreateEngineHolder(effect);
    if (!made)
        return Current();
    if (m_holder.compare_exchange_strong(holder, made, std::memory_order_acq_rel))
        return made;
    GetRestorationEngineServices().FreeEngineHolder(made);
    return holder;
}

CCompoundDenoisDehiss::~CCompoundDenoisDehiss() = default;

int CCompoundDenoisDehiss::UserSynchronCalc(void* buffer, int32_t length, CAEMultiChannelBuffer*)
{
    const int r = GetRestorationEngineServices().ProcessEngineBuffer(Holder(), this, buffer, length, GetCalcFormat());
    return r < 0 ? r : 0;
}

int CCompoundDenoisDehiss::UserLocalPlayStart()
{
    readAhead_ = true;
    return 0;
}

int CCompoundDenoisDehiss::UserLocalPlayStop()
{
    GetRestorationEngineServices().StopEngine(holder_.Current());
    return 0;
}

int CCompoundDenoisDehiss::ReadAhead(int32_t length, double* factor)
{
    const int32_t frameBytes = FormatFrameBytes(GetOutputFormat());
    int64_t remaining = static_cast<int64_t>(UserGetPreviewOffsetInSamples()) * frameBytes;
    std::vector<uint8_t> piece(static_cast<size_t>(length));
    // The first piece takes the remainder, so the others are whole buffers.
    auto bytes = static_cast<int32_t>(remaining % length);
    for (; remaining > 0; remaining -= bytes, bytes = length) {
        if (bytes == 0)
            bytes = length;
        const int r = CCompoundEffChain::UserAsynchronCalc(piece.data(), bytes, factor, nullptr);
        if (r < 0)
            return r;
        GetRestorationEngineServices().ProcessEngineBuffer(Holder(), this, piece.data(), bytes, GetOutputFormat());
    }
    return 0;
}

int CCompoundDenoisDehiss::UserAsynchronCalc(void* buffer, int32_t length, double* factor,
                                             CAEMultiChannelBuffer* channelBuffers)
{
    if (channelBuffers)
        return -1; // the engine works on one buffer
    if (readAhead_ && Holder()) {
        readAhead_ = false;
        if (const int r = ReadAhead(length, factor); r < 0)
            return r;
    }
    const int r = CCompoundEffChain::UserAsynchronCalc(buffer, length, factor, nullptr);
    if (r < 0)
        return r;
    const int processed = GetRestorationEngineServices().ProcessEngineBuffer(Holder(), this, buffer, length,
                                                                             GetOutputFormat());
    return processed < 0 ? processed : r;
}

int32_t CCompoundDenoisDehiss::UserGetPreviewOffsetInSamples()
{
    return GetRestorationEngineServices().GetEngineLatency(Holder(), kQuality);
}

int CCompoundDenoisDehiss::UserApplyChanges(uint32_t changes, uint32_t)
{
    GetRestorationEngineServices().EngineParameterChanged(Holder(), changes);
    return 0;
}

bool CCompoundDenoisDehiss::IsActive(uint32_t)
{
    for (int i = 0; i < GetEffectCount(); ++i)
        if (CAudioEffect* e = GetEffectAt(i); e && e->IsOn())
            return true;
    return false;
}

CAEDeclipper::CAEDeclipper(const AFXPlaySpec* playSpec)
    : CAudioEffect(AFX_MODE_OFF, AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON, playSpec)
{
    type_ = 193;
    AddParameter(DECLIP_MIN_RUN, "DeclipMinRun", 2, 20, 2);
    AddParameter(DECLIP_OUTPUT_LEVEL, "DeclipOutputLevel", -20, 6, 0);
    AddParameter(DECLIP_CLIPPING_LEVEL, "DeclipClippingLevel", -40, 0, -0.1f);
    AddParameter(DECLIP_LIMITER, "DeclipLimiter", 0, 1, 1);
    AddParameter(DECLIP_DETECT_MODE, "DeclipDetectMode", 0, 2, 2);
    AddParameter(DECLIP_SMOOTH_WINDOW, "DeclipSmoothWindow", 1, 10, 3);
    AddParameter(DECLIP_DIFFERENCE, "DeclipDifference", 0, 1, 0);
    AddParameter(DECLIP_LEVEL_FOUND, "DeclipClippingLevelFound", -200, 0, -200);
    for (auto [id, name] : {std::pair{DECLIP_VOL_IN, "DeclipVolIn"},
                            {DECLIP_VOL_IN_MAX, "DeclipVolInMax"},
                            {DECLIP_VOL_OUT, "DeclipVolOut"},
                            {DECLIP_VOL_OUT_MAX, "DeclipVolOutMax"},
                            {DECLIP_CLIPPING, "DeclipClipping"}})
        AddParameter(id, name, -140, 2, -140, AFX_PARAM_NOT_SAVED);
}

CAEDeclipper::~CAEDeclipper() = default;

int CAEDeclipper::UserAsynchronCalc(void* buffer, int32_t length, double* factor, CAEMultiChannelBuffer* channelBuffers)
{
    // The holder pulls the input itself, ahead of the output.
    if (RestorationEngineHolder* holder = Holder()) {
        const int r = GetRestorationEngineServices().ProcessEngineBuffer(holder, this, buffer, length, GetCalcFormat());
        return r < 0 ? r : 0;
    }
    return CAudioEffect::UserAsynchronCalc(buffer, length, factor, channelBuffers);
}

int CAEDeclipper::UserLocalPlayStop()
{
    GetRestorationEngineServices().StopEngine(holder_.Current());
    return 0;
}

void CAEDeclipper::ParameterChanged(int32_t id)
{
    // The meters change with every buffer; the settings set the engine up anew.
    if (id < DECLIP_VOL_IN)
        GetRestorationEngineServices().EngineParameterChanged(holder_.Current(), 1);
}

void CAEDeclipper::UserReset() { GetRestorationEngineServices().EngineParameterChanged(holder_.Current(), 1); }

int CAEDeclipper::SpecialCommand(int32_t code, void* data)
{
    return GetRestorationEngineServices().EngineSpecialCommand(Holder(), code, data);
}
