/*
 * Keeps the host records through which transition plug-ins are called, with their settings blocks,
 * the callback tables they share and the call record each track holds for a mix. A host record
 * borrows tables built once under a lock; it is attached to an object, announced to the plug-in's
 * entry a single time, and handed to that entry again for settings and detaching. Settings blocks
 * have a hidden size in front, which bounds copies whatever the plug-in wrote inside. A call
 * record borrows its object's host record and takes a direction chosen from neighbouring tracks.
 * Swapping call records and detaching plug-ins happen under the video draw mutex.
 */
#include "video/FxHostRecord.h"

#include "core/Logger.h"
#include "core/Memory.h"
#include "core/ServiceCall.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "video/ObjectGeometry.h"
#include "video/VfxPluginHost.h"
#include "video/VideoObjects.h"
#include "video/VideoOutput.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace {

constexpr int kPixelRecords = 3;
// Settings offsets of a 3D module transition.
constexpr int32_t kThreeDRect = 264, kThreeDAspect = 280, kThreeDFlags = 288, kThreeDSettingsSize = 296;
// The 3D module's transition file, a zero-ended name up to the rectangle.
constexpr int32_t kThreeDFileName = 5;

// Guards building and deleting of the shared objects below. Host records keep plain copies of the
// table pointers, so a record made before DeleteVideoPluginGlobals must not be used after it.
std::mutex g_tablesLock;
FxDrawingTable* g_drawing = nullptr;
FxStandardFunctions* g_standard = nullptr;
FxPixelRecord* g_pixels[kPixelRecords] = {};
void* g_handleCell = nullptr; // every new handle uses this one cell

// Blocks handed to plug-ins carry their real size in a hidden header, so
// that freeing them never trusts what a plug-in wrote into them.
constexpr size_t kHidden = 16;

// Returns an address 16 bytes into the allocation; the true size lies in the first four hidden
// bytes and the rest starts as zero. A size of 100 therefore asks AllocMem for 116 bytes, and the
// block has to go back through DisposeBlock, not straight to FreeMem.
void* NewBlock(int32_t size)
{
    if (size < 0)
        return nullptr;
    auto* raw = static_cast<uint8_t*>(AllocMem(size + static_cast<LONG>(kHidden), VFX_MEMORY_CATEGORY));
    if (!raw)
        return nullptr;
    std::memset(raw, 0, size + kHidden);
    std::memcpy(raw, &size, sizeof size);
    uint8_t* block = raw + kHidden;
    // Blocks of 0 to 3 bytes have no room for the visible size word and carry only the hidden one.
    if (size >= 4)
        std::memcpy(block, &size, sizeof size);
    return block;
}

// Takes null, or an address that came from NewBlock, because it steps back 16 bytes to find the
// real start. FreeMem gets the same byte count AllocMem was given, even if the plug-in has
// overwritten the visible size word.
void DisposeBlock(void* block)
{
    if (!block)
        return;
    uint8_t* raw = static_cast<uint8_t*>(block) - kHidden;
    int32_t size;
    std::memcpy(&size, raw, sizeof size);
    FreeMem(raw, size + static_cast<LONG>(kHidden), VFX_MEMORY_CATEGORY);
}

// Reads the visible size word, which a plug-in may have changed, so the answer can differ from the
// allocated size. Code that copies out of a block has to check the hidden size as well.
int32_t StoredSize(const void* block)
{
    if (!block)
        return 0;
    int32_t size;
    std::memcpy(&size, block, sizeof size);
    return size;
}

// Body of the table callbacks that do no work: the call is logged and answered with 0.
int32_t TraceOnly(const char* name)
{
    TracePrintf("Aufruf von %s\n", name);
    return 0;
}

