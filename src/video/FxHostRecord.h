// Entry-point transition plug-ins: libraries that export one C function
// "xEffect" and are driven through an effect host record pointing at tables
// of host callbacks. Also the per-mix effect call record of a track, the
// choice of a transition's direction from its neighbours, and the callback
// of the 3D transition modules.
//
// The record keeps the field order of the plug-ins' original 32-bit layout;
// here its addresses are pointer-sized, so plug-ins are built against this
// header.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

// The memory category of everything the video plug-in host allocates.
constexpr int VFX_MEMORY_CATEGORY = 22;

class CObjectVfxPlugin;

// Pixel record: bounds, size, row bytes, bit count and the pixels.
struct FxPixelRecord {
    int32_t bounds[4]; // left, top, right, bottom
    int32_t width, height;
    int32_t rowBytes;
    int32_t bitCount;
    int32_t reserved;
    uint8_t* pixels;
    uint8_t spare[124];
};

using FxCallback = int32_t (*)();
using FxStretchBitsFn = void (*)(FxPixelRecord** source, FxPixelRecord** destination);
using ThreeDModuleCallbackFn = intptr_t (*)(int32_t code, void* argument);

// The shared drawing table: a count (14) and nine callbacks, of which only
// StretchBits draws.
struct FxDrawingTable {
    int16_t count;
    FxStretchBitsFn stretchBits;
    FxCallback distortPolygon, mapPolygon, audioStretch, audioStretch2, audioSum, audioLimit, distortFixed,
        fixedToFixed;
};

struct FxMemoryFunctions {
    void* (*newPointer)(int32_t size);
    void (*setPointerSize)(void** pointer, int32_t size);
    int32_t (*getPointerSize)(const void* block);
    void (*disposePointer)(void* block);
    void** (*newHandle)(int32_t size);
    int32_t (*setHandleSize)(void** handle, int32_t size);
    int32_t (*getHandleSize)(void** handle);
    void (*disposeHandle)(void** handle);
};
struct FxWindowFunctions {
    void (*updateAllWindows)();
    void* (*getMainWindow)();
};
struct FxPixelFunctions {
    uint8_t* (*getPixels)(FxPixelRecord** record);
    void (*getBounds)(FxPixelRecord** record, int32_t* bounds);
    int32_t (*getRowBytes)(FxPixelRecord** record);
};
struct FxStandardFunctions {
    int32_t version; // 1
    FxMemoryFunctions* memory;
    FxWindowFunctions* window;
    FxPixelFunctions* pixels;
};

// Host flags (FxHostRecord::flags) the transition mixing reads.
constexpr uint32_t FX_HOST_ALPHA_FOR_FULL_FRAMES = 0x1; // alpha planes even for two full-frame sides
constexpr uint32_t FX_HOST_COVERS_OUTPUT = 0x2;
constexpr uint32_t FX_HOST_NO_ALPHA = 0x4;
constexpr uint32_t FX_HOST_ALPHA_COPY_VARIANT = 0x8;

struct FxHostRecord {
    uint8_t* settings; // block whose first four bytes hold its size (little-endian)
    FxPixelRecord* sourceA;
    FxPixelRecord* sourceB;
    FxPixelRecord* destination;
    int32_t position; // inside the object, samples
    int32_t length;   // samples
    uint8_t order;    // 1: the object's first source is sourceA, 2 swapped
    ThreeDModuleCallbackFn threeDCallback;
    FxCallback trace;
    FxDrawingTable* drawing;
    int16_t state; // 0 new, 4 after set-up
    uint32_t flags;
    FxStandardFunctions* standard;
    const char* sourceFolder; // selector 1: ends with a separator
    uint32_t* transitionData; // selector 1: the object's transition word
};

// The entry: selector and the address of the record's address.
using FxEntryFn = int16_t (*)(int32_t selector, FxHostRecord** record);
constexpr int32_t FX_RENDER = 0, FX_OPEN_SETTINGS = 1, FX_SET_UP = 2, FX_DETACH = 3, FX_3D_SET_UP = 5;

// The 3D render module's state word (bit 0: on), which the module's callback
// and the plug-in host's answers share.
uint32_t* ThreeDModuleStateWord();

