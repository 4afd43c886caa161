/*
 * Builds, sorts, runs and frees the effect chains kept in slot arrays on the project (the master)
 * and on its objects. The default rows list the effect types for a slot; they fill new chains,
 * sort existing ones and decide where a single effect is inserted. Playback has two levels: a
 * global start with a play spec, then a local start at the first block a chain has to process.
 * RunSlotChain then feeds a copy of the block through a thread-local source, and the chain writes
 * its result back in place. Filling, freeing and running slots happens under the engine effect
 * lock. The mixer reaches this code through the table that InstallAudioEffectServices fills, so
 * that call has to come before playback.
 */
#include "audiofx/AudioFXSlots.h"

#include "audio/MixHooks.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/SoundChangingEffects.h"
#include "audiofx/SourceChains.h"
#include "audiofx/TempoSettings.h"
#include "audiofx/WaveProcessing.h"
#include "core/Logger.h"
#include "core/UiSink.h"
#include "model/PlayListEntry.h"
#include "audio/EffectServices.h"
#include "listeners/AudioEngineServices.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// clang-format off
constexpr int32_t kMasterRows[AFX_SLOT_COUNT][AFX_ROW_LENGTH] = {
    {84, 101, 102, 235},
    {24, 40, 190},
};
// The order inside a row matters twice: UpdateSlots sorts chains by it, and InsertEffectOfKind
// searches it for neighbours of a new effect. Entries not listed are zero, and a zero ends the
// row, so 0 cannot serve as a type here.
constexpr int32_t kObjectRows[AFX_SLOT_COUNT][AFX_ROW_LENGTH] = {
    {156, 150, 15, 193, 203, 353, 120, 60, 84, 101, 235},
    {24, 40, 191},
};
// clang-format on

std::atomic<bool> g_rendering{false};
std::atomic<bool> g_applyingObjectEffects{false};
bool g_errorFlag = false;

// Counts the entries before the first zero: {24, 40, 190, 0, ...} gives 3. The bound is tested
// before the element is read, because a completely filled row has no closing zero.
int RowLength(const int32_t* row)
{
    int n = 0;
    while (n < AFX_ROW_LENGTH && row[n] != 0)
        ++n;
    return n;
}

// Gives null for an empty slot and for an effect that is neither chain nor compound, so callers
// can skip both with one test. The cast from void* is unchecked: a slot may hold nothing but a
// CAudioEffect or null.
CAudioEffChain* AsChain(void* slot)
{
    auto* e = static_cast<CAudioEffect*>(slot);
    return e && (e->GetEffectKind() == AFX_KIND_CHAIN || e->GetEffectKind() == AFX_KIND_COMPOUND)
               ? static_cast<CAudioEffChain*>(e)
               : nullptr;
}

// The zeroed memory makes each slot start out as empty, which the init functions rely on when they
// release whatever a slot held before. The array comes from calloc and is given back with free in
// ReleaseEffectArray, never with delete.
void** NewSlots() { return static_cast<void**>(std::calloc(AFX_SLOT_COUNT, sizeof(void*))); }

// Visits the objects of all tracks in list order, and does nothing for a project of another kind
// than VIP. The next entry is read after the visit, so a visitor must not unlink or free the
// object it is given.
template <class Visit>
void ForEachObject(ProjektInfo* project, Visit visit)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return;
    for (auto* t = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
            visit(o);
}

// Accepts a null array and passes over empty slots, so callers need no checks of their own.
template <class Visit>
void ForEachSlotEffect(void** slots, int32_t count, Visit visit)
{
    for (int32_t i = 0; slots && i < count; ++i)
        if (slots[i])
            visit(static_cast<CAudioEffect*>(slots[i]));
}

// Local play ends before global play, the reverse of the order in which RunSlotChain starts them.
void StopEffect(CAudioEffect* e)
{
    e->LocalPlayStop();
    e->GlobalPlayStop();
}

// The block a slot chain pulls its input from, one per thread that mixes.
struct SlotSource {
    const uint8_t* data = nullptr;
    int32_t offset = 0;
    int32_t bytes = 0;
};
// RunSlotChain sets this just before a chain processes a block and clears it right after. One
// instance per thread keeps blocks mixed at the same time on different threads apart.
thread_local SlotSource g_source;

// Hands the chain the next piece of the current block and fills up with silence once the block is
// used up. With 4096 bytes in the block, an offset of 4000 and a request for 256, it copies 96
// bytes, zeroes 160 and moves the offset to 4096; a further request gets zeroes only. It returns 0
// when there is no source or target, otherwise 1.
int FillFromBlock(AEOwnerDataHolder* holder)
{
    auto* source = static_cast<SlotSource*>(holder->ownerData ? holder->ownerData->data : nullptr);
    if (!source || !holder->target)
        return 0;
    // The pointer in the holder was stored when local play started, possibly by another mixing
    // thread. It only shows that a source was set; the data has to come from the block of the
    // thread that is running now.
    source = &g_source;
    // The offset grows by no more than what was left, so it cannot pass the end of the block. The
    // max(0, n) below covers a negative request length.
    const int32_t n = std::min(holder->length, source->bytes - source->offset);
    std::memcpy(holder->target, source->data + source->offset, static_cast<size_t>(std::max(0, n)));
    if (n < holder->length)
        std::memset(static_cast<uint8_t*>(holder->target) + std::max(0, n), 0,
                    static_cast<size_t>(holder->length - std::max(0, n)));
    source->offset += std::max(0, n);
    return 1;
}

} // namespace

// The row belongs to a static table, so it stays valid and must not be freed. An owner other than
// object or master, such as a track, or a slot out of range gives null and a length of 0. The
// length pointer may be null.
const int32_t* GetDefaultRow(int owner, int slot, int* length)
{
    if (slot < 0 || slot >= AFX_SLOT_COUNT || (owner != AFX_OWNER_OBJECT && owner != AFX_OWNER_MASTER)) {
        if (length)
            *length = 0;
        return nullptr;
    }
    const int32_t* row = owner == AFX_OWNER_MASTER ? kMasterRows[slot] : kObjectRows[slot];
    if (length)
        *length = RowLength(row);
    return row;
}

// This is a flag and not a counter: one ClearRenderingFlag ends the state however many times it
// was set before. The object-apply flag below works the same way.
void SetRenderingFlag() { g_rendering = true; }
void ClearRenderingFlag() { g_rendering = false; }
bool IsRenderingEffects() { return g_rendering; }
void SetObjectApplyFlag() { g_applyingObjectEffects = true; }
void ClearObjectApplyFlag() { g_applyingObjectEffects = false; }
bool IsApplyingObjectEffects() { return g_applyingObjectEffects; }