// Despite the name nothing is scaled: bytes are copied in one run, without regard to differing row
// lengths, and halved on the way.
void StretchBits(FxPixelRecord** source, FxPixelRecord** destination)
{
    TracePrintf("Aufruf von StretchBits\n");
    if (!source || !destination || !*source || !*destination)
        return;
    const FxPixelRecord& s = **source;
    const FxPixelRecord& d = **destination;
    if (!s.pixels || !d.pixels || d.rowBytes <= 0 || s.rowBytes <= 0)
        return;
    // Both pointers run on continuously; never past the smaller picture.
    const int64_t rows = std::max(0, d.bounds[3] - 1);
    // The bottom bound less one gives the rows: 576 with 2880 bytes a row makes 575 * 2880 =
    // 1656000 bytes, cut to what the source holds and then to what the destination holds. The
    // 64-bit products cannot overflow, and a negative height ends in a negative limit, so the loop
    // does not run.
    const int64_t count = std::min(rows * d.rowBytes, static_cast<int64_t>(s.rowBytes) * s.height);
    const int64_t available = static_cast<int64_t>(d.rowBytes) * d.height;
    // The byte is halved as a signed number: 100 becomes 50, while 200 counts as -56, becomes -28
    // and is stored as 228.
    for (int64_t i = 0; i < std::min(count, available); ++i)
        d.pixels[i] = static_cast<uint8_t>(static_cast<int8_t>(s.pixels[i]) >> 1);
}

int32_t FxCallBack() { return TraceOnly("FXCallBack"); }

void* StdNewPointer(int32_t size) { return NewBlock(size); }
// Replaces the block by a new zeroed one; the old contents are not carried over. The caller's
// pointer changes and is null if the allocation fails. A pointer that is null already stays null.
void StdSetPointerSize(void** pointer, int32_t size)
{
    if (pointer && *pointer) {
        DisposeBlock(*pointer);
        *pointer = NewBlock(size);
    }
}
int32_t StdGetPointerSize(const void* block) { return StoredSize(block); }
void StdDisposePointer(void* block) { DisposeBlock(block); }
// The address returned is that of the shared cell, so it is not null even when the allocation
// failed; the cell's content tells. A later call changes the block that earlier handles lead to.
void** StdNewHandle(int32_t size)
{
    g_handleCell = NewBlock(size);
    return &g_handleCell;
}
// Like setPointerSize this gives a new zeroed block without the old contents. It answers 1 when
// the handle holds a block afterwards, 0 for an empty handle or a failed allocation.
int32_t StdSetHandleSize(void** handle, int32_t size)
{
    if (!handle || !*handle)
        return 0;
    DisposeBlock(*handle);
    *handle = NewBlock(size);
    return *handle ? 1 : 0;
}
int32_t StdGetHandleSize(void** handle) { return handle ? StoredSize(*handle) : 0; }
void StdDisposeHandle(void** handle)
{
    TracePrintf("Aufruf von disposeHandle\n");
    if (handle && *handle) {
        // Clearing the cell keeps a second disposeHandle, or DeleteVideoPluginGlobals, from
        // freeing the same block again.
        DisposeBlock(*handle);
        *handle = nullptr;
    }
}
void StdUpdateAllWindows() { TracePrintf("Aufruf von updateAllWindows\n"); }
void* StdGetMainWindow()
{
    TracePrintf("Aufruf von getMainWnd\n");
    return GetMainFrameServices().GetMainFrameHwnd();
}
// The pixel callbacks take the address of a record pointer and check both levels, so a null at
// either gives null, 0 or untouched bounds.
uint8_t* StdGetPixels(FxPixelRecord** record)
{
    TracePrintf("Aufruf von ppixGetPixels\n");
    return record && *record ? (*record)->pixels : nullptr;
}
void StdGetBounds(FxPixelRecord** record, int32_t* bounds)
{
    TracePrintf("Aufruf von ppixGetBounds\n");
    if (record && *record && bounds)
        std::memcpy(bounds, (*record)->bounds, sizeof(*record)->bounds);
}
int32_t StdGetRowBytes(FxPixelRecord** record)
{
    TracePrintf("Aufruf von ppixGetRowbytes\n");
    return record && *record ? (*record)->rowBytes : 0;
}

