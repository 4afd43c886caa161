/*
 * Puts plug-ins into mixer slots, takes them out, mutes them and reports their names. A plug-in is
 * found in one of two ways: by a rack index, which RackPosition turns into a position in the
 * chain, or by the slot number stored on the plug-in, which FindBySlot looks up. Functions that
 * insert or remove work on the variable holding the chain, so a chain is made for its first
 * plug-in and closed after its last. For the master's two effect slots, the mix flags of the
 * built-in reverb are consulted before the chain.
 */
#include "editing/PluginSlots.h"

#include "editing/PluginChains.h"

#include "audio/FilterGraph.h"
#include "audio/MixerChannel.h"
#include "audio/PluginHost.h"
#include "core/Messages.h"
#include "core/ServiceCall.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MixerServices.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr UINT IDS_OBJECT_WORD = 1559;
constexpr UINT IDS_TRACK_WORD = 3623;

// The racks: every chain code covers as many indexes as the chain has
// plug-ins, every other code one.
constexpr char kObjectRack[] = {0x48, static_cast<char>(0xC8), 0x4B, 0x04, 0x45, 0x02, 'F', 'G', 'I'};
constexpr char kTrackRack[] = {'&', 0x02, 0x27, 0x04, 'E', 'I'};

// Walks the rack codes while adding up how many indexes each one covers. In the object rack six
// single codes come before 'F', so with three plug-ins the indexes 6, 7 and 8 give positions 0, 1
// and 2, and index 9 falls on 'G' and gives -1. In the track rack the chain comes first, so index
// 0 is already its first plug-in.
template <size_t N>
int32_t RackPosition(const char (&rack)[N], bool trackRack, int32_t count, int32_t slotIndex)
{
    int32_t index = 0;
    for (char code : rack) {
        const bool chain = code == 'F' || (trackRack && code == '&');
        // An empty chain covers no index at all, so the codes behind it move up.
        const int32_t covers = chain ? count : 1;
        if (slotIndex >= index && slotIndex < index + covers)
            return chain ? slotIndex - index : -1;
        index += covers;
    }
    return -1;
}

// The mix flag bits of one effect slot's built-in reverb: switched on, held (silenced while still
// on), and the return and send that IsSlotActive also requires.
struct SlotReverb {
    uint32_t on, held, returnOn, sendOn;
};

// Null for kinds other than the two effect slots. Callers use this to tell whether a place can
// have the built-in reverb at all.
const SlotReverb* ReverbOf(int32_t kind)
{
    static constexpr SlotReverb kSlots[2] = {
        {MIX_BUS0_REVERB, MIX_BUS0_REVERB_HELD, MIX_RETURN0_ON, MIX_SEND0_ON},
        {MIX_BUS1_REVERB, MIX_BUS1_REVERB_HELD, MIX_RETURN1_ON, MIX_SEND1_ON},
    };
    return kind == GRAF_KIND_EFFECT_SLOT ? &kSlots[0] : kind == GRAF_KIND_EFFECT_SLOT_B ? &kSlots[1] : nullptr;
}

// The master's mix flags when the slot's built-in reverb is on; null otherwise.
uint32_t* ReverbFlags(ProjektInfo* project, int32_t kind)
{
    MixSettings* settings = project ? GetMixSettingsOf(project, 0) : nullptr;
    const SlotReverb* reverb = ReverbOf(kind);
    // The pointer serves both as the answer to whether the reverb is on and as the way to change
    // the flags, as ToggleSlot does.
    return settings && reverb && (settings->flags & reverb->on) ? &settings->flags : nullptr;
}

void CopyText(char* target, int size, const std::string& text)
{
    // Text that is too long is cut to fit and still terminated; a null target or a size of 0
    // writes nothing.
    if (target && size > 0)
        std::snprintf(target, static_cast<size_t>(size), "%s", text.c_str());
}

void OpenProperties(FilterGraph* chain, int32_t position) { GetAudioEngineServices().OpenProperties(chain, position); }

} // namespace

