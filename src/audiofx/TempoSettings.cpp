/*
 * Reads and writes the tempo, pitch and algorithm settings held in the effect chains of objects
 * and of the master, and derives playback speed factors from them and from project tempos. A flag
 * word selects what is meant: the user's container (150), the rate adaption (156) or the combined
 * factors of the whole family. The chain functions work on slot 0; the object and master functions
 * on top of them create missing effects first, and the object ones also handle MIDI, objects
 * without audio and the mirrored values in ple_Tsps. Helpers for effect backups, temporary files,
 * block sizes and key names complete it.
 */
#include "audiofx/TempoSettings.h"

#include "audio/Playback.h"
#include "audio/WaveFile.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/Converters.h"
#include "core/Logger.h"
#include "core/Rounding.h"
#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "listeners/MusicServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

// In semitone order, so the difference of two indexes is an interval. The names are German, with
// the sharp sign in front: B at index 10 is the semitone below H at 11.
constexpr const char* kKeys[12] = {"C", "#C", "D", "#D", "E", "F", "#F", "G", "#G", "A", "B", "H"};

// An object without a sample does not count as MIDI.
bool IsMidi(const PlayListEntry* object) { return object->ple_SI && (object->ple_SI->si_MediaFlags & MF_MIDI); }

// The tempo an arrangement's objects were placed at.
double ReferenceTempo(const ProjektInfo* project)
{
    // A valid initial tempo comes first, then the current tempo for an arrangement or the sample
    // tempo for other projects. These fallbacks are not checked here, so callers test the result
    // with IsValidTempo.
    if (IsValidTempo(project->pi_BPMInitial))
        return project->pi_BPMInitial;
    if (project->pi_Kind == PROJEKT_KIND_VIP)
        return project->pi_BPM;
    return SampleTempoOf(project);
}

// Requests that include the user's own part of the tempo. Without one of these flags a MIDI
// object's own tempo and the stored factor of an object without audio are left out.
constexpr uint32_t kUserOrTotal = TSPS_RES_FLAG_TOTAL_FACTORS | TSPS_RES_FLAG_USER_DEFINED_EFFECT;

// The tolerance is absolute. Callers that want a relative one scale it themselves, as with tempo *
// 1e-6.
bool Near(double a, double b, double tolerance = 1e-6) { return std::fabs(a - b) <= tolerance; }

bool HasParameter(CAudioEffect* e, int32_t id) { return e->IndexOfParameter(id) >= 0; }

// The effects and members a reader walks: the chain's effects of a kind,
// only those switched on unless bypassed ones are read too.
template <typename Visit>
void ForEachOfKind(CAudioEffect* chain, int32_t kind, uint32_t findFlags, Visit visit)
{
    findFlags |= AFX_FIND_BY_FAMILY; // 140 is the whole tempo family
    // Goes through the matches until the visitor returns false.
    for (CAudioEffect* e = chain->FindFirstEff(kind, findFlags); e; e = chain->FindNextEff(kind, findFlags))
        if (!visit(e))
            return;
}

// Gives null for a null effect too, so the result of a failed search can be passed straight in.
CTspsResContainer* AsContainer(CAudioEffect* e) { return dynamic_cast<CTspsResContainer*>(e); }

// Slot 0's chain, edited through a backup that the slot keeps.
CAudioEffect* EditableSlotChain(void** slots)
{
    // slots[0] must not be null. Callers have to edit the returned chain: it is the copy when one
    // was made here, and the slot's chain when a backup already exists or none could be made.
    auto* chain = static_cast<CAudioEffect*>(slots[0]);
    if (!chain->HasBackup())
        if (CAudioEffect* copy = BackupAtLocation(slots, true))
            return copy;
    return chain;
}

// Switches the target on exactly when its settings change the sound, and
// lifts a bypass from an effect that is on.
bool UpdateOnState(CAudioEffect* target)
{
    bool changed = false;
    // Must be asked after the new values are set, since it judges the settings the target has now.
    const bool wanted = target->IsActive(0);
    if (target->IsOn(true) != wanted) {
        target->SwitchOn(wanted);
        changed = true;
    }
    // Lifting the bypass is not reported as a change.
    if (target->IsOn() && target->IsBypassed(true))
        target->SetBypass(false);
    return changed;
}

struct AlgorithmEntry {
    uint32_t code;
    float value;
};
// The tempo-pitch member's mode for each code (codes 1 and 256 select the resample member).
constexpr AlgorithmEntry kAlgorithms[] = {{2, 0.0f},   {4, 2.0f},   {8, 1.0f},    {16, 4.0f},   {32, 3.0f},
                                          {128, 7.0f}, {512, 5.0f}, {1024, 6.0f}, {2048, 8.0f}, {4096, 9.0f}};
// The code a mode reads back as (modes 6 and 7 have none).
uint32_t CodeOfMode(int mode)
{
    // Not a full inverse of kAlgorithms: code 2 sets mode 0, which reads back as 0. Setting code 0
    // again still gives mode 0, because SetAFXChainTSPSResAlgorithm writes that value to the
    // selected member.
    switch (mode) {
    case 0: return 0;
    case 1: return 8;
    case 2: return 4;
    case 3: return 32;
    case 4: return 16;
    case 5: return 512;
    case 8: return 2048;
    case 9: return 4096;
    default: return 0;
    }
}

ProjektInfo* ArrangementOf(PlayListEntry* object, ProjektInfo* project)
{
    // A known project saves the search. The result can be null when no arrangement is found.
    return project ? project : FindVIPOfObjectEx(object, nullptr);
}

// The container or the invisible resample effect the flags aim at.
int32_t TargetKind(uint32_t flags)
{
    // The user flag wins when both are set, as in SetAFXChainTSPSResParams, so the effect brought
    // in is the one that is then edited.
    return (flags & TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION) && !(flags & TSPS_RES_FLAG_USER_DEFINED_EFFECT) ? 156 : 150;
}