// Builds only what is absent, so it can run before every use and builds again after
// DeleteVideoPluginGlobals has reset the pointers. The lock keeps two threads from making the same
// table twice.
void MakeSharedTables()
{
    std::lock_guard lock(g_tablesLock);
    if (!g_drawing) {
        g_drawing = new FxDrawingTable{14,
                                       StretchBits,
                                       [] { return TraceOnly("DistortPolygon"); },
                                       [] { return TraceOnly("MapPolygon"); },
                                       [] { return TraceOnly("AudioStretch"); },
                                       nullptr,
                                       [] { return TraceOnly("AudioSum"); },
                                       [] { return TraceOnly("AudioLimit"); },
                                       [] { return TraceOnly("DistortFixed"); },
                                       [] { return TraceOnly("FixedToFixed"); }};
        // The list above leaves this slot null. It now gets the callback of audioStretch, so a
        // call through either slot is logged under the same name.
        g_drawing->audioStretch2 = g_drawing->audioStretch;
    }
    if (!g_standard)
        g_standard = new FxStandardFunctions{1,
                                             new FxMemoryFunctions{StdNewPointer, StdSetPointerSize, StdGetPointerSize,
                                                                   StdDisposePointer, StdNewHandle, StdSetHandleSize,
                                                                   StdGetHandleSize, StdDisposeHandle},
                                             new FxWindowFunctions{StdUpdateAllWindows, StdGetMainWindow},
                                             new FxPixelFunctions{StdGetPixels, StdGetBounds, StdGetRowBytes}};
    for (FxPixelRecord*& p : g_pixels)
        if (!p)
            p = new FxPixelRecord{};
}

void PostMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    GetMainFrameServices().PostToMainFrame(message, wParam, lParam);
}

// A null result means there is no entry function to call; the functions below use it to tell
// whether an object is driven through a host record.
FxEntryFn EntryOf(const PlayListEntry* object)
{
    const VfxPluginSource* source = GetVfxPluginSource(object ? object->ple_PI : nullptr);
    return source ? reinterpret_cast<FxEntryFn>(source->entry) : nullptr;
}

// Both ends count as inside. With objects at 0 to 1000 and 1000 to 2000, position 1000 is covered
// by both, and the caller's search order decides which one is found. Objects without video,
// picture or title media are passed over.
bool Covers(const PlayListEntry* o, int32_t position)
{
    return o->ple_StartZeit <= position && position <= o->ple_TempEndZeit &&
           (GetObjectSourceMediaFlags(o) & (MF_VIDEO | MF_PICTURE | MF_TITLE)) != 0;
}

SampleInfo* TrackAbove(SampleInfo* track) { return track ? PrevEntry(track) : nullptr; }

} // namespace

// ---- host records -----------------------------------------------------------------------

uint8_t* AllocFxSettings(int32_t size) { return size < 4 ? nullptr : static_cast<uint8_t*>(NewBlock(size)); }

// The records belong to the shared globals: callers must not delete them, and an index outside 0
// to 2 gives null.
FxPixelRecord* GetFxPixelRecord(int index)
{
    MakeSharedTables();
    return index >= 0 && index < kPixelRecords ? g_pixels[index] : nullptr;
}

// The new record has no settings and state 0. Its tables are borrowed, which is why freeing the
// record leaves them alone.
FxHostRecord* CreateFxPluginHostRecord()
{
    MakeSharedTables();
    auto* record = new (std::nothrow) FxHostRecord{};
    if (!record)
        return nullptr;
    record->trace = FxCallBack;
    record->drawing = g_drawing;
    record->standard = g_standard;
    return record;
}

