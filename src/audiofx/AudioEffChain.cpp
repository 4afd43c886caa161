/*
 * Runs an ordered list of audio effects as though it were one effect. When samples are pulled, the
 * chain asks its last member; that member's request for input comes back through ChainFillStep to
 * FillStep, which asks the member before it, until the first one reads the chain's own source.
 * When samples are pushed, DoEffect and UserSynchronCalc run the members in list order over one
 * buffer. The list owns one reference to each element, so adding hands a reference over and
 * removing gives it back or releases it. Lookups share findIndex_ and can create a member at the
 * place the default configuration gives it. Compound chains reuse this with virtual members and
 * act outwardly as a single effect.
 */
#include "audiofx/AudioEffChain.h"

#include "audiofx/EffectFactory.h"
#include "audiofx/EffectTypeNames.h"
#include "core/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Holds an effect's lock for the length of a scope. Unlock gets the same reason number as Lock, so
// the two calls match. Locks on one chain nest: AddEffectAtPosition holds reason 20 while
// RemoveEffect takes 21 and Effects takes 0, so Lock has to admit its current holder again.
class ChainLock {
public:
    ChainLock(CAudioEffect* e, int reason) : e_(e), reason_(reason) { e_->Lock(reason_); }
    ~ChainLock() { e_->Unlock(reason_); }
    ChainLock(const ChainLock&) = delete;
    ChainLock& operator=(const ChainLock&) = delete;

private:
    CAudioEffect* e_;
    int reason_;
};

// Off, reset and unchanged since: an effect nobody set up (clears both marks).
bool IsUnused(CAudioEffect* e)
{
    // Both marks are read before the test below; inside the && chain an effect that is on would
    // end the test early and keep them set. Because reading clears them, asking twice about the
    // same effect can give two answers.
    const bool wasReset = e->TakeWasReset(true);
    const bool changed = e->TakeSettingsChanged(true, true);
    return !e->IsOn() && wasReset && !changed;
}

bool IsChainKind(const CAudioEffect* e)
{
    return e->GetEffectKind() == AFX_KIND_CHAIN || e->GetEffectKind() == AFX_KIND_COMPOUND;
}

// Type 4 matches every effect. With the family flag the effect's own type goes first and the
// wanted family second; swapping the two would ask a different question.
bool Matches(CAudioEffect* e, int32_t type, uint32_t flags)
{
    if (type == 4)
        return true;
    if (flags & AFX_FIND_BY_FAMILY)
        return IsTypeInFamily(e->GetEffectType(), type);
    return e->GetEffectType() == type;
}

bool PassesFilters(CAudioEffect* e, uint32_t flags)
{
    if ((flags & AFX_FIND_SKIP_INVISIBLE) && e->HasProperty(AFX_PROP_INVISIBLE))
        return false;
    return !(flags & AFX_FIND_ONLY_ON) || e->IsOnActive();
}

// Entry point for a member that wants input. The kind is tested before the cast because data
// carries no type of its own; it must have been stored as a CAudioEffChain pointer, which is what
// ConnectToChain does.
int ChainFillStep(AEOwnerDataHolder* holder)
{
    if (!holder || !holder->ownerData)
        return -3;
    if (holder->ownerData->kind != AE_OWNER_EFFECT)
        return -16;
    auto* link = static_cast<CAudioEffChain*>(holder->ownerData->data);
    return link ? link->FillStep(holder) : -7;
}

} // namespace

CAudioEffChain::CAudioEffChain(uint32_t modeFlags, uint32_t properties, const AFXPlaySpec* playSpec)
    : CAudioEffect(modeFlags, properties | AFX_PROPERTY_SUPPORT_ASYNCHRON | AFX_PROPERTY_SUPPORT_SYNCHRON, playSpec)
{
    // Type 1 is the plain chain, the number CreateEffectChainFromTypes asks the factory for.
    // CCompoundEffChain overwrites it in its own constructor.
    type_ = 1;
}

CAudioEffChain::~CAudioEffChain()
{
    // Whatever is still listed carries one reference that belongs to the chain. Release has
    // normally emptied the list before this point.
    while (CAudioEffect* e = list_.RemoveHead())
        e->Release();
}

// Makes this chain the input source of one member, so that the member's requests arrive at
// ChainFillStep with the chain in owner.data. A negative start position is passed on as 0.
void CAudioEffChain::ConnectToChain(CAudioEffect* effect)
{
    AEOwnerData owner;
    owner.kind = AE_OWNER_EFFECT;
    owner.data = this;
    effect->SetAsynchronFillFunction(&owner, startPosition_ < 0 ? 0 : startPosition_, &ChainFillStep);
}

// Returns a snapshot, so callers can add or remove members while looping over it. The list's
// cursor is saved and restored, which leaves a walk already in progress undisturbed. No references
// are added: a pointer in the snapshot is good only while something else still holds the effect,
// and the lock is given up on return.
std::vector<CAudioEffect*> CAudioEffChain::Effects()
{
    ChainLock lock(this, 0);
    std::vector<CAudioEffect*> effects;
    list_.PushPosition();
    for (CAudioEffect* e = list_.GetFirst(); e; e = list_.GetNext())
        effects.push_back(e);
    list_.PopPosition();
    return effects;
}

bool CAudioEffChain::Contains(CAudioEffect* effect)
{
    const std::vector<CAudioEffect*> all = Effects();
    return std::find(all.begin(), all.end(), effect) != all.end();
}

// Leaves the lock held on return, so the list cannot change under the caller's walk. Each call
// needs its PopPosition, or the chain stays locked.
int CAudioEffChain::PushPosition()
{
    Lock(0);
    return list_.PushPosition();
}

// Restores the cursor while the lock is still held, then gives up the lock that PushPosition took.
void CAudioEffChain::PopPosition()
{
    list_.PopPosition();
    Unlock(0);
}

CAudioEffect* CAudioEffChain::GetEffectAt(int index)
{
    const std::vector<CAudioEffect*> all = Effects();
    return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<size_t>(index)] : nullptr;
}

// Creates the effect from a copy of the play spec, so the extra channel group bit does not reach
// the chain's own playSpec_. From AddEffectAtPosition on, the new effect no longer belongs to this
// method, even when adding fails.
int CAudioEffChain::AddEffectOfType(int32_t type, CAudioEffect* reference, bool after)
{
    AFXPlaySpec playSpec = playSpec_;
    if (HasProperty(AFX_PROP_SUPPORT_CHANNEL_GROUPS))
        playSpec.words[0] |= 0x800;
    CAudioEffect* e = CreateAudioEffect(type, &playSpec, 0, host_);
    if (!e)
        return -2;
    return AddEffectAtPosition(e, reference, after);
}