// Brings the targeted kind into slot 0 after the slots were made or asked to be.
void BringInTarget(void** slots, int32_t kind, int owner, bool (*update)(void*), void* ownerRecord)
{
    // An empty slot, or one that does not hold a chain, is left alone.
    auto* chain = dynamic_cast<CAudioEffChain*>(static_cast<CAudioEffect*>(slots[0]));
    if (!chain || chain->FindFirstEff(kind, AFX_FIND_NO_CREATE))
        return;
    // The owner's own update gets the first chance to add the effect; it is inserted by hand just
    // when it is still missing afterwards.
    update(ownerRecord);
    // Read from the slot again, because the update may have put another chain there.
    chain = dynamic_cast<CAudioEffChain*>(static_cast<CAudioEffect*>(slots[0]));
    if (chain && !chain->FindFirstEff(kind, AFX_FIND_NO_CREATE))
        InsertEffectOfKind(chain, kind, owner, 1);
}

// These two adapt the owner types to void*, so that BringInTarget can serve objects and the master
// through one function pointer type.
bool UpdateObjectChainOf(void* object) { return UpdateObjectAudioChain(static_cast<PlayListEntry*>(object), nullptr); }
bool UpdateMasterChainOf(void* project) { return UpdateMasterAudioChain(static_cast<ProjektInfo*>(project)); }

// The model's mixer and positions read the factors from ple_Tsps: keep the
// parts just set in step with the effects.
void MirrorObjectFactors(PlayListEntry* object, uint32_t flags)
{
    CAudioEffect* chain = GetObjectChain(object, 0);
    double tempo = 1.0, pitch = 0.0;
    // Rate adaption goes into ts_RateFactor, the user's tempo and pitch into the other two fields.
    // The test matches TargetKind, so the value is read from the effect that was just set.
    if (flags & TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION && !(flags & TSPS_RES_FLAG_USER_DEFINED_EFFECT)) {
        GetAFXChainTSPSResParams(chain, &tempo, nullptr, TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION);
        if (!(flags & TSPS_RES_FLAG_KEEP_TEMPO))
            object->ple_Tsps.ts_RateFactor = static_cast<float>(tempo);
        return;
    }
    // Read back from the effect and not taken from the caller, so the fields hold what the effect
    // accepted. The keep flags protect their field: a change of pitch alone leaves ts_TempoFactor
    // as it was.
    GetAFXChainTSPSResParams(chain, &tempo, &pitch, TSPS_RES_FLAG_USER_DEFINED_EFFECT);
    if (!(flags & TSPS_RES_FLAG_KEEP_TEMPO))
        object->ple_Tsps.ts_TempoFactor = static_cast<float>(tempo);
    if (!(flags & TSPS_RES_FLAG_KEEP_PITCH))
        object->ple_Tsps.ts_Pitch = static_cast<float>(pitch);
}

// Slots made for a setting that left no effect go again.
void FreeIfEmpty(PlayListEntry* object)
{
    // Inactive effects go first, since they would still be counted and keep the chain alive.
    RemoveInactiveObjectEffects(object);
    if (CountObjectEffects(object) == 0)
        FreeObjectAudioChain(object);
}

} // namespace

double SampleTempoOf(const ProjektInfo* project)
{
    // The result need not be a usable tempo, so callers check it; the rendering code, for one,
    // asks for at least 2.0.
    PakoInfo block{};
    PakoInfoFromProject(block, project);
    return GetSampleTempo(&block, 0);
}

bool GetAFXChainTSPSResParams(CAudioEffect* chain, double* tempo, double* pitch, uint32_t flags)
{
    if (tempo)
        *tempo = 1.0;
    if (pitch)
        *pitch = 0.0;
    if (!chain)
        return false;
    // Kind 140 walks the whole family. The user flag narrows this to the first effect of kind 150
    // and the adaption flag to the first of kind 156. Total wins over both, and user over
    // adaption.
    int32_t kind = 140;
    bool firstOnly = false;
    if (flags & TSPS_RES_FLAG_TOTAL_FACTORS) {
        if (flags & TSPS_RES_FLAG_USER_DEFINED_EFFECT)
            TracePrintf(
                "GetPlayListEntryPitchFactor warning: flag TSPS_RES_FLAG_USER_DEFINED_EFFECT is ignored "
                "because TSPS_RES_FLAG_TOTAL_FACTORS is set\n");
        if (flags & TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION)
            TracePrintf(
                "GetPlayListEntryPitchFactor warning: flag TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION is ignored "
                "because TSPS_RES_FLAG_TOTAL_FACTORS is set\n");
    } else if (flags & TSPS_RES_FLAG_USER_DEFINED_EFFECT) {
        if (flags & TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION)
            TracePrintf(
                "GetPlayListEntryPitchFactor warning: flag TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION is ignored "
                "because TSPS_RES_FLAG_USER_DEFINED_EFFECT is set\n");
        kind = 150;
        firstOnly = true;
    } else if (flags & TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION) {
        kind = 156;
        firstOnly = true;
    }
    const bool readBypassed = (flags & TSPS_RES_FLAG_READ_BYPASSED) != 0;
    bool active = false;
    ForEachOfKind(chain, kind, readBypassed ? 0 : AFX_FIND_ONLY_ON, [&](CAudioEffect* e) {
        double t = 1.0, p = 0.0;
        // A container is read through its members, with the total flag so that the walk inside it
        // is not narrowed again. The wish to read bypassed effects is passed down.
        if (e->GetEffectType() == 150 && e->GetEffectKind() == AFX_KIND_CHAIN) {
            active |= GetAFXChainTSPSResParams(e, &t, &p,
                                               TSPS_RES_FLAG_TOTAL_FACTORS | (flags & TSPS_RES_FLAG_READ_BYPASSED));
        } else if (!e->HasProperty(AFX_PROP_NOT_A_TEMPO_FACTOR)) {
            // A bypassed effect counts with a neutral 1.0 and 0.0 unless bypassed ones are to be
            // read. The parameters are looked up first, because an effect of the family may lack
            // one of them.
            if (readBypassed || !e->IsBypassed(true)) {
                if (HasParameter(e, CTempoPitchEff::kTempo))
                    t = e->GetParameterValueById(CTempoPitchEff::kTempo);
                if (HasParameter(e, CTempoPitchEff::kPitch))
                    p = e->GetParameterValueById(CTempoPitchEff::kPitch);
            }
            active |= e->IsOn(true) && !e->IsBypassed(true);
        }
        if (tempo)
            *tempo *= t;
        if (pitch)
            *pitch += p;
        return !firstOnly;
    });
    return active;
}