int ShowObjectEffectsMessage(PlayListEntry* object)
{
    constexpr UINT kObjectEffectsMessage = 1957;
    return object ? ShowMessageId(kObjectEffectsMessage, 0) : 0;
}

// Overwrites the whole structure, so changes for a special case have to follow this call, as
// InitMasterPlaySpec does. The project may be null.
void InitPlaySpec(AFXPlaySpec* playSpec, const ProjektInfo* project)
{
    *playSpec = AFXPlaySpec{};
    const int32_t half = GetAudioMixBufferSamples() / 2;
    playSpec->words[0] = PLAY_MODE_ASYNCHRON;
    // The size is in bytes, at 8 bytes for a stereo frame of two floats: a mix buffer of 4096
    // samples gives 2048 * 8 = 16384.
    playSpec->words[1] = static_cast<uint32_t>(half * 8);
    playSpec->words[5] = 7u << 24; // the block format: float stereo
    // The rate comes from the project; with no project, or a value of zero or less, 48000 is used.
    playSpec->words[3] = static_cast<uint32_t>(project && project->pi_Periods > 0 ? project->pi_Periods : 48000);
    playSpec->words[4] = 1;
    playSpec->words[7] = 4;
    playSpec->words[11] = 1;
}

// Takes the object settings and then changes two words for the master, so InitPlaySpec has to run
// first.
void InitMasterPlaySpec(AFXPlaySpec* playSpec, const ProjektInfo* project)
{
    InitPlaySpec(playSpec, project);
    const int32_t half = GetAudioMixBufferSamples() / 2;
    playSpec->words[7] = 0;
    // The limit lies at a mix buffer of 1000 samples: 998 gives a half of 499 and so 0, while 1000
    // gives 500 and so 1600.
    playSpec->words[2] = half < 500 ? 0 : 200 * 8;
}

// Gives the master a fresh default chain in each slot. It can be called again on a project that
// already has slots: the array is kept, the old chains are released and new ones take their
// places, so settings made in the old chains are lost.
void InitMasterAudioFX(ProjektInfo* project)
{
    if (!project) {
        TracePrintf("InitMasterAudioFX: NULL pointer parameter\n");
        return;
    }
    if (!project->pi_AudioFX) {
        project->pi_AudioFX = NewSlots();
        if (!project->pi_AudioFX) {
            project->pi_AudioFXCount = 0;
            TracePrintf("InitMasterAudioFX:fatal error, no memory available\n");
            return;
        }
        // The count is set together with the array; the loops over the slots trust it as the
        // array's size.
        project->pi_AudioFXCount = AFX_SLOT_COUNT;
    }
    AFXPlaySpec playSpec;
    InitMasterPlaySpec(&playSpec, project);
    // The output may be mixing through the chains being replaced.
    EnterEngineEffectLock();
    for (int slot = 0; slot < AFX_SLOT_COUNT; ++slot) {
        if (auto* old = static_cast<CAudioEffect*>(project->pi_AudioFX[slot]))
            old->Release();
        int length = 0;
        const int32_t* row = GetDefaultRow(AFX_OWNER_MASTER, slot, &length);
        project->pi_AudioFX[slot] = CreateEffectChainFromTypes(row, length, &playSpec, nullptr);
    }
    LeaveEngineEffectLock();
}

// Pointer and count are cleared before the lock is left, so nobody who takes the lock afterwards
// finds the released chains. A second call does no harm, since a null array is passed over and
// free accepts null.
void FreeMasterAudioFX(ProjektInfo* project)
{
    if (!project)
        return;
    EnterEngineEffectLock();
    ReleaseEffectArray(project->pi_AudioFX, project->pi_AudioFXCount);
    project->pi_AudioFX = nullptr;
    project->pi_AudioFXCount = 0;
    LeaveEngineEffectLock();
}

// The mode chooses what the slots get: below 0 the default row of each slot, 0 a single effect of
// type 1, and above 0 the list in types, with mode as its length. In the last case each slot gets
// a chain from the same list, and types must point to at least mode entries; otherwise types is
// not read and may be null. Earlier contents are released, as for the master.
void InitObjectAudioFX(ProjektInfo* project, PlayListEntry* object, const int32_t* types, int mode)
{
    if (!object)
        return;
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        g_errorFlag = true;
    AFXPlaySpec playSpec;
    InitPlaySpec(&playSpec, project);
    if (!object->ple_AudioFX) {
        object->ple_AudioFX = NewSlots();
        if (!object->ple_AudioFX) {
            object->ple_AudioFXCount = 0;
            TracePrintf("InitObjectAudioFX:fatal error, no memory available\n");
            return;
        }
        object->ple_AudioFXCount = AFX_SLOT_COUNT;
    }
    EnterEngineEffectLock();
    for (int slot = 0; slot < object->ple_AudioFXCount; ++slot) {
        if (auto* old = static_cast<CAudioEffect*>(object->ple_AudioFX[slot]))
            old->Release();
        int length = 0;
        const int32_t* row = GetDefaultRow(AFX_OWNER_OBJECT, slot, &length);
        if (mode < 0)
            object->ple_AudioFX[slot] = CreateEffectChainFromTypes(row, length, &playSpec, nullptr);
        else if (mode == 0)
            object->ple_AudioFX[slot] = CreateAudioEffect(1, &playSpec, 0, nullptr);
        else
            object->ple_AudioFX[slot] = CreateEffectChainFromTypes(types, mode, &playSpec, nullptr);
    }
    LeaveEngineEffectLock();
}

int FreeObjectAudioChain(PlayListEntry* object)
{
    if (!object || !object->ple_AudioFX)
        return 0;
    EnterEngineEffectLock();
    ReleaseEffectArray(object->ple_AudioFX, object->ple_AudioFXCount);
    object->ple_AudioFX = nullptr;
    object->ple_AudioFXCount = 0;
    LeaveEngineEffectLock();
    return 0;
}

// Drops the array's reference to each effect and then frees the array itself. The caller has to
// forget its pointer afterwards. The lock is not taken here, so callers whose chains may be
// playing must hold it.
void ReleaseEffectArray(void** slots, int32_t count)
{
    ForEachSlotEffect(slots, count, [](CAudioEffect* e) { e->Release(); });
    std::free(slots);
}

