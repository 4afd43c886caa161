// The working record of one object in one computed arrangement frame: its
// layer, placement, flags and fade weight, prepared once, and its render
// road (source frame, effects, fade, mix onto the destination).
#pragma once

#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"
#include "video/VfxPluginInterfaces.h"
#include "video/VideoMix.h"
#include "video/VideoObjects.h"

#include <cstdint>
#include <memory>

class CVideoEngine;
struct CachedPicture;

// Entry flags (CVideoListEntry::flags).
enum VideoEntryFlag : uint32_t {
    HasSourceRect = 0x2,
    Rotated = 0x4,
    RotationZ = 0x8,
    // Set by the placement test when the placed frame covers the whole
    // output (the occlusion rule reads it as such).
    Warp = 0x10,
    StillFrame = 0x20,
    AlphaShape = 0x40,
    AlphaBorder = 0x80,
    AlphaKey = 0x100,
    AlphaAny = 0x1e0,
    FadeWithAlpha = 0x200,
    Layered = 0x400,
    MixByAlpha = 0x800,
    NeedsBackground = 0x1000,
    FullWeight = 0x2000,
    TransitionSource = 0x4000,
    Transition3DSource = 0x8000,
    TransitionAny = 0xc000,
    OwnObjectCopy = 0x10000,
    UseDynamicCache = 0x20000,
    MustBeCached = 0x40000,
    FrameRequested = 0x80000,
    PreloadPictures = 0x100000,
    KeepDstFormat = 0x200000,
    NativeRead = 0x400000,
    CrossFadeRight = 0x800000,
    CrossFadeLeft = 0x1000000,
};

// GPU flags (CVideoListEntry::gpuFlags): what the output device does for the entry.
constexpr uint32_t GpuDevice = 0x1;      // rendered by the device
constexpr uint32_t GpuFade = 0x2;        // the fade weight goes to the device before each mix
constexpr uint32_t GpuSingleFX = 0x4;    // the device applies the fade
constexpr uint32_t GpuAllEffects = 0x10; // the device applies every active effect
constexpr uint32_t GpuGeometry = 0x20;   // the device places the frame
constexpr uint32_t GpuFieldOrder = 0x40; // the pre-filter tells the device the field order
constexpr uint32_t GpuDecode = 0x80;     // the reader delivers the frame for the device
constexpr uint32_t GpuAltTarget = 0x100;
// The target a device render may begin on instead of the entry's own.
inline constexpr GUID VFX_TARGET_SINGLE_ALT = {
    0x2E9AC9A9, 0xC944, 0x486A, {0xAF, 0xA0, 0xFF, 0x36, 0x26, 0x2D, 0xE3, 0x6F}};

// Results of the render road.
constexpr HRESULT VE_FRAME_PENDING = static_cast<HRESULT>(0x60000002);

class CVideoListEntry : public ListNode {
public:
    CVideoListEntry(PlayListEntry* object, SampleInfo* track, CVideoEngine* engine, uint32_t flags);
    ~CVideoListEntry();
    CVideoListEntry(const CVideoListEntry&) = delete;
    CVideoListEntry& operator=(const CVideoListEntry&) = delete;

    // Preparation: local position, placement, roles, alpha bits and fade
    // weight; runs once per entry.
    void Prepare(int32_t layer);
    // The scale-quality hints of geometryFlags (MSF_AFFINE,
    // MSF_SUBPIXEL_SAME_SIZE, MSF_HIGH_QUALITY) for the placement.
    void UpdateScaleQualityFlags();
    // The two passes after preparation: the output device (none here: every
    // GPU flag stays clear) and the output format.
    void PrepareGpu();
    bool CanUseGpu() const;
    void PrepareFormat();

    // Renders the entry onto *destination (which it may replace or make).
    HRESULT RenderEntry(IZQVideoFrame** destination);
    // The finished frame, computed once; a new reference, null before Prepare.
    IZQVideoFrame* GetFrameForMix(uint32_t readMode);
    HRESULT MixWithDst(IZQVideoFrame** destination);
    // The fade alone of a picture at the position (not its level); 1 when
    // it is not fading or may not fade.
    HRESULT DoSingleFXForPicture(IZQVideoFrame** frame, uint32_t requestFlags);
    // A black (or background-coloured) destination frame for a missing bottom.
    IZQVideoFrame* NewDstFrame();

    // Descriptions: what the entry produces, and what it asks of its reader.
    VideoFrameInfo GetDstVideoFrameInfo() const;
    VideoFrameInfo DstVideoFrameInfo(const GUID& subtype) const;
    VideoFrameInfo GetSrcVideoFrameInfo() const;
    bool NeedsGeometry() const;
    bool AllowsSingleFX(uint32_t requestFlags) const;
    // The reader's read flags: 0x10 for the device, 0x20 native format.
    uint32_t GetReadFlags() const;