// False covers missing slots, a missing target effect and values that were already set. The caller
// cannot tell these apart from the result.
bool SetAFXChainTSPSResParams(void** slots, double tempo, double pitch, uint32_t flags)
{
    if (!slots || !slots[0])
        return false;
    CAudioEffect* chain = EditableSlotChain(slots);
    // Values within 1e-6 of neutral are snapped to it, so that exact comparisons with 1.0 and 0.0
    // hold later on.
    if (Near(tempo, 1.0))
        tempo = 1.0;
    if (Near(pitch, 0.0))
        pitch = 0.0;
    if ((flags & TSPS_RES_FLAG_USER_DEFINED_EFFECT) && (flags & TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION)) {
        TracePrintf(
            "SetAFXChainTSPSResParams flags missmatch: TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION ignored because "
            "TSPS_RES_FLAG_USER_DEFINED_EFFECT is set\n");
        flags &= ~TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION;
    } else if ((flags & TSPS_RES_FLAG_TOTAL_FACTORS) && !(flags & TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION) &&
               !(flags & TSPS_RES_FLAG_USER_DEFINED_EFFECT)) {
        TracePrintf(
            "SetAFXChainTSPSResParams flags missmatch: flag TSPS_RES_FLAG_TOTAL_FACTORS expects either "
            "TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION or TSPS_RES_FLAG_USER_DEFINED_EFFECT, by default "
            "TSPS_RES_FLAG_USER_DEFINED_EFFECT will be used\n");
        flags |= TSPS_RES_FLAG_USER_DEFINED_EFFECT;
    }
    CAudioEffect* target = nullptr;
    if (flags & TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION) {
        target = chain->FindFirstEff(156, 0);
    } else if (CTspsResContainer* container = AsContainer(chain->FindFirstEff(150, 0))) {
        // The flag switches the container to member 149 or 148 before that member is edited. With
        // neither flag the member selected now takes the values.
        if (flags & TSPS_RES_FLAG_RESAMPLE) {
            container->SetParameterValueById(CTspsResContainer::kMember, 1.0f);
            target = container->Member(149);
        } else if (flags & TSPS_RES_FLAG_TEMPO_PITCH) {
            container->SetParameterValueById(CTspsResContainer::kMember, 0.0f);
            target = container->Member(148);
        } else {
            target = container->SelectedMember();
        }
    }
    if (!target) {
        TracePrintf("SetAFXChainTSPSResParams warning: effect is not available, skip\n");
        return false;
    }
    bool changed = false;
    auto set = [&](int32_t id, double value) {
        // Compared as float because the parameter is one: 1.1 as a double differs from 1.1f, so
        // each call would report a change. An effect without the parameter is passed over.
        if (HasParameter(target, id) && target->GetParameterValueById(id) != static_cast<float>(value)) {
            target->SetParameterValueById(id, static_cast<float>(value), true, true);
            changed = true;
        }
    };
    if (!(flags & TSPS_RES_FLAG_KEEP_TEMPO))
        set(CTempoPitchEff::kTempo, tempo);
    if (!(flags & TSPS_RES_FLAG_KEEP_PITCH))
        set(CTempoPitchEff::kPitch, pitch);
    // Comes after the values are set, because the on state is derived from them.
    if (flags & TSPS_RES_FLAG_UPDATE)
        changed |= UpdateOnState(target);
    return changed;
}

uint32_t GetAFXChainTSPSResAlgorithm(CAudioEffect* chain)
{
    // 0 covers no chain, nothing switched on and a mode without a code. When several effects are
    // on, a later one overwrites the code of an earlier one.
    uint32_t code = 0;
    if (!chain)
        return 0;
    ForEachOfKind(chain, 140, AFX_FIND_ONLY_ON, [&](CAudioEffect* e) {
        if (e->IsBypassed(true))
            return true;
        if (e->GetEffectKind() == AFX_KIND_CHAIN) {
            // A container's members decide in its place.
            for (int i = 0; i < e->GetEffectCount(); ++i)
                if (CAudioEffect* m = e->GetEffectAt(i); m && m->IsOn() && !m->IsBypassed(true)) {
                    // Resampling reads back as 1, also when it was chosen with code 256.
                    if (m->GetEffectType() == 149)
                        code = 1;
                    else if (m->GetEffectType() == 148 && HasParameter(m, CTempoPitchEff::kMode))
                        code = CodeOfMode(static_cast<int>(m->GetParameterValueById(CTempoPitchEff::kMode)));
                }
        } else if (e->GetEffectType() == 149) {
            code = 1;
        } else if (e->GetEffectType() == 148 && HasParameter(e, CTempoPitchEff::kMode)) {
            code = CodeOfMode(static_cast<int>(e->GetParameterValueById(CTempoPitchEff::kMode)));
        }
        return true;
    });
    return code;
}

