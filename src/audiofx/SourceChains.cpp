/*
 * Runs the first effect slot of an object or of the master as a puller: each entry point starts
 * the chain globally and locally if needed, then asks it for one block. While it computes, the
 * chain fetches source through the fill function registered at its local start. An object's stream
 * state stays with the chain between blocks, whereas the master's source is set anew for every
 * block in a thread-local record. Both entry points work under the engine effect lock and report a
 * failed pull through ok.
 */
#include "audiofx/SourceChains.h"

#include "audio/DeviceBuffer.h"
#include "audio/MixHooks.h"
#include "audio/ObjectReader.h"
#include "audio/Playback.h"
#include "audio/PlayUnit.h"
#include "audiofx/AudioEffect.h"
#include "audiofx/AudioFXSlots.h"
#include "core/Logger.h"

#include <cstring>
#include <new>
#include <strings.h>

namespace {

constexpr int32_t kOwnerMaster = 0;
constexpr int32_t kOwnerObject = 4;

CAudioEffect* FirstSlot(void** slots, int32_t count)
{
    return slots && count > 0 ? static_cast<CAudioEffect*>(slots[0]) : nullptr;
}

// A chain that would leave its input as it is is not run: the caller reads
// directly, bit for bit the same. A stream it was running ends, so that it
// starts afresh where the chain comes on again.
bool IsChainActive(CAudioEffect* chain)
{
    RestartChainIfMarked(chain);
    if (chain->IsOn() && chain->IsActive(0))
        return true;
    if (chain->GetStateFlags() & EFFECT_LOCAL_PLAYING)
        chain->LocalPlayStop();
    return false;
}

bool StartGlobally(CAudioEffect* chain, const AFXPlaySpec& playSpec, int input, int output)
{
    // A global run already under way is kept as it is, and the formats given here are then not
    // applied; StartLocally sets them again for each local run.
    if (chain->GetStateFlags() & EFFECT_GLOBAL_PLAYING)
        return true;
    chain->SetAudioProperty(4, input);
    chain->SetAudioProperty(5, output);
    return chain->GlobalPlayStart(&playSpec) >= 0;
}

bool StartLocally(CAudioEffect* chain, AEOwnerData* owner, int64_t position, AEFillFunction fill, int input, int output)
{
    chain->SetAudioProperty(4, input);
    chain->SetAudioProperty(5, output);
    if (chain->SetAsynchronFillFunction(owner, position, fill) != 0) {
        // A refused record is freed here only if it is marked as owned, as an object's stream is;
        // the master's record lives on its caller's stack and must not be deleted.
        if (owner->owned)
            FreeSpecificData(&owner);
        return false;
    }
    if (chain->LocalPlayStart(0) >= 0)
        return true;
    TracePrintf("PrepareDeviceBuffer: LocalPlayStart failed\n");
    return false;
}

// ---- Objects ----

// The object's stream lives in owner data that the chain owns: it goes
// with the chain's local run (a stop, a locate, a loop wrap).
void DestroyStream(void* data) { static_cast<ObjectSourceStream*>(data)->~ObjectSourceStream(); }

// The markers of an object's stream as the effects take them; stream
// information travels in the names.
TAEMarker FrameworkMarkerOf(const StreamMarker& m)
{
    TAEMarker t{};
    t.position = m.position;
    t.value = m.value;
    std::memcpy(t.name, m.name, sizeof t.name);
    // The value -2 decides before any name is looked at, so a marker with that value is a named
    // one even if it is called "Bar". Names compare without regard to case, and one that matches
    // nothing counts as a beat.
    if (m.value == -2)
        t.type = AE_MARKER_NAMED;
    else if (strcasecmp(m.name, "Data end") == 0)
        t.type = AE_MARKER_DATA_END;
    else if (strcasecmp(m.name, "Loop end") == 0)
        t.type = AE_MARKER_LOOP_END;
    else if (strcasecmp(m.name, "Bar") == 0)
        t.type = AE_MARKER_BAR;
    else if (strcasecmp(m.name, "Quar") == 0)
        t.type = AE_MARKER_QUARTER;
    else
        t.type = AE_MARKER_BEAT;
    return t;
}

AEOwnerData* NewObjectStream(PlayUnit* unit, ProjektInfo* project, PlayListEntry* object, SampleInfo* track,
                             int32_t position)
{
    auto* owner = new AEOwnerData;
    owner->kind = kOwnerObject;
    owner->size = sizeof(ObjectSourceStream);
    owner->data = new uint8_t[sizeof(ObjectSourceStream)];
    owner->owned = true;
    // The stream is built by placement new in a plain byte array, so deleting the array would not
    // run its destructor; the release function does that.
    owner->release = &DestroyStream;
    auto* stream = new (owner->data) ObjectSourceStream{};
    stream->unit = unit;
    stream->project = project;
    stream->object = object;
    stream->track = track;
    // All positions start at the requested one; outputPosition is what the next read is compared
    // with to tell a continuation from a jump.
    stream->streamPosition[0] = stream->streamPosition[1] = stream->outputPosition = position;
    return owner;
}

// Gives null when the chain has no holder, no owner data or data of another kind. The kind is
// checked before the cast because data is an untyped pointer.
ObjectSourceStream* StreamOf(CAudioEffect* chain)
{
    const AEOwnerDataHolder* holder = chain->GetOwnerDataHolder();
    const AEOwnerData* owner = holder ? holder->ownerData : nullptr;
    return owner && owner->kind == kOwnerObject ? static_cast<ObjectSourceStream*>(owner->data) : nullptr;
}

int FillObjectSource(AEOwnerDataHolder* holder)
{
    auto* stream = holder->ownerData && holder->ownerData->kind == kOwnerObject
                       ? static_cast<ObjectSourceStream*>(holder->ownerData->data)
                       : nullptr;
    if (!stream)
        return 0;
    // The stream outlives the single request, so target, length and format are copied into it for
    // every pull.
    stream->target = holder->target;
    stream->bytes = holder->length;
    stream->formatCode = holder->format;
    const int r = FillObjectSourceForStretch(stream);
    // The holder's markers are replaced, not added to, so the effects see those of this pull only.
    holder->markers.clear();
    for (const StreamMarker& m : stream->markers)
        holder->markers.push_back(FrameworkMarkerOf(m));
    return r;
}

// ---- The master ----

struct MasterSource {
    PlayUnit* unit = nullptr;
    PlayState* playState = nullptr;
    int unitIndex = 0;
    bool forward = true;
};
// Set for the length of one RunMasterSourceChain call and empty otherwise. Being thread-local, it
// serves FillMasterSource only on the thread that made the call; on another thread the fill finds
// no play state and returns 0.
thread_local MasterSource g_master;

int FillMasterSource(AEOwnerDataHolder* holder)
{
    if (!holder->ownerData || holder->ownerData->kind != kOwnerMaster || !g_master.playState)
        return 0;
    return MasterStretchSourceFill(g_master.unit, g_master.playState, holder->target, holder->length, holder->format,
                                   &holder->startPosition, g_master.forward, g_master.unitIndex);
}

} // namespace