// Takes over the caller's reference to effect whatever the outcome: a refused effect is released
// here, so the caller must not release it again. Without a reference effect, or with one that is
// not in the list, after chooses the tail and its absence the head. In a chain that is already
// playing, the new member is started as well, and a failed start takes it out again.
int CAudioEffChain::AddEffectAtPosition(CAudioEffect* effect, CAudioEffect* reference, bool after)
{
    if (!effect)
        return -2;
    // A virtual reference stands for its target, so the place is searched by the target. held
    // keeps that pointer so that it is released on the way out.
    CAudioEffect* held = nullptr;
    if (reference && reference->GetEffectKind() == AFX_KIND_VIRTUAL)
        reference = held = reference->GetVirtualTarget();
    ChainLock lock(this, 20);
    // This unqualified call also runs the loop that unprepares the members. RemoveEffect,
    // RemoveAllEffects and ReplaceEffect name the base class version and go without that loop.
    if (state_ & EFFECT_LOCAL_PREPARED)
        UnprepareLocalPlay();
    // A compound accepts nothing but virtual effects, and other chains accept anything except
    // virtual ones. A mismatch ends in -2 further down.
    const bool kindsFit = GetEffectKind() == AFX_KIND_COMPOUND ? effect->GetEffectKind() == AFX_KIND_VIRTUAL
                                                               : effect->GetEffectKind() != AFX_KIND_VIRTUAL;
    if (!(GetEffectKind() == AFX_KIND_CHAIN && effect->GetEffectKind() != AFX_KIND_CHAIN) && Contains(effect))
        RemoveEffect(effect, true);
    int result = 0;
    bool inserted = false;
    list_.PushPosition();
    if (reference) {
        bool found = false;
        for (CAudioEffect* e = list_.GetFirst(); e; e = list_.GetNext())
            if (e == reference) {
                found = true;
                break;
            }
        // The walk has left the cursor on the reference. With A, B in the list and X wanted before
        // B, GetPrev steps back to A and X goes in after it, giving A, X, B. Before A there is no
        // predecessor, so X becomes the head. When after is set, the short circuit skips GetPrev
        // and the cursor stays on the reference.
        if (found && !kindsFit) {
            result = -2;
        } else if (found) {
            // Before the reference: after its predecessor, or at the head.
            if (after || list_.GetPrev())
                list_.InsertAfterCurrent(effect);
            else
                list_.AddHead(effect);
            inserted = true;
        }
    }
    // Reached without a reference or when the reference was not found. A missing reference is
    // therefore no error; it just gives up the exact place.
    if (result == 0 && !inserted) {
        if (!kindsFit) {
            result = -2;
        } else {
            if (after)
                list_.AddTail(effect);
            else
                list_.AddHead(effect);
            inserted = true;
        }
    }
    list_.PopPosition();
    if (inserted && effect->GetEffectKind() != AFX_KIND_VIRTUAL) {
        // The effect after the new one takes its output as input.
        const std::vector<CAudioEffect*> all = Effects();
        const auto at = std::find(all.begin(), all.end(), effect);
        if (at != all.end() && at + 1 != all.end() && (*(at + 1))->GetInputFormat())
            effect->SetAudioProperty(5, (*(at + 1))->GetInputFormat());
        // Brings the newcomer up to the stage the chain has reached, global start before local
        // start. A failure in the first skips the second.
        if (state_ & EFFECT_GLOBAL_PLAYING) {
            result = effect->GlobalPlayStart(&playSpec_);
        }
        if (result == 0 && (state_ & EFFECT_LOCAL_PLAYING)) {
            // The insertion changed who feeds whom, so formats are passed through the whole chain
            // again before the new member starts.
            SetChainFormats(false, inputFormat_, outputFormat_);
            // A pulling chain feeds its effects: the new one reads from it
            // like those started with the chain.
            if (IsPulling(false))
                ConnectToChain(effect);
            result = effect->LocalPlayStart(0);
        }
        // Taken out without releasing, because the shared failure exit below drops the reference.
        // Releasing here too would drop it twice.
        if (result < 0) {
            RemoveEffect(effect, false);
            inserted = false;
        }
    }
    if (!inserted)
        effect->Release();
    if (held)
        held->Release();
    state_ |= EFFECT_SETTINGS_CHANGED;
    return result;
}

// Removes a direct member; an effect inside a nested chain gives -7. With release false, the
// list's reference passes to the caller, who then has to release it.
int CAudioEffChain::RemoveEffect(CAudioEffect* effect, bool release)
{
    if (!effect)
        return -16;
    ChainLock lock(this, 21);
    list_.PushPosition();
    // A caller walking the list may already stand on the effect, which saves the search. Otherwise
    // the loop starts at the head and stops on the match.
    bool found = list_.GetCurrent() == effect;
    // Stops with `effect` current, so that it is the one removed.
    for (CAudioEffect* e = found ? nullptr : list_.GetFirst(); e && !(found = e == effect);)
        e = list_.GetNext();
    if (found) {
        if (state_ & EFFECT_LOCAL_PREPARED)
            CAudioEffect::UnprepareLocalPlay();
        if (state_ & EFFECT_GLOBAL_PREPARED)
            CAudioEffect::UnprepareGlobalPlay();
        list_.RemoveCurrent();
        // calculating_ names the member whose input FillStep is having produced, so this notices a
        // removal during such a pull. Clearing it leaves no pointer to an effect that may be
        // released a few lines on.
        if (calculating_ == effect) {
            TracePrintf(
                "CAudioEffChain::RemoveEffect warning: an effect is going to be removed during the "
                "calculation process\n");
            calculating_ = nullptr;
        }
    }
    list_.PopPosition();
    if (!found)
        return -7;
    MemberLeft(effect);
    if (release)
        effect->Release();
    state_ |= EFFECT_SETTINGS_CHANGED;
    return 0;
}

// Handles at most one effect for each entry, so a type must be listed twice to take out two.
// AFX_FIND_NO_CREATE matters here: without it the search could create a missing type from the
// default configuration just to remove it.
int CAudioEffChain::RemoveEffectsOfTypes(const int32_t* types, int count, bool release)
{
    if (!types)
        return -16;
    for (int i = 0; i < count; ++i)
        if (CAudioEffect* e = FindFirstEff(types[i], AFX_FIND_NO_CREATE))
            RemoveEffect(e, release);
    return 0;
}

int CAudioEffChain::RemoveAllEffects()
{
    ChainLock lock(this, 22);
    if (state_ & EFFECT_LOCAL_PREPARED)
        CAudioEffect::UnprepareLocalPlay();
    if (state_ & EFFECT_GLOBAL_PREPARED)
        CAudioEffect::UnprepareGlobalPlay();
    // The head is fetched anew on each turn because each removal shortens the list; an empty list
    // ends the loop.
    while (CAudioEffect* e = list_.GetFirst())
        RemoveEffect(e, true);
    state_ |= EFFECT_SETTINGS_CHANGED;
    return 0;
}

// Keeps the effects whose type belongs to a listed family and returns how many direct members were
// removed. Without a usable list the default configuration decides, and if that is empty too
// nothing is removed. Removals inside nested chains are not counted.
int CAudioEffChain::ReduceToTypes(const int32_t* types, int count)
{
    std::vector<int32_t> keep = types && count > 0 ? std::vector<int32_t>(types, types + count) : configuration_;
    if (keep.empty())
        return 0;
    int removed = 0;
    for (CAudioEffect* e : Effects()) {
        const bool listed = std::any_of(keep.begin(), keep.end(),
                                        [&](int32_t t) { return IsTypeInFamily(e->GetEffectType(), t); });
        bool drop = e->GetEffectKind() == AFX_KIND_VIRTUAL || !listed;
        // A nested chain that is not listed itself is reduced by the same list and goes only if
        // that leaves it empty. So a chain holding one wanted and one unwanted effect stays, with
        // the wanted one in it. Virtual members go whatever the list says.
        if (!listed && e->GetEffectKind() == AFX_KIND_CHAIN) {
            static_cast<CAudioEffChain*>(e)->ReduceToTypes(keep.data(), static_cast<int>(keep.size()));
            drop = e->GetEffectCount() == 0;
        }
        if (drop) {
            RemoveEffect(e, true);
            ++removed;
        }
    }
    return removed;
}

// Removes members nobody set up and returns how many are left; the recursion uses a count of 0 to
// drop an emptied nested chain. IsUnused clears the marks it reads, so this is not a harmless
// query.
int CAudioEffChain::RemoveInactiveEffects()
{
    for (CAudioEffect* e : Effects()) {
        bool drop;
        if (e->GetEffectKind() == AFX_KIND_CHAIN && static_cast<CAudioEffChain*>(e)->HasFixedMembers()) {
            // Members that come with their chain stay; the chain goes when none of them is in use.
            const std::vector<CAudioEffect*> members = static_cast<CAudioEffChain*>(e)->Effects();
            drop = std::all_of(members.begin(), members.end(), IsUnused);
        } else if (e->GetEffectKind() == AFX_KIND_CHAIN) {
            drop = static_cast<CAudioEffChain*>(e)->RemoveInactiveEffects() == 0;
        } else if (e->GetEffectKind() == AFX_KIND_VIRTUAL) {
            drop = true;
        } else {
            drop = IsUnused(e);
        }
        if (drop)
            RemoveEffect(e, true);
    }
    return GetEffectCount();
}

// Returns the full number of entries whatever the capacity, so a call with a null target tells how
// much room is needed. With 5 entries and a capacity of 3, three are copied and 5 is returned.
int CAudioEffChain::GetDefaultConfiguration(int32_t* target, int capacity) const
{
    if (target)
        for (int i = 0; i < capacity && i < static_cast<int>(configuration_.size()); ++i)
            target[i] = configuration_[static_cast<size_t>(i)];
    return static_cast<int>(configuration_.size());
}