bool SetAFXChainTSPSResAlgorithm(void** slots, uint32_t code, uint32_t flags)
{
    if (!slots || !slots[0])
        return false;
    CAudioEffect* chain = EditableSlotChain(slots);
    CTspsResContainer* container = AsContainer(chain->FindFirstEff(150, 0));
    if (!container) {
        TracePrintf("SetAFXChainTSPSResAlgorithm warning: tspsres container effect is not available, skip\n");
        return false;
    }
    bool changed = false;
    auto selectMember = [&](bool resample) {
        const float member = container->GetParameterValueById(CTspsResContainer::kMember);
        // The selector is a float, and 0.5 divides the two members. Nothing is written when the
        // wanted one is already selected, so playback is not marked for a restart without need.
        if (resample ? member < 0.5f : member > 0.5f) {
            container->SetParameterValueById(CTspsResContainer::kMember, resample ? 1.0f : 0.0f, false);
            container->UpdateMembers();
            chain->SetStateFlags(EFFECT_RESTART_MARK);
            changed = true;
        }
        // The member not chosen must not run beside the chosen one.
        CAudioEffect* other = container->Member(resample ? 148 : 149);
        // The selector is read once more: the other member is switched off only if the wanted one
        // is really selected, so the member in use is not silenced.
        if (container->GetParameterValueById(CTspsResContainer::kMember) == (resample ? 1.0f : 0.0f) && other &&
            other->IsOn()) {
            other->SwitchOn(false);
            TracePrintf(resample ? "tempo pitch effect on/off state was corrected\n"
                                 : "resample effect on/off state was corrected\n");
        }
    };
    float value = 0.0f;
    CAudioEffect* target = nullptr;
    // 0 writes mode 0 to whichever member is selected. 1 and 256 choose the resample member with
    // mode 0 or 1. Other codes choose the tempo-pitch member and take the mode from the table, so
    // 512 gives mode 5.
    if (code == 0) {
        target = container->SelectedMember();
    } else if (code == 1 || code == 256) {
        selectMember(true);
        value = code == 1 ? 0.0f : 1.0f;
        target = container->Member(149);
    } else {
        selectMember(false);
        const auto* entry = std::find_if(std::begin(kAlgorithms), std::end(kAlgorithms),
                                         [&](const AlgorithmEntry& a) { return a.code == code; });
        if (entry == std::end(kAlgorithms)) {
            TracePrintf("SetAFXChainTSPSResAlgorithm warning: effect is not available, skip\n");
            // The member may have been switched before the code proved unknown, so that change is
            // still reported.
            return changed;
        }
        value = entry->value;
        target = container->Member(148);
    }
    if (!target) {
        TracePrintf("SetAFXChainTSPSResAlgorithm warning: effect is not available, skip\n");
        return changed;
    }
    if (HasParameter(target, CTempoPitchEff::kMode) &&
        !Near(target->GetParameterValueById(CTempoPitchEff::kMode), value)) {
        target->SetParameterValueById(CTempoPitchEff::kMode, value, true, true);
        // A new mode needs a restart of the chain just as a new member does.
        chain->SetStateFlags(EFFECT_RESTART_MARK);
        changed = true;
    }
    if (flags & TSPS_RES_FLAG_UPDATE)
        changed |= UpdateOnState(target);
    return changed;
}

// The source depends on the object: MIDI is computed from tempo and transposition, audio is read
// from the effect chain, and other objects use the stored factor. For audio the result tells
// whether an effect is active; for the others, whether a value asked for differs from neutral.
bool GetPlayListEntryTSPSResParams(PlayListEntry* object, double* tempo, double* pitch, uint32_t flags,
                                   ProjektInfo* project)
{
    if (tempo)
        *tempo = 1.0;
    if (pitch)
        *pitch = 0.0;
    if (!object)
        return false;
    if (IsMidi(object)) {
        bool differs = false;
        if (tempo) {
            ProjektInfo* vip = ArrangementOf(object, project);
            if (!vip) {
                TracePrintf("%s(%ld): GetPlayListEntryTSPSResParams: cannot get tempo for %s PLE - no VIP found\n",
                            "TempoSettings.cpp", static_cast<long>(__LINE__), object->ple_Name);
            } else {
                const double reference = ReferenceTempo(vip);
                const bool valid = IsValidTempo(reference);
                // Total factors apply both steps and the reference cancels out: a reference of 100
                // and an object at 150 BPM give 100 / 120 * 150 / 100 = 1.25, which is 150 over
                // 120. The user flag alone gives 1.5, relative to the arrangement.
                if (flags & (TSPS_RES_FLAG_TOTAL_FACTORS | TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION)) {
                    if (valid)
                        *tempo = reference / 120.0;
                    else
                        TracePrintf(
                            "%s(%ld): GetPlayListEntryTSPSResParams: cannot get tempo for %s PLE - invalid "
                            "reference tempo\n",
                            "TempoSettings.cpp", static_cast<long>(__LINE__), object->ple_Name);
                }
                if ((flags & kUserOrTotal) && valid)
                    *tempo *= object->ple_BPM / reference;
                differs = !Near(*tempo, 1.0);
            }
        }
        if (pitch) {
            *pitch = object->ple_Transpose;
            differs |= object->ple_Transpose != 0;
        }
        return differs;
    }
    if (ObjectHasAudio(object))
        return GetAFXChainTSPSResParams(GetObjectChain(object, 0), tempo, pitch, flags);
    // A stored factor of 0 or less counts as not set and leaves the tempo at 1.0. Pitch stays 0
    // for such objects.
    if ((flags & kUserOrTotal) && tempo && object->ple_Tsps.ts_TempoFactor > 0.0f)
        *tempo = object->ple_Tsps.ts_TempoFactor;
    return tempo && !Near(*tempo, 1.0);
}

// Gives the neutral 1.0 when there is no object or no usable tempo.
double GetPlayListEntryTimeFactor(PlayListEntry* object, uint32_t flags, ProjektInfo* project)
{
    double tempo = 1.0;
    GetPlayListEntryTSPSResParams(object, &tempo, nullptr, flags, project);
    return tempo;
}

double GetPlayListEntryPitchFactor(PlayListEntry* object, uint32_t flags)
{
    double pitch = 0.0;
    GetPlayListEntryTSPSResParams(object, nullptr, &pitch, flags, nullptr);
    return pitch;
}