// Only the settings are copied. Position, flags and state start afresh, so the copy still has to
// go through set-up. A record without settings gives null.
FxHostRecord* CopyFxPluginHostRecord(const FxHostRecord* record)
{
    if (!record || !record->settings)
        return nullptr;
    const int32_t size = StoredSize(record->settings);
    if (size <= 0)
        return nullptr;
    FxHostRecord* copy = CreateFxPluginHostRecord();
    if (!copy)
        return nullptr;
    copy->settings = AllocFxSettings(size);
    if (!copy->settings) {
        FreeFxPluginHostRecord(copy);
        return nullptr;
    }
    // The size word is the plug-in's; the hidden header keeps the block's own.
    const int32_t own = [&] {
        int32_t n;
        std::memcpy(&n, record->settings - kHidden, sizeof n);
        return n;
    }();
    // The new block is as large as the size word says, and the smaller of both sizes is copied.
    // With 300 own bytes, a word of 296 copies 296 bytes; a word of 400 copies 300 and leaves the
    // last 100 zero.
    std::memcpy(copy->settings, record->settings, std::min(own, size));
    return copy;
}

int32_t GetFxSettingsBytes(const FxHostRecord* record, void* buffer, int32_t size)
{
    if (!record || !record->settings)
        return 0;
    int32_t own;
    std::memcpy(&own, record->settings - kHidden, sizeof own);
    // A buffer that is too small gets nothing, not a part. The result is the full count either
    // way, so a caller can ask with a null buffer first and then pass one of that size.
    if (buffer && size >= own)
        std::memcpy(buffer, record->settings, own);
    return own;
}

bool SetFxSettingsBytes(FxHostRecord* record, const void* data, int32_t size)
{
    if (!record || !data || size < 4)
        return false;
    uint8_t* settings = AllocFxSettings(size);
    if (!settings)
        return false;
    // The new block is filled before the old one goes. A failed allocation thus leaves the old
    // settings in place, and the data may even lie inside the old block.
    std::memcpy(settings, data, size);
    DisposeBlock(record->settings);
    record->settings = settings;
    return true;
}

void FreeFxPluginHostRecord(FxHostRecord* record)
{
    if (!record)
        return;
    DisposeBlock(record->settings);
    delete record;
}

// Must run when no plug-in or host record uses the tables any more. Each pointer is reset to null,
// which lets MakeSharedTables start again and makes a second call harmless.
void DeleteVideoPluginGlobals()
{
    std::lock_guard lock(g_tablesLock);
    DisposeBlock(g_handleCell);
    g_handleCell = nullptr;
    for (FxPixelRecord*& p : g_pixels) {
        delete p;
        p = nullptr;
    }
    delete g_drawing;
    g_drawing = nullptr;
    if (g_standard) {
        // The three inner tables are reached only through the outer one, so they have to go first.
        delete g_standard->memory;
        delete g_standard->window;
        delete g_standard->pixels;
        delete g_standard;
        g_standard = nullptr;
    }
}

FxHostRecord* GetObjectFxHostRecord(const PlayListEntry* object)
{
    return object ? static_cast<FxHostRecord*>(object->ple_FxHostRecord) : nullptr;
}

// Makes the record without calling the plug-in; SetupFxPluginHostRecord does that. An existing
// record is kept, so repeated calls return the same one.
FxHostRecord* AttachFxPluginHostRecord(PlayListEntry* object)
{
    if (!EntryOf(object))
        return nullptr;
    if (!object->ple_FxHostRecord)
        object->ple_FxHostRecord = CreateFxPluginHostRecord();
    return GetObjectFxHostRecord(object);
}

void SetupFxPluginHostRecord(PlayListEntry* object)
{
    FxHostRecord* record = GetObjectFxHostRecord(object);
    FxEntryFn entry = EntryOf(object);
    // A state above 0 means the plug-in has had its set-up call, which makes this function
    // harmless to repeat for each new call record.
    if (!record || !entry || record->state > 0)
        return;
    record->state = 4;
    record->flags = 3;
    // State and flags are written first, so the plug-in sees them and can change the flags in its
    // set-up. It gets the address of a local pointer: putting another record there would not reach
    // the object.
    entry(FX_SET_UP, &record);
}