    // What the picture road (and the device cross fade) asks of a picture or
    // still entry, at the engine position.
    bool NeedsPictureGeometry() const;
    bool NeedsEffectPass(uint32_t requestFlags) const;
    bool NeedsEffectPass2(uint32_t requestFlags) const;
    bool NeedsFade(uint32_t requestFlags) const;
    bool MayFade(uint32_t requestFlags) const;
    double GetFadeFactor(uint32_t requestFlags) const;
    uint32_t GetFadeLevel(uint32_t requestFlags) const;
    bool GetSizeEffectTest() const;
    bool HasRotation() const;
    MixContext MixContextFor() const;
    // 1, or 0 with the engine's request flag 0x800: passed to the effect queries.
    uint32_t EffectQueryParam() const;

    // Engine queries (neutral answers without engine).
    ProjektInfo* EngineProject() const;
    int32_t EnginePosition() const;
    uint32_t EngineRequestFlags() const;
    const VideoFrameInfo& EngineRequest() const;
    IZQVideoAllocator* Allocator() const; // no reference added

    CVideoListEntry* Next() const;
    CVideoListEntry* Prev() const;

    PlayListEntry* object;
    SampleInfo* track;
    CVideoEngine* engine;
    IZQVideoFrame* frame = nullptr;
    int32_t localPosition = -1;
    int64_t mediaTime = -1;
    int32_t trackNumber = 0;
    int32_t mixLayer = -1;
    RECT outputRect{0, 0, 0, 0};
    CEffFlags effects = EMPTY_EFFECT_SET;
    uint32_t fadeWeight = 256;
    uint8_t fadeRoundUp = 0;
    int32_t mixType = 1;
    uint32_t flags;
    DoubleRect destRect{0, 0, 0, 0};
    uint32_t geometryFlags = 0;
    RECT sourceRect{0, 0, 0, 0};
    RECT placementRect{0, 0, 0, 0};
    bool prepared = false;
    bool ownsObjectCopy = false;
    uint32_t serial;
    uint32_t gpuFlags = 0;
    // The output device that renders the entry (the engine's; no reference
    // of its own), its render target and its largest frame (0, 0: any).
    IZQVFXDevice* device = nullptr;
    GUID gpuTarget = VFX_TARGET_SINGLE;
    SIZE deviceMaxFrame{0, 0};

    // The geometry step: the frame replaced by the one placed at the output
    // size (by the device when it places); 1 for a frame left as it is.
    HRESULT ResizePosRotate(IZQVideoFrame** frame);
    // The device's share of the render road: the placement (source rectangle
    // and quadrangle), the background, the colour effects, the fade and the
    // picture flag. Without device each does nothing; the last two answer E_FAIL.
    HRESULT ResizePosRotateGPU(IZQVideoFrame** frame);
    HRESULT GpuSendBackground();
    HRESULT DoFXGpu(IZQVideoFrame** frame);
    HRESULT GpuSetFade();
    HRESULT GpuSetFlag9();
    // The field order of the source at the media time, told to the device
    // instead of restoring the fields; 1 when nothing was to be done.
    HRESULT GpuSendFieldOrder();
    // The mix handed to the device: fade, mix type and frame; S_OK when the
    // device took the frame.
    HRESULT GpuMixWithDst();
    SIZE GetGpuMaxFrameSize() const { return deviceMaxFrame; }

private:
    IZQVideoFrame* GetFrameTimed(uint32_t readMode);
    // The mix type and alpha bit as a frame's road starts them.
    void ResetMixType();
    IZQVideoFrame* GetFrameWithFX(uint32_t readMode);
    // The road's two halves: the source frame read and prepared, then placed
    // with its effects and fade.
    // With `shown`, a picture object's frame also gives the cached picture
    // it wraps (for its alpha row runs).
    IZQVideoFrame* GetPreparedFrame(std::shared_ptr<const CachedPicture>* shown = nullptr);
    IZQVideoFrame* PlaceWithFX(IZQVideoFrame* f, uint32_t readMode);
    // A rolling still picture whose road would only copy it whole-pixel into
    // an empty frame and mix that by its alpha is mixed onto the destination
    // straight from its own picture, with the same pixels; false when the
    // road is taken (its frame then made, unless the source had none).
    bool MixRollFromPicture(IZQVideoFrame** destination, uint32_t readMode);
    // The colour the placement clears a source's frame to.
    COLORREF PlacementFill(IZQVideoFrame* source) const;
    // Whether a still picture of the source's size rolls straight into the
    // frame (unmoved and unscaled, spanning it along the roll), and where its
    // top-left corner goes.
    bool RollsStraight(IZQVideoFrame* source, COLORREF fill, POINT* at) const;
    // Whether the effect pass has work: DoFX's request flags, effects left
    // out and mode, worked out from the request.
    bool NeedsFxWork(uint32_t* requestFlags, CEffFlags* leftOut, uint32_t* mode) const;
    IZQVideoFrame* GetSrcVideoFrame();
    HRESULT GetFromDynamicCache(IZQVideoFrame** frame);
    HRESULT RequestFromDynamicCache();
    IZQVideoFrame* GetPictureFrame(std::shared_ptr<const CachedPicture>* shown = nullptr);
    // A frame placed as it is that brings the alpha plane its mix reads
    // goes on as it is; true when it does.
    bool PassesOwnAlpha(IZQVideoFrame* f);
    HRESULT ResizePosRotateCPU(IZQVideoFrame* destination, IZQVideoFrame* source);
    // An 8-bit frame of the frame's size holding the object's key alpha.
    IZQVideoFrame* GenSrcAlpha(IZQVideoFrame* frame, const char* file, int line);
    // Work-size limits of the warps: sources above them are halved first.
    void GetMaxWorkSize(SIZE* limit) const;
    SIZE LimitWorkSize(SIZE size) const;
    HRESULT ShrinkFrameToLimit(IZQVideoFrame** frame, SIZE target);
    bool Has3DPlacement() const;
    // The cropped part of the source in a frame of the size.
    RECT VisibleSourceRect(SIZE frameSize) const;
    HRESULT DoFX(IZQVideoFrame** frame, uint32_t requestFlags);
    HRESULT DoSingleFX(IZQVideoFrame** frame, uint32_t requestFlags);
    // The frame checks and writable copy of the two fades.
    HRESULT PrepareFadeFrame(IZQVideoFrame** frame);
    void PrepareCrossFade(int32_t layer);
    // A live source's format as its reader now reports it.
    void RefreshSourceFormat();
    void PreparePlacement();
    bool HasZRotationEffect() const;
};