// The previous configuration is cleared first, so a null list or a count of 0 leaves none behind,
// besides returning -16.
int CAudioEffChain::SetDefaultConfiguration(const int32_t* types, int count)
{
    configuration_.clear();
    if (!types || count <= 0)
        return -16;
    configuration_.assign(types, types + count);
    return 0;
}

// Index of the first configuration entry whose family contains the type, or -1. Entry order is
// therefore both priority and the wanted order in the chain.
int CAudioEffChain::PlaceOf(int32_t type) const
{
    for (size_t i = 0; i < configuration_.size(); ++i)
        if (IsTypeInFamily(type, configuration_[i]))
            return static_cast<int>(i);
    return -1;
}

// Searches from index start, looking into nested chains as well, and may create what it did not
// find. A hit stores the index of this chain's own member in findIndex_, even if the effect sits
// inside a nested chain, so FindNextEff goes on behind that whole chain.
CAudioEffect* CAudioEffChain::FindFrom(int start, int32_t type, uint32_t flags, bool mayCreate)
{
    ChainLock lock(this, 0);
    // place stays -1 when creation is ruled out or only active effects are wanted, and then
    // nothing is created. With a place, the search widens to the family, so a relative that fills
    // the same entry is returned and no second effect is created beside it.
    const int place = (flags & (AFX_FIND_ONLY_ON | AFX_FIND_NO_CREATE)) ? -1 : PlaceOf(type);
    if (place >= 0)
        flags |= AFX_FIND_BY_FAMILY;
    const std::vector<CAudioEffect*> all = Effects();
    CAudioEffect* firstLater = nullptr;
    bool anyEarlier = false;
    for (int i = start; i < static_cast<int>(all.size()); ++i) {
        CAudioEffect* e = all[static_cast<size_t>(i)];
        if (Matches(e, type, flags)) {
            if (PassesFilters(e, flags)) {
                findIndex_ = i;
                return e;
            }
        } else if (IsChainKind(e)) {
            // Nested chains are searched with AFX_FIND_NO_CREATE, so a miss there cannot add the
            // effect inside them; creation stays with this level.
            if (CAudioEffect* inner = e->FindFirstEff(type, flags | AFX_FIND_NO_CREATE))
                if (PassesFilters(inner, flags)) {
                    findIndex_ = i;
                    return inner;
                }
        }
        // Notes where a created effect would belong. With configuration 10, 20, 39, each type
        // matching just its own entry, and a chain of 10 and 39, a request for 20 has place 1:
        // effect 10 sets anyEarlier and 39 becomes firstLater, so the result is 10, 20, 39.
        if (place >= 0) {
            const int own = PlaceOf(e->GetEffectType());
            if (own >= 0 && own < place)
                anyEarlier = true;
            if (own > place && !firstLater)
                firstLater = e;
        }
    }
    if (!mayCreate || place < 0)
        return nullptr;
    CAudioEffect* created = CreateAudioEffect(type, &playSpec_, 0, host_);
    if (!created)
        return nullptr;
    if ((flags & AFX_FIND_SKIP_INVISIBLE) && created->HasProperty(AFX_PROP_INVISIBLE)) {
        created->Release();
        return nullptr;
    }
    // Goes in front of the first member that belongs later. If there is none, an earlier member
    // sends it to the tail, and with neither it becomes the head.
    int r;
    if (firstLater)
        r = AddEffectAtPosition(created, firstLater, false);
    else
        r = AddEffectAtPosition(created, nullptr, anyEarlier);
    // AddEffectAtPosition has already released the effect on failure, so created must not be
    // touched here.
    if (r != 0) {
        TracePrintf("CAudioEffChain::FindFirstEff failed to add effect %s 0x%08x\n",
                    GetAudioEffectTypeName(type, false), static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
        return nullptr;
    }
    const std::vector<CAudioEffect*> now = Effects();
    findIndex_ = static_cast<int>(std::find(now.begin(), now.end(), created) - now.begin());
    return created;
}

// Can change the chain: a type covered by the default configuration is created when missing.
// Callers that only want to look pass AFX_FIND_NO_CREATE.
CAudioEffect* CAudioEffChain::FindFirstEff(int32_t type, uint32_t flags) { return FindFrom(0, type, flags, true); }

// Continues behind the last hit on this chain. Any successful find in between moves findIndex_, so
// two interleaved searches disturb each other. A miss leaves the index as it was.
CAudioEffect* CAudioEffChain::FindNextEff(int32_t type, uint32_t flags)
{
    return FindFrom(findIndex_ + 1, type, flags | AFX_FIND_NO_CREATE, false);
}

// Puts replacement in the place of old and returns it. On success the list takes over the
// replacement's reference; on null it stays with the caller, unlike AddEffectAtPosition, which
// takes the reference in either case. With releaseOld false the reference to old goes to the
// caller.
CAudioEffect* CAudioEffChain::ReplaceEffect(CAudioEffect* old, CAudioEffect* replacement, bool releaseOld,
                                            bool quietOld)
{
    if (!old || !replacement)
        return nullptr;
    ChainLock lock(this, 30);
    if (state_ & EFFECT_LOCAL_PREPARED)
        CAudioEffect::UnprepareLocalPlay();
    // Nested plain chains are asked first, and the one that has old as a direct member does the
    // work itself, with its own formats and playing state.
    for (CAudioEffect* e : Effects())
        if (e != old && e->GetEffectKind() == AFX_KIND_CHAIN && static_cast<CAudioEffChain*>(e)->Contains(old))
            return e->ReplaceEffect(old, replacement, releaseOld, quietOld);
    bool found = false;
    list_.PushPosition();
    // Stops with `old` current, so that it is the one replaced.
    for (CAudioEffect* e = list_.GetFirst(); e && !(found = e == old);)
        e = list_.GetNext();
    if (found) {
        // The replacement is started before it enters the list, so that a playing chain does not
        // get a stopped member. It inherits the formats of old, or the chain's where old has none
        // set.
        if ((state_ & EFFECT_GLOBAL_PLAYING) && replacement->GetEffectKind() != AFX_KIND_VIRTUAL &&
            !(replacement->GetStateFlags() & EFFECT_GLOBAL_PLAYING))
            replacement->GlobalPlayStart(&playSpec_);
        if ((state_ & EFFECT_LOCAL_PLAYING) && !(replacement->GetStateFlags() & EFFECT_LOCAL_PLAYING)) {
            replacement->SetAudioProperty(4, old->GetInputFormat() ? old->GetInputFormat() : inputFormat_);
            replacement->SetAudioProperty(5, old->GetOutputFormat() ? old->GetOutputFormat() : outputFormat_);
            if (IsPulling(false))
                ConnectToChain(replacement);
            replacement->LocalPlayStart(0);
        }
        list_.ReplaceCurrent(replacement);
    }
    list_.PopPosition();
    if (!found)
        return nullptr;
    // Quieting needs both the caller's wish and the list's quietReplace. An old effect marked this
    // way skips the LocalPlayStop below and is just released.
    if (quietOld && list_.quietReplace)
        old->SetStateFlags(EFFECT_QUIET);
    if (releaseOld) {
        if ((old->GetStateFlags() & EFFECT_LOCAL_PLAYING) && !(old->GetStateFlags() & EFFECT_QUIET))
            old->LocalPlayStop();
        old->Release();
    }
    state_ |= EFFECT_SETTINGS_CHANGED;
    return replacement;
}

// Creates the replacement itself, so it also has to release it when ReplaceEffect returns null.
CAudioEffect* CAudioEffChain::ReplaceEffectByType(CAudioEffect* old, int32_t type, bool releaseOld, bool quietOld)
{
    if (type == 0)
        return nullptr;
    CAudioEffect* e = CreateAudioEffect(type, &playSpec_, 0, host_);
    if (!e)
        return nullptr;
    CAudioEffect* r = ReplaceEffect(old, e, releaseOld, quietOld);
    if (!r)
        e->Release();
    return r;
}

// Swaps two direct members, in whichever order they are given. Passing the same effect twice swaps
// it with its successor: in X, Y, Z, passing Y twice gives X, Z, Y, while passing Z twice finds no
// successor and returns -2.
int CAudioEffChain::InterchangeTwoEffects(CAudioEffect* a, CAudioEffect* b)
{
    if (GetEffectKind() == AFX_KIND_COMPOUND)
        return -1;
    if (!a || !b)
        return -2;
    ChainLock lock(this, 0);
    const std::vector<CAudioEffect*> all = Effects();
    CAudioEffect *first = nullptr, *second = nullptr;
    for (size_t i = 0; i < all.size(); ++i) {
        CAudioEffect* e = all[i];
        if (e->GetEffectKind() == AFX_KIND_CHAIN) {
            TracePrintf(
                "CAudioEffChain::InterchangeTwoEffects: interchanging of effects in sub chains not yet "
                "supported");
            continue;
        }
        if (!first && (e == a || e == b)) {
            first = e;
            if (a == b && i + 1 < all.size())
                second = all[i + 1];
            if (a == b)
                break;
        } else if (first && (e == a || e == b)) {
            second = e;
            break;
        }
    }
    if (!first || !second)
        return -2;
    if (state_ & EFFECT_LOCAL_PREPARED)
        CAudioEffect::UnprepareLocalPlay();
    // Swap the payloads of the two elements; the chain's references stay.
    list_.PushPosition();
    // One walk is enough: the payload written at the earlier place is already behind the cursor
    // when the later one is reached, so it cannot be swapped back.
    for (CAudioEffect* e = list_.GetFirst(); e; e = list_.GetNext()) {
        if (e == first)
            list_.ReplaceCurrent(second);
        else if (e == second)
            list_.ReplaceCurrent(first);
    }
    list_.PopPosition();
    state_ |= EFFECT_SETTINGS_CHANGED;
    return 0;
}

// Returns 0 when the order already fits, 6 after rearranging and -16 without a configuration.
// Effects with no entry of their own go to the tail, or, with dropRemoved, to target, or are
// released if there is no target.
int CAudioEffChain::SortToDefaultConfiguration(bool dropRemoved, CAudioEffChain* target)
{
    if (configuration_.empty())
        return -16;
    if (dropRemoved && target && target->GetEffectCount() > 0)
        TracePrintf(
            "CAudioEffChain::SortToDefaultConfiguration warning: target chain for removed effects is not "
            "empty\n");
    ChainLock lock(this, 0);
    std::vector<CAudioEffect*> all = Effects();
    // In order: each effect matches a configuration entry after the previous effect's.
    int last = -1;
    bool ordered = true;
    // With configuration 10, 20, 39, each type matching just its own entry, a chain of 10, 39 gets
    // places 0 and 2 and counts as ordered. A chain of 39, 10 gets place 2, and the search for 10
    // then starts at index 3 and fails. A second effect for a used entry, or one without an entry,
    // fails the same way.
    for (CAudioEffect* e : all) {
        int place = -1;
        for (int i = last + 1; i < static_cast<int>(configuration_.size()) && place < 0; ++i)
            if (IsTypeInFamily(e->GetEffectType(), configuration_[static_cast<size_t>(i)]))
                place = i;
        if (place < 0) {
            ordered = false;
            break;
        }
        last = place;
    }
    if (ordered)
        return 0;
    // Each entry takes one effect, the first that fits, and the slot is set to null so that no
    // later entry takes it again. Further effects of the same family end up in rest.
    std::vector<CAudioEffect*> sorted;
    for (int32_t entry : configuration_)
        for (CAudioEffect*& e : all)
            if (e && IsTypeInFamily(e->GetEffectType(), entry)) {
                sorted.push_back(e);
                e = nullptr;
                break;
            }
    std::vector<CAudioEffect*> rest;
    for (CAudioEffect* e : all)
        if (e)
            rest.push_back(e);
    // Take the effects out without releasing them, then put them back in order.
    while (list_.RemoveHead()) {}
    for (CAudioEffect* e : sorted)
        list_.AddTail(e);
    for (CAudioEffect* e : rest) {
        if (!dropRemoved)
            list_.AddTail(e);
        else if (target)
            target->AddEffect(e);
        else
            e->Release();
    }
    state_ |= EFFECT_SETTINGS_CHANGED;
    return 6;
}

// True when the members fetch their own input through the chain. Asynchronous mode needs a
// connected source for that; force drops this condition, as GlobalPlayStart does when it sets
// formats. The offset and latency modes always pull.
bool CAudioEffChain::IsPulling(bool force) const
{
    const uint32_t mode = playSpec_.Mode();
    return (mode == PLAY_MODE_ASYNCHRON && (force || fill_)) || mode == PLAY_MODE_SYNCHRON_OFFSET ||
           mode == PLAY_MODE_SYNCHRON_LATENCY;
}

// Passes formats down the list, the output of one member being the input of the next; property 4
// is the input format and 5 the output format. A zero argument stands for the chain's own format,
// and -4 is returned if that is unset too. Nested chains get the same treatment between their own
// two ends.
int CAudioEffChain::SetChainFormats(bool force, int input, int output)
{
    if (!input)
        input = inputFormat_;
    if (!output)
        output = outputFormat_;
    if (!input || !output)
        return -4;
    if (!inputFormat_)
        SetAudioProperty(4, input);
    if (!outputFormat_)
        SetAudioProperty(5, output);
    const bool pulling = IsPulling(force);
    const std::vector<CAudioEffect*> all = Effects();
    int current = input;
    for (size_t i = 0; i < all.size(); ++i) {
        CAudioEffect* e = all[i];
        e->SetAudioProperty(4, current);
        // A pushing chain works in one buffer, so a member's output format equals its input. When
        // pulling, a member may raise the format and the last one delivers output. With input 5,
        // output 4 and two members preferring 12, the first gives max(5, 12 | 1) = 13 and the
        // second goes from 13 to 4.
        int out = current;
        if (pulling)
            out = i + 1 == all.size() ? output : std::max(current, e->GetPreferredFormat(4) | (current & 3));
        e->SetAudioProperty(5, out);
        if (IsChainKind(e))
            static_cast<CAudioEffChain*>(e)->SetChainFormats(force, current, out);
        current = out;
    }
    return 0;
}

// When the last reference goes, the members leave through RemoveEffect, with unpreparing and
// MemberLeft, while the object is still complete.
int32_t CAudioEffChain::Release(uint32_t flags)
{
    if (refCount_ == 1)
        RemoveAllEffects();
    return CAudioEffect::Release(flags);
}

// Without AFX_DUPLICATE_COPY the base class answers alone. A copy gets the configuration before
// its members, and a member that cannot be duplicated is left out.
CAudioEffect* CAudioEffChain::Duplicate(uint32_t flags)
{
    ChainLock lock(this, 3);
    if (!(flags & AFX_DUPLICATE_COPY))
        return CAudioEffect::Duplicate(flags);
    auto* copy = static_cast<CAudioEffChain*>(CAudioEffect::Duplicate(flags));
    if (!copy)
        return nullptr;
    copy->configuration_ = configuration_;
    for (CAudioEffect* e : Effects()) {
        // The copy of a compound already brings its members, so settings are carried over instead
        // of effects added. Parameters go by index, which fits because both sides have the same
        // type.
        if (GetEffectKind() == AFX_KIND_COMPOUND) {
            if (CAudioEffect* mine = copy->FindFirstEff(e->GetEffectType(), AFX_FIND_NO_CREATE)) {
                for (int i = 0; i < e->GetParameterCount(); ++i)
                    mine->SetParameterValue(i, e->GetParameterValue(i), false, true);
                mine->SetModeFlags(e->GetModeFlags(), true);
            }
            continue;
        }
        CAudioEffect* d = e->Duplicate(flags);
        if (!d)
            continue;
        // If the copy already holds a relative of this effect, it is replaced rather than doubled.
        // Plain chains are exempt, since they share type 1 and one nested chain would replace
        // another.
        CAudioEffect* same = e->GetEffectType() == 1
                                 ? nullptr
                                 : copy->FindFirstEff(e->GetEffectType(), AFX_FIND_BY_FAMILY | AFX_FIND_NO_CREATE);
        if (same)
            copy->ReplaceEffect(same, d, true, true);
        else
            copy->AddEffect(d);
    }
    return copy;
}

void CAudioEffChain::Reset()
{
    for (CAudioEffect* e : Effects())
        e->Reset();
    state_ |= EFFECT_SETTINGS_CHANGED;
}

// With selfOnly the chain's own switch changes, and a playing chain is stopped before it goes off.
// Otherwise the members are switched and the chain's own switch is left alone. The first refusal
// ends the loop, so members before it keep their new state.
bool CAudioEffChain::SwitchOn(bool on, bool selfOnly, bool remember)
{
    if (selfOnly) {
        if (!on && IsOn() && (state_ & EFFECT_LOCAL_PLAYING))
            LocalPlayStop();
        return CAudioEffect::SwitchOn(on, false, remember);
    }
    for (CAudioEffect* e : Effects())
        if (!e->SwitchOn(on, false, remember))
            return false;
    return true;
}

bool CAudioEffChain::RestoreSwitch()
{
    CAudioEffect::RestoreSwitch();
    for (CAudioEffect* e : Effects())
        e->RestoreSwitch();
    return IsOn(true);
}

// The shallow answer is the chain's own switch. The deep one also needs a member that is on, so an
// empty chain is never deeply on.
bool CAudioEffChain::IsOn(bool deep) const
{
    if (!CAudioEffect::IsOn())
        return false;
    if (!deep)
        return true;
    auto* self = const_cast<CAudioEffChain*>(this);
    for (CAudioEffect* e : self->Effects())
        if (e->IsOn(true))
            return true;
    return false;
}

bool CAudioEffChain::SetBypass(bool bypass, bool selfOnly, bool remember)
{
    if (selfOnly)
        return CAudioEffect::SetBypass(bypass, false, remember);
    for (CAudioEffect* e : Effects())
        if (!e->SetBypass(bypass, false, remember))
            return false;
    return true;
}

bool CAudioEffChain::RestoreBypass()
{
    CAudioEffect::RestoreBypass();
    for (CAudioEffect* e : Effects())
        e->RestoreBypass();
    return IsBypassed(true);
}

// Bypassed by its own switch, or, in the deep case, when the members considered are all bypassed.
// Invisible members of a compound are not considered; with no member left to judge by, the answer
// is false.
bool CAudioEffChain::IsBypassed(bool deep) const
{
    if (CAudioEffect::IsBypassed())
        return true;
    if (!deep)
        return false;
    auto* self = const_cast<CAudioEffChain*>(this);
    const std::vector<CAudioEffect*> all = self->Effects();
    bool any = false;
    for (CAudioEffect* e : all) {
        if (GetEffectKind() == AFX_KIND_COMPOUND && e->HasProperty(AFX_PROP_INVISIBLE))
            continue;
        if (!e->IsBypassed(true))
            return false;
        any = true;
    }
    return any;
}

// The member is asked before || changed, so the short circuit cannot skip it. The other way round,
// the first change found would leave the marks of later members uncleared.
bool CAudioEffChain::TakeSettingsChanged(bool clear, bool members)
{
    ChainLock lock(this, 123);
    bool changed = CAudioEffect::TakeSettingsChanged(clear, false);
    if (members)
        for (CAudioEffect* e : Effects())
            changed = e->TakeSettingsChanged(clear, members) || changed;
    return changed;
}

// An effect that still holds buffered output counts as active although it is switched off, so the
// chain is not taken for idle before that output is delivered.
bool CAudioEffChain::IsOnActive()
{
    ChainLock lock(this, 124);
    if (!CAudioEffect::IsOn())
        return false;
    for (CAudioEffect* e : Effects())
        if (e->IsOnActive() || e->GetBufferedBytes() > 0)
            return true;
    return false;
}

// Unlike IsOnActive, this does not look at the chain's own switch, just at the members.
bool CAudioEffChain::IsActive(uint32_t arg)
{
    ChainLock lock(this, 125);
    for (CAudioEffect* e : Effects())
        if ((e->IsOn() && e->IsActive(arg)) || e->GetBufferedBytes() > 0)
            return true;
    return false;
}

int32_t CAudioEffChain::GetProcessingWeight()
{
    int32_t sum = 0;
    for (CAudioEffect* e : Effects())
        if (e->IsOn())
            sum += e->GetProcessingWeight();
    return sum;
}

// Starts the members first and the chain last. The spec is copied because members may need another
// mode than the chain, which itself starts with the caller's spec.
int CAudioEffChain::GlobalPlayStart(const AFXPlaySpec* playSpec)
{
    ChainLock lock(this, 103);
    AFXPlaySpec sub = playSpec ? *playSpec : playSpec_;
    const uint32_t mode = sub.Mode();
    if ((mode & (PLAY_MODE_ASYNCHRON | PLAY_MODE_SYNCHRON)) &&
        (mode & (PLAY_MODE_SYNCHRON_OFFSET | PLAY_MODE_SYNCHRON_LATENCY)))
        return -14;
    // In offset mode, and in latency mode without bit 0x1000, the chain pulls through its members,
    // so they are started as asynchronous effects. The other bits of the word are kept.
    if (mode == PLAY_MODE_SYNCHRON_OFFSET || (mode == PLAY_MODE_SYNCHRON_LATENCY && !(sub.words[0] & 0x1000)))
        sub.words[0] = (sub.words[0] & ~PLAY_MODE_MASK) | PLAY_MODE_ASYNCHRON;
    // Formats are set before the members start. A null spec, or a word 7 of -1, leaves them as
    // they are.
    if (playSpec && static_cast<int32_t>(playSpec->words[7]) != -1)
        SetChainFormats(true, 0, 0);
    int result = 0;
    for (CAudioEffect* e : Effects()) {
        if (e->GetEffectKind() == AFX_KIND_VIRTUAL)
            continue;
        result = e->GlobalPlayStart(&sub);
        if (result < 0)
            break;
    }
    if (result >= 0)
        result = CAudioEffect::GlobalPlayStart(playSpec);
    if (result < 0) {
        // Undoes a partial start. The state flag picks out the members that really are playing, so
        // those never reached are not stopped.
        for (CAudioEffect* e : Effects())
            if (e->GetStateFlags() & EFFECT_GLOBAL_PLAYING)
                e->GlobalPlayStop();
        CAudioEffect::GlobalPlayStop();
    }
    return result;
}

// A failing member does not keep the others or the chain from stopping; the first error is what
// the caller gets.
int CAudioEffChain::GlobalPlayStop()
{
    ChainLock lock(this, 104);
    int first = 0;
    for (CAudioEffect* e : Effects())
        if (e->GetStateFlags() & EFFECT_GLOBAL_PLAYING) {
            const int r = e->GlobalPlayStop();
            if (r < 0 && first == 0)
                first = r;
        }
    const int own = CAudioEffect::GlobalPlayStop();
    return first < 0 ? first : own;
}

// The chain starts first, then formats are settled, then the members start in list order. A
// pulling chain connects itself to a member before starting it, so the member has its input source
// from the start.
int CAudioEffChain::LocalPlayStart(uint32_t flags)
{
    int result = CAudioEffect::LocalPlayStart(flags);
    if (result < 0)
        return result;
    ChainLock lock(this, 105);
    SetChainFormats(false, inputFormat_, outputFormat_);
    const bool pulling = IsPulling(false);
    const std::vector<CAudioEffect*> all = Effects();
    size_t started = 0;
    for (; started < all.size(); ++started) {
        CAudioEffect* e = all[started];
        if (e->GetEffectKind() == AFX_KIND_VIRTUAL)
            continue;
        if (pulling)
            ConnectToChain(e);
        result = e->LocalPlayStart(flags);
        if (result < 0)
            break;
    }
    // started is the index of the member that failed, and the decrement in the condition steps
    // past it. A failure at index 2 stops members 1 and 0, then the chain.
    if (result < 0) {
        while (started-- > 0)
            all[started]->LocalPlayStop();
        CAudioEffect::LocalPlayStop();
    }
    return result;
}

// A member's error is returned before the chain's own stop, so the chain itself then still counts
// as playing. GlobalPlayStop differs here and stops the chain regardless.
int CAudioEffChain::LocalPlayStop()
{
    ChainLock lock(this, 106);
    int first = 0;
    for (CAudioEffect* e : Effects())
        if (e->GetStateFlags() & EFFECT_LOCAL_PLAYING) {
            const int r = e->LocalPlayStop();
            if (r != 0 && first == 0)
                first = r;
        }
    if (first != 0)
        return first;
    return CAudioEffect::LocalPlayStop();
}

int CAudioEffChain::UnprepareGlobalPlay()
{
    const int r = CAudioEffect::UnprepareGlobalPlay();
    for (CAudioEffect* e : Effects())
        if (e->GetStateFlags() & EFFECT_GLOBAL_PREPARED)
            e->UnprepareGlobalPlay();
    return r;
}

int CAudioEffChain::UnprepareLocalPlay()
{
    const int r = CAudioEffect::UnprepareLocalPlay();
    for (CAudioEffect* e : Effects())
        if (e->GetStateFlags() & EFFECT_LOCAL_PREPARED)
            e->UnprepareLocalPlay();
    return r;
}

// The push path, for plain chains in the synchronous modes. Compounds and other modes go to the
// base class.
int CAudioEffChain::DoEffect(void* buffer, int32_t length, int32_t processLength, AEOwnerData* ownerData,
                             CAEMultiChannelBuffer* channelBuffers)
{
    const uint32_t mode = playSpec_.Mode();
    if (GetEffectKind() != AFX_KIND_CHAIN ||
        (mode != PLAY_MODE_SYNCHRON && mode != PLAY_MODE_SYNCHRON_OFFSET && mode != PLAY_MODE_SYNCHRON_LATENCY))
        return CAudioEffect::DoEffect(buffer, length, processLength, ownerData, channelBuffers);
    ChainLock lock(this, 8);
    int result = 0;
    // With this bit the chain reads the source into the buffer itself before the members see it.
    // That needs a connected fill function and some owner data, passed in or from holder_. For
    // channel buffers the length comes from the buffers, not from the argument.
    if (playSpec_.words[0] & 0x1000) {
        if (!(state_ & EFFECT_HAS_ASYNCH_FILL_FUNC))
            return -6;
        if (!ownerData && !holder_) {
            TracePrintf("CAudioEffChain::DoEffect (%s) error: owner data missing\n", GetEffectName());
            return -4;
        }
        result = GetSourceData(buffer, channelBuffers ? channelBuffers->ChannelLength() : length, channelBuffers);
    }
    if (!(state_ & EFFECT_GLOBAL_PLAYING))
        return -4;
    // Members work one after another on the same buffer, so list order is processing order. Types
    // 141 to 168 are passed over, as are members that are off or bypassed. The returned value is
    // that of the source read.
    for (CAudioEffect* e : Effects())
        if (e->IsOn(true) && !e->IsBypassed(true) && (e->GetEffectType() < 141 || e->GetEffectType() > 168))
            e->DoEffect(buffer, length, processLength, ownerData, channelBuffers);
    return result;
}

// Runs the members over the buffer without owner data. Here the mode flags are tested directly,
// and the view limits the channels to the length asked for.
int CAudioEffChain::UserSynchronCalc(void* buffer, int32_t length, CAEMultiChannelBuffer* channelBuffers)
{
    CAEMultiChannelBuffer view; // the channels with the length asked for
    if (channelBuffers)
        ViewChannels(view, *channelBuffers, 0, length);
    for (CAudioEffect* e : Effects())
        if (!(e->GetModeFlags() & (AFX_MODE_BYPASSED | AFX_MODE_OFF)))
            e->DoEffect(buffer, length, -1, nullptr, channelBuffers ? &view : nullptr);
    return 0;
}

// The pull path's starting point. Only the last member is asked; it fetches its input through
// FillStep, which reaches back member by member.
int CAudioEffChain::UserAsynchronCalc(void* buffer, int32_t length, double*, CAEMultiChannelBuffer* channelBuffers)
{
    if (const int check = CheckCalcTarget(buffer, length, channelBuffers); check < 0)
        return check;
    std::vector<CAudioEffect*> all = Effects();
    std::erase_if(all, [](CAudioEffect* e) { return e->GetEffectKind() == AFX_KIND_VIRTUAL; });
    if (all.empty() || !CAudioEffect::IsOn()) {
        // With no member to ask, or with the chain off, the source is passed straight through.
        // length is counted in the output format, so it is converted to calcFormat_ for the read,
        // and the data is converted back afterwards.
        const int r = GetSourceData(buffer, ConvertLength(length, calcFormat_, outputFormat_), channelBuffers);
        if (r == 0)
            ConvertInPlace(buffer, channelBuffers, length, calcFormat_, outputFormat_);
        return r;
    }
    CAudioEffect* last = all.back();
    // A bypassed chain lends its bypass to the member for this one call, so data still flows
    // through the members. A member that is already bypassed is left out of this, otherwise the
    // reset below would wipe its own setting.
    const bool bypass = CAudioEffect::IsBypassed() && !last->IsBypassed();
    if (bypass)
        last->SetModeFlags(last->GetModeFlags() | AFX_MODE_BYPASSED, false);
    const int32_t lastLength = ConvertLength(length, last->GetOutputFormat(), outputFormat_);
    CAEMultiChannelBuffer view; // the channels with the last effect's length
    if (channelBuffers)
        ViewChannels(view, *channelBuffers, 0, lastLength);
    int r = last->DoAsynchronEffect(buffer, lastLength, nullptr, channelBuffers ? &view : nullptr);
    if (bypass)
        last->SetModeFlags(last->GetModeFlags() & ~AFX_MODE_BYPASSED, false);
    if (r >= 0 && last->GetOutputFormat() != outputFormat_)
        r = ConvertInPlace(buffer, channelBuffers, length, last->GetOutputFormat(), outputFormat_);
    return r == 1 ? 0 : r;
}

// Supplies the input a member asked for. In a chain A, B, C, the request from C finds B; B then
// asks in turn and finds A; the request from A finds nobody and reads the chain's source. A
// missing target gives -16, a length below 1 gives 0.
int CAudioEffChain::FillStep(AEOwnerDataHolder* holder)
{
    CAudioEffect* requester = holder->effect;
    const bool target = holder->target || holder->channelBuffers;
    if (!target || holder->length < 1)
        return target ? 0 : -16;
    const std::vector<CAudioEffect*> all = Effects();
    CAudioEffect* before = nullptr;
    for (CAudioEffect* e : all) {
        if (e == requester)
            break;
        if (e->GetEffectKind() != AFX_KIND_VIRTUAL)
            before = e;
    }
    if (!before) {
        const int r = GetSourceData(holder->target, ConvertLength(holder->length, calcFormat_, inputFormat_),
                                    holder->channelBuffers);
        // The source's markers go on to the member that asked.
        AEOwnerDataHolder* own = GetOwnerDataHolder();
        // If both holders are the same object the markers are already in place, and moving them
        // onto themselves is avoided.
        if (own && own != holder)
            holder->markers = std::move(own->markers);
        return r;
    }
    const bool bypass = CAudioEffect::IsBypassed() && !before->IsBypassed();
    if (bypass)
        before->SetModeFlags(before->GetModeFlags() | AFX_MODE_BYPASSED, false);
    // The member asked may ask for input itself and set calculating_ to its own name in a nested
    // step. It is therefore cleared only if it still names this requester.
    calculating_ = requester;
    const int r = before->DoAsynchronEffect(holder->target, holder->length, nullptr, holder->channelBuffers);
    if (calculating_ == requester)
        calculating_ = nullptr;
    if (bypass)
        before->SetModeFlags(before->GetModeFlags() & ~AFX_MODE_BYPASSED, false);
    return r == 1 ? 0 : r;
}

void CAudioEffChain::SwitchOnNotice(bool on)
{
    for (CAudioEffect* e : Effects())
        e->SwitchOnNotice(on);
}

CCompoundEffChain::CCompoundEffChain(int32_t type, uint32_t modeFlags, uint32_t properties, const AFXPlaySpec* playSpec)
    : CAudioEffChain(modeFlags, properties, playSpec)
{
    type_ = type;
}

const char* CCompoundEffChain::GetEffectName() const
{
    return type_ == 3 ? "compound effect base class" : GetAudioEffectTypeName(type_, false);
}

void CCompoundEffChain::Reset()
{
    ResetParameters();
    ResetParameterBuffers();
    CAudioEffChain::Reset();
}

// The argument is ignored: a compound always gives the deep answer, because outwardly it is one
// effect. It is on when its own switch and at least one member are on.
bool CCompoundEffChain::IsOn(bool) const { return CAudioEffChain::IsOn(true); }
bool CCompoundEffChain::IsBypassed(bool) const { return CAudioEffChain::IsBypassed(true); }

// Input and output format go to the members as well, so the whole compound gets one value. Other
// properties stay with the compound itself.
int CCompoundEffChain::SetAudioProperty(int kind, int32_t value)
{
    if (kind == 4 || kind == 5)
        for (CAudioEffect* e : Effects())
            e->SetAudioProperty(kind, value);
    return CAudioEffect::SetAudioProperty(kind, value);
}

// Differs from the plain chain in passing no play spec and 1 as third argument. The result has to
// be a virtual effect; AddEffectAtPosition refuses and releases anything else.
int CCompoundEffChain::AddEffectOfType(int32_t type, CAudioEffect* reference, bool after)
{
    CAudioEffect* e = CreateAudioEffect(type, nullptr, 1, host_);
    if (!e)
        return -2;
    return AddEffectAtPosition(e, reference, after);
}

// Changes the compound's type and renumbers its members to match. Going from 203 to 353, a member
// of type 201 has offset 1 in its group and becomes 351. For a type without a group the members
// get type 3. Type 0 or the current type changes nothing and returns false.
bool CCompoundEffChain::SetCompoundType(int32_t type)
{
    if (type == 0 || type == type_)
        return false;
    type_ = type;
    const int32_t base = type == 203 ? 200 : type == 353 ? 350 : type == 363 ? 360 : -1;
    for (CAudioEffect* e : Effects()) {
        const int32_t t = e->GetEffectType();
        const int member = (t >= 200 && t <= 202)   ? t - 200
                           : (t >= 350 && t <= 352) ? t - 350
                           : (t >= 360 && t <= 362) ? t - 360
                                                    : -1;
        if (member >= 0)
            e->SetEffectType(base >= 0 ? base + member : 3);
    }
    return type_ == type;
}

// With AFX_FIND_COMPOUND_ITSELF a hit on a member returns the compound, for callers that treat it
// as a unit.
CAudioEffect* CCompoundEffChain::FindFirstEff(int32_t type, uint32_t flags)
{
    CAudioEffect* e = CAudioEffChain::FindFirstEff(type, flags);
    return e && (flags & AFX_FIND_COMPOUND_ITSELF) ? this : e;
}

// The compound was already returned by the first search, so there is no next one.
CAudioEffect* CCompoundEffChain::FindNextEff(int32_t type, uint32_t flags)
{
    return (flags & AFX_FIND_COMPOUND_ITSELF) ? nullptr : CAudioEffChain::FindNextEff(type, flags);
}

// Flag 2 copies from every counterpart found, flag 1 just from those changed since their mark was
// last cleared, and the marks stay set. Flags 3 count as 2; with neither flag nothing is copied.
int CCompoundEffChain::CopyEffectSettings(CAudioEffect* other, uint32_t flags)
{
    if (!other || other->GetEffectKind() != AFX_KIND_COMPOUND)
        return -3;
    if (other == this)
        return 0;
    if ((flags & 1) && (flags & 2))
        flags &= ~1u;
    for (CAudioEffect* e : Effects()) {
        CAudioEffect* theirs = other->FindFirstEff(e->GetEffectType(), AFX_FIND_NO_CREATE | AFX_FIND_SKIP_INVISIBLE);
        if (theirs && ((flags & 2) || ((flags & 1) && theirs->TakeSettingsChanged(false))))
            e->CopyEffectSettings(theirs, flags);
    }
    return 0;
}

// Builds a plain chain that belongs to the caller. Types that are 0, cannot be created or turn out
// virtual are skipped, so the chain can be shorter than count.
CAudioEffChain* CreateEffectChainFromTypes(const int32_t* types, int count, const AFXPlaySpec* playSpec,
                                           CAudioHost* host)
{
    if (!types || count <= 0)
        return nullptr;
    auto* chain = static_cast<CAudioEffChain*>(CreateAudioEffect(1, const_cast<AFXPlaySpec*>(playSpec), 0, host));
    if (!chain)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        if (types[i] == 0)
            continue;
        CAudioEffect* e = CreateAudioEffect(types[i], const_cast<AFXPlaySpec*>(playSpec), 0, host);
        if (!e)
            continue;
        if (e->GetEffectKind() == AFX_KIND_VIRTUAL)
            e->Release();
        else
            chain->AddEffect(e);
    }
    return chain;
}