int32_t AddPluginToSlot(ProjektInfo* project, FilterGraph** slot, int32_t kind, int32_t registryIndex, int32_t after)
{
    if (!slot)
        return -1;
    int32_t behind = -1;
    if (!*slot) {
        // The mask takes option bits such as SLOT_KIND_NO_WINDOW off the kind: 0x2003 becomes 3.
        if (!InitializeGraf(slot, project, GRAF_MODE_REALTIME, kind & 0xFF, false))
            return -1;
    } else if (after >= 0) {
        // With three plug-ins, SLOT_APPEND gives min(3, 4096) - 1 = 2 and the new plug-in gets
        // position 3. An `after` of 0 gives -1, which means the front.
        behind = std::min((*slot)->PluginCount(), after) - 1;
    }
    if ((*slot)->InsertPlugin(behind, registryIndex, nullptr, true) != 0) {
        // A failed insert must not leave behind an empty chain that was made only for it.
        if ((*slot)->PluginCount() == 0)
            CloseGraf(slot);
        return -1;
    }
    if (!(kind & SLOT_KIND_NO_WINDOW))
        OpenProperties(*slot, behind + 1);
    return behind + 1;
}

int RemovePluginFromSlot(ProjektInfo*, FilterGraph** slot, int32_t, int32_t position)
{
    if (!slot || !*slot || (*slot)->DeletePlugin(position) != S_OK)
        return 0;
    if ((*slot)->PluginCount() == 0)
        CloseGraf(slot);
    return 1;
}

int RackSlotOperation(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int32_t slotIndex, int operation)
{
    // The object takes precedence over the track, and the master is meant when both are null.
    // SetSlotPlugin chooses in the same order, and the two have to agree.
    FilterGraph** slot = object  ? reinterpret_cast<FilterGraph**>(&object->ple_DxChain)
                         : track ? TrackChainSlot(track)
                                 : MasterChainSlot(project);
    FilterGraph* chain = slot ? *slot : nullptr;
    if (!chain)
        return 0;
    const int32_t count = chain->PluginCount();
    // The master has no rack table, so its slot index is the position in the chain itself.
    const int32_t position = object  ? RackPosition(kObjectRack, false, count, slotIndex)
                             : track ? RackPosition(kTrackRack, true, count, slotIndex)
                                     : slotIndex;
    // Indexes of rack entries that are not plug-ins arrive here as -1 and end at the null test.
    PInNode* node = chain->Plugin(position);
    if (!node)
        return 0;
    // Read before the switch, because ToggleMute changes the state and the cases need to know what
    // it was before.
    const bool muted = node->state == PLUGIN_MUTED;
    // A plug-in that is heard again makes its place heard too.
    auto placeHeard = [&] {
        if (object)
            object->ple_Flags &= ~kObjectSilenced;
        else if (track)
            GetTrackMixState(track)->mixTrack->mt_Flags |= MIX_TRACK_PLUGINS_ON;
    };
    switch (operation) {
    case RACK_IS_MUTED: return muted ? 1 : 0;
    case RACK_TOGGLE_MUTE:
        chain->ToggleMute(position);
        if (muted)
            placeHeard();
        break;
    case RACK_OPEN:
        // The plug-in is unmuted before its window opens; one that is already heard must not be
        // toggled, as that would mute it.
        if (muted) {
            placeHeard();
            chain->ToggleMute(position);
        }
        OpenProperties(chain, position);
        break;
    // This may close the chain, so neither chain nor node may be used after it.
    case RACK_REMOVE: RemovePluginFromSlot(project, slot, chain->Kind(), position); break;
    default: return 0;
    }
    GetMixerServices().RefreshMixer(project);
    return 1;
}

// Finds the place by searching the owner's tracks and objects for this very chain. Chains of the
// effect slots, and chains that no track or object holds, give an empty text.
std::string GraphTitleSuffix(FilterGraph* chain)
{
    ProjektInfo* project = chain ? chain->OwnerProject() : nullptr;
    if (!project)
        return "";
    if (chain->Kind() == GRAF_KIND_MASTER)
        return " - Master";
    const std::string trackWord = LoadResStringDefault(IDS_TRACK_WORD, "");
    const std::string objectWord = LoadResStringDefault(IDS_OBJECT_WORD, "Oggetto");
    char text[512] = {};
    int32_t number = 0;
    for (SampleInfo* t : TracksOf(project)) {
        // Counted before the comparison, so the first track is number 1 in the title.
        ++number;
        FilterGraph** trackSlot = TrackChainSlot(t);
        if (chain->Kind() == GRAF_KIND_TRACK && trackSlot && *trackSlot == chain) {
            std::snprintf(text, sizeof text, " - %s %d  \"%s\"", trackWord.c_str(), number, t->si_Name);
            return text;
        }
        for (PlayListEntry* o : ObjectsOf(t))
            if (chain->Kind() == GRAF_KIND_OBJECT && o->ple_DxChain == chain) {
                std::snprintf(text, sizeof text, " - %s \"%s\"  (%s %d  \"%s\")", objectWord.c_str(), o->ple_Name,
                              trackWord.c_str(), number, t->si_Name);
                return text;
            }
    }
    return "";
}