bool SetPlayListEntryTSPSResParams(PlayListEntry* object, double tempo, double pitch, uint32_t flags,
                                   ProjektInfo* project)
{
    if (!object)
        return false;
    const bool setTempo = !(flags & TSPS_RES_FLAG_KEEP_TEMPO), setPitch = !(flags & TSPS_RES_FLAG_KEEP_PITCH);
    double currentTempo = 1.0, currentPitch = 0.0;
    // The values before the change serve the early exits here and the comparison of the time
    // factor at the end.
    GetPlayListEntryTSPSResParams(object, &currentTempo, &currentPitch, flags, project);
    // The early exits apply when just one of the two values is to be set; with both, the
    // comparison is made further down. The tempo tolerance is relative, 4e-6 at a factor of 4.
    if (setTempo && !setPitch && Near(tempo, currentTempo, currentTempo * 1e-6))
        return false;
    if (setPitch && !setTempo && Near(pitch, currentPitch))
        return false;
    bool changed = false;
    if (IsMidi(object)) {
        // A MIDI object has no rate adaption to set.
        if (!(flags & kUserOrTotal))
            return false;
        ProjektInfo* vip = ArrangementOf(object, project);
        if (setTempo && tempo != currentTempo) {
            double reference = 120.0;
            // Has to mirror the reading side. With total factors 1.25 means 1.25 * 120 = 150 BPM;
            // with the user flag alone and an arrangement at 100, it takes 1.5 to reach the same
            // 150.
            if ((flags & TSPS_RES_FLAG_USER_DEFINED_EFFECT) && !(flags & TSPS_RES_FLAG_TOTAL_FACTORS)) {
                reference = 0.0;
                if (vip)
                    reference = ReferenceTempo(vip);
                else
                    TracePrintf(
                        "%s(%ld): GetPlayListEntryTSPSResParams: cannot get tempo for %s PLE - no VIP "
                        "found\n",
                        "TempoSettings.cpp", static_cast<long>(__LINE__), object->ple_Name);
            }
            if (!IsValidTempo(reference)) {
                TracePrintf(
                    "%s(%ld) SetPlayListEntryTSPSResParams: cannot set tempo for %s PLE - invalid reference "
                    "tempo\n",
                    "TempoSettings.cpp", static_cast<long>(__LINE__), object->ple_Name);
            } else if (GetMusicServices().SetMidiObjectTempo(object, reference * tempo)) {
                changed = true;
                if (vip)
                    NotifyObjectEvent(vip, object, ObjectEvent::TempoPitchChanged);
            }
        }
        // Transposition is kept in whole semitones, so 2.6 is stored as 3.
        if (setPitch && !Near(pitch, currentPitch)) {
            object->ple_Transpose = static_cast<int32_t>(std::lround(pitch));
            changed = true;
        }
        return changed;
    }
    if (ObjectHasAudio(object)) {
        // Neutral values do not create anything, since a missing effect already means tempo 1 and
        // pitch 0. Effects that exist are still reset below.
        const bool neutral = (!setTempo || tempo == 1.0) && (!setPitch || pitch == 0.0);
        const bool create = (flags & TSPS_RES_FLAG_UPDATE) && !neutral;
        const bool created = create && !object->ple_AudioFX;
        if (created)
            InitObjectAudioFX(ArrangementOf(object, project), object, nullptr, -1);
        // Must come before the values are set, because SetAFXChainTSPSResParams skips a target it
        // does not find.
        if (create && object->ple_AudioFX)
            BringInTarget(object->ple_AudioFX, TargetKind(flags), AFX_OWNER_OBJECT, UpdateObjectChainOf, object);
        changed = SetAFXChainTSPSResParams(object->ple_AudioFX, tempo, pitch, flags);
        if (changed)
            MirrorObjectFactors(object, flags);
        // Just slots made in this call may go again; slots the object had before are kept.
        if (created)
            FreeIfEmpty(object);
    } else if ((flags & kUserOrTotal) && setTempo) {
        // Without audio there is no chain, so the factor lives in the object itself. Pitch and
        // rate adaption have no effect here.
        const double stored = object->ple_Tsps.ts_TempoFactor;
        if (!Near(tempo, stored, tempo * 1e-6)) {
            object->ple_Tsps.ts_TempoFactor = static_cast<float>(tempo);
            changed = true;
        }
    }
    // The tempo was to be kept, yet switching an effect on or off can bring its tempo into force
    // or take it away. The object then has to follow the new time factor.
    if (!setTempo && !Near(GetPlayListEntryTimeFactor(object, flags, project), currentTempo)) {
        if (ProjektInfo* vip = ArrangementOf(object, project))
            ApplyObjectTimeFactor(vip, object, false);
        object->ple_Flags |= PLE_REDRAW;
    }
    return changed;
}

// The pitch of 0.0 is a filler that is not applied, because the keep flag for pitch is forced on.
// A keep flag for tempo from the caller is taken out, as it would make the call pointless.
bool SetPlayListEntryTimeFactor(PlayListEntry* object, double factor, uint32_t flags, ProjektInfo* project)
{
    return SetPlayListEntryTSPSResParams(object, factor, 0.0,
                                         (flags & ~TSPS_RES_FLAG_KEEP_TEMPO) | TSPS_RES_FLAG_KEEP_PITCH, project);
}

uint32_t GetObjectTempoState(PlayListEntry* object, uint32_t)
{
    if (!object)
        return 0;
    if (ObjectHasAudio(object))
        return GetAFXChainTSPSResAlgorithm(GetObjectChain(object, 0));
    // A stored factor other than 1 reads as code 8, the code of mode 1.
    const float stored = object->ple_Tsps.ts_TempoFactor;
    return stored > 0.0f && !Near(stored, 1.0) ? 8 : 0;
}

bool SetObjectTempoAlgorithm(PlayListEntry* object, int32_t code, uint32_t flags)
{
    if (!ObjectHasAudio(object) || code < 0)
        return false;
    // Slots are made for a real code with the update flag. Code 0 on an object without slots
    // therefore ends in false below.
    const bool created = !object->ple_AudioFX && (flags & TSPS_RES_FLAG_UPDATE) && code > 0;
    if (created)
        InitObjectAudioFX(ArrangementOf(object, nullptr), object, nullptr, -1);
    if (!object->ple_AudioFX)
        return false;
    // Kind 150 whatever the flags say, because the algorithm belongs to the container's members.
    BringInTarget(object->ple_AudioFX, 150, AFX_OWNER_OBJECT, UpdateObjectChainOf, object);
    const bool changed = SetAFXChainTSPSResAlgorithm(object->ple_AudioFX, static_cast<uint32_t>(code), flags);
    if (created)
        FreeIfEmpty(object);
    return changed;
}