// Returns a new array that the caller owns and gives back with ReleaseEffectArray. Empty slots
// stay empty in the copy. The result is null for an empty input as well as for failed memory or a
// failed duplicate, so null alone does not tell an error.
void** CloneAudioEffectArray(void* const* slots, int32_t count, uint32_t cloneFlags)
{
    if (!slots || count <= 0)
        return nullptr;
    auto** copy = static_cast<void**>(std::calloc(static_cast<size_t>(count), sizeof(void*)));
    for (int32_t i = 0; copy && i < count; ++i) {
        if (!slots[i])
            continue;
        copy[i] = static_cast<CAudioEffect*>(slots[i])->Duplicate(cloneFlags);
        // One failed duplicate gives up the whole copy. Slots not reached yet are still null from
        // calloc, so the half-filled array can be released like a full one.
        if (!copy[i]) {
            ReleaseEffectArray(copy, count);
            return nullptr;
        }
    }
    return copy;
}

namespace {

// Sorts each plain chain into the order of its default row. Compounds are left alone, because
// their members follow an order of their own. The result tells only that there is an array, not
// that something was sorted.
bool UpdateSlots(void** slots, int32_t count, int owner, const char* trace)
{
    for (int32_t slot = 0; slots && slot < count && slot < AFX_SLOT_COUNT; ++slot) {
        CAudioEffChain* chain = AsChain(slots[slot]);
        if (!chain || chain->GetEffectKind() != AFX_KIND_CHAIN)
            continue;
        int length = 0;
        const int32_t* row = GetDefaultRow(owner, slot, &length);
        // The row is lent to the chain for the sort alone and taken away again below, so no chain
        // keeps a default configuration after this function.
        chain->SetDefaultConfiguration(row, length);
        if (chain->SortToDefaultConfiguration(true, nullptr) == 6)
            TracePrintf("%s", trace);
        chain->SetDefaultConfiguration(nullptr, 0);
    }
    return slots != nullptr;
}

// Adds up what the chains report after being cut down to the types of their rows. A missing array
// or the first negative answer gives -1; slots handled before that answer stay reduced. Unlike
// UpdateSlots, this includes compounds.
int ReduceSlots(void** slots, int32_t count, int owner)
{
    if (!slots)
        return -1;
    int sum = 0;
    for (int32_t slot = 0; slot < count && slot < AFX_SLOT_COUNT; ++slot)
        if (CAudioEffChain* chain = AsChain(slots[slot])) {
            int length = 0;
            const int32_t* row = GetDefaultRow(owner, slot, &length);
            const int r = chain->ReduceToTypes(row, length);
            if (r < 0)
                return -1;
            sum += r;
        }
    return sum;
}

} // namespace

// Creates the default chains first if the master has none, so a caller that must not create
// anything has to test pi_AudioFX itself, as UpdateAudioFXChains does.
bool UpdateMasterAudioChain(ProjektInfo* project)
{
    if (!project)
        return false;
    if (!project->pi_AudioFX)
        InitMasterAudioFX(project);
    return UpdateSlots(project->pi_AudioFX, project->pi_AudioFXCount, AFX_OWNER_MASTER,
                       "--> MASTER CHAIN CONFIGURATION WAS CHANGED\n");
}

bool UpdateObjectAudioChain(PlayListEntry* object, ProjektInfo* project)
{
    if (!object)
        return false;
    if (!object->ple_AudioFX)
        InitObjectAudioFX(project, object, nullptr, -1);
    return UpdateSlots(object->ple_AudioFX, object->ple_AudioFXCount, AFX_OWNER_OBJECT,
                       "--> OBJECT CHAIN CONFIGURATION WAS CHANGED\n");
}

// Refreshes only chains that exist already. The two guards matter, since the functions called
// would otherwise build default chains for objects and for a master that have none.
void UpdateAudioFXChains(ProjektInfo* project)
{
    if (!project)
        return;
    for (auto* track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); track; track = NextEntry(track))
        for (auto* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = NextEntry(o))
            if (o->ple_AudioFX)
                UpdateObjectAudioChain(o, project);
    if (project->pi_AudioFX)
        UpdateMasterAudioChain(project);
}

int ReduceMasterChainsToConfiguration(ProjektInfo* project)
{
    return project ? ReduceSlots(project->pi_AudioFX, project->pi_AudioFXCount, AFX_OWNER_MASTER) : -1;
}

int ReduceObjectChainsToConfiguration(PlayListEntry* object)
{
    return object ? ReduceSlots(object->ple_AudioFX, object->ple_AudioFXCount, AFX_OWNER_OBJECT) : -1;
}

// A null object gives -1, while an object without slots gives 0. Slots that hold no chain or
// compound add nothing to the sum.
int RemoveInactiveObjectEffects(PlayListEntry* object)
{
    if (!object)
        return -1;
    int sum = 0;
    for (int32_t i = 0; object->ple_AudioFX && i < object->ple_AudioFXCount; ++i)
        if (CAudioEffChain* chain = AsChain(object->ple_AudioFX[i]))
            sum += chain->RemoveInactiveEffects();
    return sum;
}

int CountObjectEffects(PlayListEntry* object)
{
    int sum = 0;
    for (int32_t i = 0; object && object->ple_AudioFX && i < object->ple_AudioFXCount; ++i)
        if (CAudioEffChain* chain = AsChain(object->ple_AudioFX[i]))
            sum += chain->GetEffectCount();
    return sum;
}

// The three compounds 203, 353 and 363 each have their members in the three types directly below,
// such as 200 to 202 for 203. The conversions that follow depend on this numbering.
bool IsRestorationCompound(int32_t t) { return t == 203 || t == 353 || t == 363; }

bool IsRestorationMember(int32_t t)
{
    return (t >= 200 && t <= 202) || (t >= 350 && t <= 352) || (t >= 360 && t <= 362);
}

// Maps a member to its compound, for example 351 to 353. The value 3 stands for no compound, and a
// compound itself also gives 3, because it is not a member.
int32_t GetRestorationCompound(int32_t t)
{
    if (t >= 200 && t <= 202)
        return 203;
    if (t >= 350 && t <= 352)
        return 353;
    if (t >= 360 && t <= 362)
        return 363;
    return 3;
}

// A compound's members follow in type order three below it: denoiser,
// dehisser, FFT filter.
int32_t GetCompoundDenoiser(int32_t t) { return IsRestorationCompound(t) ? t - 3 : 3; }
int32_t GetCompoundDehisser(int32_t t) { return IsRestorationCompound(t) ? t - 2 : 3; }
int32_t GetCompoundFftFilter(int32_t t) { return IsRestorationCompound(t) ? t - 1 : 3; }
// The member test is needed for type 3: both conversions turn 3 into 3, so the comparison alone
// would accept it. The same holds for the two tests below. For 350 the path is compound 353,
// denoiser 353 - 3 = 350, hence true.
bool IsDenoiserMember(int32_t t)
{
    return IsRestorationMember(t) && t == GetCompoundDenoiser(GetRestorationCompound(t));
}
bool IsDehisserMember(int32_t t)
{
    return IsRestorationMember(t) && t == GetCompoundDehisser(GetRestorationCompound(t));
}
bool IsFftFilterMember(int32_t t)
{
    return IsRestorationMember(t) && t == GetCompoundFftFilter(GetRestorationCompound(t));
}