// Serialises the chain into specBuffer_, which stays the chain's property; the pointer is good
// until that buffer is next changed. One member that yields no words makes the whole result null,
// and *words is then not written.
const uint32_t* CAudioEffChain::SaveEffectSpecToDWORDBuf(int32_t* words)
{
    if (!words)
        return nullptr;
    ChainLock lock(this, 0);
    const std::vector<CAudioEffect*> effects = Effects();
    std::vector<uint32_t> records;
    bool complete = true;
    for (size_t i = 0; i < effects.size() && complete; ++i) {
        int32_t n = 0;
        const uint32_t* own = effects[i]->SaveEffectSpecToDWORDBuf(&n);
        complete = own && n > 0;
        if (complete) {
            records.push_back(static_cast<uint32_t>(i));
            records.insert(records.end(), own, own + n);
        }
    }
    // The records are copies by now, so the members' buffers can go, including those of members
    // never reached.
    for (CAudioEffect* e : effects)
        e->FreeEffectSpecBuffer();
    if (!complete)
        return nullptr;
    // Header: total words, type, mode flags, member count, words in the records. Two members with
    // 3 and 5 words give (1 + 3) + (1 + 5) = 10 record words and a total of 15. The total is
    // filled in last, when the size is known.
    specBuffer_ = {0, static_cast<uint32_t>(GetEffectType()), modeFlags_, static_cast<uint32_t>(effects.size()),
                   static_cast<uint32_t>(records.size())};
    specBuffer_.insert(specBuffer_.end(), records.begin(), records.end());
    specBuffer_[0] = static_cast<uint32_t>(specBuffer_.size());
    *words = static_cast<int32_t>(specBuffer_.size());
    return specBuffer_.data();
}

