// One arrangement frame computation: the engine collects the objects
// visible at a position, gives them layers, removes the covered ones, lets
// each deliver its frame with effects and fades, mixes cross-fade pairs and
// stacks the layers into one result frame from a video frame allocator.
#pragma once

#include "pictures/VideoFrame.h"
#include "video/VideoListEntry.h"

#include <atomic>
#include <cstdint>

// Request flags of the caller.
constexpr uint32_t VRQ_EFFECT_OPTIONS = 0x0F; // bit 0: no fades
constexpr uint32_t VRQ_NO_FADES = 0x1;
constexpr uint32_t VRQ_NO_PICTURE_LIMIT = 0x10;
constexpr uint32_t VRQ_NO_SAFE_FRAME = 0x20;
constexpr uint32_t VRQ_PICTURE_GEOMETRY = 0x80;
constexpr uint32_t VRQ_SINGLE_OBJECT = 0x100;
constexpr uint32_t VRQ_READ_ONLY_OK = 0x400;
constexpr uint32_t VRQ_EFFECT_QUERY_0 = 0x800;
constexpr uint32_t VRQ_WITH_MUTED = 0x1000;

// The program ini settings the engine reads (loaded at start-up).
struct VideoEngineSettings {
    int32_t maxBitmapRestriction = 0;   // "Video Settings" MaxBitmapRestriction
    int32_t maxBitmapPixels = 4000000;  // "Video Settings" MaxBitmapPixels
    int32_t antiCroppingShowFrame = 0;  // "Video Settings" AntiCroppingShowFrame
    uint32_t timeWindowFlags = 0x12;    // "Colors" TimeWindowFlags
    int32_t debugMarkFrames = 0;        // "Special" DebugMarkFrames
    uint32_t timeWindowBack = 0;        // "Colors" TimeWindowBack
    uint32_t timeWindowFont = 0xFFFFFF; // "Colors" TimeWindowFont
    // "system" ThreadedArrangerHandlingFlags: bits 0 and 1 draw on the
    // worker thread, bit 4 preloads pictures.
    uint32_t threadedArrangerHandlingFlags = 31;
    int32_t threadedArrangerPriority = 0; // "system" ThreadedArrangerHandlingPriority_0
    int32_t bitmapPreloadTime = 10000;    // "system" BitmapPreloadTime, milliseconds
};
VideoEngineSettings& GetVideoEngineSettings();
// Reads the settings from an ini file and sets the picture pixel limit.
void LoadVideoEngineSettings(const char* iniPath);
void SetMaxBitmapPixels(int64_t limit);

struct FxEffectCallRecord;

class CVideoEngine {
public:
    static CVideoEngine* Create(ProjektInfo* project, int32_t position, const VideoFrameInfo& request, uint32_t flags,
                                IZQVideoAllocator* allocator);
    ULONG AddRef() { return ++m_references; }
    ULONG Release();
    ULONG References() const { return m_references; }

    bool BuildList();
    CVideoListEntry* AddListEntry(PlayListEntry* object, SampleInfo* track, uint32_t entryFlags);
    void PrepareList();
    void CullHiddenLayers();
    void RenumberLayers();
    void PrepareDeviceEntries();
    void PrepareDirectFormat();
    // Prepares and mixes; the result with a reference for the caller. On a
    // failed mix *mixResult holds the negative code and a black frame comes back.
    IZQVideoFrame* ComputeFrame(HRESULT* mixResult = nullptr);
    HRESULT MixAll();
    // Mixes the cross fade or transition the entry belongs to; the entry to go on with.
    CVideoListEntry* MixTransition(CVideoListEntry* entry);
    CVideoListEntry* FindEntry(const PlayListEntry* object) const;
    int64_t GetPictureLimit() const;