// Tells which type has to be added to a chain to obtain an effect that exists only inside a
// container: 201 gives 203 and 215 gives 210. Zero means the effect is added directly, as for 101
// or for the compound 203 itself.
int32_t GetContainerKind(int32_t t)
{
    const int32_t compound = GetRestorationCompound(t);
    if (compound != 3)
        return compound;
    return t >= 211 && t <= 230 ? 210 : 0;
}

// Groups types that share a place in a chain, so that one can stand in for another when a position
// is searched: 24 belongs to 21, and 60 and 84 both belong to 80. Types from 100 up, apart from
// 211 to 230, are their own family.
int32_t GetPositionFamily(int32_t t)
{
    if (t >= 21 && t <= 39)
        return 21;
    if (t >= 40 && t <= 59)
        return 40;
    // This takes everything up to 99 that the ranges above left over, so it includes the types
    // below 21 and must stay after those two tests.
    if (t <= 99)
        return 80;
    if (t >= 211 && t <= 220)
        return 211;
    if (t >= 221 && t <= 230)
        return 221;
    return t;
}

// A restoration member counts as present when its compound is in a row. For an object, 201 is
// found through 203, while 361 is not, as 363 stands in no row. Other types must match exactly;
// families play no part.
bool IsKindInDefaultConfiguration(int32_t kind, int owner)
{
    if (owner != AFX_OWNER_OBJECT && owner != AFX_OWNER_MASTER)
        return false;
    const int32_t wanted = IsRestorationMember(kind) ? GetRestorationCompound(kind) : kind;
    for (int slot = 0; slot < AFX_SLOT_COUNT; ++slot) {
        int length = 0;
        const int32_t* row = GetDefaultRow(owner, slot, &length);
        for (int i = 0; i < length; ++i)
            if (row[i] == wanted)
                return true;
    }
    return false;
}

// Makes one member of a compound the visible one and hides its siblings. Only the first matching
// compound in the chain is changed, and nothing happens when the chain has none.
void SetRestorationMember(CAudioEffChain* chain, int32_t memberType)
{
    if (!chain)
        return;
    CAudioEffect* compound = chain->FindFirstEff(GetRestorationCompound(memberType), AFX_FIND_NO_CREATE);
    if (!compound)
        return;
    for (int i = 0; i < compound->GetEffectCount(); ++i)
        if (CAudioEffect* e = compound->GetEffectAt(i)) {
            if (e->GetEffectType() == memberType)
                e->RemoveProperties(AFX_PROP_INVISIBLE);
            else
                e->AddProperties(AFX_PROP_INVISIBLE);
        }
}

namespace {

// A track's amplifier starts at unity gain with its full range.
CAudioEffect* PrepareTrackAmplifier(CAudioEffect* effect, int owner)
{
    constexpr int32_t kAmplifier = 241, kGain = 1017, kRange = 1019;
    if (effect && owner == AFX_OWNER_TRACK && effect->GetEffectType() == kAmplifier) {
        effect->SetParameterValueById(kGain, 1.0f);
        effect->SetParameterValueById(kRange, 1024.0f, true, false);
    }
    return effect;
}

} // namespace

// Puts an effect into a chain at the place its default row suggests and returns it. Types that
// live in a container bring the container along. It returns null for a null chain or kind 0.
CAudioEffect* InsertEffectOfKind(CAudioEffChain* chain, int32_t kind, int owner, uint32_t)
{
    if (!chain || kind == 0)
        return nullptr;
    int32_t t = kind;
    if (const int32_t container = GetContainerKind(kind)) {
        // Invisible effects are included in this search on purpose: a member hidden in a container
        // that is already there only has to be shown, and no second container is added. The
        // visibility of its siblings stays as it is.
        if (CAudioEffect* existing = chain->FindFirstEff(kind, AFX_FIND_NO_CREATE)) {
            existing->RemoveProperties(AFX_PROP_INVISIBLE);
            return existing;
        }
        t = container;
    }
    if (t == 156) {
        chain->AddEffectOfType(156, nullptr, false);
    } else if (t == 150) {
        CAudioEffect* resample = chain->FindFirstEff(156, AFX_FIND_NO_CREATE);
        // Type 150 goes directly behind 156 when that is present; otherwise it is added with the
        // same arguments as 156 itself.
        chain->AddEffectOfType(150, resample, resample != nullptr);
    } else {
        // After the nearest earlier effect of the row, else before the nearest later one.
        int length = 0;
        const int32_t* row = owner == AFX_OWNER_OBJECT ? GetDefaultRow(AFX_OWNER_OBJECT, 0, &length) : nullptr;
        // Place is the first row entry of the same family. A type whose family is not in the row
        // keeps place 0, so only the first entry is tried on the way back and the rest on the way
        // forward.
        int place = 0;
        for (int i = 0; i < length; ++i)
            if (GetPositionFamily(row[i]) == GetPositionFamily(t)) {
                place = i;
                break;
            }
        CAudioEffect* anchor = nullptr;
        // The walk begins at the place itself, so an effect of the same family is the first
        // choice. For type 120 in the object row it starts at index 6 and tries 120, 353, 203, 193
        // and so on down to 156, and the new effect goes behind the first visible match. Owners
        // other than objects have no row, and both walks are skipped.
        for (int i = place; i >= 0 && !anchor && row; --i)
            anchor = chain->FindFirstEff(GetPositionFamily(row[i]),
                                         AFX_FIND_SKIP_INVISIBLE | AFX_FIND_NO_CREATE | AFX_FIND_BY_FAMILY);
        // The types at the head of the object row get another chance here, this time even when
        // invisible, so a new effect does not land in front of them. They are tried from the last
        // to the first, and the first hit stands.
        if (owner == AFX_OWNER_OBJECT)
            for (int32_t type : {15, 150, 156})
                if (!anchor)
                    anchor = chain->FindFirstEff(type, AFX_FIND_NO_CREATE);
        if (anchor) {
            chain->AddEffectOfType(t, anchor, true);
        } else {
            // The entry at the place itself was looked for on the way back.
            CAudioEffect* later = nullptr;
            // With a later neighbour the flag is false and the effect goes in front of it. With
            // none, the call gets a null anchor and true.
            for (int i = place + 1; i < length && !later; ++i)
                later = chain->FindFirstEff(GetPositionFamily(row[i]), AFX_FIND_NO_CREATE | AFX_FIND_BY_FAMILY);
            chain->AddEffectOfType(t, later, later == nullptr);
        }
    }
    // For a newly added compound the requested member is made visible, but the compound is what
    // the caller gets. A member found already present above is returned itself.
    if (IsRestorationCompound(t)) {
        SetRestorationMember(chain, kind);
        return chain->FindFirstEff(t, AFX_FIND_NO_CREATE);
    }
    // The search uses the requested kind and not the container: for 215 the container 210 was
    // added, yet the first visible effect of family 211 is returned. The family flag is left out
    // when a type is its own family, such as 101.
    return PrepareTrackAmplifier(
        chain->FindFirstEff(GetPositionFamily(kind), AFX_FIND_SKIP_INVISIBLE | AFX_FIND_NO_CREATE |
                                                         (GetPositionFamily(kind) == kind ? 0 : AFX_FIND_BY_FAMILY)),
        owner);
}