void SetBuiltInReverb(ProjektInfo* project, int32_t kind)
{
    MixSettings* settings = project ? GetMixSettingsOf(project, 0) : nullptr;
    const SlotReverb* reverb = ReverbOf(kind);
    if (!settings || !reverb)
        return;
    // Both slots use the one reverb record of the master, so turning it on for one slot takes it
    // away from the other.
    const SlotReverb* other = ReverbOf(kind == GRAF_KIND_EFFECT_SLOT ? GRAF_KIND_EFFECT_SLOT_B : GRAF_KIND_EFFECT_SLOT);
    settings->flags |= reverb->on | reverb->returnOn;
    // Clearing the held bit makes a reverb that was silenced earlier heard again.
    settings->flags &= ~(other->on | reverb->held);
    InitBusReverb(project, &settings->reverb);
    GetMixerServices().RefreshMixer(project);
    GetMixerServices().OpenReverbSettings(project, kind);
}

void OnPluginMenuCommand(ProjektInfo* project, uint32_t id)
{
    // The slot, its number and its kind come from the menu context kept by the host, so that has
    // to describe the right slot when the command arrives.
    const PluginMenuContext context = GetDxPluginHost().MenuContext();
    FilterGraph** slot = context.slot;
    if (const SlotReverb* reverb = ReverbOf(context.kind)) {
        if (id == ID_PLUGIN_REVERB) {
            SetBuiltInReverb(project, context.kind);
            // Going on as "no effect" makes the code below remove the plug-in bound to this slot,
            // so that the reverb takes its place.
            id = ID_PLUGIN_NONE;
        } else if (MixSettings* settings = project ? GetMixSettingsOf(project, 0) : nullptr) {
            // Any other choice, "no effect" included, switches the built-in reverb of this slot
            // off.
            settings->flags &= ~(reverb->on | reverb->held);
        }
    }
    // Negative for commands that name no plug-in: ID_PLUGIN_NONE gives 50001 - 50002 = -1, and the
    // first registry entry gives 0.
    const int32_t registryIndex = static_cast<int32_t>(id) - static_cast<int32_t>(ID_PLUGIN_FIRST);
    // The slot number is stored before the window opens. Without it FindBySlot would not find the
    // plug-in, and the slot would look empty.
    auto bindNew = [&](int32_t position) {
        (*slot)->Plugin(position)->slotNumber = context.slotNumber;
        OpenProperties(*slot, position);
    };
    if (slot && *slot && (*slot)->FindBySlot(context.slotNumber) >= 0) {
        FilterGraph* chain = *slot;
        const int32_t held = chain->FindBySlot(context.slotNumber);
        if (registryIndex >= 0 && chain->Plugin(held)->registryNumber == registryIndex + 2) {
            OpenProperties(chain, held);
            return;
        }
        // The old plug-in goes before the search below, so the positions found there are already
        // those of the shortened chain.
        chain->DeletePlugin(held);
        if (registryIndex >= 0) {
            // Behind the plug-in of the nearest lower slot number.
            int32_t behind = -1, nearest = -1;
            // With slot numbers 0, 2 and 5 in the chain and slot 3 being filled, number 2 at
            // position 1 is the nearest lower one, and the new plug-in gets position 2. If there
            // is no lower number, behind stays -1 and it goes to the front.
            for (int32_t i = 0; i < chain->PluginCount(); ++i) {
                const int32_t number = chain->Plugin(i)->slotNumber;
                if (number < context.slotNumber && number >= nearest) {
                    nearest = number;
                    behind = i;
                }
            }
            if (chain->InsertPlugin(behind, registryIndex, nullptr, false) == 0)
                bindNew(behind + 1);
        }
        // Reached after "no effect" removed the last plug-in, and after a failed insert into a
        // chain that had become empty.
        if (chain->PluginCount() == 0)
            CloseGraf(slot);
    } else if (slot && registryIndex >= 0 && project) {
        if (!*slot && !InitializeGraf(slot, project, GRAF_MODE_REALTIME, context.kind, false))
            return;
        // Inserting behind -1 puts the plug-in at the front, which is why position 0 is bound.
        if ((*slot)->InsertPlugin(-1, registryIndex, nullptr, false) == 0)
            bindNew(0);
        else if ((*slot)->PluginCount() == 0)
            CloseGraf(slot);
    }
    GetMixerServices().RefreshMixer(project);
}