// ok is written only when the result is true; on false the caller must not read it.
bool ReadThroughSourceChain(PlayUnit* unit, PlayListEntry* object, SampleInfo* track, float* buffer, int32_t frames,
                            int32_t position, bool* ok)
{
    CAudioEffect* chain = FirstSlot(object->ple_AudioFX, object->ple_AudioFXCount);
    if (!chain || !IsChainActive(chain))
        return false;
    ProjektInfo* project = unit && unit->pu_Project ? unit->pu_Project : MixHookPlayingProject();
    int input = AFX_FORMAT_STEREO_FLOAT, output = AFX_FORMAT_STEREO_FLOAT;
    GetObjectProcessingFormats(object, &input, &output, project);
    output = AFX_FORMAT_STEREO_FLOAT; // the mixer's object buffer
    // From here on failures are carried in pulled instead of returning early, so that every path
    // reaches the matching unlock below.
    EnterEngineEffectLock();
    AFXPlaySpec playSpec;
    InitPlaySpec(&playSpec, project);
    bool pulled = StartGlobally(chain, playSpec, input, output);
    if (pulled && (chain->GetStateFlags() & EFFECT_LOCAL_PLAYING)) {
        // Starts out equal to input, so a query that leaves it untouched counts as no change of
        // format.
        int32_t current = input;
        chain->GetAudioProperty(4, &current);
        const ObjectSourceStream* stream = StreamOf(chain);
        // A new input format rebuilds the chain; a jump (the object skipped
        // while its track was silent) starts its stream anew.
        if (current != input || !stream || stream->outputPosition != position)
            chain->LocalPlayStop();
    }
    // Tested again instead of joined to the branch above, because that branch may just have
    // stopped the local run.
    if (pulled && !(chain->GetStateFlags() & EFFECT_LOCAL_PLAYING))
        pulled = StartLocally(chain, NewObjectStream(unit, project, object, track, position), position,
                              &FillObjectSource, input, output);
    if (pulled)
        pulled = chain->DoAsynchronEffect(buffer, frames * 8) >= 0;
    // Records where the next read must begin to continue the stream: 512 frames read at 1000 store
    // 1512, so a read at 1512 goes on and one at 4000 restarts. After a failed pull the position
    // is not advanced.
    if (ObjectSourceStream* stream = pulled ? StreamOf(chain) : nullptr)
        stream->outputPosition = position + frames;
    LeaveEngineEffectLock();
    *ok = pulled;
    return true;
}

bool RunMasterSourceChain(PlayUnit* unit, PlayState* playState, float* mix, int32_t position, int32_t frames,
                          int32_t frameOffset, int unitIndex, bool* ok)
{
    ProjektInfo* project = playState ? playState->project : nullptr;
    CAudioEffect* chain = project ? FirstSlot(project->pi_AudioFX, project->pi_AudioFXCount) : nullptr;
    if (!chain || !IsChainActive(chain))
        return false;
    constexpr int f = AFX_FORMAT_STEREO_FLOAT;
    EnterEngineEffectLock();
    // Refreshed for every block, also while the chain is already running, since the fill reads
    // this record and not values kept from the start. A speed of zero counts as forward.
    g_master = MasterSource{unit, playState, unitIndex, playState->speed >= 0};
    AFXPlaySpec playSpec;
    InitMasterPlaySpec(&playSpec, project);
    bool pulled = StartGlobally(chain, playSpec, f, f);
    if (pulled && !(chain->GetStateFlags() & EFFECT_LOCAL_PLAYING)) {
        AEOwnerData owner;
        owner.kind = kOwnerMaster;
        owner.data = &g_master;
        pulled = StartLocally(chain, &owner, position, &FillMasterSource, f, f);
    }
    // The offset counts stereo frames, so frame 100 starts at float 200, and a frame is 8 bytes:
    // two floats. When the pull fails both runs are stopped, local before global, so the next
    // block starts the chain afresh.
    if (pulled && chain->DoAsynchronEffect(mix + 2 * static_cast<int64_t>(frameOffset), frames * 8) < 0) {
        chain->LocalPlayStop();
        chain->GlobalPlayStop();
        pulled = false;
    }
    // Cleared before the lock is released, so that no pointer to this block's play state stays
    // behind.
    g_master = MasterSource{};
    LeaveEngineEffectLock();
    *ok = pulled;
    return true;
}