// Looks for a visible effect in slot 0 and, with create set, adds it when it is missing. Without
// create, nothing is built or changed. The optional slotsOut receives the object's array, and is
// written only after the early exits for a null object, kind 0 or absent slots.
CAudioEffect* GetObjectEffectOfKind(PlayListEntry* object, int32_t kind, bool create, void*** slotsOut,
                                    ProjektInfo* project)
{
    if (!object || kind == 0)
        return nullptr;
    if (!object->ple_AudioFX) {
        if (!create)
            return nullptr;
        const int32_t container = GetContainerKind(kind);
        const int32_t type = container ? container : kind;
        // An object without slots does not get the default chains here, but chains holding just
        // the requested type or its container. Each slot is filled that way, which is why the loop
        // below sets the visible member in all of them.
        InitObjectAudioFX(project, object, &type, 1);
        if (IsRestorationCompound(type))
            for (int i = 0; i < object->ple_AudioFXCount; ++i)
                SetRestorationMember(AsChain(object->ple_AudioFX[i]), kind);
    }
    if (slotsOut)
        *slotsOut = object->ple_AudioFX;
    CAudioEffChain* chain = AsChain(object->ple_AudioFX[0]);
    if (!chain)
        return nullptr;
    CAudioEffect* e = chain->FindFirstEff(kind, AFX_FIND_SKIP_INVISIBLE | AFX_FIND_NO_CREATE);
    if (!e && create)
        e = InsertEffectOfKind(chain, kind, AFX_OWNER_OBJECT, 1);
    return e;
}

// Looks for an effect of family 20 that is both switched on and active; one that is on but neutral
// does not count.
bool HasActiveTailEffect(CAudioEffect* chain)
{
    if (!chain)
        return false;
    EnterEngineEffectLock();
    bool tail = false;
    // FindFirstEff and FindNextEff move the search position stored in the chain. Saving and
    // restoring it lets a caller that is in the middle of its own search carry on undisturbed.
    chain->PushPosition();
    for (CAudioEffect* e = chain->FindFirstEff(20, AFX_FIND_NO_CREATE | AFX_FIND_BY_FAMILY); e && !tail;
         e = chain->FindNextEff(20, AFX_FIND_NO_CREATE | AFX_FIND_BY_FAMILY))
        tail = e->IsOn() && e->IsActive(0);
    chain->PopPosition();
    LeaveEngineEffectLock();
    return tail;
}

// Once one slot has answered true, the short-circuit keeps the remaining slots from being
// searched.
bool ObjectHasActiveTailEffect(PlayListEntry* object)
{
    bool tail = false;
    ForEachSlotEffect(object ? object->ple_AudioFX : nullptr, object ? object->ple_AudioFXCount : 0,
                      [&](CAudioEffect* e) { tail = tail || HasActiveTailEffect(e); });
    return tail;
}

// Appends to the text and does not clear it. The labels come in table order, not chain order: an
// active 40 placed before an active 21 still reads "  REV  ECHO". A table entry adds its label
// once per chain, however many effects match it, and kinds are looked up by family.
void BuildObjectEffectLabel(std::string& text, PlayListEntry* object)
{
    struct Label {
        int32_t kind;
        const char* text;
    };
    // clang-format off
    static const Label kLabels[] = {
        {101, "EQ"}, {102, "PEQ"}, {21, "REV"}, {40, "ECHO"}, {80, "COMP"}, {237, "COMP"}, {60, "DIST"},
        {120, "FILT"}, {172, "KARAOKE"}, {171, "STEREOFX"}, {235, "STEREOFX"}, {350, "DENOIS"}, {201, "DEHISS"},
        {193, "DECLIP"}, {148, "TS"}, {149, "RES"}, {155, "VOC"}, {157, ""}, {158, "EA"}, {241, "AMP"},
        {242, "VOCO"},
    };
    // clang-format on
    if (!object)
        return;
    for (int32_t i = 0; object->ple_AudioFX && i < object->ple_AudioFXCount; ++i) {
        CAudioEffChain* chain = AsChain(object->ple_AudioFX[i]);
        if (!chain)
            continue;
        for (const Label& l : kLabels) {
            chain->PushPosition();
            bool on = false;
            for (CAudioEffect* e = chain->FindFirstEff(l.kind, AFX_FIND_NO_CREATE | AFX_FIND_BY_FAMILY); e && !on;
                 e = chain->FindNextEff(l.kind, AFX_FIND_NO_CREATE | AFX_FIND_BY_FAMILY))
                on = e->IsOn() && e->IsActive(0);
            chain->PopPosition();
            if (on)
                text += std::string("  ") + l.text;
        }
    }
    if (object->ple_DxChain)
        text += "  DirectX";
}