// Reads what SaveEffectSpecToDWORDBuf wrote. words must hold as many entries as words[0] says,
// since no separate length is passed. Effects are added to a plain chain behind whatever it
// already holds, and the type in word 1 has to be this chain's.
int CAudioEffChain::LoadEffectSpecFromDWORDBuf(const uint32_t* words)
{
    if (!words)
        return -3;
    const uint32_t total = words[0];
    if (total < 4 || static_cast<int32_t>(words[1]) != GetEffectType())
        return -2;
    SetModeFlags(words[2], true);
    const uint32_t announced = words[3];
    const bool compound = GetEffectKind() == AFX_KIND_COMPOUND;
    // Records start behind the five header words. In the loop, at + 3 <= total comes first, so
    // total - at - 1 cannot wrap around. With a total of 15 and members of 3 and 5 words, at goes
    // 5, 9, 15.
    uint32_t at = 5, read = 0;
    int result = 0;
    // A record is its index, then the effect's words, which begin with their
    // own count and must hold at least the type.
    while (read < announced && at + 3 <= total && words[at + 1] >= 2 && words[at + 1] <= total - at - 1) {
        const uint32_t* own = words + at + 1;
        const auto type = static_cast<int32_t>(own[1]);
        // A compound loads into the members it already has; a plain chain creates new ones. If no
        // effect turns up, its record is skipped but still counted as read.
        CAudioEffect* e = compound ? FindFirstEff(type, AFX_FIND_NO_CREATE)
                                   : CreateAudioEffect(type, nullptr, 0, host_);
        if (e) {
            result = e->LoadEffectSpecFromDWORDBuf(own);
            if (!compound)
                AddEffect(e);
        }
        at += 1 + own[0];
        ++read;
    }
    if (read < announced) {
        TracePrintf("CAudioEffChain - LoadEffectSpecFromDWORDBuf: parameter buffer corrupt\n");
        return -2;
    }
    return result;
}