void SetSlotPlugin(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, uint32_t id, int32_t slotIndex)
{
    // Also drops ID_PLUGIN_REVERB, which lies just below and has no meaning in these racks.
    if (id < ID_PLUGIN_NONE)
        return;
    // An empty rack slot makes this do nothing. If the last plug-in is removed the chain is
    // closed, and AddPluginToSlot makes a new one in the same variable.
    RackSlotOperation(project, track, object, slotIndex, RACK_REMOVE);
    if (id == ID_PLUGIN_NONE)
        return;
    FilterGraph** slot = object  ? reinterpret_cast<FilterGraph**>(&object->ple_DxChain)
                         : track ? TrackChainSlot(track)
                                 : MasterChainSlot(project);
    const int32_t kind = object ? GRAF_KIND_OBJECT : track ? GRAF_KIND_TRACK : GRAF_KIND_MASTER;
    if (AddPluginToSlot(project, slot, kind, static_cast<int32_t>(id - ID_PLUGIN_FIRST), SLOT_APPEND) < 0)
        return;
    // The place is switched on so that the newly chosen plug-in is heard at once, even if the
    // object was silenced or the track's or master's plug-ins were off.
    if (object)
        object->ple_Flags &= ~kObjectSilenced;
    else if (track)
        GetTrackMixState(track)->mixTrack->mt_Flags |= MIX_TRACK_PLUGINS_ON;
    else if (MixSettings* settings = GetMixSettingsOf(project, 0))
        settings->flags |= MIX_MASTER_PLUGINS_ON;
    GetMixerServices().RefreshMixer(project);
}

int IsSlotActive(ProjektInfo* project, int32_t slotNumber, FilterGraph* chain, int32_t kind)
{
    if (const uint32_t* flags = ReverbFlags(project, kind)) {
        const SlotReverb* r = ReverbOf(kind);
        // The reverb counts as active only with its return and send on and while it is not held;
        // otherwise the chain's plug-in decides.
        if ((*flags & r->returnOn) && (*flags & r->sendOn) && !(*flags & r->held))
            return 1;
    }
    const PInNode* node = chain ? chain->Plugin(chain->FindBySlot(slotNumber)) : nullptr;
    return node && node->state != PLUGIN_MUTED ? 1 : 0;
}

void ToggleSlot(ProjektInfo* project, int32_t slotNumber, FilterGraph* chain, int32_t kind)
{
    // Only the held bit is flipped and the on bit stays, so the slot still belongs to the reverb
    // and the next toggle brings it back.
    if (uint32_t* flags = ReverbFlags(project, kind)) {
        *flags ^= ReverbOf(kind)->held;
        return;
    }
    if (chain && chain->FindBySlot(slotNumber) >= 0)
        chain->ToggleMute(chain->FindBySlot(slotNumber));
}

void SlotShortName(ProjektInfo* project, int32_t slotNumber, char* target, int size, FilterGraph* chain, int32_t kind)
{
    // A held reverb still shows its name, because only its on bit is tested.
    if (ReverbFlags(project, kind)) {
        CopyText(target, size, LoadResStringDefault(IDS_PLUGIN_REVERB, "Riverbero"));
        return;
    }
    const PInNode* node = chain ? chain->Plugin(chain->FindBySlot(slotNumber)) : nullptr;
    CopyText(target, size, node ? node->shortName : "");
}

void OpenSlotSettings(ProjektInfo* project, FilterGraph* chain, int32_t slotNumber, int32_t kind)
{
    if (ReverbFlags(project, kind))
        GetMixerServices().OpenReverbSettings(project, kind);
    else if (chain && chain->FindBySlot(slotNumber) >= 0)
        OpenProperties(chain, chain->FindBySlot(slotNumber));
}

int SlotPluginName(FilterGraph* chain, int32_t slotNumber, char* target, int size)
{
    const PInNode* node = chain ? chain->Plugin(chain->FindBySlot(slotNumber)) : nullptr;
    if (!node)
        return 0;
    CopyText(target, size, node->name);
    return 1;
}

int PluginSlotName(uint32_t slot, char* target, int size, FilterGraph* chain)
{
    // The number carries the option in a high bit: 0x200002 asks for the short name of slot 2,
    // which the mask 0xFF recovers.
    const bool shortName = slot & SLOT_SHORT_NAME;
    const PInNode* node = chain ? chain->Plugin(chain->FindBySlot(static_cast<int32_t>(slot & 0xFF))) : nullptr;
    if (!node) {
        CopyText(target, size, shortName ? "" : LoadResStringDefault(IDS_PLUGIN_NONE, "nessun effetto"));
        return 0;
    }
    CopyText(target, size, shortName ? node->shortName : node->name);
    return 1;
}