void DetachObjectVfxPlugin(PlayListEntry* object)
{
    if (!object)
        return;
    if (FxHostRecord* record = GetObjectFxHostRecord(object)) {
        // Code that draws under this mutex cannot be using the record while the plug-in lets go of
        // it and the memory is freed.
        std::lock_guard lock(VideoDrawMutex());
        // The plug-in needs its record and settings to clean up, so selector 3 comes before the
        // free.
        if (FxEntryFn entry = EntryOf(object))
            entry(FX_DETACH, &record);
        object->ple_FxHostRecord = nullptr;
        FreeFxPluginHostRecord(record);
    }
    if (CObjectVfxPlugin* state = GetObjectVfxPlugin(object)) {
        // The settings window is closed while the state behind it still exists.
        state->CloseSettings();
        delete state;
        object->ple_VfxPlugin = nullptr;
    }
}

bool OpenObjectSourceEditor(PlayListEntry* object)
{
    if (!object || !IsGeneratedMedium(object))
        return false;
    // A settings window is modal: the medium must not be rendered meanwhile.
    if (GetAudioEngineServices().IsPlaying())
        GetAudioEngineServices().StopPlaying();
    FxEntryFn entry = EntryOf(object);
    FxHostRecord* record = GetObjectFxHostRecord(object);
    // No record is made here. An object with an entry but no host record goes on to the plug-in
    // state below, like one without an entry.
    if (entry && record) {
        std::string folder = object->ple_PI ? object->ple_PI->pi_DirName : "";
        // A folder "/media/a" becomes "/media/a/"; an empty one stays empty, as a lone separator
        // would name the root.
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        // The pointer leads into a local string and is good only during the call, so it is cleared
        // right after. The transition pointer leads to the object's own word: what the plug-in
        // writes there changes the object at once.
        record->sourceFolder = folder.c_str();
        record->transitionData = &object->ple_TransitionFlags;
        entry(FX_OPEN_SETTINGS, &record);
        record->sourceFolder = nullptr;
        record->transitionData = nullptr;
        // The entry's own answer is not looked at; true means the call was made.
        return true;
    }
    CObjectVfxPlugin* state = AttachObjectVfxPlugin(object);
    return state && state->OpenSettings();
}

// ---- call records ---------------------------------------------------------------------

FxEffectCallRecord* CreateEffectCallRecord(PlayListEntry* object, int32_t position, void* window)
{
    if (!object)
        return nullptr;
    // Host record, plug-in state and library are borrowed from the object and its source.
    // FreeEffectCallRecord therefore deletes the call record alone, and a call record must not be
    // used once its object has been detached.
    auto* record = new (std::nothrow) FxEffectCallRecord{};
    if (!record)
        return nullptr;
    if (const ProjektInfo* source = object->ple_PI) {
        const std::string path = std::string(source->pi_DirName) + source->pi_FileName;
        // Longer paths are cut. The record starts zeroed and the last byte is left out of the
        // copy, so the path stays zero-ended.
        std::memcpy(record->path, path.c_str(), std::min(path.size(), sizeof record->path - 1));
    }
    // The order matters: attaching makes the record, set-up lets the plug-in fill it on first use,
    // and only then is it taken into the call record.
    AttachFxPluginHostRecord(object);
    SetupFxPluginHostRecord(object);
    record->host = GetObjectFxHostRecord(object);
    if (CObjectVfxPlugin* state = GetObjectVfxPlugin(object)) {
        record->plugin = state;
        state->SetPosition(position);
    }
    if (record->host) {
        // The plug-in counts from the object's start: with a start of 44100, position 66150
        // becomes 22050.
        record->host->position = position - object->ple_StartZeit;
        record->host->length = object->ple_EndZeit - object->ple_StartZeit;
    }
    if (const VfxPluginSource* source = GetVfxPluginSource(object->ple_PI)) {
        record->library = source->library;
        record->entry = reinterpret_cast<FxEntryFn>(source->entry);
    }
    record->window = window;
    record->start = object->ple_StartZeit;
    record->end = object->ple_EndZeit;
    // The choice has to come before the reading below, which may still correct it from the
    // object's value pair.
    ChooseObjectDirectionFromNeighbours(object);
    record->direction = GetObjectPlayDirection(object);
    record->rect = RECT{-1, -1, -1, -1};
    return record;
}