// Turns an old effect number into a type; within a run the distance from its first number is kept.
// For example 45 lies in the run from 42, so it becomes 79 + 3 = 82. The runs cover 1 to 83
// without gaps, and other numbers give 0.
int32_t MapLegacyEffectIndex(int32_t number)
{
    struct Run {
        int32_t first, last, type;
    };
    // clang-format off
    static constexpr Run kRuns[] = {
        {1, 3, 1},     {4, 4, 10},    {5, 15, 20},   {16, 32, 39},  {33, 41, 59},   {42, 58, 79},
        {59, 59, 99},  {60, 60, 101}, {61, 68, 120}, {69, 69, 139}, {70, 71, 190},  {72, 79, 140},
        {80, 80, 169}, {81, 82, 171}, {83, 83, 192},
    };
    // clang-format on
    for (const Run& r : kRuns)
        if (number >= r.first && number <= r.last)
            return r.type + (number - r.first);
    return 0;
}

// Rebuilds the chain from legacy records. Each record names its place, which must be below the
// number of records, so effects are first collected in slots and then added in order.
int CAudioEffChain::FXSet(const std::vector<LegacyEffectRecord>& records)
{
    RemoveAllEffects();
    std::vector<CAudioEffect*> slots(records.size(), nullptr);
    for (const LegacyEffectRecord& r : records) {
        if (r.slot < 0 || static_cast<size_t>(r.slot) >= records.size()) {
            TracePrintf("error in FXSet\n");
            continue;
        }
        CAudioEffect* e = CreateAudioEffect(MapLegacyEffectIndex(r.oldNumber), nullptr, 0, host_);
        if (!e)
            continue;
        e->SetModeFlags(r.modeFlags, true);
        for (size_t j = 0; j < r.pairs.size(); ++j) {
            const uint32_t word = r.pairs[j].parameter;
            // A word with the flag bit carries the parameter id in its other bits; without it, the
            // position in the list is the id.
            const auto id = static_cast<int32_t>((word & LEGACY_PARAMETER_ID) ? word & ~LEGACY_PARAMETER_ID : j);
            float minimum = 0, maximum = 0, defaultValue = 0;
            if (!e->GetParameterRangeById(id, &minimum, &maximum, &defaultValue))
                continue;
            // The fraction spans the whole 32-bit range: 0 gives the minimum and 4294967295 the
            // maximum. For a range of 0 to 10, 2147483648 gives about 5.
            const double value = minimum +
                                 r.pairs[j].fraction / 4294967295.0 * (static_cast<double>(maximum) - minimum);
            e->SetParameterValueById(id, static_cast<float>(value), true, true);
            if (e->GetEffectType() == 41 && id == 3) { // the echo takes its preset from parameter 3
                int preset = static_cast<int>(std::lround(value));
                if (preset >= 0 && preset <= 10)
                    e->SetEffectOption(1, &preset);
            }
        }
        // When two records name the same slot, the later one wins and the earlier effect is
        // released.
        if (CAudioEffect*& slot = slots[static_cast<size_t>(r.slot)])
            slot->Release();
        slots[static_cast<size_t>(r.slot)] = e;
    }
    // Unfilled slots get a placeholder effect, so the remaining effects keep their positions.
    for (CAudioEffect* e : slots)
        AddEffect(e ? e : new CNULLEffect);
    return 1;
}