// Works out the sample formats with which an object's chain is fed and read. A null argument gives
// -2 and leaves the outputs unwritten; otherwise the result is 0. The output is float in each
// case. The input stays 16 bit only for a source that is neither 24 nor 32 bit, while the object's
// converter is on and no rate adaption asks for float.
int GetObjectProcessingFormats(PlayListEntry* object, int* inputFormat, int* outputFormat, ProjektInfo* project)
{
    if (!object || !inputFormat || !outputFormat)
        return -2;
    *inputFormat = *outputFormat = AFX_FORMAT_STEREO16;
    int32_t rate = 48000;
    if (CAudioEffChain* chain = GetObjectChain(object, 0))
        chain->GetAudioProperty(1, &rate);
    // Without a project the chain's own rate is used for comparison, so the rates count as equal
    // and no adaption is considered.
    const int32_t projectRate = project ? project->pi_Periods : rate;
    const SampleInfo* source = object->ple_SI;
    const int bits = source ? source->si_Bits : 16;
    if (bits == 24 && rate != projectRate)
        *inputFormat |= 1;
    // The engine mixes in float.
    *outputFormat = AFX_FORMAT_STEREO_FLOAT;
    // The converter question goes through the services table, so the table must be installed
    // before an object with a 16 bit source is asked about.
    if (bits == 32 || bits == 24 || !GetEffectServices().ObjectConverterOn(object))
        *inputFormat = AFX_FORMAT_STEREO_FLOAT;
    // A sample-rate adaption that asks for float input gets it.
    constexpr int32_t kSampleRateAdaption = 156, kFloatInput = 22;
    CAudioEffChain* chain = GetObjectChain(object, 0);
    CAudioEffect* adaption = chain ? chain->FindFirstEff(kSampleRateAdaption, AFX_FIND_NO_CREATE) : nullptr;
    // Example: a 16 bit source with its converter on, a chain rate of 44100 in a 48000 project and
    // parameter 22 of the adaption at 1.0 sets the low bit of the input format. With equal rates
    // the parameter has no effect.
    if (!(*inputFormat & 1) && rate != projectRate && adaption && adaption->GetParameterValueById(kFloatInput) > 0.5f)
        *inputFormat |= 1;
    return 0;
}

bool ObjectHasAudio(const PlayListEntry* object)
{
    return object && object->ple_SI && (object->ple_SI->si_MediaFlags & (MF_MEMORY | MF_FILE));
}

// A negative index is raised to 0 and so means the source chain. An index past the count, absent
// slots or a slot without a chain give null.
CAudioEffChain* GetObjectChain(PlayListEntry* object, int index)
{
    index = std::max(0, index);
    if (!object || !object->ple_AudioFX || index >= object->ple_AudioFXCount)
        return nullptr;
    return AsChain(object->ple_AudioFX[index]);
}

// Array and count are always given as a matching pair: whenever null is returned, the count is 0,
// so a caller may loop over the count without testing the pointer. A project that is not of the
// VIP kind counts as having no master slots.
void** GetMasterSlots(ProjektInfo* project, int32_t* count)
{
    const bool has = project && project->pi_Kind == PROJEKT_KIND_VIP && project->pi_AudioFX;
    if (count)
        *count = has ? project->pi_AudioFXCount : 0;
    return has ? project->pi_AudioFX : nullptr;
}

// Tracks have no slot array here, so the answer is the same empty pair for each track.
void** GetTrackSlots(SampleInfo*, int32_t* count)
{
    if (count)
        *count = 0;
    return nullptr;
}

void** GetObjectSlots(PlayListEntry* object, int32_t* count)
{
    const bool has = object && object->ple_AudioFXCount > 0;
    if (count)
        *count = has ? object->ple_AudioFXCount : 0;
    return has ? object->ple_AudioFX : nullptr;
}

// Gives the object copies of the chains it shares with others, so that a change to them does not
// reach the other holders. Chains with a single reference are left as they are. It returns true if
// at least one copy was made.
bool MakeObjectEffectsUnique(PlayListEntry* object)
{
    bool changed = false;
    for (int32_t i = 0; object && object->ple_AudioFX && i < object->ple_AudioFXCount; ++i) {
        auto* e = static_cast<CAudioEffect*>(object->ple_AudioFX[i]);
        if (!e || e->GetRefCount() <= 1)
            continue;
        // The call is given the address of the slot itself and not a local copy of the pointer, so
        // it works on the object's array directly.
        auto** location = reinterpret_cast<CAudioEffect**>(&object->ple_AudioFX[i]);
        if (CAudioEffect* copy = e->BackupAtLocation(location, false)) {
            copy->DropBackup();
            changed = true;
        }
    }
    return changed;
}

void ResetAndSwitchOff(CAudioEffect* effect)
{
    if (!effect)
        return;
    effect->Reset();
    effect->SwitchOn(false, false, false);
}

// Requests a restart without stopping anything here: the mark stays on the chain until
// RestartChainIfMarked takes it. Only slot 0 is concerned, and only while it is playing locally.
void MarkPlayingChainForRestart(PlayListEntry* object)
{
    CAudioEffChain* chain = GetObjectChain(object, 0);
    if (chain && (chain->GetStateFlags() & EFFECT_LOCAL_PLAYING))
        chain->SetStateFlags(EFFECT_RESTART_MARK);
}

// The result counts the selected objects, including those whose chain was not playing and so
// received no mark.
int MarkSelectedObjectChainsForRestart(ProjektInfo* project)
{
    int marked = 0;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (object->ple_Flags & PLE_SELECTED) {
                MarkPlayingChainForRestart(object);
                ++marked;
            }
    return marked;
}

// Despite the wording of its result, this only stops local play. The start follows in
// RunSlotChain, which begins local play again when it finds the local flag missing. True means
// that the stop returned 0.
bool RestartChainIfMarked(CAudioEffect* chain)
{
    if (!chain || !(chain->GetStateFlags() & EFFECT_RESTART_MARK))
        return false;
    // The mark is removed first, so one request leads to one stop even if the chain turns out not
    // to be playing.
    chain->ClearStateFlags(EFFECT_RESTART_MARK);
    const uint32_t both = EFFECT_GLOBAL_PLAYING | EFFECT_LOCAL_PLAYING;
    return (chain->GetStateFlags() & both) == both && chain->LocalPlayStop() == 0;
}

// Processes one block in place. If a start fails, the function returns early and the buffer keeps
// its unprocessed sound; the missing state flag makes the next block try again.
void RunSlotChain(CAudioEffect* chain, void* buffer, int32_t frames, const AFXPlaySpec& playSpec, int format)
{
    if (!chain || frames <= 0)
        return;
    RestartChainIfMarked(chain);
    // A chain whose effects are all neutral leaves the block untouched.
    if (!chain->IsOn() || !chain->IsActive(0))
        return;
    if (!(chain->GetStateFlags() & EFFECT_GLOBAL_PLAYING)) {
        chain->SetAudioProperty(4, format);
        chain->SetAudioProperty(5, format);
        if (chain->GlobalPlayStart(&playSpec) < 0)
            return;
    }
    // Local play is tested apart from global play, because a jump or a restart mark ends only the
    // local part. The fill function is set before LocalPlayStart, so the chain has its input
    // source when it begins.
    if (!(chain->GetStateFlags() & EFFECT_LOCAL_PLAYING)) {
        chain->SetAudioProperty(4, format);
        chain->SetAudioProperty(5, format);
        AEOwnerData owner;
        owner.data = &g_source;
        if (chain->SetAsynchronFillFunction(&owner, 0, &FillFromBlock) != 0 || chain->LocalPlayStart(0) < 0)
            return;
    }
    const int32_t bytes = frames * FormatFrameBytes(format);
    // The chain writes to the same buffer its input comes from, so it reads from a copy; otherwise
    // output could overwrite samples not yet pulled. A block of 512 float stereo frames is 512 * 8
    // = 4096 bytes.
    std::vector<uint8_t> dry(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + bytes);
    g_source = SlotSource{dry.data(), 0, bytes};
    chain->DoAsynchronEffect(buffer, bytes);
    // The copy ends with this function, so the source must not go on pointing to it.
    g_source = SlotSource{};
}