void FreeEffectCallRecord(FxEffectCallRecord* record) { delete record; }

FxEffectCallRecord* GetTrackEffectCallRecord(const SampleInfo* track)
{
    return track ? static_cast<FxEffectCallRecord*>(track->si_EffectCallRecord) : nullptr;
}

FxEffectCallRecord* SetTrackEffectCallRecord(SampleInfo* track, PlayListEntry* object, int32_t position, void* window)
{
    if (!track)
        return nullptr;
    // Built before the lock is taken, so a plug-in's set-up does not run under the draw mutex;
    // only the exchange does. A null object gives a null record and so empties the track.
    FxEffectCallRecord* record = CreateEffectCallRecord(object, position, window);
    std::lock_guard lock(VideoDrawMutex());
    FreeEffectCallRecord(GetTrackEffectCallRecord(track));
    track->si_EffectCallRecord = record;
    return record;
}

void ClearTrackEffectCallRecord(SampleInfo* track)
{
    if (!track)
        return;
    std::lock_guard lock(VideoDrawMutex());
    FreeEffectCallRecord(GetTrackEffectCallRecord(track));
    track->si_EffectCallRecord = nullptr;
}

namespace {
bool HostFlag(const FxEffectCallRecord* record, uint32_t bit)
{
    return record && record->host && (record->host->flags & bit);
}
} // namespace

// Set-up writes 3 into the flags, so bits 1 and 2 answer true and bits 4 and 8 false until the
// plug-in changes them. Without a call record or host record all four answer false.
bool IsFxHostFlagSet1(const FxEffectCallRecord* r) { return HostFlag(r, 1); }
bool IsFxHostFlagSet2(const FxEffectCallRecord* r) { return HostFlag(r, 2); }
bool IsFxHostFlagSet4(const FxEffectCallRecord* r) { return HostFlag(r, 4); }
bool IsFxHostFlagSet8(const FxEffectCallRecord* r) { return HostFlag(r, 8); }

// ---- directions -------------------------------------------------------------------------

void SetObjectPlayDirection(PlayListEntry* object, int32_t direction)
{
    if (!object)
        return;
    if (direction == 1)
        object->ple_TransitionFlags |= PLE_TRANSITION_DIRECTION_1;
    else
        object->ple_TransitionFlags &= ~PLE_TRANSITION_DIRECTION_1;
    if (object->ple_TransitionFlags2 & PLE_TRANSITION2_HAS_PAIR) {
        int32_t* pair = object->ple_TransitionPair;
        // The pair has to agree with the bit, rising for direction 1 and falling otherwise,
        // because GetObjectPlayDirection lets the pair win. Direction 2 turns {0, 100} into {100,
        // 0}.
        if ((direction == 1 && pair[0] > pair[1]) || (direction != 1 && pair[0] < pair[1]))
            std::swap(pair[0], pair[1]);
    }
}

// More than a read: where the value pair contradicts the direction bit, the bit is corrected and
// marked fixed, which stops ChooseObjectDirectionFromNeighbours from changing it later. A pair of
// {0, 100} with the bit clear sets it and gives 1; equal values leave the bit as it is.
int32_t GetObjectPlayDirection(PlayListEntry* object)
{
    if (!object)
        return 2;
    uint32_t& flags = object->ple_TransitionFlags;
    if (object->ple_TransitionFlags2 & PLE_TRANSITION2_HAS_PAIR) {
        const int32_t* pair = object->ple_TransitionPair;
        if (pair[0] < pair[1] && !(flags & PLE_TRANSITION_DIRECTION_1))
            flags |= PLE_TRANSITION_DIRECTION_1 | PLE_TRANSITION_DIRECTION_FIXED;
        else if (pair[0] > pair[1] && (flags & PLE_TRANSITION_DIRECTION_1))
            flags = (flags & ~PLE_TRANSITION_DIRECTION_1) | PLE_TRANSITION_DIRECTION_FIXED;
    }
    return (flags & PLE_TRANSITION_DIRECTION_1) ? 1 : 2;
}