    ProjektInfo* Project() const { return m_project; }
    int32_t Position() const { return m_position; }
    const VideoFrameInfo& Request() const { return m_request; }
    // A live source changed its format: the frame is computed in the new one.
    void SetRequestFormat(SIZE size, double aspectRatio) { m_request.Set(m_request.subtype, size, aspectRatio, 0); }
    uint32_t RequestFlags() const { return m_requestFlags; }
    IZQVideoAllocator* Allocator() const { return m_allocator; }
    bool DirectFormat() const { return m_state & 1; }
    CVideoListEntry* FirstListEntry() const { return FirstEntry<CVideoListEntry>(const_cast<ListHeader*>(&m_entries)); }
    CVideoListEntry* LastListEntry() const { return LastEntry<CVideoListEntry>(const_cast<ListHeader*>(&m_entries)); }
    int32_t EntryCount() const { return m_entryCount; }
    void DeleteEntry(CVideoListEntry* entry);

private:
    CVideoEngine() = default;
    ~CVideoEngine();
    HRESULT Init(ProjektInfo* project, int32_t position, const VideoFrameInfo& request, uint32_t flags,
                 IZQVideoAllocator* allocator);
    void DeleteAllEntries();
    bool CollectTrackEntries();
    // Transitions: each mix returns the entry MixAll goes on with (it then
    // mixes as an ordinary entry) and leaves a result code in *code.
    void MixAlphaTransitionsFirst();
    CVideoListEntry* MixCrossFadePair(CVideoListEntry* entry, HRESULT* code);
    CVideoListEntry* MixCrossFade(CVideoListEntry* lower, CVideoListEntry* upper, HRESULT* code);
    CVideoListEntry* MixTransitionFallback(CVideoListEntry* lower, CVideoListEntry* transition, CVideoListEntry* upper,
                                           HRESULT* code);
    CVideoListEntry* MixAlphaTransition(CVideoListEntry* lower, CVideoListEntry* transition, CVideoListEntry* upper,
                                        HRESULT* code);
    CVideoListEntry* MixVfxTransition(CVideoListEntry* lower, CVideoListEntry* transition, CVideoListEntry* upper,
                                      HRESULT* code);
    // An entry's frame made ready for a cross fade (TRANSITION_* needs); null when none.
    IZQVideoFrame* GetFrameForCrossFade(CVideoListEntry* entry, uint32_t needs);
    // The same for a plug-in transition; a missing side is a black frame of the request.
    IZQVideoFrame* GetFrameForTransition(CVideoListEntry* entry, uint32_t needs);
    IZQVideoFrame* GetFrameForTransitionOrBlank(CVideoListEntry* entry, uint32_t needs);
    bool NeedsAlphaForVfx(CVideoListEntry* lower, CVideoListEntry* upper, FxEffectCallRecord* record);
    CVideoListEntry* StoreVfxMixResult(CVideoListEntry* lower, IZQVideoFrame* a, CVideoListEntry* upper,
                                       IZQVideoFrame* b, FxEffectCallRecord* record);
    // The second pass of a plug-in transition: the two sides' alpha planes
    // mixed as grey pictures into the result's alpha plane; a failure hides
    // that plane and the entries mix without alpha.
    void MixVfxAlphaPlanes(CVideoListEntry* lower, CVideoListEntry* t, CVideoListEntry* upper, IZQVideoFrame* l,
                           IZQVideoFrame* r, IZQVideoFrame* result, FxEffectCallRecord* record);
    // The device roads: the output device mixes a cross fade or a plug-in
    // transition of entries it renders.
    CVideoListEntry* MixCrossFadeOnDevice(CVideoListEntry* lower, CVideoListEntry* upper, const RECT& mixed,
                                          HRESULT* code);
    CVideoListEntry* MixVfxTransitionOnDevice(CVideoListEntry* lower, CVideoListEntry* upper, CVideoListEntry* t,
                                              HRESULT* code);
    HRESULT ApplyCurrentTrackCorrection();
    HRESULT ApplyMasterEffects();
    HRESULT EnsureWritableResult();
    bool CurrentTrackHasPictureCorrection() const;

    std::atomic<ULONG> m_references{1};
    ProjektInfo* m_project = nullptr;
    int32_t m_position = -1;
    VideoFrameInfo m_request{};
    uint32_t m_state = 0;
    uint32_t m_requestFlags = 0;
    IZQVideoAllocator* m_allocator = nullptr;
    ListHeader m_entries{};
    LONG m_entryCount = 0;
    IZQVideoFrame* m_result = nullptr;
};

// The arrangement frame at a position (an interactive caller: drawing,
// monitors, thumbnails). One computation runs at a time; a second caller,
// or a recursive one, gets null at once. The allocator may be null (the
// default one). A failed mix gives a black frame.
IZQVideoFrame* GetVideoFrameFromVIP(ProjektInfo* project, int32_t position, const VideoFrameInfo* request,
                                    uint32_t flags, IZQVideoAllocator* allocator);
IZQVideoFrame* GetArrangementVideoFrame(ProjektInfo* project, int32_t position, const VideoFrameInfo* request,
                                        uint32_t flags, IZQVideoAllocator* allocator);
// The same for a caller that needs every frame (an export): it waits for a
// running computation instead of being refused (a recursive call is still
// refused), and a failed mix comes back as its error code and no frame.
HRESULT GetArrangementVideoFrameForExport(ProjektInfo* project, int32_t position, const VideoFrameInfo* request,
                                          uint32_t flags, IZQVideoAllocator* allocator, IZQVideoFrame** frame);

// Needs of the frames a transition mixes.
constexpr uint32_t TRANSITION_ALPHA_REQUIRED = 0x2;
constexpr uint32_t TRANSITION_WRITABLE = 0x4;

// The results of alpha transitions, kept for a repeated request with the
// same two input frames and keys: five records, the least recently used
// evicted. A hit comes back with a reference.
void AddMixResultToCache(IZQVideoFrame* result, IZQVideoFrame* inputA, IZQVideoFrame* inputB, int32_t key1,
                         int32_t key2, int32_t key3);
IZQVideoFrame* FindCachedMixResult(IZQVideoFrame* inputA, IZQVideoFrame* inputB, int32_t key1, int32_t key2,
                                   int32_t key3);
void ClearMixResultCache();
int32_t MixResultCacheSize();

// The selection mode of the track walk: 'T' a track is soloed for video, 'P'
// an object is marked for preview, else 0.
int GetVideoSelectionMode(ProjektInfo* project);
// The neighbour an overlay entry is mixed with (below or above), or null.
CVideoListEntry* FindMixPartnerEntry(const CVideoListEntry* entry, bool below);