namespace {

// Looks at direct members only. A null chain holds nothing.
bool ChainHolds(CAudioEffect* chain, CAudioEffect* effect)
{
    for (int i = 0; chain && i < chain->GetEffectCount(); ++i)
        if (chain->GetEffectAt(i) == effect)
            return true;
    return false;
}

} // namespace

// Brings this chain in line with source by shaping a private copy and then taking over its
// members. Flag 2 overrides 1. Flag 0x10 copies just the chain's own parameters, matched by id
// because the indices may differ.
int CAudioEffChain::CopyEffectSettings(CAudioEffect* source, uint32_t flags)
{
    if (!source)
        return -3;
    if ((flags & 1) && (flags & 2))
        flags &= ~1u;
    if (source->GetEffectKind() != AFX_KIND_CHAIN && source->GetEffectKind() != AFX_KIND_COMPOUND)
        return FindFirstEff(source->GetEffectType(), 0) ? 0 : -7;
    if (flags & 0x10) {
        for (int i = 0; i < GetParameterCount(); ++i)
            if (const int theirs = source->IndexOfParameter(GetParameterId(i)); theirs >= 0)
                SetParameterValue(i, source->GetParameterValue(theirs), false, true);
        ParameterChanged(-1);
        return 0;
    }
    // The merge works on a full copy, so the source keeps its members. A compound source yields a
    // compound copy and ends in -2.
    auto* copy = static_cast<CAudioEffChain*>(source->Duplicate(AFX_DUPLICATE_COPY));
    if (!copy)
        return -2;
    if (copy->GetEffectKind() != AFX_KIND_CHAIN) {
        copy->Release();
        return -2;
    }
    constexpr uint32_t kFamilyOnly = AFX_FIND_BY_FAMILY | AFX_FIND_NO_CREATE;
    ChainLock lock(this, 28);
    for (CAudioEffect* theirs : copy->Effects()) {
        CAudioEffect* target = theirs->GetEffectKind() == AFX_KIND_VIRTUAL ? theirs->GetVirtualTarget() : theirs;
        if (!target)
            continue;
        const bool unchanged = !target->TakeSettingsChanged(false);
        CAudioEffect* mine = FindFirstEff(target->GetEffectType(), kFamilyOnly);
        // The copy has an effect this chain lacks. Flag 8 drops it, and so does flag 1 if it was
        // not changed.
        if (!mine) {
            if ((flags & 8) || ((flags & 1) && unchanged))
                copy->RemoveEffect(theirs, true);
        } else if (mine->GetEffectKind() == AFX_KIND_COMPOUND && !(flags & 4)) {
            // Settings go into this chain's own compound, which then takes the place of the
            // copy's, so the existing object stays in use. Duplicate(0) supplies the reference the
            // copy's list takes over; if the replacement fails, that reference is given back.
            mine->CopyEffectSettings(target, flags);
            if (!copy->ReplaceEffect(theirs, mine->Duplicate(0), true, true))
                mine->Release();
        } else if (mine->GetEffectKind() != AFX_KIND_COMPOUND && (flags & 1) && unchanged) {
            if (!copy->ReplaceEffect(theirs, mine->Duplicate(0), true, true))
                mine->Release();
        }
    }
    if (!(flags & 4)) {
        CAudioEffect* backup = source->GetBackedUpEffect(0);
        const std::vector<CAudioEffect*> own = Effects();
        // Without flag 4, this chain's own effects that the copy lacks are carried over, except
        // those marked as changed that are also in the source's backup.
        for (size_t i = 0; i < own.size(); ++i) {
            CAudioEffect* mine = own[i];
            if (copy->FindFirstEff(mine->GetEffectType(), kFamilyOnly))
                continue;
            if (mine->TakeSettingsChanged(false) && ChainHolds(backup, mine))
                continue;
            // Before the next of this chain's effects that the copy has; at the front without one.
            CAudioEffect* before = nullptr;
            // Keeps the old order. With own effects A, B, C, D of different families and just D in
            // the copy, A goes before D, then B and C likewise, which gives A, B, C, D.
            for (size_t k = i + 1; k < own.size() && !before; ++k)
                before = copy->FindFirstEff(own[k]->GetEffectType(), kFamilyOnly);
            copy->AddEffectAtPosition(mine->Duplicate(0), before, false);
        }
        if (backup)
            backup->Release();
    }
    // Comes after the copy is finished: own effects that are to survive are now also held by the
    // copy, so emptying this chain does not destroy them. The copy is released last, once this
    // chain has its own references again.
    RemoveAllEffects();
    for (CAudioEffect* e : copy->Effects())
        AddEffect(e->Duplicate(0));
    copy->Release();
    return 0;
}