// Splits one stored factor into the rate adaption, which follows from the two sample rates, and
// the user's own part. The adaption is set first and the user's part is judged against what
// remains.
void RestoreObjectTimeFactors(PlayListEntry* object, int32_t storedSampleRate, double storedFactor)
{
    if (!object || storedSampleRate <= 0)
        return;
    const int32_t sourceRate = object->ple_PI ? object->ple_PI->pi_Periods : storedSampleRate;
    // A source now at 48000 Hz with 44100 stored gives about 1.088. Without a source project both
    // rates are the same and the adaption is 1.
    const double adaption = static_cast<double>(sourceRate) / storedSampleRate;
    if (CAudioEffChain* chain = GetObjectChain(object, 0)) {
        // Older settings stored a rate adaption as the user's resampling.
        bool older = false;
        // One effect with an older settings version is enough. A version of 0 or less is not
        // counted as old.
        for (int i = 0; i < chain->GetEffectCount(); ++i)
            if (CAudioEffect* e = chain->GetEffectAt(i))
                older |= e->GetSettingsVersion() > 0 && static_cast<uint32_t>(e->GetSettingsVersion()) < 0x0D240003u;
        // The user's factor is reset just when it is plain resampling by exactly the adaption.
        // Otherwise the same ratio would count twice once the adaption is set below.
        if (older && GetObjectTempoState(object, TSPS_RES_FLAG_USER_DEFINED_EFFECT) == 1 &&
            Near(GetPlayListEntryTimeFactor(object, TSPS_RES_FLAG_USER_DEFINED_EFFECT, nullptr), adaption))
            SetPlayListEntryTimeFactor(object, 1.0, 0x201, nullptr);
    }
    double f = 1.0;
    if (sourceRate != storedSampleRate) {
        f = adaption;
        SetPlayListEntryTimeFactor(object, f, 0x401, nullptr);
    }
    // The user's part as it stands now, times the adaption. If this already gives the stored
    // factor, there is nothing left to correct.
    const double total = GetPlayListEntryTimeFactor(object, TSPS_RES_FLAG_USER_DEFINED_EFFECT, nullptr) * f;
    if (Near(total, storedFactor))
        return;
    // The first value is chosen when there is an adaption and the rest is small. With an adaption
    // and total of 1.088, a stored 1.1 lies within 0.1 and gives 0x501, while a stored 1.5 gives
    // 0x301.
    const uint32_t flags = f != 1.0 && Near(total, storedFactor, 0.1) ? 0x501 : 0x301;
    SetPlayListEntryTimeFactor(object, storedFactor, flags, nullptr);
}

bool GetMasterTSPSResParams(ProjektInfo* project, double* tempo, double* pitch, uint32_t flags)
{
    // Slot 0 alone is read. Without slots the null chain yields the neutral values and false.
    int32_t count = 0;
    void** slots = GetMasterSlots(project, &count);
    return GetAFXChainTSPSResParams(slots && count > 0 ? static_cast<CAudioEffect*>(slots[0]) : nullptr, tempo, pitch,
                                    flags);
}

double GetMasterTempoFactor(ProjektInfo* project, uint32_t flags)
{
    double tempo = 1.0;
    GetMasterTSPSResParams(project, &tempo, nullptr, flags);
    return tempo;
}

double GetMasterPitchFactor(ProjektInfo* project, uint32_t flags)
{
    double pitch = 0.0;
    GetMasterTSPSResParams(project, nullptr, &pitch, flags);
    return pitch;
}

uint32_t GetMasterTempoState(ProjektInfo* project, uint32_t)
{
    int32_t count = 0;
    void** slots = GetMasterSlots(project, &count);
    return slots && count > 0 ? GetAFXChainTSPSResAlgorithm(static_cast<CAudioEffect*>(slots[0])) : 0;
}

bool SetMasterTempoPitch(ProjektInfo* project, double tempo, double pitch, uint32_t flags)
{
    if (!project)
        return false;
    const bool setTempo = !(flags & TSPS_RES_FLAG_KEEP_TEMPO), setPitch = !(flags & TSPS_RES_FLAG_KEEP_PITCH);
    double currentTempo = 1.0, currentPitch = 0.0;
    GetMasterTSPSResParams(project, &currentTempo, &currentPitch, flags);
    // Compared exactly, unlike the object variant: a tiny step passes here, and
    // SetAFXChainTSPSResParams decides in float whether it is a change.
    if ((setTempo && !setPitch && tempo == currentTempo) || (setPitch && !setTempo && pitch == currentPitch))
        return false;
    const bool neutral = (!setTempo || tempo == 1.0) && (!setPitch || pitch == 0.0);
    // As with objects, neutral values do not create slots or effects.
    const bool create = (flags & TSPS_RES_FLAG_UPDATE) && !neutral;
    if (create && !project->pi_AudioFX)
        InitMasterAudioFX(project);
    if (create && project->pi_AudioFX)
        BringInTarget(project->pi_AudioFX, TargetKind(flags), AFX_OWNER_MASTER, UpdateMasterChainOf, project);
    return SetAFXChainTSPSResParams(project->pi_AudioFX, tempo, pitch, flags);
}

// Changes mode 2 to 3 and mode 4 to 1 in the first matching effect of each master slot and returns
// how many were changed. The new modes are not converted themselves, so a second run leaves them
// as they are.
int ConvertMasterTempoModes(ProjektInfo* project)
{
    int32_t count = 0;
    void** slots = GetMasterSlots(project, &count);
    int converted = 0;
    for (int32_t i = 0; slots && i < count; ++i) {
        auto* chain = static_cast<CAudioEffect*>(slots[i]);
        CAudioEffect* e = chain ? chain->FindFirstEff(148, AFX_FIND_SKIP_INVISIBLE) : nullptr;
        if (!e)
            continue;
        const float mode = e->GetParameterValueById(CTempoPitchEff::kMode);
        if (mode == 2.0f || mode == 4.0f) {
            e->SetParameterValueById(CTempoPitchEff::kMode, mode == 2.0f ? 3.0f : 1.0f);
            ++converted;
        }
    }
    return converted;
}