PlayListEntry* FindObjectCoveringPosition(SampleInfo* track, int32_t position, bool upwards)
{
    if (!track)
        return nullptr;
    if (upwards) {
        for (PlayListEntry* o : ObjectsOf(track))
            if (Covers(o, position))
                return o;
        SampleInfo* above = TrackAbove(track);
        if (PlayListEntry* o = FindObjectCoveringPosition(above, position, false))
            return o;
        return FindObjectCoveringPosition(TrackAbove(above), position, false);
    }
    // Objects are tried from last to first, so where two meet at the position the later one is
    // found. Then the following tracks are searched in turn until the list ends, which gives null.
    for (PlayListEntry* o = GetLastTrackObject(track); o; o = GetPrevTrackObject(o))
        if (Covers(o, position))
            return o;
    return FindObjectCoveringPosition(NextEntry(track), position, false);
}

void ChooseObjectDirectionFromNeighbours(PlayListEntry* object)
{
    // A fixed direction is kept.
    if (!object || (object->ple_TransitionFlags & PLE_TRANSITION_DIRECTION_FIXED))
        return;
    if (object->ple_TransitionFlags & PLE_TRANSITION_FORCE_1) {
        SetObjectPlayDirection(object, 1);
        return;
    }
    SampleInfo* track = nullptr;
    if (!FindVIPAndTrackOfObject(object, &track) || !track) {
        SetObjectPlayDirection(object, 1);
        return;
    }
    const int32_t start = object->ple_StartZeit;
    PlayListEntry* upper = FindObjectCoveringPosition(TrackAbove(track), start, true);
    PlayListEntry* lower = upper ? nullptr : FindObjectCoveringPosition(NextEntry(track), start, false);
    // An object found by the first search gives 2 if it starts together with this one, else 1; one
    // from the second search gives the reverse. For a start of 88200, an upper object starting at
    // 88200 gives 2 and one starting at 44100 gives 1. With no neighbour it stays 1.
    int32_t direction = 1;
    if (upper)
        direction = upper->ple_StartZeit == start ? 2 : 1;
    else if (lower)
        direction = lower->ple_StartZeit == start ? 1 : 2;
    SetObjectPlayDirection(object, direction);
}

// ---- 3D modules ---------------------------------------------------------------------------

bool SetThreeDSeriesRenderParams(FxEffectCallRecord* record, PlayListEntry* object, int32_t width, int32_t height,
                                 double aspectRatio, bool alphaPass)
{
    if (!record || !record->host || !object)
        return false;
    const size_t n = std::strlen(record->path);
    // The length test comes first, so the comparison cannot begin before the start of a short
    // path.
    const bool threeD = n >= 4 &&
                        (!strcasecmp(record->path + n - 4, ".M3D") || !strcasecmp(record->path + n - 4, ".T3D"));
    uint8_t* settings = record->host->settings;
    // True here means that nothing had to be written; false is kept for a missing record, host
    // record or object.
    if (!threeD || !settings)
        return true;
    int32_t own;
    std::memcpy(&own, settings - kHidden, sizeof own);
    // The rectangle takes bytes 264 to 279, the aspect ratio 280 to 287 and the flags 288 to 291.
    // The hidden size must reach 296, or the writes would leave the block.
    if (own < kThreeDSettingsSize || settings[4] <= 1)
        return true;
    ProjektInfo* arrangement = FindVIPAndTrackOfObject(object, nullptr);
    RECT r{0, 0, width, height};
    if (arrangement && arrangement->pi_SafeAreaOn)
        r = ApplySafeArea(r, arrangement->pi_SafeAreaMargins);
    const int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
    std::memcpy(settings + kThreeDRect, rect, sizeof rect);
    std::memcpy(settings + kThreeDAspect, &aspectRatio, sizeof aspectRatio);
    uint32_t flags;
    std::memcpy(&flags, settings + kThreeDFlags, sizeof flags);
    // Only bit 0 follows the alpha pass; the module's other bits are kept.
    flags = alphaPass ? (flags | 1) : (flags & ~1u);
    std::memcpy(settings + kThreeDFlags, &flags, sizeof flags);
    return true;
}