// Cross-fade pairing of neighbouring entries.
bool IsCrossFadePair(const CVideoListEntry* left, const CVideoListEntry* right, int32_t position);
bool DoCrossFadeFirst(const CVideoListEntry* left, const CVideoListEntry* right);
CVideoListEntry* GetCrossFadePartner(const CVideoListEntry* entry);
CVideoListEntry* GetTransitionEntry(const CVideoListEntry* entry);
// The same, except that a neighbouring transition object on another track
// does not count (the search then goes on below, or ends).
CVideoListEntry* GetTransitionEntrySameTrack(const CVideoListEntry* entry);

// Has the bitmap cache load the picture of a picture or still object now;
// E_FAIL for other objects or an unreadable picture.
HRESULT PreloadEntryPicture(const CVideoListEntry* entry);

// Aspect statistics of live sources, kept while the recorder records: the
// two aspect ratios seen most, per project.
void UpdateSimpleAspectRatioCounter(ProjektInfo* project, double aspect);
// The aspect of the project's (or, for null, any project's) busier slot;
// the counters visited are freed. False when no project had one.
bool GetDominantAspectRatio(ProjektInfo* project, double* aspect);
void FreeAspectRatioCounter(ProjektInfo* project);

struct PictureBuffers;
// A still picture rolling through the output (ple_TitleMotion): replaces the
// picture by a work picture of the roll's size with the picture at its
// place; 1 when the object does not roll.
HRESULT RollStillPicture(PlayListEntry* object, int32_t position, int32_t outputWidth, int32_t outputHeight,
                         PictureBuffers* picture, RECT* rect);
// A new frame in the entry's destination format holding a copy of the frame.
// The effect ids the device applies (query of its effect set); empty without device.
CEffFlags GetGpuEffectSet(IZQVFXDevice* device);
// 1 when the media time lies in the first field of its frame at that frame
// rate, else 0; swapped turns it round.
int32_t GetFieldOrderFlag(double framesPerSecond, int64_t mediaTime, bool swapped);
// Both sides halved together while either exceeds the largest size (0, 0: no limit).
SIZE GpuReducedSize(SIZE size, SIZE largest);
// The device's parameter record.
struct GpuParameterRecord {
    uint32_t size; // 24 on the devices' original platform
    uint32_t dataSize;
    uint32_t kind;
    uint32_t subKind;
    uint32_t id;
    void* data;
};

IZQVideoFrame* CopyToNewDstVideoFrame(CVideoListEntry* entry, IZQVideoFrame* frame, const char* file, int line);

// Writable copies: a read-only frame (flag word not 0) is replaced by a copy
// from the allocator before any pixel is written. 0, or E_FAIL when no copy
// could be made (the frame stays).
IZQVideoFrame* CopyFrameForWrite(IZQVideoFrame* frame, IZQVideoAllocator* allocator, const char* file, int line,
                                 double aspectRatio = -1.0);
HRESULT MakeFrameWritable(IZQVideoFrame** frame, IZQVideoAllocator* allocator);
// 1 when the frame is there and writable, 0 when it was replaced by a
// writable copy, E_FAIL (traced with the caller's file and line) when no
// copy could be made.
HRESULT EnsureVideoFrameWriteable(IZQVideoFrame** frame, IZQVideoAllocator* allocator, const char* file, int line);
// Each colour byte becomes (byte x level + 128 or 127) >> 8.
void FadeDibPixels(const BITMAPINFOHEADER* header, BYTE* bits, uint32_t level, bool roundUp);
