#include "audiofx/VirtualAudioEffect.h"

#include "core/Logger.h"

#include <utility>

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

CVirtualDenoiser::CVirtualDenoiser(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec)
    : CVirtualAudioEffect(compound, type, playSpec)
{
    AddParameter(0, "Noise reduction", 0.0f, 1.0f, 0.5f);
}

CVirtualDehisser::CVirtualDehisser(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec)
    : CVirtualAudioEffect(compound, type, playSpec)
{
    AddParameter(0, "Hiss reduction", 0.0f, 1.0f, 0.5f);
}

CVirtualFFT_Filter::CVirtualFFT_Filter(CCompoundEffChain* compound, int32_t type, const AFXPlaySpec* playSpec)
    : CVirtualAudioEffect(compound, type, playSpec)
{
    AddParameter(0, "Filter amount", 0.0f, 1.0f, 0.0f);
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