// Mode 0 stands for not chosen yet. True means the member was found in that state; false means
// there is no member or its mode had been set before.
bool PrepareTempoPitchMode(void** slots, PlayListEntry* object, int mode)
{
    if (!slots || !slots[0])
        return false;
    CTspsResContainer* container = AsContainer(
        static_cast<CAudioEffect*>(slots[0])->FindFirstEff(150, AFX_FIND_NO_CREATE));
    CAudioEffect* member = container ? container->Member(148) : nullptr;
    if (!member)
        return false;
    auto set = [&](int32_t id, float value) { member->SetParameterValueById(id, value, true, true); };
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    const int32_t algoInfo = source ? source->pi_Pako.pako_TsAlgoInfo : 0;
    // Bit 9 is the 0x200 bit that the offline stretch tests in the same word.
    const float useMarkers = (algoInfo >> 9) & 1 ? 1.0f : 0.0f;
    // A mode set before is kept unless the mode argument is 2, which puts 8 in its place. The
    // marker setting still follows the source.
    if (static_cast<int>(member->GetParameterValueById(CTempoPitchEff::kMode)) != 0) {
        if (source)
            set(CTempoPitchEff::kUseBeatMarkers, useMarkers);
        if (mode == 2)
            set(CTempoPitchEff::kMode, 8.0f);
        return false;
    }
    // Without an object there are no markers or music information to go by, so a fixed choice is
    // made.
    if (!object) {
        set(CTempoPitchEff::kMode, mode == 2 ? 8.0f : 1.0f);
        set(CTempoPitchEff::kModeUsesMarkers, 0.0f);
        set(CTempoPitchEff::kPlaybackMode, 1.0f);
        return true;
    }
    // Without audio there is nothing to choose from, and the mode stays 0.
    if (!source || !object->ple_SI || !(object->ple_SI->si_MediaFlags & MF_AUDIO_MASK))
        return true;
    const int m = algoInfo & 0xFF;
    int beats = 0;
    // Beats are known by name, ignoring case. Position is not looked at, so two beats at one place
    // count twice here.
    for (auto* marker = FirstEntry<MarkerListEntry>(&source->pi_CursorList); marker; marker = NextEntry(marker))
        beats += strcasecmp(marker->mle_Name, "Beat") == 0;
    // Three is the least for a beat mode. listed means the markers themselves are there, counted
    // that the project's own tally says so; kModeUsesMarkers is set to 1 just for listed ones.
    const bool listed = beats >= 3;
    const bool counted = source->pi_BeatMarkerCount >= 3;
    set(CTempoPitchEff::kUseBeatMarkers, useMarkers);
    // A preference of 1 needs beats and gives mode 2, while 2 gives mode 1 with or without them.
    // Otherwise three listed beats give mode 3, a tally alone gives 2 and no beats give 1, which
    // is also where a preference of 1 without beats ends.
    if ((m == 1 || m == 2) && (listed || counted || m == 2)) {
        set(CTempoPitchEff::kMode, m == 1 ? 2.0f : 1.0f);
        set(CTempoPitchEff::kModeUsesMarkers, listed ? 1.0f : 0.0f);
    } else if (listed) {
        set(CTempoPitchEff::kMode, 3.0f);
        set(CTempoPitchEff::kModeUsesMarkers, 1.0f);
    } else if (counted) {
        set(CTempoPitchEff::kMode, 2.0f);
        set(CTempoPitchEff::kModeUsesMarkers, 0.0f);
    } else {
        set(CTempoPitchEff::kMode, 1.0f);
        set(CTempoPitchEff::kModeUsesMarkers, 0.0f);
    }
    set(CTempoPitchEff::kPlaybackMode, 1.0f);
    // Judged by the mode chosen above: a mode argument of 1 turns 1 and 3 into 8 but leaves 2, and
    // an argument of 2 gives 8 in each case.
    const float chosen = member->GetParameterValueById(CTempoPitchEff::kMode);
    if ((mode == 1 && (chosen == 1.0f || chosen == 3.0f)) || mode == 2)
        set(CTempoPitchEff::kMode, 8.0f);
    return true;
}

CAudioEffect* BackupAtLocation(void** location, bool keep)
{
    if (!location || !*location)
        return nullptr;
    // The effect is handed the address of its own slot, which lets it change the pointer there.
    // Callers should use the returned effect or read the slot again.
    auto** slot = reinterpret_cast<CAudioEffect**>(location);
    return (*slot)->BackupAtLocation(slot, keep);
}

CAudioEffect* BackupInChain(CAudioEffect* effect, CAudioEffect* chain)
{
    return effect ? effect->BackupInChain(chain, false) : nullptr;
}

CAudioEffect* RestoreAudioEffectBackup(void** location)
{
    if (!location || !*location)
        return nullptr;
    auto** slot = reinterpret_cast<CAudioEffect**>(location);
    return (*slot)->RestoreAudioEffectBackup(slot);
}

// False for a null effect as well as for a negative result.
bool DropBackup(CAudioEffect* effect) { return effect && effect->DropBackup() >= 0; }

// On success the file exists and is empty, which keeps the name taken; removing it is up to the
// caller. The buffer has to hold the folder, the name and the closing zero.
bool MakeTempFileName(char* buffer, size_t size)
{
    const char* folder = std::getenv("TMPDIR");
    // An empty variable is treated like one that is not set.
    if (!folder || !*folder)
        folder = "/tmp";
    const int n = std::snprintf(buffer, size, "%s/PAKXXXXXX.tmp", folder);
    // mkstemps fills in the six X in place and is told that the 4 characters of ".tmp" follow
    // them. A cut-off path is not passed on, since its template would be incomplete.
    const int fd = n < 0 || static_cast<size_t>(n) >= size ? -1 : mkstemps(buffer, 4);
    if (fd < 0) {
        TracePrintf("MakeTempFileName: no temporary file in %s\n", folder);
        return false;
    }
    // Just the name is wanted, so the descriptor is closed to avoid leaking one per call.
    close(fd);
    return true;
}

// A sample at 100 BPM adapted to 120 plays at 1.2. MIDI objects, objects without a source project
// and sources without both tempos give 1.
double GetObjectSpeedFactor(PlayListEntry* object)
{
    if (!object || IsMidi(object) || !object->ple_PI)
        return 1.0;
    const double adapted = object->ple_PI->pi_BPMAdaptRealtime;
    const double tempo = SampleTempoOf(object->ple_PI);
    return IsValidTempo(adapted) && tempo > 1.0 ? adapted / tempo : 1.0;
}