FxHostRecord* CreateFxPluginHostRecord();
FxHostRecord* CopyFxPluginHostRecord(const FxHostRecord* record);
void FreeFxPluginHostRecord(FxHostRecord* record);
// The plug-in host's global buffers: the shared tables and pixel records,
// and a block a plug-in left in the handle cell. Freed at exit; made again
// on the next use.
void DeleteVideoPluginGlobals();
// The three shared pixel records (made once).
FxPixelRecord* GetFxPixelRecord(int index);
// A settings block of the size (its size in its first four bytes); null for below 4.
uint8_t* AllocFxSettings(int32_t size);

// The object's host record (PlayListEntry::ple_FxHostRecord), made for an
// object whose source has an entry.
FxHostRecord* GetObjectFxHostRecord(const PlayListEntry* object);
FxHostRecord* AttachFxPluginHostRecord(PlayListEntry* object);
// The settings block as a project file keeps it: its own bytes (the size
// word inside belongs to the plug-in), copied out when the buffer holds
// them; the byte count, 0 without settings.
int32_t GetFxSettingsBytes(const FxHostRecord* record, void* buffer, int32_t size);
// Replaces the settings by a copy of the bytes; false without record or
// bytes, or without memory.
bool SetFxSettingsBytes(FxHostRecord* record, const void* data, int32_t size);
void SetupFxPluginHostRecord(PlayListEntry* object);
// The source of a 3D transition object takes the file name at offset 5 of
// the settings block (its folder stays); nothing without one.
void TakeThreeDSettingsFileName(PlayListEntry* object);
// The object loses its plug-in: selector 3, its host record and its plug-in state.
void DetachObjectVfxPlugin(PlayListEntry* object);
bool OpenObjectSourceEditor(PlayListEntry* object);

// The record of one plug-in transition mix, kept by its track.
struct FxEffectCallRecord {
    char path[MAX_PATH + 1];
    void* library;
    FxHostRecord* host;
    FxEntryFn entry;
    void* window;
    int32_t start, end;
    int32_t direction; // 1 or 2
    RECT rect;
    CObjectVfxPlugin* plugin;
};
FxEffectCallRecord* CreateEffectCallRecord(PlayListEntry* object, int32_t position, void* window);
void FreeEffectCallRecord(FxEffectCallRecord* record);
FxEffectCallRecord* SetTrackEffectCallRecord(SampleInfo* track, PlayListEntry* object, int32_t position, void* window);
void ClearTrackEffectCallRecord(SampleInfo* track);
FxEffectCallRecord* GetTrackEffectCallRecord(const SampleInfo* track);
bool IsFxHostFlagSet1(const FxEffectCallRecord* record);
bool IsFxHostFlagSet2(const FxEffectCallRecord* record);
bool IsFxHostFlagSet4(const FxEffectCallRecord* record);
bool IsFxHostFlagSet8(const FxEffectCallRecord* record);

// Direction bits of the transition data (PlayListEntry::ple_TransitionFlags).
constexpr uint32_t PLE_TRANSITION_DIRECTION_1 = 0x4000;
constexpr uint32_t PLE_TRANSITION_DIRECTION_FIXED = 0x2000;
constexpr uint32_t PLE_TRANSITION_FORCE_1 = 0x10000;
constexpr uint32_t PLE_TRANSITION2_HAS_PAIR = 0x40000000;
void SetObjectPlayDirection(PlayListEntry* object, int32_t direction);
int32_t GetObjectPlayDirection(PlayListEntry* object);
void ChooseObjectDirectionFromNeighbours(PlayListEntry* object);
PlayListEntry* FindObjectCoveringPosition(SampleInfo* track, int32_t position, bool upwards);

// The 3D render parameters in a 3D module's settings: the output rectangle
// mapped into the arrangement's frame, the aspect ratio and the alpha pass.
bool SetThreeDSeriesRenderParams(FxEffectCallRecord* record, PlayListEntry* object, int32_t width, int32_t height,
                                 double aspectRatio, bool alphaPass);
intptr_t ThreeDModuleCallback(int32_t code, void* argument);
bool SetupThreeDModule(const char* path, FxEntryFn entry);

// One second of the project rounded to a whole video frame.
int32_t GetOneSecondSnappedToFrame(ProjektInfo* project);