namespace {

// The slots work one after the other on the same buffer, each on the result of the one before. The
// lock is held for the whole block, so chains are not replaced between two slots.
void RunSlots(void** slots, int32_t count, float* buffer, int32_t frames, const AFXPlaySpec& playSpec)
{
    EnterEngineEffectLock();
    ForEachSlotEffect(slots, count, [&](CAudioEffect* e) { RunSlotChain(e, buffer, frames, playSpec); });
    LeaveEngineEffectLock();
}

// Formats are set before the start, property 4 for the input and 5 for the output. The result of
// the start is not needed here, since RunSlotChain starts any chain that lacks the global flag.
void StartSlots(void** slots, int32_t count, const AFXPlaySpec& playSpec, int input, int output)
{
    ForEachSlotEffect(slots, count, [&](CAudioEffect* e) {
        e->SetAudioProperty(4, input);
        e->SetAudioProperty(5, output);
        e->GlobalPlayStart(&playSpec);
    });
}

} // namespace

// Starts the master chains first and then those of the objects; only the global level begins here,
// and the local start follows with the first block. Objects are reached only in a VIP project.
void StartAudioEffectsForPlayback(ProjektInfo* project, PlayUnit*, int flags)
{
    if (!project)
        return;
    AFXPlaySpec playSpec;
    InitMasterPlaySpec(&playSpec, project);
    // The tempo-pitch members choose their stretching for this playback.
    if (project->pi_AudioFX)
        PrepareTempoPitchMode(project->pi_AudioFX, nullptr, 0);
    StartSlots(project->pi_AudioFX, project->pi_AudioFXCount, playSpec, AFX_FORMAT_STEREO_FLOAT,
               AFX_FORMAT_STEREO_FLOAT);
    // With this flag the master effects are switched on for the playback.
    // StopAudioEffectsForPlayback undoes that through RestoreSwitch, so both calls have to get the
    // same flag.
    if (flags & 0x2)
        ForEachSlotEffect(project->pi_AudioFX, project->pi_AudioFXCount,
                          [](CAudioEffect* e) { e->SwitchOn(true, false, true); });
    // The master settings differ in two words, so the structure is filled afresh before it goes to
    // the objects.
    InitPlaySpec(&playSpec, project);
    ForEachObject(project, [&](PlayListEntry* o) {
        if (o->ple_AudioFX)
            PrepareTempoPitchMode(o->ple_AudioFX, o, 0);
        int input = AFX_FORMAT_STEREO_FLOAT, output = AFX_FORMAT_STEREO_FLOAT;
        GetObjectProcessingFormats(o, &input, &output, project);
        // The slots run on the mixer's float blocks.
        StartSlots(o->ple_AudioFX, o->ple_AudioFXCount, playSpec, AFX_FORMAT_STEREO_FLOAT, output);
    });
}

void StopAudioEffectsForPlayback(ProjektInfo* project, int flags)
{
    if (!project)
        return;
    ForEachSlotEffect(project->pi_AudioFX, project->pi_AudioFXCount, StopEffect);
    if (flags & 0x2)
        ForEachSlotEffect(project->pi_AudioFX, project->pi_AudioFXCount, [](CAudioEffect* e) { e->RestoreSwitch(); });
    ForEachObject(project,
                  [](PlayListEntry* o) { ForEachSlotEffect(o->ple_AudioFX, o->ple_AudioFXCount, StopEffect); });
}

// Ends only local play and leaves the global level running, so the next block needs just a local
// start and does not take up sound from before the jump.
void ResetEffectsForJump(ProjektInfo* project)
{
    auto stopLocal = [](CAudioEffect* e) {
        if (e->GetStateFlags() & EFFECT_LOCAL_PLAYING)
            e->LocalPlayStop();
    };
    if (!project)
        return;
    ForEachSlotEffect(project->pi_AudioFX, project->pi_AudioFXCount, stopLocal);
    ForEachObject(project,
                  [&](PlayListEntry* o) { ForEachSlotEffect(o->ple_AudioFX, o->ple_AudioFXCount, stopLocal); });
}