double GetProjektTempoFactor(ProjektInfo* project, PlayListEntry* object)
{
    if (!project && object)
        project = FindVIPOfObject(object);
    if (!project)
        return 1.0;
    if (object && IsMidi(object)) {
        // MIDI follows the arrangement's current tempo relative to the one its objects were placed
        // at.
        const double reference = ReferenceTempo(project);
        return IsValidTempo(reference) ? project->pi_BPM / reference : 1.0;
    }
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    // Without a valid initial tempo in the arrangement, or without a source, the object does not
    // follow the tempo.
    if (!IsValidTempo(project->pi_BPMInitial) || !source)
        return 1.0;
    // 0 means not set. The default is stored in the source, so this query can change the project;
    // it also keeps the divisions below from dividing by zero.
    if (source->pi_BPMMultipleToVIP == 0.0)
        source->pi_BPMMultipleToVIP = 1.0;
    const double m = source->pi_BPMMultipleToVIP;
    // The adapted tempo goes first because GetObjectSpeedFactor has already brought the source to
    // it; this factor covers the way from there to the arrangement.
    if (IsValidTempo(source->pi_BPMAdaptRealtime))
        return project->pi_BPM / (m * source->pi_BPMAdaptRealtime);
    if (IsValidTempo(source->pi_BPMInitial))
        return project->pi_BPM / (m * source->pi_BPMInitial);
    if (IsValidTempo(source->pi_BPM))
        return project->pi_BPM / source->pi_BPM;
    // A source without a tempo of its own follows the arrangement's change since its initial
    // tempo.
    return project->pi_BPM / project->pi_BPMInitial;
}

// The two factors join at the adapted tempo. For a sample at 100 BPM adapted to 120, in an
// arrangement at 150 with a multiple of 1, they are 1.2 and 1.25, together 1.5, which is 150 over
// 100.
double GetObjectTotalSpeedFactor(PlayListEntry* object, ProjektInfo* project)
{
    return GetObjectSpeedFactor(object) * GetProjektTempoFactor(project, object);
}

int32_t ScaleBlockSizeForTempo(int32_t* blockSize, int32_t minimum, double factor, bool allowLarge)
{
    // A factor this close to 0 would make the division blow up, so the size stays as it is.
    if (std::fabs(factor) < 1e-6)
        return *blockSize;
    // A factor of 2 turns 8192 into 4096, and 0.1 turns it into 81920, which the limit cuts to
    // 32768. The limit comes after the minimum and so wins over a larger one.
    double size = std::max<double>(*blockSize / factor, minimum);
    if (!allowLarge)
        size = std::min(size, 32768.0);
    *blockSize = static_cast<int32_t>(size);
    return *blockSize;
}

void TransposeKeyName(char* keyName, double semitones)
{
    // More than an octave either way leaves the name untouched.
    if (!keyName || semitones == 0.0 || semitones < -12.0 || semitones > 12.0)
        return;
    // Tests the first decimal: 1.5 compares 10 with 15 and clears the name, since no key lies
    // between two semitones. 1.05 compares 10 with 10, passes and counts as 1.
    if (std::trunc(semitones) * 10.0 != std::trunc(semitones * 10.0)) {
        keyName[0] = '\0';
        return;
    }
    for (int i = 0; i < 12; ++i) {
        // The first two characters; a one-letter name matches with its end.
        if (std::strncmp(keyName, kKeys[i], 2) != 0)
            continue;
        // One wrap is enough because the shift is at most 12. C down by 1 goes from -1 to 11, H; H
        // up by 2 goes from 13 to 1, #C.
        int to = i + static_cast<int>(std::trunc(semitones));
        to += to < 0 ? 12 : (to > 11 ? -12 : 0);
        // The buffer needs room for three bytes, as a one-letter name can become one with a sharp
        // sign.
        std::strcpy(keyName, kKeys[to]);
        return;
    }
}

// Gives the shorter way from one key to the other, negative for down. When it returns false,
// semitones is left untouched.
bool GetKeyInterval(const char* fromKey, const char* toKey, int32_t* semitones)
{
    if (!fromKey || !toKey || !*fromKey || !*toKey)
        return false;
    // Names that agree in their first three characters, ignoring case, count as the same key.
    if (strncasecmp(fromKey, toKey, 3) == 0) {
        *semitones = 0;
        return true;
    }
    struct Key {
        char letter = 0; // 0: any letter
        bool sharp = false;
    };
    auto keyOf = [](const char* name) {
        Key k;
        // The sharp sign may stand anywhere, so "C#" and "#C" read the same.
        k.sharp = std::strchr(name, '#') != nullptr;
        for (const char* c = name; *c && !k.letter; ++c) {
            const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            // The first letter from A to H is the key; whatever follows it is ignored.
            if (u >= 'A' && u <= 'H')
                k.letter = u;
        }
        return k;
    };
    auto matches = [](const Key& k, int position) {
        const char* name = kKeys[position % 12];
        const bool sharp = name[0] == '#';
        // Both must agree on the sharp sign. A name without a letter matches the first key that
        // has the same sharpness.
        return sharp == k.sharp && (!k.letter || std::strchr(name, k.letter));
    };
    const Key from = keyOf(fromKey), to = keyOf(toKey);
    int start = -1;
    // Searches the second octave, 12 to 23, so that stepping down by up to 11 stays at 1 or above
    // and the remainder in matches is not negative.
    for (int p = 12; p < 24 && start < 0; ++p)
        if (matches(from, p))
            start = p;
    // The table has no such key, as with "#E".
    if (start < 0)
        return false;
    int down = -1, up = -1;
    // The nearest match below, then the nearest above; -1 stays when none is found.
    for (int d = 0; d < 12 && down < 0; ++d)
        if (matches(to, start - d))
            down = d;
    for (int d = 0; d < 12 && up < 0; ++d)
        if (matches(to, start + d))
            up = d;
    if (down <= 0 && up <= 0)
        return false;
    // The shorter way wins and a tie goes up: C to G is 7 up or 5 down and gives -5, while C to #F
    // is 6 either way and gives 6.
    if (up > 0 && (down <= 0 || up <= down))
        *semitones = up;
    else
        *semitones = -down;
    return true;
}