void TakeThreeDSettingsFileName(PlayListEntry* object)
{
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    const FxHostRecord* record = GetObjectFxHostRecord(object);
    if (!source || !record || !record->settings)
        return;
    int32_t own;
    std::memcpy(&own, record->settings - kHidden, sizeof own);
    // The name ends before the rectangle at 264, or earlier in a shorter block, so at most 259
    // bytes are searched even if no zero follows.
    const int32_t end = std::min(own, kThreeDRect);
    if (end <= kThreeDFileName)
        return;
    const char* name = reinterpret_cast<const char*>(record->settings + kThreeDFileName);
    const size_t length = strnlen(name, static_cast<size_t>(end - kThreeDFileName));
    // An empty name keeps the source's present one. A name too long for the field is cut and still
    // zero-ended.
    if (length)
        std::snprintf(source->pi_FileName, sizeof source->pi_FileName, "%.*s", static_cast<int>(length), name);
}

// One word for the whole process, handed out by address so that callers can change it as well as
// read it.
uint32_t* ThreeDModuleStateWord()
{
    static uint32_t word = 0;
    return &word;
}

intptr_t ThreeDModuleCallback(int32_t code, void* argument)
{
    uint32_t* state = ThreeDModuleStateWord();
    switch (code) {
    case 0: return *state & 1;
    case 1: {
        int32_t value = 0;
        // The value is taken from byte 8 of the argument; without an argument 0 is posted.
        if (argument)
            std::memcpy(&value, static_cast<uint8_t*>(argument) + 8, sizeof value);
        PostMainWindow(0x419, 1, value);
        return 1;
    }
    case 2:
        GetAudioEngineServices().SetThreeDFlag(false);
        *state &= ~1u;
        return 1;
    case 3: GetAudioEngineServices().SetThreeDFlag(true); return 1;
    case 5: return 0; // no video mode offers the 3D interface here
    default: return 1;
    }
}

bool SetupThreeDModule(const char* path, FxEntryFn entry)
{
    if (!path || !entry)
        return false;
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    // strcasecmp gives 0 for equal names, so this leaves only when none of the four matches.
    // Folder and letter case do not matter: "/fx/Tiles.SO" is accepted.
    if (strcasecmp(name, "tiles.so") && strcasecmp(name, "morph.so") && strcasecmp(name, "tiles.dll") &&
        strcasecmp(name, "morph.dll"))
        return false;
    FxHostRecord* record = CreateFxPluginHostRecord();
    if (!record)
        return false;
    // The record lives just for this one call, so a module has to keep the callback itself and not
    // the record's address.
    record->threeDCallback = ThreeDModuleCallback;
    entry(FX_3D_SET_UP, &record);
    FreeFxPluginHostRecord(record);
    return true;
}

int32_t GetOneSecondSnappedToFrame(ProjektInfo* project)
{
    if (!project)
        project = GetMainFrameServices().GetCurrentProject();
    const double rate = project ? project->pi_Periods : 44100;
    const double fps = project && project->pi_FrameRate > 0 ? project->pi_FrameRate : 25.0;
    const double frame = rate / fps;
    // Whole frames in a second are counted first, then turned back into samples. At 44100 and 25
    // frames a second this gives 44100; at 29.97 a frame has about 1471.47 samples, 30 frames are
    // counted and the result is 44144.
    return static_cast<int32_t>(std::floor(std::floor(rate / frame + 0.5) * frame + 0.5));
}