void InstallAudioEffectServices()
{
    EffectServices& mix = GetEffectServices();
    // Slot 0 is the source chain, pulled by the reads; the later slots
    // process the block.
    mix.ReadThroughSourceChain = ReadThroughSourceChain;
    mix.HasSoundChangingEffect = HasSoundChangingEffect;
    mix.RunMasterSourceChain = RunMasterSourceChain;
    mix.RunObjectOutputChain = [](PlayListEntry* object, float* buffer, int32_t frames) {
        AFXPlaySpec playSpec;
        InitPlaySpec(&playSpec, MixHookPlayingProject());
        // The pointer moves on by one slot and the count drops by one with it, so slot 0 is not
        // run a second time on the block. An object with one slot has nothing to do here.
        if (object->ple_AudioFX && object->ple_AudioFXCount > 1)
            RunSlots(object->ple_AudioFX + 1, object->ple_AudioFXCount - 1, buffer, frames, playSpec);
    };
    mix.RunMasterOutputChain = [](ProjektInfo* project, float* mix, int32_t frames) {
        AFXPlaySpec playSpec;
        InitMasterPlaySpec(&playSpec, project);
        if (project->pi_AudioFX && project->pi_AudioFXCount > 1)
            RunSlots(project->pi_AudioFX + 1, project->pi_AudioFXCount - 1, mix, frames, playSpec);
    };
    // Only local play ends, here in slot 0 as well, so the chains can go on with a local start.
    mix.StopObjectChains = [](PlayListEntry* object) {
        ForEachSlotEffect(object->ple_AudioFX, object->ple_AudioFXCount, [](CAudioEffect* e) { e->LocalPlayStop(); });
    };
    mix.HasActiveTailEffect = ObjectHasActiveTailEffect;
    mix.StopProjectChains = ResetEffectsForJump;
    mix.StartAudioEffectsForPlayback = StartAudioEffectsForPlayback;
    mix.StopAudioEffectsForPlayback = StopAudioEffectsForPlayback;
    // The mix moves on by the master's tempo only while a tempo effect that
    // stretches the sound to match is on.
    mix.GetMasterTempoFactor = [](ProjektInfo* project) {
        // The factor stays at 1.0, meaning no change of speed, when the call reports no effective
        // tempo effect.
        double tempo = 1.0;
        return GetMasterTSPSResParams(project, &tempo, nullptr, TSPS_RES_FLAG_TOTAL_FACTORS) ? tempo : 1.0;
    };
    mix.GetMasterTempoState = [](ProjektInfo* project) { return static_cast<int>(GetMasterTempoState(project, 0)); };
    mix.ResetMasterTempoFactor = [](ProjektInfo* project) {
        (void)SetMasterTempoPitch(project, 1.0, 0.0, TSPS_RES_FLAG_UPDATE | TSPS_RES_FLAG_KEEP_PITCH);
    };
    // A new object stretches by 1.0 in mode 0 at quality 512.
    mix.InitObjectEffectDefaults = [](PlayListEntry* object) {
        object->ple_Tsps.ts_TempoFactor = 1.0f;
        object->ple_Tsps.ts_RateFactor = 1.0f;
        object->ple_Tsps.ts_Mode = 0;
        object->ple_Tsps.ts_Quality = 512;
    };
    // Before a new tempo is set the object gets chains of its own.
    mix.BackupObjectEffects = [](PlayListEntry* object) { (void)MakeObjectEffectsUnique(object); };
    // The 3D module (244) is looked up in slot 0 without being created.
    mix.Switch3dAudioModule = [](PlayListEntry* object, bool on) {
        (void)UpdateObjectAudioChain(object, nullptr);
        CAudioEffect* module = GetObjectEffectOfKind(object, 244, false, nullptr, nullptr);
        // With no module in the chain the request has no effect, and a module that is already in
        // the wanted state is not switched again.
        if (module && module->IsOn(true) != on)
            module->SwitchOn(on);
    };
    // The factors kept in ple_Tsps follow the source chain again.
    mix.RecomputeTimeFactor = [](PlayListEntry* object) {
        if (!object || !object->ple_AudioFX)
            return;
        // Both factors start at 1.0 and are read separately, each with its own flag, so the user's
        // tempo and the rate adaption do not mix. An object without slots has left above and keeps
        // its stored factors.
        double tempo = 1.0, rate = 1.0;
        GetAFXChainTSPSResParams(GetObjectChain(object, 0), &tempo, nullptr, TSPS_RES_FLAG_USER_DEFINED_EFFECT);
        GetAFXChainTSPSResParams(GetObjectChain(object, 0), &rate, nullptr, TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION);
        object->ple_Tsps.ts_TempoFactor = static_cast<float>(tempo);
        object->ple_Tsps.ts_RateFactor = static_cast<float>(rate);
    };
    // The factors as the object's chains and records hold them; the flags
    // of the model's reads are those of the chains.
    static_assert(TIME_FACTOR_TOTAL == TSPS_RES_FLAG_TOTAL_FACTORS &&
                  TIME_FACTOR_USER == TSPS_RES_FLAG_USER_DEFINED_EFFECT &&
                  TIME_FACTOR_RATE_ADAPTION == TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION);
    mix.GetPlayListEntryTimeFactor = [](PlayListEntry* object, uint32_t flags) {
        return static_cast<float>(GetPlayListEntryTimeFactor(object, flags, nullptr));
    };
    // After a tempo change the tempo member takes the source's beat-marker
    // use again.
    mix.GetObjectBeatMarkerInfo = [](PlayListEntry* object) {
        (void)PrepareTempoPitchMode(object->ple_AudioFX, object, 0);
    };
    // The operation codes keep the pitch, so none is given.
    mix.SetPlayListEntryTSPSResParams = [](PlayListEntry* object, double factor, uint32_t flags) {
        (void)SetPlayListEntryTSPSResParams(object, factor, 0.0, flags, nullptr);
    };
    // An export unit starts its effects offline, as the mixdown does.
    mix.StartUnitEffects = [](PlayUnit* unit) {
        if (unit)
            StartAudioEffectsForPlayback(unit->pu_Project, unit, 0);
    };
    // The source chain's short-to-float converter (type 15) is on.
    mix.ObjectConverterOn = [](PlayListEntry* object) {
        CAudioEffChain* chain = GetObjectChain(object, 0);
        CAudioEffect* converter = chain ? chain->FindFirstEff(15, AFX_FIND_NO_CREATE) : nullptr;
        return converter && converter->IsOn();
    };
    // The two channels of a wave project's range as mono files, without asking.
    GetAudioEngineServices().SplitStereoToMono = [](ProjektInfo* project, int32_t start, int32_t end, bool inMemory) {
        (void)SplitChannels(project, start, end, false, inMemory, nullptr, nullptr);
    };
}

// Has to mirror InstallAudioEffectServices: an entry added there needs its reset here, or the
// table would keep leading into this code. The DSP modules are freed last, after the entries are
// gone.
void RemoveAudioEffectServices()
{
    EffectServices& mix = GetEffectServices();
    mix.ReadThroughSourceChain = nullptr;
    mix.HasSoundChangingEffect = nullptr;
    mix.RunMasterSourceChain = nullptr;
    mix.RunObjectOutputChain = nullptr;
    mix.RunMasterOutputChain = nullptr;
    mix.StopObjectChains = nullptr;
    mix.HasActiveTailEffect = nullptr;
    mix.StopProjectChains = nullptr;
    mix.GetMasterTempoFactor = nullptr;
    mix.GetMasterTempoState = nullptr;
    mix.ResetMasterTempoFactor = nullptr;
    mix.StartAudioEffectsForPlayback = nullptr;
    mix.StopAudioEffectsForPlayback = nullptr;
    mix.InitObjectEffectDefaults = nullptr;
    mix.BackupObjectEffects = nullptr;
    mix.Switch3dAudioModule = nullptr;
    mix.RecomputeTimeFactor = nullptr;
    mix.SetPlayListEntryTSPSResParams = nullptr;
    mix.GetPlayListEntryTimeFactor = nullptr;
    mix.GetObjectBeatMarkerInfo = nullptr;
    mix.StartUnitEffects = nullptr;
    mix.ObjectConverterOn = nullptr;
    GetAudioEngineServices().SplitStereoToMono = nullptr;
    FreeDspModules();
}
